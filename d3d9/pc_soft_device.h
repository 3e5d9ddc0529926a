// The device that owns every resource of the emulated Direct3D 9 device in
// one table of objects, holds the colour, depth and stencil buffers that
// drawing writes, and draws on the processor.
//
// Handles: 1 to N name table entries (index + 1; never reused), 0xB0000001
// and 0xB0000002 the device's own colour and depth-stencil buffers,
// 0xB0001000 + n the n-th occlusion query. Binding a texture level or a
// depth-stencil surface exchanges array headers with the device's buffers;
// no pixel is copied.
#pragma once

#include "d3d9/pc_d3d9_state.h"
#include "d3d9/pc_dds.h"
#include "d3d9/pc_shader.h"
#include "d3d9/pc_soft_stages.h"
#include "d3d9/pc_soft_sprite.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace velora::platform {

class PcSoftD3D9Device : public PcD3D9StateDevice {
public:
    static constexpr std::uint32_t kOwnColour = 0xB0000001u;
    static constexpr std::uint32_t kOwnDepth = 0xB0000002u;
    static constexpr std::uint32_t kQueryBase = 0xB0001000u;
    static constexpr std::uint64_t kHashStart = 0xCBF29CE484222325ull;

    enum Kind : std::uint32_t { kDead = 0, kBuffer = 1, kDeclaration = 2, kVertexShader = 3, kPixelShader = 4,
                                kTexture = 5, kSurface = 6 };

    // The vertex of the processor path: position (clip space, or screen x,
    // y, depth and 1/w once mapped), diffuse and specular colour, eight
    // texture coordinates, fog.
    using Vertex = soft::Vertex;

    struct Object {
        std::uint32_t refs = 0;  // 0 marks a dead entry
        std::uint32_t kind = kDead;
        std::vector<std::uint8_t> bytes;
        std::vector<PcVertexElement> elements;
        PcShaderProgram program;
        PcDdsTexture texture;
        std::vector<std::vector<std::vector<std::uint8_t>>> rgba;  // [face][level], RGBA bytes
        std::uint32_t format = 0;  // Direct3D format; 0 for a texture loaded from a file
        std::uint32_t parent = 0;  // texture of a surface; 0 for a depth-stencil surface
        std::uint32_t face = 0;
        std::uint32_t level = 0;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        std::vector<float> depth;
        std::vector<std::uint8_t> stencil;
    };

    struct Query {
        std::uint8_t active = 0;
        std::uint32_t counter = 0;
        std::uint32_t result = 0;
    };

    PcSoftD3D9Device(std::uint32_t width, std::uint32_t height);
    ~PcSoftD3D9Device() override = default;

