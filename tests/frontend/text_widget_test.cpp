// The text widget and text format records: their byte images after
// construction, setting and printing the text through the bounded guest
// formatter, the setters, splitting and wrapping into the 16-line table,
// and the display as glyphs.
#include "frontend/frontend_text_widget.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "widget_fixture.h"

namespace {

using namespace velora::platform;
using velora::driving::Bytes;
using namespace velora::widget_fixture;
namespace tw = text_widget;
namespace tf = text_format;

// One value expected in a record's byte image: where it starts, how many bytes it takes, and those
// bytes read as a little-endian number. Floats are given by their bits, so a comparison is exact
// and tells -0.0 from 0.0.
struct Field {
    std::uint32_t offset;
    std::uint32_t width;  // 1, 2 or 4
    std::uint32_t value;
};

// Builds the number from single bytes, lowest first, so neither the host's byte order nor the
// alignment of the offset matters: DD DD DD FF at 0x474 reads as 0xFFDDDDDD. It does not check the
// range; offset + width must lie within the record.
std::uint32_t read(const std::vector<std::uint8_t>& b, std::uint32_t offset, std::uint32_t width) {
    std::uint32_t v = 0;
    for (std::uint32_t i = 0; i < width; ++i) v |= std::uint32_t{b[offset + i]} << (8 * i);
    return v;
}

// Every byte is either one of `fields` or still 0xAA.
void expect_image(const std::vector<std::uint8_t>& b, const std::vector<Field>& fields) {
    // One flag per byte of the record. The first pass checks the listed values and marks their
    // bytes; the second takes each unmarked byte and wants the 0xAA fill still there, which
    // catches writes to padding and to words the list leaves out.
    std::vector<bool> covered(b.size(), false);
    for (const Field& f : fields) {
        EXPECT_EQ(read(b, f.offset, f.width), f.value) << "offset 0x" << std::hex << f.offset;
        for (std::uint32_t i = 0; i < f.width; ++i) covered[f.offset + i] = true;
    }
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (!covered[i]) {
            EXPECT_EQ(b[i], 0xAA) << "byte 0x" << std::hex << i << " was written";
        }
    }
}

// The bytes a constructed widget must show. What is not listed must keep its fill: 0x04 to 0x0B,
// 0x44 to 0x4B, 0x4F to 0x44F and 0x471 to 0x473. The text starts at 0x4E and gets a single 0
// byte, so the rest of its buffer is stale after construction and must not be read past that 0.
std::vector<Field> text_widget_image() {
    std::vector<Field> fields = {{0x00, 4, 0x5C18A0}};
    // Ten words, 0x0C to 0x30. The four after them include the position at 0x34 and 0x38, which
    // holds floats; 0.0 has no bits set, so an integer 0 describes it too.
    for (std::uint32_t o = 0x0C; o < 0x34; o += 4) fields.push_back({o, 4, 0});
    for (std::uint32_t o : {0x34u, 0x38u, 0x3Cu, 0x40u}) fields.push_back({o, 4, 0});
    const std::vector<Field> rest = {{0x4C, 1, 1},          {0x4D, 1, 0},          {0x4E, 1, 0},
                                     {0x450, 4, 9},         {0x454, 4, 13},        {0x458, 4, 0},
                                     {0x45C, 4, 1024},      {0x460, 4, 0},         {0x464, 4, 0},
                                     {0x468, 4, 0},         {0x46C, 4, 0},         {0x470, 1, 1},
                                     {0x474, 4, 0xFFDDDDDD}, {0x478, 4, fbits(1)}, {0x47C, 4, fbits(1)},
                                     {0x480, 4, 1},         {0x484, 4, 14},        {0x488, 4, 0}};
    fields.insert(fields.end(), rest.begin(), rest.end());
    return fields;
}

// `previous` starts at 0, so the 12 can only have come from the call.
TEST(TextWidgetRecords, ConstructorWritesTheDefaultsAndNothingElse) {
    std::vector<std::uint8_t> widget = record(tw::kSize);
    std::uint32_t previous = 0;
    ASSERT_TRUE(title_widget_construct_48e590(view(widget), previous));
    EXPECT_EQ(previous, 12u);
    expect_image(widget, text_widget_image());
}

// A view one byte short must be refused before the first write, not part way through: the record
// is compared whole with an untouched one. The 7 in `previous` differs from the 12 a successful
// call stores, so its survival shows that a refusal leaves the output alone as well.
TEST(TextWidgetRecords, ConstructorRefusesAShortOrNullView) {
    std::vector<std::uint8_t> widget = record(tw::kSize - 1);
    std::uint32_t previous = 7;
    EXPECT_FALSE(title_widget_construct_48e590(view(widget), previous));
    EXPECT_EQ(widget, record(tw::kSize - 1));
    EXPECT_EQ(previous, 7u);
    EXPECT_FALSE(title_widget_construct_48e590(Bytes(), previous));
    // The placed base under it wants its own 68 bytes.
    std::vector<std::uint8_t> placed = record(kPlacedWidgetSize - 1);
    EXPECT_FALSE(frontend_placed_construct_48e4d0(view(placed), previous));
    EXPECT_EQ(placed, record(kPlacedWidgetSize - 1));
    EXPECT_EQ(previous, 7u);
}

// Gives the widget a text, font, colour, length and box other than the defaults, so that each of
// them has to be put back by the reset and cannot pass by having been left alone.
TEST(TextWidgetRecords, ResetRestoresTheDefaultsOfAUsedWidget) {
    std::vector<std::uint8_t> widget = record(tw::kSize);
    std::uint32_t previous = 0;
    ASSERT_TRUE(title_widget_construct_48e590(view(widget), previous));
    ASSERT_TRUE(frontend_text_set_48f280(view(widget), "used", 3, 0x11223344));
    const std::uint32_t box[4] = {1, 2, 30, 40};
    // 29 wide and 38 high, a whole box, so it also sets the wrap flag at 0x4D. The image below
    // wants 0 there again.
    ASSERT_TRUE(frontend_text_setter(0x48EEE0, view(widget), box, 4));
    frontend_text_init_48e640(view(widget));
    // The reset writes only the first text byte: "sed" stays behind it.
    std::vector<Field> fields = text_widget_image();
    // "used" and its 0 byte took 0x4E to 0x52. The reset clears 0x4E alone, so 's', 'e', 'd' and
    // the old 0 remain at 0x4F to 0x52. They have to be listed, since the check would otherwise
    // want 0xAA there; from 0x53 on the fill is still whole.
    fields.push_back({0x4F, 1, 's'});
    fields.push_back({0x50, 1, 'e'});
    fields.push_back({0x51, 1, 'd'});
    fields.push_back({0x52, 1, 0});
    expect_image(widget, fields);

    std::vector<std::uint8_t> short_view = record(tw::kSize - 1);
    // The reset has no result to report a short view with, so it throws, where the constructor
    // answers false for the same view.
    EXPECT_THROW(frontend_text_init_48e640(view(short_view)), std::out_of_range);
}

