// The network set's race camera view: the save of the blend source, the
// view angles, the fields of view, the projection and the smoothed view,
// each beside its native twin on a copy of the same camera record.
#include <cmath>
#include <cstring>
#include <functional>

#include "bridge/pc_matrix_stack.h"
#include "vehicle/camera.h"
#include "vehicle/race_camera.h"
#include "net_render_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {

namespace drv = velora::driving;
// The record is compared as 960 bytes, which is 240 four-byte words. The highest field set up in
// this file, the vector at +924, ends at +936 and so falls inside the compared span.
constexpr std::uint32_t kCam = 0x0B700000, kCamBytes = 960;

class NetRaceCameraTest : public NetRenderTest {
protected:
    // The base set-up has to come first, because it prepares the guest memory that the blocks and
    // fields here are added to. The tests then change single fields of this record, so a new
    // default here reaches the placement tests too, which inherit it.
    void SetUp() override {
        NetRenderTest::SetUp();
        f.block(kCam, 0x400);
        f.block(0x79F570, 0x10);
        // The view at 0x482F20 is run without an argument, while the angles and the fields of view
        // are handed kCam. This guest word is where the set-up publishes the record's address for
        // it.
        f.put32(0x79F574, kCam);
        f.block(0x740C80, 0x20);
        putf(0x740C8C, 640.0f);
        putf(0x740C90, 480.0f);
        f.block(0x82E7D0, 0x10);   // the camera override: off
        f.block(0x79FB40, 0x20);   // the mode bits: no automatic scene
        f.block(0x634B30, 0x10);
        putf(0x634B34, 0.5f);      // the frame's blend weight
        // Steps of 5 hit the diagonal of a 4x4 matrix: i = 0, 5, 10 and 15 put 1.0 at +512, +532,
        // +552 and +572.
        for (std::uint32_t i = 0; i < 16; i += 5) putf(kCam + 512 + 4 * i, 1.0f);
        // 0.8726646 radians is 50 degrees, the angle the field of view test below expects back at
        // +164. The 0.9 put there next differs from it on purpose of the comparison: a call that
        // wrote nothing would be noticed.
        putf(kCam + 172, 0.8726646f);
        putf(kCam + 164, 0.9f);
        putf(kCam + 184, 4.0f / 3.0f);
        putf(kCam + 188, 0.5f);
        putf(kCam + 192, 2000.0f);
        putf(kCam + 196, 0.0625f);
        putf(kCam + 200, -0.03125f);
        vec(kCam + 212, 100, 5, -40);
        vec(kCam + 248, 98, 8, -46);
        vec(kCam + 260, 101, 6, -38);
        vec(kCam + 296, 0.1f, 3.0f, 0.05f);
        vec(kCam + 900, 0.12f, -3.0f, 0.0f);
        vec(kCam + 912, 97, 8, -47);
        vec(kCam + 924, 101, 6, -39);
        f.memory.put8(kCam + 842, 7);
    }
    std::vector<std::uint8_t> record() const { return f.read(kCam, kCamBytes); }
    // Builds a native stack of 64 slots of 64 bytes, standing at slot 1 with depth 1. The stack
    // keeps a bare pointer into the caller's vector, so the arena must outlive it and must not be
    // resized while it is in use.
    drv::PcMatrixStack native_stack(std::vector<std::uint8_t>& arena) const {
        arena.assign(64 * 64, 0);
        drv::PcMatrixStack s;
        s.arena = arena.data();
        s.size = arena.size();
        s.offset = 64;
        s.depth = 1;
        s.limit = 64;
        return s;
    }
    // Reads a float at a byte offset of a copied record. The copy is a plain byte vector, so
    // memcpy is used instead of a pointer cast, which would break the aliasing rules. The offset
    // plus 4 must stay within the vector.
    static float at(const std::vector<std::uint8_t>& r, std::uint32_t offset) {
        float v;
        std::memcpy(&v, r.data() + offset, 4);
        return v;
    }
};

