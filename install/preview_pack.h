// Frontend preview packs: menu and loading scenes already flattened into
// textured quads ("VLRFEP3" to "VLRFEP6", "VLRLDP1", "VLRLDP2"), and the
// animation view that lets their scenes be drawn frame by frame.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "install/gui_pack.h"

namespace velora::platform {

struct FrontendPreviewTexture {
    std::uint32_t id = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t format = 0;
    std::vector<std::uint8_t> data;
};

struct FrontendPreviewScene {
    std::uint32_t id = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t first_draw = 0;
    std::uint32_t draw_count = 0;
};

struct FrontendPreviewDraw {
    std::uint32_t texture_id = 0;
    std::uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::array<float, 8> corners{};
    std::uint32_t index = 0;  // within its scene
};

struct FrontendPreviewPack {
    std::uint32_t texture_id_limit = 0;
    std::uint32_t scene_limit = 0;
    // Texture pack stored and inflated, animation stored and inflated.
    std::array<std::uint32_t, 4> source_sizes{};
    std::array<std::array<std::uint8_t, 32>, 4> source_fields{};
    std::vector<FrontendPreviewTexture> textures;
    std::vector<FrontendPreviewScene> scenes;
    std::vector<FrontendPreviewDraw> draws;
    std::vector<std::uint8_t> animation_source;
};

bool parse_frontend_preview_pack(const std::uint8_t* data, std::uint64_t size, FrontendPreviewPack& pack,
                                 std::string* error = nullptr);
bool load_frontend_preview_pack_file(const char* path, FrontendPreviewPack& pack, std::string* error = nullptr);

// The first scene with that id, or null.
const FrontendPreviewScene* find_frontend_preview_scene(const FrontendPreviewPack& pack, std::uint32_t id);

// A GUI pack over the pack's animation source with texture sizes only; its
// frame-0 draws must reproduce the flattened ones. `view` changes only on
// success.
bool make_frontend_animation_view(const FrontendPreviewPack& pack, GameUiPack& view, std::string* error = nullptr);

}  // namespace velora::platform
