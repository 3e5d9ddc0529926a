// The traffic module's own frame, router and refusal, shared by the files of
// the module (traffic/ and the race modules built on it) and by nothing else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <functional>
#include <string>
#include <vector>

#include "bridge/pc_matrix_stack.h"
#include "bridge/pc_race_memory.h"
#include "bridge/course_probe.h"
#include "bridge/x87.h"
#include "bridge/translated_bridge.h"
#include "install/course_world.h"
#include "race/race_traffic.h"
#include "vehicle/course_surface.h"
#include "vehicle/road_offset.h"

namespace velora::platform {
struct NativeRuntimeContext;
class PcSceneRenderer;
class CourseWorldRuntime;
struct VehicleCreationQueue;
}  // namespace velora::platform

namespace velora::platform::traffic_module {

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;

inline constexpr u32 kScratchTop = 0x7FFC4000;
inline constexpr u32 kScratchFloor = 0x7FFC0000;

// The module's refusal: "PC <address in %X>: <text>".
class TrafficUnported : public std::runtime_error {
public:
    TrafficUnported(u32 address, const std::string& text);
    u32 address;
};

// One native rewrite's frame: the run's context, its memory and the top of
// the scratch stack the game routine's x86 stack temporaries live on.
class T {
public:
    explicit T(PcRaceContext& race) : context(&race), memory(&race.memory) {}

    PcRaceContext* context;
    PcRaceMemory* memory;
    u32 scratch = kScratchTop;

    // A game routine by its x86 address: arguments in push order, `this` in
    // ecx; eax and the further word are 0 in this module.
    u32 call(u32 x86, std::initializer_list<u32> args, u32 ecx = 0, u32 further = 0);
    u32 call(u32 x86, const u32* args, std::size_t count, u32 ecx = 0, u32 further = 0);

    // Reserves n bytes of scratch (the pointer is rounded down to 16) and
    // answers the new top; the caller puts the old pointer back on return.
    u32 reserve(u32 n);

    // A single of the game's constant data: from the map where it is lent,
    // else from the installed image; the map's unmapped fault otherwise.
    float image_f32(u32 address) const;
    u32 image_u32(u32 address) const;
    std::uint16_t image_u16(u32 address) const;

    // ---- The game's vector and matrix library (traffic_vector.cpp) ----
    // Guest vectors are three singles, guest matrices sixteen, row-major;
    // x87 results keep their 24-bit value with a double's range.
    void unit_40a060(u32 m);
    void translation_4393a6(u32 m, float x, float y, float z);
    void mul_439394(u32 dst, u32 a, u32 b);
    void point_40a7d0(u32 dst, u32 p);
    void add_40ef10(u32 a, u32 b);
    void add3_40ef40(u32 dst, u32 a, u32 b);
    void sub_40ef70(u32 a, u32 b);
    void sub_40efa0(u32 dst, u32 a, u32 b);
    void scale_40f050(u32 dst, u32 v, float s);
    // False (dst untouched) when v's length is not above the floor.
    bool scale_to_40f080(u32 dst, u32 v, float s, double floor = 0.0001);
    void blend_40f180(u32 dst, u32 a, u32 b, float s, float t);
    driving::X87 dot_40efd0(u32 a, u32 b);
    driving::X87 dot2_40f110(u32 v);
    driving::X87 len_40f0e0(u32 v);
    driving::X87 dist_40f140(u32 a, u32 b);
    driving::X87 unit_40eeb0(u32 v);
    void cross_40eff0(u32 dst, u32 a, u32 b);
    void project_40f1f0(u32 dst, u32 a, u32 n);
    // The line parameter of the foot (0 for a line too short to have one).
    float project_449860(u32 dst, u32 p, u32 o, u32 n);
    void project_449940(u32 p, u32 out, float sx, float sy);
    void angles_449800(u32 out, u32 v);
    void euler_449640(u32 out, u32 m);
    void euler_cur_449640(u32 out);
    float lerp_449580(float a, float b, float t);
    void lerp_40f480(u32 dst, u32 a, u32 b, float t);
    driving::CourseProbe vec(u32 v) const;
    driving::PcMatrix16 mtx(u32 m) const;

