// Race event kinds 23 and 24: shuttle targets and picture.
#include <algorithm>
#include <bit>
#include <cmath>

#include "event_kinds_fixture.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace evk;

// Kinds 23 and 24: vtable, destructor, destroy slot, step, start, display,
// phase slot.
struct Last {
    std::uint32_t kind, vtable, dtor, destroy, step, start, display, phase;
};
constexpr Last kLast[] = {
    {23, 0x5E589C, 0x5084C0, 0x508750, 0x508770, 0x5084D0, 0, 0x508590},
    {24, 0x5E5858, 0x5073D0, 0x508320, 0x508340, 0x507100, 0x507620, 0x507950},
};

inline constexpr std::uint32_t kPictureStart = 0x507100, kStartBooks = 0x5072A0, kAnnounce = 0x5072F0,
                               kTargetPoint = 0x507240, kSuspend = 0x440A10, kResume = 0x440A30,
                               kHoldWord = 0x449040, kControl = 0x4536F0, kDucked = 0x95B23C,
                               kSoundLevel = 0x957BE4, kRestoreLevel = 0x95A448, kRelease = 0x411B20, kUnit = 0x40EEB0, kDot = 0x40EFD0,
                               kVecSum = 0x40EF10, kVecScale = 0x40F050, kVecSub = 0x40EFA0, kTransform = 0x40A7D0,
                               kPushMatrix = 0x409F90, kPop = 0x40A010, kRoute = 0x44BEA0, kSpriteAt = 0x429530,
                               kScaledSpriteAt = 0x429580, kResource = 0x42A030, kQueue = 0x42D0C0,
                               kDirection = 0x40A820, kStageGate = 0x44F0F0, kRunRecords = 0x50EE20,
                               kAppend = 0x5219B0;
inline constexpr std::uint32_t kSurfaceRelease = 0x7E0010, kSurfaceVtable = kBlocks + 0x3800,
                               kSurface = kBlocks + 0x3880, kTexture = 0x0BADF00D, kBackdropTexture = 0xBAC0;
// The object: kind 23 is larger than the room before the scene's event
// record, so it stands further on.
inline constexpr std::uint32_t kShuttles = kBlocks + 0x8000;

// The runs a picture holds, in order.
const std::vector<std::pair<std::uint32_t, std::uint32_t>> kHeld = {
    {397, 1}, {391, 1}, {32, 250}, {282, 26}, {362, 21}, {8, 24}, {359, 1}, {385, 1}};

// The first n stack words of a call.
std::vector<std::uint32_t> first(const PcRaceCall& c, std::size_t n) {
    return std::vector<std::uint32_t>(c.args, c.args + n);
}

class Kinds2324Test : public EventKindTest {
protected:
    std::uint32_t button = 0;            // what the control query answers
    float target[3] = {0, 0, 0};         // the target point 0x507240 gives
    std::vector<std::vector<std::uint8_t>> quads;  // the queued screen rectangles
    std::uint32_t gate = 0;              // what the stage window test answers

    void SetUp() override {
        EventKindTest::SetUp();
        f.block(0x6B0000, 0x1000);
        // The sound state: not ready, level 100, not ducked.
        f.block(0x957BE0, 0x10);
        f.block(kRestoreLevel, 4);
        f.block(0x95B238, 0x20);
        f.put32(kSoundLevel, 100);
        f.block(0x7D3000, 0x1000);
        for (const Last& l : kLast) {
            const std::uint32_t slots[] = {l.destroy, l.start, 0, l.step, l.display ? l.display : kBaseMethod,
                                           0, 0, 0, l.phase, 0x507180};
            for (std::uint32_t i = 0; i < 10; ++i) image_words[l.vtable + 4 * i] = slots[i];
        }
        const std::map<std::uint32_t, float> constants = {
            {0x5A29D8, -3.14159274f}, {0x5A29DC, 6.28318548f}, {0x6280C8, 3.14159274f}, {0x5E588C, 0.5f},
            {0x5E5888, 2.0f},         {0x628244, 10.0f},       {0x6281CC, 400.0f},      {0x5E5890, 2.0f},
            {0x5E5898, 2.0f},         {0x5E5884, 100.0f},      {0x5AFD30, 1.0f},        {0x6281C8, 600.0f},
            {0x628130, 1.0f / 256},   {0x628138, 2.0f},        {0x5E58C8, 3.0f},        {0x5E58CC, 0.0f},
            {0x628150, -10.0f},       {0x628120, -0.5f},       {0x62821C, 2.0f},
        };
        for (const auto& [a, v] : constants) image_words[a] = std::bit_cast<std::uint32_t>(v);
        for (std::uint32_t i = 0; i < 3; ++i) image_words[0x5E58D0 + 4 * i] = 461 + i;

        for (const std::uint32_t a : {kPictureStart, kSuspend, kResume, kHoldWord,
                                      kRelease, kPushMatrix, kSpriteAt, kScaledSpriteAt})
            f.stand_in(a, 0);
        for (const std::uint32_t a : {kStartBooks, kAnnounce, kRunRecords}) f.stand_in(a, 4);
        f.stand_in(kSurfaceRelease, 0);
        f.stand_in(kControl, 0, [this](TranslatedFixture&, const PcRaceCall&) { return button; });
        f.stand_in(kStageGate, 0, [this](TranslatedFixture&, const PcRaceCall&) { return gate; });
        f.stand_in(kResource, 0, [](TranslatedFixture&, const PcRaceCall&) { return kBackdropTexture; });
        f.stand_in(kRoute, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x7D2DA0u; });
        f.stand_in(kTargetPoint, 4, [this](TranslatedFixture& fx, const PcRaceCall& c) {
            for (std::uint32_t i = 0; i < 3; ++i) fx.memory.putf(c.args[0] + 4 * i, target[i]);
            return 0u;
        });
        f.stand_in(kQueue, 0, [this](TranslatedFixture& fx, const PcRaceCall& c) {
            quads.push_back(fx.read(c.args[0], 184));
            return 7u;
        });
        // The vector library, worked as it is.
        f.stand_in(kTransform, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            fx.write(c.args[0], fx.read(c.args[1], 12));
            return 0u;
        });
        f.stand_in(kVecScale, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            const float s = std::bit_cast<float>(c.args[2]);
            for (std::uint32_t i = 0; i < 12; i += 4) fx.memory.putf(c.args[0] + i, fx.memory.f32(c.args[1] + i) * s);
            return 0u;
        });
        f.stand_in(kVecSum, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            for (std::uint32_t i = 0; i < 12; i += 4)
                fx.memory.putf(c.args[0] + i, fx.memory.f32(c.args[0] + i) + fx.memory.f32(c.args[1] + i));
            return 0u;
        });
        f.stand_in(kVecSub, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            for (std::uint32_t i = 0; i < 12; i += 4)
                fx.memory.putf(c.args[0] + i, fx.memory.f32(c.args[1] + i) - fx.memory.f32(c.args[2] + i));
            return 0u;
        });
        f.stand_in(kUnit, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            float v[3];
            for (std::uint32_t i = 0; i < 3; ++i) v[i] = fx.memory.f32(c.args[0] + 4 * i);
            const float n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            for (std::uint32_t i = 0; i < 3; ++i) fx.memory.putf(c.args[0] + 4 * i, v[i] / n);
            platform::pc_answer_st0(c, n);
            return 0u;
        });
        f.stand_in(kDot, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            double d = 0;
            for (std::uint32_t i = 0; i < 12; i += 4) d += fx.memory.f32(c.args[0] + i) * fx.memory.f32(c.args[1] + i);
            platform::pc_answer_st0(c, d);
            return 0u;
        });
        // The road runs along x: P36 at the origin, P48 one further on.
        answer_run_geometry();
        run_corners[3] = 1.0f;
        f.stand_in(kDirection, 0);
        f.put32(kSurface, kSurfaceVtable);
        f.put32(kSurfaceVtable + 8, kSurfaceRelease);
    }

    // The object of kind n at `obj`, an event of kind `event_kind` in phase p.
    std::uint32_t obj = kObject;
    void last_scene(std::uint32_t n, std::uint32_t event_kind, std::uint32_t p) {
        scene(1, event_kind, p);
        f.put32(kObject, 0);
        obj = n == 23 ? kShuttles : kObject;
        f.put32(obj, n == 23 ? kLast[0].vtable : kLast[1].vtable);
        f.put32(obj + 4, kManager);
        f.put32(obj + 8, n);
    }
    TranslatedFixture::Result last_step(std::uint32_t n) {
        auto r = f.run(n == 23 ? kLast[0].step : kLast[1].step, obj, {});
        EXPECT_EQ(r.removed, 0u);
        return r;
    }
    float measure() const { return fl(kEvent + 0x28); }
    std::int32_t score() const { return static_cast<std::int32_t>(f.u32(kEvent + 0x34)); }
    std::vector<std::uint32_t> sounds() const {
        std::vector<std::uint32_t> out;
        for (const PcRaceCall& c : f.calls_to(kSound)) out.push_back(c.args[0]);
        return out;
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> runs(std::uint32_t routine) const {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
        for (const PcRaceCall& c : f.calls_to(routine)) out.emplace_back(c.args[0], c.args[1]);
        return out;
    }
    std::vector<std::uint32_t> addresses() const {
        std::vector<std::uint32_t> out;
        for (const PcRaceCall& c : f.calls)
            if (c.address != kRoadIndex) out.push_back(c.address);
        return out;
    }
};

