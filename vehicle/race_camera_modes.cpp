/*
 * Places the camera for one frame according to the game mode. camera_control_485fe0 checks the
 * lock words, picks a mode function from the mode number and keeps the previous position before
 * that function overwrites it. The state lives at fixed offsets in the camera bytes: local eye and
 * target at 0x0E0 and 0x0EC, world eye and target at 0x0F8 and 0x104, the view at 0x34A and the
 * blend count at 0x33C. Modes that follow the car set up its frames first, then the eye and
 * target, then the angles, and project last. The view modes share race_camera_eye_look_485590,
 * which blends from the saved view to the new one.
 */
#include "vehicle/race_camera.h"

#include "bridge/x87.h"
#include "bridge/checked_convert.h"
#include "vehicle/race_camera_bytes.h"

#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace velora::driving {

namespace {
namespace VLR_UNITY_ID {

using namespace race_camera_bytes;

CourseProbe probe_at(Bytes b, std::size_t o) { return {b.f32(o), b.f32(o + 4), b.f32(o + 8)}; }
void put_probe(Bytes b, std::size_t o, CourseProbe p) {
    b.putf(o, p.x);
    b.putf(o + 4, p.y);
    b.putf(o + 8, p.z);
}

// The index is signed, so a view of -1 gives an offset of minus one stride. Asking for a range
// past the end makes that fail the same way as an index that is too large, instead of wrapping to
// a huge unsigned offset.
Bytes entry(Bytes table, std::int64_t index, std::size_t stride) {
    const std::int64_t o = index * static_cast<std::int64_t>(stride);
    if (o < 0) table.sub(table.size + 1, stride);  // raises the range error
    return table.sub(static_cast<std::size_t>(o), stride);
}

// Steps the C runtime's rand() sequence held by the caller and returns 0 to 32767. State 1 becomes
// 2745024, which returns 41. Each call moves the shared sequence on, so adding, dropping or
// reordering draws changes later results.
std::uint32_t draw(const PcRaceCameraInputs& in) {
    if (in.random_state == nullptr) throw std::logic_error("camera: rand() without the CRT state");
    *in.random_state = *in.random_state * 214013u + 2531011u;
    return (*in.random_state >> 16) & 0x7FFFu;
}

// Gives whole numbers around zero: n = 30 yields -15 to 14, and n = 1 yields 0. A zero n throws
// before the draw, so the random state stays unchanged.
int centred_rand(const PcRaceCameraInputs& in, int n) {
    if (n == 0) throw std::domain_error("camera shake: division by a zero frame count");
    const int r = static_cast<int>(draw(in));
    return r % n - n / 2;
}

// The roll the car's own lean adds to the camera.
float yaw_term(Bytes car, float x, bool reduced, bool with_body) {
    std::int16_t a = car.i16(0x200);
    // Keeps about three quarters of the lean. The division truncates toward zero, so 1000 becomes
    // 750 and -7 becomes -6.
    if (reduced) a = static_cast<std::int16_t>(a - a / 4);
    X87 r(radians(a));
    // Each sum goes back through a float before the next addition, so merging them into one
    // expression can change the last bits.
    if (with_body) r = X87(r.stored()) + X87(car.f32(0x2EC));
    return (X87(r.stored()) + X87(x)).stored();
}

// Views that take the car's full lean as roll when their entry uses the 0x240 frame.
bool tilted_view(int v) { return (v >= 2 && v <= 21) || (v >= 27 && v <= 29); }

// Carries the local eye and target into world space through the camera matrix at the given offset.
// The push and pop are paired, so the caller's matrix stack is left as it was found.
void frame_eye_target(Bytes camera, PcMatrixStack& stack, std::size_t frame) {
    pc_matrix_push_load(stack, camera.sub(frame, kMatrixBytes));
    put_probe(camera, 0x0F8, pc_matrix_point(stack, probe_at(camera, 0x0E0)));
    put_probe(camera, 0x104, pc_matrix_point(stack, probe_at(camera, 0x0EC)));
    pc_matrix_pop(stack);
}

void copy_car_position(Bytes camera, Bytes car) { copy_words(camera, 0x0D4, car, 0x14, 3); }

}  // namespace VLR_UNITY_ID
}  // namespace