    // ---- Density and speed records, course progress (traffic_density.cpp) ----
    u32 appear_rec_4efb90(u32 probe);
    u32 speed_rec_4f0030(u32 probe, u32 density);
    float progress_4a6cf0(u32 car);

    // ---- Ranking, course difference and the game's sort (traffic_ranking.cpp) ----
    std::int32_t diff_46f990(u32 a, u32 b);
    void ranking_476760(u32 car);
    u32 end_43d470(u32 course_type);
    void mark_traffic_4b0330();
    void qsort_580cb0(u32 base, u32 count, u32 width, u32 comparator);
    int compare(u32 comparator, u32 a, u32 b);
    void entry_set(u32 entry, u32 whole, float x);
    void player_entry(u32 entry, u32 car);
    void player_entry(u32 car, u32 first, u32 second);
    u32 car_place(u32 car);
    u32 racer_place(u32 record);
    void racer_entry(u32 record, u32 first, u32 second);
    u32 share(u32 a, u32 b, u32 c);
    u32 racer_by_id_476380(u32 slot);
    void insert_4765f0(u32 id, u32 t1, u32 t2, u32 t3, u32 first, u32 second, u32 value, u32 address, u32 player);
    u32 leader_car_4773f0();
    u32 first_racer_car_477390();
    driving::X87 ahead_46e250(u32 a, u32 b);

    // ---- Race score (thrill_chase/race_score.cpp) ----
    void score_4f2df0();
    // Overtakes of the traffic list (false) or of the list after it (true).
    void pass_cars(bool further);
    void stage_bonus_4f2b20(std::int32_t seconds);
    void stats_4f2cd0();
    void score_4b9770(u32 car, u32 other, std::int32_t points, std::int32_t kind);

    // ---- Course object rigid body (thrill_chase/rigid_body.cpp) ----
    // r is the body block, plane a ground plane record, table a contact
    // point table; every other argument a guest vector or out word.
    void integrate_5170d0(u32 r);
    void force_516f20(u32 r, u32 f, u32 p);
    void force_516fa0(u32 r, u32 f, u32 g, u32 p);
    u32 contact_517770(u32 r, u32 plane, u32 table, u32 out, u32 flag);
    u32 contact_point_517a40(u32 r, u32 plane, u32 table, u32 mask, u32 out);
    void impulse_517d90(u32 r, u32 plane, u32 x, u32 out);
    u32 ground_plane_4a92e0(u32 p, u32 plane);

    // ---- Course object records and initialisers (thrill_chase/object_records.cpp) ----
    void object_record_4f07f0(u32 event, u32 record, u32 list);
    u32 object_work_4f0660();
    void blank_work(u32 size, u32 mode);
    void place_matrix(u32 work);
    void anim_init_4a9bd0(u32 work);
    // The channel sampler of 0x5136C0: channel k (0..5) of the channel
    // table at `table` at the time single at `time`.
    float motion_channel(u32 table, u32 time, u32 k);
    void hoop_init_4aacd0(u32 work);
    void movable_init_4aba80(u32 work);
    void ball_shape_4a8ea0(float radius);
    void body_4a90b0(u32 work, u32 parameters, u32 table, float lift);
    // The course section under a position (0 when none).
    u32 section_43f370(u32 position);

    // ---- Course objects set-up and visibility (thrill_chase/object_setup.cpp) ----
    void objects_4f0e40();
    // The hoop placement of a freshly opened hoop's work.
    void hoop_place(u32 work);

