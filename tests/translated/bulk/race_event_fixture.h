// The race event objects' table as the builder and the kinds know it, and the
// game image's bytes they read: the base vtable, the 24 kind vtables (slots
// 0, 3, 4 and 6 naming stand-ins until the kinds' own routines land) and kind
// 12's record constant.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "support/translated_fixture.h"

namespace velora::test::revt {

struct Kind {
    std::uint32_t kind, factory, vtable, size, update;
};
inline constexpr std::array<Kind, 24> kKinds = {{
    {1, 0x512F50, 0x5E6174, 12, 0x512F80},    {2, 0x512C90, 0x5E6144, 12, 0x512CC0},
    {3, 0x512950, 0x5E6118, 16, 0x512980},    {4, 0x512730, 0x5E60EC, 12, 0x512760},
    {5, 0x5124C0, 0x5E60C0, 16, 0x5124F0},    {6, 0x512190, 0x5E6094, 20, 0x5123E0},
    {7, 0x511EA0, 0x5E6068, 36, 0x512060},    {8, 0x511AC0, 0x5E603C, 28, 0x511DA0},
    {9, 0x511370, 0x5E6010, 5020, 0x511990},  {10, 0x510F40, 0x5E5FE4, 20, 0x5112C0},
    {11, 0x5109E0, 0x5E5FB8, 28, 0x510BE0},   {12, 0x510600, 0x5E5F88, 16, 0x510630},
    {13, 0x50FAB0, 0x5E5F28, 68, 0x510020},   {14, 0x50F170, 0x5E5E68, 16, 0x50F590},
    {15, 0x50ED70, 0x5E5DC4, 20, 0x50F080},   {16, 0x50DAB0, 0x5E5D64, 6240, 0x50E9F0},
    {17, 0x50B730, 0x5E5B34, 32, 0x50BCB0},   {18, 0x50B4A0, 0x5E5B04, 16, 0x50B4F0},
    {19, 0x50AD70, 0x5E5AA8, 20, 0x50B3A0},   {20, 0x509CD0, 0x5E5A6C, 1140, 0x50AB80},
    {21, 0x509670, 0x5E5A34, 28, 0x5099C0},   {22, 0x508A90, 0x5E58DC, 56, 0x5094C0},
    {23, 0x508490, 0x5E589C, 8024, 0x508770}, {24, 0x5070B0, 0x5E5858, 132, 0x508340},
}};

inline constexpr std::uint32_t kBaseVtable = 0x5EA328;
// Kind 16's own set-up, the UI resource's constructor and destructor, and
// the runtime's array constructor.
inline constexpr std::uint32_t kKind16SetUp = 0x50BF30, kUiMake = 0x465160, kUiReset = 0x465250,
                               kArrayMake = 0x5816BD, kKind16Handler = 0x591E53;
// Kind 12's record constant.
inline constexpr std::uint32_t kKind12Constant = 0x628134;
// The destroy slot's stand-in: a deleting destructor with a line of 4 bytes.
inline constexpr std::uint32_t kDestroy = 0x55C6F0;
// Stand-ins of the draw and scene-pass slots, one per kind.
inline std::uint32_t draw_of(std::uint32_t kind) { return 0x4C0000 + 0x10 * kind; }
inline std::uint32_t view_of(std::uint32_t kind) { return 0x4C1000 + 0x10 * kind; }

// The base vtable and the kinds' vtables, slots 0 to 6.
inline void place_vtables(TranslatedFixture& f) {
    f.image32(kBaseVtable, {kDestroy, 0, 0, 0, 0, 0, 0});
    for (const Kind& k : kKinds)
        f.image32(k.vtable, {kDestroy, 0, 0, k.update, draw_of(k.kind), 0, view_of(k.kind)});
}

}  // namespace velora::test::revt
