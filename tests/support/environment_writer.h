// Course environment files for tests, in the form the course environment
// runtime admits: a u32 size prefix, then the payload. Fog and sun files
// hold three list offsets and three lists of 176-byte entries, each list
// ended by 0xFFFF; the light file holds 44-byte records ended by the key
// -999.9.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace velora::test_support {

struct EnvironmentEntryPlan {
    std::uint16_t i = 0, j = 0;  // the course indices the entry spans
    float start = 0.0f, end = 0.0f;  // every float of the start and end blocks
    std::uint8_t start_byte = 0, end_byte = 0;  // the fog blocks' colour bytes
    std::uint32_t mode = 3;  // the fog blocks' mode word
};

// The lists laid one after another from offset 12; `sun` selects the sun
// entries' 64-byte blocks (at +48 and +112) over the fog entries' blocks
// (at +48 and +76).
std::vector<std::uint8_t> write_environment_lists(const std::array<std::vector<EnvironmentEntryPlan>, 3>& lists,
                                                  bool sun);

struct EnvironmentLightPlan {
    float key = 1.0f;  // -100 marks a record without position
    float x = 0, y = 0, z = 0;
    float range = 100.0f;
    float colour = 0.5f;
    std::array<float, 3> attenuation{1.0f, 0.0f, 0.0f};
};

std::vector<std::uint8_t> write_environment_lights(const std::vector<EnvironmentLightPlan>& lights);

}  // namespace velora::test_support
