// The library client: its constructor, the start-up, the service update
// through host lookups and server contact, the two pumps and the shutdown,
// over stand-ins of the library's second part that keep its contracts.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <set>

#include <tomcrypt.h>

#include "lan/lan_crypt.h"
#include "lan/lan_state.h"
#include "network/pc_network_services.h"
#include "runtime/native_runtime_context.h"
#include "netlib_client_fixture.h"
#include "scripted_socket.h"
#include "support/guest_ranges.h"
#include "support/synthetic_image.h"

namespace velora::test {
namespace {

constexpr std::uint32_t kConfigRecord = 0x836100;
constexpr std::uint32_t kThreadBlock = 0xEFA0000;
constexpr std::uint32_t kSocketVtable = 0x60A2F8, kTaskVtable = 0x5ECE90, kAddressVtable = 0x5ED3FC,
                        kProbeVtable = 0x5ED1FC;
constexpr std::uint32_t kEndpointRegistryWord = 0x85EBA8, kHashDescriptor = 0x5ED498;
constexpr std::uint32_t kDefaultNames[4] = {0x5C1D28, 0x5C1D10, 0x5C1CF8, 0x5C1CE0};
constexpr const char* kDefaultTexts[4] = {"alpha.example", "beta.example", "gamma.example", "delta.example"};

constexpr std::uint32_t u(std::int32_t v) { return static_cast<std::uint32_t>(v); }
// An address object holding no address; the test deleter's mark on what it
// deletes; the servers' port of the configuration.
constexpr std::uint32_t kNoAddress = 0xFF00FF00, kDeletedMark = 0xDDDD;
constexpr std::uint16_t kServerPort = 3075;

// A lookup task's script: the polls' answers in turn (the last repeats) and
// the addresses it finds.
struct Lookup {
    std::deque<std::uint32_t> polls;
    std::vector<std::uint32_t> results;
};
// A server's answers on the scripted sockets: whether it answers the
// address query and the probe, the address it reports and the probe's
// result.
struct Server {
    bool reply = true, probe = true;
    std::uint32_t seen = 0x0A0B0C0D, tag = 1;
    int form = 2;  // the wire form of its replies
};

constexpr std::uint32_t kWinsockThunks = 0xFA10000, kSystemThunks = 0xFA20000;
constexpr std::uint32_t kThreadHandle = 0x4400;
constexpr std::uint32_t kFail = 0xFFFFFFFF;
// The import words, as the trail names them.
constexpr std::uint32_t kSocketImport = 0x596208, kBindImport = 0x596210, kCloseImport = 0x596218,
                        kThreadImport = 0x596128, kResumeImport = 0x596124;
constexpr std::uint32_t kRegisterPrng = 0x572570, kYarrowStart = 0x572180, kYarrowAddEntropy = 0x5721F0,
                        kYarrowReady = 0x5722D0, kFindPrng = 0x572100, kDhMakeKey = 0x570EA0;

// The system the client's start-up reaches through the game's imports: the
// sockets (a bind refused on a held port), the counter at a fixed time, the
// waits, and the lookup workers' threads, whose work the scripts answer
// (see ClientTest::advance_lookups).
struct System {
    std::set<std::uint32_t>* held = nullptr;
    std::uint32_t next_socket = 7, next_thread = kThreadHandle;
    std::uint64_t now = 0x0000000712345678ull;
    // While scripted, the readings after the first stand these seconds past
    // it, one value for each pause taken so far (the connection manager's
    // timers read the counter within a round too), then 100; otherwise the
    // counter stands at `now`.
    bool scripted = false;
    std::vector<double> elapsed;
    std::uint32_t counter_reads = 0;
    std::vector<std::uint32_t> binds, sleeps;
    std::map<std::uint32_t, std::uint32_t> thread_block;  // handle: the worker's parameter block
    std::vector<std::uint32_t>* trail = nullptr;          // imports and stand-ins, in order
    std::function<void()> on_counter;
    std::function<void(std::uint32_t)> on_resume;
};
System* g_system = nullptr;

bool system_imports(vlrx86::Cpu& cpu, std::uint32_t target) {
    if (g_system == nullptr) return false;
    System& s = *g_system;
    auto arg = [&](std::uint32_t i) { return platform::translated_arg(cpu, i); };
    if (target >= kWinsockThunks && target < kWinsockThunks + 80) {
        const std::uint32_t kind = (target - kWinsockThunks) / 4, word = 0x5961F8 + 4 * kind;
        std::uint32_t answer = 0, words = 0;
        switch (kind) {
        case 3:
        case 5:
            words = 1;
            answer = ((arg(0) & 0xFF) << 8) | ((arg(0) >> 8) & 0xFF);
            break;
        case 4: words = 3; answer = s.next_socket++; break;
        case 6: {
            words = 3;
            const std::uint32_t port = std::uint32_t{vlrx86::rd8(cpu, arg(1) + 2)} << 8 | vlrx86::rd8(cpu, arg(1) + 3);
            s.binds.push_back(port);
            answer = s.held->count(port) ? kFail : 0;
            break;
        }
        case 7: words = 3; break;
        case 8: words = 1; break;
        case 14: words = 1; break;  // an address's text: none, so none is logged
        case 19: words = 5; break;
        default: return false;
        }
        if (s.trail && (word == kSocketImport || word == kBindImport || word == kCloseImport)) s.trail->push_back(word);
        platform::translated_return(cpu, answer, 4 * words);
        return true;
    }
    if (target < kSystemThunks || target >= kSystemThunks + 328) return false;
    switch ((target - kSystemThunks) / 4) {
    case 63: {
        std::uint64_t at = s.now;
        if (s.scripted && s.counter_reads > 0) {
            const double t = s.sleeps.size() < s.elapsed.size() ? s.elapsed[s.sleeps.size()] : 100.0;
            at = s.now + static_cast<std::uint64_t>(std::llround(t * 1000000.0));
        }
        ++s.counter_reads;
        vlrx86::wr32(cpu, arg(0), static_cast<std::uint32_t>(at));
        vlrx86::wr32(cpu, arg(0) + 4, static_cast<std::uint32_t>(at >> 32));
        platform::translated_return(cpu, 1, 4);
        if (s.on_counter) s.on_counter();
        return true;
    }
    case 1: {
        const std::uint32_t count = arg(1), buffer = arg(2);
        for (std::uint32_t i = 0; i < count; ++i) vlrx86::wr8(cpu, buffer + i, static_cast<std::uint8_t>(i * 7 + 1));
        platform::translated_return(cpu, 1, 12);
        return true;
    }
    case 64:
        s.sleeps.push_back(arg(0));
        platform::translated_return(cpu, 0, 4);
        return true;
    case 65:
        vlrx86::wr32(cpu, arg(0), 1000000);
        vlrx86::wr32(cpu, arg(0) + 4, 0);
        platform::translated_return(cpu, 1, 4);
        return true;
    case 73: {
        const std::uint32_t handle = arg(0);
        if (s.trail) s.trail->push_back(kResumeImport);
        platform::translated_return(cpu, s.thread_block.count(handle) ? 1 : kFail, 4);
        if (s.on_resume && s.thread_block.count(handle)) s.on_resume(s.thread_block[handle]);
        return true;
    }
    case 74: {
        const std::uint32_t handle = s.next_thread++;
        s.thread_block[handle] = arg(3);
        if (s.trail) s.trail->push_back(kThreadImport);
        platform::translated_return(cpu, handle, 24);
        return true;
    }
    default: return false;
    }
}

// Each table runs over the network set and over the bulk set, which holds
// the same bodies, with the network set chained behind it.
class ClientTest : public ClientFixture, public ::testing::WithParamInterface<NetSet> {
protected:
    ClientTest() : ClientFixture(GetParam()) {}
    System sys;
    std::vector<std::uint32_t> trail;
    std::set<std::uint32_t> posted;  // lookup tasks whose work runs
    std::uint32_t client = 0;
    std::set<std::uint32_t> held_ports;
    std::map<std::string, Lookup> lookups;         // by host name
    std::map<std::uint32_t, Server> servers;       // by server address
    ScriptedSockets sockets;
    std::map<std::uint32_t, std::string> task_name;
    std::vector<std::uint32_t> contacted;  // the servers the address requests were made for

    void SetUp() override {
        ClientFixture::SetUp();
        f.block(0x85DEC0, 0x20);
        f.block(kConfigRecord, 0x40);
        f.image32(0x628244, {bits(2.5f)});
        // The connection manager's processing chain runs as it is: the
        // shared registry's word, its stages' intervals and limits.
        f.block(0x85EB80, 0x80);
        f.image32(0x6282B8, {bits(2.0f)});
        f.image32(0x6282D4, {bits(5.0f)});
        f.image32(0x6280F0, {bits(0.5f)});
        f.image32(0x5B0068, {bits(0.25f)});
        f.image32(0x6282CC, {bits(100.0f)});
        f.image32(0x628100, {bits(10.0f)});
        f.image32(0x5EA9C4, {kDeleter});  // the endpoint's
        // The chain's receive (its slot 4), placed where the image puts it.
        f.image32(0x60B3C4, {0, 0, 0, 0, test_support::kSyntheticChainReceive});
        f.image_routine(test_support::kSyntheticChainReceive, vlrx86::tr_network::V_60b3c4_4);
        // The client's socket answers through test slots; the port search's
        // own socket sets its mode through the class's slot 7.
        f.image32(kSocketVtable, {kDeleter, kSlotOne, 0, kSlotTwo, kSlotSend, kSlotReceive, kSlotBare, 0x5655A0});
        f.image32(kTaskVtable, {kDeleter});
        f.image32(kAddressVtable, {kDeleter});
        f.image32(kProbeVtable, {kDeleter});
        f.image32(0x5EC878, {0x531DA0});
        for (int i = 0; i < 4; ++i) {
            std::vector<std::uint8_t> t(kDefaultTexts[i], kDefaultTexts[i] + std::strlen(kDefaultTexts[i]) + 1);
            f.image(kDefaultNames[i], t);
        }
        endpoint_services();
        client_services();
        request_services();
        system_services();
        client = f.bump(196);
        f.block(kThreadBlock, 0x40);
        f.put32(kThreadBlock, 0x12345678);
        f.module.tib = kThreadBlock;
    }

    void TearDown() override { g_system = nullptr; }