// Builds a private entry for the view, pushes the car's pitch into the history, then either blends
// from the saved view or sets the new one outright, and last lifts the eye off the course. It
// advances the history and the blend count, so it must run once per frame.
void race_camera_eye_look_485590(Bytes car, Bytes camera, Bytes table_entry, int frames, PcMatrixStack& stack,
                                 const PcRaceCameraInputs& in) {
    using namespace VLR_UNITY_ID;
    const int v = race_camera_bytes::u8(camera, 0x34A);
    const std::int8_t kind = static_cast<std::int8_t>(race_camera_bytes::u8(car, 0x11));
    // The view adjustments below write into this copy, which keeps the shared table unchanged for
    // the next frame.
    std::array<std::uint8_t, kCameraEntryBytes> local{};
    std::memcpy(local.data(), table_entry.sub(0, kCameraEntryBytes).data, kCameraEntryBytes);
    const Bytes e(local.data(), local.size());
    Bytes view_entry;
    if (v == 1) {
        // Eye and target both start at the driver's point, then the target moves one unit down z,
        // so view 1 looks straight along negative z in the car's frame.
        const Bytes d = entry(in.drivers, kind, kDriverEntryBytes);
        copy_words(e, 0, d, 0, 3);
        copy_words(e, 12, d, 0, 3);
        e.putf(20, e.f32(20) - 1.0f);
    } else if (v >= 2 && v <= 21) {
        // The view table holds 30 car kinds per view: view 3 with kind 4 is entry 34.
        view_entry = entry(in.views, std::int64_t{v - 2} * 30 + kind, kViewEntryBytes);
        copy_words(e, 0, view_entry, 0, 3);
        copy_words(e, 12, view_entry, 12, 3);
    } else if (v == 27 || v == 28) {
        e.putf(16, e.f32(16) + car.f32(0x2DC));
    }
    // Must follow the copies above, which overwrite the eye's z. The demo camera moves its frame
    // by this same distance, so there the two offsets work against each other.
    e.putf(8, e.f32(8) - e.f32(44));

    std::int32_t sum = 0;
    // Runs from the back so that no sample is overwritten before it has moved. The oldest of the
    // 30 drops out, and sum holds the 29 that stay. The history is kept up in every view, so views
    // 2 to 21 find it filled when they are chosen.
    for (int i = 28; i >= 0; --i) {
        const std::int16_t p = camera.i16(0x300 + std::size_t(i) * 2);
        race_camera_bytes::put_u16(camera, 0x300 + std::size_t(i + 1) * 2, static_cast<std::uint16_t>(p));
        sum += p;
    }
    const std::int16_t newest = car.i16(0x1FC);
    race_camera_bytes::put_u16(camera, 0x300, static_cast<std::uint16_t>(newest));
    if (v >= 2 && v <= 21) {
        // The 29 kept samples and the newest make 30, hence the factor of one thirtieth. Thirty
        // samples of 910 average to 910, about 5 degrees.
        const std::int32_t mean = truncate_or(static_cast<float>(sum + newest) * 0.033333335f);
        // The entry scales the mean pitch, then limits it with an upper and a lower bound given in
        // degrees. The lower bound is applied last, so it wins if the two cross.
        float p = (X87(radians(mean)) * X87(view_entry.f32(24))).stored();
        p = std::min(p, view_entry.f32(28) * 0.017453292f);
        p = std::max(p, view_entry.f32(32) * 0.017453292f);
        // Swings the eye on an arc whose radius is the z distance to the target. With eye z 6,
        // target z 1 and pitch 0.1, the radius is 5: the eye rises by about 0.5 and its z becomes
        // about 4.98.
        const float d = std::fabs(e.f32(20) - e.f32(8));
        e.putf(4, (X87(x87_sin(X87(p))) * X87(d) + X87(e.f32(4))).stored());
        e.putf(8, (X87(x87_cos(X87(p))) * X87(d)).stored());
    }

    const std::int16_t n = camera.i16(0x33C);
    const std::uint32_t selector = e.u32(48);
    if (n != 0) {
        // w is the share of the old view. With 30 frames it is 1.0 at n = 30 and about 0.033 at n
        // = 1, and the next call takes the branch without a blend. A zero length counts as all old
        // view instead of dividing by zero.
        const float w = frames != 0 ? static_cast<float>(n) / static_cast<float>(frames) : 1.0f;
        camera.putf(0x364, w);
        const float s = 1.0f - w;
        // m0 is the frame being left and m1 the one being entered; each is either 0x200 or 0x240.
        const std::size_t m0 = camera.u32(0x350) != 0 ? 0x200 : 0x240;
        const std::size_t m1 = selector != 0 ? 0x200 : 0x240;
        auto row = [&](std::size_t m, int r) { return probe_at(camera, m + std::size_t(r) * 16); };
        auto mix = [&](CourseProbe a, CourseProbe b) {
            return CourseProbe{a.x + (b.x - a.x) * s, a.y + (b.y - a.y) * s, a.z + (b.z - a.z) * s};
        };
        // Mixed axes are no longer of unit length or at right angles. So z is normalized first,
        // the part of x along z is removed, and y is their cross product, which makes the frame a
        // plain rotation again. The projection of x relies on z already having unit length.
        const CourseProbe z = pc_normalize_vector_40ef00(mix(row(m0, 2), row(m1, 2)));
        const CourseProbe x0 = mix(row(m0, 0), row(m1, 0));
        const float dot = x0.z * z.z + (x0.y * z.y + x0.x * z.x);
        const CourseProbe x = pc_normalize_vector_40ef00({x0.x - z.x * dot, x0.y - z.y * dot, x0.z - z.z * dot});
        const CourseProbe y = pc_normalize_vector_40ef00({(X87(z.y) * X87(x.z) - X87(z.z) * X87(x.y)).stored(),
                                                          (X87(z.z) * X87(x.x) - X87(z.x) * X87(x.z)).stored(),
                                                          (X87(z.x) * X87(x.y) - X87(z.y) * X87(x.x)).stored()});
        const CourseProbe a = row(m0, 3), b = row(m1, 3);
        const CourseProbe t{w * a.x + s * b.x, w * a.y + s * b.y, w * a.z + s * b.z};
        std::array<std::uint8_t, kMatrixBytes> ref{};
        const Bytes r(ref.data(), ref.size());
        const CourseProbe rows[4] = {x, y, z, t};
        for (int i = 0; i < 4; ++i) {
            put_probe(r, std::size_t(i) * 16, rows[i]);
            // The fourth column comes from the old frame and is not blended.
            r.putf(std::size_t(i) * 16 + 12, camera.f32(m0 + std::size_t(i) * 16 + 12));
        }
        pc_matrix_push_load(stack, r);
        pc_matrix_get(stack, camera.sub(0x2C0, kMatrixBytes));
        // Eye and target are blended in local coordinates and then carried through the blended
        // frame, so the transition moves along with the car.
        for (std::size_t k = 0; k < 6; ++k)
            camera.putf(0x0E0 + k * 4, w * camera.f32(0x110 + k * 4) + s * e.f32(k * 4));
        put_probe(camera, 0x0F8, pc_matrix_point(stack, probe_at(camera, 0x0E0)));
        put_probe(camera, 0x104, pc_matrix_point(stack, probe_at(camera, 0x0EC)));
        pc_matrix_pop(stack);
        float roll = e.f32(32);
        // The lean goes into the new view's roll before weighting, so it fades in with the blend.
        if (selector == 0 && tilted_view(v)) roll = yaw_term(car, roll, false, false);
        camera.putf(0x130, s * roll + w * camera.f32(0x134));
        const float fov = w * camera.f32(0x0A8) + s * e.f32(36);
        camera.putf(0x0A4, fov);
        camera.putf(0x0AC, fov);
        camera.putf(0x0C4, w * camera.f32(0x0CC) + s * e.f32(24));
        camera.putf(0x0C8, w * camera.f32(0x0D0) + s * e.f32(28));
        camera.putf(0x358, w * camera.f32(0x35C) + s * e.f32(40));
        // Counts one step per call. When it reaches zero, the next call uses the new view alone.
        race_camera_bytes::put_u16(camera, 0x33C, static_cast<std::uint16_t>(n - 1));
    } else {
        pc_matrix_push(stack);
        pc_matrix_load(stack, camera.sub(selector != 0 ? 0x200 : 0x240, kMatrixBytes));
        pc_matrix_get(stack, camera.sub(0x2C0, kMatrixBytes));
        // Within this function the frame in use is recorded only here, so during a blend 0x34C
        // keeps its earlier value.
        camera.put32(0x34C, selector);
        copy_words(camera, 0x0E0, e, 0, 3);
        copy_words(camera, 0x0EC, e, 12, 3);
        put_probe(camera, 0x0F8, pc_matrix_point(stack, probe_at(camera, 0x0E0)));
        put_probe(camera, 0x104, pc_matrix_point(stack, probe_at(camera, 0x0EC)));
        pc_matrix_pop(stack);
        float roll = e.f32(32);
        // Views 0 and 1 in the 0x200 frame get the reduced lean plus the car's value at 0x2EC. The
        // tilted views in the 0x240 frame get the full lean without it.
        if (selector != 0 && (v == 0 || v == 1)) roll = yaw_term(car, roll, true, true);
        if (selector == 0 && tilted_view(v)) roll = yaw_term(car, roll, false, false);
        camera.putf(0x130, roll);
        camera.putf(0x0A4, e.f32(36));
        camera.putf(0x0AC, e.f32(36));
        camera.putf(0x0C4, e.f32(24));
        camera.putf(0x0C8, e.f32(28));
        camera.putf(0x358, e.f32(40));
        camera.putf(0x364, 0.0f);
    }

    if (in.course_query == nullptr) throw std::logic_error("485590 needs the 43EB60 course query");
    // The query works on a copy of the eye, and just its y is used afterwards.
    CourseProbe q = probe_at(camera, 0x0F8);
    in.course_query(in.course_context, q);
    const float floor = q.y + 0.75f;
    // Keeps the eye at least 0.75 above the queried height: height 2.0 and eye 2.5 give 2.75. The
    // negated test also replaces an eye height that is not a number, since comparisons with one
    // are false.
    if (!(floor < camera.f32(0x0FC))) camera.putf(0x0FC, floor);
}

