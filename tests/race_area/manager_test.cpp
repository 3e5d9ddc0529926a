// The race manager's runtime: its event, display and accessor entries over
// the race core's real rules, the latch, the services binding's operations
// (answers, routed, missing and skipped counts, refusal texts), the status
// line and the report, and the area time tables.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "install/exe_image.h"
#include "race/race_area_manager.h"
#include "race/race_end.h"
#include "race_area/race_manager_runtime.h"
#include "race_core/race_manager.h"
#include "render/pc_scene_display_entries.h"
#include "runtime/native_runtime_context.h"
#include "runtime/race_services.h"
#include "support/guest_ranges.h"
#include "support/netcar_lane_image.h"
#include "support/synthetic_image.h"

namespace {

using namespace velora;
using platform::NativeRaceManager;
using platform::NativeRuntimeContext;
using platform::PcRaceMemory;
using platform::RaceManagerServices;
using platform::RaceManagerWorld;

constexpr std::uint32_t kTimeTables[4] = {0x5A2A20, 0x5A2BE2, 0x5A32EA, 0x5A34AC};


struct ManagerFixture : ::testing::Test {
    std::unique_ptr<NativeRuntimeContext> c = std::make_unique<NativeRuntimeContext>();
    NativeRaceManager& m = c->race.manager;
    std::array<std::uint8_t, 64 * 8> arena{};
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 8};
    PcRaceMemory blocks;

