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

// Kind record: a head every kind shares, then the kind's tail from kKrTail
// on. An option of 0xFFFF is not given. Kind 24's tail holds its course
// points and whether they count from the event's start point.
inline constexpr u32 kKrKind = 0x00, kKrVariant = 0x04, kKrSubVariant = 0x08, kKrPenaltyRates = 0x0C,
                     kKrSectionEntries = 0x58, kKrPlacementList = 0x5C, kKrPlacementRelative = 0x60,
                     kKrOptionA = 0x64, kKrOptionB = 0x66, kKrClearTrafficAtStart = 0x68,
                     kKrClearTrafficAtEnd = 0x6C, kKrTail = 0x70;
inline constexpr u32 kKrHeadSize = 0x70;
inline constexpr u32 kKrPoints = 0x70, kKrPointsRelative = 0x74;

// Player car work.
inline constexpr u32 kCarRoadPoint = 0x64;
}  // namespace reqm

}  // namespace vlrx86::body
