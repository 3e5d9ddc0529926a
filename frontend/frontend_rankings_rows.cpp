// The ranking list's rows and display: adding a row (0x51E140) with the
// fetch of its entry (0x51D0F0) and the frame lookup of its cells
// (0x51C710), and the per-frame display (0x51EDC0) with the list clock,
// the title, the rows' texts and name tickers and the rank numbers drawn
// with digit images (0x51CC40).
//
// The entries come from the player's common.dat or the race end's book,
// so every value read from them is treated as outside input: names are
// copied with their 16-byte bound and never used as a format, texts are
// bounded by the 32-byte scratch buffer they pass through, and records are
// read only inside the tables' block or the book.
#include "frontend/frontend_rankings_rows.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bridge/x87.h"
#include "frontend/frontend_record_words.h"
#include "frontend/frontend_scroll_text.h"
#include "frontend/frontend_text.h"
#include "frontend/frontend_text_widget.h"
#include "runtime/race_services.h"

namespace velora::platform::rankings {

namespace {

using driving::Bytes;
using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using i32 = std::int32_t;
namespace VLR_UNITY_ID {

// Game routines the steps report by x86 address.
enum : u32 {
    // Values handed to fault when a step cannot go on, and to log to record a text, a ticker or a
    // digit image.
    kAdd = 0x51E140,
    kAddEntry = 0x51E1A0,
    kFetch = 0x51D0F0,
    kFetchMode = 0x51D1C4,
    kNoBook = 0x51D7D5,
    kBookMode = 0x51DA50,
    kBookRange = 0x51DA33,
    kFrameLookup = 0x51C710,
    kTextSet = 0x48F280,
    kTextTooLong = 0x5802DD,
    kTextDisplay = 0x48F3C0,
    kNoFonts = 0x42CA60,
    kTickerDraw = 0x4EDB90,
    kImage = 0x42D280,
};

constexpr u32 kWhite = 0xFFFFFFFF;
// The row texts are set with this font, and the display measures and draws the name tickers with
// fonts[kFont], so a change here moves both together.
constexpr u32 kFont = 9;
constexpr u32 kRowTextMode = 11;

// The globals block's bytes the rows read (the block's layout is the
// boards' shared one).
namespace g {
constexpr std::size_t kText = 0;       // char[32] scratch text
constexpr std::size_t kTextSize = 32;
constexpr std::size_t kGhosts = 15;    // u8: the 28-byte tables
// list_add_51e140 copies this flag into the row before it looks up the cells, and the last cell is
// then chosen from the row's copy.
constexpr std::size_t kVariant = 16;   // u8: the other tables, copied into rows
constexpr std::size_t kTitle = 17;     // u8: the list title flag
constexpr std::size_t kBookA = 20;     // s32
constexpr std::size_t kBookB = 24;     // s32
constexpr std::size_t kCourseSet = 28; // u8
// The value 1 also changes the frame lookup of kind 3, and 2 makes the display show scores in
// ranking mode 4.
constexpr std::size_t kBookMode = 46;  // u8: 0 the tables, 1 or 2 the book
}  // namespace g

// The ranking mode's table kind (u16 table of the game, by mode 0 to 7).
constexpr std::array<u16, 8> kKinds = {0, 2, 3, 4, 0, 1, 0, 0};

// Bits 5 to 7 of the owner word, so the result is 0 to 7 and fits kKinds without a check. The word
// 0x42 gives mode 2, and its low two bits, read separately by the callers, give 2.
constexpr u32 ranking_mode(u32 owner_word) { return (owner_word >> 5) & 7; }

// Keeps the low byte and extends its sign: 127 stays 127, while 130 becomes -126. The record
// numbers below depend on this wrap.
i32 s8(i32 v) { return static_cast<std::int8_t>(static_cast<u8>(static_cast<u32>(v))); }
i32 s16(i32 v) { return static_cast<std::int16_t>(static_cast<u16>(static_cast<u32>(v))); }
// Guest-word sums: they wrap as the game's registers do.
i32 wrap_add(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) + static_cast<u32>(b)); }

// Builds the lookup bytes in three stretches: 30 bytes from 4, 16 bytes from 36 and 30 four-byte
// words from 52 to the end. Bytes 0 to 3, 34 and 35 are not filled and stay zero, which is why
// region_known_51c710 refuses them.
constexpr std::array<std::uint8_t, 172> make_region() {
    std::array<std::uint8_t, 172> r{};
    constexpr std::uint8_t b30[30] = {24, 10, 0, 7, 9, 11, 8, 17, 26, 13, 28, 21, 1, 16, 5,
                                      27, 2, 23, 29, 3, 4, 20, 6, 15, 18, 14, 19, 12, 22, 25};
    constexpr std::uint8_t b16[16] = {0, 4, 3, 10, 2, 9, 7, 14, 1, 8, 6, 13, 5, 12, 11, 15};
    constexpr std::uint8_t t4[15] = {13, 8, 1, 4, 7, 9, 14, 3, 11, 0, 10, 2, 12, 5, 6};
    for (std::size_t i = 0; i < 30; ++i) r[4 + i] = b30[i];
    for (std::size_t i = 0; i < 16; ++i) r[36 + i] = b16[i];
    // Writes just the low byte of each word, since the array starts zeroed and the values are
    // below 15. The 15 values are laid down twice, so words 2 and 17 both hold 1.
    for (std::size_t i = 0; i < 30; ++i) r[52 + 4 * i] = t4[i % 15];  // s32, small and positive
    return r;
}

// The dump line a failed lookup writes when VLR_FE_DUMP is set, then the
// fault.
[[noreturn]] void lookup_failed(i32 kind, i32 value) {
    // The environment is read on this failing path alone, so a successful lookup does not pay for
    // it.
    if (std::getenv("VLR_FE_DUMP") != nullptr) std::fprintf(stderr, "51C710 kind=%d v=%d\n", kind, value);
    fault(kFrameLookup);
}

// A cell's frame: the lookup must succeed here.
i32 cell(i32 kind, i32 value, const FrontendRankingServices& services) {
    // Turns a refused lookup into a fault, so an out-of-range value from a record stops the row
    // instead of giving it a wrong frame. The raw kind and value go along for the dump line.
    bool ok = true;
    const u32 frame = frontend_rankings_frame_51c710(kind, value, services, ok);
    if (!ok) lookup_failed(kind, value);
    return static_cast<i32>(frame);
}

// The name bytes up to the first NUL, at most the field's 16.
std::string_view name_of(const std::uint8_t* field) {
    // The field need not hold a NUL: a name that fills all 16 bytes gives a 16-character view. The
    // view points into the field, so it is good only while those bytes stay unchanged.
    const char* c = reinterpret_cast<const char*>(field);
    return std::string_view(c, strnlen(c, entry::kNameSize));
}

// Decodes record n of a table into out. The caller passes a zeroed out and an n that is not
// negative; the name copy relies on the first and the offset sum on the second.
void read_table(Bytes common, const RankingTable& t, std::int64_t n, Bytes out) {
    // The sum is made in 64 bits so that a large record number cannot wrap before the block's
    // bounds are checked.
    const std::int64_t at64 = static_cast<std::int64_t>(t.base) + n * static_cast<std::int64_t>(t.size);
    const std::size_t at = static_cast<std::size_t>(at64);
    // Every field read is checked against the block; a record past the end
    // of its table reads the next table's bytes, as the game does.
    const std::uint8_t flags = get8(common, at + t.flags);
    const u32 time = common.u32(at + 20);
    // A negative offset in the table description means that its records lack the field. The second
    // time then repeats the first, and the extra byte below becomes 0.
    const u32 time2 = t.time2 >= 0 ? common.u32(at + static_cast<std::size_t>(t.time2)) : time;
    const std::uint8_t car = get8(common, at + 16);
    const std::uint8_t extra = t.extra >= 0 ? get8(common, at + static_cast<std::size_t>(t.extra)) : 0;
    const Bytes name = common.sub(at, entry::kNameSize);
    out.put32(entry::kScore, time);
    out.put32(entry::kTime, time2);
    put8(out, entry::kCar, car);
    put8(out, entry::kExtra, extra);
    put8(out, entry::kFlag0, flags & 1);
    put8(out, entry::kFlag1, (flags >> 1) & 1);
    // The flag byte holds two single bits and a six-bit class: 0x17 gives flag0 1, flag1 1 and
    // class 5. Classes up to 63 can come out here, but the frame lookup accepts only 0 to 29.
    put8(out, entry::kClass, flags >> 2);
    const std::string_view text = name_of(name.data);
    // Copies the name without a terminator; the zeroed rest of the field ends a shorter name.
    std::memcpy(out.data + entry::kName, text.data(), text.size());
}

}  // namespace VLR_UNITY_ID
}  // namespace

