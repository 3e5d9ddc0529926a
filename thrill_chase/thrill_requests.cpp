// The request checks that watch the driving against the course objects and
// the player's position: the penalty events they share and the checks of
// the distance, hit, pickup, gate and pass-by requests, and of those that
// look at other cars, links, markers, escorts, gates, the gauge and falling
// objects. Each check writes the request score the grading reads when the
// request ends. Guest totals
// wrap as the game's 32-bit arithmetic does; singles convert to integers
// through the checked helper, out-of-range and NaN giving -2^31.
#include <cmath>
#include <cstdint>

#include "bridge/checked_convert.h"
#include "bridge/pc_matrix_stack.h"
#include "bridge/x87.h"
#include "thrill_chase/thrill_words.h"
#include "traffic/frame_blocks.h"
#include "traffic/traffic_frame.h"
#include "traffic/traffic_records.h"

namespace velora::platform::traffic_module {

namespace {

using s32 = std::int32_t;
namespace VLR_UNITY_ID {
using namespace thrill;

constexpr u32 kFull = 0x5AFD24;       // f32: the score of a request met exactly
constexpr u32 kPassFactor = 0x5B0070; // f32: the pass-by request's scale
// Both offsets are into an object's work block. The toucher word holds a slot number, so it is
// compared with kPlayerSlot, and the checks below read it only together with a state test.
constexpr u32 kObjectState = 0x7C, kObjectToucher = 0x80;
constexpr u32 kPlayerSlot = 8;
constexpr u32 kPassByEnd = 282;       // the pass-by check looks at 250 slots only

// Hit codes 1..14 by class: 0 crash, 1 contact, 2 none.
constexpr std::uint8_t kHitClass[14] = {0, 0, 1, 1, 0, 0, 1, 2, 2, 2, 2, 0, 0, 0};

// Widening a single to a double is exact, so the checked helper sees the same value the single
// held.
s32 trunc(float v) { return driving::truncate_or(static_cast<double>(v)); }

// Only the low two bits decide, and both of them count: a flag byte of 0x86 is live, while 0x83 is
// not, although bit 1 is set in each.
bool live(const PcRaceMemory& m, u32 slot) { return (m.u8(rec::kSlotFlags + slot) & 3) == 2; }
u32 work_of(const PcRaceMemory& m, u32 slot) { return m.u32(rec::work_of_slot(slot)); }

// The sum is unsigned, so passing 2^32 wraps instead of being undefined as a signed overflow would
// be.
void add32(const PcRaceMemory& m, u32 at, u32 n) { m.put32(at, m.u32(at) + n); }
// The counter wraps from 255 to 0. Most counters raised here are read back through s8, where 128
// already reads as -128.
void add8(const PcRaceMemory& m, u32 at) { m.put8(at, static_cast<std::uint8_t>(m.u8(at) + 1)); }
std::int8_t s8(const PcRaceMemory& m, u32 at) { return static_cast<std::int8_t>(m.u8(at)); }

// The request score: a value less the penalty total, in 32-bit wrap.
void store_score(const PcRaceMemory& m, s32 value) { m.put32(kScore, static_cast<u32>(value) - m.u32(kPenalty)); }

// Keeps the best value of the request so far; the comparison is the game's, in singles.
s32 keep_best(const PcRaceMemory& m, u32 best, float value) {
    // The comparison uses the untruncated value, so a best of 1000 meets 1000.5, passes and is
    // stored as 1000 again. A NaN fails the comparison and leaves the best alone.
    if (value > static_cast<float>(m.i32(best))) m.put32(best, static_cast<u32>(trunc(value)));
    return m.i32(best);
}

// The countdown is a signed byte, so 0x80 to 0xFF count as not sliding, just like 0.
bool sliding(const PcRaceMemory& m, u32 player) { return s8(m, player + kSlide) > 0; }

// The robot word is cleared after the face call, so the face does not stay up. request_45e610
// calls rob_face_487d90 directly because it wants the face to last, and clears the same word
// itself when the run ends.
void face_shown(T& t, u32 face) {
    t.rob_face_487d90(face);
    t.memory->put32(t.memory->u32(kRobot) + 0x7C, 0);
}

// Deducting moves the total to the display first, so the meter shows the loss.
void deduct(const PcRaceMemory& m, u32 p) {
    // With a total of 5000 and a penalty of 2000, the shown value becomes 5000, the total 3000 and
    // the request penalty grows by 2000. Swapping these two lines would put 3000 in both places.
    m.put32(kShown, m.u32(kTotal));
    m.put32(kTotal, m.u32(kTotal) - p);
    add32(m, kPenalty, p);
}

// Moving the read index up to the write index drops what is still waiting. events_45e2f0 does this
// before it asks for its own line, so a crash is not announced behind older talk.
void empty_voice_queue(const PcRaceMemory& m) { m.put32(kVoiceRead, m.u32(kVoiceWrite)); }

// The game's choice by chance between two animations, in singles.
u32 by_chance(T& t, u32 first, u32 second) {
    // Each call takes one draw from the game's generator, so call this only where the choice is
    // used; an extra call would shift the draws that follow.
    const u32 r = t.call(kRandom, {});
    const float scaled = t.image_f32(0x62827C) * static_cast<float>(static_cast<s32>(r));
    return t.image_f32(0x628064) <= scaled ? first : second;
}

constexpr u32 kPassVoices[5] = {198, 199, 200, 201, 202};

// The passengers some reactions skip: a bit per character from 2 on, in a
// word the game keeps in its code, read where the map (or the image) has it.
bool quiet(const T& t, u32 player) {
    // The subtraction is unsigned, so characters 0 and 1 wrap to huge values and fail the range
    // test. Characters 2 to 24 select bits 0 to 22; character 9, for example, tests bit 7.
    const u32 c = t.memory->u8(player + 0x11);
    return c - 2 < 23 && ((t.image_u32(0x41A4CB) >> (c - 2)) & 1) != 0;
}

// Whether the passenger's robot character plays reaction animations.
bool plays_reactions(const PcRaceMemory& m) {
    // The first word of the robot record is the character number, which indexes a table of
    // 164-byte entries. Character 3 reads the word at 0x82F5F8 + 492 = 0x82F7E4 and tests its bit
    // 2.
    const u32 character = m.u32(m.u32(kRobot));
    return (m.u32(0x82F5F8 + 164 * character) & 4) != 0;
}

// A count against the required count: past it the game's flat bonus, else
// the share of the full value, through the checked conversion.
s32 count_value(const T& t, s32 count, s32 required) {
    // An exact match is not past the requirement and goes through the division, giving the full
    // value. Three of four gives three quarters of it. The required count must not be zero, since
    // 0 of 0 is NaN and converts to -2^31.
    if (count > required) return 800000;
    return trunc(static_cast<float>(count) / static_cast<float>(required) * t.image_f32(kFull));
}

}  // namespace VLR_UNITY_ID
}  // namespace

// The table is the image address of six penalty words: crash at +0, contact at +4, flag bit 17 at
// +8, reversing at +12, a wheel at +16 and flag bits 20 or 22 at +20. At most one of crash,
// contact, reversing and bits 20 or 22 is handled per call, and only these make the result true;
// the wheel and bit-17 penalties come on top without affecting it.
bool T::events_45e2f0(u32 table) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    const u32 player = m.u32(rec::kPlayerWork);
    const u32 flags = m.u32(player + kFlags);
    const u32 hit = m.u32(player + kHit);
    const bool reversed = (flags & (1u << 26)) != 0;
    bool result = false;
    if ((flags & (1u << 19)) != 0 || (hit & 1) != 0) {
        // The hit code sits in bits 2 to 6 of the hit word. A word of 0x0D has bit 0 set and code
        // 3, which kHitClass maps to a contact.
        const u32 l = (hit >> 2) & 31;
        // Code 0 wraps to a huge value and fails together with codes 15 to 31. Such a frame, like
        // one with a class 2 code, charges no hit and also skips the reversing test, because the
        // outer branch is already taken.
        if (l - 1 < 14) {
            const std::uint8_t hit_class = kHitClass[l - 1];
            if (hit_class == 0) {
                deduct(m, image_u32(table));
                empty_voice_queue(m);
                // Code 1 has its own voice line; the other crash codes, 2, 5, 6 and 12 to 14,
                // share the second one.
                voice_45bd30(l == 1 ? 333 : 334, 5);
                add32(m, kMishaps, 1);
                add32(m, kMishapC, 1);
                result = true;
            } else if (hit_class == 1) {
                const u32 partner = m.u32(player + kPartner);
                // Without a partner slot there is no speed to compare, so nothing is charged or
                // counted, yet the call still reports an event.
                if (partner != rec::kNoSlot) {
                    const float mine = m.f32(player + kSpeed);
                    const float theirs = m.f32(work_of(m, partner) + kSpeed);
                    // The player pays only when the speeds put the contact on him. At 30 against
                    // 20 he pays when going forward and not when reversed, where the comparison
                    // turns round; equal speeds cost nothing either way.
                    if (reversed ? mine < theirs : mine > theirs) {
                        deduct(m, image_u32(table + 4));
                        empty_voice_queue(m);
                        voice_45bd30(329, 5);
                        add32(m, kMishapB, 1);
                    }
                    // This count takes in contacts that were not charged, while kMishapB above
                    // counts the charged ones only.
                    add32(m, kMishaps, 1);
                }
                result = true;
            }
        }
    } else if (reversed) {
        // Nothing here remembers an earlier call, so a state that lasts ten calls is charged ten
        // times. The table values are therefore amounts per call, not per incident.
        deduct(m, image_u32(table + 12));
        add32(m, kMishaps, 1);
        add32(m, kMishapA, 1);
        result = true;
    } else if ((flags & 0x500000u) != 0) {
        deduct(m, image_u32(table + 20));
        add32(m, kMishapD, 1);
        result = true;
    }
    // Wheel and bit-17 penalties raise the request's penalty only, not the thrill total.
    for (u32 k = 0; k < 4; ++k) {
        // One set bit of the mask is enough to spare a wheel. Each wheel with none of them set is
        // charged separately, so two such wheels cost twice the table value in one call.
        if ((m.u32(player + kWheels + 4 * k) & 0x2F03F82u) != 0) continue;
        add32(m, kPenalty, image_u32(table + 16));
        add32(m, kWheelMishaps, 1);
    }
    if ((flags & (1u << 17)) != 0) {
        add32(m, kPenalty, image_u32(table + 8));
        add32(m, kMishapE, 1);
    }
    return result;
}

