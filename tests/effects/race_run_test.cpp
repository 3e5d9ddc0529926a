// A 600-frame race of mode 16 through the module's entries: the player car
// slides, crosses gravel, grass and water, scrapes, and backfires once. The
// display of every frame goes to a recording device (the point emitters
// included) and is hashed; the race runs twice from fresh contexts with the
// same hash, and one busy frame is drawn on the software device and kept as
// 64 x 48 averages of 10 x 10 blocks.
#include "d3d9/golden_compare.h"
#include "d3d9/pc_soft_device.h"
#include "race/race_effects.h"
#include "race_rig.h"
#include "render/pc_scene_display_entries.h"
#include "recording_particle_device.h"
#include "render/pc_scene_renderer.h"
#include "support/scene_render_words.h"

#include <algorithm>

namespace velora::test_support {
namespace {

constexpr int kFrames = 600;

struct RaceRun : RaceRig {
    bool install_image(std::string* error) override {
        SyntheticImage image;
        place_scene_render_words(image);
        return install_synthetic_image(image.bytes, synthetic_identity(image.bytes), error);
    }

    // The view used for projecting particles and for the device: seen from
    // above, world x across the screen, the course (z) up it from the car,
    // height into depth.
    std::array<float, 16> view(float z) const {
        std::array<float, 16> v{};
        v[0] = 0.25f;
        v[6] = -0.05f;
        v[9] = -0.12f;
        v[13] = 0.12f * z;
        v[14] = 0.5f;
        v[15] = 1.0f;
        return v;
    }
    std::array<std::uint8_t, 576> globals{};
    std::array<std::uint8_t, 8> screen{};
    std::uint64_t hash = 0xCBF29CE484222325ull;
    std::array<std::uint32_t, 11> most{};  // the most particles each emitter drew in a frame
    std::uint32_t mark_draws = 0;

    void mix(const void* data, std::size_t length) {
        const auto* b = static_cast<const std::uint8_t*>(data);
        for (std::size_t i = 0; i < length; ++i) hash = (hash ^ b[i]) * 0x100000001B3ull;
    }

    // Frame f of the script.
    void script(int f) {
        const float z = -0.2f * static_cast<float>(f);
        matrix(kWork + 176, 0.0f, 0.0f, z);
        vec(kWork + 20, 0.0f, 0.0f, z);
        vec(kWork + 32, 0.0f, 0.0f, -0.2f);
        f32(kWork + 452, 1.0f);
        const bool slides = f < 100 || (f >= 490 && f < 530), gravel = f >= 100 && f < 200, grass = f >= 200 && f < 300;
        const bool water = f >= 300 && f < 310, scrapes = f >= 400 && f < 500;
        std::uint32_t flags = 0;
        if (slides) flags = 0x2;
        if (gravel) flags = 0x200000;
        if (grass) flags = 0x4;
        if (water) flags = 0x80;
        for (std::uint32_t k = 0; k < 4; ++k) {
            w(kWork + 588 + 4 * k, flags);
            const std::uint32_t record = 0x82EB00 + 240 * k;
            f32(record + 224, slides ? -0.25f : 0.0f);
            f32(record + 228, slides ? 0.5f : 1.0f);
        }
        w(0x82EE60, scrapes ? 0xF0000000u : 0u);
        w(kWork + 0x2A8, scrapes ? 0x20u : 0u);
        // The backfire: the throttle opens fully at frame 510, near the limit.
        m().put8(kWork + 662, 1);
        w(kWork + 72, f >= 505 && f < 520 ? 6500u : 3000u);
        w(kWork + 52, f >= 509 ? 255u : 100u);
        vec(kCamera + 212, 0.0f, 0.0f, z);
        vec(kCamera + 248, 0.0f, 3.0f, z + 10.0f);
        vec(kCamera + 260, 0.0f, 0.0f, z);
        c->frame.presented = static_cast<std::uint32_t>(f);
    }
    void f32(std::uint32_t a, float v) { f(a, v); }

    // The display over the recording device, as the display entry maps it.
    void record(int f) {
        build();
        const auto v = view(-0.2f * static_cast<float>(f));
        std::memcpy(globals.data(), v.data(), 64);
        const auto unit = identity();
        std::memcpy(globals.data() + 64, unit.data(), 64);
        const float pair[2] = {640.0f, 480.0f};
        std::memcpy(screen.data(), pair, 8);
        m().map(0x95D860, globals.data(), globals.size());
        m().map_const(0x740C8C, screen.data(), screen.size());
        RecordingParticleDevice device;
        platform::PcParticleContext display{*run, &c->frontend.random_seed, &device};
        platform::particles_display_41bd10(display);
        for (const RecordingParticleDevice::Draw& d : device.draws) {
            mix(&d.type, 4);
            mix(&d.count, 4);
            mix(&d.texture0, 4);
            mix(d.vertices.data(), d.vertices.size());
            if (d.stride == 24 && d.type == 4 && d.texture0 >= 0x500 + 39) ++mark_draws;
        }
        for (std::uint32_t k = 0; k < 11; ++k) most[k] = std::max(most[k], m().u32(kDrawnCounts + 4 * k));
    }

