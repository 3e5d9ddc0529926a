// The session layer's crypto entries over guest memory, checked against the
// host libraries: the public key export's 140-byte form, CBC over a cipher
// slot with its state's named fields only, HMAC over a hash slot with
// its key kept off the guest, and a plain digest over a hash slot.
#include <gtest/gtest.h>
#include <tomcrypt.h>

#include <string>
#include <vector>

#include "lan/lan_crypt.h"
#include "lan/lan_crypt_wrappers.h"
#include "support/guest_ranges.h"

namespace crypt_wrappers_suite {

using namespace velora::platform;
using lan::CryptWrappers;
using u32 = std::uint32_t;
using Bytes = std::vector<unsigned char>;
namespace tg = velora::test_support;

constexpr u32 kTables = 0x85DE00, kData = 0x600000;

struct WrapRig {
    PcRaceMemory memory;
    Bytes tables = Bytes(0x2000), data = Bytes(0x40000);
    CryptWrappers wrappers{memory};
    u32 next = kData + 0x20000;
    WrapRig() {
        memory.map(kTables, tables.data(), tables.size());
        memory.map(kData, data.data(), data.size());
    }
    u32 text(const std::string& t) {
        const u32 at = next;
        for (std::size_t i = 0; i <= t.size(); ++i) memory.put8(at + static_cast<u32>(i), i < t.size() ? t[i] : 0);
        next += static_cast<u32>(t.size()) + 1;
        return at;
    }
    u32 put(const Bytes& b) {
        const u32 at = next;
        for (std::size_t i = 0; i < b.size(); ++i) memory.put8(at + static_cast<u32>(i), b[i]);
        next += static_cast<u32>(b.size()) + 16;
        return at;
    }
    u32 fill(u32 n, std::uint8_t v) {
        return put(Bytes(n, v));
    }
    Bytes get(u32 at, u32 n) const {
        Bytes b(n);
        for (u32 i = 0; i < n; ++i) b[i] = memory.u8(at + i);
        return b;
    }
    // Slot `slot` of a guest table named `name`.
    void cipher_slot(u32 slot, const std::string& name) {
        memory.put32(lan::kCipherTable + slot * lan::kCipherDescriptorSize, text(name));
    }
    void hash_slot(u32 slot, const std::string& name) {
        memory.put32(lan::kHashTable + slot * lan::kHashDescriptorSize, text(name));
    }
};

Bytes pattern(std::size_t n, unsigned seed) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>(i * 29 + seed);
    return b;
}

Bytes host_cbc(const char* name, const Bytes& key, const Bytes& iv, const Bytes& plain) {
    register_cipher(&des3_desc);
    const int c = find_cipher(name);
    symmetric_CBC s;
    EXPECT_EQ(cbc_start(c, iv.data(), key.data(), static_cast<int>(key.size()), 0, &s), CRYPT_OK);
    Bytes out(plain.size());
    EXPECT_EQ(cbc_encrypt(plain.data(), out.data(), plain.size(), &s), CRYPT_OK);
    cbc_done(&s);
    return out;
}

Bytes host_hmac(const char* name, const Bytes& key, const Bytes& data) {
    register_hash(&sha1_desc);
    register_hash(&tiger_desc);
    Bytes out(MAXBLOCKSIZE);
    unsigned long n = out.size();
    EXPECT_EQ(hmac_memory(find_hash(name), key.data(), key.size(), data.data(), data.size(), out.data(), &n), CRYPT_OK);
    out.resize(n);
    return out;
}

// ---- The game's calls ---------------------------------------------------------------

