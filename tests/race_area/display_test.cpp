// The race area's displays as golden draw lists (routine, words, matrix):
// the stage geometry at fade factors 0.09, 0.5 and 1.0, its mesh tables,
// the backdrops at 60, 61, 121 and 181 and in race state 3, layout 28 in a
// network race, the fork window at both ends and inside, the stage road,
// the order of the two halves, and the car reflections' surroundings and
// sky at strengths 0, 0.5 and 1.0.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "display_fixture.h"
#include "race_area/race_area_stage.h"
#include "support/guest_ranges.h"

namespace {

using namespace velora;
using test_race_area::DisplayFixture;

struct Display : ::testing::Test, DisplayFixture {
    std::unique_ptr<test_support::GuestDiff> last;  // guest memory before the last draw
    std::string geometry() {
        driving::pc_matrix_identity(stack);  // as the display's push leaves it
        last = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(memory));
        platform::race_area_geometry_44de10(race, kWork, kLayout1);
        return take();
    }
    std::string road() {
        driving::pc_matrix_identity(stack);  // as the display's push leaves it
        last = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(memory));
        platform::race_area_stage_draw_44e290(race, kWork, kLayout1);
        return take();
    }
    // Whether the last draw's whole guest difference is `writes`.
    ::testing::AssertionResult drew_and_wrote(const test_support::GuestWrites& writes = {}) const {
        return last->wrote(writes);
    }
    std::string model() {
        driving::pc_matrix_identity(stack);  // as the display's push leaves it
        platform::race_env_model_44cd30(race);
        return take();
    }
    std::string sky_entries() {
        driving::pc_matrix_identity(stack);  // as the display's push leaves it
        platform::race_env_sky_451c20(race, kSkyWork);
        return take();
    }
};

TEST_F(Display, TheFadeFactorSquashesTheScenery) {
    // A draw only: no guest word changes at any factor.
    memory.putf(0x7D3184, 0.09f);
    EXPECT_EQ(geometry(), "4052b0 | 4052c0");
    EXPECT_TRUE(drew_and_wrote());
    memory.putf(0x7D3184, 0.5f);
    EXPECT_EQ(geometry(), "4052b0 | 405360(300001,1,0,0,ffffffff,0) [m5=3f000000 m12=41200000] | "
                          "405360(300002,1,0,0,ffffffff,0) | 4052c0");
    EXPECT_TRUE(drew_and_wrote());
    memory.putf(0x7D3184, 1.0f);
    EXPECT_EQ(geometry(), "4052b0 | 405360(300001,1,0,0,ffffffff,0) [m12=41200000] | "
                          "405360(300002,1,0,0,ffffffff,0) | 4052c0");
    EXPECT_TRUE(drew_and_wrote());
    memory.put32(0x7D2E80, 11);
    EXPECT_EQ(geometry(), "4052b0 | 4052c0");
    EXPECT_TRUE(drew_and_wrote());
    EXPECT_EQ(service.take(), "");
}

