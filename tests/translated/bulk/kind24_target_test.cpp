// Kind 24's object reset, its render target made and released, the
// interface release, and the course points that follow the player car.
#include <cstdint>
#include <vector>

#include "render_core_fixture.h"
#include "request_manager_fixture.h"

#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using platform::PcComKind;
using rm::kManager;

// Guest addresses of the routines the tests enter through f.run. Routines that work on the object
// take it as the second argument of f.run, the ECX value; the interface release is given 0 there
// and gets its pointer as a stack argument.
constexpr std::uint32_t kReset = 0x507100, kCreate = 0x507180, kRelease = 0x5071C0, kReleaseSecond = 0x507200,
                        kActivePosition = 0x507240, kPointsReset = 0x5072A0, kPointsAdvance = 0x5072F0,
                        kInterfaceRelease = 0x411B20;
constexpr std::uint32_t kNothing = 0x49A650, kStatePush = 0x440D50, kStatePop = 0x440D70, kVoice = 0x45BD30,
                        kRand = 0x580F40;
// The vtable lies 0x200 bytes into the object's own 0x400 block, so SetUp maps no block for it,
// and object fields must stay below that offset. At 32 bytes an entry, the points block has room
// for 32 entries, end mark included. kRedraw is a code address to be stood in for, not data.
constexpr std::uint32_t kObject = 0x00940000, kVtable = 0x00940200, kRedraw = 0x004A0000, kEvent = 0x00941000,
                        kRecord = 0x00942000, kPoints = 0x00943000, kCar = 0x00944000, kOut = 0x00945000;

// Builds the chain of guest pointers the point routines follow: the object's word at 4 gives the
// manager, whose fields give the event and the car; the event's word at 0x58 gives the kind
// record, and the record's word at 0x70 gives the point list. The record's first word must be 24
// for the position query to answer. Tests break or change one link at a time and compare guest
// memory, the recorded calls and the device log.
class Kind24Test : public RequestManagerTest {
protected:
    RecordingDevice device;
    platform::PcD3D9Bridge bridge{device};
    // The module holds a pointer to this member, so a test that assigns it chooses the random
    // values the guest code draws next.
    std::uint32_t seed = 1;

    void SetUp() override {
        RequestManagerTest::SetUp();
        f.block(0x89BD60, 4);
        bridge.install(f.memory);
        f.module.com = &bridge.bridge;
        f.module.rand_seed = &seed;
        for (const std::uint32_t a : {kObject, kEvent, kRecord, kPoints, kCar, kOut}) f.block(a, 0x400);
        f.put32(kObject, kVtable);
        // Offset 36 is the tenth vtable slot. The reset reaches its redraw through this slot, so
        // the test sees it as a call to kRedraw with the object in ECX.
        f.put32(kVtable + 36, kRedraw);
        f.put32(kObject + 4, kManager);
        f.put32(kObject + 8, 24);
        f.put32(rm::field(0x80), kEvent);
        f.put32(rm::field(0x7660), kCar);
        f.put32(kEvent + 0x58, kRecord);
        f.put32(kRecord, 24);
        f.put32(kRecord + 0x70, kPoints);
        f.stand_in(kNothing, 0);
        f.stand_in(kStatePush, 0);
        f.stand_in(kStatePop, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x5A5Au; });
        f.stand_in(kRedraw, 0);
        f.stand_in(kVoice, 0);
    }
    // Gives the guest word that stands for a device handle. The device log prints handles in hex
    // without a prefix, so releasing the proxy of 0x31 is logged as "release 31".
    std::uint32_t proxy(PcComKind kind, std::uint32_t h) { return bridge.bridge.proxy(kind, h); }
    // Writes one 32-byte entry: active flag at 0, done flag at 4, position at 12, start at 24 and
    // end at 28. The word at 8 is left alone. Positions differ in each component, so entry 1 is at
    // (11, 12, 13) and a wrong index or axis shows.
    void point(std::uint32_t i, std::int32_t start, std::int32_t end, std::uint32_t active = 0,
               std::uint32_t done = 0) {
        const std::uint32_t p = kPoints + 32 * i;
        f.put32(p, active);
        f.put32(p + 4, done);
        for (std::uint32_t j = 0; j < 3; ++j) putf(p + 12 + 4 * j, static_cast<float>(10 * i + j + 1));
        f.put32(p + 24, static_cast<std::uint32_t>(start));
        f.put32(p + 28, static_cast<std::uint32_t>(end));
    }
    // Replaces only the start word, since a start of -1 is what ends the list. Entries written
    // after the mark stay in memory but are no longer counted.
    void end_mark(std::uint32_t i) { f.put32(kPoints + 32 * i + 24, 0xFFFFFFFF); }
    void car_at(std::int16_t road_point) { f.memory.put16(kCar + 0x64, static_cast<std::uint16_t>(road_point)); }
    // Read as signed, because -1 is the value for no current point.
    std::int32_t current() const { return static_cast<std::int32_t>(f.u32(kObject + 16)); }
    // The C runtime's generator from a seed: the values it answers.
    static std::vector<std::uint32_t> rolls(std::uint32_t s, int n) {
        std::vector<std::uint32_t> out;
        for (int i = 0; i < n; ++i) {
            // The sequence needs the unsigned 32-bit wrap. Seed 1 becomes 2745024, and its bits 16
            // to 30 give 41 as the first answer.
            s = s * 214013u + 2531011u;
            out.push_back((s >> 16) & 0x7FFF);
        }
        return out;
    }
};

