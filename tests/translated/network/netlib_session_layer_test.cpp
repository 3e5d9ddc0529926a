// The session layer's helpers through the fixture: the cipher and HMAC
// wrappers over the crypto library's entries as this system answers them,
// the association tag, the handshake message with its tag and cached size,
// the send budget's table and the contact broadcast.
#include <tomcrypt.h>
#include <tommath.h>

#include <cstdlib>
#include <cstring>

#include <string>

#include "bridge/guest_heap.h"
#include "lan/lan_crypt.h"
#include "lan/lan_crypt_keys.h"
#include "lan/lan_crypt_wrappers.h"
#include "network_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace netlib_session_layer_suite {

using u32 = std::uint32_t;
using Bytes = std::vector<std::uint8_t>;

// Base of a made-up address range for imports. Entry n lies at base + 4 * n, so entry 63 is
// 0xFA200FC; SetUp writes entries 63 to 65 into the import table and layer_clock recognises two of
// them.
constexpr u32 kLayerThunks = 0xFA20000;
// The 64-bit time that entry 63 reports. It is a global because the import hook is a plain
// function that can capture nothing. The fixture does not reset it, so a test that checks a time
// sets it first.
std::uint64_t g_layer_now = 0;

// Answers two clock imports. Each writes a 64-bit value, low word first, through the pointer in
// argument 0: entry 63 gives g_layer_now, entry 65 a fixed 1000000. A false return means the
// target was not handled here, which is also what entry 64 gets.
bool layer_clock(vlrx86::Cpu& cpu, u32 target) {
    if (target != kLayerThunks + 4 * 63 && target != kLayerThunks + 4 * 65) return false;
    const u32 a = platform::translated_arg(cpu, 0);
    const std::uint64_t v = target == kLayerThunks + 4 * 63 ? g_layer_now : 1000000;
    vlrx86::wr32(cpu, a, static_cast<u32>(v));
    vlrx86::wr32(cpu, a + 4, static_cast<u32>(v >> 32));
    platform::translated_return(cpu, 1, 4);
    return true;
}

// Byte i is i * 37 + seed modulo 256, so seed 3 starts 3, 40, 77. As 37 is odd, the bytes repeat
// only after 256. Two seeds give shifted copies of one sequence, so a buffer may contain a run of
// another; noise() serves where that would matter.
Bytes layer_pattern(std::size_t n, unsigned seed) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 37 + seed);
    return b;
}

// The crypto library's entries answered as the running system answers
// them, over the fixture's memory.
class SessionLayerTest : public NetworkTest {
protected:
    SessionLayerTest() = default;
    explicit SessionLayerTest(NetSet set) : NetworkTest(set) {}
    // Declared before keys, which is built over it: members are destroyed in reverse order, so the
    // heap outlives its user.
    platform::GuestHeap heap{0x0D000000, 0x10000};
    std::unique_ptr<platform::lan::CryptKeys> keys;
    std::unique_ptr<platform::lan::CryptWrappers> wrappers;

    void SetUp() override {
        NetworkTest::SetUp();
        f.block(0x85DEC0, 0x2000);  // the descriptor tables
        f.block(0x85EB80, 0x80);
        // This range holds the name texts, the vtables the tests compare and the group size at
        // 0x60D668 that the key tests fill in.
        f.block(0x60A000, 0x10000);
        f.block(0x616000, 0x1000);
        f.block(platform::kGuestStackBase, platform::kGuestStackSize);
        heap.map(f.memory);
        keys = std::make_unique<platform::lan::CryptKeys>(f.memory, heap);
        wrappers = std::make_unique<platform::lan::CryptWrappers>(f.memory);
        // The cipher and hash descriptors, named at the texts the wrappers pass.
        put_text(0x60A7B8, "3des");
        // The descriptor's first word is its name pointer. The round trip test later finds this
        // same pointer in slot 0 of the registered ciphers.
        f.put32(0x60D780, 0x60A7B8);
        f.put8(0x60D784, 14);
        put_text(0x60AB14, "sha1");
        f.put32(0x616348, 0x60AB14);
        for (const u32 entry : {0x5720E0u, 0x572800u, 0x5729F0u})
            f.stand_in(entry, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
                // The result travels back through r, while the bool says whether the object knows
                // the entry. An address in the list that the object does not answer therefore
                // fails the test instead of passing as a result of 0.
                u32 r = 0;
                EXPECT_TRUE(keys->call(c.address, c.args, r));
                return r;
            });
        for (const u32 entry : {0x5710A0u, 0x572600u, 0x572740u, 0x572880u, 0x573A90u, 0x573B00u, 0x573CA0u})
            f.stand_in(entry, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
                u32 r = 0;
                EXPECT_TRUE(wrappers->call(c.address, c.args, r));
                return r;
            });
        // Hash registration and lookup are free functions over guest memory, so they need neither
        // keys nor wrappers.
        f.stand_in(0x5361C0, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            return platform::lan::crypt_register_hash_5361c0(x.memory, c.args[0]);
        });
        f.stand_in(0x536140, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            return platform::lan::crypt_find_hash_536140(x.memory, c.args[0]);
        });
        f.module.import_hook = &layer_clock;
        // Three neighbouring words of the import table. Calls through them arrive at layer_clock
        // with these values as the target.
        f.image32(0x5960FC, {kLayerThunks + 4 * 63, kLayerThunks + 4 * 64, kLayerThunks + 4 * 65});
    }
    // The bound is <= so that the terminating zero is written too: "sha1" takes five bytes.
    // Without it, a shorter text put over a longer one would keep the old tail.
    void put_text(u32 at, const char* t) {
        for (std::size_t i = 0; i <= std::strlen(t); ++i) f.put8(at + static_cast<u32>(i), t[i]);
    }
    // Copies the bytes into a new guest block and returns its address. The block is four bytes
    // longer than the data, so an empty vector still asks for a block of its own; the spare bytes
    // are not written here.
    u32 put(const Bytes& b) {
        const u32 at = f.bump(static_cast<u32>(b.size()) + 4);
        f.write(at, b);
        return at;
    }
    // The third site word of each log entry, in the order logged. Entries add up over a test, so
    // tests that check case by case clear logs at the start of each case.
    std::vector<u32> lines() const {
        std::vector<u32> l;
        for (const NetLog& g : logs) l.push_back(g.site[2]);
        return l;
    }
};

