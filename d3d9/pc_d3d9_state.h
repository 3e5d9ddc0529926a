// The layer of the device that remembers every state the callers set and
// lights fixed-function vertices drawn from the caller's memory. It draws
// nothing itself: the drawing devices read this record at each draw.
#pragma once

#include "d3d9/pc_d3d9_device.h"

#include <array>
#include <cstdint>
#include <map>

namespace velora::platform {

// The Direct3D 9 light record (104 bytes); plain data, zeroed by {}.
struct PcLight {
    std::uint32_t type;  // 1 point, 2 spot, 3 directional
    float diffuse[4];
    float specular[4];
    float ambient[4];
    float position[3];
    float direction[3];
    float range, falloff, attenuation0, attenuation1, attenuation2, theta, phi;
};
static_assert(sizeof(PcLight) == 104);

struct PcMaterial {
    float diffuse[4];
    float ambient[4];
    float specular[4];
    float emissive[4];
    float power;
};
static_assert(sizeof(PcMaterial) == 68);

struct PcStreamSource {
    std::uint32_t buffer = 0;
    std::uint32_t offset = 0;
    std::uint32_t stride = 0;
};

using PcMatrix = std::array<float, 16>;  // row-major; points are rows, p x M

// A x B, each element summed from +0.0 with every product and sum rounded
// by itself.
PcMatrix pc_matrix_multiply(const PcMatrix& a, const PcMatrix& b);

// The twelve pipeline states an indexed draw is counted under.
using PcDipKey = std::array<std::uint32_t, 12>;

class PcD3D9StateDevice : public PcD3D9Device {
public:
    static constexpr std::uint32_t kRenderStates = 256;
    static constexpr std::uint32_t kSamplers = 16;
    static constexpr std::uint32_t kSamplerStates = 14;
    static constexpr std::uint32_t kStages = 8;
    static constexpr std::uint32_t kStageStates = 33;
    static constexpr std::uint32_t kTextureSlots = 16;
    static constexpr std::uint32_t kStreams = 4;
    static constexpr std::uint32_t kLights = 8;
    static constexpr std::uint32_t kVsConstants = 256;
    static constexpr std::uint32_t kPsConstants = 8;

    PcD3D9StateDevice();
    ~PcD3D9StateDevice() override = default;

    void set_vertex_shader_constant_f(std::uint32_t start, const float* floats, std::uint32_t count) override;
    void add_ref(std::uint32_t) override {}
    std::uint32_t get_render_state(std::uint32_t state) override;
    void set_render_state(std::uint32_t state, std::uint32_t value) override;
    std::uint32_t get_texture(std::uint32_t stage) override;
    void set_texture(std::uint32_t stage, std::uint32_t texture) override;
    std::uint32_t get_texture_stage_state(std::uint32_t stage, std::uint32_t type) override;
    void set_texture_stage_state(std::uint32_t stage, std::uint32_t type, std::uint32_t value) override;
    std::uint32_t get_sampler_state(std::uint32_t sampler, std::uint32_t type) override;
    void set_sampler_state(std::uint32_t sampler, std::uint32_t type, std::uint32_t value) override;
    void set_vertex_declaration(std::uint32_t declaration) override { declaration_ = declaration; }
    void set_vertex_shader(std::uint32_t shader) override { vertex_shader_ = shader; }
    void set_stream_source(std::uint32_t stream, std::uint32_t buffer, std::uint32_t offset,
                           std::uint32_t stride) override;
    void set_indices(std::uint32_t buffer) override { index_buffer_ = buffer; }
    void set_pixel_shader(std::uint32_t shader) override { pixel_shader_ = shader; }
    void set_pixel_shader_constant_f(std::uint32_t start, const float* floats, std::uint32_t count) override;
    void set_light(std::uint32_t index, const std::uint32_t words[26]) override;
    void light_enable(std::uint32_t index, std::uint32_t enable) override;
    void set_material(const float material[17]) override;
    void draw_indexed_primitive_up(std::uint32_t type, std::uint32_t min_index, std::uint32_t vertex_count,
                                   std::uint32_t primitive_count, const void* indices, std::uint32_t index_format,
                                   const void* vertices, std::uint32_t stride) override;
    void set_fvf(std::uint32_t fvf) override { fvf_ = fvf; }
    void set_transform(std::uint32_t kind, const float matrix[16]) override;

