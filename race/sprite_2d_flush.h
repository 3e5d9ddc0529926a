// The 2D flush (x86 0x42D710): draws the queued 2D priority lists through
// the device and its D3DX sprite, in list order, and empties them.
#pragma once

#include <cstdint>

#include "race/sprite_2d_runtime.h"

namespace velora::platform {

class PcD3DXSprite;
struct PcFlushContext;

// Draws and empties lists first to last - 1 with the flush context's
// device; `mode` is handed to the renderer's state reset at every list.
// Lists from 21 up hold nothing and only set their states; one such pass
// leaves the device as any number of them would, so at most one is run.
void pc_2d_flush_42d710(PcSprite2dState& state, PcFlushContext& context, PcD3DXSprite* sprite, std::uint32_t first,
                        std::uint32_t last, std::uint32_t mode);

}  // namespace velora::platform
