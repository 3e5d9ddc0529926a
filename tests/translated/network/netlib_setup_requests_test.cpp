// The keyed set-up exchange: the fixed-field packers, the kind 6 and kind
// 10 requests, the decrypting wrapper, the reply record's unpacker and the
// reply processing, with the hash and cipher wrappers stood in by a
// keyed mixing that the tests can invert.
#include <tomcrypt.h>

#include <string>

#include "lan/lan_crypt.h"
#include "netlib_client_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace setup_exchange {

constexpr std::uint32_t kCheck = 0xC0DE5EED;
constexpr std::uint32_t kMessageVtable = 0x60822C;

struct Bits {
    std::vector<std::uint8_t> bytes;
    std::uint32_t n = 0;
    void put(std::uint64_t value, std::uint32_t count) {
        for (std::uint32_t i = 0; i < count; ++i, ++n) {
            if (n / 8 >= bytes.size()) bytes.push_back(0);
            if ((value >> i) & 1) bytes[n / 8] |= static_cast<std::uint8_t>(1u << (n % 8));
        }
    }
    void put_bytes(const std::vector<std::uint8_t>& b) {
        for (std::uint8_t v : b) put(v, 8);
    }
};

// The stand-in digest of a word and of a text.
std::vector<std::uint8_t> digest_of(std::uint32_t value) {
    std::vector<std::uint8_t> d(24);
    for (std::uint32_t i = 0; i < 24; ++i) d[i] = static_cast<std::uint8_t>((value >> (8 * (i % 4))) ^ (i * 17));
    return d;
}
std::vector<std::uint8_t> digest_of(const std::string& t) {
    std::vector<std::uint8_t> d(24);
    for (std::uint32_t i = 0; i < 24; ++i) d[i] = static_cast<std::uint8_t>(t[i % t.size()] + i * 3);
    return d;
}
// The stand-in cipher, its own inverse: every byte mixed with the key and
// the IV's first block.
std::vector<std::uint8_t> mix(const std::vector<std::uint8_t>& in, const std::vector<std::uint8_t>& key,
                              const std::vector<std::uint8_t>& iv) {
    std::vector<std::uint8_t> out(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) out[i] = in[i] ^ key[i % 24] ^ iv[i % 8] ^ static_cast<std::uint8_t>(i);
    return out;
}
std::vector<std::uint8_t> le(std::uint64_t v, int n) {
    std::vector<std::uint8_t> b;
    for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return b;
}

constexpr std::uint32_t kHashDescriptor = 0x5ED498, kHashName = 0x5EB048;

// Bytes 0 to 7 of the system hash of a text, as the text digest keeps them.
std::vector<std::uint8_t> tiger_first8(const std::string& text) {
    register_hash(&tiger_desc);
    unsigned char out[24];
    unsigned long n = 24;
    EXPECT_EQ(hash_memory(find_hash("tiger"), reinterpret_cast<const unsigned char*>(text.data()), text.size(), out, &n),
              CRYPT_OK);
    return std::vector<std::uint8_t>(out, out + 8);
}

class SetupRequestTest : public ClientFixture {
protected:
    std::vector<std::uint8_t> default_key = digest_of(std::string("the game's default"));
    std::vector<std::uint32_t> key_texts;  // the key text pointers asked for
    bool decrypt_ok = true;
    std::vector<std::uint8_t> cbc_key, cbc_iv;
    std::uint32_t setup = 0, output = 0;

