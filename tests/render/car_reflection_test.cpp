// The car's reflection cube: its set-up in the renderer globals, the cycle
// of faces from frame to frame, the clear colour, the alignment of the sun,
// the frame's matrix slots, and the main targets and stack given back when
// a face's scene fails.
#include "flush_fixture.h"
#include "render/pc_car_reflection.h"
#include "runtime/service_hole.h"
#include "support/globals_view.h"
#include "support/guest_ranges.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace velora::platform;
using velora::driving::Bytes;
using velora::driving::CourseProbe;
using velora::driving::PcMatrixStack;
using velora::test_support::FlushDevice;
using Log = std::vector<std::string>;
using Matrix = std::array<float, 16>;
namespace cube = car_cube;

// Handles the device reports as the main colour and depth targets. They differ from the cube's own
// 0x600 and 0x620 and from face surfaces such as 0x701, so a log line like `rt 0 900` can be read
// as a return to the main target.
constexpr std::uint32_t kBackBuffer = 0x900;
constexpr std::uint32_t kMainDepth = 0x901;
constexpr Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The fixture's device, also logging targets, clears, releases and the cube
// faces asked for.
class CubeDevice : public FlushDevice {
public:
    // The answer stays the same whatever set_render_target was last given; the two setters below
    // log and keep nothing.
    std::uint32_t get_render_target(std::uint32_t) override { return kBackBuffer; }
    std::uint32_t get_depth_stencil_surface() override { return kMainDepth; }
    void set_render_target(std::uint32_t index, std::uint32_t surface) override { note("rt %u %x", index, surface); }
    void set_depth_stencil_surface(std::uint32_t surface) override { note("ds %x", surface); }
    void clear(std::uint32_t flags, std::uint32_t colour, float z, std::uint32_t stencil) override {
        note("clear %u %08x %g %u", flags, colour, static_cast<double>(z), stencil);
    }
    std::uint32_t get_cube_map_surface(std::uint32_t texture, std::uint32_t face, std::uint32_t level) override {
        note("face %u", face);
        // The fixture's device makes the handle: face 1 comes back as 0x701, the value the target
        // test looks for.
        return FlushDevice::get_cube_map_surface(texture, face, level);
    }
};

Matrix read_matrix(Bytes b) {
    Matrix m;
    // Elements are 4 bytes apart, so element 12, the x translation, is read at byte 48.
    for (std::size_t i = 0; i < 16; ++i) m[i] = b.f32(4 * i);
    return m;
}

// The renderer globals read the image when they are made: it goes first.
struct ImageFirst {
    ImageFirst() { velora::test_support::install_scene_image(velora::test_support::place_flush_words); }
};

