// What the race end borrows of LAN play for its bulk runs: the network
// translation set, so that bulk code reaching a network routine finds it.
#include "lan/lan_state.h"
#include "race_end/race_end_runner.h"
#include "runtime/native_runtime_context.h"
#include "translated/network/network_set.h"

namespace velora::platform {

const TranslatedModule* lan_network_module(const NativeRuntimeContext&) {
    lan::State& s = lan::state();
    if (!s.mapped) return nullptr;
    static const TranslatedModule module = [&s] {
        TranslatedModule m;
        m.functions = network_functions;
        m.pops = network_pops_table();
        m.import_hook = &lan::network_import_hook;
        m.import_user = &s;
        m.code_data = network_code_data;
        m.tib = lan::kThreadBlock;
        return m;
    }();
    return &module;
}

}  // namespace velora::platform
