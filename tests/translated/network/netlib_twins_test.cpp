// One table of cases for each pair of a native row of LAN play and its
// translation: the row runs on the started module's network memory, the
// translation through the fixture, and both must give the case's answer.
// The core cases are one list (netlib_core_cases.h), which the library's
// differential target starts from too.
#include "../../lan/lan_rig.h"
#include "lan_twins_module.h"
#include "netlib_core_cases.h"
#include "network_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {

using platform::lan::N;

struct Native {
    platform::lan::State& s = lan_test::started();
    N n{lan_test::context(), s};
    std::uint32_t text(const std::string& t) {
        const std::uint32_t at = s.heap->alloc(static_cast<std::uint32_t>(t.size()) + 1);
        for (std::size_t i = 0; i <= t.size(); ++i)
            s.memory.put8(at + static_cast<std::uint32_t>(i), i < t.size() ? t[i] : 0);
        return at;
    }
    std::uint32_t string(const std::string& t) {
        const std::uint32_t cell = s.heap->alloc(4);
        n.string_523d60(cell, text(t));
        return cell;
    }
};

struct StringCase {
    std::uint32_t length, capacity;
};
constexpr StringCase kStrings[] = {{1, 64}, {63, 64}, {64, 128}, {127, 128}};

TEST_F(NetworkTest, TwinCasesThroughTheTranslation) {
    f.image(0x619A34, {0, 0, 0, 0});
    f.image32(0x62806C, {bits(10.0f)});
    f.image32(0x7246B4, {0x7246B0});  // the empty string's word naming its character
    for (const StringCase c : kStrings) {
        const std::uint32_t h = f.u32(string(std::string(c.length, 'z')));
        EXPECT_EQ(f.u32(h - 8), c.length);
        EXPECT_EQ(f.u32(h - 4), c.capacity);
        EXPECT_EQ(f.u32(h - 12), 1u);
    }
    // The core cases, each on zeroed scratch; equality may free.
    f.put32(0x85DE90, kNetFreeHook);
    f.block(test_support::kTwinScratch, test_support::kTwinScratchSize);
    for (const test_support::TwinCase& c : netlib_core_cases::core_cases()) {
        for (std::uint32_t i = 0; i < test_support::kTwinScratchSize; ++i) f.put8(test_support::kTwinScratch + i, 0);
        std::vector<std::string> faults;
        auto call = [&](std::uint32_t routine, std::uint32_t self, const std::vector<std::uint32_t>& args,
                        std::uint32_t& result) {
            result = f.run(routine, self, args).eax;
            return true;
        };
        test_support::run_twin_case(c, test_support::kTwinScratch, f.memory, call, true, faults);
        for (const std::string& text : faults) ADD_FAILURE() << text;
    }
}

TEST(NetlibTwins, TwinCasesThroughTheNativeRows) {
    Native l;
    platform::PcRaceMemory& m = l.s.memory;
    for (const StringCase c : kStrings) {
        const std::uint32_t h = m.u32(l.string(std::string(c.length, 'z')));
        EXPECT_EQ(m.u32(h - 8), c.length);
        EXPECT_EQ(m.u32(h - 4), c.capacity);
        EXPECT_EQ(m.u32(h - 12), 1u);
    }
    for (const std::string& f : run_twins_on_module(netlib_core_cases::core_cases(), false)) ADD_FAILURE() << f;
}

// Core set-up with its flag, twice: the hook words after each run.
struct CoreCase {
    std::uint32_t first, second;
    bool hooks;
};
constexpr CoreCase kCores[] = {{1, 1, true}, {0, 1, false}};
constexpr std::uint32_t kHookWords[6] = {0x85DE8C, 0x85DE90, 0x85DE94, 0x85DE98, 0x85DE9C, 0x85DEA0};
constexpr std::uint32_t kInstalled[6] = {0x525150, 0x525170, 0x5251E0, 0x525240, 0x525270, 0x5252D0};

TEST_F(NetworkTest, TwinCoreSetUpAndEqualityThroughTheTranslation) {
    for (const CoreCase c : kCores) {
        for (const std::uint32_t w : kHookWords) f.put32(w, 0);
        // The ready byte clear, the bytes after it patterned so a wider
        // store shows.
        f.put32(0x85DEB4, 0xA5A5A500);
        const auto first = test_support::GuestDiff::writable(f.memory);
        f.run(0x525340, 0, {c.first});
        // The six hooks where asked for, and the ready byte: nothing else.
        test_support::GuestWrites installed;
        if (c.hooks)
            for (int i = 0; i < 6; ++i) installed.u32(kHookWords[i], kInstalled[i]);
        installed.u8(0x85DEB4, 1);
        EXPECT_TRUE(first.wrote(installed));
        // The second run only logs: no hook, nothing at all.
        const auto second = test_support::GuestDiff::writable(f.memory);
        f.run(0x525340, 0, {c.second});
        EXPECT_TRUE(second.wrote(test_support::GuestWrites()));
    }
}

TEST(NetlibTwins, TwinCoreSetUpAndEqualityThroughTheNativeRows) {
    Native l;
    platform::PcRaceMemory& m = l.s.memory;
    std::uint32_t saved[6];
    for (int i = 0; i < 6; ++i) saved[i] = m.u32(kHookWords[i]);
    const std::uint8_t ready = m.u8(0x85DEB4);
    for (const CoreCase c : kCores) {
        for (const std::uint32_t w : kHookWords) m.put32(w, 0);
        m.put8(0x85DEB4, 0);
        l.n.core_init_525340(c.first);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(m.u32(kHookWords[i]), c.hooks ? kInstalled[i] : 0u);
        EXPECT_EQ(m.u8(0x85DEB4), 1);
        // The second run only logs, and the log takes memory: where the
        // first left no hooks, the allocator's and the free routine's are put
        // back for it, the other four marked; none may change.
        if (!c.hooks) {
            for (int i = 2; i < 6; ++i) m.put32(kHookWords[i], 0x1000u + i);
            m.put32(0x85DE8C, saved[0]);
            m.put32(0x85DE90, saved[1]);
        }
        std::uint32_t before[6];
        for (int i = 0; i < 6; ++i) before[i] = m.u32(kHookWords[i]);
        l.n.core_init_525340(c.second);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(m.u32(kHookWords[i]), before[i]);
    }
    for (int i = 0; i < 6; ++i) m.put32(kHookWords[i], saved[i]);
    m.put8(0x85DEB4, ready);
}

// The native root replacement destroys the old tree through the translated
// channel destructor: the old root's name and bucket array go back to the
// heap, so the heap holds as many blocks after a replacement as before it.
TEST(NetlibTwins, TheNativeRootReplacementRunsTheTranslatedDestructor) {
    Native l;
    platform::PcRaceMemory& m = l.s.memory;
    const std::uint32_t logger = l.s.heap->alloc(8);
    m.put32(logger + 4, 0);
    const std::uint32_t first = l.text("first-root-name"), second = l.text("second");
    l.n.logger_root_523e80(logger, first);
    ASSERT_NE(m.u32(logger + 4), 0u);
    const std::size_t blocks = l.s.heap->allocated().size();
    EXPECT_NO_THROW(l.n.logger_root_523e80(logger, second));
    EXPECT_EQ(l.s.heap->allocated().size(), blocks);
    const std::uint32_t chars = m.u32(m.u32(logger + 4));
    std::string name;
    for (std::uint32_t i = 0; i < 16 && m.u8(chars + i) != 0; ++i) name.push_back(static_cast<char>(m.u8(chars + i)));
    EXPECT_EQ(name, "second");
}

}  // namespace
}  // namespace velora::test
