// The program itself, headless, over the synthetic installation, asked for
// the race start from the title: how far one race gets, run twice at
// different drawing-thread counts, the two runs compared frame for frame.
#include "support/process.h"
#include "tests/app/e2e/race_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using velora::e2e::kRunTimeoutMs;
using velora::e2e::lines_with;
using velora::test_support::RunResult;
namespace fs = std::filesystem;

// The frame both runs dump and shoot: a race frame, thirty-five frames
// after the race start handed over to the race.
constexpr unsigned kShotFrame = 300;
constexpr unsigned kFrames = 320;
// The poll on which the race start hands over to the race.
constexpr unsigned kRaceFirstPoll = 265;

// Writes the synthetic game and a script that holds the right trigger, the
// accelerator, from the race's first frame on and ends the run after
// kFrames, and runs the program with the race start requested at poll 60.
void run_race_start(velora::e2e::RaceRun& run, unsigned draw_threads) {
    const std::string script =
        "frames=" + std::to_string(kFrames) + "\nscript=" + std::to_string(kRaceFirstPoll) + "-" +
        std::to_string(kFrames) + ":ZR\n";
    velora::e2e::run_race(run, draw_threads, kShotFrame, script,
                          {"VLR_HOST_AREA=1", "VLR_HOST_RACE=1", "VLR_HOST_TRACE=1"},
                          {"VLR_HOST_GOAL", "VLR_HOST_STALL"}, kRunTimeoutMs);
}

// The text after " key=" (or at the start of the line) up to the next
// blank, empty when the key is missing.
std::string value_of(const std::string& line, const std::string& key) {
    std::size_t at = line.rfind(key + "=", 0) == 0 ? 0 : line.find(" " + key + "=");
    if (at == std::string::npos) return {};
    at = line.find('=', at) + 1;
    return line.substr(at, line.find(' ', at) - at);
}

// The three numbers of "(x,y,z)".
std::vector<float> triple(const std::string& text) {
    std::vector<float> out;
    std::istringstream in(text.substr(text.find('(') + 1));
    for (float v; in >> v;) {
        out.push_back(v);
        in.ignore(1);
    }
    return out;
}

