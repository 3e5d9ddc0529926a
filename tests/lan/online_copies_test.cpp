// The online service over the one-host virtual LAN: two copies, 10.0.0.1
// and 10.0.0.2, whose installation's first server name is the literal
// 10.0.0.9, and a scripted server at that address in this process that
// answers the address query and the probe. Each copy asks for the online
// service, runs the library's start-up, lookups and server contact up to
// status 2, broadcasts to the server, pumps, and closes, then starts and
// stops five times more. And a copy with the game's own names.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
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
constexpr u32 kEndpoint = 44, kEndpointPublic = 20, kEndpointTag = 36;
// The bounds of one copy's run.
constexpr u32 kTickBound = 4000;
constexpr double kDeadline = 20.0;
// The test installation's broadcast interval and grace period (seconds),
// the pumped ticks and their pace (ms), and the datagrams the server sends
// each copy once it has its first broadcast.
constexpr float kBroadcastInterval = 0.5f, kGrace = 1.0f;
constexpr u32 kPumpedTicks = 300, kPumpPace = 3, kServerDatagrams = 3;
// The start and stop cycles after the first start's close.
constexpr u32 kCycles = 5;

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
    image.putf(0x6282B8, kBroadcastInterval);
    image.putf(0x62806C, kGrace);
    std::string error;
    EXPECT_TRUE(velora::test_support::install_synthetic_image(
        image.bytes, velora::test_support::synthetic_identity(image.bytes), &error))
        << error;
    native_network_set_platform(pc_network_bsd_platform());
    return started();
}

