// What the race end borrows of LAN play for its bulk runs: the network
// translation set, so that bulk code reaching a network routine finds it.
#include "lan/lan_state.h"
#include "race_end/race_end_runner.h"
#include "runtime/native_runtime_context.h"
#include "translated/network/network_set.h"

namespace velora::platform {

const TranslatedModule* lan_network_module(const NativeRuntimeContext& context) {
    lan::State* s = context.lan_module.get();
    if (s == nullptr || !s->mapped) return nullptr;
    if (!s->bulk_module) {
        auto m = std::make_unique<TranslatedModule>();
        m->functions = network_functions;
        m->pops = network_pops_table();
        m->import_hook = &lan::network_import_hook;
        m->import_user = s;
        m->code_data = network_code_data;
        m->tib = lan::kThreadBlock;
        s->bulk_module = std::move(m);
    }
    return s->bulk_module.get();
}

}  // namespace velora::platform
