// Code-data ranges of translated routines read the executable image's own
// bytes: the bridge, below this layer, is told where they come from.
#include "bridge/translated_bridge.h"
#include "install/exe_image.h"

namespace velora::platform {
namespace {

const std::uint8_t* image_bytes(std::uint32_t address, std::uint32_t length) {
    return exe_image_bytes(address, length);
}

const bool registered = [] {
    translated_set_image_source(image_bytes);
    return true;
}();

}  // namespace
}  // namespace velora::platform
