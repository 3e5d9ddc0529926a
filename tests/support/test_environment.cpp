// Every test process starts headless (no window, no sound device), knows
// where the sources and the build live, whether ctest or a person runs it,
// and runs translated routines with their test-time checks. Each case also
// starts from the process-wide state of a fresh process, so a whole test
// binary passes when run by hand (also with --gtest_repeat), not only under
// ctest's one process per case.
#include "app/autoplay.h"
#include "app/host_records.h"
#include "app/platform_api.h"
#include "bridge/diff_harness.h"
#include "bridge/fresh_blocks.h"
#include "install/exe_image.h"
#include "install/exe_packs.h"
#include "mac/sdl_display.h"
#include "runtime/service_hole.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "bridge/translation_kit.h"

namespace {

struct TestEnvironment {
    TestEnvironment() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // The tile executor is the reference; a GPU test pins the GPU itself.
        setenv("VLR_MAC_EXECUTOR", "cpu", 0);
        setenv("VLR_SOURCE_DIR", VLR_TEST_SOURCE_DIR, 0);
        setenv("VLR_BINARY_DIR", VLR_TEST_BINARY_DIR, 0);
        // The 3D device draws on the processor: tests draw at the logical
        // 640 x 480 unless a case asks for another scale.
        setenv("VLR_MAC_RENDER_SCALE", "1", 0);
        // Translated routines check on every return that the registers their
        // callers rely on came back unchanged.
        vlrx86::kit::check_preserved = true;
        // VLR_TEST_FRESH_FILL=<byte> fills every fresh guest heap block (the
        // guest heap's and the fixtures' bump allocator's) with that byte.
        if (const char* fill = std::getenv("VLR_TEST_FRESH_FILL"); fill != nullptr && *fill != 0)
            velora::platform::set_fresh_block_fill(static_cast<std::uint8_t>(std::strtoul(fill, nullptr, 0)));
    }
};

const TestEnvironment environment;

// Undoes, after each case, what a case leaves behind in process-wide
// records: the installed image and the packs built from it (image
// registrations stay with their objects: a case's own went with its scope,
// a static one made on first use runs at the next installation), the
// service-hole reports and the difference harness's run counts, the host's
// home folder, crash path and breadcrumbs, its quit request and autoplay
// record, and the display's present count. The network module needs
// nothing here: it is the state of a context and ends with it.
class FreshProcessState final : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo&) override {
        velora::platform::exe_image_testing::reset();
        velora::platform::exe_packs_reset_for_tests();
        velora::driving::service_hole_reset_for_tests();
        velora::platform::race_diff_reset_for_tests();
        velora::runtime::reset_host_records_for_tests();
        velora::runtime::application_reset_for_tests();
        velora::mac_runtime::sdl_display_reset_for_tests();
        velora::runtime::Autoplay& autoplay = velora::runtime::autoplay();
        if (autoplay.trace != nullptr) std::fclose(autoplay.trace);
        autoplay = velora::runtime::Autoplay{};
    }
};

const bool listening = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshProcessState);
    return true;
}();

}  // namespace
