#include "engine/platform/JniBridge.h"

#include <gtest/gtest.h>

namespace {

using engine::GlobalRef;
using engine::JniBridge;

// These programs embed no VM: the bridge must answer "no environment" everywhere, safely.
TEST(JniBridge, WithoutAVmEverythingAnswersNoEnvironment) {
    ASSERT_FALSE(JniBridge::hasJavaVM());
    EXPECT_EQ(JniBridge::javaVM(), nullptr);
    EXPECT_EQ(JniBridge::env(), nullptr);
    EXPECT_FALSE(JniBridge::clearException(nullptr));
    EXPECT_EQ(JniBridge::toUtf8(nullptr, nullptr), "");
    EXPECT_FALSE(JniBridge::toJava(nullptr, "text"));
    EXPECT_FALSE(JniBridge::findClass(nullptr, "java/lang/String"));
    GlobalRef<jobject> empty;
    empty.reset();
    EXPECT_FALSE(empty);
}

}  // namespace
