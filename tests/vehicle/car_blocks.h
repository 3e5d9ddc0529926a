// A car's three blocks and driving tables in host memory, zero-filled, with
// small setters for the fields the tests place.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "vehicle/driving_steps.h"
#include "vehicle/vehicle_records.h"

namespace velora::test_vehicle {

using driving::Bytes;

// The vectors own the bytes; every accessor returns a view that points into them, so a write
// through a view changes the block, and a view must not outlive its CarBlocks or a resize of the
// vector behind it.
struct CarBlocks {
    std::vector<std::uint8_t> car = std::vector<std::uint8_t>(driving::kCarWorkBytes);
    std::vector<std::uint8_t> phys = std::vector<std::uint8_t>(driving::kPhysicalWorkBytes);
    std::vector<std::uint8_t> params = std::vector<std::uint8_t>(driving::kParameterBytes);
    std::vector<std::uint8_t> torque0 = std::vector<std::uint8_t>(648);
    std::vector<std::uint8_t> torque1 = std::vector<std::uint8_t>(648);
    std::vector<std::uint8_t> brake = std::vector<std::uint8_t>(1024);

    Bytes cw() { return Bytes(car.data(), car.size()); }
    Bytes pw() { return Bytes(phys.data(), phys.size()); }
    Bytes pv() { return Bytes(params.data(), params.size()); }
    // Wheel records lie back to back from kWheelsOffset, record i starting kWheelBytes * i further
    // on. The index is not checked here, and a negative one becomes a huge offset through the
    // cast.
    Bytes wheel(int i) {
        return Bytes(phys.data() + driving::kWheelsOffset + driving::kWheelBytes * static_cast<std::size_t>(i),
                     driving::kWheelBytes);
    }
    driving::Tables tables() {
        return {{Bytes(torque0.data(), torque0.size()), Bytes(torque1.data(), torque1.size()),
                 Bytes(brake.data(), brake.size())}};
    }
    void row(std::size_t r, float v) { pv().putf(driving::param_row(r), v); }
    void vec(Bytes view, std::size_t offset, float x, float y, float z) {
        view.putf(offset, x);
        view.putf(offset + 4, y);
        view.putf(offset + 8, z);
    }
    // Writes only the diagonal, at byte offsets 0, 20, 40 and 60 of the matrix; the other elements
    // are left as they are, so the result is an identity only over a block that is still zero
    // there.
    void identity_body() {
        for (int i = 0; i < 4; ++i) pw().putf(driving::phys::body_matrix + 20 * static_cast<std::size_t>(i), 1.0f);
    }
};

// The suspension tuning both of the game's callers pass.
inline constexpr driving::SuspensionTuning kGameSuspension{5.0f,  60.2f,       6.6666665f, 0.4f,
                                                           -33.0f, 0.17453293f, 0.10197162f};

// Copies the bit pattern, so 1.0f gives 0x3F800000 and 0.0f differs from -0.0f, which a float
// comparison would call equal.
inline std::uint32_t bits(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}
inline float from_bits(std::uint32_t b) {
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}

}  // namespace velora::test_vehicle
