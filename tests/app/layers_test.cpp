// The folders' include order: a source file includes only its own folder
// and the folders below it (bridge, install, runtime, metal, the subsystem
// folders, app, mac); the subsystem folders may include one another but
// never in a cycle; app/main.cpp alone joins everything.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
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
        {"app/main.cpp", "mac/mac_renderer.h", true},
        {"app/input_sampling.cpp", "support/synthetic_image.h", true},  // not a source folder
    };
    for (const Case& c : cases) EXPECT_EQ(include_allowed(c.file, c.target), c.allowed) << c.file << " -> " << c.target;
}

TEST(Layers, NoSourceIncludesAFolderAboveItsOwn) {
    const std::vector<Include> includes = project_includes(source_root());
    ASSERT_FALSE(includes.empty()) << "sources not found under " << source_root();
    for (const Include& i : includes)
        EXPECT_TRUE(include_allowed(i.file, i.target)) << i.file << ":" << i.line << " includes " << i.target;
}

TEST(Layers, SubsystemFoldersIncludeOneAnotherWithoutACycle) {
    std::map<std::string, std::set<std::string>> edges;
    for (const Include& i : project_includes(source_root())) {
        if (layer_of(top_folder(i.file)) != kSubsystems || layer_of(top_folder(i.target)) != kSubsystems) continue;
        const std::string from = unit_of(i.file);
        const std::string to = unit_of(i.target);
        if (from != to) edges[from].insert(to);
    }
    // Depth-first search; a folder met again while still open closes a cycle.
    std::map<std::string, int> state;  // 1 open, 2 done
    std::vector<std::string> path;
    std::function<void(const std::string&)> visit = [&](const std::string& node) {
        state[node] = 1;
        path.push_back(node);
        for (const std::string& next : edges[node]) {
            if (state[next] == 1) {
                std::string cycle;
                for (const std::string& p : path) cycle += p + " -> ";
                ADD_FAILURE() << "include cycle: " << cycle << next;
            } else if (state[next] == 0) {
                visit(next);
            }
        }
        path.pop_back();
        state[node] = 2;
    };
    for (const auto& [node, targets] : edges)
        if (state[node] == 0) visit(node);
}

}  // namespace
