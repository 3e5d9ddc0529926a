// Arrays of counted references: the asserted element access, growth and
// shrinking with the references moved, removal by moving the last element,
// the copy into raw slots, and a refused block keeping the storage.
#include "netlib_records_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {

class CountedArraysTest : public RecordsFixture {
protected:
    std::uint32_t array = 0;
    bool refuse = false;
    void SetUp() override {
        RecordsFixture::SetUp();
        array = f.bump(12);
        f.stand_in(kNetAlloc, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
            return refuse ? 0u : x.bump(c.args[0]);
        });
    }
    // An array of capacity `capacity` holding the objects given (one
    // reference each).
    void fill(std::uint32_t capacity, const std::vector<std::uint32_t>& objects) {
        const std::uint32_t data = f.bump(4 * capacity + 4);
        for (std::size_t i = 0; i < objects.size(); ++i) f.put32(data + 4 * static_cast<std::uint32_t>(i), objects[i]);
        f.put32(array, data);
        f.put32(array + 4, capacity);
        f.put32(array + 8, static_cast<std::uint32_t>(objects.size()));
    }
    std::vector<std::uint32_t> elements() const {
        std::vector<std::uint32_t> e;
        for (std::uint32_t i = 0; i < f.u32(array + 8); ++i) e.push_back(f.u32(f.u32(array) + 4 * i));
        return e;
    }
    std::uint32_t capacity() const { return f.u32(array + 4); }
};

TEST_F(CountedArraysTest, ElementAccess) {
    const std::uint32_t a = counted(1);
    fill(2, {a});
    auto r = f.run(0x5283B0, array, {0});
    EXPECT_EQ(r.removed, 4u);
    EXPECT_EQ(r.eax, f.u32(array));
    // The count itself: one assertion line, and no address is handed out.
    EXPECT_THROW(f.run(0x5283B0, array, {1}), std::exception);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(std::vector<std::uint32_t>(logs[0].site, logs[0].site + 4),
              (std::vector<std::uint32_t>{0x5EA868, 0x5EB948, 104, 0x627E10}));
    EXPECT_EQ(logs[0].text, 0x6255D5u);
    EXPECT_EQ(logs[0].format, 0x627D5Cu);
}

TEST_F(CountedArraysTest, Growth) {
    // {0, 0, 0} by 1: 4 bytes, nothing copied, the old address 0 freed.
    auto r = f.run(0x52A130, array, {1});
    EXPECT_EQ(r.removed, 4u);
    EXPECT_EQ(capacity(), 1u);
    EXPECT_EQ(f.calls_to(kNetAlloc).back().args[0], 4u);
    EXPECT_EQ(frees, std::vector<std::uint32_t>{0});
    // The empty run of old references lets nothing go.
    EXPECT_TRUE(deleted.empty());
    // Capacity 4 by 10: 14; every object keeps one reference.
    const std::uint32_t a = counted(1), b = counted(1);
    fill(4, {a, b});
    const std::uint32_t old = f.u32(array);
    frees.clear();
    f.run(0x52A130, array, {10});
    EXPECT_EQ(capacity(), 14u);
    EXPECT_EQ(f.calls_to(kNetAlloc).back().args[0], 56u);
    EXPECT_EQ(elements(), (std::vector<std::uint32_t>{a, b}));
    EXPECT_EQ(refs(a), 1u);
    EXPECT_EQ(refs(b), 1u);
    EXPECT_TRUE(deleted.empty());
    EXPECT_EQ(frees, std::vector<std::uint32_t>{old});
    // 1, 2, 4, 8 from 1 by 1.
    fill(1, {a});
    for (std::uint32_t want : {2u, 4u, 8u}) {
        f.run(0x52A130, array, {1});
        EXPECT_EQ(capacity(), want);
    }
    // A refused block keeps the storage, the capacity, the references and
    // everything else.
    refuse = true;
    const auto kept = test_support::GuestDiff::writable(f.memory);
    f.run(0x52A130, array, {1});
    EXPECT_TRUE(kept.wrote(test_support::GuestWrites()));
    EXPECT_EQ(capacity(), 8u);
    EXPECT_EQ(elements(), std::vector<std::uint32_t>{a});
}

