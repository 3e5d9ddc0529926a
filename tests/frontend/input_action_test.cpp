// The frontend base's byte image and the input action: the precedence of
// the buttons and pulses, the axis pulses over held frames, and the
// feedback that runs only when the action changes.
#include "frontend/frontend_base.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;

// Exercises the base constructor and the input step on plain byte arrays, so that each byte they
// touch can be checked. A test gets its object and its previous action from constructed(), then
// feeds one FrontendInputSnapshot per frame, and record() collects the feedback calls. Object and
// previous action must be carried together from frame to frame: axis pulses depend on counters
// inside the object, and feedback on whether the action differs from the last one.
struct Feedback {
    std::vector<std::pair<std::uint32_t, std::int32_t>> calls;
    bool answer = true;
};

// The user pointer must point to a Feedback, since it is cast without a check. The return value is
// that struct's preset answer, which lets a test make the feedback refuse.
bool record(void* user, std::uint32_t bit, std::int32_t argument) {
    auto& f = *static_cast<Feedback*>(user);
    f.calls.emplace_back(bit, argument);
    return f.answer;
}

// The array is 60 bytes but the constructor is told 52, and the 0xAB fill shows which bytes it
// writes and whether it stays inside that size. The caller's previous action is overwritten with
// 12, the value for no action.
std::array<std::uint8_t, 60> constructed(std::uint32_t& previous) {
    std::array<std::uint8_t, 60> object;
    object.fill(0xAB);
    EXPECT_TRUE(title_base_construct_48f480(object.data(), 52, previous));
    return object;
}

TEST(FrontendBase, ConstructorImage) {
    std::uint32_t previous = 3;
    const auto object = constructed(previous);
    EXPECT_EQ(previous, 12u);
    // These are the bytes of 0x005C18C8 in little-endian order, as the word lies in memory.
    const std::uint8_t vtable[4] = {0xC8, 0x18, 0x5C, 0x00};
    EXPECT_EQ(std::memcmp(object.data(), vtable, 4), 0);
    // +4 and +8 belong to the object's own class; the tail past 52 bytes is
    // not the base's.
    for (std::size_t i = 4; i < 12; ++i) EXPECT_EQ(object[i], 0xAB) << i;
    // Bytes 12 to 51 hold the axis values, the last frame's axis values, the counters and the
    // pulse bytes. The counters therefore start at 0 and not at -1, which delays the first pulse
    // after construction by a frame.
    for (std::size_t i = 12; i < 52; ++i) EXPECT_EQ(object[i], 0) << i;
    for (std::size_t i = 52; i < 60; ++i) EXPECT_EQ(object[i], 0xAB) << i;
}

TEST(FrontendBase, RefusesNullAndShortObjects) {
    // One byte less than the required 52, to test the size check at its edge.
    std::array<std::uint8_t, 51> object{};
    object.fill(0x11);
    std::uint32_t previous = 3;
    EXPECT_FALSE(title_base_construct_48f480(object.data(), object.size(), previous));
    EXPECT_FALSE(title_base_construct_48f480(nullptr, 52, previous));
    EXPECT_EQ(previous, 3u);
    for (auto b : object) EXPECT_EQ(b, 0x11);

    Feedback f;
    std::uint32_t action = 77;
    EXPECT_FALSE(frontend_input_action_48f5f0(object.data(), object.size(), {}, 1, previous, &f, record, action));
    EXPECT_FALSE(frontend_input_action_48f5f0(nullptr, 52, {}, 1, previous, &f, record, action));
    // A refused step must leave everything as it was: 77 in the action, 3 in the previous action
    // and 0x11 throughout the object.
    EXPECT_EQ(action, 77u);
    EXPECT_EQ(previous, 3u);
    for (auto b : object) EXPECT_EQ(b, 0x11);
}