float race_camera_start_485250(Bytes camera, PcMatrixStack& stack, PcCameraDevice& device,
                               const PcCameraScreen& screen, const PcCameraBlend& blend,
                               const PcRaceCameraInputs& in) {
    using namespace VLR_UNITY_ID;
    copy_car_position(camera, in.car);
    race_camera_car_matrices_484810(camera, in.car, stack, in.entries);
    camera_fov_483c10(camera, screen);
    camera.put32(0x34C, 1);
    frame_eye_target(camera, stack, 0x280);
    race_camera_angles_484df0(camera);
    // The count checks below come after the projection, so a changed view byte first shows on the
    // next frame. Both match one exact count; 181 is the lowest that race_camera_mode16 still
    // sends here.
    const float r = camera_project_484bd0(camera, stack, device, screen, blend);
    if (in.start_counter == 181) race_camera_save_4833e0(camera, 0);
    if (in.start_counter == 299) race_camera_bytes::put_u8(camera, 0x34A, in.race_view);
    return r;
}

float race_camera_start_lan_485300(Bytes camera, PcMatrixStack& stack, PcCameraDevice& device,
                                   const PcCameraScreen& screen, const PcCameraBlend& blend,
                                   const PcRaceCameraInputs& in) {
    using namespace VLR_UNITY_ID;
    put_probe(camera, 0x0D4, {0.0f, 0.0f, 0.0f});
    pc_matrix_push_unit(stack);
    // With all three frames at unit and the position at the origin, the local eye and target are
    // already world coordinates.
    for (std::size_t o : {0x280u, 0x200u, 0x240u}) pc_matrix_get(stack, camera.sub(o, kMatrixBytes));
    pc_matrix_pop(stack);
    camera_fov_483c10(camera, screen);
    camera.put32(0x34C, 1);
    frame_eye_target(camera, stack, 0x280);
    race_camera_angles_484df0(camera);
    const float r = camera_project_484bd0(camera, stack, device, screen, blend);
    if (in.start_counter == 181) race_camera_save_4833e0(camera, 0);
    if (in.start_counter == 359) race_camera_bytes::put_u8(camera, 0x34A, in.race_view);
    return r;
}

