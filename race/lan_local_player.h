// The local machine's number among a LAN race's players, as the race code
// asks for it by x86 address.
#pragma once

#include <cstdint>

namespace velora::platform {

struct NativeRuntimeContext;

// x86 0x455C10: the local machine's byte of the context's network block
// (guest 0x7DF10B) taken as a signed byte, plus one, in the whole word: 0
// gives 1, 0xFF gives 0, 0x80 gives 0xFFFFFF81.
std::uint32_t lan_local_player_455c10(const NativeRuntimeContext& context);

}  // namespace velora::platform
