// Accessors of the race modules' runtimes held in the context: each creates
// its runtime on first use and hands back the same one afterwards. The race
// area's, which also installs its manager hook, lives with the race area, and
// the race end's with the race end, and the race HUD's with the HUD.
#include "race/race_ghosts.h"
#include "race/race_hud_sprites.h"
#include "race/race_traffic.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {

NativeSprite2d& native_sprite2d(NativeRuntimeContext& context) { return native_runtime_state(context.sprite2d); }
NativeGhostRuntime& native_race_ghosts(NativeRuntimeContext& context) { return native_runtime_state(context.ghosts); }
NativeRaceTraffic& native_race_traffic(NativeRuntimeContext& context) { return native_runtime_state(context.traffic); }

}  // namespace velora::platform
