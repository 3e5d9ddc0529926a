/*
 * Checks the runtime context, the one object that owns the state mirrored from the game's globals
 * along with the module runtimes. Two tables written out by hand, one of address, length and group
 * and one of the holding member, are set against the context's own block list and against a
 * PcRaceMemory mapped onto it. Writes made through guest addresses must then show up in the
 * members, and the reverse lookup must find no bytes held twice. The remaining tests cover the
 * defaults of a new context, the creation of module runtimes on first use and the order in which
 * they are destroyed.
 */
#include "race/race_area_manager.h"
#include "race/race_end.h"
#include "race/race_ghosts.h"
#include "race/race_hud_sprites.h"
#include "race/race_traffic.h"
#include "runtime/native_runtime_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace velora::platform;

TEST(NativeRuntimeContext, FreshContextDefaults) {
    // Allocated on the heap because the mirrored blocks sit inside the object itself, one of them
    // 68580 bytes long, which is a lot to put on a test's stack.
    auto c = std::make_unique<NativeRuntimeContext>();
    EXPECT_EQ(c->events.current, 0xFFFFFFFFu);
    EXPECT_EQ(c->events.pause_depth, 0u);
    EXPECT_EQ(c->game_mode.kind, 1u);
    for (const NativeModeRecord& r : c->mode_table) {
        EXPECT_EQ(r.enter, 0u);
        EXPECT_EQ(r.control, 0u);
        EXPECT_EQ(r.leave, 0u);
    }
    EXPECT_EQ(c->mode.current, 0u);
    EXPECT_EQ(c->mode.request_pending, 0u);
    // The module runtimes and the camera hook start out empty; a runtime appears when its accessor
    // is first called.
    EXPECT_FALSE(c->race_area);
    EXPECT_FALSE(c->sprite2d);
    EXPECT_FALSE(c->race_hud);
    EXPECT_FALSE(c->ghosts);
    EXPECT_FALSE(c->race_end);
    EXPECT_FALSE(c->traffic);
    EXPECT_FALSE(c->camera_reset);
    EXPECT_EQ(c->frontend.random_seed, 1u);
    EXPECT_EQ(c->input.pad.pov, 0xFFFFFFFFu);
    EXPECT_EQ(c->race.robots.heap.next, 0x72000000u);
    EXPECT_EQ(c->race.robots.motion.next, 0x70000000u);
    EXPECT_EQ(c->race.robots.character_next, 0x71000000u);
    EXPECT_EQ(c->race.robots.script_next, 0x73900000u);
    EXPECT_EQ(c->race.robots.extent, (std::array<float, 2>{2608.0f, -2608.0f}));
    EXPECT_EQ(c->race.robots.selected, 0xFFFFFFFFu);
    EXPECT_EQ(c->race.manager.car_works.size(), 99728u);
    for (const auto& r : c->frontend.rankings) EXPECT_EQ(r.buffer.size(), 163740u);
    EXPECT_EQ(c->frontend.car_select.buffer.size(), 10492u);
    EXPECT_EQ(c->frontend.sprites.get(1343)->colour, 0xFFFFFFFFu);
    std::uint16_t head = 0;
    // Copies the first two bytes of the record out as a 16-bit number, without relying on the
    // record's type for that field.
    std::memcpy(&head, c->frontend.sprites.get(0), 2);
    EXPECT_EQ(head, 256u);
    EXPECT_EQ(c->frontend.sprites.get(0)->canvas_width, 640.0f);
}

