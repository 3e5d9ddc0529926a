// The course board's control over words a LAN answer sets: the page row
// count 0x672DDC, the table total 0x672E00, the five received records'
// ranks and the record manager's result, with the network flags, the
// board's cursor fields and an input script. Input: eight bytes of the two
// words, one byte of flags (network, closing, prompt flag, request sent,
// badge kept, course set, records arrived, a finished request), the cursor
// state, the board mode, the top rank and the cursor row (signed bytes),
// the menu word (four bytes), 24 bytes of the ranks and the result, then
// one input code per frame (at most 16). Every frame returns or ends in the
// guest-memory fault, and the guard bytes around the board stay whole: a
// highlight index the words push past the list would land there. The online
// rankings board's control then runs over the same words (its cursor, kind,
// page start and highlighted row from the same bytes) and the same script,
// with the same guards.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"
#include "translated/bulk/bulk_set.h"

namespace {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kArea = 0x0B000000, kGuard = 0x40000, kBoardSize = 0x27CE8, kBoard = kArea + kGuard;
constexpr u32 kOnlineArea = 0x0C000000, kOnlineSize = 0x275D8, kOnline = kOnlineArea + kGuard,
              kOnlineVtable = 0x5CD81C;
constexpr u32 kOwner = 0x0EF00000, kTib = 0x0EFB8000, kVtable = 0x5CADE4, kTextVtable = 0x5C18A0;
constexpr std::uint8_t kPattern = 0xA5;

struct Run {
    PcRaceMemory memory;
    std::vector<std::vector<std::uint8_t>> blocks;
    TranslatedModule module;
    PcCallService service;
    std::vector<std::uint8_t> script;
    double now = 0;

