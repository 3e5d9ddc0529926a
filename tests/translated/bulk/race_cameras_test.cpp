// The race camera's translated routines through the bulk set: the free
// camera (dead zone and its bounds, the boosted move, the rise and lower
// bits, the jump back to the eye, its view and projection), the off-centre
// perspective it takes, the projection and view of an extra view (flags 0,
// the rebuild keeping the old view) and the demo camera's three paths
// (no scene record, a preset, a fixed point with its zoom and shake).
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "bridge/d3dx_math.h"
#include "bridge/x87.h"
#include "race_setup_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using driving::X87;
// kCurrentWord holds a pointer to the current matrix, and SetUp aims it at kCurrent. The
// projection tests read their result there.
constexpr std::uint32_t kCam = 0x0C900000, kInput = 0x8999C0, kCurrentWord = 0x89B564, kCurrent = 0x0C910000;
constexpr std::uint32_t kCar = 0x0C920000, kScene = 0x0C930000;
// Callees.
constexpr std::uint32_t kPushIdentity = 0x409F30, kTurnX = 0x40A3E0, kTurnY = 0x40A410, kTurnZ = 0x40A440,
                        kTranslateBack = 0x40A310, kStore = 0x40A0D0, kRendererSlot = 0x409DF0, kDeviceSlot = 0x409E00,
                        kPop = 0x40A010, kPushLoad = 0x409F90, kInvert = 0x40A240, kPush = 0x409EF0,
                        kPerspective = 0x40A980, kFieldOfView = 0x483C10, kIdentity = 0x40A020, kTranslate = 0x40A2D0,
                        kPoint = 0x40A7D0, kAdd = 0x40EF10, kSubtract = 0x40EF70, kScale = 0x40F050;
constexpr std::uint32_t kSceneCamera = 0x4B6F40, kCarMatrices = 0x484810, kViewTimers = 0x4832F0,
                        kViewSwitch = 0x484A40, kEyeLook = 0x485590, kViewAngles = 0x484DF0, kProject = 0x484BD0,
                        kArea0 = 0x44BEA0, kArea1 = 0x44BEC0, kSqrt = 0x449380, kIntToFloat = 0x4493A0;

// Apart from the strafe step of 3 these are powers of two, so the expected sums come out exact and
// can be compared with ==. A raw axis value of 256 becomes exactly 0.25.
constexpr float kAxis = 1.0f / 1024, kHigh = 0.25f, kLow = -0.25f, kRate = 0.5f, kStep = 2.0f, kStrafe = 3.0f;

struct Vec {
    float x, y, z;
};

class RaceCameraTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(kCam, 0x400);
        f.block(0x899900, 0x200);
        f.block(0x89B500, 0x100);
        f.block(kCurrent, 0x100);
        f.block(kCar, 0x1100);
        f.block(kScene, 0x100);
        f.block(0x799D00, 0x40);
        f.block(0x818F00, 0x800);
        f.put32(kCurrentWord, kCurrent);
        f.put32(0x799D18, kCar);
        f.image32(0x62827C, {f32(kAxis)});
        f.image32(0x5B0058, {f32(kHigh)});
        f.image32(0x5B0068, {f32(kStrafe)});
        f.image32(0x628120, {f32(kLow)});
        // Four constants in a row: the turn rate, the factor from degrees to radians, and 320 and
        // 240, which the extra view divides by the tangents of its half angles.
        f.image32(0x6281C0, {f32(kRate), f32(0.017453292f), f32(320.0f), f32(240.0f)});
        f.image32(0x6280E4, {f32(kStep)});
        f.image32(0x628064, {f32(0.5f)});
        f.image32(0x62806C, {f32(1.0f)});
        f.image32(0x62813C, {f32(0.1f)});
        f.image32(0x62814C, {f32(4.5f), f32(0.0f), f32(1.0f / 32768)});
        f.image32(0x628254, {f32(9.58738e-5f)});
        f.image32(0x619A34, {f32(0.0f)});
        for (const std::uint32_t a : {kPushIdentity, kTurnX, kTurnY, kTurnZ, kTranslateBack, kRendererSlot, kDeviceSlot,
                                      kPop, kPushLoad, kInvert, kPush, kPerspective, kFieldOfView, kIdentity, kTranslate,
                                      kViewTimers, kViewSwitch, kEyeLook, kViewAngles, kProject, kCarMatrices})
            f.stand_in(a, 0);
        // The store leaves a mark of the destination in it.
        f.stand_in(kStore, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            // Sixteen recognisable words stand for the matrix. A test can tell from them which
            // addresses were stored to, though not what the matrix would have held.
            for (std::uint32_t i = 0; i < 16; ++i) fx.put32(c.args[0] + 4 * i, 0x5100 + i);
            return c.args[0];
        });
        f.stand_in(kAdd, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            // The result goes back into the first operand, one component at a time.
            for (std::uint32_t i = 0; i < 12; i += 4)
                fx.memory.putf(c.args[0] + i, fx.memory.f32(c.args[0] + i) + fx.memory.f32(c.args[1] + i));
            return c.args[0];
        });
        f.stand_in(kSubtract, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            for (std::uint32_t i = 0; i < 12; i += 4)
                fx.memory.putf(c.args[0] + i, fx.memory.f32(c.args[0] + i) - fx.memory.f32(c.args[1] + i));
            return c.args[0];
        });
        f.stand_in(kScale, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            // The factor arrives as the bits of a float in an argument word. Source and
            // destination may be the same vector, since each component is read before it is
            // written.
            const float s = std::bit_cast<float>(c.args[2]);
            for (std::uint32_t i = 0; i < 12; i += 4) fx.memory.putf(c.args[0] + i, fx.memory.f32(c.args[1] + i) * s);
            return c.args[0];
        });
    }
    Vec vec(std::uint32_t a) const { return {fl(a), fl(a + 4), fl(a + 8)}; }
    void put_vec(std::uint32_t a, Vec v) {
        putf(a, v.x), putf(a + 4, v.y), putf(a + 8, v.z);
    }
    std::vector<std::uint32_t> addresses() const {
        std::vector<std::uint32_t> out;
        for (const PcRaceCall& c : f.calls) out.push_back(c.address);
        return out;
    }
};

// ---- Free camera ------------------------------------------------------------------