    // ---- Pickups, sparks and contacts with cars (thrill_chase/object_contacts.cpp) ----
    u32 hit_cars_4a9410(u32 work);
    u32 touch_near_4aa140(u32 work);
    void pickup_ctrl(u32 work, u32 taken);
    void taken_rise(u32 work, u32 variant);
    void spark_taken(u32 work, u32 directions);
    // Whether the 2D segments (four singles x1, z1, x2, z2 each) at a and b
    // meet, touching included.
    u32 segments_449d00(u32 a, u32 b);

    // ---- Draw leaves and course object callbacks (thrill_chase/object_*.cpp) ----
    // One draw of a display routine: recorded with the current matrix in the
    // context's draw list, or made at once through `call` without a list.
    void draw_leaf(u32 routine, std::initializer_list<u32> args);
    void draw_leaf(u32 routine, const u32* args, std::size_t count);
    // The record of one draw: the routine, the count given, the first six
    // words and the current matrix (at least 64 bytes of it, else the byte
    // view's range error).
    void draw_record(u32 routine, const u32* args, std::size_t count, PcVehicleDrawCall& out) const;
    // 1 when x86 is one of the course objects' callbacks (it ran), else 0
    // with nothing touched.
    u32 object_callback(u32 x86, u32 work);
    void movable_ctrl_4acd50(u32 work);
    void movable_step_4abce0(u32 work);
    u32 change_ctrl_440b90(u32 routine);
    // climb: address of the ring's climb single.
    void ring_place(u32 climb, u32 hoop, float speed);
    u32 lane_43f3d0(u32 position);

    // ---- Course-lane helpers and placement (traffic_lanes.cpp) ----
    // Course positions are 16-byte guest records (branch, route, index,
    // lane, road piece); points and samples are guest vectors.
    void decode_46ffc0(u32 point, u32 out);
    u32 preload_lane_476280(u32 skip, u32 k, u32 index, u32 out);
    u32 same_point(u32 a, u32 b, u32 index);
    float lane_offset_479ba0(u32 pos, u32 point, u32 set, u32 lane);
    void shift_474e70(u32 point, u32 car, u32 pos, float x);
    float bend_46f2f0(float x);
    u32 three_points(u32 car, u32 arg, u32 step, u32 pos_out, u32 sample_out, u32 p1, u32 p2, u32 p3);
    // The pair test of the LAN-owner pass: 0, 1 or 2, the difference to `out`.
    u32 lan_pair_4780d0(u32 a, u32 b, u32 out);
    u32 advance_46fe70(u32 pos, std::int32_t steps);
    u32 sample_470120(u32 branch, u32 row, u32 lane, u32 index, u32 out);
    u32 place_pose_470240(u32 pos, u32 position_out, u32 angles_out, u32 speed_out);
    void velocity_46d060(u32 angles, u32 out, float speed);
    u32 set_work_46e830(u32 car, u32 slot, std::int8_t model, std::uint8_t variant, u32 position, u32 angles,
                        float speed, u32 pos, std::uint16_t index, u32 clear);
    // A car for appear record `record`; `frame` is the appearance step's
    // scratch block (its +36 record position, +80 velocity, +92 position).
    u32 open_car(u32 record, u32 player, u32 slot, u32 pos, u32 position, u32 angles, float speed,
                 std::uint16_t index, bool ahead, u32 frame);
    void open_traffic(u32 player, u32 slot, u32 type, std::int8_t model, std::uint8_t variant, u32 section, u32 pos,
                      u32 position, u32 angles, u32 speed_at, std::int16_t index_offset, u32 velocity);
    void side_470930(u32 car);
    void lights_46c6e0(u32 car);

    // ---- Appearance along the course (traffic_appear.cpp) ----
    void appear_47bc90(u32 record, u32 player, float b, float c);
    void catchup_476480(u32 player, u32 record, float x);
    void catchup_4764d0(u32 player, u32 record, float x);
    u32 lane_478640(u32 player, u32 pos, u32 section);
    // The first existing lane from `lane` by partners (k -/+ 6), or 255.
    u32 lane_walk_46cda0(u32 branch, u32 lane);
    u32 free_event_476350();
    u32 free_event_46ef40();
    u32 pick_model_46ce30(u32 section);
    void clear_46c950();
    void appear_47cf00();
    void appear_47ca40();

