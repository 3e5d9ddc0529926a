// The library as the lobby's client reaches it: the stream's type tag check
// beside its bit reads and appends, the session identity records, the
// session reply and the session info's counts, the request sender's
// service-5 requests, the typed reply reader and the handle release, and
// the client's pump and request objects over a scripted connection.
#include <array>
#include <deque>

#include "netlib_client_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace netlib_lobby_client_tests {

using u32 = std::uint32_t;

constexpr u32 kMessageVtable = 0x60822C;
// The scripted objects' slots: the connection's receive (one word) and
// state (none), the submitter's message intake (one word), a reply
// target's read (two words).
constexpr u32 kReceiveSlot = kSlotOne, kStateSlot = kSlotBare, kIntakeSlot = kSlotTwo, kTargetSlot = kSlotPair;

std::string bits_le(std::uint64_t v, u32 n) {
    std::string s;
    for (u32 i = 0; i < n; ++i) s += ((v >> i) & 1) ? '1' : '0';
    return s;
}

class NetlibLobbyClientTest : public ClientFixture {
protected:
    // What the channel's sending connection was handed: service, operation
    // and the message's bits after its header.
    struct Submitted {
        u32 service, operation;
        std::string rest;
        bool carries(const std::string& payload) const {
            return rest.size() >= payload.size() && rest.compare(0, payload.size(), payload) == 0 &&
                   rest.find('1', payload.size()) == std::string::npos;
        }
    };
    std::vector<Submitted> submitted;
    u32 channel = 0;
    // The scripted connection: the messages it still holds, its state, the
    // calls of its receive slot.
    std::deque<u32> waiting;
    u32 state = 2, receives = 0;
    bool endless = false;
    std::vector<u32> intake;                         // messages the submitter took
    std::vector<std::pair<u32, u32>> target_calls;   // (value, stream)
    u32 target_answer = 1;

    void SetUp() override {
        ClientFixture::SetUp();
        f.module.tib = kNetTib;
        f.block(kNetTib, 64);
        f.put32(kNetTib, kNetEndOfChain);
        f.image32(kMessageVtable, {kDeleter});
        f.stand_in(kSlotDeliver, 8, [this](TranslatedFixture& x, const PcRaceCall& c) {
            const u32 m = c.args[0], s = x.u32(m + 12);
            Submitted got{x.u8(m + 8), 0, ""};
            for (u32 i = 0; i < 8 * x.u32(s + 16); ++i) {
                const bool on = (x.u8(x.u32(s + 8) + i / 8) >> (i % 8)) & 1;
                if (i >= 32 && i < 40) got.operation |= u32{on} << (i - 32);
                if (i >= 40) got.rest += on ? '1' : '0';
            }
            submitted.push_back(got);
            return 1u;
        });
        // Receive: the next message assigned to the reference word as a
        // counted assignment (the old one dropped, the new one taken).
        f.stand_in(kReceiveSlot, 4, [this](TranslatedFixture& x, const PcRaceCall& c) -> u32 {
            ++receives;
            if (waiting.empty()) return 0;
            const u32 next = waiting.front();
            if (!endless) waiting.pop_front();
            drop(x.u32(c.args[0]));
            x.put32(c.args[0], next);
            x.put32(next + 4, x.u32(next + 4) + 1);
            return 1;
        });
        f.stand_in(kStateSlot, 0, [this](TranslatedFixture&, const PcRaceCall&) { return state; });
        // The submitter keeps nothing: the reference it is handed is dropped.
        f.stand_in(kIntakeSlot, 4, [this](TranslatedFixture&, const PcRaceCall& c) {
            intake.push_back(c.args[0]);
            drop(c.args[0]);
            return 0u;
        });
        f.stand_in(kTargetSlot, 8, [this](TranslatedFixture&, const PcRaceCall& c) {
            target_calls.push_back({c.args[0], c.args[1]});
            drop(c.args[1]);
            return target_answer;
        });
        channel = new_channel();
    }
    void TearDown() override { EXPECT_EQ(f.u32(kNetTib), kNetEndOfChain) << "fs:[0] restored"; }