// Of the bytes 0x000 to 0x3FF the constructor writes just the first, and 0x41D to 0x41F stay as
// they were too. A format record built in used memory therefore carries old bytes behind its first
// 0.
TEST(TextWidgetRecords, FormatRecordDefaults) {
    std::vector<std::uint8_t> format = record(tf::kSize);
    frontend_text_format_construct_48d570(view(format));
    expect_image(format, {{0x000, 1, 0},
                          {0x400, 4, 9},
                          {0x404, 4, 4},
                          {0x408, 4, 1024},
                          {0x40C, 4, 0},
                          {0x410, 4, 0},
                          {0x414, 4, 480},  // x1 before y1: 480 then 640
                          {0x418, 4, 640},
                          {0x41C, 1, 1},
                          {0x420, 4, 0xFF3F474A},
                          {0x424, 4, fbits(1)},
                          {0x428, 4, fbits(1)},
                          {0x42C, 4, fbits(1)},
                          {0x430, 4, fbits(1)},
                          {0x434, 4, 1}});
    std::vector<std::uint8_t> short_view = record(tf::kSize - 1);
    EXPECT_THROW(frontend_text_format_construct_48d570(view(short_view)), std::out_of_range);
}

// Guest memory with strings placed at 0x10000 onwards.
struct Guest {
    // The memory maps this vector's storage directly: strings put after the constructor ran are
    // still found by the formatter. The vector must therefore not be resized once mapped, as that
    // could move its bytes away from under the mapping.
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(8192, 0);
    PcRaceMemory memory;
    std::uint32_t next = 0x10000;
    Guest() { memory.map(0x10000, bytes.data(), bytes.size()); }
    // Copies the string with its 0 byte and returns its guest address. "Kestrel" goes to 0x10000
    // and takes 8 bytes, so the next string starts at 0x10008. Nothing is given back and the end
    // is not checked; the strings of one test must fit in 8,192 bytes together. The largest user
    // here needs about 2,700.
    std::uint32_t put(const std::string& s) {
        const std::uint32_t at = next;
        std::memcpy(bytes.data() + (at - 0x10000), s.c_str(), s.size() + 1);
        next += static_cast<std::uint32_t>(s.size() + 1);
        return at;
    }
};

// A widget as the constructor leaves it, over the 0xAA fill and not over zeros. A routine that
// forgets a 0 byte or reads beyond the text meets 0xAA, where zeroed memory would hide the
// mistake.
std::vector<std::uint8_t> fresh_widget() {
    std::vector<std::uint8_t> widget = record(tw::kSize);
    std::uint32_t previous = 0;
    title_widget_construct_48e590(view(widget), previous);
    return widget;
}

