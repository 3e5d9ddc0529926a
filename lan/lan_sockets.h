// The socket back ends' pieces that are pure functions over host data, kept
// apart so that they can be checked without a host network.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "network/pc_network.h"

struct ifaddrs;

namespace velora::platform {
namespace lan {

// The usable IPv4 interfaces of a getifaddrs list, in list order: up, not
// loopback, with an address; a missing netmask counts as 255.255.255.0.
std::vector<PcNetworkInterface> interface_filter(const ifaddrs* list);

// A virtual-LAN socket name of `length` bytes (no NUL needed) read as a
// sender: the address between the last slash and the last colon, the port
// after the colon. False when the name has no such shape; then `address`
// is 0 and `port` is left alone. The port is the number atoi reads after
// the colon (its leading digits), or 0 when that is negative or beyond 16
// bits; an address that does not parse reads as 0.
bool vlan_sender(const char* name, std::size_t length, unsigned& address, unsigned short& port);

// The virtual LAN's directory and own address (network byte order) of a
// "directory:address" text; the directory may hold colons.
struct VlanSetting {
    std::string directory;
    unsigned address = 0;
};
VlanSetting vlan_setting(const std::string& setting);

// A sender name of the virtual LAN in `setting`'s own folder, read as
// vlan_sender reads it; false (address and port left alone) for a name
// elsewhere, of another shape, or whose address does not parse.
bool vlan_sender_in(const VlanSetting& setting, const char* name, std::size_t length, unsigned& address,
                    unsigned short& port);

// The back ends' receive calls: one whole datagram (its length), 0 when
// none is waiting, -1 on a failure. A datagram longer than `capacity`, and
// on the virtual LAN one from a socket outside its folder, is dropped and
// counted, never handed on cut short or from nowhere.
int udp_receive(int fd, unsigned char* buffer, unsigned capacity, unsigned& address, unsigned short& port);
int vlan_receive(const VlanSetting& setting, int fd, unsigned char* buffer, unsigned capacity, unsigned& address,
                 unsigned short& port);

}  // namespace lan
}  // namespace velora::platform
