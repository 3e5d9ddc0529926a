/*
 * Seeds each new race manager's race-attack word from the executable image.
 */
#include "runtime/race_records.h"

#include "install/exe_image.h"

namespace velora::platform {

namespace {
constexpr std::uint32_t kRaceAttackState = 0x8421C0;
}

std::uint32_t race_attack_state_at_start() {
    // Without an image, 0 makes race_attack_on_4b00d0 answer false.
    return exe_image_loaded() ? exe_image_u32(kRaceAttackState) : 0;
}

}  // namespace velora::platform