    // ---- Following, wobbles and reactions (traffic_follow.cpp) ----
    void follow_477090(u32 record);
    void release_4763d0(u32 slot);
    void wobble_476ca0(u32 record);
    void wobble_476df0(u32 record);
    void wobble_476f40(u32 record);
    driving::X87 random_46c570(float a);
    void hit_476040(u32 a, u32 b, u32 kind);
    void radius_479670(u32 car);

    // ---- Wall contact, settling and tilt (traffic_settle.cpp) ----
    void wall_504e70(u32 car);
    bool settle_46e4b0(u32 car);
    void tilt_46e740(u32 car);

    // ---- Lane choice and lane change (traffic_drive_lanes.cpp) ----
    // Cars are car works; `section` the density record (byte +11 the
    // closed-lane mask), `speed` the speed record of the car's position.
    void decide_47dc10(u32 car, u32 section, u32 speed);
    std::int32_t busier_4734c0(std::int8_t lane);
    float lane_pos(u32 car);
    void lane_counts_46cc10();
    void lane_range_46d0c0(u32 car, u32 lo_at, u32 hi_at);
    // The lane range of a course position (16 bytes at `pos`) for `lane`.
    void lane_range(u32 pos, std::int8_t lane, std::int8_t& lo, std::int8_t& hi);
    void lane_right_470ab0(u32 car, u32 section);
    void lane_left_470a30(u32 car, u32 section);
    void lane_change_4736d0(u32 car, u32 section, u32 speed);
    bool keep_473b90(u32 car);
    float offset_473620(u32 car);
    bool safe_471010(u32 car, std::int8_t lane, u32 section, u32 speed);
    float dist_table(u32 a, u32 b);

    // ---- Speed, following and pace (traffic_drive_speed.cpp) ----
    void stop_473460(u32 speed, u32 car);
    void script_472090(float rate, u32 table, u32 order, u32 car);
    float speed_470b30(u32 car, u32 speed, std::int32_t course_diff, u32 other);
    std::int32_t lanes_apart(u32 a, u32 b);
    u32 behind_472320(u32 car, std::int32_t course_diff, u32 section, u32 speed, u32 order);
    u32 overtake_471680(u32 car, u32 follower, u32 section, u32 speed);
    float pace_472b60(u32 car, u32 ahead, float v);
    float sine_word(std::int16_t w);
    void traffic_472450(u32 car, u32 section, u32 speed);
    void bus_472fe0(u32 car, u32 speed);

    // ---- Weave, recovery, trim, tactics and the lateral step (traffic_drive_steer.cpp) ----
    void chase_4739f0(u32 car, u32 speed, u32 section);
    void recover_473f30(u32 car);
    void trim_474990(u32 car);
    void trim_flag_474cdb(u32 car);
    u32 tactic_4743b0(u32 car, u32 target, std::int8_t line, std::int8_t step, bool swing, bool faster, bool weave);
    void lanes_47e110(u32 car, u32 section, u32 speed);

    // ---- Thrill Chase mode control (thrill_chase/thrill_control.cpp) ----
    void thrill_control_464d20();
    // The passenger's voice through the HUD's one body of 0x45BD30.
    u32 voice_45bd30(u32 sound, u32 priority, u32 = 0);
    void thrills_lost_45afb0(u32 n);
    void voice_drain(u32 clock);
    void hit_penalties(u32 player);
    void mode_callback();
    void thrill_statistics(u32 player);
    // The passenger's reactions; the second word is ignored.
    u32 rob_face_487d90(u32 face, u32 = 0);
    u32 rob_anim_487d60(u32 animation, u32 = 0);

    // ---- Pair records and course markers (thrill_chase/thrill_pairs.cpp) ----
    u32 heading_46d180(u32 car, u32 angles);
    // Record r from two car works and their distance d.
    void tc_pair_fill(u32 r, u32 c1, u32 c2, float d);
    void tc_pairs_46d250();
    void tc_markers_46db60();