    void system_services() {
        sys.held = &held_ports;
        sys.trail = &trail;
        g_system = &sys;
        f.module.import_hook = &system_imports;
        std::vector<std::uint32_t> thunks;
        for (std::uint32_t i = 0; i < 20; ++i) thunks.push_back(kWinsockThunks + 4 * i);
        f.image32(0x5961F8, thunks);
        f.image32(0x5960FC, {kSystemThunks + 4 * 63, kSystemThunks + 4 * 64, kSystemThunks + 4 * 65});
        f.image32(0x596124, {kSystemThunks + 4 * 73, kSystemThunks + 4 * 74});
        f.block(0x735A00, 4);  // the frames' guard cookie
        f.put32(0x735A00, 0xC00C1E);
        // The socket class's own slots the port search reaches.
        f.stand_in(0x570AC0, 0, [](TranslatedFixture&, const PcRaceCall& c) { return c.ecx; });
        // The crypto library: every step succeeds.
        for (std::uint32_t e : {kRegisterPrng, kYarrowStart, kYarrowAddEntropy, kYarrowReady, kFindPrng, kDhMakeKey})
            f.stand_in(e, 0, [this, e](TranslatedFixture&, const PcRaceCall&) {
                if (e == kDhMakeKey) trail.push_back(e);
                return 0u;
            });
        // The entropy through the set's own random source and fill: the
        // source already made, the system's random bytes (slot 1).
        f.put32(0x85DEB8, kRandomSourceObject);
        f.image32(0x596004, {kSystemThunks + 4});
        sys.on_resume = [this](std::uint32_t block) {
            // The worker's block: its owner task, the posted copy of the name.
            const std::uint32_t worker = block - 4, task = f.u32(worker);
            task_name[task] = guest_text(f.u32(worker + 4));
            posted.insert(task);
        };
        sys.on_counter = [this] { advance_lookups(); };
    }
    // A running lookup's work answers at its task's next poll (the counter
    // read of the poll's timer): its script's next state, with the
    // addresses found when it is 0, as the worker's thread leaves them.
    void advance_lookups() {
        for (auto it = posted.begin(); it != posted.end();) {
            const std::uint32_t task = *it;
            if (f.u32(task + 24) != 1) {
                it = posted.erase(it);
                continue;
            }
            Lookup& l = lookups[task_name[task]];
            const std::uint32_t state = l.polls.empty() ? 1 : l.polls.front();
            if (l.polls.size() > 1) l.polls.pop_front();
            if (state == 1) {
                ++it;
                continue;
            }
            if (state == 0) {
                const std::uint32_t n = std::min<std::uint32_t>(static_cast<std::uint32_t>(l.results.size()), 4);
                for (std::uint32_t i = 0; i < n; ++i) f.put32(task + 36 + 4 * i, l.results[i]);
                f.put32(task + 52, n);
            }
            f.put32(task + 24, state);
            f.put8(f.u32(task + 28) + 20, 0);  // the worker no longer busy
            it = posted.erase(it);
        }
    }

    void endpoint_services() {
        f.block(platform::lan::kHashTable, platform::lan::kHashSlots * platform::lan::kHashDescriptorSize);
        std::vector<std::uint32_t> descriptor(25, 0);
        descriptor[0] = 0x5EB048;
        descriptor[1] = 1;
        descriptor[2] = 24;
        descriptor[3] = 64;
        f.image32(kHashDescriptor, descriptor);
        f.image(0x5EB048, {'t', 'i', 'g', 'e', 'r', 0});
        f.stand_in(0x5361C0, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            return platform::lan::crypt_register_hash_5361c0(x.memory, c.args[0]);
        });
        f.stand_in(0x536140, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            return platform::lan::crypt_find_hash_536140(x.memory, c.args[0]);
        });
        f.stand_in(0x536040, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            return platform::lan::crypt_hash_memory_536040(x.memory, c.args[0], c.args[1], c.args[2], c.args[3],
                                                           c.args[4]);
        });
        f.stand_in(0x534A20, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            x.put32(c.ecx, 0xFF00FF00);
            return c.ecx;
        });
        f.stand_in(0x524E00, 4, [](TranslatedFixture& x, const PcRaceCall& c) {
            x.put32(c.ecx, c.args[0]);
            return c.ecx;
        });
        f.stand_in(0x524EC0, 8, [](TranslatedFixture& x, const PcRaceCall& c) {
            x.put32(c.ecx, x.u32(c.args[0]));
            x.memory.put16(c.ecx + 4, static_cast<std::uint16_t>(c.args[1]));
            return c.ecx;
        });
        f.stand_in(0x526A50, 4, [](TranslatedFixture& x, const PcRaceCall& c) {
            const std::uint32_t old = x.u32(c.ecx);
            if (old != 0) x.put32(old + 4, x.u32(old + 4) - 1);
            x.put32(c.ecx, c.args[0]);
            if (c.args[0] != 0) x.put32(c.args[0] + 4, x.u32(c.args[0] + 4) + 1);
            return c.ecx;
        });
    }

    // The connection manager over the client's socket, map, crypto context
    // and endpoint, its handshake stage holding the servers in their order.
    void expect_manager(std::uint32_t manager, std::uint32_t socket, std::uint32_t endpoint,
                        const std::vector<std::uint32_t>& servers) {
        EXPECT_EQ(f.u32(manager), 0x60B3C4u);
        EXPECT_EQ(f.u32(manager + 4), socket);
        EXPECT_EQ(f.u32(manager + 432), client + 52);
        EXPECT_EQ(f.u32(manager + 436), f.u32(client + 48));
        EXPECT_EQ(f.u32(manager + 440), endpoint);
        EXPECT_EQ(f.u32(manager + 444), 0u);  // no connections yet
        ASSERT_EQ(f.u32(manager + 24), servers.size());
        for (std::uint32_t i = 0; i < servers.size(); ++i)
            EXPECT_EQ(f.u32(f.u32(manager + 16) + 8 * i), servers[i]) << i;
    }

    // Arrays of words as the stand-ins keep them.
    std::uint32_t array_of(const std::vector<std::uint32_t>& words) {
        const std::uint32_t data = f.bump(4 * static_cast<std::uint32_t>(words.size()) + 4);
        for (std::size_t i = 0; i < words.size(); ++i) f.put32(data + 4 * static_cast<std::uint32_t>(i), words[i]);
        return data;
    }
    void put_array(std::uint32_t at, const std::vector<std::uint32_t>& words) {
        f.put32(at, words.empty() ? 0 : array_of(words));
        f.put32(at + 4, static_cast<std::uint32_t>(words.size()));
        f.put32(at + 8, static_cast<std::uint32_t>(words.size()));
    }

    void client_services() {
        // The descriptor's own body runs, its name list's growth with it.
        f.stand_in(kSlotOne, 4);   // socket open
        f.stand_in(kSlotTwo, 4);   // socket bind
        f.stand_in(kSlotBare, 0);  // socket close
    }

    // The requests run as they are, over scripted sockets whose servers
    // answer by `servers`; every resend step finds its interval run out, so
    // a silent server is given up within a few updates.
    void request_services() {
        f.image32(0x628064, {bits(-1.0f)});
        // The receive codes' outcome tables: every code stops the loop.
        f.image(0x5355D0 - 8, std::vector<std::uint8_t>(7, 0));
        f.image(0x535B9C - 8, std::vector<std::uint8_t>(7, 0));
        sockets.install(f);
        sockets.on_send = [this](const ScriptedSockets::Sent& d) {
            if (d.bytes.size() == 4 && d.bytes[0] == 30) contacted.push_back(d.address);
            const Server& v = servers[d.address];
            ScriptedServer server;
            server.address = d.address;
            server.answers = v.reply;
            server.probes = v.probe;
            server.seen = v.seen;
            server.result = v.tag;
            server.form = v.form;
            server.answer(sockets, d);
        };
    }

    // The configuration the game's LAN start-up leaves: two names or the
    // given ones, the addresses given, the lookup flag.
    void configure(bool lookup, const std::vector<std::string>& names, const std::vector<std::uint32_t>& addresses,
                   std::uint16_t port = 3074) {
        f.put8(kConfigRecord, lookup ? 1 : 0);
        f.memory.put16(kConfigRecord + 2, port);
        f.put32(kConfigRecord + 4, 0);
        std::vector<std::uint32_t> cells;
        for (const std::string& n : names) cells.push_back(f.u32(string(n)));
        put_array(kConfigRecord + 8, cells);
        f.memory.put16(kConfigRecord + 20, 3075);
        std::vector<std::uint32_t> words;
        for (std::uint32_t a : addresses) {
            const std::uint32_t w = f.bump(4);
            f.put32(w, a);
            words.push_back(a);
        }
        put_array(kConfigRecord + 24, words);
        f.put32(kConfigRecord + 36, bits(4.0f));
    }
    std::uint32_t start() { return f.run(0x531300, client, {kConfigRecord}).eax & 0xFF; }
    void construct() { ASSERT_EQ(f.run(0x531060, client, {}).eax, client); }
    test_support::GuestWrites started(bool lookup, std::uint16_t port, const std::vector<std::uint32_t>& addresses);
    std::uint32_t resolve_task(test_support::GuestWrites& w, std::uint32_t task, const std::string& name,
                               std::uint32_t thread) const;
    test_support::GuestWrites failed_run(const test_support::GuestDiff& diff, std::uint32_t heap,
                                         std::uint32_t first_task, std::uint32_t thread,
                                         const std::vector<std::string>& names, const std::vector<Lookup>& scripts,
                                         bool answers = true) const;
    // A timer record started at the counter, its second value 0.
    void timer(test_support::GuestWrites& w, std::uint32_t at) const {
        w.u32(at, static_cast<std::uint32_t>(sys.now)).u32(at + 4, static_cast<std::uint32_t>(sys.now >> 32));
        w.u32(at + 8, 0).u32(at + 12, 0);
    }
    // An address record: the address word and the port (its last two bytes
    // not written).
    static void address_record(test_support::GuestWrites& w, std::uint32_t at, std::uint32_t address, std::uint16_t port) {
        w.u32(at, address).u16(at + 4, port);
    }
    std::uint32_t laid_ = 0;  // where started's blocks end
    // What went_online reads of the state before the call.
    struct Held {
        std::uint32_t services, registry, old_endpoint, old_endpoint_refs;
        bool hash_free;
    };
    Held held() const {
        const std::uint32_t registry = f.u32(kEndpointRegistryWord), old = registry != 0 ? f.u32(registry) : 0;
        return {f.u32(kNetRegistryWord), registry, old, old != 0 ? f.u32(old + 4) : 0,
                f.u32(platform::lan::kHashTable) == 0};
    }
    // What a server's answers give the endpoint when a service update goes
    // online: the address and port the server saw, the mapping result, and
    // the server list the manager is handed (its copy laid out after the
    // endpoint's local records).
    struct Contact {
        std::uint32_t seen;
        std::uint16_t seen_port;
        std::uint32_t result, servers, capacity;
    };
    void went_online(test_support::GuestWrites& w, const test_support::GuestDiff& diff, const Held& before,
                     const std::vector<std::uint32_t>& addresses, std::uint16_t port,
                     const Contact* contact = nullptr);
    std::uint32_t lookups_ended(test_support::GuestWrites& w, std::uint32_t heap, std::uint32_t first_task,
                          std::uint32_t thread, const std::vector<std::string>& names,
                          const std::vector<Lookup>& scripts, std::vector<std::uint32_t>& found,
                          std::uint32_t& list, std::uint32_t& capacity) const;
    void address_request(test_support::GuestWrites& w, const std::map<std::uint32_t, std::uint8_t>& changed,
                         std::uint32_t ask, std::uint32_t server, std::uint32_t seen, std::uint16_t seen_port) const;
    void unanswered_request(test_support::GuestWrites& w, std::uint32_t ask, std::uint32_t server) const;
    void mapping_request(test_support::GuestWrites& w, std::uint32_t probe, std::uint32_t server) const;
    void answered_probe(test_support::GuestWrites& w, const std::map<std::uint32_t, std::uint8_t>& changed,
                        std::uint32_t probe, std::uint32_t server, std::uint32_t seen, std::uint16_t seen_port,
                        std::uint32_t result, std::uint8_t resends) const;
    test_support::GuestWrites online_run(const test_support::GuestDiff& diff, const Held& before, std::uint32_t heap,
                                         std::uint32_t first_task, std::uint32_t thread,
                                         const std::vector<std::string>& names, const std::vector<Lookup>& scripts);
    static void taken_as_left(test_support::GuestWrites& w, const std::map<std::uint32_t, std::uint8_t>& changed,
                              std::uint32_t at, std::uint32_t bytes) {
        for (std::uint32_t a = at; a < at + bytes; ++a)
            if (const auto v = changed.find(a); v != changed.end()) w.u8(a, v->second);
    }
    std::uint32_t status() { return f.u32(client + 160); }
    test_support::GuestWrites shut_down();
    // The processing chain's own bytes, which its rows state: a manager's
    // words from +8 to the manager's own, and the blocks the chain takes
    // before the manager's map takes its buckets.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> chain_ranges(std::uint32_t manager) const {
        return {{manager + 8, manager + 432}, {manager + TranslatedFixture::block_size(480), f.u32(manager + 460)}};
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> chain_;  // shut_down's
    // The chain's bytes the call changed, stated as it left them.
    void take_chain(test_support::GuestWrites& w, const test_support::GuestDiff& diff,
                    const std::vector<std::pair<std::uint32_t, std::uint32_t>>& ranges) const {
        for (const auto& [a, v] : diff.changed())
            for (const auto& [from, to] : ranges)
                if (a >= from && a < to) w.u8(a, v);
    }
    void take_chain(test_support::GuestWrites& w, const test_support::GuestDiff& diff) const {
        take_chain(w, diff, chain_);
    }
    std::vector<std::uint32_t> order(std::initializer_list<std::uint32_t> watched) const {
        std::vector<std::uint32_t> out;
        for (const PcRaceCall& c : f.calls)
            for (std::uint32_t w : watched)
                if (c.address == w) out.push_back(w);
        return out;
    }
    std::uint32_t message(std::uint32_t refs) { return counted(refs); }
    // The client's own log lines (the requests log theirs too).
    std::vector<FullLog> client_logs() const {
        std::vector<FullLog> out;
        for (const FullLog& l : full)
            if (l.site[0] == 0x5EC440) out.push_back(l);
        return out;
    }
    std::vector<std::uint32_t> log_lines() const {
        std::vector<std::uint32_t> out;
        for (const FullLog& l : client_logs()) out.push_back(l.site[2]);
        return out;
    }
    std::uint32_t resolved(std::uint32_t i) { return f.u32(f.u32(client + 176) + 8 * i); }
    std::uint16_t resolved_port(std::uint32_t i) { return f.u16(f.u32(client + 176) + 8 * i + 4); }
    // The shutdown's grace period is the image's 1.0, the word the hash
    // maps' constructor reads as its load ceiling; another value is placed
    // only once the maps are made.
    void grace(float seconds) { f.image32(0x62806C, {bits(seconds)}); }
    // Update calls until the status leaves 1 or n calls were made.
    void update(std::uint32_t n) {
        for (std::uint32_t i = 0; i < n && status() == 1; ++i) f.run(0x5308F0, client, {});
    }
};

