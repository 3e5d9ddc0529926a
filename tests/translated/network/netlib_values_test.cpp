// The library's random source and its small records: the shared object and
// its clean-up registration, the system's random bytes, the 32-bit number;
// the identifier copy and compare, the request service objects and the
// one-word accessors.
#include "netlib_client_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {

constexpr std::uint32_t kRegistry = kNetObjects + 0x1800;

// The random-bytes import with a recorded draw sequence instead of the
// host's device.
struct RandomImport {
    std::vector<std::uint32_t> counts, providers;
    std::uint8_t next = 0x10;
};
RandomImport* g_random = nullptr;

void recorded_draw(vlrx86::Cpu& cpu, std::uint32_t provider, std::uint32_t buffer, std::uint32_t count) {
    g_random->providers.push_back(provider);
    g_random->counts.push_back(count);
    for (std::uint32_t i = 0; i < count; ++i) vlrx86::wr8(cpu, buffer + i, g_random->next++);
}

class ValuesTest : public ClientFixture {
protected:
    RandomImport random;
    void SetUp() override {
        ClientFixture::SetUp();
        g_random = &random;
        random_bytes_use(f, &recorded_draw);  // maps the client and provider words
        f.put32(0x85DED8, 1);
        f.put32(0x85DEB0, kRegistry);  // the registry made already
        f.stand_in(0x570AC0, 0, [](TranslatedFixture&, const PcRaceCall& c) { return c.ecx; });
    }
    void TearDown() override { g_random = nullptr; }
    std::uint32_t registered() { return f.u32(kRegistry + 12); }
};

TEST_F(ValuesTest, SharedRandomSource) {
    const std::uint32_t first = f.run(0x5242D0, 0, {}).eax;
    EXPECT_NE(first, 0u);
    EXPECT_EQ(f.u32(0x85DEB8), first);
    EXPECT_EQ(f.run(0x5242D0, 0, {}).eax, first);
    ASSERT_EQ(registered(), 1u);
    EXPECT_EQ(f.u32(f.u32(kRegistry + 4)), 0x5241D0u);
    // The clean-up frees the object; a new request makes and registers again.
    frees.clear();
    f.run(0x5241D0, 0, {});
    EXPECT_EQ(frees, std::vector<std::uint32_t>{first});
    EXPECT_EQ(f.u32(0x85DEB8), 0u);
    f.run(0x5241D0, 0, {});
    EXPECT_EQ(frees.size(), 1u);
    EXPECT_NE(f.run(0x5242D0, 0, {}).eax, 0u);
    EXPECT_EQ(registered(), 2u);
    // A closed registry: a new object, no registration.
    f.run(0x5241D0, 0, {});
    f.put8(kRegistry + 16, 1);
    EXPECT_NE(f.run(0x5242D0, 0, {}).eax, 0u);
    EXPECT_EQ(registered(), 2u);
    // No registry (its block refused): the object is made, nothing joins.
    f.run(0x5241D0, 0, {});
    f.put32(0x85DEB0, 0);
    f.stand_in(kNetAlloc, 0, [](TranslatedFixture& x, const PcRaceCall& c) { return c.args[0] == 20 ? 0u : x.bump(c.args[0]); });
    EXPECT_NE(f.run(0x5242D0, 0, {}).eax, 0u);
    // A refused block: 0 stored and answered.
    f.run(0x5241D0, 0, {});
    f.heap_end = f.heap_next;
    EXPECT_EQ(f.run(0x5242D0, 0, {}).eax, 0u);
    EXPECT_EQ(f.u32(0x85DEB8), 0u);
}

TEST_F(ValuesTest, RandomBytesAndNumbers) {
    const std::uint32_t buffer = f.bump(16);
    f.put32(buffer, 0x77777777);
    const auto drawn = test_support::GuestDiff::writable(f.memory);
    auto r = f.run(0x525A10, 0, {buffer, 3});
    EXPECT_EQ(r.removed, 8u);
    EXPECT_EQ(r.eax, 1u);
    EXPECT_TRUE(drawn.wrote(test_support::GuestWrites().bytes(buffer, {0x10, 0x11, 0x12})));
    // No bytes: the system is asked for 0 and nothing changes.
    const auto none = test_support::GuestDiff::writable(f.memory);
    r = f.run(0x525A10, 0, {buffer, 0});
    EXPECT_TRUE(none.wrote(test_support::GuestWrites()));
    // The first byte drawn is not used; the second is the most significant
    // and the low byte stays 0.
    r = f.run(0x525A30, 0, {});
    EXPECT_EQ(r.removed, 0u);
    EXPECT_EQ(r.eax, 0x14151600u);
    EXPECT_EQ(random.counts, (std::vector<std::uint32_t>{3, 0, 4}));
    EXPECT_EQ(random.providers, (std::vector<std::uint32_t>{1, 1, 1}));
    EXPECT_EQ(f.run(0x534A70, 0, {buffer, 2}).eax, 1u);
}

