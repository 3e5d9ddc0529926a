// The guest room: the LAN screen of a player who joined another copy's game
// and waits in its room. The room name at the top, the host's settings,
// a row per player of the current lobby (at most six) and a two-choice menu
// below them; the cursor walks the rows, steps into the menu from the last
// row, confirms or cancels. On the LAN screens' base.
#pragma once

#include "translated/routines/lan_screens/lan_host_rooms.h"

namespace vlrx86::body {

using kit::Ctx;
using kit::Locals;

namespace guestroom {
inline constexpr u32 kVtable = 0x5C9A28, kTarget = 0x04, kText = 0x1A84;
inline constexpr u32 kCursor = lanscreen::kCursor, kFocus = lanscreen::kFocus, kList = lanscreen::kList;
inline constexpr u32 kDone = lanscreen::kDone, kCode = lanscreen::kCode, kListDim = 0x1B;
inline constexpr u32 kPanel = lanscreen::kFrames, kFrame = lanscreen::kBackdrop, kRows = hostrows::kRows;
inline constexpr u32 kMirror = 0x659940, kRoomName = 0x65A7B8, kOptionByte = 0x68F370, kRowTable = 0x68E33C;
inline constexpr u32 kSessionWord = 0x7D68AC, kSessionPlayers = 0x14, kSessionList = 0x18, kSessionOpen = 0x05;
inline constexpr u32 kLobbyState = 0x7D68D8, kLanSession = 0x98A650, kLanSessionHosts = 0x98A657;
inline constexpr u32 kRecordManager = 0x65F0C0, kManagerReset = 0x4940D0, kGate = 0x454220;
inline constexpr u32 kMarkDrop = 0x68E360, kNoScreen = 83, kCancelState = 18;
inline constexpr u32 kSettingsScreen = 25, kLicences = 17, kPlayerMenu = 34;

inline u32 name_label(u32 self, u32 r) { return self + hostrows::kNames + hostrows::kNameBytes * r; }

// The parts that suspend and leave both put away.
template <class S>
void put_away(Ctx<S>& k, u32 self) {
    lanscreen::on(k, lanscreen::kReset, self + kPanel);
    lanscreen::on(k, lanscreen::kListClear, self + kList);
    lanscreen::on(k, lanscreen::kReset, self + kFrame);
    k.virtual_call(self + kText, 4);
}

template <class S>
void rows_cleared(Ctx<S>& k, u32 self) {
    k.template method<0x4C7360>(self);
    for (u32 r = 0; r < kRows; ++r) k.template method<0x4EDC80>(name_label(self, r));
}

// The room name, another copy's text, only ever the argument of a "%s".
template <class S>
void print_name(Ctx<S>& k, u32 self) {
    Locals format(k.c, 4);
    k.w8(format.base, '%');
    k.w8(format.base + 1, 's');
    k.w8(format.base + 2, 0);
    k.external(hostroom::kPrint, self + kText, format.base, kRoomName);
}
}  // namespace guestroom

// 0x4C8140: the room filled: the row mirror back to 0, the panel's opening,
// the two-choice menu in its style with no highlight, the menu frame, the
// name text, the setting labels, the setup check and the option byte kept
// in range.
template <class S>
void F_4c8140(Ctx<S>& k, u32 self) {
    using namespace guestroom;
    k.w32(kMirror, 0);
    hostroom::room_fill(k, self, kRowTable, 3u, {43u, 44u}, self + kText, &print_name<S>);
}

// 0x4C8710: the room opened: cursor on row 0 with the menu unfocused, the
// six name labels cleared, no follow-up, the fill, the object runtime's
// buttons and its room field, the record manager reset.
template <class S>
kit::Al F_4c8710(Ctx<S>& k, u32 self) {
    using namespace guestroom;
    k.w8(self + kFocus, 0);
    k.w8(self + kDone, 0);
    k.w32(self + kCursor, 0);
    for (u32 r = 0; r < kRows; ++r) {
        k.c.ecx = name_label(self, r);
        k.external_pops(lanscreen::kLabelInit, lanscreen::kLabelStart, 0u, 0u, 152u, 0xFFFFFFFFu);
    }
    k.w32(self + kTarget, kNoScreen);
    k.template method<0x4C8140>(self);
    hostroom::owner_hints(k);
    const u32 owner = k.external(hostrows::kOwner);
    k.template method<0x440DF0>(owner, 1u);
    k.w32(owner + hostroom::kOwnerWord, (k.r32(owner + hostroom::kOwnerWord) & ~0x1Cu) | 4u);
    lanscreen::on(k, kManagerReset, kRecordManager);
    return {1};
}

// 0x4C8D00: once the panel is idle and nothing is leaving: the settings
// (while the lobby's session runs), the menu, the name, the rows and the
// ready marks.
template <class S>
void F_4c8d00(Ctx<S>& k, u32 self) {
    using namespace guestroom;
    if (lanscreen::on(k, lanscreen::kReady, self + kPanel) == 0 || k.r8(self + kDone) != 0) return;
    if (const u32 lobby = k.r32(kSessionWord); lobby != 0 && k.r8(lobby + kSessionOpen) != 0)
        k.template method<0x4EE090>(self);
    k.template method<hostlist::kListDraw>(self + kList);
    k.virtual_call(self + kText, 3);
    k.template method<0x4C8C80>(self);
    k.template call<0x4465E0>(0u, 0u, 2u);
}

// 0x4C87F0: suspended: the base closed, the room's parts put away, the
// leave and its result cleared, the rows and name labels cleared.
template <class S>
void F_4c87f0(Ctx<S>& k, u32 self) {
    using namespace guestroom;
    k.template method<0x4EE6C0>(self);
    put_away(k, self);
    k.w8(self + kDone, 0);
    k.w32(self + kCode, 0);
    rows_cleared(k, self);
}

// 0x4C85F0: the next player row, while the lobby has one below the cursor.
template <class S>
void F_4c85f0(Ctx<S>& k, u32 self) {
    using namespace guestroom;
    const u32 lobby = k.r32(kSessionWord);
    if (lobby == 0) return;
    const i32 cursor = static_cast<i32>(k.r32(self + kCursor));
    if (cursor >= static_cast<i32>(k.r32(lobby + kSessionPlayers))) return;
    k.w32(self + kCursor, static_cast<u32>(cursor + 1));
    k.w32(kMirror, k.r32(kMirror) + 1);
    k.external(hostroom::kSound, 1u);
}

// 0x4C8630: the previous player row; the lobby is not looked at.
template <class S>
void F_4c8630(Ctx<S>& k, u32 self) {
    using namespace guestroom;
    const i32 cursor = static_cast<i32>(k.r32(self + kCursor));
    if (cursor <= 0) return;
    k.w32(self + kCursor, static_cast<u32>(cursor - 1));
    k.w32(kMirror, k.r32(kMirror) - 1);
    k.external(hostroom::kSound, 1u);
}

// 0x4C8660: leaving: the room put away and the panel played back from 116
// to 82; the control answers the pending result once it has.
template <class S>
void F_4c8660(Ctx<S>& k, u32 self) {
    using namespace guestroom;
    using lanscreen::on;
    put_away(k, self);
    on(k, lanscreen::kReset, self + lanscreen::kPicture);
    rows_cleared(k, self);
    const u32 panel = self + kPanel;
    on(k, lanscreen::kReset, panel);
    k.c.ecx = panel;
    k.external_pops(lanscreen::kConfigure, hostlist::kFrames, 116u, 82u, 1u, 1u, 0u, 0u, lanscreen::kOne,
                    lanscreen::kOne, hostlist::kMinusOne, 0u);
    on(k, lanscreen::kCommit, panel);
    k.w8(self + kDone, 1);
}

// 0x4C8B90: the room taken down: suspended, its name text destroyed, its
// five row arrays last first, the base last.
template <class S>
void F_4c8b90(Ctx<S>& k, u32 self) {
    using namespace guestroom;
    using namespace hostrows;
    k.w32(self, guestroom::kVtable);
    k.template method<0x4C87F0>(self);
    k.template method<hostroom::kTextEnd>(self + kText);
    k.external_pops(lanscreen::kArrayEnd, self + kNames, kNameBytes, hostrows::kRows, lanscreen::kLabelEnd);
    k.external_pops(lanscreen::kArrayEnd, self + kImages, kImageBytes, hostrows::kRows, hostroom::kImageEnd);
    for (const u32 column : {kThirds, kPictures, kBars})
        k.external_pops(lanscreen::kArrayEnd, self + column, kResourceBytes, hostrows::kRows, lanscreen::kReset);
    k.template method<0x4EE850>(self);
}

// 0x4C8880: one player's row: the bar lit by the cursor (the reverse for a
// marked player) and pulsing for a marked one, the two pictures the
// player's selection words name, the state icon and the name label. An
// empty entry of the player list draws its bar alone.
template <class S>
void F_4c8880(Ctx<S>& k, u32 self, u32 r, u32 highlight) {
    hostrows::player_row(k, self, r, highlight, guestroom::kMarkDrop);
}

// 0x4C8C80: the rows of at most six players of the current lobby, the
// cursor's lit while the rows have the focus; the count is read again
// before every further row, and the count last read is the answer (0
// without a lobby).
template <class S>
u32 F_4c8c80(Ctx<S>& k, u32 self) {
    using namespace guestroom;
    if (k.r32(kSessionWord) == 0) return 0;
    k.template method<0x4C7360>(self);
    u32 count = 0;
    for (u32 r = 0; r < kRows; ++r) {
        const u32 lobby = k.r32(kSessionWord);
        if (lobby == 0) break;
        count = k.r32(lobby + kSessionPlayers);
        if (static_cast<i32>(r) >= static_cast<i32>(count)) break;
        const u32 lit = k.r32(self + kCursor) == r && k.r8(self + kFocus) == 0 ? 1 : 0;
        k.template method<0x4C8880>(self, r, lit);
    }
    return count;
}

// 0x4C8360: once a frame: the buttons, the panel and menu frame ticked; a
// finished leave answered once; the settings kept current while the
// lobby's session runs and the cursor kept on a player; the room name; then
// one input by the focus.
template <class S>
u32 F_4c8360(Ctx<S>& k, u32 self) {
    using namespace guestroom;
    using lanscreen::on;
    hostroom::owner_hints(k);
    on(k, lanscreen::kTick, self + kPanel);
    on(k, lanscreen::kTick, self + kFrame);
    if (on(k, lanscreen::kReady, self + kPanel) == 0) return 0;
    if (k.r8(self + kDone) != 0) {
        k.w8(self + kDone, 0);
        return k.r32(self + kCode);
    }
    hostroom::follow_session(k, self, kCursor);
    u32 lobby = 0;
    print_name(k, self);
    const u32 code = k.virtual_call(self, 5, 1u);
    const bool menu = k.r8(self + kFocus) != 0;
    const u32 list = self + kList;
    switch (code) {
    case 0:
        if (!menu) {
            k.w32(kMirror, k.r32(self + kCursor));
            k.w32(self + kTarget, kPlayerMenu);
            k.w32(self + kCode, 4);
            k.w8(self + kDone, 1);
            return 0;
        }
        switch (k.r32(list)) {
        case 1: k.w32(self + kTarget, kLicences); return 4;
        case 0:
            k.w32(self + kTarget, kSettingsScreen);
            k.w32(self + kCode, 4);
            return 4;
        default:
            // The leave check; without a lobby no player is counted.
            if (k.r32(self + kCode) == 4) return 4;
            lobby = k.r32(kSessionWord);
            if (lobby != 0 && static_cast<i32>(k.r32(lobby + kSessionPlayers)) > 1) k.virtual_call(self, 10);
            return 0;
        }
    case 1:
        k.w32(kLobbyState, kCancelState);
        lobby = k.r32(kSessionWord);
        if (!(lobby == kLanSession && k.r8(kLanSessionHosts) != 0)) {
            k.external(kGate, 1u);
            lobby = k.r32(kSessionWord);
        }
        if (lobby != 0) k.virtual_call(lobby, 1, 0u);
        return 0;
    case 2:
        if (menu) {
            k.w8(self + kFocus, 0);
            k.w8(list + kListDim, 1);
            k.external(hostroom::kSound, 1u);
        } else {
            k.virtual_call(self, 7);
        }
        return 0;
    case 3:
        if (menu) k.template method<0x4EDE10>(self);
        return 0;
    case 4:
        if (menu) return 0;
        lobby = k.r32(kSessionWord);
        if (lobby == 0) return 0;
        if (k.r32(self + kCursor) + 1 == k.r32(lobby + kSessionPlayers)) {
            k.w8(self + kFocus, 1);
            k.w8(list + kListDim, 0);
            k.external(hostroom::kSound, 1u);
        } else {
            k.virtual_call(self, 6);
        }
        return 0;
    case 5:
        if (menu) k.template method<0x4EDE00>(self);
        return 0;
    default: return 0;
    }
}

}  // namespace vlrx86::body