// Kind 0: keep the car sliding over as much of the stretch as possible.
void T::request_45e610() {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    constexpr u32 kRun = 0x7F8A90, kRunFrames = 0x7F8A98, kStop = 0x7F8A9C, kBest = 0x7F8AA0,
                  kSpeedAtStart = 0x7F8AA4, kLast = 0x7F8AAC, kCovered = 0x7F8AB0, kStart = 0x7F8AB4,
                  kEnd = 0x7F8AB6;
    constexpr u32 kSlideVoices[5] = {203, 199, 200, 201, 202};
    const u32 player = m.u32(rec::kPlayerWork);
    const u32 o = driving::pc_ftol2_582194(m.f32(player + kSpeed) * image_f32(0x5B0170));
    const std::int8_t countdown = VLR_UNITY_ID::s8(m, player + kSlide);
    // A value of 2 means a run is going on. Any other value lets a positive slide countdown start
    // one, so a run that ended with 1 can be followed by another within the same request.
    if (m.u32(kRun) == 2) {
        const s32 stop = m.i32(kStop);
        if (countdown >= 1) {
            // Sliding pays the stop count back by one per call and holds it at zero, so a long
            // slide cannot build up credit for a later gap.
            m.put32(kStop, stop < 1 ? 0 : static_cast<u32>(stop - 1));
        } else if (stop > 119) {
            m.put32(kRun, 1);
            m.put16(kLast, 0);
            m.put32(m.u32(kRobot) + 0x7C, 0);
        } else {
            // From zero, 60 calls without a slide bring the count to 120 and the next one ends the
            // run. As a gap adds two and a slide takes one back, a gap of 10 calls needs 20
            // sliding calls to be forgotten.
            m.put32(kStop, static_cast<u32>(stop) + 2);
        }
    } else if (countdown > 0) {
        m.put32(kRun, 2);
        m.put32(kStop, 0);
        voice_45bd30(198, 0);
        m.put32(kSpeedAtStart, m.u32(player + 0x1F4));
        // Starting from the current position means that road driven before the run, or between two
        // runs, is not credited.
        m.put16(kLast, m.u16(player + kPosition));
        // The face flag stays up while the run lasts; a stop clears it.
        const s32 d = static_cast<s32>(m.u32(kBest) - m.u32(kPenalty));
        // The cast makes a negative quotient huge, so -100000 gives -1 and then face 4, the same
        // as 480000 and above. From -79999 to 239999 the result is face 0, from 400000 to 479999
        // face 3, and the rest, such as 300000, face 5.
        const u32 face = static_cast<u32>(d / 80000) >= 6 ? 4 : d < 240000 ? 0 : (d >= 400000 && d < 480000) ? 3 : 5;
        rob_face_487d90(face);
    }
    // The events come after the face was chosen but before the score is stored, so a penalty of
    // this call is missing from the face and present in the score.
    events_45e2f0(0x5B0158);
    // The state is read again because the code above may just have started or ended the run. In
    // the starting call the position equals kLast, so a frame is counted but no distance.
    if (m.u32(kRun) == 2) {
        const u32 h = m.u32(kRunFrames) + 1;
        m.put32(kRunFrames, h);
        const std::int16_t position = m.i16(player + kPosition);
        // Only ground beyond the farthest point of the run counts. Rolling back and returning adds
        // nothing until that point is passed again.
        if (position > m.i16(kLast)) {
            add32(m, kCovered, static_cast<u32>(position - m.i16(kLast)));
            m.put16(kLast, static_cast<std::uint16_t>(position));
        }
        // Covering nine tenths of the stretch is enough for the full value. For 200 sections the
        // divisor is 180, so 90 covered sections give half; the integer division rounds down,
        // making 13 of 15.
        const s32 length = static_cast<std::int16_t>(m.u16(kEnd) - m.u16(kStart)) * 90 / 100;
        const float value =
            static_cast<float>(m.i32(kCovered)) / static_cast<float>(length) * image_f32(kFull);
        keep_best(m, kBest, value);
        // The faster the car, the more often a voice is asked for: above 240 on each call, above
        // 200 on every 61st run frame, above 150 on every 189th. At 210 and frame 61 the index is
        // 61 % 5 = 1, which is voice 199.
        if (o > 240 || (o > 200 && h % 61 == 0) || (o > 150 && h % 189 == 0)) voice_45bd30(kSlideVoices[h % 5], 0);
    }
    // This runs without a run going on too, because events_45e2f0 may have raised the penalty
    // while the best value stood still.
    store_score(m, m.i32(kBest));
}

