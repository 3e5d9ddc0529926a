// Places, in a synthetic image, the executable words the scene renderer
// reads: shader token streams, stored declarations, the shader linker's
// fragments, the vertex shader table and the renderer's constants. The
// values are small made-up ones a test can recognise, not the game's; the
// areas chosen for the streams keep clear of the sound tables that every
// default image holds at 0x6242E8.
#pragma once

#include "support/synthetic_image.h"

#include <cstdint>

namespace velora::test_support {

// Fragment k of the linker table carries the single token 0xF0000000 | k
// between its leading word and its end token, so a linked stream shows
// which fragments it took.
inline constexpr std::uint32_t kSceneFragmentBase = 0x624C00;
inline constexpr std::uint32_t kSceneFragmentStride = 12;
inline constexpr std::uint32_t kSceneClosingToken = 0xF00000FF;
// The shader stored for table entry k holds the tokens {0xFFFE0101, 0xA0000000 | k}.
inline constexpr std::uint32_t kSceneTableTokens = 0x625100;
inline constexpr std::uint32_t kSceneShaderSwitch = 0x00000101;

void place_scene_render_words(SyntheticImage& image);

}  // namespace velora::test_support
