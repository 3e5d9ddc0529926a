// A test image whose car models carry recognisable layout records and
// colour lists, a car work and a physical work to build lists from, and a
// matrix stack over its own arena.
#pragma once

#include "bridge/pc_matrix_stack.h"
#include "d3d9/golden_compare.h"
#include "render/pc_vehicle_draw.h"
#include "support/synthetic_image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace velora::test_support {

// Object ids of a filled layout: bank 0x21, the field's offset as index.
inline std::uint32_t layout_object(std::uint32_t model, std::uint32_t offset) {
    // The three parts keep to their own bits: offsets stay below 0x400, so a model up to 63 fits
    // between them and the bank. Model 3 at offset 100 gives 0x210000 | 0xC00 | 0x64 = 0x210C64,
    // which lets a test name the exact field an object was drawn from.
    return 0x210000u | (model << 10) | offset;
}

// Fills every object, switch and position of layout `model`; the raising
// lamp is left out when `raising_lamp` is false.
inline void place_full_layout(SyntheticImage& image, std::uint32_t model, bool raising_lamp) {
    const std::uint32_t r = platform::kVehicleLayouts + platform::kVehicleLayoutBytes * model;
    for (std::uint32_t o : {0u, 4u, 8u, 12u, 16u, 20u, 24u, 40u, 56u, 72u, 96u, 100u, 124u, 128u, 132u})
        image.put32(r + o, layout_object(model, o));
    // 0xFFFFFFFF is the id of an absent object. This has to follow the loop above, which has just
    // written a real id at +100.
    if (!raising_lamp) image.put32(r + 100, 0xFFFFFFFFu);
    const std::uint32_t vectors[] = {28, 44, 60, 76, 104};
    // Components within a vector differ, so swapped axes show in a list: the vector at +60 (k = 2)
    // becomes 0.75, 0.875, 1.0.
    for (std::uint32_t k = 0; k < 5; ++k)
        for (std::uint32_t c = 0; c < 3; ++c)
            image.putf(r + vectors[k] + 4 * c, 0.25f * static_cast<float>(k + 1) + 0.125f * static_cast<float>(c));
    image.putf(r + 88, 0.3f);    // steering wheel tilt
    image.putf(r + 116, 4.0f);   // raise time
    image.putf(r + 120, 1.0f);   // raised angle
    // One 32-byte record a wheel: four object ids, then x, y, z at +16 and the camber at +28. Even
    // wheels lie at negative x, and wheels 0 and 1 at positive z.
    for (std::uint32_t w = 0; w < 4; ++w) {
        const std::uint32_t at = r + 136 + 32 * w;
        for (std::uint32_t o = 0; o < 16; o += 4) image.put32(at + o, layout_object(model, 136 + 32 * w + o));
        image.putf(at + 16, w % 2 == 0 ? -0.75f : 0.75f);
        image.putf(at + 20, 0.3f);
        image.putf(at + 24, w < 2 ? 1.25f : -1.25f);
        image.putf(at + 28, w == 1 ? 0.05f : 0.0f);  // camber on one wheel
    }
    image.put32(platform::kVehicleColourIds + 4 * model, 0x7A0000u + model);
}

// The identity is computed from the bytes as they stand at the call, so every patch to the image
// has to come before it.
inline bool install_image(SyntheticImage& image, std::string* error) {
    return install_synthetic_image(image.bytes, synthetic_identity(image.bytes), error);
}

// The views alias the two vectors: what a builder writes through one is read back from `car` or
// from a later view. Resizing a vector would leave earlier views dangling.
struct CarWork {
    std::vector<std::uint8_t> car = std::vector<std::uint8_t>(4336, 0);
    std::vector<std::uint8_t> physical = std::vector<std::uint8_t>(2304, 0);

    driving::Bytes view() { return driving::Bytes(car.data(), car.size()); }
    driving::Bytes physical_view() { return driving::Bytes(physical.data(), physical.size()); }

    CarWork(std::uint8_t model, std::uint32_t flags) {
        view().put32(4, flags);
        // The race builder takes its colour list index from this byte, not from the layout index
        // it is passed, so tests keep the two equal unless they check the refusal.
        car[17] = model;
        car[18] = 3;
        // A quarter turn about y with the translation (5, 0.5, -2) in elements 12 to 14, so it
        // can't be mistaken for the identity.
        const float body[16] = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 5, 0.5f, -2, 1};
        for (int i = 0; i < 16; ++i) view().putf(240 + 4 * i, body[i]);
        for (int i = 0; i < 4; ++i)
            for (int c = 0; c < 3; ++c) view().putf(304 + 12 * i + 4 * c, 0.5f * static_cast<float>(i) - c);
        auto p16 = [](std::vector<std::uint8_t>& v, std::size_t at, std::int16_t x) {
            v[at] = static_cast<std::uint8_t>(x);
            // Going through uint16_t keeps the sign from being shifted in: -700 is 0xFD44, stored
            // as 44 then FD.
            v[at + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(x) >> 8);
        };
        for (int i = 0; i < 4; ++i) {
            p16(physical, 648 + 244 * i, static_cast<std::int16_t>(1000 * (i + 1)));
            p16(physical, 648 + 244 * i + 2, static_cast<std::int16_t>(i < 2 ? -700 : 0));
            p16(car, 64 + 2 * i, static_cast<std::int16_t>(300 * (i + 1)));
        }
        p16(car, 50, 900);
        p16(car, 356, 4096);
        p16(car, 358, -4096);
        p16(car, 516, 2000);
        view().put32(700, 0xA700);
        view().put32(708, 0xA708);
        view().put32(2920, 0x55);
        // Non-zero keeps the race builder off its faded path; the fade test clears it.
        view().puti(3740, 1);
    }
};

// `stack` points into this object's own vector, so a copy would still use the first one's arena.
// The 4096 bytes hold 64 matrices of 64 bytes, matching the limit.
struct MatrixArena {
    std::vector<std::uint8_t> arena = std::vector<std::uint8_t>(4096, 0);
    driving::PcMatrixStack stack;
    MatrixArena() {
        stack.arena = arena.data();
        stack.size = arena.size();
        stack.limit = 64;
        // Needs the arena set first, since it writes the bottom matrix there.
        driving::pc_matrix_identity(stack);
    }
};

inline std::string format_list(const platform::PcVehicleDrawList& list) {
    std::ostringstream s;
    char line[64];
    for (const platform::PcVehicleDrawCall& c : list) {
        std::snprintf(line, sizeof line, "%06X", c.routine);
        s << line;
        for (std::uint32_t i = 0; i < c.count; ++i) {
            std::snprintf(line, sizeof line, " %X", c.args[i]);
            s << line;
        }
        s << " |";
        // Floats are printed as their bit patterns, so kept lists compare exactly and 0 differs
        // from -0; 5.0 prints as 40A00000.
        for (float f : c.matrix) {
            std::uint32_t b;
            std::memcpy(&b, &f, 4);
            std::snprintf(line, sizeof line, " %08X", b);
            s << line;
        }
        s << '\n';
    }
    return s.str();
}

}  // namespace velora::test_support
