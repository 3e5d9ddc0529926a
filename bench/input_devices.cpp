// One tick of the emulated input devices: the pad handed over, both
// devices polled through their method tables and the tick condensed into
// the input record and the snapshot.
#include <benchmark/benchmark.h>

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
using u32 = std::uint32_t;

// The devices' image bound while a benchmark runs; the executable ranges
// are given back afterwards.
class BenchImage {
public:
    BenchImage() : bytes_(velora::test_support::input_device_image()) {
        std::memcpy(saved_, EmbeddedExeRanges, sizeof saved_);
        velora::test_support::bind_input_device_image(bytes_);
    }
    ~BenchImage() { std::memcpy(EmbeddedExeRanges, saved_, sizeof saved_); }

private:
    std::vector<std::uint8_t> bytes_;
    EmbeddedExeRange saved_[EmbeddedExeRangeCount];
};

void BM_InputDevicesTick(benchmark::State& state) {
    BenchImage image;
    pc_input_testing::reset();
    auto context = std::make_unique<NativeRuntimeContext>();
    context->mode.current = 16;
    if (native_pc_input_profile_4040f0(*context) != 1) {
        state.SkipWithError(native_pc_input_stats().text.c_str());
        return;
    }
    // A pad that moves every tick: steering sweeps, the accelerator and a
    // button alternate, the hat turns.
    PcDirectInputPad pad{};
    u32 n = 0;
    PcInputDevice device{};
    for (auto _ : state) {
        pad.x = static_cast<std::int32_t>(n * 997 % 65536) - 32768;
        pad.z = (n & 32) != 0 ? 20000 : -20000;
        pad.buttons[n % 12] = (n & 1) != 0 ? 0x80 : 0;
        pad.pov = (n & 7) == 7 ? 0xFFFFFFFFu : (n & 7) * 4500;
        native_pc_input_set_pad(*context, pad);
        benchmark::DoNotOptimize(native_pc_input_update_406fa0(*context, device));
        benchmark::DoNotOptimize(device);
        ++n;
    }
    if (native_pc_input_stats().failures != 0) state.SkipWithError(native_pc_input_stats().text.c_str());
    pc_input_testing::reset();
}
BENCHMARK(BM_InputDevicesTick);

}  // namespace
