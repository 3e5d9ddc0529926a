// The bulk set's LAN cars: state records picked for the clock with the play
// lag, motion tracks sampled and restarted, the alive test and grid slot of
// a race entry, the opponent mirrored from its player record and the
// control hand-over of the LAN car slots.
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

#include "race_setup_fixture.h"
#include "traffic/traffic_frame.h"
#include "traffic/traffic_wrappers.h"

#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

// Runs the LAN car routines by guest address on tables laid out at their guest places, then reads
// back memory, eax and the logged calls. A car's history of state records is the source: one
// record is picked for the clock, and its values feed or restart the three motion tracks of that
// car. LanCarTest marks the histories empty, so a test plants just the records it needs.
// LanCarTwinTest runs the bulk body and its native twin from the same bytes and compares what each
// leaves.
constexpr std::uint32_t kClock = 0x7F1938, kHistories = 0x7EE240, kLags = 0x7DF334, kTracks = 0x7DD140;
constexpr std::uint32_t kEntries = 0x7DE41C, kCarStates = 0x7DD418, kSlotTable = 0x799D18, kTrafficCount = 0x680AD4,
                        kLocalIndex = 0x7DF10B, kRaceState = 0x78026C, kGroupMembers = 0x7DF110,
                        kPlayerTable = 0x957A6C, kRecords = 0x0C300000, kCars = 0x0C400000;
constexpr std::uint32_t kVersus = 0x4F53B0, kChangeControl = 0x440BB0, kEventValue = 0x4F6580;
// The stamp of an unused state record. SetUp writes it to all 6 * 64 records, because a stamp of 0
// would pass for a real tick.
constexpr std::uint32_t kEmpty = 0x7FFF;

// A car's history is 64 records of 36 bytes, 2304 in all: state(2, 7) is kHistories + 4608 + 252.
std::uint32_t state(std::uint32_t car, std::uint32_t slot) { return kHistories + 2304 * car + 36 * slot; }
// Three tracks of 260 bytes make a car's 780: x is 0, z is 1 and the heading 2. A track is a head
// of 20 bytes and 60 floats of rate changes, the newest first.
std::uint32_t track(std::uint32_t car, std::uint32_t which) { return kTracks + 780 * car + 260 * which; }
std::uint32_t car_work(std::uint32_t i) { return kCars + 0x1200 * i; }
std::uint32_t fbits(float v) { return std::bit_cast<std::uint32_t>(v); }

class LanCarTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        // Ends at 0x7F2000, past the clock at 0x7F1938; the tables listed lie close together, so
        // one block holds them.
        f.block(0x7DD100, 0x14F00);  // tracks, car states, entries, group block, histories, clock
        f.block(0x680A00, 0x100);
        f.block(0x780200, 0x100);
        f.block(0x799D00, 0x600);
        f.block(0x957A00, 0x200);
        f.block(kRecords, 0x1000);
        f.block(kCars, 0x1200 * 24);
        f.image32(0x628064, {fbits(0.5f), 0, fbits(1.0f)});
        // Entry i points to kRecords + 0x100 * i, so player 5's record is at kRecords + 0x500,
        // where the opponent test builds it.
        for (std::uint32_t i = 0; i < 8; ++i) f.put32(kPlayerTable + 4 * i, kRecords + 0x100 * i);
        for (std::uint32_t c = 0; c < 6; ++c)
            for (std::uint32_t s = 0; s < 64; ++s) f.put32(state(c, s), kEmpty);
        // The answer is the low byte alone. With the upper three bytes all ones, a routine that
        // tested the whole of eax would take a 0 for true.
        f.stand_in(kVersus, 0, [this](TranslatedFixture&, const PcRaceCall&) { return 0xFFFFFF00u | versus; });
    }
    float fl(std::uint32_t a) const { return f.memory.f32(a); }
    void putf(std::uint32_t a, float v) { f.memory.putf(a, v); }
    // A state record: stamp, x, z, their rates, heading and its rate, flags, course word.
    void put_state(std::uint32_t at, std::uint32_t stamp, float x, float z, float xr, float zr, float h, float hr,
                   std::uint32_t flags, std::uint32_t course) {
        f.put32(at, stamp);
        // The six floats fill +4 to +27, which puts the flags at +28 and the course word at +32,
        // the last of the 36 bytes.
        const float v[6] = {x, z, xr, zr, h, hr};
        for (std::uint32_t j = 0; j < 6; ++j) putf(at + 4 + 4 * j, v[j]);
        f.put32(at + 28, flags);
        f.put32(at + 32, course);
    }
    // Writes the head only. The changes from +20 on stay as they were, so a test sets them itself
    // or checks that they outlive a restart.
    void put_track(std::uint32_t t, std::int32_t count, std::int32_t stamp, float value, float rate, float mean) {
        f.put32(t, static_cast<std::uint32_t>(count));
        f.put32(t + 4, static_cast<std::uint32_t>(stamp));
        putf(t + 8, value);
        putf(t + 12, rate);
        putf(t + 16, mean);
    }
    std::uint32_t versus = 0;
};

// ---- Motion tracks --------------------------------------------------------------------

