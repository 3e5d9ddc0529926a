// The bulk translation set: its tables, its call entry for the runners'
// fallback, and the per-address counts of that fallback.
#pragma once

#include <cstdint>
#include <map>
#include <span>

#include "bridge/translated_bridge.h"
#include "bridge/translation_list.h"
#include "bridge/vlrx86_cpu.h"
#include "translated/bulk/bulk_list.h"

namespace vlrx86::tr_bulk {

// The set as a kit parameter: its list's routines, known at compile time, so
// calls within the set are direct calls.
struct Set {
    static const velora::platform::TranslatedFunction* table();
    template <u32 A>
    static constexpr Routine routine = nullptr;
    template <u32 A>
    static constexpr int removes = -1;
};

// The routines, one per game routine, named after its x86 address.
VLR_BULK_ROUTINES(VLR_LIST_DECLARE)
VLR_BULK_ROUTINES(VLR_LIST_KNOW)
// The routines the installed image places, named after their vtable slot.
VLR_BULK_ALIASES(VLR_ALIAS_DECLARE)

}  // namespace vlrx86::tr_bulk

namespace velora::platform {

extern const TranslatedFunction bulk_functions[];
extern const TranslatedCodeData bulk_code_data[];
// The list's lines and the natively answered routines' pops lines, as data.
std::span<const vlrx86::kit::ListLine> bulk_list();
std::span<const TranslatedPops> bulk_native_pops();
// The argument bytes that game routines remove (ended by address 0).
const TranslatedPops* bulk_pops_table();
// The image-bound aliases' lines, and the code-data lines of the list.
std::span<const TranslatedAlias> bulk_aliases();
std::span<const TranslatedCodeData> bulk_code_data_lines();

struct BulkStats {
    std::map<std::uint32_t, std::uint64_t> calls;
    std::map<std::uint32_t, std::uint64_t> faults;
};

BulkStats& bulk_stats();
// The constant table, and after installation the aliases the image placed.
bool bulk_translated(std::uint32_t x86);

// The bulk thread block at guest 0xEFB8000 (fs:[0] starts as the end-of-chain
// mark); it keeps its contents from call to call.
inline constexpr std::uint32_t kBulkTib = 0xEFB8000;
std::uint8_t* bulk_tib();

// The device object's bridge translated code draws through, or null. While
// one is set, every bulk call reaches it: its proxy block, and the game's
// device word naming the device's proxy, are mapped for the call where the
// caller's map lacks them. The host sets it when it lends its device.
void bulk_set_device_bridge(PcComBridge* bridge);
PcComBridge* bulk_device_bridge();

std::uint32_t bulk_call(PcRaceMemory& memory, const PcCallService& service, const PcRaceCall& call,
                        driving::PcMatrixStack* matrices, std::uint32_t* rand_seed, const TranslatedModule* next);

}  // namespace velora::platform
