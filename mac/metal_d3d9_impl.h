// The Metal side of MetalD3D9Device: its GPU objects, the mirrors of the
// software resources, the state caches and the vertex arenas. Shared by the
// device's source files (frame cycle, resources, draw translation, draw
// paths); nothing outside the device needs it but tests.
#pragma once

#include "mac/metal_d3d9_device.h"
#include "metal/metal_api.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velora::mac {

// The registered library sources the device compiles at construction.
inline constexpr const char* kPcShaderSource = "velora pc uber shader";
inline constexpr const char* kFxaaShaderSource = "velora fxaa shader";

// Byte counts the device relies on.
inline constexpr std::size_t kVisibilitySlots = 65536;
inline constexpr std::size_t kVisibilityBytes = kVisibilitySlots * 8;  // 0x80000
inline constexpr std::size_t kArenaMinimum = 0x400000;
inline constexpr std::size_t kArenaAlignment = 256;

struct MetalD3D9Device::Impl {
    explicit Impl(MetalD3D9Device& owner_device) : owner(&owner_device) {}

    MetalD3D9Device* owner;
    std::shared_ptr<metal::Device> device;
    // Why the processor draws although the GPU was not declined.
    std::string executor_note;
    std::shared_ptr<metal::CommandQueue> queue;
    std::shared_ptr<metal::Library> library;
    std::shared_ptr<metal::CommandBuffer> command_buffer;
    std::shared_ptr<metal::RenderCommandEncoder> encoder;
    // The presentation texture: the back buffer's single-sample colour.
    std::shared_ptr<metal::Texture> colour_target;
    std::shared_ptr<metal::Texture> depth_target;
    // Opaque black, for stages without a texture.
    std::shared_ptr<metal::Texture> placeholder_2d;
    std::shared_ptr<metal::Texture> placeholder_cube;
    std::shared_ptr<metal::Texture> fxaa_source;
    std::shared_ptr<metal::Texture> msaa_colour;
    std::shared_ptr<metal::Texture> msaa_depth;
    std::shared_ptr<metal::RenderPipelineState> fxaa_pipeline;
    std::shared_ptr<metal::SamplerState> fxaa_sampler;
    // One 64-bit sample count per draw of the command buffer.
    std::shared_ptr<metal::Buffer> visibility;
    // (0, 0, 0, 1): what a shader input no element feeds reads.
    std::shared_ptr<metal::Buffer> default_attributes;
    std::map<std::uint32_t, std::shared_ptr<metal::Buffer>> buffers;
    std::map<std::uint32_t, std::shared_ptr<metal::Texture>> textures;
    std::map<std::uint32_t, std::shared_ptr<metal::Texture>> depth_surfaces;
    // Keyed by the state words that matter, appended as bytes.
    std::map<std::string, std::shared_ptr<metal::RenderPipelineState>> pipelines;
    std::map<std::string, std::shared_ptr<metal::DepthStencilState>> depth_states;
    std::map<std::string, std::shared_ptr<metal::SamplerState>> samplers;
    std::vector<std::shared_ptr<metal::Buffer>> arenas;
    std::uint64_t arena_offset = 0;
    std::uint32_t arena_index = 0;
    // Slots of `visibility` used by the command buffer being recorded.
    std::uint32_t visibility_count = 0;
    // GPU nanoseconds of the command buffers completed since begin_frame.
    std::uint64_t gpu_time = 0;

    // A draw made while occlusion queries were active: its visibility slot,
    // the samples one logical pixel takes, and the query it counts for.
    struct QueryDraw {
        std::uint32_t slot = 0;
        double samples_per_pixel = 1.0;
        std::uint32_t query = 0;
    };
    std::vector<QueryDraw> query_draws;
    // Per query (index from the query base): ended while draws of it were
    // still in an unfinished command buffer.
    std::vector<std::uint8_t> query_waiting;

    // Frame cycle.
    void allocate_back(std::uint32_t width, std::uint32_t height);
    void ensure_msaa(std::uint32_t samples);
    void start();
    void finish();
    void resolve_msaa();
    metal::RenderPassDescriptor pass(std::uint32_t flags, std::uint32_t colour, float depth, std::uint32_t stencil);
    metal::RenderCommandEncoder& render_encoder();
    // Ends and drops the open encoder, if any.
    void end_encoder();
    // Reserves the next visibility slot for a draw and returns its index
    // (the draw counts at byte offset 8 x slot); raises "Metal visibility
    // query capacity exceeded" past the 65,536th. A draw made while queries
    // are active counts for them, `samples_per_pixel` samples making one
    // logical pixel.
    std::uint32_t reserve_visibility(double samples_per_pixel);

    // Mirrors of the software resources and the vertex arenas.
    std::shared_ptr<metal::Texture> texture(std::uint32_t handle);
    std::shared_ptr<metal::Buffer> buffer(std::uint32_t handle);
    std::shared_ptr<metal::Texture> depth(std::uint32_t handle);
    std::shared_ptr<metal::Buffer> upload_vertices(const void* bytes, std::size_t length, std::uint64_t& offset);
};

}  // namespace velora::mac
