// The library's pumps through the fixture: the task manager and its list
// dispatch, the pump entries' accessors and messages, the service pump body,
// the connection manager with its per-connection calls, its datagram intake
// and its update, and the client pump's reference set and iterator. The
// objects of the game's classes are test objects whose slots answer per
// receiver; every count is read before and after.
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bridge/fresh_blocks.h"
#include "netlib_client_fixture.h"
#include "support/guest_ranges.h"
#include "support/thrown.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using u32 = std::uint32_t;
using u8 = std::uint8_t;
using test_support::GuestDiff;
using test_support::GuestWrites;

// The system's counter and random bytes, for the peer connections the
// intake builds.
std::uint64_t g_pump_now = 0;
bool pump_imports(vlrx86::Cpu& cpu, u32 target) {
    if (target == kRandomBytesThunk) {
        const u32 buffer = platform::translated_arg(cpu, 2), count = platform::translated_arg(cpu, 1);
        for (u32 i = 0; i < count; ++i) vlrx86::wr8(cpu, buffer + i, static_cast<std::uint8_t>(0x40 + i));
        platform::translated_return(cpu, 1, 12);
        return true;
    }
    if (target == 0xFA10000 + 4 * 14) {  // the address text: none
        platform::translated_return(cpu, 0, 4);
        return true;
    }
    if (target == 0xFA20000 + 4 * 63) {
        const u32 a = platform::translated_arg(cpu, 0);
        vlrx86::wr32(cpu, a, static_cast<u32>(g_pump_now));
        vlrx86::wr32(cpu, a + 4, static_cast<u32>(g_pump_now >> 32));
        platform::translated_return(cpu, 1, 4);
        return true;
    }
    return false;
}

// The slots the test objects use, by the arguments they take.
constexpr u32 kTake = kSlotOne, kOffer = kSlotTwo, kReady = kSlotBare, kWrite = kSlotSend, kSend = kSlotDeliver,
              kDatagram = kSlotPair, kState = kSlotJoin, kSix = kSlotBare, kDrop = 0x524CF0, kBuild = kSlotSessionPair,
              kChainSend = kSlotSend, kChainReceive = kSlotReceive;
constexpr u32 kPeerVtable = 0x608DC8;

// Each table runs over the network set and over the bulk set, which holds
// the same bodies, with the network set chained behind it.
class PumpsTest : public ClientFixture, public ::testing::WithParamInterface<NetSet> {
protected:
    PumpsTest() : ClientFixture(GetParam()) {}
    using Act = std::function<u32(const PcRaceCall&)>;
    std::map<std::pair<u32, u32>, Act> acts;  // (slot, receiver): its answer
    std::vector<std::pair<u32, u32>> order;   // (slot, receiver) of every slot call

    void SetUp() override {
        ClientFixture::SetUp();
        f.block(0x85DEC0, 0x20);
        f.block(0x85EB80, 0x80);
        f.put32(0x85DEB8, kRandomSourceObject);
        f.image32(0x596004, {kRandomBytesThunk});
        f.image32(0x5960FC, {0xFA20000 + 4 * 63});
        f.image32(0x596230, {0xFA10000 + 4 * 14});
        f.module.import_hook = &pump_imports;
        f.stand_in(0x580340, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            platform::GuestHeap heap{0x100000, 0x1000};
            u32 r = 0;
            platform::translated_crt_call(x.memory, heap, c, r);
            return r;
        });
        // The link descriptions' fixed texts.
        f.image(0x60AD58, {'c', 'l', 'o', 's', 'e', 'd', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'o', 'p', 'e', 'n', 0});
        // The chain's stage intervals and limits.
        f.image32(0x6282B8, {bits(2.0f)});
        f.image32(0x6282D4, {bits(5.0f)});
        f.image32(0x6280F0, {bits(0.5f)});
        f.image32(0x5B0068, {bits(0.25f)});
        f.image32(0x6282CC, {bits(100.0f)});
        f.image32(0x628100, {bits(10.0f)});
        f.block(kNetTib, 0x10);
        f.put32(kNetTib, kNetEndOfChain);
        f.module.tib = kNetTib;
        f.image32(0x60822C, {kDeleter});  // the message object's
        f.image32(kPeerVtable, {kDeleter, kDatagram, 0, 0, kState, 0, kSix, kDrop, kBuild});
        f.stand_in(0x523210, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            const u32 block = x.bump(c.args[1] + 4);
            for (u32 i = 0; i < c.args[1]; i += 4) x.put32(block + i, x.u32(c.args[0] + i));
            return block;
        });
        for (const auto& [slot, pops] : std::vector<std::pair<u32, u32>>{{kSlotOne, 4}, {kSlotTwo, 4}, {kSlotBare, 0},
                                                                          {kSlotSend, 12}, {kSlotReceive, 12},
                                                                          {kSlotDeliver, 8}, {kSlotPair, 8},
                                                                          {kSlotJoin, 0}, {kDrop, 0},
                                                                          {kSlotSessionPair, 8}})
            f.stand_in(slot, pops, [this, slot = slot](TranslatedFixture&, const PcRaceCall& c) -> u32 {
                order.push_back({slot, c.ecx});
                const auto it = acts.find({slot, c.ecx});
                return it != acts.end() ? it->second(c) : 0u;
            });
    }
    // A counted object of `bytes` whose vtable holds `slots` (slot 0 the
    // test deleter when 0).
    u32 object(u32 bytes, u32 refs, std::vector<u32> slots = {}) {
        if (slots.empty()) slots.push_back(0);
        if (slots[0] == 0) slots[0] = kDeleter;
        const u32 vtable = f.bump(4 * static_cast<u32>(slots.size()));
        for (u32 i = 0; i < slots.size(); ++i) f.put32(vtable + 4 * i, slots[i]);
        const u32 o = f.bump(bytes);
        f.put32(o, vtable);
        f.put32(o + 4, refs);
        return o;
    }
    u32 refs(u32 o) const { return f.u32(o + 4); }
    u32 calls(u32 slot, u32 receiver) const {
        u32 n = 0;
        for (const auto& c : order) n += c.first == slot && c.second == receiver;
        return n;
    }
    std::vector<u32> lines(u32 place) const {
        std::vector<u32> out;
        for (const NetLog& l : logs)
            if (l.site[0] == place) out.push_back(l.site[2]);
        return out;
    }
    // A pointer list {data, capacity, count} holding `words`.
    void list(u32 at, const std::vector<u32>& words) {
        const u32 data = f.bump(4 * static_cast<u32>(words.size()) + 4);
        for (u32 i = 0; i < words.size(); ++i) f.put32(data + 4 * i, words[i]);
        f.put32(at, data);
        f.put32(at + 4, static_cast<u32>(words.size()));
        f.put32(at + 8, static_cast<u32>(words.size()));
    }
};

// ---- Task manager --------------------------------------------------------------

TEST_P(PumpsTest, TaskManagerBuiltAndRegistered) {
    const u32 owner = f.bump(12), other = f.bump(68);
    list(owner, {other});
    const u32 t = f.bump(68);
    for (u32 o = 0; o < 68; o += 4) f.put32(t + o, 0xAAAAAAAA);
    const FreshFill fill;
    const auto diff = GuestDiff::writable(f.memory);
    const auto r = f.run(0x533510, t, {owner});
    EXPECT_EQ(r.eax, t);
    EXPECT_EQ(r.removed, 4u);
    // The final vtables, six empty words, the entry map at +36 (empty, four
    // buckets at the load 0.75, a threshold of three, its heads: every byte
    // of their block written 0), the enabled byte, the owner; +56 and the
    // bytes beside +60 not written. The owner's list grown to two (a block
    // of 8), registered after the one there (the exception record
    // unlinked: the thread block as it was).
    const u32 heads = f.u32(t + 52), grown = f.u32(owner);
    ASSERT_NE(heads, 0u);
    EXPECT_TRUE(diff.wrote(GuestWrites()
                               .u32(t, 0x5ECD44)
                               .u32(t + 4, 0x5ECD3C)
                               .u32(t + 8, 0x5ECD28)
                               .bytes(t + 12, std::vector<u8>(28, 0))
                               .u32(t + 40, 4)
                               .f32(t + 44, 0.75f)
                               .u32(t + 48, 3)
                               .u32(t + 52, heads)
                               .u8(t + 60, 1)
                               .u32(t + 64, owner)
                               .u32(owner, grown)
                               .u32(owner + 4, 2)
                               .u32(owner + 8, 2)
                               .u32(grown, other)
                               .u32(grown + 4, t)
                               .bytes(grown + 8, std::vector<u8>(8, FreshFill::kFill))));
    // The base part alone; the count word after it is not its own.
    const u32 b = f.bump(8);
    f.put32(b + 4, 0xA5A5A5A5);
    const auto base = GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x534540, b, {}).eax, b);
    EXPECT_TRUE(base.wrote(GuestWrites().u32(b, 0x5ECF20)));
}