    ManagerFixture() {
        c->events.slots[8].argument = 0x7804B0;
        platform::map_native_runtime_guest_blocks(*c, blocks);
    }
    PcRaceMemory& map() { return platform::native_race_area_memory(*c); }
    void with(driving::PcMatrixStack* s, const std::function<void(RaceManagerServices&, RaceManagerWorld&)>& body) {
        platform::race_manager_with_services(*c, s, body);
    }
    // The refusal text of an operation, "" when it answers.
    std::string refusal(driving::PcMatrixStack* s, const std::function<void(RaceManagerServices&)>& body) {
        try {
            with(s, [&](RaceManagerServices& services, RaceManagerWorld&) { body(services); });
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "";
    }
    std::uint32_t accessor(std::uint32_t x86, std::initializer_list<std::uint32_t> args, bool* answered = nullptr) {
        std::uint32_t out = 0xDEAD;
        const unsigned done = platform::native_race_manager_call(*c, x86, args.begin(), args.size(), out, false);
        if (answered != nullptr) *answered = done != 0;
        return out;
    }
    // The rank of a car as the accessor answers it in a frame of its own
    // (the race memory maps the words anew each frame), in a mode state and
    // play mode; the one query is routed once, whichever way it went.
    void expect_rank(std::uint32_t state, std::uint32_t mode, std::uint32_t car, std::uint32_t expected) {
        ++c->frame_number;
        c->mode.current = state;
        c->frontend.event.race_variant = mode;
        bool answered = false;
        std::uint32_t rank = 0;
        const auto routed = [&] { return m.routed.count(0x45A2B0) != 0 ? m.routed.at(0x45A2B0) : 0u; };
        const std::uint32_t before = routed();
        try {
            rank = accessor(0x45A2B0, {car}, &answered);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "state " << state << " mode " << mode << ": " << e.what();
            return;
        }
        EXPECT_TRUE(answered);
        EXPECT_EQ(rank, expected) << "state " << state << " mode " << mode << " car " << car;
        EXPECT_EQ(routed() - before, 1u) << "state " << state << " mode " << mode << " car " << car;
    }
    std::uint32_t state_word(std::uint32_t guest) const { return m.state.u32(guest); }
    // The context's guest blocks and the race memory map each serve bytes
    // the other does not: a call's writes are stated over both.
    struct Watch {
        test_support::GuestDiff blocks, map;
        ::testing::AssertionResult wrote(const test_support::GuestWrites& w) const {
            if (::testing::AssertionResult r = blocks.wrote(w); !r) return r << " (in the context's blocks)";
            return map.wrote(w) << " (in the race memory map)";
        }
    };
    Watch watch() { return {test_support::GuestDiff::writable(blocks), test_support::GuestDiff::writable(map())}; }
    // Writes of bytes that only the race memory map serves.
    static ::testing::AssertionResult map_only(const Watch& w, const test_support::GuestWrites& writes) {
        if (::testing::AssertionResult r = w.blocks.wrote(test_support::GuestWrites()); !r)
            return r << " (in the context's blocks)";
        return w.map.wrote(writes) << " (in the race memory map)";
    }
};

// ---- event entries

TEST_F(ManagerFixture, ControlBeforeInitIsRefusedWithoutLatching) {
    EXPECT_TRUE(platform::native_race_manager_invoke(*c, 0x4515B0, stack, nullptr));
    EXPECT_EQ(m.control_count, 1u);
    EXPECT_EQ(m.skipped_count, 1u);
    EXPECT_EQ(m.last_message, "4515B0 without a completed 450790");
    EXPECT_FALSE(m.latched);
    EXPECT_FALSE(platform::native_race_manager_invoke(*c, 0x44FE00, stack, nullptr));  // display is not an event
    EXPECT_FALSE(platform::native_race_manager_invoke(*c, 0x4515B1, stack, nullptr));
    EXPECT_EQ(m.init_count + m.destroy_count, 0u);
}

TEST_F(ManagerFixture, InitControlAndDestroyRunTheRulesAndRestoreTheStack) {
    c->frame_number = 7;
    // The start stage record is the current one; its layout record is the
    // stage record at 0x7D33D8; it is the last stage.
    PcRaceMemory& mm = map();
    mm.put32(0x7D3188, 0x7D30A8);
    mm.put32(0x7D30A8 + 20, 0x7D33D8);
    mm.put32(0x7D30A8 + 44, 0xFFFFFFFF);
    mm.put32(0x7D30A8 + 48, 0xFFFFFFFF);
    mm.put32(0x7D2DF4, 0x7D33D8);  // the fallback layout record
    ASSERT_TRUE(platform::native_race_manager_invoke(*c, 0x450790, stack, nullptr));
    ASSERT_FALSE(m.latched) << m.first_message;
    EXPECT_TRUE(m.init_complete);
    ASSERT_TRUE(platform::native_race_manager_invoke(*c, 0x4515B0, stack, nullptr));
    ASSERT_FALSE(m.latched) << platform::native_race_manager_report(*c);
    EXPECT_EQ(m.frame, 7u);
    EXPECT_EQ(stack.depth, 0);
    EXPECT_EQ(stack.offset, 0);
    ASSERT_TRUE(platform::native_race_manager_invoke(*c, 0x44FE10, stack, nullptr));
    EXPECT_FALSE(m.init_complete);
    EXPECT_EQ(m.init_count, 1u);
    EXPECT_EQ(m.control_count, 1u);
    EXPECT_EQ(m.destroy_count, 1u);
    EXPECT_EQ(m.skipped_count, 0u);
    EXPECT_FALSE(m.routed.empty());
}

TEST_F(ManagerFixture, AnOpenSlotWithoutACarOwnerLatchesTheFillAndOnlyDestroyStillRuns) {
    driving::PcEventSlot& slot = c->events.slots[12];
    slot.flags = 2;
    slot.argument = 0x5F001000;
    slot.init = 0x401000;
    slot.control = 0x402000;
    slot.destructor = 0x403000;
    c->frame_number = 3;
    ASSERT_TRUE(platform::native_race_manager_invoke(*c, 0x450790, stack, nullptr));
    ASSERT_TRUE(m.latched);
    EXPECT_EQ(m.fault_value, 0x799E08u);
    EXPECT_EQ(m.fault_frame, 3u);
    EXPECT_EQ(m.first_message,
              "PC 799E08: event 12 is open: its work 5F001000 has no native owner (callbacks 401000/402000/403000, "
              "flags 2)");
    EXPECT_FALSE(m.init_complete);
    EXPECT_EQ(m.missing.at(0x799E08), 1u);

    m.init_complete = true;  // even so, the latch refuses the rules
    platform::native_race_manager_invoke(*c, 0x450790, stack, nullptr);
    platform::native_race_manager_invoke(*c, 0x4515B0, stack, nullptr);
    EXPECT_EQ(m.skipped_count, 2u);
    EXPECT_EQ(m.missing.at(0x799E08), 1u);
    c->frame_number = 9;
    slot.flags = 0;  // closed: the fill passes
    platform::native_race_manager_invoke(*c, 0x44FE10, stack, nullptr);
    EXPECT_EQ(m.destroy_count, 1u);
    EXPECT_FALSE(m.init_complete);
    EXPECT_EQ(m.fault_frame, 3u);  // sticky: the first fault stays
    EXPECT_EQ(m.missing.at(0x799E08), 1u);
}

// An open slot past the player's passes the fill when a traffic or a ghost
// car owns it (the ghost's routines as the executable records them), and
// latches it otherwise.
TEST_F(ManagerFixture, AnOpenSlotOwnedByATrafficOrAGhostCarPassesTheFill) {
    constexpr std::uint32_t kRecords = 0x59BE78 + 20 * 87;
    test_support::SyntheticImage image;
    for (std::uint32_t w = 0; w < 5; ++w) {
        image.put32(kRecords + 4 * w, 0x4A1000 + 0x1000 * w);
        image.put32(kRecords + 20 + 4 * w, 0x4B1000 + 0x1000 * w);
    }
    std::string error;
    ASSERT_TRUE(test_support::replace_synthetic_image(image.bytes, &error)) << error;
    struct Case {
        const char* what;
        std::array<std::uint32_t, 5> routines;  // init, control, display, shadow, destructor
        bool owned;
    };
    const Case cases[] = {
        {"a traffic car", {0x4704A0, 0x47E780, 0, 0, 0x470560}, true},
        {"a network traffic car", {0x4A5F10, 0x4A60D0, 0, 0, 0x49A650}, true},
        {"the recorded ghost", {0x4A1000, 0x4A2000, 0x4A3000, 0x4A4000, 0x4A5000}, true},
        {"the replayed ghost", {0x4B1000, 0x4B2000, 0x4B3000, 0x4B4000, 0x4B5000}, true},
        {"a traffic car's start with another end", {0x4704A0, 0x47E780, 0, 0, 0x470570}, false},
        {"the recorded ghost with the replay's end", {0x4A1000, 0x4A2000, 0x4A3000, 0x4A4000, 0x4B5000}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        c = std::make_unique<NativeRuntimeContext>();
        NativeRaceManager& mm = c->race.manager;
        c->events.slots[8].argument = 0x7804B0;
        driving::PcEventSlot& slot = c->events.slots[31];
        slot.flags = 1;
        slot.argument = 0x5F001000;
        slot.init = k.routines[0];
        slot.control = k.routines[1];
        slot.display = k.routines[2];
        slot.shadow = k.routines[3];
        slot.destructor = k.routines[4];
        ASSERT_TRUE(platform::native_race_manager_invoke(*c, 0x44FE10, stack, nullptr));
        EXPECT_EQ(mm.latched, !k.owned) << mm.first_message;
        EXPECT_EQ(mm.missing.count(0x799B38 + 60 * 31), k.owned ? 0u : 1u);
        EXPECT_EQ(mm.destroy_count, 1u);
    }
    platform::exe_image_testing::reset();
}

TEST_F(ManagerFixture, AWrongPlayerWorkTokenLatchesWithoutAnAddress) {
    c->events.slots[8].argument = 0x7804B4;
    platform::native_race_manager_invoke(*c, 0x450790, stack, nullptr);
    ASSERT_TRUE(m.latched);
    EXPECT_EQ(m.fault_value, 0xFFFFFFFFu);
    EXPECT_EQ(m.first_message, "event 8 work token 7804B4 is not the car work 7804B0");
}

TEST_F(ManagerFixture, TheLatchKeepsTheFirstFaultAndTheLatestMessage) {
    m.frame = 4;
    platform::race_manager_latch(m, 0x10, "first");
    m.frame = 5;
    platform::race_manager_latch(m, 0x20, "second");
    EXPECT_EQ(m.fault_value, 0x10u);
    EXPECT_EQ(m.fault_frame, 4u);
    EXPECT_EQ(m.first_message, "first");
    EXPECT_EQ(m.last_message, "second");
}

TEST_F(ManagerFixture, DisplayClaimsOnly44FE00) {
    EXPECT_TRUE(platform::native_race_manager_display(*c, 0x44FE00));
    EXPECT_FALSE(platform::native_race_manager_display(*c, 0x44FE10));
    EXPECT_EQ(m.display_count, 1u);
}

TEST_F(ManagerFixture, ARuleThatThrowsStillWritesTheCacheAndTheByteBack) {
    c->game_mode.course.word_a = 0x11;
    m.byte_84490c = 0;
    EXPECT_THROW(with(nullptr,
                      [](RaceManagerServices&, RaceManagerWorld& world) {
                          EXPECT_EQ(world.level_cache[0], 0x11);
                          world.level_cache = {1, 2, 3, 4, 5, 6, 7, 8};
                          world.time_extended = 1;
                          throw std::runtime_error("rule");
                      }),
                 std::runtime_error);
    EXPECT_EQ(c->game_mode.course.word_a, 0x04030201u);
    EXPECT_EQ(c->game_mode.course.word_b, 0x08070605u);
    EXPECT_EQ(m.byte_84490c, 1);
}

// ---- accessor calls

TEST_F(ManagerFixture, AccessorCallsAnswerTheTableAndNothingElse) {
    bool answered = true;
    accessor(0x450789, {}, &answered);
    EXPECT_FALSE(answered);
    EXPECT_EQ(m.accessor_calls, 0u);

    accessor(0x44FE30, {77}, &answered);
    EXPECT_TRUE(answered);
    EXPECT_EQ(accessor(0x44FE40, {}), 77u);
    m.g_780260[0] = 5;  // guest 0x780260
    EXPECT_EQ(accessor(0x43F860, {}), 5u);  // a world rule
    EXPECT_EQ(m.routed.at(0x43F860), 1u);
    EXPECT_EQ(m.accessor_calls, 3u);

    try {
        accessor(0x450610, {1});
        FAIL() << "a missing second argument answered";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "race manager accessor 450610: missing argument");
    }
    // A count without its words is as short as no count.
    std::uint32_t out = 0xDEAD;
    EXPECT_THROW(platform::native_race_manager_call(*c, 0x44FE30, nullptr, 1, out, false), std::out_of_range);
    EXPECT_EQ(out, 0xDEADu);
    EXPECT_EQ(accessor(0x44FE40, {}), 77u);
    EXPECT_EQ(m.accessor_calls, 4u);
    EXPECT_EQ(platform::native_race_route_451350(*c, 0), accessor(0x451350, {0}));
}

// The rank of a car as a module's call service asks it outside a LAN race's
// racing state: in play mode 4 through the network's race entries (their
// rank bytes beside the entries), otherwise the manager's rank block, and 0
// racing outside the LAN modes. An accessor call has no matrix stack of its
// own, and the rank needs none.
TEST_F(ManagerFixture, TheRankAccessorAnswersInEveryPlayMode) {
    struct Row {
        std::uint32_t state, mode, car, expected;
    };
    // The two tables apart, so that a rank read from the other shows.
    const Row rows[] = {
        {0, 4, 2, 0x82}, {18, 4, 5, 0x85}, {32, 4, 0, 0x80}, {18, 3, 5, 0x45}, {0, 0, 2, 0x42}, {16, 1, 2, 0},
    };
    // The network's run needs the course world a race has loaded.
    test_support::netcar_lane::admit_course_lane(*c);
    for (std::uint32_t i = 0; i < 8; ++i) {
        c->race.car_world.car_block_7de418[3328 + i] = static_cast<std::uint8_t>(0x80 + i);
        m.ranks[i] = static_cast<std::uint8_t>(0x40 + i);
    }
    for (const Row& r : rows) expect_rank(r.state, r.mode, r.car, r.expected);
}

// The rank of a car in a LAN race's racing state, in either LAN play mode:
// the network's rank over its race table (here none of its players is
// there yet: a done car's rank is 0), not either rank table's byte.
TEST_F(ManagerFixture, TheRankAccessorAsksTheNetworkInARacingLanRace) {
    test_support::netcar_lane::admit_course_lane(*c);
    c->race.g_7f1938[0] = 100;
    auto& block = c->race.car_world.car_block_7de418;
    for (std::uint32_t i = 0; i < 8; ++i) {
        block[4 + 108 * i + 56] = 1;
        block[3328 + i] = static_cast<std::uint8_t>(0x80 + i);
        m.ranks[i] = static_cast<std::uint8_t>(0x40 + i);
    }
    struct Row {
        std::uint32_t mode, car, expected;
    };
    for (const Row& r : {Row{3, 1, 0}, Row{4, 2, 0}}) expect_rank(16, r.mode, r.car, r.expected);
}

// Each accessor address reads its own word of the state: every word holds a
// value of its own, so an address that reached another word's rule shows.
TEST_F(ManagerFixture, EachAccessorAnswersItsOwnWord) {
    namespace rm = platform::race_manager;
    const std::uint32_t B = platform::RaceManagerState::kBase;
    struct Case {
        std::uint32_t x86;
        std::initializer_list<std::uint32_t> args;
        std::uint32_t offset;
    };
    const Case cases[] = {
        {0x450580, {}, rm::kSplit},
        {0x450590, {}, rm::kSectorMs},
        {0x4505A0, {2}, rm::kStageSplits + 8},
        {0x4505B0, {}, rm::kNewSector},
        {0x4505C0, {}, rm::kSectorSet},
        {0x450630, {1, 2}, rm::kSectorStageTimes + 16 + 8},
        {0x450670, {}, rm::kBanner},
        {0x450690, {}, rm::kSectorGoal},
        {0x4506A0, {3}, rm::kStageFlags + 12},
        {0x450240, {}, rm::kOverState},
        {0x44FDF0, {}, rm::kCountdown},
        {0x4503C0, {}, rm::kRanks},
        {0x450560, {4}, rm::kStageKeys + 16},
        {0x450570, {}, rm::kStageFrames},
        {0x4505D0, {}, rm::kTotalFrames},
        {0x450680, {}, rm::kDisplayCount},
    };
    std::uint32_t value = 0x1000;
    for (const Case& k : cases) m.state.put32(B + k.offset, value++);
    value = 0x1000;
    for (const Case& k : cases) {
        bool answered = false;
        EXPECT_EQ(accessor(k.x86, k.args, &answered), value++) << std::hex << k.x86;
        EXPECT_TRUE(answered) << std::hex << k.x86;
    }
    EXPECT_EQ(m.accessor_calls, std::size(cases));
}

// The setters write their own bit or word, and the flag readers read them.
TEST_F(ManagerFixture, EachAccessorSetterWritesItsOwnBitOrWord) {
    namespace rm = platform::race_manager;
    const std::uint32_t B = platform::RaceManagerState::kBase;
    struct Case {
        std::uint32_t x86;
        std::uint32_t argument;
        std::uint32_t offset;
        std::uint32_t word;    // the word afterwards, from zero
        std::uint32_t reader;  // the flag's reader, or 0
    };
    const Case cases[] = {
        {0x44FE50, 1, rm::kFlags, 1u << 0, 0x44FE70},
        {0x450110, 1, rm::kFlags, 1u << 1, 0x450130},
        {0x450110, 3, rm::kFlags, 1u << 1, 0x450130},  // bit 0 of the argument only
        {0x44FEF0, 1, rm::kFlags, 1u << 2, 0x44FF10},
        {0x450140, 1, rm::kFlags, 1u << 3, 0x450160},
        {0x450600, 0x77, rm::kTimeAdjust, 0x77, 0},
        {0x450230, 1, rm::kOverState, 1, 0x450240},
        {0x4502E0, 0, rm::kBranch, 0x10, 0},
        {0x4502E0, 1, rm::kBranch, 0x20, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << k.x86 << " " << k.argument);
        // Every other word of the state distinct (the other setters' words
        // too), so a write beside the setter's own shows.
        for (std::uint32_t at = 0; at < platform::RaceManagerState::kBytes; at += 4)
            m.state.put32(B + at, 0xA5A50000u | at);
        m.state.put32(B + k.offset, 0);
        if (k.reader != 0) {
            EXPECT_EQ(accessor(k.reader, {}), 0u);
        }
        const Watch set = watch();
        accessor(k.x86, {k.argument});
        EXPECT_TRUE(set.wrote(test_support::GuestWrites().u32(B + k.offset, k.word)));
        if (k.reader != 0) {
            const Watch read = watch();
            EXPECT_EQ(accessor(k.reader, {}), 1u);
            EXPECT_TRUE(read.wrote(test_support::GuestWrites()));
            const Watch cleared = watch();
            accessor(k.x86, {0});
            EXPECT_TRUE(cleared.wrote(test_support::GuestWrites().u32(B + k.offset, 0)));
            EXPECT_EQ(accessor(k.reader, {}), 0u);
        }
    }
}

// Bits 5 and 6 are read and cleared each by their own pair; clearing one
// leaves the other and the rest of the word.
TEST_F(ManagerFixture, EachFlagClearerClearsOnlyItsOwnBit) {
    namespace rm = platform::race_manager;
    const std::uint32_t B = platform::RaceManagerState::kBase;
    struct Case {
        std::uint32_t reader;
        std::uint32_t clearer;
        std::uint32_t bit;
    };
    const Case cases[] = {{0x4502C0, 0x4502D0, 5}, {0x450300, 0x450310, 6}};
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << k.reader);
        const std::uint32_t all = (1u << 5) | (1u << 6) | 0x8001u;
        for (std::uint32_t at = 0; at < platform::RaceManagerState::kBytes; at += 4)
            m.state.put32(B + at, 0xA5A50000u | at);
        m.state.put32(B + rm::kFlags, all);
        EXPECT_EQ(accessor(k.reader, {}), 1u);
        const Watch cleared = watch();
        accessor(k.clearer, {});
        EXPECT_TRUE(cleared.wrote(test_support::GuestWrites().u32(B + rm::kFlags, all & ~(1u << k.bit))));
        EXPECT_EQ(accessor(k.reader, {}), 0u);
        m.state.put32(B + rm::kFlags, ~(1u << k.bit));
        EXPECT_EQ(accessor(k.reader, {}), 0u);
    }
}

