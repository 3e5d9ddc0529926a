// Writes the seed corpus of the frontend pack targets with the test
// writers: fuzz_seeds <folder> makes <folder>/<target>/<seed> files.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/pack_writers_frontend.h"

namespace {

using namespace velora::test_support;

void write(const std::string& folder, const std::string& target, const std::string& name,
           const std::vector<std::uint8_t>& bytes, bool fix_flag = true) {
    const std::filesystem::path dir = std::filesystem::path(folder) / target;
    std::filesystem::create_directories(dir);
    std::FILE* file = std::fopen((dir / name).c_str(), "wb");
    if (!file) return;
    if (fix_flag) std::fputc(1, file);
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

std::vector<std::uint8_t> join(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

GuiPackPlan gui(std::uint32_t textures) {
    GuiPackPlan plan;
    for (std::uint32_t i = 0; i < textures; ++i) plan.textures.push_back({8, 8, 1, {}});
    SprAniPlan animation;
    SprAniScene scene = simple_scene(1, 8, 8, {0, 0, 8, 8});
    SprAniLayer outer;
    outer.component = 0;
    outer.rotation = 30;
    outer.channels[kPosX] = SprAniChannel{0, 1, {{0, 0, 0, 256}, {10, 512, 128, 0}}, {}};
    scene.components.push_back(SprAniComponent{{outer, outer}, {}, {}});
    animation.scenes.push_back(scene);
    animation.pointer_count = textures == 11 ? 319 : 108;
    plan.animation = sprani_body(animation);
    return plan;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    for (std::uint32_t v = 4; v <= 12; v += 4)
        write(folder, "loader_asset_pack_fuzz", "v" + std::to_string(v), write_loader_pack(v, default_loader_records(v)));
    for (const char* tag : {"VLRFEP3", "VLRFEP4", "VLRFEP5", "VLRFEP6", "VLRLDP1", "VLRLDP2"})
        write(folder, "frontend_preview_pack_fuzz", tag, write_preview_pack(preview_plan(tag)));
    write(folder, "game_ui_pack_fuzz", "game", write_gui_pack(gui(7)));
    write(folder, "shared_ui_pack_fuzz", "shared", write_gui_pack(gui(11)));
    write(folder, "frontend_font_pack_fuzz", "fonts", write_font_pack(default_fonts()));

    const std::vector<std::uint8_t> body = gui(7).animation;
    std::vector<std::uint8_t> scene_input = {4, 0, 0, 0, 0xA0, 0x40};  // 4 scenes at frame 5.0
    write(folder, "sprani_scene_fuzz", "scene", join(scene_input, body), false);

    SprAniPlan start;
    for (int i = 0; i < 9; ++i) start.scenes.push_back(simple_scene(static_cast<std::uint32_t>(i % 5), 4, 4, {0, 0, 4, 4}));
    const std::vector<std::uint8_t> textures =
        xst_pack({{4, 4, "DXT1"}, {8, 4, "DXT5"}, {4, 8, "DXT3"}, {1, 1, "DXT1"}, {16, 16, "DXT5"}});
    std::vector<std::uint8_t> split(4, 0);
    fe_put32(split, 0, static_cast<std::uint32_t>(textures.size()));
    write(folder, "start_loading_fuzz", "start", join(join(split, textures), sprani_file(sprani_body(start))), false);
    return 0;
}