// The dispatch: a source giving `messages`, managers A, B, C answering
// `takes`; who was offered which message, and the counts after.
TEST_P(PumpsTest, DispatchOffersEachMessageInRegistrationOrder) {
    struct Case {
        const char* what;
        u32 messages, managers;
        std::vector<bool> takes;  // per manager
        std::vector<u32> offered;  // manager index per offer, in order
        u32 source_refs;           // the source's count before (the by-value one included)
    };
    const Case cases[] = {
        {"no message", 0, 3, {false, false, false}, {}, 2},
        {"B takes", 2, 3, {false, true, false}, {0, 1, 0, 1}, 2},
        {"nobody takes", 1, 3, {false, false, false}, {0, 1, 2}, 2},
        {"two, the first declining", 1, 2, {false, true}, {0, 1}, 2},
        {"no managers", 2, 0, {}, {}, 2},
        {"the last reference", 1, 1, {true}, {0}, 1},
    };
    for (const Case& c : cases) {
        order.clear();
        acts.clear();
        deleted.clear();
        const u32 source = object(16, c.source_refs, {0, 0, 0, kTake});
        std::vector<u32> managers, messages;
        for (u32 i = 0; i < c.managers; ++i) managers.push_back(object(68, 1, {0, kOffer}));
        for (u32 i = 0; i < c.messages; ++i) messages.push_back(object(20, 1));
        const u32 tasks = f.bump(12);
        list(tasks, managers);
        u32 given = 0;
        acts[{kTake, source}] = [&](const PcRaceCall& call) -> u32 {
            if (given == messages.size()) return 0;
            // The slot keeps what it was given: the old message let go.
            const u32 old = f.u32(call.args[0]);
            if (old != 0) f.put32(old + 4, f.u32(old + 4) - 1);
            f.put32(call.args[0], messages[given]);
            f.put32(messages[given] + 4, f.u32(messages[given] + 4) + 1);
            ++given;
            return 1;
        };
        std::vector<u32> offered;
        for (u32 i = 0; i < c.managers; ++i)
            acts[{kOffer, managers[i]}] = [&, i](const PcRaceCall& call) -> u32 {
                offered.push_back(i);
                EXPECT_EQ(f.u32(call.args[0]), source) << c.what;
                EXPECT_EQ(refs(source), c.source_refs + 1) << c.what;  // the pair's own
                return c.takes[i] ? 1 : 0;
            };
        const auto diff = GuestDiff::writable(f.memory);
        const auto r = f.run(0x533F60, tasks, {source});
        EXPECT_EQ(r.removed, 4u) << c.what;
        EXPECT_EQ(offered, c.offered) << c.what;
        EXPECT_EQ(calls(kTake, source), c.messages + 1) << c.what;
        if (c.source_refs == 1) {
            EXPECT_EQ(deleted, std::vector<u32>{source}) << c.what;
        }
        // The by-value source let go (the deleter's mark at its last); every
        // message's count, the managers' and the list as they were.
        EXPECT_TRUE(diff.wrote(GuestWrites().u32(source + 4, c.source_refs == 1 ? 0xDDDD : c.source_refs - 1)))
            << c.what;
    }
}

TEST_P(PumpsTest, MessagePairHoldsOneOfEach) {
    const u32 source = object(16, 2), message = object(20, 1), pair = f.bump(8);
    // The pair's two words; every count ends where it was.
    const auto made = GuestDiff::writable(f.memory);
    const auto r = f.run(0x55E1C0, pair, {source, message});
    EXPECT_TRUE(made.wrote(GuestWrites().u32(pair, source).u32(pair + 4, message)));
    EXPECT_EQ(r.removed, 8u);
    EXPECT_EQ(r.eax, pair);
    // The by-value ones used up, the pair's taken: the counts as they were.
    EXPECT_EQ(refs(source), 2u);
    EXPECT_EQ(refs(message), 1u);
    // The message at its last reference deleted (the deleter marks it) and
    // its word cleared; the source's count one less, its word kept.
    const auto destroyed = GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x55E250, pair, {}).removed, 0u);
    EXPECT_TRUE(destroyed.wrote(GuestWrites().u32(message + 4, 0xDDDD).u32(pair + 4, 0).u32(source + 4, 1)));
    EXPECT_EQ(deleted, std::vector<u32>{message});
    EXPECT_EQ(f.u32(pair + 4), 0u);  // the destroyed message's word cleared
    EXPECT_EQ(f.u32(pair), source);  // the source lives on
    EXPECT_EQ(refs(source), 1u);
    // Both at their last reference: the second word goes first, each word
    // cleared.
    deleted.clear();
    const u32 last_source = object(16, 1), last_message = object(20, 1), last = f.bump(8);
    f.put32(last, last_source);
    f.put32(last + 4, last_message);
    const auto both = GuestDiff::writable(f.memory);
    f.run(0x55E250, last, {});
    EXPECT_TRUE(both.wrote(
        GuestWrites().u32(last_message + 4, 0xDDDD).u32(last_source + 4, 0xDDDD).u32(last, 0).u32(last + 4, 0)));
    EXPECT_EQ(deleted, (std::vector<u32>{last_message, last_source}));
    EXPECT_EQ(f.u32(last), 0u);
    EXPECT_EQ(f.u32(last + 4), 0u);
}

// ---- Pump entry accessors ---------------------------------------------------------

TEST_P(PumpsTest, AccessorsAndKeyHash) {
    // The counted-reference getters: words +0, +8 and +16.
    // Counts that fill more than their low byte.
    const u32 held = f.bump(20), out = f.bump(4);
    const u32 objects[3] = {object(8, 0x1FF), object(8, 0x1FF), object(8, 0x1FF)};
    f.put32(held, objects[0]);
    f.put32(held + 8, objects[1]);
    f.put32(held + 16, objects[2]);
    const u32 getters[3] = {0x534420, 0x534500, 0x534520};
    for (u32 i = 0; i < 3; ++i) {
        const auto diff = GuestDiff::writable(f.memory);
        const auto r = f.run(getters[i], held, {out});
        EXPECT_EQ(r.eax, out);
        EXPECT_EQ(r.removed, 4u);
        EXPECT_TRUE(diff.wrote(GuestWrites().u32(out, objects[i]).u32(objects[i] + 4, 0x200))) << i;
    }
    f.put32(held + 8, 0);
    const auto none = GuestDiff::writable(f.memory);
    f.run(0x534500, held, {out});
    EXPECT_TRUE(none.wrote(GuestWrites().u32(out, 0)));
    // The byte getters: al, the upper bytes of eax kept.
    const u32 entry = f.bump(20);
    for (u32 o : {13u, 14u, 16u, 17u}) f.put8(entry + o, static_cast<std::uint8_t>(0xC0 + o));
    const std::pair<u32, u32> bytes[] = {{0x5344C0, 13}, {0x5344D0, 14}, {0x5344E0, 16}, {0x5344F0, 17}};
    for (const auto& [routine, offset] : bytes) {
        const auto diff = GuestDiff::writable(f.memory);
        const auto r = f.run(routine, entry, {}, 0x12345600);
        EXPECT_TRUE(diff.wrote(GuestWrites())) << std::hex << routine;
        EXPECT_EQ(r.eax, 0x12345600u | (0xC0 + offset)) << std::hex << routine;
        EXPECT_EQ(r.removed, 0u);
    }
    // Only AL changes: 0x1FF with the byte 5 reads 0x105.
    f.put8(entry + 14, 0x05);
    EXPECT_EQ(f.run(0x5344D0, entry, {}, 0x1FF).eax, 0x105u);
    // The key hash wraps at 32 bits; the key's object keeps its count.
    struct Hash {
        u32 word;
        std::uint8_t byte;
        u32 hash;
    };
    for (const Hash& h : {Hash{0xFFFFFFFF, 1, 0}, Hash{0xFFFFFFFF, 2, 1}, Hash{0x100, 0x7F, 0x17F}, Hash{0, 0, 0}}) {
        const u32 key_object = object(32, 1), key = f.bump(8);
        f.put32(key_object + 28, h.word);
        f.put32(key, key_object);
        f.put8(key + 4, h.byte);
        const auto diff = GuestDiff::writable(f.memory);
        const auto r = f.run(0x534440, 0x0BADF00D, {key});
        EXPECT_EQ(r.eax, h.hash);
        EXPECT_EQ(r.removed, 4u);
        EXPECT_TRUE(diff.wrote(GuestWrites())) << "the key's object keeps its count";
    }
    // The element access: an index at the count is logged and refused.
    const u32 pointers = f.bump(12);
    list(pointers, {7, 8});
    const auto accessed = GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x531AA0, pointers, {1}).eax, f.u32(pointers) + 4);
    EXPECT_TRUE(logs.empty());
    EXPECT_ANY_THROW(f.run(0x531AA0, pointers, {2}));
    EXPECT_TRUE(accessed.wrote(GuestWrites()));
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].site[2], 104u);
    EXPECT_EQ(logs[0].format, 0x627D5Cu);
    const auto a = f.run(0x55A950, held, {});
    EXPECT_EQ(a.eax, f.u32(held + 92));
    EXPECT_EQ(f.run(0x55A940, held, {}).eax, held + 16);
}

