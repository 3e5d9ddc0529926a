// The LAN message ticker: its fade by timer, one or two lines by width, the
// rotation through the sixteen messages, and its refusals.
#include <stdexcept>

#include "bridge/translated_bridge.h"
#include "frontend/frontend_text.h"
#include "navi_display_fixture.h"
#include "support/guest_ranges.h"
#include "support/pack_writers_frontend.h"
#include "translated/bulk/bulk_set.h"

namespace {

using namespace navi_test;

// The ticker tests run messages_456540 over a small guest memory and check its return value, the
// draws it records and the bytes it writes. TickerRace puts message 3 on show with two waiting,
// and a test then alters just the words its case turns on. GuestDiff is taken after that setup and
// before the call, so the writes it reports are the ticker's alone. The last test runs the same
// frame a second time through the translated function, from the same ticker words, and compares
// draws and words.
struct TickerRace : DisplayRace {
    FrontendTextTable table;
    explicit TickerRace(bool with_block = true) {
        if (with_block) block(0x7EE000, 0x300);
        block(0x63E000, 0x100);
        // Two strings, so ids 0 and 1 are valid: message id 1 reads GOAL, and any id from 2 up is
        // past the table.
        std::vector<std::vector<std::uint16_t>> strings(2);
        for (char c : std::string("GOAL")) strings[1].push_back(static_cast<std::uint16_t>(c));
        strings[0].push_back('x');
        const std::vector<std::uint8_t> file = velora::test_support::write_text_table(strings);
        EXPECT_TRUE(table.parse(file.data(), file.size()));
        s.text_table = &table;
        // The anchor the line positions are measured from: x at 0x63E0BC, y at 0x63E0C0. Lines end
        // at or left of 600 and sit 18 or 36 above 400.
        memory.put32(0x63E0BC, 600);
        memory.put32(0x63E0C0, 400);
        if (!with_block) return;
        // 0x7EE204 counts the messages waiting and 0x7EE1F0 is the index of the one on show.
        memory.put32(0x7EE204, 2);
        memory.put32(0x7EE1F0, 3);
        // A message record is 24 bytes: the text id, then 20 bytes of name. Sixteen of them end at
        // 0x7EE070 + 384 = 0x7EE1F0, exactly where the ticker's own words begin.
        memory.put32(0x7EE070 + 24 * 3, 1);
        // The message block was added before the 0x63E000 one, so it is second from the end of
        // owned; another block added after them would shift this index. The 5 bytes include the
        // NUL that ends the name.
        std::memcpy(owned[owned.size() - 2].data() + 0x70 + 24 * 3 + 4, "ANNA", 5);
    }
    std::vector<u32> colours() const {
        std::vector<u32> out;
        for (const RaceHudDraw& d : draws)
            if (d.kind == 0x42CCA0) out.push_back(d.params[0]);
        return out;
    }
    // A text draw carries no position of its own, so each is paired with the position draw before
    // it. Coordinates are read as signed 16-bit values, which lets a line left of the screen show
    // as negative.
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        s32 x = 0, y = 0;
        for (const RaceHudDraw& d : draws) {
            if (d.kind == 0x42CC00) {
                x = static_cast<std::int16_t>(d.params[0]);
                y = static_cast<std::int16_t>(d.params[1]);
            }
            if (d.kind == 0x42CDD0)
                out.push_back(std::to_string(x) + "," + std::to_string(y) + ":" +
                              reinterpret_cast<const char*>(d.data));
        }
        return out;
    }
};

using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;

// The ticker's writes on one line of names and texts of no width: the text
// cursor at its last text position, the timer down by one step, and at its
// end the next message (3 to 4) with one message less waiting (2 to 1).
GuestWrites one_line_frame(s32 timer) {
    GuestWrites w;
    // With both widths zero the single line starts 8 left of the anchor and 18 above it: 592, 382.
    const std::uint16_t x = 600 - 8, y = 400 - 18;
    w.u16(0x956BB8, x).u16(0x956BBA, y).u16(0x956BB4, x).u16(0x956BB6, y);
    // A message stays while the stepped timer is at least 1. Timer 2 becomes 1 and stays; timer 1
    // would become 0, so the index advances and the timer restarts at 240 instead.
    if (timer - 1 >= 1) return w.u32(0x7EE1F8, static_cast<u32>(timer - 1));
    return w.u32(0x7EE1F0, 4).u32(0x7EE1F8, 240).u32(0x7EE204, 1);
}

