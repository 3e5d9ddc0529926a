// What the host uses of the vehicle simulation: a car's display matrix,
// blended between its previous and current posture. Declarations; the
// vehicle simulation fills them in.
#pragma once

#include <cstdint>

#include "bridge/bytes.h"
#include "bridge/pc_matrix_stack.h"

namespace velora::driving {

struct PcDispMatrixContext {
    PcMatrixStack& stack;
    float blend = 1.0f;
    std::uint8_t pose = 0;
};

// Needs a car work block of at least 4,172 bytes; writes the blended
// position at byte 3368 and the display matrix at byte 176 of it.
void pc_calc_disp_matrix(Bytes car, PcDispMatrixContext& context);

}  // namespace velora::driving
