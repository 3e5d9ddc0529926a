/*
 * Chooses the gear and sets the grip of the wheels. Both transmissions change the gear and leave a
 * code in gear_sequence, 1 for up and 3 for down, which accel_operation and auto_clutch_control
 * then play out. get_road_mu fills in each wheel's mu from its surface and ends with
 * ass_mu_control, which adjusts the four values against each other.
 */
#include "vehicle/driving_steps.h"

#include <stdexcept>

namespace velora::driving {

void auto_transmission(Bytes car_work, Bytes parameters) {
    std::uint32_t g = car_work.u32(car::gear);
    if (g >= 8) throw std::domain_error("automatic transmission gear outside validated table");
    const float n = car_work.f32(car::ground_speed);
    const std::int32_t brake = car_work.i32(car::brake);
    const std::uint32_t top = parameters.u32(param_row(56));
    // Gear 7 reads the first entry of the next table, as the game does.
    int sequence = -1;
    // Braking at 128 or more rules out an upshift and selects the other downshift table below.
    if (n > car_work.f32(car::upshift_speeds + 4 * g) && brake < 128) {
        g = g + 1;
        sequence = 1;
    } else {
        const std::size_t table = brake < 128 ? car::downshift_speeds : car::downshift_speeds_braking;
        if (car_work.f32(table + 4 * g) > n && get_u8(car_work, car::impact_level) == 0) {
            g = g - 1u;  // from gear 0 this wraps and the top gear is taken below
            sequence = 3;
        }
    }
    get_u8(car_work, car::gear_sequence);  // both fields checked before the first write
    if (sequence >= 0) put_u8(car_work, car::gear_sequence, static_cast<std::uint8_t>(sequence));
    car_work.put32(car::gear, g < top ? g : top);
}

void manual_transmission(Bytes car_work, Bytes physical_work, Bytes parameters, bool hold, bool shift_up,
                         bool shift_down) {
    // Runs before the hold test, so hold blocks the driver's requests but not the automatic
    // shifts.
    if (car_work.u32(car::auto_in_manual) != 0) auto_transmission(car_work, parameters);
    if (hold) return;
    if (shift_up) {
        // A shift request ends automatic mode even when the gear is already at the top.
        car_work.put32(car::auto_in_manual, 0);
        const std::uint32_t gear = car_work.u32(car::gear);
        if (gear < parameters.u32(param_row(56))) {
            car_work.put32(car::gear, gear + 1);
            put_u8(car_work, car::gear_sequence, 1);
        }
        return;
    }
    if (!shift_down) return;
    const std::uint32_t g = car_work.u32(car::gear);
    car_work.put32(car::auto_in_manual, 0);
    if (g < 2) return;
    car_work.put32(car::gear, g - 1);
    const float s = predicted_engine_speed(car_work, physical_work, parameters, g - 1);
    // An ordinary downshift: the lower gear stays under the speed limit, or the driver is braking
    // hard or is nearly off the pedal.
    if (s < parameters.f32(param_row(75)) || car_work.i32(car::brake) > 127 || car_work.i32(car::accelerator) < 17) {
        put_u8(car_work, car::gear_sequence, 3);
        return;
    }
    // Over-rev downshift.
    if (get_i8(car_work, car::rear_grip_counter) <= 11) {
        car_work.puti(car::overrev_counter_a, 180);
        car_work.puti(car::overrev_counter_b, 60);
    }
    car_work.puti(car::overrev_counter_c, 60);
    put_u8(car_work, car::rear_grip_counter, 80);
    put_u8(car_work, car::gear_sequence, 0);
}

void get_road_mu(Bytes car_work, Bytes physical_work, const RoadMuSource& source) {
    if (source.available && source.lookup == nullptr)
        throw std::invalid_argument("road Mu service marked available without lookup");
    const std::uint32_t key = car_work.u32(car::road_key);
    for (const Bytes& w : embedded_wheels(physical_work)) {
        const std::uint32_t a = w.u32(wheel::surface);
        float mu;
        if (source.available) {
            mu = source.lookup(source.user, key, a);
        } else if (a == 1) {
            // Surfaces are compared as whole values, not as bits, so a mix such as 12 falls
            // through to 1.0.
            mu = 0.0f;
        } else if (a == 4 || a == 8 || a == 16 || a == 0x8000) {
            mu = 0.7f;
        } else {
            mu = 1.0f;
        }
        w.putf(wheel::mu, mu);
    }
    ass_mu_control(physical_work);
}

void ass_mu_control(Bytes physical_work) {
    const std::array<Bytes, 4> w = embedded_wheels(physical_work);
    float mu[4];
    for (int i = 0; i < 4; ++i) mu[i] = w[static_cast<std::size_t>(i)].f32(wheel::mu);
    const std::int16_t slip2 = w[2].i16(wheel::slip_angle);
    const std::int16_t slip3 = w[3].i16(wheel::slip_angle);
    // The slip sign of wheel 2 or 3 decides which front wheel is lowered to match the other, and
    // only the grippier one changes.
    if (slip2 < 0 && mu[1] > mu[0]) {
        mu[1] = mu[0];
        w[1].putf(wheel::mu, mu[1]);
    }
    if (slip3 >= 1 && mu[0] > mu[1]) {
        mu[0] = mu[1];
        w[0].putf(wheel::mu, mu[0]);
    }
    // Must follow the front matching. With front values 0.7 and 1.0 and wheel 1 lowered to 0.7,
    // wheel 3 is raised to at least 0.7, not 1.0.
    if (mu[0] > mu[2]) w[2].putf(wheel::mu, mu[0]);
    if (mu[1] > mu[3]) w[3].putf(wheel::mu, mu[1]);
}

}  // namespace velora::driving
