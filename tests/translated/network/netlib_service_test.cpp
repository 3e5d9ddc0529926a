// The service object's assignment, its two arrays' assignment and shrink,
// and the asserted element access, through the fixture: strings shared and
// released by the set's own string routines, address records marked.
#include "network_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {

class ServiceTest : public NetworkTest {
protected:
    std::vector<std::uint32_t> allocations;
    void SetUp() override {
        NetworkTest::SetUp();
        f.stand_in(kNetAlloc, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
            allocations.push_back(c.args[0]);
            return x.fresh(c.args[0]);
        });
        // The run copies run in the set, each in an exception frame of the
        // thread's chain; an address record copy first makes its target
        // invalid.
        f.module.tib = kNetTib;
        f.block(kNetTib, 64);
        f.put32(kNetTib, kNetEndOfChain);
        f.stand_in(0x534A20, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            x.put32(c.ecx, 0xFF00FF00);
            return c.ecx;
        });
        f.stand_in(0x4943D0, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
            for (std::uint32_t i = 0; i < x.u32(c.ecx + 8); ++i) x.put32(x.u32(c.ecx) + 4 * i, 0xDEADBEEF);
            frees.push_back(x.u32(c.ecx));
            for (std::uint32_t i = 0; i < 12; i += 4) x.put32(c.ecx + i, 0);
            return 0u;
        });
    }
    // An array of `capacity` slots holding counted strings of these texts.
    std::uint32_t names(std::uint32_t capacity, const std::vector<std::string>& texts) {
        const std::uint32_t array = f.bump(12), data = capacity ? f.bump(4 * capacity) : 0;
        for (std::size_t i = 0; i < texts.size(); ++i) f.put32(data + 4 * static_cast<std::uint32_t>(i), f.u32(string(texts[i])));
        f.put32(array, data);
        f.put32(array + 4, capacity);
        f.put32(array + 8, static_cast<std::uint32_t>(texts.size()));
        return array;
    }
    std::uint32_t refs(std::uint32_t array, std::uint32_t i) { return f.u32(f.u32(f.u32(array) + 4 * i) - 12); }
    std::string name(std::uint32_t array, std::uint32_t i) { return guest_text(f.u32(f.u32(array) + 4 * i)); }
};

struct NamesCase {
    const char* what;
    std::uint32_t capacity;
    std::vector<std::string> held;
    std::uint32_t source_capacity;
    std::vector<std::string> source;
    std::uint32_t capacity_after;
    std::vector<std::uint32_t> allocated;  // bytes asked, in order
};

TEST_F(ServiceTest, HostNameAssignmentCases) {
    const NamesCase cases[] = {
        {"into an empty array: the source's capacity", 0, {}, 6, {"a", "b", "c", "d"}, 6, {24}},
        {"fewer held with room: assigned, then the rest copied", 4, {"x"}, 4, {"a", "b", "c"}, 4, {}},
        {"one over five of eight: assigned, four released, halved", 8, {"v", "w", "x", "y", "z"}, 2, {"a"}, 4, {16}},
        {"empty over one of one: a new block of the same size", 1, {"z"}, 1, {}, 1, {4}},
        {"two over two of four: kept", 4, {"y", "z"}, 4, {"a", "b"}, 4, {}},
    };
    for (const NamesCase& c : cases) {
        const std::uint32_t dst = names(c.capacity, c.held), src = names(c.source_capacity, c.source);
        std::vector<std::uint32_t> held_strings;
        for (std::uint32_t i = 0; i < c.held.size(); ++i) held_strings.push_back(f.u32(f.u32(dst) + 4 * i));
        allocations.clear();
        const auto r = f.run(0x530470, dst, {src});
        EXPECT_EQ(r.removed, 4u) << c.what;
        EXPECT_EQ(f.u32(dst + 4), c.capacity_after) << c.what;
        EXPECT_EQ(f.u32(dst + 8), c.source.size()) << c.what;
        EXPECT_EQ(allocations, c.allocated) << c.what;
        for (std::uint32_t i = 0; i < c.source.size(); ++i) {
            EXPECT_EQ(name(dst, i), c.source[i]) << c.what;
            EXPECT_EQ(f.u32(f.u32(dst) + 4 * i), f.u32(f.u32(src) + 4 * i)) << c.what << ": shared";
            EXPECT_EQ(refs(dst, i), 2u) << c.what;
        }
        // Every string the destination held was let go: a count of 0 means
        // its block went back.
        for (const std::uint32_t chars : held_strings) EXPECT_EQ(f.u32(chars - 12), 0u) << c.what;
    }
    // Itself: nothing changes, nothing is allocated.
    const std::uint32_t same = names(2, {"a", "b"});
    allocations.clear();
    f.run(0x530470, same, {same});
    EXPECT_TRUE(allocations.empty());
    EXPECT_EQ(refs(same, 0), 1u);
    EXPECT_EQ(f.u32(same + 8), 2u);
}

