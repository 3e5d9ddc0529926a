// The library's small object classes: destructors and deleting destructors
// with and without their free, the reply targets of service 10, the release
// of counted references, the blob buffer, the name digest over the real
// hash, and the lobby's session list destructor, probe test and address copy.
#include <tomcrypt.h>

#include "bridge/fresh_blocks.h"
#include "lan/lan_crypt.h"
#include "network_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace netlib_objects_tests {

using u32 = std::uint32_t;
using Bytes = std::vector<std::uint8_t>;
using test_support::GuestDiff;
using test_support::GuestWrites;

// A block of `n` bytes as the stand-in hands it out (its size rounded up to
// 16, the fill in every byte) with the words the call writes into it.
Bytes fresh_block(u32 n, const std::vector<std::pair<u32, u32>>& words) {
    Bytes b(TranslatedFixture::block_size(n), FreshFill::kFill);
    for (const auto& [at, v] : words)
        for (u32 i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    return b;
}

constexpr u32 kArrayEach = 0x58165D;
constexpr u32 kDescriptor = 0x5ED498, kName = 0x5EB048;

class ObjectsTest : public NetworkTest {
protected:
    u32 filled(u32 bytes) {
        const u32 o = f.bump(bytes);
        for (u32 i = 0; i < bytes; i += 4) f.put32(o + i, 0xAAAAAAAA);
        return o;
    }
};

TEST_F(ObjectsTest, DestructorsAndTheirFrees) {
    struct Case {
        const char* name;
        u32 routine;
        u32 flags;  // the stack argument, when the routine takes one
        bool takes_flags, returns_self, freed;
        u32 vtable;
    };
    const Case cases[] = {
        {"object base", 0x525140, 0, false, false, false, 0x627FF8},
        {"over the base", 0x437FF0, 0, false, false, false, 0x627FF8},
        {"object base, deleting, kept", 0x437FD0, 0, true, true, false, 0x627FF8},
        {"object base, deleting, freed", 0x437FD0, 3, true, true, true, 0x627FF8},
        {"id result", 0x437230, 0, false, false, false, 0x5EB5C0},
        {"id result, deleting, kept", 0x437240, 2, true, true, false, 0x5EB5C0},
        {"id result, deleting, freed", 0x437240, 1, true, true, true, 0x5EB5C0},
    };
    for (const Case& c : cases) {
        frees.clear();
        const u32 o = filled(16);
        const auto diff = GuestDiff::writable(f.memory);
        const auto r = f.run(c.routine, o, c.takes_flags ? std::vector<u32>{c.flags} : std::vector<u32>{}, 0x5150);
        EXPECT_EQ(r.removed, c.takes_flags ? 4u : 0u) << c.name;
        if (c.returns_self) { EXPECT_EQ(r.eax, o) << c.name; }
        else if (c.vtable == 0x627FF8) { EXPECT_EQ(r.eax, 0x5150u) << c.name; }
        EXPECT_TRUE(diff.wrote(GuestWrites().u32(o, c.vtable))) << c.name;
        EXPECT_EQ(frees, c.freed ? std::vector<u32>{o} : std::vector<u32>{}) << c.name;
    }
}

TEST_F(ObjectsTest, RegistryDestructors) {
    for (u32 flags : {0u, 1u}) {
        for (u32 block : {0u, 0x0C010000u}) {
            frees.clear();
            const u32 r = filled(20);
            // Capacity and count fill their words, so a narrow clear shows.
            f.put32(r + 4, block);
            f.put32(r + 8, 0x10400);
            f.put32(r + 12, 0x10200);
            const auto diff = GuestDiff::writable(f.memory);
            const auto res = f.run(0x437FB0, r, {flags});
            EXPECT_EQ(res.eax, r);
            GuestWrites writes;
            writes.u32(r, 0x627FFC).u32(r + 8, 0).u32(r + 12, 0);
            if (block != 0) writes.u32(r + 4, 0);
            EXPECT_TRUE(diff.wrote(writes)) << flags << " " << block;
            // The entry block goes back also when it is 0.
            std::vector<u32> expected{block};
            if (flags) expected.push_back(r);
            EXPECT_EQ(frees, expected) << flags << " " << block;
        }
    }
    const u32 r = filled(20);
    EXPECT_EQ(f.run(0x437F80, r, {}, 0x77).eax, 0u);
}

TEST_F(ObjectsTest, BlobListResult) {
    const u32 o = filled(16);
    f.registers.esi = o;
    const auto made = GuestDiff::writable(f.memory);
    const auto r = f.run(0x437260, 0, {});
    EXPECT_EQ(r.eax, o);
    EXPECT_TRUE(made.wrote(GuestWrites().u32(o, 0x627EEC).u32(o + 4, 0).u32(o + 8, 0).u32(o + 12, 0)));
    // Three elements of counts 1 and 2 and a null one.
    const u32 data = f.bump(12), a = counted(1), b = counted(2);
    f.put32(data, a);
    f.put32(data + 4, b);
    f.put32(o + 4, data);
    f.put32(o + 8, 4);
    f.put32(o + 12, 3);
    frees.clear();
    const auto destroyed = GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x437300, o, {1}).eax, o);
    EXPECT_EQ(deleted, std::vector<u32>{a});
    EXPECT_EQ(frees, (std::vector<u32>{data, o}));
    // The last reference's element cleared after its delete (whose mark is
    // the count), the shared one's count one less; the reply target base's
    // destructor ran.
    EXPECT_TRUE(destroyed.wrote(GuestWrites()
                                    .u32(data, 0)
                                    .u32(a + 4, 0xDDDD)
                                    .u32(b + 4, 1)
                                    .u32(o, 0x5EB5C0)
                                    .u32(o + 4, 0)
                                    .u32(o + 8, 0)
                                    .u32(o + 12, 0)));
    // An empty list frees its null storage too; kept when flags are 0.
    frees.clear();
    f.registers.esi = o;
    f.run(0x437260, 0, {});
    EXPECT_EQ(f.run(0x437280, 0, {o}).removed, 4u);
    EXPECT_EQ(frees, std::vector<u32>{0});
}

