// The settings reader over a file held in memory: the window refill and its
// cut, tokens, key = value pairs for the seven keys, and the once-per-run
// file word.
#include <cstring>
#include <string>

#include "bridge/guest_string.h"
#include "render_core_fixture.h"
#include "support/guest_ranges.h"
#include "support/settings_file_entries.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

constexpr std::uint32_t kFileWord = 0x95AD58, kOffset = 0x95A550, kWindow = 0x95A558, kPosition = 0x95A54C;
constexpr std::uint32_t kLength = 0x95B260, kName = 0x0C000000;

class SettingsTest : public RaceSetupTest {
protected:
    test_support::SettingsFileEntries entries;
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(kPosition, kLength + 4 - kPosition);
        f.block(kName, 16);
        f.block(0x95AF00, 12);
        f.block(0x740C88, 0x1C);
        f.image32(0x735A00, {0x1234});  // the stack guard word
        // The seven keys' texts as the image holds them.
        std::vector<std::uint8_t> keys(0x625638 - 0x6255D8, 0);
        const std::pair<std::uint32_t, const char*> texts[] = {
            {0x625628, "KeyTenChrs"},   {0x625618, "ScreenWidthX"}, {0x625608, "ScreenHeightY"}, {0x625600, "Depth6"},
            {0x6255F0, "FifteenCharKeyX"}, {0x6255E4, "Limited8"}, {0x6255D8, "ElevenChars"}};
        for (const auto& [at, t] : texts) std::memcpy(&keys[at - 0x6255D8], t, std::strlen(t));
        f.image(0x6255D8, keys);
        f.image(0x627110, {'r', 0});
        for (const std::uint32_t a : test_support::SettingsFileEntries::kAddresses)
            f.stand_in(a, 0, [this](TranslatedFixture& fx, const PcRaceCall& c) {
                std::uint32_t eax = 0;
                entries.answer(fx.memory, c, eax);
                return eax;
            });
    }
    // A new file for a new run: the reader's words as a run starts them.
    void file(const std::string& text) {
        entries.file.assign(text.begin(), text.end());
        f.put32(kFileWord, 0);
        f.put32(kPosition, 0);
    }
    std::uint8_t read() { return static_cast<std::uint8_t>(f.run(0x40E4D0, 0, {kName}).eax); }
    std::int32_t i32(std::uint32_t a) const { return static_cast<std::int32_t>(f.u32(a)); }
};

// The window as a refill leaves it: the bytes read, zero past them.
std::vector<std::uint8_t> window_of(const std::string& read) {
    std::vector<std::uint8_t> w(read.begin(), read.end());
    w.resize(2048, 0);
    return w;
}

TEST_F(SettingsTest, KeysNeedWhitespaceAroundTheEqualsSign) {
    const std::string text = "ScreenWidthX = 640\r\nScreenHeightY=480\n  Depth6 = 16x \n Limited8 = 5\nElevenChars = -3\n"
                             "KeyTenChrs = 7 FifteenCharKeyX =extra 9\n";
    file(text);
    // The window and the offset hold other bytes, so the end's zero fill
    // and the offset's reset show.
    f.write(kWindow, std::vector<std::uint8_t>(2048, 0xCC));
    f.put32(kOffset, 0x5A5A5A5A);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(read(), 1);
    EXPECT_EQ(entries.closes, 1);
    // "key=480" is one token, which matches no key: the height (0x740C90)
    // stays; atoi of "16x" is 16; only the equals token's first byte is
    // tested. The file word keeps the closed file; the one window read
    // whole and then the end, whose refill zero-fills it and leaves the
    // position past the last token.
    const auto size = static_cast<std::uint32_t>(text.size());
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .f32(0x740C8C, 640.0f)
                               .u32(0x740C88, 16)
                               .u32(0x740CA0, 5)
                               .u32(0x95AF08, static_cast<std::uint32_t>(-3))
                               .u32(0x95AF00, 7)
                               .u32(0x95AF04, 9)
                               .u32(kFileWord, test_support::SettingsFileEntries::kHandle)
                               .u32(kOffset, size)
                               .u32(kPosition, size)
                               .bytes(kWindow, std::vector<std::uint8_t>(2048, 0))));
    // Once per run: the file word stays, and nothing is written.
    const auto again = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(read(), 0);
    EXPECT_EQ(entries.opens, 1);
    EXPECT_TRUE(again.wrote(test_support::GuestWrites()));
}