// Everything the constructor writes, over a client filled with 0xCC and
// blocks that come filled with the fresh pattern from `heap` on: the
// client's fields; the descriptor's four default names, each in a string
// block of room 64 (a count, the length, the room, the text), with the
// name list grown to 1, 2, then 4 words after a name (the outgrown storage
// keeps what was copied into it); the heads of the client's map and of the
// task manager's; the handler list's one word.
test_support::GuestWrites constructed(std::uint32_t client, std::uint32_t heap) {
    constexpr std::uint32_t kStringBlock = TranslatedFixture::block_size(12 + 64);
    constexpr std::uint32_t kSmall = TranslatedFixture::block_size(16);
    test_support::GuestWrites w;
    std::uint32_t at = heap;
    std::vector<std::uint32_t> names;
    for (std::uint32_t i = 0; i < 4; ++i) {
        w.u32(at, 1).u32(at + 4, static_cast<std::uint32_t>(std::strlen(kDefaultTexts[i]))).u32(at + 8, 64);
        w.text(at + 12, kDefaultTexts[i]);
        names.push_back(at + 12);
        at += kStringBlock;
        if (i == 3) break;  // the storage of 4 has room for it
        // The list full: storage of twice the room (1 at first), the names so
        // far copied in, this one after them.
        for (std::uint32_t j = 0; j < names.size(); ++j) w.u32(at + 4 * j, names[j]);
        at += kSmall;
    }
    const std::uint32_t list = heap + 3 * kStringBlock + 2 * kSmall;
    w.u32(list + 12, names[3]);
    const std::uint32_t heads = at, task_heads = at + kSmall, handlers = at + 2 * kSmall;
    for (std::uint32_t i = 0; i < 4; ++i) w.u32(heads + 4 * i, 0).u32(task_heads + 4 * i, 0);
    w.u32(handlers, client + 92);
    // The client: vtable, descriptor (lookup flag, port, socket, names,
    // second port, addresses, float), endpoint and crypto words, map.
    w.u32(client, 0x5EC878).u8(client + 4, 0).u16(client + 6, 3074).u32(client + 8, 0);
    w.u32(client + 12, list).u32(client + 16, 4).u32(client + 20, 4).u16(client + 24, 3074);
    for (std::uint32_t o : {28u, 32u, 36u, 44u, 48u, 52u}) w.u32(client + o, 0);
    w.f32(client + 40, 2.5f);
    w.u32(client + 56, 4).f32(client + 60, 0.75f).u32(client + 64, 3).u32(client + 68, heads);
    // The manager word, the handler list, then the task manager: its three
    // vtables, its empty lists, its map, enabled, its handler list.
    w.u32(client + 76, 0).u32(client + 80, handlers).u32(client + 84, 1).u32(client + 88, 1);
    w.u32(client + 92, 0x5ECD44).u32(client + 96, 0x5ECD3C).u32(client + 100, 0x5ECD28);
    for (std::uint32_t o = 104; o <= 128; o += 4) w.u32(client + o, 0);
    w.u32(client + 132, 4).f32(client + 136, 0.75f).u32(client + 140, 3).u32(client + 144, task_heads);
    w.u8(client + 152, 1).u32(client + 156, client + 80);
    for (std::uint32_t o = 160; o <= 192; o += 4) w.u32(client + o, 0);
    return w;
}

// What the shutdown writes, stated before it runs: the socket and the two
// requests deleted (the deleter marks each), the names let go and their
// storage dropped, the address list and the resolved servers destroyed
// (each element marked, the lists emptied), the client's words cleared;
// with a manager, the client's word of it cleared and the manager's hold on
// the endpoint let go (the client and the endpoint registry keep theirs).
// The fixture's heap keeps no words of its own: a free writes nothing, and
// every block the manager gives back (and each pump's walk block) keeps its
// bytes but the processing chain's, which its rows state and take_chain
// takes as the call left them.
test_support::GuestWrites ClientTest::shut_down() {
    test_support::GuestWrites w;
    for (const std::uint32_t o : {8u, 164u, 168u})
        if (const std::uint32_t object = f.u32(client + o); object != 0) w.u32(object + 4, 0xDDDD);
    for (std::uint32_t i = 0; i < f.u32(client + 20); ++i) {
        const std::uint32_t block = f.u32(f.u32(client + 12) + 4 * i) - 12;
        w.u32(block, f.u32(block) - 1);
    }
    for (std::uint32_t i = 0; i < f.u32(client + 36); ++i) w.u32(f.u32(client + 28) + 4 * i, 0xDEADBEEF);
    for (std::uint32_t i = 0; i < f.u32(client + 184); ++i) w.u32(f.u32(client + 176) + 8 * i, 0xDEADBEEF);
    for (std::uint32_t o : {8u, 12u, 16u, 20u, 28u, 32u, 36u, 160u, 164u, 168u, 176u, 180u, 184u, 188u, 192u})
        if (f.u32(client + o) != 0) w.u32(client + o, 0);
    chain_ = {};
    if (const std::uint32_t manager = f.u32(client + 76); manager != 0) {
        const std::uint32_t endpoint = f.u32(client + 44);
        w.u32(client + 76, 0).u32(endpoint + 4, f.u32(endpoint + 4) - 1);
        chain_ = chain_ranges(manager);
    }
    return w;
}

TEST_P(ClientTest, Constructor) {
    for (std::uint32_t o = 0; o < 196; o += 4) f.put32(client + o, 0xCCCCCCCC);
    f.calls.clear();
    full.clear();
    // The blocks to come hold the fresh pattern already, so that what the
    // allocation's own fill leaves changes nothing and each write shows.
    const FreshFill fill;
    const std::uint32_t heap = f.heap_next;
    for (std::uint32_t a = heap; a < heap + 0x200; ++a) f.put8(a, FreshFill::kFill);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x531060, client, {});
    EXPECT_TRUE(diff.wrote(constructed(client, heap)));
    EXPECT_EQ(r.eax, client);
    EXPECT_EQ(r.removed, 0u);
    EXPECT_EQ(f.u32(client), 0x5EC878u);
    EXPECT_EQ(f.u16(client + 6), 3074);
    EXPECT_EQ(f.u32(client + 20), 4u);
    EXPECT_EQ(f.u32(client + 40), bits(2.5f));
    for (std::uint32_t o : {44u, 48u, 76u}) EXPECT_EQ(f.u32(client + o), 0u) << o;
    for (std::uint32_t o = 160; o <= 192; o += 4) EXPECT_EQ(f.u32(client + o), 0u) << o;
    // The map: empty, four buckets at the load 0.75 (in range: nothing
    // reported), a threshold of three and four empty heads of the heap.
    EXPECT_EQ(f.u32(client + 52), 0u);
    EXPECT_EQ(f.u32(client + 56), 4u);
    EXPECT_EQ(f.u32(client + 60), bits(0.75f));
    EXPECT_EQ(f.u32(client + 64), 3u);
    const std::uint32_t heads = f.u32(client + 68);
    ASSERT_NE(heads, 0u);
    for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(f.u32(heads + 4 * i), 0u) << i;
    EXPECT_TRUE(full.empty());
    // The task manager, enabled, alone in the handler list it keeps.
    EXPECT_EQ(f.u32(client + 88), 1u);
    EXPECT_EQ(f.u32(f.u32(client + 80)), client + 92);
    EXPECT_EQ(f.u32(client + 92), 0x5ECD44u);
    EXPECT_EQ(f.u8(client + 92 + 60), 1u);
    EXPECT_EQ(f.u32(client + 92 + 64), client + 80);
    // The descriptor first: its four names, each its own string block, the
    // list grown three times after a name (capacities 1, 2, 4: blocks of 4,
    // 8 and 16 bytes); then the client's map block of 16 bytes, the task
    // manager's, and the handler list's room.
    EXPECT_EQ(f.u32(client + 16), 4u);
    const auto made = f.calls_to(kNetAlloc);
    ASSERT_EQ(made.size(), 10u);
    EXPECT_EQ(made[1].args[0], 4u);
    EXPECT_EQ(made[3].args[0], 8u);
    EXPECT_EQ(made[5].args[0], 16u);
    EXPECT_EQ(made[7].args[0], 16u);
    EXPECT_EQ(made[8].args[0], 16u);
    EXPECT_EQ(made[9].args[0], 4u);
    EXPECT_EQ(f.u32(kThreadBlock), 0x12345678u);  // the exception record unlinked
}

