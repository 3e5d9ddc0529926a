// The fixture of the LAN query object's translations: the object, the game
// session and its library context, the lobby globals, the host table, the
// option words and the network message mapped where the game keeps them; a
// library client whose dispatcher, query client and connection are test
// objects, a request channel whose sending connection records what goes out,
// reply streams written with the stream bodies, queued messages built in
// guest memory, the UI texts 653 and 654 and a message box that records its
// openings.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "netlib_client_fixture.h"

namespace velora::test::lan_query_fixture {

using u32 = std::uint32_t;

inline constexpr u32 kQuery = 0x988F40, kGameSession = 0x98A650, kNetContext = 0x98A6FC;
inline constexpr u32 kCurrent = 0x7D68AC, kPollEnabled = 0x7D68BC, kLeaving = 0x7D68BF, kPollBlocked = 0x7D68D2;
inline constexpr u32 kHostCount = 0x659930, kSelected = 0x659934, kLanState = 0x659944, kHosts = 0x7DBDB8;
inline constexpr u32 kJoinTarget = 0x830C08, kKindRecord = 0x830D48, kListRefresh = 0x8360D4, kSearch = 0x988E8C;
inline constexpr u32 kNetKind = 0x65D008, kNetText = 0x65D00C, kNetType = 0x65E00C, kNetPanel = 0x65E010;
// The query's fields.
inline constexpr u32 kReply = 984, kOwned = 988, kAnswerId = 992, kList = 0x3F0, kListCount = 0x16B0,
                     kFetchDone = 0x16B5, kTarget = 0x16B8, kAnswer = 0x16C4, kQuiet = 0x16CD, kFetchQuiet = 0x16CE,
                     kPollSeen = 0x16CF, kState = 0x16D0, kHandleA = 0x16D4, kHandleB = 0x16D8, kWait = 0x16DC,
                     kPollHandled = 0x16E4;
inline u32 entry(u32 i) { return kQuery + 24 + 48 * i; }
// Routines outside the set the tests stand in.
inline constexpr u32 kTextLookup = 0x465EB0, kFormat = 0x580265, kRuntimeObject = 0x4035F0, kOpenBox = 0x4459F0,
                     kSessionId = 0x5240C0, kRelease = 0x525F80, kClientDispatcher = 0x5265C0, kLobbyClient = 0x5269B0,
                     kQueryClientGet = 0x526810, kPump = 0x526D10, kStrncpy = 0x581780, kStateGetter = 0x56EE70;
// Slots of the sessions' and the join object's test vtables.
inline constexpr u32 kSessionSlot1 = kSlotSessionOne, kSessionSlot4 = kSlotSessionPair, kJoinSlot3 = kSlotJoin;
inline constexpr u32 kReplyListVtable = 0x5EB7CC;

// A request as the channel's sending connection got it.
struct QuerySent {
    u32 service, operation;
};

// A message queued in the dispatcher.
struct QueryMessage {
    u32 kind = 0;
    u32 word0 = 0, word1 = 0;
    std::string name = "";
    u32 session0 = 0, session1 = 0;
};

class QueryTest : public ClientFixture {
protected:
    std::vector<QuerySent> sent;
    std::vector<std::string> payloads;  // each request's bits after its header
    std::vector<std::string> boxes;  // the network message's text at each box opening
    std::vector<std::pair<u32, std::vector<u32>>> slots;  // (slot, arguments) of the sessions' calls
    u32 connection_state = 2;
    u32 ctx = 0, client = 0, dispatcher = 0, query_client = 0, channel = 0, connection = 0;
    u32 session_vtable = 0, join_vtable = 0;
    std::vector<u32> list_ids;  // the list reader's records: id low words

