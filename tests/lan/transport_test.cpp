// The LAN datagram format as byte images: writers and readers, the queue
// and its flush, sending and receiving, the record reader and the receive
// loop, with the datagrams it must drop.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/guest_ranges.h"
#include "support/lan_datagram_harness.h"
#include "transport_rig.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using lan_test::Bytes;
using lan_test::MemoryLan;
using lan_test::TransportRig;
using lan_test::u32;
namespace tg = velora::test_support;

// Every writable guest byte but the module's scratch stack, where a read
// takes its bytes through a cell.
tg::GuestDiff but_scratch(const PcRaceMemory& m) {
    return tg::GuestDiff::writable_but(m, lan::kScratchBase, lan::kScratchTop - lan::kScratchBase);
}

std::string refusal(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

// A reader in guest heap over `bytes`.
u32 reader_over(TransportRig& r, const Bytes& bytes) {
    const u32 reader = r.s.heap->alloc(24);
    const u32 buffer = r.s.heap->alloc(static_cast<u32>(bytes.size()) + 8);
    std::memset(r.m.at(reader, 24, true), 0, 24);
    if (!bytes.empty()) std::memcpy(r.m.at(buffer, bytes.size(), true), bytes.data(), bytes.size());
    r.m.put32(reader, buffer);
    r.m.put32(reader + 4, static_cast<u32>(bytes.size()));
    r.m.put32(reader + 8, static_cast<u32>(bytes.size()) + 8);
    return reader;
}

TEST(LanPackets, TaggedValuesAndAddresses) {
    TransportRig r;
    const u32 w = r.s.heap->alloc(24);
    const u32 buffer = r.s.heap->alloc(64);
    r.n.new_writer(w, buffer, 64);
    r.n.tagged_4918a0(w, 5, 300);
    EXPECT_EQ(r.guest(buffer, 3), (Bytes{0x45, 0x2C, 0x01}));
    // Each size round-trips; bytes beyond it keep their value.
    struct Case {
        u32 value;
        u32 size;
    };
    const Case cases[] = {{0, 1}, {255, 1}, {256, 2}, {65535, 2}, {65536, 3}, {0xFFFFFF, 3}, {0x1000000, 4}, {0xFFFFFFFF, 4}};
    const u32 out = r.s.heap->alloc(8);
    for (const Case& c : cases) {
        r.n.new_writer(w, buffer, 64);
        r.n.tagged_4918a0(w, 0x3F, c.value);
        EXPECT_EQ(r.m.u32(w + 8), c.size + 1) << c.value;
        EXPECT_EQ(r.m.u8(buffer), 0x3F | (c.size - 1) * 64) << c.value;
        const u32 rd = reader_over(r, r.guest(buffer, c.size + 1));
        r.m.put32(out, 0xAAAAAAAA);
        r.m.put32(out + 4, 0);
        const auto diff = but_scratch(r.m);
        r.n.tagged_491c50(rd, out + 4, out);
        const u32 keep = c.size == 4 ? 0 : 0xAAAAAAAAu & ~((1u << (8 * c.size)) - 1);
        EXPECT_EQ(r.m.u32(out), c.value | keep) << c.value;
        // The tag, the value's bytes and the reader past them.
        Bytes value;
        for (u32 i = 0; i < c.size; ++i) value.push_back(static_cast<std::uint8_t>(c.value >> (8 * i)));
        EXPECT_TRUE(diff.wrote(tg::GuestWrites().u32(out + 4, 0x3F).bytes(out, value).u32(rd + 12, c.size + 1))) << c.value;
    }
    // An address record: 10 bytes out, the id left behind, and back.
    const u32 words = r.s.heap->alloc(8);
    r.m.put32(words, MemoryLan::ip("192.168.1.9"));
    r.m.put32(words + 4, MemoryLan::ip("10.0.0.9"));
    const u32 rec = r.s.heap->alloc(12);
    std::memset(r.m.at(rec, 12, true), 0xCC, 12);
    auto diff = tg::GuestDiff::writable(r.m);
    EXPECT_EQ(r.n.address_4917a0(rec, words, 41455, 0x1234, words + 4), 1u);
    EXPECT_TRUE(diff.wrote(tg::GuestWrites()
                               .u32(rec, MemoryLan::ip("192.168.1.9"))
                               .u16(rec + 4, 41455)
                               .u16(rec + 6, 0x1234)
                               .u32(rec + 8, MemoryLan::ip("10.0.0.9"))));
    r.n.new_writer(w, buffer, 64);
    r.n.write_address_4917d0(rec, w);
    EXPECT_EQ(r.m.u32(w + 8), 10u);
    const u32 back = r.s.heap->alloc(12);
    std::memset(r.m.at(back, 12, true), 0, 12);
    const u32 address_reader = reader_over(r, r.guest(buffer, 10));
    diff = tg::GuestDiff::writable(r.m);
    r.n.read_address_491800(back, address_reader);
    // Ten bytes, the id's place left; the reader past them.
    EXPECT_TRUE(diff.wrote(tg::GuestWrites().bytes(back, r.guest(rec, 6)).bytes(back + 8, r.guest(rec + 8, 4)).u32(address_reader + 12, 10)));
    EXPECT_EQ(r.guest(back, 4), r.guest(rec, 4));
    EXPECT_EQ(r.m.u16(back + 4), 41455);
    EXPECT_EQ(r.m.u16(back + 6), 0);
    EXPECT_EQ(r.m.u32(back + 8), MemoryLan::ip("10.0.0.9"));
    // Without a second address the old one stays.
    diff = tg::GuestDiff::writable(r.m);
    EXPECT_EQ(r.n.address_4917a0(rec, words + 4, 7, 8, 0), 1u);
    EXPECT_TRUE(diff.wrote(tg::GuestWrites().u32(rec, MemoryLan::ip("10.0.0.9")).u16(rec + 4, 7).u16(rec + 6, 8)));
}

// The change-marking write notes a differing byte; the stream holds its
// two bytes in itself; the checksum's count is signed.
TEST(LanPackets, WritesAndChecksum) {
    TransportRig r;
    const u32 w = r.s.heap->alloc(32);
    const u32 buffer = r.s.heap->alloc(16);
    const u32 source = r.s.heap->alloc(16);
    r.m.put32(source, 0x04030201);
    std::memset(r.m.at(buffer, 16, true), 0, 16);
    r.n.new_writer(w, buffer, 16);
    r.m.put8(w + 22, 0);
    auto diff = tg::GuestDiff::writable(r.m);
    r.n.write_491940(w, source, 4);
    // The bytes, the length and position past them, the changed flag.
    EXPECT_TRUE(diff.wrote(tg::GuestWrites().u32(buffer, 0x04030201).u32(w + 8, 4).u32(w + 16, 4).u8(w + 22, 1)));
    r.m.put8(w + 22, 0);
    r.m.put32(w + 16, 0);
    diff = tg::GuestDiff::writable(r.m);
    r.n.write_491940(w, source, 4);  // the same bytes again: only the position moves
    EXPECT_TRUE(diff.wrote(tg::GuestWrites().u32(w + 16, 4)));
    r.m.put32(w + 16, 1);
    diff = tg::GuestDiff::writable(r.m);
    r.n.write_491900(w, source, 2);
    // Two bytes at the position, which moves past them; the length, the
    // highest position, stays.
    EXPECT_TRUE(diff.wrote(tg::GuestWrites().bytes(buffer + 1, {0x01, 0x02}).u32(w + 16, 3)));
    EXPECT_EQ(r.m.u32(buffer), 0x04020101u);
    diff = tg::GuestDiff::writable(r.m);
    EXPECT_EQ(r.n.stream_490670(w), w);
    // Its own two bytes: the buffer, the capacity, position and length 0;
    // the class table stands already.
    EXPECT_TRUE(diff.wrote(tg::GuestWrites().u32(w + 4, w + 20).u32(w + 12, 2).u32(w + 16, 0).u32(w + 8, 0)));
    EXPECT_EQ(r.m.u32(w), 0x627C48u);
    // The writers' first entry comes from the game's class table.
    EXPECT_EQ(r.m.u32(0x627C48), 0x491900u);

    const u32 rd = reader_over(r, {1, 2, 3, 250});
    struct Case {
        u32 first, count, sum;
    };
    // A sum reads only: nothing written, the reader's position kept.
    diff = tg::GuestDiff::writable(r.m);
    for (const Case& c : {Case{0, 4, 0}, Case{0, 3, 6}, Case{3, 1, 250}, Case{1, 0, 0}, Case{0, 0xFFFFFFFF, 0}})
        EXPECT_EQ(r.n.checksum_491840(rd, c.first, c.count), c.sum) << c.first << " " << c.count;
    EXPECT_NE(refusal([&] { r.n.checksum_491840(rd, 2, 3); }).find("malformed datagram"), std::string::npos);
    EXPECT_NE(refusal([&] { r.n.checksum_491840(rd, 0xFFFFFFFF, 2); }).find("malformed datagram"), std::string::npos);
    EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
    // Reads stop at the bytes held.
    const u32 to = r.s.heap->alloc(8);
    r.m.put32(to, 0xCCCCCCCC);
    diff = tg::GuestDiff::writable(r.m);
    r.n.read_491860(rd, to, 4);
    EXPECT_TRUE(diff.wrote(tg::GuestWrites().u32(to, 0xFA030201).u32(rd + 12, 4)));
    diff = tg::GuestDiff::writable(r.m);
    EXPECT_NE(refusal([&] { r.n.read_491860(rd, to, 1); }).find("read past the bytes held"), std::string::npos);
    EXPECT_TRUE(diff.wrote(tg::GuestWrites()));  // refused before a byte is taken
}

// Two records for one player, and the trailers at their bounds.
TEST(LanQueue, DatagramImages) {
    TransportRig r;
    const u32 own = r.make_player(0, 0x1234, "10.0.0.2");
    const u32 p = r.make_player(1, 0x0008, "10.0.0.3");
    r.make_session({own, p}, own, own, true);
    r.peer("10.0.0.3");
    struct Case {
        const char* what;
        std::vector<std::size_t> lengths;
        Bytes trailer;  // the datagram's last bytes
    };
    const Case cases[] = {
        {"5 and 300", {5, 300}, {0x05}},
        {"255 gets one byte", {255, 4}, {0xFF}},
        {"256 gets two", {256, 4}, {0x00, 0x01}},
        {"three", {5, 300, 7}, {0x2C, 0x01, 0x05}},
    };
    for (const Case& c : cases) {
        std::size_t total = 2;
        Bytes body;
        for (std::size_t i = 0; i < c.lengths.size(); ++i) {
            const Bytes rec = TransportRig::record(static_cast<std::uint8_t>(19 + i), c.lengths[i]);
            r.n.queue_4f4ed0(p, r.message(rec));
            total += c.lengths[i];
            body.insert(body.end(), rec.begin(), rec.end());
        }
        r.m.put32(p + 652, 5);
        const bool opens = r.m.u32(0x65B51C) == 0xFFFFFFFF;  // the first send opens the unicast socket, handle 1
        const auto diff = but_scratch(r.m);
        r.n.flush_4f4d80(p);
        const auto got = r.at("10.0.0.3");
        ASSERT_EQ(got.size(), 1u) << c.what;
        const Bytes& d = got[0].bytes;
        ASSERT_EQ(d.size(), total + c.trailer.size()) << c.what;
        EXPECT_EQ(d[0], 0x12) << c.what;
        EXPECT_EQ(d[1], 0x34) << c.what;
        // Every record but the last carries its length form.
        std::size_t at = 2;
        for (std::size_t i = 0; i < c.lengths.size(); ++i) {
            const std::uint8_t form = i + 1 == c.lengths.size() ? 0 : c.lengths[i] < 256 ? 0x20 : 0x40;
            EXPECT_EQ(d[at], (19 + i) | form) << c.what << " record " << i;
            EXPECT_TRUE(std::equal(d.begin() + at + 1, d.begin() + at + c.lengths[i], body.begin() + (at - 2) + 1))
                << c.what;
            at += c.lengths[i];
        }
        EXPECT_EQ(Bytes(d.end() - c.trailer.size(), d.end()), c.trailer) << c.what;
        // After the send the output is empty and the head holds the length again.
        EXPECT_EQ(r.m.u32(p + 664 + 8), 0u);
        EXPECT_EQ(r.m.u32(p + 652), 0u);
        EXPECT_EQ(r.m.u32(p + 2024), 0u);
        EXPECT_EQ(r.m.u16(p + 684), static_cast<std::uint16_t>(d.size() - 2)) << c.what;
        // The flush's whole difference: the trailers behind the records, the
        // head, the output emptied (position, length, pending trailers and
        // frames since the flush 0); the trailers' lengths kept where they
        // were noted.
        tg::GuestWrites socket;
        if (opens) socket.u32(0x65B51C, 1);
        EXPECT_TRUE(diff.wrote(socket
                                   .bytes(p + 684 + static_cast<u32>(total), c.trailer)
                                   .u16(p + 684, static_cast<std::uint16_t>(d.size() - 2))
                                   .u32(p + 664 + 8, 0)
                                   .u32(p + 664 + 16, 0)
                                   .u32(p + 2024, 0)
                                   .u32(p + 652, 0)))
            << c.what;
    }
}

// The ninth record fills the trailers; the tenth flushes first. A message
// that can never fit is dropped; one that fills a datagram alone is sent.
TEST(LanQueue, CapacityAndTenRecords) {
    TransportRig r;
    const u32 own = r.make_player(0, 0x0004, "10.0.0.2");
    const u32 p = r.make_player(1, 0x0008, "10.0.0.3");
    r.make_session({own, p}, own, own, true);
    r.peer("10.0.0.3");
    for (int i = 0; i < 10; ++i) r.n.queue_4f4ed0(p, r.message(TransportRig::record(19, 3)));
    auto first = r.at("10.0.0.3");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].bytes.size(), 2u + 9 * 3 + 8);
    EXPECT_EQ(r.m.u32(p + 664 + 8), 2u + 3);  // the tenth waits alone
    r.n.flush_4f4d80(p);
    EXPECT_EQ(r.at("10.0.0.3")[0].bytes.size(), 5u);

    const u32 never = r.message(TransportRig::record(19, 1303));
    const auto diff = but_scratch(r.m);
    r.n.queue_4f4ed0(p, never);
    EXPECT_TRUE(diff.wrote(tg::GuestWrites()));  // dropped before a byte is queued
    EXPECT_EQ(r.m.u32(p + 664 + 8), 0u);
    EXPECT_TRUE(r.at("10.0.0.3").empty());
    r.n.queue_4f4ed0(p, r.message(TransportRig::record(19, 10)));
    r.n.queue_4f4ed0(p, r.message(TransportRig::record(19, 1302)));
    const auto sent = r.at("10.0.0.3");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes.size(), 12u);  // the earlier one, flushed first
    EXPECT_EQ(r.m.u32(p + 664 + 8), 1304u);
    r.n.flush_4f4d80(p);
    EXPECT_EQ(r.at("10.0.0.3")[0].bytes.size(), 1304u);
    // A guest length at +2136 near 2^32 must not wrap the fit test: the
    // queue flushes (a datagram of its head alone) instead of appending.
    r.m.put32(p + 2136, 0xFFFFFFFCu);
    r.n.queue_4f4ed0(p, r.message(TransportRig::record(19, 4)));
    const auto head_only = r.at("10.0.0.3");
    ASSERT_EQ(head_only.size(), 1u);
    EXPECT_EQ(head_only[0].bytes.size(), 2u);
    EXPECT_EQ(r.m.u32(p + 664 + 8), 6u);
    r.m.put32(p + 2136, 0);
    EXPECT_EQ(r.n.may_send_4f4b90(p), 1u);
}

