// The name keyboard's record routines: its constructed bytes, the limits
// (the 255 cap, the minimum rule, b - 1 characters), the starting name
// (255 characters and a terminator), opening, suspending, finishing with
// its two outcomes and the refusal of a short name, and the entries that
// are not ported.
#include "frontend/frontend_keyboard.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runtime/service_hole.h"
#include "widget_fixture.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using velora::driving::Bytes;
using namespace velora::widget_fixture;
namespace nk = name_keyboard;
namespace ur = ui_resource;

std::int16_t half(const std::vector<std::uint8_t>& b, std::size_t o) {
    std::int16_t v;
    std::memcpy(&v, b.data() + o, 2);
    return v;
}

struct Rig {
    std::unique_ptr<FrontendSprites> sprites = std::make_unique<FrontendSprites>();
    FrontendUiResources ui;
    std::vector<std::uint8_t> keyboard = record(nk::kSize + 8);
    std::uint32_t previous_action = 0;

    Rig() {
        // The panel's scene 0x110 of bank 0x2C, 21 frames.
        std::vector<FrontendSpriteTiming> scenes(0x111, FrontendSpriteTiming{21, 0, 256, 128, 0});
        EXPECT_TRUE(sprites->bind_timing(0x2C, scenes));
        ui.sprites = sprites.get();
        EXPECT_TRUE(keyboard_construct_468e40(view(), previous_action));
    }
    Bytes view() { return Bytes(keyboard.data(), nk::kSize); }
    std::uint32_t panel(std::size_t o) const { return word_at(keyboard, nk::kPanel + o); }
};

TEST(NameKeyboard, ConstructedBytes) {
    Rig r;
    const std::vector<std::uint8_t>& k = r.keyboard;
    EXPECT_EQ(r.previous_action, 12u);
    EXPECT_EQ(word_at(k, 0x00), 0x5B0CA0u);
    EXPECT_EQ(word_at(k, 0x04), 24u);
    EXPECT_EQ(word_at(k, 0x08), 18u);
    for (std::size_t o = 0x0C; o < 0x34; o += 4) EXPECT_EQ(word_at(k, o), 0u) << o;
    for (std::size_t o = nk::kX; o <= nk::kW; o += 4) EXPECT_EQ(word_at(k, o), 0u) << o;
    EXPECT_EQ(word_at(k, nk::kInput), 0u);
    std::vector<std::size_t> resources = {nk::kPanel, nk::kCursor};
    for (std::uint32_t i = 0; i < nk::kPageCount; ++i) resources.push_back(nk::kPages + ur::kSize * i);
    for (std::size_t at : resources) {
        EXPECT_EQ(word_at(k, at + ur::kHandle), kNoSprite) << at;
        EXPECT_EQ(word_at(k, at + ur::kPlayMode), 1u) << at;
    }
    EXPECT_EQ(word_at(k, nk::kActivePages), 6u);
    for (std::size_t i = 0; i < nk::kNameBytes; ++i) EXPECT_EQ(k[nk::kName + i], 0) << i;
    EXPECT_EQ(half(k, nk::kLength), 0);
    EXPECT_EQ(half(k, nk::kMinimum), 0);
    EXPECT_EQ(half(k, nk::kCapacity), 0);
    EXPECT_EQ(k[nk::kClosing], 0);
    EXPECT_EQ(k[nk::kOutcome], 0);
    EXPECT_EQ(word_at(k, nk::kOptions), 0u);
    for (std::size_t i = nk::kSize; i < k.size(); ++i) EXPECT_EQ(k[i], 0xAA);

    std::vector<std::uint8_t> short_keyboard = record(nk::kSize - 1);
    std::uint32_t previous = 7;
    EXPECT_FALSE(keyboard_construct_468e40(Bytes(short_keyboard.data(), short_keyboard.size()), previous));
    EXPECT_EQ(short_keyboard, record(nk::kSize - 1));
    EXPECT_EQ(previous, 7u);
}