// Kinds 2 and 22: pass a number of cars.
void T::request_45f3d0() {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    constexpr u32 kAtStart = 0x7F2988, kRequired = 0x7F1C50, kProgress = 0x7F1C4C, kLastSeen = 0x7F8B38,
                  kFrameCount = 0x7F23DC;
    const bool twenty_two = m.u32(kKind) == 22;
    const u32 player = m.u32(rec::kPlayerWork);
    events_45e2f0(twenty_two ? 0x5B01A8 : 0x5B0190);
    // Both counters run on across requests, so only the difference from the value in kAtStart
    // belongs to this request.
    const u32 g = m.u32(kPassCounters[0]) + m.u32(kPassCounters[1]);
    // The share is not capped and has no flat bonus as in count_value: six passes where four are
    // required give one and a half times the full value.
    const float progress = static_cast<float>(static_cast<s32>(g - m.u32(kAtStart))) /
                           static_cast<float>(m.i16(kRequired)) * image_f32(kFull);
    m.put32(kProgress, static_cast<u32>(trunc(progress)));
    store_score(m, m.i32(kProgress));
    // A change in either direction sets off the sound, voice and animation. Several passes in one
    // frame give a single reaction, since only the new total is remembered.
    if (g != m.u32(kLastSeen)) {
        m.put32(kLastSeen, g);
        if (twenty_two) call(kSound, {216});
        call(kSound, {80});
        m.put32(kResultValue, 10);
        // The frame count serves as a cheap way to vary the voice. It is raised at the end of the
        // check, so the first call uses index 0 if the count starts from zero.
        voice_45bd30(kPassVoices[m.u32(kFrameCount) % 5], 0);
        // Character 9 has one fixed animation here and takes no draw from the random generator;
        // the others choose between two.
        if (m.u8(player + 0x11) == 9) {
            rob_anim_487d60(0x6003D);
        } else {
            rob_anim_487d60(by_chance(*this, 0x6003E, twenty_two ? 0x6003D : 0x6003F));
        }
    }
    add32(m, kFrameCount, 1);
}

// Kinds 8 and 23: slide sideways in the asked direction between the road's
// references, over as much of the stretch as possible.
void T::request_45eeb0() {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    constexpr u32 kStart = 0x7F2530, kEnd = 0x7F2532, kBest = 0x7F2534, kDirection = 0x7F2538, kLast = 0x7F253C,
                  kCounted = 0x7F2540;
    const u32 player = m.u32(rec::kPlayerWork);
    events_45e2f0(0x5B0174);
    // The first product is positive only when the value at 0x26C has the sign of the asked
    // direction, so -0.5 with direction -1 passes. The second is negative only when the two
    // reference values have opposite signs. A zero in either product fails the test. Kind 23 also
    // needs the slide countdown.
    const bool holds = m.f32(player + 0x26C) * static_cast<float>(m.i32(kDirection)) > 0.0f &&
                       m.f32(player + 0x268) * m.f32(player + 0x264) < 0.0f &&
                       (m.u32(kKind) == 8 || sliding(m, player));
    if (holds) {
        const std::uint16_t position = m.u16(player + kPosition);
        const s32 last = m.i16(kLast);
        // A negative kLast means the slide was not held in the previous call. The first call of a
        // new hold credits one section at once, since there is no earlier point to measure from.
        if (last < 0) {
            if (position == 0x8000) {
                m.put16(kLast, static_cast<std::uint16_t>(position - 1));
            } else {
                add32(m, kCounted, 1);
                m.put16(kLast, position);
            }
        } else if (static_cast<std::int16_t>(position) > last) {
            add32(m, kCounted, static_cast<u32>(static_cast<std::int16_t>(position) - last));
            m.put16(kLast, position);
        }
        face_shown(*this, 5);
    } else {
        // Marking the hold as broken keeps the road driven in between from being credited.
        // kCounted is left as it is, so separate holds add up.
        m.put16(kLast, 0xFFFF);
    }
    const auto length = static_cast<std::int16_t>(m.u16(kEnd) - m.u16(kStart));
    const float value = static_cast<float>(m.i32(kCounted)) /
                        (image_f32(0x6280F0) * static_cast<float>(length)) * image_f32(kFull);
    store_score(m, keep_best(m, kBest, value));
}

// Kind 6: as far as possible along the stretch.
void T::request_45f540() {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    constexpr u32 kStart = 0x7F23BC, kEnd = 0x7F23BE, kBest = 0x7F23C0;
    const u32 player = m.u32(rec::kPlayerWork);
    // The return value picks the reaction: a crash, contact, reversing or a bit 20 or 22 event
    // brings the voice line, otherwise face 0 is shown on each call.
    if (events_45e2f0(0x5B01C0)) {
        voice_45bd30(335, 6);
    } else {
        face_shown(*this, 0);
    }
    const s32 start = m.i16(kStart);
    const auto length = static_cast<std::int16_t>(m.u16(kEnd) - m.u16(kStart));
    // With a stretch from 100 to 300 and the player at 150, the value is a quarter of the full
    // one. Before the start it is negative; turning back later costs nothing, because the best
    // value is what gets stored.
    const float value = image_f32(kFull) * (static_cast<float>(m.i16(player + kPosition) - start) /
                                            static_cast<float>(length));
    store_score(m, keep_best(m, kBest, value));
}

// Kinds 7 and 24: hit movables of the wanted type, never those of type 6.
void T::request_45e8a0() {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    constexpr u32 kWanted = 0x7F1C90, kRequired = 0x7F1C8C, kGood = 0x7F1C8E, kBad = 0x7F1C8F;
    const u32 player = m.u32(rec::kPlayerWork);
    const bool any_time = m.u32(kKind) == 7;
    for (u32 slot = kFirstObject; slot < kObjectEnd; ++slot) {
        if (!live(m, slot)) continue;
        const u32 work = work_of(m, slot);
        // Both conditions are needed: the tick tells that the object was hit, the slot that the
        // player did it and not another car.
        if (m.u32(work + kHitTick) == 0 || m.u32(work + kHitBy) != kPlayerSlot) continue;
        const u32 type = m.u32(work + kType);
        // The wanted type is tested first, so a wanted type of 6 counts as good. In kind 24 a
        // wanted object hit without sliding counts for nothing, unless its type is 6, which then
        // falls through to the bad count.
        if (type == m.u32(kWanted) && (any_time || sliding(m, player))) {
            add8(m, kGood);
            face_shown(*this, 3);
        } else if (type == 6) {
            add8(m, kBad);
        }
    }
    // One bad hit cancels three good ones. Five good and one bad leave 2, which is half of a
    // required 4; more bad hits can make the value negative.
    const s32 net = VLR_UNITY_ID::s8(m, kGood) - 3 * VLR_UNITY_ID::s8(m, kBad);
    const s32 required = m.i16(kRequired);
    // The flat value is already given when the net count reaches the requirement, unlike
    // count_value, which gives it only beyond the requirement.
    s32 value = 800000;
    if (net < required) value = trunc(image_f32(kFull) / static_cast<float>(required) * static_cast<float>(net));
    store_score(m, value);
}

// Kind 15: collect the pickups of types 10 and 57.
void T::request_4617a0() {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    constexpr u32 kRequired = 0x7F1CA0, kCount57 = 0x7F1CA1, kCount10 = 0x7F1CA3;
    events_45e2f0(0x5B0174);
    for (u32 slot = kFirstObject; slot < kObjectEnd; ++slot) {
        if (!live(m, slot)) continue;
        const u32 work = work_of(m, slot);
        if (m.u32(work + kObjectState) == 0 || m.u32(work + kObjectToucher) != kPlayerSlot) continue;
        const u32 type = m.u32(work + kType);
        if (type == 10) add8(m, kCount10);
        if (type == 57) add8(m, kCount57);
        // The face is shown for whatever object the player touches, also for types that raise
        // neither count.
        face_shown(*this, 4);
    }
    const float got = static_cast<float>(VLR_UNITY_ID::s8(m, kCount10) + VLR_UNITY_ID::s8(m, kCount57));
    // The two types weigh the same and the sum is not capped, so collecting more than required
    // scores above the full value.
    store_score(m, trunc(image_f32(kFull) / static_cast<float>(VLR_UNITY_ID::s8(m, kRequired)) * got));
}

