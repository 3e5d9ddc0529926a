// The recorder of twin calls: with VLR_TWIN_RECORD naming a folder, a test
// program keeps the first few calls of each pair of the twin registry that
// its flows make (the two-copy lobby and race, the screens the tests
// drive), and its hundredth and thousandth, each with the guest bytes the flow had changed since the module
// started, and writes each to <folder>/<family>/<address>-<process>-<n>.twin
// (support/twin_recorded.h). scripts/twins-record.sh runs the flows and
// keeps a few of them a pair as the differential targets' recorded cases.
// Unset, nothing is installed and the module's call sites test one null
// pointer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "lan/lan_state.h"
#include "support/twin_recorded.h"
#include "support/twin_recorder.h"
#include "support/twin_registry.h"

namespace velora::test_support {
namespace {

namespace lan = platform::lan;
using u32 = std::uint32_t;

// The calls kept of a pair in one process: the first ones with words of
// their own, and its calls numbered kLater (a state further into the flow,
// a race under way), whatever their words.
constexpr int kMostPerPair = 3;
constexpr std::uint64_t kLater[] = {100, 1000};
// Equal bytes between two changed runs that join them into one.
constexpr u32 kJoinGap = 8;

struct Saved {
    u32 base = 0;
    std::vector<std::uint8_t> bytes;
};

struct Recorder {
    std::mutex lock;
    std::string folder;
    // The module's writable windows as they stood once it had started, by
    // the state they are of.
    std::map<const lan::State*, std::vector<Saved>> started;
    std::map<u32, std::set<std::vector<u32>>> kept;
    std::map<u32, std::uint64_t> calls;
    int written = 0;
};

Recorder& recorder() {
    static Recorder* r = new Recorder();
    return *r;
}

// The stacks are each body's own.
bool a_stack(const platform::PcRaceMemory::Region& r) {
    const std::uint64_t end = std::uint64_t{r.base} + r.length;
    const bool scratch = r.base >= lan::kScratchBase && end <= lan::kScratchTop;
    const bool guest = r.base >= platform::kGuestStackBase &&
                       end <= std::uint64_t{platform::kGuestStackBase} + platform::kGuestStackSize;
    return scratch || guest;
}

void on_started(lan::State& s) {
    Recorder& r = recorder();
    std::lock_guard<std::mutex> hold(r.lock);
    std::vector<Saved>& saved = r.started[&s];
    saved.clear();
    for (const platform::PcRaceMemory::Region& region : s.memory.regions()) {
        if (!region.writable || region.length == 0 || a_stack(region)) continue;
        saved.push_back({region.base, std::vector<std::uint8_t>(region.host, region.host + region.length)});
    }
}

// The rows that take registers (the differential rigs' register rows),
// laid with their registers first: a translated caller hands them through
// the call service with its registers; a native caller calls their
// members, and its words are not the rows' shape.
bool register_words(const platform::PcRaceCall& call, bool translated_caller, u32& self, std::vector<u32>& words) {
    self = call.ecx;
    switch (call.address) {
    case 0x5162F0: words = {call.ebx, 0}; break;
    case 0x455C30: words = {call.esi}; break;
    case 0x48FD90: words = {call.edi, call.args[0]}; break;
    case 0x4F1260: words = {call.eax}; break;
    case 0x5152B0: case 0x515300: case 0x5157B0: case 0x515B60: case 0x516460: case 0x516500:
    case 0x516B10: case 0x515350: case 0x516850: case 0x516A10: return false;
    default:
        // A stack row: the words its caller passed (a translated call site
        // hands on twelve, which the target cuts to the row's shape).
        words.assign(call.args, call.args + std::min<u32>(call.count, 12));
        return true;
    }
    return translated_caller;
}

// The runs of bytes of one window that differ from `before` (or, for a
// window mapped since the start, that are not zero), where the window is
// the memory's newest cover.
void changed_runs(const platform::PcRaceMemory& m, const platform::PcRaceMemory::Region& region,
                  const std::uint8_t* before, std::vector<TwinBytes>& out) {
    const std::uint8_t* now = region.host;
    const std::size_t n = static_cast<std::size_t>(region.length);
    auto differs = [&](std::size_t i) { return before != nullptr ? now[i] != before[i] : now[i] != 0; };
    std::size_t i = 0;
    while (i < n) {
        // Whole equal blocks skipped at once.
        if (before != nullptr && i + 64 <= n && std::memcmp(now + i, before + i, 64) == 0) {
            i += 64;
            continue;
        }
        if (!differs(i)) {
            ++i;
            continue;
        }
        std::size_t end = i + 1, equal = 0;
        for (std::size_t k = end; k < n && equal <= kJoinGap; ++k) {
            if (differs(k)) {
                end = k + 1;
                equal = 0;
            } else {
                ++equal;
            }
        }
        const u32 at = region.base + static_cast<u32>(i);
        const platform::PcRaceMemory::Region* first = m.find(at, 1);
        const platform::PcRaceMemory::Region* last = m.find(at + static_cast<u32>(end - i - 1), 1);
        if (first != nullptr && last != nullptr && first->host == region.host && last->host == region.host)
            out.push_back(TwinBytes::raw(at, std::vector<std::uint8_t>(now + i, now + end)));
        i = end;
    }
}

// A word that points into a stack (a record a caller built in its frame,
// the datagram a translated receive read onto its stack) names bytes that
// are the caller's alone: the stack's bytes near those words are kept at a
// block of the heap's end that no short run reaches (and the flow has not
// changed), with the words and each aligned word among them that point
// into them moved along.
constexpr u32 kStackCopy = lan::kHeapBase + lan::kHeapSize - 0x4000, kStackCopySize = 0x2000;
constexpr u32 kBeforeWord = 0x100, kAfterWord = 0x800;

bool in_a_stack(u32 w) {
    return (w >= lan::kScratchBase && w < lan::kScratchTop) ||
           (w >= platform::kGuestStackBase && w < platform::kGuestStackBase + platform::kGuestStackSize);
}

void relocate_stack_words(const platform::PcRaceMemory& m, RecordedTwinCall& call) {
    u32 lo = 0xFFFFFFFF, hi = 0;
    const u32 window = in_a_stack(call.self) ? call.self : 0;
    for (const u32 w : call.args)
        if (in_a_stack(w)) lo = std::min(lo, w);
    if (lo == 0xFFFFFFFF && window == 0) return;
    if (lo == 0xFFFFFFFF || (window != 0 && window < lo)) lo = window;
    // The window the lowest word lies in bounds the copy.
    const u32 base = lo >= platform::kGuestStackBase ? platform::kGuestStackBase : lan::kScratchBase;
    const u32 top = base == platform::kGuestStackBase ? platform::kGuestStackBase + platform::kGuestStackSize
                                                      : lan::kScratchTop;
    lo = std::max(base, (lo - std::min(lo - base, kBeforeWord)) & ~3u);
    hi = lo;
    for (const u32 w : call.args)
        if (w >= lo && w < top) hi = std::max(hi, std::min(top, w + kAfterWord));
    if (call.self >= lo && call.self < top) hi = std::max(hi, std::min(top, call.self + kAfterWord));
    hi = std::min(hi, lo + kStackCopySize);
    for (const TwinBytes& b : call.placed)
        if (b.at < kStackCopy + kStackCopySize && b.at + b.bytes.size() > kStackCopy) return;
    std::vector<std::uint8_t> bytes(hi - lo, 0);
    for (u32 i = 0; i < hi - lo; ++i) {
        const platform::PcRaceMemory::Region* r = m.find(lo + i, 1);
        if (r != nullptr) bytes[i] = m.u8(lo + i);
    }
    auto moved = [lo, hi](u32 w) { return w >= lo && w < hi ? kStackCopy + (w - lo) : w; };
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        u32 w = 0;
        for (int k = 0; k < 4; ++k) w |= u32{bytes[i + static_cast<std::size_t>(k)]} << (8 * k);
        w = moved(w);
        for (int k = 0; k < 4; ++k) bytes[i + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(w >> (8 * k));
    }
    for (u32& w : call.args) w = moved(w);
    call.self = moved(call.self);
    call.placed.push_back(TwinBytes::raw(kStackCopy, std::move(bytes)));
}

std::string where_kept() {
    std::string where;
    if (const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info())
        where = std::string(t->test_suite_name()) + "." + t->name();
    else if (const char* flow = std::getenv("VLR_TWIN_FLOW"); flow != nullptr && *flow != 0)
        // The program itself, run by a test that names its flow.
        where = flow;
    else
        where = "the program";
    const char* tr = std::getenv("VLR_NET_TR");
    where += tr != nullptr && *tr != 0 ? std::string(", VLR_NET_TR=") + tr : ", native rows";
    return where;
}

void on_call(lan::State& s, const platform::PcRaceCall& call) {
    const test::twins::Pair* pair = test::twins::find_pair(call.address);
    if (pair == nullptr) return;
    const bool translated_caller = call.caller != 0 || call.answer != nullptr;
    u32 self = 0;
    std::vector<u32> words;
    if (!register_words(call, translated_caller, self, words)) return;
    Recorder& r = recorder();
    std::lock_guard<std::mutex> hold(r.lock);
    const auto saved = r.started.find(&s);
    if (saved == r.started.end()) return;
    const std::uint64_t number = ++r.calls[call.address];
    const bool later = number == kLater[0] || number == kLater[1];
    std::set<std::vector<u32>>& kept = r.kept[call.address];
    std::vector<u32> key = words;
    key.push_back(self);
    if (!later && (kept.size() >= kMostPerPair || !kept.insert(key).second)) return;
    RecordedTwinCall out;
    out.routine = call.address;
    out.self = self;
    out.args = words;
    for (const platform::PcRaceMemory::Region& region : s.memory.regions()) {
        if (!region.writable || region.length == 0 || a_stack(region)) continue;
        const std::uint8_t* before = nullptr;
        for (const Saved& w : saved->second)
            if (w.base == region.base && w.bytes.size() == region.length) before = w.bytes.data();
        changed_runs(s.memory, region, before, out.placed);
    }
    relocate_stack_words(s.memory, out);
    out.where = where_kept();
    const std::string family(test::twins::family_name(pair->family));
    const std::filesystem::path dir = std::filesystem::path(r.folder) / family;
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    char name[64];
    std::snprintf(name, sizeof name, "%06X-%d-%d.twin", call.address, static_cast<int>(getpid()), r.written++);
    const std::vector<std::uint8_t> bytes = recorded_twin_bytes(out);
    if (std::FILE* f = std::fopen((dir / name).c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

const lan::CallRecorder kRecorder{&on_started, &on_call};

const bool installed = [] {
    const char* folder = std::getenv("VLR_TWIN_RECORD");
    if (folder == nullptr || *folder == 0) return false;
    install_twin_recorder(folder);
    return true;
}();

}  // namespace

void install_twin_recorder(const std::string& folder) {
    Recorder& r = recorder();
    {
        std::lock_guard<std::mutex> hold(r.lock);
        r.folder = folder;
        r.started.clear();
        r.kept.clear();
        r.calls.clear();
    }
    lan::call_recorder = &kRecorder;
}

void uninstall_twin_recorder() {
    lan::call_recorder = nullptr;
    Recorder& r = recorder();
    std::lock_guard<std::mutex> hold(r.lock);
    r.started.clear();
    r.kept.clear();
    r.calls.clear();
}
}  // namespace velora::test_support
