// Hash objects and endpoints.
#include <tomcrypt.h>

#include "lan/lan_crypt.h"
#include "network_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// No test passes this address in. The descriptor laid here by SetUp has kName in its first word,
// so moving either constant means moving the guest text with it.
constexpr std::uint32_t kDescriptor = 0x5ED498;
constexpr std::uint32_t kName = 0x5EB048;

// The published Tiger vectors of the empty text and of "abc".
const Bytes kTigerEmpty = {0x32, 0x93, 0xAC, 0x63, 0x0C, 0x13, 0xF0, 0x24, 0x5F, 0x92, 0xBB, 0xB1,
                           0x76, 0x6E, 0x16, 0x16, 0x7A, 0x4E, 0x58, 0x49, 0x2D, 0xDE, 0x73, 0xF3};
const Bytes kTigerAbc = {0x2A, 0xAB, 0x14, 0x84, 0xE8, 0xC1, 0x58, 0xF2, 0xBF, 0xB8, 0xC5, 0xFF,
                         0x41, 0xB5, 0x7A, 0x52, 0x51, 0x29, 0x13, 0x1C, 0x95, 0x7B, 0x5F, 0x93};

// Lays the tiger descriptor in the image and routes the guest's three hash routines to the lan
// crypt functions working on guest memory. Expected digests come from the host's own LibTomCrypt
// in digest_of, so the guest's hash table and the reference share no state.
class EndpointTest : public NetworkTest {
protected:
    void SetUp() override {
        NetworkTest::SetUp();
        // Each slot is one descriptor of 25 words, the 100 bytes that slots_used and the
        // full-table test step by. Registering and finding both go through this table, so it has
        // to be there before a hash object is constructed.
        f.block(platform::lan::kHashTable, platform::lan::kHashSlots * platform::lan::kHashDescriptorSize);
        // The game's descriptor: name word, id, 24-byte digest, 64-byte blocks.
        std::vector<std::uint32_t> descriptor(25, 0);
        descriptor[0] = kName;
        descriptor[1] = 1;
        descriptor[2] = 24;
        descriptor[3] = 64;
        f.image32(kDescriptor, descriptor);
        f.image(kName, {'t', 'i', 'g', 'e', 'r', 0});
        // The 0 is the number of argument bytes the routine removes: the caller drops its own
        // arguments, so another number here would leave the guest stack off balance.
        f.stand_in(0x5361C0, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            return platform::lan::crypt_register_hash_5361c0(x.memory, c.args[0]);
        });
        f.stand_in(0x536140, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            return platform::lan::crypt_find_hash_536140(x.memory, c.args[0]);
        });
        // Its five arguments are handed on in the guest's order. The wire form test counts the
        // calls to this address to tell whether a digest was computed or skipped.
        f.stand_in(0x536040, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            return platform::lan::crypt_hash_memory_536040(x.memory, c.args[0], c.args[1], c.args[2], c.args[3],
                                                           c.args[4]);
        });
        // Writes just the address word with the invalid address 0xFF00FF00 and answers the object.
        // The port is left alone, so a zero port seen after construction was written by the
        // routine under test.
        f.stand_in(0x534A20, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            x.put32(c.ecx, 0xFF00FF00);
            return c.ecx;
        });
    }
    // A slot counts as used when its first word, the name pointer, is not 0.
    std::uint32_t slots_used() {
        std::uint32_t n = 0;
        for (std::uint32_t s = 0; s < platform::lan::kHashSlots; ++s)
            n += f.u32(platform::lan::kHashTable + 100 * s) != 0;
        return n;
    }
    // Tiger of the six wire bytes, its first four bytes as a little-endian word.
    static std::uint32_t digest_of(std::uint32_t address, std::uint16_t port) {
        // Both numbers go low byte first: 0x0302010A with port 41455 (0xA1EF) gives 0A 01 02 03 EF
        // A1. The record's two padding bytes are not hashed.
        const unsigned char wire[6] = {static_cast<unsigned char>(address), static_cast<unsigned char>(address >> 8),
                                       static_cast<unsigned char>(address >> 16),
                                       static_cast<unsigned char>(address >> 24), static_cast<unsigned char>(port),
                                       static_cast<unsigned char>(port >> 8)};
        // LibTomCrypt returns the existing index when a descriptor is registered again, so
        // repeating this on each call takes no further slot.
        register_hash(&tiger_desc);
        unsigned char out[24];
        unsigned long n = 24;
        EXPECT_EQ(hash_memory(find_hash("tiger"), wire, 6, out, &n), CRYPT_OK);
        // The top byte is widened to unsigned before its shift; as an int, a value of 0x80 or more
        // would be shifted into the sign bit.
        return out[0] | out[1] << 8 | out[2] << 16 | static_cast<std::uint32_t>(out[3]) << 24;
    }
    // A record takes 8 bytes: the address word, the port in 16 bits and two bytes of padding that
    // are not written here.
    std::uint32_t record(std::uint32_t address, std::uint16_t port) {
        const std::uint32_t r = f.bump(8);
        f.put32(r, address);
        f.memory.put16(r + 4, port);
        return r;
    }
    // Runs the default constructor, which leaves no local addresses, the invalid public address,
    // digest 0 and tag 1; tests then fill in what they need.
    std::uint32_t empty_endpoint() {
        const std::uint32_t e = f.bump(40);
        f.run(0x524810, e, {});
        return e;
    }
};