// Alpha rises over the first 30 steps and falls over the last 30, at 255 / 30 = 8.5 a step with
// the fraction dropped. Timer 239 is one step in, giving 8; timer 211 is 29 steps in, 246.5,
// giving 246; timer 1 gives 8 again. The value used is the timer before this frame's step.
TEST(NaviMessages, AlphaByTimer) {
    const struct {
        s32 timer;
        u32 alpha;
    } cases[] = {{240, 0}, {239, 8}, {211, 246}, {210, 255}, {120, 255}, {31, 255}, {30, 255}, {1, 8}};
    for (const auto& c : cases) {
        TickerRace r;
        r.memory.put32(0x7EE1F8, static_cast<u32>(c.timer));
        N n = r.n();
        const auto diff = GuestDiff::writable(r.memory);
        EXPECT_TRUE(messages_456540(n));
        EXPECT_TRUE(diff.wrote(one_line_frame(c.timer))) << c.timer;
        // Two colours a frame: black for the shadow, then white for the text, both with the same
        // alpha in the top byte.
        EXPECT_EQ(r.colours(), (std::vector<u32>{c.alpha << 24, c.alpha << 24 | 0xFFFFFFu})) << c.timer;
    }
}

// The limit is a sum of 128: 60 + 68 stays on one line and 60 + 69 splits. When split, the name
// ends at the anchor 18 above the text: 600 - 60 = 540 at 364, and 600 - 69 = 531 at 382. Shadows
// go one right and one down, and all of them are drawn before the text proper, so no shadow covers
// a letter.
TEST(NaviMessages, OneOrTwoLinesByTheWidths) {
    const struct {
        s32 name_width, text_width;
        std::vector<std::string> lines;
    } cases[] = {
        {60, 69, {"541,365:ANNA", "532,383:GOAL", "540,364:ANNA", "531,382:GOAL"}},
        {60, 68, {"465,383:ANNA GOAL", "464,382:ANNA GOAL"}},
    };
    for (const auto& c : cases) {
        TickerRace r;
        r.memory.put32(0x7EE1F8, 120);
        r.memory.put32(0x7EE1FC, static_cast<u32>(c.name_width));
        r.memory.put32(0x7EE200, static_cast<u32>(c.text_width));
        N n = r.n();
        const auto diff = GuestDiff::writable(r.memory);
        EXPECT_TRUE(messages_456540(n));
        EXPECT_EQ(r.lines(), c.lines) << c.name_width + c.text_width;
        // The cursor at the last text position (the text's, or the one
        // line's), the timer one step down.
        const bool two = c.name_width + c.text_width > 128;
        // One line also gives up 8 for the gap between name and text: 600 - 60 - 68 - 8 = 464.
        // Split lines have no gap to allow for.
        const auto x = static_cast<std::uint16_t>(two ? 600 - c.text_width : 600 - c.name_width - c.text_width - 8);
        const std::uint16_t y = 400 - 18;
        EXPECT_TRUE(diff.wrote(GuestWrites().u16(0x956BB8, x).u16(0x956BBA, y).u16(0x956BB4, x).u16(0x956BB6, y).u32(
            0x7EE1F8, 119)));
        EXPECT_EQ(r.draws[0].kind, 0x42CA60u);
        EXPECT_EQ(r.draws[0].params[0], 9u);
        EXPECT_EQ(r.draws[1].kind, 0x42C360u);
        EXPECT_EQ(r.draws[1].params[0], 0x101u);
    }
}

// The sum of the widths is compared as a signed number, so 0xE0000000 counts as below 128 and
// picks the single line. The white text lands at 0x9FFFFFFA, whose low half 0xFFFA is -6, and its
// shadow one further at -5.
TEST(NaviMessages, PositionsWrapAsThirtyTwoBitSums) {
    TickerRace r;
    r.memory.put32(0x7EE1F8, 120);
    r.memory.put32(0x63E0BC, 0x80000002u);
    r.memory.put32(0x7EE1FC, 0x70000000u);
    r.memory.put32(0x7EE200, 0x70000000u);  // the widths' sum wraps negative: one line
    N n = r.n();
    EXPECT_TRUE(messages_456540(n));
    // 0x80000002 - 0xE0000000 - 7 is 0x9FFFFFFB; the text position keeps its low 16 bits.
    EXPECT_EQ(r.lines(), (std::vector<std::string>{"-5,383:ANNA GOAL", "-6,382:ANNA GOAL"}));
}

