// The emulated Direct3D 9 device the host's renderer draws every 3D frame
// on. It is the software device (object table, recorded state, error list)
// with a drawing side of its own over the GPU-shaped API of metal/: a
// presentation texture at the render scale that is the back buffer,
// optional multisampling or FXAA, one command buffer a frame, draws
// translated into pipelines of the shader library, and mirrors of the
// software resources. An indexed draw shades its vertices on the executor
// unless VLR_MAC_CPU_VERTEX is set or its program or declaration is beyond
// what the library takes; then the processor shades them through a vertex
// cache.
//
// Main thread only. What the software device refuses is refused the same
// way (an error code and an entry in the error list); a failure of the
// drawing side is a std::runtime_error raised to the caller (the host
// catches it around each frame).
#pragma once

#include "d3d9/pc_soft_device.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velora::metal {
struct Error;
}

namespace velora::mac {

// Raises a std::runtime_error with `text` when `condition` is false.
void require(bool condition, const char* text);
// Raises a std::runtime_error: `text`, ": ", then the error's description,
// or "Metal returned nil" when there is no error object.
[[noreturn]] void metal_error(const metal::Error* error, const char* text);

// Which executor draws: VLR_MAC_EXECUTOR=gpu or cpu (`setting`, null when
// unset). Unset, the GPU when an OpenGL 3.3 context can be made, else the
// processor, with `note` saying why. "gpu" without a context, or any other
// value, raises an error naming it.
bool use_gpu_executor(const char* setting, std::string& note);

class MetalD3D9Device : public platform::PcSoftD3D9Device {
public:
    struct Impl;
    using Vertex = platform::PcSoftD3D9Device::Vertex;

    // `width` x `height` is the logical size (the host passes 640 x 480),
    // `scale` the render scale 1 to 4; the presentation texture is
    // (width x scale) x (height x scale). `worker_threads` 0 lets the
    // executor take the machine's hardware threads; any count draws the
    // same bytes.
    MetalD3D9Device(std::uint32_t width, std::uint32_t height, std::uint32_t scale, unsigned worker_threads = 0);
    ~MetalD3D9Device() override;

    // The frame cycle the host drives.
    void begin_frame();
    void finish_scene();
    void end_frame();
    void resize_back_buffer(std::uint32_t width, std::uint32_t height);
    std::uint32_t presentation_width() const;
    std::uint32_t presentation_height() const;
    // Copies the presentation texture into the software device's own colour
    // buffer (presentation size, RGBA rows from the top).
    void readback();
    // What readback filled: the own colour buffer, wherever it is held while
    // a texture level is the colour target.
    const std::vector<std::uint8_t>& presentation_pixels() const {
        return colour_target_ == kOwnColour ? colour_ : stored_colour_;
    }
    // Hands the presentation texture to the 2D GL texture `name` of the
    // presentation size (of the process's GL context or one sharing its
    // objects) without a read-back. False with the reason, among them a
    // device drawing on the processor.
    bool present_to_gl(unsigned int name, std::string& error);
    std::uint64_t gpu_nanoseconds() const;
    // The executor's name, with the reason the processor draws when the GPU
    // was wanted but could not be had.
    std::string device_name() const;
    bool on_gpu() const;

    // Targets.
    using platform::PcSoftD3D9Device::clear;
    void clear(std::uint32_t flags, std::uint32_t colour, float depth, std::uint32_t stencil) override;
    void set_render_target(std::uint32_t index, std::uint32_t surface) override;
    void set_depth_stencil_surface(std::uint32_t surface) override;

    // Encodes the draw described by the recorded state (the pending
    // triangles and lines, or the indexed draw of the GPU vertex path) and
    // empties the pending lists.
    void flush();

    // Geometry.
    void raster(const Vertex* vertices, std::size_t count) override;
    void raster_segment(const Vertex& a, const Vertex& b) override;
    std::uint32_t draw_indexed_primitive(std::uint32_t type, std::int32_t base_vertex, std::uint32_t min_index,
                                         std::uint32_t vertex_count, std::uint32_t start_index,
                                         std::uint32_t primitive_count) override;
    void draw_primitive_up(std::uint32_t type, std::uint32_t primitive_count, const void* vertices,
                           std::uint32_t stride) override;
    // Refused: what is drawn into a surface lives in its Metal mirror, out
    // of reach of the processor's copy.
    std::uint32_t stretch_rect(std::uint32_t source, std::uint32_t destination, std::uint32_t filter) override;
    // Shades vertex `index` + `base_vertex` on the processor with the bound
    // declaration and vertex shader; false when either is missing or an
    // element lies outside its buffer.
    bool shade_cached_vertex(std::uint32_t index, std::int32_t base_vertex,
                             const platform::pc_shader::VsConstants& constants, Vertex& out);

    // Resources.
    void* lock(std::uint32_t buffer, std::uint32_t offset, std::uint32_t size, std::uint32_t flags) override;
    void unlock_rect(std::uint32_t surface) override;
    void release(std::uint32_t handle) override;

    // Occlusion queries count the samples the executor let through, in
    // logical pixels; a result is ready once its command buffer finished.
    void query_issue(std::uint32_t query, std::uint32_t flags) override;
    std::uint32_t query_get_data(std::uint32_t query, std::uint32_t& value) override;

    Impl& metal() { return *impl; }
    const Impl& metal() const { return *impl; }

    // The record of the Metal side.
    std::unique_ptr<Impl> impl;
    // Whole triangles (three vertices each, clip space) collected for the
    // next draw.
    std::vector<Vertex> pending;
    // The processor vertex path's cache: one entry per 16-bit index, valid
    // while its stamp equals `cache_generation`.
    std::vector<Vertex> vertex_cache;
    std::vector<std::uint32_t> cache_stamps;
    std::uint32_t cache_generation = 0;
    // Set while an indexed draw runs its vertex shader on the executor.
    std::uint8_t native_draw = 0;
    std::uint32_t native_primitive = 0;
    std::uint32_t native_start_index = 0;
    std::uint32_t native_index_count = 0;
    std::int32_t native_base_vertex = 0;
    // Buffers locked since their mirror was made, by handle.
    std::vector<bool> dirty_buffers;
    // Written by the host before each begin_frame: 1, 2 or 4.
    std::uint32_t msaa_samples = 1;
    std::uint8_t msaa_active = 0;
    // Written by the host that shows frames through present_to_gl: on the
    // GPU, end_frame then leaves the read-back to whoever asks for it.
    std::uint8_t gpu_presentation = 0;
    // Written by the host.
    std::uint8_t widescreen = 0;
    std::uint8_t fxaa = 0;
    std::uint8_t scene_finished = 0;
    std::uint8_t pending_pretransformed = 0;
    // Segments (two vertices each, clip space) collected for the next draw;
    // drawn as lines with the triangles' states.
    std::vector<Vertex> pending_lines;
};

}  // namespace velora::mac
