// Two copies race over the one-host virtual LAN three times: both copies
// with every routine the network set holds translated (VLR_NET_TR=all), the
// host translated and the guest native, both native. In each run the guest
// joins, both rooms show the two players, the host begins a new race that
// both arm and start on (the guest's start asks answered by the host), each
// races a fixed count of steps and sends its finish, the host's being its
// goal switch that ends the race; each hears the other's finish, the host
// ranks the guest first, and both come back to their rooms with the two
// players. Each copy writes the race records it sent and received and
// prints its fault counters: no fault and no datagram or record dropped in
// any run (a race state whose sum is wrong is dropped by its receiver),
// what one copy received is what the other sent, every race state is
// whole and summed, and the three runs exchange the same race records. A
// copy run translated counts its translated calls: the race step and the
// race state builder ran translated there, and only there.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "race_copies_rig.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace race_copies_all {

using namespace velora::platform;
using namespace lan_test;

constexpr u32 kRaceSteps = 200;
constexpr std::uint8_t kRaceState = 23, kFinish = 29;

using Bytes = std::vector<std::uint8_t>;

// The race records (race states and finishes) of one datagram, each from
// its type byte to its end. The records follow the two head bytes; a type
// byte's bits 0x60 say whether a length byte or word at the datagram's end
// closes the record. Those bits depend on how the sender's queue packed its
// datagram, not on the record: they are cleared here.
std::vector<Bytes> race_records(const unsigned char* d, std::size_t size) {
    std::vector<Bytes> out;
    for_each_record(d, size, [&](std::uint8_t b, std::size_t position, std::size_t length) {
        const std::uint8_t type = b & 0x9F;
        if (type == kRaceState || type == kFinish) {
            Bytes record(d + position, d + position + length);
            record[0] = type;
            out.push_back(std::move(record));
        }
    });
    return out;
}

std::string hex(const Bytes& b) {
    std::string s;
    char two[3];
    for (std::uint8_t v : b) {
        std::snprintf(two, sizeof two, "%02x", v);
        s += two;
    }
    return s;
}

Bytes unhex(const std::string& s) {
    Bytes b;
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) b.push_back(static_cast<std::uint8_t>(std::stoul(s.substr(i, 2), nullptr, 16)));
    return b;
}

// The race records a copy sends and receives, kept while it runs and
// written as "sent <hex>" / "received <hex>" lines to the file
// VLR_LAN_RECORDS names.
struct Exchange {
    std::shared_ptr<std::vector<std::string>> lines = std::make_shared<std::vector<std::string>>();

    Exchange() {
        PcNetworkPlatform platform = native_network_platform();
        auto send = platform.send;
        auto receive = platform.receive;
        platform.send = [send, kept = lines](int fd, const unsigned char* data, unsigned length, unsigned address,
                                             unsigned short port) {
            for (const Bytes& r : race_records(data, length)) kept->push_back("sent " + hex(r));
            return send(fd, data, length, address, port);
        };
        platform.receive = [receive, kept = lines](int fd, unsigned char* buffer, unsigned capacity, unsigned& address,
                                                   unsigned short& port) {
            const int r = receive(fd, buffer, capacity, address, port);
            if (r > 0)
                for (const Bytes& record : race_records(buffer, static_cast<std::size_t>(r)))
                    kept->push_back("received " + hex(record));
            return r;
        };
        native_network_set_platform(platform);
    }
    void write() const {
        const char* path = std::getenv("VLR_LAN_RECORDS");
        if (path == nullptr) return;
        std::ofstream out(path);
        for (const std::string& line : *lines) out << line << '\n';
    }
};

// The copy's fault counters as one line the parent reads.
void print_counters(const char* role) {
    const NativeNetworkStats& s = native_network_stats();
    std::printf("[counters] %s faults %u dropped %u dropped_session %u sent %u received %u last '%s'\n", role, s.faults,
                s.dropped, s.dropped_session, s.sent, s.received, s.last_fault.c_str());
    std::fflush(stdout);
}

// A copy that stops early still leaves its records and counters to the
// parent, which names what went wrong in them.
void leave(const Exchange& exchange, const char* role) {
    exchange.write();
    print_counters(role);
}

