#pragma once

// The list image that draws one image of the frontend's bank as it is or
// stretched (x86 0x42D300), shared by the window frames and the list bars.

#include <bit>
#include <cstdint>

#include "frontend/frontend_items.h"

namespace velora::platform {

inline constexpr std::uint32_t kBankImageRoutine = 0x42D300;

// `kind` 0 draws the image as it is; the others stretch it.
// The words stand in the list image's own order (the 2D pass reads mode,
// image, colour, x, y, a spare word, width, height and layer), not the
// stack order.
inline FrontendListImage frontend_bank_image_42d300(std::uint32_t kind, std::uint32_t image, std::int32_t x,
                                                    std::int32_t y, float width, float height, float layer,
                                                    std::uint32_t colour) {
    FrontendListImage record;
    record.routine = kBankImageRoutine;
    record.args = {kind,
                   image,
                   colour,
                   static_cast<std::uint32_t>(x),
                   static_cast<std::uint32_t>(y),
                   0u,
                   std::bit_cast<std::uint32_t>(width),
                   std::bit_cast<std::uint32_t>(height),
                   std::bit_cast<std::uint32_t>(layer)};
    return record;
}

}  // namespace velora::platform
