// The race's miles: the tables of the installation's miles file, the miles
// one race earns, the odometer board of mode 34 that counts them up, and
// their commit into the licence's lifetime total.
#include <bit>
#include <cmath>

#include "bridge/bytes.h"
#include "bridge/checked_convert.h"
#include "bridge/x87.h"
#include "race/race_end.h"
#include "race_end/end_modes.h"
#include "race_end/gad_displays.h"
#include "race_end/race_close.h"
#include "race_end/race_end_local.h"
#include "race_end/race_end_routines.h"
#include "race_end/race_end_runner.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {
namespace {

using race_end_local::byte_of;
using race_end_local::request_mode;

using u32 = std::uint32_t;
using i32 = std::int32_t;
using driving::X87;

using race_end_local::kVariant;
using race_end_local::kCarPointer;
// Offset in the player's car work of a frame count, which miles_compute_4ef550 turns into miles
// and then clears.
constexpr u32 kCarFrames = 3704;
constexpr u32 kLifetimeMiles = 0x7C2404;
using race_end_local::kProfileFlags;

// Eight words: miles_init_4ef280 fills entries 6 down to 0 from the file and sets entry 7 to 0.
constexpr u32 kGrades = 0x84B900;
constexpr u32 kPrices = 0x84B920;
constexpr u32 kPriceCount = 207;
// Indexed by the race variant. The load fills entries 1, 2, 7, 8 and 9 and leaves the others as
// they were.
constexpr u32 kBonus = 0x84BC5C;
constexpr u32 kGradesCopy = 0x84BC90;
constexpr u32 kFileData = 0x84BCB0;
constexpr u32 kFileBlock = 0x84BCB4;
constexpr u32 kLoadState = 0x84BCB8;
constexpr u32 kRaceMiles = 0x84BCF4;
// Miles added on top of a race's own. They are part of the computed sum, so the commit clears them
// together with it.
constexpr u32 kExtraMiles = 0x84BCF8;
constexpr u32 kBonusFlag = 0x84BCFC;
// The LAN rating step writes the player's rating change to this same word; variant 4 turns it into
// miles and clears it.
constexpr u32 kMeasure = 0x84BD00;

constexpr u32 kFileName = 0x5CEE0C;
constexpr u32 kSetupName = 0x5CEE04;
constexpr u32 kPricesName = 0x5CEDFC;

constexpr u32 kBoard = 0x67F638;
constexpr u32 kBoardX = 0x67EE40;
constexpr u32 kBoardY = 0x67EE44;
constexpr u32 kDigitStep = 0x67EE48;
constexpr u32 kCounting = 0x836D18;
// Eight signed bytes, units first. A counter takes six steps per digit value, so a 9 ends at 54.
constexpr u32 kDigits = 0x836D1C;
constexpr u32 kBoardBank = 417;
using race_end_local::kNone;

// The sum is plain 32-bit arithmetic, so a negative gain cast to unsigned subtracts.
void add_miles(PcRaceMemory& m, u32 miles) { m.put32(kRaceMiles, m.u32(kRaceMiles) + miles); }

// t(t(x * 0.0001) * factor) truncated: the miles of a race of variant 2.
u32 variant2_miles(i32 x, float factor) {
    // The first product is rounded to single before the second is taken; joining them could change
    // the truncated result. With x = 500000 it is 50, which gives 20 miles at factor 0.4 and 5 at
    // 0.1.
    const float scaled = (X87(x) * X87(0.0001f)).stored();
    return static_cast<u32>(driving::truncate_or((X87(scaled) * X87(factor)).stored()));
}

}  // namespace

// ---- The tables --------------------------------------------------------------------

