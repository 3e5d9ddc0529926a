// The frame module's small routines and the render matrix table's: the
// render-state defaults of the loop set-up, the language word, the reduced
// two-pass render, the maths wrapper and the identity; the table's slot
// addresses, its start-up, the shutdown and the frame counter.
#pragma once

#include "translated/routines/common/matrix_stack.h"
#include "translated/routines/render/render_device_state.h"

namespace vlrx86::body {

namespace frame {
inline constexpr u32 kPass = 0x7D25F0;       // current render pass
inline constexpr u32 kFrameHold = 0x7D2614;  // the render frame counter advances while 0
inline constexpr u32 kFrameCounter = 0x89EDB8;
inline constexpr u32 kLanguage = 0x7D2698;
inline constexpr u32 kFrameClear = 0x40EC70;
inline constexpr u32 kPassSetup = 0x410670;
inline constexpr u32 kEnvironment = 0x40D840;
inline constexpr u32 kPassBegin = 0x40BD80;
inline constexpr u32 kPassEnd = 0x40BE70;
inline constexpr u32 kEventDisplay = 0x43FB40;
inline constexpr u32 kMathsEntry = 0x582300;
// Pass 5's event displays: {first slot, last slot}, in order.
inline constexpr u32 kPass5Slots[5][2] = {{387, 387}, {390, 390}, {32, 281}, {400, 400}, {396, 396}};
}  // namespace frame

// 0x4041E0: alpha test on at greater-or-equal, pixel constant 3 cleared.
template <class S>
u32 F_4041e0(Ctx<S>& k) {
    render::device(k, render::kSetRenderState, 15u, 1u);
    render::device(k, render::kSetRenderState, 25u, 7u);
    const kit::Locals zero(k.c, 16);
    k.fill(zero.base, 0, 16);
    return render::device(k, render::kSetPixelConstants, 3u, zero.base, 1u);
}

// 0x4493D0: stores the language word; answers it.
template <class S>
u32 F_4493d0(Ctx<S>& k, u32 value) {
    k.w32(frame::kLanguage, value);
    return value;
}

// 0x40ED60: one more render frame; every register as it came.
template <class S>
void F_40ed60(Ctx<S>& k) {
    k.w32(frame::kFrameCounter, k.r32(frame::kFrameCounter) + 1);
}

// 0x449220: passes 3 and 5 of the frame only, for their event slots, inside
// the frame being drawn; the viewport as it was found.
template <class S>
void F_449220(Ctx<S>& k) {
    const kit::Locals viewport(k.c, 24);
    render::device(k, render::kGetViewport, viewport.base);
    if (k.r32(frame::kFrameHold) == 0) k.template call<0x40ED60>();
    k.external(frame::kFrameClear, 1u);

    k.w32(frame::kPass, 3);
    k.external(frame::kPassSetup);
    k.external(frame::kEnvironment, 0u);
    k.external(frame::kPassBegin, 3u);
    k.external(frame::kEventDisplay, 8u, 391u, 391u);
    k.external(frame::kPassEnd, 3u);

    k.w32(frame::kPass, 5);
    k.external(frame::kPassSetup);
    k.external(frame::kEnvironment, 1u);
    k.external(frame::kPassBegin, 5u);
    for (const auto& slots : frame::kPass5Slots) k.external(frame::kEventDisplay, 32u, slots[0], slots[1]);
    k.external(frame::kPassEnd, 5u);

    render::device(k, render::kSetViewport, viewport.base);
}

// 0x449340: the runtime's x87 routine 0x582300 of the f32 argument, its
// result left in ST(0).
template <class S>
kit::Tail F_449340(Ctx<S>& k, float x) {
    k.fld(x);
    k.template raw_call<kit::Removes::nothing, 0>(frame::kMathsEntry, nullptr);
    return k.done_st0(k.fpop());
}

// 0x449460: answers its argument.
template <class S>
u32 F_449460(Ctx<S>&, u32 value) {
    return value;
}

namespace matrices {
inline constexpr u32 kTable = 0x95D860;  // fifteen 64-byte matrices
inline constexpr u32 kSlots = 0x89A560;  // the stack's 64 slots
inline constexpr u32 kBase = 0x89B560;
inline constexpr u32 kDepth = 0x89B568;
inline constexpr u32 kLimit = 0x89B56C;
inline constexpr u32 kCameraPerspective = 0x404310;
inline constexpr u32 kViewUpdate = 0x410FF0;
inline constexpr u32 kWorldUpdate = 0x411060;
inline constexpr u32 kTranspose = 0x4393D0;

template <class S>
void copy_matrix(Ctx<S>& k, u32 to, u32 from) {
    for (u32 i = 0; i < 64; i += 4) k.w32(to + i, k.r32(from + i));
}
}  // namespace matrices

// 0x411210: the address of slot k of the render matrix table (k unchecked).
template <class S>
u32 F_411210(Ctx<S>&, u32 slot) {
    return matrices::kTable + 64 * slot;
}

// 0x411220: the address of slot 13, the inverse view.
template <class S>
u32 F_411220(Ctx<S>&) {
    return matrices::kTable + 64 * 13;
}

// 0x409BB0: the matrix stack reset, the start projection (50 degrees, 4:3,
// 0.1 to 5000) in slot 1, identity in slots 0 and 2 to 9, the view and
// world updates, and slots 7 to 9 uploaded times slot 14, transposed.
// Answers the stack depth after the closing pop.
template <class S>
u32 F_409bb0(Ctx<S>& k) {
    for (u32 slot = 0; slot < 64; ++slot) render::identity(k, matrices::kSlots + 64 * slot);
    k.w32(matrices::kBase, matrices::kSlots);
    k.w32(matrices::kLimit, 64);
    k.w32(matrices::kDepth, 1);
    matrices::copy_matrix(k, matrices::kSlots + 64, matrices::kSlots);
    k.w32(matrices::kCurrent, matrices::kSlots + 64);

    k.external(matrices::kCameraPerspective, matrices::kSlots + 64, 0x3F5F66F3u, 0x3FAAAAABu, 0.1f, 5000.0f, 0.0f, 0.0f);
    matrices::copy_matrix(k, matrices::kTable + 64, k.r32(matrices::kCurrent));
    render::identity(k, k.r32(matrices::kCurrent));
    matrices::copy_matrix(k, matrices::kTable, k.r32(matrices::kCurrent));
    k.external(matrices::kViewUpdate);
    for (u32 slot = 2; slot <= 6; ++slot) matrices::copy_matrix(k, matrices::kTable + 64 * slot, k.r32(matrices::kCurrent));
    k.external(matrices::kWorldUpdate);
    {
        const kit::Locals local(k.c, 64);
        for (u32 slot = 7; slot <= 9; ++slot) {
            const u32 current = k.r32(matrices::kCurrent);
            matrices::copy_matrix(k, matrices::kTable + 64 * slot, current);
            k.external_pops(matrices::kMultiply, local.base, current, matrices::kTable + 64 * 14);
            k.external_pops(matrices::kTranspose, local.base, local.base);
            render::device(k, render::kSetVertexConstants, 4 * slot + 56, local.base, 4u);
        }
    }
    const i32 depth = static_cast<i32>(k.r32(matrices::kDepth)) - 1;
    k.w32(matrices::kDepth, static_cast<u32>(depth));
    if (depth >= 0) k.w32(matrices::kCurrent, k.r32(matrices::kCurrent) - 64);
    return static_cast<u32>(depth);
}

namespace render {
inline constexpr u32 kOwnedObject = 0x95B24C;
inline constexpr u32 kHeldInterface = 0x89BD54;
inline constexpr u32 kSoundBankRelease = 0x42F290;
}  // namespace render

// 0x40E3B0: destroys the object at 0x95B24C, releases the twelve sound banks
// and the interface at 0x89BD54; both words end 0.
template <class S>
u32 F_40e3b0(Ctx<S>& k) {
    if (const u32 object = k.r32(render::kOwnedObject)) k.virtual_call(object, 0, 1u);
    k.w32(render::kOwnedObject, 0);
    for (u32 bank = 0; bank < 12; ++bank) k.external(render::kSoundBankRelease, bank);
    const u32 held = k.r32(render::kHeldInterface);
    if (held == 0) return 0;
    const u32 r = render::com(k, held, render::kRelease);
    k.w32(render::kHeldInterface, 0);
    return r;
}

}  // namespace vlrx86::body
