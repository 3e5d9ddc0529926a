// Runs of the real executable: how start-up ends for the cases a player
// meets before the game data loads, by exit code, message and result log.
#include "install/image_cache.h"
#include "support/process.h"
#include "support/synthetic_image.h"
#include "support/synthetic_install.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include "support/text_file.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using velora::test_support::RunResult;
using velora::test_support::SyntheticInstall;
using velora::test_support::TempDir;
namespace fs = std::filesystem;

constexpr int kTimeoutMs = 30000;

std::string binary() { return velora::test_support::program_path(); }

using velora::test_support::slurp;

// A run with the installation variables cleared and a home of its own.
struct CliRun {
    TempDir user;
    std::vector<std::string> env;

    CliRun() { env = {"HOME=" + user.path(), "XDG_DATA_HOME=" + user.path() + "/data", "SDL_VIDEODRIVER=dummy",
               "SDL_AUDIODRIVER=dummy"}; }

    RunResult operator()(std::vector<std::string> args, std::vector<std::string> extra_env = {},
                         const std::string& program = binary()) const {
        args.insert(args.begin(), program);
        std::vector<std::string> all = env;
        all.insert(all.end(), extra_env.begin(), extra_env.end());
        RunResult r = velora::test_support::run_process(args, all, {"VLR_GAME_ROOT", "VLR_EXE", "VLR_MAC_RENDER_SCALE"},
                                                        kTimeoutMs);
        EXPECT_FALSE(r.timed_out) << "the run waited for something";
        return r;
    }
};

constexpr const char* kNotInstallation =
    "Owned PC installation required: --data=/path/to/VeloraPC (or VLR_GAME_ROOT).";

TEST(StartupCli, FolderWithoutInstallationEndsWithCodeTwoAndTheMessage) {
    CliRun run;
    TempDir empty, home;
    RunResult r = run({"--data=" + empty.path(), "--home=" + home.path()});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.output.find(kNotInstallation), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(home.path() + "/SaveGame/VeloraMac.log"));
}

TEST(StartupCli, NoFolderHeadlessWithoutTerminalEndsWithCodeTwoAndTheHint) {
    CliRun run;
    // The executable's own folder is no installation and nobody can be asked:
    // one line says what to pass, on standard error.
    RunResult r = run({});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.output, std::string(kNotInstallation) + "\n");
}

