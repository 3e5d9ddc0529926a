// Playback of SPRANI scenes over the 2D sprite state: a scene's root
// component, the render of a component at a frame time (layers, keyframe
// tracks, parent layers, nested components, footage frames and masks), the
// screen canvas of a pool sprite and the display of the frontend sprite
// pool. A render queues quad records into the image queue; it draws nothing
// itself.
//
// The render walks the relocated animation through guest addresses, every
// access checked; whatever goes wrong inside it (an invalid access, a parent
// chain or nesting too deep, too many layers) is counted in the state's
// fault counts and unwound, and what was queued before stays queued.
#pragma once

#include <array>
#include <cstdint>

#include "race/sprite_2d_runtime.h"

namespace velora::driving {
struct PcMatrixStack;
}

namespace velora::platform {

class PcD3D9Device;
class FrontendSprites;

// Limits of one render: a layer with more parents than this, and a render
// visiting more layers than this, fault {0x429460, layer}.
inline constexpr std::uint32_t kSpraniParentLimit = 64;
inline constexpr std::uint32_t kSpraniLayerVisits = 65536;

// Guest address of the root (last) component of scene `scene` (bank << 16
// | index), 0 when the scene has none.
std::uint32_t pc_sprani_scene_root(const PcSprite2dState& state, std::uint32_t scene);

// Draws component `root` at `time` into the image queue at list `priority`.
// `device` may be null: a footage then faults {0x42DE2B, texture id}. Never
// throws: faults are counted and the matrix stack, the transform state and
// the save stack are put back.
void pc_sprani_render_429460(PcSprite2dState& state, PcD3D9Device* device, driving::PcMatrixStack& stack,
                             std::uint32_t root, float time, float alpha, std::uint32_t priority);

// The current matrix becomes the canvas of `root` centred on the 640 x 480
// screen with `matrix` applied about its centre; the transform state starts
// afresh. Raises Fault {0x429010, address} when the canvas size cannot be
// read.
void pc_sprite_canvas_429010(PcSprite2dState& state, driving::PcMatrixStack& stack, std::uint32_t root,
                             const std::array<float, 16>& matrix);

// Renders every shown sprite of the pool, group by group, and tells the
// pool each one was drawn.
void pc_sprite_pool_display_428170(PcSprite2dState& state, PcD3D9Device* device, driving::PcMatrixStack& stack,
                                   FrontendSprites& sprites);

}  // namespace velora::platform
