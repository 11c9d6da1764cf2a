/*
 * Checks the clocks, the debug output and the module lookups of the host without creating a
 * window.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include <host_test.h>
#include <windows.h>

TEST(Clock, CounterAndTicksCanBeInjected) {
  host::test::Reset();
  LARGE_INTEGER freq, a, b;
  ASSERT_TRUE(QueryPerformanceFrequency(&freq));
  EXPECT_EQ(freq.QuadPart, 1000000000);
  ASSERT_TRUE(QueryPerformanceCounter(&a));
  Sleep(2);
  ASSERT_TRUE(QueryPerformanceCounter(&b));
  // At 1,000,000,000 counts a second, a sleep of 2 ms is at least 2,000,000 counts.
  EXPECT_GE(b.QuadPart - a.QuadPart, 2000000);

  host::test::SetPerformanceCounter([] { return int64_t(123456789012); });
  // A value 16 ms before the 32-bit tick count wraps, which must come back unchanged.
  host::test::SetTickCount([] { return DWORD(0xFFFFFFF0u); });
  ASSERT_TRUE(QueryPerformanceCounter(&a));
  EXPECT_EQ(a.QuadPart, 123456789012);
  EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);

  host::test::Reset();
  ASSERT_TRUE(QueryPerformanceCounter(&a));
  EXPECT_NE(a.QuadPart, 123456789012);
  EXPECT_FALSE(QueryPerformanceCounter(nullptr));
}

TEST(DebugOutput, GoesToStandardErrorOnlyWhenAsked) {
  // Cleared first, so a value inherited from the shell cannot make the hidden text appear.
  unsetenv("KESTRIN_DEBUG_OUTPUT");
  testing::internal::CaptureStderr();
  OutputDebugStringW(u"hidden\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  setenv("KESTRIN_DEBUG_OUTPUT", "1", 1);
  testing::internal::CaptureStderr();
  OutputDebugStringW(u"caf\u00e9\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "caf\xC3\xA9\n");
  unsetenv("KESTRIN_DEBUG_OUTPUT");
}

TEST(Modules, NoWindowsLibraryExists) {
  EXPECT_EQ(LoadLibraryW(u"user32.dll"), nullptr);
  EXPECT_EQ(GetProcAddress(nullptr, "SetProcessDPIAware"), nullptr);
  EXPECT_NE(GetModuleHandleW(nullptr), nullptr);
  // The null name stands for the program itself, and its handle must not change between calls.
  EXPECT_EQ(GetModuleHandleW(nullptr), GetModuleHandleW(nullptr));
}
