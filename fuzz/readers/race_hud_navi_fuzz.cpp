// NAVI_PUB init, a control tick and the sector banners over a guest map
// whose navigation blocks, race blocks and executable tables all come from
// the input. Only fault words or the standard exceptions the HUD runtime
// catches may come out; the loops end where the map does.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "hud/navi_pub.h"
#include "race/sprani_draw.h"

namespace {

using namespace velora::platform;

struct Block {
    std::uint32_t guest, length;
};
// The race blocks the navigation code reads besides its own.
constexpr Block kRace[] = {
    {0x5C6C00, 1216},  {0x635F00, 0x100}, {0x656200, 0x100}, {0x680A00, 0x100},  {0x755100, 0x100},
    {0x780000, 0x400}, {0x799B00, 0x4A00}, {0x79FB00, 0x200}, {0x7C2400, 0x100},  {0x7D2D00, 0xD00},
    {0x7DE700, 0x100}, {0x7DF100, 0x100}, {0x80FB00, 0x1000}, {0x813700, 0x100},  {0x830300, 0x100},
    {0x836100, 0x300}, {0x956B00, 0x100}, {0x900000, 0x4000}, {0xA00000, 0x4000},
};

// Fills `out` from the input as far as it goes; the rest stays zero.
void take(const std::uint8_t*& data, std::size_t& size, std::uint8_t* out, std::size_t length) {
    const std::size_t n = std::min(size, length);
    if (n != 0) std::memcpy(out, data, n);
    data += n;
    size -= n;
}

// The copied executable tables are the program's own storage; the input
// stands in for an installed image here.
template <std::size_t N>
void table(const std::uint8_t*& data, std::size_t& size, const std::array<std::uint8_t, N>& copy) {
    auto& writable = const_cast<std::array<std::uint8_t, N>&>(copy);
    writable.fill(0);
    take(data, size, writable.data(), N);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The tables first, so short inputs still reach the blocks' zeros.
    table(data, size, NaviExeTables::kinds_45dccc());
    table(data, size, NaviExeTables::labels_5b3c34());
    table(data, size, NaviExeTables::quests_5a94d8());
    table(data, size, NaviExeTables::quests_5ac818());

    auto globals = std::make_unique<NaviPubGlobals>();
    take(data, size, globals->bytes(), NaviPubGlobals::kBytes);
    PcRaceMemory memory;
    globals->map(memory);
    std::vector<std::vector<std::uint8_t>> owned;
    for (const Block& b : kRace) {
        owned.emplace_back(b.length, 0);
        take(data, size, owned.back().data(), b.length);
        memory.map(b.guest, owned.back().data(), b.length);
    }

    std::vector<RaceHudDraw> draws;
    std::vector<std::uint32_t> sounds;
    SpraniGlobals sprani;
    NaviPubServices s;
    s.memory = &memory;
    s.draws = &draws;
    s.sounds = &sounds;
    s.sprani_globals = &sprani;
    s.call = [](void*, unsigned) { return true; };
    s.rank = [](void*, std::uint8_t car, unsigned& rank) {
        rank = car;
        return (car & 1) == 0;
    };
    try {
        navi_pub_init_4bc9e0(s);
        s.missing = 0;
        navi_pub_control_4bcc40(s);
        s.missing = 0;
        navi_sector_banners_4bea50(s);
    } catch (const std::exception&) {
        // The runtime notes these and goes on.
    }
    return 0;
}
