// The scene owner's step (0x49BA80): the preparation of a race in small
// steps over successive frames. It loads nothing itself; every piece of
// work is a game routine asked for by address through the caller's
// service. Each call runs on from the stored scene code until a step has
// to wait, and stores the code of the step that waits.
#include <functional>

#include "race/race_core.h"

namespace velora::platform {

namespace {

using u32 = std::uint32_t;
namespace VLR_UNITY_ID {

// The six ranges hold exactly the codes that have a case in the switch of scene_owner_49ba80. 44
// is left out because case 43 moves from it to 47 within the same call. A new step needs both a
// case and a place in these ranges, or the function returns 0 before it reaches the switch.
bool valid_code(u32 code) {
    return (code >= 5 && code <= 9) || (code >= 12 && code <= 17) || (code >= 20 && code <= 29) ||
           (code >= 32 && code <= 43) || (code >= 46 && code <= 56) || (code >= 61 && code <= 63);
}

struct Owner {
    const SceneOwnerInputs& in;
    const SceneOwnerCalls& calls;

    // Hands on four argument words, first by itself and b, c and d as a list, with 0 for each one
    // left out. Many routines get 0 in first and their values from b on, so an argument's place
    // matters as much as its value. Without a service this throws instead of counting as a wait.
    u32 call(u32 x86, u32 first = 0, u32 b = 0, u32 c = 0, u32 d = 0) const {
        if (calls.call == nullptr) throw std::bad_function_call();
        return calls.call(calls.user, x86, first, {b, c, d});
    }
    void tick() const { call(0x440D90); }
    // Both answers must be nonzero, and the second routine is not asked while the first answers 0.
    bool ready() const { return call(0x448980) != 0 && call(0x4F21B0) != 0; }
    // Tests only the low byte of each answer, so 0x100 counts as 0 here, while ready() takes the
    // whole word. The result is asked afresh at each use and not held between steps.
    bool plain() const { return (call(0x4999A0, in.mode) & 0xFF) != 0 || (call(0x4962A0) & 0xFF) != 0; }
    void motion(u32 group) const {
        if (!plain()) call(0x49B420, group, 1);
    }
    void asset(u32 id, u32 group) const { call(0x49B3F0, id, group); }
    // x is the routine that receives the list: step 61 passes one address and step 62 another. The
    // conditions are asked again on the second pass, so both passes name the same ids only while
    // those answers hold.
    void loader_requests(u32 x) const {
        call(x, 43, 8);
        if (in.mode == 3 || in.mode == 4 || (call(0x4957F0) & 0xFF) != 0 || (call(0x4B00D0) & 0xFF) != 0)
            call(x, 45, 8);
        if ((call(0x4957F0) & 0xFF) != 0) call(x, 62, 8);
        if (call(0x55A930, 0x7F9460) != 0) {
            call(x, 70, 8);
            // 0 requests 64, 1 requests 63 and 2 requests 65; another value adds no request.
            const u32 e = call(0x46C520);
            if (e == 0) call(x, 64, 8);
            if (e == 1) call(x, 63, 8);
            if (e == 2) call(x, 65, 8);
        }
        if (in.mode == 7) call(x, 74, 8);
        const u32 g = call(0x4BABE0, 0, call(0x48B140) & 0xFF);
        call(x, g, 8);
        if (call(0x44C2D0) == 28) call(x, 60, 9);
    }
    // The three recorded-car words of mode 0, asked in this order.
    void recorded_cars(u32 routine) const {
        // Asked in the order r1, r2, r3 but handed over as r1, r3, r2, with only r1 cut to its low
        // byte.
        const u32 r1 = call(0x48B140);
        const u32 r2 = call(0x48B180);
        const u32 r3 = call(0x48B1A0);
        call(routine, 0, r1 & 0xFF, r3, r2);
    }
};

}  // namespace VLR_UNITY_ID
}  // namespace

// Returns 0 while preparation goes on and 1 from the end of step 63 onward. A step that waits
// keeps its code, so the next call repeats it from its first line, including requests that had
// already gone through. The codes do not run in numeric order: 8 leads to 61, 62 and then 20, 29
// leads to 24, 52 to 9, and 17 to 50.
std::uint32_t scene_owner_49ba80(std::uint32_t& stage, const SceneOwnerInputs& inputs, const SceneOwnerCalls& calls) {
    using namespace VLR_UNITY_ID;
    const Owner o{inputs, calls};
    // Made before the code is checked, so a call with an unknown stage still gets its tick.
    o.tick();
    if (!valid_code(stage)) return 0;
    const u32 mode = inputs.mode;
    for (;;) {
        switch (stage) {
            case 5: stage = 6; break;
            case 6:
                if (mode == 7) {
                    o.call(0x467AC0);
                } else if (mode == 0) {
                    o.recorded_cars(0x480FE0);
                } else {
                    // Other modes skip step 7 and end the call here, so step 8 starts one call
                    // later; modes 0 and 7 run on within this call.
                    stage = 8;
                    return 0;
                }
                stage = 7;
                break;
            case 7:
                if (mode == 0)
                    o.recorded_cars(0x481230);
                else if (mode == 7)
                    o.call(0x4686C0);
                o.tick();
                stage = 8;
                break;
            case 8:
                o.call(0x44FCE0, 0, 1);
                o.call(0x43DB00);
                o.call(0x43DB00, 0, 1);
                stage = 61;
                break;
            case 61: {
                // The routines are asked only when mode is neither 3 nor 4, and the first nonzero
                // low byte ends the asking. Without admission neither branch_flag nor the two
                // lanes are looked at.
                const bool admit = mode == 3 || mode == 4 || (o.call(0x4957F0) & 0xFF) != 0 ||
                                   (o.call(0x48B310) & 0xFF) != 0 || (o.call(0x495490) & 0xFF) != 0;
                if (admit) {
                    if (inputs.branch_flag != 1) return 0;
                    // A nonzero answer means wait here, the reverse of 0x42DF90 and 0x4299A0,
                    // where 0 means wait. While lane 3 holds the step back, lane 2 is asked again
                    // on each call.
                    if (o.call(0x43DBA0, 0, inputs.lane2_key, 2) != 0) return 0;
                    if (o.call(0x43DBA0, 0, inputs.lane3_key, 3) != 0) return 0;
                }
                o.loader_requests(0x49B390);
                stage = 62;
                break;
            }
            case 62:
                if (o.call(0x42DF90) == 0) return 0;
                o.loader_requests(0x49B3C0);
                stage = 20;
                break;
            case 20:
                if (o.call(0x42DF90) == 0) return 0;
                o.call(0x4276B0);
                stage = 21;
                break;
            case 21:
                if (o.call(0x42DF90) == 0 || o.call(0x4299A0) == 0 || o.call(0x448980) == 0) return 0;
                // Nonzero means wait for this routine too, and id 1 is not asked until 0x45A7 has
                // answered 0.
                if (o.call(0x427700, 0, 0x45A7) != 0 || o.call(0x427700, 0, 1) != 0) return 0;
                stage = 22;
                break;
            case 22:
                if (o.call(0x4299A0) == 0) return 0;
                for (u32 id : {0xBAu, 0x57u, 0x1EFu, 0xBBu}) o.asset(id, 8);
                o.asset(o.call(0x488090, 0, 0), 8);
                o.call(0x49B420, 6, 0);
                o.call(0x49B420, 32, 0);
                stage = 23;
                break;
            case 23:
                if (!o.ready()) return 0;
                // Steps 26 to 29 come before 24 and 25, so each optional asset is requested and
                // awaited before the next one.
                stage = 26;
                break;
            case 26:
                // When plain() holds, nothing is requested, yet step 27 still waits for ready().
                if (!o.plain()) o.asset(0xBC, 8);
                stage = 27;
                break;
            case 27:
                if (!o.ready()) return 0;
                stage = 28;
                break;
            case 28:
                if (o.call(0x477210) != 0) o.asset(0xC8, 8);
                stage = 29;
                break;
            case 29:
                if (!o.ready()) return 0;
                stage = 24;
                break;
            case 24: {
                const u32 r = o.call(0x48B140) & 0xFF;
                o.asset(o.call(0x46BBE0, 0, r), 8);
                o.call(0x49B870);
                stage = 25;
                break;
            }
            case 25:
                if (o.call(0x448980) == 0) return 0;
                stage = 32;
                break;
            case 32:
                if (!o.plain()) o.asset(0x0E, 8);
                stage = 33;
                break;
            // The robot motion groups 35 to 39, each awaited.
            case 33: case 35: case 37: case 39: case 41:
                // Odd codes wait and even codes request, so adding one alternates the two until 43
                // makes the last wait. This relies on 33 to 43 staying consecutive.
                if (!o.ready()) return 0;
                ++stage;
                break;
            case 34: case 36: case 38: case 40: case 42:
                // Code 38, for example, gives 35 + 4 / 2 = group 37.
                o.motion(35 + (stage - 34) / 2);
                ++stage;
                break;
            case 43:
                if (!o.ready()) return 0;
                stage = 44;  // runs straight on with 46's work
                [[fallthrough]];
            case 46:
                o.motion(34);
                stage = 47;
                break;
            case 47:
                if (!o.ready()) return 0;
                stage = 48;
                break;
            case 48:
                // A mode with its top bit set stays at this step, with nothing requested.
                if (static_cast<std::int32_t>(mode) < 0) return 0;
                if (!o.plain()) o.asset(o.call(0x488090, 0, 1), 0);
                if (inputs.race_kind == 1 || inputs.race_kind == 3) {
                    o.asset(0xC3, 9);
                    o.call(0x49B420, 0x17, 9);
                } else {
                    o.asset(0x12B, 9);
                    o.call(0x49B420, 0x21, 9);
                }
                o.call(0x448AD0, 0, 0x67);
                stage = 49;
                break;
            case 49:
                if (!o.ready()) return 0;
                stage = 51;
                break;
            case 51:
                for (u32 k : {0u, 2u, 6u}) o.asset(o.call(0x44DBB0, 0, k), 9);
                stage = 52;
                break;
            case 52:
                if (!o.ready() || o.call(0x42DF90) == 0 || o.call(0x4299A0) == 0) return 0;
                stage = 9;
                break;
            case 9: {
                const u32 r = o.call(0x44C220, 0, 0);
                if (o.call(0x43DBA0, 0, r, 0) != 0) return 0;
                stage = 12;
                break;
            }
            case 12:
                o.call(0x44A080);
                stage = 13;
                break;
            case 13: {
                const u32 a = o.call(0x44C220, 0, 7);
                const u32 b = o.call(0x44C220, 0, 6);
                const u32 c = o.call(0x44C220, 0, 5);
                // Fetched with selectors 7, 6 and 5 but passed in rising order, 5 first.
                if (o.call(0x44AA80, 0, c, b, a) != 0) return 0;
                stage = 14;
                break;
            }
            case 14:
                o.call(0x44C2E0);
                stage = 15;
                break;
            case 15:
                if (o.call(0x44C310, 0, o.call(0x44C220, 0, 4)) != 0) return 0;
                if (o.call(0x44C310, 0, o.call(0x44C220, 0, 12), 1) != 0) return 0;
                stage = 16;
                break;
            case 16:
                o.call(0x4F0380, 0, 0);
                o.call(0x4F0400, 0, 0);
                // Index 0 gets two further calls here that index 1 does not.
                if (!o.plain()) {
                    o.call(0x46FC30, 0, 0);
                    o.call(0x4EF860);
                    o.call(0x4EF850);
                }
                o.call(0x4F0380, 0, 1);
                o.call(0x4F0400, 0, 1);
                if (!o.plain()) o.call(0x46FC30, 0, 1);
                o.tick();
                stage = 17;
                break;
            case 17: {
                u32 q = 0;
                // In mode 2 a 0 from 0x45C470 falls back to the source the other modes use,
                // selector 8.
                if (mode == 2) q = o.call(0x45C470, 0, o.call(0x44C2C0));
                if (q == 0 || mode != 2) q = o.call(0x44C220, 0, 8);
                // Each return 0 from here on restarts the step at the choice of q, so requests
                // that had answered 0 are made again, ticks included.
                if (o.call(0x4F10D0, 0, q) != 0) return 0;
                o.tick();
                if (o.call(0x4F0430, 0, o.call(0x44C220, 0, 10), 0) != 0) return 0;
                o.tick();
                // Mode 0 skips these three requests without asking 0x4962A0.
                if (mode != 0 && (o.call(0x4962A0) & 0xFF) == 0) {
                    if (o.call(0x46FE50, 0, 0, o.call(0x44DBB0, 0, 11), 11) != 0) return 0;
                    o.tick();
                    if (o.call(0x4EFB50, 0, o.call(0x44C220, 0, 13), 13) != 0) return 0;
                    o.tick();
                    if (o.call(0x4EFAF0, 0, o.call(0x44C220, 0, 15), 15) != 0) return 0;
                    o.tick();
                }
                if (inputs.course_extra != 0) o.call(0x4EFD20, 0, inputs.course_extra, 0);
                o.tick();
                o.call(0x44FCC0, 0, 0);
                o.asset(o.call(0x44DBB0, 0, 10), 10);
                o.tick();
                stage = 50;
                break;
            }
            case 50:
                if (o.call(0x448980) == 0) return 0;
                stage = 53;
                break;
            case 53:
                o.call(0x49A650);
                stage = 54;
                break;
            case 54:
                // Here too a nonzero answer means wait.
                if (o.call(0x47F110) != 0) return 0;
                stage = 55;
                break;
            case 55:
                o.call(0x452E30, 0, mode, inputs.race_kind);
                o.call(0x452DB0, 0, mode, inputs.race_kind);
                stage = 63;
                break;
            case 63: {
                // Four ids are asked in turn: 1, the pair chosen by mode, then 0x207. The first
                // nonzero answer ends the call, and the next call starts again with 1.
                if (o.call(0x427700, 0, 1) != 0) return 0;
                u32 banks[2];
                if (mode == 5) {
                    banks[0] = 0x899F, banks[1] = 0x8196;
                } else if (mode == 2) {
                    banks[0] = 0x899F, banks[1] = 0x8102;
                } else if (mode == 4 || mode == 6) {
                    banks[0] = 0x89A0, banks[1] = 0x869B;
                } else {
                    banks[0] = 0x899E, banks[1] = 0x8103;
                }
                for (u32 id : banks)
                    if (o.call(0x427700, 0, id) != 0) return 0;
                if (o.call(0x427700, 0, 0x207) != 0) return 0;
                // Stored before the 1 is returned, so later calls get their 1 from case 56 and ask
                // for no bank again.
                stage = 56;
                return 1;
            }
            case 56: return 1;
            default: return 0;  // not reached: every code the steps store is valid
        }
    }
}

}  // namespace velora::platform
