// The frontend screens of the title owner's teardown and confirmation
// display, the category and mission screens' teardowns and selection, and
// the requests screen. The native frontend runs these screens itself; these
// bodies answer the addresses wherever game code reaches them. Their shared
// UI resource steps are frontend_screens_3.h's.
#pragma once

#include <string>

#include "translated/routines/frontend/frontend_screens_3.h"

namespace vlrx86::body {

// ---- Title owner --------------------------------------------------------------------

namespace title {
// Byte offsets here count from the owner object, while the seven-digit values are absolute
// addresses of game routines and data. The routines below reach both through k, so an offset is
// used only after self or another base is added.
inline constexpr u32 kVtable = 0x5CCBB4, kHandler = 0x590E42;
// The four labels of 140 bytes fill 0x4AC up to 0x6DC. A slot is released by its own start
// address, but the destructor resets the record 4 bytes into it.
inline constexpr u32 kHandOver = 0x04, kList = 0x34, kLabels = 0x4AC, kLabelBytes = 140, kLabelCount = 4,
                     kLabelDestroy = 0x49A650, kSlots[] = {0x73C, 0x7FC, 0x8BC}, kSlotResource = 4,
                     kWindow = 0x9BC, kMenuList = 0x1C6C, kResource = 0x1CAC;
inline constexpr u32 kModeWord = 0x780258, kLanMode = 4, kPauseFlag = 0x84B200, kConfirmWord = 0x84B208;
inline constexpr u32 kMenuKind = 0x218, kPausingMenu = 3, kKeepsToken = 33;
inline constexpr u32 kControlByte = 0x43F9E0, kMenuListDestroy = 0x4EDAB0, kResume = 0x4409C0,
                     kPreviousToken = 0x43F8F0, kSetToken = 0x440DE0, kListClear = 0x48E440,
                     kSlotRelease = 0x4C5440;
inline constexpr u32 kWindowDraw = 3;
}  // namespace title

// 0x4D5C10: the title owner's destructor: the members in the reverse order
// of their construction, the state word lowered before each.
template <class S>
void F_4d5c10(Ctx<S>& k, u32 self) {
    using namespace title;
    // The exception record and its state word must lie in the emulated stack frame, where the
    // handler can read them, so frame has to outlive everything up to seh_unlink.
    kit::Locals frame(k.c, screens3::Frame::kBytes);
    k.seh_link(frame.at(0), kHandler);
    const u32 state = frame.at(screens3::Frame::kState);
    // Putting the vtable back first makes virtual calls during teardown resolve to this class, as
    // in a C++ destructor.
    k.w32(self, kVtable);
    // The state tells an unwinding handler which members are still to be destroyed. It is lowered
    // before a member goes, so that a failure inside that step does not destroy the same member
    // twice.
    k.w32(state, 8);
    k.external(kControlByte, 0u);
    k.template call<0x42f320>(0u);
    k.w32(state, 7);
    screens3::reset(k, self + kResource);
    k.w32(state, 6);
    k.c.ecx = self + kMenuList;
    k.external(kMenuListDestroy);
    k.w32(state, 5);
    k.template method<0x48c520>(self + kWindow);
    u32 s = 4;
    // The slots go last to first under states 4, 3 and 2: 0x8BC at 4, 0x7FC at 3 and 0x73C at 2.
    // That leaves state 1 for the labels and 0 for the list.
    for (int i = 2; i >= 0; --i) {
        k.w32(state, s--);
        screens3::reset(k, self + kSlots[i] + kSlotResource);
    }
    k.w32(state, 1);
    k.external_pops(screens3::kVectorEach, self + kLabels, kLabelBytes, kLabelCount, kLabelDestroy);
    k.w32(state, 0);
    k.template method<0x48e490>(self + kList);
    // With no member left for the handler to undo, only the base teardown remains.
    k.w32(state, 0xFFFFFFFF);
    k.template method<0x48f4d0>(self);
    // The exception chain must stop pointing into frame before frame is given back.
    k.seh_unlink(frame.at(0));
}

// 0x4D5DB0: the release step: the race events the menu paused run again, the
// owner's token comes back unless the owner hands over to kind 33, and the
// list and the three menu slots are let go.
template <class S>
u32 F_4d5db0(Ctx<S>& k, u32 self) {
    using namespace title;
    u32 owner = k.external(screens3::kOwner);
    // Either condition is enough. Menu kind 3 resumes in every mode except 4, and a pause flag of
    // 1 resumes whatever the kind or mode. Kind 3 in mode 4 with the flag at 0 resumes nothing.
    if ((k.r32(owner + kMenuKind) == kPausingMenu && k.r32(kModeWord) != kLanMode) || k.r8(kPauseFlag) == 1) {
        k.external(kResume);
        // Cleared so that a later release does not resume again on the strength of the flag alone.
        k.w8(kPauseFlag, 0);
    }
    owner = k.external(screens3::kOwner);
    // This test ignores the mode word, so kind 3 in mode 4 still gets its token back although
    // nothing was resumed.
    if (k.r32(owner + kMenuKind) == kPausingMenu && k.r32(self + kHandOver) != kKeepsToken) {
        owner = k.external(screens3::kOwner);
        const u32 token = k.external(kPreviousToken);
        // ecx carries the this pointer and a call may overwrite it, so it is loaded after both the
        // owner and the token have been fetched.
        k.c.ecx = owner;
        k.external_pops(kSetToken, token);
    }
    k.c.ecx = self + kList;
    k.external(kListClear);
    u32 eax = 0;
    // Released in ascending order, unlike in the destructor. The answer is whatever the release of
    // the last slot, 0x8BC, returned.
    for (u32 slot : kSlots) {
        k.c.ecx = self + slot;
        eax = k.external(kSlotRelease);
    }
    return eax;
}

// 0x4D6510: the title window while the confirmation is undecided.
template <class S>
u32 F_4d6510(Ctx<S>& k, u32 self) {
    const u32 word = k.r32(title::kConfirmWord);
    // A nonzero word is itself the return value and leaves the window undrawn; at zero the result
    // of the draw call is returned.
    if (word != 0) return word;
    return k.virtual_call(self + title::kWindow, title::kWindowDraw);
}

// ---- Category and mission screens ------------------------------------------------------

namespace missions {
inline constexpr u32 kCategoryVtable = 0x5CE4C0, kMissionVtable = 0x5CE71C;
inline constexpr u32 kCategorySuspend = 0x4E8A30, kMissionSuspend = 0x4E9BB0;
// Stride of the UI records. Neighbouring offsets below differ by it, such as kCursor at 380 and
// kPicture at 540.
inline constexpr u32 kRecord = 160;
inline constexpr u32 kStageMode = 52, kStageCursor = 56, kCursor = 380, kPicture = 540, kText = 16380;
// kListPositions holds one pointer per group, each leading to a list of x, y pairs, whereas
// kStagePositions holds its pairs directly. kSettings is an offset from the owner object, not from
// the screen.
inline constexpr u32 kSettings = 524, kListCursor = 0x84B7F4, kListPositions = 0x69E848,
                     kStagePositions = 0x69E2F4, kStagePictures = 0x5CE668, kCursorSprite = 0x69E878,
                     kCentreX = 0x6281C8, kCentreY = 0x6281CC;

template <class S>
void each_reset(Ctx<S>& k, u32 array, u32 count) {
    // Passes the UI reset as the per-element routine, so an array is torn down by the same step
    // that screens3::reset applies to a single record.
    k.external_pops(screens3::kVectorEach, array, kRecord, count, screens3::kUiReset);
}
// A table position in screen pixels, made screen-centred.
template <class S>
u32 centred(Ctx<S>& k, u32 at, u32 centre) {
    // The float difference is handed on as a raw 32-bit word, the form in which the UI calls take
    // coordinates. With a centre of 320, a table value of 400 gives the bits of 80.0.
    return screens3::bits(k.rf(at) - k.rf(centre));
}
}  // namespace missions

// 0x4E8A80: the category screen's destructor; its suspend runs once more first.
template <class S>
void F_4e8a80(Ctx<S>& k, u32 self) {
    using namespace missions;
    kit::Locals frame(k.c, screens3::Frame::kBytes);
    k.seh_link(frame.at(0), 0);
    // Set before the suspend so that the suspend sees this class's vtable, and the suspend in turn
    // runs while all the records still exist.
    k.w32(self, kCategoryVtable);
    k.c.ecx = self;
    k.external(kCategorySuspend);
    // These three records sit directly behind the array of seven: 52 + 7 * 160 = 1172, then 1332
    // and 1492. Teardown runs from the highest offset down.
    for (u32 at : {1492u, 1332u, 1172u}) screens3::reset(k, self + at);
    each_reset(k, self + 52, 7);
    k.template method<0x48f4d0>(self);
    k.seh_unlink(frame.at(0));
}

// 0x4E8F80: the mission screen's selection: the cursor on the category list,
// or on a stage slot with that stage's picture.
template <class S>
u32 F_4e8f80(Ctx<S>& k, u32 self) {
    using namespace missions;
    using screens3::kOne;
    // Bits 8 to 10 of the settings word, so 0x0500 selects group 5.
    const u32 group = (k.r32(k.external(screens3::kOwner) + kSettings) >> 8) & 7;
    // Done before the branch because only stage mode fills the picture again; on the category list
    // it stays empty.
    screens3::reset(k, self + kPicture);
    const u32 sprite = k.r32(kCursorSprite);
    if (k.r8(self + kStageMode) != 0) {
        const u32 j = k.r32(self + kStageCursor);
        // Each position is a pair of floats, 8 bytes: stage 3 has its x at +24 and its y at +28.
        const u32 at = kStagePositions + 8 * j;
        screens3::show(k, self + kCursor, sprite, 0u, 52u, 5u, 0u, centred(k, at, kCentreX),
                       centred(k, at + 4, kCentreY), kOne, kOne, kOne, 0u);
        // Each picture entry is three words, passed on in order as the sprite and its two frame
        // arguments.
        const u32 p = kStagePictures + 12 * j;
        return screens3::configure(k, self + kPicture, k.r32(p), k.r32(p + 4), k.r32(p + 8), 4u, 0u, 0u, 0u, kOne,
                                   kOne, kOne, 0u);
    }
    // The group picks a pointer from the table first, and the list cursor then picks an 8-byte
    // pair in that group's list.
    const u32 at = k.r32(kListPositions + 4 * group) + 8 * k.r32(kListCursor);
    return screens3::show(k, self + kCursor, sprite, 0u, 52u, 4u, 0u, centred(k, at, kCentreX),
                          centred(k, at + 4, kCentreY), kOne, kOne, kOne, 0u);
}

// 0x4E9C60: the mission screen's destructor: 7 single records and 95 in five
// arrays after the suspend.
template <class S>
void F_4e9c60(Ctx<S>& k, u32 self) {
    using namespace missions;
    kit::Locals frame(k.c, screens3::Frame::kBytes);
    k.seh_link(frame.at(0), 0);
    k.w32(self, kMissionVtable);
    k.c.ecx = self;
    k.external(kMissionSuspend);
    // The text widget lies behind all the records, at 16220 + 160 = 16380, so it goes first in a
    // descending teardown.
    k.template method<0x48e630>(self + kText);
    for (u32 at : {16220u, 16060u, 15900u}) screens3::reset(k, self + at);
    // The arrays adjoin: 700, 1500 and 2300 hold five records each (800 bytes), 3100 and 9500 hold
    // forty each (6400 bytes), ending at 15900 where the upper single records begin. A changed
    // count would overlap a neighbour.
    each_reset(k, self + 9500, 40);
    each_reset(k, self + 3100, 40);
    each_reset(k, self + 2300, 5);
    each_reset(k, self + 1500, 5);
    each_reset(k, self + 700, 5);
    for (u32 at : {540u, 380u, 220u, 60u}) screens3::reset(k, self + at);
    k.template method<0x48f4d0>(self);
    k.seh_unlink(frame.at(0));
}

// ---- Requests screen -------------------------------------------------------------------

namespace requests {
// Records adjoin at 160 bytes each. Rows, pictures and grades hold one per category (700 + 4 * 160
// = 1340), markers and stage grades one per stage (2620 + 15 * 160 = 5020). Two more records, at
// 60 and 220, are addressed by number in the display and suspend.
inline constexpr u32 kNext = 4, kMode = 52, kCursor = 56, kCursorRecord = 380, kList = 540, kRows = 700,
                     kPictures = 1340, kGrades = 1980, kMarkers = 2620, kStageGrades = 5020, kPanel = 7420,
                     kTitle = 7580, kCount = 7740, kFooter = 7900, kText = 8060, kRecord = 160;
inline constexpr u32 kSettings = 524, kCarSelect = 10;
inline constexpr u32 kPosition = 0x84B7F8, kStageRecords = 0x84B7D0, kStageBytes = 120, kStageCourse = 28;
// kRowCounts starts one word before kCategoryCounts, so map position p reads the count of stage p
// - 1. Position 0 reads the extra word in front.
inline constexpr u32 kRowCounts = 0x5CE950, kCategoryCounts = 0x5CE954, kNavigation = 0x5CE850,
                     kCursorPositions = 0x5CE738, kListSprites = 0x5CE990, kRowPositions = 0x69EF24,
                     kGradePositions = 0x69EF44, kCursorSprite = 0x69EF64, kNames = 0x64F080, kData = 0x84B400;
inline constexpr u32 kStagePositions = 0x5CE7C0, kGradeOffset = 0x6280B0, kGradeSprites = 0x5CE9C0,
                     kPictureFrames = 0x5CEA18, kTitleFrames = 0x5CEA90, kStartTitles = 0x5CEB38,
                     kCategoryTitles = 0x5CEB68, kFooters = 0x5CEB08, kCaptionTexts = 0x5CEB98,
                     kCaptionPositions = 0x5CE838, kCaptionFormat = 0x626468;
inline constexpr u32 kCentreX = 0x6281C8, kCentreY = 0x6281CC;
// Grades are four-bit values at kLicence + kGradeBytes, and 7 marks a category without a grade.
inline constexpr u32 kLicence = 0x7C23E0, kGradeBytes = 878, kNoGrade = 7;
// One more map position than stages, because position 0 belongs to no stage.
inline constexpr u32 kStages = 15, kPositions = 16, kCategories = 4, kCaptionLines = 3;
inline constexpr u32 kRecordsOf = 0x4F1A90, kRecordCount = 0x4F1BA0, kEffect = 0x4249F0, kLookup = 0x465EB0,
                     kWidgetPrint = 0x48EE80;
inline constexpr u32 kDecide = 0, kCancel = 1, kUp = 2, kLeft = 3, kDown = 4, kRight = 5;

// The tables hold sixteen map positions, fifteen stages and four
// categories: an index past them is the routine's fault, not the next table.
template <class S>
u32 bounded(Ctx<S>& k, u32 value, u32 limit, const char* what) {
    // The limit is exclusive: a limit of 15 accepts 0 to 14. The fault text carries both the name
    // of the index and the offending value.
    if (value >= limit) kit::fault_text(k.c, k.x86, std::string(what) + " " + std::to_string(value) + " outside its table");
    return value;
}
// Returns the address of the settings word, not its contents. Callers that change it read and
// write through this address, and ask again for each update.
template <class S>
u32 settings(Ctx<S>& k) {
    return k.external(screens3::kOwner) + kSettings;
}
template <class S>
u32 menu_category(Ctx<S>& k) {
    return (k.r32(settings(k)) >> 8) & 7;
}
template <class S>
u32 position(Ctx<S>& k) {
    // The position is kept in a global word rather than in the screen, which is why it survives
    // between visits. Checking it on each read covers values stored by other code too.
    return bounded(k, k.r32(kPosition), kPositions, "map position");
}
// Positions 0 and 1 both give stage 0, so callers that must tell them apart test p itself.
inline u32 stage_of(u32 p) { return p == 0 ? 0 : p - 1; }
template <class S>
u32 course_of(Ctx<S>& k, u32 category, u32 stage) {
    // Two steps: the category picks a pointer, then the stage picks a 120-byte record. Category 5,
    // stage 2 reads the pointer at +20 and then the word at 240 + 28 = 268 behind it.
    return k.r32(k.r32(kStageRecords + 4 * category) + kStageBytes * stage + kStageCourse);
}
// Course code to the index of the picture and title tables.
template <class S>
u32 course_index(Ctx<S>& k, u32 c) {
    // Codes 0 to 29 and 30 to 59 share the same thirty entries: 7 and 37 both give 7. Codes 60 and
    // 61 map to entries 0 and 15.
    if (c < 30) return c;
    if (c < 60) return c - 30;
    if (c == 60) return 0;
    if (c == 61) return 15;
    // Only codes of 62 and above get here, so this check always raises the fault.
    return bounded(k, c, 62, "course code");
}
template <class S>
u32 grade(Ctx<S>& k, u32 course, u32 category) {
    // One 16-bit word per course holds four grades of four bits, category 0 lowest. For 0x7721 the
    // grades are 1, 2, 7 and 7, meaning that categories 2 and 3 have none.
    const u32 word = k.r16(kLicence + kGradeBytes + 2 * course);
    return (word >> (4 * (category & 3))) & 15;
}
template <class S>
u32 centred(Ctx<S>& k, u32 at, u32 centre) {
    return screens3::bits(k.rf(at) - k.rf(centre));
}
template <class S>
u32 show(Ctx<S>& k, u32 resource, u32 sprite, u32 first, u32 last, u32 mode, u32 x, u32 y) {
    using screens3::kOne;
    // Fixes the arguments that this screen does not vary: a zero after the mode, three ones after
    // the position and a closing zero.
    return screens3::show(k, resource, sprite, first, last, mode, 0u, x, y, kOne, kOne, kOne, 0u);
}
template <class S>
u32 configure(Ctx<S>& k, u32 resource, u32 sprite, u32 first, u32 last, u32 mode, u32 x, u32 y) {
    using screens3::kOne;
    return screens3::configure(k, resource, sprite, first, last, mode, 0u, x, y, kOne, kOne, kOne, 0u);
}
template <class S>
u32 show_row(Ctx<S>& k, u32 resource, u32 row, u32 mode, u32 x, u32 y) {
    // A row is three consecutive words, the sprite followed by its two frame arguments.
    return show(k, resource, k.r32(row), k.r32(row + 4), k.r32(row + 8), mode, x, y);
}
}  // namespace requests

// 0x4EA030: a stage's reached categories: one more than its last graded one.
// A stage lists at most four categories (every per-category table holds
// four): a count above that is refused before the walk, as the native
// request screen refuses it, rather than walked for up to 2^32 rounds.
template <class S>
u32 F_4ea030(Ctx<S>& k, u32 stage, u32 course) {
    using namespace requests;
    // The limit is kCategories + 1 because this is a count, not an index: 0 to 4 pass and 5
    // faults.
    const u32 n = bounded(k, k.r32(kCategoryCounts + 4 * bounded(k, stage, kStages, "stage")), kCategories + 1,
                          "category count");
    u32 reached = 0;
    // Gaps do not stop the walk. Grades 2, 7, 4, 7 give 3, since category 2 is graded even though
    // category 1 is not.
    for (u32 i = 0; i < n; ++i)
        if (k.template method<0x4e9de0>(kLicence, course, i) != kNoGrade) reached = i + 1;
    return reached;
}

// 0x4EA070: the caption number of one request record of a course's category.
template <class S>
u32 F_4ea070(Ctx<S>& k, u32 course, u32 category, u32 record) {
    using namespace requests;
    const u32 name = k.r32(kNames + 4 * bounded(k, category, kCategories, "category"));
    const u32 records = k.external(kRecordsOf, name, kData + 16 * course);
    // Records are 116 bytes apart, and the word at +88 is a pointer to the request, which begins
    // with its type and one parameter.
    const u32 request = k.r32(records + 116 * record + 88);
    const u32 type = k.r32(request), p = k.r32(request + 4);
    // The result is an index into kCaptionTexts, not a text id. Several types share a caption (2
    // and 9 both give 1), some also depend on the parameter, and an unknown type gives 0.
    switch (type) {
        case 1: return 13;
        case 2: return 1;
        case 3: return p == 1 ? 6 : 0;
        case 4: return 2;
        case 5: return p == 0 ? 9 : p == 2 ? 11 : 10;
        case 6: return 3;
        case 7: return 4;
        case 8: return 5;
        case 9: return 1;
        case 10: return 18;
        case 11: return p == 1 ? 7 : 22;
        case 12: return 14;
        case 13: return 19;
        case 14: return 25;
        case 15: return 16;
        case 16: {
            static constexpr u32 kByParameter[] = {27, 31, 28, 29, 26, 30, 32};
            // Parameters 0 to 6 have entries, so 0 gives 27 and 6 gives 32; larger ones fall back
            // to caption 0.
            return p < 7 ? kByParameter[p] : 0;
        }
        case 17: return 12;
        case 18: return 15;
        case 19: return 21;
        case 20: return 8;
        case 21: return 24;
        case 22: return 17;
        case 23: return 20;
        case 24: return 23;
        default: return 0;
    }
}

// 0x4EA210: the selection: the cursor on the map, or on a category row with
// the category list shown.
template <class S>
u32 F_4ea210(Ctx<S>& k, u32 self) {
    using namespace requests;
    // Cleared for both modes, because only the category branch fills the list again. Going back to
    // the map thus removes it.
    screens3::reset(k, self + kList);
    const u32 cursor = self + kCursorRecord;
    const u32 sprite = k.r32(kCursorSprite);
    if (k.r8(self + kMode) != 0) {
        const u32 c = bounded(k, k.r32(self + kCursor), kCategories, "category cursor");
        const u32 row = kListSprites + 12 * c;
        configure(k, self + kList, k.r32(row), k.r32(row + 4), k.r32(row + 8), 4u, 0u, 0u);
        screens3::reset(k, cursor);
        k.c.ecx = cursor;
        const u32 at = kRowPositions + 8 * c;
        k.external_pops(screens3::kUiConfigure, sprite, 0u, 52u, 5u, 0u, centred(k, at, kCentreX),
                        centred(k, at + 4, kCentreY), screens3::kOne, screens3::kOne, screens3::kOne, 0u);
    } else {
        // Map positions go to the UI as stored, without the centre subtracted, unlike the row
        // positions in the other branch.
        const u32 at = kCursorPositions + 8 * position(k);
        screens3::reset(k, cursor);
        k.c.ecx = cursor;
        k.external_pops(screens3::kUiConfigure, sprite, 0u, 52u, 4u, 0u, k.r32(at), k.r32(at + 4), screens3::kOne,
                        screens3::kOne, screens3::kOne, 0u);
    }
    // Both branches only configure the cursor; this shared commit finishes it. ecx is loaded again
    // because the configure call may have changed it.
    k.c.ecx = cursor;
    return k.external(screens3::kUiCommit);
}

// 0x4EA330: init: map mode at the position the last visit left.
template <class S>
kit::Al F_4ea330(Ctx<S>& k, u32 self) {
    using namespace requests;
    // Mode and cursor must be set before the selection routine runs, since it reads both. The map
    // position is deliberately not written here.
    k.w8(self + kMode, 0);
    k.w32(self + kCursor, 0);
    k.template method_c<0x4ea210>(self);
    const u32 text = self + kText;
    k.template method<0x48ee70>(text, 9u);
    k.c.ecx = text;
    k.external_pops(0x48EF40, 5u);
    k.c.ecx = text;
    k.external_pops(0x48EF30, 0xFF3F474Au);
    k.w32(text + 1152, 1);
    k.c.ecx = text;
    // This call takes floats and the next one integers for the same 300 and 330. The literal types
    // matter, because the two forms have different bits on the stack.
    k.external_pops(0x48E530, 300.0f, 330.0f);
    k.c.ecx = text;
    k.external_pops(0x48EEE0, 300u, 330u, 570u, 370u);
    k.w8(text + 1136, 1);
    return {1};
}

// 0x4EA3C0: control: the map, a stage's categories, and the choice packed
// into the settings word on the way to the car select.
template <class S>
u32 F_4ea3c0(Ctx<S>& k, u32 self) {
    using namespace requests;
    const u32 p = position(k);
    const u32 s = stage_of(p);
    const u32 c = course_of(k, menu_category(k), s);
    // Number of reached categories of the stage under the cursor, taken before input is read so
    // that the decide branch can refuse a stage with none.
    const u32 n = k.template call<0x4ea030>(s, c);
    const u32 code = k.virtual_call(self, screens3::kInputSlot, 0u);
    const bool categories = k.r8(self + kMode) != 0;
    switch (code) {
        case kDecide: {
            // Position 0 is exempt from this refusal, as it has no stage and its n is that of
            // stage 0.
            if (p != 0 && n == 0) {
                k.external(kEffect, 3u);
                return 0;
            }
            k.external(kEffect, 64u);
            // The first decide on a stage only opens its category list. The choice is final on a
            // second decide, or at once on position 0.
            if (p != 0 && !categories) {
                k.w8(self + kMode, 1);
                k.w32(self + kCursor, 0);
                k.template method_c<0x4ea210>(self);
                return 0;
            }
            u32 w = settings(k);
            // The position goes into bits 12 to 17 and the category cursor into bits 18 to 20,
            // other bits kept. Position 5 with cursor 2 adds 0x5000 and 0x80000, making 0x85000.
            k.w32(w, (k.r32(w) & ~(0x3Fu << 12)) | ((p & 0x3F) << 12));
            w = settings(k);
            k.w32(w, (k.r32(w) & ~(7u << 18)) | ((k.r32(self + kCursor) & 7) << 18));
            k.w32(self + kNext, kCarSelect);
            // The return values tell the caller what happened: 0 stays on the screen, 1 goes on to
            // the screen in kNext, 2 follows a cancel from the map.
            return 1;
        }
        case kCancel: {
            // Cancel goes back one level at a time. From the categories it returns to the map;
            // from the map it clears both packed fields, while the global position stays for the
            // next visit.
            if (categories) {
                k.w8(self + kMode, 0);
                k.w32(self + kCursor, 0);
                k.template method_c<0x4ea210>(self);
                return 0;
            }
            u32 w = settings(k);
            k.w32(w, k.r32(w) & ~(0x3Fu << 12));
            w = settings(k);
            k.w32(w, k.r32(w) & ~(7u << 18));
            return 2;
        }
        default:
            break;
    }
    // Stops codes past 5 before they can index kColumn, which has six entries.
    if (code > kRight) return 0;
    if (categories) {
        const u32 cursor = k.r32(self + kCursor);
        bool moved = false;
        if (code == kLeft && cursor >= 1) {
            k.w32(self + kCursor, cursor - 1);
            moved = true;
        } else if (code == kRight) {
            const u32 reached = k.template call<0x4ea030>(s, c);
            // Decide opens category mode only when at least one category is reached, which keeps
            // reached - 1 from wrapping below zero. With three reached the cursor stops at 2.
            if (cursor < reached - 1) {
                k.w32(self + kCursor, cursor + 1);
                moved = true;
            }
        }
        // Up, down and a move against either end leave without a redraw or effect.
        if (!moved) return 0;
    } else {
        // Each position has four neighbour words in the order up, down, right, left, so left (code
        // 3) reads at +12 and right (code 5) at +8. The first two entries belong to decide and
        // cancel, handled above.
        static constexpr u32 kColumn[] = {0, 0, 0, 12, 4, 8};  // up, left, down, right
        const u32 t = k.r32(kNavigation + 16 * p + (code == kUp ? 0 : kColumn[code]));
        // All bits set means there is no neighbour that way; position and cursor stay as they are.
        if (t == 0xFFFFFFFF) return 0;
        k.w32(kPosition, t);
    }
    // Runs after the new cursor or position is stored, because the selection routine draws from
    // those words.
    k.template method_c<0x4ea210>(self);
    k.external(kEffect, 1u);
    return 0;
}

// 0x4EA610: display: the map, the categories of the stage under the cursor,
// and either the chosen category's captions or the description text.
template <class S>
u32 F_4ea610(Ctx<S>& k, u32 self) {
    using namespace requests;
    const u32 p = position(k);
    const u32 s = stage_of(p);
    const u32 m = menu_category(k);
    const u32 c = course_of(k, m, s);
    const u32 r = k.template call<0x4ea030>(s, c);
    const u32 index = course_index(k, c);
    // Serves as both first and last frame of the two map layers: frame 0 at position 0, frame 1 on
    // any stage.
    const u32 f = p > 0 ? 1 : 0;
    show(k, self + 60, 0x4400B2, f, f, 1u, 0u, 0u);
    show(k, self + 220, 0x4400B3, f, f, 3u, 0u, 0u);
    for (u32 i = 0; i < kStages; ++i) {
        const u32 x = kStagePositions + 8 * i;
        screens3::reset(k, self + kMarkers + kRecord * i);
        const u32 n = k.r32(kCategoryCounts + 4 * i);
        const u32 ci = course_of(k, m, i);
        u32 reached = 0, points = 0;
        for (u32 j = 0; j < n; ++j) {
            const u32 v = grade(k, ci, j);
            if (v != kNoGrade) reached = j + 1;
            // A grade v counts v + 1 points, so that grade 0 still differs from no grade at all.
            points += v == kNoGrade ? 0 : v + 1;
        }
        // A stage without any grade shows no marker. Passing this line also means n is at least 1,
        // which the division below depends on.
        if (reached == 0) continue;
        show(k, self + kMarkers + kRecord * i, 0x4400AE, 0u, 0u, 2u, k.r32(x), k.r32(x + 4));
        const u32 a = points / n;
        // Averages over all listed categories, ungraded ones included, then takes the 1 back off.
        // Grades 3, 3, 3, 3 give 16 / 4 = 4 and grade 3; grades 3, 1, 7, 7 give 6 / 4 = 1 and
        // grade 0. An average below one also shows grade 0.
        const u32 g = a >= 1 ? a - 1 : (points == 0 ? kNoGrade : 0);
        screens3::reset(k, self + kStageGrades + kRecord * i);
        if (g != kNoGrade)
            configure(k, self + kStageGrades + kRecord * i, k.r32(kGradeSprites + 12 * g),
                      k.r32(kGradeSprites + 12 * g + 4), k.r32(kGradeSprites + 12 * g + 8), 3u,
                      screens3::bits(k.rf(x) + k.rf(kGradeOffset)), k.r32(x + 4));
    }
    // All four rows are cleared first, since the position may list fewer than the one shown
    // before.
    for (u32 row = 0; row < kCategories; ++row)
        for (u32 base : {kRows, kPictures, kGrades}) screens3::reset(k, self + base + kRecord * row);
    const u32 rows = k.r32(kRowCounts + 4 * p);
    for (u32 j = 0; j < rows; ++j) {
        // Checked inside the loop, so a count above four faults at row 4 before any record past
        // the arrays is touched.
        bounded(k, j, kCategories, "category row");
        const u32 at = kRowPositions + 8 * j;
        const u32 x = centred(k, at, kCentreX), y = centred(k, at + 4, kCentreY);
        if (j < r) {
            configure(k, self + kRows + kRecord * j, 0x4400BB, 3u, 3u, 3u, x, y);
            const u32 t = k.r32(kPictureFrames + 4 * index);
            configure(k, self + kPictures + kRecord * j, 0x4400B9, t, t, 2u, x, y);
            const u32 v = grade(k, c, j);
            // A reached category can lack a grade when a later one has it; its row and picture
            // then appear without a grade sprite.
            if (v != kNoGrade) {
                const u32 g = kGradeSprites + 12 * v, ga = kGradePositions + 8 * j;
                configure(k, self + kGrades + kRecord * j, k.r32(g), k.r32(g + 4), k.r32(g + 8), 4u,
                          centred(k, ga, kCentreX), centred(k, ga + 4, kCentreY));
            }
        } else {
            configure(k, self + kRows + kRecord * j, 0x4400BB, 5u, 5u, 2u, x, y);
        }
    }
    screens3::reset(k, self + kPanel);
    screens3::reset(k, self + kTitle);
    configure(k, self + kPanel, 0x4400B8, 3u, 3u, 2u, 0u, 0u);
    const u32 tx = screens3::bits(-83.0f), ty = screens3::bits(148.0f);
    const bool categories = k.r8(self + kMode) != 0;
    // Menu category 5 gives lane 1. Categories below 4 get 3, which the bounds checks below
    // reject, as they do category 7.
    const u32 lane = m >= 4 ? m - 4 : kCaptionLines;  // the title and footer tables: menu categories 4 to 6
    if (categories) {
        const u32 row = kCategoryTitles + 12 * bounded(k, k.r32(self + kCursor), kCategories, "category cursor");
        configure(k, self + kTitle, k.r32(row), k.r32(row + 4), k.r32(row + 8), 2u, tx, ty);
    } else if (p > 0) {
        const u32 t = k.r32(kTitleFrames + 4 * index);
        configure(k, self + kTitle, 0x4400A7, t, t, 2u, tx, ty);
    } else {
        const u32 row = kStartTitles + 12 * bounded(k, lane, 3, "menu category lane");
        configure(k, self + kTitle, k.r32(row), k.r32(row + 4), k.r32(row + 8), 2u, tx, ty);
    }
    show_row(k, self + kFooter, kFooters + 12 * bounded(k, lane, 3, "menu category lane"), 1u, 0u, 0u);
    k.external(0x42CA60, 9u);
    k.external(0x42CC60, 1.0f, 1.0f);
    k.external(0x42CCB0, 5u);
    k.external(0x42CCA0, 0xFF3F474Au);
    k.external(0x42C360, 1u);
    // Cleared before the branch, so neither the description text nor an empty record list keeps an
    // old count on display.
    screens3::reset(k, self + kCount);
    if (categories) {
        const u32 cat = k.r32(self + kCursor);
        // Codes 60 and 61 have no loaded category data: nothing to list.
        const u32 n = c >= 60 ? 0 : k.external(kRecordCount, k.r32(kNames + 4 * cat), kData + 16 * c);
        // Must come before the next line, where n - 1 would wrap for zero.
        if (n == 0) return 0;
        // Frame n - 1 stands for n records: three records show frame 2. The full count is used
        // even though at most three captions are printed.
        configure(k, self + kCount, 0x4400BC, n - 1, n - 1, 3u, 0u, 0u);
        u32 eax = 0;
        for (u32 e = 0; e < n && e < kCaptionLines; ++e) {
            const u32 q = k.template call<0x4ea070>(c, cat, e);
            const u32 at = kCaptionPositions + 8 * e;
            // Positions are stored as floats, but this call takes integers; the cast cuts toward
            // zero, so 12.7 becomes 12.
            k.external(0x42CC00, static_cast<u32>(static_cast<i32>(k.rf(at))),
                       static_cast<u32>(static_cast<i32>(k.rf(at + 4))));
            const u32 text = k.external(kLookup, k.r32(kCaptionTexts + 4 * q));
            eax = k.external(0x42CDD0, kCaptionFormat, text);
        }
        return eax;
    }
    u32 id = 1122;
    if (p != 0) {
        const u32 n = k.r32(kCategoryCounts + 4 * s);
        bool graded = false;
        for (u32 j = 0; j < n; ++j) graded = graded || grade(k, c, j) != kNoGrade;
        // Text 1122 belongs to position 0, 1123 to a stage with at least one grade and 897 to a
        // stage with none.
        id = graded ? 1123 : 897;
    }
    const u32 text = k.external(kLookup, id);
    k.external(kWidgetPrint, self + kText, text);
    // Drawn through the widget's own virtual call after the text is put in; the widget's settings
    // come from the init.
    return k.virtual_call(self + kText, 3);
}

// 0x4EAEB0: suspend: all fifty records hidden; the text widget kept.
template <class S>
u32 F_4eaeb0(Ctx<S>& k, u32 self) {
    using namespace requests;
    // The total is 2 here, 12 in the category rows, 30 over the stages and 6 in the last loop. A
    // record added to the display needs a reset here as well.
    screens3::reset(k, self + 60);
    screens3::reset(k, self + 220);
    for (u32 row = 0; row < kCategories; ++row)
        for (u32 base : {kRows, kPictures, kGrades}) screens3::reset(k, self + base + kRecord * row);
    for (u32 i = 0; i < kStages; ++i) {
        screens3::reset(k, self + kMarkers + kRecord * i);
        screens3::reset(k, self + kStageGrades + kRecord * i);
    }
    u32 eax = 0;
    // The footer comes last, so its reset supplies the returned value.
    for (u32 at : {kCursorRecord, kList, kPanel, kTitle, kCount, kFooter}) eax = screens3::reset(k, self + at);
    return eax;
}

}  // namespace vlrx86::body
