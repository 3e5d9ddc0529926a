// The sprite-animation module's draws over the frontend sprite table:
// init (0x427E30), the pool display (0x428170), the direct draws (0x428A10,
// 0x428AF0) and the canvas (0x429010). Each builds its matrix on the
// stack exactly as the game does and records what a renderer needs.
//
// Centring: a scene w x h wide sits with its centre on the centre of the
// 640 x 480 screen, and a draw's own steps act about that centre: identity,
// then (each multiplied in on the left) translation (320 - w/2, 240 - h/2),
// translation (w/2, h/2), the own steps, translation (-w/2, -h/2).
#include "race/sprani_draw.h"

#include <cmath>

#include "bridge/bytes.h"
#include "bridge/d3dx_math.h"
#include "bridge/pc_matrix_stack.h"
#include "race/race_local.h"
#include "runtime/frontend_records.h"

namespace velora::platform {

namespace {

using driving::Bytes;
using driving::PcMatrixStack;
using Matrix = std::array<float, 16>;

using race_local::kIdentity;

using race_local::multiply;

void translate(PcMatrixStack& stack, float x, float y) { multiply(stack, sprani_translation(x, y)); }

// Opens the centring: the current matrix ends ready for the own steps.
void centre_open(PcMatrixStack& stack, float half_w, float half_h) {
    driving::pc_matrix_identity(stack);
    translate(stack, 320.0f - half_w, 240.0f - half_h);
    translate(stack, half_w, half_h);
}

void centre_close(PcMatrixStack& stack, float half_w, float half_h) { translate(stack, -half_w, -half_h); }

Matrix current(const PcMatrixStack& stack) {
    Matrix m;
    driving::pc_matrix_get(stack, Bytes(m.data(), 64));
    return m;
}

// The float truncated toward zero; NaN and values outside the 32-bit range
// give the integer indefinite.
std::int32_t whole(float f) {
    if (!(f >= -2147483648.0f && f < 2147483648.0f)) return static_cast<std::int32_t>(0x80000000u);
    return static_cast<std::int32_t>(f);
}

}  // namespace

void sprani_init_427e30(FrontendSprites& sprites, SpraniGlobals& globals) {
    sprites.clear_allocations();
    globals.colour = 0xFFFFFFFFu;
    globals.spare = 0;
}

std::array<float, 16> sprani_translation(float x, float y) {
    Matrix m = kIdentity;
    m[12] = x;
    m[13] = y;
    return m;
}

void sprani_matrix_429010(PcMatrixStack& stack, float width, float height, const std::array<float, 16>& matrix,
                          SpraniTransform& transform) {
    const float half_w = width * 0.5f;
    const float half_h = height * 0.5f;
    centre_open(stack, half_w, half_h);
    multiply(stack, matrix);
    centre_close(stack, half_w, half_h);
    transform = {0.0f, 1.0f, 1.0f};
}

void sprani_display_428170(FrontendSprites& sprites, SpraniGlobals& globals, PcMatrixStack& stack,
                           std::vector<SpraniDraw>& draws, SpraniTransform& transform) {
    for (std::uint32_t g = 0; g < FrontendSprites::kGroups; ++g) {
        const std::uint32_t count = sprites.group_count(g);
        if (count == 0) continue;
        std::uint32_t drawn = 0;
        for (std::uint32_t k = 0; k < FrontendSprites::kGroupSize && drawn < count; ++k) {
            const std::uint32_t index = g * FrontendSprites::kGroupSize + k;
            const FrontendSprite& slot = *sprites.get(index);
            if (slot.in_use != 1 || slot.shown != 1) continue;
            ++drawn;
            globals.colour = slot.colour;
            globals.mask_pending = 0;
            driving::pc_matrix_push(stack);
            sprani_matrix_429010(stack, slot.canvas_width, slot.canvas_height, slot.matrix, transform);
            SpraniDraw draw;
            draw.slot = static_cast<std::int32_t>(index);
            draw.scene = slot.token;
            draw.priority = g;
            draw.frame_time = slot.frame_time;
            draw.alpha = 1.0f;
            draw.matrix = current(stack);
            draw.colour = slot.colour;
            draw.depth_mode = 0;
            draws.push_back(draw);
            driving::pc_matrix_pop(stack);
            sprites.drawn(index);
        }
    }
}

bool sprani_draw_428a10(const FrontendSprites& sprites, SpraniGlobals& globals, PcMatrixStack& stack,
                        std::uint32_t scene, const std::array<float, 16>* matrix, std::uint32_t priority,
                        std::int32_t frame, float alpha, float scale, float rotation, std::vector<SpraniDraw>& draws,
                        SpraniTransform& transform) {
    FrontendSpriteTiming timing;
    if (!sprites.bank_scene(scene, timing)) return false;
    globals.mask_pending = 0;
    driving::pc_matrix_push(stack);
    const float half_w = static_cast<float>(whole(timing.width)) * 0.5f;
    const float half_h = static_cast<float>(whole(timing.height)) * 0.5f;
    centre_open(stack, half_w, half_h);
    driving::pc_matrix_rotate_z(stack, rotation);
    Matrix scaling = kIdentity;
    scaling[0] = scale;
    scaling[5] = scale;
    multiply(stack, scaling);
    centre_close(stack, half_w, half_h);
    transform = {rotation, scale, scale};
    if (matrix) {
        Matrix combined = driving::pc_d3dx_matrix_multiply(current(stack), *matrix);
        driving::pc_matrix_load(stack, Bytes(combined.data(), 64));
    }
    SpraniDraw draw;
    draw.slot = -1;
    draw.scene = scene;
    draw.priority = priority;
    draw.frame_time = static_cast<float>(frame);
    draw.alpha = alpha;
    draw.matrix = current(stack);
    draw.colour = globals.colour;
    draw.depth_mode = 0;
    draws.push_back(draw);
    driving::pc_matrix_pop(stack);
    return true;
}

bool sprani_draw_428af0(const FrontendSprites& sprites, SpraniGlobals& globals, PcMatrixStack& stack,
                        std::uint32_t scene, const std::array<float, 16>& matrix, std::int32_t frame, float scale,
                        float rotation, std::uint32_t depth_write, std::vector<SpraniDraw>& draws,
                        SpraniTransform& transform) {
    if (!sprani_draw_428a10(sprites, globals, stack, scene, &matrix, 0, frame, 1.0f, scale, rotation, draws,
                            transform))
        return false;
    draws.back().depth_mode = depth_write != 0 ? 2 : 1;
    return true;
}

}  // namespace velora::platform
