#include <QCoreApplication>

#include <gtest/gtest.h>

// The servers under test run in threads of their own; the WebSocket client runs in this one's
// event loop.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