class FreeCameraTest : public RaceCameraTest {
protected:
    void SetUp() override {
        RaceCameraTest::SetUp();
        reset();
    }
    // Puts back the fields that a step changes, so one test can run several independent cases from
    // the same place.
    void reset() {
        // free_view: the identity, so the move axis is +z, strafe +x, rise +y.
        for (std::uint32_t i = 0; i < 16; ++i) putf(kCam + 0x40 + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
        put_vec(kCam, {1.0f, 2.0f, 3.0f});
        putf(kCam + 0x18, 0.125f);
        putf(kCam + 0x1C, -0.5f);
        // The eye starts well away from the camera's place. A jump back to it is then easy to tell
        // from an ordinary move.
        put_vec(kCam + 0xF8, {40.0f, 50.0f, 60.0f});
        putf(kCam + 0xA0, 0.9f);
        putf(kCam + 0xB8, 4.0f / 3.0f);
        putf(kCam + 0xBC, 0.5f);
        putf(kCam + 0xC0, 3000.0f);
    }
    // The four axes are signed 16-bit fields of the input block, and the held buttons are a word
    // at offset 4. The values are raw: the routine scales them by 1/1024 itself.
    void input(std::int16_t turn, std::int16_t pitch, std::int16_t strafe, std::int16_t move, std::uint32_t bits) {
        f.memory.put16(kInput + 0xB0, static_cast<std::uint16_t>(turn));
        f.memory.put16(kInput + 0xB2, static_cast<std::uint16_t>(pitch));
        f.memory.put16(kInput + 0xBE, static_cast<std::uint16_t>(strafe));
        f.memory.put16(kInput + 0xC0, static_cast<std::uint16_t>(move));
        f.put32(kInput + 4, bits);
    }
    void step() {
        f.calls.clear();
        // The camera is passed in EAX and there are no stack arguments.
        const auto r = f.run(0x4844B0, 0x0ECC0ECC, {}, kCam);
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(r.fpu_top, 0u);
    }
};

TEST_F(FreeCameraTest, DeadZoneKeepsThePlaceAndStillRebuildsTheView) {
    // An axis must go past its bound to count: 256 / 1024 is exactly 0.25 and does nothing.
    input(256, -256, 255, 0, 0);  // 0.25 and -0.25 are the bounds themselves
    const auto diff = test_support::GuestDiff::writable(f.memory);
    step();
    EXPECT_EQ(vec(kCam).x, 1.0f);
    EXPECT_EQ(vec(kCam).z, 3.0f);
    EXPECT_EQ(fl(kCam + 0x18), 0.125f);
    EXPECT_EQ(fl(kCam + 0x1C), -0.5f);
    // The old place is copied to 0x0C and the old angles to 0x24 even when nothing moves.
    EXPECT_EQ(vec(kCam + 0x0C).y, 2.0f);  // the previous place and angles
    EXPECT_EQ(fl(kCam + 0x28), -0.5f);
    const std::vector<std::uint32_t> want = {kPushIdentity, kTurnX, kTurnY, kTranslateBack, kStore, kRendererSlot,
                                             kDeviceSlot,   kPop,   kPushLoad, kInvert,      kStore, kPop};
    EXPECT_EQ(addresses(), want);
    // A view matrix undoes the camera's own turn, so both angles are passed negated: 0.125 becomes
    // -0.125 and -0.5 becomes 0.5.
    EXPECT_EQ(f.calls[1].args[0], f32(-0.125f));
    EXPECT_EQ(f.calls[2].args[0], f32(0.5f));
    EXPECT_EQ(f.calls[3].args[0], kCam);
    EXPECT_EQ(f.calls[4].args[0], kCam + 0x40);
    EXPECT_EQ(f.calls[5].args[0], 0u);
    EXPECT_EQ(f.calls[6].args[0], 0u);
    // The view stored at 0x140 is loaded back on the matrix stack, inverted and stored at 0x1C0.
    // The three pops match the three pushes.
    EXPECT_EQ(f.calls[8].args[0], kCam + 0x140);
    EXPECT_EQ(f.calls[10].args[0], kCam + 0x1C0);
    // The camera work follows the free camera: view, eye and target.
    for (std::uint32_t i = 0; i < 16; ++i) EXPECT_EQ(f.u32(kCam + 0x140 + 4 * i), 0x5100 + i);
    EXPECT_EQ(vec(kCam + 0xF8).y, 2.0f);
    EXPECT_EQ(vec(kCam + 0xD4).z, 3.0f);
    // The projection the off-centre perspective set into the current matrix.
    const float t = static_cast<float>(driving::x87_tan(X87(0.45f)));
    // The half height is tan(0.9 / 2) times the near distance 0.5, and the half width is that
    // times the aspect 4 / 3. The four bounds are then symmetrical about the centre.
    const float top = t * 0.5f, right = (4.0f / 3.0f) * top;
    std::array<std::uint8_t, 64> want_m{};
    driving::pc_d3dx_perspective_off_center_rh(driving::Bytes(want_m.data(), 64), -right, right, -top, top, 0.5f, 3000.0f);
    EXPECT_EQ(f.read(kCurrent, 64), std::vector<std::uint8_t>(want_m.begin(), want_m.end()));
    // And nothing else: the previous place and angles, the free view, the
    // camera work's view and its inverse (the stores' words), its eye and
    // target at the place, and the projection.
    test_support::GuestWrites w;
    for (std::uint32_t i = 0; i < 3; ++i) {
        const float at = static_cast<float>(i + 1);
        w.f32(kCam + 0x0C + 4 * i, at).f32(kCam + 0xD4 + 4 * i, at).f32(kCam + 0xF8 + 4 * i, at);
    }
    w.f32(kCam + 0x24, 0.125f).f32(kCam + 0x28, -0.5f);
    for (const std::uint32_t m : {0x40u, 0x140u, 0x1C0u})
        for (std::uint32_t i = 0; i < 16; ++i) w.u32(kCam + m + 4 * i, 0x5100 + i);
    w.bytes(kCurrent, std::vector<std::uint8_t>(want_m.begin(), want_m.end()));
    EXPECT_TRUE(diff.wrote(w));
}

TEST_F(FreeCameraTest, TurnsAndMoves) {
    // The scaled axes are 0.5, -1.0, about 0.251 and 1.0. The strafe value 257 is the first one
    // past the bound of 0.25.
    input(512, -1024, 257, 1024, 0x800);  // move axis negated: -1.0 back along +z, boosted
    step();
    EXPECT_EQ(fl(kCam + 0x1C), -0.5f - 0.5f * kRate);
    EXPECT_EQ(fl(kCam + 0x18), 0.125f - 1.0f * kRate);
    // 257 / 1024 * 3 = 0.7529296875, so x ends at 1.7529296875.
    const float strafe = (257.0f / 1024) * kStrafe;  // the normal step: strafing is not boosted
    EXPECT_EQ(vec(kCam).x, 1.0f + strafe);
    // The boost multiplies the step by 5: 3 - 5 * 2 = -7.
    EXPECT_EQ(vec(kCam).z, 3.0f - 5.0f * kStep);
    EXPECT_EQ(vec(kCam).y, 2.0f);
    // A single scaling is expected, since only the forward move is boosted.
    ASSERT_EQ(f.calls_to(kScale).size(), 1u);
    EXPECT_EQ(f.calls_to(kScale)[0].args[0], f.calls_to(kScale)[0].args[1]);
    EXPECT_EQ(f.calls_to(kScale)[0].args[2], f32(5.0f));
    EXPECT_EQ(f.calls_to(kScale)[0].args[0] & 15, 0u);  // the step vectors lie in a frame aligned to 16
}

TEST_F(FreeCameraTest, RiseLowerAndBackToTheEye) {
    // Bit 0x2000 rises, 0x1000 lowers and 0x200 jumps back to the eye. Lowering goes through the
    // subtract callee, hence no adds. In the last row strafe, move and rise are all added first,
    // three adds, and the jump then overwrites the place.
    const struct {
        std::int16_t strafe, move;
        std::uint32_t bits;
        Vec want;
        std::size_t adds;
    } cases[] = {
        {0, 0, 0x3000, {1.0f, 2.0f + kStep, 3.0f}, 1},  // both bits: rises only
        {0, 0, 0x1000, {1.0f, 2.0f - kStep, 3.0f}, 0},
        {2000, -2000, 0x2200, {40.0f, 50.0f, 60.0f}, 3},  // back to the eye: the call's moves are lost
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        reset();
        input(0, 0, c.strafe, c.move, c.bits);
        step();
        EXPECT_EQ(vec(kCam).x, c.want.x);
        EXPECT_EQ(vec(kCam).y, c.want.y);
        EXPECT_EQ(vec(kCam).z, c.want.z);
        EXPECT_EQ(f.calls_to(kAdd).size(), c.adds);
    }
}

// ---- Extra view ----------------------------------------------------------------------

class ExtraViewCameraTest : public RaceCameraTest {
protected:
    void SetUp() override {
        RaceCameraTest::SetUp();
        // The fields have distinct values, so an argument taken from the wrong one shows in the
        // call check.
        putf(kCam + 0xA0, 0.75f);
        putf(kCam + 0xA4, 1.25f);
        putf(kCam + 0xB8, 1.5f);
        putf(kCam + 0xBC, 0.25f);
        putf(kCam + 0xC0, 900.0f);
        putf(kCam + 0xC4, 0.125f);
        putf(kCam + 0xC8, -0.125f);
        put_vec(kCam + 0x128, {0.1f, 0.2f, 0.3f});
        // Marks the present view. The tests can then tell whether it was copied to the previous
        // view at 0x180 before being replaced.
        for (std::uint32_t i = 0; i < 16; ++i) f.put32(kCam + 0x140 + 4 * i, 0x7700 + i);
    }
};

TEST_F(ExtraViewCameraTest, BothFlagsZero) {
    f.run(0x484C90, 0, {kCam, 0, 0});
    const std::vector<std::uint32_t> want = {kPush, kPerspective, kRendererSlot, kDeviceSlot, kPop, kPushLoad, kRendererSlot,
                                             kDeviceSlot, kPop, kPushLoad, kInvert, kStore, kPop};
    EXPECT_EQ(addresses(), want);
    const PcRaceCall& p = f.calls[1];
    // Field of view, aspect, near, far and the two centre offsets, in argument order.
    EXPECT_EQ(std::vector<std::uint32_t>(p.args, p.args + 6),
              (std::vector<std::uint32_t>{f32(0.75f), f32(1.5f), f32(0.25f), f32(900.0f), f32(0.125f), f32(-0.125f)}));
    // The projection goes to slot 1 and the view to slot 0.
    EXPECT_EQ(f.calls[2].args[0], 1u);
    EXPECT_EQ(f.calls[5].args[0], kCam + 0x140);
    EXPECT_EQ(f.calls[6].args[0], 0u);
    EXPECT_EQ(f.u32(kCam + 0x180), 0u);  // the previous view left alone
    // The tangent is narrowed to a float before the division. Keeping it wider here could change
    // the last bit and break the exact comparison.
    const auto scale = [](float num, float fov) {
        const float t = static_cast<float>(driving::x87_tan(X87(fov * 0.5f)));
        return num / t;
    };
    // 240 / tan(0.375) is about 610 and 320 / tan(0.625) about 444. Each scale uses its own field
    // of view.
    EXPECT_EQ(fl(kCam + 0xB4), scale(240.0f, 0.75f));
    EXPECT_EQ(fl(kCam + 0xB0), scale(320.0f, 1.25f));
}

TEST_F(ExtraViewCameraTest, RebuildKeepsTheOldViewAndFieldOfViewComesFirst) {
    f.run(0x484C90, 0, {kCam, 1, 1});
    const std::vector<std::uint32_t> want = {kPush,     kFieldOfView, kPerspective, kRendererSlot, kDeviceSlot,
                                             kPop,      kPushIdentity, kTurnZ,      kTurnX,        kTurnY,
                                             kTranslateBack, kStore,   kRendererSlot, kDeviceSlot, kPop,
                                             kPushLoad, kInvert,      kStore,       kPop};
    EXPECT_EQ(addresses(), want);
    // The field-of-view callee gets the camera before the perspective is built, so an angle it
    // changed would be used in the same call.
    EXPECT_EQ(f.calls[1].args[0], kCam);
    // The turns are undone in the order z, x, y, each with its angle negated. The eye is then
    // passed for the translation.
    EXPECT_EQ(f.calls[7].args[0], f32(-0.3f));
    EXPECT_EQ(f.calls[8].args[0], f32(-0.1f));
    EXPECT_EQ(f.calls[9].args[0], f32(-0.2f));
    EXPECT_EQ(f.calls[10].args[0], kCam + 0xF8);
    // The old view has to be copied before the new one is stored at 0x140. In the other order the
    // store's 0x5100 marks would appear here.
    for (std::uint32_t i = 0; i < 16; ++i) EXPECT_EQ(f.u32(kCam + 0x180 + 4 * i), 0x7700 + i);
    EXPECT_EQ(f.calls[11].args[0], kCam + 0x140);
    // As many pushes as pops.
    int depth = 0;
    for (const std::uint32_t a : addresses()) depth += (a == kPush || a == kPushIdentity || a == kPushLoad) - (a == kPop);
    EXPECT_EQ(depth, 0);
}

// ---- Off-centre perspective -------------------------------------------------------------

TEST_F(RaceCameraTest, OffCentrePerspectiveSetsTheCurrentMatrix) {
    // No two bounds mirror each other, so swapped or negated arguments give a different matrix.
    const float l = -1.5f, r = 2.0f, b = -0.75f, t = 1.25f, zn = 0.5f, zf = 700.0f;
    const auto res = f.run(0x40A920, 0, {f32(l), f32(r), f32(b), f32(t), f32(zn), f32(zf)});
    EXPECT_EQ(res.removed, 0u);
    std::array<std::uint8_t, 64> want{};
    driving::pc_d3dx_perspective_off_center_rh(driving::Bytes(want.data(), 64), l, r, b, t, zn, zf);
    EXPECT_EQ(f.read(kCurrent, 64), std::vector<std::uint8_t>(want.begin(), want.end()));
    EXPECT_EQ(f.run(0x407930, 0, {}).eax, kInput);
}

// ---- Demo camera --------------------------------------------------------------------------

class DemoCameraTest : public RaceCameraTest {
protected:
    void SetUp() override {
        RaceCameraTest::SetUp();
        // The routine passes the camera in both EAX and ESI and the car in EDI. The scene member
        // is read at the time of the call, so a test chooses the path by setting it before run.
        f.stand_in(kSceneCamera, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            EXPECT_EQ(c.eax, kCam);
            EXPECT_EQ(c.esi, kCam);
            EXPECT_EQ(c.edi, kCar);
            return scene;
        });
        // The integer comes in ECX and the answer goes back on the x87 stack, not in EAX.
        f.stand_in(kIntToFloat, 0, [](TranslatedFixture&, const PcRaceCall& c) {
            platform::pc_answer_st0(c, static_cast<double>(static_cast<std::int32_t>(c.ecx)));
            return c.ecx;
        });
        f.stand_in(kSqrt, 0, [](TranslatedFixture&, const PcRaceCall& c) {
            platform::pc_answer_st0(c, std::sqrt(static_cast<double>(std::bit_cast<float>(c.args[0]))));
            return 0u;
        });
        f.stand_in(kArea0, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x7D2DA0u; });
        f.stand_in(kArea1, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x7D3190u; });
        // The point transform: the identity, plus 100 on x, to see it ran.
        f.stand_in(kPoint, 0, [this](TranslatedFixture& fx, const PcRaceCall& c) {
            // The z is noted before anything is written, because source and destination may be the
            // same vector.
            point_z = fx.memory.f32(c.args[1] + 8);
            const float x = fx.memory.f32(c.args[1]), y = fx.memory.f32(c.args[1] + 4), z = fx.memory.f32(c.args[1] + 8);
            fx.memory.putf(c.args[0], x + 100.0f), fx.memory.putf(c.args[0] + 4, y), fx.memory.putf(c.args[0] + 8, z);
            return c.args[0];
        });
        put_vec(kCar + 0x14, {5.0f, 6.0f, 7.0f});
        putf(kCam + 0xBC, 0.75f);
        // The height of preset 2. Presets are 52 bytes long from 0x818FE8, so preset 2 starts at
        // 0x819050 and this field is at offset 0x2C.
        putf(0x81907C, 1.5f);
    }
    std::uint32_t scene = 0;
    float point_z = -1.0f;  // the z of the last point transformed, as it was read
    void run() {
        f.calls.clear();
        const auto r = f.run(0x485B40, 0x0ECC0ECC, {}, kCam);
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(r.fpu_top, 0u);
        // The size is checked first, as size() - 2 would wrap around on a shorter log.
        ASSERT_GE(f.calls.size(), 2u);
        // All the tested paths end with the view angles and then the projection, whatever they did
        // before.
        EXPECT_EQ(f.calls[f.calls.size() - 2].address, kViewAngles);
        EXPECT_EQ(f.calls.back().address, kProject);
        EXPECT_EQ(f.calls.back().args[0], kCam);
    }
};

