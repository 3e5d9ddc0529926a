/*
 * Builds the racer table of a race from a record that is read through a view of guest addresses.
 * racer_setup_47cf40 checks the view and hands over to a Run, whose execute clears the tables,
 * derives the reference value, fills the racers one by one and applies the record's override list
 * last. Random choices take their numbers from the one seed in the state, so the number and order
 * of draws decide every later value. A read that fails stops the run with an address in
 * stop_address and false, and the state stays partly filled.
 */
#include "race_core/racer_setup.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include "bridge/bytes.h"
#include "bridge/checked_convert.h"
#include "bridge/x87.h"
#include "race/race_core.h"
#include "race_core/race_core_local.h"

namespace velora::platform {

namespace {

using driving::X87;
using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
using i32 = std::int32_t;
namespace VLR_UNITY_ID {

// Limits the table sizes before anything is allocated, since the count comes straight from the
// record.
constexpr u32 kMaxRacers = 16384;
constexpr u32 kDefaultSeed = 42462;
constexpr u32 kPlayerRecordLow = 0x64DFF0;   // player car models 0 to 14
constexpr u32 kPlayerRecordHigh = 0x64E040;  // models 15 and up
using race_core_local::kModelLists;
constexpr u32 kColourSetPairs = 0x5B3C34;
constexpr u32 kColourSets = 0x5B3A80;
constexpr u32 kKeyPairs = 0x5B3C74;
constexpr u32 kSpecialNames = 0x6AF250;
constexpr u32 kDefaultBlock = 0x64DEFC;
constexpr u32 kDefaultLevelPair = 0x64DEF4;
constexpr u32 kDefaultTableA = 0x5B3A30;
constexpr u32 kDefaultTableB = 0x5B3A3C;
// Every r & 7 comes up within the generator's period; a set whose eight
// colours are all 1 would otherwise be drawn from for ever.
constexpr u32 kColourDrawCap = 65536;
// The distance from one override entry to the next; the list has no count and ends at an entry
// whose first word is negative.
constexpr u32 kOverrideBytes = 40;
constexpr std::size_t kNameField = 40;
// 32 bytes from the name at 120 end right before the mission word at 152.
constexpr std::size_t kSpecialName = 32;

constexpr float kPercentPerDraw = 0.0015259022f;  // 100 / 65,535
constexpr float kLevelPerUnit = 0.000015259022f;  // 1 / 65,535
constexpr float kDraws = 65536.0f;
constexpr float kPace = 3612.0f;

// Racer entry offsets.
constexpr std::size_t kPace0 = 0, kSecond = 4, kN = 8, kP = 12, kPr = 16, kM = 20, kQ = 24, kQr = 28;
constexpr std::size_t kLevel = 32, kSpread = 52, kOne56 = 56, kSumWord = 60, kSum = 64, kRatio = 68;
constexpr std::size_t kSpecialFlag = 96, kIndex = 112, kModel = 114, kColour = 115, kKind = 118, kIndex2 = 119;
constexpr std::size_t kName = 120, kMission = 152;

// The byte at `address` from the first range covering it, as the view's
// word reads do; a covering range without bytes does not answer.
bool view_u8(const PcAddressView& view, u32 address, u8& out) {
    for (const PcAddressView::Range& r : view.ranges()) {
        // Compares the offset with the length instead of the address with an end address, which
        // could wrap for a range at the top of the 32-bit space.
        if (address < r.address || u64{address} - r.address >= r.length) continue;
        if (r.bytes == nullptr) return false;
        out = r.bytes[address - r.address];
        return true;
    }
    return false;
}

bool view_f32(const PcAddressView& view, u32 address, float& out) {
    u32 w = 0;
    if (!view.u32(address, w)) return false;
    out = std::bit_cast<float>(w);
    return true;
}

// Marks the points where a value is rounded to single precision. Moving or merging these calls can
// change the last bits of the results.
float to_f32(X87 v) { return v.stored(); }
void put8(driving::Bytes b, std::size_t offset, u8 v) { b.data[offset] = v; }

// A run: every read goes through `view`; a failed step names its address.
class Run {
public:
    // Dereferences the view pointer at once, so the entry point has to rule out null before it
    // builds a Run.
    Run(RacerSetupState& state, RacerSetupServices& services)
        : s_(state), sv_(services), view_(*services.records) {}

