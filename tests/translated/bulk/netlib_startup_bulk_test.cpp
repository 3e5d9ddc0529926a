// The network set's cases of the hash maps, timers and the library's start,
// over the bulk set's copies.
#include "bulk_over_network.h"

#define NetworkTest BulkOverNetworkTest
#define StartupTest BulkStartupTest
#include "../network/netlib_startup_test.cpp"
#undef NetworkTest
#undef StartupTest
