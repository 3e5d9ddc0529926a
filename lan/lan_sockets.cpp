// The socket back ends: IPv4 UDP sockets of the host, and the one-host
// virtual LAN whose sockets are local datagram sockets named after an IPv4
// address and a port in one shared directory.
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "lan/lan_local.h"
#include "lan/lan_sockets.h"
#include "network/pc_network_services.h"

namespace velora::platform {
namespace lan {

namespace {

using lan_local::tracing;

// unix_address copies without a check of its own, so its callers test against this first:
// vlan_open fails with -1 for a longer name, and vlan_send_one drops the datagram.
constexpr std::size_t kLongestName = 103;  // sun_path holds 104 bytes with its NUL
// Datagrams one receive call may pass over before it answers "nothing".
constexpr int kMostRefusedPerCall = 64;

// receive_whole depends on this: it takes EAGAIN or EWOULDBLOCK as "nothing waiting", where a
// blocking socket would hold the caller inside recvmsg until a datagram came.
void make_nonblocking(int fd) {
    int flags = ::fcntl(fd, F_GETFL, 0);
    // If the flags can't be read, O_NONBLOCK is set alone.
    if (flags < 0) flags = 0;
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// ---- UDP ------------------------------------------------------------------------

int udp_open(unsigned short port, bool broadcast) {
    // The port comes in host order and is converted below, unlike udp_send's, which is already in
    // network order. The result is a bound, non-blocking descriptor or -1, and a failed bind
    // closes the socket before returning.
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return -1;
    // SO_REUSEADDR has to be set before bind, because bind is the call that consults it.
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Without this option the system refuses a sendto to a broadcast address.
    if (broadcast) ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    // Address 0 is INADDR_ANY, so datagrams arriving on any local IPv4 interface are received.
    a.sin_addr.s_addr = 0;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    make_nonblocking(fd);
    return fd;
}

// Accepts the -1 of a failed open, so callers need not test before closing.
void close_fd(int fd) {
    if (fd >= 0) ::close(fd);
}

// Address and port are both in network byte order and go into the sockaddr unchanged. The result
// is the number of bytes sent, or -1.
int udp_send(int fd, const unsigned char* data, unsigned length, unsigned address, unsigned short port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = port;
    a.sin_addr.s_addr = address;
    const ssize_t r = ::sendto(fd, data, length, 0, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    return r < 0 ? -1 : static_cast<int>(r);
}

std::vector<PcNetworkInterface> interfaces() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return {};
    // The filter copies what it needs into its own records, so the system's list can be freed
    // right after it.
    std::vector<PcNetworkInterface> out = interface_filter(list);
    ::freeifaddrs(list);
    return out;
}

// ---- Virtual LAN ----------------------------------------------------------------

std::string dotted(unsigned address) {
    char text[INET_ADDRSTRLEN] = {};
    in_addr a{};
    a.s_addr = address;
    ::inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

// The file name is the whole addressing scheme: the dotted address, a colon and the port in host
// order. vlan_send searches the directory for this form and vlan_sender parses it back, so the
// three must change together.
std::string socket_name(const VlanSetting& setting, unsigned address, unsigned port) {
    return setting.directory + "/" + dotted(address) + ":" + std::to_string(port);
}

// The full sockaddr_un of a name the caller has checked for length.
sockaddr_un unix_address(const std::string& name) {
    // Zero-initialised so that the copied name is followed by a NUL; memcpy brings none along.
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path, name.data(), name.size());
    return a;
}

// The virtual LAN is always a /24 network. The mask is applied in host order and the result turned
// back to network order: 0x0A000005 in host order gives 0x0A0000FF.
unsigned subnet_broadcast(unsigned address) { return htonl((ntohl(address) & 0xFFFFFF00u) | 0xFFu); }

int vlan_open(const VlanSetting& setting, unsigned short port) {
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    if (fd < 0) return -1;
    const std::string name = socket_name(setting, setting.address, port);
    // Tested before unix_address, whose copy would run past sun_path with a longer name.
    if (name.size() > kLongestName) {
        ::close(fd);
        return -1;
    }
    // A stale socket of this name (an earlier run, or a copy given the
    // same address) is taken over; any other file is not ours to remove.
    struct stat st {};
    // lstat judges the entry itself, so a symbolic link counts as a link even if it points to a
    // socket, and the open fails. The unlink below is needed because bind refuses a path that
    // already exists.
    if (::lstat(name.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) {
            ::close(fd);
            return -1;
        }
        ::unlink(name.c_str());
    }
    const sockaddr_un a = unix_address(name);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    make_nonblocking(fd);
    return fd;
}

// The outcome of a send shows only in the trace. An absent peer or a full queue is not reported to
// the caller, much as a lost UDP datagram would not be.
void vlan_send_one(int fd, const std::string& path, const unsigned char* data, unsigned length) {
    if (path.size() > kLongestName) return;
    const sockaddr_un a = unix_address(path);
    const ssize_t r = ::sendto(fd, data, length, 0, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    if (tracing())
        std::fprintf(stderr, "[vlan] %s: %d (errno %d) t=%ld\n", path.c_str(), static_cast<int>(r), r < 0 ? errno : 0,
                     static_cast<long>(std::time(nullptr)));
}

// Returns length on every path, even when no socket received the datagram or the directory can't
// be opened. The port arrives in network order, while file names carry it in host order.
int vlan_send(const VlanSetting& setting, int fd, const unsigned char* data, unsigned length, unsigned address,
              unsigned short port) {
    const unsigned host_port = ntohs(port);
    // Two destinations count as broadcast: all ones, and the .255 address of the sender's own /24.
    // Any other goes to exactly one socket file.
    if (address != 0xFFFFFFFFu && address != subnet_broadcast(setting.address)) {
        vlan_send_one(fd, socket_name(setting, address, host_port), data, length);
        return static_cast<int>(length);
    }
    // The colon belongs to the suffix so that port 5000 matches names ending in ":5000" but not
    // one ending in ":15000". The size test below also passes over a name that is nothing but the
    // suffix.
    const std::string suffix = ":" + std::to_string(host_port);
    const std::string own = dotted(setting.address) + suffix;
    DIR* dir = ::opendir(setting.directory.c_str());
    if (dir == nullptr) return static_cast<int>(length);
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        // A broadcast is not delivered to the sender's own address. The name is built from the
        // destination port, so this holds whichever port fd itself is bound to.
        if (name == own) continue;
        vlan_send_one(fd, setting.directory + "/" + name, data, length);
    }
    ::closedir(dir);
    return static_cast<int>(length);
}

// One datagram that fitted the buffer whole, its length in `length`: 1;
// nothing waiting: 0; a failure: -1. A datagram longer than the buffer is
// read and dropped (parsed cut short it would be another datagram), and so
// is one `accept` refuses; a bounded number of them per call.
template <class Address, class Accept>
int receive_whole(int fd, unsigned char* buffer, unsigned capacity, Address& from, socklen_t& size, ssize_t& length,
                  Accept accept) {
    // The bound keeps a run of refused datagrams from holding the caller. After 64 of them the
    // answer is 0 even if more are waiting, and the next call goes on from there.
    for (int refused = 0; refused < kMostRefusedPerCall; ++refused) {
        iovec part{buffer, capacity};
        msghdr message{};
        message.msg_name = &from;
        // recvmsg overwrites this field with the real address length, so the header is built
        // afresh on each pass.
        message.msg_namelen = sizeof from;
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        const ssize_t r = ::recvmsg(fd, &message, MSG_TRUNC);
        if (r < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
        // Must be set before accept runs: vlan_receive's check holds references to size and to the
        // address, and uses size to tell how much of the name is valid.
        size = message.msg_namelen;
        // Either sign of truncation is enough: the flag, or a reported length above capacity. With
        // a capacity of 512, a 600-byte datagram is dropped and one of exactly 512 is kept.
        if ((message.msg_flags & MSG_TRUNC) != 0 || static_cast<std::uint64_t>(r) > capacity) {
            ++native_network_stats().dropped;
            continue;
        }
        if (!accept()) {
            ++native_network_stats().dropped;
            continue;
        }
        length = r;
        return 1;
    }
    return 0;
}

// Thins the trace. It advances only while tracing is on and a receive brought nothing, and every
// thirtieth such call is printed, beginning with the first.
unsigned receive_failures = 0;

}  // namespace

// The address and port are written only when a datagram was received, and stay in network order,
// ready to be passed back to udp_send.
int udp_receive(int fd, unsigned char* buffer, unsigned capacity, unsigned& address, unsigned short& port) {
    sockaddr_in a{};
    socklen_t size = 0;
    ssize_t length = 0;
    const int got = receive_whole(fd, buffer, capacity, a, size, length, [] { return true; });
    if (got <= 0) return got;
    address = a.sin_addr.s_addr;
    port = a.sin_port;
    return static_cast<int>(length);
}

int vlan_receive(const VlanSetting& setting, int fd, unsigned char* buffer, unsigned capacity, unsigned& address,
                 unsigned short& port) {
    sockaddr_un a{};
    socklen_t size = 0;
    ssize_t length = 0;
    unsigned from_address = 0;
    unsigned short from_port = 0;
    // Only a socket of this LAN's own folder is a peer: another process of
    // the host may send from anywhere, or from no name at all.
    auto accept = [&] {
        // An unnamed sender leaves name at 0, and so does a name beginning with a NUL, because
        // strnlen stops there. vlan_sender_in then finds no slash and refuses it. The minimum
        // keeps the scan inside sun_path.
        std::size_t name = 0;
        const std::size_t path_offset = offsetof(sockaddr_un, sun_path);
        if (size > path_offset) name = std::min<std::size_t>(size - path_offset, sizeof a.sun_path);
        name = ::strnlen(a.sun_path, name);
        return vlan_sender_in(setting, a.sun_path, name, from_address, from_port);
    };
    const int got = receive_whole(fd, buffer, capacity, a, size, length, accept);
    if (tracing() && (got > 0 || receive_failures++ % 30 == 0))
        std::fprintf(stderr, "[vlan] recv fd %d: %d (size %u) t=%ld\n", fd, got > 0 ? static_cast<int>(length) : got,
                     capacity, static_cast<long>(std::time(nullptr)));
    if (got <= 0) return got;
    // These were filled in by accept through vlan_sender_in, for the datagram that was let
    // through.
    address = from_address;
    port = from_port;
    return static_cast<int>(length);
}

bool vlan_sender_in(const VlanSetting& setting, const char* name, std::size_t length, unsigned& address,
                    unsigned short& port) {
    // Ends one past the last slash. For "/tmp/lan/x:5" that is 9, so the directory must be 8
    // characters long. The length is compared first, which also keeps memcmp within the name.
    std::size_t slash = length;
    while (slash > 0 && name[slash - 1] != '/') --slash;
    if (slash == 0 || slash - 1 != setting.directory.size() ||
        std::memcmp(name, setting.directory.data(), setting.directory.size()) != 0)
        return false;
    unsigned a = 0;
    unsigned short p = 0;
    // Parsed into locals so that a refused sender leaves the caller's values untouched.
    // vlan_sender reports an unreadable host as address 0, hence the second test.
    if (!vlan_sender(name, length, a, p) || a == 0) return false;
    address = a;
    port = p;
    return true;
}

std::vector<PcNetworkInterface> interface_filter(const ifaddrs* list) {
    std::vector<PcNetworkInterface> out;
    for (const ifaddrs* e = list; e != nullptr; e = e->ifa_next) {
        // An entry may carry no address at all, and the family must be IPv4 before its bytes are
        // read as a sockaddr_in.
        if (e->ifa_addr == nullptr || e->ifa_addr->sa_family != AF_INET) continue;
        if ((e->ifa_flags & IFF_UP) == 0 || (e->ifa_flags & IFF_LOOPBACK) != 0) continue;
        PcNetworkInterface i;
        sockaddr_in address{};
        std::memcpy(&address, e->ifa_addr, sizeof address);
        i.address = address.sin_addr.s_addr;
        if (e->ifa_netmask != nullptr) {
            sockaddr_in mask{};
            std::memcpy(&mask, e->ifa_netmask, sizeof mask);
            i.netmask = mask.sin_addr.s_addr;
        } else {
            i.netmask = htonl(0xFFFFFF00u);
        }
        // The operation is bitwise, so it works in network order without conversion: 0xC0A80105
        // with mask 0xFFFFFF00, both as read in host order, gives 0xC0A801FF.
        i.broadcast = i.address | ~i.netmask;
        out.push_back(i);
    }
    return out;
}

// False means the name lacks the form, with no slash or no colon after the last slash; address is
// then 0 and port unchanged. A host part that is no dotted address still returns true, with
// address 0.
bool vlan_sender(const char* name, std::size_t length, unsigned& address, unsigned short& port) {
    const std::string text(name, length);
    const std::size_t slash = text.rfind('/');
    const std::size_t colon = text.rfind(':');
    if (slash == std::string::npos || colon == std::string::npos || colon < slash) {
        address = 0;
        return false;
    }
    in_addr a{};
    const std::string host = text.substr(slash + 1, colon - slash - 1);
    address = ::inet_pton(AF_INET, host.c_str(), &a) == 1 ? a.s_addr : 0;
    // The number atoi reads (blanks, a plus sign, then the leading digits;
    // what follows them is ignored), kept only while it is a 16-bit port:
    // a larger or negative one reads as 0, where atoi's overflow would be
    // undefined.
    std::size_t i = colon + 1;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    // Turns false on a minus sign or a value above 0xFFFF, and the port then becomes 0.
    bool number = true;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) number = text[i++] == '+';
    unsigned value = 0;
    for (; number && i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
        // Tested after each digit, so value never passes 655359 and can't overflow. "70000" is
        // given up at its fifth digit.
        if (value > 0xFFFF) number = false;
    }
    port = htons(static_cast<unsigned short>(number ? value : 0));
    return true;
}

// Splits at the last colon, so the directory may contain colons itself. Without a colon the whole
// text is taken as the address and the directory stays empty; an address that can't be parsed
// becomes 0.
VlanSetting vlan_setting(const std::string& setting) {
    VlanSetting out;
    const std::size_t colon = setting.rfind(':');
    out.directory = colon == std::string::npos ? std::string() : setting.substr(0, colon);
    const std::string address = colon == std::string::npos ? setting : setting.substr(colon + 1);
    in_addr a{};
    out.address = ::inet_pton(AF_INET, address.c_str(), &a) == 1 ? a.s_addr : 0;
    return out;
}

}  // namespace lan

PcNetworkPlatform vlan_platform(const std::string& setting) {
    // The closures below share this one constant setting, which lives as long as any copy of them
    // does.
    const auto s = std::make_shared<const lan::VlanSetting>(lan::vlan_setting(setting));
    PcNetworkPlatform p;
    // The broadcast flag is ignored: vlan_send reaches all peers by walking the directory and
    // needs no socket option.
    p.open = [s](unsigned short port, bool) { return lan::vlan_open(*s, port); };
    p.close = lan::close_fd;
    p.send = [s](int fd, const unsigned char* data, unsigned length, unsigned address, unsigned short port) {
        return lan::vlan_send(*s, fd, data, length, address, port);
    };
    p.receive = [s](int fd, unsigned char* buffer, unsigned capacity, unsigned& address, unsigned short& port) {
        return lan::vlan_receive(*s, fd, buffer, capacity, address, port);
    };
    p.interfaces = [s] {
        PcNetworkInterface i;
        i.address = s->address;
        i.broadcast = lan::subnet_broadcast(s->address);
        // The same /24 that subnet_broadcast assumes; the two have to agree.
        i.netmask = htonl(0xFFFFFF00u);
        return std::vector<PcNetworkInterface>{i};
    };
    return p;
}

PcNetworkPlatform pc_network_bsd_platform() {
    const char* vlan = std::getenv("VLR_NET_VLAN");
    // A value without a colon names no directory, so it is passed over and the host's UDP sockets
    // are used.
    if (vlan != nullptr && std::strchr(vlan, ':') != nullptr) return vlan_platform(vlan);
    PcNetworkPlatform p;
    p.open = lan::udp_open;
    p.close = lan::close_fd;
    p.send = lan::udp_send;
    p.receive = lan::udp_receive;
    p.interfaces = lan::interfaces;
    return p;
}

}  // namespace velora::platform
