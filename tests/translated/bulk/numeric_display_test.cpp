// The numeric displays of UI resource records and the digit-string routine.
#include <cstdio>
#include <string>

#include "frontend_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

constexpr std::uint32_t kFormat = 0x5802DD, kImage = 0x42D280, kSprite = 0x429530, kPen = 0x42CC00;
constexpr std::uint32_t kRecord = 0x0B000000, kText = 0x0B001000;
constexpr std::uint32_t kWhite = 0xFFFFFFFF, kRed = 0xFFFF8080, kNone = 0xFFFFFFFF;
// Digit font 2's images: 0x300D0 + digit; its advance 9.
constexpr std::uint32_t kDigit0 = 0x300D0, kAdvance = 9;

class NumericTest : public FrontendTest {
protected:
    std::vector<std::string> formatted;

    void SetUp() override {
        f.block(kRecord, 0x100);
        f.block(kText, 0x40);
        f.block(0x7C24BC, 4);
        // Upper number's x and y offsets, "%03d", the mile factor.
        f.image32(0x5B032C, {f32(-30.0f), f32(-20.0f), 0x64333025, 0, f32(0.625f)});
        f.image32(0x62806C, {f32(1.0f)});
        f.image32(0x64B26C, {40, 7, static_cast<std::uint32_t>(-3)});  // label distance, HUD x, HUD y
        f.image32(0x6281C8, {f32(320.0f), f32(240.0f)});
        f.image32(0x6282D4, {f32(16.5f)});
        std::vector<std::uint32_t> fonts(30);
        for (std::uint32_t d = 0; d < 10; ++d) fonts[20 + d] = kDigit0 + d;
        f.image32(0x688DE0, fonts);
        f.image32(0x5C6F28, {5, 6, kAdvance});
        f.stand_in(kFormat, 0, [this](TranslatedFixture& fx, const PcRaceCall& c) {
            EXPECT_EQ(c.args[1], 0x5B0334u);
            char out[32];
            const int n = std::snprintf(out, sizeof out, "%03d", static_cast<std::int32_t>(c.args[2]));
            for (int i = 0; i <= n; ++i) fx.put8(c.args[0] + static_cast<std::uint32_t>(i), static_cast<std::uint8_t>(out[i]));
            formatted.push_back(out);
            return static_cast<std::uint32_t>(n);
        });
        for (std::uint32_t a : {kImage, kSprite, kPen}) f.stand_in(a, 0);
        f.put32(kRecord + 0x08, 0);  // committed
        f.put32(kRecord + 0x04, kNone);
        place(10.0f, 20.0f);
    }
    void place(float x, float y) {
        f.put32(kRecord + 0x40, f32(x));
        f.put32(kRecord + 0x44, f32(y));
    }
    void display(std::uint32_t kind, std::int32_t value) {
        f.put32(kRecord + 0x24, kind);
        f.put32(kRecord, static_cast<std::uint32_t>(value));
        f.calls.clear();
        formatted.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x465AA0, kRecord, {});
        EXPECT_EQ(r.removed, 0u);
        // A display only draws: its text lies in its own frame.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "kind " << kind << " value " << value;
    }
    // The images of a digit text at (x, y), one advance apart; a sign moves
    // the text cursor back to x one advance lower.
    std::vector<Logged> digits(const std::string& text, std::int32_t x, std::int32_t y, float priority,
                               std::uint32_t colour) const {
        std::vector<Logged> out;
        std::int32_t pen = x;
        for (char c : text) {
            if (c >= '0' && c <= '9')
                out.push_back({kImage, kAnyEcx,
                               {kDigit0 + static_cast<std::uint32_t>(c - '0'), static_cast<std::uint32_t>(pen),
                                static_cast<std::uint32_t>(y), 0, f32(priority), colour}});
            else
                out.push_back({kPen, kAnyEcx, {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y) + kAdvance}});
            pen += static_cast<std::int32_t>(kAdvance);
        }
        return out;
    }
    std::vector<Logged> with_format(std::vector<Logged> draws) const {
        draws.insert(draws.begin(), Logged{kFormat, kAnyEcx, {}});
        return draws;
    }
};

