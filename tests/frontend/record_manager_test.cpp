// The record request's reset and the record manager's reset over it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "frontend/frontend_record_manager.h"

namespace {

using namespace velora::platform;
using velora::driving::Bytes;

// Records the calls; refuses the release of `refused` and, with
// `refuse_destroy`, the destruction.
struct Game {
    // Handles in the order their release succeeded; a refused handle is not listed.
    std::vector<std::uint32_t> released;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> destroyed;
    // The default 0 matches none of the handles busy_request sets, so a plain Game refuses no
    // release.
    std::uint32_t refused = 0;
    bool refuse_destroy = false;

    // The callbacks capture nothing and reach this object through `user`, so the Game must stay
    // alive and in place as long as the returned record is in use.
    FrontendRecordServices services() {
        FrontendRecordServices s;
        s.user = this;
        s.release_525f80 = [](void* user, std::uint32_t handle) {
            auto* g = static_cast<Game*>(user);
            // The refusal comes before the push, which lets a test read `released` as exactly the
            // work done before the stop.
            if (handle == g->refused) return false;
            g->released.push_back(handle);
            return true;
        };
        s.destroy = [](void* user, std::uint32_t object, std::uint32_t flags) {
            auto* g = static_cast<Game*>(user);
            if (g->refuse_destroy) return false;
            g->destroyed.emplace_back(object, flags);
            return true;
        };
        return s;
    }
};

// A request in the middle of an operation: every handle and the owned object
// set, the flag bytes and state words non-zero.
std::vector<std::uint8_t> busy_request() {
    // The 0xCC fill marks untouched bytes: a word the reset leaves alone still reads 0xCCCCCCCC.
    std::vector<std::uint8_t> r(920, 0xCC);
    Bytes b(r.data(), r.size());
    // Pairs of byte offset and handle. The last two hex digits repeat the decimal offset (0x136
    // sits at 36), so a list of released handles reads as a list of fields.
    const std::uint32_t handles[6][2] = {{24, 0x124}, {28, 0x128}, {32, 0x132}, {36, 0x136}, {40, 0x140}, {44, 0x144}};
    for (const auto& h : handles) b.put32(h[0], h[1]);
    b.put32(48, 0x9000);
    return r;
}

TEST(RecordRequest, ResetReleasesInOrderAndGoesIdle) {
    std::vector<std::uint8_t> r = busy_request();
    Game game;
    ASSERT_EQ(record_request_reset_435ff0(Bytes(r.data(), r.size()), game.services()), 1u);
    // The release order is not the field order: 36, 40 and 44 go first, then 24, 28 and 32.
    EXPECT_EQ(game.released, (std::vector<std::uint32_t>{0x136, 0x140, 0x144, 0x124, 0x128, 0x132}));
    EXPECT_EQ(game.destroyed, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0x9000, 1}}));
    Bytes b(r.data(), r.size());
    for (std::size_t at : {24u, 28u, 32u, 36u, 40u, 44u, 48u}) EXPECT_EQ(b.u32(at), 0u) << at;
    EXPECT_EQ(b.u32(20), 9u);
    EXPECT_EQ(b.u32(4), 0u);
    EXPECT_EQ(b.u32(8), 0u);
    EXPECT_EQ(b.i32(12), -1);
    // Bytes 908 to 918 are cleared and 919, the last of the 920, is kept. A clear rounded up to
    // whole words would fail on the next check.
    for (std::size_t at = 908; at < 919; ++at) EXPECT_EQ(r[at], 0u) << at;
    EXPECT_EQ(r[919], 0xCCu);
    EXPECT_EQ(r[0], 0xCCu);

    // Idle already: nothing to release, the same idle state.
    Game quiet;
    // The same buffer goes in again, now with zero handles and a zero object; those are skipped,
    // not passed to the services.
    EXPECT_EQ(record_request_reset_435ff0(Bytes(r.data(), r.size()), quiet.services()), 1u);
    EXPECT_TRUE(quiet.released.empty());
    EXPECT_TRUE(quiet.destroyed.empty());
}

