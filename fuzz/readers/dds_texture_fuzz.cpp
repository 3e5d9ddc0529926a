// pc_d3dx_texture_from_file on any bytes, then every level it keeps decoded
// with pc_dds_rgba. The first input byte chooses the request: bit 0 a cube,
// bits 1 and 2 the mip filter (none, point, box), bits 4 to 7 the levels
// asked for (0 the full chain).
#include "d3d9/pc_dds.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t choice = data[0];
    velora::platform::PcTextureFileRequest request;
    request.data = data + 1;
    request.size = static_cast<std::uint32_t>(size - 1);
    request.cube = choice & 1;
    request.mip_filter = 1 + ((choice >> 1) & 3);
    request.levels = choice >> 4;
    velora::platform::PcDdsTexture texture;
    std::string error;
    if (!velora::platform::pc_d3dx_texture_from_file(request, texture, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    for (std::uint32_t f = 0; f < texture.faces.size(); ++f) {
        if (texture.faces[f].size() != texture.level_count) std::abort();
        for (std::uint32_t l = 0; l < texture.faces[f].size(); ++l) {
            const auto& level = texture.faces[f][l];
            const auto rgba = velora::platform::pc_dds_rgba(texture, f, l);
            if (rgba.size() != std::uint64_t{level.width} * level.height * 4) std::abort();
        }
    }
    return 0;
}
