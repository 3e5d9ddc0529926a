// The bulk set's routine list: one line per routine of the set, in address
// order, and nothing else says what the set holds. Its declarations, its
// function table, its entry functions and its pops lines are all made from
// these lines (translated/bulk/bulk_set.h, bulk_table.cpp, the family files).
//
//   X(address, name, binder, bytes removed, body)
//
// The binder is the routine's parameter shape: `plain`, `method`, or the
// opt-outs `plain_any_pops` and `method_any_pops`; the body's own signature
// gives its parameters and result.
#pragma once

// The families, each split where another family's addresses come between
// its own, so that the list reads in address order from top to bottom; a
// family's file expands the family as a whole.
//
// Runtime flags, screen stack and loader flag (translated/routines/loading/object_runtime.h).
// Network library base layer: hash maps, log channels, pointer arrays,
// address records, endpoints, hash object, random source, timers, worker
// thread, resolve task, probe packets and server requests
// (translated/routines/netlib/netlib_base.h and the network library's headers), with
// the connection layer's keyed tables, lists, connection table, tick stamps,
// connection objects, received datagrams, counted references and endpoint
// registry (netlib_connections.h, netlib_chain.h, netlib_links.h and the
// accessors of netlib_lobby_records.h and netlib_session_layer.h), and the
// upper layer's key block and cookie, reach records, processing chain,
// senders, link messages, peer links, link status and teardown
// (netlib_session_layer.h, netlib_sessions.h, netlib_chain.h, netlib_links.h).
// UI resource record (translated/routines/frontend/ui_resource.h).
// Widget base, placed widget and text widget (translated/routines/frontend/frontend_widgets.h).
// UI toolkit: text cursor, clip span and lines, windows, choice lists, list
// boxes, option widgets, sliders and numeric displays (translated/routines/frontend/ui_text.h,
// ui_windows.h, ui_options.h, numeric_display.h); name keyboard, overlays,
// widget mover and licence unlocks (ui_keyboard.h); bank and motion loading,
// racer table, sprite slots and screen matrix (bank_loading.h); save buffer,
// stream and small accessors (ui_accessors.h); the start-up tables and the
// background loading (start_up_loading.h).
// Session notices and event holder base (translated/routines/lan_lobby/session_notices.h),
// with the lobby state and the packet word read (lan_session_records.h,
// lan_packets.h).
// LAN session records: the listener chain, players, the players recently
// met and the packet streams' read and reset
// (translated/routines/lan_transport/lan_session_records.h, lan_packets.h).
// LAN race set-up record, network service listener, word array and service
// descriptor, car class query (translated/routines/lan_transport/lan_setup_services.h).
// Player list (translated/routines/frontend/player_list.h).
// LAN wait and error screens, in-race record queue and flush, race start
// synchronisation, player information records and the transmission select
// screen's destructor (translated/routines/lan_screens/lan_wait_screens.h,
// lan_transport.h, lan_race_players.h, transmission_screen.h).
// Record manager (translated/routines/frontend/record_manager.h).
// Scroll-text label (translated/routines/frontend/scroll_label.h).
// Race set-up: matrix stack, course queries and numeric helpers
// (translated/routines/common/matrix_stack.h, course_queries.h, numeric_helpers.h).
// Request manager: entry stubs, pointer lists and accessors, race event
// object builder, stage scripts, life cycle, sound banks, course object
// copy, frame step and display, main step, course events, the frame
// services, the course events' steps and HUD, road placement and band
// tests, the licence's request grades and the Thrill Chase lookups
// (translated/routines/race/request_stubs.h and the headers it includes).
// LAN ratings: the update after a LAN race, the set-and-grade step, the
// pairwise update, the array constructor and the runtime's power
// (translated/routines/lan_race/lan_ratings.h).
// LAN race state: group records and queries, the running gate and tick step,
// statistics setting words, status texts, the race entry table, clock and
// race progress messages (translated/routines/lan_race/lan_group_records.h,
// lan_race_entries.h), the LAN cars' state histories and motion tracks, the
// mirrored opponent and the control hand-over (lan_car_tracks.h).
// LAN cars driven by another machine: the remote car control, its path
// correction and reset (translated/routines/lan_race/remote_cars.h), and the LAN
// race's car-to-car collision pass (netcar_collision_pass.h).
// Race flow: the race's car slots, the music gates, the recorded cars'
// ticks, the arcade flow's frame routine and the navigation HUD's, the miles
// counters and the finish and leave messages (translated/routines/race/race_flow.h
// and the headers it includes).
// Render core: device states and defaults, model walks and the depth sort,
// the matrix table, shaders, lights, material kinds, tracked blocks, model
// banks and PMT sets, the settings reader and the frame helpers
// (translated/routines/render/render_core.h and the headers it includes).
// Race start: the START sequence, the loading picture, the prompt mode,
// restart and continue, the race selection bytes and default recorded cars,
// the arcade flow block's routines, the block copy, the 1.0 constant and the
// 2D image record initialiser (translated/routines/race/race_start.h,
// race_selection.h, arcade_block.h).
// Arcade scene: the race code and race variant 8's points, the mission
// manager's small routines, the record board, the arcade flow's scene
// loader, restart and entry countdown panel, the race selection reset with
// the arcade entry table, and the staged loader (translated/routines/
// race_code.h, mission_support.h, record_board.h, arcade_scene.h).
// Race event objects: base class, factories, kind-record constructors and
// the kinds' own routines (translated/routines/events/race_event_objects.h,
// event_kinds.h and the kinds' headers).
// Race attack: the race clocks' accessors and the pause window, race
// variant 9 with its accessors, the HUD's position switch, slipstream test
// and sector split, the course objects' events and race tables, the category
// registry's segmented arrays and the robots' motion loading
// (translated/routines/race/pause_window.h, race_attack.h, category_arrays.h).
// Robot records: the robot display records, their hands and bone markers
// (translated/routines/car/robot_records.h).
// Render leaves: the flag cloth step, the glow block's index clamp and
// power of two, the screen glow, the headlight beams, the particle works'
// emission vectors (translated/routines/render/cloth_step.h, glow_setup.h,
// screen_glow.h, headlight_beams.h, particle_vectors.h).
// Course runs: road placement and road direction from a run's geometry
// (translated/routines/course/course_run_placement.h).
// Car draws: objects under the fade words, lamps, part lists, levels of
// detail and shadows (translated/routines/car/car_draws.h).
// Racer table: the rival racers' records, their per-race blocks and queries,
// their start and release (translated/routines/race/racer_table.h).
// Traffic words: the small course, car and traffic accessors and counters
// (translated/routines/car/traffic_words.h); with them and the racer table, the
// car display's reflection textures and model draws, the robots' display
// and pose walks (translated/routines/car/robot_car_display.h).
// Record arrays: constructed and zeroed arrays of the race event records
// and their releasers (translated/routines/common/record_arrays.h).
// Network setup screens: the network race settings screen with its rows,
// init, display and control, the network game option screen with its value
// lists, labels, control and store, the network dialogs 65 and 70 to 74, the
// frontend list items with their value bar, and the LAN setup labels with
// the course and car lists (translated/routines/lan_screens/lan_race_settings.h,
// Network list screens: the course index list, car model list and room
// player menu screens, the network set's bodies (translated/routines/
// lan_course_tables.h, lan_player_menu.h, net_screen_objects.h).
// lan_race_choice.h, lan_net_dialogs.h, lan_menu_items.h,
// lan_host_screens.h, net_screen_objects.h).
// Frontend screens: the owner's member accessor and the carousel steps, the
// welcome, fixed-choice and network menu screens, the music and car select
// teardowns, the rankings screens' list teardown, record requests, online
// fills, cursor restore, mode choice, prompts, list scroll and row hide;
// the course board and its control; the carousel's motion steps and sprite
// group, the list's scroll back and the text widget's copy
// (translated/routines/frontend/frontend_screen_objects.h, rankings_screens.h,
// course_board.h, course_board_control.h, carousel_motion.h).
// LAN lobby screens: the gate screen's slots, the saved login screen and its
// confirmation box, the lobby login and lobby menu screens, the name
// keyboard screen's members, the query answer menu, the query text screen
// with its eight rows, the 6,984-byte licence screen object and the message
// box's text word (translated/routines/lan_screens/frontend_screens_5.h,
// frontend_screens_5b.h).
// Course area: the course runs and road info, the environment lanes and
// table, the fog records and work buffers, the course record table, the
// race-area state words and sound cues, the start point and seeded shuffle,
// the pass requests' results, the ghost seals and queries, the recorded
// cars' steps, the camera accessors and the race kind word
// (translated/routines/course/course_runs.h, course_area.h, pass_results.h,
// ghost_seals.h, recorded_car_steps.h, race_cameras.h).
// LAN lobby screens: the LAN screen base and its widgets, the hosts list,
// the host room with its update, rows and start dialog, the new race and the
// guest room (translated/routines/lan_screens/lan_host_screens.h, lan_host_rooms.h,
// lan_guest_room.h, lan_room_widgets.h, net_screen_objects.h).
// Sound library: sound, voice, streaming and sound file records, the Ogg
// Vorbis file over the system's library, buffer creation, filling and
// restore, voice control, streaming refill, the level, ducking and stop
// commands and the race sound helpers (translated/routines/sound_*.h,
// vorbis_host.h).
// Frontend screens, part 4: the LAN rating record, the ranking selector's
// display, finish and delete, the rankings list board's online request and
// result rows and delete, the online rankings board, the licence editor's
// steps and value pickers, the transmission screen's delete, the interlude
// and the licence chooser's steps (translated/routines/frontend/frontend_screens_4.h,
// licence_editor.h).
// Retire overlay and the LAN set-up screen's deleting destructor: the
// network set's bodies (translated/routines/lan_screens/lan_wait_screens.h,
// lan_host_screens.h).

#define VLR_BULK_RACE_START_1(X)                                                 \
    X(0x401070, F_401070, plain, 0, body::F_401070<Set>)

// Three plain routines, 0x401490 to 0x4015E0. The piece ends there because the set's next address,
// 0x402300, is the UI toolkit's. The flag cloth constraint 0x401720 in between is answered
// natively and has its line in VLR_BULK_NATIVE_POPS instead.
#define VLR_BULK_RENDER_LEAVES_1(X)                                              \
    X(0x401490, F_401490, plain, 0, body::F_401490<Set>)                         \
    X(0x401530, F_401530, plain, 0, body::F_401530<Set>)                         \
    X(0x4015E0, F_4015e0, plain, 0, body::F_4015e0<Set>)

// One method routine that removes nothing from the stack. It is a piece of its own because the LAN
// ratings (0x4035C0) and the render core (0x4041E0) come before the toolkit goes on at 0x423100.
#define VLR_BULK_UI_TOOLKIT_1(X)                                                 \
    X(0x402300, F_402300, method, 0, body::F_402300<Set>)

// The 16 bytes removed are four argument words that the routine itself drops although its binder
// is plain. Written as 12, the pops line would leave the guest stack 4 bytes off after each call.
#define VLR_BULK_LAN_RATINGS_1(X)                                                \
    X(0x4035C0, F_4035c0, plain, 16, body::F_4035c0<Set>)

// The address stands three times in a line: as the number, in the name and in the body's name, the
// last two in lower-case hex (0x4068D0 is F_4068d0). All three must agree, since the number is
// what a caller looks up and the body is what then runs.
#define VLR_BULK_RENDER_CORE_1(X)                                                \
    X(0x4041E0, F_4041e0, plain, 0, body::F_4041e0<Set>)                         \
    X(0x4050F0, F_4050f0, plain, 0, body::F_4050f0<Set>)                         \
    X(0x405F00, F_405f00, plain, 0, body::F_405f00<Set>)                         \
    X(0x406490, F_406490, plain, 0, body::F_406490<Set>)                         \
    X(0x406680, F_406680, plain, 0, body::F_406680<Set>)                         \
    X(0x406870, F_406870, plain, 0, body::F_406870<Set>)                         \
    X(0x4068D0, F_4068d0, plain, 0, body::F_4068d0<Set>)                         \
    X(0x406930, F_406930, plain, 0, body::F_406930<Set>)                         \
    X(0x406990, F_406990, plain, 0, body::F_406990<Set>)                         \
    X(0x406A00, F_406a00, plain, 0, body::F_406a00<Set>)                         \
    X(0x406A70, F_406a70, plain, 0, body::F_406a70<Set>)                         \
    X(0x406AF0, F_406af0, plain, 0, body::F_406af0<Set>)                         \
    X(0x407930, F_407930, plain, 0, body::F_407930<Set>)                         \
    X(0x4083F0, F_4083f0, plain, 0, body::F_4083f0<Set>)                         \
    X(0x4088F0, F_4088f0, plain, 0, body::F_4088f0<Set>)                         \
    X(0x408920, F_408920, plain, 0, body::F_408920<Set>)                         \
    X(0x408960, F_408960, plain, 0, body::F_408960<Set>)                         \
    X(0x409BB0, F_409bb0, plain, 0, body::F_409bb0<Set>)

// Eight plain routines between 0x40A0A0 and 0x40AA50. The matrix routines 0x40A060 and 0x40A7D0,
// which traffic_vector.cpp holds as T members, lie just before and among these addresses and are
// not lines of the set.
#define VLR_BULK_RACE_SETUP_1(X)                                                 \
    X(0x40A0A0, F_40a0a0, plain, 0, body::F_40a0a0<Set>)                         \
    X(0x40A190, F_40a190, plain, 0, body::F_40a190<Set>)                         \
    X(0x40A3A0, F_40a3a0, plain, 0, body::F_40a3a0<Set>)                         \
    X(0x40A470, F_40a470, plain, 0, body::F_40a470<Set>)                         \
    X(0x40A920, F_40a920, plain, 0, body::F_40a920<Set>)                         \
    X(0x40A950, F_40a950, plain, 0, body::F_40a950<Set>)                         \
    X(0x40A9B0, F_40a9b0, plain, 0, body::F_40a9b0<Set>)                         \
    X(0x40AA50, F_40aa50, plain, 0, body::F_40aa50<Set>)

// Picks up at 0x40AAF0, straight after the race set-up's 0x40AA50, and stops at 0x40EE20. The
// vector library starts at 0x40EEB0; those of its routines that answer in st0 are lines of
// VLR_BULK_NATIVE_POPS.
#define VLR_BULK_RENDER_CORE_2(X)                                                \
    X(0x40AAF0, F_40aaf0, plain, 0, body::F_40aaf0<Set>)                         \
    X(0x40AF40, F_40af40, plain, 0, body::F_40af40<Set>)                         \
    X(0x40BD10, F_40bd10, plain, 0, body::F_40bd10<Set>)                         \
    X(0x40DB80, F_40db80, plain, 0, body::F_40db80<Set>)                         \
    X(0x40E3B0, F_40e3b0, plain, 0, body::F_40e3b0<Set>)                         \
    X(0x40E4D0, F_40e4d0, plain, 0, body::F_40e4d0<Set>)                         \
    X(0x40ED60, F_40ed60, plain, 0, body::F_40ed60<Set>)                         \
    X(0x40EE20, F_40ee20, plain, 0, body::F_40ee20<Set>)

// A single routine behind the vector library, whose native lines run from 0x40EEB0 to 0x40F140. It
// splits the render core, which goes on at 0x40F4D0.
#define VLR_BULK_RACE_SETUP_2(X)                                                 \
    X(0x40F280, F_40f280, plain, 0, body::F_40f280<Set>)

// The gaps in this run are native routines: the shader cache 0x40F4E0 and the linked shader
// 0x40FE30 lie between the first two lines, and the three lights 0x410810, 0x4109C0 and 0x410B90
// between F_410180 and F_411210. They read registers beyond EAX and ECX, which is why the second
// list has to name them.
#define VLR_BULK_RENDER_CORE_3(X)                                                \
    X(0x40F4D0, F_40f4d0, plain, 0, body::F_40f4d0<Set>)                         \
    X(0x410100, F_410100, plain, 0, body::F_410100<Set>)                         \
    X(0x410140, F_410140, plain, 0, body::F_410140<Set>)                         \
    X(0x410180, F_410180, plain, 0, body::F_410180<Set>)                         \
    X(0x411210, F_411210, plain, 0, body::F_411210<Set>)                         \
    X(0x411220, F_411220, plain, 0, body::F_411220<Set>)                         \
    X(0x4114E0, F_4114e0, plain, 0, body::F_4114e0<Set>)                         \
    X(0x411940, F_411940, plain, 0, body::F_411940<Set>)                         \
    X(0x411A50, F_411a50, plain, 0, body::F_411a50<Set>)                         \
    X(0x411B20, F_411b20, plain, 0, body::F_411b20<Set>)

// Plain and method lines mix here, and many remove their own arguments: F_411cd0 takes off 44
// bytes, eleven words, and F_411f60 36 bytes, nine words. The number belongs to the address and
// not to the binder, so it cannot be worked out from plain or method and has to be kept right line
// by line.
#define VLR_BULK_SOUND_LIBRARY_1(X)                                              \
    X(0x411B40, F_411b40, plain, 16, body::F_411b40<Set>)                        \
    X(0x411B50, F_411b50, plain, 12, body::F_411b50<Set>)                        \
    X(0x411BD0, F_411bd0, plain, 4, body::F_411bd0<Set>)                         \
    X(0x411CD0, F_411cd0, plain, 44, body::F_411cd0<Set>)                        \
    X(0x411F60, F_411f60, plain, 36, body::F_411f60<Set>)                        \
    X(0x4123B0, F_4123b0, plain, 12, body::F_4123b0<Set>)                        \
    X(0x412430, F_412430, method, 4, body::F_412430<Set>)                        \
    X(0x412450, F_412450, method, 0, body::F_412450<Set>)                        \
    X(0x4124E0, F_4124e0, plain, 8, body::F_4124e0<Set>)                         \
    X(0x412690, F_412690, plain, 0, body::F_412690<Set>)                         \
    X(0x412700, F_412700, plain, 0, body::F_412700<Set>)                         \
    X(0x412880, F_412880, plain, 0, body::F_412880<Set>)                         \
    X(0x412930, F_412930, plain, 0, body::F_412930<Set>)                         \
    X(0x412AD0, F_412ad0, plain, 0, body::F_412ad0<Set>)                         \
    X(0x412B60, F_412b60, method, 4, body::F_412b60<Set>)                        \
    X(0x412BE0, F_412be0, method, 4, body::F_412be0<Set>)                        \
    X(0x412C60, F_412c60, method, 4, body::F_412c60<Set>)                        \
    X(0x412CE0, F_412ce0, plain, 16, body::F_412ce0<Set>)                        \
    X(0x412D60, F_412d60, method, 4, body::F_412d60<Set>)                        \
    X(0x412D80, F_412d80, method, 0, body::F_412d80<Set>)                        \
    X(0x412D90, F_412d90, plain, 8, body::F_412d90<Set>)                         \
    X(0x412FE0, F_412fe0, plain, 4, body::F_412fe0<Set>)                         \
    X(0x413070, F_413070, plain, 0, body::F_413070<Set>)                         \
    X(0x413090, F_413090, method, 4, body::F_413090<Set>)                        \
    X(0x4130B0, F_4130b0, plain, 4, body::F_4130b0<Set>)                         \
    X(0x413200, F_413200, method, 16, body::F_413200<Set>)                       \
    X(0x4138A0, F_4138a0, method, 0, body::F_4138a0<Set>)                        \
    X(0x4138B0, F_4138b0, plain, 4, body::F_4138b0<Set>)                         \
    X(0x413910, F_413910, method, 4, body::F_413910<Set>)                        \
    X(0x413930, F_413930, plain, 4, body::F_413930<Set>)                         \
    X(0x413990, F_413990, method, 12, body::F_413990<Set>)                       \
    X(0x413A60, F_413a60, method, 0, body::F_413a60<Set>)                        \
    X(0x413A90, F_413a90, method, 12, body::F_413a90<Set>)                       \
    X(0x413B00, F_413b00, method, 0, body::F_413b00<Set>)

// F_414710 is the one method line; the ten after it are plain, and none of the eleven removes
// stack bytes. The race set-up's 0x4164F0 ends the run.
#define VLR_BULK_RENDER_LEAVES_2(X)                                              \
    X(0x414710, F_414710, method, 0, body::F_414710<Set>)                        \
    X(0x414730, F_414730, plain, 0, body::F_414730<Set>)                         \
    X(0x414C00, F_414c00, plain, 0, body::F_414c00<Set>)                         \
    X(0x414C80, F_414c80, plain, 0, body::F_414c80<Set>)                         \
    X(0x414CE0, F_414ce0, plain, 0, body::F_414ce0<Set>)                         \
    X(0x414DF0, F_414df0, plain, 0, body::F_414df0<Set>)                         \
    X(0x414E50, F_414e50, plain, 0, body::F_414e50<Set>)                         \
    X(0x414F00, F_414f00, plain, 0, body::F_414f00<Set>)                         \
    X(0x4152E0, F_4152e0, plain, 0, body::F_4152e0<Set>)                         \
    X(0x415630, F_415630, plain, 0, body::F_415630<Set>)                         \
    X(0x415ED0, F_415ed0, plain, 0, body::F_415ed0<Set>)

// One routine between the render leaves' 0x415ED0 and 0x416A40. Moving it into a neighbouring race
// set-up piece would break the address order of VLR_BULK_ROUTINES.
#define VLR_BULK_RACE_SETUP_3(X)                                                 \
    X(0x4164F0, F_4164f0, plain, 0, body::F_4164f0<Set>)

// Two plain routines, cut off from the next leaves at 0x418230 by the object runtime's pair at
// 0x4176D0 and 0x417F80.
#define VLR_BULK_RENDER_LEAVES_3(X)                                              \
    X(0x416A40, F_416a40, plain, 0, body::F_416a40<Set>)                         \
    X(0x416AA0, F_416aa0, plain, 0, body::F_416aa0<Set>)

// Both lines are plain, while the runtime's next two pieces are all method lines, so a new line
// here should not copy its binder from those.
#define VLR_BULK_OBJECT_RUNTIME_1(X)                                             \
    X(0x4176D0, F_4176d0, plain, 0, body::F_4176d0<Set>)                         \
    X(0x417F80, F_417f80, plain, 0, body::F_417f80<Set>)

// The last piece of the render leaves: 0x418270 is the family's highest address, and the render
// core takes over at 0x420B00.
#define VLR_BULK_RENDER_LEAVES_4(X)                                              \
    X(0x418230, F_418230, plain, 0, body::F_418230<Set>)                         \
    X(0x418270, F_418270, plain, 0, body::F_418270<Set>)

// Three plain routines, 0x420B00 to 0x4227C0, with nothing of the second list in between. The UI
// toolkit follows at 0x423100.
#define VLR_BULK_RENDER_CORE_4(X)                                                \
    X(0x420B00, F_420b00, plain, 0, body::F_420b00<Set>)                         \
    X(0x4211D0, F_4211d0, plain, 0, body::F_4211d0<Set>)                         \
    X(0x4227C0, F_4227c0, plain, 0, body::F_4227c0<Set>)

// All plain, but three of them, F_423100, F_423940 and F_424090, remove one argument word
// themselves. The other eight leave what was pushed to their caller, so neighbours of like shape
// must not be given each other's number.
#define VLR_BULK_UI_TOOLKIT_2(X)                                                 \
    X(0x423100, F_423100, plain, 4, body::F_423100<Set>)                         \
    X(0x423150, F_423150, plain, 0, body::F_423150<Set>)                         \
    X(0x423160, F_423160, plain, 0, body::F_423160<Set>)                         \
    X(0x423170, F_423170, plain, 0, body::F_423170<Set>)                         \
    X(0x4231B0, F_4231b0, plain, 0, body::F_4231b0<Set>)                         \
    X(0x4231D0, F_4231d0, plain, 0, body::F_4231d0<Set>)                         \
    X(0x423400, F_423400, plain, 0, body::F_423400<Set>)                         \
    X(0x423940, F_423940, plain, 4, body::F_423940<Set>)                         \
    X(0x423DF0, F_423df0, plain, 0, body::F_423df0<Set>)                         \
    X(0x423F40, F_423f40, plain, 0, body::F_423f40<Set>)                         \
    X(0x424090, F_424090, plain, 4, body::F_424090<Set>)

// Two plain routines. The music volume of a track, 0x427AA0, follows them in the address order,
// but it is native and answers in st0, so it stands in the second list and not here.
#define VLR_BULK_SOUND_LIBRARY_2(X)                                              \
    X(0x424B40, F_424b40, plain, 0, body::F_424b40<Set>)                         \
    X(0x426AC0, F_426ac0, plain, 0, body::F_426ac0<Set>)

// Eleven plain routines that remove nothing, 0x4282B0 to 0x429B60. The race start's single line at
// 0x42A070 separates them from the next toolkit piece.
#define VLR_BULK_UI_TOOLKIT_3(X)                                                 \
    X(0x4282B0, F_4282b0, plain, 0, body::F_4282b0<Set>)                         \
    X(0x428900, F_428900, plain, 0, body::F_428900<Set>)                         \
    X(0x428EA0, F_428ea0, plain, 0, body::F_428ea0<Set>)                         \
    X(0x429800, F_429800, plain, 0, body::F_429800<Set>)                         \
    X(0x429820, F_429820, plain, 0, body::F_429820<Set>)                         \
    X(0x429870, F_429870, plain, 0, body::F_429870<Set>)                         \
    X(0x429960, F_429960, plain, 0, body::F_429960<Set>)                         \
    X(0x429A70, F_429a70, plain, 0, body::F_429a70<Set>)                         \
    X(0x429AC0, F_429ac0, plain, 0, body::F_429ac0<Set>)                         \
    X(0x429B00, F_429b00, plain, 0, body::F_429b00<Set>)                         \
    X(0x429B60, F_429b60, plain, 0, body::F_429b60<Set>)

// A single line, placed here by its address: the toolkit has 0x429B60 before it and 0x42C370 after
// it. The rest of the race start is more than 0x1F000 bytes further on, at 0x449A60.
#define VLR_BULK_RACE_START_2(X)                                                 \
    X(0x42A070, F_42a070, plain, 0, body::F_42a070<Set>)

// Fifteen plain routines without stack bytes to remove. Some are close neighbours, F_42e050 and
// F_42e060 only 16 bytes apart, so one mistyped digit can land on another line of the same piece.
#define VLR_BULK_UI_TOOLKIT_4(X)                                                 \
    X(0x42C370, F_42c370, plain, 0, body::F_42c370<Set>)                         \
    X(0x42C410, F_42c410, plain, 0, body::F_42c410<Set>)                         \
    X(0x42C820, F_42c820, plain, 0, body::F_42c820<Set>)                         \
    X(0x42C840, F_42c840, plain, 0, body::F_42c840<Set>)                         \
    X(0x42CA00, F_42ca00, plain, 0, body::F_42ca00<Set>)                         \
    X(0x42CC30, F_42cc30, plain, 0, body::F_42cc30<Set>)                         \
    X(0x42CFA0, F_42cfa0, plain, 0, body::F_42cfa0<Set>)                         \
    X(0x42DCC0, F_42dcc0, plain, 0, body::F_42dcc0<Set>)                         \
    X(0x42DE60, F_42de60, plain, 0, body::F_42de60<Set>)                         \
    X(0x42DEF0, F_42def0, plain, 0, body::F_42def0<Set>)                         \
    X(0x42E030, F_42e030, plain, 0, body::F_42e030<Set>)                         \
    X(0x42E050, F_42e050, plain, 0, body::F_42e050<Set>)                         \
    X(0x42E060, F_42e060, plain, 0, body::F_42e060<Set>)                         \
    X(0x42E0A0, F_42e0a0, plain, 0, body::F_42e0a0<Set>)                         \
    X(0x42E0B0, F_42e0b0, plain, 0, body::F_42e0b0<Set>)

// Three plain routines between the toolkit's 0x42E0B0 and the sound library's 0x42EE10.
#define VLR_BULK_RENDER_CORE_5(X)                                                \
    X(0x42E9C0, F_42e9c0, plain, 0, body::F_42e9c0<Set>)                         \
    X(0x42EAC0, F_42eac0, plain, 0, body::F_42eac0<Set>)                         \
    X(0x42EB30, F_42eb30, plain, 0, body::F_42eb30<Set>)

// A channel's curves, 0x42FA30, lies between F_42f320 and F_42fd90 but is native: it takes its
// channel in eax and its record in esi, which the second list has to state.
#define VLR_BULK_SOUND_LIBRARY_3(X)                                              \
    X(0x42EE10, F_42ee10, plain, 0, body::F_42ee10<Set>)                         \
    X(0x42EF70, F_42ef70, plain, 0, body::F_42ef70<Set>)                         \
    X(0x42EFC0, F_42efc0, plain, 0, body::F_42efc0<Set>)                         \
    X(0x42F320, F_42f320, plain, 0, body::F_42f320<Set>)                         \
    X(0x42FD90, F_42fd90, plain, 0, body::F_42fd90<Set>)

// Three plain routines, 0x4303F0 to 0x4304D0. Behind them the network families begin, with the LAN
// session at 0x430630.
#define VLR_BULK_RENDER_CORE_6(X)                                                \
    X(0x4303F0, F_4303f0, plain, 0, body::F_4303f0<Set>)                         \
    X(0x4304B0, F_4304b0, plain, 0, body::F_4304b0<Set>)                         \
    X(0x4304D0, F_4304d0, plain, 0, body::F_4304d0<Set>)

// All four are method lines. F_4306d0 removes one argument word; the object itself is not among
// the bytes removed, which is why a routine that takes only its object shows 0.
#define VLR_BULK_LAN_SESSION_1(X)                                                \
    X(0x430630, F_430630, method, 0, body::F_430630<Set>)                        \
    X(0x4306A0, F_4306a0, method, 0, body::F_4306a0<Set>)                        \
    X(0x4306D0, F_4306d0, method, 4, body::F_4306d0<Set>)                        \
    X(0x430B00, F_430b00, method, 0, body::F_430b00<Set>)

// The plain lines here do not behave alike: F_431ba0 and F_432360 remove nothing, F_431b10 removes
// one word and F_433a40 three. The method lines remove one word or none.
#define VLR_BULK_NETLIB_BASE_1(X)                                                \
    X(0x431380, F_431380, method, 0, body::F_431380<Set>)                        \
    X(0x431B10, F_431b10, plain, 4, body::F_431b10<Set>)                         \
    X(0x431BA0, F_431ba0, plain, 0, body::F_431ba0<Set>)                         \
    X(0x432360, F_432360, plain, 0, body::F_432360<Set>)                         \
    X(0x432C60, F_432c60, method, 0, body::F_432c60<Set>)                        \
    X(0x432CF0, F_432cf0, method, 0, body::F_432cf0<Set>)                        \
    X(0x433940, F_433940, method, 4, body::F_433940<Set>)                        \
    X(0x4339A0, F_4339a0, method, 4, body::F_4339a0<Set>)                        \
    X(0x433A00, F_433a00, method, 0, body::F_433a00<Set>)                        \
    X(0x433A40, F_433a40, plain, 12, body::F_433a40<Set>)

// F_434e00 and F_435ae0 are plain among ten method lines. F_434bc0 and F_434c10 remove two words
// each, twice what their neighbours F_434b10 and F_434c60 do.
#define VLR_BULK_LAN_SESSION_2(X)                                                \
    X(0x434B10, F_434b10, method, 4, body::F_434b10<Set>)                        \
    X(0x434BC0, F_434bc0, method, 8, body::F_434bc0<Set>)                        \
    X(0x434C10, F_434c10, method, 8, body::F_434c10<Set>)                        \
    X(0x434C60, F_434c60, method, 4, body::F_434c60<Set>)                        \
    X(0x434CD0, F_434cd0, method, 0, body::F_434cd0<Set>)                        \
    X(0x434E00, F_434e00, plain, 0, body::F_434e00<Set>)                         \
    X(0x434EB0, F_434eb0, method, 0, body::F_434eb0<Set>)                        \
    X(0x434F70, F_434f70, method, 0, body::F_434f70<Set>)                        \
    X(0x4355F0, F_4355f0, method, 0, body::F_4355f0<Set>)                        \
    X(0x435AE0, F_435ae0, plain, 0, body::F_435ae0<Set>)                         \
    X(0x435CF0, F_435cf0, method, 0, body::F_435cf0<Set>)                        \
    X(0x435D60, F_435d60, method, 0, body::F_435d60<Set>)

// F_437110 removes 24 bytes, six argument words, the most in this piece. F_437ef0 and F_438990 are
// plain, and of these two F_438990 still takes one word off itself.
#define VLR_BULK_NET_SESSION_1(X)                                                \
    X(0x436240, F_436240, method, 0, body::F_436240<Set>)                        \
    X(0x437110, F_437110, method, 24, body::F_437110<Set>)                       \
    X(0x4378C0, F_4378c0, method, 4, body::F_4378c0<Set>)                        \
    X(0x437980, F_437980, method, 0, body::F_437980<Set>)                        \
    X(0x437EF0, F_437ef0, plain, 0, body::F_437ef0<Set>)                         \
    X(0x437F50, F_437f50, method, 0, body::F_437f50<Set>)                        \
    X(0x438900, F_438900, method, 4, body::F_438900<Set>)                        \
    X(0x438990, F_438990, plain, 4, body::F_438990<Set>)                         \
    X(0x438A80, F_438a80, method, 4, body::F_438a80<Set>)                        \
    X(0x438AF0, F_438af0, method, 8, body::F_438af0<Set>)

// A single plain routine inside the network session's addresses: 0x438AF0 comes before it and
// 0x4390B0 after it.
#define VLR_BULK_LAN_SESSION_3(X)                                                \
    X(0x438C60, F_438c60, plain, 0, body::F_438c60<Set>)

// One method routine with four argument words to remove. The three D3DX entries at 0x4393EE,
// 0x4393F4 and 0x4393FA come soon after it and are lines of the second list, as is the matrix
// library's place outside the set.
#define VLR_BULK_NET_SESSION_2(X)                                                \
    X(0x4390B0, F_4390b0, method, 16, body::F_4390b0<Set>)

// Three plain routines. The course spline height 0x43CD50, next in the address order, reads its
// polygon record from esi and answers in st0, so it is a native line.
#define VLR_BULK_COURSE_CELLS_1(X)                                               \
    X(0x43CB40, F_43cb40, plain, 0, body::F_43cb40<Set>)                         \
    X(0x43CBC0, F_43cbc0, plain, 0, body::F_43cbc0<Set>)                         \
    X(0x43CC90, F_43cc90, plain, 0, body::F_43cc90<Set>)

// Four plain routines, the last two 0x20 bytes apart. The course area begins only 16 bytes after
// F_43d4c0, at 0x43D4D0, so the border between the two families has no slack.
#define VLR_BULK_RACE_SETUP_4(X)                                                 \
    X(0x43D2D0, F_43d2d0, plain, 0, body::F_43d2d0<Set>)                         \
    X(0x43D340, F_43d340, plain, 0, body::F_43d340<Set>)                         \
    X(0x43D4A0, F_43d4a0, plain, 0, body::F_43d4a0<Set>)                         \
    X(0x43D4C0, F_43d4c0, plain, 0, body::F_43d4c0<Set>)

// Two plain routines, set between the race set-up's 0x43D4C0 and the second course cells piece at
// 0x43DE80.
#define VLR_BULK_COURSE_AREA_1(X)                                                \
    X(0x43D4D0, F_43d4d0, plain, 0, body::F_43d4d0<Set>)                         \
    X(0x43D6E0, F_43d6e0, plain, 0, body::F_43d6e0<Set>)

// The rest of its family: five plain routines, 0x43DE80 to 0x43EEE0, which the family's file gets
// together with the three of the first piece.
#define VLR_BULK_COURSE_CELLS_2(X)                                               \
    X(0x43DE80, F_43de80, plain, 0, body::F_43de80<Set>)                         \
    X(0x43E3B0, F_43e3b0, plain, 0, body::F_43e3b0<Set>)                         \
    X(0x43E7E0, F_43e7e0, plain, 0, body::F_43e7e0<Set>)                         \
    X(0x43ED20, F_43ed20, plain, 0, body::F_43ed20<Set>)                         \
    X(0x43EEE0, F_43eee0, plain, 0, body::F_43eee0<Set>)

// One routine on its own, since the toolkit's 0x43F880 follows it and the course cells' 0x43EEE0
// comes before it.
#define VLR_BULK_RACE_SETUP_5(X)                                                 \
    X(0x43F730, F_43f730, plain, 0, body::F_43f730<Set>)

// One routine on its own; the toolkit goes on only at 0x444650, behind the race flow's first piece
// and two routines of the object runtime.
#define VLR_BULK_UI_TOOLKIT_5(X)                                                 \
    X(0x43F880, F_43f880, plain, 0, body::F_43f880<Set>)

// Six plain routines. Just before them lies the event close 0x4401D0, a native line whose result
// shape is eax_ecx: a caller in the set reads the slot from ECX as well, so that routine could not
// be described by bytes removed alone.
#define VLR_BULK_RACE_FLOW_1(X)                                                  \
    X(0x440480, F_440480, plain, 0, body::F_440480<Set>)                         \
    X(0x4404B0, F_4404b0, plain, 0, body::F_4404b0<Set>)                         \
    X(0x4404E0, F_4404e0, plain, 0, body::F_4404e0<Set>)                         \
    X(0x440590, F_440590, plain, 0, body::F_440590<Set>)                         \
    X(0x440750, F_440750, plain, 0, body::F_440750<Set>)                         \
    X(0x4407E0, F_4407e0, plain, 0, body::F_4407e0<Set>)

// The wide gap between these two addresses is the owner's and runtime's native routines, 0x440DE0
// to 0x441410, each removing at least one word. F_440da0 and F_442ef0 are the parts of that
// stretch the set holds itself.
#define VLR_BULK_OBJECT_RUNTIME_2(X)                                             \
    X(0x440DA0, F_440da0, method, 0, body::F_440da0<Set>)                        \
    X(0x442EF0, F_442ef0, method, 0, body::F_442ef0<Set>)

// Two method lines; the second removes one word. Creating a screen (0x443EB0) and adding an object
// (0x4440F0) lie before them and are native.
#define VLR_BULK_UI_TOOLKIT_6(X)                                                 \
    X(0x444650, F_444650, method, 0, body::F_444650<Set>)                        \
    X(0x444780, F_444780, method, 4, body::F_444780<Set>)

// F_444b20 removes three argument words, F_445500 none. Opening the message box, 0x4459F0, comes
// next in the address order and is a native line.
#define VLR_BULK_OBJECT_RUNTIME_3(X)                                             \
    X(0x444B20, F_444b20, method, 12, body::F_444b20<Set>)                       \
    X(0x445500, F_445500, method, 0, body::F_445500<Set>)

