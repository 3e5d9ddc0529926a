// The grade of a Thrill Chase request, as its end and the pass results
// take it: the score's grade (1 to 7 by its bounds) capped by the mishap
// counters (7 less 2, 3 and 4 for the first three), never below 0.
#pragma once

#include <cstdint>

namespace velora::platform::traffic_module::thrill {

std::int16_t request_grade(std::int32_t score, bool mishap_a, bool mishap_b, bool mishap_c);

}  // namespace velora::platform::traffic_module::thrill