// ---- Listener check and entry messages ----------------------------------------------

class EntryTest : public PumpsTest {
protected:
    u32 manager = 0;
    void SetUp() override {
        PumpsTest::SetUp();
        reset();
    }
    // A fresh manager, no slot answers, nothing recorded.
    void reset() {
        acts.clear();
        order.clear();
        deleted.clear();
        manager = f.bump(68);
        f.put32(manager + 8, 0x5ECD28);
        f.run(0x531C10, manager + 36, {4, bits(0.75f)});
        f.put8(manager + 60, 1);
    }
    // A connection whose listener array holds `listeners`.
    u32 connection(const std::vector<u32>& listeners = {}) {
        const u32 c = object(312, 1, {0, 0, kSend});
        list(c + 80, listeners);
        return c;
    }
    std::vector<u32> listeners(u32 c) const {
        std::vector<u32> out;
        for (u32 i = 0; i < f.u32(c + 88); ++i) out.push_back(f.u32(f.u32(c + 80) + 4 * i));
        return out;
    }
    u32 entry(u32 link, std::uint8_t tag = 0x5A) {
        const u32 e = object(20, 1, {0, kReady, kWrite});
        f.put32(e + 8, link);
        f.put8(e + 14, tag);
        f.put8(e + 13, 0x33);
        return e;
    }
    // An entry-map value whose +16 is `link`, at the head of bucket `b`.
    void map_value(u32 link, u32 b, std::uint8_t key_byte) {
        const u32 value = object(20, 1), key = object(32, 1), node = f.bump(16);
        f.put32(value + 16, link);
        f.put32(key + 28, b);
        f.put32(node, value);
        f.put32(node + 4, key);
        f.put8(node + 8, key_byte);
        const u32 head = f.u32(manager + 52) + 4 * b;
        f.put32(node + 12, f.u32(head));
        f.put32(head, node);
        f.put32(manager + 36, f.u32(manager + 36) + 1);
    }
};

TEST_P(EntryTest, ListenerAttachedOnlyWhereNothingWorksOverTheConnection) {
    // The manager's listener address, filled in per case.
    constexpr u32 me = 0xFFFF0001;
    struct Case {
        const char* what;
        int user;  // -1 none, 0 an entry of the list, 1 a map value in a chain, 2 a map value in the last bucket
        u8 attach;
        std::vector<u32> before, after;
        // The room of the storage a full array moves to (0: it stays), and
        // the words its storage holds after the call (a removal's moves
        // leave the last words behind).
        u32 room;
        std::vector<u32> storage;
    };
    const Case cases[] = {
        {"attach", -1, 1, {0x10}, {0x10, me}, 2, {0x10, me}},
        {"attach again", -1, 1, {me}, {me, me}, 2, {me, me}},
        {"detach every copy", -1, 0, {me, 0x10, me, me}, {0x10}, 0, {0x10, me, me, me}},
        {"used by an entry", 0, 0, {me}, {me}, 0, {me}},
        {"used by a map value", 1, 0, {me}, {me}, 0, {me}},
        {"used by the last bucket's value", 2, 1, {}, {}, 0, {}},
    };
    for (const Case& c : cases) {
        reset();
        const auto mine = [this](std::vector<u32> v) {
            for (u32& w : v)
                if (w == me) w = manager + 8;
            return v;
        };
        const u32 conn = connection(mine(c.before));
        if (c.user == 0) list(manager + 24, {entry(object(8, 1)), entry(conn)});
        if (c.user == 1) {
            map_value(object(8, 1), 1, 0);
            map_value(conn, 1, 0);
            map_value(object(8, 1), 1, 0);
        }
        if (c.user == 2) {
            map_value(object(8, 1), 0, 0);
            map_value(conn, 3, 0);
        }
        f.put32(conn + 4, 2);
        // The by-value reference let go; the listener array's words as the
        // case leaves them, in the storage it stays in or moves to.
        GuestWrites want;
        want.u32(conn + 4, 1);
        u32 storage = f.u32(conn + 80);
        if (c.room != 0) {
            storage = f.heap_next;
            fill_block_to_come(storage, 4 * c.room);
            want.u32(conn + 80, storage).u32(conn + 84, c.room);
        }
        for (u32 i = 0; i < c.storage.size(); ++i)
            if (f.u32(storage + 4 * i) != mine(c.storage)[i]) want.u32(storage + 4 * i, mine(c.storage)[i]);
        if (c.after.size() != c.before.size()) want.u32(conn + 88, static_cast<u32>(c.after.size()));
        const auto diff = GuestDiff::writable(f.memory);
        const auto r = f.run(0x531CE0, manager, {conn, c.attach});
        EXPECT_TRUE(diff.wrote(want)) << c.what;
        EXPECT_EQ(r.removed, 8u) << c.what;
        EXPECT_EQ(listeners(conn), mine(c.after)) << c.what;
        EXPECT_EQ(refs(conn), 1u) << c.what;  // the by-value one let go
    }
}

// A chain of map values whose last node points back to its first is refused
// by its text: no listener attached, no reference kept or let go.
TEST_P(EntryTest, AValueChainThatMeetsItselfIsRefusedAndAttachesNothing) {
    for (const std::uint8_t attach : {std::uint8_t{1}, std::uint8_t{0}}) {
        SCOPED_TRACE(attach);
        reset();
        const u32 conn = connection({manager + 8});
        for (int i = 0; i < 3; ++i) map_value(object(8, 1), 1, 0);
        const u32 head = f.u32(f.u32(manager + 52) + 4);
        u32 last = head;
        std::vector<u32> values;
        for (;; last = f.u32(last + 12)) {
            values.push_back(f.u32(last));
            if (f.u32(last + 12) == 0) break;
        }
        f.put32(last + 12, head);
        f.put32(conn + 4, 2);
        const std::vector<std::uint8_t> before = f.read(conn, 312);
        const std::vector<u32> listening = listeners(conn);
        const auto diff = GuestDiff::writable(f.memory);
        EXPECT_NE(test_support::thrown<std::runtime_error>([&] { f.run(0x531CE0, manager, {conn, attach}); })
                      .find("chain holds more nodes than its count"),
                  std::string::npos);
        EXPECT_TRUE(diff.wrote(GuestWrites())) << "refused before any write";
        EXPECT_EQ(f.read(conn, 312), before);
        EXPECT_EQ(listeners(conn), listening);
        for (const u32 v : values) EXPECT_EQ(refs(v), 1u);
    }
}

