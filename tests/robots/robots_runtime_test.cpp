// The robots module's entries and runner: the guest map, the work token
// checks, the latches and their texts, the AUTOSCENE entries, the robots
// init callback and the bone position.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

#include "install/embedded_exe_ranges.h"
#include "race/race_end.h"
#include "race/race_ghosts.h"
#include "race/race_robots.h"
#include "render/pc_scene_display_entries.h"
#include "robots/robot_work.h"
#include "robots/robots_module.h"
#include "runtime/native_runtime_context.h"
#include "runtime/service_hole.h"

namespace {

using namespace velora;
using namespace velora::platform;
using robots_detail::RobotMissing;
using u32 = std::uint32_t;

// Every test starts with its own context, and `r` is bound to the robots state of that first
// context. A test that swaps `c` for a fresh context destroys the first one when its local goes
// out of scope, so such a test must go through `c->race.robots` and not through `r`.
struct Robots : ::testing::Test {
    std::unique_ptr<NativeRuntimeContext> c = std::make_unique<NativeRuntimeContext>();
    std::vector<std::uint8_t> arena = std::vector<std::uint8_t>(64 * 16);
    // Room for 16 matrices of 16 floats, 64 bytes each; the stack starts empty at depth 0.
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    NativeRaceRobots& r = c->race.robots;