// The tables of the routines the bulk set holds too, over both sets.
class SessionLayerSetsTest : public SessionLayerTest, public ::testing::WithParamInterface<NetSet> {
protected:
    // The parameter reaches the base fixture through the constructor, before SetUp runs, so the
    // same test body runs against either set.
    SessionLayerSetsTest() : SessionLayerTest(GetParam()) {}
};

// ---- Cipher wrapper -----------------------------------------------------------

TEST_P(SessionLayerSetsTest, CbcRoundTripAgainstTheHostCipherByItsName) {
    // Two wrappers are constructed to show that registration happens once: descriptors are 76
    // bytes apart, and the second one must still be empty after the second construction.
    const u32 wrapper = f.bump(4), other = f.bump(4);
    EXPECT_EQ(f.run(0x566170, wrapper, {}).eax, wrapper);
    EXPECT_EQ(f.run(0x566170, other, {}).eax, other);
    EXPECT_EQ(f.u32(wrapper), 0x60A6B4u);
    EXPECT_EQ(f.u32(0x85F0D0), 0x60A7B8u) << "registered in slot 0";
    EXPECT_EQ(f.u32(0x85F0D0 + 76), 0u) << "once";
    // Sizes that triple DES in CBC mode takes: a 24-byte key, an 8-byte IV and 48 bytes of data,
    // which is six whole blocks.
    const Bytes key = layer_pattern(24, 3), iv = layer_pattern(8, 9), plain = layer_pattern(48, 1);
    const u32 k = put(key), v = put(iv), in = put(plain), out = f.bump(48), back = f.bump(48), len = f.bump(4);
    f.put32(len, 48);
    // Different fills for the two outputs, so bytes that were never written show up and cannot be
    // mistaken for the other buffer's.
    for (u32 i = 0; i < 48; ++i) f.put8(out + i, 0xA5), f.put8(back + i, 0x5A);
    // Taken after the test's own writes and right before the run, so that the comparison covers
    // what the routine changed and nothing the test prepared.
    const auto encrypted = test_support::GuestDiff::writable(f.memory);
    const auto e = f.run(0x565F20, wrapper, {k, 24, v, in, out, len});
    EXPECT_EQ(e.removed, 24u);
    // The result is read from the low byte of eax alone; the upper three bytes are not part of the
    // check.
    ASSERT_EQ(e.eax & 0xFF, 1u);
    // Debian's cipher of that name, keyed the same.
    symmetric_CBC host;
    // Registering a cipher the library already holds returns its existing slot, so a second run in
    // the same process, for the other set, does no harm.
    register_cipher(&des3_desc);
    ASSERT_EQ(cbc_start(find_cipher("3des"), iv.data(), key.data(), 24, 0, &host), CRYPT_OK);
    Bytes want(48);
    ASSERT_EQ(cbc_encrypt(plain.data(), want.data(), 48, &host), CRYPT_OK);
    cbc_done(&host);
    // The caller's IV and length word only read.
    EXPECT_TRUE(encrypted.wrote(test_support::GuestWrites().bytes(out, want)));
    // Decrypts what the routine itself produced. Since that ciphertext already matched the host's,
    // a fault shared by both directions cannot cancel out here.
    const auto decrypted = test_support::GuestDiff::writable(f.memory);
    ASSERT_EQ(f.run(0x566080, wrapper, {k, 24, v, out, back, len}).eax & 0xFF, 1u);
    EXPECT_TRUE(decrypted.wrote(test_support::GuestWrites().bytes(back, plain)));
    // A length of 0 succeeds and writes nothing.
    const u32 untouched = put(Bytes(8, 0xEE));
    // The input pointer still leads to 48 readable bytes; only the length word says 0, so any
    // output would show in the untouched block.
    f.put32(len, 0);
    const auto empty = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x565F20, wrapper, {k, 24, v, in, untouched, len}).eax & 0xFF, 1u);
    EXPECT_TRUE(empty.wrote(test_support::GuestWrites()));
    EXPECT_TRUE(logs.empty());
}

// Each routine can fail at two stages: at the start, on a 7-byte key, or at the data, when the key
// is good but 12 bytes are not a multiple of the 8-byte block. The log lines tell the stages
// apart, and encryption logs two lines for a failure where decryption logs one.
TEST_P(SessionLayerSetsTest, CbcFailuresLogTheirLines) {
    const u32 wrapper = f.bump(4);
    f.run(0x566170, wrapper, {});
    const u32 k = put(layer_pattern(24, 3)), v = put(layer_pattern(8, 9)), in = put(layer_pattern(16, 1));
    const u32 out = put(Bytes(16, 0xEE)), len = f.bump(4);
    struct Case {
        const char* what;
        u32 routine, key_length, length;
        std::vector<u32> lines;
    };
    const Case cases[] = {
        {"encrypt: a key the cipher refuses", 0x565F20, 7, 16, {50, 51}},
        {"encrypt: no whole blocks", 0x565F20, 24, 12, {64, 65}},
        {"decrypt: a key the cipher refuses", 0x566080, 7, 16, {93}},
        {"decrypt: no whole blocks", 0x566080, 24, 12, {107}},
    };
    for (const Case& c : cases) {
        logs.clear();
        f.put32(len, c.length);
        EXPECT_EQ(f.run(c.routine, wrapper, {k, c.key_length, v, in, out, len}).eax & 0xFF, 0u) << c.what;
        EXPECT_EQ(lines(), c.lines) << c.what;
        // The output block is filled once, before the loop, so a write by one case would also fail
        // the cases after it.
        EXPECT_EQ(f.read(out, 16), Bytes(16, 0xEE)) << c.what << ": out untouched";
        for (const NetLog& l : logs) EXPECT_EQ(l.site[0], 0x60A6DCu);
    }
}

