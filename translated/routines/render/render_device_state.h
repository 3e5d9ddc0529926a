// The renderer's device calls and the small routines that change one device
// state: set if changed, save and set, restore, the switch to a texture
// target and back; the renderer's device defaults; the off-screen target.
//
// The device is the object whose address the game keeps at 0x89BD60; a
// method is the word at its method table + the method's byte offset, called
// with the object first and removing its arguments, HRESULT in EAX (the
// bridge's proxy in this system). The device word is read afresh for every
// call, as the game's code does.
#pragma once

#include "bridge/translation_kit.h"
#include "translated/routines/render/render_records.h"

namespace vlrx86::body {

using kit::Ctx;

namespace render {
inline constexpr u32 kDevice = 0x89BD60;
inline constexpr u32 kSaveRecord = 0x893D20;  // address of the render-state save record
inline constexpr u32 kHeldTarget = 0x8999AC;  // render target 0 taken by the switch
inline constexpr u32 kHeldDepth = 0x8999A8;   // depth-stencil surface taken by the switch
inline constexpr u32 kHeldViewport = 0x860EBC;

// Device and object method offsets (4 x the index in the published interface).
inline constexpr u32 kRelease = 8;
inline constexpr u32 kCreateDepthStencil = 0x74;
inline constexpr u32 kSetRenderTarget = 148, kGetRenderTarget = 152;
inline constexpr u32 kSetDepthStencil = 156, kGetDepthStencil = 160;
inline constexpr u32 kSetViewport = 188, kGetViewport = 192;
inline constexpr u32 kSetLight = 204, kLightEnable = 212;
inline constexpr u32 kSetRenderState = 228, kGetRenderState = 232;
inline constexpr u32 kSetTexture = 260;
inline constexpr u32 kGetStageState = 264, kSetStageState = 268;
inline constexpr u32 kGetSamplerState = 272, kSetSamplerState = 276;
inline constexpr u32 kSetVertexShader = 368, kSetVertexConstants = 376;
inline constexpr u32 kSetStreamSource = 400, kSetIndices = 416;
inline constexpr u32 kCreatePixelShader = 424, kSetPixelShader = 428, kSetPixelConstants = 436;
inline constexpr u32 kGetSurfaceLevel = 0x48;  // of a texture
inline constexpr u32 kIssue = 24, kGetData = 28;  // of a query
inline constexpr u32 kCreateTexture = 0x4393F4;   // D3DX import thunk, removes its eight words

// A method of a COM object in guest memory.
template <class S, class... W>
u32 com(Ctx<S>& k, u32 object, u32 offset, W... args) {
    return k.indirect(k.r32(k.r32(object) + offset), true, object, args...);
}
// A method of the game's device.
template <class S, class... W>
u32 device(Ctx<S>& k, u32 offset, W... args) {
    return com(k, k.r32(kDevice), offset, args...);
}

// The scratch word a Get writes into: pushed from ECX, so a Get that writes
// nothing leaves ECX's value at entry in it.
struct Scratch {
    kit::Locals word;
    template <class S>
    explicit Scratch(Ctx<S>& k) : word(k.c, 4) {
        k.w32(word.base, k.c.ecx);
    }
    u32 at() const { return word.base; }
};

// Get into the scratch word; Set only when the value differs. Answers the
// value the state had.
template <class S>
u32 set_if_changed(Ctx<S>& k, const Scratch& s, u32 get, u32 set, u32 stage, u32 type, u32 value) {
    device(k, get, stage, type, s.at());
    const u32 was = k.r32(s.at());
    if (was != value) device(k, set, stage, type, value);
    return was;
}

using render_records::save::sampler_flag;
using render_records::save::stage_flag;
inline u32 stage_slot(u32 stage, u32 type) { return render_records::save::stage_value(stage, type); }
inline u32 sampler_slot(u32 sampler, u32 type) { return render_records::save::sampler_value(sampler, type); }

// Keeps the value before the change and raises the flag, whether or not the
// Set was needed.
template <class S>
void save_and_set(Ctx<S>& k, u32 get, u32 set, u32 slot, u32 flag, u32 stage, u32 type, u32 value) {
    const Scratch s(k);
    const u32 was = set_if_changed(k, s, get, set, stage, type, value);
    const u32 record = k.r32(kSaveRecord);
    k.w32(record + slot, was);
    k.w8(record + flag, 1);
}

// Puts the kept value back; the flag is not consulted, only cleared.
template <class S>
void restore(Ctx<S>& k, u32 get, u32 set, u32 slot, u32 flag, u32 stage, u32 type) {
    const Scratch s(k);
    const u32 record = k.r32(kSaveRecord);
    const u32 kept = k.r32(record + slot);
    set_if_changed(k, s, get, set, stage, type, kept);
    k.w8(record + flag, 0);
}
// Render state S put back from its slot of the save record, set only when
// the device's value differs; its flag cleared. `scratch` receives the Get.
template <class S>
void restore_render_state(Ctx<S>& k, u32 scratch, u32 state) {
    const u32 record = k.r32(kSaveRecord);
    const u32 kept = k.r32(record + 4 * state);
    device(k, kGetRenderState, state, scratch);
    if (k.r32(scratch) != kept) device(k, kSetRenderState, state, kept);
    k.w8(record + render_records::save::kRenderFlag + state, 0);
}
}  // namespace render

// 0x406870: render state S (esi) back to its kept value.
template <class S>
void F_406870(Ctx<S>& k, kit::Esi state) {
    const render::Scratch s(k);
    render::restore_render_state(k, s.at(), state.value);
}

// 0x4088F0: render state S (edi) to V (esi) if it differs.
template <class S>
void F_4088f0(Ctx<S>& k, kit::Edi state, kit::Esi value) {
    const render::Scratch s(k);
    render::device(k, render::kGetRenderState, state.value, s.at());
    if (k.r32(s.at()) != value.value) render::device(k, render::kSetRenderState, state.value, value.value);
}

// 0x408920: texture-stage state T (edi) of stage s to V (esi) if it differs.
template <class S>
void F_408920(Ctx<S>& k, u32 stage, kit::Edi type, kit::Esi value) {
    const render::Scratch s(k);
    render::set_if_changed(k, s, render::kGetStageState, render::kSetStageState, stage, type, value);
}

// 0x408960: sampler state T (edi) of sampler s to V (esi) if it differs.
template <class S>
void F_408960(Ctx<S>& k, u32 sampler, kit::Edi type, kit::Esi value) {
    const render::Scratch s(k);
    render::set_if_changed(k, s, render::kGetSamplerState, render::kSetSamplerState, sampler, type, value);
}

// 0x4068D0: texture-stage state T (esi) of stage s (eax) to V (ebx), the
// value before kept in the save record.
template <class S>
void F_4068d0(Ctx<S>& k, kit::Eax stage, kit::Esi type, kit::Ebx value) {
    render::save_and_set(k, render::kGetStageState, render::kSetStageState, render::stage_slot(stage, type),
                         render::stage_flag(stage, type), stage, type, value);
}

// 0x406930: the same for sampler states.
template <class S>
void F_406930(Ctx<S>& k, kit::Eax sampler, kit::Esi type, kit::Ebx value) {
    render::save_and_set(k, render::kGetSamplerState, render::kSetSamplerState, render::sampler_slot(sampler, type),
                         render::sampler_flag(sampler, type), sampler, type, value);
}

// 0x406990: texture-stage state T (edi) of stage s (ebx) back to its kept value.
template <class S>
void F_406990(Ctx<S>& k, kit::Ebx stage, kit::Edi type) {
    render::restore(k, render::kGetStageState, render::kSetStageState, render::stage_slot(stage, type),
                    render::stage_flag(stage, type), stage, type);
}

// 0x406A00: the same for sampler states.
template <class S>
void F_406a00(Ctx<S>& k, kit::Ebx sampler, kit::Edi type) {
    render::restore(k, render::kGetSamplerState, render::kSetSamplerState, render::sampler_slot(sampler, type),
                    render::sampler_flag(sampler, type), sampler, type);
}

// 0x406A70: draws into a texture: keeps render target 0, the depth-stencil
// surface and the viewport (one deep: -1 while a target is held), then binds
// the two given surfaces.
template <class S>
u32 F_406a70(Ctx<S>& k, u32 surface, u32 depth) {
    if (k.r32(render::kHeldTarget) != 0 || k.r32(render::kHeldDepth) != 0) return 0xFFFFFFFFu;
    render::device(k, render::kGetRenderTarget, 0u, render::kHeldTarget);
    render::device(k, render::kGetDepthStencil, render::kHeldDepth);
    render::device(k, render::kGetViewport, render::kHeldViewport);
    render::device(k, render::kSetDepthStencil, depth);
    render::device(k, render::kSetRenderTarget, 0u, surface);
    return 0;
}

// 0x406AF0: back from a texture target: the kept surfaces and viewport bound
// again and the surfaces given back. A held word of 0 (the device had no
// depth-stencil surface at the switch) is not released.
template <class S>
u32 F_406af0(Ctx<S>& k) {
    const u32 target = k.r32(render::kHeldTarget);
    const u32 depth = k.r32(render::kHeldDepth);
    if (target == 0 && depth == 0) return 0xFFFFFFFFu;
    render::device(k, render::kSetDepthStencil, depth);
    render::device(k, render::kSetRenderTarget, 0u, target);
    render::device(k, render::kSetViewport, render::kHeldViewport);
    if (target != 0) render::com(k, target, render::kRelease);
    if (depth != 0) render::com(k, depth, render::kRelease);
    k.w32(render::kHeldTarget, 0);
    k.w32(render::kHeldDepth, 0);
    return 0;
}

namespace render {
inline constexpr u32 kOne = 0x3F800000u;
inline constexpr u32 kPixelStateInit = 0x40AC60;
inline constexpr u32 kNormalCube = 0x420B80;
inline constexpr u32 kResetStates = 0x408880;
inline constexpr u32 kCubeWord = 0x89A548;
// Texture-stage states of every stage at the start: {type, value}.
inline constexpr u32 kStageDefaults[7][2] = {{28, 1}, {1, 4}, {2, 2}, {3, 1}, {4, 4}, {5, 2}, {6, 1}};

template <class S>
void identity(Ctx<S>& k, u32 at) {
    for (u32 i = 0; i < 16; ++i) k.w32(at + 4 * i, i % 5 == 0 ? kOne : 0);
}
}  // namespace render

// 0x4083F0: the device states and matrices the renderer starts from.
template <class S>
void F_4083f0(Ctx<S>& k) {
    for (const auto& [state, value] : {std::pair{146u, 0u}, {145u, 1u}, {147u, 1u}, {148u, 0u}})
        render::device(k, render::kSetRenderState, state, value);
    {
        const render::Scratch s(k);
        for (u32 stage = 0; stage < 4; ++stage) {
            for (const auto& d : render::kStageDefaults)
                render::set_if_changed(k, s, render::kGetStageState, render::kSetStageState, stage, d[0], d[1]);
            render::device(k, render::kSetTexture, stage, 0u);
        }
        for (u32 stage = 0; stage < 4; ++stage)
            render::set_if_changed(k, s, render::kGetStageState, render::kSetStageState, stage, 22u, render::kOne);
    }
    k.external(render::kPixelStateInit);
    k.external(render::kNormalCube, 64u, render::kCubeWord);
    k.external(render::kResetStates);
    for (const u32 m : {0x95BF98u, 0x95BFD8u, 0x95C018u}) render::identity(k, m);
}

namespace render {
inline constexpr u32 kOffscreenSurface = 0x95AFC4;
inline constexpr u32 kOffscreenTexture = 0x95AFC8;
inline constexpr u32 kOffscreenDepth = 0x95AFCC;
}  // namespace render

// 0x4227C0: the 512 x 512 off-screen target: its depth-stencil surface, the
// render-target texture and the texture's level 0. The surface is asked of
// the texture only when the creation succeeded and left a texture.
template <class S>
u32 F_4227c0(Ctx<S>& k) {
    render::device(k, render::kCreateDepthStencil, 512u, 512u, 75u, 0u, 0u, 0u, render::kOffscreenDepth, 0u);
    const u32 made = k.external_pops(render::kCreateTexture, k.r32(render::kDevice), 512u, 512u, 1u, 1u, 23u, 0u,
                                     render::kOffscreenTexture);
    const u32 texture = k.r32(render::kOffscreenTexture);
    if (made != 0 || texture == 0) return made;
    return render::com(k, texture, render::kGetSurfaceLevel, 0u, render::kOffscreenSurface);
}

// 0x411B20: releases an interface when there is one; answers 1.
template <class S>
u32 F_411b20(Ctx<S>& k, u32 object) {
    if (object != 0) render::com(k, object, render::kRelease);
    return 1;
}

}  // namespace vlrx86::body
