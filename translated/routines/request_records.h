// The records the request manager's frame and the race event kinds share:
// the course event record (one per course event of the loaded script), the
// kind record it points to, and the player car's words they read. The
// manager's own words are in request_manager.h.
#pragma once

#include "translated/routines/request_manager.h"

namespace vlrx86::body {

namespace reqm {
// Course event record (kRequestSize bytes; kind record at kRequestKindRecord).
inline constexpr u32 kCeState = 0x08;

// Kind record head.
inline constexpr u32 kKrKind = 0x00, kKrSectionEntries = 0x58;

// Player car work.
inline constexpr u32 kCarRoadPoint = 0x64;
}  // namespace reqm

}  // namespace vlrx86::body