TEST_F(EndpointTest, HashObjectsRegisterOnceAndHashByName) {
    const std::uint32_t a = f.bump(4), b = f.bump(8);
    f.put32(b + 4, 0xA5A5A5A5);  // so a member written past the vtable word shows
    EXPECT_EQ(f.run(0x525C30, a, {}).eax, a);
    EXPECT_EQ(f.u32(a), 0x5EAF84u);
    const auto destroyed = test_support::GuestDiff::writable(f.memory);
    // Destroying the first object just swaps its vtable word. The registration stays in the table,
    // which is why constructing the second object below adds nothing to it.
    f.run(0x525B90, a, {});
    EXPECT_TRUE(destroyed.wrote(test_support::GuestWrites().u32(a, 0x5EAF7C)));
    // Registered already: the second object's vtable is all it writes.
    const auto second = test_support::GuestDiff::writable(f.memory);
    f.run(0x525C30, b, {});
    EXPECT_TRUE(second.wrote(test_support::GuestWrites().u32(b, 0x5EAF84)));
    EXPECT_EQ(slots_used(), 1u);
    EXPECT_TRUE(logs.empty());
    struct Case {
        std::string input;
        std::uint32_t room;
        std::uint8_t ok;
        Bytes digest;
    };
    // Room for exactly 24 bytes, room to spare, and one byte too few. The refusal clears as many
    // bytes as the caller said it had, so with 23 the 24th byte of the buffer must still be 0xCC.
    const Case cases[] = {{"abc", 24, 1, kTigerAbc}, {"", 32, 1, kTigerEmpty}, {"abc", 23, 0, Bytes(23, 0)}};
    for (const Case& c : cases) {
        logs.clear();
        const std::uint32_t input = text(c.input), digest = f.bump(32), room = f.bump(4);
        f.write(digest, Bytes(32, 0xCC));
        f.put32(room, c.room);
        const auto hashed = test_support::GuestDiff::writable(f.memory);
        // The object pointer is deliberately meaningless: hashing finds its algorithm by name and
        // must not read the hash object.
        const auto r = f.run(0x525BA0, 0xDEAD, {input, static_cast<std::uint32_t>(c.input.size()), digest, room});
        EXPECT_EQ(r.eax & 0xFF, c.ok) << c.input << " " << c.room;
        EXPECT_EQ(r.removed, 16u);
        // The digest's bytes and, when done, the digest length; the buffer's
        // bytes past the digest and a refusal's length word kept.
        test_support::GuestWrites w;
        w.bytes(digest, c.digest);
        // The diff lists changed memory, so a room of 24 that is answered with 24 is no write to
        // expect; 32 becoming 24 is.
        if (c.ok && c.room != 24) w.u32(room, 24);
        EXPECT_TRUE(hashed.wrote(w)) << c.input << " " << c.room;
        ASSERT_EQ(logs.size(), c.ok ? 0u : 1u);
        if (!c.ok) {
            EXPECT_EQ(logs[0].site[1], 0x5EAFB0u);
            // The third word of a log's site is the line number of the failed assertion, as the
            // cases of the constructor test also use it.
            EXPECT_EQ(logs[0].site[2], 33u);
            EXPECT_EQ(logs[0].format, 0x5EB030u);
        }
    }
}