TEST_F(CountedArraysTest, Shrinking) {
    const struct {
        std::uint32_t capacity, count, request, want;
    } cases[] = {
        {16, 1, 5, 8},  {16, 1, 12, 4}, {8, 1, 0, 4},   {4, 0, 0, 2},
        {1, 0, 0, 1},   {8, 2, 0, 8},   {16, 4, 0, 16}, {16, 3, 100, 3},
    };
    for (const auto& c : cases) {
        std::vector<std::uint32_t> objects;
        for (std::uint32_t i = 0; i < c.count; ++i) objects.push_back(counted(1));
        fill(c.capacity, objects);
        const std::uint32_t old = f.u32(array);
        const std::size_t allocations = f.calls_to(kNetAlloc).size();
        EXPECT_EQ(f.run(0x52A190, array, {c.request}).removed, 4u);
        EXPECT_EQ(capacity(), c.want) << c.capacity << " " << c.count << " " << c.request;
        EXPECT_EQ(elements(), objects);
        for (std::uint32_t o : objects) EXPECT_EQ(refs(o), 1u);
        const bool moved = c.capacity > 4 * c.count;
        EXPECT_EQ(f.calls_to(kNetAlloc).size(), allocations + (moved ? 1 : 0));
        if (moved) {
            EXPECT_NE(f.u32(array), old);
        }
    }
    // Refused: nothing changes, anywhere.
    fill(16, {counted(1)});
    refuse = true;
    const auto kept = test_support::GuestDiff::writable(f.memory);
    f.run(0x52A190, array, {0});
    EXPECT_TRUE(kept.wrote(test_support::GuestWrites()));
    EXPECT_EQ(capacity(), 16u);
}

TEST_F(CountedArraysTest, Removal) {
    // A of A, B, C: C, B; A destroyed, C's count unchanged in the end.
    const std::uint32_t a = counted(1), b = counted(1), c = counted(1);
    fill(3, {a, b, c});
    auto r = f.run(0x52A9B0, array, {0});
    EXPECT_EQ(r.removed, 4u);
    EXPECT_EQ(elements(), (std::vector<std::uint32_t>{c, b}));
    EXPECT_EQ(deleted, std::vector<std::uint32_t>{a});
    EXPECT_EQ(refs(c), 1u);
    EXPECT_EQ(refs(b), 1u);
    // Past the count: nothing.
    f.run(0x52A9B0, array, {2});
    EXPECT_EQ(elements(), (std::vector<std::uint32_t>{c, b}));
    // The only element of capacity 1: count 0, a new block of capacity 1.
    deleted.clear();
    const std::uint32_t only = counted(2);
    fill(1, {only});
    const std::uint32_t old = f.u32(array);
    f.run(0x52A9B0, array, {0});
    EXPECT_EQ(f.u32(array + 8), 0u);
    EXPECT_EQ(capacity(), 1u);
    EXPECT_NE(f.u32(array), old);
    EXPECT_EQ(refs(only), 1u);  // another holder keeps it
    EXPECT_TRUE(deleted.empty());
    // Capacity 8: at count 3 it stays, at count 2 it becomes 4.
    fill(8, {counted(1), counted(1), counted(1)});
    f.run(0x52A9B0, array, {1});
    EXPECT_EQ(capacity(), 8u);
    f.run(0x52A9B0, array, {1});
    EXPECT_EQ(capacity(), 4u);
    EXPECT_EQ(f.u32(array + 8), 1u);
}

TEST_F(CountedArraysTest, CopyIntoRawSlots) {
    const std::uint32_t a = counted(1), b = counted(3);
    const std::uint32_t source = f.bump(12), destination = f.bump(12);
    f.put32(source, a);
    f.put32(source + 4, 0);
    f.put32(source + 8, b);
    auto r = f.run(0x5281F0, 0xBAD, {destination, source, 3});
    EXPECT_EQ(r.removed, 12u);
    EXPECT_EQ(r.eax, destination + 12);
    EXPECT_EQ(f.read(destination, 12), f.read(source, 12));
    EXPECT_EQ(refs(a), 2u);
    EXPECT_EQ(refs(b), 4u);
    EXPECT_EQ(f.run(0x5281F0, 0, {destination, source, 0}).eax, destination);
}

}  // namespace
}  // namespace velora::test