TEST_F(ServiceTest, AddressAssignmentAndShrinkCases) {
    auto addresses = [&](std::uint32_t capacity, const std::vector<std::uint32_t>& words) {
        const std::uint32_t array = f.bump(12), data = f.bump(4 * std::max<std::uint32_t>(capacity, 1));
        for (std::size_t i = 0; i < words.size(); ++i) f.put32(data + 4 * static_cast<std::uint32_t>(i), words[i]);
        f.put32(array, data);
        f.put32(array + 4, capacity);
        f.put32(array + 8, static_cast<std::uint32_t>(words.size()));
        return array;
    };
    // One over five of eight: the four past the count marked, then halved
    // into a new block, the old one freed.
    const std::uint32_t dst = addresses(8, {1, 2, 3, 4, 5}), src = addresses(1, {0x0A00000A});
    const std::uint32_t old = f.u32(dst);
    frees.clear();
    f.run(0x5306F0, dst, {src});
    EXPECT_EQ(f.u32(dst + 4), 4u);
    EXPECT_EQ(f.u32(dst + 8), 1u);
    EXPECT_EQ(f.u32(f.u32(dst)), 0x0A00000Au);
    EXPECT_NE(f.u32(dst), old);
    for (std::uint32_t i = 0; i < 5; ++i) EXPECT_EQ(f.u32(old + 4 * i), 0xDEADBEEFu) << i;
    EXPECT_EQ(frees, std::vector<std::uint32_t>{old});
    // Into one too small: released whole, a block of the source's capacity.
    const std::uint32_t small = addresses(1, {7}), big = addresses(5, {1, 2, 3});
    f.run(0x5306F0, small, {big});
    EXPECT_EQ(f.u32(small + 4), 5u);
    EXPECT_EQ(f.u32(small + 8), 3u);
    EXPECT_EQ(f.u32(f.u32(small) + 8), 3u);

    // Shrink on its own: only below a quarter full, the larger of half the
    // capacity and min(n, the free slots).
    struct Shrink {
        std::uint32_t capacity, count, n, after;
    };
    for (const Shrink c : {Shrink{9, 2, 0, 5}, Shrink{8, 2, 0, 8}, Shrink{16, 1, 12, 4}, Shrink{16, 3, 100, 3},
                           Shrink{0, 0, 0, 0}}) {
        const std::uint32_t a = addresses(c.capacity, std::vector<std::uint32_t>(c.count, 0x42));
        const std::uint32_t old = f.u32(a), block = f.heap_next;
        fill_block_to_come(block, 4 * c.after);
        const auto shrunk = test_support::GuestDiff::writable(f.memory);
        f.run(0x530570, a, {c.n});
        // A shrink moves the count's records into a new block and marks the
        // old ones; the slots past the count are left; no shrink, no write.
        test_support::GuestWrites w;
        if (c.after != c.capacity) {
            w.u32(a, block).u32(a + 4, c.after);
            for (std::uint32_t i = 0; i < c.count; ++i) w.u32(block + 4 * i, 0x42).u32(old + 4 * i, 0xDEADBEEF);
        }
        EXPECT_TRUE(shrunk.wrote(w)) << c.capacity << " " << c.count << " " << c.n;
    }
}

