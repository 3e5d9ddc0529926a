/*
 * Builds a driven car inside a raw byte block for three occasions (menu preview, arcade, race) and
 * turns the preview car frame by frame. The three initialisers share one path: run the
 * constructor, copy the chosen parameter column, set up body and ground, place the car, initialise
 * collision, then fill the old-parameter buffer. The preview and arcade versions afterwards
 * overwrite much of that state, so the order of the writes matters. The block is addressed by byte
 * offset, and an offset written here is often read by a later step. Separately, three pointers
 * into the executable image are bound and cleared through the image's own hooks.
 */
#include "vehicle/car_initialisers.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "frontend/frontend_text.h"
#include "install/exe_image.h"
#include "vehicle/display_matrix.h"
#include "vehicle/vehicle_body_setup.h"
#include "vehicle/vehicle_records.h"
#include "vehicle/x87_vector.h"

namespace velora::platform {

using driving::Bytes;
using driving::CourseProbe;

// Ranks 0 to 3 alternate between x 2 and -2, five units apart in z. Ranks 4 to 11 form pairs at x
// 0 and 4: the second of a pair stands 1.75 further along z, and the next pair 7 further. The y
// column is not read by grid_position, which puts 0 in its place.
const std::array<CourseProbe, 12> RankStart = {{{2.0f, 0.0f, -20.0f},
                                                {-2.0f, 0.0f, -15.0f},
                                                {2.0f, 0.0f, -10.0f},
                                                {-2.0f, 0.0f, -5.0f},
                                                {0.0f, 0.0f, -20.0f},
                                                {4.0f, 0.0f, -18.25f},
                                                {0.0f, 0.0f, -13.0f},
                                                {4.0f, 0.0f, -11.25f},
                                                {0.0f, 0.0f, -6.0f},
                                                {4.0f, 0.0f, -4.25f},
                                                {0.0f, 0.0f, 1.0f},
                                                {4.0f, 0.0f, 2.75f}}};

const std::uint8_t* EmbeddedCameraTable5b4a30 = nullptr;
const std::uint8_t* EmbeddedCameraTable5b5080 = nullptr;
const std::uint8_t* EmbeddedCameraTable5ba4e0 = nullptr;

// The lengths are the extents that readers of these pointers may rely on, so they must agree with
// the sizes stated at the declarations.
void bind_embedded_camera_tables() {
    EmbeddedCameraTable5b4a30 = exe_image_bytes(0x5B4A30, 1612);
    EmbeddedCameraTable5b5080 = exe_image_bytes(0x5B5080, 21600);
    EmbeddedCameraTable5ba4e0 = exe_image_bytes(0x5BA4E0, 1080);
}

namespace {
namespace VLR_UNITY_ID {

const ExeBind vlr_exe_bind_camera_tables(&bind_embedded_camera_tables);

// The tables are the image's own bytes: unbound again when it goes.
void forget_embedded_camera_tables() {
    EmbeddedCameraTable5b4a30 = nullptr;
    EmbeddedCameraTable5b5080 = nullptr;
    EmbeddedCameraTable5ba4e0 = nullptr;
}
// Exists for its constructor alone, which registers the clearing routine during static
// initialisation. Without it the three pointers would dangle once the image is dropped.
struct DropRegistration {
    DropRegistration() { exe_image_on_drop(forget_embedded_camera_tables); }
} const drop_registration;

// Stands in for a grid slot when there are fewer than two players, so no rank is looked up.
constexpr CourseProbe kOffGrid{0.0f, 0.0f, -16.0f};
constexpr std::uint32_t kPhysicalGuest = 0x82E7F0;

// Every pointer a record hands in is refused at entry, by record and field,
// before anything is written.
template <class T>
T& required(T* pointer, const char* record, const char* field) {
    if (pointer == nullptr) throw std::invalid_argument(std::string(record) + "." + field + " is null");
    return *pointer;
}

void put16(Bytes view, std::size_t offset, std::uint16_t value) { driving::put_u16(view, offset, value); }
void put8(Bytes view, std::size_t offset, std::uint8_t value) { driving::put_u8(view, offset, value); }
void put_position(Bytes car, std::size_t offset, CourseProbe p) { driving::write_vec(car, offset, {p.x, p.y, p.z}); }
CourseProbe position_at(Bytes car, std::size_t offset) {
    return {car.f32(offset), car.f32(offset + 4), car.f32(offset + 8)};
}

// Accepts ranks 0 to 11; rank 3, for example, gives (-2, 0, -5).
CourseProbe grid_position(std::uint8_t rank) {
    if (rank >= RankStart.size()) throw std::out_of_range("start rank outside 5C24D0");
    return {RankStart[rank].x, 0.0f, RankStart[rank].z};
}

// The steps every initialiser starts with; false when the constructor
// refuses.
bool construct(Bytes car, VehicleCreationQueue& queue, const DrivingDataPack& pack,
               const VehicleParameterSelection& selection, Bytes history, Bytes parameters,
               VehicleParameterChoice* out, const char* routine) {
    car.require(driving::kCarWorkBytes);
    VehicleParameterChoice choice;
    if (!vehicle_construct_4a5830(car, queue, pack, selection, history, &choice)) return false;
    // The choice is handed out before the parameter view is checked, so a caller may find it
    // filled in even when a later step here raises.
    if (out != nullptr) *out = choice;
    if (parameters.size < driving::kParameterBytes) throw std::out_of_range(std::string(routine) + " parameter view");
    // The column is gathered in a local buffer first, so the caller's parameter view stays
    // untouched if the copy fails.
    std::array<std::uint8_t, driving::kParameterBytes> column{};
    if (!copy_driving_parameter_view(pack, choice.group, choice.index, column.data(), column.size()))
        throw std::runtime_error(std::string(routine) + " constructor selected an unavailable parameter column");
    std::memcpy(parameters.sub(0, column.size()).data, column.data(), column.size());
    return true;
}

// Holds references, so the steps after preview_refs need no further null tests. The rank provider
// is left out because it is needed only with two or more players.
struct PreviewRefs {
    VehicleCreationQueue& queue;
    const DrivingDataPack& pack;
    driving::PcEnvironmentFrame& environment;
    const driving::CourseCollisionTables& tables;
    driving::PcEnvironmentBlendContext& blend;
    driving::CourseWorldQuery& query;
};

PreviewRefs preview_refs(VehiclePreviewInit& init) {
    const char* r = "VehiclePreviewInit";
    return {required(init.queue, r, "queue"),           required(init.pack, r, "pack"),
            required(init.environment, r, "environment"), required(init.tables, r, "tables"),
            required(init.blend, r, "blend"),           required(init.query, r, "query")};
}

// Preview steps 1 to 5 after construction: sun, body and ground, the
// transmission byte, and the start position.
void preview_place(Bytes car, VehiclePreviewInit& init, PreviewRefs& refs, const char* routine) {
    driving::course_environment_sun_449f50(refs.environment, refs.tables, refs.blend);
    vehicle_body_init_4a69f0(car, init.physical, init.parameters, kPhysicalGuest, refs.query);
    vehicle_ground_init_519300(car, init.physical, refs.query, init.headings[0], init.headings[1]);
    // Only the value 1 selects manual; a 2 is stored as 0, like any other value.
    put8(car, driving::car::transmission, init.manual == 1 ? 1 : 0);
    put16(car, 44, 0);
    put16(car, 46, 0);
    put16(car, 48, 0);
    CourseProbe position = kOffGrid;
    if (init.selection.player_count >= 2) {
        if (init.ranks == nullptr) throw std::logic_error(std::string(routine) + " rank provider 45A2B0 unavailable");
        // The rank is looked up from the car's byte 16 here, while the race initialiser uses byte
        // 4180.
        position = grid_position(driving::rank_provider_gateway_45a2b0(driving::get_u8(car, 16), *init.ranks));
    }
    put_position(car, 20, position);
    // Offset 3368 carries a copy of the position at 20; each initialiser writes the two alike, so
    // a change to one belongs in both.
    put_position(car, 3368, position);
    car.put32(376, 0);
    car.put32(452, 0);
}

}  // namespace VLR_UNITY_ID
}  // namespace

// Below two players the rank is not examined: one player with rank 200 gets (0, 0, -16) and no
// exception.
CourseProbe vehicle_preview_start_position(std::uint8_t player_count, std::uint8_t rank) {
    using namespace VLR_UNITY_ID;
    if (player_count < 2) return kOffGrid;
    return grid_position(rank);
}

bool vehicle_preview_init_4a7270(Bytes car, VehiclePreviewInit& init, VehicleParameterChoice* out) {
    using namespace VLR_UNITY_ID;
    PreviewRefs refs = preview_refs(init);
    if (!construct(car, refs.queue, refs.pack, init.selection, init.history, init.parameters, out, "4A7270"))
        return false;
    preview_place(car, init, refs, "4A7270");
    // Collision setup and the old-parameter buffer run while the car still has its starting place
    // from preview_place; the move to the origin comes later.
    vehicle_collision_init_4f6e40(car);
    driving::set_old_param_buffer_4a2ee0(car);
    put16(car, 46, init.start_heading);
    // Offset 382 holds the previous heading, as vehicle_preview_control_4a5b20 keeps it, so
    // starting both equal means no turn on the first frame.
    put16(car, 382, init.start_heading);
    put16(car, 352, init.start_heading);
    const std::uint8_t flags = driving::get_u8(car, 4);
    // Clears bit 1, sets bits 0, 5 and 7 and keeps the rest: 0x42 becomes 0xE1. Bit 6 must
    // survive, since it is read again below.
    put8(car, 4, static_cast<std::uint8_t>((flags & ~2u) | 0xA1u));
    car.put32(92, 1);
    put8(car, 102, 3);
    put16(car, 44, 0);
    put16(car, 48, 0);
    put16(car, 354, 0);
    put_position(car, 20, {0.0f, 0.0f, 0.0f});
    car.putf(768, 10000.0f);
    put8(car, 809, 255);
    car.put32(3364, 0);
    const bool bit6 = (driving::get_u8(car, 4) & 0x40u) != 0;
    const std::uint8_t b3165 = driving::get_u8(car, 3165);
    // Bit 5 of this byte mirrors bit 6 of the flags, and the other bits stay: 0xFF becomes 0xDF
    // when bit 6 is clear. The same bit picks 62 or 63 for byte 2923.
    put8(car, 3165, static_cast<std::uint8_t>((b3165 & ~0x20u) | (bit6 ? 0x20u : 0u)));
    for (std::size_t o = 2914; o <= 2917; ++o) put8(car, o, 0);
    put16(car, 2920, 0);
    for (std::size_t o = 3344; o <= 3355; ++o) put8(car, o, 0);
    put8(car, 2922, 0x80);
    put8(car, 2923, bit6 ? 62 : 63);
    put_position(car, 3368, {0.0f, 0.0f, 0.0f});
    car.put32(104, 14);
    return true;
}

// Shares construction and placement with the preview, but does not report the parameter choice and
// takes its final position from the arcade result.
bool vehicle_arcade_init_4a7080(Bytes car, VehiclePreviewInit& init, const VehicleArcadeInit& arcade) {
    using namespace VLR_UNITY_ID;
    PreviewRefs refs = preview_refs(init);
    if (!construct(car, refs.queue, refs.pack, init.selection, init.history, init.parameters, nullptr, "4A7080"))
        return false;
    preview_place(car, init, refs, "4A7080");
    vehicle_collision_init_4f6e40(car);
    // Runs ahead of the old-parameter buffer, so whatever the callback changes in the car is
    // already there when the buffer is filled.
    if (arcade.before_saved_state) arcade.before_saved_state(car);
    driving::set_old_param_buffer_4a2ee0(car);
    if (!arcade.reset_other_cars) throw std::logic_error("4A7080 other-car reset 46F350 unavailable");
    arcade.reset_other_cars(car);
    car.put32(92, 1);
    put8(car, 102, 3);
    CourseProbe position{0.0f, 0.0f, 0.0f};
    if (arcade.arcade_mode == 3 && arcade.result_kind >= 2 && arcade.result_kind <= 4) {
        // Must be read before offset 20 is overwritten below. With the flag clear, the car keeps
        // its y and z and moves to x 0: from (-2, 0, -5) it goes to (0, 0, -5). Outside mode 3
        // with kinds 2 to 4 it stands at the origin.
        position = arcade.result_flag ? CourseProbe{2.0f, 0.0f, -8.0f} : position_at(car, 20);
        if (!arcade.result_flag) position.x = 0.0f;
    }
    put_position(car, 20, position);
    // Stored as an unsigned 16-bit value, 34036.
    put16(car, 46, static_cast<std::uint16_t>(-31500));
    put16(car, 352, static_cast<std::uint16_t>(-31500));
    // Keeps only bits 2 to 4, unlike the preview, so bit 6 is lost here: 0x5E becomes 0xBD.
    put8(car, 4, static_cast<std::uint8_t>((driving::get_u8(car, 4) & 0x1Cu) | 0xA1u));
    car.putf(768, 10000.0f);
    put_position(car, 3368, position);
    put16(car, 44, 0);
    put16(car, 48, 0);
    put16(car, 354, 0);
    put16(car, 2914, 0);
    put16(car, 2916, 0);
    car.put32(3344, 0);
    car.put32(3348, 0);
    car.put32(3352, 0);
    put8(car, 809, 255);
    car.put32(3364, 0);
    car.put32(104, 14);
    return true;
}

bool game_pl_car_init_4a6ed0(Bytes car, GamePlCarInit& init, VehicleParameterChoice* out) {
    using namespace VLR_UNITY_ID;
    const char* r = "GamePlCarInit";
    VehicleCreationQueue& queue = required(init.queue, r, "queue");
    const DrivingDataPack& pack = required(init.pack, r, "pack");
    driving::CourseWorldQuery& query = required(init.query, r, "query");
    // Needed ahead of construct, which makes the same check, because the car is already read and
    // written at 4180 and 4184 before that call.
    car.require(driving::kCarWorkBytes);
    // Set before the constructor runs, so the caller finds 0 and 1 even when it refuses.
    init.results = {0, 1};
    // Saved across the constructor and put back afterwards, because the low byte of this word is
    // the key for the rank lookup below. After a refusal it is not put back.
    const std::uint32_t kept = car.u32(4180);
    car.put32(4184, 0);
    if (!construct(car, queue, pack, init.selection, init.history, init.parameters, out, "4A6ED0")) return false;
    put16(car, 100, 0);
    car.put32(4180, kept);
    vehicle_body_init_4a69f0(car, init.physical, init.parameters, kPhysicalGuest, query);
    vehicle_ground_init_519300(car, init.physical, query, init.headings[0], init.headings[1]);
    put8(car, driving::car::transmission, init.manual == 1 ? 1 : 0);
    // One 32-bit write clears the two 16-bit fields at 44 and 46, the latter being the heading.
    car.put32(44, 0);
    put16(car, 48, 0);
    if (init.selection.game_variant == 4) {
        // The record starts as three zero floats and is dropped after the call; the callback has
        // to write the car's own position at 20.
        std::array<std::uint8_t, 12> record{};
        if (!init.grid || !init.grid(car, Bytes(record.data(), record.size())))
            throw std::logic_error("4A6ED0 variant-4 grid 4963B0/456E00/43F730 unavailable");
    } else {
        CourseProbe position = kOffGrid;
        if (init.selection.player_count > 1) {
            if (init.ranks == nullptr) throw std::logic_error("4A6ED0 rank provider 45A2B0 unavailable");
            position = grid_position(driving::rank_provider_gateway_45a2b0(driving::get_u8(car, 4180), *init.ranks));
        }
        put_position(car, 20, position);
    }
    // Read back from the car rather than from a local, since in variant 4 the callback has placed
    // it.
    put_position(car, 3368, position_at(car, 20));
    car.put32(376, 0);
    car.put32(452, 0);
    vehicle_collision_init_4f6e40(car);
    // Both hooks are optional and run in this order, after collision setup and before the
    // old-parameter buffer is filled.
    if (init.first_hook) init.first_hook(car);
    if (init.second_hook) init.second_hook(car);
    driving::set_old_param_buffer_4a2ee0(car);
    return true;
}

// Runs one frame of the preview car: position and heading first, then the display matrix, the
// reverse check and the history record. Its own checks come before the first write to the car.
void vehicle_preview_control_4a5b20(Bytes car, VehiclePreviewControl& control) {
    using namespace VLR_UNITY_ID;
    const char* r = "VehiclePreviewControl";
    std::uint16_t& counter = required(control.heading_counter, r, "heading_counter");
    driving::PcMatrixStack& stack = required(control.stack, r, "stack");
    car.require(driving::kCarWorkBytes);
    control.history.require(60);
    const std::uint8_t model = driving::get_u8(car, 17);
    if (model >= kVehicleModels) throw std::out_of_range("preview vehicle model");
    // A value of exactly 100 draws nothing, and the seed may then be null.
    const bool draws = car.u32(500) > 100;
    std::uint32_t* seed = draws ? &required(control.seed, r, "seed") : nullptr;

    float blend = control.full_blend != 0 ? 1.0f : control.blend_factor;
    // Only the low two bits count, so mode 6 qualifies and mode 3 does not. A 3 in the record's
    // word at 28 then overrides the blend factor with 1.
    if (control.full_blend == 0 && (control.blend_mode & 3u) == 2u) {
        control.blend_record.require(32);
        if (control.blend_record.u32(28) == 3) blend = 1.0f;
    }

    const CourseProbe p{control.position[0], control.position[1], control.position[2]};
    put_position(car, 20, p);
    put_position(car, 364, p);
    // Taken before the heading is replaced, so that 382 receives last frame's value.
    const std::uint16_t old_heading = car.u16(46);
    put16(car, 46, counter);
    put16(car, 382, old_heading);
    // The car gets the counter as it was, and the step of 100 shows next frame. The sum wraps at
    // 16 bits: 65500 is followed by 64.
    counter = static_cast<std::uint16_t>(counter + 100u);

    driving::PcDispMatrixContext display{&stack, blend, control.display};
    driving::pc_calc_disp_matrix(car, display);

    driving::PcCheckReverseInputs reverse;
    const std::array<std::uint32_t, 20>& record = vehicle_constructor_data().records[model];
    // Takes the last four of the model's 20 words, 16 to 19; the check on the model above keeps
    // the index in range.
    for (std::size_t k = 0; k < 4; ++k) reverse.words[k] = record[16 + k];
    // Without a draw the word is 0 and the generator is not called, so slow frames leave its
    // sequence alone.
    reverse.random = seed != nullptr ? frontend_crt_random_580f40(*seed) : 0;
    reverse.reverse_word = control.reverse_word;
    driving::check_reverse_car_4a2910(car, reverse, stack);
    // Comes last so that the history gets the car after the reverse check. The half word is passed
    // as signed: 0xFFFF arrives as -1.
    driving::record_ghost_car_4a4710(car, control.history,
                                     {control.history_word, static_cast<std::int16_t>(control.history_half), control.reverse_word});
}

}  // namespace velora::platform