TEST_P(EntryTest, EntryMessagesCarryTheirKindAndTag) {
    const std::pair<u32, u32> notices[] = {{0x532890, 0xA7}, {0x532A30, 0xA7}, {0x532890, 7}};
    for (const auto& [routine, id] : notices) {
        reset();
        const u32 conn = connection({manager + 8});
        const u32 e = entry(conn, static_cast<u8>(id));
        f.put32(e + 4, 2);  // the caller's and the by-value one
        u32 message = 0;
        std::vector<std::uint8_t> content;
        acts[{kSend, conn}] = [&, routine = routine](const PcRaceCall& c) -> u32 {
            message = c.args[0];
            EXPECT_EQ(c.args[1], 1u);
            EXPECT_EQ(f.u8(message + 8), routine == 0x532890 ? 23u : 24u);
            content = this->content(f.u32(message + 12));
            f.put32(message + 4, f.u32(message + 4) - 1);  // the send keeps nothing
            return 0x101;  // al 1
        };
        // Over the pattern the blocks to come hold: the message (its kind,
        // let go by the send: the deleter marks it) over two untyped
        // streams, the first holding the id byte behind its flag bit (its
        // one-byte storage outgrown into two bytes), the second empty; the
        // listener array, emptied, moved to storage of its room; the
        // entry's by-value reference given back.
        const u32 m = f.heap_next, s1 = m + TranslatedFixture::block_size(20), first = s1 + TranslatedFixture::block_size(36);
        const u32 s2 = first + 16, second = s2 + TranslatedFixture::block_size(36), grown = second + 16, moved = grown + 16;
        fill_block_to_come(m, 0xC0);
        GuestWrites want;
        want.u32(m, 0x60822C).u32(m + 4, 0xDDDD).u8(m + 8, routine == 0x532890 ? 23 : 24).u32(m + 12, s1).u32(m + 16, s2);
        const auto stream_words = [&](u32 at, u32 data, u32 bytes, u32 bits) {
            want.u32(at, 0x5EA4E4).u32(at + 4, 1).u32(at + 8, data).u32(at + 12, bytes).u32(at + 16, bytes);
            want.u32(at + 20, bits).u32(at + 24, bits).u32(at + 28, 1).u8(at + 32, 0).u8(at + 33, 0);
        };
        stream_words(s1, grown, 2, 9);
        want.u8(first, 0).bytes(grown, {static_cast<std::uint8_t>(id << 1), static_cast<std::uint8_t>(id >> 7)});
        stream_words(s2, second, 1, 1);
        want.u8(second, 0);
        want.u32(moved, manager + 8).u32(conn + 80, moved).u32(conn + 88, 0).u32(e + 4, 1);
        const auto diff = GuestDiff::writable(f.memory);
        const auto r = f.run(routine, manager, {e});
        EXPECT_TRUE(diff.wrote(want)) << std::hex << routine << " " << id;
        EXPECT_EQ(r.removed, 4u);
        EXPECT_EQ(r.eax & 0xFF, 1u);
        ASSERT_NE(message, 0u);
        // An untyped stream: the typed flag's bit 0, then the id byte alone.
        std::string id_bits = "0";
        for (u32 b = 0; b < 8; ++b) id_bits += ((id >> b) & 1) ? '1' : '0';
        EXPECT_EQ(bits_of(f.u32(message + 12), 0, 9), id_bits) << id;
        EXPECT_TRUE(listeners(conn).empty());  // detached: no entry of the list uses it
        EXPECT_EQ(refs(e), 1u);
        EXPECT_EQ(refs(conn), 1u);
        EXPECT_NE(std::find(deleted.begin(), deleted.end(), message), deleted.end());
    }
    // A refused message block sends nothing.
    reset();
    const u32 conn = connection();
    const u32 e = entry(conn);
    f.put32(e + 4, 2);
    f.stand_in(kNetAlloc, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0u; });
    EXPECT_EQ(f.run(0x532890, manager, {e}).eax & 0xFF, 0u);
    EXPECT_EQ(calls(kSend, conn), 0u);
    EXPECT_EQ(refs(e), 1u);
}

// ---- Service pump body -------------------------------------------------------------

TEST_P(EntryTest, ServicePumpSendsAtMostOneMessagePerEntry) {
    struct Case {
        const char* what;
        std::uint8_t enabled, ask23, ask24;
        u32 allowance, sent;  // the connection's +92 and its record's +4
        std::uint8_t ready, writes;
        int kind;          // the message sent, 0 none
        int asked;         // whether slot 1 was asked
        u32 budget;        // the payload writer's budget
    };
    const Case cases[] = {
        {"disabled", 0, 1, 1, 5, 1, 1, 1, 0, 0, 0},
        {"both asked: kind 23 only", 1, 1, 1, 5, 1, 1, 1, 23, 0, 0},
        {"kind 24", 1, 0, 1, 5, 1, 1, 1, 24, 0, 0},
        {"k = u", 1, 0, 0, 7, 7, 1, 1, 25, 1, 0},
        {"k < u", 1, 0, 0, 6, 7, 1, 1, 0, 0, 0},
        {"100 against 100", 1, 0, 0, 100, 100, 1, 1, 25, 1, 0},
        {"99 against 100", 1, 0, 0, 99, 100, 1, 1, 0, 0, 0},
        {"5 against 2^32 - 1: unsigned", 1, 0, 0, 5, 0xFFFFFFFF, 1, 1, 0, 0, 0},
        {"0x80000000 against 1", 1, 0, 0, 0x80000000, 1, 1, 1, 25, 1, 0x7FFFFFFF},
        {"not ready", 1, 0, 0, 9, 1, 0, 1, 0, 1, 0},
        {"nothing written", 1, 0, 0, 9, 1, 1, 0, 0, 1, 8},
    };
    for (const Case& c : cases) {
        reset();
        f.put8(manager + 60, c.enabled);
        const u32 conn = connection();
        f.put32(conn + 92, c.allowance);
        f.put32(conn + 20, c.sent);
        const u32 e = entry(conn, 0x42);
        f.put8(e + 16, c.ask23);
        f.put8(e + 17, c.ask24);
        list(manager + 24, {e});
        int kind = 0;
        u32 budget = 0xFFFF, option = 0;
        acts[{kReady, e}] = [&](const PcRaceCall&) { return 0x700u | c.ready; };
        acts[{kWrite, e}] = [&](const PcRaceCall& call) -> u32 {
            budget = call.args[2];
            for (u32 i = 0; i < 2; ++i) f.put32(call.args[i] + 4, f.u32(call.args[i] + 4) - 1);
            return c.writes;
        };
        acts[{kSend, conn}] = [&](const PcRaceCall& call) -> u32 {
            kind = f.u8(call.args[0] + 8);
            option = call.args[1] & 0xFF;
            f.put32(call.args[0] + 4, f.u32(call.args[0] + 4) - 1);
            return 1;
        };
        const u32 made = static_cast<u32>(f.calls_to(kNetAlloc).size());
        EXPECT_EQ(f.run(0x532EE0, manager, {}).removed, 0u) << c.what;
        EXPECT_EQ(kind, c.kind) << c.what;
        EXPECT_EQ(calls(kReady, e), static_cast<u32>(c.asked)) << c.what;
        if (c.asked && c.ready) { EXPECT_EQ(budget, c.budget) << c.what; }
        if (c.kind == 25) { EXPECT_EQ(option, 0x33u) << c.what; }
        if (c.kind == 23 || c.kind == 24) { EXPECT_EQ(option, 1u) << c.what; }
        // Entries not asked, or not ready, cost no message.
        if (!(c.asked && c.ready) && c.kind == 0) { EXPECT_EQ(f.calls_to(kNetAlloc).size(), made) << c.what; }
        EXPECT_EQ(refs(e), 1u) << c.what;
        EXPECT_EQ(refs(conn), 1u) << c.what;
        EXPECT_EQ(f.u8(e + 16), c.ask23) << c.what;  // the requests stay
    }
}

TEST_P(EntryTest, EntriesAddedDuringTheWalkAreServed) {
    const u32 conn = connection();
    f.put32(conn + 92, 10);
    const u32 first = entry(conn), second = entry(conn);
    list(manager + 24, {first});
    // The first entry's readiness query appends the second.
    acts[{kReady, first}] = [&](const PcRaceCall&) {
        const u32 data = f.bump(8);
        f.put32(data, first);
        f.put32(data + 4, second);
        f.put32(manager + 24, data);
        f.put32(manager + 28, 2);
        f.put32(manager + 32, 2);
        return 0u;
    };
    f.run(0x532EE0, manager, {});
    EXPECT_EQ(calls(kReady, first), 1u);
    EXPECT_EQ(calls(kReady, second), 1u);
}

// ---- Connection manager --------------------------------------------------------------

