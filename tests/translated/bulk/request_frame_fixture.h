// The fixture of the request manager's frame routines: the manager with its
// heap, the player car and the game words the frame reads, the image's
// constants of the timer, the wave and the grading, the race event objects'
// vtables, and a recording stand-in for every routine that the frame step,
// the display, the main step and the dispatcher call (answering 0 unless a
// test gives an answer): outside the set, and the frame services the set
// holds, which frame_services_test.cpp runs instead.
#pragma once

#include <bit>
#include <cstdint>
#include <map>
#include <vector>

#include "race_event_fixture.h"
#include "request_manager_fixture.h"

namespace velora::test {

namespace rf {
// Game words and image constants.
inline constexpr std::uint32_t kRaceState = 0x78026C, kPlayerFlags = 0x79FB50, kPlayerCarWord = 0x799D18;
inline constexpr std::uint32_t kTimerScale = 0x62812C, kWaveStep = 0x5B0320, kMeanFactor = 0x5B0068;
// The three bonus addresses follow from the threshold table, so one image32 call in SetUp fills
// them all. Thirteen words from 0x6ADDAC (seven thresholds and six zeros) take 0x34 bytes and end
// at 0x6ADDE0, the cap. The four level bonuses start one word later and the area bonuses 0x10
// bytes after those. Adding or dropping a word in that call shifts every value behind it.
inline constexpr std::uint32_t kThresholds = 0x6ADDAC, kScoreCap = 0x6ADDE0, kLevelBonus = 0x6ADDE4,
                               kAreaBonus = 0x6ADDF4, kAreaPointer = 0x7D3188;
// Test memory for the records, 0x10000 bytes apart, so the blocks SetUp makes here (0x2000 bytes
// at most) can't overlap.
inline constexpr std::uint32_t kCar = 0x00900000, kKindRecords = 0x00910000, kEvents = 0x00920000,
                               kArea = 0x00930000;
// A full address, unlike the offsets below: 0x800A64 less 0x7604 gives the manager's base,
// 0x7F9460. It is read directly and must not have the manager's address added again.
inline constexpr std::uint32_t kEndState = 0x800A64;  // manager + 0x7604

// Manager fields of the frame.
inline constexpr std::uint32_t kApproachDone = 0x8C, kStageCourses = 0x100, kStageToken = 0x13C, kCourseId = 0x140,
                               kClosingStage = 0x148, kRestartRun = 0x150, kDrawNextCourse = 0x154,
                               kNextCourseDrawn = 0x158, kNextCourse = 0x15C, kBonusPoints = 0x160,
                               kStageIndex = 0x16C, kLastStage = 0x170, kPrevious = 0x17C, kNow = 0x180,
                               kDelta = 0x184, kEventHold = 0x188, kWavePhase = 0x18C, kWaveValue = 0x190,
                               kBandTrack = 0x39FC, kBandRanges = 0x3A00, kBandCount = 0x3A04,
                               kBandRebuild = 0x3A08, kRecords = 0x3A14, kTotal = 0x57FC, kShownTotal = 0x5800,
                               kRollTicks = 0x5804, kRankAwardPoints = 0x580C, kLevel = 0x5810,
                               kStatsActive = 0x5814, kUiResources = 0x6188, kLamps = 0x75A0, kBannerPhase = 0x759C,
                               kPopupPhase = 0x75EC, kPresentState = 0x75F8, kClosingAwardDone = 0x7600,
                               kFixedLevelMode = 0x68, kRatedStage = 0x7610, kBannerFrames = 0x762C,
                               kActivePlacements = 0x7630, kTrafficReleased = 0x7650, kPlayerCar = 0x7660,
                               kStepResult = 0x7664, kSpeedSamples = 0x7678, kSpeedSum = 0x767C,
                               kAverageSpeed = 0x7680, kProgress = 0x7690, kPreviousProgress = 0x7694;

// Callees outside the set.
inline constexpr std::uint32_t kTimer = 0x4AF500, kSine = 0x449360, kVoicePump = 0x45BCD0,
                               kNextCourseDraw = 0x500150, kMarkerProjection = 0x4FAEB0, kIncidentStep = 0x4FB390,
                               kGaugeStep = 0x4FFEC0, kTotalStep = 0x4FF5A0, kTotalRoll = 0x4FEE30,
                               kBannerFrameStep = 0x4FE3C0, kEventIcon = 0x4FD1D0, kPresentation = 0x4FD720,
                               kCardTimer = 0x4FDF60, kClosing = 0x4FEA00, kBannerTimeout = 0x4FE310,
                               kResourceTick = 0x4FC7B0, kBandPass = 0x505E90, kBandRangesDraw = 0x5064E0,
                               kRoadMarker = 0x505CA0, kLanguage = 0x4493C0, kRaceSound = 0x424940,
                               kProgressOf = 0x4A6CF0, kSpeedSampling = 0x4FAFA0, kLevelComputation = 0x4FF210,
                               kRankAward = 0x5000E0, kStatsStart = 0x4FF680, kStatsCollect = 0x4FF6B0,
                               kStatsEnd = 0x4FFAA0, kRaceOver = 0x450240, kRaceFlag1 = 0x450130,
                               kSetGameTime = 0x44FE30, kCourseRankAward = 0x500070, kMiles = 0x4EF4F0,
                               kBannerPrepare = 0x4FC9A0, kAnnounce = 0x521420, kTrafficRelease = 0x4FB020,
                               kPlacementClear = 0x4FBB80, kPlacementInstall = 0x4FBFC0, kBannerStep = 0x4FCD40,
                               kPopupStep = 0x4FE760, kPlacementPass = 0x4FC0B0, kHeldSpeed = 0x4FC240,
                               kGaugeOnSprites = 0x4FD690, kEndAction = 0x4EF870, kBook = 0x4FFC40,
                               kUiReset = 0x465250, kLampPlace = 0x4FD4E0, kGradeDisplay = 0x4FC830,
                               kVoiceGrade = 0x5217E0, kReact = 0x521890, kPlacementMarks = 0x521270,
                               kHeldRelease = 0x4FC310;

// A routine to stand in for and the bytes of stack arguments it removes on return: 4 for one
// 32-bit argument, 8 for two. A wrong count would leave the caller's stack pointer off after the
// call.
struct Callee {
    std::uint32_t address, pops;
};
// The routines that answer in eax alone. kTimer, kSine and kProgressOf are left out because they
// also answer on the floating-point stack, so SetUp gives each its own handler.
inline const std::vector<Callee>& callees() {
    static const std::vector<Callee> all = {
        {kVoicePump, 0},        {kNextCourseDraw, 0},  {kMarkerProjection, 0}, {kIncidentStep, 4},
        {kGaugeStep, 4},        {kTotalStep, 0},       {kTotalRoll, 0},        {kBannerFrameStep, 0},
        {kEventIcon, 0},        {kPresentation, 0},    {kCardTimer, 0},        {kClosing, 0},
        {kBannerTimeout, 0},    {kResourceTick, 0},    {kBandPass, 8},         {kBandRangesDraw, 12},
        {kRoadMarker, 0},       {kLanguage, 0},        {kRaceSound, 0},        {kSpeedSampling, 0},
        {kLevelComputation, 0}, {kRankAward, 4},       {kStatsStart, 0},       {kStatsCollect, 0},
        {kStatsEnd, 0},         {kRaceOver, 0},        {kRaceFlag1, 0},        {kSetGameTime, 0},
        {kCourseRankAward, 4},  {kMiles, 0},           {kBannerPrepare, 4},    {kAnnounce, 4},
        {kTrafficRelease, 0},   {kPlacementClear, 0},  {kPlacementInstall, 8}, {kBannerStep, 0},
        {kPopupStep, 0},        {kPlacementPass, 0},   {kHeldSpeed, 0},        {kGaugeOnSprites, 4},
        {kEndAction, 0},        {kBook, 4},            {kUiReset, 0},          {kLampPlace, 8},
        {kGradeDisplay, 4},     {kVoiceGrade, 8},      {kReact, 4},            {kPlacementMarks, 0},
        {kHeldRelease, 0},
    };
    return all;
}

// The kind-record words the dispatcher reads.
inline constexpr std::uint32_t kKrKind = 0x00, kKrVariant = 0x04, kKrPlacementList = 0x5C,
                               kKrPlacementRelative = 0x60, kKrClearAtStart = 0x68, kKrClearAtEnd = 0x6C;
// Course event record words.
inline constexpr std::uint32_t kCeStart = 0x00, kCeEnd = 0x02, kCePrevious = 0x04, kCeState = 0x08,
                               kCeGrade = 0x24, kCeMeasure = 0x28, kCeMeasureBase = 0x2C, kCeBaseScore = 0x30,
                               kCeBonusScore = 0x34, kCeCap1 = 0x40, kCeCap2 = 0x44, kCeCap3 = 0x48,
                               kCeKindRecord = 0x58, kCeStartSample = 0x5C, kCeEndSample = 0x60,
                               kCeMeanSample = 0x64, kCeSampleSum = 0x68, kCeElapsed = 0x6C, kCeSampleCount = 0x70;
}  // namespace rf

class RequestFrameTest : public RequestManagerTest {
protected:
    // Keyed by the routine's address and looked up at each call, so a test may change an entry
    // between runs, and one entry serves every call of that routine. Only the routines in
    // callees() consult it: an entry for the timer, the sine, the progress or a kind's update or
    // draw has no effect.
    std::map<std::uint32_t, std::uint32_t> answers;  // eax of a stand-in, 0 when absent
    double timer = 1000.0, sine = 0.125, progress = 3.5;
    // Copied into the image by SetUp, so assigning to these in a test body changes nothing the
    // guest reads; write the image word instead. 0.25 is exact as a float but 0.001 is not, so
    // expected results should be worked out from scale itself and not from the double 0.001.
    float scale = 0.001f, wave_step = 0.25f;

