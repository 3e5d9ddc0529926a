// The twin registry (tests/support/twin_registry.h) against the native
// folders' own text: every address that a native body names in one of the
// registry's three forms (a dispatch row, a comment that opens with the
// address, a function named after it) and that a set list holds is a pair of
// the registry or a reviewed line of kNotTwins; every pair is named by a
// native body still.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/twin_registry.h"

namespace {
namespace VLR_UNITY_ID {

namespace fs = std::filesystem;
namespace tw = velora::test::twins;

// The folders of native code: every source folder but translated/.
constexpr const char* kNativeFolders[] = {
    "bridge", "install", "runtime", "metal", "d3d9", "render", "audio", "input", "race", "vehicle", "race_core",
    "race_end", "effects", "frontend", "network", "traffic", "race_area", "robots", "thrill_chase", "hud", "lan",
    "app", "mac"};

struct Naming {
    std::uint32_t address = 0;
    std::string file;
    int line = 0;
    std::string form;
};

bool word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// Six hexadecimal digits of `digits` at `at`, not followed by another word
// character; their value in `value`.
bool six_digits(std::string_view text, std::size_t at, std::string_view digits, std::uint32_t& value) {
    if (at + 6 > text.size()) return false;
    value = 0;
    for (std::size_t i = at; i < at + 6; ++i) {
        const char c = text[i];
        if (digits.find(c) == std::string_view::npos) return false;
        const int d = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        value = value * 16 + static_cast<std::uint32_t>(d);
    }
    return at + 6 == text.size() || !word_char(text[at + 6]);
}

constexpr std::string_view kUpper = "0123456789ABCDEF";
constexpr std::string_view kEither = "0123456789abcdefABCDEF";

// A dispatch row's address at `at`: six digits, or eight whose first two
// are 0, in either case; the digits read in `length`.
bool row_digits(std::string_view text, std::size_t at, std::uint32_t& value, std::size_t& length) {
    if (text.substr(at, 2) == "00" && six_digits(text, at + 2, kEither, value)) {
        length = 8;
        return true;
    }
    length = 6;
    return six_digits(text, at, kEither, value);
}

std::string_view trimmed_left(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

// A statement word at the start of a line that is never a definition.
bool statement_word(std::string_view word) {
    static const std::set<std::string_view> words = {
        "return", "if", "for", "while", "switch", "case", "else", "using", "namespace", "typedef", "static_assert",
        "do", "goto", "throw", "delete", "new", "break", "continue", "default", "public", "private", "protected",
        "template", "struct", "class", "enum", "union", "extern", "friend"};
    return words.count(word) != 0;
}

// The addresses that one file's text names as native bodies.
std::vector<Naming> scan_text(const std::string& file, const std::string& text) {
    std::vector<std::string> lines;
    {
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    std::vector<Naming> found;
    bool previous_comment = false;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string_view line = lines[n];
        const int number = static_cast<int>(n + 1);
        std::uint32_t value = 0;
        // A dispatch row: `case 0xAABBCC:` (or `case 0x00aabbcc:`).
        for (std::size_t at = line.find("case 0x"); at != std::string_view::npos; at = line.find("case 0x", at + 1)) {
            if (at > 0 && word_char(line[at - 1])) continue;
            std::size_t digits = 0;
            if (!row_digits(line, at + 7, value, digits)) continue;
            std::size_t k = at + 7 + digits;
            while (k < line.size() && line[k] == ' ') ++k;
            if (k < line.size() && line[k] == ':') found.push_back({value, file, number, "dispatch row"});
        }
        // A comment that opens with the address names the addresses before
        // its first colon; a line that goes on a comment opens nothing.
        const std::string_view t = trimmed_left(line);
        const bool comment = t.rfind("//", 0) == 0;
        if (comment && !previous_comment) {
            std::string_view body = t.substr(2);
            if (body.rfind(" ", 0) == 0) body.remove_prefix(1);
            if (body.rfind("x86 ", 0) == 0) body.remove_prefix(4);
            if (body.rfind("0x", 0) == 0 && six_digits(body, 2, kUpper, value)) {
                const std::string_view head = body.substr(0, body.find(':'));
                for (std::size_t at = head.find("0x"); at != std::string_view::npos; at = head.find("0x", at + 1))
                    if ((at == 0 || !word_char(head[at - 1])) && six_digits(head, at + 2, kUpper, value))
                        found.push_back({value, file, number, "opening comment"});
            }
        }
        previous_comment = comment;
        // A definition at the start of a line whose name ends in the address.
        if (line.empty() || !(std::isalpha(static_cast<unsigned char>(line[0])) != 0 || line[0] == '_')) continue;
        std::size_t w = 0;
        while (w < line.size() && word_char(line[w])) ++w;
        if (statement_word(line.substr(0, w))) continue;
        const std::size_t open = line.find('(');
        if (open == std::string_view::npos || open == 0) continue;
        const std::string_view before = line.substr(0, open);
        if (before.find(';') != std::string_view::npos || before.find('=') != std::string_view::npos) continue;
        std::size_t end = open;
        while (end > 0 && line[end - 1] == ' ') --end;
        std::size_t start = end;
        while (start > 0 && word_char(line[start - 1])) --start;
        const std::string_view name = line.substr(start, end - start);
        if (name.size() <= 7 || name[name.size() - 7] != '_' || !six_digits(name, name.size() - 6, kEither, value))
            continue;
        // A definition reaches its `{` before any `;`; a declaration or a
        // call does not.
        std::string rest(line.substr(open));
        for (std::size_t k = n + 1; k < lines.size() && k <= n + 8; ++k) {
            if (rest.find_first_of("{;") != std::string::npos) break;
            rest += lines[k];
        }
        const std::size_t brace = rest.find('{'), semicolon = rest.find(';');
        if (brace != std::string::npos && (semicolon == std::string::npos || brace < semicolon))
            found.push_back({value, file, number, "definition"});
    }
    return found;
}

std::vector<Naming> scan_tree(const fs::path& root) {
    std::vector<Naming> found;
    for (const char* folder : kNativeFolders) {
        const fs::path base = root / folder;
        if (!fs::is_directory(base)) continue;
        std::vector<fs::path> files;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(base)) {
            const std::string ext = entry.path().extension().string();
            if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp" || ext == ".c")) files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& path : files) {
            std::ifstream in(path, std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::vector<Naming> named = scan_text(fs::relative(path, root).generic_string(), text);
            found.insert(found.end(), named.begin(), named.end());
        }
    }
    return found;
}

std::string hex(std::uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", static_cast<unsigned>(address));
    return text;
}

// What the registry gets wrong against the names found, one line a fault.
std::vector<std::string> registry_faults(const std::vector<Naming>& named, std::span<const tw::Pair> pairs,
                                         std::span<const tw::NotATwin> not_twins) {
    auto paired = [&](std::uint32_t a) {
        return std::any_of(pairs.begin(), pairs.end(), [&](const tw::Pair& p) { return p.address == a; });
    };
    auto ruled = [&](std::uint32_t a) {
        return std::any_of(not_twins.begin(), not_twins.end(), [&](const tw::NotATwin& n) { return n.address == a; });
    };
    std::vector<std::string> faults;
    std::set<std::uint32_t> seen, reported;
    for (const Naming& n : named) {
        seen.insert(n.address);
        if (!tw::set_holds(n.address) || paired(n.address) || ruled(n.address)) continue;
        if (!reported.insert(n.address).second) continue;
        faults.push_back(hex(n.address) + ": " + n.file + ":" + std::to_string(n.line) + " names a native body (" +
                         n.form + ") of an address a set holds, and the registry has no pair for it");
    }
    for (const tw::Pair& p : pairs)
        if (seen.count(p.address) == 0)
            faults.push_back(hex(p.address) + ": a pair of the registry that no native body names");
    for (const tw::NotATwin& n : not_twins)
        if (seen.count(n.address) == 0)
            faults.push_back(hex(n.address) + ": a line of kNotTwins that no native body names");
    return faults;
}

fs::path source_root() {
    const char* dir = std::getenv("VLR_SOURCE_DIR");
    return dir != nullptr ? fs::path(dir) : fs::path(".");
}

const std::vector<Naming>& tree_names() {
    static const std::vector<Naming> names = scan_tree(source_root());
    return names;
}

// An address a set holds that no native body names and no line of the
// registry carries: what a new native body would name.
std::uint32_t unpaired_set_address() {
    std::set<std::uint32_t> named;
    for (const Naming& n : tree_names()) named.insert(n.address);
    for (const std::uint32_t a : tw::kBulkRoutines)
        if (named.count(a) == 0 && tw::find_pair(a) == nullptr) return a;
    return 0;
}

std::string lower_hex(std::uint32_t a) {
    char text[8];
    std::snprintf(text, sizeof text, "%06x", static_cast<unsigned>(a));
    return text;
}

TEST(TwinRegistry, PairsEveryNativeBodyOfAnAddressASetHolds) {
    ASSERT_TRUE(fs::is_directory(source_root() / "lan")) << source_root();
    const std::vector<std::string> faults = registry_faults(tree_names(), tw::kPairs, tw::kNotTwins);
    std::string all;
    for (const std::string& f : faults) all += f + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << all;
}

// Each form names what it names and nothing that only mentions an address.
TEST(TwinRegistry, ScanReadsTheThreeFormsOnly) {
    struct Case {
        const char* what;
        const char* text;
        std::vector<std::uint32_t> named;
    };
    const Case cases[] = {
        {"a dispatch row", "    switch (x) {\n    case 0x4F9EA0: return give(0);\n", {0x4F9EA0}},
        {"two rows on a line", "        case 0x450750: case 0x450780:\n", {0x450750, 0x450780}},
        {"a row of seven digits", "    case 0x4F9EA01:\n    case 0x04F9EA0:\n", {}},
        {"a lowercase row and one of eight digits", "    case 0x4f9ea0:\n    case 0x004F9EB0:\n    case 0x004f9ec0:\n",
         {0x4F9EA0, 0x4F9EB0, 0x4F9EC0}},
        {"eight digits that are no address", "    case 0x104F9EA0:\n", {}},
        {"a row's address as a value", "    if (x == 0x4F9EA0) call(0x4F9EA0);\n", {}},
        {"an opening comment", "int a;\n// 0x43D4D0: the lane-0 run.\nint f();\n", {0x43D4D0}},
        {"an x86 opening comment with two", "\n// x86 0x4C5450 (kind 1) and 0x4C58B0 (kind 2): opens.\n",
         {0x4C5450, 0x4C58B0}},
        {"addresses after the colon", "\n// 0x4C5CD0: calls 0x4C5EF0 and 0x4C60B0.\n", {0x4C5CD0}},
        {"a comment that goes on", "// The menus call\n// 0x4C5CD0, 0x4C5EF0: both.\n", {}},
        {"a comment that mentions", "// Builds the menu (x86 0x4C5CD0).\n", {}},
        {"a definition", "u32 T::collide_4f9ea0() {\n", {0x4F9EA0}},
        {"a definition over lines", "std::uint32_t finish_454240(Globals& g,\n                     Services& s) {\n",
         {0x454240}},
        {"a declaration", "std::uint32_t finish_454240(Globals& g,\n                     Services& s);\n", {}},
        {"a call", "    t.collide_4f9ea0();\n    return finish_454240(g, s) {\n", {}},
        {"a statement", "return finish_454240(g) + f({});\n", {}},
        {"a value", "const auto v = finish_454240(g) {};\n", {}},
        {"uppercase in a name", "u32 collide_4F9EA0() {\n", {0x4F9EA0}},
        {"seven digits in a name", "u32 collide_04f9ea0() {\n", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> got;
        for (const Naming& n : scan_text("frontend/fixture.cpp", c.text)) got.push_back(n.address);
        EXPECT_EQ(got, c.named) << c.what;
    }
}

// A native body planted beside the tree, naming an address that a set holds
// and the registry lacks, in each form, is reported by its file and line;
// without the plant the tree has no fault.
TEST(TwinRegistry, PlantedNativeBodyWithoutAPairFails) {
    const std::uint32_t planted = unpaired_set_address();
    ASSERT_NE(planted, 0u);
    ASSERT_TRUE(tw::set_holds(planted));
    ASSERT_EQ(tw::find_pair(planted), nullptr);
    const std::string upper = hex(planted);
    const std::string texts[] = {
        "bool planted_row(u32 address, u32& r) {\n    switch (address) {\n    case " + upper +
            ": r = 0; return true;\n",
        "int planted;\n// " + upper + ": the planted rewrite.\nvoid planted_rewrite() {}\n",
        "std::uint32_t planted_" + lower_hex(planted) + "(std::uint32_t a) {\n    return a;\n}\n",
    };
    for (const std::string& text : texts) {
        std::vector<Naming> named = tree_names();
        const std::vector<Naming> plant = scan_text("frontend/planted.cpp", text);
        named.insert(named.end(), plant.begin(), plant.end());
        const std::vector<std::string> faults = registry_faults(named, tw::kPairs, tw::kNotTwins);
        ASSERT_EQ(faults.size(), 1u) << text;
        EXPECT_EQ(faults[0].rfind(upper + ": frontend/planted.cpp:", 0), 0u) << faults[0];
    }
}

// A pair whose native body is gone, and a registry that lost a pair, fail
// too.
TEST(TwinRegistry, PairWithoutItsBodyAndBodyWithoutItsPairFail) {
    const std::uint32_t pair = 0x4F9EA0;
    ASSERT_NE(tw::find_pair(pair), nullptr);
    std::vector<Naming> named;
    for (const Naming& n : tree_names())
        if (n.address != pair) named.push_back(n);
    const std::vector<std::string> gone = registry_faults(named, tw::kPairs, tw::kNotTwins);
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0], "0x4F9EA0: a pair of the registry that no native body names");

    std::vector<tw::Pair> fewer;
    for (const tw::Pair& p : tw::kPairs)
        if (p.address != pair) fewer.push_back(p);
    const std::vector<std::string> lost = registry_faults(tree_names(), fewer, tw::kNotTwins);
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0].rfind("0x4F9EA0: traffic/", 0), 0u) << lost[0];
}

