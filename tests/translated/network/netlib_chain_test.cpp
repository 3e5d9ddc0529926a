// The processing chain through the fixture: its construction, the handshake
// and answer tables, the handshake stage's senders and update, the answer
// stage's update, the step over the session map, the teardown with the
// clear routines, and the chain's receive, which drops what it reads. The
// crypto library's entries answer as the running system answers them, and
// the socket is a recording object of the test.
#include <cstring>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "bridge/guest_heap.h"
#include "lan/lan_crypt.h"
#include "lan/lan_crypt_keys.h"
#include "lan/lan_crypt_wrappers.h"
#include "lan/lan_state.h"
#include "network/pc_network_services.h"
#include "network_fixture.h"
#include "support/guest_ranges.h"
#include "support/guest_ranges.h"
#include "runtime/native_runtime_context.h"
#include "support/thrown.h"
#include "tests/support/synthetic_image.h"

namespace velora::test {
namespace netlib_chain_suite {

using u32 = std::uint32_t;
using Bytes = std::vector<std::uint8_t>;
using i32 = std::int32_t;
using u8 = std::uint8_t;
using test_support::GuestDiff;
using test_support::GuestWrites;
using test_support::GuestDiff;
using test_support::GuestWrites;

constexpr u32 kChainThunks = 0xFA20000;
constexpr u32 kRandomThunk = kChainThunks + 8, kAddressTextThunk = kChainThunks + 12;
std::uint64_t g_chain_now = 0;

// The counter (microseconds at a frequency of 10^6) and the system's random
// bytes, each byte 0x40 + its index.
bool chain_imports(vlrx86::Cpu& cpu, u32 target) {
    if (target == kRandomThunk) {
        const u32 count = platform::translated_arg(cpu, 1), buffer = platform::translated_arg(cpu, 2);
        for (u32 i = 0; i < count; ++i) vlrx86::wr8(cpu, buffer + i, static_cast<std::uint8_t>(0x40 + i));
        platform::translated_return(cpu, 1, 12);
        return true;
    }
    if (target == kAddressTextThunk) {  // no text: the logs' arguments are not looked at
        platform::translated_return(cpu, 0, 4);
        return true;
    }
    if (target != kChainThunks + 4 * 63 && target != kChainThunks + 4 * 65) return false;
    const u32 a = platform::translated_arg(cpu, 0);
    const std::uint64_t v = target == kChainThunks + 4 * 63 ? g_chain_now : 1000000;
    vlrx86::wr32(cpu, a, static_cast<u32>(v));
    vlrx86::wr32(cpu, a + 4, static_cast<u32>(v >> 32));
    platform::translated_return(cpu, 1, 4);
    return true;
}

// What the socket was given to send.
struct Sent {
    u32 address = 0;
    std::uint16_t port = 0;
    Bytes bytes;
};
struct Told {
    u32 listener = 0, reference = 0, refs = 0;
};

constexpr u32 kBroadcastInterval = 0x6282B8, kOverallLimit = 0x6282D4, kResendInterval = 0x6280F0,
              kRefillPeriod = 0x5B0068;

class NetlibChainTest : public NetworkTest {
protected:
    NetlibChainTest() = default;
    explicit NetlibChainTest(NetSet set) : NetworkTest(set) {}
    platform::GuestHeap heap{0x0D000000, 0x10000};
    std::unique_ptr<platform::lan::CryptKeys> keys;
    std::unique_ptr<platform::lan::CryptWrappers> wrappers;
    std::vector<Sent> sent;
    std::deque<Bytes> inbox;
    // Statuses the socket answers before it reads the inbox.
    std::deque<u32> socket_errors;
    std::vector<Told> told;
    // The index of a send that falls one byte short, or -1.
    int short_send = -1;
    u32 socket = 0, listener_one = 0, listener_two = 0;

    void SetUp() override {
        NetworkTest::SetUp();
        f.block(0x85DEC0, 0x2000);
        f.block(0x85EB80, 0x80);
        f.block(0x60A000, 0x10000);
        f.block(0x616000, 0x1000);
        f.block(platform::kGuestStackBase, platform::kGuestStackSize);
        heap.map(f.memory);
        keys = std::make_unique<platform::lan::CryptKeys>(f.memory, heap);
        wrappers = std::make_unique<platform::lan::CryptWrappers>(f.memory);
        put_text(0x60AB14, "sha1");
        f.put32(0x616348, 0x60AB14);
        f.stand_in(0x5720E0, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            u32 r = 0;
            EXPECT_TRUE(keys->call(c.address, c.args, r));
            return r;
        });
        for (const u32 entry : {0x573A90u, 0x573B00u, 0x573CA0u})
            f.stand_in(entry, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
                u32 r = 0;
                EXPECT_TRUE(wrappers->call(c.address, c.args, r));
                return r;
            });
        f.stand_in(0x5361C0, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            return platform::lan::crypt_register_hash_5361c0(x.memory, c.args[0]);
        });
        f.stand_in(0x536140, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            return platform::lan::crypt_find_hash_536140(x.memory, c.args[0]);
        });
        g_chain_now = 50'000'000;
        f.module.import_hook = &chain_imports;
        f.image32(0x5960FC, {kChainThunks + 4 * 63, kChainThunks + 4 * 64, kChainThunks + 4 * 65});
        f.image32(0x596004, {kRandomThunk});
        f.image32(0x596230, {kAddressTextThunk});
        f.put32(0x85DEB8, kRandomSourceObject);
        // The limits, in seconds; the stamps' scale turns their units into
        // seconds; the maps' load bounds.
        f.image32(kBroadcastInterval, {bits(2.0f)});
        f.image32(kOverallLimit, {bits(5.0f)});
        f.image32(kResendInterval, {bits(0.5f)});
        f.image32(kRefillPeriod, {bits(0.25f)});
        f.image32(0x628070, {bits(4294967296.0f)});
        f.image32(0x6282CC, {bits(100.0f)});
        f.image32(0x619A34, {bits(0.0f)});
        f.image32(0x62806C, {bits(1.0f)});
        f.image32(0x628100, {bits(10.0f)});
        // The socket: slot 4 sends, slot 5 receives.
        const u32 vtable = f.bump(32);
        f.put32(vtable, kDeleter);
        f.put32(vtable + 16, kSlotSend);
        f.put32(vtable + 20, kSlotReceive);
        socket = f.bump(16);
        f.put32(socket, vtable);
        f.put32(socket + 4, 1);
        f.stand_in(kSlotSend, 12, [this](TranslatedFixture& x, const PcRaceCall& c) {
            EXPECT_EQ(c.ecx, socket);
            Sent s{x.u32(c.args[0]), x.u16(c.args[0] + 4), x.read(c.args[1], c.args[2])};
            sent.push_back(s);
            return static_cast<int>(sent.size()) - 1 == short_send ? c.args[2] - 1 : c.args[2];
        });
        f.stand_in(kSlotReceive, 12, [this](TranslatedFixture& x, const PcRaceCall& c) {
            if (!socket_errors.empty()) {
                const u32 e = socket_errors.front();
                socket_errors.pop_front();
                return e;
            }
            if (inbox.empty()) return 0xFFFFFFFEu;
            Bytes b = std::move(inbox.front());
            inbox.pop_front();
            if (b.size() == 1 && b[0] == 0xEE) return 0xFFFFFFFFu;  // a socket error
            EXPECT_LE(b.size(), c.args[2]);
            x.write(c.args[1], b);
            x.put32(c.args[0], 0x0A000009);
            return static_cast<u32>(b.size());
        });
        listener_one = listener(kSlotOne);
        listener_two = listener(kSlotTwo);
        for (const u32 slot : {kSlotOne, kSlotTwo})
            f.stand_in(slot, 4, [this, slot](TranslatedFixture& x, const PcRaceCall& c) {
                told.push_back({c.ecx, c.args[0], c.args[0] != 0 ? x.u32(c.args[0] + 4) : 0});
                return slot == kSlotOne ? 0x11u : 0x22u;
            });
    }
    void put_text(u32 at, const char* t) {
        for (std::size_t i = 0; i <= std::strlen(t); ++i) f.put8(at + static_cast<u32>(i), t[i]);
    }
    u32 listener(u32 slot) {
        const u32 vtable = f.bump(8);
        f.put32(vtable + 4, slot);
        const u32 o = f.bump(8);
        f.put32(o, vtable);
        return o;
    }
    void address(u32 at, u32 a, std::uint16_t port) {
        f.put32(at, a);
        f.put8(at + 4, port & 0xFF);
        f.put8(at + 5, port >> 8);
    }
    // A counted endpoint: its address list of `capacity` with `list`, its
    // primary address and its id.
    u32 endpoint(u32 id, u32 primary, const std::vector<u32>& list = {}, u32 capacity = 0) {
        const u32 o = counted_object(0x24, 1);
        const u32 cap = std::max<u32>(capacity, static_cast<u32>(list.size()));
        const u32 data = f.bump(8 * cap + 8);
        for (u32 i = 0; i < list.size(); ++i) address(data + 8 * i, list[i], static_cast<std::uint16_t>(3000 + i));
        f.put32(o + 8, data);
        f.put32(o + 12, cap);
        f.put32(o + 16, static_cast<u32>(list.size()));
        address(o + 0x14, primary, 4000);
        f.put32(o + 0x1C, id);
        return o;
    }
    u32 counted_object(u32 size, u32 refs) {
        const u32 vtable = f.bump(16);
        f.put32(vtable, kDeleter);
        const u32 o = f.bump(size);
        f.put32(o, vtable);
        f.put32(o + 4, refs);
        return o;
    }
    // The chain over the test socket with these contacts.
    // The construction's own sends and logs are cleared unless kept.
    u32 chain(const std::vector<u32>& contacts = {}, bool keep = false) {
        const u32 list = f.bump(12), data = f.bump(8 * static_cast<u32>(contacts.size()) + 8);
        for (u32 i = 0; i < contacts.size(); ++i) address(data + 8 * i, contacts[i], static_cast<std::uint16_t>(2000 + i));
        f.put32(list, data);
        f.put32(list + 4, static_cast<u32>(contacts.size()));
        f.put32(list + 8, static_cast<u32>(contacts.size()));
        const u32 c = f.bump(0x1B0);
        const auto r = f.run(0x568F60, c, {socket, 0x1234, 0x5678, list});
        EXPECT_EQ(r.removed, 16u);
        EXPECT_EQ(r.eax, c);
        if (!keep) {
            sent.clear();
            logs.clear();
        }
        return c;
    }
    // A node appended to the end of its bucket's chain in a table keyed by
    // 32-bit keys.
    void link_node(u32 map, u32 node, u32 key, u32 next_at) {
        u32 h = 0;
        for (u32 i = 0; i < 4; ++i) h = h * 31 + ((key >> (8 * i)) & 0xFF);
        u32 link = f.u32(map + 16) + 4 * (h & (f.u32(map + 4) - 1));
        while (f.u32(link) != 0) link = f.u32(link) + next_at;
        f.put32(link, node);
        f.put32(node + next_at, 0);
        f.put32(map, f.u32(map) + 1);
    }
    // The head word of the bucket a 32-bit key hashes to.
    u32 bucket_head(u32 map, u32 key) {
        u32 h = 0;
        for (u32 i = 0; i < 4; ++i) h = h * 31 + ((key >> (8 * i)) & 0xFF);
        return f.u32(map + 16) + 4 * (h & (f.u32(map + 4) - 1));
    }
    // A node taken out of its map behind the routines' backs: the chain
    // that holds it relinked, the count one less.
    void unlink_node(u32 map, u32 node, u32 next_at) {
        for (u32 i = 0; i < f.u32(map + 4); ++i)
            for (u32 link = f.u32(map + 16) + 4 * i; f.u32(link) != 0; link = f.u32(link) + next_at)
                if (f.u32(link) == node) {
                    f.put32(link, f.u32(node + next_at));
                    f.put32(map, f.u32(map) - 1);
                    return;
                }
    }
    struct Handshake {
        u32 state = 1, source = 0, target = 0, attempts = 0;
        bool budget = false;
        bool second_listener = false;
    };
    u32 handshake(u32 stage, u32 key, const Handshake& h) {
        const u32 node = f.bump(56);
        f.write(node, Bytes(56, 0));
        f.put32(node, h.state);
        f.put32(node + 4, h.source);
        f.put32(node + 8, h.target);
        f.put32(node + 0x0C, listener_one);
        f.put32(node + 0x10, h.second_listener ? listener_two : 0);
        f.put32(node + 0x14, h.attempts);
        f.put32(node + 0x18, static_cast<u32>(g_chain_now / 100));
        f.put8(node + 0x1C, h.budget ? 1 : 0);
        f.put32(node + 0x30, key);
        link_node(stage + 0x18, node, key, 0x34);
        return node;
    }
    u32 answer_entry(u32 stage, u32 key, u32 sends, u32 object = 0, bool listened = true) {
        const u32 node = f.bump(72);
        f.run(0x56DEA0, node, {});
        f.put32(node, object);
        f.put32(node + 0x1C, listened ? listener_one : 0);
        address(node + 0x20, 0x0A000000 + key, 6000);
        f.put32(node + 0x28, sends);
        f.put32(node + 0x40, key);
        link_node(stage + 0x74, node, key, 0x44);
        return node;
    }
    // Seconds since the test's epoch, as the counter reads them.
    void advance(double seconds) { g_chain_now += static_cast<std::uint64_t>(seconds * 1e6); }
    std::vector<u32> lines() const {
        std::vector<u32> l;
        for (const NetLog& g : logs) l.push_back(g.site[2]);
        return l;
    }
    std::vector<u32> freed_since(std::size_t from) const { return {frees.begin() + from, frees.end()}; }
};