    void SetUp() override {
        ClientFixture::SetUp();
        random_bytes_use(f, [](vlrx86::Cpu& cpu, std::uint32_t, std::uint32_t buffer, std::uint32_t count) {
            static std::uint8_t next = 0x40;
            for (std::uint32_t i = 0; i < count; ++i) vlrx86::wr8(cpu, buffer + i, next++);
        });
        f.put32(0x85DEB8, kRandomSourceObject);
        f.image32(kMessageVtable, {kDeleter});
        f.image32(0x5EBC88, {kCheck});
        f.image(0x5EBC70, default_key);
        // The message object as its constructor leaves it, two empty
        // streams of the flag given.
        f.stand_in(0x55C690, 8, [](TranslatedFixture& x, const PcRaceCall& c) {
            x.put32(c.ecx, kMessageVtable);
            x.put32(c.ecx + 4, 0);
            x.put8(c.ecx + 8, static_cast<std::uint8_t>(c.args[0]));
            for (std::uint32_t slot : {12u, 16u}) {
                const std::uint32_t s = x.bump(36), data = x.bump(64);
                x.put32(s, kStreamVtable);
                x.put32(s + 4, 1);
                x.put32(s + 8, data);
                x.put32(s + 12, 64);
                x.put32(s + 16, 1);
                x.put32(s + 20, 1);
                x.put32(s + 24, 1);
                x.put32(s + 28, 1);
                x.put8(s + 32, 0);
                x.put8(s + 33, static_cast<std::uint8_t>(c.args[1]));
                x.put8(data, c.args[1] != 0 ? 1 : 0);
                x.put32(c.ecx + slot, s);
            }
            return c.ecx;
        });
        f.stand_in(0x55C950, 4, [](TranslatedFixture& x, const PcRaceCall& c) {
            const std::uint32_t s = x.u32(c.ecx + 12);
            x.put32(c.args[0], s);
            if (s != 0) x.put32(s + 4, x.u32(s + 4) + 1);
            return c.args[0];
        });
        f.stand_in(0x565230, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            x.write(c.args[1], digest_of(c.args[0]));
            return 0u;
        });
        f.stand_in(0x52DAB0, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
            key_texts.push_back(c.args[0]);
            x.write(c.args[1], c.args[0] == 0 ? x.read(0x5EBC70, 24) : digest_of(guest_text(c.args[0])));
            return 0u;
        });
        // The identity hash is the set's own text digest, over the system's
        // hash library with the hash descriptor the image registers.
        f.block(platform::lan::kHashTable, platform::lan::kHashSlots * platform::lan::kHashDescriptorSize);
        std::vector<std::uint32_t> descriptor(25, 0);
        descriptor[0] = kHashName;
        descriptor[1] = 1;
        descriptor[2] = 24;
        descriptor[3] = 64;
        f.image32(kHashDescriptor, descriptor);
        f.image(kHashName, {'t', 'i', 'g', 'e', 'r', 0});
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
        f.stand_in(0x5652E0, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            x.write(c.args[3], mix(x.read(c.args[2], c.args[4]), x.read(c.args[0], 24), x.read(c.args[1], 8)));
            return 1u;
        });
        // The cipher wrapper runs in the set; the crypto library's CBC
        // entries under it mix the bytes with the key and IV the start took.
        f.stand_in(0x5729F0, 0);
        f.stand_in(0x572800, 0);
        f.stand_in(0x572740, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
            EXPECT_EQ(c.args[3], 24u);
            cbc_key = x.read(c.args[2], 24);
            cbc_iv = x.read(c.args[1], 8);
            return 0u;
        });
        f.stand_in(0x572880, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
            x.write(c.args[1], mix(x.read(c.args[0], c.args[2]), cbc_key, cbc_iv));
            return decrypt_ok ? 0u : 16u;
        });
        setup = f.bump(92);
        output = f.bump(168);
        f.put32(setup + 24, output);
        f.write(setup + 28, digest_of(std::string("reply key")));
        f.write(setup + 52, digest_of(std::string("second key")));
    }

    std::uint32_t text_at(const std::string& t) { return text(t); }
    std::vector<std::uint8_t> stream_bits(std::uint32_t s, std::uint32_t from, std::uint32_t n) {
        std::vector<std::uint8_t> out((n + 7) / 8, 0);
        for (std::uint32_t i = 0; i < n; ++i)
            if ((f.u8(f.u32(s + 8) + (from + i) / 8) >> ((from + i) % 8)) & 1) out[i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
        return out;
    }
};

// ---- Packers ------------------------------------------------------------------