TEST_F(NetRaceCameraTest, EachRoutineBesideItsNativeTwin) {
    // One routine in two forms: the translated call works on guest memory, the native one on a
    // host copy of the record. With record_only left true, the guest writes are also held to
    // exactly what the native form changed.
    struct Case {
        const char* name;
        std::uint16_t frames_left;
        std::function<void()> translated;
        std::function<void(drv::Bytes, drv::PcMatrixStack&, drv::PcCameraDevice&)> native;
        bool record_only = true;
    };
    const drv::PcCameraScreen screen{640.0f, 480.0f};
    // The first save passes 0x10005 while its twin gets 5: only the low 16 bits of that register
    // count, and the set upper half shows that they are cut off. The view and the projection clear
    // record_only because they write outside the record.
    const std::vector<Case> cases = {
        {"save with a blend running", 3, [&] { f.run(0x4833E0, 0x10005, {}, kCam); },
         [](drv::Bytes c, auto&, auto&) { drv::race_camera_save_4833e0(c, 5); }},
        {"save with cx 0", 0, [&] { f.run(0x4833E0, 0, {}, kCam); },
         [](drv::Bytes c, auto&, auto&) { drv::race_camera_save_4833e0(c, 0); }},
        {"angles", 0, [&] { f.run(0x484DF0, 0, {kCam}); },
         [](drv::Bytes c, auto&, auto&) { drv::race_camera_angles_484df0(c); }},
        {"fields of view", 0, [&] { f.run(0x483C10, 0, {kCam}); },
         [&](drv::Bytes c, auto&, auto&) { drv::camera_fov_483c10(c, screen); }},
        {"view", 0, [&] { f.run(0x482F20, 0, {}); },
         [](drv::Bytes c, auto& s, auto& d) { drv::camera_view_482f20(c, s, d, 0.5f); }, false},
        {"projection", 0, [&] { f.run(0x484BD0, 0, {kCam}); },
         [&](drv::Bytes c, auto& s, auto& d) {
             // The weight must equal the 0.5 which the set-up stored at 0x634B34. The translated
             // projection gets no weight as an argument, while the native one takes it in this
             // structure.
             drv::PcCameraBlend blend;
             blend.weight = 0.5f;
             drv::camera_project_484bd0(c, s, d, screen, blend);
         },
         false},
    };
    // The cases share one guest record and write to it, so this untouched copy is put back before
    // each of them. The fields at +828 and +872 are set after that, or the copy would overwrite
    // them.
    const auto start = record();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.write(kCam, start);
        f.memory.put16(kCam + 828, c.frames_left);
        f.memory.put16(kCam + 872, 4);
        set_up_stack();
        // The twin's copy is taken once the case's fields are in place, so both sides start from
        // the same bytes. The second copy, before, stays unchanged and shows later which bytes the
        // twin altered.
        std::vector<std::uint8_t> mine = record();
        std::vector<std::uint8_t> arena;
        drv::PcMatrixStack s = native_stack(arena);
        drv::PcCameraDevice device;
        const std::vector<std::uint8_t> before = record();
        c.native(drv::Bytes(mine.data(), mine.size()), s, device);
        // Taken after the set-up writes and directly before the translated call, so that the
        // difference holds that call's writes alone. Moving it up would count the set-up's own
        // writes as the routine's.
        const auto diff = test_support::GuestDiff::writable(f.memory);
        c.translated();
        const auto got = record();
        // The save, the angles and the fields of view write the record
        // alone: their whole difference is the twin's change of it. The view
        // and the projection reach the matrix stack and the renderer too.
        if (c.record_only) {
            // Lists the bytes in which the twin's copy now differs from its start. A byte the twin
            // rewrote with its old value does not appear in the list, since it cannot be told from
            // an untouched one.
            test_support::GuestWrites writes;
            for (std::uint32_t i = 0; i < kCamBytes; ++i)
                if (mine[i] != before[i]) writes.u8(kCam + i, mine[i]);
            EXPECT_TRUE(diff.wrote(writes));
        }
        // Words are compared by their bits, so 0.0 and -0.0 differ and equal NaNs match, which a
        // float comparison would get the other way round. On a failure the offset and both values
        // as floats are printed.
        for (std::uint32_t i = 0; i < kCamBytes; i += 4)
            EXPECT_EQ(std::memcmp(got.data() + i, mine.data() + i, 4), 0) << "+" << i << " " << at(got, i) << " "
                                                                          << at(mine, i);
        // Whatever a routine pushes it has to pop again: depth 1 and the first current slot are
        // where set_up_stack left the stack. The cases that only touch the record must keep this
        // too.
        EXPECT_EQ(depth(), 1);
        EXPECT_EQ(current(), kRenderFirstCurrent);
    }
}

