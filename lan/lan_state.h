// What every file of LAN play shares and nothing else sees:
// the one state object with its guest windows, the view handed to native
// rewrites, the runner and the doors through which calls leave network code.
// No other folder of the program includes this header (tests and benchmarks
// do); other modules use network/.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/guest_heap.h"
#include "bridge/malformed_datagram.h"
#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"
#include "network/pc_network.h"
#include "network/pc_network_services.h"
#include "runtime/frontend_records.h"

namespace velora::platform {

struct NativeRuntimeContext;

namespace lan {

using u8 = std::uint8_t;
using u32 = std::uint32_t;

// Guest addresses of the module's own windows.
inline constexpr u32 kHeapBase = 0xE000000;
inline constexpr u32 kHeapSize = 0x400000;
inline constexpr u32 kOwnerWindow = 0xEF00000;
inline constexpr u32 kTextRing = 0xEF80000;
inline constexpr u32 kTextRingSize = 16384;
inline constexpr u32 kNtoaWindow = 0xEF90000;
inline constexpr u32 kThreadBlock = 0xEFA0000;
inline constexpr u32 kScratchBase = 0xEFC0000;
inline constexpr u32 kScratchSize = 0x10000;
inline constexpr u32 kScratchTop = kScratchBase + kScratchSize;
// The most native rows' calls running inside each other.
inline constexpr u32 kMostNestedCalls = 64;
inline constexpr u32 kDataImage = 0x62A000;
inline constexpr u32 kDataImageSize = 0x364000;
inline constexpr u32 kWinsockSlots = 0x5961F8;
inline constexpr u32 kSystemSlots = 0x596000;
inline constexpr u32 kWinsockThunks = 0xFA10000;
inline constexpr u32 kSystemThunks = 0xFA20000;
inline constexpr u32 kSessionWord = 0x7D68AC;
inline constexpr u32 kCookie = 0xBB40E64E;  // the game's stack-check code only needs a non-zero value
inline constexpr u32 kFaultLimit = 8;

// One emulated socket; handle h (1 to 16) is slot h - 1.
struct SocketSlot {
    u8 open = 0;
    u8 broadcast = 0;
    std::int32_t fd = -1;
    std::uint16_t port = 0;
};

// The socket back end of the process, which main installs once
// (native_network_set_platform); every context's module sends through it.
PcNetworkPlatform& host_platform();

// The module's state: owned by the runtime context it maps (made on first
// use by state(context), ended with the context), so
// that contexts one after another in a process each start afresh and none
// is kept. The windows it backs never move: every member that is mapped is
// a fixed-size array or a buffer allocated once.
class CryptKeys;
class CryptWrappers;

// What watches the calls that leave network code through the call service
// (the twin comparisons): `seen` is shown each outermost call before it
// runs; the calls it makes in turn are not shown.
struct CallWatch {
    void (*seen)(void* user, const PcRaceCall& call) = nullptr;
    void* user = nullptr;
    u32 inside = 0;
};

struct State;

// What keeps the calls of routines that have both a native row and a
// translation while the program's own flows run, for the differential
// targets' seeds: a test program installs it, the product never does.
// `started` is shown the module once it has started and ticked once,
// `call` every call by address before its body runs (the words a native
// caller passes, or a translated caller's twelve and its registers).
struct CallRecorder {
    void (*started)(State& s) = nullptr;
    void (*call)(State& s, const PcRaceCall& call) = nullptr;
};
// Null unless a recorder is installed: every call site tests it first.
extern const CallRecorder* call_recorder;
// The call as `call` sees it, from a native caller's words.
void record_call(State& s, u32 address, u32 ecx, const u32* args, u32 count);

struct State {
    State();
    ~State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    PcRaceMemory memory;
    bool mapped = false;
    bool started = false;
    std::vector<std::vector<u8>> buffers;
    std::unique_ptr<GuestHeap> heap;
    std::array<u32, 20> winsock_slots{};
    std::array<u32, 82> system_slots{};
    std::array<u8, kTextRingSize> text_ring{};
    u32 text_used = 0;
    // The pending text lookup is a setting-label refresh's (the import hook
    // saw its call site, or the native refresh asks so): a setting byte another copy sent may name a text
    // the installation lacks, and that label then shows the empty text.
    bool lookup_may_miss = false;
    // The next picture request comes from a room's player row, whose
    // refusal leaves that picture empty.
    bool picture_may_refuse = false;
    std::array<u8, 32> ntoa_buffer{};
    u32 cookie = 0;
    u32 last_error = 0;
    std::array<u8, 256> tib{};
    std::array<SocketSlot, 16> sockets{};
    PcNetworkPlatform& platform = host_platform();
    std::uint64_t base_mappings = 0;
    u32 depth = 0;
    // The native rows' calls running inside each other (N::call_list).
    u32 nested_calls = 0;
    std::array<u32, 24> car_works{};
    std::vector<u8> scratch;

