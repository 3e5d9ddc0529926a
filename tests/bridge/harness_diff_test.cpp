// The differential run harness: a translated routine against a native rewrite
// of it, planted differences, replay of per-call effects, and its reporting.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "bridge/diff_harness.h"
#include "bridge/translation_kit.h"

namespace {

using namespace velora::platform;
using vlrx86::Cpu;
using vlrx86::u32;
using vlrx86::kit::Ctx;

struct HarnessSet {
    static const TranslatedFunction* table();
};
static_assert(std::is_empty_v<HarnessSet>);

// 0x404000 (object in ecx): object+8 = object+0 + object+4; then tells the
// service 0x450000 the sum and stores its answer at object+12. Removes nothing.
void sum_body(Ctx<HarnessSet>& k, u32 self) {
    const u32 s = k.r32(self) + k.r32(self + 4);
    k.w32(self + 8, s);
    k.w32(self + 12, k.external(0x450000, s));
}
void H_404000(Cpu& c) { vlrx86::kit::method<HarnessSet, 0x404000, 0>(c, sum_body); }
// 0x404010: hands the service 0x450010 a pointer to a word on its own guest
// stack holding object+0 doubled, and stores what the service left there.
void pointer_body(Ctx<HarnessSet>& k, u32 self) {
    vlrx86::kit::Locals local(k.c, 4);
    k.w32(local.base, 2 * k.r32(self));
    k.external(0x450010, local.base);
    k.w32(self + 8, k.r32(local.base));
}
void H_404010(Cpu& c) { vlrx86::kit::method<HarnessSet, 0x404010, 0>(c, pointer_body); }

const TranslatedFunction kTable[] = {{0x404000, H_404000}, {0x404010, H_404010}, {0, nullptr}};
const TranslatedFunction* HarnessSet::table() { return kTable; }
TEST(HarnessSetTable, IsTheHarnessTable) { EXPECT_EQ(HarnessSet::table(), kTable); }

constexpr u32 kObject = 0x30000;

// The native rewrite, in the other order of writes.
void native_sum(PcRaceContext& c) {
    PcRaceCall call;
    call.address = 0x450000;
    call.count = 1;
    const u32 s = c.memory.u32(kObject) + c.memory.u32(kObject + 4);
    call.args[0] = s;
    const u32 answer = c.service(call);
    c.memory.put32(kObject + 12, answer);
    c.memory.put32(kObject + 8, s);
}

struct Harness : ::testing::Test {
    PcRaceMemory memory;
    std::array<std::uint8_t, 256> arena{};
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 4};
    std::vector<std::uint8_t> object = std::vector<std::uint8_t>(64);
    std::vector<PcRaceCall> calls;
    PcRaceContext context{memory, stack, [this](const PcRaceCall& c) -> u32 {
                              calls.push_back(c);
                              return c.args[0] * 3;
                          },
                          nullptr};
    TranslatedModule module;
    void SetUp() override {
        module.functions = kTable;
        memory.map(kObject, object.data(), object.size());
        memory.put32(kObject, 20);
        memory.put32(kObject + 4, 22);
    }
    RaceDiffImplementation translated() {
        return [this](PcRaceContext& c) { translated_call(c.memory, c.service, module, 0x404000, kObject, {}); };
    }
    std::size_t diff(const char* name, const RaceDiffImplementation& candidate, const RaceDiffOptions& o = {}) {
        return race_diff_run(context, name, translated(), candidate, o);
    }
};

