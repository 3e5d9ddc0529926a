// The goal and race-start camera scripts of every default synthetic image:
// each of the 36 entries of the script table (0x653788) points to one
// script at the end of the image's writable block from 0x651758, a single
// record that ends the override at once (opcode 30 at frame 0) and the
// record that ends the walk. So a synthetic race's start camera runs its
// one frame and hands the camera back.
#include "tests/support/synthetic_image.h"

namespace velora::test_support {

namespace {

constexpr std::uint32_t kScript = 0x651758 + 8240 - 88;

void place_goal_scripts(SyntheticImage& image) {
    for (std::uint32_t s = 0; s < 36; ++s) image.put32(0x653788 + 4 * s, kScript);
    image.put32(kScript, 30);
    image.put32(kScript + 44, 31);
    image.put32(kScript + 44 + 36, 0x8000);
}

const SyntheticImagePlacer place_scripts(place_goal_scripts);

}  // namespace

}  // namespace velora::test_support
