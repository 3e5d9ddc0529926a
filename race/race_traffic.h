// What the native runtime holds of the traffic runtime.
#pragma once

namespace velora::platform {

struct NativeRuntimeContext;

class NativeRaceTraffic;
// Created on first use.
NativeRaceTraffic& native_race_traffic(NativeRuntimeContext& context);

}  // namespace velora::platform