// The extra record rides behind the trailers when it fits; may_send.
TEST(LanQueue, ExtraRecordAndMaySend) {
    TransportRig r;
    const u32 own = r.make_player(0, 0x0004, "10.0.0.2");
    const u32 p = r.make_player(1, 0x0008, "10.0.0.3");
    const u32 s = r.make_session({own, p}, own, own, true);
    r.peer("10.0.0.3");
    // The test reads only.
    const auto asked = tg::GuestDiff::writable(r.m);
    EXPECT_EQ(r.n.may_send_4f4b90(p), 0u);
    EXPECT_TRUE(asked.wrote(tg::GuestWrites()));
    r.m.put32(p + 596, 1001);  // silent longer than the session allows
    EXPECT_EQ(r.n.may_send_4f4b90(p), 1u);
    r.m.put32(p + 596, 0);
    r.m.put32(p + 2136, 3);
    r.m.put32(p + 2132, 0x119);
    r.m.put32(p + 2028, 0x00CCBBAA);
    EXPECT_EQ(r.n.may_send_4f4b90(p), 0u);
    r.m.put32(p + 652, 8);
    EXPECT_EQ(r.n.may_send_4f4b90(p), 1u);
    r.n.queue_4f4ed0(p, r.message(TransportRig::record(24, 4)));
    r.n.flush_4f4d80(p);
    const auto got = r.at("10.0.0.3");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].bytes, (Bytes{0x00, 0x04, 24, 1, 2, 3, 0x19, 0xAA, 0xBB, 0xCC}));
    EXPECT_EQ(r.m.u32(p + 2136), 0u);
    (void)s;
}

