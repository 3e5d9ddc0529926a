// The 2D sprite state the game's 2D routines share: the 75 sprite banks
// (XST texture packs and relocated ANI animations), the pool of guest nodes
// that carries queued images to the flush, the 21 priority lists, the blend
// caches and the fault counts; and the image queue that fills the lists.
//
// Guest addresses seen by the 2D routines:
//   0x40000000 + b x 0x400000   the 4 MiB window of bank b's animation
//   0x5D000000 + 272 x n        node n of the pool (560 nodes)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bridge/course_probe.h"
#include "bridge/x87.h"

namespace velora::driving {
struct PcMatrixStack;
}

namespace velora::platform {

class PcD3D9Device;
struct NativeRuntimeContext;

inline constexpr std::uint32_t kSpriteBankCount = 75;
inline constexpr std::uint32_t kSpriteNodeCount = 560;
inline constexpr std::uint32_t kSpriteNodeSize = 272;
inline constexpr std::uint32_t kSpriteNodeBase = 0x5D000000u;
inline constexpr std::uint32_t kSpriteWindowBase = 0x40000000u;
inline constexpr std::uint32_t kSpriteWindowSize = 0x400000u;
inline constexpr std::uint32_t kSpriteListCount = 21;
inline constexpr std::uint32_t kSpriteMaskSlots = 48;
inline constexpr std::uint32_t kSpriteImageRecordSize = 72;
inline constexpr std::uint32_t kSpriteQuadRecordSize = 184;
inline constexpr std::uint32_t kSpriteSaveDepth = 9;

// One sprite bank: its texture pack and its animation.
struct PcSpriteBank {
    std::uint32_t state = 0;  // 2 once the texture pack is loaded
    std::vector<std::uint8_t> header;
    std::vector<std::uint32_t> textures;
    std::vector<std::uint8_t> animation;
};

// What the flush keeps between its own steps. The depth-test word and its
// flag are also read by the course passes' sun, by name.
struct PcSprite2dFlushWork {
    std::uint32_t saved_depth_test = 0;
    std::uint32_t depth_saved = 0;
    // The device values a quad record overrides, kept while it draws: the
    // depth and alpha-test states, the border-mask stage and sampler states
    // and the texture coordinate indices of stages 1 to 3.
    std::array<std::uint32_t, 20> saved{};
};

struct PcSprite2dState {
    PcSprite2dState();

    std::vector<std::uint8_t> node_pool;
    std::uint32_t next_node = 0;
    std::uint32_t nodes_in_use = 0;
    // 1 while a node is handed out: a node still linked in a list that has
    // not been flushed is never handed out again.
    std::array<std::uint8_t, kSpriteNodeCount> node_out{};
    std::array<std::uint32_t, kSpriteListCount> list_heads{};
    std::uint32_t queue_lock = 0;
    float rotation = 0.0f;
    float scale_x = 1.0f;
    float scale_y = 1.0f;
    std::array<float, kSpriteSaveDepth> saved_rotation{};
    std::array<std::array<float, 2>, kSpriteSaveDepth> saved_scale{};
    std::uint32_t save_depth = 0;
    std::uint32_t depth_read_flag = 0;
    std::uint32_t depth_write_flag = 0;
    std::uint32_t mask_pending = 0;
    float mask_alpha = 0.0f;
    std::uint32_t mask_index = 0;
    std::vector<std::uint8_t> mask_ring;
    std::uint32_t colour = 0xFFFFFFFFu;
    std::uint32_t dest_blend_cache = 0;
    std::uint32_t src_blend_cache = 0;
    std::uint32_t blend_op_cache = 0;
    PcSprite2dFlushWork flush_work;
    float flush_scale_x = 1.0f;
    float flush_scale_y = 1.0f;
    std::uint8_t device_has_sprite = 0;
    std::array<PcSpriteBank, kSpriteBankCount> banks;
    std::uint32_t first_fault_x86 = 0;
    std::uint32_t first_fault_address = 0;
    std::map<std::uint32_t, std::uint32_t> faults;
    std::uint32_t sprite_nodes = 0;
    std::uint32_t image_nodes = 0;
    std::uint32_t draws = 0;
    std::uint32_t strips = 0;
    std::uint32_t pool_draws = 0;
    std::uint32_t missing_roots = 0;

