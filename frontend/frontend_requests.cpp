/*
 * Sets up, steers, draws and clears the requests screen: a map of stages on which confirming a
 * stage opens its list of request categories. The exported screen routines other than the
 * constructor go through run, which wraps the object and services in a Screen and turns a Refusal
 * from below into false and the services' missing word. Control changes the mode byte and cursor
 * in the object, the map position in guest memory and the settings word in the owner, then calls
 * select to set up the cursor records again. Display rebuilds the remaining records from that same
 * state, taking grades from the licence and captions from the course's category file. The
 * constructor has to run first, because the other routines work on the records and widget it
 * builds.
 */
#include "frontend/frontend_requests.h"

#include <bit>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "bridge/guest_string.h"

namespace velora::platform {
namespace {

using driving::Bytes;
using driving::PcRelocCategoryBlobR077;
using u32 = std::uint32_t;
namespace VLR_UNITY_ID {
namespace rs = request_screen;
namespace rg = request_guest;
namespace rr = request_routine;
namespace fb = frontend_base;
namespace ur = ui_resource;
namespace tw = text_widget;

constexpr u32 kOne = 0x3F800000;  // 1.0f
// The grades that have a sprite are 0 to 6, so graded() has to be asked before a grade picks a
// table entry.
constexpr u32 kGradeNone = 7;

// The request categories of a course's category file.
constexpr const char* kCategoryNames[4] = {"REQUEST_NORMAL", "REQUEST_SPECIAL1", "REQUEST_SPECIAL2",
                                           "REQUEST_SPECIAL3"};
constexpr std::uint64_t kRequestRecordSize = 116;
// Offset inside a record of the pointer to its type and parameter. The pointer is resolved through
// the file's relocation entries and not read from the record.
constexpr std::uint64_t kRequestPointer = 88;

// Table sizes of the game's data: an index read from the game's data or
// from the object is checked against them before it picks an entry.
constexpr u32 kPositions = 16;   // map positions
// One fewer than the map positions: position 0 is the start, and positions 1 to 15 stand for
// stages 0 to 14.
constexpr u32 kStages = 15;
constexpr u32 kCategories = 4;   // per stage, and the category cursor
constexpr u32 kGrades = 7;       // grades with a sprite
constexpr u32 kCourseIndices = 30;
// Categories 4, 5 and 6 pick entries 0, 1 and 2. The subtraction at the uses is unsigned, so a
// category below 4 wraps to a huge value and fails the range check as well.
constexpr u32 kMenuFirst = 4, kMenuCount = 3;  // menu categories with a title and footer
constexpr u32 kCaptionLines = 3;
constexpr std::size_t kStageRecordSize = 120;
// The course code inside a stage record: for stage 2 it lies at 2 * 120 + 28 = 268 bytes from the
// start of the records.
constexpr std::size_t kStageCourse = 28;

// Fixed sprites and texts of the display.
constexpr u32 kHeaderSpriteA = 0x4400B2, kHeaderSpriteB = 0x4400B3, kMarkerSprite = 0x4400AE;
constexpr u32 kRowSprite = 0x4400BB, kPictureSprite = 0x4400B9, kPanelSprite = 0x4400B8;
constexpr u32 kTitleSprite = 0x4400A7, kCountSprite = 0x4400BC;
constexpr float kTitleX = -83.0f, kTitleY = 148.0f;
constexpr u32 kTextFont = 9, kTextMode = 5, kTextColour = 0xFF3F474A, kTextFlag = 1;
constexpr u32 kStartText = 1122, kGradedText = 1123, kUngradedText = 897;
constexpr u32 kCursorLast = 52;

// A routine that was not served: caught at the screen's entry points and
// left in the services' missing word.
struct Refusal {
    // The UI service's own error word when it set one, otherwise the routine that was being asked
    // for.
    u32 routine;
};

// Throws a range error and not a Refusal, so run does not catch it: a bad index in the data
// reaches the caller as an exception, while an unserved routine only makes the call return false.
[[noreturn]] void outside(const char* what, u32 value) {
    throw std::out_of_range(std::string("requests screen: ") + what + " " + std::to_string(value) +
                            " outside its table");
}

// Accepts 0 to count - 1. Where the value is itself a count that may equal the limit, the caller
// passes the limit plus one, as with kCategories + 1 for 0 to 4.
u32 checked(const char* what, u32 value, u32 count) {
    if (value >= count) outside(what, value);
    return value;
}

// The text state of the screen's own texts (font, scales, mode, colour and
// flag set by x86 0x42CA60, 0x42CC60, 0x42CCB0, 0x42CCA0 and 0x42C360).
FrontendTextStyle text_style() {
    FrontendTextStyle style;
    style.scale_x = 1.0f;
    style.scale_y = 1.0f;
    style.mode = kTextMode;
    style.colour = kTextColour;
    style.flags = kTextFlag;
    return style;
}

// A formatted text of at most 1,023 characters.
struct Text {
    // The capacity includes the closing 0, which view() leaves out.
    std::array<char, tw::kTextCapacity> bytes{};
    std::size_t length = 0;
    std::string_view view() const { return {bytes.data(), length}; }
};

// Formats `format` with one text argument (`arg`, or none): literal
// characters, "%%" and "%s" are expanded here; any other conversion goes
// through the guest formatter over a scratch map of the two texts, which
// reads a missing argument as 0. False when the result does not fit or a
// conversion is unknown.
bool format_text(std::string_view format, const char* arg, Text& out) {
    std::size_t n = 0;
    // Stays true while the loop can expand the whole format alone. Once it turns false, what was
    // copied so far is dropped and the guest formatter starts again from the beginning.
    bool plain = true;
    bool argument_used = false;
    for (std::size_t i = 0; i < format.size() && plain; ++i) {
        std::string_view piece = format.substr(i, 1);
        if (format[i] == '%') {
            const char next = i + 1 < format.size() ? format[i + 1] : '\0';
            if (next == '%') {
                // The piece already holds the first percent sign, so skipping the second one
                // copies exactly one.
                ++i;
            } else if (next == 's') {
                ++i;
                // The argument serves the first "%s" only; a later one expands to nothing.
                piece = arg != nullptr && !argument_used ? std::string_view(arg) : std::string_view();
                argument_used = true;
            } else {
                // A lone percent sign at the end of the format comes here too, since next is then
                // 0.
                plain = false;
                break;
            }
        }
        // Equality is refused as well, which keeps one byte for the closing 0: with 4 bytes left a
        // piece of 3 fits and a piece of 4 does not.
        if (piece.size() >= out.bytes.size() - n) return false;
        // An empty piece may have no bytes at all: nothing to copy.
        if (!piece.empty()) std::memcpy(out.bytes.data() + n, piece.data(), piece.size());
        n += piece.size();
    }
    if (plain) {
        out.length = n;
        out.bytes[n] = 0;
        return true;
    }
    // Rare: a format with numeric or padded conversions.
    constexpr u32 kFormatAt = 0x1000, kArgumentAt = 0x100000;
    // The copies supply the closing 0 that a string_view need not have, which is why both mappings
    // are one byte longer than the text. They are declared before the map so that they outlive it.
    std::string format_copy(format);
    std::string arg_copy(arg != nullptr ? arg : "");
    PcRaceMemory scratch;
    scratch.map_const(kFormatAt, reinterpret_cast<const std::uint8_t*>(format_copy.c_str()), format_copy.size() + 1);
    scratch.map_const(kArgumentAt, reinterpret_cast<const std::uint8_t*>(arg_copy.c_str()), arg_copy.size() + 1);
    bool given = false;
    std::string text;
    try {
        // The callback hands out the guest address of the argument once, then 0 for each further
        // argument the format asks for.
        text = guest_format(scratch, kFormatAt, [&]() -> u32 {
            if (arg == nullptr || given) return 0;
            given = true;
            return kArgumentAt;
        });
    } catch (const std::runtime_error&) {
        return false;  // a conversion the formatter does not know
    }
    if (text.size() >= out.bytes.size()) return false;
    std::memcpy(out.bytes.data(), text.data(), text.size());
    out.length = text.size();
    out.bytes[out.length] = 0;
    return true;
}

// A guest text of at most 255 characters, read byte by byte.
std::string_view guest_text(const PcRaceMemory& memory, u32 address, std::array<char, 256>& buffer) {
    // The returned view points into the caller's buffer, so the buffer has to live as long as the
    // view. The closing 0 must come at the 256th byte at the latest.
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        buffer[i] = static_cast<char>(memory.u8(address + static_cast<u32>(i)));
        if (buffer[i] == 0) return {buffer.data(), i};
    }
    throw std::out_of_range("requests screen: the caption format at 0x626468 is not terminated");
}

// Folds a course code to an index of 0 to 29 for the picture and title frame tables: 45 becomes
// 15, 60 becomes 0 and 61 becomes 15. Codes below 30 stay as they are, and those above 61 raise
// the range error.
u32 course_index(u32 course) {
    if (course >= 30 && course <= 59) return course - 30;
    if (course == 60) return 0;
    if (course == 61) return 15;
    return checked("course code", course, kCourseIndices);
}

bool graded(u32 grade) { return grade != kGradeNone; }

// One call on the screen: its object and the services.
struct Screen {
    // A view of the state's own bytes, so writes through it change the state at once. The Screen
    // must not outlive the call that made it.
    Bytes object;
    FrontendRequestServices& s;
    const PcRaceMemory& memory;
    FrontendUiResources& ui;

