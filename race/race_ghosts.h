// The ghosts, recorded cars, records and the ending as the rest of the system
// reaches them: the ghost runtime held by the context, its guest blocks, the
// car queues and car routines, the ghost files, and the module's entry points.
// (The ghost state the context holds in place is in runtime/race_records.h.)
//
// Ghost and recorded-car playback, the ending and the name entry are not
// built: a race runs with nothing loaded. The entry points whose contract an
// empty state satisfies answer that state; the others report themselves as
// unported routines (GhostUnported, PcAutosceneUnported).
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "race/ghost_guest_data.h"
#include "runtime/race_records.h"

namespace velora::driving {
struct PcMatrixStack;
struct PcEventSlot;
struct PcRoutineDescriptor;
}  // namespace velora::driving

namespace velora::platform {

struct NativeRuntimeContext;
class PcRaceMemory;
struct PcRaceContext;
struct PcRaceCall;
class PcSceneRenderer;
class GuestHeap;

// A ghost-module routine this build does not carry. Text "ghost: %06X not ported".
class GhostUnported : public std::runtime_error {
public:
    explicit GhostUnported(std::uint32_t address);
    std::uint32_t address;
};

// An automatic-scene callback this build does not carry; carries its address.
// Text "autoscene: %06X not ported".
class PcAutosceneUnported : public std::runtime_error {
public:
    explicit PcAutosceneUnported(std::uint32_t address);
    std::uint32_t address;
};

// The ghost runtime: the guest blocks of the ghosts and recorded cars, the
// car-display counters, the open ghost save and the first fault latched.
class NativeGhostRuntime {
public:
    // Ghost globals 0x7F8D80..0x7F941F.
    static constexpr std::uint32_t kGhostBase = 0x7F8D80;
    static constexpr std::uint32_t kGhostSize = 0x7F9420 - 0x7F8D80;
    // Records work 0x80FB40..0x810453.
    static constexpr std::uint32_t kRecordsBase = 0x80FB40;
    static constexpr std::uint32_t kRecordsSize = 0x810454 - 0x80FB40;
    // Recorded-car pool words 0x813730..0x81374F.
    static constexpr std::uint32_t kPoolBase = 0x813730;
    static constexpr std::uint32_t kPoolSize = 0x813750 - 0x813730;
    // The ghost-car queue (count 0x841FA8, four entries from 0x841FB0) and the
    // recorded-car queue (count 0x841FF0, four entries from 0x841FF8).
    static constexpr std::uint32_t kQueueBase = 0x841FA8;
    static constexpr std::uint32_t kQueueSize = 0x842038 - 0x841FA8;

    std::string fault;               // the first fault's text, empty while none
    std::uint32_t fault_address = 0;  // its routine's x86 address

    // Car-display counters (the final report prints them).
    std::uint32_t displays = 0;
    std::uint32_t shadows = 0;
    std::uint32_t objects = 0;
    std::uint32_t faults = 0;

    // Nothing in this build loads a ghost or a recorded car; the frames and
    // car queries run only once something is.
    bool ghosts_loaded = false;
    bool records_loaded = false;

    std::array<std::uint8_t, kGhostSize> ghost{};
    std::array<std::uint8_t, kRecordsSize> records{};
    std::array<std::uint8_t, kPoolSize> pool{};
    std::array<std::uint8_t, kQueueSize> queues{};

    // The ghost save slot between its open and its flush.
    struct GhostSave {
        bool open = false;
        std::string path;
        std::vector<std::uint8_t> bytes;  // a 32-bit length, then the record
    } save;

    // Adds the four blocks, writable, at their guest addresses. The runtime
    // must outlive the map's use of them.
    void map(PcRaceMemory& memory);

