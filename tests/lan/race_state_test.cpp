// The player state block, ping, progress and the race state as bytes, and
// the session lookups they rest on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "state_block.h"
#include "support/guest_ranges.h"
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
using lan_test::state_block;
namespace tg = velora::test_support;

u32 bits_of(float f) {
    u32 b;
    std::memcpy(&b, &f, 4);
    return b;
}
float float_of(u32 b) {
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}

constexpr u32 kEntries = 0x7DE418;
u32 entry(u32 i) { return kEntries + 4 + 108 * i; }

TEST(LanRaceState, CompactFloats) {
    struct Case {
        float value;
        u32 sent;
    };
    const Case cases[] = {{0.5f, 0x6000},        {-0.5f, 0xE000},  {0.25f, 0x5C00},  {1.0e-8f, 0x0000},
                          {200.0f, 0xFFFF},      {-200.0f, 0xFFFF}, {0.0f, 0x0000},   {-0.0f, 0x0000},
                          {127.99f, 0x7FFF},     {NAN, 0xFFFF},    {std::ldexp(1.0f, -25), 0x0000}};
    for (const Case& c : cases) EXPECT_EQ(lan::compact_float(bits_of(c.value)), c.sent) << c.value;
    EXPECT_EQ(lan::compact_float_bits(0x6001), 0x3F003FFFu);
    EXPECT_NEAR(float_of(lan::compact_float_bits(0x6001)), 0.50098f, 1e-5);
    EXPECT_NEAR(float_of(lan::compact_float_bits(0xFFFF)), -128.0f, 0.01);
    EXPECT_EQ(lan::compact_float_bits(0), 0u);
    EXPECT_EQ(float_of(lan::compact_float_bits(0x6000)), 0.5f);
}

// A player record with `n` filled entries.
void fill_player(TransportRig& r, u32 p, u32 n) {
    r.m.put32(p + 24, n);
    r.m.put32(p + 580, MemoryLan::ip("10.0.0.3"));
    r.m.put16(p + 584, 41455);
    r.m.put32(p + 588, MemoryLan::ip("192.168.0.3"));
    r.m.put32(p + 592, 0x1A5);
    r.m.put32(p + 12, 2);
    for (u32 i = 0; i < n; ++i) {
        const u32 e = p + 32 + 136 * i;
        for (u32 k = 0; k < 24; ++k) r.m.put8(e + k, static_cast<std::uint8_t>('a' + i + k % 7));
        for (u32 k = 0; k < 16; ++k) r.m.put8(e + 24 + k, static_cast<std::uint8_t>(k * 3 + i));
        r.m.put8(e + 42, static_cast<std::uint8_t>(i == 0 ? 9 : 0));
        r.m.put32(e + 44, 0x44);
        for (u32 off : {64u, 68u, 72u, 96u, 100u}) r.m.put32(e + off, 0x01020304 * (i + 1) + off);
        for (u32 k = 0; k < 20; ++k) r.m.put8(e + 76 + k, static_cast<std::uint8_t>('A' + k));
        for (u32 off : {104u, 108u, 112u, 116u, 120u, 124u}) r.m.put32(e + off, 0x300 + off + i);
    }
}

