// The differential rig of the LAN race rows: the recorded-flows rig with
// the frontend's fonts and text table in place, as every race has them
// (the frontend loads both before any session starts). The race's notices
// measure their names and texts in font 9 and look their texts up; without
// them the native rows refuse where the game never would.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "frontend/frontend_text.h"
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
    }

private:
    platform::FrontendFontPack fonts_;
    platform::FrontendTextTable texts_;
};

}  // namespace velora::test_support
