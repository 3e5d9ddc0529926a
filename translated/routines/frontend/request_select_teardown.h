// The request select screen's destructor: its suspend once more, then the
// members in the reverse order of their construction, then the frontend
// base. Only translated code that deletes a guest screen through its vtable
// reaches it; the native frontend answers its own screen's destroy slot.
#pragma once

#include "bridge/translation_kit.h"
#include "translated/routines/frontend/frontend_screens_3.h"

namespace vlrx86::body {

namespace requestselect {
inline constexpr u32 kVtable = 0x5CEC1C, kSuspend = 0x4EAEB0, kTextEnd = 0x48E630, kBaseEnd = 0x48F4D0;
// The frame's state word before the suspend: one for each member still held.
inline constexpr u32 kMembers = 14;
}  // namespace requestselect

// 0x4EAF70: the state word counts down the members still held, as the
// game's unwinding would read it; the handler is the frame's bookkeeping
// only and the routine names none of its own.
template <class S>
void F_4eaf70(Ctx<S>& k, u32 self) {
    using namespace requests;
    using namespace requestselect;
    kit::Locals frame(k.c, screens3::Frame::kBytes);
    k.seh_link(frame.at(0), 0);
    u32 held = kMembers;
    auto step = [&] { k.w32(frame.at(screens3::Frame::kState), --held); };
    k.w32(frame.at(screens3::Frame::kState), held);
    k.w32(self, kVtable);
    k.template method<kSuspend>(self);
    step();
    k.template method<kTextEnd>(self + kText);
    for (u32 at : {kFooter, kCount, kTitle, kPanel}) {
        step();
        screens3::reset(k, self + at);
    }
    for (const auto& [at, n] : {std::pair{kStageGrades, kStages}, std::pair{kMarkers, kStages},
                                std::pair{kGrades, kCategories}, std::pair{kPictures, kCategories},
                                std::pair{kRows, kCategories}}) {
        step();
        k.external_pops(screens3::kVectorEach, self + at, kRecord, n, screens3::kUiReset);
    }
    for (u32 at : {kList, kCursorRecord, 220u, 60u}) {
        step();
        screens3::reset(k, self + at);
    }
    k.w32(frame.at(screens3::Frame::kState), 0xFFFFFFFFu);
    k.template method<kBaseEnd>(self);
    k.seh_unlink(frame.at(0));
}

}  // namespace vlrx86::body
