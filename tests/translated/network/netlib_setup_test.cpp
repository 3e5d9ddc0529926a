// The connection set-up: digests of values and texts over the library's
// registered hash, the request cipher through its wrapper, the random value,
// the connection objects with their buffers and registration array, and the
// two set-up messages on the wire. Under the cipher wrapper the crypto
// library's CBC entries stand in with a host CBC cipher of 24-byte keys,
// logging what they were given.
#include <tomcrypt.h>

#include <cstring>

#include "lan/lan_crypt.h"
#include "netlib_records_fixture.h"

namespace velora::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kRegisterCipher = 0x5729F0, kFindCipher = 0x572800, kCbcStart = 0x572740,
                        kCbcEncrypt = 0x572600, kDigestWriter = 0x52E010;
constexpr std::uint32_t kConnectionVtable = 0x607EC8, kWrapperVtable = 0x60A608;
constexpr std::uint32_t kCheck = 0x1234ABCD;

Bytes tiger(const Bytes& in) {
    register_hash(&tiger_desc);
    unsigned char out[24];
    unsigned long n = 24;
    static const unsigned char nothing = 0;
    EXPECT_EQ(hash_memory(find_hash("tiger"), in.empty() ? &nothing : in.data(), in.size(), out, &n), CRYPT_OK);
    return Bytes(out, out + 24);
}
Bytes tiger(const std::string& t) { return tiger(Bytes(t.begin(), t.end())); }
std::uint64_t first8(const Bytes& d) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | d[static_cast<std::size_t>(i)];
    return v;
}
// The host cipher the wrapper's stand-in uses, by the name the image gives.
const char* const kCipherName = "3des";
Bytes cbc(const Bytes& key, const Bytes& iv, const Bytes& plain) {
    register_cipher(&des3_desc);
    symmetric_CBC state;
    Bytes out(plain.size());
    EXPECT_EQ(cbc_start(find_cipher(kCipherName), iv.data(), key.data(), 24, 0, &state), CRYPT_OK);
    EXPECT_EQ(cbc_encrypt(plain.data(), out.data(), plain.size(), &state), CRYPT_OK);
    cbc_done(&state);
    return out;
}

struct Sealing {
    Bytes key, iv, plain;
    std::uint32_t length;
};

class SetupTest : public RecordsFixture {
protected:
    std::vector<Sealing> sealed;
    std::vector<std::string> order;  // the wrapper's and the connection's calls
    bool cipher_fails = false;
    Bytes started_key, started_iv;  // what the last CBC start was given
    std::uint32_t draws = 0;
    Bytes default_key;

