// Mapping a PE file to the executable image.
#include "install/embedded_exe_ranges.h"
#include "install/exe_image.h"
#include "support/synthetic_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using velora::platform::exe_image_map_pe;
using velora::test_support::build_pe;
using velora::test_support::PeSection;
using velora::test_support::PePlan;

std::vector<std::uint8_t> filled(std::size_t n, std::uint8_t v) { return std::vector<std::uint8_t>(n, v); }

PeSection section(std::uint32_t va, std::uint32_t pointer, std::vector<std::uint8_t> data) {
    PeSection s;
    s.virtual_address = va;
    s.raw_pointer = pointer;
    s.raw_size = static_cast<std::uint32_t>(data.size());
    s.data = std::move(data);
    return s;
}

struct BadHeader {
    const char* name;
    std::vector<std::uint8_t> file;
    const char* message;
};

std::vector<BadHeader> bad_headers() {
    std::vector<BadHeader> cases;
    PePlan good;
    good.sections.push_back(section(0x1000, 0x400, filled(16, 1)));
    cases.push_back({"shorter than 64 bytes", std::vector<std::uint8_t>(63, 'M'), "not a Windows executable"});
    {
        auto f = build_pe(good);
        f[0] = 'Z';
        cases.push_back({"no MZ", f, "not a Windows executable"});
    }
    {
        auto f = build_pe(good);
        f[1] = 'X';
        cases.push_back({"M without its Z", f, "not a Windows executable"});
    }
    {
        auto f = build_pe(good);
        std::memcpy(f.data() + good.e_lfanew, "PX\0\0", 4);
        cases.push_back({"no PE signature", f, "not a Windows executable"});
    }
    {
        PePlan s = good;
        s.e_lfanew = 0x100;
        auto f = build_pe(s);
        f.resize(0x100 + 247);  // one byte short of the headers
        cases.push_back({"headers cut short", f, "not a Windows executable"});
    }
    {
        auto f = build_pe(good);
        for (int k = 0; k < 4; ++k) f[60 + k] = 0xFF;  // e_lfanew far past the end
        cases.push_back({"e_lfanew past the end", f, "not a Windows executable"});
    }
    {
        PePlan s = good;
        s.magic = 0x20B;
        cases.push_back({"64-bit optional header", build_pe(s), "not Velora PC Tidewater (VLRPCGTDW.EXE)"});
    }
    {
        PePlan s = good;
        s.image_base = 0x10000000;
        cases.push_back({"other image base", build_pe(s), "not Velora PC Tidewater (VLRPCGTDW.EXE)"});
    }
    {
        PePlan s = good;
        s.size_of_image = 0x58F000;
        cases.push_back({"other image size", build_pe(s), "not Velora PC Tidewater (VLRPCGTDW.EXE)"});
    }
    {
        PePlan s = good;
        s.section_count = 2000;  // the table would run far past the end of the file
        cases.push_back({"section table past the end", build_pe(s), "damaged executable header"});
    }
    {
        PePlan s = good;
        s.optional_header_size = 0xFFFF;
        auto f = build_pe(s);
        f.resize(0x1000);  // the section table would start at 0x10097
        cases.push_back({"optional header past the end", f, "damaged executable header"});
    }
    return cases;
}

TEST(ImageMapPe, RefusesBadHeadersWithTheirMessage) {
    for (const auto& c : bad_headers()) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> image(5, 7);
        std::string error;
        EXPECT_FALSE(exe_image_map_pe(c.file, image, &error));
        EXPECT_EQ(error, c.message);
        EXPECT_TRUE(image.empty());
    }
}

