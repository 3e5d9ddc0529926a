/*
 * Carries the player car through one frame by editing its work bytes in place and asking a
 * callback, by x86 address, for the routines in between. The steps share state through the car and
 * physical views and the input records, which the callbacks may fill midway, so values are read
 * where they are used and the order of requests matters. The passenger-mode control may ask for
 * 0x4A8330, which in turn asks for the common step 0x4A8100; both requests go through the
 * callback, not a direct call. View sizes are checked before the first request.
 */
#include "race_core/player_car_control.h"

#include "bridge/checked_convert.h"
#include "bridge/x87.h"
#include "race_core/car_math.h"
#include "runtime/service_hole.h"
#include "vehicle/x87_vector.h"

namespace velora::driving {
namespace {

using u32 = std::uint32_t;
namespace VLR_UNITY_ID {
using namespace car_math;

constexpr u32 kNoArgument = 0;
constexpr u32 kPlayer = 0xFFFFFFFFu;  // the passenger-mode children's "this car"

template <class Services>
void call(const Services& services, const char* routine, const char* member, u32 address, u32 argument = kNoArgument) {
    // Without a callback the request is reported under the routine's name, and no routine is run
    // for it.
    if (services.callback == nullptr) {
        service_hole(routine, member);
        return;
    }
    services.callback(services.user, address, argument);
}

void ctrl(const PcGamePlCarServices& s, u32 address) {
    call(s, "game_pl_car_ctrl_4a8330", "svc.callback", address);
}
void common(const PcCommonPlCarServices& s, u32 address) {
    call(s, "common_pl_car_4a8100", "services.callback", address);
}
void pas(const PcPasPlCarServices& s, u32 address, u32 argument) {
    call(s, "pas_pl_car_ctrl_475720", "svc.callback", address, argument);
}

void set_bit(u32& word, int to, bool on) { word = on ? (word | (1u << to)) : (word & ~(1u << to)); }

}  // namespace VLR_UNITY_ID
}  // namespace

void game_pl_car_ctrl_4a8330(Bytes car, const PcGamePlCarParentInputs& inputs, PcGamePlCarParentState& state,
                             const PcGamePlCarServices& services) {
    using namespace VLR_UNITY_ID;
    // The highest word written is +4168, which ends at 4172.
    car.require(4172);

    ctrl(services, 0x43F9F0);  // 1
    if (inputs.paused == 0) {
        ctrl(services, 0x43F9C0);
        if (inputs.second_flag == 0) ctrl(services, 0x44FF10);
    }

    // Bits 6 and 8 are copied one place up and stay set themselves: with flag bits 16 and 17
    // clear, 0x140 becomes 0x3C0.
    u32 kept = car.u32(8);  // 2
    const u32 flags = car.u32(4);
    set_bit(kept, 7, (kept >> 6) & 1);
    set_bit(kept, 9, (kept >> 8) & 1);
    set_bit(kept, 11, (flags >> 17) & 1);
    set_bit(kept, 12, (flags >> 16) & 1);
    set_bit(kept, 13, false);
    car.put32(8, kept);

    // Older values move along before their source is overwritten: +468 must take +464, and +484
    // must take +480, ahead of the new differences.
    car.put32(472, car.u32(520));  // 3
    car.put32(468, car.u32(464));
    car.putf(464, car.f32(452) - car.f32(376));
    car.put32(488, car.u32(32));
    car.put32(484, car.u32(480));
    // +480 becomes the change in +732 since +476 was last set: 2.0 in +476 and 2.5 in +732 give
    // 0.5, and +476 then holds 2.5.
    const float old_476 = car.f32(476);
    car.putf(480, car.f32(732) - old_476);
    car.put32(476, car.u32(732));
    car.put32(492, car.u32(36));
    car.put32(496, car.u32(40));

    ctrl(services, 0x43CC20);  // 4
    count_down_i8(car, 3363);

    // Covers the same fields as 0x4755C0 except +376 and +3118, which this step leaves alone. It
    // runs before the later requests, so what they do to the current fields does not reach these
    // copies.
    copy(car, 364, 20, 8);  // 5
    copy(car, 372, 28, 4);
    copy(car, 380, 44, 4);
    copy(car, 384, 48, 2);
    copy(car, 388, 92, 8);
    copy(car, 396, 100, 4);
    copy(car, 400, 104, 4);
    copy(car, 4160, 728, 4);
    copy(car, 4164, 732, 4);
    copy(car, 4168, 736, 4);
    copy(car, 4148, 740, 8);
    copy(car, 4156, 748, 4);
    put8(car, 752, static_cast<std::uint8_t>(car_math::u8(car, 752) & 0xFE));

    ctrl(services, 0x44C940);  // 6
    ctrl(services, 0x451350);

    // A route of 5 keeps lane bits 1 and stores 101 at +96 when +92 is nonzero; lane bits 2 and 3
    // store 0xFFFFFFFF, and a zero +92 stores 0. The word is written low byte first.
    const u32 lane_bits = inputs.route & 3;  // 7
    put8(car, 7, static_cast<std::uint8_t>((car_math::u8(car, 7) & 0xFC) | lane_bits));
    u32 lane_word = 0;
    if (car.u32(92) != 0) lane_word = lane_bits == 0 ? 100 : lane_bits == 1 ? 101 : 0xFFFFFFFFu;
    for (int k = 0; k < 4; ++k) put8(car, 96 + k, static_cast<std::uint8_t>(lane_word >> (8 * k)));

    // 0x40A270 is asked for on both sides of 0x40A7D0; the repeat is part of the sequence.
    for (u32 a : {0x409EF0u, 0x487740u, 0x40A270u, 0x40A7D0u, 0x40A270u, 0x40A0D0u}) ctrl(services, a);  // 8

    // A zero frame time gives a zero velocity instead of a division by zero. A component of 0.5
    // with a frame time of 0.25 gives 2.0.
    const float divisor = inputs.frame_time;  // 9
    const float k = divisor != 0.0f ? 1.0f / divisor : 0.0f;
    for (int i = 0; i < 3; ++i) state.velocity[i] = car.f32(32 + 4 * i) * k;

    for (u32 a : {0x49FAD0u, 0x49FB70u, 0x4A4D20u, 0x4A50F0u, 0x4A5260u, 0x502C90u, 0x4A8100u, 0x40A010u, 0x455F50u,
                  0x4A2130u})
        ctrl(services, a);  // 10

    // 11: the sums wrap as the game's 32-bit words do; the numerator is
    // read signed, the denominator unsigned, the quotient single.
    const u32 section = static_cast<u32>(static_cast<std::int32_t>(car.i16(100)));
    // Stays 0 when the length is -242, where the denominator wraps to zero. Section 50 with length
    // 100 gives 150 / 342, about 0.439.
    float ratio = 0.0f;
    if (car.u32(92) != 0) {
        const u32 length = static_cast<u32>(inputs.course_end_word);
        state.stage_length = length;
        const u32 denominator = length + 242u;
        if (denominator != 0)
            ratio = (X87(static_cast<double>(static_cast<std::int32_t>(section + length))) /
                     X87(static_cast<double>(denominator)))
                        .stored();
    } else {
        // The request comes before course_end is read, while the section was read earlier. The
        // 16-bit course_end keeps the denominator at 243 or more, so no zero test is needed: 757
        // gives a stage length of 758, and section 250 gives 0.25.
        ctrl(services, 0x43D470);
        state.stage_length = u32{inputs.course_end} + 1u;
        const u32 denominator = u32{inputs.course_end} + 243u;
        ratio = (X87(static_cast<double>(static_cast<std::int32_t>(section))) / X87(static_cast<double>(denominator)))
                    .stored();
    }
    car.putf(4140, ratio);
    put8(car, 102, 0);

    ctrl(services, 0x45A2B0);  // 12
    put8(car, 3504, inputs.rank);

    // Mode 2 with sub-mode 18 asks for 0x4A5650 in place of the network tail. The sub-mode is
    // tested after 0x45C440, so a value set by that request counts in this frame.
    bool set_speed = false;  // 13
    if (inputs.mode == 2) {
        ctrl(services, 0x45C440);
        if (inputs.thrill_mode == 18) {
            ctrl(services, 0x4A5650);
            set_speed = true;
        }
    }
    if (!set_speed) {  // 14
        ctrl(services, 0x55A930);
        // Tested after 0x55A930, whose answer can therefore decide whether the tail is forwarded.
        if (inputs.race_flag == 1) ctrl(services, 0x46C390);
    }

    ctrl(services, 0x4A2EE0);  // 15
    // The passenger-mode control sets this bit before it asks for this routine.
    if ((car.u32(4) >> 23) & 1) {
        for (int i = 0; i < 8; ++i) state.extra[i] = inputs.extra[i];
        state.extra_word = inputs.extra_word;
    }
    if (inputs.mode == 4) ctrl(services, 0x457770);
}

void common_pl_car_4a8100(Bytes car, Bytes physical, Bytes parameters, const Bytes (&wheels)[4],
                          const PcCommonPlCarParentInputs& inputs, const PcCommonPlCarServices& services) {
    using namespace VLR_UNITY_ID;
    car.require(3496);
    physical.require(2048);
    parameters.require(1448);
    for (const Bytes& w : wheels) w.require(86);

    common(services, 0x49B2D0);  // 1

    // In mode 16 a counter of 60 does not hold the car and 61 does. The result goes to car flag
    // bit 3 and, inverted, to the first physical word.
    const bool hold = inputs.mode == 13 || (inputs.mode == 16 && inputs.frame_counter > 60);  // 2
    u32 flags = car.u32(4);
    set_bit(flags, 3, hold);
    car.put32(4, flags);
    physical.put32(0, hold ? 0 : 1);

    for (u32 a : {0x4A4010u, 0x4A61F0u, 0x4A0000u}) common(services, a);  // 3
    // Keeps the first 240 physical bytes, including the word just written, as they stand between
    // the two groups of requests; moving it would save a different state.
    copy(physical, 240, 0, 240);                                         // 4
    for (u32 a : {0x517410u, 0x4A2FA0u, 0x4A3310u, 0x4A3950u, 0x4A7EC0u}) common(services, a);  // 5
    // The first two wheels subtract the parameter at +1368, the last two the one at +1444.
    for (int i = 0; i < 4; ++i)
        wheels[i].putf(40, wheels[i].f32(8) - parameters.f32(i < 2 ? 1368 : 1444));  // 6
    for (u32 a : {0x519830u, 0x4A1B70u, 0x4A1A90u, 0x4A63C0u, 0x4A65C0u, 0x4A1140u, 0x4A1680u, 0x458E40u, 0x4A4830u,
                  0x4A4900u, 0x4A4BA0u, 0x4A2400u, 0x4A25F0u, 0x4A2650u, 0x4A2D70u, 0x4A2910u, 0x4A3D40u, 0x4A45F0u,
                  0x46EB40u, 0x4A4710u})
        common(services, a);  // 7

    // A frame asks for one of 0x4671D0 and 0x47F780, not both. Outside record mode 7 the kind is
    // read after 0x4962A0, so that request can still change the choice.
    if (inputs.record_mode == 7) {  // 8
        common(services, 0x4671D0);
    } else {
        common(services, 0x4962A0);
        common(services, inputs.record_kind == 1 ? 0x4671D0 : 0x47F780);
    }

    common(services, 0x479670);  // 9
    common_pl_car_inline_tail_4a82c4(car, physical);
}

void common_pl_car_inline_tail_4a82c4(Bytes car, Bytes physical) {
    using namespace VLR_UNITY_ID;
    car.require(3496);
    physical.require(1382);
    count_down_i8(car, 3362);
    // The wheel blocks are 244 bytes apart from +600, so this is the halfword at +48 of each; the
    // last read ends at 1382, the size required above.
    for (int i = 0; i < 4; ++i) put16(car, 64 + 2 * i, physical.u16(648 + 244 * i));
    count_down_i8(car, 3492);
    const std::int32_t n = car.i32(3472);
    // Stops at zero; a negative count is left as it is.
    if (n > 0) car.puti(3472, n - 1);
}

void pas_pl_car_ctrl_475720(Bytes car, const Bytes (&wheels)[4], Bytes inputs, const PcPasPlCarServices& services) {
    using namespace VLR_UNITY_ID;
    car.require(604);
    for (const Bytes& w : wheels) w.require(240);
    // The last wheel's group starts at 144 and its word at +48 ends at 196.
    inputs.require(196);

    pas(services, 0x4755C0, kPlayer);
    car.put32(4, car.u32(4) | (1u << 23));
    pas(services, 0x4872F0, kPlayer);
    // Read after 0x4872F0, which may fill it. Kinds 0 and 8 to 14 run the full control step; 1 to
    // 7 and 15 upward get the six requests below.
    const std::uint8_t kind = car_math::u8(inputs, 0);
    if (kind == 0 || (kind >= 8 && kind <= 14)) {
        pas(services, 0x4A8330, kPlayer);
    } else {
        for (u32 a : {0x4A2650u, 0x409F30u, 0x40A0D0u, 0x40A010u, 0x4A2EE0u, 0x4A4710u}) pas(services, a, kPlayer);
    }
    pas(services, 0x409F90, kPlayer);
    // Input fields are picked up directly after the request that precedes them, so a read moved
    // across a request may see an older or newer value.
    for (u32 i = 0; i < 4; ++i) {
        const std::size_t g = 48 * i;
        const Bytes wheel = wheels[i];
        pas(services, 0x40A7D0, i);  // 1
        const float a = inputs.f32(g + 8);
        pas(services, 0x43EB60, i);
        const float b = inputs.f32(g + 16);
        wheel.put32(16, inputs.u32(g + 20));  // 2
        const u32 w = inputs.u32(g + 24);     // 3
        // A word of 1 ends this wheel's work: its +16 has already been updated, but the car's word
        // at +588 + 4 * i and its +308 triple keep their values.
        if (w == 1) continue;
        car.put32(588 + 4 * i, w);
        wheel.putf(60, b);
        wheel.putf(224, 0.0f);
        wheel.putf(228, 1.0f);
        put16(wheel, 238, 0);
        pas(services, 0x46BBF0, i);
        const std::size_t s = 308 + 12 * i;
        // Adds to the stored value instead of replacing it: b = 1.0, an offset of 0.3 and a = 1.2
        // raise it by 0.1. Wheel 2 uses +332.
        car.putf(s, ((b + inputs.f32(g + 32)) - a) + car.f32(s));
        pas(services, 0x43D390, i);
        wheel.put32(112, inputs.u32(g + 40));
        wheel.put32(116, inputs.u32(g + 44));
        wheel.put32(120, inputs.u32(g + 48));
    }
    pas(services, 0x40A010, kPlayer);
}

void control_timeup_braking_49fb70(Bytes car, Bytes physical, Bytes parameters, std::int32_t t) {
    using namespace VLR_UNITY_ID;
    car.require(3406);
    physical.require(1588);
    parameters.require(6084);
    if (t > 60) return;  // 1
    if (t <= 10) put16(car, 514, 0);
    // Returning here also keeps zero and negative counts out of the divisions by t below.
    if (t <= 0) {
        car.put32(56, 255);
        car.put32(52, 0);
        return;
    }
    const X87 frames(t);
    const X87 c = X87(car.f32(452)) / frames;  // 2
    // c is the speed to lose per frame to reach zero in t frames. When the scaled c exceeds the
    // parameter's limit, +56 goes to 255; otherwise it is raised to at least 10, and a larger
    // value stays.
    if (c * X87(3624.04f) > X87(parameters.f32(6080)) * X87(9.80665f))
        car.put32(56, 255);
    else if (car.i32(56) < 10)
        car.put32(56, 10);
    car.put32(52, 0);

    CourseProbe v = vec(physical, 92);  // 3
    CourseProbe unit = v;
    const X87 length = unit_vector_ext(unit);
    // Takes 1/t of the vector's length off each frame, plus the +456 term. With that term zero and
    // nothing else acting, a length of 8 at t = 4 goes 6, 4, 2, 0. A sum of zero or less leaves
    // the vector unchanged.
    const X87 l = X87(car.f32(456)) * X87(kPerSecond) + length / frames;
    if (l > X87(0.0f)) {
        v = sub_vec_x87(v, scale_vec_x87(unit, l.stored()));
        put_vec(physical, 92, v);
    }

    if (t >= 2) {  // 4
        // Works on v as step 3 left it. The length of d is dropped because just its direction
        // matters; v then loses 1/t of the length of m along m.
        CourseProbe d = projective_vec_x87(heading_direction(car.i16(3404)), vec(physical, 1576));
        (void)unit_vector_ext(d);
        CourseProbe m = projective_vec_x87(v, d);
        CourseProbe m_unit = m;
        const X87 lm = unit_vector_ext(m_unit);
        v = sub_vec_x87(v, scale_vec_x87(m_unit, (lm / frames).stored()));
        put_vec(physical, 92, v);
    }
}

void tcm_nos_set_speed_4a5650(Bytes car, Bytes physical, Bytes parameters, float s) {
    using namespace VLR_UNITY_ID;
    car.require(696);
    physical.require(1552);
    parameters.require(5704);
    if (s <= 0.0f) return;
    const float v = (X87(s) * X87(2.7685492f)).stored();
    const float previous = car.f32(376);
    // The speed does not fall below the saved one at +376: s = 10 gives about 27.7, so a saved 30
    // is kept.
    const float speed = v > previous ? v : previous;
    car.putf(452, speed);
    // A nonzero +500 keeps the direction of the vector at +32 and rescales it; otherwise the
    // vector is rebuilt along the heading at +46.
    if (car.u32(500) != 0)
        put_vec(car, 32, r032_normalize_scale(vec(car, 32), speed));
    else
        put_vec(car, 32, scale_vec_x87(heading_direction(car.i16(46)), speed));
    car.put32(520, parameters.u32(4256));
    const float limit = parameters.f32(5700);
    car.putf(540, limit);
    car.put32(60, 255);
    // The runtime's 64-bit conversion: its low word, 0 for NaN and beyond
    // 2^63 (the indefinite's low half).
    const u32 rpm = pc_ftol2_582194((X87(limit) * X87(9.5492964f)).value);
    // The same converted value goes to three words, so they agree after the call; a limit of 800
    // gives 7639.
    car.put32(72, rpm);
    car.put32(524, rpm);
    car.put32(528, rpm);
    for (int i = 0; i < 4; ++i) {
        const std::size_t w = 600 + 244 * static_cast<std::size_t>(i);
        // +212 and +216 come from the same speed, so +216 times the radius equals +212 up to
        // rounding: a radius of 0.5 makes +216 twice +212.
        physical.putf(w + 212, (X87(speed) * X87(kPerSecond)).stored());
        const float radius = parameters.f32(i < 2 ? 2888 : 2964);
        physical.putf(w + 216, (X87(speed) / X87(radius) * X87(kPerSecond)).stored());
    }
}

std::uint32_t network_tail_state_55a930(Bytes view) {
    view.require(100);
    return view.u32(96);
}

void network_tail_forward_46c390(Bytes first, Bytes second, const PcNetworkTailServices& services) {
    // With no callback the gap is reported and neither view is touched.
    if (services.callback == nullptr) {
        service_hole("network_tail_forward_46c390", "services.callback");
        return;
    }
    services.callback(services.user, 0x46C390, first, second);
}

}  // namespace velora::driving
