// What the quest sets up around a request: the row of kind-11 objects laid
// out between the road frames with its width ramp, the gate objects set
// between pairs of posts (and the forty hoops), the escort cars placed
// around the player with their speeds, and the request banner opened
// collapsed at its screen point.
#include <cstdint>

#include "bridge/checked_convert.h"
#include "bridge/d3dx_math.h"
#include "bridge/pc_matrix_stack.h"
#include "bridge/x87.h"
#include "thrill_chase/object_cases.h"
#include "thrill_chase/thrill_words.h"
#include "traffic/frame_blocks.h"
#include "traffic/traffic_frame.h"
#include "traffic/traffic_records.h"

namespace velora::platform::traffic_module {

namespace {

using driving::X87;
using s8 = std::int8_t;
using s16 = std::int16_t;
using s32 = std::int32_t;
namespace VLR_UNITY_ID {
using namespace thrill;

// Sets up and removes road objects for a request, working directly on game memory, so the routines
// share slots and global words instead of C++ objects. For kind 17, gates_open_461080 opens slots
// from 308 up, gates_place_4611d0 stores the post count in kPosts and sets one gate per pair of
// posts, and gates_close_45c880 uses that count to pick the slots to close. Escorts start with
// speed 0 in escorts_45b5b0 and get one from escort_speed_45b520 or escort_land_45d830, which find
// them by car type 6 and by the kBound flag.
constexpr u32 kGateFirst = 308, kGateEnd = 348;
// The table spans 0x370 = 880 bytes: 20 records of 44 bytes, room for 40 posts. A record holds two
// post work addresses (+0, +4), x and z of each post (+8 to +20), their distance (+24) and three
// angles (+28 to +36).
constexpr u32 kPairTable = 0x7F1CC8, kPairRecord = 44, kPairTableEnd = 0x7F2038;
constexpr u32 kPosts = 0x7F8A74;
constexpr u32 kSetupRecords = 0x849010, kSetupBytes = 52, kListFlag = 0x84D8F0;
constexpr u32 kProfiles = 0x5AFB58, kHalfFactor = 0x6282A4, kNarrowest = 0x6281EC, kFixedWidth = 0x5B02BC;
constexpr u32 kSetupPosition = 0x5B0060, kGateRaise = 0x5B005C, kGateTurn = 0x628260;
// 120 bytes would hold ten entries of 12, but the escort loop reads no more than the first eight.
constexpr u32 kEscortTables = 0x64AAD8, kEscortTableBytes = 120, kEscortEntry = 12, kEscortMost = 8;
constexpr u32 kEscortFloor = 0x5AFD28, kSpeedToInteger = 0x5A460C;
constexpr u32 kMatching = 0x7F8A50;
constexpr u32 kTextScenes = 0x5A93F0, kFrameScenes = 0x5A9484, kNoTextScene = 0x002B003E;

// Object work fields.
constexpr u32 kObjPoint = 64, kObjScale = 80, kObjKind = 92, kObjAngles = 104, kBaseWidth = 164;
// Each side is a pair of singles, x then z, so the two sides fill 180 to 195 without a gap.
constexpr u32 kSideA = 180, kSideB = 188;
// Car work fields of an escort.
constexpr u32 kCourse = 92, kSpeedF = 452, kSpeedI = 500, kIndexWord = 606, kCarType = 804;
constexpr u32 kStep1 = 2904, kStep2 = 2908, kRelease = 2916, kEscortByte = 2932, kCarFlags = 3164;
constexpr u32 kBound = 0x40000;

// Only state 2 of the low two bits counts as live. The escort search takes state 0 as free, so a
// slot that is not live is not necessarily free.
bool live(const PcRaceMemory& m, u32 slot) { return (m.u8(rec::kSlotFlags + slot) & 3) == 2; }
u32 work_of(const PcRaceMemory& m, u32 slot) { return m.u32(rec::work_of_slot(slot)); }
// A road frame's position index, 0 for a frame not set.
s32 frame_position(const PcRaceMemory& m, u32 pointer_word) {
    const u32 frame = m.u32(pointer_word);
    return frame == 0 ? 0 : static_cast<s32>(m.i16(frame + 4));
}

// The integer speed of a car's single speed: the low word of its 64-bit
// truncation (0 beyond the range).
u32 integer_speed(const T& t, float v) {
    return driving::pc_ftol2_582194((X87(v) * X87(t.image_f32(kSpeedToInteger))).value);
}

}  // namespace VLR_UNITY_ID
}  // namespace

// Handles kinds 16 and 17; any other kind returns with nothing changed. Both frame words must hold
// a frame, since the positions are read through them without a test for 0.
void T::gates_place_4611d0(u32 kind, u32 profile) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    driving::PcMatrixStack& stack = context->matrices;
    const u32 player = m.u32(rec::kPlayerWork);
    if (kind == 16) {
        ScratchBlock block(*this, 1280);
        const u32 table = block.at + 84;
        const u32 a = m.u32(kFrameA), b = m.u32(kFrameB);
        const u8 g = count_45c8e0(static_cast<u32>(static_cast<s32>(m.i16(a + 4))),
                                  static_cast<u32>(static_cast<s32>(m.i16(b + 4))), 11);
        const u32 unique = call(kCourseNumber, {m.u32(player + kStage)});
        const u32 split = call(0x44F0F0, {unique, static_cast<u32>(frame_position(m, kFrameA))});
        // o is the length of one ramp: the whole count without a split, half of it with one. With
        // g = 10 and a split, two ramps of 5 are laid.
        const s32 o = split == 0 ? static_cast<s8>(g) : static_cast<s8>(g) / 2;
        const u32 p = kProfiles + 16 * (profile & 0xFFFF);
        const float p0 = image_f32(p), p1 = image_f32(p + 4), p2 = image_f32(p + 8), p3 = image_f32(p + 12);
        s32 k = 0;
        for (u32 i = kFirstObject; i < kObjectEnd; ++i) {
            if (!live(m, i)) continue;
            const u32 work = work_of(m, i);
            if (m.u32(work + kObjKind) != 11) continue;
            // Each ramp start rebuilds the table, so with a split the second ramp is scaled by the
            // width of its own first object.
            if (k == 0) {
                // The integer base width is the source, not the scale word, which this routine
                // overwrites. Placing the row again therefore starts from the same width instead
                // of a width already ramped.
                const float w = static_cast<float>(m.i32(work + kBaseWidth));
                m.putf(work + kObjScale, w);
                const s32 c = driving::truncate_or(p3 * static_cast<float>(o));
                // o - c as the game's 32-bit subtraction: c may be the
                // integer indefinite.
                const s32 rest = static_cast<s32>(static_cast<u32>(o) - static_cast<u32>(c));
                // The first c entries run from p0 towards p1 without reaching it. With o = 10, p3
                // = 0.5, p0 = 1 and p1 = 0.5, c is 5 and the factors are 1.0, 0.9, 0.8, 0.7, 0.6.
                for (s32 j = 0; j < c; ++j)
                    m.putf(table + 4 * static_cast<u32>(j),
                           (static_cast<float>(j) * ((p1 - p0) / static_cast<float>(c)) + p0) * w);
                // The remaining entries start exactly at p1 and move towards p2, so the two parts
                // join without a repeated step.
                for (s32 j = 0; j < rest; ++j)
                    m.putf(table + 4 * (static_cast<u32>(c) + static_cast<u32>(j)),
                           (static_cast<float>(j) * ((p2 - p1) / static_cast<float>(rest)) + p1) * w);
            }
            m.putf(work + kObjScale, m.f32(table + 4 * static_cast<u32>(k)));
            // The test uses the half width, but the replacement is a full width, written back to
            // the scale word so that the side points below follow it.
            if (m.f32(work + kObjScale) * image_f32(kHalfFactor) < image_f32(kNarrowest))
                m.putf(work + kObjScale, image_f32(kFixedWidth));
            {
                cases::Pushed unit(*this, cases::Pushed::kUnit);
                // Translation comes first and then the turns about Z, Y and X. Matrix products do
                // not commute, so another order would move the side points.
                driving::pc_matrix_translate_vector(stack, vec(work + kObjPoint));
                driving::pc_matrix_rotate_z(stack, m.f32(work + kObjAngles + 8));
                driving::pc_matrix_rotate_y(stack, m.f32(work + kObjAngles + 4));
                driving::pc_matrix_rotate_x(stack, m.f32(work + kObjAngles));
                const float half = m.f32(work + kObjScale) * image_f32(kHalfFactor);
                // The two ends of the object lie at plus and minus half its width on its own X
                // axis. Their height is dropped; only x and z are kept.
                const driving::CourseProbe s1 = driving::pc_matrix_point(stack, {half, 0.0f, 0.0f});
                const driving::CourseProbe s2 = driving::pc_matrix_point(stack, {-half, 0.0f, 0.0f});
                m.putf(work + kSideA, s1.x);
                m.putf(work + kSideA + 4, s1.z);
                m.putf(work + kSideB, s2.x);
                m.putf(work + kSideB + 4, s2.z);
            }
            // With a split, k returns to 0 after o - 1. For g = 10 it runs 0 to 4 and never equals
            // g, so the scan continues to the last object slot; without a split it stops after the
            // tenth object.
            k = (k == o - 1 && split != 0) ? 0 : k + 1;
            if (static_cast<s8>(k) == static_cast<s8>(g)) break;
        }
        return;
    }
    if (kind != 17) return;
    ScratchBlock block(*this, 64);
    // Clears all 20 records, so no work address or angle from an earlier request remains beyond
    // the new pairs.
    for (u32 at = kPairTable; at < kPairTableEnd; at += 4) m.put32(at, 0);
    m.put32(kPosts, 0);
    const s16 from = m.i16(m.u32(kFrameA) + 4), to = m.i16(m.u32(kFrameB) + 4);
    for (u32 i = kFirstObject; i < kObjectEnd; ++i) {
        if (!live(m, i)) continue;
        const u32 work = work_of(m, i);
        const u32 k = m.u32(work + kObjKind);
        if (k != 14 && k != 22) continue;
        // The section is narrowed to 16 bits to match the frame positions, and both end sections
        // count as inside.
        const s16 at = static_cast<s16>(section_43f370(work + kObjPoint));
        if (at < from || at > to) continue;
        // More than forty posts run on past the table, as the game's do.
        const u32 n = m.u32(kPosts);
        m.put32(kPosts, n + 1);
        // Posts pair up in slot order, not by distance. The fifth post has n = 4 and goes into
        // record 2, first word, at 0x7F1D20.
        m.put32(kPairTable + kPairRecord * (n / 2) + 4 * (n % 2), work);
    }
    // An odd last post stays in the table but gets no gate: 7 posts make 3 pairs.
    const u32 pairs = m.u32(kPosts) / 2;
    for (u32 n = 0; n < pairs; ++n) {
        const u32 r = kPairTable + kPairRecord * n;
        const u32 post1 = m.u32(r) + kObjPoint, post2 = m.u32(r + 4) + kObjPoint;
        m.putf(r + 24, dist_40f140(post1, post2).stored());
        sub_40efa0(block.at, post1, post2);
        angles_449800(r + 28, block.at);
        // The third angle is forced to 0; the gate matrix below takes only the angles at +28 and
        // +32.
        m.putf(r + 36, 0.0f);
        m.putf(r + 8, m.f32(post1));
        m.putf(r + 12, m.f32(post1 + 8));
        m.putf(r + 16, m.f32(post2));
        m.putf(r + 20, m.f32(post2 + 8));
    }
    for (u32 n = 0; n < pairs; ++n) {
        const u32 slot = kGateFirst + n;
        // A slot that is not live is skipped without shifting the others, so pair n keeps
        // belonging to slot 308 + n.
        if (!live(m, slot)) continue;
        const u32 r = kPairTable + kPairRecord * n;
        const u32 mid = block.at + 16;
        blend_40f180(mid, m.u32(r) + kObjPoint, m.u32(r + 4) + kObjPoint, 0.5f, 0.5f);
        m.putf(mid + 4, m.f32(mid + 4) + image_f32(kGateRaise));
        const u32 gate = work_of(m, slot);
        {
            cases::Pushed unit(*this, cases::Pushed::kUnit);
            driving::pc_matrix_translate_vector(stack, vec(mid));
            driving::pc_matrix_rotate_y(stack, m.f32(r + 32) + image_f32(kGateTurn));
            driving::pc_matrix_rotate_x(stack, m.f32(r + 28));
            // The matrix fills the first 64 bytes of the gate's work, and the raised midpoint is
            // copied separately to kObjPoint right behind it. Both must change together.
            driving::pc_matrix_get(stack, m.bytes(gate, 64));
        }
        cases::copy_words(m, gate + kObjPoint, mid, 3);
    }
}