TEST_F(Harness, TranslatedRoutineAndItsNativeRewriteAgree) {
    for (std::uint8_t per_call : {0, 1}) {
        RaceDiffOptions o;
        o.per_call_effects = per_call;
        testing::internal::CaptureStderr();
        EXPECT_EQ(diff("sum", native_sum, o), 0u);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        // The state before the runs is back.
        EXPECT_EQ(memory.u32(kObject + 8), 0u);
        EXPECT_EQ(memory.u32(kObject + 12), 0u);
    }
    // Without per-call effects both runs reached the service.
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(Harness, PlantedDifferencesAreReported) {
    const auto planted = [](PcRaceContext& c) {
        native_sum(c);
        c.memory.put8(kObject + 9, 0x7E);
    };
    testing::internal::CaptureStderr();
    EXPECT_EQ(diff("planted", planted), 1u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[diff planted] run 1: byte 00030009: reference 00 candidate 7E (before 00)\n");

    const auto other_call = [](PcRaceContext& c) {
        PcRaceCall call;
        call.address = 0x450000;
        call.count = 1;
        call.args[0] = 41;
        c.memory.put32(kObject + 12, c.service(call));
        c.memory.put32(kObject + 8, 42);
    };
    testing::internal::CaptureStderr();
    EXPECT_EQ(diff("args", other_call), 2u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[diff args] run 1: byte 0003000C: reference 7E candidate 7B (before 00)\n"
              "[diff args] run 1: call 0: reference 00450000(ecx 00030000, 0000002A FFFFFFF0 00000000) = 0000007E, "
              "candidate 00450000(ecx 00000000, 00000029 00000000 00000000) = 0000007B\n");
}

TEST_F(Harness, ErrorsAndMissingCallsAreReported) {
    const auto throws = [](PcRaceContext& c) { c.memory.u32(0x99999999); };
    testing::internal::CaptureStderr();
    EXPECT_GE(diff("error", throws), 2u);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[diff error] run 1: error: reference \"\" candidate \"race area: PC address 0x99999999 (+4) "
                       "is not mapped\"\n"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("call 0: reference only: 00450000"), std::string::npos) << err;
}

TEST_F(Harness, SkippableCalleeIsReplayedFromTheReference) {
    RaceDiffOptions o;
    o.per_call_effects = 1;
    o.skippable = {0x450000};
    o.leave_result = 1;
    // The candidate leaves the call out; the reference's answer reached guest
    // memory only through the routine's own store, so the candidate stores it.
    const auto skips = [](PcRaceContext& c) {
        c.memory.put32(kObject + 8, 42);
        c.memory.put32(kObject + 12, 126);
    };
    EXPECT_EQ(diff("skip", skips, o), 0u);
    EXPECT_EQ(memory.u32(kObject + 12), 126u);
    // A call the reference made that is not skippable is reported.
    o.skippable.clear();
    testing::internal::CaptureStderr();
    EXPECT_EQ(diff("noskip", skips, o), 1u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[diff noskip] run 1: call 0: reference 00450000 not made by the candidate\n");
}

TEST_F(Harness, ReplayAppliesTheReferenceCallsEffects) {
    // A service that writes guest memory; with per-call effects the candidate
    // gets the recorded effect instead of a second real call.
    context.service = [this](const PcRaceCall& c) -> u32 {
        calls.push_back(c);
        memory.put32(kObject + 16, c.args[0] + 1);
        return c.args[0] * 3;
    };
    RaceDiffOptions o;
    o.per_call_effects = 1;
    EXPECT_EQ(diff("effects", native_sum, o), 0u);
    EXPECT_EQ(calls.size(), 1u);
    // A candidate calling another routine stops with the replay error.
    const auto wrong = [](PcRaceContext& c) {
        PcRaceCall call;
        call.address = 0x460000;
        c.service(call);
    };
    testing::internal::CaptureStderr();
    EXPECT_GE(diff("replay", wrong, o), 1u);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "call 0: candidate 00460000 where the reference has 00450000"),
              std::string::npos);
}

TEST_F(Harness, OnlyFourLinesPrintedButAllCounted) {
    const auto many = [](PcRaceContext& c) {
        native_sum(c);
        c.memory.put8(kObject + 8, 1);
    };
    std::vector<std::uint8_t> more(64);
    memory.map(0x31000, more.data(), more.size());
    std::vector<std::uint8_t> more2(64);
    memory.map(0x32000, more2.data(), more2.size());
    const auto scattered = [&](PcRaceContext& c) {
        many(c);
        c.memory.put8(0x31000, 1);
        c.memory.put8(0x32000, 1);
        PcRaceCall call;
        call.address = 0x470000;
        c.service(call);
        c.service(call);
    };
    testing::internal::CaptureStderr();
    EXPECT_EQ(diff("many", scattered), 5u);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 4);
}

