// The particle display on a recording device: the save and restore around
// the pass, the tyre-mark rings and the seven draw routines.
#include "effects/particle_display.h"
#include "effects_fixture.h"
#include "recording_particle_device.h"

#include <cmath>

namespace velora::test_support {
namespace {

using namespace platform::particles;

constexpr std::uint32_t kArray = 0x8FA340;  // room for 4,000 bytes of particles and more

// Fixture that maps the words the pass reads, gives the device non-default states and offers
// helpers that write one emitter and its particles straight into guest memory. A test sets up its
// emitter, calls display() and then reads the draws, the state writes in dev.sets and the guest
// counters.
struct Display : EffectsFixture {
    RecordingParticleDevice dev;
    std::uint8_t* view = nullptr;

    void SetUp() override {
        EffectsFixture::SetUp();
        PcRaceMemory& mem = build();
        map_block(0x95D860, 576);
        put_matrix(0x95D860, identity());
        put_matrix(0x95D8A0, identity());
        map_block(0x740C8C, 8);
        mem.putf(0x740C8C, 640.0f);
        mem.putf(0x740C90, 480.0f);
        // Half sizes above T are compressed to (s - T) x K + T. With T at 100, the sizes used by
        // the screen tests here (2.5, 5 and 10 pixels) pass through unchanged until a test lowers
        // T.
        mem.putf(0x74F7BC, 100.0f);  // T
        mem.putf(0x74F7C0, 0.5f);    // K
        mem.putf(0x74F7C8, 2.0f);    // L
        mem.put32(kDisplaySwitch, 1);
        pc->device = &dev;
        // A device with states of its own.
        dev.render[22] = 3;
        dev.render[14] = 1;
        dev.render[19] = 2;
        dev.render[154] = bits_of(4.0f);
        dev.textures[0] = 11;
        dev.textures[2] = 12;
    }