TEST_F(ServiceTest, ElementAccessReportsAndRefusesPastTheCount) {
    struct Member {
        std::uint32_t routine, place, line;
    };
    for (const Member m : {Member{0x52FC70, 0x5EC4A0, 104}, Member{0x52FDF0, 0x5EC580, 112},
                           Member{0x52FE50, 0x5EC5E0, 112}}) {
        logs.clear();
        const std::uint32_t array = names(4, {"a", "b"});
        const auto r = f.run(m.routine, array, {1});
        EXPECT_EQ(r.eax, f.u32(array) + 4);
        EXPECT_EQ(r.removed, 4u);
        EXPECT_TRUE(logs.empty());
        EXPECT_THROW(f.run(m.routine, array, {2}), std::runtime_error);
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_EQ(logs[0].site[0], 0x5EA868u);
        EXPECT_EQ(logs[0].site[1], m.place);
        EXPECT_EQ(logs[0].site[2], m.line);
        EXPECT_EQ(logs[0].site[3], 0x627E10u);
        EXPECT_EQ(logs[0].text, 0x6255D5u);
        EXPECT_EQ(logs[0].format, 0x627D5Cu);
    }
}

TEST_F(ServiceTest, ServiceObjectAssignmentCopiesFieldByField) {
    const std::uint32_t dst = f.bump(40), src = f.bump(40);
    for (std::uint32_t i = 0; i < 40; i += 4) f.put32(dst + i, 0);
    f.put8(dst + 1, 0x5A);
    f.put8(src, 1);
    f.put8(src + 1, 0x77);
    f.memory.put16(src + 2, 3074);
    f.put32(src + 4, 0x0B001234);
    const std::uint32_t hosts = names(4, {"one", "two"});
    for (std::uint32_t i = 0; i < 12; i += 4) f.put32(src + 8 + i, f.u32(hosts + i));
    f.memory.put16(src + 20, 3075);
    const std::uint32_t list = f.bump(8);
    f.put32(list, 0x0100007F);
    f.put32(src + 24, list);
    f.put32(src + 28, 2);
    f.put32(src + 32, 1);
    f.put32(src + 36, bits(2.5f));
    // The names' and the addresses' new blocks, one after the other.
    const std::uint32_t names_block = f.heap_next, list_block = names_block + 16;
    fill_block_to_come(names_block, 32);
    const std::uint32_t one = f.u32(f.u32(hosts)), two = f.u32(f.u32(hosts) + 4);
    const auto assigned = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x5308A0, dst, {src});
    EXPECT_EQ(r.eax, dst);
    EXPECT_EQ(r.removed, 4u);
    // Field by field, the byte +1 not copied; each name shared (its count
    // up by one), the address record copied.
    EXPECT_TRUE(assigned.wrote(test_support::GuestWrites()
                                   .u8(dst, 1)
                                   .u16(dst + 2, 3074)
                                   .u32(dst + 4, 0x0B001234)
                                   .u32(dst + 8, names_block)
                                   .u32(dst + 12, 4)
                                   .u32(dst + 16, 2)
                                   .u16(dst + 20, 3075)
                                   .u32(dst + 24, list_block)
                                   .u32(dst + 28, 2)
                                   .u32(dst + 32, 1)
                                   .f32(dst + 36, 2.5f)
                                   .u32(names_block, one)
                                   .u32(names_block + 4, two)
                                   .u32(one - 12, 2)
                                   .u32(two - 12, 2)
                                   .u32(list_block, 0x0100007F)));
    EXPECT_EQ(guest_text(two), "two");
}

}  // namespace
}  // namespace velora::test