TEST_F(SetupRequestTest, PackersZeroTheBufferAndCopyWhatFits) {
    const std::uint32_t source = f.bump(32), buffer = f.bump(40);
    std::vector<std::uint8_t> src(32);
    for (std::uint32_t i = 0; i < 32; ++i) src[i] = static_cast<std::uint8_t>(0x10 + i);
    f.write(source, src);
    auto from = [&](std::uint32_t n) { return std::vector<std::uint8_t>(src.begin(), src.begin() + n); };
    const struct {
        std::uint32_t packer, size, copied, line, place;
        bool logged;
    } cases[] = {
        {0x52E010, 28, 28, 174, 0x5EBEF0, false}, {0x52E010, 31, 28, 174, 0x5EBEF0, false},
        {0x52E010, 10, 4, 174, 0x5EBEF0, true},   {0x52E010, 3, 0, 174, 0x5EBEF0, true},
        {0x52E0D0, 8, 8, 238, 0x5EBF50, false},   {0x52E0D0, 7, 0, 238, 0x5EBF50, true},
        {0x52E170, 8, 4, 257, 0x5EBFB0, false},   {0x52E170, 3, 0, 257, 0x5EBFB0, true},
        {0x52E210, 8, 8, 319, 0x5EC010, false},   {0x52E210, 0, 0, 319, 0x5EC010, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.packer) + " size " + std::to_string(c.size));
        f.write(buffer, std::vector<std::uint8_t>(40, 0xEE));
        logs.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(c.packer, source, {buffer, c.size});
        EXPECT_EQ(r.removed, 8u);
        EXPECT_EQ(r.eax & 0xFF, 0u);
        std::vector<std::uint8_t> want = from(c.copied);
        want.resize(c.size, 0);
        // The buffer, zeroed past what fits, and nothing past it or
        // anywhere else.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().bytes(buffer, want)));
        ASSERT_EQ(logs.size(), c.logged ? 1u : 0u);
        if (c.logged) {
            EXPECT_EQ(logs[0].site[0], 0x5EBC8Cu);
            EXPECT_EQ(logs[0].site[1], c.place);
            EXPECT_EQ(logs[0].site[2], c.line);
            EXPECT_EQ(logs[0].format, 0x5EAB1Cu);
        }
    }
}

// ---- Requests -----------------------------------------------------------------