    // Emitter k active with draw table entry `slot` = routine.
    std::uint32_t emitter(std::uint32_t k, std::uint32_t slot, std::uint32_t routine, std::uint32_t count) {
        const std::uint32_t e = emitter_address(k);
        // The top bit marks the emitter active and the low bits pick the draw table entry; slot 3,
        // for instance, gives 0x80000003 and stores the routine at kDrawTable + 12. The array is
        // shared by all emitters made here, so two active at once would read the same particles.
        m().put32(e + em::kFlags, 0x80000000u | slot);
        m().put32(kDrawTable + 4 * slot, routine);
        m().put32(e + em::kArray, kArray);
        m().put32(e + em::kCount, count);
        m().put32(e + em::kColour, 0xFF102030u);
        m().put32(e + em::kTexture, 55);
        m().put32(e + em::kSrcBlend, 5);
        m().put32(e + em::kDestBlend, 2);
        return e;
    }
    void particle(std::uint32_t address, float x, float y, float z, bool alive = true) {
        // Bit 31 of the first word is the alive mark. The caller chooses the spacing, since the
        // routines step through the array by different strides: 32, 40, 80 or 92 bytes in the
        // tests below.
        m().put32(address, alive ? 0x80000000u : 0u);
        m().putf(address + 4, x);
        m().putf(address + 8, y);
        m().putf(address + 12, z);
    }
    void display() { platform::particles_display_41bd10(*pc); }
    // The draws after the three tyre-mark rings.
    std::vector<RecordingParticleDevice::Draw> emitter_draws() const {
        // Needs at least three recorded draws, which a pass that got through the tyre marks leaves
        // even with empty rings; with fewer, begin() + 3 would lie past the end.
        return {dev.draws.begin() + 3, dev.draws.end()};
    }
};

TEST_F(Display, WithTheSwitchOffTheDeviceIsNotTouched) {
    m().put32(kDisplaySwitch, 0);
    display();
    EXPECT_EQ(dev.calls, 0u);
    EXPECT_TRUE(calls.empty());
}

TEST_F(Display, WithoutADeviceThePassFails) {
    pc->device = nullptr;
    try {
        display();
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "particles: display without device");
    }
}

TEST_F(Display, APassLeavesEveryStateAndTextureAsItFoundThem) {
    const auto render_before = dev.render;
    display();
    for (std::uint32_t state : {22u, 24u, 27u, 15u, 171u, 19u, 20u, 7u, 14u, 137u, 28u, 168u, 29u, 156u, 157u,
                                154u, 158u, 159u, 160u}) {
        const auto it = render_before.find(state);
        EXPECT_EQ(dev.render[state], it == render_before.end() ? 0u : it->second) << state;
    }
    EXPECT_EQ(dev.textures[0], 11u);
    EXPECT_EQ(dev.textures[1], 0u);
    EXPECT_EQ(dev.textures[2], 12u);
    for (const auto& [handle, count] : dev.references) EXPECT_EQ(count, 0) << handle;
    // Fog is never changed by the pass: the restores leave it alone.
    for (const std::string& s : dev.sets) EXPECT_NE(s.rfind("rs 28=", 0), 0u) << s;
    // The world transform through slot 6, and two renderer words reset by each restore.
    ASSERT_GE(calls.size(), 1u);
    EXPECT_EQ(calls[0].address, 0x409DF0u);
    EXPECT_EQ(calls[0].args[0], 6u);
    std::vector<std::uint32_t> resets;
    for (const PcRaceCall& call : calls)
        if (call.address == 0x10000100) resets.push_back(call.args[0]);
    EXPECT_EQ(resets, (std::vector<std::uint32_t>{0x89EDE0, 0x89EDE8, 0x89EDE0, 0x89EDE8}));
    // The saved texture words are empty again.
    for (std::uint32_t s = 0; s < 4; ++s) EXPECT_EQ(m().u32(0x8A92D0 + 4 * s), 0u);
}

TEST_F(Display, TheWholeRingOfEveryTyreMarkRecordIsDrawn) {
    const std::uint32_t data = 0x819638;
    // The bytes run in steps of 7 modulo 256, so the second 144-byte entry starts with 144 x 7 =
    // 1008, stored as 240, and the first with 0. Shifted or exchanged entries would therefore fail
    // the comparison.
    for (std::uint32_t i = 0; i < 3 * 144; ++i) m().put8(data + i, static_cast<std::uint8_t>(i * 7));
    // Record 1 of three, since records are 20 bytes apart: capacity at +8, data address at +12,
    // texture at +16.
    m().put32(kTireMarks + 20 + 8, 3);
    m().put32(kTireMarks + 20 + 12, data);
    m().put32(kTireMarks + 20 + 16, 77);
    display();
    ASSERT_GE(dev.draws.size(), 3u);
    EXPECT_EQ(dev.draws[0].count, 0u);
    const auto& ring = dev.draws[1];
    EXPECT_EQ(ring.type, 4u);
    // Three entries of 144 bytes are 432 bytes, or 18 vertices of 24 bytes, or 6 triangles of a
    // Direct3D triangle list (type 4).
    EXPECT_EQ(ring.count, 6u);
    EXPECT_EQ(ring.stride, 24u);
    EXPECT_EQ(ring.texture0, 77u);
    ASSERT_EQ(ring.vertices.size(), 432u);
    for (std::uint32_t i = 0; i < 432; ++i) ASSERT_EQ(ring.vertices[i], static_cast<std::uint8_t>(i * 7)) << i;
    EXPECT_EQ(dev.world[0], 1.0f);
}

TEST_F(Display, ARingOutsideTheMapFailsWithTheDeviceRestored) {
    const auto render_before = dev.render;
    // 144 x capacity bytes: a capacity whose 32-bit product would wrap.
    for (std::uint32_t capacity : {2u, 0x1C71C72u, 0xFFFFFFFFu}) {
        m().put32(kTireMarks + 8, capacity);
        // The ring starts 144 bytes before the end of its block, so a single entry fits. Capacity
        // 2 needs 288 bytes. 0x1C71C72 x 144 is 2^32 + 32, which in 32 bits would shrink to 32 and
        // seem to fit.
        m().put32(kTireMarks + 12, 0x819638 + 86408 - 144);
        EXPECT_THROW(display(), platform::PcRaceUnmapped) << capacity;
        EXPECT_TRUE(dev.draws.empty());
        for (const auto& [handle, count] : dev.references) EXPECT_EQ(count, 0) << handle;
        EXPECT_EQ(dev.textures[0], 11u);
        EXPECT_EQ(dev.render[22], 3u);
        EXPECT_EQ(dev.render[27], render_before.count(27) ? render_before.at(27) : 0u);
    }
}

// Particles at depth z project with W = z: the view matrix takes z into w.
struct Projecting : Display {
    void SetUp() override {
        Display::SetUp();
        std::array<float, 16> view = identity();
        // w is x m[3] + y m[7] + z m[11] + m[15]. The identity gives 1 through m[15]; moving the
        // one to m[11] gives z, so a particle at z = -1 gets w = -1 and counts as behind.
        view[11] = 1.0f;
        view[15] = 0.0f;
        put_matrix(0x95D860, view);
    }
};

TEST_F(Projecting, ScreenQuadsGoldenWithTheBehindSkippedAndTheSoftLimit) {
    const std::uint32_t e = emitter(1, 1, 0x418590, 3);
    m().putf(e + em::kSize, 0.015625f);
    particle(kArray, 0.5f, 0.25f, 2.0f);
    particle(kArray + 32, 0.0f, 0.0f, 2.0f, false);
    particle(kArray + 64, 0.0f, 0.0f, -1.0f);  // behind
    m().put32(kDrawnCounts + 4, 99);
    display();
    auto draws = emitter_draws();
    ASSERT_EQ(draws.size(), 1u);
    const auto& d = draws[0];
    EXPECT_EQ(d.type, 5u);
    EXPECT_EQ(d.count, 2u);
    EXPECT_EQ(d.stride, 28u);
    EXPECT_EQ(d.texture0, 55u);
    // sx = 0.5 x 640 / 2 + 640, sy = -(0.25 x 480 / 2) + 480, s = 640 / 64 / 2.
    const float xs[4] = {795, 805, 805, 795}, ys[4] = {415, 415, 425, 425};
    // The centre is (160 + 640, -60 + 480) = (800, 420) and s is 5, hence 795 to 805 and 415 to
    // 425.
    for (int v = 0; v < 4; ++v) {
        EXPECT_EQ(dev.f(d, v, 0), xs[v]) << v;
        EXPECT_EQ(dev.f(d, v, 4), ys[v]) << v;
        EXPECT_EQ(dev.f(d, v, 8), 1.0f);
        EXPECT_EQ(dev.u(d, v, 16), 0xFF102030u);
    }
    EXPECT_EQ(m().u32(kDrawnCounts + 4), 1u);

    dev.draws.clear();
    m().putf(0x74F7BC, 2.0f);  // T: 5 becomes (5 - 2) x 0.5 + 2
    display();
    draws = emitter_draws();
    ASSERT_EQ(draws.size(), 1u);
    // The half size is now 1.5 + 2 = 3.5 instead of 5, around the same centre (800, 420).
    EXPECT_EQ(dev.f(draws[0], 0, 0), 800.0f - 3.5f);
    EXPECT_EQ(dev.f(draws[0], 2, 4), 420.0f + 3.5f);
}

TEST_F(Projecting, SizedScreenQuadsTakeSizeAndColourFromTheParticle) {
    const std::uint32_t e = emitter(2, 2, 0x418910, 1);
    m().putf(e + em::kSize, 0.5f);
    particle(kArray, 0.0f, 0.0f, 4.0f);
    m().put32(kArray + 56, 0x12345678u);
    m().putf(kArray + 60, 0.125f);
    display();
    const auto draws = emitter_draws();
    ASSERT_EQ(draws.size(), 1u);
    // s = 0.125 x 0.5 x 640 / 4 = 10.
    EXPECT_EQ(dev.f(draws[0], 0, 0), 630.0f);
    EXPECT_EQ(dev.f(draws[0], 0, 4), 470.0f);
    EXPECT_EQ(dev.u(draws[0], 0, 16), 0x12345678u);
}

TEST_F(Projecting, ScreenBillboardsDrawAtMost512Quads) {
    const std::uint32_t e = emitter(3, 0, 0x418CF0, 513);
    m().putf(e + em::kSize, 1.0f);
    for (std::uint32_t i = 0; i < 513; ++i) {
        const std::uint32_t p = kArray + 80 * i;
        particle(p, 0.0f, 0.0f, 2.0f);
        // The index in the low bits identifies the particle behind a quad: the first vertex of
        // quad 511 must carry 0xAB0001FF.
        m().put32(p + 56, 0xAB000000u + i);
        m().putf(p + 60, 0.0078125f);  // s = 1/128 x 640 / 2 = 2.5
        m().putf(p + 64, 0.1f);
        m().putf(p + 68, 0.2f);
        m().putf(p + 72, 0.3f);
        m().putf(p + 76, 0.4f);
    }
    display();
    const auto draws = emitter_draws();
    ASSERT_EQ(draws.size(), 1u);
    const auto& d = draws[0];
    EXPECT_EQ(d.type, 4u);
    EXPECT_EQ(d.count, 1024u);
    EXPECT_EQ(d.stride, 28u);
    struct V {
        float x, y, u, v;
    };
    // The texture lies turned on the quad: u follows y (0.1 at the top, 0.3 at the bottom) and v
    // follows x (0.2 at the left, 0.4 at the right). The six vertices are two triangles that share
    // the edge from lower left to upper right.
    const V golden[6] = {{637.5f, 477.5f, 0.1f, 0.2f}, {637.5f, 482.5f, 0.3f, 0.2f}, {642.5f, 477.5f, 0.1f, 0.4f},
                         {642.5f, 477.5f, 0.1f, 0.4f}, {637.5f, 482.5f, 0.3f, 0.2f}, {642.5f, 482.5f, 0.3f, 0.4f}};
    for (int v = 0; v < 6; ++v) {
        EXPECT_EQ(dev.f(d, v, 0), golden[v].x) << v;
        EXPECT_EQ(dev.f(d, v, 4), golden[v].y) << v;
        EXPECT_EQ(dev.f(d, v, 12), 1.0f);
        EXPECT_EQ(dev.u(d, v, 16), 0xAB000000u);
        EXPECT_EQ(dev.f(d, v, 20), golden[v].u) << v;
        EXPECT_EQ(dev.f(d, v, 24), golden[v].v) << v;
    }
    EXPECT_EQ(dev.u(d, 6 * 511, 16), 0xAB000000u + 511);
    EXPECT_EQ(m().u32(kDrawnCounts + 12), 512u);
    // Colour writes without alpha while drawing, all four afterwards; then the
    // restore puts the device's own value back.
    std::vector<std::string> writes;
    for (const std::string& s : dev.sets)
        if (s.rfind("rs 168=", 0) == 0 || s == "rs 24=128") writes.push_back(s);
    EXPECT_EQ(writes, (std::vector<std::string>{"rs 24=128", "rs 168=7", "rs 168=15", "rs 168=0"}));
    EXPECT_EQ(dev.textures[0], 11u);
}

TEST_F(Display, LinesTakeTheFirstParticlesColourAndDropTheirScratch) {
    emitter(4, 4, 0x41A520, 2);
    // The first particle is dead and gives no line, yet its colour is the one both vertices carry.
    particle(kArray, 9.0f, 9.0f, 9.0f, false);
    m().put32(kArray + 56, 0xC0FFEE00u);
    particle(kArray + 80, 1.0f, 2.0f, 3.0f);
    m().putf(kArray + 80 + 16, 0.5f);
    m().putf(kArray + 80 + 20, -1.0f);
    m().putf(kArray + 80 + 24, 0.25f);
    // Taken after the setup's own mappings, so an equal count afterwards means the pass removed
    // what it mapped for its vertices; the read at 0x7FFF0300 then has to fault.
    const std::size_t mappings = m().count();
    display();
    EXPECT_EQ(m().count(), mappings);
    EXPECT_THROW(m().u32(0x7FFF0300), platform::PcRaceUnmapped);
    const auto draws = emitter_draws();
    ASSERT_EQ(draws.size(), 1u);
    const auto& d = draws[0];
    EXPECT_EQ(d.type, 2u);
    EXPECT_EQ(d.count, 1u);
    EXPECT_EQ(d.stride, 16u);
    // The line runs from the position to the position plus twice the velocity: (1 + 2 x 0.5, 2 - 2
    // x 1, 3 + 2 x 0.25) = (2, 0, 3.5). The factor equals the 2.0 that SetUp stores as L.
    const float golden[2][3] = {{1.0f, 2.0f, 3.0f}, {2.0f, 0.0f, 3.5f}};
    for (int v = 0; v < 2; ++v) {
        for (int i = 0; i < 3; ++i) EXPECT_EQ(dev.f(d, v, 4 * i), golden[v][i]);
        EXPECT_EQ(dev.u(d, v, 12), 0xC0FFEE00u);
    }
    EXPECT_EQ(m().u32(kDrawnCounts + 16), 1u);
}

TEST_F(Display, GroupedPointsDrawOneListPerTextureGroup) {
    const std::uint32_t e = emitter(5, 5, 0x41AE40, 4);
    m().putf(e + em::kPointSize, 48.0f);
    const std::uint32_t table = 0x8FA340 + 4000;
    m().put32(e + em::kTextureTable, table);
    m().put32(e + em::kTextureCount, 2);
    m().put32(table, 101);
    m().put32(table + 4, 102);
    // Particle 3 is in group 1 but dead, so group 0 holds particle 1 and group 1 holds particles 0
    // and 2. The group is the 16-bit word at +38 and indexes the texture table.
    const std::uint16_t groups[4] = {1, 0, 1, 1};
    for (std::uint32_t i = 0; i < 4; ++i) {
        particle(kArray + 40 * i, static_cast<float>(i), 0.0f, 0.0f, i != 3);
        m().put16(kArray + 40 * i + 38, groups[i]);
    }
    display();
    const auto draws = emitter_draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].type, 1u);
    EXPECT_EQ(draws[0].count, 1u);
    EXPECT_EQ(draws[0].texture0, 101u);
    EXPECT_EQ(dev.f(draws[0], 0, 0), 1.0f);
    EXPECT_EQ(draws[1].count, 2u);
    EXPECT_EQ(draws[1].texture0, 102u);
    EXPECT_EQ(dev.f(draws[1], 1, 0), 2.0f);
    EXPECT_EQ(dev.u(draws[1], 1, 12), 0xFF102030u);
    EXPECT_EQ(m().u32(kDrawnCounts + 20), 2u);  // the last group's
    // The point states as the pass leaves them: the restore puts the size back.
    EXPECT_EQ(dev.render[154], bits_of(4.0f));
    bool sized = false;
    // 0.0020833334 is 1/480 in single precision. The device value is compared as the bits of the
    // float, written in decimal, so the product has to match to the last bit.
    for (const std::string& s : dev.sets) sized = sized || s == "rs 154=" + std::to_string(bits_of(48.0f * 0.0020833334f));
    EXPECT_TRUE(sized);
}

