// The race HUD's blocks as the Thrill Chase code reaches them from another
// module's guest map: the navigation blocks, the race words the mode reads,
// the robots' blocks and the voice queue, all writable, later ones winning
// over the navigation bytes they cover.
#include <cstdint>

#include "hud/race_hud_runtime.h"
#include "race/race_end.h"
#include "race/race_hud_draws.h"
#include "race/race_hud_sprites.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {

void native_race_hud_map_thrill(NativeRuntimeContext& context, PcRaceMemory& memory) {
    NativeRaceHudRuntime& hud = native_race_hud(context);
    // The first four navigation blocks; the fifth (0x7F9400) is not the mode's.
    for (std::size_t i = 0; i < 4; ++i) {
        const NaviPubGlobals::Block& b = NaviPubGlobals::kBlocks[i];
        memory.map(b.guest, hud.navi.bytes() + b.offset, b.length);
    }
    NativeRaceState& race = context.race;
    memory.map(0x84210C, race.g_84210c.data(), race.g_84210c.size());
    memory.map(0x7F1938, race.g_7f1938.data(), race.g_7f1938.size());
    memory.map(0x7F2428, race.g_7f2428.data(), race.g_7f2428.size());
    memory.map(0x7F8ABC, race.g_7f8abc.data(), race.g_7f8abc.size());
    memory.map(0x655B59, context.start.g_655b59.data(), context.start.g_655b59.size());
    std::array<std::uint8_t, 4>& models = native_race_end(context).word_7d2698;
    memory.map(0x7D2698, models.data(), models.size());
    memory.map(0x84DEF8, race.g_84def8.data(), race.g_84def8.size());
    // The robots' own vectors, never a copy.
    PcRaceRobotState& robot = race.robots.robot;
    memory.map(PcRaceRobotState::kGlobals, robot.globals.data(), robot.globals.size());
    memory.map(PcRaceRobotState::kWorks, robot.works.data(), robot.works.size());
    memory.map(PcRaceRobotState::kData, robot.data.data(), robot.data.size());
    NaviVoiceQueue& voice = hud.voice;
    memory.map(0x7F1994, reinterpret_cast<std::uint8_t*>(&voice.write), sizeof voice.write);
    memory.map(0x7F1998, voice.entries.data(), voice.entries.size());
    memory.map(0x7F1C64, reinterpret_cast<std::uint8_t*>(&voice.read), sizeof voice.read);
    memory.map(0x7F8B40, reinterpret_cast<std::uint8_t*>(&voice.start), sizeof voice.start);
}

}  // namespace velora::platform
