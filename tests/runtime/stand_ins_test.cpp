// The stand-ins table against the program's sources: every place in them
// that answers as "not built" is a row of the table, and every row is a
// place that still answers so.
//
// What counts as such a place, read from each source file of the program
// (every folder but tests/, fuzz/, bench/, scripts/, cmake/ and the build
// folders), with its comments removed:
// - a service_hole call: its report is "<routine> has no <member>", as the
//   log line reads;
// - a call of a relay, a function that reports a hole under a name its
//   callers give (kRelays): the first string after it names the routine;
// - a string that says "not ported", "unported", "not built" or "not
//   reachable" (adjacent strings joined), unless it only reports what
//   other places answered (kNotStandIns);
// - a GhostUnported or PcAutosceneUnported built with its address, shown as
//   "ghost: <address> not ported" or "autoscene: <address> not ported";
// - a function defined in race/*_unported.cpp, whose name is its report.
// A row that shows nothing, or only notes its routine as missing
// (StandInShows::nothing, StandInShows::missing), may also be held by its
// source text alone, for an answer none of these forms catch.
//
// The null-service checks are left out, by this rule: a service_hole call
// is one when, in the twelve lines before it, a function pointer is tested
// empty (`x == nullptr`, `x != nullptr`, `!x`, or `if (x)` with `x(` called
// nearby) and either the hole's member names that pointer (its last component
// starts with the pointer's last component) or the member is given by the
// caller. Such a hole reports a service its owner did not fill, not a
// routine left unbuilt; a null check that names its member otherwise is a
// row of kind unwired.
#include "runtime/stand_ins.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using velora::platform::StandIn;
using velora::platform::StandInKind;
using velora::platform::StandInShows;

fs::path source_root() {
    const char* dir = std::getenv("VLR_SOURCE_DIR");
    return dir != nullptr ? fs::path(dir) : fs::path(".");
}

// ---- Reading a source file ----------------------------------------------------------

struct Literal {
    std::size_t begin = 0;  // offsets into the code, quotes included
    std::size_t end = 0;
    std::string text;  // escapes undone
};

// The code with its comments blanked (line breaks kept, so offsets and
// line numbers stay), and its string literals, adjacent ones joined.
struct Lexed {
    std::string code;
    std::vector<Literal> literals;
};

std::string unescape(std::string_view body) {
    std::string out;
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] != '\\' || i + 1 == body.size()) {
            out += body[i];
            continue;
        }
        const char c = body[++i];
        out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
    }
    return out;
}

bool word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

Lexed lex(std::string_view src) {
    Lexed out;
    out.code.assign(src);
    std::string& code = out.code;
    std::size_t i = 0;
    const std::size_t n = src.size();
    auto blank = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k)
            if (code[k] != '\n') code[k] = ' ';
    };
    while (i < n) {
        if (src.compare(i, 2, "//") == 0) {
            const std::size_t e = std::min(src.find('\n', i), n);
            blank(i, e);
            i = e;
        } else if (src.compare(i, 2, "/*") == 0) {
            const std::size_t close = src.find("*/", i + 2);
            const std::size_t e = close == std::string_view::npos ? n : close + 2;
            blank(i, e);
            i = e;
        } else if (src[i] == '\'') {
            // A digit separator (1'000, 0xFF'FF) when the token before it
            // starts with a digit; else a character literal.
            std::size_t t = i;
            while (t > 0 && word_char(src[t - 1])) --t;
            if (t < i && std::isdigit(static_cast<unsigned char>(src[t])) != 0) {
                ++i;
                continue;
            }
            std::size_t j = i + 1;
            while (j < n && src[j] != '\'') j += src[j] == '\\' ? 2 : 1;
            i = std::min(j + 1, n);
        } else if (src[i] == '"') {
            std::size_t j = i + 1;
            while (j < n && src[j] != '"') j += src[j] == '\\' ? 2 : 1;
            const std::size_t e = std::min(j + 1, n);
            std::string text = unescape(src.substr(i + 1, e - i - 2));
            // Joined to the literal before it when only blanks lie between them.
            bool joined = false;
            if (!out.literals.empty()) {
                Literal& last = out.literals.back();
                const std::string_view between = std::string_view(code).substr(last.end, i - last.end);
                if (std::all_of(between.begin(), between.end(),
                                [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; })) {
                    last.text += text;
                    last.end = e;
                    joined = true;
                }
            }
            if (!joined) out.literals.push_back({i, e, std::move(text)});
            i = e;
        } else {
            ++i;
        }
    }
    return out;
}

