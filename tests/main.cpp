// Test entry: the backend runs hidden so real widgets and font metrics are available.
#include <gtest/gtest.h>

#include "platform/NativeBackend.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    qvlc::platform::StartNativeBackend(/*hidden=*/true);
    const int rc = RUN_ALL_TESTS();
    qvlc::platform::StopNativeBackend();
    return rc;
}