    void SetUp() override {
        RequestManagerTest::SetUp();
        using namespace rf;
        // The first four blocks surround the fixed game words: the race state, the player flags,
        // the player car word and the area pointer, in that order.
        f.block(0x780200, 0x100);
        f.block(0x79FB00, 0x100);
        f.block(0x799D00, 0x100);
        f.block(0x7D3100, 0x100);
        f.block(kCar, 0x2000);
        f.block(kKindRecords, 0x1000);
        f.block(kEvents, 0x1000);
        f.block(kArea, 0x100);
        f.image32(kTimerScale, {f32(scale)});
        f.image32(kWaveStep, {f32(wave_step)});
        f.image32(kMeanFactor, {f32(2.0f)});
        // Thresholds 0, 10, .., 60; the base score cap 1000; level bonuses
        // 100, 200, 300, 400; area bonuses 1, 2, 4, 8, 16.
        f.image32(kThresholds, {f32(0), f32(10), f32(20), f32(30), f32(40), f32(50), f32(60), 0, 0, 0, 0, 0, 0,
                                1000, 100, 200, 300, 400, 1, 2, 4, 8, 16});
        revt::place_vtables(f);
        for (const Callee& c : callees())
            f.stand_in(c.address, c.pops, [this](TranslatedFixture&, const PcRaceCall& call) {
                // find, unlike operator[], adds no entry for a routine without an answer.
                const auto it = answers.find(call.address);
                return it == answers.end() ? 0u : it->second;
            });
        f.stand_in(kTimer, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            // The result goes to st0, where x87 code takes a floating-point return value; eax is
            // handed back as the caller had it.
            platform::pc_answer_st0(c, timer);
            return c.eax;
        });
        f.stand_in(kSine, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            platform::pc_answer_st0(c, sine);
            return c.eax;
        });
        f.stand_in(kProgressOf, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            platform::pc_answer_st0(c, progress);
            // The progress is answered twice, in st0 and as float bits in eax: 3.5 gives
            // 0x40600000.
            return std::bit_cast<std::uint32_t>(static_cast<float>(progress));
        });
        for (const revt::Kind& k : revt::kKinds) {
            f.stand_in(k.update, 0);
            f.stand_in(revt::draw_of(k.kind), 0);
        }
        f.put8(kPlayerFlags, 2);
        // The game word holds a pointer, so the guest reaches the block that car_at writes through
        // it.
        f.put32(kPlayerCarWord, kCar);
    }

    // A kind record of the given kind and variant.
    std::uint32_t kind_record(std::uint32_t i, std::uint32_t kind, std::uint32_t variant = 0) {
        // Records are 0x80 bytes apart in a 0x1000-byte block, so i runs from 0 to 31. Only the
        // kind and the variant are written; the placement and clear words keep what the record
        // held before.
        const std::uint32_t kr = rf::kKindRecords + 0x80 * i;
        f.put32(kr + rf::kKrKind, kind);
        f.put32(kr + rf::kKrVariant, variant);
        return kr;
    }
    // A course event record over [start, end] with its kind record.
    std::uint32_t event(std::uint32_t i, std::int16_t start, std::int16_t end, std::uint32_t kr, std::uint32_t state = 0) {
        const std::uint32_t r = rf::kEvents + 0x80 * i;
        // Start and end are signed 16-bit halves of one word, so -1 is stored as 0xFFFF. The link
        // to the previous event, the grade, the scores and the samples are left for the test to
        // set.
        f.memory.put16(r + rf::kCeStart, static_cast<std::uint16_t>(start));
        f.memory.put16(r + rf::kCeEnd, static_cast<std::uint16_t>(end));
        f.put32(r + rf::kCeState, state);
        f.put32(r + rf::kCeKindRecord, kr);
        return r;
    }
    // A list holding the items, as the restart and the script step make it.
    std::uint32_t list_of(const std::vector<std::uint32_t>& items, std::uint32_t owns = 0) {
        const std::uint32_t l = new_list(owns);
        // The translated routine links each item in, so the nodes are the guest's own; with no
        // items the list stays as new_list made it. Event records lie in a fixed block and not on
        // the heap, which is why owns defaults to 0.
        for (const std::uint32_t item : items) f.run(0x4820B0, l, {item});
        return l;
    }
    // A race event object of a kind on the heap.
    std::uint32_t object(std::uint32_t kind) {
        // Sixteen bytes hold the vtable, owner and kind words and one word left unwritten. The
        // kinds' real objects are larger (kind 24 has a word at +0x10), so this one suits code
        // that dispatches on it, not a kind's own routines. Kinds count from 1; 0 would index
        // outside the table.
        const std::uint32_t o = heap.alloc(16);
        f.put32(o, revt::kKinds[kind - 1].vtable);
        f.put32(o + 4, rm::kManager);
        f.put32(o + 8, kind);
        return o;
    }
    void car_at(std::int16_t point, std::uint32_t course_position = 0) {
        f.memory.put16(rf::kCar + 0x64, static_cast<std::uint16_t>(point));
        // Written on every call, so car_at(5) after car_at(3, 200) also puts the course position
        // back to 0.
        f.put32(rf::kCar + 0x5C, course_position);
    }
    // The logged calls reduced to their addresses, in log order and with repeats kept, for tests
    // that check the sequence but not the arguments.
    std::vector<std::uint32_t> addresses() const {
        std::vector<std::uint32_t> out;
        for (const PcRaceCall& c : f.calls) out.push_back(c.address);
        return out;
    }
};

}  // namespace velora::test
