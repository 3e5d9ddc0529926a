// The in-race LAN records in the bulk set: the queue and its flush over a
// player's packet (the cases the transport's native rows and network set
// answer, here with the datagram taken at the send), the session's twin
// table for the start synchronisation and the slot reset, the race control
// record, the player information fill, the sync clock and the transmission
// select screen's destructor.
#include "../network/lan_session_cases.h"
#include "bridge/malformed_datagram.h"
#include "bulk_over_network.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using u32 = std::uint32_t;
using Bytes = std::vector<std::uint8_t>;

constexpr u32 kPlayers = 0x0B000000, kRecordBytes = 0x870, kMessages = 0x0B010000, kSession = 0x0B020000;
constexpr u32 kOut = 0x298, kData = 0x2AC, kRoom = 1304, kClosed = 0x7E8, kSinceFlush = 0x28C, kAddress = 0x244,
              kOpenRecord = 0x7C4, kClosedLengths = 0x7C8, kMark = 0x85C;
constexpr u32 kVtable = 0x627C48, kAppend = 0x491900, kSend = 0x491B60, kEmpty = 0x491890, kCurrent = 0x7D68AC;

u32 player(u32 i) { return kPlayers + kRecordBytes * i; }

class LanRaceRecordsTest : public ::testing::Test {
protected:
    TranslatedFixture f{platform::bulk_functions, pops_with_output(NetSet::bulk)};
    struct Datagram {
        u32 to;
        Bytes bytes;
        bool operator==(const Datagram&) const = default;
    };
    std::vector<Datagram> sent;
    u32 next_message = kMessages;

    void SetUp() override {
        f.block(kPlayers, kRecordBytes * 10);
        f.block(kMessages, 0x10000);
        f.block(kSession, 0x100);
        f.block(0x7D6800, 0x100);
        f.block(0x850B00, 0x40);
        f.image32(kVtable, {kAppend});
        for (u32 i = 0; i < 10; ++i) {
            const u32 out = player(i) + kOut;
            f.put32(out, kVtable);
            f.put32(out + 4, player(i) + kData);
            f.put32(out + 12, kRoom);
        }
        // The packet buffer's write, send and emptying, outside the set.
        f.stand_in(kAppend, 8, [](TranslatedFixture& x, const PcRaceCall& c) {
            const u32 b = c.ecx, at = x.u32(b + 16);
            EXPECT_LE(at + c.args[1], x.u32(b + 12));
            x.write(x.u32(b + 4) + at, x.read(c.args[0], c.args[1]));
            x.put32(b + 16, at + c.args[1]);
            x.put32(b + 8, std::max(x.u32(b + 8), at + c.args[1]));
            return 0u;
        });
        f.stand_in(kSend, 12, [this](TranslatedFixture& x, const PcRaceCall& c) {
            sent.push_back({c.args[0], x.read(x.u32(c.ecx + 4), x.u32(c.ecx + 8))});
            return 1u;
        });
        f.stand_in(kEmpty, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            x.put32(c.ecx + 8, 0);
            x.put32(c.ecx + 16, 0);
            return 0u;
        });
    }
    u32 held(u32 p) const { return f.u32(p + kOut + 8); }
    // A finished record of `length` bytes: its type, then counting bytes.
    u32 record(std::uint8_t type, u32 length) {
        const u32 r = next_message, data = r + 20;
        next_message += 20 + ((length + 3) & ~3u);
        if (next_message > kMessages + 0xF000) next_message = kMessages;
        f.put32(r, kVtable);
        f.put32(r + 4, data);
        f.put32(r + 8, length);
        f.put32(r + 12, length);
        for (u32 i = 0; i < length; ++i) f.put8(data + i, i == 0 ? type : static_cast<std::uint8_t>(i));
        return r;
    }
    void queue(u32 p, std::uint8_t type, u32 length) {
        EXPECT_EQ(f.run(0x4F4ED0, p, {record(type, length)}).removed, 4u);
    }
    void flush(u32 p) { EXPECT_EQ(f.run(0x4F4D80, p, {}).removed, 0u); }
    std::vector<Datagram> take() { return std::exchange(sent, {}); }
};