TEST_F(LanCarTest, TrackSamplesShiftTheChangesAndKeepTheirMean) {
    // A sample is taken only when its stamp is later than the track's. The new change is (new rate
    // - old rate) / (new stamp - old stamp); it goes in at +20 after the older ones have moved up
    // one place, and the mean is taken over all of them.
    const std::uint32_t t = track(0, 0);
    struct Case {
        const char* what;
        std::int32_t count, stamp;
        std::vector<float> changes;  // newest first
        std::uint32_t s;
        float rate;
        bool taken;
        std::int32_t count_after;
        float change, mean;
    };
    // The planted rate is 1.0, so the first case gives (3 - 1) / (12 - 10) = 1.0. The stamp
    // 0xFFFFFFFF counts as -1, which is older than 5. The count stops at 59, yet the mean of the
    // last case divides by 60: the 59 old changes and the new one.
    const std::vector<Case> cases = {
        {"first sample", 0, 10, {}, 12, 3.0f, true, 1, 1.0f, 1.0f},
        {"same stamp", 0, 10, {}, 10, 3.0f, false, 0, 0, 0},
        {"older stamp (signed)", 2, 5, {0.5f, 0.5f}, 0xFFFFFFFFu, 3.0f, false, 2, 0, 0},
        // Summed from the oldest: -1e8 + 1e8 + 1 = 1; from the newest it would be 0.
        {"mean summed from the oldest", 3, 10, {1.0f, 1e8f, -1e8f}, 11, 5.0f, true, 4, 4.0f, (1.0f + 4.0f) / 4.0f},
        {"58 grows to 59", 58, 10, std::vector<float>(58, 0.25f), 14, 1.0f + 4 * 2.0f, true, 59, 2.0f,
         (58 * 0.25f + 2.0f) / 59.0f},
        {"59 stays 59", 59, 10, std::vector<float>(59, 0.5f), 20, 1.0f + 10 * 3.0f, true, 59, 3.0f,
         (59 * 0.5f + 3.0f) / 60.0f},
    };
    for (const Case& c : cases) {
        f.write(t, std::vector<std::uint8_t>(260, 0));
        put_track(t, c.count, c.stamp, 7.0f, 1.0f, 9.0f);
        for (std::size_t j = 0; j < c.changes.size(); ++j) putf(t + 20 + 4 * static_cast<std::uint32_t>(j), c.changes[j]);
        // The rate goes in through xmm0 and has to be set before the run; the value 42.0 is in the
        // argument list and the track's address in eax.
        f.xmm0 = c.rate;
        const auto r = f.run(0x455D50, c.s, {fbits(42.0f)}, t);
        EXPECT_EQ(r.removed, 0u) << c.what;
        EXPECT_EQ(static_cast<std::int32_t>(f.u32(t)), c.count_after) << c.what;
        // A sample that is refused leaves the planted value 7.0 and mean 9.0, and the count as
        // well.
        if (!c.taken) {
            EXPECT_EQ(fl(t + 8), 7.0f) << c.what;
            EXPECT_EQ(fl(t + 16), 9.0f) << c.what;
            continue;
        }
        EXPECT_EQ(f.u32(t + 4), c.s) << c.what;
        EXPECT_EQ(fl(t + 8), 42.0f) << c.what;
        EXPECT_EQ(fl(t + 12), c.rate) << c.what;
        EXPECT_EQ(fl(t + 20), c.change) << c.what;
        EXPECT_EQ(fl(t + 16), c.mean) << c.what;
        // What was planted at +20 + 4 * j must now be at +24 + 4 * j. With 59 old changes the last
        // one lands at +256, the track's last float.
        for (std::size_t j = 0; j < c.changes.size(); ++j)
            EXPECT_EQ(fl(t + 24 + 4 * static_cast<std::uint32_t>(j)), c.changes[j]) << c.what << " entry " << j + 1;
    }
    // Offset 260 is the count of the next track, so a shift that went one place too far would show
    // there.
    EXPECT_EQ(f.u32(t + 260), 0u) << "the record's last float is the last one written";
}

// ---- State records for the clock ------------------------------------------------------

