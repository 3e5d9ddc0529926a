// Code-data ranges of translated routines read the executable image's own
// bytes: the bridge, below this layer, is told where they come from.
#include <cstdio>
#include <string>

#include "bridge/translated_bridge.h"
#include "install/exe_image.h"
#include "install/translated_aliases.h"

namespace velora::platform {
namespace {

const std::uint8_t* image_bytes(std::uint32_t address, std::uint32_t length) {
    return exe_image_bytes(address, length);
}

const bool registered = [] {
    translated_set_image_source(image_bytes);
    return true;
}();

// A word of the installed image, or false when the image lacks it.
bool image_word(std::uint32_t address, std::uint32_t& word) {
    try {
        word = exe_image_u32(address);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

void exe_bind_translated_aliases(const TranslatedFunction* set, const char* name) {
    try {
        const std::string refused = translated_bind_aliases(set, image_word);
        if (!refused.empty()) std::fprintf(stderr, "[%s] image-bound routines left out:\n%s", name, refused.c_str());
    } catch (...) {
        std::fprintf(stderr, "[%s] image-bound routines left out\n", name);
    }
}
}  // namespace velora::platform
