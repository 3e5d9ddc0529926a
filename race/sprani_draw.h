// The sprite-animation module's draws over the frontend sprite table. They
// do not render: each resolves a draw, builds its final matrix on the
// matrix stack as the game does, and records a SpraniDraw that a renderer
// executes later (pc_sprani_render_429460).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace velora::driving {
struct PcMatrixStack;
}

namespace velora::platform {

class FrontendSprites;

// The module's globals.
struct SpraniGlobals {
    std::uint32_t colour = 0xFFFFFFFFu;  // ARGB of the next direct draws
    std::uint32_t spare = 0;             // cleared by init; nothing reads it
    std::uint32_t mask_pending = 0;      // cleared by every resolved draw
};

// One resolved draw.
struct SpraniDraw {
    std::int32_t slot = -1;  // 64 x group + place of a pool sprite; -1 for a direct draw
    std::uint32_t scene = 0;
    std::uint32_t priority = 0;
    float frame_time = 0.0f;
    float alpha = 1.0f;
    std::array<float, 16> matrix{};  // row-major, row vector times matrix
    std::uint32_t colour = 0xFFFFFFFFu;
    std::uint8_t depth_mode = 0;  // 0 none, 1 depth test, 2 depth test and writes
};

// {rotation, x scale, y scale} of the latest resolution.
using SpraniTransform = std::array<float, 3>;

void sprani_init_427e30(FrontendSprites& sprites, SpraniGlobals& globals);

// The canvas of a w x h scene with `matrix` about its centre, left in the
// current matrix (no push).
void sprani_matrix_429010(driving::PcMatrixStack& stack, float width, float height,
                          const std::array<float, 16>& matrix, SpraniTransform& transform);

// One record per shown pool sprite, group by group.
void sprani_display_428170(FrontendSprites& sprites, SpraniGlobals& globals, driving::PcMatrixStack& stack,
                           std::vector<SpraniDraw>& draws, SpraniTransform& transform);

std::array<float, 16> sprani_translation(float x, float y);

// False, with nothing changed, when the sprite table has no such scene.
bool sprani_draw_428a10(const FrontendSprites& sprites, SpraniGlobals& globals, driving::PcMatrixStack& stack,
                        std::uint32_t scene, const std::array<float, 16>* matrix, std::uint32_t priority,
                        std::int32_t frame, float alpha, float scale, float rotation, std::vector<SpraniDraw>& draws,
                        SpraniTransform& transform);
bool sprani_draw_428af0(const FrontendSprites& sprites, SpraniGlobals& globals, driving::PcMatrixStack& stack,
                        std::uint32_t scene, const std::array<float, 16>& matrix, std::int32_t frame, float scale,
                        float rotation, std::uint32_t depth_write, std::vector<SpraniDraw>& draws,
                        SpraniTransform& transform);

}  // namespace velora::platform
