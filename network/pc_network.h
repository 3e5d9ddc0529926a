// The socket back end of LAN play as the host hands it over at start-up.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velora::platform {

struct NativeRuntimeContext;

// The network play's part of the game loop (game routine 0x454670); the
// first call sets the module up. False when the module is spent or the tick
// failed.
bool native_network_tick_454670(NativeRuntimeContext& context);

// The session's listener reset and the connection close that the frontend's
// shutdown reaches (as 0x453C40 with the session handle and 0x490530 with
// 0x830BEC, 0), run through the network module's guarded entry point.
void reset_listeners_453c40(NativeRuntimeContext& context, std::uint32_t session);
void close_490530(NativeRuntimeContext& context, std::uint32_t connection, std::uint32_t flags);

// One IPv4 interface, every field in network byte order.
struct PcNetworkInterface {
    unsigned address = 0;
    unsigned broadcast = 0;
    unsigned netmask = 0;
};

// Five callbacks; a member left empty means the operation is not available.
struct PcNetworkPlatform {
    std::function<int(unsigned short port, bool broadcast)> open;
    std::function<void(int descriptor)> close;
    std::function<int(int descriptor, const unsigned char* data, unsigned length, unsigned address,
                      unsigned short port)>
        send;
    std::function<int(int descriptor, unsigned char* buffer, unsigned capacity, unsigned& address,
                      unsigned short& port)>
        receive;
    std::function<std::vector<PcNetworkInterface>()> interfaces;
};

// The back end that VLR_NET_VLAN selects: the one-host virtual LAN when it
// holds a colon, else IPv4 UDP sockets of the host.
PcNetworkPlatform pc_network_bsd_platform();
// The one-host virtual LAN of "directory:address" (for example
// /tmp/lan:10.0.0.2): every socket is a local datagram socket named
// directory/address:port.
PcNetworkPlatform vlan_platform(const std::string& setting);

// Installs the back end in the network state, created on first use
// (member by member, so the caller's value is left empty).
void native_network_set_platform(PcNetworkPlatform platform);
// The installed back end.
const PcNetworkPlatform& native_network_platform();

}  // namespace velora::platform