// What a start-up writes up to its choice of going online, the
// configuration of one name made by configure(): the descriptor copied in
// (the lookup flag, the port asked for and then the port found, the name in
// the storage the constructor's four defaults held, each default let go and
// the name held once more, or in storage of its own after a shutdown, the
// second port, the addresses in storage of their own, the float); then,
// with a port, the socket object and the crypto context unless one is
// held; with the lookup flag, the resolve task started on the name (its
// timer at the counter, the time-out, four empty address objects) and its
// worker thread (the next handle the system hands out) with the posted
// copy of the name, pending; without a port, the status alone. Without the
// lookup flag the rest is went_online's, stated once the call has run.
test_support::GuestWrites ClientTest::started(bool lookup, std::uint16_t port,
                                              const std::vector<std::uint32_t>& addresses) {
    test_support::GuestWrites w;
    std::uint32_t at = f.heap_next, names = f.u32(client + 12);
    const std::uint32_t name = f.u32(f.u32(kConfigRecord + 8));
    if (f.u32(client + 16) == 0) {
        // A name list a shutdown emptied: storage of its own for the name.
        names = at;
        at += TranslatedFixture::block_size(4);
        w.u32(client + 12, names).u32(client + 16, 1);
    }
    for (std::uint32_t i = 0; i < f.u32(client + 20); ++i) {
        const std::uint32_t block = f.u32(names + 4 * i) - 12;
        w.u32(block, f.u32(block) - 1);
    }
    w.u32(name - 12, f.u32(name - 12) + 1).u32(names, name).u32(client + 20, 1);
    w.u8(client + 4, lookup ? 1 : 0).u16(client + 6, port != 0 ? port : 3074);
    w.u16(client + 24, 3075).f32(client + 40, 4.0f);
    if (!addresses.empty()) {
        w.u32(client + 28, at).u32(client + 32, static_cast<std::uint32_t>(addresses.size()));
        w.u32(client + 36, static_cast<std::uint32_t>(addresses.size()));
        for (std::uint32_t i = 0; i < addresses.size(); ++i) w.u32(at + 4 * i, addresses[i]);
        at += TranslatedFixture::block_size(4 * static_cast<std::uint32_t>(addresses.size()));
    }
    if (port == 0) return w.u32(client + 160, u(-4));
    const std::uint32_t socket = at;
    at += TranslatedFixture::block_size(8);
    w.u32(client + 8, socket).u32(socket, kSocketVtable).u32(socket + 4, kFail);
    // A context an earlier start-up made is used again.
    if (f.u32(client + 48) == 0) {
        w.u32(client + 48, at).u8(at, 1);
        at += TranslatedFixture::block_size(44);
    }
    laid_ = at;
    if (!lookup) return w;
    const std::uint32_t task = at;
    resolve_task(w, task, guest_text(name), sys.next_thread);
    return w.u32(client + 172, task).u32(client + 160, 1);
}

// A resolve task built at `task` and started on `name` with the time-out
// the configuration gives, then its worker thread and the posted copy of
// the name, as the heap hands them on: the timer at the counter, four
// empty address objects, the worker busy on the thread `thread`. Returns
// where the blocks end.
std::uint32_t ClientTest::resolve_task(test_support::GuestWrites& w, std::uint32_t task, const std::string& name,
                                       std::uint32_t thread) const {
    const std::uint32_t worker = task + TranslatedFixture::block_size(56);
    const std::uint32_t input = worker + TranslatedFixture::block_size(24);
    w.u32(task, kTaskVtable).u8(task + 4, 0);
    timer(w, task + 8);
    w.u32(task + 24, 1).u32(task + 28, worker).f32(task + 32, 4.0f).u32(task + 52, 0);
    for (std::uint32_t i = 0; i < 4; ++i) w.u32(task + 36 + 4 * i, kNoAddress);
    w.u32(worker, task).u32(worker + 4, input).u32(worker + 8, task).u32(worker + 12, worker);
    w.u32(worker + 16, thread).u8(worker + 20, 1).text(input, name);
    return input + TranslatedFixture::block_size(static_cast<std::uint32_t>(name.size()) + 1);
}

// The resolve tasks of a service-update run over blocks to come filled from
// `heap`: each name's task ended by its script (its state, the addresses
// found, the worker no longer busy) and deleted (the deleter's mark), the
// first the start-up made, each later one built and started as the run
// reaches its name; the addresses found appended to the server list, each
// record the address and the server port. Returns where the blocks end;
// `found`, `list` and `capacity` name the server list.
std::uint32_t ClientTest::lookups_ended(test_support::GuestWrites& w, std::uint32_t heap, std::uint32_t first_task,
                                  std::uint32_t thread, const std::vector<std::string>& names,
                                  const std::vector<Lookup>& scripts, std::vector<std::uint32_t>& found,
                                  std::uint32_t& list, std::uint32_t& capacity) const {
    std::uint32_t at = heap;
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::uint32_t task = first_task;
        if (i > 0) {
            task = at;
            at = resolve_task(w, task, names[i], thread++);
        }
        const std::uint32_t state = scripts[i].polls.back();
        // The first task's worker the start-up made; a later one's after it.
        const std::uint32_t worker = i == 0 ? f.u32(task + 28) : task + TranslatedFixture::block_size(56);
        w.u32(task + 24, state).u8(worker + 20, 0);
        if (state == 0) {
            const std::vector<std::uint32_t>& r = scripts[i].results;
            for (std::uint32_t j = 0; j < r.size(); ++j) w.u32(task + 36 + 4 * j, r[j]);
            w.u32(task + 52, static_cast<std::uint32_t>(r.size()));
            // Each address appended to the server list: a full list grown to
            // capacity + max(capacity, 1) in a new block, the records copied
            // in and the old ones destroyed (the address marked, the port
            // left).
            for (const std::uint32_t a : r) {
                if (found.size() == capacity) {
                    const std::uint32_t grown = capacity + std::max<std::uint32_t>(capacity, 1);
                    for (std::uint32_t j = 0; j < found.size(); ++j) {
                        address_record(w, at + 8 * j, found[j], kServerPort);
                        w.u32(list + 8 * j, 0xDEADBEEF);
                    }
                    list = at;
                    capacity = grown;
                    at += TranslatedFixture::block_size(8 * grown);
                }
                address_record(w, list + 8 * static_cast<std::uint32_t>(found.size()), a, kServerPort);
                found.push_back(a);
            }
        }
        w.u32(task + 4, kDeletedMark);
    }
    return at;
}

// An address request to `server` over the client's socket, answered: the
// address the server saw, done, no resend, its timer at the counter. It
// copies the reply's eight bytes: the last two are the padding of the
// reader's record on the stack, which no routine writes, taken as the run
// left them.
void ClientTest::address_request(test_support::GuestWrites& w, const std::map<std::uint32_t, std::uint8_t>& changed,
                                 std::uint32_t ask, std::uint32_t server, std::uint32_t seen,
                                 std::uint16_t seen_port) const {
    w.u32(ask, kAddressVtable).u32(ask + 8, f.u32(client + 8));
    address_record(w, ask + 12, server, kServerPort);
    address_record(w, ask + 20, seen, seen_port);
    taken_as_left(w, changed, ask + 26, 2);
    w.u8(ask + 28, 1).u8(ask + 29, 0);
    timer(w, ask + 32);
}

// An address request to `server` given up: no reply taken (the empty
// record), not done, five time-outs counted (its six sends), its timer at
// the counter.
void ClientTest::unanswered_request(test_support::GuestWrites& w, std::uint32_t ask, std::uint32_t server) const {
    w.u32(ask, kAddressVtable).u32(ask + 8, f.u32(client + 8));
    address_record(w, ask + 12, server, kServerPort);
    address_record(w, ask + 20, kNoAddress, 0);
    w.u8(ask + 28, 0).u8(ask + 29, 5);
    timer(w, ask + 32);
}

// A mapping test request to `server` given up: its socket made (no system
// socket behind the stand-ins), no result, state 4 after six time-outs of
// its first test, its timer at the counter.
void ClientTest::mapping_request(test_support::GuestWrites& w, std::uint32_t probe, std::uint32_t server) const {
    w.u32(probe, kProbeVtable).u32(probe + 8, kSocketVtable).u32(probe + 12, kFail);
    address_record(w, probe + 16, server, kServerPort);
    address_record(w, probe + 24, kNoAddress, 0);
    address_record(w, probe + 32, kNoAddress, 0);
    w.u8(probe + 44, 0).u32(probe + 48, 4).u8(probe + 52, 6);
    timer(w, probe + 56);
}

// A mapping test request to `server` answered: its socket made, the second
// record and the first of the first test's reply (each copied whole, the
// last two bytes the padding of the reader's record on the stack, taken as
// the run left them), the result, finished, state 4, the resends of its
// last test, its timer at the counter.
void ClientTest::answered_probe(test_support::GuestWrites& w, const std::map<std::uint32_t, std::uint8_t>& changed,
                                std::uint32_t probe, std::uint32_t server, std::uint32_t seen,
                                std::uint16_t seen_port, std::uint32_t result, std::uint8_t resends) const {
    w.u32(probe, kProbeVtable).u32(probe + 8, kSocketVtable).u32(probe + 12, kFail);
    address_record(w, probe + 16, server, kServerPort);
    address_record(w, probe + 24, server, kServerPort + 1);
    taken_as_left(w, changed, probe + 30, 2);
    address_record(w, probe + 32, seen, seen_port);
    taken_as_left(w, changed, probe + 38, 2);
    w.u32(probe + 40, result).u8(probe + 44, 1).u32(probe + 48, 4).u8(probe + 52, resends);
    timer(w, probe + 56);
}

// What a service-update run that goes online writes: the lookups; for
// each server tried in turn, its address request and mapping test request
// (each answered or given up as the server's script says) deleted, the
// last the one whose both answered; then the start-up's going online
// (went_online) from the blocks after them, with that server's answers for
// the endpoint and the server list's copy for the manager; the server list
// and the index of the server that answered kept, the name index past the
// last name, no task held.
test_support::GuestWrites ClientTest::online_run(const test_support::GuestDiff& diff, const Held& before,
                                                 std::uint32_t heap, std::uint32_t first_task, std::uint32_t thread,
                                                 const std::vector<std::string>& names,
                                                 const std::vector<Lookup>& scripts) {
    test_support::GuestWrites w;
    std::vector<std::uint32_t> found;
    std::uint32_t list = 0, capacity = 0;
    std::uint32_t at = lookups_ended(w, heap, first_task, thread, names, scripts, found, list, capacity);
    const std::map<std::uint32_t, std::uint8_t> changed = diff.changed();
    const std::uint16_t seen_port = ScriptedServer{}.seen_port;
    for (std::uint32_t k = 0; k < found.size(); ++k) {
        const Server v = servers.count(found[k]) != 0 ? servers.at(found[k]) : Server{};
        const std::uint32_t ask = at, probe = ask + TranslatedFixture::block_size(48);
        at = probe + TranslatedFixture::block_size(72);
        if (v.reply)
            address_request(w, changed, ask, found[k], v.seen, seen_port);
        else
            unanswered_request(w, ask, found[k]);
        // Result 1 comes in test 2 before any time-out; 2 and 3 in test 3,
        // whose first send counts as its first time-out.
        if (v.probe)
            answered_probe(w, changed, probe, found[k], v.seen, seen_port, v.tag, v.tag == 1 ? 0 : 1);
        else
            mapping_request(w, probe, found[k]);
        w.u32(ask + 4, kDeletedMark).u32(probe + 4, kDeletedMark);
        if (!v.reply || !v.probe) continue;
        laid_ = at;
        const Contact contact{v.seen, seen_port, v.tag, static_cast<std::uint32_t>(found.size()), capacity};
        std::vector<std::uint32_t> addresses;
        for (std::uint32_t i = 0; i < f.u32(client + 36); ++i) addresses.push_back(f.u32(f.u32(client + 28) + 4 * i));
        went_online(w, diff, before, addresses, f.u16(client + 6), &contact);
        if (k != 0) w.u32(client + 188, k);
        return w.u32(client + 172, 0).u32(client + 176, list).u32(client + 180, capacity)
            .u32(client + 184, static_cast<std::uint32_t>(found.size()))
            .u32(client + 192, static_cast<std::uint32_t>(names.size()));
    }
    ADD_FAILURE() << "no server answered";
    return w;
}