TEST(LanRaceState, StateBlockRoundTrip) {
    TransportRig r;
    const u32 own = r.make_player(0, 0x0004, "10.0.0.2");
    const u32 from = r.make_player(1, 0x0010, "10.0.0.3");
    const u32 into = r.make_player(2, 0x0020, "10.0.0.9");
    // As a guest reads another player's block: every field is taken.
    r.make_session({own, from, into}, own, from, false);
    fill_player(r, from, 2);
    const u32 w = r.s.heap->alloc(24);
    const u32 buffer = r.s.heap->alloc(512);
    r.n.new_writer(w, buffer, 512);
    // A change-tracking class: its first entry is the change-marking write.
    const u32 tracking = r.s.heap->alloc(4);
    r.m.put32(tracking, 0x491940);
    r.m.put32(w, tracking);
    r.m.put8(w + 22, 0);
    const auto written = tg::GuestDiff::writable(r.m);
    EXPECT_EQ(r.n.write_state_4f4790(from, w), 2u);
    const Bytes block = r.guest(buffer, 165);
    EXPECT_EQ(Bytes(block.begin(), block.begin() + 15),
              (Bytes{0x10, 0x00, 2, 10, 0, 0, 3, 0xEF, 0xA1, 192, 168, 0, 3, 0xA5, 2}));
    EXPECT_EQ(block[15 + 32], 9);               // entry 0's flag byte as it stands
    EXPECT_EQ(block[15 + 75 + 69], 0x68 + 1);  // entry 1: low byte of +104
    // The block in the buffer, the writer's length and position past it,
    // its changed byte set; nothing of the record.
    EXPECT_TRUE(written.wrote(tg::GuestWrites().bytes(buffer, state_block(r, from)).u32(w + 8, 165).u32(w + 16, 165).u8(w + 22, 1)));
    // Written again unchanged: the change-marking write sees no difference,
    // and only the position moves.
    r.m.put8(w + 22, 0);
    r.m.put32(w + 16, 0);
    const auto again = tg::GuestDiff::writable(r.m);
    r.n.write_state_4f4790(from, w);
    EXPECT_TRUE(again.wrote(tg::GuestWrites().u32(w + 16, 165)));

    // Read back into another record through the dispatch (a sub-reader at position 1).
    Bytes record = {25};
    record.insert(record.end(), block.begin(), block.end());
    const u32 rd = r.s.heap->alloc(24);
    const u32 bytes = r.s.heap->alloc(static_cast<u32>(record.size()));
    std::memcpy(r.m.at(bytes, record.size(), true), record.data(), record.size());
    std::memset(r.m.at(rd, 24, true), 0, 24);
    r.m.put32(rd, bytes);
    r.m.put32(rd + 4, static_cast<u32>(record.size()));
    r.m.put32(rd + 12, 1);
    // The two entries a pattern first, so that each field read, each NUL
    // after a name and each cleared word shows.
    for (u32 i = 0; i < 2; ++i)
        for (u32 b = 0; b < 136; ++b) r.m.put8(into + 32 + 136 * i + b, static_cast<std::uint8_t>(0x51 + b + 7 * i));
    for (u32 i = 0; i < 2; ++i) r.m.put32(into + 32 + 136 * i + 44, 0x55);
    // The sort orders two records of one id as it finds them: the two list
    // words past the own one are checked apart. The scratch stack holds the
    // sort's arguments.
    const tg::GuestDiff read(r.m, tg::without(tg::without(tg::GuestRanges::writable(r.m), r.session + 28, 8), lan::kScratchBase,
                                              lan::kScratchTop - lan::kScratchBase));
    EXPECT_TRUE(lan_test::invoke(0x4F4950, into, {rd}).first);
    tg::GuestWrites w_read;
    w_read.u32(rd + 12, 166).u16(into, 0x0010).u32(into + 24, 2).bytes(into + 580, r.guest(from + 580, 12)).u32(into + 592, 0xA5).u32(into + 12, 2);
    for (u32 i = 0; i < 2; ++i) {
        const u32 a = from + 32 + 136 * i;
        const u32 b = into + 32 + 136 * i;
        w_read.bytes(b, r.guest(a, 16)).u8(b + 16, 0).bytes(b + 24, r.guest(a + 24, 16)).u8(b + 42, r.m.u8(a + 42) != 0 ? 1 : 0);
        for (u32 off : {64u, 68u, 72u, 96u, 100u}) w_read.u32(b + off, r.m.u32(a + off));
        w_read.bytes(b + 76, r.guest(a + 76, 16)).u8(b + 92, 0).u32(b + 44, 0);
        for (u32 off : {104u, 108u, 112u, 116u, 120u, 124u}) w_read.u32(b + off, r.m.u32(a + off) & 0xFF);
    }
    // The id's entry ids, the own one's first sub-player id low bits clear.
    for (u32 k = 0; k < 4; ++k) w_read.u16(into + 32 + 136 * k + 40, static_cast<std::uint16_t>(k == 0 ? 0x0010 : 0x0010 | k));
    EXPECT_TRUE(read.wrote(w_read));
    const u32 second = r.m.u32(r.session + 28), third = r.m.u32(r.session + 32);
    EXPECT_TRUE((second == from && third == into) || (second == into && third == from)) << std::hex << second << " " << third;
    EXPECT_EQ(r.m.u32(rd + 12), 166u);
    EXPECT_EQ(r.m.u16(into), 0x0010);
    EXPECT_EQ(r.m.u16(into + 72), 0x0010);
    EXPECT_EQ(r.m.u16(into + 480), 0x0013);
    EXPECT_EQ(r.m.u32(into + 24), 2u);
    EXPECT_EQ(r.guest(into + 580, 12), r.guest(from + 580, 12));
    EXPECT_EQ(r.m.u32(into + 592), 0xA5u);  // one byte sent
    EXPECT_EQ(r.m.u32(into + 12), 2u);
    for (u32 i = 0; i < 2; ++i) {
        const u32 a = from + 32 + 136 * i;
        const u32 b = into + 32 + 136 * i;
        EXPECT_EQ(r.guest(b, 16), r.guest(a, 16)) << i;
        EXPECT_EQ(r.m.u8(b + 16), 0) << i;
        EXPECT_EQ(r.guest(b + 24, 16), r.guest(a + 24, 16)) << i;
        EXPECT_EQ(r.m.u8(b + 42), i == 0 ? 1 : 0) << i;
        EXPECT_EQ(r.m.u32(b + 44), 0u) << i;
        for (u32 off : {64u, 68u, 72u, 96u, 100u}) EXPECT_EQ(r.m.u32(b + off), r.m.u32(a + off)) << i << " " << off;
        EXPECT_EQ(r.guest(b + 76, 16), r.guest(a + 76, 16)) << i;
        EXPECT_EQ(r.m.u8(b + 92), 0) << i;
        for (u32 off : {104u, 108u, 112u, 116u, 120u, 124u}) EXPECT_EQ(r.m.u32(b + off), r.m.u32(a + off) & 0xFF) << i;
    }
    // The session's list is sorted by id after the id is set.
    EXPECT_EQ(r.m.u32(r.session + 24), own);
    EXPECT_LE(r.m.u16(r.m.u32(r.session + 28)), r.m.u16(r.m.u32(r.session + 32)));
    EXPECT_EQ(native_network_stats().faults, 0u);
}