    // Latches a fault unless one is latched already; answers false, the
    // answer of a refused bool entry.
    bool latch(std::uint32_t address, const std::string& text);
    // The same for a caught module fault (the address of a GhostUnported or
    // PcAutosceneUnported, else 0).
    bool latch(const std::exception& error);
};

// The ghost runtime, created on first use (every caller but the HUD).
NativeGhostRuntime& native_race_ghosts(NativeRuntimeContext& context);
// The ghost runtime when the context holds one, else null; never creates it
// (the HUD).
NativeGhostRuntime* native_race_ghosts_existing(NativeRuntimeContext& context);

// ---- Frames and queues ----------------------------------------------------

// The per-tick record and ghost frames; nothing while the ghost runtime does
// not exist or nothing is loaded.
void native_records_frame_480f80(NativeRuntimeContext& context);
void native_ghost_frame_4666a0(NativeRuntimeContext& context);

// Queue resets: create the runtime, count byte 0x841FA8 / 0x841FF0 := 0.
void native_ghost_queue_reset_4acfb0(NativeRuntimeContext& context);
void native_record_queue_reset_4ad190(NativeRuntimeContext& context);

// Queue appends (stack order: event slot, first byte, parameter, second
// byte): a 16-byte entry at 0x841FB0 / 0x841FF8 + 16 x count, then count + 1.
// No room check: the fifth ghost entry lands on the recorded-car queue's
// count byte, as in the game; an entry past every mapping raises the map's
// error.
void ghost_car_queue_4acfc0(PcRaceMemory& memory, std::uint32_t slot, std::uint32_t first, std::uint32_t parameter,
                            std::uint32_t second);
void record_car_queue_4ad1a0(PcRaceMemory& memory, std::uint32_t slot, std::uint32_t first, std::uint32_t parameter,
                             std::uint32_t second);

// ---- Cars -----------------------------------------------------------------

// True when the slot's five routine words are those of routine record 87
// (recorded car) or 88 (ghost car) of the installed image.
bool native_ghost_car_slot(const driving::PcEventSlot& slot);
// The same against the two records given; an all-zero record matches nothing.
bool native_ghost_car_slot(const driving::PcEventSlot& slot, const driving::PcRoutineDescriptor& recorded,
                           const driving::PcRoutineDescriptor& ghost);

// The car id of the ghost in slot 0 to 2; -1 while nothing is loaded.
std::int32_t native_ghost_car_465f40(NativeRuntimeContext& context, std::int32_t slot);

// Resets a car work for its model; a negative model (+17) throws
// std::runtime_error "46F350: negative 4866C0 model" and writes nothing.
void car_reset_46f350(PcRaceMemory& memory, std::uint32_t car);

// Maps the car model records (30 of 68 bytes at 0x650500) of the installed
// image read-only.
void ghost_map_car_tables(PcRaceMemory& memory);

// Car work +4304 := -1.
void ghost_car_destroy_470560(PcRaceMemory& memory, std::uint32_t car);

// Binds a "QHOT" record to recorded-car slot `slot` for `car` (an event
// slot number); any other record unbinds the slot. `ignored` is the word the
// callers pass as 0.
void records_bind_47f260(PcRaceMemory& memory, std::uint32_t car, std::uint32_t slot, std::uint32_t ignored,
                         std::uint32_t record);

// One frame of a recorded car; answers 1 on every path.
std::uint32_t records_play_480220(PcRaceMemory& memory, std::uint32_t car, std::uint32_t slot, std::uint32_t frame);

// Clears the 4,052-byte record and checks level (0..2) and kind (0..1),
// throwing std::out_of_range with the game's texts; the default record files
// are not known, so the magic stays 0.
void records_load_480bc0(PcRaceMemory& memory, std::uint32_t record, std::uint32_t stage, std::uint32_t level,
                         std::uint32_t kind, std::uint32_t number);

// The race selection word, u32 0x83DAF4 (0x49EED0, the ghost runner's).
std::uint32_t ghost_race_selection_49eed0(const PcRaceMemory& memory);

// ---- Ghost records and files ------------------------------------------------

// The record sizes, magics and CRC table: race/ghost_guest_data.h.

// 288, plus 28 or 20 for the first packet and 16 or 8 for each further one
// (bit 0 of its first byte); 64-bit sum, cut to the game's 32 bits.
std::uint32_t ghost_length_4662f0(const PcRaceMemory& memory, std::uint32_t record);
// CRC-16 (initial 0xFFFF) of `count` bytes at `block` with the table at 0x5A27D8.
std::uint16_t ghost_crc_449a80(const PcRaceMemory& memory, std::uint32_t block, std::uint32_t count);
// The same over host bytes with the table's 256 little-endian u16 entries.
std::uint16_t ghost_crc16(const std::uint8_t* bytes, std::size_t count, const std::uint8_t* table);

// Stores the course byte at 0x64BFED; the file names of the kinds are not
// known, so a buffer asked for kind 0..11 other than 2 and 3 gets an empty name.
void ghost_path_466be0(PcRaceMemory& memory, std::uint32_t buffer, std::uint32_t course, std::uint32_t kind);

// "GHOST%02d.DAT" of the seventh word's low byte.
std::string ghost_file_name(std::uint32_t course);

// Opens the ghost save slot in `folder`: handle 1, or 0 without a folder.
std::uint32_t ghost_save_open_416700(NativeGhostRuntime& runtime, const std::string& folder,
                                     const std::array<std::uint32_t, 7>& words);
// Puts a 32-bit length and `length` record bytes into the open slot; false
// without one.
bool ghost_save_write_4168d0(NativeGhostRuntime& runtime, const PcRaceMemory& memory, std::uint32_t handle,
                             std::uint32_t record, std::uint32_t length);
// Writes the slot's file through a temporary file renamed over the old one
// and closes the slot; false (with the reason) when nothing was open or the
// write failed, the old file then untouched.
bool ghost_save_flush_4167f0(NativeGhostRuntime& runtime, std::string* error = nullptr);

// The payload of a save file: a 32-bit length equal to the file size less 4
// and not above `requested`. False for anything else. (Inline with the fill
// below: the file reader stands on its own, for its fuzz target.)
inline bool ghost_save_payload(const std::uint8_t* file, std::size_t size, std::uint64_t requested,
                               const std::uint8_t*& payload, std::uint64_t& length) {
    if (file == nullptr || size < 4) return false;
    const std::uint64_t stated = file[0] | (file[1] << 8) | (file[2] << 16) | (std::uint64_t{file[3]} << 24);
    if (stated != std::uint64_t{size} - 4 || stated > requested) return false;
    payload = file + 4;
    length = stated;
    return true;
}

// Fills `size` bytes at `to` from a save file's bytes: zeros, then the
// payload when the file is sound. True when it was.
inline bool ghost_save_fill(const std::vector<std::uint8_t>& file, std::uint8_t* to, std::uint64_t size) {
    if (size != 0) std::memset(to, 0, size);
    const std::uint8_t* payload = nullptr;
    std::uint64_t length = 0;
    if (!ghost_save_payload(file.data(), file.size(), size, payload, length)) return false;
    if (length != 0) std::memcpy(to, payload, length);
    return true;
}

// The save file loader (0x423030) over the save file record at `file`:
// frees its old buffer (+0x130) in `heap`, allocates `size` bytes, stores the
// address and size (+0x130, +0x134), copies the file name (`name`, a guest
// text of fewer than 304 bytes without a folder part) to +0x000 and fills the
// buffer from the file in `folder`. A missing or damaged file leaves the
// buffer zero-filled and the changed flag (+0x138) as it was; a loaded one
// clears it. Answers 1 when loaded, else 0; throws std::runtime_error on a
// bad name or a full heap.
std::uint32_t ghost_save_load_423030(PcRaceMemory& memory, GuestHeap& heap, const std::string& folder,
                                     std::uint32_t file, std::uint32_t size, std::uint32_t name);

// Steps 5-9 of a seal: the record's length word and its CRC word (taken with
// that word at 0xFFFF).
void ghost_seal_record(PcRaceMemory& memory, std::uint32_t record);

// The native seal (0x4675F0): race number, name address. Answers true when
// it sealed or a check held it back (nothing written then); false with the
// runtime's fault latched when it needs the unported 0x466460 or 0x467260,
// which it asks before writing anything, so no record is left half sealed.
bool ghost_finalize_4675f0(NativeGhostRuntime& runtime, PcRaceContext& context, std::uint16_t race,
                           std::uint32_t name);
// Report themselves unported (false, latched).
bool ghost_total_time_466460(NativeGhostRuntime& runtime);
bool ghost_trim_467260(NativeGhostRuntime& runtime);

// Ten zero words at `pose`.
void pose_clear_4f6250(PcRaceMemory& memory, std::uint32_t pose);

// The new-best-ghost flag 0x7F8EF0: set when the recording at 0x7F9228 is a
// sealed ghost faster than the first loaded ghost (or none is loaded);
// cleared by 0x465F20.
void ghost_best_467c60(PcRaceMemory& memory);
void ghost_best_clear_465f20(PcRaceMemory& memory);
// The recording's guest address, u32 0x7F9228.
std::uint32_t ghost_recording_record(const PcRaceMemory& memory);

// 0x465F70: 1 when loaded ghost `slot` is an "NHOT" record, 0 otherwise or
// without loaded ghosts. 0x466190: its race time, 0xFFFFFFFF when absent or
// without loaded ghosts.
std::uint32_t ghost_present_465f70(const PcRaceMemory& memory, std::uint32_t slot);
std::uint32_t ghost_time_466190(const PcRaceMemory& memory, std::uint32_t slot);

// ---- Empty answers ------------------------------------------------------------

bool native_ghost_open_440880(NativeRuntimeContext& context);
bool native_records_open_440870(NativeRuntimeContext& context);
bool native_ghost_init_467ac0(NativeRuntimeContext& context);
bool native_ghost_load_4686c0(NativeRuntimeContext& context);
bool native_records_init_480fe0(NativeRuntimeContext& context, std::uint32_t a, std::uint32_t b, std::uint32_t c);
bool native_records_load_481230(NativeRuntimeContext& context, std::uint32_t a, std::uint32_t b, std::uint32_t c);
bool native_ghost_goal_467190(NativeRuntimeContext& context, driving::PcMatrixStack& stack);
bool native_ghost_restart_467e00(NativeRuntimeContext& context, driving::PcMatrixStack& stack);
// One ghost packet for the frame (0x4671D0) and the player car into its
// recorded-car record (0x47F780): defined by the race core with their frame
// steps (race_core/ghost_recording.cpp).
bool native_ghost_record_4671d0(NativeRuntimeContext& context, driving::PcMatrixStack& stack);
bool native_records_player_47f780(NativeRuntimeContext& context, driving::PcMatrixStack& stack);
bool native_ghost_save_467880(NativeRuntimeContext& context);
bool native_ghost_save_467960(NativeRuntimeContext& context);
// Answers game routine 0x47EF10.
bool native_ghost_save_close_416830(NativeRuntimeContext& context);
bool native_records_store_480d00(NativeRuntimeContext& context);
bool native_records_store_481180(NativeRuntimeContext& context, std::uint32_t value);
// Clears the ghost state: blocks zeroed, nothing loaded, the save slot closed.
bool native_ghost_release_465fa0(NativeRuntimeContext& context);
// Rank 0: not ranked.
bool native_records_ranking_47ef30(NativeRuntimeContext& context, std::uint32_t selection, std::uint32_t& rank);
// No flag set.
bool native_records_stage_flags_47ee70(NativeRuntimeContext& context, std::array<std::uint32_t, 32>& values,
                                       std::array<bool, 32>& flags);
// Claim nothing: the next claimer runs.
bool native_ghost_car_invoke(NativeRuntimeContext& context, std::uint32_t x86, driving::PcMatrixStack& stack);
bool native_ghost_car_display(NativeRuntimeContext& context, PcSceneRenderer& renderer, unsigned routine,
                              unsigned work);

// ---- Name entry ---------------------------------------------------------------

// One frame of the record board's slide (counter 0x8426F8).
void name_entry_slide_4b0970(PcRaceMemory& memory);
// The name entry's record step: 0 when the race-variant word 0x780258 is not
// 0; else 1 when the run would take one of the first five rows of its time
// list in the record tables (mode word 0x78024C, course = the run's route).
std::uint32_t name_entry_record_4b1dd0(PcRaceContext& context);

// ---- Unported -----------------------------------------------------------------

// Bool entry: false with the runtime's fault latched.
bool record_car_init_4ad1f0(NativeRuntimeContext& context, PcRaceMemory& memory, std::uint32_t car);

// Throw GhostUnported.
void mode24_init_49a660(PcRaceContext& context);
void mode24_control_49a710(PcRaceContext& context);
void mode24_exit_4527a0(PcRaceContext& context);
void mode26_init_49a960(PcRaceContext& context);
void mode26_control_49aa60(PcRaceContext& context);
void mode26_exit_49aae0(PcRaceContext& context);
void name_entry_init_4b2370(PcRaceContext& context);
void name_entry_control_4b29e0(PcRaceContext& context);
void name_entry_destroy_4b0950(PcRaceContext& context);
std::uint32_t name_entry_done_4b0960(PcRaceContext& context);
void name_entry_display_4b4f20(PcRaceContext& context);
std::uint32_t name_entry2_init_4b2f00(PcRaceContext& context);
void name_entry2_control_4b42c0(PcRaceContext& context);
void name_entry2_display_4b4550(PcRaceContext& context);
void ending_background_4522d0(PcRaceContext& context);
void ending_area_display_44b890(PcRaceContext& context);
void ending_lights_init_451d10(PcRaceContext& context);
void ending_car_init_49f410(PcRaceContext& context, std::uint32_t car);
void ending_car_dest_49f4e0(PcRaceContext& context, std::uint32_t car);
// The ending's light routines (0x407CF0 and its neighbours, 0x451800) over
// a memory that maps the renderer's light table and light block; throws
// with the called routine's address.
std::uint32_t ending_light_service(PcRaceMemory& memory, driving::PcMatrixStack& stack, const PcRaceCall& call);

// Throw PcAutosceneUnported.
void autoscene_init_4b5150(PcRaceContext& context);
void autoscene_start_4b5f60(PcRaceContext& context, std::uint32_t scene);
void autoscene_frame_4b5fc0(PcRaceContext& context);
void autoscene_state_4b5fd0(PcRaceContext& context);
void autoscene_control_4b6cd0(PcRaceContext& context, std::uint32_t work);
void autoscene_display_4b6a30(PcRaceContext& context, std::uint32_t work);
void autoscene_dest_4b6690(PcRaceContext& context, std::uint32_t work);

}  // namespace velora::platform
