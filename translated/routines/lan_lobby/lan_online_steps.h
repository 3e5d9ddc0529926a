// The online requests' starts and tests as the menus use them (the record
// request's and the record detail's idle tests, a detail request for one
// ranking row, a sign-in by typed name, an account request), the session
// list of the message boxes and profile screens, the sign-in steps and the
// status restart of the session code, the LAN menu services and the network
// finish.
//
// Every text these routines copy is cut to the field it goes to, NUL
// included: a stored or typed name never runs into the next field.
#pragma once

#include "bridge/translation_kit.h"
#include "translated/routines/lan_lobby/lan_record_objects.h"
#include "translated/routines/lan_lobby/lan_signon.h"

namespace vlrx86::body {

using kit::Al;
using kit::Ctx;

namespace lansteps {
inline constexpr u32 kRows = 0x65F0C0, kRowSize = 64;
inline constexpr u32 kSessionWord = 0x7D68AC, kLobby = 0x988DC8, kGame = 0x98A650;
inline constexpr u32 kSlotTable = 0x7DCBE0, kSlotSize = 136, kSlotCount = 0x7DD130;
inline constexpr u32 kStoredNames = 0x659952, kLocalName = 0x830C10, kLocalName2 = 0x830C20, kNameField = 16;
inline constexpr u32 kSignInFlag1 = 0x830C38, kSignInFlag2 = 0x830C40, kParked = 0x63AA70;
inline constexpr u32 kSignedIn = 0x7D68BC, kStatusDone = 0x7D68BE, kGate = 0x7D68D4, kLobbyState = 0x7D68D8;
inline constexpr u32 kSignIn = 0x98AB00, kStatus = 0x98AAE0, kOnlineFlag = 0x7D68CA;
inline constexpr u32 kLobbyFlag = 0x988E74, kFirstSession = 0x7D68AC;
// Field widths of the sign-in and account requests' texts, NUL included.
inline constexpr u32 kSignInName = 17, kSignInText = 19, kAccountText = 17, kAccountThird = 18;

// The event record at object + 4 cleared, then state 1.
template <class S>
void start(Ctx<S>& k, u32 object) {
    k.template method<0x48f8e0>(object + 4);
    k.w32(object + 4, 1);
}
// The local player's name, both copies, from a text cut to 16 bytes.
template <class S>
void local_name(Ctx<S>& k, u32 text) {
    signon::copy_text(k, kLocalName, text, kNameField);
    signon::copy_text(k, kLocalName2, text, kNameField);
}
}  // namespace lansteps

// ---- Record request and record detail request ------------------------------------------------

// 0x436240: idle when none of its four handles is held and its operation
// is the reset's 9.
template <class S>
Al F_436240(Ctx<S>& k, u32 self) {
    for (const u32 at : {24u, 36u, 44u, 40u})
        if (k.r32(self + at) != 0) return {0};
    return {static_cast<u8>(k.r32(self + 20) == 9 ? 1 : 0)};
}

// 0x4378C0: the detail of ranking row `row` asked for by the row's key; a
// row without a key is refused and nothing changes.
template <class S>
Al F_4378c0(Ctx<S>& k, u32 self, u32 row) {
    using namespace lansteps;
    const u32 at = kRows + kRowSize * row;
    const u32 low = k.r32(at + 48), high = k.r32(at + 52);
    if (low == 0 && high == 0) return {0};
    k.w32(self + 52, 1);
    lanrec::release(k, self + 36);
    k.w32(self + 24, low);
    k.w32(self + 28, high);
    k.w32(self + 56, 0);
    start(k, self);
    return {1};
}

// 0x437980: idle when it holds no handle and its event is not running.
template <class S>
Al F_437980(Ctx<S>& k, u32 self) {
    for (const u32 at : {32u, 36u, 40u})
        if (k.r32(self + at) != 0) return {0};
    return {static_cast<u8>(k.r32(self + 4) == 1 ? 0 : 1)};
}

// ---- Sign-in and account requests ------------------------------------------------------------

// 0x438AF0: a sign-in by typed name and text; +106 tells whether the name
// is the one signed in with before. Without a network client it fails at
// once (code 700).
template <class S>
void F_438af0(Ctx<S>& k, u32 self, u32 name, u32 text) {
    using namespace lansteps;
    k.w8(signon::kSelected, 1);
    k.w32(self + signon::kIndex, 0xFFFFFFFF);
    k.w8(self + signon::kSkip, signon::same_text(k, name, self + signon::kName, kSignInName) ? 1 : 0);
    signon::copy_text(k, self + signon::kName, name, kSignInName);
    signon::copy_text(k, self + signon::kText, text, kSignInText);
    k.w8(self + signon::kOpen, 0);
    k.w8(self + signon::kOpen + 1, 0);
    const u32 s = signon::service(k);
    if (s != 0 && k.r32(s + signon::kNetClient) != 0) {
        k.w32(self + signon::kUpdates, 0);
        k.w32(self + signon::kRetries, 0);
        k.w32(self + signon::kState, 1);
        start(k, self);
        return;
    }
    k.template call_pops<0x438990>(kit::Eax{self}, signon::kFailed);
}

// 0x4390B0: an account request with a number and three texts; a missing
// third text keeps the one held. No service test: the request's own
// operations find out.
template <class S>
void F_4390b0(Ctx<S>& k, u32 self, u32 number, u32 first, u32 second, u32 third) {
    using namespace lansteps;
    k.w32(self + 80, number);
    signon::copy_text(k, self + 20, first, kAccountText);
    signon::copy_text(k, self + 37, second, kAccountText);
    if (third != 0) signon::copy_text(k, self + 54, third, kAccountThird);
    k.w32(self + 76, 0);
    k.w8(self + 84, 0);
    start(k, self);
}

// ---- Session list, sign-in steps and status restart ------------------------------------------

// 0x454800: the players a message box or profile screen can address, their
// information records into `records` and their player records into
// `players`, then sorted by the caller's comparison. The passes stop after n
// of them: a comparison that is not a strict order cannot hold the frame.
template <class S>
u32 F_454800(Ctx<S>& k, u32 self, u32 records, u32 players, u32 flags, u32 compare) {
    using namespace lansteps;
    const u32 most = (flags & 4) != 0 ? 16 : 6;
    u32 n = 0;
    const auto put = [&](u32 record, u32 player) {
        if (records != 0) k.w32(records + 4 * n, record);
        if (players != 0) k.w32(players + 4 * n, player);
        ++n;
    };
    if (k.r32(kSessionWord) != kLobby) {
        for (u32 i = 0; i < k.r32(self + 20); ++i) {
            const u32 p = k.r32(self + 24 + 4 * i);
            const u32 state = k.r32(p + 8);
            if (state == 0 || state == 7) continue;
            if (p == k.r32(self + 88) && (flags & 2) == 0) continue;
            for (u32 j = 0; j < k.r32(p + 24); ++j) {
                const u32 r = p + 32 + 136 * j;
                if ((k.r8(r + 42) == 0 || (flags & 1) != 0) && n < most) put(r, p);
            }
        }
    }
    if ((flags & 4) != 0)
        for (u32 s = 0; s < k.r32(kSlotCount); ++s) {
            const u32 slot = kSlotTable + kSlotSize * s;
            if ((k.r8(slot + 42) == 0 || (flags & 1) != 0) && n < most) put(slot, 0);
        }
    if (compare == 0 || n < 2) return n;
    for (u32 pass = 0; pass < n; ++pass) {
        bool swapped = false;
        for (u32 i = 0; i + 1 < n; ++i) {
            const u32 r0 = k.r32(records + 4 * i), r1 = k.r32(records + 4 * i + 4);
            const u32 p0 = k.r32(players + 4 * i), p1 = k.r32(players + 4 * i + 4);
            if ((k.indirect(compare, false, r0, p0, r1, p1) & 0xFF) == 0) continue;
            k.w32(records + 4 * i, r1);
            k.w32(records + 4 * i + 4, r0);
            if (players != 0) {
                k.w32(players + 4 * i, p1);
                k.w32(players + 4 * i + 4, p0);
            }
            swapped = true;
        }
        if (!swapped) break;
    }
    return n;
}

// 0x4540A0: a sign-in by typed name: the game session's listeners
// registered, the name made the local player's, the sign-in started.
template <class S>
void F_4540a0(Ctx<S>& k, u32 name, u32 text) {
    using namespace lansteps;
    k.template method<0x435d60>(kGame);
    k.w8(kSignInFlag2, 1);
    k.w8(kSignInFlag1, 1);
    local_name(k, name);
    k.template method<0x438af0>(kSignIn, name, text);
}

// 0x454A70: the status request restarted (the second session's listeners
// reset, the request started or failed at once) with the gate raised.
template <class S>
kit::Tail F_454a70(Ctx<S>& k) {
    using namespace lansteps;
    k.w8(kStatusDone, 0);
    k.w8(kGate, 1);
    k.c.ecx = kStatus;
    return k.template jump<0x437f50>();
}

// 0x454B00: a sign-in by stored name `index`. While signed in the number
// waits at 0x63AA70 for the status request to end the sign-in; otherwise
// the stored names are listed, the listeners registered, and unless `keep`
// the name is taken and the sign-in started by number.
template <class S>
kit::Tail F_454b00(Ctx<S>& k, u32 index, u32 keep) {
    using namespace lansteps;
    if (k.r8(kSignedIn) != 0) {
        k.w32(kParked, index);
        k.w32(kLobbyState, 10);
        k.w8(kStatusDone, 0);
        k.w8(kGate, 1);
        k.c.ecx = kStatus;
        return k.template jump<0x437f50>();
    }
    k.template method<0x438900>(kSignIn, kStoredNames);
    k.template method<0x435d60>(kGame);
    k.w8(kSignInFlag2, 1);
    k.w8(kSignInFlag1, 1);
    if ((keep & 0xFF) != 0) return k.done(k.c.eax);
    local_name(k, kStoredNames + kNameField * index);
    k.template method<0x438a80>(kSignIn, index);
    return k.done(k.c.eax);
}

// ---- LAN menu services -------------------------------------------------------------------------

// 0x454100: choice 1 opens hosting (the host open told its flag 1, the
// choice word rewritten to it as the game does); choice 0 goes back to the
// lobby and runs the current session's slot 2.
template <class S>
kit::Tail F_454100(Ctx<S>& k, u32 choice) {
    using namespace lansteps;
    if (choice == 1) {
        k.w32(k.entry_esp + 4, 1);
        return k.done(k.template call_pops<0x431b10>(1u));
    }
    if (choice != 0) return k.done(k.c.eax);
    k.template method<0x430630>(kLobby);
    k.w8(kLobbyFlag, 0);
    const u32 s = k.r32(kSessionWord);
    k.c.ecx = s;
    return k.jump_to(k.r32(k.r32(s) + 8));
}

// 0x454140: choice 1 opens the game session as a guest with `value`;
// choice 0 goes back to the lobby and starts a new host search at the
// broadcast address.
template <class S>
kit::Tail F_454140(Ctx<S>& k, u32 choice, u32 value) {
    using namespace lansteps;
    if (choice == 1) return k.done(k.template call<0x435ae0>(value));
    if (choice != 0) return k.done(k.c.eax);
    k.template method<0x430630>(kLobby);
    k.template method<0x4306d0>(kLobby, 0u);
    k.c.ecx = kLobby;
    return k.template jump<0x4306a0>();
}

// ---- Network finish ----------------------------------------------------------------------------

// 0x4946E0: the services stopped; while signed in the status request ends
// the sign-in first (AL 1, asked again later), else the network service
// closes.
template <class S>
Al F_4946e0(Ctx<S>& k, u32 self) {
    using namespace lansteps;
    k.w32(self + 36, 0);
    k.w8(kOnlineFlag, 0);
    k.w32(self + 20, 0);
    k.template method<0x48f8e0>(self + 4);
    if (k.r8(kSignedIn) != 0) {
        k.w32(kLobbyState, 10);
        k.template call<0x454a70>();
        return {1};
    }
    return {static_cast<u8>(k.template method<0x494410>(self))};
}

}  // namespace vlrx86::body