TEST_F(Display, MeshTablesByCoursePosition) {
    single_geometry(0x7D306C);
    EXPECT_EQ(geometry(), "4052b0 | 405360(300001,0,41704120,0,ffffffff,0) [m12=41200000] | 4052c0");
    EXPECT_EQ(service.take(), "4872e0");
    // An external position of 0xFFFF falls back to the player's.
    service.answers[0x4872E0] = {1};
    service.answers[0x487320] = {0xFFFF, 0x10003};
    EXPECT_EQ(geometry(), "4052b0 | 405360(300001,0,41704120,0,ffffffff,0) [m12=41200000] | 4052c0");
    EXPECT_EQ(geometry(), "4052b0 | 405360(300001,0,41704130,0,ffffffff,0) [m12=41200000] | 4052c0");
    // In the ending the course end's position, asked only while the
    // third-resource flag is clear.
    service.answers[0x4872E0] = {0};
    service.take();
    memory.put32(kWork + 92, 1);
    service.answers[0x43D470] = {1};
    EXPECT_EQ(geometry(), "4052b0 | 405360(300001,0,41704110,0,ffffffff,0) [m12=41200000] | 4052c0");
    memory.put32(0x7D3064, 1);
    EXPECT_EQ(geometry(), "4052b0 | 405360(300001,0,41700101,0,ffffffff,0) [m12=41200000] | 4052c0");
    EXPECT_EQ(service.take(), "4872e0 43d470(0) 4872e0");

    // A table per object of bank L +4, animated by the frame count.
    memory.put32(kWork + 92, 0);
    memory.put32(kG, 0);
    memory.put32(kG + 8, 0x100);
    memory.put32(kG + 12, 0x400);
    memory.put32(kG + 0x100 + 4 * 150, 0x20);
    memory.put32(kG + 0x400 + 4 * 150, 0x30);
    service.answers[0x448810] = {2};
    service.answers[0x40ECB0] = {83};
    EXPECT_EQ(geometry(), "4052b0 | 405360(300000,0,41700220,41720000,4,0) [m12=41200000] | "
                          "405360(300001,0,41700530,41720000,4,0) | 4052c0");
    EXPECT_EQ(service.take(), "4872e0 448810(30) 40ecb0");
    // A crafted offset leads outside every mapping, never to a host read.
    memory.put32(kG + 12, 0x10000000);
    EXPECT_THROW(geometry(), platform::PcRaceUnmapped);
}

TEST_F(Display, BackdropsFollowTheRaceCount) {
    single_geometry(0x7D306C);
    layout_word(0);
    const std::string head = "4052b0 | 405360(300001,0,41704120,0,ffffffff,0) [m12=41200000] | ";
    for (const auto& [count, model] : {std::pair<std::uint32_t, const char*>{60, "580004"},
                                       {61, "580003"},
                                       {121, "580002"},
                                       {180, "580002"},
                                       {181, "ffffffff"},
                                       {0xFFFF, "580004"}}) {
        service.answers[0x49B2D0] = {count};
        EXPECT_EQ(geometry(), head + "405360(" + model + ",0,0,0,ffffffff,0) | 4052c0") << count;
    }
    race_state[0] = 3;
    service.take();
    EXPECT_EQ(geometry(), head + "405360(580004,0,0,0,ffffffff,0) | 4052c0");
    EXPECT_EQ(service.take(), "4872e0");
    race_state[0] = 16;
    layout_word(15);
    service.answers[0x49B2D0] = {61};
    EXPECT_EQ(geometry(), head + "405360(fe0002,0,0,0,ffffffff,0) | 4052c0");

    // Other layouts: the far backdrop 25 behind, only with property 0.
    layout_word(5);
    EXPECT_EQ(geometry(), head + "4052c0");
    memory.put32(kRecord1 + 8, 0);
    EXPECT_EQ(geometry(), head + "405360(1ef0004,1,0,0,ffffffff,0) [m12=41200000 m14=c1c80000] | "
                                 "405360(1ef0002,0,0,0,ffffffff,0) | 4052c0 [m12=41200000]");
    service.answers[0x49B2D0] = {181};
    EXPECT_EQ(geometry(), head + "405360(1ef0004,1,0,0,ffffffff,0) [m12=41200000 m14=c1c80000] | "
                                 "4052c0 [m12=41200000]");
}

