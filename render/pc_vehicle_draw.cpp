/*
 * Turns a car's records into an ordered list of draw calls without drawing anything. Each builder
 * checks its input, binds the layout record of the car, then walks the parts: it moves the matrix
 * stack to a part, records the call with a copy of the current matrix, and pops. Build carries
 * what the steps of one walk share. The builders also write to the car, updating the lamps-ready
 * flag and the lamp angle, so each build is one step of the lamp movement and building a car twice
 * moves its lamps twice. Pass records and queue flushes sit between the parts, and their place in
 * the list matters.
 */
#include "render/pc_vehicle_draw.h"

#include "bridge/diff_harness.h"
#include "bridge/x87.h"
#include "render/render_local.h"

#include <bit>
#include <utility>

#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>

namespace velora::platform {

namespace {

using render_local::as_float;
using render_local::kIdentity;

using driving::Bytes;
using driving::CourseProbe;
using driving::PcMatrixStack;
using driving::X87;

// Layout record fields.
namespace lay {
// Byte offsets in one layout record. A vector takes 12 bytes, so the position at 44 ends where the
// next part begins at 56.
constexpr std::size_t body = 0;
constexpr std::size_t reduced_body = 4;
constexpr std::size_t first_shadow = 8;
constexpr std::size_t cabin = 12;
constexpr std::size_t second_shadow = 16;
constexpr std::size_t extra = 20;
constexpr std::size_t pivot_part = 24;
constexpr std::size_t pivot = 28;
constexpr std::size_t part_a = 40;
constexpr std::size_t part_a_at = 44;
constexpr std::size_t part_b = 56;
constexpr std::size_t part_b_at = 60;
constexpr std::size_t wheel = 72;
constexpr std::size_t wheel_at = 76;
constexpr std::size_t wheel_tilt = 88;
constexpr std::size_t lamp = 96;
constexpr std::size_t raising_lamp = 100;
constexpr std::size_t raising_pivot = 104;
constexpr std::size_t raise_time = 116;
constexpr std::size_t raised_angle = 120;
constexpr std::size_t rear_lamp = 124;
constexpr std::size_t rear_lamp_lit = 128;
constexpr std::size_t rear_other = 132;
// Four entries of 32 bytes, the last ending at 264. In an entry, +0 is the object that spins, +4
// one that only steers, +8 the tyre, +12 the alternative tyre, +16 the rest position and +28 the
// camber angle.
constexpr std::size_t wheels = 136;
constexpr std::size_t wheel_bytes = 32;
}  // namespace lay

// Car work fields.
namespace car {
constexpr std::size_t flags = 4;
constexpr std::size_t model = 17;
constexpr std::size_t colour = 18;
constexpr std::size_t front_steer = 50;
// Serves two tests: any value but 0 changes the rear lamps, and a value above 200 allows the
// alternative tyre.
constexpr std::size_t rear_switch = 56;
constexpr std::size_t spins = 64;
constexpr std::size_t body_matrix = 240;
constexpr std::size_t wheel_at = 304;
constexpr std::size_t turn_a = 356;
constexpr std::size_t turn_b = 358;
constexpr std::size_t speed = 452;
constexpr std::size_t tyre_switch = 500;
constexpr std::size_t steering = 516;
constexpr std::size_t shadow_a = 700;
constexpr std::size_t shadow_b = 708;
// One float with two users: the raising lamp's angle and the tilt of model 5's part.
constexpr std::size_t lamp_angle = 764;
// The last field a builder may touch sets the size it demands: 2920 + 4 = 2924 for the display and
// select builders, 3740 + 4 = 3744 for the race builder, and 764 + 4 = 768 for the ending builder.
constexpr std::size_t material = 2920;
constexpr std::size_t fade = 3740;
}  // namespace car

constexpr std::uint32_t kFlagOverride = 0x40;
constexpr std::uint32_t kFlagLampsReady = 0x800;
constexpr std::uint32_t kTiltModel = 5;
constexpr std::uint32_t kTiltExtra = 0x4001A;  // bank 4, object 26
using render_local::kNone;

const float kAngleUnit = as_float(0x38C90FDB);   // 2 pi / 65536
const float kSteeringShare = as_float(0x3ED55555);

// A full turn is 65536 units and the input is signed: 16384 gives about 1.5708, a quarter turn,
// and -16384 the same turn the other way.
float angle_of(std::int16_t a) { return (X87(static_cast<std::int32_t>(a)) * X87(kAngleUnit)).stored(); }

CourseProbe vec(Bytes v, std::size_t o) { return {v.f32(o), v.f32(o + 4), v.f32(o + 8)}; }

std::uint8_t byte_at(Bytes v, std::size_t o) { return v.sub(o, 1).data[0]; }

// The state one build works on.
struct Build {
    // Only the references and the car are set here. The layout, model and colours wait for
    // bind_layout, the wheel angles for wheel_angles; the ending builder leaves those angles at 0
    // and passes its own.
    Build(PcMatrixStack& s, PcVehicleDrawList& o, Bytes c) : stack(s), out(o), car(c) {}

