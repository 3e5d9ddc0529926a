// The host list (the LAN games a search found, joining one, searching
// again, or the question whether to host) and the host room (its players'
// rows, the name text, the four choices, the start check and the leave),
// on the LAN screens' base.
#pragma once

#include <initializer_list>

#include "translated/routines/lan_screens/lan_host_screens.h"

namespace vlrx86::body {

using kit::Ctx;
using kit::Locals;

// ---- The host list ----------------------------------------------------------------

namespace hostlist {
inline constexpr u32 kVtable = 0x5C97FC, kTarget = 0x04, kWindow = 0xA94, kMenu = 0x1D44, kList = 0x1D80;
inline constexpr u32 kState = 0x21F8, kCleared = 0x21FC, kRefill = 0x21FD, kMenuHighlight = 0x13;
inline constexpr u32 kHostCount = 0x659930, kJoinIndex = 0x659934, kHosts = 0x7DBDD8, kHostBytes = 144, kMostHosts = 25;
inline constexpr u32 kSessionWord = 0x7D68AC, kLobbyState = 0x7D68D8, kJoinOnly = 0x84AA00;
inline constexpr u32 kQuestionItems = 0x68D56C, kStyleA = 0x68D584, kListFields = 0x68D58C, kQuestionBox = 0x68D598;
inline constexpr u32 kRowTable = 0x5C97C0, kSearching = 23, kChosen = 22, kNoScreen = 83, kGuestRoom = 13;
inline constexpr u32 kFrames = 0x440001, kMinusOne = 0xBF800000;
enum : u32 { kOpening, kListing, kAskWanted, kAsking, kAskClosing, kLeaving, kLeft };
// Outside routines.
inline constexpr u32 kListDraw = 0x48DDA0, kListNext = 0x48DC60, kListPrevious = 0x48DC10, kListAdd = 0x48DB30;
inline constexpr u32 kListInit = 0x48D970, kListPad = 0x48E250, kListInsets = 0x48E260, kListSpacing = 0x48E280;
inline constexpr u32 kListRows = 0x48E2A0, kStyleMake = 0x48D570, kBelow = 0x442EC0, kHostChoice = 0x454100;
inline constexpr u32 kSearch = 0x454140, kGate = 0x454220, kRuntimeWord = 0x564C90;

inline float whole(i32 v) { return static_cast<float>(v); }

// The frame animation reset, configured over frames `first` to `last` at
// `rate` (the tenth word), and committed.
template <class S>
void frames(Ctx<S>& k, u32 self, u32 first, u32 last, u32 mode, u32 rate) {
    const u32 animation = self + lanscreen::kFrames;
    lanscreen::on(k, lanscreen::kReset, animation);
    k.c.ecx = animation;
    k.external_pops(lanscreen::kConfigure, kFrames, first, last, 0u, mode, 0u, 0u, lanscreen::kOne, lanscreen::kOne,
                    rate, 0u);
    lanscreen::on(k, lanscreen::kCommit, animation);
}

// The suspend steps, which the destructor body runs too.
template <class S>
void close_list(Ctx<S>& k, u32 self) {
    k.template method<0x4EE6C0>(self);
    lanscreen::on(k, lanscreen::kReset, self + lanscreen::kFrames);
    k.w8(self + lanscreen::kDone, 0);
    lanscreen::on(k, lanscreen::kListClear, self + kList);
    lanscreen::on(k, startprompt::kMenuClear, self + kMenu);
    k.virtual_call(self + kWindow, 4);
    k.w8(kJoinOnly, 0);
    k.w8(self + kRefill, 0);
}
}  // namespace hostlist

// 0x4C6390: the list and the base while listing; with the question up also
// its menu and window; nothing in the other states.
template <class S>
void F_4c6390(Ctx<S>& k, u32 self) {
    using namespace hostlist;
    const u32 state = k.r32(self + kState);
    if (state != kListing && state != kAsking) return;
    k.template method<kListDraw>(self + kList);
    k.template method<0x4EE090>(self);
    if (state == kAsking) {
        lanscreen::on(k, startprompt::kMenuDraw, self + kMenu);
        k.virtual_call(self + kWindow, 3);
    }
}

// 0x4C63F0: suspended: the base closed, the list, menu and window put away,
// the join-only flag and a pending refill cleared.
template <class S>
void F_4c63f0(Ctx<S>& k, u32 self) {
    hostlist::close_list(k, self);
}

// 0x4C6440: the question whether to host, in its window with a two-item
// menu below the window's text.
template <class S>
void F_4c6440(Ctx<S>& k, u32 self) {
    using namespace hostlist;
    using namespace startprompt;
    const u32 window = self + hostlist::kWindow, menu = self + hostlist::kMenu;
    k.w32(self + kState, kAsking);
    k.virtual_call(window, 1);
    const u32 heading = k.external(kLookup, 495u);
    const u32 text = k.external(kLookup, 496u);
    k.c.ecx = window;
    k.external_pops(kWindowOpen, heading, text, 0.0f, k.r32(kQuestionBox), k.r32(kQuestionBox + 4),
                    k.r32(kQuestionBox + 8), k.r32(kQuestionBox + 12), 4u, 0u);
    const float width = static_cast<float>(static_cast<i32>(lanscreen::on(k, kWindowWidth, window)));
    k.c.ecx = menu;
    k.external_pops(kMenuInit, kQuestionItems, width, 1u, 0u, 0.0f);
    k.w8(menu + hostlist::kMenuHighlight, 0);
    k.c.ecx = window;
    const float x = static_cast<float>(k.external_st0(kWindowLeft));
    k.c.ecx = window;
    k.fld(k.external_st0(kWindowTop));
    k.fadd(k.rf(kMenuDown));
    const float y = static_cast<float>(k.fpop());
    k.c.ecx = menu;
    k.external_pops(kMenuPlace, x, y);
    k.c.ecx = menu;
    k.external_pops(kMenuSpacing, 17.0f);
    k.c.ecx = menu;
    k.external_pops(kMenuLayer, 6u);
    for (const u32 id : {497u, 498u}) {
        const u32 t = k.external(kLookup, id);
        k.c.ecx = menu;
        k.external_pops(kMenuAdd, t, 0u);
    }
}

// 0x4C6540: one input while the question is up: item 0 hosts (and leaves),
// item 1 or cancel closes the question, up and down move the menu.
template <class S>
void F_4c6540(Ctx<S>& k, u32 self, u32 code) {
    using namespace hostlist;
    const u32 menu = self + kMenu;
    k.virtual_call(self + kWindow, 2);
    switch (code) {
    case 0: {
        const u32 item = k.r32(menu);
        if (item == 0) {
            const u32 below = lanscreen::on(k, kBelow, k.external(hostrows::kOwner));
            k.w32(kLobbyState, kChosen);
            if (below == 8) {
                k.external(kGate, 1u);
                k.external(kHostChoice, 0u);
            } else {
                k.external(kHostChoice, 1u);
            }
            k.w32(self + lanscreen::kCode, 2);
            k.virtual_call(self, 10);
        } else if (item == 1) {
            k.w32(self + kState, kAskClosing);
        }
        break;
    }
    case 1: k.w32(self + kState, kAskClosing); break;
    case 2: lanscreen::on(k, startprompt::kMenuPrevious, menu); break;
    case 4: lanscreen::on(k, startprompt::kMenuNext, menu); break;
    default: break;
    }
}

// 0x4C6610: the question closed, back to the list.
template <class S>
void F_4c6610(Ctx<S>& k, u32 self) {
    using namespace hostlist;
    k.w32(self + kState, kListing);
    lanscreen::on(k, startprompt::kMenuClear, self + kMenu);
    k.virtual_call(self + kWindow, 4);
}

// 0x4C6640: the next host row, only with a session.
template <class S>
void F_4c6640(Ctx<S>& k, u32 self) {
    using namespace hostlist;
    if (k.r32(kSessionWord) == 0) return;
    k.c.ecx = self + kList;
    k.external_pops(kListNext, 1u);
}

// 0x4C6660: the previous host row, with or without a session.
template <class S>
void F_4c6660(Ctx<S>& k, u32 self) {
    using namespace hostlist;
    k.c.ecx = self + kList;
    k.external_pops(kListPrevious, 1u);
}

// 0x4C6670: leaving: everything put away and the frame animation played
// backwards; the finish flag up for the control to answer once it ends.
template <class S>
void F_4c6670(Ctx<S>& k, u32 self) {
    using namespace hostlist;
    lanscreen::on(k, lanscreen::kReset, self + lanscreen::kFrames);
    lanscreen::on(k, lanscreen::kListClear, self + kList);
    lanscreen::on(k, startprompt::kMenuClear, self + kMenu);
    k.virtual_call(self + kWindow, 4);
    k.template method<0x4EE380>(self);
    frames(k, self, 23, 0, 1, kMinusOne);
    k.w8(self + lanscreen::kDone, 1);
    k.w32(self + kState, kLeaving);
}

// 0x4C6700: the setting words from the host row under the cursor (the row
// is not range-checked: the list is built from the same table).
template <class S>
void F_4c6700(Ctx<S>& k, u32 self) {
    using namespace hostlist;
    const u32 row = kHosts + kHostBytes * k.r32(self + kList);
    const u32 sources[7] = {k.r32(row + 0x44), k.r32(row + 0x48), k.r32(row + 0x54), k.r32(row + 0x58),
                            k.r32(row + 0x60), k.r32(row + 0x0C), k.r32(row + 0x40) + 2};
    u8 changed = 0;
    for (u32 i = 0; i < 7; ++i) {
        const u32 at = self + lanscreen::kWords + 4 * i;
        if (k.r32(at) != sources[i]) {
            k.w32(at, sources[i]);
            changed = 1;
        }
    }
    k.w8(self + lanscreen::kChanged, changed);
}

// 0x4C67C0: the words polled, then, when they changed, lines 0 to 4 from
// their texts and line 5 printed with settings 5 and 6.
template <class S>
void F_4c67c0(Ctx<S>& k, u32 self) {
    using namespace lanscreen;
    Locals buffer(k.c, 260);
    k.virtual_call(self, 8);
    if (k.r8(self + kChanged) != 0) {
        for (u32 i = 0; i < 5; ++i) {
            const u32 id = k.template method<0x4EDE20>(self, i);
            const u32 text = k.external(kLookup, id);
            k.c.ecx = label(self, i);
            k.external_pops(kLabelText, text);
        }
        k.external(kSprintf, buffer.base, kTwoNumbers, k.r32(self + kWords + 20), k.r32(self + kWords + 24));
        k.c.ecx = label(self, 5);
        k.external_pops(kLabelText, buffer.base);
    }
    k.w8(self + kChanged, 0);
}

// 0x4C6860: the host choice list rebuilt in its style: a row per host found
// (at most the table's 25), or one row of text 495 while none is; a
// negative count adds none. The rows shown.
template <class S>
u32 F_4c6860(Ctx<S>& k, u32 self) {
    using namespace hostlist;
    const u32 list = self + kList;
    lanscreen::on(k, lanscreen::kListClear, list);
    {
        Locals frame(k.c, 1080 + 8);
        const u32 style = (frame.base + 7) & ~7u;
        lanscreen::on(k, kStyleMake, style);
        k.fill(style, 0, 1024);
        k.w32(style + 0x400, 9);
        k.w32(style + 0x404, 2);
        k.w32(style + 0x420, 0xFFFFFFFF);
        k.wf(style + 0x42C, whole(static_cast<i32>(k.r32(kStyleA))));
        k.wf(style + 0x430, whole(static_cast<i32>(k.r32(kStyleA + 4))));
        k.c.ecx = list;
        k.external_pops(kListInit, kRowTable, 1u, 3u, 2u, 1u, 7u, style, 1u);
    }
    k.c.ecx = list;
    k.external_pops(kListInsets, whole(static_cast<i32>(k.r32(kListFields))),
                    whole(static_cast<i32>(k.r32(kListFields + 4))));
    k.c.ecx = list;
    k.external_pops(kListSpacing, whole(static_cast<i32>(k.r32(kStyleA))), whole(static_cast<i32>(k.r32(kStyleA + 4))));
    k.c.ecx = list;
    k.external_pops(kListPad, whole(static_cast<i32>(k.r32(kListFields + 8))));
    k.w8(list + 0x1B, 0);
    k.c.ecx = list;
    k.external_pops(kListRows, 2u);
    k.w8(list + 0x1D, 1);
    const i32 count = static_cast<i32>(k.r32(kHostCount));
    const i32 n = count == 0 || count == 1 ? 1 : count;
    if (count >= 0) {
        for (i32 i = 0; i < n && i < static_cast<i32>(kMostHosts); ++i) {
            const u32 text = k.r32(kHostCount) == 0 ? k.external(lanscreen::kLookup, 495u)
                                                    : kHosts + kHostBytes * static_cast<u32>(i) + 0x10;
            k.c.ecx = list;
            k.external_pops(kListAdd, text);
        }
    }
    return static_cast<u32>(n);
}

// 0x4C69C0: the host list taken down: its suspend steps, the list's and
// menu's items freed, the window destroyed and the base last.
template <class S>
void F_4c69c0(Ctx<S>& k, u32 self) {
    using namespace hostlist;
    k.w32(self, kVtable);
    close_list(k, self);
    lanscreen::on(k, lanscreen::kListFree, self + kList);
    k.template method<0x4EDAB0>(self + kMenu);
    k.template method<0x48C520>(self + kWindow);
    k.template method<0x4EE850>(self);
}

// 0x4C6A90: the screen opened: the frame animation played forward, the
// list filled, the labels due, the input pair and button hints set.
template <class S>
kit::Al F_4c6a90(Ctx<S>& k, u32 self) {
    using namespace hostlist;
    k.w8(self + lanscreen::kDone, 0);
    k.w8(self + kRefill, 0);
    k.w8(self + kCleared, 0);
    k.w32(self + kTarget, kNoScreen);
    k.w32(self + kState, kOpening);
    frames(k, self, 0, 23, 1, lanscreen::kOne);
    k.template method<0x4C6860>(self);
    k.template method<0x4EE2E0>(self);
    const u32 owner = k.external(hostrows::kOwner);
    k.c.ecx = owner;
    k.external_pops(hostrows::kDepthPair, 1u, 0u);
    k.c.ecx = owner;
    k.external_pops(hostrows::kHints, 4u, 661u, 0x8000u, 663u, 32u, 688u, 8u, 662u);
    return {1};
}

// 0x4C6B40: one input while listing: join the host under the cursor, ask
// whether to host (or leave) when none was found, leave on cancel, move,
// or search again.
template <class S>
void F_4c6b40(Ctx<S>& k, u32 self, u32 code) {
    using namespace hostlist;
    if (k.r8(self + kRefill) != 0 && k.r32(kLobbyState) != kSearching) {
        k.w8(self + kRefill, 0);
        k.template method<0x4C6860>(self);
    }
    switch (code) {
    case 0:
        if (static_cast<i32>(k.r32(kHostCount)) > 0) {
            k.w32(kJoinIndex, k.r32(self + kList));
            const u32 below = lanscreen::on(k, kBelow, k.external(hostrows::kOwner));
            k.template call<0x454180>(below == 8 ? 0u : 1u, 0u);
            k.w32(kLobbyState, kChosen);
            k.w32(self + kTarget, kGuestRoom);
        } else if (k.r8(kJoinOnly) == 0) {
            k.w32(self + kState, kAskWanted);
        } else {
            k.w32(self + lanscreen::kCode, 2);
            k.virtual_call(self, 10);
        }
        break;
    case 1:
        k.w32(self + lanscreen::kCode, 2);
        k.virtual_call(self, 10);
        break;
    case 2: k.virtual_call(self, 7); break;
    case 4: k.virtual_call(self, 6); break;
    case 7:
    case 9: {
        k.w32(kLobbyState, kSearching);
        k.w8(self + kRefill, 1);
        const u32 word = k.template method<kRuntimeWord>(k.external(hostrows::kOwner));
        k.external(kSearch, word, k.r8(kJoinOnly) == 0 ? 1u : 0u);
        break;
    }
    default: break;
    }
}

// 0x4C6C90: the host list's deleting destructor.
template <class S>
u32 F_4c6c90(Ctx<S>& k, u32 self, u32 flags) {
    k.template method<0x4C69C0>(self);
    if ((flags & 1) != 0) k.external(lanscreen::kFree, self);
    return self;
}

// 0x4C6CB0: once a frame: the animation ticked, the input read, and the
// state's step; the finish code answered once when the leave has played.
template <class S>
u32 F_4c6cb0(Ctx<S>& k, u32 self) {
    using namespace hostlist;
    const u32 animation = self + lanscreen::kFrames;
    lanscreen::on(k, lanscreen::kTick, animation);
    const u32 code = k.virtual_call(self, 5, 1u);
    switch (k.r32(self + kState)) {
    case kOpening:
        if (lanscreen::on(k, lanscreen::kReady, animation) != 0) {
            k.w32(self + kState, kListing);
            frames(k, self, 23, 23, 0, lanscreen::kOne);
        }
        return 0;
    case kListing:
        k.virtual_call(self, 9);
        k.template method<0x4C6B40>(self, code);
        return 0;
    case kAskWanted: k.template method<0x4C6440>(self); return 0;
    case kAsking:
        k.virtual_call(self, 9);
        k.template method<0x4C6540>(self, code);
        return 0;
    case kAskClosing: k.template method<0x4C6610>(self); return 0;
    case kLeaving:
        if (lanscreen::on(k, lanscreen::kReady, animation) != 0) k.w32(self + kState, kLeft);
        return 0;
    default:
        if (k.r8(self + lanscreen::kDone) != 0) {
            k.w8(self + lanscreen::kDone, 0);
            return k.r32(self + lanscreen::kCode);
        }
        return 0;
    }
}

// ---- The host room ------------------------------------------------------------------

namespace hostroom {
inline constexpr u32 kVtable = 0x5C9920, kCursor = 0x1A84, kNameText = 0x1A88, kPanel = 0x1F14, kPanelOpen = 0x31C4;
inline constexpr u32 kMirror = 0x659940, kRefusal = 0x68DC70, kSessionWord = 0x7D68AC, kSessionPlayers = 0x14;
inline constexpr u32 kSessionList = 0x18, kSessionOwn = 0x58, kSessionSettings = 0x05, kListSlots = 10;
inline constexpr u32 kSound = 0x4249F0, kTextEnd = 0x48E630, kImageEnd = 0x51BF10;

template <class S>
void labels_cleared(Ctx<S>& k, u32 self) {
    for (u32 r = 0; r < hostrows::kRows; ++r)
        k.template method<0x4EDC80>(self + hostrows::kNames + hostrows::kNameBytes * r);
}
}  // namespace hostroom

// 0x4C73A0: the next player row, while a session has one below the cursor.
template <class S>
void F_4c73a0(Ctx<S>& k, u32 self) {
    using namespace hostroom;
    const u32 session = k.r32(kSessionWord);
    if (session == 0) return;
    const i32 cursor = static_cast<i32>(k.r32(self + kCursor));
    if (cursor >= static_cast<i32>(k.r32(session + kSessionPlayers))) return;
    k.w32(self + kCursor, static_cast<u32>(cursor + 1));
    k.w32(kMirror, k.r32(kMirror) + 1);
    k.external(kSound, 1u);
}

// 0x4C73E0: the previous player row; the session is not looked at.
template <class S>
void F_4c73e0(Ctx<S>& k, u32 self) {
    using namespace hostroom;
    const i32 cursor = static_cast<i32>(k.r32(self + kCursor));
    if (cursor <= 0) return;
    k.w32(self + kCursor, static_cast<u32>(cursor - 1));
    k.w32(kMirror, k.r32(kMirror) - 1);
    k.external(kSound, 1u);
}

// 0x4C74C0: may the race start: two players at least, none but the host
// racing (500) or still joining (501); then a new race. Without a session
// no player is counted (502). An empty entry of the player list is
// skipped, and no more entries are read than the list's ten.
template <class S>
u32 F_4c74c0(Ctx<S>& k) {
    using namespace hostroom;
    const u32 session = k.r32(kSessionWord);
    const i32 count = session != 0 ? static_cast<i32>(k.r32(session + kSessionPlayers)) : 0;
    if (count <= 1) {
        k.w32(kRefusal, 502);
        return 0;
    }
    const u32 own = k.r32(session + kSessionOwn);
    bool busy = false, joining = false;
    for (u32 i = 0; i < kListSlots && static_cast<i32>(i) < static_cast<i32>(k.r32(session + kSessionPlayers)); ++i) {
        const u32 player = k.r32(session + kSessionList + 4 * i);
        if (player == 0 || player == own) continue;
        const u32 state = k.r32(player + 0x08);
        if (state >= 3 && state <= 6) busy = true;
        if (state == 2) joining = true;
    }
    if (busy) {
        k.w32(kRefusal, 500);
        return 0;
    }
    if (joining) {
        k.w32(kRefusal, 501);
        return 0;
    }
    k.template call<0x4F50D0>();
    return 1;
}

// 0x4C7410: leaving: the room put away and the frame animation played back
// from 116 to 82; the finish flag up.
template <class S>
void F_4c7410(Ctx<S>& k, u32 self) {
    using namespace hostroom;
    using lanscreen::on;
    on(k, lanscreen::kReset, self + lanscreen::kFrames);
    on(k, lanscreen::kListClear, self + lanscreen::kList);
    on(k, lanscreen::kReset, self + lanscreen::kBackdrop);
    k.virtual_call(self + kNameText, 4);
    on(k, lanscreen::kReset, self + lanscreen::kPicture);
    k.template method<0x4C7360>(self);
    labels_cleared(k, self);
    on(k, lanscreen::kReset, self + lanscreen::kFrames);
    k.c.ecx = self + lanscreen::kFrames;
    k.external_pops(lanscreen::kConfigure, hostlist::kFrames, 116u, 82u, 1u, 1u, 0u, 0u, lanscreen::kOne,
                    lanscreen::kOne, hostlist::kMinusOne, 0u);
    on(k, lanscreen::kCommit, self + lanscreen::kFrames);
    k.w8(self + lanscreen::kDone, 1);
}

// 0x4C7AB0: suspended: the base closed, the room's parts put away, the
// finish flag and code cleared, the rows and name labels cleared.
template <class S>
void F_4c7ab0(Ctx<S>& k, u32 self) {
    using namespace hostroom;
    using lanscreen::on;
    k.template method<0x4EE6C0>(self);
    on(k, lanscreen::kReset, self + lanscreen::kFrames);
    on(k, lanscreen::kListClear, self + lanscreen::kList);
    on(k, lanscreen::kReset, self + lanscreen::kBackdrop);
    k.virtual_call(self + kNameText, 4);
    k.w8(self + lanscreen::kDone, 0);
    k.w32(self + lanscreen::kCode, 0);
    k.template method<0x4C7360>(self);
    labels_cleared(k, self);
}

// 0x4C7E30: the room taken down: suspended, its panel and name text
// destroyed, its five row arrays last element first, the base last.
template <class S>
void F_4c7e30(Ctx<S>& k, u32 self) {
    using namespace hostroom;
    using namespace hostrows;
    k.w32(self, hostroom::kVtable);
    k.template method<0x4C7AB0>(self);
    k.template method<0x48C520>(self + hostroom::kPanel);
    k.template method<kTextEnd>(self + kNameText);
    k.external_pops(lanscreen::kArrayEnd, self + kNames, kNameBytes, kRows, lanscreen::kLabelEnd);
    k.external_pops(lanscreen::kArrayEnd, self + kImages, kImageBytes, kRows, kImageEnd);
    for (const u32 column : {kThirds, kPictures, kBars})
        k.external_pops(lanscreen::kArrayEnd, self + column, kResourceBytes, kRows, lanscreen::kReset);
    k.template method<0x4EE850>(self);
}

// 0x4C7F90: the host room's deleting destructor.
template <class S>
u32 F_4c7f90(Ctx<S>& k, u32 self, u32 flags) {
    k.template method<0x4C7E30>(self);
    if ((flags & 1) != 0) k.external(lanscreen::kFree, self);
    return self;
}

// 0x4C7FB0: once the animation is idle and nothing is finishing: the
// settings (while the session shows them), the choices, the name text, the
// rows and ready marks, and the panel over them.
template <class S>
void F_4c7fb0(Ctx<S>& k, u32 self) {
    using namespace hostroom;
    if (lanscreen::on(k, lanscreen::kReady, self + lanscreen::kFrames) == 0 || k.r8(self + lanscreen::kDone) != 0)
        return;
    if (const u32 session = k.r32(kSessionWord); session != 0 && k.r8(session + kSessionSettings) != 0)
        k.template method<0x4EE090>(self);
    k.template method<hostlist::kListDraw>(self + lanscreen::kList);
    k.virtual_call(self + kNameText, 3);
    k.template method<0x4C7F30>(self);
    k.template call<0x4465E0>(0u, 0u, 2u);
    if (k.r8(self + kPanelOpen) != 0) k.virtual_call(self + kPanel, 3);
}

// 0x4EDE00 and 0x4EDE10: the base's choice list to its next or previous
// choice, with the cursor sound.
template <class S>
void F_4ede00(Ctx<S>& k, u32 self) {
    k.c.ecx = self + lanscreen::kList;
    k.external_pops(hostlist::kListNext, 1u);
}
template <class S>
void F_4ede10(Ctx<S>& k, u32 self) {
    k.c.ecx = self + lanscreen::kList;
    k.external_pops(hostlist::kListPrevious, 1u);
}

namespace hostroom {
inline constexpr u32 kTarget = 0x04, kRefused = 0x31C5, kListDim = 0x1B, kNameOption = 0x84B3A0, kLobby = 0x659930;
inline constexpr u32 kRoomName = 0x65A7B8, kOptionByte = 0x68F370, kRowTable = 0x68DC4C, kStyleWords = 0x5B4394;
inline constexpr u32 kStyleWord2 = 0x5C1C70, kBackdropSprite = 0x440064, kOwnerWord = 0x20C;
inline constexpr u32 kUnpack = 0x48F930, kPack = 0x48F940, kRandomise = 0x48F960, kNameCheck = 0x48FEA0;
inline constexpr u32 kTextPlace = 0x48E530, kTextDepth = 0x48EF40, kPrint = 0x48EE80;
inline constexpr u32 kGetOption = 0x48B1E0, kSetOption = 0x48B1D0, kMessageBox = 0x4459F0;

// The set-up's name shown in the name text: only ever the argument of a
// "%s" of the routine's own, so a '%' in a name another copy sent is shown
// and a name without its terminator stops at the print's bound.
template <class S>
void print_name(Ctx<S>& k, u32 self) {
    Locals format(k.c, 4);
    k.w8(format.base, '%');
    k.w8(format.base + 1, 's');
    k.w8(format.base + 2, 0);
    k.external(kPrint, self + kNameText, format.base, kRoomName);
}

template <class S>
void owner_hints(Ctx<S>& k) {
    const u32 owner = k.external(hostrows::kOwner);
    k.c.ecx = owner;
    k.external_pops(hostrows::kDepthPair, 1u, 0u);
    k.c.ecx = owner;
    k.external_pops(hostrows::kHints, 4u, 661u, 0x8000u, 663u, 0xFFFFFFFFu, 0xFFFFFFFFu, 8u, 662u);
}

// The closing step of several choices: a switch already chosen answers 4;
// else the room leaves when another player is in it. Without a session no
// player is counted.
template <class S>
u32 leave_check(Ctx<S>& k, u32 self) {
    if (k.r32(self + lanscreen::kCode) == 4) return 4;
    const u32 session = k.r32(kSessionWord);
    if (session != 0 && static_cast<i32>(k.r32(session + kSessionPlayers)) > 1) k.virtual_call(self, 10);
    return 0;
}
// The rest of a room's fill as both rooms lay it out: the opening
// animation, the menu of `rows` visible rows of the texts `ids` over the
// row table, the backdrop, the name text printed by the room's own
// printer, the setting labels, the setup check and the option byte kept
// in range.
template <class S, class Print>
void room_fill(Ctx<S>& k, u32 self, u32 table, u32 rows, std::initializer_list<u32> ids, u32 text, Print print) {
    using lanscreen::on;
    const u32 animation = self + lanscreen::kFrames;
    on(k, lanscreen::kReset, animation);
    k.c.ecx = animation;
    k.external_pops(lanscreen::kConfigure, hostlist::kFrames, 82u, 116u, 1u, 1u, 0u, 0u, lanscreen::kOne,
                    lanscreen::kOne, lanscreen::kOne, 0u);
    on(k, lanscreen::kCommit, animation);

    Locals frame(k.c, 1080 + 8);
    const u32 style = (frame.base + 7) & ~7u;
    on(k, hostlist::kStyleMake, style);
    k.fill(style, 0, 1024);
    k.w32(style + 0x400, 9);
    k.w32(style + 0x404, 13);
    k.w32(style + 0x420, 0xFFFFFFFF);
    k.w32(style + 0x42C, k.r32(kStyleWords));
    k.w32(style + 0x430, k.r32(kStyleWord2));
    const u32 list = self + lanscreen::kList;
    k.c.ecx = list;
    k.external_pops(hostlist::kListInit, table, 0u, 2u, 1u, 0u, 96u, style, 1u);
    k.w8(list + kListDim, 0);
    k.c.ecx = list;
    k.external_pops(hostlist::kListInsets, -195.0f, 135.0f);
    k.c.ecx = list;
    k.external_pops(hostlist::kListSpacing, -50.0f, -8.0f);
    k.c.ecx = list;
    k.external_pops(hostlist::kListPad, 129.0f);
    k.c.ecx = list;
    k.external_pops(hostlist::kListRows, rows);
    k.w8(list + kListDim, 1);
    for (const u32 id : ids) {
        const u32 entry = k.external(lanscreen::kLookup, id);
        k.c.ecx = list;
        k.external_pops(hostlist::kListAdd, entry);
    }
    const u32 backdrop = self + lanscreen::kBackdrop;
    k.c.ecx = backdrop;
    k.external_pops(lanscreen::kConfigure, kBackdropSprite, 0u, 45u, 1u, 1u, 0u, 0u, lanscreen::kOne, lanscreen::kOne,
                    lanscreen::kOne, 0u);
    k.c.ecx = backdrop;
    k.external_pops(hostrows::kPlace, 0.0f, 135.0f, 0u, 0u);
    on(k, lanscreen::kCommit, backdrop);
    k.virtual_call(text, 1);
    k.w32(style + 0x420, 0xFF3F474A);
    k.template method<0x48f2d0>(text, style);
    k.c.ecx = text;
    k.external_pops(kTextPlace, 70.0f, 96.0f);
    k.c.ecx = text;
    k.external_pops(kTextDepth, 2u);
    print(k, self);
    k.template method<0x4EE2E0>(self);
    k.virtual_call(self, 9);
    k.template call<0x4EE930>();
    const u32 option = k.external(kGetOption) & 0xFF;
    if (option == 0xFF || lanscreen::s8(option) >= 67) k.external_pops(kSetOption, u32{k.r8(kOptionByte)});
}
// While the lobby's session runs: its settings kept current (the labels
// and the setup check) while it is open, and the room's cursor, at
// `cursor`, kept on one of its players.
template <class S>
void follow_session(Ctx<S>& k, u32 self, u32 cursor) {
    u32 session = k.r32(kSessionWord);
    if (session == 0) return;
    if (k.r8(session + kSessionSettings) != 0) {
        k.virtual_call(self, 9);
        k.template call<0x4EE930>();
        session = k.r32(kSessionWord);
        if (session == 0) return;
    }
    // The count's word less one, wrapping as the game's 32-bit subtraction.
    const u32 count = k.r32(session + kSessionPlayers);
    if (static_cast<i32>(k.r32(self + cursor)) >= static_cast<i32>(count)) {
        k.w32(self + cursor, count - 1);
        k.w32(kMirror, count - 1);
    }
}
}  // namespace hostroom

// 0x4C70F0: the room filled: the set-up's options checked and packed, the
// opening animation, the four choices, the backdrop, the name text, the
// setting labels, the setup check and the option byte kept in range.
template <class S>
void F_4c70f0(Ctx<S>& k, u32 self) {
    using namespace hostroom;
    using lanscreen::on;
    k.w32(kMirror, 0);
    k.external(kUnpack);
    if (k.r8(kNameOption) != 0) {
        k.c.ecx = kLobby;
        if ((k.external_pops(kNameCheck, kNameOption) & 0xFF) == 0) {
            k.fill(kNameOption, 0, 16);
            k.w8(kNameOption + 16, 0);
        }
    }
    k.external(kPack);
    room_fill(k, self, kRowTable, 2u, {42u, 44u, 45u, 46u}, self + kNameText, &print_name<S>);
}

// 0x4C76A0: the room opened: flags, cursor and the six name labels cleared,
// no target, the fill, the object runtime's input set up.
template <class S>
u32 F_4c76a0(Ctx<S>& k, u32 self) {
    using namespace hostroom;
    k.w8(self + lanscreen::kFocus, 0);
    k.w8(self + lanscreen::kDone, 0);
    k.w8(self + kPanelOpen, 0);
    k.w32(self + kCursor, 0);
    for (u32 r = 0; r < hostrows::kRows; ++r) {
        k.c.ecx = self + hostrows::kNames + hostrows::kNameBytes * r;
        k.external_pops(lanscreen::kLabelInit, lanscreen::kLabelStart, 0u, 0u, 152u, 0xFFFFFFFFu);
    }
    k.w32(self + kTarget, hostlist::kNoScreen);
    k.template method<0x4C70F0>(self);
    owner_hints(k);
    const u32 owner = k.external(hostrows::kOwner);
    k.template method<0x440DF0>(owner, 1u);
    k.w32(owner + kOwnerWord, (k.r32(owner + kOwnerWord) & ~0x1Cu) | 4u);
    k.w8(self + kRefused, 0);
    return 1;
}

// 0x4C7770: once a frame: the animation and backdrop ticked; a finished
// leave answered once; the name text and (while shown) the settings kept
// current; the panel run while open; a refused start with too few players
// explained; then one input by the focus.
template <class S>
u32 F_4c7770(Ctx<S>& k, u32 self) {
    using namespace hostroom;
    using lanscreen::on;
    owner_hints(k);
    on(k, lanscreen::kTick, self + lanscreen::kFrames);
    on(k, lanscreen::kTick, self + lanscreen::kBackdrop);
    if (on(k, lanscreen::kReady, self + lanscreen::kFrames) == 0) return 0;
    if (k.r8(self + lanscreen::kDone) != 0) {
        k.w8(self + lanscreen::kDone, 0);
        return k.r32(self + lanscreen::kCode);
    }
    print_name(k, self);
    follow_session(k, self, kCursor);
    u32 session = 0;
    if (k.r8(self + kPanelOpen) != 0) {
        k.template method<0x4C7670>(self);
        return 0;
    }
    if (k.r8(self + kRefused) != 0) {
        k.w8(self + kRefused, 0);
        session = k.r32(kSessionWord);
        if (session != 0 && static_cast<i32>(k.r32(session + kSessionPlayers)) < 2) {
            k.template method<0x4C7570>(self);
            return 0;
        }
    }
    const u32 code = k.virtual_call(self, 5, 1u);
    const bool choices = k.r8(self + lanscreen::kFocus) != 0;
    const u32 list = self + lanscreen::kList;
    session = k.r32(kSessionWord);
    const bool host = session != 0 && k.r8(session + 0x07) != 0;
    switch (code) {
    case 0:
        if (!choices) {
            k.w32(kMirror, k.r32(self + kCursor));
            k.w32(self + kTarget, 34);
            k.w32(self + lanscreen::kCode, 4);
            k.w8(self + lanscreen::kDone, 1);
            return 0;
        }
        switch (k.r32(list)) {
        case 0:
            k.w32(self + kTarget, host ? 25 : hostlist::kNoScreen);
            k.w32(self + lanscreen::kCode, host ? 4 : 2);
            return leave_check(k, self);
        case 1: k.w32(self + kTarget, 17); return 4;
        case 2:
            if (host) {
                k.external(kRandomise);
                k.w32(self + lanscreen::kCode, 0);
                return 0;
            }
            k.w32(self + kTarget, hostlist::kNoScreen);
            k.w32(self + lanscreen::kCode, 2);
            return leave_check(k, self);
        case 3:
            if (session == 0) return leave_check(k, self);
            if (!host || static_cast<i32>(k.r32(session + kSessionPlayers)) < 2) {
                k.template method<0x4C7570>(self);
                return 0;
            }
            if (k.template call<0x4C74C0>() == 0) {
                k.w32(self + kTarget, 19);
                k.w8(self + kRefused, 1);
                return 4;
            }
            return leave_check(k, self);
        default: return leave_check(k, self);
        }
    case 1: {
        const u32 text = k.external(lanscreen::kLookup, 1065u);
        k.template call<0x492690>(14u, text, 0xFFFFFFFFu, 10u);
        k.c.ecx = k.external(hostrows::kOwner);
        k.external_pops(kMessageBox, 0u);
        return 0;
    }
    case 2:
        if (choices) {
            k.w8(self + lanscreen::kFocus, 0);
            k.w8(list + kListDim, 1);
            k.external(kSound, 1u);
        } else {
            k.virtual_call(self, 7);
        }
        return 0;
    case 3:
        if (choices) k.template method<0x4EDE10>(self);
        return 0;
    case 4:
        if (choices) return 0;
        if (session == 0) return 0;
        if (k.r32(self + kCursor) + 1 == k.r32(session + kSessionPlayers)) {
            k.w8(self + lanscreen::kFocus, 1);
            k.w8(list + kListDim, 0);
            k.external(kSound, 1u);
        } else {
            k.virtual_call(self, 6);
        }
        return 0;
    case 5:
        if (choices) k.template method<0x4EDE00>(self);
        return 0;
    default: return 0;
    }
}

}  // namespace vlrx86::body