// ---- The rewrites the routines' descriptions name

// The native functions that the descriptions of the translated sets'
// routines name as the native rewrite of a routine a set holds, by a name
// that carries no address (a name that ends in its address is found as a
// definition). Drawn from the description of every routine of a translated
// set: each sentence that names a native function beside a game address in
// the words for a rewrite ("the native rewrite", "stand for the same game
// routine", "native counterpart", "rewrite the same game routines"), kept
// where a set list holds that address. Each must open its definition with a
// comment that names its address, and the address must be a pair.
struct NamedRewrite {
    const char* name;
    std::uint32_t address;
};
constexpr NamedRewrite kNamedRewriteRewrites[] = {
    {"course_length", 0x401810},
    {"calc_collision_area", 0x43CB40},
    {"update_easy_lct_prediction_table", 0x43CBC0},
    {"course_triangle_plane_y", 0x43CC90},
    {"calc_y_pos_spl", 0x43CD50},
    {"course_collision_offset_direction", 0x43D340},
    {"course_quad_plane_y", 0x43DE80},
    {"coli_get_forward_polygon_number", 0x43DF20},
    {"coli_get_back_polygon_number", 0x43E0D0},
    {"coli_get_left_polygon_number", 0x43E250},
    {"coli_get_right_polygon_number", 0x43E300},
    {"get_road_cond", 0x43E7E0},
    {"calc_hermite_direction_vector2", 0x494A70},
    {"calc_normal_to_delta", 0x494B90},
    {"calc_carry_variable", 0x494D30},
    {"calc_hermite_coefficients", 0x494E20},
    {"solve_hermite", 0x494EE0},
    {"calc_hermite_tangent2", 0x4951D0},
    {"calc_hermite_tangent", 0x495340},
    {"calc_hermite2", 0x4953F0},
};

