// The request manager's two loaded files: the course data, applied from the
// course data words, and the stage request script, whose category of
// request records the script step lists. The file loader, the category
// lookups and the stage queries are answered outside the set.
#pragma once

#include "translated/routines/race/request_records.h"

namespace vlrx86::body {

namespace reqm {
// Game tables (the image's page at 0x64F000 and the names before it).
inline constexpr u32 kScriptNames = 0x64EF38, kCourseDataNames = 0x64F040, kCategoryNames = 0x64F080;
inline constexpr u32 kPathFormat = 0x5A4310;
inline constexpr u32 kPathBytes = 80;
// The path's own characters (\Scripts\bin\ and .bin) and its NUL take 18
// of the 80 bytes.
inline constexpr u32 kLongestScriptName = 62;
// The race area's course records.
inline constexpr u32 kCurrentCourseRecord = 0x7D3188, kDefaultStageKey = 0x7D2DE4, kDefaultDescriptor = 0x7D2DF4;
inline constexpr u32 kRecordDescriptor = 0x14;
inline constexpr u32 kNoStage = 15;

// Callees outside the set.
inline constexpr u32 kApplyCourseData = 0x44D720, kCurrentStage = 0x44C830, kStageLevelOf = 0x44C940,
                     kLoadFile = 0x4F12A0, kCategoryRecords = 0x4F1A90, kCategoryCount = 0x4F1BA0;
// Race event routines of the set (not built yet: their pops lines stand).
inline constexpr u32 kClearRunArea = 0x4FF130, kRequestSetUp = 0x5053A0;

// The history entry of the load depth, refused when the depth lies outside
// the 15 entries.
template <class S>
u32 history_entry(Ctx<S>& k, u32 self) {
    const u32 depth = k.r32(self + kLoadDepth);
    if (depth >= kHistoryCount) k.fail("the load depth lies outside the stage script history");
    return k.r32(self + kScriptHistory + 4 * depth);
}

// The course request record of a course id, refused outside the 66.
template <class S>
u32 course_request_of(Ctx<S>& k, u32 self, u32 course) {
    if (course >= kCourseCount) k.fail("course id outside the 66 course request records");
    return self + kCourseRequests + kCourseRequestSize * course;
}

// Whether the n bytes at `at` lie in one guest block as it is mapped: one
// access over all of them, which the memory map refuses otherwise.
template <class S>
bool in_one_block(Ctx<S>& k, u32 at, u64 n) {
    if (n == 0) return true;
    if (u64{at} + n > 0x100000000ull) return false;
    try {
        (void)host(k.c, at, static_cast<u32>(n), true);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Whether the n bytes at `at` lie in the block of the loaded script, as the
// file loader left it in the script's loaded file record, and in one guest
// block as it is mapped: the heap the script lies in holds other blocks.
template <class S>
bool in_script_block(Ctx<S>& k, u32 self, u32 at, u64 n) {
    if (n == 0) return true;
    const u32 block = k.r32(self + kScriptFile + kFileBlock);
    const u32 bytes = k.r32(self + kScriptFile + kFileBytes);
    return block != 0 && at >= block && u64{at - block} + n <= bytes && in_one_block(k, at, n);
}
}  // namespace reqm

// 0x46C2F0: loads the course data from the course data words into the
// course file. Its frame's three unset words go along as they lie.
template <class S>
u32 F_46c2f0(Ctx<S>& k) {
    using namespace reqm;
    Locals unset(k.c, 12);
    const u32 m = kManager;
    const u32 name = k.r32(kCourseDataNames + 4 * k.r32(m + kCourseIndex));
    const bool enabled = k.r32(m + kCategoryEnabled) != 0;
    return k.external(kApplyCourseData, name, name, m + kCourseFile, enabled ? k.r32(m + kCourseOption) : 0u,
                      enabled ? 1u : 0u, 1u, 0u, 0u, 0u, 0u, k.r32(unset.at(0)), k.r32(unset.at(4)),
                      k.r32(unset.at(8)), k.r32(m + kCategoryIndex), k.r32(m + kCourseExtra));
}

// 0x482820: lists the request records of the active category of the loaded
// script and counts them in the course request record of the newest
// script's course. Answers the count read last, 0 without a list or
// category. The script is outside input: a count whose records do not all
// lie in the script's block, or a record whose kind record's shared head
// does not (an unrelocated pointer would have the set-up write wherever it
// points), is refused before any is listed, as is a depth or course id
// outside the history or the courses. The course request record's current
// record and count are cleared only once the script is taken (a script
// without the category is taken, with nothing listed): a refused script
// leaves the record as the script listed before left it.
template <class S>
u32 F_482820(Ctx<S>& k, u32 self) {
    using namespace reqm;
    if (k.r32(self + kRequestList) == 0) return 0;
    const auto course_request = [&] { return course_request_of(k, self, history_entry(k, self)); };
    const auto clear_course_request = [&] {
        k.w32(course_request() + kCrCurrent, kNoToken);
        k.w32(course_request() + kCrRequestCount, 0);
    };
    (void)course_request();  // a depth or course outside its table is refused first
    const u32 name = k.r32(kCategoryNames + 4 * k.r32(self + kActiveCategory));
    const u32 records = k.external(kCategoryRecords, name, self + kScriptFile);
    if (records == 0) {
        clear_course_request();
        return 0;
    }
    const u32 count = k.external(kCategoryCount, name, self + kScriptFile);
    const u32 checked = static_cast<i32>(count) > 0 ? count : 0;
    if (!in_script_block(k, self, records, u64{kRequestSize} * checked))
        k.fail("the script's category lists more request records than its block holds");
    for (u32 i = 0; i < checked; ++i) {
        const u32 kind = k.r32(records + kRequestSize * i + kRequestKindRecord);
        if (kind == 0) continue;
        if (!in_script_block(k, self, kind, kKrHeadSize))
            k.fail("a request record's kind record lies outside the script's block");
        // The set-up writes the kind record's penalty rates word: one lying
        // on a listed record's kind record pointer would move that pointer
        // after the check.
        const u64 rates = u64{kind} + kKrPenaltyRates;
        if (rates + 4 > records && rates < u64{records} + u64{kRequestSize} * checked) {
            const u64 o = (rates + kRequestSize - records) % kRequestSize;
            if (o + 4 > kRequestKindRecord && o < kRequestKindRecord + 4)
                k.fail("a kind record's penalty rates word lies on a request record's kind record pointer");
        }
    }
    clear_course_request();
    k.w32(self + kRequestCount, count);
    for (u32 i = 0; static_cast<i32>(i) < static_cast<i32>(k.r32(self + kRequestCount)); ++i) {
        if (i >= checked) k.fail("the script's category lists more request records than its block holds");
        const u32 r = records + kRequestSize * i;
        k.template call_pops<kClearRunArea>(r + kRequestRunArea, 1u);
        k.template method<kRequestSetUp>(self, r);
        k.template method<0x4820B0>(k.r32(self + kRequestList), r);
        const u32 cr = course_request();
        k.w32(cr + kCrRequestCount, k.r32(cr + kCrRequestCount) + 1);
        k.w32(course_request() + kCrStageToken, k.r32(self + kStageToken));
    }
    return k.r32(self + kRequestCount);
}

// The body of 0x4829D0 (entered only through the stub 0x46C240, which holds
// it): loads the stage request script of the requested stage, or of the
// current one, and runs the script step on it. 1 when loaded already or
// now, 0 while the file loader cannot load it.
template <class S>
u32 load_stage_script(Ctx<S>& k, u32 self) {
    using namespace reqm;
    Locals path(k.c, kPathBytes);
    if (static_cast<i32>(k.r32(self + kScriptFile + kFileState)) >= static_cast<i32>(kFileLoaded)) return 1;
    const u32 requested = k.r32(self + kRequestedToken);
    if (requested == kNoToken) {
        const u32 token = k.external(kCurrentStage);
        k.w32(self + kStageToken, token);
        u32 id;
        if (token == kNoStage) {
            k.w32(self + kStageToken, k.r32(kDefaultStageKey));
            id = k.r32(k.r32(kDefaultDescriptor));
        } else {
            id = k.r32(k.r32(k.r32(kCurrentCourseRecord) + kRecordDescriptor));
        }
        k.w32(self + kCourseId, id);
    } else {
        k.w32(self + kStageToken, requested);
        k.w32(self + kStageLevel, k.external(kStageLevelOf, requested) - 1);
    }
    // The course id comes from the course descriptors: one outside the 66
    // names is refused before the name table is read.
    const u32 course = k.r32(self + kCourseId);
    if (course >= kCourseCount) k.fail("course id outside the 64EF38 script names");
    // The name is the image's, formatted into the frame's 80 bytes: one that
    // would not fit is refused before the format writes. A 16th load is
    // refused before the loader runs, so no script stays loaded unlisted.
    const u32 name = k.r32(kScriptNames + 4 * course);
    for (u32 i = 0; k.r8(name + i) != 0; ++i)
        if (i == kLongestScriptName) k.fail("stage script name too long");
    const u32 depth = k.r32(self + kLoadDepth) + 1;
    if (depth >= kHistoryCount) k.fail("the stage script history holds 15 loads");
    k.external(kSprintf, path.at(0), kPathFormat, name);
    if (k.external(kLoadFile, path.at(0), self + kScriptFile, 1u, 1u) == 0) return 0;
    k.w32(self + kRequestedToken, kNoToken);
    k.w32(self + kLoadDepth, depth);
    k.w32(self + kScriptHistory + 4 * depth, k.r32(self + kCourseId));
    k.external(kPushAllocB, 1u);
    if (k.r32(self + kCategoryEnabled) != 0) k.w32(self + kActiveCategory, k.r32(self + kCategoryIndex));
    k.template method<0x482820>(self);
    k.external(kPopAllocB);
    if (k.r32(self + kPopAfterLoad) != 0) k.w32(self + kLoadDepth, k.r32(self + kLoadDepth) - 1);
    return 1;
}

// 0x482AF0: marks loaded file 0 (course data) or 1 (script) empty without
// freeing its block. The script's request list is cleared; for the course
// data the wanted frontend resources are forgotten.
template <class S>
void F_482af0(Ctx<S>& k, u32 self, u32 file) {
    using namespace reqm;
    k.w32(self + kCourseFile + kFileSize * file + kFileState, kFileEmpty);
    if (file == 1) {
        const u32 list = k.r32(self + kRequestList);
        if (list != 0) {
            k.template method<0x482920>(list);
            k.w32(self + kRequestCount, 0);
        }
        return;
    }
    for (u32 i = 0; i < kResourceCount; ++i) k.w32(self + kResourceWanted + 4 * i, 0);
    k.w32(self + kResourceState, 0);
}

}  // namespace vlrx86::body
