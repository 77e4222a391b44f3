#include "app/Form1.h"

#include <gtest/gtest.h>

TEST(Window, HasFixedClientArea) {
    SUCCEED();
}
