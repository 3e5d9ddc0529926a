// The request manager's entry stubs: each loads the record into ECX and
// jumps to its method, calls it, or holds its method's body (0x46C240 and
// 0x46C250, and the frame step and display for 0x46C200 and 0x46C210);
// three have bodies of their own.
#pragma once

#include "translated/routines/events/course_event_hud.h"
#include "translated/routines/events/course_event_steps.h"
#include "translated/routines/race/course_object_copy.h"
#include "translated/routines/race/frame_services.h"
#include "translated/routines/race/licence_grades.h"
#include "translated/routines/race/request_life_cycle.h"
#include "translated/routines/race/request_frame.h"
#include "translated/routines/race/request_manager.h"
#include "translated/routines/race/request_scripts.h"
#include "translated/routines/race/request_sounds.h"
#include "translated/routines/race/score_services.h"
#include "translated/routines/course/road_placement.h"

namespace vlrx86::body {

namespace reqm {
inline constexpr u32 kRaceSetUpState = 5;
}  // namespace reqm

// 0x46C1F0: the reset event callback (flag 0); answers 0.
template <class S>
u32 F_46c1f0(Ctx<S>& k) {
    k.template method<0x481250>(reqm::kManager, 0u);
    return 0;
}

// 0x46C200: the frame event callback (the frame step's body).
template <class S>
Tail F_46c200(Ctx<S>& k) {
    return request_frame_step(k, reqm::kManager);
}

// 0x46C210: the display event callback (the display's body).
template <class S>
void F_46c210(Ctx<S>& k) {
    request_display(k, reqm::kManager);
}

// 0x46C230: the release event callback.
template <class S>
Tail F_46c230(Ctx<S>& k) {
    k.c.ecx = reqm::kManager;
    return k.template jump<0x482cf0>();
}

// 0x46C240: the stage script load event callback (the load's body).
template <class S>
u32 F_46c240(Ctx<S>& k) {
    return load_stage_script(k, reqm::kManager);
}

// 0x46C250: the bank loader's step (its body).
template <class S>
u32 F_46c250(Ctx<S>& k) {
    return bank_loader_step(k, reqm::kManager);
}

// 0x46C260: the bank unload.
template <class S>
Tail F_46c260(Ctx<S>& k) {
    k.c.ecx = reqm::kManager;
    return k.template jump<0x481490>();
}

// 0x46C270: the request sound effect.
template <class S>
Tail F_46c270(Ctx<S>& k) {
    k.c.ecx = reqm::kManager;
    return k.template jump<0x481500>();
}

// 0x46C280: stores the five course data words from `words`; EAX the fifth,
// ECX the third, EDX the fourth.
template <class S>
u32 F_46c280(Ctx<S>& k, u32 words) {
    using namespace reqm;
    const u32 index = k.r32(words), enabled = k.r32(words + 4), option = k.r32(words + 8),
              category = k.r32(words + 12), extra = k.r32(words + 16);
    k.w32(kManager + kCourseIndex, index);
    k.w32(kManager + kCategoryEnabled, enabled);
    k.w32(kManager + kCourseOption, option);
    k.w32(kManager + kCategoryIndex, category);
    k.w32(kManager + kCourseExtra, extra);
    k.c.ecx = option;
    k.c.edx = category;
    return extra;
}

// 0x46C2B0: the mode word.
template <class S>
u32 F_46c2b0(Ctx<S>& k, u32 word) {
    return k.template method<0x481640>(reqm::kManager, word);
}

// 0x46C2C0: drops a loaded file; removes its word as its method does.
template <class S>
Tail F_46c2c0(Ctx<S>& k, u32) {
    k.c.ecx = reqm::kManager;
    return k.template jump<0x482af0>();
}

// 0x46C2D0: marks the game state for race set-up, then restarts the
// manager for the stage token.
template <class S>
void F_46c2d0(Ctx<S>& k, u32 token) {
    k.external(reqm::kGameStateWord, reqm::kRaceSetUpState);
    k.template method<0x482b90>(reqm::kManager, token);
}

// 0x46C370: sets the request latch word, whatever the caller pushed.
template <class S>
void F_46c370(Ctx<S>& k) {
    k.w32(reqm::kManager + reqm::kRequestLatch, 1);
}

// 0x46C380: the course object list copy into the word at `out`.
template <class S>
void F_46c380(Ctx<S>& k, u32 out) {
    k.template method<0x481650>(reqm::kManager, out);
}

// 0x46C440: the getter of the word at +0x5808.
template <class S>
Tail F_46c440(Ctx<S>& k) {
    k.c.ecx = reqm::kManager;
    return k.template jump<0x481760>();
}

// 0x46C4C0: the frontend resource release.
template <class S>
Tail F_46c4c0(Ctx<S>& k) {
    k.c.ecx = reqm::kManager;
    return k.template jump<0x481540>();
}

}  // namespace vlrx86::body