    // The constant work word of event record 4, mapped read-only.
    u32 work4 = 0x780440;
    // Game ticks the host has waited for start acknowledgements.
    u32 start_wait = 0;

    NativeNetworkStats stats;
    // Null but while a comparison watches the calls out.
    CallWatch* call_watch = nullptr;
    // Threads the thread-creation import made, not yet resumed: each runs
    // its start routine once, on the resuming caller's thread.
    struct PseudoThread {
        u32 handle, start, parameter;
    };
    std::vector<PseudoThread> threads;
    u32 next_thread = 0x7F000000;
    // The crypto library's entries with their host generators, made on
    // first use.
    std::shared_ptr<CryptKeys> keys;
    // The session layer's CBC, HMAC and key export entries, made on first use.
    std::shared_ptr<CryptWrappers> modes;
    // What the race end's bulk runs borrow of the module, made on first use.
    std::unique_ptr<TranslatedModule> bulk_module;
    // The frontend's widget objects over this memory: declared last, so that
    // they release their rows into the heap and reset their sprites before
    // the memory and the heap go.
    NetworkWidgets widgets;
};

// A received datagram that would read outside its own bytes; the receive
// loop drops it (one type with the translated readers').
using platform::MalformedDatagram;

// The race state's compact float: 16 bits of a single's sign, exponent and
// top mantissa bits; and the single a reader makes of them.
u32 compact_float(u32 bits);
u32 compact_float_bits(u32 h);

// The context's state, made on first use (nothing mapped yet); it becomes
// the module's current one, the state the accessors of network memory read.
State& state(NativeRuntimeContext& context);
// The current state: that of the context network code last ran on, while
// that context lives. Throws std::logic_error when there is none.
State& state();
// The current state, or null.
State* current_state();

// Builds the windows: the set-up stage once, the per-call stage whenever the
// runner is not nested.
void map_state(NativeRuntimeContext& context, State& s);

// The view handed to every native rewrite.
struct N {
    NativeRuntimeContext& ctx;
    State& state;
    PcRaceMemory& memory;

    N(NativeRuntimeContext& context, State& s) : ctx(context), state(s), memory(s.memory) {}

    // The native scratch stack pointer, process-wide; starts at the top of
    // the scratch window and grows down.
    static u32 sp;

    // A zero-filled block of the scratch stack (a rig's frame pattern in
    // its place where one is set), given back when the frame ends (also
    // while an exception passes). Frames nest last in, first out.
    class Frame {
    public:
        Frame(N& n, u32 size);
        ~Frame();
        Frame(const Frame&) = delete;
        Frame& operator=(const Frame&) = delete;
        u32 address() const { return address_; }

    private:
        u32 saved_;
        u32 address_;
    };

    // Runs a game routine from native code and answers its eax.
    u32 call_list(u32 address, const std::vector<u32>& args, u32 ecx);
    u32 call(u32 address, std::initializer_list<u32> args, u32 ecx = 0);
    // The routine at byte `offset` of the object's virtual table, ecx = object.
    u32 vcall(u32 object, u32 offset, std::initializer_list<u32> args = {});
    // The same where the object, its table or the routine may be 0 (not made
    // yet): then nothing runs and the answer is 0, where the game would jump to 0.
    u32 vcall_present(u32 object, u32 offset, std::initializer_list<u32> args = {});
    // The frontend owner object's window (the answer of 0x4035F0).
    u32 owner();
    // One Winsock import slot with its arguments; the bytes it pops are dropped.
    u32 ws(u32 slot, std::initializer_list<u32> args);