// Each routine gets an object and a marker value in eax. It must store its vtable in the first
// word and hand eax back unchanged. Two of the vtables are each stored by two different routines.
TEST_P(SessionLayerSetsTest, DestructorFamiliesStoreTheirVtablesAndKeepEax) {
    struct Case {
        u32 routine, vtable;
    };
    for (const Case& c : {Case{0x565F10, 0x60A6A8}, Case{0x5664F0, 0x60A9D8}, Case{0x566710, 0x60A6A8},
                          Case{0x566720, 0x60A9D8}, Case{0x56EDB0, 0x60D004}}) {
        const u32 o = f.bump(8);
        const auto r = f.run(c.routine, o, {}, 0x1234ABCD);
        EXPECT_EQ(f.u32(o), c.vtable) << std::hex << c.routine;
        EXPECT_EQ(r.eax, 0x1234ABCDu) << std::hex << c.routine;
        EXPECT_EQ(r.removed, 0u);
    }
}

// ---- HMAC wrapper and the association tag ---------------------------------------

Bytes host_mac(const Bytes& key, const Bytes& data) {
    // The reference value from the host library. The buffer has 64 bytes of room, and hmac_memory
    // lowers n to the digest's real length, 20 for SHA-1, to which the result is then cut.
    register_hash(&sha1_desc);
    Bytes out(64);
    unsigned long n = out.size();
    EXPECT_EQ(hmac_memory(find_hash("sha1"), key.data(), key.size(), data.data(), data.size(), out.data(), &n),
              CRYPT_OK);
    out.resize(n);
    return out;
}

// The key of 130 bytes is longer than SHA-1's 64-byte block, so HMAC must hash it before use; a
// shorter key would leave that path untried.
TEST_P(SessionLayerSetsTest, HmacTruncatedWholeAndInPieces) {
    const Bytes key = layer_pattern(130, 5), data = layer_pattern(40, 2);
    const u32 k = put(key), d = put(data);
    const Bytes mac = host_mac(key, data);
    // The pieces are the lengths fed one after the other, 40 bytes in total. The room is the
    // length word going in, and written is what it holds afterwards: the smaller of the room and
    // 20.
    struct Case {
        const char* what;
        std::vector<u32> pieces;
        u32 room, written;
    };
    const Case cases[] = {
        {"truncated to 10", {40}, 10, 10},
        {"whole, room beyond the digest", {40}, 64, 20},
        {"in pieces", {1, 0, 15, 24}, 20, 20},
    };
    for (const Case& c : cases) {
        const u32 wrapper = f.bump(568), out = put(Bytes(64, 0xEE)), len = f.bump(4);
        EXPECT_EQ(f.run(0x5665F0, wrapper, {k, 130}).eax, wrapper);
        EXPECT_EQ(f.u32(wrapper), 0x60A9E4u);
        EXPECT_EQ(f.u32(wrapper + 0x118), 0u) << "the hash's slot";
        EXPECT_EQ(f.u32(wrapper + 0x230), 0u) << "no key block";
        u32 at = 0;
        // With pieces 1, 0, 15 and 24 the data is fed from offsets 0, 1, 1 and 16. The empty piece
        // must succeed and leave the digest as it was.
        for (const u32 n : c.pieces) {
            EXPECT_EQ(f.run(0x566500, wrapper, {d + at, n}).eax & 0xFF, 1u) << c.what;
            at += n;
        }
        f.put32(len, c.room);
        EXPECT_EQ(f.run(0x566570, wrapper, {out, len}).eax & 0xFF, 1u) << c.what;
        EXPECT_EQ(f.u32(len), c.written) << c.what;
        EXPECT_EQ(f.read(out, c.written), Bytes(mac.begin(), mac.begin() + c.written)) << c.what;
        // The byte just past the result must keep its fill. This catches a full 20-byte digest
        // written where only 10 were asked for.
        EXPECT_EQ(f.u8(out + c.written), 0xEE) << c.what;
    }
    EXPECT_TRUE(logs.empty());
    // An empty key and an unknown hash: logged, later operations fail.
    const u32 wrapper = f.bump(568), len = f.bump(4), out = f.bump(32);
    // A properly made wrapper holds 0 here, the hash's slot. The fill makes sure that a 0 seen
    // later cannot be left over from fresh memory.
    f.put32(wrapper + 0x118, 0xCCCCCCCC);
    f.run(0x5665F0, wrapper, {k, 0});
    EXPECT_EQ(lines(), (std::vector<u32>{29}));
    // Replaces the hash name in place. It comes after the good cases because any wrapper made
    // later in this test is affected; SetUp writes "sha1" again for the next test.
    put_text(0x60AB14, "none");
    const u32 lost = f.bump(568);
    f.put32(lost + 0x118, 0xCCCCCCCC);
    f.run(0x5665F0, lost, {k, 130});
    EXPECT_EQ(f.run(0x566500, lost, {d, 4}).eax & 0xFF, 0u);
    f.put32(len, 10);
    EXPECT_EQ(f.run(0x566570, lost, {out, len}).eax & 0xFF, 0u);
    EXPECT_EQ(f.u32(len), 10u) << "*len not written on failure";
    // The logs were not cleared in between, so the list runs over both wrappers: 29 for the empty
    // key, then 29, 43 and 55 for the lost one's construction, feeding and finish.
    EXPECT_EQ(lines(), (std::vector<u32>{29, 29, 43, 55}));
    const auto texts = f.calls_to(0x5720E0);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].args[0], 3u) << "an empty key";
    EXPECT_EQ(texts[1].args[0], 11u) << "an unknown hash";
}

