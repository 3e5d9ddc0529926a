/*
 * Leaves the welcome screen by sending a fixed series of game calls through one service, then
 * marking the screen's own bytes as closed. A second suspend therefore sends just the final prompt
 * pair.
 */
#include "frontend/frontend_welcome.h"

#include "runtime/service_hole.h"

namespace velora::platform {
namespace {

using u32 = std::uint32_t;
namespace VLR_UNITY_ID {
namespace wr = welcome_routine;

// The menus' music after the welcome: channel 0, track 30, looping.
constexpr u32 kMenuMusic[3] = {0, 30, 1};

bool call(FrontendWelcomeServices& s, u32 routine, const u32* args, unsigned long count) {
    if (s.call == nullptr) {
        driving::service_hole("frontend_welcome_suspend_4c5350", "services.call");
        if (s.missing == 0) s.missing = routine;
        return false;
    }
    (void)s.call(s.user, routine, args, count);
    // The routine's own answer is dropped: true means that the call could be made, not that it
    // succeeded.
    return true;
}

}  // namespace VLR_UNITY_ID
}  // namespace

bool frontend_welcome_suspend_4c5350(driving::Bytes w, FrontendWelcomeServices& s) {
    using namespace VLR_UNITY_ID;
    w.require(welcome::kSize);
    bool served = true;
    if (w.data[welcome::kOpen] != 0) {
        const u32 sprite[1] = {w.u32(welcome::kSprite)};
        const u32 none[1] = {0xFFFFFFFF};
        const u32 on[1] = {1};
        // The &= does not short-circuit, so each later call is still tried after one fails.
        served &= call(s, wr::kSpriteRelease, sprite, 1);
        served &= call(s, wr::kSetState, none, 1);
        served &= call(s, wr::kStatusLine, on, 1);
        served &= call(s, wr::kMusic, kMenuMusic, 3);
        // Written even when a call above could not be made.
        w.put32(welcome::kState, 2);
        w.data[welcome::kOpen] = 0;
    }
    const u32 pair[2] = {1, 1};
    served &= call(s, wr::kPromptPair, pair, 2);
    return served;
}

}  // namespace velora::platform
