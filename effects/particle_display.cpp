// The particle display: the device states saved and restored around the
// pass, the tyre-mark rings, and the seven draw routines of the emitters.
#include "effects/particle_display.h"

#include "bridge/bytes.h"
#include "bridge/pc_matrix_stack.h"
#include "effects/effects_local.h"
#include "effects/particle_device.h"

#include <cstring>
#include <stdexcept>

namespace velora::platform {

using driving::Bytes;
using driving::X87;
using namespace particles;

namespace {

using effects_local::put_word;

// Direct3D 9 numbers.
namespace rs {
// These go to the device as they stand, and the same numbers appear as literals in kSavedStates. A
// state that a draw routine changes is put back after the pass only if it is listed there.
constexpr std::uint32_t kZEnable = 7, kZWrite = 14, kAlphaTest = 15, kSrcBlend = 19, kDestBlend = 20, kCull = 22,
                        kAlphaRef = 24, kAlphaBlend = 27, kFog = 28, kSpecular = 29, kLighting = 137,
                        kPointSize = 154, kPointSizeMin = 155, kPointSprite = 156, kPointScale = 157,
                        kPointScaleA = 158, kPointScaleB = 159, kPointScaleC = 160, kPointSizeMax = 166,
                        kColourWrite = 168, kBlendOp = 171;
}
namespace tss {
constexpr std::uint32_t kColourOp = 1, kColourArg1 = 2, kColourArg2 = 3, kAlphaOp = 4, kAlphaArg1 = 5,
                        kAlphaArg2 = 6, kTexCoordIndex = 11, kTransformFlags = 24;
}
namespace ss {
constexpr std::uint32_t kAddressU = 1, kAddressV = 2, kMagFilter = 5, kMinFilter = 6, kMipFilter = 7;
}
constexpr std::uint32_t kWorld = 256;
// Each format fixes the stride its vertices need. 0x142 is position, colour and one texture
// coordinate pair (12 + 4 + 8 = 24 bytes); 0x144 has a transformed position with a fourth float
// (28 bytes); 0x42 is position and colour only (16 bytes).
constexpr std::uint32_t kFvfWorld = 0x142, kFvfScreen = 0x144, kFvfPoint = 0x42;
constexpr std::uint32_t kPointList = 1, kLineList = 2, kTriangleList = 4, kTriangleStrip = 5;

// Values found in the guest's draw table. particle_draw_418490 compares the table word with them
// to choose the host routine, so they are keys and are not called.
constexpr std::uint32_t kScreenBillboards = 0x418CF0, kScreenQuads = 0x418590, kScreenQuadsSized = 0x418910,
                        kLines = 0x41A520, kGroupedPoints = 0x41AE40, kCameraBillboards = 0x419210,
                        kPoints = 0x41A6F0;

constexpr std::uint32_t kBillboardBuffer = 0x8A92F0;   // 512 x 144
constexpr std::uint32_t kScreenBuffer = 0x8BC2F8;      // 512 x 168
constexpr std::uint32_t kGatherList = 0x8D1318;        // 512 x 20
constexpr std::uint32_t kPointBuffer = 0x8D6308;       // 2,048 x 16
// A guest address that has memory behind it only while draw_lines runs.
constexpr std::uint32_t kLineScratch = 0x7FFF0300;
constexpr std::uint32_t kMaxQuads = 512, kMaxPoints = 2048;

// Render states are 32-bit words, so a float setting is passed as its bit pattern: 1.0f becomes
// 0x3F800000. Copying the bytes avoids reading the float through a pointer of another type.
std::uint32_t float_bits(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}
void put_float(std::uint8_t* p, float f) { Bytes::store32(p, float_bits(f)); }

// Asks the device for the present value first, so no set call is made for a state that already
// holds it.
void rs_diff(PcParticleDevice& d, std::uint32_t state, std::uint32_t value) {
    if (d.get_render_state(state) != value) d.set_render_state(state, value);
}
void tss_diff(PcParticleDevice& d, std::uint32_t stage, std::uint32_t type, std::uint32_t value) {
    if (d.get_texture_stage_state(stage, type) != value) d.set_texture_stage_state(stage, type, value);
}
void ss_diff(PcParticleDevice& d, std::uint32_t sampler, std::uint32_t type, std::uint32_t value) {
    if (d.get_sampler_state(sampler, type) != value) d.set_sampler_state(sampler, type, value);
}

struct Screen {
    float hx, hy, t, k;
};

// Reads the guest words anew for each draw call, so a change of screen size takes effect at the
// next emitter.
Screen screen_constants(const PcRaceMemory& m) {
    return {m.f32(0x740C8C), m.f32(0x740C90), m.f32(0x74F7BC), m.f32(0x74F7C0)};
}

// Beyond the limit t only the fraction k of the excess is kept, so very near particles do not fill
// the screen. With t = 100 and k = 0.25, a size of 180 becomes 80 x 0.25 + 100 = 120. The two
// branches meet at t, so the size does not jump there.
float soft_limit(float s, const Screen& c) {
    if (s > c.t) return ((X87(s) - X87(c.t)) * X87(c.k) + X87(c.t)).stored();
    return s;
}

struct Projected {
    float sx, sy, z, q;
};

// False for a particle behind the viewer.
bool project(const PcRaceMemory& m, const driving::PcMatrixStack& stack, std::uint32_t particle, const Screen& c,
             Projected& out) {
    // The stack's top must be the combined matrix that push_view leaves; with another one on top,
    // w[3] is not the divisor wanted here.
    const std::array<float, 4> w =
        particles_detail::vec4(stack, m.f32(particle + 4), m.f32(particle + 8), m.f32(particle + 12), 1.0f);
    // Written as a negated test so that a NaN is refused along with zero and negative values; the
    // division below then always has a positive divisor.
    if (!(w[3] > 0.0f)) return false;
    const X87 q = X87(1.0f) / X87(w[3]);
    out.q = q.stored();
    // The half sizes serve as both scale and centre, and y is negated because screen rows run
    // downwards. With hx = 320, hy = 240 and w = (2, 1, 5, 10), q is 0.1 and the result is sx =
    // 384, sy = 216, z = 0.5.
    out.sx = ((X87(w[0]) * X87(c.hx)) * q + X87(c.hx)).stored();
    out.sy = (-((X87(w[1]) * X87(c.hy)) * q) + X87(c.hy)).stored();
    out.z = (X87(w[2]) * q).stored();
    return true;
}

// Fills the 28 bytes of a kFvfScreen vertex. The fourth float is a constant 1 because project has
// already done the perspective division.
void screen_vertex(std::uint8_t* v, float x, float y, float z, std::uint32_t colour, float u, float tv) {
    put_float(v, x);
    put_float(v + 4, y);
    put_float(v + 8, z);
    put_float(v + 12, 1.0f);
    put_word(v + 16, colour);
    put_float(v + 20, u);
    put_float(v + 24, tv);
}

// Gathers the emitter's visible particles as screen-space quads and draws them in one call. The
// return value counts quads, leaving out dead particles and those behind the viewer.
std::uint32_t draw_screen_billboards(D& d, std::uint32_t array, std::uint32_t e) {
    PcRaceMemory& m = d.p.memory;
    PcParticleDevice& dev = d.device;
    const Screen c = screen_constants(m);
    const float f = particles_detail::push_view(d.p, false);
    dev.set_vertex_shader(0);
    dev.set_fvf(kFvfScreen);
    dev.set_texture(0, m.u32(e + em::kTexture));
    rs_diff(dev, rs::kCull, 1);
    rs_diff(dev, rs::kAlphaRef, 128);
    rs_diff(dev, rs::kAlphaBlend, 1);
    rs_diff(dev, rs::kSrcBlend, m.u32(e + em::kSrcBlend));
    rs_diff(dev, rs::kDestBlend, m.u32(e + em::kDestBlend));
    rs_diff(dev, rs::kZEnable, 1);
    // Depth is written here, unlike in the other routines that set this state; the alpha reference
    // of 128 belongs to the same setup.
    rs_diff(dev, rs::kZWrite, 1);
    rs_diff(dev, rs::kColourWrite, 7);

    std::uint8_t* buffer = m.at(kScreenBuffer, kMaxQuads * 168, true);
    const std::uint32_t count = m.u32(e + em::kCount);
    const float size = m.f32(e + em::kSize);
    std::uint32_t quads = 0;
    std::uint32_t particle = array;
    // The buffer holds 512 quads, so the loop ends there and later particles are not drawn.
    // Skipped particles use up no room.
    for (std::uint32_t i = 0; i < count && quads < kMaxQuads; ++i, particle += 80) {
        if (m.i32(particle) >= 0) continue;
        Projected pr;
        if (!project(m, d.p.runtime.matrices, particle, c, pr)) continue;
        // Half the quad's side in pixels. A particle size of 0.5, emitter size 1, hx = 320, q =
        // 0.1 and f = 1.5 give 24, so the quad is 48 pixels wide. The same value is used
        // vertically, which keeps it square.
        const float s = soft_limit(
            (((X87(m.f32(particle + 60)) * X87(size)) * X87(c.hx)) * X87(pr.q) * X87(f)).stored(), c);
        const float x0 = (X87(pr.sx) - X87(s)).stored(), x1 = (X87(pr.sx) + X87(s)).stored();
        const float y0 = (X87(pr.sy) - X87(s)).stored(), y1 = (X87(pr.sy) + X87(s)).stored();
        const std::uint32_t colour = m.u32(particle + 56);
        const float u0 = m.f32(particle + 64), v0 = m.f32(particle + 68), u1 = m.f32(particle + 72),
                    v1 = m.f32(particle + 76);
        std::uint8_t* q = buffer + 168 * quads;
        // Two triangles that share the edge from the lower left to the upper right corner. The
        // texture's u changes with y and its v with x, so swapping the two would turn the image.
        screen_vertex(q, x0, y0, pr.z, colour, u0, v0);
        screen_vertex(q + 28, x0, y1, pr.z, colour, u1, v0);
        screen_vertex(q + 56, x1, y0, pr.z, colour, u0, v1);
        screen_vertex(q + 84, x1, y0, pr.z, colour, u0, v1);
        screen_vertex(q + 112, x0, y1, pr.z, colour, u1, v0);
        screen_vertex(q + 140, x1, y1, pr.z, colour, u1, v1);
        ++quads;
    }
    // Undoes push_view. It runs even when no quad was made, or the stack would grow by one matrix
    // per emitter.
    driving::pc_matrix_pop(d.p.runtime.matrices);
    if (quads > 0) dev.draw_primitive_up(kTriangleList, 2 * quads, buffer, 28);
    // Colour writes go back to all four channels, because the draw above masked out alpha and the
    // next emitter's routine may not set this state.
    rs_diff(dev, rs::kColourWrite, 15);
    rs_diff(dev, rs::kAlphaTest, 1);
    dev.set_texture(0, 0);
    return quads;
}

void world_vertex(std::uint8_t* v, float x, float y, float z, std::uint32_t colour, float u, float tv) {
    put_float(v, x);
    put_float(v + 4, y);
    put_float(v + 8, z);
    put_word(v + 12, colour);
    put_float(v + 16, u);
    put_float(v + 20, tv);
}

// Leaves out texture coordinates: 16 bytes to match kFvfPoint, used for both ends of a line and
// for point sprites.
void point_vertex(std::uint8_t* v, float x, float y, float z, std::uint32_t colour) {
    put_float(v, x);
    put_float(v + 4, y);
    put_float(v + 8, z);
    put_word(v + 12, colour);
}

// Draws each living particle as one line from its position along the vector at +16, with one
// device call per line.
std::uint32_t draw_lines(D& d, std::uint32_t array, std::uint32_t e) {
    PcRaceMemory& m = d.p.memory;
    PcParticleDevice& dev = d.device;
    dev.set_vertex_shader(0);
    dev.set_fvf(kFvfPoint);
    dev.set_texture(0, m.u32(e + em::kTexture));
    rs_diff(dev, rs::kCull, 1);
    rs_diff(dev, rs::kAlphaRef, 0);
    rs_diff(dev, rs::kAlphaBlend, 1);
    rs_diff(dev, rs::kSrcBlend, 5);
    rs_diff(dev, rs::kDestBlend, 6);

    std::array<std::uint8_t, 32> scratch{};
    const std::size_t before = m.count();
    // Gives the guest address a host array for the length of this call. The destructor of `unmap`
    // cuts the map back to its former entry count on every way out, a throw included. It is
    // declared after the array and so is destroyed first, which keeps the map from pointing at a
    // dead array.
    m.map(kLineScratch, scratch.data(), scratch.size());
    struct Unmap {
        PcRaceMemory& m;
        std::size_t count;
        ~Unmap() { m.truncate(count); }
    } unmap{m, before};

    const float factor = m.f32(0x74F7C8);
    const std::uint32_t colour = m.u32(array + 56);  // the first particle's, alive or not
    const std::uint32_t count = m.u32(e + em::kCount);
    std::uint8_t* v = m.at(kLineScratch, 32, true);
    std::uint32_t lines = 0;
    std::uint32_t particle = array;
    for (std::uint32_t i = 0; i < count; ++i, particle += 80) {
        if (m.i32(particle) >= 0) continue;
        const float x = m.f32(particle + 4), y = m.f32(particle + 8), z = m.f32(particle + 12);
        point_vertex(v, x, y, z, colour);
        // The far end is the position plus the vector times the shared factor: x = 10, factor 0.5
        // and a component of 4 give 12.
        point_vertex(v + 16, (X87(x) + X87(factor) * X87(m.f32(particle + 16))).stored(),
                     (X87(y) + X87(factor) * X87(m.f32(particle + 20))).stored(),
                     (X87(z) + X87(factor) * X87(m.f32(particle + 24))).stored(), colour);
        dev.draw_primitive_up(kLineList, 1, v, 16);
        ++lines;
    }
    return lines;
}

// The point-sprite states both point routines set.
void point_states(PcParticleDevice& dev, const PcRaceMemory& m, std::uint32_t e, float size, std::uint32_t min_bits,
                  std::uint32_t max_bits) {
    dev.set_vertex_shader(0);
    dev.set_fvf(kFvfPoint);
    // Stage 0 multiplies the vertex colour by the texture. Its alpha is the texture's times the
    // device's texture factor, so the alpha of the vertex colour has no part in it.
    tss_diff(dev, 0, tss::kColourOp, 4);
    tss_diff(dev, 0, tss::kColourArg1, 0);
    tss_diff(dev, 0, tss::kColourArg2, 2);
    tss_diff(dev, 0, tss::kAlphaOp, 4);
    tss_diff(dev, 0, tss::kAlphaArg1, 2);
    tss_diff(dev, 0, tss::kAlphaArg2, 3);
    ss_diff(dev, 0, ss::kAddressU, 3);
    ss_diff(dev, 0, ss::kAddressV, 3);
    rs_diff(dev, rs::kPointSprite, 1);
    rs_diff(dev, rs::kPointScale, 1);
    rs_diff(dev, rs::kPointSize, float_bits(size));
    rs_diff(dev, rs::kPointSizeMin, min_bits);
    rs_diff(dev, rs::kPointSizeMax, max_bits);
    // With A and B at 0 and C at 1, Direct3D makes the size on screen viewport height x size /
    // distance. A size of 0.1 in a 480-line viewport is 4.8 pixels at distance 10, before the
    // minimum and maximum apply.
    rs_diff(dev, rs::kPointScaleA, float_bits(0.0f));
    rs_diff(dev, rs::kPointScaleB, float_bits(0.0f));
    rs_diff(dev, rs::kPointScaleC, float_bits(1.0f));
    rs_diff(dev, rs::kSpecular, 0);
    rs_diff(dev, rs::kAlphaRef, 0);
    rs_diff(dev, rs::kAlphaBlend, 1);
    rs_diff(dev, rs::kSrcBlend, m.u32(e + em::kSrcBlend));
    rs_diff(dev, rs::kDestBlend, m.u32(e + em::kDestBlend));
    rs_diff(dev, rs::kZEnable, 1);
    rs_diff(dev, rs::kZWrite, 0);
    rs_diff(dev, rs::kColourWrite, 7);
}

// Switches sprites and distance scaling off again, so that emitters drawn later in the pass do not
// inherit them.
void point_states_after(PcParticleDevice& dev) {
    dev.set_texture(3, 0);
    tss_diff(dev, 3, tss::kColourOp, 1);
    rs_diff(dev, rs::kPointSprite, 0);
    rs_diff(dev, rs::kPointScale, 0);
    rs_diff(dev, rs::kAlphaBlend, 0);
    rs_diff(dev, rs::kSpecular, 1);
    rs_diff(dev, rs::kColourWrite, 15);
}

// Gathers the alive particles of `group` (any group when negative) as
// points and draws them; the number drawn.
std::uint32_t draw_point_group(D& d, std::uint32_t array, std::uint32_t e, std::uint32_t stride,
                               std::int64_t group) {
    PcRaceMemory& m = d.p.memory;
    std::uint8_t* buffer = m.at(kPointBuffer, kMaxPoints * 16, true);
    const std::uint32_t count = m.u32(e + em::kCount);
    const std::uint32_t colour = m.u32(e + em::kColour);
    std::uint32_t points = 0;
    std::uint32_t particle = array;
    for (std::uint32_t i = 0; i < count && points < kMaxPoints; ++i, particle += stride) {
        if (m.i32(particle) >= 0) continue;
        // The group is the 16-bit number at +38, the last two bytes of a 40-byte record. A
        // negative `group` skips the test, which draw_points relies on: its 80-byte records are
        // not grouped.
        if (group >= 0 && m.u16(particle + 38) != group) continue;
        point_vertex(buffer + 16 * points, m.f32(particle + 4), m.f32(particle + 8), m.f32(particle + 12), colour);
        ++points;
    }
    if (points > 0) d.device.draw_primitive_up(kPointList, points, buffer, 16);
    return points;
}

std::uint32_t draw_grouped_points(D& d, std::uint32_t array, std::uint32_t e) {
    PcRaceMemory& m = d.p.memory;
    // The factor is 1/480, so an emitter point size of 48 becomes 0.1.
    const float size = (X87(m.f32(e + em::kPointSize)) * X87(0.0020833334f)).stored();
    point_states(d.device, m, e, size, float_bits(2.0f), float_bits(64.0f));
    const std::int32_t groups = m.i32(e + em::kTextureCount);
    const std::uint32_t table = m.u32(e + em::kTextureTable);
    std::uint32_t drawn = 0;
    // One pass over the whole array for each texture. Every pass refills the same point buffer
    // from its start, so a group has to be drawn before the next is gathered. A count of zero or
    // less draws nothing.
    for (std::int32_t g = 0; g < groups; ++g) {
        d.device.set_texture(0, m.u32(table + 4 * static_cast<std::uint32_t>(g)));
        drawn = draw_point_group(d, array, e, 40, g);
    }
    point_states_after(d.device);
    return drawn;
}

std::uint32_t draw_points(D& d, std::uint32_t array, std::uint32_t e) {
    PcRaceMemory& m = d.p.memory;
    driving::PcMatrixStack& stack = d.p.runtime.matrices;
    // The matrix is pushed only to read its horizontal scale and is popped at once, so the stack
    // is unchanged when the points are drawn.
    d.p.push_load(0x95D8A0);
    const float f = particles_detail::vec4(stack, 1.0f, 1.0f, 0.0f, 1.0f)[0];
    driving::pc_matrix_pop(stack);
    const float size =
        (((X87(m.f32(e + em::kPointSize)) / X87(m.f32(0x740C90))) * X87(m.f32(0x74F7CC))) * X87(f)).stored();
    // The size limits come from guest memory here, where draw_grouped_points uses the constants 2
    // and 64.
    point_states(d.device, m, e, size, m.u32(0x74F7D0), m.u32(0x74F7D4));
    d.device.set_texture(0, m.u32(e + em::kTexture));
    const std::uint32_t drawn = draw_point_group(d, array, e, 80, -1);
    point_states_after(d.device);
    return drawn;
}

// Builds quads in world space that face the camera, and leaves projection to the device. That is
// why the vertices use kFvfWorld and carry no screen size limit.
std::uint32_t draw_camera_billboards(D& d, std::uint32_t array, std::uint32_t e) {
    PcRaceMemory& m = d.p.memory;
    PcParticleDevice& dev = d.device;
    // Checked before any state is set or matrix pushed, so a throw here leaves nothing to undo in
    // this routine.
    if (m.u32(0x74F7C4) < 2) throw std::runtime_error("particles: 419210 with [74F7C4] < 2 (no retail code writes it)");
    // Both the emitter and the global word have to agree. The blend is then one / inverse source
    // alpha, which expects colours already multiplied by alpha, and the shader from kPixelShader
    // is bound with it.
    const bool premultiplied = m.u32(e + em::kPremultiplied) != 0 && m.u32(0x74F7B8) != 0;
    if (premultiplied) {
        rs_diff(dev, rs::kSrcBlend, 2);
        rs_diff(dev, rs::kDestBlend, 6);
        dev.set_pixel_shader(m.u32(kPixelShader));
    } else {
        rs_diff(dev, rs::kSrcBlend, m.u32(e + em::kSrcBlend));
        rs_diff(dev, rs::kDestBlend, m.u32(e + em::kDestBlend));
    }
    particles_detail::push_view(d.p, true);
    ss_diff(dev, 0, ss::kMagFilter, 2);
    ss_diff(dev, 0, ss::kMinFilter, 2);
    ss_diff(dev, 0, ss::kMipFilter, 0);
    ss_diff(dev, 0, ss::kAddressU, 3);
    ss_diff(dev, 0, ss::kAddressV, 3);
    tss_diff(dev, 0, tss::kTexCoordIndex, 0);
    tss_diff(dev, 0, tss::kTransformFlags, 0);
    rs_diff(dev, rs::kLighting, 0);
    rs_diff(dev, rs::kFog, 0);
    dev.set_vertex_shader(0);
    dev.set_fvf(kFvfWorld);
    dev.set_texture(0, m.u32(e + em::kTexture));
    rs_diff(dev, rs::kCull, 1);
    rs_diff(dev, rs::kAlphaRef, 0);
    rs_diff(dev, rs::kAlphaBlend, 1);
    rs_diff(dev, rs::kBlendOp, 1);
    // The one routine where the emitter itself decides whether its particles are hidden by nearer
    // geometry; depth is not written in either case.
    rs_diff(dev, rs::kZEnable, m.u32(e + em::kDepthTest) != 0 ? 1 : 0);
    rs_diff(dev, rs::kZWrite, 0);

    // Every alive particle is gathered, as the game does; the first 512 are drawn.
    const std::uint32_t count = m.u32(e + em::kCount);
    std::uint32_t gathered = 0;
    std::uint32_t particle = array;
    for (std::uint32_t i = 0; i < count; ++i, particle += 92) {
        if (m.i32(particle) >= 0) continue;
        m.put32(kGatherList + 20 * gathered, particle);
        ++gathered;
    }
    const std::uint32_t n = gathered < kMaxQuads ? gathered : kMaxQuads;
    const std::uint32_t camera = m.u32(0x79F574);
    // The offsets step by 16 bytes, so each triple is a column of a 4 x 4 matrix in the camera
    // record: the first is the camera's right axis, the second its up axis, both in world space.
    const float r[3] = {m.f32(camera + 320), m.f32(camera + 336), m.f32(camera + 352)};
    const float up[3] = {m.f32(camera + 324), m.f32(camera + 340), m.f32(camera + 356)};
    const float size = m.f32(e + em::kSize);
    std::uint8_t* buffer = m.at(kBillboardBuffer, kMaxQuads * 144, true);
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t p = m.u32(kGatherList + 20 * i);
        const X87 s = X87(m.f32(p + 32)) * X87(size);
        float rr[3], uu[3], pos[3] = {m.f32(p + 4), m.f32(p + 8), m.f32(p + 12)};
        for (int k = 0; k < 3; ++k) {
            rr[k] = (s * X87(r[k])).stored();
            uu[k] = (s * X87(up[k])).stored();
        }
        float a[3], b[3], cc[3], dd[3];
        for (int k = 0; k < 3; ++k) {
            // The corners are the position minus or plus both scaled axes. With position (10, 5,
            // 0), axes along x and y and s = 2, a is (8, 3, 0), b is (8, 7, 0), cc is (12, 3, 0)
            // and dd is (12, 7, 0).
            a[k] = ((X87(pos[k]) - X87(rr[k])) - X87(uu[k])).stored();
            b[k] = ((X87(pos[k]) - X87(rr[k])) + X87(uu[k])).stored();
            cc[k] = ((X87(pos[k]) + X87(rr[k])) - X87(uu[k])).stored();
            dd[k] = ((X87(pos[k]) + X87(rr[k])) + X87(uu[k])).stored();
        }
        const float u0 = m.f32(p + 52), v0 = m.f32(p + 56), u1 = m.f32(p + 60), v1 = m.f32(p + 64);
        // One colour for each corner, in the order a, b, cc, dd, so a particle can be shaded
        // across its face.
        const std::uint32_t ca = m.u32(p + 36), cb = m.u32(p + 40), ccol = m.u32(p + 44), cd = m.u32(p + 48);
        std::uint8_t* q = buffer + 144 * i;
        // The triangles a-b-cc and cc-b-dd share the edge b-cc; the shared corners must repeat the
        // same position, colour and texture coordinates or a seam shows.
        world_vertex(q, a[0], a[1], a[2], ca, u0, v0);
        world_vertex(q + 24, b[0], b[1], b[2], cb, u0, v1);
        world_vertex(q + 48, cc[0], cc[1], cc[2], ccol, u1, v0);
        world_vertex(q + 72, cc[0], cc[1], cc[2], ccol, u1, v0);
        world_vertex(q + 96, b[0], b[1], b[2], cb, u0, v1);
        world_vertex(q + 120, dd[0], dd[1], dd[2], cd, u1, v1);
    }
    driving::pc_matrix_pop(d.p.runtime.matrices);
    if (n > 0) dev.draw_primitive_up(kTriangleList, 2 * n, buffer, 24);
    dev.set_texture(0, 0);
    // The other draw routines do not set a pixel shader, so one left bound here would apply to the
    // emitters that follow.
    if (premultiplied) dev.set_pixel_shader(0);
    return n;
}

// The saved render states: {state, guest word}.
constexpr std::uint32_t kSavedStates[19][2] = {
    {22, 0x8A92C8},  {24, 0x8FA320},  {27, 0x8D1300},  {15, 0x8DE308},  {171, 0x8A92EC}, {19, 0x8FA328},
    {20, 0x8BC2F0},  {7, 0x8A92E4},   {14, 0x8D12F8},  {137, 0x8DE318}, {28, 0x8DE314},  {168, 0x8A92C4},
    {29, 0x8A92CC},  {156, 0x8D12FC}, {157, 0x8DE310}, {154, 0x8A92E0}, {158, 0x8DE30C}, {159, 0x8FA324},
    {160, 0x8A92E8},
};
// Four consecutive words, one texture handle for each stage. They lie between the state words
// 0x8A92CC and 0x8A92E0, so there is no room for a fifth stage.
constexpr std::uint32_t kSavedTextures = 0x8A92D0;

// Steps 1 and 2 of the restore: the device as the save found it.
void restore_device(D& d) {
    PcRaceMemory& m = d.p.memory;
    for (const auto& [state, word] : kSavedStates) {
        const std::uint32_t saved = m.u32(word);
        if (d.device.get_render_state(state) != saved) d.device.set_render_state(state, saved);
    }
    for (std::uint32_t stage = 0; stage < 4; ++stage) {
        const std::uint32_t word = kSavedTextures + 4 * stage;
        const std::uint32_t handle = m.u32(word);
        // Bound before the release, so the texture still has the saved reference while the device
        // takes it up. A zero handle is bound as well, which clears a texture the pass left on
        // that stage.
        d.device.set_texture(stage, handle);
        if (handle != 0) {
            d.device.release(handle);
            // A cleared word cannot be released a second time if the restore runs again.
            m.put32(word, 0);
        }
    }
}

// Runs `body` between a save and a restore. A throw inside still restores
// the device, so no texture reference taken by the save leaks and the
// renderer's cached states stay true; the renderer-word resets are tried
// and the first error goes on.
template <typename F>
void saved(D& d, F&& body) {
    save_41b5c0(d);
    try {
        body();
    } catch (...) {
        try {
            restore_device(d);
            d.p.call(0x10000100, {0x89EDE0, 0});
            d.p.call(0x10000100, {0x89EDE8, 0});
        } catch (...) {
        }
        throw;
    }
    // Outside the try block, so an error raised by this restore goes straight to the caller and
    // does not start another one.
    restore_41b7a0(d);
}

}  // namespace