    void SetUp() override {
        RecordsFixture::SetUp();
        f.block(0x0D000000, 0x80000);
        f.heap_next = 0x0D000010;
        f.heap_end = 0x0D080000;
        f.module.tib = kNetTib;
        f.block(kNetTib, 64);
        f.put32(kNetTib, kNetEndOfChain);
        f.block(platform::lan::kHashTable, platform::lan::kHashSlots * platform::lan::kHashDescriptorSize);
        std::vector<std::uint32_t> descriptor(25, 0);
        descriptor[0] = 0x5EB048;
        descriptor[1] = 1;
        descriptor[2] = 24;
        descriptor[3] = 64;
        f.image32(0x5ED498, descriptor);
        f.image(0x5EB048, {'t', 'i', 'g', 'e', 'r', 0});
        f.stand_in(0x5361C0, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            return platform::lan::crypt_register_hash_5361c0(x.memory, c.args[0]);
        });
        f.stand_in(0x536140, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            return platform::lan::crypt_find_hash_536140(x.memory, c.args[0]);
        });
        f.stand_in(0x536040, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            return platform::lan::crypt_hash_memory_536040(x.memory, c.args[0], c.args[1], c.args[2], c.args[3],
                                                           c.args[4]);
        });
        // The default key and the check word, as the image holds them.
        for (std::uint8_t i = 0; i < 24; ++i) default_key.push_back(static_cast<std::uint8_t>(0x40 + i));
        Bytes data = default_key;
        for (int i = 0; i < 4; ++i) data.push_back(static_cast<std::uint8_t>(kCheck >> (8 * i)));
        f.image(0x5EBC70, data);
        f.block(0x735A00, 4);
        f.put32(0x735A00, 0xC00C1E);
        // The random source made already; the system's bytes count up.
        f.put32(0x85DEB8, kRandomSourceObject);
        random_bytes_use(f, [](vlrx86::Cpu& cpu, std::uint32_t, std::uint32_t at, std::uint32_t count) {
            for (std::uint32_t i = 0; i < count; ++i) vlrx86::wr8(cpu, at + i, static_cast<std::uint8_t>(0x10 + i));
        });
        // The cipher's descriptor in the image names it; the wrapper
        // registers that descriptor, the encryption finds the cipher by the
        // name at 0x60A7B8.
        f.image(0x60A7B8, {'3', 'd', 'e', 's', 0});
        f.image32(0x60D780, {0x60A7B8});
        // The cipher wrapper runs in the set; under it the crypto library's
        // entries stand in with a host CBC cipher of 24-byte keys, logging
        // what they were given.
        f.stand_in(kRegisterCipher, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
            order.push_back("wrap");
            EXPECT_EQ(c.args[0], 0x60D780u);
            EXPECT_EQ(x.u32(0x60D780), 0x60A7B8u);
            return 0u;
        });
        f.stand_in(kFindCipher, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            std::string name;
            for (std::uint32_t at = c.args[0]; x.u8(at) != 0; ++at) name.push_back(static_cast<char>(x.u8(at)));
            EXPECT_EQ(name, kCipherName);
            return 0u;
        });
        f.stand_in(kCbcStart, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
            EXPECT_EQ(c.args[3], 24u);
            started_key = x.read(c.args[2], 24);
            started_iv = x.read(c.args[1], 24);
            return 0u;
        });
        f.stand_in(kCbcEncrypt, 0, [this](TranslatedFixture& x, const PcRaceCall& c) -> std::uint32_t {
            order.push_back("encrypt");
            const std::uint32_t n = c.args[2];
            sealed.push_back({started_key, started_iv, x.read(c.args[0], n), n});
            if (cipher_fails || n % 8 != 0) return 16;
            x.write(c.args[1], cbc(sealed.back().key, Bytes(sealed.back().iv.begin(), sealed.back().iv.begin() + 8),
                                   sealed.back().plain));
            return 0;
        });
        f.stand_in(0x5720E0, 0);
        f.stand_in(kDigestWriter, 8, [](TranslatedFixture& x, const PcRaceCall& c) {
            x.write(c.args[0], Bytes(c.args[1], 0));
            x.write(c.args[0], x.read(c.ecx, 28));
            return 0u;
        });
    }
    // The digest a routine writes into its 24 bytes, which it writes and
    // nothing else (the bytes after them filled, so a longer write shows).
    ::testing::AssertionResult digest_is(std::uint32_t routine, std::uint32_t text, const Bytes& want) {
        const std::uint32_t out = f.bump(32);
        f.write(out, Bytes(32, 0xA5));
        const auto written = test_support::GuestDiff::writable(f.memory);
        f.run(routine, 0, {text, out});
        return written.wrote(test_support::GuestWrites().bytes(out, want));
    }
    Bytes guest_digest(std::uint32_t routine, std::uint32_t text) {
        const std::uint32_t out = f.bump(24);
        f.run(routine, 0, {text, out});
        return f.read(out, 24);
    }
};

