// What the network module's tests share: one runtime context a case (the
// module is the context's and ends with it), the first tick that sets the
// module up, and re-runs of one case in a child process for cases that need
// an environment switch.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "install/embedded_exe_ranges.h"
#include "lan/lan_state.h"
#include "network/pc_network.h"
#include "network/pc_network_services.h"
#include "runtime/native_runtime_context.h"
#include "support/process.h"
#include "support/synthetic_image.h"
#include "translated/network/network_set.h"

namespace lan_test {

using velora::platform::NativeRuntimeContext;
using u32 = std::uint32_t;

// The host list's table and its count, which the lobby and the screens share.
inline constexpr u32 kHostCount = 0x659930;
inline constexpr u32 kHosts = 0x7DBDB8;

// Made afresh for each case (see FreshModule); the one made after the last
// case is still held at exit.
inline NativeRuntimeContext*& context_holder() {
    static NativeRuntimeContext* c = new NativeRuntimeContext();
    return c;
}
inline NativeRuntimeContext& context() { return *context_holder(); }

// The module after its first tick, over the default synthetic image (the
// set-up reads the image's constants) unless one is installed already.
inline void with_image() {
    if (velora::platform::EmbeddedExeRanges[0].bytes != nullptr) return;
    std::string error;
    EXPECT_TRUE(velora::test_support::install_default_synthetic_image(&error)) << error;
}
inline velora::platform::lan::State& started() {
    velora::platform::lan::State& s = velora::platform::lan::state(context());
    if (!s.started) {
        with_image();
        EXPECT_TRUE(velora::platform::native_network_tick_454670(context()))
            << velora::platform::native_network_stats().last_fault;
    }
    return s;
}

// Every case starts from a fresh context, and so a fresh module, and with
// no network platform but what it sets itself, as it
// does under ctest's one process per case: the test environment gives the
// installed image up after each case, the module's set-up windows map the
// image's bytes, and the context keeps what a case's calls cached in it.
class FreshModule final : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo&) override {
        delete context_holder();
        context_holder() = new NativeRuntimeContext();
        // A case's network platform (a memory LAN of its own) ends with it.
        velora::platform::native_network_set_platform(velora::platform::PcNetworkPlatform{});
    }
};
inline const bool fresh_module = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshModule);
    return true;
}();

// Runs the case `name` of this executable alone in a child with `env`;
// the child's case runs only there (it skips itself otherwise).
inline velora::test_support::RunResult child(const std::string& name, std::vector<std::string> env = {}) {
    env.push_back("VLR_LAN_CHILD=1");
    velora::test_support::RunResult r = velora::test_support::run_process(
        {velora::test_support::self_exe(), "--gtest_filter=" + name}, env, {"VLR_NET_TR", "VLR_NET_DEBUG"});
    // The child ran its one case (a filter that matches nothing passes too).
    EXPECT_NE(r.output.find("[  PASSED  ] 1 test."), std::string::npos) << r.output;
    return r;
}
inline bool in_child() { return std::getenv("VLR_LAN_CHILD") != nullptr; }

// A call through the guarded entry point; the pair {ran, eax}.
inline std::pair<bool, u32> invoke(u32 routine, u32 self, std::vector<u32> args = {}) {
    u32 out = 0xCDCDCDCD;
    const bool ran = velora::platform::native_network_invoke(context(), routine, self, args.data(), args.size(), out) != 0;
    return {ran, out};
}

// Whether the runner sends a call of `address` to the network set's
// translation (VLR_NET_TR names it, or says `all` and the set holds it),
// as the runner chooses.
inline bool runs_translated(u32 address) {
    namespace lan = velora::platform::lan;
    return lan::named_in_bypass(address) || (lan::bypassed(address) && velora::platform::network_translated(address));
}

// The frontend owner's screen stack made of screens of the classes given,
// bottom first (their kind bytes), so that the owner's 0x442EF0 answers
// the last and 0x442EC0 the one before it. The storage outlives a case; the
// context, made afresh for each case, forgets the handles.
inline void owner_screens(velora::platform::PcRaceMemory& m, std::initializer_list<u32> classes) {
    static std::array<std::array<std::uint8_t, 16>, 4> storage{};
    velora::platform::NativeFrontendScreens& screens = context().frontend.screens;
    u32 depth = 0;
    for (u32 cls : classes) {
        if (depth == storage.size()) break;
        storage[depth][8] = static_cast<std::uint8_t>(cls);
        const u32 handle = 0x5151 + depth;
        screens.handles[depth] = {handle, storage[depth].data(), storage[depth].size()};
        ++depth;
        m.put32(velora::platform::lan::kOwnerWindow + 640 + 4 * depth, handle);
    }
    screens.handle_count = depth;
    m.put32(velora::platform::lan::kOwnerWindow + 1156, depth);
}
inline void owner_top_class(velora::platform::PcRaceMemory& m, u32 cls) { owner_screens(m, {cls}); }

}  // namespace lan_test