    // ---- Request checks (thrill_chase/thrill_requests.cpp) ----
    // This frame's penalty events against a six-word table; true when one registered.
    bool events_45e2f0(u32 table);
    void request_45e610();
    void request_45f3d0();
    void request_45eeb0();
    void request_45f540();
    void request_45e8a0();
    void request_4617a0();
    void request_461850();
    void request_45d2a0();

    // ---- Request scheduler and quests (thrill_chase/thrill_scheduler.cpp) ----
    void requests_464350();
    void request_start_45c0e0(u32 position, u32 kind);
    std::int32_t stage_quest(u32 stage);
    std::int32_t quest_table_45c160(u8 quest_class, u32 stage);
    std::int32_t quest_class_45c7e0(u32 stage);
    u32 quest_bank() const;

    // ---- Quest commands and request set-up (thrill_chase/thrill_commands.cpp) ----
    void quest_command(u32 entry);
    void request_setup(u32 entry);
    void spawn_table_45d710(u32 n);
    void traffic_gate_46e4a0(u32 value);
    void setup_462e20(u32 second, u32 first, u32 kind);
    void setup_45d040(std::uint16_t start, std::uint16_t end, std::uint16_t target, std::uint16_t floor);
    u8 count_45c8e0(u32 start, u32 end, u32 kind);
    void appear_record_copy(u32 source, u32 value);
    void road_frame_45b000(u32 frame, u32 road);

    // ---- Grading and thrill awards (thrill_chase/thrill_grading.cpp) ----
    // Grades the running request, awards its thrills and ends it.
    void request_end_by_kind(u32 level);
    std::int32_t result_thrills_45dce0(u32 raw, std::int16_t grade);
    void eval_passes(u32 level, u32 count, u32 floor, u32 target, bool keep_base);
    float speed_keep(float loss);
    std::int32_t speed_bonus(float loss);
    void request_end_462f10(std::int16_t grade, u32 level, u32 thrills);
    std::int32_t level_bonus_45d360(u32 level);

    // ---- The request checks with course geometry and moving objects (thrill_chase/thrill_requests.cpp) ----
    void request_45efb0();
    void request_45f180();
    void request_45f7f0();
    void request_45cca0();
    void request_462410();
    void request_461940();
    void request_4626e0();
    // The request's cars from its spawn table (thrill_chase/thrill_spawn.cpp).
    void spawn_schedule();
    u32 spawn_45d470(u32 entry);

    // ---- Gates, escorts and the banner's opening (thrill_chase/thrill_gates.cpp) ----
    void gates_place_4611d0(u32 kind, u32 profile);
    void gates_open_461080(u32 kind);
    // `block`: the ten-word placement copy of the set-up record.
    void gate_open_4f0bd0(u32 event, u32 event_kind, u32 block);
    void gates_close_45c880(u32 kind);
    void escorts_45b5b0(u32 table, u32 offset);
    void escort_speed_45b520();
    void escort_land_45d830();
    void banner_open_460970(u32 with_text, u32 banner, u32 style, u32 d, u32 e);

    // ---- Thrill meter, screen effects and the banner (thrill_chase/thrill_meter.cpp) ----
    void thrill_meter_45fb80();
    // target and start: guest addresses of two singles (x, y).
    void effect_45b860(u32 target, u32 start, u32 kind, u32 count, float speed, u16 = 0);
    void effects_45b950();
    void banner_460ad0();
    void banner_close_45bec0();

    // ---- Thrill Chase display and result sheet (thrill_chase/thrill_display.cpp) ----
    void thrill_display_462cd0();
    void road_props_45b2a0();
    void road_prop_45b200(u32 frame);
    void markers_45b3d0();
    void pairs_46ed20();
    void car_thrills_45d190();
    void face_45bdf0();
    void goal_models(bool second_set);
    void gates_draw_45ca70();
    void sprite_429530(u32 scene, float x, float y, u32 layer, u32 frame);
    void result_sheet_4603f0();