namespace particles_detail {

// Multiplies a row vector by the stack's top matrix. The fourth component is taken as 1 whatever
// is passed, so row 3 is added unscaled. The terms are added in the order row 3, y, z, x; another
// order could round differently.
std::array<float, 4> vec4(const driving::PcMatrixStack& stack, float x, float y, float z, float) {
    const Bytes m = stack.current();
    std::array<float, 4> out{};
    for (std::size_t k = 0; k < 4; ++k) {
        const X87 v = ((X87(m.f32(4 * (12 + k))) + X87(y) * X87(m.f32(4 * (4 + k)))) + X87(z) * X87(m.f32(4 * (8 + k)))) +
                      X87(x) * X87(m.f32(4 * k));
        out[k] = v.stored();
    }
    return out;
}

// Pushes one matrix that takes positions to clip space, built from the guest's two matrices and
// the former top. The caller has to pop it. The former top is copied first because the push puts
// another matrix in its place.
float push_view(P& p, bool) {
    driving::PcMatrixStack& stack = p.runtime.matrices;
    std::array<std::uint8_t, 64> before{};
    std::memcpy(before.data(), stack.current().data, 64);
    p.push_load(0x95D8A0);
    // Gives the sum of elements 0, 4 and 12. For a projection matrix with zeros in the last two
    // this is the horizontal scale, which the callers use to size particles. It has to be read
    // before the multiplications change the top.
    const float f = vec4(stack, 1.0f, 1.0f, 0.0f, 1.0f)[0];
    driving::pc_matrix_multiply_current(stack, Bytes(p.memory.at(0x95D860, 64, false), 64));
    driving::pc_matrix_multiply_current(stack, Bytes(before.data(), 64));
    return f;
}

}  // namespace particles_detail