// With 480 / 640 = 0.75 the second angle is 2 * atan(tan(25 degrees) * 0.75), about 0.6729 radians
// or 38.6 degrees, stored at +160. The full 50 degrees go to +164.
TEST_F(NetRaceCameraTest, SixFortyByFourEightyAtFiftyDegrees) {
    // The two fields of view are the call's only writes, as the native
    // twin computes them; each lies near the formula's value.
    std::vector<std::uint8_t> mine = record();
    drv::camera_fov_483c10(drv::Bytes(mine.data(), mine.size()), drv::PcCameraScreen{640.0f, 480.0f});
    // The native call above worked on a host copy, so guest memory is still as the set-up left it
    // and this snapshot sees the translated call alone.
    const auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x483C10, 0, {kCam});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().f32(kCam + 160, at(mine, 160)).f32(kCam + 164, at(mine, 164))));
    const double t = std::tan(0.8726646f * 0.5f);
    EXPECT_NEAR(fl(kCam + 164), 0.8726646f, 1e-6);
    EXPECT_NEAR(fl(kCam + 160), 2.0 * std::atan(t * 0.75), 1e-6);
}

// The view's smoothing beside the native view: a jump of exactly 10 and of
// just over, of the eye and of the look-at point alone, weights 1.0 and
// 0.0, and angles 3.0 and -3.0 across the turn.
TEST_F(NetRaceCameraTest, TheViewsSmoothingBesideTheNativeView) {
    // The two distances are laid along z and the two yaws are in radians. look_dz defaults to 1.0,
    // so a case that does not name it keeps the look-at point well under the limit of 10 and tests
    // the eye or the angle by itself.
    struct Case {
        const char* name;
        float weight, eye_dz, yaw, previous_yaw;
        float look_dz = 1.0f;
    };
    // The next float above 10 is 10 + 2^-20, about 10.00000095. It is the smallest step past the
    // limit, so a comparison with "at least" instead of "more than" would fail the case of exactly
    // 10.
    const float over = std::nextafter(10.0f, 11.0f);
    for (const Case& c : std::vector<Case>{{"exactly 10 is no jump", 0.5f, 10.0f, 1.0f, 0.5f},
                                           {"just over 10 is", 0.5f, over, 1.0f, 0.5f},
                                           {"weight 1.0", 1.0f, 1.0f, 1.0f, 0.5f},
                                           {"weight 0.0", 0.0f, 1.0f, 1.0f, 0.5f},
                                           {"3.0 and -3.0 across the turn", 0.5f, 1.0f, -3.0f, 3.0f},
                                           {"the look-at's jump alone", 0.5f, 1.0f, 1.0f, 0.5f, over},
                                           {"the look-at's 10 is no jump", 0.5f, 1.0f, 1.0f, 0.5f, 10.0f}}) {
        SCOPED_TRACE(c.name);
        // The weight goes to both sides: the translated view finds it in guest memory, the native
        // view gets c.weight as an argument below.
        putf(0x634B34, c.weight);
        // The points of each pair share x and y and differ in z alone, so the distance is |dz|
        // without rounding. For the first case the eyes are (0, 8, 0) and (0, 8, -10), exactly 10
        // apart.
        vec(kCam + 248, 0, 8, 0);
        vec(kCam + 912, 0, 8, -c.eye_dz);
        vec(kCam + 260, 101, 6, 0);
        vec(kCam + 924, 101, 6, -c.look_dz);
        vec(kCam + 296, 0.1f, c.yaw, 0.0f);
        // In the case across the turn the yaws -3.0 and 3.0 are 6.0 apart by plain subtraction but
        // only 2 * pi - 6, about 0.283, the short way round. Blending the plain difference would
        // swing the view through 0.
        vec(kCam + 900, 0.2f, c.previous_yaw, 0.0f);
        set_up_stack();
        std::vector<std::uint8_t> mine = record();
        std::vector<std::uint8_t> arena;
        drv::PcMatrixStack s = native_stack(arena);
        drv::PcCameraDevice device;
        drv::camera_view_482f20(drv::Bytes(mine.data(), mine.size()), s, device, c.weight);
        f.run(0x482F20, 0, {});
        EXPECT_EQ(record(), mine);
        // One view call hands over one matrix. The list belongs to the fixture and grows from call
        // to call, so it is emptied here or the next case would count 2.
        EXPECT_EQ(transforms.size(), 1u);
        transforms.clear();
    }
}

