// The network layer's start-up as the game runs it once per run (race
// start records, library core, the service descriptor's names and address,
// the library client, the services controller), the race-end words of the
// bootstrap, the race-control reset with its two accessors, the race
// communication start-up polled while a race loads, and the network car
// update hook of the player-car routines.
#pragma once

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Al;
using kit::Ctx;

namespace netstart {
inline constexpr u32 kNew = 0x580C33, kAtExit = 0x580195, kAlloc = 0x5231D0;
inline constexpr u32 kStartRecords = 0x850B1C, kStartSize = 32, kStartRecordsMade = 6;
inline constexpr u32 kDescriptor = 0x836100, kDescriptorGuard = 0x836128, kDescriptorGone = 0x595680;
inline constexpr u32 kServiceNames[2] = {0x5A9278, 0x5A9258};
inline constexpr u32 kController = 0x83612C, kClientWord = 0x85DED0, kClientSize = 196, kRegistered = 0x4586F0;
inline constexpr u32 kInvalidAddress = 0xFF00FF00;
inline constexpr u32 kSessionWord = 0x7D68AC;
// The race-control reset's start words: one per player of the six records
// the start-up makes.
inline constexpr u32 kStartWords = 0x7EE010;
// The race communication start-up.
inline constexpr u32 kMode = 0x7DF34C, kState = 0x7EDF98, kNotFirst = 0x7EDF9C, kShown = 0x7EDFA0,
                     kBusy = 0x7EDFA4, kTimer = 0x7EDFA8, kPasses = 0x7EDFAC;
inline constexpr u32 kUnits = 0x7DF10A, kUnit = 0x7DF10B, kUnitByte = 0x7DF10C;
inline constexpr u32 kFailFrames = 600, kStatusFrames = 300, kCheckPasses = 10, kHelloBytes = 92, kBuffer = 96;
// The hello's three identification words: the same on every unit.
inline constexpr u32 kHelloId[3] = {0x564C5258, 0x00000001, 0x00000C02};
// The network car update hook.
inline constexpr u32 kCarFlags = 0x7DD41C, kCarRecord = 2140;

inline i32 sx8(u32 b) { return static_cast<i32>(static_cast<std::int8_t>(static_cast<u8>(b))); }
}  // namespace netstart

// ---- Start-up ------------------------------------------------------------------------------------

// 0x4F52E0: n race start records from the game's heap (the earlier block,
// if any, is not released); the start words cleared, the seed word 1.
template <class S>
u32 F_4f52e0(Ctx<S>& k, u32 n) {
    using namespace netstart;
    const u64 bytes = u64{n} * kStartSize;
    if (bytes > 0xFFFFFFFFull) throw kit::error(k.x86, "race start records beyond 32 bits");
    k.w32(kStartRecords, k.external(kNew, static_cast<u32>(bytes)));
    k.w32(0x850B0C, 0);
    k.w32(0x850B10, 0);
    k.w8(0x850B04, 0);
    k.w8(0x850B05, 0);
    k.w8(0x850B2C, 0);
    k.w32(0x850B18, 1);
    return 1;
}

// 0x494730: the static service descriptor, built on first use.
template <class S>
u32 F_494730(Ctx<S>& k) {
    using namespace netstart;
    const u32 guard = k.r32(kDescriptorGuard);
    if ((guard & 1) == 0) {
        k.w32(kDescriptorGuard, guard | 1);
        k.template method<0x4944a0>(kDescriptor);
        k.external(kAtExit, kDescriptorGone);
    }
    return kDescriptor;
}

// 0x494270: the services controller told to start the LAN service (step 1).
template <class S>
void F_494270(Ctx<S>& k, u32 self, u32) {
    k.w32(self + 20, 1);
    k.w32(0x7D68D8, 2);
    k.w8(0x7D68C7, 1);
    k.w8(0x7D68C8, 0);
    k.template method<0x48f8e0>(self + 4);
    k.w32(self + 4, 1);
}

