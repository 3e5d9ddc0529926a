// The network player list (kind 32) and network list (kind 33) screens over
// a network message box record whose entries LAN peers fill: the rows'
// refresh, fill and drawing steps and the controls with their action menus.
// Input: one byte of the screen and flags (bit 0 the kind; then the waiting,
// item, answered and online bytes, the lobby's open and hosting bytes and the
// menu request), the entry count, the cursor and the first shown entry (four
// bytes each), the session list's count and the lobby's player count (a
// byte each), then four entries of 184 bytes (an entry's first word is
// taken as the index of one of four texts when its top byte is 0xEE, else
// as it stands), four texts of 64 bytes, and one input code per frame (at
// most 24). Every print of an entry's text must pass the text as the
// argument of the game's own format, never as a format; every frame
// returns or ends in the guest-memory fault.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"
#include "translated/bulk/bulk_set.h"

namespace {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kObj = 0x0B000000, kOwner = 0x0EF00000, kTib = 0x0EFB8000, kVtable = 0x0B300000,
              kWindowVtable = 0x0B300100, kTextVtable = 0x0B300200, kSlots = 0x0B310000, kTexts = 0x0B330000,
              kLookups = 0x07000000, kItems = 0x0B340000;
constexpr u32 kEntries = 0x830E0C, kEntryBytes = 184, kListWindow = 0x130, kMenuWindow = 0x3194, kRows = 0x13E0,
              kRowBytes = 2532, kMoving = 0x12A4;
constexpr u32 kPlainFormat = 0x626468;
constexpr std::size_t kHead = 15, kEntryArea = 4 * kEntryBytes, kTextArea = 4 * 64;

struct Run {
    PcRaceMemory memory;
    std::vector<std::vector<std::uint8_t>> blocks;
    TranslatedModule module;
    PcCallService service;
    std::vector<std::uint8_t> script;
    u32 sessions = 0;

