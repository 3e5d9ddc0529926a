// The race-end fixture: a context over an installed synthetic image (the
// records book's default rows are the image's), a temporary save folder, a
// recording call service standing in for the fallbacks behind the call hook,
// and a way to run a step under the race end's runner.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "race/race_end.h"
#include "race_end/race_end_fallbacks.h"
#include "race_end/race_end_runner.h"
#include "runtime/native_runtime_context.h"
#include "tests/race_end/recording_fallbacks.h"
#include "support/synthetic_image.h"
#include "support/synthetic_install.h"

namespace velora::test_support {

// The lines of `text` that begin with `prefix` (service-hole lines of
// stand-ins may stand beside them).
inline std::string lines_with(const std::string& text, const std::string& prefix) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size() - 1;
        const std::string line = text.substr(at, end - at + 1);
        if (line.rfind(prefix, 0) == 0) out += line;
        at = end + 1;
    }
    return out;
}

struct RaceEndFixture : ::testing::Test {
    std::unique_ptr<platform::NativeRuntimeContext> owned = std::make_unique<platform::NativeRuntimeContext>();
    platform::NativeRuntimeContext& context = *owned;
    TempDir saves{"vlr-race-end-"};

    // The default image with `place` run over it first.
    static void install(const std::function<void(SyntheticImage&)>& place = {}) {
        SyntheticImage image;
        if (place) place(image);
        std::string error;
        ASSERT_TRUE(install_synthetic_image(image.bytes, synthetic_identity(image.bytes), &error)) << error;
    }

    void SetUp() override {
        if (!platform::exe_image_loaded()) install();
        context.frontend.save_folder = saves.path();
    }

    platform::NativeRaceEnd& end() { return platform::native_race_end(context); }

    // Runs `step` under the runner with the standard map; false when it faulted.
    bool run(const std::function<void(platform::PcRaceContext&)>& step) {
        return platform::run_end(context, [&](platform::PcRaceContext& race) { step(race); });
    }
};

}  // namespace velora::test_support
