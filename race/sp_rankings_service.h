// The race end's rankings service, which the host installs in the context
// for the frontend's record boards (load the rankings, build the record
// tables from the book).
#pragma once

#include <cstdint>

namespace velora::platform {

struct NativeRuntimeContext;

// The record boards' rankings are not built yet: every call is reported as
// a missing service and answered 0, which the callers take as a failed
// service.
std::uint32_t native_sp_rankings_service(NativeRuntimeContext& context, int value);

}  // namespace velora::platform
