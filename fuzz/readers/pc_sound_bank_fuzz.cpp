// The sound manager's bank parser (0x42F4C0) on arbitrary bytes (the first
// byte picks the slot); what loads is played and mixed.
#include <cstdint>
#include <vector>

#include "audio/pc_sound.h"

namespace {

const velora::platform::SoundTables& tables() {
    static const velora::platform::SoundTables t = [] {
        velora::platform::SoundTables s;
        s.ids.resize(velora::platform::kSoundIdCount);
        for (auto& r : s.ids) r = {22050, 15, 3, 2, 44100};
        return s;
    }();
    return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint32_t slot = data[0] % 12;
    velora::platform::PcSound sound(tables());
    sound.ready = 1;
    sound.parse_42f4c0(data + 1, size - 1, slot);
    for (std::uint32_t id = 0; id < 8; ++id) {
        auto& buffer = slot == 5 ? sound.layer_buffer(id) : sound.effect_buffer(id);
        sound.play_412770(buffer, id % 2 == 0, -300 * static_cast<std::int32_t>(id), 0, 0, 0.0f, 0.0f);
    }
    std::vector<double> acc(2 * 1024, 0.0);
    sound.mix_add(acc.data(), 1024);
    return 0;
}
