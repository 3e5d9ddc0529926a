// A set's image-bound aliases entered from any image words: the binding
// never throws, and whatever it enters lies in the code area, outside the
// constant table, once per address; lookups of the constant table stay as
// they were.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "bridge/translated_bridge.h"

namespace {

using velora::platform::TranslatedAlias;
using velora::platform::TranslatedFunction;

void routine(vlrx86::Cpu&) {}
void alias_routine(vlrx86::Cpu&) {}

const TranslatedFunction kTable[] = {{0x401000, routine}, {0x4A0000, routine}, {0x58FFF0, routine}, {0, nullptr}};
const TranslatedAlias kAliases[] = {
    {0x5E0000, 0, alias_routine, 4, "V_5e0000_0"},
    {0x5E0000, 1, alias_routine, 4, "V_5e0000_1"},
    {0x5E0100, 0, alias_routine, 4, "V_5e0100_0"},
    {0x5E0200, 3, alias_routine, 0, "V_5e0200_3"},
};

const std::uint8_t* g_data = nullptr;
std::size_t g_size = 0;

// The slot words come from the input, four bytes each in line order; a
// slot the input does not reach is missing from the image.
bool word_at(std::uint32_t address, std::uint32_t& word) {
    std::size_t i = 0;
    for (; i < std::size(kAliases); ++i)
        if (kAliases[i].vtable + 4 * kAliases[i].slot == address) break;
    if (4 * i + 4 > g_size) return false;
    std::memcpy(&word, g_data + 4 * i, 4);
    return true;
}

const bool registered = [] {
    velora::platform::translated_register_static_table(kTable, 3);
    velora::platform::translated_register_aliases(kTable, kAliases);
    return true;
}();

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velora::platform;
    g_data = data;
    g_size = size;
    (void)translated_bind_aliases(kTable, word_at);
    for (std::size_t i = 0; i < std::size(kAliases) && 4 * i + 4 <= size; ++i) {
        std::uint32_t word;
        std::memcpy(&word, data + 4 * i, 4);
        const TranslatedAlias* at = translated_alias_at(kTable, word);
        if (at == nullptr) continue;
        if (word < kCodeAreaFirst || word >= kCodeAreaEnd) std::abort();
        for (const TranslatedFunction* f = kTable; f->routine; ++f)
            if (f->x86 == word) std::abort();
    }
    for (const TranslatedFunction* f = kTable; f->routine; ++f)
        if (translated_find(kTable, f->x86) != f->routine) std::abort();
    translated_unbind_aliases(kTable);
    return 0;
}