// The sender lookup prefers the head; behind the own public address a
// player is known by its local address.
TEST(LanRaceState, FindPlayerAndSetId) {
    TransportRig r;
    const u32 own = r.make_player(0, 0x0004, "10.0.0.2");
    const u32 a = r.make_player(1, 0x0008, "10.0.0.3");
    const u32 b = r.make_player(2, 0x000C, "80.1.2.3");
    r.m.put32(b + 588, MemoryLan::ip("192.168.0.7"));
    const u32 s = r.make_session({own, a, b}, own, own, true);
    const u32 rec = r.s.heap->alloc(12);
    struct Case {
        std::uint16_t head;
        const char* address;
        std::uint16_t port;
        const char* public_address;  // 0x7D6890, null: 0
        u32 found;
    };
    const Case cases[] = {
        {0x000C, "10.0.0.3", 41455, nullptr, a},  // b's head from a's address: a's
        {0x000C, "80.1.2.3", 41455, nullptr, b},  // the head from where b is
        {0x000C, "80.1.2.3", 41456, nullptr, 0},  // but not from another port
        {0x000C, "192.168.0.7", 41455, nullptr, b},  // b's second address
        {0x0000, "10.0.0.3", 41455, nullptr, a},
        {0x0000, "10.0.0.3", 41456, nullptr, 0},
        {0x0030, "10.0.0.3", 41455, nullptr, a},  // an unknown head falls back to the address
        {0x0000, "80.1.2.3", 41455, nullptr, b},
        {0x0000, "80.1.2.3", 41455, "80.1.2.3", 0},
        {0x0000, "192.168.0.7", 41455, "80.1.2.3", b},
    };
    for (const Case& c : cases) {
        r.m.put32(rec, MemoryLan::ip(c.address));
        r.m.put16(rec + 4, c.port);
        r.m.put16(rec + 6, c.head);
        r.m.put32(0x7D6890, c.public_address != nullptr ? MemoryLan::ip(c.public_address) : 0);
        const auto diff = tg::GuestDiff::writable(r.m);
        EXPECT_EQ(r.n.find_player_453ee0(s, rec), c.found) << c.head << " " << c.address;
        EXPECT_TRUE(diff.wrote(tg::GuestWrites())) << c.head << " " << c.address;  // a lookup only
    }
    EXPECT_EQ(lan_test::invoke(0x453EE0, s, {rec}).second, b);
    // A new id: entry ids, and the list in ascending id order; nothing else
    // but the sort's arguments on the scratch stack.
    const auto diff = tg::GuestDiff::writable_but(r.m, lan::kScratchBase, lan::kScratchTop - lan::kScratchBase);
    r.n.set_id_4f46a0(own, 0x0101);
    EXPECT_TRUE(diff.wrote(tg::GuestWrites()
                               .u16(own, 0x0101)
                               .u16(own + 72, 0x0100)
                               .u16(own + 208, 0x0101)
                               .u16(own + 344, 0x0102)
                               .u16(own + 480, 0x0103)
                               .u32(s + 24, a)
                               .u32(s + 28, b)
                               .u32(s + 32, own)));
    EXPECT_EQ(r.m.u16(own), 0x0101);
    EXPECT_EQ(r.m.u16(own + 72), 0x0100);
    EXPECT_EQ(r.m.u16(own + 208), 0x0101);
    EXPECT_EQ(r.m.u16(own + 344), 0x0102);
    EXPECT_EQ(r.m.u16(own + 480), 0x0103);
    EXPECT_EQ(r.m.u32(s + 24), a);
    EXPECT_EQ(r.m.u32(s + 28), b);
    EXPECT_EQ(r.m.u32(s + 32), own);
}