TEST(TextWidgetSet, FormatsThroughTheBoundedGuestFormatter) {
    struct Case {
        const char* name;
        std::string format;
        std::vector<std::uint32_t> values;
        std::string want;  // "" with refused: nothing stored
        bool refused;
    };
    Guest guest;
    const std::uint32_t name = guest.put("Kestrel");
    const std::uint32_t long_text = guest.put(std::string(600, 'y'));
    // The limits worked out: with 17 conversions and a 9 as the 17th value, sixteen 1s are printed
    // and then 0, so the 9 is never read. Two strings of 600 bytes make 1,200, of which 1,023 are
    // kept, because the last byte of the 1,024 is needed for the 0.
    const std::vector<Case> cases = {
        {"integers", "Lap %d/%d", {2, 3}, "Lap 2/3", false},
        {"a guest string", "Hello %s!", {name}, "Hello Kestrel!", false},
        {"percent", "100%%", {}, "100%", false},
        {"missing values read 0", "%d %d", {5}, "5 0", false},
        {"only 16 values are read", "%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d",
         {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 9}, "11111111111111110", false},
        {"1,023 bytes fit", std::string(1023, 'x'), {}, std::string(1023, 'x'), false},
        {"1,024 bytes are cut to 1,023", std::string(1024, 'x'), {}, std::string(1023, 'x'), false},
        {"a result grown past the buffer keeps its first 1,023", "%s%s", {long_text, long_text},
         std::string(1023, 'y'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> widget = fresh_widget();
        // An earlier text with another font and colour, so that the values checked below must have
        // been written by the formatted set. What it leaves in the buffer also has to be ended
        // properly by the new text.
        ASSERT_TRUE(frontend_text_set_48f280(view(widget), "before", 2, 0x01020304));
        const std::vector<std::uint8_t> before = widget;
        const std::uint32_t format = guest.put(c.format);
        const std::vector<std::uint32_t>& values = c.values;
        const bool ok = frontend_text_set_48f280(guest.memory, view(widget), format, 7, 0xFF00FF00,
                                                 {values.data(), values.size()});
        if (c.refused) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(widget, before);
            continue;
        }
        ASSERT_TRUE(ok);
        EXPECT_EQ(frontend_text_value_48eec0(view(widget)), c.want);
        // The stored length is that of the text as kept, not as formatted: the 1,200 byte result
        // stores 1,023.
        EXPECT_EQ(view(widget).i32(tw::kLength), static_cast<std::int32_t>(c.want.size()));
        EXPECT_EQ(view(widget).u32(tw::kFont), 7u);
        EXPECT_EQ(view(widget).u32(tw::kColour), 0xFF00FF00u);
    }
    // A count of values with no words behind it: each value reads 0.
    std::vector<std::uint8_t> widget = fresh_widget();
    // The count says two values but the pointer is null, so the pointer must be tested apart from
    // the count before a value is fetched.
    ASSERT_TRUE(frontend_text_set_48f280(guest.memory, view(widget), guest.put("%d-%d"), 7, 0xFF00FF00, {nullptr, 2}));
    EXPECT_EQ(frontend_text_value_48eec0(view(widget)), "0-0");
}

// A box, from a format record or a box record, sets the wrap flag only
// when it has both a width and a height.
TEST(TextWidgetRecords, AFormatOrBoxSetsTheWrapOnlyForAWholeBox) {
    struct Case {
        const char* name;
        std::int32_t x0, y0, x1, y1;
        std::uint8_t wrap;
    };
    // Both differences, x1 - x0 and y1 - y0, must be above 0. Equal edges and a bottom above the
    // top (40 to 20) leave the flag at 0, while -5 to -4 is one pixel wide and counts: the signs
    // of the coordinates themselves do not matter.
    const Case cases[] = {
        {"whole", 10, 20, 110, 40, 1},
        {"no height", 10, 20, 110, 20, 0},
        {"no width", 10, 20, 10, 40, 0},
        {"upside down", 10, 40, 110, 20, 0},
        {"one pixel each way", -5, -7, -4, -6, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The format's box, copied into the widget as the format is applied.
        std::vector<std::uint8_t> widget = fresh_widget();
        const std::int32_t box[4] = {c.x0, c.y0, c.x1, c.y1};
        std::vector<std::uint8_t> format(text_format::kSize);
        frontend_text_format_construct_48d570(Bytes(format.data(), format.size()));
        // Overwrites the box the constructor put there, which is a whole one and would set the
        // flag by itself. The four words lie in the order x0, y0, x1, y1.
        for (std::uint32_t k = 0; k < 4; ++k) Bytes(format.data(), format.size()).puti(text_format::kClipX0 + 4 * k, box[k]);
        frontend_text_apply_format(view(widget), Bytes(format.data(), format.size()));
        EXPECT_EQ(widget[tw::kWrap], c.wrap) << "format";

        std::vector<std::uint8_t> boxed = fresh_widget();
        FrontendTextBox record;
        // In a box record the corners are words 2 to 5, in the same order as in the format record.
        for (std::uint32_t k = 0; k < 4; ++k) record.words[2 + k] = static_cast<std::uint32_t>(box[k]);
        frontend_text_apply_box(view(boxed), record);
        EXPECT_EQ(boxed[tw::kWrap], c.wrap) << "box";
        // The box is stored whether or not it turns the wrap on: for "no height" the flag stays 0
        // and y1 still becomes 20.
        EXPECT_EQ(view(boxed).i32(tw::kClipY1), c.y1);
    }
}

// The print takes no font or colour, so the constructor's 9 and 0xFFDDDDDD must still be there
// afterwards.
TEST(TextWidgetSet, PrintKeepsFontAndColourAndUnknownConversionsStoreNothing) {
    Guest guest;
    std::vector<std::uint8_t> widget = fresh_widget();
    const std::uint32_t values[] = {42};
    ASSERT_TRUE(frontend_text_print_48ee80(guest.memory, view(widget), guest.put("#%u"), {values, 1}));
    EXPECT_EQ(frontend_text_value_48eec0(view(widget)), "#42");
    EXPECT_EQ(view(widget).u32(tw::kFont), 9u);
    EXPECT_EQ(view(widget).u32(tw::kColour), 0xFFDDDDDDu);

    const std::vector<std::uint8_t> before = widget;
    // The exception must come before the widget is touched: formatting has to be finished before
    // the first byte of text or length is stored, or "#42" would be lost or half overwritten.
    EXPECT_THROW(frontend_text_print_48ee80(guest.memory, view(widget), guest.put("%f"), {values, 1}),
                 std::runtime_error);
    EXPECT_EQ(widget, before);
}

TEST(TextWidgetSet, PlainTextIsCopiedAsItStands) {
    struct Case {
        std::string text;
        bool stored;
        std::string want;
    };
    // This overload does not treat its text as a format, so the "% o" in "50% off" is no
    // conversion. The view may hold a 0 byte: of the eight bytes of "cut\0here" three are stored.
    // Longer texts are cut to 1,023 bytes without being refused.
    const std::vector<Case> cases = {
        {"50% off", true, "50% off"},
        {std::string("cut\0here", 8), true, "cut"},
        {std::string(1023, 'p'), true, std::string(1023, 'p')},
        {std::string(1024, 'p'), true, std::string(1023, 'p')},
        {std::string(1500, 'p'), true, std::string(1023, 'p')},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> widget = fresh_widget();
        const std::vector<std::uint8_t> before = widget;
        EXPECT_EQ(frontend_text_set_48f280(view(widget), c.text, 4, 0xFFFF0000), c.stored);
        if (!c.stored) {
            EXPECT_EQ(widget, before);
            continue;
        }
        EXPECT_EQ(frontend_text_value_48eec0(view(widget)), c.want);
        EXPECT_EQ(view(widget).i32(tw::kLength), static_cast<std::int32_t>(c.want.size()));
        EXPECT_EQ(view(widget).u32(tw::kFont), 4u);
        EXPECT_EQ(view(widget).u32(tw::kColour), 0xFFFF0000u);
    }
}

TEST(TextWidgetValue, RaisesForAnUnterminatedText) {
    std::vector<std::uint8_t> widget = fresh_widget();
    // Fills the buffer to its last byte. The search for the 0 must stop at the buffer's end: the
    // font word at 0x450 holds 09 00 00 00, so a search running on would find a 0 there and return
    // too long a text in place of the error.
    std::memset(widget.data() + tw::kText, 'z', tw::kTextCapacity);
    try {
        frontend_text_value_48eec0(view(widget));
        FAIL() << "no error";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "unterminated text widget");
    }
    // With the 0 in the buffer's very last byte the text is at its longest, 1,023 characters, and
    // valid again.
    widget[tw::kText + 1023] = 0;
    EXPECT_EQ(frontend_text_value_48eec0(view(widget)).size(), 1023u);
}

// The setter is chosen by its routine number and takes its arguments as raw words, floats as their
// bits. The expected widget is a fresh one with the listed fields patched in, and the two are
// compared whole, so a stray write anywhere fails the case.
TEST(TextWidgetSetters, StoreTheirWordsByRoutine) {
    struct Case {
        std::uint32_t routine;
        std::vector<std::uint32_t> words;
        bool answered;
        std::vector<Field> changed;
    };
    // A setter given too few words stores none of them: three words for the box change nothing,
    // not even the first three edges. In the case {0, 50, 100, 50} the word at 0x460 is not listed
    // because it was 0 already.
    const std::vector<Case> cases = {
        {0x48E530, {fbits(12.5f), fbits(-3.0f)}, true, {{0x34, 4, fbits(12.5f)}, {0x38, 4, fbits(-3.0f)}}},
        {0x48EF30, {0x80FF0000}, true, {{0x474, 4, 0x80FF0000}}},
        {0x48EF40, {17}, true, {{0x454, 4, 17}}},
        {0x48EED0, {40}, true, {{0x45C, 4, 40}}},
        {0x48EEE0, {10, 20, 110, 40}, true, {{0x460, 4, 10}, {0x464, 4, 20}, {0x468, 4, 110}, {0x46C, 4, 40}, {0x4D, 1, 1}}},
        // An empty box is stored without the wrap flag.
        {0x48EEE0, {10, 20, 10, 40}, true, {{0x460, 4, 10}, {0x464, 4, 20}, {0x468, 4, 10}, {0x46C, 4, 40}}},
        {0x48EEE0, {0, 50, 100, 50}, true, {{0x464, 4, 50}, {0x468, 4, 100}, {0x46C, 4, 50}}},
        // Fewer words than the setter takes, or another routine.
        {0x48E530, {1}, false, {}},
        {0x48EEE0, {1, 2, 3}, false, {}},
        {0x48EF50, {1, 2, 3, 4}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.routine);
        std::vector<std::uint8_t> widget = fresh_widget();
        std::vector<std::uint8_t> want = widget;
        for (const Field& f : c.changed)
            for (std::uint32_t i = 0; i < f.width; ++i) want[f.offset + i] = static_cast<std::uint8_t>(f.value >> (8 * i));
        EXPECT_EQ(frontend_text_setter(c.routine, view(widget), c.words.data(), c.words.size()), c.answered);
        EXPECT_EQ(widget, want);
    }
    // Each setter given its count but no words changes nothing.
    for (const std::uint32_t routine : {0x48E530u, 0x48EF30u, 0x48EF40u, 0x48EED0u, 0x48EEE0u}) {
        std::vector<std::uint8_t> widget = fresh_widget();
        const std::vector<std::uint8_t> before = widget;
        // A count of 4 is enough for each of these setters, so the refusal must come from the null
        // pointer and not from the count.
        EXPECT_FALSE(frontend_text_setter(routine, view(widget), nullptr, 4)) << std::hex << routine;
        EXPECT_EQ(widget, before);
    }
}

// A whole box sets the flag; an empty one after it replaces the edges, as the 0 in x1 shows, but
// leaves the flag at 1. The widget then still wraps, to a box of no width.
TEST(TextWidgetSetters, TheBoxNeverClearsTheWrapFlag) {
    std::vector<std::uint8_t> widget = fresh_widget();
    const std::uint32_t valid[4] = {0, 0, 100, 50}, empty[4] = {0, 0, 0, 0};
    ASSERT_TRUE(frontend_text_setter(0x48EEE0, view(widget), valid, 4));
    ASSERT_TRUE(frontend_text_setter(0x48EEE0, view(widget), empty, 4));
    EXPECT_EQ(widget[tw::kWrap], 1);
    EXPECT_EQ(view(widget).i32(tw::kClipX1), 0);
    // Only the reset clears it.
    frontend_text_init_48e640(view(widget));
    EXPECT_EQ(widget[tw::kWrap], 0);
}

// Pads the expected lines with empty ones up to the size of the table. A comparison thus covers
// the whole table, and lines a routine should have emptied but did not are found too.
std::vector<std::string> lines_of(std::initializer_list<std::string> first) {
    std::vector<std::string> out(first);
    out.resize(kTextLineCount);
    return out;
}

TEST(TextWidgetSplit, SplitsAtTagsSpacesAndTheLineLimit) {
    struct Case {
        const char* name;
        std::int32_t limit;
        std::string text;
        std::vector<std::string> want;
        std::int32_t limit_after;
    };
    // The first case traced: the tag ends "abcd"; in "one two three four" the last space within 10
    // characters is at 7, giving "one two"; the rest, "three four", is exactly 10 long, which is
    // not under the limit, so it is split again. The space at a split is dropped. Without a space,
    // limit - 1 characters are taken: 4 of a limit of 5. The limit lowered to 128 gives 127 and
    // then 3.
    const std::vector<Case> cases = {
        {"tag, then the last space within the limit", 10, "abcd<newline>one two three four",
         lines_of({"abcd", "one two", "three", "four"}), 10},
        {"no space: cut after limit - 1", 5, "abcdefghij", lines_of({"abcd", "efgh", "ij"}), 5},
        {"a tag after 31 characters is not honoured", 100,
         std::string(31, 'a') + "<newline>b", lines_of({std::string(31, 'a') + "<newline>b"}), 100},
        {"a tag at the start gives an empty line", 100, "<newline>x", lines_of({"", "x"}), 100},
        {"the limit is lowered to 128", 1024, std::string(130, 'q'),
         lines_of({std::string(127, 'q'), "qqq"}), 128},
        {"a limit under 2 leaves every line empty", 1, "abc", lines_of({}), 1},
        {"a space right at the limit", 5, "abcd efgh", lines_of({"abcd", "efgh"}), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> widget = fresh_widget();
        view(widget).puti(tw::kLineLimit, c.limit);
        FrontendTextLines lines;
        for (auto& l : lines) l.fill('#');  // stale content from an earlier widget
        frontend_text_split_48ea50(view(widget), c.text, lines);
        EXPECT_EQ(line_texts(lines), c.want);
        // The split may change the widget: a limit of 1024 is written back as 128, and later calls
        // see the lowered value. Limits that are already small enough stay.
        EXPECT_EQ(view(widget).i32(tw::kLineLimit), c.limit_after);
    }
}

// The line table with a guard right behind it: a 17th line must not land
// there.
struct GuardedLines {
    // The guard must stay declared after the table, so that a write past the last line lands in
    // it. Its 256 bytes have room for two more lines of 127 characters and their 0.
    FrontendTextLines lines;
    std::array<char, 256> guard;
    GuardedLines() {
        for (auto& l : lines) l.fill('#');
        guard.fill('G');
    }
    bool guard_intact() const {
        for (char c : guard)
            if (c != 'G') return false;
        return true;
    }
};

TEST(TextWidgetSplit, ASeventeenthLineIsDropped) {
    std::vector<std::uint8_t> widget = fresh_widget();
    // Each word is three characters and a space, so a limit of 4 puts one word on a line. Twenty
    // words want twenty lines; the last place in the table, 15, gets word 15, "l5x", and words 16
    // to 19 are lost.
    view(widget).puti(tw::kLineLimit, 4);
    std::string text;
    for (int i = 0; i < 20; ++i) text += "l" + std::to_string(i % 10) + "x ";
    GuardedLines g;
    frontend_text_split_48ea50(view(widget), text, g.lines);
    EXPECT_EQ(line_texts(g.lines)[15], "l5x");
    EXPECT_TRUE(g.guard_intact());
}

TEST(TextWidgetWrap, WrapsToTheClipWidth) {
    struct Case {
        const char* name;
        std::int32_t width;
        std::string text;
        std::int32_t first_line;
        std::vector<std::string> want;
    };
    // Characters advance by 10 here. "abcd efgh" is 90 wide: it fits in 100, while at 80 "efgh"
    // moves on and the space stays on the first line, unlike in the split, which drops it. At 35
    // three characters fit (30) and a fourth would reach 40. Of 130 characters on one line the
    // 128th is lost, not moved on: 127 + 2 are kept.
    const std::vector<Case> cases = {
        {"both words fit", 100, "abcd efgh", 0, lines_of({"abcd efgh"})},
        {"the second word moves on, the space stays", 80, "abcd efgh", 0, lines_of({"abcd ", "efgh"})},
        {"a word wider than the box is cut", 35, "abcdefgh", 0, lines_of({"abc", "def", "gh"})},
        {"newlines end lines, two give an empty one", 1000, "ab\n\ncd", 0, lines_of({"ab", "", "cd"})},
        {"'-' breaks and stays", 30, "ab-cd", 0, lines_of({"ab-", "cd"})},
        {"leading lines are not stored", 30, "aa bb cc dd", 2, lines_of({"cc ", "dd"})},
        {"a box narrower than any character", 5, "abc", 0, lines_of({})},
        {"the 128th character of a line is dropped", 100000, std::string(130, 'a'), 0,
         lines_of({std::string(127, 'a'), "aa"})},
        {"an empty text", 100, "", 0, lines_of({})},
    };
    const FrontendFontPack pack = font_pack();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> widget = fresh_widget();
        ASSERT_TRUE(frontend_text_set_48f280(view(widget), c.text, 9, 0xFFFFFFFF));
        // The box starts at 50 and not at 0, so a wrap that took x1 alone for the width would give
        // other lines.
        view(widget).puti(tw::kClipX0, 50);
        view(widget).puti(tw::kClipX1, 50 + c.width);
        view(widget).puti(tw::kFirstLine, c.first_line);
        FrontendTextLines lines;
        for (auto& l : lines) l.fill('#');
        frontend_text_wrap_48eb60(view(widget), pack.fonts[9], frontend_text_style(view(widget)), lines);
        EXPECT_EQ(line_texts(lines), c.want);
    }
}

// The scrolling draw: the text wrapped to the window at break characters
// 0, newline and space ('-' is none), each line drawn one line height below
// the last from top - first x 14, lines below the window counted, lines
// above it skipped. Each case gives the glyphs of each drawn line by y.
TEST(TextWidgetScroll, WrapsDrawsAndCountsTheLinesBelow) {
    struct Case {
        const char* name;
        std::int32_t width, bottom, first;
        std::string text;
        std::vector<std::pair<float, std::size_t>> lines;  // y, glyphs
        std::uint32_t below;
    };
    // A line stands at 100 + 14 x (its number - first). With first = 1, "abc" would be at 86 and
    // is skipped, and "def" comes to 100. With the bottom at 114 the line at 100 is drawn and
    // those at 114 and 128 are counted, so `below` is 2. A window narrower than a character still
    // gets one on each line, where the wrap into the table stores nothing.
    const std::vector<Case> cases = {
        {"both words fit", 100, 400, 0, "abcd efgh", {{100, 8}}, 0},
        {"the second word moves on", 80, 400, 0, "abcd efgh", {{100, 4}, {114, 4}}, 0},
        {"a word wider than the window is cut", 35, 400, 0, "abcdefgh", {{100, 3}, {114, 3}, {128, 2}}, 0},
        {"'-' does not break", 1000, 400, 0, "ab-cd ef", {{100, 7}}, 0},
        {"newlines end lines, two give an empty one", 1000, 400, 0, "ab\n\ncd", {{100, 2}, {128, 2}}, 0},
        {"the first line given is skipped", 35, 400, 1, "abcdefgh", {{100, 3}, {114, 2}}, 0},
        {"lines past the bottom are counted", 35, 100 + 14, 0, "abcdefgh", {{100, 3}}, 2},
        {"an empty text is one empty line", 100, 100, 0, "", {}, 1},
        {"a window narrower than a character: a line each", 5, 400, 0, "abc", {{100, 1}, {114, 1}, {128, 1}}, 0},
    };
    const FrontendFontPack pack = font_pack();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> widget = fresh_widget();
        std::vector<FrontendGlyph> glyphs;
        // Not a count any case expects, so a call that leaves `below` unset cannot pass for 0.
        std::uint32_t below = 99;
        ASSERT_TRUE(frontend_text_scroll_48e6d0(view(widget), pack.fonts[9], 9, c.text, " ", 50, 100, 50 + c.width,
                                                c.bottom, c.first, glyphs, below));
        std::vector<std::pair<float, std::size_t>> lines;
        // Gathers neighbouring glyphs of the same y into lines, which relies on glyphs being
        // listed line by line. Spaces make no glyph and an empty line no entry; it shows as a gap
        // in y, from 100 to 128 for "ab\n\ncd".
        for (const FrontendGlyph& g : glyphs) {
            if (lines.empty() || lines.back().first != g.y) lines.push_back({g.y, 0});
            ++lines.back().second;
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(below, c.below);
        for (const FrontendGlyph& g : glyphs) EXPECT_GE(g.x, 50.0f);
    }
}

TEST(TextWidgetWrap, StopsAfterSixteenLines) {
    const FrontendFontPack pack = font_pack();
    std::vector<std::uint8_t> widget = fresh_widget();
    std::string text;
    for (int i = 0; i < 20; ++i) text += static_cast<char>('a' + i) + std::string("b ");
    ASSERT_TRUE(frontend_text_set_48f280(view(widget), text, 9, 0xFFFFFFFF));
    view(widget).puti(tw::kClipX1, 25);
    GuardedLines g;
    frontend_text_wrap_48eb60(view(widget), pack.fonts[9], frontend_text_style(view(widget)), g.lines);
    EXPECT_EQ(line_texts(g.lines)[0], "ab ");
    EXPECT_EQ(line_texts(g.lines)[15], "pb ");
    EXPECT_TRUE(g.guard_intact());

    // A first line far below zero with a box no character fits ends at once.
    view(widget).puti(tw::kClipX1, 5);
    view(widget).puti(tw::kFirstLine, 0x7FFFFFFF);
    frontend_text_wrap_48eb60(view(widget), pack.fonts[9], frontend_text_style(view(widget)), g.lines);
    // The table still held the sixteen lines of the first wrap, so this also shows that a wrap
    // which stores nothing empties the table.
    EXPECT_EQ(line_texts(g.lines), lines_of({}));
}

using Positions = std::vector<std::pair<float, float>>;

// A widget showing `text` at (x, y) in font 9.
std::vector<std::uint8_t> shown(const std::string& text, float x, float y) {
    // The position is written directly, after the text is set, as raw floats, so tests can place
    // fractions, NaN or infinity. A helper that returns a value cannot use ASSERT_TRUE, hence
    // EXPECT_TRUE.
    std::vector<std::uint8_t> widget = fresh_widget();
    EXPECT_TRUE(frontend_text_set_48f280(view(widget), text, 9, 0xFF102030));
    view(widget).putf(tw::kX, x);
    view(widget).putf(tw::kY, y);
    return widget;
}

// The draws select the widget's font, which sets both scales to 1.0, and
// then its scales, which the text layer keeps on an axis handed 0.0: such
// an axis draws and measures at 1.0, in the scrolling draw (whose words
// would all fit on one line at a width of nothing) and in the display.
TEST(TextWidgetScroll, AZeroScaleKeepsTheFontsScale) {
    struct Case {
        const char* name;
        float scale_x, scale_y;
        float want_x, want_y;
        std::vector<std::pair<float, std::size_t>> lines;  // y, glyphs
    };
    // The window is 80 wide. At scale 1 the text measures 90 and breaks; at 0.5 it measures 45 and
    // stays on one line; at 1.5 "abcd" alone is 60 and "efgh" moves on. -0.0 compares equal to 0.0
    // and so counts as zero. The second line is at 114 even with 2.0 or 0.25 down: the step
    // between lines is not scaled.
    const std::vector<Case> cases = {
        {"both zero", 0.0f, 0.0f, 1.0f, 1.0f, {{100, 4}, {114, 4}}},
        {"a negative zero across, two down", -0.0f, 2.0f, 1.0f, 2.0f, {{100, 4}, {114, 4}}},
        {"a half across, zero down", 0.5f, 0.0f, 0.5f, 1.0f, {{100, 8}}},
        {"neither zero", 1.5f, 0.25f, 1.5f, 0.25f, {{100, 4}, {114, 4}}},
    };
    const FrontendFontPack pack = font_pack();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> widget = fresh_widget();
        view(widget).putf(tw::kScaleX, c.scale_x);
        view(widget).putf(tw::kScaleY, c.scale_y);
        std::vector<FrontendGlyph> glyphs;
        std::uint32_t below = 99;
        ASSERT_TRUE(frontend_text_scroll_48e6d0(view(widget), pack.fonts[9], 9, "abcd efgh", " ", 50, 100, 130, 400,
                                                0, glyphs, below));
        std::vector<std::pair<float, std::size_t>> lines;
        for (const FrontendGlyph& g : glyphs) {
            if (lines.empty() || lines.back().first != g.y) lines.push_back({g.y, 0});
            ++lines.back().second;
            EXPECT_EQ(g.scale_x, c.want_x);
            EXPECT_EQ(g.scale_y, c.want_y);
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(below, 0u);

        // The same scales through the display, on an unwrapped text well under its limit. The
        // distance between the two glyphs shows that the replaced scale is used for the advance
        // too, not just handed on to the glyph.
        std::vector<std::uint8_t> one = shown("AB", 0.0f, 0.0f);
        view(one).putf(tw::kScaleX, c.scale_x);
        view(one).putf(tw::kScaleY, c.scale_y);
        FrontendTextLines table{};
        std::vector<FrontendGlyph> drawn;
        ASSERT_TRUE(frontend_text_display_48f3c0(view(one), &pack, table, drawn));
        ASSERT_EQ(drawn.size(), 2u);
        for (const FrontendGlyph& g : drawn) {
            EXPECT_EQ(g.scale_x, c.want_x);
            EXPECT_EQ(g.scale_y, c.want_y);
        }
        EXPECT_EQ(drawn[1].x - drawn[0].x, 10.0f * c.want_x);
    }
}

TEST(TextWidgetDisplay, DrawsOneLineSplitLinesOrNothing) {
    struct Case {
        const char* name;
        std::string text;
        std::int32_t limit;
        float x, y;
        Positions want;
    };
    // An unwrapped text under its limit is one line; past it, the text is split; exactly at it,
    // neither applies and nothing is drawn ("ABCD" with 4). A limit of 5 splits eight letters into
    // 4 + 4, the second row 14 lower. A limit of 1 leaves the split lines empty. "5%%" gives three
    // glyphs because the one-line path does no formatting.
    const std::vector<Case> cases = {
        {"one line at the truncated position", "AB", 1024, 10.9f, 20.2f, {{10, 20}, {20, 20}}},
        {"negative fractions truncate toward zero", "A", 1024, -0.5f, 99.9f, {{0, 99}}},
        {"a limit of 0 is no limit", "AB", 0, 0, 0, {{0, 0}, {10, 0}}},
        {"the space draws no glyph but advances", "A B", 1024, 0, 0, {{0, 0}, {20, 0}}},
        {"longer than the limit: split lines", "ABCDEFGH", 5, 3, 40, {{3, 40}, {13, 40}, {23, 40}, {33, 40},
                                                                     {3, 54}, {13, 54}, {23, 54}, {33, 54}}},
        {"a percent sign shows as it stands on one line", "5%%", 1024, 0, 0, {{0, 0}, {10, 0}, {20, 0}}},
        {"as long as the limit: nothing", "ABCD", 4, 0, 0, {}},
        {"a limit of 1: nothing", "AB", 1, 0, 0, {}},
        {"a limit of 2: split lines of one", "ABC", 2, 0, 0, {{0, 0}, {0, 14}, {0, 28}}},
        {"empty: nothing", "", 1024, 0, 0, {}},
    };
    const FrontendFontPack pack = font_pack();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> widget = shown(c.text, c.x, c.y);
        view(widget).puti(tw::kLineLimit, c.limit);
        FrontendTextLines lines{};
        std::vector<FrontendGlyph> glyphs;
        ASSERT_TRUE(frontend_text_display_48f3c0(view(widget), &pack, lines, glyphs));
        EXPECT_EQ(positions(glyphs), c.want);
        for (const FrontendGlyph& g : glyphs) {
            // Colour and font are those given when the text was set; the layer is the
            // constructor's 13.
            EXPECT_EQ(g.colour, 0xFF102030u);
            EXPECT_EQ(g.layer, 13);
            EXPECT_EQ(g.font, 9u);
        }
    }
}