TEST_F(SetupTest, Digests) {
    // The empty text hashes no bytes; 0x52D9A0 is bytes 0 to 7 of 0x52DBF0.
    for (const std::string t : {"", "abc", "a longer text"}) {
        const std::uint32_t at = text(t);
        const auto r = f.run(0x52D9A0, 0, {at});
        EXPECT_EQ(r.removed, 0u);
        const std::uint64_t v = std::uint64_t{r.edx} << 32 | r.eax;
        EXPECT_EQ(v, first8(tiger(t))) << t;
        EXPECT_EQ(v, first8(guest_digest(0x52DBF0, at))) << t;
        EXPECT_TRUE(digest_is(0x52DAB0, at, tiger(t))) << t;
        EXPECT_TRUE(digest_is(0x52DBF0, at, tiger(t))) << t;
    }
    // No text: 0 without hashing, the default digest.
    const std::size_t hashes = f.calls_to(0x536040).size();
    auto r = f.run(0x52D9A0, 0, {0});
    EXPECT_EQ(r.eax, 0u);
    EXPECT_EQ(r.edx, 0u);
    EXPECT_TRUE(digest_is(0x52DAB0, 0, default_key));
    EXPECT_EQ(f.calls_to(0x536040).size(), hashes);
    // The value 1: its four bytes 01 00 00 00, straight into the buffer.
    const std::uint32_t out = f.bump(32);
    f.write(out, Bytes(32, 0xA5));
    const auto value = test_support::GuestDiff::writable(f.memory);
    r = f.run(0x565230, 0, {1, out});
    EXPECT_EQ(r.eax & 0xFF, 0u);
    EXPECT_TRUE(value.wrote(test_support::GuestWrites().bytes(out, tiger(Bytes{1, 0, 0, 0}))));
    EXPECT_TRUE(logs.empty());
}

TEST_F(SetupTest, AFailedHashIsAssertedAndGivesZeros) {
    f.stand_in(0x536040, 0, [](TranslatedFixture&, const PcRaceCall&) { return 5u; });
    const std::uint32_t at = text("abc");
    const auto r = f.run(0x52D9A0, 0, {at});
    EXPECT_EQ(r.eax, 0u);
    EXPECT_EQ(r.edx, 0u);
    ASSERT_EQ(logs.size(), 2u);  // the hash's own line, then the assertion
    EXPECT_EQ(std::vector<std::uint32_t>(logs[1].site, logs[1].site + 4),
              (std::vector<std::uint32_t>{0x5EBC8C, 0x5EBCB0, 38, 0x627E10}));
    EXPECT_EQ(logs[1].text, 0x6255D5u);
    EXPECT_EQ(logs[1].format, 0x5EBCF4u);
    const struct {
        std::uint32_t routine, line;
    } sites[] = {{0x52DAB0, 63}, {0x52DBF0, 78}, {0x565230, 26}};
    for (const auto& s : sites) {
        logs.clear();
        EXPECT_TRUE(digest_is(s.routine, s.routine == 0x565230 ? 7 : at, Bytes(24, 0))) << s.line;
        ASSERT_EQ(logs.size(), 2u);
        EXPECT_EQ(logs[1].site[2], s.line);
    }
}

TEST_F(SetupTest, CipherAndRandomValue) {
    Bytes key(24), iv(24), plain(96);
    for (std::size_t i = 0; i < 24; ++i) key[i] = static_cast<std::uint8_t>(3 * i + 1), iv[i] = static_cast<std::uint8_t>(i);
    for (std::size_t i = 0; i < 96; ++i) plain[i] = static_cast<std::uint8_t>(i * 7);
    const std::uint32_t k = f.bump(24), v = f.bump(24), p = f.bump(96), out = f.bump(96);
    f.write(k, key), f.write(v, iv), f.write(p, plain);
    auto seal = [&](std::uint32_t length) {
        f.write(out, Bytes(96, 0));
        const auto r = f.run(0x5652E0, 0, {k, v, p, out, length});
        EXPECT_EQ(r.removed, 0u);
        return std::pair{r.eax & 0xFF, f.read(out, 96)};
    };
    const auto once = seal(96), twice = seal(96);
    EXPECT_EQ(once.first, 1u);
    EXPECT_EQ(once.second, twice.second);
    EXPECT_EQ(once.second, cbc(key, Bytes(iv.begin(), iv.begin() + 8), plain));
    EXPECT_EQ(order, (std::vector<std::string>{"wrap", "encrypt", "wrap", "encrypt"}));
    ASSERT_EQ(sealed.size(), 2u);
    EXPECT_EQ(sealed[0].key, key);
    EXPECT_EQ(sealed[0].iv, iv);
    EXPECT_EQ(sealed[0].plain, plain);
    // IV bytes past the cipher's block change nothing; the first ones do.
    f.put8(v + 20, 0xEE);
    EXPECT_EQ(seal(96).second, once.second);
    f.put8(v, 0xEE);
    EXPECT_NE(seal(96).second, once.second);
    // 20 bytes: refused by the cipher, 0.
    EXPECT_EQ(seal(20).first, 0u);
    EXPECT_EQ(sealed.back().length, 20u);
    // The random value: the shared source's number, by a tail jump.
    const auto r = f.run(0x5653E0, 0, {});
    EXPECT_EQ(r.eax, 0x11121300u);
}

