// What the native runtime and the other modules use of the race end: its
// state, the guest blocks of the post-race screens it mirrors, its entry
// points and the fault records its rewrites throw. The bodies live in
// race_end/.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bridge/pc_matrix_stack.h"
#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"
#include "frontend/frontend_text.h"
#include "install/category_files.h"
#include "race/gad_pub_state.h"
#include "race/race_hud_draws.h"
#include "runtime/event_control.h"
#include "runtime/mode_state.h"

namespace velora::platform {

struct NativeRuntimeContext;
struct FrontendGlyph;
struct FrontendFont;

// One guest block of the race-end state: where the game keeps it and the
// host bytes that stand for it.
struct PcRaceEndBlock {
    std::uint32_t address = 0;
    std::uint8_t* host = nullptr;
    std::uint32_t length = 0;
};

// The game globals of the post-race screens, one host block per block of
// game globals, in the order they are mapped. Each is mapped writable at its
// guest address in every race-end run.
struct PcRaceEndState {
    static constexpr std::size_t kBlocks = 39;

    PcRaceEndState();

    std::array<std::uint8_t, 2> block_836ce0{};
    std::array<std::uint8_t, 16> block_836d08{};
    std::array<std::uint8_t, 4> block_8367ac{};
    std::array<std::uint8_t, 184> block_842048{};
    std::array<std::uint8_t, 8> block_687774{};
    std::array<std::uint8_t, 4> block_842888{};
    std::array<std::uint8_t, 44> block_84288c{};
    std::array<std::uint8_t, 104> block_842820{};
    std::array<std::uint8_t, 1432> block_842288{};
    std::array<std::uint8_t, 112> block_780440{};  // the arcade result screens' event work
    std::array<std::uint8_t, 408> block_844928{};
    std::array<std::uint8_t, 2040> block_84a208{};  // layer-8 flag at 0x84A318, slots at 0x84A320
    std::array<std::uint8_t, 1856> block_6898c0{};  // from the image
    std::array<std::uint8_t, 32> block_65a7a0{};    // from the image
    std::array<std::uint8_t, 4> block_830368{};
    std::array<std::uint8_t, 4> block_830380{};
    std::array<std::uint8_t, 11408> block_7d3a90{};  // the records book
    std::array<std::uint8_t, 11200> block_84df40{};  // the record tables
    std::array<std::uint8_t, 68> block_7d6720{};     // the book's settings block
    std::array<std::uint8_t, 8> block_7d6768{};
    std::array<std::uint8_t, 96> block_83dae0{};
    std::array<std::uint8_t, 32> block_7f1958{};
    std::array<std::uint8_t, 4> block_67ee3c{};
    std::array<std::uint8_t, 4> block_65994c{};
    std::array<std::uint8_t, 20> block_836d18{};
    std::array<std::uint8_t, 812> block_8369b4{};
    std::array<std::uint8_t, 12> block_67f638{};
    std::array<std::uint8_t, 1024> block_84b900{};
    std::array<std::uint8_t, 8240> block_651758{};  // a writable copy of the image's bytes
    std::array<std::uint8_t, 24> block_7d68bc{};
    std::array<std::uint8_t, 4> block_836ce4{};  // the start display's counter
    std::array<std::uint8_t, 2> block_8367f0{};  // the start word
    std::array<std::uint8_t, 28> block_7d3a74{};
    std::array<std::uint8_t, 384> block_638df0{};  // from the image
    std::array<std::uint8_t, 4> block_836848{};
    std::array<std::uint8_t, 8> block_8367a0{};
    std::array<std::uint8_t, 4> block_67ee50{};
    std::array<std::uint8_t, 20> block_8366ac{};
    std::array<std::uint8_t, 8> block_68697c{};

    // The 39 blocks in mapping order.
    std::array<PcRaceEndBlock, kBlocks> blocks();
    // Adds the 39 writable mappings.
    void map(PcRaceMemory& memory);
    // The host bytes of [address, address + length) when one block holds them
    // whole, else null.
    std::uint8_t* guest(std::uint32_t address, std::uint32_t length);
};

// The race end's module record: the state's blocks, then its own
// bookkeeping. Created on first use and kept for the life of the context.
class NativeRaceEnd : public PcRaceEndState {
public:
    NativeRaceEnd();
    NativeRaceEnd(const NativeRaceEnd&) = delete;
    NativeRaceEnd& operator=(const NativeRaceEnd&) = delete;