// Sends the stack's top to the device as its world matrix, whatever number is passed. Later pushes
// and pops do not reach the device until this is called again.
void D::set_transform(std::uint32_t) {
    float m[16];
    const Bytes current = p.runtime.matrices.current();
    for (std::size_t i = 0; i < 16; ++i) m[i] = current.f32(4 * i);
    device.set_transform(kWorld, m);
}

// There is a single save area, so saves cannot be nested: a second one would overwrite the first
// one's handles before their references were given back. Each nonzero texture handle stored here
// owns a reference until restore_device releases it.
void save_41b5c0(D& d) {
    PcRaceMemory& m = d.p.memory;
    for (const auto& [state, word] : kSavedStates) m.put32(word, d.device.get_render_state(state));
    for (std::uint32_t stage = 0; stage < 4; ++stage) m.put32(kSavedTextures + 4 * stage, d.device.get_texture(stage));
}

// The two guest calls follow the device restore; `saved` makes the same calls in the same order
// after a throw, so a change here belongs there too.
void restore_41b7a0(D& d) {
    restore_device(d);
    d.p.call(0x10000100, {0x89EDE0, 0});
    d.p.call(0x10000100, {0x89EDE8, 0});
}

// Draws one quad per particle straight from the guest's template. `sized` selects 80-byte records
// with their own size and colour; the 32-byte ones end before those fields, so the emitter's size
// and colour serve for all of them.
std::uint32_t draw_screen_quads(D& d, std::uint32_t array, std::uint32_t e, bool sized) {
    PcRaceMemory& m = d.p.memory;
    PcParticleDevice& dev = d.device;
    const Screen c = screen_constants(m);
    const float f = particles_detail::push_view(d.p, false);
    dev.set_vertex_shader(0);
    dev.set_fvf(kFvfScreen);
    dev.set_texture(0, m.u32(e + em::kTexture));
    rs_diff(dev, rs::kCull, 1);
    rs_diff(dev, rs::kAlphaRef, 0);
    rs_diff(dev, rs::kAlphaBlend, 1);
    rs_diff(dev, rs::kSrcBlend, m.u32(e + em::kSrcBlend));
    rs_diff(dev, rs::kDestBlend, m.u32(e + em::kDestBlend));
    if (sized) {
        rs_diff(dev, rs::kZEnable, 1);
        rs_diff(dev, rs::kZWrite, 0);
    }
    std::uint8_t* quad = m.at(kQuadTemplate, 4 * 28, true);
    const std::uint32_t count = m.u32(e + em::kCount);
    const std::uint32_t stride = sized ? 80 : 32;
    const float size = m.f32(e + em::kSize);
    std::uint32_t drawn = 0;
    std::uint32_t particle = array;
    for (std::uint32_t i = 0; i < count; ++i, particle += stride) {
        if (m.i32(particle) >= 0) continue;
        Projected pr;
        if (!project(m, d.p.runtime.matrices, particle, c, pr)) continue;
        const X87 raw = sized ? (((X87(m.f32(particle + 60)) * X87(size)) * X87(c.hx)) * X87(pr.q)) * X87(f)
                              : ((X87(c.hx) * X87(size)) * X87(pr.q)) * X87(f);
        const float s = soft_limit(raw.stored(), c);
        const std::uint32_t colour = sized ? m.u32(particle + 56) : m.u32(e + em::kColour);
        const float x0 = (X87(pr.sx) - X87(s)).stored(), x1 = (X87(pr.sx) + X87(s)).stored();
        const float y0 = (X87(pr.sy) - X87(s)).stored(), y1 = (X87(pr.sy) + X87(s)).stored();
        const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
        for (int v = 0; v < 4; ++v) {
            // Only position, depth and colour are written. The fourth position float (+12) and the
            // texture coordinates (+20, +24) stay as the template has them, so it must be set up
            // before the first draw.
            std::uint8_t* vertex = quad + 28 * v;
            put_float(vertex, xs[v]);
            put_float(vertex + 4, ys[v]);
            put_float(vertex + 8, pr.z);
            put_word(vertex + 16, colour);
        }
        // Drawn inside the loop because the next particle overwrites the same four vertices.
        dev.draw_primitive_up(kTriangleStrip, 2, quad, 28);
        ++drawn;
    }
    driving::pc_matrix_pop(d.p.runtime.matrices);
    dev.set_texture(0, 0);
    return drawn;
}