// The option value widget's range (0x445FE0), arrows (0x446090) and index (0x446100) lie between
// F_445ef0 and F_446120 and are native, as are the prompt bar 0x447000, the licence completion
// 0x447400 and the unlock test 0x4474E0 further down. From F_448730 to the end the lines are
// plain. F_446710 removes the most, 20 bytes or five words.
#define VLR_BULK_UI_TOOLKIT_7(X)                                                 \
    X(0x445E60, F_445e60, method, 12, body::F_445e60<Set>)                       \
    X(0x445EE0, F_445ee0, method, 0, body::F_445ee0<Set>)                        \
    X(0x445EF0, F_445ef0, method, 0, body::F_445ef0<Set>)                        \
    X(0x446120, F_446120, method, 16, body::F_446120<Set>)                       \
    X(0x446150, F_446150, method, 0, body::F_446150<Set>)                        \
    X(0x446190, F_446190, method, 0, body::F_446190<Set>)                        \
    X(0x4461C0, F_4461c0, method, 0, body::F_4461c0<Set>)                        \
    X(0x4461D0, F_4461d0, method, 0, body::F_4461d0<Set>)                        \
    X(0x4461E0, F_4461e0, method, 4, body::F_4461e0<Set>)                        \
    X(0x446220, F_446220, method, 12, body::F_446220<Set>)                       \
    X(0x4462A0, F_4462a0, method, 4, body::F_4462a0<Set>)                        \
    X(0x446420, F_446420, method, 0, body::F_446420<Set>)                        \
    X(0x4464D0, F_4464d0, method, 4, body::F_4464d0<Set>)                        \
    X(0x4465E0, F_4465e0, plain, 0, body::F_4465e0<Set>)                         \
    X(0x446710, F_446710, method, 20, body::F_446710<Set>)                       \
    X(0x4467A0, F_4467a0, method, 0, body::F_4467a0<Set>)                        \
    X(0x446830, F_446830, method, 0, body::F_446830<Set>)                        \
    X(0x4468A0, F_4468a0, method, 0, body::F_4468a0<Set>)                        \
    X(0x446930, F_446930, method, 0, body::F_446930<Set>)                        \
    X(0x4469F0, F_4469f0, method, 0, body::F_4469f0<Set>)                        \
    X(0x446A20, F_446a20, method, 0, body::F_446a20<Set>)                        \
    X(0x447100, F_447100, method, 0, body::F_447100<Set>)                        \
    X(0x447460, F_447460, method, 8, body::F_447460<Set>)                        \
    X(0x447520, F_447520, method, 4, body::F_447520<Set>)                        \
    X(0x447730, F_447730, plain, 8, body::F_447730<Set>)                         \
    X(0x4485E0, F_4485e0, method, 0, body::F_4485e0<Set>)                        \
    X(0x448730, F_448730, plain, 0, body::F_448730<Set>)                         \
    X(0x4487D0, F_4487d0, plain, 0, body::F_4487d0<Set>)                         \
    X(0x448850, F_448850, plain, 4, body::F_448850<Set>)                         \
    X(0x4488A0, F_4488a0, plain, 0, body::F_4488a0<Set>)                         \
    X(0x448A50, F_448a50, plain, 0, body::F_448a50<Set>)                         \
    X(0x448CE0, F_448ce0, plain, 0, body::F_448ce0<Set>)                         \
    X(0x448DA0, F_448da0, plain, 0, body::F_448da0<Set>)

// The float helpers for tangent and arc tangent, 0x449320 and 0x449330, lie between these two
// lines and are native, because they leave their result in st0, which an eax result cannot carry.
#define VLR_BULK_RENDER_CORE_7(X)                                                \
    X(0x449220, F_449220, plain, 0, body::F_449220<Set>)                         \
    X(0x449340, F_449340, plain, 0, body::F_449340<Set>)

// A plain routine that removes its one argument word. It comes directly after the native float
// helpers 0x449350 to 0x4493A0 and is the one line of the race set-up in this stretch.
#define VLR_BULK_RACE_SETUP_6(X)                                                 \
    X(0x4493B0, F_4493b0, plain, 4, body::F_4493b0<Set>)

// Two plain routines. F_449460 is followed 16 bytes later by the request manager's 0x449470, which
// closes the piece.
#define VLR_BULK_RENDER_CORE_8(X)                                                \
    X(0x4493D0, F_4493d0, plain, 0, body::F_4493d0<Set>)                         \
    X(0x449460, F_449460, plain, 0, body::F_449460<Set>)

// The request manager's first routine, far from its next one at 0x45AF80. Behind it come the angle
// helpers 0x449580 and 0x449860 and the projection 0x449940, native lines whose bodies
// traffic_vector.cpp also calls or holds.
#define VLR_BULK_REQUEST_MANAGER_1(X)                                            \
    X(0x449470, F_449470, plain, 0, body::F_449470<Set>)

// A single line between the native projection 0x449940 and the race set-up's 0x449C40.
#define VLR_BULK_RACE_START_3(X)                                                 \
    X(0x449A60, F_449a60, plain, 0, body::F_449a60<Set>)

// The last piece of the race set-up. The elapsed time 0x449DF0 lies between F_449cd0 and F_449e30
// and is native with its result in st0.
#define VLR_BULK_RACE_SETUP_7(X)                                                 \
    X(0x449C40, F_449c40, plain, 0, body::F_449c40<Set>)                         \
    X(0x449CD0, F_449cd0, plain, 0, body::F_449cd0<Set>)                         \
    X(0x449E30, F_449e30, plain, 0, body::F_449e30<Set>)

// All plain and without stack bytes to remove. 0x44C2C0, between F_44c190 and F_44c670, is not a
// line of the set; traffic_wrappers.h names it among the calls that the network-car filter answers
// itself.
#define VLR_BULK_COURSE_AREA_2(X)                                                \
    X(0x449F80, F_449f80, plain, 0, body::F_449f80<Set>)                         \
    X(0x449FB0, F_449fb0, plain, 0, body::F_449fb0<Set>)                         \
    X(0x44A0F0, F_44a0f0, plain, 0, body::F_44a0f0<Set>)                         \
    X(0x44A630, F_44a630, plain, 0, body::F_44a630<Set>)                         \
    X(0x44B720, F_44b720, plain, 0, body::F_44b720<Set>)                         \
    X(0x44B730, F_44b730, plain, 0, body::F_44b730<Set>)                         \
    X(0x44B780, F_44b780, plain, 0, body::F_44b780<Set>)                         \
    X(0x44B7A0, F_44b7a0, plain, 0, body::F_44b7a0<Set>)                         \
    X(0x44B8D0, F_44b8d0, plain, 0, body::F_44b8d0<Set>)                         \
    X(0x44BC40, F_44bc40, plain, 0, body::F_44bc40<Set>)                         \
    X(0x44BC60, F_44bc60, plain, 0, body::F_44bc60<Set>)                         \
    X(0x44BEB0, F_44beb0, plain, 0, body::F_44beb0<Set>)                         \
    X(0x44BF80, F_44bf80, plain, 0, body::F_44bf80<Set>)                         \
    X(0x44BFF0, F_44bff0, plain, 0, body::F_44bff0<Set>)                         \
    X(0x44C190, F_44c190, plain, 0, body::F_44c190<Set>)                         \
    X(0x44C670, F_44c670, plain, 0, body::F_44c670<Set>)                         \
    X(0x44C910, F_44c910, plain, 0, body::F_44c910<Set>)                         \
    X(0x44C930, F_44c930, plain, 0, body::F_44c930<Set>)                         \
    X(0x44C980, F_44c980, plain, 0, body::F_44c980<Set>)                         \
    X(0x44C9A0, F_44c9a0, plain, 0, body::F_44c9a0<Set>)                         \
    X(0x44C9C0, F_44c9c0, plain, 0, body::F_44c9c0<Set>)                         \
    X(0x44D6C0, F_44d6c0, plain, 0, body::F_44d6c0<Set>)                         \
    X(0x44F7D0, F_44f7d0, plain, 0, body::F_44f7d0<Set>)

// Seven plain routines in a tight group, 0x44F8B0 to 0x44FD20, that interrupt the course area
// between 0x44F7D0 and 0x451840.
#define VLR_BULK_UI_TOOLKIT_8(X)                                                 \
    X(0x44F8B0, F_44f8b0, plain, 0, body::F_44f8b0<Set>)                         \
    X(0x44F920, F_44f920, plain, 0, body::F_44f920<Set>)                         \
    X(0x44F980, F_44f980, plain, 0, body::F_44f980<Set>)                         \
    X(0x44FB20, F_44fb20, plain, 0, body::F_44fb20<Set>)                         \
    X(0x44FB60, F_44fb60, plain, 0, body::F_44fb60<Set>)                         \
    X(0x44FBA0, F_44fba0, plain, 0, body::F_44fba0<Set>)                         \
    X(0x44FD20, F_44fd20, plain, 0, body::F_44fd20<Set>)

// Five plain routines. F_451880 and F_451890 are 16 bytes apart, as short accessors often are, so
// take care that a new line goes between the right two.
#define VLR_BULK_COURSE_AREA_3(X)                                                \
    X(0x451840, F_451840, plain, 0, body::F_451840<Set>)                         \
    X(0x451880, F_451880, plain, 0, body::F_451880<Set>)                         \
    X(0x451890, F_451890, plain, 0, body::F_451890<Set>)                         \
    X(0x451950, F_451950, plain, 0, body::F_451950<Set>)                         \
    X(0x451970, F_451970, plain, 0, body::F_451970<Set>)

// Six plain routines packed into 0x60 bytes. The next two addresses, 0x453300 and 0x453310, belong
// to the race flow and again to the LAN race, which is why two pieces of one line each follow.
#define VLR_BULK_LAN_RACE_1(X)                                                   \
    X(0x453290, F_453290, plain, 0, body::F_453290<Set>)                         \
    X(0x4532A0, F_4532a0, plain, 0, body::F_4532a0<Set>)                         \
    X(0x4532B0, F_4532b0, plain, 0, body::F_4532b0<Set>)                         \
    X(0x4532C0, F_4532c0, plain, 0, body::F_4532c0<Set>)                         \
    X(0x4532D0, F_4532d0, plain, 0, body::F_4532d0<Set>)                         \
    X(0x4532F0, F_4532f0, plain, 0, body::F_4532f0<Set>)

// One routine wedged between the LAN race's 0x4532F0 and 0x453310. Families follow what a routine
// does, not where it lies, and this piece is the price of keeping the list in address order.
#define VLR_BULK_RACE_FLOW_2(X)                                                  \
    X(0x453300, F_453300, plain, 0, body::F_453300<Set>)

// Closes the run that the race flow's 0x453300 interrupted; the LAN race's next routine is
// 0x455010.
#define VLR_BULK_LAN_RACE_2(X)                                                   \
    X(0x453310, F_453310, plain, 0, body::F_453310<Set>)

// One plain routine between the LAN race and the LAN session.
#define VLR_BULK_UI_TOOLKIT_9(X)                                                 \
    X(0x4537B0, F_4537b0, plain, 0, body::F_4537b0<Set>)

// Five method lines that remove between none and two words: F_453eb0 two, F_453c10 and F_453e70
// one, the others none.
#define VLR_BULK_LAN_SESSION_4(X)                                                \
    X(0x453C10, F_453c10, method, 4, body::F_453c10<Set>)                        \
    X(0x453C40, F_453c40, method, 0, body::F_453c40<Set>)                        \
    X(0x453CA0, F_453ca0, method, 0, body::F_453ca0<Set>)                        \
    X(0x453E70, F_453e70, method, 4, body::F_453e70<Set>)                        \
    X(0x453EB0, F_453eb0, method, 8, body::F_453eb0<Set>)

// Four plain routines, 0x4540A0 to 0x454180, none with stack bytes to remove, in the middle of the
// LAN session's method lines.
#define VLR_BULK_NET_SESSION_3(X)                                                \
    X(0x4540A0, F_4540a0, plain, 0, body::F_4540a0<Set>)                         \
    X(0x454100, F_454100, plain, 0, body::F_454100<Set>)                         \
    X(0x454140, F_454140, plain, 0, body::F_454140<Set>)                         \
    X(0x454180, F_454180, plain, 0, body::F_454180<Set>)

// Two method lines. The first removes two words, the second one, so their numbers cannot be
// swapped without moving the guest stack by 4 bytes on each call.
#define VLR_BULK_LAN_SESSION_5(X)                                                \
    X(0x454490, F_454490, method, 8, body::F_454490<Set>)                        \
    X(0x4544F0, F_4544f0, method, 4, body::F_4544f0<Set>)

// A method routine with four argument words to remove, between the LAN session's 0x4544F0 and
// 0x4549F0.
#define VLR_BULK_NET_SESSION_4(X)                                                \
    X(0x454800, F_454800, method, 16, body::F_454800<Set>)

// One plain routine. The LAN session and the network session take turns from here to 0x454BB0, one
// routine at a time, and each change of family makes a new piece.
#define VLR_BULK_LAN_SESSION_6(X)                                                \
    X(0x4549F0, F_4549f0, plain, 0, body::F_4549f0<Set>)

// The suffix 1B does not mean that this comes right after piece 1: by address it belongs behind _4
// (0x454800), and both VLR_BULK_ROUTINES and the family's whole place it there.
#define VLR_BULK_NET_SESSION_1B(X)                                               \
    X(0x454A70, F_454a70, plain, 0, body::F_454a70<Set>)

// Only 0x20 bytes after the network session's 0x454A70. Its place in the LAN session's whole is
// behind _6 (0x4549F0), the piece with the next lower address.
#define VLR_BULK_LAN_SESSION_1B(X)                                               \
    X(0x454A90, F_454a90, plain, 0, body::F_454a90<Set>)

// A single plain routine between the LAN session's 0x454A90 and 0x454BB0.
#define VLR_BULK_NET_SESSION_1C(X)                                               \
    X(0x454B00, F_454b00, plain, 0, body::F_454b00<Set>)

// A method routine with one argument word, and the end of the alternation of the two session
// families; the LAN race has the addresses from 0x455010 on.
#define VLR_BULK_LAN_SESSION_1C(X)                                               \
    X(0x454BB0, F_454bb0, method, 4, body::F_454bb0<Set>)

// Sixteen plain routines that remove nothing, 0x455010 to 0x455A00. Taking their arguments off the
// stack is left to the caller.
#define VLR_BULK_LAN_RACE_3(X)                                                   \
    X(0x455010, F_455010, plain, 0, body::F_455010<Set>)                         \
    X(0x4550F0, F_4550f0, plain, 0, body::F_4550f0<Set>)                         \
    X(0x455130, F_455130, plain, 0, body::F_455130<Set>)                         \
    X(0x455150, F_455150, plain, 0, body::F_455150<Set>)                         \
    X(0x4551C0, F_4551c0, plain, 0, body::F_4551c0<Set>)                         \
    X(0x4551E0, F_4551e0, plain, 0, body::F_4551e0<Set>)                         \
    X(0x455350, F_455350, plain, 0, body::F_455350<Set>)                         \
    X(0x4553A0, F_4553a0, plain, 0, body::F_4553a0<Set>)                         \
    X(0x455420, F_455420, plain, 0, body::F_455420<Set>)                         \
    X(0x455480, F_455480, plain, 0, body::F_455480<Set>)                         \
    X(0x4554E0, F_4554e0, plain, 0, body::F_4554e0<Set>)                         \
    X(0x455530, F_455530, plain, 0, body::F_455530<Set>)                         \
    X(0x455670, F_455670, plain, 0, body::F_455670<Set>)                         \
    X(0x455680, F_455680, plain, 0, body::F_455680<Set>)                         \
    X(0x455940, F_455940, plain, 0, body::F_455940<Set>)                         \
    X(0x455A00, F_455a00, plain, 0, body::F_455a00<Set>)

// One race flow routine inside the LAN race's addresses, between 0x455A00 and 0x455B80.
#define VLR_BULK_RACE_FLOW_3(X)                                                  \
    X(0x455B20, F_455b20, plain, 0, body::F_455b20<Set>)

// Twelve plain routines. F_455d30, F_455d40 and F_455d50 are 16 bytes apart, so a wrong last digit
// but one would name a neighbour and not fail as an unknown address.
#define VLR_BULK_LAN_RACE_4(X)                                                   \
    X(0x455B80, F_455b80, plain, 0, body::F_455b80<Set>)                         \
    X(0x455BA0, F_455ba0, plain, 0, body::F_455ba0<Set>)                         \
    X(0x455BD0, F_455bd0, plain, 0, body::F_455bd0<Set>)                         \
    X(0x455C30, F_455c30, plain, 0, body::F_455c30<Set>)                         \
    X(0x455D30, F_455d30, plain, 0, body::F_455d30<Set>)                         \
    X(0x455D40, F_455d40, plain, 0, body::F_455d40<Set>)                         \
    X(0x455D50, F_455d50, plain, 0, body::F_455d50<Set>)                         \
    X(0x455E70, F_455e70, plain, 0, body::F_455e70<Set>)                         \
    X(0x455EF0, F_455ef0, plain, 0, body::F_455ef0<Set>)                         \
    X(0x456000, F_456000, plain, 0, body::F_456000<Set>)                         \
    X(0x4560A0, F_4560a0, plain, 0, body::F_4560a0<Set>)                         \
    X(0x4561E0, F_4561e0, plain, 0, body::F_4561e0<Set>)

// First of three pieces, and the one whose number agrees with its place. The piece with the next
// higher address, 0x458410, is _3 and not _2.
#define VLR_BULK_COURSE_PLACES_1(X)                                              \
    X(0x456290, F_456290, plain, 0, body::F_456290<Set>)

// The method lines from F_4562c0 to F_456c30 take their stack arguments off themselves where they
// have any, F_4567d0 three words; F_456540 is plain among them. From F_456cb0 on all are plain
// with 0. The LAN car's course progress 0x457480, between F_457410 and F_4575b0, is native: it
// reads the car from edi and answers in st0.
#define VLR_BULK_LAN_RACE_5(X)                                                   \
    X(0x4562C0, F_4562c0, method, 8, body::F_4562c0<Set>)                        \
    X(0x456540, F_456540, plain, 0, body::F_456540<Set>)                         \
    X(0x456560, F_456560, method, 4, body::F_456560<Set>)                        \
    X(0x456670, F_456670, method, 0, body::F_456670<Set>)                        \
    X(0x4566C0, F_4566c0, method, 0, body::F_4566c0<Set>)                        \
    X(0x456790, F_456790, method, 0, body::F_456790<Set>)                        \
    X(0x4567D0, F_4567d0, method, 12, body::F_4567d0<Set>)                       \
    X(0x456820, F_456820, method, 8, body::F_456820<Set>)                        \
    X(0x456A60, F_456a60, method, 0, body::F_456a60<Set>)                        \
    X(0x456AE0, F_456ae0, method, 4, body::F_456ae0<Set>)                        \
    X(0x456B40, F_456b40, method, 0, body::F_456b40<Set>)                        \
    X(0x456C30, F_456c30, method, 0, body::F_456c30<Set>)                        \
    X(0x456CB0, F_456cb0, plain, 0, body::F_456cb0<Set>)                         \
    X(0x456CE0, F_456ce0, plain, 0, body::F_456ce0<Set>)                         \
    X(0x456D90, F_456d90, plain, 0, body::F_456d90<Set>)                         \
    X(0x456DA0, F_456da0, plain, 0, body::F_456da0<Set>)                         \
    X(0x456E00, F_456e00, plain, 0, body::F_456e00<Set>)                         \
    X(0x456E20, F_456e20, plain, 0, body::F_456e20<Set>)                         \
    X(0x456E40, F_456e40, plain, 0, body::F_456e40<Set>)                         \
    X(0x457010, F_457010, plain, 0, body::F_457010<Set>)                         \
    X(0x457210, F_457210, plain, 0, body::F_457210<Set>)                         \
    X(0x457410, F_457410, plain, 0, body::F_457410<Set>)                         \
    X(0x4575B0, F_4575b0, plain, 0, body::F_4575b0<Set>)                         \
    X(0x457600, F_457600, plain, 0, body::F_457600<Set>)                         \
    X(0x457790, F_457790, plain, 0, body::F_457790<Set>)                         \
    X(0x4578D0, F_4578d0, plain, 0, body::F_4578d0<Set>)                         \
    X(0x457940, F_457940, plain, 0, body::F_457940<Set>)                         \
    X(0x4579D0, F_4579d0, plain, 0, body::F_4579d0<Set>)                         \
    X(0x4579E0, F_4579e0, plain, 0, body::F_4579e0<Set>)                         \
    X(0x4579F0, F_4579f0, plain, 0, body::F_4579f0<Set>)                         \
    X(0x457A20, F_457a20, plain, 0, body::F_457a20<Set>)                         \
    X(0x457A30, F_457a30, plain, 0, body::F_457a30<Set>)                         \
    X(0x457A40, F_457a40, plain, 0, body::F_457a40<Set>)                         \
    X(0x457B20, F_457b20, plain, 0, body::F_457b20<Set>)                         \
    X(0x457DB0, F_457db0, plain, 0, body::F_457db0<Set>)

// Numbered _3 but placed before _2 in VLR_BULK_ROUTINES, because 0x458410 and 0x458460 are below
// _2's 0x470210. The order of use decides, not the number or the order of the definitions.
#define VLR_BULK_COURSE_PLACES_3(X)                                              \
    X(0x458410, F_458410, plain, 0, body::F_458410<Set>)                         \
    X(0x458460, F_458460, plain, 0, body::F_458460<Set>)

// Plain lines with bytes to remove: F_458650 and F_4586a0 two words, F_458710 and F_458790 three.
// F_4586f0 between them removes nothing, and so do the routines from F_458810 on.
#define VLR_BULK_LAN_RACE_6(X)                                                   \
    X(0x458650, F_458650, plain, 8, body::F_458650<Set>)                         \
    X(0x4586A0, F_4586a0, plain, 8, body::F_4586a0<Set>)                         \
    X(0x4586F0, F_4586f0, plain, 0, body::F_4586f0<Set>)                         \
    X(0x458710, F_458710, plain, 12, body::F_458710<Set>)                        \
    X(0x458790, F_458790, plain, 12, body::F_458790<Set>)                        \
    X(0x458810, F_458810, plain, 0, body::F_458810<Set>)                         \
    X(0x458A60, F_458a60, plain, 0, body::F_458a60<Set>)                         \
    X(0x458AF0, F_458af0, plain, 0, body::F_458af0<Set>)                         \
    X(0x458B80, F_458b80, plain, 0, body::F_458b80<Set>)                         \
    X(0x458D10, F_458d10, plain, 0, body::F_458d10<Set>)

// Plain and method lines mix; F_459aa0 is the one that removes stack bytes, two words. By address
// it follows 1C, with the LAN race's long stretch in between.
#define VLR_BULK_NET_SESSION_1D(X)                                               \
    X(0x459210, F_459210, plain, 0, body::F_459210<Set>)                         \
    X(0x4593F0, F_4593f0, plain, 0, body::F_4593f0<Set>)                         \
    X(0x459AA0, F_459aa0, method, 8, body::F_459aa0<Set>)                        \
    X(0x459BB0, F_459bb0, method, 0, body::F_459bb0<Set>)                        \
    X(0x459F60, F_459f60, method, 0, body::F_459f60<Set>)                        \
    X(0x45A310, F_45a310, plain, 0, body::F_45a310<Set>)

// Three method lines, 0x45AAA0 to 0x45AB50; the last two remove one word each. The network session
// goes on directly behind them at 0x45ABC0.
#define VLR_BULK_NETLIB_BASE_2(X)                                                \
    X(0x45AAA0, F_45aaa0, method, 0, body::F_45aaa0<Set>)                        \
    X(0x45AAE0, F_45aae0, method, 4, body::F_45aae0<Set>)                        \
    X(0x45AB50, F_45ab50, method, 4, body::F_45ab50<Set>)

// The last piece of the network session: four plain routines up to 0x45AE10, after which the
// request manager starts at 0x45AF80.
#define VLR_BULK_NET_SESSION_1E(X)                                               \
    X(0x45ABC0, F_45abc0, plain, 0, body::F_45abc0<Set>)                         \
    X(0x45AC10, F_45ac10, plain, 0, body::F_45ac10<Set>)                         \
    X(0x45ACB0, F_45acb0, plain, 0, body::F_45acb0<Set>)                         \
    X(0x45AE10, F_45ae10, plain, 0, body::F_45ae10<Set>)

// Thirteen plain routines. A request's thrill result, 0x45DCE0, lies between F_45c990 and F_45df60
// and is native, since it reads its value from edi. Four of the lines, 0x45DF80 to 0x45DFB0, are
// 16 bytes apart.
#define VLR_BULK_REQUEST_MANAGER_2(X)                                            \
    X(0x45AF80, F_45af80, plain, 0, body::F_45af80<Set>)                         \
    X(0x45AF90, F_45af90, plain, 0, body::F_45af90<Set>)                         \
    X(0x45AFA0, F_45afa0, plain, 0, body::F_45afa0<Set>)                         \
    X(0x45B850, F_45b850, plain, 0, body::F_45b850<Set>)                         \
    X(0x45BCC0, F_45bcc0, plain, 0, body::F_45bcc0<Set>)                         \
    X(0x45C990, F_45c990, plain, 0, body::F_45c990<Set>)                         \
    X(0x45DF60, F_45df60, plain, 0, body::F_45df60<Set>)                         \
    X(0x45DF80, F_45df80, plain, 0, body::F_45df80<Set>)                         \
    X(0x45DF90, F_45df90, plain, 0, body::F_45df90<Set>)                         \
    X(0x45DFA0, F_45dfa0, plain, 0, body::F_45dfa0<Set>)                         \
    X(0x45DFB0, F_45dfb0, plain, 0, body::F_45dfb0<Set>)                         \
    X(0x45E000, F_45e000, plain, 0, body::F_45e000<Set>)                         \
    X(0x45E290, F_45e290, plain, 0, body::F_45e290<Set>)

// Two plain routines between the request manager's 0x45E290 and the UI resource's 0x465200.
#define VLR_BULK_COURSE_AREA_4(X)                                                \
    X(0x4633A0, F_4633a0, plain, 0, body::F_4633a0<Set>)                         \
    X(0x4634B0, F_4634b0, plain, 0, body::F_4634b0<Set>)

// The family is one unbroken run of addresses, so its name has no number and it needs no whole
// further down. The scale move 0x465310 and the position move 0x4653C0 lie between F_465290 and
// F_465750 and are native, as is the configure routine 0x465860 behind the last line.
#define VLR_BULK_UI_RESOURCE(X)                                                  \
    X(0x465200, F_465200, method, 4, body::F_465200<Set>)                        \
    X(0x465220, F_465220, method, 12, body::F_465220<Set>)                       \
    X(0x465290, F_465290, method, 4, body::F_465290<Set>)                        \
    X(0x465750, F_465750, method, 4, body::F_465750<Set>)                        \
    X(0x465770, F_465770, method, 4, body::F_465770<Set>)                        \
    X(0x465790, F_465790, method, 0, body::F_465790<Set>)

// Plain up to F_467a50, method from F_468750 on. The name keyboard's native routines fill gaps in
// the second part: 0x468710 before F_468750, then 0x468780, 0x4687C0, 0x468870 and 0x468D70 before
// F_468dc0.
#define VLR_BULK_UI_TOOLKIT_10(X)                                                \
    X(0x465AA0, F_465aa0, method, 0, body::F_465aa0<Set>)                        \
    X(0x465DF0, F_465df0, plain, 0, body::F_465df0<Set>)                         \
    X(0x465F10, F_465f10, plain, 0, body::F_465f10<Set>)                         \
    X(0x465F30, F_465f30, plain, 0, body::F_465f30<Set>)                         \
    X(0x4664B0, F_4664b0, plain, 0, body::F_4664b0<Set>)                         \
    X(0x4665E0, F_4665e0, plain, 0, body::F_4665e0<Set>)                         \
    X(0x466D20, F_466d20, plain, 0, body::F_466d20<Set>)                         \
    X(0x466D60, F_466d60, plain, 0, body::F_466d60<Set>)                         \
    X(0x466DD0, F_466dd0, plain, 0, body::F_466dd0<Set>)                         \
    X(0x467760, F_467760, plain, 0, body::F_467760<Set>)                         \
    X(0x4677B0, F_4677b0, plain, 0, body::F_4677b0<Set>)                         \
    X(0x467A50, F_467a50, plain, 0, body::F_467a50<Set>)                         \
    X(0x468750, F_468750, method, 8, body::F_468750<Set>)                        \
    X(0x468DC0, F_468dc0, method, 0, body::F_468dc0<Set>)                        \
    X(0x468E00, F_468e00, method, 0, body::F_468e00<Set>)                        \
    X(0x468FB0, F_468fb0, method, 0, body::F_468fb0<Set>)                        \
    X(0x4690A0, F_4690a0, method, 0, body::F_4690a0<Set>)                        \
    X(0x4695A0, F_4695a0, method, 4, body::F_4695a0<Set>)

// Five small plain routines, 0x46BB90 to 0x46C090. The request manager's entry stubs start at
// 0x46C1F0.
#define VLR_BULK_TRAFFIC_WORDS_1(X)                                              \
    X(0x46BB90, F_46bb90, plain, 0, body::F_46bb90<Set>)                         \
    X(0x46BBF0, F_46bbf0, plain, 0, body::F_46bbf0<Set>)                         \
    X(0x46BD20, F_46bd20, plain, 0, body::F_46bd20<Set>)                         \
    X(0x46C060, F_46c060, plain, 0, body::F_46c060<Set>)                         \
    X(0x46C090, F_46c090, plain, 0, body::F_46c090<Set>)

// Most of these lie 16 bytes apart from 0x46C1F0 on. F_46c2c0 differs from the other lines: it
// alone removes a word, and giving it 0 like its neighbours would leave its argument on the guest
// stack after each call.
#define VLR_BULK_REQUEST_MANAGER_3(X)                                            \
    X(0x46C1F0, F_46c1f0, plain, 0, body::F_46c1f0<Set>)                         \
    X(0x46C200, F_46c200, plain, 0, body::F_46c200<Set>)                         \
    X(0x46C210, F_46c210, plain, 0, body::F_46c210<Set>)                         \
    X(0x46C230, F_46c230, plain, 0, body::F_46c230<Set>)                         \
    X(0x46C240, F_46c240, plain, 0, body::F_46c240<Set>)                         \
    X(0x46C250, F_46c250, plain, 0, body::F_46c250<Set>)                         \
    X(0x46C260, F_46c260, plain, 0, body::F_46c260<Set>)                         \
    X(0x46C270, F_46c270, plain, 0, body::F_46c270<Set>)                         \
    X(0x46C280, F_46c280, plain, 0, body::F_46c280<Set>)                         \
    X(0x46C2B0, F_46c2b0, plain, 0, body::F_46c2b0<Set>)                         \
    X(0x46C2C0, F_46c2c0, plain, 4, body::F_46c2c0<Set>)                         \
    X(0x46C2D0, F_46c2d0, plain, 0, body::F_46c2d0<Set>)                         \
    X(0x46C2F0, F_46c2f0, plain, 0, body::F_46c2f0<Set>)                         \
    X(0x46C370, F_46c370, plain, 0, body::F_46c370<Set>)                         \
    X(0x46C380, F_46c380, plain, 0, body::F_46c380<Set>)                         \
    X(0x46C440, F_46c440, plain, 0, body::F_46c440<Set>)

// Three plain routines directly behind the request manager's 0x46C440, with one more of that
// family's, 0x46C4C0, after them.
#define VLR_BULK_TRAFFIC_WORDS_2(X)                                              \
    X(0x46C450, F_46c450, plain, 0, body::F_46c450<Set>)                         \
    X(0x46C470, F_46c470, plain, 0, body::F_46c470<Set>)                         \
    X(0x46C490, F_46c490, plain, 0, body::F_46c490<Set>)

// One request manager routine among the traffic words, between 0x46C490 and 0x46C550.
#define VLR_BULK_REQUEST_MANAGER_4(X)                                            \
    X(0x46C4C0, F_46c4c0, plain, 0, body::F_46c4c0<Set>)

// One traffic word routine between the request manager's 0x46C4C0 and the racer table's 0x46C810.
#define VLR_BULK_TRAFFIC_WORDS_3(X)                                              \
    X(0x46C550, F_46c550, plain, 0, body::F_46c550<Set>)

// The racer table's first routine lies apart from its main run, which starts at 0x476550.
#define VLR_BULK_RACERS_1(X)                                                     \
    X(0x46C810, F_46c810, plain, 0, body::F_46c810<Set>)

// Eight plain routines up to 0x46EF00. 0x46E4B0, between F_46d220 and F_46eb80, is no line of the
// set; it is one of the addresses that the network-car filter in traffic_wrappers.h answers.
#define VLR_BULK_TRAFFIC_WORDS_4(X)                                              \
    X(0x46C830, F_46c830, plain, 0, body::F_46c830<Set>)                         \
    X(0x46C8A0, F_46c8a0, plain, 0, body::F_46c8a0<Set>)                         \
    X(0x46CBA0, F_46cba0, plain, 0, body::F_46cba0<Set>)                         \
    X(0x46D110, F_46d110, plain, 0, body::F_46d110<Set>)                         \
    X(0x46D220, F_46d220, plain, 0, body::F_46d220<Set>)                         \
    X(0x46EB80, F_46eb80, plain, 0, body::F_46eb80<Set>)                         \
    X(0x46EEF0, F_46eef0, plain, 0, body::F_46eef0<Set>)                         \
    X(0x46EF00, F_46ef00, plain, 0, body::F_46ef00<Set>)

// Comes last of its family by address, 0x470210, although _3 bears the higher number. Behind it
// lies 0x4704A0, a car event's init callback that the traffic module runs through
// traffic_car_init.
#define VLR_BULK_COURSE_PLACES_2(X)                                              \
    X(0x470210, F_470210, plain, 0, body::F_470210<Set>)

// Four addresses share two bodies: 0x4758C0 and 0x475F60 run remote_car_tick, 0x475E80 and
// 0x475F50 run remote_car_reset. A change to either body therefore changes both of its addresses,
// while each keeps its own name and line so that callers of either address are found.
#define VLR_BULK_LAN_CARS_1(X)                                                   \
    X(0x4758C0, F_4758c0, plain, 0, body::remote_car_tick<Set>)                  \
    X(0x475E80, F_475e80, plain, 0, body::remote_car_reset<Set>)                 \
    X(0x475F50, F_475f50, plain, 0, body::remote_car_reset<Set>)                 \
    X(0x475F60, F_475f60, plain, 0, body::remote_car_tick<Set>)

// The last traffic word routine, alone between the LAN cars' 0x475F60 and the racer table's
// 0x476550.
#define VLR_BULK_TRAFFIC_WORDS_5(X)                                              \
    X(0x476340, F_476340, plain, 0, body::F_476340<Set>)

// All plain. The rival order 0x477510 and advance 0x477C90 lie between F_4774b0 and F_477dc0, and
// the appearance routine 0x47C8A0 and the spawn 0x47D8B0 between F_478ff0 and F_47d950; the
// traffic module has wrappers for all four, and they are not lines here.
#define VLR_BULK_RACERS_2(X)                                                     \
    X(0x476550, F_476550, plain, 0, body::F_476550<Set>)                         \
    X(0x477250, F_477250, plain, 0, body::F_477250<Set>)                         \
    X(0x477290, F_477290, plain, 0, body::F_477290<Set>)                         \
    X(0x477320, F_477320, plain, 0, body::F_477320<Set>)                         \
    X(0x477330, F_477330, plain, 0, body::F_477330<Set>)                         \
    X(0x477350, F_477350, plain, 0, body::F_477350<Set>)                         \
    X(0x4774A0, F_4774a0, plain, 0, body::F_4774a0<Set>)                         \
    X(0x4774B0, F_4774b0, plain, 0, body::F_4774b0<Set>)                         \
    X(0x477DC0, F_477dc0, plain, 0, body::F_477dc0<Set>)                         \
    X(0x477ED0, F_477ed0, plain, 0, body::F_477ed0<Set>)                         \
    X(0x4780D0, F_4780d0, plain, 0, body::F_4780d0<Set>)                         \
    X(0x478FF0, F_478ff0, plain, 0, body::F_478ff0<Set>)                         \
    X(0x47D950, F_47d950, plain, 0, body::F_47d950<Set>)                         \
    X(0x47D970, F_47d970, plain, 0, body::F_47d970<Set>)                         \
    X(0x47DA40, F_47da40, plain, 0, body::F_47da40<Set>)

#define VLR_BULK_COURSE_AREA_5(X)                                                \
    X(0x47EE60, F_47ee60, plain, 0, body::F_47ee60<Set>)                         \
    X(0x47F120, F_47f120, plain, 0, body::F_47f120<Set>)                         \
    X(0x47F1E0, F_47f1e0, plain, 0, body::F_47f1e0<Set>)                         \
    X(0x47FC50, F_47fc50, plain, 0, body::F_47fc50<Set>)                         \
    X(0x47FCC0, F_47fcc0, plain, 0, body::F_47fcc0<Set>)                         \
    X(0x47FD00, F_47fd00, plain, 0, body::F_47fd00<Set>)                         \
    X(0x480990, F_480990, plain, 0, body::F_480990<Set>)

// Method lines up to F_482de0, five of which remove one word; the last line, F_482e70, is plain.
// The course area follows at 0x483EB0, with the camera's timed special views 0x4832F0 between them
// as a native line.
#define VLR_BULK_REQUEST_MANAGER_5(X)                                            \
    X(0x481250, F_481250, method, 4, body::F_481250<Set>)                        \
    X(0x481490, F_481490, method, 0, body::F_481490<Set>)                        \
    X(0x481500, F_481500, method, 0, body::F_481500<Set>)                        \
    X(0x481540, F_481540, method, 0, body::F_481540<Set>)                        \
    X(0x481640, F_481640, method, 4, body::F_481640<Set>)                        \
    X(0x481650, F_481650, method, 4, body::F_481650<Set>)                        \
    X(0x481760, F_481760, method, 0, body::F_481760<Set>)                        \
    X(0x481770, F_481770, method, 0, body::F_481770<Set>)                        \
    X(0x481810, F_481810, method, 0, body::F_481810<Set>)                        \
    X(0x4819C0, F_4819c0, method, 0, body::F_4819c0<Set>)                        \
    X(0x481BC0, F_481bc0, method, 0, body::F_481bc0<Set>)                        \
    X(0x482010, F_482010, method, 0, body::F_482010<Set>)                        \
    X(0x4820B0, F_4820b0, method, 4, body::F_4820b0<Set>)                        \
    X(0x482140, F_482140, method, 0, body::F_482140<Set>)                        \
    X(0x482340, F_482340, method, 0, body::F_482340<Set>)                        \
    X(0x482820, F_482820, method, 0, body::F_482820<Set>)                        \
    X(0x482920, F_482920, method, 0, body::F_482920<Set>)                        \
    X(0x482980, F_482980, method, 0, body::F_482980<Set>)                        \
    X(0x4829D0, F_4829d0, method, 0, body::F_4829d0<Set>)                        \
    X(0x482AF0, F_482af0, method, 4, body::F_482af0<Set>)                        \
    X(0x482B90, F_482b90, method, 4, body::F_482b90<Set>)                        \
    X(0x482CF0, F_482cf0, method, 0, body::F_482cf0<Set>)                        \
    X(0x482DE0, F_482de0, method, 0, body::F_482de0<Set>)                        \
    X(0x482E70, F_482e70, plain, 0, body::F_482e70<Set>)