// The game's globals that the context mirrors: guest address, bytes and the
// member group that holds them.
struct Expected {
    std::uint32_t guest, length, group;
};
// Kept in ascending guest order and in the same order as the context's list: the next test
// compares the two index by index and looks for overlaps between neighbours only. A new block has
// to go in at its sorted place, and into kHolders as well.
const std::vector<Expected> kBlocks = {
    {0x635F2C, 4, 6},     {0x635F30, 4, 6},     {0x64DEEC, 4, 8},   {0x64DEF0, 4, 8},    {0x64DF64, 4, 8},
    {0x64E190, 4, 8},     {0x64E194, 4, 8},     {0x655B59, 1, 7},   {0x656234, 4, 7},    {0x67F614, 4, 7},
    {0x680AD4, 4, 8},     {0x6840EC, 4, 9},     {0x6840F0, 4, 9},   {0x6840F4, 4, 9},    {0x780248, 1, 7},   {0x780260, 1, 9},
    {0x780280, 436, 11},  {0x7804B0, 4336, 13}, {0x79F5EC, 4, 11},  {0x79FE10, 1024, 13}, {0x7B17F8, 68580, 13},
    {0x7C211C, 704, 13},  {0x7C23E0, 1036, 13}, {0x7D26A8, 12, 13}, {0x7D2DA0, 64, 6},   {0x7D2DE0, 120, 6},
    {0x7D2E80, 4, 9},     {0x7D2E88, 4, 9},     {0x7D30A8, 120, 6}, {0x7D3124, 12, 6},   {0x7D3130, 64, 6},
    {0x7D3178, 12, 6},    {0x7D3190, 64, 6},    {0x7D33B0, 4, 6},   {0x7D33C0, 4, 6},    {0x7D33C4, 4, 6},
    {0x7D33D8, 120, 6},   {0x7D3650, 944, 9},   {0x7D6764, 4, 9},   {0x7DD138, 1, 9},    {0x7DE418, 8192, 9},
    {0x7F1938, 4, 9},     {0x7F2428, 4, 9},     {0x7F8ABC, 4, 9},   {0x7F94C0, 4, 7},    {0x7F95A8, 4, 6},
    {0x803710, 4, 8},     {0x8037B8, 4, 8},     {0x8037BC, 2, 9},   {0x804388, 2, 8},    {0x80FB04, 4, 8},
    {0x80FB0C, 4, 8},     {0x80FB14, 4, 9},     {0x80FB2C, 4, 8},   {0x82E7F0, 2304, 13}, {0x830364, 1, 13},
    {0x83036C, 1, 9},     {0x83036D, 1, 7},     {0x830374, 1, 13},  {0x830394, 1, 7},    {0x8361B4, 1, 7},   {0x836374, 1, 9},  {0x83637C, 4, 9},
    {0x836388, 4, 8},     {0x8367C0, 44, 7},    {0x8367F4, 4, 9},   {0x83DB30, 60, 9},   {0x84210C, 36, 9},
    {0x842130, 104, 11},  {0x84BD08, 96, 7},    {0x84BF60, 350, 7}, {0x84CEC8, 2040, 9}, {0x84D6D8, 540, 9},
    {0x84DEF8, 72, 9},    {0x8A8C18, 68, 11},   {0x8A8CDC, 4, 13},   {0x95AF0C, 4, 12},  {0x95AF4C, 120, 11}, {0x95B214, 4, 13},
    {0x95D860, 576, 11},  {0x98ABCC, 4, 11},
};

