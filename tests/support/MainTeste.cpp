// Test entry: the folders of the build reach every test as environment variables, and GUI
// code runs headless unless the caller chose a platform.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("KEL_SOURCE_DIR", KEL_SOURCE_DIR_DEF, 0);
    setenv("KEL_BINARY_DIR", KEL_BINARY_DIR_DEF, 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