// The tables of the routines the bulk set holds too, over both sets.
class NetlibChainSetsTest : public NetlibChainTest, public ::testing::WithParamInterface<NetSet> {
protected:
    NetlibChainSetsTest() : NetlibChainTest(GetParam()) {}
};

// Every writable guest byte but the stack's and the crypto library's heap,
// whose blocks and bookkeeping are the library's own.
test_support::GuestRanges outside_crypto_heap(const platform::PcRaceMemory& m) {
    constexpr u32 kHeap = 0x0D000000, kHeapBytes = 0x10000;
    test_support::GuestRanges out;
    for (const auto& [at, n] : test_support::GuestRanges::writable(m).ranges) {
        const std::uint64_t end = std::uint64_t{at} + n;
        if (end <= kHeap || at >= kHeap + kHeapBytes) {
            out.ranges.push_back({at, n});
            continue;
        }
        if (at < kHeap) out.ranges.push_back({at, kHeap - at});
        if (end > kHeap + kHeapBytes) out.ranges.push_back({kHeap + kHeapBytes, static_cast<u32>(end - (kHeap + kHeapBytes))});
    }
    return out;
}

u32 le32(const Bytes& b, std::size_t at) {
    return u32{b[at]} | u32{b[at + 1]} << 8 | u32{b[at + 2]} << 16 | u32{b[at + 3]} << 24;
}

// ---- Construction ---------------------------------------------------------------

// An empty map of four buckets at the load 0.75 over `heads`, whose four
// words are cleared.
void empty_map(GuestWrites& w, u32 map, u32 heads) {
    w.u32(map, 0).u32(map + 4, 4).f32(map + 8, 0.75f).u32(map + 12, 3).u32(map + 16, heads);
    for (u32 i = 0; i < 4; ++i) w.u32(heads + 4 * i, 0);
}
// A timer started at `now`, its second count cleared.
void started(GuestWrites& w, u32 timer, std::uint64_t now) {
    w.u32(timer, static_cast<u32>(now)).u32(timer + 4, static_cast<u32>(now >> 32)).u32(timer + 8, 0).u32(timer + 12, 0);
}

// Everything the construction writes over contacts given in room for
// `capacity` (ports from 3000 on), the blocks handed out from `heap` on in
// turn: the contacts' copy (each record's address and port; no room: the
// next block's address), the five maps' heads, then the stage array grown
// to 1 and to 2.
GuestWrites chain_built(u32 c, u32 heap, u32 socket, std::uint64_t now, const std::vector<u32>& contacts = {},
                        u32 capacity = 0) {
    constexpr u32 kHeads = TranslatedFixture::block_size(16);
    const u32 stage = c + 8, answer = c + 0x110, budget = c + 0xD8;
    const u32 first = heap + TranslatedFixture::block_size(8 * capacity);
    const u32 stages = first + 5 * kHeads;
    GuestWrites w;
    w.u32(c, 0x60B3C4).u32(c + 4, socket);
    // The handshake stage: the budget, its copy of the contacts, the
    // socket, its map, the broadcast timer, the tag key of the system's
    // random bytes.
    const u32 count = static_cast<u32>(contacts.size());
    w.u32(stage, 0x60B794).u32(stage + 4, budget).u32(stage + 8, heap).u32(stage + 0x0C, capacity);
    w.u32(stage + 0x10, count).u32(stage + 0x14, socket);
    for (u32 i = 0; i < count; ++i) w.u32(heap + 8 * i, contacts[i]).u16(heap + 8 * i + 4, static_cast<std::uint16_t>(3000 + i));
    empty_map(w, stage + 0x18, first);
    started(w, stage + 0x30, now);
    std::vector<std::uint8_t> key;
    for (u32 i = 0; i < 130; ++i) key.push_back(static_cast<std::uint8_t>(0x40 + i));
    w.bytes(stage + 0x40, key);
    // The start-up words, the empty budget, the chain's two maps.
    w.u32(c + 0xD0, 0x1234).u32(c + 0xD4, 0x5678).u32(budget, 0).u8(c + 0xDC, 0);
    empty_map(w, c + 0xE0, first + kHeads);
    empty_map(w, c + 0xF8, first + 2 * kHeads);
    // The answer stage: its two vtables, its limit, the socket, the
    // handshake stage, the budget, the refill timer, its kind, its flag
    // and its two maps.
    w.u32(answer, 0x60CF6C).u32(answer + 4, 0x60CF74).u32(answer + 8, 16384).u32(answer + 0x0C, socket);
    w.u32(answer + 0x10, stage).u32(answer + 0x14, budget).u32(answer + 0x18, 0);
    started(w, answer + 0x20, now);
    w.u8(answer + 0x38, 41).u8(answer + 0x48, 1).u32(answer + 0x4C, 0).u32(answer + 0x50, 0).u32(answer + 0x58, 0);
    empty_map(w, answer + 0x5C, first + 3 * kHeads);
    empty_map(w, answer + 0x74, first + 4 * kHeads);
    // The stage array: the handshake stage, then the answer stage's
    // interface after it in storage of twice the room.
    w.u32(stages, stage);
    w.u32(stages + kHeads, stage).u32(stages + kHeads + 4, answer + 4);
    w.u32(c + 0x1A0, stages + kHeads).u32(c + 0x1A4, 2).u32(c + 0x1A8, 2);
    return w;
}

TEST_P(NetlibChainSetsTest, ConstructionBuildsStagesBudgetAndStageArray) {
    const u32 list = f.bump(12), data = f.bump(8);
    f.put32(list, data);
    const u32 c = f.bump(0x1B0);
    for (u32 o = 0; o < 0x1B0; o += 4) f.put32(c + o, 0xCCCCCCCC);
    // The blocks to come hold the fresh pattern already: the allocation's
    // own fill changes nothing and each write shows.
    const FreshFill fill;
    const u32 heap = f.heap_next;
    for (u32 a = heap; a < heap + 0x100; ++a) f.put8(a, FreshFill::kFill);
    const auto diff = GuestDiff::writable(f.memory);
    const auto r = f.run(0x568F60, c, {socket, 0x1234, 0x5678, list});
    EXPECT_TRUE(diff.wrote(chain_built(c, heap, socket, g_chain_now)));
    EXPECT_EQ(r.removed, 16u);
    EXPECT_EQ(r.eax, c);
    EXPECT_TRUE(sent.empty()) << "no contact, no broadcast";
    EXPECT_EQ(f.u32(c), 0x60B3C4u);
    EXPECT_EQ(f.u32(c + 4), socket);
    EXPECT_EQ(f.u32(c + 0xD0), 0x1234u);
    EXPECT_EQ(f.u32(c + 0xD4), 0x5678u);
    EXPECT_EQ(f.u32(c + 0xD8), 0u) << "budget empty";
    EXPECT_EQ(f.u8(c + 0xDC), 0u);
    // Stage array: capacity 2, the handshake stage then the answer stage's
    // interface.
    EXPECT_EQ(f.u32(c + 0x1A4), 2u);
    EXPECT_EQ(f.u32(c + 0x1A8), 2u);
    EXPECT_EQ(f.u32(f.u32(c + 0x1A0)), c + 0x08);
    EXPECT_EQ(f.u32(f.u32(c + 0x1A0) + 4), c + 0x114);
    // Handshake stage.
    const u32 stage = c + 8;
    EXPECT_EQ(f.u32(stage), 0x60B794u);
    EXPECT_EQ(f.u32(stage + 4), c + 0xD8);
    EXPECT_EQ(f.u32(stage + 0x14), socket);
    EXPECT_EQ(f.u32(stage + 0x1C), 4u);
    EXPECT_EQ(f.u32(stage + 0x30), static_cast<u32>(g_chain_now)) << "broadcast timer started";
    for (u32 i = 0; i < 130; ++i) ASSERT_EQ(f.u8(stage + 0x40 + i), 0x40 + i) << "tag key byte " << i;
    // Answer stage.
    const u32 answer = c + 0x110;
    EXPECT_EQ(f.u32(answer), 0x60CF6Cu);
    EXPECT_EQ(f.u32(answer + 4), 0x60CF74u);
    EXPECT_EQ(f.u32(answer + 8), 16384u);
    EXPECT_EQ(f.u32(answer + 0x0C), socket);
    EXPECT_EQ(f.u32(answer + 0x10), stage);
    EXPECT_EQ(f.u32(answer + 0x14), c + 0xD8);
    EXPECT_EQ(f.u32(answer + 0x20), static_cast<u32>(g_chain_now)) << "refill timer started";
    EXPECT_EQ(f.u8(answer + 0x38), 41u);
    EXPECT_EQ(f.u8(answer + 0x48), 1u);
    EXPECT_EQ(f.u32(answer + 0x4C), 0u);
    for (const u32 map : {c + 0xE0, c + 0xF8, answer + 0x5C, answer + 0x74, stage + 0x18}) {
        EXPECT_EQ(f.u32(map), 0u);
        EXPECT_EQ(f.u32(map + 4), 4u);
    }
    // Right after construction the first answer stage update sends nothing.
    answer_entry(answer, 7, 0);
    f.run(0x56E5E0, answer, {});
    EXPECT_TRUE(sent.empty());
}

TEST_P(NetlibChainSetsTest, ConstructionBroadcastsToEveryContact) {
    const u32 c = chain({0x0A000001, 0x0A000002}, true);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].address, 0x0A000001u);
    EXPECT_EQ(sent[1].port, 2001u);
    EXPECT_EQ(sent[0].bytes.size(), 29u);
    EXPECT_EQ(sent[0].bytes[0], 14u);
    EXPECT_EQ(f.u32(c + 8 + 0x10), 2u);
    EXPECT_NE(f.u32(c + 8 + 0x08), 0u) << "its own copy of the contacts";
}

