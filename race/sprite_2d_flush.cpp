// The 2D flush (x86 0x42D710) with the record drawers it runs inline:
// image records through the D3DX sprite or as a rotated quad (0x42BE60),
// textured quads (0x42A3A0) and masked quads (0x42A800).
//
// Every device state is read first and written only when it differs. The
// pool and the mask ring are reached through the 2D guest access rule; a
// record that cannot be served raises Fault, which drops the rest of its
// list and is counted by x86 word.
#include "race/sprite_2d_flush.h"

#include <array>
#include <bit>
#include <cstring>
#include <exception>

#include "bridge/d3dx_math.h"
#include "bridge/x87.h"
#include "d3d9/pc_d3d9_device.h"
#include "install/pack_bytes.h"
#include "race/race_local.h"
#include "render/pc_flush.h"

namespace velora::platform {

using driving::X87;
using pack_bytes::le32;
using pack_bytes::lef;
using sprite2d::Ctx;

namespace {

// Render states.
constexpr std::uint32_t kZEnable = 7;
constexpr std::uint32_t kZWriteEnable = 14;
constexpr std::uint32_t kAlphaTestEnable = 15;
using race_local::kDestBlend;
using race_local::kSrcBlend;
constexpr std::uint32_t kCullMode = 22;
constexpr std::uint32_t kZFunc = 23;
constexpr std::uint32_t kAlphaRef = 24;
constexpr std::uint32_t kAlphaFunc = 25;
constexpr std::uint32_t kAlphaBlendEnable = 27;
constexpr std::uint32_t kStencilEnable = 52;
constexpr std::uint32_t kColorWriteEnable = 168;
// Sampler states.
constexpr std::uint32_t kAddressU = 1;
constexpr std::uint32_t kAddressV = 2;
constexpr std::uint32_t kAddressW = 3;
constexpr std::uint32_t kBorderColor = 4;
constexpr std::uint32_t kMagFilter = 5;
constexpr std::uint32_t kMinFilter = 6;
constexpr std::uint32_t kMipFilter = 7;
// Texture-stage states.
constexpr std::uint32_t kColorOp = 1;
constexpr std::uint32_t kColorArg1 = 2;
constexpr std::uint32_t kAlphaOp = 4;
constexpr std::uint32_t kAlphaArg1 = 5;
constexpr std::uint32_t kAlphaArg2 = 6;
constexpr std::uint32_t kTexCoordIndex = 11;
// Values.
constexpr std::uint32_t kWrap = 1;
constexpr std::uint32_t kClamp = 3;
constexpr std::uint32_t kBorder = 4;
constexpr std::uint32_t kLinear = 2;
constexpr std::uint32_t kLessEqual = 4;
constexpr std::uint32_t kAlways = 8;
// Direct3D's triangle strip. A primitive count of 2 consumes four vertices, which is one quad.
constexpr std::uint32_t kStrip = 5;
// Pre-transformed position (0x004), diffuse colour (0x040) and one texture coordinate set (0x100).
// Each further set adds 0x100.
constexpr std::uint32_t kScreenFvf = 0x144;

constexpr std::uint32_t kFlushX86 = 0x42D710;
constexpr std::uint32_t kMaskX86 = 0x42A800;
// The guest address that byte 0 of the mask ring answers to; mask_word turns addresses into ring
// offsets with it.
constexpr std::uint32_t kMaskRingBase = 0x986B34;
constexpr std::uint32_t kListsDrawn = kSpriteListCount;  // lists 21 and up hold nothing

// Record flags.
constexpr std::uint32_t kMirror = 1u << 0;
constexpr std::uint32_t kKeepScaleY = 1u << 1;
constexpr std::uint32_t kPivotOrigin = 1u << 2;
constexpr std::uint32_t kPivotCentre = 1u << 3;
constexpr std::uint32_t kRotatedQuad = 1u << 8;
constexpr std::uint32_t kNormalisedEdges = 1u << 10;
// Bits 15 and 16 mean different things by record type: image records read them as additive
// blending and four texture stages, quad records as the two clamp flags. Test them only after the
// record type is known.
constexpr std::uint32_t kAdditive = 1u << 15;
constexpr std::uint32_t kClampA = 1u << 15;
constexpr std::uint32_t kClampB = 1u << 16;
constexpr std::uint32_t kAllStages = 1u << 16;
constexpr std::uint32_t kMasked = 1u << 18;
constexpr std::uint32_t kBorderMask = 1u << 19;
constexpr std::uint32_t kDepthRead = 1u << 20;
constexpr std::uint32_t kDepthWrite = 1u << 21;

// Places in the flush work area's save slots.
enum Save : std::uint32_t {
    // These index the 20 saved words of the flush work area and fill it exactly: 0 to 5 for depth
    // and alpha test, 6 to 16 for the border mask, 17 to 19 for the coordinate indices. One more
    // state needs a larger array.
    kSaveZEnable,
    kSaveZFunc,
    kSaveZWrite,
    kSaveAlphaTest,
    kSaveAlphaFunc,
    kSaveAlphaRef,
    kSaveBorder0,  // eleven slots: the border-mask states in their order
    kSaveTci1 = kSaveBorder0 + 11,
    kSaveTci2,
    kSaveTci3,
};

// Screen vertex k of a quad takes texture pair Slot[k] of its record.
constexpr std::array<std::uint32_t, 4> Slot = {3, 2, 0, 1};
// Where the previous texture coordinate index of stages 1 to 3 is kept.
constexpr std::array<std::uint32_t, 3> Tci = {kSaveTci1, kSaveTci2, kSaveTci3};

// The depth and alpha-test states of a quad record, in their order.
struct DepthState {
    std::uint32_t state;
    std::uint32_t value;
    std::uint32_t save;
};
// The order carries meaning: a depth-reading record takes only the first three entries, a
// depth-writing one all six.
constexpr std::array<DepthState, 6> kDepthStates = {{
    {kZEnable, 1, kSaveZEnable},
    {kZFunc, kLessEqual, kSaveZFunc},
    {kZWriteEnable, 0, kSaveZWrite},  // 1 for a depth-writing record
    {kAlphaTestEnable, 1, kSaveAlphaTest},
    {kAlphaFunc, 7, kSaveAlphaFunc},  // GREATEREQUAL
    {kAlphaRef, 0x80, kSaveAlphaRef},
}};

// The states a border mask sets, in order: kind 0 sampler, 1 stage.
struct BorderState {
    std::uint8_t kind;
    std::uint8_t unit;
    std::uint32_t type;
    std::uint32_t value;
};
// Entry k is saved in slot kSaveBorder0 + k, so the length of this table must match the eleven
// slots set aside in Save.
constexpr std::array<BorderState, 11> kBorderStates = {{
    {0, 1, kAddressU, kBorder},
    {0, 1, kAddressV, kBorder},
    {0, 1, kBorderColor, 0},
    {1, 0, kAlphaArg1, 1},  // CURRENT
    {1, 0, kAlphaArg2, 2},  // TEXTURE
    {1, 0, kAlphaOp, 4},    // MODULATE
    {1, 1, kColorArg1, 2},
    {1, 1, kAlphaArg1, 1},
    {1, 1, kAlphaArg2, 2},
    {1, 1, kColorOp, 2},  // SELECTARG1
    {1, 1, kAlphaOp, 4},
}};

struct Device {
    PcD3D9Device& d;