// A room screen made by its factory over the image's own class table, its
// frames driven with no button held.
struct RoomScreen {
    Copy& c;
    u32 object = 0;
    RoomScreen(Copy& copy, u32 factory) : c(copy), object(native_network_screen_create(context(), factory)) {}
    u32 slot(u32 number) {
        u32 out = 0;
        EXPECT_EQ(native_network_screen_slot(context(), object, number, out), 1u)
            << "slot " << number << " " << native_network_stats().last_fault;
        return out;
    }
    // `frames` frames of the copy and of the room (control, display).
    void frames(u32 count) {
        context().frontend.event.input = {};
        for (u32 i = 0; i < count; ++i) {
            ASSERT_TRUE(c.tick()) << native_network_stats().last_fault;
            EXPECT_EQ(slot(8), 0u) << "the room asks for no screen at frame " << i;
            slot(12);
        }
    }
    // True once row `row` was drawn with a player: its name label is placed.
    bool drawn(u32 row) {
        return c.m.u32(object + 5948 + 140 * row + 4) == 71 && c.m.u32(object + 5948 + 140 * row) == 4;
    }
    // Opened, 60 frames: both players' rows drawn, no third.
    void shows_both() {
        ASSERT_NE(object, 0u) << native_network_stats().last_fault;
        EXPECT_EQ(slot(4) & 0xFF, 1u);
        frames(60);
        EXPECT_TRUE(drawn(0));
        EXPECT_TRUE(drawn(1));
        EXPECT_FALSE(drawn(2));
    }
    void close() {
        slot(16);
        slot(0);
    }
};

// The entry of the player `id` in the race table.
u32 entry_of_id(Copy& c, u32 id) { return entry_at(c.m.u32(entry_at(0) + 4) == id ? 0 : 1); }

// One session update and start step, no race step: the copy serves the
// network while it waits for its peer.
bool serve() { return invoke(0x490940, kListener).first && invoke(0x4F5680, 0).first; }

// Armed and started, then kRaceSteps race steps (mode 16), bound by count.
// A step waits while the peer's clock, as its race states carry it, lags
// more than eight frames behind, so that neither copy races far ahead of
// the other.
void race(Copy& c, u32 peer) {
    c.arm();
    ASSERT_TRUE(c.until(15.0, [&] { return c.m.u8(0x850B04) != 0; })) << "no start, state " << c.m.u32(kStartState);
    c.m.put32(0x78026C, 16);
    const u32 first = c.m.u32(kRaceFrame);
    std::printf("[race] first frame %u\n", first);
    const u32 entry = entry_of_id(c, peer);
    for (u32 i = 0; i < kRaceSteps; ++i) {
        ASSERT_TRUE(velora::test_support::LanPeer::until(10.0, [&] {
            if (c.m.u32(entry + 36) + 8 >= c.m.u32(kRaceFrame)) return true;
            return !serve();
        })) << "the peer fell behind at step " << i << " " << c.dump();
        ASSERT_TRUE(c.tick()) << i << " " << native_network_stats().last_fault;
    }
    EXPECT_EQ(c.m.u32(kRaceFrame), first + kRaceSteps);
}

