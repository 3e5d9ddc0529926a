// The game's small vector and matrix library on guest operands. Where the
// car code or the bridge already holds the one body of a routine, the member
// reads its operands, calls that body and writes its result back, so every
// caller of the address sees the same bits.
#include <cmath>
#include <cstring>

#include "bridge/d3dx_math.h"
#include "bridge/pc_matrix_angles.h"
#include "bridge/pc_matrix_stack.h"
#include "traffic/frame_blocks.h"
#include "traffic/traffic_frame.h"
#include "vehicle/camera.h"
#include "vehicle/x87_vector.h"

namespace velora::platform::traffic_module {

namespace {

using driving::CourseProbe;
using driving::X87;
namespace VLR_UNITY_ID {

constexpr u32 kSmallThreshold = 0x6281F0;  // single
constexpr u32 kProjectionFactor = 0x62806C;

using Scratch = ScratchBlock;

}  // namespace VLR_UNITY_ID
}  // namespace

X87 fild_u32(u32 u) {
    if (u < 0x80000000u) return X87(static_cast<double>(u));
    return X87(static_cast<double>(static_cast<std::int32_t>(u))) + X87(4294967296.0);
}

// One checked look-up for the whole vector; a vector across two mappings
// is read word by word.
CourseProbe T::vec(u32 v) const {
    CourseProbe out;
    try {
        std::memcpy(&out, memory->at(v, 12, false), 12);
    } catch (const PcRaceUnmapped&) {
        return {memory->f32(v), memory->f32(v + 4), memory->f32(v + 8)};
    }
    return out;
}

driving::PcMatrix16 T::mtx(u32 m) const {
    driving::PcMatrix16 out{};
    for (u32 i = 0; i < 16; ++i) out[i] = memory->f32(m + 4 * i);
    return out;
}

namespace {
namespace VLR_UNITY_ID {

void put_vec(PcRaceMemory& m, u32 at, const CourseProbe& v) {
    std::uint8_t* p = nullptr;
    try {
        p = m.at(at, 12, true);
    } catch (const PcRaceUnmapped&) {
        m.putf(at, v.x);
        m.putf(at + 4, v.y);
        m.putf(at + 8, v.z);
        return;
    }
    std::memcpy(p, &v, 12);
}

}  // namespace VLR_UNITY_ID
}  // namespace

void T::unit_40a060(u32 m) {
    for (u32 off : {56u, 52u, 48u, 44u, 36u, 32u, 28u, 24u, 16u, 12u, 8u, 4u}) memory->put32(m + off, 0);
    for (u32 off : {60u, 40u, 20u, 0u}) memory->put32(m + off, 0x3F800000);
}

void T::translation_4393a6(u32 m, float x, float y, float z) {
    for (u32 i = 0; i < 16; ++i) memory->put32(m + 4 * i, i % 5 == 0 ? 0x3F800000u : 0u);
    memory->putf(m + 48, x);
    memory->putf(m + 52, y);
    memory->putf(m + 56, z);
}

void T::mul_439394(u32 dst, u32 a, u32 b) {
    const driving::PcMatrix16 r = driving::pc_d3dx_matrix_multiply(mtx(a), mtx(b));
    for (u32 i = 0; i < 16; ++i) memory->putf(dst + 4 * i, r[i]);
}

void T::point_40a7d0(u32 dst, u32 p) {
    using namespace VLR_UNITY_ID;
    put_vec(*memory, dst, driving::pc_matrix_point(context->matrices, vec(p)));
}

void T::add_40ef10(u32 a, u32 b) {
    for (u32 c = 0; c < 12; c += 4) memory->putf(a + c, (X87(memory->f32(a + c)) + X87(memory->f32(b + c))).stored());
}

void T::sub_40ef70(u32 a, u32 b) {
    for (u32 c = 0; c < 12; c += 4) memory->putf(a + c, (X87(memory->f32(a + c)) - X87(memory->f32(b + c))).stored());
}

void T::add3_40ef40(u32 dst, u32 a, u32 b) {
    using namespace VLR_UNITY_ID;
    put_vec(*memory, dst, driving::add_vec_x87(vec(a), vec(b)));
}

void T::sub_40efa0(u32 dst, u32 a, u32 b) {
    using namespace VLR_UNITY_ID;
    put_vec(*memory, dst, driving::sub_vec_x87(vec(a), vec(b)));
}

// Component by component, each read and written before the next, as the
// game's routine goes: a destination that overlaps its source reads what
// the earlier components wrote.
void T::scale_40f050(u32 dst, u32 v, float s) {
    const X87 k(s);
    for (u32 c = 0; c < 12; c += 4) memory->putf(dst + c, (k * X87(memory->f32(v + c))).stored());
}

bool T::scale_to_40f080(u32 dst, u32 v, float s, double floor) {
    using namespace VLR_UNITY_ID;
    CourseProbe w = vec(v);
    if (!driving::scale_to_length_x87(w, s, floor)) return false;
    put_vec(*memory, dst, w);
    return true;
}

void T::blend_40f180(u32 dst, u32 a, u32 b, float s, float t) {
    using namespace VLR_UNITY_ID;
    const CourseProbe va = vec(a), vb = vec(b);
    const X87 S(s), U(t);
    const X87 p[3] = {S * X87(va.x), S * X87(va.y), S * X87(va.z)};
    const X87 q[3] = {U * X87(vb.x), U * X87(vb.y), U * X87(vb.z)};
    put_vec(*memory, dst, {(p[0] + q[0]).stored(), (p[1] + q[1]).stored(), (p[2] + q[2]).stored()});
}

X87 T::dot_40efd0(u32 a, u32 b) {
    const CourseProbe va = vec(a), vb = vec(b);
    return (X87(va.z) * X87(vb.z) + X87(va.y) * X87(vb.y)) + X87(va.x) * X87(vb.x);
}

X87 T::dot2_40f110(u32 v) {
    const CourseProbe w = vec(v);
    return (X87(w.x) * X87(w.x) + X87(w.y) * X87(w.y)) + X87(w.z) * X87(w.z);
}

X87 T::len_40f0e0(u32 v) { return driving::vector_length_ext(vec(v)); }

X87 T::dist_40f140(u32 a, u32 b) {
    const CourseProbe va = vec(a), vb = vec(b);
    const X87 dx = X87(va.x) - X87(vb.x), dy = X87(va.y) - X87(vb.y), dz = X87(va.z) - X87(vb.z);
    return driving::x87_sqrt((dz * dz + dx * dx) + dy * dy);
}

X87 T::unit_40eeb0(u32 v) {
    using namespace VLR_UNITY_ID;
    CourseProbe w = vec(v);
    const X87 length = driving::pc_unit_vector_40eeb0(w);
    // The body leaves the vector alone at or below the threshold; nothing is
    // written back then, so a read-only short vector never faults.
    if (length.value > 0.0001) put_vec(*memory, v, w);
    return length;
}

void T::cross_40eff0(u32 dst, u32 a, u32 b) {
    using namespace VLR_UNITY_ID;
    put_vec(*memory, dst, driving::cross_pc(vec(a), vec(b)));
}

void T::project_40f1f0(u32 dst, u32 a, u32 n) {
    using namespace VLR_UNITY_ID;
    put_vec(*memory, dst, driving::partial_vector_x87(vec(a), vec(n)));
}

float T::project_449860(u32 dst, u32 p, u32 o, u32 n) {
    using namespace VLR_UNITY_ID;
    const float e = image_f32(kSmallThreshold);
    const CourseProbe nv = vec(n);
    if (e > std::fabs(nv.x) && e > std::fabs(nv.y) && e > std::fabs(nv.z)) {
        if (dst != 0)
            for (u32 c = 0; c < 12; c += 4) memory->put32(dst + c, memory->u32(o + c));
        return 0.0f;
    }
    Scratch w(*this, 16);
    sub_40efa0(w.at, p, o);
    // The dot product stays on the x87 stack for the quotient: no single
    // rounding of its own (a dot past the single range still divides).
    const X87 d = dot_40efd0(w.at, n);
    const X87 nn = (X87(nv.x) * X87(nv.x) + X87(nv.y) * X87(nv.y)) + X87(nv.z) * X87(nv.z);
    const float k = (d / nn).stored();
    if (dst != 0) blend_40f180(dst, o, n, 1.0f, k);
    return k;
}

void T::project_449940(u32 p, u32 out, float sx, float sy) {
    using namespace VLR_UNITY_ID;
    Scratch block(*this, 16);
    put_vec(*memory, block.at, driving::pc_matrix_point(context->matrices, vec(p)));
    const CourseProbe q = vec(block.at);
    if (image_f32(kSmallThreshold) > std::fabs(q.z)) {
        memory->put32(out + 8, 0);
        memory->put32(out + 4, 0);
        memory->put32(out, 0);
        return;
    }
    const float k = image_f32(kProjectionFactor) / (0.0f - q.z);
    put_vec(*memory, out, {q.x * (sx * k), q.y * (sy * k), q.z});
}

void T::angles_449800(u32 out, u32 v) {
    const CourseProbe d = vec(v);
    memory->putf(out + 4, static_cast<float>(driving::x87_atan2(X87(d.x), X87(d.z))));
    const float h = d.z * d.z + d.x * d.x;
    const float m = driving::x87_sqrt(X87(h)).stored();
    memory->putf(out, static_cast<float>(-driving::x87_atan2(X87(d.y), X87(m))));
    memory->put32(out + 8, 0);
}

void T::euler_449640(u32 out, u32 m) {
    const std::array<float, 3> a = driving::pc_matrix_angles_449640(memory->bytes(m, 48));
    memory->putf(out + 8, a[2]);
    memory->putf(out, a[0]);
    memory->putf(out + 4, a[1]);
}

void T::euler_cur_449640(u32 out) {
    using namespace VLR_UNITY_ID;
    Scratch copy(*this, 64);
    driving::pc_matrix_get(context->matrices, memory->bytes(copy.at, 64));
    euler_449640(out, copy.at);
}

float T::lerp_449580(float a, float b, float t) { return driving::camera_angle_lerp_449580(a, b, t); }

void T::lerp_40f480(u32 dst, u32 a, u32 b, float t) {
    for (u32 c = 0; c < 12; c += 4) memory->putf(dst + c, lerp_449580(memory->f32(a + c), memory->f32(b + c), t));
}

}  // namespace velora::platform::traffic_module
