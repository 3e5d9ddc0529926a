/*
 * Flattens SprAni animations into a pack of scenes and textured quads, and splits texture files
 * into their DDS pages. scan_dds cuts out the pages, decode_frontend_scenes walks each scene's
 * component tree into a flat draw list, and build_frontend lays out pages, scenes, draws and a
 * copy of the animation at offsets worked out before anything is written. The two start-loading
 * builders differ only in where their sources come from. load_retail_sprani takes another path: it
 * keeps the animation whole and only checks that its last scene opens.
 */
#include "install/frontend_packs.h"
#include "install/xst_pack.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <utility>

#include "install/exe_packs.h"
#include "install/pack_bytes.h"
#include "install/sprani_math.h"

namespace velora::platform {

namespace {

using velora::platform::pack_bytes::fail;
using velora::platform::pack_bytes::le32;
using velora::platform::pack_bytes::lef;
using velora::platform::pack_bytes::put32;
using velora::platform::pack_bytes::putf;

using pack_bytes::kComponentSize;
using pack_bytes::kFootageSize;
using pack_bytes::kFrameSize;
using pack_bytes::kLayerSize;
constexpr std::uint32_t kMaxSceneSide = 4096;
constexpr double kMaxCrop = 4096.0;
constexpr std::uint64_t kLdpHeaderSize = 224;

// One flattened quad and one flattened scene.
struct FDraw {
    std::uint32_t texture = 0;
    std::int32_t crop[4] = {};
    float corners[8] = {};
};
struct FScene {
    std::uint32_t id = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<FDraw> draws;
};

// The animation bytes behind the 4-byte length word, which is where the file's offsets count from.
// The readers do no range check, so an offset has to pass fits() first or be covered by an earlier
// check of its table.
struct Body {
    const std::uint8_t* data;
    std::uint64_t size;