TEST(LanChild, AllRaceHost) {
    if (!in_child()) GTEST_SKIP() << "runs in a child";
    Copy c(true);
    Screens screens;
    const Exchange exchange;
    // The lobby: the guest joins and is accepted.
    ASSERT_TRUE(c.until(15.0, [&] {
        return c.m.u32(c.session + 20) == 2 && c.m.u32(player_at_index(c, 1) + 8) == 2;
    })) << "no join";
    const u32 guest = c.m.u16(player_at_index(c, 1));
    {
        RoomScreen room(c, 0x4416F0);
        room.shows_both();
        EXPECT_EQ(invoke(0x4C7F30, room.object).second, 2u);
        room.close();
    }
    // A new race: begun, armed and started on both.
    ASSERT_TRUE(invoke(0x4F50D0, 0).first);
    c.m.put32(kLanFlags, 2);
    ASSERT_TRUE(c.until(5.0, [&] { return c.m.u32(kLanFlags) == 4; })) << "no race begun";
    EXPECT_EQ(c.m.u32(kBlock), 2u);
    race(c, guest);
    if (HasFatalFailure()) return leave(exchange, "host");
    // The goal switch: the host's finish goes out, its race ends.
    ASSERT_TRUE(invoke(0x4F5F00, 0, {4321, 0, 6666}).first);
    c.m.put32(0x78026C, 32);
    const u32 entry = entry_of_id(c, guest);
    ASSERT_TRUE(c.until(15.0, [&] { return c.m.u8(entry + 88) == 1; })) << "no finish of the guest " << c.dump();
    EXPECT_EQ(c.m.u32(entry + 60), 5555u);
    EXPECT_EQ(c.m.u32(entry + 64), 1234u);
    const u32 index = entry == entry_at(0) ? 0 : 1;
    EXPECT_EQ(invoke(0x45A0B0, 0, {index}).second, 0u) << "the finisher ranked first";
    // Back to the room: both players in it.
    c.m.put32(0x78026C, 0);
    c.m.put32(kLanFlags, 0);
    {
        RoomScreen room(c, 0x4416F0);
        room.shows_both();
        room.close();
    }
    EXPECT_EQ(c.m.u32(c.session + 20), 2u);
    c.until(1.0, [] { return false; });
    exchange.write();
    print_counters("host");
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

TEST(LanChild, AllRaceGuest) {
    if (!in_child()) GTEST_SKIP() << "runs in a child";
    Copy c(false);
    Screens screens;
    const Exchange exchange;
    ASSERT_TRUE(c.until(15.0, [&] { return c.m.u32(kOwn + 8) == 2 && c.m.u8(c.session + 6) == 1; })) << "no accept";
    ASSERT_TRUE(c.until(10.0, [&] {
        return c.m.u32(c.session + 104 + 4) != 0 && c.m.u32(c.session + 104 + 8) != 0 && c.m.u8(c.session + 132) == 0;
    })) << "no host messages";
    {
        RoomScreen room(c, 0x441750);
        room.shows_both();
        room.close();
    }
    // The guest room asks for the start packet; the race begins.
    c.m.put32(kLanFlags, 2);
    ASSERT_TRUE(c.until(15.0, [&] { return c.m.u32(kLanFlags) == 4; })) << "no race begun";
    EXPECT_EQ(c.m.u32(kRaceNumber), 1u);
    race(c, 4);
    if (HasFatalFailure()) return leave(exchange, "guest");
    ASSERT_TRUE(invoke(0x4F5F00, 0, {1234, 0, 5555}).first);
    c.m.put32(0x78026C, 32);
    // The host's goal reaches the guest: its entry finished.
    const u32 host = entry_of_id(c, 4);
    ASSERT_TRUE(c.until(15.0, [&] { return c.m.u8(host + 88) == 1; })) << "no goal of the host " << c.dump();
    EXPECT_EQ(c.m.u32(host + 60), 6666u);
    EXPECT_EQ(c.m.u32(host + 64), 4321u);
    c.m.put32(0x78026C, 0);
    c.m.put32(kLanFlags, 0);
    {
        RoomScreen room(c, 0x441750);
        room.shows_both();
        room.close();
    }
    c.until(1.0, [] { return false; });
    exchange.write();
    print_counters("guest");
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// ---- The three runs -------------------------------------------------------------

struct Lines {
    std::vector<Bytes> sent, received;
};

Lines read_records(const std::string& path) {
    Lines out;
    std::ifstream in(path);
    std::string way, text;
    while (in >> way >> text) (way == "sent" ? out.sent : out.received).push_back(unhex(text));
    return out;
}

// Whether a record's last byte is the sum of the bytes before it.
bool summed(const Bytes& r) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < r.size(); ++i) sum += r[i];
    return !r.empty() && r.back() == (sum & 0xFF);
}

// A race state is whole: as long as its flags byte says (the fixed 60
// bytes, 5 with bit 0, 3 with bit 1, the flags and the sum) and summed.
testing::AssertionResult whole(const std::vector<Bytes>& records) {
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Bytes& r = records[i];
        if (r.empty() || r[0] != kRaceState) continue;
        const std::size_t flags = r.size() >= 2 ? r[r.size() - 2] : 0;
        const std::size_t length = 60 + ((flags & 1) != 0 ? 5 : 0) + ((flags & 2) != 0 ? 3 : 0) + 2;
        if (r.size() != length || !summed(r))
            return testing::AssertionFailure() << "race state " << i << ": " << hex(r);
    }
    return testing::AssertionSuccess();
}

// A race state with its fields that follow the peer's clock cleared: byte
// 55 (the frames since the peer was last heard) and what follows the
// position byte 59 (the progress and lap fields the peer's
// acknowledgement admits, their mask), the sum over them in place of which
// stands whether it is right. A finish stays whole.
Bytes comparable(Bytes r) {
    if (r.size() > 60 && r[0] == kRaceState) {
        const bool right = summed(r);
        r[55] = 0;
        r.resize(60);
        r.push_back(right ? 1 : 0);
    }
    return r;
}

std::vector<Bytes> comparable(const std::vector<Bytes>& records) {
    std::vector<Bytes> out;
    for (const Bytes& r : records) out.push_back(comparable(r));
    return out;
}

// Equal record lists, else the first record that differs, in hex.
testing::AssertionResult same(const std::vector<Bytes>& a, const std::vector<Bytes>& b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i])
            return testing::AssertionFailure() << "record " << i << ": " << hex(a[i]) << " against " << hex(b[i]);
    if (a.size() != b.size()) return testing::AssertionFailure() << a.size() << " records against " << b.size();
    return testing::AssertionSuccess();
}

std::string counters_of(const std::string& output) {
    const std::size_t at = output.find("[counters]");
    return at == std::string::npos ? "(none)" : output.substr(at, output.find('\n', at) - at);
}

