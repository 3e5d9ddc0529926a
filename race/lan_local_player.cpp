/*
 * Takes the byte 0xCF3 into the network block (0x7DF10B less 0x7DE418), sign-extends it, then adds
 * one in signed 32-bit arithmetic.
 */
#include "race/lan_local_player.h"

#include "runtime/native_runtime_context.h"

namespace velora::platform {

std::uint32_t lan_local_player_455c10(const NativeRuntimeContext& context) {
    constexpr std::uint32_t kBlock = 0x7DE418, kLocal = 0x7DF10B;
    const std::int8_t local = static_cast<std::int8_t>(context.race.car_world.car_block_7de418[kLocal - kBlock]);
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(local) + 1);
}

}  // namespace velora::platform