// The look-at point lies 8 straight above the eye, so the horizontal distance is 0. The pitch must
// come out as atan2(8, 0), a quarter turn, and the yaw as 0, with no division by the zero
// distance.
TEST_F(NetRaceCameraTest, ThePitchOfALookStraightUp) {
    vec(kCam + 248, 3, 1, 4);
    vec(kCam + 260, 3, 9, 4);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x484DF0, 0, {kCam});
    // Pitch and yaw, and not the roll beside them.
    EXPECT_TRUE(diff.wrote(
        test_support::GuestWrites().f32(kCam + 296, static_cast<float>(std::atan2(8.0, 0.0))).f32(kCam + 300, 0.0f)));
}

TEST_F(NetRaceCameraTest, TheViewReachesTheDeviceAndTheProjectionSlotOne) {
    f.run(0x484BD0, 0, {kCam});
    // An assertion that stops the test, because the next two lines index the list. The order
    // counts as well: the projection is handed over before the view.
    ASSERT_EQ(transforms.size(), 2u);
    EXPECT_EQ(transforms[0][0], 3u);  // projection
    EXPECT_EQ(transforms[1][0], 2u);  // view
    // The inverse view at +448 undoes the view at +320.
    const auto v = matrix(kCam + 320), inv = matrix(kCam + 448);
    // The product should be the unit matrix, whose ones sit where i is a multiple of 5. The
    // tolerance of 1e-4 allows for single precision rounding in the inverse and in this
    // multiplication.
    const auto id = drv::pc_d3dx_matrix_multiply(v, inv);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(id[i], i % 5 == 0 ? 1.0f : 0.0f, 1e-4) << i;
}