    bool fits(std::uint64_t offset, std::uint64_t length) const { return offset <= size && size - offset >= length; }
    std::uint32_t u32(std::uint64_t offset) const { return le32(data + offset); }
    float f32(std::uint64_t offset) const { return lef(data + offset); }
};

// Flattens the scenes named by `ids`. The per-component step is a recursive
// function object; the walk's total work is bounded as well as its depth,
// since components shared by several layers would otherwise multiply.
bool decode_frontend_scenes(const Body& body, std::uint32_t pointer_table, const std::vector<std::uint32_t>& ids,
                            std::vector<FScene>& scenes, std::string* error) {
    // The last slot is the zero terminator, not a scene: a 40-byte table holds nine scenes.
    const std::uint32_t pointer_count = pointer_table / 4 - 1;
    for (std::uint32_t id : ids) {
        const std::uint32_t index = id & 0xFFFF;
        if (index >= pointer_count) {
            fail(error, "SprAni scene token out of range");
            return false;
        }
        const std::uint64_t header = body.u32(4ull * index);
        if (!body.fits(header, 20)) {
            fail(error, "SprAni scene pointer out of range");
            return false;
        }
        const std::uint32_t component_count = body.u32(header);
        const std::uint64_t components = body.u32(header + 4);
        const std::uint32_t footage_count = body.u32(header + 8);
        const std::uint64_t footage = body.u32(header + 12);
        const std::uint32_t size_word = body.u32(header + 16);
        // Both sides share one word, width low and height high: 0x01E00280 is 640 x 480.
        const std::uint32_t width = size_word & 0xFFFF, height = size_word >> 16;
        if (component_count < 1 || width < 1 || width > kMaxSceneSide || height < 1 || height > kMaxSceneSide ||
            !body.fits(components, kComponentSize * component_count) ||
            !body.fits(footage, kFootageSize * footage_count)) {
            fail(error, "invalid SprAni scene");
            return false;
        }
        FScene scene;
        scene.id = id;
        scene.width = width;
        scene.height = height;
        // True only for the exact start of a record in the table. An offset into the middle of a
        // record would pass a plain range check and be read as shifted fields.
        auto is_record = [&](std::uint64_t offset, std::uint64_t table, std::uint64_t record, std::uint32_t count) {
            if (offset < table) return false;
            const std::uint64_t rel = offset - table;
            return rel % record == 0 && rel / record < count && body.fits(offset, record);
        };
        // Counts the layers visited and starts again for each scene. Depth alone does not limit
        // the work: ten levels of components whose four layers all name the same next component
        // make over a million visits.
        std::uint64_t spent = 0;
        std::function<bool(std::uint64_t, const sprani::Affine&, std::uint32_t)> walk =
            [&](std::uint64_t offset, const sprani::Affine& parent, std::uint32_t depth) -> bool {
            if (depth > kSprAniMaxDepth || !is_record(offset, components, kComponentSize, component_count)) {
                fail(error, "SprAni component pointer invalid");
                return false;
            }
            const std::uint32_t layer_count = body.u32(offset + 28);
            const std::uint64_t layers = body.u32(offset + 32);
            if (!body.fits(layers, kLayerSize * layer_count)) {
                fail(error, "SprAni layer table invalid");
                return false;
            }
            // Layers run from last to first, so what layer 0 shows ends up last in the draw list.
            // The test comes before the decrement, which makes an empty table skip the loop
            // instead of wrapping.
            for (std::uint32_t n = layer_count; n-- > 0;) {
                if (++spent > kSceneWalkBudget) {
                    fail(error, "SprAni component pointer invalid");
                    return false;
                }
                const std::uint64_t at = layers + kLayerSize * n;
                const sprani::Affine child =
                    sprani::compose_layer(parent, body.f32(at + 16), body.f32(at + 20), body.f32(at + 24),
                                          body.f32(at + 28), body.f32(at + 32), body.f32(at + 36), body.f32(at + 40));
                const std::uint64_t source = body.u32(at + 8);
                // What a layer shows is decided by which table its source offset falls in, not by
                // a type word. A component is walked one level deeper, footage gives at most one
                // quad, and anything else fails the whole decode.
                if (is_record(source, components, kComponentSize, component_count)) {
                    if (!walk(source, child, depth + 1)) return false;
                    continue;
                }
                if (!is_record(source, footage, kFootageSize, footage_count)) {
                    fail(error, "SprAni layer source invalid");
                    return false;
                }
                const std::uint32_t frames = body.u32(source + 12);
                // Footage without frames draws nothing and is not an error. Otherwise only the
                // first frame is used, so the flattened scene holds no frame sequence.
                if (frames == 0) continue;
                const std::uint64_t frame = body.u32(source + 16);
                if (!body.fits(frame, kFrameSize)) {
                    fail(error, "SprAni frame pointer invalid");
                    return false;
                }
                FDraw draw;
                draw.texture = body.u32(frame);
                for (int i = 0; i < 4; ++i) {
                    const double v = body.f32(frame + 4 + 4 * i);
                    // Tested before the conversion because casting NaN or a value too large for
                    // the integer type is undefined. Values within range round to the nearest
                    // whole number, 127.5 to 128.
                    if (!std::isfinite(v) || v < 0.0 || v > kMaxCrop) {
                        fail(error, "SprAni crop invalid");
                        return false;
                    }
                    draw.crop[i] = static_cast<std::int32_t>(std::round(v));
                }
                sprani::footage_corners(child, body.u32(source), body.u32(source + 4), draw.corners);
                scene.draws.push_back(draw);
            }
            return true;
        };
        // The last component is the root of the scene. The count was checked to be at least 1, so
        // the subtraction cannot wrap.
        const std::uint64_t root = components + kComponentSize * (component_count - 1);
        if (!walk(root, sprani::Affine{}, 0)) return false;
        scenes.push_back(std::move(scene));
    }
    return true;
}

bool build_frontend(const StartLoadingSources& sources, std::vector<std::uint8_t>& out, std::string* error) {
    std::vector<DdsEntry> pages;
    if (!scan_dds(sources.texture_pack, kStartLoadingPages, pages, error)) return false;
    const std::vector<std::uint8_t>& animation = sources.animation;
    // The first word must equal the number of bytes behind it. More than 7 bytes are required so
    // that the first word of the body can be read too.
    if (animation.size() <= 7 || le32(animation.data()) != animation.size() - 4) {
        fail(error, "unexpected SprAni animation wrapper");
        return false;
    }
    const Body body{animation.data() + 4, animation.size() - 4};
    // The first pointer does double duty: it is scene 0's header offset and also the size of the
    // pointer table in bytes, terminator included.
    const std::uint32_t table = body.u32(0);
    if (table < 8 || table % 4 != 0 || table > body.size) {
        fail(error, "invalid SprAni scene pointer table");
        return false;
    }
    if (body.u32(table - 4) != 0) {
        fail(error, "SprAni scene terminator mismatch");
        return false;
    }
    std::vector<std::uint32_t> ids;
    for (std::uint32_t k = 0; k < kStartLoadingScenes; ++k) ids.push_back(kStartLoadingFirstScene + k);
    std::vector<FScene> scenes;
    if (!decode_frontend_scenes(body, table, ids, scenes, error)) return false;

    std::vector<std::uint32_t> used;  // page indices in order of first use
    std::uint64_t draw_count = 0;
    for (const FScene& scene : scenes) {
        for (const FDraw& draw : scene.draws) {
            if (draw.texture >= pages.size()) {
                fail(error, "SprAni draw texture outside XST");
                return false;
            }
            bool seen = false;
            for (std::uint32_t u : used) seen = seen || u == draw.texture;
            // Pages keep their original numbers: draws using 5, 2, 5 store pages 5 and 2 in that
            // order, and the draws still say 5 and 2. A reader has to match them through the index
            // word of the texture record, not by position in the table.
            if (!seen) used.push_back(draw.texture);
        }
        draw_count += scene.draws.size();
    }

    // Each part starts where the one before ends. Two pages, three scenes and ten draws put the
    // scene table at 224 + 64 = 288, the draw table at 288 + 72 = 360 and the page data at 360 +
    // 640 = 1000.
    const std::uint64_t texture_table = kLdpHeaderSize;
    const std::uint64_t scene_table = texture_table + 32ull * used.size();
    const std::uint64_t draw_table = scene_table + 24ull * scenes.size();
    const std::uint64_t texture_data = draw_table + 64ull * draw_count;
    std::uint64_t animation_source = texture_data;
    for (std::uint32_t u : used) animation_source += pages[u].data.size();
    const std::uint64_t total = animation_source + body.size;
    if (total > kFrontendPackLimit) {
        fail(error, "generated frontend cache exceeds limit");
        return false;
    }

    std::vector<std::uint8_t> pack(total, 0);
    static const char kTag[8] = {'V', 'L', 'R', 'L', 'D', 'P', '2', '\0'};
    std::memcpy(pack.data(), kTag, 8);
    const std::uint32_t header[] = {
        2,
        static_cast<std::uint32_t>(kLdpHeaderSize),
        static_cast<std::uint32_t>(used.size()),
        32,
        static_cast<std::uint32_t>(scenes.size()),
        24,
        static_cast<std::uint32_t>(draw_count),
        64,
        static_cast<std::uint32_t>(texture_table),
        static_cast<std::uint32_t>(scene_table),
        static_cast<std::uint32_t>(draw_table),
        static_cast<std::uint32_t>(texture_data),
        static_cast<std::uint32_t>(total),
        kStartLoadingPages,
        table / 4 - 1,
        static_cast<std::uint32_t>(sources.texture_stored_size),
        static_cast<std::uint32_t>(sources.texture_pack.size()),
        static_cast<std::uint32_t>(sources.animation_stored_size),
        static_cast<std::uint32_t>(animation.size()),
        static_cast<std::uint32_t>(animation_source),
        static_cast<std::uint32_t>(body.size),
        pack_crc32(body.data, body.size),
    };
    // The 22 words fill bytes 8 to 95; the rest of the 224-byte header stays zero.
    for (std::size_t i = 0; i < sizeof header / sizeof header[0]; ++i) put32(pack, 8 + 4 * i, header[i]);

    std::uint64_t data_at = texture_data;
    for (std::size_t t = 0; t < used.size(); ++t) {
        const DdsEntry& page = pages[used[t]];
        const std::uint64_t r = texture_table + 32 * t;
        put32(pack, r, page.index);
        put32(pack, r + 4, page.width);
        put32(pack, r + 8, page.height);
        put32(pack, r + 12, page.format);
        put32(pack, r + 16, static_cast<std::uint32_t>(data_at));
        put32(pack, r + 20, static_cast<std::uint32_t>(page.data.size()));
        put32(pack, r + 24, pack_crc32(page.data.data(), page.data.size()));
        if (!page.data.empty()) std::memcpy(pack.data() + data_at, page.data.data(), page.data.size());
        data_at += page.data.size();
    }
    // Index of the scene's first draw in the one table that all scenes share. Scenes with 4 and 6
    // draws get 0 and 4, and the next would start at 10.
    std::uint64_t first = 0;
    for (std::size_t s = 0; s < scenes.size(); ++s) {
        const FScene& scene = scenes[s];
        const std::uint64_t r = scene_table + 24 * s;
        put32(pack, r, scene.id);
        put32(pack, r + 4, scene.width);
        put32(pack, r + 8, scene.height);
        put32(pack, r + 12, static_cast<std::uint32_t>(first));
        put32(pack, r + 16, static_cast<std::uint32_t>(scene.draws.size()));
        for (std::size_t d = 0; d < scene.draws.size(); ++d) {
            const FDraw& draw = scene.draws[d];
            const std::uint64_t w = draw_table + 64 * (first + d);
            put32(pack, w, draw.texture);
            for (int i = 0; i < 4; ++i) put32(pack, w + 4 + 4 * i, static_cast<std::uint32_t>(draw.crop[i]));
            for (int i = 0; i < 8; ++i) putf(pack, w + 20 + 4 * i, draw.corners[i]);
            // The draw's position within its scene, not in the shared table; the last 8 bytes of
            // the record stay zero.
            put32(pack, w + 52, static_cast<std::uint32_t>(d));
        }
        first += scene.draws.size();
    }
    std::memcpy(pack.data() + animation_source, body.data, body.size);
    out = std::move(pack);
    return true;
}

}  // namespace

bool scan_dds(const std::vector<std::uint8_t>& bytes, std::uint32_t expected, std::vector<DdsEntry>& entries,
              std::string* error) {
    if (error) error->clear();
    std::vector<std::uint64_t> matches;
    const std::uint64_t size = bytes.size();
    // The size test comes first because size - 4 would wrap for shorter input. A tag that occurs
    // by chance inside pixel data is counted too, and then shows up below as a wrong page count or
    // a wrong page size.
    for (std::uint64_t at = 0; size >= 4 && at <= size - 4;) {
        if (std::memcmp(bytes.data() + at, "DDS ", 4) == 0) {
            matches.push_back(at);
            at += 4;
        } else {
            ++at;
        }
    }
    if (matches.size() != expected) {
        fail(error, "unexpected SprAni DDS count");
        return false;
    }
    std::vector<DdsEntry> found;
    for (std::size_t i = 0; i < matches.size(); ++i) {
        const std::uint64_t at = matches[i];
        DxtPage page;
        const DxtPageRead read = dxt_page(bytes.data() + at, size - at, page);
        if (read == DxtPageRead::header) {
            fail(error, "invalid SprAni DDS header");
            return false;
        }
        if (read == DxtPageRead::format) {
            fail(error, "unsupported SprAni DDS format");
            return false;
        }
        DdsEntry entry;
        entry.index = static_cast<std::uint32_t>(i);
        entry.height = page.height;
        entry.width = page.width;
        entry.format = page.format;
        const std::uint64_t data_size = page.bytes;
        const std::uint64_t end = i + 1 < matches.size() ? matches[i + 1] : size;
        // Each page is a 128-byte header and its image data, and must end exactly where the next
        // begins. A page at 0 with 32,768 data bytes needs the next tag at 32,896, so extra mip
        // levels or padding are refused. The first test keeps the subtraction from wrapping.
        if (end < at + 128 || end - (at + 128) != data_size) {
            fail(error, "SprAni DDS pages are not contiguous top-level images");
            return false;
        }
        entry.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at + 128),
                          bytes.begin() + static_cast<std::ptrdiff_t>(end));
        found.push_back(std::move(entry));
    }
    entries = std::move(found);
    return true;
}