float race_camera_race_4858d0(Bytes camera, PcMatrixStack& stack, PcCameraDevice& device, const PcCameraScreen& screen,
                              const PcCameraBlend& blend, const PcRaceCameraInputs& in) {
    using namespace VLR_UNITY_ID;
    copy_car_position(camera, in.car);
    race_camera_car_matrices_484810(camera, in.car, stack, in.entries);
    if (camera.u16(0x340) == 0)
        race_camera_view_timers_4832f0(camera, in.car, in.race_flag, static_cast<int>(in.mode_word));
    // Must come before the entry is looked up, so that a new view takes effect in this same frame.
    if (in.switch_lock == 0) race_camera_view_switch_484a40(camera, in.input_bits, in.switch_block);
    race_camera_eye_look_485590(in.car, camera, entry(in.entries, view_of(camera), kCameraEntryBytes), 30, stack, in);
    if (in.race_flag != 0) {
        // A nonzero 0x354 cancels a running shake for good instead of pausing it, and skips the
        // pull back as well.
        if (camera.u32(0x354) != 0) {
            camera.put32(0x378, 0);
            camera.put32(0x37C, 0);
        } else {
            const float k = in.pull_back;
            CourseProbe eye = probe_at(camera, 0x0F8);
            const CourseProbe target = probe_at(camera, 0x104);
            if (k > 0.0f) {
                // Moves the eye away from the target along their line and lowers it a little. At k
                // = 1 an eye 10 units away ends up 12 away and then drops 0.25; the drop stops
                // growing at 0.3.
                const float f = k * 0.2f;
                eye.x += (eye.x - target.x) * f;
                eye.y += (eye.y - target.y) * f;
                eye.z += f * (eye.z - target.z);
                eye.y -= std::min(k * 0.25f, 0.3f);
            }
            if (camera.u32(0x378) != 0) {
                // n is the number of shake frames left and scales the offsets, so the shake dies
                // down. A set flag with a zero count throws in centred_rand.
                const std::int32_t n = camera.i32(0x37C);
                const float a = camera.f32(0x380);
                // The result is dropped on purpose of the next line: bit 16 of the state is the
                // low bit of this draw and picks a sign below. The call also checks the state
                // pointer before it is read directly.
                draw(in);
                const std::uint32_t after_first = *in.random_state;
                const float sx = a * 0.5f * static_cast<float>(centred_rand(in, n));
                const float u = static_cast<float>(draw(in)) / 32768.0f;
                const float h = static_cast<float>(n) * 0.5f;
                // v lies between -h and h, so for positive a and n the eye moves up, not down.
                // With n = 30 and a = 0.01, sy falls between 0 and 0.6, while sx and sz stay
                // within -0.075 and 0.07.
                const float v = (after_first & 0x10000u) == 0 ? h * u : -h * u;
                const float sy = (a + a) * (h + v);
                const float sz = a * 0.5f * static_cast<float>(centred_rand(in, n));
                camera.putf(0x36C, sx);
                camera.putf(0x370, sy);
                camera.putf(0x374, sz);
                eye.x += sx;
                eye.y += sy;
                eye.z += sz;
                // The subtraction is done unsigned to avoid signed overflow at the lowest value.
                camera.puti(0x37C, static_cast<std::int32_t>(static_cast<std::uint32_t>(n) - 1u));
                // Clearing the flag with the last frame keeps the countdown from reaching
                // centred_rand with zero.
                if (n <= 1) {
                    camera.put32(0x378, 0);
                    camera.put32(0x37C, 0);
                }
            }
            // The target is not shaken, and the angles are worked out after the eye is stored.
            put_probe(camera, 0x0F8, eye);
        }
    }
    race_camera_angles_484df0(camera);
    return camera_project_484bd0(camera, stack, device, screen, blend);
}

