// The network set's cases of the wait screen, the error screen and the race
// network error screen, over the bulk set's copies: the bulk set runs the
// screens' routines it holds, the network set behind it what only the
// network set holds, and the cases' stand-ins answer the calls that leave.
#include "../network/net_screens_fixture.h"

namespace velora::test {

class BulkNetScreensTest : public NetScreensTest {
protected:
    BulkNetScreensTest() : NetScreensTest(NetSet::bulk) {}
};

}  // namespace velora::test

#define NetScreensTest BulkNetScreensTest
#define NetWaitScreensTest BulkNetWaitScreensTest
#define NetWaitControlTest BulkNetWaitControlTest
#define NetErrorScreenTest BulkNetErrorScreenTest
#define RaceNetErrorTest BulkRaceNetErrorTest
// The bulk set holds the frontend base's destructor: the widgets a screen's
// window ends store the base table.
#define VLR_SCREENS_BASE_END_IN_SET 1
#include "../network/lan_wait_screens_test.cpp"
#undef VLR_SCREENS_BASE_END_IN_SET
#undef RaceNetErrorTest
#undef NetErrorScreenTest
#undef NetWaitControlTest
#undef NetWaitScreensTest
#undef NetScreensTest