// What a service-update run that fails writes: the lookups; with a server,
// its address request (answered, or given up when the server `answers`
// nothing) and its mapping test request (given up), both kept; the name index past the last name, no task held, status -3.
test_support::GuestWrites ClientTest::failed_run(const test_support::GuestDiff& diff, std::uint32_t heap,
                                                 std::uint32_t first_task, std::uint32_t thread,
                                                 const std::vector<std::string>& names,
                                                 const std::vector<Lookup>& scripts, bool answers) const {
    test_support::GuestWrites w;
    std::vector<std::uint32_t> found;
    std::uint32_t list = 0, capacity = 0;
    const std::uint32_t at = lookups_ended(w, heap, first_task, thread, names, scripts, found, list, capacity);
    EXPECT_LE(found.size(), 1u) << "a failed run here tries one server";
    if (!found.empty()) {
        const std::uint32_t ask = at, probe = ask + TranslatedFixture::block_size(48);
        if (answers)
            address_request(w, diff.changed(), ask, found[0], Server{}.seen, ScriptedServer{}.seen_port);
        else
            unanswered_request(w, ask, found[0]);
        mapping_request(w, probe, found[0]);
        w.u32(client + 164, ask).u32(client + 168, probe);
        w.u32(client + 176, list).u32(client + 180, 1).u32(client + 184, 1);
    }
    return w.u32(client + 160, u(-3)).u32(client + 172, 0).u32(client + 192, static_cast<std::uint32_t>(names.size()));
}

// Tiger of an address record's six wire bytes, its first four bytes as a
// little-endian word: an endpoint's digest.
std::uint32_t digest_of(std::uint32_t address, std::uint16_t port) {
    const unsigned char wire[6] = {static_cast<unsigned char>(address), static_cast<unsigned char>(address >> 8),
                                   static_cast<unsigned char>(address >> 16), static_cast<unsigned char>(address >> 24),
                                   static_cast<unsigned char>(port), static_cast<unsigned char>(port >> 8)};
    register_hash(&tiger_desc);
    unsigned char out[24];
    unsigned long n = 24;
    EXPECT_EQ(hash_memory(find_hash("tiger"), wire, 6, out, &n), CRYPT_OK);
    return out[0] | out[1] << 8 | out[2] << 16 | static_cast<std::uint32_t>(out[3]) << 24;
}

// What a start-up that goes online at once writes past the crypto context,
// the blocks laid out as the fixture's heap hands them on: the local
// address list, each configured address with the bound port, grown one
// record at a time (storage for 1, 2, 4 records, each outgrown one's
// records destroyed) and destroyed in the end (each record's address
// marked, its port left); the endpoint over a copy of it with the same
// room, the invalid public address, the digest of the first address, the
// host's mark and tag 1, held by the client, the manager and the endpoint
// registry; the manager's own words and its map's four empty buckets; the
// registry given the endpoint (the one it held let go), made first when
// there was none, with the service registry that keeps its clean-up; the
// hash registered at the first digest; status 2. The processing chain the
// manager is built on is stated by its own rows: its bytes here are the
// manager's from +8 to its own words and the blocks it takes before the
// map's buckets, taken as the call left them.
void ClientTest::went_online(test_support::GuestWrites& w, const test_support::GuestDiff& diff, const Held& before,
                             const std::vector<std::uint32_t>& addresses, std::uint16_t port, const Contact* contact) {
    const std::uint32_t n = static_cast<std::uint32_t>(addresses.size());
    const std::uint32_t socket = f.u32(client + 8), crypto = f.u32(client + 48);
    std::uint32_t at = laid_, room = 1;
    for (;; room *= 2) {
        for (std::uint32_t i = 0; i < std::min(room, n); ++i) w.u32(at + 8 * i, 0xDEADBEEF).u16(at + 8 * i + 4, port);
        at += TranslatedFixture::block_size(8 * room);
        if (room >= n) break;
    }
    const std::uint32_t endpoint = at, local = endpoint + TranslatedFixture::block_size(40);
    std::uint32_t manager = local + TranslatedFixture::block_size(8 * room);
    w.u32(endpoint, 0x5EA9C4).u32(endpoint + 4, 3).u32(endpoint + 8, local).u32(endpoint + 12, room);
    w.u32(endpoint + 16, n);
    if (contact == nullptr) {
        w.u32(endpoint + 20, 0xFF00FF00).u16(endpoint + 24, 0).u32(endpoint + 28, digest_of(addresses[0], port));
        w.u8(endpoint + 32, 1).u32(endpoint + 36, 1);
    } else {
        // The public record the server saw, the id its digest; the copy of
        // the server list handed to the manager destroyed after it (each
        // record's address marked, its port left).
        w.u32(endpoint + 20, contact->seen).u16(endpoint + 24, contact->seen_port);
        w.u32(endpoint + 28, digest_of(contact->seen, contact->seen_port));
        w.u8(endpoint + 32, 1).u32(endpoint + 36, contact->result);
        for (std::uint32_t i = 0; i < contact->servers; ++i)
            w.u32(manager + 8 * i, 0xDEADBEEF).u16(manager + 8 * i + 4, kServerPort);
        manager += TranslatedFixture::block_size(8 * contact->capacity);
    }
    for (std::uint32_t i = 0; i < n; ++i) w.u32(local + 8 * i, addresses[i]).u16(local + 8 * i + 4, port);
    const std::uint32_t buckets = f.u32(manager + 460);
    w.u32(manager, 0x60B3C4).u32(manager + 4, socket).u32(manager + 432, client + 52).u32(manager + 436, crypto);
    w.u32(manager + 440, endpoint).u32(manager + 444, 0).u32(manager + 448, 4).f32(manager + 452, 0.75f);
    w.u32(manager + 456, 3).u32(manager + 460, buckets).u32(manager + 464, 0);
    for (std::uint32_t o : {468u, 472u, 476u}) w.u32(manager + o, 0);
    for (std::uint32_t i = 0; i < 4; ++i) w.u32(buckets + 4 * i, 0);
    take_chain(w, diff, chain_ranges(manager));
    std::uint32_t registry = before.registry;
    if (registry == 0) {
        const std::uint32_t made = buckets + 16, heads = made + TranslatedFixture::block_size(28);
        w.u32(kEndpointRegistryWord, made).u32(made + 4, 0).u32(made + 8, 4).f32(made + 12, 0.75f).u32(made + 16, 3);
        w.u32(made + 20, heads).u32(made + 24, 0);
        for (std::uint32_t i = 0; i < 4; ++i) w.u32(heads + 4 * i, 0);
        // The service registry made on the way: its own clean-up first, the
        // endpoint registry's after it, its list grown from 1 to 2.
        EXPECT_EQ(before.services, 0u);
        const std::uint32_t services = heads + 16, first = services + TranslatedFixture::block_size(20);
        const std::uint32_t second = first + TranslatedFixture::block_size(4);
        w.u32(kNetRegistryWord, services).u32(services, 0x627FFC).u32(services + 4, second).u32(services + 8, 2);
        w.u32(services + 12, 2).u8(services + 16, 0).u32(first, 0x438CF0);
        w.u32(second, 0x438CF0).u32(second + 4, 0x55DBE0);
        registry = made;
    } else if (before.old_endpoint != 0) {
        w.u32(before.old_endpoint + 4, before.old_endpoint_refs - 1);
    }
    w.u32(registry, endpoint);
    if (before.hash_free)
        w.bytes(platform::lan::kHashTable, f.read(kHashDescriptor, platform::lan::kHashDescriptorSize));
    w.u32(client + 44, endpoint).u32(client + 76, manager).u32(client + 160, 2);
}