struct RaceRig : TransportRig {
    u32 own = 0, target = 0, frames = 0;
    RaceRig() {
        own = make_player(0, 0x0004, "10.0.0.2");
        target = make_player(1, 0x0008, "10.0.0.3");
        make_session({own, target}, own, own, true);
        m.put32(kEntries, 2);
        std::memset(m.at(entry(0), 216, true), 0, 216);
        m.put32(entry(0), own);
        m.put32(entry(0) + 4, 0x0004);
        m.put32(entry(1), target);
        m.put32(entry(1) + 4, 0x0008);
        m.put8(0x7DD138, 0);
        m.put32(0x7F1938, 1000);
        // Nothing fresh unless a case says so.
        m.put32(entry(0) + 44, 100);
        m.put32(entry(0) + 76, 100);
        m.put32(entry(1) + 36, 990);
        m.put32(entry(1) + 40, 1001);
        m.put8(entry(0) + 96, 3);
        frames = s.heap->alloc(4 * 36);
        std::memset(m.at(frames, 144, true), 0, 144);
    }
    // The race state queued for the target: its bytes.
    Bytes sent() {
        const u32 length = m.u32(target + 664 + 8);
        return length < 2 ? Bytes{} : guest(target + 684 + 2, length - 2);
    }
};

TEST(LanRaceState, SizesAndOptionalParts) {
    struct Case {
        u32 status_frame, progress_frame, acknowledged;
        std::size_t size;
        std::uint8_t mask;
    };
    const Case cases[] = {
        {100, 100, 1001, 62, 0},
        {999, 100, 1001, 67, 1},
        {999, 100, 1002, 62, 0},
        {100, 999, 1001, 65, 2},
        {999, 1000, 1001, 70, 3},
        {744, 744, 2, 62, 0},   // more than 255 frames old, whatever the acknowledgement
        {745, 745, 2, 70, 3},   // exactly 255
        {999, 999, 1, 62, 0},   // an acknowledgement below 2 wraps
    };
    for (const Case& c : cases) {
        RaceRig r;
        r.m.put32(entry(0) + 44, c.status_frame);
        r.m.put32(entry(0) + 48, 0xA1B2C3D4);
        r.m.put32(entry(0) + 76, c.progress_frame);
        r.m.put32(entry(0) + 68, 0x1E5);
        r.m.put32(entry(0) + 72, 0x2F6);
        r.m.put32(entry(1) + 40, c.acknowledged);
        r.m.put32(r.session + 148, 9);
        const auto diff = tg::GuestDiff::writable_but(r.m, lan::kScratchBase, lan::kScratchTop - lan::kScratchBase);
        EXPECT_TRUE(lan_test::invoke(0x4F5340, 0, {r.frames}).first);
        const Bytes d = r.sent();
        // The record queued alone to the target (its bytes checked below:
        // the head's place, the record at offset 2, the output's length,
        // position and saved offset), the session's +148 cleared; nothing for
        // the own player, nothing else.
        {
            Bytes queued = {0, 0};
            queued.insert(queued.end(), d.begin(), d.end());
            EXPECT_TRUE(diff.wrote(tg::GuestWrites()
                                       .bytes(r.target + 684, queued)
                                       .u32(r.target + 664 + 8, static_cast<u32>(queued.size()))
                                       .u32(r.target + 664 + 16, 2)
                                       .u32(r.target + 1988, 2)
                                       .u32(r.session + 148, 0)))
                << c.status_frame << " " << c.acknowledged;
        }
        ASSERT_EQ(d.size(), c.size) << c.status_frame << " " << c.acknowledged;
        EXPECT_EQ(d[0], 23);
        EXPECT_EQ(d[d.size() - 2], c.mask);
        std::uint32_t sum = 0;
        for (std::size_t i = 0; i + 1 < d.size(); ++i) sum += d[i];
        EXPECT_EQ(d.back(), sum & 0xFF);
        EXPECT_EQ(r.m.u32(r.session + 148), 0u);
        std::size_t at = 60;
        if ((c.mask & 1) != 0) {
            EXPECT_EQ(d[at], static_cast<std::uint8_t>(1000 - c.status_frame));
            EXPECT_EQ(Bytes(d.begin() + at + 1, d.begin() + at + 5), (Bytes{0xD4, 0xC3, 0xB2, 0xA1}));
            at += 5;
        }
        if ((c.mask & 2) != 0) {
            EXPECT_EQ(Bytes(d.begin() + at, d.begin() + at + 3),
                       (Bytes{static_cast<std::uint8_t>(1000 - c.progress_frame), 0xE5, 0xF6}));
        }
        // Nothing for the own player.
        EXPECT_EQ(r.m.u32(r.own + 664 + 8), 0u);
    }
}