int line_of(const std::string& code, std::size_t offset) {
    return 1 + static_cast<int>(std::count(code.begin(), code.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

// The literal that starts at `offset` after blanks, or null.
const Literal* literal_at(const Lexed& lexed, std::size_t offset) {
    while (offset < lexed.code.size() && std::isspace(static_cast<unsigned char>(lexed.code[offset])) != 0) ++offset;
    for (const Literal& l : lexed.literals)
        if (l.begin == offset) return &l;
    return nullptr;
}

// The top-level arguments of the call whose '(' is at `open`, as offsets
// [begin, end) into the code.
std::vector<std::pair<std::size_t, std::size_t>> arguments(const Lexed& lexed, std::size_t open) {
    std::vector<std::pair<std::size_t, std::size_t>> args;
    const std::string& code = lexed.code;
    int depth = 0;
    std::size_t start = open + 1;
    for (std::size_t i = open; i < code.size(); ++i) {
        if (const auto lit = std::find_if(lexed.literals.begin(), lexed.literals.end(),
                                          [&](const Literal& l) { return l.begin == i; });
            lit != lexed.literals.end()) {
            i = lit->end - 1;
            continue;
        }
        const char c = code[i];
        if (c == '(' || c == '{' || c == '[') {
            ++depth;
        } else if (c == ')' || c == '}' || c == ']') {
            if (--depth == 0) {
                args.push_back({start, i});
                return args;
            }
        } else if (c == ',' && depth == 1) {
            args.push_back({start, i});
            start = i + 1;
        }
    }
    return args;
}

std::string trimmed(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])) != 0) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])) != 0) --e;
    return std::string(s.substr(b, e - b));
}

// ---- The forms of a stand-in ----------------------------------------------------------

struct Relay {
    const char* file;
    const char* token;   // what a call of it starts with
    const char* member;  // the member its hole line names
};

// Functions that report a hole under their caller's name; their calls are
// read in their own file (each is local to it).
constexpr Relay kRelays[] = {
    {"frontend/frontend_keyboard.cpp", "unported(", "native port"},
    {"frontend/frontend_unported_screens.cpp", "unported(", "native rewrite"},
    {"lan/lan_dispatch.cpp", "hole(", "native rewrite"},
    {"lan/lan_session_rows.cpp", "hole(", "network-set translation"},
    {"race_end/race_end_hook.cpp", "&row_standin", "native rewrite"},
};

struct NotStandIn {
    const char* file;
    const char* report;
    const char* why;
};

// Places that read as stand-ins but answer for none; each must still be
// there, so that a stale line here shows too.
constexpr NotStandIn kNotStandIns[] = {
    {"app/host_diagnostics.cpp", "[%u] [stall] not ported: %s %X (mode %u, the owner waits here)\n",
     "the stall report naming the routine a service word waits on"},
    {"app/host_diagnostics.cpp", "\n  unported displays:", "the final report's list of displays refused"},
    {"app/host_diagnostics.cpp", "\n  unported leaves:", "the final report's list of leaves refused"},
    {"app/pc_scene_attach.cpp",
     "init_gaps=%u frames=%u env_init=%u env_control=%u env_unanswered=%u alpha_flushes=%u "
     "headlight_draws=%u texture_swaps=%u/deferred %u/pending %zu/failed %u unported_displays=",
     "a counter line of the scene report"},
    {"app/pc_scene_attach.cpp", " unported_leaves=", "a counter of the scene report"},
    {"app/status_report.cpp",
     "event406 PC auxiliary function51 init=%u ctrl=%u dest=%u flags=%u (callbacks not ported)\n",
     "a fixed text of the final report's counter line"},
    {"effects/native_race_effects.cpp", " unported:", "the effects report's counts by callee"},
    {"race/race_ghosts_runtime.cpp", "%s: %06X not ported",
     "the format of the ghost and scene faults, each built where its row says"},
    {"race_end/race_end_hook_services.cpp", "object db not built",
     "a fault of the run: the object table has not been built in this race"},
    {"lan/lan_dispatch.cpp", "<row> has no traffic runtime refused",
     "the traffic runtime's refusal of a network-car call once it latched a fault"},
    {"runtime/module_entries.cpp", "<name> has no module entry",
     "a null-service check: native_module_entry reports an entry no module registered"},
};