float race_camera_mode16(Bytes camera, PcMatrixStack& stack, PcCameraDevice& device, const PcCameraScreen& screen,
                         const PcCameraBlend& blend, const PcRaceCameraInputs& in) {
    // The counter is read as signed 16 bits, so 0xFFFF counts as -1 and goes to the race camera.
    if (static_cast<std::int16_t>(in.start_counter) < 181)
        return race_camera_race_4858d0(camera, stack, device, screen, blend, in);
    if (in.mode_word == 3 || in.mode_word == 4)
        return race_camera_start_lan_485300(camera, stack, device, screen, blend, in);
    return race_camera_start_485250(camera, stack, device, screen, blend, in);
}

float race_camera_demo_485b40(Bytes camera, PcMatrixStack& stack, PcCameraDevice& device, const PcCameraScreen& screen,
                              const PcCameraBlend& blend, const PcRaceCameraInputs& in) {
    using namespace VLR_UNITY_ID;
    const Bytes car = in.car;
    // Without a demo record the camera follows the car in view 2, in a frame built here instead of
    // by race_camera_car_matrices_484810.
    if (in.demo.size == 0) {
        race_camera_bytes::put_u8(camera, 0x34A, 2);
        copy_car_position(camera, car);
        const Bytes e2 = entry(in.entries, 2, kCameraEntryBytes);
        pc_matrix_push_unit(stack);
        pc_matrix_rotate_y(stack, radians(car.i16(0x2E)));
        pc_matrix_rotate_x(stack, radians(car.i16(0x2C)));
        // The pivot is turned by the angles at 0x2E and 0x2C alone. The stack is then reset, so
        // the frame itself turns by the angles at 0x1FE, 0x1FC and 0x200.
        const CourseProbe pivot = pc_matrix_point(stack, {0.0f, 0.0f, e2.f32(44)});
        pc_matrix_identity(stack);
        pc_matrix_translate_vector(stack, pivot);
        pc_matrix_translate_vector(stack, probe_at(car, 0x14));
        pc_matrix_rotate_y(stack, radians(car.i16(0x1FE)));
        pc_matrix_rotate_x(stack, radians(car.i16(0x1FC)));
        pc_matrix_rotate_z(stack, radians(car.i16(0x200)));
        pc_matrix_get(stack, camera.sub(0x240, kMatrixBytes));
        // Both frames get the same matrix, so the entry's selector makes no difference to the
        // placement.
        pc_matrix_get(stack, camera.sub(0x200, kMatrixBytes));
        pc_matrix_pop(stack);
        if (camera.u16(0x340) == 0)
            race_camera_view_timers_4832f0(camera, car, in.race_flag, static_cast<int>(in.mode_word));
        race_camera_eye_look_485590(car, camera, e2, 30, stack, in);
    } else {
        const Bytes rec = in.demo.sub(0, 68);
        const float near_plane = rec.f32(64);
        // Zero, negative and not-a-number distances fall back to 0.1.
        camera.putf(0x0BC, near_plane > 0.0f ? near_plane : 0.1f);
        const std::uint32_t kind = rec.u32(4);
        if (kind == 1) {
            copy_car_position(camera, car);
            race_camera_car_matrices_484810(camera, car, stack, in.entries);
            if (camera.u16(0x340) == 0)
                race_camera_view_timers_4832f0(camera, car, in.race_flag, static_cast<int>(in.mode_word));
            race_camera_view_switch_484a40(camera, in.input_bits, in.switch_block);
            // The record's view counts from one and replaces what the view switch chose: 3 becomes
            // view 2. A 0 wraps to 255, which reads back as view -1 and raises the range error in
            // entry.
            race_camera_bytes::put_u8(camera, 0x34A, static_cast<std::uint8_t>(race_camera_bytes::u8(rec, 48) - 1));
            race_camera_eye_look_485590(car, camera, entry(in.entries, view_of(camera), kCameraEntryBytes), 30,
                                        stack, in);
        } else if (kind == 0) {
            // This shot looks from an anchor point to a point on the car, each carried to world
            // space by its own matrix.
            const Bytes anchor_matrix = car.u32(0x5C) != 0 ? in.anchor1 : in.anchor0;
            const CourseProbe anchor = pc_transform_point(anchor_matrix, probe_at(rec, 8));
            CourseProbe target = pc_transform_point(car.sub(0xB0, kMatrixBytes), probe_at(rec, 20));
            const float g = rec.f32(32);
            if (g > 0.0f) {
                // Each axis takes its own draw, in the order x, y, z. With g = 0.2 the amount
                // added runs from 0.1 to just under 0.3.
                for (float* c : {&target.x, &target.y, &target.z})
                    *c = g * 0.5f + (g * static_cast<float>(draw(in)) / 32768.0f + *c);
            }
            const CourseProbe d{target.x - anchor.x, target.y - anchor.y, target.z - anchor.z};
            const float dist = x87_sqrt(X87((d.z * d.z + d.y * d.y) + d.x * d.x)).stored();
            float fov = rec.f32(36) * 0.017453292f;
            const float zoom = rec.f32(44);
            // Closer than zoom, the angle slides toward the record's second one: 60 and 30 degrees
            // at half the distance give 45. The distance is not negative, so a zoom of zero fails
            // the test and is not divided by.
            if (dist < zoom) fov = fov + (rec.f32(40) * 0.017453292f - fov) * (1.0f - dist / zoom);
            camera.putf(0x0A4, fov);
            camera.putf(0x0AC, fov);
            put_probe(camera, 0x104, target);
            // Each axis has its own fraction of the way from anchor to target: 0 stays at the
            // anchor, 1 reaches the target.
            put_probe(camera, 0x0F8, {anchor.x + d.x * rec.f32(52), anchor.y + d.y * rec.f32(56),
                                      anchor.z + d.z * rec.f32(60)});
        }
    }
    // Record kinds other than 0 and 1 arrive here with the eye and target of an earlier frame.
    race_camera_angles_484df0(camera);
    return camera_project_484bd0(camera, stack, device, screen, blend);
}