TEST_F(DemoCameraTest, WithoutASceneRecordPresetTwoOnTheCar) {
    run();
    EXPECT_EQ(f.u8(kCam + 0x34A), 2);
    EXPECT_EQ(fl(kCam + 0xBC), 0.75f);  // near unchanged
    EXPECT_EQ(vec(kCam + 0xD4).z, 7.0f);
    const PcRaceCall p = f.calls_to(kPoint).at(0);
    EXPECT_EQ(p.args[0], p.args[1]);  // transformed in place
    EXPECT_EQ(point_z, 1.5f);            // (0, 0, the height of preset 2)
    const std::vector<PcRaceCall> stores = f.calls_to(kStore);
    ASSERT_EQ(stores.size(), 2u);
    EXPECT_EQ(stores[0].args[0], kCam + 0x240);
    EXPECT_EQ(stores[1].args[0], kCam + 0x200);
    // The view timers are called only while the 16-bit timer at 0x340 is 0. Setting it to 5 below
    // stops the call.
    EXPECT_EQ(f.calls_to(kViewTimers).size(), 1u);  // the view timer is 0
    const PcRaceCall eye = f.calls_to(kEyeLook).at(0);
    EXPECT_EQ(eye.eax, kCar);
    EXPECT_EQ(std::vector<std::uint32_t>(eye.args, eye.args + 3), (std::vector<std::uint32_t>{kCam, 0x819050, 30}));
    f.memory.put16(kCam + 0x340, 5);
    run();
    EXPECT_TRUE(f.calls_to(kViewTimers).empty());
}

