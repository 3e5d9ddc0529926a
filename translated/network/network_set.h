// The network translation set as native code sees it: its routine table,
// its code-data ranges and its second list, the routines of other modules
// that network code calls (`FrontendCalls`).
#pragma once

#include <cstddef>

#include "bridge/translated_bridge.h"

namespace velora::platform {

// Ascending, ended by a null routine.
extern const TranslatedFunction network_functions[];
// Ascending, ended by length 0.
extern const TranslatedCodeData network_code_data[];
// {address, bytes removed}, ascending, ended by address 0.
extern const TranslatedPops FrontendCalls[];
inline constexpr std::size_t kFrontendCallCount = 59;

// True when `address` is a line of FrontendCalls.
bool network_frontend_call(std::uint32_t address);

}  // namespace velora::platform
