// The object runtime's screen stack reset, the kind of its top screen, the
// release of the embedded-slot record's UI resources, the staged loader's
// step and its small flag routines.
#pragma once

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;

using kit::Tail;

namespace runtime {
// Object runtime record fields.
inline constexpr u32 kStateCode = 0x004, kRootSelector = 0x008, kKindTable = 0x00C, kFlags = 0x20C,
                     kHistoryDepth = 0x220, kHistoryA = 0x221, kHistoryB = 0x241, kStack = 0x284,
                     kStackDepth = 0x484, kOverlay = 0x488, kOverlayOpen = 0x48C, kSlots = 0x51C,
                     kLayout = 0xCE8, kLayoutValid = 0xCF0, kLayoutSpare = 0xCF1;
inline constexpr u32 kHistoryTop = 31;
inline constexpr u32 kKindCopy = 0x7B15E0;
inline constexpr u32 kNoScreen = 83;

// Routines of the native runtime.
inline constexpr u32 kSlotsPop = 0x4464F0, kSlotsPush = 0x446FC0, kRelease = 0x441200, kLatch = 0x441130,
                     kCreate = 0x443EB0, kRefreshKinds = 0x442E70, kScreenKind = 0x564C90, kLayoutOf = 0x4432B0,
                     kHeaderOpen = 0x4447D0;
inline constexpr u32 kArrayDestroy = 0x58165D, kUiReset = 0x465250;

// Screen object slots.
inline constexpr u32 kDestroy = 0, kInit = 1, kSuspend = 4;

// A screen slot that leaves its (absent) arguments alone.
template <class S>
u32 screen_slot(Ctx<S>& k, u32 screen, u32 slot) {
    k.c.ecx = screen;
    return k.indirect(k.r32(k.r32(screen) + 4 * slot), false);
}

// The stack word of level `depth` - 1 (the top one at the stack depth), in
// the guest's 32-bit arithmetic.
inline u32 stack_entry(u32 self, u32 depth) { return self + kStack - 4 + 4 * depth; }

template <class S>
i32 history_depth(Ctx<S>& k, u32 self) {
    return static_cast<std::int8_t>(k.r8(self + kHistoryDepth));
}

template <class S>
void set_history(Ctx<S>& k, u32 self, u32 value) {
    const i32 level = history_depth(k, self);
    k.w8(self + kHistoryA + level, value);
    k.w8(self + kHistoryB + level, value);
}

// Creates a screen of a kind and stacks it, 0 when none was made; its level
// takes `value` in both history bytes.
template <class S>
void stack_new_screen(Ctx<S>& k, u32 self, u32 kind, u32 value) {
    k.c.ecx = self;
    const u32 screen = k.external_pops(kCreate, kind);
    const u32 depth = k.r32(self + kStackDepth);
    k.w32(stack_entry(self, depth + 1), screen);
    k.w32(self + kStackDepth, depth + 1);
    set_history(k, self, value);
}
}  // namespace runtime

// 0x4176D0: clears the runtime flag byte.
template <class S>
void F_4176d0(Ctx<S>& k) {
    k.w8(0x95AF3C, 0);
}

// 0x417F80: clears the runtime word.
template <class S>
void F_417f80(Ctx<S>& k) {
    k.w32(0x8A8CC4, 0);
}

// 0x440DA0: resets the embedded-slot record's four UI resources through the
// game's array iterator.
template <class S>
u32 F_440da0(Ctx<S>& k, u32 self) {
    return k.external_pops(runtime::kArrayDestroy, self + 0x40C, 160u, 4u, runtime::kUiReset);
}

// 0x442EF0: the kind of the top screen, or 83 for an empty (or negative)
// stack; the kind comes from the screen's own query, entered as a jump.
template <class S>
Tail F_442ef0(Ctx<S>& k, u32 self) {
    using namespace runtime;
    const i32 depth = static_cast<i32>(k.r32(self + kStackDepth));
    if (depth <= 0) return k.done(kNoScreen);
    k.c.ecx = k.r32(stack_entry(self, static_cast<u32>(depth)));
    return k.jump_to(kScreenKind);
}

