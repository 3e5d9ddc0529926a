// A state-keeping device that creates and draws nothing, for runs that
// only need the render code's own work (benchmarks, fuzz targets). The
// deriving device says which textures exist and how large they are.
#pragma once

#include "d3d9/pc_d3d9_state.h"

#include <cstdint>

namespace velora::test_support {

class NullSprite : public platform::PcD3DXSprite {
public:
    void set_transform(const float*) override {}
    void begin(std::uint32_t) override {}
    void draw(std::uint32_t, const std::int32_t*, const float*, const float*, std::uint32_t) override {}
    void end() override {}
};

class NullStateDevice : public platform::PcD3D9StateDevice {
public:
    NullSprite sprite_;
    std::uint32_t create_vertex_buffer(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) override { return 0; }
    std::uint32_t create_index_buffer(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) override { return 0; }
    void* lock(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) override { return nullptr; }
    void unlock(std::uint32_t) override {}
    std::uint32_t create_vertex_declaration(const platform::PcVertexElement*) override { return 0; }
    std::uint32_t create_vertex_shader(const std::uint32_t*) override { return 0; }
    std::uint32_t create_texture_from_file(const platform::PcTextureFileRequest&) override { return 0; }
    void release(std::uint32_t) override {}
    std::uint32_t draw_indexed_primitive(std::uint32_t, std::int32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                                         std::uint32_t) override {
        return 0;
    }
    std::uint32_t create_pixel_shader(const std::uint32_t*) override { return 0; }
    std::uint32_t get_declaration(std::uint32_t, platform::PcVertexElement*) override { return 0; }
    platform::PcD3DXSprite* sprite() override { return &sprite_; }
};

}  // namespace velora::test_support
