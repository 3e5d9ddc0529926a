// A host table from outside bytes through the bulk set's hosts list: the
// count the search left (-1, 0, 25, 26 or a word of the input), 26 records
// of the input's bytes (names without their end, setting words that name
// no text), then the list's constructor, init (the fill), and frames of its
// settings read, label refresh, fill and display with the selection the
// input moves inside the rows, and its deleting destructor. Whatever the
// bytes: nothing raised, at most the table's 25 rows, every label's text
// ended inside its field, the module's fault count unchanged. Shared by the
// fuzz target and the test that runs it over fixed inputs; needs the
// default synthetic image installed (the bulk copies' code data).
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "frontend/frontend_text.h"
#include "lan/lan_state.h"
#include "runtime/native_runtime_context.h"
#include "support/lan_bulk_screens.h"
#include "tests/frontend/widget_fixture.h"

namespace velora::test_support {

class LanBulkHostListHarness {
public:
    static constexpr std::uint32_t kHosts = 0x7DBDB8, kHostBytes = 144, kRecords = 26, kCount = 0x659930;
    static constexpr std::uint32_t kScreenBytes = 8704, kChoices = 7552, kLabels = 216, kLabelBytes = 140;
    static constexpr std::uint32_t kLabelText = 0x24, kTextRoom = 100;

    LanBulkHostListHarness() : context_(new platform::NativeRuntimeContext()), fonts_(widget_fixture::font_pack()) {
        namespace lan = platform::lan;
        lan::State& s = lan::state(*context_);
        lan::map_state(*context_, s);
        // Texts "T<id>" for ids 0 to 599: setting words past them name no text.
        std::vector<std::uint8_t> file(8 + 4 * 601, 0);
        for (std::uint32_t i = 0; i < 600; ++i) {
            const std::uint32_t at = static_cast<std::uint32_t>(file.size());
            std::memcpy(file.data() + 8 + 4 * i, &at, 4);
            for (char ch : "T" + std::to_string(i)) {
                file.push_back(static_cast<std::uint8_t>(ch));
                file.push_back(0);
            }
            file.push_back(0);
            file.push_back(0);
        }
        texts_.parse(file.data(), file.size());
        context_->frontend.font_pack = &fonts_;
        context_->session.text_table = &texts_;
        context_->session.effect = {nullptr, [](void*, std::uint32_t) { return true; }};
    }

    // Runs one input; false, with `failure` set, when it broke a rule above.
    bool run(const std::uint8_t* data, std::size_t size) {
        namespace lan = platform::lan;
        lan::State& s = lan::state(*context_);
        lan::map_state(*context_, s);
        platform::PcRaceMemory& m = s.memory;
        std::size_t at = 0;
        auto next = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
        const std::uint8_t pick = next();
        static constexpr std::int32_t kCounts[] = {-1, 0, 25, 26};
        std::int32_t count = kCounts[pick % 4];
        if (pick >= 4) {
            std::uint32_t w = 0;
            for (std::uint32_t i = 0; i < 4; ++i) w |= std::uint32_t{next()} << (8 * i);
            count = static_cast<std::int32_t>(w);
        }
        std::uint8_t* const hosts = m.at(kHosts, kRecords * kHostBytes, true);
        for (std::uint32_t i = 0; i < kRecords * kHostBytes; ++i) hosts[i] = next();
        m.put32(kCount, static_cast<std::uint32_t>(count));
        m.put32(lan::kSessionWord, 0);
        m.put8(0x84AA00, 0);
        m.put32(0x7D68D8, 0);
        const std::uint32_t faults = platform::native_network_stats().faults;
        LanBulkScreens copies(*context_);
        const std::uint32_t screen = s.heap->alloc(kScreenBytes);
        std::memset(m.at(screen, kScreenBytes, true), 0, kScreenBytes);
        failure.clear();
        if (copies.call(0x4C6300, screen) != screen) return fail("not constructed", copies);
        copies.call(0x4C6A90, screen);
        const std::uint32_t frames = 1 + next() % 4;
        for (std::uint32_t f = 0; f < frames && copies.fault.empty(); ++f) {
            const std::uint32_t rows = m.u32(screen + kChoices + 4);
            if (rows > 25) return fail("the list holds " + std::to_string(rows) + " rows", copies);
            m.put32(screen + kChoices, rows == 0 ? 0 : next() % rows);
            copies.call(0x4C6700, screen);
            copies.call(0x4C67C0, screen);
            for (std::uint32_t l = 0; l < 7; ++l) {
                const std::uint32_t text = screen + kLabels + kLabelBytes * l + kLabelText;
                bool ended = false;
                for (std::uint32_t i = 0; i < kTextRoom && !ended; ++i) ended = m.u8(text + i) == 0;
                if (!ended) return fail("label " + std::to_string(l) + " runs past its field", copies);
            }
            if (next() % 2 == 1) copies.call(0x4C6860, screen);
            copies.call(0x4C6390, screen);
        }
        const std::uint32_t flags[1] = {1};
        copies.call(0x4C6C90, screen, flags);
        if (!copies.fault.empty()) return fail(copies.fault, copies);
        if (platform::native_network_stats().faults != faults)
            return fail("a module fault: " + platform::native_network_stats().last_fault, copies);
        ++passes;
        return true;
    }

    std::string failure;
    std::uint32_t passes = 0;

private:
    bool fail(const std::string& what, LanBulkScreens&) {
        failure = what;
        return false;
    }

    std::unique_ptr<platform::NativeRuntimeContext> context_;
    platform::FrontendFontPack fonts_;
    platform::FrontendTextTable texts_;
};

}  // namespace velora::test_support
