// The network set's lists: its routines, its second list of the routines
// of other modules that network code calls and that remove their own
// arguments, read registers or answer beyond EAX, the owner call's list of
// the frontend routines network code reaches, with the bytes each removes,
// and the code-area ranges its routines read as data.
//
//   X(address, name, binder, bytes removed, body)   the set's routines
//   P(address, bytes removed, registers, shape)     second list
//   P(address, bytes removed)                       owner call's list
//   D(start, length)                                code data
//
// The two P lists are apart: a line of one never routes a call to the other.
#pragma once

// The families, each split where another family's addresses come between
// its own, so that the list reads in address order from top to bottom; a
// family's file expands the family as a whole.
//
// Network library base layer (translated/routines/netlib/netlib_base.h,
// netlib_maps.h, netlib_address.h, the IPv4 records of netlib_lobby_records.h and
// the object base of netlib_objects.h, the element run copies of
// lan_race_results.h, and the client, the network start-up and the
// race-control reset of net_startup.h): translated/network/netlib_base.cpp.
// Network library client, bit streams, typed values, random source and small
// records (translated/routines/netlib/netlib_client.h, netlib_values.h and the
// stream bodies of netlib_base.h): translated/network/netlib_client.cpp.
// Network library server contact and set-up exchange
// (translated/routines/netlib/netlib_requests.h and netlib_setup_requests.h):
// translated/network/netlib_contact.cpp.
// Network library start-up (translated/routines/netlib/netlib_startup.h,
// netlib_crypto.h, netlib_service.h and netlib_tasks.h): translated/network/netlib_startup.cpp, with the set's
// alias list.
// Network library connection layer (translated/routines/netlib/netlib_connections.h
// and netlib_links.h): translated/network/netlib_connections.cpp.
// Network library messages, records, inbox and connection set-up
// (translated/routines/netlib/netlib_records.h, netlib_setup.h and the message
// bodies of netlib_base.h): translated/network/netlib_records.cpp.
// Network library records, counted references, typed requests and replies,
// small object classes as the lobby reaches them
// (translated/routines/netlib/netlib_lobby_records.h, netlib_lobby_requests.h and
// netlib_objects.h): translated/network/netlib_lobby.cpp.
// LAN lobby, transport, session object and records (lan_session_records.h),
// network update, the hosted
// session's announcement, the session search and the static initialisers
// (translated/routines/lan_lobby/lan_lobby.h, lan_packets.h, lan_transport.h,
// lan_session_start.h, lan_session.h, lan_update.h, lan_announcement.h,
// lan_host_publisher.h, lan_match_search.h, lan_static_objects.h, the name
// slots and UTF-8 reader, the name check of lan_name_checks.h and
// lan_choice_list.h, the frontend's list-box draw
// of ui_windows.h and the event base and network message of
// session_notices.h): translated/network/lan_lobby.cpp.
// Network screens' objects and helpers: panels, menu lists, the race
// settings record, the screens' constructors, factories and destroyers,
// option lists, licence and race-state queries, the second allocation-state
// stack and the vector and angle arithmetic (translated/routines/
// net_screen_objects.h, net_screen_queries.h and net_vectors.h, with the
// option, mover, ready-mark, licence and panel bodies of ui_options.h,
// ui_keyboard.h, ui_accessors.h and ui_windows.h; the LAN screens' base,
// settings lines and lists, start prompt, host list and host room of
// lan_host_screens.h and lan_host_rooms.h, and the room widgets of
// lan_room_widgets.h, whose layer setter, image widget and new race are
// expanded with the LAN lobby): translated/network/net_screens.cpp.
// LAN query object (translated/routines/lan_lobby/lan_query.h):
// translated/network/lan_query.cpp.
// LAN session object, players, slots and the race state record, race start
// and host updates (translated/routines/lan_transport/lan_session.h and
// lan_race_players.h): translated/network/lan_session.cpp.
// LAN race set-up record, network services, interfaces and the local
// address, transition globals, race pack and car class queries
// (translated/routines/lan_transport/lan_setup_services.h): translated/network/lan_services.cpp.
// LAN message box: the answer about the selected player (the bulk set's
// body of translated/routines/frontend/player_list.h), display, suspension,
// destruction, close readiness, the leave for the menu and the back answer
// (translated/routines/lan_screens/lan_message_box.h), and the LAN race options screen
// (translated/routines/lan_screens/lan_race_options.h):
// translated/network/lan_message_box.cpp.
// Network library sessions: handshake sessions and messages, the send
// budget, the association tag, the cipher and HMAC wrappers and the contact
// broadcast (translated/routines/netlib/netlib_sessions.h and
// netlib_session_layer.h): translated/network/netlib_sessions.cpp.
// LAN lobby records of the online services: the record request's
// construction, reset and destructors, the record manager's reset and board
// test, the category name hash and tables and the widget record and event
// table entry (translated/routines/lan_lobby/lan_record_objects.h, category_arrays.h
// and event_kinds.h; the attachment and client close objects of
// lan_record_objects.h are expanded with the network library's lobby
// records): translated/network/lan_records.cpp.
// Network library processing chain: construction, step, handshake and
// answer stages, their tables and senders, teardown and the chain's receive
// (translated/routines/netlib/netlib_chain.h): translated/network/netlib_chain.cpp.
// LAN race standing: a player record's liveness, the finish countdown, the
// all-done question, the race message queue, the oldest state clock, the
// ranks, the silent players' handling, the goodbye to a player, the versus
// flag and the LAN race frame (translated/routines/lan_race/lan_car_tracks.h,
// lan_race_results.h, lan_race_standing.h and finish_messages.h, the
// network-car set's bodies): translated/network/lan_race.cpp.
// Network library pumps: the task manager and its list dispatch, the pump
// entries and the service pump body, the connection manager with its
// per-connection calls, datagram intake and update, and the client pump's
// reference set and iterator (translated/routines/netlib/netlib_pumps.h):
// translated/network/netlib_pumps.cpp.

#define VLR_NETWORK_RENDER_1(X)                                                  \
    X(0x401810, F_401810, plain, 0, body::F_401810<Set>)                         \
    X(0x403A50, F_403a50, plain, 4, body::F_403a50<Set>)                         \
    X(0x404310, F_404310, plain, 0, body::F_404310<Set>)                         \
    X(0x408A80, F_408a80, plain, 0, body::F_408a80<Set>)                         \
    X(0x409DF0, F_409df0, plain, 0, body::F_409df0<Set>)                         \
    X(0x409E00, F_409e00, plain, 0, body::F_409e00<Set>)                         \
    X(0x409EF0, F_409ef0, plain, 0, body::F_409ef0<Set>)                         \
    X(0x409F30, F_409f30, plain, 0, body::F_409f30<Set>)                         \
    X(0x409F90, F_409f90, plain, 0, body::F_409f90<Set>)                         \
    X(0x40A010, F_40a010, plain, 0, body::F_40a010<Set>)                         \
    X(0x40A0D0, F_40a0d0, plain, 0, body::F_40a0d0<Set>)                         \
    X(0x40A170, F_40a170, plain, 0, body::F_40a170<Set>)                         \
    X(0x40A240, F_40a240, plain, 0, body::F_40a240<Set>)                         \
    X(0x40A310, F_40a310, plain, 0, body::F_40a310<Set>)                         \
    X(0x40A3E0, F_40a3e0, plain, 0, body::F_40a3e0<Set>)                         \
    X(0x40A410, F_40a410, plain, 0, body::F_40a410<Set>)                         \
    X(0x40A440, F_40a440, plain, 0, body::F_40a440<Set>)                         \
    X(0x40A7D0, F_40a7d0, plain, 0, body::F_40a7d0<Set>)                         \
    X(0x40A840, F_40a840, plain, 0, body::F_40a840<Set>)                         \
    X(0x40A980, F_40a980, plain, 0, body::F_40a980<Set>)

#define VLR_NETWORK_SCREENS_1(X)                                                 \
    X(0x40EF00, F_40ef00, plain, 0, body::F_40ef00<Set>)                         \
    X(0x40EF10, F_40ef10, plain, 0, body::F_40ef10<Set>)                         \
    X(0x40EF70, F_40ef70, plain, 0, body::F_40ef70<Set>)                         \
    X(0x40EFA0, F_40efa0, plain, 0, body::F_40efa0<Set>)                         \
    X(0x40EFD0, F_40efd0, plain, 0, body::F_40efd0<Set>)                         \
    X(0x40EFF0, F_40eff0, plain, 0, body::F_40eff0<Set>)                         \
    X(0x40F050, F_40f050, plain, 0, body::F_40f050<Set>)                         \
    X(0x40F080, F_40f080, plain, 0, body::F_40f080<Set>)                         \
    X(0x40F110, F_40f110, plain, 0, body::F_40f110<Set>)                         \
    X(0x40F140, F_40f140, plain, 0, body::F_40f140<Set>)                         \
    X(0x40F180, F_40f180, plain, 0, body::F_40f180<Set>)                         \
    X(0x40F480, F_40f480, plain, 0, body::F_40f480<Set>)

#define VLR_NETWORK_RENDER_2(X)                                                  \
    X(0x410F90, F_410f90, plain, 0, body::F_410f90<Set>)                         \
    X(0x410FF0, F_410ff0, plain, 0, body::F_410ff0<Set>)                         \
    X(0x411060, F_411060, plain, 0, body::F_411060<Set>)                         \
    X(0x4111C0, F_4111c0, plain, 0, body::F_4111c0<Set>)                         \
    X(0x411230, F_411230, plain, 0, body::F_411230<Set>)                         \
    X(0x4164F0, F_4164f0, plain, 0, body::F_4164f0<Set>)

#define VLR_NETWORK_LAN_LOBBY_1(X)                                               \
    X(0x4303E0, F_4303e0, method, 0, body::F_48d620<Set>)                        \
    X(0x430570, F_430570, method, 4, body::F_430570<Set>)                        \
    X(0x430590, F_430590, method, 4, body::F_430590<Set>)                        \
    X(0x4305B0, F_4305b0, method, 0, body::F_4305b0<Set>)                        \
    X(0x4305F0, F_4305f0, plain, 0, body::F_4305f0<Set>)                         \
    X(0x430600, F_430600, plain, 0, body::F_430600<Set>)                         \
    X(0x430610, F_430610, method, 4, body::F_430610<Set>)                        \
    X(0x430630, F_430630, method, 0, body::F_430630<Set>)                        \
    X(0x430690, F_430690, plain, 0, body::F_430690<Set>)                         \
    X(0x4306A0, F_4306a0, method, 0, body::F_4306a0<Set>)                        \
    X(0x4306D0, F_4306d0, method, 4, body::F_4306d0<Set>)                        \
    X(0x430700, F_430700, method, 8, body::F_430700<Set>)                        \
    X(0x430740, F_430740, method, 4, body::F_430740<Set>)                        \
    X(0x430770, F_430770, method, 4, body::F_430770<Set>)                        \
    X(0x430780, F_430780, method, 0, body::F_430780<Set>)                        \
    X(0x4307A0, F_4307a0, plain, 0, body::F_4307a0<Set>)                         \
    X(0x4307B0, F_4307b0, method, 0, body::F_4307b0<Set>)                        \
    X(0x430AC0, F_430ac0, method, 0, body::F_430ac0<Set>)                        \
    X(0x430AE0, F_430ae0, plain, 0, body::F_430ae0<Set>)                         \
    X(0x430B00, F_430b00, method, 0, body::F_430b00<Set>)                        \
    X(0x430B40, F_430b40, method, 0, body::F_430b40<Set>)                        \
    X(0x430CB0, F_430cb0, plain, 4, body::F_430cb0<Set>)                         \
    X(0x430ED0, F_430ed0, plain, 0, body::F_430ed0<Set>)                         \
    X(0x430EE0, F_430ee0, method, 0, body::F_430ee0<Set>)                        \
    X(0x430F00, F_430f00, plain, 0, body::F_430f00<Set>)                         \
    X(0x431010, F_431010, plain, 0, body::F_431010<Set>)                         \
    X(0x431350, F_431350, plain, 0, body::F_431350<Set>)                         \
    X(0x431380, F_431380, method, 0, body::F_431380<Set>)                        \
    X(0x4313C0, F_4313c0, method, 0, body::F_4313c0<Set>)                        \
    X(0x4316B0, F_4316b0, plain, 0, body::F_4316b0<Set>)                         \
    X(0x431850, F_431850, method, 0, body::F_431850<Set>)                        \
    X(0x431B10, F_431b10, plain, 4, body::F_431b10<Set>)                         \
    X(0x431BA0, F_431ba0, plain, 0, body::F_431ba0<Set>)                         \
    X(0x431BF0, F_431bf0, plain, 0, body::F_431bf0<Set>)                         \
    X(0x431C10, F_431c10, method, 8, body::F_431c10<Set>)                        \
    X(0x431C70, F_431c70, method, 0, body::F_431c70<Set>)                        \
    X(0x431CB0, F_431cb0, method, 4, body::F_431cb0<Set>)                        \
    X(0x431CD0, F_431cd0, method, 0, body::F_431cd0<Set>)                        \
    X(0x431CE0, F_431ce0, plain, 4, body::F_431ce0<Set>)                         \
    X(0x431D40, F_431d40, plain, 0, body::F_431d40<Set>)                         \
    X(0x431DB0, F_431db0, plain, 4, body::F_431db0<Set>)                         \
    X(0x431E10, F_431e10, plain, 0, body::F_431e10<Set>)                         \
    X(0x431E80, F_431e80, method, 4, body::F_431e80<Set>)                        \
    X(0x432060, F_432060, method, 4, body::F_432060<Set>)                        \
    X(0x432360, F_432360, plain, 0, body::F_432360<Set>)                         \
    X(0x4323D0, F_4323d0, method, 0, body::F_4323d0<Set>)                        \
    X(0x432410, F_432410, plain, 36, body::F_432410<Set>)                        \
    X(0x432490, F_432490, method, 0, body::F_432490<Set>)                        \
    X(0x432840, F_432840, plain, 4, body::F_432840<Set>)                         \
    X(0x4328E0, F_4328e0, plain, 4, body::F_4328e0<Set>)                         \
    X(0x432A90, F_432a90, plain, 0, body::F_432a90<Set>)                         \
    X(0x432AB0, F_432ab0, method, 0, body::F_432ab0<Set>)                        \
    X(0x432AD0, F_432ad0, method, 0, body::F_432ad0<Set>)                        \
    X(0x432BF0, F_432bf0, plain, 0, body::F_432bf0<Set>)                         \
    X(0x432C60, F_432c60, method, 0, body::F_432c60<Set>)                        \
    X(0x432C80, F_432c80, plain, 0, body::F_432c80<Set>)                         \
    X(0x432CF0, F_432cf0, method, 0, body::F_432cf0<Set>)                        \
    X(0x432D00, F_432d00, plain, 0, body::F_432d00<Set>)                         \
    X(0x432D20, F_432d20, method, 0, body::F_432d20<Set>)                        \
    X(0x432D50, F_432d50, method, 0, body::F_432d50<Set>)

#define VLR_NETWORK_NETLIB_LOBBY_1(X)                                            \
    X(0x433210, F_433210, plain, 4, body::F_433210<Set>)                         \
    X(0x433270, F_433270, method, 0, body::F_433270<Set>)                        \
    X(0x433300, F_433300, plain, 0, body::F_433300<Set>)                         \
    X(0x433320, F_433320, method, 0, body::F_433320<Set>)                        \
    X(0x433690, F_433690, plain, 0, body::F_433690<Set>)                         \
    X(0x433760, F_433760, plain, 4, body::F_433760<Set>)

#define VLR_NETWORK_NETLIB_BASE_1(X)                                             \
    X(0x433940, F_433940, method, 4, body::F_433940<Set>)                        \
    X(0x4339A0, F_4339a0, method, 4, body::F_4339a0<Set>)                        \
    X(0x433A00, F_433a00, method, 0, body::F_433a00<Set>)                        \
    X(0x433A40, F_433a40, plain, 12, body::F_433a40<Set>)

#define VLR_NETWORK_LAN_QUERY_1(X)                                               \
    X(0x433AD0, F_433ad0, plain, 4, body::F_433ad0<Set>)                         \
    X(0x433B80, F_433b80, method, 0, body::F_433b80<Set>)                        \
    X(0x433C40, F_433c40, method, 4, body::F_433c40<Set>)                        \
    X(0x434000, F_434000, method, 0, body::F_434000<Set>)                        \
    X(0x4346A0, F_4346a0, plain, 0, body::F_4346a0<Set>)                         \
    X(0x434780, F_434780, plain, 4, body::F_434780<Set>)                         \
    X(0x4348B0, F_4348b0, plain, 4, body::F_4348b0<Set>)                         \
    X(0x434940, F_434940, plain, 4, body::F_434940<Set>)                         \
    X(0x4349F0, F_4349f0, method, 0, body::F_4349f0<Set>)                        \
    X(0x434B10, F_434b10, method, 4, body::F_434b10<Set>)                        \
    X(0x434BC0, F_434bc0, method, 8, body::F_434bc0<Set>)                        \
    X(0x434C10, F_434c10, method, 8, body::F_434c10<Set>)                        \
    X(0x434C60, F_434c60, method, 4, body::F_434c60<Set>)                        \
    X(0x434CD0, F_434cd0, method, 0, body::F_434cd0<Set>)                        \
    X(0x434D20, F_434d20, method, 0, body::F_434d20<Set>)                        \
    X(0x434DC0, F_434dc0, plain, 0, body::F_434dc0<Set>)                         \
    X(0x434E00, F_434e00, plain, 0, body::F_434e00<Set>)                         \
    X(0x434E60, F_434e60, plain, 0, body::F_434e60<Set>)                         \
    X(0x434EB0, F_434eb0, method, 0, body::F_434eb0<Set>)                        \
    X(0x434F60, F_434f60, method, 0, body::F_434f60<Set>)                        \
    X(0x434F70, F_434f70, method, 0, body::F_434f70<Set>)

#define VLR_NETWORK_LAN_SESSION_1(X)                                             \
    X(0x4355D0, F_4355d0, plain, 0, body::F_4355d0<Set>)                         \
    X(0x4355F0, F_4355f0, method, 0, body::F_4355f0<Set>)                        \
    X(0x435600, F_435600, method, 0, body::F_435600<Set>)                        \
    X(0x435990, F_435990, plain, 4, body::F_435990<Set>)                         \
    X(0x4359F0, F_4359f0, method, 0, body::F_4359f0<Set>)                        \
    X(0x435AE0, F_435ae0, plain, 0, body::F_435ae0<Set>)

#define VLR_NETWORK_LAN_QUERY_2(X)                                               \
    X(0x435B60, F_435b60, plain, 0, body::F_435b60<Set>)

#define VLR_NETWORK_LAN_SESSION_2(X)                                             \
    X(0x435B70, F_435b70, plain, 0, body::F_435b70<Set>)                         \
    X(0x435B90, F_435b90, method, 0, body::F_435b90<Set>)                        \
    X(0x435C70, F_435c70, plain, 4, body::F_435c70<Set>)                         \
    X(0x435CF0, F_435cf0, method, 0, body::F_435cf0<Set>)                        \
    X(0x435D60, F_435d60, method, 0, body::F_435d60<Set>)                        \
    X(0x435E20, F_435e20, plain, 4, body::F_435e20<Set>)                         \
    X(0x435E80, F_435e80, method, 4, body::F_435e80<Set>)                        \
    X(0x435EC0, F_435ec0, method, 0, body::F_435ec0<Set>)                        \
    X(0x435EE0, F_435ee0, method, 0, body::F_435ee0<Set>)                        \
    X(0x435EF0, F_435ef0, method, 0, body::F_435ef0<Set>)                        \
    X(0x435F20, F_435f20, method, 8, body::F_435f20<Set>)

#define VLR_NETWORK_LAN_RECORDS_1(X)                                             \
    X(0x435F70, F_435f70, plain, 4, body::F_435f70<Set>)                         \
    X(0x435FD0, F_435fd0, method, 4, body::F_435fd0<Set>)                        \
    X(0x435FF0, F_435ff0, method, 0, body::F_435ff0<Set>)                        \
    X(0x436090, F_436090, method, 0, body::F_436090<Set>)                        \
    X(0x436190, F_436190, plain, 0, body::F_436190<Set>)                         \
    X(0x4361E0, F_4361e0, plain, 0, body::F_4361e0<Set>)                         \
    X(0x436270, F_436270, plain, 0, body::F_436270<Set>)                         \
    X(0x4363B0, F_4363b0, plain, 0, body::F_4363b0<Set>)                         \
    X(0x436460, F_436460, plain, 0, body::F_436460<Set>)                         \
    X(0x436490, F_436490, plain, 0, body::F_436490<Set>)                         \
    X(0x436510, F_436510, plain, 0, body::F_436510<Set>)                         \
    X(0x436560, F_436560, plain, 4, body::F_436560<Set>)                         \
    X(0x436880, F_436880, plain, 0, body::F_436880<Set>)                         \
    X(0x4368D0, F_4368d0, plain, 4, body::F_4368d0<Set>)                         \
    X(0x436C90, F_436c90, plain, 0, body::F_436c90<Set>)                         \
    X(0x436D40, F_436d40, plain, 4, body::F_436d40<Set>)                         \
    X(0x436FC0, F_436fc0, method, 36, body::F_436fc0<Set>)                       \
    X(0x4370E0, F_4370e0, plain, 0, body::F_4370e0<Set>)

