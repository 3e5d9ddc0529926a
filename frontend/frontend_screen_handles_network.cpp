// The screen handles of the network screens: the three network menus the
// frontend builds natively, with the services they are given over the
// state, and the network screens the network module builds and answers.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "frontend/frontend_glue.h"
#include "frontend/frontend_screen_entries.h"
#include "frontend/frontend_screen_handles.h"
#include "frontend/frontend_screen_handles_parts.h"
#include "frontend/frontend_screen_store.h"
#include "network/pc_network_services.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {
namespace {

using u8 = std::uint8_t;
using driving::Bytes;
namespace VLR_UNITY_ID {
using namespace screen_handles_parts;
}  // namespace VLR_UNITY_ID
}  // namespace

namespace screen_handles_parts {

// --- The network menus -------------------------------------------------------

bool net_ready(void*) { return native_network_u8(network_guest::kReady) != 0; }

// Takes no state: the byte comes through the network module's own accessor, and the read is always
// reported as served, as are the writes below.
bool net_read8(void*, u32 address, u8& value) {
    value = native_network_u8(address);
    return true;
}

// Builds the whole name first, then stores it with one string put.
bool net_copy_name(void* user) {
    native_network_put_string(network_guest::kNameBuffer, native_network_menu_name(*as_state(user)));
    return true;
}

bool net_copy_entered_name(void*) {
    // The 0 is written before the loop stops, so a short name arrives terminated: "AB" writes
    // three bytes and leaves the other bytes of the name buffer as they were.
    for (u32 i = 0; i < network_guest::kNameBufferSize; ++i) {
        const u8 b = native_network_u8(network_guest::kEnteredName + i);
        native_network_put8(network_guest::kNameBuffer + i, b);
        if (b == 0) break;
    }
    return true;
}

// The one routine service here that can refuse. `eax` is cleared first, so a call without a
// runtime context still hands back 0.
bool net_call(void* user, u32 routine, u32 self, const u32* args, std::size_t count, u32& eax) {
    State& s = *as_state(user);
    eax = 0;
    if (s.context == nullptr) return false;
    return native_network_invoke(*s.context, routine, self, args, count, eax) != 0;
}

bool net_put32(void*, u32 address, u32 value) {
    native_network_put32(address, value);
    return true;
}

bool net_put8(void*, u32 address, u8 value) {
    native_network_put8(address, value);
    return true;
}

u32 network_menu_dispatch(State& s, NativeFrontendScreenStore& st, std::size_t which, unsigned slot) {
    static constexpr u32 kDefaults[3] = {network_menu_routine::kControl6, network_menu_routine::kControl8,
                                         network_menu_routine::kControl7};
    NativeNetworkMenuStore& menu = st.network_menus[which];
    // Once latched, a menu still takes slots 0 and 16, so it can be torn down or suspended; any
    // other slot returns 0 before the services are built.
    if (!latched_answers(menu.latch, slot)) return 0;
    FrontendUiResources ui = make_ui(s);
    NetworkMenuServices services = native_network_menu_services(s, ui);
    u32 result = 0;
    bool ok = false;
    // A menu not constructed leaves `ok` false and is refused like a failed slot, which sets its
    // latch.
    if (menu.constructed != 0) ok = network_menu_slot(menu.object.data(), menu.size, menu.kind, slot, services, result);
    // Slot 0 ends the menu even when it was refused.
    if (slot == 0) menu.constructed = 0;
    if (!ok) return refuse_latched(s, menu.latch, services.missing, kDefaults[which]);
    return answer(slot, result);
}
// --- Network screens ---------------------------------------------------------

bool net_screens_trace() {
    // Read once, on the first call; a later change to the environment has no effect. Being set is
    // enough, whatever the value.
    static const bool on = std::getenv("VLR_NET_SCREENS") != nullptr;
    return on;
}

// `handle` must be kNetworkBase plus a valid class index: the difference indexes the arrays
// unchecked. Unlike the menus, these screens keep no latch, so a refused slot is tried again on
// the next call.
u32 network_screen_slot(State& s, NativeFrontendScreenStore& st, u32 handle, unsigned slot) {
    const u32 cls = handle - sh::kNetworkBase;
    if (net_screens_trace() && slot <= 16 && slot % 4 == 0) {
        // One bit per slot, so each class and slot pair is printed once: slot 8 gives 1 << 2 = 4.
        const u32 bit = 1u << (slot / 4);
        if ((st.network_seen[cls] & bit) == 0) {
            st.network_seen[cls] |= bit;
            std::printf("[screen] key %u slot %u\n", cls, slot);
        }
    }
    const u32 object = s.screens.network_objects[cls];
    u32 result = 0;
    // The test order matters: the context is dereferenced only after it is known to be non-null.
    if (object == 0 || s.context == nullptr || native_network_screen_slot(*s.context, object, slot, result) == 0) {
        s.event.missing = handle;
        return 0;
    }
    // Forgotten only after slot 0 succeeded; from then on every slot of this class is refused
    // until an object is stored again.
    if (slot == 0) s.screens.network_objects[cls] = 0;
    if (slot == 8 && result != 0 && net_screens_trace())
        std::printf("[screen] key %u control -> %u (+4 = %u)\n", cls, result, native_network_u32(object + 4));
    return result;
}

}  // namespace screen_handles_parts

std::string native_network_menu_name(const NativeEventFunction36State& state) {
    std::array<u8, network_guest::kNameBufferSize> buffer{};
    // The cast is there because the byte view is built over a mutable pointer; the licence is the
    // copy's source.
    auto& licence = const_cast<NativeEventFunction36State&>(state).g_7c23e0;
    const std::size_t n = network_name_copy(Bytes(licence.data(), 32), Bytes(buffer.data(), buffer.size()));
    return std::string(reinterpret_cast<const char*>(buffer.data()), n);
}

// The result points into `state` and `ui` and owns neither, so both must outlive it.
NetworkMenuServices native_network_menu_services(NativeEventFunction36State& state, FrontendUiResources& ui) {
    using namespace VLR_UNITY_ID;
    NetworkMenuServices services;
    services.ui = &ui;
    services.step = state.frame_seconds;
    services.input = &state.event.input;
    services.input_word = &state.screens.input_word;
    services.owner = frontend_owner_bytes(state);
    // net_copy_name and net_call cast this back to the state, so it must be the state itself.
    services.user = &state;
    services.ready = &net_ready;
    services.read8 = &net_read8;
    services.copy_name = &net_copy_name;
    services.copy_entered_name = &net_copy_entered_name;
    services.call = &net_call;
    services.put32 = &net_put32;
    services.put8 = &net_put8;
    return services;
}

}  // namespace velora::platform
