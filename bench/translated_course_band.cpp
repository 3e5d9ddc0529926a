// The request manager's course band through the bulk set over the device
// bridge: BM_CourseBandPass/0 is an ordinary frame (fade step, the fixed
// device calls and one strip from the persistent vertices), /1 a frame that
// rebuilds a 600-step band first, with a call service that answers the
// course queries; the set's own road height finds no road (lane 0 has no
// grid, lane 1 empty cells), so every vertex keeps its blended place. ns per
// pass; compare with BM_KitCallWithinSet.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <span>

#include "bridge/translated_bridge.h"
#include "d3d9/pc_d3d9_com.h"
#include "support/null_state_device.h"
#include "translated/bulk/bulk_set.h"
#include "translated_rig.h"

namespace course_band_bench {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kManager = 0x7F9460, kEvent = 0x920000, kNormals = 0x930000, kEmptyGrid = 0x940000;

struct BandRig : velora::bench::TranslatedRig {
    BandRig() {
        block(kGuestStackBase, kGuestStackSize);
        block(kGameDeviceWord, 4);
        block(kManager, 0x7700);
        block(kEvent, 0x100);
        block(kNormals, 0x10000);
        block(0x854D00, 0x40);
        block(0x780100, 0x160);
        block(kEmptyGrid, 0x20000);
        block(0x599400, 0x100);
        memory.put32(0x7801E8 + 4, kEmptyGrid);  // lane 1's grid and area lists: every cell empty
        memory.put32(0x7801F8 + 4, kEmptyGrid);
        memory.putf(0x599420, 3072.0f);
        memory.putf(0x599440, -10000.0f);  // the height of no road
        block(0x5E5800, 0x60);
        block(0x628060, 0x20);
        memory.put32(0x780120, kNormals);
        for (u32 i = 0; i < 10; ++i) memory.put32(0x5E5818 + 4 * i, 0xC0408020u);
        memory.putf(0x5E5840, 0.1f);
        memory.putf(0x628064, 0.5f);
        memory.putf(0x62806C, 1.0f);
        memory.put16(kEvent, 100);
        memory.put16(kEvent + 2, 700);
        memory.put32(kEvent + 0x0C, 3);
        memory.putf(kEvent + 0x10, 0.25f);
        memory.putf(kEvent + 0x14, 0.25f);
        memory.putf(kEvent + 0x18, 0.75f);
        memory.putf(kEvent + 0x1C, 0.75f);
        memory.putf(kManager + 0x184, 0.016f);
        memory.putf(kManager + 0x3A0C, 1.0f);
        module.functions = bulk_functions;
        module.pops = bulk_pops_table();
        // Section query: polygons of the road point; corners: a fixed place;
        // the rest answers nothing.
        service = [this](const PcRaceCall& c) -> u32 {
            switch (c.address) {
                case 0x43D920: {
                    const u32 r = memory.u16(c.args[2] + 8) & 0x7FF;
                    memory.put32(c.args[0], r);
                    memory.put32(c.args[1], r + 1);
                    return 0;
                }
                case 0x43D1D0:
                    for (u32 j = 0; j < 4; ++j) memory.putf(c.args[2 + j], static_cast<float>(c.args[0] + j));
                    return 0;
                default: return 0;
            }
        };
    }
    void pass() {
        const u32 args[2] = {kEvent, 0};
        TranslatedRegisters registers;
        registers.ecx = kManager;
        translated_call_list(memory, service, module, 0x505E90, registers, std::span<const u32>(args, 2));
    }
};

void BM_CourseBandPass(benchmark::State& state) {
    velora::test_support::NullStateDevice device;
    PcD3D9Bridge bridge(device);
    BandRig rig;
    bridge.install(rig.memory);
    rig.module.com = &bridge.bridge;
    const bool build = state.range(0) != 0;
    rig.memory.put32(kManager + 0x3A08, 1);
    rig.pass();
    for (auto _ : state) {
        if (build) rig.memory.put32(kManager + 0x3A08, 1);
        rig.pass();
    }
    if (rig.memory.u32(kManager + 0x3A08) != 0) state.SkipWithError("the band pass did not run its build");
}
BENCHMARK(BM_CourseBandPass)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

}  // namespace course_band_bench
