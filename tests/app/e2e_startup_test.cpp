// The real executable over a synthetic installation and a synthetic image
// cache, headless: how far start-up gets with the data a test can make, by
// exit code and the result log's failure entry, never waiting for anyone.
#include "install/font_pack.h"
#include "install/frontend_packs.h"
#include "install/image_cache.h"
#include "install/world_source_pack.h"
#include "install/category_files.h"
#include "support/category_file_writer.h"
#include "support/pack_writers_exe.h"
#include "support/pack_writers_frontend.h"
#include "support/pack_writers_world.h"
#include "support/process.h"
#include "support/sound_bank_writer.h"
#include "support/synthetic_game.h"
#include "support/synthetic_image.h"
#include "support/synthetic_install.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include "support/text_file.h"

namespace {

using velora::test_support::RunResult;
using velora::test_support::SyntheticInstall;
using velora::test_support::TempDir;
namespace fs = std::filesystem;

std::string binary() { return velora::test_support::program_path(); }

using velora::test_support::slurp;

TEST(EndToEnd, SyntheticInstallationWithImageCacheStopsAtTheFrontendData) {
    SyntheticInstall install;
    TempDir user;
    TempDir home;
    velora::test_support::SyntheticImage image;
    std::string error;
    ASSERT_TRUE(velora::platform::exe_image_write_cache(install.root() + "/VLRPCGTDW.cache", image.bytes, &error))
        << error;

    const RunResult r = velora::test_support::run_process(
        {binary(), "--data=" + install.root(), "--home=" + home.path()},
        {"HOME=" + user.path(), "XDG_DATA_HOME=" + user.path() + "/data", "SDL_VIDEODRIVER=dummy",
         "SDL_AUDIODRIVER=dummy"},
        {"VLR_GAME_ROOT", "VLR_EXE", "VLR_MAC_RENDER_SCALE", "VLR_HOST_FRAME_HZ"}, 60000);

    ASSERT_FALSE(r.timed_out) << r.output;
    // The image and the event tables are there; the installation has none of
    // the START loading, font and menu animation files.
    EXPECT_EQ(r.exit_code, 4) << r.output;
    EXPECT_NE(r.output.find("Frontend data failed: "), std::string::npos) << r.output;
    const std::string log = slurp(home.path() + "/SaveGame/VeloraMac.log");
    EXPECT_EQ(log.rfind("VeloraMac r001 - authored frontend/title ownership\n\n", 0), 0u) << log;
    EXPECT_NE(log.find("verdict=FAIL\nphase=frontend-data\ncode=4\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\ndetail="), std::string::npos) << log;
}

// Everything the game data loading and the title read, made up (the START
// loading textures and animation, the font descriptors in the image with
// their atlas pages, the two menu animations, the loader's core resources,
// the course records, the race tables, the BEAC world with its collision,
// the frontend's texts, both menu sound banks and course 1), as
// vlr_synthetic_install writes it; the image cache goes to the home folder,
// which the run takes as its cache folder.
struct SyntheticGame {
    SyntheticInstall install;
    TempDir home;

    SyntheticGame() { velora::test_support::write_synthetic_game(install.root(), home.path()); }