// The accessors that need the race answer from the race's own state: the
// short course (preset 0) against the long one (preset 2), with the route
// words, the final sector times, the player's position and the game timer
// each set to a value of its own.
TEST_F(ManagerFixture, TheWorldAccessorsFollowTheCoursePreset) {
    namespace rm = platform::race_manager;
    const std::uint32_t B = platform::RaceManagerState::kBase;
    struct Case {
        std::uint32_t preset;
        std::uint32_t last_level;
        std::uint32_t route_number;  // route words 1, 3 and 13 set
        std::uint32_t final_time;
    };
    const Case cases[] = {{0, 4, 0xA, 0x4444}, {2, 14, 0x200A, 0xEEEE}};
    for (std::uint32_t i = 0; i < 14; ++i) m.state.put32(B + rm::kRoutes + 4 * i, (i == 1 || i == 3 || i == 13) ? 1 : 0);
    m.state.put32(B + rm::kSectorTimes + 4 * (4 * 4 + 2), 0x4444);
    m.state.put32(B + rm::kSectorTimes + 4 * (14 * 4 + 2), 0xEEEE);
    c->race_area_inputs.word_49b2d0 = 0x1234;
    c->frontend.g_7804b0[0x64] = 0x97;  // the player's position, a u16
    c->frontend.g_7804b0[0x65] = 0x01;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.preset);
        c->start.preset = k.preset;
        c->frame_number = k.preset + 1;  // a fresh map takes the new preset
        EXPECT_EQ(accessor(0x450780, {}), k.last_level);
        EXPECT_EQ(accessor(0x450750, {k.last_level}), 1u);
        EXPECT_EQ(accessor(0x450750, {k.last_level == 4 ? 14u : 4u}), 0u);
        EXPECT_EQ(accessor(0x450320, {}), k.route_number);
        EXPECT_EQ(accessor(0x451180, {0}), k.final_time);
        EXPECT_EQ(accessor(0x4503A0, {8}), 0x197u);
        EXPECT_EQ(accessor(0x49B2D0, {}), 0x1234u);
    }
    // An unset final time (all ones) reads as none.
    m.state.put32(B + rm::kSectorTimes + 4 * (14 * 4 + 2), 0xFFFFFFFF);
    EXPECT_EQ(accessor(0x451180, {0}), 0u);
    EXPECT_EQ(m.routed.at(0x49B2D0), 2u);
}