TEST_P(ClientTest, StartUp) {
    const struct {
        const char* what;
        bool lookup;
        std::vector<std::string> names;
        std::vector<std::uint32_t> addresses;
        std::vector<std::uint32_t> held;
        std::uint32_t result, status, port;
    } cases[] = {
        {"one name", true, {"one.example"}, {}, {}, 1, 1, 3074},
        {"two addresses", false, {"one.example"}, {0x0100007F, 0x0200A8C0}, {}, 1, 2, 3074},
        {"port search moves on", false, {"one.example"}, {0x0100007F}, {3074}, 1, 2, 3075},
        {"no port", false, {"one.example"}, {0x0100007F}, {}, 0, u(-4), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        construct();
        configure(c.lookup, c.names, c.addresses);
        held_ports = std::set<std::uint32_t>(c.held.begin(), c.held.end());
        if (c.port == 0)
            for (std::uint32_t p = 3074; p < 3074 + 101; ++p) held_ports.insert(p);
        f.calls.clear();
        full.clear();
        trail.clear();
        sys.binds.clear();
        // The flag's and the port's copies show; the blocks to come hold the
        // fresh pattern.
        f.put8(client + 4, 0xA5);
        f.memory.put16(client + 6, 0xA5A5);
        fill_block_to_come(f.heap_next, 0x400);
        test_support::GuestWrites want = started(c.lookup, static_cast<std::uint16_t>(c.port), c.addresses);
        const Held before = held();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x531300, client, {kConfigRecord});
        if (!c.lookup && c.port != 0) went_online(want, diff, before, c.addresses, static_cast<std::uint16_t>(c.port));
        EXPECT_TRUE(diff.wrote(want));
        EXPECT_EQ(r.removed, 4u);
        EXPECT_EQ(r.eax & 0xFF, c.result);
        EXPECT_EQ(status(), c.status);
        EXPECT_EQ(f.u32(kThreadBlock), 0x12345678u);
        ASSERT_GE(full.size(), 1u);
        EXPECT_EQ(full[0].site[2], 47u);
        EXPECT_EQ(words(full[0], 2), (std::vector<std::uint32_t>{3074, c.port}));
        // The search binds from the port asked on, up to the first free one,
        // at most 101 ports, its own socket closed after each try.
        std::vector<std::uint32_t> tried;
        for (std::uint32_t p = 3074; p < 3074 + 101 && (c.port == 0 || p <= c.port); ++p) tried.push_back(p);
        EXPECT_EQ(sys.binds, tried);
        EXPECT_EQ(std::count(trail.begin(), trail.end(), kSocketImport), std::ptrdiff_t(tried.size()));
        EXPECT_EQ(std::count(trail.begin(), trail.end(), kCloseImport), std::ptrdiff_t(tried.size()));
        // The service object copied from the configuration.
        EXPECT_EQ(f.u8(client + 4), c.lookup ? 1 : 0);
        EXPECT_EQ(f.u32(client + 20), c.names.size());
        EXPECT_EQ(f.u16(client + 24), 3075);
        EXPECT_EQ(f.u32(client + 36), c.addresses.size());
        EXPECT_EQ(f.u32(client + 40), bits(4.0f));
        if (c.port == 0) {
            EXPECT_EQ(f.u32(client + 8), 0u);
            EXPECT_TRUE(f.calls_to(kSlotOne).empty());
            EXPECT_EQ(f.u32(client + 48), 0u);
            continue;
        }
        EXPECT_EQ(f.u16(client + 6), c.port);
        const std::uint32_t socket = f.u32(client + 8);
        ASSERT_NE(socket, 0u);
        ASSERT_EQ(f.calls_to(kSlotOne).size(), 1u);
        EXPECT_EQ(f.calls_to(kSlotOne)[0].args[0], 1u);
        ASSERT_EQ(f.calls_to(kSlotTwo).size(), 1u);
        EXPECT_EQ(f.calls_to(kSlotTwo)[0].args[0], c.port);
        // The client's socket object, then its crypto context with the key
        // pair made into it.
        EXPECT_EQ(f.u32(socket), kSocketVtable);
        EXPECT_EQ(f.u32(socket + 4), 0xFFFFFFFFu);
        const std::uint32_t crypto = f.u32(client + 48);
        ASSERT_NE(crypto, 0u);
        EXPECT_EQ(f.u8(crypto), 1u);
        ASSERT_EQ(f.calls_to(kDhMakeKey).size(), 1u);
        EXPECT_EQ(f.calls_to(kDhMakeKey)[0].args[3], crypto + 4);
        if (c.lookup) {
            const std::uint32_t task = f.u32(client + 172);
            ASSERT_NE(task, 0u);
            EXPECT_EQ(f.u32(task), 0x5ECE90u);
            EXPECT_EQ(f.u32(task + 24), 1u);  // running
            EXPECT_EQ(task_name[task], "one.example");
            EXPECT_EQ(f.u32(task + 32), bits(4.0f));
            EXPECT_EQ(f.u32(client + 44), 0u);
            EXPECT_EQ(f.u32(client + 76), 0u);
            // The search, the client's socket opened and bound, the crypto
            // context, then the task's worker made and the first name posted.
            std::vector<std::uint32_t> t;
            for (std::uint32_t a : trail)
                if (a != kSocketImport && a != kBindImport) t.push_back(a);
            EXPECT_EQ(t, (std::vector<std::uint32_t>{kCloseImport, kDhMakeKey, kThreadImport, kResumeImport}));
            EXPECT_EQ(order({kSlotOne, kSlotTwo, kDhMakeKey}), (std::vector<std::uint32_t>{kSlotOne, kSlotTwo, kDhMakeKey}));
            continue;
        }
        // The endpoint: each configured address with the bound port, an
        // invalid public address, tag 1; held by the client, the manager
        // and the shared registry.
        const std::uint32_t endpoint = f.u32(client + 44);
        ASSERT_NE(endpoint, 0u);
        EXPECT_EQ(f.u32(endpoint + 4), 3u);
        ASSERT_EQ(f.u32(endpoint + 16), c.addresses.size());
        for (std::uint32_t i = 0; i < c.addresses.size(); ++i) {
            EXPECT_EQ(f.u32(f.u32(endpoint + 8) + 8 * i), c.addresses[i]);
            EXPECT_EQ(f.u16(f.u32(endpoint + 8) + 8 * i + 4), c.port);
        }
        EXPECT_EQ(f.u32(endpoint + 20), 0xFF00FF00u);
        EXPECT_EQ(f.u32(endpoint + 0x24), 1u);
        const std::uint32_t manager = f.u32(client + 76);
        ASSERT_NE(manager, 0u);
        expect_manager(manager, socket, endpoint, {});
        EXPECT_EQ(f.u32(client + 172), 0u);
    }
}

TEST_P(ClientTest, SecondStartUpIsRefused) {
    construct();
    configure(false, {"one.example"}, {0x0100007F});
    ASSERT_EQ(start(), 1u);
    full.clear();
    f.calls.clear();
    sys.binds.clear();
    configure(true, {"two.example", "three.example"}, {0x0200007F}, 4000);
    // The status word alone: the new configuration neither copied in nor
    // touched.
    const auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(start(), 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(client + 160, u(-2))));
    ASSERT_EQ(log_lines(), std::vector<std::uint32_t>{39});
    EXPECT_EQ(full[0].format, 0x5EC8E4u);
    EXPECT_TRUE(sys.binds.empty());
}

TEST_P(ClientTest, Pumps) {
    construct();
    configure(false, {"one.example"}, {0x0100007F});
    ASSERT_EQ(start(), 1u);
    const std::uint32_t manager = f.u32(client + 76);
    // Nothing waits: no connection reported, nothing offered, the walk's
    // stack block freed (one free), the socket read once.
    f.calls.clear();
    frees.clear();
    // With the blocks to come holding the fresh pattern, the pump writes
    // nothing: the walk's block is taken and given back untouched.
    fill_block_to_come(f.heap_next, 0x80);
    const auto idle = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x531720, client, {}).removed, 0u);
    EXPECT_TRUE(idle.wrote(test_support::GuestWrites()));
    EXPECT_TRUE(f.calls_to(kSlotOne).empty());
    // The iterator's two empty stacks, then the walk's block.
    ASSERT_EQ(frees.size(), 3u);
    EXPECT_EQ(frees[0], 0u);
    EXPECT_EQ(frees[1], 0u);
    EXPECT_NE(frees[2], 0u);
    EXPECT_EQ(f.u32(kThreadBlock), 0x12345678u);
    // A ready connection in the manager's map: reported twice by the intake
    // (the second report ends the collecting), handed on once; its three
    // messages are each offered to the client's task manager, which takes
    // none, so each is dropped; every count is back where it was.
    const auto object = [this](std::uint32_t bytes) {
        const std::uint32_t o = f.bump(bytes);
        f.put32(o, f.u32(counted(1)));
        f.put32(o + 4, 1);
        return o;
    };
    const std::uint32_t ready = object(40), key = object(40), connection = object(312);
    const std::uint32_t vtable = f.bump(40);
    f.put32(vtable, kDeleter);
    f.put32(vtable + 12, kSlotTwo);  // the take of the next message
    f.put32(vtable + 16, kSlotBare);  // the state query: 0
    f.put32(connection, vtable);
    f.put8(ready + 32, 1);
    f.put32(connection + 8, ready);
    f.put32(connection + 108, 1);
    f.put32(key + 32, 6);
    const std::uint32_t node = f.bump(12);
    f.put32(node, connection);
    f.put32(node + 4, key);
    f.put32(f.u32(manager + 460) + 4 * 2, node);  // bucket 6 & 3
    f.put32(manager + 444, 1);
    std::deque<std::uint32_t> pending = {message(1), message(1), message(1)};
    const std::vector<std::uint32_t> all(pending.begin(), pending.end());
    f.stand_in(kSlotTwo, 4, [&](TranslatedFixture& x, const PcRaceCall& c) -> std::uint32_t {
        EXPECT_EQ(c.ecx, connection);
        if (pending.empty()) return 0;
        const std::uint32_t old = x.u32(c.args[0]);
        if (old != 0) x.put32(old + 4, x.u32(old + 4) - 1);
        x.put32(c.args[0], pending.front());
        x.put32(pending.front() + 4, x.u32(pending.front() + 4) + 1);
        pending.pop_front();
        return 1;
    });
    std::vector<std::uint32_t> offered;
    f.image32(0x5ECD44, {kDeleter, kSlotOne});
    f.stand_in(kSlotOne, 4, [&](TranslatedFixture& x, const PcRaceCall& c) {
        EXPECT_EQ(c.ecx, client + 92);
        EXPECT_EQ(x.u32(c.args[0]), connection);
        offered.push_back(x.u32(c.args[0] + 4));
        return 0u;
    });
    f.calls.clear();
    frees.clear();
    // Every count back where it was: the whole difference lies in the
    // blocks the pump takes, each given back, which keep the iterator's
    // words the walk left there (the addresses of its own frame among
    // them): their bytes are taken as left.
    fill_block_to_come(f.heap_next, 0x80);
    const std::uint32_t taken_from = f.heap_next;
    const auto delivered = test_support::GuestDiff::writable(f.memory);
    f.run(0x531720, client, {});
    {
        std::uint32_t at = taken_from;
        for (const PcRaceCall& c : f.calls_to(kNetAlloc)) {
            EXPECT_NE(std::find(frees.begin(), frees.end(), at), frees.end()) << std::hex << at << " given back";
            at += TranslatedFixture::block_size(c.args[0]);
        }
        EXPECT_EQ(at, f.heap_next);
        test_support::GuestWrites left;
        for (const auto& [a, v] : delivered.changed())
            if (a >= taken_from && a < f.heap_next) left.u8(a, v);
        EXPECT_TRUE(delivered.wrote(left));
    }
    EXPECT_EQ(offered, all);
    for (const std::uint32_t m : all) EXPECT_EQ(f.u32(m + 4), 1u);
    EXPECT_EQ(f.calls_to(kSlotTwo).size(), 4u);  // three messages, then none
    EXPECT_EQ(f.u32(connection + 4), 1u);         // the map's alone
    EXPECT_EQ(f.u32(ready + 4), 1u);
    // The service pump: the task manager's empty entry list, then the
    // connection manager's update, which asks the ready connection its state.
    f.calls.clear();
    const auto served = test_support::GuestDiff::writable(f.memory);
    f.run(0x52FAE0, client, {});
    EXPECT_TRUE(served.wrote(test_support::GuestWrites())) << "a connection in no state to serve: nothing written";
    EXPECT_EQ(f.calls_to(kSlotBare).size(), 1u);
    EXPECT_EQ(f.u32(manager + 444), 1u);
    EXPECT_TRUE(logs.empty() || log_lines().back() != 333u);
    // Without a manager (its block refused): the client pump collects
    // nothing, the service pump runs the task manager alone.
    f.put32(client + 76, 0);
    f.calls.clear();
    offered.clear();
    fill_block_to_come(f.heap_next, 0x80);
    const auto alone = test_support::GuestDiff::writable(f.memory);
    f.run(0x531720, client, {});
    f.run(0x52FAE0, client, {});
    EXPECT_TRUE(alone.wrote(test_support::GuestWrites()));
    EXPECT_TRUE(offered.empty());
    EXPECT_TRUE(f.calls_to(kSlotBare).empty());
    f.put32(client + 76, manager);
    f.put32(manager + 444, 0);
    f.put32(f.u32(manager + 460) + 4 * 2, 0);
    // A pump on a client that is not running: asserted, then it goes on.
    f.put32(client + 160, 1);
    full.clear();
    fill_block_to_come(f.heap_next, 0x80);
    const auto stopped = test_support::GuestDiff::writable(f.memory);
    f.run(0x52FAE0, client, {});
    f.run(0x531720, client, {});
    EXPECT_TRUE(stopped.wrote(test_support::GuestWrites()));
    EXPECT_EQ(log_lines(), (std::vector<std::uint32_t>{333, 342}));
}

// One shutdown: a running client, with its manager or without, two
// requests held; `rounds` grace-period rounds expected.
struct ShutdownCase {
    bool manager;
    float grace;
    std::vector<double> elapsed;
    std::uint32_t rounds;
};

