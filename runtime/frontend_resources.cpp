// The frontend resource services: not built yet (hole line, refusal).
#include "runtime/frontend_resources.h"

#include "runtime/native_runtime_context.h"
#include "runtime/service_hole.h"

namespace velora::platform {

bool native_frontend_resource_request(NativeRuntimeContext&, std::uint32_t, std::uint32_t) {
    driving::service_hole("native_frontend_resource_request", "native rewrite");
    return false;
}
bool native_frontend_resource_ready(NativeRuntimeContext&, std::uint32_t, bool& ready) {
    ready = false;
    driving::service_hole("native_frontend_resource_ready", "native rewrite");
    return false;
}
bool resource_request(void* user, std::uint32_t id, std::uint32_t kind) {
    return user != nullptr && native_frontend_resource_request(*static_cast<NativeRuntimeContext*>(user), id, kind);
}
bool resource_ready(void* user, std::uint32_t id, bool& ready) {
    ready = false;
    return user != nullptr && native_frontend_resource_ready(*static_cast<NativeRuntimeContext*>(user), id, ready);
}
bool resource_release(void*, std::uint32_t) {
    driving::service_hole("resource_release", "native rewrite");
    return false;
}

}  // namespace velora::platform
