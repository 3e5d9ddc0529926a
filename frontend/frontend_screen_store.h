// The native screens' storages inside the frontend state.
#pragma once

namespace velora::platform {

struct NativeFrontendScreenStore {};

}  // namespace velora::platform