TEST_F(LanCarTest, StatePickedForTheClockWithTheLag) {
    const std::uint32_t car = 2;
    EXPECT_EQ(f.run(0x456000, 0, {car, 100}).eax, 0u) << "every packet end empty";
    // Packet ends 7 and 11 equally old, 15 in the future, 19 too old.
    for (std::uint32_t s = 4; s < 20; ++s) f.put32(state(car, s), 90 + (s - 4) / 4);
    // Only the last slot of each packet of four is compared. Slots 8 to 10 hold 91, 12 to 14 hold
    // 92 and 16 to 18 hold 93, all newer than 90, and still slot 7 is expected.
    f.put32(state(car, 7), 90);
    f.put32(state(car, 11), 90);
    f.put32(state(car, 15), 101);
    // The subtraction wraps, which makes the record exactly 0xFFFF ticks old at clock 100, the
    // first age refused. The stamp 100 - 0xFFFE further down is the oldest age accepted.
    f.put32(state(car, 19), 100u - 0xFFFF);
    auto diff = test_support::GuestDiff::writable(f.memory);
    auto r = f.run(0x456000, 0, {car, 100});
    EXPECT_EQ(r.eax, state(car, 7)) << "a tie goes to the lower slot";
    EXPECT_EQ(r.removed, 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "a pick without a lag writes nothing";
    f.put32(state(car, 7), kEmpty), f.put32(state(car, 11), kEmpty);
    EXPECT_EQ(f.run(0x456000, 0, {car, 100}).eax, 0u) << "0xFFFF ticks old never qualifies; the future is skipped";
    f.put32(state(car, 19), 100u - 0xFFFE);
    EXPECT_EQ(f.run(0x456000, 0, {car, 100}).eax, state(car, 19));

    // A lag of 3 plays the packet's four states on successive calls, then stays on its newest.
    f.put32(state(car, 19), kEmpty);
    f.put32(state(car, 7), 99);
    // The slot played is the packet end less the lag: 7 - 3 = 4, then 5, 6 and 7 as the lag falls
    // to 0. Slots 4 to 6 still hold stamp 90, which does not matter once slot 7 has won.
    f.put32(kLags + 4 * car, 3);
    // Each call lowers the lag by one, down to 0, and writes nothing else.
    std::uint32_t lag = 3;
    for (const std::uint32_t want : {4u, 5u, 6u, 7u, 7u}) {
        diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x456000, 0, {car, 100}).eax, state(car, want));
        test_support::GuestWrites w;
        if (lag != 0) w.u32(kLags + 4 * car, --lag);
        EXPECT_TRUE(diff.wrote(w)) << want;
    }
    // Empty records before the packet end are walked off, the lag lowered on the way.
    f.put32(state(car, 4), kEmpty), f.put32(state(car, 5), kEmpty);
    // Slot 4 is empty, so the lag drops to 2; slot 5 is empty, so it drops to 1; slot 6 is
    // returned, and the usual step of the call lowers the lag to 0.
    f.put32(kLags + 4 * car, 3);
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x456000, 0, {car, 100}).eax, state(car, 6));
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kLags + 4 * car, 0))) << "lag 1 at the record found";
    // A damaged lag below 0 facing an empty record ends the walk there.
    f.put32(state(car, 9), kEmpty);
    // As a signed number this is -2, so the slot faced is 7 + 2 = 9. It is returned although it is
    // empty, and the lag is set to 0.
    f.put32(kLags + 4 * car, 0xFFFFFFFEu);
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x456000, 0, {car, 100}).eax, state(car, 9));
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kLags + 4 * car, 0)));
}

