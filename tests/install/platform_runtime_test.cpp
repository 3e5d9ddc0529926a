// The native runtime's clock hooks, the embedded image ranges and
// relocatable blobs.
#include "bridge/bytes.h"
#include "install/embedded_exe_ranges.h"
#include "install/exe_image.h"
#include "install/native_runtime_platform.h"
#include "support/synthetic_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

using namespace velora::platform;

// A clock that moves only when told to, or when slept on.
struct FakeClock {
    std::uint64_t ticks = 0;
    std::uint64_t frequency = 1'000'000'000;
    bool sleeping_advances = true;
    bool keep_running = true;
    std::vector<std::uint64_t> sleeps;

    NativeRuntimePlatform platform() {
        NativeRuntimePlatform p;
        p.user = this;
        p.ticks = [](void* u) { return static_cast<FakeClock*>(u)->ticks; };
        p.frequency = [](void* u) { return static_cast<FakeClock*>(u)->frequency; };
        p.sleep_ns = [](void* u, std::uint64_t ns) {
            auto* c = static_cast<FakeClock*>(u);
            c->sleeps.push_back(ns);
            if (c->sleeping_advances && c->frequency)
                c->ticks += static_cast<std::uint64_t>((static_cast<unsigned __int128>(ns) * c->frequency +
                                                        999'999'999) / 1'000'000'000);
        };
        p.main_loop = [](void* u) { return static_cast<FakeClock*>(u)->keep_running; };
        return p;
    }
};

TEST(PlatformClock, ARecordThatIsNotReadyAnswersNeutralValues) {
    FakeClock clock;
    clock.ticks = 500;
    for (int missing = 0; missing < 4; ++missing) {
        SCOPED_TRACE(missing);
        NativeRuntimePlatform p = clock.platform();
        if (missing == 0) p.ticks = nullptr;
        if (missing == 1) p.frequency = nullptr;
        if (missing == 2) p.sleep_ns = nullptr;
        if (missing == 3) p.main_loop = nullptr;
        clock.keep_running = false;
        EXPECT_FALSE(runtime_platform_ready(p));
        runtime_platform_begin_frame(p);
        EXPECT_EQ(p.frame_start, 0u);
        EXPECT_EQ(runtime_platform_elapsed_ms(p), 0.0f);
        EXPECT_EQ(runtime_platform_clock_query(p, kClockSlotCounter), 0u);
        runtime_platform_wait_pc_guard(p);
        EXPECT_TRUE(runtime_platform_poll(p));
        EXPECT_EQ(p.guard_waits, 0u);
        EXPECT_EQ(p.polls, 0u);
    }
    EXPECT_TRUE(clock.sleeps.empty());
}

TEST(PlatformClock, ElapsedTimeAndClockQueries) {
    FakeClock clock;
    clock.ticks = 5'000'000'000;
    NativeRuntimePlatform p = clock.platform();
    runtime_platform_begin_frame(p);
    EXPECT_EQ(p.frame_start, 5'000'000'000u);
    EXPECT_EQ(p.cached_frequency, 1'000'000'000u);
    clock.ticks += 2'500'000;
    EXPECT_FLOAT_EQ(runtime_platform_elapsed_ms(p), 2.5f);

    EXPECT_EQ(runtime_platform_clock_query(p, 0x5960FC), clock.ticks);
    clock.frequency = 3'000'000;
    EXPECT_EQ(runtime_platform_clock_query(p, 0x596104), 3'000'000u);
    EXPECT_EQ(p.cached_frequency, 3'000'000u);
    for (std::uint32_t slot : {0u, 0x5960F8u, 0x5960FDu, 0x596100u, 0x596108u}) {
        EXPECT_EQ(runtime_platform_clock_query(p, slot), 0u) << std::hex << slot;
    }
}

TEST(PlatformClock, ZeroFrequencyGivesNoTimeAndNoWait) {
    FakeClock clock;
    clock.frequency = 0;
    NativeRuntimePlatform p = clock.platform();
    runtime_platform_begin_frame(p);
    clock.ticks = 1000;
    EXPECT_EQ(runtime_platform_elapsed_ms(p), 0.0f);
    runtime_platform_wait_pc_guard(p);
    EXPECT_EQ(p.guard_waits, 1u);
    EXPECT_TRUE(clock.sleeps.empty());
}

TEST(PlatformClock, GuardWaitKeepsOneSixtyThousandthOfASecond) {
    struct Case {
        const char* name;
        std::uint64_t frequency;
        std::uint64_t after_start;  // ticks since the frame start at the call
        bool sleeping_advances;
        std::vector<std::uint64_t> sleeps;
    };
    const std::vector<Case> cases = {
        {"early, nanosecond clock", 1'000'000'000, 10'000, true, {6'667}},
        {"exactly at the target", 1'000'000'000, 16'667, true, {}},
        // A late call must not take target - now as a huge unsigned wait.
        {"late", 1'000'000'000, 20'000, true, {}},
        {"very late", 1'000'000'000, 3'000'000'000'000, true, {}},
        // 3 MHz: the target is 50 ticks on; 40 to go is 13,333.3 ns, rounded up.
        {"coarse clock", 3'000'000, 10, true, {13'334}},
        // A clock that does not move while sleeping: the sleep, then up to
        // 64 yields.
        {"clock stands still", 1'000'000'000, 0, false, std::vector<std::uint64_t>(65, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        clock.frequency = c.frequency;
        clock.ticks = 123'456'789;
        clock.sleeping_advances = c.sleeping_advances;
        NativeRuntimePlatform p = clock.platform();
        runtime_platform_begin_frame(p);
        clock.ticks += c.after_start;
        runtime_platform_wait_pc_guard(p);
        std::vector<std::uint64_t> expected = c.sleeps;
        if (!c.sleeping_advances) expected[0] = 16'667;
        EXPECT_EQ(clock.sleeps, expected);
        EXPECT_EQ(p.guard_waits, 1u);
    }
}

TEST(PlatformClock, PollCountsAndAsksTheMainLoop) {
    FakeClock clock;
    NativeRuntimePlatform p = clock.platform();
    EXPECT_TRUE(runtime_platform_poll(p));
    clock.keep_running = false;
    EXPECT_FALSE(runtime_platform_poll(p));
    EXPECT_EQ(p.polls, 2u);
}

TEST(PlatformClock, SystemPlatformRunsOnTheSteadyClock) {
    NativeRuntimePlatform p = make_system_runtime_platform();
    ASSERT_TRUE(runtime_platform_ready(p));
    EXPECT_EQ(p.user, nullptr);
    EXPECT_EQ(runtime_platform_clock_query(p, kClockSlotFrequency), 1'000'000'000u);
    const std::uint64_t a = runtime_platform_clock_query(p, kClockSlotCounter);
    p.sleep_ns(p.user, 1'000'000);
    const std::uint64_t b = runtime_platform_clock_query(p, kClockSlotCounter);
    EXPECT_GE(b - a, 1'000'000u);
    EXPECT_TRUE(runtime_platform_poll(p));
    runtime_platform_begin_frame(p);
    runtime_platform_wait_pc_guard(p);
    EXPECT_GE(runtime_platform_elapsed_ms(p), 1.0f / 60.0f);
}

std::map<std::uint32_t, std::uint32_t> union_of(const std::vector<std::pair<std::uint32_t, std::uint64_t>>& ranges) {
    std::map<std::uint32_t, std::uint32_t> merged;  // start -> end
    std::vector<std::pair<std::uint32_t, std::uint64_t>> sorted = ranges;
    std::sort(sorted.begin(), sorted.end());
    std::uint32_t start = 0, end = 0;
    bool open = false;
    for (const auto& [a, n] : sorted) {
        const auto e = static_cast<std::uint32_t>(a + n);
        if (open && a <= end) {
            end = std::max(end, e);
            continue;
        }
        if (open) merged[start] = end;
        start = a;
        end = e;
        open = true;
    }
    if (open) merged[start] = end;
    return merged;
}

TEST(EmbeddedExeRanges, CoverTheSpanAndTheTenShortRanges) {
    std::vector<std::pair<std::uint32_t, std::uint64_t>> rows;
    for (const auto& row : EmbeddedExeRanges) rows.emplace_back(row.address, row.length);
    ASSERT_EQ(rows.size(), 109u);
    EXPECT_EQ(rows[0], (std::pair<std::uint32_t, std::uint64_t>{0x5C5200, 0x1200}));
    EXPECT_EQ(rows[1], (std::pair<std::uint32_t, std::uint64_t>{0x5A4600, 0x2B00}));
    EXPECT_EQ(rows[2], (std::pair<std::uint32_t, std::uint64_t>{0x638DF0, 0x180}));
    EXPECT_EQ(rows[3], (std::pair<std::uint32_t, std::uint64_t>{0x5A7780, 0xB0}));
    const std::map<std::uint32_t, std::uint32_t> expected = {
        {0x596000, 0x780100}, {0x7F1930, 0x7F1940}, {0x830B00, 0x830E00}, {0x836000, 0x836300},
        {0x850B00, 0x850B40}, {0x85AF00, 0x85B400}, {0x85DE00, 0x85E000}, {0x85EB00, 0x85EC00},
        {0x85F000, 0x85F100}, {0x85FA40, 0x85FA60}, {0x988D00, 0x98AC00},
    };
    EXPECT_EQ(union_of(rows), expected);
}

TEST(EmbeddedExeRanges, AreBoundToTheImageAtInstallation) {
    velora::test_support::ImageStateScope scope;
    // Rows an earlier image of this process bound must be bound again.
    for (auto& row : EmbeddedExeRanges) row.bytes = nullptr;
    ASSERT_TRUE(velora::test_support::install_default_synthetic_image());
    for (const auto& row : EmbeddedExeRanges) {
        EXPECT_EQ(row.bytes, exe_image_bytes(row.address, static_cast<std::uint32_t>(row.length)))
            << std::hex << row.address;
    }
    // Every byte lies inside the ranges that verification covers.
    const auto identity = velora::test_support::synthetic_identity(velora::test_support::SyntheticImage().bytes);
    for (const auto& row : EmbeddedExeRanges) {
        bool inside = false;
        for (const auto& r : identity.ranges) {
            inside |= row.address >= r.address && row.address + row.length <= std::uint64_t{r.address} + r.length;
        }
        EXPECT_TRUE(inside) << std::hex << row.address;
    }
}

std::vector<std::uint8_t> blob(std::uint32_t count, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& fixups,
                               std::size_t tail) {
    std::vector<std::uint8_t> b(8 + 8 * fixups.size() + tail, 0);
    auto put = [&](std::size_t at, std::uint32_t v) { velora::driving::Bytes::store32(b.data() + at, v); };
    put(0, 0xABCDEF01);
    put(4, count);
    for (std::size_t i = 0; i < fixups.size(); ++i) {
        put(8 + 8 * i, fixups[i].first);
        put(12 + 8 * i, fixups[i].second);
    }
    for (std::size_t i = 0; i < tail; ++i) b[8 + 8 * fixups.size() + i] = static_cast<std::uint8_t>(0xA0 + i);
    return b;
}

std::uint32_t word(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24));
}

TEST(RelocateBlob, AppliesFixUpsFromTheInputTable) {
    const auto none = blob(0, {}, 12);
    std::vector<std::uint8_t> out;
    ASSERT_TRUE(pc_relocate_blob(none, 0x30000000, out));
    EXPECT_EQ(out, none);

    // Blob of 40 bytes; the first fix-up rewrites the second one's offset
    // field in the copy, which must not change where the second one writes.
    const auto b = blob(2, {{16, 4}, {28, 40}}, 16);
    ASSERT_EQ(b.size(), 40u);
    ASSERT_TRUE(pc_relocate_blob(b, 0x30000000, out));
    EXPECT_EQ(word(out, 16), 0x30000004u);
    EXPECT_EQ(word(out, 28), 0x30000028u);
    EXPECT_EQ(word(out, 0), 0xABCDEF01u);
    EXPECT_EQ(out[27], b[27]);
    EXPECT_EQ(out[32], b[32]);

    // The placed value wraps like a guest address.
    ASSERT_TRUE(pc_relocate_blob(blob(1, {{16, 8}}, 8), 0xFFFFFFFC, out));
    EXPECT_EQ(word(out, 16), 4u);
}

TEST(RelocateBlob, RefusesWhatDoesNotFitAndLeavesTheOutputAlone) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> blob;
    };
    auto longer_count = blob(2, {{8, 0}}, 0);
    const std::vector<Case> cases = {
        {"shorter than the header", std::vector<std::uint8_t>(7, 0)},
        {"count past the end", longer_count},
        {"count near 2^32", blob(0xFFFFFFFF, {}, 64)},
        {"offset leaves three bytes", blob(1, {{21, 0}}, 8)},  // size 24
        {"offset past the end", blob(1, {{25, 0}}, 8)},
        {"offset near 2^32", blob(1, {{0xFFFFFFFE, 0}}, 8)},
        {"value past the end", blob(1, {{16, 25}}, 8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> out = {1, 2, 3};
        EXPECT_FALSE(pc_relocate_blob(c.blob, 0x30000000, out));
        EXPECT_EQ(out, (std::vector<std::uint8_t>{1, 2, 3}));
    }
    std::vector<std::uint8_t> untouched;
    EXPECT_FALSE(pc_relocate_blob(nullptr, 0, 0, untouched));
    // The limits themselves are inside.
    std::vector<std::uint8_t> out;
    EXPECT_TRUE(pc_relocate_blob(blob(1, {{20, 24}}, 8), 0x30000000, out));
    EXPECT_EQ(word(out, 20), 0x30000018u);
}

}  // namespace
