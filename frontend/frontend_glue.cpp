// What every part of the frontend's glue reads of the state alike.
#include "frontend/frontend_glue.h"

#include <algorithm>

#include "runtime/native_runtime_context.h"

namespace velora::platform {

driving::Bytes frontend_owner_bytes(NativeEventFunction36State& state) {
    return driving::Bytes(state.object_arena.data(), state.object_arena.size());
}

// The count is capped at the table's capacity so a lookup cannot run past the array. The resolver
// points into the state and must not outlive it.
driving::PcNativeHandleResolver frontend_handle_resolver(const NativeEventFunction36State& state) {
    const std::uint64_t count = std::min<std::uint64_t>(state.screens.handle_count, NativeFrontendScreens::kHandles);
    return driving::PcNativeHandleResolver{state.screens.handles.data(), count};
}

std::uint32_t frontend_handle_class(const NativeEventFunction36State& state, std::uint32_t handle) {
    constexpr std::uint32_t kNoClass = 83;
    const driving::PcNativeHandleEntry* entry = driving::native_handle_find(frontend_handle_resolver(state), handle);
    // Twelve bytes are the least that hold the four-byte word at offset 8.
    if (entry == nullptr || entry->storage == nullptr || entry->length < 12) return kNoClass;
    return driving::Bytes::load32(entry->storage + 8);
}

bool frontend_network_class(unsigned cls) {
    // The range test runs first and keeps the shift within 0 to 63. Class 17 tests bit 6, which is
    // set; class 16 tests bit 5, which is clear.
    return cls >= 11 && cls <= 74 && ((0xF84400080083C15FULL >> (cls - 11)) & 1) != 0;
}

FrontendLicenseOwners* frontend_licence_owners(const NativeEventFunction36State& state) {
    return state.context != nullptr ? state.context->session.license_owners : nullptr;
}

}  // namespace velora::platform