// The parts run in order on the same three tracks, so later checks rely on what earlier ones left.
// The change of 0.5 at x + 20 comes from the sampled state and must outlast both restarts and the
// pinning.
TEST_F(LanCarTest, TracksFedRestartedAndPinned) {
    const std::uint32_t car = 1, w = car_work(0);
    f.put32(w + 4180, car);
    f.put32(kClock, 50);
    // The section the car is on. A state that is found moves it to +610 before the new one is
    // written here; without a state it stays.
    f.memory.put16(w + 608, 0x0077);
    const std::uint32_t x = track(car, 0), z = track(car, 1), h = track(car, 2);
    put_track(x, 2, 40, 1.0f, 1.0f, 0.75f);
    put_track(z, 2, 40, 2.0f, 2.0f, 0.75f);
    put_track(h, 5, 40, 3.0f, 3.0f, 0.75f);
    putf(x + 20, 0.5f), putf(z + 20, 0.5f);
    EXPECT_EQ(f.run(0x4560A0, 0, {w}).eax, 0u) << "no state";
    EXPECT_EQ(fl(x + 8), 1.0f);
    EXPECT_EQ(f.u16(w + 608), 0x77u);

    // A sampled state: x and z smoothed, the heading restarted, the course fields taken.
    put_state(state(car, 3), 44, 10.0f, 20.0f, 3.0f, 6.0f, 1000.0f, 5.0f, 0, (2u << 30) | (0x1234u << 8) | 0x5A);
    f.calls.clear();
    auto r = f.run(0x4560A0, 0, {w});
    EXPECT_EQ(r.eax, 2u);
    EXPECT_EQ(r.removed, 0u);
    EXPECT_TRUE(f.calls_to(0x455D50).empty()) << "the sample is bound within the set";
    EXPECT_EQ(f.u32(x), 3u);
    EXPECT_EQ(f.u32(x + 4), 44u);
    EXPECT_EQ(fl(x + 8), 10.0f);
    // Rate 1.0 at stamp 40 became 3.0 at stamp 44, which is 0.5 a tick. The heading next takes its
    // value and rate straight from the state and its count goes back to 0.
    EXPECT_EQ(fl(x + 20), (3.0f - 1.0f) / 4.0f);
    EXPECT_EQ(fl(z + 20), (6.0f - 2.0f) / 4.0f);
    EXPECT_EQ(f.u32(h), 0u);
    EXPECT_EQ(fl(h + 8), 1000.0f);
    EXPECT_EQ(fl(h + 12), 5.0f);
    EXPECT_EQ(f.u32(h + 4), 44u);
    EXPECT_EQ(fl(h + 16), 0.75f) << "the heading's mean change is left";
    EXPECT_EQ(f.u32(w + 92), 2u);
    EXPECT_EQ(f.u16(w + 610), 0x77u);
    EXPECT_EQ(f.u16(w + 608), 0x1234u);

    // A restart flag: x and z restarted with their mean and changes kept.
    put_state(state(car, 3), 48, 11.0f, 21.0f, 4.0f, 7.0f, 70000.0f, 0.0f, 1, 3u << 30);
    EXPECT_EQ(f.run(0x4560A0, 0, {w}).eax, 3u);
    EXPECT_EQ(f.u32(x), 0u);
    EXPECT_EQ(fl(x + 8), 11.0f);
    EXPECT_EQ(fl(x + 12), 4.0f);
    EXPECT_EQ(f.u32(z + 4), 48u);
    EXPECT_EQ(fl(x + 20), 0.5f) << "changes kept";
    // The sample before left (0.5 + 0.5 + 0.0) / 3 here, so a restart that cleared the mean would
    // show.
    EXPECT_NE(fl(x + 16), 0.0f) << "mean kept";

    // The restart of all three tracks, the car work in eax.
    put_state(state(car, 3), 49, 12.0f, 22.0f, 1.5f, 2.5f, 9.0f, 0.25f, 0, 0);
    // An exact value in the mean, to prove below that this restart does not touch it either.
    putf(x + 16, 0.125f);
    r = f.run(0x4561E0, 0, {}, w);
    EXPECT_EQ(r.eax, state(car, 3));
    for (const auto& [t, v, rate] : std::vector<std::tuple<std::uint32_t, float, float>>{
             {x, 12.0f, 1.5f}, {z, 22.0f, 2.5f}, {h, 9.0f, 0.25f}}) {
        EXPECT_EQ(f.u32(t), 0u);
        EXPECT_EQ(f.u32(t + 4), 49u);
        EXPECT_EQ(fl(t + 8), v);
        EXPECT_EQ(fl(t + 12), rate);
    }
    EXPECT_EQ(fl(x + 16), 0.125f);
    f.put32(state(car, 3), kEmpty);
    // With no state to restart from, eax is 0 and the tracks keep the stamp 49 of the last
    // restart.
    EXPECT_EQ(f.run(0x4561E0, 0, {}, w).eax, 0u);
    EXPECT_EQ(f.u32(x + 4), 49u);

    // Pinned to the car's position with no motion.
    putf(w + 20, -5.0f), putf(w + 28, 6.0f);
    // Takes x from +20 and z from +28 of the car. Count, stamp and rate become 0, and so does the
    // heading's value, while the old changes stay in the track.
    EXPECT_EQ(f.run(0x455E70, 0, {w}).removed, 0u);
    for (const auto& [t, v] : std::vector<std::pair<std::uint32_t, float>>{{x, -5.0f}, {z, 6.0f}, {h, 0.0f}}) {
        EXPECT_EQ(f.u32(t), 0u);
        EXPECT_EQ(f.u32(t + 4), 0u);
        EXPECT_EQ(fl(t + 8), v);
        EXPECT_EQ(fl(t + 12), 0.0f);
    }
    EXPECT_EQ(fl(x + 20), 0.5f);
}

// An entry is alive when its player's state is 3 or 4 and the two ids agree. The id is compared in
// full: 0x14321 fails although its low 16 bits match. In a versus race the player must also have
// been heard lately: 1000 - 746 = 254 ticks passes, 255 fails, and a time ahead of the clock
// passes. Outside versus the time heard is not looked at.
TEST_F(LanCarTest, EntryAliveAndGridSlot) {
    const std::uint32_t e = kEntries + 108 * 2, p = kRecords + 0x300;
    f.put32(e, p);
    f.put32(e + 4, 0x4321);
    f.memory.put16(p, 0x4321);
    f.put32(kClock, 1000);
    struct Case {
        std::uint32_t versus, heard, state, id;
        std::uint8_t alive;
    };
    for (const Case& c : std::vector<Case>{{0, 0, 3, 0x4321, 1},
                                           {0, 0, 4, 0x4321, 1},
                                           {0, 0, 2, 0x4321, 0},
                                           {0, 0, 5, 0x4321, 0},
                                           {0, 1000, 3, 0x14321, 0},
                                           {1, 746, 3, 0x4321, 1},
                                           {1, 745, 3, 0x4321, 0},
                                           {1, 1200, 4, 0x4321, 1}}) {
        versus = c.versus;
        f.put32(e + 84, c.heard);
        f.put32(p + 8, c.state);
        f.put32(e + 4, c.id);
        // The upper bytes expected are those of the versus answer and not of the 0xABCDEF00 passed
        // in, so a caller can use only the low byte.
        const auto r = f.run(0x456670, e, {}, 0xABCDEF00);
        EXPECT_EQ(r.eax, 0xFFFFFF00u | c.alive) << c.versus << " " << c.heard << " " << c.state;
        EXPECT_EQ(r.removed, 0u);
    }
    // 0x7DE478 is kEntries + 92, so the grid slot is a field of the 108-byte entry, read here for
    // entry 3.
    f.put32(0x7DE478 + 108 * 3, 9);
    EXPECT_EQ(f.run(0x456E00, 0, {3}).eax, 9u);
}

