// The virtual LAN's receive: datagrams of chosen lengths from senders of
// chosen names (in the LAN's folder or another, unnamed, of no shape), into
// a buffer of chosen size. A datagram comes back only whole and only from a
// socket of the folder whose name parses, with that name's address and
// port; nothing is written past the buffer.
#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lan/lan_sockets.h"

namespace {

namespace lan = velora::platform::lan;

// Built once per process and kept across inputs, so each input has to leave the receiving socket
// drained for the next.
struct Lan {
    std::string dir, other;
    lan::VlanSetting setting;
    int fd = -1;
    Lan() {
        // mkdtemp writes the chosen name over the X's, so these must be writable arrays.
        char a[] = "/tmp/vfXXXXXX";
        char b[] = "/tmp/voXXXXXX";
        dir = ::mkdtemp(a);
        other = ::mkdtemp(b);
        setting = lan::vlan_setting(dir + ":10.0.0.2");
        fd = bound(dir + "/10.0.0.2:41455");
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
    }
    // An empty name gives an unbound socket, whose datagrams carry no sender name. Otherwise any
    // old socket file goes first, since bind fails on a path that exists.
    static int bound(const std::string& name) {
        const int s = ::socket(AF_UNIX, SOCK_DGRAM, 0);
        if (name.empty()) return s;
        ::unlink(name.c_str());
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        // At most 100 bytes go into the zeroed path, so a 0 byte always follows the name.
        std::memcpy(a.sun_path, name.c_str(), name.size() < 100 ? name.size() : 100);
        ::bind(s, reinterpret_cast<const sockaddr*>(&a), sizeof a);
        return s;
    }
};

// A delivered datagram and what the receive should report for it; address and port are in network
// byte order and stay 0 unless peer is set.
struct Sent {
    std::vector<std::uint8_t> bytes;
    bool peer;  // from a parseable name in the folder
    unsigned address;
    unsigned short port;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Lan* l = new Lan();
    if (size < 1 || l->fd < 0) return 0;
    // 1 to 1,276 bytes, while a datagram may have up to 2,048, so both sides of the limit are
    // reached.
    const unsigned capacity = 1 + data[0] * 5u;
    std::vector<Sent> sent;
    std::size_t at = 1;
    // Nothing reads the receiver during this loop and the senders block, so the cap of 8 bounds
    // the queue.
    while (at + 4 <= size && sent.size() < 8) {
        const std::uint8_t kind = data[at], octet = data[at + 1];
        // Bytes 0x10 and 0x09 give 1 + (0x10 | 1 << 8) = 273. The length is never 0, so a receive
        // of 0 can stand for an empty queue.
        const std::size_t length = 1 + (data[at + 2] | std::size_t{static_cast<std::uint8_t>(data[at + 3] & 7)} << 8);
        at += 4;
        const unsigned short port = static_cast<unsigned short>(41000 + octet);
        const std::string leaf = "10.0.1." + std::to_string(octet) + ":" + std::to_string(port);
        Sent s{{}, false, 0, 0};
        std::string name;
        switch (kind % 4) {
        case 0:
            name = l->dir + "/" + leaf;
            s.peer = true;
            inet_pton(AF_INET, ("10.0.1." + std::to_string(octet)).c_str(), &s.address);
            s.port = htons(port);
            break;
        case 1: name = l->other + "/" + leaf; break;
        case 2: break;  // unnamed
        default: name = l->dir + "/host" + std::to_string(octet) + ":" + std::to_string(port); break;
        }
        for (std::size_t i = 0; i < length; ++i) s.bytes.push_back(at + i < size ? data[at + i] : 0x33);
        // Stops at size when the payload was padded, which keeps the subtraction from wrapping.
        at += length < size - at ? length : size - at;
        const int from = Lan::bound(name);
        sockaddr_un to{};
        to.sun_family = AF_UNIX;
        const std::string target = l->dir + "/10.0.0.2:41455";
        std::memcpy(to.sun_path, target.c_str(), target.size());
        const bool delivered = ::sendto(from, s.bytes.data(), s.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                                        sizeof to) == static_cast<ssize_t>(s.bytes.size());
        ::close(from);
        // Closing a bound socket leaves its file behind; the queued datagram still carries the
        // sender's name.
        if (!name.empty()) ::unlink(name.c_str());
        if (delivered) sent.push_back(std::move(s));
    }
    std::vector<std::uint8_t> buffer(capacity + 16, 0x5A);
    std::size_t next = 0;
    for (;;) {
        unsigned address = 0;
        unsigned short port = 0;
        const int r = lan::vlan_receive(l->setting, l->fd, buffer.data(), capacity, address, port);
        if (r < 0) __builtin_trap();
        for (unsigned i = capacity; i < capacity + 16; ++i)
            if (buffer[i] != 0x5A) __builtin_trap();
        // Entries the receive must drop are skipped here, so next rests on the one due back.
        auto taken = [&](const Sent& s) { return s.peer && !s.bytes.empty() && s.bytes.size() <= capacity; };
        while (next < sent.size() && !taken(sent[next])) ++next;
        if (r == 0) {
            // Local datagrams are queued at once: nothing may be left untaken.
            if (next != sent.size()) __builtin_trap();
            break;
        }
        // Something came back though only dropped kinds, or nothing, remained.
        if (next == sent.size()) __builtin_trap();
        const Sent& s = sent[next++];
        if (static_cast<std::size_t>(r) != s.bytes.size() || std::memcmp(buffer.data(), s.bytes.data(), s.bytes.size()) != 0)
            __builtin_trap();
        if (address != s.address || port != s.port) __builtin_trap();
    }
    return 0;
}