// Ties each mirrored block to its address, length and group, then checks that its bytes really
// belong to the context object and are shared only where the game shares them.
TEST(NativeRuntimeContext, GuestBlocksLieInsideTheContextWithoutOverlap) {
    auto c = std::make_unique<NativeRuntimeContext>();
    const auto blocks = native_runtime_guest_blocks(*c);
    ASSERT_EQ(blocks.size(), kBlocks.size());
    auto* begin = reinterpret_cast<std::uint8_t*>(c.get());
    auto* end = begin + sizeof(NativeRuntimeContext);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(blocks[i].guest, kBlocks[i].guest);
        EXPECT_EQ(blocks[i].length, kBlocks[i].length);
        EXPECT_EQ(blocks[i].group, kBlocks[i].group);
        EXPECT_GE(blocks[i].host, begin);
        // end is one past the last byte, so a block may finish exactly on it.
        EXPECT_LE(blocks[i].host + blocks[i].length, end);
    }
    // Where two game blocks overlap (0x7C211C lies in the tail of 0x7B17F8)
    // the context holds the bytes once; every other pair is disjoint in
    // both address spaces.
    for (std::size_t i = 1; i < blocks.size(); ++i) {
        const auto& a = blocks[i - 1];
        const auto& b = blocks[i];
        // Widened to 64 bits so that address plus length cannot wrap. For the one overlapping
        // pair, 0x7B17F8 + 68580 is 0x7C23DC, which is past 0x7C211C.
        if (std::uint64_t{a.guest} + a.length > b.guest) {
            // The distance between the two guest addresses must be the same in host memory:
            // 0x7C211C - 0x7B17F8 is 67876, so the inner block starts 67876 bytes into the outer
            // one.
            EXPECT_EQ(a.host + (b.guest - a.guest), b.host) << std::hex << b.guest;
            // The inner block must not stick out. Here both end at 0x7C23DC, since 67876 + 704 is
            // 68580.
            EXPECT_LE(b.guest + b.length, a.guest + a.length);
        }
    }
    // The nested block is left out because it shares its bytes on purpose and would fail the check
    // below.
    std::vector<NativeRuntimeGuestBlock> sorted;
    for (const auto& b : blocks)
        if (b.guest != 0x7C211C) sorted.push_back(b);
    // Host order need not follow guest order, as members are laid out by group. Once sorted by
    // host address, comparing neighbours is enough to prove that no two blocks overlap.
    std::sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) { return a.host < b.host; });
    for (std::size_t i = 1; i < sorted.size(); ++i) EXPECT_LE(sorted[i - 1].host + sorted[i - 1].length, sorted[i].host);
}

