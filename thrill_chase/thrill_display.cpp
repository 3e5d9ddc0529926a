// The Thrill Chase mode's display: what the running request draws (gate
// sprites, course markers, the place among the escorts, icons over cars,
// pair links), the passenger's face after a result, the result sheet at a
// fork, the road frames' props and the goal area models. 3D draws go
// through the draw leaf, 2D ones through the router's sprite rows.
#include <bit>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "bridge/checked_convert.h"
#include "bridge/pc_matrix_stack.h"
#include "bridge/x87.h"
#include "thrill_chase/object_cases.h"
#include "thrill_chase/thrill_words.h"
#include "traffic/frame_blocks.h"
#include "traffic/traffic_frame.h"
#include "traffic/traffic_records.h"

namespace velora::platform::traffic_module {

namespace {

using driving::X87;
using s16 = std::int16_t;
using s32 = std::int32_t;
namespace VLR_UNITY_ID {
using namespace thrill;

constexpr u32 kModel = 0x405360, kQueueOpen = 0x4052B0, kQueueFlush = 0x4052C0;
constexpr u32 kGroupOpen = 0x4044A0, kGroupMode = 0x4044E0, kGroupClose = 0x4044C0, kLinkMode = 0x409DF0;
constexpr u32 kStageView = 0x7D2DA0, kOne = 0x62806C, kIconsPerLevel = 0x628088;
constexpr u32 kMarkers = 0x8037C8, kMarkerBytes = 92, kMarkerCount = 32, kAngleUnit = 0x628254, kBobScale = 0x628064;
constexpr u32 kPairs = 0x800AF8, kPairBytes = 56, kPairCount = 10, kSpin = 0x804384, kRaise = 0x5B005C;
constexpr u32 kPairTable = 0x7F1CC8, kPairRecord = 44, kPosts = 0x7F8A74, kView = 0x79F574;
constexpr u32 kGateSize = 0x5B0058, kNear = 0x6281F0, kDepthScale = 0x6282D8;
constexpr u32 kIconFrames = 0x7F1984, kNoIcon = 0x619A34;

u32 bits(float f) { return std::bit_cast<u32>(f); }
bool live(const PcRaceMemory& m, u32 slot) { return (m.u8(rec::kSlotFlags + slot) & 3) == 2; }

void model(T& t, u32 word) { t.draw_leaf(kModel, {word, 0, 0, 0, 0xFFFFFFFFu, 0}); }

// The goal area models of quest q: up to two model words, none for a quest
// the course set does not list.
struct GoalModels {
    u32 n = 0;
    u32 words[2] = {};
};
GoalModels second_set_models(s32 q) {
    switch (q) {
    case 15: return {2, {0x5E0004, 0x5E0003}};
    case 17: return {2, {0x610003, 0x610004}};
    case 19: return {2, {0x5A0004, 0x5A0003}};
    case 21: return {1, {0x5F0003}};
    case 27: return {1, {0x630004}};
    case 28: case 38: return {1, {0x640003}};
    case 29: return {2, {0x660003, 0x660004}};
    case 30: case 40: return {2, {0x650006, 0x650007}};
    case 31: return {1, {0x620005}};
    case 34: return {1, {0x660004}};
    case 35: return {2, {0x650006, 0x650008}};
    case 37: return {1, {0x630005}};
    default: return {};
    }
}
GoalModels first_set_models(s32 q, u32 unique) {
    if (q < 15) {
        switch (unique) {
        case 20: return {1, {0xF40001}};
        case 25: return {1, {0xFA0001}};
        case 29: return {1, {0x1020003}};
        default: return {};
        }
    }
    switch (q) {
    case 15: return {1, {0xFB0001}};
    case 16: return {1, {0xF50001}};
    case 17: return {1, {0xF40002}};
    case 18: return {1, {0xF80001}};
    case 20: return {1, {0xFC0001}};
    case 26: return {1, {0x1020001}};
    case 28: return {1, {0x100000A}};
    case 29: return {2, {0x1010003, 0x1010004}};
    case 31: return {1, {0x1020002}};
    case 32: return {1, {0xFA0002}};
    default: return {};
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace

void T::sprite_429530(u32 scene, float x, float y, u32 layer, u32 frame) {
    using namespace VLR_UNITY_ID;
    call(0x429530, {scene, bits(x), bits(y), layer, frame});
}

void T::thrill_display_462cd0() {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    call(0x450380, {8});
    switch (m.u32(kKind)) {
    case 3:
        if (const u32 callback = m.u32(kDisplayCallback); callback != 0) {
            if (callback != kDisplay17) throw std::logic_error("462CD0: display callback not ported");
            gates_draw_45ca70();
        }
        break;
    case 11: markers_45b3d0(); break;
    case 14:
        sprite_429530(0x2B0005, 0.0f, 30.0f, 1, 0);
        sprite_429530(0x2B0006, 0.0f, 30.0f, 1, static_cast<u32>(static_cast<s32>(m.i16(0x7F8A56)) - 1));
        break;
    case 17: gates_draw_45ca70(); break;
    case 20: car_thrills_45d190(); break;
    default: break;
    }
    if (m.u32(rec::kRaceState) == 16) {
        face_45bdf0();
        result_sheet_4603f0();
        road_props_45b2a0();
    }
    goal_models(m.u32(rec::kCourseSet) != 0);
}

void T::road_props_45b2a0() {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    if (m.u32(kFrameA) == 0 || m.u32(kFrameB) == 0) return;
    draw_leaf(kQueueOpen, {});
    {
        cases::Pushed pushed(*this, cases::Pushed::kCopy);
        road_prop_45b200(m.u32(kFrameA));
        road_prop_45b200(m.u32(kFrameB));
        if (const u32 a2 = m.u32(kFrameA2); a2 != 0) road_prop_45b200(a2);
        if (const u32 b2 = m.u32(kFrameB2); b2 != 0) road_prop_45b200(b2);
    }
    draw_leaf(kQueueFlush, {});
}

void T::road_prop_45b200(u32 frame) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    driving::PcMatrixStack& stack = context->matrices;
    if (m.u32(frame) == 0) {
        m.put32(frame, 1);
        road_frame_45b000(frame, 0xFFFFFFFFu);
        for (u32 k = 32; k <= 40; k += 4) m.putf(frame + k, 0.0f);
    }
    driving::pc_matrix_load(stack, m.bytes(kStageView, 64));
    driving::pc_matrix_translate_vector(stack, vec(frame + 8));
    driving::pc_matrix_rotate_y(stack, m.f32(frame + 24));
    driving::pc_matrix_rotate_x(stack, m.f32(frame + 20));
    driving::pc_matrix_rotate_z(stack, m.f32(frame + 28));
    driving::pc_matrix_translate_vector(
        stack, {m.f32(frame + 32), m.f32(frame + 36) + m.f32(kSine), m.f32(frame + 40)});
    model(*this, m.u32(frame + 44));
}

void T::markers_45b3d0() {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    driving::PcMatrixStack& stack = context->matrices;
    draw_leaf(kGroupOpen, {});
    draw_leaf(kGroupMode, {9});
    {
        cases::Pushed pushed(*this, cases::Pushed::kCopy);
        draw_leaf(kQueueOpen, {});
        for (u32 k = 0; k < kMarkerCount; ++k) {
            const u32 r = kMarkers + kMarkerBytes * k;
            if (m.u32(r) == rec::kNoSlot) continue;
            const X87 angle = X87(static_cast<s32>(m.i16(r + 88)) * 1092) * X87(image_f32(kAngleUnit));
            const X87 e = X87(driving::x87_sin(angle)) * X87(image_f32(kBobScale)) + X87(image_f32(kOne));
            const float j = (X87(image_f32(kOne)) / e).stored();
            for (u32 side = 0; side < 2; ++side) {
                if (m.u32(r + 76 + 4 * side) == 0) continue;
                const u32 p = r + 40 + 12 * side;
                driving::pc_matrix_identity(stack);
                driving::pc_matrix_translate_vector(
                    stack, {m.f32(p), (X87(m.f32(p + 4)) + e).stored(), m.f32(p + 8)});
                driving::pc_matrix_rotate_y(stack, angle.stored());
                cases::scale_current(*this, j, 1.0f, j);
                model(*this, 0x57002F);
            }
        }
        draw_leaf(kQueueFlush, {});
    }
    draw_leaf(kGroupClose, {});
}

void T::pairs_46ed20() {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    driving::PcMatrixStack& stack = context->matrices;
    if (call(0x45C440, {}) != 9) return;
    ScratchBlock block(*this, 16);
    {
        cases::Pushed unit(*this, cases::Pushed::kUnit);
        draw_leaf(kGroupOpen, {});
        draw_leaf(kGroupMode, {9});
        draw_leaf(kLinkMode, {6});
        draw_leaf(kQueueOpen, {});
        for (u32 k = 0; k < kPairCount; ++k) {
            const u32 r = kPairs + kPairBytes * k;
            if (m.u32(r) == rec::kNoSlot || m.u32(r + 4) == rec::kNoSlot) continue;
            driving::pc_matrix_identity(stack);
            driving::pc_matrix_translate_vector(stack, vec(r + 8));
            driving::pc_matrix_rotate_y(stack, m.f32(r + 36));
            driving::pc_matrix_rotate_x(stack, m.f32(r + 32));
            cases::scale_current(*this, 1.0f, 2.0f, m.f32(r + 44));
            model(*this, 0x570038);
            blend_40f180(block.at, r + 8, r + 20, 0.5f, 0.5f);
            const float s = ((X87(m.f32(r + 48)) + X87(image_f32(kOne))) * X87(image_f32(kIconsPerLevel))).stored();
            const driving::CourseProbe mid = vec(block.at);
            driving::pc_matrix_identity(stack);
            driving::pc_matrix_translate_vector(stack, {mid.x, mid.y + image_f32(kRaise), mid.z});
            cases::scale_current(*this, s, s, s);
            driving::pc_matrix_rotate_y(stack, m.f32(kSpin));
            model(*this, 0x57002F);
        }
        draw_leaf(kQueueFlush, {});
        draw_leaf(kGroupClose, {});
    }
}

void T::car_thrills_45d190() {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    const u32 player = m.u32(rec::kPlayerWork);
    for (u32 i = 9; i <= 31; ++i) {
        if (!live(m, i)) continue;
        const u32 car = m.u32(rec::work_of_slot(i));
        if ((m.u8(car + 4) & 1) != 0 || m.u8(car + 2924) != 0) continue;
        if (m.f32(car + 712) != image_f32(kNoIcon)) continue;
        if (static_cast<s32>(m.i16(car + 100)) - static_cast<s32>(m.i16(player + 100)) > 9) continue;
        const s16 h = m.i16(car + 2918);
        float a = image_f32(0x5B006C);
        if (h > 25) a = a - image_f32(0x5B0068) * static_cast<float>(h - 25);
        call(0x4295D0, {0x2C00E5, car + 20, 0xFFFFFFFFu, static_cast<u32>(static_cast<s32>(h)), bits(a),
                        bits(-0.02f), 0, 0, 0});
        const u16 next = static_cast<u16>(m.u16(car + 2918) + 1);
        const u32 frames = m.u32(kIconFrames);
        m.put16(car + 2918, next == frames ? static_cast<u16>(frames - 1) : next);
    }
}

void T::face_45bdf0() {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    const s32 timer = m.i32(kResultTimer);
    if (timer < 1) return;
    float x0 = 228.0f;
    if (timer >= 91) {
        const float f = (image_f32(kOne) - image_f32(0x5AFD64) * static_cast<float>(timer - 90)) * image_f32(0x5AFD60);
        // -trunc(f) - 156 in the game's wrapping 32-bit arithmetic.
        x0 = static_cast<float>(static_cast<s32>(0u - static_cast<u32>(driving::truncate_or(f)) - 156u));
    }
    const u32 scene = image_u32(0x5AFD40 + 4 * static_cast<u32>(static_cast<s32>(m.i16(kLastGrade))));
    ScratchBlock block(*this, 8);
    call(0x4294C0, {scene, block.at, block.at + 4});
    sprite_429530(scene, x0 - image_f32(0x6281C8) + m.f32(block.at), m.f32(block.at + 4) - image_f32(0x5AFD3C), 9, 0);
}

void T::goal_models(bool second_set) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    driving::PcMatrixStack& stack = context->matrices;
    const u32 stage = m.u32(m.u32(rec::kPlayerWork) + kStage);
    const s32 q = stage_quest(stage);
    GoalModels models;
    if (second_set) {
        models = second_set_models(q);
        if (models.n == 0) return;
    }
    draw_leaf(kQueueOpen, {});
    {
        cases::Pushed pushed(*this, cases::Pushed::kCopy);
        driving::pc_matrix_load(stack, m.bytes(kStageView, 64));
        driving::pc_matrix_translate_vector(stack, {0.0f, 0.1f, 0.0f});
        if (!second_set) models = first_set_models(q, q < 15 ? call(kCourseNumber, {stage}) : 0);
        for (u32 k = 0; k < models.n; ++k) model(*this, models.words[k]);
    }
    draw_leaf(kQueueFlush, {});
}

void T::gates_draw_45ca70() {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    ScratchBlock block(*this, 128);
    const u32 frames = block.at, matrix = block.at + 48, point = block.at + 112;
    const u32 view = m.u32(kView);
    PushedMatrix camera(*this, view + 320);
    const float sx = m.f32(view + 176), sy = m.f32(view + 180);
    const u32 player = m.u32(rec::kPlayerWork);
    for (u32 i = 0; i < m.u32(kPosts) / 2; ++i) {
        const u32 w = m.u32(kPairTable + kPairRecord * i + 40);
        const u32 slot = 308 + i;
        if ((w & 1) != 0 || !live(m, slot)) continue;
        const u32 gate = m.u32(rec::work_of_slot(slot));
        if ((m.u32(gate + 84) & 1) == 0 && w == 0) continue;
        s32 count = driving::truncate_or(m.f32(gate + 116));
        u32 scene = 0;
        if (w == 0) {
            cases::copy_words(m, point, gate + 64, 3);
            scene = 0x2C0003;
        } else if ((w & 2) != 0) {
            cases::copy_words(m, point, player + 20, 3);
            m.putf(point + 4, m.f32(point + 4) + image_f32(kRaise));
            scene = 0x2C0004;
        } else {
            continue;  // neither pending nor passed: nothing to show
        }
        const float g = image_f32(kGateSize);
        call(0x429780, {scene, block.at + 32, frames});
        const s32 n = m.i32(frames);
        if (w != 0 && count == n) continue;
        project_449940(point, point, sx, sy);
        const float z = m.f32(point + 8);
        float size = 0.0f;
        if (std::fabs(z) >= image_f32(kNear)) size = g * sx / (0.0f - z) * image_f32(kDepthScale);
        translation_4393a6(matrix, m.f32(point), -m.f32(point + 4), 0.0f);
        if (scene == 0x2C0004)
            call(0x4289E0, {0x2C0004, 5, matrix, static_cast<u32>(count), bits(size)});
        count = static_cast<s32>(static_cast<u32>(count) + 1);
        if (w == 0) {
            if (count >= n) count = 0;
        } else if (count > n) {
            count = n;
        }
        m.putf(gate + 116, static_cast<float>(count));
    }
}

}  // namespace velora::platform::traffic_module