    // Returns false so that a failing step can record its address and leave in one statement.
    bool stop(u32 address) {
        sv_.stop_address = address;
        return false;
    }
    bool word(u32 address, u32& out) const { return view_.u32(address, out); }
    bool fword(u32 address, float& out) const { return view_f32(view_, address, out); }
    u32 draw() { return racer_draw(s_.seed); }
    // The result points into the racers vector and is valid only until the table is resized;
    // execute therefore sizes it before the first racer is filled.
    driving::Bytes racer(u32 j) {
        return driving::Bytes(s_.racers.data() + u64{j} * RacerSetupState::kRacerBytes, RacerSetupState::kRacerBytes);
    }

    bool execute(u32 record, bool use_player_values);

private:
    bool draw_model_colour(u32 model_class, u32 percentage, u8& model, u8& colour);
    bool fill_racer(u32 j, u8 model, u8 colour, float value, float c, float sum);
    bool overrides(u32 list);

    RacerSetupState& s_;
    RacerSetupServices& sv_;
    const PcAddressView& view_;
    // Record words the later steps read again.
    u32 u_ = 0, first_ = 0, last_ = 0, interp_ = 0;
    // Signed copy of the reference, because the racers' sums are subtracted from it and the
    // difference may be negative.
    i32 d_ = 0;
    u32 level_pair_ = 0;
};

void resize_zeroed(std::vector<u8>& table, u64 bytes) {
    // Assigning, unlike resizing, also zeroes the bytes already there, so no racer of an earlier
    // race shows through.
    table.assign(bytes, 0);  // keeps the storage when it is large enough
}

bool Run::execute(u32 record, bool use_player_values) {
    s_.specials = 0;
    if (record == 0) {
        if (!sv_.player_flag) return stop(0x47CF57);
        // Record 0 means the player's own record, chosen by car model: 14 takes the low one and 15
        // the high one.
        record = sv_.player_model < 15 ? kPlayerRecordLow : kPlayerRecordHigh;
    }
    s_.record_address = record;

    // 2. Seed, default tables and count.
    u32 seed_word = 0, tables = 0, count = 0;
    if (!word(record + 44, seed_word) || !word(record + 64, tables) || !word(record + 0, count)) return stop(0x47CF71);
    // Only the low 16 bits count, so a word of 0x10000 is also a zero seed and gets the default.
    s_.seed = seed_word & 0xFFFF;
    if (s_.seed == 0) s_.seed = kDefaultSeed;
    if (tables != 0)
        s_.default_tables = {tables + 32, tables};
    else
        s_.default_tables = {kDefaultTableA, kDefaultTableB};
    if (count > kMaxRacers) return stop(0x47CFC7);
    s_.count = count;
    u_ = count;

    // 3. The tables, resized and cleared.
    resize_zeroed(s_.racers, u64{count} * RacerSetupState::kRacerBytes);
    // These three tables have one entry more than there are racers, so they are never empty, even
    // for a count of 0.
    resize_zeroed(s_.table20, (u64{count} + 1) * 20);
    resize_zeroed(s_.table28, (u64{count} + 1) * 28);
    // Runs up to and including count so that the extra entry is marked with 255 as well.
    for (u64 i = 0; i <= count; ++i) s_.table28[i * 28 + 16] = 255;
    resize_zeroed(s_.table8, (u64{count} + 1) * 8);
    s_.start_flag = 0;
    s_.ones.fill(0xFF);
    s_.byte0 = 0;
    s_.byte1 = 0;
    s_.word0 = 0;
    s_.word1 = 0;

    // 4. Grid, divisor, sums and the spread's ends.
    u32 grid = 0, divisor = 0, increment = 0, initial = 0;
    if (!word(record + 28, grid) || !word(record + 24, divisor) || !word(record + 16, increment) ||
        !word(record + 20, initial) || !word(record + 4, last_) || !word(record + 8, first_))
        return stop(0x47CFEC);
    // A grid word of 3 gives 4 for the front and 20 for the back; the two always add up to 24.
    s_.grid_front = grid + 1;
    s_.grid_back = 23 - grid;

    // 5. The reference value.
    u32 base = 0;
    u32 d = 0;
    if (!use_player_values) {
        u32 value = 0;
        if (!sv_.reference || !sv_.reference(static_cast<i32>(divisor), value)) return stop(0x44B820);
        // The looked-up value is cut to 16 bits, while the player's sum below is not. In this
        // branch base stays 0, so the racers' sums start from the record's value alone.
        d = value & 0xFFFF;
    } else {
        base = sv_.player_flag ? sv_.player_value : 0;
        d = base + sv_.base_value;
    }
    s_.reference = d;
    d_ = static_cast<i32>(d);
    // Guards the division as well: 5000 over 400 gives 12, and a divisor below 1 gives 0xFFFF.
    // Records chosen through select_record arrive here with -1 in this word and so take 0xFFFF.
    s_.reference_ratio = static_cast<i32>(divisor) < 1 ? 0xFFFF : static_cast<u16>(d / divisor);

    // 6. The parameter block and the racers' classes.
    u32 block = 0;
    if (!word(record + 56, block)) return stop(0x47D0CB);
    if (block == 0) block = kDefaultBlock;
    s_.parameter_block = block;
    float end = 0, start = 0;
    if (!fword(block + 8, end) || !fword(block + 12, start)) return stop(0x47D0DD);
    u32 model_class = 0, percentage = 0;
    if (!word(record + 36, model_class) || !word(record + 40, percentage) || !word(record + 60, level_pair_))
        return stop(0x47D13E);
    // A failed read counts as 0 here instead of stopping the run, which leaves the interpolation
    // in overrides switched off.
    if (!word(record + 12, interp_)) interp_ = 0;

    // 7. The racers.
    if (u_ > 0) {
        float c = to_f32(X87(static_cast<i32>(first_)));
        float sum = to_f32(X87(static_cast<i32>(base)) + X87(static_cast<i32>(initial)));
        // The step is added before a racer uses the value, so the last racer lands on the end:
        // from 0 to 1 with four racers gives 0.25, 0.5, 0.75 and 1.
        const float step = to_f32((X87(end) - X87(start)) / X87(static_cast<i32>(u_)));
        float value = start;
        // This step is added after use, so the first racer keeps the starting sum. An increment of
        // 40 over four racers adds 0, 10, 20 and 30.
        const float sum_step = to_f32(X87(static_cast<i32>(increment)) / X87(static_cast<i32>(u_)));
        // Divides by one less than the count so that both ends are met: 90 down to 60 over four
        // racers gives 90, 80, 70 and 60. A single racer would divide by zero and gets no drop.
        const float c_drop = u_ > 1 ? to_f32((X87(static_cast<i32>(first_)) - X87(static_cast<i32>(last_))) /
                                             X87(static_cast<i32>(u_ - 1)))
                                    : 0.0f;
        for (u32 j = 0; j < u_; ++j) {
            value = to_f32(X87(value) + X87(step));
            u8 model = 0, colour = 0;
            const bool fixed = j < sv_.fixed_racers.size();
            // A fixed racer skips the draws for model, colour and level but still makes the six in
            // fill_racer, so fixing one shifts the random values of those after it.
            if (fixed) {
                model = sv_.fixed_racers[j].model;
                colour = sv_.fixed_racers[j].colour;
            } else if (!draw_model_colour(model_class, percentage, model, colour)) {
                return false;
            }
            if (!fill_racer(j, model, colour, value, c, sum)) return false;

            // Level.
            driving::Bytes r = racer(j);
            if (fixed) {
                // The given level is a 16-bit fraction: 65,535 stands for 1.0.
                r.putf(kLevel, to_f32(X87(static_cast<i32>(sv_.fixed_racers[j].level)) * X87(kLevelPerUnit)));
            } else {
                const u32 r7 = draw();
                float lb = 0, ls = 0;
                if (level_pair_ != 0) {
                    if (!fword(level_pair_, lb) || !fword(level_pair_ + 4, ls)) return stop(0x47D4A8);
                } else if (!fword(kDefaultLevelPair, lb) || !fword(kDefaultLevelPair + 4, ls)) {
                    return stop(0x47D4C0);
                }
                // Base plus a drawn part of the spread: base 0.5, spread 0.3 and a draw of 32,768
                // give 0.65. The result is capped at 1 but has no lower limit.
                float level = to_f32(X87(lb) + (X87(ls) * X87(static_cast<i32>(r7))) / X87(kDraws));
                if (level > 1.0f) level = 1.0f;
                r.putf(kLevel, level);
            }

            // Name, formatted bounded: the prefix is installation text.
            char name[64];
            const int length = std::snprintf(name, sizeof name, "%s %d", sv_.name_prefix.c_str(), static_cast<int>(j + 1));
            // snprintf returns the length it wanted, so a prefix that is too long stops the setup
            // instead of giving a shortened name.
            if (length < 0 || static_cast<std::size_t>(length) >= kNameField) return stop(0x47D50B);
            std::memcpy(s_.racers.data() + u64{j} * RacerSetupState::kRacerBytes + kName, name,
                        static_cast<std::size_t>(length) + 1);

            sum = to_f32(X87(sum) + X87(sum_step));
            c = to_f32(X87(c) - X87(c_drop));
        }
    }

    // 8. Overrides.
    u32 list = 0;
    if (!word(record + 52, list)) return stop(0x47D564);
    // Runs after the last racer because it rewrites fields that fill_racer has set and continues
    // the same sequence of draws.
    if (list != 0 && !overrides(list)) return false;

    // 9. The start flag.
    u8 flags = 0;
    if (!view_u8(view_, record + 48, flags)) return stop(0x47D879);
    // Set only when bits 0x08 and 0x10 are both clear; either one leaves the flag at 0.
    if ((flags & 0x18) == 0) s_.start_flag = 1;
    return true;
}

bool Run::draw_model_colour(u32 model_class, u32 percentage, u8& model, u8& colour) {
    u32 list = 0, count = 0;
    const u64 entry = kModelLists + u64{model_class} * 8;
    // The 64-bit address check keeps a large class from wrapping around, and a count of 0 has to
    // stop here because it is the divisor below.
    if (entry > 0xFFFFFFF7ull || !word(static_cast<u32>(entry), list) || !word(static_cast<u32>(entry) + 4, count) ||
        count == 0)
        return stop(0x47D15E);
    const u32 r = draw();
    if (!view_u8(view_, list + r % count, model)) return stop(0x47D16C);

    const u32 rc = draw();
    // Gives colour 1 with the stated percentage: at 25, a draw of 16,383 is about 24.999 and
    // passes, while 16,384 is just over 25 and does not.
    if ((X87(static_cast<i32>(rc)) * X87(kPercentPerDraw)).value < static_cast<double>(static_cast<i32>(percentage))) {
        colour = 1;
        return true;
    }
    // The model's colour set: pairs {set, model} up to a negative model byte.
    u8 set = 0;
    for (u32 a = kColourSetPairs;; a += 2) {
        u8 pair_set = 0, pair_model = 0;
        // A negative model byte ends the pair list, so a model without a colour set stops the run
        // instead of reading on.
        if (!view_u8(view_, a, pair_set) || !view_u8(view_, a + 1, pair_model) || (pair_model & 0x80) != 0)
            return stop(0x47D1B0);
        if (pair_model == model) {
            set = pair_set;
            break;
        }
    }
    for (u32 n = 0; n < kColourDrawCap; ++n) {
        const u32 rr = draw();
        // Each set has eight colours: set 3 with a draw ending in 5 reads offset 29. Colour 1 is
        // drawn again, since the percentage test above has already decided on it.
        if (!view_u8(view_, kColourSets + 8u * set + (rr & 7), colour)) return stop(0x47D1E1);
        if (colour != 1) return true;
    }
    return stop(0x47D1E1);
}

bool Run::fill_racer(u32 j, u8 model, u8 colour, float value, float c, float sum) {
    const u32 block = s_.parameter_block;
    u32 n = 0;
    float m = 0, p = 0, q = 0, sf = 0, t = 0;
    if (!word(block + 28, n) || !fword(block + 32, m) || !fword(block + 36, p) || !fword(block + 40, q) ||
        !fword(block + 44, sf) || !fword(block + 48, t))
        return stop(0x47D2ED);
    driving::Bytes r = racer(j);
    const X87 k1(kRacerRatioK1), k2(kRacerRatioK2), one(1.0f), draws(kDraws);
    const X87 d(d_);

    // What remains between the reference and this racer's sum, divided by its spread value, sets
    // the pace; the division relies on c not being zero.
    r.putf(kPace0, to_f32(((d - X87(sum)) / X87(c)) * k1 * k2));
    r.putf(kSecond, value);
    const X87 nn(static_cast<i32>(n)), s(sf), tt(t);
    const u32 r1 = draw();
    // The share s of n is random and the rest fixed: n = 10, s = 0.2 and a draw of 32,768 give 8 +
    // 1 = 9 before the k2 factor. The fields at kP, kM and kQ follow the same pattern.
    r.putf(kN, to_f32(((one - s) * nn + ((s * nn) * X87(static_cast<i32>(r1))) / draws) * k2));
    const X87 pp = X87(kPace) * X87(p);
    // Each draw is a statement of its own so that the order stays fixed; inside one expression the
    // language would leave it open.
    const u32 r2 = draw();
    const float big_p = to_f32((one - tt) * pp + ((tt * pp) * X87(static_cast<i32>(r2))) / draws);
    r.putf(kP, big_p);
    const u32 r3 = draw();
    // Starts from the rounded big_p, the value just stored, and takes a drawn fraction of it.
    r.putf(kPr, to_f32((X87(big_p) * X87(static_cast<i32>(r3))) / draws));
    const X87 mm(m);
    const u32 r4 = draw();
    r.putf(kM, to_f32((one - s) * mm + ((s * mm) * X87(static_cast<i32>(r4))) / draws));
    const X87 qq = X87(kPace) * X87(q);
    const u32 r5 = draw();
    const float big_q = to_f32((one - tt) * qq + ((tt * qq) * X87(static_cast<i32>(r5))) / draws);
    r.putf(kQ, big_q);
    const u32 r6 = draw();
    r.putf(kQr, to_f32((X87(big_q) * X87(static_cast<i32>(r6))) / draws));

    r.putf(36, 0.0f);
    r.putf(40, 0.0f);
    r.putf(kSpread, c);
    r.putf(kOne56, 1.0f);
    r.put32(kSumWord, driving::pc_ftol2_582194(sum) & 0xFFFF);
    r.putf(kSum, sum);
    r.putf(kRatio, x87_ratio(to_f32(d - X87(sum)), c, kRacerRatioK));
    r.put32(76, 0xFFFFFFFF);
    r.put32(80, 1);
    r.put32(84, 1);
    // Clears the six words from 88 to 108, among them the special flag at 96 that an override may
    // set later.
    for (std::size_t o = 88; o <= 108; o += 4) r.put32(o, 0);
    // One byte wide, so racer 256 gets index 0 again.
    put8(r, kIndex, static_cast<u8>(j));
    put8(r, kModel, model);
    put8(r, kColour, colour);
    // 255 marks a racer without a special kind; overrides writes 0 to 5 here.
    put8(r, kKind, 255);
    put8(r, kIndex2, static_cast<u8>(j));
    r.put32(kMission, (sv_.flag_byte != 0 && sv_.record_type == 6) ? sv_.mission_word : 0);
    r.put32(156, 0);
    return true;
}

bool Run::overrides(u32 list) {
    u32 first_word = 0;
    if (!word(list, first_word)) return stop(0x47D590);
    for (u32 e = list; static_cast<i32>(first_word) >= 0;) {
        u32 key_word = 0, colour_word = 0, kind = 0, position = 0, replace56 = 0;
        key_word = first_word;
        if (!word(e + 4, colour_word) || !word(e + 8, kind) || !word(e + 12, position) || !word(e + 28, replace56))
            return stop(0x47D590);
        // Rules out position 0, positions past the table and, with no racers, every entry, before
        // the index is formed.
        if (position < 1 || position > u_) return stop(0x47D5A1);
        // Positions count from the end of the table: with five racers, position 1 is index 4 and
        // position 5 is index 0.
        const u32 j = u_ - position;
        const u8 key = static_cast<u8>(key_word);
        u8 model = 29;
        // Key 30 keeps model 29 without a lookup. Other keys must be in the pair list, which ends
        // at a negative key byte.
        if (key != 30) {
            for (u32 a = kKeyPairs;; a += 2) {
                u8 pair_key = 0, pair_model = 0;
                if (!view_u8(view_, a, pair_key) || (pair_key & 0x80) != 0 || !view_u8(view_, a + 1, pair_model))
                    return stop(0x47D5B4);
                if (pair_key == key) {
                    model = pair_model;
                    break;
                }
            }
        }
        driving::Bytes r = racer(j);
        put8(r, kModel, model);
        put8(r, kColour, static_cast<u8>(colour_word));
        // The word is stored as it is, so the list has to hold the bits of a float; 0 keeps the
        // earlier value of 1.
        if (replace56 != 0) r.put32(kOne56, replace56);

        u32 fixed_first = 0, alternative = 0, replace_sum = 0, replace4 = 0;
        if (!word(e + 16, fixed_first) || !word(e + 20, alternative) || !word(e + 24, replace_sum) ||
            !word(e + 32, replace4))
            return stop(0x47D616);
        // Reads the spread back from the racer, so a new spread has to be stored before this is
        // called.
        const auto replace_base_sum = [&] {
            if (replace_sum == 0) return;
            const float v = to_f32(X87(static_cast<i32>(replace_sum)));
            r.putf(kSum, v);
            r.put32(kSumWord, replace_sum & 0xFFFF);
            r.putf(kRatio, x87_ratio(to_f32(X87(d_) - X87(v)), r.f32(kSpread), kRacerRatioK));
        };
        if (interp_ != 0 || alternative != 0) {
            float cw = 0;
            if (interp_ != 0) {
                // Single precision: a table of one racer divides by zero
                // without trapping.
                const X87 k0(static_cast<i32>(interp_));
                // Runs from interp_ at position 1 to first_ at the highest position: 50 and 90
                // with five racers give 50, 70 and 90 at positions 1, 3 and 5.
                cw = to_f32(((X87(static_cast<i32>(first_)) - k0) / X87(static_cast<i32>(u_ - 1))) *
                                X87(static_cast<i32>(position - 1)) +
                            k0);
            } else {
                cw = to_f32(X87(static_cast<i32>(alternative)));
            }
            r.putf(kSpread, cw);
            replace_base_sum();
            // Comes after replace_base_sum because it reads the sum word, which that step may have
            // just changed.
            r.putf(kPace0, x87_int_ratio(d_, static_cast<i32>(r.u32(kSumWord)), cw, kRacerRatioK1, kRacerRatioK2));
        } else {
            if (fixed_first != 0)
                r.putf(kPace0, to_f32(X87(static_cast<i32>(fixed_first)) * X87(kRacerRatioK2)));
            replace_base_sum();
        }
        if (replace4 != 0) r.put32(kSecond, replace4);

        // The comparison is unsigned, so a negative kind also counts as not special and keeps the
        // drawn name and level.
        if (kind <= 5) {
            put8(r, kKind, static_cast<u8>(kind));
            r.put32(kSpecialFlag, 1);
            s_.specials = 1;
            u32 pair = 0;
            if (!word(e + 36, pair)) return stop(0x47D7F1);
            // Drawn even when no pair is given and the default level applies, so both cases use up
            // the same number of draws.
            const u32 rr = draw();
            float level = 0;
            if (pair != 0) {
                float lb = 0, ls = 0;
                if (!fword(pair, lb) || !fword(pair + 4, ls)) return stop(0x47D7F1);
                level = to_f32(X87(lb) + (X87(ls) * X87(static_cast<i32>(rr))) / X87(kDraws));
            } else {
                level = s_.level_defaults[kind];
            }
            if (level > 1.0f) level = 1.0f;
            r.putf(kLevel, level);
            u32 name = 0;
            if (!word(kSpecialNames + 4 * kind, name)) return stop(0x505390);
            u8 bytes[kSpecialName];
            for (u32 i = 0; i < kSpecialName; ++i)
                if (!view_u8(view_, name + i, bytes[i])) return stop(0x47D85B);
            // Copied once all 32 bytes have been read, so a failed read leaves the racer's earlier
            // name whole.
            std::memcpy(s_.racers.data() + u64{j} * RacerSetupState::kRacerBytes + kName, bytes, kSpecialName);
        }
        e += kOverrideBytes;
        if (!word(e, first_word)) return stop(0x47D863);
    }
    return true;
}

}  // namespace VLR_UNITY_ID
}  // namespace

float x87_ratio(float a, float b, float k) {
    // Rounded once, at the end. With a = 6000, b = 50 and k = 1 the result is 6000 / 3000 = 2.
    return ((X87(a) / (X87(b) * X87(60.0f))) * X87(k)).stored();
}

float x87_int_ratio(std::int32_t a, std::int32_t b, float x, float k1, float k2) {
    // Takes whole numbers, so the difference is formed without first rounding either side to
    // single precision.
    return ((((X87(a) - X87(b)) / X87(x)) * X87(k1)) * X87(k2)).stored();
}

bool racer_setup_47cf40(RacerSetupState& state, RacerSetupServices& services, std::uint32_t record,
                        bool use_player_values) {
    using namespace VLR_UNITY_ID;
    // Cleared first, so that after a failure the address belongs to this run and not to an earlier
    // one.
    services.stop_address = 0;
    if (services.records == nullptr || services.records->ranges().empty()) {
        services.stop_address = 0x47CF40;
        return false;
    }
    Run run(state, services);
    return run.execute(record, use_player_values);
}

}  // namespace velora::platform
