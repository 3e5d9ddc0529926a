/*
 * Returns a record request and its manager to their idle state by writing fixed offsets in two
 * byte blocks. The request goes first, because its handles and owned object must be given up
 * through the service callbacks, which can fail. Only when that succeeds are the manager's counts,
 * slots and rows cleared. Both steps return 1 on success and 0 on failure.
 */
#include "frontend/frontend_record_manager.h"

namespace velora::platform {

std::uint32_t record_request_reset_435ff0(driving::Bytes request, const FrontendRecordServices& services) {
    request.require(FrontendRecordManager::kRequestSize);
    for (std::size_t at = kRecordRequestFlags; at < kRecordRequestFlagsEnd; ++at) request.data[at] = 0;
    // Handles are released in this order, offsets 36 to 44 before 24 to 32. Each is zeroed only
    // after its release succeeds, so a retry after a failure skips those already released.
    static constexpr std::size_t kHandles[] = {36, 40, 44, 24, 28, 32};
    for (std::size_t at : kHandles) {
        std::uint32_t handle = request.u32(at);
        if (handle == 0) continue;
        // A missing callback counts as failure only when there is a nonzero handle to release.
        if (services.release_525f80 == nullptr || !services.release_525f80(services.user, handle)) return 0;
        request.put32(at, 0);
    }
    if (std::uint32_t owned = request.u32(kRecordRequestOwned); owned != 0) {
        if (services.destroy == nullptr || !services.destroy(services.user, owned, 1)) return 0;
        request.put32(kRecordRequestOwned, 0);
    }
    request.put32(kRecordRequestOperation, 9);
    request.put32(kRecordRequestState, 0);
    request.put32(kRecordRequestState + 4, 0);
    request.puti(kRecordRequestIndex, -1);
    return 1;
}

std::uint32_t record_manager_reset_4940d0(driving::Bytes manager, driving::Bytes request,
                                          const FrontendRecordServices& services) {
    manager.require(FrontendRecordManager::kSize);
    // Must precede the writes below: on failure the manager keeps its old contents.
    if (record_request_reset_435ff0(request, services) == 0) return 0;
    // Saved before the count is cleared. With 12 rows, the first reset keeps 12 here; a second one
    // straight after keeps 0.
    manager.put32(kRecordRowCountBefore, manager.u32(kRecordRowCount));
    manager.put32(kRecordRowCount, 0);
    manager.put32(kRecordWord13d24, 0);
    manager.data[kRecordByte13d34] = 0;
    manager.put32(kRecordSlotCount, 0);
    for (std::size_t i = 0; i < kRecordSlots; ++i) {
        std::size_t slot = kRecordSlotBase + kRecordSlotSize * i;
        manager.put32(slot, 0);
        manager.put32(slot + 4, 0);
        manager.data[slot + 8] = 1;
    }
    for (std::size_t i = 0; i < kRecordRows; ++i) {
        std::size_t row = kRecordRowSize * i;
        manager.puti(row + 20, -1);
        manager.put32(row + 48, 0);
        manager.put32(row + 52, 0);
    }
    return 1;
}

// x86 0x4940D0 over the frontend's own manager and request.
std::uint32_t FrontendRecordManager::reset() {
    return record_manager_reset_4940d0(driving::Bytes(manager.data(), manager.size()),
                                       driving::Bytes(request.data(), request.size()), services);
}

}  // namespace velora::platform