class ConnectionTest : public SetupTest {
protected:
    std::uint32_t requester = 0, given = 0;
    std::vector<std::uint32_t> started;
    void SetUp() override {
        SetupTest::SetUp();
        f.image32(kConnectionVtable, {kDeleter, 0, 0, 0, 0, kSlotBare});
        f.image32(kWrapperVtable, {0, kSlotBare, 0, 0, 0, 0, 0, 0, kSlotTwo});
        // The connection base (0x55AB50) and the socket wrapper (0x565D30) run in
        // the set: their stores are what the tests read.
        f.stand_in(kSlotBare, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
            if (x.u32(c.ecx) == kWrapperVtable) {
                order.push_back("open");
            } else {
                order.push_back("start");
                started.push_back(c.ecx);
            }
            return 0u;
        });
        f.stand_in(kSlotTwo, 4, [this](TranslatedFixture&, const PcRaceCall& c) {
            order.push_back("set " + std::to_string(c.args[0]));
            return 0u;
        });
        requester = f.bump(0x60);
        given = counted(1);
        f.put32(requester + 0x0C, given);
        f.put32(requester + 0x08, 0xCAFEF00D);
    }
    void expect_record(std::uint32_t record, std::uint8_t supplied, std::uint32_t begin, std::uint32_t size) {
        ASSERT_NE(record, 0u);
        EXPECT_EQ(f.u8(record), supplied);
        EXPECT_EQ(f.u32(record + 4), size);
        EXPECT_EQ(f.u32(record + 8), begin);
        EXPECT_EQ(f.u32(record + 12), begin + size);
        EXPECT_EQ(f.u32(record + 16), begin);
        EXPECT_EQ(f.u32(record + 20), begin);
        EXPECT_EQ(f.u8(record + 0x18), supplied ? 0 : 1);
    }
};

TEST_F(ConnectionTest, OwnBuffers) {
    auto r = f.run(0x52C440, requester, {});
    EXPECT_EQ(r.removed, 0u);
    const std::uint32_t c = f.u32(requester + 4);
    ASSERT_NE(c, 0u);
    EXPECT_EQ(f.u32(c), kConnectionVtable);
    EXPECT_EQ(refs(c), 1u);
    EXPECT_EQ(f.u32(c + 8), given);
    EXPECT_EQ(refs(given), 2u);  // the requester's and the connection's
    EXPECT_EQ(f.u16(c + 0x6C), 0u);
    EXPECT_EQ(f.u32(c + 0x74), 0xFFFFFFFFu);
    const std::uint32_t a = f.u32(c + 0x68), b = f.u32(c + 0x64);
    expect_record(a, 0, f.u32(a + 8), 0xFADC);
    expect_record(b, 0, f.u32(b + 8), 0xFADC);
    EXPECT_NE(f.u32(a + 8), f.u32(b + 8));
    EXPECT_EQ(order, (std::vector<std::string>{"open", "set 0", "start"}));
    EXPECT_EQ(f.u32(kNetTib), kNetEndOfChain) << "fs:[0] restored";
    EXPECT_EQ(started, std::vector<std::uint32_t>{c});
    EXPECT_EQ(f.u32(requester + 0x10), 1u);
    // The requester is the last element of the registration array.
    ASSERT_EQ(f.u32(c + 0x58), 1u);
    EXPECT_EQ(f.u32(f.u32(c + 0x50)), requester);
    EXPECT_TRUE(logs.empty());
    // A refused buffer record is asserted at its line and left 0.
    const std::uint32_t block = f.bump(0x94);
    f.stand_in(kNetAlloc, 0, [](TranslatedFixture& x, const PcRaceCall& call) {
        return call.args[0] == 28 ? 0u : x.bump(call.args[0]);
    });
    f.put32(given + 4, 1);
    EXPECT_EQ(f.run(0x55B290, block, {given}).removed, 4u);
    EXPECT_EQ(f.u32(block + 0x68), 0u);
    EXPECT_EQ(f.u32(block + 0x64), 0u);
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_EQ(logs[0].site[2], 29u);
    EXPECT_EQ(logs[1].site[2], 31u);
    EXPECT_EQ(logs[0].format, 0x607EACu);
}

