// The library's small object classes: destructors and deleting destructors
// with and without their free, the reply targets of service 10, the release
// of counted references, the blob buffer, the name digest over the real
// hash, and the lobby's session list destructor, probe test and address copy.
#include <tomcrypt.h>

#include "lan/lan_crypt.h"
#include "network_fixture.h"

namespace velora::test {
namespace netlib_objects_tests {

using u32 = std::uint32_t;
using Bytes = std::vector<std::uint8_t>;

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
        const auto r = f.run(c.routine, o, c.takes_flags ? std::vector<u32>{c.flags} : std::vector<u32>{}, 0x5150);
        EXPECT_EQ(r.removed, c.takes_flags ? 4u : 0u) << c.name;
        if (c.returns_self) { EXPECT_EQ(r.eax, o) << c.name; }
        else if (c.vtable == 0x627FF8) { EXPECT_EQ(r.eax, 0x5150u) << c.name; }
        EXPECT_EQ(f.u32(o), c.vtable) << c.name;
        EXPECT_EQ(f.u32(o + 4), 0xAAAAAAAAu) << c.name;
        EXPECT_EQ(frees, c.freed ? std::vector<u32>{o} : std::vector<u32>{}) << c.name;
    }
}

TEST_F(ObjectsTest, RegistryDestructors) {
    for (u32 flags : {0u, 1u}) {
        for (u32 block : {0u, 0x0C010000u}) {
            frees.clear();
            const u32 r = filled(20);
            f.put32(r + 4, block);
            f.put32(r + 8, 4);
            f.put32(r + 12, 2);
            const auto res = f.run(0x437FB0, r, {flags});
            EXPECT_EQ(res.eax, r);
            EXPECT_EQ(f.u32(r), 0x627FFCu);
            for (u32 o : {4u, 8u, 12u}) EXPECT_EQ(f.u32(r + o), 0u);
            EXPECT_EQ(f.u32(r + 16), 0xAAAAAAAAu);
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
    const auto r = f.run(0x437260, 0, {});
    EXPECT_EQ(r.eax, o);
    EXPECT_EQ(f.u32(o), 0x627EECu);
    for (u32 i = 1; i < 4; ++i) EXPECT_EQ(f.u32(o + 4 * i), 0u);
    // Three elements of counts 1 and 2 and a null one.
    const u32 data = f.bump(12), a = counted(1), b = counted(2);
    f.put32(data, a);
    f.put32(data + 4, b);
    f.put32(o + 4, data);
    f.put32(o + 8, 4);
    f.put32(o + 12, 3);
    frees.clear();
    EXPECT_EQ(f.run(0x437300, o, {1}).eax, o);
    EXPECT_EQ(deleted, std::vector<u32>{a});
    EXPECT_EQ(f.u32(data), 0u);
    EXPECT_EQ(f.u32(data + 4), b);
    EXPECT_EQ(f.u32(b + 4), 1u);
    EXPECT_EQ(frees, (std::vector<u32>{data, o}));
    EXPECT_EQ(f.u32(o), 0x5EB5C0u) << "the reply target base's destructor ran";
    for (u32 i = 1; i < 4; ++i) EXPECT_EQ(f.u32(o + 4 * i), 0u);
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
    EXPECT_EQ(f.run(0x437A00, 0xDEAD, {e, 3}).removed, 8u);
    EXPECT_EQ(deleted, std::vector<u32>{a});
    EXPECT_EQ((std::vector<u32>{f.u32(e), f.u32(e + 4), f.u32(e + 8)}), (std::vector<u32>{0, b, 0}));
    EXPECT_EQ(f.u32(b + 4), 1u);
    f.run(0x437A00, 0, {e, 0});
    EXPECT_EQ(f.u32(b + 4), 1u);
}

TEST_F(ObjectsTest, BlobBuffer) {
    const u32 empty = filled(184);
    EXPECT_EQ(f.run(0x52C1B0, empty, {0}).eax, empty);
    EXPECT_EQ(f.u32(empty), 0x5EBB60u);
    EXPECT_EQ(f.u32(empty + 168), 0u);
    EXPECT_EQ(f.u32(empty + 176), 0u);
    EXPECT_EQ(f.u8(empty + 180), 0xAA);  // not set for size 0
    const u32 own = filled(184);
    f.run(0x52C1B0, own, {16});
    EXPECT_EQ(f.u32(own + 168), 16u);
    EXPECT_NE(f.u32(own + 176), 0u);
    EXPECT_EQ(f.u8(own + 180), 1);
    EXPECT_EQ(f.calls_to(kNetAlloc).back().args[0], 16u);
    const auto r = f.run(0x52C290, empty, {0x0B000400, 9});
    EXPECT_EQ(r.eax, 0x0B000400u);
    EXPECT_EQ(r.removed, 8u);
    EXPECT_EQ(f.u32(empty + 176), 0x0B000400u);
    EXPECT_EQ(f.u32(empty + 168), 9u);
    EXPECT_EQ(f.u8(empty + 180), 0);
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
    const auto r = f.run(0x433210, 0, {list});
    EXPECT_EQ(r.removed, 4u);
    const auto each = f.calls_to(kArrayEach);
    ASSERT_EQ(each.size(), 1u);
    EXPECT_EQ((std::vector<u32>{each[0].args[0], each[0].args[1], each[0].args[2], each[0].args[3]}),
              (std::vector<u32>{list + 8, 128, 50, 0x431CD0}));
    EXPECT_EQ(f.u32(list), 0x5EB5C0u) << "the reply target base's destructor ran";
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
        const auto r = f.run(0x433300, 0, {});
        EXPECT_EQ(r.eax & 0xFF, probe) << int(type);
        EXPECT_NE(r.eax >> 8, 0u) << int(type);
        EXPECT_EQ(f.u32(packet + 12), 2u);
    }
    // A packet of one byte has no head: the reader refuses it, unread.
    const u32 data = f.bump(8), packet = f.bump(16);
    f.write(data, {0x0B});
    f.put32(packet, data);
    f.put32(packet + 4, 1);
    f.registers.esi = packet;
    EXPECT_THROW(f.run(0x433300, 0, {}), std::exception);
    EXPECT_EQ(f.u32(packet + 12), 0u);
}

TEST_F(ObjectsTest, AddressCopy) {
    const u32 source = f.bump(24), destination = f.bump(24);
    const u32 words[3] = {0x0100000A, 0x0200000A, 0xFF00FF00};
    const std::uint16_t ports[3] = {41455, 41456, 0};
    for (u32 i = 0; i < 3; ++i) {
        f.put32(source + 8 * i, words[i]);
        f.memory.put16(source + 8 * i + 4, ports[i]);
        f.memory.put16(source + 8 * i + 6, 0x1111);
        f.put32(destination + 8 * i, 0xAAAAAAAA);
        f.put32(destination + 8 * i + 4, 0xBBBBBBBB);
    }
    EXPECT_EQ(f.run(0x433A40, 0, {destination, source, 0}).removed, 12u);
    EXPECT_EQ(f.u32(destination), 0xAAAAAAAAu);
    f.run(0x433A40, 0, {destination, source, 3});
    for (u32 i = 0; i < 3; ++i) {
        EXPECT_EQ(f.u32(destination + 8 * i), words[i]);
        EXPECT_EQ(f.u16(destination + 8 * i + 4), ports[i]);
        EXPECT_EQ(f.u16(destination + 8 * i + 6), 0xBBBB);
    }
}

// ---- The network service registry ----------------------------------------------

std::vector<u32> entries(TranslatedFixture& f, u32 registry) {
    std::vector<u32> e;
    for (u32 i = 0; i < f.u32(registry + 12); ++i) e.push_back(f.u32(f.u32(registry + 4) + 4 * i));
    return e;
}

TEST_F(ObjectsTest, RegistryEntriesAndGrowth) {
    f.image32(0x627FFC, {kDeleter});  // the registry's deleting destructor
    const u32 registry = f.run(0x438C60, 0, {}).eax;
    ASSERT_NE(registry, 0u);
    EXPECT_EQ(f.u32(0x85DEB0), registry);
    EXPECT_EQ(f.u32(registry), 0x627FFCu);
    EXPECT_EQ(f.u8(registry + 16), 0);
    EXPECT_EQ(f.run(0x438C60, 0, {}).eax, registry);
    EXPECT_EQ(entries(f, registry), std::vector<u32>{0x438CF0});
    EXPECT_EQ(f.u32(registry + 8), 1u);
    // A singleton getter of the set appends its clean-up, the list grows
    // (the fixture's logger, made for the other tests' logs, taken away).
    f.put32(0x85DEA8, 0);
    f.run(0x523F40, 0, {});
    EXPECT_EQ(entries(f, registry), (std::vector<u32>{0x438CF0, 0x523E60}));
    EXPECT_EQ(f.u32(registry + 8), 2u);
    // Closing: the object is made, the list stays.
    f.put32(0x85DEA8, 0);
    f.put8(registry + 16, 1);
    EXPECT_NE(f.run(0x523F40, 0, {}).eax, 0u);
    EXPECT_EQ(f.u32(registry + 12), 2u);
    // The clean-up destroys the registry through its slot 0; a second finds none.
    f.run(0x438CF0, 0, {});
    EXPECT_EQ(deleted, std::vector<u32>{registry});
    EXPECT_EQ(f.u32(0x85DEB0), 0u);
    f.run(0x438CF0, 0, {});
    EXPECT_EQ(deleted.size(), 1u);
    // A refused block: no registry, nothing registered.
    f.heap_end = f.heap_next;
    EXPECT_EQ(f.run(0x438C60, 0, {}).eax, 0u);
    EXPECT_EQ(f.u32(0x85DEB0), 0u);
}

TEST_F(ObjectsTest, PointerArrayGrowth) {
    struct Case {
        u32 capacity, count, request, grown;
    };
    const Case cases[] = {{4, 4, 1, 8}, {0, 0, 5, 5}, {0, 0, 1, 1}, {2, 1, 5, 7}};
    for (const Case& c : cases) {
        const u32 array = f.bump(12), data = f.bump(16);
        for (u32 i = 0; i < c.count; ++i) f.put32(data + 4 * i, 0x100 + i);
        f.put32(array, c.capacity ? data : 0);
        f.put32(array + 4, c.capacity);
        f.put32(array + 8, c.count);
        frees.clear();
        EXPECT_EQ(f.run(0x567C10, array, {c.request}).removed, 4u);
        EXPECT_EQ(f.u32(array + 4), c.grown);
        EXPECT_EQ(f.u32(array + 8), c.count);
        EXPECT_EQ(f.calls_to(kNetAlloc).back().args[0], 4 * c.grown);
        for (u32 i = 0; i < c.count; ++i) EXPECT_EQ(f.u32(f.u32(array) + 4 * i), 0x100 + i);
        EXPECT_EQ(frees, std::vector<u32>{c.capacity ? data : 0});
    }
    // Past 32 bits of bytes the growth is refused, not wrapped into a small
    // block.
    const u32 array = f.bump(12);
    f.put32(array + 4, 0x40000000);
    const auto allocations = f.calls_to(kNetAlloc).size();
    EXPECT_THROW(f.run(0x567C10, array, {1}), std::exception);
    EXPECT_EQ(f.calls_to(kNetAlloc).size(), allocations);
    EXPECT_EQ(f.u32(array + 4), 0x40000000u);
}

}  // namespace netlib_objects_tests
}  // namespace velora::test
