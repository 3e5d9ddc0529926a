// The renderer's settings as the host's environment gives them: the 3D
// scene's render scale, the tile executor's draw threads and which frames
// are rendered: text read into numbers, apart from the frame work they steer.

#include "mac/mac_renderer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace velora::mac_runtime {

bool mac_render_scale(const char* value, unsigned int& scale, std::string& error) {
    if (value == nullptr) {
        scale = 3;
        return true;
    }
    if (value[0] >= '1' && value[0] <= '4' && value[1] == '\0') {
        scale = static_cast<unsigned int>(value[0] - '0');
        return true;
    }
    error = "VLR_MAC_RENDER_SCALE must be 1, 2, 3 or 4";
    return false;
}

unsigned mac_draw_threads(const char* value) {
    if (value == nullptr) return 0;
    char* end = nullptr;
    const unsigned long n = std::strtoul(value, &end, 10);
    if (end == value || *end != '\0' || n > 64) return 0;
    return static_cast<unsigned>(n);
}

RenderSelection render_selection(const char* every, const char* begin, const char* end) {
    RenderSelection s;
    auto number = [](const char* text) {
        const unsigned long long v = std::strtoull(text, nullptr, 10);
        return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(v);
    };
    if (every != nullptr) {
        s.every_set = true;
        s.every = std::max<std::uint32_t>(number(every), 1);
    }
    if (begin != nullptr) {
        s.begin_set = true;
        s.begin = number(begin);
        if (end != nullptr) {
            s.end_set = true;
            s.end = number(end);
        }
    }
    return s;
}

bool render_frame_selected(const RenderSelection& s, std::uint32_t frame) {
    if (s.begin_set) return frame >= s.begin && (!s.end_set || frame <= s.end);
    if (s.every_set) return frame % s.every == 0;
    return true;
}

}  // namespace velora::mac_runtime