// The placement of 0x485590 beside the native placement, over the preset,
// the mode 1 table and the mode 2 to 21 tables filled with distinct values,
// no lanes loaded (the ground at -0.1, the eye held at 0.65 or above).
class NetRaceCameraPlacementTest : public NetRaceCameraTest {
protected:
    // Three tables lie end to end: 21600 bytes are 600 entries of 36, the next 1080 start at
    // 0x818BB0, and 1612 bytes are 31 presets of 52 from 0x818FE8. The later addresses in this
    // class follow from these sizes, so they must change together.
    static constexpr std::uint32_t kCar = 0x0B800000, kTables = 0x813750, kTablesBytes = 21600 + 1080 + 1612;
    void SetUp() override {
        NetRaceCameraTest::SetUp();
        f.block(kCar, 0x1100);
        f.block(kTables, kTablesBytes);
        f.block(0x780100, 0x160);
        // Sixteen words from 0x599420, indexed by address: 0x599440 is word 8 and 0x59943C is word
        // 7. The -0.1 has to agree with what ground() answers, or the two placements would stand
        // on different ground.
        std::vector<std::uint32_t> course(0x10, 0);
        course[(0x599440 - 0x599420) / 4] = bits(-0.1f);
        course[(0x59943C - 0x599420) / 4] = bits(3.4028235e38f);
        course[0] = bits(3072.0f);
        f.image32(0x599420, course);
        f.image32(0x5A91BC, {bits(0.033333335f)});
        // The fill is made of eighths between -0.25 and 3.5, which floats hold exactly, and its
        // pattern repeats only after 13 * 7 = 91 words. A read from a neighbouring field or entry
        // therefore tends to show in the result.
        for (std::uint32_t i = 0; i < kTablesBytes / 4; ++i)
            putf(kTables + 4 * i, 0.5f + 0.25f * static_cast<float>(i % 13) - 0.125f * static_cast<float>(i % 7));
        // Pitch scales and limits of the mode tables: a turn's worth, within 60 degrees.
        for (std::uint32_t e = 0; e < 600; ++e) {
            putf(kTables + 36 * e + 24, 1.0f + 0.01f * static_cast<float>(e % 5));
            putf(kTables + 36 * e + 28, 60.0f);
            putf(kTables + 36 * e + 32, -60.0f);
        }
        // The last word of a preset is 1 for odd numbers and 0 for even ones. That is the "select"
        // of the case names: presets 1, 3 and 27 have it, presets 0, 2 and 28 do not.
        for (std::uint32_t m = 0; m < 31; ++m) f.put32(0x818FE8 + 52 * m + 48, m % 2);
        // Runs after the general fill and gives the matrix at +576 a unit rotation and a
        // translation of 40 in x and -12 in z. Its y, at +576 + 52, is set by each case.
        for (std::uint32_t i = 0; i < 16; ++i) putf(kCam + 576 + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
        putf(kCam + 576 + 48, 40.0f), putf(kCam + 576 + 56, -12.0f);
        putf(kCam + 512 + 4, 0.25f), putf(kCam + 512 + 48, 38.0f);
        putf(kCar + 732, 1.5f);
        putf(kCar + 748, 0.125f);
    }
    // The course query handed to the native placement. It ignores its context pointer and sets
    // only the height, leaving x and z of the probe as asked.
    static void ground(void*, drv::CourseProbe& p) { p.y = -0.1f; }
};

TEST_F(NetRaceCameraPlacementTest, PlacementBesideTheNativePlacement) {
    // eye_y is not stored as it is: a negative value v gives the matrix a lift of v - 10, so -3
    // becomes -13, and any other value gives 0. A preset of -1 means the one with the number of
    // the mode.
    struct Case {
        const char* name;
        std::uint8_t mode;
        std::int8_t model;
        std::int16_t sample, bank, frames_left;
        std::uint32_t total;
        float eye_y;
        int preset = -1;  // the preset record handed in: the mode's own unless given
    };
    const std::vector<Case> cases = {
        {"mode 1", 1, 3, 0, 0, 0, 30, 9.0f},
        {"mode 2, a sum of 59", 2, 0, 59, 0, 0, 30, 9.0f},
        {"model 29 in mode 21, a sum of -59", 21, 29, -59, 0, 0, 30, 9.0f},
        {"mode 27 lifts the look-at", 27, 4, 0, 0, 0, 30, 9.0f},
        {"mode 1, select, b = -5", 1, 2, 0, -5, 0, 30, 9.0f},
        {"mode 2 banks without select", 2, 2, 0, 700, 0, 30, 9.0f},
        {"a blend frame", 26, 1, 0, 0, 3, 30, 9.0f},
        {"a blend total of 0", 26, 1, 0, 0, 3, 0, 9.0f},
        {"a blend frame in mode 1 adds no bank", 1, 1, 0, -5, 2, 30, 9.0f},
        {"mode 0 with the eye below the ground", 0, 1, 0, 0, 0, 30, -3.0f},
        {"mode 0 under a selecting preset takes the reduced bank", 0, 5, 0, -301, 0, 30, 9.0f, 1},
        {"mode 21 under a preset without select banks", 21, 6, 0, 411, 0, 30, 9.0f, 2},
        {"mode 28 lifts the look-at and banks", 28, 7, 0, 523, 0, 30, 9.0f},
        {"mode 30 takes no bank", 30, 8, 0, 637, 0, 30, 9.0f},
        {"mode 0 without select takes no bank", 0, 12, 0, 1021, 0, 30, 9.0f},
        {"mode 27 with select takes no bank", 27, 13, 0, -1187, 0, 30, 9.0f},
        {"mode 22 takes no bank", 22, 9, 0, 749, 0, 30, 9.0f},
        {"a blend frame in mode 2 banks", 2, 10, 0, 853, 4, 30, 9.0f},
        {"a blend frame under a selecting preset adds no bank", 2, 11, 0, 967, 5, 30, 9.0f, 3},
    };
    const auto start = record();
    // The tables are not restored between cases. Comparing them with this copy after each run
    // proves that the placement left them as they were, and with that the next case starts from
    // the same tables.
    const auto tables = f.read(kTables, kTablesBytes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.write(kCam, start);
        f.memory.put8(kCam + 842, c.mode);
        f.memory.put16(kCam + 828, static_cast<std::uint16_t>(c.frames_left));
        f.put32(kCam + 848, 1);
        f.memory.put8(kCar + 17, static_cast<std::uint8_t>(c.model));
        f.memory.put16(kCar + 508, static_cast<std::uint16_t>(c.sample));
        f.memory.put16(kCar + 512, static_cast<std::uint16_t>(c.bank));
        putf(kCam + 576 + 52, c.eye_y < 0 ? c.eye_y - 10.0f : 0.0f);  // matrix B's lift
        set_up_stack();
        // Presets are 52 bytes apart: mode 2 gives 0x818FE8 + 104 = 0x819050. The case of mode 0
        // with preset 1 uses 0x81901C instead, which separates the effect of the mode from that of
        // the preset.
        const std::uint32_t preset = 0x818FE8 + 52 * static_cast<std::uint32_t>(c.preset < 0 ? c.mode : c.preset);
        // The native placement sees the eye the direct placement will write
        // only after; the translated eye height is compared as it ends.
        std::vector<std::uint8_t> mine = record(), car = f.read(kCar, 0x1100), entry = f.read(preset, 52);
        std::vector<std::uint8_t> drivers = f.read(0x818BB0, 1080), views = f.read(kTables, 21600);
        std::vector<std::uint8_t> arena;
        drv::PcMatrixStack s = native_stack(arena);
        drv::PcRaceCameraInputs in;
        // The same car bytes are passed twice, here and as the first argument of the native call,
        // and both views refer to one vector. The vectors have to live until that call returns.
        in.car = drv::Bytes(car.data(), car.size());
        in.drivers = drv::Bytes(drivers.data(), drivers.size());
        in.views = drv::Bytes(views.data(), views.size());
        in.course_query = &NetRaceCameraPlacementTest::ground;
        drv::race_camera_eye_look_485590(drv::Bytes(car.data(), car.size()), drv::Bytes(mine.data(), mine.size()),
                                         drv::Bytes(entry.data(), entry.size()), static_cast<int>(c.total), s, in);
        const auto r = f.run(0x485590, 0, {kCam, preset, c.total}, kCar);
        // No bytes are removed on return, so the caller clears the three stack arguments.
        EXPECT_EQ(r.removed, 0u);
        const auto got = record();
        for (std::uint32_t i = 0; i < kCamBytes; i += 4)
            EXPECT_EQ(std::memcmp(got.data() + i, mine.data() + i, 4), 0) << "+" << i << " " << at(got, i) << " "
                                                                          << at(mine, i);
        EXPECT_EQ(f.read(kTables, kTablesBytes), tables);  // the preset given back
        EXPECT_GE(fl(kCam + 252), 0.65f);
        // Only the case with the lift of -13 would end below the ground, so there the eye must sit
        // exactly at the clearance, ground plus 0.75. The other cases are held to the lower bound
        // alone.
        if (c.eye_y < 0) {
            EXPECT_EQ(fl(kCam + 252), -0.1f + 0.75f);  // raised to the clearance
        }
        EXPECT_EQ(depth(), 1);
        EXPECT_EQ(current(), kRenderFirstCurrent);
    }
}

}  // namespace
}  // namespace velora::test