// The contact arrays the construction is given: none at all (capacity 0,
// no storage), and three contacts in room for eight, each greeted once in
// order with the stage holding its own copy of the three.
TEST_P(NetlibChainSetsTest, ConstructionOverContactArraysOfEachCapacity) {
    struct Case {
        const char* what;
        u32 capacity;
        std::vector<u32> contacts;
    };
    const Case cases[] = {
        {"capacity 0, no storage", 0, {}},
        {"capacity 8, count 3", 8, {0x0A000001, 0x0A000002, 0x0A000003}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        sent.clear();
        const u32 list = f.bump(12), count = static_cast<u32>(t.contacts.size());
        const u32 data = t.capacity == 0 ? 0u : f.bump(8 * t.capacity);
        for (u32 i = 0; i < 8 * t.capacity; ++i) f.put8(data + i, 0xEE);  // room past the count shows if copied
        for (u32 i = 0; i < count; ++i) address(data + 8 * i, t.contacts[i], static_cast<std::uint16_t>(3000 + i));
        f.put32(list, data);
        f.put32(list + 4, t.capacity);
        f.put32(list + 8, count);
        const u32 c = f.bump(0x1B0);
        for (u32 o = 0; o < 0x1B0; o += 4) f.put32(c + o, 0xCCCCCCCC);
        // The blocks to come hold the fresh pattern already, as in the row
        // over no contacts; the greetings write nothing of the guest's.
        const FreshFill fill;
        const u32 heap = f.heap_next;
        for (u32 a = heap; a < heap + 0x200; ++a) f.put8(a, FreshFill::kFill);
        const auto diff = GuestDiff::writable(f.memory);
        const auto r = f.run(0x568F60, c, {socket, 0x1234, 0x5678, list});
        EXPECT_TRUE(diff.wrote(chain_built(c, heap, socket, g_chain_now, t.contacts, t.capacity)));
        EXPECT_EQ(r.removed, 16u);
        EXPECT_EQ(r.eax, c);
        ASSERT_EQ(sent.size(), t.contacts.size());
        for (u32 i = 0; i < count; ++i) {
            EXPECT_EQ(sent[i].address, t.contacts[i]);
            EXPECT_EQ(sent[i].port, 3000u + i);
            EXPECT_EQ(sent[i].bytes.size(), 29u);
            EXPECT_EQ(sent[i].bytes[0], 14u);
        }
        EXPECT_EQ(f.u32(c + 8 + 0x0C), t.capacity) << "the copy keeps the capacity";
        EXPECT_EQ(f.u32(c + 8 + 0x10), count);
        if (count != 0) {
            EXPECT_NE(f.u32(c + 8 + 0x08), data) << "its own copy of the contacts";
        }
        EXPECT_EQ(f.u32(list), data) << "the caller's array is left as it was";
        EXPECT_EQ(f.u32(list + 8), count);
        EXPECT_EQ(f.u32(c + 0xD8), 0u) << "budget empty";
        EXPECT_EQ(f.u32(c + 0x1A8), 2u) << "the two stages";
    }
}

// The stage's copy of the contacts from a null block: refused for a
// capacity above 0, taken as no storage for a capacity of 0.
TEST_P(NetlibChainSetsTest, ConstructionOverANullContactsBlock) {
    for (const u32 capacity : {13u, 0u}) {
        SCOPED_TRACE(capacity);
        sent.clear();
        const u32 bytes = 8 * capacity;
        f.stand_in(kNetAlloc, 0, [bytes](TranslatedFixture& x, const PcRaceCall& c) {
            return c.args[0] == bytes ? 0u : x.fresh(c.args[0]);
        });
        const u32 list = f.bump(12), data = capacity == 0 ? 0u : f.bump(bytes);
        for (u32 i = 0; i < 3 && capacity != 0; ++i) address(data + 8 * i, 0x0A000001 + i, static_cast<std::uint16_t>(3000 + i));
        f.put32(list, data);
        f.put32(list + 4, capacity);
        f.put32(list + 8, capacity == 0 ? 0 : 3);
        const u32 c = f.bump(0x1B0);
        bool refused = false;
        try {
            f.run(0x568F60, c, {socket, 0x1234, 0x5678, list});
        } catch (const std::runtime_error& e) {
            refused = true;
            EXPECT_NE(std::string(e.what()).find("allocation returned 0"), std::string::npos) << e.what();
        }
        EXPECT_EQ(refused, capacity != 0);
        EXPECT_TRUE(sent.empty()) << "no contact greeted";
        if (!refused) {
            EXPECT_EQ(f.u32(c + 8 + 0x08), 0u) << "no storage";
            EXPECT_EQ(f.u32(c + 8 + 0x0C), 0u);
        }
    }
    f.stand_in(kNetAlloc, 0, [](TranslatedFixture& x, const PcRaceCall& c) { return x.fresh(c.args[0]); });
}

// ---- Tables ---------------------------------------------------------------------

struct TableCase {
    const char* name;
    u32 node_bytes, key_at, next_at, advance, erase;
};

TEST_P(NetlibChainSetsTest, TablesHashWalkAndErase) {
    const TableCase cases[] = {{"handshake", 56, 0x30, 0x34, 0x569400, 0x56A040},
                               {"answer", 72, 0x40, 0x44, 0x56DA30, 0x56E2F0}};
    for (const TableCase& t : cases) {
        SCOPED_TRACE(t.name);
        const u32 map = f.bump(20);
        f.run(0x569520, map, {4, bits(0.75f)});
        auto node_for = [&](u32 key) {
            const u32 n = f.bump(t.node_bytes);
            f.write(n, Bytes(t.node_bytes, 0));
            f.put32(n + t.key_at, key);
            link_node(map, n, key, t.next_at);
            return n;
        };
        // Buckets 3, 1 and 0.
        const u32 one = node_for(1), high = node_for(0x01000000), all = node_for(0xFFFFFFFF);
        const u32 heads = f.u32(map + 16);
        EXPECT_EQ(f.u32(heads + 12), one);
        EXPECT_EQ(f.u32(heads + 4), high);
        EXPECT_EQ(f.u32(heads + 0), all);
        if (t.key_at == 0x40) {
            EXPECT_EQ(f.run(0x56D9A0, map, {}).eax, all);
        }
        const u32 cursor = f.bump(4);
        f.put32(cursor, all);
        std::vector<u32> walk{all};
        for (;;) {
            const auto step = GuestDiff::writable(f.memory);
            EXPECT_EQ(f.run(t.advance, map, {cursor}).removed, 4u);
            EXPECT_TRUE(step.wrote(GuestWrites().u32(cursor, f.u32(cursor)))) << "the cursor alone moves";
            if (f.u32(cursor) == 0) break;
            walk.push_back(f.u32(cursor));
        }
        EXPECT_EQ(walk, (std::vector<u32>{all, high, one})) << "past the last node gives 0";
        // An answer entry's address is destroyed with it.
        const auto gone = [&](GuestWrites& w, u32 node) -> GuestWrites& {
            if (t.key_at == 0x40) w.u32(node + 0x20, 0xDEADBEEF);
            return w;
        };
        // A chain of three in bucket 3: erase the middle, then the head.
        const u32 b = node_for(5), c3 = node_for(9);
        ASSERT_EQ(f.u32(one + t.next_at), b);
        const u32 key = f.bump(4);
        f.put32(key, f.u32(b + t.key_at));
        const std::size_t before = frees.size();
        const auto middle = GuestDiff::writable(f.memory);
        auto r = f.run(t.erase, map, {key});
        EXPECT_EQ(r.removed, 4u);
        EXPECT_EQ(r.eax & 0xFF, 1u);
        EXPECT_EQ(freed_since(before), (std::vector<u32>{b}));
        // First relinked to third, the count one less; the erased node's
        // own link left.
        GuestWrites relinked;
        relinked.u32(one + t.next_at, c3).u32(map, 4);
        EXPECT_TRUE(middle.wrote(gone(relinked, b)));
        f.put32(key, 1);
        const auto first = GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(t.erase, map, {key}).eax & 0xFF, 1u);
        // The bucket now starts at the second.
        GuestWrites restarted;
        restarted.u32(heads + 12, c3).u32(map, 3);
        EXPECT_TRUE(first.wrote(gone(restarted, one)));
        f.put32(key, 0x12345678);
        const auto absent = GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(t.erase, map, {key}).eax & 0xFF, 0u);
        EXPECT_TRUE(absent.wrote(GuestWrites()));
        // The only node of bucket 1: the bucket left empty, the others kept.
        f.put32(key, 0x01000000);
        const auto only = GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(t.erase, map, {key}).eax & 0xFF, 1u);
        GuestWrites emptied;
        emptied.u32(heads + 4, 0).u32(map, 2);
        EXPECT_TRUE(only.wrote(gone(emptied, high)));
    }
}

TEST_P(NetlibChainSetsTest, HandshakeEraseReleasesTargetThenSource) {
    const u32 map = f.bump(20);
    f.run(0x569520, map, {4, bits(0.75f)});
    const u32 source = counted_object(8, 1), target = counted_object(8, 1);
    const u32 n = f.bump(56);
    f.write(n, Bytes(56, 0));
    f.put32(n + 4, source);
    f.put32(n + 8, target);
    f.put32(n + 0x30, 9);
    link_node(map, n, 9, 0x34);
    const u32 key = f.bump(4);
    f.put32(key, 9);
    const u32 head = bucket_head(map, 9);
    ASSERT_EQ(f.u32(head), n);
    const auto diff = GuestDiff::writable(f.memory);
    f.run(0x56A040, map, {key});
    EXPECT_EQ(deleted, (std::vector<u32>{target, source}));
    // The node unlinked and counted out, each reference let go and its word
    // cleared (the deleter's mark in each count).
    EXPECT_TRUE(diff.wrote(GuestWrites()
                               .u32(head, 0)
                               .u32(map, 0)
                               .u32(target + 4, 0xDDDD)
                               .u32(source + 4, 0xDDDD)
                               .u32(n + 8, 0)
                               .u32(n + 4, 0)));
}

TEST_P(NetlibChainSetsTest, NotifyTellsBothListenersAndLetsTheReferenceGo) {
    const u32 entry = f.bump(48), object = counted_object(8, 2);
    f.write(entry, Bytes(48, 0));
    f.put32(entry + 0x0C, listener_one);
    // The reference is the caller's copy, let go once the listener has its
    // own: the count ends where it was, and nothing else is written.
    const auto told_one = GuestDiff::writable(f.memory);
    auto r = f.run(0x569860, entry, {object});
    EXPECT_TRUE(told_one.wrote(GuestWrites()));
    EXPECT_EQ(r.removed, 4u);
    EXPECT_EQ(r.eax, 0u) << "no second listener";
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].reference, object);
    EXPECT_EQ(f.u32(object + 4), 2u) << "the callers' copy gone, the listener's kept";
    f.put32(entry + 0x10, listener_two);
    const auto told_both = GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x569860, entry, {0u}).eax, 0x22u);
    EXPECT_TRUE(told_both.wrote(GuestWrites()));
    EXPECT_EQ(told.back().listener, listener_two);
    EXPECT_EQ(told.back().reference, 0u) << "a null reference goes on as null";
}

// ---- Senders --------------------------------------------------------------------

struct SenderCase {
    const char* name;
    u32 routine;
    bool flag;
    i32 budget;
    std::vector<u32> list;
    u32 capacity;
    u32 primary;
    int short_send;
    u8 result;
    std::vector<u32> to;
    i32 budget_after;
    bool counted;
};

// The probe's target lists as it leaves them, from `at` on: the copy of the
// target's `list` (ports from 3000 on) in a block of its `capacity`, the own
// address (port 4000) appended when `own`, in a block grown to capacity +
// max(1, capacity) after it when the copy is full; every record of each
// block destroyed when it is left (its address word marked, its port kept).
// The blocks to come are filled first, so the bytes no record holds show.
void probe_target_lists(TranslatedFixture& f, GuestWrites& w, u32 at, const std::vector<u32>& list, u32 capacity,
                        bool own) {
    const auto records = [&w](u32 block, u32 n, bool with_own) {
        for (u32 i = 0; i < n; ++i) w.u32(block + 8 * i, 0xDEADBEEF).u16(block + 8 * i + 4, static_cast<std::uint16_t>(3000 + i));
        if (with_own) w.u32(block + 8 * n, 0xDEADBEEF).u16(block + 8 * n + 4, 4000);
    };
    const u32 n = static_cast<u32>(list.size());
    f.fill_block_to_come(at, 8 * capacity);
    const bool grows = own && n == capacity;
    records(at, n, own && !grows);
    if (!grows) return;
    const u32 grown = at + TranslatedFixture::block_size(8 * capacity);
    f.fill_block_to_come(grown, 8 * (capacity + std::max<u32>(1, capacity)));
    records(grown, n, true);
}

// The removal list's nodes a walk leaves from `at` on, one block each, for
// the keys it collected in walk order: each holds its key and the next
// node; none keeps a previous node, the first having none and each other's
// cleared as the one before it is popped. The blocks to come are filled
// first.
void removal_nodes(TranslatedFixture& f, GuestWrites& w, u32 at, const std::vector<u32>& keys) {
    const u32 step = TranslatedFixture::block_size(12);
    for (u32 i = 0; i < keys.size(); ++i) {
        const u32 node = at + step * i;
        f.fill_block_to_come(node, 12);
        w.u32(node, keys[i]).u32(node + 4, i + 1 < keys.size() ? node + step : 0).u32(node + 8, 0);
    }
}

