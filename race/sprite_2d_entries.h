// The sprite 2D runtime's entries: the animation init and control events
// (0x427E30, 0x427F70), the sprite pool display (0x428170), the frontend UI
// display (0x49E4B0), the flush leaf (0x42D710) with the host's overlay
// text, the frontend's items of the frame and the runtime's status line.
//
// No entry lets a fault out of the frame: what a step throws is counted
// under the entry's routine and the entry still answers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/frontend_items.h"

namespace velora::driving {
struct PcMatrixStack;
}

namespace velora::platform {

class PcD3D9Device;
class PcSceneRenderer;
struct PcFlushContext;
struct NativeRuntimeContext;

// The host's performance overlay, lines separated by line feeds; empty
// while the overlay is off. The host writes it; the flush leaf draws it.
extern std::string g_pc_overlay_text;

// What the displays and the leaf draw with: the renderer's device, its
// flush context, its 2D matrix stack and the state-reset word it hands the
// flush.
struct Sprite2dTarget {
    PcD3D9Device& device;
    PcFlushContext& flush;
    driving::PcMatrixStack& stack;
    std::uint32_t mode = 0;
};

Sprite2dTarget sprite2d_target(PcSceneRenderer& renderer);

// True when the routine is 0x427E30 or 0x427F70 and the event ran.
bool native_sprite2d_event(NativeRuntimeContext& context, std::uint32_t routine);

// True for 0x428170 (the sprite pool) and 0x49E4B0 (the frontend's glyphs,
// list images and window icons).
bool native_sprite2d_display(NativeRuntimeContext& context, PcSceneRenderer& renderer, std::uint32_t routine);
bool native_sprite2d_display(NativeRuntimeContext& context, const Sprite2dTarget& target, std::uint32_t routine);

// True only for 0x42D710: the overlay when `argument` (the end of the list
// range) is above 20, then the flush of lists 0 to argument - 1.
bool native_sprite2d_leaf(NativeRuntimeContext& context, PcSceneRenderer& renderer, std::uint32_t routine,
                          std::uint32_t argument);
bool native_sprite2d_leaf(NativeRuntimeContext& context, const Sprite2dTarget& target, std::uint32_t routine,
                          std::uint32_t argument);

// The frontend's items of this frame, kept until the next call.
void native_sprite2d_set_frontend(NativeRuntimeContext& context, const std::vector<FrontendGlyph>& glyphs,
                                  const std::vector<FrontendListImage>& images,
                                  const std::vector<FrontendWindowIcon>& icons);

// Queues one image record per glyph, at the glyph's priority.
void native_sprite2d_glyph_records(NativeRuntimeContext& context, PcD3D9Device& device,
                                   const std::vector<FrontendGlyph>& glyphs);

// One line: "2D renderer: not used" for a context that never used the
// runtime, else its counters, fault counts and bank results.
std::string native_sprite2d_status(const NativeRuntimeContext& context);

}  // namespace velora::platform
