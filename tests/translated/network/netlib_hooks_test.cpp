// Memory hooks, core set-up, counted references and the byte arrays.
#include "network_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {

constexpr std::uint32_t kWords[] = {0x85DE8C, 0x85DE90, 0x85DE94, 0x85DE98, 0x85DE9C, 0x85DEA0};

TEST_F(NetworkTest, CoreSetUpInstallsOnceAndAFlagOfZeroStillCloses) {
    const std::uint32_t installed[] = {0x525150, 0x525170, 0x5251E0, 0x525240, 0x525270, 0x5252D0};
    struct Case {
        std::uint32_t first, second;
        bool hooks;
    };
    for (const Case c : {Case{1, 1, true}, Case{0, 1, false}}) {
        for (const std::uint32_t w : kWords) f.put32(w, 0);
        f.put8(0x85DEB4, 0);
        // The bytes beside the flag filled, so a flag stored wider shows.
        for (std::uint32_t b = 0x85DEB5; b < 0x85DEB8; ++b) f.put8(b, 0xA5);
        logs.clear();
        const auto first = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x525340, 0, {c.first}).removed, 0u);
        test_support::GuestWrites installs;
        if (c.hooks)
            for (int i = 0; i < 6; ++i) installs.u32(kWords[i], installed[i]);
        EXPECT_TRUE(first.wrote(installs.u8(0x85DEB4, 1))) << c.first;
        EXPECT_TRUE(logs.empty());
        // Installed already: the second run only logs.
        const auto second = test_support::GuestDiff::writable(f.memory);
        f.run(0x525340, 0, {c.second});
        EXPECT_TRUE(second.wrote(test_support::GuestWrites())) << c.first;
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_EQ(logs[0].site[0], 0x5EACFCu);
        EXPECT_EQ(logs[0].site[2], 59u);
        EXPECT_EQ(logs[0].text, 0x5EAD34u);
        EXPECT_EQ(logs[0].format, 0x5EAD3Cu);
    }
    // A setter after set-up replaces the hook and answers what it stored.
    const std::uint32_t setters[] = {0x523170, 0x523180, 0x523190, 0x5231A0, 0x5231B0, 0x5231C0};
    for (int i = 0; i < 6; ++i) {
        const auto set = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(setters[i], 0, {0xABC0u + i}).eax, 0xABC0u + i);
        EXPECT_TRUE(set.wrote(test_support::GuestWrites().u32(kWords[i], 0xABC0u + i))) << i;
    }
}

TEST_F(NetworkTest, DroppingAReferenceDeletesOnlyAtTheLast) {
    const auto none = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x5230D0, 0, {0}).removed, 4u);
    EXPECT_TRUE(none.wrote(test_support::GuestWrites()));
    EXPECT_TRUE(deleted.empty());
    const std::uint32_t o = counted(2);
    // The words behind the count filled, so a count stored wider shows.
    f.put32(o + 8, 0xA5A5A5A5);
    f.put32(o + 12, 0xCCCCCCCC);
    const auto dropped = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x5230D0, 0, {o}).removed, 4u);
    EXPECT_TRUE(dropped.wrote(test_support::GuestWrites().u32(o + 4, 1)));
    EXPECT_TRUE(deleted.empty());
    EXPECT_EQ(f.run(0x5230D0, 0, {o}).removed, 4u);
    EXPECT_EQ(deleted, std::vector<std::uint32_t>{o});
}

