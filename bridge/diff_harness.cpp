/*
 * Runs a reference and a candidate implementation from the same starting memory and reports on
 * stderr where their bytes, calls, errors or matrix stacks part. race_diff_run saves the writable
 * memory once, picks one of three modes and rolls the state back between the two runs. In the
 * default mode diff_record puts a logging hook in place of the context's service; with per-call
 * effects the candidate's calls are then answered from the reference's log, including the bytes
 * each call changed. The run counters are static and unlocked, and last from one call to the next.
 */
#include "bridge/diff_harness.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>

namespace velora::platform {

namespace {

using u8 = std::uint8_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
// Marks a delta as belonging to the matrix arena. It is the largest u64, so it cannot be mistaken
// for an index into the segments.
constexpr u64 kArenaSegment = ~u64{0};

// Declared apart from its definition to carry the attribute, which lets the compiler check the
// arguments against the format string.
std::string format(const char* f, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* f, ...) {
    // Text beyond 511 characters is cut off by vsnprintf, which still ends it with a zero.
    char text[512];
    va_list ap;
    va_start(ap, f);
    std::vsnprintf(text, sizeof text, f, ap);
    va_end(ap);
    return text;
}

// with_differences counts runs that had at least one difference, not the differences themselves.
struct Counts {
    unsigned long long runs = 0, with_differences = 0;
};
// Mode 0 is independent, 1 candidate first, 2 the default, so one name used in two modes is
// counted separately. std::map keeps references to its entries valid when other names are added;
// race_diff_run holds such a reference throughout a run, so the tables must not be cleared
// meanwhile.
std::map<std::string, Counts>& table(int mode) {
    static std::map<std::string, Counts> tables[3];
    return tables[mode];
}

// The draw helpers can be null. The count is then 0 before and after, and draw_truncate leaves the
// list alone.
std::size_t draw_count(const std::vector<PcVehicleDrawCall>* draws) {
    if (draws == nullptr || pc_vehicle_draw_count == nullptr) return 0;
    return pc_vehicle_draw_count(*draws);
}
void draw_truncate(std::vector<PcVehicleDrawCall>* draws, std::size_t n) {
    if (draws != nullptr && pc_vehicle_draw_truncate != nullptr) pc_vehicle_draw_truncate(*draws, n);
}

struct MatrixSnapshot {
    std::vector<u8> arena;
    std::int64_t offset = 0;
    std::int32_t depth = 0;
};
MatrixSnapshot snapshot(const driving::PcMatrixStack& s) {
    MatrixSnapshot m;
    if (s.arena) m.arena.assign(s.arena, s.arena + s.size);
    m.offset = s.offset;
    m.depth = s.depth;
    return m;
}
void restore(driving::PcMatrixStack& s, const MatrixSnapshot& m) {
    // The bytes go back only when the arena still has the size it had at the snapshot; offset and
    // depth are put back regardless.
    if (s.arena && m.arena.size() == s.size) std::copy(m.arena.begin(), m.arena.end(), s.arena);
    s.offset = m.offset;
    s.depth = m.depth;
}

// A run may remove or replace a mapping, after which the segment's host pointer must not be used.
// A segment whose exact region is no longer listed is switched off, and nothing here switches it
// on again.
void revalidate(std::vector<DiffSaved>& segments, const PcRaceMemory& memory) {
    for (DiffSaved& s : segments) {
        if (!s.active) continue;
        const auto& r = memory.regions();
        s.active = std::find(r.begin(), r.end(), s.mapping) != r.end();
    }
}

// Gives one entry per segment, empty for inactive ones, so that indices keep matching. Users
// compare the size with the segment's length before reading.
std::vector<std::vector<u8>> current_bytes(const std::vector<DiffSaved>& segments) {
    std::vector<std::vector<u8>> out;
    for (const DiffSaved& s : segments)
        out.push_back(s.active ? std::vector<u8>(s.host, s.host + s.length) : std::vector<u8>());
    return out;
}
void put_saved(std::vector<DiffSaved>& segments) {
    for (DiffSaved& s : segments)
        if (s.active) std::copy(s.saved.begin(), s.saved.end(), s.host);
}

bool skippable(const RaceDiffOptions& o, u32 callee) {
    return std::find(o.skippable.begin(), o.skippable.end(), callee) != o.skippable.end();
}

// The captured range of a call, or nothing when the callee has no capture.
const RaceDiffCapture* capture_of(const RaceDiffOptions& o, u32 callee) {
    // args holds twelve words, so a capture naming a later argument is ignored. The first capture
    // listed for a callee is the one used.
    for (const RaceDiffCapture& c : o.captures)
        if (c.callee == callee && c.argument < 12) return &c;
    return nullptr;
}
std::vector<u8> read_capture(const PcRaceMemory& memory, const RaceDiffOptions& o, const PcRaceCall& call) {
    const RaceDiffCapture* c = capture_of(o, call.address);
    if (c == nullptr || c->length == 0) return {};
    const u32 a = call.args[c->argument] + c->offset;
    // Looks the range up first, so a pointer to unmapped memory gives an empty capture. Two calls
    // whose ranges were both unreadable therefore agree on this point.
    if (memory.find(a, c->length) == nullptr) return {};
    const u8* p = memory.at(a, c->length, false);
    return std::vector<u8>(p, p + c->length);
}

// Copies all twelve words whatever the count; same_call later uses the count to decide how many of
// them matter.
DiffRun::Call make_call(const PcRaceCall& call) {
    DiffRun::Call k;
    k.callee = call.address;
    k.ecx = call.ecx;
    k.count = call.count;
    std::copy(call.args, call.args + 12, k.args);
    return k;
}

// Reproduces what a recorded call did to memory without making it. Deltas for segments no longer
// active are passed over.
void apply(PcRaceContext& ctx, std::vector<DiffSaved>& segments, const DiffRun::Call& k) {
    for (const DiffRun::Delta& d : k.deltas) {
        if (d.segment == kArenaSegment) {
            if (ctx.matrices.arena && d.offset + d.bytes.size() <= ctx.matrices.size)
                std::copy(d.bytes.begin(), d.bytes.end(), ctx.matrices.arena + d.offset);
        } else if (d.segment < segments.size() && segments[d.segment].active) {
            std::copy(d.bytes.begin(), d.bytes.end(), segments[d.segment].host + d.offset);
        }
    }
    // These are absolute values, not differences: after a replayed call the stack stands where the
    // reference's stood, whatever the candidate had done to it before.
    ctx.matrices.offset = static_cast<std::int64_t>(k.matrix_offset);
    ctx.matrices.depth = static_cast<std::int32_t>(k.matrix_depth);
}

// Turns an exception into text, so that a failing run can be compared like any other result.
std::string run_error(const RaceDiffImplementation& f, PcRaceContext& c) {
    try {
        f(c);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
    return {};
}

// A null reference means recording: calls go through to ctx.service. Otherwise the calls are
// answered from the reference's log, with ref_pos marking the next entry not yet used.
DiffRun diff_record(PcRaceContext& ctx, const RaceDiffImplementation& implementation, const RaceDiffOptions& o,
                    std::vector<DiffSaved>& segments, const DiffRun* reference) {
    DiffRun run;
    std::size_t ref_pos = 0;
    PcCallService hook;
    if (reference == nullptr) {
        hook = [&](const PcRaceCall& call) -> u32 {
            DiffRun::Call k = make_call(call);
            // Must be read before the service runs, since the callee may overwrite the same bytes.
            k.captured_before = read_capture(ctx.memory, o, call);
            std::vector<std::vector<u8>> before;
            MatrixSnapshot arena;
            // Copies all active segments and the arena for each call, so the cost grows with
            // writable memory times the number of calls.
            if (o.per_call_effects) {
                before = current_bytes(segments);
                arena = snapshot(ctx.matrices);
            }
            u32 result = 0;
            // An exception is held back here so that the call can still be logged with its
            // effects; it is raised again once the entry is in the list.
            try {
                result = ctx.service(call);
            } catch (const std::exception& e) {
                k.error = e.what();
            } catch (...) {
                k.error = "unknown exception";
            }
            if (o.per_call_effects) {
                // The service may have changed the mappings, so this has to come before the host
                // pointers are read.
                revalidate(segments, ctx.memory);
                for (std::size_t i = 0; i < segments.size(); ++i)
                    if (segments[i].active && before[i].size() == segments[i].length)
                        diff_deltas(k.deltas, i, before[i].data(), segments[i].host, segments[i].length);
                if (ctx.matrices.arena && arena.arena.size() == ctx.matrices.size)
                    diff_deltas(k.deltas, kArenaSegment, arena.arena.data(), ctx.matrices.arena, ctx.matrices.size);
            }
            k.matrix_offset = static_cast<u64>(ctx.matrices.offset);
            k.matrix_depth = static_cast<u32>(ctx.matrices.depth);
            k.result = result;
            k.captured_after = read_capture(ctx.memory, o, call);
            run.calls.push_back(k);
            if (!run.calls.back().error.empty()) throw std::runtime_error(run.calls.back().error);
            return result;
        };
    } else {
        hook = [&](const PcRaceCall& call) -> u32 {
            const auto& ref = reference->calls;
            // Passes over reference calls the candidate may omit, but still applies their effects.
            // If the reference made A, S, B with S skippable and the candidate makes A, B, then at
            // B the effects of S are applied first, and replayed ends up as 0, 2.
            while (ref_pos < ref.size() && ref[ref_pos].callee != call.address && skippable(o, ref[ref_pos].callee))
                apply(ctx, segments, ref[ref_pos++]);
            if (ref_pos < ref.size() && ref[ref_pos].callee == call.address) {
                DiffRun::Call k = make_call(call);
                // Taken before apply, so it holds what the candidate itself handed over.
                k.captured_before = read_capture(ctx.memory, o, call);
                run.replayed.push_back(ref_pos);
                const DiffRun::Call& r = ref[ref_pos++];
                apply(ctx, segments, r);
                // The candidate's buffer may lie at another address than the reference's, where
                // the deltas write. The callee's output is therefore also copied to the address
                // the candidate passed.
                if (const RaceDiffCapture* c = capture_of(o, call.address); c && !r.captured_after.empty()) {
                    const u32 a = call.args[c->argument] + c->offset;
                    if (ctx.memory.find(a, r.captured_after.size()) != nullptr)
                        std::copy(r.captured_after.begin(), r.captured_after.end(),
                                  ctx.memory.at(a, r.captured_after.size(), true));
                }
                k.result = r.result;
                k.error = r.error;
                k.captured_after = read_capture(ctx.memory, o, call);
                run.calls.push_back(k);
                // The implementation sees the same failure, at the same call, as in the recorded
                // run.
                if (!r.error.empty()) throw std::runtime_error(r.error);
                return r.result;
            }
            // There is no recorded answer to give, so the candidate is stopped by an exception. A
            // reference whose log is used up is shown as 00000000.
            run.messages.push_back(format("call %zu: candidate %08X where the reference has %08X", run.calls.size(),
                                          call.address, ref_pos < ref.size() ? ref[ref_pos].callee : 0u));
            throw std::runtime_error("diff replay: call sequence differs");
        };
    }
    PcRaceContext c{ctx.memory, ctx.matrices, hook, ctx.draws};
    run.error = run_error(implementation, c);
    // Runs also after a candidate that stopped early. What is left of the log is applied if
    // skippable and reported otherwise.
    if (reference != nullptr) {
        const auto& ref = reference->calls;
        for (; ref_pos < ref.size(); ++ref_pos) {
            if (skippable(o, ref[ref_pos].callee))
                apply(ctx, segments, ref[ref_pos]);
            else
                run.messages.push_back(
                    format("call %zu: reference %08X not made by the candidate", ref_pos, ref[ref_pos].callee));
        }
    }
    return run;
}

// The arguments of a call that are compared (those named by a capture are not).
bool same_call(const DiffRun::Call& r, const DiffRun::Call& c, const RaceDiffOptions& o, bool use_captures) {
    if (r.callee != c.callee) return false;
    // A candidate ecx of 0 is accepted against any reference value; any other value must match.
    if (c.ecx != 0 && r.ecx != c.ecx) return false;
    const RaceDiffCapture* cap = use_captures ? capture_of(o, r.callee) : nullptr;
    // Translated code always passes twelve stack words; native code passes
    // what it means: the words both calls carry are compared.
    const u32 n = std::min<u32>(12, std::min(r.count, c.count));
    // With counts of 12 and 2, just the first two words are compared.
    for (u32 i = 0; i < n; ++i) {
        if (cap && cap->argument == i) continue;
        if (r.args[i] != c.args[i]) return false;
    }
    // Both sides of the call: what the callee was handed and what it left.
    // In a replay the candidate's after-bytes are the reference's by
    // construction, so only the bytes handed over can tell them apart.
    if (cap && (r.captured_before != c.captured_before || r.captured_after != c.captured_after)) return false;
    return true;
}

// Prints the first four differences of a run and goes on counting the rest; the count becomes
// race_diff_run's answer.
struct Report {
    const char* name;
    unsigned long long run;
    std::size_t count = 0;
    void line(const std::string& text) {
        if (count < 4) std::fprintf(stderr, "[diff %s] run %llu: %s\n", name, run, text.c_str());
        ++count;
    }
};

// The star marks a call that changed bytes. Deltas are filled only while recording with per-call
// effects, so a replayed candidate shows no stars.
void verbose(const char* name, const char* who, const DiffRun& run) {
    std::fprintf(stderr, "[diff %s] %s (error \"%s\"):", name, who, run.error.c_str());
    for (const DiffRun::Call& k : run.calls)
        std::fprintf(stderr, " %X(%X,%X)%s", k.callee, k.args[0], k.args[1], k.deltas.empty() ? "" : "*");
    std::fprintf(stderr, "\n");
}

void compare_errors(Report& rep, const DiffRun& r, const DiffRun& c) {
    if (r.error != c.error)
        rep.line("error: reference \"" + r.error + "\" candidate \"" + c.error + "\"");
}

// A pair of calls whose callee or compared arguments differ.
std::string call_mismatch(std::size_t i, const DiffRun::Call& a, const DiffRun::Call& b) {
    // Shows three arguments although more are compared. Two entries that look alike can differ in
    // a later word or in their captured bytes.
    return format("call %zu: reference %08X(%08X %08X %08X), candidate %08X(%08X %08X %08X)", i, a.callee, a.args[0],
                  a.args[1], a.args[2], b.callee, b.args[0], b.args[1], b.args[2]);
}

// The calls of two runs paired by position. With `results` the answers are
// compared too, and a differing pair is shown with its ecx and answers.
void compare_calls_in_order(Report& rep, const DiffRun& r, const DiffRun& c, const RaceDiffOptions& o, bool results) {
    // Goes to the end of the longer list, so surplus calls on either side are reported. Pairing is
    // by position alone: one inserted call also shifts all the pairs after it.
    const std::size_t n = std::max(r.calls.size(), c.calls.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (i >= c.calls.size()) {
            rep.line(format("call %zu: reference only: %08X", i, r.calls[i].callee));
            continue;
        }
        if (i >= r.calls.size()) {
            rep.line(format("call %zu: candidate only: %08X", i, c.calls[i].callee));
            continue;
        }
        const auto& a = r.calls[i];
        const auto& b = c.calls[i];
        if (!results) {
            if (!same_call(a, b, o, true)) rep.line(call_mismatch(i, a, b));
        } else if (!same_call(a, b, o, true) || a.result != b.result) {
            rep.line(format("call %zu: reference %08X(ecx %08X, %08X %08X %08X) = %08X, candidate "
                            "%08X(ecx %08X, %08X %08X %08X) = %08X",
                            i, a.callee, a.ecx, a.args[0], a.args[1], a.args[2], a.result, b.callee, b.ecx, b.args[0],
                            b.args[1], b.args[2], b.result));
        }
    }
}

void compare_segments(Report& rep, const std::vector<DiffSaved>& segments, const std::vector<std::vector<u8>>& ref,
                      const std::vector<std::vector<u8>>& cand) {
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const DiffSaved& s = segments[i];
        // Segments that were unmapped in either run have no bytes to compare.
        if (!s.active || ref[i].size() != s.length || cand[i].size() != s.length) continue;
        for (u64 b = 0; b < s.length; ++b)
            if (ref[i][b] != cand[i][b]) {
                // Reports the first differing byte of a segment and moves on to the next, with the
                // value from before both runs for orientation.
                rep.line(format("byte %08X: reference %02X candidate %02X (before %02X)", static_cast<u32>(s.start + b),
                                ref[i][b], cand[i][b], s.saved[b]));
                break;
            }
    }
}

}  // namespace

// Collects each unbroken run of changed bytes with its new values. Before 1 2 3 4 and after 1 9 8
// 4 give one delta at offset 1 holding 9 8. A byte rewritten with its old value leaves no trace.
void diff_deltas(std::vector<DiffRun::Delta>& deltas, u64 segment, const u8* before, const u8* after, u64 length) {
    u64 i = 0;
    while (i < length) {
        if (before[i] == after[i]) {
            ++i;
            continue;
        }
        const u64 start = i;
        while (i < length && before[i] != after[i]) ++i;
        deltas.push_back({segment, start, std::vector<u8>(after + start, after + i)});
    }
}

std::vector<DiffSaved> diff_segments(const PcRaceMemory& memory) {
    std::vector<DiffSaved> out;
    std::vector<std::pair<u64, u64>> covered;  // by newer mappings, sorted, disjoint
    const auto& regions = memory.regions();
    // Goes from the newest mapping to the oldest, so each address is attributed to the newest
    // region that covers it. An old region [0, 100) under a newer [40, 60) is saved as [0, 40) and
    // [60, 100).
    for (std::size_t n = regions.size(); n-- > 0;) {
        const PcRaceMemory::Region& r = regions[n];
        if (r.length == 0) continue;
        // Computed in 64 bits, because a region ending at the top of the 32-bit address space
        // would wrap to 0.
        const u64 lo = r.base, hi = u64{r.base} + r.length;
        // The parts of [lo, hi) that no newer mapping covers.
        u64 pos = lo;
        std::vector<std::pair<u64, u64>> free_parts;
        // pos is the first address not yet settled. With [40, 60) covered and a region [0, 100),
        // the loop records [0, 40) and moves pos to 60; the tail [60, 100) is added after the
        // loop.
        for (const auto& [a, b] : covered) {
            if (b <= pos) continue;
            if (a >= hi) break;
            if (a > pos) free_parts.push_back({pos, std::min(a, hi)});
            pos = std::max(pos, b);
            if (pos >= hi) break;
        }
        if (pos < hi) free_parts.push_back({pos, hi});
        if (r.writable)
            for (const auto& [a, b] : free_parts) {
                DiffSaved s;
                s.start = static_cast<u32>(a);
                // The part may begin inside the region, so the host pointer moves by the same
                // distance.
                s.host = r.host + (a - lo);
                s.length = b - a;
                s.saved.assign(s.host, s.host + s.length);
                // Kept whole, because revalidate looks for an equal region in the current list.
                s.mapping = r;
                out.push_back(std::move(s));
            }
        // Done for read-only regions too: they are not saved, but they still hide older writable
        // ones beneath them.
        covered.push_back({lo, hi});
        std::sort(covered.begin(), covered.end());
        // Joins overlapping and touching intervals, keeping the sorted, disjoint order on which
        // the sweep above depends.
        std::vector<std::pair<u64, u64>> merged;
        for (const auto& iv : covered) {
            if (!merged.empty() && iv.first <= merged.back().second)
                merged.back().second = std::max(merged.back().second, iv.second);
            else
                merged.push_back(iv);
        }
        covered.swap(merged);
    }
    return out;
}

void race_diff_reset_for_tests() {
    for (int mode = 0; mode < 3; ++mode) table(mode).clear();
}

std::size_t race_diff_run(PcRaceContext& ctx, const char* name, const RaceDiffImplementation& reference,
                          const RaceDiffImplementation& candidate, const RaceDiffOptions& o) {
    // independent takes precedence when both flags are set.
    const int mode = o.independent ? 0 : o.candidate_first ? 1 : 2;
    Counts& counts = table(mode)[name];
    ++counts.runs;
    Report rep{name, counts.runs};
    // Has to precede both runs: the saved bytes are the common starting point and the source of
    // each rollback.
    std::vector<DiffSaved> segments = diff_segments(ctx.memory);
    const bool loud = std::getenv("VLR_DIFF_VERBOSE") != nullptr;

    if (o.independent || o.candidate_first) {
        // The simple modes: calls go to the base service (or answer 0) and are recorded.
        auto simple = [&](const RaceDiffImplementation& f, DiffRun& run) {
            // Neither ctx.service nor the per-call images are used here, so the logged calls carry
            // no deltas.
            PcCallService hook = [&](const PcRaceCall& call) -> u32 {
                DiffRun::Call k = make_call(call);
                k.captured_before = read_capture(ctx.memory, o, call);
                k.result = o.base_service ? o.base_service(call) : 0;
                k.captured_after = read_capture(ctx.memory, o, call);
                run.calls.push_back(k);
                return k.result;
            };
            PcRaceContext c{ctx.memory, ctx.matrices, hook, ctx.draws};
            run.error = run_error(f, c);
        };
        const MatrixSnapshot matrices = snapshot(ctx.matrices);
        if (o.independent) {
            DiffRun r, c;
            simple(reference, r);
            const auto ref_bytes = current_bytes(segments);
            // Without this rollback the candidate would start from the reference's results.
            put_saved(segments);
            restore(ctx.matrices, matrices);
            simple(candidate, c);
            const auto cand_bytes = current_bytes(segments);
            compare_errors(rep, r, c);
            compare_segments(rep, segments, ref_bytes, cand_bytes);
            // Answers are left out of this comparison; callees, arguments and captured bytes still
            // count.
            compare_calls_in_order(rep, r, c, o, false);
            if (loud) {
                verbose(name, "reference", r);
                verbose(name, "candidate", c);
            }
            // This mode leaves neither run's effects on the segments or the matrix stack, whatever
            // leave_result says.
            put_saved(segments);
            restore(ctx.matrices, matrices);
        } else {
            DiffRun c;
            simple(candidate, c);
            // The candidate's writes are noted as address and value, because the rollback that
            // follows wipes them from memory. The reference then runs last, and its results are
            // the ones that stay.
            std::vector<std::pair<u32, u8>> changed;
            for (const DiffSaved& s : segments)
                for (u64 b = 0; b < s.length; ++b)
                    if (s.host[b] != s.saved[b]) changed.push_back({static_cast<u32>(s.start + b), s.host[b]});
            put_saved(segments);
            restore(ctx.matrices, matrices);
            // Carries over the skippable list but not the captures of o, so the reference's log
            // holds no captured bytes.
            RaceDiffOptions ro;
            ro.skippable = o.skippable;
            ro.leave_result = 1;
            DiffRun r = diff_record(ctx, reference, ro, segments, nullptr);
            compare_errors(rep, r, c);
            std::size_t ri = 0;
            for (std::size_t ci = 0; ci < c.calls.size(); ++ci) {
                // Skippable reference calls are passed over until the callees agree. If the
                // reference's next call is a different one that may not be skipped, the two are
                // paired anyway and reported as a mismatch.
                while (ri < r.calls.size() && r.calls[ri].callee != c.calls[ci].callee && skippable(o, r.calls[ri].callee))
                    ++ri;
                if (ri >= r.calls.size()) {
                    rep.line(format("candidate call %08X not made by the reference", c.calls[ci].callee));
                    continue;
                }
                // Captures are turned off because the reference was recorded without them; the
                // pointer arguments themselves are compared instead.
                if (!same_call(r.calls[ri], c.calls[ci], o, false))
                    rep.line(call_mismatch(ci, r.calls[ri], c.calls[ci]));
                ++ri;
            }
            for (; ri < r.calls.size(); ++ri)
                if (!skippable(o, r.calls[ri].callee))
                    rep.line(format("reference call %08X not made by the candidate", r.calls[ri].callee));
            // Checks the bytes the candidate changed against what the reference has left there,
            // and stops at the first difference. An address no longer mapped counts as 0.
            for (const auto& [address, value] : changed) {
                const u8 now = ctx.memory.find(address, 1) ? ctx.memory.u8(address) : 0;
                if (now != value) {
                    rep.line(format("byte %08X: reference %02X candidate %02X", address, now, value));
                    break;
                }
            }
            if (loud) {
                verbose(name, "reference", r);
                verbose(name, "candidate", c);
            }
        }
    } else {
        // Default mode.
        const MatrixSnapshot matrices = snapshot(ctx.matrices);
        const std::size_t draws = draw_count(ctx.draws);
        std::vector<std::vector<u8>> states;
        for (const RaceDiffServiceState& s : o.service_states) states.push_back(s.save());

        DiffRun r = diff_record(ctx, reference, o, segments, nullptr);
        // Mappings may have changed during the run, so this comes before the bytes are read and
        // before put_saved writes through the host pointers.
        revalidate(segments, ctx.memory);
        const auto ref_bytes = current_bytes(segments);
        const MatrixSnapshot ref_matrices = snapshot(ctx.matrices);
        const std::size_t ref_draws = draw_count(ctx.draws);
        std::vector<std::vector<u8>> ref_states;
        for (const RaceDiffServiceState& s : o.service_states) ref_states.push_back(s.save());

        put_saved(segments);
        restore(ctx.matrices, matrices);
        draw_truncate(ctx.draws, draws);
        // In a replay the candidate's calls do not reach the service, so the service states stay
        // as the reference left them. Without replay the candidate calls the service itself and
        // needs it back at the start.
        if (!o.per_call_effects) {
            for (std::size_t i = 0; i < states.size(); ++i) o.service_states[i].restore(states[i]);
            if (o.restore) o.restore();
        }

        DiffRun c = diff_record(ctx, candidate, o, segments, o.per_call_effects ? &r : nullptr);
        revalidate(segments, ctx.memory);
        for (const std::string& m : c.messages) rep.line(m);
        // A call that does not fit the log stops the candidate with an error of its own, which
        // would only repeat the message already reported.
        if (c.messages.empty()) compare_errors(rep, r, c);
        compare_segments(rep, segments, ref_bytes, current_bytes(segments));
        // Compares the arena up to the higher of the two offsets plus one 64-byte matrix, limited
        // to its size; leftovers above that are ignored. Offsets of 64 and 128 give 192 bytes. The
        // floor of 0 keeps a negative sum from becoming a huge unsigned span.
        const u64 span = std::min<u64>(ctx.matrices.size, static_cast<u64>(std::max<std::int64_t>(
                                                              0, std::max(ref_matrices.offset, ctx.matrices.offset) + 64)));
        const bool arena_same = ctx.matrices.arena == nullptr ||
                                std::equal(ref_matrices.arena.begin(), ref_matrices.arena.begin() + span, ctx.matrices.arena);
        if (ref_matrices.offset != ctx.matrices.offset || ref_matrices.depth != ctx.matrices.depth || !arena_same)
            rep.line("matrix stack differs");
        // Draws made inside the service during the reference run are not repeated in a replay, so
        // the counts are compared only when both runs made real calls.
        if (!o.per_call_effects && ref_draws != draw_count(ctx.draws))
            rep.line(format("draws: reference %zu candidate %zu", ref_draws, draw_count(ctx.draws)));
        for (std::size_t i = 0; i < o.service_states.size(); ++i)
            if (o.service_states[i].save() != ref_states[i]) rep.line(format("service state %zu differs", i));
        if (o.per_call_effects) {
            for (std::size_t i = 0; i < c.calls.size(); ++i) {
                const auto& b = c.calls[i];
                // Each candidate call was answered by one reference call of the same callee.
                if (i >= c.replayed.size()) continue;
                // The index comes from replayed, because skipped reference calls make the
                // positions in the two logs drift apart.
                const auto it = r.calls.begin() + static_cast<std::ptrdiff_t>(c.replayed[i]);
                if (!same_call(*it, b, o, true))
                    rep.line(format("call %zu %08X: reference (ecx %08X, %08X %08X %08X), candidate (ecx %08X, %08X %08X %08X)",
                                    i, b.callee, it->ecx, it->args[0], it->args[1], it->args[2], b.ecx, b.args[0],
                                    b.args[1], b.args[2]));
            }
        } else {
            compare_calls_in_order(rep, r, c, o, true);
        }
        if (loud) {
            verbose(name, "reference", r);
            verbose(name, "candidate", c);
        }
        // With leave_result set, the candidate's state stays in place, since it ran last.
        if (!o.leave_result) {
            put_saved(segments);
            restore(ctx.matrices, matrices);
            draw_truncate(ctx.draws, draws);
            for (std::size_t i = 0; i < states.size(); ++i) o.service_states[i].restore(states[i]);
            if (o.restore) o.restore();
        }
    }
    if (rep.count != 0) ++counts.with_differences;
    // Prints a running total at every thousandth run of this name in this mode.
    if (counts.runs % 1000 == 0)
        std::fprintf(stderr, "[diff %s] %llu runs, %llu with differences\n", name, counts.runs, counts.with_differences);
    return rep.count;
}

}  // namespace velora::platform