    void SetUp() override {
        ClientFixture::SetUp();
        f.module.tib = kNetTib;
        f.block(kNetTib, 64);
        f.put32(kNetTib, kNetEndOfChain);
        f.block(0x988D00, 0x2000);  // the lobby objects, the query, the game session and its context word
        f.block(0x7D6880, 0x80);    // the session globals
        f.block(0x7DBD00, 0x1000);  // the host table
        f.block(0x659900, 0x80);    // the host count and the LAN state
        f.block(0x65A780, 0x80);    // race settings and room text
        f.block(0x65D000, 0x1020);  // the network message
        f.block(0x830BE0, 0x180);   // the join target and the kind-5 record word
        f.block(0x8360C0, 0x60);    // the list refresh byte and the option words
        f.block(0x735A00, 4);       // the stack guard's word
        f.image32(0x60822C, {kDeleter});
        // Kinds 1 to 29: handlers 0 to 6 in turn, kind 29 handler 5.
        std::vector<std::uint8_t> table(0x100, 0);
        for (u32 k = 1; k <= 29; ++k) table[k - 1] = static_cast<std::uint8_t>((k - 1) % 7);
        table[28] = 5;
        table[27] = 9;  // kind 28: a handler number past the switch
        f.image(0x433FD8, table);
        f.image32(kReplyListVtable, {kDeleter, kSlotPair});
        f.image32(0x627E18, {0x433B80, 0x433B80, 0x434000});
        f.stand_in(kSessionId, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            x.put32(c.ecx, 0x01010101);
            x.put32(c.ecx + 4, 0x01010101);
            return c.ecx;
        });
        // A handle given back as the library does it: emptied, the reply it
        // held let go (the last reference deleting it, noted as its slot 0
        // would note it).
        f.stand_in(kRelease, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
            x.put32(c.ecx, 0);
            const u32 held = x.u32(c.ecx + 4);
            if (held != 0) {
                x.put32(held + 4, x.u32(held + 4) - 1);
                if (x.u32(held + 4) == 0) deleted.push_back(held);
                x.put32(c.ecx + 4, 0);
            }
            return 0u;
        });
        f.stand_in(kClientDispatcher, 0, [](TranslatedFixture& x, const PcRaceCall& c) { return x.u32(c.ecx + 12); });
        f.stand_in(kLobbyClient, 4, [](TranslatedFixture& x, const PcRaceCall& c) {
            x.put32(c.ecx + 16, c.args[0]);
            return 0u;
        });
        f.stand_in(kQueryClientGet, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
            return connection_state == 2 ? x.u32(c.ecx + 28) : 0u;
        });
        f.stand_in(kPump, 0, [this](TranslatedFixture&, const PcRaceCall&) { return connection_state; });
        f.stand_in(kSlotDeliver, 8, [this](TranslatedFixture& x, const PcRaceCall& c) {
            const u32 m = c.args[0], s = x.u32(m + 12);
            QuerySent got{x.u8(m + 8), 0};
            std::string rest;
            for (u32 i = 0; i < 8 * x.u32(s + 16); ++i) {
                const bool on = (x.u8(x.u32(s + 8) + i / 8) >> (i % 8)) & 1;
                if (i >= 32 && i < 40) got.operation |= u32{on} << (i - 32);
                if (i >= 40) rest += on ? '1' : '0';
            }
            sent.push_back(got);
            payloads.push_back(rest);
            return 1u;
        });
        // The list reader: `list_ids` as records of 80 bytes, name "p<i>",
        // status i + 1; the stream's reference is the reader's.
        f.stand_in(kSlotPair, 8, [this](TranslatedFixture& x, const PcRaceCall& c) {
            const u32 n = static_cast<u32>(list_ids.size());
            const u32 data = x.bump(80 * n + 4);
            for (u32 i = 0; i < n; ++i) {
                const u32 e = data + 80 * i;
                x.put32(e, list_ids[i]);
                x.put32(e + 4, 0x100 + i);
                const std::string name = i == 0 ? "a-name-of-twenty-chars" : "p" + std::to_string(i);
                for (std::size_t j = 0; j <= name.size(); ++j) x.put8(e + 8 + static_cast<u32>(j), j < name.size() ? name[j] : 0);
                x.put8(e + 72, static_cast<std::uint8_t>(i + 1));
            }
            x.put32(c.ecx + 4, data);
            x.put32(c.ecx + 8, n);
            x.put32(c.ecx + 12, n);
            x.put32(c.args[1] + 4, x.u32(c.args[1] + 4) - 1);
            return 1u;
        });
        // UI texts, the bounded formatter (%s only) and the box.
        f.block(0x0D000000, 0x100);
        put_text(0x0D000000, "from %s: race?");
        put_text(0x0D000040, "%s says no");
        f.stand_in(kTextLookup, 0, [](TranslatedFixture&, const PcRaceCall& c) {
            return c.args[0] == 653 ? 0x0D000000u : c.args[0] == 654 ? 0x0D000040u : 0u;
        });
        f.stand_in(kFormat, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            std::string out;
            u32 arg = c.args[3];
            for (u32 p = c.args[2]; x.u8(p) != 0; ++p) {
                if (x.u8(p) == '%' && x.u8(p + 1) == 's') {
                    for (u32 q = x.u32(arg); x.u8(q) != 0; ++q) out += static_cast<char>(x.u8(q));
                    arg += 4;
                    ++p;
                } else {
                    out += static_cast<char>(x.u8(p));
                }
            }
            const u32 n = std::min<u32>(static_cast<u32>(out.size()), c.args[1]);
            for (u32 i = 0; i < n; ++i) x.put8(c.args[0] + i, static_cast<std::uint8_t>(out[i]));
            if (out.size() < c.args[1]) x.put8(c.args[0] + n, 0);
            return out.size() <= c.args[1] ? static_cast<u32>(out.size()) : 0xFFFFFFFFu;
        });
        f.stand_in(kStrncpy, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            bool ended = false;
            for (u32 i = 0; i < c.args[2]; ++i) {
                const std::uint8_t b = ended ? 0 : x.u8(c.args[1] + i);
                ended = ended || b == 0;
                x.put8(c.args[0] + i, b);
            }
            return c.args[0];
        });
        f.stand_in(kRuntimeObject, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0xEF00000u; });
        f.stand_in(kOpenBox, 4, [this](TranslatedFixture& x, const PcRaceCall& c) {
            EXPECT_EQ(c.ecx, 0xEF00000u);
            EXPECT_EQ(c.args[0], 0u);
            std::string t;
            for (u32 p = kNetText; x.u8(p) != 0 && p < kNetText + 4096; ++p) t += static_cast<char>(x.u8(p));
            boxes.push_back(t);
            return 1u;
        });
        f.stand_in(kStateGetter, 0, [](TranslatedFixture& x, const PcRaceCall& c) { return x.u32(c.ecx + 20); });
        // The sessions' and the join object's slots.
        f.stand_in(kSessionSlot1, 4, [this](TranslatedFixture&, const PcRaceCall& c) {
            slots.push_back({1, {c.ecx, c.args[0]}});
            return 0u;
        });
        f.stand_in(kSessionSlot4, 8, [this](TranslatedFixture&, const PcRaceCall& c) {
            slots.push_back({4, {c.ecx, c.args[0], c.args[1]}});
            return 0x4444u;
        });
        f.stand_in(kJoinSlot3, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            slots.push_back({3, {c.ecx}});
            return 0u;
        });
        f.stand_in(kSlotOne, 4, [](TranslatedFixture&, const PcRaceCall&) { return 0u; });
        f.stand_in(kSlotBare, 0, [this](TranslatedFixture&, const PcRaceCall&) { return connection_state; });
        fresh();
    }

    // Every case from the same start: the mapped blocks and the heap zeroed,
    // the records rebuilt, the object constructed, nothing recorded.
    void fresh() {
        for (auto [at, n] : {std::pair<u32, u32>{0x988D00, 0x2000}, {0x7D6880, 0x80}, {0x7DBD00, 0x1000},
                             {0x659900, 0x80}, {0x65A780, 0x80}, {0x65D000, 0x1020}, {0x830BE0, 0x180},
                             {0x8360C0, 0x60}, {kNetHeap, 0x20000}})
            f.write(at, std::vector<std::uint8_t>(n, 0));
        f.heap_next = kNetHeap + 0x10;
        sent.clear();
        payloads.clear();
        boxes.clear();
        slots.clear();
        deleted.clear();
        logs.clear();
        frees.clear();
        list_ids.clear();
        connection_state = 2;
        f.registers = {};
        session_vtable = f.bump(20);
        f.put32(session_vtable + 4, kSessionSlot1);
        f.put32(session_vtable + 16, kSessionSlot4);
        join_vtable = f.bump(16);
        f.put32(join_vtable + 12, kJoinSlot3);
        f.put32(kGameSession, session_vtable);
        build_library();
        f.run(0x433AD0, 0, {kQuery});
        f.calls.clear();
    }

    void put_text(u32 at, const std::string& t) {
        for (std::size_t i = 0; i <= t.size(); ++i) f.put8(at + static_cast<u32>(i), i < t.size() ? t[i] : 0);
    }
    std::string text_at(u32 at, u32 most = 4096) const {
        std::string s;
        for (u32 i = 0; i < most && f.u8(at + i) != 0; ++i) s += static_cast<char>(f.u8(at + i));
        return s;
    }

    // The context, its client with a ready connection, the client's
    // dispatcher and query client over one request channel.
    void build_library() {
        const u32 vtable = f.bump(16);
        f.put32(vtable + 8, kSlotDeliver);
        const u32 sender = f.bump(16);
        f.put32(sender, vtable);
        channel = f.bump(128);
        f.put32(channel + 124, sender);
        dispatcher = f.bump(20);
        f.put32(dispatcher + 4, channel);
        query_client = f.bump(8);
        f.put32(query_client + 4, channel);
        const u32 connection_vtable = f.bump(20);
        f.put32(connection_vtable + 12, kSlotOne);
        f.put32(connection_vtable + 16, kSlotBare);
        connection = f.bump(8);
        f.put32(connection, connection_vtable);
        client = f.bump(48);
        f.put32(client + 4, channel);
        f.put32(client + 12, dispatcher);
        f.put32(client + 28, query_client);
        f.put32(client + 36, f.bump(8));
        f.put32(client + 44, connection);
        ctx = f.bump(176);
        f.put32(ctx + 140, client);
        f.put32(kNetContext, ctx);
    }

    // Messages queued in the dispatcher, each held once by its list.
    std::vector<u32> queue(const std::vector<QueryMessage>& messages) {
        const u32 n = static_cast<u32>(messages.size());
        const u32 data = f.bump(4 * n + 4);
        std::vector<u32> made;
        for (u32 i = 0; i < n; ++i) {
            const QueryMessage& m = messages[i];
            const u32 o = f.bump(128);
            f.put32(o, 0x60822C);
            f.put32(o + 4, 1);
            f.put8(o + 8, static_cast<std::uint8_t>(m.kind));
            f.put32(o + 40, m.word0);
            f.put32(o + 44, m.word1);
            put_text(o + 48, m.name.substr(0, 70));
            f.put32(o + 120, m.session0);
            f.put32(o + 124, m.session1);
            f.put32(data + 4 * i, o);
            made.push_back(o);
        }
        f.put32(dispatcher + 8, data);
        f.put32(dispatcher + 12, n);
        f.put32(dispatcher + 16, n);
        return made;
    }
    // The messages left in the dispatcher's list, as their indices in `made`.
    std::vector<int> left(const std::vector<u32>& made) const {
        std::vector<int> out;
        for (u32 i = 0; i < f.u32(dispatcher + 16); ++i) {
            const u32 o = f.u32(f.u32(dispatcher + 8) + 4 * i);
            out.push_back(static_cast<int>(std::find(made.begin(), made.end(), o) - made.begin()));
        }
        return out;
    }

    // A request slot of the channel in a given state, holding a reply stream
    // of the fields given (tag, value): tag 8 in 32 bits, tag 3 in 8.
    u32 reply_handle(const std::vector<std::pair<u32, u32>>& fields, u32 state = 2, u32 slot = 0) {
        const u32 h = channel + 4 + 12 * slot;
        f.put32(h, state);
        const u32 s = stream(0, 1);
        f.put32(s + 4, 1);
        for (auto [tag, value] : fields) {
            f.run(0x523CD0, s, {tag});
            write_bits(s, value, tag == 8 ? 32 : 8);
        }
        f.put32(s + 28, 1);
        f.put32(h + 4, s);
        return h;
    }

    // The outside callees a test watches, in order.
    std::vector<u32> watched() const {
        std::vector<u32> out;
        for (const PcRaceCall& c : f.calls)
            for (u32 a : {kTextLookup, kFormat, kOpenBox, kSlotDeliver, kSlotPair, kSessionSlot1, kSessionSlot4, kJoinSlot3})
                if (c.address == a) out.push_back(a);
        return out;
    }
    u32 code() const { return f.u32(kQuery + 4); }
    u32 param() const { return f.u32(kQuery + 8); }
    u32 tag() const { return f.u32(kQuery + 12); }
};

}  // namespace velora::test::lan_query_fixture
