// What the sound library reads of the image, from the installed default
// synthetic image: the records' method tables, the level's factors, the
// rewind time, the file mode text and the creation routines' guard word.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>

#include "install/exe_image.h"
#include "support/synthetic_image.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using platform::exe_image_bytes;
using platform::exe_image_u32;

TEST(SoundLibraryImage, TheInstalledImageHoldsTheLibrarysTablesAndConstants) {
    test_support::ImageStateScope scope;
    std::string why;
    ASSERT_TRUE(test_support::install_default_synthetic_image(&why)) << why;
    const struct {
        const char* what;
        std::uint32_t address, value;
    } words[] = {
        {"sound record: deleting destructor", 0x625D40, 0x412430},
        {"streaming record: deleting destructor", 0x625D3C, 0x412D60},
        {"wave file: deleting destructor", 0x625D18, 0x413090},
        {"wave file: open from memory", 0x625D18 + 8, 0x413200},
        {"Ogg Vorbis file: deleting destructor", 0x625CD0, 0x413910},
        {"Ogg Vorbis file: open a named file", 0x625CD0 + 4, 0x413990},
        {"Ogg Vorbis file: open from memory, the base's", 0x625CD0 + 8, 0x411B40},
        {"Ogg Vorbis file: read", 0x625CD0 + 16, 0x413A90},
        {"Ogg Vorbis file: rewind", 0x625CD0 + 28, 0x413B00},
        {"file base: open a named file", 0x625CF4 + 4, 0x411B50},
        {"file base: open from memory", 0x625CF4 + 8, 0x411B40},
        {"level factor", 0x628178, std::bit_cast<std::uint32_t>(2000.0f)},
        {"level scale", 0x62817C, std::bit_cast<std::uint32_t>(1.0f / 128.0f)},
        {"guard word", 0x735A00, 0xBB40E64E},
    };
    for (const auto& w : words) EXPECT_EQ(exe_image_u32(w.address), w.value) << w.what;
    double rewind = -1;
    std::memcpy(&rewind, exe_image_bytes(0x628090, 8), 8);
    EXPECT_EQ(rewind, 0.0);
    EXPECT_STREQ(reinterpret_cast<const char*>(exe_image_bytes(0x62563C, 3)), "rb");
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
