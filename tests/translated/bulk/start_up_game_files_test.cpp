// The language text table loader and the save data start-up over the
// player's own files, when VLR_TEST_GAME_ROOT names an installation (never in
// CI): the loader's strings must be the native text table's, and the data
// file lies over the common block's defaults up to the block's room.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "frontend/frontend_profiles.h"
#include "frontend/frontend_text.h"
#include "install/exe_image.h"
#include "install/retail_asset_store.h"
#include "support/installed_image.h"
#include "support/translated_fixture.h"
#include "translated/bulk/bulk_set.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace platform;

// A file that cannot be opened gives false and leaves out as it was, so a caller's empty vector
// stays empty. A file of no bytes gives true and an empty vector.
bool read_file(const std::string& path, std::vector<std::uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

class GameFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* root = std::getenv("VLR_TEST_GAME_ROOT");
        // A skip or a failed ASSERT in SetUp keeps the test body from running, so the tests can
        // take the image and the store as loaded.
        if (root == nullptr || root[0] == '\0') GTEST_SKIP() << "VLR_TEST_GAME_ROOT is not set: no game installation to read";
        std::string why;
        ASSERT_TRUE(test_support::read_installed_image(root, image, why)) << why;
        ASSERT_TRUE(retail_asset_store_open(store, root, &why)) << why;
        f.block(kGuestStackBase, kGuestStackSize);
        f.block(0x0E000000, 64);
        f.module.tib = 0x0E000000;
        f.put32(0x0E000000, 0xFFFFFFFF);
        // The heap block ends at 0x0E000000, where the 64 bytes for the tib begin, and heap_end is
        // that same address.
        f.block(0x0D000000, 0x01000000);
        f.heap_next = 0x0D000000;
        f.heap_end = 0x0E000000;
        f.stand_in(0x580253, 0, [](TranslatedFixture& t, const PcRaceCall& c) { return t.bump(c.args[0]); });
        f.stand_in(0x423F10, 0, [this](TranslatedFixture&, const PcRaceCall&) {
            return static_cast<std::uint32_t>(file.size());
        });
        // This read keeps no file position: it copies from the file's first byte, at most size
        // times count bytes, and answers the full count even when the file was shorter.
        f.stand_in(0x423CB0, 0, [this](TranslatedFixture& t, const PcRaceCall& c) {
            const std::size_t n = std::min<std::size_t>(std::size_t{c.args[1]} * c.args[2], file.size());
            t.write(c.args[0], std::vector<std::uint8_t>(file.begin(), file.begin() + static_cast<long>(n)));
            return c.args[2];
        });
        f.stand_in(0x423BD0, 0);
    }
    // Turns a guest address into an offset from kExeImageBase. The range must lie inside the
    // image.
    std::vector<std::uint8_t> image_bytes(std::uint32_t a, std::uint32_t n) const {
        return {image.begin() + (a - kExeImageBase), image.begin() + (a - kExeImageBase) + n};
    }

    TranslatedFixture f{bulk_functions, bulk_pops_table()};
    std::vector<std::uint8_t> image, file;
    RetailAssetStore store;
};

TEST_F(GameFilesTest, TheLanguageTextTableMatchesTheNativeTable) {
    const std::string path = retail_asset_path(store, "Text/English_US.bin");
    ASSERT_TRUE(read_file(path, file)) << path;
    FrontendTextTable native;
    std::string error;
    ASSERT_TRUE(native.parse(file.data(), file.size(), &error)) << error;
    f.block(0x7F8D70, 12);
    f.image(0x64B91C, image_bytes(0x64B91C, 24));
    f.image(0x62563C, image_bytes(0x62563C, 4));
    f.stand_in(0x4493C0, 0);
    f.stand_in(0x4239C0, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x7E7u; });
    EXPECT_EQ(f.run(0x465DF0, 0, {}).eax, 0u);
    // The count has to agree before the loop, because native.count() also bounds the walk through
    // the guest's table.
    ASSERT_EQ(f.u32(0x7F8D78), native.count());
    for (std::uint32_t j = 0; j < native.count(); ++j) {
        std::string s;
        // Two steps of indirection: 0x7F8D74 holds the address of a table of 4-byte string
        // addresses, and string 3, for example, is found through the word 12 bytes into it. The
        // text runs to its zero byte.
        for (std::uint32_t a = f.u32(f.u32(0x7F8D74) + 4 * j); f.u8(a) != 0; ++a) s.push_back(static_cast<char>(f.u8(a)));
        ASSERT_EQ(s, native.get(j)) << j;
    }
}

TEST_F(GameFilesTest, TheDataFileOverTheCommonBlock) {
    std::string name;
    // The file name comes from the image itself, up to its zero byte, with backslashes turned so
    // that the host can open the path.
    for (std::uint8_t b : image_bytes(0x59DCE4, 64)) {
        if (b == 0) break;
        name.push_back(static_cast<char>(b == '\\' ? '/' : b));
    }
    const bool exists = read_file(retail_asset_path(store, name), file);
    f.block(0x7B17F0, 0x7C23E0 + 1036 - 0x7B17F0);
    f.image(0x59DCE4, image_bytes(0x59DCE4, 64));
    f.image(0x62563C, image_bytes(0x62563C, 4));
    f.stand_in(0x4471A0, 0);
    f.stand_in(0x4162D0, 0);
    f.stand_in(0x4239C0, 0, [exists](TranslatedFixture&, const PcRaceCall&) { return exists ? 0x7E7u : 0u; });
    f.run(0x448730, 0, {});
    std::vector<std::uint8_t> want(68580, 0);
    frontend_common_defaults_4485e0(driving::Bytes(want.data(), want.size()));
    // The file lies from offset 4, so 68580 - 4 = 68576 bytes fit. A file of 100 bytes covers
    // offsets 4 to 103, and the block's first word keeps its default.
    const std::size_t n = std::min<std::size_t>(file.size(), 68576);
    std::copy(file.begin(), file.begin() + static_cast<long>(n), want.begin() + 4);
    EXPECT_EQ(f.read(0x7B17F8, 68580), want) << name << (exists ? "" : " (not installed: the defaults alone)");
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
