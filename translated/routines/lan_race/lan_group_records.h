// The LAN group state as each machine keeps it: counts and lists over the
// LAN player records, the race group's ranking, the statistics setting words
// a LAN race agrees on, the status texts of the race preparation, the tick
// step and the running-state gate that tells the arcade flow when to stop.
// Counts and indexes come from guest memory and stay unchecked as the game
// keeps them, but for the ranking's two eight-entry arrays.
#pragma once

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;

namespace lan_group {
// The LAN group block.
inline constexpr u32 kChecksOff = 0x7DF108, kPlayerCount = 0x7DF10A, kLocalIndex = 0x7DF10B, kGroupCount = 0x7DF10F,
                     kGroupMembers = 0x7DF110, kGroupRanks = 0x7DF118, kGroupTimer = 0x7DF198,
                     kFlagBAll = 0x7DF1A4, kRunningCount = 0x7DF1B4, kLanMode = 0x7DF34C;
// Record pointers the race preparation sets.
inline constexpr u32 kSelfRecord = 0x7F1888, kLeaderRecord = 0x7F1930, kPlayer0Record = 0x7E16C0;
// LAN player record fields.
inline constexpr u32 kAvailability = 0x10, kRankScore = 0x12, kMarked = 0x14, kTargetIndex = 0x15,
                     kLeaderIndex = 0x16, kMemberCount = 0x17, kMembers = 0x18, kMemberRanks = 0x20,
                     kSyncState = 0x29, kWaitFlag = 0x4E, kSettingByte = 0x4F;
inline constexpr u32 kGroupMost = 8, kRunning = 5, kWaitTimer = 59;
// The statistics setting words.
inline constexpr u32 kStatsA = 0x7D6748, kStatsB = 0x7D674C, kStatsC = 0x7D672C, kStatsD = 0x7D6734,
                     kStatsE = 0x7D6738;
// Status texts and the words they read.
inline constexpr u32 kTrafficCount = 0x680AD4, kTickWord = 0x7EE230;
inline constexpr u32 kTextHeader = 0x5A916C, kTrafficFormat = 0x5A915C, kCentredText = 0x5A917C,
                     kSettingText = 0x5A9194;
inline constexpr u32 kStatusBits[6][2] = {{0x2000000, 0x5A9148},  {0x20000000, 0x5A9130}, {0x10000000, 0x5A9114},
                                          {0x40000000, 0x5A9100}, {0x200000, 0x5A90F0},   {0x80000, 0x5A90DC}};
inline constexpr u32 kTrafficBit = 0x100000, kStatusRecord = 92;

// Callees.
inline constexpr u32 kPlayer = 0x42E030, kTick = 0x417F70, kNothing = 0x49A650, kFont = 0x42CA60,
                     kTextMode = 0x42CCB0, kAlign = 0x42C360, kCursor = 0x42CC00, kTextPair = 0x42CB90,
                     kPrint = 0x42CCE0;

template <class S>
bool group_checks_off(Ctx<S>& k) {
    return k.r8(kChecksOff) != 0;
}
template <class S>
i32 group_players(Ctx<S>& k) {
    return static_cast<std::int8_t>(k.r8(kPlayerCount));
}
template <class S>
u32 group_record(Ctx<S>& k, u32 index) {
    return k.template call<kPlayer>(index);
}
}  // namespace lan_group

// ---- Player records and group queries ------------------------------------------

// 0x455350: the number of marked players.
template <class S>
u32 F_455350(Ctx<S>& k) {
    using namespace lan_group;
    if (group_checks_off(k)) return 0;
    u32 n = 0;
    for (i32 i = 0; i < group_players(k); ++i)
        if (k.r8(group_record(k, static_cast<u32>(i)) + kMarked) != 0) ++n;
    return n;
}

// 0x4553A0: the local player's group list (the local player first, then
// every player that follows it) written into the self record.
template <class S>
u32 F_4553a0(Ctx<S>& k) {
    using namespace lan_group;
    const u32 local = k.r8(kLocalIndex);
    k.w8(k.r32(kSelfRecord) + kMembers, local);
    u32 n = 1;
    for (i32 j = 0; j < group_players(k); ++j) {
        if (static_cast<u32>(j) == local) continue;
        if (k.r8(group_record(k, static_cast<u32>(j)) + kLeaderIndex) == local) {
            k.w8(k.r32(kSelfRecord) + kMembers + n, static_cast<u32>(j));
            ++n;
        }
    }
    k.w8(k.r32(kSelfRecord) + kMemberCount, n);
    return n;
}

