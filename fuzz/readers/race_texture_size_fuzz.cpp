// The race effects' texture size query over arbitrary bank bytes: a handle,
// the bank's table and entry offsets, its bytes and its video data. Every
// offset is checked before it is read; an answer is two powers of two.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "effects/native_race_effects.h"
#include "render/pc_flush.h"

namespace {
std::uint32_t word(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
bool power_of_two(std::uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 16) return 0;
    const std::uint32_t handle = word(data);
    velora::platform::PcPmtResources bank;
    bank.texture_table = word(data + 4);
    bank.texture_records = static_cast<std::int32_t>(word(data + 8));
    const std::size_t rest = size - 16;
    const std::size_t system = rest == 0 ? 0 : word(data + 12) % (rest + 1);
    bank.system.assign(data + 16, data + 16 + system);
    // The video data in a buffer of its own, so a read past it is caught.
    std::vector<std::uint8_t> video(data + 16 + system, data + size);
    bank.video = video.empty() ? nullptr : video.data();
    bank.video_length = video.size();
    std::uint32_t width = 0, height = 0;
    if (velora::platform::race_effects_texture_size(bank, handle, width, height)) {
        if (!power_of_two(width) || !power_of_two(height)) std::abort();
    } else if (width != 0 || height != 0) {
        std::abort();
    }
    return 0;
}
