// The state layer of the game's renderer over the device: what a flush
// and the render-state routines work on, and the per-call worker that
// compares each state before it sets it and keeps the combiner mirror in
// the renderer globals.
#pragma once

#include "bridge/bytes.h"
#include "d3d9/pc_d3d9_device.h"
#include "render/pc_render_globals.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace velora::driving {
struct PcMatrixStack;
}

namespace velora::platform {

namespace pmt_records {
struct DrawEntry;
}
struct PcRenderQueue;
struct PcRenderContext;

// One loaded model bank as the flush and the material code see it.
struct PcPmtResources {
    std::vector<std::uint8_t> system;
    const std::uint8_t* video = nullptr;
    std::uint64_t video_length = 0;
    std::uint32_t object_count = 0;
    std::uint32_t object_table_field = 20;
    std::uint32_t texture_table = 0;
    std::int32_t texture_records = 0;
};

using PcBankResourcesFn = PcPmtResources* (*)(void* user, std::uint32_t bank);
// The colour-list lookup: (user word, list address, key, column, value out).
using PcColourListFn = bool (*)(void* user, std::uint32_t list, std::uint32_t key, std::uint32_t column,
                                std::uint32_t& value);

struct PcFlushContext {
    PcD3D9Device* device = nullptr;
    PcRenderGlobals* globals = nullptr;
    PcBankResourcesFn bank_resources = nullptr;
    void* bank_resources_user = nullptr;
    PcColourListFn colour_list = nullptr;
    void* colour_list_user = nullptr;
    std::uint32_t matrix_cache_tag = 1;
};

// Guest addresses of the four blocks a flush works in.
inline constexpr std::uint32_t kMaterialBlock = 0x89A4F8;
inline constexpr std::uint32_t kCombinerBlock = 0x89B5B4;
inline constexpr std::uint32_t kTransformBlock = 0x95D860;
inline constexpr std::uint32_t kLightFrameBlock = 0x89BDB4;

class Flush {
public:
    explicit Flush(PcFlushContext& context);

    bool pass_404600(std::uint32_t index);
    void material_states_408f90(std::uint32_t changed, std::uint32_t flags, const PcPmtResources* resources,
                                driving::Bytes material, std::uint32_t mirrored);
    void texture_stage_409430(std::uint32_t changed, std::uint32_t stage, std::uint32_t flags, driving::Bytes layer);
    void stage_mode_40b800(std::uint32_t stage, std::uint32_t mode);
    void texture_matrix_411230(std::uint32_t count, std::uint32_t stage);
    void end_408bb0();
    std::array<float, 4> argb(std::uint32_t colour) const;
    std::uint32_t& combiner(std::uint32_t stage, std::uint32_t n);
    static std::array<float, 4> desc_vec(driving::Bytes bytes, std::size_t offset);
    void set_matrix_410f90(std::uint32_t slot, const std::array<float, 16>& m);

    // Materials: one material of a queued entry (offset in the bank's
    // system bytes), and the pixel program its combiner words make.
    void material_408c80(const pmt_records::DrawEntry& entry, PcPmtResources& resources, std::uint32_t material);
    // The material block forgets what it applied, as at a flush start.
    void invalidate_materials();
    void compile_program();
    void select_program();
    // Appends the words of the first matching list of a 12-byte record
    // table {key, second key, list address} of the executable.
    void append_matching(std::vector<std::uint32_t>& out, std::uint32_t table, std::uint32_t count,
                         std::uint32_t key, std::optional<std::uint32_t> second = std::nullopt);

    // Queue drawing.
    void draw_404700(const pmt_records::DrawEntry& entry, PcPmtResources& resources);
    void world_411060(const std::array<float, 16>& world);

    // Lights and the reflection matrix.
    void light_add_4107a0(driving::Bytes record);
    void light_specular(std::uint32_t slot, driving::Bytes record);
    void light_colours_410d00(bool scaled);
    void env_light(std::uint32_t index, driving::Bytes record);
    void environment_408a80();

    // Material block word at a byte offset, combiner word n, transform word n.
    std::uint32_t& mat(std::uint32_t offset) { return material_[offset / 4]; }
    std::uint32_t& W(std::uint32_t n);
    std::uint32_t& T(std::uint32_t n) { return transform_.at(n); }