    PcMatrixStack& stack;
    PcVehicleDrawList& out;
    Bytes car;
    Bytes layout;
    std::uint32_t colours = 0;
    std::uint32_t colour_index = 0;
    std::uint32_t model = 0;
    bool override_mode = false;
    std::uint32_t material = 0;
    std::array<float, 4> spin{};
    std::array<float, 4> steer{};

    // The matrix is copied at this moment, so later turns and pops do not move a part already
    // recorded. A part therefore has to be recorded before its pop. State calls get a matrix as
    // well, which the player leaves unused.
    void record(std::uint32_t routine, std::initializer_list<std::uint32_t> args) {
        PcVehicleDrawCall call;
        call.routine = routine;
        call.count = static_cast<std::uint32_t>(args.size());
        std::size_t i = 0;
        for (std::uint32_t a : args) call.args[i++] = a;
        const Bytes m = stack.current();
        for (std::size_t k = 0; k < 16; ++k) call.matrix[k] = m.f32(4 * k);
        out.push_back(call);
    }

    std::uint32_t object(std::size_t offset) const { return layout.u32(offset); }
    bool present(std::size_t offset) const { return object(offset) != kNone; }

    // Objects in the car's colour: the colour list and index go along in both forms.
    void painted(std::uint32_t resource) {
        if (override_mode)
            record(kDrawObjectOverride, {resource, material, colours, colour_index});
        else
            record(kDrawObject, {resource, 1, 0, colours, colour_index, 0});
    }
    // Objects without the car's colour: 0 and kNone stand in the places of the list and the index.
    void plain(std::uint32_t resource) {
        if (override_mode)
            record(kDrawObjectOverride, {resource, material, 0, kNone});
        else
            record(kDrawObject, {resource, 1, 0, 0, kNone, 0});
    }
    // The faded form of a race car's part: the fade value as material word.
    void faded(std::uint32_t resource, std::uint32_t fade) {
        // Takes the override routine whatever override_mode says.
        record(kDrawObjectOverride, {resource, fade, colours, colour_index});
    }

    void opaque_pair() {
        record(kDrawPassRecord, {0, 0, 0, 128, 0x1000000F});
        record(kDrawPassRecord, {1, 1, 0, 8, 15});
    }
    // The queue is drawn between two pairs of pass records: the first pair applies to what has
    // been queued so far, the second to what follows. Moving the middle call would draw the parts
    // under the wrong pair.
    void override_finish() {
        record(kDrawPassRecord, {0, 0, 0, 8, 0x10000000});
        record(kDrawPassRecord, {1, 0, 0, 8, 0});
        record(kDrawQueueInOrder, {});
        record(kDrawPassRecord, {0, 1, 0, 8, 7});
        record(kDrawPassRecord, {1, 1, 0, 8, 7});
    }

    std::uint32_t flags() const { return car.u32(car::flags); }
    // Bits 14 and 15 of the flags: 0x4000 gives 1 and 0x8000 gives 2. Detail 1 draws the full car,
    // 2 the reduced body, and 0 and 3 no body at all.
    std::uint32_t detail() const { return (flags() >> 14) & 3; }

    // Flag 0x800 is cleared, then set when the layout has no raising lamp.
    void lamp_flag() {
        // Has to run before raise_lamp and lamp_object: the first sets the flag again once the
        // lamp is up, the second tests it. A car without a raising lamp is ready at once.
        std::uint32_t f = flags() & ~kFlagLampsReady;
        if (!present(lay::raising_lamp)) f |= kFlagLampsReady;
        car.put32(car::flags, f);
    }