    // Without the guest memory or the UI service the routine `routine`
    // cannot run at all.
    Screen(FrontendRequestState& state, FrontendRequestServices& services, u32 routine)
        : object(state.object.data(), state.object.size()), s(services), memory(need(services.memory, routine)),
          ui(need(services.ui, routine)) {}

    template <class T>
    static T& need(T* service, u32 routine) {
        // Runs in the constructor's initialiser list, so a missing service ends the routine before
        // its body has touched the object. That works because run builds the Screen inside its try
        // block.
        if (service == nullptr) throw Refusal{routine};
        return *service;
    }

    Bytes record(std::size_t offset) const { return object.sub(offset, ur::kSize); }
    bool category_mode() const { return object.data[rs::kMode] != 0; }
    u32 cursor() const { return object.u32(rs::kCursor); }

    // The UI requests; a refusal ends the routine.
    void request(u32 routine, std::size_t offset, const u32* words, std::size_t count) {
        u32 result = 0;
        // Cleared before the call so that an error left by an earlier request is not reported for
        // this one.
        ui.error = 0;
        if (!ui.call(routine, record(offset), words, count, result)) throw Refusal{ui.error != 0 ? ui.error : routine};
    }
    void reset(std::size_t offset) { request(ui_routine::kReset, offset, nullptr, 0); }
    void configure(std::size_t offset, u32 sprite, u32 first, u32 last, u32 mode, float x, float y) {
        // Every argument travels as a 32-bit word, so the floats are passed as their bit patterns.
        const u32 words[11] = {sprite, first, last, mode, 0, std::bit_cast<u32>(x), std::bit_cast<u32>(y),
                               kOne,   kOne,  kOne, 0};
        request(ui_routine::kConfigure, offset, words, 11);
    }
    void commit(std::size_t offset) { request(ui_routine::kCommit, offset, nullptr, 0); }
    void show(std::size_t offset, u32 sprite, u32 first, u32 last, u32 mode, float x, float y) {
        configure(offset, sprite, first, last, mode, x, y);
        commit(offset);
    }
    // Entry `index` of a table of {sprite, first, last}.
    void show_entry(std::size_t offset, u32 table, u32 index, u32 mode, float x, float y) {
        // Entries are 12 bytes long: index 2 starts at table + 24. The index is not checked here,
        // so callers pass it through checked() first.
        const u32 at = table + 12 * index;
        show(offset, memory.u32(at), memory.u32(at + 4), memory.u32(at + 8), mode, x, y);
    }
    void sound(u32 effect) {
        ui.error = 0;
        if (!ui.play_sound(effect)) throw Refusal{ui.error != 0 ? ui.error : ui_routine::kSound};
    }