// The stage keeps its 130-byte key at +0x40. The tag is the first 10 bytes of the MAC over a
// number and two address records, each record giving its 4 address bytes and 2 port bytes but not
// the rest of its 8.
TEST_P(SessionLayerSetsTest, AssociationTagIsTheMacOfItsSixteenBytes) {
    const u32 stage = f.bump(0xD0);
    const Bytes key = layer_pattern(130, 17);
    f.write(stage + 0x40, key);
    const u32 first = f.bump(8), second = f.bump(8), out = put(Bytes(12, 0xEE));
    f.put32(first, 0x0A000001);
    // The high half, 0xBEEF, is there to be ignored: if it entered the MAC, the tag would differ
    // from the host's.
    f.put32(first + 4, 0xBEEF0C02);  // the port is the low half
    f.put32(second, 0xC0A80102);
    f.put32(second + 4, 0x1F90);
    const auto r = f.run(0x5691E0, stage, {0x11223344, first, second, out});
    EXPECT_EQ(r.removed, 16u);
    EXPECT_EQ(r.eax & 0xFF, 1u);
    // The 16 bytes by hand: 0x11223344 low byte first, then each record as it lies in memory. The
    // first record's port word, 0x0C02, becomes 02 0C.
    const Bytes input = {0x44, 0x33, 0x22, 0x11, 0x01, 0x00, 0x00, 0x0A,
                         0x02, 0x0C, 0x02, 0x01, 0xA8, 0xC0, 0x90, 0x1F};
    const Bytes mac = host_mac(key, input);
    EXPECT_EQ(f.read(out, 10), Bytes(mac.begin(), mac.begin() + 10));
    EXPECT_EQ(f.read(out + 10, 2), Bytes(2, 0xEE));
    // Collected before the routine runs again, since the recorded calls would then include those
    // of the later tags as well.
    std::vector<u32> fed;
    for (const PcRaceCall& c : f.calls_to(0x573A90)) fed.push_back(c.args[2]);
    EXPECT_EQ(fed, (std::vector<u32>{4, 6, 6}));
    // The same inputs give the same tag; swapped records another.
    const u32 again = f.bump(12), swapped = f.bump(12);
    f.run(0x5691E0, stage, {0x11223344, first, second, again});
    // The records are used in the order given, not sorted, so the two ends of a connection must
    // agree on which one comes first.
    f.run(0x5691E0, stage, {0x11223344, second, first, swapped});
    EXPECT_EQ(f.read(again, 10), f.read(out, 10));
    EXPECT_NE(f.read(swapped, 10), f.read(out, 10));
    EXPECT_TRUE(logs.empty());
}

// ---- Handshake message --------------------------------------------------------

// A kind-14 greeting over a first address of 10.0.0.1 port 0x1234: the
// port goes out low byte first after the address bytes.
TEST_P(SessionLayerSetsTest, HandshakeMessageCarriesThePortLowByteFirst) {
    const u32 kind = f.bump(4), a = f.bump(8), b = f.bump(8);
    f.put8(kind, 14);
    f.run(0x524E80, a, {});
    f.run(0x524E80, b, {});
    // Guest words are stored low byte first, so 0x0100000A lies in memory as 0A 00 00 01, the
    // order in which the address goes out.
    f.put32(a, 0x0100000A);
    f.write(a + 4, Bytes{0x34, 0x12});
    const u32 message = put(Bytes(36, 0));
    f.run(0x56F290, message, {kind, 0, a, b});
    const u32 buffer = put(Bytes(32, 0xEE)), end = f.bump(4);
    ASSERT_EQ(f.run(0x56F370, message, {buffer, 32, 0, end}).eax & 0xFF, 1u);
    EXPECT_EQ(f.u32(end), 29u);
    // The wire layout is the kind byte, the constant 02 00, then 14 bytes that are zero here and
    // begin with the 10-byte tag. The first address is at 17 and the second at 23, each 4 bytes
    // and a 2-byte port, which makes 29.
    EXPECT_EQ(f.read(buffer, 3), (Bytes{0x0E, 0x02, 0x00}));
    EXPECT_EQ(f.read(buffer + 17, 6), (Bytes{0x0A, 0x00, 0x00, 0x01, 0x34, 0x12}));
    EXPECT_EQ(f.read(buffer + 23, 6), (Bytes{0x00, 0xFF, 0x00, 0xFF, 0, 0})) << "the second address as made";
}

