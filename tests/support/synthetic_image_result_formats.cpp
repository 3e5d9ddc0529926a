// The formats the race's result displays hand the game's sprintf, at their
// addresses in every default image.
#include <cstring>

#include "support/synthetic_image.h"

namespace velora::test_support {
namespace {

void place_result_formats(SyntheticImage& image) {
    const struct {
        std::uint32_t address;
        const char* text;
    } formats[] = {
        {0x5B0334, "%03d"}, {0x5C20E4, "% 2d'%02d\"%03d"}, {0x5C20F4, "%07d"}, {0x5C2104, "%02d%%"},
        {0x5C210C, "%08d"}, {0x5C2120, "%02d"},             {0x5C212C, "%2d"},  {0x5C2130, "%d"},
        {0x5C21E0, "%-4d"},
    };
    for (const auto& f : formats) image.put(f.address, f.text, static_cast<std::uint32_t>(std::strlen(f.text) + 1));
}

const SyntheticImagePlacer place_formats(place_result_formats);

}  // namespace
}  // namespace velora::test_support
