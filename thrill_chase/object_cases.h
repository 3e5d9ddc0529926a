// The course objects' event routines, family by family, and the pieces they
// share: the pose matrix, the model draw, the matrix pushes that pop on every
// exit, and closing the object's own event.
#pragma once

#include <cstdint>

#include "bridge/course_probe.h"
#include "bridge/pc_matrix_stack.h"
#include "thrill_chase/object_work.h"
#include "traffic/frame_blocks.h"
#include "traffic/traffic_frame.h"

namespace velora::platform::traffic_module::cases {

inline constexpr u32 kOne = 0x62806C;
inline constexpr u32 kFirstBase = 0x7D2DA0, kSecondBase = 0x7D3190;
inline constexpr u32 kView = 0x79F574;
inline constexpr u32 kBallKind = 0x1EE000D, kBigBallKind = 0x1EE0001, kWheelKind = 0x1EE0004;

// A unit matrix (or a copy of the current one) pushed, popped once.
class Pushed {
public:
    enum Kind { kUnit, kCopy };
    Pushed(T& t, Kind kind) : stack_(t.context->matrices) {
        if (kind == kUnit)
            driving::pc_matrix_push_unit(stack_);
        else
            driving::pc_matrix_push(stack_);
    }
    ~Pushed() { driving::pc_matrix_pop(stack_); }
    Pushed(const Pushed&) = delete;
    Pushed& operator=(const Pushed&) = delete;

private:
    driving::PcMatrixStack& stack_;
};

inline bool visible(const PcRaceMemory& m, u32 work) { return (m.u32(work + object::kFlags) & 1u) != 0; }
// Bit 1 of the flags word takes `bit` (the blink of an object's last ticks).
inline void blink(const PcRaceMemory& m, u32 work, u32 bit) {
    m.put32(work + object::kFlags, (m.u32(work + object::kFlags) & ~u32{2}) | ((bit & 1u) << 1));
}
inline void put_vec(const PcRaceMemory& m, u32 at, driving::CourseProbe v) {
    m.putf(at, v.x);
    m.putf(at + 4, v.y);
    m.putf(at + 8, v.z);
}
inline void copy_words(const PcRaceMemory& m, u32 to, u32 from, u32 words) {
    for (u32 i = 0; i < words; ++i) m.put32(to + 4 * i, m.u32(from + 4 * i));
}

// current <- diag(x, y, z, 1) x current.
void scale_current(T& t, float x, float y, float z);
// Rotations about y, x, z by the angles at `angles`.
void rotate_yxz(T& t, u32 angles);
// Unit, W's position, its angles (y, x, z), the scale diag(s, s, s, 1) when
// scaled; stored to W+0x00.
void pose_matrix(T& t, u32 work, bool scaled, float s);
// The model group around one model draw of m at the matrix at `matrix`.
void model_draw(T& t, u32 model, u32 matrix, u32 kind, u32 k, u32 h);
// 0x440B80 then 0x4401D0: the event being run closes.
void close_own_event(T& t);

// The families' cases; each returns after its case ran.
void pickup_start_4aa560(T& t);
void pickup_ctrl_4abf20(T& t, u32 work);
void hoop_arrow_4ac440(T& t, u32 work);
void hoop_ctrl_4acb00(T& t, u32 work);
void countdown_4ab960(T& t, u32 work);
void gate_pickup_start_4aa7d0(T& t);
void gate_start_4ab160(T& t);
void gate_ctrl_4ac790(T& t, u32 work);
void gate_marker_4ab1f0(T& t, u32 work);
void plain_start_4ab2b0(T& t);

void ball_start_4ab9b0(T& t);
void ball_rest_4acde0(T& t, u32 work);
void movable_hit_4acbc0(T& t, u32 work);
void movable_display_4a9030(T& t, u32 work);
void kickable_4abe40(T& t, u32 work);

void billboard_4a8ba0(T& t, u32 work);
void animated_4a9c80(T& t, u32 work);
void spinning_start_4a9f80(T& t);
void spinning_4aa070(T& t, u32 work);
void light_start_4a8c20(T& t);
void light_ctrl_4a8c60(T& t, u32 work);
void light_display_4a8d80(T& t, u32 work);
void model_display_4a8a90(T& t, u32 work);
void blended_display_4a9df0(T& t, u32 work);

}  // namespace velora::platform::traffic_module::cases
