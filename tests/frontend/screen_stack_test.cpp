// The frontend owner's screen stack over a fake owner object and screens
// that record every slot they are asked for: push, pop, unwind and the
// closing of the overlays, with their order of slots 16, 4 and 0, and the
// depth word the stack refuses to follow out of its 128 levels.
#include "frontend/frontend_stack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/object_records.h"

namespace {

using namespace velora::platform;
using velora::driving::Bytes;
using u32 = std::uint32_t;
namespace ol = velora::driving::owner_layout;

// Screens are plain handle numbers with no object behind them, so the log is the only trace of
// what was done to one. Entries read "create <class>", "<slot> <handle>" or "release <handle>",
// and comparing the whole list checks both the order and that nothing extra ran.
struct Screens {
    std::vector<std::uint8_t> owner = std::vector<std::uint8_t>(4096, 0);
    std::map<u32, u32> classes;  // handle -> class
    std::map<u32, u32> answers;  // handle -> init answer (1 when absent)
    std::map<u32, u32> made;     // class -> handle the create gives
    std::vector<std::string> log;

    // The returned services keep a pointer to this object as their state, so it must stay in place
    // and alive while they are used.
    FrontendStackServices services() {
        FrontendStackServices s;
        s.state = this;
        s.create = [](void* st, u32 cls) {
            auto& z = *static_cast<Screens*>(st);
            z.log.push_back("create " + std::to_string(cls));
            const auto it = z.made.find(cls);
            // A class without an entry in made yields handle 0, which the push takes as no screen.
            return it == z.made.end() ? 0u : it->second;
        };
        s.call_virtual = [](void* st, u32 handle, u32 slot) {
            auto& z = *static_cast<Screens*>(st);
            z.log.push_back(std::to_string(slot) + " " + std::to_string(handle));
            // Only the init slot has a scripted answer. The others are logged and answer 0.
            if (slot != screen_slot::kInit) return 0u;
            const auto it = z.answers.find(handle);
            return it == z.answers.end() ? 1u : it->second;
        };
        s.release = [](void* st, u32 handle) {
            static_cast<Screens*>(st)->log.push_back("release " + std::to_string(handle));
        };
        s.class_of = [](void* st, u32 handle) {
            auto& z = *static_cast<Screens*>(st);
            const auto it = z.classes.find(handle);
            // A handle without a class answers 83, a class no test here unwinds to, so it cannot
            // match by accident.
            return it == z.classes.end() ? 83u : it->second;
        };
        return s;
    }
    Bytes view() { return Bytes(owner.data(), owner.size()); }
    u32 word(std::size_t o) const {
        u32 v;
        std::memcpy(&v, owner.data() + o, 4);
        return v;
    }
    void put(std::size_t o, u32 v) { std::memcpy(owner.data() + o, &v, 4); }
    std::int32_t depth() const { return static_cast<std::int32_t>(word(ol::kStackDepth)); }
    // Levels count from 1, so the depth is also the number of the top level: with depth 2 the top
    // handle lies at kStack + 8.
    u32 level(int n) const { return word(ol::kStack + 4 * static_cast<std::size_t>(n)); }
    // Screens 100 + i of class i, stacked bottom first.
    void stack(const std::vector<u32>& handles) {
        for (std::size_t i = 0; i < handles.size(); ++i) {
            put(ol::kStack + 4 * (i + 1), handles[i]);
            // A zero handle makes an empty level: it gets no class but still counts in the depth.
            // Other handles must be 100 or more, or the unsigned subtraction wraps.
            if (handles[i] != 0) classes[handles[i]] = handles[i] - 100;
        }
        put(ol::kStackDepth, static_cast<u32>(handles.size()));
    }
};

using Log = std::vector<std::string>;

TEST(ScreenStack, PushSuspendsTheTopThenInitialisesTheNewScreen) {
    Screens z;
    z.made[5] = 105;
    // At depth 0 there is no top to suspend, so the log holds no slot 16.
    EXPECT_EQ(frontend_push_444fe0(z.view(), 5, z.services()), 105u);
    EXPECT_EQ(z.log, (Log{"create 5", "4 105"}));
    EXPECT_EQ(z.depth(), 1);
    EXPECT_EQ(z.level(1), 105u);

    z.log.clear();
    z.made[6] = 106;
    EXPECT_EQ(frontend_push_444fe0(z.view(), 6, z.services()), 106u);
    // The create comes before the suspend, so a failed create can leave the old top running.
    EXPECT_EQ(z.log, (Log{"create 6", "16 105", "4 106"}));
    EXPECT_EQ(z.depth(), 2);
    EXPECT_EQ(z.level(2), 106u);
}

TEST(ScreenStack, PushDestroysAScreenWhoseInitRefusesAndKeepsTheStack) {
    Screens z;
    z.stack({100});
    // This marks the word of level 2, where the new screen would go, to show that a refused push
    // does not write it.
    z.put(ol::kStack + 8, 0xDEAD);
    z.made[7] = 107;
    // 0x100 is nonzero as a word but its low byte is 0, so it counts as a refusal.
    z.answers[107] = 0x100;  // only the low byte counts
    EXPECT_EQ(frontend_push_444fe0(z.view(), 7, z.services()), 0u);
    // The refused screen gets slot 0 directly and does not pass through the release service.
    EXPECT_EQ(z.log, (Log{"create 7", "16 100", "4 107", "0 107"}));
    EXPECT_EQ(z.depth(), 1);
    EXPECT_EQ(z.level(2), 0xDEADu);
}

TEST(ScreenStack, PushOfAClassNothingIsMadeForRunsNoSlot) {
    Screens z;
    z.stack({100});
    EXPECT_EQ(frontend_push_444fe0(z.view(), 9, z.services()), 0u);
    EXPECT_EQ(z.log, (Log{"create 9"}));
    EXPECT_EQ(z.depth(), 1);
}

TEST(ScreenStack, PopReleasesTheTopAndInitialisesTheScreenBelowAgain) {
    Screens z;
    z.stack({100, 101, 102});
    EXPECT_TRUE(frontend_pop_444f40(z.view(), z.services()));
    EXPECT_EQ(z.log, (Log{"release 102", "4 101"}));
    EXPECT_EQ(z.depth(), 2);

    z.log.clear();
    z.answers[100] = 0;
    z.stack({100, 101});
    EXPECT_FALSE(frontend_pop_444f40(z.view(), z.services()));  // the init below refused
    EXPECT_EQ(z.log, (Log{"release 101", "4 100"}));
    // The refusal does not undo the pop: 101 is gone and the depth has already dropped from 2 to
    // 1.
    EXPECT_EQ(z.depth(), 1);

    z.log.clear();
    // Screen 100 still has a scripted init answer of 0, yet the pop succeeds because it is only
    // released, not initialised.
    EXPECT_TRUE(frontend_pop_444f40(z.view(), z.services()));  // the last screen: nothing below
    EXPECT_EQ(z.log, (Log{"release 100"}));
    EXPECT_EQ(z.depth(), 0);

    z.log.clear();
    EXPECT_FALSE(frontend_pop_444f40(z.view(), z.services()));  // empty
    EXPECT_TRUE(z.log.empty());
    EXPECT_EQ(z.depth(), 0);
}

TEST(ScreenStack, PopClosesTheOverlaysBeforeItReleasesTheTop) {
    Screens z;
    z.stack({100, 101});
    z.put(ol::kChild, 201);
    z.owner[ol::kChildUp] = 1;
    z.put(ol::kOverlay, 202);
    z.owner[ol::kOverlayUp] = 1;
    EXPECT_TRUE(frontend_pop_444f40(z.view(), z.services()));
    // The child goes first, then the overlay, then the top of the stack, and only then is the
    // screen below initialised.
    EXPECT_EQ(z.log, (Log{"release 201", "release 202", "release 101", "4 100"}));
    EXPECT_EQ(z.word(ol::kChild), 0u);
    EXPECT_EQ(z.word(ol::kOverlay), 0u);
    EXPECT_EQ(z.owner[ol::kChildUp], 0);
    EXPECT_EQ(z.owner[ol::kOverlayUp], 0);
}

TEST(ScreenStack, UnwindReleasesDownToTheClassAndInitialisesIt) {
    Screens z;
    z.stack({100, 101, 102, 103});
    // Class 1 is screen 101 at level 2, so levels 4 and 3 are released from the top down and the
    // depth becomes 2.
    EXPECT_TRUE(frontend_unwind_4448c0(z.view(), 1, z.services()));
    EXPECT_EQ(z.log, (Log{"release 103", "release 102", "4 101"}));
    EXPECT_EQ(z.depth(), 2);
}

TEST(ScreenStack, UnwindTakesTheHighestScreenOfTheClassAndSkipsEmptyLevels) {
    Screens z;
    z.stack({100, 101, 0, 103});
    z.classes[103] = 0;  // a second screen of class 0, on top
    z.classes[101] = 0;
    EXPECT_TRUE(frontend_unwind_4448c0(z.view(), 0, z.services()));
    EXPECT_TRUE(z.log.empty());  // the top has the class: nothing to release
    EXPECT_EQ(z.depth(), 4);

    // With 103 back in class 3 the search passes level 4 and the empty level 3 and stops at 101 on
    // level 2. Screen 100 below is of class 0 too, but the higher match wins.
    z.classes[103] = 3;
    EXPECT_TRUE(frontend_unwind_4448c0(z.view(), 0, z.services()));
    EXPECT_EQ(z.log, (Log{"release 103", "4 101"}));  // level 3 held no screen
    EXPECT_EQ(z.depth(), 2);
}

TEST(ScreenStack, UnwindToAClassNotOnTheStackChangesNothing) {
    Screens z;
    z.stack({100, 101, 102});
    // Comparing the whole owner catches a write to any word, not just to the depth.
    const auto before = z.owner;
    EXPECT_FALSE(frontend_unwind_4448c0(z.view(), 40, z.services()));
    EXPECT_TRUE(z.log.empty());
    EXPECT_EQ(z.owner, before);
}

TEST(ScreenStack, ClosingTheOverlaysReleasesOnlyScreensThatAreUp) {
    Screens z;
    // A handle alone does not make a screen count as up; the flag byte decides, and here the
    // handle survives the close.
    z.put(ol::kChild, 201);  // its up byte is clear: left alone
    z.put(ol::kOverlay, 202);
    z.owner[ol::kOverlayUp] = 1;
    z.owner[ol::kPairDepth] = 3;
    frontend_close_overlays_4430b0(z.view(), z.services());
    EXPECT_EQ(z.log, (Log{"release 202"}));
    EXPECT_EQ(z.word(ol::kChild), 201u);
    EXPECT_EQ(z.word(ol::kOverlay), 0u);
    EXPECT_EQ(z.owner[ol::kOverlayUp], 0);
    // The services' release drops the screen's state level itself; the
    // close does not drop another.
    EXPECT_EQ(z.owner[ol::kPairDepth], 3);

    z.log.clear();
    z.put(ol::kOverlay, 0);
    z.owner[ol::kOverlayUp] = 1;  // up with no screen: only the flag goes
    frontend_close_overlays_4430b0(z.view(), z.services());
    EXPECT_TRUE(z.log.empty());
    EXPECT_EQ(z.owner[ol::kOverlayUp], 0);
}

TEST(ScreenStack, ADepthOutsideTheStackIsRefusedBeforeAnythingRuns) {
    // The values are one below the range, one above it and the largest signed depth.
    for (const std::int32_t bad : {-1, 129, 0x7FFFFFFF}) {
        Screens z;
        // The class can be created, so a push that ran the create before checking the depth would
        // show in the log.
        z.made[5] = 105;
        z.put(ol::kStackDepth, static_cast<u32>(bad));
        EXPECT_THROW(frontend_push_444fe0(z.view(), 5, z.services()), std::out_of_range) << bad;
        EXPECT_THROW(frontend_pop_444f40(z.view(), z.services()), std::out_of_range) << bad;
        EXPECT_THROW(frontend_unwind_4448c0(z.view(), 5, z.services()), std::out_of_range) << bad;
        EXPECT_TRUE(z.log.empty()) << bad;
    }
    Screens full;
    full.made[5] = 105;
    // 128 is a valid depth, but a push would need level 129, so it is refused before the create.
    full.put(ol::kStackDepth, 128);
    EXPECT_THROW(frontend_push_444fe0(full.view(), 5, full.services()), std::out_of_range);
    EXPECT_TRUE(full.log.empty());
}

TEST(ScreenStack, MissingServicesMakeNothingAndRefuseTheInit) {
    Screens z;
    z.stack({100, 101});
    const FrontendStackServices none;
    EXPECT_EQ(frontend_push_444fe0(z.view(), 5, none), 0u);
    // The depth still drops from 2 to 1 although the result is false.
    EXPECT_FALSE(frontend_pop_444f40(z.view(), none));  // the init below cannot run
    EXPECT_EQ(z.depth(), 1);
    EXPECT_FALSE(frontend_unwind_4448c0(z.view(), 0, none));  // no class is known
}

}  // namespace
