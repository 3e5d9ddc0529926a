// The quest rules of the navigation code's quest file: the quest number of a
// class (0x45C160), the class decision (0x45C2C0), the quest number of a
// stage and its kind (0x45C7E0). They are the one body of these routines for
// every caller: the HUD reaches the level of a stage (0x44C940) and its
// course value (0x44DC50) directly, the Thrill Chase mode through its call
// router; `Lookups` supplies those two answers as `level(stage)` and
// `course(stage)`.
#pragma once

#include <array>
#include <cstdint>

#include "bridge/pc_race_memory.h"

namespace velora::platform::navi {

namespace quest_rules {

// Quest kind minus one by quest number 15-40.
inline constexpr std::array<std::uint8_t, 26> kKinds = {0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0,
                                                        0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2};

// Level n's quest record: class byte +0, quest number +4, result bytes +0x38.
constexpr std::uint32_t record(std::uint32_t level) { return 0x7F2548 + 68 * level; }

inline bool bytes_zero(const PcRaceMemory& m, std::uint32_t r, std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i)
        if (m.u8(r + 0x38 + i) != 0) return false;
    return true;
}

// Class 0 when any of the four first result bytes is set, else 1.
inline std::uint8_t step_a(const PcRaceMemory& m, std::uint32_t r) { return bytes_zero(m, r, 4) ? 1 : 0; }

// The class of a level from the results of the levels before it.
inline std::uint8_t decide_class(const PcRaceMemory& m, std::uint32_t level) {
    using s8 = std::int8_t;
    if (level == 4) {
        const std::uint32_t r3 = record(3);
        const int d = static_cast<s8>(m.u8(r3));
        int sum = 0;
        for (std::uint32_t i = 0; i < 5; ++i) sum += static_cast<s8>(m.u8(r3 + 0x38 + i));
        if (d == 2) {
            if (sum + static_cast<s8>(m.u8(r3 + 0x3D)) == 0) return 3;
            if (sum == 0) return 2;
            return step_a(m, r3);
        }
        if (d <= 0 || sum != 0) return step_a(m, r3);
        return 2;
    }
    if (level == 3) {
        const std::uint32_t r2 = record(2);
        if (static_cast<s8>(m.u8(r2)) >= 1 && bytes_zero(m, r2, 5)) return 2;
        return step_a(m, r2);
    }
    if (level == 2) return bytes_zero(m, record(0), 5) && bytes_zero(m, record(1), 5) ? 1 : 0;
    return 0;
}

}  // namespace quest_rules

// 0x45C160: the quest number of a class on a stage; the course value (less
// 15 above 14) where the class gives the stage no quest of its own.
template <class Lookups>
std::uint32_t quest_of_class_45c160(Lookups& k, std::uint32_t stage, std::uint8_t cls) {
    const std::uint32_t u = k.course(stage);
    const std::uint32_t other = static_cast<std::int32_t>(u) > 14 ? u - 15 : u;
    const bool low = stage >= 3 && stage <= 5, mid = stage >= 6 && stage <= 9, high = stage >= 10 && stage <= 14;
    switch (cls) {
        case 1:
            return low || mid ? stage + 12 : high ? stage + 16 : other;
        case 2:
            return mid ? stage + 16 : high ? stage + 21 : other;
        case 3:
            return high ? stage + 26 : other;
        default:
            return other;
    }
}

// 0x45C2C0: decides the class of the stage's level, stores it and the quest
// number in the level's record and returns the number. The class byte is 0
// while the decision reads.
template <class Lookups>
std::uint32_t special_quest_45c2c0(PcRaceMemory& m, Lookups& k, std::uint32_t stage) {
    const std::uint32_t level = k.level(stage);
    const std::uint32_t r = quest_rules::record(level);
    m.put8(r, 0);
    const std::uint8_t cls = quest_rules::decide_class(m, level);
    m.put8(r, cls);
    const std::uint32_t number = quest_of_class_45c160(k, stage, cls);
    m.put32(r + 4, number);
    return number;
}

// The quest number of a stage: decided once per level by 0x45C2C0, then
// derived from the level's class; stored in the level's record either way.
template <class Lookups>
std::uint32_t quest_number(PcRaceMemory& m, Lookups& k, std::uint32_t stage) {
    const std::uint32_t r = quest_rules::record(k.level(stage));
    const std::uint8_t cls = m.u8(r);
    if (cls == 0xFF) return special_quest_45c2c0(m, k, stage);
    const std::uint32_t number = quest_of_class_45c160(k, stage, cls);
    m.put32(r + 4, number);
    return number;
}

// 0x45C7E0: the kind (class) 0-3 of the stage's quest.
template <class Lookups>
std::uint32_t quest_kind_45c7e0(PcRaceMemory& m, Lookups& k, std::uint32_t stage) {
    const std::uint32_t e = quest_number(m, k, stage);
    if (static_cast<std::int32_t>(e) < 15) return 0;
    return e - 15 <= 25 ? quest_rules::kKinds[e - 15] + 1u : 0;
}

}  // namespace velora::platform::navi
