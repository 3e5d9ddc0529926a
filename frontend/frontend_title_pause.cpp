/*
 * Answers a game routine, picked by its x86 address, either from the runtime context or by passing
 * it on to one of the neighbours in TitlePauseCalls. The return value and `out` are separate: the
 * first mostly tells whether the routine was served, the second carries its answer. Routines that
 * need no context are tried first, and the rest are refused when the state has none attached. The
 * two leave routines share the network memory words, and the rating routine works directly on the
 * active profile's bytes.
 */
#include "frontend/frontend_title_pause.h"

#include <cstdio>
#include <cstdlib>

#include "frontend/frontend_glue.h"
#include "frontend/frontend_license_owners.h"
#include "network/pc_network_services.h"
#include "runtime/event_control.h"
#include "runtime/licence_rating.h"
#include "runtime/native_runtime_context.h"
#include "runtime/race_services.h"
#include "runtime/service_hole.h"

namespace velora::platform {
namespace {
namespace VLR_UNITY_ID {

constexpr std::uint32_t kOwnerSelf = 0xEF00000;       // the owner object as translated code sees it
constexpr std::uint32_t kSessionWord = 0x7D68AC;      // the LAN session object, 0 for none
constexpr std::uint32_t kLeaveRequested = 0x830C00;   // byte: leaving was asked for
constexpr std::uint32_t kNetworkMenuWord = 0x7D68D8;  // set to 20 when leaving for the network game
constexpr std::uint32_t kLanRecordsFirst = 0x84A1D8;  // the LAN records block the race end mirrors
constexpr std::uint32_t kLanRecordsLast = 0x84A9CF;
constexpr std::size_t kRatingOffset = 272;            // the licence's rating block (12 bytes)

// The environment is read once, on the first call; setting the variable later in the run changes
// nothing.
bool leave_debug() {
    static const bool on = std::getenv("VLR_LEAVE_DEBUG") != nullptr;
    return on;
}

// x86 0x4D7C9A (a call site in the title owner): may the title leave?
unsigned leave_check(NativeEventFunction36State& state, NativeRuntimeContext& context, unsigned& out,
                     const TitlePauseCalls& calls) {
    // Both neighbours are demanded up front, even though a set request byte is answered without
    // the owner call.
    if (calls.network_u8 == nullptr || calls.owner_call == nullptr) return 0;
    const std::uint8_t requested = calls.network_u8(kLeaveRequested);
    if (requested != 0) {
        out = 1;
        return 1;
    }
    unsigned answer = 0;
    if (calls.owner_call(context, 0x441260, kOwnerSelf, nullptr, 0, answer) == 0) return 0;
    out = answer & 0xFF;
    // The counter moves only when the owner call was served, so the trace appears on counts 0, 60,
    // 120 and so on, not on each poll. Checks that ended early on the request byte are not
    // counted.
    if (leave_debug() && state.welcome.leave_checks % 60 == 0)
        std::printf("[leave] 830c00=%u 441260=%u\n", static_cast<unsigned>(requested), answer);
    state.welcome.leave_checks += 1;
    return 1;
}

// x86 0x4D7D05 (a call site in the title owner): leave for the network game.
unsigned leave_for_network(NativeRuntimeContext& context, unsigned& out, const TitlePauseCalls& calls) {
    // All neighbours are checked before the first call, because the steps below change state one
    // after another and are not undone. A null member thus refuses the routine before anything has
    // happened.
    if (calls.owner_call == nullptr || calls.network_invoke == nullptr || calls.network_u32 == nullptr ||
        calls.network_u8 == nullptr || calls.network_put32 == nullptr || calls.race_manager_call == nullptr)
        return 0;
    unsigned ignored = 0;
    const unsigned unwind[3] = {0, 1, 0};
    if (calls.owner_call(context, 0x444B20, kOwnerSelf, unwind, 3, ignored) == 0) return 0;
    const std::uint32_t one = 1;
    if (calls.network_invoke(context, 0x454220, 0, &one, 1, ignored) == 0) return 0;
    calls.network_put32(kNetworkMenuWord, 20);
    const std::uint32_t session = calls.network_u32(kSessionWord);
    // Address 0 means no session, so the byte at +5 is read only after the first test passes.
    if (session != 0 && calls.network_u8(session + 5) != 0) {
        // The session's second virtual routine, with the session as `this`.
        const std::uint32_t routine = calls.network_u32(calls.network_u32(session) + 4);
        const std::uint32_t zero = 0;
        if (calls.network_invoke(context, routine, session, &zero, 1, ignored) == 0) return 0;
    }
    const std::uint32_t seven = 7;
    return calls.race_manager_call(context, 0x450230, &seven, 1, out, false) != 0 ? 1 : 0;
}

// x86 0x4EEF20: the active licence loses 32 rating points per step and is
// ranked again.
void lower_rating(NativeEventFunction36State& state, unsigned steps) {
    // Any other value in the owner's word at +8 leaves the rating untouched, yet the service still
    // reports the routine as served.
    if (frontend_owner_bytes(state).u32(8) != 1) return;
    const driving::Bytes block(state.profiles.active.data() + kRatingOffset, 12);
    // The step count is taken as signed and widened to 64 bits before the multiplication, so the
    // product cannot overflow. With a rating of 100, 2 steps leave 36, while 4 steps give a loss
    // of 128 and the result is held at 0. A count of 0xFFFFFFFF reads as -1 and raises the rating
    // by 32.
    const auto loss = static_cast<float>(static_cast<std::int64_t>(static_cast<std::int32_t>(steps)) * 32);
    float rating = block.f32(0) - loss;
    if (rating < 0.0f) rating = 0.0f;
    block.putf(0, rating);
    // The new rating has to be in the block by now, since the ranking is given nothing but the
    // block.
    rating_4eee60(block);
}

}  // namespace VLR_UNITY_ID
}  // namespace

TitlePauseCalls title_pause_calls() {
    TitlePauseCalls calls;
    calls.owner_call = native_frontend_owner_call;
    calls.network_invoke = native_network_invoke;
    calls.network_u32 = native_network_u32;
    calls.network_u8 = native_network_u8;
    calls.network_put32 = native_network_put32;
    calls.race_manager_call = native_race_manager_call;
    calls.race_end_byte = native_race_end_guest_byte;
    return calls;
}

unsigned title_pause_service(NativeEventFunction36State* state, unsigned routine, unsigned index, unsigned value,
                             unsigned& out, const TitlePauseCalls& calls) {
    using namespace VLR_UNITY_ID;
    // Cleared before any test, so a refused routine leaves 0 here and not the caller's old value.
    out = 0;
    if (state == nullptr) return 0;
    NativeRuntimeContext* context = state->context;
    switch (routine) {
    case 0x440DE0:
        driving::object_set_token_440de0(frontend_owner_bytes(*state), index);
        return 1;
    case 0x416420:
        // Served even when there are no licence owners to save; the title does not see a refusal
        // for that.
        if (context != nullptr && context->session.license_owners != nullptr)
            context->session.license_owners->save_active();
        return 1;
    default:
        break;
    }
    // From here on the cases use the context through a reference, so a missing one has to be
    // refused first.
    if (context == nullptr) return 0;
    NativeRuntimeContext& c = *context;
    switch (routine) {
    case 0x43F860:
        out = c.words.game_byte_43f870;
        return 1;
    case 0x440A10:
        driving::event_suspend_440a10(c.events, index, value);
        return 1;
    case 0x450230: {
        if (calls.race_manager_call == nullptr) return 0;
        const std::uint32_t argument = index;
        return calls.race_manager_call(c, 0x450230, &argument, 1, out, false) != 0 ? 1 : 0;
    }
    case 0x4505D0:
        if (calls.race_manager_call == nullptr) return 0;
        // The race manager's own return value is passed on unchanged here, while 0x450230 above
        // reduces it to 1 or 0.
        return calls.race_manager_call(c, 0x4505D0, nullptr, 0, out, false);
    case 0x456E10:
        // A running LAN session sends the question to the network side. Without a reader for
        // network memory the session counts as absent.
        if (calls.network_u32 != nullptr && calls.network_u32(kSessionWord) != 0)
            return calls.network_invoke != nullptr ? calls.network_invoke(c, 0x456E10, 0, nullptr, 0, out) : 0;
        return (c.words.game_byte_456e10 & 1) == 0 ? 1 : 0;
    case 0x4857C0:
        if (c.camera_reset)
            c.camera_reset();
        else
            driving::service_hole("native_title_pause_service", "c.camera_reset_4857c0");
        return 1;
    case 0x4964B0: {
        const std::uint32_t address = c.words.address_4964b0;
        if (address != 0 && c.race_end != nullptr) {
            // Both ends belong to the block, which spans 2,040 bytes. An address outside it is
            // refused, while address 0 or a missing race end is served with 0.
            if (address < kLanRecordsFirst || address > kLanRecordsLast) return 0;
            // A race end that keeps no copy of the byte reads as 0; the
            // call is still served.
            std::uint8_t byte = 0;
            if (calls.race_end_byte != nullptr && calls.race_end_byte(c, address, byte)) out = byte;
        }
        return 1;
    }
    case 0x4D7C9A:
        return leave_check(*state, c, out, calls);
    case 0x4D7D05:
        return leave_for_network(c, out, calls);
    case 0x4EDCE0:
        native_race_end_set_word(c, 0x4EDCE0, index);
        return 1;
    case 0x4EEF20:
        lower_rating(*state, index);
        return 1;
    default:
        return 0;
    }
}

unsigned native_title_pause_service(void* state, unsigned routine, unsigned index, unsigned value, unsigned& out) {
    // The table is filled on the first call and shared by later ones.
    static const TitlePauseCalls calls = title_pause_calls();
    return title_pause_service(static_cast<NativeEventFunction36State*>(state), routine, index, value, out, calls);
}

}  // namespace velora::platform