    // Resources.
    std::uint32_t create_vertex_buffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf,
                                       std::uint32_t pool) override;
    std::uint32_t create_index_buffer(std::uint32_t length, std::uint32_t usage, std::uint32_t format,
                                      std::uint32_t pool) override;
    void* lock(std::uint32_t buffer, std::uint32_t offset, std::uint32_t size, std::uint32_t flags) override;
    void unlock(std::uint32_t) override {}
    std::uint32_t buffer_size(std::uint32_t buffer) override;
    std::uint64_t debug_stencil_nonzero() const override;
    std::array<std::int32_t, 4> debug_stencil_box() const override;
    std::uint64_t debug_colour_sum() const override;
    std::uint64_t debug_shaded() const override { return shaded_pixels_; }
    std::uint32_t create_vertex_declaration(const PcVertexElement* elements) override;
    std::uint32_t create_vertex_shader(const std::uint32_t* tokens) override;
    std::uint32_t create_texture_from_file(const PcTextureFileRequest& request) override;
    void add_ref(std::uint32_t handle) override;
    void release(std::uint32_t handle) override;
    void set_texture(std::uint32_t stage, std::uint32_t texture) override;
    std::uint32_t draw_indexed_primitive(std::uint32_t type, std::int32_t base_vertex, std::uint32_t min_index,
                                         std::uint32_t vertex_count, std::uint32_t start_index,
                                         std::uint32_t primitive_count) override;
    void set_vertex_declaration(std::uint32_t declaration) override;
    void set_vertex_shader(std::uint32_t shader) override;
    void set_stream_source(std::uint32_t stream, std::uint32_t buffer, std::uint32_t offset,
                           std::uint32_t stride) override;
    void set_indices(std::uint32_t buffer) override;
    std::uint32_t create_pixel_shader(const std::uint32_t* tokens) override;
    void set_pixel_shader(std::uint32_t shader) override;
    std::uint32_t get_declaration(std::uint32_t declaration, PcVertexElement* out) override;
    std::uint32_t get_render_target(std::uint32_t index) override;
    void set_render_target(std::uint32_t index, std::uint32_t surface) override;
    std::uint32_t get_depth_stencil_surface() override;
    void set_depth_stencil_surface(std::uint32_t surface) override;
    void clear(std::uint32_t flags, std::uint32_t colour, float depth, std::uint32_t stencil) override;
    void get_viewport(std::uint32_t out[6]) override;
    void set_viewport(const std::uint32_t words[6]) override;
    void draw_primitive_up(std::uint32_t type, std::uint32_t primitive_count, const void* vertices,
                           std::uint32_t stride) override;
    std::uint32_t draw_primitive(std::uint32_t type, std::uint32_t start, std::uint32_t count) override;
    std::uint32_t get_back_buffer() override;
    std::uint32_t stretch_rect(std::uint32_t source, std::uint32_t destination, std::uint32_t filter) override;
    bool texture_level_size(std::uint32_t texture, std::uint32_t level, std::uint32_t& width,
                            std::uint32_t& height) override;
    std::uint32_t create_cube_texture(std::uint32_t edge, std::uint32_t levels, std::uint32_t usage,
                                      std::uint32_t format, std::uint32_t pool) override;
    std::uint32_t create_texture(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                                 std::uint32_t usage, std::uint32_t format, std::uint32_t pool) override;
    std::uint32_t create_depth_stencil_surface(std::uint32_t width, std::uint32_t height, std::uint32_t format,
                                               std::uint32_t multisample, std::uint32_t quality,
                                               std::uint32_t discard) override;
    std::uint32_t get_cube_map_surface(std::uint32_t texture, std::uint32_t face, std::uint32_t level) override;
    std::uint32_t get_surface_level(std::uint32_t texture, std::uint32_t level) override;
    void* lock_rect(std::uint32_t surface, std::uint32_t& pitch) override;
    void unlock_rect(std::uint32_t surface) override;
    std::uint32_t create_occlusion_query() override;
    void query_issue(std::uint32_t query, std::uint32_t flags) override;
    std::uint32_t query_get_data(std::uint32_t query, std::uint32_t& value) override;

    // Draws transformed vertices on the processor.
    virtual void raster(const Vertex* vertices, std::size_t count);
    // The pixel rules of a draw, and the scratch buffers of one drawn with
    // no depth-stencil surface bound.
    soft::PixelRules draw_rules() const;
    void hold_no_depth_surface();
    // Draws one segment one pixel wide: the two ends in clip space, or in
    // screen space while the pretransformed flag is set (callers pass those
    // only when both reciprocal w are above 0).
    virtual void raster_segment(const Vertex& a, const Vertex& b);
    // Clips a clip-space triangle against the near and far planes and hands
    // what remains to `raster`.
    void triangle(const Vertex& a, const Vertex& b, const Vertex& c);
    // Clips a clip-space segment the same way and hands it to
    // `raster_segment`.
    void segment(const Vertex& a, const Vertex& b);
    // The colour of the fixed-function texture stages: `at`, `right` and
    // `below` are the eight texture coordinate sets at the pixel and one
    // column and one row further.
    pc_shader::V4 fixed_function(const pc_shader::V4& diffuse, const pc_shader::V4& specular,
                                 const pc_shader::V4* at, const pc_shader::V4* right, const pc_shader::V4* below);
    // The texture bound to a sampler, read at a coordinate with its
    // derivatives along x and y.
    pc_shader::V4 sample(std::uint32_t sampler, const pc_shader::V4& coordinate, float dudx, float dvdx, float dudy,
                         float dvdy);

    // Fetches vertex `index` + `base` through the bound declaration and runs
    // the bound vertex shader on it; false when either is missing or an
    // element lies outside its buffer.
    bool shade_vertex(std::uint32_t index, std::int32_t base, Vertex& out);
    // The same with the vertex shader constants given (a copy taken once
    // for a whole draw).
    bool shade_vertex(std::uint32_t index, std::int32_t base, const pc_shader::VsConstants& constants, Vertex& out);
    PcD3DXSprite* sprite() override { return &sprite_; }
    // Draws that reached the drawing stage, across every device.
    static std::uint32_t draw_serial();

    // The binding rule of every handle setter: a new handle gains a
    // reference, the one it replaces loses one.
    void rebind(std::uint32_t& slot, std::uint32_t handle);
    std::uint32_t live_objects() const;
    // A texture of created levels (each zeroed); 0 for a format other than
    // 21, 22, 23 or 75, a zero size, or more levels than the full chain.
    std::uint32_t empty_texture(bool cube, std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                                std::uint32_t format);
    // The surface standing for one level of a created texture, made once
    // and cached; the caller owns one reference.
    std::uint32_t surface_of(std::uint32_t texture, std::uint32_t face, std::uint32_t level);
    // Clears colour and depth without the suppression check.
    void clear(std::uint32_t colour, float depth);
    void set_viewport(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height, float min_depth,
                      float max_depth);
    // Folds the draw and the whole recorded state into the running hash
    // (kind 1 indexed draw, 2 user-pointer draw).
    void hash_draw(std::uint32_t kind, const std::uint32_t* words, std::size_t count);
    // Saves the current colour target as a PNG file; false when the file
    // cannot be written or the buffer is smaller than the target.
    bool write_png(const std::string& path) const;

    // Set by the host around its frame: no clear or draw while non-zero.
    std::uint8_t suppress_draws = 0;
    // Nothing in the program turns the hash on; a caller comparing runs may.
    std::uint8_t draw_hash_enabled = 0;
    std::uint32_t dump_frame = 0;

    const std::vector<std::string>& errors() const { return errors_; }
    const std::vector<Object>& objects() const { return objects_; }
    // The live or dead entry of a table handle; null beyond the table.
    const Object* object(std::uint32_t handle) const;
    const std::map<std::uint64_t, std::uint32_t>& surface_cache() const { return surface_cache_; }
    const std::vector<Query>& queries() const { return queries_; }
    std::int32_t active_queries() const { return active_queries_; }
    std::uint32_t colour_target() const { return colour_target_; }
    std::uint32_t depth_stencil() const { return depth_stencil_; }
    std::uint32_t target_width() const { return target_width_; }
    std::uint32_t target_height() const { return target_height_; }
    const std::vector<std::uint8_t>& colour_buffer() const { return colour_; }
    const std::vector<float>& depth_buffer() const { return depth_; }
    const std::vector<std::uint8_t>& stencil_buffer() const { return stencil_; }
    const std::array<float, 6>& viewport() const { return viewport_f_; }
    std::uint64_t draw_hash() const { return draw_hash_; }
    std::uint64_t draw_hash_count() const { return draw_hash_count_; }
    std::uint64_t triangles() const { return triangles_; }
    std::uint64_t depth_rejected() const { return depth_rejected_; }

