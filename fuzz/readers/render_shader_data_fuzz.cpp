// The executable's shader data on arbitrary bytes: the input stands for the
// renderer's tables (range 0) and the linker's fragment table; the first
// words choose an FVF, a link key and the addresses read. Every reader
// either answers within its tables or refuses with an exception.
#include <cstdint>
#include <cstring>
#include <exception>
#include <vector>

#include "render/embedded_shader_data.h"

using namespace velora::platform;

namespace {

bool ends(const PcDeclaration& d) {
    for (const PcVertexElement& e : d)
        if (e.stream == 0xFF) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 12) return 0;
    std::uint32_t fvf, key, offset;
    std::memcpy(&fvf, data, 4);
    std::memcpy(&key, data + 4, 4);
    std::memcpy(&offset, data + 8, 4);
    data += 12;
    size -= 12;

    std::vector<std::uint8_t> tables(30016, 0), linker(272, 0);
    std::memcpy(tables.data(), data, size < tables.size() ? size : tables.size());
    if (size > tables.size()) {
        const std::size_t rest = size - tables.size();
        std::memcpy(linker.data(), data + tables.size(), rest < linker.size() ? rest : linker.size());
    }
    for (EmbeddedRenderRange& r : EmbeddedRenderRanges::table) r.bytes = nullptr;
    EmbeddedRenderRanges::table[0].bytes = tables.data();
    EmbeddedRenderRanges::table[4].bytes = linker.data();

    PcDeclaration d{};
    if (d3dx_declarator_from_fvf(fvf, d) && !ends(d)) __builtin_trap();
    try {
        if (type2_declaration_4101c0(fvf, d) && !ends(d)) __builtin_trap();
        if (type2_declaration_40fee0(fvf, d) && !ends(d)) __builtin_trap();
    } catch (const std::exception&) {
    }
    const std::uint32_t address = 0x61E700 + (offset % 30016);
    try {
        if (!ends(pc_shader_declaration(address))) __builtin_trap();
    } catch (const std::exception&) {
    }
    try {
        const std::vector<std::uint32_t> tokens = pc_shader_tokens(address);
        if (tokens.empty() || tokens.back() != 0x0000FFFF) __builtin_trap();
    } catch (const std::exception&) {
    }
    try {
        const std::vector<std::uint32_t> linked = link_vertex_shader_40e140(key);
        if (linked.size() < 2 || linked.front() != 0xFFFE0101 || linked.back() != 0x0000FFFF) __builtin_trap();
    } catch (const std::exception&) {
    }
    for (EmbeddedRenderRange& r : EmbeddedRenderRanges::table) r.bytes = nullptr;
    return 0;
}
