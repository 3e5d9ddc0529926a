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
#include "support/synthetic_image.h"
#include "support/synthetic_install.h"

namespace velora::test_support {

// Replaces the call service's fallbacks for its lifetime: every call that
// reaches them is recorded; the manager answers the addresses in `manager`,
// the guest C runtime those in `crt`, the bulk set those in `bulk` (through
// `bulk_body` when set).
struct RecordingFallbacks {
    struct Seen {
        std::string by;
        std::uint32_t address;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    std::map<std::uint32_t, std::uint32_t> manager, crt, bulk;
    std::function<std::uint32_t(platform::PcRaceMemory&, const platform::PcRaceCall&)> bulk_body;
    platform::RaceEndFallbacks saved = platform::race_end_fallbacks();

    static RecordingFallbacks*& current() {
        static RecordingFallbacks* r = nullptr;
        return r;
    }

    RecordingFallbacks() {
        current() = this;
        platform::RaceEndFallbacks& f = platform::race_end_fallbacks();
        f.manager = [](platform::NativeRuntimeContext&, const platform::PcRaceCall& c, std::uint32_t& out) {
            return current()->answer("manager", current()->manager, c.address, out);
        };
        f.crt = [](platform::NativeRuntimeContext&, platform::PcRaceMemory&, const platform::PcRaceCall& c,
                   std::uint32_t& out) { return current()->answer("crt", current()->crt, c.address, out); };
        f.bulk_has = [](std::uint32_t x86) { return current()->bulk.count(x86) != 0; };
        f.bulk_run = [](platform::PcRaceMemory& memory, const platform::PcCallService&, const platform::PcRaceCall& c,
                        driving::PcMatrixStack*, std::uint32_t*, const platform::TranslatedModule*) {
            RecordingFallbacks& r = *current();
            r.seen.push_back({"bulk", c.address});
            return r.bulk_body ? r.bulk_body(memory, c) : r.bulk.at(c.address);
        };
    }
    ~RecordingFallbacks() {
        platform::race_end_fallbacks() = saved;
        current() = nullptr;
    }
    RecordingFallbacks(const RecordingFallbacks&) = delete;
    RecordingFallbacks& operator=(const RecordingFallbacks&) = delete;

    bool answer(const char* by, const std::map<std::uint32_t, std::uint32_t>& table, std::uint32_t address,
                std::uint32_t& out) {
        seen.push_back({by, address});
        const auto it = table.find(address);
        if (it == table.end()) return false;
        out = it->second;
        return true;
    }
};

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
