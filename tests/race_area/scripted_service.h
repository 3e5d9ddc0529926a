// A scripted call service for race-area routines: answers by address and
// call count (the last scripted answer repeats; unscripted addresses answer
// 0) and logs every call with its argument words as "addr(a,b)" in
// lower-case hexadecimal.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bridge/translated_bridge.h"

namespace velora::test_race_area {

struct ScriptedService {
    std::map<std::uint32_t, std::vector<std::uint32_t>> answers;
    std::map<std::uint32_t, std::uint32_t> counts;
    std::vector<std::string> log;

    std::uint32_t operator()(const platform::PcRaceCall& call) {
        char text[24];
        std::snprintf(text, sizeof text, "%x", call.address);
        std::string line = text;
        if (call.count != 0) {
            line += "(";
            for (std::uint32_t i = 0; i < call.count; ++i) {
                std::snprintf(text, sizeof text, i == 0 ? "%x" : ",%x", call.args[i]);
                line += text;
            }
            line += ")";
        }
        log.push_back(line);
        const std::uint32_t n = counts[call.address]++;
        auto it = answers.find(call.address);
        if (it == answers.end() || it->second.empty()) return 0;
        return n < it->second.size() ? it->second[n] : it->second.back();
    }
    // The log as one line, entries separated by spaces; the log is emptied.
    std::string take() {
        std::string all;
        for (const std::string& s : log) all += (all.empty() ? "" : " ") + s;
        log.clear();
        return all;
    }
};

}  // namespace velora::test_race_area