// A flush of a packet that holds only a waiting extra record (as the
// update makes eight frames after the last flush) puts the extra record
// behind the head word, where the datagram's layout has it, whichever twin
// flushes; so with a single trailer byte and one stray byte before it.
TEST(LanQueue, AnExtraRecordAloneGoesBehindTheHeadWord) {
    struct Row {
        const char* what;
        u32 length, closed, slot;
        Bytes sent;
    };
    const Row rows[] = {
        {"an empty packet", 0, 0, 0, {0x00, 0x04, 0x19, 0xAA, 0xBB, 0xCC}},
        {"one stray byte", 1, 0, 0, {0x00, 0x04, 0x19, 0xAA, 0xBB, 0xCC}},
        {"a trailer byte alone", 0, 1, 0x33, {0x00, 0x04, 0x19, 0xAA, 0xBB, 0xCC}},
        {"two bytes held", 2, 0, 0, {0x00, 0x04, 0x19, 0xAA, 0xBB, 0xCC}},
        {"three bytes held", 3, 0, 0, {0x00, 0x04, 0x77, 0x19, 0xAA, 0xBB, 0xCC}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TransportRig r;
        const u32 own = r.make_player(0, 0x0004, "10.0.0.2");
        const u32 p = r.make_player(1, 0x0008, "10.0.0.3");
        r.make_session({own, p}, own, own, true);
        r.peer("10.0.0.3");
        const u32 data = r.m.u32(p + 664 + 4);
        for (u32 i = 0; i < 4; ++i) r.m.put8(data + i, 0x77);
        r.m.put32(p + 664 + 8, row.length);
        r.m.put32(p + 2024, row.closed);
        r.m.put32(p + 1992, row.slot);
        r.m.put32(p + 2136, 3);
        r.m.put32(p + 2132, 0x119);
        r.m.put32(p + 2028, 0x00CCBBAA);
        // The frames since the last flush and the position other values
        // first, so that their clearing shows.
        r.m.put32(p + 652, 0x5A5A5A5A);
        r.m.put32(p + 664 + 16, 0x5A5A5A5A);
        const auto diff = but_scratch(r.m);
        EXPECT_TRUE(lan_test::invoke(0x4F4D80, p).first);
        const auto got = r.at("10.0.0.3");
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].bytes, row.sent);
        // The buffer holds what went out, its head set back to the length
        // less two, little-endian; the extra record, the trailers, the
        // length, the position and the frame count cleared; the send
        // opening the unicast socket (the rig's words all closed, it is the
        // module's socket 1).
        Bytes held(row.sent);
        held[0] = static_cast<std::uint8_t>(row.sent.size() - 2);
        held[1] = static_cast<std::uint8_t>((row.sent.size() - 2) >> 8);
        tg::GuestWrites w;
        w.bytes(data, held).u32(p + 2136, 0).u32(p + 664 + 16, 0).u32(p + 652, 0).u32(kSocketWords[0], 1);
        if (row.length != 0) w.u32(p + 664 + 8, 0);
        if (row.closed != 0) w.u32(p + 2024, 0);
        EXPECT_TRUE(diff.wrote(w));
        EXPECT_EQ(r.m.u32(p + 2136), 0u);
        EXPECT_EQ(r.m.u32(p + 664 + 8), 0u);
    }
}