TEST_F(Display, PointsTakeTheLimitsFromTheParticleData) {
    const std::uint32_t e = emitter(6, 6, 0x41A6F0, 2);
    m().putf(e + em::kPointSize, 96.0f);
    m().putf(0x74F7CC, 0.5f);
    m().put32(0x74F7D0, bits_of(1.0f));
    m().put32(0x74F7D4, bits_of(32.0f));
    particle(kArray, 1.0f, 1.0f, 1.0f);
    particle(kArray + 80, 2.0f, 2.0f, 2.0f);
    display();
    const auto draws = emitter_draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].count, 2u);
    EXPECT_EQ(draws[0].texture0, 55u);
    bool size = false, min = false, max = false;
    for (const std::string& s : dev.sets) {
        size = size || s == "rs 154=" + std::to_string(bits_of(0.1f));  // 96 / 480 x 0.5
        min = min || s == "rs 155=" + std::to_string(bits_of(1.0f));
        max = max || s == "rs 166=" + std::to_string(bits_of(32.0f));
    }
    EXPECT_TRUE(size && min && max);
}

TEST_F(Display, CameraBillboardsGoldenAndTheirGuard) {
    const std::uint32_t e = emitter(7, 7, 0x419210, 600);
    m().putf(e + em::kSize, 2.0f);
    const std::uint32_t camera = 0x61000000;
    // Just the components equal to one are written, R starting at +320 and U at +336; the
    // remaining ones are expected to be zero already.
    m().putf(camera + 320, 1.0f);  // R = (1, 0, 0)
    m().putf(camera + 340, 1.0f);  // U = (0, 1, 0)
    m().put32(e + em::kPremultiplied, 1);
    m().put32(0x74F7B8, 1);
    m().put32(kPixelShader, 0x5A);
    const std::uint32_t array = 0x8FA340;
    for (std::uint32_t i = 0; i < 600; ++i) {
        // Centre (10, 20) with half size 0.5 x 2 = 1 gives corners at 9 and 11 by 19 and 21, in
        // world units and without the screen projection. The four colours from +36 on belong to
        // (9, 19), (9, 21), (11, 19) and (11, 21) in turn.
        const std::uint32_t p = array + 92 * i;
        particle(p, 10.0f, 20.0f, 30.0f);
        m().putf(p + 32, 0.5f);
        for (std::uint32_t k = 0; k < 4; ++k) m().put32(p + 36 + 4 * k, 0xC0 + k);
        m().putf(p + 52, 0.0f);
        m().putf(p + 56, 0.25f);
        m().putf(p + 60, 1.0f);
        m().putf(p + 64, 0.75f);
    }
    // The word at 0x74F7C4 has not been written yet, so the guard must stop the routine, and the
    // pass must still release its textures.
    try {
        display();
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "particles: 419210 with [74F7C4] < 2 (no retail code writes it)");
    }
    for (const auto& [handle, count] : dev.references) EXPECT_EQ(count, 0) << handle;

    m().put32(0x74F7C4, 2);
    dev.draws.clear();
    dev.sets.clear();
    display();
    const auto draws = emitter_draws();
    ASSERT_EQ(draws.size(), 1u);
    const auto& d = draws[0];
    EXPECT_EQ(d.count, 1024u);
    EXPECT_EQ(d.stride, 24u);
    struct V {
        float x, y;
        std::uint32_t colour;
        float u, v;
    };
    const V golden[6] = {{9, 19, 0xC0, 0, 0.25f},   {9, 21, 0xC1, 0, 0.75f},   {11, 19, 0xC2, 1, 0.25f},
                         {11, 19, 0xC2, 1, 0.25f},  {9, 21, 0xC1, 0, 0.75f},   {11, 21, 0xC3, 1, 0.75f}};
    for (int v = 0; v < 6; ++v) {
        EXPECT_EQ(dev.f(d, v, 0), golden[v].x) << v;
        EXPECT_EQ(dev.f(d, v, 4), golden[v].y) << v;
        EXPECT_EQ(dev.f(d, v, 8), 30.0f);
        EXPECT_EQ(dev.u(d, v, 12), golden[v].colour) << v;
        EXPECT_EQ(dev.f(d, v, 16), golden[v].u) << v;
        EXPECT_EQ(dev.f(d, v, 20), golden[v].v) << v;
    }
    // The list at 0x8D1318 has 20-byte entries holding particle addresses. Entry 599 shows that
    // gathering goes on past the 512 quads that one draw takes.
    EXPECT_EQ(m().u32(0x8D1318 + 20 * 511), array + 92 * 511);
    EXPECT_EQ(m().u32(0x8D1318 + 20 * 599), array + 92 * 599);  // gathered, not drawn
    std::vector<std::string> shaders;
    for (const std::string& s : dev.sets)
        if (s.rfind("ps ", 0) == 0) shaders.push_back(s);
    // 90 is 0x5A: the shader is bound for the drawing and 0 is set again after it.
    EXPECT_EQ(shaders, (std::vector<std::string>{"ps 0", "ps 90", "ps 0"}));
}

