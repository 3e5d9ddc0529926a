// The Media/morph_var.dat walk on arbitrary bytes: either the table is
// filled with every entry inside it and every group header inside the file,
// or one of its two range errors is raised and the table is left cleared.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "runtime/frontend_loader_services.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velora::platform;
    static MorphTable table;
    try {
        morph_table_fill_40ed70(data, size, table);
    } catch (const std::out_of_range&) {
        for (std::uint8_t b : table) {
            if (b != 0) std::abort();
        }
        return 0;
    }
    // Every entry's first data word lies after the group count.
    for (std::uint32_t i = 0; i < kMorphEntryCount; ++i) {
        const std::uint8_t* e = table.data() + i * kMorphEntryBytes;
        const std::uint32_t words = e[4] | e[5] << 8 | e[6] << 16 | static_cast<std::uint32_t>(e[7]) << 24;
        const std::uint32_t first = e[8] | e[9] << 8 | e[10] << 16 | static_cast<std::uint32_t>(e[11]) << 24;
        if (words != 0 && (first < 4 || std::uint64_t{first} * 4 > size)) std::abort();
    }
    return 0;
}
