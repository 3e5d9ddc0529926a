// The race area's leaf routines: loader images, slot takes, light words,
// shader modes, mesh counts and the course-object routines over a map.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "race_area/race_area_leaves.h"
#include "support/guest_ranges.h"

namespace {

using namespace velora;
using platform::PcRaceAsyncSlot;
using platform::PcRaceMemory;

// Splits each word into four bytes, lowest first, so le({0x10}) is 10 00 00 00. The cases below
// use it both for a size word in front of a payload and for the expected trailer behind one.
std::vector<std::uint8_t> le(std::initializer_list<std::uint32_t> words) {
    std::vector<std::uint8_t> out;
    for (std::uint32_t w : words)
        for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(w >> (8 * k)));
    return out;
}

TEST(LoaderImage, SizedAndUnsizedImagesAndTheirRefusals) {
    // The two bytes already in the vector appear in neither accepted result below, so a successful
    // call must replace the old contents rather than append to them.
    std::vector<std::uint8_t> out{9, 9};
    std::string error;
    // Three bytes cannot hold the four-byte size word, so this input is refused with a text of its
    // own, apart from the mismatch texts that follow.
    EXPECT_FALSE(platform::race_area_loader_image({1, 2, 3}, true, 0x42000000, 7, out, error));
    EXPECT_EQ(error, "inflated .sz shorter than its size word");

    // The size word says 0x10 but only 12 bytes follow it. The refusal names both numbers in
    // hexadecimal, hence "10" against "c".
    std::vector<std::uint8_t> wrong = le({0x10});
    wrong.resize(4 + 12, 0xAB);
    EXPECT_FALSE(platform::race_area_loader_image(wrong, true, 0x42000000, 7, out, error));
    EXPECT_EQ(error, "inflated .sz size word 10 != payload c");

    // A size word just above what 32 bits of length - 4 would wrap to.
    std::vector<std::uint8_t> empty_payload = le({0xFFFFFFFF});
    EXPECT_FALSE(platform::race_area_loader_image(empty_payload, true, 0, 0, out, error));
    EXPECT_EQ(error, "inflated .sz size word ffffffff != payload 0");

    // A size word of 3 matches its three payload bytes. The size word itself is dropped from the
    // image and two little-endian words, the address and the number passed in, are appended: 3 + 8
    // = 11 bytes.
    std::vector<std::uint8_t> sized = le({3});
    sized.insert(sized.end(), {0xA, 0xB, 0xC});
    ASSERT_TRUE(platform::race_area_loader_image(sized, true, 0x46000000, 2, out, error));
    std::vector<std::uint8_t> expect{0xA, 0xB, 0xC};
    const std::vector<std::uint8_t> trailer = le({0x46000000, 2});
    expect.insert(expect.end(), trailer.begin(), trailer.end());
    EXPECT_EQ(out, expect);

    // Without a size word the whole input is payload, so lengths 0 and 1, too short for a sized
    // image, are accepted here. The trailer follows directly with no padding: for n = 5 its words
    // start at offsets 5 and 9.
    for (std::size_t n : {0u, 1u, 5u}) {
        std::vector<std::uint8_t> plain(n, 0x5A);
        ASSERT_TRUE(platform::race_area_loader_image(plain, false, 0x42000000, 7, out, error));
        ASSERT_EQ(out.size(), n + 8);
        EXPECT_EQ(driving::Bytes::load32(out.data() + n), 0x42000000u);
        EXPECT_EQ(driving::Bytes::load32(out.data() + n + 4), 7u);
    }
}