    // ---- Car set-up, car control, AI step and trim (traffic_car.cpp) ----
    void car_init_4ad280(u32 car);
    void car_init_4704a0(u32 car);
    void car_init_4ad310(u32 car);
    void control_47e780(u32 car);
    void ai_47e6c0(u32 car);
    void trim_474d30(u32 car);

    // ---- Rear section, camera-inside test and lean (traffic_body.cpp) ----
    void shadow_470360(u32 car);
    void inside_470570(u32 car);
    void body_470760(u32 car);

    // ---- Movement along the course (traffic_move.cpp) ----
    u32 move_47bc00(u32 car);

    // ---- Car-to-car contact and separation (traffic_contact.cpp) ----
    // Contact records are 212-byte guest areas: a first word and four
    // 52-byte entries, entry i for corner i of the other car's part.
    void rec_clear_4f6b90(u32 r);
    // The current matrix: world to the car part's frame (into) or composed
    // with the part's frame to world (out); m, h, ax, az, ay and pos are
    // car-work offsets of the frame's matrix, heading word, angles and
    // position.
    void car_into_4f9000(u32 car, u32 part, u32 m, u32 h, u32 ax, u32 az, u32 ay, u32 pos);
    void car_out_4f9000(u32 car, u32 part, u32 m, u32 h, u32 ax, u32 az, u32 ay, u32 pos);
    // One corner P (diagonal D) of the other car's part, in that part's
    // frame, against the box at `box`, through the two frames that carry
    // the part into the box's frame a frame ago (prev) and now (cur): the
    // nearest side it crossed goes to contact entry e; 1 when there is one.
    u32 edge_hit_4f86c0(u32 e, const float* prev, const float* cur, driving::CourseProbe P, driving::CourseProbe D,
                        u32 box);
    // Car 2's part p2 corners against car 1's part p1: record r filled, 1
    // when any corner entered.
    u32 boxes_4f9000(u32 r, u32 c1, u32 c2, u32 p1, u32 p2);
    u32 longest_4f6ac0(u32 r, u32 v, u32 d);
    u32 separate_4f8490(u32 a, u32 b, u32 ra, u32 rb, float x);
    void snap_car(u32 c);
    void replace_4f69f0(u32 c);

    // ---- Reactions, velocity exchange and impact sounds (traffic_react.cpp) ----
    void react_4f6fe0(u32 a, u32 b);
    void react_4f76e0(u32 e, u32 b);
    void exchange_4f8210(u32 a, u32 b);
    void exchange_4f7bf0(u32 a, u32 b);
    void boost_4f6820(u32 c);
    void speed_1c4(u32 c);
    driving::X87 thr_6ac89c();
    driving::X87 thr_6ac898();
    u32 base_4f65b0();
    u32 hit_kind_475f70(u32 a, u32 b);
    void impact_se_4f65d0(u32 m, u32 a, u32 row);
    void impact_se_4f67a0(u32 e, u32 row);
    void side_4f6640(u32 c, u32 o1, u32 o2, u32 o3);
    void heading_4f6960(u32 a, u32 b, u32 cos_at, u32 sin_at);
    driving::X87 closing_4f68f0(u32 a, u32 b);
    void hit_476260(u32 a, u32 b);

    // ---- The contact passes (traffic_collide.cpp) ----
    void collide_4f9450();
    void collide_4f9ea0();

    // ---- Culling, detail levels and course order (traffic_lod.cpp) ----
    void lod_479500();

    // ---- Passes, run length, the leader's branch and spawning (traffic_spawn.cpp) ----
    void pass_4791b0();
    void gap_479580();
    void leader_477e00();
    u32 fixed_478b90(u32 p);
    void spawn_4787e0(u32 p, u32 d);