TEST(FrontendInputAction, Precedence) {
    // The pulse bytes are set by holding an axis from rest after the
    // counters ran out (one frame at rest first).
    const struct {
        const char* name;
        std::uint32_t buttons, second;
        int axis;       // axis held this frame, -1 none
        int value;      // its value
        std::uint32_t action;
    } cases[] = {
        {"nothing", 0, 0, -1, 0, 12},
        {"confirm bit 1", 0x1, 0, -1, 0, 0},
        {"confirm bit 4", 0x4, 0, -1, 0, 0},
        {"confirm over back", 0xC, 0, -1, 0, 0},
        {"back", 0x8, 0, -1, 0, 1},
        {"back over up", 0x408, 0, -1, 0, 1},
        {"up button", 0x400, 0, -1, 0, 2},
        {"up over left", 0x1400, 0, -1, 0, 2},
        {"up from axis 1 negative", 0, 0, 1, -65, 2},
        {"left button", 0x1000, 0, -1, 0, 3},
        {"left from axis 0 negative", 0, 0, 0, -300, 3},
        {"left over down", 0x1800, 0, -1, 0, 3},
        {"down button", 0x800, 0, -1, 0, 4},
        {"down from axis 1 positive", 0, 0, 1, 65, 4},
        {"down over right", 0x2800, 0, -1, 0, 4},
        {"right button", 0x2000, 0, -1, 0, 5},
        {"right from axis 0 positive", 0, 0, 0, 32767, 5},
        {"second word 0x1000", 0, 0x1000, -1, 0, 10},
        {"second word over button 6", 0x10, 0x1000, -1, 0, 10},
        {"right over second word", 0x2000, 0x1000, -1, 0, 5},
        {"second word 0x2000", 0, 0x2000, -1, 0, 11},
        {"second 0x2000 over button 6", 0x10, 0x2000, -1, 0, 11},
        {"button 6", 0x10, 0, -1, 0, 6},
        {"button 6 over 7", 0x30, 0, -1, 0, 6},
        {"button 7", 0x20, 0, -1, 0, 7},
        {"button 8", 0x8000, 0, -1, 0, 8},
        {"button 8 over 9", 0xC000, 0, -1, 0, 8},
        {"button 9", 0x4000, 0, -1, 0, 9},
        {"axis 2 pulses map to nothing", 0, 0, 2, 100, 12},
        {"axis 3 pulses map to nothing", 0, 0, 3, -100, 12},
        {"other bits", 0x2 | 0x40 | 0x100, 0x1, -1, 0, 12},
    };
    // The order that the cases fix is confirm, back, up, left, down, right, then the two bits of
    // the second word, then buttons 6 to 9. So 0x408, back and up together, gives 1, and second
    // word 0x1000 beats button 6 but loses to right. An axis counts from 65 on, in either
    // direction.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint32_t previous = 0;
        auto object = constructed(previous);
        std::uint32_t action = 0;
        // One Feedback serves both frames. The rest frame gives action 12, equal to what the
        // constructor stored, so it makes no call and the single call expected below belongs to
        // the tested frame.
        Feedback f;
        // One frame at rest runs the counters down to -1.
        ASSERT_TRUE(frontend_input_action_48f5f0(object.data(), 52, {}, 1, previous, &f, record, action));
        FrontendInputSnapshot input;
        input.buttons = c.buttons;
        input.second = c.second;
        if (c.axis >= 0) input.axes[c.axis] = static_cast<std::int16_t>(c.value);
        ASSERT_TRUE(frontend_input_action_48f5f0(object.data(), 52, input, 1, previous, &f, record, action));
        EXPECT_EQ(action, c.action);
        EXPECT_EQ(previous, c.action);
        // Actions 10 and 11 have no button bit, and 12 is no action, so none of them may give
        // feedback.
        if (c.action <= 9) {
            ASSERT_EQ(f.calls.size(), 1u);
            // The bit belongs to the action and not to the input that caused it: confirm by 0x1
            // reports 4, and up by axis 1 at -65 reports 1024 although no button is down.
            EXPECT_EQ(f.calls[0].first, frontend_action_button_bit(c.action));
            EXPECT_EQ(f.calls[0].second, 1);
        } else {
            EXPECT_TRUE(f.calls.empty());
        }
    }
}

TEST(FrontendInputAction, ButtonBits) {
    const std::uint32_t bits[] = {4, 8, 1024, 4096, 2048, 8192, 16, 32, 32768, 16384, 0, 0, 0};
    // The loop runs to 12 to cover the three actions that answer 0.
    for (std::uint32_t a = 0; a < 13; ++a) EXPECT_EQ(frontend_action_button_bit(a), bits[a]) << a;
}

// Frames on which an axis held at `value` from the first frame after
// construction pulses, over `frames` frames.
std::vector<int> pulses(std::int16_t value, int frames) {
    std::uint32_t previous = 0;
    auto object = constructed(previous);
    std::vector<int> at;
    // The object lives outside the loop and each frame gets the same axis value, which is what
    // makes the axis held.
    for (int frame = 0; frame < frames; ++frame) {
        FrontendInputSnapshot input;
        input.axes[0] = value;
        std::uint32_t action = 0;
        Feedback f;
        EXPECT_TRUE(frontend_input_action_48f5f0(object.data(), 52, input, 0, previous, &f, record, action));
        // Only the pulse byte of the held direction may be set.
        EXPECT_EQ(object[value > 0 ? 0x2D : 0x2C], 0);
        // For axis 0 the positive pulse byte is at 0x2C and the negative one at 0x2D. The byte is
        // read after each frame, so a pulse that was not cleared again would show up as extra
        // frames in the list.
        if (object[value > 0 ? 0x2C : 0x2D]) at.push_back(frame);
    }
    return at;
}

TEST(FrontendInputAction, AxisPulses) {
    // 64 is still rest and 65 is held. The value -32768 is tested because it has no positive
    // counterpart in 16 bits, so taking its size in that width would fail. Pulses fall on 1, 1 +
    // 22 = 23 and 23 + 22 = 45; the next, 67, lies beyond the 50 frames run.
    const struct {
        const char* name;
        std::int16_t value;
        std::vector<int> frames;
    } cases[] = {
        // A press on the first frame after construction pulses one frame
        // later, then every 22 frames.
        {"held at 65", 65, {1, 23, 45}},
        {"held at -65", -65, {1, 23, 45}},
        {"held at -32768", -32768, {1, 23, 45}},
        {"held at 64 never pulses", 64, {}},
        {"held at -64 never pulses", -64, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pulses(c.value, 50), c.frames);
    }
}