void T::gates_open_461080(u32 kind) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    ScratchBlock block(*this, 48);
    const u32 b = block.at;
    const u32 position = image_u32(kSetupPosition);
    for (u32 k = 0; k < 3; ++k) m.put32(b + 4 * k, position);
    const bool gates = kind == 17;
    const u32 words[4] = {gates ? 21u : 18u, gates ? 9u : 8u, gates ? 0u : 7u, 0u};
    for (u32 k = 0; k < 4; ++k) m.put32(b + 24 + 4 * k, words[k]);
    if (kind == 17) {
        const s16 from = m.i16(m.u32(kFrameA) + 4), to = m.i16(m.u32(kFrameB) + 4);
        const auto s = static_cast<u32>(static_cast<s32>(from)), e = static_cast<u32>(static_cast<s32>(to));
        // Kinds 14 and 22 are the same two that gates_place_4611d0 collects as posts. The halving
        // must match as well: 7 posts open slots 308 to 310.
        const s32 n = static_cast<s8>(count_45c8e0(s, e, 14)) + static_cast<s8>(count_45c8e0(s, e, 22));
        if (n > 1)
            for (s32 i = 0; i < n / 2; ++i) gate_open_4f0bd0(kGateFirst + static_cast<u32>(i), 75, b);
    } else if (kind == 19) {
        // Kind 19 does not depend on any post count: all 40 slots, 308 to 347, are opened.
        for (u32 i = kGateFirst; i < kGateEnd; ++i) gate_open_4f0bd0(i, 97, b);
    }
}

