/*
 * Queues requests for new cars and later turns them into filled car work records. The preview,
 * offline and network routines each open an event slot and then append a 14-byte-or-longer entry,
 * and vehicle_construct_4a5830 takes one entry per call in the same order. A failing queue step
 * stores a routine address in the queue's fault word, after which the queue routines refuse to
 * work, the reset included. Construction also draws on a driving data pack, from which the model
 * and the game settings select one column, and on tables copied from the executable image, which
 * must have been built by then.
 */
#include "vehicle/vehicle_construction.h"

#include "bridge/x87.h"
#include "install/exe_image.h"
#include "bridge/checked_convert.h"
#include "vehicle/vehicle_records.h"

#include <cstddef>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace velora::platform {

using driving::Bytes;

namespace {
namespace VLR_UNITY_ID {

// ---- creation queue ----

bool fail(VehicleCreationQueue& queue, std::uint32_t address) {
    // Callers test the fault word before they do any work, so the first failure is the one that
    // stays recorded. The false result lets them write "return fail(...)".
    queue.fault = address;
    return false;
}

void put_word(std::array<std::uint8_t, kVehicleRequestBytes>& entry, std::size_t at, std::uint32_t v) {
    Bytes::store32(entry.data() + at, v);
}

bool append(VehicleCreationQueue& queue, std::uint32_t event_slot, std::uint32_t flags, std::uint32_t model,
            std::uint8_t player, std::uint8_t colour) {
    if (queue.fault != 0) return false;
    if (queue.request_count >= kVehicleRequestCapacity) return fail(queue, 0x49FA80);
    std::array<std::uint8_t, kVehicleRequestBytes>& entry = queue.requests[queue.request_count];
    put_word(entry, 0, event_slot);
    put_word(entry, 4, flags);
    put_word(entry, 8, model);
    entry[12] = player;
    entry[13] = colour;
    // Raised last, so an entry counts only once it is completely written.
    ++queue.request_count;
    return true;
}

bool open_slot(VehicleCreationQueue& queue, const VehicleCreationServices& services, std::uint32_t slot,
               std::uint32_t kind) {
    if (services.open_slot == nullptr || !services.open_slot(services.context, slot, kind))
        return fail(queue, 0x440110);
    return true;
}

// Treats the byte as unsigned, so 255 becomes 8. The preview routine reads it as signed, where 255
// is -1 and becomes 1.
std::uint8_t clamp_colour_unsigned(std::uint8_t c) { return c == 0 ? 1 : (c >= 8 ? 8 : c); }

// Widens the low byte as a signed value: 12 stays 12, while 0x80 becomes 0xFFFFFF80. The construct
// routine reads back just the first byte of the stored word.
std::uint32_t sign_extended_model(std::uint32_t model) {
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(model & 0xFF)));
}

// ---- constructor tables ----

VehicleConstructorData g_constructor;
VehicleCollisionData g_collision;

// A table of pointers, 4 bytes per model, whereas the next two addresses hold the records
// themselves, 68 and 60 bytes per model.
constexpr std::uint32_t kModelRecordPointers = 0x5B2F68;
constexpr std::uint32_t kConstructorRecords = 0x65050C;
constexpr std::uint32_t kCollisionRecords = 0x5E8A88;

const ExeBind constructor_tables_binding(build_vehicle_constructor_tables);

// ---- column choice ----

bool choose(const DrivingDataPack& pack, std::uint32_t model, const VehicleParameterSelection& s,
            VehicleParameterChoice& out) {
    if (model >= kVehicleModels || pack.arena.size() != kDrivingArenaBytes) return false;
    const bool t = s.game_variant == 4 ? s.variant_choice != 1 : s.choice_word != 0;
    // Models from 15 up use groups 2 and 3, as does any model when the column pair is 1. The flag
    // t counts up there but down in groups 0 and 1. With t true and column pair 0, model 3 gets
    // group 0, index 3, and model 20 gets group 3, index 5.
    const std::uint32_t group = (s.column_pair == 1 || model >= 15) ? 2u + (t ? 1u : 0u) : 1u - (t ? 1u : 0u);
    const std::uint32_t index = model < 15 ? model : model - 15;
    const std::uint32_t column = pack.selectors[kDrivingSelectorColumns * group + index];
    if (column > 18) return false;
    // Columns start 4 bytes apart, so column 5 begins 20 bytes into the arena.
    out = {model, index, group, column, kDrivingArenaGuest + 4 * column};
    return true;
}

