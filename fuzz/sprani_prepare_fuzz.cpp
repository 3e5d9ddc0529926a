// A loaded animation file of arbitrary bytes prepared in place by the bulk
// set's preparation routine, for an arbitrary bank: the routine returns, or
// ends with the guest-memory fault when an offset or count of the file leads
// outside the mapped file. Nothing else is mapped but the file, the bank's
// data word and the bridge's own guest stack; counts and offsets are trusted
// as the game trusts them, and every array walk moves away from where it
// started, so the work stays bounded by the file's size.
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

constexpr u32 kData = 0x956938, kFile = 0x01000000;
constexpr std::size_t kMaxFile = 2048;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > kMaxFile + 1) return 0;
    const u32 index = data[0] % 43;
    std::vector<std::uint8_t> file(data + 1, data + size);
    file.resize((file.size() + 3) & ~std::size_t{3}, 0);
    if (file.empty()) file.resize(4, 0);
    std::vector<std::uint8_t> table(75 * 4, 0);
    PcRaceMemory memory;
    memory.map(kFile, file.data(), file.size());
    memory.map(kData, table.data(), table.size());
    memory.put32(kData + 4 * index, kFile);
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
    } catch (const PcRaceUnmapped&) {
    } catch (const std::runtime_error& e) {
        // A scene offset that reaches the bridge's guest stack may overwrite
        // the routine's return address: the bridge's own fault says so.
        if (std::string(e.what()).rfind("translated code at ", 0) != 0) __builtin_trap();
    }
    return 0;
}
