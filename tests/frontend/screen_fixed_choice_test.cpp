// The fixed-choice screens: the constructed bytes against the screens'
// layout, the item each init starts on from the owner's menu memory word,
// kind 1 forgetting kind 2's item, the record manager reset of every kind-2
// init, the prompts of kind 1, the suspends and the refusals they report.
#include "frontend/frontend_fixed_choice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "frontend/frontend_record_manager.h"

namespace {

using namespace velora::platform;
using velora::driving::Bytes;
using u32 = std::uint32_t;

constexpr std::size_t kMemory = 0x20C;  // the owner's menu memory word

// Copies the four bytes with memcpy, since an offset into a byte vector need not be aligned for a
// u32. There is no bounds check, so o + 4 must not pass the end of the vector.
u32 word_of(const std::vector<std::uint8_t>& bytes, std::size_t o) {
    u32 v;
    std::memcpy(&v, bytes.data() + o, 4);
    return v;
}

// One request seen by the call service. The defaulted comparison lets a test compare whole lists,
// so order, argument count and values all have to match.
struct Call {
    u32 routine;
    std::vector<u32> args;
    bool operator==(const Call&) const = default;
};

// The services point into this object (ui, owner, the two pools and the rig itself as user), so a
// Rig has to stay where it was built while a test runs.
struct Rig {
    std::unique_ptr<FrontendSprites> sprites = std::make_unique<FrontendSprites>();
    std::unique_ptr<FrontendRecordManager> records = std::make_unique<FrontendRecordManager>();
    FrontendUiResources ui;
    std::vector<std::uint8_t> owner = std::vector<std::uint8_t>(4096, 0);
    std::vector<std::uint8_t> screen = std::vector<std::uint8_t>(340, 0);
    std::vector<Call> calls;
    u32 refuse = 0;  // a routine the call service refuses
    FixedChoiceServices services;