struct Site {
    std::string file;
    int line = 0;
    std::string report;
    bool quiet = false;  // a body of a stand-in file, which shows nothing
};

bool is_null_check(const std::string& code, std::size_t call, const std::string& member, bool member_literal) {
    // The twelve lines before the call and the call's own line up to it.
    std::size_t from = call;
    for (int lines = 0; from > 0 && lines <= 12; --from)
        if (code[from - 1] == '\n') ++lines;
    const std::string before = code.substr(from, call - from);
    std::size_t to = call;
    for (int lines = 0; to < code.size() && lines < 4; ++to)
        if (code[to] == '\n') ++lines;
    const std::string window = code.substr(from, to - from);

    static const std::string path = R"([A-Za-z_]\w*(?:(?:\.|->)[A-Za-z_]\w*)*)";
    static const std::regex tested_null("(" + path + R"()\s*[=!]=\s*nullptr)");
    static const std::regex negated("!\\s*(" + path + R"()\b(?![\s]*[(.\[\w]))");
    static const std::regex tested_if(R"(if\s*\(\s*()" + path + R"()\s*\))");
    std::vector<std::string> pointers;
    for (const std::regex* r : {&tested_null, &negated})
        for (auto it = std::sregex_iterator(before.begin(), before.end(), *r); it != std::sregex_iterator(); ++it)
            pointers.push_back((*it)[1]);
    // `x(` somewhere in the window, blanks allowed before the parenthesis.
    auto called = [&](const std::string& x) {
        for (std::size_t at = window.find(x); at != std::string::npos; at = window.find(x, at + 1)) {
            if (at > 0 && word_char(window[at - 1])) continue;
            std::size_t k = at + x.size();
            while (k < window.size() && std::isspace(static_cast<unsigned char>(window[k])) != 0) ++k;
            if (k < window.size() && window[k] == '(') return true;
        }
        return false;
    };
    for (auto it = std::sregex_iterator(before.begin(), before.end(), tested_if); it != std::sregex_iterator(); ++it)
        if (called((*it)[1])) pointers.push_back((*it)[1]);
    if (pointers.empty()) return false;
    if (!member_literal) return true;
    if (member.find('.') == std::string::npos) return false;
    const std::string member_last = member.substr(member.rfind('.') + 1);
    for (const std::string& p : pointers) {
        const std::size_t cut = std::max(p.rfind('.') == std::string::npos ? 0 : p.rfind('.') + 1,
                                         p.rfind('>') == std::string::npos ? 0 : p.rfind('>') + 1);
        if (member_last.rfind(p.substr(cut), 0) == 0) return true;
    }
    return false;
}

