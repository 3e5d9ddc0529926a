// The network-car set's lists: its routines, its second list and the
// code-area ranges its routines read as data.
//
//   X(address, name, binder, bytes removed, body)   the set's routines
//   P(address, bytes removed, registers, shape)     second list
//   D(start, length)                                code data
//
// Every callee outside the set that the set's routines reach leaves its
// arguments to the caller and answers in EAX, or is one of the bridge's own
// D3DX answers, but for the packet writer's two that the goodbye to a
// player calls: they are the second list.
#pragma once

// The families, each split where another family's addresses come between
// its own, so that the list reads in address order from top to bottom; the
// family file translated/network_cars/network_car_geometry.cpp expands them
// all.
//
// Course geometry: matrix stack, vectors, angle and float helpers, table
// lookups, the course surface query, road height, placement, runs, road
// info and start point, and the curved road patch
// (translated/routines/common/matrix_stack_moves.h, vector_routines.h,
// angle_helpers.h, lane_lookups.h, course_runs.h, course_neighbours.h,
// course_hermite.h, the course cells of course_cells.h, the placement and
// course tables of course_queries.h, the numeric helpers of
// numeric_helpers.h, the racer table of bank_loading.h and the runtime's
// float-to-integer conversion of netlib_base.h).
//
// Car contacts: the request manager's flags, the contact measures, impact
// sounds, re-placement on the road, the velocity exchange and its boost,
// the course-position difference, the model record and the empty display,
// the momentum exchange, the box tests, the separation, both collision
// reactions and the collision pass (translated/routines/netcar/netcar_contacts.h,
// netcar_boxes.h, netcar_reactions.h, netcar_collision_pass.h, expanded by
// translated/network_cars/network_car_contacts.cpp).
//
// LAN race: the reset timer, the motion channels and state lookup, the race
// entries' liveness, route, clocks, done and shared-version questions, the
// grid slot, the race message queue, the ranks, the lost players and the
// LAN race frame, the goodbye to a player and the versus flag
// (translated/routines/lan_race/lan_car_tracks.h, lan_race_results.h,
// lan_race_standing.h and finish_messages.h, expanded by
// translated/network_cars/network_car_race.cpp); the text width is the
// geometry file's (translated/routines/frontend/ui_text.h).
//
// LAN cars: the route progress, the route step and its snap, the state
// copy and the special action length, the vehicle construction with its
// clear, parameter column, class flag and gear-shift speeds, the wheel
// records of a model, and both LAN car kinds' start and tick with the
// lead smoothing (translated/routines/netcar/netcar_progress.h, netcar_vehicle.h,
// lan_car_tracks.h, traffic_words.h, remote_cars.h, car_setups.h and
// lan_car_start.h, expanded by translated/network_cars/network_car_lan_cars.cpp).