// Base classes are constructed before members, which is what puts the image install ahead of
// `globals`; as a member declared after `globals` it would run too late. SetUp then wires device,
// globals and stack together, runs the cube's init and fills the raw byte records that `inputs`
// views. A test can change a record, a service or a global word, call frame(), and read the
// outcome from the device log, the globals, the stack or `stats`.
class CarCube : public ImageFirst, public ::testing::Test {
protected:
    void SetUp() override {
        context.device = &device;
        context.globals = &globals;
        stack.arena = arena.data();
        // 1024 bytes hold sixteen 64-byte matrices, so the limit below has to change together with
        // the arena.
        stack.size = arena.size();
        stack.limit = 16;
        velora::driving::pc_matrix_identity(stack);
        // Init works on a stack of two slots (128 bytes) that is gone when SetUp ends, so the
        // test's own stack keeps its identity matrix and its depth.
        std::vector<std::uint8_t> scratch_arena(128);
        PcMatrixStack scratch{scratch_arena.data(), scratch_arena.size(), 0, 0, 2};
        car_reflection_init_413b30(context, scratch);

        car.assign(4336, 0);
        // The car's world matrix: a translation.
        Matrix world = kIdentity;
        world[12] = 10.0f;
        world[13] = 1.0f;
        world[14] = -4.0f;
        std::memcpy(car.data() + 176, world.data(), 64);
        camera.assign(1024, 0);
        const float lens[6] = {1.2f, 1.3333334f, 0.5f, 3000.0f, 0.0f, 0.0f};
        // The first value goes to byte 160 and the other five to bytes 184 to 203; 164 to 183 stay
        // zero. That puts 0.5, the near distance checked later, at byte 188 and 3000 at byte 192.
        std::memcpy(camera.data() + 160, &lens[0], 4);
        std::memcpy(camera.data() + 184, &lens[1], 20);
        light.assign(160, 0);
        for (std::size_t at : {8u, 12u, 16u}) put(light, at, 1.0f);
        put(light, 68, 0.0f);
        put(light, 72, 0.0f);
        put(light, 76, 1.0f);
        // Sized but not handed to `inputs`, so a scene counts as having no sun until a test
        // attaches the record.
        sun.assign(436, 0);

        inputs.mode = 2;
        // These are views onto the vectors: a later write to `car` or `light` is seen without
        // making the view again, but growing a vector could leave its view pointing at freed
        // memory.
        inputs.car = Bytes(car.data(), car.size());
        inputs.camera = Bytes(camera.data(), camera.size());
        inputs.light = Bytes(light.data(), light.size());
        inputs.pass_mode = 1;
        // The four drawing services only leave a line in the device's log, so their order can be
        // compared with the clears and target changes around them.
        services.environment_model_44cd30 = [this] { device.note("model"); };
        services.sky_451c20 = [this] { device.note("sky"); };
        services.object_override_4056d0 = [this](std::uint32_t r, std::uint32_t w, std::uint32_t l, std::int32_t i) {
            device.note("object %x %x %u %d", r, w, l, i);
        };
        services.flush_alpha_405830 = [this] { device.note("alpha"); };
        // Each reading moves the clock on by `step`. A face is timed by two readings (three faces
        // make six in MissingServices), so it lasts one step however long the test really takes.
        services.elapsed_449df0 = [this] { return clock += step; };
        // Drops what init logged, so that a test's log begins with its own calls.
        device.log.clear();
    }
    // `at` is a byte offset and is not checked against the size of the vector.
    static void put(std::vector<std::uint8_t>& bytes, std::size_t at, float v) { std::memcpy(bytes.data() + at, &v, 4); }

    void frame() { car_reflection_frame_414340(context, stack, view, inputs, services, stats); }
    // The faces drawn by the frames so far, in order.
    std::vector<std::uint32_t> faces() const {
        std::vector<std::uint32_t> out;
        // The prefix with its space is five characters long, so the face number starts at index 5.
        for (const std::string& line : device.lines("face ")) out.push_back(std::stoul(line.substr(5)));
        return out;
    }
    std::vector<std::uint32_t> all_global_words() {
        std::vector<std::uint32_t> words;
        // Copies every range into one flat list, so that two calls can be compared to show that no
        // global word changed in between.
        for (const auto& range : globals.ranges()) words.insert(words.end(), range.words.begin(), range.words.end());
        return words;
    }

    CubeDevice device;
    PcRenderGlobals globals;
    PcFlushContext context;
    std::vector<std::uint8_t> arena = std::vector<std::uint8_t>(64 * 16);
    PcMatrixStack stack;
    PcRenderView view;
    std::vector<std::uint8_t> car, camera, light, sun;
    PcCarReflectionInputs inputs;
    PcCarReflectionServices services;
    PcCarReflectionStats stats;
    float clock = 0.0f;
    // At 0.1 the first cycle lasts about 0.5, well below the 1.4 at which a frame drops to two
    // faces, so a default frame draws three.
    float step = 0.1f;
};

