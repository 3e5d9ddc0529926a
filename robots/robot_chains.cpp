// The swing chains: a damped point integration under a small constant
// gravity, each joint's stiffness toward the chain's rest direction, an
// external force, collision spheres and a maximum link length.
#include "robots/robot_chains.h"

#include <stdexcept>

#include "bridge/pc_matrix_angles.h"
#include "bridge/pc_matrix_stack.h"
#include "race/robot_dangle.h"
#include "robots/robot_work.h"
#include "robots/robots_local.h"

namespace velora::platform {
namespace {

using robots_local::probe;
using robots_local::put;
using robots_local::square;

using driving::CourseProbe;
using driving::X87;
using u32 = std::uint32_t;

constexpr float kGravity = 0.0027222f;
// One bit per robot slot: init sets it, and the next control pass lays the chains out afresh and
// clears it.
constexpr u32 kMask = 0x85A710;
// Zero lets all robots swing; otherwise it holds the one permitted slot plus 1, so 3 means slot 2.
constexpr u32 kSolo = 0x85A714;
constexpr u32 kForce = 0x85A720;
// The next free joint matrix. Init starts it at the robot's 2048-byte area, room for 32 matrices
// of 64 bytes shared by all its chains.
constexpr u32 kNextSlot = 0x85DE60;
// Sphere lists lie 112 bytes apart: three 28-byte entries and the ending zero word fit, a fourth
// entry would push that word into the next list.
constexpr u32 kScratch = 0x857900;
constexpr u32 kJointLists = 0x7136D0;
// A joint holds its link length at 0, position at 4, velocity at 16, the following link's length
// at 28, matrix address at 32, stiffness at 36 and sphere list at 40.
constexpr u32 kJointBytes = 44;

// The swing data of the robot's character, 0 for none.
u32 swing_data(const PcRaceMemory& m, u32 work) {
    const u32 kind = m.u32(work + 8);
    return m.u32(m.u32(0x82F388 + 4 * kind) + 28);
}

// The robot's bit of the placement mask; a slot word past 31 has none.
u32 slot_bit(u32 slot) { return slot < 32 ? 1u << slot : 0u; }

// Sixteen records of 32 bytes per robot, so robot 1's chain 2 lies 512 + 64 = 576 bytes in. A
// record holds its definition at 0, the link table at 4, joint count at 8, joints at 12 and the
// external force at 20.
u32 chain_record(const PcRaceMemory& m, u32 work, u32 i) { return kRobotChainRecords + 512 * m.u32(work) + 32 * i; }

// Runs the chains on the context's matrix stack. Both placing and stepping expect the bone's
// matrix on top, and take the anchor and rest direction from it.
class Dangles {
public:
    explicit Dangles(PcRaceContext& x) : ctx(x), m(x.memory), s(x.matrices) {}

    // (0, -g, 0) - u (uy g), u the unit vector from b to a.
    CourseProbe droop_5223b0(const CourseProbe& a, const CourseProbe& b) {
        // u enters twice, so swapping a and b changes nothing. A level link gives (0, -g, 0) and a
        // vertical one (0, -2g, 0).
        CourseProbe u = Dangle::sub(a, b);
        driving::pc_unit_vector_40eeb0(u);
        const float k = (X87(u.y) * X87(kGravity)).stored();
        return Dangle::sub({0.0f, -kGravity, 0.0f}, Dangle::scale(u, k));
    }

    // The rest direction: the current matrix turned z, y, x by the angles.
    void rest_turn(u32 g) {
        // Turns the top matrix in place; a caller that still needs the unturned one must push
        // first.
        driving::pc_matrix_rotate_z(s, m.f32(g + 32));
        driving::pc_matrix_rotate_y(s, m.f32(g + 28));
        driving::pc_matrix_rotate_x(s, m.f32(g + 24));
    }

