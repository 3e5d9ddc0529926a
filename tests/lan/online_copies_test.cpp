// The online service over the one-host virtual LAN: two copies, 10.0.0.1
// and 10.0.0.2, whose installation's first server name is the literal
// 10.0.0.9, and a scripted server at that address in this process that
// answers the address query and the probe. Each copy asks for the online
// service and runs the library's start-up, lookups and server contact as
// far as the game routines built here reach, then the LAN close. And a
// copy with the game's own names.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "copies_rig.h"
#include "lobby_rig.h"
#include "support/lan_peer.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using namespace lan_test;
using velora::test_support::LanPeer;
using velora::test_support::MemoryLan;
using Bytes = std::vector<std::uint8_t>;

constexpr u32 kService = 0x83612C;
constexpr u32 kHolder = 0x98A6FC;
// The server names the game's LAN start-up gives the library, first one first.
constexpr u32 kFirstName = 0x5A9278, kSecondName = 0x5A9258;
// The client's fields.
constexpr u32 kSocket = 8, kCrypto = 48, kManager = 76, kStatus = 160, kResolvedCount = 184, kName = 192,
              kNameCount = 20;
constexpr std::uint16_t kLibraryPort = 3074;
// A port as the back end's send takes it and its receive gives it.
constexpr std::uint16_t net16(std::uint16_t port) { return static_cast<std::uint16_t>(port << 8 | port >> 8); }
// The bounds of one copy's run.
constexpr u32 kTickBound = 4000;
constexpr double kDeadline = 20.0;

void put_text(velora::test_support::SyntheticImage& image, u32 at, const char* text) {
    image.put(at, text, static_cast<u32>(std::strlen(text)) + 1);
}

// The lobby image, with the first server name the literal of the scripted
// server when `literal`, else the game's own (which no lookup finds).
lan::State& online_started(bool literal) {
    velora::test_support::SyntheticImage image = velora::test_support::lobby_image();
    if (literal) {
        put_text(image, kFirstName, "10.0.0.9");
        put_text(image, kSecondName, "servers.invalid");
    }
    std::string error;
    EXPECT_TRUE(velora::test_support::install_synthetic_image(
        image.bytes, velora::test_support::synthetic_identity(image.bytes), &error))
        << error;
    native_network_set_platform(pc_network_bsd_platform());
    return started();
}

u32 client_of(const PcRaceMemory& m) {
    const u32 holder = m.u32(kHolder);
    return holder == 0 ? 0 : m.u32(holder + 8);
}

std::string describe(const PcRaceMemory& m) {
    const u32 client = client_of(m);
    const NativeNetworkStats& st = native_network_stats();
    std::string out = "service state " + std::to_string(m.u32(kService + 20)) + " event " +
                      std::to_string(m.u32(kService + 4)) + " notice " + std::to_string(m.u32(0x7D68CC));
    if (client != 0)
        out += " | status " + std::to_string(m.i32(client + kStatus)) + " name " +
               std::to_string(m.u32(client + kName)) + "/" + std::to_string(m.u32(client + kNameCount)) +
               " resolved " + std::to_string(m.u32(client + kResolvedCount)) + " manager " +
               std::to_string(m.u32(client + kManager));
    out += " | ticks " + std::to_string(st.ticks) + " sent " + std::to_string(st.sent) + " received " +
           std::to_string(st.received) + " dropped " + std::to_string(st.dropped) + " session drops " +
           std::to_string(st.dropped_session) + " faults " + std::to_string(st.faults) + " " + st.last_fault;
    return out;
}