// The camera's frame matrices 0x484810 and view switch 0x484A40 lie between F_4844b0 and F_484c90.
// They read the camera from esi and the car from edi, so they are native lines, while the nine
// here are plain with nothing to remove.
#define VLR_BULK_COURSE_AREA_6(X)                                                \
    X(0x483EB0, F_483eb0, plain, 0, body::F_483eb0<Set>)                         \
    X(0x483EC0, F_483ec0, plain, 0, body::F_483ec0<Set>)                         \
    X(0x4844B0, F_4844b0, plain, 0, body::F_4844b0<Set>)                         \
    X(0x484C90, F_484c90, plain, 0, body::F_484c90<Set>)                         \
    X(0x485B40, F_485b40, plain, 0, body::F_485b40<Set>)                         \
    X(0x4866C0, F_4866c0, plain, 0, body::F_4866c0<Set>)                         \
    X(0x487300, F_487300, plain, 0, body::F_487300<Set>)                         \
    X(0x487480, F_487480, plain, 0, body::F_487480<Set>)                         \
    X(0x487490, F_487490, plain, 0, body::F_487490<Set>)

// A family of four plain routines in one run, so the name has no number and VLR_BULK_ROUTINES uses
// it directly. It splits the course area between 0x487490 and 0x48B2F0.
#define VLR_BULK_ROBOTS_SHOWN(X)                                                 \
    X(0x487790, F_487790, plain, 0, body::F_487790<Set>)                         \
    X(0x487910, F_487910, plain, 0, body::F_487910<Set>)                         \
    X(0x487920, F_487920, plain, 0, body::F_487920<Set>)                         \
    X(0x488340, F_488340, plain, 0, body::F_488340<Set>)

// Four plain routines. The race set-up's setters for course, car and options, 0x48B130 to
// 0x48B1D0, come just before them and are native lines that remove one word each.
#define VLR_BULK_COURSE_AREA_7(X)                                                \
    X(0x48B2F0, F_48b2f0, plain, 0, body::F_48b2f0<Set>)                         \
    X(0x48B300, F_48b300, plain, 0, body::F_48b300<Set>)                         \
    X(0x48B360, F_48b360, plain, 0, body::F_48b360<Set>)                         \
    X(0x48BD20, F_48bd20, plain, 0, body::F_48bd20<Set>)

// Two toolkit routines, 0x48BD40 and 0x48BDD0, between two pieces of the course area; the first
// follows F_48bd20 after 0x20 bytes.
#define VLR_BULK_UI_TOOLKIT_11(X)                                                \
    X(0x48BD40, F_48bd40, plain, 0, body::F_48bd40<Set>)                         \
    X(0x48BDD0, F_48bdd0, plain, 0, body::F_48bdd0<Set>)

// The last course area routine of the list, cut off from the others by the toolkit's pair before
// it.
#define VLR_BULK_COURSE_AREA_8(X)                                                \
    X(0x48BEA0, F_48bea0, plain, 0, body::F_48bea0<Set>)

// The render core's last line, at 0x48BED0. The vehicle preview's select 0x48C290 follows in the
// address order and is native.
#define VLR_BULK_RENDER_CORE_9(X)                                                \
    X(0x48BED0, F_48bed0, plain, 0, body::F_48bed0<Set>)

// One method routine between the render core's 0x48BED0 and the toolkit's 0x48C520. The library's
// main run starts only at 0x523170.
#define VLR_BULK_NETLIB_BASE_3(X)                                                \
    X(0x48C360, F_48c360, method, 0, body::F_48c360<Set>)

// Every line is a method line. The windows' and choice lists' larger operations lie in the gaps
// and are native: open 0x48D0C0 and fit 0x48CEF0 before F_48d600, initialise 0x48D970 after
// F_48d950, row add and stepping at 0x48DB30, 0x48DC10 and 0x48DC60 before F_48dcc0. F_48ce20
// removes the most here, three words.
#define VLR_BULK_UI_TOOLKIT_12(X)                                                \
    X(0x48C520, F_48c520, method, 0, body::F_48c520<Set>)                        \
    X(0x48CAA0, F_48caa0, method, 0, body::F_48caa0<Set>)                        \
    X(0x48CAC0, F_48cac0, method, 4, body::F_48cac0<Set>)                        \
    X(0x48CAF0, F_48caf0, method, 0, body::F_48caf0<Set>)                        \
    X(0x48CBB0, F_48cbb0, method, 0, body::F_48cbb0<Set>)                        \
    X(0x48CE20, F_48ce20, method, 12, body::F_48ce20<Set>)                       \
    X(0x48CED0, F_48ced0, method, 4, body::F_48ced0<Set>)                        \
    X(0x48D600, F_48d600, method, 0, body::F_48d600<Set>)                        \
    X(0x48D620, F_48d620, method, 0, body::F_48d620<Set>)                        \
    X(0x48D650, F_48d650, method, 0, body::F_48d650<Set>)                        \
    X(0x48D6D0, F_48d6d0, method, 0, body::F_48d6d0<Set>)                        \
    X(0x48D7E0, F_48d7e0, method, 0, body::F_48d7e0<Set>)                        \
    X(0x48D820, F_48d820, method, 4, body::F_48d820<Set>)                        \
    X(0x48D8A0, F_48d8a0, method, 0, body::F_48d8a0<Set>)                        \
    X(0x48D950, F_48d950, method, 4, body::F_48d950<Set>)                        \
    X(0x48DA20, F_48da20, method, 0, body::F_48da20<Set>)                        \
    X(0x48DA80, F_48da80, method, 4, body::F_48da80<Set>)                        \
    X(0x48DAD0, F_48dad0, method, 0, body::F_48dad0<Set>)                        \
    X(0x48DCC0, F_48dcc0, method, 4, body::F_48dcc0<Set>)                        \
    X(0x48DD20, F_48dd20, method, 4, body::F_48dd20<Set>)                        \
    X(0x48DD50, F_48dd50, method, 4, body::F_48dd50<Set>)                        \
    X(0x48E200, F_48e200, method, 0, body::F_48e200<Set>)                        \
    X(0x48E250, F_48e250, method, 4, body::F_48e250<Set>)                        \
    X(0x48E260, F_48e260, method, 8, body::F_48e260<Set>)                        \
    X(0x48E280, F_48e280, method, 8, body::F_48e280<Set>)                        \
    X(0x48E2A0, F_48e2a0, method, 4, body::F_48e2a0<Set>)                        \
    X(0x48E490, F_48e490, method, 0, body::F_48e490<Set>)

// Six method lines. The text widget's position, 0x48E530, lies between F_48e510 and F_48e550 and
// is native; like F_48e510 it removes two words.
#define VLR_BULK_WIDGETS_1(X)                                                    \
    X(0x48E4D0, F_48e4d0, method, 0, body::F_48e4d0<Set>)                        \
    X(0x48E500, F_48e500, method, 0, body::F_48e500<Set>)                        \
    X(0x48E510, F_48e510, method, 8, body::F_48e510<Set>)                        \
    X(0x48E550, F_48e550, method, 4, body::F_48e550<Set>)                        \
    X(0x48E570, F_48e570, method, 4, body::F_48e570<Set>)                        \
    X(0x48E630, F_48e630, method, 0, body::F_48e630<Set>)

// One method routine that removes six argument words, 24 bytes. It parts the widgets' 0x48E630
// from 0x48EE70, with the native line split 0x48EA50 in between.
#define VLR_BULK_UI_TOOLKIT_13(X)                                                \
    X(0x48E6D0, F_48e6d0, method, 24, body::F_48e6d0<Set>)

// The text widget's wrap width, clip rectangle, colour and word 1108, 0x48EED0 to 0x48EF40, fill
// the gap between these two lines and are native. Both lines here remove one word.
#define VLR_BULK_WIDGETS_2(X)                                                    \
    X(0x48EE70, F_48ee70, method, 4, body::F_48ee70<Set>)                        \
    X(0x48EF70, F_48ef70, method, 4, body::F_48ef70<Set>)

// Two method lines that remove nothing, between the widgets' 0x48EF70 and 0x48F2D0.
#define VLR_BULK_UI_TOOLKIT_14(X)                                                \
    X(0x48F040, F_48f040, method, 0, body::F_48f040<Set>)                        \
    X(0x48F0B0, F_48f0b0, method, 0, body::F_48f0b0<Set>)

// The last widget lines. F_48f2d0 and F_48f5d0 remove one word, F_48f4d0 between them none. The
// input action 0x48F5F0 behind them is native.
#define VLR_BULK_WIDGETS_3(X)                                                    \
    X(0x48F2D0, F_48f2d0, method, 4, body::F_48f2d0<Set>)                        \
    X(0x48F4D0, F_48f4d0, method, 0, body::F_48f4d0<Set>)                        \
    X(0x48F5D0, F_48f5d0, method, 4, body::F_48f5d0<Set>)

// Method lines up to F_48f990, then plain ones, then two method lines again at the end. F_48fa00
// is plain and still removes five words, 20 bytes. The prompt text for a board mode, 0x48FB40,
// follows it and is native.
#define VLR_BULK_SESSION_NOTICES_1(X)                                            \
    X(0x48F8E0, F_48f8e0, method, 0, body::F_48f8e0<Set>)                        \
    X(0x48F900, F_48f900, method, 0, body::F_48f900<Set>)                        \
    X(0x48F910, F_48f910, method, 0, body::F_48f910<Set>)                        \
    X(0x48F930, F_48f930, method, 0, body::F_48f930<Set>)                        \
    X(0x48F940, F_48f940, method, 0, body::F_48f940<Set>)                        \
    X(0x48F950, F_48f950, method, 0, body::F_48f950<Set>)                        \
    X(0x48F960, F_48f960, method, 0, body::F_48f960<Set>)                        \
    X(0x48F980, F_48f980, method, 16, body::F_48f980<Set>)                       \
    X(0x48F990, F_48f990, method, 8, body::F_48f990<Set>)                        \
    X(0x48FA00, F_48fa00, plain, 20, body::F_48fa00<Set>)                        \
    X(0x48FC70, F_48fc70, plain, 4, body::F_48fc70<Set>)                         \
    X(0x48FD90, F_48fd90, plain, 0, body::F_48fd90<Set>)                         \
    X(0x48FDF0, F_48fdf0, plain, 0, body::F_48fdf0<Set>)                         \
    X(0x48FEA0, F_48fea0, plain, 4, body::F_48fea0<Set>)                         \
    X(0x48FF00, F_48ff00, plain, 4, body::F_48ff00<Set>)                         \
    X(0x48FF50, F_48ff50, plain, 0, body::F_48ff50<Set>)                         \
    X(0x48FFD0, F_48ffd0, method, 0, body::F_48ffd0<Set>)                        \
    X(0x48FFF0, F_48fff0, method, 0, body::F_48fff0<Set>)

// One method routine with one argument word. In the LAN session's whole it comes after 1C
// (0x454BB0), the next lower address of the family.
#define VLR_BULK_LAN_SESSION_1D(X)                                               \
    X(0x490530, F_490530, method, 4, body::F_490530<Set>)

// Five method lines, of which F_491090 alone removes a word. The race settings record's defaults,
// 0x490F10, come right before the first and are native.
#define VLR_BULK_LAN_SERVICES_1(X)                                               \
    X(0x490F50, F_490f50, method, 0, body::F_490f50<Set>)                        \
    X(0x490FD0, F_490fd0, method, 0, body::F_490fd0<Set>)                        \
    X(0x491090, F_491090, method, 4, body::F_491090<Set>)                        \
    X(0x491280, F_491280, method, 0, body::F_491280<Set>)                        \
    X(0x491370, F_491370, method, 0, body::F_491370<Set>)

// Appending to a packet buffer (0x491900) and sending it (0x491B60) lie between F_491890 and
// F_491ca0 and are native. Of the lines here F_4917a0 removes four words and F_491860 two.
#define VLR_BULK_LAN_SESSION_1E(X)                                               \
    X(0x4917A0, F_4917a0, method, 16, body::F_4917a0<Set>)                       \
    X(0x491860, F_491860, method, 8, body::F_491860<Set>)                        \
    X(0x491890, F_491890, method, 0, body::F_491890<Set>)                        \
    X(0x491CA0, F_491ca0, method, 0, body::F_491ca0<Set>)                        \
    X(0x491CC0, F_491cc0, method, 0, body::F_491cc0<Set>)

// A whole family in one run of eight method lines. F_491e70 removes 28 bytes, seven words,
// F_492410 six and F_491f80 five, so most of the arguments come by the stack and the numbers
// matter for each call.
#define VLR_BULK_PLAYER_LIST(X)                                                  \
    X(0x491E70, F_491e70, method, 28, body::F_491e70<Set>)                       \
    X(0x491F80, F_491f80, method, 20, body::F_491f80<Set>)                       \
    X(0x491FE0, F_491fe0, method, 8, body::F_491fe0<Set>)                        \
    X(0x4920D0, F_4920d0, method, 0, body::F_4920d0<Set>)                        \
    X(0x4920E0, F_4920e0, method, 4, body::F_4920e0<Set>)                        \
    X(0x492280, F_492280, method, 12, body::F_492280<Set>)                       \
    X(0x492410, F_492410, method, 24, body::F_492410<Set>)                       \
    X(0x492520, F_492520, method, 8, body::F_492520<Set>)

// One plain routine between the player list's 0x492520 and the record manager's 0x493C10.
#define VLR_BULK_SESSION_NOTICES_2(X)                                            \
    X(0x492690, F_492690, plain, 0, body::F_492690<Set>)

// The record manager in one run. Its plain lines are not alike: F_493c10 removes six words,
// F_494030 one, F_493dd0 and F_494040 none. The method line F_493de0 removes four.
#define VLR_BULK_RECORD_MANAGER(X)                                               \
    X(0x493C10, F_493c10, plain, 24, body::F_493c10<Set>)                        \
    X(0x493DD0, F_493dd0, plain, 0, body::F_493dd0<Set>)                         \
    X(0x493DE0, F_493de0, method, 16, body::F_493de0<Set>)                       \
    X(0x493E50, F_493e50, method, 0, body::F_493e50<Set>)                        \
    X(0x494010, F_494010, method, 4, body::F_494010<Set>)                        \
    X(0x494030, F_494030, plain, 4, body::F_494030<Set>)                         \
    X(0x494040, F_494040, plain, 0, body::F_494040<Set>)                         \
    X(0x4940B0, F_4940b0, method, 0, body::F_4940b0<Set>)

// The address of a counted array's element, 0x494370, lies between F_4942b0 and F_4943d0 and is
// native. F_494730 is the one plain line; F_494270 is the one that removes a word.
#define VLR_BULK_LAN_SERVICES_2(X)                                               \
    X(0x494270, F_494270, method, 4, body::F_494270<Set>)                        \
    X(0x4942B0, F_4942b0, method, 0, body::F_4942b0<Set>)                        \
    X(0x4943D0, F_4943d0, method, 0, body::F_4943d0<Set>)                        \
    X(0x494410, F_494410, method, 0, body::F_494410<Set>)                        \
    X(0x4944A0, F_4944a0, method, 0, body::F_4944a0<Set>)                        \
    X(0x4946E0, F_4946e0, method, 0, body::F_4946e0<Set>)                        \
    X(0x494730, F_494730, plain, 0, body::F_494730<Set>)

#define VLR_BULK_ARCADE_SCENE_1(X)                                               \
    X(0x495480, F_495480, plain, 0, body::F_495480<Set>)                         \
    X(0x4954A0, F_4954a0, plain, 0, body::F_4954a0<Set>)                         \
    X(0x4954B0, F_4954b0, plain, 0, body::F_4954b0<Set>)                         \
    X(0x495500, F_495500, plain, 0, body::F_495500<Set>)                         \
    X(0x495510, F_495510, plain, 0, body::F_495510<Set>)                         \
    X(0x495520, F_495520, plain, 0, body::F_495520<Set>)                         \
    X(0x495740, F_495740, plain, 0, body::F_495740<Set>)                         \
    X(0x495790, F_495790, plain, 0, body::F_495790<Set>)                         \
    X(0x4957A0, F_4957a0, plain, 0, body::F_4957a0<Set>)                         \
    X(0x495810, F_495810, plain, 0, body::F_495810<Set>)                         \
    X(0x495840, F_495840, plain, 0, body::F_495840<Set>)                         \
    X(0x495990, F_495990, plain, 0, body::F_495990<Set>)                         \
    X(0x496130, F_496130, plain, 0, body::F_496130<Set>)                         \
    X(0x4961B0, F_4961b0, plain, 0, body::F_4961b0<Set>)                         \
    X(0x4961E0, F_4961e0, plain, 0, body::F_4961e0<Set>)                         \
    X(0x496300, F_496300, plain, 0, body::F_496300<Set>)

// One racer table routine in the middle of the arcade scene, 0x20 bytes after its 0x496300.
#define VLR_BULK_RACERS_3(X)                                                     \
    X(0x496320, F_496320, plain, 0, body::F_496320<Set>)

// Three plain routines that continue the arcade scene behind the racer table's 0x496320.
#define VLR_BULK_ARCADE_SCENE_2(X)                                               \
    X(0x496380, F_496380, plain, 0, body::F_496380<Set>)                         \
    X(0x496410, F_496410, plain, 0, body::F_496410<Set>)                         \
    X(0x496460, F_496460, plain, 0, body::F_496460<Set>)

// Two plain routines 16 bytes apart, between the arcade scene's 0x496460 and the race start's
// 0x499C00.
#define VLR_BULK_LAN_RATINGS_2(X)                                                \
    X(0x498400, F_498400, plain, 0, body::F_498400<Set>)                         \
    X(0x498410, F_498410, plain, 0, body::F_498410<Set>)

// Two ranges of VLR_BULK_CODE_DATA belong to this stretch: 0x499D74, between F_499cc0 and
// F_499e80, and 0x49E320, just before F_49e370. The routines read them as data, so they have to be
// listed there as well as the routines here. The crash report sink 0x49A650, between F_49a400 and
// F_49b2a0, is native and reads edx.
#define VLR_BULK_RACE_START_4(X)                                                 \
    X(0x499C00, F_499c00, plain, 0, body::F_499c00<Set>)                         \
    X(0x499CC0, F_499cc0, plain, 0, body::F_499cc0<Set>)                         \
    X(0x499E80, F_499e80, plain, 0, body::F_499e80<Set>)                         \
    X(0x499EB0, F_499eb0, plain, 0, body::F_499eb0<Set>)                         \
    X(0x49A2E0, F_49a2e0, plain, 0, body::F_49a2e0<Set>)                         \
    X(0x49A370, F_49a370, plain, 0, body::F_49a370<Set>)                         \
    X(0x49A400, F_49a400, plain, 0, body::F_49a400<Set>)                         \
    X(0x49B2A0, F_49b2a0, plain, 0, body::F_49b2a0<Set>)                         \
    X(0x49B2B0, F_49b2b0, plain, 0, body::F_49b2b0<Set>)                         \
    X(0x49B450, F_49b450, plain, 0, body::F_49b450<Set>)                         \
    X(0x49C780, F_49c780, plain, 0, body::F_49c780<Set>)                         \
    X(0x49D210, F_49d210, plain, 0, body::F_49d210<Set>)                         \
    X(0x49D2E0, F_49d2e0, plain, 0, body::F_49d2e0<Set>)                         \
    X(0x49D2F0, F_49d2f0, plain, 0, body::F_49d2f0<Set>)                         \
    X(0x49D460, F_49d460, plain, 0, body::F_49d460<Set>)                         \
    X(0x49E370, F_49e370, plain, 0, body::F_49e370<Set>)

// The last session notice routine, alone between the race start's 0x49E370 and the arcade scene's
// 0x49E4F0.
#define VLR_BULK_SESSION_NOTICES_3(X)                                            \
    X(0x49E4D0, F_49e4d0, plain, 0, body::F_49e4d0<Set>)

// Two plain arcade scene routines, 0x20 bytes behind the session notices' 0x49E4D0.
#define VLR_BULK_ARCADE_SCENE_3(X)                                               \
    X(0x49E4F0, F_49e4f0, plain, 0, body::F_49e4f0<Set>)                         \
    X(0x49E6A0, F_49e6a0, plain, 0, body::F_49e6a0<Set>)

// The first six lie 16 bytes apart, 0x49EEE0 to 0x49EF30. All twelve are plain and remove nothing.
#define VLR_BULK_RACE_START_5(X)                                                 \
    X(0x49EEE0, F_49eee0, plain, 0, body::F_49eee0<Set>)                         \
    X(0x49EEF0, F_49eef0, plain, 0, body::F_49eef0<Set>)                         \
    X(0x49EF00, F_49ef00, plain, 0, body::F_49ef00<Set>)                         \
    X(0x49EF10, F_49ef10, plain, 0, body::F_49ef10<Set>)                         \
    X(0x49EF20, F_49ef20, plain, 0, body::F_49ef20<Set>)                         \
    X(0x49EF30, F_49ef30, plain, 0, body::F_49ef30<Set>)                         \
    X(0x49F3A0, F_49f3a0, plain, 0, body::F_49f3a0<Set>)                         \
    X(0x49F510, F_49f510, plain, 0, body::F_49f510<Set>)                         \
    X(0x49F780, F_49f780, plain, 0, body::F_49f780<Set>)                         \
    X(0x49F790, F_49f790, plain, 0, body::F_49f790<Set>)                         \
    X(0x49F800, F_49f800, plain, 0, body::F_49f800<Set>)                         \
    X(0x49F830, F_49f830, plain, 0, body::F_49f830<Set>)

// One plain routine of the LAN cars, 0x30 bytes after the race start's 0x49F830 and far from the
// four remote car lines at 0x4758C0.
#define VLR_BULK_LAN_CARS_2(X)                                                   \
    X(0x49F860, F_49f860, plain, 0, body::F_49f860<Set>)

// The gaps hold native car routines that take the car or its physical work in esi, edi or ebx: the
// display copy 0x4A1140, the camera matrices 0x4A1680, the construction 0x4A5830 and the contact
// matrix 0x4A63C0. The course progress 0x4A6CF0 is there as well; traffic_progress_4a6cf0 is its
// native entry.
#define VLR_BULK_CARS_1(X)                                                       \
    X(0x49FD50, F_49fd50, plain, 0, body::F_49fd50<Set>)                         \
    X(0x49FE00, F_49fe00, plain, 0, body::F_49fe00<Set>)                         \
    X(0x4A0F90, F_4a0f90, plain, 0, body::F_4a0f90<Set>)                         \
    X(0x4A5B90, F_4a5b90, plain, 0, body::F_4a5b90<Set>)                         \
    X(0x4A5C70, F_4a5c70, plain, 0, body::F_4a5c70<Set>)                         \
    X(0x4A5F10, F_4a5f10, plain, 0, body::F_4a5f10<Set>)                         \
    X(0x4A60D0, F_4a60d0, plain, 0, body::F_4a60d0<Set>)                         \
    X(0x4A7440, F_4a7440, plain, 0, body::F_4a7440<Set>)                         \
    X(0x4A75F0, F_4a75f0, plain, 0, body::F_4a75f0<Set>)

// F_4a7690 is a method line, F_4a7b30 a plain one; both remove nothing. The cars' 0x4A7B40 follows
// after 16 bytes.
#define VLR_BULK_RACE_FLOW_4(X)                                                  \
    X(0x4A7690, F_4a7690, method, 0, body::F_4a7690<Set>)                        \
    X(0x4A7B30, F_4a7b30, plain, 0, body::F_4a7b30<Set>)

// One car routine between two of the race flow, 0x4A7B30 and 0x4A7C50.
#define VLR_BULK_CARS_2(X)                                                       \
    X(0x4A7B40, F_4a7b40, plain, 0, body::F_4a7b40<Set>)

// Two plain routines, with car routines on both sides of them.
#define VLR_BULK_RACE_FLOW_5(X)                                                  \
    X(0x4A7C50, F_4a7c50, plain, 0, body::F_4a7c50<Set>)                         \
    X(0x4A7DF0, F_4a7df0, plain, 0, body::F_4a7df0<Set>)

// Three plain car routines, 0x4A8720 to 0x4A8E70. The next address of the set, 0x4AA370, is a race
// event's.
#define VLR_BULK_CARS_3(X)                                                       \
    X(0x4A8720, F_4a8720, plain, 0, body::F_4a8720<Set>)                         \
    X(0x4A8870, F_4a8870, plain, 0, body::F_4a8870<Set>)                         \
    X(0x4A8E70, F_4a8e70, plain, 0, body::F_4a8e70<Set>)

// The first race event routine, far below the family's main run, which starts at 0x5070B0.
#define VLR_BULK_RACE_EVENTS_1(X)                                                \
    X(0x4AA370, F_4aa370, plain, 0, body::F_4aa370<Set>)

// One run, so no number. Body parts that read the car or record from esi or edi are native and lie
// between the lines: 0x4AD4D0 and 0x4AD530 after F_4ad470, 0x4AD7E0 and 0x4AD8F0 after F_4ad720.
// The init callbacks 0x4AD280 and 0x4AD310, between the first two lines, are run by the traffic
// module.
#define VLR_BULK_CAR_DRAWS(X)                                                    \
    X(0x4AD1E0, F_4ad1e0, plain, 0, body::F_4ad1e0<Set>)                         \
    X(0x4AD380, F_4ad380, plain, 0, body::F_4ad380<Set>)                         \
    X(0x4AD410, F_4ad410, plain, 0, body::F_4ad410<Set>)                         \
    X(0x4AD470, F_4ad470, plain, 0, body::F_4ad470<Set>)                         \
    X(0x4AD6C0, F_4ad6c0, plain, 0, body::F_4ad6c0<Set>)                         \
    X(0x4AD720, F_4ad720, plain, 0, body::F_4ad720<Set>)                         \
    X(0x4AD9D0, F_4ad9d0, plain, 0, body::F_4ad9d0<Set>)                         \
    X(0x4ADA30, F_4ada30, plain, 0, body::F_4ada30<Set>)                         \
    X(0x4ADBC0, F_4adbc0, plain, 0, body::F_4adbc0<Set>)                         \
    X(0x4ADD80, F_4add80, plain, 0, body::F_4add80<Set>)                         \
    X(0x4ADF00, F_4adf00, plain, 0, body::F_4adf00<Set>)                         \
    X(0x4AE030, F_4ae030, plain, 0, body::F_4ae030<Set>)                         \
    X(0x4AE070, F_4ae070, plain, 0, body::F_4ae070<Set>)                         \
    X(0x4AE0B0, F_4ae0b0, plain, 0, body::F_4ae0b0<Set>)

// Plain lines first, then four method lines from F_4afe30 on. The runtime timer's value 0x4AF500
// lies 16 bytes before F_4af510 and is native, with its result in st0.
#define VLR_BULK_RACE_ATTACK_1(X)                                                \
    X(0x4AEF20, F_4aef20, plain, 0, body::F_4aef20<Set>)                         \
    X(0x4AF510, F_4af510, plain, 0, body::F_4af510<Set>)                         \
    X(0x4AF540, F_4af540, plain, 0, body::F_4af540<Set>)                         \
    X(0x4AFE30, F_4afe30, method, 0, body::F_4afe30<Set>)                        \
    X(0x4AFE50, F_4afe50, method, 0, body::F_4afe50<Set>)                        \
    X(0x4AFE60, F_4afe60, method, 0, body::F_4afe60<Set>)                        \
    X(0x4AFE70, F_4afe70, method, 0, body::F_4afe70<Set>)

// A single object runtime routine between the race attack's 0x4AFE70 and 0x4AFEC0, and the last
// one of its family.
#define VLR_BULK_OBJECT_RUNTIME_4(X)                                             \
    X(0x4AFEA0, F_4afea0, plain, 0, body::F_4afea0<Set>)

// F_4afee0 and F_4aff00 are method lines, the first with one word to remove; the rest are plain
// with none. 0x4B0330, between F_4b02d0 and F_4b0390, is the traffic module's, run by
// traffic_mark_4b0330.
#define VLR_BULK_RACE_ATTACK_2(X)                                                \
    X(0x4AFEC0, F_4afec0, plain, 0, body::F_4afec0<Set>)                         \
    X(0x4AFEE0, F_4afee0, method, 4, body::F_4afee0<Set>)                        \
    X(0x4AFF00, F_4aff00, method, 0, body::F_4aff00<Set>)                        \
    X(0x4B0040, F_4b0040, plain, 0, body::F_4b0040<Set>)                         \
    X(0x4B00F0, F_4b00f0, plain, 0, body::F_4b00f0<Set>)                         \
    X(0x4B01A0, F_4b01a0, plain, 0, body::F_4b01a0<Set>)                         \
    X(0x4B01E0, F_4b01e0, plain, 0, body::F_4b01e0<Set>)                         \
    X(0x4B02A0, F_4b02a0, plain, 0, body::F_4b02a0<Set>)                         \
    X(0x4B02B0, F_4b02b0, plain, 0, body::F_4b02b0<Set>)                         \
    X(0x4B02D0, F_4b02d0, plain, 0, body::F_4b02d0<Set>)                         \
    X(0x4B0390, F_4b0390, plain, 0, body::F_4b0390<Set>)                         \
    X(0x4B0400, F_4b0400, plain, 0, body::F_4b0400<Set>)                         \
    X(0x4B0410, F_4b0410, plain, 0, body::F_4b0410<Set>)                         \
    X(0x4B0490, F_4b0490, plain, 0, body::F_4b0490<Set>)                         \
    X(0x4B0590, F_4b0590, plain, 0, body::F_4b0590<Set>)                         \
    X(0x4B0790, F_4b0790, plain, 0, body::F_4b0790<Set>)                         \
    X(0x4B07A0, F_4b07a0, plain, 0, body::F_4b07a0<Set>)

// Seven plain routines, 0x4B1880 to 0x4B3E30, that part the race attack from the race start.
#define VLR_BULK_ARCADE_SCENE_4(X)                                               \
    X(0x4B1880, F_4b1880, plain, 0, body::F_4b1880<Set>)                         \
    X(0x4B1B40, F_4b1b40, plain, 0, body::F_4b1b40<Set>)                         \
    X(0x4B1DC0, F_4b1dc0, plain, 0, body::F_4b1dc0<Set>)                         \
    X(0x4B2080, F_4b2080, plain, 0, body::F_4b2080<Set>)                         \
    X(0x4B2150, F_4b2150, plain, 0, body::F_4b2150<Set>)                         \
    X(0x4B2220, F_4b2220, plain, 0, body::F_4b2220<Set>)                         \
    X(0x4B3E30, F_4b3e30, plain, 0, body::F_4b3e30<Set>)

// One race start routine. The demo scene's camera record 0x4B6F40, which takes the camera in esi
// and the car in edi, follows it as a native line.
#define VLR_BULK_RACE_START_6(X)                                                 \
    X(0x4B6E80, F_4b6e80, plain, 0, body::F_4b6e80<Set>)

// One arcade scene routine among those of the race start, 0x4B6E80 before it and 0x4B6FA0 after
// it.
#define VLR_BULK_ARCADE_SCENE_5(X)                                               \
    X(0x4B6F60, F_4b6f60, plain, 0, body::F_4b6f60<Set>)

// Fourteen plain routines, the last of the race start. F_4b7100 to F_4b7140 lie 16 bytes apart.
#define VLR_BULK_RACE_START_7(X)                                                 \
    X(0x4B6FA0, F_4b6fa0, plain, 0, body::F_4b6fa0<Set>)                         \
    X(0x4B7030, F_4b7030, plain, 0, body::F_4b7030<Set>)                         \
    X(0x4B7100, F_4b7100, plain, 0, body::F_4b7100<Set>)                         \
    X(0x4B7110, F_4b7110, plain, 0, body::F_4b7110<Set>)                         \
    X(0x4B7120, F_4b7120, plain, 0, body::F_4b7120<Set>)                         \
    X(0x4B7130, F_4b7130, plain, 0, body::F_4b7130<Set>)                         \
    X(0x4B7140, F_4b7140, plain, 0, body::F_4b7140<Set>)                         \
    X(0x4B7180, F_4b7180, plain, 0, body::F_4b7180<Set>)                         \
    X(0x4B7200, F_4b7200, plain, 0, body::F_4b7200<Set>)                         \
    X(0x4B7360, F_4b7360, plain, 0, body::F_4b7360<Set>)                         \
    X(0x4B7380, F_4b7380, plain, 0, body::F_4b7380<Set>)                         \
    X(0x4B7440, F_4b7440, plain, 0, body::F_4b7440<Set>)                         \
    X(0x4B7450, F_4b7450, plain, 0, body::F_4b7450<Set>)                         \
    X(0x4B7660, F_4b7660, plain, 0, body::F_4b7660<Set>)

// One arcade scene routine between the race start's 0x4B7660 and the race flow's 0x4B7D20.
#define VLR_BULK_ARCADE_SCENE_6(X)                                               \
    X(0x4B7730, F_4b7730, plain, 0, body::F_4b7730<Set>)

// One race flow routine; the arcade scene surrounds it.
#define VLR_BULK_RACE_FLOW_6(X)                                                  \
    X(0x4B7D20, F_4b7d20, plain, 0, body::F_4b7d20<Set>)

// The last arcade scene piece, four plain routines up to 0x4B8A20.
#define VLR_BULK_ARCADE_SCENE_7(X)                                               \
    X(0x4B86B0, F_4b86b0, plain, 0, body::F_4b86b0<Set>)                         \
    X(0x4B8840, F_4b8840, plain, 0, body::F_4b8840<Set>)                         \
    X(0x4B88B0, F_4b88b0, plain, 0, body::F_4b88b0<Set>)                         \
    X(0x4B8A20, F_4b8a20, plain, 0, body::F_4b8a20<Set>)

// Two plain race attack routines, with the race flow's 0x4B99E0 behind them.
#define VLR_BULK_RACE_ATTACK_3(X)                                                \
    X(0x4B8DE0, F_4b8de0, plain, 0, body::F_4b8de0<Set>)                         \
    X(0x4B8EF0, F_4b8ef0, plain, 0, body::F_4b8ef0<Set>)

// The letter marks a further cut: two race attack pieces stand on either side, so this line cannot
// join _6 or _7 without leaving the address order.
#define VLR_BULK_RACE_FLOW_6B(X)                                                 \
    X(0x4B99E0, F_4b99e0, plain, 0, body::F_4b99e0<Set>)

// One race attack routine between the race flow's 0x4B99E0 and the toolkit's 0x4BAB40.
#define VLR_BULK_RACE_ATTACK_3B(X)                                               \
    X(0x4BA790, F_4ba790, plain, 0, body::F_4ba790<Set>)

// One toolkit routine; the family's last line follows only at 0x4F2130.
#define VLR_BULK_UI_TOOLKIT_15(X)                                                \
    X(0x4BAB40, F_4bab40, plain, 0, body::F_4bab40<Set>)

// Six plain routines. The marker over a car, 0x4BBC70, lies between F_4bb300 and F_4bc390 and is
// native, because it reads the car from edi.
#define VLR_BULK_RACE_FLOW_7(X)                                                  \
    X(0x4BB300, F_4bb300, plain, 0, body::F_4bb300<Set>)                         \
    X(0x4BC390, F_4bc390, plain, 0, body::F_4bc390<Set>)                         \
    X(0x4BC5B0, F_4bc5b0, plain, 0, body::F_4bc5b0<Set>)                         \
    X(0x4BC7D0, F_4bc7d0, plain, 0, body::F_4bc7d0<Set>)                         \
    X(0x4BC9C0, F_4bc9c0, plain, 0, body::F_4bc9c0<Set>)                         \
    X(0x4BD9B0, F_4bd9b0, plain, 0, body::F_4bd9b0<Set>)

// One race attack routine between two runs of the race flow, 0x4BD9B0 and 0x4BE0B0.
#define VLR_BULK_RACE_ATTACK_4(X)                                                \
    X(0x4BDAA0, F_4bdaa0, plain, 0, body::F_4bdaa0<Set>)

// Four plain routines, the last of the race flow before the frontend's screens; the family goes on
// at 0x4EF420.
#define VLR_BULK_RACE_FLOW_8(X)                                                  \
    X(0x4BE0B0, F_4be0b0, plain, 0, body::F_4be0b0<Set>)                         \
    X(0x4BE270, F_4be270, plain, 0, body::F_4be270<Set>)                         \
    X(0x4BEA70, F_4bea70, plain, 0, body::F_4bea70<Set>)                         \
    X(0x4BEAD0, F_4bead0, plain, 0, body::F_4bead0<Set>)

// The last routine of the LAN services, and a plain one like the family's 0x494730; the other
// lines of the family are method lines.
#define VLR_BULK_LAN_SERVICES_3(X)                                               \
    X(0x4BFA70, F_4bfa70, plain, 0, body::F_4bfa70<Set>)

