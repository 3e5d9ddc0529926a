/*
 * Resolves a car body's wall contacts and picks its reaction. cbw_coli_wall validates all input,
 * then builds a face from the polygon of each qualifying contact and pushes the body against it,
 * gathering the hit bits and the greatest depth. The first contact's face is then put back and its
 * normal adjusted, and the angle between velocity and wall is held against two thresholds to
 * choose between friction, rebound and crush, sometimes two of them. The steps share state through
 * fixed offsets in the car and physical records, so the order of writes matters.
 */
#include "vehicle/wall_controller.h"

#include "bridge/x87.h"
#include "vehicle/ground_contact.h"
#include "vehicle/wall_contact.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace velora::driving {
namespace {
namespace VLR_UNITY_ID {

constexpr std::size_t kPhysicalBytes = 2048;
constexpr std::size_t kCarBytes = 4096;
constexpr std::size_t kCount = 1676;
// The hit block starts at the contact count itself: 1676 + 372 = 2048, so it ends exactly where
// the physical record ends.
constexpr std::size_t kHitBlockBytes = 372;
constexpr std::size_t kPolygonBytes = 64;

// Thresholds as the game's single constants (bits in the comments).
constexpr float k25Degrees = 0.43633232f;   // 0x3EDF66F3
constexpr float k5Degrees = 0.08726647f;    // 0x3DB2B8C3
constexpr float k10Degrees = 0.17453294f;   // 0x3E32B8C3
constexpr float k18Degrees = 0.31415927f;   // 0x3EA0D97C
constexpr float k45Degrees = 0.7853982f;    // 0x3F490FDB
constexpr double k20DegreesLimit = 0.3490658700466156;
// One full turn is 65536 heading units, so 1024 units are 5.625 degrees.
constexpr double kUnitsToRadians = 9.58738019107841e-05;

CourseProbe r033_read3(Bytes view, std::size_t offset) {
    CourseProbe p;
    p.x = view.f32(offset);
    p.y = view.f32(offset + 4);
    p.z = view.f32(offset + 8);
    return p;
}

void write3(Bytes view, std::size_t offset, CourseProbe p) {
    view.putf(offset, p.x);
    view.putf(offset + 4, p.y);
    view.putf(offset + 8, p.z);
}

float mul(float a, float b) { return (X87(a) * X87(b)).stored(); }

// Corner 0 becomes the face normal (the P0 -> P1 direction turned a quarter
// in x-z), corner 3 the point 0.01 in front of corner 1.
void regular_special_face(const std::array<Bytes, 4>& corners) {
    // The corners are copied out first because corner 0 is overwritten by the normal. For P0 = (0,
    // 0, 0) and P1 = (1, 0, 0) the direction is (1, 0), the normal (0, 0, -1), and corner 3
    // becomes (1, 0, -0.01).
    const CourseProbe p0 = r033_read3(corners[0], 0);
    const CourseProbe p1 = r033_read3(corners[1], 0);
    std::array<std::uint8_t, 8> d{};
    Bytes dv(d.data(), d.size());
    pc_direction_xz(p1.x, p1.z, p0.x, p0.z, dv.sub(0, 4), dv.sub(4, 4));
    const float dx = dv.f32(0), dz = dv.f32(4);
    const CourseProbe normal{dz, 0.0f, -dx};
    VLR_UNITY_ID::write3(corners[0], 0, normal);
    VLR_UNITY_ID::write3(corners[3], 0, {p1.x + mul(0.01f, normal.x), p1.y, p1.z + mul(0.01f, normal.z)});
}

// The mirror of the above for a face marked reversed: the direction runs
// from P1 to P0 and the face sits on P2, which P1 takes over.
void reversed_special_face(const std::array<Bytes, 4>& corners) {
    const CourseProbe p0 = r033_read3(corners[0], 0);
    const CourseProbe p1 = r033_read3(corners[1], 0);
    const CourseProbe p2 = r033_read3(corners[2], 0);
    std::array<std::uint8_t, 8> d{};
    Bytes dv(d.data(), d.size());
    pc_direction_xz(p0.x, p0.z, p1.x, p1.z, dv.sub(0, 4), dv.sub(4, 4));
    const float dx = dv.f32(0), dz = dv.f32(4);
    const CourseProbe normal{dz, 0.0f, -dx};
    VLR_UNITY_ID::write3(corners[0], 0, normal);
    // The offset starts from P2 because corner 1 becomes P2 as well; corners 1 and 3 therefore
    // stay 0.01 apart along the normal, as in the regular face.
    VLR_UNITY_ID::write3(corners[3], 0, {p2.x + mul(0.01f, normal.x), p2.y, p2.z + mul(0.01f, normal.z)});
    VLR_UNITY_ID::write3(corners[1], 0, p2);
}

// Chooses which polygon edge serves as P0 -> P1: 0xC0 takes 1 -> 2, 0x80 takes 2 -> 3, 0x40 takes
// 3 -> 0, and any other value keeps 0 -> 1. Slots 2 and 3 keep their old points, which does no
// harm since regular_special_face reads only the first two.
void rotate_corners(std::array<CourseProbe, 4>& p, std::uint8_t high) {
    const std::array<CourseProbe, 4> old = p;
    switch (high) {
    case 0xC0: p[0] = old[1]; p[1] = old[2]; break;
    case 0x80: p[1] = old[3]; p[0] = old[2]; break;
    case 0x40: p[1] = old[0]; p[0] = old[3]; break;
    default: break;
    }
}

bool qualifies(Bytes contacts, std::uint32_t i) { return (contacts.u32(i * 16 + 8) & kWallContactMask) != 0; }

// The subtraction wraps at 16 bits, so the result is the short way round: 100 - 65500 gives 136,
// not -65400. Widening to 32 bits lets callers take the absolute value of -32768 without overflow.
std::int32_t heading_difference(Bytes car) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(car.u16(3406) - car.u16(3404)));
}

