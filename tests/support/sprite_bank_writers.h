// Writers of the two sprite bank formats: XST texture packs (a header with
// texture, image and group tables, then DDS images) and ANI animations
// (scenes, components, layers, keyframe tracks, footage and frames). Each
// writer also reports where it put every record, so a test can change one
// field and see the reader refuse exactly that.
#pragma once

#include <cstdint>
#include <vector>

namespace velora::test_support {

struct XstTexture {
    std::vector<std::uint8_t> dds;  // empty: an entry without image
    bool present = true;
};

struct XstImage {
    std::uint32_t texture = 0;
    std::uint16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct XstMember {
    std::uint32_t word = 0;
    std::uint16_t dx = 0, dy = 0;
    std::uint8_t flags = 0;
};

struct XstPlan {
    std::vector<XstTexture> textures;
    std::vector<XstImage> images;
    std::vector<std::vector<XstMember>> groups;
};

// Offsets are file offsets except where they say header offsets.
struct XstFile {
    std::vector<std::uint8_t> bytes;
    std::uint32_t header_size = 0;
    std::uint32_t pixel_size = 0;
    std::uint64_t texture_entries = 0;         // entry i at + 20 i
    std::uint64_t image_table = 0;             // header offset; entry i at + 28 i
    std::uint64_t group_table = 0;             // header offset; entry i at + 8 i
    std::vector<std::uint64_t> member_tables;  // header offsets
    std::vector<std::uint64_t> dds_offsets;    // within the pixel section
};

XstFile write_xst(const XstPlan& plan);

// One small valid DDS image (4 x 4, 32-bit) whose bytes start from `seed`.
std::vector<std::uint8_t> small_dds(std::uint8_t seed = 0);

struct AniKey {
    std::int16_t frame = 0, value = 0, in = 0, out = 0;
};

struct AniLayer {
    std::uint8_t flags = 2;     // bit 0: the content is a footage
    std::int32_t content = -1;  // component or footage index in the scene
    std::int32_t parent = -1;   // layer index in the same component
    std::uint8_t track_mask = 0;
    std::vector<AniKey> keys;   // every present track gets these keys
    std::int16_t start = 0, end = 60;  // the frames in which the layer is enabled
};

struct AniComponent {
    std::int16_t width = 64, height = 32;
    float start = 0.0f, end = 60.0f;
    std::vector<AniLayer> layers;
};

struct AniFrame {
    std::uint32_t texture = 0;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

struct AniFootage {
    std::int32_t width = 16, height = 16, rate = 1;
    std::vector<AniFrame> frames;
};

struct AniScene {
    std::vector<AniComponent> components;
    std::vector<AniFootage> footage;
};

struct AniPlan {
    std::vector<AniScene> scenes;
};

// Payload offsets (file offset minus 4).
struct AniFile {
    std::vector<std::uint8_t> bytes;  // the u32 size, then the payload
    std::vector<std::uint64_t> scenes;
    std::vector<std::vector<std::uint64_t>> components;  // [scene][component]
    std::vector<std::vector<std::vector<std::uint64_t>>> layers;  // [scene][component][layer]
    std::vector<std::vector<std::uint64_t>> footage;     // [scene][footage]
    std::vector<std::vector<std::vector<std::uint64_t>>> frames;  // [scene][footage][frame]
    std::vector<std::uint64_t> tracks;
};

AniFile write_ani(const AniPlan& plan);

// A plan with one scene: one component with a footage layer and a nested
// component layer, one footage with `frames` frames, all tracks present.
AniPlan simple_ani(std::uint32_t frames = 2);

}  // namespace velora::test_support