TEST_P(SessionLayerSetsTest, HandshakeMessageWireEdges) {
    const u32 kind = f.bump(4), a = f.bump(8), b = f.bump(8);
    f.put8(kind, 14);
    f.run(0x524E80, a, {});
    f.run(0x524E80, b, {});
    // The second address differs from the first in every byte, so a field
    // written in the other's place shows.
    f.put32(b, 0x0302010A);
    f.write(b + 4, Bytes{0x50, 0x51});
    const u32 message = put(Bytes(36, 0));
    EXPECT_EQ(f.run(0x56F290, message, {kind, 0, a, b}).eax, message);
    const Bytes wire = {0x0E, 0x02, 0x00, 0,    0,    0,    0, 0, 0,    0,    0,    0,    0, 0, 0,
                        0,    0,    0x00, 0xFF, 0x00, 0xFF, 0, 0, 0x0A, 0x01, 0x02, 0x03, 0x50, 0x51};
    // On success the end is the offset plus 29; on failure it is the offset itself. The written
    // count starts at the offset and can be above 0 on failure, because fields that fitted stay in
    // the buffer.
    struct Case {
        const char* what;
        u32 size, offset;
        bool null_buffer;
        u32 al, end, written;
    };
    // A field is written whole or not at all. With a size of 28, the second address's four bytes
    // end at 27 and its port would need 29, so 27 bytes are written. With 12, the tag would need
    // 13, so only the first 3 are.
    const Case cases[] = {
        {"exactly 29", 29, 0, false, 1, 29, 29},
        {"28: up to the second address's address bytes", 28, 0, false, 0, 0, 27},
        {"22: up to the first address's address bytes", 22, 0, false, 0, 0, 21},
        {"12: the kind and the constant, no room for the tag", 12, 0, false, 0, 0, 3},
        {"an offset at the size", 40, 40, false, 0, 40, 0},
        {"from 10 in 64", 64, 10, false, 1, 39, 29},
        {"from 3 in 32: the last byte at the size", 32, 3, false, 1, 32, 29},
        {"measured without a buffer", 0xFFFF, 0, true, 1, 29, 0},
    };
    for (const Case& c : cases) {
        // The buffer is allocated for the measuring case too. The routine is given 0 there, and
        // the fill shows that nothing was written.
        const u32 buffer = put(Bytes(64, 0xEE)), end = f.bump(4);
        const auto r = f.run(0x56F370, message, {c.null_buffer ? 0u : buffer, c.size, c.offset, end});
        EXPECT_EQ(r.removed, 16u);
        EXPECT_EQ(r.eax & 0xFF, c.al) << c.what;
        EXPECT_EQ(f.u32(end), c.end) << c.what;
        EXPECT_EQ(f.read(buffer + c.offset, c.written), Bytes(wire.begin(), wire.begin() + c.written)) << c.what;
        // Looks at both sides of the written part, so a write before the offset is caught as well
        // as one past the end.
        for (u32 i = 0; i < 64; ++i)
            if (i < c.offset || i >= c.offset + c.written) {
                ASSERT_EQ(f.u8(buffer + i), 0xEE) << c.what << " " << i;
            }
    }
}

// The tag is the 10 bytes at +4 of a 36-byte message. A wrong length is logged but still used: a
// longer source is cut to 10, a shorter one is filled up with zeros.
TEST_P(SessionLayerSetsTest, TagSetterSizeAndAccessor) {
    struct Case {
        const char* what;
        u32 length;
        bool logged;
        Bytes tag;
    };
    const Bytes source = layer_pattern(12, 50);
    const Case cases[] = {
        {"10 bytes", 10, false, Bytes(source.begin(), source.begin() + 10)},
        {"12: logged, the first 10 copied", 12, true, Bytes(source.begin(), source.begin() + 10)},
        {"6: logged, the 6 given and zeros", 6, true,
         [&] {
             Bytes t(source.begin(), source.begin() + 6);
             t.resize(10, 0);
             return t;
         }()},
    };
    for (const Case& c : cases) {
        logs.clear();
        // The source block has 12 bytes even when 6 are announced, and the message is filled with
        // 0xCC. Reading too far or leaving the tail alone would therefore both differ from the
        // expected zeros.
        const u32 message = put(Bytes(36, 0xCC)), tag = put(source);
        EXPECT_EQ(f.run(0x56F300, message, {tag, c.length}).removed, 8u);
        EXPECT_EQ(f.read(message + 4, 10), c.tag) << c.what;
        EXPECT_EQ(f.read(message, 4), Bytes(4, 0xCC)) << c.what;
        EXPECT_EQ(f.read(message + 14, 22), Bytes(22, 0xCC)) << c.what;
        EXPECT_EQ(lines(), c.logged ? std::vector<u32>{135} : std::vector<u32>{}) << c.what;
    }
    // The size: measured once, then the kept word answers.
    const u32 message = put(Bytes(36, 0));
    EXPECT_EQ(f.run(0x56F500, message, {}).eax, 29u);
    EXPECT_EQ(f.u32(0x85EBC4), 29u);
    // Overwrites the cached size with a value no measurement would give. The second call returning
    // 33 proves that it reads the word at 0x85EBC4, which lies outside the message.
    f.put32(0x85EBC4, 33);
    EXPECT_EQ(f.run(0x56F500, message, {}).eax, 33u) << "no second measurement";
    EXPECT_EQ(f.run(0x56F220, message, {}).eax, message + 0x1C);
}

// ---- Send budget --------------------------------------------------------------

