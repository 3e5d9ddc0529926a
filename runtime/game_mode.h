// The running race (game mode 16): enter 0x499D90 and control 0x49C840.
#pragma once

namespace velora::platform {

struct NativeRuntimeContext;

bool native_game_mode_init(NativeRuntimeContext& context);
bool native_game_mode_control(NativeRuntimeContext& context);

}  // namespace velora::platform
