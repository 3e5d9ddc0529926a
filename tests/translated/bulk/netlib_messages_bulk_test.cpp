// The network set's cases of the library's messages, over the bulk set's copies.
#include "bulk_over_network.h"

#define NetworkTest BulkOverNetworkTest
#define ClientFixture BulkClientFixture
#define RecordsFixture BulkRecordsFixture
#define MessagesTest BulkMessagesTest
#include "../network/netlib_messages_test.cpp"
#undef NetworkTest
#undef ClientFixture
#undef RecordsFixture
#undef MessagesTest