    // Push, then turn the new slot by the body matrix (or the identity)
    // only when the push had room for a new slot.
    void push_body(bool body) {
        // Read before the push, which changes the depth. At limit 8, depth 6 has room and depth 7
        // has none; multiplying then would turn the slot the caller still uses.
        const bool room = stack.depth + 1 < stack.limit;
        driving::pc_matrix_push(stack);
        if (!room) return;
        if (body)
            driving::pc_matrix_multiply_current(stack, car.sub(car::body_matrix, 64));
        else
            driving::pc_matrix_multiply_current(stack, Bytes(const_cast<float*>(kIdentity.data()), 64));
    }

    void part_at(std::size_t part, std::size_t at) {
        driving::pc_matrix_push(stack);
        driving::pc_matrix_translate_vector(stack, vec(layout, at));
        painted(object(part));
        driving::pc_matrix_pop(stack);
    }
    void front_group() {
        part_at(lay::part_a, lay::part_a_at);
        part_at(lay::part_b, lay::part_b_at);
        if (present(lay::extra)) painted(object(lay::extra));
    }
    void steering_wheel(bool turned) {
        driving::pc_matrix_push(stack);
        // The turn about z comes after the tilt, so the wheel turns about its own tilted axis.
        driving::pc_matrix_translate_vector(stack, vec(layout, lay::wheel_at));
        driving::pc_matrix_rotate_x(stack, layout.f32(lay::wheel_tilt));
        if (turned) {
            const float a = angle_of(car.i16(car::steering));
            // The wheel turns against the sign of the steering and by a share of it: a steering
            // value of 16384 is 1.5708, which gives about -0.6545.
            driving::pc_matrix_rotate_z(stack, (X87(0.0f - a) * X87(kSteeringShare)).stored());
        }
        plain(object(lay::wheel));
        driving::pc_matrix_pop(stack);
    }

    // Model 5's part +24 tilts with speed; the angle is kept at +764.
    std::optional<float> tilt;
    // Worked out once per build and kept in `tilt`, so the part and the extra object cannot differ
    // in angle.
    float tilt_angle() {
        if (tilt) return *tilt;
        const X87 scaled = X87(car.f32(car::speed)) * X87(216.72f);
        const float v = (scaled * X87(0.7291667f)).stored();
        float a;
        // The angle falls evenly from 0 to about -0.3054 at 300, then returns to 0 at 350: 150 and
        // 325 both give about -0.1527.
        if (v <= 300.0f) {
            a = ((X87(v) * X87(0.0033333334f)) * X87(-0.30543262f)).stored();
        } else {
            a = (((X87(350.0f) - X87(v)) * X87(0.02f)) * X87(-0.30543262f)).stored();
            // Past 350 the formula turns positive; 400 would give about 0.3054 and is held at 0.
            if (a > 0.0f) a = 0.0f;
        }
        car.putf(car::lamp_angle, a);
        tilt = a;
        return a;
    }
    void pivot_part() {
        if (!present(lay::pivot_part)) return;
        driving::pc_matrix_push(stack);
        driving::pc_matrix_translate_vector(stack, vec(layout, lay::pivot));
        // Only model 5 tilts this part and paints it in the car's colour; for other models it
        // stays fixed and plain.
        if (model == kTiltModel) {
            driving::pc_matrix_rotate_x(stack, tilt_angle());
            painted(object(lay::pivot_part));
        } else {
            plain(object(lay::pivot_part));
        }
        driving::pc_matrix_pop(stack);
    }
    // Model 5's extra object, at the pivot of part +24 and its tilt.
    void tilt_extra() {
        // Works whether or not pivot_part ran before, since the angle is computed here if it is
        // not yet known.
        const float a = tilt_angle();
        driving::pc_matrix_push(stack);
        driving::pc_matrix_translate_vector(stack, vec(layout, lay::pivot));
        driving::pc_matrix_rotate_x(stack, a);
        plain(kTiltExtra);
        driving::pc_matrix_pop(stack);
    }