// A stand-in for the folder dialog program, answering as zenity does.
std::string fake_dialog(const TempDir& bin, const std::string& answer, int code) {
    const std::string path = bin.file("zenity");
    std::ofstream(path) << "#!/bin/sh\n" << (answer.empty() ? "" : "echo '" + answer + "'\n") << "exit " << code
                        << "\n";
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

TEST(StartupCli, WithADisplayTheDialogDecidesAndACancelEndsSilently) {
    CliRun run;
    SyntheticInstall install;
    TempDir home;
    struct Case {
        const char* name;
        bool dialog;          // a dialog program is on the PATH
        const char* answer;   // what it prints
        int code;             // its exit code
        int exit_code;        // the program's
        bool hint;            // the one-line hint on standard error
    };
    const Case cases[] = {
        {"cancelled", true, "", 1, 2, false},
        {"no folder printed", true, "", 0, 2, false},
        {"no dialog program, no terminal", false, "", 0, 2, true},
        {"chosen", true, "INSTALL", 0, 18, false},
    };
    for (const Case& c : cases) {
        TempDir bin;
        std::string answer = c.answer;
        if (answer == "INSTALL") answer = install.root();
        if (c.dialog) fake_dialog(bin, answer, c.code);
        // A display is named, so the dialog is tried; nothing here opens it.
        RunResult r = velora::test_support::run_process(
            {binary(), "--home=" + home.path()},
            {"HOME=" + run.user.path(), "XDG_DATA_HOME=" + run.user.path() + "/data", "SDL_AUDIODRIVER=dummy",
             "DISPLAY=:97", "PATH=" + bin.path(), "VLR_HOST_HEADLESS="},
            {"VLR_GAME_ROOT", "SDL_VIDEODRIVER", "WAYLAND_DISPLAY"}, kTimeoutMs);
        EXPECT_FALSE(r.timed_out) << c.name;
        EXPECT_EQ(r.exit_code, c.exit_code) << c.name << "\n" << r.output;
        EXPECT_EQ(r.output.find(kNotInstallation) != std::string::npos, c.hint) << c.name << "\n" << r.output;
        if (c.exit_code == 2 && !c.hint) { EXPECT_EQ(r.output, "") << c.name; }
    }
}

TEST(StartupCli, HelpPrintsTheOptionsAndTheEnvironmentAndExitsZero) {
    CliRun run;
    for (const char* flag : {"--help", "-h"}) {
        // Also before anything else on the line, and without an installation.
        RunResult r = run({"--data=/nowhere", flag});
        EXPECT_EQ(r.exit_code, 0) << flag;
        for (const char* text : {"--data=", "--home=", "VLR_GAME_ROOT", "VLR_HOST_HEADLESS", "VLR_HOST_FRAME_HZ"})
            EXPECT_NE(r.output.find(text), std::string::npos) << flag << " lacks " << text << "\n" << r.output;
        EXPECT_EQ(r.output.find(kNotInstallation), std::string::npos) << flag;
    }
}

TEST(StartupCli, DamagedExecutableWithoutADisplayEndsInsteadOfWaitingForAKey) {
    CliRun run;
    SyntheticInstall install;
    TempDir home;
    install.write("VLRPCGTDW.EXE", std::string(4096, '\x5a'));
    // No driver named and no headless switch: SDL falls back to a driver
    // that shows nothing, and the first-launch screen must not wait on it.
    RunResult r = velora::test_support::run_process(
        {binary(), "--data=" + install.root(), "--home=" + home.path()},
        {"HOME=" + run.user.path(), "XDG_DATA_HOME=" + run.user.path() + "/data", "SDL_AUDIODRIVER=dummy"},
        {"VLR_GAME_ROOT", "SDL_VIDEODRIVER", "VLR_HOST_HEADLESS", "DISPLAY", "WAYLAND_DISPLAY"}, kTimeoutMs);
    EXPECT_FALSE(r.timed_out) << r.output;
    EXPECT_EQ(r.exit_code, 18) << r.output;
    EXPECT_NE(r.output.find("VLRPCGTDW.EXE: "), std::string::npos) << r.output;
}

TEST(StartupCli, EmptyDataArgumentEmptiesAFolderFromTheEnvironment) {
    CliRun run;
    SyntheticInstall install;
    TempDir home;
    RunResult r = run({"--data=", "--home=" + home.path()}, {"VLR_GAME_ROOT=" + install.root()});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.output, std::string(kNotInstallation) + "\n");
}

TEST(StartupCli, LastDataArgumentWins) {
    CliRun run;
    SyntheticInstall install;
    TempDir empty, home;
    RunResult first_wins = run({"--data=" + install.root(), "--data=" + empty.path(), "--home=" + home.path()});
    EXPECT_EQ(first_wins.exit_code, 2);
    RunResult last_wins = run({"--data=" + empty.path(), "--data=" + install.root(), "--home=" + home.path()});
    EXPECT_EQ(last_wins.exit_code, 18) << last_wins.output;
}

