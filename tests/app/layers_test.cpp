// The folders' include order: a source file includes only its own folder
// and the folders below it (bridge, install, runtime, metal, the subsystem
// folders, app, mac); the subsystem folders may include one another but
// never in a cycle; app/main.cpp alone joins everything. The translated
// routines' family folders (translated/routines/<family>/) are one folder of
// that order: their headers include one another across families, never in a
// cycle, and none lies loose beside the families.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kSubsystems = 4;

// The layer of a source folder, or -1 for a folder outside the order
// (tests, benchmarks, fuzz targets, scripts).
int layer_of(const std::string& folder) {
    static const std::map<std::string, int> layers = {
        {"bridge", 0}, {"install", 1},  {"runtime", 2},  {"metal", 3},  {"d3d9", kSubsystems},     {"render", kSubsystems},
        {"audio", kSubsystems},         {"input", kSubsystems},  {"race", kSubsystems}, {"vehicle", kSubsystems},
        {"race_core", kSubsystems},     {"race_end", kSubsystems},  {"effects", kSubsystems},
        {"frontend", kSubsystems},      {"network", kSubsystems}, {"translated", kSubsystems},
        {"traffic", kSubsystems},       {"race_area", kSubsystems},
        {"robots", kSubsystems},        {"thrill_chase", kSubsystems},  {"hud", kSubsystems},
        {"lan", kSubsystems + 1},
        {"app", kSubsystems + 2},    {"mac", kSubsystems + 3}};
    const auto it = layers.find(folder);
    return it == layers.end() ? -1 : it->second;
}

// The first path component: the folder that names the layer.
std::string top_folder(const std::string& path) { return path.substr(0, path.find('/')); }

// The component that names a folder of its own among the subsystems:
// translated/<set> counts as one folder per set.
std::string unit_of(const std::string& path) {
    const std::string top = top_folder(path);
    if (top != "translated") return top;
    const std::size_t second = path.find('/', top.size() + 1);
    return second == std::string::npos ? top : path.substr(0, second);
}

// The include cycles of a graph, each as the path that closes it.
// Depth-first search; a node met again while still open closes a cycle.
std::vector<std::string> cycles_of(const std::map<std::string, std::set<std::string>>& edges) {
    std::vector<std::string> cycles;
    std::map<std::string, int> state;  // 1 open, 2 done
    std::vector<std::string> path;
    std::function<void(const std::string&)> visit = [&](const std::string& node) {
        state[node] = 1;
        path.push_back(node);
        const auto out = edges.find(node);
        if (out != edges.end()) {
            for (const std::string& next : out->second) {
                if (state[next] == 1) {
                    std::string cycle;
                    for (const std::string& p : path) cycle += p + " -> ";
                    cycles.push_back(cycle + next);
                } else if (state[next] == 0) {
                    visit(next);
                }
            }
        }
        path.pop_back();
        state[node] = 2;
    };
    for (const auto& [node, targets] : edges)
        if (state[node] == 0) visit(node);
    return cycles;
}

constexpr const char* kRoutines = "translated/routines/";

bool is_routine(const std::string& path) { return path.rfind(kRoutines, 0) == 0; }

// True when `file` (a path relative to the sources) may include `target`.
bool include_allowed(const std::string& file, const std::string& target) {
    if (file == "app/main.cpp") return true;
    const int from = layer_of(top_folder(file));
    const int to = layer_of(top_folder(target));
    if (from < 0 || to < 0) return true;
    return to <= from;
}

struct Include {
    std::string file;  // relative to the sources
    int line = 0;
    std::string target;
};

std::vector<Include> project_includes(const fs::path& root) {
    static const std::regex include_line(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::vector<Include> found;
    for (const char* folder : {"bridge", "install", "runtime", "metal", "d3d9", "render", "audio", "input", "race", "vehicle",
                               "race_core", "race_end", "effects", "frontend", "network", "translated", "traffic", "race_area", "robots", "thrill_chase", "hud", "lan", "app", "mac"}) {
        const fs::path base = root / folder;
        if (!fs::is_directory(base)) continue;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(base)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".c")) continue;
            const std::string file = fs::relative(entry.path(), root).generic_string();
            std::ifstream in(entry.path());
            std::string text;
            for (int number = 1; std::getline(in, text); ++number) {
                std::smatch m;
                if (std::regex_search(text, m, include_line)) found.push_back({file, number, m[1].str()});
            }
        }
    }
    return found;
}

fs::path source_root() {
    const char* dir = std::getenv("VLR_SOURCE_DIR");
    return dir != nullptr ? fs::path(dir) : fs::path(".");
}

