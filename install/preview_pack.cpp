#include "install/preview_pack.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "install/exe_packs.h"
#include "install/frontend_packs.h"
#include "install/pack_bytes.h"

namespace velora::platform {

namespace {

using velora::platform::pack_bytes::fail;

using velora::platform::pack_bytes::le32;

using velora::platform::pack_bytes::lef;

enum class SceneIds { fixed, increasing, loading };

// The limits of one member of the family.
struct Member {
    char tag[8];
    std::uint32_t version;
    std::uint32_t min_textures, max_textures;
    std::uint32_t min_scenes, max_scenes;
    std::uint32_t min_draws, max_draws;
    std::uint64_t min_animation;  // 0: no animation source
    SceneIds ids;
    bool any_scene_size;          // else 640 x 480
    bool empty_scenes;            // scenes may have no draws
    float corner_limit;
    std::uint32_t texture_id_limit;
    std::uint32_t scene_limit;
};

const Member kMembers[] = {
    {{'V', 'L', 'R', 'F', 'E', 'P', '3', 0}, 3, 10, 10, 9, 9, 26, 26, 0, SceneIds::fixed, false, false, 4096.0f, 129, 224},
    {{'V', 'L', 'R', 'F', 'E', 'P', '4', 0}, 4, 1, 129, 1, 224, 1, 10000, 0, SceneIds::increasing, false, false, 4096.0f, 129, 224},
    {{'V', 'L', 'R', 'F', 'E', 'P', '5', 0}, 5, 1, 129, 1, 224, 1, 10000, 900, SceneIds::increasing, false, false, 4096.0f, 129, 224},
    {{'V', 'L', 'R', 'F', 'E', 'P', '6', 0}, 6, 1, 129, 1, 224, 1, 10000, 900, SceneIds::increasing, true, true, 8192.0f, 129, 224},
    {{'V', 'L', 'R', 'L', 'D', 'P', '1', 0}, 1, 1, 5, 9, 9, 1, 10000, 0, SceneIds::loading, false, false, 4096.0f, 5, 9},
    {{'V', 'L', 'R', 'L', 'D', 'P', '2', 0}, 2, 1, 5, 9, 9, 1, 10000, 40, SceneIds::loading, false, false, 4096.0f, 5, 9},
};

const std::uint32_t kFep3Textures[10] = {94, 96, 88, 90, 87, 125, 95, 86, 91, 89};
const std::uint32_t kFep3Scenes[9] = {0x440094, 0x44008E, 0x440093, 0x440092, 0x44008B,
                                      0x440096, 0x440095, 0x44008F, 0x440090};

constexpr std::uint64_t kPreviewHeaderSize = 224;
constexpr std::uint32_t kMaxTextureSide = 2048;

const PackFileRule kPreviewFileRule{0,
                                    kFrontendPackLimit,
                                    "null frontend pack path",
                                    "cannot open frontend pack",
                                    "cannot size frontend pack",
                                    "frontend pack file outside bounds",
                                    "frontend pack read mismatch"};

}  // namespace

bool parse_frontend_preview_pack(const std::uint8_t* data, std::uint64_t size, FrontendPreviewPack& pack,
                                 std::string* error) {
    if (error) error->clear();
    if (data == nullptr || size < kPreviewHeaderSize || size > kFrontendPackLimit) {
        fail(error, "frontend pack size outside bounds");
        return false;
    }
    const Member* member = nullptr;
    for (const Member& m : kMembers) {
        if (std::memcmp(data, m.tag, 8) == 0) member = &m;
    }
    if (member == nullptr) {
        fail(error, "frontend pack magic mismatch");
        return false;
    }
    auto word = [&](std::uint64_t offset) { return le32(data + offset); };
    const std::uint32_t textures = word(16), scenes = word(24), draws = word(32);
    const std::uint64_t scene_table = kPreviewHeaderSize + 32ull * textures;
    const std::uint64_t draw_table = scene_table + 24ull * scenes;
    const std::uint64_t texture_data = draw_table + 64ull * draws;
    const std::uint64_t source_offset = word(84), source_size = word(88);
    bool header_ok = word(8) == member->version && word(12) == kPreviewHeaderSize && textures >= member->min_textures &&
                     textures <= member->max_textures && scenes >= member->min_scenes &&
                     scenes <= member->max_scenes && draws >= member->min_draws && draws <= member->max_draws &&
                     word(20) == 32 && word(28) == 24 && word(36) == 64 && word(40) == kPreviewHeaderSize &&
                     word(44) == scene_table && word(48) == draw_table && word(52) == texture_data &&
                     word(56) == size && size >= texture_data && word(60) == member->texture_id_limit &&
                     word(64) == member->scene_limit;
    if (header_ok && member->min_animation != 0) {
        header_ok = source_size >= member->min_animation && source_offset <= size &&
                    size - source_offset == source_size &&
                    pack_crc32(data + source_offset, source_size) == word(92);
    } else if (header_ok) {
        header_ok = source_offset == 0 && source_size == 0 && word(92) == 0;
    }
    if (!header_ok) {
        fail(error, "frontend pack header mismatch");
        return false;
    }
    FrontendPreviewPack fresh;
    fresh.texture_id_limit = member->texture_id_limit;
    fresh.scene_limit = member->scene_limit;
    for (int i = 0; i < 4; ++i) {
        fresh.source_sizes[i] = word(68 + 4 * i);
        std::memcpy(fresh.source_fields[i].data(), data + 96 + 32 * i, 32);
    }
    for (std::uint32_t s : fresh.source_sizes) {
        if (s == 0) {
            fail(error, "frontend source sizes missing");
            return false;
        }
    }

    std::uint64_t running = texture_data;
    for (std::uint32_t t = 0; t < textures; ++t) {
        const std::uint64_t r = kPreviewHeaderSize + 32ull * t;
        FrontendPreviewTexture texture;
        texture.id = word(r);
        texture.width = word(r + 4);
        texture.height = word(r + 8);
        texture.format = word(r + 12);
        const std::uint64_t offset = word(r + 16), bytes = word(r + 20);
        bool ok = texture.id < member->texture_id_limit &&
                  (member->ids != SceneIds::fixed || texture.id == kFep3Textures[t]) && texture.width >= 1 &&
                  texture.width <= kMaxTextureSide && texture.height >= 1 && texture.height <= kMaxTextureSide &&
                  texture.format >= 1 && texture.format <= 3 &&
                  bytes == dxt_top_level_bytes(texture.width, texture.height, texture.format) && offset == running &&
                  offset <= size && size - offset >= bytes && word(r + 28) == 0;
        for (const FrontendPreviewTexture& earlier : fresh.textures) ok = ok && earlier.id != texture.id;
        if (ok) ok = pack_crc32(data + offset, bytes) == word(r + 24);
        if (!ok) {
            fail(error, "frontend texture record mismatch");
            return false;
        }
        texture.data.assign(data + offset, data + offset + bytes);
        fresh.textures.push_back(std::move(texture));
        running += bytes;
    }

    std::uint64_t next_draw = 0;
    for (std::uint32_t s = 0; s < scenes; ++s) {
        const std::uint64_t r = scene_table + 24ull * s;
        FrontendPreviewScene scene{word(r), word(r + 4), word(r + 8), word(r + 12), word(r + 16)};
        bool ok = true;
        switch (member->ids) {
        case SceneIds::fixed: ok = scene.id == kFep3Scenes[s]; break;
        case SceneIds::loading: ok = scene.id == kStartLoadingFirstScene + s; break;
        case SceneIds::increasing:
            ok = scene.id >= 0x440000 && scene.id < 0x440000 + 224 &&
                 (fresh.scenes.empty() || scene.id > fresh.scenes.back().id);
            break;
        }
        if (member->any_scene_size) {
            ok = ok && scene.width >= 1 && scene.width <= 4096 && scene.height >= 1 && scene.height <= 4096;
        } else {
            ok = ok && scene.width == 640 && scene.height == 480;
        }
        ok = ok && scene.first_draw == next_draw && (member->empty_scenes || scene.draw_count != 0) &&
             std::uint64_t{scene.first_draw} + scene.draw_count <= draws && word(r + 20) == 0;
        if (!ok) {
            fail(error, "frontend scene record mismatch");
            return false;
        }
        next_draw += scene.draw_count;
        fresh.scenes.push_back(scene);
    }
    if (next_draw != draws) {
        fail(error, "frontend scene draw coverage mismatch");
        return false;
    }

    std::size_t scene_index = 0;
    for (std::uint32_t d = 0; d < draws; ++d) {
        while (d >= std::uint64_t{fresh.scenes[scene_index].first_draw} + fresh.scenes[scene_index].draw_count)
            ++scene_index;
        const std::uint64_t r = draw_table + 64ull * d;
        FrontendPreviewDraw draw;
        draw.texture_id = word(r);
        draw.x0 = word(r + 4);
        draw.y0 = word(r + 8);
        draw.x1 = word(r + 12);
        draw.y1 = word(r + 16);
        for (int i = 0; i < 8; ++i) draw.corners[i] = lef(data + r + 20 + 4 * i);
        draw.index = word(r + 52);
        const FrontendPreviewTexture* texture = nullptr;
        for (const FrontendPreviewTexture& t : fresh.textures) {
            if (t.id == draw.texture_id) texture = &t;
        }
        if (texture == nullptr || draw.x0 >= draw.x1 || draw.x1 > texture->width || draw.y0 >= draw.y1 ||
            draw.y1 > texture->height || draw.index != d - fresh.scenes[scene_index].first_draw ||
            word(r + 56) != 0 || word(r + 60) != 0) {
            fail(error, "frontend draw record mismatch");
            return false;
        }
        for (float c : draw.corners) {
            if (!std::isfinite(c) || std::fabs(c) > member->corner_limit) {
                fail(error, "frontend draw coordinate outside bounds");
                return false;
            }
        }
        fresh.draws.push_back(draw);
    }

    const std::uint64_t data_end = member->min_animation != 0 ? source_offset : size;
    if (running != data_end) {
        fail(error, "frontend pack trailing bytes");
        return false;
    }
    if (member->min_animation != 0) {
        const std::uint8_t* source = data + source_offset;
        const std::uint64_t table = 4ull * member->scene_limit + 4;
        if (le32(source) != table || le32(source + 4ull * member->scene_limit) != 0) {
            fail(error, "KOVA_FE animation pointer table mismatch");
            return false;
        }
        fresh.animation_source.assign(source, source + source_size);
    }
    pack = std::move(fresh);
    return true;
}

bool load_frontend_preview_pack_file(const char* path, FrontendPreviewPack& pack, std::string* error) {
    std::vector<std::uint8_t> bytes;
    if (!read_pack_file(path, kPreviewFileRule, bytes, error)) return false;
    return parse_frontend_preview_pack(bytes.data(), bytes.size(), pack, error);
}

const FrontendPreviewScene* find_frontend_preview_scene(const FrontendPreviewPack& pack, std::uint32_t id) {
    for (const FrontendPreviewScene& scene : pack.scenes) {
        if (scene.id == id) return &scene;
    }
    return nullptr;
}

bool make_frontend_animation_view(const FrontendPreviewPack& pack, GameUiPack& view, std::string* error) {
    if (error) error->clear();
    if (pack.animation_source.empty() || pack.texture_id_limit == 0 || pack.scene_limit == 0) {
        fail(error, "frontend animation absent");
        return false;
    }
    GameUiPack fresh;
    fresh.scene_count = pack.scene_limit;
    fresh.animation = pack.animation_source;
    fresh.textures.resize(pack.texture_id_limit);
    for (const FrontendPreviewTexture& texture : pack.textures) {
        if (texture.id >= fresh.textures.size()) continue;  // a parsed pack never has one
        GameUiTexture& slot = fresh.textures[texture.id];
        slot.width = texture.width;
        slot.height = texture.height;
        slot.format = texture.format;
    }
    std::vector<GameUiDraw> draws;
    for (const FrontendPreviewScene& scene : pack.scenes) {
        if (!game_ui_scene_frame_draws(fresh, scene.id & 0xFFFF, 0.0f, draws, error)) return false;
        if (draws.size() != scene.draw_count ||
            std::uint64_t{scene.first_draw} + scene.draw_count > pack.draws.size()) {
            fail(error, "KOVA_FE animated draw count mismatch");
            return false;
        }
        for (std::size_t i = 0; i < draws.size(); ++i) {
            const GameUiDraw& a = draws[i];
            const FrontendPreviewDraw& b = pack.draws[scene.first_draw + i];
            if (a.atlas != b.texture_id || static_cast<std::uint32_t>(a.x0) != b.x0 ||
                static_cast<std::uint32_t>(a.y0) != b.y0 || static_cast<std::uint32_t>(a.x1) != b.x1 ||
                static_cast<std::uint32_t>(a.y1) != b.y1) {
                fail(error, "KOVA_FE animated layer order mismatch");
                return false;
            }
        }
    }
    view = std::move(fresh);
    return true;
}

}  // namespace velora::platform
