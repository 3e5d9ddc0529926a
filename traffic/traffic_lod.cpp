// Once a tick: which cars the camera sees, the detail level of each drawn
// car within the drawing budget, the nearness ranks, and the chain of all
// running cars in course order.
#include <cmath>

#include "bridge/pc_matrix_stack.h"
#include "render/pc_scene_renderer.h"
#include "traffic/frame_blocks.h"
#include "traffic/traffic_frame.h"
#include "traffic/traffic_records.h"

namespace velora::platform::traffic_module {

namespace {
namespace VLR_UNITY_ID {

// Car work.
constexpr u32 kFlagsA = 4, kModel = 17, kPos = 20, kDepth = 768, kNext = 788, kPrevious = 792, kLevel = 808,
              kRank = 809;
// Models, camera and constants.
constexpr u32 kModels = 0x650500, kModelBytes = 68, kRadius = 24, kCosts = 48;
constexpr u32 kCamera = 0x79F574, kScale = 180, kNear = 188, kFar = 192, kView = 320;
constexpr u32 kSmall = 0x6281F0, kRight = 0x6281C8, kLeft = 0x5DA2D4, kLower = 0x5C6FC8, kUpper = 0x6281CC,
              kDepthTest = 0x5B4350, kDepthValue = 0x628138, kBias3139 = 0x5B4364, kBias40 = 0x6282D0,
              kBias = 0x628100, kLevel1 = 0x5B4354, kLevel2 = 0x5B4358, kLevel3 = 0x5B435C, kLevel4 = 0x5B4360,
              kFixedA = 0x5B4028, kFixedB = 0x5B3FB0, kClassCost = 0x5B40A0;
constexpr u32 kEventState = 0x79FB50, kBudget = 17000;

// The low two bits of a car's state byte must be exactly 2; the values 1 and 3 do not count as
// running.
bool running_car(const PcRaceMemory& m, u32 k) { return (m.u8(kEventState + k) & 3u) == 2; }
u32 car_work(const PcRaceMemory& m, u32 k) { return m.u32(rec::kPlayerWork + rec::kSlotRecordBytes * k); }

// The model byte is signed, so it is widened with its sign before the multiply. Model 31 gives
// 0x650500 + 68 * 31 = 0x650D3C.
u32 model_of(const PcRaceMemory& m, u32 c) {
    return kModels + static_cast<u32>(kModelBytes * std::int32_t{static_cast<std::int8_t>(m.u8(c + kModel))});
}

// The drawing cost of a car at a level: the model's cost, and its extra
// cost when the car's flags say it counts.
u32 model_cost(const PcRaceMemory& m, u32 c, u32 level) {
    // Each level has a pair of signed 16-bit costs, 4 bytes apart: level 2 reads the model's words
    // at +56 and, for the extra cost, +58.
    const u32 pair = model_of(m, c) + kCosts + 4 * level;
    u32 cost = static_cast<u32>(std::int32_t{m.i16(pair)});
    if ((m.u32(c + kFlagsA) & 0x100u) != 0) cost += static_cast<u32>(std::int32_t{m.i16(pair + 2)});
    return cost;
}

}  // namespace VLR_UNITY_ID
}  // namespace

void T::lod_479500() {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    {
        // The count sits at +8, the cost sum at +12 and the slot words from +16, so 112 bytes hold
        // 24 slots. More cars than that would need a larger block.
        ScratchBlock list(*this, 112);
        ScratchBlock projection(*this, 64);
        // 1. Visibility.
        const u32 camera = m.u32(kCamera);
        // A half width of 320 keeps the screen edges of the game's image; another width replaces
        // both with a symmetric pair, so cars at the sides of a wider view are not dropped.
        const float half = g_pc_view_half_width;
        const float left = half != 320.0f ? -half : image_f32(kLeft);
        const float right = half != 320.0f ? half : image_f32(kRight);
        u32 nearest = rec::kNoSlot;
        {
            PushedMatrix view(*this, camera + kView);
            for (u32 k = 0; k < rec::kCarCount; ++k) {
                if (!running_car(m, k)) continue;
                const u32 c = car_work(m, k);
                // The point is in view space, where depth is negative in front of the camera: a
                // car 50 units ahead has v.z = -50. The comparisons on kDepth below rely on that
                // sign.
                const driving::CourseProbe v = driving::pc_matrix_point(context->matrices, vec(c + kPos));
                m.putf(c + kDepth, v.z);
                const float r = m.f32(model_of(m, c) + kRadius);
                const float s = m.f32(camera + kScale);
                float sx = 0.0f, sy = 0.0f, depth = 0.0f, p = 0.0f;
                // A depth close to zero would blow up the division, so such a car keeps zeros for
                // its projected position, its depth and its scale.
                if (!(std::fabs(v.z) < image_f32(kSmall))) {
                    // With a camera scale of 500 and v.z = -50, p is 10, so a car 3 units to the
                    // side lands 30 units from the screen centre.
                    p = s / (0.0f - v.z);
                    sx = v.x * p;
                    sy = v.y * p;
                    depth = v.z;
                }
                m.putf(projection.at, sx);
                m.putf(projection.at + 4, sy);
                m.putf(projection.at + 8, depth);
                m.putf(projection.at + 12, p);
                const float R = std::fabs(p * r);
                // The car is tested as a sphere against the near and far limits and the four
                // screen edges. With r = 2 and depth = -10 it is out only if the near limit is
                // above 12 or the far limit below 8; touching a limit still counts as seen.
                const bool out = m.f32(camera + kNear) > r - depth || (0.0f - depth) - r > m.f32(camera + kFar) ||
                                 left > sx + R || sx - R > right || image_f32(kLower) > sy + R ||
                                 sy - R > image_f32(kUpper);
                const u32 flags = m.u32(c + kFlagsA);
                if (out) {
                    m.put32(c + kFlagsA, flags & ~0x80u);
                    continue;
                }
                m.put32(c + kFlagsA, flags | 0x80u);
                // Among seen cars with flag 0x20, the greatest depth is the nearest, since depths
                // in front are negative. The >= lets the later car win a tie.
                if ((flags & 0x20u) != 0 &&
                    (nearest == rec::kNoSlot ||
                     m.f32(c + kDepth) >= m.f32(m.u32(rec::work_of_slot(nearest)) + kDepth)))
                    nearest = 8 + k;
            }
        }
        // The nearest flagged car has its depth pulled back to kDepthValue when it lies past
        // kDepthTest. The level choice below gives 4 to a depth above kDepthValue, so this keeps
        // the car from losing its detail that way.
        if (nearest != rec::kNoSlot) {
            const u32 c = m.u32(rec::work_of_slot(nearest));
            if (m.f32(c + kDepth) > image_f32(kDepthTest)) m.putf(c + kDepth, image_f32(kDepthValue));
        }

        // 2. Detail levels.
        const u32 count_at = list.at + 8, cost_at = list.at + 12, slots = list.at + 16;
        m.put32(count_at, 0);
        m.put32(cost_at, 0);
        const u32 w = call(0x456D60, {}) & 0xFFu;
        // Rows of the fixed costs are five levels wide: answers 0 and 1 use row 0, 2 starts at 5,
        // 3 at 10, and 4 or more at 15.
        const u32 row = w == 0 ? 0 : w <= 4 ? 5 * (w - 1) : 15;
        for (u32 k = 0; k < rec::kCarCount; ++k) {
            if (!running_car(m, k)) continue;
            const u32 c = car_work(m, k);
            if ((m.u32(c + kFlagsA) & 3u) == 1u) continue;
            // A car that is not seen keeps rank 127; the loop after the budget pass overwrites it
            // for the listed ones.
            m.put8(c + kRank, 127);
            if ((m.u32(c + kFlagsA) & 0x80u) == 0) continue;
            const std::int8_t model = static_cast<std::int8_t>(m.u8(c + kModel));
            float b = model == 31 || model == 39 ? image_f32(kBias3139) : model == 40 ? image_f32(kBias40) : 0.0f;
            b = b - image_f32(kBias);
            const float z = m.f32(c + kDepth);
            u32 level;
            // The thresholds are tested from level 4 down and the first match wins. With b = 0 and
            // a kLevel4 of 100, a depth of -120 gives level 4; a larger b makes the switch happen
            // nearer the camera.
            if (z <= b - image_f32(kLevel4))
                level = 4;
            else if (z <= b - image_f32(kLevel3))
                level = 3;
            else if (z <= b - image_f32(kLevel2))
                level = 2;
            else if (z <= b - image_f32(kLevel1))
                level = 1;
            else
                level = z <= image_f32(kDepthValue) ? 0 : 4;
            m.put8(c + kLevel, static_cast<std::uint8_t>(level));
            const u32 n = m.u32(count_at);
            m.put32(slots + 4 * n, 8 + k);
            m.put32(count_at, n + 1);
            // The sum takes the model's cost and two fixed costs for the row and level. It must be
            // complete before the budget pass, which only adjusts it.
            m.put32(cost_at, m.u32(cost_at) + model_cost(m, c, level) + image_u32(kFixedA + 4 * (row + level)) +
                                 image_u32(kFixedB + 4 * (row + level)));
        }
        const u32 n = m.u32(count_at);
        qsort_580cb0(slots, n, 4, 0x46E420);
        std::int32_t budget = static_cast<std::int32_t>(kBudget);
        if (running_car(m, 0)) {
            const u32 cls = (m.u32(car_work(m, 0) + kFlagsA) >> 14) & 3u;
            if (cls != 3) budget -= static_cast<std::int32_t>(image_u32(kClassCost + 4 * cls));
        }
        budget += static_cast<std::int32_t>(call(0x44C520, {}));
        // Each pass moves cars from level j - 1 to j, from the start of the sorted list, until the
        // sum fits. The last j entries are spared: with n = 3, pass 1 may touch entries 0 and 1,
        // pass 2 only entry 0, and the later passes are skipped.
        for (u32 j = 1; j <= 4; ++j) {
            if (j >= n) continue;
            for (u32 i = 0; i < n - j; ++i) {
                if (m.u32(cost_at) <= static_cast<u32>(budget)) break;
                const u32 c = m.u32(rec::work_of_slot(m.u32(slots + 4 * i)));
                if (m.u8(c + kLevel) != j - 1) continue;
                // Only the model's cost is exchanged; the fixed costs stay as counted for the
                // level first chosen.
                m.put32(cost_at, m.u32(cost_at) - model_cost(m, c, j - 1));
                m.put8(c + kLevel, static_cast<std::uint8_t>(j));
                m.put32(cost_at, m.u32(cost_at) + model_cost(m, c, j));
            }
        }
        // Ranks run against the list order: with three cars, entry 0 gets 2 and the last entry
        // gets 0.
        for (u32 i = 0; i < n; ++i)
            m.put8(m.u32(rec::work_of_slot(m.u32(slots + 4 * i))) + kRank, static_cast<std::uint8_t>(n - 1 - i));
    }

    // 3. Course order.
    ScratchBlock order(*this, 112);
    const u32 first = order.at + 8;
    u32 n = 0;
    // This list takes all running cars, seen or not, because the chain must not depend on the
    // camera.
    for (u32 k = 0; k < rec::kCarCount; ++k)
        if (running_car(m, k)) m.put32(first + 4 * n++, 8 + k);
    qsort_580cb0(first, n, 4, m.u32(rec::kGameMode) == 4 ? 0x4793C0 : 0x479360);
    for (u32 i = 0; i < n; ++i) {
        const u32 c = m.u32(rec::work_of_slot(m.u32(first + 4 * i)));
        // The links hold work addresses, with 0 at both ends. For a sorted list A, B, C, car B has
        // A as next and C as previous, and A has no next.
        const u32 ahead = i == 0 ? 0 : m.u32(rec::work_of_slot(m.u32(first + 4 * (i - 1))));
        const u32 behind = i + 1 < n ? m.u32(rec::work_of_slot(m.u32(first + 4 * (i + 1)))) : 0;
        m.put32(c + kNext, ahead);
        m.put32(c + kPrevious, behind);
    }
}

}  // namespace velora::platform::traffic_module
