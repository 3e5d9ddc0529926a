// The network set's cases of the library logger and its channels, over the bulk set's copies.
#include "bulk_over_network.h"

#define NetworkTest BulkOverNetworkTest
#define LoggerTest BulkLoggerTest
#define LibraryLogTest BulkLibraryLogTest
#include "../network/netlib_logger_test.cpp"
#undef NetworkTest
#undef LoggerTest
#undef LibraryLogTest
