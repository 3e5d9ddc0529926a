// The physics of a movable course object: integration, forces at a point,
// contacts against a ground plane and the contact force. Each step keeps the
// rounding of the game's code: single precision where it stores between
// operations, the x87 rule where it keeps values on the unit's stack.
#include <cmath>

#include "bridge/course_probe.h"
#include "bridge/pc_matrix_stack.h"
#include "bridge/x87.h"
#include "thrill_chase/rigid_body.h"
#include "traffic/frame_blocks.h"
#include "traffic/traffic_frame.h"

namespace velora::platform::traffic_module {

namespace {

using driving::CourseProbe;
using driving::X87;
namespace VLR_UNITY_ID {

// These are addresses of singles in the game's image, read through image_f32 where they are
// needed, not the values themselves.
constexpr u32 kTimeStep = 0x7162C4;
constexpr u32 kLeastSpin = 0x5E0AB8;
constexpr u32 kOne = 0x62806C;
constexpr u32 kForceFactor = 0x628118;
constexpr u32 kLeastLever = 0x5A29E0;
constexpr u32 kDepthThreshold = 0x599430;
constexpr u32 kDegenerateNormal = 0x619A34;
constexpr u32 kPlaneDepth = 0x6281C0;

void put(const PcRaceMemory& m, u32 at, CourseProbe v) {
    m.putf(at, v.x);
    m.putf(at + 4, v.y);
    m.putf(at + 8, v.z);
}

float component(const CourseProbe& v, u32 c) { return c == 0 ? v.x : c == 1 ? v.y : v.z; }

}  // namespace VLR_UNITY_ID
}  // namespace

// Advances an awake body by one time step. The force and torque sums gathered by force_516f20 and
// force_516fa0 are consumed and then cleared here, so they must be added before the call. A body
// that is not awake returns early and keeps its sums.
void T::integrate_5170d0(u32 r) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    if (m.u32(r + body::kAwake) == 0) return;
    const float dt = image_f32(kTimeStep);
    const float inverse_mass = m.f32(r + body::kInverseMass);
    // c is a byte offset over x, y and z. Each operation is stored as a single to keep the
    // rounding. A force of 10, inverse mass 0.5, extra -1 and step 0.1 add 0.4 to the velocity.
    for (u32 c = 0; c < 12; c += 4) {
        float t = m.f32(r + body::kForce + c) * inverse_mass;
        t = t + m.f32(r + body::kExtraLinear + c);
        t = dt * t;
        m.putf(r + body::kVelocity + c, t + m.f32(r + body::kVelocity + c));
    }
    // Uses the velocity just updated, so this loop must follow the one above. The position is also
    // row 3 of the body matrix, so writing it moves the matrix as well.
    for (u32 c = 0; c < 12; c += 4)
        m.putf(r + body::kPosition + c, dt * m.f32(r + body::kVelocity + c) + m.f32(r + body::kPosition + c));
    const float mass = m.f32(r + body::kMass);
    for (u32 c = 0; c < 12; c += 4) m.putf(r + body::kMomentum + c, m.f32(r + body::kVelocity + c) * mass);
    for (u32 c = 0; c < 12; c += 4) {
        const float t = m.f32(r + body::kInverseInertia + c) * m.f32(r + body::kTorque + c) +
                        m.f32(r + body::kExtraAngular + c);
        m.putf(r + body::kSpin + c, dt * t + m.f32(r + body::kSpin + c));
    }

    // The spin's length is the turning rate. At or below the least spin the rotation is skipped,
    // which also keeps the division by w away from a body that hardly turns.
    const float w = len_40f0e0(r + body::kSpin).stored();
    if (image_f32(kLeastSpin) < w) {
        ScratchBlock block(*this, 16);
        const float inverse = image_f32(kOne) / w;
        const CourseProbe spin = vec(r + body::kSpin);
        put(m, block.at, {inverse * spin.x, inverse * spin.y, inverse * spin.z});
        const CourseProbe pivot = vec(r + body::kPivot);
        PushedMatrix pushed(*this, r + body::kMatrix);
        driving::PcMatrixStack& stack = context->matrices;
        // The turn is bracketed by moves of minus the pivot and plus the pivot, so the body turns
        // about a centre offset by the pivot instead of its matrix origin. Changing the order
        // would shift the body as it spins.
        driving::pc_matrix_translate_vector(stack, {0.0f - pivot.x, 0.0f - pivot.y, 0.0f - pivot.z});
        driving::pc_matrix_rotate_axis(stack, vec(block.at), dt * w);
        driving::pc_matrix_translate_vector(stack, pivot);
        // The result has to be read back while the pushed matrix is still on top of the stack. All
        // 64 bytes are replaced, the position row included.
        driving::pc_matrix_get(stack, m.bytes(r + body::kMatrix, 64));
    }
    // The inertia is one value for each axis, so the angular momentum is a plain product by
    // component, taken from the new spin.
    for (u32 c = 0; c < 12; c += 4)
        m.putf(r + body::kAngular + c, m.f32(r + body::kInertia + c) * m.f32(r + body::kSpin + c));
    // 24 bytes cover the extra linear and the extra angular terms, which lie next to each other.
    // Left standing, they would act again in the next step.
    for (u32 c = 0; c < 24; c += 4) m.put32(r + body::kExtraLinear + c, 0);
    for (u32 c = 0; c < 12; c += 4) m.put32(r + body::kForce + c, 0);
    for (u32 c = 0; c < 12; c += 4) m.put32(r + body::kTorque + c, 0);
}

