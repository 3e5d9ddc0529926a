// The routine frame: the call record it builds, its refusals, and the
// scratch stack's bounds and alignment.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "support/thrown.h"
#include "traffic/traffic_frame.h"

namespace {

using velora::platform::PcCallService;
using velora::platform::PcRaceCall;
using velora::platform::PcRaceContext;
using velora::platform::PcRaceMemory;
using velora::platform::traffic_module::T;
using velora::test_support::thrown;

// Echoes each call's count and ecx back as one number and records the call, so a test can check
// both the answer T passes on and the record it built. No guest memory is mapped here: the scratch
// tests only move T's scratch address and never touch the bytes behind it.
struct Frame {
    PcRaceMemory memory;
    std::array<std::uint8_t, 256> arena{};
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 4};
    std::vector<PcRaceCall> calls;
    PcRaceContext race{memory, stack, [this](const PcRaceCall& c) {
                           calls.push_back(c);
                           return c.count * 100 + c.ecx;
                       }};
};

TEST(TrafficFrame, CallTakesTwelveWordsAndRefusesThirteenBeforeTheService) {
    Frame f;
    T t(f.race);
    std::array<std::uint32_t, 13> words{};
    // Distinct values, so a dropped or swapped word shows in the comparison below.
    for (std::uint32_t i = 0; i < 13; ++i) words[i] = 0x1000 + i;
    // 12 words and ecx 7 give 12 * 100 + 7 = 1207.
    EXPECT_EQ(t.call(0x44C940, words.data(), 12, 7), 1207u);
    ASSERT_EQ(f.calls.size(), 1u);
    const PcRaceCall& c = f.calls[0];
    EXPECT_EQ(c.address, 0x44C940u);
    EXPECT_EQ(c.eax, 0u);
    EXPECT_EQ(c.ecx, 7u);
    EXPECT_EQ(c.count, 12u);
    for (std::uint32_t i = 0; i < 12; ++i) EXPECT_EQ(c.args[i], 0x1000 + i);

    EXPECT_EQ(thrown<std::logic_error>([&] { t.call(0x44C940, words.data(), 13); }),
              "race traffic: too many PC call arguments");
    EXPECT_EQ(f.calls.size(), 1u);

    // Words past the count are 0 whatever the caller's array holds.
    t.call(0x401000, {5, 6});
    EXPECT_EQ(f.calls[1].count, 2u);
    for (std::uint32_t i = 2; i < 12; ++i) EXPECT_EQ(f.calls[1].args[i], 0u);
}

TEST(TrafficFrame, CallWithoutAServiceIsRefused) {
    Frame f;
    f.race.service = PcCallService{};
    T t(f.race);
    EXPECT_EQ(thrown<std::logic_error>([&] { t.call(0x401000, {}); }), "race traffic: no service for PC call");
}

TEST(TrafficFrame, ScratchEndsExactlyAtItsFloor) {
    Frame f;
    {
        T t(f.race);
        EXPECT_EQ(t.scratch, 0x7FFC4000u);
        // 0x7FFC4000 - 0x4000 lands on the floor itself, which is still allowed; one byte more,
        // below, is refused.
        EXPECT_EQ(t.reserve(0x4000), 0x7FFC0000u);
    }
    {
        // A new T is needed because the reserve above used up all the scratch.
        T t(f.race);
        EXPECT_EQ(thrown<std::logic_error>([&] { t.reserve(0x4001); }), "race traffic: scratch stack overflow");
    }
    {
        // A frame that faulted low is not inherited: every frame starts full.
        T t(f.race);
        EXPECT_EQ(t.scratch, 0x7FFC4000u);
    }
}

TEST(TrafficFrame, AllocationsAreAlignedAndReturnOnRestore) {
    Frame f;
    T t(f.race);
    const std::uint32_t old = t.scratch;
    const std::uint32_t first = t.reserve(64);
    const std::uint32_t second = t.reserve(24);
    EXPECT_EQ(first, 0x7FFC3FC0u);
    // 0x7FFC3FC0 - 24 is 0x7FFC3FA8, rounded down to the 16-byte boundary 0x7FFC3FA0, so 24 bytes
    // use up 32.
    EXPECT_EQ(second, 0x7FFC3FA0u);
    EXPECT_EQ(second % 16, 0u);
    // Writing the saved address back releases both reservations at once, so the next 64 bytes land
    // where first did.
    t.scratch = old;
    EXPECT_EQ(t.reserve(64), first);
}

}  // namespace