    // The rival speed, a0 and a2 of the dispatcher (traffic_standins_unported.cpp).
    void racer_47a7c0(u32 car, u32 speed);

    // Refusing stand-ins of routines other work builds (traffic_standins_unported.cpp).
    void racer_lanes_47ad30(u32 car);

    // ---- The traffic manager's event and the rival order (traffic_manager.cpp) ----
    void init_47dac0();
    void spawn_47d8b0();
    void control_47ec00();
    void ranks_477510();
    void order_477c90();
    void appear_47c8a0();
    void tables_4ef890();

    // ---- The traffic step (traffic_step.cpp) ----
    void traffic_47eba0();
    // Step 2 of a network race: p the player's car, e its road probe, n the
    // racing-car count.
    void lan_step(u32 p, u32 e, u32 n);
    // Its hand-over of the traffic cars driven here, after n racing cars.
    void lan_owners_4780d0(u32 n);

    // ---- LAN race entries and network cars (traffic_network.cpp) ----
    // Entries are 108-byte records of the player table (count word first).
    bool alive_456670(u32 entry);
    u32 oldest_459bb0(u32 table);
    std::int32_t rank_459d10(u32 table, std::int32_t index);
    driving::X87 progress_457480(u32 work);
    // A motion track's value and rate at a clock.
    float track_value(u32 track, u32 clock);
    float track_rate(u32 track, u32 clock);
    void track_sample_455d50(u32 track, u32 clock, float value, float rate);
    // {constant, clock, value, rate}: the track's first four fields.
    void track_set(u32 track, u32 clock, float value, float rate);
    u32 state_456000(u32 slot, u32 clock);
    void motion_angles(u32 work, float vx, float vz);
    void pose_matrix(u32 work);
    // 0x43F730 through its one body, the bulk set's.
    u32 place_43f730(u32 position, u32 probe, u32 hint);
    u32 route_456720(u32 table, u32 pattern);
    u32 finish_456790(u32 table);
    u32 shared_4568e0(u32 table, u32 value, u32 address, u32 flag);
    u32 waiting_4569d0(u32 table, u32 offset);
    void route_pick_459c30(u32 table);
    u32 place_45a2b0(u32 index);
    void lan_setup_4a5f10(u32 car);
    void lan_car_control_4a60d0(u32 car);
};

// The camera blend the traffic's callers ask for (0x4493E0): the race tick's
// own pose, unless the camera blend word is set.
float tick_blend_4493e0(u32 blend_word, std::uint8_t slot6_state);
// The run's vehicle creation queue, made on first use.
VehicleCreationQueue& creation_queue(NativeRuntimeContext& context);

// The x87 load of an unsigned word: exact below 2^31, else the signed word
// plus 2^32, rounded.
driving::X87 fild_u32(u32 u);

// The call service of one run: inline services, the race manager, the LAN
// cars, the C runtime, the bulk set and the UI resources, in that order.
struct Run {
    NativeRuntimeContext* context = nullptr;
    NativeRaceTraffic* traffic = nullptr;
    driving::PcMatrixStack* matrices = nullptr;
    PcRaceContext* race = nullptr;
    NativeThrillBinding* binding = nullptr;
    PcSceneRenderer* display = nullptr;
    u8 feedback_head[12] = {};
    u8 feedback_body[80] = {};
    // Stands in for the control part in a LAN race when set (tests); null
    // keeps the direct call, so a run pays one predictable test only.
    u32 (*control_part)(PcRaceContext& race, u32 x86, u32 a0, u32 a1, u32 a2) = nullptr;
    // The ground queries' course-type hint, kept for the run.
    driving::EasyLctPredictionState prediction;

    u32 operator()(const PcRaceCall& call);

    void routed(u32 x86);
    [[noreturn]] void missing(u32 x86, const std::string& text);

    // A nested call through this router.
    u32 nested(u32 x86, std::initializer_list<u32> args, u32 ecx = 0);