#define VLR_NETWORK_CARS_GEOMETRY_1(X)                                           \
    X(0x401810, F_401810, plain, 0, body::F_401810<Set>)                         \
    X(0x409EF0, F_409ef0, plain, 0, body::F_409ef0<Set>)                         \
    X(0x409F30, F_409f30, plain, 0, body::F_409f30<Set>)                         \
    X(0x409F90, F_409f90, plain, 0, body::F_409f90<Set>)                         \
    X(0x40A010, F_40a010, plain, 0, body::F_40a010<Set>)                         \
    X(0x40A020, F_40a020, plain, 0, body::F_40a020<Set>)                         \
    X(0x40A0D0, F_40a0d0, plain, 0, body::F_40a0d0<Set>)                         \
    X(0x40A170, F_40a170, plain, 0, body::F_40a170<Set>)                         \
    X(0x40A220, F_40a220, plain, 0, body::F_40a220<Set>)                         \
    X(0x40A240, F_40a240, plain, 0, body::F_40a240<Set>)                         \
    X(0x40A2D0, F_40a2d0, plain, 0, body::F_40a2d0<Set>)                         \
    X(0x40A310, F_40a310, plain, 0, body::F_40a310<Set>)                         \
    X(0x40A3E0, F_40a3e0, plain, 0, body::F_40a3e0<Set>)                         \
    X(0x40A410, F_40a410, plain, 0, body::F_40a410<Set>)                         \
    X(0x40A440, F_40a440, plain, 0, body::F_40a440<Set>)                         \
    X(0x40A7D0, F_40a7d0, plain, 0, body::F_40a7d0<Set>)                         \
    X(0x40A820, F_40a820, plain, 0, body::F_40a820<Set>)                         \
    X(0x40A840, F_40a840, plain, 0, body::F_40a840<Set>)                         \
    X(0x40EEB0, F_40eeb0, plain, 0, body::F_40eeb0<Set>)                         \
    X(0x40EF00, F_40ef00, plain, 0, body::F_40ef00<Set>)                         \
    X(0x40EF10, F_40ef10, plain, 0, body::F_40ef10<Set>)                         \
    X(0x40EF40, F_40ef40, plain, 0, body::F_40ef40<Set>)                         \
    X(0x40EF70, F_40ef70, plain, 0, body::F_40ef70<Set>)                         \
    X(0x40EFA0, F_40efa0, plain, 0, body::F_40efa0<Set>)                         \
    X(0x40EFD0, F_40efd0, plain, 0, body::F_40efd0<Set>)                         \
    X(0x40EFF0, F_40eff0, plain, 0, body::F_40eff0<Set>)                         \
    X(0x40F050, F_40f050, plain, 0, body::F_40f050<Set>)                         \
    X(0x40F080, F_40f080, plain, 0, body::F_40f080<Set>)                         \
    X(0x40F0E0, F_40f0e0, plain, 0, body::F_40f0e0<Set>)                         \
    X(0x40F110, F_40f110, plain, 0, body::F_40f110<Set>)                         \
    X(0x40F140, F_40f140, plain, 0, body::F_40f140<Set>)                         \
    X(0x40F180, F_40f180, plain, 0, body::F_40f180<Set>)                         \
    X(0x40F1F0, F_40f1f0, plain, 0, body::F_40f1f0<Set>)                         \
    X(0x4164F0, F_4164f0, plain, 0, body::F_4164f0<Set>)                         \
    X(0x42C370, F_42c370, plain, 0, body::F_42c370<Set>)                         \
    X(0x42E030, F_42e030, plain, 0, body::F_42e030<Set>)                         \
    X(0x43CB40, F_43cb40, plain, 0, body::F_43cb40<Set>)                         \
    X(0x43CBC0, F_43cbc0, plain, 0, body::F_43cbc0<Set>)                         \
    X(0x43CC90, F_43cc90, plain, 0, body::F_43cc90<Set>)                         \
    X(0x43CD50, F_43cd50, plain, 0, body::F_43cd50<Set>)                         \
    X(0x43D340, F_43d340, plain, 0, body::F_43d340<Set>)                         \
    X(0x43D4C0, F_43d4c0, plain, 0, body::F_43d4c0<Set>)                         \
    X(0x43D4D0, F_43d4d0, plain, 0, body::F_43d4d0<Set>)                         \
    X(0x43D6E0, F_43d6e0, plain, 0, body::F_43d6e0<Set>)                         \
    X(0x43DE80, F_43de80, plain, 0, body::F_43de80<Set>)                         \
    X(0x43DF20, F_43df20, plain, 0, body::F_43df20<Set>)                         \
    X(0x43E0D0, F_43e0d0, plain, 0, body::F_43e0d0<Set>)                         \
    X(0x43E250, F_43e250, plain, 0, body::F_43e250<Set>)                         \
    X(0x43E300, F_43e300, plain, 0, body::F_43e300<Set>)                         \
    X(0x43E3B0, F_43e3b0, plain, 0, body::F_43e3b0<Set>)                         \
    X(0x43E7E0, F_43e7e0, plain, 0, body::F_43e7e0<Set>)                         \
    X(0x43ED20, F_43ed20, plain, 0, body::F_43ed20<Set>)                         \
    X(0x43F730, F_43f730, plain, 0, body::F_43f730<Set>)                         \
    X(0x449330, F_449330, plain, 0, body::F_449330<Set>)                         \
    X(0x449360, F_449360, plain, 0, body::F_449360<Set>)                         \
    X(0x449370, F_449370, plain, 0, body::F_449370<Set>)                         \
    X(0x449380, F_449380, plain, 0, body::F_449380<Set>)                         \
    X(0x449390, F_449390, plain, 0, body::F_449390<Set>)                         \
    X(0x4493A0, F_4493a0, plain, 0, body::F_4493a0<Set>)                         \
    X(0x4493B0, F_4493b0, plain, 4, body::F_4493b0<Set>)                         \
    X(0x449640, F_449640, plain, 0, body::F_449640<Set>)                         \
    X(0x449800, F_449800, plain, 0, body::F_449800<Set>)                         \
    X(0x449860, F_449860, plain, 0, body::F_449860<Set>)                         \
    X(0x44BEF0, F_44bef0, plain, 0, body::F_44bef0<Set>)                         \
    X(0x44C190, F_44c190, plain, 0, body::F_44c190<Set>)