class ManagerTest : public PumpsTest {
protected:
    u32 manager = 0;
    std::deque<std::pair<int, u32>> script;  // receive answers: length or status, and the sender
    std::vector<std::vector<std::uint8_t>> sent;
    void SetUp() override {
        PumpsTest::SetUp();
        // The shared registry made already.
        f.put32(0x85EBA8, f.bump(28));
        // A manager as the start-up builds it, over a socket nobody reads
        // and no servers; its chain's send and receive are test slots.
        const u32 servers = f.bump(12), socket = object(16, 1);
        manager = f.bump(480);
        f.run(0x55DCB0, manager, {socket, 0, 0, 0, servers});
        const u32 vtable = f.bump(20);
        f.put32(vtable + 12, kChainSend);
        f.put32(vtable + 16, kChainReceive);
        f.put32(manager, vtable);
        logs.clear();
        acts[{kChainReceive, manager}] = [this](const PcRaceCall& c) -> u32 {
            if (script.empty()) return 0xFFFFFFFE;  // -2: no more
            const auto [n, sender] = script.front();
            script.pop_front();
            if (sender != 0) {
                const u32 old = f.u32(c.args[0]);
                if (old != 0) f.put32(old + 4, f.u32(old + 4) - 1);
                f.put32(c.args[0], sender);
                f.put32(sender + 4, f.u32(sender + 4) + 1);
            }
            if (n > 0) f.write(c.args[1], std::vector<std::uint8_t>(static_cast<std::size_t>(n), 0xD7));
            return static_cast<u32>(n);
        };
        acts[{kChainSend, manager}] = [this](const PcRaceCall& c) -> u32 {
            sent.push_back(f.read(c.args[1], c.args[2]));
            return c.args[2];
        };
    }
    // A peer address (a link) of key `key` in state `state`.
    u32 peer(u32 key, u32 state = 0) {
        const u32 p = object(40, 1);
        f.put32(p + 8, state);
        f.put32(p + 0x0C, 0x0900000A);
        f.put32(p + 0x20, key);
        return p;
    }
    // A registered connection: its ready object, peer address and +108.
    u32 registered(u32 key, bool ready, u32 opened = 1, u32 state = 0) {
        const u32 c = object(312, 1, {0, kDatagram, 0, 0, kState, 0, kSix, kDrop, kBuild});
        const u32 flag = object(40, 1);
        f.put8(flag + 32, ready ? 1 : 0);
        f.put32(c + 8, flag);
        f.put32(c + 12, peer(key, state));
        f.put32(c + 108, opened);
        const u32 k = f.bump(4), v = f.bump(4);
        f.put32(k, f.u32(c + 12));
        f.put32(v, c);
        f.run(0x55D010, manager + 444, {k, v});
        f.put32(c + 4, 1);  // the map's alone
        f.put32(f.u32(c + 12) + 4, 1);
        return c;
    }
};

TEST_P(ManagerTest, ConstructedWithTheEndpointKeptTwice) {
    const u32 chain_socket = object(16, 1), servers = f.bump(12);
    const u32 block = f.bump(480), old = object(16, 1);
    f.put32(f.u32(0x85EBA8), old);
    for (const bool with : {true, false}) {
        const u32 endpoint = with ? object(40, 2) : 0;
        const auto r = f.run(0x55DCB0, block, {chain_socket, endpoint, 0x1234, 0x5678, servers});
        EXPECT_EQ(r.eax, block);
        EXPECT_EQ(r.removed, 20u);
        EXPECT_EQ(f.u32(block), 0x60B3C4u);
        EXPECT_EQ(f.u32(block + 4), chain_socket);
        EXPECT_EQ(f.u32(block + 432), 0x1234u);
        EXPECT_EQ(f.u32(block + 436), 0x5678u);
        EXPECT_EQ(f.u32(block + 440), endpoint);
        EXPECT_EQ(f.u32(block + 448), 4u);
        for (u32 o : {444u, 464u, 468u, 472u, 476u}) EXPECT_EQ(f.u32(block + o), 0u) << o;
        EXPECT_EQ(f.u32(f.u32(0x85EBA8)), endpoint);
        // The caller's one for the call used up: the manager's and the
        // registry's remain.
        if (with) { EXPECT_EQ(refs(endpoint), 3u); }
    }
    EXPECT_EQ(refs(old), 0xDDDDu);  // the registry's old object let go
}

TEST_P(ManagerTest, PerConnectionCallsWalkEveryBucketAndChain) {
    // Keys 3 and 7 share the last bucket; key 1 is alone in bucket 1.
    const u32 a = registered(1, false), b = registered(3, false), c = registered(7, false);
    const auto walked = GuestDiff::writable(f.memory);
    f.run(0x55CB40, manager, {});
    EXPECT_TRUE(walked.wrote(GuestWrites())) << "each connection's reference for its call given back";
    std::vector<u32> told;
    for (const auto& [slot, receiver] : order)
        if (slot == kSix) told.push_back(receiver);
    EXPECT_EQ(told, (std::vector<u32>{a, c, b}));  // bucket 1, then bucket 3's chain from its head
    EXPECT_EQ(lines(0x6083B8), std::vector<u32>{141});
    EXPECT_EQ(f.u32(manager + 444), 3u);
    for (const u32 x : {a, b, c}) EXPECT_EQ(refs(x), 1u);
    order.clear();
    logs.clear();
    // The map emptied: its count and the heads of its two buckets; each
    // node's address and connection let go (the deleter's marks) and both
    // its words cleared, its link left.
    const u32 map = manager + 444;
    GuestWrites emptied;
    emptied.u32(map, 0);
    for (u32 i = 0; i < f.u32(map + 4); ++i) {
        const u32 head = f.u32(map + 16) + 4 * i;
        if (f.u32(head) != 0) emptied.u32(head, 0);
        for (u32 node = f.u32(head); node != 0; node = f.u32(node + 8))
            emptied.u32(node, 0).u32(node + 4, 0).u32(f.u32(node) + 4, 0xDDDD).u32(f.u32(node + 4) + 4, 0xDDDD);
    }
    const auto cleared = GuestDiff::writable(f.memory);
    f.run(0x55D9E0, manager, {});
    EXPECT_EQ(calls(kDrop, a) + calls(kDrop, b) + calls(kDrop, c), 3u);
    EXPECT_EQ(deleted.size(), 6u);  // each connection and its address, the map's references gone
    EXPECT_TRUE(cleared.wrote(emptied));
    EXPECT_EQ(lines(0x6083B8), std::vector<u32>{122});
    // An empty map: logged, emptied all the same.
    logs.clear();
    const auto empty = GuestDiff::writable(f.memory);
    f.run(0x55D9E0, manager, {});
    EXPECT_EQ(lines(0x6083B8), std::vector<u32>{122});
    EXPECT_TRUE(empty.wrote(GuestWrites()));
}

// The intake: what the receive gives, what is reported and registered.
TEST_P(ManagerTest, IntakeReportsOneConnectionACall) {
    const u32 report = f.bump(4);
    // Nothing to read, nothing in the map: 0, the report slot untouched
    // (a word of its own in it, so a write shows) and nothing else written.
    f.put32(report, 0xA5A5A5A5);
    const auto idle_call = GuestDiff::writable(f.memory);
    auto r = f.run(0x55D1F0, manager, {report});
    EXPECT_EQ(r.eax & 0xFF, 0u);
    EXPECT_EQ(r.removed, 4u);
    EXPECT_TRUE(idle_call.wrote(GuestWrites()));
    f.put32(report, 0);
    // A ready connection (and one not ready before it): reported, with the
    // report's own reference; again, nothing more.
    registered(1, false);
    const u32 ready = registered(2, true);
    for (int i = 0; i < 2; ++i) {
        const auto diff = GuestDiff::writable(f.memory);
        r = f.run(0x55D1F0, manager, {report});
        EXPECT_EQ(r.eax & 0xFF, 1u);
        EXPECT_TRUE(diff.wrote(i == 0 ? GuestWrites().u32(report, ready).u32(ready + 4, 2) : GuestWrites())) << i;
    }
    // A known peer with two datagrams: each call passes one and reports it.
    const u32 known = f.u32(ready + 12);
    script = {{5, known}, {9, known}};
    std::vector<u32> lengths;
    acts[{kDatagram, ready}] = [&](const PcRaceCall& c) {
        lengths.push_back(c.args[1]);
        return 0u;
    };
    f.run(0x55D1F0, manager, {report});
    f.run(0x55D1F0, manager, {report});
    EXPECT_EQ(lengths, (std::vector<u32>{5, 9}));
    EXPECT_EQ(refs(ready), 2u);
    EXPECT_EQ(refs(known), 1u);  // the sender slot's let go
    // Statuses -6 and 0, then -5 for a sender without a connection, then a
    // datagram from the known peer: all read in one call.
    const u32 stranger = peer(40);
    script = {{-6, 0}, {0, 0}, {-5, stranger}, {3, known}};
    logs.clear();
    f.put32(report, 0);
    f.put32(ready + 4, 1);
    r = f.run(0x55D1F0, manager, {report});
    EXPECT_EQ(r.eax & 0xFF, 1u);
    EXPECT_EQ(lengths.back(), 3u);
    EXPECT_EQ(lines(0x6083B8), (std::vector<u32>{321, 309}));
    EXPECT_EQ(calls(kDrop, ready), 0u);
    EXPECT_EQ(refs(stranger), 1u);
    // -6 three times, each logged, then the known peer's datagram in the
    // same call.
    script = {{-6, 0}, {-6, 0}, {-6, 0}, {7, known}};
    logs.clear();
    f.put32(report, 0);
    f.put32(ready + 4, 1);
    r = f.run(0x55D1F0, manager, {report});
    EXPECT_EQ(r.eax & 0xFF, 1u);
    EXPECT_EQ(lengths.back(), 7u);
    EXPECT_EQ(lines(0x6083B8), (std::vector<u32>{321, 321, 321}));
    EXPECT_TRUE(script.empty());
    EXPECT_EQ(f.u32(report), ready);
    // The stopping statuses, each with its log or none.
    const std::pair<int, std::vector<u32>> stops[] = {{-1, {332}}, {-2, {}}, {-3, {332}}, {-4, {332}}, {-7, {332}},
                                                      {-8, {}},    {-9, {}}, {-10, {332}}};
    f.put32(ready + 108, 0);  // no longer reportable by the scan
    for (const auto& [status, logged] : stops) {
        script = {{status, 0}, {4, known}};
        logs.clear();
        r = f.run(0x55D1F0, manager, {report});
        EXPECT_EQ(r.eax & 0xFF, 0u) << status;
        EXPECT_EQ(lines(0x6083B8), logged) << status;
        EXPECT_EQ(script.size(), 1u) << status;  // the datagram behind waits
    }
}