// How many times a copy's translated calls entered routine `x86`, from the
// counters it writes at its end (none when nothing ran translated).
unsigned long long translated_calls(const std::string& output, std::uint32_t x86) {
    const std::size_t at = output.find("[trcount]");
    if (at == std::string::npos) return 0;
    const std::string line = output.substr(at, output.find('\n', at) - at);
    char key[16];
    std::snprintf(key, sizeof key, " %x=", x86);
    const std::size_t k = line.find(key);
    return k == std::string::npos ? 0 : std::stoull(line.substr(k + std::strlen(key)));
}

std::size_t holes_in(const std::string& output) {
    std::size_t n = 0;
    for (std::size_t at = output.find("[service] hole"); at != std::string::npos; at = output.find("[service] hole", at + 1))
        ++n;
    return n;
}

TEST(LanFresh, ThreeRacesAllTranslatedMixedAndNativeExchangeTheSameRaceRecords) {
    struct Run {
        const char* what;
        std::vector<std::string> host, guest;
    };
    const Run runs[] = {
        {"both translated", {"VLR_NET_TR=all"}, {"VLR_NET_TR=all"}},
        {"host translated, guest native", {"VLR_NET_TR=all"}, {}},
        {"both native", {}, {}},
    };
    std::vector<Lines> hosts, guests;
    for (const Run& run : runs) {
        SCOPED_TRACE(run.what);
        VlanDir dir;
        std::vector<std::string> host = run.host, guest = run.guest;
        host.push_back("VLR_LAN_RECORDS=" + dir.path() + "/host");
        guest.push_back("VLR_LAN_RECORDS=" + dir.path() + "/guest");
        const auto results = run_two_copies(dir, {"AllRaceHost", "10.0.0.2", host}, {"AllRaceGuest", "10.0.0.3", guest},
                                            60000, {"VLR_TR_COUNT=1"});
        for (std::size_t c = 0; c < results.size(); ++c) {
            const auto& r = results[c];
            // No module fault, and no datagram or record refused or dropped.
            EXPECT_NE(counters_of(r.output).find(" faults 0 dropped 0 dropped_session 0 "), std::string::npos)
                << counters_of(r.output);
            EXPECT_EQ(holes_in(r.output), 0u) << r.output;
            // The race step ran every step and the builder every fourth,
            // translated in a translated copy and natively in a native one.
            const bool translated = !(c == 0 ? run.host : run.guest).empty();
            const unsigned long long steps = translated_calls(r.output, 0x45A0C0);
            const unsigned long long builds = translated_calls(r.output, 0x4F5A60);
            if (translated) {
                EXPECT_GE(steps, kRaceSteps) << (c == 0 ? "host" : "guest");
                EXPECT_GE(builds, kRaceSteps / 4) << (c == 0 ? "host" : "guest");
            } else {
                EXPECT_EQ(steps, 0u) << (c == 0 ? "host" : "guest");
                EXPECT_EQ(builds, 0u) << (c == 0 ? "host" : "guest");
            }
            std::printf("%s: %s, %zu service holes, %llu translated race steps, %llu translated builds\n", run.what,
                        counters_of(r.output).c_str(), holes_in(r.output), steps, builds);
        }
        hosts.push_back(read_records(dir.path() + "/host"));
        guests.push_back(read_records(dir.path() + "/guest"));
        const Lines& h = hosts.back();
        const Lines& g = guests.back();
        // Over kRaceSteps steps a race state every fourth, and one finish.
        EXPECT_GE(h.sent.size(), kRaceSteps / 4);
        EXPECT_GE(g.sent.size(), kRaceSteps / 4);
        // What one copy received is, byte for byte, what the other sent.
        EXPECT_TRUE(same(h.received, g.sent)) << "the guest's records as the host received them";
        EXPECT_TRUE(same(g.received, h.sent)) << "the host's records as the guest received them";
        EXPECT_TRUE(whole(h.sent)) << "the host's race states";
        EXPECT_TRUE(whole(g.sent)) << "the guest's race states";
        std::printf("%s: host sent %zu received %zu, guest sent %zu received %zu race records\n", run.what,
                    h.sent.size(), h.received.size(), g.sent.size(), g.received.size());
    }
    ASSERT_EQ(hosts.size(), 3u);
    for (std::size_t k = 1; k < 3; ++k) {
        SCOPED_TRACE(runs[k].what);
        EXPECT_TRUE(same(comparable(hosts[k].sent), comparable(hosts[0].sent))) << "the host's race records";
        EXPECT_TRUE(same(comparable(guests[k].sent), comparable(guests[0].sent))) << "the guest's race records";
    }
}

}  // namespace race_copies_all
}  // namespace
