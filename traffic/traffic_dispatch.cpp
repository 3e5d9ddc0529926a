// The control-part dispatcher: the native rewrites the router and the
// module's entries reach by x86 address with up to three argument words.
#include <stdexcept>

#include "traffic/traffic_frame.h"
#include "traffic/traffic_wrappers.h"

namespace velora::platform {

// Runs one traffic control routine chosen by its x86 address and returns its result as a 32-bit
// word. A T is built over the race context for the call, the switch maps the address to one
// method, and the argument words that method needs are passed on while the others are ignored.
// Methods without a result answer 0, so a 0 does not tell the caller whether any work was done. An
// address outside the list throws std::logic_error, so a new routine needs its own case before
// callers can reach it.
std::uint32_t traffic_control_part(PcRaceContext& race, std::uint32_t x86, std::uint32_t a0, std::uint32_t a1,
                                   std::uint32_t a2) {
    traffic_module::T t(race);
    switch (x86) {
    case 0x46F990:
        // The signed difference travels as its bit pattern: -1 comes back as 0xFFFFFFFF, and the
        // caller has to cast it to a signed type again.
        return static_cast<std::uint32_t>(t.diff_46f990(a0, a1));
    case 0x476760:
        t.ranking_476760(a0);
        return 0;
    case 0x4F0E40:
        t.objects_4f0e40();
        return 0;
    case 0x4F2660:
        // This address and 0x4F2860 share one method and differ just in the flag, so a change
        // inside pass_cars affects both.
        t.pass_cars(false);
        return 0;
    case 0x4F2860:
        t.pass_cars(true);
        return 0;
    case 0x4F2B20:
        // The cast restores the sign of an argument that was passed as an unsigned word.
        t.stage_bonus_4f2b20(static_cast<std::int32_t>(a0));
        return 0;
    case 0x4F2CD0:
        t.stats_4f2cd0();
        return 0;
    case 0x4F2DF0:
        t.score_4f2df0();
        return 0;
    case 0x45C7E0:
        return static_cast<std::uint32_t>(t.quest_class_45c7e0(a0));
    case 0x464350:
        t.requests_464350();
        return 0;
    case 0x464D20:
        t.thrill_control_464d20();
        return 0;
    case 0x45D2A0:
        t.request_45d2a0();
        return 0;
    case 0x45E610:
        t.request_45e610();
        return 0;
    case 0x45E8A0:
        t.request_45e8a0();
        return 0;
    case 0x45EEB0:
        t.request_45eeb0();
        return 0;
    case 0x45F3D0:
        t.request_45f3d0();
        return 0;
    case 0x45F540:
        t.request_45f540();
        return 0;
    case 0x4617A0:
        t.request_4617a0();
        return 0;
    case 0x461850:
        t.request_461850();
        return 0;
    case 0x45F180:
        t.request_45f180();
        return 0;
    case 0x4626E0:
        t.request_4626e0();
        return 0;
    case 0x462410:
        t.request_462410();
        return 0;
    case 0x45F7F0:
        t.request_45f7f0();
        return 0;
    case 0x45CCA0:
        t.request_45cca0();
        return 0;
    case 0x45EFB0:
        t.request_45efb0();
        return 0;
    case 0x461940:
        t.request_461940();
        return 0;
    case 0x462CD0:
        t.thrill_display_462cd0();
        return 0;
    case 0x45B2A0:
        t.road_props_45b2a0();
        return 0;
    case 0x45B3D0:
        t.markers_45b3d0();
        return 0;
    case 0x45B950:
        t.effects_45b950();
        return 0;
    case 0x45BDF0:
        t.face_45bdf0();
        return 0;
    case 0x45D190:
        t.car_thrills_45d190();
        return 0;
    case 0x45E9B0:
        // The flag is true for this address and false for 0x45ECA0; both run the same method.
        t.goal_models(true);
        return 0;
    case 0x45ECA0:
        t.goal_models(false);
        return 0;
    case 0x45FB80:
        t.thrill_meter_45fb80();
        return 0;
    case 0x4603F0:
        t.result_sheet_4603f0();
        return 0;
    case 0x460AD0:
        t.banner_460ad0();
        return 0;
    case 0x46ED20:
        t.pairs_46ed20();
        return 0;
    case 0x46D250:
        t.tc_pairs_46d250();
        return 0;
    case 0x46DB60:
        t.tc_markers_46db60();
        return 0;
    case 0x46E4B0:
        return t.settle_46e4b0(a0) ? 1 : 0;
    case 0x46E740:
        t.tilt_46e740(a0);
        return 0;
    case 0x504E70:
        t.wall_504e70(a0);
        return 0;
    case 0x4763D0:
        t.release_4763d0(a0);
        return 0;
    case 0x479670:
        t.radius_479670(a0);
        return 0;
    case 0x47CA40:
        t.appear_47ca40();
        return 0;
    case 0x472450:
        t.traffic_472450(a0, a1, a2);
        return 0;
    case 0x472FE0:
        // The second parameter comes from the third argument word, and a1 is dropped.
        t.bus_472fe0(a0, a2);
        return 0;
    case 0x4739F0:
        // The last two words are swapped on purpose of the parameter order. All three are plain
        // 32-bit words, so the compiler would not notice if they were passed straight through.
        t.chase_4739f0(a0, a2, a1);
        return 0;
    case 0x473F30:
        t.recover_473f30(a0);
        return 0;
    case 0x47DC10:
        // Here the words go through unswapped, as car, section and speed record.
        t.decide_47dc10(a0, a1, a2);
        return 0;
    case 0x470360:
        t.shadow_470360(a0);
        return 0;
    case 0x470570:
        t.inside_470570(a0);
        return 0;
    case 0x470760:
        t.body_470760(a0);
        return 0;
    case 0x4704A0:
        t.car_init_4704a0(a0);
        return 0;
    case 0x474D30:
        t.trim_474d30(a0);
        return 0;
    case 0x47E6C0:
        t.ai_47e6c0(a0);
        return 0;
    case 0x47AD30:
        t.racer_lanes_47ad30(a0);
        return 0;
    case 0x47A7C0:
        t.racer_47a7c0(a0, a2);
        return 0;
    case 0x4AD310:
        t.car_init_4ad310(a0);
        return 0;
    case 0x47BC00:
        return t.move_47bc00(a0);
    case 0x47E110:
        t.lanes_47e110(a0, a1, a2);
        return 0;
    case 0x476260:
        t.hit_476260(a0, a1);
        return 0;
    case 0x477E00:
        t.leader_477e00();
        return 0;
    case 0x4787E0:
        t.spawn_4787e0(a0, a1);
        return 0;
    case 0x478B90:
        return t.fixed_478b90(a0);
    case 0x4791B0:
        t.pass_4791b0();
        return 0;
    case 0x479500:
        t.lod_479500();
        return 0;
    case 0x479580:
        t.gap_479580();
        return 0;
    case 0x4F9450:
        t.collide_4f9450();
        return 0;
    case 0x47EBA0:
        t.traffic_47eba0();
        return 0;
    default:
        throw std::logic_error("race traffic: unknown control part");
    }
}

}  // namespace velora::platform