TEST(Layers, TheRuleReadsTheOrder) {
    struct Case {
        const char* file;
        const char* target;
        bool allowed;
    };
    const Case cases[] = {
        {"bridge/pc_race_memory.cpp", "app/profile.h", false},
        {"install/exe_packs.h", "runtime/category_files.h", false},
        {"runtime/native_runtime.cpp", "race/race_core.h", false},
        {"runtime/native_runtime.cpp", "metal/raster_rules.h", false},
        {"metal/raster_rules.cpp", "d3d9/pc_shader.h", false},
        {"d3d9/pc_soft_stages.h", "metal/raster_rules.h", true},
        {"render/pc_scene.cpp", "app/game_host.h", false},
        {"app/status_report.h", "mac/mac_renderer.h", false},
        {"race/race_core.h", "runtime/input_state.h", true},
        {"race_core/race_manager.h", "vehicle/stage_routes.h", true},
        {"runtime/native_runtime.cpp", "race_core/race_manager.h", false},
        {"effects/particle_core.cpp", "vehicle/road_info.h", true},
        {"effects/particles.h", "app/game_host.h", false},
        {"race_area/race_memory_map.cpp", "vehicle/road_tables.h", true},
        {"runtime/native_runtime_context.h", "race_area/race_area_service.h", false},
        {"mac/pad.cpp", "app/pad_mapping.h", true},
        {"render/scene.cpp", "d3d9/device.h", true},  // peers: only cycles are refused
        {"translated/bulk/x.cpp", "translated/routines/y.h", true},
        {"translated/network/x.cpp", "translated/routines/lan_race/y.h", true},
        {"translated/routines/lan_race/x.h", "translated/routines/common/y.h", true},
        {"translated/routines/common/x.h", "translated/routines/lan_race/y.h", true},  // one folder
        {"translated/routines/race/x.h", "race/race_core.h", true},
        {"translated/routines/frontend/x.h", "lan/lan_session.h", false},
        {"translated/routines/netlib/x.h", "app/game_host.h", false},
        {"app/main.cpp", "mac/mac_renderer.h", true},
        {"app/input_sampling.cpp", "support/synthetic_image.h", true},  // not a source folder
    };
    for (const Case& c : cases) EXPECT_EQ(include_allowed(c.file, c.target), c.allowed) << c.file << " -> " << c.target;

    // The routines' family folders are one folder of the order; every
    // translated set is a folder of its own.
    EXPECT_EQ(unit_of("translated/routines/lan_race/lan_race_entries.h"), "translated/routines");
    EXPECT_EQ(unit_of("translated/routines/common/vector_routines.h"), "translated/routines");
    EXPECT_EQ(unit_of("translated/routines/y.h"), "translated/routines");
    EXPECT_EQ(unit_of("translated/bulk/race_events.cpp"), "translated/bulk");
    EXPECT_EQ(unit_of("race/race_core.h"), "race");

    // Includes across family folders are refused only when they close a cycle.
    const std::map<std::string, std::set<std::string>> acyclic = {
        {"translated/routines/events/a.h", {"translated/routines/common/b.h", "translated/routines/race/c.h"}},
        {"translated/routines/race/c.h", {"translated/routines/common/b.h"}},
    };
    EXPECT_TRUE(cycles_of(acyclic).empty());
    const std::map<std::string, std::set<std::string>> cyclic = {
        {"translated/routines/events/a.h", {"translated/routines/race/c.h"}},
        {"translated/routines/race/c.h", {"translated/routines/common/b.h"}},
        {"translated/routines/common/b.h", {"translated/routines/events/a.h"}},
    };
    const std::vector<std::string> found = cycles_of(cyclic);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0],
              "translated/routines/common/b.h -> translated/routines/events/a.h -> translated/routines/race/c.h -> "
              "translated/routines/common/b.h");
}

TEST(Layers, NoSourceIncludesAFolderAboveItsOwn) {
    const std::vector<Include> includes = project_includes(source_root());
    ASSERT_FALSE(includes.empty()) << "sources not found under " << source_root();
    for (const Include& i : includes)
        EXPECT_TRUE(include_allowed(i.file, i.target)) << i.file << ":" << i.line << " includes " << i.target;
}

TEST(Layers, SubsystemFoldersIncludeOneAnotherWithoutACycle) {
    std::map<std::string, std::set<std::string>> edges;
    // The routine headers include one another header by header, across
    // their family folders, never in a cycle.
    std::map<std::string, std::set<std::string>> routine_edges;
    std::size_t across_families = 0;
    for (const Include& i : project_includes(source_root())) {
        if (is_routine(i.file) && is_routine(i.target)) {
            routine_edges[i.file].insert(i.target);
            if (fs::path(i.file).parent_path() != fs::path(i.target).parent_path()) ++across_families;
        }
        if (layer_of(top_folder(i.file)) != kSubsystems || layer_of(top_folder(i.target)) != kSubsystems) continue;
        const std::string from = unit_of(i.file);
        const std::string to = unit_of(i.target);
        if (from != to) edges[from].insert(to);
    }
    for (const std::string& cycle : cycles_of(edges)) ADD_FAILURE() << "include cycle: " << cycle;
    ASSERT_FALSE(routine_edges.empty()) << "no routine header includes another under " << source_root();
    EXPECT_GT(across_families, 0u) << "the check sees no include from one family folder to another";
    for (const std::string& cycle : cycles_of(routine_edges)) ADD_FAILURE() << "include cycle: " << cycle;

    // Every routine header lies in the folder of its family: none loose in
    // translated/routines/ itself, none deeper than one family folder.
    const fs::path base = source_root() / "translated" / "routines";
    ASSERT_TRUE(fs::is_directory(base)) << base;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(base)) {
        if (!entry.is_regular_file()) continue;
        const fs::path relative = fs::relative(entry.path(), base);
        EXPECT_EQ(std::distance(relative.begin(), relative.end()), 2) << "translated/routines/" << relative.generic_string();
    }
}

}  // namespace
