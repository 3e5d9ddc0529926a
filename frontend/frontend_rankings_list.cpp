// The ranking list widget: the game's 159,396-byte list object (routines
// 0x51C050 to 0x51F460) with its two banks of fifteen rows, the list frame
// with its page arrows, the title and the name tickers. Every sprite request
// goes through the shared `call`, so it is logged and checked; every field
// through the list's byte view.
#include <algorithm>
#include <bit>
#include <string>
#include <utility>

#include "bridge/x87.h"
#include "frontend/font_pack.h"
#include "frontend/frontend_rankings_shared.h"
#include "frontend/frontend_scroll_text.h"
#include "frontend/frontend_text.h"
#include "frontend/frontend_ui_resources.h"
#include "runtime/frontend_records.h"

namespace velora::platform::rankings {
namespace {

using driving::Bytes;
using driving::X87;
using u32 = std::uint32_t;
namespace VLR_UNITY_ID {

// Runs a scrolling ranking list kept as raw bytes, with two banks of row records. Construct builds
// the sprites and text widgets and then calls reset, which sets the kind and empties the list.
// Fill copies bank A onto bank B and lays out the visible page; tick, scroll and the drawing work
// on bank B alone. Tick then redraws the visible rows, moves all counted rows and pushes their
// positions into the sprite matrices. Filter advances the phase byte and may refill, and release
// has to come before a reset, because reset clears the row count that release loops over.
constexpr u32 kFrameTableGuest = 0x5E70F8;
constexpr u32 kPlateScene = 0x440023;
constexpr u32 kFrameScene5 = 0x440029;  // list kind 1 and the five-row arrows
constexpr u32 kFrameScene6 = 0x44002D;  // the other kinds and the six-row arrows
constexpr u32 kTitleText = 835;
constexpr u32 kTitleColour = 0xFF3F474A;
constexpr u32 kFont = 9;
constexpr u32 kTitleMode = 11;

// The codes handed to fault are game routine addresses, such as 0x48E590 for the widget
// constructor and 0x51DB70 for the row step, so a fault names the step that failed.
constexpr u32 kFaultNoFonts = 0x42CA60;
constexpr u32 kFaultWidget = 0x48E590;
constexpr u32 kFaultTicker = 0x4EDAF0;
constexpr u32 kFaultNoText = 0x465EB0;
constexpr u32 kFaultTitle = 0x48F280;
constexpr u32 kFaultCell = 0x51DB70;
constexpr u32 kFaultMatrix = 0x4287B0;
constexpr u32 kFaultFilter = 0x51F480;

constexpr float kRowX = 99.0f;
constexpr float kRowPitch = 36.0f;
// Subtracted, not added: row 0 lies at y -100, row 4 at 44 and row 5 at 80.
constexpr float kRowTop = 100.0f;

u32 bits(float f) { return std::bit_cast<u32>(f); }
constexpr u32 kOne = 0x3F800000u;  // 1.0f

Bytes resource(Bytes record, std::size_t offset) { return record.sub(offset, ui_resource::kSize); }
Bytes frame_resource(Bytes list) { return list.sub(list::kFrame, ui_resource::kSize); }
Bytes ticker(Bytes list, std::size_t i) { return list.sub(list::kTickers + list::kTickerSize * i, list::kTickerSize); }

std::int32_t count_of(Bytes list) { return list.i32(list::kCount); }
bool six_rows(Bytes list) { return get8(list, list::kSixRows) != 0; }
std::int32_t page_rows(Bytes list) { return six_rows(list) ? 6 : 5; }

// The row plate's y for a row index: 36 i - 100 in single precision.
float row_y(X87 index) { return (index * X87(kRowPitch) - X87(kRowTop)).stored(); }

void reset_drawn(FrontendRankingServices& services, Bytes record, const std::array<u32, 9>& order) {
    for (u32 offset : order) call(services, resource(record, offset), ui_routine::kReset);
}

// Position and target (x, y, 0), velocity 0, moving.
void place_row(Bytes record, float y) {
    // Position and target get the same values and the velocity is 0, so the next move_row finds
    // the row arrived and clears the moving flag. Rows placed this way jump to their place; they
    // do not slide.
    for (std::size_t at : {row::kPosition, row::kTarget}) {
        record.putf(at, kRowX);
        record.putf(at + 4, y);
        record.putf(at + 8, 0.0f);
    }
    for (std::size_t k = 0; k < 3; ++k) record.putf(row::kVelocity + 4 * k, 0.0f);
    record.put32(row::kMoving, 1);
}

void ui_construct(FrontendRankingServices& services, Bytes res) { call(services, res, ui_routine::kConstruct); }

void widget_construct(FrontendRankingServices& services, Bytes widget) {
    if (services.last_action == nullptr || !title_widget_construct_48e590(widget, *services.last_action))
        fault(kFaultWidget);
}

// Text 835 with its one "%d" filled by its own number and "%%" shown as
// '%'; anything else after a '%' is refused.
std::string title_text(const char* text) {
    std::string out;
    bool number_used = false;
    for (const char* p = text; *p != 0; ++p) {
        if (*p != '%') {
            out.push_back(*p);
            continue;
        }
        // For a '%' at the very end this reads the terminating zero, which matches neither case
        // and faults, so the scan never runs past the string.
        const char next = p[1];
        if (next == '%') {
            out.push_back('%');
        } else if (next == 'd' && !number_used) {
            // A second "%d" faults, as there is only one number to give. "No. %d, 5%%" becomes
            // "No. 835, 5%".
            number_used = true;
            out += std::to_string(kTitleText);
        } else {
            fault(kFaultTitle);
        }
        // Skips the character after the '%', which has just been handled.
        ++p;
    }
    return out;
}

// One cell of the tick: the frame-table entry of the record's index at
// `index_at` started on `res` in `group`.
void cell(FrontendRankingServices& services, Bytes record, std::size_t index_at, std::size_t res, u32 group,
          bool commit, float y) {
    // The index is read unsigned, so a negative stored value becomes a large one and faults here
    // too, before it can index the 150-entry table.
    const u32 v = record.u32(index_at);
    if (v > 149) fault(kFaultCell);
    const FrameEntry& e = Frames5e70f8[v];
    const std::array<u32, 11> words = {e.scene, e.first, e.last, group, 0, bits(kRowX), bits(y), kOne, kOne, kOne, 0};
    u32 out = 0;
    call(services, resource(record, res), ui_routine::kConfigure, words.data(), words.size(), out);
    // Without commit the sprite is configured but not started; the tick uses this for rank images
    // from table index 114 up.
    if (commit) call(services, resource(record, res), ui_routine::kCommit);
}

bool kind_in(std::int32_t kind, std::initializer_list<std::int32_t> kinds) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// Row movement (x86 0x51DB70), in the game's single-precision x87 steps.
void move_row(Bytes record) {
    if (record.u32(row::kMoving) == 0) return;
    const X87 step(record.f32(row::kStep));
    float p[3];
    for (std::size_t k = 0; k < 3; ++k) {
        const X87 d = step * X87(record.f32(row::kVelocity + 4 * k));
        // Each coordinate advances by step times velocity and is rounded to single precision when
        // stored; the arrival test then uses that rounded value.
        p[k] = (X87(record.f32(row::kPosition + 4 * k)) + d).stored();
        record.putf(row::kPosition + 4 * k, p[k]);
    }
    // The test follows the direction of travel, so overshooting counts as arrival: with velocity
    // -2, target -64 and position -65, the row has arrived. A velocity of 0 counts as arrived
    // wherever the target is.
    auto arrived = [&](std::size_t k) {
        const float v = record.f32(row::kVelocity + 4 * k), target = record.f32(row::kTarget + 4 * k);
        return v == 0.0f || (v < 0.0f && p[k] <= target) || (v > 0.0f && p[k] >= target);
    };
    // Only x and y decide the arrival, but all three coordinates snap to the target. They are
    // copied as raw bits, so the row ends on exactly the stored value.
    if (arrived(0) && arrived(1)) {
        for (std::size_t k = 0; k < 3; ++k) record.put32(row::kPosition + 4 * k, record.u32(row::kTarget + 4 * k));
        record.put32(row::kMoving, 0);
    }
}

// The row's position as the translation of each drawn sprite's matrix.
void push_matrices(FrontendRankingServices& services, Bytes record) {
    const float x = record.f32(row::kPosition), y = record.f32(row::kPosition + 4), z = record.f32(row::kPosition + 8);
    // The translation sits in the last four elements, after three identity rows.
    const std::array<float, 16> matrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
    for (u32 offset : Drawn) {
        const Bytes res = resource(record, offset);
        const std::int32_t slot = res.i32(ui_resource::kHandle);
        // A negative handle means that nothing is drawn in this resource, so there is no matrix to
        // set.
        if (slot < 0) continue;
        log(services, kFaultMatrix, res.data, {static_cast<u32>(slot), bits(x), bits(y), bits(z)});
        if (services.ui == nullptr || services.ui->sprites == nullptr ||
            !services.ui->sprites->set_matrix(static_cast<u32>(slot), matrix))
            fault(kFaultMatrix);
    }
}

// The ranges below cover indices 0 to 149 without a gap; an index left out would keep an all-zero
// entry. In a single range each entry is one still frame counted from the range's start, so index
// 40 is scene 0x440026, frame 2.
constexpr std::array<FrameEntry, 150> make_frames() {
    std::array<FrameEntry, 150> t{};
    auto single = [&](u32 from, u32 to, u32 scene) {
        for (u32 e = from; e <= to; ++e) t[e] = {scene, e - from, e - from};
    };
    // An animated group: in, held, highlighted, (pressed,) out.
    t[0] = {kPlateScene, 0, 10};
    t[1] = {kPlateScene, 10, 10};
    t[2] = {kPlateScene, 11, 11};
    t[3] = {kPlateScene, 10, 0};
    single(4, 35, 0x44002E);
    single(36, 37, 0x440025);
    single(38, 63, 0x440026);
    single(64, 66, 0x440027);
    single(67, 81, 0x440028);
    // Two groups of five for the list frame, one per scene. Entries base + 1 to base + 3 are
    // frames 10, 11 and 12, the same frames that the tick computes from the arrow state.
    for (u32 base : {82u, 87u}) {
        const u32 scene = base == 82 ? kFrameScene5 : kFrameScene6;
        t[base] = {scene, 0, 10};
        t[base + 1] = {scene, 10, 10};
        t[base + 2] = {scene, 11, 11};
        t[base + 3] = {scene, 12, 12};
        t[base + 4] = {scene, 10, 0};
    }
    single(92, 93, 0x44002F);
    single(94, 113, 0x440030);
    single(114, 119, 0x440046);
    single(120, 149, 0x440085);
    return t;
}

}  // namespace VLR_UNITY_ID
}  // namespace

// Native copy of the game's frame table at 0x5E70F8.
const std::array<FrameEntry, 150> Frames5e70f8 = VLR_UNITY_ID::make_frames();

// Finds a row record by bank and index. An index above 14 faults with a code that depends on the
// bank. The offset is formed in signed 64 bits, so one that falls before the list is reported
// instead of wrapping into a huge unsigned offset.
Bytes rec(Bytes list, std::size_t bank, std::int32_t index) {
    if (index > 14) fault(bank == list::kBankA ? 0x51E140 : 0x51F280);
    const std::int64_t at = static_cast<std::int64_t>(bank) + std::int64_t{row::kSize} * index;
    if (at < 0) Bytes::out_of_view(static_cast<std::size_t>(at), row::kSize, list.size);
    return list.sub(static_cast<std::size_t>(at), row::kSize);
}

// x86 0x51E080
bool frontend_rankings_list_construct_51e080(Bytes list, FrontendRankingServices& services) {
    using namespace VLR_UNITY_ID;
    list.require(list::kSize);
    for (std::size_t bank : {list::kBankA, list::kBankB})
        for (std::int32_t i = 0; i < 15; ++i) record_construct_51c050(rec(list, bank, i), services);
    ui_construct(services, frame_resource(list));
    widget_construct(services, list.sub(list::kTitle, text_widget::kSize));
    // Runs last because reset writes into the title widget and the rows built above. Kind 3 is one
    // of the kinds for which reset starts no frame sprite, and the call needs services.fonts to be
    // set.
    return frontend_rankings_list_reset_51c440(list, 3, true, services);
}

// x86 0x51C050
bool record_construct_51c050(Bytes record, FrontendRankingServices& services) {
    using namespace VLR_UNITY_ID;
    record.require(row::kSize);
    for (std::size_t w : {row::kTextA, row::kTextB, row::kTextC})
        widget_construct(services, record.sub(w, text_widget::kSize));
    for (std::size_t k = 0; k < 10; ++k) ui_construct(services, resource(record, row::kPlate + ui_resource::kSize * k));
    // Clears a byte at 96, a byte at 100 and two bytes at 98. Bytes 97 and 101 to 103 are padding,
    // which the fill also leaves alone.
    put8(record, 96, 0);
    put8(record, 100, 0);
    put16(record, 98, 0);
    return true;
}

// x86 0x51C440
bool frontend_rankings_list_reset_51c440(Bytes list, std::int32_t kind, bool construct,
                                         FrontendRankingServices& services) {
    using namespace VLR_UNITY_ID;
    // Checked first because the font's address is taken from the pack on the next line.
    if (services.fonts == nullptr) fault(kFaultNoFonts);
    const FrontendFont* font = &services.fonts->fonts[kFont];
    // Covers all fifteen rows of both banks and not just the counted ones, since the count is set
    // to 0 further down.
    for (std::int32_t i = 0; i < 15; ++i) {
        rec(list, list::kBankA, i).puti(row::kHighlight, 0);
        rec(list, list::kBankB, i).puti(row::kHighlight, 0);
        if (!frontend_scroll_text_init_4edaf0(ticker(list, static_cast<std::size_t>(i)), font, "", 0, 0, 144,
                                              0xFFFFFFFFu))
            fault(kFaultTicker);
    }
    list.put32(list::kFrameTable, kFrameTableGuest);
    const u32 k = static_cast<u32>(kind);
    // Stores the kind one byte at a time, lowest first: kind 6 becomes 6, 0, 0, 0.
    for (std::size_t b = 0; b < 4; ++b) put8(list, list::kKindCopy + b, static_cast<std::uint8_t>(k >> (8 * b)));
    list.puti(list::kKind, kind);
    // A 16-bit write, so it clears the byte after kPlain as well.
    put16(list, list::kPlain, 0);
    put8(list, list::kArrows, 0);
    list.puti(list::kCount, 0);
    list.put32(list::kZero, 0);
    for (std::size_t at = list::kClockPrevious; at <= list::kTitleVisible; ++at) put8(list, at, 0);

    const Bytes title = list.sub(list::kTitle, text_widget::kSize);
    frontend_text_init_48e640(title);
    const char* text = services.texts != nullptr ? services.texts->get(kTitleText) : nullptr;
    // A missing text table and a missing text 835 both end here.
    if (text == nullptr) fault(kFaultNoText);
    if (!frontend_text_set_48f280(title, title_text(text), kFont, kTitleColour)) fault(kFaultTitle);
    title.put32(text_widget::kMode, kTitleMode);

    auto start_frame = [&](u32 scene) {
        configure_commit(services, frame_resource(list), {scene, 0, 10, 8, 3, 0, 0, kOne, kOne, kOne, 0});
    };
    // Kind 1 gets the five-row frame, kind 4 and the kinds not listed the six-row frame scene, and
    // kinds 3, 5 and 6 start no frame. The six-row flag is separate from the scene and is set only
    // for kinds 4 and 6, after the general clearing above.
    switch (kind) {
    case 1:
        list.puti(list::kScene, 5);
        start_frame(kFrameScene5);
        break;
    case 3:
    case 5:
        break;
    case 6:
        put8(list, list::kSixRows, 1);
        break;
    case 4:
        put8(list, list::kSixRows, 1);
        [[fallthrough]];
    default:
        list.puti(list::kScene, 6);
        start_frame(kFrameScene6);
        break;
    }
    if (kind == 0) put8(list, list::kPlain, 1);
    // The first reset, from construct, marks the list as constructed; a later one sets kPlain
    // instead. Kind 0 sets kPlain in both cases.
    if (construct)
        put8(list, list::kConstructed, 1);
    else
        put8(list, list::kPlain, 1);
    return true;
}

// x86 0x51F280
bool frontend_rankings_list_fill_51f280(Bytes list, std::int8_t phase, std::int8_t top, bool limit,
                                        FrontendRankingServices& services) {
    using namespace VLR_UNITY_ID;
    const std::int32_t rows = page_rows(list);
    const std::int32_t count = count_of(list);
    // Must come before the copy: the copy overwrites bank B's sprite resources, handles included,
    // and sprites still held there could no longer be reset.
    for (std::int32_t i = 0; i < count; ++i) reset_drawn(services, rec(list, list::kBankB, i), Drawn);
    // In phases 4, 5 and 6 the copy is skipped and bank B keeps its rows; they are only placed and
    // shown again.
    if (kind_in(phase, {0, 1, 2, 3, 7, 8, 9, 10})) {
        // Bank A onto bank B, all but the record's padding and, in each text
        // widget, its vtable word and padding.
        static constexpr std::array<std::pair<std::size_t, std::size_t>, 11> kKeep = [] {
            std::array<std::pair<std::size_t, std::size_t>, 11> k{};
            // Each pair is the offset and length of a gap to leave untouched. The pairs must stay
            // in ascending order, because the copy below walks the record once from front to back.
            k[0] = {97, 1};
            k[1] = {101, 3};
            std::size_t n = 2;
            for (std::size_t w : {row::kTextA, row::kTextB, row::kTextC}) {
                k[n++] = {w, 4};
                k[n++] = {w + 1102, 2};
                k[n++] = {w + 1137, 3};
            }
            return k;
        }();
        for (std::int32_t i = 0; i < count; ++i) {
            const Bytes a = rec(list, list::kBankA, i), b = rec(list, list::kBankB, i);
            std::size_t at = 0;
            for (const auto& [keep, length] : kKeep) {
                // Copies up to the next gap and then steps over it: bytes 0 to 96, skip 97, bytes
                // 98 to 100, skip 101 to 103, and so on. The copy after the loop takes the tail.
                std::copy(a.data + at, a.data + keep, b.data + at);
                at = keep + length;
            }
            std::copy(a.data + at, a.data + row::kSize, b.data + at);
        }
    }
    for (std::int32_t i = 0; i < count; ++i) {
        const Bytes r = rec(list, list::kBankB, i);
        r.put32(row::kVisible, 0);
        // The stored position is relative to the page: row 7 with top 5 gives 252 - 100 - 180 =
        // -28, the same y as row 2 with top 0.
        const float y = (X87(static_cast<u32>(i)) * X87(kRowPitch) - X87(kRowTop) - X87(top) * X87(kRowPitch)).stored();
        place_row(r, y);
    }
    // Without limit a full page is shown even when fewer rows are counted. The last row, top + n -
    // 1, must not pass 14 or rec faults, so a full six-row page allows a top of 9 at most.
    std::int32_t n = rows;
    if (limit) n = std::min(rows, count);
    for (std::int32_t i = top; i < top + n; ++i) {
        const Bytes r = rec(list, list::kBankB, i);
        r.put32(row::kVisible, 1);
        // This y uses the absolute index, without top. The page offset lives in the row's
        // position, which tick sends to the sprites as their matrix.
        const float y = row_y(X87(i));
        configure_commit(services, resource(r, row::kPlate),
                         {kPlateScene, 0, 10, 4, 3, bits(kRowX), bits(y), kOne, kOne, kOne, 0});
        // Resets the row's other sprites, so a newly filled row begins with its plate alone; the
        // next tick configures the rest.
        for (u32 offset : {4236u, 3916u, 4076u, 4396u, 4556u, 4716u, 4876u, 5036u})
            call(services, resource(r, offset), ui_routine::kReset);
        r.put32(row::kVisible, 1);
    }
    return true;
}

// x86 0x51EC80 (rows: 0x51DB70)
bool frontend_rankings_list_tick_51ec80(Bytes list, FrontendRankingServices& services) {
    using namespace VLR_UNITY_ID;
    const std::int32_t count = count_of(list);
    const u32 step = list.u32(list::kStep);
    for (std::int32_t i = 0; i < count; ++i) {
        const Bytes r = rec(list, list::kBankB, i);
        // move_row sees only the record, so the list's time step is copied into each row first.
        r.put32(row::kStep, step);
        const std::int32_t kind = r.i32(row::kKind);
        const std::int32_t rank = r.i32(row::kFrames);
        const bool rank_image = kind_in(kind, {0, 3, 5, 6, 7});
        const bool short_row = kind == 3 || kind == 5;
        call(services, resource(r, row::kPlate), ui_routine::kTick);
        // Rank images from index 114 up are not ticked, in line with the commit test below, which
        // leaves them uncommitted.
        if (rank_image && rank <= 113) call(services, resource(r, 3916), ui_routine::kTick);
        call(services, resource(r, 4076), ui_routine::kTick);
        call(services, resource(r, 4396), ui_routine::kTick);
        if (!short_row)
            for (u32 offset : {4236u, 4556u, 4716u, 4876u, 5036u}) call(services, resource(r, offset), ui_routine::kTick);

        // Hidden rows skip the redraw but are still ticked and moved, so their stored positions
        // stay current.
        if (r.u32(row::kVisible) != 0) {
            reset_drawn(services, r, Drawn);
            // Frame 11 is the highlighted plate and 10 the plain one.
            const u32 h = r.i32(row::kHighlight) != 0 ? 11 : 10;
            const float y = row_y(X87(r.i32(row::kIndex)));
            configure_commit(services, resource(r, row::kPlate),
                             {kPlateScene, h, h, 4, 0, bits(kRowX), bits(y), kOne, kOne, kOne, 0});
            // For a kind with a rank image, index 113 is committed and 120 is only configured; the
            // other kinds commit whatever the index is.
            cell(services, r, 64, 3916, 8, !rank_image || rank < 114, y);
            bool more = true;
            if (kind == 2) {
                cell(services, r, 68, 4076, 8, true, y);
                cell(services, r, 76, 4396, 8, true, y);
            } else {
                cell(services, r, 76, 4396, 8, true, y);
                // Kinds 3 and 5 stop after the cells at 3916 and 4396. Kind 2 has one cell more
                // than the others, at 4076, and goes on to the remaining ones.
                more = !short_row;
            }
            if (more) {
                cell(services, r, 72, 4236, 8, true, y);
                cell(services, r, 80, 4556, 9, true, y);
                cell(services, r, 84, 4716, 9, true, y);
                if (kind != 4) cell(services, r, 88, 4876, 9, true, y);
                if (kind_in(kind, {4, 0, 1, 2, 6, 7})) cell(services, r, 92, 5036, 9, true, y);
            }
        }
        // The move comes after the configuring and before the matrices, so handles obtained in
        // this tick get this tick's position.
        move_row(r);
        push_matrices(services, r);
    }
    const Bytes frame = frame_resource(list);
    // A list without a frame sprite, as after a reset to kind 3, 5 or 6, has nothing left to draw,
    // and this counts as success.
    if (frame.i32(ui_resource::kHandle) == -1) return true;
    call(services, frame, ui_routine::kReset);
    const std::uint8_t arrows = get8(list, list::kArrows);
    // The frame has already been reset here, so an arrow state of 3 or more leaves it undrawn.
    if (arrows >= 3) return true;
    const u32 scene = six_rows(list) ? kFrameScene6 : kFrameScene5;
    // Arrow state 0 shows frame 10, 1 (lower arrow) frame 11 and 2 (upper arrow) frame 12.
    configure_commit(services, frame, {scene, arrows + 10u, arrows + 10u, 8, 0, 0, 0, kOne, kOne, kOne, 0});
    return true;
}

// Shifts all counted rows at once and recomputes which are visible. The pages argument multiplies
// the row pitch, not the page height: 5 moves the rows by 180, which is one page of five rows.
// down adds to y, otherwise the shift is subtracted.
void list_scroll(Bytes list, std::int32_t first, std::int32_t pages, bool down, FrontendRankingServices& services) {
    using namespace VLR_UNITY_ID;
    const std::int32_t count = count_of(list);
    const std::int32_t rows = page_rows(list);
    for (std::int32_t i = 0; i < count; ++i) {
        const Bytes r = rec(list, list::kBankB, i);
        const X87 y(r.f32(row::kPosition + 4));
        const X87 shift = X87(pages) * X87(kRowPitch);
        place_row(r, (down ? y + shift : y - shift).stored());
        // The window runs from first up to but not including first + rows; the sum is taken in 64
        // bits so that a large first cannot overflow.
        const bool shown = first <= i && static_cast<std::int64_t>(i) < static_cast<std::int64_t>(first) + rows;
        if (shown) {
            r.put32(row::kVisible, 1);
        } else {
            r.put32(row::kVisible, 0);
            // The tick resets sprites only on visible rows, so a row leaving the page has to drop
            // its sprites here.
            reset_drawn(services, r, Drawn);
        }
    }
}

// x86 0x51F460
void list_filter_51f460(Bytes list, std::int8_t top, bool six, bool step, FrontendRankingServices& services) {
    using namespace VLR_UNITY_ID;
    const bool unsupported = get8(services.globals, 47) != 0;
    // Read as signed, so a stored byte of 128 or more counts as a negative phase.
    const auto phase = static_cast<std::int8_t>(get8(list, list::kPhase));
    auto set_phase = [&](std::int32_t p) { put8(list, list::kPhase, static_cast<std::uint8_t>(p)); };
    if (step) {
        // Stepping only changes the phase and never refills. With globals byte 47 clear it ends up
        // cycling 7, 8, 9, 10 and back to 7; with it set, 10 goes to 0, and a step from 0 faults.
        if (phase > 9)
            set_phase(unsupported ? 0 : 7);
        else if (unsupported && phase == 0)
            fault(kFaultFilter);
        else
            set_phase(phase + 1);
        return;
    }
    // With byte 47 set the phases run 0, 3, 4, 5, 6 and back to 0 for six rows, and 0, 3, 0
    // otherwise, without a refill. With it clear the limit is 0, so a phase of 0 or more returns
    // to 0 and refills the list.
    const std::int8_t limit = unsupported ? (six ? 6 : 3) : 0;
    if (phase >= limit) {
        set_phase(0);
        if (!unsupported) frontend_rankings_list_fill_51f280(list, 0, top, false, services);
        return;
    }
    // The limit is 0 in this case, so only a negative phase gets here; it is passed to fill and
    // stays unchanged.
    if (!unsupported) {
        frontend_rankings_list_fill_51f280(list, phase, top, false, services);
        return;
    }
    set_phase(phase == 0 ? 3 : phase + 1);
}

// x86 0x51C600
void list_release_51c600(Bytes list, FrontendRankingServices& services) {
    using namespace VLR_UNITY_ID;
    call(services, frame_resource(list), ui_routine::kReset);
    // Only counted rows are released, in both banks, since each holds its own sprite resources.
    // The count itself stays as it is.
    const std::int32_t count = count_of(list);
    for (std::int32_t i = 0; i < count; ++i) {
        for (std::size_t bank : {list::kBankA, list::kBankB}) {
            const Bytes r = rec(list, bank, i);
            reset_drawn(services, r, ReleaseOrder);
            r.put32(row::kVisible, 0);
        }
    }
}

}  // namespace velora::platform::rankings
