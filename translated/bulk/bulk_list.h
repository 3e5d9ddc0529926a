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

// The network library's base layer (translated/routines/netlib_base.h).
#define VLR_BULK_NETLIB_BASE(X)                                                  \
    X(0x433940, F_433940, method, 4, body::F_433940<Set>)                        \
    X(0x4339A0, F_4339a0, method, 4, body::F_4339a0<Set>)                        \
    X(0x433A00, F_433a00, method, 0, body::F_433a00<Set>)                        \
    X(0x433A40, F_433a40, plain, 0, body::F_433a40<Set>)                         \
    X(0x45AAA0, F_45aaa0, method, 0, body::F_45aaa0<Set>)                        \
    X(0x48C360, F_48c360, method, 0, body::F_48c360<Set>)                        \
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
    X(0x523D60, F_523d60, method, 4, body::F_523d60<Set>)                        \
    X(0x523DF0, F_523df0, method, 0, body::F_523df0<Set>)                        \
    X(0x523E40, F_523e40, method, 16, body::F_523e40<Set>)                       \
    X(0x524CD0, F_524cd0, method, 0, body::F_524cd0<Set>)                        \
    X(0x524CF0, F_524cf0, method, 0, body::F_524cf0<Set>)                        \
    X(0x524D00, F_524d00, method, 4, body::F_524d00<Set>)                        \
    X(0x524EA0, F_524ea0, method, 4, body::F_524ea0<Set>)                        \
    X(0x525340, F_525340, plain, 0, body::F_525340<Set>)                         \
    X(0x525410, F_525410, plain, 0, body::F_525410<Set>)                         \
    X(0x52E480, F_52e480, plain, 0, body::F_52e480<Set>)                         \
    X(0x55C690, F_55c690, method, 8, body::F_55c690<Set>)                        \
    X(0x55C790, F_55c790, method, 24, body::F_55c790<Set>)                       \
    X(0x55C950, F_55c950, method, 4, body::F_55c950<Set>)                        \
    X(0x567C10, F_567c10, method, 4, body::F_567c10<Set>)                        \
    X(0x582194, F_582194, plain, 0, body::F_582194<Set>)

// Every routine of the set, in address order.
#define VLR_BULK_ROUTINES(X) VLR_BULK_NETLIB_BASE(X)

// The second list: game routines outside the set that only native code
// answers and that remove their own stack arguments, read registers beyond
// EAX and ECX, or answer beyond EAX. Calls of them from the set leave
// through the call service, which receives the registers; the bridge raises
// the guest stack by the bytes removed and applies exactly the result shape
// (translated/README.md).
//
//   P(address, bytes removed, registers read, result shape)
#define VLR_BULK_NATIVE_POPS(P)                                                  \
    P(0x5235A0, 4, none, eax) /* bit-stream buffer, deleting destructor */       \
    P(0x55C6F0, 4, none, eax) /* message object, deleting destructor */

// Routines whose address only the installed image gives: slot 0, the
// destroy slot, of the vtables of race event kinds 2 and 22, which no
// constant address of the set holds. The installation enters them.
//
//   Y(vtable, slot, name, binder, bytes removed, body)
#define VLR_BULK_ALIASES(Y)                                                              \
    Y(0x5E6144, 0, V_5e6144_0, method, 4, body::scalar_deleting<Set, 0x512CB0>)          \
    Y(0x5E58DC, 0, V_5e58dc_0, method, 4, body::scalar_deleting<Set, 0x508AB0>)

// Ranges of the code area that the set's routines read as data, ascending,
// each named by its own start address; 0x100 bytes each.
//
//   D(start, length)
#define VLR_BULK_CODE_DATA(D)