    std::map<std::uint32_t, std::uint32_t> call_histogram;
    std::map<std::uint32_t, std::uint32_t> released;
    std::uint32_t modes = 0;
    std::uint32_t events = 0;
    std::uint32_t banks = 0;
    std::uint32_t matrices = 0;
    std::uint32_t camera = 0;
    std::uint32_t start_camera = 0;
    std::uint32_t records = 0;
    std::uint32_t rankings_saves = 0;
    std::int32_t last_reward = -1;
    std::uint32_t rewards = 0;
    std::uint32_t word_4493c0 = 0;  // the language index, 0 to 5
    // The word at 0x7D2698 that the race HUD's Thrill Chase map lends; no
    // routine built so far writes it.
    std::array<std::uint8_t, 4> word_7d2698{};
    // The sound and music calls the hook served: resets of every sound
    // (0x424AE0, 0x427630), music starts with the last track asked for, and
    // stops; car shadows the host's car display did not take.
    std::uint32_t sound_resets = 0;
    std::uint32_t music_requests = 0;
    std::uint32_t last_music_track = 0;
    std::uint32_t music_stops = 0;
    std::uint32_t shadow_misses = 0;
    // The two pending 2D-resource words that 0x42DFD0 clears.
    std::uint32_t pending_2d = 0;
    std::uint64_t pending_2d_wide = 0;
    // The vehicle draw list of the scene display that runs, else null.
    std::vector<PcVehicleDrawCall>* context_word = nullptr;
    std::uint32_t scene_displays = 0;
    std::uint32_t scene_display_faults = 0;
    std::uint32_t scene_display_fault_address = 0;
    std::uint32_t scene_displays_skipped = 0;
    std::string scene_display_fault_text;
    std::vector<RaceHudDraw>* display_list = nullptr;
    std::vector<FrontendGlyph>* glyph_list = nullptr;
    // [0] of 0x4EDCE0 (mapped at 0x83037C), [1] of 0x48B200, [2] of 0x47EF20.
    std::uint32_t result_words[4] = {};
    std::array<std::uint32_t, 9> layers{};
    bool deferred_draws = false;
    // Event work handed to game code, by guest address.
    std::map<std::uint32_t, std::vector<std::uint8_t>> allocations;
    // Released while a run held them: kept until that run ends.
    std::vector<std::vector<std::uint8_t>> released_in_run;
    std::vector<std::shared_ptr<void>> kept_in_run;  // objects let go during the running run
    std::vector<std::pair<std::uint32_t, std::uint32_t>> released_gaps;  // of the running run
    // Released in earlier runs, free for reuse at the ceiling: address -> length.
    std::map<std::uint32_t, std::uint32_t> free_gaps;
    std::map<std::uint32_t, std::uint32_t> bulk_skip;
    std::map<std::uint32_t, std::uint32_t> bulk_counts;
    std::map<std::uint32_t, driving::PcEventWorkHandle> event_work_handles;
    std::uint32_t next_allocation = 0x7E000000;
    std::vector<RaceHudDraw> deferred;
    std::array<std::uint8_t, 1024> text_buffer{};  // guest 0x5EF00000
    // Set by the first entry of mode 32 (the miles tables load once per
    // context, also when that load fails).
    bool miles_loaded = false;
    // Scripts/bin/VeloraMiles.bin as 0x4F12A0 loaded it (mapped at
    // 0x5D000000 while open) and the category view over those bytes; the
    // deletes of that block the game asked for (0x580C38), which only count.
    bool miles_file_open = false;
    std::vector<std::uint8_t> miles_file;
    driving::PcRelocCategoryBlobR077 miles_blob;
    std::uint32_t block_deletes = 0;
    // The last installation file 0x4239C0 loaded, and the picture words of
    // 0x423CB0 with their count.
    std::vector<std::uint8_t> file_buffer;
    std::array<std::uint32_t, 3> picture_words{};
    std::uint32_t pictures = 0;
    // The race text engine's state between calls: the selected font (an
    // entry of the context's font pack, or none), style and cursor, and the
    // 16-bit word kept beside the cursor's y.
    struct RaceText {
        const FrontendFont* font = nullptr;
        std::uint32_t font_index = 0;
        FrontendTextStyle style;
        FrontendTextCursor cursor;
        std::int16_t y_word = 0;
    };
    RaceText race_text;
    // 2D image entries by guest address, with the value their next record
    // draw takes.
    std::map<std::uint32_t, std::uint32_t> image_map;
    // Game words that only the call hook's routine pairs read and write.
    struct PairWords {
        std::uint32_t word_40ec60 = 0;
        std::uint32_t word_40ecb0 = 0;
        std::array<std::array<std::uint8_t, 120>, 2> blocks_44c0b0{};
        std::uint32_t word_4518c0 = 0;
        std::uint32_t word_46c3f0 = 0;
        std::uint8_t byte_655b5a = 0;
        std::uint8_t byte_48b310 = 0;
        std::uint32_t word_4954f0 = 0;
        std::uint8_t byte_4957d0 = 0;
        std::uint8_t byte_43f990 = 0;
    };
    PairWords pair_words;
    // A bank request whose bind failed, reported by the next bank check; it
    // stays set for the life of the state.
    bool bank_latched = false;
    std::string bank_latch_text;
    // Game words the hook's rows keep here until the runtime holds them:
    // the selection word (mapped at 0x78024C in every run), the stage word
    // (0x48B320), the course preset (0x43F950), the Races group and entry
    // words with the selected-race word (an index into Races.bin, passed on
    // only while it names a record), and the result block's grade flag
    // (0x495B80, 0x495C10), grade word and the other words its rows read.
    struct GameWords {
        std::uint32_t selection = 0;
        std::uint32_t stage = 0;
        std::uint32_t course_preset = 0;
        std::uint32_t races_group = 0;
        std::uint32_t races_entry = 0;
        std::uint32_t selected_race = 0xFFFFFFFF;
        std::uint8_t grade_flag = 0;
        std::uint32_t grade_word = 0;
        // The result block's byte and words that 0x495820, 0x495830 and
        // 0x495890 answer.
        std::uint8_t byte_495820 = 0;
        std::uint32_t word_495830 = 0;
        std::uint32_t word_495890 = 0;
        // The runtime's player-count word (0x496440 outside LAN races).
        std::uint32_t player_count = 1;
    };
    GameWords game;
    // The LAN start-up unpack's player count and done byte.
    std::uint8_t lan_player_count = 0;
    std::uint8_t lan_unpacked = 0;
    // The latched fault: its x86 or guest address (0 is a guest address
    // like any other, so the latch is a flag of its own) and its text.
    bool fault_latched = false;
    std::uint32_t fault_address = 0;
    std::string fault_text;
    // Runs in progress (a run may start another through the call service),
    // and one map for each depth, kept so that a run reuses its storage.
    std::uint32_t depth = 0;
    std::vector<std::unique_ptr<PcRaceMemory>> maps;

