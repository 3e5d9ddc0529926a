// The request manager's voice sound banks, chosen by the kinds of the
// listed requests, its random ambient bank, and the release of the frontend
// resources it holds. The sound device loads and unloads the banks.
#pragma once

#include "translated/routines/race/request_manager.h"

namespace vlrx86::body {

namespace reqm {
inline constexpr u32 kBankSlots = 0x64F0C8;    // u16 slot word of list places 0, 1, 2
inline constexpr u32 kAmbientBanks = 0x5B44EC;  // 4-byte entries, bank code in the low u16
inline constexpr u32 kResourceIds = 0x64F090;
inline constexpr u32 kBankSame = 0x80FF;  // voice bit and bank number
inline constexpr u32 kLoadBank = 0x427700, kUnloadBank = 0x4278C0;
// Request kind record.
inline constexpr u32 kKind = 0x0, kVariant = 0x4, kPick = 0x8;
inline constexpr u32 kPickSingle = 255;
enum BankState : u32 { kCollect = 0, kLoadListed = 1, kLoadAmbient = 2, kBanksLoaded = 3 };
}  // namespace reqm

// The voice bank code (without its slot) of a request kind record, 0 for
// none. Kinds 13 and 16 draw the game's random numbers and note their pick.
template <class S>
u32 request_bank_code(Ctx<S>& k, u32 kind_record, u32 list) {
    using namespace reqm;
    const auto draw = [&](i32 n) {
        const i32 r = static_cast<i32>(k.external(kRand)) % n;
        k.w8(kind_record + kPick, static_cast<u32>(r));
        return static_cast<u32>(r);
    };
    const u32 variant = k.r32(kind_record + kVariant);
    switch (k.r32(kind_record + kKind)) {
        case 1: return 0x808A;
        case 2: return 0x8087;
        case 3: return 0x8088;
        case 4: return 0x8089;
        case 5: return 0x808B;
        case 6: return 0x808C;
        case 7: return 0x808D;
        case 8: return 0x808E;
        case 10: return 0x8084;
        case 11: return variant == 0 ? 0x80A5 : variant == 1 ? 0x8072 : 0;
        case 12: return 0x808F;
        case 13: return 0x806C + draw(6);
        case 14: return 0x8091;
        case 15: return 0x8073;
        case 16:
            switch (variant) {
                case 0: return 0x807E;
                case 1: return 0x807F;
                case 2:
                    if (k.r32(k.r32(list + kListFirst) + kNodeItem) == k.r32(k.r32(list + kListLast) + kNodeItem)) {
                        k.w8(kind_record + kPick, kPickSingle);
                        return 0x8074;
                    }
                    return 0x8076 + draw(7);
                case 3: return 0x8080;
                case 4: return 0x8081;
                case 5: return 0x807D;
                case 6: draw(3); return 0x8082;
                default: return 0;
            }
        case 17: return 0x8092;
        case 18: return 0x8094;
        case 19: return 0x8085;
        case 20: return 0x8090;
        case 21: return 0x8083;
        case 22: return 0x8093;
        case 23: return 0x8086;
        case 24: return 0x8095;
        default: return 0;
    }
}

// The body of 0x481BC0 (and of its stub 0x46C250, which holds it): one step
// of the bank loader. Collects up to three distinct voice banks from the
// request list, loads them one per call, then a random ambient bank; 1 while
// there is more to do, 0 once done (and at once for an empty list).
template <class S>
u32 bank_loader_step(Ctx<S>& k, u32 self) {
    using namespace reqm;
    const auto bank = [&](u32 i) { return self + kBanks + 2 * i; };
    switch (k.r32(self + kBankState)) {
        case kCollect: {
            const u32 list = k.r32(self + kRequestList);
            if (list == 0 || k.r32(list + kListFirst) == 0 || k.r32(k.r32(list + kListFirst) + kNodeItem) == 0) {
                k.w32(self + kBankState, kLoadAmbient);
                k.w16(bank(0), 0);
                return 0;
            }
            for (u32 n = k.r32(list + kListFirst), seen = 0; n != 0; n = k.r32(n + kNodeNext)) kit::walk_step(k, seen, kit::kMostLinks);
            k.w32(list + kListCursor, k.r32(list + kListFirst));
            for (u32 n = k.r32(list + kListCursor); n != 0 && k.r32(n + kNodeItem) != 0;
                 k.w32(list + kListCursor, k.r32(n + kNodeNext)), n = k.r32(list + kListCursor)) {
                const u32 code = request_bank_code(k, k.r32(k.r32(n + kNodeItem) + kRequestKindRecord), list);
                if (code == 0) continue;
                const u32 count = k.r32(self + kBankCount);
                bool listed = false;
                for (u32 i = 0; i < count && !listed; ++i) listed = (k.r16(bank(i)) & kBankSame) == (code & kBankSame);
                if (listed || count >= kBankPlaces) continue;
                k.w16(bank(count), code | k.r16(kBankSlots + 2 * count));
                k.w32(self + kBankCount, count + 1);
            }
            const u32 count = k.r32(self + kBankCount);
            if (count < kBankPlaces) k.w16(bank(count), 0);
            k.w32(self + kBankState, kLoadListed);
            k.w32(self + kBankCount, 0);
            return 1;
        }
        case kLoadListed: {
            const u32 count = k.r32(self + kBankCount);
            if (static_cast<i32>(count) < static_cast<i32>(kBankPlaces) && k.r16(bank(count)) != 0) {
                if (k.external(kLoadBank, static_cast<u32>(k.r16(bank(count)))) != 0) return 1;
                k.w32(self + kBankCount, count + 1);
                return 1;
            }
            k.w32(self + kBankState, kLoadAmbient);
            k.w32(self + kAmbientBank, static_cast<u32>(static_cast<i32>(k.external(kRand)) % 4));
            return 1;
        }
        case kLoadAmbient:
            if (k.external(kLoadBank, static_cast<u32>(k.r16(kAmbientBanks + 4 * k.r32(self + kAmbientBank)))) != 0)
                return 1;
            k.w32(self + kBankState, kBanksLoaded);
            return 0;
        default: return 0;
    }
}

// 0x481BC0: the bank loader's step.
template <class S>
u32 F_481bc0(Ctx<S>& k, u32 self) {
    return bank_loader_step(k, self);
}

// 0x481490: unloads the listed banks up to the first empty place, then the
// ambient bank; answers the last unload's result.
template <class S>
u32 F_481490(Ctx<S>& k, u32 self) {
    using namespace reqm;
    for (u32 i = 0; i < kBankPlaces; ++i) {
        const u32 code = k.r16(self + kBanks + 2 * i);
        if (code == 0) break;
        k.external(kUnloadBank, code);
        k.w16(self + kBanks + 2 * i, 0);
    }
    const u32 result = k.external(kUnloadBank, static_cast<u32>(k.r16(kAmbientBanks + 4 * k.r32(self + kAmbientBank))));
    k.w32(self + kBankCount, 0);
    k.w32(self + kBankState, kCollect);
    return result;
}

// 0x481540: releases each frontend resource whose wanted flag is exactly 1.
template <class S>
void F_481540(Ctx<S>& k, u32 self) {
    using namespace reqm;
    for (u32 i = 0; i < kResourceCount; ++i) {
        if (k.r32(self + kResourceWanted + 4 * i) != 1) continue;
        k.external(kReleaseResource, k.r32(kResourceIds + 4 * i));
        k.w32(self + kResourceWanted + 4 * i, 0);
    }
    k.w32(self + kResourceState, 0);
}

}  // namespace vlrx86::body
