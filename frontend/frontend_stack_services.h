// What the frontend's stack and object-runtime services and the frontend
// owner call share beyond frontend/frontend_glue.h: the calls they make out
// of their own files (the network play, the native screens and the UI
// command interpreter), the owner call's trace switches, and the steps both
// of them run on the owner object.
#pragma once

#include <cstdint>
#include <string>

#include "bridge/bytes.h"
#include "frontend/frontend_stack.h"

namespace velora::platform {

struct NativeRuntimeContext;
struct NativeEventFunction36State;
struct NativeFrontendLists;

// The calls these services make out of their own files. By default they are
// the network play's (network/pc_network_services.h) and the frontend
// glue's own entry points; a test puts in its own to stand for a network or
// for screens it builds.
struct FrontendServiceCalls {
    bool (*network_mapped)() = nullptr;
    std::uint32_t (*network_u32)(std::uint32_t address) = nullptr;
    std::uint8_t (*network_u8)(std::uint32_t address) = nullptr;
    std::string (*network_string)(std::uint32_t address) = nullptr;
    void (*network_put32)(std::uint32_t address, std::uint32_t value) = nullptr;
    void (*network_put8)(std::uint32_t address, std::uint8_t value) = nullptr;
    void (*network_put_string)(std::uint32_t address, const std::string& text) = nullptr;
    std::uint8_t* (*network_view)(std::uint32_t address, unsigned long length) = nullptr;
    std::string (*network_format)(std::uint32_t format, const std::uint32_t* args, unsigned long count) = nullptr;
    unsigned (*network_invoke)(NativeRuntimeContext& context, std::uint32_t routine, std::uint32_t self,
                               const std::uint32_t* args, unsigned long count, std::uint32_t& out) = nullptr;
    unsigned (*handle_virtual)(void* state, unsigned handle, unsigned slot) = nullptr;
    unsigned (*callback)(void* state, unsigned factory, unsigned long cls) = nullptr;
    unsigned (*commands)(NativeEventFunction36State& state, unsigned routine, driving::Bytes object,
                         unsigned long offset, const unsigned* args, unsigned long count) = nullptr;
    unsigned (*embedded_void)(void* state, unsigned routine, driving::Bytes object, unsigned long offset) = nullptr;
    unsigned (*embedded_u32)(void* state, unsigned routine, driving::Bytes object, unsigned long offset,
                             unsigned value) = nullptr;
    // The staged loader's calls of the game routines the frontend loader
    // answers (native_shared_loader_call) and of those its stage-12 record
    // asks for (native_stage12_global_call).
    unsigned (*loader_call)(NativeEventFunction36State& state, unsigned routine, const unsigned* args,
                            unsigned long count) = nullptr;
    unsigned (*stage12_call)(void* state, unsigned routine, const unsigned* args, unsigned long count) = nullptr;
};

// The calls in use.
const FrontendServiceCalls& frontend_service_calls();
// Puts `calls` in use (every member must be set); null puts the defaults back.
void frontend_set_service_calls(const FrontendServiceCalls* calls);
// The defaults, for a caller that replaces only some members.
FrontendServiceCalls frontend_default_service_calls();

// The owner call's diagnostic switches, read once from VLR_NET_SCREENS and
// VLR_NET_TEXT (set when the variable is present).
struct FrontendOwnerTrace {
    bool screens = false;
    bool text = false;
};
FrontendOwnerTrace& frontend_owner_trace();

// The guest address of the frontend owner's 4,096-byte page as translated
// code sees it.
inline constexpr std::uint32_t kFrontendOwnerGuest = 0xEF00000;
inline constexpr std::uint32_t kFrontendOwnerPage = 4096;


// Stack lambda 0: creates the screen (callback object) of class `cls` on the
// owner; its handle, 0 when none was made.
std::uint32_t frontend_create_screen(NativeEventFunction36State& state, std::uint32_t cls);

// Opens the screen of class `cls` as the overlay in place of the overlays
// (x86 0x444780): made, written to the overlay word (1160) and initialised;
// an init that refuses releases it again.
void frontend_open_overlay(NativeEventFunction36State& state, driving::Bytes owner, std::uint32_t cls);

// x86 0x4447D0 through the stack's event service: opens the UI object of a
// screen class on the owner's status record.
void frontend_open_class_ui(NativeEventFunction36State& state, std::uint32_t cls);

// The event dispatch of class `cls` kept as the owner's requested header
// (3304), with the shown byte (3312, set when there is one) and the change
// byte (3313) cleared; the dispatch result.
std::uint32_t frontend_store_header(NativeEventFunction36State& state, std::uint32_t cls);

// The owner's status record (3316) reset and, for a class with a state code,
// configured and committed with that code; the code (0xFFFFFFFF for none)
// becomes the current resource.
void frontend_show_state_code(NativeEventFunction36State& state, std::uint32_t cls);

// The command interpreter step: the missing-routine word is remembered and
// cleared, the command runs (its result word in `result`); when the command
// left the word set the step answers 0 and leaves it so, otherwise the
// remembered word is put back and the step answers 1.
unsigned frontend_command_step(NativeEventFunction36State& state, unsigned routine, unsigned long offset,
                               const unsigned* args, unsigned long count, unsigned& result);

// The lists the text layer draws into: the context's own lists when the
// state has a context, else the state's, made on first use.
NativeFrontendLists& frontend_text_lists(NativeEventFunction36State& state);

// The network message's text after formatting, cut to the 1,023 characters
// its 1,024-byte guest buffer holds with its terminator.
inline constexpr std::size_t kNetworkMessageMax = 1023;

}  // namespace velora::platform