// The transport's queue cases: every datagram's head word (the bytes after
// it), its records with their length codes, and its trailer, last first.
TEST_F(LanRaceRecordsTest, TheQueueAndItsFlushInTheSet) {
    const u32 p = player(1);
    // The packet's bytes patterned: the head's place written as zeros shows.
    f.write(p + kData, Bytes(kRoom, 0xDD));
    const auto counting = [](std::uint8_t type, u32 length) {
        Bytes b(length);
        for (u32 i = 0; i < length; ++i) b[i] = i == 0 ? type : static_cast<std::uint8_t>(i);
        return b;
    };
    // Records of 10, 300 and 7 bytes: one datagram of 322. The first into
    // the empty packet behind the head's place, the header as queued, open.
    const u32 first = record(19, 10), second = record(24, 300);
    auto whole = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4F4ED0, p, {first}).removed, 4u);
    EXPECT_TRUE(whole.wrote(test_support::GuestWrites()
                                .bytes(p + kData, {0, 0})
                                .bytes(p + kData + 2, counting(19, 10))
                                .u32(p + kOut + 8, 12)
                                .u32(p + kOut + 16, 2)
                                .u32(p + kOpenRecord, 2)));
    // The next closes it (its length code into its header, its length into
    // the first slot) and opens behind it.
    whole = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4F4ED0, p, {second}).removed, 4u);
    EXPECT_TRUE(whole.wrote(test_support::GuestWrites()
                                .u8(p + kData + 2, 19 | 0x20)
                                .u32(p + kClosedLengths, 10)
                                .u32(p + kClosed, 1)
                                .bytes(p + kData + 12, counting(24, 300))
                                .u32(p + kOut + 8, 312)
                                .u32(p + kOpenRecord, 12)));
    queue(p, 28, 7);
    EXPECT_TRUE(sent.empty());
    f.put32(p + kSinceFlush, 9);
    whole = test_support::GuestDiff::writable(f.memory);
    flush(p);
    // The head word and the trailer, last first, into the datagram; the
    // packet emptied, its closed records and its time since the flush too.
    EXPECT_TRUE(whole.wrote(test_support::GuestWrites()
                                .bytes(p + kData, {0x40, 0x01})
                                .bytes(p + kData + 319, {0x2C, 0x01, 0x0A})
                                .u32(p + kOut + 8, 0)
                                .u32(p + kOut + 16, 0)
                                .u32(p + kClosed, 0)
                                .u32(p + kSinceFlush, 0)));
    std::vector<Datagram> got = take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].to, p + kAddress);
    const Bytes& d = got[0].bytes;
    ASSERT_EQ(d.size(), 322u);
    EXPECT_EQ((Bytes{d[0], d[1]}), (Bytes{0x40, 0x01})) << "the bytes after the head";
    EXPECT_EQ(d[2], 19 | 0x20);
    EXPECT_EQ(d[12], 24 | 0x40);
    EXPECT_EQ(d[312], 28);
    EXPECT_EQ((Bytes{d[319], d[320], d[321]}), (Bytes{0x2C, 0x01, 0x0A}));

    // Trailers at 255 and 256: one byte, then two, low byte first.
    for (const u32 length : {255u, 256u}) {
        queue(p, 24, length);
        queue(p, 19, 2);
        flush(p);
        got = take();
        ASSERT_EQ(got.size(), 1u) << length;
        const Bytes& e = got[0].bytes;
        EXPECT_EQ(e[2], length == 255 ? (24 | 0x20) : (24 | 0x40)) << length;
        if (length == 255) {
            EXPECT_EQ(e.size(), 2u + 255 + 2 + 1);
            EXPECT_EQ(e.back(), 0xFF);
        } else {
            EXPECT_EQ(e.size(), 2u + 256 + 2 + 2);
            EXPECT_EQ((Bytes{e[e.size() - 2], e.back()}), (Bytes{0x00, 0x01}));
        }
    }

    // Nine records wait (eight closed, one open); the tenth flushes them.
    for (int i = 0; i < 9; ++i) queue(p, 24, 3);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(f.u32(p + kClosed), 8u);
    queue(p, 19, 3);
    got = take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].bytes.size(), 2u + 9 * 3 + 8);
    EXPECT_EQ(held(p), 5u);

    // 1,303 bytes never fit: dropped silently, nothing flushed.
    const u32 too_long = record(24, 1303);
    whole = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4F4ED0, p, {too_long}).removed, 4u);
    EXPECT_TRUE(whole.wrote(test_support::GuestWrites()));
    EXPECT_TRUE(sent.empty());
    // 1,302 bytes fit alone: a record that does not fit behind the others
    // flushes them first.
    queue(p, 24, 1300);
    EXPECT_EQ(take().size(), 1u);
    EXPECT_EQ(held(p), 1302u);
    flush(p);
    take();
    queue(p, 24, 1302);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(held(p), kRoom) << "the exact capacity";
    flush(p);
    EXPECT_EQ(take()[0].bytes.size(), kRoom);

    // The exact capacity behind an open record: 100 then 1,200 fits (the
    // room test keeps two bytes for the trailer), 1,201 flushes first.
    queue(p, 24, 100);
    queue(p, 19, 1200);
    EXPECT_TRUE(sent.empty());
    flush(p);
    got = take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].bytes.size(), 2u + 100 + 1200 + 1);
    queue(p, 24, 100);
    queue(p, 19, 1201);
    EXPECT_EQ(take().size(), 1u);
    EXPECT_EQ(held(p), 2u + 1201);
    flush(p);
    take();

    // One record: no trailer, the head the record's length.
    queue(p, 19, 10);
    flush(p);
    got = take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].bytes.size(), 12u);
    EXPECT_EQ((Bytes{got[0].bytes[0], got[0].bytes[1]}), (Bytes{10, 0}));
    // A packet of length 2 (an empty record): the head word 0.
    queue(p, 19, 0);
    EXPECT_EQ(held(p), 2u);
    flush(p);
    got = take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].bytes, (Bytes{0, 0}));
    // The record's length in 64 bits: near the top of its word it never
    // wraps into a fit.
    const u32 huge = record(24, 4);
    f.put32(huge + 8, 0xFFFFFFF0);
    whole = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4F4ED0, p, {huge}).removed, 4u);
    EXPECT_TRUE(whole.wrote(test_support::GuestWrites()));
    EXPECT_TRUE(sent.empty());
}