// The key block: the key pair's public value through the library's export
// in its 140-byte form, zero-filled past what the export wrote.
TEST_P(SessionLayerSetsTest, KeyBlockExportTable) {
    f.put32(0x60D668, 128);  // group 0: 128 bytes
    struct Case {
        const char* what;
        Bytes y;  // big-endian
        u32 room;
        u32 al, length;
        Bytes block;  // the 140 bytes after the call
    };
    // Builds the expected block: 6 fixed bytes, the length of y as a 4-byte number with the low
    // byte first, the last length_of bytes of y, then zeros up to 140. For 128 bytes that is 10 +
    // 128 = 138 and two zeros; for 127 it leaves three.
    auto form = [](const Bytes& y, std::size_t length_of) {
        Bytes b{0x04, 0x01, 0x01, 0x00, 0x01, 0x10, static_cast<std::uint8_t>(length_of), 0, 0, 0};
        b.insert(b.end(), y.end() - static_cast<std::ptrdiff_t>(length_of), y.end());
        b.resize(140, 0);
        return b;
    };
    Bytes full = layer_pattern(128, 9), leading = layer_pattern(128, 11);
    // A nonzero top byte keeps y at 128 bytes. The other value gets a zero top byte and a nonzero
    // second one, so its shortest form is exactly 127 bytes.
    full[0] = 0x80;
    leading[0] = 0;
    leading[1] = 0x91;
    const Case cases[] = {
        {"a 128-byte y: 04 01 01 00 01, the group byte, 80 00 00 00, y, two zeros", full, 140, 1, 140,
         form(full, 128)},
        {"a 127-byte y: three zeros after it", leading, 140, 1, 140, form(leading, 127)},
        {"room for 5: refused at line 119, the length kept", full, 5, 0, 5, Bytes(140, 0xEE)},
    };
    for (const Case& c : cases) {
        logs.clear();
        // The key record in the library's layout: group, type, then x and y
        // as {used, allocated, sign, digits} of 28-bit digits.
        const u32 pair = f.bump(0x40), digits = f.bump(40 * 4), out = f.bump(160), length = f.bump(4);
        // Counts the 28-bit digits. 1024 bits fill 36 of them and leave 16 bits for a 37th. Zero
        // digits at the top are then dropped, as the library expects the highest used digit to be
        // nonzero.
        u32 used = 0;
        for (u32 bit = 0; bit < 8 * 128; bit += 28, ++used) {
            u32 d = 0;
            for (u32 b = 0; b < 28 && bit + b < 8 * 128; ++b) {
                const u32 at = bit + b;
                // Bits are counted from the low end while y is stored high byte first: bit 0 is
                // the lowest bit of y[127], bit 1023 the highest bit of y[0].
                if ((c.y[127 - at / 8] >> (at % 8)) & 1) d |= 1u << b;
            }
            f.put32(digits + 4 * used, d);
        }
        while (used > 0 && f.u32(digits + 4 * (used - 1)) == 0) --used;
        f.put32(pair + 4, 0);      // group 0
        f.put32(pair + 8, 0);      // type
        // The y number starts at +28 of the pair. The x number, from +12, is not filled in here,
        // because the public value alone is exported.
        f.put32(pair + 4 + 24, used);
        f.put32(pair + 4 + 28, 40);
        f.put32(pair + 4 + 32, 0);
        f.put32(pair + 4 + 36, digits);
        // Filled 20 bytes beyond the block's 140, so a write past the end is visible, and so is
        // any write in the refused case.
        f.write(out, Bytes(160, 0xEE));
        f.put32(length, c.room);
        const auto r = f.run(0x565840, pair, {out, length});
        EXPECT_EQ(r.removed, 8u) << c.what;
        EXPECT_EQ(r.eax & 0xFF, c.al) << c.what;
        EXPECT_EQ(f.u32(length), c.length) << c.what;
        if (c.al == 1) {
            EXPECT_EQ(f.read(out, 140), c.block) << c.what;
            EXPECT_EQ(lines(), std::vector<u32>{}) << c.what;
        } else {
            EXPECT_EQ(lines(), std::vector<u32>{119}) << c.what;
        }
        EXPECT_EQ(f.u8(out + 140), 0xEE) << c.what << ": nothing past the block";
    }
}

// The budget is a signed count of bytes and a charged flag. Testing asks only whether the count is
// above 0, so a send may overdraw it; charging subtracts and sets the flag. In these cases a
// refill clears the flag and adds one allowance if the count is 0 or less, or if the flag was set
// and the count is below two allowances.
TEST_P(SessionLayerSetsTest, SendBudgetTable) {
    struct Case {
        const char* what;
        std::int32_t left;
        std::uint8_t charged;
        u32 routine, argument;
        std::int32_t left_after;
        std::uint8_t charged_after;
        u32 eax;  // checked for the test only
    };
    const u32 refill = 0x56F190, test = 0x56F1D0, charge = 0x56F1E0;
    // For an allowance of 100: 199 charged is below 200 and becomes 299, while 200 charged stays.
    // 10 uncharged is kept, but -44 gains 100 and becomes 56 with or without the flag. In the last
    // case the sum wraps in 32 bits: 0xFFFFFFFF + 0x80000000 gives 0x7FFFFFFF.
    const Case cases[] = {
        {"a fresh budget tests false", 0, 0, test, 28, 0, 0, 0},
        {"one byte tests true whatever is asked", 1, 0, test, 1000000, 1, 0, 1},
        {"a negative budget tests false", -5, 1, test, 28, -5, 1, 0},
        {"a charge of 45 on 1", 1, 0, charge, 45, -44, 1, 0},
        {"the first refill gives one allowance", 0, 0, refill, 100, 100, 0, 0},
        {"exactly 2a: none", 200, 1, refill, 100, 200, 0, 0},
        {"2a - 1 charged: to 3a - 1", 199, 1, refill, 100, 299, 0, 0},
        {"10 uncharged: kept", 10, 0, refill, 100, 10, 0, 0},
        {"below zero charged: one allowance", -44, 1, refill, 100, 56, 0, 0},
        {"below zero uncharged: one allowance", -44, 0, refill, 100, 56, 0, 0},
        {"far below zero", -1000, 1, refill, 100, -900, 0, 0},
        {"an allowance of 0 refills nothing", 50, 1, refill, 0, 50, 0, 0},
        {"an allowance past 2^31, signed quotient", -1, 1, refill, 0x80000000u, 0x7FFFFFFF, 0, 0},
    };
    for (const Case& c : cases) {
        const u32 budget = f.bump(8);
        f.put32(budget, static_cast<u32>(c.left));
        f.put8(budget + 4, c.charged);
        const auto r = f.run(c.routine, budget, {c.argument});
        EXPECT_EQ(r.removed, 4u) << c.what;
        EXPECT_EQ(static_cast<std::int32_t>(f.u32(budget)), c.left_after) << c.what;
        EXPECT_EQ(f.u8(budget + 4), c.charged_after) << c.what;
        if (c.routine == test) {
            EXPECT_EQ(r.eax, c.eax) << c.what;
        }
    }
    const u32 budget = f.bump(8);
    f.put32(budget, 77);
    f.put8(budget + 4, 1);
    EXPECT_EQ(f.run(0x56F170, budget, {}).eax, budget);
    EXPECT_EQ(f.u32(budget), 0u);
    EXPECT_EQ(f.u8(budget + 4), 0);
    // Both fields are made nonzero again, so the second routine has to clear them itself and
    // cannot pass on the first one's work.
    f.put32(budget, 77);
    f.put8(budget + 4, 1);
    f.run(0x56F180, budget, {});
    EXPECT_EQ(f.u32(budget), 0u);
    EXPECT_EQ(f.u8(budget + 4), 0);
}

