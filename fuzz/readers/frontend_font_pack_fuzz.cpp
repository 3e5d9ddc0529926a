// parse_frontend_font_pack on any bytes.
#include "frontend/font_pack.h"
#include "fuzz/readers/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const bool fix = velora::fuzz::take_fixup_flag(data, size);
    std::vector<std::uint8_t> bytes(data, data + size);
    std::uint32_t crc;
    // The checksum covers byte 32 to the end and is stored at byte 28. The size test comes first
    // because a shorter input would make the subtraction wrap.
    if (fix && bytes.size() >= 32 && velora::fuzz::crc_of(bytes, 32, bytes.size() - 32, crc))
        velora::fuzz::put(bytes, 28, crc);
    velora::platform::FrontendFontPack pack;
    std::string error;
    velora::platform::parse_frontend_font_pack(bytes.data(), bytes.size(), pack, &error);
    return 0;
}