TEST(TextWidgetDisplay, WrappedLinesAreAlignedByTheFlags) {
    struct Case {
        std::uint32_t flags;
        std::vector<float> line_y;
    };
    // Three lines of one glyph each, line height 14, y = 100.
    const std::vector<Case> cases = {
        {0x0001, {100, 114, 128}},
        {0x1001, {79, 93, 107}},
        {0x2001, {58, 72, 86}},
        {0x3001, {79, 93, 107}},
    };
    const FrontendFontPack pack = font_pack();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        std::vector<std::uint8_t> widget = shown("a\nb\nc", 7.0f, 100.0f);
        // The box is here to turn the wrap on. Where the lines are drawn comes from the widget's
        // position, (7, 100), and not from the box's corner at (0, 0).
        const std::uint32_t box[4] = {0, 0, 200, 50};
        ASSERT_TRUE(frontend_text_setter(0x48EEE0, view(widget), box, 4));
        // Three lines of 14 make a block of 42. With 0x1000 it moves up by half, 100 - 21 = 79;
        // with 0x2000 by its whole height, 100 - 42 = 58. With both bits set 0x1000 wins and the
        // lines start at 79 again.
        view(widget).put32(tw::kFlags, c.flags);
        FrontendTextLines lines{};
        std::vector<FrontendGlyph> glyphs;
        ASSERT_TRUE(frontend_text_display_48f3c0(view(widget), &pack, lines, glyphs));
        Positions want;
        for (float y : c.line_y) want.emplace_back(7.0f, y);
        EXPECT_EQ(positions(glyphs), want);
    }
}

