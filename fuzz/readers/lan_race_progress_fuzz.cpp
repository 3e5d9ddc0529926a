// A peer's race progress payload of arbitrary bytes read by the bulk set's
// reader, then a status word of the same peer. Input: the entry count (low
// three bits, plus one), the sender's entry index, the shared history slot
// (a multiple of four, as the reader keeps it), then the payload, whose
// length is the rest. The work is bounded (no callee leaves the set), and
// nothing is written outside the sender's entry, the four history records
// at the slot in its history, its lag word and the history slot.
#include <cstdint>
#include <cstring>
#include <exception>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"
#include "translated/bulk/bulk_set.h"
#include "fuzz_support.h"

namespace {
namespace lan_race_progress_fuzz {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kTableBlock = 0x7DE400, kTable = 0x7DE418, kTableSize = 0x400;
constexpr u32 kHistoryBlock = 0x7EE000, kHistories = 0x7EE240, kHistorySize = 2304, kHistoryBlockSize = 0x3A00;
constexpr u32 kLagBlock = 0x7DF300, kLags = 0x7DF334, kLagBlockSize = 0x100;
constexpr u32 kSlot = 0x7F1954, kClock = 0x7F1938;
constexpr u32 kPayload = 0x0B000000, kPayloadRoom = 0x100, kScale = 0x628130;

struct Run {
    PcRaceMemory memory;
    std::vector<std::uint8_t> table = std::vector<std::uint8_t>(kTableSize, 0);
    std::vector<std::uint8_t> histories = std::vector<std::uint8_t>(kHistoryBlockSize, 0);
    std::vector<std::uint8_t> lags = std::vector<std::uint8_t>(kLagBlockSize, 0);
    std::vector<std::uint8_t> payload = std::vector<std::uint8_t>(kPayloadRoom, 0);
    std::vector<std::uint8_t> scale = std::vector<std::uint8_t>(4, 0);
    TranslatedModule module;
    PcCallService service;

    Run() {
        memory.map(kTableBlock, table.data(), table.size());
        memory.map(kHistoryBlock, histories.data(), histories.size());
        memory.map(kLagBlock, lags.data(), lags.size());
        memory.map(kPayload, payload.data(), payload.size());
        memory.map(kScale, scale.data(), scale.size());
        memory.put32(kScale, 0x3B800000);  // 1/256
        module.functions = bulk_functions;
        module.pops = bulk_pops_table();
        service = [](const PcRaceCall&) -> u32 { __builtin_trap(); };
    }
    u32 entry(u32 i) const { return kTable + 4 + 108 * i; }
    void call(u32 address, u32 ecx, const std::vector<u32>& args) {
        velora::fuzz::network_call(memory, service, module, address, ecx, args);
    }
};

// Bytes [a, a + n) of a block at `base` lie in the allowed span.
bool inside(u32 base, std::size_t at, u32 a, u32 n) { return base + at >= a && base + at < a + n; }

}  // namespace lan_race_progress_fuzz
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lan_race_progress_fuzz;
    if (size < 3 || size - 3 > kPayloadRoom) return 0;
    const u32 count = (data[0] & 7) + 1;
    const u32 sender = data[1] % count;
    const u32 slot = (data[2] & 15) * 4;
    const u32 length = static_cast<u32>(size - 3);
    Run r;
    for (u32 i = 0; i < count; ++i) {
        r.memory.put32(r.entry(i) + 4, 0x100 + i);
        r.memory.put32(r.entry(i) + 36, 0x40 * i);
        r.memory.put32(r.entry(i) + 44, 0x20 * i);
    }
    r.memory.put32(kTable, count);
    r.memory.put32(kSlot, slot);
    r.memory.put32(kClock, 0x1234);
    std::memcpy(r.payload.data(), data + 3, length);
    const auto table = r.table, histories = r.histories, lags = r.lags;
    try {
        r.call(0x457210, 0, {kPayload, length, 0x100 + sender});
        const u32 word = length >= 4 ? r.memory.u32(kPayload) : 0;
        r.call(0x4567D0, kTable, {sender, word, word >> 8});
    } catch (const std::exception&) {
        __builtin_trap();
    }
    const u32 e = r.entry(sender);
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i] != r.table[i] && !inside(kTableBlock, i, e, 108)) __builtin_trap();
    const u32 records = kHistories + kHistorySize * sender + 36 * slot;
    for (std::size_t i = 0; i < histories.size(); ++i)
        if (histories[i] != r.histories[i] && !(sender < 6 && inside(kHistoryBlock, i, records, 4 * 36)) &&
            !inside(kHistoryBlock, i, kSlot, 4))
            __builtin_trap();
    for (std::size_t i = 0; i < lags.size(); ++i)
        if (lags[i] != r.lags[i] && !(sender < 6 && inside(kLagBlock, i, kLags + 4 * sender, 4))) __builtin_trap();
    const u32 next = r.memory.u32(kSlot);
    if (next != slot && next != ((slot + 4) & 63)) __builtin_trap();
    return 0;
}