TEST_F(EndpointTest, AFullTableIsLoggedAndHashingThenFails) {
    // Every slot gets a name pointer to another text, so registering finds neither a free slot nor
    // a match, and looking up tiger fails later as well.
    for (std::uint32_t s = 0; s < platform::lan::kHashSlots; ++s)
        f.put32(platform::lan::kHashTable + 100 * s, 0x5EB100);
    f.image(0x5EB100, {'o', 't', 'h', 'e', 'r', 0});
    const std::uint32_t h = f.bump(4);
    // The constructor still answers its object; the failed registration shows in the log and in
    // the hashing below.
    EXPECT_EQ(f.run(0x525C30, h, {}).eax, h);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].site[1], 0x5EB050u);
    EXPECT_EQ(logs[0].site[2], 19u);
    EXPECT_EQ(logs[0].text, 0x5EB020u);
    EXPECT_EQ(logs[0].format, 0x5EB080u);
    const std::uint32_t digest = f.bump(24), room = f.bump(4);
    f.write(digest, Bytes(24, 0xCC));
    f.put32(room, 24);
    EXPECT_EQ(f.run(0x525BA0, 0, {text("abc"), 3, digest, room}).eax & 0xFF, 0u);
    // The room was a full 24 bytes, so the failure clears all of the 0xCC filling.
    EXPECT_EQ(f.read(digest, 24), Bytes(24, 0));
}

TEST_F(EndpointTest, ConstructorsAndTheirDigests) {
    // Filled, so each member the constructor writes shows, and so do the
    // bytes it leaves (the public record's last two, the flag's three).
    const std::uint32_t e = f.bump(40);
    for (std::uint32_t i = 0; i < 40; ++i) f.put8(e + i, 0xA5);
    const auto made = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x524810, e, {}).eax, e);
    EXPECT_TRUE(made.wrote(test_support::GuestWrites()
                               .u32(e, 0x5EA9C4)
                               .u32(e + 4, 0)
                               .u32(e + 8, 0)
                               .u32(e + 12, 0)
                               .u32(e + 16, 0)
                               .u32(e + 20, 0xFF00FF00)
                               .u16(e + 24, 0)
                               .u32(e + 28, 0)
                               .u8(e + 32, 0)
                               .u32(e + 36, 1)));
    // One address: public and only local address.
    const std::uint32_t one = f.bump(40);
    EXPECT_EQ(f.run(0x524A10, one, {record(0x0302010A, 41455)}).removed, 4u);
    EXPECT_EQ(f.u32(one + 16), 1u);
    // The word at +8 points to the local records, so the first address is read through two steps.
    EXPECT_EQ(f.u32(f.u32(one + 8)), 0x0302010Au);
    EXPECT_EQ(f.u32(one + 28), digest_of(0x0302010A, 41455));
    EXPECT_TRUE(logs.empty());
    // The host's own: a copy of the list with its capacity, is_self, tag;
    // counts of 0 and 4 are asserted.
    struct Case {
        std::uint32_t count;
        std::uint32_t line;
    };
    // Counts of 0 and 4 log one assertion each, but construction carries on: the four records are
    // all copied, and an empty list gives digest 0.
    for (const Case c : {Case{2, 0}, Case{0, 34}, Case{4, 35}}) {
        const std::uint32_t storage = f.bump(40), list = f.bump(12);
        // Four records are laid whatever the count, so a copy that runs past the count would show
        // in the diff.
        for (std::uint32_t i = 0; i < 4; ++i) {
            f.put32(storage + 8 * i, 0x0A000001 + i);
            f.memory.put16(storage + 8 * i + 4, static_cast<std::uint16_t>(100 + i));
        }
        f.put32(list, storage);
        // The capacity differs from each count tested, so a copy that took the count for its
        // capacity would be caught. Five records of 8 bytes also give the 40 bytes filled below.
        f.put32(list + 4, 5);
        f.put32(list + 8, c.count);
        logs.clear();
        // The endpoint and the list's block to come filled, so each member
        // written shows, and so do the records past the count, left as the
        // block has them.
        const std::uint32_t host = f.bump(40), own = record(0xFF00FF00, 7), block = f.heap_next;
        f.write(host, Bytes(40, 0xA5));
        fill_block_to_come(block, 40);
        const auto made = test_support::GuestDiff::writable(f.memory);
        // The tag 0x1FF does not fit in a byte, so storing it any narrower than a word would show.
        const auto r = f.run(0x5248E0, host, {list, own, 0x1FF});
        EXPECT_EQ(r.eax, host);
        EXPECT_EQ(r.removed, 12u);
        // Its head, the list's copy with the source's capacity, the public
        // record (its padding kept), the digest of the first local address
        // (0 with none), is_self (its padding kept) and the tag.
        test_support::GuestWrites w;
        w.u32(host, 0x5EA9C4).u32(host + 4, 0).u32(host + 8, block).u32(host + 12, 5).u32(host + 16, c.count);
        w.u32(host + 20, 0xFF00FF00).u16(host + 24, 7);
        // The digest covers the first local address, not the public one passed beside the list.
        w.u32(host + 28, c.count != 0 ? digest_of(0x0A000001, 100) : 0).u8(host + 32, 1).u32(host + 36, 0x1FF);
        for (std::uint32_t i = 0; i < c.count; ++i)
            w.u32(block + 8 * i, 0x0A000001 + i).u16(block + 8 * i + 4, static_cast<std::uint16_t>(100 + i));
        EXPECT_TRUE(made.wrote(w)) << c.count;
        if (c.line == 0) {
            EXPECT_TRUE(logs.empty());
        } else {
            ASSERT_EQ(logs.size(), 1u);
            EXPECT_EQ(logs[0].site[2], c.line);
        }
    }
}