TEST_F(Harness, ServiceStatesAreComparedAndRestored) {
    struct Counter {
        int hits;
        float last;
    } counter{0, 0};
    RaceDiffOptions o;
    o.service_states = {RaceDiffServiceState::of(counter)};
    int restored = 0;
    o.restore = [&] { ++restored; };
    const auto bump = [&](PcRaceContext& c) {
        native_sum(c);
        counter.hits += 1;
    };
    testing::internal::CaptureStderr();
    EXPECT_EQ(diff("state", bump, o), 1u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[diff state] run 1: service state 0 differs\n");
    EXPECT_EQ(counter.hits, 0);
    // Once between the runs, once after them.
    EXPECT_EQ(restored, 2);
    o.leave_result = 1;
    testing::internal::CaptureStderr();
    race_diff_run(context, "state", translated(), bump, o);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(counter.hits, 1);
    EXPECT_EQ(memory.u32(kObject + 8), 42u);
    EXPECT_EQ(restored, 3);
}

TEST_F(Harness, MatrixStackIsComparedAndRestored) {
    const auto pushes = [](PcRaceContext& c) {
        native_sum(c);
        c.matrices.offset = 64;
        c.matrices.depth = 1;
    };
    testing::internal::CaptureStderr();
    EXPECT_EQ(diff("matrix", pushes), 1u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[diff matrix] run 1: matrix stack differs\n");
    EXPECT_EQ(stack.offset, 0);
    EXPECT_EQ(stack.depth, 0);
}

TEST_F(Harness, IndependentAndCandidateFirstModes) {
    RaceDiffOptions o;
    o.base_service = [](const PcRaceCall& c) { return c.args[0] * 3; };
    for (int mode = 0; mode < 2; ++mode) {
        o.independent = mode == 0;
        o.candidate_first = mode == 1;
        EXPECT_EQ(diff(mode ? "first" : "independent", native_sum, o), 0u) << mode;
        const auto planted = [](PcRaceContext& c) {
            native_sum(c);
            c.memory.put8(kObject + 8, 0);
        };
        testing::internal::CaptureStderr();
        EXPECT_EQ(diff(mode ? "first" : "independent", planted, o), 1u) << mode;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(mode ? "byte 00030008: reference 2A candidate 00"
                                : "byte 00030008: reference 2A candidate 00 (before 00)"),
                  std::string::npos)
            << err;
    }
    // Independent runs use only the base service; candidate-first runs its
    // reference through the context's own service (twice here).
    EXPECT_EQ(calls.size(), 2u);
}

// The runs' calls are compared with their answers: the same call that the
// service answers differently in the two runs is reported with both.
TEST_F(Harness, TheSameCallAnsweredDifferentlyIsReported) {
    u32 answers = 0;
    PcRaceContext counting{memory, stack, [&answers](const PcRaceCall&) { return 0x1000u + ++answers; }, nullptr};
    testing::internal::CaptureStderr();
    EXPECT_EQ(race_diff_run(counting, "answers", translated(), native_sum, {}), 2u);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("byte 0003000C: reference 01 candidate 02"), std::string::npos) << err;
    EXPECT_NE(err.find(") = 00001001, candidate 00450000("), std::string::npos) << err;
    EXPECT_NE(err.find(") = 00001002\n"), std::string::npos) << err;
}

// A candidate call that names its ecx must name the reference's; one that
// leaves ecx 0 is not compared on it.
TEST_F(Harness, ACandidatesEcxIsComparedOnlyWhenItNamesOne) {
    for (const u32 ecx : {0u, kObject, kObject + 4}) {
        SCOPED_TRACE(ecx);
        const auto with_ecx = [ecx](PcRaceContext& c) {
            PcRaceCall call;
            call.address = 0x450000;
            call.count = 1;
            call.ecx = ecx;
            const u32 s = c.memory.u32(kObject) + c.memory.u32(kObject + 4);
            call.args[0] = s;
            c.memory.put32(kObject + 12, c.service(call));
            c.memory.put32(kObject + 8, s);
        };
        testing::internal::CaptureStderr();
        const std::size_t found = diff("ecx", with_ecx);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(found, ecx == kObject + 4 ? 1u : 0u) << err;
        if (ecx == kObject + 4) { EXPECT_NE(err.find("candidate 00450000(ecx 00030004,"), std::string::npos) << err; }
    }
}