TEST_F(SetupRequestTest, RequestsCarryTheirFieldsUntyped) {
    const std::uint32_t identity = text_at("racer"), key = text_at("secret");
    const struct {
        const char* what;
        std::uint32_t routine, kind;
        std::uint32_t key_text;  // for kind 6
        std::uint32_t bits;
    } cases[] = {
        {"kind 10", 0x52CCC0, 10, 0, 129},
        {"kind 6 with a key text", 0x52CAD0, 6, key, 193},
        {"kind 6 with the default key", 0x52CAD0, 6, 0, 193},
    };
    std::vector<std::vector<std::uint8_t>> nonces;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::uint32_t slot = f.bump(4);
        key_texts.clear();
        const std::uint32_t next = f.heap_next;
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = c.kind == 10 ? f.run(c.routine, setup, {slot, 281, identity})
                                    : f.run(c.routine, setup, {slot, 281, identity, c.key_text});
        // Beyond the slot, the call writes only the blocks the message's
        // constructor took (the message, its streams and their bytes, read
        // below) and, on its first digest, the hash's registration in the
        // library's table: nothing of the set-up record, nothing else.
        const std::uint32_t table = platform::lan::kHashTable,
                            table_bytes = platform::lan::kHashSlots * platform::lan::kHashDescriptorSize;
        for (const auto& [a, v] : diff.changed()) {
            const bool in_slot = a >= slot && a - slot < 4, in_blocks = a >= next && a < f.heap_next;
            const bool in_table = a >= table && a - table < table_bytes;
            if (!in_slot && !in_blocks && !in_table) {
                ADD_FAILURE() << "a write at " << std::hex << a << " beyond the request's own";
                break;
            }
        }
        EXPECT_EQ(r.eax, slot);
        EXPECT_EQ(r.removed, c.kind == 10 ? 12u : 16u);
        const std::uint32_t m = f.u32(slot);
        ASSERT_NE(m, 0u);
        EXPECT_EQ(f.u8(m + 8), c.kind);
        EXPECT_EQ(f.u32(m + 4), 1u) << "the slot holds the only reference";
        const std::uint32_t s = f.u32(m + 12);
        EXPECT_EQ(f.u32(s + 4), 1u) << "the stream's reference given back";
        EXPECT_EQ(f.u32(s + 20), c.bits);
        EXPECT_EQ(stream_bits(s, 0, 1), std::vector<std::uint8_t>{0}) << "untyped";
        const std::vector<std::uint8_t> nonce = stream_bits(s, 1, 32);
        nonces.push_back(nonce);
        EXPECT_EQ(stream_bits(s, 33, 32), le(281, 4));
        EXPECT_EQ(stream_bits(s, 65, 64), tiger_first8("racer"));
        if (c.kind == 6) {
            const std::uint32_t n = nonce[0] | nonce[1] << 8 | nonce[2] << 16 | static_cast<std::uint32_t>(nonce[3]) << 24;
            const std::vector<std::uint8_t> k = c.key_text != 0 ? digest_of(std::string("secret")) : default_key;
            std::vector<std::uint8_t> block = le(kCheck, 4);
            block.resize(8, 0);
            EXPECT_EQ(stream_bits(s, 129, 64), mix(block, k, digest_of(n)));
            EXPECT_EQ(key_texts, std::vector<std::uint32_t>{c.key_text});
        }
        EXPECT_TRUE(logs.empty());
    }
    EXPECT_NE(nonces[0], nonces[1]) << "a fresh nonce for every request";
    EXPECT_NE(nonces[1], nonces[2]);
}

TEST_F(SetupRequestTest, UnpackerAndDecryption) {
    std::vector<std::uint8_t> block(128);
    for (std::uint32_t i = 0; i < 128; ++i) block[i] = static_cast<std::uint8_t>(i + 1);
    const std::uint32_t at = f.bump(128), record = f.bump(128);
    f.write(at, block);
    f.write(record, std::vector<std::uint8_t>(128, 0xEE));
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x52F980, record, {at});
    EXPECT_EQ(r.eax & 0xFF, 1u);
    EXPECT_EQ(r.removed, 4u);
    // The fields at +0, +8 and +24 from the block in turn; the padding at
    // +5 and the word at +20 not written, nor the block's last 7 bytes read
    // into anything.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .bytes(record, {1, 2, 3, 4, 5})
                               .bytes(record + 8, std::vector<std::uint8_t>(block.begin() + 5, block.begin() + 17))
                               .bytes(record + 24, std::vector<std::uint8_t>(block.begin() + 17, block.begin() + 121))));

    const std::uint32_t key = f.bump(24), iv = f.bump(24), out = f.bump(32);
    f.write(key, digest_of(std::string("k")));
    f.write(iv, digest_of(7u));
    for (const bool ok : {true, false}) {
        decrypt_ok = ok;
        f.write(out, std::vector<std::uint8_t>(20, 0xEE));
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto d = f.run(0x565360, 0, {key, iv, at, out, 16});
        EXPECT_EQ(d.eax & 0xFF, ok ? 1u : 0u);
        EXPECT_EQ(d.removed, 0u);
        // The sixteen bytes the library wrote, failed or not; nothing past
        // them, no key or IV copy left anywhere.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().bytes(
            out, mix({block.begin(), block.begin() + 16}, digest_of(std::string("k")), digest_of(7u)))));
    }
    EXPECT_EQ(f.calls_to(0x5729F0).size(), 2u) << "a wrapper a call";
}

// ---- Reply processing -----------------------------------------------------------

struct Reply {
    std::uint32_t kind = 11, status = 700, nonce = 0x0BADF00D;
    bool typed = false;
    std::uint32_t check = kCheck;  // the record's first word
    bool block_a = true, block_b = true;
    bool encrypted = true;
    bool stream = true;  // the message holds its payload stream
};

