// What the GPU executor's tests share: the executor switch, held for the
// life of a test, and the comparison with the tile executor's image: at
// least 99% of pixels within 2 units in every channel and none beyond 16,
// pixel centres on an edge or a vertex included (the executor covers them
// as the processor does). A failure leaves the drawn and the difference
// pictures in <build>/golden_diff.
#pragma once

#include "d3d9/pc_png.h"
#include "metal/metal_api.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace velora::test_support::gpu {

// The variable belongs to the whole process, so switches must not overlap across threads. Nested
// ones unwind correctly, since each puts back the value it found.
class ExecutorSwitch {
public:
    explicit ExecutorSwitch(const char* value) {
        // Copied into a string at once, because the pointer from getenv may no longer be valid
        // after setenv changes the variable.
        if (const char* old = std::getenv("VLR_MAC_EXECUTOR")) saved_ = old;
        setenv("VLR_MAC_EXECUTOR", value, 1);
    }
    ~ExecutorSwitch() {
        // A variable that was unset is removed again, not left as an empty string, which getenv
        // would report as set.
        if (saved_) setenv("VLR_MAC_EXECUTOR", saved_->c_str(), 1);
        else unsetenv("VLR_MAC_EXECUTOR");
    }
    ExecutorSwitch(const ExecutorSwitch&) = delete;
    ExecutorSwitch& operator=(const ExecutorSwitch&) = delete;

private:
    std::optional<std::string> saved_;
};

// CI installs Mesa: a missing context is a failure, not a skip.
inline void require_gpu() {
    // A fatal assertion returns from this helper only; the calling test body goes on to its next
    // statement.
    std::string why;
    ASSERT_TRUE(metal::Device::gpu_available(&why)) << "no OpenGL 3.3 context: " << why;
}

// A file that can't be opened records a failure and yields an empty image, which expect_close then
// rejects by its size check.
inline std::vector<std::uint8_t> kept_image(const std::string& name) {
    const char* source = std::getenv("VLR_SOURCE_DIR");
    const std::filesystem::path path =
        std::filesystem::path(source != nullptr ? source : ".") / "tests" / "mac" / "golden" / (name + ".rgba");
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << "missing " << path;
    return {(std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()};
}

struct Closeness {
    std::size_t pixels = 0, within_two = 0, beyond_sixteen = 0;
    int worst = 0;
};

inline Closeness compare(const std::vector<std::uint8_t>& expected, const std::vector<std::uint8_t>& drawn,
                         std::vector<std::uint8_t>* diff = nullptr) {
    Closeness c;
    // Whole pixels of the shorter image, so unequal sizes never read past an end.
    c.pixels = std::min(expected.size(), drawn.size()) / 4;
    if (diff != nullptr) diff->assign(drawn.size(), 0);
    for (std::size_t p = 0; p < c.pixels; ++p) {
        int worst = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const int a = expected[4 * p + k], b = drawn[4 * p + k];
            worst = std::max(worst, a > b ? a - b : b - a);
        }
        // A pixel is judged by its worst channel, alpha included. A difference of 2 is still
        // within and 16 is not yet beyond, so 3 to 16 raises neither count.
        c.within_two += worst <= 2 ? 1 : 0;
        c.beyond_sixteen += worst > 16 ? 1 : 0;
        c.worst = std::max(c.worst, worst);
        if (diff != nullptr) {
            // Differences are magnified 16 times: 3 shows as grey 48, and 16 or more as white.
            // Pixels within 2 show the expected image at a quarter of its brightness, so the
            // differences can be located in the picture.
            const auto v = static_cast<std::uint8_t>(std::min(255, worst * 16));
            for (std::size_t k = 0; k < 3; ++k)
                (*diff)[4 * p + k] = worst <= 2 ? static_cast<std::uint8_t>(expected[4 * p + k] / 4) : v;
            (*diff)[4 * p + 3] = 255;
        }
    }
    return c;
}

inline void expect_close(const std::string& name, const std::vector<std::uint8_t>& expected,
                         const std::vector<std::uint8_t>& drawn, std::uint32_t width, std::uint32_t height) {
    ASSERT_EQ(expected.size(), drawn.size()) << name;
    ASSERT_EQ(drawn.size(), std::size_t{width} * height * 4) << name;
    std::vector<std::uint8_t> diff;
    const Closeness c = compare(expected, drawn, &diff);
    // Multiplied out to stay in integers: of 307200 pixels, 640 by 480, at most 3072 may differ by
    // more than 2. A single pixel beyond 16 fails the image whatever the share.
    const bool ok = c.within_two * 100 >= c.pixels * 99 && c.beyond_sixteen == 0;
    if (ok) return;
    const char* binary = std::getenv("VLR_BINARY_DIR");
    const std::filesystem::path folder = std::filesystem::path(binary != nullptr ? binary : ".") / "golden_diff";
    std::filesystem::create_directories(folder);
    platform::write_png((folder / (name + "_gpu_drawn.png")).string(), drawn.data(), drawn.size(), width, height);
    platform::write_png((folder / (name + "_gpu_diff.png")).string(), diff.data(), diff.size(), width, height);
    std::string far;
    // Names the first eight pixels beyond 16 in row order. The list stays empty when only the 99%
    // share was missed.
    for (std::size_t p = 0, listed = 0; p < c.pixels && listed < 8; ++p) {
        int worst = 0;
        for (std::size_t k = 0; k < 4; ++k) worst = std::max(worst, std::abs(int{expected[4 * p + k]} - drawn[4 * p + k]));
        if (worst <= 16) continue;
        ++listed;
        far += " (" + std::to_string(p % width) + ", " + std::to_string(p / width) + ")";
        for (const auto* image : {&drawn, &expected}) {
            far += image == &drawn ? " drawn" : " kept";
            for (std::size_t k = 0; k < 4; ++k) far += " " + std::to_string((*image)[4 * p + k]);
        }
    }
    ADD_FAILURE() << name << ": " << c.within_two << " of " << c.pixels << " pixels within 2, " << c.beyond_sixteen
                  << " beyond 16 (worst " << c.worst << "); pictures in " << folder << ";" << far;
}

}  // namespace velora::test_support::gpu