TEST(NameKeyboard, Limits) {
    const struct {
        std::int32_t a, b;
        std::int16_t minimum, capacity;
        std::size_t most;  // characters it still takes one more of
    } cases[] = {
        {1, 16, 1, 16, 15},   {6, 16, 6, 16, 15},   {20, 16, 16, 16, 15}, {0, 255, 0, 255, 254},
        {0, 300, 0, 255, 254}, {400, 1000, 255, 255, 254}, {3, 2, 2, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.b);
        Rig r;
        keyboard_limits_468780(r.view(), c.a, c.b);
        EXPECT_EQ(half(r.keyboard, nk::kMinimum), c.minimum);
        EXPECT_EQ(half(r.keyboard, nk::kCapacity), c.capacity);
        keyboard_name_468710(r.view(), std::string(c.most - 1, 'n'));
        EXPECT_TRUE(keyboard_takes_character(r.view()));
        keyboard_name_468710(r.view(), std::string(c.most, 'n'));
        EXPECT_FALSE(keyboard_takes_character(r.view()));
    }
}

TEST(NameKeyboard, StartingName) {
    const struct {
        std::size_t given, kept;
    } cases[] = {{0, 0}, {15, 15}, {255, 255}, {256, 255}, {400, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        Rig r;
        r.keyboard[nk::kName + 256] = 0x5C;  // the buffer's 257th byte is not the name's
        std::memset(r.keyboard.data() + nk::kName, 'z', 256);
        std::string text;
        for (std::size_t i = 0; i < c.given; ++i) text.push_back(static_cast<char>('A' + i % 26));
        keyboard_name_468710(r.view(), text + std::string("\0rest", 5));
        EXPECT_EQ(std::memcmp(r.keyboard.data() + nk::kName, text.data(), c.kept), 0);
        for (std::size_t i = c.kept; i < 256; ++i) EXPECT_EQ(r.keyboard[nk::kName + i], 0) << i;
        EXPECT_EQ(r.keyboard[nk::kName + 256], 0x5C);
        EXPECT_EQ(half(r.keyboard, nk::kLength), static_cast<std::int16_t>(c.kept));
        EXPECT_EQ(keyboard_name_value(r.view()), text.substr(0, c.kept));
    }
    EXPECT_EQ(keyboard_name_468770(0x7B0000), 0x7B05F4u);
}

TEST(NameKeyboard, OpenPositionAndSuspend) {
    Rig r;
    keyboard_name_468710(r.view(), "OLD");
    keyboard_limits_468780(r.view(), 1, 16);
    keyboard_options_468870(r.view(), 18);
    EXPECT_EQ(word_at(r.keyboard, nk::kOptions), 18u);
    ASSERT_TRUE(keyboard_init_468880(r.view(), r.ui));
    EXPECT_EQ(keyboard_name_value(r.view()), "");
    EXPECT_EQ(half(r.keyboard, nk::kLength), 0);
    EXPECT_EQ(half(r.keyboard, nk::kCapacity), 0);
    EXPECT_EQ(half(r.keyboard, nk::kMinimum), 1);
    EXPECT_EQ(word_at(r.keyboard, nk::kCharacterSet), 1u);
    EXPECT_EQ(r.panel(ur::kValue), 0x2C0110u);
    EXPECT_EQ(r.panel(ur::kFirst), 0u);
    EXPECT_EQ(r.panel(ur::kLast), 20u);
    const std::uint32_t handle = r.panel(ur::kHandle);
    ASSERT_NE(handle, kNoSprite);
    EXPECT_EQ(handle / 64, 12u);
    EXPECT_EQ(r.sprites->get(handle)->speed, 1.0f);
    EXPECT_EQ(r.ui.error, 0u);

    keyboard_position_4687c0(r.view(), 0.0f, 60.0f);
    EXPECT_EQ(word_at(r.keyboard, nk::kY), std::bit_cast<std::uint32_t>(60.0f));
    for (std::size_t at : {std::size_t{nk::kPanel}, std::size_t{nk::kPages} + 6 * ur::kSize, std::size_t{nk::kCursor}}) {
        EXPECT_EQ(word_at(r.keyboard, at + ur::kPosition + 4), std::bit_cast<std::uint32_t>(60.0f)) << at;
        EXPECT_EQ(word_at(r.keyboard, at + ur::kPositionTarget + 4), std::bit_cast<std::uint32_t>(60.0f)) << at;
    }

    // Suspend: the resources reset, the option bits and the input word
    // cleared; a count of pages beyond the seven the record holds resets
    // only those.
    std::memcpy(r.keyboard.data() + nk::kInput, "\x01\0\0\0", 4);
    const std::int32_t many = 40;
    std::memcpy(r.keyboard.data() + nk::kActivePages, &many, 4);
    const auto name_at = r.keyboard.begin() + nk::kName;
    const std::vector<std::uint8_t> name_before(name_at, name_at + nk::kOptions - nk::kName);
    ASSERT_TRUE(keyboard_suspend_468f20(r.view(), r.ui));
    EXPECT_EQ(r.panel(ur::kHandle), kNoSprite);
    EXPECT_EQ(r.sprites->get(handle)->in_use, 0);
    EXPECT_EQ(word_at(r.keyboard, nk::kOptions), 0u);
    EXPECT_EQ(word_at(r.keyboard, nk::kInput), 0u);
    EXPECT_EQ(std::vector<std::uint8_t>(name_at, name_at + nk::kOptions - nk::kName), name_before);  // name and limits
    EXPECT_EQ(r.ui.error, 0u);

    // Without a sprite table the panel cannot be shown.
    Rig bare;
    bare.ui.sprites = nullptr;
    EXPECT_FALSE(keyboard_init_468880(bare.view(), bare.ui));
    EXPECT_NE(bare.ui.error, 0u);
}

TEST(NameKeyboard, FinishOutcomes) {
    const struct {
        const char* name;
        const char* typed;
        bool confirm;
        bool finished;
        std::uint8_t outcome;
    } cases[] = {
        {"confirm a short name", "abcde", true, false, 0},
        {"confirm the minimum", "abcdef", true, true, 1},
        {"cancel a short name", "ab", false, true, 2},
        {"cancel a long name", "abcdefghij", false, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        ASSERT_TRUE(keyboard_init_468880(r.view(), r.ui));
        keyboard_limits_468780(r.view(), 6, 16);
        keyboard_name_468710(r.view(), c.typed);
        keyboard_position_4687c0(r.view(), 10.0f, 60.0f);
        const std::vector<std::uint8_t> before = r.keyboard;
        EXPECT_EQ(keyboard_finish_469030(r.view(), r.ui, c.confirm), c.finished);
        EXPECT_EQ(r.ui.error, 0u);
        if (!c.finished) {
            EXPECT_EQ(r.keyboard, before);
            continue;
        }
        EXPECT_EQ(r.keyboard[nk::kOutcome], c.outcome);
        EXPECT_EQ(r.keyboard[nk::kClosing], 1);
        EXPECT_EQ(keyboard_name_value(r.view()), c.typed);
        // The panel's opening backward, once, at the keyboard's position.
        EXPECT_EQ(r.panel(ur::kValue), 0x2C0110u);
        EXPECT_EQ(r.panel(ur::kFirst), 20u);
        EXPECT_EQ(r.panel(ur::kLast), 0u);
        EXPECT_EQ(r.panel(0x3C), std::bit_cast<std::uint32_t>(-1.0f));
        EXPECT_EQ(r.panel(ur::kPosition), std::bit_cast<std::uint32_t>(10.0f));
        const std::uint32_t handle = r.panel(ur::kHandle);
        ASSERT_NE(handle, kNoSprite);
        EXPECT_EQ(r.sprites->get(handle)->speed, -1.0f);
        EXPECT_EQ(word_at(r.keyboard, nk::kCursor + ur::kHandle), kNoSprite);
    }
}

TEST(NameKeyboard, UnportedEntriesAnswerWithTheirOwnAddress) {
    velora::driving::service_hole_reset_for_tests();
    const struct {
        const char* name;
        std::uint32_t address;
        bool (*call)(Bytes, FrontendUiResources&);
    } cases[] = {
        {"cursor move", 0x468C00, [](Bytes k, FrontendUiResources& ui) { return keyboard_move_468c00(k, ui, 3); }},
        {"per-frame control", 0x469130,
         [](Bytes k, FrontendUiResources& ui) {
             std::uint32_t result = 9;
             const bool answer = keyboard_tick_469130(k, ui, result);
             EXPECT_EQ(result, 0u);
             return answer;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        r.ui.error = 0x465860;  // an earlier refusal gives way to the routine's own address
        const std::vector<std::uint8_t> before = r.keyboard;
        EXPECT_FALSE(c.call(r.view(), r.ui));
        EXPECT_EQ(r.ui.error, c.address);
        EXPECT_EQ(r.keyboard, before);
    }
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