#define VLR_NETWORK_CARS_RACE_1(X)                                               \
    X(0x455A90, F_455a90, plain, 0, body::F_455a90<Set>)                         \
    X(0x455D50, F_455d50, plain, 0, body::F_455d50<Set>)                         \
    X(0x455E70, F_455e70, plain, 0, body::F_455e70<Set>)                         \
    X(0x456000, F_456000, plain, 0, body::F_456000<Set>)                         \
    X(0x4560A0, F_4560a0, plain, 0, body::F_4560a0<Set>)                         \
    X(0x4561E0, F_4561e0, plain, 0, body::F_4561e0<Set>)                         \
    X(0x456670, F_456670, method, 0, body::F_456670<Set>)                        \
    X(0x456720, F_456720, method, 4, body::F_456720<Set>)                        \
    X(0x456790, F_456790, method, 0, body::F_456790<Set>)                        \
    X(0x456870, F_456870, method, 0, body::F_456870<Set>)                        \
    X(0x4568E0, F_4568e0, method, 12, body::F_4568e0<Set>)                       \
    X(0x4569D0, F_4569d0, method, 4, body::F_4569d0<Set>)                        \
    X(0x456E00, F_456e00, plain, 0, body::F_456e00<Set>)

#define VLR_NETWORK_CARS_LAN_CARS_1(X)                                           \
    X(0x457480, F_457480, plain, 0, body::F_457480<Set>)                         \
    X(0x457770, F_457770, plain, 0, body::F_457770<Set>)                         \
    X(0x457B20, F_457b20, plain, 0, body::F_457b20<Set>)                         \
    X(0x457DB0, F_457db0, plain, 0, body::F_457db0<Set>)                         \
    X(0x458810, F_458810, plain, 0, body::F_458810<Set>)

#define VLR_NETWORK_CARS_RACE_3(X)                                               \
    X(0x459AA0, F_459aa0, method, 8, body::F_459aa0<Set>)                        \
    X(0x459BB0, F_459bb0, method, 0, body::F_459bb0<Set>)                        \
    X(0x459C30, F_459c30, method, 0, body::F_459c30<Set>)                        \
    X(0x459D10, F_459d10, method, 4, body::F_459d10<Set>)                        \
    X(0x459E10, F_459e10, method, 4, body::F_459e10<Set>)                        \
    X(0x459F60, F_459f60, method, 0, body::F_459f60<Set>)                        \
    X(0x45A0C0, F_45a0c0, plain, 0, body::F_45a0c0<Set>)                         \
    X(0x45A2B0, F_45a2b0, plain, 0, body::F_45a2b0<Set>)

