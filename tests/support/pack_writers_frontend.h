// Writers for the frontend-side formats that tests feed to their readers:
// SprAni animations, XST texture packs of DDS pages, "VLRGUI1" packs, the
// preview-pack family, "VLRFNT1" font packs and "VLRLDR" loader packs. Each
// writes what it is given, so a test can make one field wrong on purpose;
// the offsets, sizes and CRCs that follow from the content are computed.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "install/gui_pack.h"
#include "install/preview_pack.h"
#include "install/retail_asset_store.h"
#include "tests/support/pack_fields.h"

namespace velora::test_support {

// ---- SprAni animations ---------------------------------------------------

struct SprAniKey {
    std::uint16_t time = 0;
    std::int16_t value = 0;  // 8 fraction bits
    std::int16_t in = 0;
    std::int16_t out = 0;
};

struct SprAniChannel {
    std::uint8_t shift_a = 0;
    std::uint8_t shift_b = 0;
    std::vector<SprAniKey> keys;
    std::optional<std::uint32_t> count;  // written instead of the key count
};

// Keyframe channels: position x, position y, scale x, scale y, rotation,
// opacity.
enum SprAniChannelIndex { kPosX = 0, kPosY, kScaleX, kScaleY, kRotation, kOpacity };

struct SprAniLayer {
    int component = -1;  // a component of the same scene, or
    int footage = -1;    // a footage of the same scene, or
    std::optional<std::uint32_t> raw_source;  // this word as the source
    std::int16_t start_frame = -32768;
    std::int16_t end_frame = 32767;
    float anchor_x = 0, anchor_y = 0;
    float position_x = 0, position_y = 0;
    float scale_x = 100, scale_y = 100;
    float rotation = 0;
    float opacity = 100;
    std::array<std::optional<SprAniChannel>, 6> channels;
    std::array<std::optional<std::uint32_t>, 6> raw_channel;  // this word as the table offset
};

struct SprAniComponent {
    std::vector<SprAniLayer> layers;
    std::optional<std::uint32_t> raw_layer_count;
    std::optional<std::uint32_t> raw_layer_table;
    // Words +0 to +12: the size (width in the low half, height in the high
    // half), then the first frame, frame count and second timing value as
    // float bits.
    std::array<std::uint32_t, 4> head{};
};

struct SprAniFrame {
    std::uint32_t texture = 0;
    float x0 = 0, y0 = 0, x1 = 1, y1 = 1;
};

struct SprAniFootage {
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    std::vector<SprAniFrame> frames;
    std::optional<std::uint32_t> raw_frame_count;
    std::optional<std::uint32_t> raw_frame_table;
};

struct SprAniScene {
    std::uint16_t width = 640;
    std::uint16_t height = 480;
    std::vector<SprAniComponent> components;  // the last is the root
    std::vector<SprAniFootage> footage;
};

struct SprAniPlan {
    std::vector<SprAniScene> scenes;
    // Scene pointers written; those past the given scenes point at scene 0.
    std::uint32_t pointer_count = 0;  // 0: one per scene
    std::optional<std::uint32_t> terminator;  // the word after the pointers
};

// Where things were put, as body offsets.
struct SprAniLayout {
    std::vector<std::uint32_t> scene;                          // headers
    std::vector<std::vector<std::uint32_t>> component;         // [scene][component]
    std::vector<std::vector<std::uint32_t>> footage;           // [scene][footage]
    std::vector<std::vector<std::vector<std::uint32_t>>> layer;  // [scene][component][layer]
    std::vector<std::vector<std::uint32_t>> frame;             // [scene][footage] first frame
};

// The animation body (no length prefix).
std::vector<std::uint8_t> sprani_body(const SprAniPlan& plan, SprAniLayout* layout = nullptr);
// The body behind its 4-byte length prefix, as the inflated file holds it.
std::vector<std::uint8_t> sprani_file(const std::vector<std::uint8_t>& body);

// A scene of one root component with one layer over one footage of w x h
// showing `crop` of texture `texture`.
SprAniScene simple_scene(std::uint32_t texture, std::uint32_t w, std::uint32_t h, std::array<float, 4> crop);

// ---- DDS pages and XST packs ------------------------------------------------

struct DdsPagePlan {
    DdsPagePlan(std::uint32_t w = 4, std::uint32_t h = 4, std::string code = "DXT1")
        : width(w), height(h), fourcc(std::move(code)) {}

