// The renderer's start-up: the device's base state, the renderer globals'
// starting values, the renderer's own resources and the queue sizes.
#pragma once

#include "render/pc_flush.h"
#include "render/pc_render_queue.h"

#include <cstdint>

namespace velora::platform {

// Bit 0 of the result: no normalisation cube; bit 1: no off-screen colour
// texture. `mode` is the frame pass mode (0, 1 or 2).
std::uint32_t renderer_init_404250(PcFlushContext& context, PcRenderContext& render, std::uint32_t mode);

}  // namespace velora::platform
