// parse_frontend_preview_pack on any bytes, then the scene lookup and the
// animation view of what it accepts.
#include "fuzz/readers/fuzz_support.h"
#include "install/preview_pack.h"

// Copies the input and, when its fixup flag is set, rewrites the stored CRCs from the bytes before
// parsing; a refused pack ends the run without lookup or view.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const bool fix = velora::fuzz::take_fixup_flag(data, size);
    std::vector<std::uint8_t> bytes(data, data + size);
    if (fix && bytes.size() >= 224) {
        const std::uint32_t textures = velora::fuzz::word(bytes, 16);
        // The 64-bit index keeps 32 * t from wrapping for a huge count. The size bound wins over
        // the count: 300 bytes hold records ending at 256 and 288, and the third, ending at 320,
        // stops the loop.
        for (std::uint64_t t = 0; t < textures && 224 + 32 * t + 32 <= bytes.size(); ++t) {
            const std::uint64_t r = 224 + 32 * t;
            std::uint32_t crc;
            if (velora::fuzz::crc_of(bytes, velora::fuzz::word(bytes, r + 16), velora::fuzz::word(bytes, r + 20), crc))
                velora::fuzz::put(bytes, r + 24, crc);
        }
        // Comes after the loop, so a range that covers texture records is summed with their new
        // CRCs.
        std::uint32_t crc;
        if (velora::fuzz::crc_of(bytes, velora::fuzz::word(bytes, 84), velora::fuzz::word(bytes, 88), crc))
            velora::fuzz::put(bytes, 92, crc);
    }
    velora::platform::FrontendPreviewPack pack;
    std::string error;
    if (velora::platform::parse_frontend_preview_pack(bytes.data(), bytes.size(), pack, &error)) {
        if (!pack.scenes.empty()) velora::platform::find_frontend_preview_scene(pack, pack.scenes.back().id);
        velora::platform::GameUiPack view;
        velora::platform::make_frontend_animation_view(pack, view, &error);
    }
    return 0;
}