TEST_P(NetlibChainSetsTest, SendersBudgetDestinationsAndResults) {
    constexpr u32 kBad = 0xFF00FF00, kProbe = 0x56A2F0, kRequest = 0x569B30, kWireSize = 0x85EBC4;
    const SenderCase cases[] = {
        {"probe refused by an empty budget", kProbe, true, 0, {0x0B000001}, 1, kBad, -1, 0, {}, 0, false},
        {"request refused by an empty budget", kRequest, true, 0, {}, 0, 0x0B0000AA, -1, 0, {}, 0, false},
        {"no budget flag", kProbe, false, 0, {0x0B000001}, 1, kBad, -1, 1, {0x0B000001}, 0, true},
        {"one byte, three destinations", kProbe, true, 1, {0x0B000001, 0x0B000002}, 2, 0x0B0000AA, -1, 1,
         {0x0B000001, 0x0B000002, 0x0B0000AA}, 1 - 3 * 57, true},
        {"empty target", kProbe, true, 5, {}, 0, kBad, -1, 1, {}, 5, true},
        {"full list grows", kProbe, false, 0, {0x0B000001, 0x0B000002}, 2, 0x0B0000AA, -1, 1,
         {0x0B000001, 0x0B000002, 0x0B0000AA}, 0, true},
        {"full list of 4 grows to 8", kProbe, false, 0, {0x0B000001, 0x0B000002, 0x0B000003, 0x0B000004}, 4,
         0x0B0000AA, -1, 1, {0x0B000001, 0x0B000002, 0x0B000003, 0x0B000004, 0x0B0000AA}, 0, true},
        {"short probe", kProbe, false, 0, {0x0B000001, 0x0B000002}, 4, kBad, 0, 0, {0x0B000001, 0x0B000002}, 0, true},
        {"request", kRequest, true, 100, {}, 0, 0x0B0000AA, -1, 1, {0x0A000001}, 100 - 57, true},
        {"short request", kRequest, false, 0, {}, 0, 0x0B0000AA, 0, 0, {0x0A000001}, 0, true},
    };
    for (const SenderCase& t : cases) {
        SCOPED_TRACE(t.name);
        sent.clear();
        const u32 c = chain({0x0A000001});
        sent.clear();
        short_send = t.short_send;
        const u32 stage = c + 8;
        const u32 source = endpoint(0x51, 0x0C000001, {0x0C000002}, 1);
        const u32 target = endpoint(0x77, t.primary, t.list, t.capacity);
        f.put32(c + 0xD8, static_cast<u32>(t.budget));
        const u32 entry = f.bump(48);
        f.write(entry, Bytes(48, 0));
        f.put32(entry + 4, source);
        f.put32(entry + 8, target);
        f.put32(entry + 0x14, 7);
        f.put32(entry + 0x18, 0x1111);
        f.put8(entry + 0x1C, t.flag ? 1 : 0);
        // A call past the gate counts and stamps the attempt, charges a
        // budgeted one, and leaves the probe's target lists destroyed in
        // their blocks; the first tag registers its hash and the first
        // charge keeps the wire size. The crypto library's own heap aside,
        // nothing else is written.
        GuestWrites want;
        if (t.counted) want.u32(entry + 0x14, 8).u32(entry + 0x18, static_cast<u32>(g_chain_now / 100));
        if (t.budget_after != t.budget) {
            want.u32(c + 0xD8, static_cast<u32>(t.budget_after)).u8(c + 0xDC, 1);
            if (f.u32(kWireSize) == 0) want.u32(kWireSize, 29);
        }
        if (!t.to.empty() && f.read(platform::lan::kHashTable, 4) != f.read(0x616348, 4))
            want.bytes(platform::lan::kHashTable, f.read(0x616348, platform::lan::kHashDescriptorSize));
        if (t.routine == kProbe && t.counted) probe_target_lists(f, want, f.heap_next, t.list, t.capacity, t.primary != kBad);
        const auto diff = GuestDiff(f.memory, outside_crypto_heap(f.memory));
        const auto r = f.run(t.routine, stage, {entry});
        EXPECT_TRUE(diff.wrote(want));
        EXPECT_EQ(r.removed, 4u);
        EXPECT_EQ(r.eax & 0xFF, t.result);
        std::vector<u32> to;
        for (const Sent& s : sent) to.push_back(s.address);
        EXPECT_EQ(to, t.to);
        EXPECT_EQ(static_cast<i32>(f.u32(c + 0xD8)), t.budget_after);
        EXPECT_EQ(f.u32(entry + 0x14), t.counted ? 8u : 7u);
        EXPECT_EQ(f.u32(entry + 0x18), t.counted ? static_cast<u32>(g_chain_now / 100) : 0x1111u);
        if (t.budget_after != t.budget) {
            EXPECT_EQ(f.u8(c + 0xDC), 1u) << "charged";
        }
        if (std::string(t.name) == "full list grows") {
            bool grown = false;
            for (const PcRaceCall& call : f.calls_to(kNetAlloc)) grown = grown || call.args[0] == 4 * 8;
            EXPECT_TRUE(grown) << "the copy grown to capacity 4";
        }
        if (std::string(t.name) == "full list of 4 grows to 8") {
            bool grown = false;
            for (const PcRaceCall& call : f.calls_to(kNetAlloc)) grown = grown || call.args[0] == 8 * 8;
            EXPECT_TRUE(grown) << "the copy grown to capacity 8";
        }
                EXPECT_EQ(f.u32(source + 4), 1u) << "references given back";
        EXPECT_EQ(f.u32(target + 4), 1u);
        for (const Sent& s : sent) {
            ASSERT_EQ(s.bytes.size(), 29u);
            EXPECT_EQ(s.bytes[0], t.routine == kRequest ? 10u : 13u);
            EXPECT_EQ(s.bytes[1] | s.bytes[2] << 8, 2);
            EXPECT_EQ(le32(s.bytes, 13), 0x77u) << "the target's id";
        }
    }
}

// The probe's copy of the target's addresses from a null block: refused for
// a capacity above 0, sent to no one from a capacity of 0.
TEST_P(NetlibChainSetsTest, ProbeOverANullDestinationsBlock) {
    for (const u32 capacity : {13u, 0u}) {
        SCOPED_TRACE(capacity);
        const u32 c = chain({0x0A000001});
        sent.clear();
        const u32 bytes = 8 * capacity;
        f.stand_in(kNetAlloc, 0, [bytes](TranslatedFixture& x, const PcRaceCall& call) {
            return call.args[0] == bytes ? 0u : x.fresh(call.args[0]);
        });
        const u32 source = endpoint(0x51, 0x0C000001, {0x0C000002}, 1);
        const std::vector<u32> list = capacity == 0 ? std::vector<u32>{} : std::vector<u32>{0x0B000001, 0x0B000002};
        const u32 target = endpoint(0x77, 0xFF00FF00, list, capacity);
        f.put32(c + 0xD8, 5);
        const u32 entry = f.bump(48);
        f.write(entry, Bytes(48, 0));
        f.put32(entry + 4, source);
        f.put32(entry + 8, target);
        f.put8(entry + 0x1C, 1);
        // Past the gate the attempt is counted and stamped either way and
        // both endpoints taken; the refused copy faults there, the empty
        // one sends, charges and keeps nothing.
        const auto diff = GuestDiff(f.memory, outside_crypto_heap(f.memory));
        bool refused = false;
        try {
            EXPECT_EQ(f.run(0x56A2F0, c + 8, {entry}).eax & 0xFF, 1u);
        } catch (const std::runtime_error& e) {
            refused = true;
            EXPECT_NE(std::string(e.what()).find("allocation returned 0"), std::string::npos) << e.what();
        }
        EXPECT_EQ(refused, capacity != 0);
        GuestWrites want;
        want.u32(entry + 0x14, 1).u32(entry + 0x18, static_cast<u32>(g_chain_now / 100));
        if (refused) want.u32(source + 4, 2).u32(target + 4, 2);  // taken by the opening; the fault ends the run
        EXPECT_TRUE(diff.wrote(want));
        EXPECT_TRUE(sent.empty());
        f.stand_in(kNetAlloc, 0, [](TranslatedFixture& x, const PcRaceCall& call) { return x.fresh(call.args[0]); });
    }
}

// The wire bytes of a request and a probe: the tag is the HMAC under the
// stage's key over the id and both address fields, the same bytes the
// stage's own tag routine gives.
TEST_P(NetlibChainSetsTest, RequestAndProbeWiresCarryTheTagOverIdAndBothAddresses) {
    const u32 c = chain({0x0A000001});
    sent.clear();
    const u32 stage = c + 8;
    const u32 source = endpoint(0x51, 0x0C000001), target = endpoint(0x77, 0x0B0000AA);
    const u32 entry = f.bump(48);
    f.write(entry, Bytes(48, 0));
    f.put32(entry + 4, source);
    f.put32(entry + 8, target);
    // The attempt counted and stamped, the tag's hash registered; the
    // crypto library's heap aside, nothing else.
    auto diff = GuestDiff(f.memory, outside_crypto_heap(f.memory));
    ASSERT_EQ(f.run(0x569B30, stage, {entry}).eax & 0xFF, 1u);
    EXPECT_TRUE(diff.wrote(GuestWrites()
                               .bytes(platform::lan::kHashTable, f.read(0x616348, platform::lan::kHashDescriptorSize))
                               .u32(entry + 0x14, 1)
                               .u32(entry + 0x18, static_cast<u32>(g_chain_now / 100))));
    ASSERT_EQ(sent.size(), 1u);
    const Bytes& w = sent[0].bytes;
    EXPECT_EQ(le32(w, 17), 0x0C000001u) << "source primary first";
    EXPECT_EQ(le32(w, 23), 0x0B0000AAu) << "then the target's";
    const u32 first = f.bump(8), second = f.bump(8), out = f.bump(12);
    address(first, 0x0C000001, 4000);
    address(second, 0x0B0000AA, 4000);
    f.write(out, Bytes(12, 0xA5));
    // The tag routine writes its ten bytes and nothing past them.
    diff = GuestDiff(f.memory, outside_crypto_heap(f.memory));
    ASSERT_EQ(f.run(0x5691E0, stage, {0x77, first, second, out}).eax & 0xFF, 1u);
    EXPECT_TRUE(diff.wrote(GuestWrites().bytes(out, Bytes(w.begin() + 3, w.begin() + 13))));
    EXPECT_EQ(Bytes(w.begin() + 3, w.begin() + 13), f.read(out, 10));
    EXPECT_EQ(lines(), (std::vector<u32>{528}));
    // A probe: the source's first listed address, then the destination.
    sent.clear();
    const u32 lister = endpoint(0x51, 0x0C000001, {0x0C000002}, 1), peer = endpoint(0x78, 0xFF00FF00, {0x0B000001}, 1);
    f.put32(entry + 4, lister);
    f.put32(entry + 8, peer);
    // The second attempt counted (its stamp the same now), the peer's one
    // address copied and destroyed in its block.
    GuestWrites probed;
    probed.u32(entry + 0x14, 2);
    probe_target_lists(f, probed, f.heap_next, {0x0B000001}, 1, false);
    diff = GuestDiff(f.memory, outside_crypto_heap(f.memory));
    ASSERT_EQ(f.run(0x56A2F0, stage, {entry}).eax & 0xFF, 1u);
    EXPECT_TRUE(diff.wrote(probed));
    ASSERT_EQ(sent.size(), 1u);
    const Bytes& p = sent[0].bytes;
    ASSERT_EQ(p.size(), 29u);
    EXPECT_EQ(p[0], 13u);
    EXPECT_EQ(le32(p, 13), 0x78u);
    EXPECT_EQ(le32(p, 17), 0x0C000002u);
    EXPECT_EQ(le32(p, 23), 0x0B000001u);
    address(first, 0x0C000002, 3000);
    address(second, 0x0B000001, 3000);
    diff = GuestDiff(f.memory, outside_crypto_heap(f.memory));
    ASSERT_EQ(f.run(0x5691E0, stage, {0x78, first, second, out}).eax & 0xFF, 1u);
    EXPECT_TRUE(diff.wrote(GuestWrites().bytes(out, Bytes(p.begin() + 3, p.begin() + 13))));
    EXPECT_EQ(Bytes(p.begin() + 3, p.begin() + 13), f.read(out, 10));
}

// A tag that cannot be made leaves the request unsent: false, and the entry
// keeps the stamp and count of its attempt.
TEST_P(NetlibChainSetsTest, RequestWithoutItsTagIsNotSent) {
    const u32 c = chain({0x0A000001});
    f.stand_in(0x573B00, 0, [](TranslatedFixture&, const PcRaceCall&) { return 1u; });
    const u32 source = endpoint(0x51, 0x0C000001), target = endpoint(0x77, 0x0B0000AA);
    const u32 entry = f.bump(48);
    f.write(entry, Bytes(48, 0));
    f.put32(entry + 4, source);
    f.put32(entry + 8, target);
    f.put8(entry + 0x1C, 1);
    f.put32(c + 0xD8, 100);
    // The attempt counted and stamped, the hash the tag wants registered
    // (its descriptor copied into the table's first slot); the crypto
    // library's own heap aside, nothing else is written.
    const auto diff = GuestDiff(f.memory, outside_crypto_heap(f.memory));
    EXPECT_EQ(f.run(0x569B30, c + 8, {entry}).eax & 0xFF, 0u);
    EXPECT_TRUE(diff.wrote(GuestWrites()
                               .bytes(platform::lan::kHashTable, f.read(0x616348, platform::lan::kHashDescriptorSize))
                               .u32(entry + 0x14, 1)
                               .u32(entry + 0x18, static_cast<u32>(g_chain_now / 100))));
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(f.u32(entry + 0x14), 1u);
    EXPECT_EQ(f.u32(entry + 0x18), static_cast<u32>(g_chain_now / 100));
    EXPECT_EQ(f.u32(c + 0xD8), 100u) << "nothing charged";
    EXPECT_EQ(f.u32(target + 4), 1u);
}