struct Source {
    std::string file, text;
};

const std::vector<Source>& tree_sources() {
    static const std::vector<Source> sources = [] {
        std::vector<Source> all;
        const fs::path root = source_root();
        for (const char* folder : kNativeFolders) {
            const fs::path base = root / folder;
            if (!fs::is_directory(base)) continue;
            for (const fs::directory_entry& entry : fs::recursive_directory_iterator(base)) {
                const std::string ext = entry.path().extension().string();
                if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".c")) continue;
                std::ifstream in(entry.path(), std::ios::binary);
                all.push_back({fs::relative(entry.path(), root).generic_string(),
                               std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())});
            }
        }
        std::sort(all.begin(), all.end(), [](const Source& a, const Source& b) { return a.file < b.file; });
        return all;
    }();
    return sources;
}

// The line numbers (from 1) of the definitions of `name` in a text: a line
// at column 0 naming `name(` as a whole word, that reaches its `{` before
// any `;`.
std::vector<int> definitions_of(const std::string& text, const std::string& name) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::vector<int> found;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        if (line.empty() || !(std::isalpha(static_cast<unsigned char>(line[0])) != 0 || line[0] == '_')) continue;
        const std::size_t at = line.find(name + "(");
        if (at == std::string::npos || (at > 0 && word_char(line[at - 1]))) continue;
        if (line.substr(0, at).find_first_of(";=") != std::string::npos) continue;
        std::string rest = line.substr(at);
        for (std::size_t k = n + 1; k < lines.size() && k <= n + 8 && rest.find_first_of("{;") == std::string::npos; ++k)
            rest += lines[k];
        const std::size_t brace = rest.find('{'), semicolon = rest.find(';');
        if (brace != std::string::npos && (semicolon == std::string::npos || brace < semicolon))
            found.push_back(static_cast<int>(n + 1));
    }
    return found;
}

