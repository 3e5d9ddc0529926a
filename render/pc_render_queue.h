// The render queues and the object walk: a model object's node tree is
// walked on the game's matrix stack, each node's bounding sphere tested
// against the camera and a level of detail chosen, and every visible node
// with a mesh at that level becomes one queue entry with a snapshot of its
// world matrix. The opaque queue is flushed in submission order, the alpha
// queue sorted by depth once a frame.
#pragma once

#include "bridge/bytes.h"
#include "bridge/pc_matrix_stack.h"
#include "render/pc_model_bank.h"

#include <array>
#include <cstdint>
#include <vector>

namespace velora::platform {

namespace pmt_records {

// One queue entry: the game's 15-word layout.
struct DrawEntry {
    float depth = 0.0f;                 // view-space z of the node's sphere centre
    std::uint32_t matrix_slot = 0;      // first matrix-pool slot
    std::uint32_t matrix_count = 0;     // 1, or the number of palette matrices
    std::uint32_t bank_high = 0;        // bank number << 16
    std::uint32_t bank = 0;
    std::uint32_t object = 0;           // object record offset
    std::uint32_t node = 0;             // node record offset
    std::uint32_t mesh = 0;             // mesh record offset
    std::uint32_t variant = 0;          // batch variant, set by the flush
    std::uint32_t colour_list = 0;      // guest address of the colour list, 0 none
    std::int32_t colour_index = 0;
    std::uint32_t morph_target = 0;     // morph target object record offset, 0 none
    float morph_weight = 0.0f;
    std::uint32_t mirrored = 0;         // 1: reversed culling
    std::uint32_t resource = 0;
};
static_assert(sizeof(DrawEntry) == 60);

}  // namespace pmt_records

using PcMatrixSlot = std::array<float, 16>;

struct PcMaterialRestore {
    std::uint32_t bank = 0;
    std::uint32_t offset = 0;  // in the bank's system bytes
    std::uint32_t previous = 0;
};

struct PcRenderQueue {
    std::uint32_t count = 0;
    std::uint32_t capacity = 0;
    std::uint32_t matrix_count = 0;
    std::uint32_t matrix_capacity = 0;
    std::vector<pmt_records::DrawEntry> entries;
    std::vector<PcMatrixSlot> matrices;
    std::vector<PcMaterialRestore> restore;  // opaque queue only
};

inline constexpr std::uint32_t kOpaqueQueueCapacity = 256;
inline constexpr std::uint32_t kAlphaQueueCapacity = 1536;
inline constexpr std::uint32_t kNodeStackDepth = 64;
inline constexpr std::uint32_t kRestoreListLimit = 127;

// The camera as the walk sees it.
struct PcRenderView {
    std::array<float, 16> view{};
    std::array<float, 4> projection{};  // [3] is the projection scale
    float near_distance = 0.0f;
    float far_distance = 0.0f;
    std::array<std::array<float, 4>, 4> planes{};  // left, right (x, z); top, bottom (y, z)
    std::array<float, 3> position{};
    std::array<float, 3> look_at{};
};

using PcModelBankLookup = const PcModelBank* (*)(void* user, std::uint32_t bank);
using PcFlushOwner = void (*)(void* user);

struct PcRenderContext {
    PcRenderQueue* opaque = nullptr;
    PcRenderQueue* alpha = nullptr;
    PcRenderView* view = nullptr;
    driving::PcMatrixStack* matrix_stack = nullptr;
    // Empty: a bank lookup raises std::bad_function_call.
    PcModelBankLookup bank_lookup = nullptr;
    void* bank_lookup_user = nullptr;
    std::int32_t detail_threshold = 7;
    std::array<std::int32_t, kNodeStackDepth> node_stack{};  // the game's array at 0x899560
    std::uint32_t node_depth = 0;
    std::uint32_t immediate = 1;
    // Flushes this context's opaque queue.
    PcFlushOwner flush_owner = nullptr;
    void* flush_owner_user = nullptr;
    std::uint32_t morph_word = 0;
};

void render_queues_reset_405160(PcRenderQueue& opaque, PcRenderQueue& alpha);

void render_object_405360(PcRenderContext& context, std::uint32_t resource, std::int32_t opaque,
                          driving::Bytes node_list, std::uint32_t colour_list, std::int32_t colour_index,
                          std::int32_t mirrored);
void render_object_morph_405450(PcRenderContext& context, std::uint32_t a, std::uint32_t b, std::int32_t opaque,
                                std::uint32_t colour_list, std::int32_t colour_index);
void render_object_palette_405580(PcRenderContext& context, std::uint32_t resource, std::int32_t opaque,
                                  std::uint32_t colour_list, std::int32_t colour_index,
                                  const PcMatrixSlot* matrices, std::uint32_t count);
void render_object_override_4056d0(PcRenderContext& context, std::uint32_t resource, std::uint32_t material_word,
                                   std::uint32_t colour_list, std::int32_t colour_index);
bool render_node_visible_404b00(PcRenderContext& context, driving::Bytes node, driving::CourseProbe& centre,
                                std::int32_t& detail);
void render_rotate_axis_40a580(driving::PcMatrixStack& stack, driving::CourseProbe axis, float sine, float cosine);

}  // namespace velora::platform