TEST_F(Harness, VerboseListsBothRunsCalls) {
    setenv("VLR_DIFF_VERBOSE", "1", 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(diff("loud", native_sum), 0u);
    const std::string printed = testing::internal::GetCapturedStderr();
    unsetenv("VLR_DIFF_VERBOSE");  // the cases after this one run quiet
    EXPECT_EQ(printed,
              "[diff loud] reference (error \"\"): 450000(2A,FFFFFFF0)\n"
              "[diff loud] candidate (error \"\"): 450000(2A,0)\n");
}

TEST_F(Harness, EveryThousandthRunPrintsASummary) {
    testing::internal::CaptureStderr();
    for (int i = 0; i < 1000; ++i) diff("summary", native_sum);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[diff summary] 1000 runs, 0 with differences\n");
}

TEST_F(Harness, CapturedArgumentsCompareTheBytesTheyPointAt) {
    // The service adds one to the word it is handed.
    context.service = [this](const PcRaceCall& c) -> u32 {
        calls.push_back(c);
        memory.put32(c.args[0], memory.u32(c.args[0]) + 1);
        return 0;
    };
    // The native rewrite keeps its word in the object instead of on a stack.
    const auto native = [](PcRaceContext& c) {
        c.memory.put32(kObject + 16, 2 * c.memory.u32(kObject));
        PcRaceCall call;
        call.address = 0x450010;
        call.count = 1;
        call.args[0] = kObject + 16;
        c.service(call);
        c.memory.put32(kObject + 8, c.memory.u32(kObject + 16));
        c.memory.put32(kObject + 16, 0);
    };
    const RaceDiffImplementation reference = [this](PcRaceContext& c) {
        translated_call(c.memory, c.service, module, 0x404010, kObject, {});
    };
    RaceDiffOptions o;
    testing::internal::CaptureStderr();
    EXPECT_EQ(race_diff_run(context, "nocapture", reference, native, o), 1u);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("call 0: reference 00450010"), std::string::npos);
    o.captures = {{0x450010, 0, 4, 0}};
    for (std::uint8_t per_call : {0, 1}) {
        o.per_call_effects = per_call;
        testing::internal::CaptureStderr();
        EXPECT_EQ(race_diff_run(context, "capture", reference, native, o), 0u) << int(per_call);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
    // A candidate that hands over different bytes is caught through the capture.
    const auto wrong = [&](PcRaceContext& c) {
        c.memory.put32(kObject + 16, 7);
        PcRaceCall call;
        call.address = 0x450010;
        call.count = 1;
        call.args[0] = kObject + 16;
        c.service(call);
        c.memory.put32(kObject + 8, 41);
        c.memory.put32(kObject + 16, 0);
    };
    o.per_call_effects = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(race_diff_run(context, "capture", reference, wrong, o), 1u);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("call 0: reference 00450010"), std::string::npos);
    // Replayed, the callee's answer (41) is written back for the candidate, so
    // its memory ends as the reference's: only the bytes it handed over differ.
    o.per_call_effects = 1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(race_diff_run(context, "capture", reference, wrong, o), 1u);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("call 0 00450010: reference (ecx"), std::string::npos);
    // A capture outside the map holds no bytes: run for real the two calls
    // agree; replayed, nothing is written back, so the candidate stores the
    // word it handed over (40) where the reference stores 41.
    o.captures = {{0x450010, 0x100000, 4, 0}};
    for (std::uint8_t per_call : {0, 1}) {
        o.per_call_effects = per_call;
        testing::internal::CaptureStderr();
        EXPECT_EQ(race_diff_run(context, "outside", reference, native, o), per_call) << int(per_call);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, per_call ? "[diff outside] run 2: byte 00030008: reference 29 candidate 28 (before 00)\n" : "");
    }
}

// Without an arena only the stack's offset and depth are compared and put
// back; in either mode.
TEST_F(Harness, WithoutAMatrixArenaOnlyOffsetAndDepthAreCompared) {
    velora::driving::PcMatrixStack bare{nullptr, 0, 0, 0, 4};
    PcRaceContext c{memory, bare, context.service, nullptr};
    const auto pushes = [](PcRaceContext& k) {
        native_sum(k);
        k.matrices.depth = 1;
    };
    for (std::uint8_t per_call : {0, 1}) {
        SCOPED_TRACE(int(per_call));
        RaceDiffOptions o;
        o.per_call_effects = per_call;
        EXPECT_EQ(race_diff_run(c, "bare", translated(), native_sum, o), 0u);
        testing::internal::CaptureStderr();
        EXPECT_EQ(race_diff_run(c, "bare", translated(), pushes, o), 1u);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "[diff bare] run " + std::to_string(2 + 2 * per_call) + ": matrix stack differs\n");
        EXPECT_EQ(bare.depth, 0);
    }
}