// ---- Contact broadcast --------------------------------------------------------

TEST_P(SessionLayerSetsTest, BroadcastsToNoneAndToThreeWithAShortSecondSend) {
    struct Sent {
        u32 dest;
        Bytes bytes;
    };
    std::vector<Sent> sent;
    // Stands in for the socket's send, called through its vtable. It records the destination and a
    // copy of the bytes, and answers with the full length except on the second call, where it
    // reports three bytes fewer.
    f.stand_in(kSlotSend, 12, [&sent](TranslatedFixture& x, const PcRaceCall& c) {
        sent.push_back({c.args[0], x.read(c.args[1], c.args[2])});
        return sent.size() == 2 ? c.args[2] - 3 : c.args[2];
    });
    const u32 vtable = f.bump(32);
    // The send routine is found at +0x10 of the socket's vtable, so that is the one slot filled
    // in.
    f.put32(vtable + 0x10, kSlotSend);
    const u32 socket = f.bump(8);
    f.put32(socket, vtable);
    const u32 contacts = f.bump(24);
    for (u32 i = 0; i < 3; ++i) {
        f.put32(contacts + 8 * i, 0x0A000010 + i);
        f.put32(contacts + 8 * i + 4, 3074);
    }
    const Bytes wire = {0x0E, 0x02, 0x00, 0,    0,    0,    0, 0, 0,    0,    0,    0,    0, 0, 0,
                        0,    0,    0x00, 0xFF, 0x00, 0xFF, 0, 0, 0x00, 0xFF, 0x00, 0xFF, 0, 0};
    // The contact array and its capacity of 3 are the same in both rounds; only the count at +0x10
    // changes, so the routine must go by the count and not by the capacity.
    for (const u32 count : {0u, 3u}) {
        sent.clear();
        logs.clear();
        const u32 stage = f.bump(0x48);
        f.put32(stage + 0x08, contacts);
        f.put32(stage + 0x0C, 3);
        f.put32(stage + 0x10, count);
        f.put32(stage + 0x14, socket);
        // A time above 32 bits, to show that both halves are stored: 0x23456789 at +0x30 and 1 at
        // +0x34. This is expected with no contacts too.
        g_layer_now = 0x123456789ull;
        const auto r = f.run(0x569980, stage, {});
        EXPECT_EQ(f.u32(stage + 0x30), 0x23456789u) << "the timer restarted";
        EXPECT_EQ(f.u32(stage + 0x34), 1u);
        if (count == 0) {
            EXPECT_EQ(r.eax & 0xFF, 1u);
            EXPECT_TRUE(sent.empty());
            EXPECT_TRUE(logs.empty());
            continue;
        }
        EXPECT_EQ(r.eax & 0xFF, 0u) << "a short send";
        ASSERT_EQ(sent.size(), 3u);
        // The short second send does not end the loop: the third contact still gets the whole
        // message, and only the final result turns false.
        for (u32 i = 0; i < 3; ++i) {
            EXPECT_EQ(sent[i].dest, contacts + 8 * i);
            EXPECT_EQ(sent[i].bytes, wire) << i;
        }
        EXPECT_EQ(lines(), (std::vector<u32>{378, 392}));
    }
}

// ---- Secrets ------------------------------------------------------------------

// Every place in guest memory where `needle` lies.
std::vector<u32> places_of(const platform::PcRaceMemory& memory, const Bytes& needle) {
    // Compares at each offset of each mapped region and returns guest addresses. A needle that
    // straddles two regions is not found, and a region shorter than the needle is skipped by the
    // loop's bound.
    std::vector<u32> at;
    for (const auto& r : memory.regions())
        for (std::uint64_t i = 0; i + needle.size() <= r.length; ++i)
            if (std::memcmp(r.host + i, needle.data(), needle.size()) == 0) at.push_back(r.base + static_cast<u32>(i));
    return at;
}

// Bytes of no arithmetic pattern, so no other buffer of the test holds a run
// of them by chance.
Bytes noise(std::size_t n, std::uint32_t seed) {
    Bytes b(n);
    for (auto& v : b) {
        // A linear congruential step modulo 2^32. The top byte is taken because the low bits of
        // such a generator repeat after a short period. The seed is passed by value, so equal
        // seeds give equal bytes.
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<std::uint8_t>(seed >> 24);
    }
    return b;
}

std::string hex_of(const Bytes& b) {
    // Lower case, high half first and without separators: the output search below recognises a key
    // only in this form or as raw bytes.
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (const std::uint8_t v : b) s += digits[v >> 4], s += digits[v & 15];
    return s;
}