#define VLR_NETWORK_CARS_LAN_CARS_5(X)                                           \
    X(0x46BBF0, F_46bbf0, plain, 0, body::F_46bbf0<Set>)

#define VLR_NETWORK_CARS_CONTACTS_1(X)                                           \
    X(0x46C3C0, F_46c3c0, plain, 0, body::F_46c3c0<Set>)                         \
    X(0x46C3D0, F_46c3d0, plain, 0, body::F_46c3d0<Set>)                         \
    X(0x46F920, F_46f920, plain, 0, body::F_46f920<Set>)                         \
    X(0x46F990, F_46f990, plain, 0, body::F_46f990<Set>)                         \
    X(0x475F70, F_475f70, plain, 0, body::F_475f70<Set>)                         \
    X(0x4866C0, F_4866c0, plain, 0, body::F_4866c0<Set>)

#define VLR_NETWORK_CARS_LAN_CARS_2(X)                                           \
    X(0x4874F0, F_4874f0, plain, 0, body::F_4874f0<Set>)                         \
    X(0x487570, F_487570, plain, 0, body::F_487570<Set>)                         \
    X(0x48B1A0, F_48b1a0, plain, 0, body::F_48b1a0<Set>)

#define VLR_NETWORK_CARS_GEOMETRY_2(X)                                           \
    X(0x494A70, F_494a70, plain, 0, body::F_494a70<Set>)                         \
    X(0x494B90, F_494b90, plain, 0, body::F_494b90<Set>)                         \
    X(0x494D30, F_494d30, plain, 0, body::F_494d30<Set>)                         \
    X(0x494E20, F_494e20, plain, 0, body::F_494e20<Set>)                         \
    X(0x494EE0, F_494ee0, plain, 0, body::F_494ee0<Set>)                         \
    X(0x4951D0, F_4951d0, plain, 0, body::F_4951d0<Set>)                         \
    X(0x495340, F_495340, plain, 0, body::F_495340<Set>)                         \
    X(0x4953F0, F_4953f0, plain, 0, body::F_4953f0<Set>)

#define VLR_NETWORK_CARS_CONTACTS_2(X)                                           \
    X(0x49A650, F_49a650, plain, 0, body::F_49a650<Set>)

#define VLR_NETWORK_CARS_GEOMETRY_3(X)                                           \
    X(0x49F3A0, F_49f3a0, plain, 0, body::F_49f3a0<Set>)

#define VLR_NETWORK_CARS_LAN_CARS_3(X)                                           \
    X(0x49F860, F_49f860, plain, 0, body::F_49f860<Set>)                         \
    X(0x4A5830, F_4a5830, plain, 0, body::F_4a5830<Set>)                         \
    X(0x4A5B90, F_4a5b90, plain, 0, body::F_4a5b90<Set>)                         \
    X(0x4A5C70, F_4a5c70, plain, 0, body::F_4a5c70<Set>)                         \
    X(0x4A5F10, F_4a5f10, plain, 0, body::F_4a5f10<Set>)                         \
    X(0x4A60D0, F_4a60d0, plain, 0, body::F_4a60d0<Set>)

#define VLR_NETWORK_CARS_RACE_2(X)                                               \
    X(0x4F4CD0, F_4f4cd0, method, 4, body::F_4f4cd0<Set>)                        \
    X(0x4F53B0, F_4f53b0, plain, 0, body::F_4f53b0<Set>)

#define VLR_NETWORK_CARS_LAN_CARS_6(X)                                           \
    X(0x4F6580, F_4f6580, plain, 0, body::F_4f6580<Set>)

