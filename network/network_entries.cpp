// The network play's part of the game loop and of the race start,
// registered with the runtime when the program starts.
#include "network/pc_network.h"
#include "network/pc_network_services.h"
#include "runtime/module_entries.h"

namespace velora::platform {
namespace {

// A network routine without an object of its own (self 0).
bool network_invoke(NativeRuntimeContext& context, std::uint32_t routine, const std::uint32_t* args,
                    std::size_t count, std::uint32_t& out) {
    return native_network_invoke(context, routine, 0, args, count, out) != 0;
}

const bool registered = [] {
    NativeModuleEntries& e = native_module_entries();
    e.network_tick_454670 = &native_network_tick_454670;
    e.network_u32 = &native_network_u32;
    e.network_invoke = &network_invoke;
    return true;
}();

}  // namespace
}  // namespace velora::platform