TEST(NaviMessages, AMessageLastsItsTimerThenTheNextOneShows) {
    for (u32 step : {1u, 2u}) {
        TickerRace r;
        r.memory.put32(0x780278, step);
        r.memory.put32(0x7EE1F8, 240);
        // Index 15 is the last record, so the message after it has to be number 0.
        r.memory.put32(0x7EE1F0, 15);
        r.memory.put32(0x7EE070 + 24 * 15, 1);
        N n = r.n();
        u32 frames = 0;
        // The bound of 1000 turns a message that never ends into a failed count rather than an
        // endless loop.
        while (r.memory.u32(0x7EE1F0) == 15 && frames < 1000) {
            EXPECT_TRUE(messages_456540(n));
            ++frames;
        }
        // The word at 0x780278 is how far the timer drops a frame: 240 frames at step 1, 120 at
        // step 2.
        EXPECT_EQ(frames, 240 / step) << step;
        EXPECT_EQ(r.memory.u32(0x7EE1F0), 0u);  // modulo 16
        EXPECT_EQ(r.memory.u32(0x7EE1F8), 240u);
        EXPECT_EQ(r.memory.u32(0x7EE204), 1u);
    }
}

// Having nothing to show counts as success: the call returns true, draws nothing and writes
// nothing. A message whose text can't be found returns false and leaves the address of the text
// lookup, 0x465EB0, in missing.
TEST(NaviMessages, NothingWithoutTheBlockOrAMessageAndATextMissing) {
    {
        TickerRace r(false);
        N n = r.n();
        const auto diff = GuestDiff::writable(r.memory);
        EXPECT_TRUE(messages_456540(n));
        EXPECT_TRUE(diff.wrote(GuestWrites()));
        EXPECT_TRUE(r.draws.empty());
    }
    {
        TickerRace r;
        r.memory.put32(0x7EE204, 0);
        N n = r.n();
        const auto diff = GuestDiff::writable(r.memory);
        EXPECT_TRUE(messages_456540(n));
        EXPECT_TRUE(diff.wrote(GuestWrites()));  // the timer stands
        EXPECT_TRUE(r.draws.empty());
    }
    for (bool table : {false, true}) {
        TickerRace r;
        if (table) {
            r.memory.put32(0x7EE070 + 24 * 3, 7);  // past the table
        } else {
            r.s.text_table = nullptr;
        }
        N n = r.n();
        const auto diff = GuestDiff::writable(r.memory);
        EXPECT_FALSE(messages_456540(n));
        EXPECT_EQ(r.s.missing, 0x465EB0u);
        EXPECT_TRUE(diff.wrote(GuestWrites())) << table;  // before any position or step
    }
    // A name of 20 characters without its NUL.
    TickerRace r;
    r.memory.put32(0x7EE1F8, 120);
    // The 24 bytes fill the 20-byte name and run over the next record's id, which the following
    // line then sets to the letter O four times. A read that went past the name's end would
    // therefore show up as O's in the line.
    for (u32 k = 0; k < 24; ++k) r.memory.put8(0x7EE070 + 24 * 3 + 4 + k, 'N');
    r.memory.put32(0x7EE070 + 24 * 4, 0x4F4F4F4F);  // the next message's id: no name character
    N n = r.n();
    EXPECT_TRUE(messages_456540(n));
    EXPECT_EQ(r.lines().at(0), "593,383:" + std::string(20, 'N') + " GOAL");
}

