// The network set's cases of the session records and message lists, over the bulk set's copies.
#include "bulk_over_network.h"

#define NetworkTest BulkOverNetworkTest
#define ClientFixture BulkClientFixture
#define MessageListTest BulkMessageListTest
#define RecordsTest BulkRecordsTest
#include "../network/netlib_records_test.cpp"
#undef NetworkTest
#undef ClientFixture
#undef MessageListTest
#undef RecordsTest
