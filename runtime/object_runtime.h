// The object runtime's entry points reached by the mode control: the owner
// object's state reset (0x442C20) and the runtime teardown (0x443C30).
#pragma once

#include <cstdint>

#include "bridge/bytes.h"

namespace velora::driving {

struct PcObjectResetServices {
    void* user = nullptr;
    float (*call_float)(void* user, std::uint32_t routine) = nullptr;
};

struct PcObjectRuntimeTeardownServices {
    void* user = nullptr;
    std::uint32_t (*reset_runtime)(void* user, std::uint32_t routine, Bytes owner, unsigned long offset) = nullptr;
    std::uint32_t (*handle_virtual)(void* user, std::uint32_t slot, std::uint32_t handle, std::uint32_t argument) = nullptr;
    std::uint32_t (*global_call)(void* user, std::uint32_t routine, std::uint32_t a, std::uint32_t b) = nullptr;
    void* second_user = nullptr;
    void (*handle_void)(void* user, std::uint32_t routine, std::uint32_t handle) = nullptr;
};

std::uint32_t object_state_reset_442c20(Bytes owner, unsigned char quiet, float duration,
                                        const PcObjectResetServices& services);
void object_runtime_teardown_443c30(Bytes owner, const PcObjectRuntimeTeardownServices& services);

}  // namespace velora::driving
