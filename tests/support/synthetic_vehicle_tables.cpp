// The vehicle tables of every default synthetic image: the 30 model-record
// pointers at 0x5B2F68 to consecutive 296-byte layout records from
// 0x5B0CB8 (objects and shadow switches -1, the four wheel positions at
// +152 + 32 k), the 68-byte constructor records at 0x65050C and the 60-byte
// collision records at 0x5E8A88, all patterned by model.
#include "tests/support/synthetic_image.h"

namespace velora::test_support {

namespace {

constexpr std::uint32_t kPointers = 0x5B2F68;
constexpr std::uint32_t kLayouts = 0x5B0CB8;
constexpr std::uint32_t kLayoutBytes = 296;
constexpr std::uint32_t kConstructor = 0x65050C;
constexpr std::uint32_t kCollision = 0x5E8A88;

void place_vehicle_tables(SyntheticImage& image) {
    // Object fields and shadow switches of a layout record, and the object
    // fields of each wheel record.
    const std::uint32_t objects[] = {0, 4, 8, 12, 16, 20, 24, 40, 56, 72, 96, 100, 124, 128, 132};
    for (std::uint32_t m = 0; m < 30; ++m) {
        const std::uint32_t record = kLayouts + kLayoutBytes * m;
        image.put32(kPointers + 4 * m, record);
        for (std::uint32_t o : objects) image.put32(record + o, 0xFFFFFFFFu);
        for (std::uint32_t k = 0; k < 4; ++k) {
            const std::uint32_t wheel = record + 136 + 32 * k;
            for (std::uint32_t o = 0; o < 16; o += 4) image.put32(wheel + o, 0xFFFFFFFFu);
            image.putf(wheel + 16, k % 2 == 0 ? -0.8f : 0.8f);
            image.putf(wheel + 20, 0.3f + 0.001f * static_cast<float>(m));
            image.putf(wheel + 24, k < 2 ? 1.3f : -1.3f);
        }
        std::uint8_t* c = image.at(kConstructor + 68 * m, 68);
        for (std::uint32_t b = 0; b < 68; ++b) c[b] = static_cast<std::uint8_t>(m * 13 + b);
        image.putf(kConstructor + 68 * m + 16, 2.0f + static_cast<float>(m));
        std::uint8_t* x = image.at(kCollision + 60 * m, 60);
        for (std::uint32_t b = 0; b < 60; ++b) x[b] = static_cast<std::uint8_t>(m * 7 + b * 3);
    }
}

const SyntheticImagePlacer place_vehicle(place_vehicle_tables);

}  // namespace

}  // namespace velora::test_support