TEST_F(DemoCameraTest, PresetRecord) {
    scene = kScene;
    f.put32(kScene + 4, 1);
    f.put8(kScene + 0x30, 4);
    run();
    // The record's near distance at 0x40 is 0, so the fallback of 0.1 replaces the camera's 0.75.
    EXPECT_EQ(fl(kCam + 0xBC), 0.1f);  // no near plane: 0.1
    // The record numbers its presets from 1: the byte 4 selects preset 3, whose data starts 52 * 3
    // bytes into the table.
    EXPECT_EQ(f.u8(kCam + 0x34A), 3);
    const PcRaceCall frames = f.calls_to(kCarMatrices).at(0);
    EXPECT_EQ(frames.eax, kCam);
    EXPECT_EQ(frames.esi, kCam);
    EXPECT_EQ(frames.ecx, kCar);
    EXPECT_EQ(frames.edi, kCar);
    EXPECT_EQ(f.calls_to(kViewSwitch).at(0).esi, kCam);
    EXPECT_EQ(f.calls_to(kEyeLook).at(0).args[1], 0x818FE8u + 52 * 3);
    // Another kind: only near, then the angles and projection.
    f.put32(kScene + 4, 2);
    putf(kScene + 0x40, 2.5f);
    run();
    EXPECT_EQ(fl(kCam + 0xBC), 2.5f);
    EXPECT_EQ(addresses(), (std::vector<std::uint32_t>{kSceneCamera, kViewAngles, kProject}));
}

