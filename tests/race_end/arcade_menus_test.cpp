// The arcade scrolling list: frame traces of scripted sticks over constants
// placed where the image keeps them, each frame's state held against an
// evaluation of the written order in which every operation is rounded to
// single precision on its own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "race_end/arcade_menus.h"
#include "recording_rig.h"
#include "support/guest_ranges.h"

namespace velora::platform {
namespace {

using namespace arcade_list;
using test_support::GuestDiff;
using test_support::GuestWrites;
using u32 = std::uint32_t;
using i32 = std::int32_t;
constexpr u32 kEvent = 0x780440;
constexpr u32 kOwnerBlock = 0x5E000000;

struct Constants {
    float row_centre, step, scale, margin_a, margin_b, stick_small, edge_speed, move_speed, band_upper, band_lower;
    std::int8_t hold_small, hold_large;
};
// Whole numbers: a trace that can be followed by hand.
constexpr Constants kPlain{0.5f, 1.0f, 2.0f, 2.0f, 2.0f, 64.0f, 1.0f, 2.0f, 1.0f, -1.0f, 3, 5};
// Fractions whose sums round differently in another order.
constexpr Constants kFractions{0.5f, 0.97f, 2.03f, 1.93f, 2.17f, 60.0f, 1.13f, 2.1f, 0.9f, -0.9f, 4, 7};
// Whole numbers again, with a move step wider than the edge band (a glide
// can step from class 0 straight onto a row's loop) and an idle creep band
// wider than a row (the creep runs while a glide is under way).
constexpr Constants kQuick{0.5f, 1.0f, 2.0f, 2.0f, 2.0f, 64.0f, 1.0f, 3.0f, 40.0f, -40.0f, 3, 5};
// Rows centred a whole pitch on at a scale of 3: a glide back can stop on
// the lower edge of a row's hold window exactly.
constexpr Constants kTall{1.0f, 1.0f, 3.0f, 2.0f, 2.0f, 64.0f, 1.0f, 3.0f, 1.0f, -1.0f, 3, 5};
// Rows centred three quarters on: a push from the start meets the lower
// edge of the next row's hold window exactly.
constexpr Constants kOffCentre{0.75f, 1.0f, 2.0f, 2.0f, 2.0f, 64.0f, 1.0f, 2.0f, 1.0f, -1.0f, 3, 5};

// One frame's script: the stick step, analogue channels 0 and 2.
struct Input {
    i32 stick = 0;
    i32 channel0 = 0;
    i32 channel2 = 0;
};

const Input* g_script = nullptr;
std::int32_t scripted_stick(PcRaceContext&, std::uint32_t repeat) {
    EXPECT_EQ(repeat, 0u);
    return g_script->stick;
}

// The list's state as the written order computes it, each operation of
// singles formed in double and rounded to single at once (exact for one
// operation of two singles).
struct Model {
    static double r(double x) { return static_cast<float>(x); }
    Constants k;
    double position = 0, travel = 0, speed = 0, shown = 0, o = 0, p = 0, length = 0, base = 0, alt = 0, limit = 0;
    int class_now = 2, class_before = 2, settled = 1, hf = 0, hb = 0, at_first = 0, at_last = 0, rows = 0;
    int delay = 10, cursor = 0, before = 0, moved = 0, hold_flag = 0;
    int exceeded = 0, snaps = 0;  // holds past the limit, releases that snapped
    double frame = 0;