// Unicast heads, the public-address rule, broadcasts and the leave.
TEST(LanSend, DestinationsAndHeads) {
    TransportRig r;
    const u32 own = r.make_player(0, 0x1234, "10.0.0.2");
    const u32 p = r.make_player(1, 0x0008, "10.0.0.3");
    r.make_session({own, p}, own, own, true);
    r.peer("10.0.0.3");
    r.peer("10.0.0.9");
    const u32 w = r.message({0, 0, 7, 8});
    const auto unicast = but_scratch(r.m);
    EXPECT_EQ(r.n.send_491b60(w, p + 580, 0), 1u);
    // The unicast socket opened, the head set back to the length less 2.
    EXPECT_TRUE(unicast.wrote(tg::GuestWrites().u32(0x65B51C, 1).bytes(r.m.u32(w + 4), {2, 0})));
    auto d = r.at("10.0.0.3");
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].bytes, (Bytes{0x12, 0x34, 7, 8}));
    EXPECT_EQ(r.guest(r.m.u32(w + 4), 2), (Bytes{2, 0}));
    EXPECT_EQ(ntohs(d[0].port), 41455);  // from the unicast socket
    // Behind the own public address: the second address, port 41455.
    r.m.put32(0x7D6890, MemoryLan::ip("80.1.2.3"));
    r.m.put32(p + 580, MemoryLan::ip("80.1.2.3"));
    r.m.put16(p + 584, 999);
    r.m.put32(p + 588, MemoryLan::ip("10.0.0.9"));
    EXPECT_EQ(r.n.send_491b60(w, p + 580, 0), 1u);
    EXPECT_EQ(r.at("10.0.0.9").size(), 1u);
    // A broadcast: from the broadcasting socket, the head bytes kept.
    EXPECT_EQ(r.n.send_491b60(w, 0, 0), 1u);
    d = r.at("10.0.0.3");
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].bytes, (Bytes{2, 0, 7, 8}));
    EXPECT_EQ(ntohs(d[0].port), 41456);
    EXPECT_EQ(r.at("10.0.0.9").size(), 1u);
    // The flag sends from the broadcasting socket to the record, head kept.
    EXPECT_EQ(r.n.send_491b60(w, p + 580, 1), 1u);
    d = r.at("10.0.0.9");
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].bytes, (Bytes{2, 0, 7, 8}));
    EXPECT_EQ(ntohs(d[0].port), 41456);
    // Goodbye: six leaves, then state 7; reason 5 sends nothing.
    r.m.put32(0x7D6890, 0);
    r.m.put32(p + 580, MemoryLan::ip("10.0.0.3"));
    r.m.put16(p + 584, 41455);
    // Built on the scratch stack: of guest memory only the state written.
    auto diff = but_scratch(r.m);
    r.n.goodbye_4f4cd0(p, 3);
    d = r.at("10.0.0.3");
    ASSERT_EQ(d.size(), 6u);
    for (const auto& x : d) EXPECT_EQ(x.bytes, (Bytes{0x12, 0x34, 17, 3}));
    EXPECT_TRUE(diff.wrote(tg::GuestWrites().u32(p + 8, 7)));
    r.m.put32(p + 8, 3);
    diff = but_scratch(r.m);
    r.n.goodbye_4f4cd0(p, 5);
    EXPECT_TRUE(r.at("10.0.0.3").empty());
    EXPECT_TRUE(diff.wrote(tg::GuestWrites().u32(p + 8, 7)));
}