void miles_init_4ef280(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    m.put32(kLoadState, 1);
    call(race, 0x4F12A0, {kFileName, kFileData, 0, 0});
    call(race, 0x4F1A90, {kSetupName, kFileData});
    for (u32 i = 0; i < kPriceCount; ++i) m.put32(kPrices + 4 * i, 0);
    // Default entries of ten times the index, so index 25 holds 250 unless a record of the file
    // replaces it below.
    for (u32 i = 0; i < kPriceCount; ++i) m.put32(kPrices + 4 * i, 10 * i);
    const u32 setup = call(race, 0x4F1A90, {kSetupName, kFileData});
    const u32 prices = call(race, 0x4F1A90, {kPricesName, kFileData});
    // The records are 8 bytes long, an index and then its value. A later record with the same
    // index wins.
    const u32 count = call(race, 0x4F1210, {prices, kFileData});
    for (u32 k = 0; k < count; ++k) {
        const u32 record = prices + 8 * k;
        const u32 index = m.u32(record);
        // The game writes any index; one outside the table would land past
        // it, so such a record is left out.
        if (index < kPriceCount) m.put32(kPrices + 4 * index, m.u32(record + 4));
    }
    auto word = [&](u32 i) { return m.u32(setup + 4 * i); };
    // The file's order is reversed: word 0 lands in entry 6 and word 6 in entry 0, the same in
    // both copies.
    for (u32 i = 0; i < 7; ++i) {
        const u32 w = word(i);
        m.put32(kGrades + 24 - 4 * i, w);
        m.put32(kGradesCopy + 24 - 4 * i, w);
    }
    m.put32(kGrades + 28, 0);
    m.put32(kGradesCopy + 28, 0);
    // Words 7 to 16 are pairs for variants 1, 2, 7, 9 and 8, in that order. The first of a pair
    // goes to kBonus, the second to the same index counted from 0x84BCC0; words 15 and 16, for
    // instance, go to entry 8 of the two tables.
    m.put32(kBonus + 4 * 1, word(7));
    m.put32(kBonus + 4 * 2, word(9));
    m.put32(kBonus + 4 * 7, word(11));
    m.put32(kBonus + 4 * 8, word(15));
    m.put32(kBonus + 4 * 9, word(13));
    m.put32(0x84BCC4, word(8));
    m.put32(0x84BCC8, word(10));
    m.put32(0x84BCDC, word(12));
    m.put32(0x84BCE0, word(16));
    m.put32(0x84BCE4, word(14));
    // The tables are copied out by now. The block's word is kept in a local for the call, and both
    // file words end at 0 so that nothing here refers to the file any more.
    const u32 block = m.u32(kFileBlock);
    m.put32(kFileData, 0);
    call(race, 0x580C38, {block});
    m.put32(kFileBlock, 0);
    m.put32(kRaceMiles, 0);
    m.put32(kLoadState, 1);
}

void native_race_end_miles_init(NativeRuntimeContext& context) {
    NativeRaceEnd& end = native_race_end(context);
    if (end.miles_loaded) return;
    // Set before the run: a load that fails is not tried again.
    end.miles_loaded = true;
    // A latched race end uses up the one try as well, because the flag is already set.
    if (end.latched()) return;
    run_end(context, [](PcRaceContext& race) { miles_init_4ef280(race); });
}

// ---- One race's miles --------------------------------------------------------------

void miles_compute_4ef550(PcRaceContext& race, u32 k) {
    // Builds the sum in kRaceMiles from zero: the variant's own gain, the bonus or plain rate, the
    // extra miles and the driving time. The board counts up to this word and the commit adds it to
    // the lifetime total, so it has to run before either.
    PcRaceMemory& m = race.memory;
    const u32 car = m.u32(kCarPointer);
    m.put32(kRaceMiles, 0);
    const u32 g = call(race, 0x44FF10, {});
    if (k == 6 && g != 0) {
        const u32 reached = call(race, 0x496510, {});
        const u32 base = call(race, 0x495890, {});
        // The difference is taken as signed, so a result at or below the base entry earns nothing
        // instead of a huge unsigned number.
        const i32 diff = static_cast<i32>(m.u32(kGrades + 4 * reached) - m.u32(kGrades + 4 * base));
        if (diff > 0) add_miles(m, static_cast<u32>(diff));
    } else if (k == 4) {
        const float x = m.f32(kMeasure);
        // Taken once: a second computation would find 0 here and give the minimum of 100.
        m.putf(kMeasure, 0.0f);
        float miles = (X87(50.0f) * X87(x)).stored();
        // At least 100 miles: a measure of 1.5 gives 75 and is raised to 100, while 3.25 gives
        // 162.5 and is cut to 162. A NaN passes this comparison and is turned into 0 by the finite
        // test below.
        if (miles < 100.0f) miles = 100.0f;
        add_miles(m, std::isfinite(miles) ? static_cast<u32>(driving::truncate_or(miles)) : 0);
    }
    // The flag buys the variant's fixed bonus and a better rate, then is used up. For variants 1
    // and 9 an answer of 9000 is worth 9 miles with it and 3 without.
    if (m.u8(kBonusFlag) != 0) {
        add_miles(m, m.u32(kBonus + 4 * k));
        if (k == 1 || k == 9) add_miles(m, static_cast<u32>(static_cast<i32>(call(race, 0x4B99D0, {car})) / 1000));
        if (k == 2) add_miles(m, variant2_miles(static_cast<i32>(call(race, 0x45B820, {})), 0.4f));
        m.put8(kBonusFlag, 0);
    } else {
        if (k == 1 || k == 9) add_miles(m, static_cast<u32>(static_cast<i32>(call(race, 0x4B99D0, {car})) / 3000));
        if (k == 2) add_miles(m, variant2_miles(static_cast<i32>(call(race, 0x45B820, {})), 0.1f));
    }
    add_miles(m, m.u32(kExtraMiles));
    // Five miles for each whole 60 frames. The division comes first, so 3599 frames give 59 * 5 =
    // 295.
    if (call(race, 0x55A930, {}, 0x7F9460) == 0) add_miles(m, m.u32(car + kCarFrames) / 60 * 5);
    // Cleared even when the time was not counted, so these frames cannot reach a later race's sum.
    m.put32(car + kCarFrames, 0);
}