// Each scalar_deleting line carries the address of a routine that has its own line above it:
// 0x4C5420 names 0x4C53C0, 0x4C5890 names 0x4C55B0, and so on to 0x4C62E0, which names 0x4C6120.
// These lines remove one word while the routines they name remove none. If a named address were
// mistyped, the line would still compile and only go wrong when it runs.
#define VLR_BULK_FRONTEND_SCREENS_1(X)                                           \
    X(0x4C53C0, F_4c53c0, method, 0, body::F_4c53c0<Set>)                        \
    X(0x4C5420, F_4c5420, method, 4, body::scalar_deleting<Set, 0x4C53C0>)       \
    X(0x4C5450, F_4c5450, method, 0, body::F_4c5450<Set>)                        \
    X(0x4C5530, F_4c5530, method, 0, body::F_4c5530<Set>)                        \
    X(0x4C55B0, F_4c55b0, method, 0, body::F_4c55b0<Set>)                        \
    X(0x4C5890, F_4c5890, method, 4, body::scalar_deleting<Set, 0x4C55B0>)       \
    X(0x4C58B0, F_4c58b0, method, 0, body::F_4c58b0<Set>)                        \
    X(0x4C59E0, F_4c59e0, method, 0, body::F_4c59e0<Set>)                        \
    X(0x4C5BB0, F_4c5bb0, method, 4, body::scalar_deleting<Set, 0x4C59E0>)       \
    X(0x4C5BD0, F_4c5bd0, method, 0, body::F_4c5bd0<Set>)                        \
    X(0x4C5BF0, F_4c5bf0, method, 0, body::F_4c5bf0<Set>)                        \
    X(0x4C5CD0, F_4c5cd0, method, 0, body::F_4c5cd0<Set>)                        \
    X(0x4C5D30, F_4c5d30, method, 0, body::F_4c5d30<Set>)                        \
    X(0x4C5DA0, F_4c5da0, method, 4, body::scalar_deleting<Set, 0x4C5D30>)       \
    X(0x4C5DC0, F_4c5dc0, method, 0, body::F_4c5dc0<Set>)                        \
    X(0x4C5DF0, F_4c5df0, method, 0, body::F_4c5df0<Set>)                        \
    X(0x4C5EF0, F_4c5ef0, method, 0, body::F_4c5ef0<Set>)                        \
    X(0x4C5F50, F_4c5f50, method, 0, body::F_4c5f50<Set>)                        \
    X(0x4C5FC0, F_4c5fc0, method, 4, body::scalar_deleting<Set, 0x4C5F50>)       \
    X(0x4C5FE0, F_4c5fe0, method, 0, body::F_4c5fe0<Set>)                        \
    X(0x4C6050, F_4c6050, method, 0, body::F_4c6050<Set>)                        \
    X(0x4C60B0, F_4c60b0, method, 0, body::F_4c60b0<Set>)                        \
    X(0x4C6120, F_4c6120, method, 0, body::F_4c6120<Set>)                        \
    X(0x4C61A0, F_4c61a0, method, 0, body::F_4c61a0<Set>)                        \
    X(0x4C62E0, F_4c62e0, method, 4, body::scalar_deleting<Set, 0x4C6120>)

// Three constructors share one body, construct_screen, and differ in the record they name:
// kHostList, kHostRoom and kGuestRoom. F_4c74c0 is the one plain line. F_4c7b20 and F_4c8880
// remove two words, the most here. screen_deleting takes 0x4C8B90 as its address, in the manner of
// the frontend's scalar_deleting.
#define VLR_BULK_LAN_LOBBY_1(X)                                                  \
    X(0x4C6300, F_4c6300, method, 0, body::construct_screen<Set, body::netobj::kHostList>) \
    X(0x4C6390, F_4c6390, method, 0, body::F_4c6390<Set>)                        \
    X(0x4C63F0, F_4c63f0, method, 0, body::F_4c63f0<Set>)                        \
    X(0x4C6440, F_4c6440, method, 0, body::F_4c6440<Set>)                        \
    X(0x4C6540, F_4c6540, method, 4, body::F_4c6540<Set>)                        \
    X(0x4C6610, F_4c6610, method, 0, body::F_4c6610<Set>)                        \
    X(0x4C6640, F_4c6640, method, 0, body::F_4c6640<Set>)                        \
    X(0x4C6660, F_4c6660, method, 0, body::F_4c6660<Set>)                        \
    X(0x4C6670, F_4c6670, method, 0, body::F_4c6670<Set>)                        \
    X(0x4C6700, F_4c6700, method, 0, body::F_4c6700<Set>)                        \
    X(0x4C67C0, F_4c67c0, method, 0, body::F_4c67c0<Set>)                        \
    X(0x4C6860, F_4c6860, method, 0, body::F_4c6860<Set>)                        \
    X(0x4C69C0, F_4c69c0, method, 0, body::F_4c69c0<Set>)                        \
    X(0x4C6A90, F_4c6a90, method, 0, body::F_4c6a90<Set>)                        \
    X(0x4C6B40, F_4c6b40, method, 4, body::F_4c6b40<Set>)                        \
    X(0x4C6C90, F_4c6c90, method, 4, body::F_4c6c90<Set>)                        \
    X(0x4C6CB0, F_4c6cb0, method, 0, body::F_4c6cb0<Set>)                        \
    X(0x4C6EF0, F_4c6ef0, method, 0, body::F_4c6ef0<Set>)                        \
    X(0x4C6F90, F_4c6f90, method, 0, body::F_4c6f90<Set>)                        \
    X(0x4C6FB0, F_4c6fb0, method, 0, body::F_4c6fb0<Set>)                        \
    X(0x4C6FD0, F_4c6fd0, method, 0, body::construct_screen<Set, body::netobj::kHostRoom>) \
    X(0x4C70F0, F_4c70f0, method, 0, body::F_4c70f0<Set>)                        \
    X(0x4C7360, F_4c7360, method, 0, body::F_4c7360<Set>)                        \
    X(0x4C73A0, F_4c73a0, method, 0, body::F_4c73a0<Set>)                        \
    X(0x4C73E0, F_4c73e0, method, 0, body::F_4c73e0<Set>)                        \
    X(0x4C7410, F_4c7410, method, 0, body::F_4c7410<Set>)                        \
    X(0x4C74C0, F_4c74c0, plain, 0, body::F_4c74c0<Set>)                         \
    X(0x4C7570, F_4c7570, method, 0, body::F_4c7570<Set>)                        \
    X(0x4C7630, F_4c7630, method, 0, body::F_4c7630<Set>)                        \
    X(0x4C7670, F_4c7670, method, 0, body::F_4c7670<Set>)                        \
    X(0x4C76A0, F_4c76a0, method, 0, body::F_4c76a0<Set>)                        \
    X(0x4C7770, F_4c7770, method, 0, body::F_4c7770<Set>)                        \
    X(0x4C7AB0, F_4c7ab0, method, 0, body::F_4c7ab0<Set>)                        \
    X(0x4C7B20, F_4c7b20, method, 8, body::F_4c7b20<Set>)                        \
    X(0x4C7F30, F_4c7f30, method, 0, body::F_4c7f30<Set>)                        \
    X(0x4C7F90, F_4c7f90, method, 4, body::F_4c7f90<Set>)                        \
    X(0x4C7FB0, F_4c7fb0, method, 0, body::F_4c7fb0<Set>)                        \
    X(0x4C8030, F_4c8030, method, 0, body::construct_screen<Set, body::netobj::kGuestRoom>) \
    X(0x4C8140, F_4c8140, method, 0, body::F_4c8140<Set>)                        \
    X(0x4C8360, F_4c8360, method, 0, body::F_4c8360<Set>)                        \
    X(0x4C85F0, F_4c85f0, method, 0, body::F_4c85f0<Set>)                        \
    X(0x4C8630, F_4c8630, method, 0, body::F_4c8630<Set>)                        \
    X(0x4C8660, F_4c8660, method, 0, body::F_4c8660<Set>)                        \
    X(0x4C8710, F_4c8710, method, 0, body::F_4c8710<Set>)                        \
    X(0x4C87F0, F_4c87f0, method, 0, body::F_4c87f0<Set>)                        \
    X(0x4C8880, F_4c8880, method, 8, body::F_4c8880<Set>)                        \
    X(0x4C8C80, F_4c8c80, method, 0, body::F_4c8c80<Set>)                        \
    X(0x4C8CE0, F_4c8ce0, method, 4, body::screen_deleting<Set, 0x4C8B90>)       \
    X(0x4C8D00, F_4c8d00, method, 0, body::F_4c8d00<Set>)

// F_4c9a30 is the one plain line. Of the scalar_deleting lines, 0x4C8FF0, 0x4CA2E0 and 0x4D2800
// name routines with a line in this piece. The other five name addresses that have no line in the
// list, such as 0x4CAEB0, so a look-up of those in the set finds nothing. F_4d1d50 removes the
// most, five words.
#define VLR_BULK_FRONTEND_SCREENS_1B(X)                                          \
    X(0x4C8E90, F_4c8e90, method, 0, body::F_4c8e90<Set>)                        \
    X(0x4C8FF0, F_4c8ff0, method, 4, body::scalar_deleting<Set, 0x4C8E90>)       \
    X(0x4C99D0, F_4c99d0, method, 0, body::F_4c99d0<Set>)                        \
    X(0x4C9A30, F_4c9a30, plain, 0, body::F_4c9a30<Set>)                         \
    X(0x4C9B40, F_4c9b40, method, 0, body::F_4c9b40<Set>)                        \
    X(0x4CA2E0, F_4ca2e0, method, 4, body::scalar_deleting<Set, 0x4C9B40>)       \
    X(0x4CA300, F_4ca300, method, 0, body::F_4ca300<Set>)                        \
    X(0x4CA400, F_4ca400, method, 12, body::F_4ca400<Set>)                       \
    X(0x4CA5E0, F_4ca5e0, method, 0, body::F_4ca5e0<Set>)                        \
    X(0x4CAE00, F_4cae00, method, 0, body::F_4cae00<Set>)                        \
    X(0x4CB460, F_4cb460, method, 4, body::scalar_deleting<Set, 0x4CAEB0>)       \
    X(0x4CC170, F_4cc170, method, 12, body::F_4cc170<Set>)                       \
    X(0x4CC330, F_4cc330, method, 0, body::F_4cc330<Set>)                        \
    X(0x4CC540, F_4cc540, method, 0, body::F_4cc540<Set>)                        \
    X(0x4CD120, F_4cd120, method, 4, body::scalar_deleting<Set, 0x4CCAF0>)       \
    X(0x4CDD70, F_4cdd70, method, 0, body::F_4cdd70<Set>)                        \
    X(0x4CE210, F_4ce210, method, 4, body::scalar_deleting<Set, 0x4CDEA0>)       \
    X(0x4CE230, F_4ce230, method, 0, body::F_4ce230<Set>)                        \
    X(0x4CE340, F_4ce340, method, 0, body::F_4ce340<Set>)                        \
    X(0x4CE5A0, F_4ce5a0, method, 16, body::F_4ce5a0<Set>)                       \
    X(0x4CE7A0, F_4ce7a0, method, 0, body::F_4ce7a0<Set>)                        \
    X(0x4CECC0, F_4cecc0, method, 4, body::scalar_deleting<Set, 0x4CE830>)       \
    X(0x4CFA70, F_4cfa70, method, 0, body::F_4cfa70<Set>)                        \
    X(0x4D0040, F_4d0040, method, 0, body::F_4d0040<Set>)                        \
    X(0x4D06B0, F_4d06b0, method, 4, body::scalar_deleting<Set, 0x4D00D0>)       \
    X(0x4D1AA0, F_4d1aa0, method, 8, body::F_4d1aa0<Set>)                        \
    X(0x4D1B90, F_4d1b90, method, 0, body::F_4d1b90<Set>)                        \
    X(0x4D1C80, F_4d1c80, method, 0, body::F_4d1c80<Set>)                        \
    X(0x4D1CF0, F_4d1cf0, method, 4, body::F_4d1cf0<Set>)                        \
    X(0x4D1D50, F_4d1d50, method, 20, body::F_4d1d50<Set>)                       \
    X(0x4D1F80, F_4d1f80, method, 0, body::F_4d1f80<Set>)                        \
    X(0x4D2010, F_4d2010, method, 0, body::F_4d2010<Set>)                        \
    X(0x4D2100, F_4d2100, method, 0, body::F_4d2100<Set>)                        \
    X(0x4D2440, F_4d2440, method, 4, body::F_4d2440<Set>)                        \
    X(0x4D2590, F_4d2590, method, 0, body::F_4d2590<Set>)                        \
    X(0x4D2680, F_4d2680, method, 0, body::F_4d2680<Set>)                        \
    X(0x4D2800, F_4d2800, method, 4, body::scalar_deleting<Set, 0x4D2010>)       \
    X(0x4D2820, F_4d2820, method, 0, body::F_4d2820<Set>)

// All method lines. F_4d46e0 removes two words, the others one or none. 0x4D7240 names 0x4D5C10,
// which is a line here; 0x4D5B20 names 0x4D5760, which is not.
#define VLR_BULK_FRONTEND_SCREENS3_1(X)                                          \
    X(0x4D3DD0, F_4d3dd0, method, 0, body::F_4d3dd0<Set>)                        \
    X(0x4D3DE0, F_4d3de0, method, 4, body::F_4d3de0<Set>)                        \
    X(0x4D3E80, F_4d3e80, method, 4, body::F_4d3e80<Set>)                        \
    X(0x4D3EE0, F_4d3ee0, method, 4, body::F_4d3ee0<Set>)                        \
    X(0x4D3F80, F_4d3f80, method, 0, body::F_4d3f80<Set>)                        \
    X(0x4D40C0, F_4d40c0, method, 0, body::F_4d40c0<Set>)                        \
    X(0x4D4110, F_4d4110, method, 0, body::F_4d4110<Set>)                        \
    X(0x4D4140, F_4d4140, method, 0, body::F_4d4140<Set>)                        \
    X(0x4D4180, F_4d4180, method, 0, body::F_4d4180<Set>)                        \
    X(0x4D41D0, F_4d41d0, method, 0, body::F_4d41d0<Set>)                        \
    X(0x4D4200, F_4d4200, method, 4, body::F_4d4200<Set>)                        \
    X(0x4D43F0, F_4d43f0, method, 0, body::F_4d43f0<Set>)                        \
    X(0x4D4430, F_4d4430, method, 0, body::F_4d4430<Set>)                        \
    X(0x4D4630, F_4d4630, method, 0, body::F_4d4630<Set>)                        \
    X(0x4D46E0, F_4d46e0, method, 8, body::F_4d46e0<Set>)                        \
    X(0x4D4840, F_4d4840, method, 0, body::F_4d4840<Set>)                        \
    X(0x4D4C50, F_4d4c50, method, 0, body::F_4d4c50<Set>)                        \
    X(0x4D4E70, F_4d4e70, method, 0, body::F_4d4e70<Set>)                        \
    X(0x4D4FB0, F_4d4fb0, method, 0, body::F_4d4fb0<Set>)                        \
    X(0x4D5060, F_4d5060, method, 0, body::F_4d5060<Set>)                        \
    X(0x4D5130, F_4d5130, method, 0, body::F_4d5130<Set>)                        \
    X(0x4D54E0, F_4d54e0, method, 0, body::F_4d54e0<Set>)                        \
    X(0x4D55E0, F_4d55e0, method, 0, body::F_4d55e0<Set>)                        \
    X(0x4D5690, F_4d5690, method, 0, body::F_4d5690<Set>)                        \
    X(0x4D5B20, F_4d5b20, method, 4, body::scalar_deleting<Set, 0x4D5760>)       \
    X(0x4D5C10, F_4d5c10, method, 0, body::F_4d5c10<Set>)                        \
    X(0x4D5DB0, F_4d5db0, method, 0, body::F_4d5db0<Set>)                        \
    X(0x4D6510, F_4d6510, method, 0, body::F_4d6510<Set>)                        \
    X(0x4D7240, F_4d7240, method, 4, body::scalar_deleting<Set, 0x4D5C10>)

// All method lines. F_4d9230 removes three words and F_4db1e0 two. The two scalar_deleting lines
// name 0x4D8E70 and 0x4D9CB0, neither of which has a line in the list.
#define VLR_BULK_FRONTEND_SCREENS4_1(X)                                          \
    X(0x4D8FC0, F_4d8fc0, method, 0, body::F_4d8fc0<Set>)                        \
    X(0x4D8FF0, F_4d8ff0, method, 0, body::F_4d8ff0<Set>)                        \
    X(0x4D9080, F_4d9080, method, 4, body::scalar_deleting<Set, 0x4D8E70>)       \
    X(0x4D9230, F_4d9230, method, 12, body::F_4d9230<Set>)                       \
    X(0x4D9360, F_4d9360, method, 0, body::F_4d9360<Set>)                        \
    X(0x4DA3D0, F_4da3d0, method, 4, body::scalar_deleting<Set, 0x4D9CB0>)       \
    X(0x4DB1E0, F_4db1e0, method, 8, body::F_4db1e0<Set>)                        \
    X(0x4DB270, F_4db270, method, 0, body::F_4db270<Set>)                        \
    X(0x4DB320, F_4db320, method, 0, body::F_4db320<Set>)                        \
    X(0x4DB3A0, F_4db3a0, method, 4, body::F_4db3a0<Set>)                        \
    X(0x4DB400, F_4db400, method, 0, body::F_4db400<Set>)                        \
    X(0x4DB420, F_4db420, method, 0, body::F_4db420<Set>)                        \
    X(0x4DB450, F_4db450, method, 0, body::F_4db450<Set>)                        \
    X(0x4DB4F0, F_4db4f0, method, 0, body::F_4db4f0<Set>)                        \
    X(0x4DB610, F_4db610, method, 0, body::F_4db610<Set>)                        \
    X(0x4DB740, F_4db740, method, 0, body::F_4db740<Set>)

// Two screens with the same pattern: a construct_screen line (kWait at 0x4DC080, kError at
// 0x4DCC00) and a screen_deleting line that names the routine after the constructor (0x4DC0E0 and
// 0x4DCC60). The selector and result tables at 0x4DCB9C and 0x4DD168 lie among these addresses and
// are listed in VLR_BULK_CODE_DATA. The last line, F_4dd1e0, is named by the next piece.
#define VLR_BULK_LAN_WAIT_1(X)                                                   \
    X(0x4DC080, F_4dc080, method, 0, body::construct_screen<Set, body::netobj::kWait>) \
    X(0x4DC0E0, F_4dc0e0, method, 0, body::F_4dc0e0<Set>)                        \
    X(0x4DC140, F_4dc140, method, 0, body::F_4dc140<Set>)                        \
    X(0x4DC1A0, F_4dc1a0, method, 0, body::F_4dc1a0<Set>)                        \
    X(0x4DCBE0, F_4dcbe0, method, 4, body::screen_deleting<Set, 0x4DC0E0>)       \
    X(0x4DCC00, F_4dcc00, method, 0, body::construct_screen<Set, body::netobj::kError>) \
    X(0x4DCC60, F_4dcc60, method, 0, body::F_4dcc60<Set>)                        \
    X(0x4DCCC0, F_4dccc0, method, 0, body::F_4dccc0<Set>)                        \
    X(0x4DCD60, F_4dcd60, method, 0, body::F_4dcd60<Set>)                        \
    X(0x4DD190, F_4dd190, method, 0, body::F_4dd190<Set>)                        \
    X(0x4DD1B0, F_4dd1b0, method, 0, body::F_4dd1b0<Set>)                        \
    X(0x4DD1C0, F_4dd1c0, method, 4, body::screen_deleting<Set, 0x4DCC60>)       \
    X(0x4DD1E0, F_4dd1e0, method, 0, body::F_4dd1e0<Set>)

// The first line names 0x4DD1E0, which stands at the end of VLR_BULK_LAN_WAIT_1, so the two belong
// together although their families differ. 0x4DDED0 names 0x4DD6C0 in this same piece. Most of the
// others remove one word.
#define VLR_BULK_FRONTEND_SCREENS4_2(X)                                          \
    X(0x4DD480, F_4dd480, method, 4, body::scalar_deleting<Set, 0x4DD1E0>)       \
    X(0x4DD6C0, F_4dd6c0, method, 0, body::F_4dd6c0<Set>)                        \
    X(0x4DD890, F_4dd890, method, 0, body::F_4dd890<Set>)                        \
    X(0x4DD8D0, F_4dd8d0, method, 0, body::F_4dd8d0<Set>)                        \
    X(0x4DD990, F_4dd990, method, 4, body::F_4dd990<Set>)                        \
    X(0x4DDA40, F_4dda40, method, 4, body::F_4dda40<Set>)                        \
    X(0x4DDA90, F_4dda90, method, 4, body::F_4dda90<Set>)                        \
    X(0x4DDAE0, F_4ddae0, method, 4, body::F_4ddae0<Set>)                        \
    X(0x4DDB30, F_4ddb30, method, 0, body::F_4ddb30<Set>)                        \
    X(0x4DDB90, F_4ddb90, method, 4, body::F_4ddb90<Set>)                        \
    X(0x4DDED0, F_4dded0, method, 4, body::scalar_deleting<Set, 0x4DD6C0>)       \
    X(0x4DDEF0, F_4ddef0, method, 4, body::F_4ddef0<Set>)                        \
    X(0x4DE020, F_4de020, method, 4, body::F_4de020<Set>)                        \
    X(0x4DE160, F_4de160, method, 4, body::F_4de160<Set>)

// The overlay's routines from 0x4DE750 on, and at 0x4DE9B0 the scalar_deleting line that names the
// first of them. All are method lines, and the last is the one that removes a word.
#define VLR_BULK_RETIRE_OVERLAY_1(X)                                             \
    X(0x4DE750, F_4de750, method, 0, body::F_4de750<Set>)                        \
    X(0x4DE7B0, F_4de7b0, method, 0, body::F_4de7b0<Set>)                        \
    X(0x4DE860, F_4de860, method, 0, body::F_4de860<Set>)                        \
    X(0x4DE920, F_4de920, method, 0, body::F_4de920<Set>)                        \
    X(0x4DE930, F_4de930, method, 0, body::F_4de930<Set>)                        \
    X(0x4DE9B0, F_4de9b0, method, 4, body::scalar_deleting<Set, 0x4DE750>)

// Seven method lines. 0x4DEBC0 names 0x4DEA40, the second line; nothing else here removes stack
// bytes.
#define VLR_BULK_FRONTEND_SCREENS4_3(X)                                          \
    X(0x4DE9D0, F_4de9d0, method, 0, body::F_4de9d0<Set>)                        \
    X(0x4DEA40, F_4dea40, method, 0, body::F_4dea40<Set>)                        \
    X(0x4DEAB0, F_4deab0, method, 0, body::F_4deab0<Set>)                        \
    X(0x4DEB40, F_4deb40, method, 0, body::F_4deb40<Set>)                        \
    X(0x4DEB60, F_4deb60, method, 0, body::F_4deb60<Set>)                        \
    X(0x4DEBC0, F_4debc0, method, 4, body::scalar_deleting<Set, 0x4DEA40>)       \
    X(0x4DEBE0, F_4debe0, method, 0, body::F_4debe0<Set>)

// Four scalar_deleting lines, each naming a routine of this piece: 0x4DEFC0 names 0x4DECF0,
// 0x4DF8C0 names 0x4DF450, 0x4E0050 names 0x4DFBA0 and 0x4E0950 names 0x4E0720. The named routine
// lies before the line that uses it in each case. No line here removes more than one word.
#define VLR_BULK_FRONTEND_SCREENS5_1(X)                                          \
    X(0x4DECF0, F_4decf0, method, 0, body::F_4decf0<Set>)                        \
    X(0x4DEEA0, F_4deea0, method, 0, body::F_4deea0<Set>)                        \
    X(0x4DEEE0, F_4deee0, method, 0, body::F_4deee0<Set>)                        \
    X(0x4DEF10, F_4def10, method, 0, body::F_4def10<Set>)                        \
    X(0x4DEFC0, F_4defc0, method, 4, body::scalar_deleting<Set, 0x4DECF0>)       \
    X(0x4DEFE0, F_4defe0, method, 0, body::F_4defe0<Set>)                        \
    X(0x4DF450, F_4df450, method, 0, body::F_4df450<Set>)                        \
    X(0x4DF4E0, F_4df4e0, method, 0, body::F_4df4e0<Set>)                        \
    X(0x4DF660, F_4df660, method, 0, body::F_4df660<Set>)                        \
    X(0x4DF6A0, F_4df6a0, method, 0, body::F_4df6a0<Set>)                        \
    X(0x4DF6C0, F_4df6c0, method, 4, body::F_4df6c0<Set>)                        \
    X(0x4DF7B0, F_4df7b0, method, 4, body::F_4df7b0<Set>)                        \
    X(0x4DF820, F_4df820, method, 0, body::F_4df820<Set>)                        \
    X(0x4DF8C0, F_4df8c0, method, 4, body::scalar_deleting<Set, 0x4DF450>)       \
    X(0x4DFA60, F_4dfa60, method, 0, body::F_4dfa60<Set>)                        \
    X(0x4DFAB0, F_4dfab0, method, 0, body::F_4dfab0<Set>)                        \
    X(0x4DFAF0, F_4dfaf0, method, 0, body::F_4dfaf0<Set>)                        \
    X(0x4DFBA0, F_4dfba0, method, 0, body::F_4dfba0<Set>)                        \
    X(0x4DFC30, F_4dfc30, method, 0, body::F_4dfc30<Set>)                        \
    X(0x4DFCF0, F_4dfcf0, method, 0, body::F_4dfcf0<Set>)                        \
    X(0x4DFD10, F_4dfd10, method, 0, body::F_4dfd10<Set>)                        \
    X(0x4DFDE0, F_4dfde0, method, 0, body::F_4dfde0<Set>)                        \
    X(0x4DFE10, F_4dfe10, method, 0, body::F_4dfe10<Set>)                        \
    X(0x4DFE40, F_4dfe40, method, 0, body::F_4dfe40<Set>)                        \
    X(0x4DFE80, F_4dfe80, method, 0, body::F_4dfe80<Set>)                        \
    X(0x4DFEC0, F_4dfec0, method, 0, body::F_4dfec0<Set>)                        \
    X(0x4E0050, F_4e0050, method, 4, body::scalar_deleting<Set, 0x4DFBA0>)       \
    X(0x4E0070, F_4e0070, method, 0, body::F_4e0070<Set>)                        \
    X(0x4E00A0, F_4e00a0, method, 4, body::F_4e00a0<Set>)                        \
    X(0x4E0170, F_4e0170, method, 0, body::F_4e0170<Set>)                        \
    X(0x4E03A0, F_4e03a0, method, 0, body::F_4e03a0<Set>)                        \
    X(0x4E0600, F_4e0600, method, 0, body::F_4e0600<Set>)                        \
    X(0x4E0680, F_4e0680, method, 0, body::F_4e0680<Set>)                        \
    X(0x4E0720, F_4e0720, method, 0, body::F_4e0720<Set>)                        \
    X(0x4E07A0, F_4e07a0, method, 0, body::F_4e07a0<Set>)                        \
    X(0x4E0920, F_4e0920, method, 0, body::F_4e0920<Set>)                        \
    X(0x4E0950, F_4e0950, method, 4, body::scalar_deleting<Set, 0x4E0720>)       \
    X(0x4E0970, F_4e0970, method, 0, body::F_4e0970<Set>)

// F_4e0a40 is plain, the rest are method lines. The last, 0x4E2950, names 0x4E2000, which has no
// line of its own.
#define VLR_BULK_FRONTEND_SCREENS4_4(X)                                          \
    X(0x4E0A40, F_4e0a40, plain, 0, body::F_4e0a40<Set>)                         \
    X(0x4E0B90, F_4e0b90, method, 0, body::F_4e0b90<Set>)                        \
    X(0x4E1230, F_4e1230, method, 0, body::F_4e1230<Set>)                        \
    X(0x4E1260, F_4e1260, method, 0, body::F_4e1260<Set>)                        \
    X(0x4E1BB0, F_4e1bb0, method, 4, body::F_4e1bb0<Set>)                        \
    X(0x4E2950, F_4e2950, method, 4, body::scalar_deleting<Set, 0x4E2000>)

// Method lines throughout. The two scalar_deleting lines, 0x4E3BA0 and 0x4E4D40, name 0x4E33A0 and
// 0x4E4430 of this piece and remove one word, as do F_4e3a00 and F_4e4b50; the others remove none.
#define VLR_BULK_FRONTEND_SCREENS6_1(X)                                          \
    X(0x4E32A0, F_4e32a0, method, 0, body::F_4e32a0<Set>)                        \
    X(0x4E3320, F_4e3320, method, 0, body::F_4e3320<Set>)                        \
    X(0x4E33A0, F_4e33a0, method, 0, body::F_4e33a0<Set>)                        \
    X(0x4E3460, F_4e3460, method, 0, body::F_4e3460<Set>)                        \
    X(0x4E34E0, F_4e34e0, method, 0, body::F_4e34e0<Set>)                        \
    X(0x4E3610, F_4e3610, method, 0, body::F_4e3610<Set>)                        \
    X(0x4E36F0, F_4e36f0, method, 0, body::F_4e36f0<Set>)                        \
    X(0x4E3760, F_4e3760, method, 0, body::F_4e3760<Set>)                        \
    X(0x4E37A0, F_4e37a0, method, 0, body::F_4e37a0<Set>)                        \
    X(0x4E3870, F_4e3870, method, 0, body::F_4e3870<Set>)                        \
    X(0x4E3930, F_4e3930, method, 0, body::F_4e3930<Set>)                        \
    X(0x4E3A00, F_4e3a00, method, 4, body::F_4e3a00<Set>)                        \
    X(0x4E3AC0, F_4e3ac0, method, 0, body::F_4e3ac0<Set>)                        \
    X(0x4E3BA0, F_4e3ba0, method, 4, body::scalar_deleting<Set, 0x4E33A0>)       \
    X(0x4E3BC0, F_4e3bc0, method, 0, body::F_4e3bc0<Set>)                        \
    X(0x4E3D80, F_4e3d80, method, 0, body::F_4e3d80<Set>)                        \
    X(0x4E3DE0, F_4e3de0, method, 0, body::F_4e3de0<Set>)                        \
    X(0x4E3E70, F_4e3e70, method, 0, body::F_4e3e70<Set>)                        \
    X(0x4E4060, F_4e4060, method, 0, body::F_4e4060<Set>)                        \
    X(0x4E4100, F_4e4100, method, 0, body::F_4e4100<Set>)                        \
    X(0x4E4150, F_4e4150, method, 0, body::F_4e4150<Set>)                        \
    X(0x4E4330, F_4e4330, method, 0, body::F_4e4330<Set>)                        \
    X(0x4E43B0, F_4e43b0, method, 0, body::F_4e43b0<Set>)                        \
    X(0x4E4430, F_4e4430, method, 0, body::F_4e4430<Set>)                        \
    X(0x4E44F0, F_4e44f0, method, 0, body::F_4e44f0<Set>)                        \
    X(0x4E4700, F_4e4700, method, 0, body::F_4e4700<Set>)                        \
    X(0x4E4730, F_4e4730, method, 0, body::F_4e4730<Set>)                        \
    X(0x4E4770, F_4e4770, method, 0, body::F_4e4770<Set>)                        \
    X(0x4E48A0, F_4e48a0, method, 0, body::F_4e48a0<Set>)                        \
    X(0x4E4970, F_4e4970, method, 0, body::F_4e4970<Set>)                        \
    X(0x4E4A70, F_4e4a70, method, 0, body::F_4e4a70<Set>)                        \
    X(0x4E4B50, F_4e4b50, method, 4, body::F_4e4b50<Set>)                        \
    X(0x4E4C60, F_4e4c60, method, 0, body::F_4e4c60<Set>)                        \
    X(0x4E4D40, F_4e4d40, method, 4, body::scalar_deleting<Set, 0x4E4430>)       \
    X(0x4E4D60, F_4e4d60, method, 0, body::F_4e4d60<Set>)                        \
    X(0x4E4F00, F_4e4f00, method, 0, body::F_4e4f00<Set>)                        \
    X(0x4E4F80, F_4e4f80, method, 0, body::F_4e4f80<Set>)                        \
    X(0x4E52E0, F_4e52e0, method, 0, body::F_4e52e0<Set>)                        \
    X(0x4E5330, F_4e5330, method, 0, body::F_4e5330<Set>)

// Two scalar_deleting lines, 0x4E5700 for 0x4E5640 and 0x4E5AF0 for 0x4E5790, are the ones here
// that remove a word. By address the piece follows the sixth group's first run, although its own
// group number is lower.
#define VLR_BULK_FRONTEND_SCREENS5_1B(X)                                         \
    X(0x4E5590, F_4e5590, method, 0, body::F_4e5590<Set>)                        \
    X(0x4E5640, F_4e5640, method, 0, body::F_4e5640<Set>)                        \
    X(0x4E5700, F_4e5700, method, 4, body::scalar_deleting<Set, 0x4E5640>)       \
    X(0x4E5720, F_4e5720, method, 0, body::F_4e5720<Set>)                        \
    X(0x4E5790, F_4e5790, method, 0, body::F_4e5790<Set>)                        \
    X(0x4E5800, F_4e5800, method, 0, body::F_4e5800<Set>)                        \
    X(0x4E58D0, F_4e58d0, method, 0, body::F_4e58d0<Set>)                        \
    X(0x4E5A90, F_4e5a90, method, 0, body::F_4e5a90<Set>)                        \
    X(0x4E5AD0, F_4e5ad0, method, 0, body::F_4e5ad0<Set>)                        \
    X(0x4E5AF0, F_4e5af0, method, 4, body::scalar_deleting<Set, 0x4E5790>)

// A single plain routine 0x20 bytes after 0x4E5AF0 and 16 bytes before 0x4E5B20, both of which
// belong to the fifth group of frontend screens.
#define VLR_BULK_FRONTEND_SCREENS6_1B(X)                                         \
    X(0x4E5B10, F_4e5b10, plain, 0, body::F_4e5b10<Set>)

// 0x4E5E20 names 0x4E5BD0 and 0x4E6200 names 0x4E6160, both in this piece. F_4e5db0 removes a word
// as well. The network set-up's constructor follows 0x20 bytes after the last line.
#define VLR_BULK_FRONTEND_SCREENS5_1C(X)                                         \
    X(0x4E5B20, F_4e5b20, method, 0, body::F_4e5b20<Set>)                        \
    X(0x4E5BD0, F_4e5bd0, method, 0, body::F_4e5bd0<Set>)                        \
    X(0x4E5C70, F_4e5c70, method, 0, body::F_4e5c70<Set>)                        \
    X(0x4E5D50, F_4e5d50, method, 0, body::F_4e5d50<Set>)                        \
    X(0x4E5D70, F_4e5d70, method, 0, body::F_4e5d70<Set>)                        \
    X(0x4E5DB0, F_4e5db0, method, 4, body::F_4e5db0<Set>)                        \
    X(0x4E5E20, F_4e5e20, method, 4, body::scalar_deleting<Set, 0x4E5BD0>)       \
    X(0x4E5E40, F_4e5e40, method, 0, body::F_4e5e40<Set>)                        \
    X(0x4E60C0, F_4e60c0, method, 0, body::F_4e60c0<Set>)                        \
    X(0x4E6160, F_4e6160, method, 0, body::F_4e6160<Set>)                        \
    X(0x4E6200, F_4e6200, method, 4, body::scalar_deleting<Set, 0x4E6160>)

// Opens with the constructor of kGameSetup through the shared construct_screen body. F_4e6720 and
// F_4e6810 remove one word; the other lines take nothing off the stack.
#define VLR_BULK_NET_SETUP_1(X)                                                  \
    X(0x4E6220, F_4e6220, method, 0, body::construct_screen<Set, body::netobj::kGameSetup>) \
    X(0x4E62F0, F_4e62f0, method, 0, body::F_4e62f0<Set>)                        \
    X(0x4E63A0, F_4e63a0, method, 0, body::F_4e63a0<Set>)                        \
    X(0x4E63D0, F_4e63d0, method, 0, body::F_4e63d0<Set>)                        \
    X(0x4E6410, F_4e6410, method, 0, body::F_4e6410<Set>)                        \
    X(0x4E6620, F_4e6620, method, 0, body::F_4e6620<Set>)                        \
    X(0x4E6720, F_4e6720, method, 4, body::F_4e6720<Set>)                        \
    X(0x4E6810, F_4e6810, method, 4, body::F_4e6810<Set>)                        \
    X(0x4E6830, F_4e6830, method, 0, body::F_4e6830<Set>)                        \
    X(0x4E68B0, F_4e68b0, method, 0, body::F_4e68b0<Set>)                        \
    X(0x4E6C80, F_4e6c80, method, 0, body::F_4e6c80<Set>)                        \
    X(0x4E6E60, F_4e6e60, method, 0, body::F_4e6e60<Set>)                        \
    X(0x4E7130, F_4e7130, method, 0, body::F_4e7130<Set>)                        \
    X(0x4E71F0, F_4e71f0, method, 0, body::F_4e71f0<Set>)

// Three screens, each opened by a construct_screen line: kTextPage66, kTextPage30 and kMenuScreen.
// The first two have a screen_deleting line that names the routine right after their constructor,
// 0x4E7680 and 0x4E7B00. The 0x130 bytes at 0x4E7920 in VLR_BULK_CODE_DATA start between F_4e7800
// and F_4e7970 and reach to 0x4E7A50, past the start of F_4e7980.
#define VLR_BULK_NET_LISTS_1(X)                                                  \
    X(0x4E7600, F_4e7600, method, 0, body::construct_screen<Set, body::netobj::kTextPage66>) \
    X(0x4E7680, F_4e7680, method, 0, body::F_4e7680<Set>)                        \
    X(0x4E76F0, F_4e76f0, method, 0, body::F_4e76f0<Set>)                        \
    X(0x4E7800, F_4e7800, method, 0, body::F_4e7800<Set>)                        \
    X(0x4E7970, F_4e7970, method, 0, body::F_4e7970<Set>)                        \
    X(0x4E7980, F_4e7980, method, 0, body::F_4e7980<Set>)                        \
    X(0x4E7A60, F_4e7a60, method, 4, body::screen_deleting<Set, 0x4E7680>)       \
    X(0x4E7A80, F_4e7a80, method, 0, body::F_4e7a80<Set>)                        \
    X(0x4E7A90, F_4e7a90, method, 0, body::construct_screen<Set, body::netobj::kTextPage30>) \
    X(0x4E7B00, F_4e7b00, method, 0, body::F_4e7b00<Set>)                        \
    X(0x4E7B60, F_4e7b60, method, 0, body::F_4e7b60<Set>)                        \
    X(0x4E7BF0, F_4e7bf0, method, 0, body::F_4e7bf0<Set>)                        \
    X(0x4E7D30, F_4e7d30, method, 4, body::screen_deleting<Set, 0x4E7B00>)       \
    X(0x4E7D50, F_4e7d50, method, 0, body::F_4e7d50<Set>)                        \
    X(0x4E7D60, F_4e7d60, method, 0, body::construct_screen<Set, body::netobj::kMenuScreen>) \
    X(0x4E7DC0, F_4e7dc0, method, 0, body::F_4e7dc0<Set>)                        \
    X(0x4E7EF0, F_4e7ef0, method, 0, body::F_4e7ef0<Set>)                        \
    X(0x4E8040, F_4e8040, method, 0, body::F_4e8040<Set>)                        \
    X(0x4E8070, F_4e8070, method, 0, body::F_4e8070<Set>)                        \
    X(0x4E8090, F_4e8090, method, 0, body::F_4e8090<Set>)                        \
    X(0x4E8110, F_4e8110, method, 4, body::F_4e8110<Set>)

