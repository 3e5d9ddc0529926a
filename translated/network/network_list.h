// The network set's lists: its routines (none written yet, so every call
// of network code that no native row answers leaves the set), its second
// list of the routines of other modules that network code calls, with the
// bytes each removes, and the code-area ranges its routines read as data.
//
//   X(address, name, binder, bytes removed, body)   the set's routines
//   P(address, bytes removed)                       second list
//   D(start, length)                                code data
#pragma once

#define VLR_NETWORK_ROUTINES(X)

#define VLR_NETWORK_NATIVE_POPS(P) \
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

#define VLR_NETWORK_CODE_DATA(D) \
    D(0x410FE0, 0x100)           \
    D(0x433FD8, 0x100)           \
    D(0x492B28, 0x100)           \
    D(0x492F90, 0x100)           \
    D(0x4DCB9C, 0x100)           \
    D(0x4DD168, 0x100)           \
    D(0x4E7920, 0x130)           \
    D(0x52C1A4, 0x100)           \
    D(0x5355C8, 0x100)           \
    D(0x535B94, 0x100)
