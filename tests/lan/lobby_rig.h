// What the session and lobby tests share: the module started over an image
// whose lobby class tables point at the native rows, the in-memory LAN at
// 10.0.0.1 (or the back end a child's VLR_NET_VLAN names), and a few
// readers of the lobby's globals.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "lan_rig.h"
#include "support/lan_lobby_image.h"
#include "support/memory_lan.h"

namespace lan_test {

inline constexpr u32 kLobby = 0x988DC8;
inline constexpr u32 kLanSession = 0x98A650;
inline constexpr u32 kSearch = 0x988E8C;
inline constexpr u32 kJoin = 0x988EB4;
inline constexpr u32 kPlayerRecords = 0x7D6958;

// Installs the lobby image (when no image is installed yet) and runs the
// first tick over `platform`.
inline velora::platform::lan::State& lobby_started(velora::platform::PcNetworkPlatform platform) {
    if (velora::platform::EmbeddedExeRanges[0].bytes == nullptr) {
        const velora::test_support::SyntheticImage image = velora::test_support::lobby_image();
        std::string error;
        EXPECT_TRUE(velora::test_support::install_synthetic_image(
            image.bytes, velora::test_support::synthetic_identity(image.bytes), &error))
            << error;
    }
    velora::platform::native_network_set_platform(std::move(platform));
    return started();
}

inline bool tick() { return velora::platform::native_network_tick_454670(context()); }

inline std::string guest_text(const velora::platform::PcRaceMemory& m, u32 at, u32 room) {
    std::string s;
    for (u32 i = 0; i < room && m.u8(at + i) != 0; ++i) s.push_back(static_cast<char>(m.u8(at + i)));
    return s;
}

}  // namespace lan_test