class ShutdownTest : public ClientTest {
protected:
    void run_case(const ShutdownCase& c) {
        construct();
        configure(false, {"one.example", "two.example"}, {0x0100007F});
        ASSERT_EQ(start(), 1u);
        grace(c.grace);
        const std::uint32_t manager = f.u32(client + 76), socket = f.u32(client + 8);
        const std::uint32_t endpoint = f.u32(client + 44), crypto = f.u32(client + 48);
        const std::uint32_t request = counted(1), probe = counted(1);
        f.put32(client + 164, request);
        f.put32(client + 168, probe);
        f.put32(client + 172, 0x7A5C);  // a lookup task still held stays
        if (!c.manager) f.put32(client + 76, 0);
        ASSERT_EQ(f.u32(client + 36), 1u);
        const std::uint32_t addresses = f.u32(client + 28);
        sys.elapsed = c.elapsed;
        sys.scripted = true;
        sys.counter_reads = 0;
        f.calls.clear();
        frees.clear();
        deleted.clear();
        sys.sleeps.clear();
        sys.now = 0x0000000912345678ull;
        test_support::GuestWrites want = shut_down();
        // The pumps' walk blocks come holding the fresh pattern.
        fill_block_to_come(f.heap_next, 0x80);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x5318A0, client, {}).removed, 0u);
        take_chain(want, diff);
        EXPECT_TRUE(diff.wrote(want));
        EXPECT_EQ(sys.sleeps, std::vector<std::uint32_t>(c.rounds, 20u));
        if (c.manager) {
            // The connections told (line 141), then dropped (122) by the
            // shutdown and again by the manager's destructor.
            std::vector<std::uint32_t> told;
            for (const FullLog& l : full)
                if (l.site[0] == 0x6083B8 && (l.site[2] == 141 || l.site[2] == 122)) told.push_back(l.site[2]);
            EXPECT_EQ(told, (std::vector<std::uint32_t>{141, 122, 122}));
            // The grace timer started once, then read before each round and
            // once more when the period was over (the chain's own timers
            // read it as well).
            EXPECT_GE(sys.counter_reads, c.rounds + 2);
            EXPECT_NE(std::find(frees.begin(), frees.end(), manager), frees.end());
        } else {
            for (const FullLog& l : full) EXPECT_NE(l.site[0], 0x6083B8u);
            EXPECT_EQ(sys.counter_reads, 0u);  // no grace timer
            EXPECT_TRUE(sys.sleeps.empty());
        }
        EXPECT_EQ(f.calls_to(kSlotBare).size(), 1u);
        EXPECT_EQ(deleted, (std::vector<std::uint32_t>{socket, request, probe}));
        for (std::uint32_t o : {8u, 76u, 160u, 164u, 168u, 188u, 192u}) EXPECT_EQ(f.u32(client + o), 0u) << o;
        for (std::uint32_t o : {12u, 16u, 20u, 176u, 180u, 184u}) EXPECT_EQ(f.u32(client + o), 0u) << o;
        // The address list destroyed: its element marked, the list emptied.
        EXPECT_EQ(f.u32(addresses), 0xDEADBEEFu);
        for (std::uint32_t o : {28u, 32u, 36u}) EXPECT_EQ(f.u32(client + o), 0u) << o;
        EXPECT_EQ(f.u32(client + 44), endpoint);
        EXPECT_EQ(f.u32(client + 48), crypto);
        EXPECT_EQ(f.u32(client + 172), 0x7A5Cu);
    }
};

TEST_P(ShutdownTest, GracePeriodPumpsBoth) { run_case({true, 1.0f, {0.2, 0.6, 1.1}, 2}); }
TEST_P(ShutdownTest, GraceOfZeroPumpsNothing) { run_case({true, 0.0f, {0.0}, 0}); }
TEST_P(ShutdownTest, WithoutManager) { run_case({false, 1.0f, {}, 0}); }
// A first elapsed read equal to the grace ends the wait: no round, no sleep.
TEST_P(ShutdownTest, AFirstReadAtTheGraceEndsTheWait) { run_case({true, 1.0f, {1.0}, 0}); }

TEST_P(ClientTest, ServiceUpdate) {
    constexpr std::uint32_t A1 = 0x0A000001, A2 = 0x0A000002, A3 = 0x0A000003, B1 = 0x0B000001, B2 = 0x0B000002;
    const struct {
        const char* what;
        std::vector<std::string> names;
        std::vector<Lookup> scripts;
        std::vector<std::pair<std::uint32_t, Server>> answers;
        std::uint32_t calls;
        std::vector<std::uint32_t> resolved, logged, first_servers;
        std::uint32_t status, server;
    } cases[] = {
        {"timeout then three addresses", {"one.example", "two.example"}, {{{2}, {}}, {{0}, {A1, A2, A3}}},
         {}, 30, {A1, A2, A3}, {}, {A1, A2, A3}, 2, 0},
        {"both resolving", {"one.example", "two.example"}, {{{1, 0}, {A1}}, {{0}, {B1, B2}}},
         {}, 30, {A1, B1, B2}, {}, {A1, B1, B2}, 2, 0},
        {"server 0 fails", {"one.example", "two.example"}, {{{0}, {A1}}, {{0}, {B1, B2}}},
         {{A1, Server{false, true}}}, 30, {A1, B1, B2}, {246}, {B1, A1, B2}, 2, 1},
        {"the only server fails", {"one.example", "two.example"}, {{{0}, {A1}}, {{2}, {}}},
         {{A1, Server{true, false}}}, 30, {A1}, {269, 269}, {}, u(-3), 0},
        {"nothing resolved", {"one.example", "two.example"}, {{{2}, {}}, {{2}, {}}}, {}, 30, {}, {170, 170}, {},
         u(-3), 0},
        {"three names, the second timing out", {"one.example", "two.example", "three.example"},
         {{{0}, {A1}}, {{2}, {}}, {{0}, {B1}}}, {}, 40, {A1, B1}, {}, {A1, B1}, 2, 0},
        {"three names, the only server failing", {"one.example", "two.example", "three.example"},
         {{{0}, {A1}}, {{2}, {}}, {{2}, {}}}, {{A1, Server{true, false}}}, 40, {A1}, {269, 269, 269}, {}, u(-3), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        lookups.clear();
        servers.clear();
        contacted.clear();
        sockets.sent.clear();
        for (std::size_t i = 0; i < c.names.size(); ++i) lookups[c.names[i]] = c.scripts[i];
        for (const auto& [address, answer] : c.answers) servers[address] = answer;
        construct();
        configure(true, c.names, {0x0100007F});
        ASSERT_EQ(start(), 1u);
        full.clear();
        f.calls.clear();
        // The blocks to come filled, so each word the run lays out shows;
        // its whole difference is stated below, by how it ended.
        fill_block_to_come(f.heap_next, 0x800);
        const std::uint32_t heap = f.heap_next, first_task = f.u32(client + 172), thread = sys.next_thread;
        const Held before = held();
        const auto run = test_support::GuestDiff::writable(f.memory);
        update(c.calls);
        EXPECT_EQ(status(), c.status);
        ASSERT_EQ(f.u32(client + 184), c.resolved.size());
        for (std::uint32_t i = 0; i < c.resolved.size(); ++i) {
            EXPECT_EQ(resolved(i), c.resolved[i]) << i;
            EXPECT_EQ(resolved_port(i), 3075) << i;
        }
        EXPECT_EQ(log_lines(), c.logged);
        EXPECT_EQ(f.u32(client + 188), c.server);
        EXPECT_EQ(f.u32(client + 172), 0u);
        EXPECT_EQ(f.u32(kThreadBlock), 0x12345678u);
        // The first request of the contact went to the first resolved server.
        if (!c.resolved.empty()) {
            ASSERT_GE(contacted.size(), 1u);
            EXPECT_EQ(contacted[0], c.resolved[0]);
            const auto query = std::find_if(sockets.sent.begin(), sockets.sent.end(),
                                            [](const ScriptedSockets::Sent& d) { return d.bytes[0] == 30; });
            ASSERT_NE(query, sockets.sent.end());
            EXPECT_EQ(query->socket, f.u32(client + 8));  // through the service's socket
        }
        if (c.status == 2) {
            const std::uint32_t manager = f.u32(client + 76), endpoint = f.u32(client + 44);
            ASSERT_NE(manager, 0u);
            expect_manager(manager, f.u32(client + 8), endpoint, c.first_servers);
            EXPECT_EQ(f.u32(endpoint + 4), 3u);
            EXPECT_EQ(f.u32(endpoint + 20), 0x0A0B0C0Du);  // the address the server saw
            EXPECT_EQ(f.u32(endpoint + 0x24), 1u);         // the probe's result
            EXPECT_EQ(f.u32(f.u32(endpoint + 8)), 0x0100007Fu);
            EXPECT_EQ(f.u32(client + 164), 0u);
            EXPECT_EQ(f.u32(client + 168), 0u);
            EXPECT_TRUE(run.wrote(online_run(run, before, heap, first_task, thread, c.names, c.scripts)));
        } else {
            EXPECT_TRUE(run.wrote(failed_run(run, heap, first_task, thread, c.names, c.scripts)));
            const std::vector<FullLog> own = client_logs();
            for (const FullLog& l : own) EXPECT_EQ(l.site[3], 0x5EA6B8u);
            if (!own.empty()) {
                EXPECT_EQ(guest_text(own[0].words.at(0)), "one.example");
                EXPECT_EQ(guest_text(own[1].words.at(0)), "two.example");
            }
            // Later calls change nothing.
            f.calls.clear();
            const auto later = test_support::GuestDiff::writable(f.memory);
            f.run(0x5308F0, client, {});
            EXPECT_TRUE(later.wrote(test_support::GuestWrites()));
            EXPECT_TRUE(f.calls.empty());
            EXPECT_EQ(status(), c.status);
        }
    }
}

// The address answered while the probe still runs (its second stage goes
// unanswered): nothing is decided until the probe has finished.
TEST_P(ClientTest, BusyProbeDecidesNothing) {
    constexpr std::uint32_t A1 = 0x0A000001, A2 = 0x0A000002;
    lookups["one.example"] = {{0}, {A1, A2}};
    servers[A1] = Server{true, true, 0x0A0B0C0D, 2};
    construct();
    configure(true, {"one.example"}, {0x0100007F});
    ASSERT_EQ(start(), 1u);
    // The whole run's difference, over blocks to come filled: it goes
    // online over server 0 once the probe is done.
    fill_block_to_come(f.heap_next, 0x800);
    const std::uint32_t heap = f.heap_next, first_task = f.u32(client + 172), thread = sys.next_thread;
    const Held before = held();
    const auto run = test_support::GuestDiff::writable(f.memory);
    f.run(0x5308F0, client, {});  // lookup done, server 0 contacted
    const std::uint32_t request = f.u32(client + 164), probe = f.u32(client + 168);
    ASSERT_NE(probe, 0u);
    f.run(0x5308F0, client, {});
    ASSERT_EQ(f.u8(request + 28), 1u);
    int rounds = 0;
    for (; f.u32(probe + 48) != 4 && rounds < 20; ++rounds) {
        EXPECT_EQ(status(), 1u);
        EXPECT_EQ(f.u32(client + 164), request);
        EXPECT_EQ(f.u32(client + 168), probe);
        f.run(0x5308F0, client, {});
    }
    EXPECT_GE(rounds, 7);  // six stage-2 time-outs, then stage 3's answer
    EXPECT_EQ(status(), 1u);
    f.run(0x5308F0, client, {});
    ASSERT_EQ(status(), 2u);
    EXPECT_EQ(f.u32(f.u32(client + 44) + 0x24), 2u);
    EXPECT_TRUE(run.wrote(online_run(run, before, heap, first_task, thread, {"one.example"}, {lookups["one.example"]})));
}

// A request slot emptied under a running contact counts as idle and
// failed: with the address request's or the probe's slot holding 0 the one
// server is given up (line 269) where, both held, the client runs.
TEST_P(ClientTest, AnEmptiedRequestSlotGivesTheServerUp) {
    constexpr std::uint32_t A1 = 0x0A000001;
    for (const std::uint32_t slot : {0u, 164u, 168u}) {
        SCOPED_TRACE(slot);
        lookups["one.example"] = {{0}, {A1}};
        servers[A1] = Server{true, true, 0x0A0B0C0D, 1};
        construct();
        configure(true, {"one.example"}, {0x0100007F});
        ASSERT_EQ(start(), 1u);
        fill_block_to_come(f.heap_next, 0x800);
        const std::uint32_t heap = f.heap_next, first_task = f.u32(client + 172), thread = sys.next_thread;
        const Held before = held();
        const auto run = test_support::GuestDiff::writable(f.memory);
        f.run(0x5308F0, client, {});  // lookup done, server 0 contacted
        ASSERT_NE(f.u32(client + 164), 0u);
        ASSERT_NE(f.u32(client + 168), 0u);
        const std::uint32_t ask = f.u32(client + 164), probe = f.u32(client + 168);
        if (slot != 0) f.put32(client + slot, 0);
        full.clear();
        // With a slot emptied, the difference from there on: the request
        // still held answered as its server does (stated whole, each byte it
        // already held not shown), the one let go of untouched, nothing
        // deleted, status -3.
        const auto rest = test_support::GuestDiff::writable(f.memory);
        update(40);
        EXPECT_EQ(status(), slot == 0 ? 2u : u(-3));
        if (slot == 0) {
            // Both slots held: the run's whole difference, gone online.
            EXPECT_TRUE(run.wrote(online_run(run, before, heap, first_task, thread, {"one.example"}, {lookups["one.example"]})));
        } else {
            const std::map<std::uint32_t, std::uint8_t> changed = rest.changed();
            test_support::GuestWrites whole;
            if (slot == 164)
                answered_probe(whole, changed, probe, A1, 0x0A0B0C0D, ScriptedServer{}.seen_port, 1, 0);
            else
                address_request(whole, changed, ask, A1, 0x0A0B0C0D, ScriptedServer{}.seen_port);
            whole.u32(client + 160, u(-3));
            test_support::GuestWrites shown;
            for (const auto& [at, v] : whole.by_byte())
                if (f.u8(at) != v || changed.count(at) != 0) shown.u8(at, v);
            EXPECT_TRUE(rest.wrote(shown));
        }
        EXPECT_EQ(log_lines(), slot == 0 ? std::vector<std::uint32_t>{} : std::vector<std::uint32_t>{269});
    }
}

// The service update over one server on the scripted sockets: it answers
// in either wire form with each probe result, and the client runs with the
// address the server saw and the probe's result as its endpoint's; a silent
// server is asked six times in each request and given up.
TEST_P(ClientTest, ServerContact) {
    constexpr std::uint32_t A1 = 0x0A000001;
    const struct {
        int form;
        std::uint32_t tag;
    } cases[] = {{1, 1}, {2, 1}, {1, 2}, {2, 2}, {1, 3}, {2, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.form) + " " + std::to_string(c.tag));
        lookups["one.example"] = {{0}, {A1}};
        servers[A1] = Server{true, true, 0x0A0B0C0D + c.tag, c.tag, c.form};
        construct();
        configure(true, {"one.example"}, {0x0100007F});
        ASSERT_EQ(start(), 1u);
        // The blocks to come filled, so each word the run lays out shows.
        fill_block_to_come(f.heap_next, 0x1000);
        const std::uint32_t heap = f.heap_next, first_task = f.u32(client + 172), thread = sys.next_thread;
        const Held before = held();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        update(40);
        ASSERT_EQ(status(), 2u);
        EXPECT_TRUE(diff.wrote(online_run(diff, before, heap, first_task, thread, {"one.example"}, {{{0}, {A1}}})));
        const std::uint32_t endpoint = f.u32(client + 44);
        EXPECT_EQ(f.u32(endpoint + 20), 0x0A0B0C0Du + c.tag);
        EXPECT_EQ(f.u32(endpoint + 0x24), c.tag);
        EXPECT_EQ(f.u32(client + 164), 0u);
        EXPECT_EQ(f.u32(client + 168), 0u);
    }
    lookups["one.example"] = {{0}, {A1}};
    servers[A1] = Server{false, false};
    construct();
    configure(true, {"one.example"}, {0x0100007F});
    ASSERT_EQ(start(), 1u);
    sockets.sent.clear();
    fill_block_to_come(f.heap_next, 0x800);
    const std::uint32_t heap = f.heap_next, first_task = f.u32(client + 172), thread = sys.next_thread;
    const auto diff = test_support::GuestDiff::writable(f.memory);
    update(40);
    EXPECT_EQ(status(), u(-3));
    EXPECT_TRUE(diff.wrote(failed_run(diff, heap, first_task, thread, {"one.example"}, {{{0}, {A1}}}, false)));
    std::uint32_t queries = 0, first_stage = 0;
    for (const auto& d : sockets.sent) {
        EXPECT_EQ(d.address, A1);
        if (d.bytes.size() == 4 && d.bytes[0] == 30) ++queries;
        if (d.bytes.size() == 8 && d.bytes[0] == 20 && d.bytes[4] == 0) ++first_stage;
    }
    EXPECT_EQ(queries, 6u);
    EXPECT_EQ(first_stage, 6u);
}

