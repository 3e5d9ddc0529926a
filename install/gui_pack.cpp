/*
 * Turns the bytes of a GUI pack into checked atlases plus an animation body, then flattens a scene
 * of that body into a list of textured quads. A parse checks the header and CRC, then the scene
 * pointer table and the texture records, and last walks each scene twice as a trial before the
 * caller's pack is replaced. Drawing follows the same path: the scene header is located first,
 * then a recursive walk goes from the root component through its layers, carrying transform,
 * visibility and opacity down to the footage that yields a quad. Offsets inside the animation are
 * relative to its first byte and are tested before they are read. Both the unanimated pose and a
 * given frame come from this one walk, told apart by a flag.
 */
#include "install/gui_pack.h"

#include <cmath>
#include <cstring>
#include <unordered_set>
#include <utility>

#include "install/exe_packs.h"
#include "install/sprani_math.h"
#include "install/pack_bytes.h"

namespace velora::platform {

namespace {

using pack_bytes::kComponentSize;
using pack_bytes::kFootageSize;
using pack_bytes::kFrameSize;
using pack_bytes::kLayerSize;
constexpr std::uint32_t kMaxComponents = 1024;
constexpr std::uint32_t kMaxFootage = 4096;
constexpr std::uint32_t kMaxLayers = 4096;
constexpr std::uint32_t kMaxKeys = 1024;
// Bounds texture sides, footage sides and crop edges alike.
constexpr std::uint32_t kMaxAtlasSide = 2048;
// Largest magnitude accepted for a layer's anchor, position, scale and rotation, checked after
// keyframes have been applied.
constexpr double kPoseLimit = 100000.0;

using velora::platform::pack_bytes::fail;

using velora::platform::pack_bytes::le32;

// A read-only view of the animation body; every read is checked by `fits`
// before it is made.
struct GuiBody {
    // Borrowed from the pack's animation vector, so a body must not be used after that vector is
    // changed or destroyed.
    const std::uint8_t* data;
    std::uint64_t size;

    // Tests the offset first so that the subtraction cannot wrap, which offset + length could.
    // With size 100, offset 90 leaves 10 bytes, so length 10 passes and 11 fails.
    bool fits(std::uint64_t offset, std::uint64_t length) const { return offset <= size && size - offset >= length; }
    std::uint32_t u32(std::uint64_t offset) const { return le32(data + offset); }
    std::uint16_t u16(std::uint64_t offset) const {
        return static_cast<std::uint16_t>(data[offset] | data[offset + 1] << 8);
    }
    std::int16_t i16(std::uint64_t offset) const { return static_cast<std::int16_t>(u16(offset)); }
    float f32(std::uint64_t offset) const {
        const std::uint32_t bits = u32(offset);
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
};

// Where one scene's component and footage tables lie in the animation body. The walk uses these
// ranges to decide whether a layer's source is a component or footage.
struct SceneLayout {
    std::uint64_t components = 0;  // table offset
    std::uint32_t component_count = 0;
    std::uint64_t footage = 0;
    std::uint32_t footage_count = 0;
    GameUiScene header;
};

// One 32-bit offset per scene plus a closing zero word: 108 scenes give 436 bytes. Keyframe
// pointers below this size are refused because they would land in the table itself.
std::uint64_t pointer_table_size(const GameUiPack& pack) { return 4ull * pack.scene_count + 4; }

// Follows the scene's pointer to a 20-byte header and checks both tables against the body before
// filling the layout, so a false return leaves the layout untouched. A scene needs at least one
// component, since the last one serves as the root, but it may have no footage.
bool scene_layout(const GameUiPack& pack, std::uint32_t index, SceneLayout& layout) {
    const GuiBody body{pack.animation.data(), pack.animation.size()};
    if (index >= pack.scene_count || !body.fits(0, pointer_table_size(pack))) return false;
    const std::uint64_t at = body.u32(4ull * index);
    if (!body.fits(at, 20)) return false;
    const std::uint32_t components = body.u32(at);
    const std::uint32_t component_table = body.u32(at + 4);
    const std::uint32_t footage = body.u32(at + 8);
    const std::uint32_t footage_table = body.u32(at + 12);
    const std::uint32_t size_word = body.u32(at + 16);
    if (components < 1 || components > kMaxComponents || footage > kMaxFootage) return false;
    if (!body.fits(component_table, kComponentSize * components) || !body.fits(footage_table, kFootageSize * footage))
        return false;
    // Width sits in the low half and height in the high half: 0x02D00500 gives 1280 by 720.
    const std::uint32_t width = size_word & 0xFFFF;
    const std::uint32_t height = size_word >> 16;
    if (width == 0 || height == 0) return false;
    layout.components = component_table;
    layout.component_count = components;
    layout.footage = footage_table;
    layout.footage_count = footage;
    layout.header = GameUiScene{width, height, components, footage};
    return true;
}

using sprani::Affine;

struct Pose {
    double anchor_x, anchor_y, position_x, position_y, scale_x, scale_y, rotation, opacity;
};

// Depth-first walk of one scene for one frame. It keeps references to the pack, the layout and the
// output list, so these must outlive it. The budget and the set of checked tables accumulate over
// the run, so each walk needs a fresh object.
class SceneWalk {
public:
    SceneWalk(const GameUiPack& pack, const SceneLayout& layout, bool animated, float frame,
              std::vector<GameUiDraw>& draws, std::string* error)
        : pack_(pack), body_{pack.animation.data(), pack.animation.size()}, layout_(layout), animated_(animated),
          frame_(frame), draws_(draws), error_(error) {}