TEST_F(SettingsTest, TheLimitedKeyKeepsZeroToFive) {
    struct Case {
        const char* value;
        std::int32_t stored;
    } cases[] = {{"7", 0}, {"6", 0}, {"5", 5}, {"-1", 0}, {"0", 0}, {"abc", 0}};
    for (const Case& c : cases) {
        f.put32(kFileWord, 0);
        f.put32(0x740CA0, 0x99);
        const std::string text = std::string("Limited8 = ") + c.value + "\n";
        file(text);
        f.write(kWindow, std::vector<std::uint8_t>(2048, 0xCC));
        f.put32(kOffset, 0x5A5A5A5A);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(read(), 1) << c.value;
        // The limited value (0 outside 0 to 5), the file word, and the
        // reader's words as the end of the file leaves them.
        const auto size = static_cast<std::uint32_t>(text.size());
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                                   .u32(0x740CA0, static_cast<std::uint32_t>(c.stored))
                                   .u32(kFileWord, test_support::SettingsFileEntries::kHandle)
                                   .u32(kOffset, size)
                                   .u32(kPosition, size)
                                   .bytes(kWindow, window_of(""))))
            << c.value;
    }
}

TEST_F(SettingsTest, AMissingValueFailsTheReadAndKeepsWhatWasStored) {
    struct Case {
        const char* text;
        std::uint8_t result;
    } cases[] = {{"", 1}, {" \n\t \r\n", 1}, {"Depth6 = 24 ScreenWidthX =", 0}, {"Depth6 = 24 ScreenWidthX", 0},
                 {"Depth6 = 24 ScreenWidthX is 3", 0}, {"Depth6 = 24 Limited8 =", 0}};
    for (const Case& c : cases) {
        f.put32(kFileWord, 0);
        f.put32(0x740C88, 0);
        entries.closes = 0;
        file(c.text);
        EXPECT_EQ(read(), c.result) << c.text;
        EXPECT_EQ(entries.closes, 1) << c.text;
        if (std::strlen(c.text) > 6) {
            EXPECT_EQ(i32(0x740C88), 24) << c.text;
        }
    }
    entries.exists = false;
    f.put32(kFileWord, 0);
    EXPECT_EQ(read(), 0);
    EXPECT_EQ(f.u32(kFileWord), 0u);
}

TEST_F(SettingsTest, TheRefillCutsAtTheLastSeparatorAndKeepsAChunkWithoutOneWhole) {
    // 3,000 bytes, a line feed at 2,000 and none after it in the first window.
    std::string text(3000, 'a');
    text[2000] = '\n';
    file(text);
    f.put32(kFileWord, test_support::SettingsFileEntries::kHandle);
    // The window and the position hold other bytes before each refill, so
    // every byte it writes shows.
    const auto refill = [&] {
        f.write(kWindow, std::vector<std::uint8_t>(2048, 0xCC));
        f.put32(kPosition, 7);
        return test_support::GuestDiff::writable(f.memory);
    };
    auto diff = refill();
    EXPECT_EQ(f.run(0x4304D0, 0, {}).eax, 1u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .bytes(kWindow, window_of(text.substr(0, 2048)))
                               .u32(kLength, 2001)
                               .u32(kOffset, 2001)
                               .u32(kPosition, 0)));
    // The rest has no separator: kept whole, and the offset advances;
    // zero-filled past what was read.
    diff = refill();
    EXPECT_EQ(f.run(0x4304D0, 0, {}).eax, 1u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .bytes(kWindow, window_of(text.substr(2001)))
                               .u32(kLength, 999)
                               .u32(kOffset, 3000)
                               .u32(kPosition, 0)));
    // The end: 0, the window zero, the length 0, the offset and the
    // position as they were.
    diff = refill();
    EXPECT_EQ(f.run(0x4304D0, 0, {}).eax, 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().bytes(kWindow, window_of("")).u32(kLength, 0)));
    // A carriage return is no separator; a window ending in a space is whole.
    for (const auto& [t, kept] : {std::pair{std::string("ab\r"), 3u}, {std::string("a b\rc"), 2u}, {std::string("xy "), 3u}}) {
        file(t);
        f.put32(kFileWord, test_support::SettingsFileEntries::kHandle);
        f.put32(kOffset, 0);
        diff = refill();
        f.run(0x4304D0, 0, {});
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                                   .bytes(kWindow, window_of(t))
                                   .u32(kLength, kept)
                                   .u32(kOffset, kept)
                                   .u32(kPosition, 0)))
            << t;
    }
}

// A window the file fills without a separator keeps all but its last byte
// and ends in a NUL, so its one token ends inside it; the byte cut off
// starts the next window.
TEST_F(SettingsTest, AWindowWithoutASeparatorEndsInANul) {
    std::string text(2100, 'a');
    text[2047] = 'z';
    file(text);
    f.put32(kFileWord, test_support::SettingsFileEntries::kHandle);
    f.put32(kOffset, 0);
    f.write(kWindow, std::vector<std::uint8_t>(2048, 0xCC));
    f.put32(kPosition, 7);
    auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4304D0, 0, {}).eax, 1u);
    // All but the last byte kept, a NUL over it.
    std::vector<std::uint8_t> first = window_of(text.substr(0, 2048));
    first[2047] = 0;
    EXPECT_TRUE(diff.wrote(
        test_support::GuestWrites().bytes(kWindow, first).u32(kLength, 2047).u32(kOffset, 2047).u32(kPosition, 0)));
    f.write(kWindow, std::vector<std::uint8_t>(2048, 0xCC));
    f.put32(kPosition, 7);
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4304D0, 0, {}).eax, 1u);
    // The cut byte read again, first; the rest kept whole.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .bytes(kWindow, window_of(text.substr(2047)))
                               .u32(kLength, 53)
                               .u32(kOffset, 2100)
                               .u32(kPosition, 0)));
}