// One race from the title: the host's mode switch hands the title over to
// the race start at poll 60, which enters, loads course 1 and the loading
// asset, binds the loading picture and runs the scene owner's step to its
// end: the race's sprite pack, every model bank and motion group of the
// race (the plain race's extra bank 299 of group 9 by the image's bank path
// table), the course's collision, environment, geometry, stage object and
// object table files, and the race's sound banks, with no scene fault. The
// start then counts down its 204 control passes and hands over to the race
// (mode 16) at poll 265, which runs until the autoplay script's frame count
// ends the run cleanly, the race score's set-up run through on the camera
// record; the race manager, the area task and the sky run every pass, and
// the area and the sky record their drawing every frame.
// The race frame draws the sky and the course through the device. Run at
// one and at four drawing threads, the runs dump the same draw hashes and
// shoot the same race frame, which matches the kept picture.
TEST(EndToEndRace, TheRaceStartHandsOverToTheRaceAlikeAtOneAndFourDrawingThreads) {
    velora::e2e::RaceRun one, four;
    run_race_start(one, 1);
    run_race_start(four, 4);
    for (const velora::e2e::RaceRun* run : {&one, &four}) {
        const RunResult& r = run->result;
        ASSERT_FALSE(r.timed_out) << r.output;
        EXPECT_EQ(r.exit_code, 0) << r.output;
        EXPECT_EQ(lines_with(r.output, "["), lines_with(one.result.output, "["));
        const std::size_t title = r.output.find("[1] [flow] mode 0 -> 32\n");
        const std::size_t start = r.output.find("[61] [flow] mode 32 -> 13\n");
        const std::size_t race = r.output.find("[265] [flow] mode 13 -> 16\n");
        EXPECT_NE(title, std::string::npos) << r.output;
        ASSERT_NE(start, std::string::npos) << r.output;
        ASSERT_NE(race, std::string::npos) << r.output;
        EXPECT_LT(title, start);
        EXPECT_LT(start, race);
        EXPECT_NE(r.output.find("[60] host: mode 13 requested\n"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("[flow] mode 16 ->"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("START service 4B00D0"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("477210"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("START scene fault"), std::string::npos) << r.output;
        // The start's 204 control passes end in step 65 with the scene
        // owner's step done (stage 56) and the race's sprite pack taken.
        // The loader wait stays named as the next service: once the player
        // car has passed the first stage's fork, the race area's stage
        // step asks the same collision loader for the stage ahead's lane.
        EXPECT_NE(r.output.find("START requested=0 init=1 ctrl=204 stage=65 resource=2f/2 ready=1 "), std::string::npos)
            << r.output;
        const auto pack = fs::file_size(one.data.path() + "/game/Sprite/spr_SPRANI_GAME_CVT_Exst.sz");
        EXPECT_NE(r.output.find("START scene owner 49BA80 calls=21 stage=56 sprite 2B/8 requests=1 bytes=" +
                                std::to_string(pack) + " next service=0044f880\n"),
                  std::string::npos)
            << r.output;
        // Twelve loader requests the installation answered; the course's
        // collision lane, its three environment lanes and both geometry
        // lanes admitted, the environment initialised. The collision is
        // asked twice: lane 0 by the start, lane 1 by the race area's stage
        // step for the stage ahead.
        EXPECT_NE(r.output.find("START scene resources requests=12 "), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("START world source=1 collision state=2 requests=2 "), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(" env=3/3 "), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("START native environment inputs=1 initialized=1 "), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("START geometry allocations=2/2 "), std::string::npos) << r.output;
        // The race: mode 16 current, its control run once for each frame
        // from poll 265 to the end of the run.
        EXPECT_NE(r.output.find("mode lifecycle current=16 previous=13 "), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("game16 active=1 init=1 ctrl=" + std::to_string(kFrames - 264) + " exit=0 "),
                  std::string::npos)
            << r.output;
        // The traffic manager set its course tables up over every course's
        // traffic array (66 course lengths asked) and runs.
        const std::vector<std::string> traffic = lines_with(r.output, "race traffic inits=");
        ASSERT_EQ(traffic.size(), 1u) << r.output;
        EXPECT_NE(traffic[0].find("inits=1 "), std::string::npos) << traffic[0];
        EXPECT_NE(traffic[0].find(" latched=0 "), std::string::npos) << traffic[0];
        EXPECT_NE(traffic[0].find(" 44C990x66 "), std::string::npos) << traffic[0];
        EXPECT_EQ(r.output.find("race traffic latched"), std::string::npos) << r.output;
        // The race score's course-object set-up reads the camera record's
        // view matrix through the camera slot's work word and runs through,
        // twice on every one of the race manager's 238 passes.
        EXPECT_NE(traffic[0].find(" score runs=476 skipped=0 "), std::string::npos) << traffic[0];
        EXPECT_EQ(r.output.find("race score latched"), std::string::npos) << r.output;
        // Where the race stands: the race manager runs every pass to the end
        // of the run, its sector step reading course 1's stage number (one
        // its threshold table holds) once a pass; the area task starts on
        // the course's first stage record and runs beside it, and the sky,
        // started on its slot's work, runs on the stage the area set; from
        // the frame after their start both record their drawing every
        // frame, and nothing of theirs faults.
        const std::vector<std::string> manager = lines_with(r.output, "manager init=");
        ASSERT_EQ(manager.size(), 1u) << r.output;
        EXPECT_EQ(manager[0].rfind("manager init=1 ctl=238 disp=0 dest=0 skipped=0 ", 0), 0u) << manager[0];
        EXPECT_EQ(manager[0].find("LATCHED"), std::string::npos) << manager[0];
        // The stage layout is asked once a pass by the sector step and once a
        // drawn frame by the course passes' sun flare, which the scene
        // effects' work word reaches.
        EXPECT_NE(r.output.find(" 44dc50x475 "), std::string::npos) << r.output;
        const std::vector<std::string> area = lines_with(r.output, "area 7D2E80=");
        ASSERT_EQ(area.size(), 1u) << r.output;
        EXPECT_NE(area[0].find(" init=1 "), std::string::npos) << area[0];
        EXPECT_NE(area[0].find(" ctl=238/abort 0 disp=237/abort 0 draws=11 | sky init=1 ctl=238/abort 0 "
                               "disp=237/abort 0 "),
                  std::string::npos)
            << area[0];
        // The first stage's fork window opens at the start, so once the
        // player car stands on the road the stage step loads the stage
        // ahead (course 1's stage again) on lane 1: its banks, collision,
        // object files and the twelve branch road tables; it is back at
        // its wait (sub-state 20) well before the end of the run.
        EXPECT_NE(area[0].find(" 7D2E88=14 "), std::string::npos) << area[0];
        EXPECT_NE(r.output.find("\n  road tables: requests=12 "), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("\n  first fault: \n"), std::string::npos) << r.output;
        // Every shader the race makes is one the device takes: no device
        // error in the whole run.
        EXPECT_NE(r.output.find("PC renderer device=ok "), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("not made of EXE blobs"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("race end latched"), std::string::npos) << r.output;
        // The eight sound banks asked for load from the installation.
        std::uintmax_t bank_bytes = 0;
        for (const char* bank : {"BANK000", "BANK001", "ENGLISHJ_BANK003", "BANK007", "ENGLISHJ_BANK158", "BANK164",
                                 "BANK167", "BANK168"})
            bank_bytes += fs::file_size(one.data.path() + "/game/Sound/" + bank + ".PAK");
        const std::vector<std::string> sound = lines_with(r.output, "pc sound ");
        ASSERT_EQ(sound.size(), 1u) << r.output;
        EXPECT_NE(sound[0].find(" loads=8 bytes=" + std::to_string(bank_bytes) + " "), std::string::npos) << sound[0];
        EXPECT_EQ(sound[0].find("error:"), std::string::npos) << sound[0];
        // The player car, the race sound and the HUD's publishers. The
        // player car is built once and its control runs on every event pass
        // since the race start armed it, as the race manager's does, with
        // no routine missing and no fault; held on the accelerator from the
        // race's first frame, it drives ahead (toward -z) along course 1's
        // road. The race sound runs its control on each of those passes,
        // and both publishers run theirs with nothing noted missing.
        {
            const std::vector<std::string> dump = lines_with(r.output, "  player car: ");
            ASSERT_EQ(dump.size(), 1u) << r.output;
            const std::vector<std::string> races = lines_with(r.output, "[300] race variant=");
            ASSERT_EQ(races.size(), 1u) << r.output;
            const std::string passes = value_of(races[0].substr(races[0].find("| manager ")), "ctl");
            EXPECT_EQ(value_of(dump[0], "inits"), "1") << dump[0];
            EXPECT_EQ(value_of(dump[0], "runs"), passes) << dump[0] << "\n" << races[0];
            EXPECT_NE(dump[0].find(" input=0/255/0 missing: queue=1/1"), std::string::npos) << dump[0];
            EXPECT_EQ(dump[0].find(" fault="), std::string::npos) << dump[0];
            std::vector<std::vector<float>> positions;
            for (const std::string& line : lines_with(r.output, "["))
                if (line.find("] car pos=(") != std::string::npos) positions.push_back(triple(line));
            ASSERT_GE(positions.size(), 2u) << r.output;
            ASSERT_EQ(positions.front().size(), 3u);
            ASSERT_EQ(positions.back().size(), 3u);
            EXPECT_LT(positions.back()[2], positions.front()[2] - 1.0f);
            EXPECT_LT(std::fabs(positions.back()[0]), 1.0f);
            const std::vector<std::string> race_sound = lines_with(r.output, "race sound inits=");
            ASSERT_EQ(race_sound.size(), 1u) << r.output;
            const std::string manager_end = lines_with(r.output, "manager init=")[0];
            EXPECT_EQ(race_sound[0].rfind("race sound inits=1 controls=" + value_of(manager_end, "ctl") +
                                              " destroys=0 skipped=0 ",
                                          0),
                      0u)
                << race_sound[0];
            EXPECT_EQ(race_sound[0].find(" fault="), std::string::npos) << race_sound[0];
            EXPECT_EQ(race_sound[0].find(" last="), std::string::npos) << race_sound[0];
            const std::vector<std::string> hud = lines_with(r.output, "hud variant=");
            ASSERT_EQ(hud.size(), 1u) << r.output;
            EXPECT_NE(hud[0].find(" navi 1/" + value_of(manager_end, "ctl") + "/"), std::string::npos) << hud[0];
            EXPECT_NE(hud[0].find(" gad 1/"), std::string::npos) << hud[0];
            EXPECT_EQ(hud[0].find("(init failed)"), std::string::npos) << hud[0];
            EXPECT_EQ(hud[0].find(" missing@"), std::string::npos) << hud[0];
            EXPECT_NE(r.output.find("\n" + hud[0] + "\n  missing (first frame):\n  unmapped NAVI reads:\n"),
                      std::string::npos)
                << r.output;
        }
        for (const std::string& line : lines_with(r.output, "[service] hole: "))
            EXPECT_TRUE(velora::e2e::known_stand_in(line)) << line;
    }
    EXPECT_NE(one.result.output.find("CPU tile renderer (1 thread)"), std::string::npos) << one.result.output;
    EXPECT_NE(four.result.output.find("CPU tile renderer (4 threads)"), std::string::npos) << four.result.output;
    // The race frame draws through the device: the course's banks load,
    // their shaders are chains of the image's blobs, and the dumped frame
    // holds the course's and the sky's draws, the same in both runs.
    velora::e2e::expect_alike(one, four, "race_frame");
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