    std::vector<std::uint8_t>& block(u32 guest, u32 size, std::uint8_t fill = 0) {
        blocks.emplace_back(size, fill);
        memory.map(guest, blocks.back().data(), size);
        return blocks.back();
    }
    Run() {
        std::fill_n(block(kArea, kBoardSize + 2 * kGuard, kPattern).begin() + kGuard, kBoardSize, 0);
        std::fill_n(block(kOnlineArea, kOnlineSize + 2 * kGuard, kPattern).begin() + kGuard, kOnlineSize, 0);
        for (u32 a : {0x5CD000u, 0x628000u, 0x694000u}) block(a, 0x1000);
        memory.put32(kOnline, kOnlineVtable);
        memory.put32(kOnlineVtable + 20, 0x48F5F0);
        memory.put32(kOnline + 0x27144, kTextVtable);
        memory.put32(kOnline + 0x270A8, 0xFFFFFFFF);
        block(kOwner, 0x1000);
        block(kTib, 64);
        memory.put32(kTib, 0xFFFFFFFF);
        block(0x5C1000, 0x1000);
        block(0x5CA000, 0x1000);
        block(0x65D000, 0x2000);
        block(0x65F000, 0x1E000);
        for (u32 a : {0x691000u, 0x7C2000u, 0x7D6000u, 0x84B000u, 0x85B000u, 0x98A000u}) block(a, 0x1000);
        memory.put32(kBoard, kVtable);
        memory.put32(kVtable + 20, 0x48F5F0);
        memory.put32(kTextVtable + 4, 0x48E640);
        memory.put32(kBoard + 0x273C8, kTextVtable);
        memory.put32(kBoard + 0x27854, kTextVtable);
        for (u32 r : {0x150u, 0x1F0u, 0x290u, 0x330u, 0x3D0u, 0x470u}) memory.put32(kBoard + r + 8, 0xFFFFFFFF);
        module.functions = bulk_functions;
        module.pops = bulk_pops_table();
        module.tib = kTib;
        service = [this](const PcRaceCall& c) -> u32 {
            switch (c.address) {
            case 0x4035F0: return kOwner;
            case 0x48F5F0: {
                if (script.empty()) return 12;
                const u32 code = script.front() % 13;
                script.erase(script.begin());
                return code;
            }
            case 0x4AF500:
                now += 0.4;
                pc_answer_st0(c, now);
                return c.eax;
            case 0x48FB40: return 0x777;  // the network prompt's id
            default: return c.address & 1;
            }
        };
        pristine = blocks;
    }
    // Every block back to what the constructor left, and the clock and the
    // script with it: an input sees none of the last one's writes.
    void reset() {
        for (std::size_t i = 0; i < blocks.size(); ++i)
            std::memcpy(blocks[i].data(), pristine[i].data(), blocks[i].size());
        script.clear();
        now = 0;
    }
    std::vector<std::vector<std::uint8_t>> pristine;
};

// A board's control run for `frames` frames (an unmapped access ends the
// run; anything else raised is a finding), then its guard bytes checked on
// both sides of the object, which lies kGuard bytes into its area.
void control_frames(Run& r, u32 control, std::size_t area_block, u32 object_size, std::size_t frames) {
    const u32 object = (area_block == 0 ? kArea : kOnlineArea) + kGuard;
    for (std::size_t i = 0; i < frames; ++i) {
        try {
            translated_call(r.memory, r.service, r.module, control, object, {});
        } catch (const PcRaceUnmapped&) {
            break;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            __builtin_trap();
        }
    }
    static const std::vector<std::uint8_t> guard(kGuard, kPattern);
    const std::uint8_t* area = r.blocks[area_block].data();
    if (std::memcmp(area, guard.data(), kGuard) != 0 || std::memcmp(area + kGuard + object_size, guard.data(), kGuard) != 0)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 40) return 0;
    static Run r;
    r.reset();
    u32 pages, total, menu;
    std::memcpy(&pages, data, 4);
    std::memcpy(&total, data + 4, 4);
    const std::uint8_t flags = data[8];
    std::memcpy(&menu, data + 13, 4);
    r.memory.put32(0x672DDC, pages);
    r.memory.put32(0x672E00, total);
    r.memory.put8(0x7D68BC, flags & 1);
    r.memory.put8(0x7D68D2, (flags >> 1) & 1);
    r.memory.put8(kBoard + 0x511, (flags >> 2) & 1);
    r.memory.put8(kBoard + 0x273C4, (flags >> 3) & 1);
    r.memory.put8(kBoard + 0x273C5, (flags >> 4) & 1);
    r.memory.put8(kBoard + 0x514, (flags >> 5) & 1);
    r.memory.put8(0x672DF8, (flags >> 6) & 1);
    r.memory.put8(0x672DF7, (flags >> 7) & 1);
    r.memory.put8(kBoard + 0x34, data[9] % 8);
    r.memory.put8(kBoard + 0x51C + 0x2611D, data[10] % 9);
    r.memory.put32(kBoard + 0x273C0, static_cast<u32>(static_cast<std::int32_t>(static_cast<std::int8_t>(data[11]))));
    r.memory.put32(0x691C3C, static_cast<u32>(static_cast<std::int32_t>(static_cast<std::int8_t>(data[12]))));
    r.memory.put32(kOwner + 0x20C, menu);
    for (u32 k = 0; k < 5; ++k) {
        u32 rank;
        std::memcpy(&rank, data + 17 + 4 * k, 4);
        r.memory.put32(0x65F0C0 + 64 * k, rank);
    }
    u32 result;
    std::memcpy(&result, data + 37, 3);
    r.memory.put32(0x65F0D4, result & 0xFFFFFF);
    r.script.assign(data + 40, data + std::min<std::size_t>(size, 56));
    const std::vector<std::uint8_t> script = r.script;
    const std::size_t frames = r.script.size() + 1;
    control_frames(r, 0x4D2820, 0, kBoardSize, frames);

    // The online board over the same words.
    r.script = script;
    r.memory.put8(kOnline + 0x27140, (flags >> 3) & 1);
    r.memory.put8(kOnline + 0x34, data[9] % 8);
    r.memory.put8(kOnline + 0x44 + 0x2611D, data[10] % 11);
    r.memory.put32(kOnline + 0x38, static_cast<u32>(static_cast<std::int32_t>(static_cast<std::int8_t>(data[11]))));
    r.memory.put8(0x694099, data[12]);
    control_frames(r, 0x4DB740, 1, kOnlineSize, frames);
    return 0;
}