// ---- the binding's operations

TEST_F(ManagerFixture, LastLevelFollowsTheCoursePreset) {
    const std::uint32_t expected[5] = {4, 4, 14, 14, 4};
    for (std::uint32_t preset = 0; preset < 5; ++preset) {
        c->start.preset = preset;
        c->frame_number = preset + 1;  // a fresh map takes the new preset
        std::uint32_t got = 0;
        with(nullptr, [&](RaceManagerServices& s, RaceManagerWorld&) { got = s.pc_4ef710(); });
        EXPECT_EQ(got, expected[preset]) << preset;
    }
    EXPECT_EQ(m.routed.at(0x4EF710), 5u);
}

// The next stage key: the current record's key past state 8, else the
// left record's, else the word at 0x7D30AC. (The records' layout is the
// stage record at 0x7D33D8, which the binding's fill reads.)
TEST_F(ManagerFixture, NextStageKeyByStateAndRecords) {
    PcRaceMemory& mm = map();
    constexpr std::uint32_t kRecord = 0x7D3200, kLeft = 0x7D3280;
    mm.put32(kRecord + 20, 0x7D33D8);
    mm.put32(kRecord + 4, 0x11);
    mm.put32(kLeft + 4, 0x22);
    mm.put32(0x7D30AC, 0x33);
    struct Case {
        std::uint32_t state, record, left, key;
    };
    const Case cases[] = {{9, kRecord, kLeft, 0x11}, {8, kRecord, kLeft, 0x22}, {8, kRecord, 0, 0x33}};
    for (const Case& k : cases) {
        driving::Bytes::store32(c->race.g_7d2e80.data(), k.state);
        mm.put32(0x7D3188, k.record);
        mm.put32(0x7D31DC, k.left);
        std::uint32_t got = 0;
        with(nullptr, [&](RaceManagerServices& s, RaceManagerWorld&) { got = s.pc_44bdd0(); });
        EXPECT_EQ(got, k.key) << k.state << " " << std::hex << k.record << " " << k.left;
    }
}

