// What the runtime, the race modules and the frontend use of the network
// play: its guest memory, its routines by x86 address, its screens and its
// counters. Before the first network tick nothing is mapped: every read
// gives 0 and every call is refused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velora::platform {

struct NativeRuntimeContext;

// The network module's counters: those of the module network code last ran
// on (each runtime context has its own), zeros while there is none. Once
// `faults` reaches 8 the tick and the routine calls answer 0 for the rest of
// that context's life; the accessors keep working.
struct NativeNetworkStats {
    std::uint32_t ticks = 0;
    std::uint32_t faults = 0;
    std::uint32_t sent = 0;
    std::uint32_t received = 0;
    std::string last_fault;
    // Received datagrams refused while they were handled (malformed, or a
    // handler failed on them); never a fault.
    std::uint32_t dropped = 0;
    // Datagrams the network library's session layer read and dropped: it
    // hands no peer's message on.
    std::uint32_t dropped_session = 0;
    // The text of the first error each record type met in a receive loop
    // (its type byte, length bits cleared; kNoRecord for a datagram dropped
    // before its first record), kept beside the count: a handler that
    // fails on every datagram shows why, not only how often.
    static constexpr std::uint32_t kNoRecord = 0xFFFFFFFF;
    struct FirstDrop {
        std::uint32_t type = kNoRecord;
        std::string text;
    };
    std::vector<FirstDrop> first_drops;
};
NativeNetworkStats& native_network_stats();
// A datagram a receive loop dropped on an error met while it handled the
// record of `type`: counted, and the text kept when it is that type's first.
void native_network_count_drop(std::uint32_t type, const std::string& text);

// Whether the network play's memory is mapped, its first tick has run and
// it is not spent.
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
// The same for the race end's calls (its reads of the race table and the
// own finish record), which also run once the module has stopped at its
// faults: the stop ends the race's network play, not the race, whose end
// goes on over what it heard until then.
unsigned native_network_race_end_invoke(NativeRuntimeContext& context, std::uint32_t routine, std::uint32_t self,
                                        const std::uint32_t* args, unsigned long count, std::uint32_t& out);
// Runs a network screen factory: the guest object, or 0.
std::uint32_t native_network_screen_create(NativeRuntimeContext& context, std::uint32_t factory);
// Calls virtual slot `slot` of a guest screen object; non-zero when it ran.
unsigned native_network_screen_slot(NativeRuntimeContext& context, std::uint32_t object, std::uint32_t slot,
                                    std::uint32_t& out);

}  // namespace velora::platform