    // Lays the joints out in a straight line at rest, without velocity, then runs twenty steps so
    // the chain has settled before it is shown.
    void place_522810(u32 c) {
        const u32 g = m.u32(c);
        if (g == 0 || m.u32(c + 4) == 0) return;
        const u32 joints = m.u32(c + 12);
        const u32 count = m.u32(c + 8);
        m.put32(0x85DE50, joints);
        m.put32(0x85DE54, g);
        driving::pc_matrix_push(s);
        // The anchor is a point in the bone's own frame, so it is taken before the rest turn
        // changes the matrix.
        const CourseProbe anchor = driving::pc_matrix_point(s, probe(m, g + 12));
        put(m, joints + 4, anchor);
        put(m, joints + 16, {0.0f, 0.0f, 0.0f});
        rest_turn(g);
        const CourseProbe r = driving::pc_matrix_vector(s, {1.0f, 0.0f, 0.0f});
        const CourseProbe v{r.x, (X87(r.y) - X87(kGravity)).stored(), r.z};
        const float length = driving::x87_sqrt(square(v)).stored();
        CourseProbe at = anchor;
        for (u32 j = 1; j < count; ++j) {
            const u32 joint = joints + kJointBytes * j;
            // Each joint goes one link length beyond the previous: links of 2 and 3 put the joints
            // 2 and 5 from the anchor. With almost no direction to follow, they stay on the
            // anchor.
            if (length > 0.0001f) at = Dangle::add(at, Dangle::scale(v, (X87(m.f32(joint)) / X87(length)).stored()));
            put(m, joint + 4, at);
            put(m, joint + 16, {0.0f, 0.0f, 0.0f});
        }
        driving::pc_matrix_pop(s);
        for (int i = 0; i < 20; ++i) {
            // A step leaves the top matrix at the chain's tip, so each one gets its own copy of
            // the bone's matrix.
            driving::pc_matrix_push(s);
            step_522620(c);
            driving::pc_matrix_pop(s);
        }
    }

    // Moves the joints from root to tip, then builds their matrices from the final positions. A
    // record without a definition or link table is left alone, which is how a reset chain is
    // skipped.
    void step_522620(u32 c) {
        const u32 g = m.u32(c);
        if (g == 0 || m.u32(c + 4) == 0) return;
        const u32 joints = m.u32(c + 12);
        const u32 count = m.u32(c + 8);
        driving::pc_matrix_push(s);  // 1
        // Joint 0 is pinned to the bone and never integrated; the loops start at 1.
        put(m, joints + 4, driving::pc_matrix_point(s, probe(m, g + 12)));
        rest_turn(g);
        const CourseProbe r = driving::pc_matrix_vector(s, {1.0f, 0.0f, 0.0f});
        const CourseProbe force = probe(m, c + 20);
        for (u32 j = 1; j < count; ++j) {  // 2
            const u32 joint = joints + kJointBytes * j;
            CourseProbe p = probe(m, joint + 4);
            CourseProbe v = probe(m, joint + 16);
            const CourseProbe old = p;
            CourseProbe f{0.0f, 0.0f, 0.0f};
            // The tip has no following joint, so it feels only its own link's droop. For the
            // others, the next joint's position is still that of the previous step, while the one
            // before has already moved.
            if (j != count - 1) f = droop_5223b0(p, probe(m, joint + kJointBytes + 4));
            f = Dangle::add(f, droop_5223b0(p, probe(m, joint - kJointBytes + 4)));
            f = Dangle::add(f, force);
            v = Dangle::add(v, f);
            v = Dangle::add(v, Dangle::scale(r, m.f32(joint + 36)));
            p = Dangle::add(p, v);
            if (m.u32(0x85DE58) != 0)
                throw std::logic_error("rob dangle: 722C60 sphere list (85DE58 is never set by the EXE)");
            // A shared list, when set, replaces the list of every joint.
            const u32 shared = m.u32(0x85DE5C);
            const u32 list = shared != 0 ? shared : m.u32(joint + 40);
            if (list == 0x722C60)
                throw std::logic_error("rob dangle: 722C60 sphere list (85DE58 is never set by the EXE)");
            if (list != 0) {
                // Type 0 ends the list; entries of types other than 1 are passed over.
                for (u32 e = list;; e += 28) {
                    const u32 type = m.u32(e);
                    if (type == 0) break;
                    if (type != 1) continue;
                    const CourseProbe centre = probe(m, e + 4);
                    const float radius = m.f32(e + 16);
                    const CourseProbe d = Dangle::sub(p, centre);
                    const X87 d2 = square(d);
                    if (d2.value < (X87(radius) * X87(radius)).value) {
                        // Pushes the point out to the surface along its line from the centre: at
                        // distance 1 in a sphere of radius 2, k is 2.
                        const float k = (X87(radius) / driving::x87_sqrt(d2)).stored();
                        p = Dangle::add(centre, Dangle::scale(d, k));
                    }
                }
            }
            // The limit works on the stored position, so p is written first and read back after.
            // Running it after the spheres lets the link length win over a collision.
            put(m, joint + 4, p);
            pc_limit_401790(m, joint + 4, joint - kJointBytes + 4, m.f32(joint));
            p = probe(m, joint + 4);
            // Velocity is the distance really covered, not the one asked for: a move of 0.5 cut
            // back to 0.2 carries only 0.2 into the next step.
            put(m, joint + 16, Dangle::sub(p, old));
        }
        driving::pc_matrix_pop(s);
        // This part works on the caller's matrix without a push, so it returns with the top moved
        // along the chain.
        driving::pc_matrix_translate_vector(s, probe(m, g + 12));  // 3: the joints' matrices
        rest_turn(g);
        for (u32 j = 1; j < count; ++j) {
            const u32 joint = joints + kJointBytes * j;
            const CourseProbe q = driving::pc_matrix_inverse_point(s, probe(m, joint + 4));
            // The z turn brings the joint over the x axis and the y turn then points x straight at
            // it. For q = (0, 2, 0) that is a quarter turn about z and none about y.
            driving::pc_matrix_rotate_z(s, static_cast<float>(driving::x87_atan2(X87(q.y), X87(q.x))));
            const X87 flat = driving::x87_sqrt(X87(q.y) * X87(q.y) + X87(q.x) * X87(q.x));
            driving::pc_matrix_rotate_y(s, static_cast<float>(driving::x87_atan2(X87(-q.z), flat)));
            // Saved before the translation, so the matrix sits at the link's start. The next one
            // starts a full link length on, even if the joint was pressed closer.
            driving::pc_matrix_get(s, m.bytes(m.u32(joint + 32), 64));
            driving::pc_matrix_translate_vector(s, {m.f32(joint), 0.0f, 0.0f});
        }
    }

