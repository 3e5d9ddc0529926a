// The 2D image queue: bank images, glyph records, list images as quads and
// image groups, copied into guest nodes of the 21 priority lists for the
// flush. Each public operation stands for the game routine of its suffix.
//
// Table, group and member offsets come from the player's XST files and are
// summed in 64 bits, so a member loop ends with a fault at the header's end
// instead of wrapping around to its start.
#include <bit>
#include <cstring>

#include "install/pack_bytes.h"
#include "install/xst_pack.h"
#include "race/sprite_2d_runtime.h"

namespace velora::platform {

using pack_bytes::le16;
using pack_bytes::le32;

namespace {

// An image or group call fills a zeroed, fixed-size host record, resolves the id through the
// bank's XST tables, and hands the record to queue_record, which copies it into a pool node at the
// tail of the list its priority selects. A node has room for both kinds, an image record at +16
// and a quad record at +88, and the word at +12 tells which one holds data. Lookups run before
// queueing, so a faulting lookup leaves no half-built record in a list. A Fault unwinds to latched
// and ends the call.
constexpr std::uint32_t kGroupEntry = 8;
constexpr std::uint32_t kMember = 16;

inline void put32(std::uint8_t* p, std::uint32_t v) { driving::Bytes::store32(p, v); }
inline void putf(std::uint8_t* p, float v) { put32(p, std::bit_cast<std::uint32_t>(v)); }

// The bank's header when it is long enough to hold the table words.
const std::vector<std::uint8_t>* tables_of(const PcSprite2dState& state, std::uint32_t bank) {
    if (bank >= kSpriteBankCount) return nullptr;
    const std::vector<std::uint8_t>& header = state.banks[bank].header;
    // The group reader uses the words at +16 and +20 without another size check, so a shorter or
    // empty header has to be refused here.
    return header.size() >= 32 ? &header : nullptr;
}

// Restores the routine word of the context when a queue step ends.
class RoutineScope {
public:
    // Node and list accesses report ctx.x86 when they fault, so it must name the running routine.
    // The destructor also runs on early returns and while a Fault unwinds.
    RoutineScope(sprite2d::Ctx& ctx, std::uint32_t x86) : ctx_(ctx), saved_(ctx.x86) { ctx.x86 = x86; }
    ~RoutineScope() { ctx_.x86 = saved_; }
    RoutineScope(const RoutineScope&) = delete;
    RoutineScope& operator=(const RoutineScope&) = delete;

private:
    sprite2d::Ctx& ctx_;
    std::uint32_t saved_;
};

// The copy length follows kind, not N: kind 0 reads 72 bytes, otherwise 184, so the record type
// and kind must agree or the copy runs past the array.
template <std::size_t N>
void queue_record(sprite2d::Ctx& ctx, const std::array<std::uint8_t, N>& record, float priority, std::uint32_t x86,
                  std::uint32_t kind, std::uint32_t& counter) {
    RoutineScope scope(ctx, x86);
    // An empty list has to allocate its head first, so its first record takes two nodes. If the
    // head takes the last free node, the record is dropped and the head stays in place.
    const std::uint32_t head = sprite2d::list_head(ctx, priority);
    if (head == 0) return;
    const std::uint32_t e = sprite2d::node_42dd50(ctx, head);
    if (e == 0) return;
    std::uint8_t* node = sprite2d::guest(ctx, e, kSpriteNodeSize);
    put32(node + 12, kind);
    if (kind == 0) {
        std::memcpy(node + 16, record.data(), kSpriteImageRecordSize);
        // allocate_node clears only the first 12 bytes, so without this the unused area of a
        // recycled node would keep bytes from its earlier use.
        std::memset(node + 88, 0, kSpriteQuadRecordSize);
    } else {
        std::memset(node + 16, 0, kSpriteImageRecordSize);
        std::memcpy(node + 88, record.data(), kSpriteQuadRecordSize);
    }
    ++counter;
}

// Runs one public queue operation: its faults are latched, and what it had
// queued before a fault stays queued.
template <class F>
void latched(PcSprite2dState& state, F&& body) {
    sprite2d::Ctx ctx{state};
    try {
        body(ctx);
    } catch (const Fault& fault) {
        latch(state, fault.x86, fault.value);
    }
}

void bank_image(PcSprite2dState& state, std::uint32_t id, std::int32_t x, std::int32_t y, float scale_x,
                std::uint32_t flags, float priority, std::uint32_t colour) {
    latched(state, [&](sprite2d::Ctx& ctx) {
        PcImageRecord record{};
        // The result is ignored: an id that does not resolve leaves the texture and edges zero and
        // the record is still queued. An entry outside the header throws, and nothing is queued.
        sprite2d::image_42c2f0(state, record.data(), id);
        putf(record.data() + 20, scale_x);
        putf(record.data() + 24, 1.0f);
        putf(record.data() + 36, static_cast<float>(x));
        putf(record.data() + 40, static_cast<float>(y));
        put32(record.data() + 44, colour);
        put32(record.data() + 52, flags & 3);
        sprite2d::queue_42cfe0(ctx, record, priority);
    });
}

}  // namespace

namespace sprite2d {

void queue_42cfe0(Ctx& ctx, const PcImageRecord& record, float priority) {
    queue_record(ctx, record, priority, 0x42CFE0, 0, ctx.state.image_nodes);
}

void queue_42d0c0(Ctx& ctx, const PcQuadRecord& record, float priority) {
    queue_record(ctx, record, priority, 0x42D0C0, 1, ctx.state.sprite_nodes);
}

bool image_42c2f0(PcSprite2dState& state, std::uint8_t* record, std::uint32_t id) {
    // 0x4A0005 is entry 5 of bank 74, the last valid bank.
    const std::uint32_t bank = id >> 16;
    if (bank >= kSpriteBankCount) return false;
    XstImageEntry e;
    switch (xst_image_entry(state.banks[bank].header, id & 0xFFFF, e)) {
    case XstImageLookup::none:
        return false;
    case XstImageLookup::outside:
        throw Fault{0x42C324, id};
    case XstImageLookup::found:
        break;
    }
    // The bank goes into bits 16 to 22, so the texture word alone can lead back to its bank:
    // texture 2 of bank 3 becomes 0x30002.
    put32(record, e.texture | (id & 0x7F0000));
    put32(record + 4, e.x0);
    put32(record + 8, e.y0);
    put32(record + 12, e.x1);
    put32(record + 16, e.y1);
    return true;
}

}  // namespace sprite2d

void pc_image_entry_42c2f0(PcSprite2dState& state, unsigned char* record, std::uint32_t id) {
    sprite2d::image_42c2f0(state, record, id);
}

void pc_image_record_42cfe0(PcSprite2dState& state, PcImageRecord record, float priority) {
    latched(state, [&](sprite2d::Ctx& ctx) { sprite2d::queue_42cfe0(ctx, record, priority); });
}

void pc_image_42d280(PcSprite2dState& state, std::uint32_t id, std::int32_t x, std::int32_t y, std::uint32_t flags,
                     float priority, std::uint32_t colour) {
    bank_image(state, id, x, y, 1.0f, flags, priority, colour);
}

void pc_image_42d200(PcSprite2dState& state, std::uint32_t id, std::int32_t x, std::int32_t y, float scale_x,
                     std::uint32_t flags, float priority, std::uint32_t colour) {
    bank_image(state, id, x, y, scale_x, flags, priority, colour);
}

void pc_image_42d300(PcSprite2dState& state, std::uint32_t mode, std::uint32_t id, std::int32_t x, std::int32_t y,
                     float width, float height, float priority, std::uint32_t colour) {
    latched(state, [&](sprite2d::Ctx& ctx) {
        std::uint8_t edges[20] = {};
        sprite2d::image_42c2f0(state, edges, id);
        const std::uint32_t t = le32(edges);
        const std::int32_t a = static_cast<std::int32_t>(le32(edges + 4));
        const std::int32_t b = static_cast<std::int32_t>(le32(edges + 8));
        const std::int32_t c = static_cast<std::int32_t>(le32(edges + 12));
        const std::int32_t d = static_cast<std::int32_t>(le32(edges + 16));

        std::uint32_t handle = 0;
        // A texture word's bank is bits 16 to 22; an entry's own high bits
        // above them do not move it to another bank.
        const std::uint32_t bank = (t >> 16) & 0x7F;
        // The handle stays 0 when the bank is not loaded, and the quad is still queued. For a
        // loaded bank, 0x30002 takes textures[2] of bank 3.
        if (bank < kSpriteBankCount && state.banks[bank].state == 2) {
            const std::vector<std::uint32_t>& textures = state.banks[bank].textures;
            if ((t & 0xFFFF) >= textures.size()) throw Fault{0x42D3F9, t};
            handle = textures[t & 0xFFFF];
        }

        float pairs[4][2], vertices[4][2];
        xst_list_quad_pairs(mode, a, b, c, d, pairs);
        xst_list_quad_vertices(x, y, width, height, vertices);

        PcQuadRecord q{};
        std::uint8_t* r = q.data();
        put32(r, t);
        put32(r + 4, colour);
        put32(r + 8, 0x45);
        put32(r + 12, handle);
        put32(r + 16, 1);
        // The ones fall at +20, +40, +60 and +80, the diagonal of a 4 x 4 identity matrix that
        // ends where the vertices begin, at +84.
        for (int k = 0; k < 4; ++k) putf(r + 20 + 4 * (5 * k), 1.0f);
        for (int k = 0; k < 4; ++k) {
            putf(r + 84 + 12 * k, vertices[k][0]);
            putf(r + 88 + 12 * k, vertices[k][1]);
        }
        for (int k = 0; k < 4; ++k) {
            putf(r + 132 + 8 * k, pairs[k][0]);
            putf(r + 136 + 8 * k, pairs[k][1]);
        }
        put32(r + 172, 3);
        put32(r + 176, 3);
        sprite2d::queue_42d0c0(ctx, q, priority);
    });
}

void pc_image_group_42d5f0(PcSprite2dState& state, std::uint32_t group_id, std::int32_t x, std::int32_t y,
                           float priority, std::uint32_t colour, std::uint32_t flags) {
    latched(state, [&](sprite2d::Ctx& ctx) {
        const std::vector<std::uint8_t>* header = tables_of(state, group_id >> 16);
        const std::uint32_t index = group_id & 0xFFFF;
        // An unknown bank or group index returns quietly; only table data lying outside the header
        // faults.
        if (!header || index >= le32(header->data() + 16)) return;
        const std::uint64_t entry =
            static_cast<std::uint64_t>(le32(header->data() + 20)) + std::uint64_t{kGroupEntry} * index;
        if (entry + kGroupEntry > header->size()) throw Fault{0x42D634, group_id};
        const std::uint32_t members = le32(header->data() + entry);
        const std::uint64_t table = le32(header->data() + entry + 4);

        // One record serves the whole group. If the first member does not resolve, there is
        // nothing to inherit and its texture and edges are zero.
        PcImageRecord record{};
        putf(record.data() + 20, 1.0f);
        putf(record.data() + 24, 1.0f);
        put32(record.data() + 44, colour);
        for (std::uint64_t i = 0; i < members; ++i) {
            const std::uint64_t at = table + kMember * i;
            // The member count comes from the file unchecked, so this test is what bounds the
            // loop.
            if (at + kMember > header->size()) throw Fault{0x42D680, group_id};
            const std::uint8_t* m = header->data() + at;
            const std::uint32_t word = le32(m);
            // The bank is ORed in: member word 5 in a group of bank 3 gives 0x30005, while bank
            // bits already in the word stay set.
            const std::uint32_t w = word | (group_id & 0x7F0000);
            // A member that does not resolve keeps the previous member's
            // texture and edges.
            if (w <= 0x4AFFFF) sprite2d::image_42c2f0(state, record.data(), w);
            // Offsets are unsigned and the sums wrap at 32 bits.
            const std::uint32_t px = static_cast<std::uint32_t>(x) + le16(m + 4);
            const std::uint32_t py = static_cast<std::uint32_t>(y) + le16(m + 6);
            // The cast back to signed keeps negative positions: x = -10 with offset 4 sums to
            // 0xFFFFFFFA and is stored as -6.0.
            putf(record.data() + 36, static_cast<float>(static_cast<std::int32_t>(px)));
            putf(record.data() + 40, static_cast<float>(static_cast<std::int32_t>(py)));
            put32(record.data() + 52, flags | (m[10] & 3u));
            sprite2d::queue_42cfe0(ctx, record, priority);
        }
    });
}

}  // namespace velora::platform
