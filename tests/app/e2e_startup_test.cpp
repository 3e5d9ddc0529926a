// The real executable over a synthetic installation and a synthetic image
// cache, headless: how far start-up gets with the data a test can make, by
// exit code and the result log's failure entry, never waiting for anyone.
#include "install/font_pack.h"
#include "install/frontend_packs.h"
#include "install/image_cache.h"
#include "install/world_source_pack.h"
#include "support/pack_writers_exe.h"
#include "support/pack_writers_frontend.h"
#include "support/pack_writers_world.h"
#include "support/process.h"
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

// Everything the game data loading reads, made up: the START loading
// textures and animation, the font descriptors in the image with their
// atlas pages, the two menu animations, the loader's core resources, the
// course records, the race tables and the BEAC world with its collision.
struct SyntheticGame {
    SyntheticInstall install;
    velora::test_support::SyntheticImage image;

    SyntheticGame() {
        using namespace velora::test_support;
        using namespace velora::platform;
        // START loading: five pages, nine scenes.
        install.write_sz(kStartLoadingTexturePath, xst_pack({{8, 8, "DXT1"}, {4, 4, "DXT5"}, {16, 16, "DXT3"},
                                                             {4, 4, "DXT1"}, {64, 32, "DXT5"}}));
        SprAniPlan start;
        for (int i = 0; i < 9; ++i) start.scenes.push_back(simple_scene(4, 64, 32, {0, 0, 64, 32}));
        install.write_sz(kStartLoadingAnimationPath, sprani_file(sprani_body(start)));
        // Fonts: ten descriptors of 96 glyphs from character 32, ten pages.
        constexpr std::uint32_t kDescriptors = 0x940000, kGlyphs = 0x941000;
        std::vector<DdsPagePlan> pages;
        for (std::uint32_t i = 0; i < 10; ++i) {
            const std::uint32_t at = kDescriptors + 32 * i;
            image.put32(kFontDescriptorTable + 4 * i, at);
            image.put32(at, i);
            image.put32(at + 4, kGlyphs + 0x200 * i);
            image.put16(at + 12, 14);
            image.put16(at + 14, 9);
            image.put32(at + 16, 32);
            pages.push_back(DdsPagePlan{16 + 4 * i, 8, i % 2 ? "DXT3" : "DXT5"});
        }
        install.write_sz(kFontTexturePath, xst_pack(pages));
        // The menu animations.
        for (const auto& [name, scenes] : {std::pair<const char*, std::uint32_t>{"KOVA_FE", 224}, {"ETC", 319}}) {
            SprAniPlan menu;
            menu.scenes.push_back(simple_scene(0, 4, 4, {0, 0, 4, 4}));
            menu.pointer_count = scenes;
            install.write_sz(std::string("Sprani/ani_SPRANI_") + name + "_CVT.sz", sprani_file(sprani_body(menu)));
        }
        // The loader's core resources.
        for (const char* file : {"Common/obj_vshadow_pmt.sz", "Common/obj_pc_color_pmt.sz",
                                 "Sprite/spr_SPRANI_ETC_CVT_Exst.sz", "Sprite/spr_sprani_common_cvt_xst.sz",
                                 "Sprite/spr_SPRANI_KOVA_LOADING_Exst.sz", "Common/sel_dl_edit0.tgt"})
            install.write(file, bytes_of("resource"));
        // Courses, races, and the BEAC world.
        install.write("Scripts/bin/csc_data_cvt.bin", write_course_blob(default_course_records()));
        install.write("Scripts/bin/Races.bin", write_races(default_races_plan()));
        std::vector<std::uint32_t> keys;
        for (std::uint32_t i = 0; i < 40; ++i) keys.push_back(1000 + i % 32);
        install.write("Scripts/bin/RaceAssignment.bin", write_race_assignment(keys));
        const auto world = default_world_source_plan().data;
        for (std::size_t i = 0; i < world.size(); ++i) install.write_sz(kWorldSourceFiles[i].path, world[i]);
    }

    bool write_cache(std::string& error) const {
        return velora::platform::exe_image_write_cache(install.root() + "/VLRPCGTDW.cache", image.bytes, &error);
    }
};

RunResult run_game(const std::string& root, const std::string& home) {
    TempDir user;
    return velora::test_support::run_process(
        {binary(), "--data=" + root, "--home=" + home},
        {"HOME=" + user.path(), "XDG_DATA_HOME=" + user.path() + "/data", "SDL_VIDEODRIVER=dummy",
         "SDL_AUDIODRIVER=dummy"},
        {"VLR_GAME_ROOT", "VLR_EXE", "VLR_MAC_RENDER_SCALE", "VLR_HOST_FRAME_HZ"}, 60000);
}

TEST(EndToEnd, CompleteSyntheticDataStopsAtThePlayersVehicleSetUp) {
    SyntheticGame game;
    TempDir home;
    std::string error;
    ASSERT_TRUE(game.write_cache(error)) << error;

    const RunResult r = run_game(game.install.root(), home.path());

    ASSERT_FALSE(r.timed_out) << r.output;
    // Every data set up to the driving tables loads; the vehicle control that
    // checks them is not built, so the attachment of the gameplay assets is
    // the first refusal.
    EXPECT_EQ(r.exit_code, 12) << r.output;
    EXPECT_EQ(r.output.find("Frontend data failed: "), std::string::npos) << r.output;
    const std::string log = slurp(home.path() + "/SaveGame/VeloraMac.log");
    EXPECT_NE(log.find("verdict=FAIL\nphase=embedded-driving\ncode=12\n"), std::string::npos) << log;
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
        TempDir home;
        std::string error;
        ASSERT_TRUE(game.write_cache(error)) << error;
        c.spoil(game.install);
        const RunResult r = run_game(game.install.root(), home.path());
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
