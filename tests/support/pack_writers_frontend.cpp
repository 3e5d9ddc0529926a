/*
 * Lays out front-end test data in memory: sprite animations, DDS page packs, GUI, preview, font
 * and loader packs, and language text tables. The usual pattern is to reserve a zeroed header and
 * record tables, append the payload while noting where each piece lands, then write the header
 * words that depend on the final size. Payload bytes that a plan leaves out come from pattern, so
 * they are repeatable and can be worked out again by a test. The GUI and font packs carry one CRC
 * over their body, taken last, whereas preview and loader packs carry one per payload item.
 */
#include "support/pack_writers_frontend.h"


#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "install/loader_packs.h"

namespace velora::test_support {

using platform::FrontendPreviewDraw;
using platform::FrontendPreviewScene;
using platform::FrontendPreviewTexture;
using platform::GameUiTexture;
using platform::LoaderAssetRecord;

namespace {

// Returns an offset rather than a pointer because later growth may move the vector's storage.
// Growing by 0 bytes returns the current end, so an empty table still gets a valid position.
std::uint64_t grow(std::vector<std::uint8_t>& bytes, std::uint64_t n) {
    const std::uint64_t at = bytes.size();
    bytes.resize(at + n, 0);
    return at;
}

// Bytes that never spell "DDS " nor any other ASCII.
std::vector<std::uint8_t> pattern(std::uint64_t n, std::uint32_t seed) {
    std::vector<std::uint8_t> out(n);
    // The high bit keeps each byte in 0x80..0xFF. The sequence repeats after 128 bytes, and seeds
    // less than 128 apart start on different bytes: seed 0 starts at 0x80, seed 1 at 0x8D.
    for (std::uint64_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(0x80 | ((i * 7 + seed * 13) & 0x7F));
    return out;
}

}  // namespace

// ---- SprAni -------------------------------------------------------------------

std::vector<std::uint8_t> sprani_body(const SprAniPlan& plan, SprAniLayout* layout_out) {
    // The table never has fewer pointers than there are scenes, even when the plan asks for less.
    const std::uint32_t pointers =
        std::max<std::uint32_t>(plan.pointer_count, static_cast<std::uint32_t>(plan.scenes.size()));
    // The pointer table and its closing word are reserved first because they open the body, but
    // they are filled last, when the scene offsets are known. All offsets written here count from
    // the start of the body.
    std::vector<std::uint8_t> body(4ull * pointers + 4, 0);
    SprAniLayout layout;
    for (const SprAniScene& scene : plan.scenes) {
        // The scene header, all component records and all footage records are reserved together,
        // before any frames or layers, so that each table is contiguous and its offsets are fixed
        // before something refers to them.
        const std::uint64_t header = grow(body, 20);
        const std::uint64_t components = grow(body, 36 * scene.components.size());
        const std::uint64_t footage = grow(body, 24 * scene.footage.size());
        layout.scene.push_back(static_cast<std::uint32_t>(header));
        pack_put32(body, header, static_cast<std::uint32_t>(scene.components.size()));
        pack_put32(body, header + 4, static_cast<std::uint32_t>(components));
        pack_put32(body, header + 8, static_cast<std::uint32_t>(scene.footage.size()));
        pack_put32(body, header + 12, static_cast<std::uint32_t>(footage));
        // Width goes in the low half and height in the high half: 640 by 480 gives 0x01E00280.
        pack_put32(body, header + 16, scene.width | static_cast<std::uint32_t>(scene.height) << 16);
        // Component offsets are collected before any layer is written, so a layer can name a
        // component that comes later in the scene.
        std::vector<std::uint32_t> component_at, footage_at, frame_at;
        for (std::size_t c = 0; c < scene.components.size(); ++c)
            component_at.push_back(static_cast<std::uint32_t>(components + 36 * c));
        for (std::size_t f = 0; f < scene.footage.size(); ++f)
            footage_at.push_back(static_cast<std::uint32_t>(footage + 24 * f));

        for (std::size_t f = 0; f < scene.footage.size(); ++f) {
            const SprAniFootage& item = scene.footage[f];
            // A frame is 20 bytes: the texture, then the crop as four floats.
            const std::uint64_t frames = grow(body, 20 * item.frames.size());
            frame_at.push_back(static_cast<std::uint32_t>(frames));
            for (std::size_t k = 0; k < item.frames.size(); ++k) {
                const SprAniFrame& frame = item.frames[k];
                pack_put32(body, frames + 20 * k, frame.texture);
                pack_putf(body, frames + 20 * k + 4, frame.x0);
                pack_putf(body, frames + 20 * k + 8, frame.y0);
                pack_putf(body, frames + 20 * k + 12, frame.x1);
                pack_putf(body, frames + 20 * k + 16, frame.y1);
            }
            const std::uint64_t r = footage_at[f];
            pack_put32(body, r, item.width);
            pack_put32(body, r + 4, item.height);
            // A raw value replaces only the stored number. The real frames are still written, so a
            // test can make the count or the table offset disagree with the data.
            pack_put32(body, r + 12, item.raw_frame_count.value_or(static_cast<std::uint32_t>(item.frames.size())));
            pack_put32(body, r + 16, item.raw_frame_table.value_or(static_cast<std::uint32_t>(frames)));
        }

        std::vector<std::vector<std::uint32_t>> layer_at;
        for (std::size_t c = 0; c < scene.components.size(); ++c) {
            const SprAniComponent& component = scene.components[c];
            // A component's layers sit in one block of 76-byte records. Key data is appended after
            // the whole block, never between two layers.
            const std::uint64_t table = grow(body, 76 * component.layers.size());
            for (std::size_t w = 0; w < 4; ++w) pack_put32(body, component_at[c] + 4 * w, component.head[w]);
            // As with footage, the raw count and table offset override what is stored, not what is
            // laid out.
            pack_put32(body, component_at[c] + 28,
                     component.raw_layer_count.value_or(static_cast<std::uint32_t>(component.layers.size())));
            pack_put32(body, component_at[c] + 32, component.raw_layer_table.value_or(static_cast<std::uint32_t>(table)));
            std::vector<std::uint32_t> layers;
            for (std::size_t l = 0; l < component.layers.size(); ++l) {
                const SprAniLayer& layer = component.layers[l];
                const std::uint64_t at = table + 76 * l;
                layers.push_back(static_cast<std::uint32_t>(at));
                // Both frame numbers are cut to 16 bits before they are joined, so a negative
                // start cannot spread its sign into the end: -1 and 10 give 0x000AFFFF.
                pack_put32(body, at,
                         static_cast<std::uint16_t>(layer.start_frame) |
                             static_cast<std::uint32_t>(static_cast<std::uint16_t>(layer.end_frame)) << 16);
                std::uint32_t source = 0;
                // A raw source wins over a component, and a component over footage; with none of
                // them the word stays 0. An index beyond the scene's own lists makes at() throw
                // instead of storing a stray offset.
                if (layer.raw_source) {
                    source = *layer.raw_source;
                } else if (layer.component >= 0) {
                    source = component_at.at(layer.component);
                } else if (layer.footage >= 0) {
                    source = footage_at.at(layer.footage);
                }
                pack_put32(body, at + 8, source);
                // The order of this array is the stored order, filling bytes 16 to 47 of the
                // layer. The six channel offsets follow at 48 to 71.
                const float pose[] = {layer.anchor_x, layer.anchor_y, layer.position_x, layer.position_y,
                                      layer.scale_x,  layer.scale_y,  layer.rotation,   layer.opacity};
                for (int i = 0; i < 8; ++i) pack_putf(body, at + 16 + 4 * i, pose[i]);
                for (int ch = 0; ch < 6; ++ch) {
                    std::uint32_t offset = 0;
                    if (layer.channels[ch]) {
                        const SprAniChannel& channel = *layer.channels[ch];
                        // A channel is a 4-byte count, two shift bytes and 8 bytes per key, so two
                        // keys take 22 bytes. No padding follows, so later blocks may start at
                        // offsets that are not a multiple of four.
                        const std::uint64_t keys = grow(body, 6 + 8 * channel.keys.size());
                        // The count can be overridden to claim more or fewer keys than the ones
                        // written below.
                        pack_put32(body, keys, channel.count.value_or(static_cast<std::uint32_t>(channel.keys.size())));
                        body[keys + 4] = channel.shift_a;
                        body[keys + 5] = channel.shift_b;
                        for (std::size_t k = 0; k < channel.keys.size(); ++k) {
                            const SprAniKey& key = channel.keys[k];
                            const std::uint64_t p = keys + 6 + 8 * k;
                            pack_put16(body, p, key.time);
                            pack_put16(body, p + 2, static_cast<std::uint16_t>(key.value));
                            pack_put16(body, p + 4, static_cast<std::uint16_t>(key.in));
                            pack_put16(body, p + 6, static_cast<std::uint16_t>(key.out));
                        }
                        offset = static_cast<std::uint32_t>(keys);
                    }
                    // Comes after the keys are written, so a raw offset replaces the real one
                    // while the key data stays in the body. Without a channel or a raw offset the
                    // word is 0.
                    if (layer.raw_channel[ch]) offset = *layer.raw_channel[ch];
                    pack_put32(body, at + 48 + 4 * ch, offset);
                }
            }
            layer_at.push_back(layers);
        }
        layout.component.push_back(component_at);
        layout.footage.push_back(footage_at);
        layout.layer.push_back(layer_at);
        layout.frame.push_back(frame_at);
    }
    for (std::uint32_t i = 0; i < pointers; ++i) {
        // Pointers beyond the plan's scenes repeat the first scene: with 224 pointers and one
        // scene, all 224 lead to it. With no scenes they are all 0.
        const std::uint32_t scene = i < layout.scene.size() ? layout.scene[i] : (layout.scene.empty() ? 0 : layout.scene[0]);
        pack_put32(body, 4ull * i, scene);
    }
    pack_put32(body, 4ull * pointers, plan.terminator.value_or(0));
    // The layout is optional. It gives a test the offsets of scenes, components, footage, layers
    // and frames, so it can patch a field without repeating the arithmetic above.
    if (layout_out) *layout_out = layout;
    return body;
}

std::vector<std::uint8_t> sprani_file(const std::vector<std::uint8_t>& body) {
    std::vector<std::uint8_t> file(4, 0);
    // The prefix counts the body only, not its own 4 bytes. Offsets from SprAniLayout therefore
    // need 4 added when they are used on the file.
    pack_put32(file, 0, static_cast<std::uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

SprAniScene simple_scene(std::uint32_t texture, std::uint32_t w, std::uint32_t h, std::array<float, 4> crop) {
    SprAniScene scene;
    SprAniFootage footage;
    footage.width = w;
    footage.height = h;
    footage.frames.push_back(SprAniFrame{texture, crop[0], crop[1], crop[2], crop[3]});
    scene.footage.push_back(footage);
    SprAniLayer layer;
    // Index 0 is the footage pushed just above; sprani_body turns it into an offset.
    layer.footage = 0;
    scene.components.push_back(SprAniComponent{{layer}, {}, {}});
    return scene;
}

// ---- DDS ------------------------------------------------------------------------

std::vector<std::uint8_t> dds_data(const DdsPagePlan& page) {
    // Any code other than "DXT1" is sized as format 3. An explicit data_bytes replaces the
    // computed size, which lets a page carry too little or too much data.
    const std::uint32_t format = page.fourcc == "DXT1" ? 1 : 3;
    const std::uint64_t n = page.data_bytes.value_or(platform::dxt_top_level_bytes(page.width, page.height, format));
    // Depends on the plan alone, so a test can call this again to get the bytes xst_pack stored.
    // Pages whose width and height have the same sum start the same pattern, as 4 by 8 and 8 by 4
    // do.
    return pattern(n, page.width + page.height);
}

std::vector<std::uint8_t> xst_pack(const std::vector<DdsPagePlan>& pages, std::uint32_t prefix) {
    // The prefix cannot hold a false "DDS " marker, because pattern yields no ASCII bytes.
    std::vector<std::uint8_t> out = pattern(prefix, 1);
    for (const DdsPagePlan& page : pages) {
        // Each page is a 128-byte header followed at once by its data, with no padding before the
        // next page.
        const std::uint64_t at = grow(out, 128);
        std::memcpy(out.data() + at, "DDS ", 4);
        pack_put32(out, at + 4, page.header_size);
        pack_put32(out, at + 12, page.height);
        pack_put32(out, at + 16, page.width);
        // A code shorter than four characters leaves the remaining bytes 0.
        for (std::size_t i = 0; i < 4 && i < page.fourcc.size(); ++i) out[at + 84 + i] = page.fourcc[i];
        const std::vector<std::uint8_t> data = dds_data(page);
        out.insert(out.end(), data.begin(), data.end());
    }
    return out;
}

// ---- VLRGUI1 ----------------------------------------------------------------------

std::vector<std::uint8_t> write_gui_pack(const GuiPackPlan& plan) {
    const std::uint32_t textures = static_cast<std::uint32_t>(plan.textures.size());
    // A scene count of 0 means choose by texture count: 319 scenes for 11 textures, 108 for any
    // other number. It is only the number stored in the header; the animation is not checked
    // against it.
    const std::uint32_t scenes = plan.scene_count != 0 ? plan.scene_count : (textures == 11 ? 319 : 108);
    // The animation starts right after the 64-byte header and the 24-byte texture records: with 11
    // textures at 64 + 264 = 328.
    const std::uint64_t animation_offset = 64 + 24ull * textures;
    std::vector<std::uint8_t> out(animation_offset, 0);
    std::memcpy(out.data(), "VLRGUI1", 8);
    out.insert(out.end(), plan.animation.begin(), plan.animation.end());
    for (std::uint32_t i = 0; i < textures; ++i) {
        const GameUiTexture& t = plan.textures[i];
        std::vector<std::uint8_t> blocks = t.blocks;
        // A texture without blocks gets a pattern of the size its dimensions and format call for,
        // seeded by its index so that neighbours differ.
        if (blocks.empty()) blocks = pattern(platform::dxt_top_level_bytes(t.width, t.height, t.format), i);
        const std::uint64_t r = 64 + 24ull * i;
        pack_put32(out, r, i);
        pack_put32(out, r + 4, t.width);
        pack_put32(out, r + 8, t.height);
        pack_put32(out, r + 12, t.format);
        // The current end is where the blocks will start, so this must be read before they are
        // appended.
        pack_put32(out, r + 16, static_cast<std::uint32_t>(out.size()));
        pack_put32(out, r + 20, static_cast<std::uint32_t>(blocks.size()));
        out.insert(out.end(), blocks.begin(), blocks.end());
    }
    const std::uint32_t words[] = {1,
                                   64,
                                   textures,
                                   scenes,
                                   static_cast<std::uint32_t>(animation_offset),
                                   static_cast<std::uint32_t>(plan.animation.size()),
                                   64,
                                   static_cast<std::uint32_t>(animation_offset + plan.animation.size()),
                                   static_cast<std::uint32_t>(out.size()),
                                   plan.word44,
                                   static_cast<std::uint32_t>(plan.animation.size() + 4),
                                   24,
                                   0};
    // The 13 words fill bytes 8 to 59, which leaves byte 60 for the CRC. plan.word44 is the tenth
    // word and so lands at byte 44.
    for (std::size_t i = 0; i < sizeof words / sizeof words[0]; ++i) pack_put32(out, 8 + 4 * i, words[i]);
    refresh_gui_crc(out);
    return out;
}

// Covers everything after the 64-byte header, so header edits need no refresh while edits to
// texture records, animation or blocks do. The pack must hold at least the header, since the
// length is an unsigned subtraction.
void refresh_gui_crc(std::vector<std::uint8_t>& pack) { pack_put32(pack, 60, zlib_crc32_of(pack.data() + 64, pack.size() - 64)); }

// ---- Preview packs ----------------------------------------------------------------

namespace {

FrontendPreviewDraw full_draw(std::uint32_t texture, std::uint32_t index, std::uint32_t w, std::uint32_t h) {
    FrontendPreviewDraw d;
    d.texture_id = texture;
    d.x0 = 0;
    d.y0 = 0;
    d.x1 = w;
    d.y1 = h;
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    // Four x, y pairs going round the rectangle: (0, 0), (w, 0), (w, h), (0, h).
    d.corners = {0, 0, fw, 0, fw, fh, 0, fh};
    d.index = index;
    return d;
}

}  // namespace

PreviewPackPlan preview_plan(const std::string& tag) {
    PreviewPackPlan plan;
    plan.tag = tag;
    const bool loading = tag.rfind("VLRLDP", 0) == 0;
    // The version is the last character of the tag, which must therefore be a digit: "VLRFEP5"
    // gives 5. An empty tag is not allowed.
    plan.version = static_cast<std::uint32_t>(tag.back() - '0');
    plan.texture_id_limit = loading ? 5 : 129;
    plan.scene_limit = loading ? 9 : 224;
    auto texture = [](std::uint32_t id) {
        FrontendPreviewTexture t;
        t.id = id;
        t.width = 4;
        t.height = 4;
        t.format = 1;
        return t;
    };
    // Version 3 gets a fixed list of textures and scenes and returns early, without an animation
    // source.
    if (tag == "VLRFEP3") {
        const std::uint32_t ids[10] = {94, 96, 88, 90, 87, 125, 95, 86, 91, 89};
        const std::uint32_t scenes[9] = {0x440094, 0x44008E, 0x440093, 0x440092, 0x44008B,
                                         0x440096, 0x440095, 0x44008F, 0x440090};
        for (std::uint32_t id : ids) plan.textures.push_back(texture(id));
        std::uint32_t first = 0;
        for (int s = 0; s < 9; ++s) {
            // Eight scenes of three draws and a last one of two make 26 draws.
            const std::uint32_t count = s < 8 ? 3 : 2;
            plan.scenes.push_back(FrontendPreviewScene{scenes[s], 640, 480, first, count});
            // Textures are taken in turn across scene borders: the fourth scene starts at draw 9
            // and uses ids 89, 94 and 96. The draw index starts again at 0 in every scene.
            for (std::uint32_t k = 0; k < count; ++k) plan.draws.push_back(full_draw(ids[(first + k) % 10], k, 4, 4));
            first += count;
        }
        return plan;
    }
    plan.textures.push_back(texture(0));
    // The other tags share one 4 by 4 texture with id 0, and every scene has exactly one draw, so
    // scene s starts at draw s.
    const std::uint32_t scene_count = loading ? 9 : 1;
    const std::uint32_t base = loading ? 0x2F0000 : 0x440000;
    SprAniPlan animation;
    // Makes the pointer table as long as the scene limit. A loading pack has a scene for each of
    // its 9 pointers; the others have 224 pointers that all lead to their single scene.
    animation.pointer_count = plan.scene_limit;
    for (std::uint32_t s = 0; s < scene_count; ++s) {
        plan.scenes.push_back(FrontendPreviewScene{base + s, 640, 480, s, 1});
        plan.draws.push_back(full_draw(0, 0, 4, 4));
        animation.scenes.push_back(simple_scene(0, 4, 4, {0, 0, 4, 4}));
    }
    // The animation is kept for these three tags only; for the rest animation_source stays empty
    // and write_preview_pack leaves its header fields 0.
    if (tag == "VLRFEP5" || tag == "VLRFEP6" || tag == "VLRLDP2") plan.animation_source = sprani_body(animation);
    return plan;
}

std::vector<std::uint8_t> write_preview_pack(const PreviewPackPlan& plan) {
    const std::uint64_t textures = plan.textures.size(), scenes = plan.scenes.size(), draws = plan.draws.size();
    // The tables follow the 224-byte header in the order textures, scenes, draws, and the texture
    // data comes after them. With one texture, one scene and one draw they start at 256, 280 and
    // 344.
    const std::uint64_t scene_table = 224 + 32 * textures;
    const std::uint64_t draw_table = scene_table + 24 * scenes;
    const std::uint64_t texture_data = draw_table + 64 * draws;
    std::vector<std::uint8_t> out(texture_data, 0);
    // Copies at most 8 characters; a 7-character tag leaves byte 7 as 0.
    for (std::size_t i = 0; i < 8 && i < plan.tag.size(); ++i) out[i] = static_cast<std::uint8_t>(plan.tag[i]);
    for (std::size_t t = 0; t < textures; ++t) {
        const FrontendPreviewTexture& texture = plan.textures[t];
        std::vector<std::uint8_t> data = texture.data;
        if (data.empty())
            data = pattern(platform::dxt_top_level_bytes(texture.width, texture.height, texture.format),
                           static_cast<std::uint32_t>(t));
        const std::uint64_t r = 224 + 32 * t;
        pack_put32(out, r, texture.id);
        pack_put32(out, r + 4, texture.width);
        pack_put32(out, r + 8, texture.height);
        pack_put32(out, r + 12, texture.format);
        // Taken before the data is appended, so it is the offset of this texture's first byte from
        // the start of the pack.
        pack_put32(out, r + 16, static_cast<std::uint32_t>(out.size()));
        pack_put32(out, r + 20, static_cast<std::uint32_t>(data.size()));
        // The CRC covers this texture's bytes alone. A test that changes them must update this
        // word itself, as no function here refreshes a preview pack.
        pack_put32(out, r + 24, zlib_crc32_of(data.data(), data.size()));
        out.insert(out.end(), data.begin(), data.end());
    }
    for (std::size_t s = 0; s < scenes; ++s) {
        const FrontendPreviewScene& scene = plan.scenes[s];
        // Only 20 of the 24 bytes are used; the last word stays 0.
        const std::uint64_t r = scene_table + 24 * s;
        pack_put32(out, r, scene.id);
        pack_put32(out, r + 4, scene.width);
        pack_put32(out, r + 8, scene.height);
        pack_put32(out, r + 12, scene.first_draw);
        pack_put32(out, r + 16, scene.draw_count);
    }
    for (std::size_t d = 0; d < draws; ++d) {
        const FrontendPreviewDraw& draw = plan.draws[d];
        const std::uint64_t r = draw_table + 64 * d;
        pack_put32(out, r, draw.texture_id);
        pack_put32(out, r + 4, draw.x0);
        pack_put32(out, r + 8, draw.y0);
        pack_put32(out, r + 12, draw.x1);
        pack_put32(out, r + 16, draw.y1);
        // The eight corner floats take bytes 20 to 51, with the draw index right after them. The
        // rest of the 64-byte record stays 0.
        for (int i = 0; i < 8; ++i) pack_putf(out, r + 20 + 4 * i, draw.corners[i]);
        pack_put32(out, r + 52, draw.index);
    }
    // The animation source follows the last texture's data, so its offset is the size of the pack
    // before it is appended.
    const std::uint64_t source = out.size();
    out.insert(out.end(), plan.animation_source.begin(), plan.animation_source.end());
    // Built only after everything has been appended, because one of the words is the final pack
    // size.
    const std::uint32_t words[] = {plan.version,
                                   224,
                                   static_cast<std::uint32_t>(textures),
                                   32,
                                   static_cast<std::uint32_t>(scenes),
                                   24,
                                   static_cast<std::uint32_t>(draws),
                                   64,
                                   224,
                                   static_cast<std::uint32_t>(scene_table),
                                   static_cast<std::uint32_t>(draw_table),
                                   static_cast<std::uint32_t>(texture_data),
                                   static_cast<std::uint32_t>(out.size()),
                                   plan.texture_id_limit,
                                   plan.scene_limit,
                                   plan.source_sizes[0],
                                   plan.source_sizes[1],
                                   plan.source_sizes[2],
                                   plan.source_sizes[3]};
    // The 19 words fill bytes 8 to 83. The animation's offset, size and CRC come next at 84, 88
    // and 92 and stay 0 when there is no animation.
    for (std::size_t i = 0; i < sizeof words / sizeof words[0]; ++i) pack_put32(out, 8 + 4 * i, words[i]);
    if (!plan.animation_source.empty()) {
        pack_put32(out, 84, static_cast<std::uint32_t>(source));
        pack_put32(out, 88, static_cast<std::uint32_t>(plan.animation_source.size()));
        pack_put32(out, 92, zlib_crc32_of(plan.animation_source.data(), plan.animation_source.size()));
    }
    return out;
}

// ---- VLRFNT1 ------------------------------------------------------------------------

std::array<FontPlan, 10> default_fonts() {
    std::array<FontPlan, 10> fonts;
    for (std::uint32_t i = 0; i < 10; ++i) {
        fonts[i].index = i;
        fonts[i].metric_a = 10 + i;
        // Widths cycle through 4, 8 and 12, so the atlases are not all of one size.
        fonts[i].width = 4 + 4 * (i % 3);
        // Font 3 starts its characters at 0, and font 5 is the only one with kerning, covering
        // characters 32 to 223. Together they exercise a different range, a kerning table and
        // another format value.
        if (i == 3) {
            fonts[i].first_char = 0;
            fonts[i].glyph_count = 128;
        }
        if (i == 5) {
            fonts[i].kerning = true;
            fonts[i].first_char = 32;
            fonts[i].glyph_count = 192;
            fonts[i].format = 2;
        }
    }
    return fonts;
}

// Two bytes per glyph. The seeds index, index + 20 and index + 40 keep the glyphs, kerning and
// atlases of the ten fonts from starting alike.
std::vector<std::uint8_t> font_glyphs(const FontPlan& font) { return pattern(2ull * font.glyph_count, font.index); }
std::vector<std::uint8_t> font_kerning(const FontPlan& font) {
    // One byte for every pair of glyphs, so the 192 glyphs of font 5 need 36,864 bytes. The count
    // is widened before the multiplication so that a large one does not wrap at 32 bits.
    return font.kerning ? pattern(std::uint64_t{font.glyph_count} * font.glyph_count, font.index + 20)
                        : std::vector<std::uint8_t>{};
}
std::vector<std::uint8_t> font_atlas(const FontPlan& font) {
    // An atlas given in the plan is used as it is, whatever its size. Otherwise the size is worked
    // out for format 3, independent of font.format.
    if (!font.atlas.empty()) return font.atlas;
    return pattern(platform::dxt_top_level_bytes(font.width, font.height, 3), font.index + 40);
}

std::vector<std::uint8_t> write_font_pack(const std::array<FontPlan, 10>& fonts) {
    // 32 bytes of header and ten 48-byte font records make 512, where the glyph data begins.
    std::vector<std::uint8_t> out(512, 0);
    std::memcpy(out.data(), "VLRFNT1", 8);
    for (int i = 0; i < 10; ++i) {
        const FontPlan& font = fonts[i];
        const std::uint64_t r = 32 + 48 * i;
        const std::vector<std::uint8_t> glyphs = font_glyphs(font), kerning = font_kerning(font),
                                        atlas = font_atlas(font);
        // The data offset counts from byte 512, not from the start of the pack, so font 0 has 0.
        // Only the start and the kerning size are stored: the kerning begins 2 x glyph_count bytes
        // on, and the atlas follows it.
        const std::uint32_t fields[] = {font.index,
                                        font.metric_a,
                                        font.metric_b,
                                        font.first_char,
                                        font.glyph_count,
                                        static_cast<std::uint32_t>(font.value_a),
                                        static_cast<std::uint32_t>(font.value_b),
                                        static_cast<std::uint32_t>(out.size() - 512),
                                        static_cast<std::uint32_t>(kerning.size()),
                                        font.width,
                                        font.height,
                                        font.format};
        // The order of the fields array is the stored order. The twelve words fill the 48-byte
        // record completely.
        for (int f = 0; f < 12; ++f) pack_put32(out, r + 4 * f, fields[f]);
        out.insert(out.end(), glyphs.begin(), glyphs.end());
        out.insert(out.end(), kerning.begin(), kerning.end());
        out.insert(out.end(), atlas.begin(), atlas.end());
    }
    pack_put32(out, 8, 1);
    pack_put32(out, 12, 10);
    pack_put32(out, 16, 48);
    pack_put32(out, 20, 512);
    // The total size is known only after the last atlas has been appended.
    pack_put32(out, 24, static_cast<std::uint32_t>(out.size()));
    refresh_font_crc(out);
    return out;
}

// Starts at byte 32, so the font records are covered along with the data, and an edit to either
// needs a refresh. The pack must hold at least those 32 bytes, since the length is an unsigned
// subtraction.
void refresh_font_crc(std::vector<std::uint8_t>& pack) { pack_put32(pack, 28, zlib_crc32_of(pack.data() + 32, pack.size() - 32)); }

// ---- VLRLDR ----------------------------------------------------------------------------

namespace {

// The keys a loader pack's fixed records carry, in record order, written out
// here so that a pack this writer makes checks the reader's own table.
struct LoaderKey {
    std::uint32_t id, kind;
};
// Each version uses a leading part of this list, so the order matters and new entries may only go
// at the end. An id alone does not identify a record: 186 appears with kind 2 and with kind 8.
const LoaderKey kLoaderKeys[55] = {
    {186, 2}, {187, 2}, {44, 8}, {51, 8}, {72, 8}, {68, 9}, {0x10000, 0},
    {47, 2}, {73, 2}, {43, 8}, {45, 8}, {62, 8}, {63, 8}, {64, 8}, {65, 8}, {70, 8}, {74, 8},
    {35, 8}, {36, 8}, {37, 8}, {38, 8}, {39, 8}, {40, 8}, {41, 8}, {42, 8}, {48, 8}, {49, 8}, {60, 9},
    {186, 8}, {87, 8}, {495, 8}, {187, 8}, {190, 8},
    {0x30000, 0}, {0x30001, 0}, {0x30006, 0}, {0x30020, 0}, {188, 8}, {200, 8}, {11, 8},
    {0x30022, 0}, {0x30023, 0}, {0x30024, 0}, {0x30025, 0}, {0x30026, 0}, {0x30027, 0}, {0x30017, 0}, {0x30021, 0},
    {195, 9},
    {354, 9}, {414, 9}, {384, 9},
    {219, 9}, {254, 9}, {294, 9},
};
// Fixed records of versions 4 to 12.
const std::uint32_t kLoaderFixed[9] = {7, 9, 17, 28, 33, 48, 49, 52, 55};

}  // namespace

std::vector<LoaderAssetRecord> default_loader_records(std::uint32_t version) {
    std::vector<LoaderAssetRecord> records;
    // An unknown version gives an empty list; the check also keeps the index version - 4 inside
    // kLoaderFixed.
    if (version < 4 || version > 12) return records;
    const std::uint32_t fixed = kLoaderFixed[version - 4];
    // 64 further records follow the fixed ones, so version 4 has 71 records and version 12 has
    // 119.
    const std::uint32_t count = fixed + 64;
    for (std::uint32_t i = 0; i < count; ++i) {
        LoaderAssetRecord record;
        // The further records are numbered from 0x20000 with kind 0, whatever the version.
        record.id = i < fixed ? kLoaderKeys[i].id : 0x20000 + (i - fixed);
        record.kind = i < fixed ? kLoaderKeys[i].kind : 0;
        // total includes the 4-byte length word at the front, which stores the bytes after it: a
        // total of 48 stores 44. It overwrites the first four pattern bytes.
        auto prefixed = [&](std::uint32_t total) {
            record.bytes = pattern(total, i);
            pack_put32(record.bytes, 0, total - 4);
        };
        // The branches go from particular ids to particular positions to the general cases, and
        // the first match wins. The special sizes therefore have to be tested before the
        // compressed default at the end.
        if (record.id == 0x10000) {
            record.bytes = pattern(0x5800, i);
        } else if (record.id == 0x30000) {
            record.bytes = pattern(0x3C00, i);
        } else if (record.id == 0x30001) {
            record.bytes = pattern(0xA600, i);
        } else if (record.id == 0x30006) {
            prefixed(125444);
        } else if (record.id == 0x30020) {
            prefixed(52740);
        } else if (i >= 40 && i <= 47 && version >= 9) {
            prefixed(8 + i);
        } else if (i == 48 && version >= 10) {
            record.bytes = pattern(1712, i);
        } else if (i >= fixed) {
            // The further records are tiny, 1 to 3 bytes, which also gives odd payload offsets.
            record.bytes = pattern(1 + i % 3, i);
        } else {
            const std::vector<std::uint8_t> plain = pattern(16 + i, i);
            // The remaining fixed records hold a zlib stream. The buffer starts at the largest
            // size compress2 may need and is cut to the size it reports, so no unused bytes end up
            // in the record.
            uLongf size = compressBound(static_cast<uLong>(plain.size()));
            record.bytes.resize(size);
            compress2(record.bytes.data(), &size, plain.data(), static_cast<uLong>(plain.size()), 6);
            record.bytes.resize(size);
        }
        records.push_back(std::move(record));
    }
    return records;
}

std::vector<std::uint8_t> write_loader_pack(std::uint32_t version, const std::vector<LoaderAssetRecord>& records) {
    // The payload starts after the 64-byte header and the 32-byte records: with 71 records at 64 +
    // 2272 = 2336.
    const std::uint64_t payload = 64 + 32ull * records.size();
    std::vector<std::uint8_t> out(payload, 0);
    const std::string tag = "VLRLDR" + std::to_string(version);
    // Versions 10 to 12 make a tag of exactly 8 characters, with no closing zero; versions below
    // 10 leave byte 7 as 0.
    std::memcpy(out.data(), tag.data(), std::min<std::size_t>(8, tag.size()));
    for (std::size_t i = 0; i < records.size(); ++i) {
        const LoaderAssetRecord& record = records[i];
        const std::uint64_t r = 64 + 32 * i;
        pack_put32(out, r, record.id);
        pack_put32(out, r + 4, record.kind);
        // The offset is counted from the start of the pack and read before the record's bytes are
        // appended. Records follow each other without padding.
        pack_put32(out, r + 8, static_cast<std::uint32_t>(out.size()));
        pack_put32(out, r + 12, static_cast<std::uint32_t>(record.bytes.size()));
        // Covers this record's stored bytes, that is the compressed form where there is one. The
        // last 12 bytes of the table entry stay 0.
        pack_put32(out, r + 16, zlib_crc32_of(record.bytes.data(), record.bytes.size()));
        out.insert(out.end(), record.bytes.begin(), record.bytes.end());
    }
    pack_put32(out, 8, version);
    pack_put32(out, 12, 64);
    pack_put32(out, 16, static_cast<std::uint32_t>(records.size()));
    pack_put32(out, 20, 32);
    pack_put32(out, 24, 64);
    pack_put32(out, 28, static_cast<std::uint32_t>(payload));
    // Written last, as it is the size of the finished pack.
    pack_put32(out, 32, static_cast<std::uint32_t>(out.size()));
    return out;
}

// ---- Language text table -------------------------------------------------

std::vector<std::uint8_t> write_text_table(const std::vector<std::vector<std::uint16_t>>& strings) {
    // The offset table has one entry more than there are strings, and that last entry stays 0.
    // With two strings it fills bytes 8 to 19, and the first string starts at 20.
    std::vector<std::uint8_t> b(8 + 4 * (strings.size() + 1), 0);
    pack_put32(b, 0, 0x74657874);
    for (std::size_t i = 0; i < strings.size(); ++i) {
        pack_put32(b, 8 + 4 * i, static_cast<std::uint32_t>(b.size()));
        for (std::uint16_t unit : strings[i]) {
            // Each unit is stored low byte first, and the two zero bytes after the loop end the
            // string. An empty string is just that terminator, so every string has its own offset.
            b.push_back(static_cast<std::uint8_t>(unit));
            b.push_back(static_cast<std::uint8_t>(unit >> 8));
        }
        b.push_back(0);
        b.push_back(0);
    }
    // The total size includes the header and the table, so it has to wait until the last string is
    // in.
    pack_put32(b, 4, static_cast<std::uint32_t>(b.size()));
    return b;
}

std::vector<std::uint8_t> write_numbered_text_table(std::uint32_t count) {
    std::vector<std::vector<std::uint16_t>> strings(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string t = "T" + std::to_string(i);
        // Widens each ASCII character to one 16-bit unit. String 12 is "T12", which takes 8 bytes
        // with its terminator.
        strings[i].assign(t.begin(), t.end());
    }
    return write_text_table(strings);
}

std::vector<std::uint8_t> write_shared_text_table(std::uint32_t entries, std::uint32_t length) {
    // One is added after widening, so the largest entry count does not wrap to 0. Three entries
    // put the string at 8 + 16 = 24, and a length of 2 makes the table 30 bytes long.
    const std::size_t string_at = 8 + 4 * (static_cast<std::size_t>(entries) + 1);
    std::vector<std::uint8_t> b(string_at + 2 * (static_cast<std::size_t>(length) + 1), 0);
    pack_put32(b, 0, 0x74657874);
    pack_put32(b, 4, static_cast<std::uint32_t>(b.size()));
    // All entries point at the same string, so a small file can stand for entries x length
    // characters of text. The extra last entry stays 0, as in write_text_table.
    for (std::uint32_t i = 0; i < entries; ++i) pack_put32(b, 8 + 4 * i, static_cast<std::uint32_t>(string_at));
    // Sets only the low byte of each unit. The high bytes and the terminator are already 0 from
    // the construction of the vector.
    for (std::uint32_t i = 0; i < length; ++i) b[string_at + 2 * i] = 'A';
    return b;
}

}  // namespace velora::test_support