    void drop(u32 object) {
        if (object == 0) return;
        const u32 refs = f.u32(object + 4) - 1;
        f.put32(object + 4, refs);
        if (refs == 0) deleted.push_back(object);
    }
    u32 new_channel() {
        const u32 vtable = f.bump(16);
        f.put32(vtable + 8, kSlotDeliver);
        const u32 sender = f.bump(16);
        f.put32(sender, vtable);
        const u32 ch = f.bump(128);
        f.put32(ch + 124, sender);
        return ch;
    }
    u32 object_with(std::initializer_list<std::pair<u32, u32>> slots) {
        const u32 vtable = f.bump(24);
        f.put32(vtable, kDeleter);
        for (const auto& [slot, routine] : slots) f.put32(vtable + 4 * slot, routine);
        const u32 o = f.bump(48);
        f.put32(o, vtable);
        return o;
    }
    // A message of a kind, counted, without a payload.
    u32 message(u32 kind, u32 refs = 0) {
        const u32 m = f.bump(16);
        f.put32(m, kMessageVtable);
        f.put32(m + 4, refs);
        f.put8(m + 8, static_cast<std::uint8_t>(kind));
        return m;
    }
    // A client over the scripted connection, the intake submitter and a
    // dispatcher record.
    u32 client(bool connected = true) {
        const u32 c = f.bump(64);
        f.put32(c + 4, object_with({{1, kIntakeSlot}}));
        f.put32(c + 12, f.bump(20));
        if (connected) f.put32(c + 44, object_with({{3, kReceiveSlot}, {4, kStateSlot}}));
        return c;
    }
    void typed_field(u32 s, u32 tag, std::uint64_t value, u32 bits) {
        f.run(0x523CD0, s, {tag});
        const u32 src = f.bump(8);
        f.put32(src, static_cast<u32>(value));
        f.put32(src + 4, static_cast<u32>(value >> 32));
        f.run(0x5236E0, s, {src, bits});
    }
};

// ---- Bit stream -------------------------------------------------------------------

TEST_F(NetlibLobbyClientTest, AppendsAndReadsBitsLeastSignificantFirst) {
    const u32 s = stream(0, 0);
    EXPECT_EQ(content(s), (std::vector<std::uint8_t>{0x00}));
    write_bits(s, 0b101, 3);
    write_bits(s, 0xFF, 8);
    EXPECT_EQ(content(s), (std::vector<std::uint8_t>{0xFA, 0x0F}));
    EXPECT_EQ(f.u32(s + 24), 12u);
    write_bits(s, 0, 8);
    // Nine bits from bit 5: bits 5..7 of the first byte, six of the next.
    const u32 to = f.bump(4);
    f.put32(to, 0xEEEEEEEE);
    f.put32(s + 28, 5);
    const auto r = f.run(0x523300, s, {to, 9});
    EXPECT_EQ(r.eax & 0xFF, 1u);
    EXPECT_EQ(r.removed, 8u);
    EXPECT_EQ(f.u16(to), 0x007Fu);
    EXPECT_EQ(f.u32(s + 28), 14u);
    // One bit more than the valid bits allow: refused before anything is stored.
    f.put32(to, 0xEEEEEEEE);
    const auto refused = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x523300, s, {to, 7}).eax & 0xFF, 0u);
    EXPECT_TRUE(refused.wrote(test_support::GuestWrites().u8(s + 32, 1))) << "only the failed read marked";
    // Zero bits change nothing, the mark among it.
    const auto read_none = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x523300, s, {to, 0}).eax & 0xFF, 1u);
    EXPECT_TRUE(read_none.wrote(test_support::GuestWrites()));
    const auto written_none = test_support::GuestDiff::writable(f.memory);
    f.run(0x5236E0, s, {to, 0});
    EXPECT_TRUE(written_none.wrote(test_support::GuestWrites()));
    EXPECT_EQ(f.u32(s + 24), 20u);
}