TEST_F(Display, AreaForkAndTheTwoSpecialLayouts) {
    single_geometry(0x7D306C);
    low32(0x5D4DC8 + 4 * 5, 0x510001);
    row32(0x5D5408 + 20 * 5, 0x500007);
    const std::string head = "4052b0 | 405360(300001,0,%s,0,ffffffff,0) [m12=41200000] | 405360(510001,0,0,0,ffffffff,0) | ";
    auto at = [&head](const char* list) {
        std::string h = head;
        return h.replace(h.find("%s"), 2, list);
    };
    memory.put16(kWork + 100, 200);  // the window's last position: no fork yet
    EXPECT_EQ(geometry(), at("41704100") + "4052c0");
    memory.put16(kWork + 100, 201);
    EXPECT_EQ(geometry(), at("41704110") + "405360(500007,0,0,63687c,1,0) | 4052c0");
    memory.put32(0x7D2E88, 7);  // the stage step still loading
    EXPECT_EQ(geometry(), at("41704110") + "4052c0");
    memory.put32(0x7D2E88, 20);

    layout_word(11);
    service.answers[0x44FF10] = {1};
    EXPECT_EQ(geometry(), "4052b0 | 405360(300001,0,41704110,0,ffffffff,0) [m12=41200000] | "
                          "405360(630001,0,0,0,ffffffff,0) | 4052c0");

    // Layout 28 in a network race: the counter to 2 and nothing drawn.
    layout_word(28);
    service.answers[0x46C500] = {1};
    service.take();
    EXPECT_EQ(geometry(), "4052b0 | 405360(300001,0,41704110,0,ffffffff,0) [m12=41200000] | 4052c0");
    EXPECT_EQ(service.take(), "4872e0 43f960 46c500");
    EXPECT_EQ(memory.u32(0x636BB8), 2u);
    // Without successors, with flag bit 2, it draws the extra model while
    // the counter lasts.
    service.answers[0x46C500] = {0};
    memory.put32(kRecord1 + 36, 0xFFFFFFFF);
    const std::string extra =
        "4052b0 | 405360(300001,0,41704110,0,ffffffff,0) [m12=41200000] | 405360(1010002,0,0,0,ffffffff,0) | 4052c0";
    EXPECT_EQ(geometry(), extra);
    EXPECT_EQ(geometry(), extra);
    EXPECT_EQ(geometry(), "4052b0 | 405360(300001,0,41704110,0,ffffffff,0) [m12=41200000] | 4052c0");
    EXPECT_EQ(memory.u32(0x636BB8), 0u);
}