// Init over globals whose cube words hold a pattern (so a zero it writes
// shows): every word of the table, and nothing else.
TEST_F(CarCube, InitWritesTheCubeState) {
    CubeDevice fresh_device;
    PcRenderGlobals fresh;
    PcFlushContext made;
    made.device = &fresh_device;
    made.globals = &fresh;
    // The loop takes in kLastCycleTime, the last word. It has to run before the snapshot below, or
    // the pattern itself would count as a change.
    for (std::uint32_t a = cube::kFlags; a <= cube::kLastCycleTime; a += 4) fresh.w(a) = 0xA5A5A5A5u;
    const PcRaceMemory view = velora::test_support::globals_view(fresh);
    const auto diff = velora::test_support::GuestDiff::writable(view);
    std::vector<std::uint8_t> scratch_arena(128);
    PcMatrixStack scratch{scratch_arena.data(), scratch_arena.size(), 0, 0, 2};
    car_reflection_init_413b30(made, scratch);

    velora::test_support::GuestWrites w;
    w.u32(cube::kFlags, 1).u32(cube::kTexture, 0x600).u32(cube::kSavedTarget, 0).u32(cube::kSavedDepth, 0);
    w.u32(cube::kDepth, 0x620);
    const float sets[4][4] = {{1.8f, 0.0f, 0.01f, 6.0f}, {6.0f, 0.0f, -1.0f, 3.0f}, {4.0f, 0.0f, -0.35f, 7.0f}, {0.8f, 0.0f, 0.3f, 1.5f}};
    // k / 4 picks the set and k % 4 the component: k = 6 expects sets[1][2], which is -1.0, at
    // byte 24.
    for (std::uint32_t k = 0; k < 16; ++k) w.f32(cube::kParameterSets + 4 * k, sets[k / 4][k % 4]);
    w.f32(cube::kEyeOffset, 0.0f).f32(cube::kEyeOffset + 4, 2.0f).f32(cube::kEyeOffset + 8, 1.5f);
    w.u32(cube::kNextFace, 1).f32(cube::kLightScale, 0.1f).f32(cube::kClearAlpha, 0.1f);
    w.f32(cube::kSkyColour, 0.65f).f32(cube::kSkyAlpha, 0.25f).f32(cube::kUnreadA, 1.0f).f32(cube::kUnreadB, 1.0f);
    w.f32(cube::kSunDistance, 400.0f).f32(cube::kSunScale, 90.0f).f32(cube::kCycleTime, 0.0f).f32(cube::kLastCycleTime, 0.0f);
    // Face f is cube face f (+x, -x, +y, -y, +z, -z): each turn made from
    // the identity on a stack of its own.
    for (std::uint32_t f = 0; f < 6; ++f) {
        std::vector<std::uint8_t> own(64);
        // One slot is enough, because the rotations turn the current matrix in place. f = 4
        // matches none of the branches below, so its turn stays the identity.
        PcMatrixStack turn{own.data(), own.size(), 0, 0, 1};
        velora::driving::pc_matrix_identity(turn);
        if (f == 0) velora::driving::pc_matrix_rotate_y(turn, 1.5707964f);
        if (f == 1) velora::driving::pc_matrix_rotate_y(turn, -1.5707964f);
        if (f == 2) velora::driving::pc_matrix_rotate_x(turn, -1.5707964f);
        if (f == 3) velora::driving::pc_matrix_rotate_x(turn, 1.5707964f);
        if (f == 5) velora::driving::pc_matrix_rotate_y(turn, 3.1415927f);
        w.bytes(cube::kFaceRotations + 64 * f, own);
    }
    EXPECT_TRUE(diff.wrote(w));
    // Init also loads the first parameter set into vertex shader constant 9.
    EXPECT_EQ(fresh_device.vs_constants()[9], (std::array<float, 4>{1.8f, 0.0f, 0.01f, 6.0f}));
    // Face 4 looks along the car's own axes; face 5 is turned half round
    // about y, face 0 a quarter turn.
    EXPECT_EQ(fresh.matrix(cube::kFaceRotations + 64 * 4), kIdentity);
    // A half turn has a cosine of -1, which shows on the x and z diagonal entries, 0 and 10.
    const Matrix back = fresh.matrix(cube::kFaceRotations + 64 * 5);
    EXPECT_NEAR(back[0], -1.0f, 1e-6f);
    EXPECT_NEAR(back[10], -1.0f, 1e-6f);
    const Matrix side = fresh.matrix(cube::kFaceRotations);
    EXPECT_NEAR(side[0], 0.0f, 1e-6f);
    // The sign is left open here; the comparison of the written bytes above already fixes it.
    EXPECT_NEAR(std::fabs(side[2]), 1.0f, 1e-6f);
}

