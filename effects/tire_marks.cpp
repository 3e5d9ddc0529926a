// Tyre marks: strips of quads from wheel contact to wheel contact, in three
// ring buffers by mark kind, which the display draws whole.
#include "effects/particle_families.h"

#include "effects/effects_local.h"
#include "vehicle/x87_vector.h"

#include <array>

namespace velora::platform {

using driving::CourseProbe;
using driving::X87;
using namespace particles;

namespace particles_detail {

namespace {

using effects_local::load_vec;

// Lays tyre marks for the player car's four wheels. Each wheel has a 40-byte state: a running
// flag, a texture coordinate, the last alpha, the last left and right edge points and the mark
// kind. tire_mark_req_41fb50 compares each contact with that state and has tire_mark_quad_41fdd0
// join the saved edge to the new one, writing the quad into the ring of its kind.
// tire_mark_init_41fb10 must come first, since it blanks the rings and the states.
constexpr std::uint32_t kWheelStates = 0x9174D8;
// This window and the quad window are mapped at the same time while a quad is built. The quad
// takes 144 bytes from 0x7FFF0400, so it ends below this address.
constexpr std::uint32_t kNewEdge = 0x7FFF0500;
constexpr std::uint32_t kQuadWindow = 0x7FFF0400;
constexpr std::uint32_t kVertexBytes = 24;
constexpr std::uint32_t kQuadBytes = 6 * kVertexBytes;

void store_vec(const PcRaceMemory& m, std::uint32_t a, const CourseProbe& v) {
    m.putf(a, v.x);
    m.putf(a + 4, v.y);
    m.putf(a + 8, v.z);
}

std::uint32_t edge_colour(float alpha) {
    // Alpha goes into the top byte over white: 0.5 gives 127, so 0x7FFFFFFF. The value is not
    // clamped, so callers must keep it within 0 to 1.
    return (static_cast<std::uint32_t>(trunc32(X87(alpha) * X87(255.0f))) << 24) | 0xFFFFFFu;
}

}  // namespace

void tire_mark_setup_486220(P& p) {
    PcRaceMemory& m = p.memory;
    static constexpr std::uint32_t kEntries[3] = {39, 40, 41};
    for (std::uint32_t k = 0; k < 3; ++k) {
        const std::uint32_t record = kTireMarks + 20 * k;
        // Ring record: next index at +0, capacity in quads at +8, vertex buffer at +12, texture at
        // +16. The product is taken in 64 bits so that a large capacity cannot wrap.
        const std::uint64_t vertices = std::uint64_t{m.u32(record + 8)} * 6;
        std::uint32_t v = m.u32(record + 12);
        // A capacity that outruns the buffer's mapping stops at the map's
        // refusal.
        for (std::uint64_t i = 0; i < vertices; ++i, v += kVertexBytes) {
            // All corners at one point make quads with no area, so unused slots show nothing
            // although the whole ring is drawn.
            put_vec(p, v, 0.0f, 0.0f, 0.0f);
            m.put32(v + 12, 0xFFFFFFFFu);
            m.putf(v + 16, 0.0f);
            m.putf(v + 20, 0.0f);
        }
        m.put32(record + 16, texture_list_entry(p, kEntries[k]));
    }
}

void tire_mark_init_41fb10(P& p) {
    tire_mark_setup_486220(p);
    for (std::uint32_t j = 0; j < 96; ++j) {
        const std::uint32_t s = kWheelStates + 40 * j;
        // Clears the flag, texture coordinate, alpha and kind; the saved edge points in words 3 to
        // 8 are left alone.
        for (std::uint32_t w : {0u, 1u, 2u, 9u}) p.memory.put32(s + 4 * w, 0);
    }
}

float tire_mark_quad_41fdd0(P& p, std::uint32_t last_edge, std::uint32_t kind, float v, float new_alpha,
                                    float last_alpha, std::uint32_t new_edge) {
    PcRaceMemory& m = p.memory;
    const CourseProbe ol = load_vec(m, last_edge), orr = load_vec(m, last_edge + 12);
    const CourseProbe l = load_vec(m, new_edge), r = load_vec(m, new_edge + 12);
    const X87 dx = X87(l.x) - X87(ol.x), dy = X87(l.y) - X87(ol.y), dz = X87(l.z) - X87(ol.z);
    const X87 length = driving::x87_sqrt((dx * dx + dz * dz) + dy * dy);
    // The texture advances by half the length of the left side, one repeat per two units.
    const float vl = (X87(v) + length * X87(0.5f)).stored();
    const std::uint32_t fresh = edge_colour(new_alpha), old = edge_colour(last_alpha);
    const X87 h = m.f32(0x750078);

    std::array<std::uint8_t, kQuadBytes> block{};
    const ScratchWindow window(m, kQuadWindow, block.data(), block.size());
    struct Corner {
        CourseProbe point;
        std::uint32_t colour;
        float u, v;
    };
    // Two triangles sharing the diagonal from the new left point to the old right one. The new
    // edge carries the new alpha and the old edge the previous one, so the mark fades along its
    // length.
    const Corner corners[6] = {{l, fresh, 0.0f, v},    {r, fresh, 1.0f, v},  {orr, old, 1.0f, vl},
                               {l, fresh, 0.0f, v},    {orr, old, 1.0f, vl}, {ol, old, 0.0f, vl}};
    for (std::uint32_t i = 0; i < 6; ++i) {
        const std::uint32_t a = kQuadWindow + kVertexBytes * i;
        const Corner& c = corners[i];
        // Raised by h above the contact height.
        put_vec(p, a, c.point.x, (X87(c.point.y) + h).stored(), c.point.z);
        m.put32(a + 12, c.colour);
        m.putf(a + 16, c.u);
        m.putf(a + 20, c.v);
    }
    // Bit 0 makes this a one-time setup: the first quad stores the frame number modulo 3 and later
    // ones leave it.
    if ((m.u32(0x82E7BC) & 1u) == 0) {
        m.put32(0x82E7B8, m.u32(kFrameWord) % 3u);
        m.put32(0x82E7BC, m.u32(0x82E7BC) | 1u);
    }
    const std::uint32_t record = kTireMarks + 20 * kind;
    const std::uint32_t capacity = m.u32(record + 8);
    // With no room for a quad the quad is built and dropped; the index stays.
    if (capacity != 0) {
        const std::uint32_t index = m.u32(record);
        p.copy(m.u32(record + 12) + index * kQuadBytes, kQuadWindow, kQuadBytes / 4);
        const std::uint32_t next = index + 1;
        // Wraps to 0 at capacity, so new quads then overwrite the oldest.
        m.put32(record, next == capacity ? 0u : next);
    }
    // Returns only the fraction, which keeps the coordinate small: v = 0.75 and a length of 1.5
    // give 1.5, and 0.5 is returned.
    return (X87(vl) - X87(trunc32(X87(vl)))).stored();
}

void tire_mark_req_41fb50(P& p) {
    PcRaceMemory& m = p.memory;
    const std::uint32_t work = player_work(p);
    const std::uint32_t car_data = m.u32(work + 692);
    for (std::uint32_t i = 0; i < 4; ++i) {
        const std::uint32_t w = wheel_entry(0, i);
        const std::uint32_t s = kWheelStates + 40 * i;
        const CourseProbe contact = load_vec(m, w + 4);
        const CourseProbe previous = load_vec(m, w + 28);
        const CourseProbe normal = load_vec(m, w + 16);
        const CourseProbe last = load_vec(m, s + 12);
        const float d = hyp(X87(contact.z) - X87(last.z), X87(contact.y) - X87(last.y), X87(contact.x) - X87(last.x));

        const CourseProbe motion = driving::sub_vec_x87(contact, previous);
        CourseProbe side{(X87(motion.y) * X87(normal.z) - X87(motion.z) * X87(normal.y)).stored(),
                         (X87(motion.z) * X87(normal.x) - X87(motion.x) * X87(normal.z)).stored(),
                         (X87(motion.x) * X87(normal.y) - X87(motion.y) * X87(normal.x)).stored()};
        const float width = m.f32(car_data + (i < 2 ? 3040 : 3116));
        // Motion crossed with the road normal points sideways; it is scaled to half the tyre
        // width. Motion along +z over a flat road with width 0.2 gives a left point 0.1 towards
        // -x.
        side = driving::r032_normalize_scale(side, (X87(width) * X87(0.5f)).stored());
        const CourseProbe left = driving::add_vec_x87(contact, side);
        const CourseProbe right = driving::sub_vec_x87(contact, side);

        // Too short a move leaves the state untouched, so distance builds up over frames until one
        // quad covers it.
        if (!(d > m.f32(0x750070))) continue;
        const std::uint32_t f = m.u32(w + 64);
        std::uint32_t kind = 0;
        bool marking = false;
        if ((f & 0xC02u) != 0) {
            // The first matching flag group wins. Kind 0 marks only when the wheel's bit is set;
            // kinds 1 and 2 mark whenever their flags are present.
            marking = ((m.u32(kWheelBitsMarks) >> i) & 1u) != 0;
        } else if ((f & 0x8004u) != 0) {
            kind = 1;
            marking = true;
        } else if ((f & 0x18u) != 0) {
            kind = 2;
            marking = true;
        }

        std::array<std::uint8_t, 24> edge{};
        {
            const ScratchWindow window(m, kNewEdge, edge.data(), edge.size());
            store_vec(m, kNewEdge, left);
            store_vec(m, kNewEdge + 12, right);
            const bool running = m.u32(s) != 0;
            // The kind must equal the one saved by the previous step. A change of kind therefore
            // closes the old strip here, and the new one starts a step later.
            if (marking && (m.u32(work + 4) & 0xC000u) != 0 && kind == m.u32(s + 36)) {
                if (!running) {
                    // The first step of a strip draws nothing. It only records an edge with alpha
                    // 0, from which the next quad fades in.
                    m.put32(s, 1);
                    m.putf(s + 8, 0.0f);
                    m.putf(s + 4, d);
                } else {
                    const float alpha = m.f32(0x750074);
                    m.putf(s + 4, tire_mark_quad_41fdd0(p, s + 12, kind, m.f32(s + 4), alpha, m.f32(s + 8), kNewEdge));
                    m.putf(s + 8, alpha);
                }
            } else {
                // The closing quad is the strip's last: it fades out in the
                // strip's own ring (its kind, not the one that ended it).
                if (running)
                    m.putf(s + 4, tire_mark_quad_41fdd0(p, s + 12, m.u32(s + 36), m.f32(s + 4), 0.0f, m.f32(s + 8),
                                                        kNewEdge));
                else
                    m.putf(s + 4, d);
                m.put32(s, 0);
                m.putf(s + 8, 0.0f);
            }
        }
        // Saved only after the quad is built, because the quad reads the previous edge from this
        // same place.
        store_vec(m, s + 12, left);
        store_vec(m, s + 24, right);
        m.put32(s + 36, kind);
    }
    // The bits are consumed once per call, even for wheels skipped by the distance test.
    m.put32(kWheelBitsMarks, 0);
}

}  // namespace particles_detail

}  // namespace velora::platform
