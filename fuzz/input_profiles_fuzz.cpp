// The input devices over arbitrary stored assignment profiles (the 704
// bytes the licence save brings back) and an arbitrary pad script: the
// first byte picks the game mode and the device count the profiles meet,
// the next 704 bytes are the profiles, every further 72 bytes one tick's
// pad. Sources, ranges and GUIDs from the save must end in a recorded
// failure at worst, never in a host fault.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "input/pc_input_devices.h"
#include "install/embedded_exe_ranges.h"
#include "runtime/native_runtime_context.h"

namespace {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kBase = 0x400000, kSize = 0x590000;

void put(std::vector<std::uint8_t>& image, u32 address, u32 value) {
    std::memcpy(image.data() + (address - kBase), &value, 4);
}

// The method tables, key tables and constants the devices read, once per
// process; the executable ranges point into this image.
void bind_image() {
    static std::vector<std::uint8_t> image;
    if (!image.empty()) return;
    image.assign(kSize, 0);
    const u32 tables[3][5] = {{0x624AD8, 0x402380, 0x4023E0, 0, 0},
                              {0x624B30, 0x402380, 0x4023E0, 0x4028D0, 0x402900},
                              {0x624B88, 0x402380, 0x4023E0, 0x4037D0, 0x403800}};
    for (const auto& t : tables) {
        put(image, t[0] + 0x0C, t[1]);
        put(image, t[0] + 0x10, t[2]);
        put(image, t[0] + 0x48, t[3]);
        put(image, t[0] + 0x50, t[4]);
    }
    for (u32 k = 0; k < 16; ++k) {
        put(image, 0x738B48 + 4 * k, k);
        put(image, 0x61E678 + 4 * k, 0x10 + k);
        put(image, 0x61E6B8 + 4 * k, 0x30 + k);
    }
    const struct {
        u32 address;
        float value;
    } floats[] = {{0x628064, 0.5f},     {0x628168, 65535.0f}, {0x628164, 32768.0f}, {0x628174, 1.0f / 32768.0f},
                  {0x628170, 0.1f},     {0x62816C, 1.1f},     {0x619A34, 0.0f},     {0x6280C4, -1.0f},
                  {0x62806C, 1.0f},     {0x6280D4, 8000.0f},  {0x6280D8, 4000.0f},  {0x6280CC, -8000.0f},
                  {0x6280D0, -4000.0f}, {0x62827C, 0.0078f},  {0x628154, 0.0078f},  {0x5A91B8, 1.0f}};
    for (const auto& f : floats) {
        u32 bits;
        std::memcpy(&bits, &f.value, 4);
        put(image, f.address, bits);
    }
    for (EmbeddedExeRange& r : EmbeddedExeRanges) {
        const bool inside = r.address >= kBase && std::uint64_t{r.address} + r.length <= std::uint64_t{kBase} + kSize;
        r.bytes = inside ? image.data() + (r.address - kBase) : nullptr;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    bind_image();
    pc_input_testing::reset();
    auto context = std::make_unique<NativeRuntimeContext>();
    const std::uint8_t head = data[0];
    context->mode.current = (head & 1) != 0 ? 16 : 0;
    ++data;
    --size;

    constexpr std::size_t kProfilesBytes = 704;
    std::uint8_t* profiles = context->frontend.g_7b17f8.data() + (0x7C211C - 0x7B17F8);
    const std::size_t taken = size < kProfilesBytes ? size : kProfilesBytes;
    std::memcpy(profiles, data, taken);
    data += taken;
    size -= taken;

    if (native_pc_input_create_403de0(*context) == 1 && (head & 2) != 0) {
        // As the configuration screen may leave it: one device, or a count
        // past the slots.
        native_pc_input_memory(*context).put32(0x95AEC4, (head & 4) != 0 ? 1 : 7);
    }
    native_pc_input_profile_4040f0(*context);

    PcInputDevice device{};
    for (int tick = 0; tick < 64 && size >= sizeof(PcDirectInputPad); ++tick) {
        PcDirectInputPad pad;
        std::memcpy(&pad, data, sizeof pad);
        data += sizeof pad;
        size -= sizeof pad;
        native_pc_input_set_pad(*context, pad);
        native_pc_input_update_406fa0(*context, device);
    }
    pc_input_testing::reset();
    return 0;
}