TEST_F(NetlibLobbyClientTest, TypeTagChecks) {
    // The names stand in the routine's frame: read while the log runs.
    std::vector<std::string> names;
    log_watch.seen = [&](TranslatedFixture& x, const PcRaceCall& c) {
        FullLog l{{x.u32(c.args[0]), x.u32(c.args[0] + 4), x.u32(c.args[0] + 8), x.u32(c.args[0] + 12)}, c.args[1], c.args[2], {}};
        full.push_back(l);
        names = {guest_text(c.args[3]), guest_text(c.args[4])};
        return 0u;
    };
    // Untyped: no tag is written and the check reads nothing.
    const u32 plain = stream(0, 0);
    f.run(0x523CD0, plain, {8});
    EXPECT_EQ(f.u32(plain + 24), 1u);
    const auto unread = test_support::GuestDiff::writable(f.memory);
    auto r = f.run(0x523580, plain, {8});
    EXPECT_EQ(r.eax & 0xFF, 1u);
    EXPECT_EQ(r.removed, 4u);
    EXPECT_TRUE(unread.wrote(test_support::GuestWrites()));
    // Typed: the matching tag passes and is consumed.
    const u32 typed = stream(0, 1);
    EXPECT_EQ(content(typed), (std::vector<std::uint8_t>{0x01}));
    typed_field(typed, 3, 0x5A, 8);
    const auto passed = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x523580, typed, {3}).eax & 0xFF, 1u);
    EXPECT_TRUE(passed.wrote(test_support::GuestWrites().u32(typed + 28, 6)));
    EXPECT_TRUE(full.empty());
    // Tag 8 read where tag 3 was written: 0, one log with both names, the
    // position after the tag.
    const u32 other = stream(0, 1);
    typed_field(other, 3, 0x5A, 8);
    const auto mismatched = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x523580, other, {8}).eax & 0xFF, 0u);
    EXPECT_TRUE(mismatched.wrote(test_support::GuestWrites().u32(other + 28, 6))) << "the stream not marked";
    ASSERT_EQ(full.size(), 1u);
    EXPECT_EQ((std::vector<u32>(full[0].site, full[0].site + 4)), (std::vector<u32>{0x5EA4E8, 0x5EA508, 508, 0x5EA554}));
    EXPECT_EQ(full[0].text, 0x5EA55Cu);
    EXPECT_EQ(full[0].format, 0x5EA570u);
    EXPECT_EQ(names, (std::vector<std::string>{"n8", "n3"}));
    // A stream with no tag left: refused, the failed read marked, no log.
    const u32 empty = stream(0, 1);
    const auto spent = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x523580, empty, {3}).eax & 0xFF, 0u);
    EXPECT_TRUE(spent.wrote(test_support::GuestWrites().u8(empty + 32, 1)));
    EXPECT_EQ(full.size(), 1u);
}

// ---- Session identity records, the session reply and the counts --------------------

