// Race event kinds 11 to 14: counted cars, driving condition runs, marked
// cars and number cars, and the contact test kind 14 asks of a query record.
// Each handles its phases in line; their guest words and the gates' shared
// steps are event_kinds_8_10.h's.
#pragma once

#include <cstdlib>

#include "translated/routines/events/event_kinds_8_10.h"

namespace vlrx86::body {

// ---- Kind 11: counted cars ------------------------------------------------------------

// 0x510B80: the counter of every running car in state 5 (the argument is not
// read).
template <class S>
void F_510b80(Ctx<S>& k, u32, u32) {
    using namespace evk;
    // Works 9 to 31 are walked; work 8, the player's, stays out. A work counts as running only
    // when the low two bits of its open byte equal 2, so a value of 1 or 3 is skipped.
    for (u32 n = kFirstOther; n <= kLastWork; ++n) {
        if (!work_live(k, n)) continue;
        const u32 c = work_of(k, n);
        if (k.r32(c + kCarState) == 5) k.w32(c + kCarValue, k.r32(c + kCarValue) + 1);
    }
}

// 0x510BE0: kind 11's step: the override for the event, then every car that
// counts raises the progress; the count against two bounds gives the score.
template <class S>
void F_510be0(Ctx<S>& k, u32 self) {
    using namespace evk;
    // This call comes before the gate, so it runs on each step, even when there is no manager,
    // active event, matching data record or player car.
    k.template method_c<0x521930>(self);
    EventScene s;
    if (!event_gate(k, self, s)) return;
    const u32 mode = k.r32(s.data + kK11Mode);
    u32 phase = event_phase(k, s);
    if (phase == kStartFrame) {
        k.external(kSceneTiming, kMarkerScene, self + kK11Timing, self + kK11FrameLimit);
        // The scene timing call is given this field's address, so 26 has to be stored after it.
        // The display then has a limit of 26 whatever the call left there.
        k.w32(self + kK11FrameLimit, 26);
        k.w32(self + kK11SoundFrames, 0);
        k.w32(self + kK11Counted, 0);
        const u32 list = k.r32(s.data + kDataEntries);
        if (list != 0 && mode == 1) {
            k.external(0x521270, list, 1u);  // through the service, like the dispatcher's marks
            k.template call<0x5212A0>(list, 2u);
        }
        // The order matters: the car's record is copied into the event data, the speed runs in
        // that copy are overwritten, and only then is the copy installed. Setting the speed before
        // the copy would lose it.
        copy_speed_record(k, s);
        u32 speed = k.r16(s.data + kDataSpeed);
        // A halfword of 0xFFFF means the event names no speed of its own, so a default for the
        // mode is used.
        if (speed == 0xFFFF) speed = mode == 1 ? 165 : 150;
        set_speed_runs(k, s.data, speed);
        k.external(kInstallRecord, s.data + kDataRecord);
        k.w32(s.manager + kOverride, 1);
        refill_random_table(k, s, 25);
        k.w32(s.manager + kTrafficHeld, 1);
    } else if (phase == kApproach) {
        // Mode 2 keeps the state 5 counters running through the approach, entered and inside
        // phases, once per step in each.
        if (mode == 2) k.template method<0x510B80>(self, s.event);
    } else if (phase == kEntered) {
        k.w32(s.manager + kAnnounced, 1);
        if (mode == 2) k.w32(s.manager + kAnnounced + 4, 1);
        if (mode != 1) k.w32(s.car + kCarMarked, 1);
        // Each counted car is worth full progress divided by the low bound, so reaching that bound
        // fills the progress. With a low bound of 10, every car adds a tenth of it.
        k.wf(s.data + kK11PerCar, k.rf(kFullProgress) / static_cast<float>(static_cast<i32>(k.r32(s.data + kK11Low))));
        if (mode == 2) k.template method<0x510B80>(self, s.event);
    }
    // The phase is read again, not reused, so the tests below see the event as it stands after the
    // calls made above.
    phase = event_phase(k, s);
    if (phase == kInside) {
        for (u32 n = kFirstOther; n <= kLastWork; ++n) {
            if (!work_live(k, n)) continue;
            const u32 c = work_of(k, n);
            // The sound needs a state 1 car exactly 7 course positions ahead of the player and at
            // least 60 frames on the counter. The reset below also keeps a second car in the same
            // frame from sounding again.
            if (k.r32(c + kCarState) == 1 && course_position(k, c) - course_position(k, s.car) == 7 &&
                static_cast<i32>(k.r32(self + kK11SoundFrames)) > 59) {
                const i32 t = static_cast<i32>(k.external(0x44FE40));
                k.external(kSound, k.r32(0x5B02E0 + 4 * static_cast<u32>(t % 3)));
                k.w32(self + kK11SoundFrames, 0);
            }
            // A car counts when its counted byte is set and its held word is zero. Progress and
            // the object's own tally rise together; the tally, not the progress, decides the end
            // score.
            if (k.r8(c + kCarCounted) != 0 && k.r32(c + kCarHeld) == 0) {
                k.wf(s.event + kMeasure, k.rf(s.event + kMeasure) + k.rf(s.data + kK11PerCar));
                k.w32(s.manager + kGoodMove, 1);
                k.w32(self + kK11Counted, k.r32(self + kK11Counted) + 1);
            }
        }
        // The counter rises once per frame, outside the car loop. After a sound resets it to 0 it
        // leaves that frame at 1, so the next sound can come 60 frames later at the earliest.
        k.w32(self + kK11SoundFrames, k.r32(self + kK11SoundFrames) + 1);
        if (mode == 2) k.template method<0x510B80>(self, s.event);
    } else if (phase == kLeft) {
        // The hold, the override, the installed record and the car mark are undone before the
        // result is tested, so an event that ends without a score is cleaned up as well.
        k.w32(s.manager + kTrafficHeld, 0);
        k.w32(s.manager + kOverride, 0);
        k.external(kInstallRecord, 0u);
        k.w32(s.car + kCarMarked, 0);
        if (k.r32(s.event + kResult) != kResultScored) return;
        const i32 n = static_cast<i32>(k.r32(self + kK11Counted));
        const i32 lo = static_cast<i32>(k.r32(s.data + kK11Low)), hi = static_cast<i32>(k.r32(s.data + kK11High));
        u32 points = 0;
        // This test comes first and so protects the division below: once n is above lo, the middle
        // branch can only be reached with hi greater than lo.
        if (n <= lo) {
            points = 0;
        } else if (n < hi) {
            // The middle band scores by the share of the way from the low to the high bound. With
            // bounds 10 and 20, a count of 15 gives a ratio of 0.5, which is scaled and truncated.
            const float ratio = static_cast<float>(static_cast<i32>(static_cast<u32>(n) - static_cast<u32>(lo))) /
                                static_cast<float>(static_cast<i32>(static_cast<u32>(hi) - static_cast<u32>(lo)));
            points = static_cast<u32>(velora::driving::truncate_or(ratio * k.rf(kK6EndFactor)));
        } else {
            // From the high bound up the score is 70 plus 5 for every car beyond it. With a high
            // bound of 20, a count of 22 gives 2 * 5 + 70 = 80.
            points = (static_cast<u32>(n) - static_cast<u32>(hi)) * 5 + 70;
        }
        add_score(k, s.event, points);
    }
}

// 0x510A10: kind 11's display: a marker over the cars near the player that
// have not counted yet (data mode 1, inside the window).
template <class S>
void F_510a10(Ctx<S>& k, u32 self) {
    using namespace evk;
    k.external(kBaseMethod);
    EventScene s;
    if (!event_gate(k, self, s)) return;
    if (event_phase(k, s) != kInside || k.r32(s.data + kK11Mode) != 1) return;
    const u32 player = work_of(k, kPlayerWork);
    for (u32 n = kFirstOther; n <= kLastWork; ++n) {
        if (!work_live(k, n)) continue;
        const u32 c = work_of(k, n);
        // The distance test has no lower limit: a car behind the player gives a negative
        // difference and passes. Only cars 10 or more positions ahead are left out by it.
        if ((k.r8(c + kCarFlags) & 1) != 0 || k.r8(c + kCarCounted) != 0 || k.rf(c + kCarGrip) != k.rf(kLiveGrip) ||
            course_position(k, c) - course_position(k, player) >= 10)
            continue;
        const i32 frame = s16_at(k.r16(c + kCarMarkerFrame));
        float size = k.rf(0x5B006C);
        // Up to frame 25 the marker keeps its base size; each frame past that takes off one more
        // fixed amount.
        if (frame > 25) size = size - static_cast<float>(frame - 25) * k.rf(0x5B0068);
        k.external(kSprite, kMarkerScene, c + kCarPoint, 0xFFFFFFFFu, static_cast<u32>(frame), size, -0.02f, 0.0f, 0u,
                   0.0f);
        const i32 next = s16_at(k.r16(c + kCarMarkerFrame) + 1);
        const i32 limit = static_cast<i32>(k.r32(self + kK11FrameLimit));
        // The frame counter belongs to the car and stops at limit - 1 instead of starting over.
        // With the limit of 26 it reaches 25 and stays there.
        k.w16(c + kCarMarkerFrame, static_cast<u32>(next >= limit ? limit - 1 : next));
    }
}

// ---- Kind 12: driving condition run ------------------------------------------------------

// The highlight bit of an event slot's work (only while the slot is in use).
template <class S>
void clear_highlight(Ctx<S>& k, u32 slot) {
    // The slot must be a real index, since it addresses the open bytes directly; both callers rule
    // out kNoHighlight first. The test is looser than work_live: either low bit set is enough.
    if ((k.r8(evk::kOpen + slot) & 3) == 0) return;
    const u32 w = work_of(k, slot);
    k.w32(w + 4, k.r32(w + 4) & ~(1u << 27));
}

// 0x510630: kind 12's step: progress while the car holds its condition, the
// slot it names highlighted, comments by speed, the score at the end.
template <class S>
void F_510630(Ctx<S>& k, u32 self) {
    using namespace evk;
    k.template method_c<0x521930>(self);
    EventScene s;
    if (!event_gate(k, self, s)) return;
    // The rate scales the event length in add_distance_progress, so progress becomes full after f
    // times the length has been driven while holding. The same f sets the range of the deduction
    // at the end.
    const float f = k.rf(s.data + kK12Rate) * k.rf(0x6281C0);
    const float step = progress_step(k, s.manager);
    const u32 phase = event_phase(k, s);
    if (phase == kStartFrame) {
        k.w32(s.manager + kStarted, 1);
        k.w32(s.manager + kHighlight, kNoHighlight);
        k.w32(s.manager + kTrafficHeld, 1);
        const u32 list = k.r32(s.data + kDataEntries);
        if (list != 0) k.template call<0x5212A0>(list, 1u);
        k.w32(self + kK12VoiceFrames, 0);
    } else if (phase == kInside) {
        // The old slot is kept before anything below can change the highlight, so that its bit can
        // be cleared once the new slot is known.
        const u32 old = k.r32(s.manager + kHighlight);
        const i32 angle = s16_at(k.r16(s.car + kCarAngle));
        // The condition value must be strictly above its threshold, and the signed angle must lie
        // from -1499 to 1499, both ends included.
        const bool holds = k.rf(s.car + kCarCondition) > k.rf(0x628304) && angle >= -1499 && angle <= 1499;
        // The distance goes back to zero on both changes, into holding and out of it, so it
        // measures the current stretch of either sort. Losing the hold also drops the highlight.
        if (holds && k.r32(s.data + kK12Holding) == 0) {
            k.wf(s.data + kK12Distance, 0.0f);
            k.w32(s.data + kK12Holding, 1);
        } else if (!holds && k.r32(s.data + kK12Holding) != 0) {
            k.wf(s.data + kK12Distance, 0.0f);
            k.w32(s.data + kK12Holding, 0);
            k.w32(s.manager + kHighlight, kNoHighlight);
        }
        // The step is added after the reset, so the frame in which the state changes already
        // counts toward the new stretch.
        k.wf(s.data + kK12Distance, k.rf(s.data + kK12Distance) + step);
        // The counter rises in every inside frame, held or not, but it is tested only while
        // holding. It is therefore at least 1 at the test, and zero never passes as a multiple.
        k.w32(self + kK12VoiceFrames, k.r32(self + kK12VoiceFrames) + 1);
        if (k.r32(s.data + kK12Holding) != 0) {
            add_distance_progress(k, s.event, f, step);
            k.w32(s.manager + kHighlight, k.r32(s.car + kCarHighlight));
            const u32 v = speed_units(k, s.car);
            const i32 n = static_cast<i32>(k.r32(self + kK12VoiceFrames));
            // A faster car gets a comment sooner. At 250 the counter matches first at 120, at 210
            // first at 180, and at 160 first at 220. Each comment restarts the counter.
            if ((v > 240 && n % 120 == 0) || (v > 200 && n % 180 == 0) || (v > 150 && n % 220 == 0)) {
                k.w32(self + kK12VoiceFrames, 0);
                // Three of the four remainders ask for a navigation voice drawn from the timer;
                // the fourth takes one of two comment lines in turn.
                if (guest_rand(k) % 4 != 0) {
                    voice_pick(k, s, 0xFFFFFFFF);
                } else {
                    // The count is raised before its parity picks the line. Wrapping from 65535 to
                    // 0 still goes from odd to even, so the two lines keep alternating.
                    const u32 count = (k.r16(kCommentCount) + 1) & 0xFFFF;
                    k.w16(kCommentCount, count);
                    const u32 voice = static_cast<u32>(s16_at(k.r16((count & 1) ? 0x5E5FB6 : 0x5E5FB4)));
                    k.external(kVoice, voice, 60u, 9u);
                }
            }
        }
        const u32 now = k.r32(s.manager + kHighlight);
        // The old slot is cleared only when the highlight has moved or ended. An unchanged slot
        // keeps its bits and is simply written again below.
        if (old != kNoHighlight && old != now) clear_highlight(k, old);
        if (now != kNoHighlight && (k.r8(kOpen + now) & 3) != 0) {
            const u32 w = work_of(k, now);
            // The mask clears bits 27 to 30 and the value sets 27, 28 and 30, which leaves bit 29
            // at zero. clear_highlight later takes away bit 27 alone.
            k.w32(w + 4, (k.r32(w + 4) & 0x87FFFFFFu) | 0x58000000u);
        }
    } else if (phase == kLeft) {
        k.w32(s.manager + kTrafficHeld, 0);
        // The highlighted slot has to be read and cleared before the manager's word is set to
        // kNoHighlight, or its work would keep the bit.
        const u32 h = k.r32(s.manager + kHighlight);
        if (h != kNoHighlight) clear_highlight(k, h);
        k.external(kInstallRecord, 0u);
        k.w32(s.manager + kHighlight, kNoHighlight);
        if (k.r32(s.event + kResult) != kResultScored) return;
        const float full = k.rf(kFullProgress);
        // Here x is how far net progress went from full toward full / f, the amount for the whole
        // length. With f at 0.5 and net progress at 1.5 times full, x is 0.5 / 1 = 0.5. Only the
        // upper side is capped.
        float x = ((k.rf(s.event + kMeasure) - k.rf(s.event + kPenalty)) - full) / (full / f - full);
        if (x > k.rf(kRampMax)) x = k.rf(kRampMax);
        const u32 a = end_score(k, s, k.rf(kEndFactor));
        const u32 b = static_cast<u32>(velora::driving::truncate_or(x * k.rf(kDeduction)));
        // The subtraction and the sum are unsigned and wrap, so a deduction larger than the end
        // score lowers the event's score as a signed number would.
        add_score(k, s.event, a - b);
    }
}

// ---- Kind 13: marked cars ---------------------------------------------------------------

template <class S>
u32 symbol_scene(Ctx<S>& k, u32 self, u32 symbol) {
    // The table holds rows of three words, one row per set: set 2 with symbol 1 reads word 7. The
    // sound table below is laid out the same way.
    return k.r32(evk::kSymbolScenes + 4 * (symbol + 3 * k.r32(self + evk::kK13Set)));
}
template <class S>
u32 symbol_sound(Ctx<S>& k, u32 self, u32 symbol) {
    return k.r32(evk::kSymbolSounds + 4 * (3 * k.r32(self + evk::kK13Set) + symbol));
}

// 0x50FAF0: the restart slot.
template <class S>
void F_50faf0(Ctx<S>& k, u32 self) {
    k.external(evk::kBaseMethod);
    k.w8(self + evk::kK13Cycle, 0);
}

// 0x50FD40: the frame limits of the set's symbol scenes.
template <class S>
void F_50fd40(Ctx<S>& k, u32 self) {
    using namespace evk;
    // The set and the symbol count must already be stored in the object, because both are read
    // here. Each symbol gets its own timing word and its own limit word.
    for (u32 i = 0; static_cast<i32>(i) < static_cast<i32>(k.r32(self + kK13Symbols)); ++i)
        k.external(kSceneTiming, k.r32(kSymbolScenes + 4 * (3 * k.r32(self + kK13Set) + i)), self + kK13Timing + 4 * i,
                   self + kK13Limits + 4 * i);
}

// 0x50FD80: the event's set-up: distinct target draws, the sub-parts' start
// positions and the traffic entries made symbol cars. Answers the entries.
template <class S>
u32 F_50fd80(Ctx<S>& k, u32 self, u32 event) {
    using namespace evk;
    const u32 data = k.r32(event + kData);
    const u32 list = k.r32(data + kDataEntries);
    // Without a list nothing is drawn: the targets, the sub-part starts and the object's entry
    // count stay as they were.
    if (list == 0) return 0;
    // The limit of 3 also lets the draws end. The step sets three symbols, and a fourth distinct
    // one could never be found by the loop below.
    if (k.r8(data + kK13Draws) >= 4) k.w8(data + kK13Draws, 3);
    for (u32 j = 0; j < k.r8(data + kK13Draws); ++j) {
        const auto draw = [&] { return guest_mod(k, guest_rand(k), static_cast<i32>(k.r32(self + kK13Symbols))); };
        i32 r = draw();
        if (j >= 1) {
            // A symbol drawn before is thrown away and drawn again, so the number of random calls
            // varies while the drawn targets stay distinct.
            for (;;) {
                bool seen = false;
                for (u32 i = 0; i < j && !seen; ++i) seen = static_cast<i32>(k.r32(data + kK13DrawnTargets + 4 * i)) == r;
                if (!seen) break;
                r = draw();
            }
        }
        k.w32(data + kK13DrawnTargets + 4 * j, static_cast<u32>(r));
    }
    if (k.r8(data + kK13Parts) >= 4) k.w8(data + kK13Parts, 3);
    const u32 parts = k.r8(data + kK13Parts);
    for (u32 i = 0; i < parts; ++i) k.w32(data + kK13Targets + 4 * i, k.r32(data + kK13DrawnTargets + 4 * i));
    const i32 start = s16_at(k.r16(event + kStart));
    // The course is cut into equal parts. A start of 100, an end of 400 and three parts give a
    // step of 100 and starts at 100, 200 and 300.
    const i32 step = guest_quotient(k, s16_at(k.r16(event + kEnd)) - start, static_cast<i32>(parts));
    // All three starts are set to 0xFFFF first, so those of unused sub-parts read as -1.
    for (u32 i = 0; i < 3; ++i) k.w16(data + kK13Starts + 2 * i, 0xFFFF);
    for (u32 i = 0; i < parts; ++i) k.w16(data + kK13Starts + 2 * i, static_cast<u32>(start + static_cast<i32>(i) * step));
    const u32 n = k.template call<0x5212D0>(list);
    k.w32(self + kK13Entries, n);
    for (u32 i = 0; i < n; ++i) {
        const u32 e = list + kListEntrySize * i;
        // A zero first word marks the entry as free for F_50fee0, which gives symbols only to such
        // entries. The symbol itself, at +0x10, is filled in there.
        k.w32(e, 0);
        k.w8(e + 0x0C, 2);
        k.w32(e + 0x10, 0);
    }
    return n;
}

// 0x50FEE0: the free entries' symbols for sub-part `part`: mostly its target,
// less often right after a target was given.
template <class S>
void F_50fee0(Ctx<S>& k, u32 self, u32 part) {
    using namespace evk;
    const u32 manager = k.r32(self + revt::kOwner);
    const u32 data = k.r32(k.r32(manager + kActive) + kData);
    const u32 list = k.r32(data + kDataEntries);
    if (list != 0) {
        u32 t = 0;
        for (u32 i = 0; static_cast<i32>(i) < static_cast<i32>(k.r32(self + kK13Entries)); ++i) {
            const u32 e = list + kListEntrySize * i;
            // Entries whose first word is no longer zero keep their symbol, so a later sub-part
            // changes only those still free.
            if (k.r32(e) != 0) continue;
            const float x = static_cast<float>(guest_rand(k) & 0x7FFF) * k.rf(0x628154);
            const u32 target = k.r32(data + kK13DrawnTargets + 4 * part);
            u32 symbol = target;
            // The threshold for taking the target depends on whether the entry handled just before
            // got it. When the test fails, the symbol comes from all the drawn targets, so it can
            // still turn out to be this one.
            if (!(x < k.rf(t == 1 ? 0x6282C4 : 0x628084))) {
                const i32 j = guest_mod(k, guest_rand(k), static_cast<i32>(k.r8(data + kK13Draws)));
                symbol = k.r32(data + kK13DrawnTargets + 4 * static_cast<u32>(j));
            }
            k.w32(e + 0x10, symbol);
            t = symbol == target ? 1 : 0;
        }
    }
    // The flag is set even when there is no list, so the step asks only once for each sub-part.
    k.w32(self + kK13Assigned + 4 * part, 1);
}

// Whether a car's marker or number is hidden.
template <class S>
bool car_hidden(Ctx<S>& k, u32 c) {
    using namespace evk;
    return ((k.r8(c + kCarHideA) & 1) && (k.r8(c + kCarHideB) & 1)) || (k.r8(c + kCarFlags) & 1);
}
inline bool drawn_phase(u32 p) { return p == 2 || p == 3 || p == 4 || p == 5 || p == 7; }

// sin(frames x K1 x rate) x scale, in the x87's single precision.
template <class S>
float marker_wave(Ctx<S>& k, i32 frames, u32 rate, u32 scale) {
    // Here rate and scale are guest addresses, not values. The products are formed on the x87
    // stack in this order, and changing the order could change the rounding.
    k.fld(static_cast<double>(frames));
    k.fmul(k.rf(0x5A91BC));
    k.fmul(k.rf(rate));
    k.fsin();
    k.fmul(k.rf(scale));
    return static_cast<float>(k.fpop());
}

// 0x50FB00: the display slot: a bobbing symbol over every live symbol car
// near the player, the target's pulsing.
template <class S>
void F_50fb00(Ctx<S>& k, u32 self) {
    using namespace evk;
    k.external(kBaseMethod);
    EventScene s;
    if (!event_gate(k, self, s) || !drawn_phase(event_phase(k, s))) return;
    const u32 target = k.r32(s.data + kK13Targets + 4 * k.r8(self + kK13Part));
    const u32 player = work_of(k, kPlayerWork);
    const i32 cycle = k.r8(self + kK13Cycle);
    // The walk goes down from 31 to 9 and stops at 8, so the unsigned index never wraps below
    // zero.
    for (u32 n = kLastWork; n >= kFirstOther; --n) {
        if (!work_live(k, n)) continue;
        const u32 c = work_of(k, n);
        if (car_hidden(k, c) || k.r8(c + kCarCounted) != 0 || k.rf(c + kCarGrip) != k.rf(kLiveGrip)) continue;
        // Cars behind the player pass this test too; only those 40 or more positions ahead are
        // dropped.
        if (!(course_position(k, c) < course_position(k, player) + 40) || k.r32(c + kCarState) != 2) continue;
        const u32 symbol = k.r32(c + kCarValue);
        float size = k.rf(0x5B43EC), lift;
        // The current target changes in size and height. Other symbols change only in height, and
        // their wave runs backward through 30 - cycle, which stays at zero or above because the
        // step keeps the cycle between 0 and 30.
        if (symbol == target) {
            size = marker_wave(k, cycle, 0x5E5F54, 0x5B0068) + k.rf(0x5B43EC);
            lift = marker_wave(k, cycle, 0x6280C8, 0x5B005C);
        } else {
            lift = marker_wave(k, 30 - cycle, 0x6280C8, 0x6282A0);
        }
        // The sprite call takes a guest address, so the raised point is built in guest stack
        // space. Only the middle coordinate differs, and the car's own point is left alone.
        Locals at(k.c, 12);
        k.w32(at.at(0), k.r32(c + kCarPoint));
        k.wf(at.at(4), (k.rf(c + kCarPoint + 4) + k.rf(0x6280B0)) + lift);
        k.w32(at.at(8), k.r32(c + kCarPoint + 8));
        k.external(kSprite, symbol_scene(k, self, symbol), at.at(0), 0xFFFFFFFFu,
                   static_cast<u32>(s16_at(k.r16(c + kCarMarkerFrame))), size, 0u, 0u, 1u, 0.1f);
        const u32 next = (k.r16(c + kCarMarkerFrame) + 1) & 0xFFFF;
        // The animation loops: on reaching the symbol's limit the frame goes back to 0. The
        // comparison is for equality, so the counter has to move one frame at a time.
        k.w16(c + kCarMarkerFrame, static_cast<i32>(s16_at(next)) == static_cast<i32>(k.r32(self + kK13Limits + 4 * symbol))
                                       ? 0u
                                       : next);
    }
}

// The touch voices' rotation: three of four touches alternate lines 0 and
// 1, every fourth takes the next of lines 2 to 5.
template <class S>
u32 touch_voice(Ctx<S>& k) {
    using namespace evk;
    const i32 o = s16_at(k.r16(kTouchCount));
    k.w16(kTouchCount, static_cast<u32>(o + 1));
    if (((o + 1) & 3) != 0) return (static_cast<u32>(o) & 1) ^ (k.r16(kTouchRotation) & 1) ^ 1;
    k.w16(kTouchRotation, (k.r32(kTouchRotation) + 1) & 3);
    return k.r32(kTouchRotation) + 2;
}

// 0x510020: kind 13's step.
template <class S>
void F_510020(Ctx<S>& k, u32 self) {
    using namespace evk;
    k.template method_c<0x521930>(self);
    EventScene s;
    if (!event_gate(k, self, s)) return;
    const u32 cycle = k.r8(self + kK13Cycle);
    // The cycle takes the 31 values 0 to 30 and moves in every gated step, whatever the phase.
    k.w8(self + kK13Cycle, cycle > 29 ? 0 : cycle + 1);
    const u32 phase = event_phase(k, s);
    const u32 d = s.data;
    if (phase == kStartFrame) {
        // The set and the symbol count come first because the scene limits, the target draws and
        // the symbol lookups below all read them.
        k.w32(self + kK13Set, static_cast<u32>(static_cast<i32>(static_cast<std::int8_t>(k.r8(d + kK13SetByte)))));
        k.w32(self + kK13Symbols, 3);
        k.w32(self + kK13Passes, 0);
        k.template method_c<0x50FD40>(self);
        k.w8(self + kK13Part, 0);
        k.w8(self + kK13Shown, 0);
        k.w8(d + kK13Touched, 0);
        // The flags are cleared before sub-part 0 is filled. Its call sets the first one again,
        // and the others wait for the player to come near their start.
        for (u32 i = 0; i < 3; ++i) k.w32(self + kK13Assigned + 4 * i, 0);
        k.template method<0x50FD80>(self, s.event);
        k.template method<0x50FEE0>(self, 0u);
        k.w32(s.manager + kStarted, 1);
        copy_speed_record(k, s);
        const u32 speed = k.r16(d + kDataSpeed);
        set_speed_runs(k, d, speed == 0xFFFF ? 110 : speed);
        k.external(kInstallRecord, d + kDataRecord);
        k.w32(s.manager + kOverride, 1);
        refill_random_table(k, s, 5);
        k.external(kVoice, symbol_sound(k, self, k.r32(d + kK13Targets)), 60u, 11u);
        k.w8(self + kK13Shown, k.r8(self + kK13Part));
        k.template method<0x4FE6C0>(s.manager, symbol_scene(k, self, k.r32(d + kK13Targets)), 0u, 0.5f, 1u, 0u);
    } else if (phase == kEntered) {
        k.w32(s.manager + kAnnounced, 1);
        // Each right touch is worth full progress divided by the number needed: with 5 needed, one
        // touch adds a fifth.
        k.wf(d + kK13PerTouch, k.rf(kFullProgress) / static_cast<float>(k.r8(d + kK13Needed)));
    } else if (phase == kInside) {
        const i32 p = course_position(k, s.car);
        for (u32 n = kFirstOther; n <= kLastWork; ++n) {
            if (!work_live(k, n)) continue;
            const u32 c = work_of(k, n);
            const i32 cp = course_position(k, c);
            // This cheap test along the course comes first, and the real distance is computed only
            // when it passes. Cars ahead give a negative difference and pass as well.
            bool near = static_cast<float>(p - cp) < k.rf(0x6280C0);
            if (near) {
                const double distance = k.external_st0(kVecDistance, c + kCarPoint, s.car + kCarPoint);
                near = distance < k.rf(kPostScale);
            }
            const bool touched = (k.r8(c + kCarCounted) != 0 && k.r32(c + kCarHeld) == 0) || near;
            if (touched) {
                // The rotation moves for right and wrong touches alike, and one line number serves
                // both voice tables.
                const u32 v = touch_voice(k);
                const i32 q = static_cast<i32>(static_cast<std::int8_t>(k.r8(d + kK13SetByte))) % 2;
                const u32 line = v + static_cast<u32>(6 * q);
                // A right touch needs a state 2 car showing the current sub-part's target. A touch
                // of any other car, whatever its state, adds to the penalty and leaves the
                // progress alone.
                if (k.r32(c + kCarState) == 2 && k.r32(c + kCarValue) == k.r32(d + kK13Targets + 4 * k.r8(self + kK13Part))) {
                    k.wf(s.event + kMeasure, k.rf(s.event + kMeasure) + k.rf(d + kK13PerTouch));
                    k.w32(s.manager + kGoodMove, 1);
                    k.w8(d + kK13Touched, k.r8(d + kK13Touched) + 1);
                    k.external(kVoice, static_cast<u32>(s16_at(k.r16(kTargetVoices + 2 * line))), 30u, 9u);
                    k.w32(self + kK13Passes, 0);
                } else {
                    k.wf(s.event + kPenalty, k.rf(s.event + kPenalty) + k.rf(d + kK13PerTouch) * k.rf(kHalf));
                    k.w32(s.manager + kBadMove, 1);
                    k.external(kVoice, static_cast<u32>(s16_at(k.r16(kWrongVoices + 2 * line))), 30u, 9u);
                }
                k.external(kClose, n);
            } else if (cp < p) {
                k.external(kClose, n);
                // The voice comes before the count goes up, so from zero it plays on the 6th
                // untouched car left behind, then on the 11th and 16th. A right touch starts the
                // count again.
                if (static_cast<i32>(k.r32(self + kK13Passes)) > 4) {
                    k.external(kVoice, 453u, 60u, 9u);
                    k.w32(self + kK13Passes, 0);
                }
                k.w32(self + kK13Passes, k.r32(self + kK13Passes) + 1);
            }
        }
        for (u32 i = 1; i < k.r8(d + kK13Parts); ++i)
            if (k.r32(self + kK13Assigned + 4 * i) == 0 && p > s16_at(k.r16(d + kK13Starts + 2 * i)) - 135)
                k.template method<0x50FEE0>(self, i);
        for (u32 i = 0; i < k.r8(d + kK13Parts); ++i) {
            const i32 start = s16_at(k.r16(d + kK13Starts + 2 * i));
            const u32 target = k.r32(d + kK13Targets + 4 * i);
            // The next target is shown before it counts: for a start at 200 it appears from
            // position 186, and touches are judged by it from 201. Both indexes only ever rise, so
            // driving backward does not bring an earlier target back.
            if (p > start - 15 && i > k.r8(self + kK13Shown)) {
                k.w8(self + kK13Shown, i);
                k.template method<0x4FE6C0>(s.manager, symbol_scene(k, self, target), 0u, 0.5f, 0u, 0u);
            }
            if (p > start && i > k.r8(self + kK13Part)) {
                k.w8(self + kK13Part, i);
                k.w32(s.manager + kSubPartShown, 1);
                k.external(kSound, symbol_sound(k, self, target));
            }
        }
    } else if (phase == kLeft) {
        k.w32(s.manager + kOverride, 0);
        k.external(kInstallRecord, 0u);
        if (k.r32(s.event + kResult) != kResultScored) return;
        // With 5 needed and 10 for the full bonus, 5 touches give none, 7 give 2/5 of the scale,
        // 10 give 30 and 12 give 40. Equal bounds never reach the division, since the first test
        // takes h equal to a.
        const u32 h = k.r8(d + kK13Touched), a = k.r8(d + kK13Needed), b = k.r8(d + kK13Full);
        u32 bonus = 0;
        if (h <= a)
            bonus = 0;
        else if (h < b)
            bonus = static_cast<u32>(velora::driving::truncate_or(
                static_cast<float>(static_cast<i32>(h - a)) / static_cast<float>(static_cast<i32>(b - a)) * k.rf(0x628100)));
        else
            bonus = (h - b + 6) * 5;
        add_score(k, s.event, end_score(k, s, k.rf(kEndFactor)) + bonus);
    }
}

// ---- Kind 14: number cars -------------------------------------------------------------------

// 0x4AA370: the contact of the player's car with a query record's sphere
// (its position at +0x40, its radius at +0x90); the record comes in eax and
// as the one stack word.
template <class S>
u32 F_4aa370(Ctx<S>& k, kit::Eax record, u32) {
    using namespace evk;
    const u32 car = work_of(k, kPlayerWork);
    // Squares are compared, so no root is needed. The test is strict: offsets of 3, 4 and 0 give
    // 25, which is no contact for a radius of 5.
    float d2 = 0.0f;
    for (u32 i = 0; i < 12; i += 4) {
        const float d = k.rf(car + kCarPoint + i) - k.rf(record + kQueryPosition + i);
        d2 = d2 + d * d;
    }
    const float r = k.rf(record + kQueryRadius);
    return d2 < r * r ? 1 : 0;
}

// 0x50F1A0: the event's set-up: every traffic entry a number car with a
// number of the event's level, and a target drawn from the ordinary numbers.
template <class S>
void F_50f1a0(Ctx<S>& k, u32 self) {
    using namespace evk;
    const u32 manager = k.r32(self + revt::kOwner);
    const u32 data = k.r32(k.r32(manager + kActive) + kData);
    const u32 list = k.r32(data + kDataEntries);
    if (list == 0) return;
    const u32 n = k.template call<0x5212D0>(list);
    k.w32(self + kK14Entries, n);
    // Only ordinary numbers are summed here, so special ones have no part in the goal, though they
    // can be added to the target below.
    i32 sum = 0;
    const auto chance = [&] { return static_cast<float>(guest_rand(k) & 0x7FFF) * k.rf(0x628154); };
    for (u32 i = 0; i < n; ++i) {
        const u32 e = list + kListEntrySize * i;
        k.w8(e + 0x0C, 3);
        const float x = chance();
        const u32 level = k.r8(data + kK14Level);
        u32 number;
        if (k.rf(0x5B0068) > x) {
            const i32 j = guest_mod(k, guest_rand(k), static_cast<i32>(k.r32(kSpecialCounts + 4 * level)));
            // Both number tables have ten words per level, so level 2 with a draw of 3 reads word
            // 23. The count for the level limits the draw.
            number = k.r32(kSpecials + 4 * (10 * level + static_cast<u32>(j)));
        } else {
            const i32 j = guest_mod(k, guest_rand(k), static_cast<i32>(k.r32(kNumberCounts + 4 * level)));
            number = k.r32(kNumbers + 4 * (10 * level + static_cast<u32>(j)));
            sum = static_cast<i32>(static_cast<u32>(sum) + number);
        }
        k.w32(e + 0x10, number);
    }
    // The goal is an eighth of the ordinary sum, truncated: a sum of 80 gives 10.
    const i32 goal = sum / 8;
    // At most ten rounds are made, and the goal is tested only after a full one. The target can
    // therefore pass the goal or, after the last round, still be short of it. One entry's number
    // can be added in several rounds.
    for (u32 round = 0; round < 10; ++round) {
        for (u32 i = 0; static_cast<i32>(i) < static_cast<i32>(k.r32(self + kK14Entries)); ++i) {
            const float x = chance();
            const i32 g = static_cast<i32>(k.r32(list + kListEntrySize * i + 0x10));
            // Positive numbers have a different chance from zero and negative ones. The sum builds
            // on the halfword already stored, so the step must clear the target before calling
            // this.
            if ((g <= 0 && x < k.rf(0x5B0058)) || (g > 0 && x < k.rf(0x5C403C)))
                k.w16(data + kK14Target, k.r16(data + kK14Target) + static_cast<u32>(g));
        }
        if (s16_at(k.r16(data + kK14Target)) >= goal) break;
    }
}

// 0x50F320: a number drawn in 3D: an optional sign, then its digits along the
// axis, centred on the point.
template <class S>
void F_50f320(Ctx<S>& k, u32 point, u32 axis, u32 value, float offset, float scale, u32 sign, u32 last) {
    using namespace evk;
    const bool negative = static_cast<i32>(value) < 0;
    const u32 magnitude = negative ? 0u - value : value;
    // Three digits are the most drawn, so 1234 would show as 234.
    const u32 digits = magnitude < 10 ? 1 : magnitude < 100 ? 2 : 3;
    const float step = scale * k.rf(0x5B43EC);
    float width = static_cast<float>(static_cast<i32>(digits)) * step;
    if (sign != 0) width = width + step;
    Locals v(k.c, 24);
    const u32 at = v.at(0), move = v.at(12);
    // The pen starts half the total width before the point along the axis. For -45 with a sign,
    // the width is three steps: the sign, the 4 and the 5.
    k.external(kVecScale, move, axis, width * k.rf(kHalf));
    k.external(kVecSub, at, point, move);
    const auto advance = [&] {
        k.external(kVecScale, move, axis, step);
        k.external(kVecAdd, at, at, move);
    };
    const auto draw = [&](u32 scene, float size) {
        k.external(kSprite, scene, at, 0xFFFFFFFFu, 0u, size, offset, scale, sign, last);
    };
    if (sign != 0) {
        // The sign's size comes from the offset plus a constant, while the digits below use the
        // scale.
        draw(negative ? 0x46000E : 0x460019, offset + k.rf(0x5C4020));
        advance();
    }
    const u32 table = negative ? 0x5E5E18 : 0x5E5E40;
    const u32 places[3] = {magnitude / 100 % 10, magnitude / 10 % 10, magnitude % 10};
    // Starting at 3 - digits skips leading zeros but keeps inner ones: 7 draws one digit, and 105
    // draws all three.
    for (u32 i = 3 - digits; i < 3; ++i) {
        draw(k.r32(table + 4 * places[i]), scale);
        advance();
    }
}

// 0x50F910: kind 14's display: the number over every live number car near
// the player, laid out along the camera's axis.
template <class S>
void F_50f910(Ctx<S>& k, u32 self) {
    using namespace evk;
    k.external(kBaseMethod);
    EventScene s;
    if (!event_gate(k, self, s) || !drawn_phase(event_phase(k, s))) return;
    Locals v(k.c, 24);
    const u32 axis = v.at(0), point = v.at(12);
    const u32 camera = k.r32(kCamera);
    // Three words 0x10 apart are gathered into one vector. It is normalised next, so that the
    // digit steps depend on the scale alone and not on the vector's length.
    for (u32 i = 0; i < 3; ++i) k.w32(axis + 4 * i, k.r32(camera + 0x140 + 0x10 * i));
    k.external(kVecNormalise, axis);
    const u32 player = work_of(k, kPlayerWork);
    for (u32 n = kLastWork; n >= kFirstOther; --n) {
        if (!work_live(k, n)) continue;
        const u32 c = work_of(k, n);
        if (car_hidden(k, c)) continue;
        if (k.r32(c + kCarState) != 3 || k.r8(c + kCarCounted) != 0 || k.rf(c + kCarGrip) != k.rf(kLiveGrip) ||
            !(course_position(k, c) - course_position(k, player) < 50))
            continue;
        k.w32(point, k.r32(c + kCarPoint));
        k.wf(point + 4, k.rf(c + kCarPoint + 4) + k.rf(0x5B005C));
        k.w32(point + 8, k.r32(c + kCarPoint + 8));
        // The sign argument is 1, so positive numbers get a sign too.
        k.template call_pops<0x50F320>(point, axis, k.r32(c + kCarValue), 0.0f, 2.0f, 1u, 0.0f);
    }
}

// 0x50F590: kind 14's step: the running sum of the touched cars' numbers
// brought toward the target.
template <class S>
void F_50f590(Ctx<S>& k, u32 self) {
    using namespace evk;
    k.template method_c<0x521930>(self);
    EventScene s;
    if (!event_gate(k, self, s)) return;
    const u32 d = s.data;
    u32 phase = event_phase(k, s);
    if (phase == kEntered) {
        k.template method<0x4FE900>(s.manager, 0u);
    } else if (phase == kStartFrame) {
        // The target and the sum are cleared before the set-up, which adds its draws to the
        // target. The target is passed on for display only after that.
        k.w16(d + kK14Target, 0);
        k.w16(d + kK14Sum, 0);
        k.template method_c<0x50F1A0>(self);
        k.w32(s.manager + kStarted, 1);
        copy_speed_record(k, s);
        const u32 speed = k.r16(d + kDataSpeed);
        set_speed_runs(k, d, speed == 0xFFFF ? 100 : speed);
        k.external(kInstallRecord, d + kDataRecord);
        k.w32(s.manager + kOverride, 1);
        refill_random_table(k, s, 5);
        k.template method<0x4FE6C0>(s.manager, static_cast<u32>(s16_at(k.r16(d + kK14Target))), 0u, 0.25f, 1u, 2u);
    }
    phase = event_phase(k, s);
    if (phase == kInside) {
        for (u32 n = kFirstOther; n <= kLastWork; ++n) {
            if (!work_live(k, n)) continue;
            const u32 c = work_of(k, n);
            if (k.r32(c + kCarState) == 3 && (k.r8(c + kCarHideA) & 1) == 0) {
                const u32 number = k.r32(c + kCarValue);
                const u32 magnitude = static_cast<i32>(number) < 0 ? 0u - number : number;
                // The query record lives in guest stack space and is filled from the car's point,
                // because the contact routine reads it through guest memory.
                Locals q(k.c, kQueryBytes);
                const u32 rec = q.at(0);
                for (u32 i = 0; i < 12; i += 4) k.w32(rec + kQueryPosition + i, k.r32(c + kCarPoint + i));
                k.w32(rec + kQueryCode, 0x570024);
                k.wf(rec + kQuery78, 0.0f);
                // The radius depends on how many digits the number has: magnitudes 0 to 9 use one
                // value, larger ones the other.
                k.wf(rec + kQueryRadius, k.rf(magnitude < 10 ? kPostScale : 0x6280C0));
                if (k.template call<0x4AA370>(kit::Eax{rec}, rec) != 0) {
                    const i32 target = s16_at(k.r16(d + kK14Target));
                    const i32 before = std::abs(target - s16_at(k.r16(d + kK14Sum)));
                    i32 sum = s16_at(k.r16(d + kK14Sum) + number);
                    const bool clamped = sum < 0;
                    // The running sum never goes below zero: 3 with a number of -8 becomes 0, not
                    // -5.
                    if (clamped) sum = 0;
                    k.w16(d + kK14Sum, static_cast<u32>(sum));
                    const i32 after = std::abs(target - sum);
                    // The move is good when the sum gets nearer the target and bad when it gets
                    // farther away. With a target of 20, going from 15 to 25 keeps the distance at
                    // 5 and sets neither word. A clamped sum always sets one.
                    if (after != before || clamped) k.w32(s.manager + (after < before ? kGoodMove : kBadMove), 1);
                    const float t = static_cast<float>(target), a = static_cast<float>(after);
                    // For a positive target, m is the smaller of the distance and the target,
                    // which keeps the progress from going negative. With a target of 20, a
                    // distance of 5 gives 15/20 and a distance of 30 gives 0.
                    const float m = (t < 0.0f || a == t) ? a : (a < t ? a : t);
                    // The progress is replaced, not added to, so a number that moves the sum away
                    // from the target lowers it.
                    k.wf(s.event + kMeasure, ((t - m) / t) * k.rf(kFullProgress) * k.rf(0x5E5E94));
                    k.external(kClose, n);
                    k.template method<0x4FE900>(s.manager, static_cast<u32>(s16_at(k.r16(d + kK14Sum))));
                }
            }
            // Every live car behind the player is closed, whatever its state, and without any
            // change to the sum.
            if (course_position(k, c) < course_position(k, s.car)) k.external(kClose, n);
        }
    } else if (phase == kLeft) {
        k.w32(s.manager + kOverride, 0);
        k.external(kInstallRecord, 0u);
        if (k.r32(s.event + kResult) != kResultScored) return;
        // The extra 30 points need both end words to be zero; one nonzero word is enough to lose
        // them.
        const u32 bonus = k.r32(s.event + kEndWordB) == 0 && k.r32(s.event + kEndWordD) == 0 ? 30 : 0;
        add_score(k, s.event, end_score(k, s, k.rf(kEndFactor)) + bonus);
    }
}

}  // namespace vlrx86::body