// Which member holds each game block, written out here rather than taken
// from the context's own list, so that two blocks mapped to each other's
// member fail.
template <class T>
std::uint8_t* raw(T& member) {
    // Gives the address of the member object itself, so it fits numbers and fixed arrays that hold
    // their bytes in place. For a container with separate storage it would point at the
    // container's own fields instead.
    return reinterpret_cast<std::uint8_t*>(&member);
}
// Pairs a guest address with a function that finds its bytes in a given context, so the table can
// be built before any context exists.
struct Holder {
    std::uint32_t guest;
    std::uint8_t* (*at)(NativeRuntimeContext&);
};
// The lambda captures nothing, which is what lets it convert to the plain function pointer in
// Holder.
#define VLR_AT(member) [](NativeRuntimeContext& c) { return raw(c.member); }
// Each address must also be in kBlocks, which supplies the length. 0x7C211C is spelled out with an
// offset because it has no member of its own: its bytes are the tail of g_7b17f8.
const std::vector<Holder> kHolders = {
    {0x635F2C, VLR_AT(game_mode.course.word_a)},
    {0x635F30, VLR_AT(game_mode.course.word_b)},
    {0x64DEEC, VLR_AT(mission.g_64deec)},
    {0x64DEF0, VLR_AT(mission.g_64def0)},
    {0x64DF64, VLR_AT(mission.g_64df64)},
    {0x64E190, VLR_AT(mission.g_64e190)},
    {0x64E194, VLR_AT(mission.g_64e194)},
    {0x655B59, VLR_AT(start.g_655b59)},
    {0x656234, VLR_AT(start.g_656234)},
    {0x67F614, VLR_AT(start.g_67f614)},
    {0x680AD4, VLR_AT(mission.g_680ad4)},
    {0x6840EC, VLR_AT(race.g_6840ec)},
    {0x6840F0, VLR_AT(race.g_6840f0)},
    {0x6840F4, VLR_AT(race.g_6840f4)},
    {0x780248, VLR_AT(start.g_780248)},
    {0x780260, VLR_AT(race.manager.g_780260)},
    {0x780280, VLR_AT(effects_globals.g_780280)},
    {0x7804B0, VLR_AT(frontend.g_7804b0)},
    {0x79F5EC, VLR_AT(effects_globals.g_79f5ec)},
    {0x79FE10, VLR_AT(frontend.g_79fe10)},
    {0x7B17F8, VLR_AT(frontend.g_7b17f8)},
    {0x7C211C, [](NativeRuntimeContext& c) { return c.frontend.g_7b17f8.data() + (0x7C211C - 0x7B17F8); }},
    {0x7C23E0, VLR_AT(frontend.g_7c23e0)},
    {0x7D26A8, VLR_AT(frontend.g_7d26a8)},
    {0x7D2DA0, VLR_AT(game_mode.course.identity_a)},
    {0x7D2DE0, VLR_AT(game_mode.course.second_copy)},
    {0x7D2E80, VLR_AT(race.g_7d2e80)},
    {0x7D2E88, VLR_AT(race.g_7d2e88)},
    {0x7D30A8, VLR_AT(game_mode.course.first_copy)},
    {0x7D3124, VLR_AT(game_mode.course.cleared_a)},
    {0x7D3130, VLR_AT(game_mode.course.identity_b)},
    {0x7D3178, VLR_AT(game_mode.course.cleared_b)},
    {0x7D3190, VLR_AT(game_mode.course.placement)},
    {0x7D33B0, VLR_AT(game_mode.course.link_flag)},
    {0x7D33C0, VLR_AT(game_mode.course.depth)},
    {0x7D33C4, VLR_AT(game_mode.course.record_count)},
    {0x7D33D8, VLR_AT(game_mode.course.inline_record)},
    {0x7D3650, VLR_AT(race.manager.state.bytes)},
    {0x7D6764, VLR_AT(race.g_7d6764)},
    {0x7DD138, VLR_AT(race.g_7dd138)},
    {0x7DE418, VLR_AT(race.car_world.car_block_7de418)},
    {0x7F1938, VLR_AT(race.g_7f1938)},
    {0x7F2428, VLR_AT(race.g_7f2428)},
    {0x7F8ABC, VLR_AT(race.g_7f8abc)},
    {0x7F94C0, VLR_AT(start.g_7f94c0)},
    {0x7F95A8, VLR_AT(game_mode.course.mode)},
    {0x803710, VLR_AT(mission.g_803710)},
    {0x8037B8, VLR_AT(mission.g_8037b8)},
    {0x8037BC, VLR_AT(race.g_8037bc)},
    {0x804388, VLR_AT(mission.g_804388)},
    {0x80FB04, VLR_AT(mission.g_80fb04)},
    {0x80FB0C, VLR_AT(mission.g_80fb0c)},
    {0x80FB14, VLR_AT(race.g_80fb14)},
    {0x80FB2C, VLR_AT(mission.g_80fb2c)},
    {0x82E7F0, VLR_AT(frontend.g_82e7f0)},
    {0x830364, VLR_AT(frontend.g_830364)},
    {0x83036C, VLR_AT(race.g_83036c)},
    {0x83036D, VLR_AT(start.g_83036d)},
    {0x830374, VLR_AT(frontend.g_830374)},
    {0x830394, VLR_AT(start.g_830394)},
    {0x8361B4, VLR_AT(start.g_8361b4)},
    {0x836374, VLR_AT(race.manager.g_836374)},
    {0x83637C, VLR_AT(race.manager.g_83637c)},
    {0x836388, VLR_AT(mission.g_836388)},
    {0x8367C0, VLR_AT(start.g_8367c0)},
    {0x8367F4, VLR_AT(race.g_8367f4)},
    {0x83DB30, VLR_AT(race.g_83db30)},
    {0x84210C, VLR_AT(race.g_84210c)},
    {0x842130, VLR_AT(effects_globals.g_842130)},
    {0x84BD08, VLR_AT(start.g_84bd08)},
    {0x84BF60, VLR_AT(start.g_84bf60)},
    {0x84CEC8, VLR_AT(race.g_84cec8)},
    {0x84D6D8, VLR_AT(race.g_84d6d8)},
    {0x84DEF8, VLR_AT(race.g_84def8)},
    {0x8A8C18, VLR_AT(effects_globals.g_8a8c18)},
    {0x8A8CDC, VLR_AT(frontend.g_8a8cdc)},
    {0x95AF0C, VLR_AT(frame.presented)},
    {0x95AF4C, VLR_AT(effects_globals.g_95af4c)},
    {0x95B214, VLR_AT(frontend.g_95b214)},
    {0x95D860, VLR_AT(effects_globals.g_95d860)},
    {0x98ABCC, VLR_AT(effects_globals.g_98abcc)},
};
#undef VLR_AT

