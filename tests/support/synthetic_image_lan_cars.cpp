// What the LAN cars read of the image and no other table places: the remote
// car correction's relaxation floor and whole-step speed, the racer tags'
// depth factor and tag band, the marker sprites by race record, the event
// kinds' floats (the crash kinds' durations) a peer's event kind picks, the
// start grid by start rank, and the diagnostic and wait lines the guest
// printer is given.
// Chosen values where the user's executable alone holds them.
#include <cstdint>
#include <cstring>

#include "support/synthetic_image.h"

namespace {

void place_lan_cars(velora::test_support::SyntheticImage& image) {
    image.putf(0x5C368C, -0.125f);
    image.putf(0x5C3688, 1.0f);
    image.putf(0x5A4608, -2.0f);
    image.putf(0x62810C, 150.0f);
    for (std::uint32_t r = 0; r < 8; ++r) image.put32(0x5C6FA0 + 4 * r, 0x2C0150 + r);
    // The event kinds' floats are the crash kind table's durations (its
    // entries of 8 bytes from 0x5E08E8): only the durations are placed, the
    // channel words between them stay 0, no curves.
    for (std::uint32_t k = 0; k < 20; ++k) image.putf(0x5E08EC + 8 * k, 0.5f + 0.25f * static_cast<float>(k));
    // Twelve grid places, two abreast, 8 units apart along z.
    for (std::uint32_t rank = 0; rank < 12; ++rank) {
        image.putf(0x5C24D0 + 12 * rank, rank % 2 == 0 ? -4.0f : 4.0f);
        image.putf(0x5C24D0 + 12 * rank + 4, 0.0f);
        image.putf(0x5C24D0 + 12 * rank + 8, -8.0f * static_cast<float>(rank / 2) - 4.0f + (rank % 2 == 0 ? 0.0f : -2.0f));
    }
    // The start of a car that has no grid place.
    image.putf(0x5C2560, 0.0f);
    image.putf(0x5C2564, 0.0f);
    image.putf(0x5C2568, -16.0f);
    const struct {
        std::uint32_t at;
        const char* text;
    } strings[] = {{0x5A9218, "moved car not placed\n"}, {0x5C2420, "waiting for the others\n"}};
    for (const auto& s : strings) image.put(s.at, s.text, static_cast<std::uint32_t>(std::strlen(s.text) + 1));
}

const velora::test_support::SyntheticImagePlacer place_lan_cars_tables(place_lan_cars);

}  // namespace