// Kinds 16 and 25: through the gate-line pickups of the wanted type. The
// count grows in every frame a gate stays passed, as the game counts it.
void T::request_461850() {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    constexpr u32 kWanted = 0x7F1C74, kRequired = 0x7F1C70, kCount = 0x7F1C71;
    const u32 player = m.u32(rec::kPlayerWork);
    const bool any_time = m.u32(kKind) == 16;
    for (u32 slot = kFirstObject; slot < kObjectEnd; ++slot) {
        if (!live(m, slot)) continue;
        const u32 work = work_of(m, slot);
        // Only state 3 counts here, whereas request_4617a0 accepts any state but 0 and also asks
        // who touched the object.
        if (m.u32(work + kType) != m.u32(kWanted) || m.u32(work + kObjectState) != 3) continue;
        if (!any_time && !sliding(m, player)) continue;
        add8(m, kCount);
        face_shown(*this, 4);
    }
    events_45e2f0(0x5B0174);
    const std::int8_t count = VLR_UNITY_ID::s8(m, kCount), required = VLR_UNITY_ID::s8(m, kRequired);
    const float full = image_f32(kFull);
    // An exact match takes the full value directly, because dividing by the required count and
    // multiplying back in singles may not return quite the same number.
    const float value = count == required ? full : full / static_cast<float>(required) * static_cast<float>(count);
    // The penalty is subtracted in singles before the truncation, not afterwards as in
    // store_score. A value of 0.5 with a penalty of 1 gives -0.5 and so 0, where store_score would
    // give -1.
    m.put32(kScore, static_cast<u32>(trunc(value - static_cast<float>(m.i32(kPenalty)))));
}

// Kind 21: pass the type-5 objects of the stretch without hitting them. A
// hit object counts once per frame while its flag stays set.
void T::request_45d2a0() {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    constexpr u32 kStart = 0x7F8A68, kEnd = 0x7F8A6A, kNumber = 0x7F8A6C, kPassed = 0x7F8A6D, kHits = 0x7F8A6E;
    const u32 player = m.u32(rec::kPlayerWork);
    const s32 position = m.i16(player + kPosition);
    const s32 start = m.i16(kStart), end = m.i16(kEnd);
    // The passed count is rebuilt from nothing on each call, while kHits keeps growing. Without
    // this reset the same objects would be added again every time.
    m.put8(kPassed, 0);
    for (u32 slot = kFirstObject; slot < kPassByEnd; ++slot) {
        if (!live(m, slot)) continue;
        const u32 work = work_of(m, slot);
        if (m.u32(work + kType) != 5) continue;
        const auto at = static_cast<s32>(section_43f370(work + 0x40));
        // Both ends of the stretch belong to it, and objects outside count neither as passed nor
        // as hit.
        if (at < start || at > end) continue;
        // An object in the player's own section is not passed yet; the player must be at least one
        // section further.
        if (at < position) add8(m, kPassed);
        if (m.u32(work + kHitTick) != 0) add8(m, kHits);
    }
    // With 10 objects asked for, 6 passed and 2 hits counted, the share is (6 - 2) / 10 = 0.4 of
    // the scale.
    const float value = static_cast<float>(VLR_UNITY_ID::s8(m, kPassed) - VLR_UNITY_ID::s8(m, kHits)) /
                        static_cast<float>(VLR_UNITY_ID::s8(m, kNumber)) * image_f32(kPassFactor);
    // The score is written without kPenalty, and this check does not run events_45e2f0 either;
    // hits on the objects are its only deduction.
    m.put32(kScore, static_cast<u32>(trunc(value)));
}

// Kind 11: touch the markers the traffic's marked cars carry.
void T::request_45f180() {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    constexpr u32 kMarkers = 0x8037C8, kMarkerBytes = 92, kRequired = 0x7F1CB8, kTouched = 0x7F1CBA,
                  kValue = 0x7F1CC0;
    const u32 player = m.u32(rec::kPlayerWork);
    events_45e2f0(0x5B0174);
    for (u32 k = 0; k < 32; ++k) {
        const u32 record = kMarkers + kMarkerBytes * k;
        if (m.u32(record) == rec::kNoSlot) continue;
        for (u32 side = 0; side < 2; ++side) {
            // A record holds two points, at +40 and +52, and a word for each at +76 and +80 that
            // tells whether its marker is still there.
            const u32 shown = record + 76 + 4 * side, point = record + 40 + 12 * side;
            if (m.u32(shown) == 0) continue;
            const float vx = m.f32(point) - m.f32(player + kX);
            const float vz = m.f32(point + 8) - m.f32(player + kX + 8);
            // Only x and z are compared, as a squared distance, so height plays no part and no
            // root is needed. Written as a negated test, it also skips a NaN distance.
            if (!(vz * vz + vx * vx <= image_f32(0x5B018C))) continue;
            // Clearing the word makes the marker count once, however long the player stays within
            // reach.
            m.put32(shown, 0);
            if (!quiet(*this, player)) rob_anim_487d60(0x260003);
            m.put16(kTouched, static_cast<std::uint16_t>(m.u16(kTouched) + 1));
            // The sound belongs to the extra markers: with 5 required it is first played at the
            // sixth.
            if (m.i16(kTouched) > m.i16(kRequired)) call(kSound, {82});
        }
    }
    const s32 value = count_value(*this, m.i16(kTouched), m.i16(kRequired));
    m.put32(kValue, static_cast<u32>(value));
    store_score(m, value);
}

// Kind 20: hit the cars spawned for the request. The score is written only
// in a frame in which a hit car is still recovering.
void T::request_4626e0() {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    constexpr u32 kSinceSound = 0x7F1988, kCounted = 0x7F198C, kRequired = 0x7F198E;
    const u32 player = m.u32(rec::kPlayerWork);
    events_45e2f0(0x5B02EC);
    s32 d = m.i32(kSinceSound);
    bool ahead = false, passed = false, event = false;
    // These slots start right after the player's own slot 8, so the player is not tested against
    // himself.
    for (u32 slot = 9; slot < 32; ++slot) {
        if (!live(m, slot)) continue;
        const u32 car = work_of(m, slot);
        if ((m.u32(car + 0xC5C) & 0x80000u) == 0) continue;
        const s32 mine = m.i16(player + kPosition), theirs = m.i16(car + kPosition);
        // The car must be exactly 7 sections ahead, so one that moves from 8 to 6 between two
        // calls is not noticed. The count of 60 keeps the sounds apart.
        if (theirs - mine == 7 && d >= 60) {
            const s32 r = static_cast<s32>(call(0x44FE40, {}));
            call(kSound, {image_u32(0x5B02E0 + 4 * static_cast<u32>(r % 3))});
            m.put32(kSinceSound, 0);
            // Resetting the local copy as well stops a second car at the same distance from
            // playing the sound again in this call. It also makes the store after the loop write
            // 1.
            d = 0;
            ahead = true;
        }
        if (m.u8(car + 0xB6C) == 0 || m.u32(car + 0x2F4) != 0) {
            if (theirs < mine) passed = true;
        } else {
            m.put16(kCounted, static_cast<std::uint16_t>(m.u16(kCounted) + 1));
            const float part = static_cast<float>(m.i16(kCounted)) / static_cast<float>(m.i16(kRequired)) *
                               image_f32(0x5B02DC);
            // The part is subtracted, so the sign of the image factor decides whether hits raise
            // or lower the score. The count grows on each call for each recovering car, so a long
            // recovery weighs more than a short one.
            m.put32(kScore, 0u - m.u32(kPenalty) - static_cast<u32>(trunc(part)));
            event = true;
        }
    }
    m.put32(kSinceSound, static_cast<u32>(d) + 1);
    // At most one animation is asked for, with a hit before a car ahead and that before a car
    // passed. For a quiet passenger the first two are skipped and the passed one can still play,
    // since it asks only plays_reactions.
    if (event && !quiet(*this, player)) {
        rob_anim_487d60(0x260007);
    } else if (ahead && plays_reactions(m) && !quiet(*this, player)) {
        rob_anim_487d60(0x60025);
    } else if (passed && plays_reactions(m)) {
        rob_anim_487d60(0x250003);
    }
}