TEST_P(NetlibChainSetsTest, MessageRecordDestructorMarksBothAddresses) {
    // Each address record's word marked; its port and the rest stay.
    const u32 m = f.bump(36);
    f.write(m, Bytes(36, 0xA5));
    f.put32(m + 0x14, 1);
    f.put32(m + 0x1C, 2);
    const auto diff = GuestDiff::writable(f.memory);
    f.run(0x569350, m, {});
    EXPECT_TRUE(diff.wrote(GuestWrites().u32(m + 0x14, 0xDEADBEEF).u32(m + 0x1C, 0xDEADBEEF)));
}

// ---- Handshake stage update ------------------------------------------------------

TEST_P(NetlibChainSetsTest, StageUpdateBroadcastsOnlyPastTheInterval) {
    const u32 c = chain({0x0A000001});
    sent.clear();
    advance(2.0);
    const auto diff = GuestDiff::writable(f.memory);
    f.run(0x56A780, c + 8, {});
    EXPECT_TRUE(sent.empty()) << "exactly the interval";
    EXPECT_TRUE(logs.empty());
    EXPECT_TRUE(diff.wrote(GuestWrites())) << "the timer runs on";
    g_chain_now += 1;
    const auto due = GuestDiff(f.memory, outside_crypto_heap(f.memory));
    f.run(0x56A780, c + 8, {});
    // Past it: the broadcast timer restarted, the rest the socket's.
    EXPECT_TRUE(due.wrote(GuestWrites().u32(c + 8 + 0x30, static_cast<u32>(g_chain_now))));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes[0], 14u);
}

struct StageCase {
    const char* name;
    u32 state, attempts;
    bool contact, budget;
    double age;         // seconds since the entry's stamp
    double span;        // seconds of its timer record
    u32 attempts_after;
    u32 state_after;
    std::vector<u32> lines;
    std::size_t sends;
    bool given_up;
    bool targetless = false;  // the entry's target reference is 0
};

TEST_P(NetlibChainSetsTest, StageUpdateDrivesEachEntry) {
    std::vector<StageCase> cases = {
        {"not due", 1, 0, true, false, 0.5, 0, 0, 1, {}, 0, false},
        {"probe again", 1, 3, true, false, 0.6, 0, 4, 1, {311, 461}, 1, false},
        {"state 1 to 2", 1, 4, true, false, 0.6, 0, 1, 2, {295, 528}, 1, false},
        {"state 1 at counter 4 without a contact", 1, 4, false, false, 0.6, 0, 4, 1, {304}, 0, true},
        {"state 2 reading 4", 2, 4, true, false, 0.6, 0, 6, 2, {327, 528}, 1, false},
        {"state 2 reading 5", 2, 5, true, false, 0.6, 0, 6, 2, {321}, 0, true},
        {"budget-flagged past its limit", 2, 0, true, true, 0.1, 5.5, 0, 2, {277}, 0, true},
        {"past the limit without the budget flag", 2, 0, true, false, 0.1, 5.5, 0, 2, {}, 0, false},
        {"any other state", 7, 0, true, false, 0.6, 0, 0, 7, {334}, 0, false},
        {"budget-flagged without a target past its limit", 2, 0, true, true, 0.1, 5.5, 0, 2, {277}, 0, true, true},
        {"state 1 at counter 4 without a target", 1, 4, true, false, 0.6, 0, 4, 1, {304}, 0, true, true},
    };
    // Without a target, an entry that would be sent to is given up before
    // any sender counts an attempt or takes a reference; in state 2 the
    // update's own count stays, as for any entry it gives up.
    for (u32 n = 0; n <= 3; ++n) {
        cases.push_back({"state 1 without a target", 1, n, true, false, 0.6, 0, n, 1, {304}, 0, true, true});
        cases.push_back({"state 2 without a target", 2, n, true, false, 0.6, 0, n + 1, 2, {321}, 0, true, true});
    }
    u32 node = 0;
    std::vector<u32> attempts_told;
    f.stand_in(kSlotOne, 4, [&](TranslatedFixture& x, const PcRaceCall& c) {
        told.push_back({c.ecx, c.args[0], c.args[0] != 0 ? x.u32(c.args[0] + 4) : 0});
        attempts_told.push_back(x.u32(node + 0x14));
        return 0x11u;
    });
    for (const StageCase& t : cases) {
        SCOPED_TRACE(std::string(t.name) + ", counter " + std::to_string(t.attempts));
        SCOPED_TRACE(t.name);
        const u32 c = chain(t.contact ? std::vector<u32>{0x0A000001} : std::vector<u32>{});
        sent.clear();
        logs.clear();
        told.clear();
        attempts_told.clear();
        f.put32(c + 0xD8, 1000);
        const u32 stage = c + 8;
        const u32 source = endpoint(0x51, 0x0C000001, {0x0C000002}, 1);
        f.put32(source + 4, 2);  // the entry's reference and the test's
        const u32 target = endpoint(0x77, 0x0B0000AA);
        Handshake h;
        h.state = t.state;
        h.attempts = t.attempts;
        h.source = source;
        h.target = t.targetless ? 0 : target;
        h.budget = t.budget;
        node = handshake(stage, 5, h);
        f.put32(node + 0x28, static_cast<u32>(t.span * 1e6));
        advance(t.age);
        // An entry sent to: its state, count and stamp, the first tag's
        // hash registered, a probe's target list (the own address alone)
        // destroyed in its block. An entry given up: its count as told,
        // erased after the walk (the table's count and the bucket emptied,
        // its reference to the source let go), its key collected in a
        // removal list's node of its own. The crypto library's heap aside,
        // nothing else.
        GuestWrites want;
        if (t.attempts_after != t.attempts) want.u32(node + 0x14, t.attempts_after);
        if (t.given_up) {
            want.u32(stage + 0x18, 0).u32(bucket_head(stage + 0x18, 5), 0).u32(source + 4, 1);
            removal_nodes(f, want, f.heap_next, {5});
        } else if (t.sends != 0) {
            if (t.state_after != t.state) want.u32(node, t.state_after);
            want.u32(node + 0x18, static_cast<u32>(g_chain_now / 100));
            if (f.read(platform::lan::kHashTable, 4) != f.read(0x616348, 4))
                want.bytes(platform::lan::kHashTable, f.read(0x616348, platform::lan::kHashDescriptorSize));
            if (t.state_after == 1) probe_target_lists(f, want, f.heap_next, {}, 0, true);
        }
        const auto diff = GuestDiff(f.memory, outside_crypto_heap(f.memory));
        f.run(0x56A780, stage, {});
        EXPECT_TRUE(diff.wrote(want));
        EXPECT_EQ(lines(), t.lines);
        EXPECT_EQ(sent.size(), t.sends);
        ASSERT_EQ(told.size(), t.given_up ? 1u : 0u);
        if (t.given_up) {
            EXPECT_EQ(told[0].reference, h.target);
            EXPECT_EQ(attempts_told, (std::vector<u32>{t.attempts_after})) << "the counter when the listeners are told";
            EXPECT_EQ(f.u32(stage + 0x18), 0u) << "erased after the walk";
            EXPECT_EQ(f.u32(f.u32(stage + 0x28) + 4 * 3), 0u);
        } else {
            EXPECT_EQ(f.u32(stage + 0x18), 1u);
            EXPECT_EQ(f.u32(node + 0x14), t.attempts_after);
            EXPECT_EQ(f.u32(node), t.state_after);
        }
        // Given up, the entry's references went with it and only the
        // listener's and the test's are left; a sender drops what it takes.
        EXPECT_EQ(f.u32(target + 4), 1u);
        EXPECT_EQ(f.u32(source + 4), t.given_up ? 1u : 2u);
    }
}

TEST_P(NetlibChainSetsTest, StageUpdateTellsInWalkOrderAndErasesAfter) {
    const u32 c = chain();
    logs.clear();
    const u32 stage = c + 8;
    Handshake h;
    h.state = 2;
    h.attempts = 5;
    h.target = endpoint(1, 0xFF00FF00);
    const u32 first_target = h.target;
    const u32 first = handshake(stage, 0xFFFFFFFF, h);  // bucket 0
    h.target = endpoint(2, 0xFF00FF00);
    const u32 second_target = h.target;
    const u32 second = handshake(stage, 1, h);  // bucket 3
    std::vector<u32> counts_at_notice;
    f.stand_in(kSlotOne, 4, [&](TranslatedFixture& x, const PcRaceCall& call) {
        told.push_back({call.ecx, call.args[0], 0});
        counts_at_notice.push_back(x.u32(stage + 0x18));
        return 0u;
    });
    advance(0.6);
    const std::size_t before = frees.size();
    // Both counted as given up, both erased (the count and both buckets
    // emptied); their keys collected in removal-list nodes in walk order.
    GuestWrites want;
    want.u32(stage + 0x18, 0).u32(bucket_head(stage + 0x18, 0xFFFFFFFF), 0).u32(bucket_head(stage + 0x18, 1), 0);
    want.u32(first + 0x14, 6).u32(second + 0x14, 6);
    removal_nodes(f, want, f.heap_next, {0xFFFFFFFF, 1});
    const auto diff = GuestDiff(f.memory, outside_crypto_heap(f.memory));
    f.run(0x56A780, stage, {});
    EXPECT_TRUE(diff.wrote(want));
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].reference, first_target);
    EXPECT_EQ(told[1].reference, second_target);
    EXPECT_EQ(counts_at_notice, (std::vector<u32>{2, 2})) << "nothing erased during the walk";
    EXPECT_EQ(f.u32(stage + 0x18), 0u);
    const std::vector<u32> freed = freed_since(before);
    EXPECT_NE(std::find(freed.begin(), freed.end(), first), freed.end());
    EXPECT_LT(std::find(freed.begin(), freed.end(), first), std::find(freed.begin(), freed.end(), second))
        << "erased in the order met";
    EXPECT_EQ(lines(), (std::vector<u32>{321, 321}));
}

// ---- Answer stage update -----------------------------------------------------------

TEST_P(NetlibChainSetsTest, AnswerStageRefillsOnlyPastThePeriod) {
    const u32 c = chain();
    advance(0.25);
    const auto early = GuestDiff::writable(f.memory);
    f.run(0x56E5E0, c + 0x110, {});
    EXPECT_TRUE(early.wrote(GuestWrites())) << "exactly the period: no refill, the timer runs on";
    g_chain_now += 1;
    const auto due = GuestDiff::writable(f.memory);
    f.run(0x56E5E0, c + 0x110, {});
    // 16384 bytes a second over a quarter second; the timer restarted.
    EXPECT_TRUE(due.wrote(GuestWrites().u32(c + 0xD8, 4096).u32(c + 0x110 + 0x20, static_cast<u32>(g_chain_now))));
}

TEST_P(NetlibChainSetsTest, AnswerStageSendsDueEntriesWithinTheBudget) {
    const u32 c = chain();
    const u32 answer = c + 0x110;
    f.put32(c + 0xD8, 1);
    const u32 a = answer_entry(answer, 0xFFFFFFFF, 0);  // bucket 0, new
    const u32 b = answer_entry(answer, 1, 0);           // bucket 3, new
    const auto first = GuestDiff(f.memory, outside_crypto_heap(f.memory));
    f.run(0x56E5E0, answer, {});
    // The first entry sent (its count and retry timer) and charged (17
    // bytes and the headers' 28, the budget marked used); the second waits.
    EXPECT_TRUE(first.wrote(GuestWrites()
                                .u32(c + 0xD8, static_cast<u32>(1 - 45))
                                .u8(c + 0xDC, 1)
                                .u32(a + 0x28, 1)
                                .u32(a + 0x30, static_cast<u32>(g_chain_now))));

    ASSERT_EQ(sent.size(), 1u) << "the budget of 1 lasts for one answer";
    EXPECT_EQ(static_cast<i32>(f.u32(c + 0xD8)), -44);
    const Bytes& w = sent[0].bytes;
    ASSERT_EQ(w.size(), 17u);
    EXPECT_EQ(w[0], 40u);
    EXPECT_EQ(le32(w, 1), static_cast<u32>(g_chain_now));
    EXPECT_EQ(le32(w, 9), 0xFFFFFFFFu);
    EXPECT_EQ(le32(w, 13), 0x01010101u) << "the default record";
    EXPECT_EQ(sent[0].address, 0x0A000000u + 0xFFFFFFFFu);
    EXPECT_EQ(f.u32(a + 0x28), 1u);
    EXPECT_EQ(f.u32(b + 0x28), 0u) << "the walk ended on the budget";
    // Not due again until the resend interval has passed, strictly.
    f.put32(c + 0xD8, 1000);
    sent.clear();
    advance(0.5);
    const auto refilled = GuestDiff(f.memory, outside_crypto_heap(f.memory));
    f.run(0x56E5E0, answer, {});
    // A budget drawn on gains the period's 4096 bytes (its used mark
    // cleared, then set again by the charge), the refill timer restarted;
    // the new entry sent and charged.
    EXPECT_TRUE(refilled.wrote(GuestWrites()
                                   .u32(c + 0xD8, 1000 + 4096 - 45)
                                   .u32(answer + 0x20, static_cast<u32>(g_chain_now))
                                   .u32(b + 0x28, 1)
                                   .u32(b + 0x30, static_cast<u32>(g_chain_now))));
    ASSERT_EQ(sent.size(), 1u) << "only the new entry";
    EXPECT_EQ(le32(sent[0].bytes, 9), 1u);
    g_chain_now += 1;
    const auto again = GuestDiff(f.memory, outside_crypto_heap(f.memory));
    f.run(0x56E5E0, answer, {});
    EXPECT_TRUE(again.wrote(GuestWrites()
                                .u32(c + 0xD8, 1000 + 4096 - 2 * 45)
                                .u32(a + 0x28, 2)
                                .u32(a + 0x30, static_cast<u32>(g_chain_now))));
    EXPECT_EQ(f.u32(a + 0x28), 2u);
}