namespace {
namespace VLR_UNITY_ID {

// Both forces at a point: F += f; τ += q × (g in the body frame), with q the
// point in the body frame, lifted by the pivot's y when asked.
void push_at(T& t, u32 r, u32 f, u32 g, u32 p, bool pivot) {
    // The block holds the point at +0, the turned force at +12 and their cross product at +24. The
    // linear sum stays in the world frame while the torque is summed in the body frame, as
    // integrate_5170d0 expects.
    const PcRaceMemory& m = *t.memory;
    t.add_40ef10(r + body::kForce, f);
    ScratchBlock block(t, 48);
    PushedMatrix pushed(t, r + body::kMatrix);
    CourseProbe q = driving::pc_matrix_inverse_point(t.context->matrices, t.vec(p));
    if (pivot) q.y = m.f32(r + body::kPivot + 4) + q.y;
    put(m, block.at, q);
    put(m, block.at + 12, driving::pc_matrix_inverse_vector(t.context->matrices, t.vec(g)));
    t.cross_40eff0(block.at + 24, block.at, block.at + 12);
    t.add_40ef10(r + body::kTorque, block.at + 24);
}

}  // namespace VLR_UNITY_ID
}  // namespace

// One force serves for both the push and the torque, and the point is lifted by the pivot.
void T::force_516f20(u32 r, u32 f, u32 p) { using namespace VLR_UNITY_ID; push_at(*this, r, f, f, p, true); }

// Push and torque may come from different forces, and the point is taken as it is, without the
// pivot.
void T::force_516fa0(u32 r, u32 f, u32 g, u32 p) { using namespace VLR_UNITY_ID; push_at(*this, r, f, g, p, false); }

// Tests the body's points against the plane record, returns a mask of those below the top and
// writes the greatest depth to out. It also fills the table's world points, which
// contact_point_517a40 reads, so it has to run first.
u32 T::contact_517770(u32 r, u32 plane, u32 table, u32 out, u32 flag) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    PushedMatrix pushed(*this, r + body::kMatrix);
    const u32 count = m.u32(table + body::points::kCount);
    for (u32 i = 0; i < count; ++i)
        put(m, table + body::points::kWorld + 12 * i,
            driving::pc_matrix_point(context->matrices, vec(table + body::points::kLocal + 12 * i)));

    ScratchBlock block(*this, 32);
    const u32 h = block.at, h2 = block.at + 16;
    u32 mask = 0, bit = 1;
    float o = 0.0f;
    const CourseProbe top = vec(plane + body::plane::kTop), bottom = vec(plane + body::plane::kBottom);
    for (u32 i = 0; i < count; ++i) {
        const CourseProbe w = vec(table + body::points::kWorld + 12 * i);
        put(m, h, {w.x - top.x, w.y - top.y, w.z - top.z});
        put(m, h2, {w.x - bottom.x, w.y - bottom.y, w.z - bottom.z});
        const float d = dot_40efd0(h, plane + body::plane::kNormal).stored();
        const float d2 = dot_40efd0(h2, plane + body::plane::kNormal).stored();
        // The top decides contact and the bottom measures depth. With an upward normal, top at 10
        // and bottom at 9, a point at 9.5 sets its bit but adds no depth, while one at 8.7 gives
        // 0.3.
        if (d < 0.0f) {
            mask |= bit;
            if (o > d2) o = d2;
        }
        bit <<= 1;  // past 32 points the bit is gone, as the 32-bit shift loses it
    }
    const float depth = std::fabs(o);
    // Bit 0 of flag asks for the body to be lifted out along the normal by the depth. Only the
    // position in the record moves; the world points in the table keep their places from before
    // the lift.
    if ((flag & 1u) != 0) {
        const CourseProbe n = vec(plane + body::plane::kNormal);
        for (u32 c = 0; c < 3; ++c) {
            const u32 a = r + body::kPosition + 4 * c;
            m.putf(a, (X87(depth) * X87(component(n, c)) + X87(m.f32(a))).stored());
        }
    }
    pushed.pop();
    m.putf(out, depth);
    return mask;
}

