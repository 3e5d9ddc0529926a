// The rival table of a racer record, against entries computed by hand (each
// single-precision step written out) for a record of three racers.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bridge/bytes.h"
#include "race/race_core.h"
#include "race_core/racer_setup.h"
#include "support/guest_ranges.h"

namespace velora::platform {
namespace {
namespace VLR_UNITY_ID {

using driving::Bytes;
using test_support::GuestDiff;
using test_support::GuestWrites;
using u32 = std::uint32_t;

// Where the traffic runtime maps the racer table and the side tables.
constexpr u32 kRacers = 0x5D000000, kTable20 = 0x5D100000, kTable28 = 0x5D200000, kTable8 = 0x5D300000;

// The block at kData packs the hand-made inputs: the record's fields reach +64, so the level pair
// at 0x70, the special pair at 0x78, the parameter block at 0x80 and the override list at 0x100
// don't overlap. Moving one means checking its neighbours, since a put into the wrong slot goes
// unnoticed here.
constexpr u32 kData = 0x30000000;
constexpr u32 kRecord = kData;
constexpr u32 kLevelPair = kData + 0x70;
constexpr u32 kSpecialPair = kData + 0x78;
constexpr u32 kBlock = kData + 0x80;
constexpr u32 kOverrides = kData + 0x100;
constexpr u32 kLow = 0x5B3A00;    // colour sets and pairs, key pairs
constexpr u32 kLists = 0x64DF00;  // the model list table and its lists
constexpr u32 kNamePointers = 0x6AF250;
constexpr u32 kNames = 0x6AF300;


// Holds a complete, valid input for one run over three racers. The vectors start zeroed, so a word
// the constructor doesn't set reads as 0, such as the percentage at +40 or the tables word at +64.
// Tests spoil single fields before calling run().
struct Fixture {
    std::vector<std::uint8_t> data = std::vector<std::uint8_t>(0x400);
    std::vector<std::uint8_t> low = std::vector<std::uint8_t>(0x300);
    std::vector<std::uint8_t> lists = std::vector<std::uint8_t>(0x200);
    std::vector<std::uint8_t> pointers = std::vector<std::uint8_t>(12);  // kinds 0 to 2
    std::vector<std::uint8_t> names = std::vector<std::uint8_t>(0x40);
    PcAddressView view;
    RacerSetupState state;
    RacerSetupServices services;

    // Turns a guest address into the bytes from there to the end of its block, so offset 0 of the
    // result is the address itself. The tests run from the highest base down to the lowest and
    // depend on that order: 0x64E098 fails the first three, then lands at offset 0x198 of the
    // lists. The address must lie inside one of the five blocks.
    Bytes at(u32 address) {
        if (address >= kData) return Bytes(data.data() + (address - kData), data.size() - (address - kData));
        if (address >= kNames) return Bytes(names.data() + (address - kNames), names.size() - (address - kNames));
        if (address >= kNamePointers)
            return Bytes(pointers.data() + (address - kNamePointers), pointers.size() - (address - kNamePointers));
        if (address >= kLists) return Bytes(lists.data() + (address - kLists), lists.size() - (address - kLists));
        return Bytes(low.data() + (address - kLow), low.size() - (address - kLow));
    }
    void put(u32 address, u32 value) { at(address).put32(0, value); }
    void putf(u32 address, float value) { at(address).putf(0, value); }
    void put8(u32 address, std::uint8_t value) { at(address).data[0] = value; }