// One plain request manager routine inside the frontend's addresses.
#define VLR_BULK_REQUEST_MANAGER_6(X)                                            \
    X(0x4E8230, F_4e8230, plain, 0, body::F_4e8230<Set>)

// Two scalar_deleting lines, each naming an earlier line: 0x4E8F60 names 0x4E8A80 and 0x4E9DC0
// names 0x4E9C60. F_4e8f80 is the line in between that belongs to neither.
#define VLR_BULK_FRONTEND_SCREENS3_2(X)                                          \
    X(0x4E8A80, F_4e8a80, method, 0, body::F_4e8a80<Set>)                        \
    X(0x4E8F60, F_4e8f60, method, 4, body::scalar_deleting<Set, 0x4E8A80>)       \
    X(0x4E8F80, F_4e8f80, method, 0, body::F_4e8f80<Set>)                        \
    X(0x4E9C60, F_4e9c60, method, 0, body::F_4e9c60<Set>)                        \
    X(0x4E9DC0, F_4e9dc0, method, 4, body::scalar_deleting<Set, 0x4E9C60>)

// F_4e9de0 is a method line with two words to remove, F_4e9fd0 a plain one with none. They lie
// between two pieces of the third screens group.
#define VLR_BULK_REQUEST_MANAGER_6B(X)                                           \
    X(0x4E9DE0, F_4e9de0, method, 8, body::F_4e9de0<Set>)                        \
    X(0x4E9FD0, F_4e9fd0, plain, 0, body::F_4e9fd0<Set>)

// The first two lines are plain, the others method lines. 0x4EB0E0 names 0x4EAF70, the line before
// it.
#define VLR_BULK_FRONTEND_SCREENS3_3(X)                                          \
    X(0x4EA030, F_4ea030, plain, 0, body::F_4ea030<Set>)                         \
    X(0x4EA070, F_4ea070, plain, 0, body::F_4ea070<Set>)                         \
    X(0x4EA210, F_4ea210, method, 0, body::F_4ea210<Set>)                        \
    X(0x4EA330, F_4ea330, method, 0, body::F_4ea330<Set>)                        \
    X(0x4EA3C0, F_4ea3c0, method, 0, body::F_4ea3c0<Set>)                        \
    X(0x4EA610, F_4ea610, method, 0, body::F_4ea610<Set>)                        \
    X(0x4EAEB0, F_4eaeb0, method, 0, body::F_4eaeb0<Set>)                        \
    X(0x4EAF70, F_4eaf70, method, 0, body::F_4eaf70<Set>)                        \
    X(0x4EB0E0, F_4eb0e0, method, 4, body::scalar_deleting<Set, 0x4EAF70>)

// Shared bodies carry most of the dialogs, with the dialog's number as template argument: 65 and
// 70 to 74. dialog_control also takes the routine it goes to: 0x4EBAF0 (return_screen 8) for 70
// and 73, 0x4EB6A0 (return_screen 6) for 71. race_choice_display and race_choice_control serve two
// addresses each, and step_row differs by one address. A number changed in one line affects that
// dialog alone; a change to the body affects them all.
#define VLR_BULK_NET_SETUP_2(X)                                                  \
    X(0x4EB100, F_4eb100, method, 0, body::construct_screen<Set, body::netobj::kMenuDialog>) \
    X(0x4EB160, F_4eb160, method, 0, body::F_4eb160<Set>)                        \
    X(0x4EB1C0, F_4eb1c0, method, 4, body::F_4eb1c0<Set>)                        \
    X(0x4EB1E0, F_4eb1e0, method, 0, body::dialog_init<Set, 65>)                 \
    X(0x4EB270, F_4eb270, method, 0, body::F_4eb270<Set>)                        \
    X(0x4EB290, F_4eb290, method, 0, body::F_4eb290<Set>)                        \
    X(0x4EB2C0, F_4eb2c0, method, 4, body::screen_deleting<Set, 0x4EB160>)       \
    X(0x4EB2E0, F_4eb2e0, method, 0, body::construct_screen<Set, body::netobj::kDialog70>) \
    X(0x4EB300, F_4eb300, method, 0, body::dialog_end<Set, 70>)                  \
    X(0x4EB310, F_4eb310, method, 0, body::dialog_init<Set, 70>)                 \
    X(0x4EB3F0, F_4eb3f0, method, 4, body::screen_deleting<Set, 0x4EB300>)       \
    X(0x4EB410, F_4eb410, method, 0, body::dialog_control<Set, 70, 0x4EBAF0>)    \
    X(0x4EB5B0, F_4eb5b0, method, 0, body::construct_screen<Set, body::netobj::kDialog71>) \
    X(0x4EB5D0, F_4eb5d0, method, 0, body::dialog_end<Set, 71>)                  \
    X(0x4EB5E0, F_4eb5e0, method, 0, body::dialog_init<Set, 71>)                 \
    X(0x4EB6A0, F_4eb6a0, method, 0, body::return_screen<Set, 6>)                \
    X(0x4EB710, F_4eb710, method, 4, body::screen_deleting<Set, 0x4EB5D0>)       \
    X(0x4EB730, F_4eb730, method, 0, body::dialog_control<Set, 71, 0x4EB6A0>)    \
    X(0x4EB8D0, F_4eb8d0, method, 0, body::construct_screen<Set, body::netobj::kDialog72>) \
    X(0x4EB8F0, F_4eb8f0, method, 0, body::dialog_end<Set, 72>)                  \
    X(0x4EB900, F_4eb900, method, 4, body::F_4eb900<Set>)                        \
    X(0x4EB910, F_4eb910, method, 0, body::dialog_init<Set, 72>)                 \
    X(0x4EB9C0, F_4eb9c0, method, 4, body::screen_deleting<Set, 0x4EB8F0>)       \
    X(0x4EB9E0, F_4eb9e0, method, 0, body::construct_screen<Set, body::netobj::kDialog73>) \
    X(0x4EBA00, F_4eba00, method, 0, body::dialog_end<Set, 73>)                  \
    X(0x4EBA10, F_4eba10, method, 0, body::dialog_init<Set, 73>)                 \
    X(0x4EBAF0, F_4ebaf0, method, 0, body::return_screen<Set, 8>)                \
    X(0x4EBB50, F_4ebb50, method, 4, body::screen_deleting<Set, 0x4EBA00>)       \
    X(0x4EBB70, F_4ebb70, method, 0, body::dialog_control<Set, 73, 0x4EBAF0>)    \
    X(0x4EBD10, F_4ebd10, method, 0, body::construct_screen<Set, body::netobj::kDialog74>) \
    X(0x4EBD30, F_4ebd30, method, 0, body::dialog_end<Set, 74>)                  \
    X(0x4EBD40, F_4ebd40, method, 4, body::F_4ebd40<Set>)                        \
    X(0x4EBD50, F_4ebd50, method, 0, body::dialog_init<Set, 74>)                 \
    X(0x4EBE40, F_4ebe40, method, 4, body::screen_deleting<Set, 0x4EBD30>)       \
    X(0x4EBE60, F_4ebe60, method, 0, body::F_4ebe60<Set>)                        \
    X(0x4EBF90, F_4ebf90, method, 4, body::F_4ebf90<Set>)                        \
    X(0x4EC220, F_4ec220, method, 20, body::F_4ec220<Set>)                       \
    X(0x4EC290, F_4ec290, method, 0, body::F_4ec290<Set>)                        \
    X(0x4EC2D0, F_4ec2d0, method, 4, body::F_4ec2d0<Set>)                        \
    X(0x4EC470, F_4ec470, method, 0, body::F_4ec470<Set>)                        \
    X(0x4EC5B0, F_4ec5b0, method, 0, body::F_4ec5b0<Set>)                        \
    X(0x4EC650, F_4ec650, method, 0, body::race_choice_display<Set>)             \
    X(0x4EC850, F_4ec850, method, 0, body::step_row<Set, 0x446010>)              \
    X(0x4EC930, F_4ec930, method, 0, body::step_row<Set, 0x446050>)              \
    X(0x4ECA10, F_4eca10, method, 0, body::F_4eca10<Set>)                        \
    X(0x4ECAF0, F_4ecaf0, method, 0, body::race_choice_display<Set>)             \
    X(0x4ECB00, F_4ecb00, method, 0, body::race_choice_control<Set>)             \
    X(0x4ECB90, F_4ecb90, method, 0, body::F_4ecb90<Set>)                        \
    X(0x4ECD20, F_4ecd20, method, 0, body::race_choice_control<Set>)             \
    X(0x4ECD30, F_4ecd30, method, 0, body::F_4ecd30<Set>)                        \
    X(0x4ECF90, F_4ecf90, method, 0, body::F_4ecf90<Set>)                        \
    X(0x4ED020, F_4ed020, method, 0, body::F_4ed020<Set>)                        \
    X(0x4ED080, F_4ed080, method, 4, body::F_4ed080<Set>)

// One method routine with one argument word, between two pieces of the network set-up.
#define VLR_BULK_FRONTEND_SCREENS6_2(X)                                          \
    X(0x4ED0D0, F_4ed0d0, method, 4, body::F_4ed0d0<Set>)

// One method routine. The frontend list's native operations, from adding a text item at 0x4ED160
// to the layout row at 0x4ED9B0, follow it in the address order.
#define VLR_BULK_NET_SETUP_3(X)                                                  \
    X(0x4ED100, F_4ed100, method, 0, body::F_4ed100<Set>)

// The scroll label's native routines 0x4EDAF0 to 0x4EDD50 lie between these two method lines.
// F_4edda0 removes one word, F_4edab0 none.
#define VLR_BULK_LAN_LOBBY_2(X)                                                  \
    X(0x4EDAB0, F_4edab0, method, 0, body::F_4edab0<Set>)                        \
    X(0x4EDDA0, F_4edda0, method, 4, body::F_4edda0<Set>)

// A single method routine, 16 bytes after the lobby's 0x4EDDA0. The label's init, move and text
// are native and lie before it, so the set holds only this line and the one at 0x570AC0.
#define VLR_BULK_SCROLL_LABEL_1(X)                                               \
    X(0x4EDDB0, F_4eddb0, method, 4, body::F_4eddb0<Set>)

#define VLR_BULK_LAN_LOBBY_3(X)                                                  \
    X(0x4EDE00, F_4ede00, method, 0, body::F_4ede00<Set>)                        \
    X(0x4EDE10, F_4ede10, method, 0, body::F_4ede10<Set>)                        \
    X(0x4EDE20, F_4ede20, method, 4, body::F_4ede20<Set>)

// One method routine of the network set-up between two runs of the LAN lobby.
#define VLR_BULK_NET_SETUP_4(X)                                                  \
    X(0x4EDFC0, F_4edfc0, method, 0, body::F_4edfc0<Set>)

// Three method lines without stack bytes to remove, 0x4EE090 to 0x4EE380. The network set-up's
// 0x4EE390 follows after 16 bytes.
#define VLR_BULK_LAN_LOBBY_4(X)                                                  \
    X(0x4EE090, F_4ee090, method, 0, body::F_4ee090<Set>)                        \
    X(0x4EE2E0, F_4ee2e0, method, 0, body::F_4ee2e0<Set>)                        \
    X(0x4EE380, F_4ee380, method, 0, body::F_4ee380<Set>)

// A plain routine, where the family's earlier pieces are all method lines. By address it comes
// after _4 and not after _1.
#define VLR_BULK_NET_SETUP_1B(X)                                                 \
    X(0x4EE390, F_4ee390, plain, 0, body::F_4ee390<Set>)

// Two method lines, 0x4EE5D0 and 0x4EE6C0, between two plain pieces of the network set-up.
#define VLR_BULK_LAN_LOBBY_5(X)                                                  \
    X(0x4EE5D0, F_4ee5d0, method, 0, body::F_4ee5d0<Set>)                        \
    X(0x4EE6C0, F_4ee6c0, method, 0, body::F_4ee6c0<Set>)

// Two plain routines. From 0x4EE390 to 0x4EE930 the network set-up and the LAN lobby alternate, so
// each keeps several short pieces here.
#define VLR_BULK_NET_SETUP_1C(X)                                                 \
    X(0x4EE720, F_4ee720, plain, 0, body::F_4ee720<Set>)                         \
    X(0x4EE7D0, F_4ee7d0, plain, 0, body::F_4ee7d0<Set>)

// F_4ee850 is a method line, F_4ee930 a plain one; neither removes stack bytes.
#define VLR_BULK_LAN_LOBBY_5B(X)                                                 \
    X(0x4EE850, F_4ee850, method, 0, body::F_4ee850<Set>)                        \
    X(0x4EE930, F_4ee930, plain, 0, body::F_4ee930<Set>)

// The second and last piece of its family, a method routine with one argument word, far from the
// six lines at 0x4DE750.
#define VLR_BULK_RETIRE_OVERLAY_2(X)                                             \
    X(0x4EEA50, F_4eea50, method, 4, body::F_4eea50<Set>)

// Three method lines with no, two and one word to remove, in that order. The first two are only 16
// bytes apart.
#define VLR_BULK_FRONTEND_SCREENS4_5(X)                                          \
    X(0x4EEE50, F_4eee50, method, 0, body::F_4eee50<Set>)                        \
    X(0x4EEE60, F_4eee60, method, 8, body::F_4eee60<Set>)                        \
    X(0x4EEF20, F_4eef20, method, 4, body::F_4eef20<Set>)

// A plain routine among the method lines of the fourth screens group, 0x4EEF20 before it and
// 0x4EF150 after it.
#define VLR_BULK_LAN_RATINGS_3(X)                                                \
    X(0x4EEF70, F_4eef70, plain, 0, body::F_4eef70<Set>)

// One method routine with one argument word. The fourth screens group and the LAN ratings take
// turns line by line from 0x4EEF20 to 0x4EF410.
#define VLR_BULK_FRONTEND_SCREENS4_1B(X)                                         \
    X(0x4EF150, F_4ef150, method, 4, body::F_4ef150<Set>)

// The one method line of the LAN ratings; the family's other lines are plain.
#define VLR_BULK_LAN_RATINGS_3B(X)                                               \
    X(0x4EF1E0, F_4ef1e0, method, 4, body::F_4ef1e0<Set>)

// The last line of the fourth screens group, between two of the LAN ratings.
#define VLR_BULK_FRONTEND_SCREENS4_1C(X)                                         \
    X(0x4EF260, F_4ef260, method, 0, body::F_4ef260<Set>)

// One plain routine, 16 bytes before the race flow's 0x4EF420.
#define VLR_BULK_LAN_RATINGS_3C(X)                                               \
    X(0x4EF410, F_4ef410, plain, 0, body::F_4ef410<Set>)

// Seven plain routines. 0x4EF420, 0x4EF430 and 0x4EF440 lie directly one after another, as do
// 0x4EF4D0, 0x4EF4E0 and 0x4EF4F0.
#define VLR_BULK_RACE_FLOW_9(X)                                                  \
    X(0x4EF420, F_4ef420, plain, 0, body::F_4ef420<Set>)                         \
    X(0x4EF430, F_4ef430, plain, 0, body::F_4ef430<Set>)                         \
    X(0x4EF440, F_4ef440, plain, 0, body::F_4ef440<Set>)                         \
    X(0x4EF460, F_4ef460, plain, 0, body::F_4ef460<Set>)                         \
    X(0x4EF4D0, F_4ef4d0, plain, 0, body::F_4ef4d0<Set>)                         \
    X(0x4EF4E0, F_4ef4e0, plain, 0, body::F_4ef4e0<Set>)                         \
    X(0x4EF4F0, F_4ef4f0, plain, 0, body::F_4ef4f0<Set>)

// One plain routine, 16 bytes before the course tables 0x4EF890, which the traffic module runs
// through traffic_tables_4ef890.
#define VLR_BULK_RACE_ATTACK_5(X)                                                \
    X(0x4EF880, F_4ef880, plain, 0, body::F_4ef880<Set>)

// Three plain routines. The traffic module's density record 0x4EFB90 lies before them and its
// speed record 0x4F0030 between the last two; neither is a line of the set.
#define VLR_BULK_REQUEST_MANAGER_7(X)                                            \
    X(0x4EFDB0, F_4efdb0, plain, 0, body::F_4efdb0<Set>)                         \
    X(0x4EFED0, F_4efed0, plain, 0, body::F_4efed0<Set>)                         \
    X(0x4F03E0, F_4f03e0, plain, 0, body::F_4f03e0<Set>)

// Five plain routines first, then method lines from F_4f1460 on. Six of the method lines remove
// one word; F_4f15d0 to F_4f16c0 remove none.
#define VLR_BULK_RACE_ATTACK_6(X)                                                \
    X(0x4F0650, F_4f0650, plain, 0, body::F_4f0650<Set>)                         \
    X(0x4F0BA0, F_4f0ba0, plain, 0, body::F_4f0ba0<Set>)                         \
    X(0x4F0D70, F_4f0d70, plain, 0, body::F_4f0d70<Set>)                         \
    X(0x4F0DB0, F_4f0db0, plain, 0, body::F_4f0db0<Set>)                         \
    X(0x4F0DC0, F_4f0dc0, plain, 0, body::F_4f0dc0<Set>)                         \
    X(0x4F1460, F_4f1460, method, 4, body::F_4f1460<Set>)                        \
    X(0x4F1490, F_4f1490, method, 4, body::F_4f1490<Set>)                        \
    X(0x4F14C0, F_4f14c0, method, 4, body::F_4f14c0<Set>)                        \
    X(0x4F1570, F_4f1570, method, 4, body::F_4f1570<Set>)                        \
    X(0x4F15A0, F_4f15a0, method, 4, body::F_4f15a0<Set>)                        \
    X(0x4F15D0, F_4f15d0, method, 0, body::F_4f15d0<Set>)                        \
    X(0x4F15F0, F_4f15f0, method, 0, body::F_4f15f0<Set>)                        \
    X(0x4F1620, F_4f1620, method, 0, body::F_4f1620<Set>)                        \
    X(0x4F1650, F_4f1650, method, 0, body::F_4f1650<Set>)                        \
    X(0x4F16C0, F_4f16c0, method, 0, body::F_4f16c0<Set>)                        \
    X(0x4F1730, F_4f1730, method, 4, body::F_4f1730<Set>)

// One plain request manager routine between the race attack's 0x4F1730 and 0x4F1CA0.
#define VLR_BULK_REQUEST_MANAGER_8(X)                                            \
    X(0x4F1860, F_4f1860, plain, 0, body::F_4f1860<Set>)

// Two method lines and a plain one. The routine that sets and answers an object's first word,
// 0x4F1CE0, lies between the first two and is native, with one word to remove.
#define VLR_BULK_RACE_ATTACK_7(X)                                                \
    X(0x4F1CA0, F_4f1ca0, method, 0, body::F_4f1ca0<Set>)                        \
    X(0x4F1EF0, F_4f1ef0, method, 0, body::F_4f1ef0<Set>)                        \
    X(0x4F2060, F_4f2060, plain, 0, body::F_4f2060<Set>)

// The UI toolkit's last line, well apart from the others; the race attack surrounds it.
#define VLR_BULK_UI_TOOLKIT_16(X)                                                \
    X(0x4F2130, F_4f2130, plain, 0, body::F_4f2130<Set>)

// The race attack's last two routines, plain and 16 bytes apart.
#define VLR_BULK_RACE_ATTACK_8(X)                                                \
    X(0x4F2B00, F_4f2b00, plain, 0, body::F_4f2b00<Set>)                         \
    X(0x4F2B10, F_4f2b10, plain, 0, body::F_4f2b10<Set>)

// The last LAN session line, a method routine, placed behind 1E (0x491CC0) in the family's whole.
#define VLR_BULK_LAN_SESSION_1F(X)                                               \
    X(0x4F4BD0, F_4f4bd0, method, 0, body::F_4f4bd0<Set>)

// One method routine with one argument word; the other race flow lines in this stretch are plain.
#define VLR_BULK_RACE_FLOW_10(X)                                                 \
    X(0x4F4CD0, F_4f4cd0, method, 4, body::F_4f4cd0<Set>)

// Two method lines, the second with one word to remove, between two race flow pieces.
#define VLR_BULK_LAN_WAIT_2(X)                                                   \
    X(0x4F4D80, F_4f4d80, method, 0, body::F_4f4d80<Set>)                        \
    X(0x4F4ED0, F_4f4ed0, method, 4, body::F_4f4ed0<Set>)

// One plain routine between the LAN wait's 0x4F4ED0 and the race flow's 0x4F52E0. In the family's
// whole it follows 5B, since its address is the next higher one.
#define VLR_BULK_LAN_LOBBY_1B(X)                                                 \
    X(0x4F50D0, F_4f50d0, plain, 0, body::F_4f50d0<Set>)

// Three plain routines, the last two 16 bytes apart, followed by the LAN wait's pair at 0x4F53C0.
#define VLR_BULK_RACE_FLOW_11(X)                                                 \
    X(0x4F52E0, F_4f52e0, plain, 0, body::F_4f52e0<Set>)                         \
    X(0x4F5380, F_4f5380, plain, 0, body::F_4f5380<Set>)                         \
    X(0x4F5390, F_4f5390, plain, 0, body::F_4f5390<Set>)

// Two plain routines 16 bytes apart, in contrast to the method lines of the family's first two
// pieces.
#define VLR_BULK_LAN_WAIT_3(X)                                                   \
    X(0x4F53C0, F_4f53c0, plain, 0, body::F_4f53c0<Set>)                         \
    X(0x4F53D0, F_4f53d0, plain, 0, body::F_4f53d0<Set>)

// The race flow's highest address, 0x4F5F00, which is why the whole ends with 1B and not with _11.
#define VLR_BULK_RACE_FLOW_1B(X)                                                 \
    X(0x4F5F00, F_4f5f00, plain, 0, body::F_4f5f00<Set>)

// One plain LAN wait routine between the race flow's last line and the cars' 0x4F6570.
#define VLR_BULK_LAN_WAIT_4(X)                                                   \
    X(0x4F6020, F_4f6020, plain, 0, body::F_4f6020<Set>)

// The LAN car's event value 0x4F6580 lies exactly between these two lines, 16 bytes from each, and
// is native with its result in st0.
#define VLR_BULK_CARS_4(X)                                                       \
    X(0x4F6570, F_4f6570, plain, 0, body::F_4f6570<Set>)                         \
    X(0x4F6590, F_4f6590, plain, 0, body::F_4f6590<Set>)

// One plain race event routine. Around it lie the native car collision routines: the reaction
// 0x4F69F0 before it, the exchange 0x4F7BF0 and the momentum 0x4F8210 after it.
#define VLR_BULK_RACE_EVENTS_2(X)                                                \
    X(0x4F6BD0, F_4f6bd0, plain, 0, body::F_4f6bd0<Set>)

// The LAN cars' last line. The box test of two cars' bodies, 0x4F9000, comes before it and is
// native, since it takes the cars in edi and ebx.
#define VLR_BULK_LAN_CARS_3(X)                                                   \
    X(0x4F9EA0, F_4f9ea0, plain, 0, body::F_4f9ea0<Set>)

// One plain car routine between the LAN cars' 0x4F9EA0 and the request manager's 0x4FAE90.
#define VLR_BULK_CARS_5(X)                                                       \
    X(0x4FA890, F_4fa890, plain, 0, body::F_4fa890<Set>)

// Three method lines and a plain one, none with stack bytes to remove. The course runs follow at
// 0x4FB090.
#define VLR_BULK_REQUEST_MANAGER_9(X)                                            \
    X(0x4FAE90, F_4fae90, method, 0, body::F_4fae90<Set>)                        \
    X(0x4FAEB0, F_4faeb0, method, 0, body::F_4faeb0<Set>)                        \
    X(0x4FAFA0, F_4fafa0, method, 0, body::F_4fafa0<Set>)                        \
    X(0x4FB020, F_4fb020, plain, 0, body::F_4fb020<Set>)

// Two plain routines that remove their own arguments, five words and four. With 0 in either line
// the guest stack would stay 20 or 16 bytes too low after a call.
#define VLR_BULK_COURSE_RUNS(X)                                                  \
    X(0x4FB090, F_4fb090, plain, 20, body::F_4fb090<Set>)                        \
    X(0x4FB280, F_4fb280, plain, 16, body::F_4fb280<Set>)

// The longest request manager run, method lines apart from F_4ff130, F_4ff610 and F_4ffe10.
// F_4fe6c0 removes the most, five words. Three data ranges of VLR_BULK_CODE_DATA start in its
// gaps: 0x4FB860 before F_4fbb30, 0x4FDF14 before F_4fdf20 and 0x4FED48 before F_4fed60. The road
// friction 0x4FC390 is native with its result in st0.
#define VLR_BULK_REQUEST_MANAGER_10(X)                                           \
    X(0x4FB390, F_4fb390, method, 4, body::F_4fb390<Set>)                        \
    X(0x4FBB30, F_4fbb30, method, 0, body::F_4fbb30<Set>)                        \
    X(0x4FBB80, F_4fbb80, method, 0, body::F_4fbb80<Set>)                        \
    X(0x4FBBB0, F_4fbbb0, method, 8, body::F_4fbbb0<Set>)                        \
    X(0x4FBFC0, F_4fbfc0, method, 8, body::F_4fbfc0<Set>)                        \
    X(0x4FC0B0, F_4fc0b0, method, 0, body::F_4fc0b0<Set>)                        \
    X(0x4FC240, F_4fc240, method, 0, body::F_4fc240<Set>)                        \
    X(0x4FC310, F_4fc310, method, 0, body::F_4fc310<Set>)                        \
    X(0x4FC460, F_4fc460, method, 4, body::F_4fc460<Set>)                        \
    X(0x4FC490, F_4fc490, method, 0, body::F_4fc490<Set>)                        \
    X(0x4FC7B0, F_4fc7b0, method, 0, body::F_4fc7b0<Set>)                        \
    X(0x4FC800, F_4fc800, method, 0, body::F_4fc800<Set>)                        \
    X(0x4FC830, F_4fc830, method, 4, body::F_4fc830<Set>)                        \
    X(0x4FC9A0, F_4fc9a0, method, 4, body::F_4fc9a0<Set>)                        \
    X(0x4FCD40, F_4fcd40, method, 0, body::F_4fcd40<Set>)                        \
    X(0x4FD060, F_4fd060, method, 4, body::F_4fd060<Set>)                        \
    X(0x4FD1D0, F_4fd1d0, method, 0, body::F_4fd1d0<Set>)                        \
    X(0x4FD490, F_4fd490, method, 0, body::F_4fd490<Set>)                        \
    X(0x4FD4E0, F_4fd4e0, method, 8, body::F_4fd4e0<Set>)                        \
    X(0x4FD690, F_4fd690, method, 4, body::F_4fd690<Set>)                        \
    X(0x4FD6E0, F_4fd6e0, method, 0, body::F_4fd6e0<Set>)                        \
    X(0x4FD720, F_4fd720, method, 0, body::F_4fd720<Set>)                        \
    X(0x4FDC10, F_4fdc10, method, 0, body::F_4fdc10<Set>)                        \
    X(0x4FDF20, F_4fdf20, method, 0, body::F_4fdf20<Set>)                        \
    X(0x4FDF60, F_4fdf60, method, 0, body::F_4fdf60<Set>)                        \
    X(0x4FDF90, F_4fdf90, method, 0, body::F_4fdf90<Set>)                        \
    X(0x4FE0D0, F_4fe0d0, method, 0, body::F_4fe0d0<Set>)                        \
    X(0x4FE290, F_4fe290, method, 0, body::F_4fe290<Set>)                        \
    X(0x4FE310, F_4fe310, method, 0, body::F_4fe310<Set>)                        \
    X(0x4FE360, F_4fe360, method, 0, body::F_4fe360<Set>)                        \
    X(0x4FE3C0, F_4fe3c0, method, 0, body::F_4fe3c0<Set>)                        \
    X(0x4FE440, F_4fe440, method, 0, body::F_4fe440<Set>)                        \
    X(0x4FE6C0, F_4fe6c0, method, 20, body::F_4fe6c0<Set>)                       \
    X(0x4FE760, F_4fe760, method, 0, body::F_4fe760<Set>)                        \
    X(0x4FE8E0, F_4fe8e0, method, 4, body::F_4fe8e0<Set>)                        \
    X(0x4FE900, F_4fe900, method, 4, body::F_4fe900<Set>)                        \
    X(0x4FE920, F_4fe920, method, 0, body::F_4fe920<Set>)                        \
    X(0x4FE980, F_4fe980, method, 0, body::F_4fe980<Set>)                        \
    X(0x4FE990, F_4fe990, method, 0, body::F_4fe990<Set>)                        \
    X(0x4FEA00, F_4fea00, method, 0, body::F_4fea00<Set>)                        \
    X(0x4FED60, F_4fed60, method, 12, body::F_4fed60<Set>)                       \
    X(0x4FEE30, F_4fee30, method, 0, body::F_4fee30<Set>)                        \
    X(0x4FF030, F_4ff030, method, 8, body::F_4ff030<Set>)                        \
    X(0x4FF130, F_4ff130, plain, 8, body::F_4ff130<Set>)                         \
    X(0x4FF170, F_4ff170, method, 4, body::F_4ff170<Set>)                        \
    X(0x4FF210, F_4ff210, method, 0, body::F_4ff210<Set>)                        \
    X(0x4FF490, F_4ff490, method, 4, body::F_4ff490<Set>)                        \
    X(0x4FF5A0, F_4ff5a0, method, 0, body::F_4ff5a0<Set>)                        \
    X(0x4FF610, F_4ff610, plain, 8, body::F_4ff610<Set>)                         \
    X(0x4FF680, F_4ff680, method, 0, body::F_4ff680<Set>)                        \
    X(0x4FF6B0, F_4ff6b0, method, 0, body::F_4ff6b0<Set>)                        \
    X(0x4FFAA0, F_4ffaa0, method, 0, body::F_4ffaa0<Set>)                        \
    X(0x4FFC40, F_4ffc40, method, 4, body::F_4ffc40<Set>)                        \
    X(0x4FFE10, F_4ffe10, plain, 4, body::F_4ffe10<Set>)                         \
    X(0x4FFEC0, F_4ffec0, method, 4, body::F_4ffec0<Set>)                        \
    X(0x500070, F_500070, method, 4, body::F_500070<Set>)                        \
    X(0x5000E0, F_5000e0, method, 4, body::F_5000e0<Set>)                        \
    X(0x500150, F_500150, method, 0, body::F_500150<Set>)

// Native routines that read registers lie in the gaps: the engine speed 0x502070 (ebx, esi), the
// rebound heading 0x503380 (esi, edi) and the entrapment test 0x5036C0 (ebx). The incident step's
// table at 0x5036AB, between F_5035e0 and F_503780, is read as data and listed in
// VLR_BULK_CODE_DATA. 0x504E70, behind F_504ce0, is answered by the network-car filter.
#define VLR_BULK_CARS_6(X)                                                       \
    X(0x500230, F_500230, plain, 0, body::F_500230<Set>)                         \
    X(0x5024C0, F_5024c0, plain, 0, body::F_5024c0<Set>)                         \
    X(0x502F80, F_502f80, plain, 0, body::F_502f80<Set>)                         \
    X(0x5030F0, F_5030f0, plain, 0, body::F_5030f0<Set>)                         \
    X(0x5033F0, F_5033f0, plain, 0, body::F_5033f0<Set>)                         \
    X(0x5034C0, F_5034c0, plain, 0, body::F_5034c0<Set>)                         \
    X(0x503570, F_503570, plain, 0, body::F_503570<Set>)                         \
    X(0x5035E0, F_5035e0, plain, 0, body::F_5035e0<Set>)                         \
    X(0x503780, F_503780, plain, 0, body::F_503780<Set>)                         \
    X(0x5038D0, F_5038d0, plain, 0, body::F_5038d0<Set>)                         \
    X(0x503A20, F_503a20, plain, 0, body::F_503a20<Set>)                         \
    X(0x503DD0, F_503dd0, plain, 0, body::F_503dd0<Set>)                         \
    X(0x504900, F_504900, plain, 0, body::F_504900<Set>)                         \
    X(0x504CE0, F_504ce0, plain, 0, body::F_504ce0<Set>)                         \
    X(0x5051C0, F_5051c0, plain, 0, body::F_5051c0<Set>)

// One plain routine, with the racer table's 0x505370 16 bytes behind it.
#define VLR_BULK_REQUEST_MANAGER_11(X)                                           \
    X(0x505360, F_505360, plain, 0, body::F_505360<Set>)

// The racer table's last line, between two request manager routines that are only 0x30 bytes
// apart.
#define VLR_BULK_RACERS_4(X)                                                     \
    X(0x505370, F_505370, plain, 0, body::F_505370<Set>)

// F_505390 is plain, the six after it are method lines, all of which remove between one and four
// words. The crash report's case table at 0x5054F8 starts between F_5053a0 and F_505510 and is
// listed as code data.
#define VLR_BULK_REQUEST_MANAGER_12(X)                                           \
    X(0x505390, F_505390, plain, 0, body::F_505390<Set>)                         \
    X(0x5053A0, F_5053a0, method, 4, body::F_5053a0<Set>)                        \
    X(0x505510, F_505510, method, 8, body::F_505510<Set>)                        \
    X(0x5056B0, F_5056b0, method, 16, body::F_5056b0<Set>)                       \
    X(0x505850, F_505850, method, 4, body::F_505850<Set>)                        \
    X(0x505E90, F_505e90, method, 8, body::F_505e90<Set>)                        \
    X(0x5064E0, F_5064e0, method, 12, body::F_5064e0<Set>)