// ---- What both kinds share ------------------------------------------------------------

// Outside its own event the step runs the base step and nothing else (the
// base step runs within the set, so no call leaves); kind 24's display with
// no current target and no hold draws nothing.
TEST_F(Kinds2324Test, StepsOutsideTheirOwnEventDoNothing) {
    place_image();
    for (const Last& l : kLast) {
        for (const OutsideRoad& r : kOutsideRoads) {
            for (std::uint32_t p = 0; p <= 7; ++p) {
                SCOPED_TRACE(::testing::Message() << "kind " << l.kind << ", " << r.what << ", phase " << p);
                last_scene(l.kind, r.other_kind ? l.kind - 1 : l.kind, p);
                if (r.clear != 0) f.put32(r.clear, 0);
                f.calls.clear();
                const auto before = snapshot();
                last_step(l.kind);
                EXPECT_TRUE(f.calls.empty());
                EXPECT_TRUE(snapshot() == before);
            }
        }
    }
    last_scene(24, 24, 4);
    f.put32(obj + 0x10, 0xFFFFFFFF);
    f.calls.clear();
    const auto before = snapshot();
    EXPECT_EQ(f.run(0x507620, obj, {}).removed, 0u);
    EXPECT_EQ(addresses(), (std::vector<std::uint32_t>{kBaseMethod}));
    EXPECT_TRUE(snapshot() == before);
}

// Both destroy slots, flags 0, 1 and 3: the base vtable left, the object
// freed on bit 0, itself in eax; kind 24's render target let go first (the
// surface through its own release, the texture through the device's).
TEST_F(Kinds2324Test, DestroySlotsLeaveTheBaseVtableAndFreeOnBitZero) {
    place_image();
    for (const Last& l : kLast) {
        for (const std::uint32_t flags : {0u, 1u, 3u}) {
            for (const bool target : {false, true}) {
                if (l.kind == 23 && target) continue;
                SCOPED_TRACE(::testing::Message() << "kind " << l.kind << ", flags " << flags << ", target " << target);
                const std::uint32_t object = heap.alloc(l.kind == 23 ? 8024 : 132);
                f.put32(object, l.vtable);
                f.put32(object + 8, l.kind);
                f.put32(object + 4, 0x5A5A5A5A);  // another word, so that a write beside the class word shows
            f.put32(object + 4, 0x5A5A5A5A);  // another word, so that a write beside the class word shows
                if (target) {
                    f.put32(object + 0x7C, kTexture);
                    f.put32(object + 0x80, kSurface);
                }
                f.calls.clear();
                const auto diff = test_support::GuestDiff::writable(f.memory);
            const auto r = f.run(l.destroy, object, {flags});
                EXPECT_EQ(r.eax, object);
                EXPECT_EQ(r.removed, 4u);
                EXPECT_EQ(f.calls_to(kFree).size(), flags & 1);
                EXPECT_EQ(live().count(object), (flags & 1) ? 0u : 1u);
                // The base class word, and kind 24's target words cleared
                // once let go (a freed block keeps its other bytes).
                test_support::GuestWrites w;
                w.u32(object, kBaseVtable);
                if (target) w.u32(object + 0x7C, 0).u32(object + 0x80, 0);
                EXPECT_TRUE(diff.wrote(w));
                std::vector<std::uint32_t> want;
                if (l.kind == 24) want.push_back(kBaseMethod);
                if (target) want.insert(want.end(), {kSurfaceRelease, kRelease});
                if (flags & 1) want.push_back(kFree);
                EXPECT_EQ(addresses(), want);
                if (target) {
                    EXPECT_EQ(f.calls_to(kSurfaceRelease)[0].args[0], kSurface);
                    EXPECT_EQ(f.calls_to(kRelease)[0].args[0], kTexture);
                    if (!(flags & 1)) {
                        EXPECT_EQ(f.u32(object + 0x7C), 0u);
                        EXPECT_EQ(f.u32(object + 0x80), 0u);
                    }
                }
            }
        }
        f.put32(kObject, l.vtable);
        f.put32(kObject + 4, 0x5A5A5A5A);
        const auto alone = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(l.dtor, kObject, {});
        EXPECT_EQ(r.removed, 0u);
        EXPECT_TRUE(alone.wrote(test_support::GuestWrites().u32(kObject, kBaseVtable))) << "the class word alone";
    }
}