// Fills the event's 52-byte setup record: ten words from the caller's block, then 1 at +40, the
// kind at +44 and the list flag at +48. The block must therefore provide 40 bytes.
void T::gate_open_4f0bd0(u32 event, u32 event_kind, u32 block) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    call(0x440110, {event, event_kind});
    const u32 r = kSetupRecords + kSetupBytes * event;
    m.put32(r + 40, 1);
    cases::copy_words(m, r, block, 10);
    m.put32(r + 44, event_kind);
    m.put32(r + 48, m.u32(kListFlag));
}

void T::gates_close_45c880(u32 kind) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    if (kind == 17) {
        // The count comes from gates_place_4611d0, so closing has to happen before another
        // placement resets it.
        if (m.u32(kPosts) < 2) return;
        for (u32 i = kGateFirst; i < kGateFirst + m.u32(kPosts) / 2; ++i) call(0x4401D0, {i});
    } else if (kind == 19) {
        for (u32 i = kGateFirst; i < kGateEnd; ++i) call(0x4401D0, {i});
    }
}

// Creates up to eight escorts from one table. Any failed step ends the whole list instead of
// skipping an entry, so earlier entries have priority when slots run short.
void T::escorts_45b5b0(u32 table, u32 offset) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    ScratchBlock block(*this, 64);
    const u32 probe = block.at, point = block.at + 16, angles = block.at + 32, speed = block.at + 48;
    const u32 player = m.u32(rec::kPlayerWork);
    const u32 base = kEscortTables + kEscortTableBytes * table;
    for (u32 e = 0; e < kEscortMost; ++e) {
        const u32 entry = base + kEscortEntry * e;
        const u32 head = image_u32(entry), second = image_u32(entry + 8);
        cases::copy_words(m, probe, player + kCourse, 4);
        // The probe is the player's course with its section and the byte at +10 replaced. A head
        // of 0x00020005 with offset 100 gives section 105 and byte 2.
        m.put16(probe + 8, static_cast<u16>((head & 0xFFFF) + offset));
        m.put8(probe + 10, static_cast<u8>(head >> 16));
        // Bit 15 of the table's own section word ends the list; it is tested before the offset is
        // added, so the offset cannot cause a false end.
        if ((head & 0x8000) != 0) break;
        const u32 further = m.u32(rec::kFurtherCount), racing = m.u32(rec::kRacingCount);
        if (further < 2) break;
        u32 slot = rec::kNoSlot;
        // The first further slot, 8 + racing, is left out, which is why fewer than two further
        // cars leave no room. With 4 racing and 8 further, slots 13 to 19 are searched.
        for (u32 i = 9 + racing; i <= 7 + racing + further; ++i)
            if ((m.u8(rec::kSlotFlags + i) & 3) == 0) {
                slot = i;
                break;
            }
        if (slot == rec::kNoSlot) break;
        // The pose is tested before the slot is opened, so a failed placement leaves no half-built
        // car behind.
        if (place_pose_470240(probe, point, angles, speed) == 0) break;
        call(0x440110, {slot, 89});
        const u32 car = work_of(m, slot);
        set_work_46e830(car, slot, static_cast<s8>(image_u32(entry + 4) & 0xFF), static_cast<u8>(second & 0xFF),
                        point, angles, m.f32(speed), probe,
                        static_cast<u16>(m.u16(probe + 8) + m.u16(player + kIndexWord)), 1);
        m.put32(car + kCarType, 6);
        m.put16(car + kIndexWord, m.u16(player + kIndexWord));
        // The mask clears bits 0 and 18, then kBound sets bit 18 again. The net effect is bit 0
        // off and kBound on.
        m.put32(car + kCarFlags, (m.u32(car + kCarFlags) & 0xFFFBFFFEu) | kBound);
        m.put16(car + kRelease, 0);
        m.put8(car + kEscortByte, static_cast<u8>(second >> 8));
        m.put32(car + kStep1, 18);
        m.put32(car + kStep2, 18);
        m.putf(car + kSpeedF, 0.0f);
        m.put32(car + kSpeedI, 0);
    }
    m.put32(kMatching, 0);
}

