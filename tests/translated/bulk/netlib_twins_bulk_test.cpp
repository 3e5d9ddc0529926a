// The network set's cases of the native rows' twin cases, over the bulk set's copies.
#include "bulk_over_network.h"

#define NetworkTest BulkOverNetworkTest
#define NetlibTwins BulkNetlibTwins
#include "../network/netlib_twins_test.cpp"
#undef NetworkTest
#undef NetlibTwins