TEST_F(Kind24Test, ResetReleasesTheTextureKeepsItsWordAndEndsInTheStatePop) {
    const std::uint32_t texture = proxy(PcComKind::texture, 0x31);
    f.put32(kObject + 124, texture);
    // Every word between the header and the texture gets a pattern, so a field the reset clears
    // can be told from one it leaves alone.
    for (std::uint32_t o = 12; o < 124; o += 4) f.put32(kObject + o, 0x77777777);
    const auto r = f.run(kReset, kObject, {});
    EXPECT_EQ(r.eax, 0x5A5Au);
    EXPECT_EQ(r.removed, 0u);
    // The redraw must fall between the state push and the pop. The ECX of the push and the pop is
    // not compared.
    expect_log({{kNothing, kObject, {}}, {kStatePush, kAnyEcx, {1}}, {kRedraw, kObject, {}}, {kStatePop, kAnyEcx, {}}});
    EXPECT_EQ(device.log, (std::vector<std::string>{"release 31"}));
    // The reset lets go of the texture but does not clear its word, unlike the two release
    // routines. The test therefore zeroes the word itself before the second run.
    EXPECT_EQ(f.u32(kObject + 124), texture);
    EXPECT_EQ(f.u32(kObject + 12), 0u);
    EXPECT_EQ(current(), -1);
    EXPECT_EQ(f.u32(kObject + 20), 0u);
    for (const std::uint32_t o : {24u, 28u, 32u, 36u, 40u, 48u}) EXPECT_EQ(f.u32(kObject + o), 0u) << o;
    EXPECT_EQ(f.memory.u8(kObject + 44), 0u);
    // The neighbouring byte keeps its pattern, which shows that the store at 44 is one byte wide.
    EXPECT_EQ(f.memory.u8(kObject + 45), 0x77u);
    EXPECT_EQ(f.u32(kObject + 84), 174u);
    EXPECT_EQ(f.u32(kObject + 88), 154u);
    EXPECT_EQ(f.u32(kObject + 92), 4u);
    EXPECT_EQ(f.u32(kObject + 96), 30u);
    EXPECT_EQ(fl(kObject + 100), 0.0f);
    EXPECT_EQ(f.u32(kObject + 52), 0x77777777u);
    // Without a texture nothing is released.
    f.put32(kObject + 124, 0);
    device.log.clear();
    f.calls.clear();
    f.run(kReset, kObject, {});
    EXPECT_TRUE(device.log.empty());
    EXPECT_EQ(f.calls.size(), 4u);
}

TEST_F(Kind24Test, RenderTargetIsMadeWithItsSurfaceOrLeftEmptyWhenRefused) {
    auto r = f.run(kCreate, kObject, {});
    EXPECT_EQ(r.removed, 0u);
    // The surface is asked for at level 0 of the texture just made, whose handle is 0x100.
    EXPECT_EQ(device.log, (std::vector<std::string>{"create texture 256x256 1 1 21 0", "surface level 100 0"}));
    std::uint32_t h = 0;
    ASSERT_TRUE(bridge.bridge.handle_of(f.u32(kObject + 124), PcComKind::texture, h));
    EXPECT_EQ(h, 0x100u);
    ASSERT_TRUE(bridge.bridge.handle_of(f.u32(kObject + 128), PcComKind::surface, h));
    EXPECT_EQ(h, 0x101u);
    // A refused creation: no surface is asked for, both words 0.
    device.refuse_textures = true;
    device.log.clear();
    // A stale nonzero surface word, so the diff shows it being cleared although no surface was
    // requested.
    f.put32(kObject + 128, 0x1234);
    f.put32(kObject + 132, 0x5A5A5A5A);  // the word after the surface's
    const auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(kCreate, kObject, {});
    EXPECT_EQ(device.log, (std::vector<std::string>{"create texture 256x256 1 1 21 0"}));
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kObject + 124, 0).u32(kObject + 128, 0)));
}