bool build_start_loading_pack(const StartLoadingSources& sources, std::vector<std::uint8_t>& out,
                              std::string* error) {
    if (error) error->clear();
    return build_frontend(sources, out, error);
}

bool build_retail_start_loading(RetailAssetStore& store, std::vector<std::uint8_t>& out, std::string* error) {
    if (error) error->clear();
    StartLoadingSources sources;
    std::vector<std::uint8_t> stored;
    if (!retail_asset_read_relative(store, kStartLoadingTexturePath, stored, kRetailAssetLimit, error)) return false;
    // The stored size goes into the pack header beside the inflated one, so each file is read
    // twice. It has to be noted before the animation's read reuses `stored`.
    sources.texture_stored_size = stored.size();
    if (!retail_asset_read_relative_inflated(store, kStartLoadingTexturePath, sources.texture_pack, kRetailAssetLimit,
                                             error))
        return false;
    if (!retail_asset_read_relative(store, kStartLoadingAnimationPath, stored, kRetailAssetLimit, error)) return false;
    sources.animation_stored_size = stored.size();
    if (!retail_asset_read_relative_inflated(store, kStartLoadingAnimationPath, sources.animation, kRetailAssetLimit,
                                             error))
        return false;
    return build_frontend(sources, out, error);
}

bool load_retail_sprani(RetailAssetStore& store, const std::string& name, std::uint32_t scene_count,
                        GameUiPack& pack, std::string* error) {
    if (error) error->clear();
    std::vector<std::uint8_t> animation;
    if (!retail_asset_read_relative_inflated(store, "Sprani/ani_SPRANI_" + name + "_CVT.sz", animation,
                                             kRetailAssetLimit, error))
        return false;
    if (animation.size() <= 7 || le32(animation.data()) != animation.size() - 4) {
        fail(error, name + " animation wrapper invalid");
        return false;
    }
    pack.textures.clear();
    pack.animation.assign(animation.begin() + 4, animation.end());
    pack.scene_count = scene_count;
    GameUiScene scene;
    // Opening the last scene shows that the animation reaches the requested count; a count of 0 is
    // refused before the subtraction can wrap. The pack is already filled because game_ui_scene
    // reads from it, so a failure here leaves it changed.
    if (scene_count == 0 || !game_ui_scene(pack, scene_count - 1, scene)) {
        fail(error, name + " animation scenes invalid");
        return false;
    }
    return true;
}

}  // namespace velora::platform
