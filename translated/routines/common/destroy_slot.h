// The destroy slot (slot 0) of a class's guest vtable: the scalar deleting
// destructor. Reached only through the vtable, so where the image does not
// give it a constant address it is listed as an alias of its slot.
#pragma once

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;

// The guest's operator delete (the caller removes its argument).
inline constexpr u32 kGuestDelete = 0x5801A7;

// ecx = the object, one stack word of flags: runs the class's destructor
// `Dtor`, frees the object when bit 0 of the flags is set, and returns the
// object; removes its one argument.
template <class S, u32 Dtor>
u32 scalar_deleting(Ctx<S>& k, u32 self, u32 flags) {
    k.template method_c<Dtor>(self);
    if (flags & 1) k.template call<kGuestDelete>(self);
    return self;
}

}  // namespace vlrx86::body