// The translated code reaches each entry by its game address through one
// call: the same session of CBC and HMAC calls made through it and made
// directly leaves the same guest bytes and answers; an address it does not
// own is declined with the answer untouched.
TEST(CryptWrappers, TheCallRoutesEachAddressToItsEntry) {
    WrapRig direct, routed;
    struct Layout {
        u32 key, iv, in, out, back, state, hstate, data, mac, room, export_out, export_length, export_key;
    };
    auto lay = [](WrapRig& r) {
        r.cipher_slot(0, "3des");
        r.hash_slot(2, "sha1");
        Layout l{};
        l.key = r.put(pattern(24, 1));
        l.iv = r.put(pattern(8, 2));
        l.in = r.put(pattern(16, 3));
        l.out = r.fill(16, 0);
        l.back = r.fill(16, 0);
        l.state = r.fill(lan::kCbcStateBytes, 0);
        l.hstate = r.fill(lan::kHmacStateBytes, 0);
        l.data = r.put(pattern(8, 4));
        l.mac = r.fill(20, 0);
        l.room = r.fill(4, 0);
        r.memory.put32(l.room, 20);
        l.export_out = r.fill(160, 0);
        l.export_length = r.fill(4, 0);
        r.memory.put32(l.export_length, 160);
        l.export_key = r.fill(lan::kKeyRecordBytes, 0);
        return l;
    };
    const Layout a = lay(direct), b = lay(routed);
    ASSERT_EQ(a.export_key, b.export_key);
    std::vector<u32> want, got;
    want.push_back(direct.wrappers.cbc_start_572740(0, a.iv, a.key, 24, 0, a.state));
    want.push_back(direct.wrappers.cbc_encrypt_572600(a.in, a.out, 16, a.state));
    want.push_back(direct.wrappers.cbc_start_572740(0, a.iv, a.key, 24, 0, a.state));
    want.push_back(direct.wrappers.cbc_decrypt_572880(a.out, a.back, 16, a.state));
    want.push_back(direct.wrappers.hmac_init_573ca0(a.hstate, 2, a.key, 20));
    want.push_back(direct.wrappers.hmac_process_573a90(a.hstate, a.data, 8));
    want.push_back(direct.wrappers.hmac_done_573b00(a.hstate, a.mac, a.room));
    want.push_back(direct.wrappers.dh_export_5710a0(a.export_out, a.export_length, 0, a.export_key));
    const struct {
        u32 address;
        std::vector<u32> args;
    } calls[] = {
        {0x572740, {0, b.iv, b.key, 24, 0, b.state}},
        {0x572600, {b.in, b.out, 16, b.state}},
        {0x572740, {0, b.iv, b.key, 24, 0, b.state}},
        {0x572880, {b.out, b.back, 16, b.state}},
        {0x573CA0, {b.hstate, 2, b.key, 20}},
        {0x573A90, {b.hstate, b.data, 8}},
        {0x573B00, {b.hstate, b.mac, b.room}},
        {0x5710A0, {b.export_out, b.export_length, 0, b.export_key}},
    };
    for (const auto& c : calls) {
        u32 args[6] = {};
        std::copy(c.args.begin(), c.args.end(), args);
        u32 result = 0xBADu;
        EXPECT_TRUE(routed.wrappers.call(c.address, args, result)) << std::hex << c.address;
        got.push_back(result);
    }
    EXPECT_EQ(got, want);
    EXPECT_EQ(routed.get(b.back, 16), pattern(16, 3)) << "the routed decryption undid the routed encryption";
    EXPECT_EQ(routed.data, direct.data);

    u32 args[6] = {};
    u32 result = 0xBADu;
    EXPECT_FALSE(routed.wrappers.call(0x572000, args, result));
    EXPECT_EQ(result, 0xBADu);
}

// ---- CBC --------------------------------------------------------------------------

TEST(CryptWrappersCbc, TripleDesByNameAgreesWithTheHostAndRoundTrips) {
    WrapRig r;
    r.cipher_slot(3, "3des");
    const Bytes key = pattern(24, 5), iv = pattern(8, 77), plain = pattern(64, 11);
    const u32 k = r.put(key), v = r.put(iv), in = r.put(plain), out = r.fill(64, 0), back = r.fill(64, 0);
    const u32 state = r.fill(lan::kCbcStateBytes, 0xCC);
    {
        // Only the named fields: index, block length, the IV's block; no key
        // schedule in guest memory.
        const auto diff = tg::GuestDiff::writable(r.memory);
        ASSERT_EQ(r.wrappers.cbc_start_572740(3, v, k, 24, 0, state), 0u);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()
                                   .u32(state + lan::kCbcIndex, 3)
                                   .u32(state + lan::kCbcBlock, 8)
                                   .bytes(state + lan::kCbcIv, iv)));
    }
    const Bytes cipher = host_cbc("3des", key, iv, plain);
    {
        // The output and the IV carried on; the caller's IV unchanged.
        const auto diff = tg::GuestDiff::writable(r.memory);
        ASSERT_EQ(r.wrappers.cbc_encrypt_572600(in, out, 64, state), 0u);
        EXPECT_TRUE(diff.wrote(
            tg::GuestWrites().bytes(out, cipher).bytes(state + lan::kCbcIv, Bytes(cipher.end() - 8, cipher.end()))));
    }
    // Keyed afresh for the way back; the same state address takes it.
    ASSERT_EQ(r.wrappers.cbc_start_572740(3, v, k, 24, 0, state), 0u);
    {
        const auto diff = tg::GuestDiff::writable(r.memory);
        ASSERT_EQ(r.wrappers.cbc_decrypt_572880(out, back, 64, state), 0u);
        EXPECT_TRUE(diff.wrote(
            tg::GuestWrites().bytes(back, plain).bytes(state + lan::kCbcIv, Bytes(cipher.end() - 8, cipher.end()))));
    }
    // Two passes of 32 chain as one of 64.
    const u32 halves = r.fill(64, 0);
    ASSERT_EQ(r.wrappers.cbc_start_572740(3, v, k, 24, 0, state), 0u);
    ASSERT_EQ(r.wrappers.cbc_encrypt_572600(in, halves, 32, state), 0u);
    ASSERT_EQ(r.wrappers.cbc_encrypt_572600(in + 32, halves + 32, 32, state), 0u);
    EXPECT_EQ(r.get(halves, 64), cipher);
}

