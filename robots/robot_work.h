// The robots' work records and the routines every robot kind shares:
// common init, set-character, motion connect, the per-frame control, the
// display under a scaled light, the hand pose test, the occupants' seat
// matrix, the steering-wheel grip points, the robots' read-only tables and
// the guest quicksort of the driver set-up.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>

#include "bridge/course_probe.h"
#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"
#include "bridge/x87.h"
#include "race/race_robots.h"
#include "race/robot_dangle.h"

namespace velora::platform {

inline constexpr std::uint32_t kRobotWorks = 0x7A01E0;
inline constexpr std::uint32_t kRobotWorkBytes = 144;
inline constexpr std::uint32_t kRobotMotionWorks = 0x82F5F0;
inline constexpr std::uint32_t kRobotMotionWorkBytes = 164;
inline constexpr std::uint32_t kRobotHandTable = 0x6546C0;  // 34 motion numbers

// x86 0x487810: a robot work's defaults.
void race_robot_common_init_487810(PcRaceContext& ctx, std::uint32_t work);
// x86 0x487C30: character kind, bone set, display record and swing chains; 1.
std::uint32_t race_robot_set_chara_487c30(PcRaceContext& ctx, std::uint32_t work, std::uint32_t kind);
// x86 0x45B380: 1 for the car models whose occupants sit differently.
std::uint32_t race_robot_model_flag_45b380(std::uint32_t model);
// x86 0x487B70: a 10-frame cross-fade into `motion`, then its loop count.
void race_robot_motion_connect_487b70(PcRaceContext& ctx, std::uint32_t work, std::uint32_t motion,
                                      std::uint32_t loop);
// x86 0x488450: the per-frame motion step, swing chains, position history
// and display counter.
void race_robot_control_488450(PcRaceContext& ctx, std::uint32_t work);
// x86 0x487880: draws one robot under the environment light scaled by the
// player car's robot light scale; the light record comes back bit for bit.
void race_robot_display_487880(PcRaceContext& ctx, std::uint32_t work);
// x86 0x487940: 1 when `motion` is in the hand table.
std::uint32_t race_robot_hand_motion_487940(const PcRaceMemory& memory, std::uint32_t motion);
// x86 0x488AF0: places an occupant (seat 0 driver, 1 passenger) in car work
// `car`; above 60 Hz also notes how to place it at display time.
void race_robot_driver_matrix_488af0(PcRaceContext& ctx, std::uint32_t work, std::uint32_t seat, std::uint32_t car);
// x86 0x46BC30: the two hand grip points on the steering wheel of car work
// `car` turned by `angle` radians, written to `left` and `right`.
void race_char_grip_46bc30(PcRaceContext& ctx, std::uint32_t car, float angle, std::uint32_t left,
                           std::uint32_t right);
// x86 0x580CB0 over the robots' elements: ascending by the unsigned word at
// the start of each element (the bridge's quicksort body).
void pc_crt_qsort_580cb0(PcRaceMemory& memory, std::uint32_t base, std::uint32_t count, std::uint32_t width);

namespace robots_detail {

// Game calls and the x87-exact vector steps of the robot routines.
struct Port {
    static std::uint32_t call(PcRaceContext& ctx, std::uint32_t x86, std::initializer_list<std::uint32_t> args,
                              std::uint32_t ecx = 0) {
        if (args.size() > 12) throw std::logic_error("race robots: too many PC call arguments");
        if (!ctx.service) throw std::logic_error("race robots: no service for PC call");
        PcRaceCall c;
        c.address = x86;
        c.ecx = ecx;
        c.count = static_cast<std::uint32_t>(args.size());
        std::uint32_t i = 0;
        for (std::uint32_t a : args) c.args[i++] = a;
        return ctx.service(c);
    }
    // |a - b|: ((dz^2 + dx^2) + dy^2), root rounded to single.
    static float length(const driving::CourseProbe& a, const driving::CourseProbe& b) {
        using driving::X87;
        const driving::CourseProbe d = Dangle::sub(a, b);
        const X87 sum = (X87(d.z) * X87(d.z) + X87(d.x) * X87(d.x)) + X87(d.y) * X87(d.y);
        return driving::x87_sqrt(sum).stored();
    }
    // ((a.z b.z + a.y b.y) + a.x b.x).
    static float dot(const driving::CourseProbe& a, const driving::CourseProbe& b) {
        using driving::X87;
        return ((X87(a.z) * X87(b.z) + X87(a.y) * X87(b.y)) + X87(a.x) * X87(b.x)).stored();
    }
};

}  // namespace robots_detail
}  // namespace velora::platform
