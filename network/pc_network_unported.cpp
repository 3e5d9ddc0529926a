#include "network/pc_network.h"

#include "runtime/service_hole.h"

namespace velora::platform {

// Not built yet: reported once, nothing done.
void native_network_tick_454670(NativeRuntimeContext&) {
    driving::service_hole("native_network_tick_454670", "native rewrite");
}

}  // namespace velora::platform
