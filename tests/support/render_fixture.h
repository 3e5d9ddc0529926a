// What drawing a model bank needs outside the renderer itself, shared by the
// bank fuzz target and the render benchmarks: a device that keeps its
// buffers and draws nothing, stand-in executable words for the renderer's
// ranges, and the walk and flush contexts over one pair of queues.
// Header-only, so the clang fuzz build needs no extra source.
#pragma once

#include "bridge/pc_matrix_stack.h"
#include "d3d9/pc_d3d9_state.h"
#include "d3d9/pc_dds.h"
#include "render/embedded_shader_data.h"
#include "render/pc_flush.h"
#include "render/pc_model_bank.h"
#include "render/pc_render_globals.h"
#include "render/pc_render_queue.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace velora::test_support {

// A device that keeps vertex and index buffers so they can be locked and
// read back, counts draws and answers every creation with a fresh handle.
class KeepingRenderDevice : public platform::PcD3D9StateDevice {
public:
    std::map<std::uint32_t, std::vector<std::uint8_t>> buffers;
    std::uint32_t next = 0x100;
    std::uint64_t draws = 0;
    // When set, a buffer longer than this aborts: loading checks every
    // range before it asks, so no buffer outgrows the file that names it.
    std::uint64_t buffer_limit = 0;
    // Texture files are decoded as the real device would, and refused when
    // they do not decode.
    bool decode_textures = false;
    // Every declaration reads as one 12-byte position at offset 8 (a
    // 20-byte vertex); when clear, as no elements at all.
    bool declare_position = true;

    std::uint32_t create_vertex_buffer(std::uint32_t length, std::uint32_t, std::uint32_t, std::uint32_t) override {
        if (buffer_limit != 0 && length > buffer_limit) std::abort();
        buffers[++next].assign(length, 0);
        return next;
    }
    std::uint32_t create_index_buffer(std::uint32_t length, std::uint32_t usage, std::uint32_t,
                                      std::uint32_t pool) override {
        return create_vertex_buffer(length, usage, 0, pool);
    }
    void* lock(std::uint32_t buffer, std::uint32_t offset, std::uint32_t size, std::uint32_t) override {
        auto found = buffers.find(buffer);
        if (found == buffers.end() || offset > found->second.size() || size > found->second.size() - offset)
            return nullptr;
        return found->second.data() + offset;
    }
    void unlock(std::uint32_t) override {}
    void release(std::uint32_t handle) override { buffers.erase(handle); }
    std::uint32_t create_texture_from_file(const platform::PcTextureFileRequest& request) override {
        if (decode_textures) {
            platform::PcDdsTexture texture;
            std::string error;
            if (!platform::pc_d3dx_texture_from_file(request, texture, error)) return 0;
        }
        return ++next;
    }
    std::uint32_t draw_indexed_primitive(std::uint32_t, std::int32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                                         std::uint32_t) override {
        ++draws;
        return 0;
    }
    std::uint32_t get_declaration(std::uint32_t, platform::PcVertexElement* out) override {
        if (!declare_position) return 0;
        if (out) {
            out[0] = platform::PcVertexElement{0, 8, 2, 0, 0, 0};
            out[1] = platform::kPcDeclEnd;
        }
        return 2;
    }
    std::uint32_t create_vertex_declaration(const platform::PcVertexElement*) override { return ++next; }
    std::uint32_t create_vertex_shader(const std::uint32_t*) override { return ++next; }
    std::uint32_t create_pixel_shader(const std::uint32_t*) override { return ++next; }
};