const std::array<std::uint8_t, 172> Region51c710 = VLR_UNITY_ID::make_region();

// The ranges match the stretches filled by make_region and have to follow any change to its
// layout.
bool region_known_51c710(std::uint32_t index) { return (index >= 4 && index <= 33) || (index >= 36 && index <= 171); }

// Indexed by digit value, giving the image and how far to move right after it. The image numbers
// do not run in digit order, and the 1 is narrower than the others, so neither can be computed
// from the digit.
const std::array<Digit, 10> LargeDigits = {{{0x4405E6, 14},
                                            {0x4405EB, 8},
                                            {0x4405E5, 14},
                                            {0x4405EA, 14},
                                            {0x4405E4, 14},
                                            {0x4405E9, 14},
                                            {0x4405E3, 14},
                                            {0x4405E8, 14},
                                            {0x4405E7, 14},
                                            {0x4405E2, 14}}};
const std::array<Digit, 10> SmallDigits = {{{0x440602, 9},
                                            {0x44060B, 5},
                                            {0x440609, 9},
                                            {0x440608, 9},
                                            {0x440607, 9},
                                            {0x44060A, 9},
                                            {0x440606, 9},
                                            {0x440605, 9},
                                            {0x440604, 9},
                                            {0x440603, 9}}};

// x86 0x51C710.
std::uint32_t frontend_rankings_frame_51c710(std::int32_t kind, std::int32_t value,
                                             const FrontendRankingServices& services, bool& ok) {
    using namespace VLR_UNITY_ID;
    // Set on entry, so a caller sees only this call's outcome. A kind without a case returns frame
    // 0 and still counts as a success.
    ok = true;
    const u32 v = static_cast<u32>(value);
    // Reads one lookup byte and adds the kind's base. An index in a gap or past 171 clears ok, and
    // the base returned with it is not a usable frame. For kind 9, value 2 reads byte 38, which is
    // 3, and gives frame 7.
    const auto region_byte = [&](u32 index, u32 base) -> u32 {
        if (index > 171 || !region_known_51c710(index)) {
            ok = false;
            return base;
        }
        return static_cast<u32>(static_cast<std::int8_t>(Region51c710[index])) + base;
    };
    switch (kind) {
    case 0:
    case 10: return v + 20;
    case 1: return v + 36;
    case 2: return v + 38;
    case 5: return v + 92;
    case 6: return v + 94;
    case 7: return v + 114;
    case 8: return v + 35;
    case 3:
        // In book mode 1 the value is added directly, so 1 gives 65. In the other modes every
        // nonzero value gives 66; zero gives 64 either way.
        if (get8(services.globals, g::kBookMode) == 1) return v + 64;
        return v == 0 ? 64 : 66;
    case 4:
        // The last word, for 29, ends exactly at the end of the region. A negative value has
        // wrapped to a large unsigned one and is refused by the same test. Value 2 reads 1 and
        // gives frame 68.
        if (v > 29) {
            ok = false;
            return 0;
        }
        return driving::Bytes::load32(Region51c710.data() + 52 + 4 * v) + 67;
    case 9: return region_byte(v + 36, 4);
    // The 30 bytes from offset 4 serve as two halves of 15, picked by whether the owner word's low
    // two bits are zero. Value 1 reads byte 5 and gives 130 when they are zero, or byte 20 and 122
    // otherwise.
    case 11: {
        const u32 choice = owner_word_get(services.owner) & 3;
        return region_byte(choice != 0 ? v + 19 : v + 4, 120);
    }
    default: return 0;
    }
}

