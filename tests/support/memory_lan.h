// A socket back end held in memory: host queues by address and port, for
// copies of the network module (or one copy with several addresses) in one
// test process. A broadcast (255.255.255.255 or the sender's /24 subnet
// broadcast) reaches every other socket of its port; a unicast reaches the
// socket bound to its address and port, or nobody.
#pragma once

#include <arpa/inet.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "network/pc_network.h"

namespace velora::test_support {

class MemoryLan {
public:
    struct Datagram {
        std::vector<unsigned char> bytes;
        unsigned address = 0;      // sender, network byte order
        unsigned short port = 0;   // sender, network byte order
    };
    struct Socket {
        unsigned address = 0;      // network byte order
        unsigned short port = 0;   // host byte order
        std::deque<Datagram> queue;
    };

    // The dotted address in network byte order.
    static unsigned ip(const char* dotted) {
        in_addr a{};
        inet_pton(AF_INET, dotted, &a);
        return a.s_addr;
    }

    // A back end for the copy at `own` (dotted); ports given 0 get a fresh
    // one from 50000 on. Set `fail_open` to refuse every open from then on.
    platform::PcNetworkPlatform platform(const char* own) {
        const unsigned address = ip(own);
        platform::PcNetworkPlatform p;
        p.open = [this, address](unsigned short port, bool broadcast) -> int {
            opens.emplace_back(port, broadcast);
            if (fail_open) return -1;
            if (port == 0) port = next_port_++;
            const int fd = next_fd_++;
            sockets_[fd] = Socket{address, port, {}};
            return fd;
        };
        p.close = [this](int fd) {
            if (fd >= 0) sockets_.erase(fd);
        };
        p.send = [this](int fd, const unsigned char* data, unsigned length, unsigned to, unsigned short port) -> int {
            auto from = sockets_.find(fd);
            if (from == sockets_.end()) return -1;
            const unsigned short host_port = ntohs(port);
            const unsigned subnet = htonl((ntohl(from->second.address) & 0xFFFFFF00u) | 0xFFu);
            const bool broadcast = to == 0xFFFFFFFFu || to == subnet;
            Datagram d{std::vector<unsigned char>(data, data + length), from->second.address, htons(from->second.port)};
            for (auto& [other, socket] : sockets_) {
                if (socket.port != host_port) continue;
                if (broadcast ? other == fd : socket.address != to) continue;
                if (socket.queue.size() < queue_limit) socket.queue.push_back(d);
            }
            ++sends;
            return static_cast<int>(length);
        };
        p.receive = [this](int fd, unsigned char* buffer, unsigned capacity, unsigned& address,
                           unsigned short& port) -> int {
            auto s = sockets_.find(fd);
            if (s == sockets_.end()) return -1;
            if (s->second.queue.empty()) return 0;
            Datagram d = std::move(s->second.queue.front());
            s->second.queue.pop_front();
            const unsigned n = std::min<unsigned>(capacity, static_cast<unsigned>(d.bytes.size()));
            std::copy(d.bytes.begin(), d.bytes.begin() + n, buffer);
            address = d.address;
            port = d.port;
            return static_cast<int>(n);
        };
        p.interfaces = [this] { return interfaces; };
        return p;
    }

    // Puts a datagram into the queue of the socket at `to`:`port` (host order).
    bool inject(unsigned to, unsigned short port, std::vector<unsigned char> bytes, unsigned from,
                unsigned short from_port) {
        for (auto& [fd, socket] : sockets_) {
            if (socket.address == to && socket.port == port) {
                socket.queue.push_back(Datagram{std::move(bytes), from, htons(from_port)});
                return true;
            }
        }
        return false;
    }

    // Takes the oldest datagram waiting at `to`:`port`, if any.
    bool take(unsigned to, unsigned short port, Datagram& out) {
        for (auto& [fd, socket] : sockets_) {
            if (socket.address == to && socket.port == port && !socket.queue.empty()) {
                out = std::move(socket.queue.front());
                socket.queue.pop_front();
                return true;
            }
        }
        return false;
    }

    const std::map<int, Socket>& sockets() const { return sockets_; }

    std::vector<platform::PcNetworkInterface> interfaces;
    bool fail_open = false;
    std::vector<std::pair<unsigned short, bool>> opens;  // every open asked for: {port, broadcast}
    unsigned sends = 0;
    std::size_t queue_limit = 4096;

private:
    std::map<int, Socket> sockets_;
    int next_fd_ = 3;
    unsigned short next_port_ = 50000;
};

}  // namespace velora::test_support