    // ---- The datagram format (packet readers and writers, sockets, queue)
    void new_writer(u32 writer, u32 buffer, u32 capacity);
    // Through the writer's first virtual entry.
    void put(u32 writer, u32 source, u32 count);
    void put_value(u32 writer, u32 value, u32 count);
    void write_byte(u32 writer, u32 value);
    u32 stream_490670(u32 writer);
    u32 write_491900(u32 writer, u32 source, u32 count);
    void write_491940(u32 writer, u32 source, u32 count);
    // Reads refuse a byte at or past the reader's bytes held.
    void read_491860(u32 reader, u32 destination, u32 count);
    u32 checksum_491840(u32 reader, u32 first, u32 count);
    void tagged_4918a0(u32 writer, u32 tag, u32 value);
    void tagged_491c50(u32 reader, u32 tag_address, u32 value_address);
    u32 address_4917a0(u32 record, u32 address, u32 port, u32 id, u32 second);
    void write_address_4917d0(u32 record, u32 writer);
    void read_address_491800(u32 record, u32 reader);
    u32 open_socket_491990(u32 kind);
    u32 interfaces_516d10(u32 count_address, u32 handle);
    u32 local_address_516dc0(u32 count_address);
    u32 send_491b60(u32 writer, u32 destination, u32 broadcast);
    u32 receive_491a90(u32 reader, u32 kind, u32 sender);
    void queue_4f4ed0(u32 player, u32 message);
    void flush_4f4d80(u32 player);
    u32 may_send_4f4b90(u32 player);
    void goodbye_4f4cd0(u32 player, u32 reason);
    u32 parse_490030(u32 reader, u32 player);
    // The records of a received region ending at `end`, as the reader walks
    // them; a region it cannot walk counts one more.
    u32 records_in(u32 buffer, std::uint64_t end);
    void receive_all_490690(u32 flag);
    // The own player's id, 0 without a session or an own player.
    u32 own_id();
    // A leave datagram with `reason` to an address record, once.
    void send_leave(u32 destination, u32 reason);

    // ---- Session players and race entries the transport needs
    u32 find_player_453ee0(u32 session, u32 sender);
    void set_id_4f46a0(u32 player, u32 id);
    u32 connected_456ae0(u32 block, u32 index);
    void drop_slots_4549f0(u32 player);

    // ---- The network library's base layer (lan_library.cpp)
    u32 alloc_block(u32 bytes);
    void free_block(u32 block);
    void core_init_525340(u32 install);
    void string_523d60(u32 cell, u32 text);
    void string_copy_523cf0(u32 cell, u32 source);
    void string_free_523df0(u32 cell);
    u32 string_equal_523d00(u32 a, u32 b);
    u32 string_hash_5254a0(u32 cell);
    // What an array's elements are: the growth shares strings and marks
    // address objects destroyed in the old storage; plain words are copied.
    enum class Elements { Words, Strings, Addresses };
    void array_grow(u32 array, u32 extra, Elements elements);
    void strings_clear_45aaa0(u32 array);
    void ptr_grow_567c10(u32 array, u32 extra);
    void ptr_push_534090(u32 array, u32 word);
    void push_string(u32 array, u32 text);
    u32 pow2_5253d0(u32 n);
    void hashmap(u32 map, u32 buckets, u32 load_bits, u32 site_word);
    void hashmap_5255a0(u32 map, u32 buckets, u32 load_bits);
    u32 hashmap_find_5254e0(u32 map, u32 key);
    u32 registry_438c60();
    u32 logger_523f40();
    u32 client_45ac10();
    u32 client_531060(u32 client);
    u32 task_533510(u32 task, u32 owner_array);
    u32 log_header_523e40(u32 site, u32 first, u32 second, u32 line, u32 channel);
    u32 logger_root_523e80(u32 logger, u32 name);
    u32 channel_525860(u32 channel, u32 name);
    void channel_log_525670(u32 channel, u32 first, u32 second, u32 line, u32 path, u32 message);
    u32 log_523fb0(u32 site, u32 suffix, u32 format, const u32* args, u32 count);

