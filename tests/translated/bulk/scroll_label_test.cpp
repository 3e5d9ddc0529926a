// The scroll-text label's constructor and text comparison.
#include <string>

#include "frontend_fixture.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

// Runs two routines on guest memory that each case fills first. The one at 0x570AC0 must return
// its object pointer and change nothing; the one at 0x4EDDB0 compares the text 0x24 bytes into a
// 140-byte label with a string passed as its one argument. Both tests read the label bytes before
// and after, so a stray store into them fails.
constexpr std::uint32_t kLabels = 0x0B000000, kString = 0x0B001000;

TEST_F(FrontendTest, LabelConstructorWritesNothing) {
    f.block(kLabels, 0x400);
    // The multiplier 7 is odd, so 256 neighbouring bytes all differ: offset 37 holds 259 - 256 =
    // 3.
    for (std::uint32_t o = 0; o < 560; ++o) f.put8(kLabels + o, static_cast<std::uint8_t>(o * 7));
    const auto before = f.read(kLabels, 560);
    for (std::uint32_t i = 0; i < 4; ++i) {
        const auto r = f.run(0x570AC0, kLabels + 140 * i, {});
        EXPECT_EQ(r.eax, kLabels + 140 * i);
        EXPECT_EQ(r.removed, 0u);
    }
    EXPECT_EQ(f.read(kLabels, 560), before);
    EXPECT_TRUE(f.calls.empty());
}

TEST_F(FrontendTest, LabelTextComparison) {
    f.block(kLabels, 0x400);
    f.block(kString, 0x100);
    const struct {
        std::string label, string;
        // Exactly -1, 0 or 1. Bytes compare unsigned: 0xE9 ranks above 0x41, though as a signed
        // char it would be negative.
        std::int32_t result;
    } cases[] = {{"abc", "abc", 0},   {"abc", "abd", -1}, {"abc", "ab", 1},   {"", "", 0},
                 {"", "x", -1},       {"a\xE9", "a\x41", 1}, {"HOST", "HOSTS", -1}, {"same text!", "same text!", 0}};
    for (const auto& c : cases) {
        // The writes below carry no terminator, so these zeros end the text and wipe the previous
        // case's longer one.
        for (std::uint32_t i = 0; i < 100; ++i) f.put8(kLabels + 0x24 + i, 0);
        for (std::uint32_t i = 0; i < 0x100; ++i) f.put8(kString + i, 0);
        f.write(kLabels + 0x24, std::vector<std::uint8_t>(c.label.begin(), c.label.end()));
        f.write(kString, std::vector<std::uint8_t>(c.string.begin(), c.string.end()));
        const auto before = f.read(kLabels, 140);
        const auto r = f.run(0x4EDDB0, kLabels, {kString});
        EXPECT_EQ(static_cast<std::int32_t>(r.eax), c.result) << c.label << " / " << c.string;
        EXPECT_EQ(r.removed, 4u);
        EXPECT_EQ(f.read(kLabels, 140), before);
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
