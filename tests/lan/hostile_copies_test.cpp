// A host and a guest over the one-host virtual LAN, each in its own process,
// while a stranger of the same LAN (this process, from sockets of its own)
// sends what a hostile peer would: joins that would fill the player table,
// floods of host-location requests naming a third address, the host's head
// on leaves and stale host messages, a join of no seat, a state block that
// changes the join, and a joined stranger that never acknowledges the start
// or acknowledges for others. The copies must still join, start and race;
// what reaches the stranger's sockets is what the copies sent it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "lan/lan_race.h"
#include "crafted_datagrams.h"
#include "race_copies_rig.h"

namespace {

using namespace velora::platform;
using namespace lan_test;

// The host's ticks from the arm to the start at most: its wait of 600 for
// the last acknowledgement, and as many again for the guest's own steps
// there (its join of the race, the countdown's exchange).
constexpr u32 kMostStartTicks = 1200;

// The real guest: the player whose datagrams come from 10.0.0.3.
u32 guest_of(Copy& c) {
    for (u32 i = 0; i < lan::race::players_of(c.m, c.session); ++i) {
        const u32 p = player_at_index(c, i);
        if (c.m.u32(p + 580) == MemoryLan::ip("10.0.0.3") && c.m.u32(p + 8) != 7) return p;
    }
    return 0;
}

// The race entry of the player with `id`, or 0.
u32 entry_of_id(Copy& c, u32 id) {
    for (u32 i = 0; i < c.m.u32(kBlock) && i < 6; ++i)
        if (c.m.u32(entry_at(i) + 4) == id) return entry_at(i);
    return 0;
}

TEST(LanChild, HostileHost) {
    if (!in_child()) GTEST_SKIP() << "runs in a child";
    Copy c(true);
    // Seats for six players: a stranger that joins leaves the guest one.
    c.m.put8(0x65A7A7, 4);
    ASSERT_TRUE(c.until(20.0, [&] {
        const u32 g = guest_of(c);
        return g != 0 && c.m.u32(g + 8) == 2;
    })) << "no join";
    c.until(1.0, [] { return false; });
    const u32 guest = guest_of(c);
    ASSERT_NE(guest, 0u) << "the guest was dropped";
    const u32 id = c.m.u16(guest);
    ASSERT_TRUE(invoke(0x4F50D0, 0).first);
    c.m.put32(kLanFlags, 2);
    ASSERT_TRUE(c.until(10.0, [&] { return c.m.u32(kLanFlags) == 4; })) << "no race begun";
    c.arm();
    // The start at the game's pace, a tick every 16 ms: the host's wait for
    // the last acknowledgement and its silence limits are counted in ticks,
    // and a guest slowed by a loaded machine must still make it in the
    // ticks a real one has. The wait is counted in the host's ticks too, so
    // that a loaded machine that slows each tick does not end it; the time
    // bound only ends a run that makes no progress at all.
    u32 ticks = 0;
    c.until(90.0, [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(11));
        return c.m.u8(0x850B04) != 0 || ++ticks > kMostStartTicks;
    });
    ASSERT_NE(c.m.u8(0x850B04), 0) << "no start in " << ticks << " ticks, state " << c.m.u32(kStartState);
    c.m.put32(0x78026C, 16);
    const u32 entry = entry_of_id(c, id);
    ASSERT_NE(entry, 0u) << c.dump();
    // The guest's result comes after its 300 steps, which a loaded
    // machine may stretch to half a minute: the wait allows for that and
    // still ends within the run's bound.
    ASSERT_TRUE(c.until(45.0, [&] { return c.m.u8(entry + 88) == 1; })) << "no result " << c.dump();
    EXPECT_EQ(c.m.u32(entry + 60), 5555u);
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

TEST(LanChild, HostileGuest) {
    if (!in_child()) GTEST_SKIP() << "runs in a child";
    Copy c(false);
    ASSERT_TRUE(c.until(20.0, [&] { return c.m.u32(kOwn + 8) == 2 && c.m.u8(c.session + 6) == 1; })) << "no accept";
    c.m.put32(kLanFlags, 2);
    ASSERT_TRUE(c.until(20.0, [&] { return c.m.u32(kLanFlags) == 4; })) << "no race begun";
    c.arm();
    // The host's go comes after its own count of ticks (at most
    // kMostStartTicks), which a loaded machine stretches in time: the guest
    // waits for it while its host is there (one silent for 300 of the
    // guest's ticks is gone, state 7).
    c.until(90.0, [&] { return c.m.u8(0x850B04) != 0 || c.m.u32(kSecond + 8) == 7; });
    ASSERT_NE(c.m.u8(0x850B04), 0) << "no start, state " << c.m.u32(kStartState) << ", the host's "
                                   << c.m.u32(kSecond + 8);
    c.m.put32(0x78026C, 16);
    const u32 first = c.m.u32(kRaceFrame);
    u32 steps = 0;
    ASSERT_TRUE(c.until(30.0, [&] { return ++steps >= 300; }));
    const u32 host_entry = entry_of_id(c, 4);
    ASSERT_NE(host_entry, 0u) << c.dump();
    EXPECT_GT(c.m.u32(host_entry + 36), first + 200) << c.dump();
    // The host was never dropped, and its message numbers are its own.
    EXPECT_NE(c.m.u32(kSecond + 8), 7u);
    ASSERT_TRUE(invoke(0x4F5F00, 0, {1234, 0, 5555}).first);
    c.until(1.0, [] { return false; });
    for (u32 k = 0; k < 7; ++k) EXPECT_LT(c.m.u32(c.session + 104 + 4 * k), 0x10000u) << k;
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// The stranger: sockets of the LAN's folder named after addresses of its
// choosing, on port 41455.
class Stranger {
public:
    explicit Stranger(const VlanDir& dir) : dir_(dir.path()) {}
    ~Stranger() {
        for (auto& [name, fd] : fds_) close(fd);
    }
    bool send(const char* from, const char* to, const Bytes& d) {
        const sockaddr_un a = name_of(to);
        return sendto(fd(from), d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&a), sizeof a) ==
               static_cast<ssize_t>(d.size());
    }
    // Every datagram waiting at `at`, kept in its list.
    std::vector<Bytes>& take(const char* at) {
        std::vector<Bytes>& got = received[at];
        std::vector<std::uint8_t> buffer(4096);
        for (;;) {
            const ssize_t r = recv(fd(at), buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (r <= 0) break;
            got.emplace_back(buffer.begin(), buffer.begin() + r);
        }
        return got;
    }
    std::map<std::string, std::vector<Bytes>> received;

private:
    sockaddr_un name_of(const char* address) const {
        const std::string name = dir_ + "/" + address + ":41455";
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::memcpy(a.sun_path, name.c_str(), name.size());
        return a;
    }
    int fd(const char* address) {
        auto it = fds_.find(address);
        if (it != fds_.end()) return it->second;
        const int f = socket(AF_UNIX, SOCK_DGRAM, 0);
        const sockaddr_un a = name_of(address);
        EXPECT_EQ(bind(f, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0) << address;
        fds_[address] = f;
        return f;
    }
    std::string dir_;
    std::map<std::string, int> fds_;
};

// A state block of `seats` empty entries for player `id`.
Bytes state_record(u32 type, u32 id, u32 seats) {
    Bytes b = {static_cast<std::uint8_t>(type)};
    put_le(b, id, 2);
    b.push_back(static_cast<std::uint8_t>(seats));
    put_le(b, MemoryLan::ip("10.0.0.9"), 4);
    put_le(b, 41455, 2);
    put_le(b, MemoryLan::ip("10.0.0.9"), 4);
    b.push_back(0);
    b.push_back(1);
    for (u32 i = 0; i < 75 * seats; ++i) b.push_back(0);
    return b;
}

// The first record type of a datagram a copy sent, and its id for a welcome.
u32 first_type(const Bytes& d) { return d.size() > 2 ? (d[2] & 0x9F) : 0xFFFF; }

// What a refused joiner hears: the six leaves of reason 1 for each join
// refused, and a leave of reason 0 for a datagram that reached its refused
// record before the host removed it; nothing else. (A local datagram socket
// holds ten datagrams: of a burst some may be lost, never more arrive.)
void expect_refusals(const std::vector<Bytes>& got, u32 joins) {
    u32 refusals = 0;
    for (const Bytes& d : got) {
        ASSERT_EQ(d.size(), 4u);
        EXPECT_EQ(d[2], 17);
        EXPECT_LE(d[3], 1);
        if (d[3] == 1) ++refusals;
    }
    EXPECT_GE(refusals, 1u);
    EXPECT_LE(refusals, 6u * joins);
}

// What the stranger did, for the checks after the run.
struct Script {
    std::function<void(Stranger&)> step;  // every 15 ms while the copies run
    std::map<std::string, u32> sent;
};

void run_with_stranger(Script& script, const VlanDir& dir, Stranger& stranger) {
    std::atomic<bool> stop{false};
    // The stranger begins once both copies have opened their sockets: a
    // child forked while this thread held the allocator's lock could not
    // allocate before its exec. The wait itself allocates nothing.
    const std::string host = dir.path() + "/10.0.0.2:41455", guest = dir.path() + "/10.0.0.3:41455";
    std::thread t([&] {
        while (!stop && (::access(host.c_str(), F_OK) != 0 || ::access(guest.c_str(), F_OK) != 0))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        while (!stop) {
            script.step(stranger);
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
    });
    run_two_copies(dir, {"HostileHost", "10.0.0.2"}, {"HostileGuest", "10.0.0.3"}, 110000);
    stop = true;
    t.join();
}

// Every stranger socket is read on every step (a local datagram socket
// holds few datagrams: a full one would make the copies' sends to it fail).
void read_all(Stranger& st) {
    for (const char* a : {"10.0.0.7", "10.0.0.9", "10.0.0.11"}) st.take(a);
}

class LanHostile : public ::testing::Test {
protected:
    VlanDir dir;
    Stranger stranger{dir};
    Script script;
    u32& sent(const char* what) { return script.sent[what]; }
    void run() { run_with_stranger(script, dir, stranger); }
    std::vector<Bytes>& at(const char* address) { return stranger.take(address); }
};

// Joins of nine records a datagram, of one seat from one address and of no
// seat from another, both naming a third: each source holds at most one
// player record, nothing goes to the third address, and each source hears
// its own welcomes or refusals.
TEST_F(LanHostile, JoinFill) {
    script.step = [&](Stranger& st) {
        read_all(st);
        const std::vector<Bytes> seat(9, join_record(0x5EED, 1, "10.0.0.7")), none(9, join_record(0x5EED, 0, "10.0.0.7"));
        if (st.send("10.0.0.9", "10.0.0.2", datagram(0, seat))) ++sent("seat");
        if (st.send("10.0.0.11", "10.0.0.2", datagram(0, none))) ++sent("none");
    };
    at("10.0.0.7");
    run();
    EXPECT_TRUE(at("10.0.0.7").empty());
    expect_refusals(at("10.0.0.11"), sent("none"));
    // The one-seat joiner holds one record: one welcome for the first join
    // its record took, again only once the host has sent it away.
    u32 welcomes = 0;
    for (const Bytes& d : at("10.0.0.9"))
        if (first_type(d) == 11) ++welcomes;
    EXPECT_GE(welcomes, 1u);
    EXPECT_LE(welcomes, sent("seat"));
}

// Datagrams of 169 host-location requests are dropped whole; one of nine
// earns one answer, at its source; the address the requests name hears
// nothing.
TEST_F(LanHostile, WhereFlood) {
    script.step = [&](Stranger& st) {
        read_all(st);
        const std::vector<Bytes> flood(169, where_record("10.0.0.7")), nine(9, where_record("10.0.0.7"));
        if (st.send("10.0.0.9", "10.0.0.2", datagram(0, flood))) ++sent("flood");
        if (st.send("10.0.0.9", "10.0.0.2", datagram(0, nine))) ++sent("nine");
    };
    at("10.0.0.7");
    run();
    EXPECT_GT(sent("flood"), 100u);
    EXPECT_TRUE(at("10.0.0.7").empty());
    const std::vector<Bytes>& answers = at("10.0.0.9");
    EXPECT_GE(answers.size(), 1u);
    EXPECT_LE(answers.size(), sent("nine"));
    for (const Bytes& d : answers) {
        ASSERT_EQ(d.size(), 13u);
        EXPECT_EQ(d[2], 18);
    }
}

// Leaves with the host's head, from the stranger, to the guest: the guest
// keeps its host and answers the stranger nothing.
TEST_F(LanHostile, SpoofedHostHead) {
    script.step = [&](Stranger& st) {
        read_all(st);
        for (u32 reason : {0u, 1u, 3u})
            if (st.send("10.0.0.9", "10.0.0.3", datagram(4, {{17, static_cast<std::uint8_t>(reason)}}))) ++sent("leave");
    };
    run();
    EXPECT_GT(sent("leave"), 100u);
    EXPECT_TRUE(at("10.0.0.9").empty());
}

// Host messages with the host's head and the largest sequence number, from
// the stranger: the guest takes none, so the host's own are never stale
// (the guest checks its numbers are the host's).
TEST_F(LanHostile, StaleSequenceNumber) {
    script.step = [&](Stranger& st) {
        read_all(st);
        for (u32 kind : {0u, 1u, 2u, 3u, 6u}) {
            Bytes r = {static_cast<std::uint8_t>(kind)};
            put_le(r, 0x7FFFFFFF, 4);
            for (u32 i = 0; i < (kind == 1 ? 40u : kind == 0 ? 20u : kind == 6 ? 1u : 0u); ++i) r.push_back(0);
            if (st.send("10.0.0.9", "10.0.0.3", datagram(4, {r}))) ++sent("stale");
        }
    };
    run();
    EXPECT_GT(sent("stale"), 100u);
    EXPECT_TRUE(at("10.0.0.9").empty());
}

// A join of no seat is refused with the six leaves of reason 1, at its
// source only.
TEST_F(LanHostile, ZeroSeatJoin) {
    script.step = [&](Stranger& st) {
        read_all(st);
        if (st.send("10.0.0.9", "10.0.0.2", datagram(0, {join_record(0x5EED, 0, "10.0.0.7")}))) ++sent("join");
    };
    at("10.0.0.7");
    run();
    EXPECT_TRUE(at("10.0.0.7").empty());
    expect_refusals(at("10.0.0.9"), sent("join"));
}

// A stranger that joins and then sends a state block with another id and
// four seats is never accepted: it hears its welcome, never the accept.
TEST_F(LanHostile, StateBlockChangesTheJoin) {
    u32 id = 0;
    script.step = [&](Stranger& st) {
        const std::size_t seen = st.received["10.0.0.9"].size();
        read_all(st);
        const std::vector<Bytes>& got = st.received["10.0.0.9"];
        for (std::size_t i = seen; i < got.size(); ++i)
            if (first_type(got[i]) == 11 && got[i].size() >= 5) id = got[i][3] | got[i][4] << 8;
        if (id == 0) {
            if (st.send("10.0.0.9", "10.0.0.2", datagram(0, {join_record(0x5EED, 1, "10.0.0.9")}))) ++sent("join");
        } else if (st.send("10.0.0.9", "10.0.0.2", datagram(static_cast<std::uint16_t>(id), {state_record(12, id + 4, 4)}))) {
            ++sent("block");
        }
    };
    run();
    EXPECT_NE(id, 0u);
    EXPECT_GT(sent("block"), 10u);
    for (const Bytes& d : at("10.0.0.9")) EXPECT_NE(first_type(d), 13u);
}

// A stranger joined and accepted, that keeps talking but never acknowledges
// the start for itself (it acknowledges for every other id instead), or
// does not acknowledge at all: the host starts without it after its wait
// and sends it away with the six leaves of reason 2.
class LanHostileStart : public LanHostile, public ::testing::WithParamInterface<bool> {};

TEST_P(LanHostileStart, AStrangerThatNeverAcknowledges) {
    const bool for_others = GetParam();
    u32 id = 0;
    bool accepted = false;
    script.step = [&](Stranger& st) {
        const std::size_t seen = st.received["10.0.0.9"].size();
        read_all(st);
        const std::vector<Bytes>& got = st.received["10.0.0.9"];
        for (std::size_t k = seen; k < got.size(); ++k) {
            const Bytes& d = got[k];
            if (first_type(d) == 11 && d.size() >= 5) id = d[3] | d[4] << 8;
            if (first_type(d) == 13) accepted = true;
        }
        if (id == 0) {
            st.send("10.0.0.9", "10.0.0.2", datagram(0, {join_record(0x5EED, 1, "10.0.0.9")}));
            return;
        }
        const std::uint16_t head = static_cast<std::uint16_t>(id);
        st.send("10.0.0.9", "10.0.0.2", datagram(head, {{19, 1}, state_record(accepted ? 25 : 12, id, 1)}));
        if (!for_others) return;
        // The acknowledgements go in one datagram: as ten a step they kept
        // the host's socket (ten datagrams deep) full, so that a loaded
        // machine lost the guest's one finish message to it.
        std::vector<Bytes> acks;
        for (u32 other = 4; other <= 40; other += 4)
            if ((other & 0xFF) != (id & 0xFF)) acks.push_back({22, 1, static_cast<std::uint8_t>(other)});
        if (st.send("10.0.0.9", "10.0.0.2", datagram(head, acks))) sent("ack") += static_cast<u32>(acks.size());
    };
    run();
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(accepted);
    if (for_others) {
        EXPECT_GT(sent("ack"), 0u);
    }
    u32 leaves = 0;
    for (const Bytes& d : at("10.0.0.9"))
        if (d.size() == 4 && d[2] == 17 && d[3] == 2) ++leaves;
    // One goodbye: six leaves, of which a full socket may have lost some.
    EXPECT_GE(leaves, 1u);
    EXPECT_LE(leaves, 6u);
}

INSTANTIATE_TEST_SUITE_P(Acks, LanHostileStart, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "ForOthers" : "None"; });

}  // namespace
