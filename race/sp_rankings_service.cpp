/*
 * Answers 0 for every code after one service_hole call, leaving the context argument unused.
 */
#include "race/sp_rankings_service.h"

#include "runtime/service_hole.h"

namespace velora::platform {

std::uint32_t native_sp_rankings_service(NativeRuntimeContext&, int) {
    driving::service_hole("native_sp_rankings_service", "rankings book");
    return 0;
}

}  // namespace velora::platform
