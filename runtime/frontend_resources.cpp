// The frontend resource services over the context's resource table. An
// entry taken by a request is available again at once when the
// installation holds the asset; a request for an asset it lacks keeps the
// entry taken and leaves 0x448AD0 in the car missing word.
#include "runtime/frontend_resources.h"

#include "install/retail_asset_store.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {
namespace {

constexpr std::uint32_t kRequestRoutine = 0x448AD0;
constexpr std::uint32_t kReadyRoutine = 0x448960;
constexpr std::uint32_t kAvailable = 7;

void refuse(NativeRuntimeContext& context, std::uint32_t routine) {
    std::uint32_t& missing = context.screen_entries.car_select.missing;
    if (missing == 0) missing = routine;
}

}  // namespace

bool native_frontend_resource_request(NativeRuntimeContext& context, std::uint32_t id, std::uint32_t kind) {
    NativeFrontendResourceTable& table = context.screen_entries.resources;
    if (id < NativeFrontendResourceTable::kEntries) {
        driving::PcRuntimeResourceEntry448ad0& entry = table.entries[id];
        // Busy or not available: nothing to do.
        if (!driving::runtime_resource_request_448ad0(entry, id, kind, table.loading)) return true;
        RetailAssetStore* store = context.frontend.retail_store;
        if (store != nullptr && retail_asset_lookup(*store, id, kind, nullptr) != nullptr) {
            entry.state = kAvailable;
            table.loading = 0;
            return true;
        }
    }
    refuse(context, kRequestRoutine);
    return false;
}

bool native_frontend_resource_ready(NativeRuntimeContext& context, std::uint32_t id, bool& ready) {
    ready = false;
    if (id == 186 || id == 187) {
        ready = context.frontend.loader.resources[id - 186].state == kAvailable;
        return true;
    }
    if (id < NativeFrontendResourceTable::kEntries) {
        ready = context.screen_entries.resources.entries[id].state == kAvailable;
        return true;
    }
    refuse(context, kReadyRoutine);
    return false;
}

bool resource_request(void* user, std::uint32_t id, std::uint32_t kind) {
    return user != nullptr && native_frontend_resource_request(*static_cast<NativeRuntimeContext*>(user), id, kind);
}

bool resource_ready(void* user, std::uint32_t id, bool& ready) {
    ready = false;
    return user != nullptr && native_frontend_resource_ready(*static_cast<NativeRuntimeContext*>(user), id, ready);
}

bool resource_release(void* user, std::uint32_t id) {
    if (user == nullptr) return false;
    auto& context = *static_cast<NativeRuntimeContext*>(user);
    if (id < NativeFrontendResourceTable::kEntries) context.screen_entries.resources.entries[id].busy = 0;
    return true;
}

}  // namespace velora::platform