constexpr std::size_t kCarWork = driving::kCarWorkBytes;

void reset_timer_fields(Bytes car_work) {
    driving::put_u8(car_work, 3505, 0);
    driving::put_u16(car_work, 3512, 0);
    driving::put_u16(car_work, 3514, 1800);
}

}  // namespace VLR_UNITY_ID
}  // namespace

// Old entries are left in place, since the zero count already hides them. A recorded fault is not
// cleared: the call then returns false and changes nothing.
bool vehicle_creation_reset_49fa60(VehicleCreationQueue& queue) {
    if (queue.fault != 0) return false;
    queue.next_request = 0;
    queue.request_count = 0;
    queue.slot_area.fill(0);
    return true;
}

bool vehicle_creation_append_49fa80(VehicleCreationQueue& queue, std::uint32_t event_slot, std::uint32_t player,
                                    std::uint32_t model, std::uint32_t colour, std::uint32_t flags) {
    using namespace VLR_UNITY_ID;
    // The helper takes its arguments in another order. Player and colour are cut to their low
    // byte, and the colour is not clamped on this path.
    return append(queue, event_slot, flags, model, static_cast<std::uint8_t>(player), static_cast<std::uint8_t>(colour));
}

bool vehicle_creation_preview_4406f0(VehicleCreationQueue& queue, std::uint32_t model, std::uint32_t colour,
                                     std::uint32_t variant_flag, const VehicleCreationServices& services) {
    using namespace VLR_UNITY_ID;
    if (queue.fault != 0) return false;
    if (!open_slot(queue, services, 8, 44)) return false;
    const std::int8_t c = static_cast<std::int8_t>(colour & 0xFF);
    const std::uint8_t clamped = c < 2 ? 1 : (c > 8 ? 8 : static_cast<std::uint8_t>(c));
    // Only bit 0 of the variant flag has an effect: 0 gives 0x81 and 1 gives 0xC1. Bit 1 lands on
    // bit 7, which is already set, and the cast drops the rest.
    const std::uint8_t low = static_cast<std::uint8_t>(0x81u | (variant_flag << 6));
    return append(queue, 8, 0x4000u | low, model, 0, clamped);
}

bool vehicle_creation_offline_440380(VehicleCreationQueue& queue, std::uint32_t model, std::uint32_t colour,
                                     std::uint32_t player, const VehicleCreationServices& services) {
    using namespace VLR_UNITY_ID;
    if (queue.fault != 0) return false;
    // Tested before the slot is opened, so a bad player number opens nothing.
    if (player >= 8) return fail(queue, 0x455AD0);
    if (!open_slot(queue, services, 8, 38)) return false;
    return append(queue, 8, 0x4081, sign_extended_model(model), static_cast<std::uint8_t>(player),
                  clamp_colour_unsigned(static_cast<std::uint8_t>(colour)));
}

