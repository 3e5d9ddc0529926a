// The network set's cases of the endpoints: their records, digest and
// comparisons, over the bulk set's copies.
#include "bulk_over_network.h"

#define NetworkTest BulkOverNetworkTest
#define EndpointTest BulkEndpointTest
#include "../network/netlib_endpoint_test.cpp"
#undef NetworkTest
#undef EndpointTest
