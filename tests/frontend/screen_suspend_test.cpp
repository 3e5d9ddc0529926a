// The suspends of the welcome, categories and missions screens: what the
// welcome releases while its animation is up and the prompt pair it always
// leaves, and the UI resource records of the two category screens, each
// reset in place with the rest of the object left alone.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "frontend/frontend_category_screens.h"
#include "frontend/frontend_welcome.h"
#include "runtime/service_hole.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using velora::driving::Bytes;
using u32 = std::uint32_t;

struct Call {
    u32 routine;
    std::vector<u32> args;
    bool operator==(const Call&) const = default;
};

struct Welcome {
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(1880, 0);
    std::vector<Call> calls;
    FrontendWelcomeServices services;
    Welcome() {
        services.user = this;
        services.call = [](void* user, u32 routine, const u32* args, unsigned long count) {
            static_cast<Welcome*>(user)->calls.push_back({routine, std::vector<u32>(args, args + count)});
            return 0u;
        };
        const u32 sprite = 70, state = 1;
        std::memcpy(bytes.data() + 0x744, &sprite, 4);
        std::memcpy(bytes.data() + 0x740, &state, 4);
    }
    Bytes view() { return Bytes(bytes.data(), bytes.size()); }
    u32 state() const {
        u32 v;
        std::memcpy(&v, bytes.data() + 0x740, 4);
        return v;
    }
};

TEST(WelcomeSuspend, WithItsAnimationUpReleasesItAndLeavesForTheMenus) {
    Welcome w;
    w.bytes[0x750] = 1;
    EXPECT_TRUE(frontend_welcome_suspend_4c5350(w.view(), w.services));
    const std::vector<Call> expected = {
        {0x4285A0, {70}}, {0x414790, {0xFFFFFFFF}}, {0x4413F0, {1}}, {0x401000, {0, 30, 1}}, {0x442F20, {1, 1}},
    };
    EXPECT_EQ(w.calls, expected);
    EXPECT_EQ(w.state(), 2u);
    EXPECT_EQ(w.bytes[0x750], 0);
}

TEST(WelcomeSuspend, WithoutItsAnimationOnlyStoresThePromptPair) {
    Welcome w;
    EXPECT_TRUE(frontend_welcome_suspend_4c5350(w.view(), w.services));
    EXPECT_EQ(w.calls, (std::vector<Call>{{0x442F20, {1, 1}}}));
    EXPECT_EQ(w.state(), 1u);
}

TEST(WelcomeSuspend, WithoutACallServiceReportsTheFirstCallAndStillLeaves) {
    Welcome w;
    w.bytes[0x750] = 1;
    w.services.call = nullptr;
    velora::driving::service_hole_reset_for_tests();
    EXPECT_FALSE(frontend_welcome_suspend_4c5350(w.view(), w.services));
    EXPECT_EQ(w.services.missing, 0x4285A0u);
    // Each of the five calls it could not make is reported as the hole.
    EXPECT_EQ(velora::driving::service_hole_count("frontend_welcome_suspend_4c5350", "services.call"), 5u);
    EXPECT_EQ(w.state(), 2u);
    EXPECT_EQ(w.bytes[0x750], 0);
    EXPECT_THROW(frontend_welcome_suspend_4c5350(Bytes(w.bytes.data(), 1879), w.services), std::out_of_range);
}

// The UI resources over a sprite table whose bank 0x44 has scene 1.
struct Ui {
    std::unique_ptr<FrontendSprites> sprites = std::make_unique<FrontendSprites>();
    FrontendUiResources ui;
    Ui() {
        EXPECT_TRUE(sprites->bind_timing(0x44, std::vector<FrontendSpriteTiming>(2, {10, 0, 64, 48, 0})));
        ui.sprites = sprites.get();
    }
    u32 sprite() { return sprites->create(0x440001, 0, 0, -1, -1, false, 0); }
};

u32 word_of(const std::uint8_t* bytes, std::size_t o) {
    u32 v;
    std::memcpy(&v, bytes + o, 4);
    return v;
}

// Every record of `records` is reset (no sprite, the sprite freed), every
// other byte keeps its 0x55.
template <std::size_t N>
void expect_reset_only(const std::array<std::uint8_t, N>& object, const std::vector<std::size_t>& records) {
    std::vector<bool> in_record(N, false);
    for (std::size_t at : records) {
        EXPECT_EQ(word_of(object.data(), at + 8), 0xFFFFFFFFu) << at;
        for (std::size_t i = at; i < at + 160; ++i) in_record[i] = true;
    }
    for (std::size_t i = 0; i < N; ++i)
        if (!in_record[i]) { ASSERT_EQ(object[i], 0x55) << "byte " << i; }
}

TEST(CategoriesSuspend, ResetsTheTenRecordsOfTheScreen) {
    Ui u;
    auto state = std::make_unique<FrontendCategoryState>();
    state->object.fill(0x55);
    const u32 sprite = u.sprite();
    std::memcpy(state->object.data() + 1492 + 8, &sprite, 4);
    std::memset(state->object.data() + 1492 + 12, 0, 160 - 12);  // a record that keeps its sprite released
    FrontendCategoryServices s{&u.ui, 0};
    EXPECT_TRUE(frontend_categories_suspend_4e8a30(*state, s));
    EXPECT_EQ(u.sprites->get(sprite)->in_use, 0);
    std::vector<std::size_t> records;
    for (std::size_t k = 0; k < 7; ++k) records.push_back(52 + 160 * k);
    for (std::size_t at : {1172, 1332, 1492}) records.push_back(at);
    expect_reset_only(state->object, records);
}

TEST(MissionsSuspend, ResetsTheHundredAndTwoRecordsAndLeavesTheTextWidget) {
    Ui u;
    auto state = std::make_unique<FrontendMissionState>();
    state->object.fill(0x55);
    FrontendMissionServices s{&u.ui, 0};
    EXPECT_TRUE(frontend_missions_suspend_4e9bb0(*state, s));
    std::vector<std::size_t> records = {60, 220, 380, 540, 15900, 16060, 16220};
    for (auto [first, count] : {std::pair<std::size_t, std::size_t>{700, 5}, {1500, 5}, {2300, 5}, {3100, 40},
                                {9500, 40}})
        for (std::size_t k = 0; k < count; ++k) records.push_back(first + 160 * k);
    EXPECT_EQ(records.size(), 102u);
    expect_reset_only(state->object, records);
}

TEST(CategoriesSuspend, WithoutUiResourcesReportsTheReset) {
    auto categories = std::make_unique<FrontendCategoryState>();
    FrontendCategoryServices cs;
    EXPECT_FALSE(frontend_categories_suspend_4e8a30(*categories, cs));
    EXPECT_EQ(cs.missing, 0x465250u);
    auto missions = std::make_unique<FrontendMissionState>();
    FrontendMissionServices ms;
    ms.missing = 0x4E9360;  // an earlier refusal stays
    EXPECT_FALSE(frontend_missions_suspend_4e9bb0(*missions, ms));
    EXPECT_EQ(ms.missing, 0x4E9360u);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
