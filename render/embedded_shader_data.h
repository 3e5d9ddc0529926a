// Shaders, vertex declarations and tables the renderer takes from the
// installed executable, read word by word by guest address, and the set-up
// of a model part's vertex shader.
#pragma once

#include "bridge/bytes.h"
#include "d3d9/pc_d3d9_device.h"

#include <array>
#include <cstdint>
#include <vector>

namespace velora::platform {

struct EmbeddedRenderRange {
    std::uint32_t address;
    std::uint32_t size;
    const std::uint8_t* bytes;  // null until the image is installed
};
struct EmbeddedRenderRanges {
    static std::array<EmbeddedRenderRange, 14> table;
};

// Fills the range pointers from the installed image.
void bind_embedded_render_ranges();

// Out of every range: std::out_of_range "PC renderer data address %08x".
std::uint32_t pc_shader_data_u32(std::uint32_t address);
std::vector<std::uint32_t> pc_shader_tokens(std::uint32_t address);

using PcDeclaration = std::array<PcVertexElement, 65>;
PcDeclaration pc_shader_declaration(std::uint32_t address);

std::uint32_t pc_adler32_43a6f0(const std::uint8_t* bytes, std::size_t length);

bool d3dx_declarator_from_fvf(std::uint32_t fvf, PcDeclaration& declaration);
bool type2_declaration_4101c0(std::uint32_t fvf, PcDeclaration& declaration);
bool type2_declaration_40fee0(std::uint32_t fvf, PcDeclaration& declaration);

struct PcLayerTexcoord {
    std::uint32_t code = 0;
    std::uint32_t klass = 0;
};
PcLayerTexcoord layer_texcoord_40e010(driving::Bytes layer, const PcDeclaration* declaration, std::uint32_t group_type);
std::uint32_t material_config_40de10(driving::Bytes part, driving::Bytes material, const PcDeclaration* declaration);
std::vector<std::uint32_t> link_vertex_shader_40e140(std::uint32_t key);

struct PcShaderCache {
    struct Entry {
        std::uint32_t checksum = 0;
        std::uint32_t kind = 0;
        std::uint32_t link_key = 0;
        std::uint32_t shader = 0;
        std::uint32_t declaration = 0;
        std::uint32_t uses = 0;
    };
    std::array<Entry, 256> entries{};
    std::uint32_t count = 0;
};

struct PcShaderGlobals {
    std::uint32_t mode = 0;
    std::uint32_t second = 0;
    std::uint32_t linked_kind = 1;
};

std::uint32_t shader_cache_40f4e0(PcShaderCache& cache, PcD3D9Device& device, std::uint32_t kind,
                                  const PcDeclaration& declaration, const std::vector<std::uint32_t>& tokens,
                                  std::uint32_t link_key, std::uint32_t& declaration_handle);
void shader_cache_release_40f650(PcShaderCache& cache, PcD3D9Device& device);

void material_setup_40fd70(driving::Bytes binding, driving::Bytes material, driving::Bytes part, PcD3D9Device& device,
                           PcShaderCache& cache, const PcShaderGlobals& globals);
void material_kind_setup_4104d0(driving::Bytes binding, driving::Bytes material, driving::Bytes part,
                                std::uint32_t kind, PcD3D9Device& device, PcShaderCache& cache,
                                const PcShaderGlobals& globals);

}  // namespace velora::platform
