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

namespace {

using namespace velora::platform;
using u32 = std::uint32_t;

// An image of zeros from 0x400000 with the method tables, key tables and
// constants the devices read; the executable ranges point into it while a
// benchmark runs.
class BenchImage {
public:
    static constexpr u32 kBase = 0x400000, kSize = 0x590000;

    BenchImage() : bytes_(kSize) {
        const u32 tables[3][5] = {{0x624AD8, 0x402380, 0x4023E0, 0, 0},
                                  {0x624B30, 0x402380, 0x4023E0, 0x4028D0, 0x402900},
                                  {0x624B88, 0x402380, 0x4023E0, 0x4037D0, 0x403800}};
        for (const auto& t : tables) {
            put(t[0] + 0x0C, t[1]);
            put(t[0] + 0x10, t[2]);
            put(t[0] + 0x48, t[3]);
            put(t[0] + 0x50, t[4]);
        }
        for (u32 k = 0; k < 16; ++k) {
            put(0x738B48 + 4 * k, k);
            put(0x61E678 + 4 * k, 0x10 + k);
            put(0x61E6B8 + 4 * k, 0x30 + k);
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
            put(f.address, bits);
        }
        std::memcpy(saved_, EmbeddedExeRanges, sizeof saved_);
        for (EmbeddedExeRange& r : EmbeddedExeRanges) {
            const bool inside = r.address >= kBase && std::uint64_t{r.address} + r.length <= std::uint64_t{kBase} + kSize;
            r.bytes = inside ? bytes_.data() + (r.address - kBase) : nullptr;
        }
    }
    ~BenchImage() { std::memcpy(EmbeddedExeRanges, saved_, sizeof saved_); }

private:
    void put(u32 address, u32 value) { std::memcpy(bytes_.data() + (address - kBase), &value, 4); }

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