    bool run() {
        // The last record of the component table is the root. The subtraction is sound because
        // scene_layout refuses a count of zero.
        const std::uint64_t root = layout_.components + kComponentSize * (layout_.component_count - 1);
        return walk(root, Affine{}, 0, true, 1.0);
    }

private:
    // Handles one component and recurses through layer() for nested ones. The depth test comes
    // before path_ is touched, because path_ has exactly kGameUiMaxDepth + 1 slots.
    bool walk(std::uint64_t offset, const Affine& parent, std::uint32_t depth, bool visible, double opacity) {
        if (depth > kGameUiMaxDepth || !component_record(offset)) {
            fail(error_, "GAME component reference/depth invalid");
            return false;
        }
        // Only ancestors are compared, so a component may be used by several layers side by side,
        // but not inside itself.
        for (std::uint32_t i = 0; i < depth; ++i) {
            if (path_[i] == offset) {
                fail(error_, "GAME component graph has a cycle");
                return false;
            }
        }
        path_[depth] = offset;
        const std::uint32_t layer_count = body_.u32(offset + 28);
        const std::uint64_t layers = body_.u32(offset + 32);
        if (layer_count > kMaxLayers || !body_.fits(layers, kLayerSize * layer_count)) {
            fail(error_, "GAME layer table outside animation");
            return false;
        }
        // Layers are visited from last to first, so the draws of the first layer end up last in
        // the list. Counting down with n-- > 0 also copes with a count of zero, where the loop
        // body is never entered.
        for (std::uint32_t n = layer_count; n-- > 0;) {
            // Shared components make the walk a tree over a graph; past the
            // budget the graph counts as one this walk refuses.
            if (!spend(1)) {
                fail(error_, "GAME component graph has a cycle");
                return false;
            }
            if (!layer(layers + kLayerSize * n, parent, depth, visible, opacity)) return false;
        }
        return true;
    }

    // Charges work to the walk's budget and refuses the charge that would exceed it. As spent_
    // never passes the budget, the subtraction cannot wrap.
    bool spend(std::uint64_t units) {
        if (units > kSceneWalkBudget - spent_) return false;
        spent_ += units;
        return true;
    }

    // True only for an offset that is the exact start of a record in this scene's component table;
    // a pointer into the middle of a record fails the remainder test. The lower bound is tested
    // first so that the unsigned difference cannot wrap.
    bool component_record(std::uint64_t offset) const {
        if (offset < layout_.components) return false;
        const std::uint64_t rel = offset - layout_.components;
        return rel % kComponentSize == 0 && rel / kComponentSize < layout_.component_count &&
               body_.fits(offset, kComponentSize);
    }
    bool footage_record(std::uint64_t offset) const {
        if (offset < layout_.footage) return false;
        const std::uint64_t rel = offset - layout_.footage;
        return rel % kFootageSize == 0 && rel / kFootageSize < layout_.footage_count &&
               body_.fits(offset, kFootageSize);
    }

