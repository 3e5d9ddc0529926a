// The navigation display's test race (navi_viewed_race.h) and readers
// that turn a draw list back into its texts and its other records.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bridge/pc_matrix_stack.h"
#include "hud/navi_display.h"
#include "navi_race_fixture.h"
#include "navi_viewed_race.h"
#include "runtime/display_rate.h"
#include "runtime/frontend_records.h"

namespace navi_test {

// "s<style>@<y>:<text>" for each run of digit and text-position records,
// in order.
inline std::vector<std::string> texts(const std::vector<RaceHudDraw>& draws) {
    std::vector<std::string> out;
    std::string run;
    int style = -1;
    float y = 0;
    auto flush = [&] {
        if (!run.empty() && style >= 0) {
            char head[32];
            std::snprintf(head, sizeof head, "s%d@%g:", style, y);
            out.push_back(head + run);
        }
        run.clear();
        style = -1;
    };
    for (const RaceHudDraw& r : draws) {
        const bool digit = r.kind == 0x429580 && r.params[0] >= kDigitSprite && r.params[0] < kDigitSprite + 44;
        if (digit) {
            float dy;
            std::memcpy(&dy, &r.params[2], 4);
            const int st = static_cast<int>(r.params[0] - kDigitSprite);
            if (style >= 0 && (st != style || dy != y)) flush();
            if (style < 0) {
                style = st;
                y = dy;
            }
            run += static_cast<char>('0' + r.params[4]);
        } else if (r.kind == 0x42CC00) {
            // A text position one advance (10) below the row: a blank of a run.
            if (style >= 0 && static_cast<float>(r.params[1]) != y + 10.0f) flush();
            run += ' ';
        } else {
            flush();
        }
    }
    flush();
    return out;
}

// "<kind>:<first word>" of every record that is not part of a digit run.
inline std::vector<std::string> others(const std::vector<RaceHudDraw>& draws) {
    std::vector<std::string> out;
    for (const RaceHudDraw& r : draws) {
        const bool digit = r.kind == 0x429580 && r.params[0] >= kDigitSprite && r.params[0] < kDigitSprite + 44;
        if (digit || r.kind == 0x42CC00) continue;
        char line[40];
        std::snprintf(line, sizeof line, "%x:%x", r.kind, r.params[0]);
        out.emplace_back(line);
    }
    return out;
}

// A display faster than the game: frames with no game tick while alive.
struct NoTickFrames {
    NoTickFrames() {
        velora::enhancements::set_display_rate(120);
        velora::enhancements::display_after_ticks(1.0f, 0);
    }
    ~NoTickFrames() { velora::enhancements::set_display_rate(60); }
};

}  // namespace navi_test