    Fixture() {
        // Three racers is the smallest count with a first, a middle and a last entry, so
        // interpolation between the ends shows in racer 1.
        put(kRecord + 0, 3);
        // The words at +4 and +8 are the ends of the spread, last and first: over three racers
        // they give 400, 250 and 100. Override 1 later replaces racer 0's 400 with 250.
        put(kRecord + 4, 100);
        put(kRecord + 8, 400);
        // 300 over three racers adds 100 per place to the initial 1000, so the sums are 1000, 1100
        // and 1200 before override 1 sets racer 0's to 1200.
        put(kRecord + 16, 300);
        put(kRecord + 20, 1000);
        put(kRecord + 24, 7);
        put(kRecord + 28, 5);
        put(kRecord + 36, 1);
        put(kRecord + 52, kOverrides);
        put(kRecord + 56, kBlock);
        put(kRecord + 60, kLevelPair);
        putf(kLevelPair, 0.5f);
        putf(kLevelPair + 4, 0.75f);
        putf(kSpecialPair, 0.25f);
        putf(kSpecialPair + 4, 0.5f);
        putf(kBlock + 8, 2.0f);
        putf(kBlock + 12, 1.0f);
        put(kBlock + 28, 100);
        putf(kBlock + 32, 2.0f);
        putf(kBlock + 36, 0.5f);
        putf(kBlock + 40, 0.25f);
        putf(kBlock + 44, 0.5f);
        putf(kBlock + 48, 0.25f);
        // Override 0: key 30, colour 8, kind 6, the last racer, fixed first 500.
        put(kOverrides + 0, 30);
        put(kOverrides + 4, 8);
        put(kOverrides + 8, 6);
        // Positions count from the back, with the racer index being the count less the position:
        // position 1 of three is racer 2, and override 1's position 3 is racer 0. Positions 0 and
        // 4 therefore stop the run.
        put(kOverrides + 12, 1);
        // This fixes racer 2's value at +0, which comes to 500 x kRacerRatioK2, about 1.695,
        // instead of a ratio built from the reference and the sum.
        put(kOverrides + 16, 500);
        // Override 1: key 7, kind 2, the first racer, spread 250, sum 1200.
        put(kOverrides + 40, 7);
        put(kOverrides + 44, 9);
        put(kOverrides + 48, 2);
        put(kOverrides + 52, 3);
        put(kOverrides + 60, 250);
        put(kOverrides + 64, 1200);
        // The last words of override 1 reach racer 0 directly: 0.5 ends up at +56 and 3.0 at +4,
        // as the golden row shows.
        putf(kOverrides + 68, 0.5f);
        putf(kOverrides + 72, 3.0f);
        put(kOverrides + 76, kSpecialPair);
        // The key 0xFFFFFFFF ends the list. Entries are 40 bytes, so this is where a third
        // override would begin; hiding the word makes the walk stop at 0x47D863.
        put(kOverrides + 80, 0xFFFFFFFF);
        // Class 1's model list {11, 12, 13}; colour sets 2 to 4 and the pairs.
        put(0x64E098, 0x64E0C0);
        // A class entry is 8 bytes, list address then count. Class 1 sits at 0x64E098, so class 50
        // would be at 0x64E220, beyond the block's end at 0x64E100, and a count of 0 is refused as
        // well.
        put(0x64E09C, 3);
        put8(0x64E0C0, 11);
        put8(0x64E0C1, 12);
        put8(0x64E0C2, 13);
        // Pairs of colour set and model, with 0xFF in the model place after the last. Model 11
        // uses set 2, 12 uses set 3 and 13 uses set 4. Each model in class 1's list needs a pair,
        // or drawing it stops the run.
        const std::uint8_t pairs[] = {2, 11, 3, 12, 4, 13, 0, 0xFF};
        std::memcpy(at(0x5B3C34).data, pairs, sizeof pairs);
        // Eight colours per set, starting with set 2 at +16. Colour 1 is not accepted from a
        // random draw while the percentage is 0, so the many ones force redraws: racer 1, of model
        // 11, ends with colour 6 from set 2.
        const std::uint8_t sets[] = {1, 1, 5, 1, 6, 1, 7, 1, 9, 1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 4, 5, 6, 7, 8};
        std::memcpy(at(0x5B3A80 + 16).data, sets, sizeof sets);
        // Pairs of override key and model: key 7 turns racer 0's model into 21. Key 8 has no pair
        // and stops the run at 0x47D5B4, while override 0's key 30 ends as model 29 without being
        // listed.
        const std::uint8_t keys[] = {7, 21, 0xFF, 0};
        std::memcpy(at(0x5B3C74).data, keys, sizeof keys);
        // Name pointers are 4 bytes each, so +8 belongs to kind 2. Kind 1's pointer stays 0, an
        // unmapped address, and kind 4's would lie past the 12 bytes; the two cases stop at
        // different addresses.
        put(kNamePointers + 8, kNames);
        std::memcpy(names.data(), "Special Two", 12);

        // The view refers to the vectors' own storage, so none of them may be resized after this
        // point. Their contents can still change, which is how the tests alter a field after
        // construction.
        view.add(kData, data.data(), data.size());
        view.add(kLow, low.data(), low.size());
        view.add(kLists, lists.data(), lists.size());
        view.add(kNamePointers, pointers.data(), pointers.size());
        view.add(kNames, names.data(), names.size());
        // The services point at this fixture's own view member, so a Fixture must not be copied or
        // moved. Replacing the view's contents in place, as hide() does, keeps the pointer good.
        services.records = &view;
        // Answers 5000 for the two divisors the tests expect, 7 and 0, and 0 for another one, so a
        // run that passes the wrong word shows in the reference and in the values built from it.
        services.reference = [](std::int32_t divisor, u32& value) {
            value = divisor == 7 || divisor == 0 ? 5000 : 0;
            return true;
        };
        // Racer 0 starts from this entry, model 9 and colour 4, rather than from a draw. Override
        // 1 later changes them to 21 and 9, so the first pair is seen where the overrides are
        // absent or not reached.
        services.fixed_racers = {{9, 4, 32768}};
        services.name_prefix = "Rival";
        services.flag_byte = 1;
        services.record_type = 6;
        services.mission_word = 0x1234;
    }
    bool run(u32 record = kRecord, bool use_player = false) {
        return racer_setup_47cf40(state, services, record, use_player);
    }
    Bytes racer(u32 j) { return Bytes(state.racers.data() + 160 * j, 160); }
    // Places a range without bytes over `length` bytes at `address`, ahead
    // of every other: a word there can no longer be read.
    void hide(u32 address, u32 length = 4) {
        // The view is rebuilt because the hidden range must come first: an address is answered by
        // the earliest range that covers it, and a range added at the end would be shadowed by the
        // real bytes.
        PcAddressView hidden;
        hidden.add(address, nullptr, length);
        for (const PcAddressView::Range& r : view.ranges()) hidden.add(r.address, r.bytes, r.length);
        view = hidden;
    }
};

// Compares one full run with hand-computed values twice: field by field, for readable failures,
// then as a whole memory difference, which also catches stray writes and bytes left over from
// before.
TEST(RacerSetup, ThreeRacersMatchTheHandComputedEntries) {
    Fixture f;
    // The tables hold a pattern at their new sizes (the run keeps their
    // storage), so every byte of an entry shows, its zeros too; the
    // records it reads are watched as well.
    f.state.racers.assign(3 * 160, 0xA5);
    // The side tables have one entry more than there are racers, hence 4 for a count of 3. Filling
    // them at their final size lets the run reuse the storage, so the addresses mapped below stay
    // valid.
    f.state.table20.assign(4 * 20, 0xA5);
    f.state.table28.assign(4 * 28, 0xA5);
    f.state.table8.assign(4 * 8, 0xA5);
    PcRaceMemory memory;
    memory.map(kRacers, f.state.racers.data(), f.state.racers.size());
    memory.map(kTable20, f.state.table20.data(), f.state.table20.size());
    memory.map(kTable28, f.state.table28.data(), f.state.table28.size());
    memory.map(kTable8, f.state.table8.data(), f.state.table8.size());
    memory.map(kData, f.data.data(), f.data.size());
    memory.map(kLow, f.low.data(), f.low.size());
    memory.map(kLists, f.lists.data(), f.lists.size());
    memory.map(kNamePointers, f.pointers.data(), f.pointers.size());
    memory.map(kNames, f.names.data(), f.names.size());
    const std::uint8_t* storage = f.state.racers.data();
    // The snapshot has to come after the maps and the 0xA5 fill and before the run, because the
    // difference checked at the end is measured from it.
    const GuestDiff d = GuestDiff::writable(memory);
    ASSERT_TRUE(f.run()) << std::hex << f.services.stop_address;
    // If the run had reallocated the racer table, the mapped pointer would dangle and the later
    // comparison would read freed memory, so the test ends here instead of carrying on.
    ASSERT_EQ(f.state.racers.data(), storage);
    EXPECT_EQ(f.services.stop_address, 0u);
    EXPECT_EQ(f.state.count, 3u);
    // The final seed pins the number of draws as well as their values: one redraw more or less for
    // a model or a colour leaves a different word here.
    EXPECT_EQ(f.state.seed, 46120u);
    EXPECT_EQ(f.state.grid_front, 6u);
    EXPECT_EQ(f.state.grid_back, 18u);
    EXPECT_EQ(f.state.reference, 5000u);
    // 5000 / 7 is 714.28, cut to a whole number.
    EXPECT_EQ(f.state.reference_ratio, 714);
    EXPECT_EQ(f.state.parameter_block, kBlock);
    EXPECT_EQ(f.state.start_flag, 1);
    // Override 1 has kind 2 and counts as a special racer. Override 0 has kind 6, which does not,
    // so racer 2 keeps kind 255, a 0 at +96 and an ordinary name.
    EXPECT_EQ(f.state.specials, 1u);
    EXPECT_EQ(f.state.record_address, kRecord);
    EXPECT_EQ(f.state.default_tables[0], 0x5B3A30u);
    EXPECT_EQ(f.state.default_tables[1], 0x5B3A3Cu);
    EXPECT_EQ(f.state.table20.size(), 80u);
    EXPECT_EQ(f.state.table8.size(), 32u);
    ASSERT_EQ(f.state.table28.size(), 112u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(f.state.table28[28 * i + 16], 255);

    // The expected result for one racer. Kind 255 stands for no special racer and also decides the
    // expected word at +96.
    struct Golden {
        int model, colour, kind;
        u32 sum_word;
        float v[14];  // +0 .. +28, +32, +52, +56, +64, +68, +4 after the overrides
    };
    const Golden golden[] = {
        {21, 9, 2, 1200,
         {0x1.daa596p-1f, 0x1.28c6eap-2f, 0x1.7576e4p+10f, 0x1.1c17d2p+10f, 0x1.e43ap+0f, 0x1.73459ap+9f,
          0x1.4d9088p+8f, 0x1.3428p-1f, 0x1.f4p+7f, 0x1p-1f, 0x1.2cp+10f, 0x1.0e9b5ap-2f, 3.0f}},
        {11, 6, 255, 1100,
         {0x1.e72336p-1f, 0x1.1d4f52p-2f, 0x1.97461cp+10f, 0x1.321216p+10f, 0x1.07b8p+0f, 0x1.8af438p+9f,
          0x1.3c1432p+5f, 0x1.b7a68p-1f, 0x1.f4p+7f, 1.0f, 0x1.13p+10f, 0x1.15ba64p-2f, 0x1.aaaaacp+0f}},
        {29, 8, 255, 1200,
         {0x1.b1e5f6p+0f, 0x1.e48a08p-3f, 0x1.7f7faep+10f, 0x1.5bf612p+10f, 0x1.2aacp+0f, 0x1.8e9934p+9f,
          0x1.33b822p+9f, 1.0f, 0x1.9p+6f, 1.0f, 0x1.2cp+10f, 0x1.524230p-1f, 2.0f}},
    };
    // The order must match Golden::v value for value. The field at +4 comes last, which is easy to
    // miss when adding a column.
    const std::size_t offsets[] = {0, 8, 12, 16, 20, 24, 28, 32, 52, 56, 64, 68, 4};
    for (u32 j = 0; j < 3; ++j) {
        SCOPED_TRACE(j);
        const Bytes r = f.racer(j);
        const Golden& g = golden[j];
        EXPECT_EQ(r.data[114], g.model);
        EXPECT_EQ(r.data[115], g.colour);
        EXPECT_EQ(r.data[118], g.kind);
        EXPECT_EQ(r.u32(96), g.kind == 255 ? 0u : 1u);
        EXPECT_EQ(r.u32(60), g.sum_word);
        for (std::size_t k = 0; k < std::size(offsets); ++k)
            EXPECT_EQ(r.u32(offsets[k]), std::bit_cast<u32>(g.v[k])) << "+" << offsets[k] << " " << r.f32(offsets[k]);
        EXPECT_EQ(r.data[112], j);
        EXPECT_EQ(r.data[119], j);
        EXPECT_EQ(r.u32(76), 0xFFFFFFFFu);
        EXPECT_EQ(r.u32(80), 1u);
        EXPECT_EQ(r.u32(84), 1u);
        EXPECT_EQ(r.u32(152), 0x1234u);
    }
    EXPECT_STREQ(reinterpret_cast<const char*>(f.racer(0).data + 120), "Special Two");
    EXPECT_STREQ(reinterpret_cast<const char*>(f.racer(1).data + 120), "Rival 2");
    EXPECT_STREQ(reinterpret_cast<const char*>(f.racer(2).data + 120), "Rival 3");
    {
        // The whole difference: each racer's 160 bytes as the entry lays
        // them out, every field not set zero; the side tables zeroed but
        // for byte +16 of each 28-byte entry; nothing of the records read.
        GuestWrites want;
        const char* names[] = {"Special Two", "Rival 2", "Rival 3"};
        for (u32 j = 0; j < 3; ++j) {
            const Golden& g = golden[j];
            // Starting from zeros states that the fields not filled in below must be written as 0;
            // a byte the run skipped would still hold 0xA5 and fail.
            std::vector<std::uint8_t> entry(160, 0);
            const Bytes e(entry.data(), entry.size());
            for (std::size_t k = 0; k < std::size(offsets); ++k) e.putf(offsets[k], g.v[k]);
            e.put32(60, g.sum_word);
            e.put32(76, 0xFFFFFFFF);
            e.put32(80, 1);
            e.put32(84, 1);
            e.put32(96, g.kind == 255 ? 0u : 1u);
            entry[112] = static_cast<std::uint8_t>(j);
            entry[114] = static_cast<std::uint8_t>(g.model);
            entry[115] = static_cast<std::uint8_t>(g.colour);
            entry[118] = static_cast<std::uint8_t>(g.kind);
            entry[119] = static_cast<std::uint8_t>(j);
            std::memcpy(entry.data() + 120, names[j], std::strlen(names[j]));
            e.put32(152, 0x1234);
            want.bytes(kRacers + 160 * j, entry);
        }
        want.bytes(kTable20, std::vector<std::uint8_t>(4 * 20, 0));
        std::vector<std::uint8_t> table28(4 * 28, 0);
        for (u32 i = 0; i < 4; ++i) table28[28 * i + 16] = 255;
        want.bytes(kTable28, table28);
        want.bytes(kTable8, std::vector<std::uint8_t>(4 * 8, 0));
        EXPECT_TRUE(d.wrote(want));
    }

    // A second run rebuilds everything from the same seed word.
    std::vector<std::uint8_t> first = f.state.racers;
    // The word at +152 is the one field meant to change with the mission word. Putting 0x1234 back
    // by hand lets the whole table be compared with the first run, so a seed carried over from
    // that run would show as different draws.
    f.services.mission_word = 0;
    ASSERT_TRUE(f.run());
    EXPECT_EQ(f.racer(0).u32(152), 0u);
    f.racer(0).put32(152, 0x1234);
    f.racer(1).put32(152, 0x1234);
    f.racer(2).put32(152, 0x1234);
    EXPECT_EQ(f.state.racers, first);
}

TEST(RacerSetup, GeneratorSeedAndSmallCases) {
    std::uint32_t seed = 42462;
    // The new seed is both returned and stored: 42462 x 1509 + 41 = 64,075,199, whose low 16 bits
    // are 46,527.
    EXPECT_EQ(racer_draw(seed), (42462u * 1509u + 41u) & 0xFFFFu);
    EXPECT_EQ(seed, 46527u);

    // Seed word 0 starts at 42,462; a divisor word of 0 stores 0xFFFF.
    Fixture f;
    f.put(kRecord + 24, 0);
    // A zero list address means no overrides, so nothing is read there and the run goes through
    // without them.
    f.put(kRecord + 52, 0);
    ASSERT_TRUE(f.run());
    EXPECT_EQ(f.state.reference_ratio, 0xFFFF);

    // Count 0: no racers, one-entry side tables, and the overrides still
    // read, whose positions then all fail.
    Fixture z;
    // The override walk is reached even with no racers. Override 0's position 1 exceeds a count of
    // 0, which gives the stop at 0x47D5A1 after the tables were already sized.
    z.put(kRecord + 0, 0);
    EXPECT_FALSE(z.run());
    EXPECT_EQ(z.services.stop_address, 0x47D5A1u);
    EXPECT_TRUE(z.state.racers.empty());
    EXPECT_EQ(z.state.table20.size(), 20u);
    EXPECT_EQ(z.state.table28.size(), 28u);
    EXPECT_EQ(z.state.table8.size(), 8u);

    // One racer: the spread's step and the override interpolation divide by
    // u - 1 = 0 in single precision, without trapping.
    Fixture one;
    one.put(kRecord + 0, 1);
    one.put(kRecord + 12, 300);
    one.put(kOverrides + 48, 6);  // no special racer
    // Override 1 names position 3 and would stop a run of one racer at 0x47D5A1. Ending the list
    // here leaves override 0, whose position 1 is now racer 0, hence model 29 below.
    one.put(kOverrides + 40, 0xFFFFFFFF);
    ASSERT_TRUE(one.run()) << std::hex << one.services.stop_address;
    EXPECT_EQ(one.racer(0).data[114], 29);
    // (400 - 300) / 0 x (1 - 1) + 300: infinity times zero, NaN.
    EXPECT_TRUE(std::isnan(one.racer(0).f32(52)));
    EXPECT_TRUE(std::isnan(one.racer(0).f32(0)));
    // Every random racer takes colour 1 at a percentage of 100.
    Fixture p;
    p.put(kRecord + 40, 100);
    p.put(kRecord + 52, 0);
    ASSERT_TRUE(p.run());
    // The fixed racer takes its colour from its own entry, so the percentage doesn't touch it.
    EXPECT_EQ(p.racer(0).data[115], 4);
    EXPECT_EQ(p.racer(1).data[115], 1);
    EXPECT_EQ(p.racer(2).data[115], 1);

    // Flags with bit 3 keep the start flag at 0; the block at +64 replaces
    // the default tables.
    Fixture b;
    b.put8(kRecord + 48, 0x08);
    // Nothing is mapped at 0x1000 and the run still succeeds: the two table addresses are computed
    // from the word, +0x20 and +0, and stored without being read.
    b.put(kRecord + 64, 0x1000);
    ASSERT_TRUE(b.run());
    EXPECT_EQ(b.state.start_flag, 0);
    EXPECT_EQ(b.state.default_tables[0], 0x1020u);
    EXPECT_EQ(b.state.default_tables[1], 0x1000u);
}

// The start flag by the record's flag byte: 1 only when neither bit 3 nor
// bit 4 is set, whatever the other bits hold.
TEST(RacerSetup, StartFlagByTheFlagByte) {
    // The last three rows separate the two bits from the rest: 0xE7 sets all bits except 3 and 4,
    // 0xF7 leaves out only bit 3, and 0xEF leaves out only bit 4.
    const struct {
        std::uint8_t flags;
        std::uint16_t start_flag;
    } rows[] = {{0x00, 1}, {0x08, 0}, {0x10, 0}, {0x18, 0}, {0xE7, 1}, {0xF7, 0}, {0xEF, 0}};
    for (const auto& r : rows) {
        Fixture f;
        f.put8(kRecord + 48, r.flags);
        // Neither 0 nor 1, so a run that left the flag untouched fails in every row.
        f.state.start_flag = 0x7777;
        ASSERT_TRUE(f.run()) << std::hex << f.services.stop_address;
        EXPECT_EQ(f.state.start_flag, r.start_flag) << std::hex << int(r.flags);
    }
}

TEST(RacerSetup, PlayerValuesAndTheDefaultRecord) {
    Fixture f;
    f.services.player_flag = 1;
    f.services.player_value = 40;
    // Added as a 32-bit word this is -1, so the reference becomes 40 - 1 = 39.
    f.services.base_value = 0xFFFFFFFF;
    // An ordinary run without this callback stops at 0x44B820. Success here shows that the player
    // path takes its reference from the player's values and doesn't ask for one.
    f.services.reference = nullptr;
    ASSERT_TRUE(f.run(kRecord, true));
    EXPECT_EQ(f.state.reference, 39u);
    // The base sum starts at the player value: 40 + 1000.
    EXPECT_EQ(f.racer(1).f32(64), 1140.0f);

    for (const auto& [model, record] : {std::pair{14, 0x64DFF0u}, std::pair{15, 0x64E040u}}) {
        Fixture d;
        d.services.player_flag = 1;
        d.services.player_model = static_cast<std::uint8_t>(model);
        // The result is ignored because the default records are zeros in this fixture; the test is
        // about which record gets chosen. Address 0 asks for the default, and the player's model
        // picks between the two.
        d.run(0);
        EXPECT_EQ(d.state.record_address, record);
    }
    Fixture none;
    EXPECT_FALSE(none.run(0));
    EXPECT_EQ(none.services.stop_address, 0x47CF57u);
}

TEST(RacerSetup, NamesAreBoundedAtFortyCharacters) {
    // Racer 10 of a 36-character prefix: 39 characters fit, 40 stop.
    for (const auto& [length, ok] : {std::pair{36, true}, std::pair{37, false}, std::pair{300, false}}) {
        Fixture f;
        f.put(kRecord + 0, 10);
        f.put(kRecord + 52, 0);
        f.services.name_prefix = std::string(static_cast<std::size_t>(length), 'x');
        EXPECT_EQ(f.run(), ok) << length;
        if (ok) {
            // 39 characters from +120 end at +158, with the closing zero in the entry's last byte,
            // +159. They run over the word at +152, so the name has to be written after that word
            // or the length would come out shorter.
            EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(f.racer(9).data + 120)), 39u);
        } else {
            EXPECT_EQ(f.services.stop_address, 0x47D50Bu);
            EXPECT_EQ(f.state.racers.size(), 1600u);  // what was written stays
        }
    }
}

TEST(RacerSetup, EachCorruptedFieldStopsAtItsAddress) {
    // One way to damage a valid fixture and the address the run must report. Several fields read
    // by the same step share one address, so the address names the step and not the field.
    struct Case {
        const char* what;
        std::function<void(Fixture&)> corrupt;
        u32 stop;
    };
    // Outside every mapped block. The lambdas can use it without a capture because it is a
    // constant passed by value; a parameter taken by reference would need one.
    const u32 kNowhere = 0x40000000;
    // Some values are chosen by arithmetic: colour set 0x7F would lie at 0x5B3A80 + 8 x 0x7F =
    // 0x5B3E78, past the low block's end at 0x5B3D00. Each change must also pass the earlier
    // steps, or the run would report one of their addresses instead.
    const Case cases[] = {
        {"no view", [](Fixture& f) { f.services.records = nullptr; }, 0x47CF40},
        {"empty view", [](Fixture& f) { f.view = PcAddressView{}; }, 0x47CF40},
        {"record unmapped", [](Fixture& f) { f.put(kRecord, 0); f.hide(kRecord + 44); }, 0x47CF71},
        {"count above 16,384", [](Fixture& f) { f.put(kRecord, 16385); }, 0x47CFC7},
        {"grid word", [](Fixture& f) { f.hide(kRecord + 28); }, 0x47CFEC},
        {"no reference", [](Fixture& f) { f.services.reference = nullptr; }, 0x44B820},
        {"reference refuses",
         [](Fixture& f) { f.services.reference = [](std::int32_t, u32&) { return false; }; }, 0x44B820},
        {"block word", [](Fixture& f) { f.hide(kRecord + 56); }, 0x47D0CB},
        {"block unmapped", [](Fixture& f) { f.put(kRecord + 56, kNowhere); }, 0x47D0DD},
        {"class word", [](Fixture& f) { f.hide(kRecord + 36); }, 0x47D13E},
        {"class past the table", [](Fixture& f) { f.put(kRecord + 36, 50); }, 0x47D15E},
        {"empty class", [](Fixture& f) { f.put(0x64E09C, 0); }, 0x47D15E},
        {"list unmapped", [](Fixture& f) { f.put(0x64E098, kNowhere); }, 0x47D16C},
        {"model without colours", [](Fixture& f) { f.put8(0x5B3C35, 0x80); }, 0x47D1B0},
        {"colours unmapped", [](Fixture& f) { f.put8(0x5B3C34, 0x7F); f.put8(0x5B3C36, 0x7F); f.put8(0x5B3C38, 0x7F); },
         0x47D1E1},
        {"block past its end", [](Fixture& f) {
             // Only 32 bytes are left from here to the end of the data, so the words at +8, +12
             // and +28 can still be read while those from +32 on cannot. The run therefore passes
             // the block's first check and stops in the later step.
             f.put(kRecord + 56, kData + 0x3E0);
         }, 0x47D2ED},
        {"level pair unmapped", [](Fixture& f) { f.put(kRecord + 60, kNowhere); }, 0x47D4A8},
        {"no default level pair", [](Fixture& f) { f.put(kRecord + 60, 0); }, 0x47D4C0},
        {"override word", [](Fixture& f) { f.hide(kRecord + 52); }, 0x47D564},
        {"override list unmapped", [](Fixture& f) { f.put(kRecord + 52, kNowhere); }, 0x47D590},
        {"override position 0", [](Fixture& f) { f.put(kOverrides + 12, 0); }, 0x47D5A1},
        {"override position past u", [](Fixture& f) { f.put(kOverrides + 12, 4); }, 0x47D5A1},
        {"override values", [](Fixture& f) { f.hide(kOverrides + 20); }, 0x47D616},
        {"override key unknown", [](Fixture& f) { f.put(kOverrides + 40, 8); }, 0x47D5B4},
        {"override pair unmapped", [](Fixture& f) { f.put(kOverrides + 76, kNowhere); }, 0x47D7F1},
        {"name pointer unmapped", [](Fixture& f) { f.put(kOverrides + 48, 4); }, 0x505390},
        {"name unmapped", [](Fixture& f) { f.put(kOverrides + 48, 1); }, 0x47D85B},
        {"list runs off", [](Fixture& f) { f.hide(kOverrides + 80); }, 0x47D863},
        {"flags byte", [](Fixture& f) { f.hide(kRecord + 48, 1); }, 0x47D879},
        // Every other word a step reads stops that step the same way.
        {"tables word", [](Fixture& f) { f.hide(kRecord + 64); }, 0x47CF71},
        {"count word", [](Fixture& f) { f.hide(kRecord + 0); }, 0x47CF71},
        {"divisor word", [](Fixture& f) { f.hide(kRecord + 24); }, 0x47CFEC},
        {"increment word", [](Fixture& f) { f.hide(kRecord + 16); }, 0x47CFEC},
        {"initial word", [](Fixture& f) { f.hide(kRecord + 20); }, 0x47CFEC},
        {"last word", [](Fixture& f) { f.hide(kRecord + 4); }, 0x47CFEC},
        {"first word", [](Fixture& f) { f.hide(kRecord + 8); }, 0x47CFEC},
        {"block start", [](Fixture& f) { f.hide(kBlock + 12); }, 0x47D0DD},
        {"percentage word", [](Fixture& f) { f.hide(kRecord + 40); }, 0x47D13E},
        {"level pair word", [](Fixture& f) { f.hide(kRecord + 60); }, 0x47D13E},
        {"class past the address space", [](Fixture& f) { f.put(kRecord + 36, 0x20000000); }, 0x47D15E},
        {"class count word", [](Fixture& f) { f.hide(0x64E09C); }, 0x47D15E},
        {"colour pair set byte", [](Fixture& f) { f.hide(0x5B3C34, 1); }, 0x47D1B0},
        {"colour pair model byte", [](Fixture& f) { f.hide(0x5B3C35, 1); }, 0x47D1B0},
        {"block count", [](Fixture& f) { f.hide(kBlock + 28); }, 0x47D2ED},
        {"block p", [](Fixture& f) { f.hide(kBlock + 36); }, 0x47D2ED},
        {"block q", [](Fixture& f) { f.hide(kBlock + 40); }, 0x47D2ED},
        {"block s", [](Fixture& f) { f.hide(kBlock + 44); }, 0x47D2ED},
        {"block t", [](Fixture& f) { f.hide(kBlock + 48); }, 0x47D2ED},
        {"level pair spread", [](Fixture& f) { f.hide(kLevelPair + 4); }, 0x47D4A8},
        {"override colour", [](Fixture& f) { f.hide(kOverrides + 4); }, 0x47D590},
        {"override kind", [](Fixture& f) { f.hide(kOverrides + 8); }, 0x47D590},
        {"override position", [](Fixture& f) { f.hide(kOverrides + 12); }, 0x47D590},
        {"override replacement", [](Fixture& f) { f.hide(kOverrides + 28); }, 0x47D590},
        {"override fixed first", [](Fixture& f) { f.hide(kOverrides + 16); }, 0x47D616},
        {"override sum", [](Fixture& f) { f.hide(kOverrides + 24); }, 0x47D616},
        {"override second", [](Fixture& f) { f.hide(kOverrides + 32); }, 0x47D616},
        {"key pair key byte", [](Fixture& f) { f.hide(0x5B3C74, 1); }, 0x47D5B4},
        {"key pair model byte", [](Fixture& f) { f.hide(0x5B3C75, 1); }, 0x47D5B4},
        {"override pair spread", [](Fixture& f) { f.hide(kSpecialPair + 4); }, 0x47D7F1},
    };
    for (const Case& c : cases) {
        // A new fixture for each case, since the damage and the stop address would otherwise carry
        // over to the next one.
        Fixture f;
        c.corrupt(f);
        EXPECT_FALSE(f.run()) << c.what;
        EXPECT_EQ(f.services.stop_address, c.stop) << c.what << " " << std::hex << f.services.stop_address;
    }
}

TEST(RacerSetup, AColourSetOfOnlyOnesStopsAfterThePeriod) {
    Fixture f;
    std::memset(f.at(0x5B3A80 + 16).data, 1, 24);  // sets 2, 3 and 4
    // With no colour but 1 to draw, redrawing would never end. The seed has 16 bits, so the
    // sequence repeats within 65,536 draws and a longer search could find nothing new; the run
    // gives up as if the colours were unreadable.
    EXPECT_FALSE(f.run());
    EXPECT_EQ(f.services.stop_address, 0x47D1E1u);
    // What was written stays: the fixed racer before the stop.
    EXPECT_EQ(f.racer(0).data[114], 9);
}

TEST(RacerSetup, RatiosRoundEachStepToSingle) {
    // 100 / (3 x 60) = 0.5555..., times k; and (5000 - 1200) / 250 x k1 x k2.
    const float r = x87_ratio(100.0f, 3.0f, kRacerRatioK);
    // The quotient is rounded to single before the multiplication, and the product is rounded
    // again. Doing both in double and rounding once could differ in the last bit.
    EXPECT_EQ(r, static_cast<float>(static_cast<float>(100.0 / 180.0) * static_cast<double>(kRacerRatioK)));
    // These are racer 0's numbers, reference 5000, sum 1200 and spread 250, and the result is the
    // golden value at its +0, about 0.927.
    EXPECT_EQ(x87_int_ratio(5000, 1200, 250.0f, kRacerRatioK1, kRacerRatioK2), 0x1.daa596p-1f);
    // The constants are pinned by their bits because a literal that differs in the last place
    // would shift the golden values.
    EXPECT_EQ(std::bit_cast<u32>(kRacerRatioK), 0x3F8585EBu);
    EXPECT_EQ(std::bit_cast<u32>(kRacerRatioK1), 0x418FEF95u);
    EXPECT_EQ(std::bit_cast<u32>(kRacerRatioK2), 0x3B5E27EBu);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::platform
