// parse_frontend_image_bank on any bytes, then the quads of every image the
// parsed header lists (the first 256 and the one past them): as bank images
// under each flag pair and stretched in the four modes. Input: the raw XST
// pack.
#include <bit>
#include <cstdint>
#include <string>

#include "frontend/frontend_items.h"
#include "install/pack_bytes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velora::platform;
    FrontendImageBank bank;
    std::string error;
    if (!parse_frontend_image_bank(data, size, bank, &error)) return 0;
    const std::uint32_t images = bank.header.size() >= 32 ? pack_bytes::le32(bank.header.data() + 24) : 0;
    std::array<MeshPreviewVertex, 4> quad{};
    unsigned int texture = 0;
    for (std::uint32_t i = 0; i <= images && i < 257; ++i) {
        FrontendListImage image;
        image.routine = 0x42D280;
        image.args = {0, 0x30000u | i, 0x80FF4020u, static_cast<std::uint32_t>(-7), 300, i & 3, 0, 0,
                      std::bit_cast<std::uint32_t>(static_cast<float>(i % 21))};
        frontend_image_quad(image, bank, quad, texture);
        image.routine = 0x42D300;
        image.args[0] = i & 3;
        image.args[6] = std::bit_cast<std::uint32_t>(16.0f + static_cast<float>(i));
        image.args[7] = std::bit_cast<std::uint32_t>(-8.5f);
        frontend_image_quad(image, bank, quad, texture);
    }
    return 0;
}
