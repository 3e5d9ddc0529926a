// The option row widget: its bytes after init, next and previous at both
// ends with and without wrap (the sound only when the value moved), set
// out of range, and the two arrow images.
#include "frontend/frontend_option.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "widget_fixture.h"

namespace {

using namespace velora::platform;
using velora::driving::Bytes;
using namespace velora::widget_fixture;
namespace ow = option_widget;

// Stands in for the host's sound hook: `user` must point at a live Sounds. The sound is recorded
// before the answer is given, so a refused sound still appears in `played`.
struct Sounds {
    std::vector<std::uint32_t> played;
    bool accept = true;
    static bool play(void* user, std::uint32_t sound) {
        auto* self = static_cast<Sounds*>(user);
        self->played.push_back(sound);
        return self->accept;
    }
};

// `ui.sound` keeps the address of this Rig's own `sounds`, so a copied Rig would still report to
// the original. The option buffer has four bytes more than the widget, and `view()` leaves them
// out, so a write past the end shows as a changed fill byte.
struct Rig {
    Sounds sounds;
    FrontendUiResources ui;
    std::vector<std::uint8_t> option = record(ow::kSize + 4);
    Rig() { ui.sound = {&sounds, &Sounds::play}; }
    Bytes view() { return Bytes(option.data(), ow::kSize); }
    std::int32_t value() const { return int_at(option, ow::kValue); }
};

TEST(Option, InitBytes) {
    Rig r;
    frontend_option_init_445fe0(r.view(), 3, 7, 1, 0x40E00000);
    EXPECT_EQ(int_at(r.option, ow::kMinimum), 3);
    EXPECT_EQ(int_at(r.option, ow::kMaximum), 7);
    EXPECT_EQ(int_at(r.option, ow::kValue), 3);
    EXPECT_EQ(int_at(r.option, ow::kRange), 4);
    EXPECT_EQ(r.option[ow::kWrap], 1);
    for (std::size_t i = 17; i < 20; ++i) EXPECT_EQ(r.option[i], 0xAA);  // not the widget's bytes
    EXPECT_EQ(static_cast<std::uint32_t>(int_at(r.option, ow::kLayer)), 0x40E00000u);
    for (std::size_t i = ow::kSize; i < r.option.size(); ++i) EXPECT_EQ(r.option[i], 0xAA);
    EXPECT_EQ(frontend_option_index_446080(r.view()), 0);

    // The range is the game's 32-bit difference, wrapping; so is the index.
    frontend_option_init_445fe0(r.view(), INT32_MIN, INT32_MAX, 0, 0);
    // INT32_MAX - INT32_MIN is 0xFFFFFFFF in 32 bits, which reads as -1.
    EXPECT_EQ(int_at(r.option, ow::kRange), -1);
    // The value was INT32_MIN, stored as 00 00 00 80, so clearing its top byte leaves 0. The index
    // is then 0 - INT32_MIN, which wraps back to INT32_MIN.
    r.option[ow::kValue + 3] = 0;  // value 0
    EXPECT_EQ(frontend_option_index_446080(r.view()), INT32_MIN);

    // One byte short must throw before anything is stored: the buffer still equals a fresh record
    // afterwards.
    std::vector<std::uint8_t> short_option = record(ow::kSize - 1);
    EXPECT_THROW(frontend_option_init_445fe0(Bytes(short_option.data(), short_option.size()), 0, 1, 0, 0),
                 std::out_of_range);
    EXPECT_EQ(short_option, record(ow::kSize - 1));
}

// `sounds` is also the number of steps expected to return true, since a step that does not move is
// silent.
struct StepCase {
    const char* name;
    std::uint8_t wrap;
    std::int32_t start;  // value before the steps
    bool next;
    int steps;
    std::int32_t value;  // after the steps
    int sounds;
};

TEST(Option, StepsAtBothEnds) {
    // All cases run on the range 3 to 7. Six next from 3 move four times and then stay at 7.
    // Twelve next with wrap go round five values, 12 mod 5 = 2, so they end at 3 + 2 = 5, and the
    // steps that wrap sound too.
    const StepCase cases[] = {
        {"six next from the bottom", 0, 3, true, 6, 7, 4},
        {"next at the top", 0, 7, true, 1, 7, 0},
        {"next at the top, wrapping", 1, 7, true, 1, 3, 1},
        {"next inside, wrapping", 1, 5, true, 1, 6, 1},
        {"previous at the bottom", 0, 3, false, 1, 3, 0},
        {"previous at the bottom, wrapping", 1, 3, false, 1, 7, 1},
        {"six previous from the top", 0, 7, false, 6, 3, 4},
        {"twelve next, wrapping", 1, 3, true, 12, 5, 12},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        frontend_option_init_445fe0(r.view(), 3, 7, c.wrap, 7);
        // Set takes an index counted from the minimum, not a value: a start of 7 is index 4.
        ASSERT_EQ(frontend_option_set_446100(r.view(), c.start - 3), c.start - 3);
        int moved = 0;
        for (int i = 0; i < c.steps; ++i) {
            const bool m = c.next ? frontend_option_next_446010(r.view(), r.ui) : frontend_option_prev_446050(r.view(), r.ui);
            moved += m ? 1 : 0;
        }
        EXPECT_EQ(r.value(), c.value);
        EXPECT_EQ(moved, c.sounds);
        EXPECT_EQ(r.sounds.played, std::vector<std::uint32_t>(static_cast<std::size_t>(c.sounds), 1u));
        EXPECT_EQ(frontend_option_index_446080(r.view()), c.value - 3);
        EXPECT_EQ(r.ui.error, 0u);
    }

    // A refused sound is latched; the value has moved all the same.
    Rig r;
    r.sounds.accept = false;
    frontend_option_init_445fe0(r.view(), 0, 2, 0, 7);
    EXPECT_TRUE(frontend_option_next_446010(r.view(), r.ui));
    EXPECT_EQ(r.value(), 1);
    // The latched error is the address of the menu sound routine, and the step still returns true.
    EXPECT_EQ(r.ui.error, 0x4249F0u);
}

TEST(Option, SetOutOfRangeIsIgnored) {
    // With 3 to 7 the valid indices are 0 to 4. 0x7FFFFFFF added to 3 would wrap to a negative
    // number, so comparing only that sum with the maximum would let it in.
    const struct {
        std::int32_t index;
        std::int32_t value;
    } cases[] = {{-1, 5}, {5, 5}, {0x7FFFFFFF, 5}, {0, 3}, {4, 7}, {2, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        Rig r;
        frontend_option_init_445fe0(r.view(), 3, 7, 1, 7);
        // Starting from the middle, value 5, tells an ignored index apart from one clamped to 3 or
        // 7.
        frontend_option_set_446100(r.view(), 2);
        // The index comes back even when it was ignored, so the result does not tell whether the
        // value changed.
        EXPECT_EQ(frontend_option_set_446100(r.view(), c.index), c.index);
        EXPECT_EQ(r.value(), c.value);
        EXPECT_TRUE(r.sounds.played.empty());
    }
}

TEST(Option, ArrowImages) {
    struct Arrow {
        std::uint32_t mirrored;
        std::int32_t x, y;
    };
    // For the arguments 100, 40 and 160 the left arrow is at x 100 - 12 = 88, the right one at 100
    // + 160 - 12 = 248, and both at y 40 + 3 = 43. Wrap does not bring back the arrow hidden at an
    // end, although a step that way would move.
    const struct {
        const char* name;
        std::uint8_t wrap;
        std::int32_t index;
        std::vector<Arrow> arrows;
    } cases[] = {
        {"at the bottom", 0, 0, {{1, 248, 43}}},
        {"at the bottom, wrapping", 1, 0, {{1, 248, 43}}},
        {"inside", 0, 1, {{0, 88, 43}, {1, 248, 43}}},
        {"at the top, wrapping", 1, 2, {{0, 88, 43}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        // The minimum of -1 puts value 0 in the middle, so an arrow test that compared the value
        // with 0 instead of the minimum would fail here.
        frontend_option_init_445fe0(r.view(), -1, 1, c.wrap, 0x40E00000);
        frontend_option_set_446100(r.view(), c.index);
        std::vector<FrontendListImage> images(1);  // what is there stays
        frontend_option_arrows_446090(r.view(), 100, 40, 160, images);
        ASSERT_EQ(images.size(), c.arrows.size() + 1);
        for (std::size_t i = 0; i < c.arrows.size(); ++i) {
            const FrontendListImage& image = images[i + 1];
            EXPECT_EQ(image.routine, 0x42D280u);
            EXPECT_EQ(image.args[0], 0u);
            EXPECT_EQ(image.args[1], 0x3004Au);
            EXPECT_EQ(image.args[2], 0xFFFFFFFFu);
            EXPECT_EQ(static_cast<std::int32_t>(image.args[3]), c.arrows[i].x);
            EXPECT_EQ(static_cast<std::int32_t>(image.args[4]), c.arrows[i].y);
            EXPECT_EQ(image.args[5], c.arrows[i].mirrored);  // the flags word mirrors the right arrow
            EXPECT_EQ(image.args[8], 0x40E00000u);
            // 0x40E00000 is the bit pattern of 7.0f: the layer passes from init to the image as
            // raw bits, without conversion.
            EXPECT_EQ(image.layer(), 7.0f);
        }
    }
}

}  // namespace