TEST_F(NetlibLobbyClientTest, IdentityRecordsReplyAndCounts) {
    // Every byte 1 over the zeros of fresh blocks: a byte past either
    // record shows.
    const u32 id = f.bump(8), key = f.bump(16);
    const auto id_made = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x5240C0, id, {}).eax, id);
    EXPECT_TRUE(id_made.wrote(test_support::GuestWrites().bytes(id, std::vector<std::uint8_t>(8, 1))));
    const auto key_made = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x524120, key, {}).eax, key);
    EXPECT_TRUE(key_made.wrote(test_support::GuestWrites().bytes(key, std::vector<std::uint8_t>(16, 1))));
    const u32 reply = f.bump(28);
    f.write(reply, std::vector<std::uint8_t>(28, 0xEE));
    EXPECT_EQ(f.run(0x527370, reply, {}).eax, reply);
    EXPECT_EQ(f.u32(reply), 0x5EB5C8u);
    EXPECT_EQ(f.read(reply + 4, 24), std::vector<std::uint8_t>(24, 0));
    // The reply's id and key as a read leaves them, copied into a session info.
    for (u32 i = 0; i < 24; ++i) f.put8(reply + 4 + i, static_cast<std::uint8_t>(0x10 + i));
    const u32 info = f.bump(40);
    f.write(info, std::vector<std::uint8_t>(40, 0xCC));
    const auto id_copied = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x527490, info, {reply + 4}).removed, 4u);
    EXPECT_TRUE(id_copied.wrote(test_support::GuestWrites().bytes(info + 4, f.read(reply + 4, 8))));
    const auto key_copied = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x5274B0, info, {reply + 12}).removed, 4u);
    EXPECT_TRUE(key_copied.wrote(test_support::GuestWrites().bytes(info + 12, f.read(reply + 12, 16))));
    f.run(0x5272C0, reply, {});
    EXPECT_EQ(f.u32(reply), 0x5EB5C0u);
    // Setters keep the low byte of their word and answer it; each getter
    // reads its own byte.
    struct Count {
        u32 setter, getter, offset;
    };
    const Count counts[] = {{0x5274E0, 0x5274D0, 32}, {0x527520, 0x527510, 33}, {0x527500, 0x5274F0, 34}, {0x527530, 0x527540, 35}};
    f.put32(info + 32, 0xA5A5A5A5);  // so a setter that writes its neighbour shows
    for (const Count& c : counts) {
        const auto set = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(c.setter, info, {0xABCD00 + c.offset});
        EXPECT_EQ(r.eax & 0xFF, c.offset) << std::hex << c.setter;
        EXPECT_EQ(r.removed, 4u);
        EXPECT_TRUE(set.wrote(test_support::GuestWrites().u8(info + c.offset, static_cast<std::uint8_t>(c.offset))))
            << std::hex << c.setter;
    }
    for (const Count& c : counts) EXPECT_EQ(f.run(c.getter, info, {}).eax & 0xFF, c.offset) << std::hex << c.getter;
    // The connection's address array and an address holder's destruction.
    EXPECT_EQ(f.run(0x524380, 0x1000, {}).eax, 0x1008u);
    const u32 holder = f.bump(8);
    f.put32(holder, 0x0A01A8C0);
    f.run(0x432CF0, holder, {});
    EXPECT_EQ(f.u32(holder), 0xDEADBEEFu);
}

// ---- Request sender ----------------------------------------------------------------

TEST_F(NetlibLobbyClientTest, SenderRequests) {
    const std::string head5 = bits_le(3, 5) + bits_le(5, 8);
    const u32 blob = f.bump(8);
    f.write(blob, {1, 2, 3, 4, 5, 6, 7, 8});
    const u32 writer = object_with({{1, kSlotOne}});
    f.stand_in(kSlotOne, 4, [](TranslatedFixture&, const PcRaceCall&) { return 0u; });
    struct Case {
        u32 routine;
        std::vector<u32> args;
        u32 removed, operation;
        std::string payload;
    };
    const Case cases[] = {
        {0x526040, {0x1205, blob}, 8, 3,
         head5 + bits_le(19, 5) + bits_le(8, 5) + bits_le(8, 32) + bits_le(0x0807060504030201ull, 64)},
        {0x5262E0, {0x1205, 0}, 8, 1, head5},
        {0x526300, {0x1205, writer}, 8, 2, head5 + bits_le(0, 16)},
        {0x526320, {writer}, 4, 5, bits_le(3, 5) + bits_le(0, 8) + bits_le(0, 16)},
    };
    for (const Case& c : cases) {
        submitted.clear();
        channel = new_channel();
        const u32 sender = f.bump(8);
        f.put32(sender, channel);
        f.put32(sender + 4, 0x77);
        const auto r = f.run(c.routine, sender, c.args);
        EXPECT_EQ(r.eax, channel + 4) << std::hex << c.routine;
        EXPECT_EQ(r.removed, c.removed) << std::hex << c.routine;
        EXPECT_EQ(f.u32(sender + 4), 0u) << "the submit status";
        ASSERT_EQ(submitted.size(), 1u);
        EXPECT_EQ(submitted[0].service, 5u);
        EXPECT_EQ(submitted[0].operation, c.operation) << std::hex << c.routine;
        EXPECT_TRUE(submitted[0].carries(c.payload)) << std::hex << c.routine << ": " << submitted[0].rest;
    }
    // Every slot of the channel busy: the status kept, no handle.
    const u32 sender = f.bump(8);
    f.put32(sender, channel);
    for (u32 i = 0; i < 10; ++i) f.put32(channel + 4 + 12 * i, 1);
    EXPECT_EQ(f.run(0x526040, sender, {5, blob}).eax, 0u);
    EXPECT_EQ(f.u32(sender + 4), 1u);
}