TEST(StartupCli, HomeFolderThatCannotBeCreatedEndsWithCodeOne) {
    CliRun run;
    SyntheticInstall install;
    TempDir base;
    const std::string file = base.path() + "/plain-file";
    std::ofstream(file) << "x";
    RunResult r = run({"--data=" + install.root(), "--home=" + file + "/below"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.output.find("macOS application home: "), std::string::npos) << r.output;
}

TEST(StartupCli, WithoutHomeArgumentTheSavesFolderIsMadeInTheDataHome) {
    CliRun run;
    SyntheticInstall install;
    RunResult r = run({"--data=" + install.root()});
    const std::string saves = run.user.path() + "/data/VeloraMac/Saves";
    EXPECT_TRUE(fs::is_directory(saves));
    EXPECT_EQ(r.exit_code, 18) << r.output;
    EXPECT_TRUE(fs::exists(saves + "/options.ini"));
    EXPECT_NE(slurp(saves + "/VeloraMac.log").find("phase=exe-image"), std::string::npos);
}

TEST(StartupCli, WithoutDataHomeTheSavesFolderFollowsHome) {
    CliRun run;
    SyntheticInstall install;
    RunResult r = run({"--data=" + install.root()}, {"XDG_DATA_HOME="});
    EXPECT_EQ(r.exit_code, 18) << r.output;
    EXPECT_TRUE(fs::is_directory(run.user.path() + "/.local/share/VeloraMac/Saves"));
}

TEST(StartupCli, RenderScaleOutsideOneToFourIsRefusedBeforeAnyLog) {
    CliRun run;
    SyntheticInstall install;
    TempDir home;
    fs::create_directories(home.path() + "/SaveGame");
    std::ofstream(home.path() + "/SaveGame/options.ini") << "render_scale=9\n";
    RunResult r = run({"--data=" + install.root(), "--home=" + home.path()});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.output.find("render_scale must be between 1 and 4"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(home.path() + "/SaveGame/VeloraMac.log"));
}

TEST(StartupCli, UnsupportedOptionKeysAreReportedAndIgnored) {
    CliRun run;
    SyntheticInstall install;
    TempDir home;
    fs::create_directories(home.path() + "/SaveGame");
    std::ofstream(home.path() + "/SaveGame/options.ini") << "resolution = 1920x1440\nframerate=90\n";
    RunResult r = run({"--data=" + install.root(), "--home=" + home.path()});
    EXPECT_EQ(r.exit_code, 18);
    EXPECT_NE(r.output.find("macOS options: unsupported key resolution \n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("macOS options: unsupported key framerate\n"), std::string::npos) << r.output;
}

TEST(StartupCli, InstallationWithoutExecutableEndsWithCodeEighteenAndAFailureEntry) {
    CliRun run;
    SyntheticInstall install;
    TempDir home;
    RunResult r = run({"--data=" + install.root(), "--home=" + home.path()});
    ASSERT_EQ(r.exit_code, 18) << r.output;
    EXPECT_NE(r.output.find("VLRPCGTDW.EXE: "), std::string::npos) << r.output;
    const std::string log_path = home.path() + "/SaveGame/VeloraMac.log";
    const std::string log = slurp(log_path);
    EXPECT_EQ(log.rfind("VeloraMac r001 - authored frontend/title ownership\n\nverdict=FAIL\nphase=exe-image\ncode=18\n"
                        "log_path=" + log_path + "\ndetail=", 0),
              0u)
        << log;
    // The default options file was written on the way.
    EXPECT_NE(slurp(home.path() + "/SaveGame/options.ini").find("resolution=1920x1440"), std::string::npos);
    // The home argument is the cache folder.
    EXPECT_TRUE(fs::is_directory(home.path()));
}

TEST(StartupCli, ApplicationStartedFromInsideTheInstallationNeedsNoArguments) {
    CliRun run;
    SyntheticInstall install;
    TempDir home;
    const std::string link = install.root() + "/VeloraMac";
    ASSERT_EQ(symlink(binary().c_str(), link.c_str()), 0);
    RunResult r = run({"--home=" + home.path()}, {}, link);
    EXPECT_EQ(r.exit_code, 18) << r.output;
    EXPECT_NE(slurp(home.path() + "/SaveGame/VeloraMac.log").find("detail=no VLRPCGTDW.EXE in " + install.root()),
              std::string::npos);
}

TEST(StartupCli, EnvironmentFolderIsUsedWithoutArguments) {
    CliRun run;
    SyntheticInstall install;
    TempDir home;
    RunResult r = run({"--home=" + home.path()}, {"VLR_GAME_ROOT=" + install.root()});
    EXPECT_EQ(r.exit_code, 18) << r.output;
}

TEST(StartupCli, EmptyDataArgumentFromInsideTheInstallationReachesTheHomeFolderEmpty) {
    CliRun run;
    SyntheticInstall install;
    TempDir home;
    const std::string link = install.root() + "/VeloraMac";
    ASSERT_EQ(symlink(binary().c_str(), link.c_str()), 0);
    // The folder beside the application is an installation, but the home
    // folder step reads the same empty argument: without --home= there is
    // no game folder at all.
    RunResult no_home = run({"--data="}, {}, link);
    EXPECT_EQ(no_home.exit_code, 1) << no_home.output;
    EXPECT_NE(no_home.output.find("macOS application home: game folder not set\n"), std::string::npos)
        << no_home.output;
    // With --home= the installation reader gets the empty folder and fails.
    RunResult with_home = run({"--data=", "--home=" + home.path()}, {}, link);
    EXPECT_EQ(with_home.exit_code, 2) << with_home.output;
    EXPECT_NE(with_home.output.find("Original Velora PC data tree not found.\n\n"
                                    "Pass the owned installation with --data=/path/to/VeloraPC.\n"
                                    "(started from: " + home.path() + "/SaveGame).\n\nLast error: "),
              std::string::npos)
        << with_home.output;
    const std::string log_path = home.path() + "/SaveGame/VeloraMac.log";
    EXPECT_EQ(slurp(log_path).rfind("VeloraMac r001 - authored frontend/title ownership\n\nverdict=FAIL\n"
                                    "phase=retail-root\ncode=2\nlog_path=" + log_path + "\n",
                                    0),
              0u)
        << slurp(log_path);
}

TEST(StartupCli, EmptyEnvironmentFolderCountsAsUnset) {
    CliRun run;
    SyntheticInstall install;
    TempDir home;
    // Nowhere to look and nobody to ask: as with no variable at all.
    RunResult nowhere = run({"--home=" + home.path()}, {"VLR_GAME_ROOT="});
    EXPECT_EQ(nowhere.exit_code, 2);
    EXPECT_EQ(nowhere.output, std::string(kNotInstallation) + "\n");
    // From inside the installation the application's own folder is taken.
    const std::string link = install.root() + "/VeloraMac";
    ASSERT_EQ(symlink(binary().c_str(), link.c_str()), 0);
    RunResult beside = run({"--home=" + home.path()}, {"VLR_GAME_ROOT="}, link);
    EXPECT_EQ(beside.exit_code, 18) << beside.output;
    EXPECT_NE(slurp(home.path() + "/SaveGame/VeloraMac.log").find("detail=no VLRPCGTDW.EXE in " + install.root()),
              std::string::npos);
}

TEST(StartupCliPrepared, ImageCacheInTheInstallationLeadsToTheGameDataStep) {
    CliRun run;
    SyntheticInstall install;
    TempDir home;
    // A cache this program wrote: it loads without a window and without the
    // executable, so start-up goes on to the game data.
    velora::test_support::SyntheticImage image;
    std::string error;
    ASSERT_TRUE(velora::platform::exe_image_write_cache(install.root() + "/VLRPCGTDW.cache", image.bytes, &error))
        << error;
    RunResult r = run({"--data=" + install.root(), "--home=" + home.path()});
    EXPECT_EQ(r.exit_code, 4) << r.output << "signal " << r.signal << "\n"
                              << slurp(home.path() + "/SaveGame/crash.txt");
    EXPECT_EQ(r.output.find("VLRPCGTDW.EXE: "), std::string::npos) << r.output;
    const std::string log = slurp(home.path() + "/SaveGame/VeloraMac.log");
    EXPECT_NE(log.find("verdict=FAIL\nphase=frontend-data\ncode=4\n"), std::string::npos) << log;
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
