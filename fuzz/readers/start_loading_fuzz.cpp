// The START loading build on any texture pack and animation (the input
// split at a position its first word names), and the preview reader on
// every pack it builds: a built pack must always be one the reader accepts
// or refuses cleanly.
#include "fuzz/readers/fuzz_support.h"
#include "install/frontend_packs.h"
#include "install/preview_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    std::uint32_t split;
    std::memcpy(&split, data, 4);
    data += 4;
    size -= 4;
    split = size == 0 ? 0 : split % (size + 1);
    velora::platform::StartLoadingSources sources;
    sources.texture_pack.assign(data, data + split);
    sources.texture_stored_size = split + 1;
    sources.animation.assign(data + split, data + size);
    sources.animation_stored_size = size - split + 1;
    std::vector<std::uint8_t> out;
    std::string error;
    if (velora::platform::build_start_loading_pack(sources, out, &error)) {
        velora::platform::FrontendPreviewPack pack;
        velora::platform::parse_frontend_preview_pack(out.data(), out.size(), pack, &error);
    }
    std::vector<velora::platform::DdsEntry> entries;
    velora::platform::scan_dds(sources.texture_pack, 2, entries, &error);
    return 0;
}