// What the list finds wrong in the sources, one line a fault: a name the
// sources define nowhere, a definition whose opening comment does not name
// the address, an address no pair holds.
std::vector<std::string> named_rewrite_faults(const std::vector<Source>& sources, std::span<const NamedRewrite> named,
                                           std::span<const tw::Pair> pairs) {
    std::vector<std::string> faults;
    for (const NamedRewrite& p : named) {
        const std::string what = std::string(p.name) + " (" + hex(p.address) + ")";
        if (!tw::set_holds(p.address)) {
            faults.push_back(what + ": no set holds the address");
            continue;
        }
        int definitions = 0;
        for (const Source& source : sources) {
            for (const int line : definitions_of(source.text, p.name)) {
                ++definitions;
                // The comment block right above the definition, and whether
                // its opening line names the address.
                std::vector<std::string> lines;
                std::istringstream in(source.text);
                for (std::string l; std::getline(in, l);) lines.push_back(l);
                int open = line - 1;
                while (open >= 1 && trimmed_left(lines[static_cast<std::size_t>(open - 1)]).rfind("//", 0) == 0) --open;
                bool names = false;
                for (const Naming& n : scan_text(source.file, source.text))
                    names = names || (n.address == p.address && n.form == "opening comment" && n.line == open + 1 &&
                                      open + 1 < line);
                if (!names)
                    faults.push_back(what + ": " + source.file + ":" + std::to_string(line) +
                                     " defines it without an opening comment that names its address");
            }
        }
        if (definitions == 0) faults.push_back(what + ": no native folder defines it");
        const bool paired =
            std::any_of(pairs.begin(), pairs.end(), [&](const tw::Pair& pair) { return pair.address == p.address; });
        if (!paired) faults.push_back(what + ": the registry has no pair for it");
    }
    return faults;
}

