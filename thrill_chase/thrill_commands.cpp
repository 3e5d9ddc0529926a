// The quest's command entries and the set-up of a request as it starts:
// spawn tables, gates, escorts, banners, announcements, road frames, the
// traffic gate and the callback words; each request kind's check state.
#include <cstdint>

#include "thrill_chase/thrill_words.h"
#include "traffic/frame_blocks.h"
#include "traffic/traffic_frame.h"
#include "traffic/traffic_records.h"

namespace velora::platform::traffic_module {

namespace {

using u16 = std::uint16_t;
using s16 = std::int16_t;
namespace VLR_UNITY_ID {
using namespace thrill;

// Four frame records of 60 bytes each, in the order A, B, A2, B2. The fields used here are +0 a
// flag, +4 the position, +8 the point, +20 the angles and +44 the model.
constexpr u32 kFrameAAt = 0x7F8C80, kFrameBAt = 0x7F8CBC, kFrameA2At = 0x7F8CF8, kFrameB2At = 0x7F8D34;
constexpr u32 kModelsA = 0x64A9E8, kModelsB = 0x64AA00, kModelSet = 0x7D2698;
constexpr u32 kRaise = 0x6280C0;
constexpr u32 kOverride = 0x7F23E0;

// The announcement of a request kind (0: none).
u32 announcement(u32 kind, u32 first) {
    // Only kinds 8 and 23 look at first; for the others the kind alone picks the voice. The caller
    // takes 0 as silence.
    switch (kind) {
    case 0: return 229;
    case 2: return 231;
    case 6: return 230;
    case 7: case 24: return 233;
    case 8: case 23: return first == 1 ? 235 : 234;
    case 9: return 222;
    case 11: return 221;
    case 14: return 226;
    case 15: return 224;
    case 16: case 25: return 227;
    case 19: return 225;
    case 20: return 228;
    case 22: return 223;
    default: return 0;
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace

// Carries out one command entry of the image. The code is the signed word at +2 and its arguments
// are the words at +4, +6 and +8, whose meaning changes with the code.
void T::quest_command(u32 entry) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    const auto word = [&](u32 k) {
        // Sign extension keeps negative arguments intact: 0xFFFF in the entry becomes 0xFFFFFFFF,
        // not 65535.
        return static_cast<u32>(static_cast<std::int32_t>(static_cast<s16>(image_u16(entry + k))));
    };
    const s16 code = static_cast<s16>(image_u16(entry + 2));
    const u32 index = word(4), first = word(6), second = word(8);
    switch (code) {
    case -19: m.put8(0x7F8A64, static_cast<std::uint8_t>(index)); break;
    case -18: escort_speed_45b520(); break;
    case -17: escort_land_45d830(); break;
    case -16:
        m.put32(kModeCallback, 0);
        m.put32(kDisplayCallback, 0);
        break;
    // The arguments go in reverse: the word at +4 is the request kind, +6 the start and +8 the
    // end.
    case -15: setup_462e20(second, first, index); break;
    case -14: spawn_table_45d710(index); break;
    case -13: gates_close_45c880(index); break;
    case -12: escorts_45b5b0(index, first); break;
    case -11: gates_place_4611d0(index, first); break;
    case -10: gates_open_461080(index); break;
    case -6:
        if (const u32 voice = announcement(index, first)) voice_45bd30(voice, 10);
        break;
    // Sets up the two main frames at positions index and first, then a second frame for each whose
    // position also has a road by the lookup below.
    case -5: {
        const u32 piece = call(0x450380, {8});
        const u32 course = call(kCourseNumber, {piece});
        const u32 set = m.u32(kModelSet);
        m.put32(kFrameAAt + 44, image_u32(kModelsA + 4 * set));
        m.put16(kFrameAAt + 4, static_cast<u16>(index));
        m.put32(kFrameBAt + 44, image_u32(kModelsB + 4 * set));
        m.put16(kFrameBAt + 4, static_cast<u16>(first));
        m.put32(kFrameA, kFrameAAt);
        m.put32(kFrameB, kFrameBAt);
        road_frame_45b000(kFrameAAt, 0xFFFFFFFFu);
        road_frame_45b000(kFrameBAt, 0xFFFFFFFFu);
        // The second pointers are cleared before the loop, so a frame without such a road leaves
        // its pointer at 0 rather than at an earlier request's record.
        m.put32(kFrameA2, 0);
        m.put32(kFrameB2, 0);
        const struct { u32 frame, second, models, pointer; } pairs[2] = {
            {kFrameAAt, kFrameA2At, kModelsA, kFrameA2}, {kFrameBAt, kFrameB2At, kModelsB, kFrameB2}};
        for (const auto& p : pairs) {
            const u16 at = m.u16(p.frame + 4);
            const u32 road = call(0x44DDC0, {course, at});
            // 0xFFFFFFFF means no road was found; the other frame is still tried.
            if (road == 0xFFFFFFFFu) continue;
            m.put32(p.second + 44, image_u32(p.models + 4 * set));
            m.put16(p.second + 4, at);
            m.put32(p.second, 1);
            m.put32(p.pointer, p.second);
            road_frame_45b000(p.second, road);
        }
        break;
    }
    // The two banner commands differ in the first argument and in which of the last two is
    // 0xFFFFFFFF: -4 gives the last one as 120, -3 the one before it as 30.
    case -4: banner_open_460970(1, index, 2, 0xFFFFFFFFu, 120); break;
    case -3: banner_open_460970(0, index, 2, 30, 0xFFFFFFFFu); break;
    case -2: m.put32(kTrafficGate, 1); break;
    case -1: m.put32(kTrafficGate, 0); break;
    default: break;  // -9, -8, -7 and codes below -19: consumed
    }
}

// Places a frame on the road: looks up the road at the position in frame +4, copies its point,
// raises it and derives the angles from the road's four corner points.
void T::road_frame_45b000(u32 frame, u32 road) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    ScratchBlock block(*this, 288);
    const u32 b = block.at;
    m.put16(b + 48 + 8, m.u16(frame + 4));
    call(0x43E570, {b + 184, b + 48, road});
    // The lookup writes its result at b + 184, so the point is at +8 of that and the four corners
    // at +36, +48, +60 and +72.
    for (u32 k = 0; k < 12; k += 4) m.put32(frame + 8 + k, m.u32(b + 192 + k));
    m.putf(frame + 12, m.f32(frame + 12) + image_f32(kRaise));
    // Working vectors in the block's unused head (+0..+47) and tail (+268..).
    const u32 m1 = b, m2 = b + 12, m3 = b + 24, m4 = b + 36;
    // Equal weights of one half give the midpoints of the four sides. Joining opposite midpoints
    // yields two directions that average out a twisted or uneven road piece.
    blend_40f180(m1, b + 220, b + 244, 0.5f, 0.5f);
    blend_40f180(m2, b + 232, b + 256, 0.5f, 0.5f);
    blend_40f180(m3, b + 220, b + 232, 0.5f, 0.5f);
    blend_40f180(m4, b + 244, b + 256, 0.5f, 0.5f);
    ScratchBlock rot(*this, 64);
    const u32 r = rot.at;
    // Three rows 16 bytes apart: one direction at +0, the other at +32 and their cross product
    // between them. Both directions are made unit length before the cross product is taken.
    sub_40efa0(r, m2, m1);
    unit_40eeb0(r);
    sub_40efa0(r + 32, m4, m3);
    unit_40eeb0(r + 32);
    cross_40eff0(r + 16, r + 32, r);
    euler_449640(frame + 20, r);
}

// Starts a request from its image entry: start, end, kind and two parameters, each a 16-bit word.
// Each kind fills its own state block, and the kinds handled share the score reset and the meter
// switch at the end.
void T::request_setup(u32 entry) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    const u16 start = image_u16(entry), end = image_u16(entry + 2);
    const u16 first = image_u16(entry + 6), second = image_u16(entry + 8);
    const u32 kind = image_u16(entry + 4);
    const u32 player = m.u32(rec::kPlayerWork);
    auto common = [&] {
        m.put32(0x7F1978, 0);
        m.put32(kScore, 0);
        m.put32(kPreviousScore, 0);
    };
    // Start and end lie side by side as 16-bit words, though each kind keeps the pair at its own
    // address.
    auto range = [&](u32 at) {
        m.put16(at, start);
        m.put16(at + 2, end);
    };
    // The sum of both pass counters as they stand when the request starts. They are not reset
    // here, so kinds 2 and 22 keep this count in two words.
    auto passed = [&] { return m.u32(kPassCounters[0]) + m.u32(kPassCounters[1]); };
    switch (kind) {
    case 0:
        m.put32(0x7F8A90, 1);
        for (u32 w = 0x7F8A94; w <= 0x7F8AA8; w += 4) m.put32(w, 0);
        range(0x7F8AB4);
        m.put32(0x7F8AB0, 0);
        m.put16(0x7F8AAC, 0);
        common();
        break;
    case 2: case 22:
        range(0x7F1C48);
        m.put16(0x7F1C50, first);
        m.put16(0x7F1C52, second);
        m.put32(0x7F2988, passed());
        m.put32(0x7F8B38, passed());
        common();
        m.put32(0x7F1C4C, 0);
        // Kind 22 is kind 2 with an altered copy of the appear record, in which 0x012C012C puts
        // 300 in both halves of each word written.
        if (kind == 22) appear_record_copy(call(0x4F0030, {player + 92, 0}), 0x012C012C);
        break;
    case 6:
        common();
        range(0x7F23BC);
        m.put32(0x7F23C0, 0);
        m.put32(0x7F8B3C, 0);
        break;
    case 7: case 24:
        common();
        range(0x7F1C88);
        m.put32(0x7F1C90, first);
        m.put8(0x7F1C8E, 0);
        m.put8(0x7F1C8F, 0);
        m.put16(0x7F1C8C, second);
        break;
    case 8: case 23:
        common();
        range(0x7F2530);
        m.put32(0x7F2538, first);
        m.put16(0x7F253C, 0xFFFF);
        m.put32(0x7F2540, 0);
        m.put32(0x7F2534, 0);
        break;
    case 9:
        common();
        range(0x7F23CC);
        m.put16(0x7F23D0, first);
        m.put16(0x7F23D4, second);
        m.put16(0x7F23D2, 0);
        m.put32(0x7F23D8, 0);
        appear_record_copy(call(0x4F0030, {player + 92, 0}), 0x01180118);
        break;
    case 11:
        common();
        range(0x7F1CB4);
        m.put16(0x7F1CB8, first);
        m.put16(0x7F1CBC, second);
        m.put16(0x7F1CBA, 0);
        m.put32(0x7F1CC0, 0);
        // The 32 records of 92 bytes are marked as holding no slot, so entries of an earlier
        // request are not taken for live ones.
        for (u32 k = 0; k < 32; ++k) m.put32(0x8037C8 + 92 * k, rec::kNoSlot);
        m.put32(0x804354, 0);
        m.put32(0x8037B4, 0);
        break;
    case 14: {
        range(0x7F8A4C);
        m.put16(0x7F8A48, 0);
        m.put16(0x7F8A4A, m.u16(player + kPosition));
        u16 count = 0;
        m.put16(0x7F8A54, 0);
        // Collects the running cars of slots 9 to 32 whose word at +804 is 6. Cars in slots 10 and
        // 14 give the list 10, 14 and a count of 2, and the three words below then get 3.
        for (u32 j = 9; j <= 32; ++j) {
            if ((m.u8(rec::kSlotFlags + j) & 3) != 2) continue;
            if (m.u32(m.u32(rec::work_of_slot(j)) + 804) != 6) continue;
            m.put32(0x7F89A8 + 4 * count, j);
            m.put16(0x7F8A54, ++count);
        }
        const u16 n = static_cast<u16>(count + 1);
        for (u32 w : {0x7F8A58u, 0x7F8A56u, 0x7F8A62u}) m.put16(w, n);
        m.put16(0x7F8A5A, 0);
        m.put16(0x7F8A60, m.u8(player + 810));
        m.put16(0x7F8A5C, 0);
        m.put16(0x7F8A5E, 0);
        escort_speed_45b520();
        common();
        break;
    }
    case 15:
        common();
        range(0x7F1C9C);
        m.put8(0x7F1CA1, 0);
        m.put8(0x7F1CA3, 0);
        // The number of matching objects already standing in the range is taken once, as the
        // request starts.
        m.put8(0x7F1CA2, count_45c8e0(start, end, 10));
        m.put8(0x7F1CA0, static_cast<std::uint8_t>(second));
        break;
    case 16: case 25:
        common();
        range(0x7F1C6C);
        m.put32(0x7F1C74, first);
        m.put8(0x7F1C71, 0);
        m.put8(0x7F1C70, static_cast<std::uint8_t>(second));
        break;
    case 17:
        common();
        range(0x7F8A78);
        m.put32(0x7F8A80, first);
        m.put8(0x7F8A7C, 0);
        // Keeps the player's three position words from the start of the request; setup_462e20 does
        // the same for its kind 17.
        for (u32 k = 0; k < 12; k += 4) m.put32(0x7F8A84 + k, m.u32(player + 20 + k));
        m.putf(0x7F8B44, 0.0f);
        break;
    case 18:
        common();
        range(0x7F8ACC);
        m.put16(0x7F8ACA, 0);
        m.put16(0x7F8AC8, 0);
        m.put8(0x7F8AD2, 0);
        m.put32(0x7F8AC4, 0);
        m.put32(0x7F8AC0, 0);
        break;
    case 19:
        common();
        // The parameters swap places: the entry's second is the target and its first the floor.
        setup_45d040(start, end, second, first);
        break;
    case 20:
        common();
        range(0x7F197C);
        m.put16(0x7F198C, 0);
        call(0x429780, {0x002C00E5, 0x7F1980, 0x7F1984});
        m.put16(0x7F1990, second);
        m.put16(0x7F198E, first);
        m.put32(0x7F1988, 0);
        // Clears the word at +2918 of running cars inside the range, both ends included. Cars with
        // bit 0 at +4 set are passed over, and the comparison is signed, unlike the counting in
        // count_45c8e0.
        for (u32 j = 9; j <= 31; ++j) {
            if ((m.u8(rec::kSlotFlags + j) & 3) != 2) continue;
            const u32 car = m.u32(rec::work_of_slot(j));
            if ((m.u8(car + 4) & 1) != 0) continue;
            const s16 p = m.i16(car + kPosition);
            if (p >= static_cast<s16>(start) && p <= static_cast<s16>(end)) m.put16(car + 2918, 0);
        }
        break;
    case 21:
        common();
        range(0x7F8A68);
        m.put8(0x7F8A6C, count_45c8e0(start, end, 5));
        m.put8(0x7F8A6E, 0);
        m.put8(0x7F8A6D, 0);
        break;
    default:
        // Leaves at once, so an unhandled kind does not switch the meter state on.
        return;  // 1, 3, 4, 5, 10, 12, 13 and kinds above 25: nothing
    }
    m.put32(kMeterState, 1);
}

// Selects a spawn table and resets its progress. The low six bits of n pick the table and bit 7
// asks for spawning at once: 0x83 is table 3, 2400 bytes in, spawned now. The whole of n is kept
// in kSpawnNumber.
void T::spawn_table_45d710(u32 n) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    const u32 table = (n & 0x3F) * 800 + (m.u32(rec::kCourseSet) == 1 ? kSpawnTables1 : kSpawnTables0);
    m.put32(kSpawnTable, table);
    m.put32(kSpawnNumber, n);
    m.put32(kSpawnCursor, 0);
    m.put32(kSpawned, 0);
    m.put32(kEscortSpeeds, 0);
    if ((n & 0x80) == 0) return;
    // A table has at most 100 entries of 8 bytes, the 800 bytes above. An end mark in either word
    // stops the walk, and so does a spawn that returns 0, leaving the rest unspawned.
    for (u32 k = 0; k < 100; ++k) {
        const u32 e = table + 8 * k;
        if ((image_u16(e + 4) & 0x8000) != 0 || (image_u16(e + 6) & 0x80) != 0) break;
        if (spawn_45d470(e) == 0) break;
    }
}

void T::traffic_gate_46e4a0(u32 value) { using namespace VLR_UNITY_ID; memory->put32(kTrafficGate, value); }

// The command's shorter set-up, for kinds 19 and 17 alone; others change nothing. Unlike
// request_setup it leaves score and meter state as they are, uses fixed parameters and installs
// the kind's callback.
void T::setup_462e20(u32 second, u32 first, u32 kind) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    if (kind == 19) {
        setup_45d040(static_cast<u16>(first), static_cast<u16>(second), 50, 40);
        m.put32(kModeCallback, kCallback19);
    } else if (kind == 17) {
        const u32 player = m.u32(rec::kPlayerWork);
        m.put16(0x7F8A7A, static_cast<u16>(second));
        m.put16(0x7F8A78, static_cast<u16>(first));
        m.put32(0x7F8A80, 14);
        m.put8(0x7F8A7C, 0);
        for (u32 k = 0; k < 12; k += 4) m.put32(0x7F8A84 + k, m.u32(player + 20 + k));
        m.putf(0x7F8B44, 0.0f);
        m.put32(kDisplayCallback, kDisplay17);
    }
}

