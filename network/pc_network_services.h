// What the runtime and the frontend use of the network play: its guest
// memory, its routines by x86 address and its screens. Until the network
// play is built these answer as no network: nothing is mapped, no screen is
// made, every read gives 0 and every call is refused.
#pragma once

#include <cstdint>
#include <string>

namespace velora::platform {

struct NativeRuntimeContext;

// Whether the network play's memory is mapped.
bool native_network_mapped();

// Reads and writes of the network memory; reads give 0 (or an empty
// string) and writes do nothing when it is not mapped or the address lies
// outside it.
std::uint32_t native_network_u32(std::uint32_t address);
std::uint8_t native_network_u8(std::uint32_t address);
std::string native_network_string(std::uint32_t address);
void native_network_put32(std::uint32_t address, std::uint32_t value);
void native_network_put8(std::uint32_t address, std::uint8_t value);
void native_network_put_string(std::uint32_t address, const std::string& text);
// A host view of `length` bytes of a guest object, or null.
std::uint8_t* native_network_view(std::uint32_t address, unsigned long length);
// The guest heap size of an object (0 when none).
std::uint32_t native_network_size(std::uint32_t address);

// The game's printf formatting of the guest format string at `format`.
std::string native_network_format(std::uint32_t format, const std::uint32_t* args, unsigned long count);

// Runs a network routine by address; non-zero when it ran, with eax in `out`.
unsigned native_network_invoke(NativeRuntimeContext& context, std::uint32_t routine, std::uint32_t self,
                               const std::uint32_t* args, unsigned long count, std::uint32_t& out);
// Runs a network screen factory: the guest object, or 0.
std::uint32_t native_network_screen_create(NativeRuntimeContext& context, std::uint32_t factory);
// Calls virtual slot `slot` of a guest screen object; non-zero when it ran.
unsigned native_network_screen_slot(NativeRuntimeContext& context, std::uint32_t object, std::uint32_t slot,
                                    std::uint32_t& out);

}  // namespace velora::platform