// ---- The traffic's twins on the same bytes ------------------------------------------------

class LanCarTwinTest : public LanCarTest {
protected:
    void SetUp() override {
        LanCarTest::SetUp();
        f.block(0x850B00, 0x40);
    }
    // The four members are built in this order, and each refers to one before it: the stack to the
    // arena, the context to the stack, the twin to the context. Keep the order when adding to
    // them.
    std::array<std::uint8_t, 64 * 16> arena{};
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    platform::PcRaceContext race{f.memory, stack, [](const PcRaceCall&) -> std::uint32_t { return 0; }, nullptr};
    platform::traffic_module::T twin{race};
    // Both bodies from the same bytes at [at, at + n): true when they leave the same bytes.
    template <class Bulk, class Twin>
    bool same(std::uint32_t at, std::uint32_t n, Bulk bulk, Twin native, std::uint32_t* bulk_eax = nullptr,
              std::uint32_t* twin_eax = nullptr) {
        // The bytes are put back before the twin runs, so both start alike. Only this range is
        // restored and compared; it has to cover what the two bodies write. Afterwards memory
        // holds the twin's result.
        const auto before = f.read(at, n);
        const std::uint32_t a = bulk();
        const auto by_bulk = f.read(at, n);
        f.write(at, before);
        const std::uint32_t b = native();
        if (bulk_eax != nullptr) *bulk_eax = a;
        if (twin_eax != nullptr) *twin_eax = b;
        return by_bulk == f.read(at, n);
    }
};

TEST_F(LanCarTwinTest, TrackSamplesAndStatePicksMatchTheTwins) {
    const std::uint32_t t = track(1, 0);
    struct Sample {
        std::int32_t count, stamp;
        std::uint32_t s;
        float rate;
    };
    // The last case sets stamp -100 against 0x7FFFFFFF, a difference that does not fit a signed
    // 32-bit number, and both bodies must come out alike there too.
    for (const Sample& c : std::vector<Sample>{{0, 10, 12, 3.0f}, {0, 10, 10, 3.0f}, {2, 5, 0xFFFFFFFFu, 1.0f},
                                               {3, 10, 11, 5.0f}, {58, 10, 14, 9.0f}, {59, 10, 20, 31.0f},
                                               {7, -100, 0x7FFFFFFF, -2.5f}}) {
        f.write(t, std::vector<std::uint8_t>(260, 0));
        put_track(t, c.count, c.stamp, 7.0f, 1.0f, 9.0f);
        // Steps of 0.125 from -2.0 give 59 different changes, so a wrong shift cannot go unseen.
        for (std::uint32_t j = 0; j < 59; ++j) putf(t + 20 + 4 * j, 0.125f * static_cast<float>(j) - 2.0f);
        EXPECT_TRUE(same(
            t, 260,
            [&] {
                f.xmm0 = c.rate;
                return f.run(0x455D50, c.s, {fbits(42.0f)}, t).removed;
            },
            [&] {
                twin.track_sample_455d50(t, c.s, 42.0f, c.rate);
                return 0u;
            }))
            << c.count << " " << c.s;
    }
    // The state picks: ties, the future, the 0xFFFF bound, lags walked over empty records.
    const std::uint32_t car = 4;
    struct Pick {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> stamps;  // slot, stamp
        std::uint32_t lag, clock;
    };
    // In the last case slot 63 wins with age 10 against 20. Its lag of 1 points to slot 62, which
    // is empty, so the walk ends on 63 with lag 0.
    for (const Pick& c : std::vector<Pick>{{{}, 0, 100},
                                           {{{7, 90}, {11, 90}}, 0, 100},
                                           {{{15, 101}, {19, 100u - 0xFFFF}}, 0, 100},
                                           {{{19, 100u - 0xFFFE}}, 2, 100},
                                           {{{4, 99}, {5, 99}, {6, 99}, {7, 99}}, 3, 100},
                                           {{{6, 99}, {7, 99}}, 3, 100},
                                           {{{5, 99}, {7, 99}}, 2, 100},
                                           {{{63, 50}, {3, 40}}, 1, 60}}) {
        for (std::uint32_t k = 0; k < 64; ++k) f.put32(state(car, k), kEmpty);
        for (const auto& [slot, stamp] : c.stamps) f.put32(state(car, slot), stamp);
        f.put32(kLags + 4 * car, c.lag);
        std::uint32_t a = 0, b = 0;
        // The 24 bytes are the lags of all six cars, so a change to another car's lag shows as
        // well. The addresses picked are compared apart, through a and b.
        EXPECT_TRUE(same(
            kLags, 24, [&] { return f.run(0x456000, 0, {car, c.clock}).eax; },
            [&] { return twin.state_456000(car, c.clock); }, &a, &b))
            << c.lag;
        EXPECT_EQ(a, b) << c.lag << " " << c.stamps.size();
    }
}