// Proves that the mapping aliases the members instead of copying them, first on chosen values and
// then on both ends of each block.
TEST(NativeRuntimeContext, MappedBlocksAreTheContextMembers) {
    auto c = std::make_unique<NativeRuntimeContext>();
    PcRaceMemory memory;
    // The memory now refers to bytes inside the context, so the context has to stay alive for as
    // long as the memory is used.
    map_native_runtime_guest_blocks(*c, memory);
    // Defaults seen by the game.
    EXPECT_EQ(memory.u32(0x635F2C), 0xFFFFFFFFu);
    EXPECT_EQ(memory.u32(0x635F30), 0xFFFFFFFFu);
    EXPECT_EQ(memory.u32(0x64DEEC), 0x5B3A30u);
    EXPECT_EQ(memory.u32(0x64DEF0), 0x5B3A3Cu);
    // Writes by the game reach the members.
    memory.put32(0x95AF0C, 1234);
    EXPECT_EQ(c->frame.presented, 1234u);
    memory.put8(0x83036C, 255);
    EXPECT_EQ(c->race.g_83036c[0], 255);
    memory.put32(0x7D3650, 0xAABBCCDD);
    // Guest words are stored lowest byte first, so 0xAABBCCDD puts 0xDD at offset 0.
    EXPECT_EQ(c->race.manager.state.bytes[0], 0xDD);
    // The last word of the 8192-byte block, at offset 8188; a mapping cut short would fail here.
    memory.put32(0x7DE418 + 8188, 7);
    EXPECT_EQ(c->race.car_world.car_block_7de418[8188], 7);
    // 0x7C23DC is the end of the block at 0x7B17F8, so this is its last word. It also lies in the
    // overlapping block at 0x7C211C, and whichever of the two serves the write, it must land in
    // the same member.
    memory.put32(0x7C23DC - 4, 0x01020304);
    EXPECT_EQ(c->frontend.g_7b17f8[68580 - 4], 0x04);
    memory.put32(0x680AD4, 3);
    EXPECT_EQ(guest_word(c->mission.g_680ad4), 3u);
    // Every block: a marker written at its first and last byte by the game
    // is read back through the member that holds it.
    ASSERT_EQ(kHolders.size(), kBlocks.size());
    for (std::size_t i = 0; i < kHolders.size(); ++i) {
        const Holder& h = kHolders[i];
        SCOPED_TRACE(testing::Message() << std::hex << h.guest);
        // Looked up by address, not by index, so the two tables do not depend on each other's
        // order.
        const auto block = std::find_if(kBlocks.begin(), kBlocks.end(), [&](const Expected& e) { return e.guest == h.guest; });
        // Stops the test before the iterator is dereferenced when an address has no entry.
        ASSERT_NE(block, kBlocks.end());
        const std::uint32_t last = block->length - 1;
        // The two markers of a block are 0x8F apart, so they never match, and both change with i.
        // A byte left over from the block before cannot pass for the right one.
        const auto first_marker = static_cast<std::uint8_t>(0x11 + i);
        const auto last_marker = static_cast<std::uint8_t>(0xA0 + i);
        memory.put8(h.guest, first_marker);
        memory.put8(h.guest + last, last_marker);
        // Reaches the bytes through the context alone, bypassing the mapped memory that wrote
        // them.
        const std::uint8_t* member = h.at(*c);
        // In a one-byte block both writes hit the same byte and the second one wins, so the first
        // marker is gone.
        EXPECT_EQ(member[0], last == 0 ? last_marker : first_marker);
        EXPECT_EQ(member[last], last_marker);
    }
    // Gaps between the blocks are not mapped.
    EXPECT_THROW(memory.u32(0x635F34), PcRaceUnmapped);
    // 0x830364 holds a single byte, so the very next address must already fail. A mapping rounded
    // up to whole words would let it through.
    EXPECT_THROW(memory.u8(0x830365), PcRaceUnmapped);
}

