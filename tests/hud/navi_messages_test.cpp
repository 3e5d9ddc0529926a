// The LAN message ticker: its fade by timer, one or two lines by width, the
// rotation through the sixteen messages, and its refusals.
#include "frontend/frontend_text.h"
#include "navi_display_fixture.h"
#include "support/pack_writers_frontend.h"

namespace {

using namespace navi_test;

struct TickerRace : DisplayRace {
    FrontendTextTable table;
    explicit TickerRace(bool with_block = true) {
        if (with_block) block(0x7EE000, 0x300);
        block(0x63E000, 0x100);
        std::vector<std::vector<std::uint16_t>> strings(2);
        for (char c : std::string("GOAL")) strings[1].push_back(static_cast<std::uint16_t>(c));
        strings[0].push_back('x');
        const std::vector<std::uint8_t> file = velora::test_support::write_text_table(strings);
        EXPECT_TRUE(table.parse(file.data(), file.size()));
        s.text_table = &table;
        memory.put32(0x63E0BC, 600);
        memory.put32(0x63E0C0, 400);
        if (!with_block) return;
        memory.put32(0x7EE204, 2);
        memory.put32(0x7EE1F0, 3);
        memory.put32(0x7EE070 + 24 * 3, 1);
        std::memcpy(owned[owned.size() - 2].data() + 0x70 + 24 * 3 + 4, "ANNA", 5);
    }
    std::vector<u32> colours() const {
        std::vector<u32> out;
        for (const RaceHudDraw& d : draws)
            if (d.kind == 0x42CCA0) out.push_back(d.params[0]);
        return out;
    }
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

TEST(NaviMessages, AlphaByTimer) {
    const struct {
        s32 timer;
        u32 alpha;
    } cases[] = {{240, 0}, {239, 8}, {211, 246}, {210, 255}, {120, 255}, {31, 255}, {30, 255}, {1, 8}};
    for (const auto& c : cases) {
        TickerRace r;
        r.memory.put32(0x7EE1F8, static_cast<u32>(c.timer));
        N n = r.n();
        EXPECT_TRUE(messages_456540(n));
        EXPECT_EQ(r.colours(), (std::vector<u32>{c.alpha << 24, c.alpha << 24 | 0xFFFFFFu})) << c.timer;
    }
}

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
        EXPECT_TRUE(messages_456540(n));
        EXPECT_EQ(r.lines(), c.lines) << c.name_width + c.text_width;
        EXPECT_EQ(r.draws[0].kind, 0x42CA60u);
        EXPECT_EQ(r.draws[0].params[0], 9u);
        EXPECT_EQ(r.draws[1].kind, 0x42C360u);
        EXPECT_EQ(r.draws[1].params[0], 0x101u);
    }
}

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
        r.memory.put32(0x7EE1F0, 15);
        r.memory.put32(0x7EE070 + 24 * 15, 1);
        N n = r.n();
        u32 frames = 0;
        while (r.memory.u32(0x7EE1F0) == 15 && frames < 1000) {
            EXPECT_TRUE(messages_456540(n));
            ++frames;
        }
        EXPECT_EQ(frames, 240 / step) << step;
        EXPECT_EQ(r.memory.u32(0x7EE1F0), 0u);  // modulo 16
        EXPECT_EQ(r.memory.u32(0x7EE1F8), 240u);
        EXPECT_EQ(r.memory.u32(0x7EE204), 1u);
    }
}

TEST(NaviMessages, NothingWithoutTheBlockOrAMessageAndATextMissing) {
    {
        TickerRace r(false);
        N n = r.n();
        EXPECT_TRUE(messages_456540(n));
        EXPECT_TRUE(r.draws.empty());
    }
    {
        TickerRace r;
        r.memory.put32(0x7EE204, 0);
        N n = r.n();
        EXPECT_TRUE(messages_456540(n));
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
        EXPECT_FALSE(messages_456540(n));
        EXPECT_EQ(r.s.missing, 0x465EB0u);
    }
    // A name of 20 characters without its NUL.
    TickerRace r;
    r.memory.put32(0x7EE1F8, 120);
    for (u32 k = 0; k < 24; ++k) r.memory.put8(0x7EE070 + 24 * 3 + 4 + k, 'N');
    r.memory.put32(0x7EE070 + 24 * 4, 0x4F4F4F4F);  // the next message's id: no name character
    N n = r.n();
    EXPECT_TRUE(messages_456540(n));
    EXPECT_EQ(r.lines().at(0), "593,383:" + std::string(20, 'N') + " GOAL");
}

}  // namespace