TEST(ImageMapPe, CopiesSectionsClippedToImageAndFile) {
    PePlan plan;
    // Clipped by the end of the image: 0x3000 raw bytes, only 0x1000 fit.
    plan.sections.push_back(section(0x58F000, 0x1000, filled(0x3000, 0xA1)));
    // Clipped by the end of the file: it claims more raw bytes than follow.
    PeSection cut = section(0x2000, 0x4000, filled(0x200, 0xB2));
    cut.raw_size = 0x10000;
    plan.sections.push_back(cut);
    // Raw data pointer past the end of the file: nothing is copied.
    PeSection beyond;
    beyond.virtual_address = 0x8000;
    beyond.raw_pointer = 0x7FFFFFF0;
    beyond.raw_size = 0x100;
    plan.sections.push_back(beyond);
    // Virtual address at the end of the image: skipped.
    plan.sections.push_back(section(0x590000, 0x4200, filled(0x10, 0xC3)));
    // Sections copy in table order: a later one overwrites an earlier one.
    plan.sections.push_back(section(0x2100, 0x4300, filled(0x10, 0xD4)));
    const auto file = build_pe(plan);

    std::vector<std::uint8_t> image;
    std::string error;
    ASSERT_TRUE(exe_image_map_pe(file, image, &error)) << error;
    ASSERT_EQ(image.size(), 0x590000u);
    EXPECT_EQ(image[0x58F000], 0xA1);
    EXPECT_EQ(image[0x58FFFF], 0xA1);
    EXPECT_EQ(image[0x2000], 0xB2);
    EXPECT_EQ(image[0x20FF], 0xB2);
    EXPECT_EQ(image[0x2100], 0xD4);
    EXPECT_EQ(image[0x210F], 0xD4);
    EXPECT_EQ(image[0x2110], 0xB2);
    // The cut section ends where the file ends (0x4000 + 0x300 bytes of file
    // after its pointer, the last 0x100 of them the later sections' bytes).
    const std::uint64_t file_left = file.size() - 0x4000;
    EXPECT_EQ(image[0x2000 + file_left - 1], file.back());
    EXPECT_EQ(image[0x2000 + file_left], 0);
    EXPECT_EQ(image[0x8000], 0);
    EXPECT_EQ(image[0x1FFF], 0);
}

TEST(ImageMapPe, ClearsTheImportAreaEvenWhenTheFileHasBytesThere) {
    PePlan plan;
    plan.sections.push_back(section(0x195F00, 0x400, filled(0x600, 0xEE)));
    std::vector<std::uint8_t> image;
    ASSERT_TRUE(exe_image_map_pe(build_pe(plan), image, nullptr));
    EXPECT_EQ(image[0x195FFF], 0xEE);
    for (std::size_t i = 0x196000; i < 0x196300; ++i) ASSERT_EQ(image[i], 0) << std::hex << i;
    EXPECT_EQ(image[0x196300], 0xEE);
}

TEST(ImageMapPe, PackedMarkerOnAnotherFileFallsBackToThePlainExecutable) {
    // A plain executable carrying the packer's marker: the unpacker refuses
    // it, and it maps as what it is.
    PePlan plan;
    plan.packed_marker = true;
    plan.sections.push_back(section(0x1000, 0x400, filled(0x20, 0x5A)));
    std::vector<std::uint8_t> image;
    std::string error;
    ASSERT_TRUE(exe_image_map_pe(build_pe(plan), image, &error)) << error;
    EXPECT_EQ(image[0x1000], 0x5A);

    // And one that is no plain executable either gets the plain message.
    plan.size_of_image = 0x1000;
    EXPECT_FALSE(exe_image_map_pe(build_pe(plan), image, &error));
    EXPECT_EQ(error, "not Velora PC Tidewater (VLRPCGTDW.EXE)");
    EXPECT_TRUE(image.empty());
}

}  // namespace

// Dropping the image takes the embedded ranges' view of it away too: no
// range answers for bytes that are gone.
TEST(ImageMapRanges, DroppedImageLeavesNoRangeBehind) {
    {
        velora::test_support::ImageStateScope scope;
        velora::test_support::SyntheticImage image;
        image.put32(0x64DE00, 0x11111111);
        std::string error;
        ASSERT_TRUE(velora::test_support::install_synthetic_image(
            image.bytes, velora::test_support::synthetic_identity(image.bytes), &error))
            << error;
        const velora::platform::EmbeddedExeRange* r = velora::platform::image_range_covering(0x64DE00, 4);
        ASSERT_NE(r, nullptr);
        std::uint32_t word;
        std::memcpy(&word, r->bytes + (0x64DE00 - r->address), 4);
        EXPECT_EQ(word, 0x11111111u);
    }
    EXPECT_EQ(velora::platform::image_range_covering(0x64DE00, 4), nullptr);
}
