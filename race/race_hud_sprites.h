// What the native runtime uses of the race HUD and the 2D sprites.
#pragma once

namespace velora::platform {

struct NativeRuntimeContext;

class NativeRaceHudRuntime {};
class NativeSprite2d {};
// Created on first use.
NativeRaceHudRuntime& native_race_hud(NativeRuntimeContext& context);
NativeSprite2d& native_sprite2d(NativeRuntimeContext& context);

}  // namespace velora::platform
