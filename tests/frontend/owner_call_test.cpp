// The frontend owner call by x86 address: the owner routines on the owner
// object (overlay, stack top, state-pair stack, rebuild of the stack), the
// UI resource methods on records in the network play's memory, the command
// interpreter step and its missing-routine rule, the widget base routines
// with their trace, and the text and sprite layer.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "frontend/frontend_screen_lists.h"
#include "glue_services_fixture.h"
#include "widget_fixture.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora;
using namespace velora::glue_fixture;

using OwnerCall = GlueServices;
using driving::Bytes;

constexpr u32 kNone = 0xFFFFFFFF;
constexpr u32 kOverlay = 0x73000011;  // a screen of class 49
constexpr u32 kBase = 0x10000;        // a widget base in the network memory

unsigned call(World& w, u32 routine, u32 self, std::vector<u32> args, u32& out) {
    return platform::native_frontend_owner_call(*w.context, routine, self, args.data(), args.size(), out);
}

struct Row {
    const char* name;
    u32 routine;
    std::vector<u32> args;
    std::function<void(World&)> setup;
    unsigned answer;
    u32 out;
    std::function<void(World&)> check;
};

void overlay_up(World& w) {
    w.screen(kOverlay, 49);
    w.put(ol::kOverlay, kOverlay);
    w.byte(ol::kOverlayUp) = 1;
}

// The factory makes the rebuild's four root screens (classes 0, 1, 6 and 8),
// the last one `last` (0: not made).
void welcome_screens_made(World& w, u32 last = 0x73000016) {
    w.makes(0, 0x73000001);
    w.makes(1, 0x73000003);
    w.makes(6, 0x73000015);
    if (last != 0) w.makes(8, last);
}

void pair_depth(World& w, std::int8_t depth) {
    w.byte(ol::kPairDepth) = static_cast<std::uint8_t>(depth);
    w.byte(ol::kPairFirst + depth) = 1;
    w.byte(ol::kPairSecond + depth) = 1;
}

