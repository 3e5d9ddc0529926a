#include "network/pc_network.h"

#include "runtime/service_hole.h"

namespace velora::platform {

// Not built yet: reported once, nothing done.
void reset_listeners_453c40(std::uint32_t) { driving::service_hole("reset_listeners_453c40", "native rewrite"); }

void close_490530(std::uint32_t, std::uint32_t) { driving::service_hole("close_490530", "native rewrite"); }

}  // namespace velora::platform