TEST_F(LanCarTwinTest, EntryAliveMatchesTheTwin) {
    const std::uint32_t e = kEntries + 108 * 1, p = kRecords + 0x200;
    f.put32(e, p);
    f.memory.put16(p, 0x4321);
    f.put32(kClock, 1000);
    for (const std::uint32_t v : {0u, 1u})
        for (const std::uint32_t heard : {0u, 745u, 746u, 1200u})
            for (const std::uint32_t st : {2u, 3u, 4u, 5u})
                for (const std::uint32_t id : {0x4321u, 0x14321u}) {
                    versus = v;
                    f.put8(0x850B04, static_cast<std::uint8_t>(v));
                    f.put32(e + 84, heard), f.put32(p + 8, st), f.put32(e + 4, id);
                    EXPECT_EQ(f.run(0x456670, e, {}).eax & 0xFF, twin.alive_456670(e) ? 1u : 0u)
                        << v << " " << heard << " " << st << " " << id;
                }
}

// The traffic car control's own copy of the record (its step 4), caught at
// the course-type question it asks next, against 0x455150 on the same bytes.
TEST_F(LanCarTwinTest, RecordCopyMatchesTheTrafficCarControl) {
    f.block(0x802E00, 0x10);
    f.put32(0x78026C, 16);  // racing
    const std::uint32_t w = car_work(4), n = 26, rec = kCarStates + 2140 * n;
    std::vector<std::uint8_t> caught;
    const auto fields = [&] {
        std::vector<std::uint8_t> v = f.read(w + 0xDC8, 1);
        for (const auto& [at, size] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0xDCC, 4}, {0xDD0, 2}, {0xB58, 4}})
            for (const std::uint8_t b : f.read(w + at, size)) v.push_back(b);
        v.push_back(f.u8(w + 0xC5C) & 1u);
        return v;
    };
    platform::PcRaceContext control{f.memory, stack,
                                    [&](const PcRaceCall& c) -> std::uint32_t {
                                        if (c.address == 0x456D60) return 0x102;  // two taking part
                                        // The fields are read at this call, before later steps of
                                        // the control can change them.
                                        if (c.address == 0x44BE50) caught = fields();
                                        return 0;  // off its course type: the control ends there
                                    },
                                    nullptr};
    // By the layout of the record's flags, 0x78 fills the bits of the prior controller and 0x780
    // those of the present one; the others try bits 0 and 2 alone, together and with the rest.
    for (const std::uint32_t flags : {0u, 1u, 4u, 5u, 0x78u, 0x7Fu, 0x780u, 0xFFFFFFFFu}) {
        f.write(w, std::vector<std::uint8_t>(0x1200, 0));
        f.put32(w, n);
        f.put32(rec, 0x11223344u ^ flags);
        f.put32(rec + 4, flags);
        f.memory.put16(rec + 0xE, static_cast<std::uint16_t>(0x5566 + flags));
        // Both starting values of the low bit are needed to see it set as well as cleared.
        for (const std::uint32_t before : {0xF0F0u, 0xF0F1u}) {
            f.put32(w + 0xC5C, before);
            f.put32(w + 0xB58, 7);
            f.put8(w + 0xDC8, 0xEE);
            f.run(0x455150, 0, {w});
            const auto by_bulk = fields();
            f.put32(w + 0xC5C, before);
            f.put32(w + 0xB58, 7);
            f.put8(w + 0xDC8, 0xEE);
            f.put32(w + 8, 0);  // switched on again: the last run's end switched it off
            // Emptied so that a control run that never asks the question fails, instead of passing
            // on the bytes of the round before.
            caught.clear();
            platform::traffic_car_control_47e780(control, w);
            EXPECT_EQ(caught, by_bulk) << std::hex << flags << " " << before;
        }
    }
}

// ---- The mirrored opponent --------------------------------------------------------------

