// Fitting a computer-driven car to the road after it moved: its body
// against the walls, its height and angles from three ground points, and
// pitch and roll from the road normal for a car that did not settle.
#include <array>
#include <cstring>

#include "bridge/checked_convert.h"
#include "bridge/pc_matrix_angles.h"
#include "bridge/pc_matrix_stack.h"
#include "traffic/frame_blocks.h"
#include "traffic/traffic_frame.h"
#include "traffic/traffic_records.h"

namespace velora::platform::traffic_module {

namespace {

using driving::CourseProbe;
using driving::X87;
namespace VLR_UNITY_ID {

constexpr u32 kToUnits = 0x6282C0, kToRadians = 0x628254;
// The work block sits at a fixed address and serves one car at a time. The position at +0x40 lies
// inside the 64-byte matrix at +0x10: it is the matrix's fourth row, so storing the matrix also
// stores the position.
constexpr u32 kWallWork = 0x850BA0, kWallBytes = 2304;
constexpr u32 kWallMatrix = kWallWork + 0x10, kWallPosition = kWallWork + 0x40, kWallVelocity = kWallWork + 0x5C;
constexpr u32 kProbeCount = kWallWork + 0x68C, kProbePoints = kWallWork + 0x690;
constexpr u32 kWallBits = 0x10F4060;

using Scratch = ScratchBlock;

// A unit matrix pushed for the life of a block.
class UnitFrame {
public:
    explicit UnitFrame(driving::PcMatrixStack& s) : s_(s) { driving::pc_matrix_push_unit(s); }
    // Pops on early returns and exceptions too, so the shared matrix stack keeps its depth.
    ~UnitFrame() {
        if (!popped_) driving::pc_matrix_pop(s_);
    }
    void pop() {
        driving::pc_matrix_pop(s_);
        popped_ = true;
    }
    UnitFrame(const UnitFrame&) = delete;
    UnitFrame& operator=(const UnitFrame&) = delete;

private:
    driving::PcMatrixStack& s_;
    bool popped_ = false;
};

// The result wraps into 16 bits, so negative angles keep their meaning: -16384 units is stored as
// 49152, which reads back as -16384 through i16.
std::uint16_t units(float radians, float to_units) {
    const float u = radians * to_units;
    return static_cast<std::uint16_t>(static_cast<u32>(driving::truncate_or(u, 0)));
}

void put_probe(PcRaceMemory& m, u32 at, const CourseProbe& v) {
    m.putf(at, v.x);
    m.putf(at + 4, v.y);
    m.putf(at + 8, v.z);
}

}  // namespace VLR_UNITY_ID
}  // namespace

// Takes four body points to their place in the world, samples the road under each, and runs the
// wall routine only if all four were found and one of them reports a wall bit. The routine works
// in the shared block, from which position and yaw are copied back to the car.
void T::wall_504e70(u32 c) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    if (m.u32(c + rec::car::kCourseType) == 0 && m.f32(c + 616) >= image_f32(0x5B005C) &&
        m.f32(c + 612) <= image_f32(0x5B4444))
        return;
    // Clears what the previous car left in the shared block.
    for (u32 i = 0; i < kWallBytes; i += 4) m.put32(kWallWork + i, 0);
    m.put32(kProbeCount, 4);
    const float x1 = m.f32(c + 824), z1 = m.f32(c + 832);
    const float x0 = m.f32(c + 836), y0 = m.f32(c + 840), z0 = m.f32(c + 844);
    // Two pairs mirrored in x, one pair at each z. Point i belongs to the 16-byte record i below.
    CourseProbe points[4] = {{x0, y0, z0}, {-x0, y0, z0}, {-x1, 0.0f, z1}, {x1, 0.0f, z1}};
    const float lean = m.f32(c + 3364);
    if (lean > image_f32(0x6281F0))
        for (CourseProbe& p : points) p.z = p.z + lean;
    for (u32 i = 0; i < 4; ++i) put_probe(m, kProbePoints + 12 * i, points[i]);