// The state words: a cube mid-cycle, with the main targets saved.
TEST_F(CarCube, ReleaseGivesTheCubeBackAndClearsTheState) {
    globals.w(cube::kFlags) = 3;
    globals.w(cube::kSavedTarget) = 0x901;
    globals.w(cube::kSavedDepth) = 0x902;
    globals.w(cube::kNextFace) = 4;
    globals.putf(cube::kCycleTime, 0.75f);
    globals.putf(cube::kLastCycleTime, 1.25f);
    const PcRaceMemory view = velora::test_support::globals_view(globals);
    const auto diff = velora::test_support::GuestDiff::writable(view);
    car_reflection_release_413f50(context);
    // The depth surface goes before the texture. The saved handles 901 and 902 are zeroed without
    // a release, and the next face returns to 1, the value init gives it, not to 0. The parameter
    // sets and face rotations are not in the list of writes, so release has to leave them as they
    // were.
    EXPECT_EQ(device.lines("release"), (Log{"release 620", "release 600"}));
    EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites()
                               .u32(cube::kFlags, 0)
                               .u32(cube::kTexture, 0)
                               .u32(cube::kSavedTarget, 0)
                               .u32(cube::kSavedDepth, 0)
                               .u32(cube::kDepth, 0)
                               .u32(cube::kNextFace, 1)
                               .f32(cube::kCycleTime, 0.0f)
                               .f32(cube::kLastCycleTime, 0.0f)));
}