// A copy's own address, from the back end its parent gave it.
const char* own_address() {
    const char* vlan = std::getenv("VLR_NET_VLAN");
    const char* colon = vlan == nullptr ? nullptr : std::strrchr(vlan, ':');
    return colon == nullptr ? "0.0.0.0" : colon + 1;
}
// An address's guest word: its octets in memory order.
u32 memory_word(const char* dotted) {
    u32 word = 0, octet = 0, shift = 0;
    for (const char* p = dotted;; ++p) {
        if (*p == '.' || *p == 0) {
            word |= octet << shift;
            shift += 8;
            octet = 0;
            if (*p == 0) break;
        } else {
            octet = octet * 10 + static_cast<u32>(*p - '0');
        }
    }
    return word;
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

// The LAN close: the client's shutdown runs the grace loop (both pumps
// every 20 ms for the grace period) and brings the library's status back
// to 0, closing its sockets; the network service object's destruction
// then gives back the last reference to the library connection of its
// session description, whose deleting destructor (slot 0 of 0x5EA9C4) the
// image places: the endpoint goes back to the network heap and the close
// ends cleanly, with the holder cleared. Gives the close's seconds.
double close_online(lan::State& s) {
    PcRaceMemory& m = s.memory;
    const u32 client = client_of(m), holder = m.u32(kHolder);
    EXPECT_NE(client, 0u);
    const u32 connection = m.u32(holder + 12 + 28);
    EXPECT_NE(connection, 0u);
    EXPECT_EQ(m.u32(connection), 0x5EA9C4u);
    EXPECT_EQ(m.u32(connection + 4), 1u) << "the last reference";
    EXPECT_EQ(m.u32(0x5EA9C4), velora::test_support::kSyntheticEndpointDelete) << "the image places its destructor";
    const u32 faults = native_network_stats().faults;
    const auto begin = std::chrono::steady_clock::now();
    const auto r = invoke(0x494410, kService);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    EXPECT_TRUE(r.first) << describe(m);
    EXPECT_EQ(native_network_stats().faults, faults) << describe(m);
    EXPECT_EQ(native_network_stats().last_fault, "");
    EXPECT_EQ(m.u32(kHolder), 0u);
    EXPECT_EQ(s.heap->size_of(connection), 0u) << "the connection's endpoint given back";
    return seconds;
}

// The bytes the module's network heap has given out and not had back.
u32 heap_in_use(const lan::State& s) {
    u32 bytes = 0;
    for (const auto& [address, size] : s.heap->allocated()) bytes += size;
    return bytes;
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

// The connection manager's fields: its handshake stage's contacts (8-byte
// address records) and the connection map's entry count.
constexpr u32 kContacts = 8 + 8, kContactCount = 8 + 0x10, kConnectionCount = 444;
// The task manager's entry list and entry map counts.
constexpr u32 kTaskEntries = 92 + 24 + 8, kTaskMap = 92 + 36;

// One copy against the scripted server: the start-up binds the library's
// port and makes the key pair, the lookups end with the literal found, the
// address query and the probe are answered, and the update brings the
// library to status 2 with the server's view of the copy and the probe's
// result as its endpoint's tag, the manager built with the server as its
// only contact and the first contact broadcast sent in that same tick.
// Then 300 pumped ticks, over more than one broadcast interval, in which
// the three datagrams the server sends are read and dropped and no
// connection is made; then the LAN close, and five start and stop cycles.
TEST(LanChild, OnlineCopy) {
    if (!in_child()) GTEST_SKIP() << "runs in a child";
    lan::State& s = online_started(true);
    PcRaceMemory& m = s.memory;
    const NativeNetworkStats& st = native_network_stats();
    u32 ticks = 0, sent_before = 0, sent_in_tick = 0;
    EXPECT_TRUE(invoke(0x4942B0, kService).first);
    EXPECT_EQ(m.u32(kService + 20), 6u);
    auto manager = [&] { return client_of(m) == 0 ? 0u : m.u32(client_of(m) + kManager); };
    ASSERT_TRUE(tick_until(ticks, [&] {
        if (manager() == 0) {
            sent_before = st.sent;
            return st.faults != 0;
        }
        sent_in_tick = st.sent - sent_before;
        return true;
    })) << describe(m);
    ASSERT_NE(manager(), 0u) << describe(m);
    const u32 client = client_of(m), cm = manager();
    EXPECT_EQ(sent_in_tick, 1u) << "the contact broadcast goes out in the tick that builds the manager";
    // Every name looked up and the literal one found; the socket and the
    // key pair made.
    EXPECT_EQ(m.i32(client + kStatus), 2);
    EXPECT_EQ(m.u32(client + kName), m.u32(client + kNameCount));
    EXPECT_EQ(m.u32(client + kNameCount), 2u);
    EXPECT_EQ(m.u32(client + kResolvedCount), 1u);
    EXPECT_NE(m.u32(client + kSocket), 0u);
    EXPECT_NE(m.u32(client + kCrypto), 0u);
    const u32 endpoint = m.u32(client + kEndpoint);
    ASSERT_NE(endpoint, 0u);
    EXPECT_EQ(m.u32(endpoint), 0x5EA9C4u);
    EXPECT_EQ(m.u32(endpoint + kEndpointTag), 1u) << "the probe's result";
    EXPECT_EQ(m.u32(endpoint + kEndpointPublic), memory_word(own_address())) << "the server's view of the copy";
    EXPECT_EQ(m.u16(endpoint + kEndpointPublic + 4), kLibraryPort);
    // The server as the only contact.
    EXPECT_EQ(m.u32(cm + kContactCount), 1u);
    const u32 contact = m.u32(cm + kContacts);
    ASSERT_NE(contact, 0u);
    EXPECT_EQ(m.u32(contact), memory_word("10.0.0.9"));
    EXPECT_EQ(m.u16(contact + 4), kLibraryPort);
    // The service's state 8 takes the online values, and the service settles.
    ASSERT_TRUE(tick_until(ticks, [&] { return online(m) || st.faults != 0; })) << describe(m);
    EXPECT_EQ(m.u8(0x7D68CA), 1);
    EXPECT_EQ(m.u32(0x659A54), 1u);
    EXPECT_EQ(st.faults, 0u) << describe(m);
    // 300 pumped ticks, paced over more than one broadcast interval.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(kDeadline);
    u32 pumped = 0;
    while (pumped < kPumpedTicks && std::chrono::steady_clock::now() < end) {
        ASSERT_TRUE(tick()) << describe(m);
        ++pumped;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPumpPace));
    }
    EXPECT_EQ(pumped, kPumpedTicks);
    EXPECT_EQ(st.faults, 0u) << describe(m);
    EXPECT_EQ(m.u32(cm + kConnectionCount), 0u) << "no connection made";
    EXPECT_EQ(m.u32(client + kTaskEntries), 0u);
    EXPECT_EQ(m.u32(client + kTaskMap), 0u);
    EXPECT_EQ(st.dropped_session, kServerDatagrams) << "the server's datagrams drained and dropped";
    EXPECT_EQ(m.i32(client + kStatus), 2);
    EXPECT_EQ(open_ports(s).size(), kLanPorts.size() + 1) << "the library's socket; the probe's is closed";
    EXPECT_TRUE(holds_port(s, kLibraryPort));
    const double closing = close_online(s);
    EXPECT_GE(closing, 1.0) << "the grace loop runs for the grace period";
    EXPECT_LT(closing, 5.0);
    EXPECT_EQ(open_ports(s), kLanPorts);
    // Five more start and stop cycles: each start runs the lookups and the
    // server contact again and goes online (its manager hands its endpoint
    // to the shared connection singleton, which gives back the one of the
    // start before), each close ends cleanly, and the network heap holds
    // after every close what it held after the first.
    const u32 settled = heap_in_use(s);
    u32 before = endpoint;
    for (u32 cycle = 1; cycle <= kCycles; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        const u32 singleton = m.u32(0x85EBA8);
        ASSERT_NE(singleton, 0u);
        EXPECT_EQ(m.u32(singleton), before) << "the shared connection singleton keeps the last start's endpoint";
        u32 again = 0;
        ASSERT_TRUE(go_online(m, again)) << describe(m);
        const u32 now = client_of(m);
        EXPECT_EQ(m.i32(now + kStatus), 2);
        EXPECT_EQ(m.u32(now + kResolvedCount), 1u);
        EXPECT_NE(m.u32(now + kManager), 0u);
        before = m.u32(now + kEndpoint);
        EXPECT_NE(before, 0u);
        EXPECT_EQ(m.u32(m.u32(0x85EBA8)), before) << "handed this start's endpoint";
        close_online(s);
        EXPECT_EQ(open_ports(s), kLanPorts);
        EXPECT_EQ(heap_in_use(s), settled) << "the network heap grew";
    }
    EXPECT_EQ(st.faults, 0u) << describe(m);
}