// Each kind has a kind_destructor line and, in most cases, a kind_deleting line that carry the
// same vtable address, such as 0x5E589C at 0x5084C0 and 0x508750. The vtables 0x5E58DC and
// 0x5E6144 have only the first here; their deleting routine is entered through VLR_BULK_ALIASES.
// The two addresses of a pair must agree. F_507450 and F_50c1a0 remove the most, eight words each.
// The lane choice signs 0x50E140 are native.
#define VLR_BULK_RACE_EVENTS_3(X)                                                \
    X(0x5070B0, F_5070b0, method, 0, body::F_5070b0<Set>)                        \
    X(0x507100, F_507100, method, 0, body::F_507100<Set>)                        \
    X(0x507180, F_507180, method, 0, body::F_507180<Set>)                        \
    X(0x5071C0, F_5071c0, method, 0, body::F_5071c0<Set>)                        \
    X(0x507200, F_507200, method, 0, body::F_507200<Set>)                        \
    X(0x507240, F_507240, method, 4, body::F_507240<Set>)                        \
    X(0x5072A0, F_5072a0, method, 4, body::F_5072a0<Set>)                        \
    X(0x5072F0, F_5072f0, method, 4, body::F_5072f0<Set>)                        \
    X(0x5073D0, F_5073d0, method, 0, body::F_5073d0<Set>)                        \
    X(0x507450, F_507450, plain, 32, body::F_507450<Set>)                        \
    X(0x507620, F_507620, method, 0, body::F_507620<Set>)                        \
    X(0x507950, F_507950, method, 4, body::F_507950<Set>)                        \
    X(0x507DE0, F_507de0, method, 0, body::F_507de0<Set>)                        \
    X(0x508320, F_508320, method, 4, body::scalar_deleting<Set, 0x5073D0>)       \
    X(0x508340, F_508340, method, 0, body::F_508340<Set>)                        \
    X(0x508490, F_508490, method, 0, body::F_508490<Set>)                        \
    X(0x5084C0, F_5084c0, method, 0, body::kind_destructor<Set, 0x5E589C>)       \
    X(0x5084D0, F_5084d0, method, 0, body::F_5084d0<Set>)                        \
    X(0x5084F0, F_5084f0, method, 4, body::F_5084f0<Set>)                        \
    X(0x508590, F_508590, method, 4, body::F_508590<Set>)                        \
    X(0x5086B0, F_5086b0, method, 0, body::F_5086b0<Set>)                        \
    X(0x508750, F_508750, method, 4, body::kind_deleting<Set, 0x5E589C>)         \
    X(0x508770, F_508770, method, 0, body::F_508770<Set>)                        \
    X(0x508A90, F_508a90, method, 0, body::F_508a90<Set>)                        \
    X(0x508AB0, F_508ab0, method, 0, body::kind_destructor<Set, 0x5E58DC>)       \
    X(0x508AC0, F_508ac0, method, 0, body::F_508ac0<Set>)                        \
    X(0x508B00, F_508b00, method, 0, body::F_508b00<Set>)                        \
    X(0x508FA0, F_508fa0, method, 4, body::F_508fa0<Set>)                        \
    X(0x509010, F_509010, method, 4, body::F_509010<Set>)                        \
    X(0x5092A0, F_5092a0, method, 0, body::F_5092a0<Set>)                        \
    X(0x509340, F_509340, method, 4, body::F_509340<Set>)                        \
    X(0x5094C0, F_5094c0, method, 0, body::F_5094c0<Set>)                        \
    X(0x509670, F_509670, method, 0, body::F_509670<Set>)                        \
    X(0x509690, F_509690, method, 0, body::kind_destructor<Set, 0x5E5A34>)       \
    X(0x5096A0, F_5096a0, method, 0, body::F_5096a0<Set>)                        \
    X(0x5096C0, F_5096c0, method, 4, body::F_5096c0<Set>)                        \
    X(0x5099A0, F_5099a0, method, 4, body::kind_deleting<Set, 0x5E5A34>)         \
    X(0x5099C0, F_5099c0, method, 0, body::F_5099c0<Set>)                        \
    X(0x509CD0, F_509cd0, method, 0, body::F_509cd0<Set>)                        \
    X(0x509CF0, F_509cf0, method, 0, body::kind_destructor<Set, 0x5E5A6C>)       \
    X(0x509D00, F_509d00, method, 0, body::F_509d00<Set>)                        \
    X(0x509D80, F_509d80, method, 8, body::F_509d80<Set>)                        \
    X(0x509E50, F_509e50, method, 0, body::F_509e50<Set>)                        \
    X(0x509FA0, F_509fa0, method, 4, body::F_509fa0<Set>)                        \
    X(0x50A120, F_50a120, method, 4, body::kind_deleting<Set, 0x5E5A6C>)         \
    X(0x50A140, F_50a140, method, 0, body::F_50a140<Set>)                        \
    X(0x50A190, F_50a190, method, 4, body::F_50a190<Set>)                        \
    X(0x50AB80, F_50ab80, method, 0, body::F_50ab80<Set>)                        \
    X(0x50AD70, F_50ad70, method, 0, body::F_50ad70<Set>)                        \
    X(0x50AD90, F_50ad90, method, 0, body::kind_destructor<Set, 0x5E5AA8>)       \
    X(0x50ADA0, F_50ada0, method, 0, body::F_50ada0<Set>)                        \
    X(0x50AFB0, F_50afb0, plain, 4, body::F_50afb0<Set>)                         \
    X(0x50AFF0, F_50aff0, method, 4, body::F_50aff0<Set>)                        \
    X(0x50B350, F_50b350, method, 0, body::F_50b350<Set>)                        \
    X(0x50B380, F_50b380, method, 4, body::kind_deleting<Set, 0x5E5AA8>)         \
    X(0x50B3A0, F_50b3a0, method, 0, body::F_50b3a0<Set>)                        \
    X(0x50B4A0, F_50b4a0, method, 0, body::F_50b4a0<Set>)                        \
    X(0x50B4C0, F_50b4c0, method, 0, body::kind_destructor<Set, 0x5E5B04>)       \
    X(0x50B4D0, F_50b4d0, method, 0, body::F_50b4d0<Set>)                        \
    X(0x50B4F0, F_50b4f0, method, 0, body::F_50b4f0<Set>)                        \
    X(0x50B710, F_50b710, method, 4, body::kind_deleting<Set, 0x5E5B04>)         \
    X(0x50B730, F_50b730, method, 0, body::F_50b730<Set>)                        \
    X(0x50B750, F_50b750, method, 0, body::kind_destructor<Set, 0x5E5B34>)       \
    X(0x50B760, F_50b760, method, 0, body::F_50b760<Set>)                        \
    X(0x50B780, F_50b780, method, 0, body::F_50b780<Set>)                        \
    X(0x50BAD0, F_50bad0, method, 4, body::F_50bad0<Set>)                        \
    X(0x50BB10, F_50bb10, method, 4, body::kind_deleting<Set, 0x5E5B34>)         \
    X(0x50BB30, F_50bb30, method, 4, body::F_50bb30<Set>)                        \
    X(0x50BCB0, F_50bcb0, method, 0, body::F_50bcb0<Set>)                        \
    X(0x50BEC0, F_50bec0, method, 0, body::F_50bec0<Set>)                        \
    X(0x50BF30, F_50bf30, method, 0, body::F_50bf30<Set>)                        \
    X(0x50BFD0, F_50bfd0, method, 8, body::F_50bfd0<Set>)                        \
    X(0x50C1A0, F_50c1a0, method, 32, body::F_50c1a0<Set>)                       \
    X(0x50C5C0, F_50c5c0, method, 4, body::F_50c5c0<Set>)                        \
    X(0x50C720, F_50c720, method, 4, body::F_50c720<Set>)                        \
    X(0x50C800, F_50c800, method, 4, body::F_50c800<Set>)                        \
    X(0x50C9B0, F_50c9b0, method, 4, body::F_50c9b0<Set>)                        \
    X(0x50CAC0, F_50cac0, method, 4, body::F_50cac0<Set>)                        \
    X(0x50CC20, F_50cc20, method, 4, body::F_50cc20<Set>)                        \
    X(0x50CD40, F_50cd40, method, 4, body::F_50cd40<Set>)                        \
    X(0x50CF90, F_50cf90, method, 4, body::F_50cf90<Set>)                        \
    X(0x50D070, F_50d070, method, 4, body::F_50d070<Set>)                        \
    X(0x50D150, F_50d150, method, 4, body::F_50d150<Set>)                        \
    X(0x50D1C0, F_50d1c0, method, 4, body::F_50d1c0<Set>)                        \
    X(0x50D4B0, F_50d4b0, method, 4, body::F_50d4b0<Set>)                        \
    X(0x50D600, F_50d600, plain, 8, body::F_50d600<Set>)                         \
    X(0x50DA00, F_50da00, plain, 8, body::F_50da00<Set>)                         \
    X(0x50DAB0, F_50dab0, method, 0, body::F_50dab0<Set>)                        \
    X(0x50DB30, F_50db30, method, 4, body::scalar_deleting<Set, 0x50BEC0>)       \
    X(0x50DB50, F_50db50, method, 0, body::F_50db50<Set>)                        \
    X(0x50DBE0, F_50dbe0, method, 12, body::F_50dbe0<Set>)                       \
    X(0x50E460, F_50e460, method, 4, body::F_50e460<Set>)                        \
    X(0x50E4E0, F_50e4e0, method, 4, body::F_50e4e0<Set>)                        \
    X(0x50E560, F_50e560, method, 4, body::F_50e560<Set>)                        \
    X(0x50E870, F_50e870, method, 4, body::F_50e870<Set>)                        \
    X(0x50E9A0, F_50e9a0, method, 4, body::F_50e9a0<Set>)                        \
    X(0x50E9F0, F_50e9f0, method, 0, body::F_50e9f0<Set>)                        \
    X(0x50ED70, F_50ed70, method, 0, body::F_50ed70<Set>)                        \
    X(0x50EDA0, F_50eda0, method, 0, body::kind_destructor<Set, 0x5E5DC4>)       \
    X(0x50EDB0, F_50edb0, method, 0, body::F_50edb0<Set>)                        \
    X(0x50EDD0, F_50edd0, method, 4, body::F_50edd0<Set>)                        \
    X(0x50EE20, F_50ee20, plain, 4, body::F_50ee20<Set>)                         \
    X(0x50EE60, F_50ee60, method, 4, body::F_50ee60<Set>)                        \
    X(0x50F060, F_50f060, method, 4, body::kind_deleting<Set, 0x5E5DC4>)         \
    X(0x50F080, F_50f080, method, 0, body::F_50f080<Set>)                        \
    X(0x50F170, F_50f170, method, 0, body::F_50f170<Set>)                        \
    X(0x50F190, F_50f190, method, 0, body::kind_destructor<Set, 0x5E5E68>)       \
    X(0x50F1A0, F_50f1a0, method, 0, body::F_50f1a0<Set>)                        \
    X(0x50F320, F_50f320, plain, 28, body::F_50f320<Set>)                        \
    X(0x50F570, F_50f570, method, 4, body::kind_deleting<Set, 0x5E5E68>)         \
    X(0x50F590, F_50f590, method, 0, body::F_50f590<Set>)                        \
    X(0x50F910, F_50f910, method, 0, body::F_50f910<Set>)                        \
    X(0x50FAB0, F_50fab0, method, 0, body::F_50fab0<Set>)                        \
    X(0x50FAE0, F_50fae0, method, 0, body::kind_destructor<Set, 0x5E5F28>)       \
    X(0x50FAF0, F_50faf0, method, 0, body::F_50faf0<Set>)                        \
    X(0x50FB00, F_50fb00, method, 0, body::F_50fb00<Set>)                        \
    X(0x50FD40, F_50fd40, method, 0, body::F_50fd40<Set>)                        \
    X(0x50FD80, F_50fd80, method, 4, body::F_50fd80<Set>)                        \
    X(0x50FEE0, F_50fee0, method, 4, body::F_50fee0<Set>)                        \
    X(0x510000, F_510000, method, 4, body::kind_deleting<Set, 0x5E5F28>)         \
    X(0x510020, F_510020, method, 0, body::F_510020<Set>)                        \
    X(0x510600, F_510600, method, 0, body::F_510600<Set>)                        \
    X(0x510620, F_510620, method, 0, body::kind_destructor<Set, 0x5E5F88>)       \
    X(0x510630, F_510630, method, 0, body::F_510630<Set>)                        \
    X(0x5109C0, F_5109c0, method, 4, body::kind_deleting<Set, 0x5E5F88>)         \
    X(0x5109E0, F_5109e0, method, 0, body::F_5109e0<Set>)                        \
    X(0x510A00, F_510a00, method, 0, body::kind_destructor<Set, 0x5E5FB8>)       \
    X(0x510A10, F_510a10, method, 0, body::F_510a10<Set>)                        \
    X(0x510B80, F_510b80, method, 4, body::F_510b80<Set>)                        \
    X(0x510BC0, F_510bc0, method, 4, body::kind_deleting<Set, 0x5E5FB8>)         \
    X(0x510BE0, F_510be0, method, 0, body::F_510be0<Set>)                        \
    X(0x510F40, F_510f40, method, 0, body::F_510f40<Set>)                        \
    X(0x510F60, F_510f60, method, 0, body::kind_destructor<Set, 0x5E5FE4>)       \
    X(0x510F70, F_510f70, plain, 4, body::F_510f70<Set>)                         \
    X(0x510FC0, F_510fc0, plain, 4, body::F_510fc0<Set>)                         \
    X(0x511010, F_511010, method, 4, body::F_511010<Set>)                        \
    X(0x5112A0, F_5112a0, method, 4, body::kind_deleting<Set, 0x5E5FE4>)         \
    X(0x5112C0, F_5112c0, method, 0, body::F_5112c0<Set>)                        \
    X(0x511370, F_511370, method, 0, body::F_511370<Set>)                        \
    X(0x511390, F_511390, method, 0, body::kind_destructor<Set, 0x5E6010>)       \
    X(0x5113A0, F_5113a0, method, 0, body::F_5113a0<Set>)                        \
    X(0x5113D0, F_5113d0, method, 0, body::F_5113d0<Set>)                        \
    X(0x5114F0, F_5114f0, plain, 4, body::F_5114f0<Set>)                         \
    X(0x511530, F_511530, method, 4, body::F_511530<Set>)                        \
    X(0x511730, F_511730, method, 0, body::F_511730<Set>)                        \
    X(0x511760, F_511760, method, 0, body::F_511760<Set>)                        \
    X(0x511970, F_511970, method, 4, body::kind_deleting<Set, 0x5E6010>)         \
    X(0x511990, F_511990, method, 0, body::F_511990<Set>)                        \
    X(0x511AC0, F_511ac0, method, 0, body::F_511ac0<Set>)                        \
    X(0x511AF0, F_511af0, method, 0, body::kind_destructor<Set, 0x5E603C>)       \
    X(0x511B00, F_511b00, plain, 4, body::F_511b00<Set>)                         \
    X(0x511B50, F_511b50, plain, 4, body::F_511b50<Set>)                         \
    X(0x511BA0, F_511ba0, method, 4, body::F_511ba0<Set>)                        \
    X(0x511D50, F_511d50, method, 0, body::F_511d50<Set>)                        \
    X(0x511D80, F_511d80, method, 4, body::kind_deleting<Set, 0x5E603C>)         \
    X(0x511DA0, F_511da0, method, 0, body::F_511da0<Set>)                        \
    X(0x511EA0, F_511ea0, method, 0, body::F_511ea0<Set>)                        \
    X(0x511ED0, F_511ed0, method, 0, body::kind_destructor<Set, 0x5E6068>)       \
    X(0x511EE0, F_511ee0, method, 4, body::F_511ee0<Set>)                        \
    X(0x512000, F_512000, method, 0, body::F_512000<Set>)                        \
    X(0x512040, F_512040, method, 4, body::kind_deleting<Set, 0x5E6068>)         \
    X(0x512060, F_512060, method, 0, body::F_512060<Set>)                        \
    X(0x512190, F_512190, method, 0, body::F_512190<Set>)                        \
    X(0x5121C0, F_5121c0, method, 0, body::kind_destructor<Set, 0x5E6094>)       \
    X(0x5121D0, F_5121d0, method, 4, body::F_5121d0<Set>)                        \
    X(0x512390, F_512390, method, 0, body::F_512390<Set>)                        \
    X(0x5123C0, F_5123c0, method, 4, body::kind_deleting<Set, 0x5E6094>)         \
    X(0x5123E0, F_5123e0, method, 0, body::F_5123e0<Set>)                        \
    X(0x5124C0, F_5124c0, method, 0, body::F_5124c0<Set>)                        \
    X(0x5124E0, F_5124e0, method, 0, body::kind_destructor<Set, 0x5E60C0>)       \
    X(0x5124F0, F_5124f0, method, 0, body::F_5124f0<Set>)                        \
    X(0x512710, F_512710, method, 4, body::kind_deleting<Set, 0x5E60C0>)         \
    X(0x512730, F_512730, method, 0, body::F_512730<Set>)                        \
    X(0x512750, F_512750, method, 0, body::kind_destructor<Set, 0x5E60EC>)       \
    X(0x512760, F_512760, method, 0, body::F_512760<Set>)                        \
    X(0x512930, F_512930, method, 4, body::kind_deleting<Set, 0x5E60EC>)         \
    X(0x512950, F_512950, method, 0, body::F_512950<Set>)                        \
    X(0x512970, F_512970, method, 0, body::kind_destructor<Set, 0x5E6118>)       \
    X(0x512980, F_512980, method, 0, body::F_512980<Set>)                        \
    X(0x512C70, F_512c70, method, 4, body::kind_deleting<Set, 0x5E6118>)         \
    X(0x512C90, F_512c90, method, 0, body::F_512c90<Set>)                        \
    X(0x512CB0, F_512cb0, method, 0, body::kind_destructor<Set, 0x5E6144>)       \
    X(0x512CC0, F_512cc0, method, 0, body::F_512cc0<Set>)                        \
    X(0x512F50, F_512f50, method, 0, body::F_512f50<Set>)                        \
    X(0x512F70, F_512f70, method, 0, body::kind_destructor<Set, 0x5E6174>)       \
    X(0x512F80, F_512f80, method, 0, body::F_512f80<Set>)                        \
    X(0x513220, F_513220, method, 4, body::kind_deleting<Set, 0x5E6174>)         \
    X(0x5134C0, F_5134c0, plain, 0, body::F_5134c0<Set>)                         \
    X(0x513590, F_513590, plain, 0, body::F_513590<Set>)                         \
    X(0x513650, F_513650, plain, 0, body::F_513650<Set>)

// Plain and method lines mix; the three method lines from F_513a30 on remove one word, F_513750
// none. The default hands of a character, 0x513840, are native. The character cases at 0x514AAC
// begin between F_514910 and the cars' 0x514AC0 and are read as data.
#define VLR_BULK_ROBOT_RECORDS_1(X)                                              \
    X(0x513730, F_513730, plain, 0, body::F_513730<Set>)                         \
    X(0x513740, F_513740, plain, 0, body::F_513740<Set>)                         \
    X(0x513750, F_513750, method, 0, body::F_513750<Set>)                        \
    X(0x513A30, F_513a30, method, 4, body::F_513a30<Set>)                        \
    X(0x513BA0, F_513ba0, method, 4, body::F_513ba0<Set>)                        \
    X(0x514700, F_514700, plain, 0, body::F_514700<Set>)                         \
    X(0x514910, F_514910, method, 4, body::F_514910<Set>)

// A plain car routine that removes its one argument word, the only one of the cars' lines to
// remove any.
#define VLR_BULK_CARS_7(X)                                                       \
    X(0x514AC0, F_514ac0, plain, 4, body::F_514ac0<Set>)

// Two plain routines that close the robot records, behind the car routine 0x514AC0.
#define VLR_BULK_ROBOT_RECORDS_2(X)                                              \
    X(0x514C10, F_514c10, plain, 0, body::F_514c10<Set>)                         \
    X(0x514EB0, F_514eb0, plain, 0, body::F_514eb0<Set>)

// Fifteen plain routines, the last of the cars. F_518110 and F_518120 are 16 bytes apart.
#define VLR_BULK_CARS_8(X)                                                       \
    X(0x517010, F_517010, plain, 0, body::F_517010<Set>)                         \
    X(0x517730, F_517730, plain, 0, body::F_517730<Set>)                         \
    X(0x518010, F_518010, plain, 0, body::F_518010<Set>)                         \
    X(0x5180B0, F_5180b0, plain, 0, body::F_5180b0<Set>)                         \
    X(0x518110, F_518110, plain, 0, body::F_518110<Set>)                         \
    X(0x518120, F_518120, plain, 0, body::F_518120<Set>)                         \
    X(0x518240, F_518240, plain, 0, body::F_518240<Set>)                         \
    X(0x518420, F_518420, plain, 0, body::F_518420<Set>)                         \
    X(0x518E10, F_518e10, plain, 0, body::F_518e10<Set>)                         \
    X(0x518FA0, F_518fa0, plain, 0, body::F_518fa0<Set>)                         \
    X(0x519170, F_519170, plain, 0, body::F_519170<Set>)                         \
    X(0x519500, F_519500, plain, 0, body::F_519500<Set>)                         \
    X(0x51B3F0, F_51b3f0, plain, 0, body::F_51b3f0<Set>)                         \
    X(0x51B650, F_51b650, plain, 0, body::F_51b650<Set>)                         \
    X(0x51B6D0, F_51b6d0, plain, 0, body::F_51b6d0<Set>)

// Five method lines. The carousel's init 0x51B7B0 lies before them and its item select 0x51BDB0
// between F_51bba0 and F_51be10; both are native and remove three words and one.
#define VLR_BULK_FRONTEND_SCREENS_2(X)                                           \
    X(0x51B8D0, F_51b8d0, method, 0, body::F_51b8d0<Set>)                        \
    X(0x51B9F0, F_51b9f0, method, 0, body::F_51b9f0<Set>)                        \
    X(0x51BB10, F_51bb10, method, 0, body::F_51bb10<Set>)                        \
    X(0x51BBA0, F_51bba0, method, 0, body::F_51bba0<Set>)                        \
    X(0x51BE10, F_51be10, method, 4, body::F_51be10<Set>)

// One method routine. From here to 0x51C000 two families change places with each line, the sixth
// screens group and the LAN lobby.
#define VLR_BULK_FRONTEND_SCREENS6_3(X)                                          \
    X(0x51BF10, F_51bf10, method, 0, body::F_51bf10<Set>)

// A method routine that removes six argument words, 24 bytes, among neighbours that remove none.
#define VLR_BULK_LAN_LOBBY_1C(X)                                                 \
    X(0x51BF50, F_51bf50, method, 24, body::F_51bf50<Set>)

// One method routine between the LAN lobby's 0x51BF50 and 0x51BFD0.
#define VLR_BULK_FRONTEND_SCREENS6_3B(X)                                         \
    X(0x51BFB0, F_51bfb0, method, 0, body::F_51bfb0<Set>)

// The last LAN lobby line, 0x20 bytes after the frontend's 0x51BFB0.
#define VLR_BULK_LAN_LOBBY_1D(X)                                                 \
    X(0x51BFD0, F_51bfd0, method, 0, body::F_51bfd0<Set>)

// The sixth screens group ends here; the first group's remaining lines follow at 0x51C310.
#define VLR_BULK_FRONTEND_SCREENS6_3C(X)                                         \
    X(0x51C000, F_51c000, method, 0, body::F_51c000<Set>)

// The rankings list's reset 0x51C440 and row add 0x51E140 lie in the gaps and are native, the
// second with twelve words to remove. Of the lines here F_51ca90 and F_51cb70 remove two words.
#define VLR_BULK_FRONTEND_SCREENS_2B(X)                                          \
    X(0x51C310, F_51c310, method, 0, body::F_51c310<Set>)                        \
    X(0x51CA90, F_51ca90, method, 8, body::F_51ca90<Set>)                        \
    X(0x51CB70, F_51cb70, method, 8, body::F_51cb70<Set>)                        \
    X(0x51D050, F_51d050, method, 4, body::F_51d050<Set>)                        \
    X(0x51EFC0, F_51efc0, method, 4, body::F_51efc0<Set>)

// The network set-up's last piece. F_51f580 removes four words and F_51f6a0 one; the three others
// take nothing off. The rankings list's native fill 0x51F280 and table change 0x51F460 come just
// before it.
#define VLR_BULK_NET_SETUP_1D(X)                                                 \
    X(0x51F560, F_51f560, method, 0, body::F_51f560<Set>)                        \
    X(0x51F570, F_51f570, method, 0, body::F_51f570<Set>)                        \
    X(0x51F580, F_51f580, method, 16, body::F_51f580<Set>)                       \
    X(0x51F5B0, F_51f5b0, method, 0, body::F_51f5b0<Set>)                        \
    X(0x51F6A0, F_51f6a0, method, 4, body::F_51f6a0<Set>)

// Two templates make nearly all of these plain lines. zeroed_array takes one number, and no two
// lines have the same one. constructed_array takes a number and the address of a routine, which is
// a line of VLR_BULK_RACE_EVENTS_6 in each case: 0x51F760 names 0x521C20, 0x5205A0 names 0x522240.
// An address changed there has to be changed here too, since the compiler does not connect the
// two.
#define VLR_BULK_RECORD_ARRAYS(X)                                                \
    X(0x51F6B0, F_51f6b0, plain, 0, body::zeroed_array<Set, 20>)                 \
    X(0x51F6E0, F_51f6e0, plain, 0, body::F_51f6e0<Set>)                         \
    X(0x51F6F0, F_51f6f0, plain, 0, body::zeroed_array<Set, 32>)                 \
    X(0x51F720, F_51f720, plain, 0, body::zeroed_array<Set, 24>)                 \
    X(0x51F750, F_51f750, plain, 0, body::F_51f750<Set>)                         \
    X(0x51F760, F_51f760, plain, 0, body::constructed_array<Set, 128, 0x521C20>) \
    X(0x51F860, F_51f860, plain, 0, body::constructed_array<Set, 136, 0x521CA0>) \
    X(0x51F8F0, F_51f8f0, plain, 0, body::constructed_array<Set, 120, 0x521CE0>) \
    X(0x51F970, F_51f970, plain, 0, body::constructed_array<Set, 124, 0x521D20>) \
    X(0x51F9F0, F_51f9f0, plain, 0, body::constructed_array<Set, 124, 0x521D60>) \
    X(0x51FA70, F_51fa70, plain, 0, body::constructed_array<Set, 128, 0x521DA0>) \
    X(0x51FC70, F_51fc70, plain, 0, body::constructed_array<Set, 128, 0x521EA0>) \
    X(0x51FE00, F_51fe00, plain, 0, body::constructed_array<Set, 120, 0x521F70>) \
    X(0x51FE80, F_51fe80, plain, 0, body::constructed_array<Set, 120, 0x521FB0>) \
    X(0x51FF00, F_51ff00, plain, 0, body::constructed_array<Set, 132, 0x521FF0>) \
    X(0x51FF90, F_51ff90, plain, 0, body::constructed_array<Set, 128, 0x522040>) \
    X(0x520090, F_520090, plain, 0, body::constructed_array<Set, 128, 0x5220C0>) \
    X(0x520190, F_520190, plain, 0, body::constructed_array<Set, 120, 0x522140>) \
    X(0x520210, F_520210, plain, 0, body::constructed_array<Set, 128, 0x522180>) \
    X(0x520310, F_520310, plain, 0, body::constructed_array<Set, 120, 0x522200>) \
    X(0x520390, F_520390, plain, 0, body::zeroed_array<Set, 116>)                \
    X(0x5203C0, F_5203c0, plain, 0, body::zeroed_array<Set, 12>)                 \
    X(0x5203F0, F_5203f0, plain, 0, body::zeroed_array<Set, 120>)                \
    X(0x520420, F_520420, plain, 0, body::zeroed_array<Set, 52>)                 \
    X(0x520450, F_520450, plain, 0, body::zeroed_array<Set, 40>)                 \
    X(0x520480, F_520480, plain, 0, body::zeroed_array<Set, 76>)                 \
    X(0x5204B0, F_5204b0, plain, 0, body::zeroed_array<Set, 8>)                  \
    X(0x5204E0, F_5204e0, plain, 0, body::zeroed_array<Set, 44>)                 \
    X(0x520510, F_520510, plain, 0, body::zeroed_array<Set, 16>)                 \
    X(0x520540, F_520540, plain, 0, body::zeroed_array<Set, 68>)                 \
    X(0x520570, F_520570, plain, 0, body::zeroed_array<Set, 72>)                 \
    X(0x5205A0, F_5205a0, plain, 0, body::constructed_array<Set, 44, 0x522240>)

// Two method lines, the second with one word to remove. They stand behind _4 in the family's
// whole, their addresses being its highest.
#define VLR_BULK_LAN_WAIT_1B(X)                                                  \
    X(0x5207F0, F_5207f0, method, 0, body::F_5207f0<Set>)                        \
    X(0x520840, F_520840, method, 4, body::F_520840<Set>)

// Two plain routines and a method routine that removes two words, 0x520950 to 0x5209A0.
#define VLR_BULK_REQUEST_MANAGER_13(X)                                           \
    X(0x520950, F_520950, plain, 0, body::F_520950<Set>)                         \
    X(0x520990, F_520990, plain, 0, body::F_520990<Set>)                         \
    X(0x5209A0, F_5209a0, method, 8, body::F_5209a0<Set>)

// Two method lines that remove two words each, between request manager routines on both sides.
#define VLR_BULK_RACE_EVENTS_4(X)                                                \
    X(0x520BD0, F_520bd0, method, 8, body::F_520bd0<Set>)                        \
    X(0x520C30, F_520c30, method, 8, body::F_520c30<Set>)

// A method routine with one word to remove and a plain one with none.
#define VLR_BULK_REQUEST_MANAGER_14(X)                                           \
    X(0x520E60, F_520e60, method, 4, body::F_520e60<Set>)                        \
    X(0x521270, F_521270, plain, 0, body::F_521270<Set>)

// Three plain routines of which the last, F_521350, removes two words by itself; the two before it
// leave the stack to their caller.
#define VLR_BULK_RACE_EVENTS_5(X)                                                \
    X(0x5212A0, F_5212a0, plain, 0, body::F_5212a0<Set>)                         \
    X(0x5212D0, F_5212d0, plain, 0, body::F_5212d0<Set>)                         \
    X(0x521350, F_521350, plain, 8, body::F_521350<Set>)

// The request manager's last piece. Its plain lines F_521420 and F_521890 remove one word each,
// the method line F_5217e0 two. The case table at 0x5218FC, listed as code data, starts behind
// F_521890 and before the race events' 0x521910.
#define VLR_BULK_REQUEST_MANAGER_15(X)                                           \
    X(0x521420, F_521420, plain, 4, body::F_521420<Set>)                         \
    X(0x5217C0, F_5217c0, method, 0, body::F_5217c0<Set>)                        \
    X(0x5217E0, F_5217e0, method, 8, body::F_5217e0<Set>)                        \
    X(0x521890, F_521890, plain, 4, body::F_521890<Set>)

// From F_521c20 on there is a row of method lines without stack bytes to remove, and sixteen of
// them are named by the constructed_array lines of VLR_BULK_RECORD_ARRAYS. They are therefore
// reached by address from there as well as through this table. F_5219b0 and F_521a20 are plain and
// remove two words each.
#define VLR_BULK_RACE_EVENTS_6(X)                                                \
    X(0x521910, F_521910, method, 0, body::F_521910<Set>)                        \
    X(0x521920, F_521920, method, 0, body::F_521920<Set>)                        \
    X(0x521930, F_521930, method, 0, body::F_521930<Set>)                        \
    X(0x5219B0, F_5219b0, plain, 8, body::F_5219b0<Set>)                         \
    X(0x521A20, F_521a20, plain, 8, body::F_521a20<Set>)                         \
    X(0x521AE0, F_521ae0, method, 4, body::F_521ae0<Set>)                        \
    X(0x521C20, F_521c20, method, 0, body::F_521c20<Set>)                        \
    X(0x521C60, F_521c60, method, 0, body::F_521c60<Set>)                        \
    X(0x521CA0, F_521ca0, method, 0, body::F_521ca0<Set>)                        \
    X(0x521CE0, F_521ce0, method, 0, body::F_521ce0<Set>)                        \
    X(0x521D20, F_521d20, method, 0, body::F_521d20<Set>)                        \
    X(0x521D60, F_521d60, method, 0, body::F_521d60<Set>)                        \
    X(0x521DA0, F_521da0, method, 0, body::F_521da0<Set>)                        \
    X(0x521DE0, F_521de0, method, 0, body::F_521de0<Set>)                        \
    X(0x521E20, F_521e20, method, 0, body::F_521e20<Set>)                        \
    X(0x521E60, F_521e60, method, 0, body::F_521e60<Set>)                        \
    X(0x521EA0, F_521ea0, method, 0, body::F_521ea0<Set>)                        \
    X(0x521EE0, F_521ee0, method, 0, body::F_521ee0<Set>)                        \
    X(0x521F30, F_521f30, method, 0, body::F_521f30<Set>)                        \
    X(0x521F70, F_521f70, method, 0, body::F_521f70<Set>)                        \
    X(0x521FB0, F_521fb0, method, 0, body::F_521fb0<Set>)                        \
    X(0x521FF0, F_521ff0, method, 0, body::F_521ff0<Set>)                        \
    X(0x522040, F_522040, method, 0, body::F_522040<Set>)                        \
    X(0x522080, F_522080, method, 0, body::F_522080<Set>)                        \
    X(0x5220C0, F_5220c0, method, 0, body::F_5220c0<Set>)                        \
    X(0x522100, F_522100, method, 0, body::F_522100<Set>)                        \
    X(0x522140, F_522140, method, 0, body::F_522140<Set>)                        \
    X(0x522180, F_522180, method, 0, body::F_522180<Set>)                        \
    X(0x5221C0, F_5221c0, method, 0, body::F_5221c0<Set>)                        \
    X(0x522200, F_522200, method, 0, body::F_522200<Set>)                        \
    X(0x522240, F_522240, method, 0, body::F_522240<Set>)

// The main run of the library. set_hook serves six addresses: three with named hooks and three
// with the neighbouring words 0x85DE98, 0x85DE9C and 0x85DEA0. Other shared bodies differ by a
// number as well: entry_message by 23 and 24, held_reference by 0, 8 and 16, pump_entry_byte by
// 13, 14, 16 and 17, with 15 left out. The tables 0x5355C8 and 0x535B94 in its gaps are listed as
// code data, and the timer's 0x534A90 and 0x534AB0 are native.
#define VLR_BULK_NETLIB_BASE_4(X)                                                \
    X(0x523170, F_523170, plain, 0, body::set_hook<Set, body::kAllocHook>)       \
    X(0x523180, F_523180, plain, 0, body::set_hook<Set, body::kFreeHook>)        \
    X(0x523190, F_523190, plain, 0, body::set_hook<Set, body::kReallocHook>)     \
    X(0x5231A0, F_5231a0, plain, 0, body::set_hook<Set, 0x85DE98>)               \
    X(0x5231B0, F_5231b0, plain, 0, body::set_hook<Set, 0x85DE9C>)               \
    X(0x5231C0, F_5231c0, plain, 0, body::set_hook<Set, 0x85DEA0>)               \
    X(0x523200, F_523200, plain, 0, body::F_523200<Set>)                         \
    X(0x523240, F_523240, method, 4, body::F_523240<Set>)                        \
    X(0x5232A0, F_5232a0, method, 4, body::F_5232a0<Set>)                        \
    X(0x523300, F_523300, method, 8, body::F_523300<Set>)                        \
    X(0x523520, F_523520, method, 0, body::F_523520<Set>)                        \
    X(0x523640, F_523640, method, 8, body::F_523640<Set>)                        \
    X(0x5236E0, F_5236e0, method, 8, body::F_5236e0<Set>)                        \
    X(0x5239F0, F_5239f0, method, 4, body::F_5239f0<Set>)                        \
    X(0x523A50, F_523a50, method, 8, body::F_523a50<Set>)                        \
    X(0x523B00, F_523b00, method, 12, body::F_523b00<Set>)                       \
    X(0x523BD0, F_523bd0, method, 16, body::F_523bd0<Set>)                       \
    X(0x523CD0, F_523cd0, method, 4, body::F_523cd0<Set>)                        \
    X(0x523CF0, F_523cf0, method, 4, body::F_523cf0<Set>)                        \
    X(0x523D00, F_523d00, method, 4, body::F_523d00<Set>)                        \
    X(0x523D50, F_523d50, method, 0, body::F_523d50<Set>)                        \
    X(0x523D60, F_523d60, method, 4, body::F_523d60<Set>)                        \
    X(0x523DF0, F_523df0, method, 0, body::F_523df0<Set>)                        \
    X(0x523E40, F_523e40, method, 16, body::F_523e40<Set>)                       \
    X(0x523E80, F_523e80, method, 4, body::F_523e80<Set>)                        \
    X(0x523F40, F_523f40, plain, 0, body::F_523f40<Set>)                         \
    X(0x523FB0, F_523fb0, plain, 0, body::F_523fb0<Set>)                         \
    X(0x5240C0, F_5240c0, method, 0, body::F_5240c0<Set>)                        \
    X(0x5240D0, F_5240d0, method, 4, body::F_5240d0<Set>)                        \
    X(0x524120, F_524120, method, 0, body::F_524120<Set>)                        \
    X(0x5242D0, F_5242d0, plain, 0, body::F_5242d0<Set>)                         \
    X(0x524370, F_524370, method, 0, body::F_524370<Set>)                        \
    X(0x524380, F_524380, method, 0, body::F_524380<Set>)                        \
    X(0x524390, F_524390, method, 4, body::F_524390<Set>)                        \
    X(0x5243F0, F_5243f0, plain, 8, body::F_5243f0<Set>)                         \
    X(0x524440, F_524440, method, 4, body::F_524440<Set>)                        \
    X(0x524600, F_524600, method, 4, body::F_524600<Set>)                        \
    X(0x524610, F_524610, method, 0, body::F_524610<Set>)                        \
    X(0x524770, F_524770, method, 4, body::F_524770<Set>)                        \
    X(0x5247E0, F_5247e0, method, 4, body::F_5247e0<Set>)                        \
    X(0x5248E0, F_5248e0, method, 12, body::F_5248e0<Set>)                       \
    X(0x524CD0, F_524cd0, method, 0, body::F_524cd0<Set>)                        \
    X(0x524CF0, F_524cf0, method, 0, body::F_524cf0<Set>)                        \
    X(0x524D00, F_524d00, method, 4, body::F_524d00<Set>)                        \
    X(0x524D40, F_524d40, method, 4, body::F_524d40<Set>)                        \
    X(0x524D50, F_524d50, method, 0, body::F_524d50<Set>)                        \
    X(0x524D70, F_524d70, method, 8, body::F_524d70<Set>)                        \
    X(0x524E00, F_524e00, method, 4, body::F_524e00<Set>)                        \
    X(0x524E20, F_524e20, method, 16, body::F_524e20<Set>)                       \
    X(0x524E50, F_524e50, method, 16, body::F_524e50<Set>)                       \
    X(0x524E80, F_524e80, method, 0, body::F_524e80<Set>)                        \
    X(0x524EA0, F_524ea0, method, 4, body::F_524ea0<Set>)                        \
    X(0x524EC0, F_524ec0, method, 8, body::F_524ec0<Set>)                        \
    X(0x524F00, F_524f00, method, 4, body::F_524f00<Set>)                        \
    X(0x524F30, F_524f30, method, 0, body::F_524f30<Set>)                        \
    X(0x524F40, F_524f40, method, 16, body::F_524f40<Set>)                       \
    X(0x524FA0, F_524fa0, method, 16, body::F_524fa0<Set>)                       \
    X(0x525000, F_525000, method, 8, body::F_525000<Set>)                        \
    X(0x525050, F_525050, method, 0, body::F_525050<Set>)                        \
    X(0x525140, F_525140, method, 0, body::F_525140<Set>)                        \
    X(0x525340, F_525340, plain, 0, body::F_525340<Set>)                         \
    X(0x5253D0, F_5253d0, plain, 0, body::F_5253d0<Set>)                         \
    X(0x525410, F_525410, plain, 0, body::F_525410<Set>)                         \
    X(0x525490, F_525490, method, 0, body::F_525490<Set>)                        \
    X(0x5254A0, F_5254a0, method, 4, body::F_5254a0<Set>)                        \
    X(0x5254E0, F_5254e0, method, 4, body::F_5254e0<Set>)                        \
    X(0x525540, F_525540, method, 4, body::F_525540<Set>)                        \
    X(0x5255A0, F_5255a0, method, 8, body::hash_map_construct<Set, 0x5EAEC8>)    \
    X(0x525670, F_525670, method, 20, body::F_525670<Set>)                       \
    X(0x5257E0, F_5257e0, method, 0, body::F_5257e0<Set>)                        \
    X(0x525860, F_525860, method, 4, body::F_525860<Set>)                        \
    X(0x5258C0, F_5258c0, method, 0, body::F_5258c0<Set>)                        \
    X(0x525A10, F_525a10, method, 8, body::F_525a10<Set>)                        \
    X(0x525A30, F_525a30, method, 0, body::F_525a30<Set>)                        \
    X(0x525A60, F_525a60, plain, 0, body::F_525a60<Set>)                         \
    X(0x525AA0, F_525aa0, plain, 0, body::F_525aa0<Set>)                         \
    X(0x525AD0, F_525ad0, plain, 0, body::F_525ad0<Set>)                         \
    X(0x525B30, F_525b30, plain, 0, body::F_525b30<Set>)                         \
    X(0x525B90, F_525b90, method, 0, body::F_525b90<Set>)                        \
    X(0x525BA0, F_525ba0, plain, 16, body::F_525ba0<Set>)                        \
    X(0x525C30, F_525c30, method, 0, body::F_525c30<Set>)                        \
    X(0x525F10, F_525f10, method, 0, body::F_525f10<Set>)                        \
    X(0x525F20, F_525f20, method, 4, body::F_525f20<Set>)                        \
    X(0x525F30, F_525f30, method, 0, body::F_525f30<Set>)                        \
    X(0x525F80, F_525f80, method, 0, body::F_525f80<Set>)                        \
    X(0x526810, F_526810, method, 0, body::F_526810<Set>)                        \
    X(0x526A50, F_526a50, method, 4, body::F_526a50<Set>)                        \
    X(0x5274D0, F_5274d0, method, 0, body::session_count_get<Set, 32>)           \
    X(0x527770, F_527770, method, 0, body::F_527770<Set>)                        \
    X(0x527DD0, F_527dd0, method, 0, body::F_527dd0<Set>)                        \
    X(0x52ABA0, F_52aba0, method, 4, body::F_52aba0<Set>)                        \
    X(0x52AEF0, F_52aef0, method, 4, body::F_52aef0<Set>)                        \
    X(0x52E480, F_52e480, plain, 0, body::F_52e480<Set>)                         \
    X(0x52E620, F_52e620, method, 16, body::F_52e620<Set>)                       \
    X(0x52FAE0, F_52fae0, method, 0, body::F_52fae0<Set>)                        \
    X(0x52FC10, F_52fc10, method, 4, body::F_52fc10<Set>)                        \
    X(0x52FC40, F_52fc40, method, 4, body::F_52fc40<Set>)                        \
    X(0x52FC70, F_52fc70, method, 4, body::array_element<Set, 0x5EC4A0, 104>)    \
    X(0x52FD20, F_52fd20, method, 8, body::hash_map_construct<Set, 0x5EC4F8>)    \
    X(0x52FEB0, F_52feb0, method, 4, body::F_52feb0<Set>)                        \
    X(0x530030, F_530030, method, 4, body::F_530030<Set>)                        \
    X(0x530090, F_530090, method, 4, body::F_530090<Set>)                        \
    X(0x530190, F_530190, method, 4, body::F_530190<Set>)                        \
    X(0x5302E0, F_5302e0, method, 4, body::F_5302e0<Set>)                        \
    X(0x530330, F_530330, method, 0, body::F_530330<Set>)                        \
    X(0x530600, F_530600, method, 0, body::F_530600<Set>)                        \
    X(0x5307E0, F_5307e0, method, 0, body::F_5307e0<Set>)                        \
    X(0x5308F0, F_5308f0, method, 0, body::F_5308f0<Set>)                        \
    X(0x531060, F_531060, method, 0, body::F_531060<Set>)                        \
    X(0x531220, F_531220, method, 4, body::F_531220<Set>)                        \
    X(0x531720, F_531720, method, 0, body::F_531720<Set>)                        \
    X(0x5318A0, F_5318a0, method, 0, body::F_5318a0<Set>)                        \
    X(0x531AA0, F_531aa0, method, 4, body::F_531aa0<Set>)                        \
    X(0x531C10, F_531c10, method, 8, body::hash_map_construct<Set, 0x5ECA88>)    \
    X(0x531CE0, F_531ce0, method, 8, body::F_531ce0<Set>)                        \
    X(0x532890, F_532890, method, 4, body::entry_message<Set, 23>)               \
    X(0x532A30, F_532a30, method, 4, body::entry_message<Set, 24>)               \
    X(0x532EE0, F_532ee0, method, 0, body::F_532ee0<Set>)                        \
    X(0x533510, F_533510, method, 4, body::F_533510<Set>)                        \
    X(0x533F00, F_533f00, method, 4, body::F_533f00<Set>)                        \
    X(0x533F60, F_533f60, method, 4, body::F_533f60<Set>)                        \
    X(0x534080, F_534080, method, 0, body::F_534080<Set>)                        \
    X(0x534090, F_534090, method, 4, body::F_534090<Set>)                        \
    X(0x5340C0, F_5340c0, method, 4, body::F_5340c0<Set>)                        \
    X(0x5341D0, F_5341d0, method, 0, body::F_5341d0<Set>)                        \
    X(0x534230, F_534230, method, 0, body::F_534230<Set>)                        \
    X(0x534240, F_534240, method, 8, body::F_534240<Set>)                        \
    X(0x534290, F_534290, method, 0, body::F_534290<Set>)                        \
    X(0x534360, F_534360, method, 8, body::F_534360<Set>)                        \
    X(0x534420, F_534420, method, 4, body::held_reference<Set, 0>)               \
    X(0x534440, F_534440, method, 4, body::F_534440<Set>)                        \
    X(0x5344C0, F_5344c0, method, 0, body::pump_entry_byte<Set, 13>)             \
    X(0x5344D0, F_5344d0, method, 0, body::pump_entry_byte<Set, 14>)             \
    X(0x5344E0, F_5344e0, method, 0, body::pump_entry_byte<Set, 16>)             \
    X(0x5344F0, F_5344f0, method, 0, body::pump_entry_byte<Set, 17>)             \
    X(0x534500, F_534500, method, 4, body::held_reference<Set, 8>)               \
    X(0x534520, F_534520, method, 4, body::held_reference<Set, 16>)              \
    X(0x534540, F_534540, method, 0, body::F_534540<Set>)                        \
    X(0x534A20, F_534a20, method, 0, body::F_534a20<Set>)                        \
    X(0x534B50, F_534b50, method, 0, body::F_534b50<Set>)                        \
    X(0x534C40, F_534c40, method, 0, body::F_534c40<Set>)                        \
    X(0x534C50, F_534c50, method, 0, body::F_534c50<Set>)                        \
    X(0x534C60, F_534c60, method, 0, body::F_534c60<Set>)                        \
    X(0x534C70, F_534c70, method, 0, body::F_534c70<Set>)                        \
    X(0x534DD0, F_534dd0, method, 0, body::F_534dd0<Set>)                        \
    X(0x534F40, F_534f40, method, 0, body::F_534f40<Set>)                        \
    X(0x5350B0, F_5350b0, method, 8, body::F_5350b0<Set>)                        \
    X(0x535430, F_535430, method, 0, body::F_535430<Set>)                        \
    X(0x5355D0, F_5355d0, method, 4, body::F_5355d0<Set>)                        \
    X(0x5356C0, F_5356c0, method, 0, body::F_5356c0<Set>)                        \
    X(0x535770, F_535770, method, 0, body::F_535770<Set>)                        \
    X(0x535790, F_535790, method, 0, body::F_535790<Set>)                        \
    X(0x5357A0, F_5357a0, method, 0, body::F_5357a0<Set>)                        \
    X(0x5357F0, F_5357f0, method, 8, body::F_5357f0<Set>)                        \
    X(0x5358C0, F_5358c0, method, 0, body::F_5358c0<Set>)                        \
    X(0x5358F0, F_5358f0, method, 0, body::F_5358f0<Set>)                        \
    X(0x535BA0, F_535ba0, method, 4, body::F_535ba0<Set>)                        \
    X(0x535BC0, F_535bc0, method, 16, body::F_535bc0<Set>)                       \
    X(0x535CD0, F_535cd0, method, 0, body::F_535cd0<Set>)                        \
    X(0x535CE0, F_535ce0, method, 0, body::F_535ce0<Set>)                        \
    X(0x535D30, F_535d30, method, 16, body::F_535d30<Set>)                       \
    X(0x535E50, F_535e50, method, 0, body::F_535e50<Set>)                        \
    X(0x535E60, F_535e60, method, 16, body::F_535e60<Set>)                       \
    X(0x535EF0, F_535ef0, method, 0, body::F_535ef0<Set>)                        \
    X(0x535F00, F_535f00, method, 0, body::F_535f00<Set>)                        \
    X(0x535F10, F_535f10, method, 16, body::F_535f10<Set>)

