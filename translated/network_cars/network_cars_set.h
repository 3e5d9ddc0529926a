// The network-car translation set: the routines that run the cars of LAN
// opponents, and the code-data lines they read.
#pragma once

#include "bridge/translated_bridge.h"

namespace velora::platform {

// Ascending, ended by a null routine.
extern const TranslatedFunction network_cars_functions[];
// Whether the set holds a routine at that address.
bool network_cars_translated(std::uint32_t x86);
// The set reads the 256 bytes at 0x4F76D0 of the image as data; ended by
// length 0.
extern const TranslatedCodeData network_cars_code_data[];

}  // namespace velora::platform