// 0x45AC10: the library client, made on first use; each attempt registers
// its clean-up with the service registry unless the registry is closed.
template <class S>
u32 F_45ac10(Ctx<S>& k) {
    using namespace netstart;
    if (const u32 client = k.r32(kClientWord); client != 0) return client;
    const u32 block = k.external(kAlloc, kClientSize);
    if (block != 0) k.template method<0x531060>(block);
    k.w32(kClientWord, block);
    const u32 registry = k.template call<0x438c60>();
    if (registry != 0 && k.r8(registry + 16) == 0) {
        const u32 list = registry + 4;
        if (k.r32(list + 8) == k.r32(list + 4)) k.template method<0x567c10>(list, 1u);
        const u32 count = k.r32(list + 8);
        k.w32(k.r32(list) + 4 * count, kRegistered);
        k.w32(list + 8, count + 1);
    }
    return k.r32(kClientWord);
}

// 0x45ACB0: the network layer prepared: six race start records, the
// library core with its default hooks, one invalid address and the game's
// two service names in the descriptor, the client, the LAN service started
// and the race communication words cleared.
template <class S>
void F_45acb0(Ctx<S>& k) {
    using namespace netstart;
    k.template call<0x4f52e0>(kStartRecordsMade, 0x400u, 4u, 4u);
    k.template call<0x525340>(1u);
    {
        kit::Locals address(k.c, 4);
        k.template method<0x524cd0>(address.base);
        const u32 d = k.template call<0x494730>(), list = d + 24;
        if (k.r32(list + 8) == k.r32(list + 4)) k.template method<0x45ab50>(list, 1u);
        const u32 count = k.r32(list + 8);
        k.template call_pops<0x4586a0>(k.r32(list) + 4 * count, address.base);
        k.w32(list + 8, count + 1);
        k.template method<0x524cf0>(address.base);
    }
    k.template method<0x45aaa0>(k.template call<0x494730>() + 8);
    for (const u32 name : kServiceNames) {
        kit::Locals text(k.c, 4);
        k.template method<0x523d60>(text.base, name);
        const u32 list = k.template call<0x494730>() + 8;
        if (k.r32(list + 8) == k.r32(list + 4)) k.template method<0x45aae0>(list, 1u);
        const u32 count = k.r32(list + 8);
        k.template call_pops<0x458650>(k.r32(list) + 4 * count, text.base);
        k.w32(list + 8, count + 1);
        k.template method<0x523df0>(text.base);
    }
    k.template call<0x45ac10>();
    k.template method<0x494270>(kController, 0u);
    k.w8(0x7DF108, 0);
    k.w8(0x7DF10F, 0);
    k.w8(0x7DF10D, 0);
    k.w32(0x7EE230, 0);
    k.w32(kMode, 0);
    k.w32(0x7F1844, 1);
}

// 0x45AE10: the race-end block's words as its release leaves them.
template <class S>
void F_45ae10(Ctx<S>& k) {
    k.w32(0x7F195C, 0);
    k.w32(0x7F1960, 2);
    k.w32(0x7F196C, 15);
}

// ---- Race-control reset ------------------------------------------------------------------------

// 0x4F5390: the LAN session's player count; 0 without a session.
template <class S>
u32 F_4f5390(Ctx<S>& k) {
    const u32 s = k.r32(netstart::kSessionWord);
    return s != 0 ? k.r32(s + 20) : 0;
}

// 0x4F5380: the race start records.
template <class S>
u32 F_4f5380(Ctx<S>& k) {
    return k.r32(netstart::kStartRecords);
}

