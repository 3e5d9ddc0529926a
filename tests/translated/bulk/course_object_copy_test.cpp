// The request manager's copy of the course object list of object work 0:
// the threshold, the cap of 250 entries, the marks of the empty and the end
// entries, the trailer 10,040 bytes into the block, and a refused allocation.
#include "request_manager_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace rm;

constexpr std::uint32_t kCopy = 0x481650, kLookup = 0x4F03E0;
constexpr std::uint32_t kWorks = 0x84D6CC;
constexpr std::uint32_t kThreshold = 0x628180, kEmptyValue = 0x5B4A24, kEndValue = 0x5B0060;
constexpr std::uint32_t kPushA = 0x440D10, kPushB = 0x440D50, kPopA = 0x440D30, kPopB = 0x440D70;
constexpr std::uint32_t kWork = 0x0C600000, kList = 0x0C610000;  // object work 0 and its list (300 entries)
constexpr std::uint32_t kOut = 0x0C600100;
constexpr float kThresholdValue = 0.5f, kEmpty = -1.0f, kEnd = 99.0f;
constexpr std::uint32_t kBlockBytes = 250 * 40 + 48, kTrailer = 251 * 40;

class CourseObjectCopyTest : public RequestManagerTest {
protected:
    void SetUp() override {
        RequestManagerTest::SetUp();
        f.image32(kThreshold, {f32(kThresholdValue)});
        f.image32(kEmptyValue, {f32(kEmpty)});
        f.image32(kEndValue, {f32(kEnd)});
        f.block(kWorks, 0x40);
        f.block(kWork, 0x200);
        f.block(kList, 300 * 40);
        f.put32(kWorks, kWork);
        f.put32(kWork, kList);
        for (const std::uint32_t a : {kPushA, kPushB, kPopA, kPopB}) f.stand_in(a, 0);
    }
    // Entries of the course object list: each word i of entry e is
    // 0x1000 x e + i, and the value at +4 is `values[e]`.
    void entries(const std::vector<float>& values) {
        for (std::uint32_t e = 0; e < values.size(); ++e) {
            for (std::uint32_t i = 0; i < 10; ++i) f.put32(kList + 40 * e + 4 * i, 0x1000 * e + i);
            putf(kList + 40 * e + 4, values[e]);
        }
    }
    std::uint32_t run_copy() {
        const auto r = f.run(kCopy, kManager, {kOut}, 0x5555);
        EXPECT_EQ(r.removed, 4u);
        return f.u32(kOut);
    }
    // The block as copied: `copied` entries from the list, the end mark
    // after them, the other 250 entries marked empty, the trailer.
    void expect_block(std::uint32_t block, std::uint32_t copied) {
        ASSERT_NE(block, 0u);
        EXPECT_GE(heap.size_of(block), kBlockBytes);
        EXPECT_EQ(field(kCopyCount), copied);
        EXPECT_EQ(field(kCopyCapacity), 250u);
        for (std::uint32_t e = 0; e < 251; ++e) {
            const std::uint32_t at = block + 40 * e;
            if (e < copied) {
                EXPECT_TRUE(f.read(at, 40) == f.read(kList + 40 * e, 40)) << e;
                continue;
            }
            // The spare entry 250 is marked only as the end of a full copy.
            EXPECT_EQ(fl(at + 4), e == copied ? kEnd : e == 250 ? 0.0f : kEmpty) << e;
            EXPECT_EQ(f.u32(at), 0u) << e;
        }
        EXPECT_EQ(f.u32(block + kTrailer), block);
        EXPECT_EQ(f.u32(block + kTrailer + 4), 0u);
        EXPECT_EQ(f.u32(kOut), block + kTrailer);
    }
};

TEST_F(CourseObjectCopyTest, CopiesTheLeadingEntriesNotBelowTheThreshold) {
    entries({1.0f, kThresholdValue, 0.75f, 0.4999f, 2.0f});
    const std::uint32_t trailer = run_copy();
    const std::uint32_t block = trailer - kTrailer;
    expect_block(block, 3);
    expect_log({{kPushA, kAnyEcx, {0}},
                {kPushB, kAnyEcx, {0}},
                {kMalloc, kAnyEcx, {kBlockBytes}},
                {kPopA, kAnyEcx, {}},
                {kPopB, kAnyEcx, {}}});
}

TEST_F(CourseObjectCopyTest, CountsFromNothingToTheCap) {
    struct Case {
        const char* what;
        std::vector<float> values;
        bool work;
        std::uint32_t copied;
    } cases[] = {
        {"first entry below", {0.25f, 1.0f}, true, 0},
        {"no object work 0", {1.0f, 1.0f}, false, 0},
        {"300 qualifying entries", std::vector<float>(300, 1.0f), true, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.put32(kWorks, c.work ? kWork : 0);
        entries(c.values);
        set_field(kCopyCount, 0x77);
        expect_block(run_copy() - kTrailer, c.copied);
    }
}

TEST_F(CourseObjectCopyTest, ARefusedAllocationWritesNothingAndGivesNoTrailer) {
    f.stand_in(kMalloc, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0u; });
    entries({1.0f, 1.0f, 0.0f});
    f.put32(kOut, 0xDDDD);
    f.put32(kOut + 4, 0xEEEE);  // a word beside the answer, which stays
    set_field(kCopyCount, 0x77);
    set_field(kCopyCapacity, 0x88);
    const auto refused = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(run_copy(), 0u);
    // The count and the capacity, and no trailer; not a byte elsewhere.
    EXPECT_TRUE(refused.wrote(test_support::GuestWrites()
                                  .u32(rm::field(kCopyCount), 2)
                                  .u32(rm::field(kCopyCapacity), 250)
                                  .u32(kOut, 0)));
    // The allocation states are restored all the same.
    EXPECT_EQ(f.calls_to(kPopA).size(), 1u);
    EXPECT_EQ(f.calls_to(kPopB).size(), 1u);
}

TEST_F(CourseObjectCopyTest, ObjectWorkLookupAndTheStub) {
    f.put32(kWorks + 8, 0);
    f.put32(kWorks + 12, kWork + 0x40);
    f.put32(kWork + 0x40, 0xFEED);
    for (const auto& [n, want] : {std::pair{0u, kList}, {2u, 0u}, {3u, 0xFEEDu}}) {
        const auto r = f.run(kLookup, 0, {n}, 0x5555);
        EXPECT_EQ(r.eax, want) << n;
        EXPECT_EQ(r.removed, 0u);
    }
    entries({1.0f, 0.0f});
    const auto r = f.run(0x46C380, 0x0BAD, {kOut});
    EXPECT_EQ(r.removed, 0u);
    expect_block(f.u32(kOut) - kTrailer, 1);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