// The last-stage test: with flag 0 a set latch answers at once; otherwise
// the current record must have no successor on either side (+44 and +48
// all ones), and flag 0 then sets the latch.
TEST_F(ManagerFixture, LastStageTestAndItsLatch) {
    PcRaceMemory& mm = map();
    constexpr std::uint32_t kRecord = 0x7D3200;
    mm.put32(0x7D3188, kRecord);
    mm.put32(kRecord + 20, 0x7D33D8);
    struct Case {
        std::uint32_t flag, latch, w44, w48;
        bool last;
        std::uint32_t latch_after;
    };
    const Case cases[] = {
        {0, 1, 0, 0, true, 1},
        {0, 0, 3, 0xFFFFFFFF, false, 0},
        {1, 1, 0xFFFFFFFF, 0xFFFFFFFF, false, 1},
        {0, 0, 0xFFFFFFFF, 5, false, 0},
        {0, 0, 0xFFFFFFFF, 0xFFFFFFFF, true, 1},
    };
    for (std::uint32_t at = 0x7D33D1; at < 0x7D33D4; ++at) mm.put8(at, 0xA5);  // beside the latch: a wide store shows
    for (const Case& k : cases) {
        mm.put8(0x7D33D0, static_cast<std::uint8_t>(k.latch));
        mm.put32(kRecord + 44, k.w44);
        mm.put32(kRecord + 48, k.w48);
        bool got = !k.last;
        const Watch diff = watch();
        with(nullptr, [&](RaceManagerServices& s, RaceManagerWorld&) { got = s.pc_44b7b0(k.flag); });
        EXPECT_EQ(got, k.last) << k.flag << " " << k.latch << " " << std::hex << k.w44 << " " << k.w48;
        test_support::GuestWrites latched;
        if (k.latch_after != k.latch) latched.u8(0x7D33D0, static_cast<std::uint8_t>(k.latch_after));
        EXPECT_TRUE(map_only(diff, latched)) << k.flag << " " << k.latch << " " << std::hex << k.w44 << " " << k.w48;
    }
}

TEST_F(ManagerFixture, CourseEndPositionRefusesType4AndAnswersAnAbsentLane) {
    const Watch diff = watch();
    EXPECT_EQ(refusal(nullptr, [](RaceManagerServices& s) { s.pc_43d470(4); }),
              "PC 43D470: course type 4 outside 0..3");
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
    EXPECT_EQ(m.missing.at(0x43D470), 1u);
    EXPECT_EQ(m.routed.count(0x43D470), 0u);
    std::uint16_t got = 0xFFFF;
    with(nullptr, [&](RaceManagerServices& s, RaceManagerWorld&) { got = s.pc_43d470(3); });
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(m.routed.at(0x43D470), 1u);
}

TEST_F(ManagerFixture, UnansweredTrafficAndScoreCallsAreSkippedNotFaulted) {
    m.frame = 6;
    EXPECT_EQ(refusal(nullptr, [](RaceManagerServices& s) {
                  s.pc_47dac0();
                  s.pc_47dac0();
                  s.pc_4f2b20(3);
              }),
              "");
    EXPECT_EQ(m.missing.at(0x47DAC0), 2u);
    EXPECT_EQ(m.skipped.at(0x47DAC0), 2u);
    EXPECT_EQ(m.skipped.at(0x4F2B20), 1u);
    ASSERT_EQ(m.first_missing.size(), 2u);
    EXPECT_EQ(m.first_missing[0], std::make_pair(0x47DAC0u, 6u));
    EXPECT_EQ(m.first_missing[1], std::make_pair(0x4F2B20u, 6u));
}

TEST_F(ManagerFixture, StackBoundOperationsRefuseWithoutTheStack) {
    struct Row {
        std::function<void(RaceManagerServices&)> call;
        const char* text;
    };
    const Row rows[] = {
        {[](RaceManagerServices& s) { s.pc_409f90(0x7D3190); }, "PC 409F90: goal side test without the matrix stack"},
        {[](RaceManagerServices& s) { s.pc_40a010(); }, "PC 40A010: goal side test without the matrix stack"},
        {[](RaceManagerServices& s) { s.pc_456720(1); }, "PC 456720: CommRace save without the matrix stack"},
        {[](RaceManagerServices& s) { s.pc_467190(); }, "PC 467190: 467190 needs the race matrix stack"},
        {[](RaceManagerServices& s) { s.pc_467e00(); }, "PC 467E00: 467E00 needs the race matrix stack"},
        {[](RaceManagerServices& s) { s.pc_476760({}); }, "PC 476760: ranking without the matrix stack"},
        {[](RaceManagerServices& s) { s.pc_4a4440(0, {}, {}); }, "PC 4A4440: no matrix stack for 43E3B0"},
    };
    for (const Row& row : rows) {
        const Watch diff = watch();
        EXPECT_EQ(refusal(nullptr, row.call), row.text);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << row.text;  // refused before any store
    }
    // With the stack, a ranking work outside the car works: elsewhere, at
    // the byte before them, or just past them (never read). A work inside
    // them is ranked.
    std::array<std::uint8_t, 16> elsewhere{};
    std::uint8_t* cars = m.car_works.data();
    std::uint8_t* before = reinterpret_cast<std::uint8_t*>(reinterpret_cast<std::uintptr_t>(cars) - 1);
    const std::string outside = "PC 476760: ranking work outside the car works";
    const std::pair<std::uint8_t*, std::string> works[] = {
        {elsewhere.data(), outside},
        {before, outside},
        {cars + m.car_works.size(), outside},
        {cars, ""},
        {cars + m.car_works.size() - 1, ""},
    };
    for (const auto& [work, text] : works) {
        const std::uint32_t ranked = m.routed[0x476760];
        EXPECT_EQ(refusal(&stack, [&](RaceManagerServices& s) { s.pc_476760(driving::Bytes(work, 1)); }), text);
        EXPECT_EQ(m.routed[0x476760], ranked + (text.empty() ? 1u : 0u));
    }
}

