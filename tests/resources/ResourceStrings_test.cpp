/*
 * Checks that GetString hands out four buffers in turn, so a returned pointer keeps its text only
 * until the fourth call after it. Before a resource instance is set, it returns null.
 */
#include <gtest/gtest.h>

#include "resources/ResourceStrings.h"

namespace {

TEST(ResourceStrings, RingOfFourBuffers) {
    SetResourceInstance(nullptr);
    EXPECT_EQ(GetString(1), nullptr);  // before process attach
    static int instance = 0;
    SetResourceInstance(&instance);

    const wchar_t* first = GetString(1);
    const wchar_t* second = GetString(2);
    const wchar_t* third = GetString(3);
    const wchar_t* fourth = GetString(5);
    const wchar_t* fifth = GetString(6);
    // The fifth text has replaced the first one, so both pointers now read "Cache".
    EXPECT_EQ(fifth, first);
    EXPECT_NE(second, first);
    EXPECT_NE(third, first);
    EXPECT_NE(fourth, first);
    EXPECT_STREQ(second, L"Rookmere");
    EXPECT_STREQ(third, L"rkKorvane");
    EXPECT_STREQ(fifth, L"Cache");
    EXPECT_EQ(GetString(99999), nullptr);
    EXPECT_EQ(GetStringObject(4), L"Failed to create some custom controls\n sorry...");
}

}  // namespace