// 0x455420: players that chose the local player without following it.
template <class S>
u32 F_455420(Ctx<S>& k) {
    using namespace lan_group;
    if (group_checks_off(k)) return 0;
    const u32 local = k.r8(kLocalIndex);
    u32 n = 0;
    for (i32 i = 0; i < group_players(k); ++i) {
        const u32 p = group_record(k, static_cast<u32>(i));
        if (k.r8(p + kTargetIndex) == local && k.r8(p + kLeaderIndex) != local) ++n;
    }
    return n;
}

// 0x455480: 1 when another available player leads a group of its own.
template <class S>
u32 F_455480(Ctx<S>& k) {
    using namespace lan_group;
    if (group_checks_off(k) || static_cast<std::int16_t>(k.r16(kGroupTimer)) < 1) return 0;
    u32 noted = 0;
    for (i32 i = 0; i < group_players(k); ++i) {
        const u32 p = group_record(k, static_cast<u32>(i));
        if (p != k.r32(kLeaderRecord) && static_cast<std::int16_t>(k.r16(p + kAvailability)) > 0 &&
            k.r8(p + kLeaderIndex) == static_cast<u32>(i))
            noted = 1;
    }
    return noted;
}

// 0x4554E0: marks the local player as in state 1 and answers how many
// members of the followed group are not yet.
template <class S>
u32 F_4554e0(Ctx<S>& k) {
    using namespace lan_group;
    if (group_checks_off(k)) return 0;
    k.w8(k.r32(kSelfRecord) + kSyncState, 1);
    const u32 leader = k.r32(kLeaderRecord);
    const u32 n = k.r8(leader + kMemberCount);
    u32 result = n;
    for (u32 m = 0; m < n; ++m)
        if (k.r8(group_record(k, k.r8(leader + kMembers + m)) + kSyncState) == 1) --result;
    return result;
}

// 0x455530: ranks the race group by score (higher first, a tie to the later
// member) and publishes the ranks, or answers whether every member holds
// the same ones. The group count sizes two eight-entry arrays: a larger
// one is refused before anything is written.
template <class S>
u32 F_455530(Ctx<S>& k) {
    using namespace lan_group;
    const u32 n = k.r8(kGroupCount);
    if (n > kGroupMost) k.fail("race group of more than eight members");
    std::int16_t s[kGroupMost] = {};
    u8 r[kGroupMost] = {};
    for (u32 m = 0; m < n; ++m) {
        const auto score = static_cast<std::int16_t>(k.r16(group_record(k, k.r8(kGroupMembers + m)) + kRankScore));
        s[m] = score < 0 ? std::int16_t{0} : score;
    }
    for (u32 i = 0; i < n; ++i)
        for (u32 j = 0; j < n; ++j)
            if (s[i] > s[j] || (s[i] == s[j] && i > j)) ++r[j];
    if (group_checks_off(k)) {
        for (u32 m = 0; m < n; ++m) {
            k.w8(kGroupRanks + m, r[m]);
            k.w8(k.r32(kSelfRecord) + kMemberRanks + m, r[m]);
        }
        return 1;
    }
    u32 result = 1;
    for (u32 m = 0; m < n; ++m) {
        k.w8(k.r32(kSelfRecord) + kMemberRanks + m, r[m]);
        const u32 p = group_record(k, k.r8(kGroupMembers + m));
        for (u32 q = 0; q < n; ++q)
            if (k.r8(p + kMemberRanks + q) != r[q]) result = 0;
    }
    return result;
}

// 0x455670: the group flag B agreement.
template <class S>
u32 F_455670(Ctx<S>& k) {
    return k.r32(lan_group::kFlagBAll);
}

// 0x455680: 1 when a race group member waits, once the group timer is past 59.
template <class S>
u32 F_455680(Ctx<S>& k) {
    using namespace lan_group;
    if (group_checks_off(k) || static_cast<std::int16_t>(k.r16(kGroupTimer)) <= static_cast<i32>(kWaitTimer)) return 0;
    u32 noted = 0;
    for (u32 m = 0; m < k.r8(kGroupCount); ++m)
        if (k.r8(group_record(k, k.r8(kGroupMembers + m)) + kWaitFlag) != 0) noted = 1;
    return noted;
}

// ---- Statistics setting words ----------------------------------------------------

template <class S, u32 Word>
u32 stats_set(Ctx<S>& k, u32 value) {
    k.w32(Word, value);
    return value;
}

// 0x453290, 0x4532A0, 0x4532B0, 0x4532C0, 0x4532D0: the setters.
template <class S>
u32 F_453290(Ctx<S>& k, u32 v) {
    return stats_set<S, lan_group::kStatsA>(k, v);
}
template <class S>
u32 F_4532a0(Ctx<S>& k, u32 v) {
    return stats_set<S, lan_group::kStatsB>(k, v);
}
template <class S>
u32 F_4532b0(Ctx<S>& k, u32 v) {
    return stats_set<S, lan_group::kStatsC>(k, v);
}
template <class S>
u32 F_4532c0(Ctx<S>& k, u32 v) {
    return stats_set<S, lan_group::kStatsD>(k, v);
}
template <class S>
u32 F_4532d0(Ctx<S>& k, u32 v) {
    return stats_set<S, lan_group::kStatsE>(k, v);
}