// 0x444B20: back to the root screens. Every stacked screen is suspended and
// destroyed (a level of history and of embedded slots popped with each),
// the first overlay closed when asked, the root screens created again, and
// the top one opened or the kind table refreshed; then one more history
// level is pushed while there is room.
template <class S>
void F_444b20(Ctx<S>& k, u32 self, u8 no_extra_root, u8 refresh, u8 close_overlay) {
    using namespace runtime;
    const i32 depth = static_cast<i32>(k.r32(self + kStackDepth));
    for (i32 n = 0; n < depth; ++n) {
        const u32 at = k.r32(self + kStackDepth);
        const u32 top = k.r32(stack_entry(self, at));
        if (top != 0) {
            screen_slot(k, top, kSuspend);
            k.virtual_call(top, kDestroy, 1u);
            const i32 level = history_depth(k, self);
            if (level > 0) {
                k.w8(self + kHistoryA + level, 0);
                k.w8(self + kHistoryB + level, 0);
                k.w8(self + kHistoryDepth, static_cast<u32>(level - 1));
                k.c.ecx = self + kSlots;
                k.external(kSlotsPop);
            }
        }
        k.w32(self + kStackDepth, at - 1);
    }

    if (close_overlay != 0 && k.r8(self + kOverlayOpen) != 0) {
        const u32 overlay = k.r32(self + kOverlay);
        if (overlay != 0) {
            k.c.ecx = self;
            k.external_pops(kRelease, overlay);
            k.w32(self + kOverlay, 0);
        }
        k.w8(self + kOverlayOpen, 0);
        k.c.ecx = self;
        k.external(kLatch);
    }

    stack_new_screen(k, self, 0, 0);
    stack_new_screen(k, self, 1, 1);
    stack_new_screen(k, self, 6, 1);
    k.w32(self + kStateCode, 1);
    k.w32(self + kFlags, (k.r32(self + kFlags) & ~0x1Cu) | 4u);
    if (no_extra_root == 0) stack_new_screen(k, self, k.r32(self + kRootSelector) == 0 ? 8 : 7, 1);

    if (refresh != 0) {
        k.c.ecx = self;
        k.external(kRefreshKinds);
        for (u32 i = 0; i < 128; ++i) k.w32(kKindCopy + 4 * i, k.r32(self + kKindTable + 4 * i));
    } else {
        const u32 at = k.r32(self + kStackDepth);
        const u32 top = k.r32(stack_entry(self, at));
        // A last root screen that was not made leaves 0 on top: there is no
        // screen whose layout could be opened (the game would call through
        // the vtable of guest object 0).
        if (top != 0) {
            screen_slot(k, top, kInit);
            k.c.ecx = top;
            const u32 kind = k.external(kScreenKind);
            k.c.ecx = self;
            const u32 layout = k.external(kLayoutOf, kind);
            k.w32(self + kLayout, layout);
            k.w8(self + kLayoutValid, layout != 0xFFFFFFFFu ? 1 : 0);
            k.w8(self + kLayoutSpare, 0);
            k.c.ecx = self;
            k.external(kHeaderOpen, kind);
        }
    }

    const i32 level = history_depth(k, self);
    if (level < static_cast<i32>(kHistoryTop)) {
        k.w8(self + kHistoryDepth, static_cast<u32>(level + 1));
        k.w8(self + kHistoryA + level + 1, k.r8(self + kHistoryA + level));
        k.w8(self + kHistoryB + level + 1, k.r8(self + kHistoryB + level));
        k.c.ecx = self + kSlots;
        k.external(kSlotsPush);
    }
}

