/*
 * Installs a synthetic game image and checks the sound tables read from it. One test installs the
 * default image and compares table sizes and a few chosen entries; the other breaks one value per
 * case and looks for the matching failure text.
 */
#include "audio/pc_sound.h"

#include "support/synthetic_image.h"
#include "support/synthetic_image_sound.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace velora::platform {
namespace {

using test_support::SyntheticImage;

TEST(SoundTablesTest, DefaultImageInstallsWithTheGameSizes) {
    std::string error;
    ASSERT_TRUE(test_support::install_default_synthetic_image(&error)) << error;
    const SoundTables& t = image_sound_tables();
    ASSERT_EQ(t.ids.size(), kSoundIdCount);
    ASSERT_EQ(t.banks.size(), kSoundBankCount);
    EXPECT_EQ(t.bank_ids.size(), kSoundBankIdTotal);
    EXPECT_EQ(t.ics.size(), kIcsDefinitionCount);
    EXPECT_EQ(t.layers.size(), kIcsLayerTotal);
    EXPECT_EQ(t.banks[3].name, test_support::default_bank_name(3));
    // Banks 0 to 15 put 224 ids in front of this one, so its first id sits at index 224 of the
    // flat bank_ids array.
    EXPECT_EQ(t.banks[16].first, 16u * 14u);
    EXPECT_EQ(t.banks[16].count, 13u);
    EXPECT_EQ(t.bank_ids[16 * 14], 16u * 14u);
    EXPECT_EQ(t.ics[5].id, 0x105u);
    EXPECT_EQ(t.ics[5].first, 30u);
}

// Each mutation of the default image and the text its installation fails with.
TEST(SoundTablesTest, UnexpectedTablesStopTheInstallation) {
    using test_support::kSoundIdListArea;
    struct Case {
        const char* name;
        std::function<void(SyntheticImage&)> mutate;
        const char* text;
    };
    // Each list starts with a 16-bit count. Bank 0 normally has 14 ids, so 13 makes the total one
    // short, and 0xFFFF reads as -1 and adds nothing.
    const std::uint32_t bank0_list = kSoundIdListArea;
    const Case cases[] = {
        {"one id too few", [&](SyntheticImage& im) { im.put16(bank0_list, 13); }, "unexpected PC sound tables"},
        {"a list outside the data area",
         [](SyntheticImage& im) { im.put32(kSoundBankRecordsAddress + 4, 0x8A0000); }, "unexpected PC sound tables"},
        {"a negative count counts as none", [&](SyntheticImage& im) { im.put16(bank0_list, 0xFFFF); },
         "unexpected PC sound tables"},
        {"more ids than the table holds", [&](SyntheticImage& im) { im.put16(bank0_list, 2300); },
         "sound bank id lists exceed 2213 entries"},
        {"24 ICS definitions", [](SyntheticImage& im) { im.put32(kIcsCountAddress, 24); },
         "unexpected PC sound tables"},
        {"too many layers", [](SyntheticImage& im) { im.put16(kIcsDefinitionsAddress + 8, 200); },
         "ICS layers exceed 130"},
        {"one layer too few", [](SyntheticImage& im) { im.put16(kIcsDefinitionsAddress + 8, 5); },
         "unexpected ICS layer count"},
    };
    // The scope and the image are made anew for each case, so mutations never add up.
    for (const Case& c : cases) {
        test_support::ImageStateScope scope;
        SyntheticImage image;
        c.mutate(image);
        std::string error;
        std::string thrown;
        try {
            test_support::install_synthetic_image(image.bytes, test_support::synthetic_identity(image.bytes), &error);
        } catch (const std::runtime_error& e) {
            thrown = e.what();
        }
        // A refusal may arrive as an exception or through the error string, so the text is
        // searched for in both joined together.
        EXPECT_NE((thrown + error).find(c.text), std::string::npos) << c.name << ": " << thrown << " / " << error;
    }
}

}  // namespace
}  // namespace velora::platform