// The session's twin table (the native rows and the network set answer the
// same) through the bulk set's copies of the rows it holds.
TEST_F(LanRaceRecordsTest, TheSessionTwinRowsThroughTheBulkCopies) {
    f.block(test_support::kTwinScratch, test_support::kTwinScratchSize);
    f.block(0x98A600, 0x100);
    f.block(0x988F00, 0x100);
    f.block(0x65A700, 0x100);
    std::size_t ran = 0;
    for (const test_support::TwinCase& c : lan_session_cases::lan_session_twin_cases()) {
        if (c.routine != 0x4F53D0 && c.routine != 0x5207F0) continue;
        ++ran;
        for (u32 i = 0; i < test_support::kTwinScratchSize; ++i) f.put8(test_support::kTwinScratch + i, 0);
        f.calls.clear();
        std::vector<std::string> faults;
        TranslatedFixture::Result result;
        auto call = [&](u32 routine, u32 self, const std::vector<u32>& args, u32& out) {
            result = f.run(routine, self, args);
            out = result.eax;
            return true;
        };
        // Placed first, so that the call's whole difference is its own: it
        // must lie within the bytes the case expects, or the words the
        // table leaves unstated that the routine is to write (the newest
        // echo the guest takes; the open record of the host's answer).
        std::vector<std::pair<u32, u32>> unstated;
        if (std::string(c.name) == "averages truncate toward zero") unstated = {{0x850B28, 108}};
        if (std::string(c.name) == "the host answers an ask of its race")
            unstated = {{test_support::kTwinScratch + 0x900 + kOpenRecord, 2}};
        test_support::twin_place(c.placed, test_support::kTwinScratch, f.memory);
        const auto whole = test_support::GuestDiff::writable(f.memory);
        test_support::run_twin_case(c, test_support::kTwinScratch, f.memory, call, true, faults);
        for (const std::string& text : faults) ADD_FAILURE() << text;
        for (const auto& [at, v] : whole.changed()) {
            bool stated = false;
            for (const test_support::TwinBytes& b : c.expected) {
                const u32 from = test_support::twin_resolve(b.at, test_support::kTwinScratch);
                stated = stated || (at >= from && at - from < b.in(test_support::kTwinScratch).size());
            }
            for (const auto& [word, value] : unstated) stated = stated || (at >= word && at - word < 4);
            EXPECT_TRUE(stated) << c.name << ": 0x" << std::hex << at << " written, no expected byte";
        }
        for (const auto& [word, value] : unstated) EXPECT_EQ(f.u32(word), value) << c.name;
        EXPECT_EQ(result.removed, c.popped) << c.name;
        // Only the packet buffer's write leaves the set.
        for (const PcRaceCall& p : f.calls) EXPECT_EQ(p.address, kAppend) << c.name;
    }
    EXPECT_EQ(ran, 9u);
}

