// The frontend event's own records: the event's words, the native screens
// and their handles, the words of the stack and runtime services, and the
// welcome and board words. NativeEventFunction36State holds one of each;
// the frontend folder's glue works on them.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "install/race_asset_packs.h"
#include "runtime/float_transition.h"
#include "runtime/frontend_input.h"
#include "runtime/frontend_loader.h"
#include "runtime/native_handles.h"
#include "runtime/object_lifecycle.h"
#include "runtime/object_records.h"
#include "runtime/object_ui.h"

namespace velora::driving {
struct PcEventControlState;
}

namespace velora::platform {

struct NativeFrontendScreenStore;

// The frontend event's words: the missing-routine word every service
// writes on refusal, the navigation it turns the host's requests into, the
// copies it takes of the context each control step, and its counters.
struct NativeFrontendEventWords {
    // The first game routine refused during the current call; 0 for none.
    std::uint32_t missing = 0;
    // The routine the UI services last reported as unserved.
    std::uint32_t ui_reported = 0;
    // The action the current screen is asked to take (-1 for none) and the
    // select value waiting to be delivered as one (-1 for none).
    std::int32_t requested_action = -1;
    std::int32_t pending_select = -1;
    std::uint8_t choice_done = 0;
    std::uint8_t gate_done = 0;
    std::uint32_t gate_completion[2] = {};
    // Copies taken from the context each control step.
    std::uint32_t mode_copy = 0;
    std::uint32_t variant_copy = 0;  // guest 0x780258
    std::uint32_t mode_flags = 0;
    FrontendInputSnapshot input{};
    float clock = 0.0f;  // the frontend clock
    float event_timer = 0.0f;
    std::uint8_t session_active = 0;
    std::uint8_t session_starting = 0;
    std::uint8_t result_byte = 0;
    // Attached by the control step: the context's event control (the
    // event-pause word) and its pause flag byte.
    driving::PcEventControlState* event_pause = nullptr;
    std::uint8_t* pause_flag = nullptr;
    // The current screen class of the runtime (-1 for none) and the
    // position of the UI command interpreter.
    std::uint32_t current_class = 0xFFFFFFFF;
    std::uint32_t command_position = 0;
    std::uint32_t text_words[2] = {0x295, 0x296};
    std::uint8_t bank_initialised = 0;
    // The runtime's 83-entry callback table, the gate flags the gate list
    // is built from, and the title words the title owner takes.
    std::array<driving::PcObjectEventCallbackEntry, driving::kCallbackTableSize> callbacks{};
    driving::PcFrontendGateList gate_list{};
    std::uint8_t title_bytes[2] = {};
    std::uint32_t title_frame = 0;
    // The UI notify globals the text and UI services share.
    driving::PcUiNotifyGlobals ui_globals{};
    // Counters, read only by the host's status lines.
    std::uint32_t inits = 0;
    std::uint32_t controls = 0;
    std::uint32_t active_controls = 0;
    std::uint32_t closes = 0;
    std::uint32_t command_calls = 0;
    std::uint32_t object_state_resets = 0;
    std::map<std::uint32_t, std::uint32_t> owner_calls;