// The ticker through the HUD's body and the bulk set's, one table: the fade
// by timer, one or two lines by the widths, and the next message started
// when the time is up. The same draws (font, attributes, colours, text
// positions and lines) and the same ticker words.
TEST(NaviMessages, TheHudAndTheBulkSetDrawTheTickerAlike) {
    // The timers sit on both sides of each fade edge and the widths on both sides of 128. The last
    // two rows end the message with larger steps: 5 - 9 passes below zero and 2 - 2 meets it
    // exactly.
    const struct {
        s32 timer, name_width, text_width;
        u32 tick;
    } rows[] = {{240, 60, 68, 1}, {239, 60, 69, 1}, {211, 10, 10, 1}, {210, 100, 28, 1}, {120, 100, 29, 1},
                {31, 60, 68, 1}, {30, 60, 68, 1}, {1, 60, 69, 1}, {5, 60, 68, 9}, {2, 0, 0, 2}};
    velora::platform::TranslatedModule set;
    set.functions = velora::platform::bulk_functions;
    set.pops = velora::platform::bulk_pops_table();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.timer);
        TickerRace r;
        r.block(0x5A9100, 0x200);
        r.block(0x626400, 0x100);
        r.block(0x628000, 0x100);
        r.block(0x0C000000, 0x100);
        // The numbers and format strings below serve the translated run; the native ticker passes
        // the tests above without them. 1/30 and 255 are the fade's scale.
        r.memory.putf(0x5A91BC, 1.0f / 30.0f);
        r.memory.putf(0x5A91B8, 255.0f);
        r.memory.putf(0x62806C, 1.0f);
        r.memory.put32(0x780278, row.tick);
        for (u32 i = 0; i < 6; ++i) r.memory.put8(0x5A91B0 + i, static_cast<std::uint8_t>("%s %s"[i]));
        for (u32 i = 0; i < 3; ++i) r.memory.put8(0x626468 + i, static_cast<std::uint8_t>("%s"[i]));
        // The translated run gets its text as a guest address, so GOAL is also stored in guest
        // memory, NUL included, to match string 1 of the table.
        for (u32 i = 0; i < 5; ++i) r.memory.put8(0x0C000000 + i, static_cast<std::uint8_t>("GOAL"[i]));
        r.memory.put32(0x7EE1F8, static_cast<u32>(row.timer));
        r.memory.put32(0x7EE1FC, static_cast<u32>(row.name_width));
        r.memory.put32(0x7EE200, static_cast<u32>(row.text_width));
        // The six words from 0x7EE1F0 to 0x7EE204, among them index, timer, both widths and the
        // count waiting.
        auto words = [&r] {
            std::vector<u32> v;
            for (u32 a = 0x7EE1F0; a <= 0x7EE204; a += 4) v.push_back(r.memory.u32(a));
            return v;
        };
        const auto start = words();
        N n = r.n();
        ASSERT_TRUE(messages_456540(n));
        std::vector<std::string> native;
        for (const RaceHudDraw& d : r.draws) {
            if (d.kind == 0x42CC00)
                native.push_back("at " + std::to_string(static_cast<std::int16_t>(d.params[0])) + "," +
                                 std::to_string(static_cast<std::int16_t>(d.params[1])));
            else if (d.kind == 0x42CDD0)
                native.push_back(std::string("text ") + reinterpret_cast<const char*>(d.data));
            else
                native.push_back(std::to_string(d.kind) + " " + std::to_string(d.params[0]));
        }
        const auto after = words();
        // The native run has stepped the timer and may have moved to the next message, so the
        // words go back to their start before the translated run.
        for (u32 i = 0; i < start.size(); ++i) r.memory.put32(0x7EE1F0 + 4 * i, start[i]);
        std::vector<std::string> translated;
        auto guest = [&r](u32 a) {
            std::string t;
            for (; r.memory.u8(a) != 0 && t.size() < 80; ++a) t.push_back(static_cast<char>(r.memory.u8(a)));
            return t;
        };
        // Stands in for the functions the translated code calls out to. Drawing calls are logged
        // in the same wording as the native draws, so the two lists compare directly.
        const velora::platform::PcCallService service = [&](const velora::platform::PcRaceCall& c) -> u32 {
            switch (c.address) {
            case 0x465EB0: return c.args[0] == 1 ? 0x0C000000 : 0;
            case 0x43FA00: return r.memory.u32(0x780278);
            case 0x42CC00:
                translated.push_back("at " + std::to_string(static_cast<std::int16_t>(c.args[0])) + "," +
                                     std::to_string(static_cast<std::int16_t>(c.args[1])));
                return 0;
            case 0x42CDD0:
                // The format at 0x5A91B0 takes two strings, name and text on one line; any other
                // format is taken to have one.
                translated.push_back("text " + (c.args[0] == 0x5A91B0 ? guest(c.args[1]) + " " + guest(c.args[2])
                                                                      : guest(c.args[1])));
                return 0;
            case 0x42CA60:
            case 0x42C360:
            case 0x42CCA0: translated.push_back(std::to_string(c.address) + " " + std::to_string(c.args[0])); return 0;
            // A call not listed here stops the test instead of getting a made-up result.
            default: throw std::runtime_error("the ticker calls " + std::to_string(c.address));
            }
        };
        velora::platform::translated_call(r.memory, service, set, 0x456540, 0, {});
        // Keeps two empty lists from passing as equal. One line gives exactly 8 draws: font,
        // attributes, two colours, and a position and a text for both shadow and line; two lines
        // give 12.
        EXPECT_GE(native.size(), 8u) << "font, attributes, two colours, positions and lines";
        EXPECT_EQ(translated, native);
        EXPECT_EQ(words(), after);
    }
}

}  // namespace
