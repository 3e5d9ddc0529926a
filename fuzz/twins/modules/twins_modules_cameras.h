// The race camera's view and projection steps laid once for both twins: one
// camera record, one matrix stack and one blend state from the input. The
// translation runs over the guest record, the guest stack (its record at
// 0x89B564 and the arena the record points into) and the blend words its
// weight routine reads; the native body over a view of the same record
// bytes, a stack whose arena is the guest arena's own bytes and whose
// offset and depth are read from the guest record (and written back after,
// as the bridge mirrors them), and the blend the scene renderer hands it
// from the same words. Both then leave what a caller reads: the record's
// and the stack's bytes, the device's calls and the renderer's words (the
// target gathers those).
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "bridge/pc_matrix_stack.h"
#include "bridge/pc_race_memory.h"
#include "support/render_image_constants.h"
#include "support/translated_fixture.h"
#include "vehicle/camera.h"
#include "vehicle/course_surface.h"

namespace velora::test::modules_cameras {

using u32 = std::uint32_t;
using platform::PcRaceMemory;

// The camera record and the word the view step finds it through.
inline constexpr u32 kRecord = 0x0C600000, kRecordBlock = 0x400, kRecordBytes = 948;
inline constexpr u32 kRecordWord = 0x79F574, kRecordWordBlock = 0x79F570;
// The screen's width and height.
inline constexpr u32 kScreenBlock = 0x740C80, kWidth = 0x740C8C, kHeight = 0x740C90;
// The stack: its record (current, depth, limit) and the arena of 64-byte slots.
inline constexpr u32 kStackRecord = driving::kMatrixStackRecordGuest, kStackRecordBlock = 0x89B560;
inline constexpr u32 kArena = driving::kMatrixArenaGuest, kArenaSlots = 24, kArenaBytes = 64 * kArenaSlots;
// The blend's words: the camera override, the scene slot's state byte, the
// automatic scene's work and its state word, and the frame's weight.
inline constexpr u32 kOverrideBlock = 0x82E7C0, kOverride = 0x82E7D8;
inline constexpr u32 kModeBitsBlock = 0x79FB40, kModeBits = 0x79FB4E;
inline constexpr u32 kSceneWorkBlock = 0x799CA0, kSceneWork = 0x0C680000, kSceneState = 28;
inline constexpr u32 kWeightBlock = 0x634B30, kWeight = 0x634B34;

struct GuestBlock {
    u32 at, size;
};
// The blocks both twins write or read and a caller reads after.
inline constexpr GuestBlock kCompared[] = {{kRecord, kRecordBlock},         {kRecordWordBlock, 0x10},
                                           {kScreenBlock, 0x20},            {kStackRecordBlock, 0x10},
                                           {kArena, kArenaBytes},           {kOverrideBlock, 0x40},
                                           {kModeBitsBlock, 0x20},          {kSceneWorkBlock, 0x10},
                                           {kSceneWork, 0x40},              {kWeightBlock, 0x10}};

inline u32 bits(float v) { return std::bit_cast<u32>(v); }

inline void demo_constants(std::vector<u32>& consts);

// The game image's constants the steps read: the render core's, and besides
// them the half and the epsilon at 0x6281E8 / 0x6281F0 and the demo camera's.
inline void camera_image(TranslatedFixture& f) {
    std::vector<u32> consts = velora::test_support::render_image_constants();
    const auto at = [&](u32 a) -> u32& { return consts[(a - 0x628000) / 4]; };
    at(0x6281E8) = bits(0.5f);
    at(0x6281F0) = bits(1.1920929e-7f);
    demo_constants(consts);
    f.image32(0x628000, consts);
    f.image32(0x5A29D8, {bits(-3.14159274f), bits(6.28318548f)});
}

// A value of a hundredth between -range and range from the hash's bits.
inline float spread(u32& h, u32 salt, int range) {
    h = h * 1664525u + 1013904223u + salt;
    return static_cast<float>(static_cast<int>((h >> 8) % static_cast<u32>(2 * range * 100 + 1)) - range * 100) / 100.0f;
}

// The record as a race leaves it, from the input's words: every word a
// value the hash spreads (matrices and points alike), then the lens a race
// takes (word 0 bit 3: the input's own bits for the base field of view and
// the planes); word 0 bit 2 sets the previous frame's angles and points a
// step from this frame's, so that the view smooths rather than jumps.
// Word 0's bits 4 to 8 give the stack's depth (from 23 on at or past its
// last slot); word 1's top bits the blend (the override, the automatic
// scene in its state 3, its state byte).
inline void lay_guest(PcRaceMemory& m, const u32 (&w)[8]) {
    u32 h = w[1] * 0x9E3779B1u ^ w[2];
    for (u32 i = 0; i < kRecordBytes / 4; ++i) m.putf(kRecord + 4 * i, spread(h, w[3 + i % 5], 60));
    const bool own_lens = (w[0] & 8) != 0;
    m.putf(kRecord + 0xAC, own_lens ? std::bit_cast<float>(w[5]) : 0.6f + static_cast<float>(w[5] & 0xFF) / 256.0f);
    m.putf(kRecord + 0xB8, 4.0f / 3.0f + static_cast<float>(static_cast<std::int8_t>(w[6])) / 512.0f);
    m.putf(kRecord + 0xBC, own_lens ? std::bit_cast<float>(w[6]) : 0.1f + static_cast<float>(w[6] >> 8 & 0xFF) / 256.0f);
    m.putf(kRecord + 0xC0, 1000.0f + static_cast<float>(w[6] >> 16 & 0xFFF));
    m.putf(kRecord + 0xC4, static_cast<float>(static_cast<std::int8_t>(w[7])) / 1024.0f);
    m.putf(kRecord + 0xC8, static_cast<float>(static_cast<std::int8_t>(w[7] >> 8)) / 1024.0f);
    if ((w[0] & 4) != 0)
        for (const auto& [now, before] : {std::pair{0x128u, 0x384u}, std::pair{0x0F8u, 0x390u}, std::pair{0x104u, 0x39Cu}})
            for (u32 i = 0; i < 3; ++i)
                m.putf(kRecord + before + 4 * i, m.f32(kRecord + now + 4 * i) + spread(h, w[7], 3));
    m.put32(kRecordWord, kRecord);
    m.putf(kWidth, (w[0] & 1) != 0 ? static_cast<float>((w[0] >> 16 & 0x7FF) + 1) : 640.0f);
    m.putf(kHeight, (w[0] & 2) != 0 ? static_cast<float>((w[0] >> 27) * 40 + 1) : 480.0f);

    // The limit is the arena's; a depth at or past it is the stack pushed
    // past its last slot, the current matrix still the last.
    const u32 depth = w[0] >> 4 & 0x1F;
    m.put32(kStackRecord, kArena + 64 * std::min(depth, kArenaSlots - 1));
    m.put32(kStackRecord + 4, depth);
    m.put32(kStackRecord + 8, kArenaSlots);
    for (u32 i = 0; i < kArenaBytes / 4; ++i) m.putf(kArena + 4 * i, i % 5 == 0 ? 1.0f : spread(h, w[4], 2));

    m.put32(kOverride, (w[1] & 0x80000000u) != 0 ? (w[1] & 0xFF) | 1 : 0);
    m.put8(kModeBits, static_cast<std::uint8_t>(w[1] >> 24 & 0x7F));
    m.put32(kSceneWorkBlock, kSceneWork);
    m.put32(kSceneWork + kSceneState, (w[1] & 0x40000000u) != 0 ? 3 : w[1] >> 16 & 0xF);
    m.putf(kWeight, (w[2] & 1) != 0 ? 1.0f : static_cast<float>(w[2] >> 8 & 0x3FF) / 1023.0f);
}

// The blend the scene renderer hands the native steps from the same words:
// the override, the scene slot's state byte, the automatic scene's state
// word while it runs, and the frame's weight.
inline driving::PcCameraBlend blend_of(const PcRaceMemory& m) {
    driving::PcCameraBlend blend;
    blend.fixed = m.u32(kOverride);
    blend.state = m.u8(kModeBits);
    blend.mode = (blend.state & 3) == 2 ? m.u32(m.u32(kSceneWorkBlock) + kSceneState) : 0;
    blend.weight = m.f32(kWeight);
    return blend;
}

inline driving::PcCameraScreen screen_of(const PcRaceMemory& m) { return {m.f32(kWidth), m.f32(kHeight)}; }

// The native stack over the guest arena's bytes, at the guest record's
// current slot and depth; its limit the record's.
inline driving::PcMatrixStack stack_of(PcRaceMemory& m) {
    driving::PcMatrixStack stack{m.at(kArena, kArenaBytes, true), kArenaBytes, 0, 0, 0};
    driving::read_matrix_stack_record(stack, driving::Bytes(m.at(kStackRecord, 12, true), 12));
    stack.limit = static_cast<std::int32_t>(m.u32(kStackRecord + 8));
    return stack;
}
inline void put_stack(PcRaceMemory& m, const driving::PcMatrixStack& stack) {
    driving::write_matrix_stack_record(stack, driving::Bytes(m.at(kStackRecord, 12, true), 12));
}

inline driving::Bytes record_view(PcRaceMemory& m) {
    return driving::Bytes(m.at(kRecord, kRecordBytes, true), kRecordBytes);
}

// The eye and look-at step's car work, its preset and mode tables (the
// views by mode and model, the drivers' of mode 1, the presets by mode: one
// block), and the course's lane words, none loaded: the ground under the
// eye is the height of no road both ways.
inline constexpr u32 kCar = 0x0C6A0000, kCarBytes = 0x1100;
inline constexpr u32 kViews = 0x813750, kDrivers = 0x818BB0, kPresets = 0x818FE8;
inline constexpr u32 kTablesBytes = 21600 + 1080 + 1612;
inline constexpr GuestBlock kEyeLookBlocks[] = {{kCar, kCarBytes}, {kViews, kTablesBytes}, {0x780100, 0x160},
                                               {0x7D2D00, 0x600}};

// The course constants the ground query reads.
inline void course_image(TranslatedFixture& f) {
    std::vector<u32> words(0x10, 0);
    words[0] = bits(3072.0f);
    words[(0x59943C - 0x599420) / 4] = bits(3.4028235e38f);
    words[(0x599440 - 0x599420) / 4] = 0xBDCCCCCDu;  // the height of no road
    f.image32(0x599420, words);
    f.image32(0x5A91BC, {bits(0.033333335f)});
}

// Word 0's bits 11 to 15 the mode (0 to 29, 30 and 31 the presets past
// them), bits 16 to 18 the blend's frames left (+828); word 1's byte 3 the
// car's model (0 to 29); word 2's top byte the blend's total; the car's and
// tables' words the hash spreads (the tables' pitch scales and limits
// within a turn), the car's pitch sample and bank from word 7.
inline u32 eye_look_preset(const u32 (&w)[8]) { return kPresets + 52 * ((w[0] >> 11 & 0x1F) % 31); }
inline u32 eye_look_total(const u32 (&w)[8]) { return (w[2] >> 24) % 61; }
inline void lay_eye_look(PcRaceMemory& m, const u32 (&w)[8]) {
    u32 h = w[3] ^ w[4] * 0x85EBCA6Bu;
    for (u32 i = 0; i < kCarBytes / 4; ++i) m.putf(kCar + 4 * i, spread(h, w[5], 40));
    for (u32 i = 0; i < kTablesBytes / 4; ++i) m.putf(kViews + 4 * i, spread(h, w[6], 20));
    for (u32 e = 0; e < 600; ++e) {
        m.putf(kViews + 36 * e + 24, 1.0f + static_cast<float>(e % 5) / 100.0f);
        m.putf(kViews + 36 * e + 28, 60.0f);
        m.putf(kViews + 36 * e + 32, -60.0f);
    }
    for (u32 mode = 0; mode < 31; ++mode) m.put32(kPresets + 52 * mode + 48, (w[4] >> mode) & 1);
    const u32 mode = (w[0] >> 11 & 0x1F) % 31;
    m.put8(kRecord + 842, static_cast<std::uint8_t>(mode));
    m.put16(kRecord + 828, static_cast<std::uint16_t>(w[0] >> 16 & 7));
    m.put32(kRecord + 848, w[4] >> 31);
    m.put8(kCar + 17, static_cast<std::uint8_t>((w[1] >> 24) % 30));
    m.put16(kCar + 508, static_cast<std::uint16_t>(w[7]));
    m.put16(kCar + 512, static_cast<std::uint16_t>(w[7] >> 16));
    for (u32 i = 0; i < 30; ++i) m.put16(kRecord + 0x300 + 2 * i, static_cast<std::uint16_t>((w[7] >> (i % 16)) & 0x3FF));
}

// The demo camera's scene record (68 bytes, its kind at +4: 0 a fixed
// point, 1 a preset on the car, or none at all), the player's car word and
// the course's anchor matrices of a fixed point.
inline constexpr u32 kScene = 0x0C6C0000, kSceneBytes = 0x100, kPlayerCarWord = 0x799D18, kPlayerCarBlock = 0x799D00;
inline constexpr GuestBlock kDemoBlocks[] = {{kScene, kSceneBytes}, {kPlayerCarBlock, 0x40}};

// The demo's image constants besides the camera's (already in the block
// at 0x628000): the tenth, the shake's 4.5, the random unit, the zero of
// the near plane's test and its fallbacks.
inline void demo_image(TranslatedFixture& f) {
    f.image32(0x619A30, {0, bits(0.0f), 0, 0});
    f.image32(0x5B0058, {bits(0.25f), 0, 0, 0, bits(3.0f)});
}
inline void demo_constants(std::vector<u32>& consts) {
    const auto at = [&](u32 a) -> u32& { return consts[(a - 0x628000) / 4]; };
    at(0x62813C) = bits(0.1f);
    at(0x62814C) = bits(4.5f);
    at(0x628150) = bits(0.0f);
    at(0x628154) = bits(1.0f / 32768);
    at(0x6281C0) = bits(0.5f);
    at(0x62827C) = bits(1.0f / 1024);
    at(0x628120) = bits(-0.25f);
    at(0x6280E4) = bits(2.0f);
}

// What the demo's callees outside the sets read besides the record and the
// car: the race flag and mode word of the view timers, the input bits and
// block of the view switch (from word 5), and the random seed (word 6).
struct DemoInputs {
    u32 watch = 0, hold = 0, input_bits = 0, seed = 0;
    std::uint8_t block = 0;
};
inline DemoInputs demo_inputs(const u32 (&w)[8]) {
    DemoInputs d;
    d.watch = w[5] & 1;
    d.hold = w[5] >> 1 & 3;
    d.input_bits = w[5] >> 8 & 0xFFFF;
    d.block = static_cast<std::uint8_t>(w[5] >> 24 & 1);
    d.seed = w[6];
    return d;
}
// Word 1's low two bits: no record, a fixed point or a preset on the car
// (3: another kind, bits 8 to 10); the record's words the hash spreads,
// its preset byte (+48) 1 to 31, its lane word the car's (+0x5C: 0 or 1).
inline u32 lay_demo(PcRaceMemory& m, const u32 (&w)[8]) {
    u32 h = w[7] * 0x27D4EB2Fu ^ w[3];
    for (u32 i = 0; i < kSceneBytes / 4; ++i) m.putf(kScene + 4 * i, spread(h, w[4], 30));
    const u32 kind = w[1] & 3;
    m.put32(kScene + 4, kind == 2 ? 1 : kind == 1 ? 0 : w[1] >> 8 & 7);
    m.put8(kScene + 48, static_cast<std::uint8_t>(1 + (w[1] >> 16 & 0xFF) % 31));
    // Bit 7 a near plane of 0.0 and bit 11 of -0.0, where the fallback
    // takes over.
    if ((w[1] & 0x80) != 0) m.put32(kScene + 64, (w[1] & 0x800) != 0 ? 0x80000000u : 0);
    m.putf(kScene + 36, 60.0f), m.putf(kScene + 40, 20.0f);
    m.putf(kScene + 44, static_cast<float>(w[1] >> 24 & 0x3F));
    // Bit 12 a fixed point that does not shake (+32 of 0.0, no draw of the
    // seed), bit 13 a zoom reaching past any distance of the course.
    if ((w[1] & 0x1000) != 0) m.putf(kScene + 32, 0.0f);
    if ((w[1] & 0x2000) != 0) m.putf(kScene + 44, 3.0e38f);
    // Bit 15 a record that shakes by 2 and whose near plane is 0.5.
    if ((w[1] & 0x8000) != 0) m.putf(kScene + 32, 2.0f), m.putf(kScene + 64, 0.5f);
    // Bit 14 the course's two anchor matrices as a loaded course holds them
    // (its identity moved by a point of the hash); else as the clear leaves
    // them, all zero, where a fixed point's anchor is no number.
    if ((w[1] & 0x4000) != 0)
        for (const u32 anchor : {0x7D2DA0u, 0x7D3190u})
            for (u32 i = 0; i < 16; ++i)
                m.putf(anchor + 4 * i, i >= 12 && i < 15 ? spread(h, w[4], 30) : i % 5 == 0 ? 1.0f : 0.0f);
    m.put32(kPlayerCarWord, kCar);
    m.put32(kCar + 0x5C, w[1] >> 4 & 1);
    m.put16(kRecord + 0x340, static_cast<std::uint16_t>(w[1] >> 5 & 3));
    return kind == 0 ? 0 : kScene;
}

// The ground under a point as the runtime's course query answers it: the
// plane heights of the course world's lanes, none loaded here.
struct NoLanes {
    driving::PcMatrixStack* stack = nullptr;
    static void query(void* user, driving::CourseProbe& probe) {
        NoLanes& self = *static_cast<NoLanes*>(user);
        const driving::CourseWorldTables tables{};
        driving::EasyLctPredictionState prediction;
        driving::CourseWorldQuery course{tables, *self.stack, prediction};
        driving::get_y_position_prog(course, driving::kRoadModePlane, probe, nullptr, nullptr, nullptr);
    }
};

// The device's transform state of each camera slot, as the scene renderer
// hands the slots to the device.
inline constexpr std::array<u32, 10> kSlotStates = {2, 3, 16, 17, 18, 19, 256, 257, 258, 259};

}  // namespace velora::test::modules_cameras