float race_camera_goal_4853d0(Bytes camera, PcMatrixStack& stack, PcCameraDevice& device, const PcCameraScreen& screen,
                              const PcCameraBlend& blend, const PcRaceCameraInputs& in) {
    using namespace VLR_UNITY_ID;
    copy_car_position(camera, in.car);
    race_camera_car_matrices_484810(camera, in.car, stack, in.entries);
    camera_fov_483c10(camera, screen);
    camera.put32(0x34C, 1);
    frame_eye_target(camera, stack, 0x280);
    // The car's position was needed for the frames above; from here on 0x0D4 holds the world eye.
    // It has to follow the transform that fills 0x0F8.
    copy_words(camera, 0x0D4, 0x0F8, 3);
    race_camera_angles_484df0(camera);
    return camera_project_484bd0(camera, stack, device, screen, blend);
}

float race_camera_timeover_485830(Bytes camera, PcMatrixStack& stack, PcCameraDevice& device,
                                  const PcCameraScreen& screen, const PcCameraBlend& blend,
                                  const PcRaceCameraInputs& in) {
    using namespace VLR_UNITY_ID;
    copy_car_position(camera, in.car);
    race_camera_car_matrices_484810(camera, in.car, stack, in.entries);
    const int v = view_of(camera);
    // Views 26 to 29 are kept. Others are saved while the camera still holds them and then
    // switched to 26, so the save happens on entry and not every frame. Its 30 matches the blend
    // length passed below.
    if (v < 26 || v > 29) {
        race_camera_save_4833e0(camera, 30);
        race_camera_bytes::put_u8(camera, 0x34A, 26);
    }
    race_camera_eye_look_485590(in.car, camera, entry(in.entries, view_of(camera), kCameraEntryBytes), 30, stack, in);
    race_camera_angles_484df0(camera);
    return camera_project_484bd0(camera, stack, device, screen, blend);
}