TEST_F(ObjectsTest, ReleaseOfReferences) {
    const u32 e = f.bump(12), a = counted(1), b = counted(2);
    f.put32(e, a);
    f.put32(e + 4, b);
    const auto released = GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x437A00, 0xDEAD, {e, 3}).removed, 8u);
    EXPECT_EQ(deleted, std::vector<u32>{a});
    // The deleter's mark in a's count: the count was written before it.
    EXPECT_TRUE(released.wrote(GuestWrites().u32(e, 0).u32(a + 4, 0xDDDD).u32(b + 4, 1)));
    const auto none = GuestDiff::writable(f.memory);
    f.run(0x437A00, 0, {e, 0});
    EXPECT_TRUE(none.wrote(GuestWrites()));
}

TEST_F(ObjectsTest, BlobBuffer) {
    // The base record's fields, then the buffer's length and data; +172
    // and, for size 0, the owned byte +180 are not set.
    const auto record = [](u32 o, u32 size, u32 data) {
        return GuestWrites()
            .u32(o, 0x5EBB60)
            .bytes(o + 4, Bytes(20, 0))
            .u32(o + 24, 2)
            .u32(o + 28, 2)
            .bytes(o + 32, Bytes(136, 0))
            .u32(o + 168, size)
            .u32(o + 176, data);
    };
    const FreshFill fill;
    const u32 empty = filled(184);
    const auto made_empty = GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x52C1B0, empty, {0}).eax, empty);
    EXPECT_TRUE(made_empty.wrote(record(empty, 0, 0)));
    const u32 own = filled(184);
    const auto allocations = f.calls_to(kNetAlloc).size();
    const auto made_own = GuestDiff::writable(f.memory);
    f.run(0x52C1B0, own, {16});
    ASSERT_EQ(f.calls_to(kNetAlloc).size(), allocations + 1);
    EXPECT_EQ(f.calls_to(kNetAlloc).back().args[0], 16u);
    const u32 block = f.u32(own + 176);
    EXPECT_NE(block, 0u);
    // The buffer's bytes are the caller's to fill.
    EXPECT_TRUE(made_own.wrote(record(own, 16, block).u8(own + 180, 1).bytes(block, fresh_block(16, {}))));
    const auto attached = GuestDiff::writable(f.memory);
    const auto r = f.run(0x52C290, empty, {0x0B000400, 9});
    EXPECT_EQ(r.eax, 0x0B000400u);
    EXPECT_EQ(r.removed, 8u);
    EXPECT_TRUE(attached.wrote(GuestWrites().u32(empty + 176, 0x0B000400).u32(empty + 168, 9).u8(empty + 180, 0)));
}