// ---- Typed replies and the handle release -------------------------------------------

TEST_F(NetlibLobbyClientTest, TypedReplies) {
    struct Case {
        const char* name;
        std::vector<std::array<u32, 3>> fields;  // tag, value, bits
        bool with_target;
        u32 answer;
        u32 result, status;
        std::vector<std::pair<u32, u32>> called;  // values handed to the target
        u32 read_to;                              // read position after the reader
    };
    const u32 S = 8, K = 3;
    const Case cases[] = {
        {"status 0, kind 2", {{S, 0, 32}, {K, 2, 8}}, true, 1, 1, 0, {}, 1 + 37 + 13},
        {"status 1003", {{S, 1003, 32}, {K, 1, 8}, {S, 9, 32}}, true, 1, 0, 1003, {}, 1 + 37},
        {"kind 1, value 0", {{S, 0, 32}, {K, 1, 8}, {S, 0, 32}}, true, 1, 1, 0, {}, 1 + 37 + 13 + 37},
        {"kind 1, value 7", {{S, 0, 32}, {K, 1, 8}, {S, 7, 32}}, true, 1, 1, 0, {{7, 0}}, 1 + 37 + 13 + 37},
        {"kind 4, a refusing target", {{S, 0, 32}, {K, 4, 8}, {S, 9, 32}}, true, 0, 0, 0, {{9, 0}}, 1 + 37 + 13 + 37},
        {"kind 1 without a target", {{S, 0, 32}, {K, 1, 8}, {S, 9, 32}}, false, 1, 1, 0, {}, 1 + 37 + 13},
        {"kind 5 without a target", {{S, 0, 32}, {K, 5, 8}, {S, 9, 32}}, false, 1, 1, 0, {}, 1 + 37 + 13 + 37},
        {"kind unread", {{S, 0, 32}}, true, 1, 0, 0, {}, 1 + 37},
        {"the status unread", {}, true, 1, 0, 77, {}, 1},
    };
    for (const Case& c : cases) {
        target_calls.clear();
        deleted.clear();
        target_answer = c.answer;
        const u32 reply = stream(0, 1);
        for (const auto& [tag, value, bits] : c.fields) typed_field(reply, tag, value, bits);
        f.put32(reply + 4, 1);  // held by the handle
        const u32 handle = f.bump(8);
        f.put32(handle, 2);
        f.put32(handle + 4, reply);
        const u32 sender = f.bump(8);
        f.put32(sender + 4, 77);
        const u32 target = c.with_target ? object_with({{1, kTargetSlot}}) : 0;
        const auto r = f.run(0x526340, sender, {handle, target});
        EXPECT_EQ(r.eax & 0xFF, c.result) << c.name;
        EXPECT_EQ(r.removed, 8u) << c.name;
        EXPECT_EQ(f.u32(sender + 4), c.status) << c.name;
        ASSERT_EQ(target_calls.size(), c.called.size()) << c.name;
        for (const auto& call : target_calls) {
            EXPECT_EQ(call.first, c.called[0].first) << c.name;
            EXPECT_EQ(call.second, reply) << c.name;
        }
        EXPECT_EQ(f.u32(reply + 28), c.read_to) << c.name;
        // Every reference the reader took is dropped: the handle's stays.
        EXPECT_EQ(f.u32(reply + 4), 1u) << c.name;
        EXPECT_TRUE(deleted.empty()) << c.name;
    }
    // A handle without a reply: 0, the status as it was.
    const u32 handle = f.bump(8), sender = f.bump(8);
    f.put32(sender + 4, 5);
    EXPECT_EQ(f.run(0x526340, sender, {handle, 0}).eax & 0xFF, 0u);
    EXPECT_EQ(f.u32(sender + 4), 5u);
}

