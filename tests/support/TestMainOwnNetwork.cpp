#include "tests/support/OwnNetwork.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

// The main of the tests that play many hosts: the process enters a network namespace of its own
// before any thread starts (a new namespace is the calling thread's and its children's), so that
// a broadcast stays inside it. Listing the cases (for ctest, one entry each) needs none; without
// root the run is skipped (77).
int main(int argc, char** argv) {
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    QString why;
    if (!listing && !ownnet::enter(&why)) {
        std::fprintf(stderr, "skipped: %s (needs root)\n", why.toLocal8Bit().constData());
        return 77;
    }
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
