// The scrolling text box and a numeric display over the player's own
// executable, when VLR_TEST_GAME_ROOT names an installation: the game's
// strings and tables stand where the routines read them. The executable is
// read without the identity check, only for this suite.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "frontend_fixture.h"
#include "install/directories.h"
#include "install/exe_image.h"
#include "install/pecompact.h"
#include "support/installed_image.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {


class GameImageTest : public FrontendTest {
protected:
    std::vector<std::uint8_t> image;
    static constexpr std::uint32_t kRecord = 0x0B000000, kWidget = 0x0B010000, kText = 0x0B020000;

    void SetUp() override {
        const char* root = std::getenv("VLR_TEST_GAME_ROOT");
        if (root == nullptr || root[0] == '\0') GTEST_SKIP() << "VLR_TEST_GAME_ROOT is not set: no game installation";
        std::string why;
        ASSERT_TRUE(test_support::read_installed_image(root, image, why)) << why;
        ASSERT_EQ(image.size(), platform::kExeImageSize);
        f.memory.map(platform::kExeImageBase, image.data(), static_cast<std::uint32_t>(image.size()));
        f.block(kRecord, 0x100);
        f.block(kWidget, 0x500);
        f.block(kText, 0x100);
    }
    std::string guest_string(std::uint32_t a) const {
        std::string s;
        for (std::uint8_t c; (c = f.u8(a)) != 0 && s.size() < 256; ++a) s.push_back(static_cast<char>(c));
        return s;
    }
};

TEST_F(GameImageTest, ScrollBoxWithTheGameStrings) {
    const std::string format = guest_string(0x626468), space = guest_string(0x62646C);
    EXPECT_NE(format.find('%'), std::string::npos) << "the draw format takes the line";
    f.stand_in(0x42C480, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
        std::uint32_t n = 0;
        while (fx.u8(c.eax + n) != 0) ++n;
        return 8 * n;
    });
    for (std::uint32_t a : {0x42CA60u, 0x42CC60u, 0x42CCB0u, 0x42CCA0u, 0x42C360u, 0x42CC00u}) f.stand_in(a, 0);
    std::vector<std::string> lines;
    f.stand_in(0x42CDD0, 0, [&](TranslatedFixture&, const PcRaceCall& c) {
        EXPECT_EQ(c.args[0], 0x626468u);
        lines.push_back(guest_string(c.args[1]));
        return 1u;
    });
    const std::string text = "one two three four";
    f.write(kText, std::vector<std::uint8_t>(text.begin(), text.end()));
    f.put32(kWidget + 0x484, 12);
    // Room for 9 characters a line: the space's width decides where "two" goes.
    const auto r = f.run(0x48E6D0, kWidget, {kText, 0, 0, 72, 120, 0});
    EXPECT_EQ(r.eax, 0u);
    EXPECT_EQ(r.removed, 24u);
    ASSERT_FALSE(lines.empty());
    std::string joined;
    for (const std::string& l : lines) joined += l;
    EXPECT_EQ(joined, text) << "every word drawn once, in order, a broken line keeping its space";
}

TEST_F(GameImageTest, NumericDisplayWithTheGameTables) {
    EXPECT_EQ(guest_string(0x5B0334), "%03d");
    f.stand_in(0x5802DD, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
        char out[16];
        const int n = std::snprintf(out, sizeof out, "%03d", static_cast<std::int32_t>(c.args[2]));
        for (int i = 0; i <= n; ++i) fx.put8(c.args[0] + static_cast<std::uint32_t>(i), static_cast<std::uint8_t>(out[i]));
        return static_cast<std::uint32_t>(n);
    });
    f.stand_in(0x42D280, 0);
    f.stand_in(0x42CC00, 0);
    f.put32(kRecord + 0x24, 1);
    f.put32(kRecord + 0x08, 0);
    f.put32(kRecord, 7);
    f.run(0x465AA0, kRecord, {});
    const auto images = f.calls_to(0x42D280);
    ASSERT_EQ(images.size(), 3u);
    const std::uint32_t advance = f.u32(0x5C6F28 + 8);
    for (std::uint32_t i = 0; i < 3; ++i) {
        const std::uint32_t digit = i == 2 ? 7 : 0;
        EXPECT_EQ(images[i].args[0], f.u32(0x688DE0 + 80 + 4 * digit)) << i;
        EXPECT_EQ(images[i].args[1], images[0].args[1] + i * advance) << i;
        EXPECT_EQ(images[i].args[5], 0xFFFFFFFFu);
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