    // ---- Session records and players (lan_session.cpp)
    void clear_event_48f8e0(u32 event);
    void post_event(u32 event, u32 kind, u32 argument = 0);
    void event_clear_48f900(u32 listener);
    void event_base_48f910(u32 listener);
    void add_listener_453c10(u32 session, u32 listener);
    void reset_listeners_453c40(u32 session);
    void listeners_453c60(u32 session);
    u32 pending_453cd0(u32 session);
    u32 session_event_454260(u32 session);
    void listener_reset_490020(u32 listener);
    void close_490530(u32 listener, u32 send);
    void start_session_454c60(u32 session, u32 host);
    void end_session_454200(u32 session);
    void colour_454060(u32 session);
    void mark_players_453dc0(u32 session);
    u32 array_at_494370(u32 array, u32 index);
    void player_reset_4f4bd0(u32 player);
    void info_reset_5207f0(u32 entry);
    u32 new_player_453df0(u32 session);
    void weights_453f80(u32 session, u32 used, u32 free);
    void new_id_453fe0(u32 out);
    void own_player_4f4590(u32 player);
    void player_info_520840(u32 entry);
    void remove_player_454bb0(u32 session, u32 player);
    void slot_insert_454490(u32 table, u32 index, u32 entry);
    void slot_remove_4544f0(u32 table, u32 index);
    void player_slots_454a90(u32 player);
    void names_490810();
    u32 racing_count_456c30(u32 table);

    // ---- Network service, tick and session update (lan_service.cpp)
    void startup_45acb0();
    void tick_454670();
    void service_494790(u32 service);
    u32 service_event_4942e0(u32 service);
    void service_start_494270(u32 service);
    u32 service_list_494730();
    void service_list_4944a0(u32 record);
    u32 update_490940(u32 listener);

    // ---- Lobby: search, reply, join and host (lan_lobby.cpp)
    void lan_menu_454100(const u32* args, u32 count);
    void lan_menu_454140(u32 choice, u32 value);
    void lan_menu_454180(u32 choice, u32 value);
    void make_current_430630(u32 session);
    void search_4306a0();
    void address_4306d0(u32 address);
    void join_slot_430700(u32 index);
    void join_address_430740(u32 record);
    u32 reply_4307b0(u32 reader);
    void search_430b40(u32 listener);
    void search_reset_430b00(u32 listener);
    void arm_430ee0(u32 listener);
    void join_frame_491cd0(u32 listener);
    void lobby_state_48ff00(u32 state);
    void lobby_tick_4305b0(u32 listener);
    void leave_453d20(u32 session, u32 flag);
    void host_only_453da0(u32 session);
    void close_453d50(u32 session);
    void host_open_431b10(u32 keep);
    void settings_434eb0(u32 record);
    void join_435ef0(u32 session);
    void guest_open_435ae0(u32 value);
    void listener_close_431380(u32 listener);
    void request_432c60(u32 listener);
    void guest_close_4355f0(u32 listener);
    u32 owner_page_49e4d0(u32 page);
    u32 arcade_car_4bfa70(u32 index, u32 car);
    u32 join_454b00(u32 index, u32 flag);
    u32 service_down_4946e0(u32 service);

    // ---- Record request resets (lan_requests.cpp)
    // Answers the source's whole length.
    u32 copy_431ba0(u32 destination, u32 source, u32 size);
    void query_reset_435ff0(u32 request);
    void service_reset_4940d0(u32 manager);