    // Four records of 16 bytes, with the flags at +8 and the call's result at +12.
    Scratch records(*this, 64);
    driving::PcMatrixStack& s = context->matrices;
    u32 total = 0, found = 0;
    {
        UnitFrame frame(s);
        driving::pc_matrix_translate_vector(s, vec(c + rec::car::kX));
        driving::pc_matrix_rotate_y(s, (X87(static_cast<float>(m.i16(c + rec::car::kYaw))) * X87(image_f32(kToRadians))).stored());
        if (m.f32(c + 712) > image_f32(0x619A34)) driving::pc_matrix_rotate_y(s, m.f32(c + 744));
        const std::int32_t section = m.i16(c + rec::car::kPosition);
        // Sections 41 to 56 of course type 1, both ends included, are sampled through a different
        // call, which takes one more leading argument.
        const bool fork = m.u32(rec::kSpawned) != 0 && (m.u32(c + 4) & 0x20u) != 0 &&
                          m.u32(c + rec::car::kCourseType) == 1 && section >= 41 && section <= 56;
        for (u32 i = 0; i < 4; ++i) {
            const u32 point = kProbePoints + 12 * i, record = records.at + 16 * i;
            put_probe(m, point, driving::pc_matrix_point(s, vec(point)));
            const u32 result = fork ? call(0x43F110, {1, 0, point, record, 0, record + 8})
                                    : call(0x43EB60, {0, point, record, 0, record + 8});
            m.put32(record + 12, result);
            const u32 flags = m.u32(record + 8);
            // Flags of exactly 1 end the sampling. If the third point gives 1, found stays 2 and
            // total holds the bits of the first two points only, so the wall step below is
            // skipped.
            if (flags == 1) break;
            total |= flags;
            ++found;
        }
        m.put32(c + 680, total);
        // Must be read before the block ends, since the frame is popped there.
        driving::pc_matrix_get(s, m.bytes(kWallMatrix, 64));
    }
    if (found < 4 || (total & kWallBits) == 0) return;

    const float one = image_f32(0x62806C), divisor = m.f32(0x7162C4);
    // Has to follow the clearing of the block and come before the wall routine is called with it.
    for (u32 k = 0; k < 12; k += 4) m.putf(kWallVelocity + k, m.f32(c + 32 + k) * one / divisor);
    call(0x5041B0, {c, kWallWork, records.at});
    m.put32(c + 4, m.u32(c + 4) | 0x20000u);
    for (u32 k = 0; k < 12; k += 4) m.put32(c + rec::car::kX + k, m.u32(kWallPosition + k));
    // Only the three rotation rows are passed, 48 of the 64 bytes; the position row was copied
    // just above.
    const std::array<float, 3> angles = driving::pc_matrix_angles_449640(m.bytes(kWallMatrix, 48));
    // Both angles are still radians here, so the subtraction comes before the scaling to units.
    const std::uint16_t yaw = units(angles[1] - m.f32(c + 744), image_f32(kToUnits));
    m.put16(c + 352, yaw);
    m.put16(c + rec::car::kYaw, yaw);
}

