// The one interface through which everything that draws reaches the
// emulated Direct3D 9 device: every resource is a 32-bit handle (0 for none
// and for every refused creation), every state a 32-bit word numbered as
// Direct3D 9 numbers it.
//
// The virtual operations stand in a fixed order (the slot order the other
// devices and the callers rely on); do not reorder them. Operations without
// a body here are first given one by the state device; the optional ones
// answer with the neutral values below until a device overrides them.
#pragma once

#include <array>
#include <cstdint>

namespace velora::platform {

// One element of a vertex declaration, as Direct3D 9 lays it out; an array
// of them ends with the element whose stream is 0xFF.
struct PcVertexElement {
    std::uint16_t stream = 0;
    std::uint16_t offset = 0;
    std::uint8_t type = 0;
    std::uint8_t method = 0;
    std::uint8_t usage = 0;
    std::uint8_t usage_index = 0;
};
static_assert(sizeof(PcVertexElement) == 8);

// The end marker of a declaration.
inline constexpr PcVertexElement kPcDeclEnd{0xFF, 0, 17, 0, 0, 0};

// A create-texture-from-file call: a DDS file held in memory and what the
// caller asks of it. Levels 0 and 0xFFFFFFFF (-1) both ask for the full
// chain; only the low byte of the mip filter counts (1 none, 2 point, other
// values box).
struct PcTextureFileRequest {
    const void* data = nullptr;
    std::uint32_t size = 0;
    std::uint8_t cube = 0;
    std::int32_t width = -1;
    std::int32_t height = -1;
    std::uint32_t levels = 0xFFFFFFFFu;
    std::uint32_t usage = 0;
    std::uint32_t format = 0;
    std::uint32_t pool = 0;
    std::uint32_t filter = 0;
    std::uint32_t mip_filter = 0;
    std::uint32_t colour_key = 0;
};

// The values the device itself acts on.
inline constexpr std::uint32_t kPcTriangleList = 4;
inline constexpr std::uint32_t kPcTriangleStrip = 5;
inline constexpr std::uint32_t kPcTriangleFan = 6;
inline constexpr std::uint32_t kPcIndex16 = 101;
inline constexpr std::uint32_t kPcIndex32 = 102;
inline constexpr std::uint32_t kPcTransformView = 2;
inline constexpr std::uint32_t kPcTransformProjection = 3;
inline constexpr std::uint32_t kPcTransformWorld = 256;

// The D3DX sprite of a device. Slot order: destructor, set_transform,
// begin, draw, end.
class PcD3DXSprite {
public:
    virtual ~PcD3DXSprite() = default;
    virtual void set_transform(const float matrix[16]) = 0;
    virtual void begin(std::uint32_t flags) = 0;
    // rect {left, top, right, bottom} in texels or null for the whole
    // texture; centre and position three floats each or null.
    virtual void draw(std::uint32_t texture, const std::int32_t* rect, const float* centre, const float* position,
                      std::uint32_t colour) = 0;
    virtual void end() = 0;
};

class PcD3D9Device {
public:
    PcD3D9Device() = default;
    PcD3D9Device(const PcD3D9Device&) = delete;
    PcD3D9Device& operator=(const PcD3D9Device&) = delete;