    // Evaluates one keyframed channel at frame_. The table holds a 32-bit key count, two shift
    // bytes and then 8-byte keys: an unsigned time, the value, the incoming tangent and the
    // outgoing tangent, 16 bits each. Frames outside the keys hold the first or last value; in
    // between, a cubic Hermite curve is used. The caller's value changes only on success.
    bool keyframe_value(std::uint64_t table, double& value) {
        if (table < pointer_table_size(pack_) || !body_.fits(table, 6)) {
            fail(error_, "GAME keyframe pointer outside animation");
            return false;
        }
        const std::uint32_t count = body_.u32(table);
        if (count < 1 || count > kMaxKeys || !body_.fits(table + 6, 8ull * count)) {
            fail(error_, "GAME keyframe table outside animation");
            return false;
        }
        const int shift_a = body_.data[table + 4];
        const int shift_b = body_.data[table + 5];
        if (shift_a > 16 || shift_b > 16) {
            fail(error_, "GAME keyframe tangent scale invalid");
            return false;
        }
        const std::uint64_t keys = table + 6;
        // Layers may share a table: its keys are scanned once per walk.
        if (checked_tables_.insert(table).second) {
            // Scanning costs one unit per sixteen keys, so 1024 keys cost 64 and fewer than 16
            // cost nothing.
            if (!spend(count / 16)) {
                fail(error_, "GAME component graph has a cycle");
                return false;
            }
            for (std::uint32_t k = 1; k < count; ++k) {
                // Strictly increasing times are what the binary search below relies on, and they
                // keep the key distance d at 1 or more, so the division cannot be by zero.
                if (body_.u16(keys + 8ull * k) <= body_.u16(keys + 8ull * (k - 1))) {
                    fail(error_, "GAME keyframe times are not increasing");
                    return false;
                }
            }
        }
        auto time = [&](std::uint32_t k) { return static_cast<double>(body_.u16(keys + 8ull * k)); };
        // Fields are signed 8.8 fixed point, so a raw 384 reads as 1.5. Field 1 is the value, 2
        // the incoming tangent and 3 the outgoing one.
        auto fixed = [&](std::uint32_t k, int field) { return body_.i16(keys + 8ull * k + 2 * field) / 256.0; };
        // The shift bytes scale tangents by a power of two: with shifts 3 and 1, a stored 1.5
        // becomes 6. Both are at most 16, so the exponent stays within -16 to 16.
        auto tangent = [&](std::uint32_t k, int field) { return std::ldexp(fixed(k, field), shift_a - shift_b); };
        const double f = frame_;
        // A table with a single key is always settled by this test or the next one, so the search
        // below has at least two keys.
        if (f <= time(0)) {
            value = fixed(0, 1);
            return true;
        }
        if (f > time(count - 1)) {
            value = fixed(count - 1, 1);
            return true;
        }
        // The first key at or after f: times increase strictly.
        std::uint32_t lo = 1, hi = count - 1;
        // Here f lies after the first key and no later than the last, so a match exists. With keys
        // at 0, 10, 20 and 30 and f = 15, the range 1 to 3 shrinks to 1 to 2 and then to 2, giving
        // k = 2, p = 1, d = 10 and u = 0.5.
        while (lo < hi) {
            const std::uint32_t mid = lo + (hi - lo) / 2;
            if (time(mid) < f) {
                lo = mid + 1;
            } else {
                hi = mid;
            }
        }
        const std::uint32_t k = lo;
        const std::uint32_t p = k - 1;
        const double d = time(k) - time(p);
        const double u = (f - time(p)) / d;
        const double u2 = u * u;
        const double u3 = u2 * u;
        // Tangents are per frame, hence the factor d. At u = 0.5 both values weigh 0.5 and the
        // tangent terms 0.125 and -0.125, so values 20 and 40 with zero tangents give 30. At u = 1
        // the result is exactly the value of key k.
        value = fixed(p, 1) * (2 * u3 - 3 * u2 + 1) + fixed(k, 1) * (3 * u2 - 2 * u3) +
                tangent(p, 3) * d * (u3 - 2 * u2 + u) + tangent(k, 2) * d * (u3 - u2);
        return true;
    }

