// The fixture of the bulk set's request manager routines: the record at
// 0x7F9460, a guest heap whose C runtime entries (operator new and delete,
// malloc, free, sprintf) answer as the runtime does, the thread block the
// exception frames link into, and the game image's tables the manager reads.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bridge/guest_heap.h"
#include "bridge/guest_string.h"
#include "bridge/translated_crt.h"
#include "race_setup_fixture.h"

namespace velora::test {

namespace rm {
inline constexpr std::uint32_t kManager = 0x7F9460, kManagerBytes = 0x7700;
inline constexpr std::uint32_t kHeap = 0x0D000000, kHeapBytes = 0x100000;
inline constexpr std::uint32_t kTib = 0x0EFB8000, kEndOfChain = 0xFFFFFFFF;
inline constexpr std::uint32_t kNew = 0x5802CF, kDelete = 0x580C38, kMalloc = 0x580253, kFree = 0x5801A7,
                               kSprintf = 0x5802DD, kRand = 0x580F40;
// The image's page of request tables (writable: the restart byte is
// cleared), and the start of the script name table before it.
inline constexpr std::uint32_t kPage = 0x64F000, kScriptNames = 0x64EF38, kCourseDataNames = 0x64F040,
                               kCategoryNames = 0x64F080, kResourceIds = 0x64F090, kBankSlots = 0x64F0C8,
                               kRestartByte = 0x64F0CE;
// Image strings the tables point at.
inline constexpr std::uint32_t kStrings = 0x5A5000;

// Record fields.
inline constexpr std::uint32_t kModeWord = 0x60, kCourseIndex = 0x64, kCategoryEnabled = 0x68, kCourseOption = 0x6C,
                               kCategoryIndex = 0x70, kCourseExtra = 0x74, kObjectList = 0x78, kRequestList = 0x7C,
                               kCurrentRequest = 0x80, kRequestCount = 0x84, kKind24Object = 0x88,
                               kCourseFile = 0x90, kScriptFile = 0xA0, kResourceWanted = 0xB0,
                               kResourceState = 0xE8, kBankState = 0xEC, kBankCount = 0xF0, kAmbientBank = 0xF4,
                               kBanks = 0xF8, kScriptHistory = 0x100, kStageToken = 0x13C, kCourseId = 0x140,
                               kPopAfterLoad = 0x148, kRequestedToken = 0x168, kStageLevel = 0x16C,
                               kLoadDepth = 0x170, kCopyCount = 0x174, kCopyCapacity = 0x178, kTimePrevious = 0x17C,
                               kTimeNow = 0x180, kTimeDelta = 0x184, kCourseRequests = 0x3A14,
                               kActiveCategory = 0x5810;
inline constexpr std::uint32_t kListOwns = 0x08, kListFirst = 0x0C, kListLast = 0x10, kListCursor = 0x14;

inline std::uint32_t field(std::uint32_t offset) { return kManager + offset; }
inline std::uint32_t course_request(std::uint32_t id) { return kManager + kCourseRequests + 116 * id; }
}  // namespace rm

class RequestManagerTest : public RaceSetupTest {
protected:
    platform::GuestHeap heap{rm::kHeap, rm::kHeapBytes};

    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(rm::kManager, rm::kManagerBytes);
        heap.map(f.memory);
        f.module.tib = rm::kTib;
        f.block(rm::kTib, 64);
        f.put32(rm::kTib, rm::kEndOfChain);
        const auto crt = [this](TranslatedFixture& fx, const PcRaceCall& c) {
            std::uint32_t r = 0;
            if (!platform::translated_crt_call(fx.memory, heap, c, r)) throw std::logic_error("not a runtime entry");
            return r;
        };
        for (const std::uint32_t a : {rm::kNew, rm::kMalloc, rm::kFree, rm::kSprintf}) f.stand_in(a, 0, crt);
        f.stand_in(rm::kDelete, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            heap.free(c.args[0]);
            return 0u;
        });
    }

    // The blocks the heap holds now.
    std::set<std::uint32_t> live() const {
        std::set<std::uint32_t> out;
        for (const auto& [a, n] : heap.allocated()) out.insert(a);
        return out;
    }
    std::uint32_t field(std::uint32_t offset) const { return f.u32(rm::field(offset)); }
    void set_field(std::uint32_t offset, std::uint32_t v) { f.put32(rm::field(offset), v); }

    // The request tables' page with its tables zero, and the script name
    // table (course id -> name address), whose entries 50 to 65 lie in the
    // page.
    void place_page(const std::map<std::uint32_t, std::uint32_t>& script_names = {}) {
        std::vector<std::uint8_t> head(rm::kPage - rm::kScriptNames, 0);
        f.block(rm::kPage, 0x100);
        for (const auto& [id, name] : script_names) {
            const std::uint32_t at = rm::kScriptNames + 4 * id;
            if (at >= rm::kPage) {
                f.put32(at, name);
                continue;
            }
            for (std::uint32_t i = 0; i < 4; ++i) head[at - rm::kScriptNames + i] = static_cast<std::uint8_t>(name >> (8 * i));
        }
        f.image(rm::kScriptNames, head);
    }
    // Image strings, one after another from kStrings on; `string_at` gives
    // each one's address, in the order placed.
    void place_strings(const std::vector<std::string>& texts) {
        std::vector<std::uint8_t> bytes;
        for (const std::string& t : texts) {
            string_at.push_back(rm::kStrings + static_cast<std::uint32_t>(bytes.size()));
            bytes.insert(bytes.end(), t.begin(), t.end());
            bytes.push_back(0);
        }
        f.image(rm::kStrings, bytes);
    }
    std::vector<std::uint32_t> string_at;

    // A new pointer list on the heap, as the restart makes it.
    std::uint32_t new_list(std::uint32_t owns) {
        const std::uint32_t l = heap.alloc(28);
        f.put32(l + rm::kListOwns, owns);
        return l;
    }
    // The items of a list, walking its nodes from `first`.
    std::vector<std::uint32_t> items(std::uint32_t list) const {
        std::vector<std::uint32_t> out;
        for (std::uint32_t n = f.u32(list + rm::kListFirst); n != 0 && out.size() < 1000; n = f.u32(n + 4))
            out.push_back(f.u32(n));
        return out;
    }

    // The calls outside the set other than to `skip`, cut as `expected`
    // names them (see FrontendTest::log).
    std::vector<Logged> log_without(const std::set<std::uint32_t>& skip, const std::vector<Logged>& expected) const {
        std::vector<Logged> out;
        for (const PcRaceCall& c : f.calls) {
            if (skip.count(c.address)) continue;
            const Logged* e = out.size() < expected.size() ? &expected[out.size()] : nullptr;
            Logged l;
            l.address = c.address;
            l.ecx = e != nullptr && e->ecx == kAnyEcx ? kAnyEcx : c.ecx;
            l.args.assign(c.args, c.args + (e != nullptr ? e->args.size() : 0));
            out.push_back(l);
        }
        return out;
    }
    const std::set<std::uint32_t> runtime{rm::kNew, rm::kMalloc, rm::kFree, rm::kDelete, rm::kSprintf};
};

}  // namespace velora::test