// The wire form is 25 bytes: three local records of six bytes, the public record, then one tag
// byte. Invalid local records are left out of the list.
TEST_F(EndpointTest, ReadingAPeersWireForm) {
    // Read low byte first, these bytes are the address word 0xFF00FF00 with port 0.
    const Bytes invalid = {0, 0xFF, 0, 0xFF, 0, 0};
    // The address is 10.0.0.last in wire order, so rec(9, 80) arrives as the word 0x0900000A.
    auto rec = [](std::uint8_t last, std::uint16_t port) {
        return Bytes{10, 0, 0, last, static_cast<std::uint8_t>(port), static_cast<std::uint8_t>(port >> 8)};
    };
    auto cat = [](std::initializer_list<Bytes> parts) {
        Bytes out;
        for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    struct Case {
        Bytes wire;
        std::vector<std::uint32_t> locals;
        std::uint32_t public_address, tag;
        bool hashed;
    };
    // With no local address the public one is still hashed. In the second case the locals close up
    // over the gap, 1 and 3 becoming entries 0 and 1, and the tag byte 0xFF is sign-extended to
    // 0xFFFFFFFF.
    const Case cases[] = {
        {cat({invalid, invalid, invalid, rec(9, 80), {1}}), {}, 0x0900000A, 1, true},
        {cat({rec(1, 1), invalid, rec(3, 3), invalid, {0xFF}}), {0x0100000A, 0x0300000A}, 0xFF00FF00, 0xFFFFFFFF, true},
        // Four invalid records: no address to hash, digest 0.
        {cat({invalid, invalid, invalid, invalid, {2}}), {}, 0xFF00FF00, 2, false}};
    for (const Case& c : cases) {
        const std::uint32_t e = empty_endpoint(), wire = f.bump(25);
        f.write(wire, c.wire);
        // A stale digest is planted, so the 0 expected for four invalid records must have been
        // written by the read.
        f.put32(e + 28, 0x77777777);
        // The record of calls runs on across the cases, so each case compares against the count
        // before its own run.
        const std::size_t hashes = f.calls_to(0x536040).size();
        const auto r = f.run(0x524B20, e, {0, wire});
        EXPECT_EQ(r.eax & 0xFF, 1u);
        EXPECT_EQ(r.removed, 8u);
        ASSERT_EQ(f.u32(e + 16), c.locals.size());
        for (std::size_t i = 0; i < c.locals.size(); ++i) EXPECT_EQ(f.u32(f.u32(e + 8) + 8 * i), c.locals[i]);
        EXPECT_EQ(f.u32(e + 20), c.public_address);
        EXPECT_EQ(f.u32(e + 36), c.tag);
        EXPECT_EQ(f.u8(e + 32), 0);  // R = 0 never marks the host
        EXPECT_EQ(f.calls_to(0x536040).size(), hashes + (c.hashed ? 1 : 0));
        if (!c.hashed) {
            EXPECT_EQ(f.u32(e + 28), 0u);
        }
        EXPECT_TRUE(logs.empty());
    }
    // The host's own endpoint recognised, and its reference dropped.
    const std::uint32_t host = f.bump(40);
    f.run(0x524A10, host, {record(0x0900000A, 80)});
    // A one-word vtable whose slot 0 is the fixture's deleter, so a deletion is recorded in
    // deleted. It must be put in after the constructor, which writes the object's own vtable word.
    const std::uint32_t vtable = f.bump(4);
    f.put32(vtable, kDeleter);
    f.put32(host, vtable);
    struct Ref {
        std::uint32_t refs;
        bool deleted;
    };
    // Reading gives up one reference to the host: 2 drops to 1 and the host stays, 1 was the last
    // and deletes it. Recognition is the same in both.
    for (const Ref ref : {Ref{2, false}, Ref{1, true}}) {
        deleted.clear();
        f.put32(host + 4, ref.refs);
        const std::uint32_t e = empty_endpoint(), wire = f.bump(25);
        // Only the public record matches the host's; the local address 5 differs, so the host is
        // recognised by its public address.
        f.write(wire, cat({rec(5, 5), invalid, invalid, rec(9, 80), {1}}));
        EXPECT_EQ(f.run(0x524B20, e, {host, wire}).eax & 0xFF, 1u);
        EXPECT_EQ(f.u8(e + 32), 1);
        EXPECT_EQ(deleted.empty(), !ref.deleted);
        if (!ref.deleted) {
            EXPECT_EQ(f.u32(host + 4), ref.refs - 1);
        }
    }
}

TEST_F(EndpointTest, SameHostAndArrayGrowth) {
    auto endpoint = [&](std::uint32_t public_address, std::uint32_t local) {
        const std::uint32_t e = empty_endpoint();
        f.put32(e + 20, public_address);
        f.memory.put16(e + 24, 80);
        f.run(0x5247E0, e + 8, {record(local, 80)});
        f.run(0x524610, e, {});
        return e;
    };
    struct Pair {
        std::uint32_t pa, la, pb, lb;
        std::uint8_t same;
    };
    // Equal valid public addresses decide alone, even with locals 1 and 2. When both are invalid
    // the local addresses decide: 3 and 3 match, 3 and 4 do not. Different public addresses are
    // different hosts even with the same local.
    for (const Pair p : {Pair{0x0900000A, 1, 0x0900000A, 2, 1}, Pair{0xFF00FF00, 3, 0xFF00FF00, 3, 1},
                         Pair{0xFF00FF00, 3, 0xFF00FF00, 4, 0}, Pair{0x0900000A, 1, 0x0A00000A, 1, 0}}) {
        const auto r = f.run(0x524580, endpoint(p.pa, p.la), {endpoint(p.pb, p.lb)});
        EXPECT_EQ(r.eax & 0xFF, p.same) << std::hex << p.pa << " " << p.la;
        EXPECT_EQ(r.removed, 4u);
    }
    struct Grow {
        std::uint32_t capacity, n, grown;
    };
    // The array grows by the larger of its capacity and the number wanted: 3 wanting 1 gives
    // 3+3=6, 2 wanting 5 gives 2+5=7, and 0 wanting 1 gives 1.
    for (const Grow g : {Grow{3, 1, 6}, Grow{2, 5, 7}, Grow{0, 1, 1}}) {
        const std::uint32_t array = f.bump(12), old = f.bump(8 * g.capacity + 8);
        for (std::uint32_t i = 0; i < g.capacity; ++i) {
            f.put32(old + 8 * i, 0x0A000000 + i);
            f.memory.put16(old + 8 * i + 4, static_cast<std::uint16_t>(i));
        }
        f.put32(array, g.capacity != 0 ? old : 0);
        f.put32(array + 4, g.capacity);
        // The count equals the capacity, so the array is full and each old record has to be
        // carried over.
        f.put32(array + 8, g.capacity);
        frees.clear();
        // The block to come filled, so a record's zero port shows and so do
        // the records past the count, which stay unconstructed.
        const std::uint32_t block = f.heap_next;
        fill_block_to_come(block, 8 * g.grown);
        const auto grew = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x524770, array, {g.n}).removed, 4u);
        EXPECT_EQ(f.calls_to(kNetAlloc).back().args[0], 8 * g.grown);
        // The free hook is called even when there was no old block, and then gets 0.
        EXPECT_EQ(frees, std::vector<std::uint32_t>{g.capacity != 0 ? old : 0});
        // Each record copied whole, each old one marked in its address word
        // only; the count stays.
        test_support::GuestWrites w;
        w.u32(array, block).u32(array + 4, g.grown);
        for (std::uint32_t i = 0; i < g.capacity; ++i) {
            w.u32(block + 8 * i, 0x0A000000 + i).u16(block + 8 * i + 4, static_cast<std::uint16_t>(i));
            // The marks are read after the old block went to the free hook, so this relies on the
            // hook leaving the block's bytes as they are.
            w.u32(old + 8 * i, 0xDEADBEEF);
        }
        EXPECT_TRUE(grew.wrote(w)) << g.capacity << "+" << g.n;
    }
}

}  // namespace
}  // namespace velora::test