    // Runs `callback` for event slot `slot` holding work `token`.
    bool invoke(u32 callback, u32 slot, u32 token) {
        // The invoke entry takes no slot or token of its own: it finds the work through the
        // current event slot and that slot's argument. The bound on 410 lets a test name slot 410
        // as current without writing an argument for it.
        c->events.current = slot;
        if (slot < 410) c->events.slots[slot].argument = token;
        return native_race_robots_invoke(*c, callback, stack);
    }
    void common_init(u32 slot) {
        PcRaceRobotState& s = r.robot;
        // A work is 144 bytes, with its slot number in the first word and a state word at +4. With
        // 0x2800C there, control 0x488450 goes on to the swing chains; AFaultLatchesOnlyItsSlot
        // stores 0x1000C instead to make it return at once.
        Bytes::store32(s.works.data() + 144 * slot, slot);
        Bytes::store32(s.works.data() + 144 * slot + 4, 0x2800C);
    }
    using Bytes = driving::Bytes;
};

TEST_F(Robots, MapMemoryListsItsBlocksInOrder) {
    // The arguments of event slots 8 and 385 are guest addresses that decide where two of the
    // blocks get mapped. The first block, 0x7804B0 with 4336 bytes, ends exactly at 0x7815A0,
    // where the car works begin.
    c->events.slots[8].argument = 0x7804B0;
    c->events.slots[385].argument = 0x79FE10;
    // A heap block is mapped with its rounded size: the 100 bytes asked for show up below as 112,
    // the next multiple of 16.
    const u32 heap_block = r.heap.malloc(100);
    robots_detail::map_memory(*c, r, true);
    // The embedded ranges come first in the map, and one without bytes gets no region. Counting
    // those that have bytes gives the index at which the expected rows start.
    std::size_t embedded = 0;
    for (const EmbeddedExeRange& e : EmbeddedExeRanges) embedded += e.bytes != nullptr ? 1 : 0;
    using Row = std::tuple<u32, std::uint64_t, bool>;
    // Address, length and writable flag, compared by index, so a block added to the map must be
    // added here at the same place. The robot works are 8 * 144 = 1152 bytes, from 0x7A01E0 up to
    // 0x7A0660.
    std::vector<Row> want = {
        {0x82F0F0, 2592, true}, {0x7A01E0, 1152, true}, {0x654568, 1120, true},
        {0x5A91BC, 4, false},   {0x5B0CB8, 9000, false}, {0x5B4320, 4, false}, {0x5C0B80, 2736, false},
        {0x619A34, 4, false},   {0x6280C4, 484, false},
        {0x799D18, 4, true},    {0x79F574, 4, true},     {0x7F94C0, 4, true},  {0x78024C, 4, true},
        {0x780258, 4, true},    {0x78026C, 4, true},     {0x79FB48, 410, true}, {0x7C23E0, 1036, true},
        {0x7804B0, 4336, true}, {0x7815A0, c->race.manager.car_works.size(), true},
        // The camera work just below the robot works stops where they start.
        {0x79FE10, 0x7A01E0 - 0x79FE10, true}, {0x7D3650, 944, true},
        {heap_block, 112, true}, {0x8573D0, 1328, true},
        {0x857900, 13496, true}, {0x85DE50, 20, true}, {0x95B270, 3248, true}, {0x85FF20, 1688, true},
        {0x95AEAC, 24, true},   {0x85B2B8, 52, true},    {0x842114, 4, true},  {0x799CA0, 4, true},
    };
    // One word out of each of 22 entries that lie 60 bytes apart, so the last one is at 0x79F010 +
    // 21 * 60 = 0x79F4FC. The bytes between them are not part of these regions.
    for (u32 k = 0; k < 22; ++k) want.push_back({0x79F010 + 60 * k, 4, true});
    want.push_back({0x73800000, 304, true});
    want.push_back({0x7D3A74, 28, true});
    want.push_back({0x842288, 1432, true});
    const auto& regions = r.memory.regions();
    // An assertion and not an expectation, because the loop below indexes the regions by the
    // expected count.
    ASSERT_EQ(regions.size(), embedded + want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        const PcRaceMemory::Region& g = regions[embedded + i];
        EXPECT_EQ(Row(g.base, g.length, g.writable), want[i]) << "mapping " << i << std::hex << " at " << g.base;
    }
    // The snapshots read the context at the time of the map.
    EXPECT_EQ(r.memory.u32(0x799D18), 0x7804B0u);
    EXPECT_EQ(r.memory.u32(0x79F574), 0x79FE10u);
    // Without the race end and with the motion tables loaded.
    r.motion.loaded = true;
    // Mapping again starts over instead of appending: the race end block listed by the first call
    // can no longer be found after this one. The motion block at 0x84D970 appears because `loaded`
    // is now set.
    robots_detail::map_memory(*c, r, false);
    EXPECT_NE(r.memory.find(0x84D970, 4), nullptr);
    EXPECT_EQ(r.memory.find(0x7D3A74, 4), nullptr);
}

// A camera work is mapped for 1024 bytes, cut short only where they would
// run into the robot works.
TEST_F(Robots, TheCameraWorkStopsOnlyWhereTheRobotWorksStart) {
    // The room below the robot works decides the length. From 0x79FDE0 the 1024 bytes end exactly
    // at 0x7A01E0 and fit whole; one byte higher leaves 1023, and 0x7A01DF leaves a single byte. A
    // camera at or above 0x7A01E0 is not cut, even though it then lies over the works.
    const std::pair<u32, std::uint64_t> cases[] = {
        {0x790000, 1024}, {0x79FDE0, 1024}, {0x79FDE1, 1023}, {0x7A01DF, 1}, {0x7A01E0, 1024}, {0x7D0000, 1024},
    };
    for (auto [camera, length] : cases) {
        c->events.slots[385].argument = camera;
        robots_detail::map_memory(*c, r, true);
        const PcRaceMemory::Region* found = nullptr;
        // The address alone does not identify the region: in the case 0x7A01E0 the robot works
        // have the same base. The host pointer tells the camera's bytes from theirs.
        for (const PcRaceMemory::Region& g : r.memory.regions())
            if (g.base == camera && g.host == c->frontend.g_79fe10.data()) found = &g;
        ASSERT_NE(found, nullptr) << std::hex << camera;
        EXPECT_EQ(found->length, length) << std::hex << camera;
    }
}

// The AUTOSCENE runs see the race end's own blocks at 0x7D3A74 and
// 0x842288: what the race end holds reads through, and a write lands there.
TEST_F(Robots, AutosceneRunsSeeTheRaceEndsOwnBlocks) {
    NativeRaceEnd& end = native_race_end(*c);
    // Neighbouring bytes differ in both patterns, so a block mapped at a shifted offset gives a
    // wrong word. Words are little-endian: bytes A1 A2 A3 A4 read as 0xA4A3A2A1. In the second
    // block, byte 1428 is 0x37 + 5 * 1428 = 7195, which keeps 0x1B, the low byte of its last word.
    for (std::size_t i = 0; i < end.block_7d3a74.size(); ++i)
        end.block_7d3a74[i] = static_cast<std::uint8_t>(0xA1 + i);
    for (std::size_t i = 0; i < end.block_842288.size(); ++i)
        end.block_842288[i] = static_cast<std::uint8_t>(0x37 + 5 * i);
    // The count is compared before and after the map, so holes counted earlier under the same name
    // do not disturb the test.
    const std::uint64_t holes = driving::service_hole_count("robots map_memory", "race end blocks 7D3A74 and 842288");
    robots_detail::map_memory(*c, r, true);
    EXPECT_EQ(driving::service_hole_count("robots map_memory", "race end blocks 7D3A74 and 842288"), holes);
    const struct {
        const char* what;
        u32 address;
        u32 want;
    } reads[] = {
        {"0x7D3A74 first word", 0x7D3A74, 0xA4A3A2A1u},
        {"0x7D3A74 last word", 0x7D3A74 + 24, 0xBCBBBAB9u},
        {"0x842288 first word", 0x842288, 0x46413C37u},
        {"0x842288 last word", 0x842288 + 1428, 0x2A25201Bu},
    };
    for (const auto& row : reads) EXPECT_EQ(r.memory.u32(row.address), row.want) << row.what;
    // The block has 28 bytes, offsets 0 to 27, so this is the first byte past it and must not read
    // into anything else.
    EXPECT_THROW(r.memory.u8(0x7D3A74 + 28), std::exception);
    // The writes go to the edges of the blocks through the guest map and are then read back from
    // the race end itself. A map over a copy would pass the reads above but fail here.
    r.memory.put32(0x7D3A74 + 24, 0x0BADF00Du);
    r.memory.put8(0x842288 + 1431, 0xE5);
    r.memory.put8(0x842288, 0x5E);
    EXPECT_EQ(driving::Bytes::load32(end.block_7d3a74.data() + 24), 0x0BADF00Du);
    EXPECT_EQ(end.block_842288[1431], 0xE5);
    EXPECT_EQ(end.block_842288[0], 0x5E);
}

TEST_F(Robots, WorkTokensAreCheckedBeforeAnythingRuns) {
    struct Case {
        const char* what;
        u32 slot;
        u32 token;
        const char* text;
        int latched_slot;  // -1: none
    };
    // A valid token is 0x7A01E0 plus a multiple of 144, below 0x7A01E0 + 8 * 144 = 0x7A0660. The
    // first case lies inside that range but off a work's start, and it gets the same text as a
    // token outside.
    const Case cases[] = {
        {"a token one byte past a work", 20, 0x7A01E0 + 145, "robot work token outside 7A01E0..7A0660", -1},
        {"the end of the works", 20, 0x7A0660, "robot work token outside 7A01E0..7A0660", -1},
        {"below the works", 20, 0x7A01E0 - 144, "robot work token outside 7A01E0..7A0660", -1},
        {"outside an event slot", 410, 0x7A01E0, "robot callback outside an event slot", -1},
        // The last work runs the driver's init, which faults in this empty
        // world (no robot slot base at 0x79F010): only slot 7 latches.
        {"the last work", 20, 0x7A01E0 + 7 * 144, nullptr, 7},
    };
    for (const Case& k : cases) {
        // Counters, latches and texts build up in a context, so each case needs a new one for its
        // exact counts to hold.
        auto fresh = std::make_unique<NativeRuntimeContext>();
        c.swap(fresh);
        NativeRaceRobots& rr = c->race.robots;
        // True means that the callback was answered, not that it ran. A refused token also returns
        // true, and it shows only in the fault text and in `skipped`.
        EXPECT_TRUE(invoke(0x4884D0, k.slot, k.token)) << k.what;
        if (k.text != nullptr) { EXPECT_EQ(rr.fault_text, k.text) << k.what; }
        EXPECT_EQ(rr.inits, 1u) << k.what;
        for (u32 s = 0; s < 8; ++s)
            EXPECT_EQ(rr.latches[s] != 0, static_cast<int>(s) == k.latched_slot) << k.what << " " << s;
        // A refusal counts as skipped and sets no latch. A run that starts and then faults does
        // the reverse: it latches its slot and is not counted as skipped.
        EXPECT_EQ(rr.skipped, k.latched_slot < 0 ? 1u : 0u) << k.what;
        if (k.latched_slot >= 0) {
            EXPECT_FALSE(rr.fault_text.empty());
            EXPECT_EQ(rr.fault_texts[7], rr.fault_text);
        }
    }
    // An address that is not one of the robots' entries returns false. For the display even one
    // byte past the known 0x487880 is unknown.
    EXPECT_FALSE(native_race_robots_invoke(*c, 0x488000, stack));
    EXPECT_FALSE(native_race_robots_display(*c, 0x487881, 0x7A01E0, stack));
    // The three robot displays are answered and each counts one display,
    // whatever the display itself then meets in this empty world.
    const auto before = c->race.robots.displays;
    for (u32 callback : {0x487880u, 0x4879B0u, 0x4879D0u})
        EXPECT_TRUE(native_race_robots_display(*c, callback, 0x7A01E0, stack)) << std::hex << callback;
    EXPECT_EQ(c->race.robots.displays, before + 3);
}

// A latch belongs to the robot work and not to the event slot: event 30 with the token 0x7A01E0 +
// 288 latches slot 2, because 288 / 144 = 2.
TEST_F(Robots, AFaultLatchesOnlyItsSlot) {
    for (u32 s = 0; s < 3; ++s) common_init(s);
    // Slot 1 is held: its control returns at once and completes.
    Bytes::store32(r.robot.works.data() + 144 + 4, 0x1000C);
    EXPECT_TRUE(invoke(0x488450, 30, 0x7A01E0 + 2 * 144));
    // The swing chains read the character's data, which nobody loaded.
    const std::string unloaded = "race area: PC address 0x1c (+4) is not mapped";
    // The latch keeps the guest address that faulted, and 0 means that the slot is not latched.
    // The latch stays set, so later runs of this slot are skipped.
    EXPECT_EQ(r.latches[2], 0x1Cu);
    EXPECT_EQ(r.fault_texts[2], unloaded);
    EXPECT_EQ(r.unmapped.at(0x1C), 1u);
    EXPECT_TRUE(invoke(0x488450, 30, 0x7A01E0 + 2 * 144));
    EXPECT_EQ(r.skipped, 1u);
    EXPECT_EQ(r.unmapped.at(0x1C), 1u) << "a skipped run calls nothing";
    EXPECT_TRUE(invoke(0x488450, 31, 0x7A01E0 + 144));
    EXPECT_EQ(r.latches[1], 0u);
    EXPECT_EQ(r.completed, 1u);
    // Controls are counted before the latch is looked at: two for slot 2, one of them skipped, and
    // one for slot 1. Only the run that reached its end counts as completed.
    EXPECT_EQ(r.controls, 3u);
    // A later fault of another slot keeps slot 2's first text.
    EXPECT_TRUE(invoke(0x488450, 32, 0x7A01E0));
    EXPECT_EQ(r.fault_texts[2], unloaded);
    EXPECT_EQ(r.fault_texts[0], unloaded);
    // Slot 0 met the same address, so its count goes from 1 to 2. The skipped run of slot 2 added
    // nothing to it.
    EXPECT_EQ(r.unmapped.at(0x1C), 2u);
    EXPECT_EQ(r.autoscene_latch, 0u);
}

// Each case throws one kind of error inside the runner and checks what it leaves behind: the latch
// value, the last fault text and the slot's own first text. A slot of -1 stands for AUTOSCENE,
// which has its own latch and text.
TEST_F(Robots, TheRunnerNamesEachKindOfFault) {
    struct Case {
        const char* what;
        int slot;
        std::function<void()> fault;
        u32 latch;
        std::string text;
    };
    const std::string unmapped = PcRaceUnmapped::message(0x84D980, 4);
    // The latch takes the address carried by the error, or 0xFFFFFFFF when the error has none, so
    // it is never 0 after a fault. Texts number the robots from 1, which makes slot 2 ROB03. Only
    // 0x84D980 gets the remark on the motion tables; 0x84DE74 keeps the plain message.
    const Case cases[] = {
        {"a refused service", 2, [] { throw RobotMissing(0x4D1234); }, 0x4D1234, "ROB03: service 4D1234 not ported"},
        {"a refused service of AUTOSCENE", -1, [] { throw RobotMissing(0x4D1234); }, 0x4D1234,
         "AUTOSCENE: service 4D1234 not ported"},
        {"a scene callback", -1, [] { throw PcAutosceneUnported(0x4B5150); }, 0x4B5150,
         "AUTOSCENE: scene callback 4B5150 not ported"},
        {"the motion tables before their load", 0, [] { throw PcRaceUnmapped(0x84D980, 4); }, 0x84D980,
         unmapped + " (RobMotion tables 4F2470: not run)"},
        {"another unmapped address", 0, [] { throw PcRaceUnmapped(0x84DE74, 4); }, 0x84DE74,
         PcRaceUnmapped::message(0x84DE74, 4)},
        {"any other error", 5, [] { throw std::invalid_argument("null byte view"); }, 0xFFFFFFFF, "null byte view"},
    };
    for (const Case& k : cases) {
        auto fresh = std::make_unique<NativeRuntimeContext>();
        c.swap(fresh);
        NativeRaceRobots& rr = c->race.robots;
        robots_detail::run(*c, k.slot, stack, [&](PcRaceContext&) { k.fault(); }, nullptr);
        // The slot is used as an index only when it is not negative, since -1 cast to an unsigned
        // size would be a huge one.
        const u32 latch = k.slot < 0 ? rr.autoscene_latch : rr.latches[static_cast<std::size_t>(k.slot)];
        const std::string& first = k.slot < 0 ? rr.autoscene_text : rr.fault_texts[static_cast<std::size_t>(k.slot)];
        EXPECT_EQ(latch, k.latch) << k.what;
        EXPECT_EQ(rr.fault_text, k.text) << k.what;
        EXPECT_EQ(first, k.text) << k.what;
        EXPECT_EQ(rr.completed, 0u) << k.what;
    }
    // After a load that failed, its status text stands in for "not run".
    auto fresh = std::make_unique<NativeRuntimeContext>();
    c.swap(fresh);
    // `loaded` stays false while `runs` is 1, which the runner reads as a load that was tried. It
    // then puts the status in the brackets where the earlier case had "not run".
    c->race.robots.motion.runs = 1;
    c->race.robots.motion.status = "service 4F1F90 not ported";
    robots_detail::run(*c, 0, stack, [](PcRaceContext& ctx) { ctx.memory.u32(0x84D980); }, nullptr);
    EXPECT_EQ(c->race.robots.fault_text, unmapped + " (RobMotion tables 4F2470: service 4F1F90 not ported)");
    EXPECT_EQ(c->race.robots.unmapped.at(0x84D980), 1u);
}

TEST_F(Robots, TheStackComesBackAfterAThrow) {
    // Starting one matrix deep tells a real restore from a reset to an empty stack. The body then
    // leaves two more pushes without their pops, as a throw in the middle of a routine would.
    driving::pc_matrix_push_unit(stack);
    const auto offset = stack.offset;
    const auto depth = stack.depth;
    robots_detail::run(*c, 4, stack, [](PcRaceContext& ctx) {
        driving::pc_matrix_push(ctx.matrices);
        driving::pc_matrix_push(ctx.matrices);
        throw std::runtime_error("late");
    }, nullptr);
    EXPECT_EQ(stack.offset, offset);
    EXPECT_EQ(stack.depth, depth);
    EXPECT_EQ(r.latches[4], 0xFFFFFFFFu);
}

TEST_F(Robots, AutosceneEntries) {
    // Control while event 6 holds a robot work: named, nothing runs.
    c->events.slots[6].argument = 0x7A01E0;
    // The token is printed in decimal: 7995872 is 0x7A01E0, the first robot work. This refusal
    // counts as skipped but not as a call, and it leaves the latch clear, so the init after it can
    // still run.
    EXPECT_TRUE(native_race_robots_invoke(*c, 0x4B6CD0, stack));
    EXPECT_EQ(r.autoscene_text, "event 6 work 7995872 is not the AUTOSCENE work");
    EXPECT_EQ(r.autoscene_latch, 0u);
    EXPECT_EQ(r.autoscene_skipped, 1u);
    EXPECT_EQ(r.autoscene_calls, 0u);
    // The init runs and latches its unported scene callback.
    EXPECT_TRUE(native_race_robots_invoke(*c, 0x4B5150, stack));
    EXPECT_EQ(r.autoscene_latch, 0x4B5150u);
    EXPECT_EQ(r.autoscene_text, "event 6 work 7995872 is not the AUTOSCENE work")
        << "a first-fault text already set by a refusal stays";
    // `fault_text` holds the last fault, while `autoscene_text` keeps the text it already had.
    EXPECT_EQ(r.fault_text, "AUTOSCENE: scene callback 4B5150 not ported");
    std::uint32_t result = 99;
    // The latch left by the init stops this call before its routine runs. The caller still gets a
    // defined result: 99 is overwritten with 0.
    EXPECT_FALSE(native_autoscene_call(*c, 0x4B5FC0, 0, result));
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(r.autoscene_skipped, 2u);
    // An unknown address is turned away without being counted. The skipped total reaches 3 below
    // from the wrong work, the latched call and the display alone.
    EXPECT_FALSE(native_autoscene_call(*c, 0x4B5000, 0, result)) << "not one of the three";
    // The display without a renderer is refused before anything is counted.
    EXPECT_TRUE(native_race_robots_display(*c, 0x4B6A30, kAutosceneWork, stack));
    // A refusal replaces the text that is already there, unlike the fault above, which left it
    // alone.
    EXPECT_EQ(r.autoscene_text, "AUTOSCENE display without its work or a renderer");
    EXPECT_EQ(r.autoscene_skipped, 3u);
}

TEST_F(Robots, AutosceneServiceRunsOnceUnlatched) {
    std::uint32_t result = 5;
    // The false return comes here from the fault itself, not from a latch, which is why one call
    // is counted. The latch takes the service's own address, and the result is set to 0 as in a
    // skipped call.
    EXPECT_FALSE(native_autoscene_call(*c, 0x4B5F60, 3, result)) << "its scene routine is not ported";
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(r.autoscene_latch, 0x4B5F60u);
    EXPECT_EQ(r.autoscene_calls, 1u);
}

// Each character callback counts in its class before its token is
// checked; a token outside the works runs none of them.
TEST_F(Robots, CharacterCallbacksCountByTheirClass) {
    struct Case {
        u32 callback;
        // The expected counters after one call. Exactly one of the three is 1 in each row, so a
        // callback filed under the wrong class fails twice.
        u32 destroys, controls, inits;
    } cases[] = {
        {0x487980, 1, 0, 0}, {0x487A00, 1, 0, 0}, {0x488820, 0, 1, 0}, {0x488DD0, 0, 1, 0},
        {0x489850, 0, 1, 0}, {0x489A90, 0, 1, 0}, {0x48AD60, 0, 1, 0}, {0x4885A0, 0, 0, 1},
        {0x488710, 0, 0, 1},
    };
    for (const Case& k : cases) {
        auto fresh = std::make_unique<NativeRuntimeContext>();
        c.swap(fresh);
        NativeRaceRobots& rr = c->race.robots;
        EXPECT_TRUE(invoke(k.callback, 20, 0x7A01E0 - 144)) << std::hex << k.callback;
        EXPECT_EQ(rr.destroys, k.destroys) << std::hex << k.callback;
        EXPECT_EQ(rr.controls, k.controls) << std::hex << k.callback;
        EXPECT_EQ(rr.inits, k.inits) << std::hex << k.callback;
        EXPECT_EQ(rr.skipped, 1u) << std::hex << k.callback;
        EXPECT_EQ(rr.fault_text, "robot work token outside 7A01E0..7A0660") << std::hex << k.callback;
        // A work of its own runs it, into what this empty world lacks: no
        // other slot latches.
        EXPECT_TRUE(invoke(k.callback, 20, 0x7A01E0 + 3 * 144)) << std::hex << k.callback;
        // Still 1 from the refused token before: the second run was started, so a fault inside it
        // does not count as skipped.
        EXPECT_EQ(rr.skipped, 1u) << std::hex << k.callback;
        for (u32 s = 0; s < 8; ++s)
            if (s != 3) { EXPECT_EQ(rr.latches[s], 0u) << std::hex << k.callback << " " << s; }
        EXPECT_NE(rr.fault_text, "robot work token outside 7A01E0..7A0660") << std::hex << k.callback;
    }
}

// The AUTOSCENE's three callbacks under a latch: counted and skipped.
TEST_F(Robots, AutosceneCallbacksUnderALatchAreSkipped) {
    // Event 6 must hold the AUTOSCENE work here. With another work, control 0x4B6CD0 would be
    // refused before it is counted as a call, as in AutosceneEntries, and the latch would not be
    // what stops it.
    c->events.slots[6].argument = 0x73800000;
    r.autoscene_latch = 0x4B5150;
    for (const u32 callback : {0x4B5150u, 0x4B6CD0u, 0x4B6690u}) {
        const auto calls = r.autoscene_calls, skipped = r.autoscene_skipped;
        EXPECT_TRUE(native_race_robots_invoke(*c, callback, stack)) << std::hex << callback;
        EXPECT_EQ(r.autoscene_calls, calls + 1) << std::hex << callback;
        EXPECT_EQ(r.autoscene_skipped, skipped + 1) << std::hex << callback;
    }
    EXPECT_EQ(r.autoscene_latch, 0x4B5150u);
    // Unlatched, the destroy callback runs and latches what it meets.
    r.autoscene_latch = 0;
    EXPECT_TRUE(native_race_robots_invoke(*c, 0x4B6690, stack));
    EXPECT_EQ(r.autoscene_latch, 0x4B6690u);
    EXPECT_EQ(r.fault_text, "AUTOSCENE: scene callback 4B6690 not ported");
}

// The scene's state answers 0 while event slot 6 is not running the scene;
// only a running scene reads the scene's work, through its unported callback.
TEST(RobotsAutosceneState, AnswersUnlessTheSceneRuns) {
    // The low two bits decide, and only the value 2 means running. 0x03 and 0xFC have 3 and 0
    // there and answer, while 0xFE has 2 and counts as running, so the upper bits play no part.
    struct Row {
        std::uint8_t flags;
        bool answers;
    };
    const Row rows[] = {{0x00, true}, {0x01, true}, {0x03, true}, {0xFC, true}, {0x02, false}, {0xFE, false}};
    for (const Row& row : rows) {
        auto c = std::make_unique<NativeRuntimeContext>();
        c->events.slots[6].flags = row.flags;
        c->events.slots[5].flags = c->events.slots[7].flags = 2;  // events of their own running beside it
        NativeRaceRobots& r = c->race.robots;
        // A value other than 0, so that the checks below prove the call wrote the result in both
        // outcomes.
        u32 result = 0x55;
        EXPECT_EQ(native_autoscene_call(*c, 0x4B5FD0, 9, result), row.answers) << int{row.flags};
        EXPECT_EQ(result, 0u) << int{row.flags};
        EXPECT_EQ(r.autoscene_calls, 1u) << int{row.flags};
        EXPECT_EQ(r.autoscene_latch, row.answers ? 0u : 0x4B5FD0u) << int{row.flags};
        EXPECT_EQ(r.fault_text, row.answers ? "" : "AUTOSCENE: scene callback 4B5FD0 not ported") << int{row.flags};
    }
}

TEST_F(Robots, InitCallbackResetsTheGlobalsInTheRaceModesOnly) {
    // 0xAA marks bytes that the reset has not touched. It lets the test see both a missing write
    // and one too many.
    std::fill(r.robot.globals.begin(), r.robot.globals.end(), 0xAA);
    for (u32 mode : {0u, 1u, 2u, 5u}) {
        c->frontend.event.race_variant = mode;
        EXPECT_TRUE(native_race_robots_invoke(*c, 0x488340, stack));
        for (std::uint8_t b : r.robot.globals) ASSERT_EQ(b, 0xAA) << mode;
    }
    c->frontend.event.race_variant = 3;
    set_guest_word(c->mission.g_680ad4, 3);
    // The byte holds the local number less one, so 2 means number 3, for which the reset sets the
    // flag at 0x82F248 to 1.
    c->race.car_world.car_block_7de418[0x7DF10B - 0x7DE418] = 2;
    EXPECT_TRUE(native_race_robots_invoke(*c, 0x488340, stack));
    // The whole block as the reset leaves it.
    std::vector<std::uint8_t> want(2592, 0xAA);
    // Stores a little-endian value at its guest address in the expected block. The test on 8 also
    // keeps the shift below 64 bits, past which it would be undefined in C++.
    auto put = [&](u32 at, std::uint64_t value, u32 width) {
        // Bytes past the value's eight are zero (a wider field is cleared whole).
        for (u32 i = 0; i < width; ++i)
            want[at - 0x82F0F0 + i] = i < 8 ? static_cast<std::uint8_t>(value >> (8 * i)) : 0;
    };
    put(0x82F248, 1, 4);
    put(0x82F24C, 0, 4);
    put(0x82F348, 0, 4);
    // Eight entries of 32 bytes, from 0x82F120 up to 0x82F220. Bytes 8 to 15 and 26 to 27 of each
    // entry are left out on purpose: the reset does not write them, so they must still be 0xAA.
    for (u32 i = 0; i < 8; ++i) {
        const u32 e = 0x82F120 + 32 * i;
        put(e, 0, 8);
        put(e + 16, 0xFFFFFFFF, 4);
        put(e + 20, 0, 4);
        put(e + 24, 0, 2);
        put(e + 28, 0, 4);
    }
    put(0x82F254, 0xFFFFFFFF, 4);
    for (u32 a : {0x82F250u, 0x82F224u, 0x82F110u, 0x82F5C8u, 0x82F5C4u, 0x82F5D0u, 0x82F25Cu, 0x82F220u, 0x82F114u,
                  0x82F244u, 0x82F370u})
        put(a, 0, 4);
    for (u32 a : {0x82F230u, 0x82F22Cu, 0x82F2F0u, 0x82F260u}) put(a, 0, 2);
    put(0x82F118, 0, 1);
    put(0x82F338, 600, 4);
    // The length cleared here follows the car count set above: 3 cars with 4 bytes each.
    put(0x82F0F0, 0, 12);  // three racing cars
    put(0x82F33C, 0x43960000, 4);  // 300.0
    put(0x82F340, 0xC1200000, 4);  // -10.0
    EXPECT_EQ(r.robot.globals, want);
    // Local numbers 1 and 4 clear the flag; a byte of 0xFF is number 0.
    const std::pair<std::uint8_t, std::uint8_t> locals[] = {{0, 0}, {3, 0}, {0xFF, 1}};
    // The number is the byte plus one, held in a byte: 0 gives 1, 3 gives 4, and 0xFF wraps to 0.
    // The last one leaves the flag at 1.
    for (const auto& [local, flag] : locals) {
        c->race.car_world.car_block_7de418[0x7DF10B - 0x7DE418] = local;
        native_race_robots_invoke(*c, 0x488340, stack);
        EXPECT_EQ(r.robot.globals[0x82F248 - 0x82F0F0], flag) << int{local};
    }
    // Mode 4 resets them as mode 3 does.
    c->frontend.event.race_variant = 4;
    c->race.car_world.car_block_7de418[0x7DF10B - 0x7DE418] = 2;
    std::fill(r.robot.globals.begin(), r.robot.globals.end(), 0xAA);
    EXPECT_TRUE(native_race_robots_invoke(*c, 0x488340, stack));
    EXPECT_EQ(r.robot.globals, want);
}

TEST_F(Robots, BonePositionOfAKnownBone) {
    common_init(0);
    const u32 bones = r.heap.malloc(2 * 848);
    // Robot at (10, 0, 0); bone 1 at (1, 2, 3) in the robot's frame.
    for (u32 i = 0; i < 16; ++i) {
        // Every fifth element is the diagonal of the 4x4 matrix. Elements 12 to 14 hold the
        // translation, so element 12 puts the robot at x = 10. The matrix starts 16 bytes into the
        // work.
        const float unit = i % 5 == 0 ? 1.0f : 0.0f;
        Bytes::store32(r.robot.works.data() + 16 + 4 * i, std::bit_cast<u32>(i == 12 ? 10.0f : unit));
    }
    // The bone lookup takes its limits from this block in the globals: the bone count is at +104
    // and the guest address of the bone array at +116.
    std::uint8_t* mw = r.robot.globals.data() + (0x82F5F0 - 0x82F0F0);
    mw[104] = 2;
    Bytes::store32(mw + 116, bones);
    std::vector<std::uint8_t>& bone_bytes = r.heap.blocks[0].bytes;
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    // Bones are 848 bytes apart with the matrix at the front, so bone 1 starts at byte 848 of the
    // heap block. With the robot's matrix applied, x becomes 1 + 10 = 11, while y and z stay 2 and
    // 3.
    std::memcpy(bone_bytes.data() + 848, m, 64);
    driving::CourseProbe out{};
    EXPECT_TRUE(native_robot_bone_position_487be0(*c, 0x7A01E0, 1, stack, out));
    EXPECT_EQ(out.x, 11.0f);
    EXPECT_EQ(out.y, 2.0f);
    EXPECT_EQ(out.z, 3.0f);
    EXPECT_EQ(stack.depth, 0);
    EXPECT_FALSE(native_robot_bone_position_487be0(*c, 0x7A01E0, 2, stack, out)) << "past the bone count";
    EXPECT_FALSE(native_robot_bone_position_487be0(*c, 0x7A01E0, 0x8001, stack, out)) << "negative as 16 bits";
    // A bone array nobody mapped: the error reaches the caller, the stack
    // as it was.
    Bytes::store32(mw + 116, 0x12340000);
    // One matrix is pushed first, so that the depth to come back to is not 0.
    driving::pc_matrix_push_unit(stack);
    const auto depth = stack.depth;
    const auto offset = stack.offset;
    EXPECT_THROW(native_robot_bone_position_487be0(*c, 0x7A01E0, 0, stack, out), PcRaceUnmapped);
    EXPECT_EQ(stack.depth, depth);
    EXPECT_EQ(stack.offset, offset);
}

TEST_F(Robots, StatusLinesByteForByte) {
    // The three values after `faults=` are the latches of slots 0, 1 and 2 in hex. Spacing is part
    // of the check, down to the double space after `fault=0`, where the empty text stands.
    EXPECT_EQ(native_race_robots_status(*c),
              "robots: inits=0 controls=0 displays=0 destroys=0 completed=0 skipped=0 faults=0/0/0 missing: unmapped:");
    EXPECT_EQ(native_autoscene_status(*c), "autoscene: calls=0 draws=0 skipped=0 fault=0  unplayed:");
    common_init(2);
    invoke(0x488450, 30, 0x7A01E0 + 2 * 144);
    // A refused init: it adds one to `inits` and one to `skipped`, but latches no slot.
    invoke(0x4884D0, 30, 0x7A01E0 + 145);
    robots_detail::run(*c, 0, stack, [](PcRaceContext& ctx) { ctx.memory.u32(0x12345678); }, nullptr);
    // Declined services are listed only in the AUTOSCENE line, under `unplayed`, with their
    // address and count.
    r.declined[0x4249F0] = 2;
    native_race_robots_invoke(*c, 0x4B5150, stack);
    // Unmapped addresses come in ascending order, not in the order of the faults: 1c is listed
    // first. The text after them is the last fault, here the AUTOSCENE one, and the bracketed
    // texts are the first faults of the latched slots.
    EXPECT_EQ(native_race_robots_status(*c),
              "robots: inits=1 controls=1 displays=0 destroys=0 completed=0 skipped=1 faults=12345678/0/1c "
              "missing: unmapped: 1c x1 12345678 x1 AUTOSCENE: scene callback 4B5150 not ported "
              "[ROB01: race area: PC address 0x12345678 (+4) is not mapped] "
              "[ROB03: race area: PC address 0x1c (+4) is not mapped]");
    EXPECT_EQ(native_autoscene_status(*c),
              "autoscene: calls=1 draws=0 skipped=0 fault=4b5150 AUTOSCENE: scene callback 4B5150 not ported "
              "unplayed: 4249f0 x2");
}

}  // namespace
