// The home, cache and retail folders that one run fixes, and the small
// platform layer around SDL.
#include "app/platform_api.h"
#include "support/synthetic_install.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

using namespace velora::runtime;
using velora::test_support::TempDir;
namespace fs = std::filesystem;

// Feeds made-up command lines to application_home and checks the folders it settles on, then
// starts and stops the SDL layer. call_home builds the argv, and the Folders fixture clears the
// game root and points the data folder at a temporary one before a case runs. The cache and retail
// getters take no arguments: they are read after call_home because they report what that call
// fixed.
std::string call_home(std::vector<std::string> args) {
    args.insert(args.begin(), "VeloraMac");
    std::vector<char*> argv;
    // These pointers lead into the strings of args, so the program name must be inserted first; a
    // later insert could move the strings and leave argv dangling.
    for (std::string& a : args) argv.push_back(a.data());
    // The closing null is not part of argc: one argument gives argc 2 and three entries.
    argv.push_back(nullptr);
    return application_home(static_cast<int>(args.size()), argv.data());
}

class Folders : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("VLR_GAME_ROOT");
        setenv("XDG_DATA_HOME", (user.path() + "/data").c_str(), 1);
    }
    TempDir user;
};

TEST_F(Folders, HomeArgumentGivesSaveGameBelowItAndTheCacheItself) {
    TempDir base;
    // Both options are given twice, and the later one counts: /b replaces /a.
    const std::string home = call_home({"--data=/a", "--home=/ignored", "--data=/b", "--home=" + base.path() + "/h"});
    EXPECT_EQ(home, base.path() + "/h/SaveGame");
    EXPECT_TRUE(fs::is_directory(home)) << "created with its parents";
    EXPECT_EQ(application_cache(), base.path() + "/h");
    EXPECT_EQ(application_retail_root(), "/b") << "no check of the installation on this path";
}

TEST_F(Folders, WithoutHomeArgumentTheSavesFolderIsHomeAndCache) {
    setenv("VLR_GAME_ROOT", "/games/velora", 1);
    const std::string home = call_home({"--home="});  // empty: as if not given
    EXPECT_EQ(home, user.path() + "/data/VeloraMac/Saves");
    EXPECT_EQ(application_cache(), home);
    EXPECT_EQ(application_retail_root(), "/games/velora");
}

TEST_F(Folders, WithoutAnInstallationFolderTheHomeIsNotSet) {
    struct Case {
        const char* environment;  // VLR_GAME_ROOT; null: unset
        std::vector<std::string> args;
    };
    const Case cases[] = {{"/games/velora", {"--data="}},      // the argument overrides the environment
                          {"", {}},                             // empty counts as unset
                          {"", {"--home="}},
                          {nullptr, {"--data=/a", "--data="}}};  // the last one wins
    for (const Case& c : cases) {
        if (c.environment) {
            setenv("VLR_GAME_ROOT", c.environment, 1);
        } else {
            unsetenv("VLR_GAME_ROOT");
        }
        try {
            call_home(c.args);
            // Reached only if call_home returned. ADD_FAILURE does not stop the test, so the
            // remaining cases still run.
            ADD_FAILURE() << "no exception with " << (c.environment ? c.environment : "(unset)");
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "game folder not set");
        }
    }
}

TEST_F(Folders, HomeBelowAPlainFileCannotBeCreated) {
    TempDir base;
    // The temporary stream closes at the end of this statement, so the file exists before the next
    // line runs.
    std::ofstream(base.path() + "/file") << "x";
    // A missing game folder throws the same exception type, so --data is given to rule that cause
    // out.
    EXPECT_THROW(call_home({"--data=/a", "--home=" + base.path() + "/file/h"}), std::runtime_error);
}

TEST_F(Folders, UnusableDataHomeIsReported) {
    TempDir base;
    std::ofstream(base.path() + "/file") << "x";
    setenv("XDG_DATA_HOME", (base.path() + "/file").c_str(), 1);
    EXPECT_THROW(call_home({"--data=/a"}), std::runtime_error);
}

TEST(Platform, SdlStartsAndStopsWithTheDummyDriver) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    ASSERT_TRUE(application_initialize(error)) << error;
    EXPECT_TRUE(application_running());
    application_request_quit();
    EXPECT_FALSE(application_running());
    application_shutdown();
    EXPECT_FALSE(application_running());
    EXPECT_EQ(application_game_controller(), nullptr);
    ASSERT_TRUE(application_initialize(error)) << error;
    EXPECT_TRUE(application_running()) << "a new start clears the quit request";
    application_shutdown();
}

TEST(Platform, SleepWaitsAtLeastTheTimeAsked) {
    const auto start = std::chrono::steady_clock::now();
    // 2,000,000 ns are the 2 ms checked below.
    platform_sleep_ns(2000000);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2));
    // Zero and negative times have to return; no duration is checked for them.
    platform_sleep_ns(0);
    platform_sleep_ns(-5);
}

}  // namespace