    // Resolves one layer: reads its pose, overlays keyframes when animated, combines it with the
    // parent's state, then either descends into a component or appends a quad for footage. Hidden
    // layers are still processed, so the number and order of draws do not depend on the frame.
    bool layer(std::uint64_t at, const Affine& parent, std::uint32_t depth, bool parent_visible,
               double parent_opacity) {
        const std::uint32_t window = body_.u32(at);
        // Both ends of the frame window are signed 16-bit numbers: 0x001EFFFE means frames -2 to
        // 30.
        const auto start = static_cast<std::int16_t>(window & 0xFFFF);
        const auto end = static_cast<std::int16_t>(window >> 16);
        Pose pose{body_.f32(at + 16), body_.f32(at + 20), body_.f32(at + 24), body_.f32(at + 28),
                  body_.f32(at + 32), body_.f32(at + 36), body_.f32(at + 40), body_.f32(at + 44)};
        // The order matches the six table pointers at offset 48 of the layer record. The anchor
        // has no channel and keeps its stored value.
        double* channels[6] = {&pose.position_x, &pose.position_y, &pose.scale_x,
                               &pose.scale_y,    &pose.rotation,   &pose.opacity};
        bool keyed = false;
        for (int c = 0; c < 6; ++c) {
            const std::uint64_t table = body_.u32(at + 48 + 4 * c);
            // Noted in the unanimated walk too, where an out-of-range pointer is merely ignored.
            // In the animated walk a nonzero pointer must lead to a valid table or the scene
            // fails; zero means the stored pose value stays.
            if (table >= pointer_table_size(pack_) && table < body_.size) keyed = true;
            if (animated_ && table != 0 && !keyframe_value(table, *channels[c])) return false;
        }
        // Runs after the keyframes, so interpolated values are covered as well. Opacity is left
        // out because it is clamped further down and ignored in the unanimated walk.
        for (double v : {pose.anchor_x, pose.anchor_y, pose.position_x, pose.position_y, pose.scale_x, pose.scale_y,
                         pose.rotation}) {
            if (!std::isfinite(v) || std::fabs(v) > kPoseLimit) {
                fail(error_, "GAME layer has nonfinite/out-of-range base pose");
                return false;
            }
        }
        const Affine child = sprani::compose_layer(parent, pose.anchor_x, pose.anchor_y, pose.position_x,
                                                   pose.position_y, pose.scale_x, pose.scale_y, pose.rotation);

        bool layer_visible = true;
        double layer_opacity = 1.0;
        if (animated_) {
            const double f = frame_;
            // Both ends are inclusive: a layer with window 10 to 20 still shows at frame 20 but
            // not at 20.5.
            layer_visible = start <= f && end >= f;
            const double o = pose.opacity / 100.0;
            // Opacity is stored in percent, so 50 becomes 0.5. NaN has to be caught explicitly, as
            // it fails both comparisons and would otherwise pass through and spread to the
            // children.
            layer_opacity = std::isnan(o) ? 0.0 : o < 0.0 ? 0.0 : o > 1.0 ? 1.0 : o;
        }
        // A child can neither be visible under a hidden parent nor be more opaque than its parent.
        const bool visible = parent_visible && layer_visible;
        const double opacity = parent_opacity * layer_opacity;

        const std::uint64_t source = body_.u32(at + 8);
        // The component test comes first and ends the layer here; only a source that is no
        // component record is tried as footage.
        if (component_record(source)) return walk(source, child, depth + 1, visible, opacity);
        if (!footage_record(source)) {
            fail(error_, "GAME layer source is neither component nor footage");
            return false;
        }
        const std::uint32_t width = body_.u32(source);
        const std::uint32_t height = body_.u32(source + 4);
        const std::uint32_t frames = body_.u32(source + 12);
        const std::uint64_t frame_table = body_.u32(source + 16);
        if (width < 1 || width > kMaxAtlasSide || height < 1 || height > kMaxAtlasSide || frames > 1 ||
            !body_.fits(frame_table, kFrameSize * frames)) {
            fail(error_, "GAME footage frame layout invalid");
            return false;
        }
        // Footage without a frame is valid and simply adds no draw.
        if (frames == 0) return true;
        const std::uint32_t atlas = body_.u32(frame_table);
        if (atlas >= pack_.textures.size()) {
            fail(error_, "GAME footage references missing atlas");
            return false;
        }
        std::int32_t crop[4];
        for (int i = 0; i < 4; ++i) {
            const double v = body_.f32(frame_table + 4 + 4 * i);
            // Crop edges are stored as floats but must be whole pixels within 0.01: 63.995 is
            // taken as 64, while 63.5 is refused. The range test comes before the cast, which
            // would be undefined for NaN or huge values.
            if (!std::isfinite(v) || v < 0.0 || v > kMaxAtlasSide || std::fabs(v - std::round(v)) > 0.01) {
                fail(error_, "GAME footage crop is not integral/in bounds");
                return false;
            }
            crop[i] = static_cast<std::int32_t>(std::round(v));
        }
        const GameUiTexture& texture = pack_.textures[atlas];
        // The crop must have a positive area, and its far edges may equal the texture size. The
        // casts to unsigned are harmless because negative edges were refused above.
        if (crop[0] >= crop[2] || crop[1] >= crop[3] || static_cast<std::uint32_t>(crop[2]) > texture.width ||
            static_cast<std::uint32_t>(crop[3]) > texture.height) {
            fail(error_, "GAME footage crop outside atlas");
            return false;
        }
        if (draws_.size() >= kGameUiMaxDraws) {
            fail(error_, "GAME scene exceeds draw cap");
            return false;
        }
        GameUiDraw draw;
        draw.atlas = atlas;
        draw.x0 = crop[0];
        draw.y0 = crop[1];
        draw.x1 = crop[2];
        draw.y1 = crop[3];
        // The quad takes its size from the footage record, not from the crop, which only selects
        // the texture area.
        sprani::footage_corners(child, width, height, draw.corners.data());
        draw.start_frame = start;
        draw.end_frame = end;
        draw.keyed = keyed ? 1 : 0;
        if (animated_) {
            // Draws below 5 percent are flagged invisible but keep their opacity: two nested
            // layers at 0.2 give 0.04 and so visible 0.
            draw.visible = visible && opacity >= 0.05 ? 1 : 0;
            draw.opacity = static_cast<float>(opacity);
        } else {
            draw.visible = 1;
            draw.opacity = 1.0f;
        }
        draws_.push_back(draw);
        return true;
    }