    // The showroom's price table in miles, one per item: a copy of the
    // miles block's 207 price words (guest 0x84B920), taken each time the
    // showroom asks for it (race_end_prices).
    std::array<std::uint32_t, 207> prices{};
    std::uint32_t showroom = 0;

    // The 2,832 words that 0x452DB0 and 0x452E30 copy into the selection
    // words: the book from 0x7D3AE0 on.
    static constexpr std::uint32_t kSelectionEntries = 2832;
    static constexpr std::uint32_t kSelectionTable = 0x7D3AE0;
    static constexpr std::uint32_t kSelectionWords[2] = {0x7D6760, 0x7D6768};

    // The logo sequence's words, mapped writable after the state's blocks:
    // its sprite handles and frame threshold at 0x68479C (first from the
    // image), the animation index, caption and alpha words at 0x842100 and
    // the text position words at 0x956BB4.
    std::array<std::uint8_t, 24> logo_68479c{};
    std::array<std::uint8_t, 12> logo_842100{};
    std::array<std::uint8_t, 24> logo_956bb4{};

    bool latched() const { return fault_latched; }
    // The start word (the u16 at 0x8367F0) and the start display's counter
    // (0x836CE4) as the arcade vehicle init reads them.
    std::uint32_t start_word() const { return block_8367f0[0] | (block_8367f0[1] << 8); }
    std::uint8_t start_byte() const { return block_836ce4[0]; }
};

// The record of a rewrite that would read a stack slot the game never
// wrote, and of a branch that no game path takes: the x86 address.
struct PcRaceEndUndefined {
    std::uint32_t address = 0;
};
struct PcRaceEndUnreachable {
    std::uint32_t address = 0;
};

// Created on first use. A fault of the first records-book reset (no image)
// latches the new state; the state is returned all the same.
NativeRaceEnd& native_race_end(NativeRuntimeContext& context);

// True for the race and result modes: 1 to 5, 7 to 12, 19 to 31 and 33 to 36.
bool native_race_end_mode_active(std::uint32_t mode);

// The race-end module's work for one mode callback; true when taken.
bool native_race_end_mode(NativeRuntimeContext& context, std::uint32_t mode, std::uint32_t routine,
                          NativeModePhase phase);

// A game event callback offered to the race end; true when taken.
bool native_race_end_event_invoke(NativeRuntimeContext& context, std::uint32_t callback);

// The last resort of the event invoker: the callback's translation, run under
// the race end's map; true when the bulk set holds it.
bool native_bulk_event_invoke(NativeRuntimeContext& context, std::uint32_t callback, std::uint32_t argument,
                              driving::PcMatrixStack& stack);

// The result displays of one frame (0x4998C0), drawn into the HUD's lists:
// true when they ran; false with the x86 address of the fault in `failed`
// (0x4998C0 when the race end is latched). A fault is reported, never
// latched; what was drawn before it stays in the lists.
bool native_race_end_gad_display(NativeRuntimeContext& context, std::vector<RaceHudDraw>& draws,
                                 std::vector<FrontendGlyph>& glyphs, unsigned int& failed);

// The arcade display of `callback` (one of the 14 that
// native_arcade_display_callback accepts), drawn as the gauge display is.
bool native_race_end_arcade_display(NativeRuntimeContext& context, std::uint32_t callback,
                                    std::vector<RaceHudDraw>& draws, std::vector<FrontendGlyph>& glyphs,
                                    unsigned int& failed);

// True for the 14 arcade display callbacks of the race end.
bool native_arcade_display_callback(std::uint32_t callback);

// The race end's status line; "race end: idle" before the state exists.
std::string native_race_end_status(const NativeRuntimeContext& context);

// At each entry of mode 32: the miles tables, loaded on the first call of
// the context's life only.
void native_race_end_miles_init(NativeRuntimeContext& context);

// The LAN result step (game address 0x4985E4) with the race HUD's word at
// 0x83670C as `done`: 1 when handled, 0 when it does not apply, 0xFFFFFFFF
// when the race end was latched or the step latched a fault.
unsigned native_race_end_lan_results_4985e4(NativeRuntimeContext& context, unsigned& done);

// What the race start sets in the race end: the start word (the u16 at
// 0x8367F0) and the clear of the start display's counter (0x836CE4) before
// slot 389 is armed.
void native_race_end_set_start(NativeRuntimeContext& context, std::uint32_t start_word);
void native_race_end_clear_start_byte(NativeRuntimeContext& context);

// Selection word `which` (0 or 1, guest 0x7D6760 and 0x7D6768) := entry
// `index` of the selection table; false, and nothing changed, when the index
// lies outside the table or `which` names no selection word.
bool native_race_end_select(NativeRuntimeContext& context, std::uint32_t which, std::uint32_t index);

// The race-start camera (0x4871A0) of kind 10 to 14.
void native_race_start_camera_4871a0(NativeRuntimeContext& context, std::uint32_t kind);

// Binds a sprite-animation bank to the frontend sprites; false, with
// `error` (when given) set, when it could not.
bool native_sprani_bind_bank(NativeRuntimeContext& context, std::uint32_t bank, std::string* error);

// The race-end camera (0x4874A0).
void native_race_end_camera_4874a0(NativeRuntimeContext& context, driving::PcMatrixStack& stack);

// x86 0x4F3440: where each of one to four candidate rows (16 bytes each)
// would rank in the list of (kind, m, c, a, b) of the record tables at
// 0x84DF40, without changing them: `places` gets one place (0 to 9, or -1)
// per candidate in best-first order. 0 when it ran; -1, places untouched,
// for a count outside 1..4 or candidates of different routes.
std::int32_t sp_rank_query_4f3440(const PcRaceMemory& memory, std::vector<std::array<std::uint32_t, 4>> candidates,
                                  std::vector<std::int32_t>& places, std::uint32_t kind, std::uint32_t m,
                                  std::uint32_t c, std::uint32_t a, std::uint32_t b);

}  // namespace velora::platform