TEST_F(Kind24Test, BothReleasesLetGoOfSurfaceThenTexture) {
    for (const std::uint32_t routine : {kRelease, kReleaseSecond}) {
        f.put32(kObject + 124, proxy(PcComKind::texture, 0x41));
        f.put32(kObject + 128, proxy(PcComKind::surface, 0x42));
        f.put32(kObject + 132, 0x5A5A5A5A);  // the word after the surface's
        device.log.clear();
        f.calls.clear();
        auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(routine, kObject, {});
        EXPECT_EQ(device.log, (std::vector<std::string>{"release 42", "release 41"})) << std::hex << routine;
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kObject + 124, 0).u32(kObject + 128, 0)))
            << std::hex << routine;
        // The one difference between the two routines: the second also calls kNothing, once.
        EXPECT_EQ(f.calls_to(kNothing).size(), routine == kReleaseSecond ? 1u : 0u);
        // Nothing held: nothing released.
        device.log.clear();
        diff = test_support::GuestDiff::writable(f.memory);
        f.run(routine, kObject, {});
        EXPECT_TRUE(device.log.empty());
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << std::hex << routine;
    }
}

TEST_F(Kind24Test, InterfaceReleaseAnswersOneWithOrWithoutAnInterface) {
    auto r = f.run(kInterfaceRelease, 0, {0});
    EXPECT_EQ(r.eax, 1u);
    // Nothing removed although one argument was passed: the caller clears the stack here, while
    // the point routines remove their own four bytes.
    EXPECT_EQ(r.removed, 0u);
    EXPECT_TRUE(device.log.empty());
    r = f.run(kInterfaceRelease, 0, {proxy(PcComKind::texture, 0x55)});
    EXPECT_EQ(r.eax, 1u);
    EXPECT_EQ(r.removed, 0u);
    EXPECT_EQ(device.log, (std::vector<std::string>{"release 55"}));
}

TEST_F(Kind24Test, ActivePointPositionOnlyForTheObjectsOwnEventWithAPoint) {
    point(0, 0, 5);
    point(1, 6, 9);
    end_mark(2);
    f.put32(kObject + 16, 1);
    const auto set_out = [&] {
        for (std::uint32_t j = 0; j < 3; ++j) putf(kOut + 4 * j, -1.0f);
    };
    struct Case {
        const char* what;
        std::uint32_t at, value;
    };
    // Each case overwrites a single word and puts it back afterwards, so all the other conditions
    // hold and the failing text names the one that matters. The run after the loop succeeds only
    // if every link was restored.
    for (const Case& c : {Case{"no manager", kObject + 4, 0}, Case{"no event", rm::field(0x80), 0},
                          Case{"no car", rm::field(0x7660), 0}, Case{"no kind record", kEvent + 0x58, 0},
                          Case{"another kind", kRecord, 23}, Case{"no point", kObject + 16, 0xFFFFFFFF},
                          Case{"no point list", kRecord + 0x70, 0}}) {
        const std::uint32_t kept = f.u32(c.at);
        f.put32(c.at, c.value);
        set_out();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(kActivePosition, kObject, {kOut});
        EXPECT_EQ(r.removed, 4u);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << c.what;
        f.put32(c.at, kept);
    }
    set_out();
    const auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(kActivePosition, kObject, {kOut});
    test_support::GuestWrites w;
    for (std::uint32_t j = 0; j < 3; ++j) w.f32(kOut + 4 * j, static_cast<float>(11 + j));
    EXPECT_TRUE(diff.wrote(w));
}

TEST_F(Kind24Test, PointResetCountsTheEntriesBeforeTheEndMarkAndIdlesThem) {
    point(0, 1, 2, 1, 1);
    point(1, 3, 4, 1, 0);
    point(2, 5, 6, 0, 1);
    end_mark(3);
    const auto r = f.run(kPointsReset, kObject, {kEvent});
    EXPECT_EQ(r.removed, 4u);
    EXPECT_EQ(f.u32(kObject + 12), 1u);
    EXPECT_EQ(f.u32(kObject + 20), 3u);
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(f.u32(kPoints + 32 * i), 0u);
        EXPECT_EQ(f.u32(kPoints + 32 * i + 4), 0u);
    }
    // A mark on the first entry gives a count of 0, even though entries 1 and 2 are still in
    // memory behind it.
    end_mark(0);
    f.run(kPointsReset, kObject, {kEvent});
    EXPECT_EQ(f.u32(kObject + 20), 0u);
    EXPECT_EQ(f.u32(kObject + 12), 1u);
    // Without a point list: ready, no points.
    f.put32(kRecord + 0x70, 0);
    f.put32(kObject + 20, 7);
    f.run(kPointsReset, kObject, {kEvent});
    EXPECT_EQ(f.u32(kObject + 20), 0u);
}