TEST(AsyncTake, FinishedSlotsGiveTheirDataOnceAndInFlightSlotsAreRefused) {
    // In order, the fields are the active flag, the state, the data address, the base and the
    // fifth word. State 4 with the active flag set is the finished case.
    PcRaceAsyncSlot finished{1, 4, 0x42000010, 0x42000000, 5};
    PcRaceAsyncSlot slot = finished;
    std::uint32_t base = 0, fifth = 0, data = 0;
    // With a place given for the data, the address goes there and the return value is 0. With a
    // null pointer, as in the next call, the address itself is returned. Either way the take
    // clears the slot, so it is reset from the saved copy between calls.
    EXPECT_EQ(platform::race_async_take_44fc60(slot, &base, &fifth, &data), 0u);
    EXPECT_EQ(base, 0x42000000u);
    EXPECT_EQ(fifth, 5u);
    EXPECT_EQ(data, 0x42000010u);
    EXPECT_EQ(slot.active, 0u);

    slot = finished;
    EXPECT_EQ(platform::race_async_take_44fc60(slot, nullptr, nullptr, nullptr), 0x42000010u);
    EXPECT_EQ(slot.data, 0u);

    // An active slot in state 2 throws instead of giving up its address. The active flag checked
    // afterwards shows that the refusal comes before any clearing.
    slot = PcRaceAsyncSlot{1, 2, 0x42000010, 0x42000000, 0};
    EXPECT_THROW(platform::race_async_take_44fc60(slot, nullptr, nullptr, nullptr), std::logic_error);
    EXPECT_EQ(slot.active, 1u);  // the refused slot is left alone

    slot = PcRaceAsyncSlot{0, 4, 1, 2, 3};  // inactive: cleared, nothing given
    // The 77 marks the output as untouched: an inactive slot gives no data, so the caller's
    // variable keeps its old value and must not be read as a result.
    data = 77;
    EXPECT_EQ(platform::race_async_take_44fc60(slot, nullptr, nullptr, &data), 0u);
    EXPECT_EQ(data, 77u);
    EXPECT_EQ(slot.state, 0u);
}

TEST(LightWords, RecordOffsetsAndTheViewCheck) {
    struct Case {
        std::uint32_t a, kind, c, offset;
    };
    for (const Case& k : {Case{1, 2, 1, 960}, Case{0, 1, 1, 1600}, Case{2, 0, 3, 800}, Case{0, 7, 0, 480}}) {
        EXPECT_EQ(platform::race_light_offset(k.a, k.kind, k.c), k.offset);
        // The 0xEE fill makes words that were not written stand out from words written as zero,
        // which the checks at +52 and +56 depend on.
        std::vector<std::uint8_t> table(2400, 0xEE);
        const driving::Bytes view(table.data(), table.size());
        platform::race_light_word_407c30(view, k.a, k.kind, k.c, 0x11223344);
        EXPECT_EQ(view.u32(k.offset), 0x11223344u);
        // Three words are passed but four are written from +40 on: 1 lands at +40, 3 at +48 and a
        // zero at +52. The fill still present at +56 shows where the write ends.
        platform::race_light_words_407e40(view, k.a, k.kind, k.c, 1, 2, 3);
        EXPECT_EQ(view.u32(k.offset + 40), 1u);
        EXPECT_EQ(view.u32(k.offset + 48), 3u);
        EXPECT_EQ(view.u32(k.offset + 52), 0u);
        EXPECT_EQ(view.u32(k.offset + 56), 0xEEEEEEEEu);
    }
    // The last record's +40..+55 lies past the table: nothing is written.
    std::vector<std::uint8_t> table(2400, 0);
    const driving::Bytes view(table.data(), table.size());
    // The range check has to cover the whole group before the first store. A partial write would
    // leave a nonzero byte from the 1, 2 or 3, and the count of zero bytes would fall below 2400.
    EXPECT_THROW(platform::race_light_words_407e40(view, 4, 1, 1, 1, 2, 3), std::out_of_range);
    EXPECT_EQ(std::count(table.begin(), table.end(), 0), 2400);
    EXPECT_THROW(platform::race_light_word_407c30(view, 0xFFFFFFFF, 0, 0, 1), std::out_of_range);
}

TEST(ShaderModeAndPreset, TheTablesOfTheirArguments) {
    using Mode = std::array<std::uint32_t, 3>;
    EXPECT_EQ(platform::race_shader_mode_4103a0(5, 12), (Mode{5, 1, 2}));
    EXPECT_EQ(platform::race_shader_mode_4103a0(5, 4), (Mode{5, 0, 1}));
    EXPECT_EQ(platform::race_shader_mode_4103a0(5, 0), (Mode{5, 0, 0}));
    // A zero first argument zeroes the other two results whatever the second argument is: 12 gives
    // 1 and 2 behind a 5, but 0 and 0 here.
    EXPECT_EQ(platform::race_shader_mode_4103a0(0, 12), (Mode{0, 0, 0}));
    for (std::uint32_t p = 0; p < 6; ++p) EXPECT_EQ(platform::race_preset_43f960(p), p == 2 || p == 3) << p;
}