#define VLR_NETWORK_NETLIB_LOBBY_2(X)                                            \
    X(0x437110, F_437110, method, 24, body::F_437110<Set>)                       \
    X(0x437230, F_437230, method, 0, body::F_437230<Set>)                        \
    X(0x437240, F_437240, method, 4, body::F_437240<Set>)                        \
    X(0x437260, F_437260, plain, 0, body::F_437260<Set>)                         \
    X(0x437280, F_437280, plain, 4, body::F_437280<Set>)                         \
    X(0x437300, F_437300, method, 4, body::F_437300<Set>)                        \
    X(0x437320, F_437320, plain, 4, body::F_437320<Set>)                         \
    X(0x437380, F_437380, method, 0, body::F_437380<Set>)                        \
    X(0x4373E0, F_4373e0, method, 0, body::F_4373e0<Set>)                        \
    X(0x437580, F_437580, plain, 0, body::F_437580<Set>)                         \
    X(0x4375D0, F_4375d0, plain, 4, body::F_4375d0<Set>)                         \
    X(0x4376A0, F_4376a0, plain, 0, body::F_4376a0<Set>)                         \
    X(0x4376C0, F_4376c0, plain, 0, body::F_4376c0<Set>)                         \
    X(0x4377C0, F_4377c0, plain, 0, body::F_4377c0<Set>)                         \
    X(0x4377F0, F_4377f0, plain, 4, body::F_4377f0<Set>)                         \
    X(0x437880, F_437880, plain, 0, body::F_437880<Set>)                         \
    X(0x437930, F_437930, plain, 0, body::F_437930<Set>)                         \
    X(0x4379B0, F_4379b0, plain, 0, body::F_4379b0<Set>)                         \
    X(0x437A00, F_437a00, plain, 8, body::F_437a00<Set>)                         \
    X(0x437A40, F_437a40, plain, 4, body::F_437a40<Set>)                         \
    X(0x437D40, F_437d40, plain, 4, body::F_437d40<Set>)                         \
    X(0x437E50, F_437e50, plain, 0, body::F_437e50<Set>)                         \
    X(0x437E60, F_437e60, plain, 0, body::F_437e60<Set>)                         \
    X(0x437E70, F_437e70, method, 0, body::F_437e70<Set>)                        \
    X(0x437E90, F_437e90, method, 0, body::F_437e90<Set>)                        \
    X(0x437EF0, F_437ef0, plain, 0, body::F_437ef0<Set>)                         \
    X(0x437F50, F_437f50, method, 0, body::F_437f50<Set>)                        \
    X(0x437F80, F_437f80, method, 0, body::F_437f80<Set>)                        \
    X(0x437FB0, F_437fb0, method, 4, body::F_437fb0<Set>)                        \
    X(0x437FD0, F_437fd0, method, 4, body::F_437fd0<Set>)                        \
    X(0x437FF0, F_437ff0, method, 0, body::F_437ff0<Set>)                        \
    X(0x438000, F_438000, method, 4, body::F_438000<Set>)                        \
    X(0x438020, F_438020, plain, 4, body::F_438020<Set>)                         \
    X(0x4380A0, F_4380a0, plain, 0, body::F_4380a0<Set>)                         \
    X(0x4380D0, F_4380d0, method, 4, body::F_4380d0<Set>)                        \
    X(0x4380F0, F_4380f0, method, 4, body::F_4380f0<Set>)                        \
    X(0x438110, F_438110, method, 0, body::F_438110<Set>)                        \
    X(0x438140, F_438140, method, 0, body::F_438140<Set>)                        \
    X(0x438510, F_438510, method, 0, body::F_438510<Set>)                        \
    X(0x438550, F_438550, plain, 0, body::F_438550<Set>)                         \
    X(0x438650, F_438650, plain, 0, body::F_438650<Set>)                         \
    X(0x438760, F_438760, plain, 4, body::F_438760<Set>)                         \
    X(0x438860, F_438860, plain, 0, body::F_438860<Set>)                         \
    X(0x4388A0, F_4388a0, plain, 4, body::F_4388a0<Set>)                         \
    X(0x438900, F_438900, method, 4, body::F_438900<Set>)                        \
    X(0x438990, F_438990, plain, 4, body::F_438990<Set>)                         \
    X(0x438A80, F_438a80, method, 4, body::F_438a80<Set>)                        \
    X(0x438BC0, F_438bc0, plain, 0, body::F_438bc0<Set>)                         \
    X(0x438C60, F_438c60, plain, 0, body::F_438c60<Set>)                         \
    X(0x438CD0, F_438cd0, plain, 0, body::F_438cd0<Set>)                         \
    X(0x438CF0, F_438cf0, plain, 0, body::F_438cf0<Set>)                         \
    X(0x438D10, F_438d10, method, 4, body::F_438d10<Set>)                        \
    X(0x438D20, F_438d20, plain, 4, body::F_438d20<Set>)                         \
    X(0x438D80, F_438d80, plain, 0, body::F_438d80<Set>)                         \
    X(0x438DA0, F_438da0, method, 4, body::F_438da0<Set>)                        \
    X(0x438DC0, F_438dc0, method, 0, body::F_438dc0<Set>)                        \
    X(0x438DE0, F_438de0, method, 0, body::F_438de0<Set>)                        \
    X(0x439120, F_439120, plain, 4, body::F_439120<Set>)                         \
    X(0x439270, F_439270, plain, 0, body::F_439270<Set>)                         \
    X(0x4392B0, F_4392b0, plain, 0, body::F_4392b0<Set>)

#define VLR_NETWORK_RENDER_3(X)                                                  \
    X(0x43937C, F_43937c, plain_any_pops, 28, body::d3dx_thunk<Set, 0x43937C>)   \
    X(0x439388, F_439388, plain_any_pops, 16, body::d3dx_thunk<Set, 0x439388>)   \
    X(0x43938E, F_43938e, plain_any_pops, 12, body::d3dx_thunk<Set, 0x43938E>)   \
    X(0x439394, F_439394, plain_any_pops, 12, body::d3dx_thunk<Set, 0x439394>)   \
    X(0x43939A, F_43939a, plain_any_pops, 12, body::d3dx_thunk<Set, 0x43939A>)   \
    X(0x4393A6, F_4393a6, plain_any_pops, 16, body::d3dx_thunk<Set, 0x4393A6>)   \
    X(0x4393B8, F_4393b8, plain_any_pops, 8, body::d3dx_thunk<Set, 0x4393B8>)    \
    X(0x4393BE, F_4393be, plain_any_pops, 8, body::d3dx_thunk<Set, 0x4393BE>)    \
    X(0x4393D0, F_4393d0, plain_any_pops, 8, body::d3dx_thunk<Set, 0x4393D0>)    \
    X(0x4393DC, F_4393dc, plain_any_pops, 8, body::d3dx_thunk<Set, 0x4393DC>)    \
    X(0x4393E2, F_4393e2, plain_any_pops, 12, body::d3dx_thunk<Set, 0x4393E2>)   \
    X(0x4393E8, F_4393e8, plain_any_pops, 8, body::d3dx_thunk<Set, 0x4393E8>)    \
    X(0x43CB40, F_43cb40, plain, 0, body::F_43cb40<Set>)                         \
    X(0x43CBC0, F_43cbc0, plain, 0, body::F_43cbc0<Set>)                         \
    X(0x43CC90, F_43cc90, plain, 0, body::F_43cc90<Set>)                         \
    X(0x43CD50, F_43cd50, plain, 0, body::F_43cd50<Set>)                         \
    X(0x43D4D0, F_43d4d0, plain, 0, body::F_43d4d0<Set>)                         \
    X(0x43D6E0, F_43d6e0, plain, 0, body::F_43d6e0<Set>)                         \
    X(0x43DE80, F_43de80, plain, 0, body::F_43de80<Set>)                         \
    X(0x43DF20, F_43df20, plain, 0, body::F_43df20<Set>)                         \
    X(0x43E0D0, F_43e0d0, plain, 0, body::F_43e0d0<Set>)                         \
    X(0x43E250, F_43e250, plain, 0, body::F_43e250<Set>)                         \
    X(0x43E300, F_43e300, plain, 0, body::F_43e300<Set>)                         \
    X(0x43E7E0, F_43e7e0, plain, 0, body::F_43e7e0<Set>)                         \
    X(0x43EB60, F_43eb60, plain, 0, body::F_43eb60<Set>)

#define VLR_NETWORK_SCREENS_2(X)                                                 \
    X(0x440D50, F_440d50, plain, 0, body::F_440d50<Set>)                         \
    X(0x440D70, F_440d70, plain, 0, body::F_440d70<Set>)                         \
    X(0x440DF0, F_440df0, method, 4, body::F_440df0<Set>)                        \
    X(0x441690, F_441690, plain, 0, body::screen_factory<Set, 8704, 0x4C6300>)   \
    X(0x4416F0, F_4416f0, plain, 0, body::screen_factory<Set, 12744, 0x4C6FD0>)  \
    X(0x441750, F_441750, plain, 0, body::screen_factory<Set, 7952, 0x4C8030>)   \
    X(0x441C90, F_441c90, plain, 0, body::screen_factory<Set, 4900, 0x4926F0>)   \
    X(0x441D50, F_441d50, plain, 0, body::screen_factory<Set, 216, 0x4DC080>)    \
    X(0x441DB0, F_441db0, plain, 0, body::screen_factory<Set, 4840, 0x4DCC00>)   \
    X(0x441ED0, F_441ed0, plain, 0, body::screen_factory<Set, 4844, 0x4DE6F0>)   \
    X(0x4423B0, F_4423b0, plain, 0, body::screen_factory<Set, 9976, 0x4E6220>)   \
    X(0x442410, F_442410, plain, 0, body::screen_factory<Set, 8916, 0x493020>)   \
    X(0x442470, F_442470, plain, 0, body::screen_factory<Set, 78056, 0x4E7600>)  \
    X(0x4424D0, F_4424d0, plain, 0, body::screen_factory<Set, 34984, 0x4E7A90>)  \
    X(0x442530, F_442530, plain, 0, body::screen_factory<Set, 4908, 0x4E7D60>)   \
    X(0x4426B0, F_4426b0, plain, 0, body::screen_factory<Set, 7244, 0x4EB100>)   \
    X(0x4427D0, F_4427d0, plain, 0, body::screen_factory<Set, 7188, 0x4EB2E0>)   \
    X(0x442830, F_442830, plain, 0, body::screen_factory<Set, 7184, 0x4EB5B0>)   \
    X(0x442890, F_442890, plain, 0, body::screen_factory<Set, 7184, 0x4EB8D0>)   \
    X(0x4428F0, F_4428f0, plain, 0, body::screen_factory<Set, 7184, 0x4EB9E0>)   \
    X(0x442950, F_442950, plain, 0, body::screen_factory<Set, 7184, 0x4EBD10>)   \
    X(0x4429B0, F_4429b0, method, 0, body::construct_screen<Set, body::netobj::kRaceSettings>) \
    X(0x442A60, F_442a60, method, 0, body::construct_screen<Set, body::netobj::kMenuBox>) \
    X(0x4434C0, F_4434c0, plain, 0, body::screen_factory<Set, 10624, 0x4429B0>)  \
    X(0x443520, F_443520, plain, 0, body::screen_factory<Set, 4896, 0x442A60>)   \
    X(0x443580, F_443580, method, 4, body::screen_deleting<Set, 0x4435A0>)       \
    X(0x4435A0, F_4435a0, method, 0, body::F_4435a0<Set>)                        \
    X(0x443640, F_443640, method, 4, body::screen_deleting<Set, 0x443660>)       \
    X(0x443660, F_443660, method, 0, body::F_443660<Set>)                        \
    X(0x445E60, F_445e60, method, 12, body::F_445e60<Set>)                       \
    X(0x445FE0, F_445fe0, method, 16, body::F_445fe0<Set>)                       \
    X(0x446010, F_446010, method, 0, body::F_446010<Set>)                        \
    X(0x446050, F_446050, method, 0, body::F_446050<Set>)                        \
    X(0x446080, F_446080, method, 0, body::F_446080<Set>)                        \
    X(0x446090, F_446090, method, 12, body::F_446090<Set>)                       \
    X(0x446100, F_446100, method, 4, body::F_446100<Set>)                        \
    X(0x446120, F_446120, method, 16, body::F_446120<Set>)                       \
    X(0x446150, F_446150, method, 0, body::F_446150<Set>)                        \
    X(0x446190, F_446190, method, 0, body::F_446190<Set>)                        \
    X(0x4461C0, F_4461c0, method, 0, body::F_4461c0<Set>)                        \
    X(0x4461D0, F_4461d0, method, 0, body::F_4461d0<Set>)                        \
    X(0x4461E0, F_4461e0, method, 4, body::F_4461e0<Set>)                        \
    X(0x446220, F_446220, method, 12, body::F_446220<Set>)                       \
    X(0x4465E0, F_4465e0, plain, 0, body::F_4465e0<Set>)                         \
    X(0x447400, F_447400, method, 0, body::F_447400<Set>)                        \
    X(0x4474E0, F_4474e0, method, 4, body::F_4474e0<Set>)                        \
    X(0x447520, F_447520, method, 4, body::F_447520<Set>)                        \
    X(0x447730, F_447730, plain, 8, body::F_447730<Set>)                         \
    X(0x449320, F_449320, plain, 0, body::F_449320<Set>)                         \
    X(0x449330, F_449330, plain, 0, body::F_449330<Set>)                         \
    X(0x449350, F_449350, plain, 0, body::F_449350<Set>)                         \
    X(0x449360, F_449360, plain, 0, body::F_449360<Set>)                         \
    X(0x449370, F_449370, plain, 0, body::F_449370<Set>)                         \
    X(0x449380, F_449380, plain, 0, body::F_449380<Set>)                         \
    X(0x449390, F_449390, plain, 0, body::F_449390<Set>)                         \
    X(0x4493A0, F_4493a0, plain, 0, body::F_4493a0<Set>)                         \
    X(0x4493E0, F_4493e0, plain, 0, body::F_4493e0<Set>)                         \
    X(0x449580, F_449580, plain, 0, body::F_449580<Set>)                         \
    X(0x449860, F_449860, plain, 0, body::F_449860<Set>)                         \
    X(0x44BE80, F_44be80, plain, 0, body::F_44be80<Set>)

#define VLR_NETWORK_RENDER_4(X)                                                  \
    X(0x44BEA0, F_44bea0, plain, 0, body::F_44bea0<Set>)                         \
    X(0x44BEC0, F_44bec0, plain, 0, body::F_44bec0<Set>)

#define VLR_NETWORK_LAN_LOBBY_2(X)                                               \
    X(0x453C10, F_453c10, method, 4, body::F_453c10<Set>)                        \
    X(0x453C40, F_453c40, method, 0, body::F_453c40<Set>)                        \
    X(0x453CA0, F_453ca0, method, 0, body::F_453ca0<Set>)                        \
    X(0x453E70, F_453e70, method, 4, body::F_453e70<Set>)                        \
    X(0x453EB0, F_453eb0, method, 8, body::F_453eb0<Set>)                        \
    X(0x453F80, F_453f80, method, 8, body::F_453f80<Set>)

#define VLR_NETWORK_NET_SESSION_1(X)                                             \
    X(0x454100, F_454100, plain, 0, body::F_454100<Set>)                         \
    X(0x454140, F_454140, plain, 0, body::F_454140<Set>)

#define VLR_NETWORK_LAN_QUERY_3(X)                                               \
    X(0x454180, F_454180, plain, 0, body::F_454180<Set>)

#define VLR_NETWORK_LAN_LOBBY_3(X)                                               \
    X(0x454490, F_454490, method, 8, body::F_454490<Set>)                        \
    X(0x4544F0, F_4544f0, method, 4, body::F_4544f0<Set>)                        \
    X(0x454550, F_454550, method, 0, body::F_454550<Set>)                        \
    X(0x4545D0, F_4545d0, method, 0, body::F_4545d0<Set>)                        \
    X(0x4549F0, F_4549f0, plain, 0, body::F_4549f0<Set>)

#define VLR_NETWORK_NET_SESSION_2(X)                                             \
    X(0x454A70, F_454a70, plain, 0, body::F_454a70<Set>)

#define VLR_NETWORK_LAN_LOBBY_4(X)                                               \
    X(0x454A90, F_454a90, plain, 0, body::F_454a90<Set>)

#define VLR_NETWORK_NET_SESSION_1B(X)                                            \
    X(0x454B00, F_454b00, plain, 0, body::F_454b00<Set>)

#define VLR_NETWORK_LAN_LOBBY_5(X)                                               \
    X(0x454BB0, F_454bb0, method, 4, body::F_454bb0<Set>)                        \
    X(0x454C60, F_454c60, method, 4, body::F_454c60<Set>)

#define VLR_NETWORK_LAN_RACE_1(X)                                                \
    X(0x456670, F_456670, method, 0, body::F_456670<Set>)                        \
    X(0x456790, F_456790, method, 0, body::F_456790<Set>)                        \
    X(0x456870, F_456870, method, 0, body::F_456870<Set>)

#define VLR_NETWORK_NETLIB_BASE_2(X)                                             \
    X(0x458710, F_458710, plain, 12, body::F_458710<Set>)                        \
    X(0x458790, F_458790, plain, 12, body::F_458790<Set>)                        \
    X(0x459210, F_459210, plain, 0, body::F_459210<Set>)

#define VLR_NETWORK_LAN_RACE_2(X)                                                \
    X(0x459AA0, F_459aa0, method, 8, body::F_459aa0<Set>)                        \
    X(0x459BB0, F_459bb0, method, 0, body::F_459bb0<Set>)                        \
    X(0x459D10, F_459d10, method, 4, body::F_459d10<Set>)                        \
    X(0x459E10, F_459e10, method, 4, body::F_459e10<Set>)                        \
    X(0x459F60, F_459f60, method, 0, body::F_459f60<Set>)                        \
    X(0x45A0C0, F_45a0c0, plain, 0, body::F_45a0c0<Set>)                         \
    X(0x45A2B0, F_45a2b0, plain, 0, body::F_45a2b0<Set>)

#define VLR_NETWORK_NETLIB_BASE_2B(X)                                            \
    X(0x45AAA0, F_45aaa0, method, 0, body::F_45aaa0<Set>)                        \
    X(0x45AAE0, F_45aae0, method, 4, body::F_45aae0<Set>)                        \
    X(0x45AB50, F_45ab50, method, 4, body::F_45ab50<Set>)                        \
    X(0x45AC10, F_45ac10, plain, 0, body::F_45ac10<Set>)                         \
    X(0x45ACB0, F_45acb0, plain, 0, body::F_45acb0<Set>)

#define VLR_NETWORK_SCREENS_KEYS(X)                                              \
    X(0x468750, F_468750, method, 8, body::F_468750<Set>)                        \
    X(0x468E00, F_468e00, method, 0, body::F_468e00<Set>)                        \
    X(0x4690A0, F_4690a0, method, 0, body::F_4690a0<Set>)

#define VLR_NETWORK_RENDER_5(X)                                                  \
    X(0x482F20, F_482f20, plain, 0, body::F_482f20<Set>)                         \
    X(0x4833E0, F_4833e0, plain, 0, body::F_4833e0<Set>)                         \
    X(0x4834A0, F_4834a0, plain, 0, body::F_4834a0<Set>)                         \
    X(0x483600, F_483600, plain, 0, body::F_483600<Set>)                         \
    X(0x483C10, F_483c10, plain, 0, body::F_483c10<Set>)                         \
    X(0x483CE0, F_483ce0, plain, 0, body::F_483ce0<Set>)                         \
    X(0x484BD0, F_484bd0, plain, 0, body::F_484bd0<Set>)                         \
    X(0x484DF0, F_484df0, plain, 0, body::F_484df0<Set>)                         \
    X(0x485590, F_485590, plain, 0, body::F_485590<Set>)

#define VLR_NETWORK_SCREENS_3(X)                                                 \
    X(0x4872E0, F_4872e0, plain, 0, body::F_4872e0<Set>)

#define VLR_NETWORK_NETLIB_BASE_3(X)                                             \
    X(0x48C360, F_48c360, method, 0, body::F_48c360<Set>)

#define VLR_NETWORK_SCREENS_4(X)                                                 \
    X(0x48C490, F_48c490, method, 0, body::F_48c490<Set>)                        \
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
    X(0x48DD50, F_48dd50, method, 4, body::F_48dd50<Set>)

