// The result sheet over its timeline on a fork: the header and rows with
// their spinning grades, the summary and its roulette, the mean grade's
// reaction and the next quest's class, with frame steps 1 and 2; the level
// it is never shown on, a level without requests, an unknown route, class
// 0, and the row texts of every field width.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "race/race_hud_draws.h"
#include "support/guest_ranges.h"
#include "support/thrown.h"
#include "thrill_chase/thrill_fixture.h"
#include "traffic/traffic_rig.h"

namespace {

using velora::platform::PcRaceCall;
using velora::platform::traffic_module::TrafficUnported;
using velora::test_support::ThrillScene;
using velora::test_support::thrown;
using u32 = std::uint32_t;

constexpr u32 kRecord = 0x7F2548 + 68;  // level 1

struct Sheet {
    ThrillScene s;
    explicit Sheet(char width = '4') {
        auto& m = s.f.memory;
        s.level = 1;
        m.put32(s.player() + 92, 1);  // on the fork
        m.put32(s.player() + 104, 6);
        m.put8(s.player() + 17, 3);
        m.put32(0x7F24C8, 2);
        m.put32(kRecord + 8, 3);
        m.put32(kRecord + 12, 6);
        m.put32(kRecord + 28, 9);
        m.put32(kRecord + 32, 12);
        m.put32(kRecord + 36, 345);
        m.put8(kRecord + 64, 2);
        m.put8(kRecord, 1);  // the next stage's quest: class 1, stage 7 gives quest 19
        m.put32(0x5B0288 + 4, 0x2C0080);
        for (u32 g = 0; g < 8; ++g) {
            m.put32(0x5C21E8 + 4 * g, 0x2C0100 + g);
            m.put32(0x5AFC54 + 4 * g, 300 + g);
            m.put32(0x5B0214 + 4 * g, 0x2C0200 + g);
            m.put32(0x5B0238 + 4 * g, 0x2C0300 + g);
            m.put32(0x5A9490 + 4 * g, 0x111000 + g);
            m.put32(0x5A94B0 + 4 * g, 0x222000 + g);
        }
        for (u32 i = 0; i < 5; ++i) {
            m.putf(0x5B0274 + 4 * i, 100.75f + 20.0f * i);
            m.put32(0x5B0258 + 4 * i, 0x500 + i);
        }
        m.put8(0x5B026D, static_cast<std::uint8_t>(width));
        m.putf(0x6281C8, 1.0f);
        m.putf(0x6281CC, 2.0f);
        m.putf(0x5B0270, 3.0f);
        m.putf(0x5B0234, 4.0f);
    }
    std::string at(u32 t) {
        s.f.memory.put32(0x7F8B34, t);
        s.take_screen();
        s.sounds.clear();
        s.f.t.result_sheet_4603f0();
        std::string out = s.take_screen();
        for (u32 n : s.sounds) out += "sound " + std::to_string(n) + "\n";
        return out;
    }
};

// Sprites at (x, y) of layer 9, frame 0, as the log writes them.
const std::string kHeader = "sprite 2c0080 40e00000 40000000 9 0\nsprite 2c0097 0 0 9 0\n";
const std::string kSummary = "sprite 2c0087 40e00000 0 9 0\n";
std::string picture(u32 scene, u32 row) {
    return "sprite " + [&] {
        char b[64];
        std::snprintf(b, sizeof b, "%x 40a00000 %x 9 0\n", scene, row == 0 ? 0x42C80000u : 0x42F00000u);
        return std::string(b);
    }();
}
const std::string kTexts = "text a 19d 500 7ffc3fe8 '  12'\ntext a 19d 501 7ffc3fe8 ' 345'\n";

TEST(ResultSheet, Timeline) {
    struct Case {
        u32 t;
        std::string want;
    };
    const Case cases[] = {
        {119, ""},
        {120, kHeader + picture(0x2C0106, 0) + "text a 19d 500 7ffc3fe8 '  12'\ntext a 19d 501 7ffc3fe8 ' 345'\nsound 169\n"},
        {180, kHeader + picture(0x2C0103, 0) + "text a 19d 500 7ffc3fe8 '  12'\n" + picture(0x2C0105, 1) +
                  "text a 19d 501 7ffc3fe8 ' 345'\nsound 303\n"},
        {240, kHeader + picture(0x2C0103, 0) + "text a 19d 500 7ffc3fe8 '  12'\n" + picture(0x2C0106, 1) +
                  "text a 19d 501 7ffc3fe8 ' 345'\nsound 306\n"},
        {359, kHeader + picture(0x2C0103, 0) + "text a 19d 500 7ffc3fe8 '  12'\n" + picture(0x2C0106, 1) +
                  "text a 19d 501 7ffc3fe8 ' 345'\n"},
        {360, kSummary + "sprite 2c0202 40e00000 0 9 0\n"},
        {420, "create 428320 2c0304 9 3 -> 100\n" + kSummary + "sound 304\n"},
        {421, kSummary},
        {540, ""},
        {630, ""},
        {660, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        Sheet sheet;
        sheet.s.f.memory.put32(0x7F8B34, c.t);  // the clock as at() sets it, before the difference is taken
        const velora::test_support::GuestDiff diff = velora::test_support::GuestDiff::writable_but(sheet.s.f.memory, velora::platform::traffic_module::kScratchFloor,
            velora::platform::traffic_module::kScratchTop - velora::platform::traffic_module::kScratchFloor);
        EXPECT_EQ(sheet.at(c.t), c.want);
        // The sheet only draws and sounds; at 420 the passenger's animation.
        velora::test_support::GuestWrites want;
        if (c.t == 420) want.u32(ThrillScene::kRobotWork + 0x68, 0x222004).u32(ThrillScene::kRobotWork + 0x78, 2);
        EXPECT_TRUE(diff.wrote(want));
    }
    // The route known: the next stage's quest class 1 at 630 and 660.
    Sheet sheet;
    sheet.s.route = 1;
    EXPECT_EQ(sheet.at(540), "");
    EXPECT_EQ(sheet.at(630), "create 428320 2b0040 7 3 -> 100\nsound 219\n");
    EXPECT_EQ(sheet.at(660), "sound 460\n");
    EXPECT_EQ(sheet.at(661), "");
}

TEST(ResultSheet, OneShotsFireOnceWithFrameStepsOneAndTwo) {
    for (u32 step : {1u, 2u}) {
        for (u32 first : {119u, 120u}) {
            SCOPED_TRACE(std::to_string(step) + " from " + std::to_string(first));
            Sheet sheet;
            sheet.s.frame_step = step;
            sheet.s.route = 1;
            std::vector<u32> heard;
            for (u32 t = first; t <= 700; t += step) {
                sheet.at(t);
                heard.insert(heard.end(), sheet.s.sounds.begin(), sheet.s.sounds.end());
            }
            EXPECT_EQ(heard, (std::vector<u32>{169, 303, 306, 304, 219, 460}));
        }
    }
}

TEST(ResultSheet, WhenItShowsAndWhatIsLeftOut) {
    {
        Sheet sheet;  // level 4: never
        sheet.s.level = 4;
        EXPECT_EQ(sheet.at(120), "");
        EXPECT_EQ(sheet.at(420), "");
    }
    {
        Sheet sheet;  // off the fork
        sheet.s.f.memory.put32(sheet.s.player() + 92, 0);
        EXPECT_EQ(sheet.at(120), "");
    }
    {
        // No request taken: the header alone, then grade 0 with the first
        // reaction past grade 0.
        Sheet sheet;
        auto& m = sheet.s.f.memory;
        m.put32(0x7F24C8, 0);
        m.put8(kRecord + 64, 0);
        EXPECT_EQ(sheet.at(200), "sprite 2c0080 40e00000 40000000 9 0\n");
        EXPECT_EQ(sheet.at(420), "create 428320 2c0300 9 3 -> 100\n" + kSummary + "sound 300\n");
        EXPECT_EQ(m.u32(ThrillScene::kRobotWork + 0x68), 0x222001u);
    }
    {
        // A sum of -2^31 over a count of -1: the mean is taken in 64 bits
        // and limited to 7.
        Sheet sheet;
        auto& m = sheet.s.f.memory;
        m.put32(kRecord + 28, 0x80000000u);
        m.put8(kRecord + 64, 0xFF);
        EXPECT_EQ(sheet.at(420), "create 428320 2c0307 9 3 -> 100\n" + kSummary + "sound 307\n");
    }
    {
        // Class 0 next: no picture, no sound.
        Sheet sheet;
        sheet.s.route = 1;
        sheet.s.f.memory.put8(kRecord, 0);
        EXPECT_EQ(sheet.at(630), "");
        EXPECT_EQ(sheet.at(660), "");
    }
}

TEST(ResultSheet, RowTextsOfEveryWidth) {
    struct Case {
        char digit;
        const char* text;  // the first row's, 12
    };
    const Case cases[] = {{'0', "12"},
                          {'4', "  12"},
                          {',', "12  "},  // width -4
                          {'0' - 48, "12                     "},  // width -48, cut to 23
                          {static_cast<char>(0xFF), "                       "}};  // width 207: 23 of its spaces
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Sheet sheet(c.digit);
        sheet.s.f.memory.put32(0x7F24C8, 1);
        const std::string log = sheet.at(130);
        EXPECT_NE(log.find(std::string("'") + c.text + "'"), std::string::npos) << log;
    }
    // Through the router, a text of 16 to 23 characters is refused.
    for (int width : {16, 23, 207, 15}) {
        const char digit = static_cast<char>('0' + width);
        SCOPED_TRACE(width);
        Sheet sheet(digit);
        velora::test_support::TrafficRig rig;
        std::vector<velora::platform::RaceHudDraw> hud;
        velora::platform::NativeThrillBinding binding;
        binding.hud_draws = &hud;
        binding.display = true;
        rig.run.binding = &binding;
        std::uint8_t* text = rig.block(0x7FFC3F00, 0x200);
        sheet.s.f.answers[0x4BC990] = [&](const PcRaceCall& c) {
            for (u32 k = 0; k < 24; ++k) text[c.args[3] - 0x7FFC3F00 + k] = sheet.s.f.memory.u8(c.args[3] + k);
            return rig.call(0x4BC990, {c.args[0], c.args[1], c.args[2], c.args[3]});
        };
        sheet.s.f.memory.put32(0x7F24C8, 1);
        if (width == 15) {
            sheet.at(130);
            ASSERT_EQ(hud.size(), 1u);
            EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(hud[0].data)), 15u);
        } else {
            EXPECT_EQ(thrown<TrafficUnported>([&] { sheet.at(130); }),
                      "PC 4BC990: 4BC990 text longer than 15 characters");
        }
    }
}

}  // namespace
