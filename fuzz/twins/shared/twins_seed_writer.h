// The differential targets' seed forms: a flow's recorded call picked by
// its file, a case of several calls picked by its name, and the seeds
// every LAN family target shares the form of.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/seed_writer.h"
#include "fuzz/twins/shared/twins_cases.h"
#include "fuzz/twins/shared/twins_recorded.h"

namespace velora::fuzz::seeds {

// A seed of a flow's recorded call: the recording named `stem` among the
// family's, picked as its target picks one (its index, with `flag` the
// second byte's top bit for a recording of several calls), then the ops
// an input found.
inline void write_recorded(const std::string& folder, const char* family, const char* target, const char* stem,
                    const char* seed, const std::string& ops, std::uint8_t flag = 0) {
    const std::vector<std::string> files = velora::fuzz::recorded_files(family);
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (std::filesystem::path(files[i]).stem().string() != stem) continue;
        std::vector<std::uint8_t> v = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(flag | ((i >> 8) & 0x7F))};
        const std::vector<std::uint8_t> rest = hex_bytes(ops);
        v.insert(v.end(), rest.begin(), rest.end());
        write(folder, target, seed, v, false);
        return;
    }
}

// A seed of a case of several calls, chosen by its name among `steps`
// (the second byte's top bit picks such a case), with the ops an input
// found.
inline void write_steps_case(const std::string& folder, const std::vector<velora::test_support::TwinSteps>& steps,
                      const char* target, const char* name, const char* seed, const std::string& ops) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (std::string(steps[i].name) != name) continue;
        std::vector<std::uint8_t> v = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(0x80 | (i >> 8))};
        const std::vector<std::uint8_t> rest = hex_bytes(ops);
        v.insert(v.end(), rest.begin(), rest.end());
        write(folder, target, seed, v, false);
    }
}

// The recorded calls of a family whose target picks one by its byte 0
// (`pick`) and its index: one seed each, named by its file
// (fuzz/recorded/<family>/).
inline void write_recorded_picks(const std::string& folder, const char* family, const char* target, std::uint8_t pick) {
    const std::vector<std::string> files = velora::fuzz::recorded_files(family);
    for (std::size_t i = 0; i < files.size(); ++i)
        write(folder, target, "recorded_" + std::filesystem::path(files[i]).stem().string(),
              {pick, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8)}, false);
}

// The seeds every LAN family target shares the form of (the session,
// transport, race and library targets, twins_fuzz_one.h): a family's
// recorded calls come first in its share, one seed each, its index, named
// by its file (fuzz/recorded/<family>/); then one seed a case, its index
// alone, up to the largest share a family could have (the twin tables'
// cases and the shapes), which a target takes modulo its own share. The
// indices below the family's recorded calls are those calls' own seeds.
inline void write_lan_table_seeds(const std::string& folder, const std::string& family) {
    const std::string target = "twins_" + family + "_fuzz";
    std::size_t recorded = 0, own = 0;
    for (const char* f : {"lan_session", "lan_transport", "lan_race", "netlib"}) {
        const std::vector<std::string> files = velora::fuzz::recorded_files(f);
        recorded += files.size();
        if (family != f) continue;
        own = files.size();
        for (std::size_t i = 0; i < files.size(); ++i)
            write(folder, target, "recorded_" + std::filesystem::path(files[i]).stem().string(),
                  {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>((i >> 8) & 0x7F)}, false);
    }
    const std::size_t most = recorded + velora::fuzz::all_twin_cases().size() + 3 * std::size(velora::fuzz::kTwinShapes);
    for (std::size_t i = own; i < most; ++i)
        write(folder, target, "case_" + std::to_string(i), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8)},
              false);
}

}  // namespace velora::fuzz::seeds