// Opening fails at each step that can fail: the word stays -1, sends and
// receives answer 0, the next call tries again.
TEST(LanSend, OpenSocketFailures) {
    TransportRig r;
    // No free handle.
    for (int i = 0; i < 16; ++i) r.s.sockets[static_cast<std::size_t>(i)].open = 1;
    auto diff = but_scratch(r.m);
    EXPECT_EQ(r.n.open_socket_491990(0), 0xFFFFFFFFu);
    EXPECT_TRUE(diff.wrote(tg::GuestWrites()));  // the word -1 as it was
    r.s.sockets = {};
    // The bind's host socket refused: the handle is closed again.
    r.net.fail_open = true;
    diff = but_scratch(r.m);
    EXPECT_EQ(r.n.open_socket_491990(1), 0xFFFFFFFFu);
    EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
    EXPECT_EQ(r.s.sockets[0].open, 0);
    const u32 w = r.message({0, 0, 1});
    const u32 reader = reader_over(r, Bytes(16));
    diff = but_scratch(r.m);
    EXPECT_EQ(r.n.send_491b60(w, 0, 1), 0u);
    EXPECT_EQ(r.n.receive_491a90(reader, 0, 0), 0u);
    EXPECT_TRUE(diff.wrote(tg::GuestWrites()));  // neither the writer's head nor the reader touched
    // Then it works, with SO_BROADCAST on kind 1 only, on the kinds' ports.
    r.net.fail_open = false;
    r.net.opens.clear();
    EXPECT_EQ(r.n.open_socket_491990(1), 1u);
    EXPECT_EQ(r.n.open_socket_491990(2), 2u);
    EXPECT_EQ(r.n.open_socket_491990(7), 3u);
    EXPECT_EQ(r.n.open_socket_491990(0), 3u);  // open already
    EXPECT_EQ(r.net.opens, (std::vector<std::pair<unsigned short, bool>>{{41456, true}, {41457, false}, {41455, false}}));
}

// The interface list and the own address chosen from it.
TEST(LanSend, InterfacesAndLocalAddress) {
    TransportRig r;
    const u32 count = r.s.heap->alloc(4);
    r.m.put32(count, 99);
    auto diff = tg::GuestDiff::writable(r.m);
    EXPECT_EQ(r.n.interfaces_516d10(count, 0xFFFFFFFF), 0u);
    EXPECT_TRUE(diff.wrote(tg::GuestWrites().u32(count, 0)));  // no socket: no list, the count 0
    const u32 handle = r.n.open_socket_491990(0);
    struct Case {
        std::vector<const char*> addresses;
        const char* chosen;  // null: 0
    };
    const Case cases[] = {
        {{"127.0.0.1", "192.168.1.5", "10.0.0.4"}, "192.168.1.5"},
        {{"127.0.0.1", "172.16.0.3", "10.0.0.4"}, "172.16.0.3"},
        {{"10.0.0.4", "127.0.0.1", "80.1.2.3"}, "80.1.2.3"},
        {{"127.0.0.1"}, nullptr},
        {{}, nullptr},
    };
    for (const Case& c : cases) {
        r.net.interfaces.clear();
        for (const char* a : c.addresses) r.net.interfaces.push_back({MemoryLan::ip(a), 0, 0});
        r.m.put32(count, 99);
        EXPECT_EQ(r.n.interfaces_516d10(count, handle), c.addresses.empty() ? 0u : 1u);
        EXPECT_EQ(r.m.u32(count), c.addresses.size());
        // The choice reads the list only.
        diff = tg::GuestDiff::writable(r.m);
        EXPECT_EQ(r.n.local_address_516dc0(count), c.chosen != nullptr ? MemoryLan::ip(c.chosen) : 0u)
            << (c.chosen != nullptr ? c.chosen : "none");
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
    }
    r.m.put32(count, 0xFFFFFFFF);
    EXPECT_EQ(r.n.local_address_516dc0(count), 0u);
}