class DigestTest : public NetworkTest {
protected:
    void SetUp() override {
        NetworkTest::SetUp();
        f.block(platform::lan::kHashTable, platform::lan::kHashSlots * platform::lan::kHashDescriptorSize);
        std::vector<u32> descriptor(25, 0);
        descriptor[0] = kName;
        descriptor[1] = 1;
        descriptor[2] = 24;
        descriptor[3] = 64;
        f.image32(kDescriptor, descriptor);
        f.image(kName, {'t', 'i', 'g', 'e', 'r', 0});
        f.stand_in(0x5361C0, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            return platform::lan::crypt_register_hash_5361c0(x.memory, c.args[0]);
        });
        f.stand_in(0x536140, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            return platform::lan::crypt_find_hash_536140(x.memory, c.args[0]);
        });
        f.stand_in(0x536040, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
            if (fail) return 16u;
            return platform::lan::crypt_hash_memory_536040(x.memory, c.args[0], c.args[1], c.args[2], c.args[3],
                                                           c.args[4]);
        });
    }
    bool fail = false;
    static std::uint64_t expected(const std::string& text) {
        register_hash(&tiger_desc);
        unsigned char out[24];
        unsigned long n = 24;
        EXPECT_EQ(hash_memory(find_hash("tiger"), reinterpret_cast<const unsigned char*>(text.data()), text.size(), out,
                              &n),
                  CRYPT_OK);
        std::uint64_t v = 0;
        for (int i = 7; i >= 0; --i) v = v << 8 | out[i];
        return v;
    }
};

TEST_F(DigestTest, FirstEightBytesOfTheHash) {
    for (const char* t : {"", "abc", "a player's entry name"}) {
        f.registers.esi = 0x51;
        f.registers.edi = 0x52;
        f.registers.ebx = 0x53;
        const auto r = f.run(0x52DCF0, 0, {text(t)});
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ((std::uint64_t{r.edx} << 32) | r.eax, expected(t)) << t;
    }
    // Bytes after the terminating zero are not hashed.
    const u32 a = text("abc"), b = text("abcd");
    f.put8(b + 3, 0);
    const auto ra = f.run(0x52DCF0, 0, {a}), rb = f.run(0x52DCF0, 0, {b});
    EXPECT_EQ(ra.eax, rb.eax);
    EXPECT_EQ(ra.edx, rb.edx);
    EXPECT_TRUE(logs.empty());
}

// A failed hash answers 0 after its log line; with the retry flag set the
// game would repeat it for ever, which is refused.
TEST_F(DigestTest, FailedHashAnswersZero) {
    fail = true;
    const auto r = f.run(0x52DCF0, 0, {text("abc")});
    EXPECT_EQ(r.eax, 0u);
    EXPECT_EQ(r.edx, 0u);
    // The hash's own line, then the digest's.
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_EQ(logs[0].site[2], 33u);
    EXPECT_EQ(logs[1].site[2], 92u);
    EXPECT_EQ(logs[1].format, 0x5EBCF4u);
    f.put8(0x85DEA4, 1);
    EXPECT_THROW(f.run(0x52DCF0, 0, {text("abc")}), std::exception);
}

TEST_F(ObjectsTest, SessionListDestructor) {
    const u32 list = filled(6408);
    f.put32(list + 4, 3);
    f.stand_in(kArrayEach, 16);
    const auto diff = GuestDiff::writable(f.memory);
    const auto r = f.run(0x433210, 0, {list});
    EXPECT_EQ(r.removed, 4u);
    const auto each = f.calls_to(kArrayEach);
    ASSERT_EQ(each.size(), 1u);
    EXPECT_EQ((std::vector<u32>{each[0].args[0], each[0].args[1], each[0].args[2], each[0].args[3]}),
              (std::vector<u32>{list + 8, 128, 50, 0x431CD0}));
    EXPECT_TRUE(diff.wrote(GuestWrites().u32(list, 0x5EB5C0))) << "the reply target base's destructor ran";
}