    // Uses EXPECT because the ASSERT macros return from the function, which a constructor does not
    // allow. The bank gets 0xDE entries so that 0xDD, the higher of the two scenes, is still a
    // valid index.
    Rig() {
        // Bank 0x44 holds the scenes of both item tables (0xDD and 0x17).
        EXPECT_TRUE(sprites->bind_timing(0x44, std::vector<FrontendSpriteTiming>(0xDE, {101, 0, 64, 48, 0})));
        ui.sprites = sprites.get();
        services.ui = &ui;
        services.step = 0.5f;
        services.owner = Bytes(owner.data(), owner.size());
        services.records = records.get();
        services.user = this;
        // A lambda without captures converts to a plain function pointer, so the rig comes back
        // through user. The call is recorded before the refusal is decided, so refused routines
        // appear in calls too.
        services.call = [](void* user, u32 routine, const u32* args, std::size_t count) {
            auto& rig = *static_cast<Rig*>(user);
            rig.calls.push_back({routine, std::vector<u32>(args, args + count)});
            return routine != rig.refuse;
        };
    }
    Bytes view() { return Bytes(screen.data(), screen.size()); }
    // A failed ASSERT here leaves only this helper; the calling test goes on with the screen as it
    // is.
    void construct(u32 kind) {
        u32 input = 0;
        ASSERT_TRUE(fixed_choice_construct(screen.data(), screen.size(), kind, input));
    }
    void memory(u32 value) { std::memcpy(owner.data() + kMemory, &value, 4); }
    u32 memory() const { return word_of(owner, kMemory); }
    // The selected item, read as signed. It lies inside the carousel block that the suspend test
    // ticks, which starts at 0x34.
    std::int32_t item() const { return static_cast<std::int32_t>(word_of(screen, 0xE8)); }
    u32 resource_handle() const { return word_of(screen, 0x38 + 8); }
};

// The 0xAA fill exposes any stray write. The expected image keeps 0xAA at 0x04, at 0x34 and from
// 0xD8 (0x38 + 160) to the end, so the item word at 0xE8 has no usable value until an init sets
// it.
TEST(FixedChoiceConstruct, WritesTheBaseTheVtableTheCarouselResourceAndTheCodeOnly) {
    for (const u32 kind : {1u, 2u}) {
        std::vector<std::uint8_t> bytes(340, 0xAA);
        u32 input = 0;
        ASSERT_TRUE(fixed_choice_construct(bytes.data(), bytes.size(), kind, input));
        EXPECT_EQ(input, 12u);  // the base's resting input action

        std::vector<std::uint8_t> expected(340, 0xAA);
        const u32 vtable = kind == 1 ? 0x5C95CC : 0x5C966C;
        std::memcpy(expected.data() + 0x00, &vtable, 4);
        std::memcpy(expected.data() + 0x08, &kind, 4);
        std::memset(expected.data() + 0x0C, 0, 0x34 - 0x0C);
        // Built by the same constructor over the same fill, so bytes the resource constructor
        // leaves alone match as well.
        ASSERT_TRUE(title_ui_resource_construct_465160(expected.data() + 0x38, 160));
        EXPECT_EQ(bytes, expected) << "kind " << kind;
        EXPECT_EQ(word_of(bytes, 0x38 + 8), 0xFFFFFFFFu);  // the resource holds no sprite
    }
}

// 340 bytes is the exact minimum. A refusal must come before the first write: the storage keeps
// its fill and input keeps 7, which differs from the 12 that a successful construct stores.
TEST(FixedChoiceConstruct, RefusesShortStorageAndOtherKinds) {
    std::vector<std::uint8_t> bytes(340, 0xAA);
    u32 input = 7;
    EXPECT_FALSE(fixed_choice_construct(bytes.data(), 339, 1, input));
    EXPECT_FALSE(fixed_choice_construct(bytes.data(), 340, 3, input));
    EXPECT_FALSE(fixed_choice_construct(nullptr, 340, 1, input));
    EXPECT_EQ(bytes, std::vector<std::uint8_t>(340, 0xAA));
    EXPECT_EQ(input, 7u);
}

// Kind 1's item sits in bits 2 to 4 of the memory word and kind 2's in bits 5 to 7. For 0xEC the
// low field is 3, so item 3 is chosen, and clearing the upper field leaves 0x0C.
TEST(FixedChoiceInit, KindOneStartsOnTheRememberedItemAndForgetsKindTwos) {
    struct Case {
        u32 memory;
        std::int32_t item;
        u32 after;
    };
    const Case cases[] = {
        {0x00, 0, 0x00},          {0x04, 1, 0x04},   {0x10, 4, 0x10},
        {0x14, 0, 0x14},          {0x18, 0, 0x18},   {0x1C, 0, 0x1C},  // 5 to 7 name no item
        {0xE0 | 0x0C, 3, 0x0C},   {0x103, 0, 0x103},                   // other bits stay
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.construct(1);
        // Both result fields are dirtied first, so the zeros checked below must come from the init
        // and not from the rig's zeroed storage.
        rig.screen[0x14C] = 1;
        std::memcpy(rig.screen.data() + 0x150, "\x05\0\0\0", 4);
        rig.memory(c.memory);
        EXPECT_TRUE(fixed_choice_init(rig.view(), 1, rig.services)) << c.memory;
        EXPECT_EQ(rig.item(), c.item) << c.memory;
        EXPECT_EQ(rig.memory(), c.after) << c.memory;
        EXPECT_EQ(rig.screen[0x14C], 0);
        EXPECT_EQ(word_of(rig.screen, 0x150), 0u);
        EXPECT_EQ(word_of(rig.screen, 0x34), 0x5C9530u);  // the kind-1 table
        EXPECT_EQ(rig.services.missing, 0u);
    }
}

// Kind 2's field does not count straight up: values 1, 2, 4 and 6 give items 1 to 4, the rest item
// 0. So 0x80 is field value 4 and gives item 3, while 0xA0 is 5 and gives item 0.
TEST(FixedChoiceInit, KindTwoDecodesItsItemAndKeepsItsResult) {
    struct Case {
        u32 bits;
        std::int32_t item;
    };
    const Case cases[] = {{0x00, 0}, {0x20, 1}, {0x40, 2}, {0x60, 0}, {0x80, 3}, {0xA0, 0}, {0xC0, 4}, {0xE0, 0}};
    for (const Case& c : cases) {
        Rig rig;
        rig.construct(2);
        rig.screen[0x14C] = 1;
        std::memcpy(rig.screen.data() + 0x150, "\x02\0\0\0", 4);
        // 0x10 is a remembered item of kind 1. It must neither affect kind 2's choice nor be lost
        // from the word.
        rig.memory(c.bits | 0x10);
        EXPECT_TRUE(fixed_choice_init(rig.view(), 2, rig.services)) << c.bits;
        EXPECT_EQ(rig.item(), c.item) << c.bits;
        EXPECT_EQ(rig.memory(), c.bits | 0x10) << c.bits;
        EXPECT_EQ(rig.screen[0x14C], 0);
        // Unlike kind 1, which zeroes this word, a kind-2 init leaves it in place and clears only
        // the byte at 0x14C.
        EXPECT_EQ(word_of(rig.screen, 0x150), 2u);
        EXPECT_EQ(word_of(rig.screen, 0x34), 0x5C95E8u);  // the kind-2 table
        EXPECT_TRUE(rig.calls.empty());
    }
}

TEST(FixedChoiceInit, OpeningKindOneMakesKindTwoStartOnItsFirstItem) {
    Rig rig;
    rig.construct(1);
    std::vector<std::uint8_t> second(340, 0);
    u32 input = 0;
    ASSERT_TRUE(fixed_choice_construct(second.data(), second.size(), 2, input));
    // 0xC8 remembers item 4 for kind 2 and item 2 for kind 1. The first init cuts the word to
    // 0x08, so the second, sharing the same owner, finds its field empty and starts on item 0.
    rig.memory(0xC0 | 0x08);
    ASSERT_TRUE(fixed_choice_init(rig.view(), 1, rig.services));
    ASSERT_TRUE(fixed_choice_init(Bytes(second.data(), second.size()), 2, rig.services));
    EXPECT_EQ(word_of(second, 0xE8), 0u);
    EXPECT_EQ(rig.item(), 2);
}

TEST(FixedChoiceInit, KindOneShowsItsPrompts) {
    Rig rig;
    rig.construct(1);
    ASSERT_TRUE(fixed_choice_init(rig.view(), 1, rig.services));
    const std::vector<Call> expected = {
        {0x442F20, {1, 1}},
        {0x447000, {1, 0}},
        {0x440EA0, {4, 661, 0x8000, 663, 0x4000, 666, 8, 662}},
    };
    EXPECT_EQ(rig.calls, expected);
}

// The middle one of the three prompt requests is refused. Three recorded calls show that the last
// still went out, and item 2 (0x08 >> 2) shows that the selection was set regardless.
TEST(FixedChoiceInit, ARefusedStepIsReportedAndTheLaterStepsStillRun) {
    Rig rig;
    rig.construct(1);
    rig.refuse = 0x447000;
    rig.memory(0x08);
    EXPECT_FALSE(fixed_choice_init(rig.view(), 1, rig.services));
    EXPECT_EQ(rig.services.missing, 0x447000u);
    EXPECT_EQ(rig.calls.size(), 3u);
    EXPECT_EQ(rig.item(), 2);

    Rig quiet;
    quiet.construct(1);
    // With no call service every prompt fails, yet missing names the first: later failures do not
    // overwrite it.
    quiet.services.call = nullptr;
    EXPECT_FALSE(fixed_choice_init(quiet.view(), 1, quiet.services));
    EXPECT_EQ(quiet.services.missing, 0x442F20u);  // the first one it could not reach
}

TEST(FixedChoiceInit, EveryKindTwoInitResetsTheRecordManager) {
    Rig rig;
    rig.construct(2);
    for (int round = 0; round < 3; ++round) {
        // The count is made nonzero again in each round; otherwise a reset done only by the first
        // init would pass the later rounds too.
        const u32 queued = 9;
        std::memcpy(rig.records->manager.data() + kRecordSlotCount, &queued, 4);
        ASSERT_TRUE(fixed_choice_init(rig.view(), 2, rig.services));
        EXPECT_EQ(word_of(rig.records->manager, kRecordSlotCount), 0u) << round;
        // Covered by a deeper screen, then on top again.
        ASSERT_TRUE(fixed_choice_suspend(rig.view(), 2, rig.services));
    }
}

// A missing record manager costs only the reset, which is reported by its routine. The item is
// still decoded: 0x80 gives 3.
TEST(FixedChoiceInit, KindTwoWithoutTheRecordManagerStillOpensAndReportsTheReset) {
    Rig rig;
    rig.construct(2);
    rig.services.records = nullptr;
    rig.memory(0x80);
    EXPECT_FALSE(fixed_choice_init(rig.view(), 2, rig.services));
    EXPECT_EQ(rig.services.missing, 0x4940D0u);
    EXPECT_EQ(rig.item(), 3);
}

TEST(FixedChoiceInit, RefusesAShortScreenAnOwnerWithoutItsMemoryWordAndOtherKinds) {
    Rig rig;
    rig.construct(1);
    EXPECT_THROW(fixed_choice_init(Bytes(rig.screen.data(), 339), 1, rig.services), std::out_of_range);
    // One byte short: the word occupies 0x20C to 0x20F, so the owner needs 0x210 bytes and gets
    // 0x20F.
    rig.services.owner = Bytes(rig.owner.data(), kMemory + 3);
    EXPECT_THROW(fixed_choice_init(rig.view(), 1, rig.services), std::out_of_range);
    // The owner is still too short here, so getting invalid_argument shows that the kind is
    // checked before the memory word is reached.
    EXPECT_THROW(fixed_choice_init(rig.view(), 3, rig.services), std::invalid_argument);
    EXPECT_THROW(fixed_choice_suspend(rig.view(), 0, rig.services), std::invalid_argument);
}

TEST(FixedChoiceSuspend, ReleasesTheCarouselAndKindOneClearsItsChoice) {
    for (const u32 kind : {1u, 2u}) {
        Rig rig;
        rig.construct(kind);
        ASSERT_TRUE(fixed_choice_init(rig.view(), kind, rig.services));
        FrontendCarouselServices carousel{&rig.ui, 0.5f, 0, nullptr, nullptr};
        // The carousel block is 280 bytes from 0x34 and so ends at 0x14C, just before the choice
        // byte. The tick gives the resource a sprite, without which the release would have nothing
        // to show.
        ASSERT_TRUE(frontend_carousel_tick_51be30(Bytes(rig.screen.data() + 0x34, 280), fixed_choice_table(kind),
                                                  carousel));
        // Kept now because the suspend overwrites the handle, and the pool slot is looked up by it
        // afterwards.
        const u32 sprite = rig.resource_handle();
        ASSERT_NE(sprite, 0xFFFFFFFFu);
        rig.screen[0x14C] = 1;
        EXPECT_TRUE(fixed_choice_suspend(rig.view(), kind, rig.services));
        EXPECT_EQ(rig.resource_handle(), 0xFFFFFFFFu);
        EXPECT_EQ(rig.sprites->get(sprite)->in_use, 0);
        EXPECT_EQ(rig.screen[0x14C], kind == 1 ? 0 : 1);
    }
}

// The release cannot run without the UI and is reported as 0x51BC30, but kind 1's choice byte is
// cleared all the same.
TEST(FixedChoiceSuspend, WithoutUiResourcesReportsTheRelease) {
    Rig rig;
    rig.construct(1);
    rig.screen[0x14C] = 1;
    rig.services.ui = nullptr;
    EXPECT_FALSE(fixed_choice_suspend(rig.view(), 1, rig.services));
    EXPECT_EQ(rig.services.missing, 0x51BC30u);
    EXPECT_EQ(rig.screen[0x14C], 0);
}

}  // namespace
