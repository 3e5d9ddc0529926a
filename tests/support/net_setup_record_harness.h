// A host's race settings record (40 bytes at 0x65A7A4) from outside bytes
// through the bulk set's copies of a guest's rows sync (0x4E7130), rows
// display (0x4E6410) and a LAN screen's labels refresh (0x4EDFC0), the
// network set chained behind for what only it holds. Input: the record,
// then a byte of flags (bit 0: the host's room below, bit 1: a started
// session of the input's player count). The record's unpack into the
// option words, which the session issue builds, is stood in: each of the
// record's first twelve bytes widened with its sign into its row's word,
// the name from +20. Each run must raise no fault, and write nothing but
// the screens, their heap and the option words. Shared by the fuzz target
// and the test that runs it over fixed inputs.
#pragma once

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "support/net_setup_rig.h"

namespace velora::test_support {

class NetSetupRecordHarness {
public:
    NetSetupRecordHarness() { fresh(); }

    std::string failure;
    // Runs one input; false, with `failure` set, on a fault or a write
    // outside the screens and the option words.
    bool run(const std::uint8_t* data, std::size_t size) {
        using namespace net_setup;
        std::uint8_t flags = size > kRecordBytes ? data[kRecordBytes] : 0;
        const std::uint8_t players = size > kRecordBytes + 1 ? data[kRecordBytes + 1] : 0;
        try {
            // A screen a run faulted in is built again.
            if (!rig_) fresh();
            NetSetupRig& r = *rig_;
            r.record(nullptr, 0);
            r.empty_heap();
            r.open((flags & 1) != 0 ? 12 : 13, 1);
            r.record(data, size);
            r.f.put32(kSession, (flags & 2) != 0 ? kSessionRecord : 0);
            r.f.put32(kSessionRecord + 20, players);
            r.f.put8(kSessionRecord + 7, 1);
            r.f.put32(kLanScreen, kLanVtable);
            r.f.put8(kLanScreen + 0x34, 0);
            const std::vector<Range> kept = outside(r);
            r.f.put8(kScreen + 8162, 0);  // a guest's rows follow the record
            r.run(0x4E7130);
            r.f.put8(kScreen + 3356, 1);  // new texts due
            r.run(0x4E6410);
            r.f.run(0x4EDFC0, kLanScreen, {});
            const std::vector<Range> now = outside(r);
            for (std::size_t i = 0; i < kept.size(); ++i)
                if (kept[i].bytes != now[i].bytes) {
                    failure = "a write outside the screens at " + std::to_string(kept[i].at);
                    return false;
                }
        } catch (const std::exception& e) {
            failure = e.what();
            rig_.reset();
            return false;
        }
        return true;
    }

private:
    static constexpr std::uint32_t kSession = 0x7D68AC, kSessionRecord = 0x7D6880;
    static constexpr std::uint32_t kLanScreen = net_setup::kRecords + 0x600, kLanVtable = net_setup::kRecords + 0x300;
    struct Range {
        std::uint32_t at;
        std::vector<std::uint8_t> bytes;
    };
    std::unique_ptr<NetSetupRig> rig_;

    void fresh() {
        rig_ = std::make_unique<NetSetupRig>(NetSetupRig::Set::bulk);
        test::TranslatedFixture& f = rig_->f;
        using platform::PcRaceCall;
        // The record's unpack as the session's would leave the words.
        f.stand_in(0x48F930, 0, [](test::TranslatedFixture& x, const PcRaceCall&) {
            for (std::uint32_t i = 0; i < 12; ++i)
                x.put32(0x84B370 + 4 * i, static_cast<std::uint32_t>(static_cast<std::int8_t>(x.u8(0x65A7A4 + i))));
            for (std::uint32_t i = 0; i < 16; ++i) x.put8(0x84B3A0 + i, x.u8(0x65A7B8 + i));
            x.put8(0x84B3B0, 0);
            return 0u;
        });
        f.stand_in(0x5802DD, 0);  // the players line's print
        f.stand_in(0x42D280, 0);  // the arrows' pictures
        // The LAN screen's class: the settings poll in slot 8.
        for (std::uint32_t i = 0; i < 12; ++i) f.put32(kLanVtable + 4 * i, net_setup::kSlot);
        f.put32(kLanVtable + 4 * 8, 0x4EDF00);
    }
    // Every block but the screens', their heap's and the option words'.
    static std::vector<Range> outside(const NetSetupRig& r) {
        using namespace net_setup;
        std::vector<Range> out;
        for (const Block& b : kBlocks) {
            if (b.at == kScreen || b.at == kOptionWords) continue;
            // The block's bytes less the LAN screen's, which the screens write.
            Range range{b.at, {}};
            const std::uint8_t* bytes = r.f.memory.at(b.at, b.size, false);
            const std::uint64_t end = std::uint64_t{b.at} + b.size;
            const std::uint64_t cut = std::clamp<std::uint64_t>(kLanScreen, b.at, end);
            const std::uint64_t resume = std::clamp<std::uint64_t>(std::uint64_t{kLanScreen} + 0x600, cut, end);
            range.bytes.assign(bytes, bytes + (cut - b.at));
            range.bytes.insert(range.bytes.end(), bytes + (resume - b.at), bytes + b.size);
            out.push_back(std::move(range));
        }
        return out;
    }
};

}  // namespace velora::test_support
