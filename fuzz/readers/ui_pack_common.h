// The GUI pack targets: the reader of one kind on any bytes, with the header
// CRC fixed up on request, then every scene evaluated at an odd frame.
#pragma once

#include "fuzz/readers/fuzz_support.h"
#include "install/gui_pack.h"

namespace velora::fuzz {

using UiParser = bool (*)(const std::uint8_t*, std::uint64_t, platform::GameUiPack&, std::string*);

inline int run_ui_pack(UiParser parse, const std::uint8_t* data, std::size_t size) {
    const bool fix = take_fixup_flag(data, size);
    std::vector<std::uint8_t> bytes(data, data + size);
    std::uint32_t crc;
    if (fix && bytes.size() >= 64 && crc_of(bytes, 64, bytes.size() - 64, crc)) put(bytes, 60, crc);
    platform::GameUiPack pack;
    std::string error;
    if (parse(bytes.data(), bytes.size(), pack, &error)) {
        std::vector<platform::GameUiDraw> draws;
        for (std::uint32_t s = 0; s < pack.scene_count; ++s) platform::game_ui_scene_frame_draws(pack, s, 7.25f, draws, &error);
    }
    return 0;
}

}  // namespace velora::fuzz