// A datagram received: its head, its length in bytes 0 and 1, the sender.
TEST(LanReceive, HeadAndSender) {
    TransportRig r;
    const u32 reader = reader_over(r, Bytes(64));
    const u32 sender = r.s.heap->alloc(12);
    r.deliver({0x12, 0x34, 19, 1, 9}, "10.0.0.3", 41460);
    std::memset(r.m.at(sender, 12, true), 0xCC, 12);
    r.m.put32(reader + 12, 0xCCCCCCCC);
    const u32 buffer = r.m.u32(reader);
    auto diff = but_scratch(r.m);
    EXPECT_EQ(r.n.receive_491a90(reader, 0, sender), 1u);
    // The bytes with the count less 2 in place of the head; the reader's
    // sender, port, head, count and position 0; the sender record but its
    // second address.
    EXPECT_TRUE(diff.wrote(tg::GuestWrites()
                               .bytes(buffer, {3, 0, 19, 1, 9})
                               .u32(reader + 4, 5)
                               .u32(reader + 12, 0)
                               .u32(reader + 16, MemoryLan::ip("10.0.0.3"))
                               .u16(reader + 20, 41460)
                               .u16(reader + 22, 0x1234)
                               .u32(sender, MemoryLan::ip("10.0.0.3"))
                               .u16(sender + 4, 41460)
                               .u16(sender + 6, 0x1234)));
    EXPECT_EQ(r.m.u16(reader + 22), 0x1234);
    EXPECT_EQ(r.m.u32(reader + 4), 5u);
    EXPECT_EQ(r.m.u16(r.m.u32(reader)), 3);
    EXPECT_EQ(r.m.u32(reader + 16), MemoryLan::ip("10.0.0.3"));
    EXPECT_EQ(r.m.u16(reader + 20), 41460);
    EXPECT_EQ(r.m.u32(sender), MemoryLan::ip("10.0.0.3"));
    EXPECT_EQ(r.m.u16(sender + 4), 41460);
    EXPECT_EQ(r.m.u16(sender + 6), 0x1234);
    diff = but_scratch(r.m);
    EXPECT_EQ(r.n.receive_491a90(reader, 0, sender), 0u);  // nothing more
    EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
}

// Records by sender: a member's flag is set, a stranger's is read and
// ignored; a race state from a stranger ends the reading and is answered
// with a leave unless its byte 3 is 0.
TEST(LanReceive, MembersAndStrangers) {
    TransportRig r;
    const u32 own = r.make_player(0, 0x0004, "10.0.0.2");
    const u32 p = r.make_player(1, 0x0008, "10.0.0.3");
    r.make_session({own, p}, own, own, true);
    r.peer("10.0.0.3");
    r.peer("10.0.0.7");
    struct Case {
        const char* what;
        Bytes datagram;
        const char* from;
        u32 flag17;     // the member's +17 afterwards
        size_t leaves;  // leaves the sender receives
    };
    const Case cases[] = {
        {"member flag", {0x00, 0x08, 19, 1}, "10.0.0.3", 1, 0},
        {"member by address", {0x00, 0x00, 19, 1}, "10.0.0.3", 1, 0},
        {"stranger flag", {0x00, 0x0C, 19, 1}, "10.0.0.7", 0, 0},
        {"stranger race state", {0x00, 0x0C, 23, 1, 2}, "10.0.0.7", 0, 1},
        {"stranger race state, byte 3 zero", {0x00, 0x0C, 23, 0, 2}, "10.0.0.7", 0, 0},
        {"stop record", {0x00, 0x08, 21, 5}, "10.0.0.3", 0, 1},
        {"a leave is not answered", {0x00, 0x08, 17, 5}, "10.0.0.3", 0, 0},
        {"a member's start acknowledgement", {0x00, 0x08, 22, 5, 8}, "10.0.0.3", 0, 0},
    };
    for (const Case& c : cases) {
        r.m.put8(p + 17, 0);
        r.m.put8(p + 16, 0);
        r.m.put32(p + 596, 77);
        r.deliver(c.datagram, c.from);
        const auto diff = but_scratch(r.m);
        r.n.receive_all_490690(0);
        {
            // A member heard (and flagged); a stranger's records write nothing.
            tg::GuestWrites w;
            if (std::string(c.from) == "10.0.0.3") w.u8(p + 16, 1).u32(p + 596, 0);
            if (c.flag17 != 0) w.u8(p + 17, 1);
            EXPECT_TRUE(diff.wrote(w)) << c.what;
        }
        EXPECT_EQ(r.m.u8(p + 17), c.flag17) << c.what;
        const bool member = std::string(c.from) == "10.0.0.3";
        EXPECT_EQ(r.m.u8(p + 16), member ? 1 : 0) << c.what;
        EXPECT_EQ(r.m.u32(p + 596), member ? 0u : 77u) << c.what;
        const auto leaves = r.at(c.from);
        EXPECT_EQ(leaves.size(), c.leaves) << c.what;
        for (const auto& l : leaves) EXPECT_EQ(l.bytes, (Bytes{0x00, 0x04, 17, 0})) << c.what;
    }
    EXPECT_EQ(native_network_stats().dropped, 0u);
    EXPECT_EQ(native_network_stats().faults, 0u);
}