TEST(FrontendInputAction, AxesMoveAndReleaseResetsTheCounter) {
    std::uint32_t previous = 0;
    auto object = constructed(previous);
    std::uint32_t action = 0;
    Feedback f;
    FrontendInputSnapshot input;
    input.axes[0] = 100;
    input.axes[1] = -2;
    input.axes[2] = 3;
    input.axes[3] = -32768;
    // Axes 0 and 3 are held for three frames, while -2 and 3 stay within the rest range. The
    // counters checked below thus cover both released axes and axes that were never held.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(frontend_input_action_48f5f0(object.data(), 52, input, 0, previous, &f, record, action));
    FrontendInputSnapshot rest;
    // A value of 7 is stored as the current axis value but counts as released, so its counter is
    // expected at -1 like the rest.
    rest.axes[1] = 7;
    ASSERT_TRUE(frontend_input_action_48f5f0(object.data(), 52, rest, 0, previous, &f, record, action));
    std::int16_t now[4], before[4];
    std::int32_t counters[4];
    // The current values start at 0x0C, the last frame's at 0x14 and the four counters at 0x1C.
    // They are copied out because the object is a byte array with no alignment promise for wider
    // reads.
    std::memcpy(now, object.data() + 0x0C, 8);
    std::memcpy(before, object.data() + 0x14, 8);
    std::memcpy(counters, object.data() + 0x1C, 16);
    EXPECT_EQ((std::array<std::int16_t, 4>{now[0], now[1], now[2], now[3]}),
              (std::array<std::int16_t, 4>{0, 7, 0, 0}));
    EXPECT_EQ((std::array<std::int16_t, 4>{before[0], before[1], before[2], before[3]}),
              (std::array<std::int16_t, 4>{100, -2, 3, -32768}));
    // Released axes go to -1; an axis never held stays at -1.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(counters[i], -1) << i;
    // Two pulse bytes for each axis fill the end of the 52 bytes; the frame of release must leave
    // all eight clear.
    for (std::size_t i = 0x2C; i < 0x34; ++i) EXPECT_EQ(object[i], 0) << i;
}

TEST(FrontendInputAction, FeedbackOnlyOnChange) {
    // Frames of buttons; the feedback calls expected on each.
    const std::uint32_t frames[] = {0x4, 0x4, 0x4, 0, 0x4, 0x8, 0x8, 0x10, 0, 0};
    // A button held over several frames reports once. Releasing changes the action to 12 but
    // reports nothing, and the next press of the same button reports again, as frame 4 does. Going
    // straight from 0x8 to 0x10 is a change too and needs no release between.
    const std::vector<std::uint32_t> expected[] = {{4}, {}, {}, {}, {4}, {8}, {}, {16}, {}, {}};
    std::uint32_t previous = 0;
    auto object = constructed(previous);
    for (std::size_t i = 0; i < std::size(frames); ++i) {
        // A new Feedback for each frame keeps the calls apart, while the object and the previous
        // action live on across the loop.
        Feedback f;
        std::uint32_t action = 0;
        FrontendInputSnapshot input;
        input.buttons = frames[i];
        ASSERT_TRUE(frontend_input_action_48f5f0(object.data(), 52, input, -1, previous, &f, record, action));
        std::vector<std::uint32_t> bits;
        for (auto& [bit, argument] : f.calls) {
            bits.push_back(bit);
            EXPECT_EQ(argument, -1);
        }
        EXPECT_EQ(bits, expected[i]) << "frame " << i;
    }
}

TEST(FrontendInputAction, FeedbackAnswerIsTheAnswer) {
    const struct {
        const char* name;
        bool with_callback, answer;
        std::uint32_t buttons;
        bool result;
    } cases[] = {
        {"refusing feedback", true, false, 0x8, false},
        {"missing feedback", false, true, 0x8, false},
        {"missing feedback, no action", false, true, 0, true},
    };
    // A missing callback fails the step only when there is something to report: with back pressed
    // the answer is false, with no button it is true.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint32_t previous = 0;
        auto object = constructed(previous);
        Feedback f;
        f.answer = c.answer;
        std::uint32_t action = 99;
        FrontendInputSnapshot input;
        input.buttons = c.buttons;
        EXPECT_EQ(frontend_input_action_48f5f0(object.data(), 52, input, 1, previous, &f,
                                               c.with_callback ? record : nullptr, action),
                  c.result);
        // The action is written either way.
        EXPECT_EQ(action, c.buttons == 0x8 ? 1u : 12u);
        // The previous action moves on even when the feedback refuses, so the failed report does
        // not hold back the change of action.
        EXPECT_EQ(previous, action);
    }
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