// Decides where an entry lives without reading it: either a table and record number, or an address
// in the book. fetch_51d0f0 tells the two apart by whether table is set. The owner word, the
// globals' flags and entry words 7 and 8 make the choice.
EntrySource entry_source_51d0f0(const EntryWords& entry_words, const FrontendRankingServices& services) {
    using namespace VLR_UNITY_ID;
    const Bytes globals = services.globals;
    const u32 word = owner_word_get(services.owner);
    const i32 u = static_cast<i32>(word & 3);
    const u32 k = kKinds[ranking_mode(word)];
    const i32 a = s16(entry_words[7]);
    const i32 b = s16(entry_words[8]);
    const i32 c = get8(globals, g::kCourseSet);
    const bool ghosts = get8(globals, g::kGhosts) != 0;
    const bool variant = get8(globals, g::kVariant) != 0;

    EntrySource source;
    if (get8(globals, g::kBookMode) == 0) {
        std::int64_t n = 0;
        switch (k) {
        case 0:
            // The ghosts flag is tested before the variant flag, so it wins when both are set.
            // Kind 1 looks at the ghosts flag alone, and kinds 2 to 4 ignore it.
            if (ghosts) {
                source.table = &R28;
                // Groups of ten records, with the group number cut to a signed byte. With a 3, u
                // 1, c 1 and b 4 the group is 3 + 45 = 48 and the record 484. A group from 128 to
                // 255 turns negative and normally ends in the fault below.
                n = s8(s8(a) + (u + 2 * c) * 15) * 10 + b;
            } else if (variant) {
                source.table = &R88;
                // This table has one group of ten for each u and c pair, so a plays no part in the
                // record number.
                n = (2 * c + u) * 10 + b;
            } else {
                source.table = &R48;
                n = s8((u + 2 * c) * 5 + s8(a)) * 10 + b;
            }
            break;
        case 1:
            source.table = ghosts ? &R28k1 : &R48k1;
            n = ghosts ? s8(s8(a) + (u + 2 * c) * 15) * 10 + b : s8((u + 2 * c) * 5 + s8(a)) * 10 + b;
            break;
        case 2:
            source.table = variant ? &R32v : &R32;
            // The variant table has a single group of ten for each u, the other one five of them.
            // With u 1, a 2 and b 3 the record is 13 in the first and 73 in the second.
            n = variant ? 10 * u + b : (5 * u + a) * 10 + b;
            break;
        case 3:
        case 4:
            source.table = k == 3 ? &R32m2 : &R32m3;
            n = (5 * u + a) * 10 + b;
            break;
        default: fault(kFetchMode);
        }
        // Has to stay ahead of read_table, which converts the offset to an unsigned size and would
        // turn a negative record into a huge one.
        if (n < 0) fault(kFetch);
        source.record = n;
        return source;
    }

    if (services.book.data == nullptr) fault(kNoBook);
    switch (k) {
    case 0:
        // The first argument is 0 or 1, or 2 or 3 with the variant flag. The tests on u differ
        // between kinds: for u 2 without the variant flag, kind 0 passes 1 and kind 2 passes 0, so
        // the two cannot share one expression.
        source.address = sp_record_4f3870(variant ? (u == 1 ? 2 : 3) : (u == 1 ? 0 : 1), globals.i32(g::kBookA),
                                          globals.i32(g::kBookB), a, b);
        break;
    case 2: source.address = sp_record_4f3810(variant ? (u == 1 ? 2 : 3) : (u == 0 ? 1 : 0), a, b); break;
    case 3: source.address = sp_record_4f3910(u == 0 ? 1 : 0, a, b); break;
    // Kinds 1 and 4, which come from ranking modes 5 and 3, have no book records here.
    default: fault(kBookMode);
    }
    // The base is tested first so that the subtraction cannot wrap, and the sum is made in 64 bits
    // so that adding the record's 16 bytes cannot either.
    if (source.address < kRecordsBookBase ||
        static_cast<std::uint64_t>(source.address - kRecordsBookBase) + 16 > services.book.size)
        fault(kBookRange);
    return source;
}

