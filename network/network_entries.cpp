// The network play's part of the game loop, registered with the runtime
// when the program starts.
#include "network/pc_network.h"
#include "runtime/module_entries.h"

namespace velora::platform {
namespace {

const bool registered = [] {
    native_module_entries().network_tick_454670 = &native_network_tick_454670;
    return true;
}();

}  // namespace
}  // namespace velora::platform