// The race control record through the bulk copy, the reader's copies in the
// network set behind it: a progress record about its sender is taken and
// relayed to the players in state 1 or 2 but the local one, on a host as on
// a guest; one about another player a guest takes from its host alone,
// stored and not relayed, and a host from nobody; an id with a high half
// names nobody; without a session nothing is read; a short record stores
// nothing past its end.
TEST_F(LanRaceRecordsTest, TheRaceControlRecord) {
    f.chain(platform::network_functions);
    f.block(0x7DD100, 0x100);
    // Four players: 0 local, 1 the sender (state 2), 2 in state 1, 3 in 3.
    const u32 states[] = {2, 2, 1, 3};
    f.put32(kCurrent, kSession);
    f.put32(kSession + 20, 4);
    for (u32 i = 0; i < 4; ++i) {
        f.put32(kSession + 24 + 4 * i, player(i));
        f.put32(player(i), 0x10 + i);
        f.put32(player(i) + 8, states[i]);
    }
    f.put32(kSession + 88, player(0));
    f.put8(kSession + 7, 1);  // hosting
    // The players' packets and marks patterned: each write shows, a head
    // word of zeros too, and a mark byte written wide.
    for (u32 i = 0; i < 4; ++i) {
        f.write(player(i) + kData, Bytes(kRoom, 0xDD));
        f.write(player(i) + kMark, Bytes(16, 0xB7));
    }
    const auto reader = [&](const Bytes& bytes) {
        const u32 rd = next_message, data = rd + 24;
        next_message += 24 + static_cast<u32>((bytes.size() + 3) & ~std::size_t{3});
        f.write(data, bytes);
        f.put32(rd, data);
        f.put32(rd + 4, static_cast<u32>(bytes.size()));
        f.put32(rd + 8, static_cast<u32>(bytes.size()));
        f.put32(rd + 12, 1);  // past the type byte
        return rd;
    };
    // A mark stored in player q: taken, the flags' top bit, the value, their low two bits.
    const auto mark = [](test_support::GuestWrites& out, u32 q, u32 value, std::uint8_t flags) -> test_support::GuestWrites& {
        return out.u8(q + kMark, 1).u32(q + kMark + 4, value).u8(q + kMark + 8, flags >> 7).u32(q + kMark + 12, flags & 3);
    };
    // The record relayed into q's packet: into an empty one behind its head
    // word, else behind the open record of 11 bytes, which it closes.
    const auto relayed = [](test_support::GuestWrites& out, u32 q, const Bytes& rec, bool first) -> test_support::GuestWrites& {
        const u32 out_at = q + kOut;
        if (first)
            return out.bytes(q + kData, {0, 0}).bytes(q + kData + 2, rec).u32(out_at + 8, 2 + 11).u32(out_at + 16, 2)
                .u32(q + kOpenRecord, 2);
        return out.u8(q + kData + 2, 24 | 0x20).u32(q + kClosedLengths, 11).u32(q + kClosed, 1)
            .bytes(q + kData + 13, rec).u32(out_at + 8, 13 + 11).u32(q + kOpenRecord, 13);
    };
    const Bytes progress = {24, 1, 0x11, 0, 0, 0, 4, 3, 2, 1, 0x81};
    u32 rd = reader(progress);
    auto whole = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4F6020, 0, {rd, player(1)}).removed, 0u);
    // Relayed to players 1 and 2, not to the local player nor one in state 3.
    test_support::GuestWrites taken;
    mark(taken, player(1), 0x01020304, 0x81).u32(rd + 12, 11);
    relayed(taken, player(1), progress, true);
    EXPECT_TRUE(whole.wrote(relayed(taken, player(2), progress, true)));
    // On the host, about another player: passed over, nothing relayed.
    rd = reader({24, 1, 0x12, 0, 0, 0, 7, 0, 0, 0, 0x02});
    whole = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4F6020, 0, {rd, player(1)}).removed, 0u);
    EXPECT_TRUE(whole.wrote(test_support::GuestWrites().u32(rd + 12, 6))) << "the id read, nothing stored";
    // On a guest whose host is player 1: about another player, stored, not
    // relayed; the same from player 2, not its host, is not taken.
    f.put8(kSession + 7, 0);
    f.put32(kSession + 92, player(1));
    rd = reader({24, 1, 0x13, 0, 0, 0, 8, 0, 0, 0, 0x02});
    whole = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4F6020, 0, {rd, player(2)}).removed, 0u);
    EXPECT_TRUE(whole.wrote(test_support::GuestWrites().u32(rd + 12, 6)));
    rd = reader({24, 1, 0x12, 0, 0, 0, 9, 0, 0, 0, 0x02});
    whole = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4F6020, 0, {rd, player(1)}).removed, 0u);
    test_support::GuestWrites stored;
    EXPECT_TRUE(whole.wrote(mark(stored, player(2), 9, 0x02).u32(rd + 12, 11)));
    // From player 2, not its host, about itself: taken and relayed to the
    // players in state 1 or 2, itself among them.
    const Bytes own = {24, 1, 0x12, 0, 0, 0, 10, 0, 0, 0, 0x81};
    rd = reader(own);
    whole = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4F6020, 0, {rd, player(2)}).removed, 0u);
    test_support::GuestWrites again;
    again.u32(player(2) + kMark + 4, 10).u8(player(2) + kMark + 8, 1).u32(player(2) + kMark + 12, 1).u32(rd + 12, 11);
    relayed(again, player(1), own, false);
    EXPECT_TRUE(whole.wrote(relayed(again, player(2), own, false)));
    // An id with a high half names nobody.
    f.put32(player(3) + kMark, 0);
    rd = reader({24, 1, 0x13, 0, 1, 0, 5, 0, 0, 0, 0});
    whole = test_support::GuestDiff::writable(f.memory);
    f.run(0x4F6020, 0, {rd, player(1)});
    EXPECT_TRUE(whole.wrote(test_support::GuestWrites().u32(rd + 12, 6)));
    // A record cut before its flags: its value is not stored.
    f.put32(player(3) + kMark + 4, 0xAAAA);
    rd = reader({24, 1, 0x13, 0, 0, 0, 5, 0});
    whole = test_support::GuestDiff::writable(f.memory);
    EXPECT_THROW(f.run(0x4F6020, 0, {rd, player(1)}), platform::MalformedDatagram);
    EXPECT_TRUE(whole.wrote(test_support::GuestWrites().u32(rd + 12, 6)));
    // Without a session the record is not read at all.
    f.put32(kCurrent, 0);
    rd = reader(progress);
    whole = test_support::GuestDiff::writable(f.memory);
    f.run(0x4F6020, 0, {rd, player(1)});
    EXPECT_TRUE(whole.wrote(test_support::GuestWrites()));
}