TEST_F(Kind24Test, RelativePointsBecomeActivePastTheirStartFromTheEventsStart) {
    f.memory.put16(kEvent, 100);
    // With this word set, start and end count from the event's own start: 100 + 20 makes 120 the
    // start and 100 + 30 makes 130 the end. Both comparisons are strict, so the car at 120
    // activates nothing and at 121 it does.
    f.put32(kRecord + 0x74, 1);
    point(0, 20, 30);
    // The advance relies on the count and the current index that the resets normally store, so a
    // test that skips them sets both by hand.
    f.put32(kObject + 20, 1);
    f.put32(kObject + 16, 0xFFFFFFFF);
    car_at(120);
    f.run(kPointsAdvance, kObject, {kEvent});
    EXPECT_EQ(f.u32(kPoints), 0u);
    EXPECT_EQ(current(), -1);
    EXPECT_TRUE(f.calls_to(kVoice).empty());
    car_at(121);
    const auto r = f.run(kPointsAdvance, kObject, {kEvent});
    EXPECT_EQ(r.removed, 4u);
    EXPECT_EQ(f.u32(kPoints), 1u);
    EXPECT_EQ(current(), 0);
    // Done only past 130.
    car_at(130);
    f.run(kPointsAdvance, kObject, {kEvent});
    EXPECT_EQ(f.u32(kPoints + 4), 0u);
    car_at(131);
    f.run(kPointsAdvance, kObject, {kEvent});
    EXPECT_EQ(f.u32(kPoints), 0u);
    EXPECT_EQ(f.u32(kPoints + 4), 1u);
    EXPECT_EQ(current(), -1);
    // A done point stays done.
    f.run(kPointsAdvance, kObject, {kEvent});
    EXPECT_EQ(f.u32(kPoints), 0u);
    // One voice over all the calls: it is asked for when the point becomes active, not while it
    // stays active nor when it is done.
    EXPECT_EQ(f.calls_to(kVoice).size(), 1u);
}

TEST_F(Kind24Test, PointsAdvanceInOrderWithAVoiceByTheRuntimesRandom) {
    point(0, 10, 5);  // end below start: active, then done the next call
    point(1, 11, 50);
    point(2, 60, 70);
    f.put32(kObject + 20, 3);
    car_at(12);
    // A seed whose two values differ in parity, so both phrases are asked.
    std::uint32_t s = 1;
    while (((rolls(s, 2)[0] ^ rolls(s, 2)[1]) & 1) == 0) ++s;
    seed = s;
    // Worked out from the local copy of the seed, one value for each point that becomes active, in
    // list order.
    const auto expected = rolls(s, 2);
    f.run(kPointsAdvance, kObject, {kEvent});
    EXPECT_EQ(f.u32(kPoints), 1u);
    EXPECT_EQ(f.u32(kPoints + 32), 1u);
    EXPECT_EQ(f.u32(kPoints + 64), 0u);
    EXPECT_EQ(current(), 1);  // the later of the two
    const auto voices = f.calls_to(kVoice);
    ASSERT_EQ(voices.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        // The low bit picks the phrase: an odd value asks for 244, an even one for 243.
        EXPECT_EQ(voices[i].args[0], (expected[i] & 1) != 0 ? 244u : 243u) << i;
        EXPECT_EQ(voices[i].args[1], 60u);
        EXPECT_EQ(voices[i].args[2], 4u);
    }
    // The car has not moved, but 12 is past point 0's end of 5, so this call finishes it. That
    // sets the current index to -1 even though the index named point 1, which stays active.
    f.run(kPointsAdvance, kObject, {kEvent});
    EXPECT_EQ(f.u32(kPoints + 4), 1u);
    EXPECT_EQ(f.u32(kPoints), 0u);
    EXPECT_EQ(current(), -1);
    EXPECT_EQ(f.u32(kPoints + 32), 1u);
    // Without a point list nothing is read.
    f.put32(kRecord + 0x70, 0);
    f.calls.clear();
    f.run(kPointsAdvance, kObject, {kEvent});
    EXPECT_TRUE(f.calls.empty());
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