    // A table of screen pixels, as screen-centred floats.
    float centred_x(u32 address) const { return memory.f32(address) - memory.f32(rg::kCentreX); }
    float centred_y(u32 address) const { return memory.f32(address) - memory.f32(rg::kCentreY); }

    u32 map_position() const { return checked("map position", memory.u32(rg::kMapPosition), kPositions); }
    // Positions 0 and 1 both give stage 0. Whoever needs to tell the start from the first stage
    // has to test the position itself.
    static u32 stage_of(u32 position) { return position == 0 ? 0 : position - 1; }

    u32 settings() const { return s.owner.u32(rg::kSettings); }
    void put_settings(u32 value) const { s.owner.put32(rg::kSettings, value); }
    // The shift binds tighter than the mask, so this is bits 8 to 10 of the settings: 0x500 gives
    // 5.
    u32 menu_category() const { return settings() >> 8 & 7; }

    // The course code of stage `stage` of the menu category's route.
    u32 course_of(u32 stage, u32 menu) const {
        // Two steps: the menu category picks a pointer from the table, and the stage picks a
        // record behind that pointer.
        const u32 records = memory.u32(rg::kStageRecords + 4 * menu);
        return memory.u32(records + static_cast<u32>(kStageRecordSize * checked("stage", stage, kStages) +
                                                     kStageCourse));
    }
    // The category count of a stage: at most four, as every per-category
    // table holds four entries.
    u32 stage_count(u32 stage) const {
        return checked("category count", memory.u32(rg::kStageCounts + 4 * checked("stage", stage, kStages)),
                       kCategories + 1);
    }
    u32 reached(u32 stage, u32 course) const {
        return frontend_requests_reached_4ea030(s.licence, course, stage_count(stage));
    }

