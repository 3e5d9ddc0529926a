// The race end's rankings service, which the host installs in the context
// for the frontend's record boards (load the rankings, build the record
// tables from the book).
#pragma once

#include <cstdint>

namespace velora::platform {

struct NativeRuntimeContext;

// Code 0x4165C0 loads rankings.dat from the save folder over the records
// book (a damaged file, or none, leaves the book as it is), code 0x4F3CC0
// builds the record tables from the book; both answer 1. Any other code
// answers 0.
std::uint32_t native_sp_rankings_service(NativeRuntimeContext& context, int value);

}  // namespace velora::platform