#define VLR_NETWORK_LAN_LOBBY_6(X)                                               \
    X(0x48DDA0, F_48dda0, method, 0, body::F_48dda0<Set>)                        \
    X(0x48E200, F_48e200, method, 0, body::F_48e200<Set>)                        \
    X(0x48E250, F_48e250, method, 4, body::F_48e250<Set>)                        \
    X(0x48E260, F_48e260, method, 8, body::F_48e260<Set>)                        \
    X(0x48E280, F_48e280, method, 8, body::F_48e280<Set>)                        \
    X(0x48E2A0, F_48e2a0, method, 4, body::F_48e2a0<Set>)                        \
    X(0x48E490, F_48e490, method, 0, body::F_48e490<Set>)                        \
    X(0x48E4D0, F_48e4d0, method, 0, body::F_48e4d0<Set>)                        \
    X(0x48E500, F_48e500, method, 0, body::F_48e500<Set>)                        \
    X(0x48E510, F_48e510, method, 8, body::F_48e510<Set>)                        \
    X(0x48E570, F_48e570, method, 4, body::F_48e570<Set>)                        \
    X(0x48E630, F_48e630, method, 0, body::F_48e630<Set>)                        \
    X(0x48E6D0, F_48e6d0, method, 24, body::F_48e6d0<Set>)                       \
    X(0x48EF70, F_48ef70, method, 4, body::F_48ef70<Set>)                        \
    X(0x48F040, F_48f040, method, 0, body::F_48f040<Set>)                        \
    X(0x48F0B0, F_48f0b0, method, 0, body::F_48f0b0<Set>)                        \
    X(0x48F2D0, F_48f2d0, method, 4, body::F_48f2d0<Set>)                        \
    X(0x48F4E0, F_48f4e0, method, 0, body::F_48f4e0<Set>)                        \
    X(0x48F8E0, F_48f8e0, method, 0, body::F_48f8e0<Set>)                        \
    X(0x48F900, F_48f900, method, 0, body::F_48f900<Set>)                        \
    X(0x48F910, F_48f910, method, 0, body::F_48f910<Set>)                        \
    X(0x48F930, F_48f930, method, 0, body::F_48f930<Set>)                        \
    X(0x48F940, F_48f940, method, 0, body::F_48f940<Set>)                        \
    X(0x48F950, F_48f950, method, 0, body::F_48f950<Set>)                        \
    X(0x48F960, F_48f960, method, 0, body::F_48f960<Set>)                        \
    X(0x48F970, F_48f970, method, 0, body::F_48f970<Set>)                        \
    X(0x48FEA0, F_48fea0, plain, 4, body::F_48fea0<Set>)                         \
    X(0x48FF00, F_48ff00, plain, 4, body::F_48ff00<Set>)                         \
    X(0x48FF50, F_48ff50, plain, 0, body::F_48ff50<Set>)                         \
    X(0x48FFD0, F_48ffd0, method, 0, body::F_48ffd0<Set>)                        \
    X(0x490000, F_490000, method, 0, body::F_490000<Set>)                        \
    X(0x490020, F_490020, method, 0, body::F_490020<Set>)                        \
    X(0x490030, F_490030, method, 8, body::F_490030<Set>)                        \
    X(0x4904E0, F_4904e0, plain, 0, body::F_4904e0<Set>)                         \
    X(0x490530, F_490530, method, 4, body::F_490530<Set>)                        \
    X(0x490670, F_490670, method, 0, body::F_490670<Set>)                        \
    X(0x490690, F_490690, method, 4, body::F_490690<Set>)                        \
    X(0x490810, F_490810, plain, 0, body::F_490810<Set>)                         \
    X(0x490940, F_490940, method, 0, body::F_490940<Set>)

#define VLR_NETWORK_SCREENS_PANEL(X)                                             \
    X(0x490F10, F_490f10, method, 4, body::F_490f10<Set>)

#define VLR_NETWORK_LAN_SERVICES_1(X)                                            \
    X(0x490F50, F_490f50, method, 0, body::F_490f50<Set>)                        \
    X(0x490FD0, F_490fd0, method, 0, body::F_490fd0<Set>)                        \
    X(0x491090, F_491090, method, 4, body::F_491090<Set>)                        \
    X(0x491280, F_491280, method, 0, body::F_491280<Set>)                        \
    X(0x491370, F_491370, method, 0, body::F_491370<Set>)

#define VLR_NETWORK_LAN_LOBBY_7(X)                                               \
    X(0x4917A0, F_4917a0, method, 16, body::F_4917a0<Set>)                       \
    X(0x4917D0, F_4917d0, method, 4, body::F_4917d0<Set>)                        \
    X(0x491800, F_491800, method, 4, body::F_491800<Set>)                        \
    X(0x491840, F_491840, method, 8, body::F_491840<Set>)                        \
    X(0x491860, F_491860, method, 8, body::F_491860<Set>)                        \
    X(0x491890, F_491890, method, 0, body::F_491890<Set>)                        \
    X(0x4918A0, F_4918a0, method, 8, body::F_4918a0<Set>)                        \
    X(0x491900, F_491900, method, 8, body::F_491900<Set>)                        \
    X(0x491940, F_491940, method, 8, body::F_491940<Set>)                        \
    X(0x491990, F_491990, plain, 0, body::F_491990<Set>)                         \
    X(0x491A90, F_491a90, method, 12, body::F_491a90<Set>)                       \
    X(0x491B60, F_491b60, method, 12, body::F_491b60<Set>)                       \
    X(0x491C50, F_491c50, method, 8, body::F_491c50<Set>)                        \
    X(0x491CA0, F_491ca0, method, 0, body::F_491ca0<Set>)                        \
    X(0x491CC0, F_491cc0, method, 0, body::F_491cc0<Set>)                        \
    X(0x491CD0, F_491cd0, method, 0, body::F_491cd0<Set>)                        \
    X(0x491E50, F_491e50, plain, 4, body::F_491e50<Set>)                         \
    X(0x491E60, F_491e60, method, 0, body::F_491e60<Set>)

#define VLR_NETWORK_LAN_BOX_1(X)                                                 \
    X(0x491FE0, F_491fe0, method, 8, body::F_491fe0<Set>)

#define VLR_NETWORK_LAN_LOBBY_8(X)                                               \
    X(0x492690, F_492690, plain, 0, body::F_492690<Set>)

#define VLR_NETWORK_SCREENS_5(X)                                                 \
    X(0x4926F0, F_4926f0, method, 0, body::construct_screen<Set, body::netobj::kMessageBox>)

#define VLR_NETWORK_LAN_BOX_2(X)                                                 \
    X(0x492750, F_492750, method, 0, body::F_492750<Set>)                        \
    X(0x4927B0, F_4927b0, method, 0, body::F_4927b0<Set>)                        \
    X(0x492A00, F_492a00, method, 0, body::F_492a00<Set>)                        \
    X(0x492A40, F_492a40, plain, 0, body::F_492a40<Set>)                         \
    X(0x492A80, F_492a80, method, 0, body::F_492a80<Set>)                        \
    X(0x492B50, F_492b50, method, 0, body::F_492b50<Set>)                        \
    X(0x492B70, F_492b70, method, 4, body::F_492b70<Set>)                        \
    X(0x492B90, F_492b90, method, 0, body::F_492b90<Set>)                        \
    X(0x492FB0, F_492fb0, method, 0, body::F_492fb0<Set>)

#define VLR_NETWORK_SCREENS_6(X)                                                 \
    X(0x493020, F_493020, method, 0, body::construct_screen<Set, body::netobj::kChoice>)

#define VLR_NETWORK_LAN_BOX_3(X)                                                 \
    X(0x4930D0, F_4930d0, method, 0, body::F_4930d0<Set>)                        \
    X(0x493170, F_493170, method, 0, body::F_493170<Set>)                        \
    X(0x4931A0, F_4931a0, method, 0, body::F_4931a0<Set>)                        \
    X(0x4931E0, F_4931e0, method, 0, body::F_4931e0<Set>)                        \
    X(0x4933A0, F_4933a0, method, 0, body::F_4933a0<Set>)                        \
    X(0x4935A0, F_4935a0, method, 0, body::F_4935a0<Set>)                        \
    X(0x493640, F_493640, method, 0, body::F_493640<Set>)                        \
    X(0x493690, F_493690, method, 4, body::F_493690<Set>)                        \
    X(0x4936B0, F_4936b0, method, 0, body::F_4936b0<Set>)                        \
    X(0x493920, F_493920, method, 0, body::F_493920<Set>)                        \
    X(0x493BB0, F_493bb0, method, 0, body::F_493bb0<Set>)

#define VLR_NETWORK_LAN_RECORDS_2(X)                                             \
    X(0x493DB0, F_493db0, method, 4, body::F_493db0<Set>)                        \
    X(0x493E50, F_493e50, method, 0, body::F_493e50<Set>)                        \
    X(0x493FC0, F_493fc0, method, 4, body::F_493fc0<Set>)                        \
    X(0x4940D0, F_4940d0, method, 0, body::F_4940d0<Set>)

#define VLR_NETWORK_LAN_SERVICES_2(X)                                            \
    X(0x494220, F_494220, method, 0, body::F_494220<Set>)                        \
    X(0x494240, F_494240, method, 4, body::F_494240<Set>)                        \
    X(0x494260, F_494260, method, 0, body::F_494260<Set>)                        \
    X(0x4942B0, F_4942b0, method, 0, body::F_4942b0<Set>)                        \
    X(0x494370, F_494370, method, 4, body::F_494370<Set>)                        \
    X(0x4943D0, F_4943d0, method, 0, body::F_4943d0<Set>)                        \
    X(0x494410, F_494410, method, 0, body::F_494410<Set>)                        \
    X(0x4944A0, F_4944a0, method, 0, body::F_4944a0<Set>)                        \
    X(0x4946E0, F_4946e0, method, 0, body::F_4946e0<Set>)                        \
    X(0x494730, F_494730, plain, 0, body::F_494730<Set>)

#define VLR_NETWORK_RENDER_6(X)                                                  \
    X(0x494A70, F_494a70, plain, 0, body::F_494a70<Set>)                         \
    X(0x494B90, F_494b90, plain, 0, body::F_494b90<Set>)                         \
    X(0x494D30, F_494d30, plain, 0, body::F_494d30<Set>)                         \
    X(0x494E20, F_494e20, plain, 0, body::F_494e20<Set>)                         \
    X(0x494EE0, F_494ee0, plain, 0, body::F_494ee0<Set>)                         \
    X(0x4951D0, F_4951d0, plain, 0, body::F_4951d0<Set>)                         \
    X(0x495340, F_495340, plain, 0, body::F_495340<Set>)                         \
    X(0x4953F0, F_4953f0, plain, 0, body::F_4953f0<Set>)

#define VLR_NETWORK_LAN_SERVICES_3(X)                                            \
    X(0x495930, F_495930, plain, 0, body::F_495930<Set>)

#define VLR_NETWORK_RENDER_7(X)                                                  \
    X(0x49A650, F_49a650, plain, 0, body::F_49a650<Set>)

#define VLR_NETWORK_SCREENS_7(X)                                                 \
    X(0x4B5FD0, F_4b5fd0, plain, 0, body::F_4b5fd0<Set>)

#define VLR_NETWORK_LAN_SERVICES_4(X)                                            \
    X(0x4BFA70, F_4bfa70, plain, 0, body::F_4bfa70<Set>)                         \
    X(0x4C50C0, F_4c50c0, plain, 0, body::F_4c50c0<Set>)                         \
    X(0x4C50E0, F_4c50e0, plain, 0, body::F_4c50e0<Set>)                         \
    X(0x4C5110, F_4c5110, plain, 0, body::F_4c5110<Set>)

#define VLR_NETWORK_SCREENS_8(X)                                                 \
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
    X(0x4C6DC0, F_4c6dc0, method, 0, body::F_4c6dc0<Set>)                        \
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
    X(0x4C7E30, F_4c7e30, method, 0, body::F_4c7e30<Set>)                        \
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
    X(0x4C8B90, F_4c8b90, method, 0, body::F_4c8b90<Set>)                        \
    X(0x4C8C80, F_4c8c80, method, 0, body::F_4c8c80<Set>)                        \
    X(0x4C8CE0, F_4c8ce0, method, 4, body::screen_deleting<Set, 0x4C8B90>)       \
    X(0x4C8D00, F_4c8d00, method, 0, body::F_4c8d00<Set>)                        \
    X(0x4C8FC0, F_4c8fc0, plain, 0, body::F_4c8fc0<Set>)                         \
    X(0x4DC080, F_4dc080, method, 0, body::construct_screen<Set, body::netobj::kWait>) \
    X(0x4DC0E0, F_4dc0e0, method, 0, body::F_4dc0e0<Set>)                        \
    X(0x4DC140, F_4dc140, method, 0, body::F_4dc140<Set>)                        \
    X(0x4DC1A0, F_4dc1a0, method, 0, body::F_4dc1a0<Set>)                        \
    X(0x4DCBC0, F_4dcbc0, method, 0, body::F_4dcbc0<Set>)                        \
    X(0x4DCBE0, F_4dcbe0, method, 4, body::screen_deleting<Set, 0x4DC0E0>)       \
    X(0x4DCC00, F_4dcc00, method, 0, body::construct_screen<Set, body::netobj::kError>) \
    X(0x4DCC60, F_4dcc60, method, 0, body::F_4dcc60<Set>)                        \
    X(0x4DCCC0, F_4dccc0, method, 0, body::F_4dccc0<Set>)                        \
    X(0x4DCD60, F_4dcd60, method, 0, body::F_4dcd60<Set>)                        \
    X(0x4DD190, F_4dd190, method, 0, body::F_4dd190<Set>)                        \
    X(0x4DD1B0, F_4dd1b0, method, 0, body::F_4dd1b0<Set>)                        \
    X(0x4DD1C0, F_4dd1c0, method, 4, body::screen_deleting<Set, 0x4DCC60>)       \
    X(0x4DE6F0, F_4de6f0, method, 0, body::construct_screen<Set, body::netobj::kNotice>) \
    X(0x4DE750, F_4de750, method, 0, body::F_4de750<Set>)                        \
    X(0x4DE7B0, F_4de7b0, method, 0, body::F_4de7b0<Set>)                        \
    X(0x4DE860, F_4de860, method, 0, body::F_4de860<Set>)                        \
    X(0x4DE920, F_4de920, method, 0, body::F_4de920<Set>)                        \
    X(0x4DE930, F_4de930, method, 0, body::F_4de930<Set>)                        \
    X(0x4DE9B0, F_4de9b0, method, 4, body::screen_deleting<Set, 0x4DE750>)       \
    X(0x4E6220, F_4e6220, method, 0, body::construct_screen<Set, body::netobj::kGameSetup>) \
    X(0x4E62F0, F_4e62f0, method, 0, body::F_4e62f0<Set>)                        \
    X(0x4E63A0, F_4e63a0, method, 0, body::F_4e63a0<Set>)                        \
    X(0x4E63D0, F_4e63d0, method, 0, body::F_4e63d0<Set>)                        \
    X(0x4E6410, F_4e6410, method, 0, body::F_4e6410<Set>)                        \
    X(0x4E6620, F_4e6620, method, 0, body::F_4e6620<Set>)                        \
    X(0x4E66C0, F_4e66c0, method, 0, body::F_4e66c0<Set>)                        \
    X(0x4E6720, F_4e6720, method, 4, body::F_4e6720<Set>)                        \
    X(0x4E6810, F_4e6810, method, 4, body::F_4e6810<Set>)                        \
    X(0x4E6830, F_4e6830, method, 0, body::F_4e6830<Set>)                        \
    X(0x4E68B0, F_4e68b0, method, 0, body::F_4e68b0<Set>)                        \
    X(0x4E6C80, F_4e6c80, method, 0, body::F_4e6c80<Set>)                        \
    X(0x4E6E60, F_4e6e60, method, 0, body::F_4e6e60<Set>)                        \
    X(0x4E7130, F_4e7130, method, 0, body::F_4e7130<Set>)                        \
    X(0x4E71F0, F_4e71f0, method, 0, body::F_4e71f0<Set>)                        \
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
    X(0x4E8110, F_4e8110, method, 4, body::F_4e8110<Set>)                        \
    X(0x4E81D0, F_4e81d0, plain, 0, body::F_4e81d0<Set>)                         \
    X(0x4E8230, F_4e8230, plain, 0, body::F_4e8230<Set>)                         \
    X(0x4E82A0, F_4e82a0, plain, 0, body::F_4e82a0<Set>)                         \
    X(0x4E9DE0, F_4e9de0, method, 8, body::F_4e9de0<Set>)                        \
    X(0x4E9FD0, F_4e9fd0, plain, 0, body::F_4e9fd0<Set>)                         \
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
    X(0x4ED080, F_4ed080, method, 4, body::F_4ed080<Set>)                        \
    X(0x4ED0D0, F_4ed0d0, method, 4, body::F_4ed0d0<Set>)                        \
    X(0x4ED100, F_4ed100, method, 0, body::F_4ed100<Set>)                        \
    X(0x4ED300, F_4ed300, method, 4, body::F_4ed300<Set>)                        \
    X(0x4ED360, F_4ed360, method, 4, body::F_4ed360<Set>)                        \
    X(0x4ED390, F_4ed390, method, 4, body::F_4ed390<Set>)                        \
    X(0x4ED7C0, F_4ed7c0, method, 0, body::F_4ed7c0<Set>)                        \
    X(0x4ED810, F_4ed810, method, 0, body::F_4ed810<Set>)                        \
    X(0x4ED8D0, F_4ed8d0, method, 0, body::F_4ed8d0<Set>)                        \
    X(0x4ED950, F_4ed950, method, 0, body::F_4ed950<Set>)                        \
    X(0x4ED9B0, F_4ed9b0, method, 8, body::F_4ed9b0<Set>)                        \
    X(0x4EDAB0, F_4edab0, method, 0, body::F_4edab0<Set>)                        \
    X(0x4EDC80, F_4edc80, method, 0, body::F_4edc80<Set>)                        \
    X(0x4EDD50, F_4edd50, method, 4, body::F_4edd50<Set>)                        \
    X(0x4EDDA0, F_4edda0, method, 4, body::F_4edda0<Set>)                        \
    X(0x4EDE00, F_4ede00, method, 0, body::F_4ede00<Set>)                        \
    X(0x4EDE10, F_4ede10, method, 0, body::F_4ede10<Set>)                        \
    X(0x4EDE20, F_4ede20, method, 4, body::F_4ede20<Set>)                        \
    X(0x4EDF00, F_4edf00, method, 0, body::F_4edf00<Set>)                        \
    X(0x4EDFC0, F_4edfc0, method, 0, body::F_4edfc0<Set>)                        \
    X(0x4EE090, F_4ee090, method, 0, body::F_4ee090<Set>)                        \
    X(0x4EE2E0, F_4ee2e0, method, 0, body::F_4ee2e0<Set>)                        \
    X(0x4EE380, F_4ee380, method, 0, body::F_4ee380<Set>)                        \
    X(0x4EE390, F_4ee390, plain, 0, body::F_4ee390<Set>)                         \
    X(0x4EE5D0, F_4ee5d0, method, 0, body::F_4ee5d0<Set>)                        \
    X(0x4EE6C0, F_4ee6c0, method, 0, body::F_4ee6c0<Set>)                        \
    X(0x4EE720, F_4ee720, plain, 0, body::F_4ee720<Set>)                         \
    X(0x4EE7D0, F_4ee7d0, plain, 0, body::F_4ee7d0<Set>)                         \
    X(0x4EE850, F_4ee850, method, 0, body::F_4ee850<Set>)                        \
    X(0x4EE930, F_4ee930, plain, 0, body::F_4ee930<Set>)                         \
    X(0x4EEA50, F_4eea50, method, 4, body::F_4eea50<Set>)

#define VLR_NETWORK_LAN_RECORDS_3(X)                                             \
    X(0x4F1260, F_4f1260, plain, 0, body::F_4f1260<Set>)                         \
    X(0x4F14C0, F_4f14c0, method, 4, body::F_4f14c0<Set>)                        \
    X(0x4F15A0, F_4f15a0, method, 4, body::F_4f15a0<Set>)                        \
    X(0x4F15D0, F_4f15d0, method, 0, body::F_4f15d0<Set>)                        \
    X(0x4F15F0, F_4f15f0, method, 0, body::F_4f15f0<Set>)                        \
    X(0x4F1730, F_4f1730, method, 4, body::F_4f1730<Set>)

#define VLR_NETWORK_LAN_SERVICES_5(X)                                            \
    X(0x4F1A90, F_4f1a90, plain, 0, body::F_4f1a90<Set>)                         \
    X(0x4F1BA0, F_4f1ba0, plain, 0, body::F_4f1ba0<Set>)

#define VLR_NETWORK_LAN_LOBBY_9(X)                                               \
    X(0x4F1CE0, F_4f1ce0, method, 4, body::F_4f1ce0<Set>)

#define VLR_NETWORK_LAN_SESSION_3(X)                                             \
    X(0x4F1F00, F_4f1f00, method, 0, body::F_4f1f00<Set>)                        \
    X(0x4F4680, F_4f4680, plain, 0, body::F_4f4680<Set>)                         \
    X(0x4F4700, F_4f4700, method, 0, body::F_4f4700<Set>)                        \
    X(0x4F4740, F_4f4740, method, 4, body::F_4f4740<Set>)

#define VLR_NETWORK_LAN_LOBBY_10(X)                                              \
    X(0x4F4790, F_4f4790, method, 4, body::F_4f4790<Set>)

#define VLR_NETWORK_LAN_SESSION_4(X)                                             \
    X(0x4F4950, F_4f4950, method, 4, body::F_4f4950<Set>)

