// A game SprAni animation with its texture atlases, and the evaluation of its
// scenes into textured quads: the static pose, or the pose at any frame with
// keyframes, visibility windows and opacity applied. Filled from the
// installation (animation only), from a preview pack's animation view
// (texture sizes only) or from a "VLRGUI1" pack file (both).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velora::platform {

// Block bytes of one top-level DXT image: 8-byte blocks for format 1
// (DXT1), 16-byte blocks for 2 and 3 (DXT3, DXT5). A zero side counts as one
// block. 64-bit, so any pair of file words gives an exact answer.
std::uint64_t dxt_top_level_bytes(std::uint64_t width, std::uint64_t height, std::uint32_t format);

struct GameUiTexture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t format = 0;  // 1 DXT1, 2 DXT3, 3 DXT5
    std::vector<std::uint8_t> blocks;  // may be empty (sizes only)
};

struct GameUiPack {
    std::vector<GameUiTexture> textures;
    std::vector<std::uint8_t> animation;  // the body, without its length prefix
    std::uint32_t scene_count = 0;
};

struct GameUiScene {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t component_count = 0;
    std::uint32_t footage_count = 0;
};

struct GameUiDraw {
    std::uint32_t atlas = 0;
    std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // (0, 0), (w, 0), (w, h), (0, h) of the footage, x then y, transformed.
    std::array<float, 8> corners{};
    std::int16_t start_frame = 0;
    std::int16_t end_frame = 0;
    std::uint8_t keyed = 0;
    std::uint8_t visible = 0;
    float opacity = 0.0f;
};

inline constexpr std::uint64_t kGameUiPackLimit = 4194304;
inline constexpr std::uint32_t kGameUiMaxDepth = 15;
inline constexpr std::uint32_t kGameUiMaxDraws = 4096;
// The most work one scene walk may do, counted as layer visits plus one
// for every 16 keys of each keyframe table checked (a layer visit costs
// about as much as scanning that many keys; each table is checked once). Components may be shared by several
// layers, so without this a small file whose layers all name the next
// component would take exponential time; a scene within the draw cap stays
// far below it.
inline constexpr std::uint64_t kSceneWalkBudget = 1u << 18;

bool parse_game_ui_pack(const std::uint8_t* data, std::uint64_t size, GameUiPack& pack,
                        std::string* error = nullptr);
bool parse_shared_ui_pack(const std::uint8_t* data, std::uint64_t size, GameUiPack& pack,
                          std::string* error = nullptr);
bool load_game_ui_pack_file(const char* path, GameUiPack& pack, std::string* error = nullptr);
bool load_shared_ui_pack_file(const char* path, GameUiPack& pack, std::string* error = nullptr);

// True, with the header, when `index` names a valid scene header.
bool game_ui_scene(const GameUiPack& pack, std::uint32_t index, GameUiScene& scene);

// Both clear `draws` and `error` first; on failure `draws` keeps what was
// produced before it.
bool game_ui_scene_base_draws(const GameUiPack& pack, std::uint32_t index, std::vector<GameUiDraw>& draws,
                              std::string* error = nullptr);
bool game_ui_scene_frame_draws(const GameUiPack& pack, std::uint32_t index, float frame,
                               std::vector<GameUiDraw>& draws, std::string* error = nullptr);

}  // namespace velora::platform