// Kind 18: fill the gauge at a type-16 object and keep it up without a hit;
// the stretch driven while it is up scores.
void T::request_462410() {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    constexpr u32 kGauge = 0x7F8ABC, kValue = 0x7F8AC0, kOwnPenalty = 0x7F8AC4, kCounted = 0x7F8AC8,
                  kLastSeen = 0x7F8ACA, kStart = 0x7F8ACC, kEnd = 0x7F8ACE, kHold = 0x7F8AD0, kState = 0x7F8AD2;
    constexpr u32 kObjectScanEnd = 282;
    const u32 player = m.u32(rec::kPlayerWork);
    const u32 f = m.u32(player + kFlags);
    const float full = image_f32(0x62806C);
    // A call does either the scan for an object or the hit test, or neither in the call in which
    // the gauge has just drained to zero.
    enum class Next { scan, hit_test, done };
    Next next = Next::scan;
    // The state is read once, so a change made further down takes effect in the next call. The
    // states run from 0, empty, through 1, filling, and 2, held, to 3, draining, and back to 0.
    const std::uint8_t state = m.u8(kState);
    bool go_on = false;
    if (state == 0) {
        m.putf(kGauge, 0.0f);
    } else if (state == 1) {
        m.putf(kGauge, m.f32(kGauge) + image_f32(0x62813C));
        if (m.f32(kGauge) >= full) {
            m.putf(kGauge, full);
            m.put16(kHold, 120);
            m.put8(kState, 2);
            next = Next::hit_test;
        } else {
            go_on = true;
        }
    } else if (state == 2) {
        const std::int16_t hold = m.i16(kHold);
        m.put16(kHold, static_cast<std::uint16_t>(hold - 1));
        // The old value is tested, not the lowered one. A hold of 120 therefore lasts 120 calls,
        // and the 121st, which reads 0, starts the draining.
        if (hold < 1) m.put8(kState, 3);
        go_on = true;
    } else if (state == 3) {
        m.putf(kGauge, m.f32(kGauge) - image_f32(0x6280EC));
        if (m.f32(kGauge) <= 0.0f) {
            m.putf(kGauge, 0.0f);
            m.put8(kState, 0);
        } else {
            go_on = true;
        }
    } else {
        go_on = true;
    }
    // A gauge above zero leads to the hit test and not to the scan. While it drains, reaching an
    // object again does not refill it; it has to run empty first.
    if (go_on) next = m.f32(kGauge) > 0.0f ? Next::hit_test : Next::scan;
    if (next == Next::hit_test) {
        // A hit sends the gauge to draining from filling and holding alike, even in the call that
        // has just set state 2.
        if ((f & (1u << 19)) != 0 || (m.u32(player + kHit) & 1) != 0 || m.u32(0x7D6834) != 0) m.put8(kState, 3);
    } else if (next == Next::scan) {
        for (u32 slot = kFirstObject; slot < kObjectScanEnd; ++slot) {
            if (!live(m, slot)) continue;
            const u32 work = work_of(m, slot);
            if (m.u32(work + kType) != 16) continue;
            if (dist_40f140(work + 0x40, player + kX).value < static_cast<double>(image_f32(0x6280B0)))
                m.put8(kState, 1);
        }
    }
    const std::int16_t position = m.i16(player + kPosition);
    s32 value;
    // Below this level the last value is kept, so the score does not fall back when the gauge
    // drains; only the penalty still changes it.
    if (m.f32(kGauge) > image_f32(0x628064)) {
        const float length = image_f32(0x62821C) * static_cast<float>(m.i16(kEnd) - m.i16(kStart));
        const float part = static_cast<float>(m.i16(kCounted)) / length;
        // The ratio is capped, so driving on beyond the scaled length of the stretch adds nothing.
        value = trunc((part < full ? part : full) * image_f32(kPassFactor));
        m.put32(kValue, static_cast<u32>(value));
        // The distance is added after the value was computed, so it shows in the score one call
        // later.
        if (position > m.i16(kLastSeen))
            m.put16(kCounted, static_cast<std::uint16_t>(m.i16(kCounted) + (position - m.i16(kLastSeen))));
    } else {
        value = m.i32(kValue);
    }
    // The position is stored whether the gauge is up or not. Otherwise the road driven with an
    // empty gauge would be credited in one step when it fills again.
    m.put16(kLastSeen, static_cast<std::uint16_t>(position));
    // This check keeps a penalty of its own instead of using events_45e2f0. One call adds at most
    // one amount, tested in this order: bit 17, then a hit, then a contact with a partner.
    u32 penalty = 0;
    const u32 partner = m.u32(player + kPartner);
    if ((f & (1u << 17)) != 0) {
        penalty = 2500;
    } else if ((f & (1u << 19)) != 0 || (m.u32(player + kHit) & 1) != 0) {
        penalty = 100000;
    } else if (partner != rec::kNoSlot) {
        const float mine = m.f32(player + kSpeed), theirs = m.f32(work_of(m, partner) + kSpeed);
        if ((f & (1u << 26)) != 0) {
            if (mine < theirs) {
                penalty = 30000;
                // A contact while reversing is the only case here that also lowers the thrill
                // total, and by more than the 30000 added to the request's own penalty.
                m.put32(kTotal, m.u32(kTotal) - 100000);
                voice_45bd30(330, 5);
            }
        } else if (mine > theirs) {
            penalty = 3333;
        }
    }
    add32(m, kOwnPenalty, penalty);
    m.put32(kScore, static_cast<u32>(value) - m.u32(kOwnPenalty));
}