TEST(TextWidgetDisplay, EmptyLinesKeepTheirPlaceAndCountForTheBlock) {
    const FrontendFontPack pack = font_pack();
    // Lines 0, 1 and 3 hold text, line 2 is empty; bottom-aligned with line
    // height 10: the block is 40 high.
    std::vector<std::uint8_t> widget = shown("a\nb\n\nd", 0.0f, 100.0f);
    const std::uint32_t box[4] = {0, 0, 200, 50};
    ASSERT_TRUE(frontend_text_setter(0x48EEE0, view(widget), box, 4));
    view(widget).put32(tw::kFlags, 0x2001);
    // A line height other than the 14 of the neighbouring tests, so the height stored in the
    // widget has to be the one used. The block starts at 100 - 40 = 60.
    view(widget).puti(tw::kLineHeight, 10);
    FrontendTextLines lines{};
    std::vector<FrontendGlyph> glyphs;
    ASSERT_TRUE(frontend_text_display_48f3c0(view(widget), &pack, lines, glyphs));
    // The empty line's place, y = 80, is left out; the line after it does not move up.
    EXPECT_EQ(positions(glyphs), (Positions{{0, 60}, {0, 70}, {0, 90}}));
}

TEST(TextWidgetDisplay, WrappedLinesAreFormatsWithoutValues) {
    const FrontendFontPack pack = font_pack();
    std::vector<std::uint8_t> widget = shown("100%% %d", 0.0f, 0.0f);
    const std::uint32_t box[4] = {0, 0, 500, 50};
    ASSERT_TRUE(frontend_text_setter(0x48EEE0, view(widget), box, 4));
    FrontendTextLines lines{};
    std::vector<FrontendGlyph> glyphs;
    ASSERT_TRUE(frontend_text_display_48f3c0(view(widget), &pack, lines, glyphs));
    // "100%" then a space and "%d" as written: six glyphs.
    EXPECT_EQ(positions(glyphs), (Positions{{0, 0}, {10, 0}, {20, 0}, {30, 0}, {50, 0}, {60, 0}}));
}