// The last sound lines, six plain routines without stack bytes to remove, in the middle of the
// network library.
#define VLR_BULK_SOUND_LIBRARY_4(X)                                              \
    X(0x549A60, F_549a60, plain, 0, body::F_549a60<Set>)                         \
    X(0x549B60, F_549b60, plain, 0, body::F_549b60<Set>)                         \
    X(0x54AA10, F_54aa10, plain, 0, body::F_54aa10<Set>)                         \
    X(0x54AB70, F_54ab70, plain, 0, body::F_54ab70<Set>)                         \
    X(0x54ABB0, F_54abb0, plain, 0, body::F_54abb0<Set>)                         \
    X(0x54B150, F_54b150, plain, 0, body::F_54b150<Set>)

#define VLR_BULK_NETLIB_BASE_5(X)                                                \
    X(0x55A940, F_55a940, method, 0, body::F_55a940<Set>)                        \
    X(0x55A950, F_55a950, method, 0, body::F_55a950<Set>)                        \
    X(0x55A990, F_55a990, method, 4, body::F_55a990<Set>)                        \
    X(0x55AAB0, F_55aab0, method, 4, body::F_55aab0<Set>)                        \
    X(0x55AAE0, F_55aae0, method, 0, body::F_55aae0<Set>)                        \
    X(0x55ABE0, F_55abe0, method, 4, body::F_55abe0<Set>)                        \
    X(0x55AED0, F_55aed0, method, 4, body::F_55aed0<Set>)                        \
    X(0x55C690, F_55c690, method, 8, body::F_55c690<Set>)                        \
    X(0x55C790, F_55c790, method, 24, body::F_55c790<Set>)                       \
    X(0x55C950, F_55c950, method, 4, body::F_55c950<Set>)                        \
    X(0x55C990, F_55c990, method, 0, body::list_first<Set, 0x608258>)            \
    X(0x55C9E0, F_55c9e0, method, 8, body::hash_map_construct<Set, 0x608308>)    \
    X(0x55CAB0, F_55cab0, method, 0, body::F_55cab0<Set>)                        \
    X(0x55CB40, F_55cb40, method, 0, body::each_connection<Set, 6, 0x6083D0, 141, 0x608428, false>) \
    X(0x55CC60, F_55cc60, method, 4, body::F_55cc60<Set>)                        \
    X(0x55CED0, F_55ced0, method, 0, body::list_front<Set, 0x6084D8, 0x55C990>)  \
    X(0x55CF20, F_55cf20, method, 8, body::F_55cf20<Set>)                        \
    X(0x55D010, F_55d010, method, 8, body::F_55d010<Set>)                        \
    X(0x55D0C0, F_55d0c0, method, 4, body::F_55d0c0<Set>)                        \
    X(0x55D1B0, F_55d1b0, method, 0, body::F_55d1b0<Set>)                        \
    X(0x55D1F0, F_55d1f0, method, 4, body::F_55d1f0<Set>)                        \
    X(0x55D910, F_55d910, method, 4, body::F_55d910<Set>)                        \
    X(0x55D980, F_55d980, method, 0, body::list_remove_first<Set, 0x6086D0, 0x562A60>) \
    X(0x55D9E0, F_55d9e0, method, 0, body::each_connection<Set, 7, 0x608750, 122, 0x608784, true>) \
    X(0x55DB00, F_55db00, method, 0, body::F_55db00<Set>)                        \
    X(0x55DC10, F_55dc10, plain, 0, body::F_55dc10<Set>)                         \
    X(0x55DCB0, F_55dcb0, method, 20, body::F_55dcb0<Set>)                       \
    X(0x55DD90, F_55dd90, method, 0, body::F_55dd90<Set>)                        \
    X(0x55E100, F_55e100, method, 0, body::F_55e100<Set>)                        \
    X(0x55E1C0, F_55e1c0, method, 8, body::F_55e1c0<Set>)                        \
    X(0x55E250, F_55e250, method, 0, body::F_55e250<Set>)                        \
    X(0x55E300, F_55e300, method, 4, body::F_55e300<Set>)                        \
    X(0x55E430, F_55e430, method, 0, body::F_55e430<Set>)                        \
    X(0x55E5D0, F_55e5d0, method, 0, body::F_55e5d0<Set>)                        \
    X(0x55F010, F_55f010, method, 4, body::F_55f010<Set>)                        \
    X(0x55F320, F_55f320, method, 0, body::list_remove_first<Set, 0x608D70, 0x55F010>) \
    X(0x560170, F_560170, method, 0, body::F_560170<Set>)                        \
    X(0x5602A0, F_5602a0, method, 0, body::F_5602a0<Set>)                        \
    X(0x5615E0, F_5615e0, method, 0, body::F_5615e0<Set>)                        \
    X(0x562A60, F_562a60, method, 4, body::F_562a60<Set>)                        \
    X(0x562BB0, F_562bb0, method, 0, body::list_remove_first<Set, 0x609BD8, 0x562A60>) \
    X(0x562D60, F_562d60, method, 0, body::F_562d60<Set>)                        \
    X(0x562DA0, F_562da0, method, 0, body::F_562da0<Set>)                        \
    X(0x563480, F_563480, method, 0, body::F_563480<Set>)                        \
    X(0x5634B0, F_5634b0, method, 0, body::F_5634b0<Set>)

// The last line of the fifth screens group, a method routine far from the others, which end at
// 0x4E6200.
#define VLR_BULK_FRONTEND_SCREENS5_2(X)                                          \
    X(0x563B10, F_563b10, method, 0, body::F_563b10<Set>)

// The key arguments go in pairs: key_map_advance and key_map_erase take 0x30 and 0x34 for one map,
// 0x40 and 0x44 for another. An erase also names a release routine, 0x5698F0 or 0x567C70, and the
// map_clear lines at 0x569FC0 and 0x568940 name the same two, so advance, erase and clear of one
// map must be changed together. map_clear at 0x568370 names 0x524CF0 of VLR_BULK_NETLIB_BASE_4.
#define VLR_BULK_NETLIB_BASE_5B(X)                                               \
    X(0x5653F0, F_5653f0, method, 0, body::F_5653f0<Set>)                        \
    X(0x565840, F_565840, method, 8, body::F_565840<Set>)                        \
    X(0x565AF0, F_565af0, method, 0, body::F_565af0<Set>)                        \
    X(0x565B20, F_565b20, method, 0, body::F_565b20<Set>)                        \
    X(0x565B30, F_565b30, method, 0, body::F_565b30<Set>)                        \
    X(0x565B50, F_565b50, method, 0, body::F_565b50<Set>)                        \
    X(0x565B80, F_565b80, method, 0, body::F_565b80<Set>)                        \
    X(0x565B90, F_565b90, method, 0, body::F_565b90<Set>)                        \
    X(0x565BC0, F_565bc0, method, 0, body::F_565bc0<Set>)                        \
    X(0x565C10, F_565c10, method, 12, body::F_565c10<Set>)                       \
    X(0x565C50, F_565c50, method, 8, body::F_565c50<Set>)                        \
    X(0x566230, F_566230, method, 4, body::F_566230<Set>)                        \
    X(0x566480, F_566480, method, 0, body::F_566480<Set>)                        \
    X(0x5664C0, F_5664c0, method, 0, body::F_5664c0<Set>)                        \
    X(0x5664F0, F_5664f0, method, 0, body::F_5664f0<Set>)                        \
    X(0x566500, F_566500, method, 8, body::F_566500<Set>)                        \
    X(0x566570, F_566570, method, 8, body::F_566570<Set>)                        \
    X(0x5665F0, F_5665f0, method, 8, body::F_5665f0<Set>)                        \
    X(0x566720, F_566720, method, 0, body::F_566720<Set>)                        \
    X(0x566D90, F_566d90, method, 8, body::hash_map_construct<Set, 0x60AB90>)    \
    X(0x566E60, F_566e60, plain, 12, body::F_566e60<Set>)                        \
    X(0x566F00, F_566f00, method, 4, body::F_566f00<Set>)                        \
    X(0x566F40, F_566f40, method, 4, body::F_566f40<Set>)                        \
    X(0x566FD0, F_566fd0, plain, 12, body::F_566fd0<Set>)                        \
    X(0x567060, F_567060, method, 8, body::F_567060<Set>)                        \
    X(0x567330, F_567330, method, 4, body::F_567330<Set>)                        \
    X(0x567540, F_567540, method, 0, body::F_567540<Set>)                        \
    X(0x567720, F_567720, method, 4, body::F_567720<Set>)                        \
    X(0x567870, F_567870, method, 0, body::list_first<Set, 0x60AD80>)            \
    X(0x5678C0, F_5678c0, method, 4, body::F_5678c0<Set>)                        \
    X(0x567980, F_567980, method, 0, body::counted_pair_release<Set>)            \
    X(0x567A10, F_567a10, method, 8, body::hash_map_construct<Set, 0x60AE40>)    \
    X(0x567B40, F_567b40, method, 8, body::hash_map_construct<Set, 0x60AEC0>)    \
    X(0x567C10, F_567c10, method, 4, body::F_567c10<Set>)                        \
    X(0x567C70, F_567c70, method, 0, body::F_567c70<Set>)                        \
    X(0x567DD0, F_567dd0, method, 0, body::list_front<Set, 0x60AF68, 0x567870>)  \
    X(0x567E20, F_567e20, method, 0, body::map_clear<Set, 0x567980, 8>)          \
    X(0x567E80, F_567e80, plain, 0, body::F_567e80<Set>)                         \
    X(0x567E90, F_567e90, method, 4, body::F_567e90<Set>)                        \
    X(0x567EF0, F_567ef0, method, 8, body::F_567ef0<Set>)                        \
    X(0x568370, F_568370, method, 0, body::map_clear<Set, 0x524CF0, 0x0C, 4>)    \
    X(0x5683D0, F_5683d0, method, 4, body::F_5683d0<Set>)                        \
    X(0x568540, F_568540, method, 0, body::F_568540<Set>)                        \
    X(0x568580, F_568580, method, 0, body::F_568580<Set>)                        \
    X(0x5688E0, F_5688e0, method, 0, body::list_remove_first<Set, 0x60B2E8, 0x567E90>) \
    X(0x568940, F_568940, method, 0, body::map_clear<Set, 0x567C70, 0x44>)       \
    X(0x5689D0, F_5689d0, method, 0, body::map_clear<Set, 0x568580, 16>)         \
    X(0x568A30, F_568a30, method, 0, body::F_568a30<Set>)                        \
    X(0x568D80, F_568d80, method, 0, body::F_568d80<Set>)                        \
    X(0x568E10, F_568e10, method, 0, body::F_568e10<Set>)                        \
    X(0x568F60, F_568f60, method, 16, body::F_568f60<Set>)                       \
    X(0x5690A0, F_5690a0, method, 4, body::F_5690a0<Set>)                        \
    X(0x5691E0, F_5691e0, method, 16, body::F_5691e0<Set>)                       \
    X(0x569300, F_569300, method, 0, body::list_first<Set, 0x60B4A8>)            \
    X(0x569350, F_569350, method, 0, body::F_569350<Set>)                        \
    X(0x569400, F_569400, method, 4, body::key_map_advance<Set, 0x30, 0x34>)     \
    X(0x569520, F_569520, method, 8, body::hash_map_construct<Set, 0x60B4F0>)    \
    X(0x569620, F_569620, method, 4, body::F_569620<Set>)                        \
    X(0x569690, F_569690, method, 8, body::F_569690<Set>)                        \
    X(0x569860, F_569860, method, 4, body::F_569860<Set>)                        \
    X(0x5698F0, F_5698f0, method, 0, body::F_5698f0<Set>)                        \
    X(0x569980, F_569980, method, 0, body::F_569980<Set>)                        \
    X(0x569B30, F_569b30, method, 4, body::F_569b30<Set>)                        \
    X(0x569EF0, F_569ef0, method, 0, body::list_front<Set, 0x60B720, 0x569300>)  \
    X(0x569F40, F_569f40, plain, 0, body::F_569f40<Set>)                         \
    X(0x569F60, F_569f60, method, 0, body::list_remove_first<Set, 0x60B75C, 0x569620>) \
    X(0x569FC0, F_569fc0, method, 0, body::map_clear<Set, 0x5698F0, 0x34>)       \
    X(0x56A040, F_56a040, method, 4, body::key_map_erase<Set, 0x30, 0x34, 0x5698F0>) \
    X(0x56A0C0, F_56a0c0, method, 12, body::F_56a0c0<Set>)                       \
    X(0x56A190, F_56a190, method, 0, body::F_56a190<Set>)                        \
    X(0x56A2F0, F_56a2f0, method, 4, body::F_56a2f0<Set>)                        \
    X(0x56A780, F_56a780, method, 0, body::F_56a780<Set>)                        \
    X(0x56B220, F_56b220, method, 0, body::F_56b220<Set>)                        \
    X(0x56B3D0, F_56b3d0, method, 0, body::F_56b3d0<Set>)                        \
    X(0x56BDC0, F_56bdc0, method, 4, body::F_56bdc0<Set>)                        \
    X(0x56BDE0, F_56bde0, method, 4, body::F_56bde0<Set>)                        \
    X(0x56D0A0, F_56d0a0, method, 8, body::F_56d0a0<Set>)                        \
    X(0x56D3B0, F_56d3b0, method, 0, body::F_56d3b0<Set>)                        \
    X(0x56D9A0, F_56d9a0, method, 0, body::F_56d9a0<Set>)                        \
    X(0x56DA30, F_56da30, method, 4, body::key_map_advance<Set, 0x40, 0x44>)     \
    X(0x56DB00, F_56db00, method, 4, body::F_56db00<Set>)                        \
    X(0x56DC50, F_56dc50, method, 8, body::hash_map_construct<Set, 0x60CBD8>)    \
    X(0x56DD80, F_56dd80, method, 8, body::hash_map_construct<Set, 0x60CC98>)    \
    X(0x56DEA0, F_56dea0, method, 0, body::F_56dea0<Set>)                        \
    X(0x56E2F0, F_56e2f0, method, 4, body::key_map_erase<Set, 0x40, 0x44, 0x567C70>) \
    X(0x56E5E0, F_56e5e0, method, 0, body::F_56e5e0<Set>)                        \
    X(0x56EB60, F_56eb60, method, 12, body::F_56eb60<Set>)                       \
    X(0x56EDA0, F_56eda0, method, 0, body::F_56eda0<Set>)                        \
    X(0x56EDB0, F_56edb0, method, 0, body::F_56edb0<Set>)                        \
    X(0x56EDE0, F_56ede0, method, 0, body::F_56ede0<Set>)                        \
    X(0x56EE00, F_56ee00, method, 0, body::F_56ee00<Set>)                        \
    X(0x56EE70, F_56ee70, method, 0, body::F_56ee70<Set>)                        \
    X(0x56F170, F_56f170, method, 0, body::F_56f170<Set>)                        \
    X(0x56F180, F_56f180, method, 0, body::F_56f180<Set>)                        \
    X(0x56F190, F_56f190, method, 4, body::F_56f190<Set>)                        \
    X(0x56F1D0, F_56f1d0, method, 4, body::F_56f1d0<Set>)                        \
    X(0x56F1E0, F_56f1e0, method, 4, body::F_56f1e0<Set>)                        \
    X(0x56F200, F_56f200, method, 0, body::F_56f200<Set>)                        \
    X(0x56F220, F_56f220, method, 0, body::F_56f220<Set>)                        \
    X(0x56F230, F_56f230, method, 0, body::F_56f230<Set>)                        \
    X(0x56F290, F_56f290, method, 16, body::F_56f290<Set>)                       \
    X(0x56F300, F_56f300, method, 8, body::F_56f300<Set>)                        \
    X(0x56F370, F_56f370, method, 16, body::F_56f370<Set>)                       \
    X(0x56F500, F_56f500, method, 0, body::F_56f500<Set>)                        \
    X(0x56F590, F_56f590, method, 12, body::F_56f590<Set>)                       \
    X(0x56F660, F_56f660, method, 16, body::F_56f660<Set>)                       \
    X(0x56F8F0, F_56f8f0, method, 4, body::F_56f8f0<Set>)                        \
    X(0x56F930, F_56f930, method, 16, body::F_56f930<Set>)                       \
    X(0x5705F0, F_5705f0, method, 0, body::F_5705f0<Set>)                        \
    X(0x570890, F_570890, method, 0, body::F_570890<Set>)                        \
    X(0x5708A0, F_5708a0, method, 16, body::F_5708a0<Set>)                       \
    X(0x570A30, F_570a30, method, 20, body::F_570a30<Set>)                       \
    X(0x570A90, F_570a90, method, 8, body::F_570a90<Set>)

// The label's second line, a method routine 0x30 bytes behind the network library's 0x570A90 and
// 0x20 before its 0x570AE0.
#define VLR_BULK_SCROLL_LABEL_2(X)                                               \
    X(0x570AC0, F_570ac0, method, 0, body::F_570ac0<Set>)

// A method routine with four words to remove and, far behind it, a plain one. The C runtime's atof
// 0x5813BB and the array helpers 0x58165D and 0x5816BD lie between them as native lines; so does
// the sort 0x580CB0, which the traffic module holds.
#define VLR_BULK_NETLIB_BASE_6(X)                                                \
    X(0x570AE0, F_570ae0, method, 16, body::F_570ae0<Set>)                       \
    X(0x582194, F_582194, plain, 0, body::F_582194<Set>)

// The highest address of the set, so this piece ends VLR_BULK_ROUTINES. A routine above 0x5826D0
// would need a new piece after it.
#define VLR_BULK_LAN_RATINGS_4(X)                                                \
    X(0x5826D0, F_5826d0, plain, 0, body::F_5826d0<Set>)

// The families as wholes, for their files.
#define VLR_BULK_RACE_START(X) VLR_BULK_RACE_START_1(X) VLR_BULK_RACE_START_2(X) VLR_BULK_RACE_START_3(X) VLR_BULK_RACE_START_4(X) VLR_BULK_RACE_START_5(X) VLR_BULK_RACE_START_6(X) VLR_BULK_RACE_START_7(X)
// The four pieces reach from 0x401490 to 0x418270. A new piece has to be entered twice, here for
// the family's file and in VLR_BULK_ROUTINES for the table; entered in one place alone, the two
// expansions would no longer hold the same routines.
#define VLR_BULK_RENDER_LEAVES(X) VLR_BULK_RENDER_LEAVES_1(X) VLR_BULK_RENDER_LEAVES_2(X) VLR_BULK_RENDER_LEAVES_3(X) VLR_BULK_RENDER_LEAVES_4(X)
// Sixteen pieces in address order, 0x402300 to 0x4F2130. The toolkit is used in so many places
// that its routines lie between those of almost every other family.
#define VLR_BULK_UI_TOOLKIT(X) VLR_BULK_UI_TOOLKIT_1(X) VLR_BULK_UI_TOOLKIT_2(X) VLR_BULK_UI_TOOLKIT_3(X) VLR_BULK_UI_TOOLKIT_4(X) VLR_BULK_UI_TOOLKIT_5(X) VLR_BULK_UI_TOOLKIT_6(X) VLR_BULK_UI_TOOLKIT_7(X) VLR_BULK_UI_TOOLKIT_8(X) VLR_BULK_UI_TOOLKIT_9(X) VLR_BULK_UI_TOOLKIT_10(X) VLR_BULK_UI_TOOLKIT_11(X) VLR_BULK_UI_TOOLKIT_12(X) VLR_BULK_UI_TOOLKIT_13(X) VLR_BULK_UI_TOOLKIT_14(X) VLR_BULK_UI_TOOLKIT_15(X) VLR_BULK_UI_TOOLKIT_16(X)
// All nine pieces are plain lines with 0 bytes removed, from 0x4041E0 to 0x48BED0, so a line of
// another shape would stand out in this family.
#define VLR_BULK_RENDER_CORE(X) VLR_BULK_RENDER_CORE_1(X) VLR_BULK_RENDER_CORE_2(X) VLR_BULK_RENDER_CORE_3(X) VLR_BULK_RENDER_CORE_4(X) VLR_BULK_RENDER_CORE_5(X) VLR_BULK_RENDER_CORE_6(X) VLR_BULK_RENDER_CORE_7(X) VLR_BULK_RENDER_CORE_8(X) VLR_BULK_RENDER_CORE_9(X)
// Seven pieces from 0x40A0A0 to 0x449E30. All lines are plain, and 0x4493B0 in _6 is the one that
// removes a word.
#define VLR_BULK_RACE_SETUP(X) VLR_BULK_RACE_SETUP_1(X) VLR_BULK_RACE_SETUP_2(X) VLR_BULK_RACE_SETUP_3(X) VLR_BULK_RACE_SETUP_4(X) VLR_BULK_RACE_SETUP_5(X) VLR_BULK_RACE_SETUP_6(X) VLR_BULK_RACE_SETUP_7(X)
// Four pieces: the first holds the method lines and those that remove stack bytes, the other three
// are plain with 0.
#define VLR_BULK_SOUND_LIBRARY(X) VLR_BULK_SOUND_LIBRARY_1(X) VLR_BULK_SOUND_LIBRARY_2(X) VLR_BULK_SOUND_LIBRARY_3(X) VLR_BULK_SOUND_LIBRARY_4(X)
// Seven routines in four pieces, two plain ones first and one last, with the method lines in _2
// and _3.
#define VLR_BULK_OBJECT_RUNTIME(X) VLR_BULK_OBJECT_RUNTIME_1(X) VLR_BULK_OBJECT_RUNTIME_2(X) VLR_BULK_OBJECT_RUNTIME_3(X) VLR_BULK_OBJECT_RUNTIME_4(X)
// The letter piece 5B comes between _5 and _6, because the frontend's 0x563B10 splits that run.
// Piece _4 also has to be present for the template addresses in 5B to name a listed routine.
#define VLR_BULK_NETLIB_BASE(X) VLR_BULK_NETLIB_BASE_1(X) VLR_BULK_NETLIB_BASE_2(X) VLR_BULK_NETLIB_BASE_3(X) VLR_BULK_NETLIB_BASE_4(X) VLR_BULK_NETLIB_BASE_5(X) VLR_BULK_NETLIB_BASE_5B(X) VLR_BULK_NETLIB_BASE_6(X)
// Both pieces are plain lines; three routines of the race set-up's fourth piece and the course
// area's first lie between them in the full list.
#define VLR_BULK_COURSE_CELLS(X) VLR_BULK_COURSE_CELLS_1(X) VLR_BULK_COURSE_CELLS_2(X)
// 1B stands last, not second: its 0x4F5F00 is the family's highest address, while 6B sits in its
// numeric place. The order here is that of the addresses, whatever the suffix.
#define VLR_BULK_RACE_FLOW(X) VLR_BULK_RACE_FLOW_1(X) VLR_BULK_RACE_FLOW_2(X) VLR_BULK_RACE_FLOW_3(X) VLR_BULK_RACE_FLOW_4(X) VLR_BULK_RACE_FLOW_5(X) VLR_BULK_RACE_FLOW_6(X) VLR_BULK_RACE_FLOW_6B(X) VLR_BULK_RACE_FLOW_7(X) VLR_BULK_RACE_FLOW_8(X) VLR_BULK_RACE_FLOW_9(X) VLR_BULK_RACE_FLOW_10(X) VLR_BULK_RACE_FLOW_11(X) VLR_BULK_RACE_FLOW_1B(X)
// Sixteen pieces from 0x449470 to 0x521890, among them 6B behind _6. Pieces _5, _10 and _12 hold
// most of the method lines.
#define VLR_BULK_REQUEST_MANAGER(X) VLR_BULK_REQUEST_MANAGER_1(X) VLR_BULK_REQUEST_MANAGER_2(X) VLR_BULK_REQUEST_MANAGER_3(X) VLR_BULK_REQUEST_MANAGER_4(X) VLR_BULK_REQUEST_MANAGER_5(X) VLR_BULK_REQUEST_MANAGER_6(X) VLR_BULK_REQUEST_MANAGER_6B(X) VLR_BULK_REQUEST_MANAGER_7(X) VLR_BULK_REQUEST_MANAGER_8(X) VLR_BULK_REQUEST_MANAGER_9(X) VLR_BULK_REQUEST_MANAGER_10(X) VLR_BULK_REQUEST_MANAGER_11(X) VLR_BULK_REQUEST_MANAGER_12(X) VLR_BULK_REQUEST_MANAGER_13(X) VLR_BULK_REQUEST_MANAGER_14(X) VLR_BULK_REQUEST_MANAGER_15(X)
// The one whole that does not run in address order: _2 is 0x470210 and _3 starts at 0x458410.
// VLR_BULK_ROUTINES uses _3 before _2, so take the order of the table from there and not from this
// line.
#define VLR_BULK_COURSE_PLACES(X) VLR_BULK_COURSE_PLACES_1(X) VLR_BULK_COURSE_PLACES_2(X) VLR_BULK_COURSE_PLACES_3(X)
// Five pieces of small plain routines, 0x46BB90 to 0x476340, and none of them removes stack bytes.
#define VLR_BULK_TRAFFIC_WORDS(X) VLR_BULK_TRAFFIC_WORDS_1(X) VLR_BULK_TRAFFIC_WORDS_2(X) VLR_BULK_TRAFFIC_WORDS_3(X) VLR_BULK_TRAFFIC_WORDS_4(X) VLR_BULK_TRAFFIC_WORDS_5(X)
// Three pieces, 0x490F50 to 0x4BFA70. The third is a single plain routine far from the others.
#define VLR_BULK_LAN_SERVICES(X) VLR_BULK_LAN_SERVICES_1(X) VLR_BULK_LAN_SERVICES_2(X) VLR_BULK_LAN_SERVICES_3(X)
// The lettered pieces 1B to 1F follow _6, because their addresses, 0x454A90 to 0x4F4BD0, are above
// its 0x4549F0. Sorting them next to _1 by name would break the ascending order.
#define VLR_BULK_LAN_SESSION(X) VLR_BULK_LAN_SESSION_1(X) VLR_BULK_LAN_SESSION_2(X) VLR_BULK_LAN_SESSION_3(X) VLR_BULK_LAN_SESSION_4(X) VLR_BULK_LAN_SESSION_5(X) VLR_BULK_LAN_SESSION_6(X) VLR_BULK_LAN_SESSION_1B(X) VLR_BULK_LAN_SESSION_1C(X) VLR_BULK_LAN_SESSION_1D(X) VLR_BULK_LAN_SESSION_1E(X) VLR_BULK_LAN_SESSION_1F(X)
// Four pieces of plain routines, 0x46C810 to 0x505370. All but three of them are in _2.
#define VLR_BULK_RACERS(X) VLR_BULK_RACERS_1(X) VLR_BULK_RACERS_2(X) VLR_BULK_RACERS_3(X) VLR_BULK_RACERS_4(X)
// Three pieces of method lines within about 0x1100 bytes, 0x48E4D0 to 0x48F5D0, parted by two
// toolkit pieces.
#define VLR_BULK_WIDGETS(X) VLR_BULK_WIDGETS_1(X) VLR_BULK_WIDGETS_2(X) VLR_BULK_WIDGETS_3(X)
// The first piece holds all but two of the routines; _2 and _3 are single plain lines.
#define VLR_BULK_SESSION_NOTICES(X) VLR_BULK_SESSION_NOTICES_1(X) VLR_BULK_SESSION_NOTICES_2(X) VLR_BULK_SESSION_NOTICES_3(X)
// arcade_scene.cpp expands this line with VLR_LIST_ENTRY. Its pieces are all plain with 0 bytes
// removed, 0x495480 to 0x4B8A20.
#define VLR_BULK_ARCADE_SCENE(X) VLR_BULK_ARCADE_SCENE_1(X) VLR_BULK_ARCADE_SCENE_2(X) VLR_BULK_ARCADE_SCENE_3(X) VLR_BULK_ARCADE_SCENE_4(X) VLR_BULK_ARCADE_SCENE_5(X) VLR_BULK_ARCADE_SCENE_6(X) VLR_BULK_ARCADE_SCENE_7(X)
// Eight pieces, all plain, from 0x49FD50 to 0x51B6D0. 0x514AC0 in _7 is the one line that takes a
// word off the stack.
#define VLR_BULK_CARS(X) VLR_BULK_CARS_1(X) VLR_BULK_CARS_2(X) VLR_BULK_CARS_3(X) VLR_BULK_CARS_4(X) VLR_BULK_CARS_5(X) VLR_BULK_CARS_6(X) VLR_BULK_CARS_7(X) VLR_BULK_CARS_8(X)
// Six pieces, with _3 by far the longest. _6 has to stay in step with VLR_BULK_RECORD_ARRAYS,
// whose lines name routines of it by address.
#define VLR_BULK_RACE_EVENTS(X) VLR_BULK_RACE_EVENTS_1(X) VLR_BULK_RACE_EVENTS_2(X) VLR_BULK_RACE_EVENTS_3(X) VLR_BULK_RACE_EVENTS_4(X) VLR_BULK_RACE_EVENTS_5(X) VLR_BULK_RACE_EVENTS_6(X)
// 3B comes between _3 and _4, at 0x4BA790. The family runs from 0x4AEF20 to 0x4F2B10 and changes
// between plain and method lines in _1, _2, _6 and _7.
#define VLR_BULK_RACE_ATTACK(X) VLR_BULK_RACE_ATTACK_1(X) VLR_BULK_RACE_ATTACK_2(X) VLR_BULK_RACE_ATTACK_3(X) VLR_BULK_RACE_ATTACK_3B(X) VLR_BULK_RACE_ATTACK_4(X) VLR_BULK_RACE_ATTACK_5(X) VLR_BULK_RACE_ATTACK_6(X) VLR_BULK_RACE_ATTACK_7(X) VLR_BULK_RACE_ATTACK_8(X)
// Two routines far apart, 0x4EDDB0 and 0x570AC0, kept as one family so that one file can expand
// both.
#define VLR_BULK_SCROLL_LABEL(X) VLR_BULK_SCROLL_LABEL_1(X) VLR_BULK_SCROLL_LABEL_2(X)
// Six pieces between 0x453290 and 0x458D10, the most closely packed of the large families; the
// method lines are all in _5.
#define VLR_BULK_LAN_RACE(X) VLR_BULK_LAN_RACE_1(X) VLR_BULK_LAN_RACE_2(X) VLR_BULK_LAN_RACE_3(X) VLR_BULK_LAN_RACE_4(X) VLR_BULK_LAN_RACE_5(X) VLR_BULK_LAN_RACE_6(X)
// Six pieces with one or two routines each, from 0x4035C0 to 0x5826D0, and so from near the start
// of the list to its very end.
#define VLR_BULK_LAN_RATINGS(X) VLR_BULK_LAN_RATINGS_1(X) VLR_BULK_LAN_RATINGS_2(X) VLR_BULK_LAN_RATINGS_3(X) VLR_BULK_LAN_RATINGS_3B(X) VLR_BULK_LAN_RATINGS_3C(X) VLR_BULK_LAN_RATINGS_4(X)
// Two pieces, parted by the single car routine 0x514AC0.
#define VLR_BULK_ROBOT_RECORDS(X) VLR_BULK_ROBOT_RECORDS_1(X) VLR_BULK_ROBOT_RECORDS_2(X)
// Each number has a letter piece behind it, parted by other screens: the LAN lobby between 1 and
// 1B, the lobby and the sixth group between 2 and 2B.
#define VLR_BULK_FRONTEND_SCREENS(X) VLR_BULK_FRONTEND_SCREENS_1(X) VLR_BULK_FRONTEND_SCREENS_1B(X) VLR_BULK_FRONTEND_SCREENS_2(X) VLR_BULK_FRONTEND_SCREENS_2B(X)
// 1B, 1C and 1D stand last because their addresses, 0x4F50D0 to 0x51BFD0, are above 5B's 0x4EE930.
#define VLR_BULK_LAN_LOBBY(X) VLR_BULK_LAN_LOBBY_1(X) VLR_BULK_LAN_LOBBY_2(X) VLR_BULK_LAN_LOBBY_3(X) VLR_BULK_LAN_LOBBY_4(X) VLR_BULK_LAN_LOBBY_5(X) VLR_BULK_LAN_LOBBY_5B(X) VLR_BULK_LAN_LOBBY_1B(X) VLR_BULK_LAN_LOBBY_1C(X) VLR_BULK_LAN_LOBBY_1D(X)
// Three pieces from 0x4D3DD0 to 0x4EB0E0, with request manager routines between the second and the
// third.
#define VLR_BULK_FRONTEND_SCREENS3(X) VLR_BULK_FRONTEND_SCREENS3_1(X) VLR_BULK_FRONTEND_SCREENS3_2(X) VLR_BULK_FRONTEND_SCREENS3_3(X)
// 1B and 1C (0x4E5590 and 0x4E5B20) come before _2, whose one line is 0x563B10. Here the names and
// the addresses agree.
#define VLR_BULK_FRONTEND_SCREENS5(X) VLR_BULK_FRONTEND_SCREENS5_1(X) VLR_BULK_FRONTEND_SCREENS5_1B(X) VLR_BULK_FRONTEND_SCREENS5_1C(X) VLR_BULK_FRONTEND_SCREENS5_2(X)
// Six pieces, of which the first holds nearly all the routines; the other five are single lines.
#define VLR_BULK_FRONTEND_SCREENS6(X) VLR_BULK_FRONTEND_SCREENS6_1(X) VLR_BULK_FRONTEND_SCREENS6_1B(X) VLR_BULK_FRONTEND_SCREENS6_2(X) VLR_BULK_FRONTEND_SCREENS6_3(X) VLR_BULK_FRONTEND_SCREENS6_3B(X) VLR_BULK_FRONTEND_SCREENS6_3C(X)
// 1B and 1C stand behind _5: at 0x4EF150 and 0x4EF260 they are above its 0x4EEF20. The first line
// of _2 names 0x4DD1E0, which the LAN wait family holds, so this family is not closed in itself.
#define VLR_BULK_FRONTEND_SCREENS4(X) VLR_BULK_FRONTEND_SCREENS4_1(X) VLR_BULK_FRONTEND_SCREENS4_2(X) VLR_BULK_FRONTEND_SCREENS4_3(X) VLR_BULK_FRONTEND_SCREENS4_4(X) VLR_BULK_FRONTEND_SCREENS4_5(X) VLR_BULK_FRONTEND_SCREENS4_1B(X) VLR_BULK_FRONTEND_SCREENS4_1C(X)
// The overlay's own six lines and the one method routine at 0x4EEA50.
#define VLR_BULK_RETIRE_OVERLAY(X) VLR_BULK_RETIRE_OVERLAY_1(X) VLR_BULK_RETIRE_OVERLAY_2(X)
// Pieces 1B to 1D come last by address, up to 0x51F6A0. The dialogs' shared bodies are all in _2;
// the plain lines are in 1B and 1C.
#define VLR_BULK_NET_SETUP(X) VLR_BULK_NET_SETUP_1(X) VLR_BULK_NET_SETUP_2(X) VLR_BULK_NET_SETUP_3(X) VLR_BULK_NET_SETUP_4(X) VLR_BULK_NET_SETUP_1B(X) VLR_BULK_NET_SETUP_1C(X) VLR_BULK_NET_SETUP_1D(X)
// One piece so far. The whole exists all the same, so the family's file need not change if another
// piece is added.
#define VLR_BULK_NET_LISTS(X) VLR_BULK_NET_LISTS_1(X)
// The lettered pieces follow _4, since 1B's 0x454A70 is above _4's 0x454800. They run on to
// 0x45AE10, the end of the family.
#define VLR_BULK_NET_SESSION(X) VLR_BULK_NET_SESSION_1(X) VLR_BULK_NET_SESSION_2(X) VLR_BULK_NET_SESSION_3(X) VLR_BULK_NET_SESSION_4(X) VLR_BULK_NET_SESSION_1B(X) VLR_BULK_NET_SESSION_1C(X) VLR_BULK_NET_SESSION_1D(X) VLR_BULK_NET_SESSION_1E(X)
// Eight pieces of plain routines with 0 bytes removed, 0x43D4D0 to 0x48BEA0.
#define VLR_BULK_COURSE_AREA(X) VLR_BULK_COURSE_AREA_1(X) VLR_BULK_COURSE_AREA_2(X) VLR_BULK_COURSE_AREA_3(X) VLR_BULK_COURSE_AREA_4(X) VLR_BULK_COURSE_AREA_5(X) VLR_BULK_COURSE_AREA_6(X) VLR_BULK_COURSE_AREA_7(X) VLR_BULK_COURSE_AREA_8(X)
// 1B stands last at 0x5207F0. The method lines are in _1, _2 and 1B, the plain ones in _3 and _4.
#define VLR_BULK_LAN_WAIT(X) VLR_BULK_LAN_WAIT_1(X) VLR_BULK_LAN_WAIT_2(X) VLR_BULK_LAN_WAIT_3(X) VLR_BULK_LAN_WAIT_4(X) VLR_BULK_LAN_WAIT_1B(X)
// Three pieces with six routines in all, the first of which has two bodies for four addresses.
#define VLR_BULK_LAN_CARS(X) VLR_BULK_LAN_CARS_1(X) VLR_BULK_LAN_CARS_2(X) VLR_BULK_LAN_CARS_3(X)

