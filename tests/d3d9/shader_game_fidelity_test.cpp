// The blobs of the player's own executable, when VLR_TEST_GAME_ROOT names an
// installation. The identity table ships unfilled, so no real image installs
// here: the executable is read without the identity check (unpacked with its
// own checksum as the accepted one, or mapped as a plain executable), only
// for this suite. Every blob's version token must stand at its address, all
// 177 bodies must decode, and the short blobs must give their rows.
#include "d3d9/pc_shader.h"
#include "install/directories.h"
#include "install/exe_image.h"
#include "install/pecompact.h"
#include "shader_summaries.h"
#include "support/installed_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

using namespace velora::platform;

std::uint32_t image_word(const std::vector<std::uint8_t>& image, std::uint32_t address) {
    const std::size_t at = address - kExeImageBase;
    return std::uint32_t{image[at]} | (std::uint32_t{image[at + 1]} << 8) | (std::uint32_t{image[at + 2]} << 16) |
           (std::uint32_t{image[at + 3]} << 24);
}


TEST(ShaderGameFidelity, BlobsOfTheInstalledExecutable) {
    const char* root = std::getenv("VLR_TEST_GAME_ROOT");
    if (root == nullptr || root[0] == '\0') GTEST_SKIP() << "VLR_TEST_GAME_ROOT is not set: no game installation to read";

    std::vector<std::uint8_t> image;
    std::string why;
    ASSERT_TRUE(velora::test_support::read_installed_image(root, image, why)) << why;
    ASSERT_EQ(image.size(), kExeImageSize);

    for (const PcShaderBlob& blob : PcShaderBlobs) {
        EXPECT_EQ(image_word(image, blob.address), blob.version) << pc_shader_blob_name(blob);
        for (std::uint32_t i = 0; i < blob.count; ++i)
            PcShaderBlobTokens[blob.offset + i] = image_word(image, blob.address + 4 + 4 * i);
    }
    ::testing::internal::CaptureStderr();
    const std::uint32_t refused = pc_shader_decode_blobs(true);
    const std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(refused, 0u) << report;

    velora::test_support::shader_summaries::expect_vertex_rows();
    velora::test_support::shader_summaries::expect_pixel_rows();

    // Each blob alone is a shader of its family.
    for (const PcShaderBlob& blob : PcShaderBlobs) {
        if (blob.count == 0) continue;
        std::vector<std::uint32_t> tokens{blob.version};
        tokens.insert(tokens.end(), PcShaderBlobTokens.begin() + blob.offset,
                      PcShaderBlobTokens.begin() + blob.offset + blob.count);
        tokens.push_back(kPcShaderEnd);
        PcShaderProgram p;
        EXPECT_TRUE(pc_shader_split(tokens.data(), p)) << pc_shader_blob_name(blob);
    }
}

}  // namespace
