// The LAN lobby's first screens as the game's own classes: the gate screen's
// slots, the saved login screen with its confirmation box, and the lobby
// login screen with its two typed fields and the session start. The native
// frontend does not build these classes; their routines run wherever game
// code builds the objects through the object runtime's factories.
#pragma once

#include "bridge/translation_kit.h"
#include "translated/routines/common/destroy_slot.h"
#include "translated/routines/frontend/frontend_screens_3.h"

namespace vlrx86::body {

using kit::Ctx;

namespace screens5 {
// Outside routines (ecx = the object named where it has one).
inline constexpr u32 kOwner = 0x4035F0, kTransition = 0x440F70, kLatch = 0x441130, kDepth = 0x442F20,
                     kHints = 0x440EA0, kLookup = 0x465EB0;
inline constexpr u32 kBaseMake = 0x48F480, kListMake = 0x4ED950, kWindowMake = 0x48C490, kKeyboardMake = 0x468E40,
                     kTextMake = 0x48E590, kResourceMake = 0x465160, kChoiceMake = 0x48E310;
inline constexpr u32 kListDestroy = 0x4EDAB0, kLabelEnd = 0x49A650;
inline constexpr u32 kTextPrint = 0x48F280, kTextWrap = 0x48EED0, kTextPlace = 0x48E530, kTextWord = 0x48EF40;
inline constexpr u32 kWindowOpen = 0x48D0C0, kWindowMove = 0x48CB00, kWindowFit = 0x48CEF0, kContentWidth = 0x48CA90,
                     kListLeft = 0x48CAD0, kListTop = 0x48CAE0, kWindowMessage = 0x48CA40;
inline constexpr u32 kListInit = 0x4ECFB0, kListAddText = 0x4ED160, kListAddRow = 0x4ED9B0, kShownRows = 0x4ED810,
                     kListDraw = 0x4ED3E0, kListClear = 0x4EDA60, kListPlace = 0x4ED8A0, kRowHeight = 0x4ED880,
                     kListLayer = 0x4ED8C0, kFirstWord = 0x4F1CE0, kListBack = 0x4ED250, kListOn = 0x4ED2A0;
inline constexpr u32 kLabelText = 0x4EDCF0, kLabelInit = 0x4EDAF0, kLabelMove = 0x4EDCC0, kLabelDraw = 0x4EDB90,
                     kLabelReset = 0x4EDC80;
inline constexpr u32 kKeyLimits = 0x468780, kKeyPlace = 0x4687C0, kKeyWord = 0x468870, kKeyOn = 0x468D70;
inline constexpr u32 kStrncpy = 0x581780, kStrrchr = 0x581090, kBoundedPrint = 0x580265;
inline constexpr u32 kNamesCopy = 0x438900, kLobbyStart = 0x435D60, kJoin = 0x4390B0, kHostOpen = 0x4540A0,
                     kSave = 0x4164D0, kGateFill = 0x4DED80;
// Guest objects and words of the LAN lobby.
inline constexpr u32 kNamesObject = 0x98AB00, kNameCount = 0x98AB18, kNameBuffer = 0x659952, kNameBufferEnd = 0x659A52,
                     kNameTable = 0x7C205C, kPasswordTable = 0x7C20DC, kLobby = 0x98A650, kJoinRecord = 0x98AB70,
                     kLanService = 0x83612C;
inline constexpr u32 kLobbyState = 0x7D68D8, kServiceUp = 0x7D68CA, kHosting = 0x84B21C, kHostKind = 0x63AA6C;
inline constexpr u32 kNoText = 0x6255D5, kRowStep = 0x628074, kListGap = 0x5B4438;
// A window's own slots.
inline constexpr u32 kReset = 1, kMotion = 2, kDisplay = 3, kClose = 4;
inline constexpr u32 kInputSlot = 5;
inline constexpr u32 kNone = 0xFFFFFFFF;
inline constexpr u32 kConfirm = 0, kCancel = 1, kPrevious = 2, kNext = 4;

// The constructor's or destructor's exception-registration record, linked
// for the routine's run; its state word says which members stand.
template <class S>
struct Frame {
    Ctx<S>& k;
    kit::Locals frame;
    Frame(Ctx<S>& ctx, u32 handler) : k(ctx), frame(ctx.c, screens3::Frame::kBytes) {
        k.seh_link(frame.at(0), handler);
        state(kNone);
    }
    ~Frame() { k.seh_unlink(frame.at(0)); }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;
    void state(u32 v) { k.w32(frame.at(screens3::Frame::kState), v); }
};

template <class S>
u32 on(Ctx<S>& k, u32 target, u32 object) {
    k.c.ecx = object;
    return k.external(target);
}
template <class S, class... W>
u32 on_pops(Ctx<S>& k, u32 target, u32 object, W... args) {
    k.c.ecx = object;
    return k.external_pops(target, args...);
}
template <class S>
u32 owner(Ctx<S>& k) {
    return k.external(kOwner);
}
template <class S>
u32 text(Ctx<S>& k, u32 id) {
    return k.external(kLookup, id);
}
template <class S>
void transition(Ctx<S>& k) {
    on_pops(k, kTransition, owner(k), 1u, 30u, 7u);
}
template <class S>
u32 latch(Ctx<S>& k) {
    return on(k, kLatch, owner(k));
}
// The depth pair and the confirm and cancel hints, on one owner fetch.
template <class S>
void hints(Ctx<S>& k, u32 confirm_text) {
    const u32 o = owner(k);
    on_pops(k, kDepth, o, 0u, 0u);
    on_pops(k, kHints, o, 4u, confirm_text, kNone, kNone, kNone, kNone, 8u, 662u);
}
// A float product or sum as the game hands it to an integer interface:
// truncated toward zero, 0x80000000 for what a signed word cannot hold.
inline u32 truncated(float v) {
    if (!(v >= -2147483648.0f && v < 2147483648.0f)) return 0x80000000u;
    return static_cast<u32>(static_cast<i32>(v));
}
// The window's height over n list rows: n rows of [0x628074], truncated.
template <class S>
void fit_rows(Ctx<S>& k, u32 window, u32 rows) {
    const float h = static_cast<float>(static_cast<i32>(rows)) * k.rf(kRowStep);
    k.template method<0x48cac0>(window, truncated(h));
}
template <class S>
float content_width(Ctx<S>& k, u32 window) {
    return static_cast<float>(static_cast<i32>(on(k, kContentWidth, window)));
}
// An x87 value plus a float of the image, rounded to single precision.
template <class S>
float plus(Ctx<S>& k, double value, u32 at) {
    k.fld(value);
    k.fadd(k.rf(at));
    return static_cast<float>(k.fpop());
}
template <class S>
double list_left(Ctx<S>& k, u32 window) {
    k.c.ecx = window;
    return k.external_st0(kListLeft);
}
template <class S>
double list_top(Ctx<S>& k, u32 window) {
    k.c.ecx = window;
    return k.external_st0(kListTop);
}
// The y below the window's text (its f32 +0x12AC, the set's own reader).
template <class S>
double below_text(Ctx<S>& k, u32 window) {
    k.c.ecx = window;
    return k.template call_st0<0x48caf0>();
}
template <class S>
void place_list(Ctx<S>& k, u32 list, float x, float y, u32 layer) {
    on_pops(k, kListPlace, list, x, y);
    on_pops(k, kRowHeight, list, 17.0f);
    on_pops(k, kListLayer, list, layer);
}
template <class S>
u32 at_rest(Ctx<S>& k, u32 window) {
    return k.template method<0x48cbb0>(window) & 0xFF;
}
// A zero-ended guest string's length.
template <class S>
u32 length(Ctx<S>& k, u32 s) {
    u32 n = 0;
    while (k.r8(s + n) != 0) ++n;
    return n;
}
}  // namespace screens5

// ---- Gate screen (kind 22) ------------------------------------------------------------

namespace lobby_gate {
inline constexpr u32 kVtable = 0x5CDA88, kHandler = 0x5910CC;
inline constexpr u32 kCount = 0x34, kList = 0x38, kCaption = 0x74, kWindow = 0x500, kLeaving = 0x17B0;
inline constexpr u32 kHiddenX = 0x696FF0, kHiddenY = 0x696FF4, kShownX = 0x696FF8, kShownY = 0x696FFC,
                     kWidth = 0x697000, kHeight = 0x697004, kCaptionFormat = 0x5CDAA0;
inline constexpr u32 kTitle = 921, kConfirmHint = 661;
}  // namespace lobby_gate

// 0x4DECF0: the gate screen's destructor: the window closed before it goes.
template <class S>
void F_4decf0(Ctx<S>& k, u32 self) {
    using namespace lobby_gate;
    using namespace screens5;
    Frame<S> frame(k, kHandler);
    k.w32(self, kVtable);
    frame.state(3);
    k.virtual_call(self + kWindow, kClose);
    frame.state(2);
    k.template method<0x48c520>(self + kWindow);
    frame.state(1);
    k.template method<0x48e630>(self + kCaption);
    frame.state(0);
    on(k, kListDestroy, self + kList);
    frame.state(kNone);
    k.template method<0x48f4d0>(self);
}

// 0x4DEEA0: display: the list only while the window rests and the screen stays.
template <class S>
u32 F_4deea0(Ctx<S>& k, u32 self) {
    using namespace lobby_gate;
    using namespace screens5;
    k.virtual_call(self + kWindow, kMotion);
    u32 eax = k.virtual_call(self + kWindow, kDisplay);
    if (k.r8(self + kLeaving) != 0) return eax;
    eax = k.template method<0x48cbb0>(self + kWindow);
    if ((eax & 0xFF) == 0) return eax;
    return on(k, kListDraw, self + kList);
}

// 0x4DEEE0: suspend: window closed, list emptied, the transition latched.
template <class S>
u32 F_4deee0(Ctx<S>& k, u32 self) {
    using namespace lobby_gate;
    using namespace screens5;
    k.virtual_call(self + kWindow, kClose);
    on(k, kListClear, self + kList);
    return latch(k);
}

// 0x4DEF10: the leave step: the list goes first, then the window slides out.
template <class S>
void F_4def10(Ctx<S>& k, u32 self) {
    using namespace lobby_gate;
    using namespace screens5;
    on(k, kListClear, self + kList);
    on_pops(k, kWindowMove, self + kWindow, k.r32(kHiddenX), k.r32(kHiddenY), 0.15f);
    k.w8(self + kLeaving, 1);
}

// 0x4DEFE0: init: the caption, the saved names counted, the window opened
// hidden and sliding in over the filled list.
template <class S>
kit::Al F_4defe0(Ctx<S>& k, u32 self) {
    using namespace lobby_gate;
    using namespace screens5;
    k.w8(self + kLeaving, 0);
    k.w32(self + kCount, 0);
    transition(k);
    const u32 caption = self + kCaption;
    k.virtual_call(caption, 1);
    k.external(kTextPrint, caption, kCaptionFormat, 0u, kNone);
    on_pops(k, kTextPlace, caption, 160.0f, 240.0f);
    on_pops(k, kTextWord, caption, 10u);
    on_pops(k, kTextWrap, caption, 255u);
    on_pops(k, kNamesCopy, kNamesObject, kNameBuffer);
    k.w32(self + kCount, k.r32(kNameCount));
    const u32 title = text(k, kTitle);
    on_pops(k, kWindowOpen, self + kWindow, title, kNoText, 0u, k.r32(kHiddenX), k.r32(kHiddenY), k.r32(kWidth),
            k.r32(kHeight), 8u, 0u);
    on_pops(k, kWindowMove, self + kWindow, k.r32(kShownX), k.r32(kShownY), 0.15f);
    on(k, kGateFill, self);
    fit_rows(k, self + kWindow, on(k, kShownRows, self + kList));
    hints(k, kConfirmHint);
    return {1};
}

// ---- Saved login screen (kind 29) and its confirmation box --------------------------------

namespace saved_login {
inline constexpr u32 kVtable = 0x5CDADC, kHandler = 0x591106, kKind = 29;
inline constexpr u32 kList = 0x34, kCount = 0x70, kWindow = 0x74, kBoxList = 0x1324,
                     kBoxWindow = 0x1360, kLeaving = 0x2710, kWord = 0x2714, kBoxShown = 0x2718;
inline constexpr u32 kX = 0x6976AC, kY = 0x6976B0, kWidth = 0x6976B4, kHeight = 0x6976B8, kLayout = 0x5CDAAC;
inline constexpr u32 kTitle = 923, kConfirmHint = 687, kJoinKind = 2, kJoining = 5;
// The box, from the box's own start.
inline constexpr u32 kBoxOwnWindow = 0x3C, kBoxX = 0x6976BC, kBoxY = 0x6976C0, kBoxWidth = 0x6976C4,
                     kBoxHeight = 0x6976C8, kBoxGap = 0x6281E8, kFirstAnswer = 497, kSecondAnswer = 498;
}  // namespace saved_login

// 0x4DF450: the saved login screen's destructor.
template <class S>
void F_4df450(Ctx<S>& k, u32 self) {
    using namespace saved_login;
    using namespace screens5;
    Frame<S> frame(k, kHandler);
    k.w32(self, kVtable);
    frame.state(3);
    k.template method<0x48c520>(self + kBoxWindow);
    frame.state(2);
    on(k, kListDestroy, self + kBoxList);
    frame.state(1);
    k.template method<0x48c520>(self + kWindow);
    frame.state(0);
    on(k, kListDestroy, self + kList);
    frame.state(kNone);
    k.template method<0x48f4d0>(self);
}

// 0x4DF4E0: init: the saved names into the list (no slot at or past the
// buffer's end is read), the window fitted to the rows shown.
template <class S>
kit::Al F_4df4e0(Ctx<S>& k, u32 self) {
    using namespace saved_login;
    using namespace screens5;
    k.w8(self + kLeaving, 0);
    k.w8(self + kBoxShown, 0);
    k.w32(self + kCount, 0);
    transition(k);
    on_pops(k, kNamesCopy, kNamesObject, kNameBuffer);
    k.w32(self + kCount, k.r32(kNameCount));
    const u32 window = self + kWindow, list = self + kList;
    k.virtual_call(window, kReset);
    const u32 title = text(k, kTitle);
    on_pops(k, kWindowOpen, window, title, kNoText, 0u, k.r32(kX), k.r32(kY), k.r32(kWidth), k.r32(kHeight), 7u, 0u);
    on_pops(k, kListInit, list, kLayout, content_width(k, window), 1u, 1u, 8u);
    k.w8(list + 0x13, 0);
    const float x = static_cast<float>(list_left(k, window));
    const float y = static_cast<float>(list_top(k, window)) + k.rf(kListGap);
    place_list(k, list, x, y, 8u);
    k.w8(list + 0x15, 1);
    const i32 count = static_cast<i32>(k.r32(self + kCount));
    if (count > 0) {
        u32 slot = kNameBuffer;
        for (i32 i = 0; i < count && slot < kNameBufferEnd; ++i, slot += 16) on_pops(k, kListAddText, list, slot, 0u);
    }
    fit_rows(k, window, on(k, kShownRows, list));
    hints(k, kConfirmHint);
    return {1};
}

// 0x4DF660: the join step: the picked name with its stored password.
template <class S>
u32 F_4df660(Ctx<S>& k, u32 self) {
    using namespace saved_login;
    using namespace screens5;
    on(k, kLobbyStart, kLobby);
    k.w32(kLobbyState, kJoining);
    const u32 i = k.r32(self + kList);
    on_pops(k, kJoin, kJoinRecord, kJoinKind, kNameTable + 16 * i, kPasswordTable + 8 * i, 0u);
    return 0;
}

// 0x4DF6A0: the leave step.
template <class S>
u32 F_4df6a0(Ctx<S>& k, u32 self) {
    using namespace saved_login;
    using namespace screens5;
    on(k, kListClear, self + kList);
    k.w8(self + kLeaving, 1);
    return latch(k);
}

// 0x4DF6C0: the confirmation box opens over its message, the second answer
// selected.
template <class S>
kit::Al F_4df6c0(Ctx<S>& k, u32 box, u32 message) {
    using namespace saved_login;
    using namespace screens5;
    const u32 window = box + kBoxOwnWindow, list = box;
    k.virtual_call(window, kReset);
    on_pops(k, kWindowOpen, window, kNoText, message, 0u, k.r32(kBoxX), k.r32(kBoxY), k.r32(kBoxWidth),
            k.r32(kBoxHeight), 10u, 0u);
    on_pops(k, kWindowFit, window, 1u, 25u);
    on_pops(k, kListInit, list, 0u, content_width(k, window), 1u, 0u, 0u);
    k.w8(list + 0x13, 0);
    const float x = static_cast<float>(list_left(k, window));
    const float y = static_cast<float>(below_text(k, window)) + k.rf(kBoxGap);
    place_list(k, list, x, y, 11u);
    on_pops(k, kListAddText, list, text(k, kFirstAnswer), 0u);
    on_pops(k, kListAddText, list, text(k, kSecondAnswer), 0u);
    on_pops(k, kFirstWord, list, 1u);
    return {1};
}

// 0x4DF7B0: the box's step: 1 for the first answer, 2 for the second or a cancel.
template <class S>
u32 F_4df7b0(Ctx<S>& k, u32 box, u32 code) {
    using namespace saved_login;
    using namespace screens5;
    k.virtual_call(box + kBoxOwnWindow, kMotion);
    switch (code) {
        case kConfirm: return k.r32(box) == 0 ? 1 : 2;
        case kCancel: return 2;
        case kPrevious: on(k, kListBack, box); return 0;
        case kNext: on(k, kListOn, box); return 0;
        default: return 0;
    }
}

// 0x4DF820: the saved login screen's constructor.
template <class S>
u32 F_4df820(Ctx<S>& k, u32 self) {
    using namespace saved_login;
    using namespace screens5;
    Frame<S> frame(k, kHandler);
    on(k, kBaseMake, self);
    frame.state(0);
    k.w32(self, kVtable);
    on(k, kListMake, self + kList);
    frame.state(1);
    on(k, kWindowMake, self + kWindow);
    frame.state(2);
    on(k, kListMake, self + kBoxList);
    frame.state(3);
    on(k, kWindowMake, self + kBoxWindow);
    k.w32(self + 8, kKind);
    k.w8(self + kLeaving, 0);
    k.w32(self + kWord, 2);
    k.w32(self + kCount, 0);
    return self;
}

// 0x4DFA60: display: nothing while leaving; the box over the screen while shown.
template <class S>
u32 F_4dfa60(Ctx<S>& k, u32 self) {
    using namespace saved_login;
    using namespace screens5;
    if (k.r8(self + kLeaving) != 0) return k.r8(self + kLeaving);
    on(k, kListDraw, self + kList);
    k.virtual_call(self + kWindow, kMotion);
    const u32 eax = k.virtual_call(self + kWindow, kDisplay);
    if (k.r8(self + kBoxShown) == 0) return eax;
    on(k, kListDraw, self + kBoxList);
    return k.virtual_call(self + kBoxWindow, kDisplay);
}

// 0x4DFAB0: suspend: the box hidden, both lists emptied, both windows closed.
template <class S>
u32 F_4dfab0(Ctx<S>& k, u32 self) {
    using namespace saved_login;
    using namespace screens5;
    k.w8(self + kBoxShown, 0);
    on(k, kListClear, self + kList);
    k.virtual_call(self + kWindow, kClose);
    on(k, kListClear, self + kBoxList);
    return k.virtual_call(self + kBoxWindow, kClose);
}

// ---- Lobby login screen (kind 30) ------------------------------------------------------

namespace lobby_login {
inline constexpr u32 kVtable = 0x5CDB44, kHandler = 0x59114A, kKind = 30, kGate = 22;
inline constexpr u32 kCount = 0x34, kList = 0x38, kKeyboard = 0x74, kWindow = 0x780, kNameLabel = 0x1A30,
                     kPasswordLabel = 0x1ABC, kName = 0x1B48, kPassword = 0x1B58, kPasswordEnd = 0x1B60,
                     kNameEntry = 0x1B61, kPasswordEntry = 0x1B62, kClosed = 0x1B63, kStep = 0x1B64;
inline constexpr u32 kNameBytes = 16, kPasswordBytes = 8, kNameShortest = 6, kPasswordShortest = 4;
inline constexpr u32 kLabelY = 0x697D74, kListWord = 0x697D84, kLabelWidth = 0x697D88, kX = 0x697D8C, kY = 0x697D90,
                     kWidth = 0x697D94, kHeight = 0x697D98, kItems = 0x5CDAF8, kLabelGap = 0x5CDB5C;
inline constexpr u32 kLabelX = 336, kLabelColour = 0xFF3F474A, kLabelLayer = 10, kMask = '#';
inline constexpr u32 kJoinTitle = 922, kJoinMessage = 946, kHostTitle = 981, kHostMessage = 984;
inline constexpr u32 kGuestJoin = 1, kServiceRequested = 2, kJoining = 5;
// The keyboard's answers.
inline constexpr u32 kAccept = 1, kAbandon = 2, kTypingCodes = 6;

// The lobby state for the host kind (2, 1 and 0), or the word as it was.
template <class S>
void host_state(Ctx<S>& k) {
    const u32 kind = k.r32(screens5::kHostKind);
    if (kind <= 2) k.w32(screens5::kLobbyState, 6 + kind);
}

// The session start: as host over the typed name and password, or as a guest
// joining once both fields are long enough.
template <class S>
u32 session_start(Ctx<S>& k, u32 self) {
    using namespace screens5;
    if (k.r8(kHosting) != 0) {
        host_state(k);
        k.external(kHostOpen, self + kName, self + kPassword);
        return 0;
    }
    if (length(k, self + kName) < kNameShortest || length(k, self + kPassword) < kPasswordShortest) return 0;
    on(k, kLobbyStart, kLobby);
    k.w32(kLobbyState, kJoining);
    on_pops(k, kJoin, kJoinRecord, kGuestJoin, self + kName, self + kPassword, 0u);
    return 0;
}
template <class S>
void clear_name(Ctx<S>& k, u32 self) {
    k.fill(self + kName, 0, kNameBytes);
    k.w8(self + kPassword, 0);  // the password's first byte follows the name
    screens5::on_pops(k, screens5::kLabelText, self + kNameLabel, self + kName);
}
template <class S>
void clear_password(Ctx<S>& k, u32 self) {
    k.fill(self + kPassword, 0, kPasswordBytes);
    k.w8(self + kPasswordEnd, 0);
    screens5::on_pops(k, screens5::kLabelText, self + kPasswordLabel, self + kPassword);
}
template <class S>
void label_init(Ctx<S>& k, u32 label, u32 y) {
    using namespace screens5;
    on_pops(k, kLabelInit, label, kNoText, kLabelX, y, k.r32(kLabelWidth), kLabelColour);
    on_pops(k, kFirstWord, label, kLabelLayer);
}
// The keyboard opened over one field with its limits.
template <class S>
void open_entry(Ctx<S>& k, u32 self, u32 flag, u32 shortest, u32 longest) {
    using namespace screens5;
    const u32 keys = self + kKeyboard;
    k.w8(self + kNameEntry, 0);
    k.w8(self + kPasswordEntry, 0);
    k.virtual_call(keys, kReset);
    k.w8(self + flag, 1);
    on_pops(k, kKeyLimits, keys, shortest, longest);
    on_pops(k, kKeyPlace, keys, 0.0f, 60.0f);
    on_pops(k, kKeyWord, keys, 18u);
    on_pops(k, kKeyOn, keys, 1u);
}
}  // namespace lobby_login

// 0x4DFAF0: the lobby login screen's constructor.
template <class S>
u32 F_4dfaf0(Ctx<S>& k, u32 self) {
    using namespace lobby_login;
    using namespace screens5;
    Frame<S> frame(k, kHandler);
    on(k, kBaseMake, self);
    frame.state(0);
    k.w32(self, kVtable);
    on(k, kListMake, self + kList);
    frame.state(1);
    on(k, kKeyboardMake, self + kKeyboard);
    frame.state(2);
    on(k, kWindowMake, self + kWindow);
    frame.state(3);
    k.template method<0x570ac0>(self + kNameLabel);
    frame.state(4);
    k.template method<0x570ac0>(self + kPasswordLabel);
    k.w8(self + kClosed, 0);
    k.w32(self + kCount, 0);
    k.w8(self + kNameEntry, 0);
    k.w8(self + kPasswordEntry, 0);
    k.w32(self + 8, kKind);
    k.w32(self + kStep, 2);
    return self;
}

// 0x4DFBA0: the lobby login screen's destructor.
template <class S>
void F_4dfba0(Ctx<S>& k, u32 self) {
    using namespace lobby_login;
    using namespace screens5;
    Frame<S> frame(k, kHandler);
    k.w32(self, kVtable);
    frame.state(4);
    on(k, kLabelEnd, self + kPasswordLabel);
    frame.state(3);
    on(k, kLabelEnd, self + kNameLabel);
    frame.state(2);
    k.template method<0x48c520>(self + kWindow);
    frame.state(1);
    k.template method<0x4690a0>(self + kKeyboard);
    frame.state(0);
    on(k, kListDestroy, self + kList);
    frame.state(kNone);
    k.template method<0x48f4d0>(self);
}

// 0x4DFC30: the session start on its own.
template <class S>
u32 F_4dfc30(Ctx<S>& k, u32 self) {
    return lobby_login::session_start(k, self);
}

// 0x4DFCF0: the list closed: from here the control walks the login steps.
template <class S>
void F_4dfcf0(Ctx<S>& k, u32 self) {
    screens5::on(k, screens5::kListClear, self + lobby_login::kList);
    k.w8(self + lobby_login::kClosed, 1);
}

// 0x4DFD10: both labels placed under the window's text and drawn, the
// password masked. The masked copy stays inside its 12 bytes: its length is
// that of the 8-byte copy, and the copy always ends.
template <class S>
void F_4dfd10(Ctx<S>& k, u32 self) {
    using namespace lobby_login;
    using namespace screens5;
    const float y = plus(k, below_text(k, self + kWindow), kLabelGap);
    k.wf(kLabelY, y);
    on_pops(k, kLabelMove, self + kNameLabel, kLabelX, truncated(y));
    on(k, kLabelDraw, self + kNameLabel);
    const float y2 = k.rf(kLabelY) + k.rf(kRowStep);
    on_pops(k, kLabelMove, self + kPasswordLabel, kLabelX, truncated(y2));
    kit::Locals masked(k.c, 12);
    k.fill(masked.base, 0, 12);
    k.external(kStrncpy, masked.base, self + kPassword, kPasswordBytes);
    u32 n = 0;
    while (n < kPasswordBytes && k.r8(self + kPassword + n) != 0) ++n;
    k.fill(masked.base, kMask, n);
    on_pops(k, kLabelText, self + kPasswordLabel, masked.base);
    on(k, kLabelDraw, self + kPasswordLabel);
}

// 0x4DFDE0: the login name cleared (and with it the password's first byte).
template <class S>
void F_4dfde0(Ctx<S>& k, u32 self) {
    lobby_login::clear_name(k, self);
}

// 0x4DFE10: the login password cleared.
template <class S>
void F_4dfe10(Ctx<S>& k, u32 self) {
    lobby_login::clear_password(k, self);
}

// 0x4DFE40: the name check: 1 too short, 2 with a space, else 0.
template <class S>
u32 F_4dfe40(Ctx<S>& k, u32 self) {
    using namespace lobby_login;
    if (screens5::length(k, self + kName) < kNameShortest) return 1;
    return k.external(screens5::kStrrchr, self + kName, u32{' '}) != 0 ? 2 : 0;
}

// 0x4DFE80: the password check: 1 too short, 2 with a space, else 0.
template <class S>
u32 F_4dfe80(Ctx<S>& k, u32 self) {
    using namespace lobby_login;
    if (screens5::length(k, self + kPassword) < kPasswordShortest) return 1;
    return k.external(screens5::kStrrchr, self + kPassword, u32{' '}) != 0 ? 2 : 0;
}

// 0x4DFEC0: the hint for the selected row in the window's message.
template <class S>
u32 F_4dfec0(Ctx<S>& k, u32 self) {
    using namespace lobby_login;
    using namespace screens5;
    const u32 window = self + kWindow;
    auto show = [&](u32 id) { return k.external(kWindowMessage, window, text(k, id)); };
    auto show_n = [&](u32 id, u32 n) { return k.external(kWindowMessage, window, text(k, id), n); };
    const u32 row = k.r32(self + kList);
    if (k.r8(self + kName) != 0 && row == 0) {
        const u32 r = k.template method<0x4dfe40>(self);
        return r == 0 ? show(937) : r == 1 ? show_n(938, 6) : show(939);
    }
    if (k.r8(self + kPassword) != 0 && row == 1) {
        const u32 r = k.template method<0x4dfe80>(self);
        return r == 0 ? show(940) : r == 1 ? show_n(941, 4) : show(942);
    }
    switch (row) {
        case 0: return show_n(943, 6);
        case 1: return show_n(944, 4);
        case 2: {
            const u32 p = k.template method<0x4dfe80>(self);
            const u32 n = k.template method<0x4dfe40>(self);
            if (k.r8(kHosting) != 0) return show(984);
            return show(p == 0 && n == 0 ? 945 : 946);
        }
        default: return row;
    }
}

// 0x4E0070: display: the labels, the list and the window until the list closes.
template <class S>
u32 F_4e0070(Ctx<S>& k, u32 self) {
    using namespace lobby_login;
    if (k.r8(self + kClosed) != 0) return k.r8(self + kClosed);
    k.template method<0x4dfd10>(self);
    screens5::on(k, screens5::kListDraw, self + kList);
    return k.virtual_call(self + kWindow, screens5::kDisplay);
}

// 0x4E00A0: one keyboard answer: the typed text into its field while typing;
// accept or abandon closes the keyboard, abandon emptying the field first.
template <class S>
void F_4e00a0(Ctx<S>& k, u32 self, u32 code) {
    using namespace lobby_login;
    using namespace screens5;
    if (code >= kTypingCodes) return;
    const bool name = k.r8(self + kNameEntry) != 0, password = k.r8(self + kPasswordEntry) != 0;
    if (code != kAccept && code != kAbandon) {
        if (name) {
            k.template method<0x468750>(self + kKeyboard, self + kName, kNameBytes);
            if (k.template method<0x4eddb0>(self + kNameLabel, self + kName) != 0)
                on_pops(k, kLabelText, self + kNameLabel, self + kName);
        } else if (password) {
            k.template method<0x468750>(self + kKeyboard, self + kPassword, kPasswordBytes);
        }
        return;
    }
    if (code == kAbandon) {
        if (name)
            k.template method<0x4dfde0>(self);
        else if (password)
            k.template method<0x4dfe10>(self);
    }
    k.w8(self + kNameEntry, 0);
    k.w8(self + kPasswordEntry, 0);
    on_pops(k, kKeyOn, self + kKeyboard, 0u);
}

// 0x4E0170: init: both fields and labels emptied, the window opened with the
// joining or hosting rows; the login step keeps its value.
template <class S>
kit::Al F_4e0170(Ctx<S>& k, u32 self) {
    using namespace lobby_login;
    using namespace screens5;
    k.w8(self + kClosed, 0);
    k.w32(self + kCount, 0);
    k.w8(self + kNameEntry, 0);
    k.w8(self + kPasswordEntry, 0);
    clear_name(k, self);
    clear_password(k, self);
    label_init(k, self + kNameLabel, truncated(k.rf(kLabelY)));
    label_init(k, self + kPasswordLabel, truncated(k.rf(kLabelY) + k.rf(kRowStep)));
    on_pops(k, kKeyPlace, self + kKeyboard, 0.0f, 60.0f);
    transition(k);
    on_pops(k, kNamesCopy, kNamesObject, kNameBuffer);
    k.w32(self + kCount, k.r32(kNameCount));
    const bool hosting = k.r8(kHosting) != 0;
    const u32 title = text(k, hosting ? kHostTitle : kJoinTitle);
    const u32 message = text(k, hosting ? kHostMessage : kJoinMessage);
    const u32 window = self + kWindow, list = self + kList;
    on_pops(k, kWindowOpen, window, title, message, 0u, k.r32(kX), k.r32(kY), k.r32(kWidth), k.r32(kHeight), 8u, 0u);
    on_pops(k, kListInit, list, kItems, content_width(k, window), 1u, 0u, 0u);
    on_pops(k, kWindowFit, window, 1u, 68u);
    const float x = static_cast<float>(list_left(k, window));
    const float y = plus(k, below_text(k, window), kLabelGap);
    place_list(k, list, x, y, 9u);
    k.w32(list + 0x2C, k.r32(kListWord));
    for (u32 row = hosting ? 3 : 0, end = row + 3; row < end; ++row) on_pops(k, kListAddRow, list, row, 0u);
    return {1};
}

// 0x4E03A0: control: the login steps once the list has closed, else the
// keyboard's answer while a field is open, else the rows.
template <class S>
u32 F_4e03a0(Ctx<S>& k, u32 self) {
    using namespace lobby_login;
    using namespace screens5;
    const bool typing = k.r8(self + kNameEntry) != 0 || k.r8(self + kPasswordEntry) != 0;
    const u32 code = k.virtual_call(self, kInputSlot, typing ? kNone : 1u);
    if (k.r8(self + kClosed) != 0) {
        const u32 step = k.r32(self + kStep);
        if (step == 0) {
            k.w32(self + kStep, 1);
            session_start(k, self);
            return 0;
        }
        if (step != 1) {
            k.w8(self + kClosed, 0);
            return step;
        }
        const bool saved = (k.external(kSave) & 0xFF) != 0;
        k.w32(self + kStep, 4);
        k.w32(self + 4, kGate);
        if (saved) {
            k.w8(self + kClosed, 0);
            return 4;
        }
    }
    k.virtual_call(self + kWindow, kMotion);
    if (k.r8(self + kNameEntry) != 0 || k.r8(self + kPasswordEntry) != 0) {
        const u32 answer = k.virtual_call(self + kKeyboard, kMotion);
        k.template method<0x4e00a0>(self, answer);
        k.template method<0x4dfec0>(self);
        return 0;
    }
    switch (code) {
        case kConfirm: {
            const u32 row = k.r32(self + kList);
            if (row == 0) {
                open_entry(k, self, kNameEntry, 6, 16);
            } else if (row == 1) {
                open_entry(k, self, kPasswordEntry, 4, 8);
            } else if (row == 2) {
                if (k.template method<0x4dfe80>(self) != 0 || k.template method<0x4dfe40>(self) != 0) {
                    k.template method<0x4dfec0>(self);
                } else if (k.r8(kServiceUp) != 0) {
                    k.template method<0x4dfcf0>(self);
                    if (k.r8(kHosting) == 0) k.w32(self + kStep, 1);
                    session_start(k, self);
                } else {
                    k.w32(kLobbyState, kServiceRequested);
                    k.template method<0x4942b0>(kLanService);
                    k.w8(self + kClosed, 1);
                    k.w32(self + kStep, 0);
                    k.template method<0x4dfcf0>(self);
                }
            }
            break;
        }
        case kCancel:
            k.w32(self + 4, kGate);
            k.w32(self + kStep, 4);
            k.template method<0x4dfcf0>(self);
            break;
        case kPrevious:
            on(k, kListBack, self + kList);
            k.template method<0x4dfec0>(self);
            break;
        case kNext:
            on(k, kListOn, self + kList);
            k.template method<0x4dfec0>(self);
            break;
        default:
            break;
    }
    return 0;
}

// 0x4E0600: suspend: window, list and keyboard let go, both fields emptied.
template <class S>
u32 F_4e0600(Ctx<S>& k, u32 self) {
    using namespace lobby_login;
    using namespace screens5;
    k.virtual_call(self + kWindow, kClose);
    on(k, kListClear, self + kList);
    k.virtual_call(self + kKeyboard, kClose);
    clear_name(k, self);
    clear_password(k, self);
    return latch(k);
}

}  // namespace vlrx86::body
