// The LAN game session's native bodies beside their translations on one
// module: the blank player record, the race state records of one frame, and
// the host's update builds of types 4 and 6; the same memory before each,
// the same bytes after.
#include <cstring>

#include "../../lan/lan_rig.h"
#include "bridge/translated_bridge.h"
#include "support/guest_ranges.h"
#include "translated/network/network_set.h"

namespace velora::test::lan_session_bodies_tests {
namespace {

using u32 = std::uint32_t;
using namespace velora::platform;

constexpr u32 kPlayers = 0x7D6958, kPlayerBytes = 2160, kEntries = 0x7DE418, kSession = 0x98A650;

// A routine of the network set on the module's memory and call service,
// inside a run as the module's runner enters one: a call that goes back
// into the module from it keeps the windows of this run (its guest stack
// among them).
u32 translated(u32 address, u32 ecx, u32 ebx, std::vector<u32> args) {
    lan::State& s = lan_test::started();
    lan::map_state(lan_test::context(), s);
    struct Inside {
        lan::State& s;
        explicit Inside(lan::State& state) : s(state) { ++s.depth; }
        ~Inside() { --s.depth; }
        Inside(const Inside&) = delete;
        Inside& operator=(const Inside&) = delete;
    } inside(s);
    const TranslatedModule module = lan::network_module(lan_test::context(), s);
    const PcCallService service = [&](const PcRaceCall& call) { return lan::network_external(lan_test::context(), s, call); };
    TranslatedRegisters registers;
    registers.ecx = ecx;
    registers.ebx = ebx;
    return translated_call_list(s.memory, service, module, address, registers, args);
}

std::vector<std::uint8_t> bytes(PcRaceMemory& m, u32 at, u32 n) {
    std::vector<std::uint8_t> b(n);
    for (u32 i = 0; i < n; ++i) b[i] = m.u8(at + i);
    return b;
}
void put(PcRaceMemory& m, u32 at, const std::vector<std::uint8_t>& b) {
    for (u32 i = 0; i < b.size(); ++i) m.put8(at + i, b[i]);
}

TEST(LanSessionBodies, TheBlankPlayerRecordAgrees) {
    lan::State& s = lan_test::started();
    lan::N n(lan_test::context(), s);
    const u32 r = s.heap->alloc(kPlayerBytes);
    const std::vector<std::uint8_t> filled(kPlayerBytes, 0xAA);
    // Both write these and nothing else: the player's id, its four entries'
    // ids, the four ids asked about and the port; the writer over its own
    // buffer, empty, and the count of queued lengths.
    test_support::GuestWrites w;
    for (u32 at : {0u, 72u, 208u, 344u, 480u, 612u, 614u, 616u, 618u}) w.u16(r + at, 0);
    w.u16(r + 584, 41455);
    w.u32(r + 664, 0x627C48).u32(r + 668, r + 684).u32(r + 672, 0).u32(r + 676, 1304).u32(r + 680, 0);
    w.u32(r + 2024, 0);
    put(s.memory, r, filled);
    {
        const auto diff = test_support::GuestDiff::writable(s.memory);
        n.player_433270(r);
        EXPECT_TRUE(diff.wrote(w)) << "native";
    }
    const std::vector<std::uint8_t> native = bytes(s.memory, r, kPlayerBytes);
    put(s.memory, r, filled);
    const auto diff = test_support::GuestDiff::writable(s.memory);
    EXPECT_EQ(translated(0x433270, r, 0, {}), r);
    EXPECT_TRUE(diff.wrote(w)) << "translated";
    EXPECT_EQ(bytes(s.memory, r, kPlayerBytes), native);
}

// The guest object and the game session as their constructors build them:
// every byte the translation writes is the byte the module's set-up stored,
// the class word among them.
TEST(LanSessionBodies, TheGuestAndSessionConstructorsAgreeWithTheSetUp) {
    lan::State& s = lan_test::started();
    struct Object {
        u32 at, bytes, routine;
        std::vector<u32> named;  // offsets of words the constructor sets
    };
    const Object objects[] = {{0x98A628, 40, 0x4355D0, {0, 4, 8, 12, 16, 20, 36}},
                              // The session base (0x4545D0) is another family's.
                              {0x98A650, 176, 0x435B70, {0, 172}}};
    for (const Object& o : objects) {
        const std::vector<std::uint8_t> stored = bytes(s.memory, o.at, o.bytes);
        put(s.memory, o.at, std::vector<std::uint8_t>(o.bytes, 0xAA));
        const TranslatedModule module = lan::network_module(lan_test::context(), s);
        const PcCallService service = [&](const PcRaceCall& call) {
            return lan::network_external(lan_test::context(), s, call);
        };
        TranslatedRegisters registers;
        registers.esi = o.at;
        EXPECT_EQ(translated_call_list(s.memory, service, module, o.routine, registers, std::vector<u32>{}), o.at);
        const std::vector<std::uint8_t> built = bytes(s.memory, o.at, o.bytes);
        for (u32 i = 0; i < o.bytes; ++i)
            if (built[i] != 0xAA) {
                EXPECT_EQ(built[i], stored[i]) << std::hex << o.at << " +" << std::dec << i;
            }
        for (u32 w : o.named)
            EXPECT_EQ(s.memory.u32(o.at + w), u32{stored[w]} | u32{stored[w + 1]} << 8 | u32{stored[w + 2]} << 16 |
                                                  u32{stored[w + 3]} << 24)
                << std::hex << o.at << " +" << std::dec << w;
        put(s.memory, o.at, stored);
    }
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// The game session with this machine and two connected players in a race
// whose per-frame records and entries hold varied values.
struct Race {
    lan::State& s = lan_test::started();
    PcRaceMemory& m = s.memory;
    u32 frames = s.heap->alloc(144);
    Race() {
        m.put32(lan::kSessionWord, kSession);
        m.put32(kSession + 20, 3);
        m.put32(kSession + 88, kPlayers);
        m.put32(kEntries, 3);
        for (u32 i = 0; i < 3; ++i) {
            const u32 p = kPlayers + kPlayerBytes * i;
            m.put16(p, static_cast<std::uint16_t>(4 * (i + 1)));
            m.put32(p + 8, 3);
            m.put32(p + 24, 1);
            m.put32(p + 672, 0);
            m.put32(p + 664 + 8, 0);
            m.put32(p + 664 + 16, 0);
            m.put32(kSession + 24 + 4 * i, p);
            m.put32(kEntries + 4 + 108 * i, p);
            m.put32(kEntries + 8 + 108 * i, 4 * (i + 1));
            m.put32(kEntries + 4 + 108 * i + 40, 30 + i);
        }
        const float values[] = {1.0f, -1.5f, 200.0f, 70000.0f, 0.5f, -3.25f, 127.9f, 1.0e-8f, 100.0f};
        for (u32 i = 0; i < 36; ++i) {
            u32 b;
            std::memcpy(&b, &values[i % 9], 4);
            m.put32(frames + 4 * i, b);
        }
        m.put32(0x7F1938, 40);
    }
    std::vector<std::uint8_t> queued(u32 i) {
        const u32 p = kPlayers + kPlayerBytes * i;
        return bytes(m, m.u32(p + 668), m.u32(p + 672));
    }
    void empty() {
        for (u32 i = 0; i < 3; ++i) {
            const u32 p = kPlayers + kPlayerBytes * i;
            m.put32(p + 672, 0);
            m.put32(p + 664 + 8, 0);
            m.put32(p + 664 + 16, 0);
        }
    }
};

TEST(LanSessionBodies, TheRaceStateRecordsAgree) {
    Race r;
    lan::N n(lan_test::context(), r.s);
    n.race_state_4f5a60(r.frames);
    const std::vector<std::uint8_t> a = r.queued(1), b = r.queued(2);
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(r.queued(0).empty()) << "none for this machine";
    r.empty();
    translated(0x4F5A60, 0, 0, {r.frames, 144});
    EXPECT_EQ(r.queued(1), a);
    EXPECT_EQ(r.queued(2), b);
    EXPECT_TRUE(r.queued(0).empty());
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

TEST(LanSessionBodies, TheUpdateBuildsAgree) {
    Race r;
    lan::N n(lan_test::context(), r.s);
    PcRaceMemory& m = r.m;
    m.put8(kSession + 7, 1);
    m.put32(kSession + 96, 2);
    m.put32(0x7D68A4, 3);
    struct Build {
        u32 type, writer;
    };
    for (const Build& b : {Build{1, 0x515EE0}, Build{4, 0x5162B0}, Build{6, 0x5162D0}}) {
        const u32 type = b.type, writer = b.writer;
        const u32 buffer = 0x63AFB0 + 1328 * type;
        const std::vector<std::uint8_t> before = bytes(m, buffer, 1328);
        const u32 sequence = m.u32(kSession + 104 + 4 * type);
        m.put32(0x850B30, 0);
        n.host_message_5162f0(type);
        const u32 data = m.u32(buffer + 4);
        const std::vector<std::uint8_t> native = bytes(m, data, m.u32(buffer + 8));
        const u32 native_sequence = m.u32(kSession + 104 + 4 * type);
        EXPECT_EQ(native_sequence, sequence + 1) << type;
        // The new sequence is written over the old one: the write position
        // stays after it.
        EXPECT_EQ(m.u32(buffer + 16), 5u) << type;
        put(m, buffer, before);
        m.put32(kSession + 104 + 4 * type, sequence);
        m.put32(0x850B30, 0);
        translated(0x5162F0, 0, type, {writer});
        EXPECT_EQ(bytes(m, data, m.u32(buffer + 8)), native) << type;
        EXPECT_EQ(m.u32(kSession + 104 + 4 * type), native_sequence) << type;
        EXPECT_EQ(m.u32(buffer + 16), 5u) << type;
        EXPECT_EQ(m.u8(kPlayers + kPlayerBytes + 600 + type), 1) << type;
    }
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// With no session there is no held sequence to write: both builds leave
// the buffer, and every other writable guest byte, as they were.
TEST(LanSessionBodies, AnUpdateBuildWithoutASessionWritesNothing) {
    Race r;
    lan::N n(lan_test::context(), r.s);
    PcRaceMemory& m = r.m;
    m.put32(lan::kSessionWord, 0);
    const u32 buffer = 0x63AFB0 + 1328 * 6;
    m.put32(buffer + 8, 3);
    {
        const auto diff = test_support::GuestDiff::writable(m);
        n.host_message_5162f0(6);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "native";
    }
    const auto diff = test_support::GuestDiff::writable(m);
    EXPECT_NO_THROW(translated(0x5162F0, 0, 6, {0x5162D0}));
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "translated";
}

}  // namespace
}  // namespace velora::test::lan_session_bodies_tests
