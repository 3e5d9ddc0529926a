// The route map: the stage positions passed so far and the current one,
// drawn over the map's background.
#include <cstring>

#include "hud/navi_display.h"

namespace velora::platform {

// Nothing is drawn when either opening test fails; otherwise the background goes out first, then
// the current position, then the passed stages.
void route_4b9100(N& n) {
    PcRaceMemory& m = n.m;
    if (m.u8(0x830394) != 0 && m.i32(0x656234) < 60) return;
    if (m.u8(0x836374) != 0 && m.u32(0x780258) != 4) return;
    const std::uint32_t preset = m.u32(0x78024C);
    std::uint32_t background = 0, position = 0, passed = 0;
    if (preset == 2 || preset == 3) {
        background = 0x2C0074, position = 0x2C0073, passed = 0x2C0072;
    } else if (preset <= 4) {
        background = 0x2C0078, position = 0x2C0076, passed = 0x2C0075;
    }
    const std::uint32_t x = m.u32(0x6890D8), y = m.u32(0x6890DC);
    auto emit = [&](std::uint32_t sprite, std::uint32_t layer, std::uint32_t frame) {
        RaceHudDraw r;
        r.kind = 0x429530;
        r.params[0] = sprite;
        r.params[1] = x;
        r.params[2] = y;
        r.params[3] = layer;
        r.params[4] = frame;
        n.emit(r);
    };
    emit(background, 2, 0);
    const std::uint32_t current = m.u32(0x84488C);
    // 0xFFFFFFFF stands for no current stage, so the position sprite is left out and the loop
    // below has nothing but a negative entry to stop it early.
    if (current != 0xFFFFFFFFu) emit(position, 3, current);
    const std::uint32_t entries = preset == 2 || preset == 3 ? 15 : 5;
    // The list ends at its first negative entry or at the current stage. With entries 0, 2, 5 and
    // current 5, the passed sprite is drawn for 0 and 2 and not over the position sprite.
    for (std::uint32_t k = 0; k < entries; ++k) {
        const std::uint32_t entry = m.u32(0x8447AC + 4 * k);
        if (static_cast<std::int32_t>(entry) < 0 || entry == current) break;
        emit(passed, 3, entry);
    }
}

}  // namespace velora::platform
