// The virtual LAN's sender name, as recvfrom hands it (only its length
// counts), and a VLR_NET_VLAN value: no read past the bytes, a port that
// is a 16-bit number or 0, an address of 0 when the name has no shape.
#include <arpa/inet.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "lan/lan_sockets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace lan = velora::platform::lan;
    // recvfrom gives at most the 108 bytes of sun_path.
    const std::size_t length = size < 108 ? size : 108;
    unsigned address = 0xDEADBEEF;
    unsigned short port = htons(7);
    const bool shaped = lan::vlan_sender(reinterpret_cast<const char*>(data), length, address, port);
    if (!shaped && (address != 0 || port != htons(7))) __builtin_trap();
    const lan::VlanSetting setting = lan::vlan_setting(std::string(reinterpret_cast<const char*>(data), size));
    if (setting.directory.size() > size) __builtin_trap();
    return 0;
}