// The four groups, the newest frame's values and the D7 conversions.
TEST(LanRaceState, FrameGroups) {
    RaceRig r;
    struct Frame {
        float a, b, da, db, c, dc;
        u32 flag, state;
    };
    const Frame fs[4] = {{1, 2, 0.5f, -0.5f, 10, -3.7f, 1, 0x00ABCDEF},
                         {1, 2, 0.25f, 200, 20, 1e30f, 0, 0x00123456},
                         {1, 2, 1e-8f, -200, 30, NAN, 1, 0xFFFFFFFF},
                         {5.5f, -7.25f, 0, 0, -3.7f, 70000, 0, 0x00000001}};
    for (u32 g = 0; g < 4; ++g) {
        const u32 rec = r.frames + 36 * g;
        r.m.put32(rec, 996 + g);
        r.m.putf(rec + 4, fs[g].a);
        r.m.putf(rec + 8, fs[g].b);
        r.m.putf(rec + 12, fs[g].da);
        r.m.putf(rec + 16, fs[g].db);
        r.m.putf(rec + 20, fs[g].c);
        r.m.putf(rec + 24, fs[g].dc);
        r.m.put32(rec + 28, fs[g].flag);
        r.m.put32(rec + 32, fs[g].state);
    }
    // The own entry's distance, so that its scaled word shows; the
    // session's +148 set, so that its clearing shows.
    r.m.putf(entry(0) + 100, 40.5f);
    r.m.put32(r.session + 148, 9);
    const auto diff = tg::GuestDiff::writable_but(r.m, lan::kScratchBase, lan::kScratchTop - lan::kScratchBase);
    r.n.race_state_4f5a60(r.frames);
    const Bytes d = r.sent();
    {
        // The record queued alone to the target, whole: its type, the
        // clock, the four groups, the newest frame's values, the delay (the
        // clock less the target's last frame), the scaled distance, the
        // position, no optional part and the sum; behind the head's place,
        // with the output's length, position and saved offset, and the
        // session's +148 cleared. Nothing else.
        Bytes record = {23, 0xE8, 0x03, 0, 0};
        const Bytes groups[4] = {{0x00, 0x60, 0x00, 0xE0, 0xFD, 0xFF, 0xEF, 0xCD, 0xAB, 0x01},
                                 {0x00, 0x5C, 0xFF, 0xFF, 0x00, 0x00, 0x56, 0x34, 0x12, 0x00},
                                 {0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF},
                                 {0x00, 0x00, 0x00, 0x00, 0x70, 0x11, 0x01, 0x00, 0x00, 0x00}};
        for (const Bytes& g : groups) record.insert(record.end(), g.begin(), g.end());
        for (const u32 v : {bits_of(5.5f), bits_of(-7.25f)})
            for (u32 k = 0; k < 4; ++k) record.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
        const u32 distance = static_cast<u32>(static_cast<std::int32_t>(40.5f * r.m.f32(0x5A9214)));
        record.insert(record.end(), {0xFD, 0xFF, static_cast<std::uint8_t>(1000 - 990), static_cast<std::uint8_t>(distance),
                                     static_cast<std::uint8_t>(distance >> 8), static_cast<std::uint8_t>(distance >> 16), 3, 0});
        u32 sum = 0;
        for (const std::uint8_t b : record) sum += b;
        record.push_back(static_cast<std::uint8_t>(sum));
        Bytes queued = {0, 0};
        queued.insert(queued.end(), record.begin(), record.end());
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()
                                   .bytes(r.target + 684, queued)
                                   .u32(r.target + 664 + 8, static_cast<u32>(queued.size()))
                                   .u32(r.target + 664 + 16, 2)
                                   .u32(r.target + 1988, 2)
                                   .u32(r.session + 148, 0)));
        EXPECT_NE(distance & 0xFFFFFF, 0u);
    }
    ASSERT_EQ(d.size(), 62u);
    EXPECT_EQ(Bytes(d.begin() + 1, d.begin() + 5), (Bytes{0xE8, 0x03, 0, 0}));
    const Bytes groups[4] = {{0x00, 0x60, 0x00, 0xE0, 0xFD, 0xFF, 0xEF, 0xCD, 0xAB, 0x01},
                             {0x00, 0x5C, 0xFF, 0xFF, 0x00, 0x00, 0x56, 0x34, 0x12, 0x00},
                             {0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF},
                             {0x00, 0x00, 0x00, 0x00, 0x70, 0x11, 0x01, 0x00, 0x00, 0x00}};
    for (u32 g = 0; g < 4; ++g)
        EXPECT_EQ(Bytes(d.begin() + 5 + 10 * g, d.begin() + 15 + 10 * g), groups[g]) << g;
    const u32 a = bits_of(5.5f), b = bits_of(-7.25f);
    EXPECT_EQ(Bytes(d.begin() + 45, d.begin() + 53),
              (Bytes{static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(a >> 8), static_cast<std::uint8_t>(a >> 16),
                     static_cast<std::uint8_t>(a >> 24), static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(b >> 8),
                     static_cast<std::uint8_t>(b >> 16), static_cast<std::uint8_t>(b >> 24)}));
    EXPECT_EQ(Bytes(d.begin() + 53, d.begin() + 55), (Bytes{0xFD, 0xFF}));  // -3.7 as 16 bits
    EXPECT_EQ(d[55], static_cast<std::uint8_t>(1000 - 990));
    EXPECT_EQ(d[59], 3);
}