// Finds one contact point for the selected points: their average in world space, weighted by how
// far each lies against the normal. Returns 0 with a zero vector when none qualifies.
u32 T::contact_point_517a40(u32 r, u32 plane, u32 table, u32 mask, u32 out) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    ScratchBlock block(*this, 256);
    {
        // Turning the normal into the body frame once lets the loop use the local points directly.
        PushedMatrix pushed(*this, r + body::kMatrix);
        put(m, block.at, driving::pc_matrix_inverse_vector(context->matrices, vec(plane + body::plane::kNormal)));
    }
    // Entries (point, depth) follow the normal and the lever in the block;
    // only the 32 bits of the mask can select points.
    const u32 q = block.at + 16, entries = block.at + 32;
    const float pivot_y = m.f32(r + body::kPivot + 4);
    const float threshold = image_f32(kDepthThreshold);
    const u32 count = m.u32(table + body::points::kCount);
    u32 k = 0;
    float sum = 0.0f;
    // The bound of 32 keeps the shift within the mask's width. The table's limit of 26 points
    // needs 208 bytes of entries after the 32-byte head, which fits the 256-byte block.
    for (u32 j = 0; j < count && j < 32; ++j) {
        if (((mask >> j) & 1u) == 0) continue;
        const CourseProbe local = vec(table + body::points::kLocal + 12 * j);
        put(m, q, {local.x, pivot_y + local.y, local.z});
        const X87 d = dot_40efd0(block.at, q);
        // The comparison uses the unrounded product; only the stored weight and the sum are
        // rounded to singles.
        if (d.value < static_cast<double>(threshold)) {
            m.put32(entries + 8 * k, j);
            m.putf(entries + 8 * k + 4, d.stored());
            ++k;
            sum = sum + d.stored();
        }
    }
    put(m, out, {0.0f, 0.0f, 0.0f});
    if (k == 0) return 0;
    CourseProbe o{};
    // Weights of -2 at x 3 and -1 at x 6 sum to -3 and give -12, so x becomes 4, nearer to the
    // heavier point. The shared sign cancels in the division.
    for (u32 e = 0; e < k; ++e) {
        const u32 j = m.u32(entries + 8 * e);
        const float d = m.f32(entries + 8 * e + 4);
        const CourseProbe w = vec(table + body::points::kWorld + 12 * j);
        o = {d * w.x + o.x, d * w.y + o.y, d * w.z + o.z};
    }
    const float s = image_f32(kOne) / sum;
    put(m, out, {s * o.x, s * o.y, s * o.z});
    return 1;
}

// Works out the force answering a contact at world point x: the momentum there, split into a part
// along the plane's normal and a tangent part limited by friction, each turned against the motion.
void T::impulse_517d90(u32 r, u32 plane, u32 x, u32 out) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    ScratchBlock block(*this, 64);
    const u32 q = block.at, rot = block.at + 16, e = block.at + 32, tangent = block.at + 48;
    const float k = image_f32(kForceFactor);
    {
        PushedMatrix pushed(*this, r + body::kMatrix);
        CourseProbe qv = driving::pc_matrix_inverse_point(context->matrices, vec(x));
        qv.y = m.f32(r + body::kPivot + 4) + qv.y;
        put(m, q, qv);
        const float u = len_40f0e0(q).stored();
        const float a = len_40f0e0(r + body::kAngular).stored();
        const float least = image_f32(kLeastLever);
        CourseProbe rv{};
        // With a very short lever or hardly any angular momentum the turning share stays zero,
        // which avoids dividing by u and normalising a vanishing cross product.
        if (!(least > u || least > a)) {
            cross_40eff0(rot, r + body::kAngular, q);
            rv = driving::pc_normalize_vector_40ef00(vec(rot));
            const float s = (a / u) * k;
            rv = {s * rv.x, s * rv.y, s * rv.z};
            // Back to world space while the body matrix is still pushed, because the linear
            // momentum added below is in world space.
            rv = driving::pc_matrix_vector(context->matrices, rv);
        }
        put(m, rot, rv);
    }
    put(m, e, vec(rot));
    add_40ef10(e, r + body::kMomentum);
    const float s2 = k / image_f32(kTimeStep);
    CourseProbe ev = vec(e);
    ev = {s2 * ev.x, s2 * ev.y, s2 * ev.z};
    put(m, e, ev);
    const float big_u = dot_40efd0(plane + body::plane::kNormal, e).stored();
    const CourseProbe n = vec(plane + body::plane::kNormal);
    // Adding 0.0 turns a -0.0 into +0.0, as the game's sum does.
    CourseProbe tv{(n.x * big_u - ev.x) + 0.0f, (n.y * big_u - ev.y) + 0.0f, (n.z * big_u - ev.z) + 0.0f};
    put(m, tangent, tv);
    // The tangent part may not exceed friction times the normal part. With a normal part of -10
    // and friction 0.5 the limit is 5, so a tangent of length 8 is scaled by 0.625 and keeps its
    // direction. A zero tangent never reaches the division.
    const float limit = (X87(std::fabs(big_u)) * X87(m.f32(r + body::kFriction))).stored();
    const float t = len_40f0e0(tangent).stored();
    if (limit < t) {
        const float rho = limit / t;
        tv = {rho * tv.x, rho * tv.y, rho * tv.z};
    }
    // Restitution adds to the plain stop: a normal part of -8 with restitution 0.25 gives 10 along
    // the normal.
    const float s3 = (m.f32(r + body::kRestitution) + image_f32(kOne)) * (0.0f - big_u);
    put(m, out, {tv.x + s3 * n.x, tv.y + s3 * n.y, tv.z + s3 * n.z});
}