// The stand-in places of one file's text.
std::vector<Site> sites_of(const std::string& file, std::string_view text) {
    std::vector<Site> sites;
    const Lexed lexed = lex(text);
    const std::string& code = lexed.code;
    auto add = [&](std::size_t at, std::string report, bool quiet = false) {
        sites.push_back({file, line_of(code, at), std::move(report), quiet});
    };

    // Hole calls.
    const std::string hole_name = "service_hole";
    for (std::size_t at = code.find(hole_name); at != std::string::npos; at = code.find(hole_name, at + 1)) {
        if ((at > 0 && word_char(code[at - 1])) || word_char(code[at + hole_name.size()])) continue;
        std::size_t open = at + hole_name.size();
        while (open < code.size() && std::isspace(static_cast<unsigned char>(code[open])) != 0) ++open;
        if (open == code.size() || code[open] != '(') continue;
        const auto args = arguments(lexed, open);
        if (args.size() != 2) continue;  // a declaration, not a call
        const std::string first = trimmed(std::string_view(code).substr(args[0].first, args[0].second - args[0].first));
        if (first.rfind("char", 0) == 0 || first.rfind("const", 0) == 0) continue;  // its own declaration
        const Literal* routine = literal_at(lexed, args[0].first);
        const Literal* member = literal_at(lexed, args[1].first);
        const std::string member_text =
            member != nullptr ? member->text
                              : trimmed(std::string_view(code).substr(args[1].first, args[1].second - args[1].first));
        if (is_null_check(code, at, member_text, member != nullptr)) continue;
        // A relay's own hole: its calls are the sites.
        if (routine == nullptr && std::any_of(std::begin(kRelays), std::end(kRelays), [&](const Relay& r) {
                return file == r.file && member_text == r.member;
            }))
            continue;
        add(at, (routine != nullptr ? routine->text : "<" + first + ">") + " has no " + member_text);
    }

    // Relay calls: the first string after the token, within its statement.
    for (const Relay& r : kRelays) {
        if (file != r.file) continue;
        const std::string token = r.token;
        for (std::size_t at = code.find(token); at != std::string::npos; at = code.find(token, at + 1)) {
            if (at > 0 && word_char(code[at - 1])) continue;  // a longer name ending so
            const std::size_t stop = code.find_first_of(";{}", at + token.size());
            for (const Literal& l : lexed.literals)
                if (l.begin > at && l.begin < stop) {
                    add(at, l.text + " has no " + r.member);
                    break;
                }
        }
    }

    // "Not ported" texts.
    auto says_not_built = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text.find("not ported") != std::string::npos || text.find("unported") != std::string::npos ||
               text.find("not built") != std::string::npos || text.find("not reachable") != std::string::npos;
    };
    for (const Literal& l : lexed.literals) {
        const std::size_t newline = code.rfind('\n', l.begin);
        const std::size_t line_start = newline == std::string::npos ? 0 : newline + 1;
        const std::string before = trimmed(std::string_view(code).substr(line_start, l.begin - line_start));
        if (before.rfind("#include", 0) == 0) continue;
        if (says_not_built(l.text)) add(l.begin, l.text);
    }

    // The ghost module's faults, built with their address.
    static const std::regex unported_fault(R"(\b(GhostUnported|PcAutosceneUnported)\s*\(\s*0x([0-9A-Fa-f]+)\s*\))");
    const bool names_fault = code.find("Unported") != std::string::npos;
    const auto first = names_fault ? std::sregex_iterator(code.begin(), code.end(), unported_fault)
                                   : std::sregex_iterator();
    for (auto it = first; it != std::sregex_iterator(); ++it) {
        const unsigned long address = std::stoul((*it)[2], nullptr, 16);
        char text[48];
        std::snprintf(text, sizeof text, "%s: %06lX not ported", (*it)[1] == "GhostUnported" ? "ghost" : "autoscene",
                      address);
        add(static_cast<std::size_t>(it->position()), text);
    }

    // The bodies of race/*_unported.cpp: a definition that starts a line.
    const std::string name = fs::path(file).filename().string();
    if (file.rfind("race/", 0) == 0 && name.size() > 13 && name.substr(name.size() - 13) == "_unported.cpp") {
        static const std::regex body(R"((?:^|\n)[A-Za-z_][\w:<>*&\s]*?\b([A-Za-z_]\w*)\s*\([^;{]*\)\s*\{)");
        for (auto it = std::sregex_iterator(code.begin(), code.end(), body); it != std::sregex_iterator(); ++it) {
            const std::string fn = (*it)[1];
            if (fn == "if" || fn == "for" || fn == "while" || fn == "switch") continue;
            add(static_cast<std::size_t>(it->position(1)), fn, true);
        }
    }
    return sites;
}

bool product_folder(const std::string& top) {
    static const std::set<std::string> outside = {"tests", "fuzz", "bench", "scripts", "cmake"};
    return !top.empty() && top[0] != '.' && top.rfind("build", 0) != 0 && outside.count(top) == 0;
}

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Sources {
    std::vector<Site> sites;
    std::map<std::string, std::string> code;  // file -> its comment-free code
};

const Sources& sources() {
    static const Sources all = [] {
        Sources s;
        const fs::path root = source_root();
        for (const fs::directory_entry& top : fs::directory_iterator(root)) {
            if (!top.is_directory() || !product_folder(top.path().filename().string())) continue;
            for (const fs::directory_entry& e : fs::recursive_directory_iterator(top.path())) {
                const std::string ext = e.path().extension().string();
                if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
                const std::string rel = fs::relative(e.path(), root).generic_string();
                // The report itself, and this table.
                if (rel.rfind("runtime/service_hole.", 0) == 0 || rel.rfind("runtime/stand_ins.", 0) == 0) continue;
                const std::string text = read_file(e.path());
                s.code[rel] = lex(text).code;
                for (Site& site : sites_of(rel, text)) s.sites.push_back(std::move(site));
            }
        }
        return s;
    }();
    return all;
}