    const GameUiPack& pack_;
    GuiBody body_;
    const SceneLayout& layout_;
    bool animated_;
    float frame_;
    std::vector<GameUiDraw>& draws_;
    std::string* error_;
    // Offsets of the components from the root down to the current one; entries beyond the current
    // depth are leftovers from earlier branches and are not compared.
    std::uint64_t path_[kGameUiMaxDepth + 1] = {};
    std::uint64_t spent_ = 0;
    std::unordered_set<std::uint64_t> checked_tables_;
};

// Shared by the base pose and the frame query. The list is cleared first, and a walk that fails
// midway can leave draws in it, so callers must use it only after a true return.
bool game_ui_scene_draws_impl(const GameUiPack& pack, std::uint32_t index, float frame, bool animated,
                              std::vector<GameUiDraw>& draws, std::string* error) {
    draws.clear();
    if (error) error->clear();
    // A NaN frame would fail the comparisons in the key lookup and the layer window, so it is
    // stopped before the walk.
    if (animated && !std::isfinite(frame)) {
        fail(error, "GAME animation frame is not finite");
        return false;
    }
    SceneLayout layout;
    if (!scene_layout(pack, index, layout)) {
        fail(error, "GAME scene header outside animation table");
        return false;
    }
    return SceneWalk(pack, layout, animated, animated ? frame : 0.0f, draws, error).run();
}

// Validates a whole pack against the expected texture and scene counts and builds it in a local
// object; the caller's pack is replaced only at the very end.
bool parse_ui_pack(const std::uint8_t* data, std::uint64_t size, std::uint32_t texture_count,
                   std::uint32_t scene_count, GameUiPack& pack, std::string* error) {
    if (error) error->clear();
    static const char kTag[8] = {'V', 'L', 'R', 'G', 'U', 'I', '1', '\0'};
    // The minimum of 64 bytes must be settled before the header words are read.
    if (data == nullptr || size < 64 || size > kGameUiPackLimit || std::memcmp(data, kTag, 8) != 0) {
        fail(error, "GAME UI pack magic/size mismatch");
        return false;
    }
    auto word = [&](std::uint64_t offset) { return le32(data + offset); };
    // A 64-byte header is followed by 24 bytes per texture: 7 textures put the animation at 232,
    // and 11 put it at 328.
    const std::uint64_t animation_offset = 64ull + 24ull * texture_count;
    const std::uint64_t animation_size = word(28);
    // The conditions stop at the first mismatch, so the checksum over the bytes after the header
    // is computed only once the cheaper checks pass.
    const bool header_ok =
        word(8) == 1 && word(12) == 64 && word(16) == texture_count && word(20) == scene_count &&
        word(24) == animation_offset && animation_size >= 4ull * scene_count + 4 && animation_size <= kGameUiPackLimit &&
        animation_offset + animation_size <= size && word(32) == 64 &&
        word(36) == animation_offset + animation_size && word(40) == size && word(44) >= 1000 &&
        word(48) == animation_size + 4 && word(52) == 24 && word(56) == 0 &&
        pack_crc32(data + 64, size - 64) == word(60);
    if (!header_ok) {
        fail(error, "GAME UI pack header/CRC mismatch");
        return false;
    }
    const std::uint8_t* animation = data + animation_offset;
    const std::uint64_t table = 4ull * scene_count + 4;
    // The first scene must begin right after the pointer table and the closing word must be zero.
    // Reading both is covered by the minimum animation size checked in the header.
    if (le32(animation) != table || le32(animation + 4ull * scene_count) != 0) {
        fail(error, "GAME UI animation pointer table mismatch");
        return false;
    }
    GameUiPack fresh;
    fresh.scene_count = scene_count;
    fresh.animation.assign(animation, animation + animation_size);
    std::uint64_t running = animation_offset + animation_size;
    for (std::uint32_t i = 0; i < texture_count; ++i) {
        const std::uint64_t r = 64ull + 24ull * i;
        const std::uint32_t width = word(r + 4), height = word(r + 8), format = word(r + 12);
        const std::uint64_t offset = word(r + 16), bytes = word(r + 20);
        // Texture data must follow the animation in record order without gaps or overlap. Since
        // running never exceeds size, the equality test before the subtraction keeps size - offset
        // from wrapping.
        if (word(r) != i || width < 1 || width > kMaxAtlasSide || height < 1 || height > kMaxAtlasSide ||
            format < 1 || format > 3 || offset != running || bytes > size - offset) {
            fail(error, "GAME UI texture record mismatch");
            return false;
        }
        if (bytes != dxt_top_level_bytes(width, height, format)) {
            fail(error, "GAME UI DDS byte count mismatch");
            return false;
        }
        GameUiTexture texture;
        texture.width = width;
        texture.height = height;
        texture.format = format;
        texture.blocks.assign(data + offset, data + offset + bytes);
        fresh.textures.push_back(std::move(texture));
        running += bytes;
    }
    // Together with the gapless offsets, this means the header, records, animation and textures
    // account for the whole pack.
    if (running != size) {
        fail(error, "GAME UI pack trailing data");
        return false;
    }
    std::vector<GameUiDraw> draws;
    // The textures must already be in place, since the walks check atlas indices and crops against
    // them. The base walk skips keyframe tables, so frame 0 is walked as well to check their
    // bounds and key order. Another frame can still fail later, for example when an interpolated
    // pose leaves its range.
    for (std::uint32_t s = 0; s < scene_count; ++s) {
        GameUiScene scene;
        if (!game_ui_scene(fresh, s, scene)) {
            fail(error, "GAME UI scene structure mismatch");
            return false;
        }
        if (!game_ui_scene_base_draws(fresh, s, draws, error)) return false;
        if (!game_ui_scene_frame_draws(fresh, s, 0.0f, draws, error)) return false;
    }
    pack = std::move(fresh);
    return true;
}

// The size bound is the one parse_ui_pack applies again to the bytes in memory.
const PackFileRule kGuiFileRule{0,
                                kGameUiPackLimit,
                                "null GAME UI pack path",
                                "cannot open GAME UI pack",
                                "cannot size GAME UI pack",
                                "GAME UI pack outside bounds",
                                "GAME UI pack read mismatch"};

}  // namespace

// Size of one image in 4 by 4 blocks, with partial blocks rounded up and a zero side counted as
// one block. A 130 by 64 image has 33 by 16 blocks, which is 4224 bytes in format 1 at 8 bytes per
// block and 8448 in the other formats at 16.
std::uint64_t dxt_top_level_bytes(std::uint64_t width, std::uint64_t height, std::uint32_t format) {
    const std::uint64_t bw = width == 0 ? 1 : (width + 3) / 4;
    const std::uint64_t bh = height == 0 ? 1 : (height + 3) / 4;
    const std::uint64_t blocks = bw * bh;  // at most 2^60
    const std::uint64_t block = format == 1 ? 8 : 16;
    // Saturates where the true size would not fit: no file holds that much.
    return blocks > UINT64_MAX / block ? UINT64_MAX : blocks * block;
}

// Reports the scene's size and table counts without walking its layers; on failure the output is
// left as it was.
bool game_ui_scene(const GameUiPack& pack, std::uint32_t index, GameUiScene& scene) {
    SceneLayout layout;
    if (!scene_layout(pack, index, layout)) return false;
    scene = layout.header;
    return true;
}

// Returns the stored pose with keyframes, frame windows and opacity ignored, so each draw is
// marked visible at opacity 1.
bool game_ui_scene_base_draws(const GameUiPack& pack, std::uint32_t index, std::vector<GameUiDraw>& draws,
                              std::string* error) {
    return game_ui_scene_draws_impl(pack, index, 0.0f, false, draws, error);
}

// Evaluates the scene at a frame that may be fractional or negative but must be finite. Quads
// hidden at that frame stay in the list with visible set to 0.
bool game_ui_scene_frame_draws(const GameUiPack& pack, std::uint32_t index, float frame,
                               std::vector<GameUiDraw>& draws, std::string* error) {
    return game_ui_scene_draws_impl(pack, index, frame, true, draws, error);
}

// Accepts only packs with 7 textures and 108 scenes; other counts in the header are an error.
bool parse_game_ui_pack(const std::uint8_t* data, std::uint64_t size, GameUiPack& pack, std::string* error) {
    return parse_ui_pack(data, size, 7, 108, pack, error);
}

// Same format as the GAME pack, but with 11 textures and 319 scenes, so neither parser accepts the
// other's pack.
bool parse_shared_ui_pack(const std::uint8_t* data, std::uint64_t size, GameUiPack& pack, std::string* error) {
    return parse_ui_pack(data, size, 11, 319, pack, error);
}

// The file bytes are needed only during the parse, because the pack receives its own copies of the
// animation and texture data.
bool load_game_ui_pack_file(const char* path, GameUiPack& pack, std::string* error) {
    std::vector<std::uint8_t> bytes;
    if (!read_pack_file(path, kGuiFileRule, bytes, error)) return false;
    return parse_game_ui_pack(bytes.data(), bytes.size(), pack, error);
}

bool load_shared_ui_pack_file(const char* path, GameUiPack& pack, std::string* error) {
    std::vector<std::uint8_t> bytes;
    if (!read_pack_file(path, kGuiFileRule, bytes, error)) return false;
    return parse_shared_ui_pack(bytes.data(), bytes.size(), pack, error);
}

}  // namespace velora::platform
