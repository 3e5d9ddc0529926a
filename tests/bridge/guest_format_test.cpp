// guest_format and the guest strings: a table of cases with
// their exact outputs, the limits of one conversion's text for huge widths
// and precisions, a differential check against the C library for ordinary
// ones, and the faults.
#include "bridge/guest_string.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using velora::platform::guest_format;
using velora::platform::guest_put_string;
using velora::platform::guest_string;
using velora::platform::PcRaceMemory;
using velora::platform::PcRaceUnmapped;

namespace {

constexpr std::uint32_t kFormat = 0x10000;  // the format string
constexpr std::uint32_t kText = 0x20000;    // strings for %s

// Guest memory with a format area and a string area.
struct Guest {
    std::vector<std::uint8_t> format_area = std::vector<std::uint8_t>(0x400);
    std::vector<std::uint8_t> text_area = std::vector<std::uint8_t>(0x400);
    std::uint32_t text_next = kText;
    PcRaceMemory memory;

    Guest() {
        memory.map(kFormat, format_area.data(), format_area.size());
        memory.map(kText, text_area.data(), text_area.size());
    }
    // Places a string in the text area; returns its guest address.
    std::uint32_t text(const std::string& s) {
        const std::uint32_t a = text_next;
        guest_put_string(memory, a, s);
        text_next += static_cast<std::uint32_t>(s.size()) + 1;
        return a;
    }
    std::string format(const std::string& fmt, const std::vector<std::uint32_t>& args, std::size_t* used = nullptr) {
        guest_put_string(memory, kFormat, fmt);
        std::size_t i = 0;
        std::string out = guest_format(memory, kFormat, [&]() -> std::uint32_t { return args.at(i++); });
        if (used) *used = i;
        return out;
    }
};

struct Case {
    const char* format;
    std::vector<std::uint32_t> args;  // a value of kStr + k stands for the k-th string below
    std::vector<std::string> strings;
    std::string expected;
};

constexpr std::uint32_t kStr = 0xABC00000;

std::string spaces(std::size_t n) { return std::string(n, ' '); }
std::string zeros(std::size_t n) { return std::string(n, '0'); }

TEST(GuestFormat, TableOfCases) {
    const std::vector<Case> cases = {
        // Mixed conversions.
        {"%5.2s|%-4d|%x", {kStr, 7, 255}, {"abcdef"}, "   ab|7   |ff"},
        {"%ld", {static_cast<std::uint32_t>(-5)}, {}, "-5"},
        {"%s", {0}, {}, ""},
        // Plain text and '%'.
        {"", {}, {}, ""},
        {"plain text", {}, {}, "plain text"},
        {"100%% done", {}, {}, "100% done"},
        {"%5%|%-3%", {}, {}, "%|%"},
        // Integers.
        {"%d", {0x80000000u}, {}, "-2147483648"},
        {"%i", {42}, {}, "42"},
        {"%u", {0xFFFFFFFFu}, {}, "4294967295"},
        {"%d", {0xFFFFFFFFu}, {}, "-1"},
        {"%hd", {0xFFFFFFFFu}, {}, "-1"},  // the length modifier is ignored
        {"%hu", {0x12345678u}, {}, "305419896"},
        {"%lx", {0xDEADBEEFu}, {}, "deadbeef"},
        {"%X", {0xDEADBEEFu}, {}, "DEADBEEF"},
        {"%o", {8}, {}, "10"},
        {"%#o", {8}, {}, "010"},
        {"%#o", {0}, {}, "0"},
        {"%#.0o", {0}, {}, "0"},
        {"%#.3o", {8}, {}, "010"},
        {"%#x", {255}, {}, "0xff"},
        {"%#X", {255}, {}, "0XFF"},
        {"%#x", {0}, {}, "0"},
        {"%.0d", {0}, {}, ""},
        {"%.0x", {0}, {}, ""},
        {"%.d", {0}, {}, ""},
        {"%5.0d|", {0}, {}, "     |"},
        {"%.0d", {3}, {}, "3"},
        {"%+d", {5}, {}, "+5"},
        {"% d", {5}, {}, " 5"},
        {"%+ d", {5}, {}, "+5"},
        {"% d", {static_cast<std::uint32_t>(-5)}, {}, "-5"},
        {"%+u|% x|%+o", {5, 5, 5}, {}, "5|5|5"},  // signs only for signed conversions
        {"%05d", {static_cast<std::uint32_t>(-42)}, {}, "-0042"},
        {"%-05d|", {5}, {}, "5    |"},
        {"%08.3d", {static_cast<std::uint32_t>(-5)}, {}, "    -005"},  // a precision turns '0' off
        {"%#08x", {255}, {}, "0x0000ff"},
        {"%+06d", {42}, {}, "+00042"},
        {"%-+5d|", {3}, {}, "+3   |"},
        {"%.5d", {42}, {}, "00042"},
        {"%.5d", {static_cast<std::uint32_t>(-42)}, {}, "-00042"},
        {"%8.5x|", {0xABC}, {}, "   00abc|"},
        {"%-8.5X|", {0xABC}, {}, "00ABC   |"},
        {"%#10.4x|", {0x1F}, {}, "    0x001f|"},
        // Characters.
        {"%c", {'A'}, {}, "A"},
        {"%c", {0x141}, {}, "A"},  // the low byte
        {"%3c|%-3c|", {'z', 'y'}, {}, "  z|y  |"},
        {"%.0c", {'q'}, {}, "q"},  // no precision for characters
        {"%03c", {'z'}, {}, "00z"},
        // Strings.
        {"%s|%s", {kStr, kStr + 1}, {"one", "two"}, "one|two"},
        {"%.0s|", {kStr}, {"abc"}, "|"},
        {"%.10s|", {kStr}, {"abc"}, "abc|"},
        {"%-6s|", {kStr}, {"abc"}, "abc   |"},
        {"%6s|", {kStr}, {"abc"}, "   abc|"},
        {"%05s", {kStr}, {"ab"}, "000ab"},
        {"%+ #s", {kStr}, {"ab"}, "ab"},
        {"%hs|%ls", {kStr, kStr}, {"x"}, "x|x"},
        {"%3s|", {0}, {}, "   |"},
        // One conversion's text is cut: integers and characters at 95
        // characters, strings at their length plus 63.
        {"%100s|", {kStr}, {"ab"}, spaces(65) + "|"},
        {"%-100s|", {kStr}, {"ab"}, "ab" + spaces(63) + "|"},
        {"%100s|", {kStr}, {""}, spaces(63) + "|"},
        {"%66s|", {kStr}, {"abc"}, spaces(63) + "abc|"},
        {"%67s|", {kStr}, {"abc"}, spaces(64) + "ab|"},
        {"%0100s|", {kStr}, {"ab"}, zeros(65) + "|"},
        {"%100.1s|", {kStr}, {"ab"}, spaces(65) + "|"},
        {"%100d|", {7}, {}, spaces(95) + "|"},
        {"%95d|", {7}, {}, spaces(94) + "7|"},
        {"%96d|", {7}, {}, spaces(95) + "|"},
        {"%-100d|", {7}, {}, "7" + spaces(94) + "|"},
        {"%.100d|", {7}, {}, zeros(95) + "|"},
        {"%.100d|", {static_cast<std::uint32_t>(-7)}, {}, "-" + zeros(94) + "|"},
        {"%0100d|", {static_cast<std::uint32_t>(-7)}, {}, "-" + zeros(94) + "|"},
        {"%#0100x|", {1}, {}, "0x" + zeros(93) + "|"},
        {"%100c|", {'x'}, {}, spaces(95) + "|"},
        {"%-100c|", {'x'}, {}, "x" + spaces(94) + "|"},
        // Widths and precisions beyond any integer type never reach a host
        // formatter; the visible text is the cut text.
        {"%2147483647d|", {7}, {}, spaces(95) + "|"},
        {"%2147483648d|", {7}, {}, spaces(95) + "|"},
        {"%4294967296d|", {7}, {}, spaces(95) + "|"},
        {"%99999999999999999999999999d|", {7}, {}, spaces(95) + "|"},
        {"%-99999999999999999999999999d|", {7}, {}, "7" + spaces(94) + "|"},
        {"%.99999999999999999999999999u|", {7}, {}, zeros(95) + "|"},
        {"%99999999999999999999999999.99999999999999999999999999s|", {kStr}, {"abc"}, spaces(66) + "|"},
        {"%.99999999999999999999999999s|", {kStr}, {"abc"}, "abc|"},
        {"%2147483648s|", {kStr}, {""}, spaces(63) + "|"},
        {"%4294967295c|", {'x'}, {}, spaces(95) + "|"},
        {"%-4294967295c|", {'x'}, {}, "x" + spaces(94) + "|"},
        // Several conversions, each with its own limit.
        {"%100d%100d", {1, 2}, {}, spaces(190)},
    };
    for (const Case& c : cases) {
        Guest g;
        std::vector<std::uint32_t> args;
        std::vector<std::uint32_t> placed;
        for (const std::string& s : c.strings) placed.push_back(g.text(s));
        for (std::uint32_t a : c.args) args.push_back(a >= kStr && a < kStr + 16 ? placed.at(a - kStr) : a);
        std::size_t used = 0;
        EXPECT_EQ(g.format(c.format, args, &used), c.expected) << "format \"" << c.format << "\"";
        EXPECT_EQ(used, args.size()) << "format \"" << c.format << "\"";
    }
}

std::string format_error(const std::string& fmt, std::vector<std::uint32_t> args = {}) {
    Guest g;
    try {
        g.format(fmt, args);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "<no error>";
}

TEST(GuestFormat, UnsupportedConversions) {
    EXPECT_EQ(format_error("%f", {1}), "sprintf conversion %f");
    EXPECT_EQ(format_error("%5.2f", {1}), "sprintf conversion %5.2f");
    EXPECT_EQ(format_error("%-08.3e"), "sprintf conversion %-08.3e");
    EXPECT_EQ(format_error("%g"), "sprintf conversion %g");
    EXPECT_EQ(format_error("%p"), "sprintf conversion %p");
    EXPECT_EQ(format_error("%n"), "sprintf conversion %n");
    EXPECT_EQ(format_error("%*d", {1, 2}), "sprintf conversion %*");
    EXPECT_EQ(format_error("%.*d", {1, 2}), "sprintf conversion %.*");
    EXPECT_EQ(format_error("%lld", {1}), "sprintf conversion %l");  // one length modifier only
    EXPECT_EQ(format_error("%hld", {1}), "sprintf conversion %l");
    EXPECT_EQ(format_error("%5.2.3d"), "sprintf conversion %5.2.");
    EXPECT_EQ(format_error("%-h5d"), "sprintf conversion %-5");  // 'h' dropped, '5' is the conversion
    // A '%' at the end takes the zero byte as its conversion.
    EXPECT_EQ(format_error("abc%"), "sprintf conversion %");
    EXPECT_EQ(format_error("abc%-5"), "sprintf conversion %-5");
    EXPECT_EQ(format_error("abc%.3l"), "sprintf conversion %.3");
}

// Rules that refuse length modifiers end the directive at its h or l;
// the same text formats under the default rules, and conversions without
// one format alike under both.
TEST(GuestFormat, RulesWithoutLengthModifiersRefuseThem) {
    Guest g;
    const auto under = [&g](const std::string& fmt, std::uint32_t arg, bool modifiers) -> std::string {
        guest_put_string(g.memory, kFormat, fmt);
        try {
            return guest_format(g.memory, kFormat, [arg]() -> std::uint32_t { return arg; },
                                velora::platform::GuestFormatRules{modifiers});
        } catch (const velora::platform::GuestFormatRefused& e) {
            return std::string("refused: ") + e.what();
        }
    };
    const struct {
        const char* format;
        std::uint32_t arg;
        const char* with, *without;
    } cases[] = {
        {"%ld", 0xFFFFFFFBu, "-5", "refused: sprintf conversion %l"},
        {"%-4hx|", 0xBEEFu, "beef|", "refused: sprintf conversion %-4h"},
        {"%-4x|", 0xBEEFu, "beef|", "beef|"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(under(c.format, c.arg, true), c.with) << c.format;
        EXPECT_EQ(under(c.format, c.arg, false), c.without) << c.format;
    }
}

TEST(GuestFormat, OneArgumentPerConsumingConversion) {
    Guest g;
    const std::uint32_t s = g.text("str");
    std::size_t used = 0;
    EXPECT_EQ(g.format("%d%%%s%c%5%%x", {1, s, 'c', 0xF}, &used), "1%strc%f");
    EXPECT_EQ(used, 4u);
    // Errors of the argument source pass through.
    EXPECT_THROW(g.format("%d %d", {1}), std::out_of_range);
    g.memory.put8(kFormat, 0);
    EXPECT_EQ(guest_format(g.memory, kFormat, []() -> std::uint32_t { throw std::logic_error("no args"); }), "");
}

TEST(GuestFormat, GuestFaultsPassThrough) {
    Guest g;
    // A format string that runs off its mapping.
    for (std::size_t i = 0; i < g.format_area.size(); ++i) g.format_area[i] = 'x';
    try {
        guest_format(g.memory, kFormat + 0x3F0, [] { return 0u; });
        FAIL() << "no fault";
    } catch (const PcRaceUnmapped& e) {
        EXPECT_EQ(e.address, kFormat + 0x400);
        EXPECT_EQ(std::string(e.what()), "race area: PC address 0x10400 (+1) is not mapped");
    }
    // A %s argument that is not mapped.
    g.format_area[0] = 0;
    EXPECT_THROW(g.format("%s", {0x5000}), PcRaceUnmapped);
}

// Ordinary widths and precisions give exactly what the C library gives
// through a buffer of the runtime's size (96 bytes for integers), for
// integers, and for characters and strings without the '0' flag (whose
// effect the C standard leaves open).
TEST(GuestFormat, AgreesWithTheCLibraryForOrdinaryConversions) {
    std::mt19937_64 rng(12345);
    auto pick = [&](unsigned n) { return static_cast<unsigned>(rng() % n); };
    const char* conversions = "diouxXcs";
    const std::vector<std::string> samples = {"", "a", "hello", "a longer string of text"};
    for (int i = 0; i < 20000; ++i) {
        const char conv = conversions[pick(8)];
        std::string directive = "%";
        const char* flags = "-+ #0";
        for (int f = 0; f < 5; ++f)
            if (pick(3) == 0) {
                if ((conv == 'c' || conv == 's') && flags[f] == '0') continue;
                if ((conv == 'c' || conv == 's') && flags[f] == '#') continue;  // undefined in C
                if ((conv == 'd' || conv == 'i' || conv == 'u') && flags[f] == '#') continue;
                directive += flags[f];
            }
        if (pick(2)) directive += std::to_string(1 + pick(pick(4) == 0 ? 120 : 12));
        if (conv != 'c' && pick(2)) {
            directive += '.';
            if (pick(4)) directive += std::to_string(pick(pick(4) == 0 ? 120 : 12));
        }
        directive += conv;

        Guest g;
        std::uint32_t value;
        std::string expected;
        if (conv == 's') {
            const std::string& text = samples[pick(static_cast<unsigned>(samples.size()))];
            value = g.text(text);
            std::vector<char> buf(text.size() + 64);
            std::snprintf(buf.data(), buf.size(), directive.c_str(), text.c_str());
            expected = buf.data();
        } else {
            value = pick(4) == 0 ? static_cast<std::uint32_t>(rng()) : pick(300) - 150u;
            if (conv == 'c') value = 'A' + pick(26);
            char buf[96];
            if (conv == 'd' || conv == 'i')
                std::snprintf(buf, sizeof buf, directive.c_str(), static_cast<int>(value));
            else if (conv == 'c')
                std::snprintf(buf, sizeof buf, directive.c_str(), static_cast<int>(value & 0xFF));
            else
                std::snprintf(buf, sizeof buf, directive.c_str(), static_cast<unsigned>(value));
            expected = buf;
        }
        ASSERT_EQ(g.format(directive, {value}), expected) << directive;
    }
}

TEST(GuestStrings, ReadAndWriteByteByByte) {
    std::vector<std::uint8_t> area(16, 'x');
    std::vector<std::uint8_t> ro{'r', 'o', 0};
    PcRaceMemory memory;
    memory.map(0x3000, area.data(), area.size());
    memory.map_const(0x4000, ro.data(), ro.size());
    EXPECT_EQ(guest_string(memory, 0), "");
    EXPECT_EQ(guest_string(memory, 0x4000), "ro");
    guest_put_string(memory, 0x3000, "hello");
    EXPECT_EQ(std::string(area.begin(), area.begin() + 7), std::string("hello\0x", 7));
    EXPECT_EQ(guest_string(memory, 0x3000), "hello");
    EXPECT_EQ(guest_string(memory, 0x3002), "llo");
    guest_put_string(memory, 0x3008, "");
    EXPECT_EQ(area[8], 0);
    // A string without a terminator runs off its mapping at the first byte outside.
    area.assign(area.size(), 'y');
    try {
        guest_string(memory, 0x3004);
        FAIL() << "no fault";
    } catch (const PcRaceUnmapped& e) {
        EXPECT_EQ(e.address, 0x3010u);
        EXPECT_EQ(std::string(e.what()), "race area: PC address 0x3010 (+1) is not mapped");
    }
    // A write that runs off writes the bytes before the fault.
    EXPECT_THROW(guest_put_string(memory, 0x300D, "abcd"), PcRaceUnmapped);
    EXPECT_EQ(area[13], 'a');
    EXPECT_EQ(area[15], 'c');
    // Writing into a read-only mapping is the logic error.
    try {
        guest_put_string(memory, 0x4000, "x");
        FAIL() << "no fault";
    } catch (const PcRaceUnmapped&) {
        FAIL() << "wrong fault";
    } catch (const std::logic_error& e) {
        EXPECT_EQ(std::string(e.what()), "race area: PC address 0x4000 (+1) is not mapped (read-only)");
    }
    EXPECT_EQ(ro[0], 'r');
}

}  // namespace