// Tokens come from the valid part of the window only: a long token and the
// globals after the window, or the cut bytes after a window's last
// separator, are never read as tokens nor written.
TEST_F(SettingsTest, TokensNeverRunPastTheWindowsValidBytes) {
    constexpr std::uint32_t kAfter = 0x95AD5C;  // past the window and the file word
    const std::string planted = "Depth6 = 99 ";
    struct Case {
        const char* what;
        std::string text;
        std::uint8_t result;
        std::int32_t depth;
    } cases[] = {
        // 2,048 bytes without a separator, then more of the file.
        {"a window without a separator", std::string(2048, 'A') + "\n", 1, 0x55},
        // Its token ends at the NUL after the 2,047 bytes kept, its next
        // position past the length: the cut byte and the pair after it are
        // the next window's.
        {"a window without a separator, then a pair", std::string(2048, 'A') + " Depth6 = 7\n", 1, 7},
        // A window without a separator whose rest after its token is
        // carriage returns (no separator for the cut): only delimiters are
        // left before the NUL the window ends in, which is not the file's
        // end.
        {"a window of a token and carriage returns", std::string(2000, 'A') + std::string(100, '\r') + " Depth6 = 7\n",
         1, 7},
        // The window's valid part ends in a carriage return and a line feed;
        // after them, the first bytes of the next line.
        {"a window ending in delimiters only", std::string(2040, 'x') + "\r\nDepth6 = 7\n", 1, 7},
        // The whole window valid, its last two bytes a space and a line feed.
        {"a whole window ending in two separators", std::string(2046, 'y') + " \nDepth6 = 8\n", 1, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        file(c.text);
        entries.work = 0;
        f.put32(kLength, 0);
        f.put32(0x740C88, 0x55);
        f.write(kAfter, std::vector<std::uint8_t>(planted.begin(), planted.end()));
        const auto after = f.read(kAfter, kLength - kAfter);
        EXPECT_EQ(read(), c.result);
        EXPECT_EQ(i32(0x740C88), c.depth);
        EXPECT_TRUE(f.read(kAfter, kLength - kAfter) == after) << "nothing written past the window";
    }
}

// A position at or past the length, however far, is a used-up window: the
// next one is read and its first token answered. A byte 0xFF where the
// position points outside the window (the file word's low byte past it, a
// planted byte before it) would end the input if it were read.
TEST_F(SettingsTest, APositionAtOrPastTheLengthRefillsTheWindow) {
    constexpr std::uint32_t kBefore = kWindow - 16;
    f.block(kBefore, kPosition - kBefore);
    f.put8(kBefore, 0xFF);
    const struct Case {
        std::uint32_t position, length;
    } cases[] = {{10, 10}, {2048, 2047}, {0xFFFFFFF0, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        file("first second\n");
        f.put32(kFileWord, 0xFF);
        f.put32(kOffset, 0);
        f.put32(kPosition, c.position);
        f.put32(kLength, c.length);
        f.write(kWindow, std::vector<std::uint8_t>(2048, 0xCC));
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x4303F0, 0, {}).eax, kWindow);
        // The window refilled from the file's start, its first token ended
        // by a NUL over the space; the position past it.
        std::vector<std::uint8_t> window = window_of("first second\n");
        window[5] = 0;
        EXPECT_TRUE(diff.wrote(
            test_support::GuestWrites().bytes(kWindow, window).u32(kPosition, 6).u32(kLength, 13).u32(kOffset, 13)));
        EXPECT_EQ(platform::guest_string(f.memory, kWindow), "first");
    }
}

TEST_F(SettingsTest, TheIntegerReaderAnswersAlOneOrEaxZero) {
    file("12abc");
    f.put32(kFileWord, test_support::SettingsFileEntries::kHandle);
    f.block(0x0C100000, 4);
    f.put32(kOffset, 0);
    f.write(kWindow, std::vector<std::uint8_t>(2048, 0xCC));
    f.put32(kLength, 0);
    auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x4304B0, 0, {0x0C100000}, 0xFFFFFF00);
    EXPECT_EQ(r.eax & 0xFF, 1u);
    // The value, and the token reader's refill: the window kept whole (it
    // ends with the file), the position past the token's end.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(0x0C100000, 12)
                               .bytes(kWindow, window_of("12abc"))
                               .u32(kLength, 5)
                               .u32(kOffset, 5)
                               .u32(kPosition, 6)));
    // No token: nothing stored; the refill at the end zero-fills the window
    // and empties the length.
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4304B0, 0, {0x0C100000}, 0xFFFFFFFF).eax, 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().bytes(kWindow, window_of("")).u32(kLength, 0)));
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