// x86 0x51D0F0.
void fetch_51d0f0(driving::Bytes list, const EntryWords& entry_words, const FrontendRankingServices& services) {
    using namespace VLR_UNITY_ID;
    const Bytes out = list.sub(list::kEntry, list::kEntrySize);
    const EntrySource source = entry_source_51d0f0(entry_words, services);
    // The entry is built in this zeroed copy and moved into the list in one piece at the end.
    // Nothing of the previous entry survives, such as the tail of a longer name, and a fault on
    // the way leaves the list's entry untouched.
    std::array<std::uint8_t, list::kEntrySize> cleared{};
    const Bytes e(cleared.data(), cleared.size());
    if (source.table != nullptr) {
        if (services.common == nullptr) driving::Bytes::null_view();
        read_table(Bytes(services.common->data(), services.common->size()), *source.table, source.record, e);
    } else {
        const Bytes r = services.book.sub(source.address - kRecordsBookBase, 16);
        const u32 w0 = r.u32(0), w1 = r.u32(4), w2 = r.u32(8);
        // The first word packs three fields: 24 bits of score, 4 of extra and 4 of class. The word
        // 0x53001234 gives score 4660, extra 3 and class 5.
        e.put32(entry::kScore, w0 & 0xFFFFFF);
        put8(e, entry::kExtra, (w0 >> 24) & 0xF);
        put8(e, entry::kClass, static_cast<u8>(w0 >> 28));
        e.put32(entry::kTime, w1);
        // The third word holds a 12-bit score, then five bits of car and the two flags: 0x27005
        // gives score 5, car 7, flag0 1 and flag1 0.
        put8(e, entry::kFlag0, (w2 >> 17) & 1);
        put8(e, entry::kFlag1, (w2 >> 18) & 1);
        put8(e, entry::kCar, (w2 >> 12) & 0x1F);
        // The name's first four characters, low byte first, up to a zero.
        const char* first = reinterpret_cast<const char*>(r.data + 12);
        std::memcpy(e.data + entry::kName, first, strnlen(first, 4));
        // In ranking mode 2 the score is the third word's low 12 bits, so it replaces the 24-bit
        // one stored above.
        if (ranking_mode(owner_word_get(services.owner)) == 2) {
            e.put32(entry::kScore, w2 & 0xFFF);
            put16(e, entry::kMode2, static_cast<u16>(w2 & 0xFFF));
        }
    }
    std::memcpy(out.data, cleared.data(), cleared.size());
}