TEST(MeshCount, CountsTheMeshesSharingAFlagBit) {
    // One object record at 0: pair at 60, mesh list at 68 with three meshes.
    std::vector<std::uint8_t> table(68 + 3 * 56, 0);
    const driving::Bytes t(table.data(), table.size());
    // The record's word at +48 leads to the pair and its word at +52 to the mesh list. The pair
    // holds a start and an end, and the count is their distance divided by the 56-byte mesh size:
    // (178 / 56) = 3, with the remainder of 10 dropped.
    t.put32(48, 60);
    t.put32(52, 68);
    t.put32(60, 100);
    t.put32(64, 100 + 3 * 56 + 10);  // three meshes and a remainder
    t.put32(68, 0x1);
    t.put32(68 + 56, 0x6);
    t.put32(68 + 112, 0x4);
    // The low half of the object word is the index, here 0, and the 5 in the high half does not
    // affect it. Mask 0x4 meets the flags 0x6 and 0x4 but not 0x1, which gives 2.
    EXPECT_EQ(platform::race_mesh_count_406780(t, 1, 0x00050000, 0x4), 2u);
    EXPECT_EQ(platform::race_mesh_count_406780(t, 1, 0x00050000, 0x1), 1u);
    EXPECT_EQ(platform::race_mesh_count_406780(t, 1, 0xFFFFFFFF, 0xFF), 0u);
    EXPECT_EQ(platform::race_mesh_count_406780(t, 1, 1, 0xFF), 0u);  // index not below the count
    t.put32(64, 100 + 55);                                          // shorter than a mesh
    EXPECT_EQ(platform::race_mesh_count_406780(t, 1, 0, 0xFF), 0u);
    // The distance is -1 here. Taken as an unsigned number it would be a huge mesh count, so the
    // reversed pair has to yield 0 before any mesh is read.
    t.put32(64, 99);  // end before start
    EXPECT_EQ(platform::race_mesh_count_406780(t, 1, 0, 0xFF), 0u);
    // The fourth mesh's flag word would be at 68 + 3 * 56 = 236, exactly the table's length, so
    // reading it throws instead of returning a count of the first three.
    t.put32(64, 100 + 4 * 56);  // a fourth mesh past the table
    EXPECT_THROW(platform::race_mesh_count_406780(t, 1, 0, 0xFF), std::out_of_range);
}

// Guest memory for the course-object routines: a lane, the visibility block,
// the dynamic records, the executable's tables and the row record.
struct ObjectMemory {
    std::vector<std::uint8_t> lane = std::vector<std::uint8_t>(0x1000);
    std::vector<std::uint8_t> visibility = std::vector<std::uint8_t>(540);
    // This range runs from 0x849000 to 0x84E168, so the row record at 0x84BD08 and the visibility
    // block at 0x84D6D8, which have buffers of their own, lie inside its addresses.
    std::vector<std::uint8_t> dynamic = std::vector<std::uint8_t>(0x849028 + 52 * 400 - 0x849000);
    std::vector<std::uint8_t> tables = std::vector<std::uint8_t>(0x40);
    // The nonzero fill lets a copied zero word show up as a change, and lets bytes the copy should
    // leave alone be told from bytes it cleared.
    std::vector<std::uint8_t> rows = std::vector<std::uint8_t>(96, 0xCC);
    std::vector<std::uint8_t> defaults = std::vector<std::uint8_t>(24);
    PcRaceMemory m;
    std::vector<std::array<std::uint32_t, 2>> opened;

    ObjectMemory() {
        m.map(0x28000000, lane.data(), lane.size());
        m.map(0x849000, dynamic.data(), dynamic.size());
        m.map(0x84D6D8, visibility.data(), visibility.size());
        m.map(0x5DA050, tables.data(), tables.size());
        m.map(0x84BD08, rows.data(), rows.size());
        m.map(0x6A5DC4, defaults.data(), defaults.size());
    }
    // Stands in for the event opener handed to the routines. The user pointer must be the
    // ObjectMemory itself, and each call is logged as an event and routine pair in call order.
    static void open(void* user, std::uint32_t event, std::uint32_t routine) {
        static_cast<ObjectMemory*>(user)->opened.push_back({event, routine});
    }
};