bool vehicle_creation_network_440380(VehicleCreationQueue& queue, std::uint32_t car_count,
                                     std::uint32_t local_player, std::uint32_t game_variant,
                                     const std::uint8_t* players, std::size_t players_size,
                                     const VehicleCreationServices& services) {
    using namespace VLR_UNITY_ID;
    if (queue.fault != 0) return false;
    if (local_player >= 8) return fail(queue, 0x455AD0);
    if (car_count == 0) return true;
    const std::uint32_t kind = game_variant == 4 ? 103 : 84;
    const std::uint32_t a = local_player;
    // The local player comes first, then the lowest other numbers in rising order: 2 gives 2, 0,
    // 1, 3 and 5 gives 5, 0, 1, 2.
    const std::uint32_t order[4] = {a, a == 0 ? 1u : 0u, a < 2 ? 2u : 1u, a <= 2 ? 3u : 2u};
    const std::uint32_t cars = car_count > 4 ? 4 : car_count;
    for (std::uint32_t k = 0; k < cars; ++k) {
        if (queue.fault != 0) return false;
        const std::uint32_t j = order[k];
        const std::uint64_t entry = 108ull * j;
        // Byte 14 is the highest one read from a 108-byte entry, so player 3 needs at least 324 +
        // 15 = 339 bytes.
        if (players == nullptr || entry + 14 >= players_size) return fail(queue, 0x4579E0);
        if (!open_slot(queue, services, 8 + k, k == 0 ? 38 : kind)) return false;
        const std::uint8_t model = players[entry + 13];
        const std::uint8_t colour = clamp_colour_unsigned(players[entry + 14]);
        if (!append(queue, 8 + k, k == 0 ? 0x4081 : 0x40A3, sign_extended_model(model), static_cast<std::uint8_t>(j),
                    colour))
            return false;
    }
    return true;
}

void build_vehicle_constructor_tables() {
    using namespace VLR_UNITY_ID;
    VehicleConstructorData constructor;
    VehicleCollisionData collision;
    for (std::uint32_t m = 0; m < kVehicleModels; ++m) {
        const std::uint32_t record = exe_image_u32(kModelRecordPointers + 4 * m);
        std::array<std::uint32_t, 20>& words = constructor.records[m];
        for (std::uint32_t k = 0; k < 4; ++k) {
            // 64-bit sum: a pointer near the top of the address space is an
            // out-of-image range, not a wrapped one.
            const std::uint64_t at = std::uint64_t{record} + 152 + 32 * k;
            if (at > 0xFFFFFFFFull - 12) exe_image_bytes(record, 1);  // far outside: the range error
            const std::uint8_t* p = exe_image_bytes(static_cast<std::uint32_t>(at), 12);
            for (std::uint32_t c = 0; c < 3; ++c) words[3 * k + c] = Bytes::load32(p + 4 * c);
        }
        const std::uint8_t* r = exe_image_bytes(kConstructorRecords + 68 * m, 68);
        for (std::uint32_t c = 0; c < 3; ++c) words[12 + c] = Bytes::load32(r + 4 * c);
        // Bytes 12 to 15 of the record are skipped. Words 0 to 11 are the four triples from the
        // pointed-to record, 12 to 14 the first triple here, 15 this single value and 16 to 19 the
        // four after it.
        words[15] = Bytes::load32(r + 16);
        for (std::uint32_t c = 0; c < 4; ++c) words[16 + c] = Bytes::load32(r + 20 + 4 * c);
        std::memcpy(collision.records[m].data(), exe_image_bytes(kCollisionRecords + 60 * m, 60), 60);
    }
    // Published only after every model has been read, so an exception on the way leaves the
    // earlier tables in place.
    g_constructor = constructor;
    g_collision = collision;
}

const VehicleConstructorData& vehicle_constructor_data() { using namespace VLR_UNITY_ID; return g_constructor; }
const VehicleCollisionData& vehicle_collision_data() { using namespace VLR_UNITY_ID; return g_collision; }

bool vehicle_parameter_choice_5051d0(const DrivingDataPack& pack, std::uint32_t model,
                                     const VehicleParameterSelection& selection, VehicleParameterChoice& out) {
    using namespace VLR_UNITY_ID;
    // Uses the low byte alone, so 0x103 selects as model 3. On failure out is left untouched.
    return choose(pack, model & 0xFF, selection, out);
}