TEST_P(ManagerTest, NewSendersAnswerOnceOrRegister) {
    const u32 report = f.bump(4);
    f.put32(report, 0);
    // Every new connection: its state query answers per `states`, its
    // datagram builder one 6-byte answer, then nothing.
    std::vector<u32> states = {1, 2};
    std::map<u32, u32> built;
    const auto program = [&](u32 connection, u32 state) {
        acts[{kState, connection}] = [state](const PcRaceCall&) { return state; };
        acts[{kBuild, connection}] = [&, connection](const PcRaceCall& c) -> u32 {
            if (built[connection]++ != 0) return 0;
            f.write(c.args[0], {1, 2, 3, 4, 5, 6});
            return 6;
        };
    };
    // The peer connections are built in the next blocks the heap gives: the
    // block is known once it is asked for.
    f.stand_in(kNetAlloc, 0, [&](TranslatedFixture& x, const PcRaceCall& c) {
        const u32 block = x.bump(c.args[0]);
        if (c.args[0] == 312) {
            program(block, states.front());
            states.erase(states.begin());
        }
        return block;
    });
    // Two listeners on the manager, each handed to every new connection.
    const u32 listeners = f.bump(8), heard = object(16, 1), told = object(16, 1);
    f.put32(listeners, heard);
    f.put32(listeners + 4, told);
    f.put32(manager + 468, listeners);
    f.put32(manager + 472, 2);
    f.put32(manager + 476, 2);
    const u32 first = peer(11), second = peer(12);
    script = {{8, first}, {8, second}};
    const auto r = f.run(0x55D1F0, manager, {report});
    EXPECT_EQ(r.eax & 0xFF, 1u);
    // The first never reached state 2: its one answer sent, then destroyed.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
    const u32 registered_one = f.u32(report);
    ASSERT_NE(registered_one, 0u);
    EXPECT_EQ(f.u32(manager + 444), 1u);
    EXPECT_EQ(f.u32(registered_one + 12), second);
    ASSERT_EQ(f.u32(registered_one + 0x50 + 8), 2u);
    EXPECT_EQ(f.u32(f.u32(registered_one + 0x50)), heard);
    EXPECT_EQ(f.u32(f.u32(registered_one + 0x50) + 4), told);
    EXPECT_EQ(refs(registered_one), 2u);  // the map's and the report's
    EXPECT_EQ(deleted.size(), 1u);        // the unregistered one
    EXPECT_EQ(refs(first), 2u);  // the sender slot's let go; the destroyed one's stays (the test deleter)
    EXPECT_EQ(lines(0x6083B8), std::vector<u32>{363});
    // A refused 312-byte block: the datagram is dropped, reading goes on.
    f.stand_in(kNetAlloc, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
        return c.args[0] == 312 ? 0u : x.bump(c.args[0]);
    });
    script = {{8, peer(13)}, {8, f.u32(registered_one + 12)}};
    acts[{kDatagram, registered_one}] = [](const PcRaceCall&) { return 0u; };
    EXPECT_EQ(f.run(0x55D1F0, manager, {report}).eax & 0xFF, 1u);
    EXPECT_TRUE(script.empty());
    EXPECT_EQ(f.u32(manager + 444), 1u);
}

TEST_P(ManagerTest, AFloodEndsTheCallAfter256Receives) {
    const u32 report = f.bump(4);
    f.put32(report, 0);
    const u32 ready = registered(5, true);
    for (int i = 0; i < 300; ++i) script.push_back({0, 0});
    // The datagrams land in the call's frame: the report and the reference
    // it holds are all the call writes.
    const auto diff = GuestDiff::writable(f.memory);
    const auto r = f.run(0x55D1F0, manager, {report});
    EXPECT_TRUE(diff.wrote(GuestWrites().u32(report, ready).u32(ready + 4, 2)));
    EXPECT_EQ(script.size(), 300u - 256u);
    // As on the stop: the ready connection reported by the scan.
    EXPECT_EQ(r.eax & 0xFF, 1u);
    EXPECT_EQ(f.u32(report), ready);
}

// A map whose chains hold more nodes than its entry count (a corrupt
// chain) faults each walk once the count is passed, instead of running on:
// the per-connection calls, the intake's scan and the update.
TEST_P(ManagerTest, MapWalksFaultPastTheEntryCount) {
    f.put32(manager + 0x1A0 + 8, 0);  // the chain's step over no stages
    const u32 report = f.bump(4);
    // Ready but not opened: the intake's scan reports none and walks them all.
    for (const u32 key : {1u, 3u, 7u}) registered(key, true, 0);
    ASSERT_EQ(f.u32(manager + 444), 3u);
    // Each walk is sound at the true count.
    f.run(0x55CB40, manager, {});
    EXPECT_EQ(order.size(), 3u);
    f.put32(report, 0);
    EXPECT_EQ(f.run(0x55D1F0, manager, {report}).eax & 0xFF, 0u);
    f.put32(manager + 444, 1);
    for (const u32 routine : {0x55CB40u, 0x55D1F0u, 0x55DD90u}) {
        order.clear();
        EXPECT_THROW(f.run(routine, manager, {report}), std::runtime_error) << std::hex << routine;
        if (routine == 0x55CB40) { EXPECT_EQ(order.size(), 1u) << "one connection told, then the fault"; }
    }
    EXPECT_EQ(f.u32(report), 0u);
}

// The client pump over this manager: two connections reported by their
// datagrams, the higher first, are handed on in ascending order, each once,
// with every count back where it was.
TEST_P(ManagerTest, ClientPumpHandsConnectionsOnInAscendingOrder) {
    const u32 low = registered(1, false), high = registered(2, false);
    ASSERT_LT(low, high);
    std::vector<u32> taken;
    for (const u32 c : {low, high}) {
        f.put32(f.u32(c) + 12, kTake);  // the next message: none
        acts[{kTake, c}] = [&taken, c](const PcRaceCall&) -> u32 {
            taken.push_back(c);
            return 0;
        };
        acts[{kDatagram, c}] = [](const PcRaceCall&) { return 0u; };
    }
    script = {{4, f.u32(high + 12)}, {4, f.u32(low + 12)}};
    const u32 client = f.bump(200);
    f.put32(client + 76, manager);
    f.put32(client + 160, 2);
    logs.clear();
    EXPECT_EQ(f.run(0x531720, client, {}).removed, 0u);
    EXPECT_TRUE(script.empty());
    EXPECT_EQ(taken, (std::vector<u32>{low, high}));
    for (const u32 c : {low, high}) EXPECT_EQ(refs(c), 1u);
    EXPECT_TRUE(logs.empty());
}