#define VLR_NETWORK_LAN_LOBBY_11(X)                                              \
    X(0x4F4B80, F_4f4b80, plain, 0, body::F_4f4b80<Set>)

#define VLR_NETWORK_LAN_SESSION_5(X)                                             \
    X(0x4F4B90, F_4f4b90, method, 0, body::F_4f4b90<Set>)

#define VLR_NETWORK_LAN_LOBBY_12(X)                                              \
    X(0x4F4BD0, F_4f4bd0, method, 0, body::F_4f4bd0<Set>)

#define VLR_NETWORK_LAN_RACE_3(X)                                                \
    X(0x4F4CD0, F_4f4cd0, method, 4, body::F_4f4cd0<Set>)

#define VLR_NETWORK_LAN_LOBBY_12B(X)                                             \
    X(0x4F4D80, F_4f4d80, method, 0, body::F_4f4d80<Set>)                        \
    X(0x4F4ED0, F_4f4ed0, method, 4, body::F_4f4ed0<Set>)

#define VLR_NETWORK_LAN_SESSION_6(X)                                             \
    X(0x4F4FC0, F_4f4fc0, plain, 0, body::F_4f4fc0<Set>)

#define VLR_NETWORK_LAN_LOBBY_13(X)                                              \
    X(0x4F50D0, F_4f50d0, plain, 0, body::F_4f50d0<Set>)                         \
    X(0x4F51E0, F_4f51e0, plain, 0, body::F_4f51e0<Set>)

#define VLR_NETWORK_LAN_SESSION_7(X)                                             \
    X(0x4F5270, F_4f5270, plain, 0, body::F_4f5270<Set>)                         \
    X(0x4F5360, F_4f5360, plain, 0, body::F_4f5360<Set>)                         \
    X(0x4F5380, F_4f5380, plain, 0, body::F_4f5380<Set>)                         \
    X(0x4F5390, F_4f5390, plain, 0, body::F_4f5390<Set>)                         \
    X(0x4F53A0, F_4f53a0, plain, 0, body::F_4f53a0<Set>)

#define VLR_NETWORK_LAN_RACE_4(X)                                                \
    X(0x4F53B0, F_4f53b0, plain, 0, body::F_4f53b0<Set>)

#define VLR_NETWORK_LAN_SESSION_7B(X)                                            \
    X(0x4F53D0, F_4f53d0, plain, 0, body::F_4f53d0<Set>)                         \
    X(0x4F55D0, F_4f55d0, plain, 0, body::F_4f55d0<Set>)

#define VLR_NETWORK_LAN_LOBBY_14(X)                                              \
    X(0x4F5910, F_4f5910, plain, 0, body::F_4f5910<Set>)                         \
    X(0x4F5970, F_4f5970, plain, 0, body::F_4f5970<Set>)                         \
    X(0x4F59F0, F_4f59f0, plain, 0, body::F_4f59f0<Set>)

#define VLR_NETWORK_LAN_SESSION_8(X)                                             \
    X(0x4F5A60, F_4f5a60, plain, 0, body::F_4f5a60<Set>)

#define VLR_NETWORK_LAN_LOBBY_15(X)                                              \
    X(0x4F6020, F_4f6020, plain, 0, body::F_4f6020<Set>)                         \
    X(0x5152B0, F_5152b0, plain, 0, body::F_5152b0<Set>)                         \
    X(0x515300, F_515300, plain, 0, body::F_515300<Set>)                         \
    X(0x515350, F_515350, plain, 0, body::F_515350<Set>)                         \
    X(0x5153E0, F_5153e0, plain, 0, body::F_5153e0<Set>)                         \
    X(0x515410, F_515410, plain, 0, body::F_515410<Set>)                         \
    X(0x515440, F_515440, plain, 0, body::F_515440<Set>)                         \
    X(0x5155A0, F_5155a0, plain, 0, body::F_5155a0<Set>)                         \
    X(0x515660, F_515660, plain, 0, body::F_515660<Set>)                         \
    X(0x5156A0, F_5156a0, plain, 0, body::F_5156a0<Set>)                         \
    X(0x515700, F_515700, plain, 0, body::F_515700<Set>)                         \
    X(0x515780, F_515780, plain, 0, body::F_515780<Set>)                         \
    X(0x5157B0, F_5157b0, plain, 4, body::F_5157b0<Set>)                         \
    X(0x515800, F_515800, plain, 0, body::F_515800<Set>)                         \
    X(0x515B60, F_515b60, plain, 0, body::F_515b60<Set>)                         \
    X(0x515C30, F_515c30, plain, 0, body::F_515c30<Set>)

#define VLR_NETWORK_LAN_SESSION_9(X)                                             \
    X(0x515EC0, F_515ec0, plain, 0, body::F_515ec0<Set>)                         \
    X(0x515EE0, F_515ee0, plain, 0, body::F_515ee0<Set>)                         \
    X(0x515EF0, F_515ef0, plain, 0, body::F_515ef0<Set>)                         \
    X(0x515F70, F_515f70, plain, 0, body::F_515f70<Set>)                         \
    X(0x516040, F_516040, plain, 4, body::F_516040<Set>)                         \
    X(0x5162B0, F_5162b0, plain, 0, body::F_5162b0<Set>)                         \
    X(0x5162D0, F_5162d0, plain, 0, body::F_5162d0<Set>)                         \
    X(0x5162F0, F_5162f0, plain, 0, body::F_5162f0<Set>)

#define VLR_NETWORK_LAN_LOBBY_16(X)                                              \
    X(0x5163C0, F_5163c0, plain, 0, body::F_5163c0<Set>)

#define VLR_NETWORK_LAN_SESSION_10(X)                                            \
    X(0x516440, F_516440, plain, 0, body::F_516440<Set>)                         \
    X(0x516460, F_516460, plain, 0, body::F_516460<Set>)                         \
    X(0x516500, F_516500, plain, 0, body::F_516500<Set>)                         \
    X(0x516550, F_516550, plain, 0, body::F_516550<Set>)

#define VLR_NETWORK_LAN_LOBBY_BARS(X)                                            \
    X(0x5165F0, F_5165f0, plain, 0, body::F_5165f0<Set>)                         \
    X(0x516850, F_516850, plain, 0, body::F_516850<Set>)                         \
    X(0x516A10, F_516a10, plain, 0, body::F_516a10<Set>)                         \
    X(0x516AC0, F_516ac0, plain, 0, body::F_516ac0<Set>)                         \
    X(0x516B10, F_516b10, plain, 0, body::F_516b10<Set>)                         \
    X(0x516C10, F_516c10, plain, 0, body::F_516c10<Set>)                         \
    X(0x516CF0, F_516cf0, plain, 0, body::F_516cf0<Set>)

#define VLR_NETWORK_LAN_SERVICES_6(X)                                            \
    X(0x516D10, F_516d10, method, 4, body::F_516d10<Set>)                        \
    X(0x516DC0, F_516dc0, method, 0, body::F_516dc0<Set>)

#define VLR_NETWORK_LAN_RECORDS_4(X)                                             \
    X(0x51BF10, F_51bf10, method, 0, body::F_51bf10<Set>)

#define VLR_NETWORK_LAN_LOBBY_17(X)                                              \
    X(0x51BF50, F_51bf50, method, 24, body::F_51bf50<Set>)                       \
    X(0x51BFD0, F_51bfd0, method, 0, body::F_51bfd0<Set>)

#define VLR_NETWORK_LAN_RECORDS_5(X)                                             \
    X(0x51C000, F_51c000, method, 0, body::F_51c000<Set>)

#define VLR_NETWORK_LAN_LOBBY_3B(X)                                              \
    X(0x51F560, F_51f560, method, 0, body::F_51f560<Set>)                        \
    X(0x51F570, F_51f570, method, 0, body::F_51f570<Set>)                        \
    X(0x51F580, F_51f580, method, 16, body::F_51f580<Set>)                       \
    X(0x51F5B0, F_51f5b0, method, 0, body::F_51f5b0<Set>)                        \
    X(0x51F6A0, F_51f6a0, method, 4, body::F_51f6a0<Set>)

#define VLR_NETWORK_LAN_SESSION_11(X)                                            \
    X(0x5207F0, F_5207f0, method, 0, body::F_5207f0<Set>)                        \
    X(0x520840, F_520840, method, 4, body::F_520840<Set>)

#define VLR_NETWORK_LAN_RECORDS_6(X)                                             \
    X(0x522240, F_522240, method, 0, body::F_522240<Set>)

#define VLR_NETWORK_NETLIB_BASE_4(X)                                             \
    X(0x5230C0, F_5230c0, method, 0, body::F_5230c0<Set>)                        \
    X(0x5230D0, F_5230d0, plain, 4, body::F_5230d0<Set>)                         \
    X(0x5230F0, F_5230f0, method, 4, body::F_5230f0<Set>)                        \
    X(0x523170, F_523170, plain, 0, body::set_hook<Set, body::kAllocHook>)       \
    X(0x523180, F_523180, plain, 0, body::set_hook<Set, body::kFreeHook>)        \
    X(0x523190, F_523190, plain, 0, body::set_hook<Set, body::kReallocHook>)     \
    X(0x5231A0, F_5231a0, plain, 0, body::set_hook<Set, 0x85DE98>)               \
    X(0x5231B0, F_5231b0, plain, 0, body::set_hook<Set, 0x85DE9C>)               \
    X(0x5231C0, F_5231c0, plain, 0, body::set_hook<Set, 0x85DEA0>)               \
    X(0x523200, F_523200, plain, 0, body::F_523200<Set>)                         \
    X(0x523240, F_523240, method, 4, body::F_523240<Set>)                        \
    X(0x5232A0, F_5232a0, method, 4, body::F_5232a0<Set>)

#define VLR_NETWORK_NETLIB_CLIENT_1(X)                                           \
    X(0x523300, F_523300, method, 8, body::F_523300<Set>)                        \
    X(0x523410, F_523410, plain, 0, body::F_523410<Set>)                         \
    X(0x523520, F_523520, method, 0, body::F_523520<Set>)                        \
    X(0x523580, F_523580, method, 4, body::F_523580<Set>)                        \
    X(0x523640, F_523640, method, 8, body::F_523640<Set>)                        \
    X(0x523690, F_523690, method, 4, body::F_523690<Set>)                        \
    X(0x5236E0, F_5236e0, method, 8, body::F_5236e0<Set>)                        \
    X(0x523840, F_523840, method, 16, body::F_523840<Set>)                       \
    X(0x5239F0, F_5239f0, method, 4, body::F_5239f0<Set>)                        \
    X(0x523A50, F_523a50, method, 8, body::F_523a50<Set>)                        \
    X(0x523B00, F_523b00, method, 12, body::F_523b00<Set>)                       \
    X(0x523BD0, F_523bd0, method, 16, body::F_523bd0<Set>)                       \
    X(0x523CD0, F_523cd0, method, 4, body::F_523cd0<Set>)

#define VLR_NETWORK_NETLIB_BASE_5(X)                                             \
    X(0x523CF0, F_523cf0, method, 4, body::F_523cf0<Set>)                        \
    X(0x523D00, F_523d00, method, 4, body::F_523d00<Set>)                        \
    X(0x523D50, F_523d50, method, 0, body::F_523d50<Set>)                        \
    X(0x523D60, F_523d60, method, 4, body::F_523d60<Set>)                        \
    X(0x523DF0, F_523df0, method, 0, body::F_523df0<Set>)                        \
    X(0x523E10, F_523e10, method, 4, body::F_523e10<Set>)                        \
    X(0x523E40, F_523e40, method, 16, body::F_523e40<Set>)                       \
    X(0x523E80, F_523e80, method, 4, body::F_523e80<Set>)                        \
    X(0x523F40, F_523f40, plain, 0, body::F_523f40<Set>)                         \
    X(0x523FB0, F_523fb0, plain, 0, body::F_523fb0<Set>)

#define VLR_NETWORK_NETLIB_CLIENT_2(X)                                           \
    X(0x5240C0, F_5240c0, method, 0, body::F_5240c0<Set>)                        \
    X(0x5240D0, F_5240d0, method, 4, body::F_5240d0<Set>)                        \
    X(0x524100, F_524100, method, 4, body::F_524100<Set>)                        \
    X(0x524120, F_524120, method, 0, body::F_524120<Set>)                        \
    X(0x5241D0, F_5241d0, plain, 0, body::F_5241d0<Set>)                         \
    X(0x5242D0, F_5242d0, plain, 0, body::F_5242d0<Set>)                         \
    X(0x524370, F_524370, method, 0, body::F_524370<Set>)                        \
    X(0x524380, F_524380, method, 0, body::F_524380<Set>)

#define VLR_NETWORK_NETLIB_BASE_6(X)                                             \
    X(0x524390, F_524390, method, 4, body::F_524390<Set>)                        \
    X(0x5243F0, F_5243f0, plain, 8, body::F_5243f0<Set>)                         \
    X(0x524440, F_524440, method, 4, body::F_524440<Set>)                        \
    X(0x524580, F_524580, method, 4, body::F_524580<Set>)                        \
    X(0x524600, F_524600, method, 4, body::F_524600<Set>)                        \
    X(0x524610, F_524610, method, 0, body::F_524610<Set>)                        \
    X(0x524770, F_524770, method, 4, body::F_524770<Set>)                        \
    X(0x5247E0, F_5247e0, method, 4, body::F_5247e0<Set>)                        \
    X(0x524810, F_524810, method, 0, body::F_524810<Set>)                        \
    X(0x5248E0, F_5248e0, method, 12, body::F_5248e0<Set>)                       \
    X(0x524A10, F_524a10, method, 4, body::F_524a10<Set>)                        \
    X(0x524B20, F_524b20, method, 8, body::F_524b20<Set>)                        \
    X(0x524CD0, F_524cd0, method, 0, body::F_524cd0<Set>)                        \
    X(0x524CF0, F_524cf0, method, 0, body::F_524cf0<Set>)                        \
    X(0x524D00, F_524d00, method, 4, body::F_524d00<Set>)                        \
    X(0x524D40, F_524d40, method, 4, body::F_524d40<Set>)                        \
    X(0x524D50, F_524d50, method, 0, body::F_524d50<Set>)                        \
    X(0x524D70, F_524d70, method, 8, body::F_524d70<Set>)                        \
    X(0x524DA0, F_524da0, plain, 0, body::F_524da0<Set>)                         \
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
    X(0x5253D0, F_5253d0, plain, 0, body::F_5253d0<Set>)

#define VLR_NETWORK_NETLIB_CLIENT_3(X)                                           \
    X(0x525410, F_525410, plain, 0, body::F_525410<Set>)

#define VLR_NETWORK_NETLIB_BASE_7(X)                                             \
    X(0x525490, F_525490, method, 0, body::F_525490<Set>)                        \
    X(0x5254A0, F_5254a0, method, 4, body::F_5254a0<Set>)                        \
    X(0x5254E0, F_5254e0, method, 4, body::F_5254e0<Set>)                        \
    X(0x525540, F_525540, method, 4, body::F_525540<Set>)                        \
    X(0x5255A0, F_5255a0, method, 8, body::hash_map_construct<Set, 0x5EAEC8>)    \
    X(0x525670, F_525670, method, 20, body::F_525670<Set>)                       \
    X(0x5257E0, F_5257e0, method, 0, body::F_5257e0<Set>)                        \
    X(0x525860, F_525860, method, 4, body::F_525860<Set>)                        \
    X(0x5258C0, F_5258c0, method, 0, body::F_5258c0<Set>)

#define VLR_NETWORK_NETLIB_CLIENT_4(X)                                           \
    X(0x525A10, F_525a10, method, 8, body::F_525a10<Set>)                        \
    X(0x525A30, F_525a30, method, 0, body::F_525a30<Set>)

#define VLR_NETWORK_NETLIB_BASE_8(X)                                             \
    X(0x525A60, F_525a60, plain, 0, body::F_525a60<Set>)                         \
    X(0x525AA0, F_525aa0, plain, 0, body::F_525aa0<Set>)                         \
    X(0x525AD0, F_525ad0, plain, 0, body::F_525ad0<Set>)                         \
    X(0x525B30, F_525b30, plain, 0, body::F_525b30<Set>)                         \
    X(0x525B90, F_525b90, method, 0, body::F_525b90<Set>)                        \
    X(0x525BA0, F_525ba0, plain, 16, body::F_525ba0<Set>)                        \
    X(0x525C30, F_525c30, method, 0, body::F_525c30<Set>)                        \
    X(0x525F10, F_525f10, method, 0, body::F_525f10<Set>)

#define VLR_NETWORK_NETLIB_CLIENT_5(X)                                           \
    X(0x525F20, F_525f20, method, 4, body::F_525f20<Set>)                        \
    X(0x525F30, F_525f30, method, 0, body::F_525f30<Set>)                        \
    X(0x525F80, F_525f80, method, 0, body::F_525f80<Set>)                        \
    X(0x526040, F_526040, method, 8, body::F_526040<Set>)                        \
    X(0x526120, F_526120, method, 4, body::F_526120<Set>)

#define VLR_NETWORK_NETLIB_RECORDS_1(X)                                          \
    X(0x526200, F_526200, method, 12, body::F_526200<Set>)

#define VLR_NETWORK_NETLIB_LOBBY_3(X)                                            \
    X(0x5262E0, F_5262e0, method, 8, body::F_5262e0<Set>)                        \
    X(0x526300, F_526300, method, 8, body::F_526300<Set>)                        \
    X(0x526320, F_526320, method, 4, body::F_526320<Set>)                        \
    X(0x526340, F_526340, method, 8, body::F_526340<Set>)                        \
    X(0x5264F0, F_5264f0, method, 0, body::F_5264f0<Set>)                        \
    X(0x5265C0, F_5265c0, method, 0, body::F_5265c0<Set>)                        \
    X(0x526670, F_526670, method, 0, body::F_526670<Set>)                        \
    X(0x526740, F_526740, method, 0, body::F_526740<Set>)                        \
    X(0x526810, F_526810, method, 0, body::F_526810<Set>)                        \
    X(0x5268E0, F_5268e0, method, 0, body::F_5268e0<Set>)                        \
    X(0x5269B0, F_5269b0, method, 4, body::F_5269b0<Set>)                        \
    X(0x526A50, F_526a50, method, 4, body::F_526a50<Set>)                        \
    X(0x526A80, F_526a80, method, 24, body::F_526a80<Set>)                       \
    X(0x526C20, F_526c20, method, 0, body::F_526c20<Set>)                        \
    X(0x526D10, F_526d10, method, 0, body::F_526d10<Set>)                        \
    X(0x526E50, F_526e50, method, 0, body::F_526e50<Set>)                        \
    X(0x5272B0, F_5272b0, method, 0, body::F_5272b0<Set>)                        \
    X(0x5272C0, F_5272c0, method, 0, body::F_5272c0<Set>)

#define VLR_NETWORK_NETLIB_RECORDS_2(X)                                          \
    X(0x527310, F_527310, method, 8, body::F_527310<Set>)

#define VLR_NETWORK_NETLIB_LOBBY_4(X)                                            \
    X(0x527370, F_527370, method, 0, body::F_527370<Set>)                        \
    X(0x527490, F_527490, method, 4, body::F_527490<Set>)                        \
    X(0x5274B0, F_5274b0, method, 4, body::F_5274b0<Set>)                        \
    X(0x5274D0, F_5274d0, method, 0, body::session_count_get<Set, 32>)           \
    X(0x5274E0, F_5274e0, method, 4, body::session_count_set<Set, 32>)           \
    X(0x5274F0, F_5274f0, method, 0, body::session_count_get<Set, 34>)           \
    X(0x527500, F_527500, method, 4, body::session_count_set<Set, 34>)           \
    X(0x527510, F_527510, method, 0, body::session_count_get<Set, 33>)           \
    X(0x527520, F_527520, method, 4, body::session_count_set<Set, 33>)           \
    X(0x527530, F_527530, method, 4, body::session_count_set<Set, 35>)           \
    X(0x527540, F_527540, method, 0, body::session_count_get<Set, 35>)           \
    X(0x527550, F_527550, method, 4, body::F_527550<Set>)                        \
    X(0x5276B0, F_5276b0, method, 0, body::F_5276b0<Set>)                        \
    X(0x527770, F_527770, method, 0, body::F_527770<Set>)                        \
    X(0x5277F0, F_5277f0, method, 4, body::F_5277f0<Set>)                        \
    X(0x527810, F_527810, method, 4, body::F_527810<Set>)                        \
    X(0x5278C0, F_5278c0, method, 4, body::F_5278c0<Set>)                        \
    X(0x527B20, F_527b20, method, 0, body::F_527b20<Set>)                        \
    X(0x527B50, F_527b50, method, 8, body::F_527b50<Set>)                        \
    X(0x527B80, F_527b80, method, 0, body::F_527b80<Set>)                        \
    X(0x527B90, F_527b90, method, 8, body::F_527b90<Set>)                        \
    X(0x527D40, F_527d40, method, 8, body::F_527d40<Set>)                        \
    X(0x527DC0, F_527dc0, method, 0, body::F_527dc0<Set>)                        \
    X(0x527DD0, F_527dd0, method, 0, body::F_527dd0<Set>)                        \
    X(0x527E20, F_527e20, method, 0, body::F_527e20<Set>)                        \
    X(0x527E30, F_527e30, method, 0, body::F_527e30<Set>)                        \
    X(0x527F60, F_527f60, method, 0, body::F_527f60<Set>)