TEST_P(NetlibChainSetsTest, AnswerStageGivesUpAfterFourSends) {
    const u32 c = chain();
    const u32 answer = c + 0x110;
    f.put32(c + 0xD8, 1000);
    const u32 object = counted_object(8, 1);
    const u32 entries[] = {answer_entry(answer, 0xFFFFFFFF, 4, object), answer_entry(answer, 1, 4, 0),
                           answer_entry(answer, 0x01000000, 4, 0, false)};  // the last with no listener: no one told
    for (u32 n = f.u32(answer + 0x74 + 16), i = 0; i < 4; ++i)
        for (u32 node = f.u32(n + 4 * i); node != 0; node = f.u32(node + 0x44))
            f.put32(node + 0x30, static_cast<u32>(g_chain_now));
    advance(0.4);
    const auto early = GuestDiff(f.memory, outside_crypto_heap(f.memory));
    f.run(0x56E5E0, answer, {});
    // An unused budget keeps its bytes: the refill timer restarted alone.
    EXPECT_TRUE(early.wrote(GuestWrites().u32(answer + 0x20, static_cast<u32>(g_chain_now))));
    EXPECT_EQ(f.u32(answer + 0x74), 3u) << "not yet past the interval";
    EXPECT_TRUE(told.empty());
    advance(0.2);
    // All three used up: erased after the walk (the count and their
    // buckets emptied, each entry's address record destroyed as it goes),
    // their keys collected in walk order; the object's count back where it
    // was once the listener holds its copy.
    const std::vector<u32> keys = {0xFFFFFFFF, 0x01000000, 1};
    GuestWrites want;
    want.u32(answer + 0x74, 0);
    for (const u32 key : keys) want.u32(bucket_head(answer + 0x74, key), 0);
    for (const u32 e : entries) want.u32(e + 0x20, 0xDEADBEEF);
    removal_nodes(f, want, f.heap_next, keys);
    const auto given_up = GuestDiff(f.memory, outside_crypto_heap(f.memory));
    f.run(0x56E5E0, answer, {});
    EXPECT_TRUE(given_up.wrote(want));
    EXPECT_TRUE(sent.empty());
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].reference, object) << "bucket 0 first, with the entry's object";
    EXPECT_EQ(told[0].refs, 3u) << "the table's, the give-up's copy and the listener's";
    EXPECT_EQ(told[1].reference, 0u) << "a null object goes on as null";
    EXPECT_EQ(f.u32(answer + 0x74), 0u);
    EXPECT_EQ(f.u32(object + 4), 1u) << "the listener's copy is all that is left";
}

// A key gone from the table before its turn tells no one and erases nothing.
TEST_P(NetlibChainSetsTest, AnswerKeyGoneBeforeItsTurnIsSkipped) {
    const u32 c = chain();
    const u32 answer = c + 0x110;
    f.put32(c + 0xD8, 1000);
    const u32 first = answer_entry(answer, 0xFFFFFFFF, 4), second = answer_entry(answer, 1, 4);
    for (const u32 n : {first, second}) f.put32(n + 0x30, static_cast<u32>(g_chain_now));
    f.stand_in(kSlotOne, 4, [&](TranslatedFixture&, const PcRaceCall& call) {
        told.push_back({call.ecx, call.args[0], 0});
        unlink_node(answer + 0x74, second, 0x44);
        return 0u;
    });
    advance(0.6);
    // The first erased (its bucket emptied, its address record destroyed)
    // and the second unlinked by the test's listener (its bucket emptied
    // too): the count 0; both keys collected, the refill timer restarted.
    GuestWrites want;
    want.u32(answer + 0x74, 0).u32(bucket_head(answer + 0x74, 0xFFFFFFFF), 0).u32(bucket_head(answer + 0x74, 1), 0);
    want.u32(first + 0x20, 0xDEADBEEF).u32(answer + 0x20, static_cast<u32>(g_chain_now));
    removal_nodes(f, want, f.heap_next, {0xFFFFFFFF, 1});
    const auto diff = GuestDiff(f.memory, outside_crypto_heap(f.memory));
    f.run(0x56E5E0, answer, {});
    EXPECT_TRUE(diff.wrote(want));
    EXPECT_EQ(told.size(), 1u);
    EXPECT_EQ(f.u32(answer + 0x74), 0u);
    EXPECT_TRUE(logs.empty());
}

TEST_P(NetlibChainSetsTest, AnswerEntryDefaultAndAssignment) {
    const u32 e = f.bump(64), g = f.bump(64);
    f.write(e, Bytes(64, 0xAB));
    const auto made = GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x56DEA0, e, {}).eax, e);
    // No object, both id blocks of 0x01, no listener, the invalid address
    // (its last two bytes not written), no sends, a zero timer; +0x2C not
    // written.
    EXPECT_TRUE(made.wrote(GuestWrites()
                               .u32(e, 0)
                               .bytes(e + 4, Bytes(24, 1))
                               .u32(e + 0x1C, 0)
                               .u32(e + 0x20, 0xFF00FF00)
                               .u16(e + 0x24, 0)
                               .u32(e + 0x28, 0)
                               .bytes(e + 0x30, Bytes(16, 0))));
    const u32 old = counted_object(8, 1), fresh = counted_object(8, 1);
    f.run(0x56DEA0, g, {});
    f.put32(g, old);
    f.put32(e, fresh);
    for (u32 at = 4; at < 64; at += 4)
        if (at != 0x2C) f.put32(e + at, 0x100 + at);
    f.put32(g + 0x2C, 0x77);
    const auto assigned = GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x56DB00, g, {e}).removed, 4u);
    EXPECT_EQ(deleted, (std::vector<u32>{old}));
    // The object's reference moved (the old one's count the deleter's
    // mark), every word copied from its own place but +0x2C.
    GuestWrites copied;
    copied.u32(g, fresh).u32(fresh + 4, 2).u32(old + 4, 0xDDDD);
    for (u32 at = 4; at < 64; at += 4)
        if (at != 0x2C) copied.u32(g + at, 0x100 + at);
    EXPECT_TRUE(assigned.wrote(copied));
    const auto itself = GuestDiff::writable(f.memory);
    f.run(0x56DB00, g, {g});
    EXPECT_TRUE(itself.wrote(GuestWrites())) << "itself: nothing";
}

TEST_P(NetlibChainSetsTest, AnswerMessageSerialisesSeventeenBytesOrNothing) {
    // The record over bytes it does not write (+1 to +7), the counter
    // above 32 bits.
    const u32 m = f.bump(24), buffer = f.bump(32), end = f.bump(4);
    f.write(m, Bytes(24, 0xA5));
    f.write(buffer, Bytes(32, 0xCC));
    g_chain_now = 0x123456789ull;
    const auto made = GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x570A90, m, {0x01010101, 0x99}).removed, 8u);
    EXPECT_TRUE(made.wrote(
        GuestWrites().u8(m, 40).u32(m + 0x08, 0x23456789).u32(m + 0x0C, 0x1).u32(m + 0x10, 0x99).u32(m + 0x14, 0x01010101)));
    // Kind, counter, key and value, low byte first, from offset 3.
    const Bytes wire{40, 0x89, 0x67, 0x45, 0x23, 0x01, 0, 0, 0, 0x99, 0, 0, 0, 1, 1, 1, 1};
    const auto written = GuestDiff::writable(f.memory);
    auto r = f.run(0x570AE0, m, {buffer, 32, 3, end});
    EXPECT_EQ(r.removed, 16u);
    EXPECT_EQ(r.eax & 0xFF, 1u);
    EXPECT_TRUE(written.wrote(GuestWrites().u32(end, 20).bytes(buffer + 3, wire)));
    const auto measured = GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x570AE0, m, {0u, 0xFFFF, 0, end}).eax & 0xFF, 1u);
    EXPECT_TRUE(measured.wrote(GuestWrites().u32(end, 17))) << "a null buffer measures";
    // Whichever field does not fit, from the kind to the value: the end
    // back at the start, the fields before it written, nothing of it or
    // past it.
    const struct {
        u32 size, fitted;
    } cuts[] = {{0, 0}, {8, 1}, {10, 9}, {12, 9}, {16, 13}};
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut.size);
        f.write(buffer, Bytes(32, 0xCC));
        f.put32(end, 7);
        const auto diff = GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x570AE0, m, {buffer, cut.size, 0, end}).eax & 0xFF, 0u);
        GuestWrites before_cut;
        before_cut.u32(end, 0);
        if (cut.fitted != 0) before_cut.bytes(buffer, Bytes(wire.begin(), wire.begin() + cut.fitted));
        EXPECT_TRUE(diff.wrote(before_cut));
    }
}

// ---- Step -----------------------------------------------------------------------

class NetlibChainStepTest : public NetlibChainSetsTest {
protected:
    struct Session {
        u32 object, link, node;
    };
    u32 bucket_of(u32 map, u32 key) { return f.run(0x525050, key, {}).eax & (f.u32(map + 4) - 1); }
    // A session in state `state` over a link in `link_state`, keyed by the
    // address a:port.
    Session session(u32 c, u32 a, std::uint16_t port, u32 state, u32 link_state = 3) {
        const u32 map = c + 0xE0;
        const u32 link = counted_object(0x18, 2);
        f.put32(link + 8, link_state);
        address(link + 0x0C, a, port);
        const u32 s = counted_object(0x80, 1);
        f.write(s + 8, Bytes(0x78, 0));
        f.put32(s + 0x34, link);
        f.put32(s + 0x38, state);
        f.put32(s + 0x50, static_cast<u32>(g_chain_now / 100));
        f.put32(s + 0x58, static_cast<u32>(g_chain_now / 100));
        const u32 node = f.bump(16);
        f.put32(node, s);
        address(node + 4, a, port);
        u32 at = f.u32(map + 16) + 4 * bucket_of(map, node + 4);
        while (f.u32(at) != 0) at = f.u32(at) + 0x0C;
        f.put32(at, node);
        f.put32(node + 0x0C, 0);
        f.put32(map, f.u32(map) + 1);
        return {s, link, node};
    }
};

TEST_P(NetlibChainStepTest, EmptyMapRunsOnlyTheStages) {
    const u32 c = chain({0x0A000001});
    sent.clear();
    advance(2.5);
    // The broadcast and the refill each restart their timer at the counter
    // (its high word unchanged), the budget refilled; the greeting is built
    // in the frame.
    const auto diff = GuestDiff(f.memory, outside_crypto_heap(f.memory));
    EXPECT_EQ(f.run(0x568A30, c, {}).removed, 0u);
    EXPECT_TRUE(diff.wrote(GuestWrites()
                               .u32(c + 8 + 0x30, static_cast<u32>(g_chain_now))
                               .u32(c + 0xD8, 4096)
                               .u32(c + 0x110 + 0x20, static_cast<u32>(g_chain_now))));
    EXPECT_EQ(sent.size(), 1u) << "the handshake stage ran its broadcast";
    EXPECT_EQ(f.u32(c + 0xD8), 4096u) << "the answer stage refilled";
    EXPECT_EQ(lines(), (std::vector<u32>{378}));
}

TEST_P(NetlibChainStepTest, LiveSessionsStay) {
    const u32 c = chain();
    const Session a = session(c, 0x0A000001, 1, 1), b = session(c, 0x0A000002, 2, 3);
    // Neither stage is due and both sessions go on: nothing is written.
    const auto diff = GuestDiff(f.memory, outside_crypto_heap(f.memory));
    f.run(0x568A30, c, {});
    EXPECT_TRUE(diff.wrote(GuestWrites()));
    EXPECT_EQ(f.u32(c + 0xE0), 2u);
    EXPECT_TRUE(deleted.empty());
    EXPECT_EQ(f.u32(a.link + 8), 3u);
    EXPECT_EQ(f.u32(b.link + 4), 2u);
    EXPECT_TRUE(logs.empty());
}