// Who receives: the race state skips the own player and the unconnected;
// the ping takes every connected racer, the own one too; progress goes to
// one player only.
TEST(LanRaceState, Recipients) {
    RaceRig r;
    const u32 third = r.make_player(2, 0x000C, "10.0.0.4");
    const u32 fourth = r.make_player(3, 0x0010, "10.0.0.5");
    r.make_session({r.own, r.target, third, fourth}, r.own, r.own, true);
    r.m.put32(kEntries, 4);
    r.m.put32(entry(2), third);
    r.m.put32(entry(2) + 4, 0x000C);
    r.m.put32(entry(3), fourth);
    r.m.put32(entry(3) + 4, 0x0099);  // the record has another id now: not connected
    r.m.put32(fourth + 8, 4);
    r.n.race_state_4f5a60(r.frames);
    auto length = [&](u32 p) { return r.m.u32(p + 664 + 8); };
    EXPECT_EQ(length(r.own), 0u);
    EXPECT_EQ(length(r.target), 64u);
    EXPECT_EQ(length(third), 64u);
    EXPECT_EQ(length(fourth), 0u);
    // Heard too long ago once the race runs.
    r.m.put8(0x850B04, 1);
    r.m.put32(entry(2) + 84, 1000 - 255);
    r.m.put32(entry(1) + 84, 1000 - 254);
    r.m.put32(entry(0) + 84, 1000);
    for (u32 p : {r.own, r.target, third, fourth}) r.n.new_writer(p + 664, p + 684, 1304);
    r.n.ping_4f5b90();
    EXPECT_EQ(length(r.own), 8u);
    EXPECT_EQ(r.guest(r.own + 684 + 2, 6), (Bytes{24, 0, 0xE8, 0x03, 0, 0}));
    EXPECT_EQ(length(r.target), 8u);
    EXPECT_EQ(length(third), 0u);
    EXPECT_EQ(length(fourth), 0u);
    // Progress: the first whose state is not 1 or 2 and whose entry is not
    // connected, or who has none.
    for (u32 p : {r.own, r.target, third, fourth}) r.n.new_writer(p + 664, p + 684, 1304);
    r.m.put32(0x78024C, 3);
    r.n.progress_4f5c70(0x11223344, 5);
    EXPECT_EQ(length(third), 2u + 11);
    EXPECT_EQ(r.guest(third + 684 + 2, 11), (Bytes{24, 1, 4, 0, 0, 0, 0x44, 0x33, 0x22, 0x11, 0x85}));
    for (u32 p : {r.own, r.target, fourth}) EXPECT_EQ(length(p), 0u);
    r.m.put32(third + 8, 2);
    r.n.progress_4f5c70(7, 1);
    EXPECT_EQ(length(fourth), 2u + 11);
    // No session: nothing at all.
    r.m.put32(lan::kSessionWord, 0);
    for (u32 p : {r.own, r.target, third, fourth}) r.n.new_writer(p + 664, p + 684, 1304);
    const auto diff = tg::GuestDiff::writable(r.m);
    r.n.ping_4f5b90();
    r.n.progress_4f5c70(7, 1);
    r.n.race_state_4f5a60(r.frames);
    for (u32 p : {r.own, r.target, third, fourth}) EXPECT_EQ(length(p), 0u);
    EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
}

}  // namespace