TEST_F(CarCube, FacesCycleThreeAFrameUntilACycleTakesLong) {
    // Each face takes 0.3, so the first full cycle (faces 1 to 5) takes
    // 1.5: three faces a frame until it ends, then two.
    step = 0.3f;
    frame();
    EXPECT_EQ(faces(), (std::vector<std::uint32_t>{1, 2, 3}));
    device.log.clear();
    frame();
    // The time stood at 0.9 after the first frame and reaches 1.2 and 1.5 with faces 4 and 5, so
    // the cycle ends inside this frame. Face 0 is still drawn: the new cycle time lowers the
    // number of faces only from the next frame on.
    EXPECT_EQ(faces(), (std::vector<std::uint32_t>{4, 5, 0}));
    // A lower bound, since the 1.5 is a sum of float differences and need not come out exact.
    EXPECT_GE(globals.f(cube::kLastCycleTime), 1.4f);
    device.log.clear();
    frame();
    frame();
    EXPECT_EQ(faces(), (std::vector<std::uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(stats.frames, 4u);
    // 3 + 3 + 2 + 2 faces over the four frames.
    EXPECT_EQ(stats.faces, 10u);
    EXPECT_EQ(globals.w(cube::kNextFace), 5u);
}

TEST_F(CarCube, FacesPerFrameByCycleTimeAndDetail) {
    struct Case {
        float last_cycle;
        std::uint32_t detail;
        std::size_t faces;
    };
    // 1.3999999f is the float just below 1.4f, which pins the limit: 1.4 itself already gives two
    // faces. At that time detail 2 keeps three faces while 0, 1 and 3 do not, so the whole two-bit
    // field is compared and not a single bit of it.
    const Case cases[] = {{0.0f, 1, 3}, {1.3999999f, 1, 3}, {1.4f, 1, 2}, {5.0f, 1, 2}, {1.4f, 2, 3}, {1.4f, 0, 2},
                          {1.4f, 3, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.last_cycle << " detail " << c.detail);
        device.log.clear();
        // Written again before each frame, because a frame that finishes a cycle stores its own
        // time here.
        globals.putf(cube::kLastCycleTime, c.last_cycle);
        // The detail sits in bits 14 and 15 of the car's word at byte 4: detail 2 gives 0x8000.
        const std::uint32_t flags = c.detail << 14;
        std::memcpy(car.data() + 4, &flags, 4);
        frame();
        EXPECT_EQ(faces().size(), c.faces);
    }
}

TEST_F(CarCube, FaceFiveIsFollowedByFaceZeroAndTheCycleTimeIsKept) {
    globals.w(cube::kNextFace) = 4;
    globals.putf(cube::kCycleTime, 1.0f);
    step = 0.5f;
    // Of the cube's own table, the frame writes the face and the two times
    // only (the matrix slots and the frustum are the frame's scene's).
    const PcRaceMemory view = velora::test_support::globals_view(globals);
    // The range is a start and a length, and the extra 4 takes in kLastCycleTime itself. The flags
    // and saved targets change while faces are drawn but are back at their old values by the end,
    // so they must not show as written.
    const velora::test_support::GuestDiff table(view, {{{cube::kFlags, cube::kLastCycleTime + 4 - cube::kFlags}}});
    frame();
    EXPECT_EQ(faces(), (std::vector<std::uint32_t>{4, 5, 0}));
    // Faces 4 and 5 bring the time from 1.0 to 2.0, which is stored as the last cycle; the count
    // then restarts and face 0 adds 0.5.
    EXPECT_TRUE(table.wrote(velora::test_support::GuestWrites()
                                .u32(cube::kNextFace, 1)
                                .f32(cube::kCycleTime, 0.5f)
                                .f32(cube::kLastCycleTime, 2.0f)));
}

TEST_F(CarCube, OnlyModeTwoRenders) {
    // Modes 3 and 7 contain the bit of 2 and still draw nothing, while 6 draws. That fits a test
    // of the low two bits for the value 2: 6 & 3 is 2, but 7 & 3 is 3.
    for (std::uint8_t mode : {0, 1, 3, 4, 7}) {
        SCOPED_TRACE(static_cast<int>(mode));
        inputs.mode = mode;
        const std::vector<std::uint32_t> before = all_global_words();
        frame();
        // Compares all the globals and not just the cube's table, so a mode that draws nothing may
        // not touch the matrix slots either.
        EXPECT_EQ(all_global_words(), before);
        EXPECT_TRUE(device.log.empty());
        EXPECT_EQ(stats.frames, 0u);
        EXPECT_EQ(stack.depth, 0);
    }
    inputs.mode = 6;
    frame();
    EXPECT_EQ(stats.frames, 1u);
}

TEST_F(CarCube, SkipSwitchHonoursTheCarWord) {
    // The switch alone skips nothing. A frame is dropped only when `skip` is set and the car's
    // word at byte 92 is non-zero, and a dropped frame is not counted in `stats`.
    inputs.skip = 1;
    frame();
    EXPECT_EQ(stats.frames, 1u);
    const std::uint32_t busy = 1;
    std::memcpy(car.data() + 92, &busy, 4);
    frame();
    EXPECT_EQ(stats.frames, 1u);
    inputs.skip = 0;
    frame();
    EXPECT_EQ(stats.frames, 2u);
}

TEST_F(CarCube, FaceTargetsAndTheSceneOfOneFace) {
    frame();
    const Log targets = device.lines("rt ");
    // Three faces and one return to the back buffer. The five releases expected below follow from
    // this: one for each face surface and one for each of the two main targets the frame fetched.
    ASSERT_EQ(targets.size(), 4u);
    EXPECT_EQ(targets[0], "rt 0 701");
    EXPECT_EQ(targets[2], "rt 0 703");
    EXPECT_EQ(targets[3], "rt 0 900");
    EXPECT_EQ(device.lines("ds ").front(), "ds 620");
    EXPECT_EQ(device.lines("ds ").back(), "ds 901");
    // The saved main targets are released once the device has them back.
    EXPECT_EQ(device.lines("release"), (Log{"release 701", "release 702", "release 703", "release 900", "release 901"}));
    EXPECT_EQ(globals.w(cube::kFlags), 1u);
    EXPECT_EQ(globals.w(cube::kSavedTarget), 0u);
    // Each face: clear, model, alpha flush, sky; no sun record.
    const Log scene = [&] {
        // A clear carries its values in the line and is matched by prefix; the services log a bare
        // word and are matched whole.
        Log out;
        for (const std::string& l : device.log)
            if (l.rfind("clear", 0) == 0 || l == "model" || l == "sky" || l == "alpha") out.push_back(l);
        return out;
    }();
    EXPECT_EQ(Log(scene.begin(), scene.begin() + 4), (Log{"clear 7 19808080 1 0", "model", "alpha", "sky"}));
    EXPECT_EQ(stats.scenes_without_sun, 3u);
    // The single sky colour word fills the first three components of constant 10, and the sky
    // alpha the fourth.
    EXPECT_EQ(device.vs_constants()[10], (std::array<float, 4>{0.65f, 0.65f, 0.65f, 0.25f}));
}

TEST_F(CarCube, ClearColourFromTheClearAlpha) {
    struct Case {
        float alpha;
        const char* line;
    };
    // The alpha is scaled by 255, cut towards zero and reduced to its low byte: 0.1 gives 25.5,
    // then 25, which is 0x19; -0.5 gives -127.5, then -127, whose low byte is 0x81. A negative
    // alpha is therefore not clamped to 0. The huge value and the NaN both have to end as 00.
    const Case cases[] = {{0.1f, "clear 7 19808080 1 0"},
                          {1.0f, "clear 7 ff808080 1 0"},
                          {0.0f, "clear 7 00808080 1 0"},
                          {-0.5f, "clear 7 81808080 1 0"},
                          {1e10f, "clear 7 00808080 1 0"},
                          {std::numeric_limits<float>::quiet_NaN(), "clear 7 00808080 1 0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        device.log.clear();
        globals.putf(cube::kClearAlpha, c.alpha);
        // Called without the frame around it, so no face or target is chosen and the log holds the
        // scene's own calls.
        car_reflection_scene_414050(context, stack, inputs, services, stats);
        EXPECT_EQ(device.lines("clear").at(0), c.line);
    }
}

TEST_F(CarCube, SunBillboardWithItsMaterialWord) {
    // A first byte of 2 gets the billboard drawn; the same record with 1 there draws none. The
    // word at byte 156 has to arrive as the service's second argument, abc in the log.
    sun[0] = 2;
    const std::uint32_t word = 0xABC;
    std::memcpy(sun.data() + 156, &word, 4);
    inputs.sun = Bytes(sun.data(), sun.size());
    car_reflection_scene_414050(context, stack, inputs, services, stats);
    EXPECT_EQ(device.lines("object"), (Log{"object 57000f abc 0 -1"}));
    EXPECT_EQ(stats.scenes_without_sun, 0u);
    // Whatever the scene pushes for the billboard has to be popped again.
    EXPECT_EQ(stack.depth, 0);
    sun[0] = 1;
    device.log.clear();
    car_reflection_scene_414050(context, stack, inputs, services, stats);
    EXPECT_TRUE(device.lines("object").empty());
}

TEST_F(CarCube, MissingServices) {
    struct Case {
        const char* name;
        void (*remove)(PcCarReflectionServices&);
        const char* error;  // null: reported and skipped
    };
    // Lambdas without captures convert to the plain function pointer that Case holds.
    const Case cases[] = {
        {"model", [](PcCarReflectionServices& s) { s.environment_model_44cd30 = nullptr; }, "414050: no 44CD30 service"},
        {"sky", [](PcCarReflectionServices& s) { s.sky_451c20 = nullptr; }, "414050: no 451C20 service"},
        {"object", [](PcCarReflectionServices& s) { s.object_override_4056d0 = nullptr; }, "414050: no 4056D0 service"},
        {"alpha", [](PcCarReflectionServices& s) { s.flush_alpha_405830 = nullptr; }, nullptr},
        {"time", [](PcCarReflectionServices& s) { s.elapsed_449df0 = nullptr; }, nullptr},
    };
    // Without a sun record the scene does not ask for the object service, and that case would
    // raise no error.
    sun[0] = 2;
    inputs.sun = Bytes(sun.data(), sun.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case keeps one removal from carrying over into the next.
        PcCarReflectionServices partial = services;
        c.remove(partial);
        std::string error;
        try {
            car_reflection_frame_414340(context, stack, view, inputs, partial, stats);
        } catch (const std::exception& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error ? c.error : "");
        EXPECT_EQ(stack.depth, 0);
    }
    // Only the `alpha` case lacks this service, and its one frame draws three faces: three holes.
    // The `time` case misses two readings for each of its three faces, hence six.
    EXPECT_EQ(velora::driving::service_hole_count("car_reflection_scene_414050", "sv.flush_alpha_405830"), 3u);
    EXPECT_EQ(velora::driving::service_hole_count("car_reflection_frame_414340", "sv.elapsed_449df0"), 6u);
}

TEST_F(CarCube, ShortAndNullViews) {
    // 200 bytes cover the words at 4 and 92 but cut the car's world matrix, which runs from byte
    // 176 to 239. The stack has to be back at depth 0 although the frame ended in an exception.
    inputs.car = Bytes(car.data(), 200);
    EXPECT_THROW(frame(), std::out_of_range);
    EXPECT_EQ(stack.depth, 0);
    // A null view is told apart from a short one by its exception type, invalid_argument instead
    // of out_of_range.
    inputs.car = Bytes();
    try {
        frame();
        ADD_FAILURE();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "null byte view");
    }
}

TEST_F(CarCube, FrameLeavesTheCallersMatrixAndGivesBackViewAndProjection) {
    // A matrix unlike the identity is placed in slot 1, so a frame that wrote into the caller's
    // slot, or popped below it, would be noticed.
    Matrix mine = kIdentity;
    mine[12] = 3.0f;
    velora::driving::pc_matrix_push(stack);
    std::memcpy(stack.current().data, mine.data(), 64);
    Matrix main_view = kIdentity;
    main_view[13] = -7.0f;
    Matrix main_projection = kIdentity;
    main_projection[0] = 2.0f;
    // The first table entry is the view. The faces need a view and projection of their own in
    // these two slots, so distinct values are stored here to show that the frame puts the old ones
    // back.
    globals.put_matrix(cube::kMatrixTable, main_view);
    globals.put_matrix(cube::kProjection, main_projection);
    frame();
    EXPECT_EQ(stack.depth, 1);
    EXPECT_EQ(stack.offset, 64);
    EXPECT_EQ(read_matrix(stack.current()), mine);
    EXPECT_EQ(globals.matrix(cube::kMatrixTable), main_view);
    EXPECT_EQ(globals.matrix(cube::kProjection), main_projection);
    EXPECT_EQ(view.view, main_view);
    // The render view keeps the camera record's projection: its near
    // distance, not the cube's.
    EXPECT_EQ(view.near_distance, 0.5f);
    EXPECT_EQ(globals.f(cube::kFrustum + 20), 3000.0f);
}

TEST_F(CarCube, AFailingSceneGivesBackTheTargetsTheFlagAndTheStack) {
    // The exception comes from the sky of the second scene, after face 1 is finished and while
    // face 2 is the target, so the frame has both targets and stack entries to undo.
    int scenes = 0;
    services.sky_451c20 = [&] {
        if (++scenes == 2) throw std::runtime_error("sky broke");
    };
    // Entering at depth 1 shows that the clean-up returns to the caller's level and does not
    // simply reset the stack to zero.
    velora::driving::pc_matrix_push(stack);
    const std::int64_t offset = stack.offset;
    try {
        frame();
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "sky broke");
    }
    EXPECT_EQ(device.lines("rt ").back(), "rt 0 900");
    EXPECT_EQ(device.lines("ds ").back(), "ds 901");
    EXPECT_EQ(globals.w(cube::kFlags), 1u);
    EXPECT_EQ(globals.w(cube::kSavedTarget), 0u);
    EXPECT_EQ(globals.w(cube::kSavedDepth), 0u);
    EXPECT_EQ(stack.depth, 1);
    EXPECT_EQ(stack.offset, offset);
    // The next face is stored once after the loop: the failed frame leaves
    // the face it started from (1), not the one after the face that drew (2).
    EXPECT_EQ(globals.w(cube::kNextFace), 1u);
    // A later frame saves the real main target again, not a cube face.
    services.sky_451c20 = [] {};
    device.log.clear();
    frame();
    EXPECT_EQ(device.lines("rt ").back(), "rt 0 900");
    EXPECT_EQ(stack.depth, 1);
}

TEST_F(CarCube, PushSlotKeepsTheTableEntryBelowTheNewTop) {
    Matrix projection = kIdentity;
    projection[5] = 4.0f;
    globals.put_matrix(cube::kProjection, projection);
    // Index 1 is the projection's entry. The push makes slot 1 the new top, and the entry lands in
    // slot 0, over the identity that SetUp left there.
    matrix_push_slot_409ea0(stack, globals, 1);
    EXPECT_EQ(stack.offset, 64);
    EXPECT_EQ(read_matrix(velora::driving::slot(stack, 0)), projection);
    EXPECT_EQ(read_matrix(stack.current()), kIdentity);
    // At the depth limit the push makes no slot and keeps nothing.
    stack.depth = stack.limit - 1;
    // Depth is now 15 with a limit of 16, which already counts as full. Only the depth was changed
    // by hand, so the offset must still be 64 after the call and slot 0 must still hold the
    // projection.
    const std::int64_t at = stack.offset;
    matrix_push_slot_409ea0(stack, globals, 0);
    EXPECT_EQ(stack.offset, at);
    EXPECT_EQ(read_matrix(velora::driving::slot(stack, 0)), projection);
}

TEST_F(CarCube, AlignWithItselfAndWithItsOpposite) {
    // Equal directions have a cross product of zero, so there is no axis to turn about and the
    // matrix must stay untouched; that is why the comparison is exact.
    const CourseProbe directions[] = {{0, 0, 1}, {0.6f, 0.0f, 0.8f}, {0, -1, 0}};
    for (const CourseProbe& d : directions) {
        SCOPED_TRACE(testing::Message() << d.x << "," << d.y << "," << d.z);
        // Align turns the matrix already on top of the stack, so each case has to start from the
        // identity.
        velora::driving::pc_matrix_identity(stack);
        car_reflection_align_40a6d0(stack, d, d);
        EXPECT_EQ(read_matrix(stack.current()), kIdentity);
    }
    // Opposite directions: a half turn about (b.y, b.z, b.x).
    velora::driving::pc_matrix_identity(stack);
    // The cross product is zero here too, so the cosine of -1 has to tell this case from equal
    // directions. With b = (0, 0, -1) the axis is (0, -1, 0), and a half turn about y negates x
    // and z.
    car_reflection_align_40a6d0(stack, CourseProbe{0, 0, 1}, CourseProbe{0, 0, -1});
    const Matrix m = read_matrix(stack.current());
    const float expected[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], expected[i], 1e-6f) << i;
}

