// The network module's state belongs to the context it runs on. A network
// benchmark's set-up is kept across runs with its context; it asks this
// before it is used and is made again when its module has no windows.
#pragma once

#include <cstdint>
#include <span>

#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"
#include "lan/lan_state.h"
#include "network/pc_network.h"
#include "runtime/native_runtime_context.h"
#include "support/synthetic_image.h"

namespace velora::bench {

// True once the module of `context` has its set-up windows.
inline bool lan_module_over(const platform::NativeRuntimeContext& context) {
    const platform::lan::State* s = context.lan_module.get();
    return s != nullptr && s->mapped;
}

// A context whose module has run its first tick over the default synthetic
// image (the race end's records book, which the set-up builds, reads its
// default rows), taken as an earlier benchmark left it; kept for the run.
inline platform::NativeRuntimeContext& ticked_lan_context() {
    static platform::NativeRuntimeContext* c = nullptr;
    if (c == nullptr || !lan_module_over(*c)) c = [] {
        auto* context = new platform::NativeRuntimeContext();
        test_support::ensure_default_synthetic_image();
        platform::native_network_tick_454670(*context);
        return context;
    }();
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

}  // namespace velora::bench