class ReplyTest : public SetupRequestTest {
protected:
    std::vector<std::uint8_t> record_block(std::uint32_t first) {
        std::vector<std::uint8_t> b(128);
        for (std::uint32_t i = 0; i < 128; ++i) b[i] = static_cast<std::uint8_t>(0x80 + i);
        const auto w = le(first, 4);
        std::copy(w.begin(), w.end(), b.begin());
        return b;
    }
    std::vector<std::uint8_t> block_b() {
        std::vector<std::uint8_t> b(128);
        for (std::uint32_t i = 0; i < 128; ++i) b[i] = static_cast<std::uint8_t>(0x33 ^ i);
        return b;
    }
    std::vector<std::uint8_t> key_of(std::uint32_t kind) {
        return f.read(setup + (kind == 13 ? 52 : 28), 24);
    }
    // A reply message with one reference, its stream owned by it.
    std::uint32_t message(const Reply& r) {
        Bits b;
        b.put(r.typed ? 1 : 0, 1);
        if (r.typed) b.put(8, 5);
        b.put(r.status, 32);
        if (r.typed) b.put(8, 5);
        b.put(r.nonce, 32);
        const std::vector<std::uint8_t> plain = record_block(r.check);
        if (r.block_a) b.put_bytes(r.encrypted ? mix(plain, key_of(r.kind), digest_of(r.nonce)) : plain);
        if (r.block_b) b.put_bytes(block_b());
        const std::uint32_t s = image_stream(b.bytes, b.n, 1);
        f.put32(s + 4, 1);
        const std::uint32_t m = f.bump(20);
        f.put32(m, kMessageVtable);
        f.put32(m + 4, 1);
        f.put8(m + 8, static_cast<std::uint8_t>(r.kind));
        f.put32(m + 12, r.stream ? s : 0);
        return m;
    }
};

