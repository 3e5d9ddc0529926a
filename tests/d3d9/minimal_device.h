// A device that gives a body only to the operations the state device
// leaves pure, so the interface's and the record's own answers show.
#pragma once

#include "d3d9/pc_d3d9_state.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace velora::test_support {

class MinimalDevice : public platform::PcD3D9StateDevice {
public:
    std::uint32_t create_vertex_buffer(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) override {
        return 0;
    }
    std::uint32_t create_index_buffer(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) override {
        return 0;
    }
    void* lock(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) override { return nullptr; }
    void unlock(std::uint32_t) override {}
    std::uint32_t create_vertex_declaration(const platform::PcVertexElement*) override { return 0; }
    std::uint32_t create_vertex_shader(const std::uint32_t*) override { return 0; }
    std::uint32_t create_texture_from_file(const platform::PcTextureFileRequest&) override { return 0; }
    void release(std::uint32_t) override {}
    std::uint32_t draw_indexed_primitive(std::uint32_t, std::int32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                                         std::uint32_t) override {
        return 1;
    }
    std::uint32_t create_pixel_shader(const std::uint32_t*) override { return 0; }
    std::uint32_t get_declaration(std::uint32_t, platform::PcVertexElement*) override { return 0; }
};

// Records what reaches the drawing slots: every add_ref, every set_fvf,
// and each draw_primitive_up with its vertex bytes and the vertex format
// and lighting state in force during the call.
class RecordingDevice : public MinimalDevice {
public:
    struct Draw {
        std::uint32_t type = 0, count = 0, stride = 0, fvf = 0, lighting = 0;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::uint32_t> add_refs;
    std::vector<std::uint32_t> fvfs;
    std::vector<Draw> draws;
    bool fail_draw = false;

    void add_ref(std::uint32_t handle) override { add_refs.push_back(handle); }
    void set_fvf(std::uint32_t fvf) override {
        fvfs.push_back(fvf);
        PcD3D9StateDevice::set_fvf(fvf);
    }
    void draw_primitive_up(std::uint32_t type, std::uint32_t count, const void* vertices,
                           std::uint32_t stride) override;
};

}  // namespace velora::test_support