    void start(int n, double half, double base_frame, double alt_offset) {
        rows = n;
        o = half;
        base = base_frame;
        alt = alt_offset;
        p = r(r(half + r(k.margin_b + k.margin_a)) * k.scale);
        length = r(p * n);
        position = shown = r(half + r(p * k.row_centre));
        speed = k.step;
        travel = 0;
    }
    double target(int row) const {
        const int x = row < 0 ? 0 : std::min(row, rows - 1);
        return r(r(r(r(r(o * k.scale) + r(x * p)) + k.margin_b) + k.margin_a) - position);
    }
    void creep(double lim, double restart) {
        if (!(k.band_lower < travel && travel < k.band_upper)) return;
        shown = r(shown + k.step);
        if (lim <= shown) shown = restart;
    }
    int classify(double b) const {
        const double a = k.margin_a, kk = k.margin_b, m = k.scale;
        if (a > b) return 0;
        if (r(a + kk) > b) return 1;
        if (r(r(r(o * m) + a) + kk) >= b) return 2;
        if (r(r(r(kk * m) + r(o * m)) + a) >= b) return 3;
        if (r(r(r(a + kk) * m) + r(o * m)) >= b) return 4;
        return 2;
    }
    void frame_step(const Input& in, bool use_alt, bool check) {
        const int h = cursor;
        const double mag = std::fabs(static_cast<double>(in.channel0));
        moved = 0;
        int g = 0;
        if (delay != 0) {
            --delay;
        } else {
            g = in.stick;
            if (g == 0 && !(check && in.channel2 > 128)) hold_flag = 0;
        }
        const double t = r(p * r(k.row_centre + h)), s = r(t - o), u = r(t + o);
        const double w = r(t - r(k.margin_b + o)), c = r(t + r(k.margin_b + o));
        if (g != 0) {
            if (settled == 1 && g > 0) {
                if (travel <= 0) speed = k.move_speed;
                if (at_last == 1) creep(u, s); else travel = target(h + 1);
                hb = 0;
                if (travel > 0) settled = 0;
            } else if (settled == 1) {
                if (travel >= 0) speed = k.move_speed;
                if (at_first == 1) creep(u, s); else travel = target(h - 1);
                hf = 0;
                if (travel < 0) settled = 0;
            }
            limit = k.stick_small > mag ? k.hold_small : k.hold_large;
        } else {
            speed = k.step;
            creep(u, s);
            if (hf != 0) { ++snaps; position = shown = u; travel = 0; hf = 0; }
            if (hb != 0) { ++snaps; position = shown = u; travel = 0; hb = 0; }
        }
        const double j = (class_now == 0 || class_now == 4) ? speed : (class_now == 1 || class_now == 3) ? k.edge_speed : k.step;
        const double rel = r(position - r(h * p));
        class_before = class_now;
        class_now = classify(rel);
        const int next = classify(travel > 0 ? r(rel + j) : r(rel - j));
        at_last = h == rows - 1;
        at_first = h == 0;
        const double end = r(length - r(k.margin_a + k.margin_b));
        const double first = r(r(r(o * k.scale) + k.margin_a) + k.margin_b);
        if (travel > 0) {
            if (hf == 0) {
                travel = r(travel - j);
                double st = j;
                if (travel <= 0) { st = r(j + travel); travel = 0; settled = 1; }
                position = r(position + st);
            }
            if (s <= position && position < u) {
                position = r(r(position - s) + u);
                travel = r(travel - r(u - s));
                if (travel <= 0) { travel = 0; settled = 1; }
            }
            if (h != rows - 1) {
                if (((travel >= p && class_now == 1 && class_before == 0) || hf >= 1) && w <= position && position < c) {
                    if (++hf > limit) { ++exceeded; position = r(r(position - w) + c); travel = target(h + 1); hf = 0; }
                }
                if (position >= end) position = end;
            }
            if (hf >= 1) { shown = r(shown + j); if (shown >= u) shown = s; } else shown = position;
            if (next == 1) settled = 1;
        } else if (travel < 0) {
            if (hb == 0) {
                travel = r(travel + j);
                double st = j;
                if (travel >= 0) { st = r(j - travel); travel = 0; settled = 1; }
                position = r(position - st);
            }
            if (s <= position && position < u) {
                travel = r(travel + r(u - s));
                position = r(s - r(u - position));
                if (travel >= 0) { travel = 0; settled = 1; }
            }
            if (h != 0) {
                if ((hb >= 1 || (travel <= -p && class_now == 3 && class_before == 4)) && w <= position && position < c) {
                    if (++hb > limit) { ++exceeded; position = r(w - r(c - position)); travel = target(h - 1); hb = 0; }
                }
                if (position < first) position = first;
            }
            if (hb >= 1) { shown = r(shown - j); if (shown < s) shown = r(u - k.step); } else shown = position;
            if (next == 3) settled = 1;
        }
        const double q = r(position / p);
        if (!(q >= -2147483648.0 && q < 2147483648.0) || static_cast<i32>(q) != h) {
            if (travel > 0) {
                before = cursor;
                if (cursor + 1 < rows) { cursor += 1; at_first = 0; } else cursor = rows - 1;
                moved = 1;
            } else if (travel < 0) {
                before = cursor;
                if (cursor - 1 >= 0) { cursor -= 1; at_last = 0; } else cursor = 0;
                moved = 2;
            }
        }
        frame = r((use_alt ? r(alt + base) : base) + shown);
    }
};

struct ArcadeListTest : ::testing::Test {
    test_support::RecordingRig rig;
    std::vector<std::uint8_t>& list = rig.block(0x84A208, 2040);
    std::vector<std::uint8_t>& event = rig.block(kEvent, 112);
    std::vector<std::uint8_t>& sprites = rig.block(0x844928, 408);
    std::vector<std::uint8_t>& words = rig.block(0x689A00, 0x600);
    std::vector<std::uint8_t>& low = rig.block(0x628000, 0x100);
    std::vector<std::uint8_t>& band_upper = rig.block(0x5A29E0, 4);
    std::vector<std::uint8_t>& band_lower = rig.block(0x5C9404, 4);
    std::vector<std::uint8_t>& variant = rig.block(0x780258, 4);
    std::vector<std::uint8_t>& owner = rig.block(kOwnerBlock, 0x600);
    Input input;
    std::vector<i32> frames;

