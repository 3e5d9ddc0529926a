// The network screens: the screen base's fields that the host list and the
// rooms share, and the rows of the native dispatch that answer the screens.
#pragma once

#include <cstdint>

#include "lan/lan_state.h"

namespace velora::platform {
namespace lan {

// The network screen base (2,708 bytes; a derived screen's fields follow).
namespace screen {
inline constexpr u32 kChanged = 52;      // u8: the label texts must be rewritten
inline constexpr u32 kImage = 56;        // UI resource: the screen's frame animation
inline constexpr u32 kLabelBase = 216;   // seven scrolling labels of 140 bytes
inline constexpr u32 kLabelSize = 140;
inline constexpr u32 kLabels = 7;
inline constexpr u32 kWords = 1196;      // seven setting words
inline constexpr u32 kKind = 1196;
inline constexpr u32 kChoice = 1200;
inline constexpr u32 kOption8 = 1204;
inline constexpr u32 kOption9 = 1208;
inline constexpr u32 kOption11 = 1212;
inline constexpr u32 kPlayerLimit = 1216;
inline constexpr u32 kSeventh = 1220;
inline constexpr u32 kPreview = 1224;    // UI resource: the setting's picture
inline constexpr u32 kPlayers = 1384;    // the session's player count last seen
inline constexpr u32 kCursor = 1388;
inline constexpr u32 kListFocus = 1392;
inline constexpr u32 kList = 1396;       // choice list (1,144 bytes)
inline constexpr u32 kStrip = 2540;      // UI resource: the button strip
inline constexpr u32 kDone = 2700;       // u8: the next control answers the result
inline constexpr u32 kResult = 2704;
inline constexpr u32 kSize = 2708;

inline u32 label(u32 screen, u32 i) { return screen + kLabelBase + kLabelSize * i; }
}  // namespace screen

// The rows of the screen base and the setup choices (lan_screens.cpp) and
// of the host list (lan_host_list.cpp): true when answered (eax in result).
bool screen_native(N& n, u32 address, u32 ecx, const u32* args, u32 count, u32& result);
bool host_list_native(N& n, u32 address, u32 ecx, const u32* args, u32 count, u32& result);
bool room_native(N& n, u32 address, u32 ecx, const u32* args, u32 count, u32& result);
bool wait_screen_native(N& n, u32 address, u32 ecx, const u32* args, u32 count, u32& result);

// The owner's word +524 with the field of bits 12 to 17 set from the signed
// selection word (its bits), as the wait screen's class 14 sets it.
u32 netwait_field(u32 w, u32 selection);

// The colour of a highlighted room row's bar at the frontend timer `timer`.
u32 room_pulse(float timer);

}  // namespace lan
}  // namespace velora::platform
