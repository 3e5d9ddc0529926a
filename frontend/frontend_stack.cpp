/*
 * Keeps the frontend's stack of screens as handle words in the owner's bytes and moves it by push,
 * pop and unwind. Each of the three reads and checks the depth word first, then reaches screens by
 * handle through the caller's services. A screen counts as stacked while its level is at or below
 * the depth word, so a removal lowers that word and leaves the handle word behind. Pop closes the
 * overlays before it touches the stack, while push and unwind leave them to the caller.
 */
#include "frontend/frontend_stack.h"

#include <stdexcept>

#include "runtime/object_overlays.h"
#include "runtime/object_records.h"
#include "runtime/service_hole.h"

namespace velora::platform {
namespace {

using driving::Bytes;
using u32 = std::uint32_t;
namespace VLR_UNITY_ID {
namespace ol = driving::owner_layout;
namespace slot = screen_slot;

constexpr u32 kNoClass = 83;

// The depth word is the game's; before it picks a stack word it must name a
// level the stack has.
std::int32_t checked_depth(Bytes owner) {
    const std::int32_t depth = owner.i32(ol::kStackDepth);
    if (depth < 0 || depth > kStackLevels) throw std::out_of_range("frontend stack depth outside 0..128");
    return depth;
}

// Levels start at 1, so with a depth of 3 the top handle is at kStack + 12. Level 0 holds no
// screen, and the callers ask for 1 or more.
std::size_t level_at(std::int32_t level) { return ol::kStack + 4 * static_cast<std::size_t>(level); }

u32 run_slot(const FrontendStackServices& s, u32 handle, u32 which) {
    if (s.call_virtual == nullptr) {
        driving::service_hole("frontend_stack", "services.call_virtual");
        return 0;
    }
    return s.call_virtual(s.state, handle, which);
}

// Just the low byte decides: an answer of 0x100 is a refusal, 0x101 a consent.
bool init_ready(const FrontendStackServices& s, u32 handle) { return (run_slot(s, handle, slot::kInit) & 0xFF) != 0; }

void release(const FrontendStackServices& s, u32 handle) {
    if (s.release == nullptr) {
        driving::service_hole("frontend_stack", "services.release");
        return;
    }
    s.release(s.state, handle);
}

u32 class_of(const FrontendStackServices& s, u32 handle) {
    if (s.class_of == nullptr) {
        driving::service_hole("frontend_stack", "services.class_of");
        return kNoClass;
    }
    return s.class_of(s.state, handle);
}

// The runtime's release of flagged handles steps through the game's three
// release entries; here the first one is the whole of the caller's release,
// which also drops the screen's state-pair level itself, so the level query
// answers "none" and the second entry has nothing left to do.
void close_release(void* user, u32 routine, u32 handle) {
    if (routine == 0x441210) release(*static_cast<const FrontendStackServices*>(user), handle);
}
void close_release_arg(void*, u32, u32, u32) {}
std::int8_t close_level(void*, u32, u32) { return 0; }

}  // namespace VLR_UNITY_ID
}  // namespace

u32 frontend_push_444fe0(Bytes owner, u32 cls, const FrontendStackServices& s) {
    using namespace VLR_UNITY_ID;
    const std::int32_t depth = checked_depth(owner);
    if (depth == kStackLevels) throw std::out_of_range("frontend stack full");
    if (s.create == nullptr) {
        driving::service_hole("frontend_push_444fe0", "services.create");
        return 0;
    }
    // Creation comes before the suspend, so a factory that makes nothing leaves the screen on top
    // running.
    const u32 handle = s.create(s.state, cls);
    if (handle == 0) return 0;
    if (depth > 0) {
        const u32 below = owner.u32(level_at(depth));
        if (below != 0) run_slot(s, below, slot::kSuspend);
    }
    if (!init_ready(s, handle)) {
        run_slot(s, handle, slot::kDestroy);
        return 0;
    }
    owner.put32(level_at(depth + 1), handle);
    owner.puti(ol::kStackDepth, depth + 1);
    return handle;
}

bool frontend_pop_444f40(Bytes owner, const FrontendStackServices& s) {
    using namespace VLR_UNITY_ID;
    const std::int32_t depth = checked_depth(owner);
    if (depth == 0) return false;
    frontend_close_overlays_4430b0(owner, s);
    const u32 top = owner.u32(level_at(depth));
    if (top != 0) release(s, top);
    owner.puti(ol::kStackDepth, depth - 1);
    // `depth` is the value from before the pop, so 1 means that the last screen has gone and none
    // is left to initialise.
    if (depth == 1) return true;
    const u32 below = owner.u32(level_at(depth - 1));
    return below != 0 && init_ready(s, below);
}

bool frontend_unwind_4448c0(Bytes owner, u32 cls, const FrontendStackServices& s) {
    using namespace VLR_UNITY_ID;
    const std::int32_t depth = checked_depth(owner);
    std::int32_t target = depth;
    // Searches from the top, so of two screens of the class the upper one is kept. The loop ends
    // at 0 when none matches.
    for (; target > 0; --target) {
        const u32 handle = owner.u32(level_at(target));
        if (handle != 0 && class_of(s, handle) == cls) break;
    }
    if (target == 0) return false;
    if (target == depth) return true;
    // With depth 5 and target 3, levels 5 and 4 are released and the depth word goes to 4, then 3.
    for (std::int32_t level = depth; level > target; --level) {
        const u32 handle = owner.u32(level_at(level));
        if (handle != 0) release(s, handle);
        owner.puti(ol::kStackDepth, level - 1);
    }
    return init_ready(s, owner.u32(level_at(target)));
}

void frontend_close_overlays_4430b0(Bytes owner, const FrontendStackServices& s) {
    using namespace VLR_UNITY_ID;
    driving::PcRuntimeControlServices control;
    // close_release casts this back to const, so the record is not written through it.
    control.user = const_cast<FrontendStackServices*>(&s);
    control.call_void = close_release;
    control.call_void_arg = close_release_arg;
    control.call_i8 = close_level;
    driving::object_release_flagged_handles_4430b0(owner, control);
}

}  // namespace velora::platform
