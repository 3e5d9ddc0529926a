// The glyph, image and icon lists that the context keeps for the native
// frontend: one set of its own and the lists of the native frontend
// screens. The host gathers them, with the title widgets' and the licence
// owners' lists, into the frontend layer of every presented frame.
#pragma once

#include <array>
#include <vector>

#include "frontend/frontend_items.h"

namespace velora::platform {

struct NativeRuntimeContext;

struct NativeFrontendLists {
    // The context's own lists.
    std::vector<FrontendGlyph> glyphs;
    std::vector<FrontendListImage> images;
    std::vector<FrontendWindowIcon> icons;

    // The native screens' lists, in the order they are drawn: glyph list 0
    // is the categories screen's, 1 the missions screen's, 2 the requests
    // screen's.
    static constexpr std::size_t kCategoriesGlyphs = 0;
    static constexpr std::size_t kMissionsGlyphs = 1;
    static constexpr std::size_t kRequestsGlyphs = 2;
    std::array<std::vector<FrontendGlyph>, 9> screen_glyphs;
    std::array<std::vector<FrontendListImage>, 6> screen_images;
    std::vector<FrontendWindowIcon> screen_icons;
};

// The context's lists, made on first use.
NativeFrontendLists& native_frontend_lists(NativeRuntimeContext& context);

}  // namespace velora::platform