TEST_F(ManagerFixture, NewCourseBaseMatrixTakesTheStageMatrix) {
    PcRaceMemory& mm = map();
    for (std::uint32_t i = 0; i < 16; ++i) {
        mm.putf(0x7D3190 + 4 * i, (i % 5 == 0) ? 1.0f : 0.0f);
        mm.putf(0x7D2DA0 + 4 * i, 2.0f + static_cast<float>(i));
    }
    mm.putf(0x7D3190 + 48, 10.0f);
    mm.putf(0x7D3190 + 52, 20.0f);
    mm.putf(0x7D3190 + 56, 30.0f);
    std::array<std::uint8_t, 64> old_base{};
    std::memcpy(old_base.data(), mm.bytes(0x7D2DA0, 64).data, 64);

    std::array<std::uint8_t, 64> stage{};
    std::memcpy(stage.data(), mm.bytes(0x7D3190, 64).data, 64);
    for (std::uint32_t i = 0; i < 3; ++i) mm.putf(0x7D3124 + 4 * i, 7.0f + static_cast<float>(i));  // stale angles

    driving::Bytes::store32(c->race.g_7d2e80.data(), 7);  // below 8: nothing
    const Watch early = watch();
    with(&stack, [](RaceManagerServices& s, RaceManagerWorld&) { s.pc_44b900(2); });
    EXPECT_TRUE(early.wrote(test_support::GuestWrites()));

    // The old base goes to the left stage's, the stage matrix (no rotation:
    // angles 0) becomes the base.
    driving::Bytes::store32(c->race.g_7d2e80.data(), 8);
    const Watch diff = watch();
    with(&stack, [](RaceManagerServices& s, RaceManagerWorld&) { s.pc_44b900(2); });
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .bytes(0x7D3130, {old_base.begin(), old_base.end()})
                               .bytes(0x7D2DA0, {stage.begin(), stage.end()})
                               .f32(0x7D3124, 0.0f)
                               .f32(0x7D3128, 0.0f)
                               .f32(0x7D312C, 0.0f)));
    EXPECT_EQ(stack.depth, 0);
    EXPECT_EQ(m.routed.at(0x44B900), 2u);
}

// Kind 0 places the stage matrix by the six floats at 0x636048: the new
// course base matrix and its angles as the game computes them.
TEST_F(ManagerFixture, NewCourseBaseMatrixOfKind0IsPlaced) {
    PcRaceMemory& mm = map();
    for (std::uint32_t i = 0; i < 16; ++i) {
        mm.putf(0x7D3190 + 4 * i, (i % 5 == 0) ? 1.0f : 0.0f);
        mm.putf(0x7D2DA0 + 4 * i, 2.0f + static_cast<float>(i));  // the old base
        mm.putf(0x7D3130 + 4 * i, -1.0f - static_cast<float>(i));  // the left stage's, before
    }
    for (std::uint32_t i = 0; i < 3; ++i) mm.putf(0x7D3124 + 4 * i, 7.0f + static_cast<float>(i));  // stale angles
    mm.putf(0x7D3190 + 48, 10.0f);
    std::array<std::uint8_t, 64> old_base{};
    std::memcpy(old_base.data(), mm.bytes(0x7D2DA0, 64).data, 64);
    const float place[6] = {1.0f, 2.0f, 3.0f, 0.5f, 0.25f, 0.125f};
    for (std::uint32_t i = 0; i < 6; ++i) mm.putf(0x636048 + 4 * i, place[i]);
    driving::Bytes::store32(c->race.g_7d2e80.data(), 9);
    // The translation is the stage's (10, 0, 0) plus (1, 2, 3); the angles
    // come back as 0.5, 0.25 and 0.125 less one unit in the last place.
    const std::uint32_t base[16] = {0x3f79e459, 0x3de01397, 0xbe400f9d, 0, 0xbb4bfc00, 0x3f5ee884,
                                    0x3efbc59d, 0,          0x3e5e5406, 0xbef57744, 0x3f59ad4d, 0,
                                    0x41300000, 0x40000000, 0x40400000, 0x3f800000};
    const std::uint32_t angles[3] = {0x3f000000, 0x3e800000, 0x3dfffffe};
    test_support::GuestWrites placed;
    placed.bytes(0x7D3130, {old_base.begin(), old_base.end()});
    for (std::uint32_t i = 0; i < 16; ++i) placed.u32(0x7D2DA0 + 4 * i, base[i]);
    for (std::uint32_t i = 0; i < 3; ++i) placed.u32(0x7D3124 + 4 * i, angles[i]);
    const Watch diff = watch();
    with(&stack, [](RaceManagerServices& s, RaceManagerWorld&) { s.pc_44b900(0); });
    EXPECT_TRUE(diff.wrote(placed));
}

// The game flag, the mission flag and the mission record index are read
// where the game keeps them; a fresh context has no mission record.
TEST_F(ManagerFixture, CalleeWordsAtTheirGuestAddresses) {
    EXPECT_EQ(blocks.i32(0x83637C), -1);
    blocks.put8(0x780260, 3);
    blocks.put8(0x836374, 1);
    std::uint32_t flag = 0, mission = 0, record = 7;
    with(nullptr, [&](RaceManagerServices& s, RaceManagerWorld&) {
        flag = s.pc_43f860();
        mission = s.pc_4957f0();
        record = s.pc_495b10();
    });
    EXPECT_EQ(flag, 3u);
    EXPECT_EQ(mission, 1u);
    EXPECT_EQ(record, 0u);  // no index: no record
}

// The records table of code 5: ten entries with times 10, 20, ..., 100.
struct RecordsFixture : ManagerFixture {
    static constexpr std::uint32_t kTable = 0x7B657C + 280 * 5;
    RecordsFixture() {
        blocks.put32(0x656234, 5);
        for (std::uint32_t i = 0; i < 10; ++i) {
            blocks.put8(kTable + 28 * i, static_cast<std::uint8_t>('A' + i));
            blocks.put32(kTable + 28 * i + 20, 10 * (i + 1));
        }
        const char name[] = "ABCDEFGHIJKLMNOPQRS";
        for (std::uint32_t i = 0; i < sizeof name; ++i) blocks.put8(0x7C23E0 + i, static_cast<std::uint8_t>(name[i]));
        blocks.put8(0x7C23FC, 0x42);
        blocks.put8(0x830374, 1);
        blocks.put8(0x655B59, 3);
        platform::native_race_end(*c).map(race_end);
    }
    PcRaceMemory race_end;  // the race end's blocks, where the new-record flag stands
    // Every byte of every entry its own: the name's tail, the spare bytes
    // after +16 and after the flags, so an entry moved or written short shows.
    void fill_entries() {
        for (std::uint32_t i = 0; i < 10; ++i) {
            for (std::uint32_t k = 1; k < 16; ++k) blocks.put8(kTable + 28 * i + k, static_cast<std::uint8_t>('a' + i + k));
            blocks.put8(kTable + 28 * i + 16, static_cast<std::uint8_t>(0x60 + i));
            for (const std::uint32_t k : {17u, 18u, 19u, 24u, 25u, 26u, 27u})
                blocks.put8(kTable + 28 * i + k, static_cast<std::uint8_t>(0x80 + 8 * i + k % 8));
        }
    }
    std::uint32_t insert(std::uint32_t time) {
        m.state.put32(platform::RaceManagerState::kBase + platform::race_manager::kSplit, time);
        return store();
    }
    std::uint32_t store() {
        std::uint32_t got = 0;
        with(nullptr, [&](RaceManagerServices& s, RaceManagerWorld&) { got = s.pc_48b3d0(); });
        return got;
    }
    std::uint32_t time(std::uint32_t i) const { return blocks.u32(kTable + 28 * i + 20); }
    std::vector<std::uint8_t> table() const {
        const auto view = blocks.bytes(kTable, 280);
        return {view.data, view.data + 280};
    }
};