    // The run's own script: the home folder of the run is the SaveGame
    // folder under --home.
    void autoplay(int frames) const {
        fs::create_directories(home.path() + "/SaveGame");
        std::ofstream script(home.path() + "/SaveGame/autoplay.txt", std::ios::binary);
        script << "frames=" << frames << "\n";
    }
};

RunResult run_game(const std::string& root, const std::string& home, const std::string& extra_env = {},
                   int timeout_ms = 60000) {
    TempDir user;
    std::vector<std::string> env = {"HOME=" + user.path(), "XDG_DATA_HOME=" + user.path() + "/data",
                                    "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
    if (!extra_env.empty()) env.push_back(extra_env);
    return velora::test_support::run_process({binary(), "--data=" + root, "--home=" + home}, env,
                                             {"VLR_GAME_ROOT", "VLR_EXE", "VLR_MAC_RENDER_SCALE", "VLR_HOST_FRAME_HZ"},
                                             timeout_ms);
}

// Without the game's texts the complete data ends at the frontend: every
// game-data step loads, the driving data configures the player's car, the
// renderer (start-up step 18) takes the synthetic START loading scenes, the
// frontend sprites (step 19) take the two menu animations, and the frontend
// (step 22) finds no text table.
TEST(EndToEnd, WithoutTheTextsStartUpPassesTheFrontendSpritesAndStopsAtTheFrontendTexts) {
    SyntheticGame game;
    game.install.remove("Text/English_US.bin");
    const RunResult r = run_game(game.install.root(), game.home.path());
    ASSERT_FALSE(r.timed_out) << r.output;
    EXPECT_EQ(r.exit_code, 5) << r.output;
    EXPECT_EQ(r.output.find("Frontend data failed: "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("driving data: VLRPCGTDW.EXE/driving tables\n"), std::string::npos) << r.output;
    const std::string log = slurp(game.home.path() + "/SaveGame/VeloraMac.log");
    EXPECT_EQ(log.find("phase=embedded-driving"), std::string::npos) << log;
    EXPECT_EQ(log.find("phase=renderer"), std::string::npos) << log;
    EXPECT_EQ(log.find("phase=frontend-instances"), std::string::npos) << log;
    EXPECT_NE(log.find("verdict=FAIL\nphase=frontend-text\ncode=5\n"), std::string::npos) << log;
    EXPECT_NE(log.find("detail=cannot open text table"), std::string::npos) << log;
}

// A menu animation whose root's frame count is not a number loads (the
// reader takes the animation's layout, not its timing) but its timing binds
// nowhere: start-up ends at the frontend sprites, before the frontend, with
// code 5; the complete animation above goes past them.
TEST(EndToEnd, AMenuAnimationTimedByNoNumberEndsStartUpAtTheFrontendSprites) {
    SyntheticGame game;
    namespace ts = velora::test_support;
    ts::SprAniPlan menu;
    menu.scenes.push_back(ts::simple_scene(0, 4, 4, {0, 0, 4, 4}));
    menu.scenes[0].components.back().head[2] = 0x7FC00000;  // the frame count: a quiet NaN
    menu.pointer_count = 224;
    game.install.write_sz("Sprani/ani_SPRANI_KOVA_FE_CVT.sz", ts::sprani_file(ts::sprani_body(menu)));
    const RunResult r = run_game(game.install.root(), game.home.path());
    ASSERT_FALSE(r.timed_out) << r.output;
    EXPECT_EQ(r.exit_code, 5) << r.output;
    const std::string log = slurp(game.home.path() + "/SaveGame/VeloraMac.log");
    EXPECT_NE(log.find("verdict=FAIL\nphase=frontend-instances\ncode=5\n"), std::string::npos) << log;
    EXPECT_NE(log.find("detail=Invalid authored KOVA_FE timing"), std::string::npos) << log;
    EXPECT_EQ(log.find("phase=frontend-text"), std::string::npos) << log;
}

// With the game's texts the frontend goes on to the menu sounds: without
// MENU.pak it stops there with code 6.
TEST(EndToEnd, WithoutTheMenuSoundsTheFrontendStopsAtTheMenuAudio) {
    SyntheticGame game;
    game.install.remove("Sound/MENU.pak");
    const RunResult r = run_game(game.install.root(), game.home.path());
    ASSERT_FALSE(r.timed_out) << r.output;
    EXPECT_EQ(r.exit_code, 6) << r.output;
    const std::string log = slurp(game.home.path() + "/SaveGame/VeloraMac.log");
    EXPECT_NE(log.find("verdict=FAIL\nphase=menu-audio\ncode=6\n"), std::string::npos) << log;
}

// Over the complete data the frontend opens and the game loop runs until
// something ends it; without an autoplay script nothing does, so the test
// stops the run after a while. The network tick of every frame (0x454670)
// sets the network module up and runs: its status lines count the ticks,
// no fault is printed, and its network service has opened the LAN.
TEST(EndToEnd, TheFrontendOpensAndTheGameLoopRuns) {
    SyntheticGame game;
    const RunResult r = run_game(game.install.root(), game.home.path(), "VLR_NET_DEBUG=1", 20000);
    EXPECT_TRUE(r.timed_out) << r.output;
    EXPECT_NE(r.output.find("[net] tick 1 state 0 ready 1 "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("[net] tick 61 "), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("[net] 454670: "), std::string::npos) << r.output;
    // The race input runs natively every tick.
    EXPECT_EQ(r.output.find("[service] hole: race_input_update_453bb0"), std::string::npos) << r.output;
    // No start-up step failed: the failure entry is written before any exit.
    EXPECT_FALSE(std::filesystem::exists(game.home.path() + "/SaveGame/VeloraMac.log") &&
                 slurp(game.home.path() + "/SaveGame/VeloraMac.log").find("verdict=FAIL") != std::string::npos);
}

// Where a run over the complete data ends: the title waits on a frontend
// screen that is not built, which the host's stall detector names once, and
// the autoplay script's frame count ends the run cleanly. The owner's loader
// gets through every stage on the synthetic data (shared parts, morph table,
// sprite block, relocated races and the sixty-four category files) and
// builds the title, whose welcome screen refuses its init.
void expect_title_stall(const RunResult& r) {
    ASSERT_FALSE(r.timed_out) << r.output;
    EXPECT_EQ(r.exit_code, 0) << r.output;
    const std::string line = "[stall] not ported: frontend screen key 4C5180 (mode 32, the owner waits here)\n";
    const std::size_t at = r.output.find(line);
    EXPECT_NE(at, std::string::npos) << r.output;
    EXPECT_EQ(r.output.find(line, at + 1), std::string::npos) << r.output;
}

// With the race switch the run ends with the race manager's report, which
// no race has touched.
TEST(EndToEnd, TheRaceSwitchPrintsTheRaceManagerReportAtShutdown) {
    SyntheticGame game;
    game.autoplay(30);
    const RunResult r = run_game(game.install.root(), game.home.path(), "VLR_HOST_RACE=1");
    ASSERT_FALSE(r.timed_out) << r.output;
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(r.output.find("race manager report:\nmanager init=0 ctl=0 disp=0 dest=0 skipped=0 time7D394C=0 "
                            "flags7D39F0=0 lamp7D38E8=0 over7D38F0=0 total=0 stage=0 cd=0 avg=0 zone=0 route=00000\n"
                            "  routed:\n  missing (first frame):\n  accessor calls="),
              std::string::npos)
        << r.output;
}

// With the area switch the run ends with the race area's report; the title
// never asks for the area, so none was made.
TEST(EndToEnd, TheAreaSwitchPrintsTheRaceAreaReportAtShutdown) {
    SyntheticGame game;
    game.autoplay(30);
    const RunResult r = run_game(game.install.root(), game.home.path(), "VLR_HOST_AREA=1");
    ASSERT_FALSE(r.timed_out) << r.output;
    EXPECT_EQ(r.exit_code, 0) << r.output;
    const std::size_t at = r.output.find("race area report:\n");
    ASSERT_NE(at, std::string::npos) << r.output;
    const std::string tail = r.output.substr(at + 18);
    EXPECT_TRUE(tail.rfind("area: no owner\n", 0) == 0 || tail.rfind("area 7D2E80=", 0) == 0) << tail;
    EXPECT_EQ(r.output.find("race manager report:"), std::string::npos);
}

TEST(EndToEnd, TheStallDetectorNamesTheTitleScreenTheOwnerWaitsFor) {
    SyntheticGame game;
    game.autoplay(240);
    const RunResult r = run_game(game.install.root(), game.home.path(), "VLR_HOST_STALL=30");
    expect_title_stall(r);
    // The loader found its morph table on the way.
    EXPECT_EQ(r.output.find("[service] hole: 40ED70"), std::string::npos) << r.output;
    // Mode 32's enter loaded course 1: three stages over the synthetic
    // image's descriptors, placed, and counted once.
    const auto course = fs::file_size(game.install.path(velora::test_support::kCourseOnePath));
    EXPECT_NE(r.output.find("course load=1 success=1 reads=1 bytes=" + std::to_string(course) + " provider=1 "),
              std::string::npos)
        << r.output;
    // Every pass with the object runtime ready ran the car loader's tick,
    // whose loader is not ported: its address is the car missing word.
    EXPECT_NE(r.output.find("car select missing=0048bfe0 "), std::string::npos) << r.output;
    // Both entry points are there now: neither answers as a stand-in.
    EXPECT_EQ(r.output.find("[service] hole: native_game_load_course "), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("[service] hole: native_car_loader_tick_48bfe0 "), std::string::npos) << r.output;
    // The same entry loaded the miles tables from the installation's file.
    EXPECT_EQ(r.output.find("[service] hole: native_race_end_miles_init"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("race end latched"), std::string::npos) << r.output;
}

// Without the miles file the first entry of mode 32 latches the race end,
// once, naming the file; the title goes on.
TEST(EndToEnd, WithoutTheMilesFileTheRaceEndLatchesAtTheTitle) {
    SyntheticGame game;
    game.install.remove(velora::test_support::kMilesPath);
    game.autoplay(120);
    const RunResult r = run_game(game.install.root(), game.home.path());
    ASSERT_FALSE(r.timed_out) << r.output;
    EXPECT_EQ(r.exit_code, 0) << r.output;
    const std::string line = "race end latched: PC 4F12A0: VeloraMiles.bin: ";
    const std::size_t at = r.output.find(line);
    EXPECT_NE(at, std::string::npos) << r.output;
    EXPECT_EQ(r.output.find(line, at + 1), std::string::npos) << r.output;
}

// Without course 1 the title's enter asks for it, loads nothing and fails
// nothing.
TEST(EndToEnd, WithoutCourseOneTheTitleLoadsNothingAndGoesOn) {
    SyntheticGame game;
    game.install.remove(velora::test_support::kCourseOnePath);
    game.autoplay(120);
    const RunResult r = run_game(game.install.root(), game.home.path());
    ASSERT_FALSE(r.timed_out) << r.output;
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(r.output.find("course load=1 success=0 reads=1 bytes=0 provider=0 "), std::string::npos) << r.output;
}

}  // namespace

namespace {

// One file of the complete data spoilt: start-up stops at the step that
// reads it, after every earlier data set was attached, with that step's
// code and phase.
TEST(EndToEnd, SpoiltFileStopsStartUpAtItsOwnStep) {
    struct Case {
        const char* name;
        std::function<void(const SyntheticInstall&)> spoil;
        int code;
        const char* phase;
    };
    const Case cases[] = {
        {"course records one byte too long",
         [](const SyntheticInstall& i) { i.write("Scripts/bin/csc_data_cvt.bin", std::vector<std::uint8_t>(1821, 0)); },
         9, "retail-course"},
        {"no race assignment",
         [](const SyntheticInstall& i) { fs::remove(i.root() + "/Scripts/bin/RaceAssignment.bin"); }, 16,
         "retail-races"},
        {"races file that is no race table",
         [](const SyntheticInstall& i) { i.write("Scripts/bin/Races.bin", std::vector<std::uint8_t>(16, 0)); }, 16,
         "retail-races"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticGame game;
        c.spoil(game.install);
        const RunResult r = run_game(game.install.root(), game.home.path());
        const TempDir& home = game.home;
        ASSERT_FALSE(r.timed_out) << r.output;
        EXPECT_EQ(r.exit_code, c.code) << r.output;
        const std::string log = slurp(home.path() + "/SaveGame/VeloraMac.log");
        EXPECT_NE(log.find(std::string("verdict=FAIL\nphase=") + c.phase + "\ncode=" + std::to_string(c.code) + "\n"),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("\ndetail="), std::string::npos) << log;
    }
}

}  // namespace

namespace {

// The same game written by the test-support program into folders of the
// caller's choosing, run as the README's hand-run (with the stall detector
// sooner and an autoplay script to end it): it reaches the title's stall
// line, where the tests' own runs end.
TEST(EndToEnd, TheSupportProgramWritesAGameThatReachesTheTitle) {
    TempDir data, home;
    const std::string program = fs::path(binary()).parent_path().string() + "/tests/vlr_synthetic_install";
    const RunResult usage = velora::test_support::run_process({program, data.path()}, {}, {}, 60000);
    EXPECT_EQ(usage.exit_code, 2) << usage.output;
    const RunResult written =
        velora::test_support::run_process({program, data.path() + "/game", home.path() + "/home"}, {}, {}, 60000);
    ASSERT_EQ(written.exit_code, 0) << written.output;
    fs::create_directories(home.path() + "/home/SaveGame");
    std::ofstream(home.path() + "/home/SaveGame/autoplay.txt", std::ios::binary) << "frames=240\n";
    expect_title_stall(run_game(data.path() + "/game", home.path() + "/home", "VLR_HOST_STALL=30"));
}

}  // namespace