TEST_F(ConnectionTest, SuppliedBuffersAndASecondConnection) {
    f.put32(requester + 0x50, 0x0B001000);
    f.put32(requester + 0x54, 0x0B002000);
    f.put32(requester + 0x58, 4096);
    f.run(0x52C440, requester, {});
    const std::uint32_t first = f.u32(requester + 4);
    expect_record(f.u32(first + 0x68), 1, 0x0B001000, 4096);
    expect_record(f.u32(first + 0x64), 1, 0x0B002000, 4096);
    // The constructor alone: its bytes popped and this answered.
    const std::uint32_t block = f.bump(0x94);
    f.put32(given + 4, f.u32(given + 4) + 1);
    const auto r = f.run(0x55B460, block, {given, 0x0B001000, 0x0B002000, 64});
    EXPECT_EQ(r.removed, 16u);
    EXPECT_EQ(r.eax, block);
    // A second connection drops the first, held by the requester alone.
    f.run(0x52C440, requester, {});
    const std::uint32_t second = f.u32(requester + 4);
    EXPECT_NE(second, first);
    EXPECT_EQ(deleted, std::vector<std::uint32_t>{first});
    EXPECT_EQ(refs(second), 1u);
    EXPECT_EQ(f.u32(requester + 0x10), 1u);  // busy, and never cleared here
    // No block for the connection: the first dropped, nothing started.
    started.clear();
    f.stand_in(kNetAlloc, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
        return c.args[0] == 0x94 ? 0u : x.bump(c.args[0]);
    });
    f.run(0x52C440, requester, {});
    EXPECT_EQ(f.u32(requester + 4), 0u);
    EXPECT_EQ(deleted, (std::vector<std::uint32_t>{first, second}));
    EXPECT_TRUE(started.empty());
}

TEST_F(ConnectionTest, RegistrationArray) {
    const std::uint32_t owner = f.bump(0x60);
    std::vector<std::uint32_t> capacities;
    for (std::uint32_t v : {7u, 7u, 9u, 7u, 5u}) {
        EXPECT_EQ(f.run(0x55AAB0, owner, {v}).removed, 4u);
        capacities.push_back(f.u32(owner + 0x54));
    }
    EXPECT_EQ(capacities, (std::vector<std::uint32_t>{1, 2, 4, 4, 8}));
    std::vector<std::uint32_t> reallocs;
    f.stand_in(0x580340, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
        x.write(c.args[0], x.read(c.args[1], c.args[2]));
        return c.args[0];
    });
    f.stand_in(0x523210, 0, [&reallocs](TranslatedFixture& x, const PcRaceCall& c) {
        reallocs.push_back(c.args[1]);
        const std::uint32_t block = x.bump(c.args[1]);
        x.write(block, x.read(c.args[0], c.args[1]));
        return block;
    });
    // An absent value: nothing.
    auto r = f.run(0x55ABE0, owner, {3});
    EXPECT_EQ(r.removed, 4u);
    EXPECT_EQ(f.u32(owner + 0x58), 5u);
    EXPECT_TRUE(reallocs.empty());
    // Three equal ones of capacity 8 left alone: 8, then 4, then 2.
    f.put32(owner + 0x58, 3);
    for (std::uint32_t i = 0; i < 3; ++i) f.put32(f.u32(owner + 0x50) + 4 * i, 7);
    f.run(0x55ABE0, owner, {7});
    EXPECT_EQ(f.u32(owner + 0x58), 0u);
    EXPECT_EQ(f.u32(owner + 0x54), 2u);
    EXPECT_EQ(reallocs, (std::vector<std::uint32_t>{16, 8}));
}

