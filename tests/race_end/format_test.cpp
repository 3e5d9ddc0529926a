// The race end's guest text formatting: the C rules cut at 95 characters
// and at a string's length plus 63, the faults of its narrower set of
// conversions, the game's sprintf into guest memory and the UI texts'
// number format.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "race_end/race_end_format.h"
#include "race_end/race_end_runner.h"
#include "support/guest_ranges.h"

namespace {

using namespace velora::platform;
using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;
using u32 = std::uint32_t;

constexpr u32 kText = 0x10000;  // format strings and argument strings
constexpr u32 kOut = 0x20000;   // sprintf's destination

struct Guest {
    std::vector<std::uint8_t> text = std::vector<std::uint8_t>(4096, 0);
    std::vector<std::uint8_t> out = std::vector<std::uint8_t>(512, 0xEE);
    PcRaceMemory memory;
    u32 next = kText;

    Guest() {
        memory.map(kText, text.data(), text.size());
        memory.map(kOut, out.data(), out.size());
    }
    // A zero-ended string in guest memory; its address.
    u32 put(const std::string& s) {
        const u32 at = next;
        std::memcpy(text.data() + (at - kText), s.c_str(), s.size() + 1);
        next += static_cast<u32>(s.size()) + 1;
        return at;
    }
};

struct FormatCase {
    const char* format;
    std::vector<u32> values;
    const char* text;   // the result, or
    const char* fault;  // the fault's text
};

TEST(RaceEndFormat, ConversionsFollowTheCRulesAndFaultOutsideTheirSet) {
    Guest g;
    const u32 name = g.put("Velora");
    const FormatCase cases[] = {
        {"100%%", {}, "100%", nullptr},
        {"%d/%i", {0xFFFFFFD6, 7}, "-42/7", nullptr},
        {"%05d|%-5d|%+d|% d", {0xFFFFFFD6, 42, 3, 3}, "-0042|42   |+3| 3", nullptr},
        {"%u %o %x %X %#x %#o", {0xFFFFFFFF, 8, 255, 255, 255, 8}, "4294967295 10 ff FF 0xff 010", nullptr},
        {"%.3d|%.0d|", {7, 0}, "007||", nullptr},
        {"%c%c", {0x141, 'b'}, "Ab", nullptr},
        {"[%s] [%8s] [%-8s] [%.3s]", {name, name, name, name}, "[Velora] [  Velora] [Velora  ] [Vel]", nullptr},
        {"%5.2f", {0}, nullptr, "PC 5802DD: sprintf conversion %5.2f"},
        {"%ld", {1}, nullptr, "PC 5802DD: sprintf conversion %l"},
        {"%hd", {1}, nullptr, "PC 5802DD: sprintf conversion %h"},
        {"%n", {kOut}, nullptr, "PC 5802DD: sprintf conversion %n"},
        {"%d %d", {1}, nullptr, "PC 5802DD: sprintf: missing argument"},
    };
    for (const FormatCase& c : cases) {
        std::array<u32, 12> args{};
        args[0] = g.put(c.format);
        for (std::size_t i = 0; i < c.values.size(); ++i) args[1 + i] = c.values[i];
        const u32 count = 1 + static_cast<u32>(c.values.size());
        if (c.fault == nullptr) {
            EXPECT_EQ(race_end_guest_format(g.memory, args.data(), count, 1), c.text) << c.format;
        } else {
            try {
                race_end_guest_format(g.memory, args.data(), count, 1);
                ADD_FAILURE() << c.format << " was formatted";
            } catch (const EndUnported& e) {
                EXPECT_EQ(e.address, 0x5802DDu);
                EXPECT_STREQ(e.what(), c.fault);
            }
        }
    }
}

TEST(RaceEndFormat, GuestWidthsAndPrecisionsAreCutNotHandedOn) {
    Guest g;
    const u32 word = g.put("ab");
    std::array<u32, 12> args{};
    // A width no host buffer would hold, and a precision as large.
    args[0] = g.put("%2147483647d");
    args[1] = 5;
    const std::string wide = race_end_guest_format(g.memory, args.data(), 2, 1);
    EXPECT_EQ(wide, std::string(95, ' '));
    args[0] = g.put("%.99999999999999999999u");
    EXPECT_EQ(race_end_guest_format(g.memory, args.data(), 2, 1), std::string(95, '0'));
    args[0] = g.put("<%999s>");
    args[1] = word;
    EXPECT_EQ(race_end_guest_format(g.memory, args.data(), 2, 1), "<" + std::string(65, ' ') + ">");
    // Values never come from past the twelve argument words, whatever the count says.
    args[0] = g.put("%d%d%d%d%d%d%d%d%d%d%d%d");
    for (u32 i = 1; i < 12; ++i) args[i] = i;
    EXPECT_THROW(race_end_guest_format(g.memory, args.data(), 0xFFFFFFFF, 1), EndUnported);
}

TEST(RaceEndFormat, SprintfWritesTheTextAndItsZeroAndCountsTheText) {
    Guest g;
    std::array<u32, 12> args{kOut, g.put("abc")};
    const auto first = GuestDiff::writable(g.memory);
    EXPECT_EQ(crt_sprintf_5802dd(g.memory, args.data(), 2), 3u);
    EXPECT_TRUE(first.wrote(GuestWrites().text(kOut, "abc")));  // the text and its zero, nothing past them
    args = {kOut, g.put("lap %d of %d"), 2, 3};
    const auto second = GuestDiff::writable(g.memory);
    EXPECT_EQ(crt_sprintf_5802dd(g.memory, args.data(), 4), 10u);
    EXPECT_TRUE(second.wrote(GuestWrites().text(kOut, "lap 2 of 3")));
    // The destination's mapping bounds the write.
    args = {kOut + 510, g.put("abc")};
    const auto cut = GuestDiff::writable(g.memory);
    EXPECT_THROW(crt_sprintf_5802dd(g.memory, args.data(), 2), PcRaceUnmapped);
    // Byte by byte, as the game's own copy goes: what fits is written before
    // the fault, and nothing else.
    EXPECT_TRUE(cut.wrote(GuestWrites().bytes(kOut + 510, {'a', 'b'})));
}

TEST(RaceEndFormat, UiNumberFormat) {
    Guest g;
    const u32 ab = g.put("ab");
    struct Case {
        const char* format;
        u32 value;
        const char* text;  // null: not modelled
    };
    const Case cases[] = {
        {"%05d", 0xFFFFFFD6, "-0042"},
        {"%5d", 42, "   42"},
        {"%05s", ab, "   ab"},
        {"%s!", ab, "ab!"},
        {"%d", 0x80000000, "-2147483648"},
        {"100%% %d%%", 7, "100% 7%"},
        {"%3d", 12345, "12345"},
        {"%d of %d", 1, nullptr},
        {"%-5d", 1, nullptr},
        {"%x", 1, nullptr},
        {"ends in %", 1, nullptr},
        {"%05", 1, nullptr},
    };
    for (const Case& c : cases) {
        const u32 format = g.put(c.format);
        if (c.text != nullptr) {
            EXPECT_EQ(format_42cce0(g.memory, format, c.value), c.text) << c.format;
        } else {
            try {
                format_42cce0(g.memory, format, c.value);
                ADD_FAILURE() << c.format << " was formatted";
            } catch (const std::logic_error& e) {
                EXPECT_EQ(std::string(e.what()), std::string("42CCE0 format not modelled: ") + c.format);
            }
        }
    }
    // Format, string and result are each cut at 255 characters.
    const u32 long_text = g.put(std::string(300, 'x'));
    EXPECT_EQ(format_42cce0(g.memory, long_text, 0), std::string(255, 'x'));
    EXPECT_EQ(format_42cce0(g.memory, g.put("ab%s"), long_text), "ab" + std::string(253, 'x'));
    EXPECT_EQ(format_42cce0(g.memory, g.put("%0999999999999d"), 1), std::string(255, '0'));
}

TEST(RaceEndFormat, GuestStringsRunToTheirZeroOrFault) {
    Guest g;
    EXPECT_EQ(guest_cstring(g.memory, g.put("race")), "race");
    EXPECT_THROW(guest_cstring(g.memory, 0), PcRaceUnmapped);
    std::memset(g.out.data(), 'y', g.out.size());
    EXPECT_THROW(guest_cstring(g.memory, kOut), PcRaceUnmapped);
}

}  // namespace