// A copy whose server names are the game's own: no lookup finds them, so
// the update ends at -3 and the service shows notice 571, having sent
// nothing; its LAN close ends cleanly as the online copy's does.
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
    close_online(s);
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
                if (b.size() == 29 && b[0] == 14) {
                    // A copy's first contact broadcast: three datagrams
                    // back to its library's socket, which no session takes.
                    if (greeted_.insert(from).second)
                        for (u32 k = 0; k < kServerDatagrams; ++k)
                            send(i, Bytes{0x55, static_cast<std::uint8_t>(k), 0xAA}, from, from_port);
                } else if (b.size() == 4 && b[0] == 30) {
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
    std::set<u32> greeted_;
    std::thread thread_;
};

// The 29 bytes of a contact broadcast, but for its ten cookie bytes
// (3 to 12), which nothing sets.
const Bytes kBroadcast = {14, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0};

TEST(LanFresh, TwoCopiesGoOnlineBroadcastToTheServerAndDrainItsDatagrams) {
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
        // What each start sent: an address query opens a start.
        struct Start {
            std::vector<u32> probes;
            std::vector<std::chrono::steady_clock::time_point> broadcasts;
        };
        std::vector<Start> starts;
        for (const Server::Seen& d : seen) {
            if (d.from != from) continue;
            if (d.bytes.size() == 4 && d.bytes[0] == 30) {
                starts.emplace_back();
                EXPECT_EQ(d.from_port, net16(kLibraryPort)) << "the query leaves the library's socket";
            } else if (starts.empty()) {
                ADD_FAILURE() << "a datagram before the address query";
            } else if (d.bytes.size() == 8 && d.bytes[0] == 20) {
                starts.back().probes.push_back(d.bytes[4]);
                EXPECT_NE(d.from_port, net16(kLibraryPort)) << "the probe has a socket of its own";
            } else if (d.bytes[0] == 14) {
                ASSERT_EQ(d.bytes.size(), kBroadcast.size());
                Bytes shown = d.bytes;
                std::fill(shown.begin() + 3, shown.begin() + 13, 0);
                EXPECT_EQ(shown, kBroadcast);
                EXPECT_EQ(d.from_port, net16(kLibraryPort)) << "from the library's socket";
                EXPECT_EQ(d.to_port, kLibraryPort) << "to the server's port";
                starts.back().broadcasts.push_back(d.at);
            } else {
                ADD_FAILURE() << "an unexpected datagram of " << d.bytes.size() << " bytes, kind " << int(d.bytes[0]);
            }
        }
        // One address query and probe messages 0 and 3 for each start: the
        // first and the five cycles after it.
        ASSERT_EQ(starts.size(), 1u + kCycles);
        for (const Start& start : starts) EXPECT_EQ(start.probes, (std::vector<u32>{0, 3}));
        // Every start: a broadcast at once, then one per interval while the
        // copy pumps (the first start's 300 ticks, and each close's grace
        // loop), never two within an interval.
        for (std::size_t n = 0; n < starts.size(); ++n) {
            SCOPED_TRACE("start " + std::to_string(n));
            const auto& broadcasts = starts[n].broadcasts;
            ASSERT_GE(broadcasts.size(), 2u) << "at once, and again after the interval";
            for (std::size_t i = 1; i < broadcasts.size(); ++i) {
                const double gap = std::chrono::duration<double>(broadcasts[i] - broadcasts[i - 1]).count();
                EXPECT_GT(gap, kBroadcastInterval - 0.01) << "broadcast " << i;
                EXPECT_LT(gap, kBroadcastInterval + 0.5) << "broadcast " << i;
            }
        }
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