class SetupMessageTest : public SetupTest {
protected:
    std::uint32_t slot = 0;
    void SetUp() override {
        SetupTest::SetUp();
        f.image32(0x60822C, {kDeleter});
        slot = f.bump(4);
    }
    std::uint32_t payload() const { return f.u32(f.u32(slot) + 12); }
};

// The random value's IV, the plain record and what goes on the wire.
TEST_F(SetupMessageTest, ModeOne) {
    const std::string name(70, 'n');
    for (const bool with_key : {true, false}) {
        sealed.clear();
        const std::uint32_t t1 = text(name), t2 = text("second"), t3 = with_key ? text("") : 0;
        auto r = f.run(0x52C630, 0xBAD, {slot, 0xCAFEF00D, t1, t2, t3});
        EXPECT_EQ(r.removed, 20u);
        EXPECT_EQ(r.eax, slot);
        const std::uint32_t m = f.u32(slot);
        ASSERT_NE(m, 0u);
        EXPECT_EQ(refs(m), 1u);
        EXPECT_EQ(f.u8(m + 8), 0);
        EXPECT_EQ(refs(payload()), 1u);
        const std::uint32_t s = payload();
        EXPECT_EQ(f.u8(s + 33), 0);
        EXPECT_EQ(f.u32(s + 24), 897u);
        EXPECT_EQ(f.u32(s + 16), 113u);
        ASSERT_EQ(sealed.size(), 1u);
        const Bytes key = with_key ? tiger("") : default_key;
        EXPECT_EQ(sealed[0].key, key);
        EXPECT_EQ(sealed[0].iv, tiger(Bytes{0x00, 0x13, 0x12, 0x11}));
        EXPECT_EQ(sealed[0].length, 96u);
        Bytes plain(96, 0);
        for (int i = 0; i < 4; ++i) plain[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(kCheck >> (8 * i));
        std::fill(plain.begin() + 4, plain.begin() + 4 + 63, 'n');
        const Bytes d2 = tiger("second");
        std::copy(d2.begin(), d2.end(), plain.begin() + 0x44);
        EXPECT_EQ(sealed[0].plain, plain);
        BitImage want;
        want.put(0, 1);
        want.put(0x11121300, 32);
        want.put(0xCAFEF00D, 32);
        // The prefix: the key's first bytes, zeros without text3.
        want.put(with_key ? first8(key) : 0, 64);
        for (std::uint8_t b : cbc(key, Bytes(sealed[0].iv.begin(), sealed[0].iv.begin() + 8), plain)) want.put(b, 8);
        EXPECT_EQ(f.read(f.u32(s + 8), 113), want.bytes());
    }
    EXPECT_TRUE(logs.empty());
}

TEST_F(SetupMessageTest, ModeFourAndAFailedCipher) {
    const std::uint32_t t1 = text("first"), t2 = text("second"), t3 = text("third");
    cipher_fails = true;
    auto r = f.run(0x52C8A0, 0, {slot, 0x01020304, t1, t2, t3});
    EXPECT_EQ(r.removed, 20u);
    const std::uint32_t m = f.u32(slot), s = payload();
    EXPECT_EQ(f.u8(m + 8), 2);
    EXPECT_EQ(f.u32(s + 24), 385u);
    EXPECT_EQ(f.u32(s + 16), 49u);
    ASSERT_EQ(sealed.size(), 1u);
    EXPECT_EQ(sealed[0].key, tiger("second"));
    EXPECT_EQ(sealed[0].length, 32u);
    Bytes plain(32, 0);
    for (int i = 0; i < 4; ++i) plain[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(kCheck >> (8 * i));
    const Bytes d3 = tiger("third");
    std::copy(d3.begin(), d3.end(), plain.begin() + 4);
    EXPECT_EQ(sealed[0].plain, plain);
    // The failed cipher sent zeros.
    BitImage want;
    want.put(0, 1);
    want.put(0x11121300, 32);
    want.put(0x01020304, 32);
    want.put(first8(tiger("first")), 64);
    want.put(0, 256);
    EXPECT_EQ(f.read(f.u32(s + 8), 49), want.bytes());
    // With the cipher working, the block is the sealed record.
    cipher_fails = false;
    f.run(0x52C8A0, 0, {slot, 0x01020304, t1, t2, t3});
    BitImage good;
    good.put(0, 1);
    good.put(0x11121300, 32);
    good.put(0x01020304, 32);
    good.put(first8(tiger("first")), 64);
    for (std::uint8_t b : cbc(tiger("second"), Bytes(sealed[1].iv.begin(), sealed[1].iv.begin() + 8), plain)) good.put(b, 8);
    EXPECT_EQ(f.read(f.u32(payload() + 8), 49), good.bytes());
}

TEST_F(SetupMessageTest, RefusedMessage) {
    f.stand_in(kNetAlloc, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
        return c.args[0] == 20 ? 0u : x.bump(c.args[0]);
    });
    f.put32(slot, 0xAAAA);
    const std::uint32_t t = text("t");
    EXPECT_EQ(f.run(0x52C630, 0, {slot, 1, t, t, t}).eax, slot);
    EXPECT_EQ(f.u32(slot), 0u);
    EXPECT_TRUE(sealed.empty());
}

TEST_F(SetupMessageTest, Writers) {
    // A 90-byte buffer: the word and the name laid, line 130, the rest 0.
    const std::uint32_t record = f.bump(92), buffer = f.bump(96);
    for (std::uint32_t i = 0; i < 92; ++i) f.put8(record + i, static_cast<std::uint8_t>(i + 1));
    f.write(buffer, Bytes(96, 0xEE));
    auto r = f.run(0x52DE90, record, {buffer, 90});
    EXPECT_EQ(r.removed, 8u);
    Bytes want(90, 0);
    for (std::size_t i = 0; i < 68; ++i) want[i] = static_cast<std::uint8_t>(i + 1);
    EXPECT_EQ(f.read(buffer, 90), want);
    EXPECT_EQ(f.read(buffer + 90, 6), Bytes(6, 0xEE));
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(std::vector<std::uint32_t>(logs[0].site, logs[0].site + 4),
              (std::vector<std::uint32_t>{0x5EBC8C, 0x5EBE30, 130, 0x627E10}));
    EXPECT_EQ(logs[0].format, 0x5EAB1Cu);
    // The full 96: all three pieces, four zero bytes after them.
    logs.clear();
    f.run(0x52DE90, record, {buffer, 96});
    EXPECT_EQ(f.read(buffer, 92), f.read(record, 92));
    EXPECT_EQ(f.read(buffer + 92, 4), Bytes(4, 0));
    EXPECT_TRUE(logs.empty());
    // The 64-bit writers: eight bytes at 0; below 8 bytes a line each.
    const std::uint32_t value = f.bump(8);
    f.write(value, {1, 2, 3, 4, 5, 6, 7, 8});
    const struct {
        std::uint32_t routine, line;
    } writers[] = {{0x52DDF0, 107}, {0x52DF70, 153}};
    for (const auto& w : writers) {
        logs.clear();
        f.write(buffer, Bytes(96, 0xEE));
        const auto laid = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(w.routine, value, {buffer, 10}).removed, 8u);
        EXPECT_TRUE(laid.wrote(test_support::GuestWrites().bytes(buffer, {1, 2, 3, 4, 5, 6, 7, 8, 0, 0})));
        EXPECT_TRUE(logs.empty());
        // Too small: the four bytes cleared, nothing laid, the rest kept.
        const auto short_room = test_support::GuestDiff::writable(f.memory);
        f.run(w.routine, value, {buffer, 4});
        EXPECT_TRUE(short_room.wrote(test_support::GuestWrites().bytes(buffer, {0, 0, 0, 0})));
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_EQ(logs[0].site[2], w.line);
    }
}

}  // namespace
}  // namespace velora::test
