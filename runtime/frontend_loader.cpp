/*
 * Advances a frontend load through stages that are polled repeatedly, each pass going as far as
 * the service answers allow. The owner's state word carries the position from 3 to 14. A stage
 * function returns false both when the state is not its own and when it must wait, and the state
 * word then marks where the next call resumes. The shared loader keeps its own step instead and
 * does not touch the owner. Game routines are reached by number through callbacks in the service
 * structs.
 */
#include "runtime/frontend_loader.h"

#include <initializer_list>
#include <optional>
#include <stdexcept>

#include "runtime/object_records.h"
#include "runtime/runtime_local.h"
#include "runtime/service_hole.h"

namespace velora::driving {
namespace {

using u32 = std::uint32_t;
using i64 = std::int64_t;
namespace ol = owner_layout;

using runtime_local::kStackLimit;

// One call through a loader service; nothing when the function is missing
// (reported once under the calling routine's name).
std::optional<u32> call(PcLoaderCall fn, void* user, const char* routine_name, const char* member, u32 routine,
                        std::initializer_list<u32> args) {
    // A missing function gives nullopt, not 0, so a caller can tell it from a real answer of 0.
    // Callers that use value_or(0) treat the two alike.
    if (fn == nullptr) {
        service_hole(routine_name, member);
        return std::nullopt;
    }
    return fn(user, routine, args.begin(), static_cast<u32>(args.size()));
}

// Calls a routine on the part of the owner that starts at `offset`. A missing service answers 0,
// which stage 12 reads as a build that gave no handle.
u32 this_call(const PcRuntimeTopLoaderStage12ServicesR112& s, Bytes owner, u32 routine, unsigned long offset,
              std::initializer_list<u32> args) {
    if (s.this_call == nullptr) {
        service_hole("object_runtime_loader_stage12_4456ea", "services.this_call");
        return 0;
    }
    return s.this_call(s.user, routine, owner, offset, args.begin(), static_cast<u32>(args.size()));
}

u32 stage12_global(const PcRuntimeTopLoaderStage12ServicesR112& s, u32 routine, std::initializer_list<u32> args) {
    return call(s.global_call, s.user, "object_runtime_loader_stage12_4456ea", "services.global_call", routine, args)
        .value_or(0);
}

// The group tables are indexed together by the position in state.groups, so each needs an entry
// for every element there. Records are 16 bytes apart; the fourth, 0x84B3F0, ends where the item
// records begin at 0x84B400.
constexpr std::array<u32, 4> kGroupNames{0x5CE138, 0x5CE114, 0x5CE0F0, 0x5CE0CC};
constexpr std::array<u32, 4> kGroupRecords{0x84B3C0, 0x84B3D0, 0x84B3E0, 0x84B3F0};
constexpr std::array<u32, 4> kGroupCategories{0x5B457C, 0x5B4590, 0x5B4554, 0x5B4568};
constexpr std::array<u32, 60> kItemNames{
    0x5B4A14, 0x5B4A04, 0x5B49EC, 0x5B49E0, 0x5B49CC, 0x5B49B8, 0x5B49A8, 0x5B4994, 0x5B497C, 0x5B4970,
    0x5B495C, 0x5B494C, 0x5B4938, 0x5B4928, 0x5B4914, 0x5B4908, 0x5B48FC, 0x5B48F0, 0x5B48E0, 0x5B48D4,
    0x5B48C0, 0x5B48AC, 0x5B48A0, 0x5B4890, 0x5B4884, 0x5B4878, 0x5B4868, 0x5B4854, 0x5B4848, 0x5B4834,
    0x5B4820, 0x5B4810, 0x5B47F4, 0x5B47E4, 0x5B47D0, 0x5B47B8, 0x5B47A4, 0x5B4790, 0x5B4778, 0x5B4768,
    0x5B4754, 0x5B4740, 0x5B472C, 0x5B471C, 0x5B4704, 0x5B46F8, 0x5B46E8, 0x5B46D8, 0x5B46C8, 0x5B46B8,
    0x5B46A4, 0x5B4690, 0x5B4680, 0x5B466C, 0x5B4660, 0x5B4654, 0x5B4644, 0x5B4630, 0x5B4620, 0x5B460C};
constexpr u32 kItemRecords = 0x84B400;
constexpr u32 kItemFormat = 0x5A4310;

}  // namespace

bool object_runtime_loader_stage3_4455df(Bytes owner, Bytes loader, const PcRuntimeLoaderServices48bf20& s) {
    owner.require(ol::kSlots);
    // The count is read as signed, so zero and negative values both pass as an empty list.
    if (owner.u32(ol::kState) != 3 || owner.i32(ol::kListCount) > 0) return false;
    runtime_loader_begin_48bf20(loader, s);
    owner.put32(ol::kState, 4);
    return true;
}

void runtime_loader_begin_48bf20(Bytes loader, const PcRuntimeLoaderServices48bf20& s) {
    loader.require(52);
    // Fills three 12-byte records at 16, 28 and 40. The last one ends at byte 51, hence the 52
    // bytes required above.
    for (std::size_t slot = 16; slot <= 40; slot += 12) {
        loader.put32(slot, 11);
        loader.put32(slot + 4, 30);
        loader.put32(slot + 8, 0);
    }
    for (u32 resource : {186u, 187u}) {
        if (s.request)
            s.request(s.user, 0x448AD0, resource, 2);
        else
            service_hole("runtime_loader_begin_48bf20", "services.request");
    }
    loader.put32(4, 30);
    loader.put32(8, 30);
    loader.put32(12, 30);
    loader.data[0] = 1;
}

// Holds the owner in state 4 until the caller's busy word is 0 and the list has emptied.
bool object_runtime_loader_stage4_4455f2(Bytes owner, std::uint32_t busy) {
    owner.require(ol::kSlots);
    if (owner.u32(ol::kState) != 4 || busy != 0 || owner.i32(ol::kListCount) > 0) return false;
    owner.put32(ol::kState, 5);
    return true;
}

bool runtime_shared_loader_49e580(PcRuntimeSharedLoaderState49e580& state,
                                  const PcRuntimeSharedLoaderServices49e580& s) {
    const auto run = [&](u32 routine, std::initializer_list<u32> args) {
        return call(s.call, s.user, "runtime_shared_loader_49e580", "services.call", routine, args);
    };
    // Each case stores the next step before falling through, so one call can run several steps and
    // a later call re-enters at the one that waited. With no call function, steps 0 to 2 pass but
    // step 3 holds, because it needs a nonzero answer.
    switch (state.step) {
        case 0:
            run(0x4F2470, {});
            state.step = 1;
            [[fallthrough]];
        case 1:
            // Here a nonzero answer means wait. If 2724 gives 1, the next call starts again with
            // 17831.
            for (u32 name : {17831u, 2724u, 19368u})
                if (run(0x427700, {name}).value_or(0) != 0) return false;
            state.step = 2;
            [[fallthrough]];
        case 2:
            for (u32 bank : {44u, 51u, 72u}) run(0x42DEB0, {bank, 8});
            state.step = 3;
            [[fallthrough]];
        case 3: {
            const auto loaded = run(0x42DF90, {});
            if (!loaded || *loaded == 0) return false;
            for (u32 bank : {44u, 51u, 72u}) run(0x429920, {bank, 8});
            run(0x448AB0, {});
            state.step = 4;
        }
            [[fallthrough]];
        case 4: {
            const auto ready = run(0x4299A0, {});
            if (!ready || *ready == 0) return false;
            // The two checks have opposite senses: 0x4299A0 must answer nonzero and 0x448B90 must
            // answer 0. A wait on the second asks the first again next time.
            if (run(0x448B90, {}).value_or(0) != 0) return false;
            state.step = 5;
        }
            [[fallthrough]];
        case 5:
            run(0x40ED70, {});
            state.step = 6;
            [[fallthrough]];
        case 6:
            return true;
        default:
            return false;
    }
}

// Returns true only on the call that brings the owner to state 12; a wait in state 6, 7 or 8
// returns false.
bool object_runtime_loader_stages6_to11_445627(Bytes owner, const PcRuntimeTopLoaderServicesR110& s) {
    owner.require(4);
    const auto run = [&](u32 routine, std::initializer_list<u32> args) {
        return call(s.call, s.user, "object_runtime_loader_stages6_to11_445627", "services.call", routine, args);
    };
    switch (owner.u32(ol::kState)) {
        case 6: {
            if (run(0x42DF90, {}).value_or(0) == 0) return false;
            const u32 file = run(0x4239C0, {0x59DAEC, 0x62563C}).value_or(0);
            // A file word of 0 skips both calls that take it, and the stage carries on without
            // that data.
            if (file != 0) {
                run(0x423CB0, {0x844A08, 176, 128, file});
                run(0x423BD0, {file});
            }
            // A nonzero answer leaves the state at 6, so the next call repeats the whole stage,
            // the file calls included.
            if (run(0x427700, {0}).value_or(0) != 0) return false;
            run(0x496170, {});
            run(0x4E85E0, {});
            run(0x429920, {68, 9});
            owner.put32(ol::kState, 7);
        }
            [[fallthrough]];
        case 7:
            // The first 0 ends the pass, so a later routine is not called until those before it
            // have answered nonzero.
            for (u32 routine : {0x4299A0u, 0x496180u, 0x4E8620u})
                if (run(routine, {}).value_or(0) == 0) return false;
            owner.put32(ol::kState, 8);
            [[fallthrough]];
        case 8:
            if (run(0x448980, {}).value_or(0) == 0) return false;
            owner.put32(ol::kState, 12);
            return true;
        // Stage 8 jumps straight to 12; an owner found in 9, 10 or 11 is only moved on.
        case 9:
        case 10:
        case 11:
            owner.put32(ol::kState, 12);
            return true;
        default:
            return false;
    }
}

bool object_runtime_loader_stage12_4456ea(Bytes owner, PcRuntimeTopLoaderStage12StateR112& r,
                                          const PcRuntimeTopLoaderStage12ServicesR112& s) {
    owner.require(ol::kSlots + 1);
    if (owner.u32(ol::kState) != 12) return false;
    if (r.release_pending != 0) {
        // The build waits until 0x428880 answers 3 for the old handle; only then is the handle
        // released.
        if (stage12_global(s, 0x428880, {r.release_handle}) != 3) return false;
        stage12_global(s, 0x4285A0, {r.release_handle});
    }
    stage12_global(s, 0x4999F0, {});
    this_call(s, owner, 0x4470F0, ol::kSlots, {});
    this_call(s, owner, 0x447000, ol::kSlots, {0, 0});
    if (r.skip_build != 0) {
        this_call(s, owner, 0x444E10, 0, {});
        stage12_global(s, 0x401000, {0, 30, 1});
    } else {
        const u32 first = this_call(s, owner, 0x443EB0, 0, {0});
        if (first == 0) return false;
        std::uint8_t accepted = 0;
        if (s.handle_virtual)
            accepted = s.handle_virtual(s.user, first, 4);
        else
            service_hole("object_runtime_loader_stage12_4456ea", "services.handle_virtual");
        // A handle that refuses virtual slot 4 is passed to 0x441200 and not pushed. The state
        // stays 12, so the next call builds again.
        if (accepted == 0) {
            this_call(s, owner, 0x441200, 0, {first});
            this_call(s, owner, 0x443C30, 0, {});
            return false;
        }
        const i64 depth = owner.i32(ol::kStackDepth);
        // Checked before the write, so a full stack throws with its entries and depth unchanged.
        // Otherwise depth 2 writes at kStack + 12 and the depth becomes 3.
        if (depth >= static_cast<i64>(kStackLimit)) throw std::out_of_range("r112 top-loader callback list capacity");
        // A negative depth puts the entry where the game's arithmetic does,
        // or below the owner, which the view refuses.
        const i64 at = static_cast<i64>(ol::kStack) + 4 + 4 * depth;
        owner.put32(at < 0 ? static_cast<std::size_t>(-1) : static_cast<std::size_t>(at), first);
        owner.puti(ol::kStackDepth, static_cast<std::int32_t>(depth + 1));
    }
    r.release_pending = 0;
    // Puts the owner's transition block (609 to 643) at rest: six floats of 1.0 at 612 to 632,
    // then zeroed words and flag bytes. The record's pair and flag are set to match.
    for (std::size_t i = 0; i < 6; ++i) owner.putf(612 + 4 * i, 1.0f);
    owner.put32(636, 0);
    owner.put32(640, 0);
    owner.data[609] = 0;
    owner.data[610] = 0;
    r.first = 1.0f;
    r.second = 1.0f;
    r.flag = 0;
    stage12_global(s, 0x48C370, {});
    stage12_global(s, 0x4EDCE0, {0x659930, 2});
    // State 13 is seen only while 0x416420 runs. That call needs a start word other than -1 and
    // bit 1 of the flags: 3 passes, 5 does not.
    owner.put32(ol::kState, 13);
    if (r.start_word != -1 && (r.start_flags & 2) != 0) stage12_global(s, 0x416420, {});
    owner.put32(ol::kState, 14);
    return true;
}

// Accepts a request only for an entry in state 7 and moves it to 0, so a second request is refused
// until the state is 7 again. A refusal leaves `out` and the entry untouched.
bool runtime_resource_request_448ad0(PcRuntimeResourceEntry448ad0& entry, unsigned resource, std::uint32_t value,
                                     std::uint8_t& out) {
    if (resource > 546 || entry.busy == 1 || entry.state != 7) return false;
    out = 1;
    entry.state = 0;
    entry.value = value;
    return true;
}

bool runtime_resource_ready_448980(std::uint32_t busy) { return busy == 0; }

// A mark of 1 means still to load; the bulk loader skips marks above 2 and writes 3 once an entry
// has loaded.
void frontend_bulk_loader_initialize_4e85e0(PcFrontendBulkLoaderState4e8620& state) {
    state.groups.fill(1);
    state.items.fill(1);
    state.further.fill(1);
}

bool frontend_bulk_loader_4e8620(PcFrontendBulkLoaderState4e8620& state, const PcFrontendBulkLoaderServicesR111& s) {
    const auto run = [&](u32 routine, std::initializer_list<u32> args) {
        return call(s.call, s.user, "frontend_bulk_loader_4e8620", "services.call", routine, args);
    };
    for (std::size_t g = 0; g < state.groups.size(); ++g) {
        if (state.groups[g] > 2) continue;
        // A 0 answer ends the pass with the mark unchanged, so the next pass skips the finished
        // groups and retries this one. The items wait until every group is done.
        if (run(0x4F12A0, {kGroupNames[g], kGroupRecords[g], 1, 1}).value_or(0) == 0) return false;
        state.groups[g] = 3;
        state.results[g] = run(0x4F1A90, {kGroupCategories[g], kGroupRecords[g]}).value_or(0);
    }
    for (std::size_t i = 0; i < state.items.size(); ++i) {
        // Item 2, for example, has its record at 0x84B420.
        const u32 record = kItemRecords + static_cast<u32>(16 * i);
        // The game formats every item's name on every pass, loaded or not.
        run(0x5802DD, {record, kItemFormat, kItemNames[i]});
        if (state.items[i] > 2) continue;
        // Items after a failing one are neither formatted nor requested in that pass.
        if (run(0x4F12A0, {kItemNames[i], record, 1, 1}).value_or(0) == 0) return false;
        state.items[i] = 3;
    }
    return true;
}

}  // namespace velora::driving