    std::uint32_t width = 4;
    std::uint32_t height = 4;
    std::string fourcc = "DXT1";
    std::uint32_t header_size = 124;
    std::optional<std::uint64_t> data_bytes;  // default: the top-level size
};

// The inflated texture pack: `prefix` bytes of container header, then the
// pages back to back. Page data never holds the bytes "DDS ".
std::vector<std::uint8_t> xst_pack(const std::vector<DdsPagePlan>& pages, std::uint32_t prefix = 16);
// The data bytes a page plan gets.
std::vector<std::uint8_t> dds_data(const DdsPagePlan& page);

// ---- VLRGUI1 --------------------------------------------------------------

struct GuiPackPlan {
    std::vector<platform::GameUiTexture> textures;  // blocks filled when empty
    std::vector<std::uint8_t> animation;
    std::uint32_t scene_count = 0;  // the header's; 0: by texture count (7 -> 108, 11 -> 319)
    std::uint32_t word44 = 1000;
};
std::vector<std::uint8_t> write_gui_pack(const GuiPackPlan& plan);
// Rewrites the CRC at 60 after a test changed bytes.
void refresh_gui_crc(std::vector<std::uint8_t>& pack);

// ---- Preview packs ---------------------------------------------------------

struct PreviewPackPlan {
    std::string tag;  // eight bytes written, zero padded
    std::uint32_t version = 0;
    std::uint32_t texture_id_limit = 0;
    std::uint32_t scene_limit = 0;
    std::array<std::uint32_t, 4> source_sizes{1, 2, 3, 4};
    std::vector<platform::FrontendPreviewTexture> textures;  // data filled when empty
    std::vector<platform::FrontendPreviewScene> scenes;      // written as given
    std::vector<platform::FrontendPreviewDraw> draws;
    std::vector<std::uint8_t> animation_source;  // none when empty
};
// A small valid pack of that member: the fewest textures, scenes and draws
// the member allows, and an animation source that matches them for members
// that carry one.
PreviewPackPlan preview_plan(const std::string& tag);
std::vector<std::uint8_t> write_preview_pack(const PreviewPackPlan& plan);

// ---- VLRFNT1 --------------------------------------------------------------

struct FontPlan {
    std::uint32_t index = 0;
    std::uint32_t metric_a = 16;
    std::uint32_t metric_b = 12;
    std::uint32_t first_char = 32;
    std::uint32_t glyph_count = 96;
    std::int32_t value_a = -2;
    std::int32_t value_b = 3;
    bool kerning = false;
    std::uint32_t width = 8;
    std::uint32_t height = 4;
    std::uint32_t format = 3;
    std::vector<std::uint8_t> atlas;  // written instead of the pattern when not empty
};
std::array<FontPlan, 10> default_fonts();
// The glyph table, kerning table and atlas bytes a font gets.
std::vector<std::uint8_t> font_glyphs(const FontPlan& font);
std::vector<std::uint8_t> font_kerning(const FontPlan& font);
std::vector<std::uint8_t> font_atlas(const FontPlan& font);
std::vector<std::uint8_t> write_font_pack(const std::array<FontPlan, 10>& fonts);
void refresh_font_crc(std::vector<std::uint8_t>& pack);

// ---- VLRLDR ----------------------------------------------------------------

// Records with the keys of `version` and payloads that pass its rules.
std::vector<platform::LoaderAssetRecord> default_loader_records(std::uint32_t version);
// Writes the records as given, with offsets and CRCs computed.
std::vector<std::uint8_t> write_loader_pack(std::uint32_t version,
                                            const std::vector<platform::LoaderAssetRecord>& records);

// ---- Language text table ---------------------------------------------------

// The tag "txet", the file length, the string offsets ended by 0 and each
// string as UTF-16LE units ended by a 0 unit.
std::vector<std::uint8_t> write_text_table(const std::vector<std::vector<std::uint16_t>>& strings);
// A text table of "T<id>" for ids 0 to count - 1, which names the text a
// screen asked for.
std::vector<std::uint8_t> write_numbered_text_table(std::uint32_t count);
// A text table whose `entries` offsets all point at one string of `length`
// units ('A'): small on disk, (entries x length) bytes once each entry is kept.
std::vector<std::uint8_t> write_shared_text_table(std::uint32_t entries, std::uint32_t length);

}  // namespace velora::test_support
