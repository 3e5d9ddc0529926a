// The static initialisers of the network globals: each builds one object
// (or one table) at its fixed address with its constructor and hands the
// object's exit-time destructor to the C runtime; the library's
// cryptographic context is acquired for verification only.
#pragma once

#include "bridge/translation_kit.h"

namespace vlrx86::body {

namespace lanstatic {
inline constexpr u32 kAtExit = 0x580195;
inline constexpr u32 kCryptAcquire = 0x596000, kCryptContext = 0x85DED8, kFullProvider = 1,
                     kVerifyContext = 0xF0000000;

template <class S>
void at_exit(Ctx<S>& k, u32 destructor) {
    k.external(kAtExit, destructor);
}
}  // namespace lanstatic

// A single object built by a constructor of the set that takes it in ESI.
template <class S, u32 Constructor, u32 Object, u32 Destructor>
void static_in_esi(Ctx<S>& k) {
    k.template call<Constructor>(kit::Esi{Object});
    lanstatic::at_exit(k, Destructor);
}

// A single object built by a constructor of the set that takes it as its
// one stack argument and removes it.
template <class S, u32 Constructor, u32 Object, u32 Destructor>
void static_in_stack(Ctx<S>& k) {
    k.template call_pops<Constructor>(Object);
    lanstatic::at_exit(k, Destructor);
}

// A single object built by a constructor outside the set that takes it in
// ESI.
template <class S, u32 Constructor, u32 Object, u32 Destructor>
void static_outside_esi(Ctx<S>& k) {
    k.external(Constructor, kit::Esi{Object});
    lanstatic::at_exit(k, Destructor);
}

// A single object built by a constructor outside the set that takes it as
// its one stack argument and removes it.
template <class S, u32 Constructor, u32 Object, u32 Destructor>
void static_outside_stack(Ctx<S>& k) {
    k.external_pops(Constructor, Object);
    lanstatic::at_exit(k, Destructor);
}

// 0x594FD0: the LAN query object, its constructor taking it on the stack.
template <class S>
void F_594fd0(Ctx<S>& k) {
    k.template call_pops<0x433ad0>(0x988F40u);
    lanstatic::at_exit(k, 0x5955A0);
}

// 0x595140: the ten player records, each reset.
template <class S>
void F_595140(Ctx<S>& k) {
    u32 player = 0x7D6958;
    for (u32 left = 10; left != 0; --left, player += 2160) {
        k.c.ecx = player;
        k.external(0x433270);
    }
}

// 0x595170: the ten player infos in one call, then the word behind them.
template <class S>
void F_595170(Ctx<S>& k) {
    k.template method<0x454550>(0x7DCBE0u);
    k.w32(0x7DD130, 0);
}

// 0x5951B0: the session id and key of each of the 25 host entries.
template <class S>
void F_5951b0(Ctx<S>& k) {
    u32 entry = 0x7DBDB8;
    for (u32 left = 25; left != 0; --left, entry += 144) {
        k.template method<0x5240c0>(entry + 8);
        k.template method<0x524120>(entry + 16);
    }
}

// 0x595230: the host-only listener.
template <class S>
void F_595230(Ctx<S>& k) {
    k.template method<0x490000>(0x830BECu);
    lanstatic::at_exit(k, 0x595650);
}

// 0x595290: the listener at 0x83612C.
template <class S>
void F_595290(Ctx<S>& k) {
    k.c.ecx = 0x83612C;
    k.external(0x494220);
    lanstatic::at_exit(k, 0x595670);
}

// 0x595490: the 250 records at 0x85B358.
template <class S>
void F_595490(Ctx<S>& k) {
    u32 record = 0x85B358;
    for (u32 left = 250; left != 0; --left, record += 44) {
        k.c.ecx = record;
        k.external(0x522240);
    }
}

// 0x5954B0: the library's cryptographic context, for verification only,
// with no key container; the answer is not looked at.
template <class S>
void F_5954b0(Ctx<S>& k) {
    using namespace lanstatic;
    k.indirect(k.r32(kCryptAcquire), true, kCryptContext, 0u, 0u, kFullProvider, kVerifyContext);
    at_exit(k, 0x595870);
}

}  // namespace vlrx86::body
