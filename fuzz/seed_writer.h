// What every seed writer shares: the one call that writes a seed file,
// the forms a seed's bytes are given in, the check that a reader takes a
// seed, and the writers' entry points, one a folder of targets, which
// fuzz_seeds.cpp calls. The differential targets' own forms are in
// twins/shared/twins_seed_writer.h.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace velora::fuzz::seeds {

inline void write(const std::string& folder, const std::string& target, const std::string& name,
           const std::vector<std::uint8_t>& bytes, bool fix_flag = true) {
    const std::filesystem::path dir = std::filesystem::path(folder) / target;
    std::filesystem::create_directories(dir);
    std::FILE* file = std::fopen((dir / name).c_str(), "wb");
    if (!file) return;
    if (fix_flag) std::fputc(1, file);
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// An input as a campaign printed it, two hex digits a byte.
inline std::vector<std::uint8_t> hex_bytes(const std::string& hex) {
    std::vector<std::uint8_t> v;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        v.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return v;
}

inline std::vector<std::uint8_t> join(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A seed its reader refuses would leave the target stuck at the checks the
// seeds are there to get past, so such a seed fails the run.
inline bool all_accepted = true;

template <typename Pack, typename Parse>
void expect_accepted(const char* what, const std::vector<std::uint8_t>& bytes, Parse parse) {
    Pack pack;
    std::string error;
    if (parse(bytes.data(), bytes.size(), pack, &error)) return;
    std::fprintf(stderr, "fuzz_seeds: the %s seed is refused: %s\n", what, error.c_str());
    all_accepted = false;
}

// A seed for a target without a fix-up byte, after its reader accepted it.
template <typename Pack, typename Parse>
void accepted_seed(const std::string& folder, const std::string& target, const std::string& name,
                   const std::vector<std::uint8_t>& bytes, Parse parse) {
    expect_accepted<Pack>((target + "/" + name).c_str(), bytes, parse);
    write(folder, target, name, bytes, false);
}

// The writers of each folder's targets (readers/<kind>_seeds.cpp and
// twins/<family>/twins_<family>_seeds.cpp), each into <folder>/<target>/.
void readers_game_files_seeds(const std::string& folder);
void readers_frontend_seeds(const std::string& folder);
void readers_race_seeds(const std::string& folder);
void readers_lan_seeds(const std::string& folder);
void readers_netlib_seeds(const std::string& folder);
void twins_course_seeds(const std::string& folder);
void twins_frontend_seeds(const std::string& folder);
void twins_lan_race_seeds(const std::string& folder);
void twins_lan_screens_seeds(const std::string& folder);
void twins_lan_session_seeds(const std::string& folder);
void twins_lan_transport_seeds(const std::string& folder);
void twins_modules_seeds(const std::string& folder);
void twins_netlib_seeds(const std::string& folder);
void twins_traffic_seeds(const std::string& folder);

// The LAN cars' collision pass of two touching cars, as its reader's target
// reads it; the traffic twins' pass seeds lay it after their pick byte.
std::vector<std::uint8_t> network_cars_touching_pair();

}  // namespace velora::fuzz::seeds