    // The inline services; false when the address is not one of them (or
    // the row passes the call down the order), nothing counted then.
    bool inline_service(const PcRaceCall& call, u32& result);
    // The rows of the game's small library routines and the other answers
    // translated callers need in every race variant; false when the address
    // is not one of them. x87 results go to the call's answer record.
    bool library_row(const PcRaceCall& call, u32& result);
    // The stage progress (0x4A2130) and the left-lane offset (0x4A45F0) of
    // a car, over the race core's records for that car.
    void car_row(u32 x86, u32 car);

    // A word of the current race's record, and whether a race is selected.
    bool race_selected() const;
    u32 record_u32(u32 offset) const;
    // Byte views of a car work and of its parameter record.
    driving::Bytes ev(u32 address) const;
    driving::Bytes params(u32 work) const;
};

// The request heap, made when it does not exist yet.
GuestHeap& ensure_request_heap(NativeRaceTraffic& traffic);

// Refreshes the event works and flags from the context's event slots.
void mirror_events(NativeRuntimeContext& context, NativeRaceTraffic& traffic);
// Rebuilds the module's guest map and fills the racer block.
void map_memory(NativeRuntimeContext& context, NativeRaceTraffic& traffic);
void fill_racers(NativeRuntimeContext& context, NativeRaceTraffic& traffic);
// Lends the course collision tables (each kind and lane in a 4 MiB window
// from 0x60000000) and the window block at 0x780100 to a map; a table
// larger than its window raises std::length_error, the lanes before it
// staying mapped.
void map_course_world_pc(PcRaceMemory& memory, const CourseWorldRuntime& world);
// The same over a tables record and the course's first 16 bytes.
void map_course_tables(PcRaceMemory& memory, const driving::CourseWorldTables& tables, const std::int32_t* first16);
// Lends the LAN player table block at 0x957A6C from the network memory
// while the network lends it (once a map).
void map_lan_players(PcRaceMemory& memory);
// Checks the racer block's table pointers and copies the rest back.
void racers_out(NativeRuntimeContext& context, NativeRaceTraffic& traffic);

// The race area's road sample tables (views into its road blocks).
driving::PcRoadSampleTables road_sample_tables(NativeRuntimeContext& context);

// Steps 1 to 6 of the road offset: the inputs and the sample tables of the
// car; false after a route-width failure (its text in `error`).
bool road_offset_inputs(NativeRuntimeContext& context, PcRaceMemory& memory, driving::Bytes car,
                        driving::PcMatrixStack& stack, bool with_route, std::string& error,
                        driving::PcGetRoadOfsInputs& inputs, driving::PcRoadSampleTables& samples);

// Latches the exception in flight (call inside a catch block): a refusal
// with its address, an unmapped access with "unmapped PC address: ", any
// other with the entry's fixed address.
void latch_fault(TrafficLatch& latch, u32 fixed);
// After a successful run: the racer block and the mirrored words.
void copy_back(NativeRuntimeContext& context, NativeRaceTraffic& traffic);

// One run: map, racer block, the entry's extra maps, the routine in a
// context whose call service is `run`, the copy-back. False with the latch
// set and the matrix stack popped back to its depth when anything raised.
template <class Extra, class Body>
bool run_in_frame(NativeRuntimeContext& context, NativeRaceTraffic& t, driving::PcMatrixStack& stack,
                  TrafficLatch& latch, u32 fixed, Run& run, std::vector<PcVehicleDrawCall>* draws, Extra&& extra,
                  Body&& body) {
    const std::int32_t depth = stack.depth;
    try {
        map_memory(context, t);
        fill_racers(context, t);
        extra();
        PcRaceContext race{t.memory, stack, std::ref(run), draws};
        run.race = &race;
        body(race);
        run.race = nullptr;
        copy_back(context, t);
        return true;
    } catch (...) {
        run.race = nullptr;
        latch_fault(latch, fixed);
        while (stack.depth > depth) driving::pc_matrix_pop(stack);
        return false;
    }
}

}  // namespace velora::platform::traffic_module
