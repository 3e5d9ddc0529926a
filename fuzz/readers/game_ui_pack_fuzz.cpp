// parse_game_ui_pack on any bytes.
#include "fuzz/readers/ui_pack_common.h"

// The shared runner's result goes straight to libFuzzer, which accepts only 0 or -1.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return velora::fuzz::run_ui_pack(velora::platform::parse_game_ui_pack, data, size);
}