TEST_P(ManagerTest, UpdateSendsDropsAndForgets) {
    // The chain's own step is the set's, over an empty chain: its stages
    // are left out by an empty stage list.
    const u32 stages = manager + 0x1A0;
    f.put32(stages + 8, 0);
    // The sessions' map of the chain, for the link in state 3: one bucket.
    const u32 heads = f.bump(4), session = f.bump(0x60);
    f.put32(manager + 0xE0 + 4, 1);
    f.put32(manager + 0xE0 + 16, heads);
    f.put32(session + 0x38, 3);  // complete: the opening step answers 2
    // Empty: the step alone, AL 1.
    auto r = f.run(0x55DD90, manager, {});
    EXPECT_EQ(r.eax & 0xFF, 1u);
    EXPECT_EQ(r.removed, 0u);
    // Opening connections (link states 0, 1, 2 and 3) and a ready one whose
    // state answers 4.
    const u32 waits = registered(1, false, 1, 1), logs_zero = registered(2, false, 1, 0),
              given_up = registered(3, false, 1, 2), sending = registered(4, false, 1, 3),
              finished = registered(5, true);
    const u32 node = f.bump(16);
    f.put32(node, session);
    f.put32(node + 4, 0x0900000A);
    f.memory.put16(node + 8, 0);
    f.put32(heads, node);
    f.put32(manager + 0xE0, 1);
    f.put32(session + 0x34, f.u32(sending + 12));  // the session's link: established
    u32 pending = 3;
    acts[{kBuild, sending}] = [&](const PcRaceCall& c) -> u32 {
        if (pending == 0) return 0;
        --pending;
        f.write(c.args[0], {9, 9});
        return 2;
    };
    acts[{kState, finished}] = [](const PcRaceCall&) { return 4u; };
    // State 4 as well on the one whose link waits (status 1): not asked, kept.
    acts[{kState, waits}] = [](const PcRaceCall&) { return 4u; };
    logs.clear();
    r = f.run(0x55DD90, manager, {});
    EXPECT_EQ(r.eax & 0xFF, 1u);
    EXPECT_EQ(sent.size(), 3u);                 // all three pending datagrams
    EXPECT_EQ(calls(kBuild, sending), 4u);      // the fourth answered 0
    EXPECT_EQ(calls(kState, given_up), 0u);     // given up without a state query
    EXPECT_EQ(calls(kState, sending), 1u);
    EXPECT_EQ(calls(kState, waits), 0u);
    EXPECT_EQ(lines(0x6083B8), std::vector<u32>{176});
    // Dropped in walk order, then forgotten: the map grew to 8 buckets with
    // its fourth entry, so the given-up one (bucket 3) comes before the
    // finished one (bucket 5).
    std::vector<u32> dropped;
    for (const auto& [slot, receiver] : order)
        if (slot == kDrop) dropped.push_back(receiver);
    EXPECT_EQ(dropped, (std::vector<u32>{given_up, finished}));
    EXPECT_EQ(f.u32(manager + 444), 3u);
    for (const u32 gone : {given_up, finished}) {
        EXPECT_NE(std::find(deleted.begin(), deleted.end(), gone), deleted.end());
    }
    for (const u32 kept : {waits, logs_zero, sending}) EXPECT_EQ(refs(kept), 1u);
}

// ---- Reference set ------------------------------------------------------------------

class SetTest : public PumpsTest {
protected:
    u32 set = 0;
    void SetUp() override {
        PumpsTest::SetUp();
        reset();
    }
    void reset() {
        set = f.bump(40);
        f.put32(set, set + 4);
        f.put32(set + 4, 0);
        f.put32(set + 8, set + 4);
        f.put32(set + 12, set + 4);
        f.put32(set + 16, 1);
        f.put32(set + 20, 0);
    }
    u32 nil() const { return set + 4; }
    // Counted elements labelled 1 to 9, their addresses ascending.
    std::map<u32, u32> label;
    u32 element(u32 n) {
        for (const auto& [at, l] : label)
            if (l == n) return at;
        return 0;
    }
    void make_elements() {
        label.clear();
        for (u32 n = 1; n <= 9; ++n) label[object(8, 1)] = n;
    }
    u8 insert(u32 element) {
        const u32 cell = f.bump(4);
        f.put32(cell, element);
        const auto r = f.run(0x530190, set, {cell});
        EXPECT_EQ(r.removed, 4u);
        return static_cast<u8>(r.eax);
    }
    // The tree as text: (left element:colour right), "." for nil.
    std::string shape(u32 n) const {
        if (n == nil()) return ".";
        const auto l = label.find(f.u32(n));
        const std::string me = (l != label.end() ? std::to_string(l->second) : "?") + (f.u32(n + 12) == 1 ? "b" : "r");
        if (f.u32(n + 4) == nil() && f.u32(n + 8) == nil()) return me;
        return "(" + shape(f.u32(n + 4)) + " " + me + " " + shape(f.u32(n + 8)) + ")";
    }
    std::string shape() const { return shape(f.u32(set)); }
};

TEST_P(SetTest, InsertionsGiveTheBalancedShapes) {
    struct Case {
        const char* what;
        std::vector<u32> values;
        const char* shape;
    };
    const Case cases[] = {
        {"one", {5}, "5b"},
        {"A, B, C", {1, 2, 3}, "(1r 2b 3r)"},
        {"C, B, A", {3, 2, 1}, "(1r 2b 3r)"},
        {"1 to 7", {1, 2, 3, 4, 5, 6, 7}, "(1b 2b (3b 4r (5r 6b 7r)))"},
        {"7 to 1", {7, 6, 5, 4, 3, 2, 1}, "(((1r 2b 3r) 4r 5b) 6b 7b)"},
        // A repeat is refused after the root's red children were made black.
        {"2, 1, 3, 1, 2: the repeats refused", {2, 1, 3}, "(1b 2b 3b)"},
    };
    make_elements();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        for (const u32 v : c.values) EXPECT_EQ(insert(element(v)), 1u) << c.what;
        if (c.values.size() == 3 && c.values[0] == 2) {
            EXPECT_EQ(insert(element(1)), 0u);
            EXPECT_EQ(insert(element(2)), 0u);
        }
        EXPECT_EQ(shape(), c.shape) << c.what;
        EXPECT_EQ(f.u32(set + 20), c.values.size()) << c.what;
        EXPECT_EQ(f.u32(nil() + 12), 1u) << c.what;
        EXPECT_EQ(f.u32(nil()), 0u) << c.what;
    }
}

// The keys are guest addresses compared unsigned: an object past 2^31 sorts
// above every lower one.
TEST_P(SetTest, KeysPastTheSignBitSortAboveTheLowerOnes) {
    constexpr u32 kHigh = 0x90000000;
    f.block(kHigh, 0x40);
    label.clear();
    const u32 low = object(8, 1);
    label[low] = 1;
    for (u32 n = 2; n <= 3; ++n) {
        const u32 o = kHigh + 16 * (n - 2);
        f.put32(o, f.u32(low));
        f.put32(o + 4, 1);
        label[o] = n;
    }
    for (const u32 n : {2u, 1u, 3u}) EXPECT_EQ(insert(element(n)), 1u) << n;
    EXPECT_EQ(shape(), "(1r 2b 3r)");
    reset();
    for (const u32 n : {1u, 2u, 3u}) EXPECT_EQ(insert(element(n)), 1u) << n;
    EXPECT_EQ(shape(), "(1r 2b 3r)");
}

TEST_P(SetTest, ReferencesTakenOnceAndDroppedByTheDestroy) {
    const u32 a = object(8, 1), b = object(8, 1), c = object(8, 1);
    EXPECT_EQ(insert(b), 1u);
    EXPECT_EQ(insert(a), 1u);
    EXPECT_EQ(insert(c), 1u);
    EXPECT_EQ(insert(b), 0u);  // present: nothing taken
    EXPECT_EQ(insert(0), 1u);  // 0 is held without a count
    for (const u32 o : {a, b, c}) EXPECT_EQ(refs(o), 2u);
    EXPECT_EQ(f.u32(set + 20), 4u);
    frees.clear();
    // Each member's reference dropped (none was its last: the handles stay),
    // the nodes freed with their bytes kept, the root back at nil, no count.
    GuestWrites want;
    for (const u32 o : {a, b, c}) want.u32(o + 4, 1);
    want.u32(set, nil()).u32(set + 20, 0);
    const auto diff = GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x5307E0, set, {}).removed, 0u);
    EXPECT_TRUE(diff.wrote(want));
    for (const u32 o : {a, b, c}) EXPECT_EQ(refs(o), 1u);
    EXPECT_EQ(frees.size(), 4u);
    EXPECT_EQ(f.u32(set), nil());
    EXPECT_EQ(f.u32(set + 20), 0u);
    // An empty set: nothing but the root word and the nil node's element.
    const auto empty = GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x5307E0, set, {}).removed, 0u);
    EXPECT_TRUE(empty.wrote(GuestWrites()));
    EXPECT_EQ(frees.size(), 4u);
}

