// The network-car set's tables. No routine of the set is written yet: the
// table holds only its end mark, so every call leaves the set.
#include <algorithm>
#include <iterator>

#include "translated/network_cars/network_cars_set.h"

namespace velora::platform {

const TranslatedFunction network_cars_functions[] = {{0, nullptr}};

const TranslatedCodeData network_cars_code_data[] = {{0x4F76D0, 256, nullptr}, {0, 0, nullptr}};

bool network_cars_translated(std::uint32_t x86) {
    // The table is ascending: a car's every frame asks, so it is searched,
    // not walked.
    const TranslatedFunction* first = network_cars_functions;
    const TranslatedFunction* end = first + (std::size(network_cars_functions) - 1);
    const TranslatedFunction* at =
        std::lower_bound(first, end, x86, [](const TranslatedFunction& f, std::uint32_t a) { return f.x86 < a; });
    return at != end && at->x86 == x86;
}

}  // namespace velora::platform