void row_text(driving::Bytes widget, std::string_view text) {
    using namespace VLR_UNITY_ID;
    frontend_text_init_48e640(widget);
    // A name with a percent sign faults here and is not shown, so such a text never reaches the
    // setter, whatever it does with formats.
    if (text.find('%') != std::string_view::npos) fault(kTextSet);
    if (!frontend_text_set_48f280(widget, text, kFont, kWhite)) fault(kTextSet);
    widget.put32(text_widget::kMode, kRowTextMode);
}

// Copies a text into the globals and returns a view of that copy, not of the argument. The next
// call overwrites it, so each result has to be used up first. The longest text accepted is 31
// characters, which leaves room for the NUL.
std::string_view scratch_text(driving::Bytes globals, std::string_view text) {
    using namespace VLR_UNITY_ID;
    if (text.size() >= g::kTextSize) fault(kTextTooLong);
    const Bytes buffer = globals.sub(g::kText, text.size() + 1);
    std::memcpy(buffer.data, text.data(), text.size());
    buffer.data[text.size()] = 0;
    return std::string_view(reinterpret_cast<const char*>(buffer.data), text.size());
}

// Formats milliseconds as minutes, seconds and thousandths: 83456 is 83 seconds and 456, written
// as " 1'23'456" with the minutes padded to two places. The view points into the caller's buffer.
std::string_view time_text(std::int32_t ms, std::array<char, 64>& buffer) {
    const u32 whole = static_cast<u32>(ms / 1000);
    const i32 minutes = static_cast<i32>(whole / 60);
    const i32 seconds = static_cast<i32>(whole % 60);
    const int n = std::snprintf(buffer.data(), buffer.size(), "%2d'%.2d'%.3d", minutes, seconds, ms % 1000);
    // snprintf returns a negative number on failure and the untruncated length when the buffer is
    // too small; the clamp keeps the view inside the buffer in both cases.
    return std::string_view(buffer.data(), static_cast<std::size_t>(std::clamp(n, 0, 63)));
}