// A tree that meets itself, or reaches a node twice: the insertion of an
// element whose path runs round it, the walk's start and the destroy are
// each refused at the set's count before they write: no colour flipped, no
// node turned, no element held or let go, nothing freed, the count kept.
TEST_P(SetTest, ATreeThatMeetsItselfIsRefusedAtItsCount) {
    struct Case {
        const char* what;
        u32 node, link;     // the node (2, 4 or 6) whose link (4 left, 8 right) is bent
        u32 to;             // to this node
        u32 insert;         // an element whose path runs round it, or 0
        bool start;         // whether the walk's start runs round it
        u32 count = 3;      // the set's count word
    };
    const Case cases[] = {
        {"the leftmost node's left link back to the root", 2, 4, 4, 1, true},
        {"the rightmost node's right link back to the root", 6, 8, 4, 7, false},
        {"the left node's right link to the right node", 2, 8, 6, 0, false},
        // The destroy's walk would stack the root's right link at every lap.
        {"the root's left link to itself under a count of 1000", 4, 4, 4, 1, true, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        make_elements();
        for (const u32 v : {4u, 2u, 6u}) ASSERT_EQ(insert(element(v)), 1u);
        const u32 root = f.u32(set);
        const std::map<u32, u32> nodes = {{4, root}, {2, f.u32(root + 4)}, {6, f.u32(root + 8)}};
        f.put32(nodes.at(c.node) + c.link, nodes.at(c.to));
        f.put32(set + 20, c.count);
        const u32 cell = f.bump(4), walk = f.bump(20);
        f.put32(cell, element(c.insert));
        std::vector<std::pair<u32, std::vector<u32>>> refused;
        if (c.insert != 0) refused.push_back({0x530190u, {cell}});
        if (c.start) refused.push_back({0x531220u, {walk}});
        refused.push_back({0x5307E0u, {}});
        for (const auto& [routine, args] : refused) {
            const std::vector<std::uint8_t> before = f.read(set, 40);
            std::vector<std::vector<std::uint8_t>> held;
            for (const auto& [l, n] : nodes) held.push_back(f.read(n, 16));
            frees.clear();
            f.calls.clear();
            const std::string error = test_support::thrown<std::runtime_error>([&, routine = routine, args = args] { f.run(routine, set, args); });
            EXPECT_NE(error.find("chain holds more nodes than its count"), std::string::npos)
                << std::hex << routine << ": " << error;
            EXPECT_EQ(f.read(set, 40), before) << std::hex << routine;
            std::size_t i = 0;
            for (const auto& [l, n] : nodes) EXPECT_EQ(f.read(n, 16), held[i++]) << std::hex << routine << " node " << l;
            EXPECT_TRUE(frees.empty()) << std::hex << routine;
            EXPECT_TRUE(f.calls_to(kNetAlloc).empty()) << std::hex << routine;
            if (routine == 0x531220) {
                EXPECT_EQ(f.read(walk, 20), std::vector<std::uint8_t>(20, 0));
            }
            for (const u32 v : {2u, 4u, 6u}) EXPECT_EQ(refs(element(v)), 2u) << std::hex << routine << " element " << v;
            if (c.insert != 0) {
                EXPECT_EQ(refs(element(c.insert)), 1u) << std::hex << routine;
            }
        }
    }
}

TEST_P(SetTest, IteratorWalksInAscendingOrder) {
    make_elements();
    for (const u32 v : {4u, 1u, 7u, 3u, 6u, 2u, 5u}) insert(element(v));
    const u32 walk = f.bump(20);
    EXPECT_EQ(f.run(0x531220, set, {walk}).removed, 4u);
    std::vector<u32> seen;
    u32 deepest = 0;
    while (f.u32(walk + 4) != 0) {
        deepest = std::max(deepest, f.u32(walk + 16));
        seen.push_back(label[f.u32(f.run(0x530600, walk, {}).eax)]);
    }
    EXPECT_EQ(seen, (std::vector<u32>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_LE(deepest, 3u);  // no more entries than the tree has levels
    // At the end, and over no set: nothing moves.
    EXPECT_EQ(f.run(0x530600, walk, {}).eax, 0u);
    const u32 none = f.bump(20);
    f.run(0x531220, 0, {none});
    for (u32 o = 0; o < 20; o += 4)
        if (o != 8) { EXPECT_EQ(f.u32(none + o), 0u) << o; }
    EXPECT_EQ(f.calls_to(kNetAlloc).back().args[0], 0u);  // a stack of 0 bytes
    EXPECT_EQ(f.run(0x530600, none, {}).eax, 0u);
    // An empty set: positioned at nothing.
    reset();
    const u32 empty = f.bump(20);
    f.run(0x531220, set, {empty});
    EXPECT_EQ(f.u32(empty + 4), 0u);
    EXPECT_EQ(f.u32(empty + 16), 0u);
}

// A refused node refuses the insertion (AL 0) before the set changes and
// before a reference is taken; a refused stack stops a walk.
TEST_P(SetTest, ARefusedBlockChangesNothing) {
    make_elements();
    for (const u32 v : {4u, 2u, 6u, 1u, 3u}) EXPECT_EQ(insert(element(v)), 1u);
    const std::vector<std::uint8_t> before = f.read(set, 24);
    const std::string tree = shape();
    const u32 walk = f.bump(20), cell = f.bump(4);
    f.put32(cell, element(5));
    f.stand_in(kNetAlloc, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0u; });
    // Nothing taken, linked or counted: the insertion's working cursors
    // alone are written, x run off to nil below 6, its parent p, the root
    // g above it and gg nil (each as it now differs).
    const auto node_of = [&](u32 member) {
        u32 n = f.u32(set);
        while (n != nil() && f.u32(n) != member) n = f.u32(n + (member < f.u32(n) ? 4 : 8));
        return n;
    };
    GuestWrites cursors;
    const u32 at[4] = {nil(), node_of(element(6)), node_of(element(4)), nil()};
    for (u32 i = 0; i < 4; ++i)
        if (f.u32(set + 24 + 4 * i) != at[i]) cursors.u32(set + 24 + 4 * i, at[i]);
    const auto refused = GuestDiff::writable(f.memory);
    const auto r = f.run(0x530190, set, {cell});
    EXPECT_TRUE(refused.wrote(cursors));
    EXPECT_EQ(r.eax & 0xFF, 0u);
    EXPECT_EQ(r.removed, 4u);
    EXPECT_EQ(f.read(set, 24), before);
    EXPECT_EQ(shape(), tree);
    EXPECT_EQ(refs(element(5)), 1u);
    EXPECT_THROW(f.run(0x531220, set, {walk}), std::runtime_error);
    for (const u32 v : {1u, 2u, 3u, 4u, 6u}) EXPECT_EQ(refs(element(v)), 2u) << v;
}

TEST_P(SetTest, StackShrinksAndItsElementAccessIsChecked) {
    struct Case {
        u32 capacity, count, slack, after;
    };
    for (const Case& c : {Case{8, 1, 0, 4}, Case{8, 1, 100, 1}, Case{8, 2, 0, 8}, Case{5, 1, 0, 3}, Case{1, 0, 0, 1}}) {
        // Words of their own in every slot, so the copy into the smaller
        // block shows.
        const u32 stack = f.bump(12), data = f.bump(4 * c.capacity);
        for (u32 i = 0; i < c.capacity; ++i) f.put32(data + 4 * i, 0x100 + i);
        f.put32(stack, data);
        f.put32(stack + 4, c.capacity);
        f.put32(stack + 8, c.count);
        const u32 reallocs = static_cast<u32>(f.calls_to(0x523210).size());
        const auto diff = GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x530090, stack, {c.slack}).removed, 4u);
        const bool shrunk = c.count * 4 < c.capacity;
        EXPECT_EQ(f.calls_to(0x523210).size(), reallocs + (shrunk ? 1u : 0u));
        // The new block with the words that fit and the capacity; the count
        // and the old block as they were.
        GuestWrites moved;
        if (shrunk) {
            const u32 block = f.u32(stack);
            ASSERT_NE(block, data);
            moved.u32(stack, block);
            for (u32 i = 0; i < c.after; ++i) moved.u32(block + 4 * i, 0x100 + i);
        }
        if (c.after != c.capacity) moved.u32(stack + 4, c.after);
        EXPECT_TRUE(diff.wrote(moved)) << c.capacity << "/" << c.count << "/" << c.slack;
    }
    const u32 stack = f.bump(12);
    list(stack, {10, 20});
    const auto accessed = GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x530030, stack, {1}).eax, f.u32(stack) + 4);
    logs.clear();
    EXPECT_ANY_THROW(f.run(0x530030, stack, {2}));
    EXPECT_TRUE(accessed.wrote(GuestWrites()));
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].site[1], 0x5EC648u);
    EXPECT_EQ(logs[0].site[2], 80u);
}

INSTANTIATE_TEST_SUITE_P(Sets, PumpsTest, ::testing::Values(NetSet::network, NetSet::bulk), net_set_name);
INSTANTIATE_TEST_SUITE_P(Sets, EntryTest, ::testing::Values(NetSet::network, NetSet::bulk), net_set_name);
INSTANTIATE_TEST_SUITE_P(Sets, ManagerTest, ::testing::Values(NetSet::network, NetSet::bulk), net_set_name);
INSTANTIATE_TEST_SUITE_P(Sets, SetTest, ::testing::Values(NetSet::network, NetSet::bulk), net_set_name);

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
