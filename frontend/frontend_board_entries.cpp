/*
 * Runs one slot of one record board against the shared frontend state and remembers the routine
 * that failed. The wrappers at the end pick a row of the board table; native_board_entry gathers a
 * services record, calls the row's routine and turns its outcome into an answer. The fault word of
 * a board carries over between calls: once set, it shuts out init, control and display until a
 * construct succeeds.
 */
#include "frontend/frontend_board_entries.h"

#include <exception>

#include "frontend/frontend_glue.h"
#include "frontend/frontend_rankings.h"
#include "frontend/frontend_ui_resources.h"
#include "runtime/native_runtime_context.h"
#include "runtime/race_services.h"

namespace velora::platform {
namespace {
namespace VLR_UNITY_ID {

// By NativeBoard.
constexpr NativeBoardRoutines kBoards[6] = {
    {0x4CB300, 0x4CB480, frontend_rankings_construct_4cb300, frontend_rankings_destroy_4caeb0,
     frontend_rankings_init_4caf80, frontend_rankings_control_4cb480, frontend_rankings_display_4cc390,
     frontend_rankings_suspend_4ca6f0, false},
    {0x4CEBF0, 0x4CEF30, frontend_ghosts_construct_4cebf0, frontend_ghosts_destroy_4ce830,
     frontend_ghosts_init_4cece0, frontend_ghosts_control_4cef30, frontend_ghosts_display_4ce3b0,
     frontend_ghosts_suspend_4ce3e0, false},
    {0x4D05E0, 0x4D06D0, frontend_courses_construct_4d05e0, frontend_courses_destroy_4d00d0,
     frontend_courses_init_4d01a0, frontend_courses_control_4d06d0, frontend_courses_display_4cfb10,
     frontend_courses_suspend_4cfb40, false},
    {0x4CE170, 0x4CDF40, frontend_modes_construct_4ce170, frontend_modes_destroy_4cdea0, frontend_modes_init_4cdc10,
     frontend_modes_control_4cdf40, nullptr, frontend_modes_suspend_4cdd50, true},
    {0x4CCFC0, 0x4CD140, frontend_board48_construct_4ccfc0, frontend_board48_destroy_4ccaf0,
     frontend_board48_init_4ccbc0, frontend_board48_control_4cd140, frontend_rankings_display_4cc390,
     frontend_board48_suspend_4cc3c0, true},
    {0x4DA2F0, 0x4DA3F0, frontend_board50_construct_4da2f0, frontend_board50_destroy_4d9cb0,
     frontend_board50_init_4d9d70, frontend_board50_control_4da3f0, frontend_board50_display_4d9430,
     frontend_board50_suspend_4d9460, true},
};

}  // namespace VLR_UNITY_ID
}  // namespace

// `which` selects the record and the latches and must be a valid index into them; `board` selects
// the code, so the two have to name the same board.
unsigned native_board_entry(NativeEventFunction36State& state, NativeBoard which, unsigned slot,
                            const NativeBoardRoutines& board) {
    const auto index = static_cast<unsigned>(which);
    // A reference, so the writes below change the latch in the state itself.
    std::uint32_t& fault = state.welcome.board_fault[index];
    // A board that refused once still gets its constructor, destroy and
    // suspend, so it can be taken down.
    if (fault != 0 && slot != 0 && slot != 16 && slot != board.constructor) return 0;
    // Without a display routine the slot counts as done: no latch is set and the call ends before
    // the services are built.
    if (slot == 12 && board.display == nullptr) return 0;

    NativeRuntimeContext* context = state.context;
    // ui and services live in this call's stack frame and mostly point into the state, so a board
    // must not keep their addresses past the call.
    FrontendUiResources ui;
    ui.sprites = &state.sprites;
    ui.error = 0;
    ui.owner = 0;
    ui.step = state.frame_seconds;
    if (context != nullptr) ui.sound = FrontendSoundHook{context->session.effect.user, context->session.effect.play};

    FrontendRankingServices services;
    services.ui = &ui;
    services.owner = frontend_owner_bytes(state);
    services.notify = &state.event.ui_globals;
    services.licence = &state.profiles.active;
    services.common = &state.profiles.common;
    services.input = &state.event.input;
    services.last_action = &state.screens.input_word;
    services.globals = driving::Bytes(state.welcome.rankings_globals.data(), state.welcome.rankings_globals.size());
    services.fonts = state.font_pack;
    services.texts = context != nullptr ? context->session.text_table : nullptr;
    services.step = state.frame_seconds;
    // Boards without the menu flag see these two members at their defaults; the book also needs a
    // context.
    if (board.menu) {
        services.menu_state = &state.record_manager;
        if (context != nullptr) services.book = native_race_end_view(*context);
    }
    services.fault_out = 0;

    FrontendRankings& record = state.rankings[index];
    bool ok = false;
    bool escaped = false;
    unsigned answer = 0;
    // A slot answers its own refusals; anything else it lets out (a null
    // byte view, a bad allocation) must not leave the frame either, so it
    // is answered as a refused slot below.
    try {
        // The constructor address differs from board to board, so it is compared here at run time
        // and cannot be a case label below.
        if (slot == board.constructor) {
            ok = board.construct(record, services);
            if (ok) {
                // A board built afresh runs again: its construct cleared
                // the fault it kept.
                fault = 0;
                state.welcome.board_constructed[index] = 1;
                answer = 1;
            }
        } else {
            switch (slot) {
            case 0:
                ok = board.destroy(record, services);
                // Cleared even when destroy returns false, so the close does not destroy the same
                // board again.
                state.welcome.board_constructed[index] = 0;
                break;
            case 4:
                ok = board.init(record, services);
                answer = 1;
                break;
            case 8: {
                std::uint32_t result = 0;
                ok = board.control(record, services, result);
                // This reaches the caller only when control returned true; a refusal answers 0
                // whatever the result word holds.
                answer = result;
                break;
            }
            case 12:
                ok = board.display(record, services);
                break;
            case 16:
                ok = board.suspend(record, services);
                break;
            default:
                break;  // no such slot: a refusal
            }
        }
    } catch (const std::exception&) {
        // Exceptions derived from std::exception end here. The escaped flag makes the latch code
        // below ignore fault words the interrupted routine may have left.
        ok = false;
        escaped = true;
    }
    if (ok) return answer;
    // A fault in the record replaces an older latch. Without one, an older latch stays, and only
    // an empty latch takes fault_out or, failing that, the default: a rankings control that
    // returns false with both words 0 latches 0x4CB480.
    if (!escaped && record.fault != 0) {
        // The board latched its latest failure itself.
        fault = record.fault;
    } else if (fault == 0) {
        fault = !escaped && services.fault_out != 0 ? services.fault_out : board.default_fault;
    }
    // Copying the latch back keeps the record and the state in step, after an exception as well.
    record.fault = fault;
    state.event.missing = fault;
    return 0;
}

namespace {
namespace VLR_UNITY_ID {

// The enum value is the row number, so kBoards must keep the order of NativeBoard.
unsigned board_entry(NativeEventFunction36State& state, NativeBoard which, unsigned slot) {
    return native_board_entry(state, which, slot, kBoards[static_cast<unsigned>(which)]);
}

}  // namespace VLR_UNITY_ID
}  // namespace

bool native_board_constructed(const NativeEventFunction36State& state, NativeBoard board) {
    return state.welcome.board_constructed[static_cast<unsigned>(board)] != 0;
}

unsigned native_rankings_virtual(NativeEventFunction36State& state, unsigned slot) {
    using namespace VLR_UNITY_ID;
    return board_entry(state, NativeBoard::rankings, slot);
}

unsigned native_ghosts_virtual(NativeEventFunction36State& state, unsigned slot) {
    using namespace VLR_UNITY_ID;
    return board_entry(state, NativeBoard::ghosts, slot);
}

unsigned native_courses_virtual(NativeEventFunction36State& state, unsigned slot) {
    using namespace VLR_UNITY_ID;
    return board_entry(state, NativeBoard::courses, slot);
}

unsigned native_rankings_list_virtual(NativeEventFunction36State& state, unsigned slot) {
    using namespace VLR_UNITY_ID;
    return board_entry(state, NativeBoard::board50, slot);
}

// Two menus share this entry: true runs row 4, false row 3, whose null display makes slot 12
// answer 0.
unsigned native_rankings_menu_virtual(NativeEventFunction36State& state, bool board48, unsigned slot) {
    using namespace VLR_UNITY_ID;
    return board_entry(state, board48 ? NativeBoard::board48 : NativeBoard::modes, slot);
}

}  // namespace velora::platform