    // The game's race variant word (guest 0x780258) and the pause flag byte
    // the title's pause services write (0x43F9D0); the control step points
    // `pause_flag` at it.
    std::uint32_t race_variant = 0;
    std::uint8_t pause_byte = 0;
    // The frontend task's state word (7 once the init ran).
    std::uint32_t task_state = 0;
    // The licence progress tables the category screens grade against.
    LicenseProgressTables progress{};
    // The course the host's commit asks for: menu slot and choice.
    std::uint32_t commit_slot = 0;
    std::uint32_t commit_choice = 0;
    std::uint32_t commits = 0;
    std::uint32_t selects_delivered[2] = {};
    // The owner runtime's own records across control steps: the selector's
    // waiting screen, the commit snapshot's flag and the float transition
    // the owner's blend publishes.
    driving::PcObjectSelectorGlobals selector{};
    std::uint8_t had_screens = 0;
    driving::PcFloatTransitionGlobals transition{};
    // The staged loader: the 52-byte loader record of stage 3, the shared
    // loader of stage 5 and its last answer, and the stage-12 record.
    std::array<std::uint8_t, 52> loader_record{};
    driving::PcRuntimeSharedLoaderState49e580 shared_loader{};
    std::uint8_t shared_result = 0;
    driving::PcRuntimeTopLoaderStage12StateR112 stage12{};
    std::uint32_t last_class = 0xFFFFFFFF;
    std::uint32_t builds = 0;
    std::uint32_t loader_passes = 0;
    // The loader's own flag bytes of the game (guest 0x842198, which stage 2
    // sets, and the runtime flag 0x95AF3C, which it clears).
    std::uint8_t loader_flag = 0;
    std::uint8_t runtime_flag = 0;
    // Commands the display accepted (0x446A50).
    std::uint32_t display_commands = 0;
};

// The native screens: their storages, the handle table the object runtime
// resolves them through, and their bookkeeping.
struct NativeFrontendScreens {
    static constexpr std::size_t kHandles = 48;

    std::array<driving::PcNativeHandleEntry, kHandles> handles{};
    std::uint32_t handle_count = 0;  // one more than the highest index used

    // The handles the allocation kept (0 when none).
    std::uint32_t welcome_handle = 0;
    std::uint32_t gate_handle = 0;
    std::uint32_t choice_handle[2] = {};
    std::uint32_t title_handle = 0;

    // The class being built and the class no factory served (-1 for none).
    std::uint32_t building_class = 0;
    std::uint32_t unserved_class = 0xFFFFFFFF;

    // The frontend input word the constructors and choices write.
    std::uint32_t input_word = 12;

    // The title call service's own missing-routine word.
    std::uint32_t title_missing = 0;

    // The guest object of each network class (0 for none).
    std::array<std::uint32_t, 96> network_objects{};