// The arena is compared up to 64 bytes past the higher of the two offsets,
// the matrices a run could reach; the depth alone differing is a
// difference too. The arena is put back after the runs.
TEST_F(Harness, MatrixArenaBytesUpToTheCurrentMatrixAndTheDepthAreCompared) {
    struct Row {
        std::int64_t offset;
        std::int32_t depth;
        int byte;  // arena byte the candidate writes, -1 for none
        std::size_t found;
    };
    const Row rows[] = {
        {0, 1, -1, 1}, {0, 0, 63, 1}, {0, 0, 64, 0}, {64, 1, 127, 1}, {64, 1, 128, 0}, {0, 0, -1, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.offset << " " << r.depth << " " << r.byte);
        const auto candidate = [&r](PcRaceContext& k) {
            native_sum(k);
            k.matrices.offset = r.offset;
            k.matrices.depth = r.depth;
            if (r.byte >= 0) k.matrices.arena[r.byte] = 0xB7;
        };
        // The reference moves the stack as far, so that only the byte or
        // the depth can tell them apart.
        const RaceDiffImplementation reference = [this, &r](PcRaceContext& k) {
            translated()(k);
            k.matrices.offset = r.offset;
            k.matrices.depth = r.depth == 1 && r.byte < 0 ? 0 : r.depth;
        };
        testing::internal::CaptureStderr();
        EXPECT_EQ(race_diff_run(context, "arena", reference, candidate, {}), r.found);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find("matrix stack differs") != std::string::npos, r.found == 1) << err;
        EXPECT_EQ(std::count(arena.begin(), arena.end(), 0), 256);
        EXPECT_EQ(stack.offset, 0);
        EXPECT_EQ(stack.depth, 0);
    }
}

// A callee that pushes a matrix, replayed: the candidate gets the arena
// bytes and the stack position the reference's call left, so it agrees.
TEST_F(Harness, ReplayPutsTheArenaBytesACallLeft) {
    context.service = [this](const PcRaceCall& c) -> u32 {
        calls.push_back(c);
        arena[70] = 0x5D;
        stack.offset = 64;
        stack.depth = 1;
        return c.args[0] * 3;
    };
    RaceDiffOptions o;
    o.per_call_effects = 1;
    o.leave_result = 1;
    EXPECT_EQ(diff("pushed", native_sum, o), 0u);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(arena[70], 0x5D);
    EXPECT_EQ(stack.offset, 64);
    EXPECT_EQ(stack.depth, 1);
}

// A native routine making the calls named, in order; each leaves object+8
// as the translated sum does, so that only the calls differ.
RaceDiffImplementation calling(std::vector<u32> callees) {
    return [callees](PcRaceContext& c) {
        for (const u32 callee : callees) {
            PcRaceCall call;
            call.address = callee;
            call.count = 1;
            call.args[0] = callee & 0xFF;
            c.service(call);
        }
        c.memory.put32(kObject + 8, 42);
    };
}

// Replayed, a skippable call the candidate leaves out before the one it
// makes has its effect applied; one it makes past the reference's last
// stops the candidate.
TEST_F(Harness, ReplayMatchesCallsAcrossSkippableOnes) {
    context.service = [this](const PcRaceCall& c) -> u32 {
        calls.push_back(c);
        if (c.address == 0x450020) memory.put32(kObject + 20, 0x0BADF00D);
        return 0;
    };
    struct Row {
        std::vector<u32> reference, candidate, skippable;
        std::size_t found;
        const char* message;
    };
    const Row rows[] = {
        {{0x450020, 0x450000}, {0x450000}, {0x450020}, 0, ""},
        // A skippable call the candidate does make answers it.
        {{0x450020, 0x450000}, {0x450020, 0x450000}, {0x450020}, 0, ""},
        // The candidate stops at its first call, so the reference's two
        // are not made and object+8 is left unwritten: four differences.
        {{0x450020, 0x450000}, {0x450000}, {}, 4, "call 0: candidate 00450000 where the reference has 00450020"},
        // It stops at its second: object+8 is left unwritten.
        {{0x450000}, {0x450000, 0x450000}, {}, 2, "call 1: candidate 00450000 where the reference has 00000000"},
        {{0x450000}, {0x450000, 0x450020}, {0x450020}, 2,
         "call 1: candidate 00450020 where the reference has 00000000"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.message);
        RaceDiffOptions o;
        o.per_call_effects = 1;
        o.skippable = r.skippable;
        testing::internal::CaptureStderr();
        EXPECT_EQ(race_diff_run(context, "replayed", calling(r.reference), calling(r.candidate), o), r.found);
        const std::string err = testing::internal::GetCapturedStderr();
        if (r.found == 0) {
            EXPECT_EQ(err, "");
        } else {
            EXPECT_EQ(err.find(std::string("[diff replayed] run ")), 0u) << err;
            EXPECT_NE(err.find(r.message), std::string::npos) << err;
        }
        EXPECT_EQ(memory.u32(kObject + 20), 0u);
    }
}