    void race(int frames = kFrames) {
        c->race.sound.ring_gate = 2;  // the race sound takes requests into an empty ring
        driving::Bytes::store32(c->race.sound.ring_indices.data(), 31);
        ASSERT_TRUE(platform::native_race_effects_invoke(*c, 0x4AFBB0, stack));
        ASSERT_TRUE(platform::native_race_effects_invoke(*c, 0x41BBF0, stack));
        camera_mode_quiet();
        for (int f = 0; f < frames; ++f) {
            script(f);
            ASSERT_TRUE(platform::native_race_effects_invoke(*c, 0x4AFDC0, stack));
            ASSERT_TRUE(platform::native_race_effects_invoke(*c, 0x41BC60, stack));
            ASSERT_TRUE(c->effects.particle_message.empty()) << f << ": " << c->effects.particle_message;
            record(f);
        }
    }
    // The scrape sound needs the frontend's sprite banks; the race keeps
    // the camera out of the mode that asks for it.
    void camera_mode_quiet() { m().put8(kCamera + 0x34A, 0); }
};

TEST_F(RaceRun, SixHundredFramesWithEveryFamilyTwiceTheSameAndAGoldenFrame) {
    race();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(c->effects.scene_fault, 0u) << c->effects.scene_message;
    EXPECT_TRUE(c->effects.particle_message.empty()) << c->effects.particle_message;
    EXPECT_EQ(c->effects.particle_controls, static_cast<std::uint32_t>(kFrames));
    EXPECT_EQ(c->effects.scene_controls, static_cast<std::uint32_t>(kFrames));
    EXPECT_TRUE(c->effects.unported.empty()) << platform::race_effects_status(*c);
    // The draw log: every family drew, the rings of the marks every frame.
    for (std::uint32_t k : {1u, 2u, 3u, 4u, 5u, 7u}) EXPECT_GT(most[k], 0u) << "emitter " << k;
    EXPECT_EQ(mark_draws, 3u * kFrames);
    EXPECT_NE(m().u32(kTireMarks) + m().u32(kTireMarks + 20) + m().u32(kTireMarks + 40), 0u);
    bool sounded = false;  // the burst's sound request
    for (std::size_t i = 0; i < c->race.sound.ring.size(); i += 4)
        sounded = sounded || driving::Bytes::load32(c->race.sound.ring.data() + i) == 81u;
    EXPECT_TRUE(sounded);
    const std::uint64_t first = hash;

    // The same race in a fresh context gives the same draws.
    c = std::make_unique<platform::NativeRuntimeContext>();
    prepare();
    hash = 0xCBF29CE484222325ull;
    race();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(hash, first);

    // Frame 516 (flames, sparks, smoke and fresh marks about the car) on the
    // software device, through the display entry; the point emitters stay
    // on the recording device.
    constexpr int kShown = 516;
    c = std::make_unique<platform::NativeRuntimeContext>();
    prepare();
    race(kShown + 1);
    ASSERT_FALSE(HasFatalFailure());
    platform::PcSoftD3D9Device device(640, 480);
    const std::uint32_t viewport[6] = {0, 0, 640, 480, 0, 0x3F800000u};
    device.set_viewport(viewport);
    platform::PcSceneRenderer renderer(device);
    c->effects.renderer_globals_8a8c18 = nullptr;
    const float z = -0.2f * static_cast<float>(kShown);
    const auto v = view(z);
    renderer.globals.put_matrix(0x95D860, v);
    renderer.globals.put_matrix(0x95D8A0, identity());
    build();
    w(kDrawTable + 24, 0);
    // Camera-facing quads face up, so that the view from above sees them.
    f(kCamera + 340, 0.0f);
    f(kCamera + 356, 1.0f);
    // The bank's handles become device textures: one white texture whose
    // alpha falls off from its centre stands for all of them.
    const std::uint32_t texture = device.create_texture(8, 8, 1, 0, 21, 0);
    const std::uint32_t surface = device.get_surface_level(texture, 0);
    std::uint32_t pitch = 0;
    auto* texels = static_cast<std::uint8_t*>(device.lock_rect(surface, pitch));
    ASSERT_NE(texels, nullptr);
    for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 0; x < 8; ++x) {
            const int dx = 2 * static_cast<int>(x) - 7, dy = 2 * static_cast<int>(y) - 7;
            const int alpha = std::max(0, 255 - 5 * (dx * dx + dy * dy));
            std::uint8_t* t = texels + y * pitch + 4 * x;
            t[0] = t[1] = t[2] = 255;
            t[3] = static_cast<std::uint8_t>(alpha);
        }
    device.unlock_rect(surface);
    for (std::uint32_t k = 1; k < 11; ++k)
        if (m().u32(emitter_address(k) + em::kTexture) != 0) w(emitter_address(k) + em::kTexture, texture);
    for (std::uint32_t k = 0; k < 3; ++k) w(kTireMarks + 20 * k + 16, texture);
    device.set_transform(2, v.data());
    device.set_transform(3, identity().data());
    device.clear(1 | 2, 0xFF203040u, 1.0f, 0);
    const std::size_t errors = device.errors().size();
    ASSERT_TRUE(platform::native_race_effects_display(*c, 0x41BD10, renderer));
    EXPECT_TRUE(c->effects.particle_message.empty()) << c->effects.particle_message;
    EXPECT_EQ(device.errors().size(), errors) << device.errors().back();
    const std::vector<std::uint8_t>& colour = device.colour_buffer();
    ASSERT_EQ(colour.size(), 640u * 480u * 4u);
    std::vector<std::uint8_t> small(64 * 48 * 4);
    for (std::uint32_t by = 0; by < 48; ++by)
        for (std::uint32_t bx = 0; bx < 64; ++bx)
            for (std::uint32_t ch = 0; ch < 4; ++ch) {
                std::uint32_t sum = 0;
                for (std::uint32_t y = 0; y < 10; ++y)
                    for (std::uint32_t x = 0; x < 10; ++x) sum += colour[4 * ((by * 10 + y) * 640 + bx * 10 + x) + ch];
                small[4 * (by * 64 + bx) + ch] = static_cast<std::uint8_t>((sum + 50) / 100);
            }
    compare_with_golden_image("effects", "race_frame", small, 64, 48);
}

}  // namespace
}  // namespace velora::test_support
