// The game's full-screen glow: its textures and pixel shaders, the capture
// of the finished frame, and the frame driver with its three stages (the
// bright pass, the blur passes between the two blur textures, the
// composite over the render target). An image effect: four screen quads
// a frame, no model drawn.
//
// Device calls go through the game's device word as the render core's do
// (render_device_state.h); no device result is looked at, as in the game.
#pragma once

#include "bridge/translation_kit.h"
#include "bridge/x87.h"
#include "translated/routines/render/render_device_state.h"

namespace vlrx86::body {

using kit::Ctx;

namespace glow {
// Resources (handles of the device's objects).
inline constexpr u32 kSwitch = 0x95AF09;  // settings byte: 0 = no glow resources
inline constexpr u32 kLatest = 0x8A8C08;  // the latest glow image
inline constexpr u32 kCompositeShader = 0x8A8C0C;
inline constexpr u32 kBright = 0x8A8C10, kSource = 0x8A8C14;
inline constexpr u32 kFourthShader = 0x8A8C60, kBlurShader = 0x8A8C64;
inline constexpr u32 kBlur0 = 0x8A8C68, kBlur1 = 0x8A8C6C, kBrightShader = 0x8A8C70;
inline constexpr u32 kQuadFitted = 0x8A8C5C;
inline constexpr u32 kTextures[4] = {kSource, kBright, kBlur0, kBlur1};
inline constexpr u32 kShaders[4] = {kBrightShader, kBlurShader, kCompositeShader, kFourthShader};
inline constexpr u32 kShaderCode[4] = {0x622348, 0x622428, 0x6224B4, 0x6224D0};

// The glow record the glow colour fills each frame.
inline constexpr u32 kRecord = 0x8A8C18;
inline constexpr u32 kDirectionScale = kRecord + 8, kDirection = kRecord + 12, kIntensity = kRecord + 24;
inline constexpr u32 kColour = kRecord + 28, kPasses = kRecord + 40, kSpread = kRecord + 44;
inline constexpr u32 kSpreadStep = kRecord + 48, kFeedback = kRecord + 52;
inline constexpr u32 kSourceBlend = kRecord + 60, kDestinationBlend = kRecord + 64;

inline constexpr u32 kEventState = 0x79FCD5;  // event slot 397's state byte
inline constexpr u32 kScaleX = 0x740C94, kScaleY = 0x740C98, kScreenWidth = 0x740C8C;
inline constexpr u32 kColourScale = 0x5A91B8;
inline constexpr u32 kK1 = 0x6280E0, kK2 = 0x628064, kK3 = 0x62806C, kK4 = 0x628088;
inline constexpr u32 kBrightQuad = 0x6236B0, kBlurQuad = 0x623720, kCompositeQuad = 0x744990;
inline constexpr u32 kBlendTable = 0x6237F0;

// 640 x 480 render targets of one level, A8R8G8B8, default pool.
inline constexpr u32 kWidth = 640, kHeight = 480, kRenderTarget = 1, kArgb = 21;
inline constexpr u32 kQuadVertex = 52, kBrightVertex = 28;
inline constexpr u32 kFvfTex4 = 0x444, kFvfTex1 = 0x144;
inline constexpr u32 kStrip = 5, kNoFilter = 0, kLinear = 2;
inline constexpr u32 kGetBackBuffer = 72, kStretchRect = 136, kSetFvf = 356, kDrawUp = 332;
inline constexpr u32 kNormalize = 0x4393E8;  // D3DX thunk (out, vector)
inline constexpr u32 kParticleSave = 0x41B5C0, kParticleRestore = 0x41B7A0;
inline constexpr u32 kOne = 0x3F800000u, kHalf = 0x3F000000u, kQuarter = 0x3E800000u;

// Render states.
inline constexpr u32 kZEnable = 7, kZWrite = 14, kAlphaTest = 15, kSrcBlend = 19, kDestBlend = 20;
inline constexpr u32 kCull = 22, kAlphaBlend = 27, kFog = 28, kLighting = 137, kColourWrite = 168;
inline constexpr u32 kBlendOp = 171, kBlendFactor = 193;

// The driver's and the capture's gate: the event slot in state 2 and a
// glow with passes.
template <class S>
bool open(Ctx<S>& k) {
    return (k.r8(kEventState) & 3) == 2 && k.r32(kPasses) != 0;
}

// Get into the scratch word, Set when it differs; nothing recorded.
template <class S>
void set_if_changed(Ctx<S>& k, u32 scratch, u32 state, u32 value) {
    render::device(k, render::kGetRenderState, state, scratch);
    if (k.r32(scratch) != value) render::device(k, render::kSetRenderState, state, value);
}

// Save and set: the value read goes to the state's slot of the save record
// and its flag is raised, whether or not the Set was needed.
template <class S>
void save_and_set(Ctx<S>& k, u32 scratch, u32 state, u32 value) {
    set_if_changed(k, scratch, state, value);
    const u32 record = k.r32(render::kSaveRecord);
    k.w32(record + 4 * state, k.r32(scratch));
    k.w8(record + render_records::save::kRenderFlag + state, 1);
}

// A stage's or sampler's state set if changed, into a scratch word of the
// caller's frame.
template <class S>
void unit_if_changed(Ctx<S>& k, u32 scratch, u32 get, u32 set, u32 unit, u32 type, u32 value) {
    render::device(k, get, unit, type, scratch);
    if (k.r32(scratch) != value) render::device(k, set, unit, type, value);
}

// Each object a word names given back and the word cleared; a word of 0
// is left.
template <class S>
void release_words(Ctx<S>& k, const u32 (&words)[4]) {
    for (const u32 word : words) {
        const u32 object = k.r32(word);
        if (object == 0) continue;
        render::com(k, object, render::kRelease);
        k.w32(word, 0);
    }
}

template <class S>
void put_vector(Ctx<S>& k, u32 at, float x, float y, float z, float w) {
    k.wf(at, x);
    k.wf(at + 4, y);
    k.wf(at + 8, z);
    k.wf(at + 12, w);
}
}  // namespace glow

// 0x414C00: the four glow textures, when the settings ask for them. A
// failed creation is not noticed.
template <class S>
void F_414c00(Ctx<S>& k) {
    using namespace glow;
    if (k.r8(kSwitch) == 0) return;
    for (const u32 word : kTextures)
        k.external_pops(render::kCreateTexture, k.r32(render::kDevice), kWidth, kHeight, 1u, kRenderTarget, kArgb,
                        0u, word);
}

// 0x414C80: the four glow textures given back and their words cleared.
template <class S>
void F_414c80(Ctx<S>& k) {
    using namespace glow;
    if (k.r8(kSwitch) == 0) return;
    release_words(k, kTextures);
}

// 0x414CE0: textures, the four pixel shaders, and the composite quad
// scaled to the screen (in place: each run scales it again).
template <class S>
void F_414ce0(Ctx<S>& k) {
    using namespace glow;
    using velora::driving::X87;
    if (k.r8(kSwitch) == 0) return;
    k.template call<0x414C00>();
    for (u32 i = 0; i < 4; ++i) render::device(k, render::kCreatePixelShader, kShaderCode[i], kShaders[i]);
    for (u32 v = 0; v < 4; ++v) {
        const u32 at = kCompositeQuad + kQuadVertex * v;
        k.wf(at, (X87(k.rf(at)) * X87(k.rf(kScaleX))).stored());
        if (v == 0) k.w32(kQuadFitted, 1);
        k.wf(at + 4, (X87(k.rf(at + 4)) * X87(k.rf(kScaleY))).stored());
    }
}

// 0x414DF0: textures (behind the settings' switch) and shaders (whatever
// it holds) given back.
template <class S>
void F_414df0(Ctx<S>& k) {
    using namespace glow;
    k.template call<0x414C80>();
    release_words(k, kShaders);
}

// 0x414E50: the finished frame, scaled to 640 x 480, into the glow source
// texture, which becomes the latest glow image.
template <class S>
u32 F_414e50(Ctx<S>& k) {
    using namespace glow;
    if (!open(k)) return k.c.eax;
    kit::Locals local(k.c, 8);
    const u32 back = local.at(0), level = local.at(4);
    render::com(k, k.r32(kSource), render::kGetSurfaceLevel, 0u, level);
    render::device(k, kGetBackBuffer, 0u, 0u, 0u, back);
    render::device(k, kStretchRect, k.r32(back), 0u, k.r32(level), 0u, kLinear);
    if (k.r32(back) != 0) render::com(k, k.r32(back), render::kRelease);
    k.w32(back, 0);
    if (k.r32(level) != 0) render::com(k, k.r32(level), render::kRelease);
    const u32 source = k.r32(kSource);
    k.w32(kLatest, source);
    return source;
}

// 0x4152E0: the bright pass: the captured frame through the bright shader
// into the bright texture, copied into blur texture 0.
template <class S>
u32 F_4152e0(Ctx<S>& k) {
    using namespace glow;
    using velora::driving::X87;
    kit::Locals b(k.c, 104);
    const u32 bright = b.at(0), scratch = b.at(4), blur = b.at(8), unit = b.at(12);
    const u32 c0 = b.at(24), c1 = b.at(40), c2 = b.at(56), c6 = b.at(72), c7 = b.at(88);
    const float k2 = k.rf(kK2), k3 = k.rf(kK3), k4 = k.rf(kK4);
    const X87 scale = X87(k.rf(kDirectionScale)) * X87(k.rf(kK1));
    float d[3];
    for (u32 i = 0; i < 3; ++i) d[i] = k.rf(kDirection + 4 * i);
    const auto shifted = [&](float x) { return (X87(x) * scale + X87(k2)).stored(); };
    put_vector(k, c0, shifted(d[0]), shifted(d[1]), shifted(d[2]), 1.0f);
    put_vector(k, c6, 0.0f, 0.0f, 0.0f, 0.0f);
    put_vector(k, c7, 1.0f, 1.0f, 1.0f, 0.5f);
    for (u32 i = 0; i < 3; ++i) k.wf(unit + 4 * i, d[i]);
    k.external_pops(kNormalize, unit, unit);
    const auto lifted = [&](u32 at) { return ((X87(k.rf(at)) + X87(k3)) * X87(k2)).stored(); };
    put_vector(k, c1, lifted(unit), lifted(unit + 4), lifted(unit + 8), 1.0f);
    const X87 intensity(k.rf(kIntensity));
    const auto lit = [&](u32 at) { return ((X87(k.rf(at)) * intensity) * X87(k4)).stored(); };
    put_vector(k, c2, lit(kColour), lit(kColour + 4), lit(kColour + 8), 0.0f);

    render::com(k, k.r32(kBright), render::kGetSurfaceLevel, 0u, bright);
    k.template call<0x406A70>(k.r32(bright), 0u);
    for (const u32 state : {kAlphaBlend, kAlphaTest}) {
        render::device(k, render::kGetRenderState, state, scratch);
        const u32 was = k.r32(scratch);
        if (was != 0) render::device(k, render::kSetRenderState, state, 0u);
        const u32 record = k.r32(render::kSaveRecord);
        k.w32(record + 4 * state, was);
        k.w8(record + render_records::save::kRenderFlag + state, 1);
    }
    render::device(k, render::kSetTexture, 0u, k.r32(kSource));
    render::device(k, kSetFvf, kFvfTex1);
    render::device(k, render::kSetPixelShader, k.r32(kBrightShader));
    const u32 constants[5][2] = {{0, c0}, {1, c1}, {2, c2}, {6, c6}, {7, c7}};
    for (const auto& c : constants) render::device(k, render::kSetPixelConstants, c[0], c[1], 1u);
    render::device(k, kDrawUp, kStrip, 2u, kBrightQuad, kBrightVertex);
    render::device(k, render::kSetPixelShader, 0u);
    render::device(k, render::kSetTexture, 0u, 0u);
    k.template call<0x406870>(kit::Esi{kAlphaTest});
    k.template call<0x406870>(kit::Esi{kAlphaBlend});
    k.template call<0x406AF0>();
    render::com(k, k.r32(kBlur0), render::kGetSurfaceLevel, 0u, blur);
    render::device(k, kStretchRect, k.r32(bright), 0u, k.r32(blur), 0u, kNoFilter);
    render::com(k, k.r32(blur), render::kRelease);
    render::com(k, k.r32(bright), render::kRelease);
    const u32 image = k.r32(kBright);
    k.w32(kLatest, image);
    return image;
}

// 0x415630: the blur passes. Pass 1 replaces blur texture 1 with four taps
// of blur texture 0; each later pass reads the other texture, spreads the
// taps further and adds onto F/255 of what its target held.
template <class S>
u32 F_415630(Ctx<S>& k) {
    using namespace glow;
    using velora::driving::X87;
    kit::Locals f(k.c, 280);  // the frame above the four saved registers
    const u32 spread = f.at(0), scratch = f.at(4), counter = f.at(8), target = f.at(12), depth = f.at(16);
    const u32 surfaces = f.at(20), index_scratch = f.at(28), quad = f.at(32), quarter = f.at(240);
    const u32 viewport = f.at(256);

    render::device(k, render::kGetRenderTarget, 0u, target);
    render::device(k, render::kGetDepthStencil, depth);
    render::device(k, render::kGetViewport, viewport);
    render::com(k, k.r32(kBlur0), render::kGetSurfaceLevel, 0u, surfaces);
    render::com(k, k.r32(kBlur1), render::kGetSurfaceLevel, 0u, surfaces + 4);
    k.template call<0x449A60>(quad, kBlurQuad, 4 * kQuadVertex);

    const u32 blend[5][2] = {{kAlphaBlend, 1}, {kBlendOp, 1}, {kSrcBlend, 2}, {kDestBlend, 14}, {kBlendFactor, 0}};
    for (const auto& b : blend) save_and_set(k, spread, b[0], b[1]);
    for (u32 s = 0; s < 4; ++s) {
        unit_if_changed(k, counter, render::kGetSamplerState, render::kSetSamplerState, s, 1u, 3u);
        unit_if_changed(k, spread, render::kGetSamplerState, render::kSetSamplerState, s, 2u, 3u);
        unit_if_changed(k, index_scratch, render::kGetStageState, render::kSetStageState, s, 11u, s);
        unit_if_changed(k, scratch, render::kGetStageState, render::kSetStageState, s, 24u, 0u);
    }
    render::device(k, kSetFvf, kFvfTex4);
    render::device(k, render::kSetPixelShader, k.r32(kBlurShader));

    const float width = k.rf(kScreenWidth);
    k.wf(spread, (X87(k.rf(kSpread)) / X87(width)).stored());
    k.w32(counter, 1);
    const i32 passes = static_cast<i32>(k.r32(kPasses));
    u32 result = 0;
    if (passes > 1) {
        k.fld((X87(k.rf(kFeedback)) * X87(k.rf(kColourScale))).value);
        const u32 grey = k.template call_fpu<0x582194>() & 0xFF;
        const u32 feedback = grey * 0x010101u;
        u32 source = 0;
        while (static_cast<i32>(k.r32(counter)) < passes) {
            for (u32 stage = 0; stage < 4; ++stage)
                render::device(k, render::kSetTexture, stage, k.r32(kBlur0 + 4 * source));
            const u32 destination = source ^ 1;
            render::device(k, render::kSetRenderTarget, 0u, k.r32(surfaces + 4 * destination));
            render::device(k, render::kSetDepthStencil, 0u);
            for (u32 i = 0; i < 4; ++i) k.w32(quarter + 4 * i, kQuarter);
            render::device(k, render::kSetPixelConstants, 7u, quarter, 1u);
            const X87 d(k.rf(spread));
            static constexpr int kSigns[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (u32 v = 0; v < 4; ++v)
                for (u32 tap = 0; tap < 4; ++tap)
                    for (u32 axis = 0; axis < 2; ++axis) {
                        const u32 at = quad + kQuadVertex * v + 20 + 8 * tap + 4 * axis;
                        const X87 was(k.rf(at));
                        k.wf(at, (kSigns[tap][axis] < 0 ? was - d : was + d).stored());
                    }
            render::device(k, kDrawUp, kStrip, 2u, quad, kQuadVertex);
            k.wf(spread, (d + X87(k.rf(kSpreadStep)) / X87(width)).stored());
            set_if_changed(k, scratch, kBlendFactor, feedback);
            k.w32(counter, k.r32(counter) + 1);
            source = destination;
            result = destination;
        }
    }
    render::device(k, render::kSetPixelShader, 0u);
    for (u32 stage = 0; stage < 4; ++stage) render::device(k, render::kSetTexture, stage, 0u);
    for (const auto& b : blend) render::restore_render_state(k, scratch, b[0]);
    render::device(k, render::kSetRenderTarget, 0u, k.r32(target));
    render::device(k, render::kSetDepthStencil, k.r32(depth));
    render::device(k, render::kSetViewport, viewport);
    for (const u32 at : {target, depth, surfaces, surfaces + 4}) render::com(k, k.r32(at), render::kRelease);
    const u32 image = k.r32(kBlur0 + 4 * result);
    k.w32(kLatest, image);
    return image;
}

// 0x415ED0: the latest glow image laid over the render target with the
// glow's blend factors (table indices unchecked), colour only.
template <class S>
void F_415ed0(Ctx<S>& k) {
    using namespace glow;
    const render::Scratch s(k);
    save_and_set(k, s.at(), kColourWrite, 7u);
    save_and_set(k, s.at(), kAlphaBlend, 1u);
    save_and_set(k, s.at(), kBlendOp, 1u);
    save_and_set(k, s.at(), kSrcBlend, k.r32(kBlendTable + 4 * k.r32(kSourceBlend)));
    save_and_set(k, s.at(), kDestBlend, k.r32(kBlendTable + 4 * k.r32(kDestinationBlend)));
    render::device(k, render::kSetTexture, 0u, k.r32(kLatest));
    render::device(k, kSetFvf, kFvfTex4);
    render::device(k, render::kSetPixelShader, k.r32(kCompositeShader));
    render::device(k, kDrawUp, kStrip, 2u, kCompositeQuad, kQuadVertex);
    render::device(k, render::kSetPixelShader, 0u);
    render::device(k, render::kSetTexture, 0u, 0u);
    for (const u32 state : {kColourWrite, kAlphaBlend, kBlendOp, kSrcBlend, kDestBlend})
        k.template call<0x406870>(kit::Esi{state});
}

// 0x414F00: the glow of a frame: one fixed image-drawing state, the three
// stages, then the scene's state back.
template <class S>
void F_414f00(Ctx<S>& k) {
    using namespace glow;
    const render::Scratch s(k);
    if (!open(k)) return;
    k.external(kParticleSave);
    static constexpr u32 kSamplers[5][2] = {{5, 2}, {6, 2}, {7, 0}, {1, 3}, {2, 3}};
    static constexpr u32 kStages[6][2] = {{11, 0}, {24, 0}, {1, 4}, {2, 0}, {3, 2}, {4, 1}};
    for (const auto& t : kSamplers) k.template call<0x406930>(kit::Eax{0}, kit::Esi{t[0]}, kit::Ebx{t[1]});
    for (const auto& t : kStages) k.template call<0x4068D0>(kit::Eax{0}, kit::Esi{t[0]}, kit::Ebx{t[1]});
    static constexpr u32 kStates[11][2] = {{kAlphaBlend, 1}, {kAlphaTest, 0}, {kBlendOp, 1}, {kSrcBlend, 2},
                                           {kDestBlend, 2},  {kZEnable, 0},   {kZWrite, 0},  {kCull, 1},
                                           {kColourWrite, 15}, {kLighting, 0}, {kFog, 0}};
    for (const auto& t : kStates) set_if_changed(k, s.at(), t[0], t[1]);
    k.template call<0x4152E0>();
    k.template call<0x415630>();
    k.template call<0x415ED0>();
    for (u32 stage = 0; stage < 4; ++stage) render::device(k, render::kSetTexture, stage, 0u);
    render::device(k, render::kSetPixelShader, 0u);
    set_if_changed(k, s.at(), kAlphaBlend, 1u);
    set_if_changed(k, s.at(), kLighting, 1u);
    for (const auto& t : kStages) k.template call<0x406990>(kit::Ebx{0}, kit::Edi{t[0]});
    for (const auto& t : kSamplers) k.template call<0x406A00>(kit::Ebx{0}, kit::Edi{t[0]});
    k.external(kParticleRestore);
    k.external(render::kResetStates);
}

}  // namespace vlrx86::body