// A mapping dropped during a run holds nothing the runs can be compared
// on: its bytes are neither compared, replayed nor put back.
TEST_F(Harness, AMappingARunDropsIsComparedNoFurther) {
    std::vector<std::uint8_t> extra(32, 0x2D);
    memory.map(0x31000, extra.data(), extra.size());
    const auto drops = [](PcRaceContext& c) {
        native_sum(c);
        c.memory.put8(0x31004, 0x55);
        c.memory.truncate(1);
    };
    EXPECT_EQ(diff("dropped", drops), 0u);
    EXPECT_EQ(memory.count(), 1u);
    EXPECT_EQ(extra[4], 0x55);
    EXPECT_EQ(memory.u32(kObject + 8), 0u);

    // Replayed: the first call writes the mapping, the second puts the byte
    // back and drops it; the candidate's replay writes nothing to it.
    std::fill(extra.begin(), extra.end(), std::uint8_t{0x2D});
    memory.map(0x31000, extra.data(), extra.size());
    context.service = [this](const PcRaceCall& c) -> u32 {
        calls.push_back(c);
        if (c.address == 0x450000) memory.put8(0x31004, 0x66);
        if (c.address == 0x450004) {
            memory.put8(0x31004, 0x2D);
            memory.truncate(1);
        }
        return 0;
    };
    RaceDiffOptions o;
    o.per_call_effects = 1;
    const RaceDiffImplementation both = calling({0x450000, 0x450004});
    calls.clear();
    testing::internal::CaptureStderr();
    EXPECT_EQ(race_diff_run(context, "dropped", both, both, o), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(extra[4], 0x2D);
}

// Candidate first: the candidate's calls are matched against the
// reference's in order, skipping the reference's skippable ones.
TEST_F(Harness, CandidateFirstMatchesCallsAcrossSkippableOnes) {
    struct Row {
        std::vector<u32> reference, candidate, skippable;
        std::vector<std::string> lines;
    };
    const Row rows[] = {
        {{0x450000, 0x450004}, {0x450000, 0x450004}, {}, {}},
        {{0x450020, 0x450000}, {0x450000}, {0x450020}, {}},
        {{0x450020, 0x450000}, {0x450020, 0x450000}, {0x450020}, {}},
        {{0x450000, 0x450020}, {0x450000}, {0x450020}, {}},
        {{0x450020, 0x450000},
         {0x450000},
         {},
         {"call 0: reference 00450020(00000020 00000000 00000000), candidate 00450000(00000000 00000000 00000000)",
          "reference call 00450000 not made by the candidate"}},
        {{0x450000}, {0x450000, 0x450004}, {}, {"candidate call 00450004 not made by the reference"}},
        {{0x450000, 0x450020}, {0x450000}, {}, {"reference call 00450020 not made by the candidate"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.reference.size() << " " << r.candidate.size() << " " << r.skippable.size());
        RaceDiffOptions o;
        o.candidate_first = 1;
        o.skippable = r.skippable;
        testing::internal::CaptureStderr();
        EXPECT_EQ(race_diff_run(context, "first", calling(r.reference), calling(r.candidate), o), r.lines.size());
        std::string expected;
        for (const std::string& line : r.lines) expected += "[diff first] run " + std::string("N") + ": " + line + "\n";
        std::string err = testing::internal::GetCapturedStderr();
        // The run count grows from row to row; it is not what the row is about.
        for (std::size_t at = 0; (at = err.find(" run ", at)) != std::string::npos;) {
            const std::size_t colon = err.find(':', at);
            err.replace(at + 5, colon - at - 5, "N");
            at += 5;
        }
        EXPECT_EQ(err, expected);
    }
}

// Captures: only the callee a capture names has its argument swapped for
// the bytes it points at; a capture naming no argument of the twelve, or
// another callee, leaves the pointer compared; bytes outside the map are
// captured as none (and, replayed, written back as none).
TEST_F(Harness, CapturesApplyOnlyToTheCalleeAndArgumentTheyName) {
    context.service = [this](const PcRaceCall& c) -> u32 {
        calls.push_back(c);
        memory.put32(c.args[0], memory.u32(c.args[0]) + 1);
        return 0;
    };
    const auto handing = [](u32 at, u32 second, u32 word) {
        return [=](PcRaceContext& c) {
            c.memory.put32(at, word);
            PcRaceCall call;
            call.address = 0x450010;
            call.count = 2;
            call.args[0] = at;
            call.args[1] = second;
            c.service(call);
            c.memory.put32(kObject + 8, c.memory.u32(at));
            c.memory.put32(at, 0);
        };
    };
    const RaceDiffImplementation reference = handing(kObject + 16, 7, 40);
    struct Row {
        std::vector<RaceDiffCapture> captures;
        u32 second, word;
        std::size_t found;
    };
    const RaceDiffCapture here{0x450010, 0, 4, 0};
    const Row rows[] = {
        {{here}, 7, 40, 0},
        {{here}, 8, 40, 1},                             // the second argument is still compared
        {{here}, 7, 39, 2},                             // bytes handed over differ, and so does the sum
        {{{0x450014, 0, 4, 0}}, 7, 40, 1},              // another callee's capture
        {{{0x450010, 0, 4, 12}}, 7, 40, 1},             // no such argument
        {{{0x450014, 0, 4, 0}, here}, 7, 40, 0},        // the second capture is the callee's
        {{{0x450010, 0, 0, 0}}, 7, 40, 0},              // no bytes: the argument is left out
        {{{0x450010, 0x100000, 4, 0}}, 7, 40, 0},       // outside the map: nothing captured
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.captures.size() << " " << r.second << " " << r.word << " "
                                        << r.captures.back().callee << " " << r.captures.back().argument << " "
                                        << r.captures.back().length);
        RaceDiffOptions o;
        o.captures = r.captures;
        testing::internal::CaptureStderr();
        EXPECT_EQ(race_diff_run(context, "captures", reference, handing(kObject + 20, r.second, r.word), o), r.found);
        testing::internal::GetCapturedStderr();
    }
    // The same bytes handed over, different bytes left by the callee (it
    // counts its calls): the capture's after-bytes tell the calls apart.
    context.service = [this](const PcRaceCall& c) -> u32 {
        calls.push_back(c);
        memory.put32(c.args[0], memory.u32(c.args[0]) + static_cast<u32>(calls.size() % 2));
        return 0;
    };
    calls.clear();
    RaceDiffOptions o;
    o.captures = {here};
    testing::internal::CaptureStderr();
    EXPECT_EQ(race_diff_run(context, "captures", reference, handing(kObject + 20, 7, 40), o), 2u);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("call 0: reference 00450010(ecx 00000000, 00030010 00000007 00000000) = 00000000, candidate "
                       "00450010(ecx 00000000, 00030014 00000007 00000000) = 00000000"),
              std::string::npos)
        << err;
}

TEST(HarnessSegments, NewestMappingOwnsEachByteAndOnlyWritableBytesCount) {
    PcRaceMemory m;
    std::vector<std::uint8_t> a(0x100), b(0x20);
    static const std::uint8_t ro[0x10] = {};
    m.map(0x1000, a.data(), a.size());
    m.map(0x1040, b.data(), b.size());
    m.map_const(0x10F8, ro, sizeof ro);
    const auto segs = diff_segments(m);
    std::vector<std::pair<std::uint32_t, std::uint64_t>> got;
    for (const auto& s : segs) got.push_back({s.start, s.length});
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::pair<std::uint32_t, std::uint64_t>>{{0x1000, 0x40}, {0x1040, 0x20}, {0x1060, 0x98}}));
    std::vector<DiffRun::Delta> d;
    const std::uint8_t x[6] = {1, 2, 3, 4, 5, 6}, y[6] = {1, 9, 9, 4, 5, 7};
    diff_deltas(d, 3, x, y, 6);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].offset, 1u);
    EXPECT_EQ(d[0].bytes, (std::vector<std::uint8_t>{9, 9}));
    EXPECT_EQ(d[1].offset, 5u);
    EXPECT_EQ(d[1].segment, 3u);
}

}  // namespace