std::string_view score_text(std::uint32_t score, std::array<char, 16>& buffer) {
    // Keeps the last seven decimal digits, so 12345678 is shown as 2345678. This also bounds the
    // work below: seven digits fit the local array, the negation cannot overflow, and sign, digits
    // and NUL take at most nine bytes.
    const i32 r = static_cast<i32>(score) % 10000000;
    u32 magnitude = r < 0 ? static_cast<u32>(-r) : static_cast<u32>(r);
    char digits[8];
    std::size_t count = 0;
    // Digits come out lowest first and are reversed on copying. The test sits at the end so that a
    // score of 0 still yields one digit.
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    std::size_t n = 0;
    if (r < 0) buffer[n++] = '-';
    while (count != 0) buffer[n++] = digits[--count];
    buffer[n] = 0;
    return std::string_view(buffer.data(), n);
}

// x86 0x51CC40.
void draw_number_51cc40(std::int32_t value, std::int32_t x, std::int32_t y0, std::vector<FrontendListImage>& images,
                        const FrontendRankingServices& services) {
    using namespace VLR_UNITY_ID;
    // Limits the value to what five digits can show. Negative values are drawn as 00, since at
    // least two places are used: 7 becomes 07.
    const u32 v = static_cast<u32>(std::clamp(value, 0, 99999));
    const bool large = v < 1000;
    const int places = v < 100 ? 2 : v < 1000 ? 3 : v < 10000 ? 4 : 5;
    const std::array<Digit, 10>& digits = large ? LargeDigits : SmallDigits;
    // Numbers from 1000 up use the small digits, set four units lower than the large ones.
    const i32 y = large ? y0 : y0 + 4;
    u32 divisor = 1;
    for (int i = 1; i < places; ++i) divisor *= 10;
    // Walks from the highest place to the ones, then 1 / 10 gives 0 and ends the loop. For 1234
    // the divisor starts at 1000 and the small digits land at x, x + 5, x + 14 and x + 23.
    for (; divisor != 0; divisor /= 10) {
        const Digit& d = digits[(v / divisor) % 10];
        images.push_back(frontend_list_image_42d280(d.image, x, y));
        log(services, kImage, nullptr,
            {d.image, static_cast<u32>(x), static_cast<u32>(y), 0, record_words::bits(10.0f), 0xFFFFFFFF});
        x += d.advance;
    }
}