#define VLR_NETWORK_NETLIB_RECORDS_3(X)                                          \
    X(0x528150, F_528150, plain, 0, body::F_528150<Set>)                         \
    X(0x5281F0, F_5281f0, method, 12, body::F_5281f0<Set>)

#define VLR_NETWORK_NETLIB_LOBBY_5(X)                                            \
    X(0x5282B0, F_5282b0, method, 12, body::F_5282b0<Set>)

#define VLR_NETWORK_NETLIB_RECORDS_4(X)                                          \
    X(0x5283B0, F_5283b0, method, 4, body::F_5283b0<Set>)

#define VLR_NETWORK_NETLIB_LOBBY_6(X)                                            \
    X(0x529AD0, F_529ad0, method, 8, body::F_529ad0<Set>)

#define VLR_NETWORK_NETLIB_RECORDS_5(X)                                          \
    X(0x529B00, F_529b00, method, 8, body::F_529b00<Set>)                        \
    X(0x52A130, F_52a130, method, 4, body::F_52a130<Set>)                        \
    X(0x52A190, F_52a190, method, 4, body::F_52a190<Set>)                        \
    X(0x52A240, F_52a240, plain, 0, body::F_52a240<Set>)                         \
    X(0x52A2E0, F_52a2e0, method, 4, body::F_52a2e0<Set>)                        \
    X(0x52A800, F_52a800, method, 4, body::F_52a800<Set>)                        \
    X(0x52A940, F_52a940, method, 4, body::F_52a940<Set>)                        \
    X(0x52A9B0, F_52a9b0, method, 4, body::F_52a9b0<Set>)

#define VLR_NETWORK_NETLIB_LOBBY_7(X)                                            \
    X(0x52AA20, F_52aa20, method, 4, body::F_52aa20<Set>)                        \
    X(0x52AA30, F_52aa30, method, 4, body::F_52aa30<Set>)

#define VLR_NETWORK_NETLIB_CLIENT_6(X)                                           \
    X(0x52ABA0, F_52aba0, method, 4, body::F_52aba0<Set>)

#define VLR_NETWORK_NETLIB_LOBBY_8(X)                                            \
    X(0x52ABB0, F_52abb0, method, 12, body::F_52abb0<Set>)                       \
    X(0x52AC80, F_52ac80, method, 12, body::F_52ac80<Set>)                       \
    X(0x52AD50, F_52ad50, method, 12, body::F_52ad50<Set>)                       \
    X(0x52AE20, F_52ae20, method, 12, body::F_52ae20<Set>)                       \
    X(0x52AEF0, F_52aef0, method, 4, body::F_52aef0<Set>)                        \
    X(0x52AF90, F_52af90, method, 20, body::F_52af90<Set>)                       \
    X(0x52B0A0, F_52b0a0, method, 8, body::F_52b0a0<Set>)

#define VLR_NETWORK_NETLIB_CLIENT_7(X)                                           \
    X(0x52B200, F_52b200, method, 4, body::F_52b200<Set>)

#define VLR_NETWORK_NETLIB_LOBBY_9(X)                                            \
    X(0x52B220, F_52b220, method, 20, body::F_52b220<Set>)                       \
    X(0x52B320, F_52b320, method, 16, body::F_52b320<Set>)                       \
    X(0x52B410, F_52b410, method, 12, body::F_52b410<Set>)                       \
    X(0x52B500, F_52b500, method, 12, body::F_52b500<Set>)                       \
    X(0x52B630, F_52b630, method, 24, body::F_52b630<Set>)                       \
    X(0x52B770, F_52b770, method, 12, body::F_52b770<Set>)                       \
    X(0x52B850, F_52b850, method, 8, body::F_52b850<Set>)                        \
    X(0x52B9F0, F_52b9f0, method, 8, body::F_52b9f0<Set>)

#define VLR_NETWORK_NETLIB_RECORDS_6(X)                                          \
    X(0x52BA40, F_52ba40, method, 8, body::F_52ba40<Set>)

#define VLR_NETWORK_NETLIB_LOBBY_10(X)                                           \
    X(0x52BD00, F_52bd00, method, 20, body::F_52bd00<Set>)                       \
    X(0x52BE90, F_52be90, method, 12, body::F_52be90<Set>)                       \
    X(0x52BF60, F_52bf60, method, 12, body::F_52bf60<Set>)                       \
    X(0x52C030, F_52c030, method, 8, body::F_52c030<Set>)                        \
    X(0x52C1B0, F_52c1b0, method, 4, body::F_52c1b0<Set>)                        \
    X(0x52C290, F_52c290, method, 8, body::F_52c290<Set>)

#define VLR_NETWORK_NETLIB_RECORDS_7(X)                                          \
    X(0x52C2D0, F_52c2d0, method, 8, body::F_52c2d0<Set>)                        \
    X(0x52C360, F_52c360, method, 0, body::F_52c360<Set>)                        \
    X(0x52C370, F_52c370, method, 12, body::F_52c370<Set>)                       \
    X(0x52C440, F_52c440, method, 0, body::F_52c440<Set>)                        \
    X(0x52C630, F_52c630, method, 20, body::F_52c630<Set>)                       \
    X(0x52C8A0, F_52c8a0, method, 20, body::F_52c8a0<Set>)

#define VLR_NETWORK_NETLIB_CONTACT_1(X)                                          \
    X(0x52CAD0, F_52cad0, method, 16, body::F_52cad0<Set>)                       \
    X(0x52CCC0, F_52ccc0, method, 12, body::F_52ccc0<Set>)                       \
    X(0x52CE50, F_52ce50, method, 4, body::F_52ce50<Set>)

#define VLR_NETWORK_NETLIB_RECORDS_8(X)                                          \
    X(0x52D500, F_52d500, method, 12, body::F_52d500<Set>)                       \
    X(0x52D5F0, F_52d5f0, method, 12, body::F_52d5f0<Set>)                       \
    X(0x52D6E0, F_52d6e0, method, 8, body::F_52d6e0<Set>)                        \
    X(0x52D7C0, F_52d7c0, method, 12, body::F_52d7c0<Set>)                       \
    X(0x52D8F0, F_52d8f0, method, 0, body::F_52d8f0<Set>)                        \
    X(0x52D9A0, F_52d9a0, plain, 0, body::F_52d9a0<Set>)                         \
    X(0x52DAB0, F_52dab0, plain, 0, body::F_52dab0<Set>)                         \
    X(0x52DBF0, F_52dbf0, plain, 0, body::F_52dbf0<Set>)

#define VLR_NETWORK_NETLIB_LOBBY_11(X)                                           \
    X(0x52DCF0, F_52dcf0, plain, 0, body::F_52dcf0<Set>)

#define VLR_NETWORK_NETLIB_RECORDS_9(X)                                          \
    X(0x52DDF0, F_52ddf0, method, 8, body::F_52ddf0<Set>)                        \
    X(0x52DE90, F_52de90, method, 8, body::F_52de90<Set>)                        \
    X(0x52DF70, F_52df70, method, 8, body::F_52df70<Set>)

#define VLR_NETWORK_NETLIB_CONTACT_2(X)                                          \
    X(0x52E010, F_52e010, method, 8, body::pack_fields<Set, 174, 0x5EBEF0, 4, 24>) \
    X(0x52E0D0, F_52e0d0, method, 8, body::pack_fields<Set, 238, 0x5EBF50, 8>)   \
    X(0x52E170, F_52e170, method, 8, body::pack_fields<Set, 257, 0x5EBFB0, 4>)   \
    X(0x52E210, F_52e210, method, 8, body::pack_fields<Set, 319, 0x5EC010, 8>)

#define VLR_NETWORK_NETLIB_CLIENT_8(X)                                           \
    X(0x52E2B0, F_52e2b0, method, 4, body::F_52e2b0<Set>)

#define VLR_NETWORK_NETLIB_LOBBY_12(X)                                           \
    X(0x52E2D0, F_52e2d0, method, 8, body::F_52e2d0<Set>)                        \
    X(0x52E380, F_52e380, method, 8, body::F_52e380<Set>)

#define VLR_NETWORK_NETLIB_STARTUP_1(X)                                          \
    X(0x52E480, F_52e480, plain, 0, body::F_52e480<Set>)

#define VLR_NETWORK_NETLIB_RECORDS_10(X)                                         \
    X(0x52E620, F_52e620, method, 16, body::F_52e620<Set>)

#define VLR_NETWORK_NETLIB_STARTUP_2(X)                                          \
    X(0x52EC30, F_52ec30, method, 8, body::hash_map_construct<Set, 0x5EC1F8>)    \
    X(0x52EF80, F_52ef80, method, 4, body::F_52ef80<Set>)                        \
    X(0x52EFE0, F_52efe0, method, 4, body::F_52ef80<Set>)

#define VLR_NETWORK_NETLIB_RECORDS_11(X)                                         \
    X(0x52EFF0, F_52eff0, method, 0, body::F_52eff0<Set>)                        \
    X(0x52F920, F_52f920, method, 0, body::F_52f920<Set>)

#define VLR_NETWORK_NETLIB_CONTACT_3(X)                                          \
    X(0x52F980, F_52f980, method, 4, body::F_52f980<Set>)

#define VLR_NETWORK_NETLIB_CLIENT_9(X)                                           \
    X(0x52FAE0, F_52fae0, method, 0, body::F_52fae0<Set>)

#define VLR_NETWORK_NETLIB_STARTUP_3(X)                                          \
    X(0x52FB40, F_52fb40, plain, 4, body::F_52fb40<Set>)

#define VLR_NETWORK_NETLIB_PUMPS_1(X)                                            \
    X(0x52FC10, F_52fc10, method, 4, body::F_52fc10<Set>)                        \
    X(0x52FC40, F_52fc40, method, 4, body::F_52fc40<Set>)

#define VLR_NETWORK_NETLIB_STARTUP_3A(X)                                         \
    X(0x52FC70, F_52fc70, method, 4, body::array_element<Set, 0x5EC4A0, 104>)    \
    X(0x52FD20, F_52fd20, method, 8, body::hash_map_construct<Set, 0x5EC4F8>)    \
    X(0x52FDF0, F_52fdf0, method, 4, body::array_element<Set, 0x5EC580, 112>)    \
    X(0x52FE50, F_52fe50, method, 4, body::array_element<Set, 0x5EC5E0, 112>)

#define VLR_NETWORK_NETLIB_PUMPS_2(X)                                            \
    X(0x52FEB0, F_52feb0, method, 4, body::F_52feb0<Set>)                        \
    X(0x530030, F_530030, method, 4, body::F_530030<Set>)                        \
    X(0x530090, F_530090, method, 4, body::F_530090<Set>)

#define VLR_NETWORK_NETLIB_LOBBY_13(X)                                           \
    X(0x5300E0, F_5300e0, method, 4, body::F_5300e0<Set>)

#define VLR_NETWORK_NETLIB_STARTUP_4(X)                                          \
    X(0x530100, F_530100, method, 4, body::array_shrink<Set, body::NameElements>)

#define VLR_NETWORK_NETLIB_PUMPS_3(X)                                            \
    X(0x530190, F_530190, method, 4, body::F_530190<Set>)                        \
    X(0x5302E0, F_5302e0, method, 4, body::F_5302e0<Set>)                        \
    X(0x530330, F_530330, method, 0, body::F_530330<Set>)

#define VLR_NETWORK_NETLIB_STARTUP_4A(X)                                         \
    X(0x530470, F_530470, method, 4, body::array_assign<Set, body::NameElements>) \
    X(0x530570, F_530570, method, 4, body::array_shrink<Set, body::AddressElements>)

#define VLR_NETWORK_NETLIB_PUMPS_4(X)                                            \
    X(0x530600, F_530600, method, 0, body::F_530600<Set>)

#define VLR_NETWORK_NETLIB_STARTUP_4B(X)                                         \
    X(0x5306F0, F_5306f0, method, 4, body::array_assign<Set, body::AddressElements>)

#define VLR_NETWORK_NETLIB_PUMPS_5(X)                                            \
    X(0x5307E0, F_5307e0, method, 0, body::F_5307e0<Set>)

#define VLR_NETWORK_NETLIB_STARTUP_4C(X)                                         \
    X(0x5308A0, F_5308a0, method, 4, body::F_5308a0<Set>)

#define VLR_NETWORK_NETLIB_CLIENT_10(X)                                          \
    X(0x5308F0, F_5308f0, method, 0, body::F_5308f0<Set>)                        \
    X(0x531060, F_531060, method, 0, body::F_531060<Set>)

#define VLR_NETWORK_NETLIB_PUMPS_6(X)                                            \
    X(0x531220, F_531220, method, 4, body::F_531220<Set>)

#define VLR_NETWORK_NETLIB_CLIENT_10A(X)                                         \
    X(0x531300, F_531300, method, 4, body::F_531300<Set>)                        \
    X(0x531720, F_531720, method, 0, body::F_531720<Set>)                        \
    X(0x5318A0, F_5318a0, method, 0, body::F_5318a0<Set>)

#define VLR_NETWORK_NETLIB_PUMPS_7(X)                                            \
    X(0x531AA0, F_531aa0, method, 4, body::F_531aa0<Set>)

#define VLR_NETWORK_NETLIB_STARTUP_5(X)                                          \
    X(0x531C10, F_531c10, method, 8, body::hash_map_construct<Set, 0x5ECA88>)

#define VLR_NETWORK_NETLIB_PUMPS_8(X)                                            \
    X(0x531CE0, F_531ce0, method, 8, body::F_531ce0<Set>)                        \
    X(0x532890, F_532890, method, 4, body::entry_message<Set, 23>)               \
    X(0x532A30, F_532a30, method, 4, body::entry_message<Set, 24>)               \
    X(0x532EE0, F_532ee0, method, 0, body::F_532ee0<Set>)                        \
    X(0x533510, F_533510, method, 4, body::F_533510<Set>)

#define VLR_NETWORK_NETLIB_STARTUP_5A(X)                                         \
    X(0x533F00, F_533f00, method, 4, body::F_533f00<Set>)

#define VLR_NETWORK_NETLIB_PUMPS_9(X)                                            \
    X(0x533F60, F_533f60, method, 4, body::F_533f60<Set>)

#define VLR_NETWORK_NETLIB_STARTUP_5B(X)                                         \
    X(0x534080, F_534080, method, 0, body::F_534080<Set>)                        \
    X(0x534090, F_534090, method, 4, body::F_534090<Set>)                        \
    X(0x5340C0, F_5340c0, method, 4, body::F_5340c0<Set>)                        \
    X(0x5341D0, F_5341d0, method, 0, body::F_5341d0<Set>)                        \
    X(0x534230, F_534230, method, 0, body::F_534230<Set>)                        \
    X(0x534240, F_534240, method, 8, body::F_534240<Set>)                        \
    X(0x534290, F_534290, method, 0, body::F_534290<Set>)                        \
    X(0x534360, F_534360, method, 8, body::F_534360<Set>)

#define VLR_NETWORK_NETLIB_PUMPS_10(X)                                           \
    X(0x534420, F_534420, method, 4, body::held_reference<Set, 0>)               \
    X(0x534440, F_534440, method, 4, body::F_534440<Set>)                        \
    X(0x5344C0, F_5344c0, method, 0, body::pump_entry_byte<Set, 13>)             \
    X(0x5344D0, F_5344d0, method, 0, body::pump_entry_byte<Set, 14>)             \
    X(0x5344E0, F_5344e0, method, 0, body::pump_entry_byte<Set, 16>)             \
    X(0x5344F0, F_5344f0, method, 0, body::pump_entry_byte<Set, 17>)             \
    X(0x534500, F_534500, method, 4, body::held_reference<Set, 8>)               \
    X(0x534520, F_534520, method, 4, body::held_reference<Set, 16>)              \
    X(0x534540, F_534540, method, 0, body::F_534540<Set>)

#define VLR_NETWORK_NETLIB_STARTUP_5C(X)                                         \
    X(0x534580, F_534580, plain, 0, body::F_534580<Set>)                         \
    X(0x5345C0, F_5345c0, plain, 0, body::F_5345c0<Set>)

#define VLR_NETWORK_NETLIB_BASE_9(X)                                             \
    X(0x5349B0, F_5349b0, plain, 0, body::F_5349b0<Set>)                         \
    X(0x534A20, F_534a20, method, 0, body::F_534a20<Set>)                        \
    X(0x534A30, F_534a30, method, 8, body::F_534a30<Set>)

#define VLR_NETWORK_NETLIB_CLIENT_11(X)                                          \
    X(0x534A70, F_534a70, plain, 0, body::F_534a70<Set>)

#define VLR_NETWORK_NETLIB_STARTUP_6(X)                                          \
    X(0x534A90, F_534a90, plain, 0, body::F_534a90<Set>)                         \
    X(0x534AB0, F_534ab0, plain, 0, body::F_534ab0<Set>)                         \
    X(0x534AF0, F_534af0, plain, 0, body::F_534af0<Set>)

#define VLR_NETWORK_NETLIB_CONTACT_4(X)                                          \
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
    X(0x535BC0, F_535bc0, method, 16, body::F_535bc0<Set>)

#define VLR_NETWORK_NETLIB_LOBBY_14(X)                                           \
    X(0x535CD0, F_535cd0, method, 0, body::F_535cd0<Set>)

#define VLR_NETWORK_NETLIB_CONTACT_5(X)                                          \
    X(0x535CE0, F_535ce0, method, 0, body::F_535ce0<Set>)                        \
    X(0x535D30, F_535d30, method, 16, body::F_535d30<Set>)                       \
    X(0x535E50, F_535e50, method, 0, body::F_535e50<Set>)                        \
    X(0x535E60, F_535e60, method, 16, body::F_535e60<Set>)

#define VLR_NETWORK_NETLIB_LOBBY_15(X)                                           \
    X(0x535EF0, F_535ef0, method, 0, body::F_535ef0<Set>)

#define VLR_NETWORK_NETLIB_CONTACT_6(X)                                          \
    X(0x535F00, F_535f00, method, 0, body::F_535f00<Set>)                        \
    X(0x535F10, F_535f10, method, 16, body::F_535f10<Set>)

#define VLR_NETWORK_NETLIB_PUMPS_11(X)                                           \
    X(0x55A940, F_55a940, method, 0, body::F_55a940<Set>)                        \
    X(0x55A950, F_55a950, method, 0, body::F_55a950<Set>)

#define VLR_NETWORK_NETLIB_CONNECTIONS_1(X)                                      \
    X(0x55A990, F_55a990, method, 4, body::F_55a990<Set>)

#define VLR_NETWORK_NETLIB_RECORDS_12(X)                                         \
    X(0x55AAB0, F_55aab0, method, 4, body::F_55aab0<Set>)

#define VLR_NETWORK_NETLIB_CONNECTIONS_2(X)                                      \
    X(0x55AAE0, F_55aae0, method, 0, body::F_55aae0<Set>)                        \
    X(0x55AB50, F_55ab50, method, 4, body::F_55ab50<Set>)

#define VLR_NETWORK_NETLIB_RECORDS_13(X)                                         \
    X(0x55ABE0, F_55abe0, method, 4, body::F_55abe0<Set>)

#define VLR_NETWORK_NETLIB_CONNECTIONS_3(X)                                      \
    X(0x55AED0, F_55aed0, method, 4, body::F_55aed0<Set>)

#define VLR_NETWORK_NETLIB_RECORDS_14(X)                                         \
    X(0x55B290, F_55b290, method, 4, body::F_55b290<Set>)                        \
    X(0x55B460, F_55b460, method, 16, body::F_55b460<Set>)                       \
    X(0x55C690, F_55c690, method, 8, body::F_55c690<Set>)

#define VLR_NETWORK_NETLIB_STARTUP_7(X)                                          \
    X(0x55C790, F_55c790, method, 24, body::F_55c790<Set>)

#define VLR_NETWORK_NETLIB_RECORDS_15(X)                                         \
    X(0x55C950, F_55c950, method, 4, body::F_55c950<Set>)

#define VLR_NETWORK_NETLIB_CONNECTIONS_4(X)                                      \
    X(0x55C990, F_55c990, method, 0, body::list_first<Set, 0x608258>)            \
    X(0x55C9E0, F_55c9e0, method, 8, body::hash_map_construct<Set, 0x608308>)    \
    X(0x55CAB0, F_55cab0, method, 0, body::F_55cab0<Set>)

#define VLR_NETWORK_NETLIB_PUMPS_12(X)                                           \
    X(0x55CB40, F_55cb40, method, 0, body::each_connection<Set, 6, 0x6083D0, 141, 0x608428, false>)

#define VLR_NETWORK_NETLIB_CONNECTIONS_4A(X)                                     \
    X(0x55CC60, F_55cc60, method, 4, body::F_55cc60<Set>)                        \
    X(0x55CE60, F_55ce60, method, 8, body::F_55ce60<Set>)                        \
    X(0x55CED0, F_55ced0, method, 0, body::list_front<Set, 0x6084D8, 0x55C990>)  \
    X(0x55CF20, F_55cf20, method, 8, body::F_55cf20<Set>)                        \
    X(0x55D010, F_55d010, method, 8, body::F_55d010<Set>)                        \
    X(0x55D0C0, F_55d0c0, method, 4, body::F_55d0c0<Set>)                        \
    X(0x55D1B0, F_55d1b0, method, 0, body::F_55d1b0<Set>)

