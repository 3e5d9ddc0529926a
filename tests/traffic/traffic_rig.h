// A traffic run without an entry: a context, the module state with its map
// rebuilt, a router and the run's race context, plus host blocks a test maps
// at guest addresses of its own choosing.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <vector>

#include "bridge/pc_matrix_stack.h"
#include "race/race_traffic.h"
#include "runtime/native_runtime_context.h"
#include "traffic/traffic_frame.h"

namespace velora::test_support {

struct TrafficRig {
    std::unique_ptr<platform::NativeRuntimeContext> owned = std::make_unique<platform::NativeRuntimeContext>();
    platform::NativeRuntimeContext& context = *owned;
    std::array<std::uint8_t, 64 * 16> arena{};
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    platform::NativeRaceTraffic& traffic = platform::native_race_traffic(context);
    platform::traffic_module::Run run;
    std::unique_ptr<platform::PcRaceContext> race;
    std::deque<std::vector<std::uint8_t>> blocks;

    TrafficRig() { rebuild(); }

    // The map as a run sees it, then the test's own blocks again on top.
    void rebuild() {
        platform::traffic_module::map_memory(context, traffic);
        platform::traffic_module::fill_racers(context, traffic);
        run.context = &context;
        run.traffic = &traffic;
        run.matrices = &stack;
        race.reset(new platform::PcRaceContext{traffic.memory, stack, std::ref(run), nullptr});
        run.race = race.get();
    }

    // A zeroed host block of n bytes at a guest address, writable.
    std::uint8_t* block(std::uint32_t guest, std::size_t n) {
        blocks.emplace_back(n);
        traffic.memory.map(guest, blocks.back().data(), n);
        return blocks.back().data();
    }

    std::uint32_t call(std::uint32_t x86, std::initializer_list<std::uint32_t> args, std::uint32_t ecx = 0) {
        return run.nested(x86, args, ecx);
    }
    std::uint32_t routed(std::uint32_t x86) const {
        const auto it = traffic.routed.find(x86);
        return it == traffic.routed.end() ? 0 : it->second;
    }
    std::uint32_t missing(std::uint32_t x86) const {
        const auto it = traffic.missing.find(x86);
        return it == traffic.missing.end() ? 0 : it->second;
    }
    platform::PcRaceMemory& memory() { return traffic.memory; }
};

}  // namespace velora::test_support