// Runs before the first write, so a bad contact list throws with the car and physical records
// untouched. Contacts without a wall flag are skipped here exactly as in the main loop, so their
// type and polygon are not checked.
void validate(Bytes car, Bytes physical, Bytes contacts, const PcMatrixStack& stack,
              const PcWallControllerContext& context) {
    const std::uint32_t count = physical.u32(kCount);
    if (count == 0 || count > 32)
        throw std::out_of_range("CbwColiWall contact count outside documented 1..32 domain");
    contacts.require(static_cast<std::uint64_t>(count) * kWallContactBytes);
    physical.require(kPhysicalBytes);
    context.materials.require(16);
    if (context.tables == nullptr) throw std::invalid_argument("PcWallControllerContext.tables is null");
    // The records the response may reach, before anything is written: a
    // missing one found where it is used would leave the face record, hit
    // words, side code and a rebound already written.
    if (context.response.wall.stages == nullptr)
        throw std::invalid_argument("PcWallControllerContext.response.wall.stages is null");
    if (context.crash == nullptr || context.crush == nullptr || context.material_sounds == nullptr ||
        context.sound == nullptr)
        throw std::invalid_argument("PcWallControllerContext crush records are null");
    bool any = false;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!qualifies(contacts, i)) continue;
        const std::uint32_t type = contacts.u32(i * 16 + 12);
        if (type >= 4) throw std::out_of_range("CbwColiWall course type outside explicit table");
        const std::uint32_t polygon = contacts.u32(i * 16);
        context.attributes[type].require(static_cast<std::uint64_t>(polygon) + 1);
        const CourseCollisionTables& table = context.tables->lanes[type];
        if ((table.valid & 1) == 0) throw std::invalid_argument("CbwColiWall needs selected polygon table");
        // Records are 64 bytes apart but only the first 48 bytes of the selected one must exist:
        // polygon 2 needs 2 * 64 + 48 = 176 bytes.
        table.polygon_table.require(static_cast<std::uint64_t>(polygon) * kPolygonBytes + 48);
        any = true;
    }
    // At least one wall contact is required because the code after the loop works on the first
    // contact's face and hit word.
    if (!any)
        throw std::invalid_argument(
            "CbwColiWall original has undefined first-face state with no qualifying wall contact");
    car.require(kCarBytes);
    (void)stack.current();
}

// Makes the body matrix at physical offset 16 the current matrix, with an extra turn about y when
// the top bit of the car's word at 4 is set.
void load_body(Bytes car, Bytes physical, PcMatrixStack& stack) {
    pc_matrix_load(stack, physical.sub(16, 64));
    if ((car.u32(4) & 0x80000000u) != 0) pc_matrix_rotate_y(stack, car.f32(744));
}

}  // namespace VLR_UNITY_ID
}  // namespace

// Smallest impact angle that leads to a rebound. The 25 degree answer covers slow cars, cars with
// a nonzero impact level and cars whose contact bit 0x08 is set; calc_friction_status sets that
// bit, so a car already sliding needs a steeper hit to bounce.
float wall_first_threshold(Bytes car, Bytes physical) {
    using namespace VLR_UNITY_ID;
    car.require(kCarBytes);
    if (car.u32(500) < 50 || (physical.u32(580) & 0x08) != 0 || car.data[642] != 0) return k25Degrees;
    const std::int32_t d = heading_difference(car);
    if (std::abs(d) <= 1024) return k5Degrees;
    // Beyond 1024 units of heading change the sign decides: when the value at 620 and the change
    // have opposite signs the limit is 10 degrees, otherwise 5.
    return mul(car.f32(620), static_cast<float>(d)) < 0.0f ? k10Degrees : k5Degrees;
}