// ---- Kind 24: picture --------------------------------------------------------------------

class PictureTest : public Kinds2324Test {
protected:
    void SetUp() override {
        Kinds2324Test::SetUp();
        place_image();
        last_scene(24, 24, 4);
        // The start routine's fields.
        f.put32(obj + 0x54, 174);
        f.put32(obj + 0x58, 154);
        f.put32(obj + 0x5C, 4);
        f.put32(obj + 0x60, 30);
        f.put32(obj + 0x10, 0);
        f.put32(obj + 0x14, 5);
        // The player car at the origin, its axes the unit ones: it looks
        // along -z.
        for (std::uint32_t axis = 0; axis < 3; ++axis) putf(kCar + 0xB0 + 16 * axis + 4 * axis, 1.0f);
    }
    // The target at (dx, dz) from the eye point, on the ground.
    void target_at(float dx, float dz) {
        target[0] = -0.353f + dx;
        target[1] = 0.0f;
        target[2] = -0.345f + dz;
    }
    TranslatedFixture::Result running_step() {
        auto r = f.run(0x507950, obj, {kEvent});
        EXPECT_EQ(r.removed, 4u);
        return r;
    }
    std::uint32_t grade() const { return f.u8(obj + 0x2C); }
    float aim() const { return fl(obj + 0x64); }
};