TEST(CourseObjects, RelocationTwiceRelocatesTwice) {
    ObjectMemory o;
    const std::uint32_t b = 0x28000000;
    o.m.put32(b, 0x100);  // entry 0 -> record at +0x100
    o.m.put32(b + 8, 0);
    o.m.put32(b + 0x100 + 4, 0x200);
    o.m.put32(b + 0x100 + 12, 0);  // none stays none
    o.m.put32(b + 0x100 + 76, 0x300);
    // Taken after the setup writes, so that the comparison sees just what the relocation changes.
    const auto once = velora::test_support::GuestDiff::writable(o.m);
    platform::race_objects_relocate_4f0430(o.m, b);
    // The entry, the record's first pointer and its +76; none stays none.
    EXPECT_TRUE(once.wrote(velora::test_support::GuestWrites()
                               .u32(b, b + 0x100)
                               .u32(b + 0x104, b + 0x200)
                               .u32(b + 0x100 + 76, b + 0x300)));
    // The game relocates again; the record pointer now leaves the lane.
    const auto twice = velora::test_support::GuestDiff::writable(o.m);
    // The entry already holds 0x28000100, and adding the base again gives 0x50000100, which no
    // range covers. The entry is stored before the record is reached, so that one write remains
    // after the throw.
    EXPECT_THROW(platform::race_objects_relocate_4f0430(o.m, b), platform::PcRaceUnmapped);
    EXPECT_TRUE(twice.wrote(velora::test_support::GuestWrites().u32(b, 2 * b + 0x100)));  // nothing past the entry
}

TEST(CourseObjects, FrameDynamicOpenAndOpen) {
    ObjectMemory o;
    const auto first = velora::test_support::GuestDiff::writable(o.m);
    // The call stores the new frame number and returns the one it replaced: 0 at first, then 41.
    // The 42 left behind is what the dynamic open below puts into its record.
    EXPECT_EQ(platform::race_objects_frame_4f0910(o.m, 41), 0u);
    EXPECT_TRUE(first.wrote(velora::test_support::GuestWrites().u32(0x84D8F0, 41)));  // the frame word
    const auto second = velora::test_support::GuestDiff::writable(o.m);
    EXPECT_EQ(platform::race_objects_frame_4f0910(o.m, 42), 41u);
    EXPECT_TRUE(second.wrote(velora::test_support::GuestWrites().u32(0x84D8F0, 42)));

    // Event 348's record lies at 0x849028 + 52 x 348 = 0x84D6D8, in the
    // visibility block.
    for (std::uint32_t k = 0; k < 10; ++k) o.m.put32(0x28000400 + 4 * k, 100 + k);
    // A record is 52 bytes, ten copied words and three more. This marker directly behind it would
    // be changed by a copy that ran too far.
    o.m.put32(0x84D6D8 + 52, 0xA5A5A5A5);  // the next event's record
    const auto opened = velora::test_support::GuestDiff::writable(o.m);
    platform::race_objects_dynamic_open_4f0cb0(o.m, 348, 9, 0x28000400, &ObjectMemory::open, &o);
    ASSERT_EQ(o.opened.size(), 1u);
    EXPECT_EQ(o.opened[0], (std::array<std::uint32_t, 2>{348, 9}));
    // The record: the ten words, then 1, the routine and the frame (42).
    velora::test_support::GuestWrites record;
    for (std::uint32_t k = 0; k < 10; ++k) record.u32(0x84D6D8 + 4 * k, 100 + k);
    EXPECT_TRUE(opened.wrote(record.u32(0x84D6D8 + 40, 1).u32(0x84D6D8 + 44, 9).u32(0x84D6D8 + 48, 42)));

    // Lane 1's first event is 200; kinds 0 and 2 open routines 7 and 9.
    o.opened.clear();
    o.m.put32(0x5DA050 + 8, 200);
    o.m.put32(0x5DA068 + 0, 7);
    o.m.put32(0x5DA068 + 8, 9);
    const std::uint32_t trailer = 0x28000800, objects = 0x28000900;
    // A zero trailer address, a trailer whose first word is zero, and a list whose first record
    // already ends it each return 0 and open nothing.
    EXPECT_EQ(platform::race_objects_open_4f0d10(o.m, 1, 0, &ObjectMemory::open, &o), 0u);
    EXPECT_EQ(platform::race_objects_open_4f0d10(o.m, 1, trailer, &ObjectMemory::open, &o), 0u);  // word 0
    o.m.put32(trailer, objects);
    // Object records are 40 bytes apart, and the float at +4 also serves as the end mark: a far
    // negative value such as -20000 stops the walk, while 0 and 5 do not.
    o.m.putf(objects + 4, -20000.0f);
    EXPECT_EQ(platform::race_objects_open_4f0d10(o.m, 1, trailer, &ObjectMemory::open, &o), 0u);
    o.m.putf(objects + 4, 0.0f);
    // Record 0 has kind 2 at +28, so it opens routine 9 as event 200. Record 1 has its float at 44
    // and its kind, still 0, at 68, so it opens routine 7 as event 201. The float at 84 belongs to
    // record 2 and ends the list, giving 2.
    o.m.put32(objects + 28, 2);
    o.m.putf(objects + 44, 5.0f);
    o.m.putf(objects + 84, -10001.0f);
    EXPECT_EQ(platform::race_objects_open_4f0d10(o.m, 1, trailer, &ObjectMemory::open, &o), 2u);
    EXPECT_EQ(o.opened, (std::vector<std::array<std::uint32_t, 2>>{{200, 9}, {201, 7}}));
}

