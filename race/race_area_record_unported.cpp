// The race area's record lookup is not built: it answers as a routine
// without a native rewrite, with "no record".
#include "race/race_area_record.h"

#include "runtime/service_hole.h"

namespace velora::platform {

std::uint32_t race_area_record_44c8d0(const PcRaceMemory&, std::uint32_t) {
    driving::service_hole("race_area_record_44c8d0", "native rewrite");
    return 0;
}

}  // namespace velora::platform