    // The raising lamp's angle moves towards the raised angle while the
    // lamps are on and back to 0 while they are off; at the raised angle the
    // lamps count as ready.
    void raise_lamp(std::uint32_t lamps_on_mask) {
        // Any one bit of the mask counts as lamps on. Without a raising lamp the angle must stay
        // untouched, as model 5 may keep its tilt there.
        if (!present(lay::raising_lamp)) return;
        float a = car.f32(car::lamp_angle);
        const float m = layout.f32(lay::raised_angle);
        const float t = layout.f32(lay::raise_time);
        if ((flags() & lamps_on_mask) != 0) {
            // The raise time is a number of builds. With a raised angle of 1.0 and a time of 4 the
            // angle goes 0.25, 0.5, 0.75, 1.0; the fifth build finds it there and sets the ready
            // flag.
            if (m > a) {
                a = (X87(a) + X87(m) / X87(t)).stored();
                if (a > m) a = m;
                car.putf(car::lamp_angle, a);
            } else {
                car.put32(car::flags, flags() | kFlagLampsReady);
            }
        } else if (a > 0.0f) {
            // The same step downwards, stopped at 0. The ready flag needs no clearing, as
            // lamp_flag has done that at the start of the build.
            a = (X87(a) - X87(m) / X87(t)).stored();
            if (a < 0.0f) a = 0.0f;
            car.putf(car::lamp_angle, a);
        }
    }
    // Draws the raising lamp at its pivot and angle with `draw`.
    template <class Draw>
    void raising_lamp(Draw draw) {
        // Uses the angle in the car, so raise_lamp has to run first for this build's position. The
        // callback lets the race builder choose between the painted and the faded form.
        if (!present(lay::raising_lamp)) return;
        driving::pc_matrix_push(stack);
        driving::pc_matrix_translate_vector(stack, vec(layout, lay::raising_pivot));
        driving::pc_matrix_rotate_x(stack, car.f32(car::lamp_angle));
        draw(object(lay::raising_lamp));
        driving::pc_matrix_pop(stack);
    }

    void lamp_object() {
        // Both bits are needed, 0x100 and the ready flag 0x800. Bit 0x400 alone can raise the lamp
        // in three of the builders but does not bring up this object.
        if (present(lay::lamp) && (flags() & 0x900) == 0x900) plain(object(lay::lamp));
    }
    void rear_lamps(bool other_only_when_present) {
        // The switch outranks the lamp bits; below it, either bit of 0x300 selects the lit object.
        // With the argument true a missing object at +132 is skipped, with false it is recorded as
        // it stands.
        if (car.i32(car::rear_switch) != 0) {
            if (!other_only_when_present || present(lay::rear_other)) plain(object(lay::rear_other));
            if (model == kTiltModel) tilt_extra();
        } else if ((flags() & 0x300) != 0) {
            plain(object(lay::rear_lamp_lit));
        } else {
            plain(object(lay::rear_lamp));
        }
    }

    void shadow(std::size_t layout_switch, std::size_t handle) {
        // The layout word is only a switch here, -1 meaning no volume; the recorded handle comes
        // from the car.
        if (layout.i32(layout_switch) != -1) record(kDrawShadowVolume, {car.u32(handle), kShadowLightAddress});
    }