// Smallest impact angle that leads to a crush. A stage property of 0 gives 45 degrees; otherwise
// the road's heading change decides.
float wall_second_threshold(Bytes car, const PcWallControllerContext& context) {
    using namespace VLR_UNITY_ID;
    if (context.response.wall.stages == nullptr)
        throw std::invalid_argument("PcWallControllerContext.response.wall.stages is null");
    if (pc_stage_property(*context.response.wall.stages, car.u32(104), context.property_cache) == 0)
        return k45Degrees;
    const std::int32_t d = heading_difference(car);
    const float a = (X87(std::abs(d)) * X87(kUnitsToRadians)).stored();
    // The border of 20 degrees falls between 3640 units (0.34898 radians, giving 25 degrees) and
    // 3641 units (0.34908, giving 18 degrees).
    return static_cast<double>(a) <= k20DegreesLimit ? k25Degrees : k18Degrees;
}

void cbw_coli_wall(Bytes car, Bytes physical, Bytes contacts, PcMatrixStack& stack,
                   PcWallControllerContext& context) {
    using namespace VLR_UNITY_ID;
    validate(car, physical, contacts, stack, context);
    const std::uint32_t count = physical.u32(kCount);
    const Bytes face = physical.sub(wall::face, wall::face_bytes);
    const Bytes hits = physical.sub(kCount, kHitBlockBytes);

    // Starting from zero means negative depths are ignored. The final value becomes the scale of
    // the friction turn.
    float max_depth = 0.0f;
    bool first_seen = false;
    std::array<std::uint8_t, 36> first_face{};
    std::uint32_t first_hit = 0, hit_or = 0;
    std::array<std::uint8_t, 48> corner_bytes{};
    const std::array<Bytes, 4> corners{Bytes(corner_bytes.data(), 12), Bytes(corner_bytes.data() + 12, 12),
                                       Bytes(corner_bytes.data() + 24, 12), Bytes(corner_bytes.data() + 36, 12)};

    for (std::uint32_t i = 0; i < count; ++i) {
        if (!qualifies(contacts, i)) continue;
        const std::uint32_t polygon = contacts.u32(i * 16);
        const std::uint32_t type = contacts.u32(i * 16 + 12);
        cop_coli_point(*context.tables, polygon, type, stack, corners);
        std::array<CourseProbe, 4> p{};
        for (int k = 0; k < 4; ++k) p[k] = r033_read3(corners[k], 0);

        // Corners 2 and 3 share the same x and z, so that edge has no horizontal extent. Only such
        // polygons can take a special face, and they still fall back to the general one when
        // neither the material nor the attribute asks for it.
        const bool degenerate = p[3].x == p[2].x && p[3].z == p[2].z;
        bool general = !degenerate;
        if (degenerate) {
            const std::uint8_t attr = context.attributes[type].data[polygon];
            // The low four attribute bits index the 16 material bytes, so the index cannot pass
            // 15. The material is tested first: low nibble 2 wins even if attribute bits 0x0A are
            // also set.
            const std::uint8_t mat = context.materials.data[attr & 0x0F];
            if ((mat & 0x0F) == 2) {
                rotate_corners(p, static_cast<std::uint8_t>(mat & 0xF0));
                for (int k = 0; k < 4; ++k) VLR_UNITY_ID::write3(corners[k], 0, p[k]);
                regular_special_face(corners);
            } else if ((attr & 0x0A) == 0x0A) {
                if ((attr & 1) != 0)
                    reversed_special_face(corners);
                else
                    regular_special_face(corners);
            } else {
                general = true;
            }
        }
        if (general)
            calc_coli_wall_face(physical.f32(64), physical.f32(72), {corners[1], corners[0], corners[3], corners[2]});

        // Whichever path built the face, the results are taken from corners 0, 3 and 1, in that
        // order. They fill the 36 bytes from 1612 up to the hit word at 1648.
        VLR_UNITY_ID::write3(physical, 1612, r033_read3(corners[0], 0));
        VLR_UNITY_ID::write3(physical, 1624, r033_read3(corners[3], 0));
        VLR_UNITY_ID::write3(physical, 1636, r033_read3(corners[1], 0));

        // Loaded again for each contact, so the push starts from the body matrix as the physical
        // record holds it now and not from what the previous pass left on the stack.
        load_body(car, physical, stack);
        // Two results come back in one 64-bit value: the hit bits in the low half and the bit
        // pattern of the float depth in the high half, hence the memcpy below.
        const std::uint64_t pushed = push_outpos_mat_obsolete(physical, face, hits, stack);
        const std::uint32_t hit = static_cast<std::uint32_t>(pushed);
        const std::uint32_t depth_bits = static_cast<std::uint32_t>(pushed >> 32);
        float depth;
        std::memcpy(&depth, &depth_bits, 4);
        if (depth > max_depth) max_depth = depth;
        if (hit != 0) physical.put32(580, physical.u32(580) | 0x20);
        // The first qualifying contact is kept even when its hit word is zero; later passes
        // overwrite the face record.
        if (!first_seen) {
            first_seen = true;
            std::memcpy(first_face.data(), face.data, first_face.size());
            first_hit = hit;
        }
        hit_or |= hit;
    }

    physical.put32(1648, hit_or);
    // Puts the first contact's face back so that it matches first_hit in the call below, while the
    // word at 1648 holds the bits of all contacts.
    std::memcpy(face.data, first_face.data(), first_face.size());

    std::array<std::uint8_t, 12> out_bytes{};
    const Bytes out(out_bytes.data(), out_bytes.size());
    // On a false result the function ends here: the loop's writes stand, but no side code is set
    // and no response runs.
    if (!coli_set_obsolete(physical, face, hits, first_hit, stack, out)) return;
    const float ox = out.f32(0), oz = out.f32(8);
    // Codes 2 and 3 mean x is positive, and bit 0 is set when exactly one of x and z is positive;
    // zero counts as not positive. For (0.5, -1) the code is 3. calc_friction_status uses both
    // properties.
    car.data[641] = ox > 0.0f ? (oz > 0.0f ? 2 : 3) : (oz > 0.0f ? 1 : 0);

    const CourseProbe w = r033_read3(physical, 1612);
    const CourseProbe g = r033_read3(physical, 1576);
    // The cross product of (w.z, w.y, -w.x) with g, so the result is perpendicular to g. With g =
    // (0, 1, 0) it is (w.x, 0, w.z), the normal without its vertical part. It is not brought back
    // to unit length.
    const CourseProbe turned{(X87(mul(w.y, g.z)) - X87(mul(g.y, -w.x))).stored(),
                             (X87(mul(-w.x, g.x)) - X87(mul(w.z, g.z))).stored(),
                             (X87(mul(w.z, g.y)) - X87(mul(w.y, g.x))).stored()};
    // Must be stored before the response, since calc_friction_status reads the normal from this
    // offset.
    VLR_UNITY_ID::write3(physical, 1612, turned);

    const auto friction = [&] { calc_friction_status(car, physical, max_depth, stack, context.response.wall); };
    // Cars that fail any of these three tests only slide; the impact angle is then not computed.
    const bool select = car.u32(500) != 0 && (car.u32(4) & 3) == 1 && (car.u32(680) & 0x010F0020) != 0;
    if (!select) {
        friction();
        return;
    }
    const CourseProbe v = r033_read3(physical, 92);
    const float imp =
        calc_wall_impact_angle_x87({v.x, v.y, v.z}, {turned.x, turned.y, turned.z}, stack, 0).stored();
    // Both thresholds are taken before any response runs, because rebound and friction change the
    // impact level and friction the contact bits that the first one reads.
    const float y = wall_first_threshold(car, physical);
    const float z = wall_second_threshold(car, context);
    const auto crush = [&] {
        if (context.crash == nullptr || context.crush == nullptr || context.material_sounds == nullptr ||
            context.sound == nullptr)
            throw std::invalid_argument("PcWallControllerContext crush records are null");
        return pc_cw_crush_status(car, physical, imp, contacts, *context.crash, context.response.wall,
                                  *context.crush, *context.material_sounds, *context.sound, context.course_ends,
                                  context.crush_effect);
    };
    // With limits of 5 and 45 degrees, a hit at 30 rebounds only and one at 50 rebounds and then
    // crushes, with the crush result ignored. A NaN angle fails every comparison and ends in
    // friction.
    if (y <= imp) {
        cw_rebound_status(car, physical, turned, context.response);
        if (imp >= z) crush();
    } else if (imp >= z) {
        if (crush())
            cw_rebound_status(car, physical, turned, context.response);
        else
            friction();
    } else {
        friction();
    }
}

}  // namespace velora::driving
