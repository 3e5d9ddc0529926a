// A row's writes to a block a native routine keeps in host memory, stated
// from the values its fields should hold after the call: a field that
// already held its value is left out, its write could not show.
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "support/guest_ranges.h"
#include "tests/vehicle/car_blocks.h"

namespace velora::test_vehicle {

struct BlockWrites {
    std::vector<std::uint8_t> before;
    test_support::GuestWrites w;

    explicit BlockWrites(std::vector<std::uint8_t> block) : before(std::move(block)) {}
    BlockWrites& u32(std::uint32_t at, std::uint32_t v) {
        std::uint32_t was;
        std::memcpy(&was, before.data() + at, 4);
        if (was != v) w.u32(at, v);
        return *this;
    }
    BlockWrites& f32(std::uint32_t at, float v) {
        std::uint32_t b;
        std::memcpy(&b, &v, 4);
        return u32(at, b);
    }
    BlockWrites& u16(std::uint32_t at, std::uint16_t v) {
        if (static_cast<std::uint16_t>(before[at] | before[at + 1] << 8) != v) w.u16(at, v);
        return *this;
    }
    BlockWrites& u8(std::uint32_t at, std::uint8_t v) {
        if (before[at] != v) w.u8(at, v);
        return *this;
    }
    std::uint32_t was32(std::uint32_t at) const {
        std::uint32_t v;
        std::memcpy(&v, before.data() + at, 4);
        return v;
    }
    float was_f32(std::uint32_t at) const {
        float v;
        std::memcpy(&v, before.data() + at, 4);
        return v;
    }
    std::uint16_t was16(std::uint32_t at) const { return static_cast<std::uint16_t>(before[at] | before[at + 1] << 8); }
};

// A car's three blocks as they stand before a call: its writes to the car
// work and the physical work are stated, the parameters are only read.
struct CarBlocksDiff {
    test_support::GuestDiff car, phys, params;
    explicit CarBlocksDiff(const CarBlocks& c) : car(c.car, 0), phys(c.phys, 0), params(c.params, 0) {}
    ::testing::AssertionResult wrote(const test_support::GuestWrites& to_car,
                                     const test_support::GuestWrites& to_phys = {}) const {
        ::testing::AssertionResult r = car.wrote(to_car);
        if (r) r = phys.wrote(to_phys);
        if (r) r = params.wrote({});
        return r;
    }
};

}  // namespace velora::test_vehicle