TEST_F(NetworkTest, PassingAReferenceToTwoSlots) {
    // Slots 3 and 1 of the receiver, each taking its argument; the test
    // stands them in at two routines of the set that remove one word.
    struct Seen {
        std::uint32_t slot, arg, refs;
    };
    std::vector<Seen> seen;
    for (const std::uint32_t slot : {0x524D40u, 0x524F00u})
        f.stand_in(slot, 4, [&seen, slot](TranslatedFixture& x, const PcRaceCall& c) {
            seen.push_back({slot, c.args[0], c.args[0] != 0 ? x.u32(c.args[0] + 4) : 0});
            return 0u;
        });
    const std::uint32_t vtable = f.bump(16);
    f.put32(vtable + 4, 0x524F00);
    f.put32(vtable + 12, 0x524D40);
    const std::uint32_t receiver = f.bump(8);
    f.put32(receiver, vtable);
    struct Case {
        std::uint32_t refs;
        bool object;
    };
    for (const Case c : {Case{1, true}, Case{3, true}, Case{0, false}}) {
        seen.clear();
        deleted.clear();
        const std::uint32_t o = c.object ? counted(c.refs) : 0;
        const auto passed = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x5230F0, receiver, {o}).removed, 4u);
        // The count is the only guest word the hand-over leaves changed.
        test_support::GuestWrites w;
        if (c.object) w.u32(o + 4, c.refs + 1);
        EXPECT_TRUE(passed.wrote(w)) << c.refs;
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].slot, 0x524D40u);  // slot 3 first
        EXPECT_EQ(seen[1].slot, 0x524F00u);
        EXPECT_EQ(seen[0].arg, o);
        EXPECT_EQ(seen[1].arg, o);
        if (!c.object) continue;
        EXPECT_EQ(seen[0].refs, c.refs + 1);
        EXPECT_EQ(seen[1].refs, c.refs + 2);
        // Neither slot let its reference go: the count keeps them.
        EXPECT_EQ(f.u32(o + 4), c.refs + 1);
        EXPECT_TRUE(deleted.empty());
    }
}

TEST_F(NetworkTest, ByteArrayGrowthAndElementAccess) {
    const std::uint32_t array = kNetObjects + 0x40;
    struct Case {
        std::uint32_t capacity, count, wanted, grown;
    };
    for (const Case c : {Case{0, 0, 3, 3}, Case{8, 5, 3, 16}, Case{8, 8, 20, 28}, Case{0, 0, 0, 0}}) {
        const std::uint32_t old = c.capacity != 0 ? f.bump(c.capacity) : 0;
        // The old block's bytes past the count filled: they are not copied.
        for (std::uint32_t i = 0; i < c.capacity; ++i)
            f.put8(old + i, i < c.count ? static_cast<std::uint8_t>(0x40 + i) : 0xCC);
        f.put32(array, old);
        f.put32(array + 4, c.capacity);
        f.put32(array + 8, c.count);
        frees.clear();
        const std::uint32_t block = f.heap_next;  // the allocation's answer
        fill_block_to_come(block, c.grown);
        const auto grew = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x5232A0, array, {c.wanted}).removed, 4u);
        EXPECT_EQ(frees, std::vector<std::uint32_t>{old});
        // The new block holds the count's bytes; the count stays.
        test_support::GuestWrites w;
        w.u32(array, block);
        if (c.grown != c.capacity) w.u32(array + 4, c.grown);
        for (std::uint32_t i = 0; i < c.count; ++i) w.u8(block + i, static_cast<std::uint8_t>(0x40 + i));
        EXPECT_TRUE(grew.wrote(w)) << c.capacity << "+" << c.wanted;
    }
    // Element addresses: inside the count answered, past it logged and
    // refused, never answered.
    f.put32(array, 0x0C001000);
    f.put32(array + 8, 2);
    struct Access {
        std::uint32_t routine, size, site1;
    };
    for (const Access a : {Access{0x523240, 1, 0x5EA390}, Access{0x525540, 4, 0x5EAE30}}) {
        logs.clear();
        const auto r = f.run(a.routine, array, {1});
        EXPECT_EQ(r.eax, 0x0C001000u + a.size);
        EXPECT_EQ(r.removed, 4u);
        EXPECT_TRUE(logs.empty());
        EXPECT_THROW(f.run(a.routine, array, {2}), std::runtime_error);
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_EQ(logs[0].site[0], 0x5EA364u);
        EXPECT_EQ(logs[0].site[1], a.site1);
        EXPECT_EQ(logs[0].site[2], 80u);
        EXPECT_EQ(logs[0].site[3], 0x627E10u);
        EXPECT_EQ(logs[0].text, 0x6255D5u);
        EXPECT_EQ(logs[0].format, 0x5EA3E8u);
    }
}

}  // namespace
}  // namespace velora::test