    // x86 0x4EA210.
    void select() {
        // Reset in both modes but shown only in category mode, so going back to the map removes
        // the list.
        reset(rs::kList);
        const u32 sprite = memory.u32(rg::kCursorSprite);
        if (category_mode()) {
            const u32 k = checked("category cursor", cursor(), kCategories);
            show_entry(rs::kList, rg::kListSprites, k, 4, 0.0f, 0.0f);
            reset(rs::kCursorRecord);
            configure(rs::kCursorRecord, sprite, 0, kCursorLast, 5, centred_x(rg::kRowPositions + 8 * k),
                      centred_y(rg::kRowPositions + 8 * k + 4));
        } else {
            // The map cursor's coordinates are used as stored, while the row positions in the
            // other branch are screen pixels and have to be centred.
            const u32 p = map_position();
            reset(rs::kCursorRecord);
            configure(rs::kCursorRecord, sprite, 0, kCursorLast, 4, memory.f32(rg::kCursorPositions + 8 * p),
                      memory.f32(rg::kCursorPositions + 8 * p + 4));
        }
        commit(rs::kCursorRecord);
    }

    const char* text(u32 id) const {
        const char* t = s.texts != nullptr ? s.texts->get(id) : nullptr;
        if (t == nullptr) throw Refusal{rr::kTextLookup};
        return t;
    }