// Positions: HUD offset (7, -3) + record (10, 20) + centre (320, 240).
TEST_F(NumericTest, KindOneAndNegativeValues) {
    display(1, 7);
    expect_log(with_format(digits("007", 337, 257, 5.0f, kWhite)));
    EXPECT_EQ(formatted, std::vector<std::string>{"007"});
    display(1, -5);
    expect_log(with_format(digits("-05", 337, 257, 5.0f, kWhite)));
}

TEST_F(NumericTest, SpeedInEitherUnit) {
    // Unit flag 0: factor 1.0, label 0x3003D; at x: 40 + 7 + 10 + 320.
    display(3, 123);
    auto want = with_format(digits("123", 337, 257, 5.0f, kRed));
    want.push_back({kImage, kAnyEcx, {0x3003D, 377, 257, 0, f32(5.0f), kRed}});
    expect_log(want);
    // Unit flag set: trunc(123 x 0.625) = 76, label 0x3003C; kind 4 in white.
    f.put32(0x7C24BC, 1);
    display(4, 123);
    want = with_format(digits("076", 337, 257, 5.0f, kWhite));
    want.push_back({kImage, kAnyEcx, {0x3003C, 377, 257, 0, f32(5.0f), kWhite}});
    expect_log(want);
}

TEST_F(NumericTest, KindTwoLayouts) {
    // One value, low: y = trunc((17 + 240) - 16.5) = 240.
    f.put32(kRecord + 0x04, 44);
    f.put32(kRecord + 0x28, 2);  // not 1: the one-value layout
    display(2, 9);
    expect_log(with_format(digits("009", 337, 240, 12.0f, kWhite)));
    // Two values with the marker: upper at (17 - 30, 17 - 20), lower at (-13, 240).
    f.put32(kRecord + 0x28, 1);
    display(2, 9);
    std::vector<Logged> want = {{kSprite, kAnyEcx, {0x460062, f32(180.0f), f32(-110.0f), 11, 0}}};
    for (const Logged& l : with_format(digits("009", -13, -3, 12.0f, kWhite))) want.push_back(l);
    for (const Logged& l : with_format(digits("044", -13, 240, 12.0f, kRed))) want.push_back(l);
    expect_log(want);
}

TEST_F(NumericTest, NothingDrawn) {
    display(0, 5);
    EXPECT_TRUE(f.calls.empty()) << "a sprite record";
    display(5, 5);
    expect_log({{kFormat, kAnyEcx, {}}});  // formatted, never drawn
    EXPECT_EQ(f.calls.size(), 1u);
    f.put32(kRecord + 0x08, kNone);
    for (std::uint32_t kind : {1u, 2u, 3u, 4u}) {
        display(kind, 5);
        EXPECT_TRUE(f.calls.empty()) << "not committed, kind " << kind;
    }
}

// The buffer holds "%03d" of any 32-bit value; values from -999,999 to
// 9,999,999 draw as they did in the game's 8 bytes.
TEST_F(NumericTest, WideValuesStayInTheirBuffer) {
    for (const std::int32_t v : {12345678, -999999, 9999999, INT32_MIN}) {
        display(1, v);
        char text[16];
        std::snprintf(text, sizeof text, "%03d", v);
        expect_log(with_format(digits(text, 337, 257, 5.0f, kWhite)));
    }
}

TEST_F(NumericTest, DigitStringCases) {
    const auto run = [&](const std::string& text, std::uint32_t font) {
        f.write(kText, std::vector<std::uint8_t>(text.begin(), text.end()));
        f.put8(kText + static_cast<std::uint32_t>(text.size()), 0);
        f.calls.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4BAB40, 0, {font, 50, 60, kText, 12, kRed});
        EXPECT_EQ(r.removed, 0u);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "a digit string only draws";
    };
    run("", 2);
    EXPECT_TRUE(f.calls.empty()) << "an empty text makes no call";
    run("4:2", 2);
    expect_log(digits("4:2", 50, 60, 12.0f, kRed));
    // A character at or above 0x80 is no digit.
    run("\xB5" "1", 2);
    expect_log(digits("\xB5" "1", 50, 60, 12.0f, kRed));
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