TEST_P(SessionLayerSetsTest, NoKeyLeavesItsRecordUnderTheDebugAndTraceSwitches) {
    // Set before the first routine runs. The checks up to the unsetenv calls are EXPECTs and not
    // ASSERTs, so a failed check does not return early and leave the switches on for later tests.
    setenv("VLR_NET_DEBUG", "1", 1);
    setenv("VLR_NET_TRACE", "all", 1);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // A tag under the stage's key.
    const u32 stage = f.bump(0xD0);
    const Bytes tag_key = noise(130, 201);
    f.write(stage + 0x40, tag_key);
    const u32 first = f.bump(8), second = f.bump(8), tag = f.bump(12);
    f.put32(first, 0x0A000001);
    f.put32(second, 0x0A000002);
    EXPECT_EQ(f.run(0x5691E0, stage, {7, first, second, tag}).eax & 0xFF, 1u);
    // An offer over a key record whose x is distinctive.
    f.put32(0x60D668, 128);
    const Bytes x_bytes = noise(28, 99);  // eight 28-bit digits' worth
    const u32 key = f.bump(48), x_digits = f.bump(32), y_digits = f.bump(32);
    for (u32 d = 0; d < 8; ++d) {
        u32 digit = 0;
        std::memcpy(&digit, x_bytes.data() + 3 * d, 4);
        // Each digit takes 4 bytes starting 3 bytes after the last one's, so the final read ends
        // at byte 25 of 28. The mask clears the top four bits, since a digit holds only 28.
        f.put32(x_digits + 4 * d, digit & 0x0FFFFFFF);
        f.put32(y_digits + 4 * d, (0x0123457 * (d + 1)) & 0x0FFFFFFF);
    }
    f.put32(key + 4, 0);
    f.put32(key + 8, 0);
    // The two numbers of the key record: x at +12 and y at +28, each with 8 digits used, 8
    // allocated and the digit pointer at +12 of the number.
    for (const auto& [at, digits] : {std::pair{key + 12, x_digits}, std::pair{key + 28, y_digits}}) {
        f.put32(at, 8);
        f.put32(at + 4, 8);
        f.put32(at + 12, digits);
    }
    const u32 field = f.bump(140), length = f.bump(4);
    f.put32(length, 140);
    EXPECT_EQ(f.run(0x565840, key, {field, length}).eax & 0xFF, 1u);
    const u32 record = f.bump(0x28), block = f.bump(28), value = f.bump(8), offer = f.bump(0xE4);
    const u32 datagram = f.bump(1328), end = f.bump(4);
    f.put32(record, 0x60C1F4);
    f.image32(0x60C1F4, {0x570600, 0x570760});
    // The exported key field goes into an offer, which the next call writes out as a datagram.
    // This takes the public value through the same path as a real message while x stays behind in
    // its record.
    f.run(0x570A30, offer, {1, record, block, value, field});
    EXPECT_EQ(f.run(0x5708A0, offer, {datagram, 1328, 0, end}).eax & 0xFF, 1u);
    // A CBC round trip.
    const u32 wrapper = f.bump(4);
    f.run(0x566170, wrapper, {});
    const Bytes cbc_key = noise(24, 77);
    const u32 k = put(cbc_key), v = put(layer_pattern(8, 1)), in = put(layer_pattern(32, 2));
    const u32 out = f.bump(32), back = f.bump(32), len = f.bump(4);
    f.put32(len, 32);
    EXPECT_EQ(f.run(0x565F20, wrapper, {k, 24, v, in, out, len}).eax & 0xFF, 1u);
    EXPECT_EQ(f.run(0x566080, wrapper, {k, 24, v, out, back, len}).eax & 0xFF, 1u);
    const std::string output = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    unsetenv("VLR_NET_DEBUG");
    unsetenv("VLR_NET_TRACE");
    // Makes sure the round trip really worked; otherwise the searches below could pass simply
    // because the key was never used.
    EXPECT_EQ(f.read(back, 32), layer_pattern(32, 2));
    // Neither the output nor guest memory outside the key's own record
    // holds a key: not the tag key, not x's digits, not the CBC key.
    const Bytes tag_head(tag_key.begin(), tag_key.begin() + 16), cbc_head(cbc_key.begin(), cbc_key.begin() + 12);
    const Bytes x_head = f.read(x_digits, 16);
    for (const Bytes* secret : {&tag_head, &cbc_head, &x_head}) {
        // Six bytes of hex or eight raw bytes are enough for a match, so a log line that prints
        // only the beginning of a key is caught too.
        EXPECT_EQ(output.find(hex_of(*secret).substr(0, 12)), std::string::npos);
        EXPECT_EQ(output.find(std::string(secret->begin(), secret->begin() + 8)), std::string::npos);
    }
    // The expected list has exactly one address, the key's own place. A second copy anywhere in
    // mapped guest memory, the guest stack and heap included, makes the list longer and fails.
    EXPECT_EQ(places_of(f.memory, tag_head), (std::vector<u32>{stage + 0x40}));
    EXPECT_EQ(places_of(f.memory, cbc_head), (std::vector<u32>{k}));
    EXPECT_EQ(places_of(f.memory, x_head), (std::vector<u32>{x_digits}));
    // x's bytes as a number appear nowhere either.
    mp_int x;
    EXPECT_EQ(mp_init(&x), MP_OKAY);
    // Rebuilds x from its highest digit down: shift left by 28 bits, then add the next digit. The
    // condition tests d before lowering it, so the body sees 7 down to 0 and the unsigned counter
    // ends the loop in time.
    for (u32 d = 8; d-- > 0;) {
        EXPECT_EQ(mp_mul_2d(&x, 28, &x), MP_OKAY);
        EXPECT_EQ(mp_add_d(&x, f.u32(x_digits + 4 * d), &x), MP_OKAY);
    }
    Bytes big(mp_ubin_size(&x));
    size_t written = 0;
    EXPECT_EQ(mp_to_ubin(&x, big.data(), big.size(), &written), MP_OKAY);
    mp_clear(&x);
    // Digits in memory and the big-endian number are different byte strings, so the search for
    // x_head would miss a copy converted to bytes; this one looks for that form.
    EXPECT_TRUE(places_of(f.memory, Bytes(big.begin(), big.begin() + 12)).empty());
}

// Runs each TEST_P above once per set, with the set's name in the test name. Both sets must
// therefore give the same results, down to the logged lines.
INSTANTIATE_TEST_SUITE_P(Sets, SessionLayerSetsTest, ::testing::Values(NetSet::network, NetSet::bulk), net_set_name);

}  // namespace netlib_session_layer_suite
}  // namespace velora::test
