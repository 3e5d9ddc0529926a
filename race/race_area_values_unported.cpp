// The race area's stage value is not built: it answers as a routine without
// a native rewrite, with 0.
#include "race/race_area_values.h"

#include "runtime/service_hole.h"

namespace velora::platform {

std::uint32_t course_value_44dc50(NativeRuntimeContext&, std::uint32_t) {
    driving::service_hole("course_value_44dc50", "native rewrite");
    return 0;
}

}  // namespace velora::platform