TEST_P(NetlibChainStepTest, FinishedSessionsDropInMapOrderAfterTheSweep) {
    const u32 c = chain();
    const u32 map = c + 0xE0;
    // Addresses in three different buckets, and a second session sharing the
    // first one's bucket.
    std::vector<std::pair<u32, std::uint16_t>> picked;
    std::vector<u32> buckets;
    for (u32 a = 0x0A000001; picked.size() < 3; ++a) {
        const u32 key = f.bump(8);
        address(key, a, 7);
        const u32 bk = bucket_of(map, key);
        if (std::find(buckets.begin(), buckets.end(), bk) != buckets.end()) continue;
        buckets.push_back(bk);
        picked.push_back({a, 7});
    }
    std::vector<Session> s;
    for (const auto& [a, p] : picked) s.push_back(session(c, a, p, 0));
    // A live session behind the first finished one in its bucket.
    u32 shared_a = 0;
    for (u32 a = 0x0B000001;; ++a) {
        const u32 key = f.bump(8);
        address(key, a, 7);
        if (bucket_of(map, key) == buckets[0]) {
            shared_a = a;
            break;
        }
    }
    const Session live = session(c, shared_a, 7, 3, 2);  // its own tick fails it
    std::vector<u32> order(s.size());
    for (u32 i = 0; i < s.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](u32 x, u32 y) { return buckets[x] < buckets[y]; });
    // Every session swept in map order: its link closed (state 4), the
    // live one's own tick failing it first (its state 0); each deleted
    // (the test deleter's mark) as its node's key is destroyed and the
    // map's count and buckets emptied. Their keys were collected in
    // 16-byte address-list nodes in the same order, each key destroyed as
    // its node is popped, the next node's previous word cleared.
    std::vector<Session> swept;
    for (const u32 i : order) {
        swept.push_back(s[i]);
        if (i == 0) swept.push_back(live);
    }
    GuestWrites want;
    want.u32(map, 0).u32(live.object + 0x38, 0);
    for (const u32 b : buckets) want.u32(f.u32(map + 16) + 4 * b, 0);
    const u32 keys = f.heap_next, step = TranslatedFixture::block_size(16);
    for (u32 i = 0; i < swept.size(); ++i) {
        const Session& x = swept[i];
        want.u32(x.link + 8, 4).u32(x.object + 4, 0xDDDD).u32(x.node + 4, 0xDEADBEEF);
        const u32 node = keys + step * i;
        f.fill_block_to_come(node, 16);
        want.u32(node, 0xDEADBEEF).u16(node + 4, 7).u32(node + 8, i + 1 < swept.size() ? node + step : 0).u32(node + 12, 0);
    }
    const auto diff = GuestDiff(f.memory, outside_crypto_heap(f.memory));
    f.run(0x568A30, c, {});
    EXPECT_TRUE(diff.wrote(want));
    EXPECT_EQ(f.u32(map), 0u) << "the session failed by its tick went too";
    std::vector<u32> want_deleted;
    for (const u32 i : order) {
        want_deleted.push_back(s[i].object);
        if (i == 0) want_deleted.push_back(live.object);
    }
    EXPECT_EQ(deleted, want_deleted) << "map order";
    for (const Session& x : s) EXPECT_EQ(f.u32(x.link + 8), 4u) << "link closed";
    std::vector<u32> got = lines();
    got.erase(std::remove(got.begin(), got.end(), 206u), got.end());
    EXPECT_EQ(got, (std::vector<u32>{280, 280, 280, 280, 307, 307, 307, 307}));
}

// A collected key whose node went before its turn is reported (line 298)
// and skipped; the other drops go on.
TEST_P(NetlibChainStepTest, AKeyGoneBeforeItsTurnIsReportedAndSkipped) {
    const u32 c = chain();
    const Session a = session(c, 0x0A000001, 1, 0), b = session(c, 0x0A000002, 2, 0);
    f.stand_in(kDeleter, 4, [&](TranslatedFixture&, const PcRaceCall& call) {
        deleted.push_back(call.ecx);
        if (deleted.size() == 1) unlink_node(c + 0xE0, call.ecx == a.object ? b.node : a.node, 0x0C);
        return 0u;
    });
    // Both links closed and both keys collected in map order; the first
    // dropped (its node's key destroyed as the map erases it), the second
    // unlinked by the test's deleter before its turn and so left as it is;
    // the count and both buckets emptied; each collected key destroyed as
    // its node is popped.
    const u32 map = c + 0xE0, ba = bucket_of(map, a.node + 4), bb = bucket_of(map, b.node + 4);
    ASSERT_NE(ba, bb);
    const Session& first = ba < bb ? a : b;
    const Session& second = ba < bb ? b : a;
    GuestWrites want;
    want.u32(map, 0).u32(f.u32(map + 16) + 4 * ba, 0).u32(f.u32(map + 16) + 4 * bb, 0);
    want.u32(a.link + 8, 4).u32(b.link + 8, 4).u32(first.node + 4, 0xDEADBEEF);
    const u32 keys = f.heap_next, next_key = keys + TranslatedFixture::block_size(16);
    f.fill_block_to_come(keys, 16);
    f.fill_block_to_come(next_key, 16);
    want.u32(keys, 0xDEADBEEF).u16(keys + 4, f.u16(first.node + 8)).u32(keys + 8, next_key).u32(keys + 12, 0);
    want.u32(next_key, 0xDEADBEEF).u16(next_key + 4, f.u16(second.node + 8)).u32(next_key + 8, 0).u32(next_key + 12, 0);
    const auto diff = GuestDiff(f.memory, outside_crypto_heap(f.memory));
    f.run(0x568A30, c, {});
    EXPECT_TRUE(diff.wrote(want));
    EXPECT_EQ(deleted.size(), 1u);
    EXPECT_EQ(f.u32(c + 0xE0), 0u);
    const std::vector<u32> l = lines();
    EXPECT_EQ(std::count(l.begin(), l.end(), 298u), 1);
    EXPECT_EQ(std::count(l.begin(), l.end(), 307u), 1);
    EXPECT_EQ(std::count(l.begin(), l.end(), 280u), 2);
}

// ---- Teardown and clears ----------------------------------------------------------

TEST_P(NetlibChainStepTest, TeardownDeletesSessionsTellsHandshakesAndFreesEverything) {
    const u32 c = chain();
    const Session a = session(c, 0x0A000001, 1, 3);
    f.put32(a.node, 0);  // a node without a value is skipped
    const Session b = session(c, 0x0A000002, 2, 3);
    Handshake h;
    h.target = endpoint(1, 0x0B000001);
    h.source = endpoint(2, 0x0B000002);
    h.second_listener = true;
    const u32 attempt = handshake(c + 8, 3, h);
    const u32 answer = c + 0x110;
    const u32 held = counted_object(8, 1), entry = answer_entry(answer, 4, 1, held);
    // The record map's node: an array and a counted object shared elsewhere.
    const u32 shared = counted_object(8, 2), rnode = f.bump(20), storage = f.bump(8);
    f.put32(rnode, storage);
    f.put32(rnode + 12, shared);
    link_node(answer + 0x5C, rnode, 0, 0x10);
    const std::size_t before = frees.size();
    deleted.clear();
    // What the teardown writes: the two bases' vtable, every map emptied
    // (its count and the heads its nodes stood in; the nodes' keys
    // destroyed), the component array and the stage's server addresses
    // gone, and the counts the deletes and releases leave (the deleter
    // marks what it deletes).
    const u32 stage = c + 8;
    GuestWrites want;
    want.u32(stage, 0x60D004).u32(answer + 4, 0x60D004).u32(stage + 8, 0);
    for (const u32 map : {stage + 0x18, c + 0xE0, answer + 0x5C, answer + 0x74}) want.u32(map, 0);
    want.u32(c + 0x1A0, 0).u32(c + 0x1A4, 0).u32(c + 0x1A8, 0);
    want.u32(bucket_head(stage + 0x18, 3), 0).u32(bucket_head(answer + 0x5C, 0), 0).u32(bucket_head(answer + 0x74, 4), 0);
    for (const Session& s : {a, b}) {
        want.u32(f.u32(c + 0xF0) + 4 * bucket_of(c + 0xE0, s.node + 4), 0);
        want.u32(s.node + 4, 0xDEADBEEF);
    }
    want.u32(b.object + 4, 0xDDDD);
    // The attempt, told to both listeners (each keeps its copy of the
    // target), drops the source it held alone.
    want.u32(attempt + 4, 0).u32(h.source + 4, 0xDDDD).u32(h.target + 4, 2);
    want.u32(entry, 0).u32(held + 4, 0xDDDD).u32(entry + 0x20, 0xDEADBEEF);
    want.u32(rnode, 0).u32(shared + 4, 1);
    const auto diff = GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x568E10, c, {}).removed, 0u);
    EXPECT_TRUE(diff.wrote(want));
    EXPECT_EQ(f.u32(c), 0x60B3C4u);
    EXPECT_EQ(deleted.front(), b.object) << "sessions first";
    ASSERT_EQ(told.size(), 2u) << "both listeners of the handshake";
    EXPECT_EQ(told[0].reference, h.target);
    EXPECT_EQ(f.u32(h.target + 4), 2u) << "the listeners' copies are all that is left";
    EXPECT_EQ(f.u32(shared + 4), 1u) << "only the count drops";
    EXPECT_EQ(f.u32(rnode + 12), shared);
    for (const u32 word : {0x1A0u, 0x1A4u, 0x1A8u}) EXPECT_EQ(f.u32(c + word), 0u);
    const std::vector<u32> freed = freed_since(before);
    for (const u32 block : {f.u32(c + 0xF0), f.u32(c + 0x108), f.u32(answer + 0x84), f.u32(answer + 0x6C),
                            f.u32(c + 8 + 0x28), storage})
        EXPECT_NE(std::find(freed.begin(), freed.end(), block), freed.end());
    EXPECT_EQ(f.u32(c + 0xE0), 0u);
    EXPECT_EQ(f.u32(a.node + 4), 0xDEADBEEFu) << "the session map's keys destroyed";
    EXPECT_EQ(f.u32(c + 8), 0x60D004u) << "the handshake stage's base last";
    EXPECT_EQ(f.u32(answer + 4), 0x60D004u);
}

TEST_P(NetlibChainSetsTest, TeardownWithEmptyMapsAndTheKindFortyOneBuffer) {
    const u32 c = chain();
    f.put32(c + 0x110 + 0x38 + 0x18, 9);
    f.run(0x568E10, c, {});
    EXPECT_TRUE(told.empty());
    EXPECT_TRUE(deleted.empty());
    EXPECT_EQ(f.u32(c + 0x110 + 0x38 + 0x18), 9u) << "no buffer: the length stays";
    // The record's kind and flag stay.
    const u32 m = f.bump(28), data = f.bump(8);
    f.write(m, Bytes(28, 0xA5));
    f.put32(m + 0x14, data);
    f.put32(m + 0x18, 8);
    const std::size_t before = frees.size();
    const auto diff = GuestDiff::writable(f.memory);
    f.run(0x56EE00, m, {});
    EXPECT_EQ(freed_since(before), (std::vector<u32>{data}));
    EXPECT_TRUE(diff.wrote(GuestWrites().u32(m + 0x14, 0).u32(m + 0x18, 0)));
}

struct ClearCase {
    const char* name;
    u32 routine, node_bytes, next_at;
};

TEST_P(NetlibChainSetsTest, ClearsDestroyEveryNodeInChainOrder) {
    const ClearCase cases[] = {{"sessions", 0x568370, 16, 0x0C},
                               {"handshakes", 0x569FC0, 56, 0x34},
                               {"answers", 0x568940, 72, 0x44}};
    for (const ClearCase& t : cases) {
        SCOPED_TRACE(t.name);
        const u32 map = f.bump(20);
        f.run(0x569520, map, {4, bits(0.75f)});
        const u32 heads = f.u32(map + 16), threshold = f.u32(map + 12);
        std::vector<u32> nodes;
        for (u32 i = 0; i < 3; ++i) {
            const u32 n = f.bump(t.node_bytes);
            f.write(n, Bytes(t.node_bytes, 0));
            if (t.node_bytes == 16) {
                f.put32(n, 0x5E55);
                f.put32(n + 4, 0x0A000001 + i);
            }
            if (t.node_bytes == 72) f.put32(n + 0x20, 0x0A000001 + i);
            link_node(map, n, 2, t.next_at);
            nodes.push_back(n);
        }
        const std::size_t before = frees.size();
        const u32 head = bucket_head(map, 2);
        ASSERT_EQ(f.u32(head), nodes[0]);
        const auto diff = GuestDiff::writable(f.memory);
        f.run(t.routine, map, {});
        EXPECT_EQ(freed_since(before), nodes);
        EXPECT_EQ(f.u32(map + 4), 4u);
        EXPECT_EQ(f.u32(map + 12), threshold);
        EXPECT_EQ(f.u32(map + 16), heads);
        // The count and the bucket emptied, the buckets and threshold kept;
        // each node's key (a session's address, the entry's address)
        // destroyed, the value and the links left as they were.
        GuestWrites cleared;
        cleared.u32(map, 0).u32(head, 0);
        for (const u32 n : nodes) {
            if (t.node_bytes == 16) cleared.u32(n + 4, 0xDEADBEEF);
            if (t.node_bytes == 72) cleared.u32(n + 0x20, 0xDEADBEEF);
        }
        EXPECT_TRUE(diff.wrote(cleared));
    }
}

