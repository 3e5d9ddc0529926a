// Compares a drawn RGBA image with one kept in tests/<folder>/golden
// (tests/d3d9/golden when no folder is named). Setting
// VLR_REGEN_GOLDEN to 1 writes the kept image afresh instead; a mismatch
// leaves the drawn image and a difference image (differing pixels white,
// equal ones a dim copy) as PNG files in <build>/golden_diff.
#pragma once

#include "d3d9/pc_png.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace velora::test_support {

// Finds the kept file under VLR_SOURCE_DIR, or under the current directory when that is unset, and
// then either rewrites it or compares with it. The text version below takes the same path but
// reports the first differing line instead of writing pictures. A failed ASSERT leaves only the
// helper it stands in, and a mismatch is a non-fatal failure, so the calling test runs on in both
// cases.
inline void compare_with_golden_image(const std::string& folder_name, const std::string& name,
                                      const std::vector<std::uint8_t>& image, std::uint32_t width,
                                      std::uint32_t height) {
    // The pixel loop and the PNG writer below rely on four bytes for each pixel.
    ASSERT_EQ(image.size(), std::size_t{width} * height * 4);
    const char* source = std::getenv("VLR_SOURCE_DIR");
    const std::filesystem::path path =
        std::filesystem::path(source != nullptr ? source : ".") / "tests" / folder_name / "golden" / (name + ".rgba");
    const char* regen = std::getenv("VLR_REGEN_GOLDEN");
    // Only the exact value 1 rewrites the file; any other value, 0 included, compares as usual.
    if (regen != nullptr && std::string(regen) == "1") {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        ASSERT_TRUE(out.good()) << path;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << "missing " << path << " (VLR_REGEN_GOLDEN=1 writes it)";
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<std::uint8_t> golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (golden == image) return;
    std::size_t differing = 0;
    std::vector<std::uint8_t> diff(image.size(), 0);
    for (std::size_t p = 0; p + 3 < image.size(); p += 4) {
        // The length test comes first so that a kept file shorter than the image is not read past
        // its end; pixels it lacks count as differing.
        const bool same = p + 3 < golden.size() && std::equal(&image[p], &image[p] + 4, &golden[p]);
        differing += same ? 0 : 1;
        // Equal pixels keep a quarter of their brightness, 200 becoming 50, so the white ones
        // stand out.
        for (int c = 0; c < 3; ++c) diff[p + c] = same ? static_cast<std::uint8_t>(golden[p + c] / 4) : 255;
        // Alpha is made opaque so that the picture stays visible; a difference in alpha alone
        // still shows as white.
        diff[p + 3] = 255;
    }
    const char* binary = std::getenv("VLR_BINARY_DIR");
    const std::filesystem::path folder = std::filesystem::path(binary != nullptr ? binary : ".") / "golden_diff";
    std::filesystem::create_directories(folder);
    platform::write_png((folder / (name + "_drawn.png")).string(), image.data(), image.size(), width, height);
    platform::write_png((folder / (name + "_diff.png")).string(), diff.data(), diff.size(), width, height);
    ADD_FAILURE() << name << ": " << differing << " pixels differ; images in " << folder;
}

inline void compare_with_golden_image(const std::string& name, const std::vector<std::uint8_t>& image,
                                      std::uint32_t width, std::uint32_t height) {
    compare_with_golden_image("d3d9", name, image, width, height);
}

// Compares text with tests/<folder>/golden/<name>.txt; VLR_REGEN_GOLDEN=1
// writes it afresh.
inline void compare_with_golden_text(const std::string& folder, const std::string& name, const std::string& text) {
    const char* source = std::getenv("VLR_SOURCE_DIR");
    const std::filesystem::path path =
        std::filesystem::path(source != nullptr ? source : ".") / "tests" / folder / "golden" / (name + ".txt");
    const char* regen = std::getenv("VLR_REGEN_GOLDEN");
    if (regen != nullptr && std::string(regen) == "1") {
        std::filesystem::create_directories(path.parent_path());
        // Binary mode keeps line ends as they are, so the kept bytes equal the text on every
        // platform.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
        ASSERT_TRUE(out.good()) << path;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << "missing " << path << " (VLR_REGEN_GOLDEN=1 writes it)";
    const std::string golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (golden == text) return;
    std::istringstream a(golden), b(text);
    std::string la, lb;
    for (int n = 1;; ++n) {
        const bool ga = static_cast<bool>(std::getline(a, la));
        const bool gb = static_cast<bool>(std::getline(b, lb));
        if (!ga && !gb) break;
        // A side that has ended is shown as <end>, because its string no longer holds a line of
        // its own.
        if (!ga || !gb || la != lb) {
            ADD_FAILURE() << name << " line " << n << "\n kept:  " << (ga ? la : "<end>")
                          << "\n drawn: " << (gb ? lb : "<end>");
            // Stops at the first difference, since one added line would make all the lines after
            // it differ too.
            return;
        }
    }
}

}  // namespace velora::test_support
