// The game's DirectInput devices, answered natively. The device objects
// live in guest memory as the game lays them out (a device heap at guest
// 0xF400000), so the game's own code and its input configuration screen can
// read and change them; the host's pad is served as the state of one
// joystick, and each tick is condensed into the game's input record at
// guest 0x8999C0 and a snapshot for the race input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/input_state.h"

namespace velora::platform {

struct NativeRuntimeContext;
class PcRaceMemory;

// Creates the joystick and keyboard devices once (0x403DE0). 1 on success or
// when already created (a failed creation is not retried), 0 on failure.
std::uint32_t native_pc_input_create_403de0(NativeRuntimeContext& context);

// Applies the stored assignment profiles (0x4040F0), creating the devices
// first if needed. 1 or 0 as above.
std::uint32_t native_pc_input_profile_4040f0(NativeRuntimeContext& context);

// One tick of input (0x406FA0): polls the devices, updates the game's input
// record and fills `device`. 1 on success; on failure 0, the record as far
// as the update got and `device` untouched.
std::uint32_t native_pc_input_update_406fa0(NativeRuntimeContext& context, PcInputDevice& device);

// Keeps the pad state (its first 68 bytes) for the next poll.
void native_pc_input_set_pad(NativeRuntimeContext& context, const PcDirectInputPad& pad);

// The host view of the game's input record (guest 0x8999C0).
std::uint8_t* native_pc_input_record(NativeRuntimeContext& context);

const NativePcInputStats& native_pc_input_stats();

// The module's guest address space, mapped for `context` on first use: the
// configuration screen reads and changes the devices through it.
PcRaceMemory& native_pc_input_memory(NativeRuntimeContext& context);

// What the input configuration screen works with of the module state,
// mapped for `context` as by native_pc_input_memory.
struct PcInputScreenState {
    PcRaceMemory* memory = nullptr;
    std::uint32_t* arena_offset = nullptr;  // write offset in the string arena at 0xF490000
    std::uint32_t* heap_used = nullptr;     // bytes taken of the device heap at 0xF400000
    const std::uint8_t* pad = nullptr;      // the 68 bytes of the pad state the host gave last
    NativePcInputStats* stats = nullptr;
};
PcInputScreenState native_pc_input_screen_state(NativeRuntimeContext& context);

// Runs the method in virtual slot `slot` of the device record at guest
// `device`, as the tick's polling does; raises what the method raises.
std::uint32_t native_pc_input_method(NativeRuntimeContext& context, std::uint32_t device, std::uint32_t slot);

namespace pc_input_testing {
// Drops the module state and zeroes the statistics, for tests that run
// several games in one process.
void reset();
// Marks the first `bytes` of the device heap (at most all of it) as used,
// as earlier allocations would have.
void use_heap(std::uint32_t bytes);
}  // namespace pc_input_testing

}  // namespace velora::platform