    // The category file of a course; false for the two codes without one.
    bool blob(u32 course, PcRelocCategoryBlobR077& out) const {
        // Codes 60 and 61 lie past the table of loaded course data: the game
        // reads whatever follows it; here they have no records.
        if (course >= 60) return false;
        // Unlike the two codes above, a course whose file cannot be had ends the whole routine.
        if (s.category_blob == nullptr || !s.category_blob(s.user, static_cast<std::int32_t>(course), out))
            throw Refusal{rr::kCategoryCount};
        return true;
    }
};

// Runs a routine body on the screen; a refusal inside is reported through
// the services.
template <class Body>
bool run(FrontendRequestState& state, FrontendRequestServices& services, u32 routine, Body&& body) {
    // Writes made before a refusal stay in the object and the guest memory; nothing is rolled
    // back.
    try {
        Screen sc(state, services, routine);
        body(sc);
        return true;
    } catch (const Refusal& refusal) {
        services.missing = refusal.routine;
        return false;
    }
}

void init(Screen& sc) {
    // Mode and cursor are set before select, which reads both to decide what to show. The map
    // position is left alone, so the screen opens where that word in guest memory points.
    sc.object.data[rs::kMode] = 0;
    sc.object.put32(rs::kCursor, 0);
    sc.select();
    const Bytes widget = sc.object.sub(rs::kWidget, tw::kSize);
    // Display reads the font and colour back from the widget when it sets the description, so they
    // have to be in place by then.
    widget.put32(tw::kFont, kTextFont);  // x86 0x48EE70
    // The setters take their arguments as an array of words, so the constants need locals with an
    // address.
    const u32 mode = kTextMode;
    const u32 colour = kTextColour;
    frontend_text_setter(0x48EF40, widget, &mode, 1);
    frontend_text_setter(0x48EF30, widget, &colour, 1);
    widget.put32(tw::kFlags, 1);
    // The position goes in as float bits, the box below as plain integers.
    const u32 position[2] = {std::bit_cast<u32>(300.0f), std::bit_cast<u32>(330.0f)};
    frontend_text_setter(0x48E530, widget, position, 2);
    const u32 box[4] = {300, 330, 570, 370};
    frontend_text_setter(0x48EEE0, widget, box, 4);
    widget.data[tw::kFlagByte] = 1;
}

// Gives 1 when a choice is confirmed, 2 on going back from the map and 0 in all other cases, also
// when the cursor moved.
u32 control(Screen& sc) {
    const u32 p = sc.map_position();
    const u32 s = Screen::stage_of(p);
    const u32 c = sc.course_of(s, sc.menu_category());
    const u32 n = sc.reached(s, c);

    if (sc.s.input == nullptr || sc.s.input_word == nullptr) throw Refusal{rr::kInputAction};
    FrontendUiFeedback feedback{&sc.ui, sc.s.owner};
    u32 action = kNoAction;
    sc.ui.error = 0;
    if (!frontend_input_action_48f5f0(sc.object.data, sc.object.size, *sc.s.input, 0, *sc.s.input_word, &feedback,
                                      frontend_ui_input_feedback, action))
        throw Refusal{sc.ui.error != 0 ? sc.ui.error : rr::kInputAction};

    const bool category = sc.category_mode();
    switch (action) {
    case kActionConfirm:
        // The start position can be confirmed without any grade, but a stage with no reached
        // category only plays a sound.
        if (p != 0 && n == 0) {
            sc.sound(3);
            return 0;
        }
        sc.sound(64);
        // The first confirm on a stage opens its categories. A confirm inside the categories, or
        // one at the start position, goes on to store the choice.
        if (p != 0 && !category) {
            sc.object.data[rs::kMode] = 1;
            sc.object.put32(rs::kCursor, 0);
            sc.select();
            return 0;
        }
        // Bits 12 to 17 take the map position and bits 18 to 20 the category: position 5 with
        // category 2 gives 0x5000 + 0x80000 = 0x85000. The second write reads the settings again
        // and so keeps the first.
        sc.put_settings((sc.settings() & ~(0x3Fu << 12)) | (p & 0x3F) << 12);
        sc.put_settings((sc.settings() & ~(7u << 18)) | (sc.cursor() & 7) << 18);
        sc.object.put32(fb::kTargetKind, rs::kCarSelect);
        return 1;
    case kActionBack:
        // Back works in two stages: out of the categories to the map with the position kept, then
        // out of the map with both stored fields cleared.
        if (category) {
            sc.object.data[rs::kMode] = 0;
            sc.object.put32(rs::kCursor, 0);
            sc.select();
            return 0;
        }
        sc.put_settings(sc.settings() & ~(0x3Fu << 12));
        sc.put_settings(sc.settings() & ~(7u << 18));
        return 2;
    case kActionUp:
    case kActionDown:
    case kActionLeft:
    case kActionRight: {
        if (category) {
            const u32 k = sc.cursor();
            // The cursor does not wrap: left stops at 0, and with three categories reached right
            // stops at 2. Up and down fall through to the plain return.
            if (action == kActionLeft && k >= 1) {
                sc.object.put32(rs::kCursor, k - 1);
            } else if (action == kActionRight && k < sc.reached(s, c) - 1) {
                // Unsigned, as the game compares: with nothing reached the
                // cursor still moves.
                sc.object.put32(rs::kCursor, k + 1);
            } else {
                return 0;
            }
            sc.select();
            sc.sound(1);
            return 0;
        }
        // The table's columns run up, down, right, left, which differs from the order of the cases
        // above. Right from position 3 is read at 16 * 3 + 4 * 2 = 56.
        const u32 column = action == kActionUp ? 0 : action == kActionDown ? 1 : action == kActionRight ? 2 : 3;
        const std::int32_t target = sc.memory.i32(rg::kNavigation + 16 * p + 4 * column);
        // -1 marks a direction without a neighbour; no sound is played.
        if (target == -1) return 0;
        // Written before select, which reads the position back through its range check and places
        // the cursor there.
        sc.memory.put32(rg::kMapPosition, static_cast<u32>(target));
        sc.select();
        sc.sound(1);
        return 0;
    }
    default:
        return 0;
    }
}

void suspend(Screen& sc) {
    sc.reset(rs::kHeaderA);
    sc.reset(rs::kHeaderB);
    for (u32 k = 0; k < 4; ++k) {
        sc.reset(rs::kRowFrame + 160 * k);
        sc.reset(rs::kRowPicture + 160 * k);
        sc.reset(rs::kRowGrade + 160 * k);
    }
    for (u32 i = 0; i < kStages; ++i) {
        sc.reset(rs::kMarker + 160 * i);
        sc.reset(rs::kStageGrade + 160 * i);
    }
    for (std::size_t offset : {rs::kCursorRecord, rs::kList, rs::kPanel, rs::kTitle, rs::kCount, rs::kFooter})
        sc.reset(offset);
}

// The stage grade of `count` categories of `course`: the mean of grade + 1
// (an ungraded category counting 0), less 1; 7 when nothing is graded.
u32 stage_grade(Bytes licence, u32 course, u32 count) {
    // Grades 2, none and 4 give 3 + 0 + 5 = 8 points; 8 / 3 is 2 in whole numbers, so the stage
    // grade is 1.
    u32 points = 0;
    for (u32 i = 0; i < count; ++i) {
        const u32 v = frontend_request_grade_4e9de0(licence, course, i);
        points += graded(v) ? v + 1 : 0;
    }
    // The count must not be 0. Display keeps to this by calling only for stages with a reached
    // category, which need at least one.
    const u32 a = points / count;
    if (a >= 1) return a - 1;
    // A mean below 1 that still has points counts as grade 0: a single grade 0 among four
    // categories gives 1 / 4 = 0 and lands here.
    return points == 0 ? kGradeNone : 0;
}

void display(Screen& sc, FrontendRequestState& state) {
    // Tested before the first reset, so a call without a glyph target leaves the records on the
    // screen as they were.
    if (sc.s.glyphs == nullptr) throw Refusal{rr::kDisplay};
    const u32 p = sc.map_position();
    const u32 s = Screen::stage_of(p);
    const u32 m = sc.menu_category();
    const u32 c = sc.course_of(s, m);
    const u32 r = sc.reached(s, c);

    // Headers.
    const u32 f = p > 0 ? 1 : 0;
    sc.reset(rs::kHeaderA);
    sc.show(rs::kHeaderA, kHeaderSpriteA, f, f, 1, 0.0f, 0.0f);
    sc.reset(rs::kHeaderB);
    sc.show(rs::kHeaderB, kHeaderSpriteB, f, f, 3, 0.0f, 0.0f);

    // Stages: a marker for each stage with a reached category, and its grade.
    for (u32 i = 0; i < kStages; ++i) {
        const float x = sc.memory.f32(rg::kStagePositions + 8 * i);
        const float y = sc.memory.f32(rg::kStagePositions + 8 * i + 4);
        sc.reset(rs::kMarker + 160 * i);
        const u32 n = sc.stage_count(i);
        const u32 course = sc.course_of(i, m);
        if (frontend_requests_reached_4ea030(sc.s.licence, course, n) == 0) continue;  // the grade stays as it was
        sc.show(rs::kMarker + 160 * i, kMarkerSprite, 0, 0, 2, x, y);
        const u32 g = stage_grade(sc.s.licence, course, n);
        sc.reset(rs::kStageGrade + 160 * i);
        if (graded(g))
            sc.show_entry(rs::kStageGrade + 160 * i, rg::kGradeSprites, checked("stage grade", g, kGrades), 3,
                          x + sc.memory.f32(rg::kGradeOffset), y);
    }

    // Category rows of the stage under the cursor.
    for (u32 k = 0; k < 4; ++k) {
        // All four rows are reset, not just those about to be drawn, because the stage shown
        // before may have had more rows.
        sc.reset(rs::kRowFrame + 160 * k);
        sc.reset(rs::kRowPicture + 160 * k);
        sc.reset(rs::kRowGrade + 160 * k);
    }
    // Looked up by map position and not by stage, so the start position has an entry of its own.
    const u32 rows = checked("row count", sc.memory.u32(rg::kRowCounts + 4 * p), kCategories + 1);
    for (u32 k = 0; k < rows; ++k) {
        const float x = sc.centred_x(rg::kRowPositions + 8 * k);
        const float y = sc.centred_y(rg::kRowPositions + 8 * k + 4);
        // Reached runs up to the last graded category, so a gap still counts: with grades 1, none
        // and 3 the middle row gets its frame and picture but no grade.
        if (k < r) {
            sc.show(rs::kRowFrame + 160 * k, kRowSprite, 3, 3, 3, x, y);
            const u32 t = sc.memory.u32(rg::kPictureFrames + 4 * course_index(c));
            sc.show(rs::kRowPicture + 160 * k, kPictureSprite, t, t, 2, x, y);
            const u32 v = frontend_request_grade_4e9de0(sc.s.licence, c, k);
            if (graded(v))
                sc.show_entry(rs::kRowGrade + 160 * k, rg::kGradeSprites, checked("grade", v, kGrades), 4,
                              sc.centred_x(rg::kGradePositions + 8 * k), sc.centred_y(rg::kGradePositions + 8 * k + 4));
        } else {
            sc.show(rs::kRowFrame + 160 * k, kRowSprite, 5, 5, 2, x, y);
        }
    }

    // Panel, title and footer.
    sc.reset(rs::kPanel);
    sc.reset(rs::kTitle);
    sc.show(rs::kPanel, kPanelSprite, 3, 3, 2, 0.0f, 0.0f);
    // The title follows the category cursor inside a stage, the course on a stage of the map, and
    // the menu category at the start position.
    if (sc.category_mode()) {
        sc.show_entry(rs::kTitle, rg::kCategoryTitles, checked("category cursor", sc.cursor(), kCategories), 2, kTitleX,
                      kTitleY);
    } else if (p > 0) {
        const u32 t = sc.memory.u32(rg::kTitleFrames + 4 * course_index(c));
        sc.show(rs::kTitle, kTitleSprite, t, t, 2, kTitleX, kTitleY);
    } else {
        sc.show_entry(rs::kTitle, rg::kStartTitles, checked("menu category", m - kMenuFirst, kMenuCount), 2, kTitleX,
                      kTitleY);
    }
    sc.reset(rs::kFooter);
    sc.show_entry(rs::kFooter, rg::kFooters, checked("menu category", m - kMenuFirst, kMenuCount), 1, 0.0f, 0.0f);

    // Texts.
    if (sc.s.fonts == nullptr || !frontend_font_valid(*sc.s.fonts, kTextFont)) throw Refusal{rr::kTextFont};
    const FrontendFont& font = sc.s.fonts->fonts[kTextFont];
    const FrontendTextStyle style = text_style();
    // Reset ahead of the branch, so that neither the map nor an empty category keeps an old count
    // on the screen.
    sc.reset(rs::kCount);
    if (sc.category_mode()) {
        const u32 k = checked("category cursor", sc.cursor(), kCategories);
        PcRelocCategoryBlobR077 blob;
        const u32 n = sc.blob(c, blob) ? frontend_request_count(blob, k) : 0;
        if (n == 0) return;
        // Frame 0 stands for one request, so three requests show frame 2. The return above keeps n
        // at 1 or more; 0 would wrap.
        sc.show(rs::kCount, kCountSprite, n - 1, n - 1, 3, 0.0f, 0.0f);
        std::array<char, 256> format_buffer;
        const std::string_view format = guest_text(sc.memory, rg::kCaptionFormat, format_buffer);
        // The caption positions hold three lines; records past the third
        // are not shown.
        for (u32 e = 0; e < n && e < kCaptionLines; ++e) {
            u32 type = 0, parameter = 0;
            if (!frontend_request_record(blob, k, e, type, parameter))
                throw std::out_of_range("requests screen: request " + std::to_string(e) + " of " +
                                        kCategoryNames[k] + " of course " + std::to_string(c) +
                                        " does not lie in its category file");
            // The caption index picks a text id, and that text fills the "%s" of the caption
            // format. Type 5 with parameter 2 gives 11, whose id lies 44 bytes into the table.
            const u32 q = frontend_requests_caption_4ea070(type, parameter);
            FrontendTextCursor cursor;
            // Truncated toward zero, then kept as the game's 16-bit words.
            cursor.x = cursor.line_x = static_cast<std::int16_t>(
                static_cast<std::int32_t>(sc.memory.f32(rg::kCaptionPositions + 8 * e)));
            cursor.y = static_cast<std::int16_t>(
                static_cast<std::int32_t>(sc.memory.f32(rg::kCaptionPositions + 8 * e + 4)));
            Text line;
            if (!format_text(format, sc.text(sc.memory.u32(rg::kCaptionTexts + 4 * q)), line))
                throw Refusal{rr::kTextPrint};
            if (!frontend_text_draw(font, kTextFont, style, cursor, line.view(), *sc.s.glyphs))
                throw Refusal{rr::kTextPrint};
        }
        return;
    }
    u32 id = kStartText;
    if (p != 0) {
        const u32 n = sc.stage_count(s);
        bool any = false;
        for (u32 i = 0; i < n; ++i) any = any || graded(frontend_request_grade_4e9de0(sc.s.licence, c, i));
        id = any ? kGradedText : kUngradedText;
    }
    Text description;
    // The text is printed as a format of its own.
    if (!format_text(sc.text(id), nullptr, description)) throw Refusal{rr::kWidgetPrint};
    const Bytes widget = sc.object.sub(rs::kWidget, tw::kSize);
    // Passing the widget's own font and colour back in changes the text and keeps the look that
    // init gave it.
    if (!frontend_text_set_48f280(widget, description.view(), widget.u32(tw::kFont), widget.u32(tw::kColour)))
        throw Refusal{rr::kWidgetPrint};
    if (!frontend_text_display_48f3c0(widget, sc.s.fonts, state.lines, *sc.s.glyphs)) throw Refusal{rr::kWidgetDisplay};
}

}  // namespace VLR_UNITY_ID
}  // namespace