    // ---- Race state messages
    u32 write_state_4f4790(u32 player, u32 writer);
    void read_state_4f4950(u32 player, u32 reader);
    void ping_4f5b90();
    void progress_4f5c70(u32 value, u32 index);
    void race_state_4f5a60(u32 frames);
    void race_state_body(u32 writer, u32 index, u32 frames);
    u32 race_state_body_457600(u32 id, u32 out, u32 frames);

    // ---- Race start synchronisation (lan_start.cpp)
    void race_start_init_4f52e0(u32 count);
    void start_reset_4f5320();
    u32 start_arm_4f5360();
    void race_start_4f5680();
    void start_ask_4f55d0();
    void start_answer_516550();
    // `length`: the bytes of the record from `data` on.
    void start_sync_4f53d0(u32 data, u32 length, u32 sender);
    // `sender`: the player the datagram came from (every parse passes it,
    // as a second argument by address); 0 when the caller does not know it,
    // and the record's id byte decides.
    u32 reset_in_515700(u32 reader, u32 sender = 0);
    u32 lobby_in_515660(u32 reader);
    u32 starts_in_5156a0(u32 reader);
    u32 ready_in_515780(u32 reader);
    u32 take_start_490290();
    u32 in_race_4904e0();
    void new_race_4f50d0();
    void race_begin_4f5270();
    void race_work_4f5150();
    void race_records_4f51e0();
    void record_reset_4f58f0(u32 record);

    // ---- Host and guest messages (lan_messages.cpp)
    void host_message_5162f0(u32 kind);
    u32 host_messages_5163c0();
    void host_counters_515ec0(u32 writer);
    void host_players_515ef0(u32 writer);
    void host_online_515f70(u32 writer);
    u32 host_frame_5165f0(u32 player);
    u32 guest_frame_515800();
    u32 host_in_515c30(u32 type, u32 reader);
    u32 counters_in_5153e0(u32 reader);
    u32 setup_in_515410(u32 reader);
    u32 players_in_515440(u32 reader);
    u32 online_ids_in_5155a0(u32 reader);
    u32 welcome_515b60(u32 reader);
    u32 start_in_5152b0(u32 reader);
    u32 other_in_515300(u32 reader);
    u32 sync_in_515350(u32 reader);
    // The gate of host message `kind`: its handler (a game address) runs on
    // a newer version, which it keeps when the handler answers non-zero.
    void version_gate_5157b0(u32 kind, u32 reader, u32 handler);
    void acknowledgement_516460(u32 reader, u32 player);
    void state_offer_516a10(u32 reader, u32 player);
    void guest_status_516500(u32 reader, u32 player);
    u32 guest_in_516c10(u32 type, u32 reader, u32 player, u32 address);
    u32 stranger_join_516ac0(u32 type, u32 reader, u32 address);
    void join_516850(u32 reader, u32 join_id, u32 player, u32 address);
    u32 where_516b10(u32 address, u32 reader);
    u32 state_byte_4f4700(u32 player);
    void set_state_byte_4f4740(u32 player, u32 byte);
    u32 player_by_id_453e70(u32 session, u32 id);
    void vector_51c000(u32 record);

    // ---- Race entries, results and race reset (lan_entries.cpp)
    void race_frame_45a280();
    void race_frame_45a0c0();
    void drop_lost_459f60(u32 block);
    void entry_456560(u32 entry, u32 record);
    void block_4566c0(u32 block);
    void commrace_456cb0();
    u32 connected_456b40(u32 block);
    u32 all_done_456870(u32 block);
    u32 racing_4575b0(u32 id);
    u32 oldest_459bb0(u32 block);
    u32 rank_459d10(u32 block, u32 index);
    // ---- The licence grades (the record read from this memory, the counts
    // and mission stages from the context's progress tables)
    u32 grade_4e81d0(u32 category, u32 licence);
    u32 mission_grade_4e8230(u32 mission, u32 licence);
    u32 group_grade_4e82a0(u32 group, u32 licence);
    // A position above 14 is refused: "4E9FD0: stage outside the 5CE954 table".
    u32 stage_score_4e9fd0(u32 position, u32 course, u32 licence);
    void packed_4567d0(u32 block, u32 index, u32 word, u32 frame);
    void race_state_in_4f5910(u32 reader, u32 sender);
    void unpack_race_457210(u32 data, u32 length, u32 id);
    void control_in_4f6020(u32 reader, u32 sender);
    void clock_457410(u32 data, u32 id);
    void result_in_4f5970(u32 reader, u32 sender);
    void result_in_4f59f0(u32 reader, u32 sender);
    // The values the game passes: stamps, section, the sender's id, the finish time.
    void result_457790(u32 clock, u32 goal, u32 section, u32 id, u32 finish);
    void result_4578d0(u32 clock, u32 section, u32 id, u32 finish);
    void finish_send_4f5f00(u32 distance, u32 word, u32 value);
    void race_reset_459210();
    void pose_reset_455c30(u32 car);
    void histories_455ef0();

