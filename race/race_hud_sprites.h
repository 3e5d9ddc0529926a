// What the native runtime uses of the race HUD and the 2D sprites.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "race/sprite_2d_runtime.h"

namespace velora::platform {

struct NativeRuntimeContext;

class NativeRaceHudRuntime {};

// The 2D sprite runtime of one context. The state comes first, so the
// record's address is the state's.
class NativeSprite2d {
public:
    PcSprite2dState sprite_state;
    // The result of every bank load tried, by bank number; a bank with an
    // entry is never tried again.
    std::map<std::uint32_t, std::string> bank_status;
};

// Created on first use.
NativeRaceHudRuntime& native_race_hud(NativeRuntimeContext& context);
NativeSprite2d& native_sprite2d(NativeRuntimeContext& context);

}  // namespace velora::platform
