// A language text table of arbitrary bytes loaded by the bulk set's text
// table loader: the file layer's open, size, read and close and the heap
// answer as the game's do, over a buffer of exactly the file's size. The
// loader either leaves no strings or narrows every string inside the file;
// it never reads or writes outside it, and its work stays bounded by the
// file's size.
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"
#include "translated/bulk/bulk_set.h"

namespace {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kWords = 0x7F8D70, kPaths = 0x64B91C, kBuffer = 0x01000000, kHandle = 0x7E7;
constexpr std::size_t kMaxFile = 1 << 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxFile) return 0;
    const std::vector<std::uint8_t> file(data, data + size);
    // The buffer the heap gives; a file of 0 bytes still maps one byte so
    // the mapping exists, and the loader may not touch it.
    std::vector<std::uint8_t> buffer(size == 0 ? 1 : size, 0);
    std::vector<std::uint8_t> words(12, 0), paths(4, 0);
    PcRaceMemory memory;
    memory.map(kBuffer, buffer.data(), buffer.size());
    memory.map(kWords, words.data(), words.size());
    memory.map(kPaths, paths.data(), paths.size());
    bool allocated = false;
    PcCallService service = [&](const PcRaceCall& c) -> u32 {
        switch (c.address) {
            case 0x4493C0: return 0;                           // language word
            case 0x4239C0: return kHandle;                     // open
            case 0x423F10: return static_cast<u32>(size);      // file size
            case 0x580253:                                     // allocation
                if (allocated || c.args[0] != size) __builtin_trap();
                allocated = true;
                return kBuffer;
            case 0x423CB0:                                     // read
                if (c.args[0] != kBuffer || c.args[1] != 1 || c.args[2] != size) __builtin_trap();
                if (size != 0) std::memcpy(buffer.data(), file.data(), size);
                return static_cast<u32>(size);
            case 0x423BD0: return 0;                           // close
            default: __builtin_trap();
        }
    };
    TranslatedModule module;
    module.functions = bulk_functions;
    module.pops = bulk_pops_table();
    TranslatedRegisters registers;
    if (translated_call_list(memory, service, module, 0x465DF0, registers, {}) != 0) __builtin_trap();
    const u32 count = memory.u32(kWords + 8);
    if (memory.u32(kWords) != kBuffer || memory.u32(kWords + 4) != kBuffer + 8) __builtin_trap();
    if (count == 0) {
        if (size != 0 && std::memcmp(buffer.data(), file.data(), size) != 0) __builtin_trap();  // nothing narrowed
        return 0;
    }
    // Every string's address inside the file, its 0 byte too.
    for (u32 j = 0; j < count; ++j) {
        const u32 s = memory.u32(kBuffer + 8 + 4 * j);
        if (s < kBuffer || s >= kBuffer + size) __builtin_trap();
        u32 at = s;
        while (at < kBuffer + size && memory.u8(at) != 0) ++at;
        if (at >= kBuffer + size) __builtin_trap();
    }
    if (memory.u32(kBuffer + 8 + 4 * count) != 0) __builtin_trap();
    return 0;
}
