// Installs a synthetic image holding the scene renderer's executable words.
#pragma once

#include "support/scene_render_words.h"
#include "support/synthetic_image.h"

#include <gtest/gtest.h>

namespace velora::test_support {

inline void install_scene_image(void (*extra)(SyntheticImage&) = nullptr) {
    SyntheticImage image;
    place_scene_render_words(image);
    if (extra) extra(image);
    std::string error;
    ASSERT_TRUE(install_synthetic_image(image.bytes, synthetic_identity(image.bytes), &error)) << error;
}

}  // namespace velora::test_support
