// The host's input service: once per game tick the runtime asks for input
// and gets one NativeInputState, built from the pad read hook's snapshot
// after the input replay and the autoplay script have had their say.
#pragma once

#include "app/game_host.h"

namespace velora::runtime {

// `host` is the GameHost; the signature is the runtime's input service.
void input_sample(void* host, platform::NativeInputState& state);

}  // namespace velora::runtime
