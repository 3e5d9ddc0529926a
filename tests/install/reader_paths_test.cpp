// Normalisation, case-insensitive resolution and the installation test.
#include <gtest/gtest.h>

#include <filesystem>

#include "install/retail_asset_store.h"
#include "support/synthetic_install.h"

namespace {

using namespace velora::platform;
using velora::test_support::SyntheticInstall;

// Every leading separator is dropped and backslashes become slashes, but doubled inner separators,
// a final one and "." components are kept. Two dots in a row anywhere, even in "b..c", give an
// empty result, which is also what empty input gives. Callers therefore have to treat an empty
// result as a refusal.
TEST(ReaderNormalise, Table) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"Scripts/bin/Races.bin", "Scripts/bin/Races.bin"},
        {"\\\\Scripts\\bin\\Races.bin", "Scripts/bin/Races.bin"},
        {"\\Common\\object_db_bin.sz", "Common/object_db_bin.sz"},
        {"/\\/mixed\\sep/x", "mixed/sep/x"},
        {"a/./b", "a/./b"},
        {"name.with.dots/f.b", "name.with.dots/f.b"},
        {"folder/", "folder/"},
        {"inner\\\\double", "inner//double"},
        {"", ""},
        {"///\\\\", ""},
        {"../Scripts/bin/Races.bin", ""},
        {"..\\x", ""},
        {"a/../b", ""},
        {"a\\..\\b", ""},
        {"a/b..c", ""},
        {"a/..", ""},
        {"..", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(normalize_relative(c.in), c.out) << "input \"" << c.in << '"';
}

TEST(ReaderResolve, RefusedAndRootless) {
    RetailAssetStore store;  // never opened: paths stay relative to the working directory
    EXPECT_EQ(retail_asset_path(store, "\\Scripts\\bin\\x.bin"), "Scripts/bin/x.bin");
    EXPECT_EQ(retail_asset_path(store, "../etc/passwd"), "");
    SyntheticInstall install;
    // Setting the root directly skips the installation test and the reset that opening performs,
    // which is enough for resolving paths.
    store.root = install.root();
    EXPECT_EQ(retail_asset_path(store, "Scripts/../../x"), "");
    // An empty path resolves to nothing and not to the root folder itself.
    EXPECT_EQ(retail_asset_path(store, ""), "");
}

// Folders and file names are both matched without regard to case, and the answer uses the spelling
// on disk. The separators are normalised before the match.
TEST(ReaderResolve, LetterCaseComesFromTheDisk) {
    SyntheticInstall install;
    RetailAssetStore store;
    store.root = install.root();
    EXPECT_EQ(retail_asset_path(store, "scripts/bin/races.bin"), install.root() + "/Scripts/bin/Races.bin");
    EXPECT_EQ(retail_asset_path(store, "\\\\SCRIPTS\\BIN\\RACES.BIN"), install.root() + "/Scripts/bin/Races.bin");
    // A file that exists as written is taken as written.
    EXPECT_EQ(retail_asset_path(store, "Scripts/bin/Races.bin"), install.root() + "/Scripts/bin/Races.bin");
}

TEST(ReaderResolve, UnmatchedComponentStaysAsWritten) {
    SyntheticInstall install;
    RetailAssetStore store;
    ASSERT_TRUE(retail_asset_store_open(store, install.root()));
    // Components are matched one by one. "scripts" is found as "Scripts", and from the first
    // component without a match the rest is kept as requested. The result names a file that does
    // not exist, and it is the read below that reports this.
    EXPECT_EQ(retail_asset_path(store, "scripts/NoSuchDir/races.bin"), install.root() + "/Scripts/NoSuchDir/races.bin");
    std::vector<std::uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(retail_asset_read_relative(store, "scripts/NoSuchDir/races.bin", bytes, 100, &error));
    EXPECT_EQ(error, "retail file missing");
}

// The cache is shared by roots with and without their trailing separator and
// keeps its answer for the rest of the run, even when the disk changes.
TEST(ReaderResolve, TrailingSeparatorSharesThePathCache) {
    SyntheticInstall install;
    install.write("Data/Original.bin", "x");
    RetailAssetStore plain;
    RetailAssetStore slash;
    RetailAssetStore backslash;
    // Three separate stores are used, so an answer they have in common has to come from a cache
    // outside the stores.
    plain.root = install.root();
    slash.root = install.root() + "/";
    backslash.root = install.root() + "\\";
    EXPECT_EQ(retail_asset_path(plain, "data/original.bin"), install.root() + "/Data/Original.bin");
    // After the rename a fresh walk would give the new spelling. Getting the old one through the
    // other two roots shows that they share the entry made by the first.
    std::filesystem::rename(install.path("Data/Original.bin"), install.path("Data/ORIGINAL.BIN"));
    EXPECT_EQ(retail_asset_path(slash, "data/original.bin"), install.root() + "/Data/Original.bin");
    EXPECT_EQ(retail_asset_path(backslash, "data/original.bin"), install.root() + "/Data/Original.bin");

    // Only one separator is dropped.
    RetailAssetStore doubled;
    doubled.root = install.root() + "//";
    // Dropping one of the two separators leaves a root ending in "/", and joining the path adds
    // another, hence the double slash in the result.
    EXPECT_EQ(retail_asset_path(doubled, "Data/ORIGINAL.BIN"), install.root() + "//Data/ORIGINAL.BIN");

    // A fresh cache sees the new name.
    reset_retail_path_cache_for_tests();
    EXPECT_EQ(retail_asset_path(plain, "data/original.bin"), install.root() + "/Data/ORIGINAL.BIN");
}

