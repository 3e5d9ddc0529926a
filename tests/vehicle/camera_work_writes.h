// A camera block's whole difference over one camera call (the camera work,
// or the car work the call reads). The row states every field it can name
// from its own constants or results; a field whose values only the
// routine's own rotations, look-at, blend or inverse would give is named
// as a range the call must write, and may change only there.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "support/guest_ranges.h"

namespace velora::test_vehicle {

class CameraWorkDiff {
public:
    // Over the camera work as it stands now; its buffer must not move.
    explicit CameraWorkDiff(const std::vector<std::uint8_t>& work)
        : diff_(std::span<const std::uint8_t>(work.data(), work.size()), 0) {}

    // The call's difference is `stated` plus writes inside the `derived`
    // ranges {offset, bytes}, each of which must have changed (unless
    // `may_stay`: a frame whose blend leaves a range as it was).
    ::testing::AssertionResult wrote(const test_support::GuestWrites& stated,
                                     const std::vector<std::pair<std::uint32_t, std::uint32_t>>& derived = {},
                                     bool may_stay = false) const {
        test_support::GuestWrites all = stated;
        const auto changed = diff_.changed();
        for (const auto& [at, n] : derived) {
            bool any = false;
            for (std::uint32_t k = 0; k < n; ++k)
                if (const auto c = changed.find(at + k); c != changed.end()) {
                    all.u8(at + k, c->second);
                    any = true;
                }
            if (!any && !may_stay) {
                char where[16];
                std::snprintf(where, sizeof where, "+0x%X", at);
                return ::testing::AssertionFailure() << "the derived range at " << where << " was not written";
            }
        }
        return diff_.wrote(all);
    }
private:
    test_support::GuestDiff diff_;
};

// A 64-byte matrix as a camera work holds it.
inline std::vector<std::uint8_t> matrix_bytes(const std::array<float, 16>& m) {
    std::vector<std::uint8_t> b(64);
    std::memcpy(b.data(), m.data(), 64);
    return b;
}

}  // namespace velora::test_vehicle