bool frontend_requests_construct_4e9e50(FrontendRequestState& state, u32& input_word) {
    using namespace VLR_UNITY_ID;
    std::uint8_t* object = state.object.data();
    if (!title_base_construct_48f480(object, state.object.size(), input_word)) return false;
    // The records lie back to back, so record j starts ur::kSize * j bytes after the first.
    for (std::size_t j = 0; j < rs::kRecordCount; ++j)
        title_ui_resource_construct_465160(object + rs::kRecords + ur::kSize * j, ur::kSize);
    u32 widget_action = 0;
    if (!title_widget_construct_48e590(Bytes(object + rs::kWidget, tw::kSize), widget_action)) return false;
    const Bytes view(object, state.object.size());
    // Written after the base, the records and the widget are built; if the base or the widget is
    // refused, the routine returns before these two words.
    view.put32(fb::kVtable, rs::kVtable);
    view.put32(fb::kKind, rs::kScreen);
    return true;
}

bool frontend_requests_init_4ea330(FrontendRequestState& state, FrontendRequestServices& services) {
    using namespace VLR_UNITY_ID;
    return run(state, services, rr::kInit, [&](Screen& sc) { init(sc); });
}

bool frontend_requests_control_4ea3c0(FrontendRequestState& state, FrontendRequestServices& services, u32& result) {
    using namespace VLR_UNITY_ID;
    // Set first, so a refused call leaves 0 and not a value from an earlier one.
    result = 0;
    return run(state, services, rr::kControl, [&](Screen& sc) { result = control(sc); });
}