protected:
    // The sprite saves and restores the recorded state around its quad
    // without the setters.
    friend class PcSoftD3DXSprite;
    friend struct PcSoftPixelSink;
    std::uint32_t coordinate_sets(const PcShaderProgram* program) const;
    Object* live(std::uint32_t handle);
    const Object* live(std::uint32_t handle) const;
    std::uint32_t append(Object&& object);
    std::uint32_t create_shader(const std::uint32_t* tokens, bool vertex);
    // The RGBA pixels a colour surface holds wherever they lie now (the
    // device's buffer while bound, else the surface's own), with its size;
    // null for a handle that names no colour surface.
    std::vector<std::uint8_t>* colour_pixels(std::uint32_t surface, std::uint32_t& width, std::uint32_t& height);

    std::vector<std::string> errors_;
    std::uint64_t shaded_pixels_ = 0;
    std::uint64_t triangles_ = 0;
    std::uint64_t depth_rejected_ = 0;
    std::uint64_t draw_hash_ = kHashStart;
    std::uint64_t draw_hash_count_ = 0;
    std::vector<Query> queries_;
    std::int32_t active_queries_ = 0;
    std::map<std::uint64_t, std::uint32_t> surface_cache_;
    std::uint32_t colour_target_ = kOwnColour;
    std::uint32_t depth_stencil_ = kOwnDepth;
    std::vector<std::uint8_t> stored_colour_;
    std::vector<float> stored_depth_;
    std::vector<std::uint8_t> stored_stencil_;
    std::uint32_t own_width_ = 0;
    std::uint32_t own_height_ = 0;
    std::uint32_t target_width_ = 0;
    std::uint32_t target_height_ = 0;
    std::vector<std::uint8_t> colour_;
    std::vector<float> depth_;
    std::vector<std::uint8_t> stencil_;
    std::array<float, 6> viewport_f_{};
    std::vector<Object> objects_;
    const PcShaderProgram* pixel_program_ = nullptr;
    std::uint8_t pretransformed_ = 0;
    std::vector<Vertex> up_vertices_;
    PcSoftD3DXSprite sprite_{this};
    // One indexed draw's shaded vertices: for each 16-bit index the draw's
    // stamp (above bit 20) and the vertex's position + 1.
    std::vector<std::uint64_t> index_slots_;
    std::vector<Vertex> index_vertices_;
};

}  // namespace velora::platform