// Ticks until `done`, within the tick bound and the deadline; false when
// neither `done` came nor a tick ran.
template <class Done>
bool tick_until(u32& ticks, Done done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(kDeadline);
    while (ticks < kTickBound && std::chrono::steady_clock::now() < end) {
        if (!tick()) return false;
        ++ticks;
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

bool online(const PcRaceMemory& m) { return m.u8(0x7D68CA) == 1 && m.u32(kService + 20) == 0; }
bool failed(const PcRaceMemory& m) { return m.u32(kService + 20) == 0 && m.u8(0x7D68CA) == 0; }

// Asks for the online service as the LAN menu does (state 6) and ticks
// until it is online or has failed.
bool go_online(PcRaceMemory& m, u32& ticks) {
    EXPECT_TRUE(invoke(0x4942B0, kService).first);
    EXPECT_EQ(m.u32(kService + 20), 6u);
    return tick_until(ticks, [&] { return online(m) || (ticks > 1 && failed(m)); }) && online(m);
}

// The LAN close: the client's shutdown and its grace loop bring the
// library's status back to 0; the network service object's destruction
// then gives back the last reference to the library connection of its
// session description, whose deleting destructor (slot 0 of 0x5EA9C4) is a
// game routine nothing here carries: the close stops there, as a fault of
// the module, with the holder still in place.
void close_online(PcRaceMemory& m) {
    const u32 client = client_of(m), holder = m.u32(kHolder);
    ASSERT_NE(client, 0u);
    const u32 connection = m.u32(holder + 12 + 28);
    ASSERT_NE(connection, 0u);
    EXPECT_EQ(m.u32(connection), 0x5EA9C4u);
    EXPECT_EQ(m.u32(connection + 4), 1u) << "the last reference";
    const u32 faults = native_network_stats().faults;
    const auto r = invoke(0x494410, kService);
    EXPECT_FALSE(r.first);
    EXPECT_EQ(native_network_stats().faults, faults + 1);
    EXPECT_EQ(native_network_stats().last_fault, "494410: network: PC callee 00000000 not bridged");
    EXPECT_EQ(m.u32(client + kStatus), 0u);
    EXPECT_EQ(m.u32(client + kManager), 0u);
    EXPECT_EQ(m.u32(kHolder), holder);
}

// The ports of the open Winsock sockets: after the close only the LAN's
// own two (opened when the LAN service starts) are left; the library's
// socket and the probe's are closed.
std::vector<u32> open_ports(const lan::State& s) {
    std::vector<u32> out;
    for (const lan::SocketSlot& slot : s.sockets)
        if (slot.open != 0) out.push_back(slot.port);
    return out;
}
const std::vector<u32> kLanPorts = {41455, 41456};
bool holds_port(const lan::State& s, u32 port) {
    for (u32 p : open_ports(s))
        if (p == port) return true;
    return false;
}

// The counted reference assignment that the library's update stores the
// client's endpoint with is not built: the update stops there, as a fault
// of the module that names it, before the connection manager is made.
constexpr u32 kMissing = 0x526A50;
bool stopped_at_missing() {
    return native_network_stats().faults == 1 &&
           native_network_stats().last_fault.find("PC callee 00526A50 not bridged") != std::string::npos;
}

// One copy against the scripted server: the start-up binds the library's
// port and makes the key pair, the lookups end with the literal found, the
// address query and the probe are answered, and the update then reaches
// the missing assignment. The LAN close brings the library's status back
// to 0.
TEST(LanChild, OnlineCopy) {
    if (!in_child()) GTEST_SKIP() << "runs in a child";
    lan::State& s = online_started(true);
    PcRaceMemory& m = s.memory;
    u32 ticks = 0;
    EXPECT_TRUE(invoke(0x4942B0, kService).first);
    EXPECT_EQ(m.u32(kService + 20), 6u);
    tick_until(ticks, [&] { return online(m) || native_network_stats().faults != 0; });
    const u32 client = client_of(m);
    ASSERT_NE(client, 0u);
    EXPECT_TRUE(stopped_at_missing()) << std::hex << kMissing << std::dec << ": " << describe(m);
    // How far it got: still starting (service state 7, library status 1),
    // every name looked up and the literal one found, the socket and the
    // key pair made, the address and probe requests still held, no manager.
    EXPECT_EQ(m.u32(kService + 20), 7u);
    EXPECT_EQ(m.u32(client + kStatus), 1u);
    EXPECT_EQ(m.u32(client + kName), m.u32(client + kNameCount));
    EXPECT_EQ(m.u32(client + kNameCount), 2u);
    EXPECT_EQ(m.u32(client + kResolvedCount), 1u);
    EXPECT_NE(m.u32(client + kSocket), 0u);
    EXPECT_NE(m.u32(client + kCrypto), 0u);
    EXPECT_EQ(m.u32(client + kManager), 0u);
    EXPECT_EQ(m.u8(0x7D68CA), 0);
    EXPECT_EQ(open_ports(s).size(), kLanPorts.size() + 2) << "the library's socket and the probe's";
    EXPECT_TRUE(holds_port(s, kLibraryPort));
    close_online(m);
    EXPECT_EQ(open_ports(s), kLanPorts);
}

// A copy whose server names are the game's own: no lookup finds them, so
// the update ends at -3 and the service shows notice 571, having sent
// nothing; its LAN close stops where the online copy's does.
TEST(LanChild, GameNamesCopy) {
    if (!in_child()) GTEST_SKIP() << "runs in a child";
    lan::State& s = online_started(false);
    PcRaceMemory& m = s.memory;
    m.put32(0x7D68CC, 0);
    u32 ticks = 0;
    EXPECT_FALSE(go_online(m, ticks)) << describe(m);
    const u32 client = client_of(m);
    ASSERT_NE(client, 0u);
    EXPECT_EQ(m.i32(client + kStatus), -3) << describe(m);
    EXPECT_EQ(m.u32(0x7D68CC), 571u);
    EXPECT_EQ(m.u32(client + kResolvedCount), 0u);
    EXPECT_EQ(m.u32(client + kName), m.u32(client + kNameCount));
    EXPECT_EQ(native_network_stats().sent, 0u) << "nothing sent";
    EXPECT_EQ(native_network_stats().faults, 0u) << describe(m);
    EXPECT_EQ(open_ports(s).size(), kLanPorts.size() + 1) << "the library's socket";
    EXPECT_TRUE(holds_port(s, kLibraryPort));
    close_online(m);
    EXPECT_EQ(open_ports(s), kLanPorts);
}

// ---- The scripted server ------------------------------------------------------------

void put_le(Bytes& b, u32 v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
Bytes address_reply(u32 address, std::uint16_t port) {
    Bytes b{30};
    put_le(b, 2, 2);
    put_le(b, address, 4);
    put_le(b, port, 2);
    return b;
}
Bytes probe_reply(u32 first, std::uint16_t first_port, u32 second, std::uint16_t second_port) {
    Bytes b{21};
    put_le(b, 2, 2);
    put_le(b, first, 4);
    put_le(b, first_port, 2);
    put_le(b, second, 4);
    put_le(b, second_port, 2);
    return b;
}

// The server at 10.0.0.9: its service port, the probe's second port and
// the port it answers the probe's last stage from.
class Server {
public:
    struct Seen {
        u32 from;
        std::uint16_t from_port, to_port;
        Bytes bytes;
        std::chrono::steady_clock::time_point at;
    };
    static constexpr std::uint16_t kPorts[3] = {kLibraryPort, kLibraryPort + 1, kLibraryPort + 2};

    explicit Server(const VlanDir& dir) : net_(vlan_platform(dir.path() + ":10.0.0.9")) {
        for (int i = 0; i < 3; ++i) fd_[i] = net_.open(kPorts[i], true);
        thread_ = std::thread([this] { serve(); });
    }
    ~Server() {
        stop_ = true;
        thread_.join();
        for (int fd : fd_)
            if (fd >= 0) net_.close(fd);
    }
    bool opened() const { return fd_[0] >= 0 && fd_[1] >= 0 && fd_[2] >= 0; }
    std::vector<Seen> seen() {
        std::lock_guard<std::mutex> lock(mutex_);
        return seen_;
    }

private:
    void serve() {
        const u32 self = MemoryLan::ip("10.0.0.9");
        while (!stop_) {
            bool any = false;
            for (int i = 0; i < 3; ++i) {
                unsigned char buffer[2048];
                unsigned from = 0;
                unsigned short from_port = 0;
                const int n = net_.receive(fd_[i], buffer, sizeof buffer, from, from_port);
                if (n <= 0) continue;
                any = true;
                Bytes b(buffer, buffer + n);
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    seen_.push_back({from, from_port, kPorts[i], b, std::chrono::steady_clock::now()});
                }
                auto send = [&](int k, const Bytes& out, u32 to, std::uint16_t to_port) {
                    net_.send(fd_[k], out.data(), static_cast<unsigned>(out.size()), to, to_port);
                };
                if (b.size() == 4 && b[0] == 30) {
                    send(i, address_reply(from, net16(from_port)), from, from_port);
                } else if (b.size() == 8 && b[0] == 20) {
                    // The probe: stage 1 names the second address; stage 2
                    // is answered from that host on another port (result 1).
                    if (b[4] == 0) send(i, probe_reply(from, from_port, self, kPorts[1]), from, from_port);
                    if (b[4] == 3) send(2, probe_reply(from, from_port, self, kPorts[1]), from, from_port);
                }
            }
            if (!any) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    PcNetworkPlatform net_;
    int fd_[3] = {-1, -1, -1};
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<Seen> seen_;
    std::thread thread_;
};

TEST(LanFresh, TwoCopiesContactAScriptedServerUpToTheEndpointAssignment) {
    VlanDir dir;
    std::vector<Server::Seen> seen;
    {
        Server server(dir);
        ASSERT_TRUE(server.opened());
        run_two_copies(dir, {"OnlineCopy", "10.0.0.1"}, {"OnlineCopy", "10.0.0.2"}, 60000);
        seen = server.seen();
    }
    for (const char* copy : {"10.0.0.1", "10.0.0.2"}) {
        SCOPED_TRACE(copy);
        const u32 from = MemoryLan::ip(copy);
        u32 queries = 0, broadcasts = 0;
        std::vector<u32> probes;
        for (const Server::Seen& d : seen) {
            if (d.from != from) continue;
            if (d.bytes.size() == 4 && d.bytes[0] == 30) {
                ++queries;
                EXPECT_EQ(d.from_port, net16(kLibraryPort)) << "the query leaves the library's socket";
            } else if (d.bytes.size() == 8 && d.bytes[0] == 20) {
                probes.push_back(d.bytes[4]);
                EXPECT_NE(d.from_port, net16(kLibraryPort)) << "the probe has a socket of its own";
            } else if (d.bytes[0] == 14) {
                ++broadcasts;
            }
        }
        EXPECT_EQ(queries, 1u);
        EXPECT_EQ(probes, (std::vector<u32>{0, 3}));
        EXPECT_EQ(broadcasts, 0u) << "no connection manager, no contact broadcast";
    }
}

TEST(LanFresh, ACopyWithTheGameNamesEndsAtTheUnreachedStatus) {
    VlanDir dir;
    const auto r = velora::test_support::run_process(
        {velora::test_support::self_exe(), "--gtest_filter=LanChild.GameNamesCopy"},
        {"VLR_LAN_CHILD=1", "VLR_NET_VLAN=" + dir.path() + ":10.0.0.3"}, {"VLR_NET_TR", "VLR_NET_DEBUG"}, 60000);
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(r.output.find("[  PASSED  ] 1 test."), std::string::npos) << r.output;
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