TEST_F(OwnerCall, OwnerRoutinesByAddress) {
    const auto nothing = [](World&) {};
    const Row rows[] = {
        {"0x441300 with 83 closes the overlay whatever its class", 0x441300, {83}, overlay_up, 1, 1,
         [](World& w) {
             EXPECT_EQ(w.word(ol::kOverlay), 0u);
             EXPECT_EQ(w.byte(ol::kOverlayUp), 0);
             EXPECT_TRUE(w.logged("slot 16 73000011"));
         }},
        {"0x441300 with the overlay's class closes it", 0x441300, {49}, overlay_up, 1, 1,
         [](World& w) { EXPECT_EQ(w.byte(ol::kOverlayUp), 0); }},
        {"0x441300 with another class leaves it", 0x441300, {48}, overlay_up, 1, 0,
         [](World& w) {
             EXPECT_EQ(w.word(ol::kOverlay), kOverlay);
             EXPECT_EQ(w.byte(ol::kOverlayUp), 1);
         }},
        {"0x441300 with 83 and no overlay up", 0x441300, {83}, nothing, 1, 1, nothing},
        {"0x441300 without its argument", 0x441300, {}, overlay_up, 0, 0,
         [](World& w) { EXPECT_EQ(w.byte(ol::kOverlayUp), 1); }},
        {"0x4412C0 the overlay's class", 0x4412C0, {}, overlay_up, 1, 49, nothing},
        {"0x4412C0 without an overlay up", 0x4412C0, {}, [](World& w) { w.put(ol::kOverlay, kOverlay); }, 1, 83,
         nothing},
        {"0x4412C0 with the overlay-up byte but no overlay", 0x4412C0, {}, [](World& w) { w.byte(ol::kOverlayUp) = 1; },
         1, 83, nothing},
        {"0x4412F0 the overlay-up byte", 0x4412F0, {}, overlay_up, 1, 1, nothing},
        {"0x442EF0 the class of the top screen", 0x442EF0, {},
         [](World& w) {
             w.screen(0x73000001, 0);
             w.screen(0x73000008, 58);
             w.stack({0x73000001, 0x73000008});
         },
         1, 58, nothing},
        {"0x442EF0 on an empty stack", 0x442EF0, {}, nothing, 1, 83, nothing},
        {"0x442EF0 at the deepest level", 0x442EF0, {},
         [](World& w) {
             w.screen(0x73000008, 58);
             w.put(ol::kStack + 4 * 128, 0x73000008);
             w.owner().puti(ol::kStackDepth, 128);
         },
         1, 58, nothing},
        {"0x440E00 sets the class word", 0x440E00, {12}, nothing, 1, 0,
         [](World& w) { EXPECT_EQ(w.word(ol::kClass), 12u); }},
        {"0x440E00 without its argument", 0x440E00, {}, nothing, 0, 0,
         [](World& w) { EXPECT_EQ(w.word(ol::kClass), 0u); }},
        {"0x440E10 pushes the state-pair stack", 0x440E10, {}, [](World& w) { pair_depth(w, 3); }, 1, 0,
         [](World& w) {
             EXPECT_EQ(w.byte(ol::kPairDepth), 4);
             EXPECT_EQ(w.byte(ol::kPairFirst + 4), 1);
             EXPECT_EQ(w.byte(ol::kPairSecond + 4), 1);
             EXPECT_TRUE(w.logged("command 446FC0 @1308"));
         }},
        {"0x440E10 at depth 32 changes nothing and answers 1", 0x440E10, {},
         [](World& w) {
             pair_depth(w, 32);
             w.command_refusal = 0x446FC0;
         },
         1, 0,
         [](World& w) {
             EXPECT_EQ(w.byte(ol::kPairDepth), 32);
             EXPECT_TRUE(w.log.empty());
         }},
        {"0x440E10 whose command refuses answers 0", 0x440E10, {},
         [](World& w) {
             pair_depth(w, 3);
             w.command_refusal = 0x446FC0;
         },
         0, 0, [](World& w) { EXPECT_EQ(w.s.event.missing, 0x446FC0u); }},
        {"0x440E60 pops the state-pair stack", 0x440E60, {},
         [](World& w) {
             pair_depth(w, 3);
             w.put(ol::kSlotsLevel, 2);
         },
         1, 0,
         [](World& w) {
             EXPECT_EQ(w.byte(ol::kPairDepth), 2);
             EXPECT_EQ(w.byte(ol::kPairFirst + 3), 0);
             EXPECT_EQ(w.word(ol::kSlotsLevel), 1u);
         }},
        {"0x440E60 on an empty state-pair stack", 0x440E60, {}, [](World& w) { w.put(ol::kSlotsLevel, 2); }, 1, 0,
         [](World& w) { EXPECT_EQ(w.word(ol::kSlotsLevel), 2u); }},
        {"0x442F20 stores the pair at the current level", 0x442F20, {1, 0x101},
         [](World& w) { w.byte(ol::kPairDepth) = 2; }, 1, 0,
         [](World& w) {
             EXPECT_EQ(w.byte(ol::kPairFirst + 2), 1);
             EXPECT_EQ(w.byte(ol::kPairSecond + 2), 1);
         }},
        {"0x440F70 with two arguments", 0x440F70, {1, 2}, nothing, 0, 0, nothing},
        {"0x444780 opens the overlay of a class", 0x444780, {49},
         [](World& w) { w.makes(49, kOverlay); }, 1, 0,
         [](World& w) {
             EXPECT_EQ(w.word(ol::kOverlay), kOverlay);
             EXPECT_EQ(w.byte(ol::kOverlayUp), 1);
         }},
        {"0x444780 whose factory makes nothing leaves the overlay word clear", 0x444780, {49},
         [](World& w) { w.put(ol::kOverlay, kOverlay); }, 1, 0,
         [](World& w) {
             EXPECT_EQ(w.word(ol::kOverlay), 0u);
             EXPECT_EQ(w.byte(ol::kOverlayUp), 0);
         }},
        {"0x4459F0 with the low byte set pushes class 46", 0x4459F0, {0x101},
         [](World& w) { w.makes(46, 0x7300012E); }, 1, 0x7300012E,
         [](World& w) { EXPECT_EQ(w.owner().i32(ol::kStackDepth), 1); }},
        {"0x4459F0 with the low byte clear opens class 46", 0x4459F0, {0x100},
         [](World& w) { w.makes(46, 0x7300012E); }, 1, 0,
         [](World& w) {
             EXPECT_EQ(w.owner().i32(ol::kStackDepth), 0);
             EXPECT_EQ(w.word(ol::kOverlay), 0x7300012Eu);
         }},
        {"0x4440F0 makes the class the callback list", 0x4440F0, {58},
         [](World& w) { w.makes(58, 0x73000008); }, 1, 0x73000008,
         [](World& w) { EXPECT_EQ(w.owner().i32(ol::kListCount), 1); }},
        {"0x4440F0 with the class listed", 0x4440F0, {58},
         [](World& w) {
             w.screen(0x73000008, 58);
             w.put(ol::kList, 0x73000008);
             w.owner().puti(ol::kListCount, 1);
         },
         1, 0, [](World& w) { EXPECT_EQ(w.s.service.stack_missing, 0u); }},
        {"0x4440F0 with the class the 32nd listed", 0x4440F0, {59},
         [](World& w) {
             w.screen(0x73000008, 58);
             w.screen(0x73000009, 59);
             for (std::size_t i = 0; i < 31; ++i) w.put(ol::kList + 4 * i, 0x73000008);
             w.put(ol::kList + 4 * 31, 0x73000009);
             w.owner().puti(ol::kListCount, 32);
         },
         1, 0, [](World& w) { EXPECT_EQ(w.s.service.stack_missing, 0u); }},
        {"0x4440F0 with another class listed", 0x4440F0, {59},
         [](World& w) {
             w.screen(0x73000008, 58);
             w.put(ol::kList, 0x73000008);
             w.owner().puti(ol::kListCount, 1);
         },
         0, 0, [](World& w) { EXPECT_EQ(w.s.service.stack_missing, 0x4440F0u); }},
        {"0x4440F0 whose init refuses empties the list again", 0x4440F0, {58},
         [](World& w) {
             w.makes(58, 0x73000008);
             w.init_answers[0x73000008] = 0;
         },
         1, 0,
         [](World& w) {
             EXPECT_EQ(w.owner().i32(ol::kListCount), 0);
             EXPECT_EQ(w.word(ol::kList), 0u);
         }},
        {"0x43FA00 at 60 Hz answers 1", 0x43FA00, {}, [](World& w) { w.context->words.word_43fa00 = 3; }, 1, 1,
         nothing},
        {"0x4440F0 whose factory makes nothing leaves the list empty", 0x4440F0, {58}, nothing, 1, 0,
         [](World& w) {
             EXPECT_EQ(w.owner().i32(ol::kListCount), 0);
             EXPECT_EQ(w.word(ol::kList), 0u);
         }},
        {"0x444B20 over a stack deeper than 128", 0x444B20, {0, 0, 0},
         [](World& w) { w.owner().puti(ol::kStackDepth, 129); }, 0, 0,
         [](World& w) { EXPECT_EQ(w.owner().i32(ol::kStackDepth), 129); }},
        {"0x442EC0 the previous state's class", 0x442EC0, {}, nothing, 1, 83, nothing},
        {"0x443040 the last state's class", 0x443040, {}, nothing, 1, 83, nothing},
        {"0x441130 latches the transition towards 1.0", 0x441130, {}, nothing, 1, 0,
         [](World& w) {
             EXPECT_EQ(w.byte(610), 1);  // latched
             EXPECT_EQ(w.owner().f32(620), 1.0f);
         }},
        {"a routine nobody answers", 0x440000, {}, nothing, 0, 0, nothing},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        World w;
        r.setup(w);
        u32 out = 0xDEAD;
        EXPECT_EQ(call(w, r.routine, platform::kFrontendOwnerGuest, r.args, out), r.answer);
        EXPECT_EQ(out, r.out);
        r.check(w);
    }
}