    // The state helpers: read first, set when different.
    void render_state(std::uint32_t state, std::uint32_t value);
    void stage_state(std::uint32_t stage, std::uint32_t type, std::uint32_t value);
    void sampler(std::uint32_t stage, std::uint32_t type, std::uint32_t value);
    void vertex_constant(std::uint32_t reg, const std::array<float, 4>& v);
    void vertex_identity(std::uint32_t first);
    void colour_instruction0(std::uint32_t stage, std::uint32_t op, std::uint32_t modifier);
    void alpha_mode(std::uint32_t stage, std::uint32_t mode, std::uint32_t op);
    void colour_mode13(std::uint32_t stage);

    PcFlushContext& context;
    PcD3D9Device& device;
    PcRenderGlobals& globals;

private:
    std::vector<std::uint32_t>& material_;
    std::vector<std::uint32_t>& combiner_;
    std::vector<std::uint32_t>& transform_;
    std::vector<std::uint32_t>& light_;
};

// The stage operations the race's course passes use.
struct PcRenderStageOps {
    PcFlushContext* context = nullptr;

    void mode_40b800(std::uint32_t stage, std::uint32_t mode);
    void colour_40b710(std::uint32_t stage, std::uint32_t op, std::uint32_t modifier);
    void alpha_40b7b0(std::uint32_t stage, std::uint32_t op, std::uint32_t modifier);
    void alpha_default3(std::uint32_t stage);
    void constants_40b4b0(std::uint32_t colour_a, std::uint32_t stage, std::uint32_t colour_b);
    void bound(std::uint32_t stage, std::uint32_t slot);
    void texture_matrix_411230(std::uint32_t count, std::uint32_t stage, std::uint32_t generation);
    void sampler(std::uint32_t stage, std::uint32_t state, std::uint32_t value);
};

// The light and fog records of a scene's three environments.
struct PcEnvironmentRenderTables {
    driving::Bytes lights;
    driving::Bytes fog;
    std::uint8_t table_fog = 0;
};

void render_lights_reset_410740(PcFlushContext& context);
void render_light_ambient_410710(PcFlushContext& context, const std::array<float, 4>& colour);
void render_light_add_4107a0(PcFlushContext& context, driving::Bytes record);
void render_environment_40d840(PcFlushContext& context, std::int32_t environment, std::uint8_t flags,
                               const PcEnvironmentRenderTables& tables);
void render_environment_matrix_4089a0(PcFlushContext& context, std::uint32_t mode, const std::array<float, 16>& m);

void render_state_init_40f6b0(PcFlushContext& context);

// The colour-list walk of the game's data.
bool pc_colour_list_alt_408c80(std::uint32_t list, std::uint32_t key, std::uint32_t column, std::uint32_t& value);
// The lookup the scene renderer installs: that walk; the user word is not read.
bool pc_colour_list_lookup(void* user, std::uint32_t list, std::uint32_t key, std::uint32_t column,
                           std::uint32_t& value);
// Runs every material of every object of an installed bank once.
void render_material_census(PcFlushContext& context, std::uint32_t bank);
// The normalisation cube: 0, or 0x80004005 when the texture is refused.
std::uint32_t render_normal_cube_420b80(PcFlushContext& context, std::uint32_t size, std::uint32_t& handle);

// Queue flushes, the depth sort, matrix slots and the immediate draw.
void render_queue_flush_405890(PcFlushContext& context, PcRenderQueue& queue, const std::vector<std::uint32_t>& order);
void render_queue_flush_4052c0(PcFlushContext& context, PcRenderContext& render);
void render_queue_sort_4499e0(const PcRenderQueue& queue, std::vector<std::uint32_t>& order, std::int32_t lo,
                              std::int32_t hi);
void render_set_matrix_410f90(PcFlushContext& context, const std::array<float, 16>& m, std::uint32_t slot);
bool pmt_object_draw_4116f0(PcFlushContext& context, PcPmtResources& resources, std::uint32_t object,
                            driving::PcMatrixStack& stack);
void render_reset_states_408880(PcFlushContext& context, std::uint32_t pass_mode);
void render_pixel_state_init_40ac60(PcFlushContext& context);

}  // namespace velora::platform