    // Host bytes of [address, address + length) in the node pool, or null
    // when any byte of it lies outside.
    std::uint8_t* node(std::uint32_t address, std::uint32_t length);
    // True when the whole range lies inside a loaded animation window.
    bool anim_ok(std::uint32_t address, std::uint32_t length) const;
    // Gives a node back (the flush, as it empties a list): it may be handed
    // out again. An address that is no node start changes nothing.
    void release_node(std::uint32_t address);
};

// A 2D routine that could not be served: its x86 word and the offending
// guest address or value. Thrown by value; the queue's public operations
// latch it, the image lookup lets it reach its caller.
struct Fault {
    std::uint32_t x86 = 0;
    std::uint32_t value = 0;
};

// Counts one fault by its x86 word; the first fault is kept.
void latch(PcSprite2dState& state, std::uint32_t x86, std::uint32_t value);

// Bank files: the game paths of bank b's texture pack and animation.
std::optional<std::string> native_sprite2d_xst_path(std::uint32_t bank);
std::optional<std::string> native_sprite2d_ani_path(std::uint32_t bank);

// Loaders of the two bank formats; on failure `error` holds the reason.
bool pc_sprite_bank_load_xst(PcSpriteBank& bank, PcD3D9Device& device, std::span<const std::uint8_t> file,
                             std::string& error);
bool pc_sprite_bank_load_animation(PcSpriteBank& bank, std::uint32_t bank_number,
                                   std::span<const std::uint8_t> file, std::string& error);

// Loads bank b on first use; the result is its `bank_status` entry.
void native_sprite2d_ensure_bank(NativeRuntimeContext& context, PcD3D9Device& device, std::uint32_t bank);

// The image queue. Every operation but the lookup latches its faults.
using PcImageRecord = std::array<std::uint8_t, kSpriteImageRecordSize>;
using PcQuadRecord = std::array<std::uint8_t, kSpriteQuadRecordSize>;

void pc_image_entry_42c2f0(PcSprite2dState& state, unsigned char* record, std::uint32_t id);
void pc_image_record_42cfe0(PcSprite2dState& state, PcImageRecord record, float priority);
void pc_image_42d280(PcSprite2dState& state, std::uint32_t id, std::int32_t x, std::int32_t y, std::uint32_t flags,
                     float priority, std::uint32_t colour);
void pc_image_42d200(PcSprite2dState& state, std::uint32_t id, std::int32_t x, std::int32_t y, float scale_x,
                     std::uint32_t flags, float priority, std::uint32_t colour);
void pc_image_42d300(PcSprite2dState& state, std::uint32_t mode, std::uint32_t id, std::int32_t x, std::int32_t y,
                     float width, float height, float priority, std::uint32_t colour);
// Also 0x42D5C0, which is this call with flags 0.
void pc_image_group_42d5f0(PcSprite2dState& state, std::uint32_t group_id, std::int32_t x, std::int32_t y,
                           float priority, std::uint32_t colour, std::uint32_t flags);

// D3DX-style matrices the flush builds.
driving::PcMatrix16 pc_d3dx_rotation_z(float angle);
driving::PcMatrix16 pc_d3dx_transformation_2d(float scale_x, float scale_y, float rotation, float translate_x,
                                              float translate_y);

// The routines the queue, the flush and the scene playback share. They run
// with the playback context of one call and raise Fault.
namespace sprite2d {

struct Ctx {
    PcSprite2dState& state;
    PcD3D9Device* device = nullptr;
    driving::PcMatrixStack* stack = nullptr;
    std::uint32_t x86 = 0;  // the routine whose access is running
};

// Host bytes of n bytes at guest a under the access rule, or Fault
// {ctx.x86, a}.
std::uint8_t* guest(Ctx& ctx, std::uint32_t address, std::uint32_t length);

std::uint32_t allocate_node(Ctx& ctx);
std::uint32_t list_head(Ctx& ctx, float priority);
std::uint32_t node_42dd50(Ctx& ctx, std::uint32_t head);
void blend_42a2b0(Ctx& ctx, std::uint32_t mode);

// A vertex of the rotated quad: screen position, colour, texture pair.
struct PcQuadVertex {
    float x, y, z, rhw;
    std::uint32_t colour;
    float u, v;
};
static_assert(sizeof(PcQuadVertex) == 28);

// The corner writer of 0x42BE60, over its caller's vertices and values.
struct QuadCorners42be60 {
    std::array<PcQuadVertex, 4>& vertices;
    float cos;
    float sin;
    driving::X87 x;
    driving::X87 y;
    driving::X87 bias;
    std::uint32_t colour;
    void operator()(std::uint32_t corner, driving::X87 u, driving::X87 v) const;
};

// The vertex transform of 0x42A3A0: the point at node + offset times m.
std::array<float, 4> vertex_42a3a0(Ctx& ctx, std::uint32_t node, std::uint32_t offset,
                                   const driving::PcMatrix16& m);

// Queue a copy of a record; nothing is queued when the pool is full or the
// queue is locked.
void queue_42cfe0(Ctx& ctx, const PcImageRecord& record, float priority);
void queue_42d0c0(Ctx& ctx, const PcQuadRecord& record, float priority);
// Fills +0..+16 of the record from the id; false (record untouched) when
// the id does not resolve.
bool image_42c2f0(PcSprite2dState& state, std::uint8_t* record, std::uint32_t id);

}  // namespace sprite2d

}  // namespace velora::platform