// The aim graded: within the limit the grade falls from 10 straight ahead;
// an angle past half a turn either way is brought back by one turn; beyond
// the limit the grade keeps its value; the view test by the dot product.
TEST_F(PictureTest, AimGradeAndTheWrap) {
    struct Case {
        const char* what;
        float heading_x;  // the car's third axis x (z is 1); -0 heads at +half a turn
        float dx, dz;
        float aim;        // about
        std::uint32_t grade;
        bool in_view;
    };
    const Case cases[] = {
        {"straight ahead", 0.0f, 0.0f, -100.0f, 0.0f, 10, true},
        {"right, no wrap", -0.0f, 20.0f, -100.0f, 0.1974f, 6, true},
        {"left, brought down a turn", -0.0f, -20.0f, -100.0f, -0.1974f, 6, true},
        {"brought up a turn", 0.2f, 20.0f, -100.0f, 0.3948f, 2, true},
        {"outside the limit", 0.0f, 100.0f, -100.0f, 0.7854f, 7, true},
        {"behind", 0.0f, 0.0f, 100.0f, 0.0f, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        putf(kCar + 0xD0, c.heading_x);
        target_at(c.dx, c.dz);
        f.put8(obj + 0x2C, 7);
        f.put32(obj + 0x24, 1);
        f.calls.clear();
        running_step();
        if (std::string(c.what) == "behind")
            EXPECT_NEAR(std::fabs(aim()), 3.14159f, 1e-3f) << "straight behind is half a turn off";
        else
            EXPECT_NEAR(aim(), c.aim, 1e-3f);
        EXPECT_LE(aim(), 3.14159274f);
        EXPECT_GE(aim(), -3.14159274f);
        EXPECT_EQ(grade(), c.grade);
        EXPECT_EQ(f.u32(obj + 0x24), c.in_view ? 1u : 0u);
        EXPECT_EQ(f.u32(obj + 0x18), 0u) << "no button, no picture";
        ASSERT_EQ(f.calls_to(kControl).size(), 1u);
        EXPECT_EQ(f.calls_to(kControl)[0].args[0], 0x10u);
        EXPECT_EQ(f.calls_to(kTargetPoint)[0].ecx, obj);
        // The eye point: the car's place moved along its three axes.
        const auto scales = f.calls_to(kVecScale);
        ASSERT_EQ(scales.size(), 3u);
        EXPECT_EQ(std::bit_cast<float>(scales[0].args[2]), -0.353f);
        EXPECT_EQ(std::bit_cast<float>(scales[1].args[2]), 0.99f);
        EXPECT_EQ(std::bit_cast<float>(scales[2].args[2]), -0.345f);
        EXPECT_EQ(f.calls_to(kVecSum).size(), 3u);
    }
}

// No current target: only the view flag is cleared.
TEST_F(PictureTest, NoTargetOnlyClearsTheViewFlag) {
    f.put32(obj + 0x10, 0xFFFFFFFF);
    f.put32(obj + 0x24, 1);
    f.calls.clear();
    const auto before = snapshot();
    running_step();
    EXPECT_TRUE(f.calls.empty());
    EXPECT_EQ(f.u32(obj + 0x24), 0u);
    f.put32(obj + 0x24, 1);
    EXPECT_TRUE(snapshot() == before);
}

// A picture taken: the race held (the eight runs suspended in order, the
// hold word and the manager's flag), the sound, the cues, the hold of 183
// frames, the window above the screen; then every held frame counts down,
// the shutter sounds once on the 21st, the window slides to its stop, and
// the last frame lets the race go, adding the picture's share. A picture of
// grade 0 holds as long and adds nothing.
TEST_F(PictureTest, PictureHoldsTheRaceAndAddsItsShare) {
    for (const bool aimed : {true, false}) {
        SCOPED_TRACE(aimed ? "aimed" : "grade 0");
        last_scene(24, 24, 4);
        f.put32(obj + 0x10, 0);
        f.put8(obj + 0x2C, 0);
        putf(kEvent + 0x28, 10.0f);
        target_at(aimed ? 0.0f : 100.0f, -100.0f);
        button = 1;
        f.calls.clear();
        // The cues, the view flag, the picture's grade and the duck's level
        // hold others than the picture writes, so that each write shows.
        for (const std::uint32_t o : {0x20u, 0x24u, 0x70u, 0x74u}) f.put32(obj + o, 0);
        f.put32(obj + 0x28, 0x77);
        f.put32(kRestoreLevel, 0);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        running_step();
        button = 0;
        const std::uint32_t g = aimed ? 10 : 0;
        EXPECT_EQ(runs(kSuspend), kHeld);
        EXPECT_EQ(f.calls_to(kHoldWord)[0].args[0], 1u);
        EXPECT_EQ(sounds(), (std::vector<std::uint32_t>{372}));
        // The target in view, the grade (kept outside the limit) and the
        // picture's; the hold, the window above the screen, the cues, the
        // shutter delay and the race held; the sound ducked within the set,
        // with the sound not ready only the duck words moving.
        test_support::GuestWrites wr;
        wr.u32(obj + 0x24, 1).u32(obj + 0x18, 183).f32(obj + 0x68, -184.0f).u32(obj + 0x78, 20);
        for (const std::uint32_t o : {0x20u, 0x70u, 0x74u}) wr.u32(obj + o, 1);
        wr.u32(rm::field(0x188), 1).u32(kDucked, 1).u32(kRestoreLevel, 99);
        wr.u32(obj + 0x28, g);
        if (aimed) {
            wr.u8(obj + 0x2C, 10);  // straight ahead: the aim stays 0
        } else {
            EXPECT_NEAR(aim(), 0.7854f, 1e-3f);
            wr.f32(obj + 0x64, aim());
        }
        EXPECT_TRUE(diff.wrote(wr));

        f.calls.clear();
        std::vector<std::uint32_t> shutter_frames;
        for (std::uint32_t frame = 1; frame <= 183; ++frame) {
            const std::size_t before = f.calls_to(kSound).size();
            running_step();
            if (f.calls_to(kSound).size() != before) shutter_frames.push_back(frame);
            if (frame < 183) {
                EXPECT_EQ(f.u32(kDucked), 1u) << "ducked through the hold";
                EXPECT_EQ(measure(), 10.0f);
                EXPECT_TRUE(f.calls_to(kResume).empty());
            }
        }
        EXPECT_EQ(shutter_frames, (std::vector<std::uint32_t>{21}));
        EXPECT_EQ(sounds(), (std::vector<std::uint32_t>{480}));
        EXPECT_EQ(f.u32(obj + 0x18), 0u);
        EXPECT_EQ(runs(kResume), kHeld);
        EXPECT_EQ(field(0x188), 0u);
        EXPECT_EQ(f.calls_to(kHoldWord).back().args[0], 0u);
        EXPECT_EQ(f.u32(kDucked), 0u) << "restored";
        EXPECT_EQ(f.u32(kSoundLevel), 100u);
        EXPECT_EQ(grade(), 0u);
        // Full progress 100 over 5 targets of unit 2, by grade times 0.25.
        EXPECT_FLOAT_EQ(measure(), 10.0f + 100.0f / (5 * 2.0f) * (g * 0.25f));
        // The stop is 400 - 30 - 154 / 2 = 293: from -184 by 4 a frame, it
        // stops at the first step past it.
        EXPECT_EQ(fl(obj + 0x68), 296.0f);
        // After the hold the aim runs again.
        f.calls.clear();
        running_step();
        EXPECT_EQ(f.calls_to(kControl).size(), 1u);
    }
}

// A picture taken with a slide step of 0 (the start routine makes it 4,
// nothing else writes it) divides by zero: reported as the x86's divide
// fault, before the race is held.
TEST_F(PictureTest, ZeroSlideStepIsADivideFault) {
    f.put32(obj + 0x5C, 0);
    target_at(0.0f, -100.0f);
    button = 1;
    f.calls.clear();
    const auto diff = test_support::GuestDiff::writable(f.memory);
    try {
        f.run(0x507950, obj, {kEvent});
        ADD_FAILURE() << "no fault";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("#DE"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(f.calls_to(kSuspend).empty());
    // Only what the aim and the picture's grade wrote before the division:
    // the race is not held.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(obj + 0x24, 1).u8(obj + 0x2C, 10).u32(obj + 0x28, 10)));
}

// The step: the start (its slot with eax 1, the bookkeeping, the frame
// counter), the running frames (the announcements only without a hold), the
// end (the render target let go, the bonus when scored).
TEST_F(PictureTest, StartRunningAndEnd) {
    phase(1);
    f.put32(obj + 0x6C, 9);
    f.calls.clear();
    last_step(24);
    EXPECT_EQ(addresses(), (std::vector<std::uint32_t>{kPictureStart, kStartBooks}));
    EXPECT_EQ(f.calls_to(kPictureStart)[0].ecx, obj);
    EXPECT_EQ(f.calls_to(kStartBooks)[0].ecx, obj);
    EXPECT_EQ(f.calls_to(kStartBooks)[0].args[0], kEvent);
    EXPECT_EQ(f.u32(obj + 0x6C), 0u);

    phase(4);
    for (const std::uint32_t hold : {0u, 5u}) {
        f.put32(obj + 0x18, hold);
        f.put32(obj + 0x10, 0xFFFFFFFF);
        f.calls.clear();
        last_step(24);
        EXPECT_EQ(f.calls_to(kAnnounce).size(), hold == 0 ? 1u : 0u) << hold;
        if (hold == 0) {
            EXPECT_EQ(f.calls_to(kAnnounce)[0].ecx, obj);
        }
    }

    for (const std::uint32_t outcome : {6u, 2u}) {
        SCOPED_TRACE(outcome);
        phase(5);
        f.put32(obj + 0x7C, kTexture);
        f.put32(obj + 0x80, kSurface);
        f.put32(obj + 0x10, 3);
        f.put32(obj + 0x24, 1);
        f.put32(obj + 0x0C, 1);
        f.put32(obj + 0x20, 1);  // a picture's capture cue
        f.put32(kEvent + 0x24, outcome);
        f.put32(kEvent + 0x34, 5);
        putf(kEvent + 0x28, 150.0f);
        f.calls.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        last_step(24);
        EXPECT_EQ(addresses(), (std::vector<std::uint32_t>{kSurfaceRelease, kRelease}));
        // The render target let go, no target, not in view, not running;
        // scored, the speed score (1.0 at no speed difference) times 50,
        // less the ratio (150 - 100) / (200 - 100) times 20.
        test_support::GuestWrites wr;
        wr.u32(obj + 0x7C, 0).u32(obj + 0x80, 0).u32(obj + 0x10, 0xFFFFFFFF).u32(obj + 0x24, 0).u32(obj + 0x0C, 0);
        if (outcome == 6) wr.u32(kEvent + 0x34, 5 + 50 - 10);
        EXPECT_TRUE(diff.wrote(wr));
    }
}

// With the point reset in the set, the start books the course points itself.
TEST_F(PictureTest, StartRunsOnIntoThePointReset) {
    f.drop_stand_in(kStartBooks);
    phase(1);
    f.put32(obj + 0x0C, 0);
    f.put32(obj + 0x14, 7);
    f.put32(obj + 0x6C, 9);
    f.put32(obj + 0x10, 0xFFFFFFFF);  // no current target
    const auto diff = test_support::GuestDiff::writable(f.memory);
    last_step(24);
    EXPECT_TRUE(f.calls_to(kStartBooks).empty());
    // Running, the first point, the frame counter from 0.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(obj + 0x0C, 1).u32(obj + 0x14, 0).u32(obj + 0x6C, 0)));
}

// The aim indicator: the first frame 25 at grade 10, else twice the grade;
// the pointer pinned at +-180 (drawn 50 on), its scale by the grade; the
// frame counter cycling 0 to 28.
TEST_F(PictureTest, AimIndicator) {
    struct Case {
        std::uint32_t grade;
        float aim;
        std::uint32_t first_frame;
        float d;
    };
    const Case cases[] = {{10, 0.0f, 25, 0.0f}, {3, 0.5f, 6, 50.0f}, {9, 3.0f, 18, 180.0f}, {0, -3.0f, 0, -180.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grade);
        f.put8(obj + 0x2C, static_cast<std::uint8_t>(c.grade));
        putf(obj + 0x64, c.aim);
        f.put32(obj + 0x6C, 4);
        f.calls.clear();
        f.run(0x507620, obj, {});
        const auto sprites = f.calls_to(kSpriteAt);
        ASSERT_EQ(sprites.size(), 2u);
        EXPECT_EQ(first(sprites[0], 5), (std::vector<std::uint32_t>{0x2C00E5, 0, 0, 0, c.first_frame}));
        EXPECT_EQ(first(sprites[1], 5), (std::vector<std::uint32_t>{0x2C00E5, std::bit_cast<std::uint32_t>(c.d), 0, 1,
                                                               20 - 2 * c.grade}));
        const auto pointer = f.calls_to(kScaledSpriteAt);
        ASSERT_EQ(pointer.size(), 1u);
        EXPECT_EQ(pointer[0].args[0], 0x460065u);
        EXPECT_EQ(std::bit_cast<float>(pointer[0].args[1]), c.d + 50.0f);
        EXPECT_EQ(std::bit_cast<float>(pointer[0].args[2]), -20.0f);
        EXPECT_EQ(pointer[0].args[3], 9u);
        EXPECT_EQ(pointer[0].args[4], 4u);
        EXPECT_FLOAT_EQ(std::bit_cast<float>(pointer[0].args[5]), c.grade * 0.1f + 0.5f);
        EXPECT_EQ(f.u32(obj + 0x6C), 5u);
        EXPECT_TRUE(f.calls_to(kQueue).empty()) << "no hold, no window";
        EXPECT_EQ(addresses().back(), kBaseMethod);
    }
    std::vector<std::uint32_t> frames;
    f.put32(obj + 0x6C, 0);
    for (int i = 0; i < 30; ++i) {
        f.calls.clear();
        f.run(0x507620, obj, {});
        frames.push_back(f.calls_to(kScaledSpriteAt)[0].args[4]);
    }
    EXPECT_EQ(frames.front(), 0u);
    EXPECT_EQ(*std::max_element(frames.begin(), frames.end()), 28u);
    EXPECT_EQ(frames[28], 28u);
    EXPECT_EQ(frames[29], 0u);
}

// The picture window: the backdrop (the resource's texture, repeated) and
// the picture (the render target, clamped), both queued at depth 12 as
// 16-byte aligned screen rectangles; not while the picture is still to be
// rendered; drawn with no current target too.
TEST_F(PictureTest, PictureWindow) {
    f.put32(obj + 0x10, 0xFFFFFFFF);
    f.put32(obj + 0x18, 100);
    f.put32(obj + 0x7C, kTexture);
    putf(obj + 0x68, 40.0f);
    f.put32(obj + 0x20, 1);
    f.calls.clear();
    f.run(0x507620, obj, {});
    EXPECT_EQ(addresses(), (std::vector<std::uint32_t>{kBaseMethod})) << "still to be rendered";

    f.put32(obj + 0x20, 0);
    f.put32(obj + 0x6C, 3);
    f.calls.clear();
    quads.clear();
    f.run(0x507620, obj, {});
    EXPECT_EQ(f.u32(obj + 0x6C), 3u) << "no target, the counter stands";
    EXPECT_EQ(f.calls_to(kResource)[0].args[0], 0x3000Au);
    const auto queued = f.calls_to(kQueue);
    ASSERT_EQ(queued.size(), 2u);
    ASSERT_EQ(quads.size(), 2u);
    for (const PcRaceCall& c : queued) {
        EXPECT_EQ(c.args[0] % 16, 0u);
        EXPECT_EQ(std::bit_cast<float>(c.args[1]), 12.0f);
    }
    const float x = 600.0f - 174 * 0.5f;
    struct Want {
        std::uint32_t texture;
        float u, v, x0, x1, y0, y1;
        std::uint32_t mode;
    };
    const Want want[] = {
        {kBackdropTexture, 0.1f, 0.1f, x - 2.0f, x + 174 + 2.0f, 40.0f - 10.0f, 40.0f + 154 + 20.0f, 1},
        {kTexture, 174.0f / 256, 154.0f / 256, x, x + 174, 40.0f, 40.0f + 154, 3},
    };
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const auto& q = quads[i];
        auto word = [&q](std::uint32_t o) {
            return static_cast<std::uint32_t>(q[o] | q[o + 1] << 8 | q[o + 2] << 16 | q[o + 3] << 24);
        };
        auto real = [&word](std::uint32_t o) { return std::bit_cast<float>(word(o)); };
        EXPECT_EQ(word(0x04), 0xFFFFFFFFu);
        EXPECT_EQ(word(0x08), 16u);
        EXPECT_EQ(word(0x0C), want[i].texture);
        EXPECT_EQ(word(0x10), 1u);
        for (std::uint32_t m = 0; m < 16; ++m) EXPECT_EQ(real(0x14 + 4 * m), m % 5 == 0 ? 1.0f : 0.0f) << m;
        const float corners[12] = {want[i].x0, want[i].y0, 0, want[i].x0, want[i].y1, 0,
                                   want[i].x1, want[i].y0, 0, want[i].x1, want[i].y1, 0};
        for (std::uint32_t m = 0; m < 12; ++m) EXPECT_EQ(real(0x54 + 4 * m), corners[m]) << m;
        const float uv[8] = {want[i].u, 0, want[i].u, want[i].v, 0, want[i].v, 0, 0};
        for (std::uint32_t m = 0; m < 8; ++m) EXPECT_EQ(real(0x84 + 4 * m), uv[m]) << m;
        EXPECT_EQ(word(0xAC), want[i].mode);
        EXPECT_EQ(word(0xB0), want[i].mode);
        EXPECT_EQ(word(0xB4), 0u);
    }
    EXPECT_TRUE(f.calls_to(kSpriteAt).empty()) << "the window still sliding: no marks";
}

// The marks once the window stands: one more every 6 frames from hold 75,
// the first `picture_grade` filled; the grade's sound once at the third, its
// voice from the last on every frame that draws it.
TEST_F(PictureTest, MarksSoundAndVoiceByGrade) {
    struct Case {
        std::uint32_t grade, sound, voice;
    };
    const Case cases[] = {{0, 167, 245}, {4, 167, 245}, {5, 166, 458}, {8, 166, 458}, {9, 165, 242}, {10, 165, 242}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grade);
        f.put32(obj + 0x10, 0xFFFFFFFF);
        f.put8(obj + 0x2C, static_cast<std::uint8_t>(c.grade));
        f.put32(obj + 0x28, c.grade);
        putf(obj + 0x68, 293.0f);
        f.put32(obj + 0x70, 1);
        f.put32(obj + 0x74, 1);
        std::vector<std::size_t> marks;
        std::vector<std::uint32_t> heard, voiced;
        for (std::uint32_t hold = 76; hold >= 19; --hold) {
            f.put32(obj + 0x18, hold);
            f.calls.clear();
            f.run(0x507620, obj, {});
            const auto sprites = f.calls_to(kSpriteAt);
            marks.push_back(sprites.size());
            for (std::size_t m = 0; m < sprites.size(); ++m) {
                EXPECT_EQ(sprites[m].args[0], m < c.grade ? 0x2B0013u : 0x2B000Fu);
                EXPECT_EQ(std::bit_cast<float>(sprites[m].args[1]), static_cast<float>(m * 18));
                EXPECT_EQ(sprites[m].args[3], 13u);
            }
            for (const std::uint32_t s : sounds()) {
                heard.push_back(s);
                EXPECT_EQ(hold, 63u) << "with the third mark";
            }
            for (const PcRaceCall& v : f.calls_to(kVoice)) {
                voiced.push_back(v.args[0]);
                EXPECT_LE(hold, 21u) << "with the last mark";
                EXPECT_EQ(v.args[1], 60u);
                EXPECT_EQ(v.args[2], 5u);
            }
        }
        EXPECT_EQ(marks.front(), 0u) << "hold 76";
        EXPECT_EQ(marks[1], 1u) << "hold 75";
        EXPECT_EQ(marks[76 - 63], 3u) << "hold 63";
        EXPECT_EQ(marks[76 - 21], 10u) << "hold 21";
        EXPECT_EQ(heard, (std::vector<std::uint32_t>{c.sound}));
        EXPECT_EQ(f.u32(obj + 0x70), 0u);
        EXPECT_EQ(voiced, std::vector<std::uint32_t>(3, c.voice)) << "holds 21, 20 and 19";
        EXPECT_EQ(f.u32(obj + 0x74), 1u) << "the voice cue stays";
    }
    // The marks' row stands at the writable origin.
    putf(0x6B058C, 100.0f);
    putf(0x6B0590, 50.0f);
    f.put32(obj + 0x18, 75);
    f.calls.clear();
    f.run(0x507620, obj, {});
    ASSERT_EQ(f.calls_to(kSpriteAt).size(), 1u);
    EXPECT_EQ(std::bit_cast<float>(f.calls_to(kSpriteAt)[0].args[1]), 100.0f);
    EXPECT_EQ(std::bit_cast<float>(f.calls_to(kSpriteAt)[0].args[2]), 50.0f);
}

// ---- Kind 23: shuttle targets -------------------------------------------------------------

class ShuttleTest : public Kinds2324Test {
protected:
    static constexpr std::uint32_t kRecords = kBlocks + 0x4000;
    void SetUp() override {
        Kinds2324Test::SetUp();
        image_words[0x628064] = std::bit_cast<std::uint32_t>(0.3f);
        place_image();
        last_scene(23, 23, 4);
        f.put32(kData + 0x74, kRecords);
        f.put32(0x7D3188, 0x7D3100);
        f.put32(0x7D3100 + 0x14, 0x7D3140);
        f.put32(0x7D3140, 28);
    }
    // Record i of the definition's list.
    void record(std::uint32_t i, std::int32_t position, float drift, std::uint32_t reverse) {
        const std::uint32_t r = kRecords + 44 * i;
        f.put32(r + 4, static_cast<std::uint32_t>(position));
        putf(r + 0x24, drift);
        f.put32(r + 0x28, reverse);
        f.put32(kRecords + 44 * (i + 1) + 4, 0xFFFFFFFF);
    }
    std::uint32_t target(std::uint32_t i) const { return kShuttles + 0x10 + 32 * i; }
    // Table entry i of kind `type` opened as work `slot` at `position`.
    void spawn(std::uint32_t i, std::uint32_t type, std::int32_t slot, std::uint32_t position) {
        table_entry(i, type, static_cast<std::uint32_t>(slot));
        f.put32(kTable + 44 * i + 4, position);
        if (f.u32(kTableCount) <= i) f.put32(kTableCount, i + 1);
    }
};

// The first frame: the start slot, the table emptied and laid out from the
// records with the event's signed start, each record's target (a reversed
// one at the far turn, moving back), the runs appended, the window counted.
TEST_F(ShuttleTest, FirstFrameLaysOutTheTargets) {
    phase(1);
    f.memory.put16(kEvent, static_cast<std::uint16_t>(-20));
    record(0, 10, 0.75f, 0);
    record(1, 20, 0.5f, 1);
    f.put32(kTableCount, 9);
    f.put32(kShuttles + 0x1F50, 12);
    f.put32(kShuttles + 0x1F54, 12);
    for (std::uint32_t i = 0; i < 3; ++i) putf(target(i) + 0x0C, 5.0f);
    f.calls.clear();
    last_step(23);
    EXPECT_EQ(addresses().front(), kBaseMethod);
    ASSERT_EQ(f.u32(kTableCount), 2u) << "the two records; the definition has no runs";
    EXPECT_EQ(f.u32(kTable + 4), 10u) << "absolute records";
    EXPECT_EQ(f.u32(kTable + 44 + 4), 20u);
    EXPECT_EQ(f.u32(kShuttles + 0x1F50), 0u);
    EXPECT_EQ(f.u32(kShuttles + 0x1F54), 0u);
    EXPECT_EQ(fl(target(0) + 0x0C), 0.0f);
    EXPECT_EQ(fl(target(0) + 0x10), 0.0f);
    EXPECT_EQ(fl(target(0) + 0x14), 0.75f);
    EXPECT_EQ(fl(target(0) + 0x18), 0.0f);
    EXPECT_EQ(fl(target(1) + 0x10), 3.0f);
    EXPECT_EQ(fl(target(1) + 0x14), -0.5f);
    EXPECT_EQ(fl(target(2) + 0x0C), 5.0f) << "no third record";

    // No record list: nothing laid out.
    f.put32(kData + 0x74, 0);
    f.put32(kTableCount, 9);
    f.calls.clear();
    EXPECT_EQ(f.run(0x5084F0, kShuttles, {kEvent}).removed, 4u);
    EXPECT_TRUE(f.calls.empty());
    EXPECT_EQ(f.u32(kTableCount), 0u);
}

// The window count: the shuttles only, each one of two weights (0.3 inside
// the stage's window, 1.0 outside): 3 inside and 2 outside sum to 2.9,
// which counts 2.
TEST_F(ShuttleTest, WindowCountTruncatesTheWeightedSum) {
    spawn(0, 10, -1, 100);
    spawn(1, 9, -1, 0x10065);
    spawn(2, 10, -1, 0x10066);
    spawn(3, 10, -1, 300);
    spawn(4, 10, -1, 400);
    spawn(5, 10, -1, 500);
    std::uint32_t n = 0;
    f.stand_in(kStageGate, 0, [&n](TranslatedFixture&, const PcRaceCall&) { return n++ < 3 ? 1u : 0u; });
    f.calls.clear();
    EXPECT_EQ(f.run(0x5086B0, kShuttles, {}).removed, 0u);
    EXPECT_EQ(f.u32(kShuttles + 0x1F54), 2u);
    const auto gates = f.calls_to(kStageGate);
    ASSERT_EQ(gates.size(), 5u);
    EXPECT_EQ(first(gates[0], 2), (std::vector<std::uint32_t>{28, 100}));
    EXPECT_EQ(first(gates[1], 2), (std::vector<std::uint32_t>{28, 0x66})) << "the position's low 16 bits";
}

// A frame of an opened shuttle: placed back from its home along the road
// vector by its offset, bobbing, moved on; at the upper end it turns at
// once (the yaw shows the first jump only) and the turn runs on until it
// reaches the far end; the frame counter shows 30 for one frame.
TEST_F(ShuttleTest, ShuttlesMoveTurnAndBob) {
    record(0, 150, 2.0f, 0);
    spawn(0, 10, 40, 160);
    spawn(1, 9, 41, 160);
    spawn(2, 10, 42, 160);  // no work
    const std::uint32_t w = work(40);
    work(41);
    f.put32(kWorks + 60 * 42, 0);
    for (std::uint32_t i = 0; i < 3; ++i) putf(w + 0x404 + 4 * i, 10.0f * (i + 1));
    putf(w + 0x414, 1.0f);
    putf(target(0) + 0x0C, 8.0f);
    putf(target(0) + 0x14, 2.0f);
    f.put32(kShuttles + 0x1F50, 0);
    f.calls.clear();
    last_step(23);
    // Location: home less the road vector (1, 0, 0) times the offset 8; no
    // bob at frame 0.
    EXPECT_EQ(fl(w + 0x40), 10.0f - 8.0f);
    EXPECT_EQ(fl(w + 0x44), 20.0f);
    EXPECT_EQ(fl(w + 0x48), 30.0f);
    EXPECT_EQ(geometry_runs, (std::vector<std::uint32_t>{160})) << "the shuttle with no work and the other kind skipped";
    const auto turned = f.calls_to(kDirection);
    ASSERT_EQ(turned.size(), 1u);
    EXPECT_EQ(turned[0].args[0], turned[0].args[1]);
    // 8 + 2 = 10 reaches the upper end: back at the drift, turn step 0.5,
    // turn 0.5 (the yaw's), then 1.0 by the step.
    EXPECT_EQ(fl(target(0) + 0x0C), 10.0f);
    EXPECT_EQ(fl(target(0) + 0x14), -2.0f);
    EXPECT_EQ(fl(w + 0x6C), 1.0f + 0.5f);
    EXPECT_EQ(fl(target(0) + 0x10), 1.0f);
    EXPECT_EQ(fl(target(0) + 0x18), 0.5f);
    EXPECT_EQ(f.u32(kShuttles + 0x1F50), 1u);
    // The turn runs to the far end (3.0) and stops there.
    for (int i = 0; i < 6; ++i) last_step(23);
    EXPECT_EQ(fl(target(0) + 0x10), 3.0f);
    EXPECT_EQ(fl(target(0) + 0x18), 0.0f);
    // The bob at frame 5: sin(5 * 0.1 * pi) * 4 on the y the placement gave;
    // 5 x 0.1 rounds to 0.5 in single precision and the sine to 1, so the
    // sum is exact.
    f.put32(kShuttles + 0x1F50, 5);
    last_step(23);
    EXPECT_EQ(fl(w + 0x44), 20.0f + 4.0f);
    // The frame counter: 29, 30, then 0.
    std::vector<std::uint32_t> frames;
    f.put32(kShuttles + 0x1F50, 29);
    for (int i = 0; i < 3; ++i) {
        last_step(23);
        frames.push_back(f.u32(kShuttles + 0x1F50));
    }
    EXPECT_EQ(frames, (std::vector<std::uint32_t>{30, 0, 1}));
    // The lower end: the near turn step, the drift forward, a jump back.
    putf(target(0) + 0x0C, -9.0f);
    putf(target(0) + 0x14, -2.0f);
    putf(target(0) + 0x10, 3.0f);
    putf(target(0) + 0x18, 0.0f);
    last_step(23);
    EXPECT_EQ(fl(target(0) + 0x14), 2.0f);
    EXPECT_EQ(fl(target(0) + 0x10), 3.0f - 0.5f - 0.5f);
    EXPECT_EQ(fl(target(0) + 0x18), -0.5f);
}

// Passed untouched: the player one sample beyond finishes it at once,
// closing its slot, with one of three sounds by the time left.
TEST_F(ShuttleTest, PassedShuttleIsClosedWithASound) {
    record(0, 0, 0.0f, 0);
    for (const std::uint32_t time : {7u, 9u, 11u}) {
        SCOPED_TRACE(time);
        spawn(0, 10, 40, 149);
        const std::uint32_t w = work(40);
        f.put32(w + 0x400, 0);
        time_left = time;
        f.calls.clear();
        last_step(23);
        EXPECT_EQ(f.calls_to(kClose)[0].args[0], 40u);
        EXPECT_EQ(entry_slot(0), -2);
        EXPECT_EQ(sounds().front(), 461 + time % 3);
    }
    // Collected, or not yet passed: kept.
    for (const auto& [collected, position] : {std::pair<std::uint32_t, std::uint32_t>{1, 149}, {0, 150}}) {
        spawn(0, 10, 40, position);
        f.put32(work(40) + 0x400, collected);
        f.calls.clear();
        last_step(23);
        EXPECT_TRUE(f.calls_to(kClose).empty());
        EXPECT_EQ(entry_slot(0), 40);
    }
}

// The phase slot: a shuttle starts once its slot runs; a started one counts
// its waiting frames and is collected on a contact of kind 8, its share
// the full progress over the window count times 2 wherever it stands; then
// the table's upkeep. A touched shuttle not yet started is not collected.
TEST_F(ShuttleTest, CollectedSharesAndTheUpkeep) {
    f.put32(kShuttles + 0x1F54, 4);
    for (std::uint32_t i = 0; i < 4; ++i) {
        spawn(i, 10, static_cast<std::int32_t>(40 + i), 1000);
        const std::uint32_t w = work(40 + i);
        f.put32(w + 0x3F8, 1);
        f.put32(w + 0x3FC, 8);
        f.put32(kTable + 44 * i + 0x20, 1);
    }
    f.put32(kTable + 0x20, 0);  // entry 0 not started yet
    f.put32(work(43) + 0x3FC, 7);  // entry 3 touched by something else
    f.calls.clear();
    EXPECT_EQ(f.run(0x508590, kShuttles, {kEvent}).removed, 4u);
    EXPECT_EQ(f.u32(kTable + 0x20), 1u);
    EXPECT_EQ(entry_slot(0), 40);
    for (std::uint32_t i = 1; i < 3; ++i) {
        EXPECT_EQ(entry_slot(i), -2);
        EXPECT_EQ(f.u32(work(40 + i) + 0x400), 1u);
        EXPECT_EQ(f.u32(work(40 + i) + 0x3F0), 840u);
        EXPECT_EQ(f.u16(target(i) + 0x1C), 1u);
    }
    EXPECT_EQ(entry_slot(3), 43);
    EXPECT_EQ(f.u16(target(3) + 0x1C), 1u);
    EXPECT_FLOAT_EQ(measure(), 2 * 100.0f / (4 * 2.0f));
    EXPECT_EQ(sounds(), (std::vector<std::uint32_t>{454, 454}));

    // Entry 0 collected on the next frame: the four collections add the
    // full progress over 2.
    f.calls.clear();
    f.run(0x508590, kShuttles, {kEvent});
    EXPECT_EQ(entry_slot(0), -2);
    f.put32(work(43) + 0x3FC, 8);
    f.run(0x508590, kShuttles, {kEvent});
    EXPECT_FLOAT_EQ(measure(), 100.0f / 2.0f);

    // A started shuttle whose slot has no work is passed over, not read at
    // guest 0.
    spawn(4, 10, 44, 1000);
    work(44);
    f.put32(kWorks + 60 * 44, 0);
    f.put32(kTable + 44 * 4 + 0x20, 1);
    f.calls.clear();
    EXPECT_EQ(f.run(0x508590, kShuttles, {kEvent}).removed, 4u);
    EXPECT_EQ(entry_slot(4), 44);
    EXPECT_EQ(f.u16(target(4) + 0x1C), 0u);
    EXPECT_EQ(addresses(), (std::vector<std::uint32_t>{}));
}

// The phases: 2 and 3 run the phase slot (3 with its sound), 4 the slot
// after the shuttles' frame, 5 the bonus when scored and the end sound.
TEST_F(ShuttleTest, PhasesRunTheSlotSoundsAndBonus) {
    struct Case {
        std::uint32_t phase, outcome;
        std::size_t slots;
        std::vector<std::uint32_t> sounds;
        std::int32_t score;
    };
    const Case cases[] = {
        {2, 0, 1, {}, 0},       {3, 0, 1, {2529}, 0},    {4, 0, 1, {}, 0},
        {5, 6, 0, {33249}, 70}, {5, 2, 0, {33249}, 0},   {6, 0, 0, {}, 0},
    };
    // One entry of no shuttle kind the player is past: each drive of the
    // table asks for its object's road index.
    spawn(0, 0, 40, 0);
    work(40);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        phase(c.phase);
        f.put32(kEvent + 0x24, c.outcome);
        f.put32(kEvent + 0x34, 0);
        f.calls.clear();
        last_step(23);
        EXPECT_EQ(count(kRoadIndex), c.slots);
        EXPECT_EQ(sounds(), c.sounds);
        EXPECT_EQ(score(), c.score);
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