// Kind 14: lead the escorts. After a place is gained the place is held for a
// while; the held place is written into the ranking without taking the
// player's own entry out, so the list can hold the player twice.
void T::request_45f7f0() {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    constexpr u32 kEscorts = 0x7F89A8, kList = 0x7F89E8, kFirst = 0x7F8A14, kLost = 0x7F8A40,
                  kPlaceValue = 0x7F8A44, kCount = 0x7F8A54, kPlace = 0x7F8A56, kPrevious = 0x7F8A58,
                  kRefresh = 0x7F8A5C, kHold = 0x7F8A5E, kLeaders = 0x7F8B00;
    const u32 player = m.u32(rec::kPlayerWork);
    const auto list = [&](s32 i) { return kList + 4 * static_cast<u32>(i); };
    events_45e2f0(0x5B01D8);
    const std::int16_t previous = m.i16(kPlace);
    m.put16(kPrevious, static_cast<std::uint16_t>(previous));
    u32 lost = 0;
    m.put32(kLost, 0);
    // The player is entered first, so the list is never empty, even when all escorts are lost.
    m.put32(list(0), kPlayerSlot);
    s32 n = 1;
    for (s32 i = 0; i < m.i16(kCount); ++i) {
        const u32 slot = m.u32(kEscorts + 4 * static_cast<u32>(i));
        if (!live(m, slot)) {
            m.put32(kLost, ++lost);
            continue;
        }
        const u32 car = work_of(m, slot);
        // An escort whose word at 0x324 is not 6 is left out without being counted as lost, so it
        // does not affect the player's place.
        if (m.u32(car + 0x324) != 6) continue;
        if (m.u32(car + kStage) == m.u32(player + kStage)) {
            m.put32(list(n++), m.u32(car));
        } else {
            m.put32(kLost, ++lost);
        }
    }
    const auto index_of = [&](s32 i) { return m.u16(work_of(m, m.u32(list(i))) + kIndex); };
    for (s32 i = 0; i < n; ++i) {
        for (s32 j = i + 1; j < n; ++j) {
            // The list is sorted with the highest index first, which puts the leading car at entry
            // 0. Equal indices are not swapped.
            if (index_of(j) <= index_of(i)) continue;
            const u32 a = m.u32(list(i));
            m.put32(list(i), m.u32(list(j)));
            m.put32(list(j), a);
        }
    }
    s32 mine = 0;
    while (mine < n && m.u32(list(mine)) != kPlayerSlot) ++mine;
    // Lost escorts count as if they were ahead. With one escort ahead in the list and one lost,
    // the place is 1 + 1 + 1 = 3.
    s32 place = mine + static_cast<s32>(lost) + 1;
    m.put16(kPlace, static_cast<std::uint16_t>(place));
    if (m.i16(kHold) > 0) {
        if (place > previous) {
            place = previous;
            m.put16(kPlace, static_cast<std::uint16_t>(place));
            const s32 at = previous - static_cast<s32>(lost) - 1;
            // Entries move down from the end so that none is overwritten before it is copied, and
            // the last one drops out. With the held place at entry 1, the list a, b, 8, c becomes
            // a, 8, b, 8.
            for (s32 j = n - 1; j > at; --j) m.put32(list(j), m.u32(list(j - 1)));
            m.put32(list(at), kPlayerSlot);
        }
        m.put16(kHold, static_cast<std::uint16_t>(m.i16(kHold) - 1));
    }
    // The first three entries are copied once in 21 calls: the copy sets 20 and the next 20 calls
    // count it down. The leader words below use this copy, so they do not flicker when cars swap
    // places quickly.
    if (m.i16(kRefresh) <= 0) {
        m.put32(kFirst, m.u32(list(0)));
        m.put32(kFirst + 4, n == 1 ? rec::kNoSlot : m.u32(list(1)));
        m.put32(kFirst + 8, n < 3 ? rec::kNoSlot : m.u32(list(2)));
        m.put16(kRefresh, 20);
    } else {
        m.put16(kRefresh, static_cast<std::uint16_t>(m.i16(kRefresh) - 1));
    }
    // Each leader word is cleared only when the test before it passed.
    m.put32(kLeaders, 0);
    const u32 first = m.u32(kFirst), second = m.u32(kFirst + 4), third = m.u32(kFirst + 8);
    if (first != rec::kNoSlot && lost <= 2) {
        if (first != kPlayerSlot) {
            m.put32(kLeaders, work_of(m, first));
            // The second word of each pair is the zero-based place with the lost escorts counted
            // in. The limits on lost keep it at 2 or less: one lost escort leaves room for two
            // entries, two leave room for one.
            m.put32(kLeaders + 4, lost);
        }
        m.put32(kLeaders + 8, 0);
        if (second != rec::kNoSlot && lost < 2) {
            if (second != kPlayerSlot) {
                m.put32(kLeaders + 8, work_of(m, second));
                m.put32(kLeaders + 12, lost + 1);
            }
            m.put32(kLeaders + 16, 0);
            if (lost == 0 && third != kPlayerSlot && third != rec::kNoSlot) {
                m.put32(kLeaders + 16, work_of(m, third));
                m.put32(kLeaders + 20, lost + 2);
            }
        }
    }
    // A held place equals the previous one, so it is no improvement and does not start the hold
    // again.
    const bool improved = place < previous;
    if (improved) {
        call(kSound, {92});
        m.put16(kHold, 15);
    }
    const u32 value = image_u32(0x5AFC70 + 4 * static_cast<u32>(place));
    m.put32(kPlaceValue, value);
    store_score(m, static_cast<s32>(value));
    // The score is already stored here, so a quiet passenger loses only the animation.
    if (quiet(*this, player)) return;
    if (improved) {
        if (plays_reactions(m)) rob_anim_487d60(by_chance(*this, 0x220000, 0x220003));
    } else if (place != 1 && plays_reactions(m)) {
        rob_anim_487d60(0x220011);
    }
}

// Kind 17: drive through the gates without knocking their posts. A gate
// passed and knocked in one frame counts as passed: the knock test only
// looks at gates still open.
void T::request_45cca0() {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    constexpr u32 kPosts = 0x7F8A74, kPassed = 0x7F8A7C, kPostsHit = 0x7F8A7D, kLast = 0x7F8A84;
    constexpr u32 kGates = 0x7F1CC8, kGateBytes = 44, kGateState = 40, kBannerSlot = 308;
    constexpr u32 kAge = 0x3F0;
    const u32 player = m.u32(rec::kPlayerWork);
    // The block gives guest addresses for the segment, which takes 16 bytes, and for the midpoint
    // behind it, because the game helpers below take addresses and not host values.
    ScratchBlock block(*this, 32);
    const u32 segment = block.at, middle = block.at + 16;
    // The segment runs from the last position to the present one in x and z. The old position must
    // be read before the loop below overwrites it, or the segment would shrink to a point and
    // cross nothing.
    m.putf(segment, m.f32(kLast));
    m.putf(segment + 4, m.f32(kLast + 8));
    m.putf(segment + 8, m.f32(player + kX));
    m.putf(segment + 12, m.f32(player + kX + 8));
    for (u32 k = 0; k < 3; ++k) m.putf(kLast + 4 * k, m.f32(player + kX + 4 * k));
    const s32 gates = m.i32(kPosts) / 2;
    const auto gate = [&](s32 i) { return kGates + kGateBytes * static_cast<u32>(i); };
    for (s32 i = 0; i < gates; ++i) {
        // Testing the way driven since the last call, and not just the position, catches a gate
        // the car jumps over between two calls. A gate that has left state 0 is not tested again,
        // so it counts once.
        if (m.u32(gate(i) + kGateState) != 0 || segments_449d00(segment, gate(i) + 8) == 0) continue;
        add8(m, kPassed);
        // The low bits hold the state, 1 for knocked and 2 for passed. The top bit marks a change
        // in this call and is taken off again at the end of the second gate loop.
        m.put32(gate(i) + kGateState, 0x80000002u);
    }
    for (u32 slot = kFirstObject; slot < kObjectEnd; ++slot) {
        if (!live(m, slot)) continue;
        const u32 work = work_of(m, slot);
        const u32 type = m.u32(work + kType);
        if (type != 14 && type != 22) continue;
        if (m.u32(work + kHitTick) == 0 || m.u32(work + kHitBy) != kPlayerSlot) continue;
        add8(m, kPostsHit);
        m.put32(work + kAge, 780);
    }
    // Each knocked post takes a fixed part of a gate away. Neither kPenalty nor events_45e2f0
    // comes in here, so posts are the only deduction.
    const float score = (static_cast<float>(m.u8(kPassed)) -
                         image_f32(0x628064) * static_cast<float>(VLR_UNITY_ID::s8(m, kPostsHit))) *
                        image_f32(0x5B0064);
    m.put32(kScore, static_cast<u32>(trunc(score)));
    driving::PcMatrixStack& stack = context->matrices;
    for (s32 i = 0; i < gates; ++i) {
        const u32 g = gate(i);
        const u32 post_a = m.u32(g), post_b = m.u32(g + 4);
        if (m.u32(g + kGateState) == 0 && (m.u32(post_a + kHitTick) != 0 || m.u32(post_b + kHitTick) != 0))
            m.put32(g + kGateState, 0x80000001u);
        // The copy is taken after both possible changes, so it still carries the top bit when the
        // banner is handled, whichever of them happened.
        const u32 state = m.u32(g + kGateState);
        const u32 slot = kBannerSlot + static_cast<u32>(i);
        if (live(m, slot)) {
            const u32 banner = work_of(m, slot);
            driving::CourseProbe at;
            if (state != 0) {
                // A gate that is passed or knocked has its banner moved to one fixed point taken
                // from the image; an open gate has it between its two posts, raised a little.
                const float k = image_f32(0x5B0060);
                at = {k, k, k};
            } else {
                blend_40f180(middle, post_a + 0x40, post_b + 0x40, 0.5f, 0.5f);
                at = vec(middle);
                at.y = at.y + image_f32(0x5B005C);
            }
            // The push must be matched on every way out, so the handler pops before it rethrows.
            // An unmatched entry would stay on the shared stack for whatever uses it next.
            driving::pc_matrix_push_unit(stack);
            try {
                driving::pc_matrix_translate_vector(stack, at);
                driving::pc_matrix_rotate_y(stack, m.f32(g + 32) + image_f32(0x628260));
                driving::pc_matrix_rotate_x(stack, m.f32(g + 28));
                driving::pc_matrix_get(stack, m.bytes(banner, 64));
            } catch (...) {
                driving::pc_matrix_pop(stack);
                throw;
            }
            driving::pc_matrix_pop(stack);
            // The banner's word is set to zero only in the call in which the gate changed, which
            // is why the top bit has to survive until here.
            if ((state & 0x80000000u) != 0) m.putf(banner + 0x74, 0.0f);
        }
        if ((state & 0x80000000u) != 0) m.put32(g + kGateState, state & 0x7FFFFFFFu);
    }
}

