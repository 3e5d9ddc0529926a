// The differential rig of the LAN race rows: the recorded-flows rig with
// the frontend's fonts and text table in place, as every race has them
// (the frontend loads both before any session starts). The race's notices
// measure their names and texts in font 9 and look their texts up; without
// them the native rows refuse where the game never would.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "frontend/frontend_text.h"
#include "lan/lan_state.h"
#include "support/pack_writers_frontend.h"
#include "support/twin_recorded_rig.h"
#include "tests/frontend/widget_fixture.h"

namespace velora::test_support {

// The texts of the race rig's table: ids 0 up to this one less, text i
// reading "N<i>" so that texts of different ids measure differently; an id
// past them is one the installation lacks.
inline constexpr std::uint32_t kLanRaceTwinTexts = 1200;

class LanRaceTwinRig : public TwinRecordedRig {
public:
    // Made once a target; both twins read the same pack and table.
    LanRaceTwinRig() : fonts_(widget_fixture::fuzz_font_pack(3)) {
        const std::vector<std::uint8_t> file = write_numbered_text_table(kLanRaceTwinTexts);
        if (!texts_.parse(file.data(), file.size())) throw std::runtime_error("the text table did not parse");
        context_->frontend.font_pack = &fonts_;
        context_->session.text_table = &texts_;
        lay_scales();
    }

private:
    // The race's scales are constants of the installed game's data, which
    // the synthetic image leaves zero, so that every distance and progress
    // they scale reads 0 on both twins alike: the rig lays its own over
    // them (the near and far distance scales, the received and the sent
    // progress scale), each a value apart, read-only as the image is.
    static constexpr std::uint32_t kScales[4] = {0x59DCCC, 0x6281E8, 0x628130, 0x5A9214};
    std::array<std::uint8_t, 16> scales_{};
    void lay_scales() {
        namespace lan = platform::lan;
        const float values[4] = {0.5f, 0.25f, 0.125f, 2.0f};
        for (std::size_t i = 0; i < 4; ++i) std::memcpy(scales_.data() + 4 * i, &values[i], 4);
        lan::State& s = lan::state(*context_);
        s.memory.truncate(static_cast<std::size_t>(s.base_mappings));
        for (std::size_t i = 0; i < 4; ++i) s.memory.map_const(kScales[i], scales_.data() + 4 * i, 4);
        s.base_mappings = s.memory.count();
        lan::map_state(*context_, s);
    }

    platform::FrontendFontPack fonts_;
    platform::FrontendTextTable texts_;
};

}  // namespace velora::test_support
