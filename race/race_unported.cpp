// The race modules' entry points that are not built yet. Each answers as an
// unported routine does: a neutral answer.
#include "race/race_hud_sprites.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {

std::uint8_t* native_race_hud_end_word(NativeRuntimeContext&) { return nullptr; }

}  // namespace velora::platform