void particle_draw_418490(D& d) {
    PcRaceMemory& m = d.p.memory;
    driving::PcMatrixStack& stack = d.p.runtime.matrices;
    d.p.call(0x408880, {});
    driving::pc_matrix_push_unit(stack);
    d.p.call(0x411060, {});
    // Comes after the guest call at 0x411060, so that the device gets the top matrix as that call
    // leaves it.
    d.set_transform(0);
    for (std::uint32_t k = 0; k < kEmitterCount; ++k) {
        const std::uint32_t e = emitter_address(k);
        const std::uint32_t flags = m.u32(e + em::kFlags);
        if (static_cast<std::int32_t>(flags) >= 0) continue;
        // The low three bits of the flags pick the table entry: 0x80000002 is in use and takes the
        // word at kDrawTable + 8. A zero entry draws nothing, and that emitter's drawn count keeps
        // its earlier value.
        const std::uint32_t routine = m.u32(kDrawTable + 4 * (flags & 7u));
        m.put32(kGlobals, routine);
        if (routine == 0) continue;
        const std::uint32_t array = m.u32(e + em::kArray);
        std::uint32_t drawn = 0;
        switch (routine) {
        case kScreenBillboards: drawn = draw_screen_billboards(d, array, e); break;
        case kScreenQuads: drawn = draw_screen_quads(d, array, e, false); break;
        case kScreenQuadsSized: drawn = draw_screen_quads(d, array, e, true); break;
        case kLines: drawn = draw_lines(d, array, e); break;
        case kGroupedPoints: drawn = draw_grouped_points(d, array, e); break;
        case kCameraBillboards: drawn = draw_camera_billboards(d, array, e); break;
        case kPoints: drawn = draw_points(d, array, e); break;
        default:
            d.p.call(routine, {array, e});
            // Reached even if the guest call returns, so an unknown routine always ends the pass;
            // `saved` then restores the device and passes the error on.
            throw std::runtime_error("particles: draw function outside the 74E99C table");
        }
        m.put32(kDrawnCounts + 4 * k, drawn);
    }
    driving::pc_matrix_pop(stack);
    d.p.call(0x408880, {});
}