// A running client pumped for 300 ticks with no peer: three datagrams
// waiting on its socket are drained and dropped (counted), no connection is
// made, nothing reaches the task manager, and the 300 ticks write nothing
// (each pump's walk block is taken and given back untouched); the shutdown
// brings it back to 0 and closes the socket.
TEST_P(ClientTest, ThreeHundredIdleTicksOnline) {
    construct();
    configure(false, {"one.example"}, {0x0100007F});
    ASSERT_EQ(start(), 1u);
    ASSERT_EQ(status(), 2u);
    const std::uint32_t manager = f.u32(client + 76), socket = f.u32(client + 8);
    f.image32(0x5ECD44, {kDeleter, kSlotOne});
    platform::NativeRuntimeContext context;
    platform::lan::state(context);
    const std::uint32_t dropped = platform::native_network_stats().dropped_session;
    f.calls.clear();
    sys.sleeps.clear();
    fill_block_to_come(f.heap_next, 0x80);
    const auto ticks = test_support::GuestDiff::writable(f.memory);
    for (int tick = 0; tick < 300; ++tick) {
        if (tick == 100)
            for (std::uint8_t i = 0; i < 3; ++i) sockets.queue(socket, 0x0900000A, 3074, {30, i, 0, 0});
        f.run(0x531720, client, {});
        f.run(0x52FAE0, client, {});
    }
    EXPECT_TRUE(ticks.wrote(test_support::GuestWrites()));
    EXPECT_EQ(platform::native_network_stats().dropped_session - dropped, 3u);
    EXPECT_EQ(f.u32(manager + 444), 0u);  // an empty connection map
    for (const PcRaceCall& c : f.calls_to(kSlotOne)) EXPECT_NE(c.ecx, client + 92) << "offered to the task manager";
    EXPECT_EQ(platform::native_network_stats().faults, 0u);
    for (const FullLog& l : full) EXPECT_NE(l.site[3], 0x627E10u) << "an assertion at line " << l.site[2];
    deleted.clear();
    sys.elapsed = {0.4, 1.3};  // one round of the grace period
    sys.scripted = true;
    sys.counter_reads = 0;
    test_support::GuestWrites shut = shut_down();
    const auto shutdown = test_support::GuestDiff::writable(f.memory);
    f.run(0x5318A0, client, {});
    take_chain(shut, shutdown);
    EXPECT_TRUE(shutdown.wrote(shut));
    sys.scripted = false;
    EXPECT_EQ(sys.sleeps.size(), 1u);
    EXPECT_EQ(status(), 0u);
    EXPECT_EQ(f.u32(client + 76), 0u);
    EXPECT_EQ(f.u32(client + 8), 0u);
    EXPECT_NE(std::find(deleted.begin(), deleted.end(), socket), deleted.end());
}

TEST_P(ClientTest, LifeCycle) {
    constexpr std::uint32_t A1 = 0x0A000001;
    lookups["one.example"] = {{1, 0}, {A1}};
    construct();
    configure(true, {"one.example"}, {0x0100007F});
    ASSERT_EQ(start(), 1u);
    update(8);
    ASSERT_EQ(status(), 2u);
    const std::uint32_t crypto = f.u32(client + 48);
    // Ten ticks of both pumps with nobody talking: no connection made,
    // nothing written.
    fill_block_to_come(f.heap_next, 0x80);
    const auto ticks = test_support::GuestDiff::writable(f.memory);
    for (int tick = 0; tick < 10; ++tick) {
        f.run(0x531720, client, {});
        f.run(0x52FAE0, client, {});
    }
    EXPECT_TRUE(ticks.wrote(test_support::GuestWrites()));
    EXPECT_EQ(f.u32(f.u32(client + 76) + 444), 0u);
    sys.elapsed = {0.4, 1.3};  // one round of the image's grace period of 1.0
    sys.scripted = true;
    sys.counter_reads = 0;
    test_support::GuestWrites shut = shut_down();
    fill_block_to_come(f.heap_next, 0x80);
    const auto shutdown = test_support::GuestDiff::writable(f.memory);
    f.run(0x5318A0, client, {});
    take_chain(shut, shutdown);
    EXPECT_TRUE(shutdown.wrote(shut));
    sys.scripted = false;
    EXPECT_GE(sys.counter_reads, 3u);
    EXPECT_EQ(status(), 0u);
    EXPECT_EQ(f.u32(client + 76), 0u);
    // A second start-up copies a new configuration in and reuses the
    // context: its whole difference as a first one's with the lookup flag,
    // the name in storage of its own and no context made. The copy's
    // fields hold other bytes, so that each of its writes shows.
    lookups["two.example"] = {{0}, {A1}};
    configure(true, {"two.example"}, {0x0100007F});
    f.calls.clear();
    f.put8(client + 4, 0xA5);
    f.memory.put16(client + 6, 0xA5A5);
    f.memory.put16(client + 24, 0xA5A5);
    f.put32(client + 40, 0xA5A5A5A5);
    fill_block_to_come(f.heap_next, 0x100);
    const test_support::GuestWrites again = started(true, 3074, {0x0100007F});
    const auto restart = test_support::GuestDiff::writable(f.memory);
    ASSERT_EQ(start(), 1u);
    EXPECT_TRUE(restart.wrote(again));
    EXPECT_EQ(status(), 1u);
    EXPECT_EQ(f.u32(client + 48), crypto);
    EXPECT_TRUE(f.calls_to(kDhMakeKey).empty());  // no new crypto context
    EXPECT_EQ(task_name[f.u32(client + 172)], "two.example");
    update(4);
    EXPECT_EQ(status(), 2u);
    EXPECT_TRUE(std::none_of(logs.begin(), logs.end(), [](const NetLog& l) { return l.site[3] == 0x627E10; }));
}

INSTANTIATE_TEST_SUITE_P(Sets, ClientTest, ::testing::Values(NetSet::network, NetSet::bulk), net_set_name);
INSTANTIATE_TEST_SUITE_P(Sets, ShutdownTest, ::testing::Values(NetSet::network, NetSet::bulk), net_set_name);

}  // namespace
}  // namespace velora::test