// The information fill: the completion asked of the active licence profile
// (its object in ECX) only in network mode 2; the identity from the game
// session or the sub-player id; a ratio of 0 over a zero divisor; choice
// bytes sign-extended; the names cut at their fields.
TEST_F(LanRaceRecordsTest, TheInformationFill) {
    f.block(0x830C00, 0x40);
    f.block(0x7C2300, 0x500);
    f.block(0x659900, 0x80);
    f.block(0x98AB00, 0x40);
    f.image32(0x6282CC, {0x42C80000});  // 100.0
    // The network mode word (0x56EE70, within the set: the word at +20 of 0x659930).
    f.put32(0x659944, 2);
    std::vector<u32> completion_objects;
    f.stand_in(0x447400, 0, [&](TranslatedFixture&, const PcRaceCall& c) {
        completion_objects.push_back(c.ecx);
        platform::pc_answer_st0(c, 0.5);
        return 0u;
    });
    const std::uint8_t choices[] = {3, 0xFF, 0x80};
    for (u32 i = 0; i < 3; ++i) {
        const std::uint8_t v = choices[i];
        f.stand_in(0x48B140 + 0x20 * i, 0, [v](TranslatedFixture&, const PcRaceCall&) { return 0xABCDEF00u | v; });
    }
    const std::string long_name(40, 'N'), long_licence(40, 'L');
    f.write(0x830C10, Bytes(long_name.begin(), long_name.end()));
    f.write(0x7C23E0, Bytes(long_licence.begin(), long_licence.end()));
    // The profile words the fill copies, each its own, over the long
    // licence name's tail (the cut stops before them).
    const std::pair<u32, u32> copied[] = {{0x48, 0x7C2404}, {0x60, 0x7C24F0}, {0x64, 0x7C24EC},
                                          {0x68, 0x7C23FC}, {0x6C, 0x7C2400}, {0x70, 0x7C23F8}};
    for (u32 i = 0; i < 6; ++i) f.put32(copied[i].second, 0x41424344 + 0x10101010 * i);
    f.put32(0x7C24E4, 0x40400000);  // 3.0
    f.put32(0x7C24E8, 0x3F800000);  // 1.0
    const u32 s = player(2) + 0x20;
    // The record patterned, so that each write shows and one beside a field
    // too; its sub-player id and an old completion.
    const auto patterned = [&] {
        f.write(s, Bytes(136, 0xC3));
        f.memory.put16(s + 0x28, 0x0105);
        f.put32(s + 0x40, 0x12345678);
    };
    // What both fills write but the identity, the completion and the ratio:
    // the names cut at 16 characters, the cleared words and bytes, the
    // profile's words, the choice bytes sign-extended.
    const auto common = [&](test_support::GuestWrites& out) -> test_support::GuestWrites& {
        out.text(s, std::string(16, 'N')).text(s + 0x4C, std::string(16, 'L'));
        out.u32(s + 0x20, 0).u8(s + 0x2A, 0).u8(s + 0x2B, 0);
        for (const auto& [at, from] : copied) out.u32(s + at, f.u32(from));
        return out.u32(s + 0x74, 3).u32(s + 0x78, 0xFFFFFFFF).u32(s + 0x7C, 0xFFFFFF80);
    };
    patterned();
    f.put32(kCurrent, kSession);
    auto whole = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x520840, s, {1}).removed, 4u);
    ASSERT_EQ(completion_objects, (std::vector<u32>{0x7C23E0}));
    // The completion stored as a float; 3.0 / 1.0 x 100.0.
    test_support::GuestWrites fill;
    EXPECT_TRUE(whole.wrote(
        common(fill).u32(s + 0x18, 0x105).u32(s + 0x1C, 0).f32(s + 0x40, 0.5f).f32(s + 0x44, 300.0f)));
    // Another mode keeps the completion; the game session gives the identity.
    f.put32(0x659944, 1);
    f.put32(kCurrent, 0x98A650);
    f.put32(0x98AB20, 0x1111);
    f.put32(0x98AB24, 0x2222);
    f.put32(0x7C24E8, 0);
    patterned();
    whole = test_support::GuestDiff::writable(f.memory);
    f.run(0x520840, s, {0});
    EXPECT_EQ(completion_objects.size(), 1u);
    test_support::GuestWrites refill;
    EXPECT_TRUE(whole.wrote(common(refill).u32(s + 0x18, 0x1111).u32(s + 0x1C, 0x2222).f32(s + 0x44, 0.0f)))
        << "no division by 0";
}