TEST_F(Display, ARoutineOutsideTheTableIsAskedForThenFails) {
    const std::uint32_t e = emitter(8, 3, 0x41ABCD, 1);
    try {
        display();
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "particles: draw function outside the 74E99C table");
    }
    bool asked = false;
    // Other calls come first, such as the world transform, so the whole list is searched. The
    // routine gets the particle array and the emitter as its first two arguments.
    for (const PcRaceCall& call : calls)
        asked = asked || (call.address == 0x41ABCD && call.args[0] == kArray && call.args[1] == e);
    EXPECT_TRUE(asked);
    EXPECT_EQ(m().u32(kGlobals), 0x41ABCDu);
    for (const auto& [handle, count] : dev.references) EXPECT_EQ(count, 0) << handle;
    EXPECT_EQ(dev.textures[0], 11u);
}

TEST_F(Display, AnEmitterWithoutARoutineKeepsItsCount) {
    emitter(9, 2, 0, 1);
    m().put32(kDrawnCounts + 4 * 9, 1234);
    display();
    EXPECT_EQ(m().u32(kDrawnCounts + 4 * 9), 1234u);
    EXPECT_EQ(emitter_draws().size(), 0u);
}

TEST_F(Display, Vec4SumsInTheGamesOrder) {
    std::array<float, 16> mm{};
    for (int i = 0; i < 16; ++i) mm[i] = static_cast<float>(i + 1);
    std::memcpy(arena.data(), mm.data(), 64);
    const auto v = platform::particles_detail::vec4(stack, 1.0f, 2.0f, 3.0f, 0.0f);
    // ((m[12 + k] + y m[4 + k]) + z m[8 + k]) + x m[k]
    EXPECT_EQ(v[0], ((13.0f + 2.0f * 5.0f) + 3.0f * 9.0f) + 1.0f);
    // In numbers, v[0] is 13 + 10 + 27 + 1 = 51 and v[3] is 16 + 16 + 36 + 4 = 72.
    EXPECT_EQ(v[3], ((16.0f + 2.0f * 8.0f) + 3.0f * 12.0f) + 4.0f);
}

}  // namespace
}  // namespace velora::test_support
