// What a LAN race does with its entries beyond the progress messages: the
// peers' clock and result messages, the own finish and the goal countdown,
// the group's leader following and its flag and settings agreement, the
// entries' single-field accessors and the leader's stage choices, the race
// message display, and the network library's element copies that the LAN
// start-up's arrays make.
#pragma once

#include "bridge/checked_convert.h"
#include "bridge/translation_kit.h"
#include "bridge/x87.h"
#include "translated/routines/lan_race/lan_group_records.h"
#include "translated/routines/lan_race/lan_race_entries.h"

namespace vlrx86::body {

using kit::Ctx;

namespace lan_results {
using lan_entries::race_entry;
using lan_entries::kClock;
using lan_entries::kTable;
inline constexpr u32 kGoalCountdown = 598;
inline constexpr u32 kGoalClock = 56, kFinishTime = 60, kSection = 64, kSetupWord = 32;
inline constexpr u32 kCloseEvent = 0x4401D0, kFrameCount = 0x4505D0, kFinishSend = 0x4F5F00;
// Group agreement.
inline constexpr u32 kOwnTableRecord = 0x7F1884, kFlagAAll = 0x7DF1A0, kFlagA = 0x33, kFlagB = 0x34;
inline constexpr u32 kSettingC0 = 0x7C24C0, kSettingBC = 0x7C24BC, kStatsOne = 0x4532E0;
// Leader's stage choices.
inline constexpr u32 kStageChoices = 0x5E, kSecondArray = 0x6C;
// Race message display.
inline constexpr u32 kMessages = 0x7EE070, kMessageX = 0x63E0BC, kMessageY = 0x63E0C0;
inline constexpr u32 kShown = 384, kTimer = 392, kNameWidth = 396, kTextWidth = 400, kPendingCount = 404;
inline constexpr u32 kMessageSize = 24, kMessageName = 4, kRing = 16, kShowTicks = 240, kTwoLines = 128;
inline constexpr u32 kOneLine = 0x5A91B0, kLineFormat = 0x626468, kFadeK = 0x5A91BC, kFadeScale = 0x5A91B8,
                     kOne = 0x62806C;
inline constexpr u32 kFont = 0x42CA60, kAttribute = 0x42C360, kColour = 0x42CCA0, kCursor = 0x42CC00,
                     kText = 0x465EB0, kPrint = 0x42CDD0, kTicks = 0x43FA00;
// Library elements.
inline constexpr u32 kClient = 0x85DED0, kStringHandler = 0x58FBF1, kAddressHandler = 0x58FC17;

// The first 2-bit group of w equal to 2 among groups 0 to 13, else 14.
constexpr u32 first_two(u32 w) {
    for (u32 g = 0; g < 14; ++g)
        if (((w >> (2 * g)) & 3) == 2) return g;
    return 14;
}

// A structured exception frame linked for the length of a copy.
template <class S>
struct CopyFrame {
    Ctx<S>& k;
    kit::Locals frame;
    CopyFrame(Ctx<S>& ctx, u32 handler) : k(ctx), frame(ctx.c, 12) {
        k.seh_link(frame.base, handler);
        k.w32(frame.base + 8, 0);
    }
    ~CopyFrame() { k.seh_unlink(frame.base); }
    CopyFrame(const CopyFrame&) = delete;
    CopyFrame& operator=(const CopyFrame&) = delete;
};

// The group flag agreement at record byte `Flag`, stored into `All`.
template <class S, u32 Flag, u32 All>
u32 group_agree(Ctx<S>& k) {
    using namespace lan_group;
    const u32 n = k.r8(kGroupCount);
    if (n <= 1 || group_checks_off(k)) return 1;
    u32 c = 0;
    for (u32 m = 0; m < n; ++m)
        if (k.r8(group_record(k, k.r8(kGroupMembers + m)) + Flag) != 0) ++c;
    const u32 all = c == n ? 1 : 0;
    const u32 leader = k.r32(kLeaderRecord);
    if (leader == k.r32(kOwnTableRecord) || k.r8(leader + Flag) == all) k.w32(All, all);
    return c > 0 && c < n ? 0 : 1;
}

// The connected test with the frame word also asked for.
template <class S>
u32 framed_entries(Ctx<S>& k, u32 table) {
    using namespace lan_entries;
    if (k.r32(table) == 0) return 0;
    u32 n = 0;
    for (u32 i = 0; i < k.r32(table); ++i) {
        const u32 e = race_entry(table, i);
        if (entry_connected(k, e) && k.r32(e + kFrameWord) != 0) ++n;
    }
    return n;
}
}  // namespace lan_results

// ---- Clock and result messages, finish, countdown ------------------------------------

// 0x457410: a peer's clock message; an older clock replaces a newer one.
template <class S>
void F_457410(Ctx<S>& k, u32 payload, u32 id) {
    using namespace lan_entries;
    const i32 i = race_entry_of(k, id);
    if (i < 0) return;
    const u32 e = race_entry(kTable, static_cast<u32>(i));
    k.w32(e + kEchoClock, 0);
    k.w32(e + kHeardClock, k.r32(kClock));
    k.w32(e + kPeerClock, k.r32(payload));
}

// 0x457790: a peer's goal result; the event of the car that plays its entry
// is closed.
template <class S>
u32 F_457790(Ctx<S>& k, u32 clock, u32 goal, u32 section, u32, u32 id, u32 finish) {
    using namespace lan_results;
    using namespace lan_entries;
    const i32 i = race_entry_of(k, id);
    if (i < 0) return k.r32(kTable);
    const u32 e = race_entry(kTable, static_cast<u32>(i));
    if (goal != 0) k.w8(kTable + kGoalReported, 1);
    k.w8(e + kFinished, 1);
    k.w32(e + kGoalClock, goal);
    k.w32(e + kPeerClock, clock);
    k.w32(e + kFinishTime, finish);
    k.w32(e + kSection, section);
    k.w32(e + kHeardClock, k.r32(kClock));
    const i32 n = static_cast<i32>(k.r32(kTable));
    if (n <= 0) return 0;
    for (i32 c = 0; c < n; ++c)
        if (car_names(k, static_cast<u32>(c), static_cast<u32>(i))) {
            k.external(kCloseEvent, static_cast<u32>(c) + 8);
            return 1;
        }
    return 1;
}

// 0x4578D0: a peer's finish result.
template <class S>
void F_4578d0(Ctx<S>& k, u32 clock, u32 section, u32, u32 id, u32 finish) {
    using namespace lan_results;
    using namespace lan_entries;
    const i32 i = race_entry_of(k, id);
    if (i < 0) return;
    const u32 e = race_entry(kTable, static_cast<u32>(i));
    k.w32(e + kPeerClock, clock);
    k.w32(e + kFinishTime, finish);
    k.w8(e + kFinished, 1);
    k.w32(e + kGoalClock, 0);
    k.w32(e + kSection, section);
    k.w32(e + kHeardClock, k.r32(kClock));
}

// 0x456790: the ticks left until 598 after the earliest goal stamp; it goes
// on falling below 0.
template <class S>
u32 F_456790(Ctx<S>& k, u32 table) {
    using namespace lan_results;
    const u32 n = k.r32(table);
    if (n == 0) return 0;
    u32 smallest = 0;
    for (u32 i = 0; i < n; ++i) {
        const u32 g = k.r32(race_entry(table, i) + kGoalClock);
        if (g != 0 && (smallest == 0 || g < smallest)) smallest = g;
    }
    if (smallest == 0) return 0;
    return smallest - k.r32(kClock) + kGoalCountdown;
}

// 0x457940: the own car has finished: the clocks stamped, the finish time
// fixed at the first call, the finish message sent.
template <class S>
void F_457940(Ctx<S>& k) {
    using namespace lan_results;
    using namespace lan_entries;
    const u32 own = race_entry(kTable, k.r8(kOwnIndex));
    const u32 c = k.r32(kClock);
    k.w32(own + kEchoClock, c);
    k.w32(own + kPeerClock, c);
    k.w32(own + kHeardClock, c);
    const u32 left = k.template method<0x456790>(kTable);
    const u32 frames = k.external(kFrameCount);
    const u32 e = race_entry(kTable, k.r8(kOwnIndex));
    k.w8(e + kFinished, 1);
    if (k.r32(e + kFinishTime) == 0) k.w32(e + kFinishTime, left + frames);
    k.template call<kFinishSend>(k.r32(e + kSection), 0u, k.r32(e + kFinishTime));
}

// ---- Group following and agreement ---------------------------------------------------

// 0x458A60: one step up the followed leader's chain, or, following nobody,
// the available leader of the highest index below the local one.
template <class S>
void F_458a60(Ctx<S>& k) {
    using namespace lan_group;
    if (group_checks_off(k)) return;
    const u32 leader = k.r32(kLeaderRecord);
    if (leader != k.r32(lan_results::kOwnTableRecord)) {
        const u32 a = k.r8(leader + kLeaderIndex);
        k.w8(k.r32(kSelfRecord) + kLeaderIndex, a);
        k.w32(kLeaderRecord, group_record(k, a));
        return;
    }
    if (static_cast<std::int16_t>(k.r16(kGroupTimer)) < 1) return;
    for (i32 i = 0; i < static_cast<i32>(k.r8(kLocalIndex)); ++i) {
        const u32 p = group_record(k, static_cast<u32>(i));
        if (static_cast<std::int16_t>(k.r16(p + kAvailability)) > 0 && k.r8(p + kLeaderIndex) == static_cast<u32>(i)) {
            k.w32(kLeaderRecord, p);
            k.w8(k.r32(kSelfRecord) + kLeaderIndex, static_cast<u32>(i));
            k.w16(kGroupTimer, 0);
        }
    }
}

// 0x458AF0, 0x458B80: the race group's agreement on flag A and flag B.
template <class S>
u32 F_458af0(Ctx<S>& k) {
    return lan_results::group_agree<S, lan_results::kFlagA, lan_results::kFlagAAll>(k);
}
template <class S>
u32 F_458b80(Ctx<S>& k) {
    return lan_results::group_agree<S, lan_results::kFlagB, lan_group::kFlagBAll>(k);
}

// 0x458D10: the local settings published into the self record, player 0's
// adopted where the LAN mode is 2, and 1 when every player holds the same.
template <class S>
u32 F_458d10(Ctx<S>& k) {
    using namespace lan_group;
    using namespace lan_results;
    const u32 s = k.r32(kSelfRecord);
    k.w8(s + 0x52, k.r32(kSettingC0));
    k.w8(s + 0x4F, k.external(kStatsOne));
    k.w8(s + 0x50, k.template call<0x4532F0>());
    k.w8(s + 0x51, k.r32(kSettingBC));
    k.w8(s + 0x53, k.template call<0x453300>());
    k.w8(s + 0x54, k.template call<0x453310>());
    k.external(kNothing);
    k.external(kNothing, 2u);
    if (k.r32(kLanMode) == 2) {
        const u32 p = k.r32(kPlayer0Record);
        k.template call<0x4532B0>(u32{k.r8(p + 0x52)});
        k.template call<0x453290>(u32{k.r8(p + 0x50)});
        k.template call<0x4532A0>(u32{k.r8(p + 0x51)});
        k.template call<0x4532C0>(u32{k.r8(p + 0x53)});
        k.template call<0x4532D0>(u32{k.r8(p + 0x54)});
    }
    i32 agreeing = 0;
    for (i32 i = 0; i < group_players(k); ++i) {
        const u32 p = group_record(k, static_cast<u32>(i));
        if (k.r8(p + 0x52) != k.r32(kSettingC0)) continue;
        if (k.r8(p + 0x50) != k.template call<0x4532F0>()) continue;
        if (k.r8(p + 0x51) != k.r32(kSettingBC)) continue;
        if (k.r8(p + 0x53) != k.template call<0x453300>()) continue;
        if (k.r8(p + 0x54) != k.template call<0x453310>()) continue;
        ++agreeing;
    }
    return agreeing == group_players(k) ? 1 : 0;
}

// ---- Entry accessors and the leader's choices -------------------------------------------

// 0x455B80, 0x455BA0: the low and high fields of the followed leader's stage
// choice; ECX the leader record. 0x455BD0: its second array's byte in AL.
template <class S>
u32 F_455b80(Ctx<S>& k, u32 level) {
    if (k.r32(lan_group::kLanMode) == 0) return 0;
    const u32 leader = k.r32(lan_group::kLeaderRecord);
    k.c.ecx = leader;
    return k.r8(leader + lan_results::kStageChoices + level) & 3;
}
template <class S>
u32 F_455ba0(Ctx<S>& k, u32 level) {
    if (k.r32(lan_group::kLanMode) == 0) return 0;
    return (k.r8(k.r32(lan_group::kLeaderRecord) + lan_results::kStageChoices + level) >> 2) & 7;
}
template <class S>
u32 F_455bd0(Ctx<S>& k, u32 i) {
    if (k.r32(lan_group::kLanMode) == 0) return 0;
    return (i & 0xFFFFFF00u) | k.r8(k.r32(lan_group::kLeaderRecord) + lan_results::kSecondArray + i);
}

// 0x456820: the own entry's status word, replaced only by one whose first
// group of value 2 comes later; the stamp is not compared.
template <class S>
u32 F_456820(Ctx<S>& k, u32 table, u32 word, u32 stamp) {
    using namespace lan_entries;
    const u32 g = lan_results::first_two(word);
    const u32 e = race_entry(table, k.r8(kOwnIndex));
    if (g <= k.r32(e + kStatusFirst2)) return g;
    k.w32(e + kStatusFirst2, g);
    k.w32(e + kStatusWord, word);
    k.w32(e + kStatusStamp, stamp);
    return stamp;
}

// 0x456A60, 0x4579D0: connected entries holding a frame word.
template <class S>
u32 F_456a60(Ctx<S>& k, u32 table) {
    return lan_results::framed_entries(k, table);
}
template <class S>
u32 F_4579d0(Ctx<S>& k) {
    return lan_results::framed_entries(k, lan_entries::kTable);
}

// 0x456D90: entry i's finish value.
template <class S>
u32 F_456d90(Ctx<S>& k, u32 i) {
    return k.r32(lan_entries::race_entry(lan_entries::kTable, i) + lan_results::kFinishTime);
}

// 0x456DA0: 1 when entry i holds a goal stamp (ECX the same), EDX the stamp.
template <class S>
u32 F_456da0(Ctx<S>& k, u32 i) {
    const u32 goal = k.r32(lan_entries::race_entry(lan_entries::kTable, i) + lan_results::kGoalClock);
    const u32 has = goal != 0 ? 1 : 0;
    k.c.ecx = has;
    k.c.edx = goal;
    return has;
}

// 0x456E20, 0x4579E0: entry i's state byte and set-up byte a in AL, the rest
// of EAX the entry's offset.
template <class S>
u32 F_456e20(Ctx<S>& k, u32 i) {
    using namespace lan_entries;
    return ((kEntrySize * i) & 0xFFFFFF00u) | k.r8(race_entry(kTable, i) + kStateByte);
}
template <class S>
u32 F_4579e0(Ctx<S>& k, u32 i) {
    using namespace lan_entries;
    return ((kEntrySize * i) & 0xFFFFFF00u) | k.r8(race_entry(kTable, i) + kSetupA);
}

// 0x4579F0: entry i's set-up byte b within 1 to 8 (0 counts as 1).
template <class S>
u32 F_4579f0(Ctx<S>& k, u32 i) {
    using namespace lan_entries;
    const u32 b = k.r8(race_entry(kTable, i) + kSetupB);
    return b == 0 ? 1 : b > 8 ? 8 : b;
}

// 0x457A20: the address of entry i's name.
template <class S>
u32 F_457a20(Ctx<S>&, u32 i) {
    using namespace lan_entries;
    return race_entry(kTable, i) + kName;
}

// 0x457A30: entry i's set-up value on the x87 stack, EAX the entry's offset.
template <class S>
float F_457a30(Ctx<S>& k, u32 i) {
    using namespace lan_entries;
    k.c.eax = kEntrySize * i;
    return k.rf(race_entry(kTable, i) + kSetupValue);
}

// 0x457A40: a word stored into entry i at +32; EAX the entry's offset.
template <class S>
u32 F_457a40(Ctx<S>& k, u32 i, u32 v) {
    using namespace lan_entries;
    k.w32(race_entry(kTable, i) + lan_results::kSetupWord, v);
    return kEntrySize * i;
}

// ---- Race message display ------------------------------------------------------------------

// 0x4562C0: the shown message drawn right-aligned at (x, y) with its fade,
// shadow first, and the next one started when its time is up.
template <class S>
u32 F_4562c0(Ctx<S>& k, u32 list, u32 x, u32 y) {
    using namespace lan_results;
    using velora::driving::X87;
    if (k.r32(list + kPendingCount) == 0) return 0;
    const i32 t = static_cast<i32>(k.r32(list + kTimer));
    const float fk = k.rf(kFadeK), scale = k.rf(kFadeScale);
    float v = 255.0f;
    if (t > 210) {
        const float step = (X87(static_cast<float>(t - 210)) * X87(fk)).stored();
        v = (X87((X87(k.rf(kOne)) - X87(step)).stored()) * X87(scale)).stored();
    } else if (t <= 30) {
        const float step = (X87(static_cast<float>(t)) * X87(fk)).stored();
        v = (X87(step) * X87(scale)).stored();
    }
    const u32 a = t > 30 && t <= 210 ? 255u : static_cast<u32>(velora::driving::truncate_or(v));
    k.external(kFont, 9u);
    k.external(kAttribute, 0x101u);
    const u32 m = list + kMessageSize * k.r32(list + kShown);
    const i32 name = static_cast<i32>(k.r32(list + kNameWidth)), text = static_cast<i32>(k.r32(list + kTextWidth));
    const i32 xs = static_cast<i32>(x), ys = static_cast<i32>(y);
    auto at = [&](i32 px, i32 py) { k.external(kCursor, static_cast<u32>(px), static_cast<u32>(py)); };
    auto text_of = [&] { return k.external(kText, k.r32(m)); };
    if (name + text <= static_cast<i32>(kTwoLines)) {
        k.external(kColour, a << 24);
        at(xs - name - text - 7, ys - 17);
        k.external(kPrint, kOneLine, m + kMessageName, text_of());
        k.external(kColour, (a << 24) | 0xFFFFFF);
        at(xs - text - name - 8, ys - 18);
        k.external(kPrint, kOneLine, m + kMessageName, text_of());
    } else {
        k.external(kColour, a << 24);
        at(xs - name + 1, ys - 35);
        k.external(kPrint, kLineFormat, m + kMessageName);
        at(xs - text + 1, ys - 17);
        k.external(kPrint, kLineFormat, text_of());
        k.external(kColour, (a << 24) | 0xFFFFFF);
        at(xs - name, ys - 36);
        k.external(kPrint, kLineFormat, m + kMessageName);
        at(xs - text, ys - 18);
        k.external(kPrint, kLineFormat, text_of());
    }
    const i32 left = t - static_cast<i32>(k.external(kTicks));
    k.w32(list + kTimer, static_cast<u32>(left));
    if (left > 0) return static_cast<u32>(left);
    const u32 shown = (k.r32(list + kShown) + 1) % kRing;
    k.w32(list + kShown, shown);
    k.w32(list + kTimer, kShowTicks);
    const u32 pending = k.r32(list + kPendingCount) - 1;
    k.w32(list + kPendingCount, pending);
    k.c.ecx = shown;
    return pending;
}

// 0x456540: the race message list drawn at its screen position.
template <class S>
u32 F_456540(Ctx<S>& k) {
    using namespace lan_results;
    return k.template method<0x4562C0>(kMessages, k.r32(kMessageX), k.r32(kMessageY));
}

// ---- Library elements ------------------------------------------------------------------------

// 0x458650, 0x4586A0: one string or address element constructed in place
// (nothing at a null destination).
template <class S>
u32 F_458650(Ctx<S>& k, u32 d, u32 s) {
    lan_results::CopyFrame<S> frame(k, lan_results::kStringHandler);
    if (d != 0) k.template method<0x523CF0>(d, s);
    return d;
}
template <class S>
u32 F_4586a0(Ctx<S>& k, u32 d, u32 s) {
    lan_results::CopyFrame<S> frame(k, lan_results::kAddressHandler);
    if (d != 0) k.template method<0x524D00>(d, s);
    return d;
}

// 0x458710, 0x458790: a run of n elements constructed in order.
template <class S>
u32 F_458710(Ctx<S>& k, u32 d, u32 s, u32 n) {
    lan_results::CopyFrame<S> frame(k, lan_results::kStringHandler);
    for (u32 i = 0; i < n; ++i)
        if (d + 4 * i != 0) k.template method<0x523CF0>(d + 4 * i, s + 4 * i);
    return d;
}
template <class S>
u32 F_458790(Ctx<S>& k, u32 d, u32 s, u32 n) {
    lan_results::CopyFrame<S> frame(k, lan_results::kAddressHandler);
    for (u32 i = 0; i < n; ++i)
        if (d + 4 * i != 0) k.template method<0x524D00>(d + 4 * i, s + 4 * i);
    return d;
}

// 0x4586F0: the network client deleted once, its pointer cleared.
template <class S>
u32 F_4586f0(Ctx<S>& k) {
    const u32 client = k.r32(lan_results::kClient);
    if (client == 0) return 0;
    k.virtual_call(client, 0, 1u);
    k.w32(lan_results::kClient, 0);
    return 0;
}

}  // namespace vlrx86::body
