// Binding a sprite-animation bank: the bank's ANI file from the
// installation, one timing record per scene, handed to the frontend sprites.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "runtime/frontend_records.h"

namespace velora::platform {

struct NativeRuntimeContext;

// The timing records of an inflated ANI file (a u32 payload length, then the
// payload: scene offsets ended by 0, 8-byte scene headers, 36-byte
// components of which each scene's last is read). False with
// "<path>: ani wrapper", ": scene", ": components" or ": scene table".
bool sprani_ani_timings(std::span<const std::uint8_t> file, const std::string& path,
                        std::vector<FrontendSpriteTiming>& records, std::string& error);

// Binds bank `bank`'s timings; false, with the reason in `error`, when the
// bank has no file, the installation is not attached, the file is missing
// or malformed, or the sprites reject the table. Never throws.
bool bind_bank(NativeRuntimeContext& context, std::uint32_t bank, std::string& error);

}  // namespace velora::platform
