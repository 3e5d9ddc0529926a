// The UDP back end's receive over loopback: the input is a buffer size and
// datagrams of chosen lengths; every datagram that fits comes back whole and
// in order, every longer one is dropped, and nothing is written past the
// buffer.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "lan/lan_sockets.h"

namespace {

struct Pair {
    int from = -1, to = -1;
    unsigned short port = 0;
    Pair() {
        from = ::socket(AF_INET, SOCK_DGRAM, 0);
        to = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(to, reinterpret_cast<const sockaddr*>(&a), sizeof a);
        socklen_t size = sizeof a;
        ::getsockname(to, reinterpret_cast<sockaddr*>(&a), &size);
        port = a.sin_port;
        const int big = 1 << 20;
        ::setsockopt(to, SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
        ::fcntl(to, F_SETFL, ::fcntl(to, F_GETFL, 0) | O_NONBLOCK);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace lan = velora::platform::lan;
    static Pair* pair = new Pair();
    if (size < 1 || pair->from < 0 || pair->to < 0) return 0;
    const unsigned capacity = 1 + data[0] * 9u;  // 1 to 2,296 bytes
    std::vector<std::vector<std::uint8_t>> sent;
    std::size_t at = 1;
    while (at + 2 <= size && sent.size() < 16) {
        std::size_t length = (data[at] | std::size_t{data[at + 1]} << 8) % 4096;
        at += 2;
        std::vector<std::uint8_t> d(length);
        for (std::size_t i = 0; i < length; ++i) d[i] = at + i < size ? data[at + i] : static_cast<std::uint8_t>(i);
        at += length < size - at ? length : size - at;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = pair->port;
        if (::sendto(pair->from, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) ==
            static_cast<ssize_t>(d.size()))
            sent.push_back(std::move(d));
    }
    // A guard past the buffer's end catches a write beyond the capacity.
    std::vector<std::uint8_t> buffer(capacity + 16, 0x5A);
    std::size_t next = 0;
    for (int tries = 0; tries < 64; ++tries) {
        unsigned address = 0;
        unsigned short port = 0;
        const int r = lan::udp_receive(pair->to, buffer.data(), capacity, address, port);
        if (r < 0) __builtin_trap();
        for (unsigned i = capacity; i < capacity + 16; ++i)
            if (buffer[i] != 0x5A) __builtin_trap();
        if (r == 0) {
            if (next == sent.size()) break;
            continue;
        }
        while (next < sent.size() && (sent[next].size() > capacity || sent[next].empty())) ++next;
        if (next == sent.size()) __builtin_trap();  // a datagram nobody sent, or one too long
        if (static_cast<std::size_t>(r) != sent[next].size()) __builtin_trap();
        if (r > 0 && std::memcmp(buffer.data(), sent[next].data(), static_cast<std::size_t>(r)) != 0) __builtin_trap();
        if (address != htonl(INADDR_LOOPBACK)) __builtin_trap();
        ++next;
    }
    // Whatever is left (a datagram the loopback had not delivered yet) is read away.
    unsigned address = 0;
    unsigned short port = 0;
    while (lan::udp_receive(pair->to, buffer.data(), capacity, address, port) > 0) {
    }
    return 0;
}
