// The network screens' and dialogs' objects: the frontend panel, the menu
// list and its release, the LAN race settings record, one constructor per
// screen kind assembled from its parts in build order, the factories that
// allocate and construct them, and the destroyers of the race settings
// screen and the menu box.
#pragma once

#include <array>
#include <utility>

#include "bridge/translation_kit.h"
#include "translated/routines/frontend/ui_windows.h"

namespace vlrx86::body {

using kit::Ctx;
using kit::Locals;

namespace netobj {
// Outside routines, each with ecx = the part.
inline constexpr u32 kBaseMake = 0x48F480, kBaseEnd = 0x48F4D0, kTextMake = 0x48E590, kTextEnd = 0x48E630;
inline constexpr u32 kItemRelease = 0x4ED020, kResourceMake = 0x465160, kResourceEnd = 0x465250;
inline constexpr u32 kScreenBase = 0x4EE5D0, kDialogBase = 0x48D650, kChoiceList = 0x48E310, kKeyboard = 0x468E40;
inline constexpr u32 kNumberMake = 0x51C000, kNumberEnd = 0x51BF10, kLabelMake = 0x570AC0, kLabelEnd = 0x49A650;
inline constexpr u32 kArrayMake = 0x5816BD, kArrayEnd = 0x58165D, kNew = 0x5802CF, kDelete = 0x5801A7;

// Exception-registration frame: {previous, handler, state}.
inline constexpr u32 kFrameBytes = 12, kFrameState = 8, kNoState = 0xFFFFFFFF;

// Frontend panel.
inline constexpr u32 kPanelVtable = 0x5C1838, kPanelHandler = 0x58FE9F, kPanelKind = 45;
inline constexpr u32 kPanelTexts[4] = {72, 1236, 2400, 3564};
inline constexpr u32 kPanelClosed = 4773, kKind = 8;

// Menu list.
inline constexpr u32 kListSelected = 0, kListCount = 4, kListFirst = 8, kListStep = 28, kListStepSource = 0x5B018C;
inline constexpr u32 kItemNext = 372, kMostItems = 4096;

// The guest frame of a routine that builds or takes down several parts.
template <class S>
struct Frame {
    Ctx<S>& k;
    Locals frame;
    Frame(Ctx<S>& ctx, u32 handler) : k(ctx), frame(ctx.c, kFrameBytes) {
        k.seh_link(frame.base, handler);
        state(kNoState);
    }
    ~Frame() { k.seh_unlink(frame.base); }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;
    void state(u32 value) { k.w32(frame.base + kFrameState, value); }
};

// ---- Screen plans -------------------------------------------------------------------

enum class Base : u8 { frontend, screen, dialog };
enum class Make : u8 { single, array, settings };
struct Part {
    Make make;
    u32 offset, ctor, size, count, dtor;
};
struct Field {
    u32 offset, width, value;
};
struct Plan {
    Base base;
    u32 vtable, handler;  // handler 0: no exception record
    u8 parts, fields;
    std::array<Part, 7> part;
    std::array<Field, 5> field;
};

inline constexpr Part single(u32 offset, u32 ctor) { return {Make::single, offset, ctor, 0, 0, 0}; }
inline constexpr Part array(u32 offset, u32 size, u32 count, u32 ctor, u32 dtor) {
    return {Make::array, offset, ctor, size, count, dtor};
}
inline constexpr Part resources(u32 offset, u32 count) { return array(offset, 160, count, kResourceMake, kResourceEnd); }
inline constexpr Part numbers(u32 offset) { return array(offset, 60, 6, kNumberMake, kNumberEnd); }
inline constexpr Part labels(u32 offset, u32 count) { return array(offset, 140, count, kLabelMake, kLabelEnd); }
inline constexpr Part texts(u32 offset, u32 count) { return array(offset, 1164, count, kTextMake, kTextEnd); }
inline constexpr Part panel(u32 offset) { return single(offset, 0x48C490); }
inline constexpr Part menu(u32 offset) { return single(offset, 0x4ED950); }
inline constexpr Part text(u32 offset) { return single(offset, kTextMake); }
inline constexpr Part choices(u32 offset) { return single(offset, kChoiceList); }
inline constexpr Part settings(u32 offset) { return {Make::settings, offset, 0x490F10, 0, 0, 0}; }
inline constexpr Field byte0(u32 offset) { return {offset, 1, 0}; }
inline constexpr Field word0(u32 offset) { return {offset, 4, 0}; }
inline constexpr Field kind(u32 n) { return {kKind, 4, n}; }

inline constexpr Plan kHostList{Base::screen, 0x5C97FC, 0x5902D4, 3, 3,
                                {panel(2708), menu(7492), choices(7552)}, {byte0(2700), byte0(8701), kind(11)}};
inline constexpr Plan kHostRoom{Base::screen, 0x5C9920, 0x5903BA, 7, 4,
                                {resources(2708, 6), resources(3668, 6), resources(4628, 6), numbers(5588),
                                 labels(5948, 6), text(6792), panel(7956)},
                                {byte0(1392), byte0(2700), word0(6788), kind(12)}};
inline constexpr Plan kGuestRoom{Base::screen, 0x5C9A28, 0x59051C, 6, 4,
                                 {resources(2708, 6), resources(3668, 6), resources(4628, 6), numbers(5588),
                                  labels(5948, 6), text(6788)},
                                 {byte0(1392), byte0(2700), word0(1388), kind(13)}};
inline constexpr Plan kWait{Base::frontend, 0x5CD834, 0x590F38, 1, 1, {resources(56, 1)}, {kind(14)}};
inline constexpr Plan kError{Base::frontend, 0x5CD84C, 0x590F58, 1, 1, {panel(56)}, {kind(15)}};
inline constexpr Plan kRaceSettings{Base::frontend, 0x59DABC, 0x58FACF, 5, 0,
                                    {menu(424), panel(484), labels(5268, 4), settings(5828), texts(5964, 4)}, {}};
inline constexpr Plan kMenuBox{Base::frontend, 0x59DAD4, 0x58FAF3, 2, 0, {menu(52), panel(112)}, {}};
inline constexpr Plan kGameSetup{Base::frontend, 0x5CDF20, 0x591715, 6, 5,
                                 {menu(52), resources(112, 1), text(272), labels(1676, 12), panel(3360),
                                  single(8164, kKeyboard)},
                                 {byte0(9968), byte0(8162), byte0(8161), byte0(8163), kind(25)}};
inline constexpr Plan kChoice{Base::frontend, 0x5C1C48, 0x58FFDA, 5, 2,
                              {choices(52), resources(1196, 1), text(1356), labels(2720, 10), panel(4124)},
                              {kind(26), byte0(8909)}};
inline constexpr Plan kTextPage66{Base::frontend, 0x5CDF3C, 0x591741, 2, 1, {texts(56, 66), text(76880)}, {kind(27)}};
inline constexpr Plan kTextPage30{Base::frontend, 0x5CE07C, 0x591758, 1, 1, {texts(56, 30)}, {kind(28)}};
inline constexpr Plan kMenuScreen{Base::frontend, 0x5CE094, 0x591783, 2, 1, {menu(60), panel(124)}, {kind(34)}};
inline constexpr Plan kMessageBox{Base::frontend, 0x5C1C2C, 0x58FF83, 2, 1, {menu(52), panel(112)}, {kind(46)}};
inline constexpr Plan kNotice{Base::frontend, 0x5CDA30, 0x591038, 1, 2, {panel(56)}, {kind(61), byte0(4840)}};
inline constexpr Plan kMenuDialog{Base::dialog, 0x5CEC34, 0x591CB8, 1, 1, {menu(7184)}, {kind(65)}};
inline constexpr Plan kDialog70{Base::dialog, 0x5CEC54, 0, 0, 1, {}, {kind(70)}};
inline constexpr Plan kDialog71{Base::dialog, 0x5CEC78, 0, 0, 1, {}, {kind(71)}};
inline constexpr Plan kDialog72{Base::dialog, 0x5CEC98, 0, 0, 1, {}, {kind(72)}};
inline constexpr Plan kDialog73{Base::dialog, 0x5CECB8, 0, 0, 1, {}, {kind(73)}};
inline constexpr Plan kDialog74{Base::dialog, 0x5CECD8, 0, 0, 1, {}, {kind(74)}};

// One part built at self + offset: a single part by its constructor (one
// of the set's or outside it), an array through the guest's array
// constructor, the settings record with its one word.
template <class S>
void build(Ctx<S>& k, u32 self, const Part& p) {
    const u32 at = self + p.offset;
    switch (p.make) {
        case Make::single: k.c.ecx = at, k.indirect(p.ctor, true); break;
        case Make::array: k.external_pops(kArrayMake, at, p.size, p.count, p.ctor, p.dtor); break;
        case Make::settings: k.template method<0x490f10>(at, 0u); break;
    }
}

template <class S>
void build_base(Ctx<S>& k, u32 self, Base base) {
    k.c.ecx = self;
    switch (base) {
        case Base::frontend: k.external(kBaseMake); break;
        case Base::screen: k.indirect(kScreenBase, true); break;
        case Base::dialog: k.indirect(kDialogBase, true); break;
    }
}

template <class S>
void fields(Ctx<S>& k, u32 self, const Plan& plan) {
    for (u32 i = 0; i < plan.fields; ++i) {
        const Field& f = plan.field[i];
        if (f.width == 1)
            k.w8(self + f.offset, f.value);
        else
            k.w32(self + f.offset, f.value);
    }
}
}  // namespace netobj

// ---- Frontend panel, menu list, settings record ----------------------------------

// 0x48C490: the panel: the frontend base, its vtable, four text widgets.
template <class S>
u32 F_48c490(Ctx<S>& k, u32 self) {
    using namespace netobj;
    Frame<S> frame(k, kPanelHandler);
    k.c.ecx = self;
    k.external(kBaseMake);
    frame.state(0);
    k.w32(self, kPanelVtable);
    for (u32 i = 0; i < 4; ++i) {
        k.c.ecx = self + kPanelTexts[i];
        k.indirect(kTextMake, true);
        if (i < 3) frame.state(i + 1);
    }
    k.w8(self + kPanelClosed, 0);
    k.w32(self + kKind, kPanelKind);
    return self;
}

// 0x4ED950: the empty menu list; the entry step is the game's float.
template <class S>
u32 F_4ed950(Ctx<S>& k, u32 self) {
    using namespace netobj;
    k.w32(self + kListSelected, kNoState);
    k.w32(self + kListCount, 0);
    k.w32(self + kListFirst, 0);
    k.w32(self + 12, 0);
    k.w8(self + 16, 1);
    for (u32 i = 17; i <= 21; ++i) k.w8(self + i, 0);
    k.w32(self + 24, 0);
    k.w32(self + kListStep, k.r32(kListStepSource));
    k.w32(self + 32, 0);
    k.w32(self + 36, 0);
    k.w32(self + 40, 12);
    k.w32(self + 44, 0);
    k.w8(self + 48, 0);
    k.w32(self + 52, 0);
    k.w32(self + 56, 0);
    return self;
}

// 0x4EDAB0: every item released and freed in chain order, each link read
// before its item goes; count and selection stay. A chain longer than the
// list can hold, or one that meets itself, is refused before anything goes.
template <class S>
void F_4edab0(Ctx<S>& k, u32 self) {
    using namespace netobj;
    u32 seen = 0;
    for (u32 p = k.r32(self + kListFirst); p != 0; p = k.r32(p + kItemNext))
        kit::walk_step(k, seen, kMostItems);
    for (u32 p = k.r32(self + kListFirst); p != 0;) {
        const u32 next = k.r32(p + kItemNext);
        k.c.ecx = p;
        k.indirect(kItemRelease, true);
        k.external(kDelete, p);
        p = next;
    }
    k.w32(self + kListFirst, 0);
}

// 0x490F10: a LAN race's settings at their defaults; the word is not read.
template <class S>
u32 F_490f10(Ctx<S>& k, u32 self, u32) {
    static constexpr u8 kDefaults[13] = {0, 0, 0, 4, 0, 1, 0, 0, 0, 0, 1, 0, 1};
    for (u32 i = 0; i < 13; ++i) k.w8(self + i, kDefaults[i]);
    k.w8(self + 13, k.r8(self + 3) + 2u);
    k.w8(self + 14, 0);
    return self;
}

// ---- Screen constructors ------------------------------------------------------------

namespace netobj {
// Part I of a fixed plan built, then counted in the state word where a part
// follows it and it has a destructor to unwind (the settings record has
// none); a plan without a handler has no frame to count in. All three are
// the plan's, so each screen's constructor holds only the writes its plan
// makes.
template <class S, const Plan& P, u32 I>
void build_counted(Ctx<S>& k, u32 self, [[maybe_unused]] Frame<S>* frame, [[maybe_unused]] u32& state) {
    build(k, self, P.part[I]);
    if constexpr (P.handler != 0 && I + 1 < P.parts && P.part[I].make != Make::settings) frame->state(++state);
}
}  // namespace netobj

// A screen's constructor: the base part, the kind's vtable over the one the
// base stored, the parts in build order with the state word counting the
// ones built (the settings record has no destructor and counts nothing),
// then the fields. No half-built object is unwound: the handlers never run.
template <class S, const netobj::Plan& P>
u32 construct_screen(Ctx<S>& k, u32 self) {
    using namespace netobj;
    const auto build_all = [&]([[maybe_unused]] Frame<S>* frame) {
        build_base(k, self, P.base);
        if constexpr (P.handler != 0) frame->state(0);
        k.w32(self, P.vtable);
        [[maybe_unused]] u32 state = 0;
        [&]<u32... I>(std::integer_sequence<u32, I...>) {
            (build_counted<S, P, I>(k, self, frame, state), ...);
        }(std::make_integer_sequence<u32, P.parts>{});
        fields(k, self, P);
    };
    if constexpr (P.handler != 0) {
        Frame<S> frame(k, P.handler);
        build_all(&frame);
    } else {
        build_all(nullptr);
    }
    return self;
}

// ---- Factories and destroyers ------------------------------------------------------------

// A factory: `Size` bytes of the guest heap with the kind's constructor run
// on them; 0 when the heap answered 0. The incoming ECX goes to a scratch
// word and no further.
template <class S, u32 Size, u32 Ctor>
u32 screen_factory(Ctx<S>& k) {
    using namespace netobj;
    Locals scratch(k.c, 4);
    k.w32(scratch.base, k.c.ecx);
    u32 object = 0;
    {
        Frame<S> frame(k, 0x58FA7B);
        object = k.external(kNew, Size);
        k.w32(scratch.base, object);
        frame.state(0);
        if (object != 0) object = k.template method<Ctor>(object);
    }
    return object;
}

// The deleting destructor: the body, then the memory when bit 0 asks.
template <class S, u32 Body>
u32 screen_deleting(Ctx<S>& k, u32 self, u32 flags) {
    k.template method<Body>(self);
    if ((flags & 1) != 0) k.external(netobj::kDelete, self);
    return self;
}

// 0x4435A0: the race settings screen taken down: its four text widgets, four
// labels, panel and menu list, then the frontend base.
template <class S>
u32 F_4435a0(Ctx<S>& k, u32 self) {
    using namespace netobj;
    Frame<S> frame(k, 0x58FACF);
    frame.state(3);
    k.external_pops(kArrayEnd, self + 5964, 1164u, 4u, kTextEnd);
    frame.state(2);
    k.external_pops(kArrayEnd, self + 5268, 140u, 4u, kLabelEnd);
    frame.state(1);
    k.template method<0x48c520>(self + 484);
    frame.state(0);
    k.template method<0x4edab0>(self + 424);
    frame.state(kNoState);
    k.c.ecx = self;
    return k.external(kBaseEnd);
}

// 0x443660: the menu box taken down: panel, menu list, frontend base.
template <class S>
u32 F_443660(Ctx<S>& k, u32 self) {
    using namespace netobj;
    Frame<S> frame(k, 0x58FAF3);
    frame.state(1);
    k.template method<0x48c520>(self + 112);
    frame.state(0);
    k.template method<0x4edab0>(self + 52);
    frame.state(kNoState);
    k.c.ecx = self;
    return k.external(kBaseEnd);
}

}  // namespace vlrx86::body