namespace {
namespace VLR_UNITY_ID {

// Whether the link from p to q crosses a side of the car's box, in the car's
// own frame; the game's four side tests in its order and precision.
bool link_crosses(const T& t, const PcRaceMemory& m, u32 player, driving::CourseProbe p, driving::CourseProbe q) {
    const float x_max = m.f32(player + 0x338), x_min = m.f32(player + 0x344);
    const float z_max = m.f32(player + 0x340), z_min = m.f32(player + 0x34C);
    const float eps = t.image_f32(0x5E0AB8), eps2 = t.image_f32(0x5E0ABC);
    const float t0 = t.image_f32(0x619A34), one = t.image_f32(0x62806C);
    const float dx = q.x - p.x, dz = q.z - p.z;
    const auto within = [](float v, float lo, float hi) { return v >= lo && v <= hi; };
    // u is the fraction of the link at which it meets the side, and the other coordinate is then
    // interpolated and held against the box. For p at x 4, z 0, q at x 0, z 2 and a side at x 1, u
    // is -3 / -4 = 0.75 and z, with one as 1, is 1.5.
    const auto across_x = [&](float side) {
        const float u = (side - p.x) / dx;
        return within(u, t0, one) && within((one - u) * p.z + u * q.z, z_min, z_max);
    };
    const auto across_z = [&](float side) {
        const float u = (side - p.z) / dz;
        return within(u, t0, one) && within((one - u) * p.x + u * q.x, x_min, x_max);
    };
    // The direction of the link picks the side: falling x is held against x_max and rising x
    // against x_min, the sides a link would enter by. The size test comes before the call, so a
    // link with hardly any x extent is not divided by it.
    if (dx < eps && std::fabs(dx) >= eps && across_x(x_max)) return true;
    if (dx > eps2 && std::fabs(dx) >= eps && across_x(x_min)) return true;
    if (dz < eps && std::fabs(dz) >= eps && across_z(z_max)) return true;
    return dz > eps2 && std::fabs(dz) >= eps && across_z(z_min);
}

// The product is formed in the x87 type and rounded to a single only once, when it is stored.
float turn(const T& t, std::int16_t angle) {
    return (-(driving::X87(angle) * driving::X87(t.image_f32(0x628254)))).stored();
}

}  // namespace VLR_UNITY_ID
}  // namespace

// Kind 9: break the links between paired cars by driving through them.
void T::request_45efb0() {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    constexpr u32 kPairs = 0x800AF8, kPairBytes = 56, kRequired = 0x7F23D0, kBroken = 0x7F23D2,
                  kValue = 0x7F23D8;
    const u32 player = m.u32(rec::kPlayerWork);
    events_45e2f0(0x5B0174);
    driving::PcMatrixStack& stack = context->matrices;
    driving::pc_matrix_push_unit(stack);
    try {
        // The car's turns are undone here and its position last. Each step acts on points before
        // the ones issued earlier, so a point is first moved relative to the car and then turned
        // into its frame.
        driving::pc_matrix_rotate_y(stack, -m.f32(player + 0x2E8));
        driving::pc_matrix_rotate_z(stack, turn(*this, m.i16(player + 0x30)));
        driving::pc_matrix_rotate_x(stack, turn(*this, m.i16(player + 0x2C)));
        driving::pc_matrix_rotate_y(stack, turn(*this, m.i16(player + 0x2E)));
        const driving::CourseProbe at = vec(player + kX);
        driving::pc_matrix_translate_vector(stack, {-at.x, -at.y, -at.z});
        for (u32 k = 0; k < 10; ++k) {
            const u32 pair = kPairs + kPairBytes * k;
            const u32 first = m.u32(pair), second = m.u32(pair + 4);
            if (first == rec::kNoSlot || second == rec::kNoSlot) continue;
            const driving::CourseProbe p = driving::pc_matrix_point(stack, vec(pair + 8));
            const driving::CourseProbe q = driving::pc_matrix_point(stack, vec(pair + 20));
            if (!link_crosses(*this, m, player, p, q)) continue;
            for (u32 slot : {first, second}) {
                // A car that is no longer live is left alone, but its link still counts as broken.
                if (!live(m, slot)) continue;
                const u32 car = work_of(m, slot);
                // Bits 15 and 16 form one field that is set to 2: both are cleared first, so an
                // old value of 1 does not turn into 3.
                m.put32(car + 0xC5C, (m.u32(car + 0xC5C) & ~0x18000u) | 0x10000u);
            }
            // Emptying both slots makes the loop skip this pair from now on, so a link is counted
            // once.
            m.put32(pair, rec::kNoSlot);
            m.put32(pair + 4, rec::kNoSlot);
            if (m.u8(player + 0x11) == 9) {
                rob_anim_487d60(0x6003D);
            } else {
                rob_anim_487d60(by_chance(*this, 0x6003E, 0x6003F));
            }
            m.put16(kBroken, static_cast<std::uint16_t>(m.u16(kBroken) + 1));
            if (m.i16(kBroken) > m.i16(kRequired)) call(kSound, {82});
            m.put32(kValue, static_cast<u32>(count_value(*this, m.i16(kBroken), m.i16(kRequired))));
        }
    } catch (...) {
        driving::pc_matrix_pop(stack);
        throw;
    }
    driving::pc_matrix_pop(stack);
    // kValue changes only when a link breaks, but the penalty may have grown in this call, so the
    // score is stored each time.
    store_score(m, m.i32(kValue));
}

namespace {
namespace VLR_UNITY_ID {

// kFallY is the y of the position at 0x40 and kRestY the y of the resting point at 0xA4, which is
// why whole vectors are copied between the two elsewhere.
constexpr u32 kFallY = 0x44, kRestY = 0xA8, kFallTime = 0x74, kFallState = 0x7C, kRising = 0xBC;

// One frame of an object's fall onto its resting place; true when it landed.
bool fall_step(const T& t, const PcRaceMemory& m, u32 work) {
    const float rest = m.f32(work + kRestY);
    // An object at its resting height does not fall and does not report a landing. As landing sets
    // the height to exactly this value, true is returned once per fall.
    if (!(m.f32(work + kFallY) > rest)) return false;
    const float v = m.f32(work + kFallTime);
    // The height comes from the elapsed time and not from the last height. At time zero it is the
    // resting height plus the lift at 0x628128, the same lift that is added wherever a fall is
    // prepared.
    const float y = v * t.image_f32(0x6282D4) + rest + t.image_f32(0x628128) - v * v * t.image_f32(0x5B02C0);
    if (y <= rest) {
        m.putf(work + kFallY, rest);
        m.putf(work + kFallTime, 0.0f);
        return true;
    }
    m.putf(work + kFallY, y);
    m.putf(work + kFallTime, v + t.image_f32(0x5AFC4C));
    return false;
}

}  // namespace VLR_UNITY_ID
}  // namespace