// Returns false as soon as one of the three points reports flags of 1, before height, pitch or
// roll is written. The car's yaw is read but not changed.
bool T::settle_46e4b0(u32 c) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    const u32 model = 0x650500 + 68 * u32{m.u8(c + rec::car::kModel)};
    const u32 geometry = m.u32(m.u32(m.u32(model)));
    Scratch block(*this, 112);
    const u32 p1 = block.at, p2 = block.at + 16, p3 = block.at + 32, flags = block.at + 48;
    const u32 u = block.at + 52, f = block.at + 64, mid = block.at + 76;
    CourseProbe first = vec(geometry + 60);
    // Puts the first point on the car's centre line, so that the line between it and the middle of
    // the other two runs along the car.
    first.x = 0.0f;
    put_probe(m, p1, first);
    put_probe(m, p2, vec(geometry + 92));
    put_probe(m, p3, vec(geometry + 108));
    driving::PcMatrixStack& s = context->matrices;
    {
        UnitFrame frame(s);
        driving::pc_matrix_translate_vector(s, vec(c + rec::car::kX));
        // Added as 32-bit numbers, so the sum of two 16-bit angles does not wrap.
        const std::int32_t yaw = m.i16(c + rec::car::kYaw) + m.i16(c + 3116);
        driving::pc_matrix_rotate_y(s, (X87(static_cast<float>(yaw)) * X87(image_f32(kToRadians))).stored());
        for (u32 p : {p1, p2, p3}) put_probe(m, p, driving::pc_matrix_point(s, vec(p)));
        for (u32 p : {p1, p2, p3}) {
            // Cleared before each call so that the test below cannot see the flags of the point
            // before.
            m.put32(flags, 0);
            call(0x43EB60, {0x400, p, 0, 0, flags});
            if (m.u32(flags) == 1) return false;  // the frame pops on the way out
        }
    }
    float height = m.f32(p3 + 4) + m.f32(p2 + 4);
    // The first point weighs one half and the other two a quarter each. With heights 5, 2 and 4:
    // (2 + 4) * 0.5 + 5 = 8, and half of that, 4, is stored.
    height = height * 0.5f + m.f32(p1 + 4);
    m.putf(c + rec::car::kY, height * 0.5f);

    // Rows u, v, f of a rotation: across, up and along the car.
    Scratch rows(*this, 64);
    sub_40efa0(u, p3, p2);
    unit_40eeb0(u);
    blend_40f180(mid, p2, p3, 0.5f, 0.5f);
    sub_40efa0(f, mid, p1);
    unit_40eeb0(f);
    // Rows are 16 bytes apart, and the fourth word of each stays 0 from the block's clearing.
    for (u32 k = 0; k < 12; k += 4) {
        m.put32(rows.at + k, m.u32(u + k));
        m.put32(rows.at + 32 + k, m.u32(f + k));
    }
    // The order of the operands fixes the sign of the up row; swapping them would turn it over.
    cross_40eff0(rows.at + 16, f, u);
    const u32 out = block.at + 88;
    euler_449640(out, rows.at);
    const float to_units = image_f32(kToUnits);
    // The middle angle at out + 4 is left unused, as the yaw is already known.
    m.put16(c + rec::car::kPitch, units(m.f32(out), to_units));
    m.put16(c + rec::car::kRoll, units(m.f32(out + 8), to_units));
    return true;
}

// Sets pitch and roll only. If the first call answers 0, both keep their values.
void T::tilt_46e740(u32 c) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    if (call(0x4A3F80, {c, m.u32(c + 448)}) == 0) return;
    call(0x43D390, {m.u32(c + rec::car::kRoadIndex), m.u32(c + rec::car::kCourseType), c + 4212});
    const std::int32_t turn = m.i16(c + 3116) + m.i16(c + rec::car::kYaw);
    // Negated to turn the road normal from world axes into the car's own, where x is across and z
    // is along the car.
    const float angle = -(X87(static_cast<float>(turn)) * X87(image_f32(kToRadians))).stored();
    driving::PcMatrixStack& s = context->matrices;
    CourseProbe n;
    {
        UnitFrame frame(s);
        driving::pc_matrix_rotate_y(s, angle);
        n = driving::pc_matrix_vector(s, vec(c + 4212));
    }
    // On a flat road the normal is (0, 1, 0), so flat is 1 and both angles come out 0. With (0,
    // 0.8, 0.6) across is 0.8, pitch is atan2(0.6, 0.8), about 0.64 radians, and roll stays 0.
    const float flat = n.y * n.y + n.x * n.x;
    const X87 across = driving::x87_sqrt(X87(flat));
    const float to_units = image_f32(kToUnits);
    m.put16(c + rec::car::kPitch, units(static_cast<float>(driving::x87_atan2(X87(n.z), X87(across.stored()))), to_units));
    m.put16(c + rec::car::kRoll, units(static_cast<float>(-driving::x87_atan2(X87(n.x), X87(n.y))), to_units));
}

}  // namespace velora::platform::traffic_module