TEST_F(ObjectsTest, MatchProbeTest) {
    // The set's packet reader takes the 16-bit head; its answer, the address
    // after the bytes it copied, stays in EAX above the probe's AL.
    for (auto [type, probe] : {std::pair<std::uint8_t, u32>{0x12, 1}, {0x11, 0}}) {
        const u32 data = f.bump(8), packet = f.bump(16);
        f.write(data, {0x0B, 0x00, type, 0x05});
        f.put32(packet, data);
        f.put32(packet + 4, 4);  // the bytes the packet holds
        f.put32(packet + 12, 0);
        f.registers.esi = packet;
        const auto diff = GuestDiff::writable(f.memory);
        const auto r = f.run(0x433300, 0, {});
        EXPECT_EQ(r.eax & 0xFF, probe) << int(type);
        EXPECT_NE(r.eax >> 8, 0u) << int(type);
        EXPECT_TRUE(diff.wrote(GuestWrites().u32(packet + 12, 2))) << int(type);
    }
    // A packet of one byte has no head: the reader refuses it, unread.
    const u32 data = f.bump(8), packet = f.bump(16);
    f.write(data, {0x0B});
    f.put32(packet, data);
    f.put32(packet + 4, 1);
    f.registers.esi = packet;
    const auto diff = GuestDiff::writable(f.memory);
    EXPECT_THROW(f.run(0x433300, 0, {}), std::exception);
    EXPECT_TRUE(diff.wrote(GuestWrites()));
}

TEST_F(ObjectsTest, AddressCopy) {
    // A fourth record past the count, which stays where it is.
    const u32 source = f.bump(32), destination = f.bump(32);
    const u32 words[4] = {0x0100000A, 0x0200000A, 0xFF00FF00, 0x0400000A};
    const std::uint16_t ports[4] = {41455, 41456, 0, 41458};
    for (u32 i = 0; i < 4; ++i) {
        f.put32(source + 8 * i, words[i]);
        f.memory.put16(source + 8 * i + 4, ports[i]);
        f.memory.put16(source + 8 * i + 6, 0x1111);
        f.put32(destination + 8 * i, 0xAAAAAAAA);
        f.put32(destination + 8 * i + 4, 0xBBBBBBBB);
    }
    const auto none = GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x433A40, 0, {destination, source, 0}).removed, 12u);
    EXPECT_TRUE(none.wrote(GuestWrites()));
    // Each record's address and port; its last two bytes stay.
    const auto diff = GuestDiff::writable(f.memory);
    f.run(0x433A40, 0, {destination, source, 3});
    GuestWrites copied;
    for (u32 i = 0; i < 3; ++i) copied.u32(destination + 8 * i, words[i]).u16(destination + 8 * i + 4, ports[i]);
    EXPECT_TRUE(diff.wrote(copied));
}

// ---- The network service registry ----------------------------------------------

std::vector<u32> entries(TranslatedFixture& f, u32 registry) {
    std::vector<u32> e;
    for (u32 i = 0; i < f.u32(registry + 12); ++i) e.push_back(f.u32(f.u32(registry + 4) + 4 * i));
    return e;
}

