// SprAni scene evaluation on any animation body: the static pose and the
// pose at a frame taken from the input, for every scene. Input: u16 scene
// count, float frame, then the body; two atlases of 64 x 64.
#include "fuzz/readers/fuzz_support.h"
#include "install/gui_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 6) return 0;
    velora::platform::GameUiPack pack;
    pack.scene_count = static_cast<std::uint32_t>(data[0] | data[1] << 8) % 64;
    float frame;
    std::memcpy(&frame, data + 2, 4);
    pack.animation.assign(data + 6, data + size);
    pack.textures.assign(2, velora::platform::GameUiTexture{64, 64, 1, {}});
    std::vector<velora::platform::GameUiDraw> draws;
    std::string error;
    for (std::uint32_t s = 0; s < pack.scene_count; ++s) {
        velora::platform::GameUiScene scene;
        velora::platform::game_ui_scene(pack, s, scene);
        velora::platform::game_ui_scene_base_draws(pack, s, draws, &error);
        velora::platform::game_ui_scene_frame_draws(pack, s, frame, draws, &error);
    }
    return 0;
}