namespace staged_loader {
// Object runtime record fields.
inline constexpr u32 kStage = 0x000, kList = 0x498, kListCount = 0x518;
inline constexpr u32 kLoaded = 14;
// Guest globals.
inline constexpr u32 kLoaderSprite = 0x631B38, kSpriteWait = 0x6319A1, kRestoreScreens = 0x7B17EC,
                     kProfile = 0x7B17F8, kOptions = 0x7C27D4, kVehicleLoader = 0x83039C, kTable = 0x844A08,
                     kTableName = 0x59DAEC, kTableMode = 0x62563C, kNetworkSetting = 0x659930;
inline constexpr u32 kTableRecord = 176, kTableRecords = 128;
inline constexpr u32 kSaveProfileOption = 2, kNoProfile = 0xFFFFFFFF;
// The loader sprite: scene 0 of bank 71.
inline constexpr u32 kSpriteBank = 71, kSpriteKind = 2, kSpriteScene = 0x470000, kSpritePlayed = 3;
inline constexpr u32 kSharedBank = 68, kSharedKind = 9, kMusicTrack = 30;
inline constexpr u32 kListControl = 2, kFinished = 2;

// Callees.
inline constexpr u32 kListRemove = 0x441410, kSlotsShown = 0x447000, kSlotsInit = 0x4470F0,
                     kRequestBank = 0x42DEB0, kBanksRequested = 0x42DF90, kCommitBank = 0x429920,
                     kBanksReady = 0x4299A0, kCreateSprite = 0x428320, kSpriteStatus = 0x428880,
                     kReleaseSprite = 0x4285A0, kVehicleBegin = 0x48BF20, kNoRequest = 0x448980,
                     kSharedStep = 0x49E580, kOpen = 0x4239C0, kRead = 0x423CB0, kClose = 0x423BD0,
                     kSound = 0x427700, kAssetPack = 0x496170, kAssetPackReady = 0x496180,
                     kBulkInit = 0x4E85E0, kBulkReady = 0x4E8620, kLoadingSpriteClose = 0x4999F0,
                     kRestore = 0x444E10, kMusic = 0x401000, kTeardown = 0x443C30, kTransition = 0x440EF0,
                     kAfterLoad = 0x48C370, kSetNetwork = 0x4EDCE0, kSaveProfile = 0x416420;

template <class S>
void slots_shown(Ctx<S>& k, u32 self) {
    k.c.ecx = self + runtime::kSlots;
    k.external_pops(kSlotsShown, 0u, 0u);
}

template <class S>
bool al(Ctx<S>& k, u32 target) {
    return (k.external(target) & 0xFF) != 0;
}

// Stage 6's table file, read whole each time the stage runs; a missing
// file leaves the table as it was.
template <class S>
void read_table(Ctx<S>& k) {
    const u32 file = k.external(kOpen, kTableName, kTableMode);
    if (file == 0) return;
    k.external(kRead, kTable, kTableRecord, kTableRecords, file);
    k.external(kClose, file);
}

// Stage 12: the loader sprite let go once played out (when asked to wait
// for it), the embedded slots set up and the first screen opened or the
// saved screens restored. False while it waits or when the first screen
// would not open (the runtime torn down).
template <class S>
bool first_screen(Ctx<S>& k, u32 self) {
    if (k.r8(kSpriteWait) != 0) {
        const u32 sprite = k.r32(kLoaderSprite);
        if (k.external(kSpriteStatus, sprite) != kSpritePlayed) return false;
        k.external(kReleaseSprite, sprite);
    }
    k.external(kLoadingSpriteClose);
    k.c.ecx = self + runtime::kSlots;
    k.external(kSlotsInit);
    slots_shown(k, self);
    if (k.r8(kRestoreScreens) != 0) {
        k.c.ecx = self;
        k.external(kRestore);
        k.external(kMusic, 0u, kMusicTrack, 1u);
    } else {
        k.c.ecx = self;
        const u32 screen = k.external_pops(runtime::kCreate, 0u);
        if (screen == 0) return false;
        if ((runtime::screen_slot(k, screen, runtime::kInit) & 0xFF) == 0) {
            k.c.ecx = self;
            k.external_pops(runtime::kRelease, screen);
            k.c.ecx = self;
            k.external(kTeardown);
            return false;
        }
        const u32 depth = k.r32(self + runtime::kStackDepth);
        k.w32(runtime::stack_entry(self, depth + 1), screen);
        k.w32(self + runtime::kStackDepth, depth + 1);
    }
    k.w8(kSpriteWait, 0);
    k.c.ecx = self;
    k.external(kTransition);
    k.external(kAfterLoad);
    k.c.ecx = kNetworkSetting;
    k.external_pops(kSetNetwork, 2u);
    return true;
}
}  // namespace staged_loader