// 0x459210: the race-control block in its starting state, the players'
// start words copied (at most the six records the start-up makes), then the
// histories emptied and the frame counter zeroed.
template <class S>
kit::Tail F_459210(Ctx<S>& k) {
    using namespace netstart;
    const u32 n = k.template call<0x4f5390>();
    const u32 starts = k.template call<0x4f5380>();
    for (u32 i = 0; i < 8; ++i) {
        for (u32 w = 0; w < 3; ++w) k.w32(0x7DE3B0 + 12 * i + 4 * w, 0);
        k.w32(0x7DEBFC + 4 * i, 0x7FFFFFFF);
        k.w32(0x7EE030 + 4 * i, 1);
        k.w32(0x7EE210 + 4 * i, 0);
        k.wf(0x7DF1E8 + 44 * i, 0.0f);
        k.w32(0x7DF1D0 + 44 * i, 0);
        k.wf(0x7DF1EC + 44 * i, 0.0f);
        for (u32 w = 0; w < 3; ++w) k.wf(0x7EDFB0 + 12 * i + 4 * w, 0.0f);
        k.w32(0x7EE050 + 4 * i, 0);
        k.template call<0x455c30>(kit::Esi{0x7DFC58 + 816 * i});
        k.w32(0x7E15D8 + 4 * i, 1);
        k.w32(0x7DE390 + 4 * i, 0);
        k.w32(0x7F184C + 4 * i, 0);
        k.w32(0x7E16C8 + 4 * i, 0);
        k.w32(kStartWords + 4 * i, 0);
    }
    for (u32 w = 0; w < 264; ++w) k.w32(0x7DECE8 + 4 * w, 0);
    k.w32(0x7DF1CC, 0);
    k.w32(0x7DE410, 0);
    k.w32(0x7DE388, 0xFFFFFFFF);
    for (const u32 at : {0x7DF19Cu, 0x7E16ECu, 0x7DF330u}) k.w32(at, 0);
    k.w32(0x7F1848, 6);
    for (const u32 at : {0x7DE790u, 0x7EE23Cu, 0x7DEBF4u, 0x7DEBF8u, 0x7F1880u, 0x7F187Cu, 0x7E16E8u, 0x7F1874u})
        k.w32(at, 0);
    k.w16(0x7F186C, 0xFFFF);
    k.w32(0x7F1870, 0);
    k.w32(0x7F1878, 0);
    for (u32 w = 0; w < 8; ++w) k.w32(0x7DEC34 + 24 * w, 0);
    k.wf(0x7EE208, 0.0f);
    k.w32(0x7F1840, 0);
    const u32 copied = n < kStartRecordsMade ? n : kStartRecordsMade;
    for (u32 j = 0; j < copied; ++j) k.w32(kStartWords + 4 * j, k.r32(starts + kStartSize * j));
    return k.template jump<0x455ef0>();
}

// ---- Race communication start-up ---------------------------------------------------------------