// The owner's stack depth and callback list count come from the guest's
// bytes: one outside the range the owner holds is a fault thrown to the
// caller, not a read or a write past the owner's arrays.
TEST_F(OwnerCall, AStackDepthOrListCountOutsideTheOwnersRangeIsAFault) {
    struct Case {
        const char* name;
        u32 routine;
        std::vector<u32> args;
        std::size_t at;
        std::int32_t value;
    };
    const Case cases[] = {
        {"top class below an empty stack", 0x442EF0, {}, ol::kStackDepth, -1},
        {"top class past the deepest level", 0x442EF0, {}, ol::kStackDepth, 129},
        {"a negative callback list", 0x4440F0, {58}, ol::kListCount, -1},
        {"a callback list past 32", 0x4440F0, {58}, ol::kListCount, 33},
        {"a rebuild over a negative depth", 0x444B20, {0, 0, 0}, ol::kStackDepth, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        welcome_screens_made(w);
        w.owner().puti(c.at, c.value);
        u32 out = 0;
        EXPECT_THROW(call(w, c.routine, platform::kFrontendOwnerGuest, c.args, out), std::out_of_range);
        EXPECT_EQ(w.owner().i32(c.at), c.value);
    }
}

TEST_F(OwnerCall, TheCommandStepRestoresTheMissingWordOnlyWhenNothingWasRefused) {
    struct Case {
        const char* name;
        u32 refusal;
        unsigned answer;
        u32 missing_after;
    };
    const Case cases[] = {{"served: the earlier word comes back", 0, 1, 0x4E8780},
                          {"refused: the refused routine stays", 0x465860, 0, 0x465860}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        w.s.event.missing = 0x4E8780;
        w.command_refusal = c.refusal;
        w.command_result = 77;
        u32 out = 0;
        // 0x440EA0 runs on the embedded slots block; the others at `self`.
        EXPECT_EQ(call(w, 0x440EA0, platform::kFrontendOwnerGuest + 8, {1, 2}, out), c.answer);
        EXPECT_EQ(out, 77u);
        EXPECT_EQ(w.s.event.missing, c.missing_after);
        EXPECT_TRUE(w.logged("command 440EA0 @1308 1 2"));
        call(w, 0x446FC0, platform::kFrontendOwnerGuest + 1308, {}, out);
        EXPECT_TRUE(w.logged("command 446FC0 @1308"));
    }
    // Outside the owner's page the routines are not commands.
    World w;
    u32 out = 0;
    EXPECT_EQ(call(w, 0x446FC0, platform::kFrontendOwnerGuest + platform::kFrontendOwnerPage, {}, out), 0u);
    EXPECT_TRUE(w.log.empty());
    // In it, the initialise and the block's range from 0x446A80 to 0x4470F0
    // are; the addresses just outside the range are not.
    for (const u32 routine : {0x446A7Cu, 0x4470F4u}) {
        EXPECT_EQ(call(w, routine, platform::kFrontendOwnerGuest + 1308, {}, out), 0u) << std::hex << routine;
        EXPECT_TRUE(w.log.empty()) << std::hex << routine;
    }
    for (const u32 routine : {0x442AC0u, 0x446A80u, 0x4470F0u}) {
        EXPECT_EQ(call(w, routine, platform::kFrontendOwnerGuest + 1308, {}, out), 1u) << std::hex << routine;
        char line[40];
        std::snprintf(line, sizeof line, "command %X @1308", routine);
        EXPECT_TRUE(w.logged(line)) << line;
    }
}

TEST_F(OwnerCall, TheRebuildOfTheStackFromTheWelcomeScreens) {
    struct Case {
        const char* name;
        std::vector<u32> args;  // keep top, refresh, drop overlay
        u32 class_word;
        std::int32_t depth;
        std::vector<u32> table;  // state table words 12, 16, 20, 24
        bool up = true;          // the overlay shown
    };
    const Case cases[] = {
        {"an empty stack refreshed writes the table only", {0, 1, 1}, 0, 0, {0, 1, 6, 8}},
        {"kept top, the fourth code is left out", {1, 1, 0}, 0, 0, {0, 1, 6, 83}},
        {"class word set: code 7", {0, 1, 0}, 1, 0, {0, 1, 6, 7}},
        {"the drop asked with no overlay shown", {0, 1, 1}, 0, 0, {0, 1, 6, 8}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        w.put(ol::kClass, c.class_word);
        w.put(ol::kFlags, 0x1F);
        overlay_up(w);
        if (!c.up) w.byte(ol::kOverlayUp) = 0;
        u32 out = 0;
        EXPECT_EQ(call(w, 0x444B20, platform::kFrontendOwnerGuest, c.args, out), 1u);
        EXPECT_EQ(w.owner().i32(ol::kStackDepth), c.depth);
        for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(w.word(ol::kStateTable + 4 * i), c.table[i]);
        EXPECT_EQ(w.word(ol::kFlags), 0x3u | 4u);
        EXPECT_EQ(w.word(ol::kCommit), 1u);
        EXPECT_EQ(w.byte(ol::kOverlayUp), c.args[2] != 0 || !c.up ? 0 : 1);
        EXPECT_EQ(w.word(ol::kOverlay), c.args[2] != 0 && c.up ? 0u : kOverlay);
        EXPECT_EQ(w.logged("slot 16 73000011"), c.args[2] != 0 && c.up);
        // The snapshot holds object bytes 4..531: the table starts at its byte 8.
        u32 first = 0;
        std::memcpy(&first, w.s.service.runtime_snapshot.data() + 8 + 4, 4);
        EXPECT_EQ(first, 1u);
    }
}

TEST_F(OwnerCall, TheRebuildOfAFullStackReleasesItAndPushesTheWelcomeScreens) {
    World w;
    w.screen(0x73000009, 59);
    w.screen(0x7300000A, 10);
    w.stack({0x73000009, 0x7300000A});
    pair_depth(w, 2);
    welcome_screens_made(w);
    u32 out = 0;
    EXPECT_EQ(call(w, 0x444B20, platform::kFrontendOwnerGuest, {0, 0, 0}, out), 1u);
    EXPECT_TRUE(w.logged("slot 16 7300000A"));
    EXPECT_TRUE(w.logged("slot 16 73000009"));
    EXPECT_EQ(w.owner().i32(ol::kStackDepth), 4);
    EXPECT_EQ(w.word(ol::kStack + 4), 0x73000001u);
    EXPECT_EQ(w.word(ol::kStack + 16), 0x73000016u);
    EXPECT_TRUE(w.logged("slot 4 73000016"));
    EXPECT_TRUE(w.logged("command 446FC0 @1308"));
    EXPECT_EQ(w.word(ol::kCommit), 1u);
}

// The full stack's rebuild by its three flags: a kept top pushes only the
// three first roots, the drop takes a shown overlay down (released) after
// the stack, and neither touches the other's part.
TEST_F(OwnerCall, TheRebuildOfAFullStackByItsFlags) {
    struct Case {
        const char* name;
        std::vector<u32> args;  // keep top, refresh, drop overlay
        std::int32_t depth;
        bool overlay_dropped;
        bool up = true;  // the overlay shown
    };
    const Case cases[] = {
        {"kept top: three roots", {1, 0, 0}, 3, false},
        {"dropped overlay", {0, 0, 1}, 4, true},
        {"kept top and dropped overlay", {1, 0, 1}, 3, true},
        {"refreshed", {0, 1, 0}, 4, false},
        {"the drop asked with no overlay shown", {0, 0, 1}, 4, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        w.screen(0x73000009, 59);
        w.stack({0x73000009});
        pair_depth(w, 1);
        overlay_up(w);
        if (!c.up) w.byte(ol::kOverlayUp) = 0;
        welcome_screens_made(w);
        u32 out = 0;
        EXPECT_EQ(call(w, 0x444B20, platform::kFrontendOwnerGuest, c.args, out), 1u);
        EXPECT_TRUE(w.logged("slot 16 73000009"));
        EXPECT_EQ(w.owner().i32(ol::kStackDepth), c.depth);
        EXPECT_EQ(w.word(ol::kStack + 12), 0x73000015u);
        EXPECT_EQ(w.word(ol::kStack + 16), c.depth == 4 ? 0x73000016u : 0u);
        EXPECT_EQ(w.byte(ol::kOverlayUp), c.overlay_dropped || !c.up ? 0 : 1);
        EXPECT_EQ(w.word(ol::kOverlay), c.overlay_dropped ? 0u : kOverlay);
        EXPECT_EQ(w.logged("slot 16 73000011"), c.overlay_dropped);
    }
}

// A last root screen the factory could not make leaves no screen on top:
// nothing is initialised and no header is opened for it, the layout words
// staying as they were; a made one is opened as ever.
TEST_F(OwnerCall, TheRebuildOpensNoLayoutWhenTheLastRootScreenWasNotMade) {
    for (const u32 last : {0u, 0x73000016u}) {
        SCOPED_TRACE(last);
        World w;
        welcome_screens_made(w, last);
        w.put(ol::kHeaderRequested, 0x5A5A5A5A);
        u32 out = 0;
        EXPECT_EQ(call(w, 0x444B20, platform::kFrontendOwnerGuest, {0, 0, 0}, out), 1u);
        EXPECT_EQ(w.owner().i32(ol::kStackDepth), 4);
        EXPECT_EQ(w.word(ol::kStack + 16), last);
        EXPECT_EQ(w.logged("slot 4 0"), false);
        EXPECT_EQ(w.logged("slot 4 73000016"), last != 0);
        if (last == 0) EXPECT_EQ(w.word(ol::kHeaderRequested), 0x5A5A5A5Au);
        else EXPECT_NE(w.word(ol::kHeaderRequested), 0x5A5A5A5Au);
    }
}

// The rebuild's last push of the state-pair stack runs up to depth 31: the
// level it raises to takes the old top's flags (at 31 the 33rd first flag,
// which is the second stack's level 0) and the embedded slots are pushed;
// at 32 neither happens. Each of the four root screens made pushes a level
// of its own first, so the rebuild starts four below the depth of its last
// push. The target level starts at 7 so that a copy shows.
TEST_F(OwnerCall, TheRebuildPushesTheStatePairStackUpToDepth31) {
    struct Case {
        std::int8_t at_last_push;
        std::uint8_t after;
        bool pushed;
    };
    for (const Case c : {Case{30, 31, true}, Case{31, 32, true}, Case{32, 32, false}}) {
        SCOPED_TRACE(static_cast<int>(c.at_last_push));
        World w;
        pair_depth(w, static_cast<std::int8_t>(c.at_last_push - 4));
        const std::size_t first = ol::kPairFirst + static_cast<std::size_t>(c.at_last_push) + 1;
        const std::size_t second = ol::kPairSecond + static_cast<std::size_t>(c.at_last_push) + 1;
        if (c.pushed) w.byte(first) = w.byte(second) = 7;
        welcome_screens_made(w);
        u32 out = 0;
        EXPECT_EQ(call(w, 0x444B20, platform::kFrontendOwnerGuest, {0, 0, 0}, out), 1u);
        EXPECT_EQ(w.byte(ol::kPairDepth), c.after);
        EXPECT_EQ(w.logged("command 446FC0 @1308"), c.pushed);
        if (!c.pushed) continue;
        EXPECT_EQ(w.byte(first), 1);
        EXPECT_EQ(w.byte(second), 1);
    }
}

// The release of each screen pops its state-pair level; the rebuild pops no
// further level of its own, so what it leaves is what it left over an empty
// stack, one level lower per released screen.
TEST_F(OwnerCall, TheRebuildPopsOneStatePairLevelPerReleasedScreen) {
    const auto rebuilt_depth = [](std::size_t screens) {
        World w;
        const u32 handles[2] = {0x73000009, 0x7300000A};
        for (std::size_t i = 0; i < screens; ++i) {
            w.screen(handles[i], i == 0 ? 59 : 10);
            w.put(ol::kStack + 4 * (i + 1), handles[i]);
        }
        w.owner().puti(ol::kStackDepth, static_cast<std::int32_t>(screens));
        pair_depth(w, 5);
        welcome_screens_made(w);
        u32 out = 0;
        EXPECT_EQ(call(w, 0x444B20, platform::kFrontendOwnerGuest, {0, 0, 0}, out), 1u);
        return static_cast<int>(w.byte(ol::kPairDepth));
    };
    const int empty = rebuilt_depth(0);
    EXPECT_EQ(rebuilt_depth(1), empty - 1);
    EXPECT_EQ(rebuilt_depth(2), empty - 2);
}

// --- The UI resource methods -------------------------------------------------------

TEST_F(OwnerCall, TheUiResourceMethodsWorkOnRecordsOfTheNetworkMemory) {
    World w;
    u32 out = 0;
    EXPECT_EQ(call(w, 0x465160, 0x20000, {}, out), 0u);  // no record there
    w.views[0x20000] = std::vector<std::uint8_t>(160, 0xAA);
    EXPECT_EQ(call(w, 0x465160, 0x20000, {}, out), 1u);
    EXPECT_EQ(Bytes(w.views[0x20000].data(), 160).u32(8), kNone);
    // 0x465770: the colour word of the record's sprite slot.
    Bytes(w.views[0x20000].data(), 160).put32(8, 5);
    EXPECT_EQ(call(w, 0x465770, 0x20000, {0x80FF0000}, out), 1u);
    EXPECT_EQ(w.s.sprites.get(5)->colour, 0x80FF0000u);
    Bytes(w.views[0x20000].data(), 160).put32(8, 1344);
    EXPECT_EQ(call(w, 0x465770, 0x20000, {0x1}, out), 1u);
    // 0x4652E0 answers ready in `out`; a request with missing words is
    // refused and stored.
    EXPECT_EQ(call(w, 0x4652E0, 0x20000, {}, out), 1u);
    EXPECT_EQ(call(w, 0x465860, 0x20000, {1, 2}, out), 0u);
    EXPECT_EQ(w.s.event.missing, 0x465860u);
}

// --- The widget base -----------------------------------------------------------------

TEST_F(OwnerCall, TheInputActionIsTracedUnlessItIsTheNoAction) {
    platform::frontend_owner_trace().screens = true;
    struct Case {
        const char* name;
        std::uint32_t buttons;
        u32 action;
        std::string printed;
        bool trace = true;
    };
    const Case cases[] = {
        {"no input: action 12, not traced", 0, 12, ""},
        {"confirm: action 0, traced", 0x1, 0, "[screen] input 00010000 action 0 ok 1\n"},
        {"back: action 1, traced", 0x8, 1, "[screen] input 00010000 action 1 ok 1\n"},
        {"back with the trace off: not traced", 0x8, 1, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::frontend_owner_trace().screens = c.trace;
        World w;
        w.views[kBase] = std::vector<std::uint8_t>(52, 0);
        w.s.event.input.buttons = c.buttons;
        u32 out = 0;
        testing::internal::CaptureStdout();
        const unsigned answer = call(w, 0x48F5F0, kBase, {}, out);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        EXPECT_EQ(answer, 1u);
        EXPECT_EQ(out, c.action);
        EXPECT_EQ(w.s.screens.input_word, c.action);
    }
    platform::frontend_owner_trace().screens = false;
}

TEST_F(OwnerCall, TheWidgetBaseConstructAndDestroy) {
    World w;
    u32 out = 0;
    EXPECT_EQ(call(w, 0x48F4D0, kBase, {}, out), 0u);  // no view
    w.views[kBase] = std::vector<std::uint8_t>(52, 0xAA);
    EXPECT_EQ(call(w, 0x48F480, kBase, {}, out), 1u);
    EXPECT_EQ(Bytes(w.views[kBase].data(), 52).u32(0), 0x5C18C8u);
    EXPECT_EQ(Bytes(w.views[kBase].data(), 52).u32(12), 0u);
    EXPECT_EQ(w.s.screens.input_word, 12u);
    Bytes(w.views[kBase].data(), 52).put32(0, 0x5C0000);
    EXPECT_EQ(call(w, 0x48F4D0, kBase, {}, out), 1u);
    EXPECT_EQ(Bytes(w.views[kBase].data(), 52).u32(0), 0x5C18C8u);
}

// --- The text and sprite layer ------------------------------------------------------------

TEST_F(OwnerCall, TheTextLayerWords) {
    World w;
    platform::FrontendFontPack fonts;
    auto& t = w.s.service;
    u32 out = 0;
    EXPECT_EQ(call(w, 0x42CA60, 0, {9}, out), 0u);  // no font table
    w.s.font_pack = &fonts;
    EXPECT_EQ(call(w, 0x42CA60, 0, {10}, out), 0u);
    t.text_scale[0] = 3.0f;
    EXPECT_EQ(call(w, 0x42CA60, 0, {9}, out), 1u);
    EXPECT_EQ(t.font, 9u);
    EXPECT_EQ(t.text_scale[0], 1.0f);
    EXPECT_EQ(t.text_ready, 1u);
    call(w, 0x42CC00, 0, {0x12345, 0x10002}, out);
    EXPECT_EQ(t.cursor_x, 0x2345);
    EXPECT_EQ(t.cursor_line_x, 0x2345);
    EXPECT_EQ(t.cursor_y, 2);
    call(w, 0x42CC60, 0, {std::bit_cast<u32>(0.0f), std::bit_cast<u32>(0.5f)}, out);
    EXPECT_EQ(t.text_scale[0], 1.0f);
    EXPECT_EQ(t.text_scale[1], 0.5f);
    call(w, 0x42CC60, 0, {std::bit_cast<u32>(-0.0f), std::bit_cast<u32>(2.0f)}, out);
    EXPECT_EQ(t.text_scale[0], 1.0f);
    call(w, 0x42C820, 0, {10, 300}, out);
    EXPECT_EQ(t.clip_start, 10);
    EXPECT_EQ(t.clip_end, 300);
    call(w, 0x42C840, 0, {}, out);
    EXPECT_EQ(t.clip_start, 0);
    EXPECT_EQ(t.clip_end, 640);
    call(w, 0x42CCA0, 0, {0xFF112233}, out);
    call(w, 0x42CCB0, 0, {14}, out);
    EXPECT_EQ(t.text_colour, 0xFF112233u);
    EXPECT_EQ(t.text_mode, 14u);
    EXPECT_EQ(call(w, 0x429810, 0, {}, out), 0u);
    EXPECT_EQ(call(w, 0x429810, 0, {4}, out), 1u);
    EXPECT_EQ(t.sprite_pause, 4u);
}

// Each routine of the text, sprite and owner layers one stack word short
// of what it takes answers 0 and changes none of the layer's words, lists
// or the owner; a missing word array counts as no words.
TEST_F(OwnerCall, RoutinesShortOfTheirWordsAnswer0AndChangeNothing) {
    struct Case {
        u32 routine;
        std::size_t words;
    };
    const Case cases[] = {
        {0x4249F0, 1}, {0x4294C0, 3}, {0x429810, 1}, {0x42C360, 1}, {0x42C370, 1}, {0x42C820, 2},
        {0x42CA60, 1}, {0x42CC00, 2}, {0x42CC60, 2}, {0x42CCA0, 1}, {0x42CCB0, 1}, {0x42CDD0, 1},
        {0x429530, 5}, {0x42D280, 6}, {0x42D300, 9}, {0x42EFA0, 1}, {0x42FC90, 1}, {0x440E00, 1},
        {0x440F70, 3}, {0x442F20, 2}, {0x4440F0, 1}, {0x444780, 1}, {0x444B20, 3}, {0x4459F0, 1},
        {0x441300, 1},
    };
    platform::FrontendFontPack fonts = widget_fixture::font_pack();
    for (const Case& c : cases) {
        World w;
        w.s.context = w.context.get();
        w.s.font_pack = &fonts;
        w.s.service.font = 9;
        w.context->session.effect.user = &w;
        w.context->session.effect.play = [](void*, u32) { return true; };
        overlay_up(w);
        w.screen(0x73000001, 0, 0);
        w.stack({0x73000001});
        const std::vector<std::uint8_t> owner_before(w.owner().data, w.owner().data + w.owner().size);
        const platform::NativeFrontendServiceWords before = w.s.service;
        const std::vector<u32> args(c.words, 0x3F800000);
        for (const bool no_array : {false, true}) {
            u32 out = 0;
            const unsigned answer = no_array ? platform::native_frontend_owner_call(*w.context, c.routine, 0, nullptr,
                                                                                    c.words, out)
                                             : platform::native_frontend_owner_call(*w.context, c.routine, 0,
                                                                                    args.data(), c.words - 1, out);
            EXPECT_EQ(answer, 0u) << std::hex << c.routine << (no_array ? " without words" : " one word short");
            EXPECT_EQ(out, 0u) << std::hex << c.routine;
        }
        const auto& t = w.s.service;
        EXPECT_EQ(t.sprite_pause, before.sprite_pause) << std::hex << c.routine;
        EXPECT_EQ(t.text_ready, before.text_ready) << std::hex << c.routine;
        EXPECT_EQ(t.text_drawn, before.text_drawn) << std::hex << c.routine;
        EXPECT_EQ(t.font, before.font) << std::hex << c.routine;
        EXPECT_EQ(t.text_scale[0], before.text_scale[0]) << std::hex << c.routine;
        EXPECT_EQ(t.text_scale[1], before.text_scale[1]) << std::hex << c.routine;
        EXPECT_EQ(t.text_colour, before.text_colour) << std::hex << c.routine;
        EXPECT_EQ(t.text_mode, before.text_mode) << std::hex << c.routine;
        EXPECT_EQ(t.clip_start, before.clip_start) << std::hex << c.routine;
        EXPECT_EQ(t.clip_end, before.clip_end) << std::hex << c.routine;
        EXPECT_EQ(t.cursor_x, before.cursor_x) << std::hex << c.routine;
        EXPECT_EQ(t.cursor_y, before.cursor_y) << std::hex << c.routine;
        const auto& lists = platform::native_frontend_lists(*w.context);
        EXPECT_TRUE(lists.glyphs.empty()) << std::hex << c.routine;
        EXPECT_TRUE(lists.images.empty()) << std::hex << c.routine;
        EXPECT_TRUE(lists.icons.empty()) << std::hex << c.routine;
        EXPECT_TRUE(std::equal(owner_before.begin(), owner_before.end(), w.owner().data)) << std::hex << c.routine;
        EXPECT_TRUE(w.log.empty()) << std::hex << c.routine << ": " << w.log.front();
    }
}

// The menu sound goes to the host's effect hook, whose refusal is the
// answer; without a hook nothing plays. The volume routines need the title
// widgets.
TEST_F(OwnerCall, TheMenuSoundAndTheVolumeAnswerWhatTheirHooksAnswer) {
    struct Sounds {
        std::vector<u32> played;
        bool accept = true;
    } sounds;
    World w;
    u32 out = 0;
    EXPECT_EQ(call(w, 0x4249F0, 0, {5}, out), 0u);
    w.context->session.effect.user = &sounds;
    w.context->session.effect.play = [](void* user, u32 sound) {
        auto& self = *static_cast<Sounds*>(user);
        self.played.push_back(sound);
        return self.accept;
    };
    EXPECT_EQ(call(w, 0x4249F0, 0, {5}, out), 1u);
    sounds.accept = false;
    EXPECT_EQ(call(w, 0x4249F0, 0, {6}, out), 0u);
    EXPECT_EQ(sounds.played, (std::vector<u32>{5, 6}));
    EXPECT_EQ(call(w, 0x42EFA0, 0, {3}, out), 0u);
    EXPECT_EQ(call(w, 0x42FC90, 0, {3}, out), 0u);
}

// The remaining text and sprite words: the text-ready word, a width asked
// without a font, a scale that keeps its other axis, a sprite draw joining
// the icons only when the frontend layer can take it.
TEST_F(OwnerCall, TheTextReadyWordTheScaleAndTheSpriteDraw) {
    World w;
    auto& t = w.s.service;
    u32 out = 0;
    EXPECT_EQ(call(w, 0x42C360, 0, {5}, out), 1u);
    EXPECT_EQ(t.text_ready, 5u);
    EXPECT_EQ(call(w, 0x42C370, 0, {0x830C20}, out), 0u);  // no font chosen
    t.text_scale[1] = 0.75f;
    EXPECT_EQ(call(w, 0x42CC60, 0, {std::bit_cast<u32>(2.0f), std::bit_cast<u32>(0.0f)}, out), 1u);
    EXPECT_EQ(t.text_scale[0], 2.0f);
    EXPECT_EQ(t.text_scale[1], 0.75f);
    auto& icons = platform::native_frontend_lists(*w.context).icons;
    // Scene 0x13A of pack 0x2C at (10, 20) on layer 5, frame 0.
    EXPECT_EQ(call(w, 0x429530, 0, {0x2C013A, std::bit_cast<u32>(10.0f), std::bit_cast<u32>(20.0f), 5, 0}, out), 1u);
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].scene, 0x13A);
    EXPECT_EQ(icons[0].tag, 0x2C);
    EXPECT_EQ(icons[0].layer, 5u);
    // Layer 21 lies above the frontend layer's: answered, but not drawn.
    EXPECT_EQ(call(w, 0x429530, 0, {0x2C013A, std::bit_cast<u32>(10.0f), std::bit_cast<u32>(20.0f), 21, 0}, out), 1u);
    EXPECT_EQ(icons.size(), 1u);
}

// The embedded slots block's level decrement on the block inside the owner:
// the level goes down by one where a whole block lies at the offset, and a
// block that would run past the owner's page is refused.
TEST_F(OwnerCall, TheSlotsBlocksLevelDecrementStaysInsideTheOwner) {
    World w;
    u32 out = 0;
    const u32 owner = platform::kFrontendOwnerGuest;
    w.put(1308 + 1032, 3);
    EXPECT_EQ(call(w, 0x4464F0, owner + 1308, {}, out), 1u);
    EXPECT_EQ(w.word(1308 + 1032), 2u);
    const u32 last = 4096 - 1036;
    w.put(last + 1032, 3);
    EXPECT_EQ(call(w, 0x4464F0, owner + last, {}, out), 1u);
    EXPECT_EQ(w.word(last + 1032), 2u);
    EXPECT_EQ(call(w, 0x4464F0, owner + last + 4, {}, out), 0u);
    EXPECT_EQ(call(w, 0x4464F0, owner + 4095, {}, out), 0u);
}

TEST_F(OwnerCall, ListImagesTakeTheirArgumentWords) {
    World w;
    u32 out = 0;
    EXPECT_EQ(call(w, 0x42D280, 0, {1, 2, 3, 4, 5}, out), 0u);
    EXPECT_EQ(call(w, 0x42D280, 0, {1, 2, 3, 4, 5, 6}, out), 1u);
    EXPECT_EQ(call(w, 0x42D300, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9}, out), 1u);
    const auto& images = platform::native_frontend_lists(*w.context).images;
    ASSERT_EQ(images.size(), 2u);
    // In the list image's own order (the 2D pass reads it so): image,
    // colour, x, y, frame, depth; kind, image, colour, x, y, width, height,
    // layer.
    EXPECT_EQ(images[0].routine, 0x42D280u);
    EXPECT_EQ(images[0].args, (std::array<u32, 9>{0, 1, 6, 2, 3, 4, 0, 0, 5}));
    EXPECT_EQ(images[1].routine, 0x42D300u);
    EXPECT_EQ(images[1].args, (std::array<u32, 9>{1, 2, 9, 3, 4, 0, 5, 6, 8}));
}

TEST_F(OwnerCall, TheHalfSizeOfASpriteScene) {
    struct Case {
        const char* name;
        u32 scene;
        u32 out;
        std::map<u32, u32> written;
    };
    const Case cases[] = {
        {"a failing bank scene: out -1, still served", 0x2C0009, kNone, {}},
        {"each extent truncated, then halved", 0x2C0000, 0,
         {{0x30000, std::bit_cast<u32>(100.5f)}, {0x30004, std::bit_cast<u32>(60.0f)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        ASSERT_TRUE(w.s.sprites.bind_timing(0x2C, {platform::FrontendSpriteTiming{10, 0, 201.9f, 120.0f, 0}}));
        u32 out = 0;
        EXPECT_EQ(call(w, 0x4294C0, 0, {c.scene, 0x30000, 0x30004}, out), 1u);
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(w.words, c.written);
    }
}

TEST_F(OwnerCall, TheNetworkTextDrawsInTheCurrentFont) {
    World w;
    platform::FrontendFontPack fonts = velora::widget_fixture::font_pack();
    w.strings[0x40000] = "AB C";
    u32 out = 0;
    EXPECT_EQ(call(w, 0x42CDD0, 0, {0x40000}, out), 0u);  // no font yet
    w.s.font_pack = &fonts;
    call(w, 0x42CA60, 0, {9}, out);
    call(w, 0x42CC00, 0, {20, 30}, out);
    EXPECT_EQ(call(w, 0x42CDD0, 0, {0x40000, 1, 2}, out), 1u);
    const auto& glyphs = platform::native_frontend_lists(*w.context).glyphs;
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_EQ(glyphs[0].x, 20.0f);
    EXPECT_EQ(glyphs[2].x, 50.0f);
    EXPECT_EQ(w.s.service.text_drawn, 1u);
    EXPECT_EQ(call(w, 0x42C370, 0, {0x40000}, out), 1u);
    EXPECT_EQ(out, 40u);
    // A current font past the pack's ten draws nothing and measures nothing.
    w.s.service.font = 10;
    EXPECT_EQ(call(w, 0x42CDD0, 0, {0x40000}, out), 0u);
    EXPECT_EQ(glyphs.size(), 3u);
    out = 0xDEAD;
    EXPECT_EQ(call(w, 0x42C370, 0, {0x40000}, out), 0u);
    EXPECT_EQ(out, 0u);
}

// The text trace prints every 200th draw, from the first; off, none.
TEST_F(OwnerCall, TheNetworkTextTracePrintsEvery200thDraw) {
    struct Case {
        bool trace;
        std::uint32_t calls_before;
        bool printed;
    };
    for (const Case c : {Case{true, 0, true}, Case{true, 199, false}, Case{true, 400, true}, Case{false, 200, false}}) {
        SCOPED_TRACE(testing::Message() << c.trace << " " << c.calls_before);
        World w;
        platform::FrontendFontPack fonts = velora::widget_fixture::font_pack();
        w.strings[0x40000] = "AB C";
        w.s.font_pack = &fonts;
        u32 out = 0;
        call(w, 0x42CA60, 0, {9}, out);
        call(w, 0x42CC00, 0, {20, 30}, out);
        w.s.service.text_draw_calls = c.calls_before;
        platform::frontend_owner_trace().text = c.trace;
        testing::internal::CaptureStdout();
        EXPECT_EQ(call(w, 0x42CDD0, 0, {0x40000}, out), 1u);
        const std::string printed = testing::internal::GetCapturedStdout();
        platform::frontend_owner_trace().text = false;
        EXPECT_EQ(printed.rfind("[nettext] 'AB C' at 20,30 colour FFFFFFFF", 0) == 0, c.printed) << printed;
        EXPECT_EQ(printed.empty(), !c.printed) << printed;
        EXPECT_EQ(w.s.service.text_draw_calls, c.calls_before + 1);
    }
}

// The network text is cut to the clip span 0x42C820 set, as the glyph
// routine cuts it: whole texel columns outside the span are dropped, a
// glyph with nothing left is not drawn, and the cursor moves on as before.
// "AB C" at x 20 in font 9: glyphs of 8 texels every 10 pixels, the space
// drawing none.
TEST_F(OwnerCall, TheNetworkTextIsCutToTheClipSpan) {
    struct Case {
        const char* name;
        u32 left, right;
        std::vector<float> x;
        std::vector<std::int32_t> widths;
    };
    const Case cases[] = {
        {"the whole screen", 0, 640, {20.0f, 30.0f, 50.0f}, {8, 8, 8}},
        {"cut at both ends", 24, 54, {24.0f, 30.0f, 50.0f}, {4, 8, 4}},
        {"the first glyph wholly left of it", 31, 640, {31.0f, 50.0f}, {7, 8}},
        {"an empty span", 300, 300, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        platform::FrontendFontPack fonts = velora::widget_fixture::font_pack();
        w.strings[0x40000] = "AB C";
        w.s.font_pack = &fonts;
        u32 out = 0;
        call(w, 0x42CA60, 0, {9}, out);
        call(w, 0x42CC00, 0, {20, 30}, out);
        call(w, 0x42C820, 0, {c.left, c.right}, out);
        EXPECT_EQ(call(w, 0x42CDD0, 0, {0x40000}, out), 1u);
        const auto& glyphs = platform::native_frontend_lists(*w.context).glyphs;
        ASSERT_EQ(glyphs.size(), c.x.size());
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            EXPECT_EQ(glyphs[i].x, c.x[i]) << i;
            EXPECT_EQ(glyphs[i].cell_x1 - glyphs[i].cell_x0, c.widths[i]) << i;
        }
    }
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
