// Creating frontend screens by class and holding them: as the overlay
// screen, in the callback list or linked to its last entry; reopening a
// screen by the class its predecessor asks for; releasing screen handles.
#pragma once

#include <cstdint>

#include "bridge/bytes.h"
#include "runtime/object_records.h"
#include "runtime/object_states.h"

namespace velora::driving {

// Services of the plain create in the order they are called. The push through call_embedded_void
// is left out at full pair depth, the answer of call_embedded_u32 is ignored, and call_callback
// returns the new screen's handle, or 0 for none.
struct PcObjectEventDispatchServices {
    void* user = nullptr;
    void (*call_embedded_void)(void* user, std::uint32_t routine, Bytes owner, unsigned long offset) = nullptr;
    std::uint32_t (*call_embedded_u32)(void* user, std::uint32_t routine, Bytes owner, unsigned long offset,
                                       std::uint32_t value) = nullptr;
    std::uint32_t (*call_callback)(void* user, std::uint32_t factory, std::uint32_t index) = nullptr;
};

// The first three members must keep the names and signatures of the struct above, because both
// creates run through the same templates. call_global is used only by the extra phase 3 step.
struct PcObjectEventDispatch443eb0Services {
    void* user = nullptr;
    void (*call_embedded_void)(void* user, std::uint32_t routine, Bytes owner, unsigned long offset) = nullptr;
    std::uint32_t (*call_embedded_u32)(void* user, std::uint32_t routine, Bytes owner, unsigned long offset,
                                       std::uint32_t value) = nullptr;
    std::uint32_t (*call_callback)(void* user, std::uint32_t factory, std::uint32_t index) = nullptr;
    void (*call_global)(void* user, std::uint32_t routine, std::uint32_t a, std::uint32_t b) = nullptr;
};

// Filled by the caller from its game state.
struct PcObjectEventModeInputs {
    // Any nonzero value skips the whole phase 3 step, the mode request included.
    std::uint8_t blocked = 0;
    // The value 4 skips the two global calls but still lets the mode request through.
    std::uint32_t current_mode = 0;
    std::uint32_t first_target = 0;
    std::uint32_t second_target = 0;
};

// If handle_ready is left empty the answer counts as 0, so each newly opened screen is released
// again.
struct PcObjectOpenCallbackServices {
    void* user = nullptr;
    // Runs the handle's virtual slot and answers its byte result.
    std::uint8_t (*handle_ready)(void* user, std::uint32_t handle, std::uint32_t slot) = nullptr;
};

// Services through which listed screens are questioned, started and linked; the insert uses them
// all, the reopen only get_u32.
struct PcObjectListServices {
    void* user = nullptr;
    // The routine selects the word to read: the insert asks for a screen's own class, the reopen
    // for the class it wants opened next. Without the service both read 0.
    std::uint32_t (*get_u32)(void* user, std::uint32_t routine, std::uint32_t handle) = nullptr;
    // For slots 4 and 28 only the low byte of the answer matters, while slot 24 uses the whole
    // word.
    std::uint32_t (*call_virtual)(void* user, std::uint32_t handle, std::uint32_t slot, std::uint32_t a,
                                  std::uint32_t b) = nullptr;
    // Here a is the last listed screen and b the new one to be linked to it.
    void (*link_handle)(void* user, std::uint32_t routine, std::uint32_t a, std::uint32_t b) = nullptr;
};

// Shared with the runtime's init, teardown and commit.
struct PcRuntimeControlServices {
    void* user = nullptr;
    void (*call_void)(void* user, std::uint32_t routine, std::uint32_t a) = nullptr;
    void (*call_void_arg)(void* user, std::uint32_t routine, std::uint32_t a, std::uint32_t b) = nullptr;
    std::uint8_t (*call_u8)(void* user, std::uint32_t routine, std::uint32_t a) = nullptr;
    // Supplies the overlay's class for runtime_status_4412c0, which answers 0, not kNoClass, when
    // this is empty.
    std::uint32_t (*call_u32)(void* user, std::uint32_t routine, std::uint32_t a) = nullptr;
    bool (*call_bool_pair)(void* user, std::uint32_t routine, std::uint32_t a, std::uint32_t b) = nullptr;
    // The answer is signed, so 0x80 to 0xFF are negative levels and leave the state pairs alone,
    // as 0 does.
    std::int8_t (*call_i8)(void* user, std::uint32_t routine, std::uint32_t a) = nullptr;
};

// Throws std::invalid_argument if the table is null or too short. The caller must store the
// returned handle, as the owner does not receive it here.
std::uint32_t object_dispatch_callback_443420(Bytes owner, unsigned cls, const PcObjectStatePairTable& pairs,
                                              const PcObjectEventCallbackTable& callbacks,
                                              const PcObjectEventDispatchServices& services);
std::uint32_t object_dispatch_callback_443eb0(Bytes owner, unsigned cls, const PcObjectStatePairTable& pairs,
                                              const PcObjectEventCallbackTable& callbacks,
                                              const PcObjectEventModeInputs& inputs,
                                              const PcObjectEventDispatch443eb0Services& services);
// Returns nothing; runtime_has_handle_4412f0 tells afterwards whether the screen stayed up.
void object_open_callback_443fa0(Bytes owner, unsigned cls, const PcObjectStatePairTable& pairs,
                                 const PcObjectEventCallbackTable& callbacks, const PcObjectEventModeInputs& inputs,
                                 const PcObjectEventDispatch443eb0Services& services,
                                 const PcRuntimeControlServices& control,
                                 const PcObjectOpenCallbackServices& open);
// Returns the handle only if the new screen accepted. Every refusal gives 0, while a count above
// 32, or a full list that would need another place, throws std::out_of_range.
std::uint32_t object_insert_callback_4440f0(Bytes owner, unsigned cls, const PcObjectStatePairTable& pairs,
                                            const PcObjectEventCallbackTable& callbacks,
                                            const PcObjectEventDispatchServices& services,
                                            const PcObjectListServices& list);
// The source picks the screen to ask: 0 the stack entry at the current depth, 1 the overlay, 2 the
// child, 3 the first list entry. A higher source does nothing.
std::uint32_t object_reopen_callback_4442a0(Bytes owner, unsigned source, unsigned unused,
                                            const PcObjectStatePairTable& pairs,
                                            const PcObjectEventCallbackTable& callbacks,
                                            const PcObjectEventModeInputs& inputs,
                                            const PcObjectEventDispatch443eb0Services& services,
                                            const PcRuntimeControlServices& control,
                                            const PcObjectOpenCallbackServices& open,
                                            const PcObjectListServices& list);

// A list of 32 u32 entries followed by its i32 count at +128.
void compact_u32_list_441410(Bytes list, int index);

// A zero handle is accepted and ignored, before the owner's size is even checked.
void runtime_release_handle_441200(Bytes owner, unsigned handle, const PcRuntimeControlServices& services);
void object_release_flagged_handles_4430b0(Bytes owner, const PcRuntimeControlServices& services);
std::uint32_t runtime_status_4412c0(Bytes owner, const PcRuntimeControlServices& services);
std::uint8_t runtime_has_handle_4412f0(Bytes owner);
// True means that no overlay is flagged as up afterwards, not that one was closed.
bool runtime_close_if_status_441300(Bytes owner, unsigned cls, const PcRuntimeControlServices& services);

}  // namespace velora::driving