bool frontend_requests_display_4ea610(FrontendRequestState& state, FrontendRequestServices& services) {
    using namespace VLR_UNITY_ID;
    return run(state, services, rr::kDisplay, [&](Screen& sc) { display(sc, state); });
}

bool frontend_requests_suspend_4eaeb0(FrontendRequestState& state, FrontendRequestServices& services) {
    using namespace VLR_UNITY_ID;
    return run(state, services, rr::kSuspend, [&](Screen& sc) { suspend(sc); });
}

bool frontend_requests_select_4ea210(FrontendRequestState& state, FrontendRequestServices& services) {
    using namespace VLR_UNITY_ID;
    return run(state, services, rr::kSelect, [&](Screen& sc) { sc.select(); });
}

u32 frontend_request_grade_4e9de0(Bytes licence, u32 course, u32 category) {
    using namespace VLR_UNITY_ID;
    // One 16-bit word per course, with four bits for each category from the lowest up: 0x7132
    // means grades 2, 3 and 1 for categories 0 to 2 and none for category 3. A category above 3
    // reads the lowest four bits.
    const std::size_t at = rg::kLicenceGrades + 2 * std::size_t{course};
    const u32 word = licence.u16(at);
    const u32 shift = category >= 1 && category <= 3 ? 4 * category : 0;
    return word >> shift & 0xF;
}

