// The LAN race set-up record and its conversions, the network service
// listener and its stop, the interface list and the local address, the screen transition globals, and
// the race pack and car class queries.
#pragma once

#include <cstdint>
#include <stdexcept>

#include "bridge/translation_kit.h"
#include "translated/routines/netlib/netlib_base.h"

namespace vlrx86::body {

using kit::Al;
using kit::Ctx;

namespace lansvc {
inline constexpr u32 kOptionName = 0x84B3A0, kLobbyWord = 0x659A54, kProfile = 0x7C23E0, kCourseGroups = 0x5E3104,
                     kUpdateCount = 0x850B18;
inline constexpr u32 kStrncpy = 0x581780, kSrand = 0x580F33, kRand = 0x580F40, kFree = 0x5801A7;
inline constexpr u32 kServiceVtable = 0x5C1C78, kEventVtable = 0x627C30, kLobbyHolder = 0x98A6FC;
inline constexpr u32 kInterfaces = 0x85AFB8, kInterfaceBytes = 76, kWsaIoctl = 0x59623C, kWsaError = 0x596240;
inline constexpr u32 kTransitionActive = 0x84A9FD, kTransitionToken = 0x68A670;
inline constexpr u32 kCategories = 0x836350, kRaceCategoryName = 0x5C1D6C, kCategoryNames = 0x84D91C,
                     kCategoryEntries = 0x84D95C, kCategoryHash = 0x4F1260;
inline constexpr u32 kClassBytes = 0x689FA8, kClassLists = 0x5C9204;
// A library client that never reaches state 0 would hold the stop for ever:
// this many updates are given to it.
inline constexpr u32 kStopUpdates = 1000;
// A car list's walk counts its entries in a signed byte.
inline constexpr u32 kMostClassCars = 128;

// The record bytes and the option words they travel with, in the order the
// conversions take them.
struct SetupOption {
    u32 offset, word;
};
inline constexpr SetupOption kSetupOptions[] = {
    {0x00, 0x84B370}, {0x01, 0x84B374}, {0x02, 0x84B384}, {0x03, 0x84B37C}, {0x04, 0x84B388}, {0x05, 0x84B38C},
    {0x07, 0x84B394}, {0x08, 0x84B390}, {0x09, 0x84B398}, {0x0B, 0x84B39C},
};
inline constexpr u32 kNameOption = 0x84B380, kCourses = 30;
// The bytes the unpack reads: the options, the course mask and the name.
inline constexpr u32 kSetupRecordBytes = 36;

inline constexpr bool always_enabled(u32 course) { return course == 1 || course == 4; }
// Each course's bit of the record's course mask (courses 1 and 4 have none).
inline constexpr u8 kCourseBit[kCourses] = {4, 0, 8,  24, 0,  28, 10, 6, 26, 22, 12, 14, 16, 18, 20,
                                            5, 1, 9,  25, 3,  29, 11, 7, 27, 23, 13, 15, 17, 19, 21};

template <class S>
bool course_enabled(Ctx<S>& k, u32 record, u32 course) {
    return (k.template method<0x491090>(record, course) & 0xFF) != 0;
}
}  // namespace lansvc

// ---- The race set-up record ------------------------------------------------------------

// 0x490F50: the record's bytes into the option words, each sign-extended,
// and its name. The whole record is read before the first word changes: one
// that runs off its memory is refused with every option word kept.
template <class S>
void F_490f50(Ctx<S>& k, u32 record) {
    using namespace lansvc;
    for (u32 i = 0; i < kSetupRecordBytes; ++i) static_cast<void>(k.r8(record + i));
    auto put = [&](u32 offset, u32 word) {
        k.w32(word, static_cast<u32>(static_cast<i32>(static_cast<std::int8_t>(k.r8(record + offset)))));
    };
    for (const SetupOption& o : kSetupOptions) put(o.offset, o.word);
    put(0x0E, kNameOption);
    k.external(kStrncpy, kOptionName, record + 0x14, 16u);
}

// 0x490FD0: the random choices, drawn from the session's update count as
// the seed, five numbers in all.
template <class S>
void F_490fd0(Ctx<S>& k, u32 record) {
    using namespace lansvc;
    k.external(kSrand, k.r32(kUpdateCount));
    auto draw = [&] { return k.external(kRand) & 0x7FFF; };
    const u32 m = draw() % 4;
    const u32 mode = m == 3 ? 0 : m;
    k.w8(record + 4, mode);
    const u32 range = mode == 0 ? 2 : mode == 1 ? 20 : 4;
    k.w8(record + 5, draw() % range);
    k.w8(record + 8, draw() % 2);
    k.w8(record + 9, draw() % 100 > 49 ? 1 : 0);
    k.w8(record + 11, draw() % 100 > 49 ? 1 : 0);
}

// 0x491280: the group level lowered, a step at a time, while the enabled
// courses lack what each level needs.
template <class S>
void F_491280(Ctx<S>& k, u32 record) {
    using namespace lansvc;
    if (k.r8(record + 8) != 0 || k.r8(record + 7) == 0) return;
    const u32 level = k.r8(record + 7);
    bool group14 = false, group15 = false, group17 = false;
    for (u32 c = 0; c < 15; ++c) {
        if (!course_enabled(k, record, c)) continue;
        const u32 g = k.r32(kCourseGroups + 4 * c);
        if (g == 15 || g == 16)
            group15 = true;
        else if (g == 17 || g == 18)
            group17 = true;
        else if (g == 14)
            group14 = true;
    }
    bool late = false;
    for (u32 c = 15; c < kCourses; ++c) late = course_enabled(k, record, c) || late;
    if (level == 4 && !late) k.w8(record + 7, 3);
    if (k.r8(record + 7) == 3 && !group17) k.w8(record + 7, 2);
    if (k.r8(record + 7) == 2 && !group15) k.w8(record + 7, 1);
    if (k.r8(record + 7) == 1 && !group14) k.w8(record + 7, 0);
}

// 0x491370: the option words into the record, the host's open courses as
// its mask, then the group rule.
template <class S>
void F_491370(Ctx<S>& k, u32 record) {
    using namespace lansvc;
    for (const SetupOption& o : kSetupOptions) k.w8(record + o.offset, k.r32(o.word) & 0xFF);
    k.w8(record + 0x0C, k.r32(kLobbyWord) & 0xFF);
    k.w8(record + 0x0D, (k.r8(record + 3) + 2) & 0xFF);
    k.w8(record + 0x0E, k.r32(kNameOption) & 0xFF);
    k.external(kStrncpy, record + 0x14, kOptionName, 16u);
    for (u32 c = 0; c < kCourses; ++c) {
        if (always_enabled(c)) continue;
        const u32 open = k.template method<0x447520>(kProfile, c) & 1;
        const u32 mask = k.r32(record + 0x10);
        const u32 bit = 1u << kCourseBit[c];
        k.w32(record + 0x10, open != 0 ? mask | bit : mask & ~bit);
    }
    k.template method_c<0x491280>(record);
}

// 0x491090: AL 1 when the record allows the course: courses 1 and 4
// always, any other course below 30 by its bit of the mask.
template <class S>
Al F_491090(Ctx<S>& k, u32 record, u32 course) {
    using namespace lansvc;
    if (course >= kCourses) return {0};
    if (always_enabled(course)) return {1};
    return {static_cast<u8>((k.r32(record + 0x10) >> kCourseBit[course]) & 1)};
}

// ---- The network service listener and descriptor ------------------------------------------

// 0x494220: the service listener, idle and without an event.
template <class S>
u32 F_494220(Ctx<S>& k, u32 self) {
    using namespace lansvc;
    k.template method<0x48f910>(self);
    k.w32(self + 0x14, 0);
    k.w8(self + 0x1A, 0);
    k.w8(self + 0x18, 0);
    k.w32(self + 0x24, 0);
    k.w32(self, kServiceVtable);
    return self;
}

// 0x494240: the listener's deleting destructor.
template <class S>
u32 F_494240(Ctx<S>& k, u32 self, u32 flags) {
    using namespace lansvc;
    k.template method<0x48fff0>(self);
    if ((flags & 1) != 0) k.external(kFree, self);
    return self;
}

// 0x494260: back to idle, then on into the event clear.
template <class S>
kit::Tail F_494260(Ctx<S>& k, u32 self) {
    k.w32(self + 0x14, 0);
    k.w32(self + 0x24, 0);
    k.c.ecx = self;
    return k.template jump<0x48f900>();
}

// 0x4942B0: the request of the service's step 6, posted as event kind 1.
template <class S>
void F_4942b0(Ctx<S>& k, u32 self) {
    k.w32(self + 0x14, 6);
    k.w8(0x7D68C9, 1);
    k.w8(0x7D68CA, 0);
    k.template method<0x48f8e0>(self + 4);
    k.w32(self + 4, 1);
}

// ---- The library's counted word arrays -----------------------------------------------------

namespace lansvc {
inline constexpr LogSite kArrayIndexSite{0x627D88, 0x5C1C88, 104, 0x627E10, 0x627D5C};
}  // namespace lansvc

// 0x494370: the element's address. The game logs an index at or past the
// count and hands the address out all the same; here the log is kept and the
// address refused, so no caller writes past the array.
template <class S>
u32 F_494370(Ctx<S>& k, u32 self, u32 index) {
    if (index < k.r32(self + 8)) return k.r32(self) + 4 * index;
    lib_assert(k, false, lansvc::kArrayIndexSite);
    throw std::runtime_error("network: bdArray index out of range (494370)");
}

// 0x4943D0: each element destroyed in order, the storage released (even
// that of an empty array), the array left empty.
template <class S>
void F_4943d0(Ctx<S>& k, u32 self) {
    for (u32 i = 0; i < k.r32(self + 8); ++i) k.template method<0x524cf0>(k.r32(self) + 4 * i);
    k.template call<0x523200>(k.r32(self));
    k.w32(self, 0);
    k.w32(self + 8, 0);
    k.w32(self + 4, 0);
}

// 0x4944A0: the service descriptor: both versions, the four service names
// of the game's data each shared into the name list from a passing handle,
// no address yet.
template <class S>
u32 F_4944a0(Ctx<S>& k, u32 self) {
    k.w8(self, 0);
    k.w16(self + 2, 0x0C02);
    for (const u32 o : {0x04u, 0x08u, 0x0Cu, 0x10u, 0x18u, 0x1Cu, 0x20u}) k.w32(self + o, 0);
    const u32 names = self + 8;
    Locals passing(k.c, 4);
    for (const u32 text : {0x5C1D28u, 0x5C1D10u, 0x5C1CF8u, 0x5C1CE0u}) {
        k.template method<0x523d60>(passing.base, text);
        if (k.r32(names + 8) == k.r32(names + 4)) k.template method<0x45aae0>(names, 1u);
        const u32 count = k.r32(names + 8);
        k.template method<0x523cf0>(k.r32(names) + 4 * count, passing.base);
        k.w32(names + 8, count + 1);
        k.template method<0x523df0>(passing.base);
    }
    k.w16(self + 0x14, 0x0C02);
    k.w32(self + 0x24, k.r32(0x628244));
    return self;
}

// 0x494410: the library client shut down and waited for, the LAN lobby
// object destroyed and freed. A client that does not reach state 0 within
// the updates given to it is a fault, not a hang.
template <class S>
Al F_494410(Ctx<S>& k, u32) {
    using namespace lansvc;
    if (k.r32(kLobbyHolder) == 0) return {0};
    k.template method<0x5318a0>(k.r32(k.r32(kLobbyHolder) + 8));
    for (u32 updates = 0;; ++updates) {
        const u32 client = k.r32(k.r32(kLobbyHolder) + 8);
        if (k.template method<0x4f1f00>(client) == 0) break;
        if (updates == kStopUpdates) throw std::runtime_error("network: library client did not stop");
        k.template method<0x5308f0>(client);
    }
    if (const u32 lobby = k.r32(kLobbyHolder); lobby != 0) {
        k.template method<0x435cf0>(lobby);
        k.external(kFree, lobby);
    }
    k.w32(kLobbyHolder, 0);
    return {0};
}

// ---- Interfaces and the local address ------------------------------------------------------

// 0x516D10: the machine's interfaces listed into the table (ten at most);
// a failed listing keeps the table as it was.
template <class S>
Al F_516d10(Ctx<S>& k, u32 count, u32 socket) {
    using namespace lansvc;
    if (socket == 0xFFFFFFFFu) {
        k.w32(count, 0);
        return {0};
    }
    // The bytes returned land in the argument's own stack slot.
    const u32 returned = k.entry_esp + 4;
    k.w32(returned, 0);
    const u32 r = k.indirect(k.r32(kWsaIoctl), true, socket, 0x4004747Fu, 0u, 0u, kInterfaces, 760u, returned, 0u, 0u);
    if (static_cast<i32>(r) < 0) {
        k.indirect(k.r32(kWsaError), true);
        return {0};
    }
    const u32 n = k.r32(returned) / kInterfaceBytes;
    k.w32(count, n);
    return {static_cast<u8>(n >= 1 ? 1 : 0)};
}

// 0x516DC0: the first address outside 10/8, 127/8 and 192.168/16, else the
// first that is not a loopback, else 0.
template <class S>
u32 F_516dc0(Ctx<S>& k, u32 count) {
    using namespace lansvc;
    const i32 n = static_cast<i32>(k.r32(count));
    auto address = [&](i32 i) { return k.r32(kInterfaces + 8 + kInterfaceBytes * static_cast<u32>(i)); };
    for (i32 i = 0; i < n; ++i) {
        const u32 a = address(i);
        if ((a & 0xFF) != 10 && (a & 0xFF) != 127 && (a & 0xFFFF) != 0xA8C0) return a;
    }
    for (i32 i = 0; i < n; ++i)
        if ((address(i) & 0xFF) != 127) return address(i);
    return 0;
}

// ---- Screen transition globals -------------------------------------------------------------

// 0x4C50C0: the active byte, left set.
template <class S>
Al F_4c50c0(Ctx<S>& k) {
    return {k.r8(lansvc::kTransitionActive)};
}

// 0x4C50E0: the token stored and answered.
template <class S>
u32 F_4c50e0(Ctx<S>& k, u32 token) {
    k.w32(lansvc::kTransitionToken, token);
    return token;
}

// 0x4C5110: the active byte cleared; every register kept.
template <class S>
void F_4c5110(Ctx<S>& k) {
    k.w8(lansvc::kTransitionActive, 0);
}

// ---- Race pack and car class queries -------------------------------------------------------

namespace lansvc {
// The category's index entry, or 0: by hash through the record's index when
// it has one, else by name through the fallback lists (answering the entry
// of the category entries list, whose records and count lie at +4 and +12).
struct CategoryFound {
    u32 records = 0, count = 0;
};
template <class S>
CategoryFound find_category(Ctx<S>& k, u32 name, u32 category) {
    if (category != 0 && k.r32(category) != 0 && k.r32(category + 4) != 0) {
        const u32 index = k.r32(category), base = k.r32(category + 4);
        // Hashes compare unsigned, the order the category file check holds
        // the index to: real names fall on both sides of 2^31.
        const u32 hash = k.external(kCategoryHash, kit::Eax{name});
        const i32 n = static_cast<i32>(k.r32(base));
        i32 lo = -1, hi = n;
        while (hi - lo > 1) {
            const i32 mid = lo + (hi - lo) / 2;
            if (k.r32(index + 12 * static_cast<u32>(mid)) < hash)
                lo = mid;
            else
                hi = mid;
        }
        // A hash above every entry's stops at the further entry after the
        // table, which the file holds for that lookup (after an empty table
        // it is entry 0): its hash alone decides.
        const i32 at = n <= 0 ? 0 : hi;
        const u32 entry = index + 12 * static_cast<u32>(at);
        if (k.r32(entry) != hash) return {};
        return {base + k.r32(entry + 8), k.r32(entry + 4)};
    }
    auto same = [&](u32 a, u32 b) {
        for (;; ++a, ++b) {
            const u32 x = k.r8(a);
            if (x != k.r8(b)) return false;
            if (x == 0) return true;
        }
    };
    const i32 names = static_cast<i32>(k.r32(kCategoryNames));
    for (i32 i = 0; i < names; ++i) {
        const u32 text = k.r32(k.template method<0x4f14c0>(kCategoryNames, static_cast<u32>(i)));
        if (!same(text, name)) continue;
        const i32 entries = static_cast<i32>(k.r32(kCategoryEntries));
        for (i32 e = 0; e < entries; ++e) {
            const u32 entry = k.template method<0x4f1730>(kCategoryEntries, static_cast<u32>(e));
            if (k.r32(entry + 8) == static_cast<u32>(i)) return {k.r32(entry + 4), k.r32(entry + 12)};
        }
    }
    return {};
}
}  // namespace lansvc

// 0x4F1A90: a named category's first record, 0 when it is not found.
template <class S>
u32 F_4f1a90(Ctx<S>& k, u32 name, u32 category) {
    return lansvc::find_category(k, name, category).records;
}

// 0x4F1BA0: a named category's record count, 0 when it is not found.
template <class S>
u32 F_4f1ba0(Ctx<S>& k, u32 name, u32 category) {
    return lansvc::find_category(k, name, category).count;
}

// 0x495930: the race records that carry the selected key, once the race
// category is loaded.
template <class S>
u32 F_495930(Ctx<S>& k, u32 selector) {
    using namespace lansvc;
    if (k.r32(kCategories + 8) != 3) return 0;
    const u32 key = k.r32(k.r32(kCategories + 0x20) + 8 * selector);
    const u32 records = k.template call<0x4f1a90>(kRaceCategoryName, kCategories);
    const i32 n = static_cast<i32>(k.template call<0x4f1ba0>(kRaceCategoryName, kCategories));
    u32 count = 0;
    for (i32 i = 0; i < n; ++i) count += k.r32(records + 68 * static_cast<u32>(i)) == key ? 1 : 0;
    return count;
}

// 0x4BFA70: whether the car is in the class's car list. The first entry is
// compared whatever its first word; the walk ends at the end word or after
// the 128 entries its signed byte counts.
template <class S>
u32 F_4bfa70(Ctx<S>& k, u32 index, u32 car) {
    using namespace lansvc;
    const i32 cls = static_cast<std::int8_t>(k.r8(kClassBytes + index));
    const u32 list = k.r32(kClassLists + 4 * static_cast<u32>(cls));
    if (k.r32(list + 8) == car) return 1;
    // The bound is tested after the entry's reads, as the game's loop has
    // it: a coverage count then reads a refused read as a refusal, not as
    // the walk reaching its 128th entry.
    for (u32 i = 1;; ++i) {
        const u32 entry = list + 12 * i;
        if (k.r32(entry) == 0) return 0;
        if (k.r32(entry + 8) == car) return 1;
        if (i == kMostClassCars - 1) return 0;
    }
}

}  // namespace vlrx86::body
