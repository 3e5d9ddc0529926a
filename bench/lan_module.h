// The network module's state belongs to the context it runs on. A network
// benchmark's set-up is kept across runs with its context; it asks this
// before it is used and is made again when its module has no windows.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <span>
#include <string>

#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"
#include "frontend/frontend_screen_lists.h"
#include "install/embedded_exe_ranges.h"
#include "lan/lan_state.h"
#include "network/pc_network.h"
#include "network/pc_network_services.h"
#include "runtime/native_runtime_context.h"
#include "support/synthetic_image.h"

namespace velora::bench {

// True once the module of `context` has its set-up windows.
inline bool lan_module_over(const platform::NativeRuntimeContext& context) {
    const platform::lan::State* s = context.lan_module.get();
    return s != nullptr && s->mapped;
}

// The installed image's bytes a module maps at the packet writers' class
// table (null without an image).
inline const std::uint8_t* lan_image_bytes() {
    const platform::EmbeddedExeRange* r = platform::image_range_covering(0x627C48, 4);
    return r != nullptr ? r->bytes : nullptr;
}

// A context whose module has run its first tick over the default synthetic
// image (the race end's records book, which the set-up builds, reads its
// default rows), taken as an earlier benchmark left it; kept for the run.
// A benchmark that installs an image of its own frees the bytes the module
// mapped read-only: then the default image goes back in and the context is
// made again over it (the old one is kept for set-ups that still hold it).
inline platform::NativeRuntimeContext& ticked_lan_context() {
    static platform::NativeRuntimeContext* c = nullptr;
    static const std::uint8_t* mapped = nullptr;
    if (c != nullptr && lan_module_over(*c) && lan_image_bytes() == mapped) return *c;
    if (c != nullptr && lan_image_bytes() != mapped)
        test_support::replace_synthetic_image(test_support::SyntheticImage().bytes);
    else
        test_support::ensure_default_synthetic_image();
    c = new platform::NativeRuntimeContext();
    platform::native_network_tick_454670(*c);
    mapped = lan_image_bytes();
    return *c;
}

// The network set's routine at `address` on the module of `context`,
// whatever VLR_NET_TR says, with the module's call service: a translation
// measured beside its native row.
inline std::uint32_t translated_lan_call(platform::NativeRuntimeContext& context, std::uint32_t address,
                                         std::uint32_t ecx, std::span<const std::uint32_t> args) {
    platform::lan::State& s = platform::lan::state(context);
    const platform::TranslatedModule module = platform::lan::network_module(context, s);
    const platform::PcCallService service = [&](const platform::PcRaceCall& call) {
        return platform::lan::network_external(context, s, call);
    };
    platform::TranslatedRegisters registers;
    registers.ecx = ecx;
    return platform::translated_call_list(s.memory, service, module, address, registers, args);
}

// Frames of the screen `screen` on the module of `context`, each its
// control (slot 8) and display (slot 12) with the frontend's draw lists
// emptied first: us_per_frame and frame_share_60hz. A screen not made
// skips the run with `error` (else the module's last fault), and a fault
// the frames count fails it.
inline void lan_screen_frames(benchmark::State& state, platform::NativeRuntimeContext& context, std::uint32_t screen,
                              const std::string& error) {
    if (screen == 0) {
        state.SkipWithError(error.empty() ? platform::native_network_stats().last_fault.c_str() : error.c_str());
        return;
    }
    const std::uint32_t faults = platform::native_network_stats().faults;
    std::uint64_t frames = 0;
    double us = 0.0;
    std::uint32_t out = 0;
    for (auto _ : state) {
        platform::native_frontend_lists(context).glyphs.clear();
        platform::native_frontend_lists(context).images.clear();
        platform::native_frontend_lists(context).icons.clear();
        const auto start = std::chrono::steady_clock::now();
        platform::native_network_screen_slot(context, screen, 8, out);
        platform::native_network_screen_slot(context, screen, 12, out);
        us += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        ++frames;
    }
    const double per = frames != 0 ? us / static_cast<double>(frames) : 0.0;
    state.counters["us_per_frame"] = per;
    state.counters["frame_share_60hz"] = per / 16667.0;
    if (platform::native_network_stats().faults != faults)
        state.SkipWithError(platform::native_network_stats().last_fault.c_str());
}

}  // namespace velora::bench
