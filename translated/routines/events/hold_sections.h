// Hold sections (race event kind 22): the section set-up and the running
// step that credits holding the button through the target section and
// debits it elsewhere; the recorder of sections in recording mode; and the
// text files the recorder and the line follow's recorder write once their
// request is over.
#pragma once

#include <bit>
#include <cmath>

#include "translated/routines/events/event_kinds.h"

namespace vlrx86::body {

namespace holds {
// The object.
inline constexpr u32 kCount = 0x0C, kWritten = 0x10, kLength = 0x14, kButton = 0x18, kLast = 0x1C, kPress = 0x20,
                     kCurrent = 0x24, kNext = 0x28, kTarget = 0x2C;
inline constexpr u32 kLineRecorded = 0x10;
// A section.
inline constexpr u32 kSectionBytes = 24, kStartSample = 0x00, kEndSample = 0x04, kStartFraction = 0x08,
                     kEndFraction = 0x0C, kEffectWord = 0x10, kPassed = 0x14;
inline constexpr u32 kSectionsEnd = 0xFFFFFFFF, kNone = 0xFFFFFFFF, kNoTarget = 0xFFFFFFFE;
// The request, its definition, the manager and the player car.
inline constexpr u32 kBase = 0x00, kState = 0x08, kMeter = 0x28, kPenalty = 0x2C, kDefinition = 0x58,
                     kSections = 0x7C;
inline constexpr u32 kOwner = 0x04, kManagerCar = 0x7660, kCarIndex = 0x64, kCarSampleEnd = 0x270,
                     kCarSampleStart = 0x274, kCarEventEffect = 0x1058;
inline constexpr u32 kRunning = 4, kOverAfter = 6;
// Image words: the meter's full value, the credit and debit factors.
inline constexpr u32 kMeterScale = 0x6ADDC4, kCredit = 0x5B43EC, kDebit = 0x628088;
// Callees outside the set.
inline constexpr u32 kProgress = 0x4A6CF0, kButtons = 0x4536C0, kSound = 0x424940, kPlacement = 0x505510;
inline constexpr u32 kHoldButton = 0x10, kPressSound = 0x9BC, kReleaseSound = 0x81BC;
// The recorded sections.
inline constexpr u32 kRecorded = 0x854D20, kRecordedRoom = 300;
// The recorded line.
inline constexpr u32 kLine = 0x856948, kLineRecordBytes = 8;
// The file scheme: the path, the mode, and the line formats.
inline constexpr u32 kPathFormat = 0x5E5A10, kOpenMode = 0x5E5A0C, kSectionName = 0x5E5A20, kSectionNameBytes = 15,
                     kLineName = 0x5E5BF0, kLineNameBytes = 16;
inline constexpr u32 kRuleFormat = 0x5E59D4, kTitleFormat = 0x5E59C0, kNameFormat = 0x5E59A8,
                     kIndexFormat = 0x5E598C, kStartFormat = 0x5E5978, kEndFormat = 0x5E5964,
                     kStartFractionFormat = 0x5E594C, kEndFractionFormat = 0x5E5934, kEffectFormat = 0x5E5920,
                     kRecordEndFormat = 0x5E5914, kTableEndFormat = 0x5E5908, kTerminatorFraction = 0x628090;
inline constexpr u32 kLineTitleFormat = 0x5E5BDC, kLineRecordFormat = 0x5E5BBC, kLineSpeedFormat = 0x5E5BA8,
                     kLineLateralFormat = 0x5E5B90, kLineTailFirst = 0x5E5B7C, kLineTailSecond = 0x5E5B60;
inline constexpr u32 kSprintf = 0x5802DD, kFileOpen = 0x4239C0, kFileClose = 0x423BD0;
inline constexpr u32 kPathBytes = 80, kLineBytes = 512;
}  // namespace holds

inline u32 hold_section_at(u32 table, u32 i) {
    return table + holds::kSectionBytes * i;
}

// A section's start and end as course positions of the request.
template <class S>
velora::driving::X87 hold_section_start(Ctx<S>& k, u32 section, i32 base) {
    using velora::driving::X87;
    return X87(base + static_cast<i32>(k.r32(section + holds::kStartSample))) + X87(k.rf(section + holds::kStartFraction));
}
template <class S>
velora::driving::X87 hold_section_end(Ctx<S>& k, u32 section, i32 base) {
    using velora::driving::X87;
    return X87(base + static_cast<i32>(k.r32(section + holds::kEndSample))) + X87(k.rf(section + holds::kEndFraction));
}

// The player car's course position from the traffic progress.
template <class S>
float hold_car_progress(Ctx<S>& k, u32 self) {
    using namespace holds;
    const u32 car = k.r32(k.r32(self + kOwner) + kManagerCar);
    return static_cast<float>(k.external_st0(kProgress, car));
}

// 0x508FA0: the sections counted, their passed marks cleared and their
// lengths summed; the count back in eax. The table comes from the request
// script: one that holds no end mark within the recorder's 300 sections
// (what a table file holds at most) is refused, before the walk would run
// on past the table. The end mark is found first, so a refused table leaves
// the object and the table as they were.
template <class S>
u32 F_508fa0(Ctx<S>& k, u32 self, u32 table) {
    using namespace holds;
    using velora::driving::X87;
    u32 count = 0;
    while (k.r32(hold_section_at(table, count) + kStartSample) != kSectionsEnd) {
        if (count >= kRecordedRoom) k.fail("a hold section table without its end mark within 300 sections");
        ++count;
    }
    k.w32(self + kCount, 0);
    k.wf(self + kLength, 0.0f);
    for (u32 n = 0; n < count; ++n) {
        const u32 s = hold_section_at(table, n);
        k.w32(s + kPassed, 0);
        const X87 length = hold_section_end(k, s, 0) - hold_section_start(k, s, 0);
        k.wf(self + kLength, (X87(k.rf(self + kLength)) + length).stored());
        k.w32(self + kCount, n + 1);
    }
    return count;
}

// The meter at `meter_at` moved by the distance since the last step, in
// shares of the sections' length (an empty table divides by 0, as the game
// does).
template <class S>
void hold_meter_add(Ctx<S>& k, u32 self, u32 meter_at, float p, u32 factor_at) {
    using namespace holds;
    using velora::driving::X87;
    const X87 share = (X87(p) - X87(k.rf(self + kLast))) / X87(k.rf(self + kLength)) * X87(k.rf(kMeterScale)) *
                      X87(k.rf(factor_at));
    k.wf(meter_at, (X87(k.rf(meter_at)) + share).stored());
}

// 0x509010: one step of the running sections: the section the car is in
// (or the next one ahead), then the button: held through the target section
// it credits while the car passes the placement test, held elsewhere it
// debits; a press picks its target once.
template <class S>
void F_509010(Ctx<S>& k, u32 self, u32 request) {
    using namespace holds;
    using velora::driving::X87;
    const u32 manager = k.r32(self + kOwner);
    const u32 table = k.r32(k.r32(request + kDefinition) + kSections);
    const float p = hold_car_progress(k, self);
    const i32 base = static_cast<std::int16_t>(k.r16(request + kBase));
    k.w32(self + kCurrent, kNone);
    k.w32(self + kNext, kNone);
    for (u32 i = 0; static_cast<i32>(i) < static_cast<i32>(k.r32(self + kCount)); ++i) {
        const u32 s = hold_section_at(table, i);
        if (k.r32(s + kPassed) == 1) continue;
        const X87 start = hold_section_start(k, s, base), end = hold_section_end(k, s, base);
        if (start <= X87(p) && X87(p) <= end) {
            k.w32(self + kCurrent, i);
            break;
        }
        if (end < X87(p)) k.w32(s + kPassed, 1);
    }
    if (k.r32(self + kCurrent) == kNone && static_cast<i32>(k.r32(self + kCount)) > 0) {
        for (u32 i = 0; static_cast<i32>(i) < static_cast<i32>(k.r32(self + kCount)); ++i) {
            const u32 s = hold_section_at(table, i);
            if (k.r32(s + kPassed) == 1) continue;
            if (hold_section_start(k, s, base) >= X87(p)) {
                k.w32(self + kNext, i);
                break;
            }
        }
    }
    const u32 car = k.r32(manager + kManagerCar);
    const u32 button = k.r32(self + kButton);
    if (button == 1) {
        if (k.external(kButtons, kHoldButton) != 0) {
            const u32 current = k.r32(self + kCurrent);
            if (k.r32(self + kTarget) == current) {
                if (serviced_method(k, kPlacement, manager, 0u, 1.0f) != 0)
                    hold_meter_add(k, self, request + kMeter, p, kCredit);
                k.w32(car + kCarEventEffect, k.r32(hold_section_at(table, current) + kEffectWord));
            } else {
                hold_meter_add(k, self, request + kPenalty, p, kDebit);
            }
        } else {
            k.w32(self + kButton, 0);
            k.external(kSound, kReleaseSound);
        }
    } else if (button == 0) {
        k.w32(car + kCarEventEffect, 0);
        if (k.external(kButtons, kHoldButton) != 0) {
            k.w32(self + kButton, 1);
            k.external(kSound, kPressSound);
            k.wf(self + kPress, p);
            const u32 next = k.r32(self + kNext), current = k.r32(self + kCurrent);
            k.w32(self + kTarget, next != kNone ? next : current != kNone ? current : kNoTarget);
        }
    }
    k.wf(self + kLast, p);
}

// The recorded course position split into whole samples from the request's
// base and the fraction left over.
template <class S>
void hold_split_position(Ctx<S>& k, float p, i32 base, u32 sample_at, u32 fraction_at) {
    using velora::driving::X87;
    const float x = (X87(p) - X87(base)).stored();
    const i32 n = static_cast<i32>(ftol(k, x));
    k.w32(sample_at, static_cast<u32>(n));
    k.wf(fraction_at, (X87(x) - X87(n)).stored());
}

// 0x509340: the recorder: a press opens a section where the car is, the
// release closes it and counts it; once the request is over a section still
// open is closed at the car's road sample and the table is written once.
// The table holds 300 sections: once it is full, presses and releases store
// nothing and the count stays at 300.
template <class S>
void F_509340(Ctx<S>& k, u32 self, u32 request) {
    using namespace holds;
    using velora::driving::X87;
    const i32 state = static_cast<i32>(k.r32(request + kState));
    const i32 base = static_cast<std::int16_t>(k.r16(request + kBase));
    if (state == static_cast<i32>(kRunning)) {
        const u32 button = k.r32(self + kButton);
        if (button == 1) {
            if (k.external(kButtons, kHoldButton) != 0) return;
            k.w32(self + kButton, 0);
            const float p = hold_car_progress(k, self);
            const u32 n = k.r32(self + kCount);
            if (n >= kRecordedRoom) return;
            const u32 s = hold_section_at(kRecorded, n);
            hold_split_position(k, p, base, s + kEndSample, s + kEndFraction);
            k.w32(self + kCount, n + 1);
        } else if (button == 0) {
            if (k.external(kButtons, kHoldButton) == 0) return;
            k.w32(self + kButton, 1);
            const float p = hold_car_progress(k, self);
            const u32 n = k.r32(self + kCount);
            if (n >= kRecordedRoom) return;
            const u32 s = hold_section_at(kRecorded, n);
            hold_split_position(k, p, base, s + kStartSample, s + kStartFraction);
            k.w32(s + kEffectWord, 0);
        }
        return;
    }
    if (state <= static_cast<i32>(kOverAfter) || k.r32(self + kWritten) != 0) return;
    if (k.r32(self + kButton) == 1) {
        k.w32(self + kButton, 0);
        const u32 n = k.r32(self + kCount);
        if (n < kRecordedRoom) {
            const u32 car = k.r32(k.r32(self + kOwner) + kManagerCar);
            const u32 s = hold_section_at(kRecorded, n);
            k.w32(s + kEndSample, static_cast<u32>(static_cast<std::int16_t>(k.r16(car + kCarIndex)) - base));
            const float f = k.rf(car + kCarSampleStart), g = k.rf(car + kCarSampleEnd);
            k.wf(s + kEndFraction, (X87(std::fabs(f)) / (X87(g) - X87(f))).stored());
            k.w32(self + kCount, n + 1);
        }
    }
    k.template method_c<0x508B00>(self);
    k.w32(self + kWritten, 1);
}

// The characters before the end mark of a formatted line (at most the
// buffer's length).
template <class S>
u32 hold_line_length(Ctx<S>& k, u32 line) {
    u32 n = 0;
    while (n < holds::kLineBytes && k.r8(line + n) != 0) ++n;
    return n;
}

// One line of a table file: formatted into the line buffer, then written
// with exactly its characters.
template <class S, class... W>
void hold_file_line(Ctx<S>& k, u32 line, u32 handle, u32 format, W... args) {
    k.external(holds::kSprintf, line, format, args...);
    k.template call<0x423F40>(line, hold_line_length(k, line), 1u, handle);
}

// The file's name copied to the stack, its path made and the file opened;
// 0 when it cannot be opened.
template <class S>
u32 hold_file_open(Ctx<S>& k, u32 name, u32 name_at, u32 name_bytes, u32 path) {
    using namespace holds;
    k.copy(name, name_at, name_bytes);
    k.external(kSprintf, path, kPathFormat, name);
    return k.external(kFileOpen, path, kOpenMode);
}

// The header both files share: rule, title, rule, name.
template <class S>
void hold_file_header(Ctx<S>& k, u32 line, u32 handle, u32 title, u32 name) {
    using namespace holds;
    hold_file_line(k, line, handle, kRuleFormat);
    hold_file_line(k, line, handle, title);
    hold_file_line(k, line, handle, kRuleFormat);
    hold_file_line(k, line, handle, kNameFormat, name);
}

// One section record of the table file.
template <class S>
void hold_file_record(Ctx<S>& k, u32 line, u32 handle, u32 index, u32 start, u32 end, double start_fraction,
                      double end_fraction, u32 effect) {
    using namespace holds;
    hold_file_line(k, line, handle, kIndexFormat, index);
    hold_file_line(k, line, handle, kStartFormat, start);
    hold_file_line(k, line, handle, kEndFormat, end);
    hold_file_line(k, line, handle, kStartFractionFormat, start_fraction);
    hold_file_line(k, line, handle, kEndFractionFormat, end_fraction);
    hold_file_line(k, line, handle, kEffectFormat, effect);
    hold_file_line(k, line, handle, kRecordEndFormat);
}

// 0x508B00: the recorded sections written as a table file: the header, one
// record per section, a terminator record and the end line. Answers the
// close's result, or 0 when the file cannot be opened.
template <class S>
u32 F_508b00(Ctx<S>& k, u32 self) {
    using namespace holds;
    Locals frame(k.c, 16 + kPathBytes + kLineBytes);
    const u32 name = frame.at(0), path = frame.at(16), line = frame.at(16 + kPathBytes);
    const u32 handle = hold_file_open(k, name, kSectionName, kSectionNameBytes, path);
    if (handle == 0) return 0;
    hold_file_header(k, line, handle, kTitleFormat, name);
    for (u32 i = 0; static_cast<i32>(i) < static_cast<i32>(k.r32(self + kCount)); ++i) {
        const u32 s = hold_section_at(kRecorded, i);
        hold_file_record(k, line, handle, i, k.r32(s + kStartSample), k.r32(s + kEndSample),
                         static_cast<double>(k.rf(s + kStartFraction)), static_cast<double>(k.rf(s + kEndFraction)),
                         k.r32(s + kEffectWord));
    }
    const u64 bits = u64{k.r32(kTerminatorFraction)} | (u64{k.r32(kTerminatorFraction + 4)} << 32);
    const double fraction = std::bit_cast<double>(bits);
    hold_file_record(k, line, handle, k.r32(self + kCount), kSectionsEnd, kSectionsEnd, fraction, fraction, 0u);
    hold_file_line(k, line, handle, kTableEndFormat);
    return k.external(kFileClose, handle);
}

// 0x50B780: the recorded line written as a line file: the header, four
// lines per record, and the tail. Answers the close's result, or 0 when the
// file cannot be opened.
template <class S>
u32 F_50b780(Ctx<S>& k, u32 self) {
    using namespace holds;
    Locals frame(k.c, 16 + kPathBytes + kLineBytes);
    const u32 name = frame.at(0), path = frame.at(16), line = frame.at(16 + kPathBytes);
    const u32 handle = hold_file_open(k, name, kLineName, kLineNameBytes, path);
    if (handle == 0) return 0;
    hold_file_header(k, line, handle, kLineTitleFormat, name);
    for (u32 i = 0; static_cast<i32>(i) < static_cast<i32>(k.r32(self + kLineRecorded)); ++i) {
        const u32 r = kLine + kLineRecordBytes * i;
        hold_file_line(k, line, handle, kLineRecordFormat);
        hold_file_line(k, line, handle, kLineSpeedFormat, static_cast<double>(k.rf(r)));
        hold_file_line(k, line, handle, kLineLateralFormat, static_cast<double>(k.rf(r + 4)));
        hold_file_line(k, line, handle, kRecordEndFormat);
    }
    for (const u32 format : {kLineRecordFormat, kLineTailFirst, kLineTailSecond, kRecordEndFormat, kTableEndFormat})
        hold_file_line(k, line, handle, format);
    return k.external(kFileClose, handle);
}

}  // namespace vlrx86::body