    virtual ~PcD3D9Device() = default;
    virtual std::uint32_t create_vertex_buffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf,
                                               std::uint32_t pool) = 0;
    virtual std::uint32_t create_index_buffer(std::uint32_t length, std::uint32_t usage, std::uint32_t format,
                                              std::uint32_t pool) = 0;
    virtual void* lock(std::uint32_t buffer, std::uint32_t offset, std::uint32_t size, std::uint32_t flags) = 0;
    virtual void unlock(std::uint32_t buffer) = 0;
    virtual std::uint32_t buffer_size(std::uint32_t) { return 0; }
    virtual std::uint64_t debug_stencil_nonzero() const { return 0; }
    // {least column, least row, greatest column, greatest row}.
    virtual std::array<std::int32_t, 4> debug_stencil_box() const { return {0, 0, -1, -1}; }
    virtual std::uint64_t debug_colour_sum() const { return 0; }
    virtual std::uint64_t debug_shaded() const { return 0; }
    virtual std::uint32_t create_vertex_declaration(const PcVertexElement* elements) = 0;
    virtual std::uint32_t create_vertex_shader(const std::uint32_t* tokens) = 0;
    virtual void set_vertex_shader_constant_f(std::uint32_t start, const float* floats, std::uint32_t count) = 0;
    virtual std::uint32_t create_texture_from_file(const PcTextureFileRequest& request) = 0;
    virtual void add_ref(std::uint32_t handle) = 0;
    virtual void release(std::uint32_t handle) = 0;
    virtual std::uint32_t get_render_state(std::uint32_t state) = 0;
    virtual void set_render_state(std::uint32_t state, std::uint32_t value) = 0;
    virtual std::uint32_t get_texture(std::uint32_t stage) = 0;
    virtual void set_texture(std::uint32_t stage, std::uint32_t texture) = 0;
    virtual std::uint32_t get_texture_stage_state(std::uint32_t stage, std::uint32_t type) = 0;
    virtual void set_texture_stage_state(std::uint32_t stage, std::uint32_t type, std::uint32_t value) = 0;
    virtual std::uint32_t get_sampler_state(std::uint32_t sampler, std::uint32_t type) = 0;
    virtual void set_sampler_state(std::uint32_t sampler, std::uint32_t type, std::uint32_t value) = 0;
    // 0 when the draw was carried out (or drawing is suppressed), 1 when refused.
    virtual std::uint32_t draw_indexed_primitive(std::uint32_t type, std::int32_t base_vertex,
                                                 std::uint32_t min_index, std::uint32_t vertex_count,
                                                 std::uint32_t start_index, std::uint32_t primitive_count) = 0;
    virtual void set_vertex_declaration(std::uint32_t declaration) = 0;
    virtual void set_vertex_shader(std::uint32_t shader) = 0;
    virtual void set_stream_source(std::uint32_t stream, std::uint32_t buffer, std::uint32_t offset,
                                   std::uint32_t stride) = 0;
    virtual void set_indices(std::uint32_t buffer) = 0;
    virtual std::uint32_t create_pixel_shader(const std::uint32_t* tokens) = 0;
    virtual void set_pixel_shader(std::uint32_t shader) = 0;
    virtual void set_pixel_shader_constant_f(std::uint32_t start, const float* floats, std::uint32_t count) = 0;
    // Element count including the end marker; out may be null.
    virtual std::uint32_t get_declaration(std::uint32_t declaration, PcVertexElement* out) = 0;
    virtual void set_light(std::uint32_t index, const std::uint32_t words[26]) = 0;
    virtual void light_enable(std::uint32_t index, std::uint32_t enable) = 0;
    virtual void set_material(const float material[17]) = 0;
    virtual void draw_indexed_primitive_up(std::uint32_t type, std::uint32_t min_index, std::uint32_t vertex_count,
                                           std::uint32_t primitive_count, const void* indices,
                                           std::uint32_t index_format, const void* vertices,
                                           std::uint32_t stride) = 0;
    virtual std::uint32_t get_render_target(std::uint32_t) { return 0; }
    virtual void set_render_target(std::uint32_t, std::uint32_t) {}
    virtual std::uint32_t get_depth_stencil_surface() { return 0; }
    virtual void set_depth_stencil_surface(std::uint32_t) {}
    virtual void clear(std::uint32_t, std::uint32_t, float, std::uint32_t) {}
    // x, y, width, height, then the bit patterns of the two depths.
    virtual void get_viewport(std::uint32_t out[6]) {
        for (int i = 0; i < 6; ++i) out[i] = viewport_[i];
    }
    virtual void set_viewport(const std::uint32_t words[6]) {
        for (int i = 0; i < 6; ++i) viewport_[i] = words[i];
    }
    virtual void draw_primitive_up(std::uint32_t, std::uint32_t, const void*, std::uint32_t) {}
    // `count` primitives from stream 0, beginning at vertex `start`, without
    // indices; 0 when drawn, 1 when refused.
    virtual std::uint32_t draw_primitive(std::uint32_t, std::uint32_t, std::uint32_t) { return 1; }
    // The colour buffer the device presents, with a reference; 0 when none.
    virtual std::uint32_t get_back_buffer() { return 0; }
    // The whole source surface onto the whole destination surface, scaled
    // with filter 0 (nearest) or 2 (linear); 0 when copied, 1 when refused.
    virtual std::uint32_t stretch_rect(std::uint32_t, std::uint32_t, std::uint32_t) { return 1; }
    virtual void set_fvf(std::uint32_t fvf) = 0;
    virtual void set_transform(std::uint32_t kind, const float matrix[16]) = 0;
    virtual bool texture_level_size(std::uint32_t, std::uint32_t, std::uint32_t& width, std::uint32_t& height) {
        width = 0;
        height = 0;
        return false;
    }
    virtual PcD3DXSprite* sprite() { return nullptr; }
    virtual std::uint32_t create_cube_texture(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                                              std::uint32_t) {
        return 0;
    }
    virtual std::uint32_t create_texture(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                                         std::uint32_t) {
        return 0;
    }
    virtual std::uint32_t create_depth_stencil_surface(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                                                       std::uint32_t, std::uint32_t) {
        return 0;
    }
    virtual std::uint32_t get_cube_map_surface(std::uint32_t, std::uint32_t, std::uint32_t) { return 0; }
    virtual std::uint32_t get_surface_level(std::uint32_t, std::uint32_t) { return 0; }
    virtual void* lock_rect(std::uint32_t, std::uint32_t& pitch) {
        pitch = 0;
        return nullptr;
    }
    virtual void unlock_rect(std::uint32_t) {}
    virtual std::uint32_t create_occlusion_query() { return 0; }
    virtual void query_issue(std::uint32_t, std::uint32_t) {}
    // 0 when the value is ready, 1 when not.
    virtual std::uint32_t query_get_data(std::uint32_t, std::uint32_t& value) {
        value = 0;
        return 1;
    }

protected:
    // {0, 0, 640, 480, 0.0, 1.0} whatever size the device is built with.
    std::uint32_t viewport_[6] = {0, 0, 640, 480, 0x00000000u, 0x3F800000u};
};

}  // namespace velora::platform
