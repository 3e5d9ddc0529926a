// A loaded animation file of arbitrary bytes prepared in place by the bulk
// set's preparation routine, for an arbitrary bank: the routine returns, or
// refuses the file with its own message when an offset or count of the file
// leads outside the file's bytes (the bank's handle word marks their end, as
// the take service leaves it). Nothing else is mapped but the file, the
// bank's data and record words and the bridge's own guest stack: a read or
// write outside the file that the routine's checks let through ends the run
// with the map's own fault, and the words beside the file must stay as they
// were. On every other input the file comes in through the bank's loading
// step instead, its read finished and taken: a prepared bank ends loaded and
// settled, a refused one with its block freed and its data word cleared.
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"
#include "translated/bulk/bulk_set.h"

namespace {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kData = 0x956938, kRecords = 0x9565B0, kFile = 0x01000000;
constexpr u32 kRequest = 0x9565AC, kSlot = 0x7D3530;
constexpr u32 kFinished = 0x44F880, kTake = 0x44FC60, kFreeHandle = 0x440CD0;
constexpr std::size_t kMaxFile = 2048;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > kMaxFile + 1) return 0;
    const u32 index = data[0] % 43;
    const bool step = (data[0] / 43) % 2 != 0;
    std::vector<std::uint8_t> file(data + 1, data + size);
    file.resize((file.size() + 3) & ~std::size_t{3}, 0);
    if (file.empty()) file.resize(4, 0);
    std::vector<std::uint8_t> table(75 * 4, 0), records(43 * 12, 0), request(4, 0);
    PcRaceMemory memory;
    memory.map(kFile, file.data(), file.size());
    memory.map(kData, table.data(), table.size());
    memory.map(kRecords, records.data(), records.size());
    memory.map(kRequest, request.data(), request.size());
    const u32 record = kRecords + 12 * index, end = kFile + static_cast<u32>(file.size());
    if (step) {
        memory.put32(kRequest, kSlot);
        memory.put32(record + 4, 1);  // loading
    } else {
        memory.put32(kData + 4 * index, kFile);
        memory.put32(record + 8, end);
    }
    const std::vector<std::uint8_t> table_before = table, records_before = records;
    TranslatedModule module;
    module.functions = bulk_functions;
    module.pops = bulk_pops_table();
    // The preparation calls nothing outside the set; the loading step asks
    // whether the read finished, takes it as the take service leaves it and
    // frees the block of a refused file.
    u32 frees = 0;
    PcCallService service = [&](const PcRaceCall& c) -> u32 {
        if (!step) __builtin_trap();
        if (c.address == kFinished && c.args[0] == kSlot) return 1;
        if (c.address == kTake && c.args[0] == kSlot && c.args[1] == kData + 4 * index && c.args[3] == record + 8) {
            memory.put32(c.args[1], kFile);
            memory.put32(c.args[3], end);
            return 0;
        }
        if (c.address == kFreeHandle && c.args[0] == record + 8 && memory.u32(record + 8) == end) {
            memory.put32(record + 8, 0);
            ++frees;
            return 0;
        }
        __builtin_trap();
    };
    TranslatedRegisters registers;
    registers.eax = step ? index + 32 : index;
    bool refused = false;
    try {
        const u32 eax = translated_call_list(memory, service, module, step ? 0x429870 : 0x429AC0, registers, {});
        // An empty scene table is left alone and answers the index.
        if (step ? eax != 0 : eax != 0 && eax != index) __builtin_trap();
    } catch (const std::runtime_error& e) {
        const std::string text = e.what();
        if (text.rfind("translated code at ", 0) != 0 || text.find("its file is damaged") == std::string::npos)
            __builtin_trap();
        refused = true;
    }
    if (step) {
        // The bank's own words as the step leaves them; every other bank's
        // as they were.
        const u32 loaded = refused ? 0 : 2, state = refused ? 1 : 2;
        if (memory.u32(kData + 4 * index) != (refused ? 0 : kFile) || memory.u32(record + 8) != (refused ? 0 : end) ||
            memory.u32(record) != loaded || memory.u32(record + 4) != state || frees != (refused ? 1u : 0u) ||
            memory.u32(kRequest) != (refused ? kSlot : 0))
            __builtin_trap();
        memory.put32(kData + 4 * index, 0);
        memory.put32(record, 0);
        memory.put32(record + 4, 1);
        memory.put32(record + 8, 0);
    }
    if (table != table_before || records != records_before) __builtin_trap();
    return 0;
}