bool vehicle_clear_4874f0(Bytes car_work, bool full) {
    using namespace VLR_UNITY_ID;
    if (car_work.data == nullptr || car_work.size < kCarWork) return false;
    if (full) std::memset(car_work.data, 0, kCarWork);
    car_work.put32(3168, 410);
    car_work.put32(3488, 410);
    car_work.putf(768, 10000.0f);
    car_work.put32(4, (car_work.u32(4) & ~(1u << 24)) | (1u << 25));
    driving::put_u8(car_work, 19, 0);
    driving::put_u8(car_work, 809, 255);
    car_work.putf(3516, 1.0f);
    car_work.putf(3520, 1.0f);
    car_work.putf(3524, 1.0f);
    return true;
}

bool vehicle_gear_thresholds_487570(Bytes car_work, Bytes parameters) {
    using namespace VLR_UNITY_ID;
    if (car_work.data == nullptr || car_work.size < kCarWork) return false;
    if (parameters.data == nullptr || parameters.size < driving::kParameterBytes) return false;
    const std::uint32_t top = parameters.u32(driving::param_row(56));
    if (top > 6) return false;
    auto row = [&](std::size_t r) { return parameters.f32(driving::param_row(r)); };
    auto ratio = [&](std::uint32_t g) { return row(58 + g); };
    // Reverses the wheel set-up's turning rate formula: d times an engine speed over a gear ratio
    // is a car speed. With row 39 at 0.3 and rows 65 and 57 multiplying to 4, d is 0.3 / 240.8,
    // about 0.001246. An engine speed of 700 at ratio 2 then gives 0.436.
    const float d = row(39) / ((row(65) * row(57)) * 60.2f);
    constexpr std::size_t up = driving::car::upshift_speeds;
    constexpr std::size_t down = driving::car::downshift_speeds;
    constexpr std::size_t braking = driving::car::downshift_speeds_braking;
    // Out-of-reach limits for gears without a shift. The loops below may overwrite some of them,
    // and entries that neither touches keep their old value.
    car_work.putf(up, -9999.0f);
    car_work.putf(up + 20, 9999.0f);
    car_work.putf(up + 24, 9999.0f);
    for (std::size_t t : {down, braking}) {
        car_work.putf(t, -9999.0f);
        car_work.putf(t + 4, -9999.0f);
        car_work.putf(t + 24, 9999.0f);
    }
    // Also keeps top - 1 from wrapping round when top is 0, which would make the first loop run
    // far past the table.
    if (top >= 2) {
        for (std::uint32_t k = 1; k <= top - 1; ++k) car_work.putf(up + 4 * k, d * (row(70) / ratio(k)));
        car_work.putf(down + 8, d * (row(66) / ratio(1)));
        car_work.putf(braking + 8, d * (row(66) / ratio(1)));
        for (std::uint32_t k = 3; k <= top; ++k) {
            // Based on the ratio of gear k - 1, the one being shifted down to. The top gear takes
            // its engine speed from row 68, the others from row 67.
            car_work.putf(down + 4 * k, d * (row(k == top ? 68 : 67) / ratio(k - 1)));
            car_work.putf(braking + 4 * k, d * (row(69) / ratio(k - 1)));
        }
    }
    // Takes the sixth ratio whatever the top gear is.
    car_work.putf(3684, d * (row(75) / ratio(6)));
    return true;
}

bool vehicle_reset_timer_455a90(Bytes car_work) {
    using namespace VLR_UNITY_ID;
    // 3516 is the end of the last timer field, the 16-bit word at 3514.
    if (car_work.data == nullptr || car_work.size < 3516) return false;
    reset_timer_fields(car_work);
    return true;
}

