// A scene renderer for the differential targets whose rows are handed one.
// Its start-up reads the executable's shader and constant words, so it is
// built over the synthetic image's, which go again once it stands; the
// render globals' range the start-up bound is bound to bytes of its own.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "render/embedded_shader_data.h"
#include "render/pc_scene_renderer.h"
#include "support/scene_render_words.h"
#include "support/synthetic_image.h"

namespace velora::fuzz {

// The image's words the render globals start from: the shader switch
// word, none set. Bound again after a renderer is built over an installed
// image, whose removal unbinds every range.
inline void bind_render_image() {
    static std::array<std::uint8_t, 8> image{};
    for (platform::EmbeddedRenderRange& range : platform::EmbeddedRenderRanges::table)
        if (range.address == 0x740C98) range.bytes = image.data();
}

// A scene renderer over `device`, built over the synthetic image (after
// `then`, given the renderer, did what else needs the image's words).
template <class Device, class Then>
platform::PcSceneRenderer* renderer_over_the_synthetic_image(Device& device, Then&& then) {
    platform::PcSceneRenderer* built = nullptr;
    {
        const test_support::ImageStateScope scope;
        test_support::SyntheticImage image;
        test_support::place_scene_render_words(image);
        std::string error;
        if (!test_support::install_synthetic_image(image.bytes, test_support::synthetic_identity(image.bytes), &error)) {
            std::fprintf(stderr, "twins: the synthetic image: %s\n", error.c_str());
            std::abort();
        }
        built = new platform::PcSceneRenderer(device);
        then(*built);
    }
    bind_render_image();
    return built;
}
template <class Device>
platform::PcSceneRenderer* renderer_over_the_synthetic_image(Device& device) {
    return renderer_over_the_synthetic_image(device, [](platform::PcSceneRenderer&) {});
}

}  // namespace velora::fuzz