#define VLR_NETWORK_NETLIB_PUMPS_13(X)                                           \
    X(0x55D1F0, F_55d1f0, method, 4, body::F_55d1f0<Set>)

#define VLR_NETWORK_NETLIB_CONNECTIONS_4B(X)                                     \
    X(0x55D8B0, F_55d8b0, method, 0, body::map_clear<Set, 0x55CAB0, 8>)          \
    X(0x55D910, F_55d910, method, 4, body::F_55d910<Set>)                        \
    X(0x55D980, F_55d980, method, 0, body::list_remove_first<Set, 0x6086D0, 0x562A60>)

#define VLR_NETWORK_NETLIB_PUMPS_14(X)                                           \
    X(0x55D9E0, F_55d9e0, method, 0, body::each_connection<Set, 7, 0x608750, 122, 0x608784, true>)

#define VLR_NETWORK_NETLIB_CONNECTIONS_4C(X)                                     \
    X(0x55DB00, F_55db00, method, 0, body::F_55db00<Set>)                        \
    X(0x55DB70, F_55db70, method, 0, body::F_55db70<Set>)                        \
    X(0x55DBE0, F_55dbe0, plain, 0, body::F_55dbe0<Set>)                         \
    X(0x55DC10, F_55dc10, plain, 0, body::F_55dc10<Set>)

#define VLR_NETWORK_NETLIB_PUMPS_15(X)                                           \
    X(0x55DCB0, F_55dcb0, method, 20, body::F_55dcb0<Set>)                       \
    X(0x55DD90, F_55dd90, method, 0, body::F_55dd90<Set>)                        \
    X(0x55E100, F_55e100, method, 0, body::F_55e100<Set>)                        \
    X(0x55E1C0, F_55e1c0, method, 8, body::F_55e1c0<Set>)                        \
    X(0x55E250, F_55e250, method, 0, body::F_55e250<Set>)

#define VLR_NETWORK_NETLIB_LOBBY_16(X)                                           \
    X(0x55E2E0, F_55e2e0, method, 4, body::F_55e2e0<Set>)

#define VLR_NETWORK_NETLIB_CONNECTIONS_5(X)                                      \
    X(0x55E300, F_55e300, method, 4, body::F_55e300<Set>)                        \
    X(0x55E430, F_55e430, method, 0, body::F_55e430<Set>)

#define VLR_NETWORK_NETLIB_LOBBY_17(X)                                           \
    X(0x55E5D0, F_55e5d0, method, 0, body::F_55e5d0<Set>)

#define VLR_NETWORK_NETLIB_CONNECTIONS_6(X)                                      \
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

#define VLR_NETWORK_NETLIB_LOBBY_18(X)                                           \
    X(0x563B20, F_563b20, method, 0, body::F_563b20<Set>)

#define VLR_NETWORK_NETLIB_CLIENT_12(X)                                          \
    X(0x564C90, F_564c90, method, 0, body::F_564c90<Set>)                        \
    X(0x564D90, F_564d90, method, 0, body::F_564d90<Set>)

#define VLR_NETWORK_NETLIB_RECORDS_16(X)                                         \
    X(0x565230, F_565230, plain, 0, body::F_565230<Set>)                         \
    X(0x5652E0, F_5652e0, plain, 0, body::F_5652e0<Set>)

#define VLR_NETWORK_NETLIB_CONTACT_7(X)                                          \
    X(0x565360, F_565360, plain, 0, body::F_565360<Set>)

#define VLR_NETWORK_NETLIB_RECORDS_17(X)                                         \
    X(0x5653E0, F_5653e0, plain, 0, body::F_5653e0<Set>)

#define VLR_NETWORK_NETLIB_STARTUP_8(X)                                          \
    X(0x5653F0, F_5653f0, method, 0, body::F_5653f0<Set>)                        \
    X(0x565400, F_565400, method, 4, body::F_565400<Set>)                        \
    X(0x565590, F_565590, method, 0, body::F_565590<Set>)                        \
    X(0x5655A0, F_5655a0, method, 4, body::F_5655a0<Set>)                        \
    X(0x5655C0, F_5655c0, method, 0, body::F_5655c0<Set>)                        \
    X(0x5655E0, F_5655e0, method, 4, body::F_5655e0<Set>)                        \
    X(0x5656B0, F_5656b0, method, 0, body::F_5656b0<Set>)

#define VLR_NETWORK_NETLIB_SESSIONS_1(X)                                         \
    X(0x565840, F_565840, method, 8, body::F_565840<Set>)

#define VLR_NETWORK_NETLIB_STARTUP_9(X)                                          \
    X(0x565940, F_565940, method, 0, body::F_565940<Set>)                        \
    X(0x565AF0, F_565af0, method, 0, body::F_565af0<Set>)                        \
    X(0x565B20, F_565b20, method, 0, body::F_565b20<Set>)                        \
    X(0x565B30, F_565b30, method, 0, body::F_565b30<Set>)                        \
    X(0x565B50, F_565b50, method, 0, body::F_565b50<Set>)                        \
    X(0x565B80, F_565b80, method, 0, body::F_565b80<Set>)                        \
    X(0x565B90, F_565b90, method, 0, body::F_565b90<Set>)                        \
    X(0x565BC0, F_565bc0, method, 0, body::F_565bc0<Set>)                        \
    X(0x565BF0, F_565bf0, plain, 4, body::F_565bf0<Set>)                         \
    X(0x565C10, F_565c10, method, 12, body::F_565c10<Set>)                       \
    X(0x565C50, F_565c50, method, 8, body::F_565c50<Set>)

#define VLR_NETWORK_NETLIB_CONNECTIONS_7(X)                                      \
    X(0x565D30, F_565d30, method, 0, body::F_565d30<Set>)

#define VLR_NETWORK_NETLIB_SESSIONS_2(X)                                         \
    X(0x565F10, F_565f10, method, 0, body::F_565f10<Set>)                        \
    X(0x565F20, F_565f20, method, 24, body::F_565f20<Set>)                       \
    X(0x566080, F_566080, method, 24, body::F_566080<Set>)                       \
    X(0x566170, F_566170, method, 0, body::F_566170<Set>)

#define VLR_NETWORK_NETLIB_CONNECTIONS_8(X)                                      \
    X(0x566230, F_566230, method, 4, body::F_566230<Set>)

#define VLR_NETWORK_NETLIB_SESSIONS_3(X)                                         \
    X(0x566480, F_566480, method, 0, body::F_566480<Set>)                        \
    X(0x5664C0, F_5664c0, method, 0, body::F_5664c0<Set>)                        \
    X(0x5664F0, F_5664f0, method, 0, body::F_5664f0<Set>)                        \
    X(0x566500, F_566500, method, 8, body::F_566500<Set>)                        \
    X(0x566570, F_566570, method, 8, body::F_566570<Set>)                        \
    X(0x5665F0, F_5665f0, method, 8, body::F_5665f0<Set>)                        \
    X(0x566710, F_566710, method, 0, body::F_566710<Set>)                        \
    X(0x566720, F_566720, method, 0, body::F_566720<Set>)

#define VLR_NETWORK_NETLIB_STARTUP_10(X)                                         \
    X(0x566730, F_566730, plain, 0, body::F_566730<Set>)                         \
    X(0x566760, F_566760, plain, 0, body::F_566760<Set>)                         \
    X(0x5667B0, F_5667b0, plain, 0, body::F_5667b0<Set>)                         \
    X(0x5667E0, F_5667e0, plain, 0, body::F_5667e0<Set>)

#define VLR_NETWORK_NETLIB_CONNECTIONS_9(X)                                      \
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
    X(0x567980, F_567980, method, 0, body::F_55cab0<Set>)                        \
    X(0x567A10, F_567a10, method, 8, body::hash_map_construct<Set, 0x60AE40>)

#define VLR_NETWORK_NETLIB_STARTUP_11(X)                                         \
    X(0x567AE0, F_567ae0, method, 4, body::F_567ae0<Set>)

#define VLR_NETWORK_NETLIB_CONNECTIONS_10(X)                                     \
    X(0x567B40, F_567b40, method, 8, body::hash_map_construct<Set, 0x60AEC0>)

#define VLR_NETWORK_NETLIB_BASE_10(X)                                            \
    X(0x567C10, F_567c10, method, 4, body::F_567c10<Set>)

#define VLR_NETWORK_NETLIB_CONNECTIONS_11(X)                                     \
    X(0x567C70, F_567c70, method, 0, body::F_567c70<Set>)                        \
    X(0x567DD0, F_567dd0, method, 0, body::list_front<Set, 0x60AF68, 0x567870>)  \
    X(0x567E20, F_567e20, method, 0, body::map_clear<Set, 0x567980, 8>)          \
    X(0x567E80, F_567e80, plain, 0, body::F_567e80<Set>)                         \
    X(0x567E90, F_567e90, method, 4, body::F_567e90<Set>)                        \
    X(0x567EF0, F_567ef0, method, 8, body::F_567ef0<Set>)

#define VLR_NETWORK_NETLIB_CHAIN_1(X)                                            \
    X(0x568370, F_568370, method, 0, body::map_clear<Set, 0x524CF0, 0x0C, 4>)

#define VLR_NETWORK_NETLIB_CONNECTIONS_12(X)                                     \
    X(0x5683D0, F_5683d0, method, 4, body::F_5683d0<Set>)                        \
    X(0x568540, F_568540, method, 0, body::F_568540<Set>)

#define VLR_NETWORK_NETLIB_CHAIN_2(X)                                            \
    X(0x568580, F_568580, method, 0, body::F_568580<Set>)

#define VLR_NETWORK_NETLIB_CONNECTIONS_13(X)                                     \
    X(0x5688E0, F_5688e0, method, 0, body::list_remove_first<Set, 0x60B2E8, 0x567E90>)

#define VLR_NETWORK_NETLIB_CHAIN_3(X)                                            \
    X(0x568940, F_568940, method, 0, body::map_clear<Set, 0x567C70, 0x44>)

#define VLR_NETWORK_NETLIB_CONNECTIONS_14(X)                                     \
    X(0x5689D0, F_5689d0, method, 0, body::map_clear<Set, 0x568580, 16>)

#define VLR_NETWORK_NETLIB_CHAIN_4(X)                                            \
    X(0x568A30, F_568a30, method, 0, body::F_568a30<Set>)                        \
    X(0x568D80, F_568d80, method, 0, body::F_568d80<Set>)                        \
    X(0x568E10, F_568e10, method, 0, body::F_568e10<Set>)                        \
    X(0x568F60, F_568f60, method, 16, body::F_568f60<Set>)

#define VLR_NETWORK_NETLIB_CONNECTIONS_15(X)                                     \
    X(0x5690A0, F_5690a0, method, 4, body::F_5690a0<Set>)

#define VLR_NETWORK_NETLIB_SESSIONS_4(X)                                         \
    X(0x5691E0, F_5691e0, method, 16, body::F_5691e0<Set>)

#define VLR_NETWORK_NETLIB_CONNECTIONS_16(X)                                     \
    X(0x569300, F_569300, method, 0, body::list_first<Set, 0x60B4A8>)

#define VLR_NETWORK_NETLIB_CHAIN_5(X)                                            \
    X(0x569350, F_569350, method, 0, body::F_569350<Set>)                        \
    X(0x569400, F_569400, method, 4, body::key_map_advance<Set, 0x30, 0x34>)

#define VLR_NETWORK_NETLIB_CONNECTIONS_17(X)                                     \
    X(0x569520, F_569520, method, 8, body::hash_map_construct<Set, 0x60B4F0>)    \
    X(0x569620, F_569620, method, 4, body::F_569620<Set>)                        \
    X(0x569690, F_569690, method, 8, body::F_569690<Set>)

#define VLR_NETWORK_NETLIB_CHAIN_6(X)                                            \
    X(0x569860, F_569860, method, 4, body::F_569860<Set>)                        \
    X(0x5698F0, F_5698f0, method, 0, body::F_5698f0<Set>)

#define VLR_NETWORK_NETLIB_SESSIONS_5(X)                                         \
    X(0x569980, F_569980, method, 0, body::F_569980<Set>)

#define VLR_NETWORK_NETLIB_CHAIN_7(X)                                            \
    X(0x569B30, F_569b30, method, 4, body::F_569b30<Set>)

#define VLR_NETWORK_NETLIB_CONNECTIONS_18(X)                                     \
    X(0x569EF0, F_569ef0, method, 0, body::list_front<Set, 0x60B720, 0x569300>)  \
    X(0x569F40, F_569f40, plain, 0, body::F_569f40<Set>)                         \
    X(0x569F60, F_569f60, method, 0, body::list_remove_first<Set, 0x60B75C, 0x569620>)

#define VLR_NETWORK_NETLIB_CHAIN_8(X)                                            \
    X(0x569FC0, F_569fc0, method, 0, body::map_clear<Set, 0x5698F0, 0x34>)       \
    X(0x56A040, F_56a040, method, 4, body::key_map_erase<Set, 0x30, 0x34, 0x5698F0>) \
    X(0x56A0C0, F_56a0c0, method, 12, body::F_56a0c0<Set>)                       \
    X(0x56A190, F_56a190, method, 0, body::F_56a190<Set>)                        \
    X(0x56A2F0, F_56a2f0, method, 4, body::F_56a2f0<Set>)                        \
    X(0x56A780, F_56a780, method, 0, body::F_56a780<Set>)

#define VLR_NETWORK_NETLIB_CONNECTIONS_19(X)                                     \
    X(0x56B220, F_56b220, method, 0, body::F_56b220<Set>)

#define VLR_NETWORK_NETLIB_SESSIONS_6(X)                                         \
    X(0x56B3D0, F_56b3d0, method, 0, body::F_56b3d0<Set>)

#define VLR_NETWORK_NETLIB_CONNECTIONS_20(X)                                     \
    X(0x56BDC0, F_56bdc0, method, 4, body::F_56bdc0<Set>)

#define VLR_NETWORK_NETLIB_SESSIONS_7(X)                                         \
    X(0x56BDE0, F_56bde0, method, 4, body::F_56bde0<Set>)                        \
    X(0x56BED0, F_56bed0, method, 4, body::F_56bed0<Set>)                        \
    X(0x56D0A0, F_56d0a0, method, 8, body::F_56d0a0<Set>)                        \
    X(0x56D3B0, F_56d3b0, method, 0, body::F_56d3b0<Set>)

#define VLR_NETWORK_NETLIB_CHAIN_9(X)                                            \
    X(0x56D9A0, F_56d9a0, method, 0, body::F_56d9a0<Set>)                        \
    X(0x56DA30, F_56da30, method, 4, body::key_map_advance<Set, 0x40, 0x44>)     \
    X(0x56DB00, F_56db00, method, 4, body::F_56db00<Set>)

#define VLR_NETWORK_NETLIB_CONNECTIONS_21(X)                                     \
    X(0x56DC50, F_56dc50, method, 8, body::hash_map_construct<Set, 0x60CBD8>)    \
    X(0x56DD80, F_56dd80, method, 8, body::hash_map_construct<Set, 0x60CC98>)

#define VLR_NETWORK_NETLIB_CHAIN_10(X)                                           \
    X(0x56DEA0, F_56dea0, method, 0, body::F_56dea0<Set>)                        \
    X(0x56E2F0, F_56e2f0, method, 4, body::key_map_erase<Set, 0x40, 0x44, 0x567C70>) \
    X(0x56E5E0, F_56e5e0, method, 0, body::F_56e5e0<Set>)                        \
    X(0x56EB60, F_56eb60, method, 12, body::F_56eb60<Set>)

#define VLR_NETWORK_NETLIB_CONNECTIONS_22(X)                                     \
    X(0x56EDA0, F_56eda0, method, 0, body::F_56eda0<Set>)

#define VLR_NETWORK_NETLIB_SESSIONS_8(X)                                         \
    X(0x56EDB0, F_56edb0, method, 0, body::F_56edb0<Set>)

#define VLR_NETWORK_NETLIB_CHAIN_11(X)                                           \
    X(0x56EDE0, F_56ede0, method, 0, body::F_56ede0<Set>)                        \
    X(0x56EE00, F_56ee00, method, 0, body::F_56ee00<Set>)

#define VLR_NETWORK_NETLIB_LOBBY_19(X)                                           \
    X(0x56EE70, F_56ee70, method, 0, body::F_56ee70<Set>)

#define VLR_NETWORK_NETLIB_SESSIONS_9(X)                                         \
    X(0x56F170, F_56f170, method, 0, body::F_56f170<Set>)                        \
    X(0x56F180, F_56f180, method, 0, body::F_56f180<Set>)                        \
    X(0x56F190, F_56f190, method, 4, body::F_56f190<Set>)                        \
    X(0x56F1D0, F_56f1d0, method, 4, body::F_56f1d0<Set>)                        \
    X(0x56F1E0, F_56f1e0, method, 4, body::F_56f1e0<Set>)

#define VLR_NETWORK_NETLIB_CONTACT_8(X)                                          \
    X(0x56F200, F_56f200, method, 0, body::F_56f200<Set>)

#define VLR_NETWORK_NETLIB_SESSIONS_10(X)                                        \
    X(0x56F220, F_56f220, method, 0, body::F_56f220<Set>)

#define VLR_NETWORK_NETLIB_LOBBY_20(X)                                           \
    X(0x56F230, F_56f230, method, 0, body::F_56f230<Set>)

#define VLR_NETWORK_NETLIB_SESSIONS_11(X)                                        \
    X(0x56F290, F_56f290, method, 16, body::F_56f290<Set>)                       \
    X(0x56F300, F_56f300, method, 8, body::F_56f300<Set>)                        \
    X(0x56F370, F_56f370, method, 16, body::F_56f370<Set>)                       \
    X(0x56F500, F_56f500, method, 0, body::F_56f500<Set>)                        \
    X(0x56F590, F_56f590, method, 12, body::F_56f590<Set>)                       \
    X(0x56F660, F_56f660, method, 16, body::F_56f660<Set>)                       \
    X(0x56F720, F_56f720, method, 16, body::F_56f720<Set>)                       \
    X(0x56F8F0, F_56f8f0, method, 4, body::F_56f8f0<Set>)                        \
    X(0x56F930, F_56f930, method, 16, body::F_56f930<Set>)                       \
    X(0x5705F0, F_5705f0, method, 0, body::F_5705f0<Set>)                        \
    X(0x570600, F_570600, method, 16, body::F_570600<Set>)                       \
    X(0x570760, F_570760, method, 16, body::F_570760<Set>)                       \
    X(0x570890, F_570890, method, 0, body::F_570890<Set>)                        \
    X(0x5708A0, F_5708a0, method, 16, body::F_5708a0<Set>)                       \
    X(0x570940, F_570940, method, 16, body::F_570940<Set>)                       \
    X(0x570A10, F_570a10, method, 4, body::F_570a10<Set>)                        \
    X(0x570A30, F_570a30, method, 20, body::F_570a30<Set>)

#define VLR_NETWORK_NETLIB_CHAIN_12(X)                                           \
    X(0x570A90, F_570a90, method, 8, body::F_570a90<Set>)

#define VLR_NETWORK_NETLIB_LOBBY_21(X)                                           \
    X(0x570AC0, F_570ac0, method, 0, body::F_570ac0<Set>)

#define VLR_NETWORK_NETLIB_CHAIN_13(X)                                           \
    X(0x570AE0, F_570ae0, method, 16, body::F_570ae0<Set>)

#define VLR_NETWORK_NETLIB_BASE_11(X)                                            \
    X(0x582194, F_582194, plain, 0, body::F_582194<Set>)