float race_camera_ending_485470(Bytes camera, PcMatrixStack& stack, PcCameraDevice& device,
                                const PcCameraScreen& screen, const PcCameraBlend& blend) {
    // Uses the local eye and target as world coordinates with no frame applied, and makes the eye
    // the camera position too.
    copy_words(camera, 0x0F8, 0x0E0, 3);
    copy_words(camera, 0x104, 0x0EC, 3);
    copy_words(camera, 0x0D4, 0x0E0, 3);
    camera.put32(0x34C, 1);
    race_camera_angles_484df0(camera);
    return camera_project_484bd0(camera, stack, device, screen, blend);
}


bool camera_control_485fe0(Bytes camera, PcMatrixStack& stack, PcCameraDevice& device, const PcCameraScreen& screen,
                           const PcCameraBlend& blend, const PcCameraControl& control) {
    using namespace VLR_UNITY_ID;
    // One nonzero lock word stops every mode below. The debug camera looks at 0x094 alone, so it
    // still runs when just the other two are set.
    const bool unlocked = camera.u32(0x094) == 0 && camera.u32(0x098) == 0 && camera.u32(0x09C) == 0;
    const std::uint32_t m = control.mode;
    const bool with_race = control.race != nullptr;
    const bool debug = control.debug_camera != 0 && camera.u32(0x094) == 0;
    const bool mode10 = unlocked && m == 10;
    // These modes get the saved position and the cabin test but no new eye or projection. The mode
    // is unsigned, so a negative number converted to it falls under m > 36.
    const bool cabin_only = unlocked && (m <= 2 || (m >= 4 && m <= 9) || m == 11 || m == 12 || m == 15 || m == 23 ||
                                         m == 25 || m == 26 || (m >= 28 && m <= 31) || m == 33 || m > 36);
    const bool race = unlocked && with_race && race_camera_mode_48618d(static_cast<int>(m));
    const bool demo = unlocked && with_race && m == 3;
    const bool goal = unlocked && with_race && (m == 19 || m == 27 || m == 34 || m == 35);
    const bool timeover = unlocked && with_race && (m == 20 || m == 21 || m == 22);
    const bool ending = unlocked && m == 24;
    const bool preset = unlocked && (m == 32 || m == 36);
    const bool any = mode10 || cabin_only || race || demo || goal || timeover || ending || preset;
    // Nothing has been written yet, so a false return leaves the camera untouched.
    if (!any && !debug) return false;

    constexpr float kThirtyFive = 0.61086524f;
    if (!debug && (mode10 || cabin_only || race || demo || goal || timeover || ending)) {
        // Must come before the mode functions, which overwrite 0x0D4; 0x3A8 then holds the
        // position from before this frame.
        copy_words(camera, 0x3A8, 0x0D4, 3);
        camera_car_test_482e80(camera, control);
        if (mode10) {
            // A fixed eye with its angles written directly, pitched by -11 degrees, so no angle
            // step is needed before the projection. The three field of view slots get 35 degrees.
            put_probe(camera, 0x0F8, {0.0f, 4.65f, 0.0f});
            put_probe(camera, 0x128, {-0.19198622f, 0.0f, 0.0f});
            for (std::size_t o : {0x0A0u, 0x0A4u, 0x0ACu}) camera.putf(o, kThirtyFive);
            camera_project_484bd0(camera, stack, device, screen, blend);
        } else if (race) {
            race_camera_mode16(camera, stack, device, screen, blend, *control.race);
        } else if (demo) {
            // The ending camera takes over the demo only when the race end is 3 or 4 and the blend
            // is fixed.
            if ((control.race->race_end == 3 || control.race->race_end == 4) && blend.fixed != 0)
                race_camera_ending_485470(camera, stack, device, screen, blend);
            else
                race_camera_demo_485b40(camera, stack, device, screen, blend, *control.race);
        } else if (goal) {
            race_camera_goal_4853d0(camera, stack, device, screen, blend, *control.race);
        } else if (timeover) {
            race_camera_timeover_485830(camera, stack, device, screen, blend, *control.race);
        } else if (ending) {
            race_camera_ending_485470(camera, stack, device, screen, blend);
        }
        return true;
    }

    static constexpr CourseProbe kPresetEye[2] = {{-1.55f, 5.75f, 2.75f}, {-3.0f, 7.15f, 7.0f}};
    // The unsigned cast turns a negative preset into a large one, so a single test covers both
    // ends. It runs before the first write, so a throw leaves the camera unchanged.
    if (preset && !debug && static_cast<std::uint32_t>(control.preset) >= 2)
        throw std::out_of_range("camera preset 819634 outside the two authored entries");
    copy_words(camera, 0x3A8, 0x0D4, 3);
    // The debug camera skips the cabin test and the preset, and projects with the eye and angles
    // already stored.
    if (!debug) {
        camera_car_test_482e80(camera, control);
        put_probe(camera, 0x0F8, kPresetEye[control.preset]);
        put_probe(camera, 0x128, {-0.19198622f, 0.0f, 0.0f});
        for (std::size_t o : {0x0A0u, 0x0A4u, 0x0ACu}) camera.putf(o, kThirtyFive);
    }
    camera_project_484bd0(camera, stack, device, screen, blend);
    return true;
}

}  // namespace velora::driving
