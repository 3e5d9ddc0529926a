#include "network/pc_network.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace velora::platform {

namespace {

struct State {
    PcNetworkPlatform platform;
};

State& state() {
    static State s;
    return s;
}

std::string& kind() {
    static std::string k = "udp";
    return k;
}

}  // namespace

PcNetworkPlatform pc_network_bsd_platform() {
    const char* vlan = std::getenv("VLR_NET_VLAN");
    if (vlan != nullptr && std::strchr(vlan, ':') != nullptr) {
        kind() = std::string("vlan:") + vlan;
    } else {
        kind() = "udp";
    }
    return PcNetworkPlatform{};
}

const std::string& network_platform_kind() { return kind(); }

void native_network_set_platform(PcNetworkPlatform platform) { state().platform = std::move(platform); }

const PcNetworkPlatform& native_network_platform() { return state().platform; }

}  // namespace velora::platform
