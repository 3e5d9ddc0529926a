// The race HUD's blocks in another module's map for the Thrill Chase code:
// each mapping lands on its owner's storage, the later ones over the
// navigation bytes they cover.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "bridge/bytes.h"
#include "bridge/pc_race_memory.h"
#include "hud/race_hud_runtime.h"
#include "race/race_end.h"
#include "race/race_hud_draws.h"
#include "race/race_hud_sprites.h"
#include "runtime/native_runtime_context.h"

namespace {

using namespace velora::platform;
using u32 = std::uint32_t;

// Each row writes through the guest map and reads the owner's host bytes directly, so a mapping
// backed by a copy or by the wrong offset fails even if the map reads back its own write.
TEST(RaceHudThrillMap, EachBlockIsItsOwnersStorage) {
    auto context = std::make_unique<NativeRuntimeContext>();
    PcRaceMemory memory;
    // The map is built while the context has no HUD runtime yet. The host pointers below come from
    // the runtime fetched afterwards, so they match only if both calls use the same one.
    native_race_hud_map_thrill(*context, memory);
    NativeRaceHudRuntime& hud = native_race_hud(*context);
    const auto word = [](const std::uint8_t* p) { return velora::driving::Bytes::load32(p); };
    struct Case {
        const char* what;
        u32 guest;
        const std::uint8_t* host;
    };
    NativeRaceState& race = context->race;
    PcRaceRobotState& robot = race.robots.robot;
    // The navigation blocks lie back to back in the host bytes though far apart in guest memory:
    // 0x2200 bytes, then 0x800, puts the third at 0x2A00, and its 0x1100 bytes put the fourth at
    // 0x3B00.
    const Case cases[] = {
        {"navigation block 0x842800", 0x842800, hud.navi.bytes()},
        {"its last word", 0x8449FC, hud.navi.bytes() + 0x21FC},
        {"the executable's block 0x688B00", 0x688B00, hud.navi.bytes() + 0x2200},
        {"navigation block 0x7F1900", 0x7F1900, hud.navi.bytes() + 0x2A00},
        {"navigation block 0x7F8980", 0x7F8980, hud.navi.bytes() + 0x3B00},
        {"race clock block", 0x842110, race.g_84210c.data() + 4},
        {"current car record index", 0x7F1938, race.g_7f1938.data()},
        {"Thrill Chase mode word", 0x7F2428, race.g_7f2428.data()},
        {"word 0x7F8ABC", 0x7F8ABC, race.g_7f8abc.data()},
        {"race end's model word", 0x7D2698, native_race_end(*context).word_7d2698.data()},
        {"block 0x84DEF8", 0x84DF3C, race.g_84def8.data() + 0x44},
        {"robot globals", 0x82F0F0 + 0xA1C, robot.globals.data() + 0xA1C},
        {"robot works", 0x7A01E0, robot.works.data()},
        {"robots data", 0x654568 + 0x45C, robot.data.data() + 0x45C},
        {"voice write index", 0x7F1994, reinterpret_cast<std::uint8_t*>(&hud.voice.write)},
        {"voice entries", 0x7F1998 + 92, hud.voice.entries.data() + 92},
        {"voice read index", 0x7F1C64, reinterpret_cast<std::uint8_t*>(&hud.voice.read)},
        {"voice start time", 0x7F8B40, reinterpret_cast<std::uint8_t*>(&hud.voice.start)},
    };
    // Raised before each write, so the first row stores 0x11223345. No row can pass on zeroed
    // storage or on a value left by an earlier one.
    u32 value = 0x11223344;
    for (const Case& c : cases) {
        // The row for 0x7F2428 falls 0xB28 bytes into navigation block 0x7F1900. Its write must
        // reach only the race word, since the check after the loop expects the navigation bytes
        // beneath to be still zero.
        memory.put32(c.guest, ++value);
        EXPECT_EQ(word(c.host), value) << c.what;
    }
    memory.put8(0x655B59, 0x5A);
    EXPECT_EQ(context->start.g_655b59[0], 0x5A);
    // The context's words win over the navigation bytes below them.
    EXPECT_EQ(word(hud.navi.bytes() + 0x2A00 + (0x7F2428 - 0x7F1900)), 0u);
    // The fifth navigation block and the bytes past each block are not lent.
    for (u32 past : {0x7F9400u, 0x844A00u, 0x689300u, 0x7F2A00u, 0x7F8D80u, 0x82F0F0u + 2592, 0x7D269Cu})
        EXPECT_EQ(memory.find(past, 1), nullptr) << std::hex << past;
}

}  // namespace
