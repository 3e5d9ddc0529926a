// The mission manager's init, destroy and time over a hand-made race pack.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "race/race_hud_missions.h"

namespace {

using namespace velora::platform;

// Two 68-byte records after a 12-byte head; record r's time limit at +40.
RaceAssetPack pack_of(float first, float second, std::size_t cut = 0) {
    RaceAssetPack p;
    p.bytes.assign(12 + 2 * 68 - cut, 0);
    p.records_offset = 12;
    p.count = 2;
    std::memcpy(p.bytes.data() + 12 + 40, &first, 4);
    if (cut == 0) std::memcpy(p.bytes.data() + 12 + 68 + 40, &second, 4);
    return p;
}

TEST(MissionManager, InitSetsItsWordsAndLeavesTheSelection) {
    MissionManagerState s;
    s.phase = 4;
    s.time = 9;
    s.banner_countdown = 1;
    s.warning_armed = 0;
    s.rival_tag = 5;
    s.selected = 3;
    s.entrant_update = 0;
    s.stored_grade = 6;
    s.selection.records.assign(120, 1);
    mission_manager_init_495b90(s);
    EXPECT_EQ(s.phase, 0u);
    EXPECT_EQ(s.time, 0);
    EXPECT_EQ(s.word1, 1u);
    EXPECT_EQ(s.banner_countdown, 360);
    EXPECT_EQ(s.warning_armed, 1);
    EXPECT_EQ(s.rival_tag, -1);
    EXPECT_EQ(s.selected, 3);
    EXPECT_EQ(s.stored_grade, 6u);
    EXPECT_EQ(s.selection.records.size(), 120u);

    mission_manager_destroy_4964d0(s);
    EXPECT_EQ(s.selected, -1);
    EXPECT_EQ(s.entrant_update, 1);
    EXPECT_EQ(s.phase, 0u);
    EXPECT_TRUE(s.selection.records.empty());
    EXPECT_EQ(s.selection.records.capacity(), 0u);
}

TEST(MissionManager, TimeOfTheChosenRecord) {
    const RaceAssetPack pack = pack_of(45.5f, 4e7f);
    const RaceAssetPack short_pack = pack_of(45.5f, 1.0f, 1);  // record 1 runs past the data
    const RaceAssetPack nan_pack = pack_of(std::numeric_limits<float>::quiet_NaN(), -2.0f);
    struct Case {
        const char* what;
        const RaceAssetPack* pack;
        std::int32_t selected;
        bool ok;
        std::int32_t time;
    };
    const Case cases[] = {
        {"45.5 seconds", &pack, 0, true, 2730},
        {"4e7 seconds", &pack, 1, true, INT32_MIN},
        {"not a number", &nan_pack, 0, true, INT32_MIN},
        {"negative", &nan_pack, 1, true, -120},
        {"nothing chosen", &pack, -1, false, 77},
        {"past the count", &pack, 2, false, 77},
        {"past the data", &short_pack, 1, false, 77},
        {"no pack", nullptr, 0, false, 77},
    };
    for (const Case& c : cases) {
        MissionManagerState s;
        s.selected = c.selected;
        MissionManagerServices services;
        services.pack = c.pack;
        std::int32_t time = 77;
        EXPECT_EQ(mission_manager_time_4961f0(s, services, time), c.ok) << c.what;
        EXPECT_EQ(time, c.time) << c.what;
    }
}

}  // namespace