    // Puts the states back to their defaults. The viewport, the vertex
    // format, the transforms and the census stay; bound handles are
    // overwritten, not released.
    void reset_state();
    // world x view x projection; the record is not changed.
    PcMatrix transform_wvp() const;
    // Counts an indexed draw of `count` primitives under its pipeline states.
    void note_dip_state(std::uint64_t count);
    // Lit diffuse and specular colour of one vertex (rgba 0..1 each).
    // vertex_diffuse and vertex_specular are four floats or null.
    void ffp_light(const float position[3], const float normal[3], const float* vertex_diffuse,
                   const float* vertex_specular, float diffuse_out[4], float specular_out[4]) const;

    // The record, read by the drawing devices at each draw.
    const std::array<PcLight, kLights>& lights() const { return lights_; }
    const std::array<std::uint32_t, kLights>& light_enables() const { return light_enables_; }
    const PcMaterial& material() const { return material_; }
    std::uint32_t fvf() const { return fvf_; }
    const std::array<std::uint32_t, kRenderStates>& render_states() const { return render_states_; }
    const std::array<std::array<std::uint32_t, kSamplerStates>, kSamplers>& sampler_states() const {
        return sampler_states_;
    }
    const std::array<std::array<std::uint32_t, kStageStates>, kStages>& stage_states() const { return stage_states_; }
    const PcMatrix& world() const { return world_; }
    const PcMatrix& view() const { return view_; }
    const PcMatrix& projection() const { return projection_; }
    const std::array<std::uint32_t, kTextureSlots>& textures() const { return textures_; }
    const std::array<PcStreamSource, kStreams>& streams() const { return streams_; }
    std::uint32_t index_buffer() const { return index_buffer_; }
    std::uint32_t declaration() const { return declaration_; }
    std::uint32_t vertex_shader() const { return vertex_shader_; }
    std::uint32_t pixel_shader() const { return pixel_shader_; }
    const std::array<std::array<float, 4>, kVsConstants>& vs_constants() const { return vs_constants_; }
    // Lowest register written and one past the highest.
    std::uint32_t vs_written_low() const { return vs_written_low_; }
    std::uint32_t vs_written_high() const { return vs_written_high_; }
    const std::array<std::array<float, 4>, kPsConstants>& ps_constants() const { return ps_constants_; }
    const std::map<PcDipKey, std::uint64_t>& census() const { return census_; }

protected:
    std::array<PcLight, kLights> lights_{};
    std::array<std::uint32_t, kLights> light_enables_{};
    PcMaterial material_{};
    std::uint32_t fvf_ = 0;
    std::map<PcDipKey, std::uint64_t> census_;
    PcDipKey census_last_key_{};
    std::uint64_t* census_last_count_ = nullptr;
    std::array<std::uint32_t, kRenderStates> render_states_{};
    std::array<std::array<std::uint32_t, kSamplerStates>, kSamplers> sampler_states_{};
    std::array<std::array<std::uint32_t, kStageStates>, kStages> stage_states_{};
    PcMatrix world_{};
    PcMatrix view_{};
    PcMatrix projection_{};
    std::array<std::uint32_t, kTextureSlots> textures_{};
    std::array<PcStreamSource, kStreams> streams_{};
    std::uint32_t index_buffer_ = 0;
    std::uint32_t declaration_ = 0;
    std::uint32_t vertex_shader_ = 0;
    std::uint32_t pixel_shader_ = 0;
    std::array<std::array<float, 4>, kVsConstants> vs_constants_{};
    std::uint32_t vs_written_low_ = 0;
    std::uint32_t vs_written_high_ = kVsConstants;
    std::array<std::array<float, 4>, kPsConstants> ps_constants_{};
};

}  // namespace velora::platform