// Gives each live car of type 6 the player's speed, but at least kEscortFloor. Both global words
// are set to 1 even when no escort is found.
void T::escort_speed_45b520() {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    m.put32(kMatching, 1);
    m.put32(kEscortSpeeds, 1);
    const u32 player = m.u32(rec::kPlayerWork);
    for (u32 i = 9; i <= 32; ++i) {
        if (!live(m, i)) continue;
        const u32 car = work_of(m, i);
        if (m.u32(car + kCarType) != 6) continue;
        float v = m.f32(player + kSpeedF);
        if (v < image_f32(kEscortFloor)) v = image_f32(kEscortFloor);
        m.putf(car + kSpeedF, v);
        // The integer speed is derived from the single just stored; the two forms must be kept in
        // step.
        m.put32(car + kSpeedI, integer_speed(*this, m.f32(car + kSpeedF)));
        m.put32(car + kStep1, 0);
    }
}

void T::escort_land_45d830() {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    ScratchBlock block(*this, 32);
    const u32 point = block.at, angles = block.at + 12, speed = block.at + 24;
    for (u32 i = 0; i < m.u32(rec::kFurtherCount); ++i) {
        const u32 slot = 8 + m.u32(rec::kRacingCount) + i;
        if (!live(m, slot)) continue;
        const u32 car = work_of(m, slot);
        // kBound picks out the escorts among the further cars; the others keep their speed.
        if ((m.u32(car + kCarFlags) & kBound) == 0) continue;
        // Called here for the speed alone: the point and angles go to scratch memory and the car
        // is not moved.
        place_pose_470240(car + kCourse, point, angles, speed);
        m.putf(car + kSpeedF, m.f32(speed));
        m.put32(car + kSpeedI, integer_speed(*this, m.f32(speed)));
        m.put32(car + kStep1, 0);
    }
    m.put32(kEscortSpeeds, 1);
}