TEST_F(DemoCameraTest, FixedPointZoomsAndShakes) {
    std::uint32_t seed = 1;
    // The module draws from this local seed. The test can compare it afterwards and knows exactly
    // how many numbers were taken.
    f.module.rand_seed = &seed;
    scene = kScene;
    f.put32(kScene + 4, 0);
    put_vec(kScene + 0x08, {-100.0f, 0.0f, 0.0f});  // Q = the origin after the +100
    put_vec(kScene + 0x14, {-97.0f, 4.0f, 0.0f});   // watched point (3, 4, 0): distance 5
    putf(kScene + 0x24, 60.0f);
    putf(kScene + 0x28, 20.0f);
    put_vec(kScene + 0x34, {0.5f, 0.25f, 0.0f});
    const float deg = 0.017453292f;
    // Up to the zoom distance the first angle holds. Beyond it, the angle moves towards the second
    // by 1 - zoom / distance with the two the other way round: at distance 5 and zoom 10 the
    // factor is 1 - 5 / 10 = 0.5, which gives 40 degrees.
    const struct {
        float zoom;
        float fov;
    } zooms[] = {{5.0f, 60.0f * deg}, {10.0f, (20.0f * deg - 60.0f * deg) * (1.0f - 5.0f / 10.0f) + 60.0f * deg}};
    for (const auto& z : zooms) {
        putf(kScene + 0x2C, z.zoom);
        run();
        EXPECT_EQ(fl(kCam + 0xA4), z.fov) << z.zoom;
        EXPECT_EQ(fl(kCam + 0xAC), z.fov);
        // The eye lies part of the way to the watched point, with a separate share per axis: 3 *
        // 0.5 = 1.5 and 4 * 0.25 = 1.
        EXPECT_EQ(vec(kCam + 0xF8).x, 1.5f);
        EXPECT_EQ(vec(kCam + 0xF8).y, 1.0f);
        EXPECT_EQ(vec(kCam + 0xF8).z, 0.0f);
        EXPECT_EQ(seed, 1u);  // no shake: no random numbers
    }
    EXPECT_EQ(f.calls_to(kArea0).size(), 1u);
    // This word of the car selects the other area callee, 0x44BEC0 in place of 0x44BEA0.
    f.put32(kCar + 0x5C, 1);
    putf(kScene + 0x20, 2.0f);
    run();
    EXPECT_EQ(f.calls_to(kArea1).size(), 1u);
    EXPECT_NE(seed, 1u);
    std::uint32_t s = 1;
    float want[3] = {3.0f, 4.0f, 0.0f};
    for (float& w : want) {
        // The generator of the Microsoft C runtime's rand. From seed 1 the first state is 2745024,
        // and its upper bits give 41.
        s = s * 214013 + 2531011;
        const std::uint32_t r = (s >> 16) & 0x7FFF;
        // The order of the additions is kept so that the rounding matches. For x this is 41 /
        // 32768 * 2 + 3 + 1, about 4.0025.
        w = (static_cast<float>(r) * (1.0f / 32768) * 2.0f + w) + 1.0f;
    }
    EXPECT_EQ(seed, s);  // exactly three draws
    EXPECT_EQ(vec(kCam + 0x104).x, want[0]);
    EXPECT_EQ(vec(kCam + 0x104).y, want[1]);
    EXPECT_EQ(vec(kCam + 0x104).z, want[2]);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
