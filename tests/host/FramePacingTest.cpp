// Frames held to the display's refresh where the swap does not wait for one (the offscreen
// driver reports no refresh rate: 60 Hz), on a clock the test moves by hand.
#include <cstring>
#include <vector>

#include "Direct3D8Fixture.h"

namespace {

constexpr int64_t kMillisecond = 1000000;

class FramePacing : public Direct3D8Test {
 protected:
  void SetUp() override {
    Direct3D8Test::SetUp();
    host::test::SetPerformanceCounter([this] { return now_; });
    host::test::SetSleep([this](DWORD milliseconds) {
      sleeps_.push_back(milliseconds);
      now_ += milliseconds * kMillisecond;
    });
    host::test::SetFramePacing(true);
  }
  void TearDown() override {
    host::test::SetFramePacing(false);
    if (context_) {
      wglMakeCurrent(nullptr, nullptr);
      wglDeleteContext(context_);
      ReleaseDC(window_, dc_);
    }
    Direct3D8Test::TearDown();
  }

  // The device again with another presentation.
  void Present(BOOL windowed, D3DSWAPEFFECT swapEffect, UINT interval) {
    D3DPRESENT_PARAMETERS p = Params();
    p.Windowed = windowed;
    p.SwapEffect = swapEffect;
    p.FullScreen_PresentationInterval = windowed ? 0 : interval;
    ASSERT_EQ(device_->Reset(&p), D3D_OK);
  }

  void OpenContext() {
    dc_ = GetDC(window_);
    PIXELFORMATDESCRIPTOR pfd;
    std::memset(&pfd, 0, sizeof(pfd));
    pfd.nSize = sizeof(pfd);
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    ASSERT_TRUE(SetPixelFormat(dc_, ChoosePixelFormat(dc_, &pfd), &pfd));
    context_ = wglCreateContext(dc_);
    ASSERT_NE(context_, nullptr);
    ASSERT_TRUE(wglMakeCurrent(dc_, context_));
  }

  // Frames that take no time at all, or the given milliseconds each.
  void Frames(int frames, int64_t drawMilliseconds = 0) {
    for (int i = 0; i < frames; ++i) {
      now_ += drawMilliseconds * kMillisecond;
      ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    }
  }

  HDC dc_ = nullptr;
  HGLRC context_ = nullptr;
  int64_t now_ = 1000 * kMillisecond;
  std::vector<DWORD> sleeps_;
};

TEST_F(FramePacing, VsyncPresentsComeOneRefreshApart) {
  Present(TRUE, D3DSWAPEFFECT_COPY_VSYNC, 0);
  Frames(4);
  // A refresh of 1/60 s, slept to the nearest millisecond.
  EXPECT_EQ(sleeps_, (std::vector<DWORD>{17, 17, 17}));
  // Frames that take a refresh or longer are never held.
  sleeps_.clear();
  Frames(3, 17);
  Frames(2, 40);
  EXPECT_TRUE(sleeps_.empty());
  // One that leaves part of a refresh is held for that part only.
  Frames(1, 10);
  EXPECT_EQ(sleeps_, (std::vector<DWORD>{7}));
}

TEST_F(FramePacing, FullScreenWithIntervalOneIsPacedToo) {
  Present(FALSE, D3DSWAPEFFECT_DISCARD, D3DPRESENT_INTERVAL_ONE);
  Frames(2);
  EXPECT_EQ(sleeps_.size(), 1u);
}

TEST_F(FramePacing, PresentsWithoutVsyncAreNeverHeld) {
  Present(TRUE, D3DSWAPEFFECT_DISCARD, 0);
  Frames(3);
  Present(FALSE, D3DSWAPEFFECT_DISCARD, D3DPRESENT_INTERVAL_IMMEDIATE);
  Frames(3);
  EXPECT_TRUE(sleeps_.empty());
}

TEST_F(FramePacing, TestsTurnItOff) {
  Present(TRUE, D3DSWAPEFFECT_COPY_VSYNC, 0);
  host::test::SetFramePacing(false);
  Frames(3);
  EXPECT_TRUE(sleeps_.empty());
}

TEST_F(FramePacing, WglSwapsComeOneRefreshApart) {
  OpenContext();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(SwapBuffers(dc_));
  EXPECT_EQ(sleeps_, (std::vector<DWORD>{17, 17}));
}

}  // namespace