// A root of "/" alone walks the file system's root, not the working directory.
TEST(ReaderResolve, FileSystemRootWalksFromSlash) {
    SyntheticInstall install;
    const std::filesystem::path elsewhere = std::filesystem::current_path();
    // From inside Scripts, a walk that began at the working directory would not find the
    // components of the absolute path. Dropping the separator from a root of "/" leaves an empty
    // string, which must not be taken for a relative root.
    std::filesystem::current_path(install.path("Scripts"));
    RetailAssetStore store;
    store.root = "/";
    // The first slash is removed because the root already stands for it.
    const std::string below_root = install.root().substr(1);
    EXPECT_EQ(retail_asset_path(store, below_root + "/scripts/BIN/races.bin"), install.root() + "/Scripts/bin/Races.bin");
    // The working directory belongs to the whole process, so it is put back for later tests. The
    // check above is an EXPECT, so a mismatch does not skip this line.
    std::filesystem::current_path(elsewhere);
}

// All five files are needed: removing any one of them is enough for the folder to be refused.
TEST(ReaderInstallation, MarkersDecide) {
    const char* markers[] = {"Scripts/bin/Races.bin", "Scripts/bin/csc_data_cvt.bin", "Stage/BEAC/coli_CS_BEAC_bin.sz",
                             "CARS/obj_plcar_250gto_pmt.sz", "Sprite/spr_SPRANI_KOVA_FE_CVT_Exst.sz"};
    {
        SyntheticInstall install;
        EXPECT_TRUE(retail_asset_store_is_game_root(install.root()));
        EXPECT_TRUE(retail_asset_store_is_game_root(install.root() + "/"));
    }
    for (const char* missing : markers) {
        // A fresh installation for each marker, so that exactly one is missing at a time.
        SyntheticInstall install;
        install.remove(missing);
        EXPECT_FALSE(retail_asset_store_is_game_root(install.root())) << missing;
    }
    SyntheticInstall empty(false);
    EXPECT_FALSE(retail_asset_store_is_game_root(empty.root()));
    // A folder that does not exist is an ordinary "no".
    EXPECT_FALSE(retail_asset_store_is_game_root(empty.root() + "/missing"));
}

// An installation copied from a case-insensitive disk passes.
TEST(ReaderInstallation, MarkersInAnotherLetterCase) {
    SyntheticInstall install(false);
    // Both script markers use the same unusual folder spelling, so they end up in one folder on a
    // case-sensitive disk as well.
    for (const char* marker : {"scripts/BIN/races.bin", "scripts/BIN/CSC_DATA_CVT.BIN", "stage/beac/COLI_cs_beac_BIN.SZ",
                               "cars/OBJ_PLCAR_250GTO_PMT.SZ", "sprite/spr_sprani_kova_fe_cvt_exst.sz"}) {
        install.write(marker, "m");
    }
    EXPECT_TRUE(retail_asset_store_is_game_root(install.root()));
}

TEST(ReaderOpen, RefusedFolderLeavesTheStoreAlone) {
    SyntheticInstall install;
    RetailAssetStore store;
    std::string error = "stale";
    ASSERT_TRUE(retail_asset_store_open(store, install.root() + "/", &error));
    EXPECT_EQ(error, "");
    // The root is stored as given, with its trailing separator.
    EXPECT_EQ(store.root, install.root() + "/");
    // One read gives the store a cache entry and a count, so the refusals below have something
    // that they could disturb.
    ASSERT_NE(retail_asset_guest_path(store, "Scripts/bin/Races.bin", false), nullptr);
    ASSERT_EQ(store.files_read, 1u);

    SyntheticInstall other(false);
    // An empty root and a folder without markers are both refused before anything in the store
    // changes.
    for (const std::string& root : {std::string(), other.root()}) {
        EXPECT_FALSE(retail_asset_store_open(store, root, &error));
        EXPECT_EQ(error, "path is not an Velora PC retail data root");
        EXPECT_EQ(store.root, install.root() + "/");
        EXPECT_EQ(store.guest_file_cache.size(), 1u);
        EXPECT_EQ(store.files_read, 1u);
    }
    EXPECT_FALSE(retail_asset_store_open(store, other.root(), nullptr));

    // Opening again starts over.
    ASSERT_NE(retail_asset_guest_path(store, "Scripts/bin/Races.bin", false), nullptr);
    // The hit shows that the entry made before the refusals is still usable.
    ASSERT_EQ(store.cache_hits, 1u);
    ASSERT_TRUE(retail_asset_store_open(store, install.root(), &error));
    EXPECT_EQ(store.root, install.root());
    EXPECT_TRUE(store.guest_file_cache.empty());
    EXPECT_TRUE(store.lookup_cache.empty());
    EXPECT_EQ(store.files_read, 0u);
    EXPECT_EQ(store.bytes_read, 0u);
    EXPECT_EQ(store.cache_hits, 0u);

    // Opening again on the store's own root keeps that root and starts over.
    ASSERT_NE(retail_asset_guest_path(store, "Scripts/bin/Races.bin", false), nullptr);
    // The argument is the store's own member. If the store were cleared before the argument was
    // used, the root would be lost with it.
    ASSERT_TRUE(retail_asset_store_open(store, store.root, &error)) << error;
    EXPECT_EQ(store.root, install.root());
    EXPECT_TRUE(store.guest_file_cache.empty());
    EXPECT_EQ(store.files_read, 0u);
    // The cache was emptied, so this read goes to the disk again through the root that was kept,
    // and counts as the first.
    ASSERT_NE(retail_asset_guest_path(store, "Scripts/bin/Races.bin", false, &error), nullptr) << error;
    EXPECT_EQ(store.files_read, 1u);
}

}  // namespace
