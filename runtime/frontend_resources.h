// The frontend resource services of the car select, the showroom and the
// car loader: requests and ready tests of resource ids 0 to 546 over the
// context's resource table (x86 0x448AD0, 0x448960), and their forms with
// the context as user data for the screens' and the car loader's services
// records.
#pragma once

#include <cstdint>

namespace velora::platform {

struct NativeRuntimeContext;

// x86 0x448AD0 for id (0 to 546) and kind. True when the entry is busy or
// not available (nothing to do), or when it was taken and the installation
// holds the asset (the entry is available again, the loading flag 0).
// False, with 0x448AD0 in the car missing word while it is 0, for an id
// above 546 or an asset the installation lacks.
bool native_frontend_resource_request(NativeRuntimeContext& context, std::uint32_t id, std::uint32_t kind);

// x86 0x448960: `ready` when the entry's state is 7 (ids 186 and 187: the
// frontend loader's own entries). False, with 0x448960 in the car missing
// word while it is 0, for an id above 546.
bool native_frontend_resource_ready(NativeRuntimeContext& context, std::uint32_t id, bool& ready);

// The same with `user` the context; a null user refuses. The release clears
// the entry's busy word (ids up to 546) and answers true.
bool resource_request(void* user, std::uint32_t id, std::uint32_t kind);
bool resource_ready(void* user, std::uint32_t id, bool& ready);
bool resource_release(void* user, std::uint32_t id);

}  // namespace velora::platform
