/*
 * Chooses the race camera's view, times its changes and derives its angles and matrices from the
 * car. All state lives in the camera and car byte records. The view timers arm a timed event view,
 * and the view switch then counts it down, saving the current view before each change so that the
 * old one stays available. The car test finds out whether the camera is within the driver's box
 * and passes that on to the display flags through a bit in the car. The matrices take their yaw
 * from the yaw routine.
 */
#include "vehicle/race_camera.h"

#include "bridge/x87.h"
#include "bridge/checked_convert.h"
#include "vehicle/race_camera_bytes.h"

#include <cmath>
#include <optional>

namespace velora::driving {

namespace {
namespace VLR_UNITY_ID {

using namespace race_camera_bytes;

constexpr float kPi = 3.1415927f;
constexpr float kTurn = 6.2831855f;
// Seconds an event keeps its view, by kind.
constexpr float kEventSeconds[20] = {1.0f, 2.5f, 2.0f, 1.0f, 1.5f, 2.0f, 2.5f, 1.5f, 2.0f, 2.0f,
                                     2.5f, 3.0f, 1.5f, 2.0f, 0.0f, 2.5f, 3.0f, 3.0f, 3.0f, 3.0f};


// A record offset from a signed guest value: formed in 64 bits, and a
// negative one fails as any access outside the view does.
Bytes entry(Bytes table, std::int64_t index, std::size_t stride) {
    const std::int64_t o = index * static_cast<std::int64_t>(stride);
    if (o < 0) table.sub(table.size + 1, stride);  // raises the range error
    return table.sub(static_cast<std::size_t>(o), stride);
}

void set_display_bits(Bytes car, std::uint8_t bits) {
    // Replaces the top two bits and keeps the lower six: 0x5A with 0x80 becomes 0x9A. As part of
    // the 32-bit word at 0x04 these are the bits 0xC000, which the fade tests.
    race_camera_bytes::put_u8(car, 0x05, static_cast<std::uint8_t>((race_camera_bytes::u8(car, 0x05) & 0x3F) | bits));
}

// An angle pulled within half a turn of a reference.
float near_to(float a, float reference) {
    // Corrects by one turn at most. With a = 3.0 and a reference of -3.0 the result is about
    // -3.28, so a blend between the two takes the short way.
    if (a - reference > kPi) return a - kTurn;
    if (a - reference < -kPi) return a + kTurn;
    return a;
}

}  // namespace VLR_UNITY_ID
}  // namespace

std::uint16_t race_camera_event_frames(unsigned kind) {
    using namespace VLR_UNITY_ID;
    const float seconds = kind < 20 ? kEventSeconds[kind] : 0.0f;
    // Truncating the negative product and subtracting it from 1 gives whole frames plus one: 2.5
    // seconds become -150 and then 151. A kind without a duration still gives 1.
    const std::optional<std::int32_t> t = truncate_checked((X87(seconds) * X87(-60.2f)).value);
    return static_cast<std::uint16_t>(t ? 1 - *t : 1);
}

// The mask has bits 13, 14, 16, 17 and 18 set. The range test comes first because a shift by a
// negative or too large count is undefined.
bool race_camera_mode_48618d(int mode) { return mode >= 0 && mode < 19 && ((0x76000u >> mode) & 1u) != 0; }

// The pitch uses the direction from the first point to the second, the yaw the reverse, so looking
// along negative z gives a yaw of 0.
float race_camera_angles_484df0(Bytes camera) {
    const float ex = camera.f32(0x0F8), ey = camera.f32(0x0FC), ez = camera.f32(0x100);
    const float tx = camera.f32(0x104), ty = camera.f32(0x108), tz = camera.f32(0x10C);
    const float dx = tx - ex, dy = ty - ey, dz = tz - ez;
    const X87 flat = x87_sqrt(X87(dz) * X87(dz) + X87(dx) * X87(dx));
    camera.putf(0x128, static_cast<float>(x87_atan2(X87(dy), flat)));
    camera.putf(0x12C, static_cast<float>(x87_atan2(X87(ex - tx), X87(ez - tz))));
    return camera.f32(0x12C);
}

void race_camera_save_4833e0(Bytes camera, unsigned short frames) {
    using namespace VLR_UNITY_ID;
    race_camera_bytes::put_u8(camera, 0x34B, race_camera_bytes::u8(camera, 0x34A));
    copy_words(camera, 0x110, 0x0E0, 3);
    copy_words(camera, 0x11C, 0x0EC, 3);
    copy_words(camera, 0x134, 0x130, 1);
    copy_words(camera, 0x350, 0x34C, 1);
    copy_words(camera, 0x0A8, 0x0A4, 1);
    copy_words(camera, 0x0CC, 0x0C4, 2);
    copy_words(camera, 0x35C, 0x358, 1);
    // Read before the new length overwrites it. A value still at 1 or more means that the last
    // change had not finished, and 0x368 counts such saves in a row.
    const std::int16_t before = camera.i16(0x33C);
    race_camera_bytes::put_u16(camera, 0x33C, frames);
    race_camera_bytes::put_u16(camera, 0x368, before >= 1 ? static_cast<std::uint16_t>(camera.u16(0x368) + 1) : 0);
}

void race_camera_view_timers_4832f0(Bytes camera, Bytes car, unsigned watch, int hold) {
    using namespace VLR_UNITY_ID;
    const std::uint32_t event = car.u32(0x2F0);
    const bool watched = watch != 0 && car.i32(0xD18) > 0;
    if (!watched && (event & 1u) == 0) return;
    // The kind sits in bits 2 to 6: an event word of 0x15 has bit 0 set and holds kind 5.
    const unsigned kind = (event >> 2) & 31u;
    // This counter starts for every kind, before the filter below. The length is stored beside it
    // so that the yaw routine can work out how far the blend has come.
    if (car.i16(0xD68) >= 3) {
        const std::uint16_t n = race_camera_event_frames(kind);
        race_camera_bytes::put_u16(camera, 0x348, n);
        race_camera_bytes::put_u16(camera, 0x346, n);
    }
    unsigned index = 0;
    if (!watched) {
        // Without a watch only these three kinds open an event view; with one, index 0 is used
        // whatever the kind.
        if (kind != 1 && kind != 2 && kind != 5) return;
        index = kind;
    }
    race_camera_bytes::put_u8(camera, 0x360, static_cast<std::uint8_t>(index));
    const std::uint16_t n = race_camera_event_frames(index);
    // Timer and start value are written equal on purpose: that equality is how the view switch
    // recognises the first tick of an event.
    race_camera_bytes::put_u16(camera, 0x340, n);
    race_camera_bytes::put_u16(camera, 0x342, n);
    race_camera_bytes::put_u16(camera, 0x344, hold != 0 ? 90 : 0);
}

void race_camera_view_switch_484a40(Bytes camera, unsigned input_bits, unsigned char block) {
    using namespace VLR_UNITY_ID;
    const std::uint16_t timer = camera.u16(0x340);
    const std::uint8_t index = race_camera_bytes::u8(camera, 0x360);
    if (timer != 0 && index != 14) {
        // First tick of the event: the current view is saved and the event view takes over.
        if (timer == camera.u16(0x342)) {
            const std::uint8_t remembered = race_camera_bytes::u8(camera, 0x34B);
            race_camera_save_4833e0(camera, 30);
            // View 29 is itself a temporary view. Keeping the older remembered one makes sure that
            // the camera later returns to the view from before the event.
            if (view_of(camera) == 29) race_camera_bytes::put_u8(camera, 0x34B, remembered);
            race_camera_bytes::put_u16(camera, 0x340, static_cast<std::uint16_t>(timer - 1));
            race_camera_bytes::put_u8(camera, 0x34A, index == 1 ? 28 : 27);
        } else if (timer == 1) {
            // The save overwrites 0x34B with the event view, so the view to return to has to be
            // read first.
            const std::uint8_t remembered = race_camera_bytes::u8(camera, 0x34B);
            race_camera_save_4833e0(camera, 30);
            race_camera_bytes::put_u16(camera, 0x340, 0);
            // With a hold pending, view 29 comes in between and the remembered view is put back
            // for the end of the hold.
            if (camera.u16(0x344) != 0) {
                race_camera_bytes::put_u8(camera, 0x34B, remembered);
                race_camera_bytes::put_u8(camera, 0x34A, 29);
            } else {
                race_camera_bytes::put_u8(camera, 0x34A, remembered);
            }
        } else {
            race_camera_bytes::put_u16(camera, 0x340, static_cast<std::uint16_t>(timer - 1));
        }
    } else {
        const std::uint16_t hold = camera.u16(0x344);
        if (hold != 0) {
            // Last tick of the hold: the remembered view returns. Until the hold has run out the
            // view button is ignored.
            if (hold == 1) {
                const std::uint8_t remembered = race_camera_bytes::u8(camera, 0x34B);
                race_camera_save_4833e0(camera, 30);
                race_camera_bytes::put_u8(camera, 0x34A, remembered);
            }
            race_camera_bytes::put_u16(camera, 0x344, static_cast<std::uint16_t>(hold - 1));
        } else if ((input_bits & 0x40000u) != 0 && block == 0) {
            race_camera_save_4833e0(camera, 30);
            const std::int8_t v = view_of(camera);
            // The button steps down through the views: 2, 1, 0 and then 2 again.
            race_camera_bytes::put_u8(camera, 0x34A, static_cast<std::uint8_t>(v <= 0 ? 2 : v - 1));
        }
    }
    const std::int16_t transition = camera.i16(0x346);
    if (transition >= 1) race_camera_bytes::put_u16(camera, 0x346, static_cast<std::uint16_t>(transition - 1));
}

void camera_car_flags_4a2ba0(Bytes car, Bytes camera, unsigned char state, int mode) {
    using namespace VLR_UNITY_ID;
    const unsigned s = state & 3u;
    const std::int8_t v = view_of(camera);
    const std::int16_t b = camera.i16(0x33C);
    auto reset = [&] {
        race_camera_bytes::put_u16(car, 0xEA0, 0);
        car.putf(0xE9C, 1.0f);
    };
    auto fade = [&](std::int16_t target) {
        // The fade starts only when the target exceeds the running count, so a fade in progress is
        // not restarted on each call.
        if (car.i16(0xEA0) < target) {
            race_camera_bytes::put_u16(car, 0xEA0, static_cast<std::uint16_t>(target));
            car.putf(0xE9C, static_cast<float>(x87_cos(X87(radians(car.i16(0x162))))));
        }
        const std::int16_t k = car.i16(0xEA0);
        if ((car.u32(0x04) & 0xC000u) == 0x8000u) {
            const float f = car.f32(0xE9C);
            // Taking off 1/k while k counts down gives a straight line to zero: 0.8 with k = 4
            // goes to 0.6, 0.4, 0.2 and 0.
            car.putf(0xE9C, f - f / static_cast<float>(k));
            race_camera_bytes::put_u16(car, 0xEA0, static_cast<std::uint16_t>(k - 1));
        } else {
            car.putf(0xE9C, 1.0f);
            if (k > 10) race_camera_bytes::put_u16(car, 0xEA0, 10);
        }
    };
    const bool moving_mode = mode == 15 || mode == 16 || mode == 17 || mode == 18 || mode == 20 || mode == 21 ||
                             mode == 22;
    if (s == 2 && (moving_mode || (mode == 27 && v >= 2))) {
        const bool inside = (car.u32(0x04) & 0x10u) != 0;
        if (b >= 1) {
            set_display_bits(car, 0x40);
            if (!inside) {
                if (v == 0) fade(b);
                else reset();
            } else if (v != 0) {
                set_display_bits(car, 0x80);
                reset();
            } else {
                if (camera.u16(0x368) == 0) set_display_bits(car, 0x80);
                fade(b);
            }
        } else if (v == 1) {
            set_display_bits(car, 0x80);
            reset();
        } else if (v == 0) {
            // The bits are set before the fade because it tests them. With the count at 0 they
            // select the branch that does not divide by k.
            set_display_bits(car, car.i16(0xEA0) > 0 ? 0x80 : 0x00);
            fade(b);
        } else {
            set_display_bits(car, 0x40);
            reset();
        }
        return;
    }
    set_display_bits(car, 0x40);
    reset();
}

void camera_car_test_482e80(Bytes camera, const PcCameraControl& control) {
    using namespace VLR_UNITY_ID;
    const Bytes car = control.car;
    // Both marks are cleared first, so a camera outside the box leaves no result from an earlier
    // tick.
    car.put32(0x04, car.u32(0x04) & ~0x10u);
    camera.put32(0x354, 0);
    const Bytes driver =
        entry(control.drivers, static_cast<std::int8_t>(race_camera_bytes::u8(car, 0x11)), kDriverEntryBytes);
    const float ex = camera.f32(0x0E0), ey = camera.f32(0x0E4), ez = camera.f32(0x0E8) - 1.0f;
    // The upper limits are at 12 to 20 and the lower ones at 24 to 32. A point on a face counts as
    // inside.
    if (ex <= driver.f32(12) && ey <= driver.f32(16) && ez <= driver.f32(20) && driver.f32(24) <= ex &&
        driver.f32(28) <= ey && driver.f32(32) <= ez) {
        car.put32(0x04, car.u32(0x04) | 0x10u);
        camera.put32(0x354, 1);
    }
    // Has to come last, since it reads the inside bit written just above.
    camera_car_flags_4a2ba0(car, camera, control.scene_state, static_cast<int>(control.mode));
}

float race_camera_yaw_483110(Bytes camera, Bytes car) {
    using namespace VLR_UNITY_ID;
    std::int16_t h = car.i16(0x1FE);
    const std::int16_t yaw = car.i16(0x2E);
    const std::int8_t v = view_of(camera);
    if (v == 0 || v == 1) {
        const float k = v == 0 ? -0.6f : -0.8f;
        // The 16-bit difference wraps, so it gives the shorter way round between the two angles.
        const std::int16_t diff = as_i16(angle_sub(yaw, h));
        const X87 pull = X87(std::fabs(x87_sin(X87(radians(car.i16(0x162)))))) * X87(diff);
        // k is negative, so this moves h towards the car's yaw: with a sine of 1 and a difference
        // of 1000, view 0 moves it by 600.
        h = as_i16(angle_sub(h, truncate_or((X87(k) * pull).value)));
    }
    const std::int16_t counter = camera.i16(0x346);
    if (counter >= 1) {
        // Rises from 0 at the start of the counter towards 1, leading from the stored angle at
        // 0xD8C to the car's yaw.
        const float g = (X87(1.0f) - X87(counter) / X87(camera.i16(0x348))).stored();
        const float y = radians(yaw);
        const float a = near_to(radians(car.i16(0xD8C)), y);
        return camera_angle_wrap((1.0f - g) * a + g * y);
    }
    const float speed = car.f32(0x1C4);
    if (speed > 0.009228498f) return radians(h);
    if (speed <= 0.004614249f) return radians(yaw);
    // Between the two speed limits the yaw changes over gradually: t is 1 at the lower limit, 0.5
    // halfway and 0 at the upper one, where h alone counts.
    float t = 1.0f + (speed - 0.004614249f) * -216.72f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    const float l = radians(yaw);
    const float g = near_to(radians(h), l);
    return camera_angle_wrap(t * l + (1.0f - t) * g);
}

void race_camera_car_matrices_484810(Bytes camera, Bytes car, PcMatrixStack& stack, Bytes entries) {
    using namespace VLR_UNITY_ID;
    const std::int8_t v = view_of(camera);
    const Bytes e = entry(entries, v, kCameraEntryBytes);
    const CourseProbe p{car.f32(0x14), car.f32(0x18), car.f32(0x1C)};
    const float pitch = radians(car.i16(0x2C)), yaw = radians(car.i16(0x2E)), roll = radians(car.i16(0x30));

    // The push and the pop at the end leave the caller's matrix as it was.
    pc_matrix_push(stack);
    pc_matrix_identity(stack);
    pc_matrix_rotate_y(stack, yaw);
    pc_matrix_rotate_x(stack, pitch);
    // Taken before any translation, so the pivot is an offset turned with the car and not yet a
    // world position.
    const CourseProbe pivot = pc_matrix_point(stack, CourseProbe{0.0f, 0.0f, e.f32(44)});

    pc_matrix_identity(stack);
    pc_matrix_translate_vector(stack, p);
    pc_matrix_rotate_y(stack, yaw);
    pc_matrix_rotate_x(stack, pitch);
    if (v <= 21) pc_matrix_rotate_z(stack, roll);
    pc_matrix_get(stack, camera.sub(0x280, kMatrixBytes));

    // Moving to the pivot first makes the camera's own yaw turn about that point and not about the
    // car's origin.
    pc_matrix_identity(stack);
    pc_matrix_translate_vector(stack, pivot);
    pc_matrix_translate_vector(stack, p);
    pc_matrix_rotate_y(stack, race_camera_yaw_483110(camera, car));
    pc_matrix_rotate_x(stack, pitch);
    if (v <= 21) pc_matrix_rotate_z(stack, roll);
    if (car.f32(0x2C8) > 0.0f) {
        pc_matrix_translate_vector(stack, CourseProbe{car.f32(0x2D8), car.f32(0x2DC), car.f32(0x2E0)});
        pc_matrix_rotate_z(stack, car.f32(0x2EC));
        pc_matrix_rotate_y(stack, car.f32(0x2E8));
        pc_matrix_rotate_x(stack, car.f32(0x2E4));
    }
    pc_matrix_get(stack, camera.sub(0x200, kMatrixBytes));

    pc_matrix_identity(stack);
    pc_matrix_translate_vector(stack, pivot);
    pc_matrix_translate_vector(stack, p);
    pc_matrix_rotate_y(stack, race_camera_yaw_483110(camera, car));
    pc_matrix_rotate_x(stack, pitch);
    // This matrix takes its roll from 0x200 in every view, unlike the two before it, which leave
    // roll out above view 21.
    pc_matrix_rotate_z(stack, radians(car.i16(0x200)));
    pc_matrix_get(stack, camera.sub(0x240, kMatrixBytes));
    pc_matrix_pop(stack);
}

}  // namespace velora::driving