TEST_F(ValuesTest, IdentifiersAndRecords) {
    f.block(0x7DCBC8, 8);
    f.block(0x989328, 8);
    const struct {
        std::uint32_t a0, a1, b0, b1, equal;
    } ids[] = {{0x01010101, 0x01010101, 0x01010101, 0x01010101, 1},
               {5, 6, 5, 7, 0},
               {5, 6, 4, 6, 0},
               {0xFFFFFFFF, 0, 0xFFFFFFFF, 0, 1}};
    for (const auto& c : ids) {
        f.put32(0x7DCBC8, c.a0);
        f.put32(0x7DCBCC, c.a1);
        f.put32(0x989328, c.b0);
        f.put32(0x98932C, c.b1);
        const auto r = f.run(0x524100, 0x7DCBC8, {0x989328});
        EXPECT_EQ(r.removed, 4u);
        EXPECT_EQ(r.eax, c.equal) << c.a1 << "/" << c.b1;
    }
    // A copy holds exactly the source's eight bytes.
    const std::uint32_t copy = f.bump(8);
    // Two distinct source words, and the copy filled with another pattern,
    // so a swapped word or one left at the blocks' default shows.
    f.put32(0x7DCBC8, 0x1E2D3C4B);
    f.put32(0x7DCBCC, 0x5A697887);
    f.put32(copy, 0xA5A5A5A5);
    f.put32(copy + 4, 0xCCCCCCCC);
    const auto copied = test_support::GuestDiff::writable(f.memory);
    auto r = f.run(0x5240D0, copy, {0x7DCBC8});
    EXPECT_EQ(r.eax, copy);
    EXPECT_TRUE(copied.wrote(test_support::GuestWrites().u32(copy, 0x1E2D3C4B).u32(copy + 4, 0x5A697887)));

    const std::uint32_t o = f.bump(16);
    const struct {
        std::uint32_t address, first, second;
    } services[] = {{0x52B200, 0xC4A, 0}, {0x52E2B0, 0, 0xC4A}, {0x52ABA0, 0x5EED, 0xC4A}};
    for (const auto& c : services) {
        f.put32(o, 0x5EED);
        f.put32(o + 4, 0x5EED);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        r = f.run(c.address, o, {0xC4A});
        EXPECT_EQ(r.removed, 4u);
        EXPECT_EQ(r.eax, o);
        // The handle's constructor leaves its first word as it was.
        test_support::GuestWrites w;
        if (c.first != 0x5EED) w.u32(o, c.first);
        w.u32(o + 4, c.second);
        EXPECT_TRUE(diff.wrote(w)) << std::hex << c.address;
    }
    // Bytes and words at +8, +0x1C and +0x24.
    f.put32(o + 8, 0x11223344);
    const auto byte_set = test_support::GuestDiff::writable(f.memory);
    r = f.run(0x525F20, o, {0x1FF}, 0xABCDEF00);
    EXPECT_EQ(r.removed, 4u);
    EXPECT_EQ(r.eax, 0xABCDEFFFu);
    EXPECT_TRUE(byte_set.wrote(test_support::GuestWrites().u8(o + 8, 0xFF)));
    r = f.run(0x525F30, o, {}, 0x12345600);
    EXPECT_EQ(r.eax, 0x123456FFu);
    EXPECT_EQ(f.run(0x564C90, o, {}).eax, 0x112233FFu);
    f.put32(o + 0x1C, 0xD16E57);
    EXPECT_EQ(f.run(0x524370, o, {}).eax, 0xD16E57u);
    const std::uint32_t endpoint = f.bump(40);
    f.put32(endpoint + 0x24, 7);
    EXPECT_EQ(f.run(0x564D90, endpoint, {}).eax, 7u);
}

}  // namespace
}  // namespace velora::test