#define VLR_NETWORK_LAN_LOBBY_1B(X)                                              \
    X(0x594ED0, F_594ed0, plain, 0, body::static_in_esi<Set, 0x4305F0, 0x988DB4, 0x595520>) \
    X(0x594EF0, F_594ef0, plain, 0, body::static_in_esi<Set, 0x430600, 0x988DC8, 0x595530>) \
    X(0x594F10, F_594f10, plain, 0, body::static_in_esi<Set, 0x4307A0, 0x988E78, 0x595540>) \
    X(0x594F30, F_594f30, plain, 0, body::static_in_esi<Set, 0x430AE0, 0x988E8C, 0x595550>) \
    X(0x594F50, F_594f50, plain, 0, body::static_in_esi<Set, 0x430ED0, 0x988EB4, 0x595560>) \
    X(0x594F70, F_594f70, plain, 0, body::static_in_esi<Set, 0x431350, 0x988ED4, 0x595570>) \
    X(0x594F90, F_594f90, plain, 0, body::static_in_esi<Set, 0x432A90, 0x988EFC, 0x595580>) \
    X(0x594FB0, F_594fb0, plain, 0, body::static_in_esi<Set, 0x432D00, 0x988F1C, 0x595590>) \
    X(0x594FD0, F_594fd0, plain, 0, body::F_594fd0<Set>)                         \
    X(0x595000, F_595000, plain, 0, body::static_in_esi<Set, 0x4355D0, 0x98A628, 0x5955B0>) \
    X(0x595020, F_595020, plain, 0, body::static_in_esi<Set, 0x435B70, 0x98A650, 0x5955C0>) \
    X(0x595040, F_595040, plain, 0, body::static_in_stack<Set, 0x435F70, 0x98A708, 0x5955D0>) \
    X(0x595060, F_595060, plain, 0, body::static_in_stack<Set, 0x437320, 0x98AAA0, 0x5955E0>) \
    X(0x595080, F_595080, plain, 0, body::static_in_esi<Set, 0x437E60, 0x98AAE0, 0x5955F0>) \
    X(0x5950A0, F_5950a0, plain, 0, body::static_in_esi<Set, 0x4380A0, 0x98AB00, 0x595600>) \
    X(0x5950C0, F_5950c0, plain, 0, body::static_in_esi<Set, 0x438D80, 0x98AB70, 0x595610>) \
    X(0x595140, F_595140, plain, 0, body::F_595140<Set>)                         \
    X(0x595170, F_595170, plain, 0, body::F_595170<Set>)                         \
    X(0x5951B0, F_5951b0, plain, 0, body::F_5951b0<Set>)                         \
    X(0x595230, F_595230, plain, 0, body::F_595230<Set>)                         \
    X(0x595290, F_595290, plain, 0, body::F_595290<Set>)                         \
    X(0x595490, F_595490, plain, 0, body::F_595490<Set>)                         \
    X(0x5954B0, F_5954b0, plain, 0, body::F_5954b0<Set>)

// The families as wholes, for their files.
#define VLR_NETWORK_RENDER(X) VLR_NETWORK_RENDER_1(X) VLR_NETWORK_RENDER_2(X) VLR_NETWORK_RENDER_3(X) VLR_NETWORK_RENDER_4(X) VLR_NETWORK_RENDER_5(X) VLR_NETWORK_RENDER_6(X) VLR_NETWORK_RENDER_7(X)
#define VLR_NETWORK_SCREENS(X) VLR_NETWORK_SCREENS_1(X) VLR_NETWORK_SCREENS_2(X) VLR_NETWORK_SCREENS_KEYS(X) VLR_NETWORK_SCREENS_3(X) VLR_NETWORK_SCREENS_4(X) VLR_NETWORK_SCREENS_PANEL(X) VLR_NETWORK_SCREENS_5(X) VLR_NETWORK_SCREENS_6(X) VLR_NETWORK_SCREENS_7(X) VLR_NETWORK_SCREENS_8(X)
#define VLR_NETWORK_LAN_LOBBY(X) VLR_NETWORK_LAN_LOBBY_1(X) VLR_NETWORK_LAN_LOBBY_2(X) VLR_NETWORK_LAN_LOBBY_3(X) VLR_NETWORK_LAN_LOBBY_4(X) VLR_NETWORK_LAN_LOBBY_5(X) VLR_NETWORK_LAN_LOBBY_6(X) VLR_NETWORK_LAN_LOBBY_7(X) VLR_NETWORK_LAN_LOBBY_8(X) VLR_NETWORK_LAN_LOBBY_9(X) VLR_NETWORK_LAN_LOBBY_10(X) VLR_NETWORK_LAN_LOBBY_11(X) VLR_NETWORK_LAN_LOBBY_12(X) VLR_NETWORK_LAN_LOBBY_12B(X) VLR_NETWORK_LAN_LOBBY_13(X) VLR_NETWORK_LAN_LOBBY_14(X) VLR_NETWORK_LAN_LOBBY_15(X) VLR_NETWORK_LAN_LOBBY_16(X) VLR_NETWORK_LAN_LOBBY_BARS(X) VLR_NETWORK_LAN_LOBBY_17(X) VLR_NETWORK_LAN_LOBBY_3B(X) VLR_NETWORK_LAN_LOBBY_1B(X)
#define VLR_NETWORK_NETLIB_LOBBY(X) VLR_NETWORK_NETLIB_LOBBY_1(X) VLR_NETWORK_NETLIB_LOBBY_2(X) VLR_NETWORK_NETLIB_LOBBY_3(X) VLR_NETWORK_NETLIB_LOBBY_4(X) VLR_NETWORK_NETLIB_LOBBY_5(X) VLR_NETWORK_NETLIB_LOBBY_6(X) VLR_NETWORK_NETLIB_LOBBY_7(X) VLR_NETWORK_NETLIB_LOBBY_8(X) VLR_NETWORK_NETLIB_LOBBY_9(X) VLR_NETWORK_NETLIB_LOBBY_10(X) VLR_NETWORK_NETLIB_LOBBY_11(X) VLR_NETWORK_NETLIB_LOBBY_12(X) VLR_NETWORK_NETLIB_LOBBY_13(X) VLR_NETWORK_NETLIB_LOBBY_14(X) VLR_NETWORK_NETLIB_LOBBY_15(X) VLR_NETWORK_NETLIB_LOBBY_16(X) VLR_NETWORK_NETLIB_LOBBY_17(X) VLR_NETWORK_NETLIB_LOBBY_18(X) VLR_NETWORK_NETLIB_LOBBY_19(X) VLR_NETWORK_NETLIB_LOBBY_20(X) VLR_NETWORK_NETLIB_LOBBY_21(X)
#define VLR_NETWORK_NETLIB_BASE(X) VLR_NETWORK_NETLIB_BASE_1(X) VLR_NETWORK_NETLIB_BASE_2(X) VLR_NETWORK_NETLIB_BASE_2B(X) VLR_NETWORK_NETLIB_BASE_3(X) VLR_NETWORK_NETLIB_BASE_4(X) VLR_NETWORK_NETLIB_BASE_5(X) VLR_NETWORK_NETLIB_BASE_6(X) VLR_NETWORK_NETLIB_BASE_7(X) VLR_NETWORK_NETLIB_BASE_8(X) VLR_NETWORK_NETLIB_BASE_9(X) VLR_NETWORK_NETLIB_BASE_10(X) VLR_NETWORK_NETLIB_BASE_11(X)
#define VLR_NETWORK_LAN_QUERY(X) VLR_NETWORK_LAN_QUERY_1(X) VLR_NETWORK_LAN_QUERY_2(X) VLR_NETWORK_LAN_QUERY_3(X)
#define VLR_NETWORK_LAN_SESSION(X) VLR_NETWORK_LAN_SESSION_1(X) VLR_NETWORK_LAN_SESSION_2(X) VLR_NETWORK_LAN_SESSION_3(X) VLR_NETWORK_LAN_SESSION_4(X) VLR_NETWORK_LAN_SESSION_5(X) VLR_NETWORK_LAN_SESSION_6(X) VLR_NETWORK_LAN_SESSION_7(X) VLR_NETWORK_LAN_SESSION_7B(X) VLR_NETWORK_LAN_SESSION_8(X) VLR_NETWORK_LAN_SESSION_9(X) VLR_NETWORK_LAN_SESSION_10(X) VLR_NETWORK_LAN_SESSION_11(X)
#define VLR_NETWORK_LAN_SERVICES(X) VLR_NETWORK_LAN_SERVICES_1(X) VLR_NETWORK_LAN_SERVICES_2(X) VLR_NETWORK_LAN_SERVICES_3(X) VLR_NETWORK_LAN_SERVICES_4(X) VLR_NETWORK_LAN_SERVICES_5(X) VLR_NETWORK_LAN_SERVICES_6(X)
#define VLR_NETWORK_LAN_RECORDS(X) VLR_NETWORK_LAN_RECORDS_1(X) VLR_NETWORK_LAN_RECORDS_2(X) VLR_NETWORK_LAN_RECORDS_3(X) VLR_NETWORK_LAN_RECORDS_4(X) VLR_NETWORK_LAN_RECORDS_5(X) VLR_NETWORK_LAN_RECORDS_6(X)
#define VLR_NETWORK_LAN_BOX(X) VLR_NETWORK_LAN_BOX_1(X) VLR_NETWORK_LAN_BOX_2(X) VLR_NETWORK_LAN_BOX_3(X)
#define VLR_NETWORK_NETLIB_CLIENT(X) VLR_NETWORK_NETLIB_CLIENT_1(X) VLR_NETWORK_NETLIB_CLIENT_2(X) VLR_NETWORK_NETLIB_CLIENT_3(X) VLR_NETWORK_NETLIB_CLIENT_4(X) VLR_NETWORK_NETLIB_CLIENT_5(X) VLR_NETWORK_NETLIB_CLIENT_6(X) VLR_NETWORK_NETLIB_CLIENT_7(X) VLR_NETWORK_NETLIB_CLIENT_8(X) VLR_NETWORK_NETLIB_CLIENT_9(X) VLR_NETWORK_NETLIB_CLIENT_10(X) VLR_NETWORK_NETLIB_CLIENT_10A(X) VLR_NETWORK_NETLIB_CLIENT_11(X) VLR_NETWORK_NETLIB_CLIENT_12(X)
#define VLR_NETWORK_NETLIB_RECORDS(X) VLR_NETWORK_NETLIB_RECORDS_1(X) VLR_NETWORK_NETLIB_RECORDS_2(X) VLR_NETWORK_NETLIB_RECORDS_3(X) VLR_NETWORK_NETLIB_RECORDS_4(X) VLR_NETWORK_NETLIB_RECORDS_5(X) VLR_NETWORK_NETLIB_RECORDS_6(X) VLR_NETWORK_NETLIB_RECORDS_7(X) VLR_NETWORK_NETLIB_RECORDS_8(X) VLR_NETWORK_NETLIB_RECORDS_9(X) VLR_NETWORK_NETLIB_RECORDS_10(X) VLR_NETWORK_NETLIB_RECORDS_11(X) VLR_NETWORK_NETLIB_RECORDS_12(X) VLR_NETWORK_NETLIB_RECORDS_13(X) VLR_NETWORK_NETLIB_RECORDS_14(X) VLR_NETWORK_NETLIB_RECORDS_15(X) VLR_NETWORK_NETLIB_RECORDS_16(X) VLR_NETWORK_NETLIB_RECORDS_17(X)
#define VLR_NETWORK_NETLIB_CONTACT(X) VLR_NETWORK_NETLIB_CONTACT_1(X) VLR_NETWORK_NETLIB_CONTACT_2(X) VLR_NETWORK_NETLIB_CONTACT_3(X) VLR_NETWORK_NETLIB_CONTACT_4(X) VLR_NETWORK_NETLIB_CONTACT_5(X) VLR_NETWORK_NETLIB_CONTACT_6(X) VLR_NETWORK_NETLIB_CONTACT_7(X) VLR_NETWORK_NETLIB_CONTACT_8(X)
#define VLR_NETWORK_NETLIB_STARTUP(X) VLR_NETWORK_NETLIB_STARTUP_1(X) VLR_NETWORK_NETLIB_STARTUP_2(X) VLR_NETWORK_NETLIB_STARTUP_3(X) VLR_NETWORK_NETLIB_STARTUP_3A(X) VLR_NETWORK_NETLIB_STARTUP_4(X) VLR_NETWORK_NETLIB_STARTUP_4A(X) VLR_NETWORK_NETLIB_STARTUP_4B(X) VLR_NETWORK_NETLIB_STARTUP_4C(X) VLR_NETWORK_NETLIB_STARTUP_5(X) VLR_NETWORK_NETLIB_STARTUP_5A(X) VLR_NETWORK_NETLIB_STARTUP_5B(X) VLR_NETWORK_NETLIB_STARTUP_5C(X) VLR_NETWORK_NETLIB_STARTUP_6(X) VLR_NETWORK_NETLIB_STARTUP_7(X) VLR_NETWORK_NETLIB_STARTUP_8(X) VLR_NETWORK_NETLIB_STARTUP_9(X) VLR_NETWORK_NETLIB_STARTUP_10(X) VLR_NETWORK_NETLIB_STARTUP_11(X)
#define VLR_NETWORK_NETLIB_CONNECTIONS(X) VLR_NETWORK_NETLIB_CONNECTIONS_1(X) VLR_NETWORK_NETLIB_CONNECTIONS_2(X) VLR_NETWORK_NETLIB_CONNECTIONS_3(X) VLR_NETWORK_NETLIB_CONNECTIONS_4(X) VLR_NETWORK_NETLIB_CONNECTIONS_4A(X) VLR_NETWORK_NETLIB_CONNECTIONS_4B(X) VLR_NETWORK_NETLIB_CONNECTIONS_4C(X) VLR_NETWORK_NETLIB_CONNECTIONS_5(X) VLR_NETWORK_NETLIB_CONNECTIONS_6(X) VLR_NETWORK_NETLIB_CONNECTIONS_7(X) VLR_NETWORK_NETLIB_CONNECTIONS_8(X) VLR_NETWORK_NETLIB_CONNECTIONS_9(X) VLR_NETWORK_NETLIB_CONNECTIONS_10(X) VLR_NETWORK_NETLIB_CONNECTIONS_11(X) VLR_NETWORK_NETLIB_CONNECTIONS_12(X) VLR_NETWORK_NETLIB_CONNECTIONS_13(X) VLR_NETWORK_NETLIB_CONNECTIONS_14(X) VLR_NETWORK_NETLIB_CONNECTIONS_15(X) VLR_NETWORK_NETLIB_CONNECTIONS_16(X) VLR_NETWORK_NETLIB_CONNECTIONS_17(X) VLR_NETWORK_NETLIB_CONNECTIONS_18(X) VLR_NETWORK_NETLIB_CONNECTIONS_19(X) VLR_NETWORK_NETLIB_CONNECTIONS_20(X) VLR_NETWORK_NETLIB_CONNECTIONS_21(X) VLR_NETWORK_NETLIB_CONNECTIONS_22(X)
#define VLR_NETWORK_NETLIB_SESSIONS(X) VLR_NETWORK_NETLIB_SESSIONS_1(X) VLR_NETWORK_NETLIB_SESSIONS_2(X) VLR_NETWORK_NETLIB_SESSIONS_3(X) VLR_NETWORK_NETLIB_SESSIONS_4(X) VLR_NETWORK_NETLIB_SESSIONS_5(X) VLR_NETWORK_NETLIB_SESSIONS_6(X) VLR_NETWORK_NETLIB_SESSIONS_7(X) VLR_NETWORK_NETLIB_SESSIONS_8(X) VLR_NETWORK_NETLIB_SESSIONS_9(X) VLR_NETWORK_NETLIB_SESSIONS_10(X) VLR_NETWORK_NETLIB_SESSIONS_11(X)
#define VLR_NETWORK_NETLIB_CHAIN(X) VLR_NETWORK_NETLIB_CHAIN_1(X) VLR_NETWORK_NETLIB_CHAIN_2(X) VLR_NETWORK_NETLIB_CHAIN_3(X) VLR_NETWORK_NETLIB_CHAIN_4(X) VLR_NETWORK_NETLIB_CHAIN_5(X) VLR_NETWORK_NETLIB_CHAIN_6(X) VLR_NETWORK_NETLIB_CHAIN_7(X) VLR_NETWORK_NETLIB_CHAIN_8(X) VLR_NETWORK_NETLIB_CHAIN_9(X) VLR_NETWORK_NETLIB_CHAIN_10(X) VLR_NETWORK_NETLIB_CHAIN_11(X) VLR_NETWORK_NETLIB_CHAIN_12(X) VLR_NETWORK_NETLIB_CHAIN_13(X)
#define VLR_NETWORK_NETLIB_PUMPS(X) VLR_NETWORK_NETLIB_PUMPS_1(X) VLR_NETWORK_NETLIB_PUMPS_2(X) VLR_NETWORK_NETLIB_PUMPS_3(X) VLR_NETWORK_NETLIB_PUMPS_4(X) VLR_NETWORK_NETLIB_PUMPS_5(X) VLR_NETWORK_NETLIB_PUMPS_6(X) VLR_NETWORK_NETLIB_PUMPS_7(X) VLR_NETWORK_NETLIB_PUMPS_8(X) VLR_NETWORK_NETLIB_PUMPS_9(X) VLR_NETWORK_NETLIB_PUMPS_10(X) VLR_NETWORK_NETLIB_PUMPS_11(X) VLR_NETWORK_NETLIB_PUMPS_12(X) VLR_NETWORK_NETLIB_PUMPS_13(X) VLR_NETWORK_NETLIB_PUMPS_14(X) VLR_NETWORK_NETLIB_PUMPS_15(X)
#define VLR_NETWORK_NET_SESSION(X) VLR_NETWORK_NET_SESSION_1(X) VLR_NETWORK_NET_SESSION_2(X) VLR_NETWORK_NET_SESSION_1B(X)
#define VLR_NETWORK_LAN_RACE(X) VLR_NETWORK_LAN_RACE_1(X) VLR_NETWORK_LAN_RACE_2(X) VLR_NETWORK_LAN_RACE_3(X) VLR_NETWORK_LAN_RACE_4(X)

