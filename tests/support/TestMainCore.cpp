#include <QCoreApplication>

#include <gtest/gtest.h>

// The main of the tests that need no window: a QCoreApplication, so that nothing of Qt Widgets
// is linked or started.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