TEST(CryptWrappersCbc, EveryRefusalComesBeforeAnyWrite) {
    WrapRig r;
    r.cipher_slot(0, "3des");
    r.cipher_slot(1, "no such cipher");
    const u32 k = r.put(pattern(24, 1)), v = r.put(pattern(8, 2)), in = r.put(pattern(24, 3));
    struct Case {
        const char* what;
        u32 slot, key_length, length;
        u32 start, pass;
    };
    const Case cases[] = {
        {"an empty slot", 7, 24, 16, 10, 10},
        {"a name the host lacks", 1, 24, 16, 10, 10},
        {"a key the cipher refuses", 0, 7, 16, 3, 16},
        {"a negative key length", 0, 0xFFFFFFF0u, 16, 3, 16},
        {"a length of no whole blocks", 0, 24, 12, 0, 16},
        {"a length of 0", 0, 24, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const u32 state = r.fill(lan::kCbcStateBytes, 0xCC), out = r.fill(24, 0xEE);
        // A refused start writes nothing; one taken writes its named fields.
        const auto started = tg::GuestDiff::writable(r.memory);
        EXPECT_EQ(r.wrappers.cbc_start_572740(c.slot, v, k, c.key_length, 0, state), c.start) << c.what;
        tg::GuestWrites fields;
        if (c.start == 0) fields.u32(state + lan::kCbcIndex, c.slot).u32(state + lan::kCbcBlock, 8).bytes(state + lan::kCbcIv, pattern(8, 2));
        EXPECT_TRUE(started.wrote(fields)) << c.what;
        if (c.start != 0) continue;
        // The pass that follows writes nothing: refused, or of no bytes.
        const auto diff = tg::GuestDiff::writable(r.memory);
        EXPECT_EQ(r.wrappers.cbc_encrypt_572600(in, out, c.length, state), c.pass) << c.what;
        EXPECT_TRUE(diff.wrote(tg::GuestWrites())) << c.what << ": nothing written";
    }
    // A key, IV or state the guest does not hold, and a key longer than any
    // secret, refused at the start with the state untouched.
    {
        const u32 state = r.fill(lan::kCbcStateBytes, 0xCC);
        const auto diff = tg::GuestDiff::writable(r.memory);
        EXPECT_EQ(r.wrappers.cbc_start_572740(0, v, 0x00001000u, 24, 0, state), 16u) << "an unmapped key";
        EXPECT_EQ(r.wrappers.cbc_start_572740(0, 0x00001000u, k, 24, 0, state), 16u) << "an unmapped IV";
        EXPECT_EQ(r.wrappers.cbc_start_572740(0, v, k, 24, 0, 0x00001000u), 16u) << "an unmapped state";
        EXPECT_EQ(r.wrappers.cbc_start_572740(0, v, k, 1025, 0, state), 3u) << "a key longer than 1024 bytes";
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
        EXPECT_FALSE(r.wrappers.holds_cbc(state));
    }
    // A state never started, and a range past the end of the address space.
    const u32 cold = r.fill(lan::kCbcStateBytes, 0);
    const u32 state = r.fill(lan::kCbcStateBytes, 0);
    ASSERT_EQ(r.wrappers.cbc_start_572740(0, v, k, 24, 0, state), 0u);
    const auto diff = tg::GuestDiff::writable(r.memory);
    EXPECT_EQ(r.wrappers.cbc_encrypt_572600(in, in, 8, cold), 16u);
    EXPECT_EQ(r.wrappers.cbc_encrypt_572600(0xFFFFFFF8u, in, 16, state), 16u);
    EXPECT_EQ(r.wrappers.cbc_encrypt_572600(in, 0x00001000u, 8, state), 16u) << "an unmapped output";
    EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
}

// The index and block words of a started state are the guest's: a state
// the guest does not hold, or words that no longer match the cipher it was
// started with, refused with the output untouched.
TEST(CryptWrappersCbc, AStateWhoseWordsChangedIsRefused) {
    WrapRig r;
    r.cipher_slot(0, "3des");
    r.cipher_slot(4, "3des");
    const u32 k = r.put(pattern(24, 1)), v = r.put(pattern(8, 2)), in = r.put(pattern(16, 3));
    struct Case {
        const char* what;
        u32 index, block;
        u32 error;
    };
    const Case cases[] = {
        {"an empty slot", 9, 8, 10},
        {"another slot of the same cipher", 4, 8, 16},
        {"a block of 0", 0, 0, 16},
        {"a block of 6", 0, 6, 16},
        {"a block past the IV's room", 0, 136, 16},
        {"a block of 16 for an 8-byte cipher", 0, 16, 16},
    };
    for (const Case& c : cases) {
        const u32 state = r.fill(lan::kCbcStateBytes, 0), out = r.fill(16, 0xEE);
        ASSERT_EQ(r.wrappers.cbc_start_572740(0, v, k, 24, 0, state), 0u) << c.what;
        r.memory.put32(state + lan::kCbcIndex, c.index);
        r.memory.put32(state + lan::kCbcBlock, c.block);
        // The output untouched and the IV kept: nothing written.
        const auto diff = tg::GuestDiff::writable(r.memory);
        EXPECT_EQ(r.wrappers.cbc_encrypt_572600(in, out, 16, state), c.error) << c.what;
        EXPECT_EQ(r.wrappers.cbc_decrypt_572880(in, out, 16, state), c.error) << c.what;
        EXPECT_TRUE(diff.wrote(tg::GuestWrites())) << c.what;
    }
    const u32 out = r.fill(16, 0xEE);
    const auto diff = tg::GuestDiff::writable(r.memory);
    EXPECT_EQ(r.wrappers.cbc_encrypt_572600(in, out, 16, 0x00001000u), 16u) << "an unmapped state";
    EXPECT_EQ(r.wrappers.cbc_encrypt_572600(in, out, 16, 0), 16u) << "a state at 0";
    EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
}

// Keys, IVs and the data to encrypt or digest are only read: each is taken
// from read-only memory (the image's own data), and the results match.
TEST(CryptWrappers, ReadOnlyInputsAreTaken) {
    WrapRig r;
    r.cipher_slot(0, "3des");
    r.hash_slot(2, "sha1");
    const Bytes key = pattern(24, 5), iv = pattern(8, 77), plain = pattern(16, 11), mac_key = pattern(20, 3),
                data = pattern(12, 8);
    Bytes image;
    for (const Bytes* b : {&key, &iv, &plain, &mac_key, &data}) image.insert(image.end(), b->begin(), b->end());
    constexpr u32 kImage = 0x700000;
    r.memory.map_const(kImage, image.data(), image.size());
    const u32 k = kImage, v = k + 24, in = v + 8, mk = in + 16, d = mk + 20;
    const u32 state = r.fill(lan::kCbcStateBytes, 0), out = r.fill(16, 0);
    ASSERT_EQ(r.wrappers.cbc_start_572740(0, v, k, 24, 0, state), 0u);
    ASSERT_EQ(r.wrappers.cbc_encrypt_572600(in, out, 16, state), 0u);
    EXPECT_EQ(r.get(out, 16), host_cbc("3des", key, iv, plain));
    const u32 mac_state = r.fill(lan::kHmacStateBytes, 0), mac = r.fill(20, 0), room = r.fill(4, 0);
    r.memory.put32(room, 20);
    ASSERT_EQ(r.wrappers.hmac_init_573ca0(mac_state, 2, mk, 20), 0u);
    ASSERT_EQ(r.wrappers.hmac_process_573a90(mac_state, d, 12), 0u);
    ASSERT_EQ(r.wrappers.hmac_done_573b00(mac_state, mac, room), 0u);
    EXPECT_EQ(r.get(mac, 20), host_hmac("sha1", mac_key, data));
}

TEST(CryptWrappersCbc, AtMostFourHostStatesTheOldestGivesWay) {
    WrapRig r;
    r.cipher_slot(0, "3des");
    const u32 k = r.put(pattern(24, 1)), v = r.put(pattern(8, 2));
    std::vector<u32> states;
    for (int i = 0; i < 5; ++i) {
        states.push_back(r.fill(lan::kCbcStateBytes, 0));
        ASSERT_EQ(r.wrappers.cbc_start_572740(0, v, k, 24, 0, states.back()), 0u);
    }
    EXPECT_FALSE(r.wrappers.holds_cbc(states[0]));
    for (int i = 1; i < 5; ++i) EXPECT_TRUE(r.wrappers.holds_cbc(states[i])) << i;
    EXPECT_EQ(r.wrappers.cbc_encrypt_572600(k, k, 8, states[0]), 16u) << "a dropped state is refused";
}

// ---- HMAC -------------------------------------------------------------------------

TEST(CryptWrappersHmac, KnownAnswersTruncationPiecesAndLongKeys) {
    WrapRig r;
    r.hash_slot(2, "sha1");
    r.hash_slot(5, "tiger");
    // RFC 2202, test case 1.
    const Bytes want = {0xb6, 0x17, 0x31, 0x86, 0x55, 0x05, 0x72, 0x64, 0xe2, 0x8b,
                        0xc0, 0xb6, 0xfb, 0x37, 0x8c, 0x8e, 0xf1, 0x46, 0xbe, 0x00};
    struct Case {
        const char* what;
        u32 slot;
        const char* hash;
        Bytes key, data;
        std::vector<u32> pieces;  // lengths fed one after another
        u32 room, written;
    };
    const Case cases[] = {
        {"RFC 2202 case 1, whole", 2, "sha1", Bytes(20, 0x0b), {'H', 'i', ' ', 'T', 'h', 'e', 'r', 'e'}, {8}, 64, 20},
        {"truncated to 10", 2, "sha1", Bytes(20, 0x0b), {'H', 'i', ' ', 'T', 'h', 'e', 'r', 'e'}, {8}, 10, 10},
        {"in pieces", 2, "sha1", pattern(130, 9), pattern(16, 4), {4, 6, 0, 6}, 10, 10},
        {"a 130-byte key under the 24-byte digest", 5, "tiger", pattern(130, 9), pattern(16, 4), {16}, 24, 24},
        {"room beyond the digest", 5, "tiger", pattern(7, 1), pattern(40, 2), {40}, 100, 24},
    };
    for (const Case& c : cases) {
        const u32 state = r.fill(lan::kHmacStateBytes, 0xCC), key = r.put(c.key), data = r.put(c.data);
        const u32 out = r.fill(64, 0xEE), room = r.fill(4, 0);
        r.memory.put32(room, c.room);
        {
            // Of the state only the named words: no key block on the guest.
            const auto diff = tg::GuestDiff::writable(r.memory);
            ASSERT_EQ(r.wrappers.hmac_init_573ca0(state, c.slot, key, static_cast<u32>(c.key.size())), 0u) << c.what;
            EXPECT_TRUE(diff.wrote(
                tg::GuestWrites().u32(state + lan::kHmacIndex, c.slot).u32(state + lan::kHmacKeyBlock, 0)))
                << c.what;
        }
        {
            // The data is digested on the host: no guest byte changes.
            const auto diff = tg::GuestDiff::writable(r.memory);
            u32 at = 0;
            for (const u32 n : c.pieces) {
                ASSERT_EQ(r.wrappers.hmac_process_573a90(state, data + at, n), 0u) << c.what;
                at += n;
            }
            EXPECT_TRUE(diff.wrote(tg::GuestWrites())) << c.what;
        }
        // The digest cut to the room and the length word (unchanged where
        // the room is the digest's length); the rest of the output is the
        // caller's.
        const Bytes mac = host_hmac(c.hash, c.key, c.data);
        const auto diff = tg::GuestDiff::writable(r.memory);
        ASSERT_EQ(r.wrappers.hmac_done_573b00(state, out, room), 0u) << c.what;
        tg::GuestWrites writes;
        writes.bytes(out, Bytes(mac.begin(), mac.begin() + c.written));
        if (c.room != c.written) writes.u32(room, c.written);
        EXPECT_TRUE(diff.wrote(writes)) << c.what;
        if (c.slot == 2 && c.room == 64) {
            EXPECT_EQ(r.get(out, 20), want);
        }
        EXPECT_FALSE(r.wrappers.holds_hmac(state)) << c.what << ": wiped at done";
    }
}

TEST(CryptWrappersHmac, RefusalsByHashKeyAndState) {
    WrapRig r;
    r.hash_slot(2, "sha1");
    r.hash_slot(3, "no such hash");
    const u32 key = r.put(pattern(16, 1)), out = r.fill(32, 0), room = r.fill(4, 0);
    const u32 state = r.fill(lan::kHmacStateBytes, 0xCC);
    r.memory.put32(room, 20);
    {
        // Each refusal writes nothing.
        const auto diff = tg::GuestDiff::writable(r.memory);
        EXPECT_EQ(r.wrappers.hmac_init_573ca0(state, 9, key, 16), 11u) << "an empty slot";
        EXPECT_EQ(r.wrappers.hmac_init_573ca0(state, 3, key, 16), 11u) << "a name the host lacks";
        EXPECT_EQ(r.wrappers.hmac_init_573ca0(state, 0xFFFFFFFFu, key, 16), 11u);
        EXPECT_EQ(r.wrappers.hmac_init_573ca0(state, 2, key, 0), 3u) << "an empty key";
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
    }
    // Process and done test the index the state holds.
    r.memory.put32(state + lan::kHmacIndex, 9);
    {
        const auto diff = tg::GuestDiff::writable(r.memory);
        EXPECT_EQ(r.wrappers.hmac_process_573a90(state, key, 4), 11u);
        EXPECT_EQ(r.wrappers.hmac_done_573b00(state, out, room), 11u);
        r.memory.put32(state + lan::kHmacIndex, 2);
        EXPECT_EQ(r.wrappers.hmac_process_573a90(state, key, 4), 16u) << "never started";
        EXPECT_TRUE(diff.wrote(tg::GuestWrites().u32(state + lan::kHmacIndex, 2)));  // the row's own store
    }
    // Done once; a second done is refused.
    ASSERT_EQ(r.wrappers.hmac_init_573ca0(state, 2, key, 16), 0u);
    ASSERT_EQ(r.wrappers.hmac_done_573b00(state, out, room), 0u);
    const auto diff = tg::GuestDiff::writable(r.memory);
    EXPECT_EQ(r.wrappers.hmac_done_573b00(state, out, room), 16u);
    EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
}

// Guest ranges the state, key, data, output or length word would cover but
// the guest does not hold, a key longer than any secret, and a state that
// names another hash than the one it was started with.
TEST(CryptWrappersHmac, OutsideRangesAndAForeignSlotAreRefused) {
    WrapRig r;
    r.hash_slot(2, "sha1");
    r.hash_slot(5, "tiger");
    constexpr u32 kNowhere = 0x00001000u;
    const u32 key = r.put(pattern(16, 1)), out = r.fill(32, 0xEE), room = r.fill(4, 0);
    r.memory.put32(room, 20);
    const u32 cold = r.fill(lan::kHmacStateBytes, 0xCC);
    {
        const auto diff = tg::GuestDiff::writable(r.memory);
        EXPECT_EQ(r.wrappers.hmac_init_573ca0(cold, 2, key, 1025), 3u) << "a key longer than 1024 bytes";
        EXPECT_EQ(r.wrappers.hmac_init_573ca0(kNowhere, 2, key, 16), 16u) << "an unmapped state";
        EXPECT_EQ(r.wrappers.hmac_init_573ca0(cold, 2, kNowhere, 16), 16u) << "an unmapped key";
        EXPECT_TRUE(diff.wrote(tg::GuestWrites())) << "the state untouched";
    }
    EXPECT_FALSE(r.wrappers.holds_hmac(cold));

    const u32 state = r.fill(lan::kHmacStateBytes, 0);
    ASSERT_EQ(r.wrappers.hmac_init_573ca0(state, 2, key, 16), 0u);
    ASSERT_EQ(r.wrappers.hmac_process_573a90(state, key, 4), 0u);
    {
        const auto diff = tg::GuestDiff::writable(r.memory);
        EXPECT_EQ(r.wrappers.hmac_process_573a90(kNowhere, key, 4), 16u) << "process: an unmapped state";
        EXPECT_EQ(r.wrappers.hmac_process_573a90(state, kNowhere, 4), 16u) << "process: unmapped data";
        EXPECT_EQ(r.wrappers.hmac_done_573b00(kNowhere, out, room), 16u) << "done: an unmapped state";
        EXPECT_EQ(r.wrappers.hmac_done_573b00(state, out, kNowhere), 16u) << "done: an unmapped length word";
        EXPECT_EQ(r.wrappers.hmac_done_573b00(state, kNowhere, room), 16u) << "done: an unmapped output";
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
    }
    // The refusals left the digest in progress: the state still finishes.
    r.memory.put32(state + lan::kHmacIndex, 5);
    EXPECT_EQ(r.wrappers.hmac_process_573a90(state, key, 4), 16u) << "a state naming another hash";
    r.memory.put32(state + lan::kHmacIndex, 2);
    ASSERT_EQ(r.wrappers.hmac_done_573b00(state, out, room), 0u);
    const Bytes key_bytes = pattern(16, 1);
    EXPECT_EQ(r.get(out, 20), host_hmac("sha1", key_bytes, Bytes(key_bytes.begin(), key_bytes.begin() + 4)));
}

// ---- Digest ----------------------------------------------------------------------

TEST(CryptHashMemory, DigestOfTheInputAndTheRoomWord) {
    WrapRig r;
    r.hash_slot(2, "sha1");
    // FIPS 180-2: SHA-1 of "abc" and of the empty message.
    const Bytes abc = {0xa9, 0x99, 0x3e, 0x36, 0x47, 0x06, 0x81, 0x6a, 0xba, 0x3e,
                       0x25, 0x71, 0x78, 0x50, 0xc2, 0x6c, 0x9c, 0xd0, 0xd8, 0x9d};
    const Bytes empty = {0xda, 0x39, 0xa3, 0xee, 0x5e, 0x6b, 0x4b, 0x0d, 0x32, 0x55,
                         0xbf, 0xef, 0x95, 0x60, 0x18, 0x90, 0xaf, 0xd8, 0x07, 0x09};
    struct Case {
        const char* what;
        Bytes data;
        u32 room, result, room_after;
        Bytes digest;  // empty: nothing written
    };
    const Case cases[] = {
        {"three bytes", {'a', 'b', 'c'}, 32, CRYPT_OK, 20, abc},
        {"no bytes", {}, 20, CRYPT_OK, 20, empty},
        {"a room below the digest", {'a', 'b', 'c'}, 19, CRYPT_BUFFER_OVERFLOW, 20, {}},
    };
    for (const Case& c : cases) {
        const u32 data = r.put(c.data), out = r.fill(32, 0xEE), room = r.fill(4, 0);
        r.memory.put32(room, c.room);
        const auto diff = tg::GuestDiff::writable(r.memory);
        EXPECT_EQ(lan::crypt_hash_memory_536040(r.memory, 2, data, static_cast<u32>(c.data.size()), out, room),
                  static_cast<u32>(c.result))
            << c.what;
        // The digest (none when the room is short) and the length word.
        tg::GuestWrites writes;
        writes.bytes(out, c.digest);
        if (c.room_after != c.room) writes.u32(room, c.room_after);
        EXPECT_TRUE(diff.wrote(writes)) << c.what;
    }
}

// ---- Public key export --------------------------------------------------------------

struct KeyRecord {
    u32 record, digits;
};

// A key record of group 1 whose y is the big-endian bytes given, in 28-bit
// digits.
KeyRecord key_record(WrapRig& r, const Bytes& y, u32 type = 0) {
    mp_int v;
    EXPECT_EQ(mp_init(&v), MP_OKAY);
    EXPECT_EQ(mp_from_ubin(&v, y.data(), y.size()), MP_OKAY);
    const u32 used = static_cast<u32>((mp_count_bits(&v) + 27) / 28);
    const u32 digits = r.fill(4 * std::max<u32>(used, 1) + 4, 0);
    for (u32 d = 0; d < used; ++d) {
        mp_int part;
        EXPECT_EQ(mp_init(&part), MP_OKAY);
        EXPECT_EQ(mp_div_2d(&v, static_cast<int>(28 * d), &part, nullptr), MP_OKAY);
        EXPECT_EQ(mp_mod_2d(&part, 28, &part), MP_OKAY);
        r.memory.put32(digits + 4 * d, static_cast<u32>(mp_get_u32(&part)));
        mp_clear(&part);
    }
    mp_clear(&v);
    const u32 record = r.fill(40, 0);
    r.memory.put32(record, 1);
    r.memory.put32(record + 4, type);
    r.memory.put32(record + 24, used);
    r.memory.put32(record + 28, used);
    r.memory.put32(record + 36, digits);
    return {record, digits};
}

TEST(CryptWrappersExport, TheFieldsLengthWordAndRefusals) {
    WrapRig r;
    const u32 groups = r.fill(16 * 16, 0);
    r.memory.put32(groups, 96);
    r.memory.put32(groups + 16, 128);
    Bytes full = pattern(128, 3);
    full[0] |= 0x80;
    Bytes leading = pattern(128, 3);
    leading[0] = leading[1] = 0;
    struct Case {
        const char* what;
        Bytes y;
        u32 room, type;
        u32 error, written;
    };
    const Case cases[] = {
        {"a whole 128-byte y", full, 140, 1, 0, 138},
        {"y with two leading zero bytes", leading, 140, 1, 0, 136},
        {"room for exactly the export", full, 138, 1, 0, 138},
        {"one byte short", full, 137, 1, 6, 0},
        {"room below 10", full, 9, 1, 6, 0},
        {"room below 6", full, 5, 1, 6, 0},
        {"type 0 with a private record", full, 140, 0, 16, 0},
        {"type 2", full, 140, 2, 16, 0},
    };
    for (const Case& c : cases) {
        const KeyRecord key = key_record(r, c.y);
        const u32 out = r.fill(140, 0xEE), length = r.fill(4, 0);
        r.memory.put32(length, c.room);
        const auto diff = tg::GuestDiff::writable(r.memory);
        EXPECT_EQ(r.wrappers.dh_export_5710a0(out, length, c.type, key.record, groups), c.error) << c.what;
        tg::GuestWrites writes;
        if (c.error != 0) {
            // The length word kept and the header, which comes last, not
            // written: a refusal past the type and group bytes leaves those.
            if (c.room >= 6 && c.type == 1) writes.u8(out + 4, 1).u8(out + 5, 16);
            EXPECT_TRUE(diff.wrote(writes)) << c.what;
            continue;
        }
        // The header, the y length and y's bytes without its leading zeros,
        // and the length word; the tail is the caller's.
        const std::size_t skip = c.y.size() - (c.written - 10);
        writes.bytes(out, {0x04, 0x01, 0x01, 0x00, 0x01, 16})
            .u32(out + 6, c.written - 10)
            .bytes(out + 10, Bytes(c.y.begin() + static_cast<long>(skip), c.y.end()));
        if (c.room != c.written) writes.u32(length, c.written);
        EXPECT_TRUE(diff.wrote(writes)) << c.what;
    }
    // Type 0 asks for a private record: one of another type answers 15.
    const KeyRecord public_only = key_record(r, full, 1);
    const u32 out = r.fill(140, 0), length = r.fill(4, 0);
    r.memory.put32(length, 140);
    EXPECT_EQ(r.wrappers.dh_export_5710a0(out, length, 0, public_only.record, groups), 15u);
}

// A word, record or digit run the guest does not hold, a group past the
// table and more digits than any group's prime: refused with the output and
// the length word untouched.
TEST(CryptWrappersExport, OutsideBytesAreRefusedBeforeAnyWrite) {
    WrapRig r;
    const u32 groups = r.fill(16 * 16, 0);
    r.memory.put32(groups + 16, 128);
    Bytes y = pattern(128, 3);
    y[0] |= 0x80;
    enum Spoil { kLength, kNullLength, kKey, kOut, kGroup, kDigitCount, kDigits };
    struct Case {
        const char* what;
        Spoil spoil;
    };
    const Case cases[] = {
        {"an unmapped length word", kLength}, {"a length word at 0", kNullLength},
        {"an unmapped key record", kKey},     {"an unmapped output", kOut},
        {"group 16", kGroup},                 {"161 digits", kDigitCount},
        {"unmapped digits", kDigits},
    };
    for (const Case& c : cases) {
        const KeyRecord key = key_record(r, y);
        u32 out = r.fill(140, 0xEE), length = r.fill(4, 0), record = key.record;
        r.memory.put32(length, 140);
        const u32 kept_out = out, kept_length = length;
        switch (c.spoil) {
            case kLength: length = 0x00001000u; break;
            case kNullLength: length = 0; break;
            case kKey: record = 0x00001000u; break;
            case kOut: out = 0x00001000u; break;
            case kGroup: r.memory.put32(record, 16); break;
            case kDigitCount: r.memory.put32(record + 24, 161); break;
            case kDigits: r.memory.put32(record + 36, 0x00001000u); break;
        }
        (void)kept_out;
        (void)kept_length;
        const auto diff = tg::GuestDiff::writable(r.memory);
        EXPECT_EQ(r.wrappers.dh_export_5710a0(out, length, 1, record, groups), 16u) << c.what;
        EXPECT_TRUE(diff.wrote(tg::GuestWrites())) << c.what;
    }
}

}  // namespace crypt_wrappers_suite