// Every routine of the set, in address order.
#define VLR_NETWORK_ROUTINES(X)                                                  \
    VLR_NETWORK_RENDER_1(X)                                                      \
    VLR_NETWORK_SCREENS_1(X)                                                     \
    VLR_NETWORK_RENDER_2(X)                                                      \
    VLR_NETWORK_LAN_LOBBY_1(X)                                                   \
    VLR_NETWORK_NETLIB_LOBBY_1(X)                                                \
    VLR_NETWORK_NETLIB_BASE_1(X)                                                 \
    VLR_NETWORK_LAN_QUERY_1(X)                                                   \
    VLR_NETWORK_LAN_SESSION_1(X)                                                 \
    VLR_NETWORK_LAN_QUERY_2(X)                                                   \
    VLR_NETWORK_LAN_SESSION_2(X)                                                 \
    VLR_NETWORK_LAN_RECORDS_1(X)                                                 \
    VLR_NETWORK_NETLIB_LOBBY_2(X)                                                \
    VLR_NETWORK_RENDER_3(X)                                                      \
    VLR_NETWORK_SCREENS_2(X)                                                     \
    VLR_NETWORK_RENDER_4(X)                                                      \
    VLR_NETWORK_LAN_LOBBY_2(X)                                                   \
    VLR_NETWORK_NET_SESSION_1(X)                                                 \
    VLR_NETWORK_LAN_QUERY_3(X)                                                   \
    VLR_NETWORK_LAN_LOBBY_3(X)                                                   \
    VLR_NETWORK_NET_SESSION_2(X)                                                 \
    VLR_NETWORK_LAN_LOBBY_4(X)                                                   \
    VLR_NETWORK_NET_SESSION_1B(X)                                                \
    VLR_NETWORK_LAN_LOBBY_5(X)                                                   \
    VLR_NETWORK_LAN_RACE_1(X)                                                    \
    VLR_NETWORK_NETLIB_BASE_2(X)                                                 \
    VLR_NETWORK_LAN_RACE_2(X)                                                    \
    VLR_NETWORK_NETLIB_BASE_2B(X)                                                \
    VLR_NETWORK_SCREENS_KEYS(X)                                                  \
    VLR_NETWORK_RENDER_5(X)                                                      \
    VLR_NETWORK_SCREENS_3(X)                                                     \
    VLR_NETWORK_NETLIB_BASE_3(X)                                                 \
    VLR_NETWORK_SCREENS_4(X)                                                     \
    VLR_NETWORK_LAN_LOBBY_6(X)                                                   \
    VLR_NETWORK_SCREENS_PANEL(X)                                                 \
    VLR_NETWORK_LAN_SERVICES_1(X)                                                \
    VLR_NETWORK_LAN_LOBBY_7(X)                                                   \
    VLR_NETWORK_LAN_BOX_1(X)                                                     \
    VLR_NETWORK_LAN_LOBBY_8(X)                                                   \
    VLR_NETWORK_SCREENS_5(X)                                                     \
    VLR_NETWORK_LAN_BOX_2(X)                                                     \
    VLR_NETWORK_SCREENS_6(X)                                                     \
    VLR_NETWORK_LAN_BOX_3(X)                                                     \
    VLR_NETWORK_LAN_RECORDS_2(X)                                                 \
    VLR_NETWORK_LAN_SERVICES_2(X)                                                \
    VLR_NETWORK_RENDER_6(X)                                                      \
    VLR_NETWORK_LAN_SERVICES_3(X)                                                \
    VLR_NETWORK_RENDER_7(X)                                                      \
    VLR_NETWORK_SCREENS_7(X)                                                     \
    VLR_NETWORK_LAN_SERVICES_4(X)                                                \
    VLR_NETWORK_SCREENS_8(X)                                                     \
    VLR_NETWORK_LAN_RECORDS_3(X)                                                 \
    VLR_NETWORK_LAN_SERVICES_5(X)                                                \
    VLR_NETWORK_LAN_LOBBY_9(X)                                                   \
    VLR_NETWORK_LAN_SESSION_3(X)                                                 \
    VLR_NETWORK_LAN_LOBBY_10(X)                                                  \
    VLR_NETWORK_LAN_SESSION_4(X)                                                 \
    VLR_NETWORK_LAN_LOBBY_11(X)                                                  \
    VLR_NETWORK_LAN_SESSION_5(X)                                                 \
    VLR_NETWORK_LAN_LOBBY_12(X)                                                  \
    VLR_NETWORK_LAN_RACE_3(X)                                                    \
    VLR_NETWORK_LAN_LOBBY_12B(X)                                                 \
    VLR_NETWORK_LAN_SESSION_6(X)                                                 \
    VLR_NETWORK_LAN_LOBBY_13(X)                                                  \
    VLR_NETWORK_LAN_SESSION_7(X)                                                 \
    VLR_NETWORK_LAN_RACE_4(X)                                                    \
    VLR_NETWORK_LAN_SESSION_7B(X)                                                \
    VLR_NETWORK_LAN_LOBBY_14(X)                                                  \
    VLR_NETWORK_LAN_SESSION_8(X)                                                 \
    VLR_NETWORK_LAN_LOBBY_15(X)                                                  \
    VLR_NETWORK_LAN_SESSION_9(X)                                                 \
    VLR_NETWORK_LAN_LOBBY_16(X)                                                  \
    VLR_NETWORK_LAN_SESSION_10(X)                                                \
    VLR_NETWORK_LAN_LOBBY_BARS(X)                                                \
    VLR_NETWORK_LAN_SERVICES_6(X)                                                \
    VLR_NETWORK_LAN_RECORDS_4(X)                                                 \
    VLR_NETWORK_LAN_LOBBY_17(X)                                                  \
    VLR_NETWORK_LAN_RECORDS_5(X)                                                 \
    VLR_NETWORK_LAN_LOBBY_3B(X)                                                  \
    VLR_NETWORK_LAN_SESSION_11(X)                                                \
    VLR_NETWORK_LAN_RECORDS_6(X)                                                 \
    VLR_NETWORK_NETLIB_BASE_4(X)                                                 \
    VLR_NETWORK_NETLIB_CLIENT_1(X)                                               \
    VLR_NETWORK_NETLIB_BASE_5(X)                                                 \
    VLR_NETWORK_NETLIB_CLIENT_2(X)                                               \
    VLR_NETWORK_NETLIB_BASE_6(X)                                                 \
    VLR_NETWORK_NETLIB_CLIENT_3(X)                                               \
    VLR_NETWORK_NETLIB_BASE_7(X)                                                 \
    VLR_NETWORK_NETLIB_CLIENT_4(X)                                               \
    VLR_NETWORK_NETLIB_BASE_8(X)                                                 \
    VLR_NETWORK_NETLIB_CLIENT_5(X)                                               \
    VLR_NETWORK_NETLIB_RECORDS_1(X)                                              \
    VLR_NETWORK_NETLIB_LOBBY_3(X)                                                \
    VLR_NETWORK_NETLIB_RECORDS_2(X)                                              \
    VLR_NETWORK_NETLIB_LOBBY_4(X)                                                \
    VLR_NETWORK_NETLIB_RECORDS_3(X)                                              \
    VLR_NETWORK_NETLIB_LOBBY_5(X)                                                \
    VLR_NETWORK_NETLIB_RECORDS_4(X)                                              \
    VLR_NETWORK_NETLIB_LOBBY_6(X)                                                \
    VLR_NETWORK_NETLIB_RECORDS_5(X)                                              \
    VLR_NETWORK_NETLIB_LOBBY_7(X)                                                \
    VLR_NETWORK_NETLIB_CLIENT_6(X)                                               \
    VLR_NETWORK_NETLIB_LOBBY_8(X)                                                \
    VLR_NETWORK_NETLIB_CLIENT_7(X)                                               \
    VLR_NETWORK_NETLIB_LOBBY_9(X)                                                \
    VLR_NETWORK_NETLIB_RECORDS_6(X)                                              \
    VLR_NETWORK_NETLIB_LOBBY_10(X)                                               \
    VLR_NETWORK_NETLIB_RECORDS_7(X)                                              \
    VLR_NETWORK_NETLIB_CONTACT_1(X)                                              \
    VLR_NETWORK_NETLIB_RECORDS_8(X)                                              \
    VLR_NETWORK_NETLIB_LOBBY_11(X)                                               \
    VLR_NETWORK_NETLIB_RECORDS_9(X)                                              \
    VLR_NETWORK_NETLIB_CONTACT_2(X)                                              \
    VLR_NETWORK_NETLIB_CLIENT_8(X)                                               \
    VLR_NETWORK_NETLIB_LOBBY_12(X)                                               \
    VLR_NETWORK_NETLIB_STARTUP_1(X)                                              \
    VLR_NETWORK_NETLIB_RECORDS_10(X)                                             \
    VLR_NETWORK_NETLIB_STARTUP_2(X)                                              \
    VLR_NETWORK_NETLIB_RECORDS_11(X)                                             \
    VLR_NETWORK_NETLIB_CONTACT_3(X)                                              \
    VLR_NETWORK_NETLIB_CLIENT_9(X)                                               \
    VLR_NETWORK_NETLIB_STARTUP_3(X)                                              \
    VLR_NETWORK_NETLIB_PUMPS_1(X)                                                \
    VLR_NETWORK_NETLIB_STARTUP_3A(X)                                             \
    VLR_NETWORK_NETLIB_PUMPS_2(X)                                                \
    VLR_NETWORK_NETLIB_LOBBY_13(X)                                               \
    VLR_NETWORK_NETLIB_STARTUP_4(X)                                              \
    VLR_NETWORK_NETLIB_PUMPS_3(X)                                                \
    VLR_NETWORK_NETLIB_STARTUP_4A(X)                                             \
    VLR_NETWORK_NETLIB_PUMPS_4(X)                                                \
    VLR_NETWORK_NETLIB_STARTUP_4B(X)                                             \
    VLR_NETWORK_NETLIB_PUMPS_5(X)                                                \
    VLR_NETWORK_NETLIB_STARTUP_4C(X)                                             \
    VLR_NETWORK_NETLIB_CLIENT_10(X)                                              \
    VLR_NETWORK_NETLIB_PUMPS_6(X)                                                \
    VLR_NETWORK_NETLIB_CLIENT_10A(X)                                             \
    VLR_NETWORK_NETLIB_PUMPS_7(X)                                                \
    VLR_NETWORK_NETLIB_STARTUP_5(X)                                              \
    VLR_NETWORK_NETLIB_PUMPS_8(X)                                                \
    VLR_NETWORK_NETLIB_STARTUP_5A(X)                                             \
    VLR_NETWORK_NETLIB_PUMPS_9(X)                                                \
    VLR_NETWORK_NETLIB_STARTUP_5B(X)                                             \
    VLR_NETWORK_NETLIB_PUMPS_10(X)                                               \
    VLR_NETWORK_NETLIB_STARTUP_5C(X)                                             \
    VLR_NETWORK_NETLIB_BASE_9(X)                                                 \
    VLR_NETWORK_NETLIB_CLIENT_11(X)                                              \
    VLR_NETWORK_NETLIB_STARTUP_6(X)                                              \
    VLR_NETWORK_NETLIB_CONTACT_4(X)                                              \
    VLR_NETWORK_NETLIB_LOBBY_14(X)                                               \
    VLR_NETWORK_NETLIB_CONTACT_5(X)                                              \
    VLR_NETWORK_NETLIB_LOBBY_15(X)                                               \
    VLR_NETWORK_NETLIB_CONTACT_6(X)                                              \
    VLR_NETWORK_NETLIB_PUMPS_11(X)                                               \
    VLR_NETWORK_NETLIB_CONNECTIONS_1(X)                                          \
    VLR_NETWORK_NETLIB_RECORDS_12(X)                                             \
    VLR_NETWORK_NETLIB_CONNECTIONS_2(X)                                          \
    VLR_NETWORK_NETLIB_RECORDS_13(X)                                             \
    VLR_NETWORK_NETLIB_CONNECTIONS_3(X)                                          \
    VLR_NETWORK_NETLIB_RECORDS_14(X)                                             \
    VLR_NETWORK_NETLIB_STARTUP_7(X)                                              \
    VLR_NETWORK_NETLIB_RECORDS_15(X)                                             \
    VLR_NETWORK_NETLIB_CONNECTIONS_4(X)                                          \
    VLR_NETWORK_NETLIB_PUMPS_12(X)                                               \
    VLR_NETWORK_NETLIB_CONNECTIONS_4A(X)                                         \
    VLR_NETWORK_NETLIB_PUMPS_13(X)                                               \
    VLR_NETWORK_NETLIB_CONNECTIONS_4B(X)                                         \
    VLR_NETWORK_NETLIB_PUMPS_14(X)                                               \
    VLR_NETWORK_NETLIB_CONNECTIONS_4C(X)                                         \
    VLR_NETWORK_NETLIB_PUMPS_15(X)                                               \
    VLR_NETWORK_NETLIB_LOBBY_16(X)                                               \
    VLR_NETWORK_NETLIB_CONNECTIONS_5(X)                                          \
    VLR_NETWORK_NETLIB_LOBBY_17(X)                                               \
    VLR_NETWORK_NETLIB_CONNECTIONS_6(X)                                          \
    VLR_NETWORK_NETLIB_LOBBY_18(X)                                               \
    VLR_NETWORK_NETLIB_CLIENT_12(X)                                              \
    VLR_NETWORK_NETLIB_RECORDS_16(X)                                             \
    VLR_NETWORK_NETLIB_CONTACT_7(X)                                              \
    VLR_NETWORK_NETLIB_RECORDS_17(X)                                             \
    VLR_NETWORK_NETLIB_STARTUP_8(X)                                              \
    VLR_NETWORK_NETLIB_SESSIONS_1(X)                                             \
    VLR_NETWORK_NETLIB_STARTUP_9(X)                                              \
    VLR_NETWORK_NETLIB_CONNECTIONS_7(X)                                          \
    VLR_NETWORK_NETLIB_SESSIONS_2(X)                                             \
    VLR_NETWORK_NETLIB_CONNECTIONS_8(X)                                          \
    VLR_NETWORK_NETLIB_SESSIONS_3(X)                                             \
    VLR_NETWORK_NETLIB_STARTUP_10(X)                                             \
    VLR_NETWORK_NETLIB_CONNECTIONS_9(X)                                          \
    VLR_NETWORK_NETLIB_STARTUP_11(X)                                             \
    VLR_NETWORK_NETLIB_CONNECTIONS_10(X)                                         \
    VLR_NETWORK_NETLIB_BASE_10(X)                                                \
    VLR_NETWORK_NETLIB_CONNECTIONS_11(X)                                         \
    VLR_NETWORK_NETLIB_CHAIN_1(X)                                                \
    VLR_NETWORK_NETLIB_CONNECTIONS_12(X)                                         \
    VLR_NETWORK_NETLIB_CHAIN_2(X)                                                \
    VLR_NETWORK_NETLIB_CONNECTIONS_13(X)                                         \
    VLR_NETWORK_NETLIB_CHAIN_3(X)                                                \
    VLR_NETWORK_NETLIB_CONNECTIONS_14(X)                                         \
    VLR_NETWORK_NETLIB_CHAIN_4(X)                                                \
    VLR_NETWORK_NETLIB_CONNECTIONS_15(X)                                         \
    VLR_NETWORK_NETLIB_SESSIONS_4(X)                                             \
    VLR_NETWORK_NETLIB_CONNECTIONS_16(X)                                         \
    VLR_NETWORK_NETLIB_CHAIN_5(X)                                                \
    VLR_NETWORK_NETLIB_CONNECTIONS_17(X)                                         \
    VLR_NETWORK_NETLIB_CHAIN_6(X)                                                \
    VLR_NETWORK_NETLIB_SESSIONS_5(X)                                             \
    VLR_NETWORK_NETLIB_CHAIN_7(X)                                                \
    VLR_NETWORK_NETLIB_CONNECTIONS_18(X)                                         \
    VLR_NETWORK_NETLIB_CHAIN_8(X)                                                \
    VLR_NETWORK_NETLIB_CONNECTIONS_19(X)                                         \
    VLR_NETWORK_NETLIB_SESSIONS_6(X)                                             \
    VLR_NETWORK_NETLIB_CONNECTIONS_20(X)                                         \
    VLR_NETWORK_NETLIB_SESSIONS_7(X)                                             \
    VLR_NETWORK_NETLIB_CHAIN_9(X)                                                \
    VLR_NETWORK_NETLIB_CONNECTIONS_21(X)                                         \
    VLR_NETWORK_NETLIB_CHAIN_10(X)                                               \
    VLR_NETWORK_NETLIB_CONNECTIONS_22(X)                                         \
    VLR_NETWORK_NETLIB_SESSIONS_8(X)                                             \
    VLR_NETWORK_NETLIB_CHAIN_11(X)                                               \
    VLR_NETWORK_NETLIB_LOBBY_19(X)                                               \
    VLR_NETWORK_NETLIB_SESSIONS_9(X)                                             \
    VLR_NETWORK_NETLIB_CONTACT_8(X)                                              \
    VLR_NETWORK_NETLIB_SESSIONS_10(X)                                            \
    VLR_NETWORK_NETLIB_LOBBY_20(X)                                               \
    VLR_NETWORK_NETLIB_SESSIONS_11(X)                                            \
    VLR_NETWORK_NETLIB_CHAIN_12(X)                                               \
    VLR_NETWORK_NETLIB_LOBBY_21(X)                                               \
    VLR_NETWORK_NETLIB_CHAIN_13(X)                                               \
    VLR_NETWORK_NETLIB_BASE_11(X)                                                \
    VLR_NETWORK_LAN_LOBBY_1B(X)

// The routines that only the installed image places, in vtable slots:
//   Y(vtable, slot, name, binder, bytes removed, body)
#define VLR_NETWORK_ALIASES(Y)                                                   \
    Y(0x5EA4E4, 0, V_5ea4e4_0, method, 4, body::stream_deleting<Set>)            \
    Y(0x5EA9C4, 0, V_5ea9c4_0, method, 4, body::endpoint_deleting<Set>)          \
    Y(0x5ECE90, 0, V_5ece90_0, method, 4, body::task_deleting<Set>)              \
    Y(0x5ECE90, 1, V_5ece90_1, method, 4, body::lookup_work<Set>)                \
    Y(0x60A2F8, 0, V_60a2f8_0, method, 4, body::socket_deleting<Set>)            \
    Y(0x60A2F8, 4, V_60a2f8_4, method, 12, body::socket_send<Set>)               \
    Y(0x60A2F8, 5, V_60a2f8_5, method, 12, body::socket_receive<Set>)            \
    Y(0x60B3C4, 4, V_60b3c4_4, method, 12, body::chain_receive<Set>)             \
    Y(0x5ED1FC, 0, V_5ed1fc_0, method, 4, body::probe_deleting<Set>)             \
    Y(0x5ED3FC, 0, V_5ed3fc_0, method, 4, body::address_deleting<Set>)           \
    Y(0x60822C, 0, V_60822c_0, method, 4, body::message_deleting<Set>)           \
    Y(0x627FB8, 1, V_627fb8_1, method, 8, body::session_list_read<Set>)

#define VLR_NETWORK_NATIVE_POPS(P)                                               \
    P(0x4401D0, 0, none, eax_ecx) /* event close: the slot in ECX */             \
    P(0x453D20, 4, none, eax) /* session leave */                                \
    P(0x453EE0, 4, none, eax) /* player of a sender */                           \
    P(0x454800, 16, none, eax) /* the two player lists */                        \
    P(0x455C30, 0, esi, eax) /* car pose record reset */                         \
    P(0x458650, 8, none, eax) /* string element constructed in place */          \
    P(0x4586A0, 8, none, eax) /* address element constructed in place */         \
    P(0x468710, 4, none, eax) /* name keyboard: starting name */                 \
    P(0x468780, 8, none, eax) /* name keyboard: length limits */                 \
    P(0x4687C0, 8, none, eax) /* name keyboard: position */                      \
    P(0x468D70, 4, none, eax) /* name keyboard: input word */                    \
    P(0x48B130, 4, none, eax) /* course set */                                   \
    P(0x48B150, 4, none, eax) /* car set */                                      \
    P(0x48B170, 4, none, eax) /* on/off option set */                            \
    P(0x48B190, 4, none, eax) /* second-half flag set */                         \
    P(0x48B1D0, 4, none, eax) /* option byte set */                              \
    P(0x48CAD0, 0, none, st0_kept) /* window left of its text */                 \
    P(0x48CAE0, 0, none, st0_kept) /* window top of its text */                  \
    P(0x48CBC0, 4, none, eax) /* window body text */                             \
    P(0x48CEF0, 8, none, eax) /* window fit */                                   \
    P(0x48D0C0, 36, none, eax) /* window open */                                 \
    P(0x48D970, 32, none, eax) /* choice list init */                            \
    P(0x48DB30, 4, none, eax) /* choice list row add */                          \
    P(0x48DC10, 4, none, eax) /* choice list previous row */                     \
    P(0x48DC60, 4, none, eax) /* choice list next row */                         \
    P(0x48E530, 8, none, eax) /* text position */                                \
    P(0x48EA50, 4, none, eax) /* text split into the line table */               \
    P(0x48EF30, 4, none, eax) /* text colour */                                  \
    P(0x48EF40, 4, none, eax) /* text depth */                                   \
    P(0x48FD90, 0, edi, eax) /* name map: source in ECX, destination in EDI */   \
    P(0x494270, 4, none, eax) /* services controller start */                    \
    P(0x4AF500, 0, none, st0_kept) /* frontend time */                           \
    P(0x4ECFB0, 20, none, eax) /* menu init */                                   \
    P(0x4ED160, 8, none, eax) /* menu item add */                                \
    P(0x4ED880, 4, none, eax) /* menu row spacing */                             \
    P(0x4ED8A0, 8, none, eax) /* menu position */                                \
    P(0x4ED8C0, 4, none, eax) /* menu layer */                                   \
    P(0x4ED930, 4, none, eax) /* menu selection moved when in range */           \
    P(0x4EDAF0, 20, none, eax) /* label init */                                  \
    P(0x4EDCC0, 8, none, eax) /* label position */                               \
    P(0x4EDCE0, 4, none, eax) /* store a word at +20 */                          \
    P(0x4EDCF0, 4, none, eax) /* label text, scroll restarted */                 \
    P(0x4F46A0, 4, none, eax) /* player id and slot ids */                       \
    P(0x5235A0, 4, none, eax) /* bit-stream buffer, deleting destructor */

#define VLR_NETWORK_FRONTEND_CALLS(P) \
    P(0x4249F0, 0)                 \
    P(0x4294C0, 0)                 \
    P(0x429530, 0)                 \
    P(0x429810, 0)                 \
    P(0x42C360, 0)                 \
    P(0x42C370, 0)                 \
    P(0x42C820, 0)                 \
    P(0x42C840, 0)                 \
    P(0x42CA60, 0)                 \
    P(0x42CC00, 0)                 \
    P(0x42CC60, 0)                 \
    P(0x42CCA0, 0)                 \
    P(0x42CCB0, 0)                 \
    P(0x42CDD0, 0)                 \
    P(0x42D280, 0)                 \
    P(0x42D300, 0)                 \
    P(0x42FC90, 0)                 \
    P(0x43FA00, 0)                 \
    P(0x440E00, 4)                 \
    P(0x440E10, 0)                 \
    P(0x440E60, 0)                 \
    P(0x440EA0, 32)                \
    P(0x440F70, 12)                \
    P(0x441130, 0)                 \
    P(0x441260, 0)                 \
    P(0x4412C0, 0)                 \
    P(0x4412F0, 0)                 \
    P(0x441300, 4)                 \
    P(0x442EC0, 0)                 \
    P(0x442EF0, 0)                 \
    P(0x442F20, 8)                 \
    P(0x443040, 0)                 \
    P(0x4440F0, 4)                 \
    P(0x444780, 4)                 \
    P(0x444B20, 12)                \
    P(0x4459F0, 4)                 \
    P(0x4464F0, 0)                 \
    P(0x446FC0, 0)                 \
    P(0x465160, 0)                 \
    P(0x465250, 0)                 \
    P(0x4652E0, 0)                 \
    P(0x4653C0, 16)                \
    P(0x465770, 4)                 \
    P(0x465860, 44)                \
    P(0x465970, 0)                 \
    P(0x4659F0, 0)                 \
    P(0x465F30, 0)                 \
    P(0x48F480, 0)                 \
    P(0x48F4D0, 0)                 \
    P(0x48F5F0, 4)                 \
    P(0x4C05F0, 0)                 \
    P(0x525150, 0)                 \
    P(0x525170, 0)                 \
    P(0x5251E0, 0)                 \
    P(0x525240, 0)                 \
    P(0x525270, 0)                 \
    P(0x5252D0, 0)                 \
    P(0x58165D, 16)                \
    P(0x5816BD, 20)

#define VLR_NETWORK_CODE_DATA(D)                                                 \
    D(0x410FE0, 0x100)                                                           \
    D(0x433FD8, 0x100)                                                           \
    D(0x492B28, 0x100)                                                           \
    D(0x492F90, 0x100)                                                           \
    D(0x4DCB9C, 0x100)                                                           \
    D(0x4DD168, 0x100)                                                           \
    D(0x4E7920, 0x130)                                                           \
    D(0x52C1A4, 0x100)                                                           \
    D(0x5355C8, 0x100)                                                           \
    D(0x535B94, 0x100)
