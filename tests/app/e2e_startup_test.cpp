// The real executable over a synthetic installation and a synthetic image
// cache, headless: how far start-up gets with the data a test can make, by
// exit code and the result log's failure entry, never waiting for anyone.
#include "install/image_cache.h"
#include "support/process.h"
#include "support/synthetic_image.h"
#include "support/synthetic_install.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using velora::test_support::RunResult;
using velora::test_support::SyntheticInstall;
using velora::test_support::TempDir;
namespace fs = std::filesystem;

std::string binary() {
    const char* dir = std::getenv("VLR_BINARY_DIR");
    if (dir != nullptr && dir[0] != '\0') return std::string(dir) + "/VeloraMac";
    return (fs::path(velora::test_support::self_exe()).parent_path().parent_path().parent_path() / "VeloraMac")
        .string();
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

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

}  // namespace
