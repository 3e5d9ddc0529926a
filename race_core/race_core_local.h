// What this folder's sources share of their own: the guest words several
// of them read and the small helpers they would otherwise each repeat.
// Only the sources of this folder include it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "bridge/bytes.h"
#include "race_core/car_frame.h"
#include "race_core/car_math.h"
#include "race_core/race_sound_module.h"
#include "runtime/native_runtime_context.h"

namespace velora::race_core_local {

// The smallest float step at 1.0.
inline constexpr float kEpsilon = 1.1920929e-07f;

// One byte of a guest record, and a 16-bit little-endian store into one.
inline std::uint8_t byte_at(driving::Bytes b, std::size_t offset) { return driving::car_math::u8(b, offset); }
using driving::car_math::put16;

// The car frame a service call's user word carries.
inline platform::Frame& frame_of(std::uint64_t user) {
    return *reinterpret_cast<platform::Frame*>(static_cast<std::uintptr_t>(user));
}

// The race's mode word.
inline std::uint32_t race_state_word(const platform::NativeRuntimeContext& c) { return c.mode.current; }

// The player's car work (0x799D18) among the sound world's cars.
inline const platform::RaceSoundObj player_object(const platform::RaceSoundWorld& world) {
    const platform::RaceSoundView& v = world.cars[8];
    if (v.length == 0 || v.host == nullptr) throw std::out_of_range("race sound: player work 799D18 not provided");
    return platform::RaceSoundObj{v.host, v.length};
}

inline constexpr std::size_t kCarPosition = 100;
inline constexpr std::uint32_t kModelLists = 0x64E090;
inline constexpr std::uint32_t kPlayerWork = 0x7804B0;
inline constexpr std::uint32_t kRsColourWrite = 168;
inline constexpr std::uint32_t kTargetWord = 0x686258;

}  // namespace velora::race_core_local