TEST_F(LanCarTest, OpponentMirroredFromItsPlayerRecord) {
    const std::uint32_t w = car_work(3), r = kRecords + 0x500;
    // The car's byte 2 picks the third group member, 5, and entry 5 of the player table leads to
    // the record r.
    f.put8(w + 16, 2);
    f.write(kGroupMembers, {0, 3, 5});
    // Each word repeats its own offset / 4, from 0x1F at 124 to 0x37 at 220, so a copy from a
    // wrong word shows. The special values below must be written after this.
    for (std::uint32_t o = 124; o < 224; o += 4) f.put32(r + o, 0x01010101u * (o / 4));
    f.put32(r + 124, 0xF8000300u);
    f.put32(r + 160, 0xAB), f.put32(r + 164, 0xCD), f.put8(r + 200, 0x77);
    f.put8(r + 204, 0x25), f.put8(r + 205, 0xFE);
    float asked_kind = 0;
    f.stand_in(kEventValue, 0, [&](TranslatedFixture&, const PcRaceCall& c) {
        asked_kind = static_cast<float>(c.args[0]);
        platform::pc_answer_st0(c, 2.5);
        return 0u;
    });
    // The 0xEE fill makes untouched bytes visible. It also covers the group index and the event
    // word, so both are set again; an event word other than 0 would keep the event from being
    // taken.
    const auto fresh = [&] {
        f.write(w, std::vector<std::uint8_t>(0x1000, 0xEE));
        f.put8(w + 16, 2);
        f.put32(w + 752, 0);
    };
    // Neither race state: nothing.
    for (const std::uint32_t s : {0u, 12u, 14u, 17u}) {
        // States 12, 14 and 17 lie next to 13 and 16, the two in which the copy runs.
        fresh();
        f.put32(kRaceState, s);
        f.run(0x458810, 0, {w});
        EXPECT_EQ(f.u32(w + 92), 0xEEEEEEEEu) << s;
    }
    f.put32(kRaceState, 16);
    f.put8(0x7DF109, 1);
    fresh();
    f.run(0x458810, 0, {w});
    EXPECT_EQ(f.u32(w + 92), 0xEEEEEEEEu) << "the second group byte set";
    f.put8(0x7DF109, 0);

    // Full copy with the event.
    fresh();
    const auto res = f.run(0x458810, 0, {w});
    EXPECT_EQ(res.removed, 0u);
    // Only the bits of 0x78000300 come from the record: 0xEEEEEEEE without them is 0x86EEECEE, and
    // adding them gives 0xFEEEEFEE.
    EXPECT_EQ(f.u32(w + 4), (0xEEEEEEEEu & ~0x78000300u) | (0xF8000300u & 0x78000300u));
    for (std::uint32_t j = 0; j < 6; ++j) EXPECT_EQ(f.u32(w + 20 + 4 * j), f.u32(r + 128 + 4 * j));
    // The distance between the two layouts changes along the way: record offsets are the car's
    // plus 108 up to +56, plus 104 from +70 to +88, and plus 116 for the four words from +92.
    EXPECT_EQ(f.u16(w + 46), f.u16(r + 154));
    EXPECT_EQ(f.u16(w + 50), f.u16(r + 158));
    EXPECT_EQ(f.u32(w + 52), 0xABu);
    EXPECT_EQ(f.u32(w + 56), 0xCDu);
    EXPECT_EQ(f.u16(w + 70), f.u16(r + 174));
    EXPECT_EQ(f.u32(w + 72), f.u32(r + 176));
    EXPECT_EQ(f.u16(w + 78), f.u16(r + 182));
    EXPECT_EQ(f.u32(w + 84), f.u32(r + 188));
    EXPECT_EQ(f.u32(w + 88), f.u32(r + 192));
    EXPECT_EQ(f.u32(w + 3516), f.u32(r + 196));
    EXPECT_EQ(f.u8(w + 19), 0x77u);
    EXPECT_EQ(f.u16(w + 608), f.u16(r + 202));
    for (std::uint32_t j = 0; j < 4; ++j) EXPECT_EQ(f.u32(w + 92 + 4 * j), f.u32(r + 208 + 4 * j));
    // 0x25 & 31 is 5 and 0xFE & 7 is 6, so the word is 3 + 20 + 768 = 791. The value is asked for
    // with the whole kind, 37.
    EXPECT_EQ(f.u32(w + 752), 3u | (5u << 2) | (6u << 7)) << "kind 0x25's low five bits, variant's low three";
    EXPECT_EQ(asked_kind, 37.0f);
    EXPECT_EQ(fl(w + 712), 2.5f);
    EXPECT_EQ(fl(w + 716), 2.5f);
    EXPECT_EQ(fl(w + 720), 0.0f);
    EXPECT_EQ(fl(w + 724), 1.0f);
    EXPECT_EQ(fl(w + 760), 0.0f);
    EXPECT_EQ(f.u32(w + 60), 0xEEEEEEEEu) << "no other word touched";

    // An event already running takes none.
    fresh();
    f.put32(w + 752, 2);
    f.calls.clear();
    f.run(0x458810, 0, {w});
    EXPECT_EQ(f.u32(w + 752), 2u);
    EXPECT_TRUE(f.calls_to(kEventValue).empty());

    // Ending (13): the course place, section and the few bytes; no position, angles or flags.
    fresh();
    f.put32(kRaceState, 13);
    f.run(0x458810, 0, {w});
    EXPECT_EQ(f.u32(w + 4), 0xEEEEEEEEu);
    EXPECT_EQ(f.u32(w + 20), 0xEEEEEEEEu);
    EXPECT_EQ(f.u16(w + 44), 0xEEEEu);
    EXPECT_EQ(f.u32(w + 3516), 0xEEEEEEEEu);
    EXPECT_EQ(f.u32(w + 752), 0u);
    EXPECT_EQ(f.u8(w + 19), 0x77u);
    EXPECT_EQ(f.u32(w + 52), 0xABu);
    EXPECT_EQ(f.u32(w + 56), 0xCDu);
    EXPECT_EQ(f.u16(w + 50), f.u16(r + 158));
    EXPECT_EQ(f.u32(w + 72), f.u32(r + 176));
    EXPECT_EQ(f.u32(w + 88), f.u32(r + 192));
    EXPECT_EQ(f.u16(w + 608), f.u16(r + 202));
    EXPECT_EQ(f.u32(w + 104), f.u32(r + 220));
}

// ---- Control hand-over ------------------------------------------------------------------