bool excluded(const Site& s) {
    return std::any_of(std::begin(kNotStandIns), std::end(kNotStandIns),
                       [&](const NotStandIn& n) { return s.file == n.file && s.report == n.report; });
}

bool holds(const StandIn& row, const Site& s) { return s.file == row.file && s.report == row.report; }

// ---- The scanner's forms, on small sources of its own ---------------------------------

TEST(StandInsScanner, ReadsEachFormAndLeavesOutTheNullChecks) {
    struct Case {
        const char* what;
        const char* file;
        const char* text;
        std::vector<std::string> reports;
    };
    const Case cases[] = {
        {"a hole with two texts", "x/a.cpp", "void f() { service_hole(\"f_401000\", \"native rewrite\"); }",
         {"f_401000 has no native rewrite"}},
        {"a hole over two lines, escapes undone", "x/a.cpp",
         "void f() {\n  driving::service_hole(\"40ED70\",\n      \"\\\\media\\\\x.dat\");\n}",
         {"40ED70 has no \\media\\x.dat"}},
        {"its own declaration is no site", "x/a.cpp", "void service_hole(char const* routine, char const* member);",
         {}},
        {"a hole in a comment is no site", "x/a.cpp", "// service_hole(\"a\", \"b\");\n/* \"not ported\" */", {}},
        {"empty pointer tested, member named: left out", "x/a.cpp",
         "if (s.call_void == nullptr) {\n  service_hole(\"r058\", \"s.call_void\");\n  return;\n}", {}},
        {"pointer tested by !, member named: left out", "x/a.cpp",
         "if (!services.request) service_hole(\"r\", \"services.request\");", {}},
        {"if (x) x() else the hole: left out", "x/a.cpp",
         "if (c.camera_reset)\n  c.camera_reset();\nelse\n  service_hole(\"p\", \"c.camera_reset_4857c0\");", {}},
        {"a pointer tested, the member given by the caller: left out", "x/a.cpp",
         "void call(F fn, const char* r, const char* m) {\n"
         " if (fn == nullptr) { service_hole(r, m); return; }\n fn(); }",
         {}},
        {"a flag tested, not a pointer called: a site", "x/a.cpp",
         "if (shown) {\n draw();\n} else {\n service_hole(\"START 499CC0\", \"the bank\");\n}",
         {"START 499CC0 has no the bank"}},
        {"a pointer tested but another member named: a site", "x/a.cpp",
         "if (s.map != nullptr) s.map(); else service_hole(\"t\", \"scene world service\");",
         {"t has no scene world service"}},
        {"a pointer tested, a dotted member of another name: a site", "x/a.cpp",
         "if (a.action) a.action(); else service_hole(\"r079\", \"s.call_action\");", {"r079 has no s.call_action"}},
        {"a hole by a relay's call", "frontend/frontend_keyboard.cpp",
         "bool unported(U& u, int r, char const* name) { service_hole(name, \"native port\"); return false; }\n"
         "bool g(U& u) { return unported(u, 0x468C00, \"keyboard_move_468c00\"); }",
         {"keyboard_move_468c00 has no native port"}},
        {"a relay's token inside a longer name is no call", "lan/lan_dispatch.cpp",
         "u32 x() { return other_hole(\"N::a\"); }", {}},
        {"a text saying not ported, joined to its neighbour", "x/a.cpp",
         "throw E(\"405CF0 per-primitive path \"\n        \"is not ported\");",
         {"405CF0 per-primitive path is not ported"}},
        {"not built, unported and not reachable, in any case", "x/a.cpp",
         "f(\"reader is Not Built\"); g(\"Unported row\"); h(\"demo not reachable\"); k(\"not portable\");",
         {"reader is Not Built", "Unported row", "demo not reachable"}},
        {"an include of an unported header is no site", "x/a.cpp", "#include \"frontend/frontend_unported_screens.h\"",
         {}},
        {"a character quote and a digit separator do not open a text", "x/a.cpp",
         "char q = '\"'; int n = 1'000; f(\"x not ported\");", {"x not ported"}},
        {"a ghost fault by its address", "race/a.cpp",
         "void f() { throw GhostUnported(0x49A660); }\nvoid g() { throw PcAutosceneUnported(0x4B5150); }",
         {"ghost: 49A660 not ported", "autoscene: 4B5150 not ported"}},
        {"a ghost fault by a variable address is no site", "race/a.cpp", "throw GhostUnported(call.address);", {}},
        {"a body of the race's stand-in file", "race/race_unported.cpp",
         "namespace v {\nstd::uint8_t* native_word(Context&) { return nullptr; }\n}", {"native_word"}},
        {"the same body elsewhere is no site", "race/race_hud.cpp",
         "namespace v {\nstd::uint8_t* native_word(Context&) { return nullptr; }\n}", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got;
        for (const Site& s : sites_of(c.file, c.text)) got.push_back(s.report);
        EXPECT_EQ(got, c.reports) << c.what;
    }
}

// ---- The table against the sources -------------------------------------------------

TEST(StandIns, EveryStandInOfTheSourcesIsARow) {
    const Sources& src = sources();
    ASSERT_GT(src.code.size(), 100u) << "sources not found under " << source_root();
    const auto rows = velora::platform::stand_ins();
    std::string missing;
    for (const Site& s : src.sites) {
        if (excluded(s)) continue;
        if (std::none_of(rows.begin(), rows.end(), [&](const StandIn& r) { return holds(r, s); }))
            missing += "\n  " + s.file + ":" + std::to_string(s.line) + ": \"" + s.report + "\"";
    }
    EXPECT_TRUE(missing.empty()) << "answers as not built that the stand-ins table does not hold (add a row to "
                                    "runtime/stand_ins.cpp, or build the routine):"
                                 << missing;
}

TEST(StandIns, EveryRowStillStandsInTheSources) {
    const Sources& src = sources();
    std::string stale;
    for (const StandIn& row : velora::platform::stand_ins()) {
        const bool found =
            std::any_of(src.sites.begin(), src.sites.end(), [&](const Site& s) { return holds(row, s); });
        const auto code = src.code.find(row.file);
        const bool quietly = (row.shows == StandInShows::nothing || row.shows == StandInShows::missing) &&
                             code != src.code.end() && code->second.find(row.report) != std::string::npos;
        if (!found && !quietly) stale += "\n  " + std::string(row.file) + ": \"" + row.report + "\"";
    }
    EXPECT_TRUE(stale.empty()) << "rows whose stand-in no longer stands where they say (delete the row):" << stale;
}

TEST(StandIns, EveryPlaceLeftOutIsStillThere) {
    const Sources& src = sources();
    for (const NotStandIn& n : kNotStandIns) {
        const bool found = std::any_of(src.sites.begin(), src.sites.end(), [&](const Site& s) {
            return s.file == n.file && s.report == n.report;
        });
        EXPECT_TRUE(found) << n.file << ": \"" << n.report << "\" (" << n.why << ") is no longer there";
    }
}

TEST(StandIns, RowsSayWhyAndWhatTheyAnswer) {
    std::set<std::pair<std::string, std::string>> seen;
    const std::set<int> undescribed = {17, 18, 32, 44, 45};
    for (const StandIn& row : velora::platform::stand_ins()) {
        const std::string where = std::string(row.file) + ": " + row.report;
        EXPECT_TRUE(seen.insert({row.file, row.report}).second) << "twice: " << where;
        EXPECT_TRUE(row.answers != nullptr && row.answers[0] != '\0') << where;
        if (row.kind == StandInKind::undescribed)
            EXPECT_EQ(undescribed.count(row.subsystem), 1u) << "no subsystem of its own routines named: " << where;
        else
            EXPECT_EQ(row.subsystem, 0) << "a subsystem named for a row of another kind: " << where;
        // A quiet answer is found by the routine it stands in for.
        if (row.shows == StandInShows::nothing || row.shows == StandInShows::missing) {
            EXPECT_NE(row.address, 0u) << "a quiet stand-in with no address: " << where;
        }
        if (row.address != 0) {
            // Found with one grep: the address is in the row's own file or
            // in what the row says.
            char hex[16];
            std::snprintf(hex, sizeof hex, "%06X", row.address);
            auto has = [&](std::string text) {
                std::transform(text.begin(), text.end(), text.begin(),
                               [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
                return text.find(hex) != std::string::npos;
            };
            const auto code = sources().code.find(row.file);
            EXPECT_TRUE(has(row.report) || has(row.answers) || (code != sources().code.end() && has(code->second)))
                << "address " << hex << " found nowhere near " << where;
        }
    }
}

}  // namespace
