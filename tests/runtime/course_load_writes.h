// The matrices a course load leaves in the guest's course block, as the
// course rows state them.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "support/guest_ranges.h"

namespace velora::test {

// Both identities (0x7D2DA0, 0x7D3130) and the placement (0x7D3190): an
// identity whose row 3 is the position (x, 0, 0).
inline velora::test_support::GuestWrites& course_matrices(velora::test_support::GuestWrites& w, float x) {
    std::vector<std::uint8_t> identity(64, 0);
    const float one = 1.0f;
    for (int k = 0; k < 4; ++k) std::memcpy(identity.data() + 20 * k, &one, 4);
    std::vector<std::uint8_t> placement = identity;
    std::memcpy(placement.data() + 48, &x, 4);
    return w.bytes(0x7D2DA0, identity).bytes(0x7D3130, identity).bytes(0x7D3190, placement);
}

}  // namespace velora::test
