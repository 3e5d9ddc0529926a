#include "network/pc_network.h"

#include "runtime/service_hole.h"

namespace velora::platform {

// Not built yet: reported once, nothing done.
void native_network_tick_454670(NativeRuntimeContext&) {
    driving::service_hole("native_network_tick_454670", "native rewrite");
}

void reset_listeners_453c40(std::uint32_t) { driving::service_hole("reset_listeners_453c40", "native rewrite"); }

void close_490530(std::uint32_t, std::uint32_t) { driving::service_hole("close_490530", "native rewrite"); }

}  // namespace velora::platform

#include "network/pc_network_services.h"

namespace velora::platform {

// No network memory exists until the network play is built.
bool native_network_mapped() { return false; }
std::uint32_t native_network_u32(std::uint32_t) { return 0; }
std::uint8_t native_network_u8(std::uint32_t) { return 0; }
std::string native_network_string(std::uint32_t) { return {}; }
void native_network_put32(std::uint32_t, std::uint32_t) {}
void native_network_put8(std::uint32_t, std::uint8_t) {}
void native_network_put_string(std::uint32_t, const std::string&) {}
std::uint8_t* native_network_view(std::uint32_t, unsigned long) { return nullptr; }
std::uint32_t native_network_size(std::uint32_t) { return 0; }
std::string native_network_format(std::uint32_t, const std::uint32_t*, unsigned long) { return {}; }

unsigned native_network_invoke(NativeRuntimeContext&, std::uint32_t, std::uint32_t, const std::uint32_t*,
                               unsigned long, std::uint32_t& out) {
    out = 0;
    driving::service_hole("native_network_invoke", "native rewrite");
    return 0;
}

std::uint32_t native_network_screen_create(NativeRuntimeContext&, std::uint32_t) {
    driving::service_hole("native_network_screen_create", "native rewrite");
    return 0;
}

unsigned native_network_screen_slot(NativeRuntimeContext&, std::uint32_t, std::uint32_t, std::uint32_t& out) {
    out = 0;
    driving::service_hole("native_network_screen_slot", "native rewrite");
    return 0;
}

}  // namespace velora::platform

#include "network/network_map_shared.h"

namespace velora::platform {

// The network play maps no windows of its own yet: nothing to lend.
void native_network_map_shared(NativeRuntimeContext&, PcRaceMemory&) {
    driving::service_hole("native_network_map_shared", "native rewrite");
}

}  // namespace velora::platform
