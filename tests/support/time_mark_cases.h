// The race area's time-mark cues (0x44BC60) as a case table: the time
// value and the sounds it requests in order. The race area service's row
// and the bulk set's translation each run it.
#pragma once

#include <cstdint>
#include <vector>

namespace velora::test_support {

struct TimeMarkCase {
    std::int32_t value;
    std::vector<std::uint32_t> sounds;
};

inline const std::vector<TimeMarkCase>& time_mark_cases() {
    static const std::vector<TimeMarkCase> cases = {
        {300, {136}},  {320, {135}},  {0, {136, 135}}, {200, {136}}, {340, {}},   {400, {}},
        {480, {}},     {-100, {136}}, {-160, {135}},   {-320, {135}}, {7, {}},    {339, {}},
    };
    return cases;
}

}  // namespace velora::test_support