// x86 0x51E140.
void list_add_51e140(driving::Bytes list, const EntryWords& entry_words, FrontendRankingServices& services) {
    using namespace VLR_UNITY_ID;
    list.require(list::kSize);
    const Bytes globals = services.globals;
    // Only a zero low byte in word 9 is supported. The title flag stored from the same byte
    // further down is therefore 0, so adding a row switches the globals' title flag off.
    if ((entry_words[9] & 0xFF) != 0) fault(kAddEntry);
    const i32 count = list.i32(list::kCount);
    // The new row goes to the slot after the counted ones in bank A, while the display reads its
    // rows from bank B.
    const Bytes r = rec(list, list::kBankA, count);
    const i32 kind = entry_words[0];
    r.puti(row::kKind, kind);
    r.puti(row::kHighlight, 0);
    put8(r, row::kVariant, get8(globals, g::kVariant));
    put16(r, 57, 0);
    put8(r, 59, 0);
    put8(globals, g::kTitle, static_cast<u8>(entry_words[9]));

    // Ranking mode 0 skips the fetch, so its texts and cells are made from whatever the list's
    // entry already holds.
    if (ranking_mode(owner_word_get(services.owner)) != 0) fetch_51d0f0(list, entry_words, services);
    const Bytes e = list.sub(list::kEntry, list::kEntrySize);

    row_text(r.sub(row::kTextB, text_widget::kSize), name_of(e.data + entry::kName));

    // Both texts pass through the globals' scratch buffer, as in the game.
    std::array<char, 64> time{};
    // This text is set into its widget before the score is formatted, because both use the same
    // scratch bytes.
    row_text(r.sub(row::kTextC, text_widget::kSize), scratch_text(globals, time_text(e.i32(entry::kTime), time)));
    std::array<char, 16> score{};
    row_text(r.sub(row::kTextA, text_widget::kSize), scratch_text(globals, score_text(e.u32(entry::kScore), score)));

    r.puti(row::kIndex, count);
    std::memset(r.sub(4, 44).data, 0, 44);
    r.put32(row::kMoving, 0);
    // Cleared for each row and raised again for kinds 0, 3, 5, 6 and 7, so the row added last
    // decides whether the title may show.
    put8(list, list::kTitleVisible, 0);

    // The cells' frames, in the game's order of lookups.
    const auto frame = [&](std::size_t cell_index, i32 value) { r.puti(row::kFrames + 4 * cell_index, value); };
    switch (kind) {
    case 0:
    case 3:
    case 5:
    case 6:
    case 7:
        // Kind 6 adds 94 to a position counted from 0. The display undoes this when it draws the
        // rank, so the kinds listed here have to match those it numbers.
        frame(0, cell(6, entry_words[1], services));
        put8(list, list::kTitleVisible, 1);
        break;
    case 1:
    case 4: frame(0, cell(7, entry_words[1], services)); break;
    case 2: frame(0, cell(0, entry_words[1], services)); break;
    default: break;
    }
    // For the other kinds, cell 1 gets no frame from this step.
    if (kind == 2) frame(1, cell(11, s16(entry_words[7]), services));
    frame(2, cell(1, get8(e, entry::kFlag0), services));
    frame(3, cell(2, get8(e, entry::kCar), services));
    frame(4, cell(3, get8(e, entry::kFlag1), services));
    frame(5, cell(4, get8(e, entry::kClass), services));
    frame(6, cell(5, entry_words[6], services));
    switch (kind) {
    case 1:
    case 4:
    case 6:
        // With the variant flag the extra byte is not looked up and the cell gets the fixed frame
        // 35.
        frame(7, get8(r, row::kVariant) == 0 ? cell(9, get8(e, entry::kExtra), services) : cell(8, 0, services));
        break;
    case 7: frame(7, cell(0, s16(entry_words[7]), services)); break;
    default: frame(7, 92); break;
    }

    // Rows are 36 apart: the first stands at -100, the fourth at 8. Position and target get the
    // same point and the velocity is zero, so the row starts at rest.
    const float y = static_cast<float>(36 * count - 100);
    for (const std::size_t at : {row::kPosition, row::kTarget}) {
        r.putf(at, 99.0f);
        r.putf(at + 4, y);
        r.putf(at + 8, 0.0f);
    }
    for (std::size_t i = 0; i < 3; ++i) r.putf(row::kVelocity + 4 * i, 0.0f);
    r.put32(row::kMoving, 1);
    // Counted last, so a row whose building ends in a fault is not part of the list.
    list.puti(list::kCount, wrap_add(count, 1));
}

bool frontend_rankings_list_add_51e140(driving::Bytes list, const EntryWords& entry_words,
                                       FrontendRankingServices& services) {
    list_add_51e140(list, entry_words, services);
    return true;
}