TEST_F(NetlibLobbyClientTest, HandleRelease) {
    struct Case {
        u32 refs;
        bool reply, destroyed;
    };
    for (const Case c : {Case{1, true, true}, Case{2, true, false}, Case{0, false, false}}) {
        deleted.clear();
        const u32 reply = counted(c.refs);
        const u32 handle = f.bump(8);
        f.put32(handle, 2);
        f.put32(handle + 4, c.reply ? reply : 0);
        EXPECT_EQ(f.run(0x525F80, handle, {}).removed, 0u);
        EXPECT_EQ(f.u32(handle), 0u);
        EXPECT_EQ(f.u32(handle + 4), 0u);
        EXPECT_EQ(deleted, c.destroyed ? std::vector<u32>{reply} : std::vector<u32>{}) << c.refs;
        if (c.reply && !c.destroyed) {
            EXPECT_EQ(f.u32(reply + 4), c.refs - 1);
        }
    }
}

// ---- The client's pump and request objects -----------------------------------------

TEST_F(NetlibLobbyClientTest, PumpRoutesByKindAndKeepsNoReference) {
    const u32 c = client();
    const u32 m1 = message(1), m2 = message(5), m3 = message(1);
    waiting = {m1, m2, m3};
    const auto r = f.run(0x526D10, c, {});
    EXPECT_EQ(r.eax, 2u);
    EXPECT_EQ(intake, (std::vector<u32>{m1, m3}));
    ASSERT_EQ(full.size(), 3u);
    std::vector<u32> kinds;
    for (const FullLog& l : full) {
        EXPECT_EQ((std::vector<u32>(l.site, l.site + 4)), (std::vector<u32>{0x5EB244, 0x5EB440, 158, 0x5EA764}));
        EXPECT_EQ(l.text, 0x5EB2ACu);
        EXPECT_EQ(l.format, 0x5EB48Cu);
        kinds.push_back(l.words.at(0));
    }
    EXPECT_EQ(kinds, (std::vector<u32>{1, 5, 1}));
    // Each message was held by the pump alone: each is destroyed once its
    // last reference goes, the last one when the pump ends.
    EXPECT_EQ(deleted, (std::vector<u32>{m1, m2, m3}));
    EXPECT_EQ(receives, 4u);
}

TEST_F(NetlibLobbyClientTest, HeldDispatchAndTheLobbyClient) {
    const u32 c = client();
    const u32 submitter = f.u32(c + 4);
    f.put32(c + 36, 0);
    EXPECT_EQ(f.run(0x5269B0, c, {1}).removed, 4u);
    EXPECT_EQ(f.u32(c + 16), 1u);
    const u32 lobby_client = f.u32(c + 36);
    ASSERT_NE(lobby_client, 0u);
    EXPECT_EQ(f.u32(lobby_client + 4), submitter);
    // A payload the dispatcher would read: left untouched while held.
    const u32 payload = stream(0, 1);
    f.put32(payload + 4, 1);
    const u32 held = message(5, 1), taken = message(1, 1);
    f.put32(held + 12, payload);
    waiting = {held, taken};
    EXPECT_EQ(f.run(0x526D10, c, {}).eax, 2u);
    EXPECT_EQ(intake, (std::vector<u32>{taken}));
    EXPECT_EQ(full.size(), 2u);
    EXPECT_EQ(f.u32(payload + 4), 1u);
    EXPECT_EQ(f.u32(payload + 28), 1u);
    EXPECT_EQ(f.u32(held + 4), 1u);
    EXPECT_EQ(f.u32(taken + 4), 1u);
    // Released again, and the lobby client kept.
    f.run(0x5269B0, c, {0});
    EXPECT_EQ(f.u32(c + 16), 0u);
    EXPECT_EQ(f.u32(c + 36), lobby_client);
}

