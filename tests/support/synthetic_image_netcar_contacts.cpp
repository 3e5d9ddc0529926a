// What the network-car set's car contacts read of the image: the contact,
// reaction, exchange and pass constants, the reaction priorities, the
// impact sound ids, the models' collision radii, the closing step, exchange
// factor, reaction code, exchange weight and pair tables (0x6AC898 to
// 0x6AC9B3) and the driven car's trace selection bytes in the code area.
// Chosen values where the user's executable alone holds them.
#include <bit>
#include <cstdint>

#include "support/synthetic_image.h"

namespace {

void place_netcar_contacts(velora::test_support::SyntheticImage& image) {
    const struct {
        std::uint32_t at;
        float v;
    } floats[] = {
        {0x5B440C, 1.0f},   {0x5A29E0, 0.001f}, {0x5A923C, 0.25f},  {0x5B43A4, 0.125f},     {0x5B43EC, 1.5f},
        {0x6280B0, 2.0f},   {0x5C403C, std::bit_cast<float>(0x3F333333u)}, {0x628128, 0.75f}, {0x6282CC, 50.0f},
        {0x628148, 3.0f},   {0x6281F0, std::bit_cast<float>(0x34000000u)}, {0x5C4044, 0.75f}, {0x6280E4, 0.25f},
        {0x5AFD28, 0.5f},   {0x5B0068, 0.875f}, {0x6280C4, -1.0f},  {0x628254, std::bit_cast<float>(0x38C90FDBu)},
        {0x5E0AB8, 0.01f},  {0x59943C, 3.4028235e38f}, {0x5E0AC0, -1000.0f}, {0x628324, 0.5f},
    };
    for (const auto& f : floats) image.putf(f.at, f.v);
    image.put32(0x619A34, 0);
    const double follow_limit = 0.0001;
    image.put(0x6282A8, &follow_limit, 8);
    for (std::uint32_t code = 0; code < 20; ++code) image.put8(0x5E0990 + 12 * code, static_cast<std::uint8_t>(3 * code + 1));
    for (std::uint32_t r = 0; r < 4; ++r)
        for (std::uint32_t c = 0; c < 4; ++c) image.put32(0x5E0A78 + 16 * r + 4 * c, 100 + 10 * r + c);
    for (std::uint32_t model = 0; model < 30; ++model) image.putf(0x650500 + 68 * model + 24, 3.0f);
    // Closing steps in whole units, lower then upper; the second pair for
    // race variants 1 and 3.
    const std::uint32_t steps[4] = {4, 12, 2, 6};
    for (std::uint32_t i = 0; i < 4; ++i) image.put32(0x6AC898 + 4 * i, steps[i]);
    // Exchange factors of the low, middle and high band, then the variants'.
    const float factors[6] = {0.25f, 0.5f, 0.875f, 0.125f, 0.375f, 0.625f};
    for (std::uint32_t i = 0; i < 6; ++i) image.putf(0x6AC8A8 + 4 * i, factors[i]);
    // Reaction codes of a light, medium, hard and grazing contact, each for
    // other kinds and for kinds 0 to 2; code 7 among them.
    const std::uint32_t codes[8] = {3, 4, 5, 6, 7, 8, 9, 10};
    for (std::uint32_t i = 0; i < 8; ++i) image.put32(0x6AC8C0 + 4 * i, codes[i]);
    // Exchange weights: a car with state bit 0, kinds 3 and above, kinds 0 to 2.
    const float weights[3] = {0.5f, 0.25f, 0.75f};
    for (std::uint32_t i = 0; i < 3; ++i) image.putf(0x6AC8E0 + 4 * i, weights[i]);
    // Pair table, first kind's row by the other kind's column: 1/16 steps.
    for (std::uint32_t first = 0; first < 7; ++first)
        for (std::uint32_t other = 0; other < 7; ++other)
            image.putf(0x6AC8F0 + 4 * (other + 7 * first), 0.0625f * static_cast<float>((first + 2 * other) % 9));
    // Crash code 7 hands its trace to the empty display; the others end.
    const std::uint8_t trace[13] = {2, 2, 2, 2, 2, 2, 0, 2, 2, 2, 2, 2, 1};
    image.put(0x4F76D0, trace, sizeof trace);
}

const velora::test_support::SyntheticImagePlacer place_netcar_contacts_tables(place_netcar_contacts);

}  // namespace
