// The network set's cases of the start-up twin cases, over the bulk set's copies.
#include "bulk_over_network.h"

#define NetworkTest BulkOverNetworkTest
#define NetlibStartupTwins BulkNetlibStartupTwins
#include "../network/netlib_startup_twins_test.cpp"
#undef NetworkTest
#undef NetlibStartupTwins
