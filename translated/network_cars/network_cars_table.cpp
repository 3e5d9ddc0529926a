// The network-car set's tables. No routine of the set is written yet: the
// table holds only its end mark, so every call leaves the set.
#include "bridge/translated_bridge.h"
#include "translated/network_cars/network_cars_set.h"

namespace velora::platform {

const TranslatedFunction network_cars_functions[] = {{0, nullptr}};

const TranslatedCodeData network_cars_code_data[] = {{0x4F76D0, 256, nullptr}, {0, 0, nullptr}};

bool network_cars_translated(std::uint32_t x86) { return translated_find(network_cars_functions, x86) != nullptr; }

}  // namespace velora::platform