u32 frontend_requests_reached_4ea030(Bytes licence, u32 course, u32 count) {
    using namespace VLR_UNITY_ID;
    // The place of the last graded category plus one, not the number of graded ones: none, 4,
    // none, 2 gives 4. It is 0 when nothing is graded or the count is 0.
    u32 r = 0;
    for (u32 i = 0; i < count; ++i)
        if (graded(frontend_request_grade_4e9de0(licence, course, i))) r = i + 1;
    return r;
}

// The result is an index into the caption text table, not a text id. Unknown types share index 0
// with type 3 when its parameter is not 1.
u32 frontend_requests_caption_4ea070(u32 type, u32 parameter) {
    switch (type) {
    case 1: return 13;
    case 2: return 1;
    case 3: return parameter == 1 ? 6 : 0;
    case 4: return 2;
    case 5: return parameter == 0 ? 9 : parameter == 2 ? 11 : 10;
    case 6: return 3;
    case 7: return 4;
    case 8: return 5;
    case 9: return 1;
    case 10: return 18;
    case 11: return parameter == 1 ? 7 : 22;
    case 12: return 14;
    case 13: return 19;
    case 14: return 25;
    case 15: return 16;
    case 16: {
        // Parameter 4 gives 26; parameters of 7 and above fall back to 0.
        constexpr u32 kByParameter[7] = {27, 31, 28, 29, 26, 30, 32};
        return parameter < 7 ? kByParameter[parameter] : 0;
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

std::uint32_t frontend_request_count(const PcRelocCategoryBlobR077& blob, u32 category) {
    using namespace VLR_UNITY_ID;
    // No file and no such category both count as no requests, which display takes as nothing to
    // draw.
    if (category >= kCategories || blob.data == nullptr) return 0;
    return driving::runtime_category_count_4f1ba0(kCategoryNames[category], blob);
}

bool frontend_request_record(const PcRelocCategoryBlobR077& blob, u32 category, u32 index, u32& type,
                             u32& parameter) {
    using namespace VLR_UNITY_ID;
    if (category >= kCategories || blob.data == nullptr) return false;
    std::uint8_t const* records = nullptr;
    try {
        records = driving::runtime_category_records_4f1a90(kCategoryNames[category], blob);
    } catch (const std::out_of_range&) {
        // The exception becomes a plain false here; display then raises its own range error, which
        // names the request, category and course.
        return false;
    }
    if (records == nullptr) return false;
    // All in 64 bits: the offsets are the file's values.
    const std::uint64_t record = static_cast<std::uint64_t>(records - blob.data) + kRequestRecordSize * index;
    // With the records at offset 512, request 2 starts at 512 + 232 = 744 and its pointer slot is
    // at 832.
    const std::uint64_t slot = record + kRequestPointer;
    // The start is compared before the subtraction, so blob.length - slot cannot wrap below 0. The
    // target is tested in the same way further down.
    if (slot > blob.length || blob.length - slot < 4) return false;
    // The relocation entries start at byte 8 and are 8 bytes each: the offset of a pointer slot,
    // then the offset it points to. The first entry that names the slot decides.
    for (std::uint64_t i = 0; i < blob.relocations; ++i) {
        std::uint8_t const* entry = blob.data + 8 + 8 * i;
        if (Bytes::load32(entry) != slot) continue;
        const std::uint64_t target = Bytes::load32(entry + 4);
        // Eight bytes are needed for the type and the parameter. Both outputs are written only
        // after this test, so a false result leaves them as they were.
        if (target > blob.length || blob.length - target < 8) return false;
        type = Bytes::load32(blob.data + target);
        parameter = Bytes::load32(blob.data + target + 4);
        return true;
    }
    // No relocation names the slot, so the record points to no request data.
    return false;
}

}  // namespace velora::platform