// A chain whose links run past the count is refused, not followed.
TEST_P(NetlibChainSetsTest, WalksStopOnAChainLongerThanItsCount) {
    const u32 c = chain();
    const u32 stage = c + 8;
    Handshake h;
    h.target = endpoint(1, 0x0B000001);
    const u32 n = handshake(stage, 1, h);
    f.put32(n + 0x34, n);  // a loop
    const auto diff = GuestDiff(f.memory, outside_crypto_heap(f.memory));
    EXPECT_NE(test_support::thrown<std::exception>([&] { f.run(0x56A780, stage, {}); })
                  .find("chain holds more nodes than its count"),
              std::string::npos);
    EXPECT_TRUE(diff.wrote(GuestWrites())) << "refused before anything is written";
}

// Every bounded walk of the chain over a chain whose last node points back
// to an earlier one: refused by its text, and a walk that sends, ticks,
// tells or frees what it meets has changed none of it first.
TEST_P(NetlibChainStepTest, WalksRefuseAChainThatMeetsItself) {
    struct Case {
        const char* name;
        // Arranges the chain `c` and answers the routine, its ECX and the
        // check made after the refusal.
        std::function<std::tuple<u32, u32, std::function<void()>>(u32 c)> arrange;
    };
    const auto unchanged = [&](u32 at, u32 size) {
        return [this, at, size, before = f.read(at, size)] { EXPECT_EQ(f.read(at, size), before); };
    };
    const Case cases[] = {
        {"handshake erase",
         [&](u32 c) {
             const u32 table = c + 8 + 0x18;
             Handshake h;
             const u32 a = handshake(c + 8, 1, h), b = handshake(c + 8, 5, h);  // both in bucket 3
             f.put32(b + 0x34, a);
             return std::tuple{0x56A040u, table, unchanged(c, 0x1B0)};
         }},
        {"answer erase",
         [&](u32 c) {
             const u32 a = answer_entry(c + 0x110, 1, 0), b = answer_entry(c + 0x110, 5, 0);
             f.put32(b + 0x44, a);
             return std::tuple{0x56E2F0u, c + 0x110 + 0x74, unchanged(c, 0x1B0)};
         }},
        {"answer update",
         [&](u32 c) {
             f.put32(c + 0xD8, 1000);
             const u32 a = answer_entry(c + 0x110, 1, 0), b = answer_entry(c + 0x110, 5, 0);  // both new
             f.put32(b + 0x44, a);
             const auto check = [this, c, a, b, same = unchanged(c, 0x1B0)] {
                 same();
                 EXPECT_TRUE(sent.empty());
                 EXPECT_EQ(f.u32(a + 0x28), 0u);
                 EXPECT_EQ(f.u32(b + 0x28), 0u);
             };
             return std::tuple{0x56E5E0u, c + 0x110, std::function<void()>(check)};
         }},
        {"step",
         [&](u32 c) {
             const Session a = session(c, 0x0A000001, 1, 3);
             const Session b = session(c, 0x0A000002, 2, 0);  // finished: its link would be closed
             f.put32(b.node + 0x0C, b.node);
             advance(2.5);  // the stages' broadcast and refill due
             const auto check = [this, sa = unchanged(a.object, 0x80), sb = unchanged(b.object, 0x80),
                                 lb = unchanged(b.link, 0x18), same = unchanged(c, 0x1B0)] {
                 sa();
                 sb();
                 lb();
                 same();
                 EXPECT_TRUE(sent.empty());
                 EXPECT_TRUE(deleted.empty());
             };
             return std::tuple{0x568A30u, c, std::function<void()>(check)};
         }},
        {"teardown",
         [&](u32 c) {
             const Session a = session(c, 0x0A000001, 1, 3);
             f.put32(a.node + 0x0C, a.node);
             const auto check = [this, same = unchanged(c, 0x1B0), before = frees.size()] {
                 same();
                 EXPECT_TRUE(deleted.empty());
                 EXPECT_EQ(frees.size(), before);
             };
             return std::tuple{0x568E10u, c, std::function<void()>(check)};
         }},
        {"handshake stage teardown",
         [&](u32 c) {
             Handshake h;
             h.target = endpoint(1, 0x0B000001);
             const u32 a = handshake(c + 8, 1, h), b = handshake(c + 8, 5, h);
             f.put32(b + 0x34, a);
             const auto check = [this, same = unchanged(c, 0x1B0), before = frees.size()] {
                 same();
                 EXPECT_TRUE(told.empty());
                 EXPECT_EQ(frees.size(), before);
             };
             return std::tuple{0x56A190u, c + 8, std::function<void()>(check)};
         }},
        // The last two change what the stand-ins do, and so come last.
        {"answer lookup after the walk",
         [&](u32 c) {
             f.put32(c + 0xD8, 1000);
             const u32 first = answer_entry(c + 0x110, 0xFFFFFFFF, 4);  // bucket 0, given up
             const u32 kept = answer_entry(c + 0x110, 5, 1), second = answer_entry(c + 0x110, 1, 4);  // bucket 3
             for (const u32 n : {first, second}) f.put32(n + 0x30, static_cast<u32>(g_chain_now));
             advance(0.6);
             f.put32(kept + 0x30, static_cast<u32>(g_chain_now));  // not due
             // The first given-up entry's listener leaves the chain ahead of
             // the second one meeting itself, as the second key is looked up.
             f.stand_in(kSlotOne, 4, [this, kept](TranslatedFixture& x, const PcRaceCall& call) {
                 told.push_back({call.ecx, call.args[0], 0});
                 x.put32(kept + 0x44, kept);
                 return 0x11u;
             });
             const auto check = [this, c, same = unchanged(second, 72)] {
                 same();
                 EXPECT_EQ(told.size(), 1u) << "only the first given-up entry's listener";
                 EXPECT_EQ(f.u32(c + 0x110 + 0x74), 2u) << "the second entry not erased";
             };
             return std::tuple{0x56E5E0u, c + 0x110, std::function<void()>(check)};
         }},
        {"given-up keys freed",
         [&](u32 c) {
             Handshake h;
             h.state = 2;
             h.attempts = 5;
             h.target = endpoint(1, 0xFF00FF00);
             const u32 n = handshake(c + 8, 1, h);
             advance(0.6);
             // As the given-up entry's node is freed, its key's node in the
             // list of keys is made to lead on to two nodes pointing at each
             // other: the list is left holding them once its count is spent.
             struct Seen {
                 std::vector<u32> twelves;
                 u32 key_node = 0, m1 = 0, m2 = 0;
             };
             auto seen = std::make_shared<Seen>();
             f.stand_in(kNetAlloc, 0, [seen](TranslatedFixture& x, const PcRaceCall& call) {
                 const u32 block = x.bump(call.args[0]);
                 if (call.args[0] == 12) seen->twelves.push_back(block);
                 return block;
             });
             f.stand_in(kNetFreeHook, 0, [this, seen, n](TranslatedFixture& x, const PcRaceCall& call) {
                 frees.push_back(call.args[0]);
                 if (call.args[0] != n || seen->twelves.empty()) return 0u;
                 seen->key_node = seen->twelves.back();
                 seen->m1 = x.bump(12);
                 seen->m2 = x.bump(12);
                 x.put32(seen->m1, 1);
                 x.put32(seen->m1 + 4, seen->m2);
                 x.put32(seen->m1 + 8, seen->key_node);
                 x.put32(seen->m2, 1);
                 x.put32(seen->m2 + 4, seen->m1);
                 x.put32(seen->m2 + 8, seen->m1);
                 x.put32(seen->key_node + 4, seen->m1);
                 return 0u;
             });
             const auto check = [this, seen, before = frees.size()] {
                 ASSERT_NE(seen->key_node, 0u);
                 const std::vector<u32> freed = freed_since(before);
                 EXPECT_EQ(std::count(freed.begin(), freed.end(), seen->key_node), 1) << "popped once";
                 EXPECT_EQ(std::count(freed.begin(), freed.end(), seen->m1), 0);
                 EXPECT_EQ(std::count(freed.begin(), freed.end(), seen->m2), 0);
             };
             return std::tuple{0x56A780u, c + 8, std::function<void()>(check)};
         }},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        const u32 c = chain();
        sent.clear();
        told.clear();
        deleted.clear();
        logs.clear();
        const auto [routine, ecx, check] = t.arrange(c);
        const u32 key = routine == 0x56A040u || routine == 0x56E2F0u ? f.bump(4) : 0;
        if (key != 0) f.put32(key, 9);  // bucket 3, in no node
        EXPECT_NE(test_support::thrown<std::runtime_error>([&, routine = routine, ecx = ecx] {
                      if (key != 0)
                          f.run(routine, ecx, {key});
                      else
                          f.run(routine, ecx, {});
                  }).find("chain holds more nodes than its count"),
                  std::string::npos);
        check();
    }
}

// ---- Receive --------------------------------------------------------------------

TEST_P(NetlibChainSetsTest, ReceiveDropsWhatItReadsAndHandsNothingOn) {
    const u32 c = chain();
    using test_support::kSyntheticChainReceive;
    f.image_routine(kSyntheticChainReceive, vlrx86::tr_network::V_60b3c4_4);
    const u32 slot = f.bump(4), buffer = f.bump(1304 + 8);
    f.put32(slot, 0x5107);
    f.write(buffer + 1304, Bytes(8, 0xAB));
    for (u32 i = 0; i < 3; ++i) inbox.push_back(Bytes(1304, static_cast<std::uint8_t>(i)));
    // The drops are counted in a module's stats: one for this case.
    platform::NativeRuntimeContext context;
    platform::lan::state(context);
    const u32 dropped = platform::native_network_stats().dropped_session;
    // The socket reads each datagram into the caller's buffer, which keeps
    // the last; the chain itself writes nothing (the sender's address is
    // taken in its own frame).
    auto diff = GuestDiff::writable(f.memory);
    auto r = f.run(kSyntheticChainReceive, c, {slot, buffer, 1304});
    EXPECT_TRUE(diff.wrote(GuestWrites().bytes(buffer, Bytes(1304, 2))));
    EXPECT_EQ(r.removed, 12u);
    EXPECT_EQ(r.eax, 0xFFFFFFFEu) << "stop, with nothing to log";
    EXPECT_TRUE(inbox.empty());
    EXPECT_EQ(platform::native_network_stats().dropped_session - dropped, 3u);
    EXPECT_EQ(platform::native_network_stats().faults, 0u);
    EXPECT_EQ(f.u32(slot), 0x5107u) << "the sender slot never written";
    EXPECT_EQ(f.read(buffer + 1304, 8), Bytes(8, 0xAB));
    // At most 256 a call; the rest wait.
    for (u32 i = 0; i < 300; ++i) inbox.push_back(Bytes(4, 1));
    diff = GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(kSyntheticChainReceive, c, {slot, buffer, 1304}).eax, 0xFFFFFFFEu);
    EXPECT_TRUE(diff.wrote(GuestWrites().bytes(buffer, Bytes(4, 1))));
    EXPECT_EQ(inbox.size(), 44u);
    // A socket error goes on as the socket gave it.
    inbox.clear();
    inbox.push_back(Bytes{0xEE});
    EXPECT_EQ(f.run(kSyntheticChainReceive, c, {slot, buffer, 1304}).eax, 0xFFFFFFFFu);
    // So does any status below -9; -2 to -9 end the call as nothing more.
    for (const auto& [status, answer] : std::vector<std::pair<i32, i32>>{{-2, -2}, {-9, -2}, {-10, -10}, {-4000, -4000}}) {
        socket_errors = {static_cast<u32>(status)};
        diff = GuestDiff::writable(f.memory);
        EXPECT_EQ(static_cast<i32>(f.run(kSyntheticChainReceive, c, {slot, buffer, 1304}).eax), answer) << status;
        EXPECT_TRUE(diff.wrote(GuestWrites())) << status;
    }
}

INSTANTIATE_TEST_SUITE_P(Sets, NetlibChainSetsTest, ::testing::Values(NetSet::network, NetSet::bulk), net_set_name);
INSTANTIATE_TEST_SUITE_P(Sets, NetlibChainStepTest, ::testing::Values(NetSet::network, NetSet::bulk), net_set_name);

}  // namespace netlib_chain_suite
}  // namespace velora::test