TEST(TextWidgetDisplay, RefusesWhatItCannotDraw) {
    const FrontendFontPack pack = font_pack();
    FrontendTextLines lines{};
    std::vector<FrontendGlyph> glyphs;

    std::vector<std::uint8_t> widget = shown("AB", 0, 0);
    EXPECT_FALSE(frontend_text_display_48f3c0(view(widget), nullptr, lines, glyphs));
    view(widget).put32(tw::kFont, 3);  // not loaded
    EXPECT_FALSE(frontend_text_display_48f3c0(view(widget), &pack, lines, glyphs));
    // Past the ten fonts of a pack, so the index must be checked before the pack is read with it;
    // font 3 above is a valid index whose entry is empty.
    view(widget).put32(tw::kFont, 12);
    EXPECT_FALSE(frontend_text_display_48f3c0(view(widget), &pack, lines, glyphs));

    // NaN and infinity have no integer value, and converting them is undefined in C++, so the
    // position must be tested before it is truncated.
    widget = shown("AB", std::numeric_limits<float>::quiet_NaN(), 0);
    EXPECT_FALSE(frontend_text_display_48f3c0(view(widget), &pack, lines, glyphs));
    widget = shown("AB", 0, std::numeric_limits<float>::infinity());
    EXPECT_FALSE(frontend_text_display_48f3c0(view(widget), &pack, lines, glyphs));

    // A byte outside the font (a peer's room name may hold one) draws
    // nothing; the rest is drawn where it would be without it.
    widget = shown("A\x01" "B\xFF", 0, 0);
    // The literal is written in two pieces because a hex escape takes every hex digit that
    // follows: "\x01B" would be the one character 0x1B.
    EXPECT_TRUE(frontend_text_display_48f3c0(view(widget), &pack, lines, glyphs));
    std::vector<FrontendGlyph> plain;
    std::vector<std::uint8_t> plain_widget = shown("AB", 0, 0);
    EXPECT_TRUE(frontend_text_display_48f3c0(view(plain_widget), &pack, lines, plain));
    ASSERT_EQ(glyphs.size(), 2u);
    ASSERT_EQ(plain.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        // Equal x means that the bytes outside the font do not advance the cursor either: 'B' is
        // still 10 after 'A'.
        EXPECT_EQ(glyphs[i].x, plain[i].x);
        EXPECT_EQ(glyphs[i].cell_x0, plain[i].cell_x0);
    }
    glyphs.clear();

    // A hidden widget draws nothing, even without fonts.
    widget = shown("AB", 0, 0);
    // Visibility is decided before the fonts are looked at. The null pack that made the visible
    // widget fail above is no error here, and the result is true with nothing drawn.
    widget[tw::kVisible] = 0;
    EXPECT_TRUE(frontend_text_display_48f3c0(view(widget), nullptr, lines, glyphs));
    EXPECT_TRUE(glyphs.empty());
}