    // One wheel at `at` with its steer and spin; the tyre is the
    // alternative one while the car is damaged past 200 and +500 is set.
    void wheel(std::uint32_t i, CourseProbe at, float steer_angle, float spin_angle) {
        const Bytes w = layout.sub(lay::wheels + lay::wheel_bytes * i, lay::wheel_bytes);
        driving::pc_matrix_push(stack);
        driving::pc_matrix_translate_vector(stack, at);
        const float camber = w.f32(28);
        // Camber, steer and spin must be applied in this order. The object at +4 is recorded
        // between steer and spin, so it follows the steering without rolling with the wheel.
        if (camber != 0.0f) driving::pc_matrix_rotate_z(stack, camber);
        if (steer_angle != 0.0f) driving::pc_matrix_rotate_y(stack, steer_angle);
        if (w.u32(4) != kNone) plain(w.u32(4));
        if (spin_angle != 0.0f) driving::pc_matrix_rotate_x(stack, spin_angle);
        plain(w.u32(0));
        // Exactly 200 still takes the normal tyre; 201 with +500 set takes the one at +12. If the
        // chosen one is kNone the wheel has no tyre object.
        const bool alternative = car.i32(car::rear_switch) > 200 && car.i32(car::tyre_switch) != 0;
        const std::uint32_t tyre = alternative ? w.u32(12) : w.u32(8);
        if (tyre != kNone) plain(tyre);
        driving::pc_matrix_pop(stack);
    }
    void wheels_at_car(bool finish_each) {
        // Positions come from the car work, 12 bytes apart, so wheel 3 is read at 304 + 36 = 340.
        // In override mode the queue is played after each wheel.
        for (std::uint32_t i = 0; i < 4; ++i) {
            wheel(i, vec(car, car::wheel_at + 12 * i), steer[i], spin[i]);
            if (finish_each) override_finish();
        }
    }
};

const char* prefix_of(std::uint32_t routine) {
    switch (routine) {
        case 0x46AE70: return "46AE70";
        case 0x46A560: return "46A560";
        case 0x469600: return "469600";
        default: return "469FF0";
    }
}

// The layout record and colour list of a build, checked.
void bind_layout(Build& b, std::uint64_t layout_index, std::uint32_t routine) {
    const std::string p = prefix_of(routine);
    // The index arrives as a 64-bit sum, so a large layout plus its offset cannot wrap round into
    // the table.
    if (layout_index >= kVehicleLayoutCount)
        throw std::out_of_range(p + " layout index outside 5B2F68's thirty records");
    // The cast is only for the view type; the builders read the table and do not write it.
    const Bytes all(const_cast<std::uint8_t*>(EmbeddedVehicleLayouts), kVehicleLayoutBytes * kVehicleLayoutCount);
    b.layout = all.sub(kVehicleLayoutBytes * layout_index, kVehicleLayoutBytes);
    // The model byte is checked separately because the layout index is passed in by the caller and
    // need not equal it. The colour list goes by the model.
    b.model = byte_at(b.car, car::model);
    if (b.model >= kVehicleLayoutCount) throw std::out_of_range(p + " colour table index");
    b.colours = EmbeddedVehicleColourIds[b.model];
    b.colour_index = byte_at(b.car, car::colour);
}

void wheel_angles(Build& b, Bytes physical) {
    // Four records of 244 bytes with the spin at 648 and the steer two bytes later: the last steer
    // is at 1382 and ends at 1384.
    physical.require(1384);
    for (std::uint32_t i = 0; i < 4; ++i) {
        b.spin[i] = angle_of(physical.i16(648 + 244 * i));
        b.steer[i] = angle_of(physical.i16(648 + 244 * i + 2));
    }
}

}  // namespace

// Records the body under its own matrix, pops, and then records the wheels. The checks come ahead
// of the first write to the car or the stack.
void vehicle_model_draw_46ae70(const PcVehicleModelDraw& in, PcMatrixStack& stack, PcVehicleDrawList& out) {
    Build b(stack, out, in.car);
    b.car.require(2924);
    in.physical.require(1384);
    bind_layout(b, std::uint64_t{in.layout} + in.layout_offset, 0x46AE70);
    wheel_angles(b, in.physical);
    // Mode 1 forces the override form, -1 leaves it to the car's flag 0x40, and other values use
    // the normal form.
    b.override_mode = in.mode == 1 || (in.mode == -1 && (b.flags() & kFlagOverride) != 0);
    if (b.override_mode) b.material = b.car.u32(car::material);
    const std::uint32_t s = b.detail();

    b.lamp_flag();
    b.push_body(s == 1);
    b.opaque_pair();
    if (b.override_mode) b.record(kDrawPassDefaults, {});
    b.opaque_pair();
    b.record(kDrawImmediateOff, {});
    if (s == 1) {
        b.front_group();
        b.painted(b.object(lay::body));
        b.steering_wheel(true);
        b.pivot_part();
    } else if (s == 2) {
        b.painted(b.object(lay::reduced_body));
    }
    // Runs at every detail, so the lamp keeps moving while a distant form or nothing of the car is
    // recorded.
    b.raise_lamp(0x500);
    if (s != 0) b.raising_lamp([&](std::uint32_t o) { b.painted(o); });
    b.lamp_object();
    if (s == 1) b.rear_lamps(false);
    if (b.override_mode) {
        b.override_finish();
        b.record(kDrawQueueFlush, {});
        b.record(kDrawPassDefaults, {});
    } else {
        b.record(kDrawQueueFlush, {});
    }
    // The wheels are placed without the body matrix, so this pop has to come before them.
    driving::pc_matrix_pop(stack);

    b.opaque_pair();
    if (s == 1) {
        b.record(kDrawImmediateOff, {});
        b.wheels_at_car(b.override_mode);
        b.record(kDrawQueueFlush, {});
        if (b.override_mode) b.record(kDrawPassDefaults, {});
    }
    b.record(kDrawPassDefaults, {});
}

// Follows the display builder without its override form: the mode is not read. At detail 1 it adds
// two shadow volumes, and the front parts are flushed before the second one.
void vehicle_select_model_draw_46a560(const PcVehicleModelDraw& in, PcMatrixStack& stack, PcVehicleDrawList& out) {
    // Tested ahead of the size check so that a missing car gets its own message.
    if (in.car.size == 0) throw std::invalid_argument("46A560 without a car (the PC faults on the colour bytes)");
    Build b(stack, out, in.car);
    b.car.require(2924);
    in.physical.require(1384);
    bind_layout(b, std::uint64_t{in.layout} + in.layout_offset, 0x46A560);
    wheel_angles(b, in.physical);
    const std::uint32_t s = b.detail();

    b.lamp_flag();
    b.push_body(s == 1);
    if (s == 1) {
        b.shadow(lay::first_shadow, car::shadow_a);
        b.opaque_pair();
        b.record(kDrawImmediateOff, {});
        b.front_group();
        b.record(kDrawQueueFlush, {});
        b.shadow(lay::second_shadow, car::shadow_b);
        b.opaque_pair();
        b.record(kDrawImmediateOff, {});
        b.painted(b.object(lay::body));
        b.steering_wheel(true);
        b.pivot_part();
    } else {
        b.opaque_pair();
        b.record(kDrawImmediateOff, {});
        b.record(kDrawQueueFlush, {});
        b.opaque_pair();
        b.record(kDrawImmediateOff, {});
        if (s == 2) b.painted(b.object(lay::reduced_body));
    }
    b.raise_lamp(0x500);
    if (s != 0) b.raising_lamp([&](std::uint32_t o) { b.painted(o); });
    b.lamp_object();
    if (s == 1) b.rear_lamps(false);
    b.record(kDrawQueueFlush, {});
    driving::pc_matrix_pop(stack);

    b.opaque_pair();
    if (s == 1) {
        b.record(kDrawImmediateOff, {});
        b.wheels_at_car(false);
        b.record(kDrawQueueFlush, {});
    }
    b.record(kDrawPassDefaults, {});
}

// Adds fading and a darkening call to the walk. It records no opaque_pair, so the normal form
// draws with the pass settings in force when the list is played.
void vehicle_race_model_draw_469600(const PcRaceModelDraw& in, PcMatrixStack& stack, PcVehicleDrawList& out) {
    Build b(stack, out, in.car);
    b.car.require(3744);
    in.physical.require(1384);
    bind_layout(b, std::uint64_t{in.layout} + in.layout_offset, 0x469600);
    wheel_angles(b, in.physical);
    const std::uint32_t s = b.detail();
    const std::int32_t fade = b.car.i32(car::fade);
    // False does not hide the car; it selects the faded form. At detail 2 a fade of 0 is faded and
    // a fade of 1 is painted, while the other details ignore the value.
    const bool visible = !(s == 2 && fade < 1);
    const auto fade_word = static_cast<std::uint32_t>(fade);

    b.lamp_flag();
    b.push_body(s == 1);
    if (s == 1) {
        b.shadow(lay::first_shadow, car::shadow_a);
        b.record(kDrawImmediateOff, {});
        b.front_group();
        b.record(kDrawQueueFlush, {});
        b.shadow(lay::second_shadow, car::shadow_b);
        // Comes after the front parts are flushed and before the body is recorded. Without a
        // handle there is nothing to darken with, and the call is left out.
        if (b.car.u32(car::shadow_a) != 0) b.record(kDrawShadowDarken, {b.car.u32(car::shadow_a)});
        b.record(kDrawImmediateOff, {});
        b.painted(b.object(lay::body));
        b.steering_wheel(true);
        b.pivot_part();
    } else {
        b.record(kDrawImmediateOff, {});
        b.record(kDrawQueueFlush, {});
        b.record(kDrawImmediateOff, {});
        if (s == 2) {
            if (visible)
                b.painted(b.object(lay::reduced_body));
            else
                b.faded(b.object(lay::reduced_body), fade_word);
        }
    }
    b.raise_lamp(0x500);
    if (s != 0) {
        if (visible)
            b.raising_lamp([&](std::uint32_t o) { b.painted(o); });
        else
            b.raising_lamp([&](std::uint32_t o) { b.faded(o, fade_word); });
        b.lamp_object();
        if (s == 1) b.rear_lamps(true);
    }
    if (visible) {
        b.record(kDrawQueueFlush, {});
    } else {
        // The faded parts use the override routine, so they need the same closing steps as
        // override mode in the display builder, ending with the pass defaults.
        b.override_finish();
        b.record(kDrawQueueFlush, {});
        b.record(kDrawPassDefaults, {});
    }
    driving::pc_matrix_pop(stack);

    if (s == 1) {
        b.record(kDrawImmediateOff, {});
        b.wheels_at_car(false);
        b.record(kDrawQueueFlush, {});
    }
}

// Draws the full car whatever the detail bits say and needs no physical record: wheel positions
// come from the layout, angles from the car. It pushes no body matrix, so parts sit directly under
// the caller's matrix.
void vehicle_ending_model_draw_469ff0(Bytes car_bytes, std::int32_t layout, PcMatrixStack& stack,
                                      PcVehicleDrawList& out) {
    Build b(stack, out, car_bytes);
    b.car.require(768);
    // A negative index is as far outside the table as one above 29.
    bind_layout(b, layout < 0 ? std::uint64_t{kVehicleLayoutCount} : static_cast<std::uint64_t>(layout), 0x469FF0);

    b.lamp_flag();
    b.shadow(lay::first_shadow, car::shadow_a);
    b.record(kDrawImmediateOff, {});
    // Each part turns by its own angle about y, where the other builders leave both fixed.
    const std::pair<std::size_t, std::size_t> turned[] = {{lay::part_a, car::turn_a}, {lay::part_b, car::turn_b}};
    for (const auto& [part, turn] : turned) {
        driving::pc_matrix_push(stack);
        // In both cases the position follows the object word directly, 40 and 44, 56 and 60.
        driving::pc_matrix_translate_vector(stack, vec(b.layout, part + 4));
        driving::pc_matrix_rotate_y(stack, angle_of(b.car.i16(turn)));
        b.painted(b.object(part));
        driving::pc_matrix_pop(stack);
    }
    if (b.present(lay::extra)) b.painted(b.object(lay::extra));
    b.record(kDrawQueueFlush, {});
    b.shadow(lay::second_shadow, car::shadow_b);
    // Recorded without testing the handle, unlike in the race builder.
    b.record(kDrawShadowDarken, {b.car.u32(car::shadow_a)});
    b.record(kDrawImmediateOff, {});
    b.painted(b.object(lay::body));
    b.steering_wheel(false);
    b.pivot_part();
    // Only bit 0x100 raises the lamp here; 0x400 has no effect.
    b.raise_lamp(0x100);
    b.raising_lamp([&](std::uint32_t o) { b.painted(o); });
    b.plain(b.object(lay::cabin));
    b.lamp_object();
    b.rear_lamps(false);
    const float front = angle_of(b.car.i16(car::front_steer));
    for (std::uint32_t i = 0; i < 4; ++i) {
        // The rest position of wheel 2 is at 136 + 64 + 16 = 216 in the layout.
        const CourseProbe rest = vec(b.layout, lay::wheels + lay::wheel_bytes * i + 16);
        // Wheels 0 and 1 share the one steer angle and the other two stay straight; the spins are
        // 16-bit values two bytes apart.
        b.wheel(i, rest, i < 2 ? front : 0.0f, angle_of(b.car.i16(car::spins + 2 * i)));
    }
    b.record(kDrawQueueFlush, {});
}

// The differential harness (below this folder) sizes and cuts draw lists
// through these; without them it would take every list as empty and never
// see a candidate that draws differently.
std::size_t pc_vehicle_draw_count(const std::vector<PcVehicleDrawCall>& draws) { return draws.size(); }

// Only ever shortens: a count equal to or above the size leaves the list as it is.
void pc_vehicle_draw_truncate(std::vector<PcVehicleDrawCall>& draws, std::size_t count) {
    if (count < draws.size()) draws.resize(count);
}

}  // namespace velora::platform
