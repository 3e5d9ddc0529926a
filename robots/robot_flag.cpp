// The flag cloth: row 0 follows the hand along the pole, the other rows
// fall, drift and blow, held by springs that only ever shorten; the mesh is
// one strip drawn with states saved before and put back after.
#include "robots/robot_flag.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "bridge/d3dx_math.h"
#include "bridge/pc_matrix_stack.h"
#include "d3d9/pc_d3d9_device.h"
#include "race/robot_dangle.h"
#include "render/pc_flush.h"
#include "robots/robots_local.h"
#include "runtime/service_hole.h"

namespace velora::platform {
namespace {

using robots_local::probe;
using robots_local::put;
using robots_local::square;

using driving::CourseProbe;
using driving::X87;
using u32 = std::uint32_t;

// Simulates and draws a cloth of five columns and seven rows held in guest memory. The init builds
// the particles, strip indices and vertices once. Each control step then carries row 0 with the
// current matrix, moves the other rows with spring_401720, and writes new positions and normals
// into the vertices that the draw reads. Init therefore has to come before the control step, and
// the particles keep position and velocity from one step to the next.
constexpr float kSag = 0.0027222f;
// A row is five particles of 92 bytes, 5 * 92 = 460. The stride is fixed, so a cloth wider than
// five columns would run one row into the next.
constexpr u32 kRowBytes = 460;
constexpr u32 kParticleBytes = 92;
// Position, normal, two colours and one texture pair: 12 + 12 + 4 + 4 + 8 = 40, the layout that
// FVF 0x1D2 declares at the draw.
constexpr u32 kVertexBytes = 40;
constexpr u32 kSlack = 0x95AEAC;
constexpr u32 kWind = 0x95AEB8;
constexpr u32 kPoleScratch = 0x7FFD0000;

// The pole's two ends in the hand's space, as the game stores them.
constexpr std::array<u32, 6> kPoleBits = {0x3E158106, 0x3E3851EC, 0x3BE56042, 0x3E333333, 0x3F2E147B, 0x3C75C28F};

u32 particle(u32 cloth, u32 row, u32 column) { return cloth + 12 + kRowBytes * row + kParticleBytes * column; }

CourseProbe cross(const CourseProbe& a, const CourseProbe& b) {
    return {(X87(a.y) * X87(b.z) - X87(a.z) * X87(b.y)).stored(), (X87(a.z) * X87(b.x) - X87(a.x) * X87(b.z)).stored(),
            (X87(a.x) * X87(b.y) - X87(a.y) * X87(b.x)).stored()};
}

driving::PcMatrix16 current(const driving::PcMatrixStack& s) {
    driving::PcMatrix16 m;
    std::memcpy(m.data(), s.current().data, 64);
    return m;
}

CourseProbe coord(const CourseProbe& v, const driving::PcMatrix16& m) {
    const driving::PcVec3 r = driving::pc_d3dx_vec3_transform_coord({v.x, v.y, v.z}, m);
    return {r[0], r[1], r[2]};
}
CourseProbe normal(const CourseProbe& v, const driving::PcMatrix16& m) {
    const driving::PcVec3 r = driving::pc_d3dx_vec3_transform_normal({v.x, v.y, v.z}, m);
    return {r[0], r[1], r[2]};
}

// The 19 render states the draw saves, with their save slots.
struct Saved {
    u32 state, slot;
};
constexpr std::array<Saved, 19> kSaved = {{{22, 0x8A92C8},  {24, 0x8FA320},  {27, 0x8D1300},  {15, 0x8DE308},
                                           {171, 0x8A92EC}, {19, 0x8FA328},  {20, 0x8BC2F0},  {7, 0x8A92E4},
                                           {14, 0x8D12F8},  {137, 0x8DE318}, {28, 0x8DE314},  {168, 0x8A92C4},
                                           {29, 0x8A92CC},  {156, 0x8D12FC}, {157, 0x8DE310}, {154, 0x8A92E0},
                                           {158, 0x8DE30C}, {159, 0x8FA324}, {160, 0x8A92E8}}};
constexpr std::array<u32, 4> kTextureSlots = {0x8A92D0, 0x8A92D4, 0x8A92D8, 0x8A92DC};

}  // namespace

CourseProbe spring_401720(const CourseProbe& p, const CourseProbe& n, const CourseProbe& o, float rest) {
    const CourseProbe e = Dangle::sub(n, o);
    // The position is first shifted along the line from the old position to the neighbour, by an
    // amount that follows their height difference. rest is a divisor here, so it must not be 0.
    const float k = ((X87(e.y) * X87(kSag)) / X87(rest)).stored();
    CourseProbe q = Dangle::sub(p, Dangle::scale(e, k));
    const CourseProbe f = Dangle::sub(q, n);
    const X87 f2 = square(f);
    // Squares are compared, so the root is taken only for a spring that is too long. With rest 1
    // and q two units from n, the factor is 1 / 2 and q lands one unit away; a shorter distance
    // stays as it is.
    if (f2.value > (X87(rest) * X87(rest)).value)
        q = Dangle::add(n, Dangle::scale(f, (X87(rest) / driving::x87_sqrt(f2)).stored()));
    return q;
}

void spring_401720_at(PcRaceMemory& m, u32 eax, u32 ecx, u32 edx, float rest) {
    put(m, eax, spring_401720(probe(m, eax), probe(m, ecx), probe(m, edx), rest));
}

void rob_flag_cloth_401080(PcRaceMemory& m, u32 cloth, u32 columns, u32 rows, u32 start, u32 end) {
    const CourseProbe p0 = probe(m, start);
    const CourseProbe d = Dangle::sub(probe(m, end), p0);  // 1
    const X87 length = driving::x87_sqrt(square(d));
    // Five columns leave four gaps, so a pole 0.5 long gives 0.125. One column would make the
    // divisor 0, so columns must be at least 2.
    const float spacing = (length / X87(static_cast<float>(columns - 1))).stored();
    const CourseProbe step = length.value > 0.0001 ? Dangle::scale(d, (X87(spacing) / length).stored()) : d;
    m.put32(cloth, m.u32(cloth) | 3);  // 2
    m.put32(cloth + 4, columns);
    m.put32(cloth + 8, rows);
    for (u32 r = 0; r < rows; ++r) {  // 3
        for (u32 c = 0; c < columns; ++c) {
            const u32 at = particle(cloth, r, c);
            // The bits say which neighbours exist: 1 the row before, 2 the row after, 4 the column
            // before, 8 the column after. The control step tests 2, 4 and 8 before reading that
            // neighbour, which keeps edge particles inside the cloth.
            u32 bits = 0;
            if (r > 0) bits |= 1;
            if (r + 1 < rows) bits |= 2;
            if (columns > 1 && c > 0) bits |= 4;
            if (columns > 1 && c + 1 < columns) bits |= 8;
            m.put32(at, bits);
            // From here a particle holds its position at +4, velocity at +28, unmoved hand-space
            // point at +40, previous position at +52, drift direction at +64, and from +76 four
            // rest lengths in the order of the bits.
            put(m, at + 4, p0);
            put(m, at + 16, {0.0f, 0.0f, 1.0f});
            put(m, at + 28, {0.0f, 0.0f, 0.0f});
            put(m, at + 40, p0);
            for (u32 o = 52; o < 76; o += 4) m.put32(at + o, 0);
            for (u32 o = 76; o < 92; o += 4) m.putf(at + o, spacing);
        }
    }
    // Row 0 alone is spread along the pole. The later rows start together on its first end and
    // come apart as they move, since the springs pull in but do not push out.
    CourseProbe at = p0;  // 4
    for (u32 k = 0; k < columns; ++k) {
        put(m, particle(cloth, 0, k) + 4, at);
        put(m, particle(cloth, 0, k) + 40, at);
        at = Dangle::add(at, step);
    }
}

void rob_flag_mesh_401830(PcRaceMemory& m, u32 indices, u32 vertices, u32 columns, u32 rows) {
    u32 at = indices;
    auto index = [&](u32 v) {
        m.put16(at, static_cast<std::uint16_t>(v));
        at += 2;
    };
    // A band between two rows gives 2 * columns + 2 indices, the last two being repeats that join
    // it to the next. With five columns: 0 5 1 6 2 7 3 8 4 9, then 9 5, and the next band starts 5
    // 10. Triangles over the repeats have no area.
    for (u32 i = 0; i + 1 < rows; ++i) {
        index(i * columns);
        index((i + 1) * columns);
        for (u32 c = 1; c < columns; ++c) {
            index(i * columns + c);
            index((i + 1) * columns + c);
        }
        index((i + 1) * columns + columns - 1);
        index((i + 1) * columns);
    }
    const X87 half_columns = X87(static_cast<float>(columns - 1)) / X87(2.0f);
    const X87 half_rows = X87(static_cast<float>(rows - 1)) / X87(2.0f);
    for (u32 r = 0; r < rows; ++r) {
        for (u32 c = 0; c < columns; ++c) {
            const u32 v = vertices + kVertexBytes * (r * columns + c);
            put(m, v, {(X87(static_cast<float>(c)) - half_columns).stored(), 0.0f,
                       (X87(static_cast<float>(r)) - half_rows).stored()});
            put(m, v + 12, {0.0f, 1.0f, 0.0f});
            m.put32(v + 24, 0xFFFFFFFF);
            m.put32(v + 28, 0);
            // The first texture coordinate follows the row and the second the column, both from 0
            // to 1. Each divisor is a count less one, so both counts must be at least 2.
            m.putf(v + 32, (X87(static_cast<float>(r)) / X87(static_cast<float>(rows - 1))).stored());
            m.putf(v + 36, (X87(static_cast<float>(c)) / X87(static_cast<float>(columns - 1))).stored());
        }
    }
}

// rows comes before columns here, the reverse of the mesh and draw functions, and particles is the
// address of the first particle, not of the cloth header 12 bytes before it.
void rob_flag_normals_401990(PcRaceMemory& m, u32 vertices, u32 particles, u32 rows, u32 columns) {
    auto pos = [&](u32 r, u32 c) { return probe(m, particles + kRowBytes * r + kParticleBytes * c + 4); };
    auto vertex = [&](u32 r, u32 c) { return vertices + kVertexBytes * (r * columns + c); };
    for (u32 r = 0; r < rows; ++r)
        for (u32 c = 0; c < columns; ++c) put(m, vertex(r, c), pos(r, c));
    for (u32 r = 0; r + 1 < rows; ++r) {
        for (u32 c = 0; c + 1 < columns; ++c) {
            CourseProbe n = cross(Dangle::sub(pos(r, c), pos(r, c + 1)), Dangle::sub(pos(r + 1, c), pos(r, c)));
            const X87 length = driving::x87_sqrt(square(n));
            if (length.value != 0.0)
                n = {(X87(n.x) / length).stored(), (X87(n.y) / length).stored(), (X87(n.z) / length).stored()};
            put(m, vertex(r, c) + 12, n);
        }
        // The last column has no cell after it and takes the normal beside it. The last row is
        // copied afterwards, so its corner gets a value that is already filled in.
        if (columns > 1) put(m, vertex(r, columns - 1) + 12, probe(m, vertex(r, columns - 2) + 12));
    }
    if (rows > 1)
        for (u32 c = 0; c < columns; ++c) put(m, vertex(rows - 1, c) + 12, probe(m, vertex(rows - 2, c) + 12));
}

void rob_flag_init_402100(PcRaceContext& ctx) {
    PcRaceMemory& m = ctx.memory;
    m.put32(kRobFlagCloth, m.u32(kRobFlagCloth) & ~1u);
    static const std::array<u32, 6> pole = kPoleBits;
    // The cloth call reads the pole's ends from guest memory, so the constants are mapped at a
    // scratch address for that call. Truncating to the mark on both paths takes the mapping away
    // again.
    const std::size_t mark = m.count();
    m.map_const(kPoleScratch, reinterpret_cast<const std::uint8_t*>(pole.data()), 24);
    try {
        rob_flag_cloth_401080(m, kRobFlagCloth, 5, 7, kPoleScratch, kPoleScratch + 12);
    } catch (...) {
        m.truncate(mark);
        throw;
    }
    m.truncate(mark);
    rob_flag_mesh_401830(m, kRobFlagIndices, kRobFlagVertices, 5, 7);
}

void rob_flag_ctrl_402140(PcRaceContext& ctx) {
    PcRaceMemory& m = ctx.memory;
    const driving::PcMatrix16 hand = current(ctx.matrices);
    const u32 cloth = kRobFlagCloth;
    const u32 columns = 5, rows = 7;
    // Row 0 is placed first, from its unmoved points at +40, because the springs of row 1 pull
    // towards where the hand is now.
    for (u32 k = 0; k < columns; ++k) {  // 1
        const u32 p = particle(cloth, 0, k);
        put(m, p + 4, coord(probe(m, p + 40), hand));
    }
    const float drift = m.f32(cloth + 3244);
    const float slack = m.f32(kSlack);
    const CourseProbe wind = probe(m, kWind);
    // Particles update in place. The neighbours in the row and column before already have this
    // step's positions, the ones after still have the last step's, so another loop order would
    // change the motion.
    for (u32 r = 1; r < rows; ++r) {  // 2
        for (u32 c = 0; c < columns; ++c) {
            const u32 p = particle(cloth, r, c);
            const CourseProbe old = probe(m, p + 4);
            put(m, p + 52, old);
            CourseProbe q = Dangle::add(old, Dangle::scale(normal(probe(m, p + 64), hand), drift));
            q = Dangle::add(Dangle::add(q, probe(m, p + 28)), wind);
            const u32 bits = m.u32(p);
            if (bits & 2) q = spring_401720(q, probe(m, p + kRowBytes + 4), old, m.f32(p + 80));
            if (bits & 4)
                q = spring_401720(q, probe(m, p - kParticleBytes + 4), old, (X87(m.f32(p + 84)) + X87(slack)).stored());
            if (bits & 8)
                q = spring_401720(q, probe(m, p + kParticleBytes + 4), old, (X87(m.f32(p + 88)) + X87(slack)).stored());
            // The spring to the row before comes last, so that distance ends within its rest
            // length, up to rounding, whatever the others did. It needs no bit test because r
            // starts at 1.
            q = spring_401720(q, probe(m, p - kRowBytes + 4), old, m.f32(p + 76));
            CourseProbe v = Dangle::sub(q, old);
            // Velocity is the move left after the springs, with the sag added for the next step.
            // With nothing else acting, a particle at rest moves 0, then 0.0027222 down, then
            // 0.0054444.
            v.y = (X87(v.y) - X87(kSag)).stored();
            put(m, p + 28, v);
            put(m, p + 4, q);
        }
    }
    rob_flag_normals_401990(m, kRobFlagVertices, cloth + 12, rows, columns);  // 3
}

void rob_flag_dest_4021a0(PcRaceMemory& m) { m.put32(kRobFlagCloth, m.u32(kRobFlagCloth) & ~1u); }

u32 rob_flag_texture_401b80(const PcPmtResources& bank) {
    const driving::Bytes image(const_cast<std::uint8_t*>(bank.system.data()), bank.system.size());
    if (image.u32(8) < 2) return 0;
    const u32 t = image.u32(bank.texture_table);
    return image.u32(std::size_t{t} + 4);
}

void rob_flag_draw_401b80(PcRobFlagDraw& draw, u32 vertices, u32 indices, u32 columns, u32 rows) {
    PcD3D9Device& d = *draw.device;
    PcRaceMemory& slots = *draw.slots;
    d.set_texture(0, draw.texture);  // 1
    const float grey = std::bit_cast<float>(0x3F40C0C2u);
    const float material[17] = {grey, grey, grey, 1.0f, grey, grey, grey, 1.0f, 0, 0, 0, 0, grey, grey, grey, 1.0f, 1.0f};
    d.set_material(material);
    std::size_t taken = 0;  // texture references the save took
    bool saved = false;
    // Render states go back only when all 19 were saved, so a failure midway puts no unfilled slot
    // on the device. Textures are counted one by one, because each reference taken has to be
    // released even if a later step throws.
    auto restore = [&] {
        if (saved)
            for (const Saved& s : kSaved)
                if (d.get_render_state(s.state) != slots.u32(s.slot)) d.set_render_state(s.state, slots.u32(s.slot));
        for (std::size_t i = 0; i < taken; ++i) {
            const u32 t = slots.u32(kTextureSlots[i]);
            d.set_texture(static_cast<u32>(i), t);
            if (t != 0) {
                d.release(t);
                slots.put32(kTextureSlots[i], 0);
            }
        }
        taken = 0;
    };
    try {
        for (const Saved& s : kSaved) slots.put32(s.slot, d.get_render_state(s.state));  // 2
        saved = true;
        for (u32 i = 0; i < 4; ++i) {
            slots.put32(kTextureSlots[i], d.get_texture(i));
            taken = i + 1;
        }
        auto sampler = [&](u32 type, u32 value) {  // 3
            if (d.get_sampler_state(0, type) != value) d.set_sampler_state(0, type, value);
        };
        auto stage = [&](u32 type, u32 value) {
            if (d.get_texture_stage_state(0, type) != value) d.set_texture_stage_state(0, type, value);
        };
        auto state = [&](u32 s, u32 value) {
            if (d.get_render_state(s) != value) d.set_render_state(s, value);
        };
        sampler(5, 2);
        sampler(6, 2);
        sampler(7, 0);
        sampler(1, 3);
        sampler(2, 3);
        stage(24, 0);
        stage(11, 0);
        state(27, 0);
        state(171, 1);
        state(19, 2);
        state(20, 1);
        state(7, 1);
        state(14, 1);
        state(15, 0);
        d.set_pixel_shader(0);
        d.set_vertex_shader(0);
        d.set_fvf(0x1D2);
        state(22, 1);
        state(137, 1);
        state(28, 0);
        state(29, 1);
        // The last band needs no join, hence the - 2: five columns and seven rows give 12 * 6 - 2
        // = 70 indices, and a strip of 70 makes 68 triangles. The largest index is then 34, so
        // held is 35.
        const u32 count = (2 * columns + 2) * (rows - 1) - 2;  // 4
        const std::uint8_t* index_bytes = draw.mesh->at(indices, std::size_t{count} * 2, false);
        std::uint16_t largest = 0;
        for (u32 i = 0; i < count; ++i) {
            std::uint16_t v;
            std::memcpy(&v, index_bytes + 2 * i, 2);
            largest = std::max(largest, v);
        }
        // The device is told the vertices the view holds (not the index
        // count), so it never reads past the viewed bytes.
        const u32 held = u32{largest} + 1;
        const std::uint8_t* vertex_bytes = draw.mesh->at(vertices, std::size_t{held} * kVertexBytes, false);
        d.draw_indexed_primitive_up(5, 0, held, count - 2, index_bytes, 101, vertex_bytes, kVertexBytes);
    } catch (...) {
        restore();
        throw;
    }
    restore();  // 5
    // These writes come after the restore, and an exception in the draw skips them.
    if (draw.write_global == nullptr) {  // 6
        driving::service_hole("rob_flag_draw_401b80", "f.render_global");
        return;
    }
    draw.write_global(draw.write_user, 0x89EDE0, 0);
    draw.write_global(draw.write_user, 0x89EDE8, 0);
}

}  // namespace velora::platform