TEST_F(RecordsFixture, AnEqualTimeGoesBeforeTheOldEntryAndEntry9Drops) {
    fill_entries();
    const std::vector<std::uint8_t> before = table();
    // Entries 3 to 8 move down one place over the old entry 9; entry 3 is
    // the new one, cleared, then its name (no zero within 16 bytes: 16
    // copied), +16, the time and the flags.
    std::vector<std::uint8_t> want(before.begin() + 28 * 3, before.begin() + 28 * 9);
    want.insert(want.begin(), 28, 0);
    std::memcpy(want.data(), "ABCDEFGHIJKLMNOP", 16);
    want[16] = 0x42;
    want[20] = 40;  // the time equals the old entry's: the shift shows it
    want[24] = 1 | 3 << 2;
    m.state.put32(platform::RaceManagerState::kBase + platform::race_manager::kSplit, 40);
    const Watch diff = watch();
    const auto end = test_support::GuestDiff::writable(race_end);
    EXPECT_EQ(store(), 40u);
    EXPECT_TRUE(diff.blocks.wrote(test_support::GuestWrites().bytes(kTable + 28 * 3, want)));
    EXPECT_TRUE(diff.map.wrote(test_support::GuestWrites()));
    EXPECT_TRUE(end.wrote(test_support::GuestWrites()));  // not a first place
    EXPECT_EQ(m.accessor_calls, 1u);
}

TEST_F(RecordsFixture, OnlyAFirstPlaceRaisesTheRaceEndsNewRecordFlag) {
    std::uint8_t flag = 0xEE;
    insert(40);
    ASSERT_TRUE(platform::native_race_end_guest_byte(*c, 0x84BCFC, flag));
    EXPECT_EQ(flag, 0);  // placed fourth
    fill_entries();
    const std::vector<std::uint8_t> before = table();
    // Every entry moves down one place; entry 0 is the new one, cleared,
    // then written.
    std::vector<std::uint8_t> want(before.begin(), before.begin() + 28 * 9);
    want.insert(want.begin(), 28, 0);
    std::memcpy(want.data(), "ABCDEFGHIJKLMNOP", 16);
    want[16] = 0x42;
    want[20] = 5;
    want[24] = 1 | 3 << 2;
    m.state.put32(platform::RaceManagerState::kBase + platform::race_manager::kSplit, 5);
    const Watch diff = watch();
    const auto end = test_support::GuestDiff::writable(race_end);
    EXPECT_EQ(store(), 5u);
    EXPECT_TRUE(diff.blocks.wrote(test_support::GuestWrites().bytes(kTable, want)));
    EXPECT_TRUE(diff.map.wrote(test_support::GuestWrites()));
    EXPECT_TRUE(end.wrote(test_support::GuestWrites().u8(0x84BCFC, 1)));
}

TEST_F(RecordsFixture, ATimeBeyondEntry9LeavesTheTableAndAHighCodeDoesNothing) {
    fill_entries();
    const auto split = [&](std::uint32_t t) {
        m.state.put32(platform::RaceManagerState::kBase + platform::race_manager::kSplit, t);
    };
    split(101);
    const Watch beyond = watch();
    const auto beyond_end = test_support::GuestDiff::writable(race_end);
    EXPECT_EQ(store(), 101u);
    EXPECT_TRUE(beyond.wrote(test_support::GuestWrites()));
    EXPECT_TRUE(beyond_end.wrote(test_support::GuestWrites()));
    blocks.put32(0x656234, 60);
    split(5);
    const Watch high = watch();
    const auto high_end = test_support::GuestDiff::writable(race_end);
    EXPECT_EQ(store(), 0u);
    EXPECT_TRUE(high.wrote(test_support::GuestWrites()));
    EXPECT_TRUE(high_end.wrote(test_support::GuestWrites()));
    EXPECT_EQ(m.accessor_calls, 1u);
    blocks.put32(0x656234, 0xFFFFFFFF);  // negative: outside the common save
    const Watch outside = watch();
    const auto outside_end = test_support::GuestDiff::writable(race_end);
    EXPECT_THROW(store(), std::runtime_error);
    EXPECT_TRUE(outside.wrote(test_support::GuestWrites()));
    EXPECT_TRUE(outside_end.wrote(test_support::GuestWrites()));
    EXPECT_EQ(m.missing.at(0x447F60), 1u);
}

// A time past entry 8 and not past entry 9 (at its equality too) takes the
// last place: the nine entries before it stay byte for byte, entry 9 is the
// new one.
TEST_F(RecordsFixture, ATimeUpToEntry9TakesTheLastPlace) {
    fill_entries();
    const std::vector<std::uint8_t> table = this->table();
    for (const std::uint32_t t : {91u, 100u}) {
        SCOPED_TRACE(t);
        std::memcpy(blocks.bytes(kTable, 280).data, table.data(), 280);
        // Entry 9 is the new one, cleared first.
        std::vector<std::uint8_t> want(28, 0);
        std::memcpy(want.data(), "ABCDEFGHIJKLMNOP", 16);
        want[16] = 0x42;
        for (std::uint32_t k = 0; k < 4; ++k) want[20 + k] = static_cast<std::uint8_t>(t >> (8 * k));
        want[24] = 1 | 3 << 2;
        m.state.put32(platform::RaceManagerState::kBase + platform::race_manager::kSplit, t);
        const Watch diff = watch();
        const auto end = test_support::GuestDiff::writable(race_end);
        EXPECT_EQ(store(), t);
        EXPECT_TRUE(diff.blocks.wrote(test_support::GuestWrites().bytes(kTable + 9 * 28, want)));
        EXPECT_TRUE(diff.map.wrote(test_support::GuestWrites()));
        EXPECT_TRUE(end.wrote(test_support::GuestWrites()));
    }
}

