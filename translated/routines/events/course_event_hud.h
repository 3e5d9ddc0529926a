// The course event on the HUD: the banner that announces an event and then
// carries its in-race sprites, the grade display of a finished event, the
// pop-up chain that flies from the player-car marker to the banner, and the
// tick of the banner's resources.
#pragma once

#include <cmath>
#include <cstdint>

#include "translated/routines/race/frame_services.h"

namespace vlrx86::body {

namespace hud {
// The banner's and the grade display's resources of hud_resources.
inline constexpr u32 kGrade0 = 0, kGrade1 = 1, kGrade2 = 2, kBannerA = 3, kBannerB = 4, kBannerC = 5, kBannerD = 6,
                     kPopup1 = 10, kPopup2 = 11, kPopup3 = 12;
inline constexpr u32 kHeldWord = 0x20, kParkedWord = 0x28, kMoving = 0x88;
inline constexpr u32 kUiReady = 0x4652E0, kUiScaleTo = 0x465310, kUiTickTranslated = 0x465AA0;
inline constexpr u32 kBannerX = 0x850B90, kAnnouncedX = 0x5E0C78, kRaisedX = 0x5E0C88, kTintFactor = 0x5E0C90;
inline constexpr u32 kPopupRelease = 0x75F4;
inline constexpr u32 kAnnounceScene = 0x2B0020, kAnnounceSecondScene = 0x2B003E, kDefaultIcon = 0x2B003A;
inline constexpr u32 kGradeMark = 0x2B001E;
inline constexpr u32 kTintBase = 0xFF0000FF;
inline constexpr u32 kGradeScenes1[7] = {0x2B0031, 0x2B0030, 0x2B002F, 0x2B002E, 0x2B002D, 0x2B002C, 0x2B002B};
inline constexpr u32 kGradeScenes0[7] = {0x2C0086, 0x2C0085, 0x2C0084, 0x2C0083, 0x2C0080, 0x2C0081, 0x2C0082};
}  // namespace hud

// The icon of a kind record: its scene and whether it plays in mode 1.
struct KindIcon {
    u32 scene;
    bool mode1;
};
inline KindIcon kind_icon(i32 kind, i32 v, u32 b, u32 w70, u32 w74, u32 w78) {
    switch (kind) {
        case 1: return {0x460050, true};
        case 2: return {v == 0 ? 0x2B0029u : v == 1 ? 0x2B0028u : v == 2 ? 0x2B002Au : 0u, false};
        case 3: return {v == 0 ? 0x2B0039u : v == 1 ? 0x2B0035u : 0u, false};
        case 4: return {0x2B0022, false};
        case 5:
            if (v == 0) return {w78 != 0 ? 0x2B0027u : 0x2B0037u, false};
            if (v == 1) return {w78 != 0 ? 0x2B0024u : 0x2B0036u, false};
            return {v == 2 ? 0x460051u : 0u, false};
        case 6: return {w70 != 0 ? 0x2B0025u : 0x2B0023u, false};
        case 7: return {0x2B0021, false};
        case 8: return {w74 != 0 ? 0x2B0026u : 0x2B003Bu, false};
        case 9: return {0x460048, false};
        case 10: return {0x460054, false};
        case 11: return {v == 0 || v == 2 ? 0x460053u : v == 1 ? 0x2B0033u : 0u, false};
        case 12: return {0x46004F, false};
        case 13: return {0x46004B, true};
        case 14: return {0x460045, true};
        case 15: return {0x46004D, false};
        case 16: {
            static constexpr u32 kByVariant[6] = {0x460043, 0x46003F, 0x460042, 0x460041, 0x460044, 0x460040};
            if (v >= 0 && v < 6) return {kByVariant[v], v == 4};
            if (v == 6) return {b == 0 ? 0x46005Eu : b == 1 ? 0x46005Du : b == 2 ? 0x46005Fu : 0u, false};
            return {0, false};
        }
        case 17: return {0x460052, false};
        case 18: return {0x46004E, false};
        case 19: return {0x460049, false};
        case 21: return {0x460046, false};
        case 22: return {0x46003E, false};
        case 23: return {0x46004A, false};
        case 24: return {0x460047, false};
        default: return {hud::kDefaultIcon, false};
    }
}

namespace hud {
// The banner resources' common configure words.
template <class S>
void configure_banner(Ctx<S>& k, u32 res, u32 scene, u32 group, u32 mode) {
    ui_configure(k, res, scene, fsv::kNoSprite, fsv::kNoSprite, group, mode, 170.0f, -20.0f, 1.0f, 4.0f, 1.0f, 0);
}
template <class S>
void scale_to(Ctx<S>& k, u32 res, float sx, float sy, float time) {
    k.c.ecx = res;
    k.external_pops(kUiScaleTo, sx, sy, time, 0u);
}
template <class S>
void move_to(Ctx<S>& k, u32 res, float x, float y, float time) {
    k.c.ecx = res;
    k.external_pops(fsv::kUiMotion, x, y, time, 0u);
}
template <class S>
u32 ready(Ctx<S>& k, u32 res) {
    k.c.ecx = res;
    return k.external(kUiReady);
}
// A target x of the banner: a position of the game's data less the banner's
// offset, read afresh for every move.
template <class S>
float banner_x(Ctx<S>& k, u32 position) {
    using X87 = velora::driving::X87;
    return (X87(k.rf(position)) - X87(k.rf(kBannerX))).stored();
}
}  // namespace hud

// 0x4FC9A0: the grade display cleared and the event's banner configured:
// the two announcement sprites, the in-race sprite and the kind's icon.
template <class S>
void F_4fc9a0(Ctx<S>& k, u32 self, u32 kr) {
    using namespace hud;
    for (const u32 j : {kGrade2, kGrade1, kGrade0}) ui_call(k, fsv::kUiReset, hud_resource(self, j));
    configure_banner(k, hud_resource(self, kBannerA), kAnnounceScene, 2, 1);
    configure_banner(k, hud_resource(self, kBannerB), kAnnounceSecondScene, 3, 1);
    configure_banner(k, hud_resource(self, kBannerC), kAnnounceScene, 2, 0);
    const KindIcon icon =
        kind_icon(static_cast<i32>(k.r32(kr + reqm::kKrKind)), static_cast<i32>(k.r32(kr + reqm::kKrVariant)),
                  k.r8(kr + reqm::kKrSubVariant), k.r32(kr + 0x70), k.r32(kr + 0x74), k.r32(kr + 0x78));
    configure_banner(k, hud_resource(self, kBannerD), icon.scene, 3, icon.mode1 ? 1 : 0);
    k.w32(self + reqm::kBannerPhase, 0);
    k.wf(kBannerX, 0.0f);
}

// 0x4FCD40: the banner by its phase: announced, then the in-race sprites,
// raised at the event's start, held with the manager's hold and tinted by
// how far the measure has fallen below its base, removed at the wrap-up.
template <class S>
void F_4fcd40(Ctx<S>& k, u32 self) {
    using namespace hud;
    using X87 = velora::driving::X87;
    const u32 a = hud_resource(self, kBannerA), b = hud_resource(self, kBannerB), c = hud_resource(self, kBannerC),
              d = hud_resource(self, kBannerD);
    switch (k.r32(self + reqm::kBannerPhase)) {
        case 0:
            ui_call(k, fsv::kUiCommit, a);
            ui_call(k, fsv::kUiCommit, b);
            scale_to(k, a, 1.0f, 1.0f, 0.2f);
            scale_to(k, b, 1.0f, 1.0f, 0.2f);
            move_to(k, a, banner_x(k, kAnnouncedX), -50.0f, 0.2f);
            move_to(k, b, banner_x(k, kAnnouncedX), -50.0f, 0.2f);
            k.w32(self + reqm::kBannerPhase, 1);
            return;
        case 1:
            if (ready(k, a) == 0 || ready(k, b) == 0) return;
            ui_call(k, fsv::kUiReset, a);
            ui_call(k, fsv::kUiReset, b);
            ui_call(k, fsv::kUiCommit, c);
            ui_call(k, fsv::kUiCommit, d);
            scale_to(k, c, 1.0f, 1.0f, 0.2f);
            scale_to(k, d, 1.0f, 1.0f, 0.2f);
            move_to(k, c, banner_x(k, kAnnouncedX), -50.0f, 0.2f);
            move_to(k, d, banner_x(k, kAnnouncedX), -50.0f, 0.2f);
            k.w32(self + reqm::kBannerPhase, 2);
            return;
        case 3:
            move_to(k, c, banner_x(k, kRaisedX), -100.0f, 0.5f);
            move_to(k, d, banner_x(k, kRaisedX), -100.0f, 0.5f);
            return;
        case 4: {
            const bool hold = k.r32(self + reqm::kVoiceHold) != 0;
            for (const u32 r : {c, d}) {
                if (k.r32(r + fsv::kSprite) == fsv::kNoSprite) continue;
                const u32 held = k.r32(r + kHeldWord);
                if (hold && held == 0) k.template method<0x465290>(r, 1u);
                if (!hold && held == 1) k.template method<0x465290>(r, 0u);
            }
            const u32 event = k.r32(self + reqm::kCurrentRequest);
            if (event == 0) return;
            const X87 diff = X87(k.rf(event + reqm::kCeMeasure)) - X87(k.rf(event + reqm::kCeMeasureBase));
            if (!(diff.stored() < 0.0f)) return;
            const double tint = (X87(diff.stored()) * X87(k.rf(kTintFactor))).stored();
            i32 v = 0;
            if (tint >= -2147483648.0 && tint < 2147483648.0) {
                const i64 t = static_cast<i64>(std::trunc(tint));
                const i64 rest = 255 - t;
                v = rest < 0 ? 0 : static_cast<i32>(rest & 0xFF);
            }
            const u32 low = static_cast<u32>(v) & 0xFF;
            k.template method<0x465770>(c, kTintBase | low << 16 | low << 8);
            return;
        }
        case 5:
            ui_call(k, fsv::kUiReset, c);
            ui_call(k, fsv::kUiReset, d);
            k.w32(self + reqm::kBannerPhase, 5);
            return;
        default: return;
    }
}

// 0x4FC830: the grade of a finished event shown: the mark for below 4 or
// not, the grade's sprite, and its large sprite sliding in from the left.
// A grade outside 0..6 shows the mark alone.
template <class S>
void F_4fc830(Ctx<S>& k, u32 self, u32 grade) {
    using namespace hud;
    const u32 g2 = hud_resource(self, kGrade2), g1 = hud_resource(self, kGrade1), g0 = hud_resource(self, kGrade0);
    ui_configure(k, g2, 0, fsv::kNoSprite, fsv::kNoSprite, 2, 3, 170.0f, -70.0f, 1.0f, 1.0f, 0.6f, 0);
    ui_configure(k, g1, 0, fsv::kNoSprite, fsv::kNoSprite, 3, 3, 170.0f, -70.0f, 1.0f, 1.0f, 0.6f, 0);
    ui_configure(k, g0, 0, fsv::kNoSprite, fsv::kNoSprite, 4, 3, -500.0f, -90.0f, 1.0f, 1.0f, 3.0f, 0);
    k.w32(g2, kGradeMark | (static_cast<i32>(grade) < 4 ? 1u : 0u));
    if (grade <= 6) {
        k.w32(g1, kGradeScenes1[grade]);
        k.w32(g0, kGradeScenes0[grade]);
    }
    ui_call(k, fsv::kUiCommit, g2);
    ui_call(k, fsv::kUiCommit, g1);
    move_to(k, g0, 30.0f, -90.0f, 0.8f);
    ui_call(k, fsv::kUiCommit, g0);
}

// 0x4FE760: the pop-up chain by its phase: from the marker to the banner's
// raised position once released (or once the banner has settled), parked
// there, and removed at the wrap-up.
template <class S>
void F_4fe760(Ctx<S>& k, u32 self) {
    using namespace hud;
    const u32 p1 = hud_resource(self, kPopup1), p2 = hud_resource(self, kPopup2), p3 = hud_resource(self, kPopup3);
    switch (k.r32(self + reqm::kPopupPhase)) {
        case 1: {
            bool go = k.r32(self + kPopupRelease) == 1;
            if (!go && k.r32(self + fsv::kPopupWaitBanner) == 1 && k.r32(self + reqm::kBannerPhase) == 4 &&
                k.r32(hud_resource(self, kBannerC) + kMoving) == 0)
                go = ready(k, hud_resource(self, kBannerD)) != 0;
            if (!go) return;
            k.w32(self + reqm::kPopupPhase, 2);
            k.w32(self + kPopupRelease, 0);
            ui_call(k, fsv::kUiReset, hud_resource(self, kBannerD));
            k.template method<0x465200>(p2, p1);
            ui_call(k, fsv::kUiReset, p1);
            k.w32(p2 + fsv::kFollowPoint, 0);
            k.w32(p2 + fsv::kFollow, 0);
            ui_call(k, fsv::kUiCommit, p2);
            move_to(k, p2, banner_x(k, kRaisedX), -110.0f, 0.35f);
            scale_to(k, p2, 0.75f, 0.75f, 0.35f);
            return;
        }
        case 2:
            if (k.r32(p2 + kMoving) != 0) return;
            ui_call(k, fsv::kUiReset, p3);
            k.template method<0x465200>(p3, p2);
            k.w32(p3 + kParkedWord, 1);
            ui_call(k, fsv::kUiCommit, p3);
            ui_call(k, fsv::kUiReset, p2);
            k.w32(self + reqm::kPopupPhase, 3);
            return;
        case 4:
            for (const u32 r : {p1, p2, p3}) ui_call(k, fsv::kUiReset, r);
            k.w32(self + reqm::kPopupPhase, 0);
            return;
        default: return;
    }
}

// 0x4FC800: the 15 HUD resources ticked, then the icon resource's tick,
// whose answer is the routine's.
template <class S>
Tail F_4fc800(Ctx<S>& k, u32 self) {
    for (u32 j = 0; j < fsv::kHudResourceCount; ++j) k.template method_c<0x465AA0>(hud_resource(self, j));
    k.c.ecx = self + fsv::kIconResource;
    return k.template jump<0x4659F0>();
}

}  // namespace vlrx86::body
