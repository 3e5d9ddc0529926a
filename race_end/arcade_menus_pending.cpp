// The arcade stick step that the arcade screens' shared pieces provide.
// Until they are built here it answers as an unported routine: no step.
#include "race_end/arcade_menus.h"
#include "runtime/service_hole.h"

namespace velora::platform {

std::int32_t arcade_stick_4c0bd0(PcRaceContext&, std::uint32_t) {
    driving::service_hole("arcade_stick_4c0bd0", "native rewrite");
    return 0;
}

}  // namespace velora::platform
