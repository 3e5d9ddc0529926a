// What the two network list screens' frame benchmarks share: the screen
// object with its windows and three row texts over guest memory, ten
// received entries named 'a' to 'j', the cursor on the fifth of three
// shown, the bulk set's module and a service that answers the owner and
// "nothing pressed" at once.
#pragma once

#include <cstdint>

#include "bridge/translated_bridge.h"
#include "translated/bulk/bulk_set.h"
#include "translated_rig.h"

namespace velora::bench {

struct NetScreenRig : TranslatedRig {
    using u32 = std::uint32_t;
    static constexpr u32 kObj = 0x0B000000, kOwner = 0x0EF00000, kVtable = 0x0B300000, kWindowVtable = 0x0B300100,
                         kTextVtable = 0x0B300200, kSlots = 0x0B310000, kTexts = 0x0B330000;
    static constexpr u32 kRows = 0x13E0, kRowBytes = 2532, kEntries = 0x830E0C, kEntryBytes = 184;

    NetScreenRig() {
        block(kObj, 0x8000);
        block(kVtable, 0x1000);
        block(kTexts, 0x1000);
        block(kOwner, 0x1000);
        block(0x830000, 0x7000);
        for (u32 a : {0x5B4000u, 0x5CD000u, 0x628000u, 0x659000u, 0x699000u, 0x7D6000u}) block(a, 0x1000);
        block(0x988000, 0x3000);
        for (u32 s = 0; s < 6; ++s) {
            memory.put32(kWindowVtable + 4 * s, kSlots + 4 * s);
            memory.put32(kTextVtable + 4 * s, kSlots + 0x100 + 4 * s);
        }
        memory.put32(kVtable + 20, 0x48F5F0);
        memory.put32(kObj, kVtable);
        memory.put32(kObj + 0x130, kWindowVtable);
        memory.put32(kObj + 0x3194, kWindowVtable);
        for (u32 r = 0; r < 3; ++r) {
            memory.put32(row(r), kTextVtable);
            memory.put8(row(r) + 0x9E0, 1);
        }
        for (u32 n = 0; n < 10; ++n) {
            memory.put32(entry(n), kTexts + 16 * n);
            memory.put8(kTexts + 16 * n, static_cast<std::uint8_t>('a' + n));
        }
        memory.put32(kObj + 0x34, 4);
        memory.put32(kObj + 0x3C, 2);
        module.functions = platform::bulk_functions;
        module.pops = platform::bulk_pops_table();
        service = [](const platform::PcRaceCall& c) -> u32 {
            switch (c.address) {
                case 0x4035F0: return kOwner;
                case 0x48F5F0: return 12;  // nothing pressed
                default: return 0;         // e.g. 0x43FA00, no tick: the periodic refresh waits
            }
        };
    }
    static u32 row(u32 r) { return kObj + kRows + kRowBytes * r; }
    static u32 entry(u32 n) { return kEntries + kEntryBytes * n; }
};

}  // namespace velora::bench
