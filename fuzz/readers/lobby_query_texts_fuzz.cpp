// The LAN lobby's query screens over texts from a LAN peer and from the
// profile and text files: the query text screen's init (its opening text,
// the separator and the peer's query), the query answer menu's entry 2 (the
// query shown through a format of the text table) and the eight-row
// screen's decide (the peer's name through one of two formats). Input: one
// byte of the selected row, then six texts ended by zero bytes: the query or
// name, the opening text 830, the separator, and the texts of the formats
// 1068, 973 and 1118 (each given one %s). Every message stays inside its 256 bytes with its zero, the objects'
// neighbours stay whole, and each run returns or ends in the guest-memory
// fault.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "bridge/guest_heap.h"
#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"
#include "bridge/translated_crt.h"
#include "translated/bulk/bulk_set.h"

namespace {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kArea = 0x0B000000, kGuard = 0x1000, kObject = kArea + kGuard, kObjectBytes = 7660;
constexpr u32 kOwner = 0x0EF00000, kTib = 0x0EFB8000, kTexts = 0x07000000, kTextBytes = 0x800;
constexpr u32 kWindowTable = 0x0B300000, kQuery = 0x0B400000;
constexpr u32 kMessage = 0x65D00C, kMessageBytes = 4096;
constexpr std::uint8_t kPattern = 0xA5;

struct Run {
    PcRaceMemory memory;
    std::vector<std::vector<std::uint8_t>> blocks;
    GuestHeap heap{0x0D000000, 0x1000};
    TranslatedModule module;
    PcCallService service;
    std::uint32_t code = 0;  // the input action of the frame

