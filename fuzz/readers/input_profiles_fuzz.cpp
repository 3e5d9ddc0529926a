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
#include "tests/input/input_device_image.h"

namespace {

using namespace velora::platform;

// The devices' image, bound once per process.
void bind_image() {
    static std::vector<std::uint8_t> image;
    if (!image.empty()) return;
    image = velora::test_support::input_device_image();
    velora::test_support::bind_input_device_image(image);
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
