// Writes the seed corpus of every fuzz target with the test writers:
// fuzz_seeds <folder> makes <folder>/<target>/<seed> files. The seeds of
// each target are written beside it: readers/<kind>_seeds.cpp for the
// readers' targets, twins/<family>/twins_<family>_seeds.cpp for a family's
// differential target. A target that takes a leading fix-up byte gets 1
// there, so its mutations start past the CRC checks.
#include <cstdio>
#include <string>

#include "fuzz/seed_writer.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    namespace seeds = velora::fuzz::seeds;
    seeds::readers_game_files_seeds(folder);
    seeds::readers_frontend_seeds(folder);
    seeds::readers_race_seeds(folder);
    seeds::readers_lan_seeds(folder);
    seeds::readers_netlib_seeds(folder);
    seeds::twins_course_seeds(folder);
    seeds::twins_frontend_seeds(folder);
    seeds::twins_lan_race_seeds(folder);
    seeds::twins_lan_screens_seeds(folder);
    seeds::twins_lan_session_seeds(folder);
    seeds::twins_lan_transport_seeds(folder);
    seeds::twins_modules_seeds(folder);
    seeds::twins_netlib_seeds(folder);
    seeds::twins_traffic_seeds(folder);
    return seeds::all_accepted ? 0 : 1;
}