TEST(TwinRegistry, EveryNamedRewriteIsAPair) {
    const std::vector<std::string> faults = named_rewrite_faults(tree_sources(), kNamedRewriteRewrites, tw::kPairs);
    std::string all;
    for (const std::string& f : faults) all += f + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << all;
}

// A named rewrite whose definition lost its comment, one the registry lost,
// and one the tree defines nowhere are each reported.
TEST(TwinRegistry, NamedRewriteWithoutItsCommentOrPairFails) {
    const std::vector<Source> commented = {
        {"vehicle/planted.cpp", "int a;\n\n// 0x43CD50: the planted spline.\nfloat calc_y_pos_spl(float x,\n    float z) {\n"}};
    const NamedRewrite spline[] = {{"calc_y_pos_spl", 0x43CD50}};
    EXPECT_TRUE(named_rewrite_faults(commented, spline, tw::kPairs).empty());

    const std::vector<Source> bare = {{"vehicle/planted.cpp", "int a;\n// The planted spline.\nfloat calc_y_pos_spl(float x) {\n"}};
    std::vector<std::string> faults = named_rewrite_faults(bare, spline, tw::kPairs);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0], "calc_y_pos_spl (0x43CD50): vehicle/planted.cpp:3 defines it without an opening comment that "
                         "names its address");

    std::vector<tw::Pair> fewer;
    for (const tw::Pair& p : tw::kPairs)
        if (p.address != 0x43CD50) fewer.push_back(p);
    faults = named_rewrite_faults(commented, spline, fewer);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0], "calc_y_pos_spl (0x43CD50): the registry has no pair for it");

    // A declaration and a call are no definition.
    const std::vector<Source> declared = {
        {"vehicle/planted.h", "// 0x43CD50: declared.\nfloat calc_y_pos_spl(float x);\n    return calc_y_pos_spl(x) {\n"}};
    faults = named_rewrite_faults(declared, spline, tw::kPairs);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0], "calc_y_pos_spl (0x43CD50): no native folder defines it");
}

}  // namespace VLR_UNITY_ID
}  // namespace