void particles_display_41bd10(PcParticleContext& context) {
    particles_detail::P p(context);
    PcRaceMemory& m = p.memory;
    // Tested before the device, so with the display switched off a context without a device is
    // accepted.
    if (m.u32(kDisplaySwitch) == 0) return;
    if (context.device == nullptr) throw std::runtime_error("particles: display without device");
    D d{p, *context.device};
    PcParticleDevice& dev = *context.device;
    driving::PcMatrixStack& stack = p.runtime.matrices;
    saved(d, [&] {
        // Switches every stage off and gives it linear, clamped sampling; stage 0 is then set to
        // multiply texture and vertex colour. restore_device does not put stage or sampler states
        // back, so this setup still holds when the emitter pass begins.
        for (std::uint32_t stage = 0; stage < 4; ++stage) {
            dev.set_texture_stage_state(stage, tss::kColourOp, 1);
            dev.set_texture_stage_state(stage, tss::kColourArg1, 0);
            dev.set_texture_stage_state(stage, tss::kColourArg2, 2);
            dev.set_texture_stage_state(stage, tss::kAlphaOp, 1);
            dev.set_texture_stage_state(stage, tss::kAlphaArg1, 0);
            dev.set_texture_stage_state(stage, tss::kAlphaArg2, 2);
            dev.set_sampler_state(stage, ss::kMagFilter, 2);
            dev.set_sampler_state(stage, ss::kMinFilter, 2);
            dev.set_sampler_state(stage, ss::kMipFilter, 0);
            dev.set_sampler_state(stage, ss::kAddressU, 3);
            dev.set_sampler_state(stage, ss::kAddressV, 3);
            dev.set_texture_stage_state(stage, tss::kTexCoordIndex, stage);
            dev.set_texture_stage_state(stage, tss::kTransformFlags, 0);
        }
        dev.set_texture_stage_state(0, tss::kColourOp, 4);
        dev.set_texture_stage_state(0, tss::kAlphaOp, 4);
        dev.set_pixel_shader(0);
        dev.set_fvf(kFvfWorld);
        dev.set_vertex_shader(0);
        dev.set_render_state(rs::kCull, 1);
        dev.set_render_state(rs::kSpecular, 0);
        dev.set_render_state(rs::kAlphaRef, 0);
        dev.set_render_state(rs::kAlphaBlend, 1);
        dev.set_render_state(rs::kSrcBlend, 5);
        dev.set_render_state(rs::kDestBlend, 6);
        dev.set_render_state(rs::kLighting, 0);
        dev.set_render_state(rs::kZEnable, 1);
        dev.set_render_state(rs::kZWrite, 0);

        driving::pc_matrix_push_unit(stack);
        p.call(0x409DF0, {6});
        d.set_transform(0);
        for (std::uint32_t k = 0; k < 3; ++k) {
            const std::uint32_t record = kTireMarks + 20 * k;
            const std::uint32_t capacity = m.u32(record + 8);
            const std::uint32_t vertices = m.u32(record + 12);
            dev.set_texture(0, m.u32(record + 16));
            // The whole ring, 6 vertices of 24 bytes per quad, through the
            // map before the device reads it; sized in 64 bits.
            const std::uint64_t bytes = 144ull * capacity;
            const std::uint8_t* data = bytes == 0 ? nullptr : m.at(vertices, static_cast<std::size_t>(bytes), false);
            dev.draw_primitive_up(kTriangleList, 2 * capacity, data, 24);
        }
        driving::pc_matrix_pop(stack);
    });
    // A second save and restore, so the emitters start from the caller's render states and not
    // from those set for the tyre marks.
    saved(d, [&] { particle_draw_418490(d); });
}

}  // namespace velora::platform