    void block(u32 guest, u32 size, std::uint8_t fill = 0) {
        blocks.emplace_back(size, fill);
        memory.map(guest, blocks.back().data(), size);
    }
    // The text of table id n sits in a slot of its own.
    static u32 text(u32 id) {
        switch (id) {
            case 830: return kTexts + 1 * kTextBytes;
            case 1068: return kTexts + 2 * kTextBytes;
            case 973: return kTexts + 3 * kTextBytes;
            case 1118: return kTexts + 4 * kTextBytes;
            default: return kTexts;
        }
    }
    Run() {
        block(kArea, kObjectBytes + 2 * kGuard, kPattern);
        std::memset(memory.at(kObject, kObjectBytes, true), 0, kObjectBytes);
        block(kOwner, 0x1000);
        block(kTib, 64);
        memory.put32(kTib, 0xFFFFFFFF);
        block(kTexts, 6 * kTextBytes);
        block(kQuery, 0x2000);
        block(kWindowTable, 0x100);
        for (u32 a : {0x5CD000u, 0x625000u, 0x626000u, 0x69A000u, 0x830000u, 0x84B000u, 0x988000u}) block(a, 0x1000);
        block(0x65D000, 0x2000);
        heap.map(memory);
        for (u32 s = 0; s < 6; ++s) memory.put32(kWindowTable + 4 * s, 0x0B310000 + 4 * s);
        memory.put32(0x830D54, kQuery);
        memory.put32(kObject + 0x34, kWindowTable);
        for (u32 vt : {0x5CDDB4u, 0x5CDEF0u}) memory.put32(vt + 20, 0x48F5F0);
        for (u32 i = 0; i < 16; ++i) memory.put32(kObject + 0x12EC + 160 * i + 8, 0xFFFFFFFF);
        module.functions = bulk_functions;
        module.pops = bulk_pops_table();
        module.tib = kTib;
        service = [this](const PcRaceCall& c) -> u32 {
            const u32* a = c.args;
            switch (c.address) {
                case 0x4035F0: return kOwner;
                case 0x465EB0: return text(a[0]);
                case 0x48F5F0: return code;
                case 0x580265:
                case 0x581780: {
                    u32 r = 0;
                    translated_crt_call(memory, heap, c, r);
                    return r;
                }
                case 0x582550: {  // the bounded append
                    u32 end = a[0];
                    while (memory.u8(end) != 0) ++end;
                    u32 i = 0;
                    for (; i < a[2] && memory.u8(a[1] + i) != 0; ++i) memory.put8(end + i, memory.u8(a[1] + i));
                    memory.put8(end + i, 0);
                    return a[0];
                }
                default: return 0;
            }
        };
    }
    void put_text(u32 at, const std::uint8_t* p, std::size_t n) {
        if (n != 0) std::memcpy(memory.at(at, n, true), p, n);
        memory.put8(static_cast<u32>(at + n), 0);
    }
    // A format of the text table: the given text with one %s for the peer's
    // text at its middle (the table's own conversions are the formatter's
    // matter, not these screens').
    void put_format(u32 at, const std::uint8_t* p, std::size_t n) {
        std::string f(reinterpret_cast<const char*>(p), n);
        std::replace(f.begin(), f.end(), '%', '_');
        f.insert(f.size() / 2, "%s");
        put_text(at, reinterpret_cast<const std::uint8_t*>(f.data()), f.size());
    }
    std::size_t length(u32 at, std::size_t most) const {
        std::size_t n = 0;
        while (n < most && memory.u8(static_cast<u32>(at + n)) != 0) ++n;
        return n;
    }
    void check() const {
        const std::uint8_t* before = memory.at(kArea, kGuard, false);
        const std::uint8_t* after = memory.at(kObject + kObjectBytes, kGuard, false);
        for (u32 i = 0; i < kGuard; ++i)
            if (before[i] != kPattern || after[i] != kPattern) __builtin_trap();
    }
};

// Runs one routine; a guest-memory fault ends it, anything else is a finding,
// and so is a fault just past the guest stack's top: a message run off the
// end of its buffer on the stack ends there.
bool run(Run& r, u32 routine) {
    try {
        translated_call(r.memory, r.service, r.module, routine, kObject, {});
    } catch (const PcRaceUnmapped& e) {
        if (e.address >= kGuestStackFloor && e.address < kGuestStackLastWord + 0x1000) __builtin_trap();
        return false;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        __builtin_trap();
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::int8_t row = static_cast<std::int8_t>(data[0]);
    // Six zero-ended texts; a missing one is empty.
    std::vector<std::pair<const std::uint8_t*, std::size_t>> texts;
    std::size_t at = 1;
    for (int t = 0; t < 6; ++t) {
        std::size_t end = at;
        while (end < size && data[end] != 0) ++end;
        const std::size_t most = t == 0 ? 0x1FFF : kTextBytes - 1;
        texts.push_back({data + std::min(at, size), std::min(end - std::min(at, end), most)});
        at = end < size ? end + 1 : size;
    }
    auto fill = [&](Run& r) {
        r.put_text(kQuery, texts[0].first, texts[0].second);
        r.put_text(Run::text(830), texts[1].first, texts[1].second);
        r.put_text(0x62646C, texts[2].first, std::min<std::size_t>(texts[2].second, 0x100));
        r.put_format(Run::text(1068), texts[3].first, std::min<std::size_t>(texts[3].second, kTextBytes - 3));
        r.put_format(Run::text(973), texts[4].first, std::min<std::size_t>(texts[4].second, kTextBytes - 3));
        r.put_format(Run::text(1118), texts[5].first, std::min<std::size_t>(texts[5].second, kTextBytes - 3));
    };
    {
        Run r;
        fill(r);
        if (run(r, 0x4E5C70) && r.length(kObject + 0x1CEC, 256) >= 256) __builtin_trap();
        r.check();
    }
    {
        Run r;
        fill(r);
        r.memory.put32(kObject, 0x5CDDB4);
        r.memory.put32(kObject + 0x12EC, 2);  // the answer list on entry 2
        if (run(r, 0x4E58D0) && r.length(kMessage, kMessageBytes) >= 256) __builtin_trap();
        r.check();
    }
    {
        Run r;
        fill(r);
        r.memory.put32(kObject, 0x5CDEF0);
        r.memory.put32(0x84B344, static_cast<u32>(static_cast<std::int32_t>(row)));
        if (run(r, 0x4E5E40) && r.length(kMessage, kMessageBytes) >= 256) __builtin_trap();
        r.check();
    }
    return 0;
}