    void block(u32 guest, u32 size) {
        blocks.emplace_back(size, 0);
        memory.map(guest, blocks.back().data(), size);
    }
    // Entry texts are only ever the argument of the game's formats.
    static bool entry_text(u32 a) {
        return (a >= kEntries && a < kEntries + 200 * kEntryBytes) || (a >= kTexts && a < kTexts + kTextArea);
    }
    Run() {
        block(kObj, 0x8000);
        block(kVtable, 0x1000);
        block(kTexts, 0x1000);
        block(kItems, 0x1000);
        block(kOwner, 0x1000);
        block(kTib, 64);
        memory.put32(kTib, 0xFFFFFFFF);
        block(0x830000, 0x7000);
        for (u32 a : {0x5B4000u, 0x5C1000u, 0x5CD000u, 0x624000u, 0x625000u, 0x626000u, 0x628000u, 0x659000u,
                      0x699000u, 0x69A000u, 0x7D6000u, 0x84B000u, 0x95A000u})
            block(a, 0x1000);
        block(0x65D000, 0x2000);
        block(0x988000, 0x3000);
        for (u32 s = 0; s < 6; ++s) {
            memory.put32(kWindowVtable + 4 * s, kSlots + 4 * s);
            memory.put32(kTextVtable + 4 * s, kSlots + 0x100 + 4 * s);
        }
        memory.put32(kVtable + 20, 0x48F5F0);
        memory.put32(kObj + kListWindow, kWindowVtable);
        memory.put32(kObj + kMenuWindow, kWindowVtable);
        for (u32 r = 0; r < 3; ++r) {
            memory.put32(kObj + kRows + kRowBytes * r, kTextVtable);
            memory.put32(kObj + kRows + kRowBytes * r + 0x48C, kTextVtable);
        }
        memory.put8(kPlainFormat, '%');
        memory.put8(kPlainFormat + 1, 's');
        module.functions = bulk_functions;
        module.pops = bulk_pops_table();
        module.tib = kTib;
        service = [this](const PcRaceCall& c) -> u32 {
            switch (c.address) {
            case 0x4035F0: return kOwner;
            case 0x465EB0: return kLookups + c.args[0];
            case 0x48F5F0: {
                if (script.empty()) return 12;
                const u32 code = script.front() % 10;
                script.erase(script.begin());
                return code;
            }
            case 0x48EE80:  // the text print: (widget, format, ...)
                if (entry_text(c.args[1])) __builtin_trap();
                return 0;
            case 0x580265:  // the bounded print: (buffer, count, format, arguments)
                if (entry_text(c.args[2]) || c.args[1] > 255) __builtin_trap();
                return 0;
            case kSlots + 8:  // a window's motion step: at rest at once
                memory.put8(c.ecx + kMoving, 0);
                return 0;
            case 0x48CAD0:
            case 0x48CAE0: pc_answer_st0(c, 120.0); return c.eax;
            case 0x454800: return sessions;
            case 0x48CA90: return 200;
            case 0x4ED810: return 2;
            default: return 0;
            }
        };
    }
};

u32 word(const std::uint8_t* p) {
    u32 v;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kHead + kEntryArea + kTextArea) return 0;
    Run r;
    const std::uint8_t flags = data[0];
    const bool kind33 = flags & 1;
    r.memory.put8(0x830D70, (flags >> 1) & 1);
    r.memory.put8(0x830D76, (flags >> 2) & 1);
    r.memory.put8(0x830D7E, (flags >> 3) & 1);
    r.memory.put8(0x7D68BC, (flags >> 4) & 1);
    r.memory.put8(0x98A655, (flags >> 5) & 1);
    r.memory.put8(0x98A657, (flags >> 6) & 1);
    r.memory.put32(0x7D68AC, 0x98A650);
    r.memory.put32(0x95AD7C, 1);
    r.memory.put32(0x98A5F0, word(data + 1));
    r.sessions = data[13];
    r.memory.put32(0x98A664, data[14]);
    const std::uint8_t* entries = data + kHead;
    for (u32 i = 0; i < kEntryArea; ++i) r.memory.put8(kEntries + i, entries[i]);
    for (u32 n = 0; n < 4; ++n) {
        const u32 first = word(entries + kEntryBytes * n);
        if ((first >> 24) == 0xEE) r.memory.put32(kEntries + kEntryBytes * n, kTexts + 64 * (first & 3));
    }
    const std::uint8_t* texts = entries + kEntryArea;
    for (u32 i = 0; i < kTextArea; ++i) r.memory.put8(kTexts + i, texts[i]);
    r.script.assign(texts + kTextArea, data + std::min<std::size_t>(size, kHead + kEntryArea + kTextArea + 24));

    // The action list's seven items, chained as its adder leaves them.
    r.memory.put32(kObj + (kind33 ? 0x4454 : 0x4444) + 8, kItems);
    for (u32 i = 0; i + 1 < 7; ++i) r.memory.put32(kItems + 0x180 * i + 0x174, kItems + 0x180 * (i + 1));
    const u32 init = kind33 ? 0x4E4D60 : 0x4E3BC0, control = kind33 ? 0x4E5330 : 0x4E4150;
    const u32 rows = kind33 ? 0x4E4F00 : 0x4E3D80;
    try {
        r.memory.put32(kObj, kVtable);
        translated_call(r.memory, r.service, r.module, init, kObj, {});
        for (u32 i = 0; i < 3; ++i) r.memory.put8(kObj + kRows + kRowBytes * i + 0x9E0, 1);
        r.memory.put32(kObj + 0x38, word(data + 1));
        r.memory.put32(kObj + 0x34, word(data + 5));
        r.memory.put32(kObj + 0x3C, word(data + 9));
        if (kind33) r.memory.put8(kObj + 0x4498, (flags >> 7) & 1);
        translated_call(r.memory, r.service, r.module, rows, kObj, {});
        const std::size_t frames = r.script.size() + 1;
        for (std::size_t i = 0; i < frames; ++i) {
            translated_call(r.memory, r.service, r.module, control, kObj, {});
            if (kind33) {
                translated_call(r.memory, r.service, r.module, 0x4E48A0, kObj, {});
                for (u32 k = 0; k < 3; ++k)
                    translated_call(r.memory, r.service, r.module, 0x4E4A70, kObj + kRows + kRowBytes * k, {});
            } else {
                translated_call(r.memory, r.service, r.module, 0x4E4060, kObj, {});
            }
        }
    } catch (const PcRaceUnmapped&) {
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        __builtin_trap();
    }
    return 0;
}