void miles_commit_4ef510(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    m.put8(kProfileFlags, static_cast<std::uint8_t>(m.u8(kProfileFlags) | 2));
    // A single-precision total: past 2^24 small gains are rounded away.
    const float miles = X87(static_cast<double>(m.u32(kRaceMiles))).stored();
    const float total = (X87(m.f32(kLifetimeMiles)) + X87(miles)).stored();
    // With both words cleared, a second commit adds 0, and the extra miles do not enter the next
    // race's sum again.
    m.put32(kRaceMiles, 0);
    m.putf(kLifetimeMiles, total);
    m.put32(kExtraMiles, 0);
}

// ---- Mode 34, the miles board ------------------------------------------------------

void mode34_init_49b470(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    call(race, 0x428600, {});
    call(race, 0x43F900, {240});
    call(race, 0x440A10, {362, 21});
    // Needed before the first control call, which takes its digits from kRaceMiles.
    miles_compute_4ef550(race, m.u32(kVariant));
    const u32 over = call(race, 0x450240, {});
    if (over == 6 || over == 7) {
        race_end_stop_race(race);
        sounds_49a130(race);
        call(race, 0x427700, {kBoardBank});
    }
    m.put32(kDigits, 0);
    m.put32(kDigits + 4, 0);
    m.put32(kBoard, call(race, 0x428320, {0x2B004D, 1, 5}));
    m.put8(kCounting, 0);
}

void mode34_control_49b570(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    u32 miles = m.u32(kRaceMiles);
    // Last call's flag, kept to notice the call on which counting ends.
    const std::uint8_t before = m.u8(kCounting);
    const u32 board = m.u32(kBoard);
    if (call(race, 0x428880, {board}) == 4) {
        m.put8(kCounting, 0);
        // Splits the miles into eight decimal digits and moves all counters at once, one step per
        // call. For 205 the targets are 30, 0 and 12, so the units finish last, after 30 calls.
        // Digits above the eighth are dropped.
        for (u32 j = 0; j < 8; ++j) {
            const i32 digit = static_cast<i32>(miles % 10);
            miles /= 10;
            const auto counter = static_cast<std::int8_t>(m.u8(kDigits + j));
            if (counter < 6 * digit) {
                m.put8(kDigits + j, static_cast<std::uint8_t>(counter + 1));
                m.put8(kCounting, 1);
            }
        }
    }
    // True on the single call where the last counter has arrived. With 0 miles counting never
    // starts, so the sound is not played.
    const bool done = before == 1 && m.u8(kCounting) == 0;
    if (done && call(race, 0x427700, {kBoardBank}) == 0) call(race, 0x424940, {535});
    // Held, without a limit, while the board's sound bank loads.
    if (call(race, 0x427700, {kBoardBank}) != 0) return;
    // Variant 4 waits for 0x43FA90 alone; the others can also leave on either 0x4536F0 query.
    // Leaving before the digits arrive loses no miles, since the commit reads kRaceMiles.
    if (m.u32(kVariant) == 4) {
        if (call(race, 0x43FA90, {}) != 0) request_mode(race, 27);
        return;
    }
    if (call(race, 0x43FA90, {}) == 0 && call(race, 0x4536F0, {4}) == 0 && call(race, 0x4536F0, {8}) == 0) return;
    u32 next = 0;
    switch (call(race, 0x450240, {})) {
    case 2: next = 35; break;
    case 7: next = 27; break;
    case 6: next = 30; break;
    default:
        // Mode 27 follows when 0x46C500 answers nonzero or both low-byte answers after it do;
        // otherwise mode 35.
        if (call(race, 0x46C500, {}) != 0)
            next = 27;
        else if (byte_of(call(race, 0x48B310, {})) == 0)
            next = 35;
        else
            next = byte_of(call(race, 0x48B350, {})) != 0 ? 27 : 35;
        break;
    }
    request_mode(race, next);
}

void mode34_exit_49b7c0(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    call(race, 0x4285A0, {m.u32(kBoard)});
    // miles_digits_497fa0 draws nothing once the handle is kNone.
    m.put32(kBoard, kNone);
    // Left to the exit because the commit zeroes kRaceMiles, which the control routine reads on
    // each call.
    miles_commit_4ef510(race);
}

void miles_digits_497fa0(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    if (m.u32(kBoard) == kNone) return;
    // Positions are taken relative to the point 320, 240.
    const X87 left = X87(m.f32(kBoardX)) - X87(320.0f);
    const X87 step = X87(m.f32(kDigitStep));
    const float y = (X87(m.f32(kBoardY)) - X87(240.0f)).stored();
    for (u32 j = 0; j < 8; ++j) {
        // Digit j stands j steps to the left of the units: with the board at x 420 and a step of
        // 20, the units are at 100 and the hundreds at 60. The counter itself is the sprite's
        // frame.
        const float x = (X87(left.stored()) - X87(static_cast<i32>(j)) * step).stored();
        const auto frame = static_cast<std::int8_t>(m.u8(kDigits + j));
        call(race, 0x429530,
             {0x2B004C, std::bit_cast<u32>(x), std::bit_cast<u32>(y), 5, static_cast<u32>(static_cast<i32>(frame))});
    }
}

}  // namespace velora::platform