    // Fills the scratch sphere list `at` from the definitions at `defs`.
    void spheres(u32 at, u32 defs, u32 bones, std::int32_t bone_count) {
        for (u32 d = defs; m.u32(d + 4) != 0; d += 32) {
            const std::int32_t bone = m.i32(d);
            CourseProbe centre = probe(m, d + 12);
            // Bone -1 means the centre is already in the space of the joints; any other centre is
            // carried there by its bone's matrix.
            if (bone != -1) {
                // An unusable bone ends the list here and drops the definitions after it too.
                if ((bone & 0x8000) != 0 || bone >= bone_count || bones == 0) break;
                driving::pc_matrix_push_load(s, m.bytes(bones + 848 * static_cast<u32>(bone), 64));
                centre = driving::pc_matrix_point(s, centre);
                driving::pc_matrix_pop(s);
            }
            m.put32(at, m.u32(d + 4));
            put(m, at + 4, centre);
            m.put32(at + 16, m.u32(d + 8));
            m.put32(at + 20, m.u32(d + 24));
            m.put32(at + 24, m.u32(d + 28));
            at += 28;
        }
        // Written even when no sphere was added, so the step finds an empty list rather than an
        // earlier pass's entries.
        m.put32(at, 0);
    }

    PcRaceContext& ctx;
    PcRaceMemory& m;
    driving::PcMatrixStack& s;
};

}  // namespace

// Only shortens: at distance 4 with length 2 the offset is halved, while a closer point is left
// alone. The strict test also means the distance divided by is never zero.
void pc_limit_401790(PcRaceMemory& m, u32 point, u32 anchor, float length) {
    const CourseProbe a = probe(m, anchor);
    const CourseProbe d = Dangle::sub(probe(m, point), a);
    const X87 d2 = square(d);
    if (d2.value > (X87(length) * X87(length)).value)
        put(m, point, Dangle::add(a, Dangle::scale(d, (X87(length) / driving::x87_sqrt(d2)).stored())));
}

void rob_dangle_reset_514e80(PcRaceMemory& m, RobotHeap& heap, u32 work) {
    // Goes through all 16 records however many are in use, so each must hold either zero or a live
    // heap address at 12. Clearing that address makes a second reset harmless.
    for (u32 i = 0; i < 16; ++i) {
        const u32 c = chain_record(m, work, i);
        for (u32 o : {0u, 4u, 8u, 16u}) m.put32(c + o, 0);
        const u32 joints = m.u32(c + 12);
        if (joints != 0) {
            heap.free(joints);
            m.put32(c + 12, 0);
        }
    }
}

void rob_dangle_init_514f60(PcRaceContext& ctx, RobotHeap& heap, u32 a, u32 b) {
    PcRaceMemory& m = ctx.memory;
    const u32 d = swing_data(m, a);  // 1
    if (d == 0) return;
    // Frees the joints of an earlier init before their addresses are overwritten below.
    rob_dangle_reset_514e80(m, heap, a);
    const u32 slot = m.u32(a);
    m.put32(kNextSlot, kRobotJointMatrices + 2048 * slot);
    Dangles dg(ctx);
    driving::PcMatrixStack& s = ctx.matrices;
    driving::pc_matrix_push(s);
    const u32 chains = m.u32(d);
    const u32 links = m.u32(d + 12);
    const std::int32_t bone_count = static_cast<std::int16_t>(m.u16(b + 104));
    for (u32 i = 0; i < chains; ++i) {
        const u32 g = m.u32(d + 8) + 36 * i;  // 2
        const u32 bone = m.u32(g);
        // A chain without a usable bone is still built, on the identity matrix; the control pass
        // skips it.
        if ((bone & 0x8000) != 0 || static_cast<std::int32_t>(bone) >= bone_count)
            driving::pc_matrix_identity(s);
        else
            driving::pc_matrix_load(s, m.bytes(m.u32(b + 116) + 848 * bone, 64));
        const u32 c = chain_record(m, a, i);
        m.put32(c, g);
        m.put32(c + 4, links);
        put(m, c + 20, {0.0f, 0.0f, 0.0f});
        const u32 n = m.u32(g + 8);  // 3: in 64 bits, so no count wraps into a small block
        // One joint more than there are links, for the root: 3 links take 4 * 44 = 176 bytes.
        const std::uint64_t bytes = (std::uint64_t{n} + 1) * kJointBytes;
        const u32 joints = bytes <= 0xFFFFFFFFu ? heap.malloc(static_cast<u32>(bytes)) : 0;
        if (joints == 0) throw std::runtime_error("rob dangle: 580253 returned NULL (the PC writes through it)");
        for (RobotHeap::Block& block : heap.blocks)
            if (block.address == joints) m.map(block.address, block.bytes.data(), block.bytes.size());
        m.put32(c + 8, 0);
        m.put32(c + 12, joints);
        for (u32 o = 0; o < kJointBytes; o += 4) m.put32(joints + o, 0);  // 4
        m.put32(joints + 28, m.u32(links + 4));
        m.put32(c + 8, 1);
        for (u32 j = 0; j < n; ++j) {
            const u32 joint = joints + kJointBytes * (j + 1);
            for (u32 o = 0; o < kJointBytes; o += 4) m.put32(joint + o, 0);
            m.put32(joint, m.u32(links + 8 * j + 4));
            // The last link has no successor and repeats its own length.
            m.put32(joint + 28, m.u32(links + 8 * (j + 1 < n ? j + 1 : j) + 4));
            const u32 slot_at = m.u32(kNextSlot);
            m.put32(joint + 32, slot_at);
            m.put32(kNextSlot, slot_at + 64);
            m.put32(c + 8, m.u32(c + 8) + 1);
        }
        dg.place_522810(c);  // 5
        // Set after placing, so the settling steps above ran with the zero stiffness left by the
        // clearing.
        for (u32 j = 1; j <= n; ++j) m.putf(joints + kJointBytes * j + 36, 0.002f);
    }
    driving::pc_matrix_pop(s);  // 6
    // Asks the first control pass to place the chains again, from the bone matrices of that
    // moment.
    m.put32(kMask, m.u32(kMask) | slot_bit(slot));
}

void rob_dangle_ctrl_515040(PcRaceContext& ctx, u32 a, u32 b) {
    PcRaceMemory& m = ctx.memory;
    const u32 d = swing_data(m, a);  // 1
    if (d == 0) return;
    const std::int32_t kind = m.i32(a + 8);
    u32 sphere_table = 0, stiffness_table = 0;
    // Kinds 5 to 8 get spheres but keep the stiffness from init; kinds outside these branches get
    // neither table.
    if (kind >= 5 && kind <= 8) {
        sphere_table = 0x5E6740;
    } else if (kind == 13) {
        sphere_table = 0x5E6900;
        stiffness_table = 0x7134F0;
    } else if (kind == 14 || kind == 15) {
        sphere_table = 0x5E6AE0;
        stiffness_table = 0x713570;
    }
    const u32 slot = m.u32(a);
    const u32 solo = m.u32(kSolo);
    // A robot shut out here keeps its mask bit, so it is still placed afresh when its turn comes.
    if (solo != 0 && solo != slot + 1) return;
    if (solo == slot + 1) {
        stiffness_table = 0x85A730;
        sphere_table = 0x7147A8;
    }
    Dangles dg(ctx);
    driving::PcMatrixStack& s = ctx.matrices;
    driving::pc_matrix_push(s);
    const std::int32_t bone_count = static_cast<std::int16_t>(m.u16(b + 104));
    const u32 bones = m.u32(b + 116);
    u32 filled = 0;
    const u32 chains = m.u32(d);
    for (u32 i = 0; i < chains; ++i) {  // 2
        const u32 g = m.u32(d + 8) + 36 * i;
        const u32 bone = m.u32(g);
        if ((bone & 0x8000) != 0 || static_cast<std::int32_t>(bone) >= bone_count) continue;
        const u32 bone_at = bones + 848 * bone;
        if (bone_at == 0) continue;
        const u32 c = chain_record(m, a, i);
        const u32 joints = m.u32(c + 12);
        const u32 count = m.u32(c + 8);
        if (sphere_table != 0) {
            const u32 f = m.u32(d + 16) + 4 * m.u32(g + 4);
            if (stiffness_table != 0) {
                const u32 first = m.u32(f);
                // The chain's first list index also picks its stiffness: with first = 4, joint 2
                // reads entry 5.
                for (u32 j = 1; j < count; ++j)
                    m.put32(joints + kJointBytes * j + 36, m.u32(stiffness_table + 4 * (first + j - 1)));
            }
            // Remembers where this chain's lists begin, since filled runs on across chains and
            // skipped chains do not advance it.
            const u32 before = filled;
            const u32 n = m.u32(g + 8);
            for (u32 j = 0; j < n; ++j) {
                dg.spheres(kScratch + 112 * filled, m.u32(sphere_table + 4 * m.u32(f + 4 * j)), bones, bone_count);
                filled += 1;
            }
            for (u32 j = 1; j < count; ++j)
                m.put32(joints + kJointBytes * j + 40, m.u32(kJointLists + 4 * (before + j - 1)));
        } else {
            // Clears any list from an earlier pass, so the step tests no old spheres.
            for (u32 j = 1; j < count; ++j) m.put32(joints + kJointBytes * j + 40, 0);
        }
        // Reloaded for each chain because the previous step left the top matrix moved.
        driving::pc_matrix_load(s, m.bytes(bone_at, 64));
        if (m.u32(kMask) & slot_bit(slot)) dg.place_522810(c);
        // Copied after placing, so the settling steps use the force of the previous pass, or zero
        // just after init.
        for (u32 o = 0; o < 12; o += 4) m.put32(c + 20 + o, m.u32(kForce + o));
        dg.step_522620(c);
    }
    // Cleared only after the loop; clearing it inside would place the first chain alone.
    m.put32(kMask, m.u32(kMask) & ~slot_bit(slot));  // 3
    driving::pc_matrix_pop(s);
}

// Uses whatever matrix is on top of the stack and leaves it moved to the chain's tip.
void rob_dangle_step_522620(PcRaceContext& ctx, u32 chain) { Dangles(ctx).step_522620(chain); }

}  // namespace velora::platform
