// Test entry: Qt runs offscreen so real widgets and font metrics are available.
#include <gtest/gtest.h>

#include "platform/qt/QtBackend.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    qvlc::platform::qt::InitQtBackend(/*offscreen=*/true);
    const int rc = RUN_ALL_TESTS();
    qvlc::platform::qt::ShutdownQtBackend();
    return rc;
}