// Records the order in which the context lets go of its parts, with no real runtime built. A
// shared_ptr made from nullptr and a deleter still owns a control block, so its deleter runs on
// release and writes down the name.
TEST(NativeRuntimeContext, DestructionOrderOfHookAndModuleRuntimes) {
    std::vector<std::string> order;
    {
        auto c = std::make_unique<NativeRuntimeContext>();
        // The inner lambda takes its argument as auto because the deleter receives a nullptr_t
        // here. It writes to order by reference, which works because order is declared outside the
        // block and outlives the context.
        auto note = [&order](const char* name) { return [&order, name](auto) { order.push_back(name); }; };
        c->race_area = std::shared_ptr<NativeRaceAreaRuntime>(nullptr, note("race area"));
        c->sprite2d = std::shared_ptr<NativeSprite2d>(nullptr, note("sprite2d"));
        c->race_hud = std::shared_ptr<NativeRaceHudRuntime>(nullptr, note("race hud"));
        c->ghosts = std::shared_ptr<NativeGhostRuntime>(nullptr, note("ghosts"));
        c->race_end = std::shared_ptr<NativeRaceEnd>(nullptr, note("race end"));
        c->traffic = std::shared_ptr<NativeRaceTraffic>(nullptr, note("traffic"));
        auto token = std::shared_ptr<int>(nullptr, note("camera reset"));
        // A function object has no deleter to hook into, so it carries a token instead: destroying
        // the hook destroys its captured copy.
        c->camera_reset = [token] {};
        // Leaves the hook's copy as the last owner, so the note is written when the context drops
        // the hook.
        token.reset();
    }
    // C++ destroys members in reverse order of declaration, so moving one of these members within
    // the context can change this list. The hook goes first, which means that whatever it captured
    // is released while the module runtimes still exist.
    EXPECT_EQ(order, (std::vector<std::string>{"camera reset", "traffic", "race end", "ghosts", "race hud", "sprite2d",
                                               "race area"}));
}

}  // namespace

namespace {

// Each accessor builds its runtime on the first call, stores it in the context and returns a
// reference to that same object afterwards. Such references are good only until the context is
// destroyed.
TEST(NativeRuntimeContext, ModuleRuntimesAreCreatedOnFirstUseAndKept) {
    auto c = std::make_unique<NativeRuntimeContext>();
    NativeRaceAreaRuntime& area = native_race_area(*c);
    ASSERT_TRUE(c->race_area);
    // Leaves a mark in the object: the later calls must find both the same address and the 7,
    // which rules out a runtime rebuilt in place.
    area.requested_banks.insert(7);
    EXPECT_EQ(&native_race_area(*c), &area);
    EXPECT_EQ(native_race_area(*c).requested_banks.count(7), 1u);
    // Asking for one runtime must not create another.
    EXPECT_FALSE(c->ghosts);
    native_race_ghosts(*c).fault_address = 0x4666A0;
    EXPECT_EQ(c->ghosts->fault_address, 0x4666A0u);
    NativeRaceTraffic* traffic_runtime = &native_race_traffic(*c);
    NativeRaceEnd* race_end = &native_race_end(*c);
    NativeRaceHudRuntime* hud = &native_race_hud(*c);
    NativeSprite2d* sprites = &native_sprite2d(*c);
    EXPECT_EQ(traffic_runtime, c->traffic.get());
    EXPECT_EQ(race_end, c->race_end.get());
    EXPECT_EQ(hud, c->race_hud.get());
    EXPECT_EQ(sprites, c->sprite2d.get());
    // A runtime outlives every other holder only while the context lives.
    std::weak_ptr<NativeRaceTraffic> traffic = c->traffic;
    c.reset();
    EXPECT_TRUE(traffic.expired());
}

}  // namespace