    // The screens' storages, constructed flags and latches; made on first
    // use by the frontend's glue.
    std::shared_ptr<NativeFrontendScreenStore> store;
};

// The words of the frontend stack and the object-runtime services.
struct NativeFrontendServiceWords {
    // The stack's missing-routine word (beside the unserved class).
    std::uint32_t stack_missing = 0;
    // The owner's runtime snapshot: object bytes 4..531.
    std::array<std::uint8_t, 528> runtime_snapshot{};
    // The sprite-pause word and the second pause word of the pause setter;
    // the title pause byte.
    std::uint32_t sprite_pause = 0;
    std::uint32_t second_pause = 0;
    std::uint8_t title_pause = 0;
    // The network globals copied in from the network play's memory.
    driving::PcRuntimeControlGlobals network_globals{};
    // The current UI resource code (-1 for none).
    std::uint32_t current_resource = 0xFFFFFFFF;
    // The UI resource word (owner offset 3316) the last open recorded.
    std::uint32_t open_resource = 0xFFFFFFFF;
    // The sprite the last sprite creation gave (0x428320, 0x428460).
    std::uint32_t last_sprite = 0xFFFFFFFF;
    // The text layer: the current font (an index of the font table, -1 for
    // none), the style, the clip span, the cursor (with the copy of x the
    // line start takes), the ready and drawn words, and the lists drawn into
    // when no context is attached.
    std::uint32_t font = 0xFFFFFFFF;
    float text_scale[2] = {1.0f, 1.0f};
    std::uint32_t text_colour = 0xFFFFFFFF;
    std::uint32_t text_mode = 0;
    std::int32_t clip_start = 0;
    std::int32_t clip_end = 640;
    std::uint16_t cursor_x = 0;
    std::uint16_t cursor_y = 0;
    std::uint16_t cursor_line_x = 0;
    std::uint32_t text_ready = 0;
    std::uint32_t text_drawn = 0;
    std::shared_ptr<struct NativeFrontendLists> text_lists;
    // Counters, read only by the host's status lines: calls served by the
    // x86 routine they answer, pushes of the two fixed choices (classes 1
    // and 2), title music starts ({0, 30, 1}), race-end words of 2, gate and
    // transition calls and the traced text draws.
    std::map<std::uint32_t, std::uint32_t> calls;
    std::uint32_t choice_pushes[2] = {};
    std::uint32_t title_music_starts = 0;
    std::uint32_t race_end_twos = 0;
    std::uint32_t gate_configures = 0;
    std::uint32_t transition_activations = 0;
    std::uint32_t text_draw_calls = 0;
};

// The welcome screen's and the boards' words.
struct NativeFrontendWelcomeWords {
    std::uint32_t welcome_state = 0;
    std::uint32_t welcome_sprite[2] = {};  // the picture and the sprite
    std::uint32_t last_music_track = 0;
    std::uint8_t profiles_reloaded = 0;
    std::uint32_t profiles_loaded = 0;
    std::uint32_t profile_load_result = 0;
    std::string save_path;  // empty: the store's "SaveGame" path
    // Calls the welcome service counted: music starts and stops, and the
    // welcome state words it stored.
    std::uint32_t music_starts = 0;
    std::uint32_t music_stops = 0;
    std::uint32_t welcome_state_sets = 0;
    // The six boards (rankings, ghosts, courses, modes, board48, board50
    // list): the routine each last refused (0 when none; it stays once
    // set) and whether each is constructed.
    std::array<std::uint32_t, 6> board_fault{};
    std::array<std::uint8_t, 6> board_constructed{};
    // The boards' shared globals block (ranking mode, selected rows, book
    // lookup words), handed to every board call.
    std::array<std::uint8_t, 64> rankings_globals{};
    // Calls of the title's leave check (0x4D7C9A) that reached the owner.
    std::uint32_t leave_checks = 0;
    // The object database step (0x448B90): its first word and its state
    // (0 not started, 1 running, 2 failed). Its load count and error text
    // are the context's object-database statistics and message.
    std::uint32_t object_db_first = 0;
    std::uint32_t object_db_state = 0;
};

}  // namespace velora::platform

namespace velora::platform {

// Context words the frontend event and the host's diagnostics share: the
// host's navigation requests, the flags that say when the frontend shows,
// and the game words a few frontend services answer with.
struct NativeRuntimeWords {
    // Navigation requests set by the host: the two select bytes, the four
    // request bytes (actions 2, 4, 3, 5) and the commit byte.
    std::uint8_t select_bytes[2] = {};
    std::uint8_t request_bytes[4] = {};
    std::uint8_t commit = 0;
    // When the frontend shows: in modes 16 and 18 the race-frontend flag,
    // in the others the frontend-visible byte.
    std::uint8_t race_frontend = 0;
    std::uint8_t frontend_visible = 0;
    // The loading animation's sprite (-1 for none).
    std::uint32_t loading_sprite = 0xFFFFFFFF;
    // The game byte 0x43F870 stores and 0x43F860 reads; the byte whose bit 0
    // answers 0x456E10; the words 0x55A930 and 0x43FA00 answer with; the
    // address word of 0x4964B0.
    std::uint8_t game_byte_43f870 = 0;
    std::uint8_t game_byte_456e10 = 0;
    std::uint32_t word_55a930 = 0;
    std::uint32_t word_43fa00 = 0;
    std::uint32_t address_4964b0 = 0;
    // 1 while the input configuration screen runs.
    std::uint8_t input_config = 0;
    // The race set-up the commit prepares: the first word, the 32-byte
    // block and the 16 bytes after it, and the chosen race pair (a key of
    // the race assignment pack and its entry).
    std::uint32_t setup_first = 0;
    std::array<std::uint8_t, 32> setup_block{};
    std::array<std::uint8_t, 16> setup_tail{};
    std::uint32_t chosen_race[2] = {};
    // The two frontend texts the host's status line ends with (the
    // frontend's current screen and its last note); empty until set.
    std::string status_texts[2];
};

}  // namespace velora::platform