    // ---- Message boxes and error notices (lan_message_box.cpp)
    u32 message_new_441c90();
    u32 message_4926f0(u32 box);
    void message_init_4927b0(u32 box);
    u32 message_control_492b90(u32 box);
    void message_display_492fb0(u32 box);
    u32 message_suspend_492b50(u32 box);
    u32 message_close_ready_492a00(u32 box);
    void message_title_492a40();
    u32 message_cancel_492a80(u32 box);
    void message_free_492750(u32 box);
    u32 message_delete_492b70(u32 box, u32 flags);
    u32 error_notice_48fc70(u32 flag);
    // `reason`: the leave reason answer 0 stores (the game's second word).
    void box_answer_491fe0(u32 object, u32 answer, u8 reason = 0);
    void query_answer_434c60(u32 query, u32 answer);
    void query_leave_434e00();
    void message_459aa0(u32 ticker, u32 id, u32 name);

    // ---- The network screen base and the LAN setup choices (lan_screens.cpp)
    u32 screen_4ee5d0(u32 screen);
    void screen_close_4ee6c0(u32 screen);
    void screen_free_4ee850(u32 screen);
    void labels_4ee2e0(u32 screen);
    // Answers the changed flag it stores.
    u32 settings_4edf00(u32 screen);
    void labels_refresh_4edfc0(u32 screen, bool forced);
    u32 setting_text_4ede20(u32 screen, u32 setting);
    void screen_draw_4ee090(u32 screen);
    u32 course_allowed_4ee390(u32 course);
    void courses_4ee720();
    void cars_4ee7d0(u32 course);
    void setup_check_4ee930();
    u32 unlocked_4c8fc0(u32 row, u32 column);
    // The music volume from the active profile's level and a factor word.
    void music_volume(u32 factor);
    // The guest address of UI text `id` as a setting label's lookup finds
    // it: the empty text in the ring when the installation's table lacks it.
    u32 setting_text_or_empty(u32 id);

    // ---- The host list screen (lan_host_list.cpp)
    u32 hosts_new_441690();
    u32 hosts_4c6300(u32 screen);
    void hosts_free_4c69c0(u32 screen);
    u32 hosts_open_4c6a90(u32 screen);
    u32 hosts_update_4c6cb0(u32 screen);
    void hosts_draw_4c6390(u32 screen);
    void hosts_close_4c63f0(u32 screen);
    void hosts_ask_4c6440(u32 screen);
    void hosts_answer_4c6540(u32 screen, u32 action);
    void hosts_back_4c6610(u32 screen);
    void hosts_leave_4c6670(u32 screen);
    void hosts_settings_4c6700(u32 screen);
    u32 hosts_fill_4c6860(u32 screen);
    void hosts_input_4c6b40(u32 screen, u32 action);