namespace {

// The distance: the own entry's float times the game's scale (the
// installed image's, 256), truncated to 32 bits (0x80000000 when out of
// range or not a number), low 24 bits sent.
TEST(LanRaceState, DistanceConversion) {
    RaceRig r;
    ASSERT_EQ(r.m.f32(0x5A9214), 256.0f);
    struct Case {
        float distance;
        Bytes sent;
    };
    const Case cases[] = {
        {4822.53076171875f, {0x87, 0xD6, 0x12}},  // 1,234,567.875 truncated
        {-0.021484375f, {0xFB, 0xFF, 0xFF}},      // -5.5: -5
        {15625000.0f, {0x00, 0x00, 0x00}},        // 4e9: out of range
        {NAN, {0x00, 0x00, 0x00}},
        {65535.9921875f, {0xFE, 0xFF, 0xFF}},     // 16,777,214: the top byte dropped
    };
    for (const Case& c : cases) {
        r.n.new_writer(r.target + 664, r.target + 684, 1304);
        r.m.putf(entry(0) + 100, c.distance);
        r.n.race_state_4f5a60(r.frames);
        const Bytes d = r.sent();
        ASSERT_EQ(d.size(), 62u);
        EXPECT_EQ(Bytes(d.begin() + 56, d.begin() + 59), c.sent) << c.distance;
    }
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
