// The race's miles words, kept by the race end's state: the item prices,
// the award of the race just ended, the bonus gathered while it ran and the
// per-mode bonus flag. Every counter is a 32-bit word that wraps.
#pragma once

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;

namespace miles {
inline constexpr u32 kPrices = 0x84B920, kAward = 0x84BCF4, kBonus = 0x84BCF8, kBonusFlag = 0x84BCFC;
inline constexpr u32 kPerUnit = 40;
// The fixed amounts of the six achievements, first to sixth.
inline constexpr u32 kAchievements[6] = {25, 10, 10, 25, 15, 15};

template <class S>
void add_bonus(Ctx<S>& k, u32 miles) {
    k.w32(kBonus, k.r32(kBonus) + miles);
}
}  // namespace miles

// 0x4EF420: the award and the bonus cleared; EAX 0.
template <class S>
u32 F_4ef420(Ctx<S>& k) {
    k.w32(miles::kAward, 0);
    k.w32(miles::kBonus, 0);
    return 0;
}

// 0x4EF430: the per-mode bonus earned.
template <class S>
void F_4ef430(Ctx<S>& k) {
    k.w8(miles::kBonusFlag, 1);
}

// 0x4EF440: 40 miles per unit added to the bonus.
template <class S>
void F_4ef440(Ctx<S>& k, u32 count) {
    miles::add_bonus(k, miles::kPerUnit * count);
}

// 0x4EF460: each achievement whose flag byte is set adds its amount.
template <class S>
void F_4ef460(Ctx<S>& k, u8 f1, u8 f2, u8 f3, u8 f4, u8 f5, u8 f6) {
    const u8 flags[6] = {f1, f2, f3, f4, f5, f6};
    for (u32 i = 0; i < 6; ++i)
        if (flags[i] != 0) miles::add_bonus(k, miles::kAchievements[i]);
}

// 0x4EF4D0: the price of an item.
template <class S>
u32 F_4ef4d0(Ctx<S>& k, u32 item) {
    return k.r32(miles::kPrices + 4 * item);
}

// 0x4EF4E0: the award.
template <class S>
u32 F_4ef4e0(Ctx<S>& k) {
    return k.r32(miles::kAward);
}

// 0x4EF4F0: miles added to the bonus; EAX the miles.
template <class S>
u32 F_4ef4f0(Ctx<S>& k, u32 amount) {
    miles::add_bonus(k, amount);
    return amount;
}

}  // namespace vlrx86::body
