// The crypto library's entries of the crypto start-up over guest memory: the
// descriptor tables, host Yarrows per guest state, the error texts and the
// Diffie-Hellman key record, checked against the host libraries directly.
#include <gtest/gtest.h>
#include <tomcrypt.h>
#include <tommath.h>

#include <cstring>
#include <string>
#include <vector>

#include "lan/lan_crypt.h"
#include "lan/lan_crypt_keys.h"
#include "support/guest_ranges.h"

namespace {

using namespace velora::platform;
using lan::CryptKeys;
using u32 = std::uint32_t;
namespace tg = velora::test_support;

constexpr u32 kTables = 0x85DE00, kData = 0x600000, kHeap = 0x0C000000;

struct Rig {
    PcRaceMemory memory;
    std::vector<std::uint8_t> tables = std::vector<std::uint8_t>(0x2000), data = std::vector<std::uint8_t>(0x20000);
    GuestHeap heap{kHeap, 0x40000};
    CryptKeys keys{memory, heap};
    u32 next = kData + 0x18000;
    Rig() {
        memory.map(kTables, tables.data(), tables.size());
        memory.map(kData, data.data(), data.size());
        heap.map(memory);
        // The generator's cipher and hash descriptors, named in their own
        // bytes.
        memory.put32(lan::kYarrowCipher, lan::kYarrowCipher + 48);
        memory.put8(lan::kYarrowCipher + 4, 6);
        put_text(lan::kYarrowCipher + 48, "rijndael");
        memory.put32(lan::kYarrowHash, lan::kYarrowHash + 60);
        put_text(lan::kYarrowHash + 60, "sha256");
    }
    void put_text(u32 at, const std::string& t) {
        for (std::size_t i = 0; i <= t.size(); ++i) memory.put8(at + static_cast<u32>(i), i < t.size() ? t[i] : 0);
    }
    u32 text(const std::string& t) {
        const u32 at = next;
        put_text(at, t);
        next += static_cast<u32>(t.size()) + 1;
        return at;
    }
    u32 descriptor(u32 size, const std::string& name, u8 id = 0) {
        const u32 at = next;
        next += size;
        memory.put32(at, text(name));
        memory.put8(at + 4, id);
        return at;
    }
    // A radix-64 text of 2^bits - 1.
    u32 mersenne(int bits) {
        mp_int v;
        EXPECT_EQ(mp_init(&v), MP_OKAY);
        EXPECT_EQ(mp_2expt(&v, bits), MP_OKAY);
        EXPECT_EQ(mp_sub_d(&v, 1, &v), MP_OKAY);
        char buf[64];
        size_t written = 0;
        EXPECT_EQ(mp_to_radix(&v, buf, sizeof buf, &written, 64), MP_OKAY);
        mp_clear(&v);
        return text(buf);
    }
    u32 groups(const std::vector<std::pair<u32, int>>& sizes_and_bits) {
        const u32 table = next;
        next += 16 * 17;
        const u32 two = text("2");
        for (std::size_t i = 0; i < sizes_and_bits.size(); ++i) {
            const u32 e = table + 16 * static_cast<u32>(i);
            memory.put32(e, sizes_and_bits[i].first);
            memory.put32(e + 4, text("G"));
            memory.put32(e + 8, two);
            memory.put32(e + 12, mersenne(sizes_and_bits[i].second));
        }
        return table;
    }
    // A guest big integer of 28-bit digits as a host one.
    void number(u32 at, mp_int& v) {
        mp_zero(&v);
        const u32 used = memory.u32(at), block = memory.u32(at + 12);
        for (u32 d = used; d-- > 0;) {
            EXPECT_EQ(mp_mul_2d(&v, 28, &v), MP_OKAY);
            EXPECT_EQ(mp_add_d(&v, memory.u32(block + 4 * d), &v), MP_OKAY);
        }
    }
};

std::vector<unsigned char> entropy() {
    std::vector<unsigned char> e(128);
    for (std::size_t i = 0; i < e.size(); ++i) e[i] = static_cast<unsigned char>(i * 7 + 3);
    return e;
}

TEST(CryptKeys, DescriptorTablesRegisterOnceAndFindByName) {
    Rig r;
    const u32 yarrow = r.descriptor(lan::kPrngDescriptorSize, "yarrow");
    const u32 other = r.descriptor(lan::kPrngDescriptorSize, "fortuna");
    EXPECT_EQ(r.keys.register_prng_572570(yarrow), 0u);
    EXPECT_EQ(r.keys.register_prng_572570(yarrow), 0u) << "an identical slot";
    EXPECT_EQ(r.keys.register_prng_572570(other), 1u);
    EXPECT_EQ(r.keys.find_prng_572100(r.text("fortuna")), 1u);
    EXPECT_EQ(r.keys.find_prng_572100(r.text("none")), 0xFFFFFFFFu);
    for (u32 i = 2; i < 32; ++i) EXPECT_EQ(r.keys.register_prng_572570(r.descriptor(40, "p" + std::to_string(i))), i);
    EXPECT_EQ(r.keys.register_prng_572570(r.descriptor(40, "full")), 0xFFFFFFFFu);
    // A cipher is the same one by its ID byte.
    const u32 a = r.descriptor(lan::kCipherDescriptorSize, "rijndael", 6);
    const u32 b = r.descriptor(lan::kCipherDescriptorSize, "aes", 6);
    const u32 c = r.descriptor(lan::kCipherDescriptorSize, "des3", 14);
    EXPECT_EQ(r.keys.register_cipher_5729f0(a), 0u);
    EXPECT_EQ(r.keys.register_cipher_5729f0(b), 0u);
    EXPECT_EQ(r.keys.register_cipher_5729f0(c), 1u);
    EXPECT_EQ(r.keys.find_cipher_572800(r.text("des3")), 1u);
    // A hash is the same one by all its bytes: the same descriptor again
    // keeps its slot, one that differs in its last byte takes the next.
    const u32 sha1 = r.descriptor(lan::kHashDescriptorSize, "sha1");
    const u32 altered = r.descriptor(lan::kHashDescriptorSize, "");
    for (u32 i = 0; i < lan::kHashDescriptorSize; ++i) r.memory.put8(altered + i, r.memory.u8(sha1 + i));
    r.memory.put8(altered + lan::kHashDescriptorSize - 1, 1);
    EXPECT_EQ(lan::crypt_register_hash_5361c0(r.memory, sha1), 0u);
    EXPECT_EQ(lan::crypt_register_hash_5361c0(r.memory, sha1), 0u) << "an identical slot";
    EXPECT_EQ(lan::crypt_register_hash_5361c0(r.memory, altered), 1u);
    EXPECT_EQ(lan::crypt_find_hash_536140(r.memory, r.text("sha1")), 0u);
    // The error text is the host library's, in a guest block of the module.
    const u32 text = r.keys.error_to_string_5720e0(9);
    std::string got;
    for (u32 i = 0; r.memory.u8(text + i) != 0; ++i) got.push_back(static_cast<char>(r.memory.u8(text + i)));
    EXPECT_EQ(got, error_to_string(9));
}

TEST(CryptKeys, ASeededYarrowGivesAFixedKeyAndYIsGToTheXModP) {
    Rig r;
    const u32 prng = r.keys.register_prng_572570(r.descriptor(40, "yarrow"));
    const u32 table = r.groups({{96, 89}, {128, 107}, {160, 127}});
    const std::vector<unsigned char> seed = entropy();
    const u32 input = r.next;
    r.next += 128;
    for (u32 i = 0; i < 128; ++i) r.memory.put8(input + i, seed[i]);

    std::vector<std::vector<u32>> xs;
    for (const u32 state : {0x0B000000u, 0x0B004000u}) {
        ASSERT_EQ(r.keys.yarrow_start_572180(state), 0u);
        ASSERT_EQ(r.keys.yarrow_add_entropy_5721f0(input, 128, state), 0u);
        ASSERT_EQ(r.keys.yarrow_ready_5722d0(state), 0u);
        const u32 key = r.next;
        r.next += 40;
        ASSERT_EQ(r.keys.dh_make_key_570ea0(state, prng, 128, key, table), 0u);
        EXPECT_EQ(r.memory.u32(key), 1u) << "the first group of at least 128 bytes";
        EXPECT_EQ(r.memory.u32(key + 4), 0u) << "a private key: type 0 in the library's numbering";
        EXPECT_EQ(r.memory.u32(key + 16), 0u) << "x positive";
        const u32 used = r.memory.u32(key + 8);
        EXPECT_EQ(used, (1024 + 27) / 28) << "128 random bytes, 28 bits a digit";
        EXPECT_GE(r.memory.u32(key + 12), used);
        std::vector<u32> digits;
        for (u32 d = 0; d < used; ++d) {
            const u32 digit = r.memory.u32(r.memory.u32(key + 20) + 4 * d);
            EXPECT_LT(digit, 1u << 28);
            digits.push_back(digit);
        }
        xs.push_back(digits);
        // y against a modexp of the host library.
        mp_int x, y, g, p, want;
        EXPECT_EQ(mp_init_multi(&x, &y, &g, &p, &want, nullptr), MP_OKAY);
        r.number(key + 8, x);
        r.number(key + 24, y);
        mp_set(&g, 2);
        EXPECT_EQ(mp_2expt(&p, 107), MP_OKAY);
        EXPECT_EQ(mp_sub_d(&p, 1, &p), MP_OKAY);
        EXPECT_EQ(mp_exptmod(&g, &x, &p, &want), MP_OKAY);
        EXPECT_EQ(mp_cmp(&y, &want), MP_EQ);
        // x is the host Yarrow's first 128 bytes from the same seed.
        prng_state host;
        yarrow_start(&host);
        yarrow_add_entropy(seed.data(), 128, &host);
        yarrow_ready(&host);
        unsigned char bytes[128];
        ASSERT_EQ(yarrow_read(bytes, 128, &host), 128u);
        mp_int from_host;
        EXPECT_EQ(mp_init(&from_host), MP_OKAY);
        EXPECT_EQ(mp_from_ubin(&from_host, bytes, 128), MP_OKAY);
        EXPECT_EQ(mp_cmp(&x, &from_host), MP_EQ);
        mp_clear_multi(&x, &y, &g, &p, &want, &from_host, nullptr);
    }
    EXPECT_EQ(xs[0], xs[1]) << "the same seed, the same key";
    // The generator registered its cipher and hash in the guest tables.
    EXPECT_EQ(r.memory.u32(lan::kCipherTable), lan::kYarrowCipher + 48);
    EXPECT_EQ(r.memory.u32(0x85DEF8), lan::kYarrowHash + 60);
}

TEST(CryptKeys, ErrorCodesAndTheBoundOnGenerators) {
    Rig r;
    const u32 prng = r.keys.register_prng_572570(r.descriptor(40, "yarrow"));
    const u32 table = r.groups({{96, 89}, {128, 107}});
    const u32 key = r.next;
    r.next += 40;
    for (u32 i = 0; i < 40; i += 4) r.memory.put32(key + i, 0xCCCCCCCC);
    struct Case {
        const char* what;
        u32 state, prng, size, error;
    };
    ASSERT_EQ(r.keys.yarrow_start_572180(0x0B000000), 0u);
    r.keys.yarrow_ready_5722d0(0x0B000000);
    const Case cases[] = {
        {"no group of that size", 0x0B000000, prng, 129, 3},
        {"no generator for the state", 0x0B00F000, prng, 96, 9},
        {"a PRNG slot not registered", 0x0B000000, 5, 96, 12},
        {"a PRNG index past the table", 0x0B000000, 40, 96, 12},
    };
    for (const Case& c : cases) {
        // The record untouched, and no digits taken from the heap.
        const auto diff = tg::GuestDiff::writable(r.memory);
        EXPECT_EQ(r.keys.dh_make_key_570ea0(c.state, c.prng, c.size, key, table), c.error) << c.what;
        EXPECT_TRUE(diff.wrote(tg::GuestWrites())) << c.what;
    }
    EXPECT_EQ(r.keys.dh_make_key_570ea0(0x0B000000, prng, 96, key, table), 0u);
    EXPECT_EQ(r.memory.u32(key), 0u);
    // Entropy or readiness for a state without a generator.
    {
        const auto diff = tg::GuestDiff::writable(r.memory);
        EXPECT_EQ(r.keys.yarrow_add_entropy_5721f0(key, 4, 0x0B00F000), lan::kCryptInvalidArg);
        EXPECT_EQ(r.keys.yarrow_ready_5722d0(0x0B00F000), lan::kCryptInvalidArg);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
    }
    // At most four generators: a fifth state's start wipes the oldest.
    for (u32 i = 1; i <= 4; ++i) ASSERT_EQ(r.keys.yarrow_start_572180(0x0B000000 + 0x100 * i), 0u);
    EXPECT_FALSE(r.keys.has_yarrow(0x0B000000));
    for (u32 i = 1; i <= 4; ++i) EXPECT_TRUE(r.keys.has_yarrow(0x0B000000 + 0x100 * i));
    EXPECT_EQ(r.keys.dh_make_key_570ea0(0x0B000000, prng, 96, key, table), 9u);
}

// A key's size is refused at 0 and past 512 bytes even where a group is
// large enough; 512 itself is made. Entropy without a buffer or without a
// byte is refused, as the library's own checks refuse it (in the host's
// build they end the process).
TEST(CryptKeys, KeySizesAtTheirBoundsAndEntropyWithoutInput) {
    Rig r;
    const u32 prng = r.keys.register_prng_572570(r.descriptor(40, "yarrow"));
    const u32 table = r.groups({{600, 107}});
    const u32 key = r.next;
    r.next += 40;
    const u32 state = 0x0B000000;
    ASSERT_EQ(r.keys.yarrow_start_572180(state), 0u);
    r.keys.yarrow_ready_5722d0(state);
    struct Case {
        u32 size, error;
    };
    for (const Case c : {Case{0, 3}, Case{513, 3}, Case{600, 3}, Case{512, 0}, Case{1, 0}}) {
        for (u32 i = 0; i < 40; i += 4) r.memory.put32(key + i, 0xCCCCCCCC);
        const auto diff = tg::GuestDiff::writable(r.memory);
        EXPECT_EQ(r.keys.dh_make_key_570ea0(state, prng, c.size, key, table), c.error) << c.size;
        if (c.error != 0) {
            EXPECT_TRUE(diff.wrote(tg::GuestWrites())) << c.size;
        } else {
            EXPECT_EQ(r.memory.u32(key), 0u) << c.size;
        }
    }
    const u32 input = r.text("abcd");
    {
        const auto diff = tg::GuestDiff::writable(r.memory);
        EXPECT_EQ(r.keys.yarrow_add_entropy_5721f0(0, 4, state), lan::kCryptInvalidArg);
        EXPECT_EQ(r.keys.yarrow_add_entropy_5721f0(0, 0, state), lan::kCryptInvalidArg);
        EXPECT_EQ(r.keys.yarrow_add_entropy_5721f0(input, 0, state), lan::kCryptInvalidArg);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
    }
    EXPECT_EQ(r.keys.yarrow_add_entropy_5721f0(input, 4, state), 0u);
    EXPECT_EQ(r.keys.yarrow_ready_5722d0(state), 0u);
}

// A group's numbers the host library cannot read (a text outside the
// radix-64 digits, in the base or in the prime), a prime of 0 that no
// power reduces by, and a heap without room for the digits of x or of y:
// each answers the library's out-of-memory code. A base of 0 makes y 0, a
// number of no digits (one word of room, none used).
TEST(CryptKeys, GroupNumbersAndDigitRoomTheKeyCannotBeMadeFrom) {
    struct Case {
        const char* what;
        const char* base;
        const char* prime;  // nullptr: 2^107 - 1
        u32 heap_left;      // bytes left free in the heap; ~0: all
        u32 error;
    };
    const Case cases[] = {
        {"a base outside the digits", "2!", nullptr, ~0u, lan::kCryptMem},
        {"a prime outside the digits", "2", "7?", ~0u, lan::kCryptMem},
        {"a prime of 0", "2", "0", ~0u, lan::kCryptMem},
        {"room for y alone", "2", nullptr, 16, lan::kCryptMem},
        {"room for x alone", "2", nullptr, 160, lan::kCryptMem},
        {"room for x and y", "2", nullptr, 176, 0},
        {"a base of 0", "0", nullptr, ~0u, 0},
    };
    for (const Case& c : cases) {
        Rig r;
        const u32 prng = r.keys.register_prng_572570(r.descriptor(40, "yarrow"));
        const u32 table = r.next;
        r.next += 16 * 17;
        r.memory.put32(table, 128);
        r.memory.put32(table + 4, r.text("G"));
        r.memory.put32(table + 8, r.text(c.base));
        r.memory.put32(table + 12, c.prime != nullptr ? r.text(c.prime) : r.mersenne(107));
        const u32 key = r.next;
        r.next += 40;
        for (u32 i = 0; i < 40; i += 4) r.memory.put32(key + i, 0xCCCCCCCC);
        const u32 state = 0x0B000000;
        ASSERT_EQ(r.keys.yarrow_start_572180(state), 0u) << c.what;
        r.keys.yarrow_ready_5722d0(state);
        if (c.heap_left != ~0u) {
            ASSERT_NE(r.heap.alloc(0x40000 - c.heap_left), 0u) << c.what;
        }
        const auto diff = tg::GuestDiff::writable(r.memory);
        EXPECT_EQ(r.keys.dh_make_key_570ea0(state, prng, 128, key, table), c.error) << c.what;
        if (c.error != 0) {
            // A group the key cannot be made from, or a heap without room
            // for both numbers: the record untouched, no digits of x left in
            // guest memory, and nothing kept from the heap.
            EXPECT_TRUE(diff.wrote(tg::GuestWrites())) << c.what;
            if (c.heap_left != ~0u) {
                EXPECT_NE(r.heap.alloc(c.heap_left), 0u) << c.what << ": the room comes back";
            }
            continue;
        }
        EXPECT_EQ(r.memory.u32(key + 8), 37u) << c.what << ": x of 1024 bits";
        const bool zero = std::string(c.base) == "0";
        EXPECT_EQ(r.memory.u32(key + 24), zero ? 0u : 4u) << c.what << ": the digits y uses";
        EXPECT_EQ(r.memory.u32(key + 28), zero ? 1u : 4u) << c.what << ": its room";
        EXPECT_NE(r.memory.u32(key + 36), 0u) << c.what;
    }
}

}  // namespace