// The fork past its window is drawn only on the main road, before the
// last-stage latch and when the network lets it; layout 11's extra model
// only with flag bit 2.
TEST_F(Display, TheForkByTheRoadTheLatchAndTheNetwork) {
    single_geometry(0x7D306C);
    row32(0x5D5408 + 20 * 5, 0x500007);
    struct Case {
        const char* what;
        std::uint32_t kind_word;
        std::uint8_t latch;
        std::uint32_t session, race_word, network;
        bool fork;
    };
    const Case cases[] = {
        {"the main road", 0, 0, 0, 0, 0, true},
        {"the second road", 1, 0, 0, 0, 0, false},
        {"the latch set", 0, 1, 0, 0, 0, false},
        {"a session refusing", 0, 0, 1, 1, 0, false},
        {"a session letting it", 0, 0, 1, 1, 1, true},
        {"a session without its race word", 0, 0, 1, 0, 0, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        memory.put16(kWork + 100, 201);
        memory.put32(kWork + 92, k.kind_word);
        memory.put8(0x7D33D0, k.latch);
        memory.put32(0x7F94C0, k.session);
        memory.put32(0x7F95A8, k.race_word);
        service.answers[0x46C500] = {k.network};
        const std::string drawn = geometry();
        EXPECT_EQ(drawn.find("405360(500007,") != std::string::npos, k.fork) << drawn;
        EXPECT_EQ(memory.u8(0x7D33D0), k.latch);
    }
    memory.put32(kWork + 92, 0);
    layout_word(11);
    for (const std::uint32_t flag2 : {0u, 1u}) {
        service.answers[0x44FF10] = {flag2};
        EXPECT_EQ(geometry().find("405360(630001,") != std::string::npos, flag2 != 0) << flag2;
    }
}

// Before the fork window the stage road draws both pieces in a network
// session whose answer lets it, and otherwise the piece the route gives.
TEST_F(Display, TheStageRoadBeforeTheForkInAndOutOfASession) {
    struct Case {
        std::uint32_t session, race_word, network;
        const char* pieces;
    };
    const Case cases[] = {
        {1, 1, 1, "405360(400002,0,0,0,ffffffff,0) | 405360(400001,0,0,0,ffffffff,0) | "},
        {0, 1, 1, "405360(400001,0,0,0,ffffffff,0) | "},
        {1, 0, 1, "405360(400001,0,0,0,ffffffff,0) | "},
        {1, 1, 0, "405360(400001,0,0,0,ffffffff,0) | "},
    };
    for (const Case& k : cases) {
        memory.put16(kWork + 100, 99);
        memory.put32(0x7F94C0, k.session);
        memory.put32(0x7F95A8, k.race_word);
        service.answers[0x46C500] = {k.network};
        service.answers[0x451350] = {0};
        EXPECT_EQ(road(), std::string("4052b0 [m14=41a00000] | ") + k.pieces + "4052c0")
            << k.session << k.race_word << k.network;
    }
}

// Layout 28, one row a branch: the long-course answer, the network and
// mission answers that set the counter to 2, then, without successors, the
// extra model at position 400 on the main road or, with flag bit 2, while
// the counter lasts.
TEST_F(Display, LayoutTwentyEightByEachAnswer) {
    single_geometry(0x7D306C);
    layout_word(28);
    struct Case {
        const char* what;
        std::uint32_t long_course, network, mission, mission_counter, successor, flag2, kind_word;
        std::uint16_t position;
        std::uint32_t counter_before;
        bool extra;
        std::uint32_t counter_after;
        std::uint32_t second_successor = 0xFFFFFFFF;
    };
    const Case cases[] = {
        {"the long course", 1, 0, 0, 0, 0xFFFFFFFF, 0, 0, 400, 5, false, 5},
        {"a second successor only", 0, 0, 0, 0, 0xFFFFFFFF, 0, 0, 400, 5, false, 5, 0},
        {"a mission with its counter", 0, 0, 1, 1, 0xFFFFFFFF, 0, 0, 400, 5, false, 2},
        {"a mission without its counter", 0, 0, 1, 0, 0xFFFFFFFF, 0, 0, 400, 5, true, 5},
        {"a successor", 0, 0, 0, 0, 0, 0, 0, 400, 5, false, 5},
        {"before position 400", 0, 0, 0, 0, 0xFFFFFFFF, 0, 0, 399, 5, false, 5},
        {"on the second road", 0, 0, 0, 0, 0xFFFFFFFF, 0, 1, 400, 5, false, 5},
        {"flag bit 2 with the counter", 0, 0, 0, 0, 0xFFFFFFFF, 1, 0, 10, 3, true, 2},
        {"flag bit 2, the counter spent", 0, 0, 0, 0, 0xFFFFFFFF, 1, 0, 400, 0, false, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        service.answers[0x43F960] = {k.long_course};
        service.answers[0x46C500] = {k.network};
        service.answers[0x48B310] = {k.mission};
        service.answers[0x48B350] = {k.mission_counter};
        service.answers[0x44FF10] = {k.flag2};
        memory.put32(kRecord1 + 36, k.successor);
        memory.put32(kRecord1 + 40, k.second_successor);
        memory.put32(kWork + 92, k.kind_word);
        memory.put16(kWork + 100, k.position);
        memory.put32(0x636BB8, k.counter_before);
        const std::string drawn = geometry();
        EXPECT_EQ(drawn.find("405360(1010002,") != std::string::npos, k.extra) << drawn;
        EXPECT_EQ(memory.u32(0x636BB8), k.counter_after);
    }
}

TEST_F(Display, TheForkWindowOfTheStageRoad) {
    const std::string after = "4052b0 [m14=41a00000] | 405360(670000,0,0,6368b0,1,0) | "
                              "405360(400000,0,0,0,ffffffff,0) | 4052c0";
    for (std::uint16_t p : {100, 150, 200}) {
        memory.put16(kWork + 100, p);
        EXPECT_EQ(road(), "") << p;
        EXPECT_EQ(service.take(), "4872e0") << p;
    }
    memory.put16(kWork + 100, 99);
    EXPECT_EQ(road(), "4052b0 [m14=41a00000] | 405360(400001,0,0,0,ffffffff,0) | 4052c0");
    EXPECT_EQ(service.take(), "4872e0 451350(c8) 4957f0 48b310 495490");
    service.answers[0x451350] = {1};
    EXPECT_EQ(road(), "4052b0 [m14=41a00000] | 405360(400002,0,0,0,ffffffff,0) | 4052c0");
    service.answers[0x451350] = {2};
    EXPECT_EQ(road(), "4052b0 [m14=41a00000] | 4052c0");
    service.answers[0x451350] = {0};
    memory.put16(kWork + 100, 201);
    EXPECT_EQ(road(), after);
    // The external position decides when one is in force.
    service.answers[0x4872E0] = {1};
    service.answers[0x487320] = {150};
    EXPECT_EQ(road(), "");
    service.answers[0x4872E0] = {0};
    // While the stage step loads, not even the frame entries.
    memory.put32(0x7D2E88, 11);
    EXPECT_EQ(road(), "");
}

TEST_F(Display, TheStageRoadInTheEndingAndInANetworkSession) {
    memory.put32(kWork + 92, 1);
    const std::string head = "4052b0 [m14=41a00000] | 405360(670000,0,0,6368b0,1,0) | ";
    const std::string main = "405360(400000,0,0,0,ffffffff,0) | ";
    const std::string piece = "405360(400001,0,0,0,ffffffff,0) | ";
    for (const auto& [p, want] : {std::pair<std::uint16_t, std::string>{28, head + main + "4052c0"},
                                  {29, head + main + piece + "4052c0"},
                                  {227, head + main + piece + "4052c0"},
                                  {228, head + piece + "4052c0"}}) {
        memory.put16(kWork + 100, p);
        EXPECT_EQ(road(), want) << p;
    }
    // Network session with its predicate: both pieces, piece 2 first.
    memory.put32(kWork + 92, 0);
    memory.put16(kWork + 100, 99);
    memory.put32(0x7F94C0, 1);
    memory.put32(0x7F95A8, 1);
    service.answers[0x46C500] = {1};
    service.answers[0x451350] = {2};
    EXPECT_EQ(road(), "4052b0 [m14=41a00000] | 405360(400002,0,0,0,ffffffff,0) | "
                      "405360(400001,0,0,0,ffffffff,0) | 4052c0");
}

// Past the fork window the stage road draws its frame entry when the
// network lets it (no session, no race word, or the session's answer) and
// its substitute piece in play modes 3 and 4 or on any of the three
// mission answers.
TEST_F(Display, TheStageRoadsEntryAndSubstituteByEachAnswer) {
    struct Case {
        const char* what;
        std::uint32_t session, race_word, network;
        std::uint32_t mode, mission, mission_race, variant;
        bool entry, substitute;
    };
    const Case cases[] = {
        {"no session", 0, 1, 0, 0, 0, 0, 0, true, false},
        {"a session without its race word", 1, 0, 0, 0, 0, 0, 0, true, false},
        {"a session whose answer lets it", 1, 1, 1, 0, 0, 0, 0, true, false},
        {"a session whose answer does not", 1, 1, 2, 0, 0, 0, 0, false, false},
        {"play mode 4", 0, 0, 0, 4, 0, 0, 0, true, true},
        {"play mode 5", 0, 0, 0, 5, 0, 0, 0, true, false},
        {"the mission byte", 0, 0, 0, 0, 1, 0, 0, true, true},
        {"the mission race byte", 0, 0, 0, 0, 0, 1, 0, true, true},
        {"the variant byte", 0, 0, 0, 0, 0, 0, 1, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        memory.put16(kWork + 100, 201);
        memory.put32(0x7F94C0, k.session);
        memory.put32(0x7F95A8, k.race_word);
        service.answers[0x46C500] = {k.network};
        play_mode(k.mode);
        service.answers[0x4957F0] = {k.mission};
        service.answers[0x48B310] = {k.mission_race};
        service.answers[0x495490] = {k.variant};
        service.answers[0x451350] = {1};
        const std::string drawn = road();
        EXPECT_EQ(drawn.find("405360(670000,") != std::string::npos, k.entry) << drawn;
        EXPECT_EQ(drawn.find("405360(57004c,") != std::string::npos, k.substitute) << drawn;
        EXPECT_NE(drawn.find("405360(400000,"), std::string::npos) << drawn;
    }
}

TEST_F(Display, SubstitutePiecesAndTheLastStageLatch) {
    play_mode(3);
    memory.put16(kWork + 100, 201);
    service.answers[0x451350] = {1};
    EXPECT_EQ(road(), "4052b0 [m14=41a00000] | 405360(670000,0,0,6368b0,1,0) | 405360(400000,0,0,0,ffffffff,0) | "
                      "405360(57004c,0,0,0,ffffffff,0) | 4052c0");
    // Not the last stage: no latch; the stage property lookup caches the
    // player's key.
    EXPECT_TRUE(drew_and_wrote(test_support::GuestWrites().u32(0x635F2C, 101).u32(0x635F30, 201)));
    service.answers[0x451350] = {2};
    EXPECT_EQ(road(), "4052b0 [m14=41a00000] | 405360(670000,0,0,6368b0,1,0) | 405360(400000,0,0,0,ffffffff,0) | "
                      "4052c0");
    // On the last stage the first of steps 7 and 10 sets the latch; then
    // both are skipped while the course kind word is 0.
    EXPECT_TRUE(drew_and_wrote());
    memory.put32(0x7D3188, kTable + 360);
    service.answers[0x451350] = {0};
    EXPECT_EQ(road(), "4052b0 [m14=41a00000] | 405360(400000,0,0,0,ffffffff,0) | 4052c0");
    EXPECT_TRUE(drew_and_wrote(test_support::GuestWrites().u8(0x7D33D0, 1)));  // the latch alone
    EXPECT_EQ(road(), "4052b0 [m14=41a00000] | 405360(400000,0,0,0,ffffffff,0) | 4052c0");
    EXPECT_TRUE(drew_and_wrote());
    memory.put32(kWork + 92, 1);  // with the course kind word they run as anywhere
    EXPECT_EQ(road(), "4052b0 [m14=41a00000] | 405360(670000,0,0,6368b0,1,0) | 405360(400000,0,0,0,ffffffff,0) | "
                      "405360(400001,0,0,0,ffffffff,0) | 405360(570018,0,0,0,ffffffff,0) | 4052c0");
}

TEST_F(Display, TheDisplayOrdersItsTwoHalvesByTheCourseKindWord) {
    memory.putf(0x7D3184, 0.09f);
    platform::race_area_display_44f120(race);
    EXPECT_EQ(take(), "4044e0(6) | 4052b0 | 4052c0 | 4044e0(7)");  // inside the fork window: no road
    memory.put32(kWork + 92, 1);
    platform::race_area_display_44f120(race);
    EXPECT_EQ(take(), "4044e0(6) | 4052b0 [m14=41a00000] | 405360(670000,0,0,6368b0,1,0) | "
                      "405360(400000,0,0,0,ffffffff,0) | 405360(400001,0,0,0,ffffffff,0) | 4052c0 | 4052b0 | "
                      "4052c0 | 4044e0(7)");
    EXPECT_EQ(stack.depth, 0);
    race.draws = nullptr;
    try {
        platform::race_area_display_44f120(race);
        ADD_FAILURE() << "no throw";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "race area: display without draw list");
    }
}

TEST_F(Display, TheReflectionSurroundings) {
    memory.put32(kWork + 92, 1);
    memory.put32(0x7D2E60, 0x45);
    service.answers[0x451350] = {1};
    const std::string object0 = "405360(450000,0,0,0,ffffffff,0)", object2 = "405360(450002,0,0,0,ffffffff,0)";
    for (const auto& [p, want] : {std::pair<std::uint16_t, std::string>{100, object0 + " [m14=41a00000] | " + object2},
                                  {20, object0 + " [m14=41a00000]"},
                                  {200, object2 + " [m14=41a00000]"}}) {
        memory.put16(kWork + 100, p);
        EXPECT_EQ(model(), "4044e0(6) | " + want + " | 4044e0(7)") << p;
    }
    memory.put32(0x7D2E88, 7);
    EXPECT_EQ(model(), "4044e0(6) | 4044e0(7)");
    memory.put32(0x7D2E88, 20);
    memory.put32(0x7D2E60, 547);
    EXPECT_EQ(model(), "4044e0(6) | 4044e0(7)");

    memory.put32(kWork + 92, 0);
    memory.put32(0x7D2E80, 13);
    single_geometry(0x7D3070);
    EXPECT_EQ(model(), "4044e0(6) | 4044e0(7)");
    memory.put32(0x7D2E80, 14);
    low32(0x5D4ED0 + 4 * 5, 0x600001);
    EXPECT_EQ(model(), "4044e0(6) | 405360(310000,0,41704100,0,ffffffff,0) [m12=41200000] | "
                       "405360(600001,0,0,0,ffffffff,0) | 4044e0(7)");
    // A table per object of the reflection bank: each object's list found
    // through its own offset, at the player's position.
    memory.put16(kWork + 100, 150);
    memory.put32(kG, 0);
    memory.put32(kG + 8, 0x100);
    memory.put32(kG + 12, 0x400);
    memory.put32(kG + 0x100 + 4 * 150, 0x20);
    memory.put32(kG + 0x400 + 4 * 150, 0x30);
    service.answers[0x448810] = {2};
    service.take();
    EXPECT_EQ(model(), "4044e0(6) | 405360(310000,0,41700220,0,ffffffff,0) [m12=41200000] | "
                       "405360(310001,0,41700530,0,ffffffff,0) | 405360(600001,0,0,0,ffffffff,0) | 4044e0(7)");
    EXPECT_EQ(service.take(), "448810(31)");
    EXPECT_EQ(stack.depth, 0);
}

TEST_F(Display, TheReflectionSkyAtStrengthsZeroHalfAndOne) {
    unit(kSkyWork + 80, 0, -1.0f);
    unit(kSkyWork + 224, 10, -1.0f);
    memory.put32(kSkyWork + 12, 0x700001);
    memory.put32(kSkyWork + 156, 0x700002);
    memory.putf(kSkyWork + 64, 0.0f);
    memory.putf(kSkyWork + 208, 0.5f);
    EXPECT_EQ(sky_entries(), "4044f0(0,1,0,8,f) [m10=bf800000 m13=40a00000] | 4044f0(1,1,0,8,f) | "
                             "4056d0(700002,3f000000,0,ffffffff) | 404540");
    memory.putf(kSkyWork + 64, 1.0f);
    memory.putf(kSkyWork + 208, 1.0f);
    EXPECT_EQ(sky_entries(), "4044f0(0,0,0,8,f) [m0=bf800000 m13=40a00000] | 4044f0(1,0,0,8,f) | "
                             "405360(700001,1,0,0,ffffffff,0) | 4044f0(0,0,0,8,f) [m10=bf800000 m13=40a00000] | "
                             "4044f0(1,0,0,8,f) | 4056d0(700002,3f800000,0,ffffffff) | 404540");
    memory.put32(kSkyWork + 12, 0xFFFFFFFF);
    memory.putf(kSkyWork + 208, 1.0e-7f);
    EXPECT_EQ(sky_entries(), "404540 [m13=40a00000]");
    EXPECT_EQ(stack.depth, 0);
}

}  // namespace