TEST(CourseObjects, CopiesDefaultsOrUpToSevenRowEntries) {
    struct Case {
        std::uint32_t entries;  // before the 0xFFFF entry
        std::uint32_t terminator;
    };
    // Entries are 12 bytes, so the terminator lands at 2 * 12 = 24 for two entries. Nine are cut
    // to seven, and it lands at 7 * 12 = 84, inside the 96-byte row record.
    for (const Case& k : {Case{0, 0}, Case{2, 24}, Case{9, 84}}) {
        ObjectMemory o;
        const std::uint32_t source = 0x28000200;
        for (std::uint32_t i = 0; i < k.entries; ++i) {
            // The low half of each first word is i, never 0xFFFF, so no entry is mistaken for the
            // terminator. The word at +4 is left zero and is expected to be copied as zero.
            o.m.put32(source + 12 * i, 0x10000 + i);
            o.m.put32(source + 12 * i + 8, 0xA0 + i);
        }
        o.m.put16(source + 12 * k.entries, 0xFFFF);
        // Up to seven entries whole, then the terminator's half word; the
        // rest of the row record keeps its bytes.
        const std::uint32_t copied = std::min<std::uint32_t>(k.entries, 7);
        velora::test_support::GuestWrites rows;
        for (std::uint32_t i = 0; i < copied; ++i)
            rows.u32(0x84BD08 + 12 * i, 0x10000 + i).u32(0x84BD08 + 12 * i + 4, 0).u32(0x84BD08 + 12 * i + 8, 0xA0 + i);
        rows.u16(0x84BD08 + k.terminator, 0xFFFF);
        const auto diff = velora::test_support::GuestDiff::writable(o.m);
        platform::race_objects_copy_4efd20(o.m, source, 0);
        EXPECT_TRUE(diff.wrote(rows)) << k.entries;
    }
    // A last argument of 1 selects the other destination: a fixed 24 bytes go to the default
    // words, with no terminator looked for or written.
    ObjectMemory o;
    for (std::uint32_t k = 0; k < 6; ++k) o.m.put32(0x28000000 + 4 * k, 0x60 + k);
    const auto diff = velora::test_support::GuestDiff::writable(o.m);
    platform::race_objects_copy_4efd20(o.m, 0x28000000, 1);
    // The six default words; the row record untouched.
    velora::test_support::GuestWrites defaults;
    for (std::uint32_t k = 0; k < 6; ++k) defaults.u32(0x6A5DC4 + 4 * k, 0x60 + k);
    EXPECT_TRUE(diff.wrote(defaults));
}

}  // namespace
