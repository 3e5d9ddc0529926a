/*
 * Keeps the selected back end's name in one process-wide string that each platform request
 * rewrites.
 */
#include "network/pc_network.h"

#include <cstdlib>
#include <cstring>

namespace velora::platform {

namespace {

std::string& kind() {
    static std::string k = "udp";
    return k;
}

}  // namespace

PcNetworkPlatform pc_network_bsd_platform() {
    const char* vlan = std::getenv("VLR_NET_VLAN");
    // For example, lan:1 gives vlan:lan:1, while lan alone gives udp.
    if (vlan != nullptr && std::strchr(vlan, ':') != nullptr) {
        kind() = std::string("vlan:") + vlan;
    } else {
        kind() = "udp";
    }
    return PcNetworkPlatform{};
}

const std::string& network_platform_kind() { return kind(); }

}  // namespace velora::platform