// Builds the plane record under point p. Returns 0 and leaves the record alone when no segment is
// found. On the corner path below, p itself is changed: its y stays lowered on return.
u32 T::ground_plane_4a92e0(u32 p, u32 plane) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    ScratchBlock block(*this, 64);
    const u32 d = block.at;
    const u32 ct = call(0x43EB60, {0x100, p, d + 0, d + 8, d + 4});
    const u32 segment = m.u32(d + 0);
    if (segment == 0xFFFFFFFFu) return 0;
    call(0x43D1D0, {segment, ct, d + 0x0C, d + 0x18, d + 0x24, d + 0x30});
    // For these type bits the called routine supplies bottom, normal and top itself, so the corner
    // calculation is skipped.
    if ((m.u32(d + 4) & 0x10F4060u) != 0) {
        call(0x502E20, {m.u32(p), m.u32(p + 8), d + 0x18, d + 0x0C, d + 0x30, d + 0x24});
        put(m, plane + body::plane::kBottom, vec(d + 0x18));
        put(m, plane + body::plane::kNormal, vec(d + 0x0C));
        put(m, plane + body::plane::kTop, vec(d + 0x30));
        return 1;
    }
    const CourseProbe a = vec(d + 0x0C), b = vec(d + 0x18), c = vec(d + 0x24);
    const X87 ux = X87(b.x) - X87(a.x), vx = X87(c.x) - X87(b.x);
    const X87 uy = X87(b.y) - X87(a.y), vy = X87(c.y) - X87(b.y);
    const X87 uz = X87(b.z) - X87(a.z), vz = X87(c.z) - X87(b.z);
    // The sign follows the order of the corners: (0,0,0), (1,0,0), (1,0,1) give (0,1,0). Swapping
    // two corners would turn the plane over.
    CourseProbe n{(uz * vy - uy * vz).stored(), (ux * vz - uz * vx).stored(), (uy * vx - ux * vy).stored()};
    put(m, plane + body::plane::kNormal, n);
    const X87 l2 = (X87(n.x) * X87(n.x) + X87(n.y) * X87(n.y)) + X87(n.z) * X87(n.z);
    // A squared length equal to the image's degenerate value leaves the normal unscaled instead of
    // dividing by its root. The loop indexes from plane itself, which relies on the normal being
    // at offset 0.
    if (l2.value != static_cast<double>(image_f32(kDegenerateNormal))) {
        const X87 inverse = X87(image_f32(kOne)) / driving::x87_sqrt(l2);
        for (u32 i = 0; i < 3; ++i) m.putf(plane + 4 * i, (inverse * X87(m.f32(plane + 4 * i))).stored());
    }
    // The top must be copied before p is lowered, since the bottom is the same point moved down by
    // the plane depth.
    put(m, plane + body::plane::kTop, vec(p));
    m.putf(p + 4, m.f32(p + 4) - image_f32(kPlaneDepth));
    put(m, plane + body::plane::kBottom, vec(p));
    return 1;
}

}  // namespace velora::platform::traffic_module