TEST(RecordRequest, ARefusalStopsTheResetWhereItStands) {
    struct Case {
        const char* name;
        std::uint32_t refused;
        bool refuse_destroy;
        bool no_services;
        std::vector<std::uint32_t> released;  // before the refusal
    };
    // "Fourth" counts in release order: 0x124 at offset 24 comes after 36, 40 and 44, so three
    // handles are already gone when it is refused.
    const Case cases[] = {
        {"first handle (+36)", 0x136, false, false, {}},
        {"fourth handle (+24)", 0x124, false, false, {0x136, 0x140, 0x144}},
        {"owned object", 0, true, false, {0x136, 0x140, 0x144, 0x124, 0x128, 0x132}},
        {"no release service", 0, false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> r = busy_request();
        Game game;
        game.refused = c.refused;
        game.refuse_destroy = c.refuse_destroy;
        // An empty services record must give the same result 0 as a refusal, with no call through
        // a null function.
        FrontendRecordServices services = c.no_services ? FrontendRecordServices{} : game.services();
        EXPECT_EQ(record_request_reset_435ff0(Bytes(r.data(), r.size()), services), 0u);
        EXPECT_EQ(game.released, c.released);
        Bytes b(r.data(), r.size());
        // The later fields keep their values.
        EXPECT_EQ(b.u32(20), 0xCCCCCCCCu);
        EXPECT_EQ(b.u32(4), 0xCCCCCCCCu);
        EXPECT_EQ(b.u32(12), 0xCCCCCCCCu);
        EXPECT_EQ(b.u32(48), 0x9000u);
        // Each handle is cleared once its own release has succeeded: 36 is zero, the refused 24
        // keeps its value and 32 was not reached.
        if (c.refused == 0x124) {
            EXPECT_EQ(b.u32(36), 0u) << "released before the refusal";
            EXPECT_EQ(b.u32(24), 0x124u);
            EXPECT_EQ(b.u32(32), 0x132u);
        }
    }
    // One byte less than the 920 a request takes. The byte at 908 shows that the throw comes
    // before the flag bytes are cleared.
    std::vector<std::uint8_t> short_request(919, 0xCC);
    Game game;
    EXPECT_THROW(record_request_reset_435ff0(Bytes(short_request.data(), short_request.size()), game.services()),
                 std::exception);
    EXPECT_EQ(short_request[908], 0xCCu);
}

class RecordManagerReset : public ::testing::Test {
protected:
    void SetUp() override {
        m_->manager.assign(FrontendRecordManager::kSize, 0xCC);
        m_->request = busy_request();
        Bytes b = manager();
        // A row count other than zero, so that the copy the reset saves can be told from the
        // cleared count.
        b.put32(kRecordRowCount, 12);
        m_->services = game_.services();
    }
    // The view points into the vector's storage, so it has to be taken after SetUp has sized the
    // vector.
    Bytes manager() { return Bytes(m_->manager.data(), m_->manager.size()); }

    // Declared before the manager, whose services point at it; members are destroyed in reverse
    // order, so the manager goes first.
    Game game_;
    std::unique_ptr<FrontendRecordManager> m_ = std::make_unique<FrontendRecordManager>();
};

TEST_F(RecordManagerReset, ResetEmptiesRowsAndSlots) {
    ASSERT_EQ(m_->reset(), 1u);
    Bytes b = manager();
    // The count is saved before it is cleared; in the other order this would read 0.
    EXPECT_EQ(b.u32(kRecordRowCountBefore), 12u);
    EXPECT_EQ(b.u32(kRecordRowCount), 0u);
    EXPECT_EQ(b.u32(0x13D24), 0u);
    EXPECT_EQ(m_->manager[0x13D34], 0u);
    // Only the single byte at 0x13D34 is cleared, not a whole word.
    EXPECT_EQ(m_->manager[0x13D35], 0xCCu);
    EXPECT_EQ(b.u32(kRecordSlotCount), 0u);
    for (std::size_t i = 0; i < 15; ++i) {
        SCOPED_TRACE(i);
        // Slots are 20 bytes apart and rows 64, the rows from offset 0. For i = 2 the slot is at
        // 0x1DA1C and the row at 128.
        const std::size_t slot = 0x1D9F4 + 20 * i, row = 64 * i;
        EXPECT_EQ(b.u32(slot), 0u);
        EXPECT_EQ(b.u32(slot + 4), 0u);
        EXPECT_EQ(m_->manager[slot + 8], 1u);
        EXPECT_EQ(b.u32(slot + 12), 0xCCCCCCCCu) << "position kept";
        EXPECT_EQ(b.i32(row + 20), -1);
        EXPECT_EQ(b.u32(row + 48), 0u);
        EXPECT_EQ(b.u32(row + 52), 0u);
        EXPECT_EQ(b.u32(row + 56), 0xCCCCCCCCu) << "page key kept";
    }
    EXPECT_EQ(b.u32(64 * 15 + 20), 0xCCCCCCCCu) << "fifteen rows only";
    // The manager's reset also ran the request's reset, which leaves 9 at offset 20.
    EXPECT_EQ(Bytes(m_->request.data(), 920).u32(20), 9u);
}

TEST_F(RecordManagerReset, ARefusedRequestResetChangesNothingElse) {
    // 0x140 is second in the release order, so the request itself has already changed when the
    // reset stops; the manager's bytes must not have.
    game_.refused = 0x140;
    const std::vector<std::uint8_t> before = m_->manager;
    EXPECT_EQ(m_->reset(), 0u);
    EXPECT_EQ(m_->manager, before);
}

}  // namespace