bool vehicle_construct_4a5830(Bytes car_work, VehicleCreationQueue& queue, const DrivingDataPack& pack,
                              const VehicleParameterSelection& selection, Bytes steering_history,
                              VehicleParameterChoice* out) {
    using namespace VLR_UNITY_ID;
    if (queue.fault != 0) return false;
    if (car_work.data == nullptr || car_work.size < kCarWork || steering_history.data == nullptr ||
        steering_history.size < 60)
        return fail(queue, 0x4A5830);
    const std::int32_t i = static_cast<std::int8_t>(queue.next_request);
    const std::int32_t n = queue.request_count;
    if (i > 15 || n > 16 || i >= n) return fail(queue, 0x4A5830);
    // A negative index reads no entry: the queue position is bad.
    if (i < 0) return fail(queue, 0x4A5830);
    const std::array<std::uint8_t, kVehicleRequestBytes> request = queue.requests[static_cast<std::size_t>(i)];
    const std::uint32_t model = request[8];
    VehicleParameterChoice choice;
    if (model > 29 || !choose(pack, model, selection, choice)) return fail(queue, 0x5051D0);

    std::vector<std::uint8_t> window(kDrivingColumnBytes, 0);
    if (!copy_driving_parameter_view(pack, choice.group, choice.index, window.data(), window.size()))
        return fail(queue, 0x5051D0);
    const Bytes parameters(window.data(), window.size());
    // The same limit the threshold routine checks. It is tested here because that routine's result
    // is not looked at below, when the car has already been cleared.
    if (parameters.u32(driving::param_row(56)) >= 7) return fail(queue, 0x487570);

    const float idle = parameters.f32(driving::param_row(74));
    // Turns radians per second into revolutions per minute: 100 becomes about 954.93, and the word
    // stored later is 954.
    const driving::X87 rpm_product = driving::X87(idle) * driving::X87(9.549296379089355f);
    const float rpm = rpm_product.stored();
    const std::optional<std::int32_t> rpm_word = driving::truncate_checked(rpm);
    if (!std::isfinite(rpm) || !rpm_word) return fail(queue, 0x4A5830);

    // Each check that can fail lies above, so a refused request leaves the car and the queue
    // position as they were. The clear must precede the writes below, or it would wipe them.
    vehicle_clear_4874f0(car_work, true);
    car_work.put32(0, Bytes::load32(request.data()));
    car_work.put32(4, Bytes::load32(request.data() + 4));
    driving::put_u8(car_work, 16, request[12]);
    ++queue.next_request;
    driving::put_u8(car_work, 17, static_cast<std::uint8_t>(model));
    driving::put_u8(car_work, 18, request[13]);
    car_work.put32(692, choice.window);
    vehicle_gear_thresholds_487570(car_work, parameters);
    reset_timer_fields(car_work);
    std::memset(steering_history.data, 0, 60);

    car_work.put32(driving::car::gear, 1);
    car_work.putf(driving::car::engine_speed, idle);
    car_work.puti(524, *rpm_word);
    car_work.puti(528, *rpm_word);
    car_work.puti(72, *rpm_word);
    const std::array<std::uint32_t, 20>& data = g_constructor.records[model];
    for (std::size_t w = 0; w < 12; ++w) car_work.put32(304 + 4 * w, data[w]);
    car_work.put32(720, 0x7F7FFFFF);
    // Replaces the low ten bits with 4 and keeps the rest.
    car_work.put32(752, (car_work.u32(752) & ~0x3FFu) | 4u);
    car_work.put32(756, 0x7FFFFFFF);
    float half;
    // The table holds raw words, so the bits are copied into a float, not converted from an
    // integer.
    std::memcpy(&half, &data[15], 4);
    car_work.putf(780, half * 0.5f);
    for (std::size_t w = 0; w < 3; ++w) car_work.put32(796 + 4 * w, data[12 + w]);
    car_work.putf(88, 1.0f);
    car_work.putf(3740, 1.0f);
    car_work.putf(3596, 1.0f);
    car_work.put32(3736, 0x7F7FFFFF);
    car_work.put32(2792, 410);
    car_work.put32(3540, 410);
    car_work.put32(472, 1);
    if (out != nullptr) *out = choice;
    return true;
}

}  // namespace velora::platform