// Parsing A (5 bytes) and B (300 bytes) hands each its own length: a
// handler reading past its record is refused.
TEST(LanReceive, RecordsKeepTheirLengths) {
    TransportRig r;
    Bytes d = {0, 0};
    Bytes a = TransportRig::record(19 | 0x20, 5);
    a[1] = 1;
    Bytes b = TransportRig::record(19, 300);
    d.insert(d.end(), a.begin(), a.end());
    d.insert(d.end(), b.begin(), b.end());
    d.push_back(5);
    d[0] = static_cast<std::uint8_t>((d.size() - 2) & 0xFF);
    d[1] = static_cast<std::uint8_t>((d.size() - 2) >> 8);
    const u32 own = r.make_player(0, 0x0004, "10.0.0.2");
    const u32 p = r.make_player(1, 0x0008, "10.0.0.3");
    r.make_session({own, p}, own, own, true);
    const u32 reader = reader_over(r, d);
    auto diff = but_scratch(r.m);
    EXPECT_EQ(r.n.parse_490030(reader, p), 1u);
    // A's flag and its type byte's length form cleared; the reader past B.
    EXPECT_TRUE(diff.wrote(tg::GuestWrites().u8(p + 17, 1).u8(r.m.u32(reader) + 2, 19).u32(reader + 12, 2 + 5 + 300)));
    EXPECT_EQ(r.m.u8(p + 17), 1);
    EXPECT_EQ(r.m.u32(reader + 12), 2u + 5 + 300);
    EXPECT_EQ(r.m.u8(r.m.u32(reader) + 2), 19);  // the length form cleared
    // A region past the bytes held (a reader not filled by the receive):
    // refused once the reader stands past the head, before any record.
    const u32 past = reader_over(r, {0x10, 0x00, 19, 1});
    diff = but_scratch(r.m);
    EXPECT_NE(refusal([&] { r.n.parse_490030(past, p); }).find("region past the bytes held"), std::string::npos);
    EXPECT_TRUE(diff.wrote(tg::GuestWrites().u32(past + 12, 2)));
    const u32 short_one = reader_over(r, {0x00});
    diff = but_scratch(r.m);
    EXPECT_NE(refusal([&] { r.n.parse_490030(short_one, p); }).find("shorter than its head"), std::string::npos);
    EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
}

// Hostile datagrams: each dropped and counted, nothing else harmed, no
// fault, no leave.
TEST(LanReceive, MalformedDatagramsAreDropped) {
    TransportRig r;
    const u32 own = r.make_player(0, 0x0004, "10.0.0.2");
    const u32 p = r.make_player(1, 0x0008, "10.0.0.3");
    r.make_session({own, p}, own, own, true);
    r.peer("10.0.0.3");
    Bytes five = {0x00, 0x08, 25, 0x08, 0x00, 5};
    five.resize(2 + 1 + 15 + 75 * 5, 1);
    five[5] = 5;
    struct Case {
        const char* what;
        Bytes datagram;
    };
    const Case cases[] = {
        {"one byte", {0x00}},
        {"zero-length record", {0x00, 0x08, 19 | 0x20, 1, 0}},
        {"trailer past the region", {0x00, 0x08, 19 | 0x40}},
        {"two-byte trailer past the region", {0x00, 0x08, 19 | 0x40, 0x01}},
        {"record past the region", {0x00, 0x08, 19 | 0x20, 1, 9}},
        {"a read past its record", {0x00, 0x08, 19}},
        {"count 5", five},
        {"state block cut short", {0x00, 0x08, 25, 0x08, 0x00, 1, 0, 0}},
    };
    const std::uint32_t faults = native_network_stats().faults;
    std::uint32_t dropped = native_network_stats().dropped;
    for (const Case& c : cases) {
        r.deliver(c.datagram);
        r.m.put8(p + 16, 0);
        r.m.put32(p + 596, 77);
        const u32 sp = lan::N::sp;
        const auto diff = but_scratch(r.m);
        r.n.receive_all_490690(0);
        // Nothing harmed: the sender heard (a datagram shorter than its head
        // is dropped before its sender is looked up), nothing else.
        tg::GuestWrites w;
        if (c.datagram.size() >= 2) w.u8(p + 16, 1).u32(p + 596, 0);
        EXPECT_TRUE(diff.wrote(w)) << c.what;
        EXPECT_EQ(lan::N::sp, sp) << c.what;
        EXPECT_EQ(native_network_stats().dropped, dropped + 1) << c.what;
        dropped = native_network_stats().dropped;
        EXPECT_TRUE(r.at("10.0.0.3").empty()) << c.what;
        EXPECT_EQ(r.m.u32(p + 24), 0u) << c.what;  // no state stored
    }
    EXPECT_EQ(native_network_stats().faults, faults);
    // Records handled before the bad one stay handled.
    r.m.put8(p + 17, 0);
    r.deliver({0x00, 0x08, 19 | 0x20, 1, 19 | 0x20, 2});  // the second's trailer is its own type byte
    r.n.receive_all_490690(0);
    EXPECT_EQ(native_network_stats().dropped, dropped + 1);
    EXPECT_EQ(r.m.u8(p + 17), 1);
    EXPECT_TRUE(r.at("10.0.0.3").empty());
}

// A flood waits: at most 256 datagrams a call (what each costs is
// BM_LanStrangerFlood's, bench/lan_transport.cpp).
TEST(LanReceive, FloodIsBounded) {
    TransportRig r;
    const u32 own = r.make_player(0, 0x0004, "10.0.0.2");
    r.make_session({own}, own, own, true);
    r.n.open_socket_491990(0);
    for (int i = 0; i < 1000; ++i)
        r.net.inject(MemoryLan::ip("10.0.0.2"), 41455, {0x00, 0x08, 19 | 0x40}, MemoryLan::ip("10.0.0.3"), 41455);
    const std::uint32_t dropped = native_network_stats().dropped;
    // A stranger's malformed datagrams: of guest memory, nothing written.
    const auto diff = but_scratch(r.m);
    r.n.receive_all_490690(0);
    EXPECT_EQ(native_network_stats().dropped, dropped + 256);
    for (int i = 0; i < 3; ++i) r.n.receive_all_490690(0);
    EXPECT_EQ(native_network_stats().dropped, dropped + 1000);
    EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
    EXPECT_EQ(native_network_stats().faults, 0u);
}

