// What this folder's sources share of their own: the guest words several
// of them read and the small helpers they would otherwise each repeat.
// Only the sources of this folder include it.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <stdexcept>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "lan/lan_race.h"
#include "lan/lan_state.h"

namespace velora::platform::lan::lan_local {

// The bits of a float, and the float of a word.
inline std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }
inline float as_float(std::uint32_t bits) { return std::bit_cast<float>(bits); }

// A session's players: its count word held to 0..10, and the i-th entry.
inline std::uint32_t player_count(const PcRaceMemory& m, std::uint32_t session) {
    const std::int32_t n = m.i32(session + 20);
    return n <= 0 ? 0 : n > 10 ? 10 : static_cast<std::uint32_t>(n);
}
using race::player_at;

// Configures and commits a frontend resource (0x465860, 0x465970).
inline void configure(N& n, std::uint32_t resource, std::initializer_list<std::uint32_t> words) {
    n.call_list(0x465860, std::vector<std::uint32_t>(words), resource);
    n.call(0x465970, {}, resource);
}

// The fault of a frontend routine the network screens cannot run.
[[noreturn]] inline void refused(std::uint32_t address) {
    char text[64];
    std::snprintf(text, sizeof text, "network: frontend refused %06X", address);
    throw std::runtime_error(text);
}

// True when the network trace is asked for (VLR_NET_TRACE).
inline bool tracing() { return std::getenv("VLR_NET_TRACE") != nullptr; }

inline constexpr std::uint32_t kChainLimit = 0x100000;
inline constexpr std::uint32_t kCourseKinds = 0x5E3104;
inline constexpr std::uint32_t kCourses = 30;
inline constexpr std::uint32_t kFail = 0xFFFFFFFFu;
inline constexpr std::uint32_t kFrameClock = 0x842110;
inline constexpr std::uint32_t kGate = 0x7D68D4;
inline constexpr std::uint32_t kHostCount = 0x659930;
inline constexpr std::uint32_t kHostEntry = 144;
inline constexpr std::uint32_t kHosts = 0x7DBDB8;
inline constexpr std::uint32_t kInterfaceList = 0x85AFB8;
inline constexpr std::uint32_t kLanEvent = 0x830BF0;
using race::kLanFlags;
using race::kLanSession;
inline constexpr std::uint32_t kLobbySession = 0x988DC8;
inline constexpr std::uint32_t kLobbyState = 0x7D68D8;
inline constexpr std::uint32_t kMaxHosts = 25;
inline constexpr std::uint32_t kMessageId = 0x65D008;
inline constexpr std::uint32_t kMessageKind = 0x65E00C;
inline constexpr std::uint32_t kMessageLayer = 0x65E010;
inline constexpr std::uint32_t kMessageText = 0x65D00C;
inline constexpr std::uint32_t kMinusOne = 0xBF800000;
inline constexpr std::uint32_t kNameRoom = 64;
inline constexpr std::uint32_t kOne = 0x3F800000;
inline constexpr std::uint32_t kOwnPublic = 0x7D6890;
using race::kRaceFrame;
inline constexpr std::uint32_t kService = 0x83612C;
inline constexpr std::uint32_t kWordSpace = 0x62646C;

}  // namespace velora::platform::lan::lan_local
