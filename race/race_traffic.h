// What the native runtime holds of the traffic runtime.
#pragma once

#include <cstdint>

namespace velora::platform {

struct NativeRuntimeContext;

// The traffic runtime; the native runtime reads and writes its course level.
class NativeRaceTraffic {
public:
    std::uint32_t course_level = 0;
};

// Created on first use.
NativeRaceTraffic& native_race_traffic(NativeRuntimeContext& context);

}  // namespace velora::platform
