// The race core's model set of race variant 9 (game routine 0x4B0390).
#pragma once

#include <cstdint>

namespace velora::platform {

struct NativeRuntimeContext;

// Sets the models race variant 9 needs in `models` (`count` flags); false
// when a model lies outside the tables.
bool native_race_attack_models_4b0390(NativeRuntimeContext& context, std::uint8_t* models, std::uint32_t count);

}  // namespace velora::platform