    void place(const Constants& k) {
        PcRaceMemory& m = rig.memory;
        m.putf(kRowCentre, k.row_centre);
        m.putf(kStep, k.step);
        m.putf(kScale, k.scale);
        m.putf(kMarginA, k.margin_a);
        m.putf(kMarginB, k.margin_b);
        m.putf(kStickSmall, k.stick_small);
        m.putf(kEdgeSpeed, k.edge_speed);
        m.putf(kMoveSpeed, k.move_speed);
        m.putf(kBandUpper, k.band_upper);
        m.putf(kBandLower, k.band_lower);
        m.put8(kHoldSmall, static_cast<std::uint8_t>(k.hold_small));
        m.put8(kHoldLarge, static_cast<std::uint8_t>(k.hold_large));
        rig.answer_with(0x4035F0, kOwnerBlock);
        rig.answers[0x453720] = [this](const PcRaceCall& c) {
            return static_cast<u32>(c.args[0] == 2 ? input.channel2 : input.channel0);
        };
        rig.answers[0x4288C0] = [this](const PcRaceCall& c) {
            frames.push_back(static_cast<i32>(c.args[1]));
            return 0u;
        };
        g_script = &input;
    }

    void step(u32 use_alt = 0, u32 check = 0) { arcade_scroll_with(rig.race, kEvent, use_alt, check, &scripted_stick); }

    // The block and the record against the model.
    void expect_state(const Model& model, int frame) {
        const PcRaceMemory& m = rig.memory;
        SCOPED_TRACE(frame);
        EXPECT_EQ(m.f32(kPosition), static_cast<float>(model.position));
        EXPECT_EQ(m.f32(kTravel), static_cast<float>(model.travel));
        EXPECT_EQ(m.f32(kShown), static_cast<float>(model.shown));
        EXPECT_EQ(m.u8(kClassNow), model.class_now);
        EXPECT_EQ(m.u8(kClassBefore), model.class_before);
        EXPECT_EQ(m.u8(kSettled), model.settled);
        EXPECT_EQ(static_cast<std::int8_t>(m.u8(kHoldForward)), model.hf);
        EXPECT_EQ(static_cast<std::int8_t>(m.u8(kHoldBack)), model.hb);
        EXPECT_EQ(static_cast<std::int8_t>(m.u8(kEvent + kCursor)), model.cursor);
        EXPECT_EQ(m.u8(kEvent + kMoved), model.moved);
        ASSERT_FALSE(frames.empty());
        const double x = static_cast<float>(model.frame);
        EXPECT_EQ(frames.back(), x >= -2147483648.0 && x < 2147483648.0 ? static_cast<i32>(x) : INT32_MIN);
    }