// 0x45A310: one step of the start-up handshake of the race communication
// units; 1 once it is complete or there is nothing to start. A missing
// service or answer shows the failure display and starts again, for ever.
template <class S>
u32 F_45a310(Ctx<S>& k) {
    using namespace netstart;
    const u32 mode = k.r32(kMode);
    if (mode == 0) return 1;
    kit::Locals buffer(k.c, kBuffer);
    const u32 b = buffer.base;
    const auto fail = [&] {
        k.w32(kTimer, kFailFrames);
        k.w32(kState, 2);
    };
    switch (k.r32(kState)) {
    case 0: {
        k.w32(kShown, 0);
        k.w32(kBusy, 0);
        k.w32(kNotFirst, mode != 1 ? 1 : 0);
        if ((k.external(0x42E020) & 0xFF) == 0) {
            fail();
            return 0;
        }
        k.fill(b, 0, kHelloBytes);
        k.w32(b, k.r32(kNotFirst));
        k.w32(b + 4, k.r32(0x680AD4));
        k.w32(b + 8, static_cast<u32>(sx8(k.r8(kUnit))));
        for (u32 w = 0; w < 3; ++w) k.w32(b + 24 + 4 * w, kHelloId[w]);
        k.w32(b + 36, 1);
        k.w32(b + 40, k.r32(0x63E0B4));
        k.w32(b + 44, k.r32(0x63E0B8));
        k.w32(b + 80, static_cast<u32>(sx8(k.r8(kUnitByte))));
        k.external(0x47F110, b);
        k.w32(kState, 1);
        return 0;
    }
    case 1:
        if (k.external(0x47F110, b) == 0) {
            fail();
            return 0;
        }
        if (k.r32(b) != 0) {
            k.w32(kBusy, k.r32(kBusy) + 1);
            return 0;
        }
        k.w32(kTimer, kStatusFrames);
        k.w32(kState, 3);
        return 0;
    case 2: {
        k.w32(kShown, k.template call<0x42e0a0>());
        // The status lines' word: the start-up names no status bit, so the
        // display shows its header alone.
        k.template call<0x455010>(kit::Esi{0u});
        const i32 left = static_cast<i32>(k.r32(kTimer)) - 1;
        k.w32(kTimer, static_cast<u32>(left));
        if (left > 0) return 0;
        k.template call<0x42e060>();
        k.w32(kState, 0);
        return 0;
    }
    case 3: {
        k.external(0x49A650, b);
        const u32 units = k.r8(b + 4);
        k.w8(kUnits, units);
        k.w8(kUnit, k.r8(b + 8));
        if (units == 1) k.w32(kMode, 0);
        k.template call<0x4550f0>();
        const i32 left = static_cast<i32>(k.r32(kTimer)) - 1;
        k.w32(kTimer, static_cast<u32>(left));
        if (left > 0) return 0;
        k.w32(kState, 4);
        return 0;
    }
    case 4: {
        k.w32(0x7DD13C, k.template call<0x42e050>());
        k.w32(0x7F1888, k.template call<0x42e050>());
        const u32 unit = static_cast<u32>(sx8(k.r8(kUnit)));
        k.w32(0x7F1884, k.template call<0x42e030>(unit));
        k.w32(0x7F1930, k.template call<0x42e030>(unit));
        k.w32(0x7E16C0, k.template call<0x42e030>(0u));
        k.w32(0x7DECE0, k.template call<0x42e030>(0xFFFFFFFFu));
        k.w8(0x7DF1BC, 0);
        k.w8(0x7DF1BD, 0);
        k.w8(0x7DF10E, 0);
        k.w32(0x7DE38C, 0);
        k.w32(0x7EE20C, 0);
        k.w8(0x7DF109, 0);
        k.w8(0x7DF10D, 1);
        k.external(0x455730);
        k.w32(kState, 5);
        k.w32(kPasses, kCheckPasses);
        return 0;
    }
    case 5:
        if (k.template call<0x458d10>() != 0) {
            const i32 left = static_cast<i32>(k.r32(kPasses)) - 1;
            k.w32(kPasses, static_cast<u32>(left));
            if (left <= 0) k.w32(kState, 6);
        }
        return 0;
    case 6: return k.template call<0x455a00>() != 0 ? 1 : 0;
    default: return 0;
    }
}

// ---- Network car update hook -------------------------------------------------------------------

// 0x45ABC0: a car the network drives moved by the network code, its
// collision set-up and road offset refreshed (1); any other car left to
// its own velocity (0).
template <class S>
u32 F_45abc0(Ctx<S>& k, u32 p) {
    using namespace netstart;
    const u32 i = k.r32(p);
    if ((k.r8(kCarFlags + kCarRecord * i) & 1) == 0) return 0;
    k.external(0x45A5D0, kit::Eax{(i - 8) * kCarRecord}, p);
    if (k.r8(p + 820) != k.r8(p + 17)) k.external(0x4F6E40, p);
    k.external(0x4A4010, p);
    return 1;
}

}  // namespace vlrx86::body