TEST_F(ReplyTest, KindsStatusesAndCheckWords) {
    const struct {
        const char* what;
        Reply reply;
        std::uint32_t result;
        bool written;
        std::vector<std::uint32_t> lines;
        // The bits the payload stream was read to (a type bit, tags of 5
        // bits in a typed stream, status and nonce words, blocks of 1024),
        // and whether it reported a read past its end.
        std::uint32_t read_to;
        bool ran_out;
    } cases[] = {
        {"kind 11", {11}, 700, true, {758}, 1 + 32 + 32 + 2048, false},
        {"kind 11 typed", {11, 700, 0x0BADF00D, true}, 700, true, {758}, 1 + 5 + 32 + 5 + 32 + 2048, false},
        {"kind 11, another word", {11, 700, 0x0BADF00D, false, 0x12345678}, 716, false, {}, 1 + 32 + 32 + 1024, false},
        {"kind 13 under the second key", {13}, 700, true, {758}, 1 + 32 + 32 + 2048, false},
        {"kind 13, another word", {13, 700, 0x0BADF00D, false, kCheck + 1}, 706, false, {}, 1 + 32 + 32 + 1024, false},
        {"kind 15", {15, 700, 0x0BADF00D, false, 0x12345678, true, false}, 700, true, {758}, 1 + 32 + 32 + 1024, false},
        {"kind 17 plain", {17, 700, 0x0BADF00D, false, kCheck, true, true, false}, 700, true, {758}, 1 + 32 + 32 + 2048,
         false},
        {"kind 17, another word", {17, 700, 0x0BADF00D, false, 0, true, true, false}, 715, false, {}, 1 + 32 + 32 + 1024,
         false},
        {"kind 12", {12}, 700, false, {758}, 1 + 32, false},
        {"kind 20", {20}, 700, false, {758}, 1 + 32, false},
        {"status 701", {11, 701}, 701, false, {754}, 1 + 32, false},
        {"status 701 typed", {11, 701, 1, true}, 701, false, {754}, 1 + 5 + 32, false},
        {"block A missing", {11, 700, 0x0BADF00D, false, kCheck, false, false}, 700, false, {613, 758}, 1 + 32 + 32, true},
        {"block A missing, kind 13", {13, 700, 0x0BADF00D, false, kCheck, false, false}, 700, false, {695, 758},
         1 + 32 + 32, true},
        {"block A missing, kind 15", {15, 700, 0x0BADF00D, false, kCheck, false, false}, 700, false, {739, 758},
         1 + 32 + 32, true},
        {"block A missing, kind 17", {17, 700, 0x0BADF00D, false, kCheck, false, false}, 700, false, {656, 758},
         1 + 32 + 32, true},
        {"no payload stream: no status read", {11, 700, 0x0BADF00D, false, kCheck, true, true, true, false}, 0, false,
         {754}, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        f.write(output, std::vector<std::uint8_t>(168, 0xEE));
        const std::uint32_t m = message(c.reply), s = f.u32(m + 12);
        logs.clear();
        deleted.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x52CE50, setup, {m});
        EXPECT_EQ(r.eax, c.result);
        EXPECT_EQ(r.removed, 4u);
        std::vector<std::uint32_t> lines;
        for (const NetLog& l : logs) lines.push_back(l.site[2]);
        EXPECT_EQ(lines, c.lines);
        // Both references given back: the message's last one deletes it.
        EXPECT_EQ(deleted, std::vector<std::uint32_t>{m});
        // The whole difference: the message's deleter (the stand-in's
        // mark), the stream's read bit and read-failed byte (its reference
        // taken and given back), and an accepted reply's output fields.
        auto writes = test_support::GuestWrites().u32(m + 4, 0xDDDD);
        if (c.reply.stream) writes.u32(s + 28, c.read_to);
        if (c.ran_out) writes.u8(s + 32, 1);
        if (c.written) {
            writes.u32(output + 12, c.reply.nonce);
            const std::vector<std::uint8_t> plain = record_block(c.reply.check);
            if (c.reply.kind == 15) {
                writes.u32(output + 8, 0).bytes(output + 16, plain);
            } else {
                writes.bytes(output + 8, std::vector<std::uint8_t>(plain.begin() + 5, plain.begin() + 9))
                    .bytes(output + 16, block_b())
                    .bytes(output + 144, std::vector<std::uint8_t>(plain.begin() + 97, plain.begin() + 121));
            }
        }
        EXPECT_TRUE(diff.wrote(writes));
    }
}

// Every local starts zeroed: a reply whose status cannot be read is refused
// with status 0, and a block that fails to decrypt fails the check, whatever
// the stack held before.
TEST_F(ReplyTest, UnreadFieldsDecideNothingByStaleBytes) {
    // A reply processed first leaves 700 and a record opening with the
    // check word where the next call's locals lie.
    ASSERT_EQ(f.run(0x52CE50, setup, {message(Reply{})}).eax, 700u);
    Reply r;
    r.typed = true;
    const std::uint32_t m = message(r);
    // A typed stream whose first tag is wrong: the status is not read.
    const std::uint32_t s = f.u32(m + 12);
    f.put8(f.u32(s + 8), static_cast<std::uint8_t>(f.u8(f.u32(s + 8)) ^ 0x02));
    logs.clear();
    EXPECT_EQ(f.run(0x52CE50, setup, {m}).eax, 0u);
    // The stream reports the wrong tag, then the reader its failure.
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_EQ(logs[0].site[2], 508u);
    EXPECT_EQ(logs[1].site[2], 754u);

    // A block whose decryption fails, though its bytes would open with the
    // check word.
    decrypt_ok = false;
    f.write(output, std::vector<std::uint8_t>(168, 0xEE));
    EXPECT_EQ(f.run(0x52CE50, setup, {message(Reply{})}).eax, 716u);
    EXPECT_EQ(f.run(0x52CE50, setup, {message(Reply{15})}).eax, 700u);
    EXPECT_EQ(f.read(output, 168), std::vector<std::uint8_t>(168, 0xEE)) << "no decryption, no output";
}

}  // namespace setup_exchange
}  // namespace velora::test