    // ---- The host room and the guest room (lan_rooms.cpp)
    u32 room_new(bool host);
    u32 room_construct(u32 screen, bool host);
    u32 room_open(u32 screen);
    void room_fill(u32 screen);
    void room_close(u32 screen);
    void room_leave(u32 screen);
    void room_free(u32 screen);
    void room_draw(u32 screen);
    void room_next(u32 screen);
    void room_prev(u32 screen);
    // One player row with the row table's address; all rows (the player count).
    void room_row(u32 screen, u32 row, u32 highlight, u32 rows);
    u32 room_rows(u32 screen);
    u32 room_can_start_4c74c0();
    void room_panel_4c7570(u32 screen);
    void room_panel_close_4c7630(u32 screen);
    void room_panel_frame_4c7670(u32 screen);
    u32 room_update_4c7770(u32 screen);
    u32 guest_room_update_4c8360(u32 screen);
    u32 ready_marks_4465e0(u32 x, u32 y, u32 depth);
    void number_51bf50(u32 record, u32 image, u32 mode, u32 b, u32 x, u32 y, u32 colour);
    void number_draw_51bfd0(u32 record);

    // ---- The network wait and error screens (lan_wait_screens.cpp)
    u32 netwait_4dc080(u32 screen);
    void netwait_free_4dc0e0(u32 screen);
    u32 netwait_open_4dc140(u32 screen);
    void netwait_close_4dcbc0(u32 screen);
    u32 netwait_update_4dc1a0(u32 screen);
    u32 neterror_4dcc00(u32 screen);
    void neterror_free_4dcc60(u32 screen);
    u32 neterror_4dccc0(u32 screen);
    u32 neterror_update_4dcd60(u32 screen);

    // The game's static network objects, built once by the first tick.
    void init_objects();
    // The player record and session constructions of the set-up, and the
    // library's counted-reference release.
    void player_433270(u32 self);
    void session_base_4545d0(u32 self);
    void release_525f80(u32 self);
};

// The runner: answers natively where the dispatch has the address, else runs
// the network set's translation. Errors propagate.
u32 run(NativeRuntimeContext& context, u32 address, u32 ecx, std::initializer_list<u32> args);
u32 run_list(NativeRuntimeContext& context, u32 address, u32 ecx, const std::vector<u32>& args);
// The same over words the caller holds (no copy).
u32 run_words(NativeRuntimeContext& context, u32 address, u32 ecx, const u32* args, u32 count);

// The rows of the session, the lobby, the service and the library base
// (lan_session_rows.cpp): true when answered (eax in result).
bool session_native(N& n, u32 address, u32 ecx, const u32* args, u32 count, u32& result);

// The native dispatch of 448 addresses: true when answered (eax in result).
bool network_native(NativeRuntimeContext& context, State& s, u32 address, u32 ecx, const u32* args, u32 count,
                    u32& result);
// The same rows whatever VLR_NET_TR lists: the answer for an address that the
// network set lacks.
// Whether every operation of the screen a factory makes has a native row or
// a translation (true for a factory of no network screen).
bool screen_operations_present(State& s, u32 factory);
bool network_native_row(NativeRuntimeContext& context, State& s, u32 address, u32 ecx, const u32* args, u32 count,
                        u32& result);

// True when VLR_NET_TR names the address itself (not through `all`).
bool named_in_bypass(u32 address);
// The bypass list of VLR_NET_TR, parsed from a text (exposed for its tests).
std::vector<u32> parse_bypass(const char* text);
// True when the address must run translated.
bool bypassed(u32 address);

// Network-set routines the session reaches before the set holds their
// translations: each says so once and gives the answer a LAN game over the
// lobby session never depends on. True when answered.
bool unbuilt_network_call(State& s, const PcRaceCall& call, u32& result);

// The call service of network code.
u32 network_external(NativeRuntimeContext& context, State& s, const PcRaceCall& call);

// The import hook of the network set's translations (the state through
// import_user).
bool network_import_hook(vlrx86::Cpu& cpu, u32 target);

// The Winsock layer behind the import slots; `pops` receives the bytes the
// slot removes.
u32 winsock_call(State& s, u32 slot, const u32* args, u32 count, u32& pops);

// The settings of one translated run of the network set.
TranslatedModule network_module(NativeRuntimeContext& context, State& s);

// Counts a fault of an entry point: replaces the last fault's text and
// prints it when VLR_NET_DEBUG is set and `print` allows.
void count_fault(const std::string& text);
bool debug_enabled();

}  // namespace lan
}  // namespace velora::platform