// The five pieces a landed object bursts into, in the debris slots from the
// next offset. The offset advances once per live piece, so pieces in slots
// that are not live leave it behind the slots used, and a burst from offset
// 36 or more reaches slots 348 to 351, as the game's does.
namespace {
namespace VLR_UNITY_ID {

void burst_debris(T& t, u32 object) {
    const PcRaceMemory& m = *t.memory;
    constexpr u32 kNext = 0x7F8AE8, kDebrisSlot = 308;
    // The signed 16-bit word at 0xCE picks a pattern of five 28-byte entries: an offset at +0, the
    // x, y and z angles at +12, +16 and +20, and a scale at +24.
    const u32 pattern = t.image_u32(0x64AAA8 + 4 * static_cast<u32>(static_cast<s32>(m.i16(object + 0xCE))));
    u32 j = m.u32(kNext);
    if (j >= 40) {
        j = 0;
        m.put32(kNext, 0);
    }
    driving::PcMatrixStack& stack = t.context->matrices;
    for (u32 k = 0; k < 5; ++k) {
        // The start offset j is read once, so the increments of kNext inside the loop do not
        // disturb the slots of this burst. From offset 5 the pieces take slots 313 to 317.
        const u32 slot = kDebrisSlot + j + k;
        if (!live(m, slot)) continue;
        const u32 piece = work_of(m, slot);
        const u32 e = pattern + 28 * k;
        const float scale = t.image_f32(e + 24);
        driving::pc_matrix_push_unit(stack);
        try {
            driving::pc_matrix_translate_vector(stack, t.vec(object + 0x40));
            driving::pc_matrix_translate_vector(stack, {t.image_f32(e), t.image_f32(e + 4), t.image_f32(e + 8)});
            driving::pc_matrix_rotate_y(stack, t.image_f32(e + 16));
            driving::pc_matrix_rotate_x(stack, t.image_f32(e + 12));
            driving::pc_matrix_rotate_z(stack, t.image_f32(e + 20));
            float uniform[16] = {scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, 1.0f};
            // The scale is issued last and so acts on the piece alone. Issued before the offset,
            // it would also change how far the piece lies from the object.
            driving::pc_matrix_multiply_current(stack, driving::Bytes(reinterpret_cast<std::uint8_t*>(uniform), 64));
            driving::pc_matrix_get(stack, m.bytes(piece, 64));
        } catch (...) {
            driving::pc_matrix_pop(stack);
            throw;
        }
        driving::pc_matrix_pop(stack);
        // The matrix just stored keeps its translation in the fourth row, at byte 48, and that row
        // becomes the piece's position.
        for (u32 c = 0; c < 12; c += 4) m.put32(piece + 0x40 + c, m.u32(piece + 48 + c));
        for (u32 c = 0; c < 12; c += 4) m.put32(piece + 0x68 + c, t.image_u32(e + 12 + c));
        m.putf(piece + 0x50, scale);
        t.call(0x43EB60, {256, piece + 0x40, 0, 0, 0});
        // The resting point is copied before the lift in the next statement. The other way round,
        // both heights would be equal and fall_step would return at its first test, leaving the
        // piece in the air.
        for (u32 c = 0; c < 12; c += 4) m.put32(piece + 0xA4 + c, m.u32(piece + 0x40 + c));
        m.putf(piece + kFallY, m.f32(piece + kFallY) + t.image_f32(0x628128));
        m.put32(piece + 0x94, 1);
        m.put32(piece + kRising, 0);
        m.put32(piece + 0xC0, 1);
        m.put32(piece + 0xC4, 0);
        m.putf(piece + kFallTime, 0.0f);
        m.put32(piece + kFallState, 0);
        // All ones is no slot number, so the piece cannot count as touched by the player before
        // something writes the word.
        m.put32(piece + 0x80, 0xFFFFFFFFu);
        m.put32(kNext, m.u32(kNext) + 1);
        t.call(0x440BB0, {slot, 0x4AC440});
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace

// Kind 19: hit the objects that fall onto the road ahead. It also runs as
// the mode callback after the request ended, so the objects keep moving.
void T::request_461940() {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    constexpr u32 kInStretch = 0x7F8ADC, kRequired = 0x7F8ADE, kHits = 0x7F8AE2, kDebrisHits = 0x7F8AE4,
                  kReleased = 0x7F8AF0;
    constexpr u32 kObjectScanEnd = 282, kDebrisFirst = 308, kDebrisEnd = 348;
    const u32 player = m.u32(rec::kPlayerWork);
    events_45e2f0(0x5B02C4);
    for (u32 slot = kFirstObject; slot < kObjectScanEnd; ++slot) {
        if (!live(m, slot)) continue;
        const u32 work = work_of(m, slot);
        if (m.u32(work + kType) != 18) continue;
        if (m.u32(work + 0xC0) == 0) {
            const s32 released = m.i32(kReleased);
            // The released count is read again for each object, so several can be let go in one
            // call. With the player at section 100, objects up to section 140 qualify, and
            // kInStretch limits how many are released in all.
            if (released < m.i16(kInStretch) && m.i16(player + kPosition) + 40 >= m.i16(work + 0xCC)) {
                if (released == 0) rob_anim_487d60(0x220011);
                m.put32(work + 0xC0, 1);
                m.put32(kReleased, static_cast<u32>(released) + 1);
            }
            continue;
        }
        if (m.u32(work + kRising) != 0) {
            if (m.f32(work + kFallY) > m.f32(work + kRestY)) {
                // A thrown object moves by its own vector at 0xB0 instead of along the curve of
                // fall_step, until it is back at its resting height.
                add_40ef10(work + 0x40, work + 0xB0);
                if (m.f32(work + kRestY) >= m.f32(work + kFallY)) {
                    // Coming down puts the object back on its resting point in x and z as well.
                    // The lift and the cleared time then prepare an ordinary fall, which starts in
                    // the next call because the branch for this one is already taken.
                    for (u32 c = 0; c < 12; c += 4) m.put32(work + 0x40 + c, m.u32(work + 0xA4 + c));
                    m.putf(work + kFallY, m.f32(work + kFallY) + image_f32(0x628128));
                    m.put32(work + kRising, 0);
                    m.putf(work + kFallTime, 0.0f);
                }
            }
        } else if (m.u32(work + kFallState) != 2 && fall_step(*this, m, work)) {
            burst_debris(*this, work);
        }
        if (m.u32(work + kFallState) == 1 && m.u32(work + 0x80) == kPlayerSlot) {
            m.put16(kHits, static_cast<std::uint16_t>(m.u16(kHits) + 1));
            rob_anim_487d60(0x260009);
        }
    }
    for (u32 slot = kDebrisFirst; slot < kDebrisEnd; ++slot) {
        if (!live(m, slot)) continue;
        const u32 piece = work_of(m, slot);
        if (m.u32(piece + kFallState) == 2) continue;
        // The result is ignored on purpose of the data flow: a piece that lands just lies there
        // and does not burst again.
        if (m.u32(piece + kRising) == 0) fall_step(*this, m, piece);
        // Hits on pieces go into a count of their own, which the score below does not use.
        if (m.u32(piece + kType) == 18 && m.u32(piece + kFallState) == 1 && m.u32(piece + 0x80) == kPlayerSlot)
            add8(m, kDebrisHits);
    }
    // As in request_461850, the penalty is taken off in singles before the truncation. The hit
    // count is not capped, so more hits than required score above the full value.
    const float score = image_f32(kFull) / static_cast<float>(m.i16(kRequired)) * static_cast<float>(m.i16(kHits)) -
                        static_cast<float>(m.i32(kPenalty));
    m.put32(kScore, static_cast<u32>(trunc(score)));
}

}  // namespace velora::platform::traffic_module
