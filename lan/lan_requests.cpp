// Record request resets on network memory: the bounded string copy, and the
// frontend's one body of each reset run on views of the network map, with
// the library's counted-reference release and the owned object's deleting
// destructor as its services.
#include <cstdint>

#include "frontend/frontend_record_manager.h"
#include "lan/lan_state.h"

namespace velora::platform {
namespace lan {

namespace {

bool release_handle(void* user, std::uint32_t handle) {
    static_cast<N*>(user)->release_525f80(handle);
    return true;
}

bool destroy_object(void* user, std::uint32_t object, std::uint32_t flags) {
    static_cast<N*>(user)->vcall(object, 0, {flags});
    return true;
}

FrontendRecordServices services_of(N& n) {
    FrontendRecordServices s;
    s.user = &n;
    s.release_525f80 = &release_handle;
    s.destroy = &destroy_object;
    return s;
}

}  // namespace

u32 N::copy_431ba0(u32 destination, u32 source, u32 size) {
    // The whole source is measured, cut or not: a length of `size` or more
    // tells the caller the copy was cut.
    u32 length = 0;
    while (memory.u8(source + length) != 0) ++length;
    if (size == 0) return length;
    const u32 n = length < size - 1 ? length : size - 1;
    for (u32 i = 0; i < n; ++i) memory.put8(destination + i, memory.u8(source + i));
    memory.put8(destination + n, 0);
    return length;
}

void N::query_reset_435ff0(u32 request) {
    record_request_reset_435ff0(memory.bytes(request, FrontendRecordManager::kRequestSize), services_of(*this));
}

void N::service_reset_4940d0(u32 manager) {
    record_manager_reset_4940d0(memory.bytes(manager, FrontendRecordManager::kSize),
                                memory.bytes(FrontendRecordManager::kRequestGuest, FrontendRecordManager::kRequestSize),
                                services_of(*this));
}

}  // namespace lan
}  // namespace velora::platform