// 0x4532F0, 0x453300, 0x453310: the getters the settings exchange reads.
template <class S>
u32 F_4532f0(Ctx<S>& k) {
    return k.r32(lan_group::kStatsA);
}
template <class S>
u32 F_453300(Ctx<S>& k) {
    return k.r32(lan_group::kStatsD);
}
template <class S>
u32 F_453310(Ctx<S>& k) {
    return k.r32(lan_group::kStatsE);
}

// ---- Status texts -----------------------------------------------------------------

// 0x455010: the preparation's status lines, one per set bit of the status
// word in ESI; the traffic count when the local record (which the game's
// empty filler leaves as the stack held it) says more, or bit 20 asks.
template <class S>
void F_455010(Ctx<S>& k, kit::Esi status) {
    using namespace lan_group;
    const u32 s = status;
    kit::Locals frame(k.c, kStatusRecord);
    const u32 local = frame.at(0);
    k.external(kNothing, local);
    k.external(kFont, 0u);
    k.external(kTextMode, 5u);
    k.external(kTextPair, 3u, 11u);
    k.external(kPrint, kTextHeader);
    k.external(kTextPair, 3u, 14u);
    const u32 traffic = k.r32(kTrafficCount);
    if (static_cast<i32>(k.r32(local + 4)) > static_cast<i32>(traffic) || (s & kTrafficBit) != 0)
        k.external(kPrint, kTrafficFormat, traffic);
    for (const auto& [bit, text] : kStatusBits)
        if ((s & bit) != 0) k.external(kPrint, text);
}

// 0x4550F0: one text centred at (320, 400).
template <class S>
void F_4550f0(Ctx<S>& k) {
    using namespace lan_group;
    k.external(kFont, 1u);
    k.external(kTextMode, 5u);
    k.external(kAlign, 4u);
    k.external(kCursor, 320u, 400u);
    k.external(kPrint, kCentredText);
}

// 0x455A00: 1 when every player holds player 0's setting byte; else the
// notice and 0.
template <class S>
u32 F_455a00(Ctx<S>& k) {
    using namespace lan_group;
    if (group_checks_off(k)) return 1;
    k.external(kNothing);
    k.external(kNothing, 2u);
    i32 same = 0;
    for (i32 i = 0; i < group_players(k); ++i)
        if (k.r8(group_record(k, static_cast<u32>(i)) + kSettingByte) == k.r8(k.r32(kPlayer0Record) + kSettingByte)) ++same;
    if (same == group_players(k)) return 1;
    k.external(kFont, 0u);
    k.external(kTextMode, 5u);
    k.external(kTextPair, 3u, 11u);
    k.external(kPrint, kSettingText);
    return 0;
}

// ---- Tick step and running gate ---------------------------------------------------

// 0x455130: the tick word, kept only outside a LAN session or while the
// group checks are off.
template <class S>
u32 F_455130(Ctx<S>& k) {
    using namespace lan_group;
    const u32 mode = k.r32(kLanMode);
    if (mode != 0 && !group_checks_off(k)) return mode & ~0xFFu;
    const u32 tick = k.external(kTick);
    k.w32(kTickWord, tick);
    return tick;
}

// 0x455940: the running gate. Outside a LAN session the request passes
// through; in one, a request of 0 keeps the local player running and
// answers 1 once fewer players run than at the last call, any other request
// leaves the running state (1 when the local record had already left it).
template <class S>
u32 F_455940(Ctx<S>& k, u32 request) {
    using namespace lan_group;
    if (k.r32(kLanMode) == 0 || group_checks_off(k)) return request;
    const u32 local = k.r8(kLocalIndex);
    i32 n = 0;
    for (i32 i = 0; i < group_players(k); ++i) {
        const u32 index = static_cast<u32>(i) == local ? 0xFFFFFFFFu : static_cast<u32>(i);
        if (k.r8(group_record(k, index) + kSyncState) == kRunning) ++n;
    }
    const u32 own = group_record(k, 0xFFFFFFFFu);
    const u32 dropped = n < static_cast<i32>(k.r32(kRunningCount)) ? 1 : 0;
    if (request == 0) {
        k.w8(k.r32(kSelfRecord) + kSyncState, kRunning);
        k.w32(kRunningCount, static_cast<u32>(n));
        return dropped;
    }
    const u32 result = k.r8(own + kSyncState) == 0 ? 1 : dropped;
    k.w8(k.r32(kSelfRecord) + kSyncState, 0);
    k.w32(kRunningCount, 0);
    return result;
}

}  // namespace vlrx86::body