// Shared by both ways of starting kind 19. The words at 0x7F8AF4 and 0x7F8AF8 start at -1 and 1,
// and the others not taken from parameters or the count start at zero.
void T::setup_45d040(u16 start, u16 end, u16 target, u16 floor) {
    const PcRaceMemory& m = *memory;
    m.put16(0x7F8AE0, target);
    m.put16(0x7F8AE2, 0);
    m.put32(0x7F8AF0, 0);
    m.put16(0x7F8AD8, start);
    m.put16(0x7F8ADA, end);
    m.put32(0x7F8AF4, 0xFFFFFFFFu);
    m.put32(0x7F8AF8, 1);
    m.put16(0x7F8ADE, floor);
    // The count passes through a signed byte before it is widened, so 200 would be stored as
    // 0xFFC8; up to 127 it is unchanged.
    m.put16(0x7F8ADC, static_cast<u16>(static_cast<s16>(static_cast<std::int8_t>(count_45c8e0(start, end, 18)))));
}

// Counts the running objects of one kind whose road section lies from start to end inclusive. It
// walks 250 slots, 32 to 281, so the byte cannot overflow.
u8 T::count_45c8e0(u32 start, u32 end, u32 kind) {
    const PcRaceMemory& m = *memory;
    const auto s = static_cast<std::int32_t>(start), e = static_cast<std::int32_t>(end);
    u8 count = 0;
    for (u32 i = 32; i < 282; ++i) {
        if ((m.u8(rec::kSlotFlags + i) & 3) != 2) continue;
        const u32 work = m.u32(rec::work_of_slot(i));
        if (m.u32(work + 92) != kind) continue;
        // Kind 18 is located by the point at +164 instead of +64. The section is compared as a
        // signed number, so a negative one falls outside a range built from 16-bit words.
        const auto p = static_cast<std::int32_t>(section_43f370(work + (kind == 18 ? 164 : 64)));
        if (s <= p && p <= e) ++count;
    }
    return count;
}

// Copies the 70-byte record, 17 words and a halfword, so that the changes below do not touch the
// source.
void T::appear_record_copy(u32 source, u32 value) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    for (u32 k = 0; k < 68; k += 4) m.put32(kOverride + k, m.u32(source + k));
    m.put16(kOverride + 68, m.u16(source + 68));
    // Three words and a halfword fill bytes +14 to +27 without a gap. Both halves of value must be
    // equal for the seven halfwords to match, as with 300 in 0x012C012C.
    for (u32 at : {0x7F23EEu, 0x7F23F2u, 0x7F23F6u}) m.put32(at, value);
    m.put16(0x7F23FA, static_cast<u16>(value));
    // The pointer is set last, when the copy is complete.
    m.put32(kSpeedOverride, kOverride);
}

}  // namespace velora::platform::traffic_module
