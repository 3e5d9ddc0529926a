/*
 * Works out how a car body meets a wall, in three steps that hand data on. calc_coli_wall_face
 * turns four corner points into a normal and points on the body's side; push_outpos_mat_obsolete
 * measures hit points against such a face, moves the body out and returns a mask of hits;
 * coli_set_obsolete takes a mask in that layout and averages the chosen hits into one contact
 * point. Both hit-list routines get their count from wall_hit_count, so bit 31 - i means the same
 * point in each.
 */
#include "vehicle/wall_contact.h"

#include "race/robot_dangle.h"
#include "vehicle/x87_vector.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace velora::driving {

namespace {

using platform::Dangle;
namespace VLR_UNITY_ID {

// Skips the count word: point 2 starts at byte 4 + 24 = 28.
CourseProbe hit_point(Bytes hits, std::int32_t i) {
    const std::size_t at = 4 + 12 * static_cast<std::size_t>(i);
    return {hits.f32(at), hits.f32(at + 4), hits.f32(at + 8)};
}

std::uint32_t float_bits(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

}  // namespace VLR_UNITY_ID
}  // namespace

// Keep the order z, y, x: rounded sums are not associative, so another order can change the last
// bit.
X87 dot(const CourseProbe& a, const CourseProbe& b) {
    return (X87(a.z) * X87(b.z) + X87(a.y) * X87(b.y)) + X87(a.x) * X87(b.x);
}

// Copies as integers, so NaN payloads and signed zeros survive. A view that is too short can fail
// after earlier words were written.
void copy3(Bytes dst, Bytes src) {
    for (std::size_t k = 0; k < 3; ++k) {
        const std::uint32_t w = src.u32(4 * k);
        dst.put32(4 * k, w);
    }
}

// A count of 0 or 0xFFFFFFFF (-1 as signed) becomes 1, so point 0 is still read and 16 bytes are
// needed; 32 points need 388.
std::int32_t wall_hit_count(Bytes hits) {
    std::int32_t n = hits.i32(0);
    if (n < 1) n = 1;
    if (n > wall::max_hits) n = wall::max_hits;
    hits.require(4 + 12 * static_cast<std::uint64_t>(n));
    return n;
}

void check_wall_matrix_push(const PcMatrixStack& stack) {
    // Added as unsigned because a signed overflow would be undefined.
    const std::int32_t next = static_cast<std::int32_t>(static_cast<std::uint32_t>(stack.depth) + 1u);
    if (next >= stack.limit) return;  // at the limit a push only counts
    if (stack.offset > std::numeric_limits<std::int64_t>::max() - 64)
        throw std::out_of_range("wall matrix push offset overflow");
    const std::int64_t above = stack.offset + 64;
    if (above < 0) throw std::out_of_range("wall matrix push precedes storage");
    // Called only for its range check; the result is dropped.
    slot(stack, above);
}

void calc_coli_wall_face(float x, float z, const std::array<Bytes, 4>& points) {
    for (const Bytes& p : points) p.require(12);
    auto read = [&](int i) { return read_vec(points[i], 0); };
    CourseProbe p0 = read(0), p1 = read(1), p2 = read(2), p3 = read(3);

    const float sx = p2.x + p3.x;
    const float sz = p2.z + p3.z;
    const float rx = p0.x + p1.x;
    const float rz = p0.z + p1.z;
    // Side of the line through the midpoints of edges P0-P1 and P2-P3. With P0, P1 at x = 0, P2,
    // P3 at x = 10 and all z = 0, a body at z = 5 gives 100, so d becomes (10, 0, 0) and the
    // normal (0, 0, 1), facing the body; at z = -5 both flip.
    const float test = (z * (sx - rx) - x * (sz - rz)) + (sz * rx - sx * rz) * 0.5f;
    if (test >= 0.0f) {
        p3 = p1;
        write_vec(points[3], 0, p3);
        p0 = p2;
        write_vec(points[0], 0, p0);
    }

    const CourseProbe d{p0.x - p3.x, p0.y - p3.y, p0.z - p3.z};
    write_vec(points[1], 0, d);
    const float l = x87_sqrt(X87(d.x * d.x + d.z * d.z)).stored();
    const float r = 1.0f / l;
    const CourseProbe normal{-d.z * r, 0.0f, d.x * r};
    write_vec(points[1], 0, normal);
    write_vec(points[2], 0, {p0.x + normal.x * 0.01f, 0.0f, p0.z + normal.z * 0.01f});
}

std::uint64_t push_outpos_mat_obsolete(Bytes physical, Bytes face, Bytes hits, const PcMatrixStack& stack) {
    using namespace VLR_UNITY_ID;
    physical.require(76);
    face.require(wall::face_bytes);
    const std::int32_t count = wall_hit_count(hits);

    const CourseProbe n = read_vec(face, 0);
    const CourseProbe a = read_vec(face, 12);
    const CourseProbe b = read_vec(face, 24);

    std::uint32_t mask = 0;
    X87 depth(0.0f);
    for (std::int32_t i = 0; i < count; ++i) {
        const CourseProbe w = pc_matrix_point(stack, hit_point(hits, i));
        const X87 in_front = dot(Dangle::sub(w, a), n);
        const X87 on_wall = dot(Dangle::sub(w, b), n);
        // Starting from 0, depth ignores points in front of B: distances 0.2, -0.3 and -0.1 give a
        // push of 0.3.
        if (on_wall < depth) depth = on_wall;
        if (in_front < X87(0.0f)) mask |= 1u << (31 - i);
    }

    const X87 push(std::fabs(depth.value));
    const CourseProbe t = read_vec(physical, 64);
    // Only the physical work moves; the stack's matrix keeps the old translation.
    write_vec(physical, 64,
              {(X87(n.x) * push + X87(t.x)).stored(), (X87(n.y) * push + X87(t.y)).stored(),
               (X87(n.z) * push + X87(t.z)).stored()});
    return mask | (std::uint64_t{float_bits(push.stored())} << 32);
}

bool coli_set_obsolete(Bytes physical, Bytes vector, Bytes hits, std::uint32_t mask, PcMatrixStack& stack,
                       Bytes out) {
    using namespace VLR_UNITY_ID;
    vector.require(12);
    out.require(12);
    const std::int32_t count = wall_hit_count(hits);
    check_wall_matrix_push(stack);
    if (physical.data == nullptr) Bytes::null_view();
    physical.require(60);

    const Bytes rotation = physical.sub(16, kRotationBytes);
    // Turning the vector into body axes once lets the hit points be used as stored.
    const CourseProbe v = pc_inverse_vector(rotation, read_vec(vector, 0));

    std::array<std::int32_t, wall::max_pairs> index{};
    std::array<float, wall::max_pairs> weight{};
    std::size_t pairs = 0;
    float total = 0.0f;
    for (std::int32_t i = 0; i < count; ++i) {
        if ((mask & (1u << (31 - i))) == 0) continue;
        const float d = dot(v, hit_point(hits, i)).stored();
        // Written as a negation so that a NaN is skipped too.
        if (!(d < 0.0f)) continue;
        if (pairs == wall::max_pairs)
            throw std::out_of_range("ColiSetObsolete exceeds original 12-hit local storage");
        index[pairs] = i;
        weight[pairs] = d;
        ++pairs;
        total += d;
    }

    CourseProbe point{};
    if (pairs != 0) {
        CourseProbe sum{};
        for (std::size_t k = 0; k < pairs; ++k) {
            const CourseProbe p = hit_point(hits, index[k]);
            sum.x += p.x * weight[k];
            sum.y += p.y * weight[k];
            sum.z += p.z * weight[k];
        }
        // The weights and total are all negative, so the signs cancel: x = 0 and 4 with weights -1
        // and -3 give -12 / -4 = 3.
        const float inverse = 1.0f / total;
        point = {sum.x * inverse, sum.y * inverse, sum.z * inverse};
    }

    pc_matrix_push(stack);
    pc_matrix_load_rotation(stack, rotation);
    // Written in body axes, without the rotation just loaded; with no pairs it is the zero point.
    write_vec(out, 0, point);
    pc_matrix_pop(stack);
    return pairs != 0;
}

}  // namespace velora::driving