TEST_F(CarCube, AlignRotatesFromASquaredAxisOfExactlyTwoToTheMinus23) {
    // The cross product (2^-12, -2^-12, 0) has a squared length of exactly
    // 2^-23: not below the threshold, so the matrix turns; a hair shorter
    // axis with a cosine of 0 leaves it alone.
    const float e = 0x1p-12f;
    velora::driving::pc_matrix_identity(stack);
    // Each square is 2^-24, and a float holds both squares and their sum exactly, so the limit
    // itself is hit with no rounding.
    car_reflection_align_40a6d0(stack, CourseProbe{0, 0, 1}, CourseProbe{e, e, 0});
    EXPECT_NE(read_matrix(stack.current()), kIdentity);
    velora::driving::pc_matrix_identity(stack);
    // One float step off a single component is enough to bring the sum just under 2^-23.
    car_reflection_align_40a6d0(stack, CourseProbe{0, 0, 1}, CourseProbe{e, std::nextafter(e, 0.0f), 0});
    EXPECT_EQ(read_matrix(stack.current()), kIdentity);
}

TEST_F(CarCube, AlignTurnsOneAxisOntoTheOther) {
    velora::driving::pc_matrix_identity(stack);
    // The two axes are perpendicular: the cross product has length 1 and the cosine is 0, so the
    // turn is far from both the threshold and the opposite-direction case.
    car_reflection_align_40a6d0(stack, CourseProbe{1, 0, 0}, CourseProbe{0, 0, 1});
    const Matrix m = read_matrix(stack.current());
    // A quarter turn about y: the rotation part is orthonormal with one
    // row along y unchanged.
    EXPECT_NEAR(m[5], 1.0f, 1e-6f);
    // fabs leaves the direction of the quarter turn open; only its size and its axis are checked.
    EXPECT_NEAR(std::fabs(m[2]), 1.0f, 1e-6f);
    EXPECT_NEAR(std::fabs(m[8]), 1.0f, 1e-6f);
    EXPECT_NEAR(m[0], 0.0f, 1e-6f);
    EXPECT_NEAR(m[10], 0.0f, 1e-6f);
}

}  // namespace
