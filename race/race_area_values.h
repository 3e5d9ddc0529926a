// The race area's stage value (0x44DC50): the layout word of the stage
// record of a key, or of the fallback stage record when no record matches.
// Its last step is the race core's selection `course_stage_unique_44dc50`.
#pragma once

#include <cstdint>

namespace velora::platform {

struct NativeRuntimeContext;

std::uint32_t course_value_44dc50(NativeRuntimeContext& context, std::uint32_t key);

}  // namespace velora::platform
