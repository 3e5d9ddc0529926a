// The window renderer's counters as the final status report reads them.
// The renderer above this folder fills the record; the report, written
// here, only reads it.
#pragma once

#include <cstdint>

namespace velora::mac_runtime {

struct MacRendererStats {
    std::uint64_t gpu_ns = 0;
    std::uint32_t frames = 0;          // calls of mac_renderer_draw
    std::uint32_t frames_without_2d = 0;
    std::uint32_t movie_frames = 0;
    std::uint32_t preview_textures = 0;
    std::uint32_t preview_scenes = 0;
    std::uint32_t scene_draws = 0;     // of the current frontend scene
    std::uint32_t scene_token = 0;
    std::uint32_t scene_width = 0;
    std::uint32_t scene_height = 0;
    std::uint32_t frontend_frames = 0;
    std::uint32_t scene_changes = 0;
    std::uint32_t animation_updates = 0;
    float animation_frame = 0;
    float animation_end = 0;
    std::uint32_t animation_complete = 0;
    std::uint32_t overlay_frames = 0;
    std::uint32_t overlay_token = 0;
    std::uint32_t overlay_draws = 0;
    std::uint32_t sprite_frames = 0;
    std::uint32_t sprite_instances = 0;
    std::uint32_t sprite_draws = 0;
    std::uint32_t start_scenes = 0;
    std::uint32_t start_textures = 0;
    std::uint32_t start_draws = 0;
    std::uint32_t start_frames = 0;
    std::uint32_t start_updates = 0;
    float start_frame = 0;
    std::uint32_t bank_textures = 0;   // the bank's texture count plus one
    std::uint32_t bank_textures_copy = 0;
    std::uint32_t shared_scenes = 0;
    std::uint32_t fonts = 0;
    std::uint32_t glyphs = 0;          // of the last frame
    std::uint32_t glyph_frames = 0;
    std::uint32_t images = 0;
    std::uint32_t icons = 0;
};

}  // namespace velora::mac_runtime