// The dispatch rows reach the rewrites, aliases included.
TEST(LanReceive, DispatchRows) {
    TransportRig r;
    const u32 rd = reader_over(r, {0xA1, 0xB2, 0xC3, 0xD4, 0xE5});
    auto diff = but_scratch(r.m);
    EXPECT_EQ(lan_test::invoke(0x48FFD0, rd), std::make_pair(true, 0xD4C3B2A1u));
    EXPECT_TRUE(diff.wrote(tg::GuestWrites().u32(rd + 12, 4)));  // the word read, the reader past it
    diff = but_scratch(r.m);
    EXPECT_EQ(lan_test::invoke(0x48FFD0, rd).first, false);  // one byte left
    EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
    const u32 w = r.s.heap->alloc(24);
    const u32 buffer = r.s.heap->alloc(64);
    r.n.new_writer(w, buffer, 64);
    std::memset(r.m.at(buffer, 64, true), 0xCC, 64);
    r.m.put32(0x65A7A4, 0x11223344);
    Bytes settings;
    for (u32 i = 0; i < 40; ++i) settings.push_back(r.m.u8(0x65A7A4 + i));
    diff = but_scratch(r.m);
    EXPECT_EQ(lan_test::invoke(0x515EE0, 0, {w}).first, true);
    // The 40 settings bytes through the writer: its length and position past them.
    EXPECT_TRUE(diff.wrote(tg::GuestWrites().bytes(buffer, settings).u32(w + 8, 40).u32(w + 16, 40)));
    EXPECT_EQ(r.m.u32(buffer), 0x11223344u);
    diff = but_scratch(r.m);
    EXPECT_EQ(lan_test::invoke(0x4918A0, w, {5, 300}).first, true);
    EXPECT_TRUE(diff.wrote(tg::GuestWrites().bytes(buffer + 40, {0x45, 0x2C, 0x01}).u32(w + 8, 43).u32(w + 16, 43)));
}

}  // namespace

namespace {

// The fuzz target's harness over its seeds and a bounded run of made-up
// datagrams: each read or dropped, never a fault.
TEST(LanFuzzHarness, DatagramsNeverFault) {
    velora::test_support::LanDatagramHarness harness;
    const std::vector<Bytes> seeds = {
        {0x01, 0x00, 0x08, 19 | 0x20, 1, 25, 0x08, 0x00, 9, 0, 0, 0, 0},
        {0x05, 0x00, 0x0C, 23, 1, 2, 3},
        {0x02, 0x00, 0x0C, 11 | 0x40, 1, 2, 20, 3, 0, 0x00},
        {0x00},
        {0x21, 0x00, 0x08, 17, 0},
    };
    for (const Bytes& b : seeds) EXPECT_TRUE(harness.run(b.data(), b.size()));
    std::uint32_t x = 12345;
    for (int i = 0; i < 2000; ++i) {
        Bytes b(1 + (x % 96));
        for (auto& v : b) {
            x = x * 1103515245u + 12345u;
            v = static_cast<std::uint8_t>(x >> 16);
        }
        // Mostly well-shaped heads and type bytes the reader dispatches.
        if (b.size() > 3 && (i & 1) == 0) b[3] = static_cast<std::uint8_t>(17 + (x >> 8) % 13) | (b[3] & 0x60);
        ASSERT_TRUE(harness.run(b.data(), b.size())) << i;
    }
    EXPECT_EQ(native_network_stats().faults, 0u);
    EXPECT_GT(native_network_stats().dropped, 0u);
}

}  // namespace

namespace {

// Under VLR_NET_DEBUG a dropped datagram prints its reason once per new text.
TEST(LanChild, DroppedLines) {
    if (!lan_test::in_child()) GTEST_SKIP() << "runs in a child";
    TransportRig r;
    const u32 own = r.make_player(0, 0x0004, "10.0.0.2");
    r.make_session({own}, own, own, true);
    for (const Bytes& d : {Bytes{0x00, 0x08, 19 | 0x40}, Bytes{0x00, 0x08, 19 | 0x40}, Bytes{0x00, 0x08, 19 | 0x20, 1, 0},
                           Bytes{0x00, 0x08, 19 | 0x40}}) {
        r.deliver(d);
        r.n.receive_all_490690(0);
    }
    EXPECT_EQ(native_network_stats().dropped, 4u);
    EXPECT_EQ(native_network_stats().faults, 0u);
}

TEST(LanFresh, DroppedLines) {
    const velora::test_support::RunResult r = velora::test_support::run_process(
        {velora::test_support::self_exe(), "--gtest_filter=LanChild.DroppedLines"},
        {"VLR_LAN_CHILD=1", "VLR_NET_DEBUG=1"}, {"VLR_NET_TR"});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    const std::string trailer = "[net] dropped network: malformed datagram: trailer outside the region\n";
    const std::string zero = "[net] dropped network: malformed datagram: record of length 0\n";
    std::size_t count = 0;
    for (std::size_t at = r.output.find(trailer); at != std::string::npos; at = r.output.find(trailer, at + 1)) ++count;
    EXPECT_EQ(count, 2u) << r.output;  // the text came back after another one
    EXPECT_NE(r.output.find(zero), std::string::npos) << r.output;
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