    void rs(std::uint32_t state, std::uint32_t value) {
        if (d.get_render_state(state) != value) d.set_render_state(state, value);
    }
    void ss(std::uint32_t sampler, std::uint32_t type, std::uint32_t value) {
        if (d.get_sampler_state(sampler, type) != value) d.set_sampler_state(sampler, type, value);
    }
    void tss(std::uint32_t stage, std::uint32_t type, std::uint32_t value) {
        if (d.get_texture_stage_state(stage, type) != value) d.set_texture_stage_state(stage, type, value);
    }
    // Sets U and V of sampler 0 only; clamp_all also sets W.
    void address(std::uint32_t u, std::uint32_t v) {
        ss(0, kAddressU, u);
        ss(0, kAddressV, v);
    }
    void clamp_all() {
        ss(0, kAddressU, kClamp);
        ss(0, kAddressV, kClamp);
        ss(0, kAddressW, kClamp);
    }
};

// Keeps the low 32 bits of a sum made in 64 bits, so 2147483648 becomes -2147483648 without a
// signed overflow.
std::int32_t wrap32(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

// The point an image record scales and turns about, in source pixels of a
// w x h rectangle: the origin, the centre (kept as a float), or the
// record's own pivot at +28.
void image_pivot(const std::uint8_t* r, std::uint32_t flags, const X87& w, const X87& h, X87& cx, X87& cy) {
    // The origin flag wins when both pivot flags are set.
    if (flags & kPivotOrigin) {
        cx = X87(0.0f);
        cy = X87(0.0f);
    } else if (flags & kPivotCentre) {
        cx = X87(X87(w / X87(2.0f)).stored());
        cy = X87(X87(h / X87(2.0f)).stored());
    } else {
        cx = X87(lef(r + 28));
        cy = X87(lef(r + 32));
    }
}

// One run serves all lists of a flush. Its access context carries the routine word that goes with
// guest accesses, which the masked quad changes while it works, and sprite_mode_ is decided again
// for each list.
class FlushRun {
public:
    FlushRun(PcSprite2dState& state, PcD3D9Device& device, PcD3DXSprite* sprite)
        : s_(state), dev_{device}, ctx_{state, &device, nullptr, kFlushX86}, sprite_(sprite) {}

    void list(std::uint32_t index, PcFlushContext& context, std::uint32_t mode);

private:
    std::uint8_t* at(std::uint32_t address, std::uint32_t length) { return sprite2d::guest(ctx_, address, length); }
    std::uint32_t word(std::uint32_t address) { return le32(at(address, 4)); }
    float real(std::uint32_t address) { return lef(at(address, 4)); }

    // The masked quad's reader: the mask ring first, then the pool.
    std::uint32_t mask_word(std::uint32_t address);
    float mask_real(std::uint32_t address) { return std::bit_cast<float>(mask_word(address)); }
    driving::PcMatrix16 mask_matrix(std::uint32_t record);

    void walk(std::uint32_t index);
    void give_back(std::uint32_t index);
    std::uint32_t texture_size(std::uint32_t handle, std::uint32_t fault, std::uint32_t& width, std::uint32_t& height);

    void image(std::uint32_t record);
    void sprite_image(std::uint32_t record, std::uint32_t flags);
    void rotated_42be60(std::uint32_t record, std::uint32_t flags);
    void quad(std::uint32_t record);
    void draw_42a3a0(std::uint32_t record, std::uint32_t flags);
    void mask_42a800(std::uint32_t record, std::uint32_t flags);

    PcSprite2dState& s_;
    Device dev_;
    Ctx ctx_;
    PcD3DXSprite* sprite_;
    bool sprite_mode_ = false;
};

std::uint32_t FlushRun::texture_size(std::uint32_t handle, std::uint32_t fault, std::uint32_t& width,
                                     std::uint32_t& height) {
    width = height = 0;
    // A handle whose level 0 size the device cannot give becomes a fault under the caller's word,
    // and that ends the whole list.
    if (!dev_.d.texture_level_size(handle, 0, width, height)) throw Fault{fault, handle};
    return handle;
}

void FlushRun::list(std::uint32_t index, PcFlushContext& context, std::uint32_t mode) {
    // The reset below may change blend states behind the caches. The value 0xFFFFFFFF marks them
    // as unknown, so that the first blend of the list is written and not taken as already set.
    s_.dest_blend_cache = s_.src_blend_cache = s_.blend_op_cache = 0xFFFFFFFFu;
    // A throw inside mask_42a800 skips the line that puts this word back, so each list starts by
    // setting it again.
    ctx_.x86 = kFlushX86;
    render_reset_states_408880(context, mode);
    // Without a sprite the pass still runs: sprite images are skipped, while quads and rotated
    // images draw through the device.
    sprite_mode_ = s_.device_has_sprite != 0 && sprite_ != nullptr;
    if (sprite_mode_) {
        dev_.rs(kAlphaRef, 0);
        // The batch is opened before the states below are set, so that they override whatever the
        // sprite sets on opening.
        sprite_->begin(0);
    }
    dev_.ss(0, kMagFilter, kLinear);
    dev_.ss(0, kMinFilter, kLinear);
    dev_.ss(0, kAddressU, kWrap);
    dev_.ss(0, kAddressV, kWrap);
    dev_.ss(0, kAddressW, kWrap);
    dev_.ss(0, kMipFilter, 0);
    dev_.d.set_vertex_shader(0);
    dev_.d.set_fvf(kScreenFvf);
    // Culling is off (1), so quads whose winding is reversed by a mirroring matrix still show.
    dev_.rs(kCullMode, 1);
    dev_.rs(kAlphaBlendEnable, 1);
    dev_.rs(kAlphaRef, 0);
    // 7 enables red, green and blue, leaving the target's alpha unwritten.
    dev_.rs(kColorWriteEnable, 7);
    // Depth is off by default; a quad that asks for it sets its own states and puts these back
    // afterwards.
    dev_.rs(kZFunc, kAlways);
    dev_.rs(kZEnable, 0);
    dev_.rs(kStencilEnable, 0);
    try {
        walk(index);
    } catch (const Fault& f) {
        latch(s_, f.x86, f.value);
        give_back(index);
        return;
    } catch (const std::exception&) {
        // An ordinary exception has no value of its own, so the list index is recorded in its
        // place.
        latch(s_, kFlushX86, index);
        give_back(index);
        return;
    }
    if (sprite_mode_) {
        // Past the blend caches, as the game does at the end of a batch.
        dev_.rs(kDestBlend, 6);
        // 5 and 6 are source alpha and inverse source alpha. The caches do not learn of these two
        // writes, which is fine because the next list clears them at its start.
        dev_.rs(kSrcBlend, 5);
        sprite_->end();
    }
    // Leaves the depth test on with less-or-equal for whatever is drawn after the flush.
    dev_.rs(kZFunc, kLessEqual);
    dev_.rs(kZEnable, 1);
}

void FlushRun::walk(std::uint32_t index) {
    if (index >= kListsDrawn || s_.list_heads[index] == 0) return;
    const std::uint32_t head = s_.list_heads[index];
    // The head is a pool node too, holding just the link to the first element, and it is released
    // like the others.
    s_.release_node(head);
    std::uint32_t element = word(head);
    // A list holds at most every node of the pool; a longer walk can only
    // be a broken link, so it stops there.
    for (std::uint32_t visited = 0; element != 0 && visited < kSpriteNodeCount; ++visited) {
        const std::uint8_t* node = at(element, 16);
        // Link and kind are taken out before the node is released. The record itself is read
        // afterwards by image() or quad(), so release_node must leave the node's bytes alone and
        // nothing may allocate from the pool in between.
        const std::uint32_t next = le32(node);
        const std::uint32_t kind = le32(node + 12);
        s_.release_node(element);
        if (kind == 0) {
            // An image record starts 16 bytes into its node, a quad record 88 bytes in. For an
            // element at 0x1000 they lie at 0x1010 and 0x1058.
            image(element + 16);
        } else {
            quad(element + 88);
        }
        element = next;
    }
    // Cleared only after a complete walk: if a record throws, give_back still needs the head to
    // find the nodes.
    s_.list_heads[index] = 0;
}

// A dropped list still holds the nodes it did not reach: they come back to
// the pool here, else they stay out for good and the queue fills up.
void FlushRun::give_back(std::uint32_t index) {
    if (index >= kListsDrawn) return;
    const std::uint32_t head = s_.list_heads[index];
    s_.list_heads[index] = 0;
    if (head == 0) return;
    s_.release_node(head);
    // Uses the node lookup that answers null, not at(), because this runs inside a catch handler
    // and another fault here would escape the list.
    const std::uint8_t* h = s_.node(head, 4);
    std::uint32_t element = h ? le32(h) : 0;
    for (std::uint32_t visited = 0; element != 0 && visited < kSpriteNodeCount; ++visited) {
        const std::uint8_t* node = s_.node(element, 4);
        if (node == nullptr) break;
        s_.release_node(element);  // nodes already visited are given back once only
        // The link is read after the release, which again relies on release_node keeping the
        // node's contents.
        element = le32(node);
    }
}

void FlushRun::image(std::uint32_t record) {
    const std::uint32_t flags = word(record + 52);
    // The rotated form draws its own vertices, so it works without the D3DX sprite that the other
    // form needs.
    if (flags & kRotatedQuad) {
        rotated_42be60(record, flags);
    } else {
        sprite_image(record, flags);
    }
}

void FlushRun::sprite_image(std::uint32_t record, std::uint32_t flags) {
    // The blend is set before the checks below, so a record that ends up skipped has still changed
    // it.
    sprite2d::blend_42a2b0(ctx_, (flags & kAdditive) ? 0x41 : 0x45);
    if (!sprite_mode_) return;
    const std::uint8_t* r = at(record, kSpriteImageRecordSize);
    std::uint32_t handle = le32(r + 56);
    if (handle == 0) {
        const std::uint32_t texture = le32(r);
        // The upper half of the word is the bank and the lower half the slot: 0x00030005 is slot 5
        // of bank 3. A bank not in state 2 just skips the record, while a slot past the bank's end
        // is a fault and drops the rest of the list.
        const std::uint32_t bank = texture >> 16;
        if (bank >= kSpriteBankCount || s_.banks[bank].state != 2) return;
        const std::vector<std::uint32_t>& textures = s_.banks[bank].textures;
        const std::uint32_t slot = texture & 0xFFFF;
        if (slot >= textures.size()) throw Fault{0x42A0F3, texture};
        handle = textures[slot];
    }
    // A bank slot may hold no texture; that record is skipped without a fault.
    if (handle == 0) return;
    std::uint32_t width = 0, height = 0;
    texture_size(handle, 0x42A116, width, height);

    const std::int32_t x0 = static_cast<std::int32_t>(le32(r + 4));
    const std::int32_t y0 = static_cast<std::int32_t>(le32(r + 8));
    const std::int32_t x1 = static_cast<std::int32_t>(le32(r + 12));
    const std::int32_t y1 = static_cast<std::int32_t>(le32(r + 16));
    // The edges wrap as the game's 32-bit words do.
    std::int32_t rect[4];
    rect[0] = x0;
    // Two zero edges mean the full extent of the texture on that axis.
    rect[2] = (x0 != 0 || x1 != 0) ? x1 : static_cast<std::int32_t>(width);
    // The record counts rows from the bottom, the sprite from the top. With height 256, y0 = 16
    // and y1 = 48 select rows 208 to 240.
    rect[1] = (y0 != 0 || y1 != 0) ? wrap32(std::int64_t{height} - y1) : 0;
    rect[3] = wrap32(std::int64_t{height} - y0);
    // Rectangles wider than two pixels lose their last column, so 0 to 64 becomes 63 wide; the
    // width used for pivot and mirroring is the shortened one.
    if (wrap32(std::int64_t{rect[2]} - rect[0]) > 2) rect[2] = wrap32(std::int64_t{rect[2]} - 1);
    const X87 w(wrap32(std::int64_t{rect[2]} - rect[0]));
    const X87 h(wrap32(std::int64_t{rect[3]} - rect[1]));

    X87 cx, cy;
    image_pivot(r, flags, w, h, cx, cy);
    const X87 sx(lef(r + 20)), sy(lef(r + 24));
    X87 x = X87(lef(r + 36)) - cx * sx;
    // Mirroring negates the scale, which draws leftwards from the start point, so the start moves
    // to the far edge. With x = 100, width 32, scale 1 and pivot 0, the image runs from 132 back
    // to 100.
    if (flags & kMirror) x = x + w * sx;
    X87 y = X87(lef(r + 40)) - cy * sy;
    // The same trick vertically, but as the default: unless kKeepScaleY is set, the scale is
    // negated and the start moved by the scaled height.
    if (!(flags & kKeepScaleY)) y = y + h * sy;
    const X87 kx(s_.flush_scale_x), ky(s_.flush_scale_y);
    const float scale_x = (((flags & kMirror) ? -sx : sx) * kx).stored();
    const float scale_y = (((flags & kKeepScaleY) ? sy : -sy) * ky).stored();
    const driving::PcMatrix16 m =
        pc_d3dx_transformation_2d(scale_x, scale_y, lef(r + 48), (x * kx).stored(), (y * ky).stored());
    sprite_->set_transform(m.data());
    // The centre and position arguments are null because the matrix already contains pivot, scale,
    // rotation and position.
    sprite_->draw(handle, rect, nullptr, nullptr, le32(r + 44));
    ++s_.draws;
}

void FlushRun::rotated_42be60(std::uint32_t record, std::uint32_t flags) {
    sprite2d::blend_42a2b0(ctx_, 0x45);
    dev_.clamp_all();
    const std::uint8_t* r = at(record, kSpriteImageRecordSize);
    // This path takes the handle as it stands at +56; the lookup by bank and slot belongs to
    // sprite_image only.
    const std::uint32_t handle = le32(r + 56);
    std::uint32_t width = 0, height = 0;
    texture_size(handle, 0x42BE72, width, height);

    const std::int32_t x0 = static_cast<std::int32_t>(le32(r + 4));
    const std::int32_t y0 = static_cast<std::int32_t>(le32(r + 8));
    const std::int32_t x1 = static_cast<std::int32_t>(le32(r + 12));
    const std::int32_t y1 = static_cast<std::int32_t>(le32(r + 16));
    // Unlike in sprite_image, the edges are used as given: no column is trimmed and two zero edges
    // do not stand for the full texture.
    const X87 w(wrap32(std::int64_t{x1} - x0));
    const X87 h(wrap32(std::int64_t{y1} - y0));
    X87 cx, cy;
    image_pivot(r, flags, w, h, cx, cy);
    const X87 angle(lef(r + 48));
    const float c = static_cast<float>(driving::x87_cos(angle));
    const float sn = static_cast<float>(driving::x87_sin(angle));
    const X87 sx(lef(r + 20)), sy(lef(r + 24));

    std::array<sprite2d::PcQuadVertex, 4> v{};
    const sprite2d::QuadCorners42be60 corner{v, c, sn, X87(lef(r + 36)), X87(lef(r + 40)), X87(0.5f), le32(r + 44)};
    // Offsets from the pivot, scaled before the rotation is applied. A width of 64 with pivot 32
    // and scale 2 runs from -64 to 64.
    const X87 left = -(cx * sx), top = -(cy * sy);
    const X87 right = (w - cx) * sx, bottom = (h - cy) * sy;
    corner(0, left, top);
    corner(1, right, top);
    corner(2, right, bottom);
    corner(3, left, bottom);

    X87 du(1.0f), dv(1.0f);
    // Edges are normally in texels and are divided by the texture size, so 64 on a 256-wide
    // texture is 0.25. With the flag set they count as texture coordinates already.
    if (!(flags & kNormalisedEdges)) {
        du = X87(1.0f) / X87(static_cast<double>(width));
        dv = X87(1.0f) / X87(static_cast<double>(height));
    }
    float u0 = (du * X87(x0)).stored(), u1 = (du * X87(x1)).stored();
    float v0 = (dv * X87(y0)).stored(), v1 = (dv * X87(y1)).stored();
    // Flipping swaps the texture coordinates here, so the corner positions stay as they are.
    if (flags & kMirror) std::swap(u0, u1);
    if (flags & kKeepScaleY) std::swap(v0, v1);
    v[0].u = u0, v[0].v = v0;
    v[1].u = u1, v[1].v = v0;
    v[2].u = u1, v[2].v = v1;
    v[3].u = u0, v[3].v = v1;

    // With the flag, four consecutive handles at +56, +60, +64 and +68 are bound to stages 0 to 3.
    const std::uint32_t stages = (flags & kAllStages) ? 4 : 1;
    for (std::uint32_t k = 0; k < stages; ++k) dev_.d.set_texture(k, le32(r + 56 + 4 * k));
    dev_.d.set_vertex_shader(0);
    dev_.d.set_fvf(kScreenFvf);
    // The corners were built going round the quad, while a strip needs them in zigzag order, so
    // the last two trade places.
    const std::array<sprite2d::PcQuadVertex, 4> strip = {v[0], v[1], v[3], v[2]};
    dev_.d.draw_primitive_up(kStrip, 2, strip.data(), sizeof(sprite2d::PcQuadVertex));
    ++s_.draws;
    for (std::uint32_t k = 0; k < stages; ++k) dev_.d.set_texture(k, 0);
}

void FlushRun::quad(std::uint32_t record) {
    const std::uint32_t flags = word(record + 8);
    std::uint32_t depth_states = 0;
    // The read flag is tested first and wins when both are set.
    if (flags & kDepthRead) {
        depth_states = 3;
    } else if (flags & kDepthWrite) {
        depth_states = 6;
    }
    std::array<std::uint32_t, 20>& saved = s_.flush_work.saved;
    for (std::uint32_t k = 0; k < depth_states; ++k) {
        const DepthState& d = kDepthStates[k];
        // The current value is saved before it is replaced, and the loop after the draw restores
        // the same entries.
        saved[d.save] = dev_.d.get_render_state(d.state);
        // Depth writing is the one value that depends on the record: off for a depth-reading quad,
        // on for a depth-writing one.
        dev_.rs(d.state, d.state == kZWriteEnable ? (depth_states == 6 ? 1u : 0u) : d.value);
    }
    if (flags & kMasked) {
        mask_42a800(record, flags);
    } else {
        draw_42a3a0(record, flags);
    }
    for (std::uint32_t k = 0; k < depth_states; ++k) dev_.rs(kDepthStates[k].state, saved[kDepthStates[k].save]);
}

void FlushRun::draw_42a3a0(std::uint32_t record, std::uint32_t flags) {
    const std::uint8_t* r = at(record, kSpriteQuadRecordSize);
    const std::uint32_t handle = le32(r + 12);
    if (handle == 0) return;
    sprite2d::blend_42a2b0(ctx_, flags);
    dev_.d.set_texture(0, handle);
    std::uint32_t width = 0, height = 0;
    texture_size(handle, 0x42A3DC, width, height);
    const X87 half_texel(std::bit_cast<float>(0x3F028F5Cu));  // 0.51
    // Slightly more than half a texel in texture units, about 0.002 for a width of 256.
    const X87 du = half_texel / X87(static_cast<double>(width));
    const X87 dv = half_texel / X87(static_cast<double>(height));
    X87 e;
    if (flags & (kClampA | kClampB)) {
        texture_size(handle, 0x42A444, width, height);
        dev_.clamp_all();
        e = X87(static_cast<float>(height));
    } else {
        // Without a clamp flag the record chooses its own address modes, at +172 and +176.
        dev_.address(le32(r + 172), le32(r + 176));
        e = -du;
    }
    driving::PcMatrix16 m;
    // The record has the matrix at +20, four 12-byte positions from +84 and four texture pairs
    // from +132.
    for (std::uint32_t k = 0; k < 16; ++k) m[k] = lef(r + 20 + 4 * k);
    const X87 kx(s_.flush_scale_x), ky(s_.flush_scale_y), bias(0.5f);
    const X87 offset_u[4] = {du, du, e, e};
    const X87 offset_v[4] = {-dv, dv, -dv, dv};
    std::array<sprite2d::PcQuadVertex, 4> v{};
    for (std::uint32_t k = 0; k < 4; ++k) {
        const std::array<float, 4> p = sprite2d::vertex_42a3a0(ctx_, record, 84 + 12 * k, m);
        // Scaled first, then shifted by half a pixel: a coordinate of 10 at scale 2 gives 20.5.
        v[k].x = (X87(p[0]) * kx + bias).stored();
        v[k].y = (X87(p[1]) * ky + bias).stored();
        v[k].z = p[2];
        v[k].rhw = 1.0f;
        v[k].colour = le32(r + 4);
        // Positions and texture pairs are stored in different orders, and Slot joins them: vertex
        // 0 reads pair 3, which is at +156.
        v[k].u = (X87(lef(r + 132 + 8 * Slot[k])) + offset_u[k]).stored();
        v[k].v = (X87(lef(r + 136 + 8 * Slot[k])) + offset_v[k]).stored();
    }
    dev_.d.set_fvf(kScreenFvf);
    dev_.d.draw_primitive_up(kStrip, 2, v.data(), sizeof(sprite2d::PcQuadVertex));
    ++s_.draws;
    ++s_.strips;
}

std::uint32_t FlushRun::mask_word(std::uint32_t address) {
    if (address >= kMaskRingBase) {
        // Computed in 64 bits so that adding 4 cannot wrap. An address below the ring, or one
        // whose four bytes run past its end, is looked up in the pool, and only if that fails too
        // is it a fault.
        const std::uint64_t offset = std::uint64_t{address} - kMaskRingBase;
        if (offset + 4 <= s_.mask_ring.size()) return le32(s_.mask_ring.data() + offset);
    }
    if (const std::uint8_t* p = s_.node(address, 4)) return le32(p);
    throw Fault{kMaskX86, address};
}

driving::PcMatrix16 FlushRun::mask_matrix(std::uint32_t record) {
    driving::PcMatrix16 m;
    for (std::uint32_t k = 0; k < 16; ++k) m[k] = mask_real(record + 20 + 4 * k);
    return m;
}

void FlushRun::mask_42a800(std::uint32_t record, std::uint32_t flags) {
    // Faults inside this routine should be counted under its own word, so the caller's is kept and
    // put back on the normal ways out.
    const std::uint32_t previous_x86 = ctx_.x86;
    ctx_.x86 = kMaskX86;
    const std::uint32_t handle = mask_word(record + 12);
    if (handle == 0) {
        ctx_.x86 = previous_x86;
        return;
    }
    std::uint32_t colour = mask_word(record + 4);
    sprite2d::blend_42a2b0(ctx_, flags);
    const driving::PcMatrix16 m = mask_matrix(record);
    std::array<driving::PcVec4, 4> corners{};
    for (std::uint32_t k = 0; k < 4; ++k) {
        // The corners are transformed once, by the first record's matrix; the chained masks below
        // only contribute texture coordinates for these same four points.
        const std::uint32_t at_k = record + 84 + 12 * k;
        corners[k] = pc_d3dx_vec4_transform({mask_real(at_k), mask_real(at_k + 4), mask_real(at_k + 8), 1.0f}, m);
    }

    struct Stage {
        X87 du, dv;
        std::array<float, 4> u, v;
    };
    std::array<Stage, 4> stages{};
    const X87 half_texel(std::bit_cast<float>(0x3F028F5Cu));  // 0.51
    std::uint32_t n = 0;
    for (std::uint32_t r = record; r != 0; ++n) {
        // There are four texture stages, so a fifth linked record is a fault. This also ends a
        // chain that loops back on itself.
        if (n == 4) throw Fault{0x42A8A0, r};
        const std::uint32_t stage_handle = mask_word(r + 12);
        dev_.d.set_texture(n, stage_handle);
        std::uint32_t width = 0, height = 0;
        texture_size(stage_handle, 0x42A8C7, width, height);
        Stage& st = stages[n];
        // Kept per stage because each texture in the chain can have its own size.
        st.du = X87((half_texel / X87(static_cast<double>(width))).stored());
        st.dv = X87((half_texel / X87(static_cast<double>(height))).stored());
        if (n == 0) {
            for (std::uint32_t k = 0; k < 4; ++k) {
                st.u[k] = mask_real(r + 132 + 8 * Slot[k]);
                st.v[k] = mask_real(r + 136 + 8 * Slot[k]);
            }
        } else {
            // Texture units per unit of the mask's local x: if u goes from 0 to 1 while x goes
            // from 0 to 64, su is 1/64. sv is the same for y.
            const X87 su = (X87(mask_real(r + 140)) - X87(mask_real(r + 156))) /
                           (X87(mask_real(r + 108)) - X87(mask_real(r + 84)));
            const X87 sv = (X87(mask_real(r + 144)) - X87(mask_real(r + 136))) /
                           (X87(mask_real(r + 100)) - X87(mask_real(r + 88)));
            const float su_f = su.stored(), sv_f = sv.stored();
            driving::PcMatrix16 inverse{};
            // The inverse takes the quad's corners back into the mask's local space; a matrix
            // without an inverse cannot be used and faults.
            if (!driving::pc_d3dx_matrix_inverse(inverse, mask_matrix(r))) throw Fault{0x42A976, r};
            const float u_base = mask_real(r + 156), v_base = mask_real(r + 136);
            for (std::uint32_t k = 0; k < 4; ++k) {
                const driving::PcVec4 l =
                    pc_d3dx_vec4_transform({corners[k][0], corners[k][1], corners[k][2], 1.0f}, inverse);
                // The base coordinate belongs to local position 0. With base 0 and su = 1/64, a
                // corner at local x = 16 gets u = 0.25.
                st.u[k] = (X87(u_base) + X87(su_f) * X87(l[0])).stored();
                st.v[k] = (X87(v_base) + X87(sv_f) * X87(l[1])).stored();
            }
        }
        // The vertex colour is the bitwise AND along the chain, so 0xFFFFFFFF with 0x80FFFFFF
        // gives 0x80FFFFFF. The first pass combines the record with itself and changes nothing.
        colour &= mask_word(r + 4);
        // The word at +180 links to the next mask; zero ends the chain.
        r = mask_word(r + 180);
    }

    if (flags & (kClampA | kClampB)) {
        dev_.clamp_all();
    } else {
        dev_.address(mask_word(record + 172), mask_word(record + 176));
    }
    std::array<std::uint32_t, 20>& saved = s_.flush_work.saved;
    if (flags & kBorderMask) {
        for (std::uint32_t k = 0; k < kBorderStates.size(); ++k) {
            const BorderState& b = kBorderStates[k];
            if (b.kind == 0) {
                // Saved before it is overwritten. The loop after the draw uses the same table and
                // slots to put everything back.
                saved[kSaveBorder0 + k] = dev_.d.get_sampler_state(b.unit, b.type);
                dev_.ss(b.unit, b.type, b.value);
            } else {
                saved[kSaveBorder0 + k] = dev_.d.get_texture_stage_state(b.unit, b.type);
                dev_.tss(b.unit, b.type, b.value);
            }
        }
    }
    // A masked quad with no mask linked to it has n = 1 and draws nothing, though the states
    // around it are still set and restored.
    if (n >= 2) {
        // x, y, z, rhw, colour, then a (u, v) pair per stage: at most 52 bytes.
        std::array<std::uint8_t, 4 * 52> bytes{};
        // Two stages give 36 bytes per vertex and four give 52, which is what the buffer above is
        // sized for.
        const std::uint32_t stride = 20 + 8 * n;
        const X87 kx(s_.flush_scale_x), ky(s_.flush_scale_y), bias(0.5f);
        for (std::uint32_t k = 0; k < 4; ++k) {
            std::uint8_t* p = bytes.data() + stride * k;
            // The half pixel is added before scaling here, unlike in draw_42a3a0: 10 at scale 2
            // gives 21, not 20.5. At scale 1 both agree.
            const float position[4] = {((X87(corners[k][0]) + bias) * kx).stored(),
                                       ((X87(corners[k][1]) + bias) * ky).stored(), corners[k][2], 1.0f};
            std::memcpy(p, position, 16);
            std::memcpy(p + 16, &colour, 4);
            for (std::uint32_t t = 0; t < n; ++t) {
                const Stage& st = stages[t];
                // Vertices 0 and 1 shift by plus du and 2 and 3 by minus du; odd vertices shift by
                // plus dv and even ones by minus dv.
                const float pair[2] = {(X87(st.u[k]) + (k < 2 ? st.du : -st.du)).stored(),
                                       (X87(st.v[k]) + ((k & 1) ? st.dv : -st.dv)).stored()};
                std::memcpy(p + 20 + 8 * t, pair, 8);
            }
        }
        for (std::uint32_t t = 1; t < n; ++t) {
            // Each extra stage must read its own coordinate set, since the masks have different
            // mappings. Stage 0 is left as it is.
            saved[Tci[t - 1]] = dev_.d.get_texture_stage_state(t, kTexCoordIndex);
            dev_.tss(t, kTexCoordIndex, t);
        }
        dev_.d.set_vertex_shader(0);
        // Adds one coordinate set per extra stage: 0x244 for two stages, 0x444 for four. It has to
        // agree with the stride above.
        dev_.d.set_fvf(kScreenFvf + 0x100 * (n - 1));
        dev_.d.draw_primitive_up(kStrip, 2, bytes.data(), stride);
        ++s_.draws;
        ++s_.strips;
        for (std::uint32_t t = 1; t < n; ++t) dev_.tss(t, kTexCoordIndex, saved[Tci[t - 1]]);
    }
    if (flags & kBorderMask) {
        for (std::uint32_t k = 0; k < kBorderStates.size(); ++k) {
            const BorderState& b = kBorderStates[k];
            if (b.kind == 0) {
                dev_.ss(b.unit, b.type, saved[kSaveBorder0 + k]);
            } else {
                dev_.tss(b.unit, b.type, saved[kSaveBorder0 + k]);
            }
        }
    }
    // Unbinds the n stages that were filled, so a later single-texture draw does not pick up a
    // mask.
    for (std::uint32_t t = 0; t < n; ++t) dev_.d.set_texture(t, 0);
    ctx_.x86 = previous_x86;
}

}  // namespace

void pc_2d_flush_42d710(PcSprite2dState& state, PcFlushContext& context, PcD3DXSprite* sprite, std::uint32_t first,
                        std::uint32_t last, std::uint32_t mode) {
    // An empty range or a missing device leaves all states untouched.
    if (first >= last || context.device == nullptr) return;
    FlushRun run(state, *context.device, sprite);
    for (std::uint32_t i = first; i < last; ++i) {
        run.list(i, context, mode);
        // Every list from 21 up is the same states-only pass.
        if (i >= kListsDrawn) break;
    }
}

}  // namespace velora::platform