    struct Scenario {
        const char* name;
        std::vector<std::pair<int, Input>> runs;  // {frames, input}
        int final_cursor;
        bool exceeds;  // a hold went past its limit
        bool snaps;    // a release snapped to the loop end
        u32 use_alt = 0, check = 0;
        const Constants* shows = &kPlain;  // the set whose outcome the row states
        float half_width = 4.3f;
    };
    // Runs a scenario on a fresh four-row list beside the model, frame by frame.
    Model trace(const Constants& k, const Scenario& sc) {
        rig.calls.clear();
        frames.clear();
        place(k);
        arcade_list_4bee90(rig.race, 0x2E0028, 4, kEvent, sc.half_width, 250.0f, 1080.0f, 7);
        Model model{k};
        model.start(4, sc.half_width, 250.0f, 1080.0f);
        int frame = 0;
        for (const auto& [count, in] : sc.runs) {
            for (int i = 0; i < count; ++i, ++frame) {
                input = in;
                rig.memory.put8(kHoldFlag, 1);
                model.hold_flag = 1;
                step(sc.use_alt, sc.check);
                model.frame_step(in, sc.use_alt != 0, sc.check != 0);
                expect_state(model, frame);
                EXPECT_EQ(rig.memory.u8(kHoldFlag), model.hold_flag);
                if (HasFailure()) return model;
            }
        }
        return model;
    }
};

TEST_F(ArcadeListTest, StartFillsTheBlockAndZeroesTheCursor) {
    place(kPlain);
    // The whole state block holds what no start writes, so every field it
    // sets shows, and so does a byte beside one.
    for (u32 at = kClassNow; at < kHoldFlag + 4; ++at) rig.memory.put8(at, 0xA5);
    rig.memory.put8(kEvent + kCursor, 5);
    rig.memory.put8(kEvent + kCursorBefore, 6);
    const auto diff = GuestDiff::writable(rig.memory);
    arcade_list_4bee90(rig.race, 0x2E0028, 3, kEvent, 4.0f, 100.0f, 740.0f, 7);
    // pitch = (4 + (2 + 2)) x 2; position = 4 + 16 x 0.5.
    GuestWrites want;
    want.f32(kSpeed, 1.0f).u32(kCodeWanted, 0x2E0028).u32(kCodeCurrent, 0x2E0028).u8(kRows, 3).u32(kGroup, 7);
    want.f32(kPitch, 16.0f).u8(kClassNow, 2).u8(kClassBefore, 2).f32(kLength, 48.0f);
    want.f32(kPosition, 12.0f).f32(kShown, 12.0f).f32(kTravel, 0.0f).u8(kSettled, 1);
    for (u32 a : {kHoldForward, kHoldBack, kAtFirst, kAtLast, kHoldFlag}) want.u8(a, 0);
    want.f32(kHalfWidth, 4.0f).f32(kBaseFrame, 100.0f).f32(kEndFrame, 148.0f).f32(kHoldLimit, 0.0f);
    want.u8(kFlipPlaying, 0).f32(kAltOffset, 740.0f).u8(kInputDelay, 10);
    want.u8(kEvent + kCursor, 0).u8(kEvent + kCursorBefore, 0);
    EXPECT_TRUE(diff.wrote(want));
    EXPECT_TRUE(rig.calls.empty()) << "the start creates no sprite";
}

TEST_F(ArcadeListTest, EdgeClassesAtTheirBounds) {
    // a = 2, k = 2, m = 2, o = 4: bounds 2, 4, 12, 14, 16.
    const struct {
        float b;
        int cls;
    } cases[] = {{1.9f, 0}, {2.0f, 1}, {3.9f, 1}, {4.0f, 2}, {12.0f, 2}, {12.5f, 3}, {14.0f, 3},
                 {14.5f, 4}, {16.0f, 4}, {16.5f, 2}, {-100.0f, 0}};
    for (const auto& c : cases) EXPECT_EQ(arcade_edge_class(2.0f, c.b, 2.0f, 2.0f, 4.0f), c.cls) << c.b;
}

TEST_F(ArcadeListTest, PushGlidesToTheNextRowByHand) {
    place(kPlain);
    arcade_list_4bee90(rig.race, 0x2E0028, 3, kEvent, 4.0f, 100.0f, 0.0f, 7);
    // Ten frames of input delay: the stick is not asked, the idle loop
    // creeps from its end 12 to its start 4 and on: 4, 5, ..., 11, 4, 5.
    input.stick = 1;
    for (int i = 0; i < 10; ++i) step();
    EXPECT_EQ(rig.of(0x4288C0).size(), 10u);
    EXPECT_EQ(frames.front(), 104);
    EXPECT_EQ(frames.back(), 105);
    // One push, then the stick rests: the glide runs at the resting speed 1
    // (the edge speed in classes 1 and 3, also 1); the cursor moves to row 1
    // when the position reaches 16, and the glide jumps over row 1's idle
    // loop [20, 28) to its end 28, where it settles.
    const int stick[] = {1, 0, 0, 0, 0, 0, 0, 0};
    const float shown[] = {13, 14, 15, 16, 17, 18, 19, 28};
    const int cursor[] = {0, 0, 0, 1, 1, 1, 1, 1};
    const int moved[] = {0, 0, 0, 1, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        input.stick = stick[i];
        step();
        SCOPED_TRACE(i);
        EXPECT_EQ(rig.memory.f32(kShown), shown[i]);
        EXPECT_EQ(frames.back(), 100 + static_cast<int>(shown[i]));
        EXPECT_EQ(rig.memory.u8(kEvent + kCursor), cursor[i]);
        EXPECT_EQ(rig.memory.u8(kEvent + kMoved), moved[i]);
    }
    EXPECT_EQ(rig.memory.f32(kSpeed), 1.0f);
    EXPECT_EQ(rig.memory.f32(kTravel), 0.0f);
    EXPECT_EQ(rig.memory.u8(kSettled), 1);
    EXPECT_EQ(rig.memory.u8(kEvent + kCursorBefore), 0);
}

TEST_F(ArcadeListTest, TracesFollowTheWrittenOrder) {
    const Scenario scenarios[] = {
        {"push and release", {{10, {}}, {1, {1}}, {40, {}}}, 1, false, false},
        {"hold forward past the small limit", {{10, {}}, {80, {1, 10}}, {20, {}}}, 3, true, false},
        {"hold forward past the large limit", {{10, {}}, {80, {1, 120}}, {20, {}}}, 3, true, false},
        {"hold back from the last row", {{10, {}}, {70, {1, 120}}, {70, {-1, 10}}, {20, {}}}, 0, true, false},
        {"back at row 0 only creeps", {{10, {}}, {30, {-1}}, {10, {}}}, 0, false, false},
        {"forward at the last row only creeps", {{10, {}}, {120, {1, 200}}, {30, {1}}}, 3, true, false},
        {"alternative offset", {{10, {}}, {20, {1}}}, 3, true, false, 1},
        {"hold flag channel", {{10, {}}, {5, {0, 0, 200}}, {5, {}}}, 0, false, false, 0, 1},
        {"release before the limit snaps to the loop end", {{10, {}}, {8, {1, 120}}, {4, {}}}, 1, false, true},
        // A forward glide stepping from class 0 onto the loop's start with
        // exactly its travel left settles there.
        {"a quick step lands on the loop and settles",
         {{10, {}}, {4, {1, 10}}, {1, {}}, {2, {1, 10}}, {1, {}}, {1, {-1, 10}}, {3, {1, 10}}, {1, {}}, {5, {1, 10}}},
         1, false, true, 0, 0, &kQuick},
        // A hold back that begins on a frame the idle creep has moved the
        // shown frame: the hold's first frame steps on from the crept frame.
        {"a hold back begins after the creep",
         {{10, {}}, {10, {1, 10}}, {1, {-1, 10}}, {2, {}}, {1, {1, 10}}, {3, {}}, {1, {-1, 10}}, {3, {}}},
         2, false, true, 0, 0, &kQuick},
        // Forward, a tap back, forward again and back: the glide back stops
        // on the window's lower edge, the hold begins there and runs past
        // its limit.
        {"a hold back begins on the window's lower edge",
         {{10, {}}, {25, {1, 10}}, {1, {-1, 10}}, {13, {1, 10}}, {1, {}}, {1, {-1, 10}}, {3, {-1, 10}}},
         1, true, false, 0, 0, &kTall, 3.0f},
        // A held push: the hold forward begins on the window's lower edge
        // and runs past its limit.
        {"a hold forward begins on the window's lower edge", {{10, {}}, {8, {1, 10}}, {3, {}}}, 2, true, false,
         0, 0, &kOffCentre, 3.0f},
    };
    for (const Constants* k : {&kPlain, &kFractions, &kQuick, &kTall, &kOffCentre})
        for (const Scenario& sc : scenarios) {
            SCOPED_TRACE(sc.name);
            const Model model = trace(*k, sc);
            if (HasFailure()) return;
            // What each scenario shows, on the set it names; elsewhere it
            // only follows the written order.
            if (k != sc.shows) continue;
            EXPECT_EQ(model.cursor, sc.final_cursor);
            EXPECT_EQ(model.exceeded > 0, sc.exceeds);
            EXPECT_EQ(model.snaps > 0, sc.snaps);
        }
}

// A hold against a row released before its limit: the position snaps to the
// loop end, whatever frame of the hold the release meets.
TEST_F(ArcadeListTest, ReleaseDuringAHoldSnapsToTheLoopEnd) {
    int snaps = 0;
    for (const Constants& k : {kPlain, kFractions}) {
        for (int held = 1; held <= 40; ++held) {
            const Scenario sc{"release", {{10, {}}, {held, {1, 120}}, {4, {}}}, 0, false, false};
            SCOPED_TRACE(held);
            const Model model = trace(k, sc);
            if (HasFailure()) return;
            snaps += model.snaps;
        }
    }
    EXPECT_GT(snaps, 0);
}

TEST_F(ArcadeListTest, TheInputDelayIgnoresTheStick) {
    place(kPlain);
    arcade_list_4bee90(rig.race, 0x2E0028, 3, kEvent, 4.0f, 0.0f, 0.0f, 7);
    int asked = 0;
    static int* counter = nullptr;
    counter = &asked;
    for (int i = 0; i < 12; ++i)
        arcade_scroll_with(rig.race, kEvent, 0, 0, [](PcRaceContext&, std::uint32_t) {
            ++*counter;
            return 1;
        });
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(rig.memory.u8(kInputDelay), 0);
    EXPECT_EQ(rig.memory.f32(kSpeed), 2.0f) << "the push took the move speed";
}

TEST_F(ArcadeListTest, HoldLimitFollowsTheDeflection) {
    place(kPlain);
    const struct {
        i32 channel0;
        i32 owner;
        float limit;
    } cases[] = {{63, 0, 3.0f}, {-63, 0, 3.0f}, {64, 0, 5.0f}, {-127, 0, 5.0f}, {127, 1, 3.0f}};
    for (const auto& c : cases) {
        arcade_list_4bee90(rig.race, 1, 3, kEvent, 4.0f, 0.0f, 0.0f, 7);
        rig.memory.put8(kInputDelay, 0);
        rig.memory.put32(kOwnerBlock + 0x518, static_cast<u32>(c.owner));
        input = {1, c.channel0};
        step();
        EXPECT_EQ(rig.memory.f32(kHoldLimit), c.limit) << c.channel0 << " owner " << c.owner;
    }
    // The limits are signed bytes of the game's data.
    for (const auto& [small, large] : {std::pair{0xFE, 0x80}, {0x7F, 0xFF}}) {
        rig.memory.put8(kHoldSmall, static_cast<std::uint8_t>(small));
        rig.memory.put8(kHoldLarge, static_cast<std::uint8_t>(large));
        for (i32 channel0 : {10, 100}) {
            arcade_list_4bee90(rig.race, 1, 3, kEvent, 4.0f, 0.0f, 0.0f, 7);
            rig.memory.put8(kInputDelay, 0);
            rig.memory.put32(kOwnerBlock + 0x518, 0);
            input = {1, channel0};
            step();
            const int byte = channel0 < 64 ? small : large;
            EXPECT_EQ(rig.memory.f32(kHoldLimit), static_cast<float>(static_cast<std::int8_t>(byte))) << channel0;
        }
    }
}

TEST_F(ArcadeListTest, HoldFlagKeptByChannelTwoOrTheRaceVariant) {
    place(kPlain);
    const struct {
        u32 check;
        i32 channel2;
        i32 owner;
        u32 variant;
        int kept;
    } cases[] = {{0, 200, 0, 3, 0}, {1, 129, 0, 0, 1}, {1, 128, 0, 0, 0}, {1, 200, 1, 0, 0},
                 {1, 0, 0, 3, 1},   {1, 0, 0, 4, 1},   {1, 0, 0, 5, 0}};
    for (const auto& c : cases) {
        arcade_list_4bee90(rig.race, 1, 3, kEvent, 4.0f, 0.0f, 0.0f, 7);
        rig.memory.put8(kInputDelay, 0);
        rig.memory.put8(kHoldFlag, 1);
        rig.memory.put32(kOwnerBlock + 0x518, static_cast<u32>(c.owner));
        rig.memory.put32(0x780258, c.variant);
        input = {0, 0, c.channel2};
        step(0, c.check);
        EXPECT_EQ(rig.memory.u8(kHoldFlag), c.kept) << c.check << " " << c.channel2 << " " << c.variant;
    }
}

TEST_F(ArcadeListTest, CodeChangeReplacesTheSpriteKeepingPositionAndCursor) {
    place(kPlain);
    arcade_list_4bee90(rig.race, 0x2E0028, 3, kEvent, 4.0f, 0.0f, 0.0f, 7);
    rig.memory.put32(kSprite, 0x55);
    rig.answer_with(0x428320, 0x66);
    input.stick = 1;
    for (int i = 0; i < 16; ++i) step();
    const float position = rig.memory.f32(kPosition);
    ASSERT_EQ(rig.memory.u8(kEvent + kCursor), 1);
    rig.calls.clear();
    rig.memory.put32(kCodeWanted, 0x2E0029);
    input.stick = 0;
    step();
    EXPECT_EQ((std::vector<u32>{0x4035F0, 0x453720, 0x4285A0, 0x428320, 0x4288C0}), rig.addresses());
    EXPECT_EQ(rig.of(0x4285A0)[0].args, (std::vector<u32>{0x55}));
    EXPECT_EQ(rig.of(0x428320)[0].args, (std::vector<u32>{0x2E0029, 7, 2}));
    EXPECT_EQ(rig.of(0x4288C0)[0].args[0], 0x66u);
    EXPECT_EQ(rig.memory.u32(kCodeCurrent), 0x2E0029u);
    EXPECT_EQ(rig.memory.u32(kSprite), 0x66u);
    EXPECT_EQ(rig.memory.f32(kPosition), position);
    EXPECT_EQ(rig.memory.u8(kEvent + kCursor), 1);
}

TEST_F(ArcadeListTest, FrameOutsideTheIntegerRangeIsTheIndefinite) {
    place(kPlain);
    const struct {
        float base;
        i32 frame;
    } cases[] = {{3.0e9f, INT32_MIN}, {-3.0e9f, INT32_MIN}, {2147483520.0f, 2147483520}, {NAN, INT32_MIN}};
    for (const auto& c : cases) {
        arcade_list_4bee90(rig.race, 1, 3, kEvent, 4.0f, c.base, 0.0f, 7);
        rig.memory.putf(kShown, 0.0f);
        rig.memory.putf(kBandUpper, -1.0f);  // no creep
        step();
        EXPECT_EQ(frames.back(), c.frame) << c.base;
        rig.memory.putf(kBandUpper, kPlain.band_upper);
    }
}

TEST_F(ArcadeListTest, RowTargetClampsTheRow) {
    place(kPlain);
    arcade_list_4bee90(rig.race, 1, 3, kEvent, 4.0f, 0.0f, 0.0f, 7);
    // Targets 12, 28, 44 for rows 0, 1, 2 from the position 12.
    const struct {
        i32 row;
        float travel;
    } cases[] = {{-5, 0.0f}, {0, 0.0f}, {1, 16.0f}, {2, 32.0f}, {3, 32.0f}, {100, 32.0f}};
    for (const auto& c : cases) {
        const auto diff = GuestDiff::writable(rig.memory);
        EXPECT_EQ(arcade_row_4bef90(rig.race, c.row), c.travel) << c.row;
        EXPECT_TRUE(diff.wrote(GuestWrites())) << c.row;  // an answer only
    }
}

// The idle creep steps the shown position only while the travel lies
// strictly inside its band, and restarts once the limit is reached.
TEST_F(ArcadeListTest, IdleCreepStepsInsideItsBandOnly) {
    place(kFractions);  // band -0.9 .. 0.9, step 0.97
    const struct {
        float travel, shown, limit, after;
    } cases[] = {
        {-0.9f, 10.0f, 100.0f, 10.0f}, {0.9f, 10.0f, 100.0f, 10.0f},   {-0.89f, 10.0f, 100.0f, 10.97f},
        {0.89f, 10.0f, 100.0f, 10.97f}, {0.0f, 10.0f, 10.97f, 300.0f}, {0.0f, 10.0f, 10.98f, 10.97f},
    };
    for (const auto& c : cases) {
        rig.memory.putf(kTravel, c.travel);
        rig.memory.putf(kShown, c.shown);
        const auto diff = GuestDiff::writable(rig.memory);
        arcade_4befe0(rig.race, c.limit, 300.0f);
        // The shown position alone, and only inside the band.
        EXPECT_TRUE(diff.wrote(c.after != c.shown ? GuestWrites().f32(kShown, c.after) : GuestWrites()))
            << c.travel << " " << c.limit;
    }
}

}  // namespace
}  // namespace velora::platform