TEST_F(NetlibLobbyClientTest, PumpWithoutConnectionNotReadyAndFlooded) {
    EXPECT_EQ(f.run(0x526D10, client(false), {}).eax, 0u);
    EXPECT_EQ(receives, 0u);
    // A connection that is not ready is still drained.
    const u32 c = client();
    state = 1;
    waiting = {message(1)};
    EXPECT_EQ(f.run(0x526D10, c, {}).eax, 1u);
    EXPECT_EQ(intake.size(), 1u);
    // A flood: 256 messages this frame, the rest left waiting.
    state = 2;
    intake.clear();
    full.clear();
    receives = 0;
    const u32 flood = message(1, 1);
    waiting = {flood};
    endless = true;
    EXPECT_EQ(f.run(0x526D10, c, {}).eax, 2u);
    EXPECT_EQ(receives, 256u);
    EXPECT_EQ(intake.size(), 256u);
    EXPECT_EQ(full.size(), 256u);
    EXPECT_EQ(f.u32(flood + 4), 1u);
}

TEST_F(NetlibLobbyClientTest, RequestObjectsOnFirstUse) {
    // The sender keeps its submitter at +0, a request client at +4.
    struct Case {
        u32 routine, field, function, line, submitter_at;
    };
    for (const Case k : {Case{0x526670, 20, 0x5EB320, 197, 0}, Case{0x526810, 28, 0x5EB3B0, 241, 4}}) {
        full.clear();
        const u32 c = client();
        const u32 submitter = f.u32(c + 4);
        state = 2;
        const u32 first = f.run(k.routine, c, {}).eax;
        ASSERT_NE(first, 0u);
        EXPECT_EQ(f.u32(first + k.submitter_at), submitter);
        EXPECT_EQ(f.run(k.routine, c, {}).eax, first) << std::hex << k.routine;
        EXPECT_EQ(f.u32(c + k.field), first);
        EXPECT_TRUE(full.empty());
        // Not ready: 0 and a log line each time; no connection: the same.
        state = 1;
        const u32 fresh = client();
        EXPECT_EQ(f.run(k.routine, fresh, {}).eax, 0u);
        EXPECT_EQ(f.run(k.routine, fresh, {}).eax, 0u);
        EXPECT_EQ(f.run(k.routine, client(false), {}).eax, 0u);
        EXPECT_EQ(f.u32(fresh + k.field), 0u);
        ASSERT_EQ(full.size(), 3u);
        for (const FullLog& l : full) {
            EXPECT_EQ((std::vector<u32>(l.site, l.site + 4)), (std::vector<u32>{0x5EB244, k.function, k.line, 0x5EA6B8}));
            EXPECT_EQ(l.text, 0x5EB2ACu);
            EXPECT_EQ(l.format, 0x5EB2BCu);
        }
    }
    // The dispatcher is there already: logged while not ready, and returned.
    full.clear();
    const u32 c = client();
    state = 1;
    const u32 dispatcher = f.u32(c + 12);
    EXPECT_EQ(f.run(0x5265C0, c, {}).eax, dispatcher);
    ASSERT_EQ(full.size(), 1u);
    EXPECT_EQ(full[0].site[2], 182u);
    state = 2;
    EXPECT_EQ(f.run(0x5265C0, c, {}).eax, dispatcher);
    EXPECT_EQ(full.size(), 1u);
}

}  // namespace netlib_lobby_client_tests
}  // namespace velora::test