// 0x445500: one step of the staged loader. A listed loading object runs
// first and holds the stages until its control answers finished; then the
// stage runs, returning where it waits and falling through where the next
// stage may follow in the same call.
template <class S>
void F_445500(Ctx<S>& k, u32 self) {
    namespace sl = staged_loader;
    const u32 stage = k.r32(self + sl::kStage);
    if (stage >= 3 && static_cast<i32>(k.r32(self + sl::kListCount)) > 0) {
        const u32 object = k.r32(self + sl::kList);
        if (runtime::screen_slot(k, object, sl::kListControl) != sl::kFinished) return;
        k.c.ecx = self;
        k.external_pops(runtime::kRelease, object);
        k.c.ecx = self + sl::kList;
        k.external_pops(sl::kListRemove, 0u);
        return;
    }
    const auto next = [&](u32 n) { k.w32(self + sl::kStage, n); };
    switch (stage) {
        case 0:
            sl::slots_shown(k, self);
            k.external(sl::kRequestBank, sl::kSpriteBank, sl::kSpriteKind);
            next(1);
            return;
        case 1:
            sl::slots_shown(k, self);
            if (k.external(sl::kBanksRequested) == 0) return;
            k.external(sl::kCommitBank, sl::kSpriteBank, sl::kSpriteKind);
            next(2);
            return;
        case 2:
            if (k.external(sl::kBanksReady) == 0) return;
            k.template call<0x4176D0>();
            k.w32(sl::kLoaderSprite, k.external(sl::kCreateSprite, sl::kSpriteScene, 0u, 1u));
            k.template call<0x4AFEA0>(1u);
            next(3);
            [[fallthrough]];
        case 3:
            k.c.ecx = sl::kVehicleLoader;
            k.external(sl::kVehicleBegin);
            next(4);
            return;
        case 4:
            if (k.external(sl::kNoRequest) == 0) return;
            next(5);
            [[fallthrough]];
        case 5:
            if (!sl::al(k, sl::kSharedStep)) return;
            k.external(sl::kRequestBank, sl::kSharedBank, sl::kSharedKind);
            next(6);
            return;
        case 6:
            if (k.external(sl::kBanksRequested) == 0) return;
            sl::read_table(k);
            if (k.external(sl::kSound, 0u) != 0) return;
            k.external(sl::kAssetPack);
            k.external(sl::kBulkInit);
            k.external(sl::kCommitBank, sl::kSharedBank, sl::kSharedKind);
            next(7);
            [[fallthrough]];
        case 7:
            if (k.external(sl::kBanksReady) == 0 || !sl::al(k, sl::kAssetPackReady) || !sl::al(k, sl::kBulkReady))
                return;
            next(8);
            [[fallthrough]];
        case 8:
            if (k.external(sl::kNoRequest) == 0) return;
            [[fallthrough]];
        case 9:
        case 10:
        case 11:
            next(12);
            [[fallthrough]];
        case 12:
            if (!sl::first_screen(k, self)) return;
            next(13);
            [[fallthrough]];
        case 13:
            if (k.r32(sl::kProfile) != sl::kNoProfile && (k.r8(sl::kOptions) & sl::kSaveProfileOption) != 0)
                k.external(sl::kSaveProfile);
            next(sl::kLoaded);
            return;
        default:
            return;
    }
}

// 0x4AFEA0: stores the loader flag byte; EAX = the old byte, CL = the new.
template <class S>
u32 F_4afea0(Ctx<S>& k, u32 value) {
    const u8 old = k.r8(0x842198);
    k.w8(0x842198, value & 0xFF);
    k.c.ecx = (k.c.ecx & 0xFFFFFF00u) | (value & 0xFF);
    return old;
}

}  // namespace vlrx86::body