TEST(TextWidgetHeight, CountsToTheLastLine) {
    const FrontendFontPack pack = font_pack();
    struct Case {
        const char* name;
        std::string text;
        bool wrapped;
        std::int32_t want;
        // Cases that leave this out get 1024, the limit a constructed widget has.
        std::int32_t limit = 1024;
    };
    // The height is 14 times the number of the last line that holds text, and at least one line:
    // "a\n\nc" counts its empty middle line and gives 42, "a\n\n" gives 14, and so does a wrapped
    // empty text.
    const std::vector<Case> cases = {
        {"one unwrapped line", "abc", false, 14},
        {"one unwrapped line without a limit", "abc", false, 14, 0},
        {"wrapped, three lines", "a\nb\nc", true, 42},
        {"wrapped, an empty line before the last counts", "a\n\nc", true, 42},
        {"wrapped, trailing empty lines do not", "a\n\n", true, 14},
        {"wrapped and empty: one line", "", true, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> widget = shown(c.text, 0, 0);
        if (c.wrapped) {
            const std::uint32_t box[4] = {0, 0, 200, 50};
            ASSERT_TRUE(frontend_text_setter(0x48EEE0, view(widget), box, 4));
        }
        view(widget).puti(tw::kLineLimit, c.limit);
        FrontendTextLines lines{};
        std::int32_t height = -1;
        ASSERT_TRUE(frontend_text_height_48ef90(view(widget), &pack, lines, height));
        EXPECT_EQ(height, c.want);
    }
    std::vector<std::uint8_t> widget = shown("abc", 0, 0);
    const std::uint32_t box[4] = {0, 0, 200, 50};
    ASSERT_TRUE(frontend_text_setter(0x48EEE0, view(widget), box, 4));
    FrontendTextLines lines{};
    std::int32_t height = 0;
    // A wrapped text can only be measured by wrapping it, which needs the font's advances, so a
    // missing pack is a failure.
    EXPECT_FALSE(frontend_text_height_48ef90(view(widget), nullptr, lines, height));
}

// An unwrapped text is one line while it is under its limit (or has none);
// empty or at its limit and past it, it is measured by the lines the last
// wrap left, as the game's measure reads them, not by its own.
TEST(TextWidgetHeight, AnUnwrappedTextAtItsLimitCountsTheLinesLeftBefore) {
    const FrontendFontPack pack = font_pack();
    // One table for the whole test, and the order matters: the wrapped widget is measured first
    // and leaves three lines in it, which the cases below then find. A fresh table for each case
    // would take away what they measure.
    FrontendTextLines lines{};
    std::vector<std::uint8_t> wrapped = shown("a\nb\nc", 0, 0);
    const std::uint32_t box[4] = {0, 0, 200, 50};
    ASSERT_TRUE(frontend_text_setter(0x48EEE0, view(wrapped), box, 4));
    std::int32_t height = 0;
    ASSERT_TRUE(frontend_text_height_48ef90(view(wrapped), &pack, lines, height));
    ASSERT_EQ(height, 42);
    struct Case {
        const char* name;
        std::string text;
        std::int32_t limit;
        std::int32_t want;
    };
    // The 42 is 3 x 14, from the lines of "a\nb\nc" and not from "abcde". Three cases in a row can
    // find it, so measuring an unwrapped text must leave the table as it was. The last case has no
    // limit and is empty: emptiness is decided first, otherwise it would give 14.
    const Case cases[] = {
        {"under its limit", "abcde", 6, 14},
        {"no limit", "abcde", 0, 14},
        {"at its limit", "abcde", 5, 42},
        {"past its limit", "abcde", 2, 42},
        {"empty", "", 0, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> widget = shown(c.text, 0, 0);
        view(widget).puti(tw::kLineLimit, c.limit);
        height = -1;
        ASSERT_TRUE(frontend_text_height_48ef90(view(widget), &pack, lines, height));
        EXPECT_EQ(height, c.want);
    }
}

}  // namespace