TEST_F(LanCarTest, ControlHandedToTheDrivingMachine) {
    f.stand_in(kChangeControl, 0);
    f.put8(kLocalIndex, 2);
    // Prior controller from bit 3, present one from bit 7: (2, 5) gives 16 + 640 + 1 = 0x291.
    const auto record_flags = [](std::uint32_t prior, std::uint32_t now) { return prior << 3 | now << 7 | 0x1; };
    for (std::uint32_t i = 0; i < 24; ++i) {
        f.put32(kSlotTable + 60 * i, car_work(i));
        // Slot and car number differ on purpose: slots 21, 22 and 23 carry cars 9, 8 and 7, and
        // the records and logged calls go by car number.
        f.put32(car_work(i), 30 - i);  // car number
        f.put32(car_work(i) + 4, 0x10);
        f.put8(car_work(i) + 0xDC8, 0xAA), f.put8(car_work(i) + 0xDC9, 0xBB);
    }
    const auto flags_of = [&](std::uint32_t i) { return kCarStates + 2140 * (30 - i) + 4; };
    f.put32(flags_of(21), record_flags(2, 2));  // local, unchanged
    f.put32(flags_of(22), record_flags(2, 5));  // changed to another machine
    f.put32(flags_of(23), record_flags(4, 2));  // changed to the local one

    // The LAN cars are the slots from the traffic count up to 23. Counts of 24 and 30 leave none,
    // and 0xFFFFFFF7, which is -9 when signed, must not start a walk below the table.
    for (const std::uint32_t count : {24u, 30u, 0xFFFFFFF7u}) {
        f.put32(kTrafficCount, count);
        f.calls.clear();
        f.run(0x4551E0, 0, {});
        EXPECT_TRUE(f.calls.empty()) << count;
    }
    f.put32(kTrafficCount, 21);
    const auto r = f.run(0x4551E0, 0, {});
    EXPECT_EQ(r.removed, 0u);
    // A car now driven by the local machine, 2, gets 0x47E780 and one driven elsewhere 0x4758C0.
    // The call is made for slot 21 too, although its controller did not change.
    expect_log({{kChangeControl, kAnyEcx, {9, 0x47E780}},
                {kChangeControl, kAnyEcx, {8, 0x4758C0}},
                {kChangeControl, kAnyEcx, {7, 0x47E780}}});
    EXPECT_EQ(f.u32(car_work(21) + 4), 0x10u);
    // Bit 1 is set for the car that another machine drives; the two local ones keep 0x10.
    EXPECT_EQ(f.u32(car_work(22) + 4), 0x12u);
    EXPECT_EQ(f.u32(car_work(23) + 4), 0x10u);
    EXPECT_EQ(f.u8(car_work(21) + 0xDC8), 0xAAu) << "an unchanged controller is left";
    EXPECT_EQ(f.u8(car_work(21) + 0xDC9), 0xBBu);
    EXPECT_EQ(f.u8(car_work(22) + 0xDC8), 5u);
    EXPECT_EQ(f.u8(car_work(22) + 0xDC9), 5u);
    EXPECT_EQ(f.u8(car_work(23) + 0xDC8), 2u);
    EXPECT_EQ(f.u32(car_work(20) + 4), 0x10u) << "a traffic slot is not a LAN car";
    f.put32(kTrafficCount, 23);
    f.calls.clear();
    f.run(0x4551E0, 0, {});
    EXPECT_EQ(f.calls.size(), 1u) << "only slot 23";

    // The record copy and the flag bit.
    const std::uint32_t w = car_work(4), rec = kCarStates + 2140 * 26;
    f.put32(rec, 0x11223344);
    // Prior 6 and present 1 differ, so the check on +0xDC8 shows that the copy takes the prior
    // one, whereas the hand-over above stores the present one.
    f.put32(rec + 4, record_flags(6, 1) | 0x4);
    f.memory.put16(rec + 0xE, 0x5566);
    f.put32(w + 0xC5C, 0xF0F1);
    f.put32(w + 0xB58, 7);
    EXPECT_EQ(f.run(0x455150, 0, {w}).removed, 0u);
    EXPECT_EQ(f.u32(w + 0xDCC), 0x11223344u);
    EXPECT_EQ(f.u16(w + 0xDD0), 0x5566u);
    EXPECT_EQ(f.u8(w + 0xDC8), 6u) << "the prior controller";
    EXPECT_EQ(f.u32(w + 0xC5C), 0xF0F0u);
    EXPECT_EQ(f.u32(w + 0xB58), 18u);
    f.put32(rec + 4, 0);
    f.put32(w + 0xB58, 7);
    f.run(0x455150, 0, {w});
    // With the flags at 0 the low bit is set again and +0xB58 keeps its 7; with bits 0 and 2 set
    // it was cleared and +0xB58 became 18.
    EXPECT_EQ(f.u32(w + 0xC5C), 0xF0F1u);
    EXPECT_EQ(f.u32(w + 0xB58), 7u);

    // The address is kCarStates + 2140 * 8 + 4, so argument 3 reads the flags of car state 11.
    // 0xFF and 0xFE differ in bit 0 alone, and that decides the answer.
    f.put8(0x7E16FC + 2140 * 3, 0xFF);
    EXPECT_EQ(f.run(0x4551C0, 0, {3}).eax, 1u);
    f.put8(0x7E16FC + 2140 * 3, 0xFE);
    EXPECT_EQ(f.run(0x4551C0, 0, {3}).eax, 0u);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
