// The 2D sprite state and the small routines around it that the image
// queue, the flush and the scene playback share: the guest access rule,
// node allocation and the 21 priority lists (0x42DD50), the blend-mode
// setter (0x42A2B0), the two vertex routines of the flush (0x42BE60's
// corner writer, 0x42A3A0's vertex transform) and two D3DX-style matrices.
#include <cmath>
#include <cstring>

#include "bridge/d3dx_math.h"
#include "d3d9/pc_d3d9_device.h"
#include "install/pack_bytes.h"
#include "race/race_local.h"
#include "race/sprite_2d_runtime.h"

namespace velora::platform {

using driving::X87;
using pack_bytes::le32;

namespace {

// Guest addresses become host bytes in guest, which picks a bank's animation or the node pool and
// throws Fault with the running routine's word when the range does not fit. The list code builds
// on it: list_head gives a list its head node on first use, node_42dd50 takes a node from
// allocate_node and links it at the tail, and release_node makes a node available again.
// Allocation and release share node_out and nodes_in_use, which must change together.
constexpr std::uint32_t kPoolBytes = kSpriteNodeCount * kSpriteNodeSize;  // 152,320
// One past the last window, 0x40000000 + 75 x 0x400000, so a window address below it gives a bank
// index under 75.
constexpr std::uint32_t kWindowsEnd = 0x52C00000u;

// The game's blend tables at guest 0x626494 and 0x626480.
constexpr std::array<std::uint32_t, 11> Blend626494 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
constexpr std::array<std::uint32_t, 8> BlendOp626480 = {1, 2, 3, 4, 5, 1, 2, 3};

using race_local::kDestBlend;
using race_local::kSrcBlend;
constexpr std::uint32_t kBlendOp = 171;

inline void store32(std::uint8_t* p, std::uint32_t v) { driving::Bytes::store32(p, v); }

}  // namespace

PcSprite2dState::PcSprite2dState() : node_pool(kPoolBytes, 0), mask_ring(kSpriteMaskSlots * kSpriteQuadRecordSize, 0) {}

std::uint8_t* PcSprite2dState::node(std::uint32_t address, std::uint32_t length) {
    if (address < kSpriteNodeBase) return nullptr;
    // The offset is 64 bits wide so that adding a large length cannot wrap and pass the size test.
    const std::uint64_t offset = address - kSpriteNodeBase;
    if (offset + length > node_pool.size()) return nullptr;
    return node_pool.data() + offset;
}

bool PcSprite2dState::anim_ok(std::uint32_t address, std::uint32_t length) const {
    if (address < kSpriteWindowBase || address >= kWindowsEnd) return false;
    // Shifting by 22 divides by the 4 MiB window: 0x40800010 is offset 0x10 in bank 2.
    const PcSpriteBank& bank = banks[(address - kSpriteWindowBase) >> 22];
    if (bank.animation.empty()) return false;
    return static_cast<std::uint64_t>(address & (kSpriteWindowSize - 1)) + length <= bank.animation.size();
}

void PcSprite2dState::release_node(std::uint32_t address) {
    if (address < kSpriteNodeBase) return;
    const std::uint32_t offset = address - kSpriteNodeBase;
    if (offset % kSpriteNodeSize != 0 || offset / kSpriteNodeSize >= kSpriteNodeCount) return;
    std::uint8_t& out = node_out[offset / kSpriteNodeSize];
    // A second release of the same node stops here, or nodes_in_use would fall twice. Links and
    // list heads are not touched, so the caller must drop its references itself.
    if (!out) return;
    out = 0;
    if (nodes_in_use > 0) --nodes_in_use;
}

void latch(PcSprite2dState& state, std::uint32_t x86, std::uint32_t value) {
    ++state.faults[x86];
    if (state.first_fault_x86 == 0) {
        state.first_fault_x86 = x86;
        state.first_fault_address = value;
    }
}

driving::PcMatrix16 pc_d3dx_rotation_z(float angle) {
    const float c = static_cast<float>(std::cos(static_cast<double>(angle)));
    const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
    driving::PcMatrix16 m{};
    m[0] = c;
    m[1] = s;
    m[4] = -s;
    m[5] = c;
    m[10] = 1.0f;
    m[15] = 1.0f;
    return m;
}

driving::PcMatrix16 pc_d3dx_transformation_2d(float scale_x, float scale_y, float rotation, float translate_x,
                                              float translate_y) {
    driving::PcMatrix16 m{};
    m[0] = scale_x;
    m[5] = scale_y;
    m[10] = 1.0f;
    m[15] = 1.0f;
    // Scale applies before rotation, and translation is added afterwards so it is neither scaled
    // nor turned: with scale 2, no rotation and a shift of 10, x = 3 goes to 16.
    if (rotation != 0.0f) m = driving::pc_d3dx_matrix_multiply(m, pc_d3dx_rotation_z(rotation));
    m[12] = m[12] + translate_x;
    m[13] = m[13] + translate_y;
    return m;
}

namespace sprite2d {

std::uint8_t* guest(Ctx& ctx, std::uint32_t address, std::uint32_t length) {
    PcSprite2dState& s = ctx.state;
    if (address >= kSpriteWindowBase && address < kWindowsEnd) {
        if (s.anim_ok(address, length)) {
            return s.banks[(address - kSpriteWindowBase) >> 22].animation.data() + (address & (kSpriteWindowSize - 1));
        }
    } else if (std::uint8_t* p = s.node(address, length)) {
        return p;
    }
    throw Fault{ctx.x86, address};
}

std::uint32_t allocate_node(Ctx& ctx) {
    PcSprite2dState& s = ctx.state;
    // Ring order from next_node, passing over nodes still out: while nodes
    // come back in order this is the game's own order.
    for (std::uint32_t step = 0; step < kSpriteNodeCount; ++step) {
        const std::uint32_t i = (s.next_node + step) % kSpriteNodeCount;
        if (s.node_out[i]) continue;
        s.node_out[i] = 1;
        s.next_node = i >= kSpriteNodeCount - 1 ? 0 : i + 1;
        ++s.nodes_in_use;
        const std::uint32_t address = kSpriteNodeBase + kSpriteNodeSize * i;
        // Only the three link words are cleared; the rest keeps its old bytes until the caller
        // writes it.
        std::memset(guest(ctx, address, 12), 0, 12);
        return address;
    }
    return 0;
}

namespace {

// The priority truncated toward zero as a 64-bit integer (NaN and values
// outside +-2^63 give the integer indefinite, which is negative), clamped
// to the 21 lists.
std::uint32_t list_index(float priority) {
    constexpr float kLimit = 9223372036854775808.0f;  // 2^63
    // The negated range also catches NaN. 3.9 gives list 3, -0.5 gives 0 and 25 gives 20, but 1e30
    // is out of range and gives 0.
    if (!(priority >= -kLimit && priority < kLimit)) return 0;
    const std::int64_t v = static_cast<std::int64_t>(priority);
    if (v < 0) return 0;
    if (v > static_cast<std::int64_t>(kSpriteListCount - 1)) return kSpriteListCount - 1;
    return static_cast<std::uint32_t>(v);
}

bool queue_closed(const PcSprite2dState& s) { return s.queue_lock != 0 || s.nodes_in_use >= kSpriteNodeCount; }

}  // namespace

std::uint32_t list_head(Ctx& ctx, float priority) {
    PcSprite2dState& s = ctx.state;
    const std::uint32_t index = list_index(priority);
    if (s.list_heads[index] != 0) return s.list_heads[index];
    if (queue_closed(s)) return 0;
    const std::uint32_t head = allocate_node(ctx);
    if (head == 0) return 0;
    std::uint8_t* h = guest(ctx, head, 12);
    // In a head, +0 is the first node, +4 the last and +8 the head itself; in a queued node they
    // are next, previous and head.
    store32(h, 0);
    store32(h + 4, 0);
    store32(h + 8, head);
    s.list_heads[index] = head;
    return head;
}

std::uint32_t node_42dd50(Ctx& ctx, std::uint32_t head) {
    if (queue_closed(ctx.state)) return 0;
    const std::uint32_t e = allocate_node(ctx);
    if (e == 0) return 0;
    std::uint8_t* h = guest(ctx, head, 12);
    if (le32(h) == 0) store32(h, e);
    // Read before +4 is overwritten, because the old tail becomes the new node's previous link.
    // Queueing A then B leaves first A, last B, A's next B and B's previous A.
    const std::uint32_t last = le32(h + 4);
    std::uint8_t* n = guest(ctx, e, 12);
    store32(n + 4, last);
    store32(n, 0);
    store32(n + 8, head);
    if (last != 0) store32(guest(ctx, last, 4), e);
    store32(h + 4, e);
    return e;
}

void blend_42a2b0(Ctx& ctx, std::uint32_t mode) {
    PcSprite2dState& s = ctx.state;
    auto send = [&](std::uint32_t index, std::uint32_t& cache, std::uint32_t state, const std::uint32_t* table,
                    std::uint32_t entries) {
        // An index past the table selects nothing: the state and its cache
        // stay as they are.
        if (index >= entries || index == cache) return;
        // The cache moves even without a device. With one, its current value is compared first, so
        // a state already set is not sent again.
        cache = index;
        if (ctx.device && ctx.device->get_render_state(state) != table[index]) {
            ctx.device->set_render_state(state, table[index]);
        }
    };
    // Mode 0x45 picks index 5 for the destination, 4 for the source and 0 for the operation, which
    // select the values 6, 5 and 1.
    send(mode & 15, s.dest_blend_cache, kDestBlend, Blend626494.data(), Blend626494.size());
    send(mode >> 4 & 15, s.src_blend_cache, kSrcBlend, Blend626494.data(), Blend626494.size());
    send(mode >> 8 & 7, s.blend_op_cache, kBlendOp, BlendOp626480.data(), BlendOp626480.size());
}

void QuadCorners42be60::operator()(std::uint32_t corner, X87 u, X87 v) const {
    PcQuadVertex& out = vertices[corner & 3];
    const X87 c(cos), sn(sin);
    // u and v are offsets turned about x, y, not texture coordinates; the caller fills the texture
    // pair. With cos 0 and sin 1, u = 2 and v = 0 land at x - bias, y + 2 - bias.
    out.x = ((((u * c) - (v * sn)) + x) - bias).stored();
    out.y = ((((v * c) + (u * sn)) + y) - bias).stored();
    out.z = 0.0f;
    out.rhw = 1.0f;
    out.colour = colour;
}

std::array<float, 4> vertex_42a3a0(Ctx& ctx, std::uint32_t node, std::uint32_t offset,
                                   const driving::PcMatrix16& m) {
    // Summed in 64 bits so that an address past 32 bits faults instead of wrapping to a low one.
    const std::uint64_t address = static_cast<std::uint64_t>(node) + offset;
    if (address > 0xFFFFFFFFu) throw Fault{ctx.x86, node + offset};
    const std::uint8_t* p = guest(ctx, static_cast<std::uint32_t>(address), 12);
    const driving::PcVec4 v{pack_bytes::lef(p), pack_bytes::lef(p + 4), pack_bytes::lef(p + 8), 1.0f};
    return pc_d3dx_vec4_transform(v, m);
}

}  // namespace sprite2d

}  // namespace velora::platform
