// The synthetic installation as the race start reads it: every loader
// asset the scene owner asks for on course 1 is found by the installation's
// reader, and the compressed ones inflate.
#include "install/retail_asset_store.h"
#include "runtime/scene_world_checks.h"
#include "support/synthetic_game.h"
#include "support/synthetic_install.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using velora::test_support::TempDir;

TEST(SyntheticRaceInstall, EveryAssetTheRaceStartAsksForIsThere) {
    TempDir data, home;
    velora::test_support::write_synthetic_game(data.path() + "/game", home.path());
    velora::platform::RetailAssetStore store;
    store.root = data.path() + "/game/";
    struct Asset {
        const char* what;
        std::uint32_t id, kind;
        bool inflates;  // a compressed model bank the model reader inflates
    };
    const Asset assets[] = {
        {"race sprite pack", 0x2B, 8, false},
        {"course objects", 0x57, 8, true},
        {"gates", 0x1EF, 8, true},
        {"driver", 0xBE, 8, true},
        {"car 1", 1, 8, true},
        {"BEAC course", 0xDB, 9, true},
        {"BEAC course objects", 0xFE, 9, true},
        {"BEAC environment", 0x126, 9, true},
        {"BEAC sky", 0x117, 10, true},
        {"motion directory", 0x30000, 0, false},
        {"driver motions", 0x30006, 0, false},
        {"special driver motions", 0x30020, 0, false},
        {"special motions", 0x30021, 0, false},
    };
    for (const Asset& a : assets) {
        std::string error;
        const velora::platform::LoaderAssetRecord* record = velora::platform::retail_asset_lookup(store, a.id, a.kind, error);
        ASSERT_NE(record, nullptr) << a.what << ": " << error;
        ASSERT_FALSE(record->bytes.empty()) << a.what;
        if (a.inflates) {
            std::vector<std::uint8_t> plain;
            EXPECT_TRUE(velora::platform::retail_asset_inflate_sz(record->bytes, plain, &error))
                << a.what << ": " << error;
            EXPECT_FALSE(plain.empty()) << a.what;
        }
    }
    // The motion groups as the race start checks them before it asks the
    // robots for one, and the files the robots then open by the group's name
    // in the directory (its ".gz" read as ".sz").
    std::string error;
    const auto* directory = velora::platform::retail_asset_lookup(store, 0x30000, 0, error);
    ASSERT_NE(directory, nullptr);
    for (std::uint32_t group : {6u, 32u, 33u}) {
        EXPECT_TRUE(velora::platform::motion_group_directory_ok(directory->bytes.data(), directory->bytes.size(), group))
            << group;
        const auto* motions = velora::platform::retail_asset_lookup(store, 0x30000 + group, 0, error);
        ASSERT_NE(motions, nullptr) << group << ": " << error;
        EXPECT_TRUE(velora::platform::motion_group_data_ok(motions->bytes.data(), motions->bytes.size())) << group;
        const std::uint8_t* entry = directory->bytes.data() + 16 * group;
        const std::uint32_t name = entry[0] | entry[1] << 8 | entry[2] << 16 | static_cast<std::uint32_t>(entry[3]) << 24;
        ASSERT_LT(name, directory->bytes.size());
        std::string file(reinterpret_cast<const char*>(directory->bytes.data() + name));
        ASSERT_GT(file.size(), 3u);
        file.replace(file.size() - 3, 3, ".sz");
        std::vector<std::uint8_t> bytes;
        EXPECT_TRUE(velora::platform::retail_asset_read_relative(store, "Anims/" + file, bytes, 1u << 20, &error))
            << group << " " << file << ": " << error;
    }
}

}  // namespace