TEST_F(ObjectsTest, RegistryEntriesAndGrowth) {
    f.image32(0x627FFC, {kDeleter});  // the registry's deleting destructor
    const FreshFill fill;
    // Made on first use: its word, its 20 bytes (the vtable, an entry block
    // of one holding its own clean-up, the closing byte 0).
    const auto made = GuestDiff::writable(f.memory);
    const u32 registry = f.run(0x438C60, 0, {}).eax;
    ASSERT_NE(registry, 0u);
    const u32 block = f.u32(registry + 4);
    ASSERT_NE(block, 0u);
    Bytes fields = fresh_block(20, {{0, 0x627FFC}, {4, block}, {8, 1}, {12, 1}});
    fields[16] = 0;
    EXPECT_TRUE(made.wrote(GuestWrites()
                               .u32(kNetRegistryWord, registry)
                               .bytes(registry, fields)
                               .bytes(block, fresh_block(4, {{0, 0x438CF0}}))));
    const auto again = GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x438C60, 0, {}).eax, registry);
    EXPECT_TRUE(again.wrote(GuestWrites())) << "found: nothing registered again";
    // A singleton getter of the set appends its clean-up, the list grows
    // (the fixture's logger, made for the other tests' logs, taken away):
    // the logger's word and its 8 bytes, a block of two in place of the old
    // one.
    f.put32(0x85DEA8, 0);
    const auto grown = GuestDiff::writable(f.memory);
    f.run(0x523F40, 0, {});
    const u32 logger = f.u32(0x85DEA8), larger = f.u32(registry + 4);
    ASSERT_NE(larger, block);
    EXPECT_TRUE(grown.wrote(GuestWrites()
                                .u32(0x85DEA8, logger)
                                .bytes(logger, fresh_block(8, {{0, 0x5EA73C}, {4, 0}}))
                                .u32(registry + 4, larger)
                                .u32(registry + 8, 2)
                                .u32(registry + 12, 2)
                                .bytes(larger, fresh_block(8, {{0, 0x438CF0}, {4, 0x523E60}}))));
    // Closing: the object is made, the list stays.
    f.put32(0x85DEA8, 0);
    f.put8(registry + 16, 1);
    const auto closing = GuestDiff::writable(f.memory);
    EXPECT_NE(f.run(0x523F40, 0, {}).eax, 0u);
    const u32 unlisted = f.u32(0x85DEA8);
    EXPECT_TRUE(
        closing.wrote(GuestWrites().u32(0x85DEA8, unlisted).bytes(unlisted, fresh_block(8, {{0, 0x5EA73C}, {4, 0}}))));
    // The clean-up destroys the registry through its slot 0 (the deleter's
    // mark) and clears its word; a second finds none.
    const auto cleaned = GuestDiff::writable(f.memory);
    f.run(0x438CF0, 0, {});
    EXPECT_EQ(deleted, std::vector<u32>{registry});
    EXPECT_TRUE(cleaned.wrote(GuestWrites().u32(kNetRegistryWord, 0).u32(registry + 4, 0xDDDD)));
    const auto none = GuestDiff::writable(f.memory);
    f.run(0x438CF0, 0, {});
    EXPECT_EQ(deleted.size(), 1u);
    EXPECT_TRUE(none.wrote(GuestWrites()));
    // A refused block: no registry, nothing registered.
    f.heap_end = f.heap_next;
    const auto refused = GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x438C60, 0, {}).eax, 0u);
    EXPECT_TRUE(refused.wrote(GuestWrites()));
}

TEST_F(ObjectsTest, PointerArrayGrowth) {
    struct Case {
        u32 capacity, count, request, grown;
    };
    const Case cases[] = {{4, 4, 1, 8}, {0, 0, 5, 5}, {0, 0, 1, 1}, {2, 1, 5, 7}};
    const FreshFill fill;
    for (const Case& c : cases) {
        const u32 array = f.bump(12), data = f.bump(16);
        for (u32 i = 0; i < c.count; ++i) f.put32(data + 4 * i, 0x100 + i);
        f.put32(array, c.capacity ? data : 0);
        f.put32(array + 4, c.capacity);
        f.put32(array + 8, c.count);
        frees.clear();
        const auto diff = GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x567C10, array, {c.request}).removed, 4u);
        EXPECT_EQ(f.calls_to(kNetAlloc).back().args[0], 4 * c.grown);
        EXPECT_EQ(frees, std::vector<u32>{c.capacity ? data : 0});
        // The new block and capacity; its elements copied (the room after
        // them left as it came), the count and the old storage as they were.
        const u32 block = f.u32(array);
        ASSERT_NE(block, data);
        std::vector<std::pair<u32, u32>> copies;
        for (u32 i = 0; i < c.count; ++i) copies.push_back({4 * i, 0x100 + i});
        EXPECT_TRUE(diff.wrote(
            GuestWrites().u32(array, block).u32(array + 4, c.grown).bytes(block, fresh_block(4 * c.grown, copies))))
            << c.capacity << " " << c.request;
    }
    // Past 32 bits of bytes the growth is refused, not wrapped into a small
    // block.
    // Its storage and count stand as they were.
    const u32 array = f.bump(12);
    f.put32(array, f.bump(16));
    f.put32(array + 4, 0x40000000);
    f.put32(array + 8, 0x3FFFFFFF);
    const auto allocations = f.calls_to(kNetAlloc).size();
    const auto refused = GuestDiff::writable(f.memory);
    EXPECT_THROW(f.run(0x567C10, array, {1}), std::exception);
    EXPECT_EQ(f.calls_to(kNetAlloc).size(), allocations);
    EXPECT_TRUE(refused.wrote(GuestWrites()));
}

}  // namespace netlib_objects_tests
}  // namespace velora::test