#define VLR_NETWORK_CARS_CONTACTS_3(X)                                           \
    X(0x4F65A0, F_4f65a0, plain, 0, body::F_4f65a0<Set>)                         \
    X(0x4F65B0, F_4f65b0, plain, 0, body::F_4f65b0<Set>)                         \
    X(0x4F65D0, F_4f65d0, plain, 0, body::F_4f65d0<Set>)                         \
    X(0x4F6640, F_4f6640, plain, 0, body::F_4f6640<Set>)                         \
    X(0x4F67A0, F_4f67a0, plain, 0, body::F_4f67a0<Set>)                         \
    X(0x4F6820, F_4f6820, plain, 0, body::F_4f6820<Set>)                         \
    X(0x4F68F0, F_4f68f0, plain, 0, body::F_4f68f0<Set>)                         \
    X(0x4F6960, F_4f6960, plain, 0, body::F_4f6960<Set>)                         \
    X(0x4F69F0, F_4f69f0, plain, 0, body::F_4f69f0<Set>)                         \
    X(0x4F6AC0, F_4f6ac0, plain, 0, body::F_4f6ac0<Set>)                         \
    X(0x4F6FE0, F_4f6fe0, plain, 0, body::F_4f6fe0<Set>)                         \
    X(0x4F76E0, F_4f76e0, plain, 0, body::F_4f76e0<Set>)                         \
    X(0x4F7BF0, F_4f7bf0, plain, 0, body::F_4f7bf0<Set>)                         \
    X(0x4F8210, F_4f8210, plain, 0, body::F_4f8210<Set>)                         \
    X(0x4F8490, F_4f8490, plain, 0, body::F_4f8490<Set>)                         \
    X(0x4F86C0, F_4f86c0, plain, 0, body::F_4f86c0<Set>)                         \
    X(0x4F8E70, F_4f8e70, plain, 0, body::F_4f8e70<Set>)                         \
    X(0x4F9000, F_4f9000, plain, 0, body::F_4f9000<Set>)                         \
    X(0x4F9EA0, F_4f9ea0, plain, 0, body::F_4f9ea0<Set>)

#define VLR_NETWORK_CARS_LAN_CARS_4(X)                                           \
    X(0x5051D0, F_5051d0, plain, 0, body::F_5051d0<Set>)

#define VLR_NETWORK_CARS_GEOMETRY_4(X)                                           \
    X(0x582194, F_582194, plain, 0, body::F_582194<Set>)

#define VLR_NETWORK_CARS_ROUTINES(X)                                                             \
    VLR_NETWORK_CARS_GEOMETRY_1(X) VLR_NETWORK_CARS_RACE_1(X) VLR_NETWORK_CARS_LAN_CARS_1(X)     \
    VLR_NETWORK_CARS_RACE_3(X) VLR_NETWORK_CARS_LAN_CARS_5(X) VLR_NETWORK_CARS_CONTACTS_1(X)     \
    VLR_NETWORK_CARS_LAN_CARS_2(X) VLR_NETWORK_CARS_GEOMETRY_2(X) VLR_NETWORK_CARS_CONTACTS_2(X) \
    VLR_NETWORK_CARS_GEOMETRY_3(X) VLR_NETWORK_CARS_LAN_CARS_3(X) VLR_NETWORK_CARS_RACE_2(X)     \
    VLR_NETWORK_CARS_LAN_CARS_6(X) VLR_NETWORK_CARS_CONTACTS_3(X) VLR_NETWORK_CARS_LAN_CARS_4(X) \
    VLR_NETWORK_CARS_GEOMETRY_4(X)

// The second list: the event close leaves the slot in ECX; the packet
// writer's append (reached through its method table) and the datagram send
// remove their own arguments.
#define VLR_NETWORK_CARS_NATIVE_POPS(P)                                          \
    P(0x4401D0, 0, none, eax_ecx) /* event close: the slot in ECX */             \
    P(0x491900, 8, none, eax) /* packet buffer, append bytes */                  \
    P(0x491B60, 12, none, eax) /* packet buffer, send as one datagram */

// Ranges of the code area that the set's routines read as data: the driven
// car's collision reaction chooses its last step from the first 13 bytes
// of this one.
#define VLR_NETWORK_CARS_CODE_DATA(D) D(0x4F76D0, 0x100)