// The sync clock's word, and the transmission select screen taken down:
// its own resource before the carousel's, then the frontend base; a
// resource without a handle is given back unchanged.
TEST_F(LanRaceRecordsTest, TheSyncClockAndTheTransmissionScreensDestructor) {
    f.put32(0x850B18, 0x01020304);
    auto clock = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4F53C0, 0, {}).eax, 0x01020304u);
    EXPECT_TRUE(clock.wrote(test_support::GuestWrites()));

    constexpr u32 kScreen = 0x0B030000, kTib = 0x0B040000;
    f.block(kScreen, 0x200);
    f.block(kTib, 0x40);
    f.block(0x0B050000, 0x1000);
    f.module.tib = kTib;
    f.put32(kTib, 0xFFFFFFFF);
    std::vector<u32> released;
    f.stand_in(0x465250, 0, [&](TranslatedFixture& x, const PcRaceCall& c) {
        released.push_back(c.ecx - kScreen);
        if (x.u32(c.ecx + 8) != 0xFFFFFFFF) x.put32(c.ecx + 8, 0xFFFFFFFF);
        return 0u;
    });
    for (u32 i = 0; i < 0x200; i += 4) f.put32(kScreen + i, 0x5A5A0000 + i);
    f.put32(kScreen + 0x38 + 8, 0xFFFFFFFF);
    f.put32(kScreen + 0x14C + 8, 7);
    const u32 eight = f.u32(kScreen + 8);
    auto whole = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4DD1E0, kScreen, {}).removed, 0u);
    EXPECT_EQ(released, (std::vector<u32>{0x14C, 0x38}));
    // The frontend base's vtable, last; the own resource's handle given back
    // (the carousel's had none); the exception frame unlinked.
    EXPECT_TRUE(whole.wrote(test_support::GuestWrites().u32(kScreen, 0x5C18C8).u32(kScreen + 0x14C + 8, 0xFFFFFFFF)));
    EXPECT_EQ(f.u32(kScreen + 8), eight);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