// Every routine of the set, in address order.
#define VLR_BULK_ROUTINES(X)                                                     \
    VLR_BULK_RACE_START_1(X)                                                     \
    VLR_BULK_RENDER_LEAVES_1(X)                                                  \
    VLR_BULK_UI_TOOLKIT_1(X)                                                     \
    VLR_BULK_LAN_RATINGS_1(X)                                                    \
    VLR_BULK_RENDER_CORE_1(X)                                                    \
    VLR_BULK_RACE_SETUP_1(X)                                                     \
    VLR_BULK_RENDER_CORE_2(X)                                                    \
    VLR_BULK_RACE_SETUP_2(X)                                                     \
    VLR_BULK_RENDER_CORE_3(X)                                                    \
    VLR_BULK_SOUND_LIBRARY_1(X)                                                  \
    VLR_BULK_RENDER_LEAVES_2(X)                                                  \
    VLR_BULK_RACE_SETUP_3(X)                                                     \
    VLR_BULK_RENDER_LEAVES_3(X)                                                  \
    VLR_BULK_OBJECT_RUNTIME_1(X)                                                 \
    VLR_BULK_RENDER_LEAVES_4(X)                                                  \
    VLR_BULK_RENDER_CORE_4(X)                                                    \
    VLR_BULK_UI_TOOLKIT_2(X)                                                     \
    VLR_BULK_SOUND_LIBRARY_2(X)                                                  \
    VLR_BULK_UI_TOOLKIT_3(X)                                                     \
    VLR_BULK_RACE_START_2(X)                                                     \
    VLR_BULK_UI_TOOLKIT_4(X)                                                     \
    VLR_BULK_RENDER_CORE_5(X)                                                    \
    VLR_BULK_SOUND_LIBRARY_3(X)                                                  \
    VLR_BULK_RENDER_CORE_6(X)                                                    \
    VLR_BULK_LAN_SESSION_1(X)                                                    \
    VLR_BULK_NETLIB_BASE_1(X)                                                    \
    VLR_BULK_LAN_SESSION_2(X)                                                    \
    VLR_BULK_NET_SESSION_1(X)                                                    \
    VLR_BULK_LAN_SESSION_3(X)                                                    \
    VLR_BULK_NET_SESSION_2(X)                                                    \
    VLR_BULK_COURSE_CELLS_1(X)                                                   \
    VLR_BULK_RACE_SETUP_4(X)                                                     \
    VLR_BULK_COURSE_AREA_1(X)                                                    \
    VLR_BULK_COURSE_CELLS_2(X)                                                   \
    VLR_BULK_RACE_SETUP_5(X)                                                     \
    VLR_BULK_UI_TOOLKIT_5(X)                                                     \
    VLR_BULK_RACE_FLOW_1(X)                                                      \
    VLR_BULK_OBJECT_RUNTIME_2(X)                                                 \
    VLR_BULK_UI_TOOLKIT_6(X)                                                     \
    VLR_BULK_OBJECT_RUNTIME_3(X)                                                 \
    VLR_BULK_UI_TOOLKIT_7(X)                                                     \
    VLR_BULK_RENDER_CORE_7(X)                                                    \
    VLR_BULK_RACE_SETUP_6(X)                                                     \
    VLR_BULK_RENDER_CORE_8(X)                                                    \
    VLR_BULK_REQUEST_MANAGER_1(X)                                                \
    VLR_BULK_RACE_START_3(X)                                                     \
    VLR_BULK_RACE_SETUP_7(X)                                                     \
    VLR_BULK_COURSE_AREA_2(X)                                                    \
    VLR_BULK_UI_TOOLKIT_8(X)                                                     \
    VLR_BULK_COURSE_AREA_3(X)                                                    \
    VLR_BULK_LAN_RACE_1(X)                                                       \
    VLR_BULK_RACE_FLOW_2(X)                                                      \
    VLR_BULK_LAN_RACE_2(X)                                                       \
    VLR_BULK_UI_TOOLKIT_9(X)                                                     \
    VLR_BULK_LAN_SESSION_4(X)                                                    \
    VLR_BULK_NET_SESSION_3(X)                                                    \
    VLR_BULK_LAN_SESSION_5(X)                                                    \
    VLR_BULK_NET_SESSION_4(X)                                                    \
    VLR_BULK_LAN_SESSION_6(X)                                                    \
    VLR_BULK_NET_SESSION_1B(X)                                                   \
    VLR_BULK_LAN_SESSION_1B(X)                                                   \
    VLR_BULK_NET_SESSION_1C(X)                                                   \
    VLR_BULK_LAN_SESSION_1C(X)                                                   \
    VLR_BULK_LAN_RACE_3(X)                                                       \
    VLR_BULK_RACE_FLOW_3(X)                                                      \
    VLR_BULK_LAN_RACE_4(X)                                                       \
    VLR_BULK_COURSE_PLACES_1(X)                                                  \
    VLR_BULK_LAN_RACE_5(X)                                                       \
    VLR_BULK_COURSE_PLACES_3(X)                                                  \
    VLR_BULK_LAN_RACE_6(X)                                                       \
    VLR_BULK_NET_SESSION_1D(X)                                                   \
    VLR_BULK_NETLIB_BASE_2(X)                                                    \
    VLR_BULK_NET_SESSION_1E(X)                                                   \
    VLR_BULK_REQUEST_MANAGER_2(X)                                                \
    VLR_BULK_COURSE_AREA_4(X)                                                    \
    VLR_BULK_UI_RESOURCE(X)                                                      \
    VLR_BULK_UI_TOOLKIT_10(X)                                                    \
    VLR_BULK_TRAFFIC_WORDS_1(X)                                                  \
    VLR_BULK_REQUEST_MANAGER_3(X)                                                \
    VLR_BULK_TRAFFIC_WORDS_2(X)                                                  \
    VLR_BULK_REQUEST_MANAGER_4(X)                                                \
    VLR_BULK_TRAFFIC_WORDS_3(X)                                                  \
    VLR_BULK_RACERS_1(X)                                                         \
    VLR_BULK_TRAFFIC_WORDS_4(X)                                                  \
    VLR_BULK_COURSE_PLACES_2(X)                                                  \
    VLR_BULK_LAN_CARS_1(X)                                                       \
    VLR_BULK_TRAFFIC_WORDS_5(X)                                                  \
    VLR_BULK_RACERS_2(X)                                                         \
    VLR_BULK_COURSE_AREA_5(X)                                                    \
    VLR_BULK_REQUEST_MANAGER_5(X)                                                \
    VLR_BULK_COURSE_AREA_6(X)                                                    \
    VLR_BULK_ROBOTS_SHOWN(X)                                                     \
    VLR_BULK_COURSE_AREA_7(X)                                                    \
    VLR_BULK_UI_TOOLKIT_11(X)                                                    \
    VLR_BULK_COURSE_AREA_8(X)                                                    \
    VLR_BULK_RENDER_CORE_9(X)                                                    \
    VLR_BULK_NETLIB_BASE_3(X)                                                    \
    VLR_BULK_UI_TOOLKIT_12(X)                                                    \
    VLR_BULK_WIDGETS_1(X)                                                        \
    VLR_BULK_UI_TOOLKIT_13(X)                                                    \
    VLR_BULK_WIDGETS_2(X)                                                        \
    VLR_BULK_UI_TOOLKIT_14(X)                                                    \
    VLR_BULK_WIDGETS_3(X)                                                        \
    VLR_BULK_SESSION_NOTICES_1(X)                                                \
    VLR_BULK_LAN_SESSION_1D(X)                                                   \
    VLR_BULK_LAN_SERVICES_1(X)                                                   \
    VLR_BULK_LAN_SESSION_1E(X)                                                   \
    VLR_BULK_PLAYER_LIST(X)                                                      \
    VLR_BULK_SESSION_NOTICES_2(X)                                                \
    VLR_BULK_RECORD_MANAGER(X)                                                   \
    VLR_BULK_LAN_SERVICES_2(X)                                                   \
    VLR_BULK_ARCADE_SCENE_1(X)                                                   \
    VLR_BULK_RACERS_3(X)                                                         \
    VLR_BULK_ARCADE_SCENE_2(X)                                                   \
    VLR_BULK_LAN_RATINGS_2(X)                                                    \
    VLR_BULK_RACE_START_4(X)                                                     \
    VLR_BULK_SESSION_NOTICES_3(X)                                                \
    VLR_BULK_ARCADE_SCENE_3(X)                                                   \
    VLR_BULK_RACE_START_5(X)                                                     \
    VLR_BULK_LAN_CARS_2(X)                                                       \
    VLR_BULK_CARS_1(X)                                                           \
    VLR_BULK_RACE_FLOW_4(X)                                                      \
    VLR_BULK_CARS_2(X)                                                           \
    VLR_BULK_RACE_FLOW_5(X)                                                      \
    VLR_BULK_CARS_3(X)                                                           \
    VLR_BULK_RACE_EVENTS_1(X)                                                    \
    VLR_BULK_CAR_DRAWS(X)                                                        \
    VLR_BULK_RACE_ATTACK_1(X)                                                    \
    VLR_BULK_OBJECT_RUNTIME_4(X)                                                 \
    VLR_BULK_RACE_ATTACK_2(X)                                                    \
    VLR_BULK_ARCADE_SCENE_4(X)                                                   \
    VLR_BULK_RACE_START_6(X)                                                     \
    VLR_BULK_ARCADE_SCENE_5(X)                                                   \
    VLR_BULK_RACE_START_7(X)                                                     \
    VLR_BULK_ARCADE_SCENE_6(X)                                                   \
    VLR_BULK_RACE_FLOW_6(X)                                                      \
    VLR_BULK_ARCADE_SCENE_7(X)                                                   \
    VLR_BULK_RACE_ATTACK_3(X)                                                    \
    VLR_BULK_RACE_FLOW_6B(X)                                                     \
    VLR_BULK_RACE_ATTACK_3B(X)                                                   \
    VLR_BULK_UI_TOOLKIT_15(X)                                                    \
    VLR_BULK_RACE_FLOW_7(X)                                                      \
    VLR_BULK_RACE_ATTACK_4(X)                                                    \
    VLR_BULK_RACE_FLOW_8(X)                                                      \
    VLR_BULK_LAN_SERVICES_3(X)                                                   \
    VLR_BULK_FRONTEND_SCREENS_1(X)                                               \
    VLR_BULK_LAN_LOBBY_1(X)                                                      \
    VLR_BULK_FRONTEND_SCREENS_1B(X)                                              \
    VLR_BULK_FRONTEND_SCREENS3_1(X)                                              \
    VLR_BULK_FRONTEND_SCREENS4_1(X)                                              \
    VLR_BULK_LAN_WAIT_1(X)                                                       \
    VLR_BULK_FRONTEND_SCREENS4_2(X)                                              \
    VLR_BULK_RETIRE_OVERLAY_1(X)                                                 \
    VLR_BULK_FRONTEND_SCREENS4_3(X)                                              \
    VLR_BULK_FRONTEND_SCREENS5_1(X)                                              \
    VLR_BULK_FRONTEND_SCREENS4_4(X)                                              \
    VLR_BULK_FRONTEND_SCREENS6_1(X)                                              \
    VLR_BULK_FRONTEND_SCREENS5_1B(X)                                             \
    VLR_BULK_FRONTEND_SCREENS6_1B(X)                                             \
    VLR_BULK_FRONTEND_SCREENS5_1C(X)                                             \
    VLR_BULK_NET_SETUP_1(X)                                                      \
    VLR_BULK_NET_LISTS_1(X)                                                      \
    VLR_BULK_REQUEST_MANAGER_6(X)                                                \
    VLR_BULK_FRONTEND_SCREENS3_2(X)                                              \
    VLR_BULK_REQUEST_MANAGER_6B(X)                                               \
    VLR_BULK_FRONTEND_SCREENS3_3(X)                                              \
    VLR_BULK_NET_SETUP_2(X)                                                      \
    VLR_BULK_FRONTEND_SCREENS6_2(X)                                              \
    VLR_BULK_NET_SETUP_3(X)                                                      \
    VLR_BULK_LAN_LOBBY_2(X)                                                      \
    VLR_BULK_SCROLL_LABEL_1(X)                                                   \
    VLR_BULK_LAN_LOBBY_3(X)                                                      \
    VLR_BULK_NET_SETUP_4(X)                                                      \
    VLR_BULK_LAN_LOBBY_4(X)                                                      \
    VLR_BULK_NET_SETUP_1B(X)                                                     \
    VLR_BULK_LAN_LOBBY_5(X)                                                      \
    VLR_BULK_NET_SETUP_1C(X)                                                     \
    VLR_BULK_LAN_LOBBY_5B(X)                                                     \
    VLR_BULK_RETIRE_OVERLAY_2(X)                                                 \
    VLR_BULK_FRONTEND_SCREENS4_5(X)                                              \
    VLR_BULK_LAN_RATINGS_3(X)                                                    \
    VLR_BULK_FRONTEND_SCREENS4_1B(X)                                             \
    VLR_BULK_LAN_RATINGS_3B(X)                                                   \
    VLR_BULK_FRONTEND_SCREENS4_1C(X)                                             \
    VLR_BULK_LAN_RATINGS_3C(X)                                                   \
    VLR_BULK_RACE_FLOW_9(X)                                                      \
    VLR_BULK_RACE_ATTACK_5(X)                                                    \
    VLR_BULK_REQUEST_MANAGER_7(X)                                                \
    VLR_BULK_RACE_ATTACK_6(X)                                                    \
    VLR_BULK_REQUEST_MANAGER_8(X)                                                \
    VLR_BULK_RACE_ATTACK_7(X)                                                    \
    VLR_BULK_UI_TOOLKIT_16(X)                                                    \
    VLR_BULK_RACE_ATTACK_8(X)                                                    \
    VLR_BULK_LAN_SESSION_1F(X)                                                   \
    VLR_BULK_RACE_FLOW_10(X)                                                     \
    VLR_BULK_LAN_WAIT_2(X)                                                       \
    VLR_BULK_LAN_LOBBY_1B(X)                                                     \
    VLR_BULK_RACE_FLOW_11(X)                                                     \
    VLR_BULK_LAN_WAIT_3(X)                                                       \
    VLR_BULK_RACE_FLOW_1B(X)                                                     \
    VLR_BULK_LAN_WAIT_4(X)                                                       \
    VLR_BULK_CARS_4(X)                                                           \
    VLR_BULK_RACE_EVENTS_2(X)                                                    \
    VLR_BULK_LAN_CARS_3(X)                                                       \
    VLR_BULK_CARS_5(X)                                                           \
    VLR_BULK_REQUEST_MANAGER_9(X)                                                \
    VLR_BULK_COURSE_RUNS(X)                                                      \
    VLR_BULK_REQUEST_MANAGER_10(X)                                               \
    VLR_BULK_CARS_6(X)                                                           \
    VLR_BULK_REQUEST_MANAGER_11(X)                                               \
    VLR_BULK_RACERS_4(X)                                                         \
    VLR_BULK_REQUEST_MANAGER_12(X)                                               \
    VLR_BULK_RACE_EVENTS_3(X)                                                    \
    VLR_BULK_ROBOT_RECORDS_1(X)                                                  \
    VLR_BULK_CARS_7(X)                                                           \
    VLR_BULK_ROBOT_RECORDS_2(X)                                                  \
    VLR_BULK_CARS_8(X)                                                           \
    VLR_BULK_FRONTEND_SCREENS_2(X)                                               \
    VLR_BULK_FRONTEND_SCREENS6_3(X)                                              \
    VLR_BULK_LAN_LOBBY_1C(X)                                                     \
    VLR_BULK_FRONTEND_SCREENS6_3B(X)                                             \
    VLR_BULK_LAN_LOBBY_1D(X)                                                     \
    VLR_BULK_FRONTEND_SCREENS6_3C(X)                                             \
    VLR_BULK_FRONTEND_SCREENS_2B(X)                                              \
    VLR_BULK_NET_SETUP_1D(X)                                                     \
    VLR_BULK_RECORD_ARRAYS(X)                                                    \
    VLR_BULK_LAN_WAIT_1B(X)                                                      \
    VLR_BULK_REQUEST_MANAGER_13(X)                                               \
    VLR_BULK_RACE_EVENTS_4(X)                                                    \
    VLR_BULK_REQUEST_MANAGER_14(X)                                               \
    VLR_BULK_RACE_EVENTS_5(X)                                                    \
    VLR_BULK_REQUEST_MANAGER_15(X)                                               \
    VLR_BULK_RACE_EVENTS_6(X)                                                    \
    VLR_BULK_NETLIB_BASE_4(X)                                                    \
    VLR_BULK_SOUND_LIBRARY_4(X)                                                  \
    VLR_BULK_NETLIB_BASE_5(X)                                                    \
    VLR_BULK_FRONTEND_SCREENS5_2(X)                                              \
    VLR_BULK_NETLIB_BASE_5B(X)                                                   \
    VLR_BULK_SCROLL_LABEL_2(X)                                                   \
    VLR_BULK_NETLIB_BASE_6(X)                                                    \
    VLR_BULK_LAN_RATINGS_4(X)

// The second list: game routines outside the set that only native code
// answers (or that the set does not hold yet) and that remove their own
// stack arguments, read registers beyond EAX and ECX, or answer beyond EAX. Calls of them from the set leave
// through the call service, which receives the registers; the bridge raises
// the guest stack by the bytes removed and applies exactly the result shape
// (translated/README.md).
//
//   P(address, bytes removed, registers read, result shape)
#define VLR_BULK_NATIVE_POPS(P)                                                                             \
    P(0x401720, 0, edx, eax) /* flag cloth, distance constraint (before the step in edx) */                 \
    P(0x40EEB0, 0, none, st0_kept) /* vector library, unit vector: its length */                            \
    P(0x40EFD0, 0, none, st0_set) /* vector library, dot product */                                         \
    P(0x40F0E0, 0, none, st0_set) /* vector library, length */                                              \
    P(0x40F110, 0, none, st0_set) /* vector library, squared length */                                      \
    P(0x40F140, 0, none, st0_set) /* vector library, distance */                                            \
    P(0x40F4E0, 16, ebx, eax) /* shader cache (kind in ecx, cache in ebx) */                                \
    P(0x40FE30, 0, esi | edi, eax) /* linked shader (declaration in edi) */                                 \
    P(0x410810, 0, ebx, eax) /* directional light (record in ebx) */                                        \
    P(0x4109C0, 0, ebx, eax) /* spot light (record in ebx) */                                               \
    P(0x410B90, 0, ebx, eax) /* point light (record in ebx) */                                              \
    P(0x427AA0, 0, none, st0_set) /* music volume of a track */                                             \
    P(0x42FA30, 0, esi, eax) /* sound manager, a channel's curves (channel in eax, record in esi) */        \
    P(0x4393EE, 8) /* D3DX, declaration from a vertex format */                                             \
    P(0x4393F4, 32, none, eax) /* D3DX, texture creation */                                                 \
    P(0x4393FA, 8) /* D3DX, sprite interface for a device */                                                \
    P(0x43CD50, 0, esi, st0_set) /* course spline height (polygon record in esi) */                         \
    P(0x4401D0, 0, none, eax_ecx) /* event close: the slot in ECX */                                      \
    P(0x440DE0, 4, none, eax) /* owner, token */                                                            \
    P(0x440DF0, 4, none, eax) /* owner, a prompt slot set */                    \
    P(0x440E00, 4, none, eax) /* owner, mode word */                                                        \
    P(0x440EA0, 32, none, eax) /* owner, the four button prompts */                                         \
    P(0x440EB0, 4, none, eax) /* owner, a prompt slot's text id */                                          \
    P(0x440EC0, 4, none, eax) /* owner, a prompt slot's button mask */                                      \
    P(0x440F70, 12, none, eax) /* owner, screen transition */                   \
    P(0x441200, 4, none, eax) /* object runtime, release a screen */                                        \
    P(0x441300, 4, none, eax) /* owner, overlay close */                                                    \
    P(0x441410, 4, none, eax) /* object runtime, remove a loading list entry */                             \
    P(0x442F20, 8, none, eax) /* owner, prompt byte pair */                                                 \
    P(0x443EB0, 4, none, eax) /* object runtime, create a screen of a kind */                               \
    P(0x4440F0, 4, none, eax) /* object runtime, add an object of a kind */                                 \
    P(0x4459F0, 4, none, eax) /* object runtime, open the message box */                                    \
    P(0x445FE0, 16, none, eax) /* option value widget, range and wrap */                                    \
    P(0x446090, 12, none, eax) /* option value widget, its arrows drawn */                                  \
    P(0x446100, 4, none, eax) /* option value widget, index set */                                          \
    P(0x447000, 8, none, eax) /* button prompt bar, show or hide */                                         \
    P(0x447400, 0, none, st0_set) /* licence profile, completion (profile in ecx) */                        \
    P(0x4474E0, 4, none, eax) /* licence, unlock bit test */                                                \
    P(0x449320, 0, none, st0_kept) /* float helpers, tangent */                                             \
    P(0x449330, 0, none, st0_kept) /* float helpers, arc tangent */                                         \
    P(0x449350, 0, none, st0_kept) /* float helpers, arc tangent of one value */                            \
    P(0x449360, 0, none, st0_kept) /* float helpers, sine */                                                \
    P(0x449370, 0, none, st0_kept) /* float helpers, cosine */                                              \
    P(0x449380, 0, none, st0_kept) /* float helpers, square root */                                         \
    P(0x449390, 0, none, st0_kept) /* float helpers, absolute value */                                      \
    P(0x4493A0, 0, none, st0_kept) /* float helpers, integer in ecx to float */                             \
    P(0x449580, 0, none, st0_kept) /* angle helpers, angle interpolation */                                 \
    P(0x449860, 0, none, st0_kept) /* angle helpers, foot on a line */                                      \
    P(0x449940, 0, none, st0_set) /* projection to the screen */                                            \
    P(0x449DF0, 0, none, st0_set) /* elapsed time */                                                        \
    P(0x457480, 0, edi, st0_set) /* LAN car, course progress (car in edi) */                                \
    P(0x45DCE0, 0, edi, eax) /* Thrill Chase, a request's thrill result (the value in edi) */               \
    P(0x465310, 16, none, eax) /* UI resource, scale move */                                                \
    P(0x4653C0, 16, none, eax) /* UI resource, position move */                                             \
    P(0x465860, 44, none, eax) /* UI resource, configure */                                                 \
    P(0x468710, 4, none, eax) /* name keyboard, start name */                   \
    P(0x468780, 8, none, eax) /* name keyboard, limits */                       \
    P(0x4687C0, 8, none, eax) /* name keyboard, position */                     \
    P(0x468870, 4, none, eax) /* name keyboard, word +0x708 */                  \
    P(0x468D70, 4, none, eax) /* name keyboard, in-use word */                  \
    P(0x4832F0, 0, esi | edi, eax) /* race camera, timed special views (camera in esi, car in edi) */       \
    P(0x484810, 0, esi | edi, eax) /* race camera, car frame matrices (camera in esi, car in edi) */        \
    P(0x484A40, 0, esi | edi, eax) /* race camera, view switch (camera in esi, car in edi) */               \
    P(0x48B130, 4, none, eax) /* race set-up, course set */                                                 \
    P(0x48B150, 4, none, eax) /* race set-up, car set */                                                    \
    P(0x48B170, 4, none, eax) /* race set-up, on/off option set */                                          \
    P(0x48B190, 4, none, eax) /* race set-up, second-half flag set */                                       \
    P(0x48B1D0, 4, none, eax) /* race set-up, option byte set */                                            \
    P(0x48C290, 12, none, eax) /* vehicle preview, select */                                                \
    P(0x48CAD0, 0, none, st0_kept) /* frontend window, left of its text */      \
    P(0x48CAE0, 0, none, st0_kept) /* frontend window, top of its text */       \
    P(0x48CB00, 12, none, eax) /* frontend window, move */                      \
    P(0x48CBC0, 4, none, eax) /* frontend window, body text */                  \
    P(0x48CEF0, 8, none, eax) /* frontend window, fit */                        \
    P(0x48D0C0, 36, none, eax) /* frontend window, open */                                                  \
    P(0x48D970, 32, none, eax) /* choice list, initialise */                                                \
    P(0x48DB30, 4, none, eax) /* choice list, row add */                                                    \
    P(0x48DC10, 4, none, eax) /* choice list, step back */                                                  \
    P(0x48DC60, 4, none, eax) /* choice list, step on */                                                    \
    P(0x48E390, 4, none, eax) /* choice list, add an entry */                                               \
    P(0x48E530, 8, none, eax) /* text widget, position */                                                   \
    P(0x48EA50, 4, none, eax) /* text widget, split into the line table */                                  \
    P(0x48EED0, 4, none, eax) /* text widget, wrap width */                                                 \
    P(0x48EEE0, 16, none, eax) /* text widget, clip rectangle */                                            \
    P(0x48EF30, 4, none, eax) /* text widget, colour */                                                     \
    P(0x48EF40, 4, none, eax) /* text widget, word 1108 */                                                  \
    P(0x48F5F0, 4, none, eax) /* frontend base, input action (slot 20) */                                   \
    P(0x48FB40, 12, none, eax) /* network session, prompt text for a board mode */                          \
    P(0x490F10, 4, none, eax) /* race settings record, defaults */                                          \
    P(0x491900, 8, none, eax) /* packet buffer, append bytes */                                             \
    P(0x491B60, 12, none, eax) /* packet buffer, send as one datagram */                                    \
    P(0x494370, 4, none, eax) /* counted array, an element's address */                                     \
    P(0x49A650, 0, edx, eax) /* crash report sink, returns at once */                                       \
    P(0x4A1140, 0, esi | edi, eax) /* car display copy (physical work in edi, car in esi) */                \
    P(0x4A1680, 0, esi, eax) /* car camera matrices (car in esi) */                                         \
    P(0x4A5830, 0, esi | edi, eax) /* vehicle construction from the creation queue (car in esi) */          \
    P(0x4A63C0, 0, ebx, eax) /* contact matrix (physical work in ebx) */                                    \
    P(0x4A6CF0, 0, none, st0_set) /* traffic, course progress (bits in eax too) */                          \
    P(0x4AD4D0, 0, esi | edi, eax) /* car draw, body part after the body (car in esi, record in edi) */     \
    P(0x4AD530, 0, esi, eax) /* car draw, body part after the overlay (record in esi) */                    \
    P(0x4AD7E0, 0, esi, eax) /* car draw, body part after the lamps (car in esi) */                         \
    P(0x4AD8F0, 0, esi, eax) /* car draw, second body's last part (record in esi) */                        \
    P(0x4AF500, 0, none, st0_kept) /* runtime timer value */                                                \
    P(0x4B6F40, 0, esi | edi, eax) /* demo scene camera record (camera in esi, car in edi) */               \
    P(0x4BBC70, 0, edi, eax) /* navigation marker over a car (car in edi) */                                \
    P(0x4ECFB0, 20, none, eax) /* frontend list, initialise */                  \
    P(0x4ED160, 8, none, eax) /* frontend list, add a text item */              \
    P(0x4ED360, 4, none, eax) /* frontend list, hide an item */                 \
    P(0x4ED390, 4, none, eax) /* frontend list, show an item */                 \
    P(0x4ED880, 4, none, eax) /* frontend list, row height */                   \
    P(0x4ED8A0, 8, none, eax) /* frontend list, place */                        \
    P(0x4ED8C0, 4, none, eax) /* frontend list, draw layer */                   \
    P(0x4ED9B0, 8, none, eax) /* frontend list, add a layout row */             \
    P(0x4EDAF0, 20, none, eax) /* scroll-text label, init */                    \
    P(0x4EDCC0, 8, none, eax) /* scroll-text label, move */                     \
    P(0x4EDCE0, 4, none, eax) /* network race setting record, a word at +20 */  \
    P(0x4EDCF0, 4, none, eax) /* scroll-text label, text */                     \
    P(0x4EDD50, 4, none, eax) /* scrolling label, text */                       \
    P(0x4F1CE0, 4, none, eax) /* object first word, set and answered */                                     \
    P(0x4F6580, 0, none, st0_set) /* LAN car, event value of a kind */                                      \
    P(0x4F69F0, 0, esi, eax) /* LAN car collision, reaction of the car in esi */                            \
    P(0x4F7BF0, 0, edi, eax) /* LAN car collision, exchange (car in eax, partner in edi) */                 \
    P(0x4F8210, 0, esi | edi, eax) /* LAN car collision, momentum (car in esi, partner in edi) */           \
    P(0x4F9000, 0, edi | ebx, eax) /* box test of two cars' bodies (first car in edi, second in ebx) */     \
    P(0x4FC390, 8, none, st0_kept) /* request manager, road friction of a surface (manager in ecx) */       \
    P(0x502070, 0, ebx | esi, eax) /* engine speed in a gear, in xmm0 (car in ebx, physical work in esi) */ \
    P(0x503380, 0, esi | edi, eax) /* rebound heading along the road (car in esi, m in di) */               \
    P(0x5036C0, 0, ebx, eax) /* crush entrapment test (car in eax, position in bx) */                       \
    P(0x50E140, 4, none, eax) /* race events, lane choice signs from the request */                         \
    P(0x513840, 4, none, eax) /* robot display, default hands of a character */                             \
    P(0x51B7B0, 12, none, eax) /* carousel, init */                                                         \
    P(0x51BDB0, 4, none, eax) /* carousel, select an item */                                                \
    P(0x51C440, 8, none, eax) /* rankings list, reset */                                                    \
    P(0x51E140, 48, none, eax) /* rankings list, add a row */                                               \
    P(0x51F280, 12, none, eax) /* rankings list, fill */                                                    \
    P(0x51F460, 20, none, eax) /* rankings list, table change */                                            \
    P(0x5235A0, 4, none, eax) /* bit-stream buffer, deleting destructor */                                  \
    P(0x534A30, 8, none, eax) /* address record, dotted text into a buffer */                               \
    P(0x534A90, 0, none, eax_edx) /* library timer, performance count */                                    \
    P(0x534AB0, 0, none, st0_set) /* library timer, seconds between two counts */                           \
    P(0x55C6F0, 4, none, eax) /* message object, deleting destructor */                                     \
    P(0x55CE60, 8, none, eax) /* connection map, the value of a key */                                      \
    P(0x565400, 4, none, eax) /* datagram socket, open */                                                   \
    P(0x5655E0, 4, none, eax) /* datagram socket, bind to a port */                                         \
    P(0x570600, 16, none, eax) /* session record, write to a buffer */                                      \
    P(0x5813BB, 0, none, st0_set) /* C runtime, atof */                                                     \
    P(0x58165D, 16, none, eax) /* array iterator with an element routine */                                 \
    P(0x5816BD, 20, none, eax) /* array constructor with element routines */                                \
    P(0x5960D4, 28) /* system import, open or create a file */                                              \
    P(0x5960D8, 8) /* system import, file size */                                                           \
    P(0x5960E0, 20) /* system import, read */                                                               \
    P(0x596114, 8) /* system import, wait for an object */                                                  \
    P(0x596120, 4) /* system import, suspend a thread */                                                    \
    P(0x596124, 4) /* system import, resume a thread */                                                     \
    P(0x59612C, 16) /* system import, seek */                                                               \
    P(0x596138, 4) /* system import, debug message */

// Routines whose address only the installed image gives: slot 0, the
// destroy slot, of the vtables of race event kinds 2 and 22 and of the
// network library's bit stream, endpoint and message, and slot 3, the
// display, of the network list screen's, which no constant address of the
// set holds. The installation enters them.
//
//   Y(vtable, slot, name, binder, bytes removed, body)
#define VLR_BULK_ALIASES(Y)                                                      \
    Y(0x5E6144, 0, V_5e6144_0, method, 4, body::kind_deleting<Set, 0x5E6144>)    \
    Y(0x5E58DC, 0, V_5e58dc_0, method, 4, body::scalar_deleting<Set, 0x508AB0>)  \
    Y(0x5CDD84, 3, V_5cdd84_3, method, 0, body::net_list_display<Set>)          \
    Y(0x5EA4E4, 0, V_5ea4e4_0, method, 4, body::stream_deleting<Set>)            \
    Y(0x5EA9C4, 0, V_5ea9c4_0, method, 4, body::endpoint_deleting<Set>)          \
    Y(0x60822C, 0, V_60822c_0, method, 4, body::message_deleting<Set>)

// Ranges of the code area that the set's routines read as data, ascending,
// each named by its own start address; 0x100 bytes each: the loading
// picture's cases by play mode, START's state dispatch, the incident step's
// contact cases, the crash report's cases, the closing sequence's cases,
// the record preparation's kind cases, the grade reaction's character
// cases, the robot display record's character cases and the network wait
// and error screens' selector and result tables; the course index list's
// two tables of variant bytes, 0x130 bytes as the network set reads them.
//
//   D(start, length)
#define VLR_BULK_CODE_DATA(D)                                                    \
    D(0x499D74, 0x100)                                                           \
    D(0x49E320, 0x100)                                                           \
    D(0x4DCB9C, 0x100)                                                           \
    D(0x4DD168, 0x100)                                                           \
    D(0x4E7920, 0x130)                                                           \
    D(0x4FB860, 0x100)                                                           \
    D(0x4FDF14, 0x100)                                                           \
    D(0x4FED48, 0x100)                                                           \
    D(0x5036AB, 0x100)                                                           \
    D(0x5054F8, 0x100)                                                           \
    D(0x514AAC, 0x100)                                                           \
    D(0x5218FC, 0x100)                                                           \
    D(0x5355C8, 0x100)                                                           \
    D(0x535B94, 0x100)
