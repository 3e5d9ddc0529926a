// The network library's small object classes as the lobby meets them: the
// library object base and the registry's destructors, the reply targets of
// service 10 and the blob buffer, the release of counted references, the
// name digest, and the session list destructor, the match probe test and the
// address copy of the lobby's record code.
#pragma once

#include "bridge/translation_kit.h"
#include "translated/routines/netlib/netlib_base.h"
#include "translated/routines/netlib/netlib_lobby_records.h"

namespace vlrx86::body {

namespace nlo {
inline constexpr u32 kObjectBaseVtable = 0x627FF8, kRegistryVtable = 0x627FFC, kOtherVtable = 0x628000;
inline constexpr u32 kReplyTargetVtable = 0x5EB5C0, kIdResultVtable = 0x627EF4, kBlobListVtable = 0x627EEC,
                     kBlobVtable = 0x5EBB60;
// Blob buffer fields.
inline constexpr u32 kBlobLength = 168, kBlobData = 176, kBlobOwned = 180;
}  // namespace nlo

// ---- Library object base and the registry's destructors ---------------------

// 0x525140: the library object base's destructor; EAX is left as it came.
template <class S>
void F_525140(Ctx<S>& k, u32 self) {
    k.w32(self, nlo::kObjectBaseVtable);
}

// 0x437FD0: its deleting destructor.
template <class S>
u32 F_437fd0(Ctx<S>& k, u32 self, u32 flags) {
    k.template method<0x525140>(self);
    if (flags & 1) k.template call<0x523200>(self);
    return self;
}

// 0x437FF0: destructor of the class over the base with vtable 0x628000.
template <class S>
Tail F_437ff0(Ctx<S>& k, u32 self) {
    k.w32(self, nlo::kOtherVtable);
    return k.template jump<0x525140>();
}

// 0x437F80: the registry's destructor: its entry block released, the
// entries not run.
template <class S>
u32 F_437f80(Ctx<S>& k, u32 self) {
    k.w32(self, nlo::kRegistryVtable);
    k.template call<0x523200>(k.r32(self + 4));
    k.w32(self + 4, 0);
    k.w32(self + 12, 0);
    k.w32(self + 8, 0);
    return 0;
}

// 0x437FB0: the registry's deleting destructor.
template <class S>
u32 F_437fb0(Ctx<S>& k, u32 self, u32 flags) {
    k.template method<0x437f80>(self);
    if (flags & 1) k.template call<0x523200>(self);
    return self;
}

// ---- The network service registry --------------------------------------------

inline constexpr u32 kServiceRegistryWord = 0x85DEB0, kServiceRegistryCleanUp = 0x438CF0;

// 0x438C60: the registry, made on first use with its own clean-up as its
// first entry; 0 when its block is refused. The closing flag is never set
// by the game's routines.
template <class S>
u32 F_438c60(Ctx<S>& k) {
    if (const u32 registry = k.r32(kServiceRegistryWord); registry != 0) return registry;
    const u32 registry = k.external(kAllocEntry, 20u);
    if (registry != 0) {
        k.w32(registry, nlo::kRegistryVtable);
        k.w32(registry + 4, 0);
        k.w32(registry + 8, 0);
        k.w32(registry + 12, 0);
        k.w8(registry + 16, 0);
    }
    k.w32(kServiceRegistryWord, registry);
    if (registry != 0 && k.r8(registry + 16) == 0) {
        const u32 list = registry + 4;
        if (k.r32(list + 8) == k.r32(list + 4)) k.template method<0x567c10>(list, 1u);
        const u32 count = k.r32(list + 8);
        k.w32(k.r32(list) + 4 * count, kServiceRegistryCleanUp);
        k.w32(list + 8, count + 1);
    }
    return k.r32(kServiceRegistryWord);
}

// 0x438CF0: the registry's clean-up: destroyed and freed through its slot 0,
// its word cleared.
template <class S>
void F_438cf0(Ctx<S>& k) {
    const u32 registry = k.r32(kServiceRegistryWord);
    if (registry == 0) return;
    k.virtual_call(registry, 0, 1u);
    k.w32(kServiceRegistryWord, 0);
}

// ---- Reply targets of service 10 and the blob buffer -------------------------

// 0x5272B0: the reply target base's constructor.
template <class S>
u32 F_5272b0(Ctx<S>& k, u32 self) {
    k.w32(self, nlo::kReplyTargetVtable);
    return self;
}

// 0x437230: the id result's destructor, ending in the base's.
template <class S>
Tail F_437230(Ctx<S>& k, u32 self) {
    k.w32(self, nlo::kIdResultVtable);
    return k.template jump<0x5272c0>();
}

// 0x437240: the id result's deleting destructor.
template <class S>
u32 F_437240(Ctx<S>& k, u32 self, u32 flags) {
    k.w32(self, nlo::kIdResultVtable);
    k.template method<0x5272c0>(self);
    if (flags & 1) k.template call<0x523200>(self);
    return self;
}

// 0x437260: the blob list result's constructor (object in ESI), its array
// empty.
template <class S>
u32 F_437260(Ctx<S>& k, kit::Esi object) {
    const u32 self = object;
    k.template method<0x5272b0>(self);
    k.w32(self, nlo::kBlobListVtable);
    k.w32(self + 4, 0);
    k.w32(self + 8, 0);
    k.w32(self + 12, 0);
    return self;
}

// 0x437A00: drops the references of a run of elements; an element whose last
// reference goes is destroyed and cleared. The storage stays.
template <class S>
void F_437a00(Ctx<S>& k, u32 first, u32 count) {
    for (u32 i = 0; i < count; ++i) drop_slot_reference(k, first + 4 * i);
}

// 0x437280: the blob list result's destructor (object on the stack): its
// references dropped, the storage freed (also when 0), the array cleared.
template <class S>
void F_437280(Ctx<S>& k, u32 self) {
    k.w32(self, nlo::kBlobListVtable);
    k.c.ecx = self + 4;
    k.template call_pops<0x437a00>(k.r32(self + 4), k.r32(self + 12));
    k.template call<0x523200>(k.r32(self + 4));
    k.w32(self + 4, 0);
    k.w32(self + 12, 0);
    k.w32(self + 8, 0);
    k.template method<0x5272c0>(self);
}

// 0x437300: the blob list result's deleting destructor.
template <class S>
u32 F_437300(Ctx<S>& k, u32 self, u32 flags) {
    k.template call_pops<0x437280>(self);
    if (flags & 1) k.template call<0x523200>(self);
    return self;
}

// 0x52C1B0: a blob buffer of `size` bytes of its own (none for 0).
template <class S>
u32 F_52c1b0(Ctx<S>& k, u32 self, u32 size) {
    using namespace nlo;
    k.template method<0x52f920>(self);
    k.w32(self, kBlobVtable);
    k.w32(self + kBlobData, 0);
    k.w32(self + kBlobLength, size);
    if (size != 0) {
        k.w32(self + kBlobData, k.external(kAllocEntry, size));
        k.w8(self + kBlobOwned, 1);
    }
    return self;
}

// 0x52C290: data from outside attached to a blob buffer.
template <class S>
u32 F_52c290(Ctx<S>& k, u32 self, u32 data, u32 length) {
    using namespace nlo;
    k.w32(self + kBlobData, data);
    k.w32(self + kBlobLength, length);
    k.w8(self + kBlobOwned, 0);
    return data;
}

// ---- Name digest -------------------------------------------------------------

// 0x52DCF0: the first 8 bytes of the library hash of a text. The result
// starts at 0, so a failed hash or a digest under 8 bytes answers 0. The
// game repeats a failed hash while the assert retry flag is set, which could
// never end: refused, as the library's assert is.
template <class S>
u64 F_52dcf0(Ctx<S>& k, u32 text) {
    Locals local(k.c, 4 + 24 + 4 + 4 + 8);
    const u32 hash = local.base, digest = local.at(4), length = local.at(28), offset = local.at(32),
              result = local.at(36);
    k.w32(result, 0);
    k.w32(result + 4, 0);
    k.template method<0x525c30>(hash);
    u32 n = 0;
    while (k.r8(text + n) != 0) ++n;
    k.w32(length, 24);
    const bool hashed = (k.template call_pops<0x525ba0>(text, n, digest, length) & 0xFF) != 0;
    if (!hashed) {
        Locals site(k.c, 16);
        k.template method<0x523e40>(site.base, 0x5EBC8Cu, 0x5EBD90u, 92u, 0x627E10u);
        k.template call<0x523fb0>(site.base, kAssertText, 0x5EBCF4u);
        if (k.r8(kAssertRetry) != 0) throw kit::error(k.x86, "assertion retry would never end");
    }
    if (hashed) {
        k.w32(offset, 0);
        k.template call<0x525b30>(digest, k.r32(length), 0u, offset, result, 8u);
    }
    k.w32(hash, 0x5EAF84);
    k.template method<0x525f10>(hash);
    return (u64{k.r32(result + 4)} << 32) | k.r32(result);
}

// ---- Session list, match probe and address copy of the lobby ----------------

// 0x433210: the session list's 50 infos destroyed whatever its count says,
// then its reply target base.
template <class S>
u32 F_433210(Ctx<S>& k, u32 list) {
    k.external_pops(0x58165D, list + 8, 128u, 50u, 0x431CD0u);
    return k.template method<0x5272c0>(list);
}

// 0x433300: steps over a datagram's 16-bit head and tells whether the next
// byte is a match probe (type 18); the rest of EAX is the reader's.
template <class S>
Al F_433300(Ctx<S>& k, kit::Esi packet) {
    Locals word(k.c, 4);
    k.template method<0x491860>(packet.value, word.base, 2u);
    const u32 p = packet.value;
    return {static_cast<u8>(k.r8(k.r32(p) + k.r32(p + 12)) == 18)};
}

}  // namespace vlrx86::body