// Binds zeroed local copies of the renderer's executable ranges and writes
// the few words loading and the flush read: empty vertex shader fragments
// and stored shaders, empty texture fragment lists, the pixel program's
// prologue and epilogue, and the 1/255 colour scale. With these, program
// creation and draws run instead of stopping at an empty stream. The copies
// are made once; they are bound again at each call, since giving an image
// up unbinds the ranges.
inline void install_stand_in_render_words() {
    static std::vector<std::vector<std::uint8_t>> copies;
    if (!copies.empty()) {
        for (std::size_t i = 0; i < copies.size(); ++i) platform::EmbeddedRenderRanges::table[i].bytes = copies[i].data();
        return;
    }
    for (auto& r : platform::EmbeddedRenderRanges::table) {
        copies.emplace_back(r.size, 0);
        r.bytes = copies.back().data();
    }
    auto put = [](std::uint32_t address, std::uint32_t value) {
        for (std::size_t i = 0; i < platform::EmbeddedRenderRanges::table.size(); ++i) {
            auto& r = platform::EmbeddedRenderRanges::table[i];
            if (address >= r.address && address - r.address + 4 <= r.size)
                for (int b = 0; b < 4; ++b)
                    copies[i][address - r.address + b] = static_cast<std::uint8_t>(value >> (8 * b));
        }
    };
    put(0x625404, 0x0000FFFF);
    for (std::uint32_t at = 0x73F000; at < 0x73F110; at += 4) put(at, 0x625400);
    put(0x62164C, 0x0000FFFF);
    put(0x625410, 0xFFFE0101);
    put(0x625414, 0x0000FFFF);
    for (std::uint32_t at = 0x74209C; at < 0x7420DC; at += 4) put(at, 0x625410);
    for (std::uint32_t at : {0x625BE0u, 0x625C10u}) {
        put(at, 0x000000FF);
        put(at + 4, 17);
    }
    put(0x61E9CC, 0x0000FFFF);
    put(0x61EDC8, 0x0000FFFF);
    for (std::uint32_t k = 0; k < 9; ++k) put(0x61F560 + 12 * k + 8, 0x625400);
    for (std::uint32_t k = 0; k < 24; ++k) put(0x61F320 + 12 * k + 8, 0x625400);
    for (std::uint32_t k = 0; k < 9; ++k) put(0x61F240 + 12 * k + 8, 0x625400);
    put(0x6280BC, 0x3B808081);  // 1 / 255
}

// Writes a word into the stand-in copies of the executable ranges that
// install_stand_in_render_words bound.
inline void put_stand_in_render_word(std::uint32_t address, std::uint32_t value) {
    for (auto& r : platform::EmbeddedRenderRanges::table)
        if (r.bytes != nullptr && address >= r.address && address - r.address + 4 <= r.size)
            std::memcpy(const_cast<std::uint8_t*>(r.bytes) + (address - r.address), &value, 4);
}

// The stand-in words and what a scene renderer's start-up reads beyond
// them: the six pixel programs it names at 0x73DBE4, each the empty stream
// at 0x625400.
inline void install_renderer_start_words() {
    install_stand_in_render_words();
    for (std::uint32_t k = 0; k < 6; ++k) put_stand_in_render_word(0x73DBE4 + 4 * k, 0x625400);
}

// The walk and flush contexts over one bank set: both queues reset, an
// identity view a little in front of the origin, a 64-deep matrix stack at
// identity, and the pass defaults. Not copyable: the contexts point into it.
struct RenderFixture {
    platform::PcRenderQueue opaque, alpha;
    platform::PcRenderView view;
    std::vector<std::uint8_t> arena = std::vector<std::uint8_t>(4096);
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 64};
    platform::PcRenderContext context;
    platform::PcRenderGlobals globals;
    platform::PcFlushContext flush;

    RenderFixture(platform::PcD3D9StateDevice& device, platform::PcModelBanks& banks) {
        platform::render_queues_reset_405160(opaque, alpha);
        view.view = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        view.projection[3] = 1.0f;
        view.near_distance = 0.5f;
        view.far_distance = 1000.0f;
        driving::pc_matrix_identity(stack);
        context.opaque = &opaque;
        context.alpha = &alpha;
        context.view = &view;
        context.matrix_stack = &stack;
        context.bank_lookup = &platform::PcModelBanks::model_lookup;
        context.bank_lookup_user = &banks;
        context.immediate = 0;
        platform::render_pass_defaults_404540(globals, 0);
        flush.device = &device;
        flush.globals = &globals;
        flush.bank_resources = &resources_of;
        flush.bank_resources_user = &banks;
    }
    RenderFixture(const RenderFixture&) = delete;
    RenderFixture& operator=(const RenderFixture&) = delete;

    // Both queues emptied, as at the start of a frame.
    void empty_queues() {
        opaque.count = 0;
        opaque.matrix_count = 0;
        opaque.restore.clear();
        alpha.count = 0;
        alpha.matrix_count = 0;
    }

private:
    static platform::PcPmtResources* resources_of(void* banks, std::uint32_t bank) {
        return platform::PcModelBanks::resources_lookup(banks, bank);
    }
};

}  // namespace velora::test_support