// x86 0x51EDC0.
bool frontend_rankings_list_display_51edc0(driving::Bytes list, FrontendRankings& state,
                                           FrontendRankingServices& services) {
    using namespace VLR_UNITY_ID;
    using driving::X87;
    list.require(list::kSize);
    FrontendRankingsOutput& out = frontend_rankings_output(state);
    const Bytes globals = services.globals;

    // The list clock: the frame step at 1/60.2 per unit, in single steps.
    const float previous = list.f32(list::kClockLast);
    // The product is made in extended precision and narrowed once. services.step acts as a running
    // total here: the list's step is the difference between this product and the last one, so
    // going from 601 to 602 gives about 0.0166.
    const float last = static_cast<float>(X87(services.step) * X87(0.016611294820904732));
    list.putf(list::kClockPrevious, previous);
    list.putf(list::kClockLast, last);
    list.putf(list::kStep, static_cast<float>(X87(last) - X87(previous)));

    // The title needs both flags: the one in the globals and the one the last added row left in
    // the list.
    if (get8(globals, g::kTitle) != 0 && get8(list, list::kTitleVisible) != 0) {
        const Bytes title = list.sub(list::kTitle, text_widget::kSize);
        title.putf(text_widget::kX, 280.0f);
        title.putf(text_widget::kY, 98.0f);
        log(services, kTextDisplay, title.data);
        if (services.fonts == nullptr || !frontend_text_display_48f3c0(title, services.fonts, out.lines, out.glyphs))
            fault(kTextDisplay);
    }

    const u32 mode = ranking_mode(owner_word_get(services.owner));
    // Ranking mode 4 shows the time instead of the score, except in book mode 2.
    const bool show_score = mode != 4 || get8(globals, g::kBookMode) == 2;
    const i32 count = list.i32(list::kCount);
    // Counts visible rows, while i counts records. With records 0 and 2 visible, record 2 is drawn
    // as the second row at y 160, without a gap, and still uses its own ticker 2.
    i32 t = 0;
    for (i32 i = 0; i < count; ++i) {
        const Bytes r = rec(list, list::kBankB, i);
        if (r.u32(row::kVisible) == 0) continue;
        const float y = static_cast<float>(X87(36 * t) + X87(124.0));
        // The name and its ticker take the whole-number y; the time and score keep the float.
        const i32 y_word = record_words::trunc_i32(y);
        const Bytes name = r.sub(row::kTextB, text_widget::kSize);
        const Bytes time = r.sub(row::kTextC, text_widget::kSize);
        const Bytes score = r.sub(row::kTextA, text_widget::kSize);
        name.putf(text_widget::kX, 316.0f);
        name.putf(text_widget::kY, static_cast<float>(y_word));
        for (const Bytes& w : {time, score}) {
            w.putf(text_widget::kX, 484.0f);
            w.putf(text_widget::kY, y);
        }

        // The name's ticker.
        if (services.fonts == nullptr) fault(kNoFonts);
        const FrontendFont& font = services.fonts->fonts[kFont];
        const Bytes ticker = list.sub(list::kTickers + list::kTickerSize * static_cast<std::size_t>(i), list::kTickerSize);
        // The name's widget only supplies the text; the ticker is what draws it.
        const std::string_view text = frontend_text_value_48eec0(name);
        const FrontendTextStyle style{1.0f, 1.0f, kWhite, 4, 256, 0, 640};
        ticker.puti(scroll_text::kTextWidth, frontend_text_width_42c480(font, style, text, 0.3f));
        ticker.put32(scroll_text::kLength, static_cast<u32>(text.size()));
        const Bytes chars = ticker.sub(scroll_text::kText, scroll_text::kTextBytes);
        std::memset(chars.data, 0, chars.size);
        std::memcpy(chars.data, text.data(), std::min<std::size_t>(text.size(), scroll_text::kTextBytes));
        // Ends the text even when it fills the ticker's buffer completely.
        chars.data[scroll_text::kTextBytes - 1] = 0;
        ticker.put32(scroll_text::kX, 316);
        ticker.puti(scroll_text::kY, y_word);
        log(services, kTickerDraw, ticker.data, {kFont, 316, static_cast<u32>(y_word)});
        if (!frontend_scroll_text_draw_4edb90(ticker, &font, out.glyphs)) fault(kTickerDraw);

        const i32 kind = r.i32(row::kKind);
        // Kind 3 shows neither time nor score, but its rank is still numbered.
        bool number = kind == 3;
        if (kind != 3) {
            const Bytes shown = show_score ? score : time;
            log(services, kTextDisplay, shown.data);
            if (!frontend_text_display_48f3c0(shown, services.fonts, out.lines, out.glyphs)) fault(kTextDisplay);
            number = kind == 0 || kind == 5 || kind == 6 || kind == 7;
        }
        const i32 rank = r.i32(row::kFrames);
        // The stored frame is the position plus 94, so frame 114 is position 20 and is drawn as
        // 21. Digit images start there; ranks 1 to 20 get none from this step.
        if (number && rank >= 114) {
            // The number sits eight units below the row's own y and uses the same visible-row
            // count.
            const i32 y0 = record_words::trunc_i32(static_cast<float>(X87(36 * t) + X87(132.0)));
            draw_number_51cc40(std::min(rank - 93, 99999), 248, y0, out.images, services);
        }
        ++t;
    }
    return true;
}

}  // namespace velora::platform::rankings