void T::banner_open_460970(u32 with_text, u32 banner, u32 style, u32 d, u32 e) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    // Banner 0 means no banner and returns before the close below, so one already showing is left
    // alone.
    if (banner == 0) return;
    ScratchBlock block(*this, 144);
    const u32 text = with_text != 0 ? image_u32(kTextScenes + 4 * banner) : kNoTextScene;
    const u32 frame = image_u32(kFrameScenes + 4 * style);
    // The old banner is closed before the frame and text words receive new values.
    banner_close_45bec0();
    m.put32(kBannerFrame, call(0x428320, {frame, 2, 0}));
    m.put32(kBannerText, call(0x428320, {text, 3, 2}));
    m.put32(kBannerColour, 0xFFFFFFFFu);
    call(0x428940, {m.u32(kBannerFrame), 0xFFFFFFFFu});
    const u32 flag = with_text != 0 ? 1u : 0u;
    m.put32(kBannerWithText, flag);
    m.put32(kBannerPhase, flag);
    m.put32(kBannerTimer, 0);
    // The holds are kept as 16 bits, so the 0xFFFFFFFF passed by request_end_462f10 is stored as
    // 0xFFFF.
    m.put16(kBannerHold1, static_cast<u16>(d));
    m.put16(kBannerHold2, static_cast<u16>(e));
    m.put32(kBannerNumber, banner);
    m.put32(kBannerStyle, style);
    m.put32(kBannerColour, 0xFFFFFFFFu);
    m.put32(kBannerOffsetX, image_u32(kBannerTextX));
    m.put32(kIconAnchorX, image_u32(kBannerTextX));
    m.put32(kBannerOffsetY, image_u32(kBannerTextY));
    m.put32(kIconAnchorY, image_u32(kBannerAnchorBase));
    m.put16(kBannerBob, 0);
    const u32 s = block.at, t = block.at + 64;
    // Scaling by 0 comes before the translation, so every point lands on the screen point: (10,
    // 20) becomes (0, 0) and then (176, 78). In the opposite order the scale would wipe out the
    // translation too.
    driving::pc_d3dx_matrix_scaling(m.bytes(s, 64), 0.0f, 0.0f, 1.0f);
    translation_4393a6(t, 176.0f, 78.0f, 0.0f);
    mul_439394(s, s, t);
    call(0x4287B0, {m.u32(kBannerFrame), s});
    call(0x4287B0, {m.u32(kBannerText), s});
}

}  // namespace velora::platform::traffic_module
