// A loaded animation file of arbitrary bytes prepared in place by the bulk
// set's preparation routine, for an arbitrary bank: the routine returns, or
// refuses the file with its own message when an offset or count of the file
// leads outside the file's bytes (the bank's handle word marks their end, as
// the take service leaves it). Nothing else is mapped but the file, the
// bank's data and record words and the bridge's own guest stack: a read or
// write outside the file that the routine's checks let through ends the run
// with the map's own fault, and the words beside the file must stay as they
// were.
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
constexpr std::size_t kMaxFile = 2048;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > kMaxFile + 1) return 0;
    const u32 index = data[0] % 43;
    std::vector<std::uint8_t> file(data + 1, data + size);
    file.resize((file.size() + 3) & ~std::size_t{3}, 0);
    if (file.empty()) file.resize(4, 0);
    std::vector<std::uint8_t> table(75 * 4, 0), records(43 * 12, 0);
    PcRaceMemory memory;
    memory.map(kFile, file.data(), file.size());
    memory.map(kData, table.data(), table.size());
    memory.map(kRecords, records.data(), records.size());
    memory.put32(kData + 4 * index, kFile);
    memory.put32(kRecords + 12 * index + 8, kFile + static_cast<u32>(file.size()));
    const std::vector<std::uint8_t> table_before = table, records_before = records;
    TranslatedModule module;
    module.functions = bulk_functions;
    module.pops = bulk_pops_table();
    // The routine calls nothing outside the set.
    PcCallService service = [](const PcRaceCall&) -> u32 { __builtin_trap(); };
    TranslatedRegisters registers;
    registers.eax = index;
    try {
        const u32 eax = translated_call_list(memory, service, module, 0x429AC0, registers, {});
        // An empty scene table is left alone and answers the index.
        if (eax != 0 && eax != index) __builtin_trap();
    } catch (const std::runtime_error& e) {
        const std::string text = e.what();
        if (text.rfind("translated code at ", 0) != 0 || text.find("its file is damaged") == std::string::npos)
            __builtin_trap();
    }
    if (table != table_before || records != records_before) __builtin_trap();
    return 0;
}