TEST_F(ManagerFixture, MissionRecordFaults) {
    EXPECT_EQ(refusal(nullptr, [](RaceManagerServices& s) { s.pc_495b30(); }),
              "PC 495B30: 495B30 without a mission record (the PC reads [0+2C/1C])");
    std::uint32_t word = 1;
    with(nullptr, [&](RaceManagerServices& s, RaceManagerWorld&) { word = s.pc_495b10(); });
    EXPECT_EQ(word, 0u);

    platform::RaceAssetPack pack;
    pack.bytes.assign(4 + 68 * 2, 0);
    pack.records_offset = 4;
    pack.count = 2;
    driving::Bytes::store32(pack.bytes.data() + 4 + 68 + 20, 0x1234);
    c->start.race_pack = &pack;
    driving::Bytes::store32(m.g_83637c.data(), 1);  // guest 0x83637C
    with(nullptr, [&](RaceManagerServices& s, RaceManagerWorld&) { word = s.pc_495b10(); });
    EXPECT_EQ(word, 0x1234u);
    with(nullptr, [&](RaceManagerServices& s, RaceManagerWorld&) { word = s.pc_495b30(); });
    EXPECT_EQ(word, 0u);  // +28 holds no pointer
    driving::Bytes::store32(pack.bytes.data() + 4 + 68 + 28, 0x40);
    EXPECT_EQ(refusal(nullptr, [](RaceManagerServices& s) { s.pc_495b30(); }),
              "PC 495B30: record +1C pointer not relocated");
    // Relocated to the pack's last 28 bytes: the word read is the pack's last.
    driving::Bytes::store32(pack.bytes.data() + 4, 1);  // one relocation, at 8
    driving::Bytes::store32(pack.bytes.data() + 8, 4 + 68 + 28);
    driving::Bytes::store32(pack.bytes.data() + 12, 4 + 68 * 2 - 28);
    driving::Bytes::store32(pack.bytes.data() + 4 + 68 * 2 - 4, 0x5678);
    with(nullptr, [&](RaceManagerServices& s, RaceManagerWorld&) { word = s.pc_495b30(); });
    EXPECT_EQ(word, 0x5678u);
    // Relocated one byte further, its 28 bytes no longer fit the pack.
    driving::Bytes::store32(pack.bytes.data() + 12, 4 + 68 * 2 - 27);
    EXPECT_EQ(refusal(nullptr, [](RaceManagerServices& s) { s.pc_495b30(); }),
              "PC 495B30: record +1C pointer not relocated");
    driving::Bytes::store32(m.g_83637c.data(), 2);
    EXPECT_EQ(refusal(nullptr, [](RaceManagerServices& s) { s.pc_495b10(); }),
              "PC 495B10: mission record 83637C outside Races.bin");
    EXPECT_EQ(refusal(nullptr, [](RaceManagerServices& s) { s.pc_495b30(); }),
              "PC 495B30: mission record 83637C outside Races.bin");
    // No record without an index (below 0), without a pack, or with a pack
    // that holds no bytes, whatever the other two.
    driving::Bytes::store32(m.g_83637c.data(), 1);
    const auto record_word = [&] {
        word = 0xABCD;
        with(nullptr, [&](RaceManagerServices& s, RaceManagerWorld&) { word = s.pc_495b10(); });
        return word;
    };
    EXPECT_EQ(record_word(), 0x1234u);
    driving::Bytes::store32(m.g_83637c.data(), 0x80000001u);
    EXPECT_EQ(record_word(), 0u);
    driving::Bytes::store32(m.g_83637c.data(), 1);
    c->start.race_pack = nullptr;
    EXPECT_EQ(record_word(), 0u);
    platform::RaceAssetPack empty;
    empty.records_offset = 4;
    empty.count = 2;
    c->start.race_pack = &empty;
    EXPECT_EQ(record_word(), 0u);
    c->start.race_pack = nullptr;
}

// ---- status, report and tables

TEST_F(ManagerFixture, StatusLineAndReportByteForByte) {
    using platform::RaceManagerState;
    RaceManagerState& s = m.state;
    m.init_count = 1;
    m.control_count = 2;
    m.display_count = 3;
    m.destroy_count = 4;
    m.skipped_count = 5;
    s.put32(0x7D394C, static_cast<std::uint32_t>(-5));
    s.put32(0x7D39F0, 0x24);
    s.put32(0x7D38E8, 0xAB);
    s.put32(0x7D38F0, 3);
    s.put32(0x7D39DC, 1234);
    s.put32(0x7D3930, 56);
    s.put32(0x7D3884, 7);
    s.put32(0x7D3888, 0x3FC00000);  // 1.5
    s.put8(0x7D399D, 0xFF);
    const std::uint32_t route[5] = {0, 1, 0, 0, 1};
    for (std::uint32_t i = 0; i < 5; ++i) s.put32(0x7D39A0 + 4 * i, route[i]);
    const std::string line =
        "manager init=1 ctl=2 disp=3 dest=4 skipped=5 time7D394C=-5 flags7D39F0=24 lamp7D38E8=ab over7D38F0=3 "
        "total=1234 stage=56 cd=7 avg=1.5 zone=-1 route=01001";
    EXPECT_EQ(platform::native_race_manager_status(*c), line);

    m.frame = 9;
    platform::race_manager_latch(m, 1, "PC 1: x");
    m.routed = {{0x4EF710, 1}, {0x44C2C0, 2}};
    m.first_missing = {{0x47DAC0, 3}, {0x43D470, 4}};
    m.missing = {{0x47DAC0, 2}, {0x43D470, 1}};
    m.skipped = {{0x47DAC0, 2}};
    m.accessor_calls = 6;
    blocks.put32(0x6840EC, 1);
    blocks.put32(0x6840F0, 2);
    blocks.putf(0x6840F4, 0.25f);
    m.value_7de388 = 9;
    blocks.put32(0x7D6764, 10);
    m.byte_84490c = 1;
    EXPECT_EQ(platform::native_race_manager_report(*c),
              line + " LATCHED@9: PC 1: x\n  routed: 44c2c0x2 4ef710x1\n  missing (first frame): 47dac0@3x2(skipped) "
                     "43d470@4x1(fault)\n  accessor calls=6 6840EC=1/2/0.25 7DE388=9 7D6764=10 84490C=1\n");
}

TEST(RaceManagerTables, TimeTablesByKindAndIntoTheAreaGlobals) {
    // Each table carries its kind in every byte.
    test_support::SyntheticImage image;
    for (std::uint32_t k = 0; k < 4; ++k)
        for (std::uint32_t i = 0; i < 450; ++i) image.put8(kTimeTables[k] + i, static_cast<std::uint8_t>(0x10 * k + 1));
    std::string error;
    ASSERT_TRUE(test_support::install_synthetic_image(image.bytes, test_support::synthetic_identity(image.bytes), &error))
        << error;
    std::array<std::uint8_t, 450> out{};
    const std::uint8_t first[8] = {0x01, 0x11, 0x21, 0x31, 0x01, 0x01, 0x01, 0x01};
    for (std::uint32_t kind = 0; kind < 8; ++kind) {
        platform::race_time_table_44c020(kind, out.data());
        EXPECT_EQ(out[0], first[kind]) << kind;
        EXPECT_EQ(out[449], first[kind]) << kind;
    }
    auto c = std::make_unique<NativeRuntimeContext>();
    platform::race_time_table_44c020(*c, 2);
    PcRaceMemory& mm = platform::native_race_area_memory(*c);
    EXPECT_EQ(mm.u8(0x7D2E98), 0x21);
    EXPECT_EQ(mm.u8(0x7D2E98 + 449), 0x21);
    EXPECT_EQ(mm.u8(0x7D2E98 + 450), 0);
}

}  // namespace
