// What the LAN race state reads of the image: the status texts and the
// diagnostic and message formats, the progress scales, the race message
// display's fade constants and screen position, and the ratings' grade
// thresholds, expected-score scale and base, tier bounds and factors.
#include <bit>
#include <cstdint>
#include <cstring>

#include "support/synthetic_image.h"

namespace {
namespace lan_race_state_image {

void place_text(velora::test_support::SyntheticImage& image, std::uint32_t at, const char* text) {
    image.put(at, text, static_cast<std::uint32_t>(std::strlen(text) + 1));
}

void place_lan_race_state(velora::test_support::SyntheticImage& image) {
    const struct {
        std::uint32_t at;
        const char* text;
    } texts[] = {
        {0x5A90DC, "Waiting for host"}, {0x5A90F0, "Course busy"},     {0x5A9100, "Settings differ"},
        {0x5A9114, "Group not ready"},  {0x5A9130, "Players missing"}, {0x5A9148, "Versus off"},
        {0x5A915C, "Traffic %d"},       {0x5A916C, "LAN status"},      {0x5A917C, "Press start"},
        {0x5A9194, "Settings differ!"}, {0x5A91B0, "%s %s"},           {0x5A91C0, "entry of %s\n"},
        {0x5A91E4, "slot entry %s\n"},  {0x5A9204, "half overflow\n"}, {0x626468, "%s"},
    };
    for (const auto& t : texts) place_text(image, t.at, t.text);
    image.putf(0x5A9214, 256.0f);
    image.putf(0x628130, 1.0f / 256.0f);
    image.putf(0x5A91B8, 255.0f);
    image.putf(0x5A91BC, 1.0f / 30.0f);
    image.putf(0x628064, 0.5f);
    image.putf(0x62806C, 1.0f);
    image.put32(0x63E0BC, 630);
    image.put32(0x63E0C0, 460);
    for (std::uint32_t g = 0; g < 24; ++g) image.putf(0x5CED30 + 4 * g, 100.0f * static_cast<float>(g + 1));
    image.putf(0x5CEDE0, 1.0f / 400.0f);
    const std::uint64_t ten = std::bit_cast<std::uint64_t>(10.0);
    image.put32(0x5CEDE8, static_cast<std::uint32_t>(ten));
    image.put32(0x5CEDEC, static_cast<std::uint32_t>(ten >> 32));
    image.putf(0x5CEDF0, 2000.0f);
    image.putf(0x5CEDF4, 1000.0f);
    image.putf(0x5B0424, 32.0f);
    image.putf(0x5B4440, 24.0f);
    image.putf(0x5B018C, 16.0f);
}

const velora::test_support::SyntheticImagePlacer place_race_state(place_lan_race_state);

}  // namespace lan_race_state_image
}  // namespace
