// Frames held to the display's refresh where the swap does not wait for one (the offscreen
// driver reports no refresh rate: 60 Hz), on a clock the test moves by hand.
#include <d3d8.h>

#include <cstring>
#include <vector>

#include "HostFixture.h"

namespace {

constexpr int kWidth = 32;
constexpr int kHeight = 24;
constexpr int64_t kMillisecond = 1000000;

class FramePacing : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    RegisterTestClass();
    window_ = Create(WS_POPUP, kWidth, kHeight);
    ASSERT_NE(window_, nullptr);
    host::test::SetPerformanceCounter([this] { return now_; });
    host::test::SetSleep([this](DWORD milliseconds) {
      sleeps_.push_back(milliseconds);
      now_ += milliseconds * kMillisecond;
    });
    host::test::SetFramePacing(true);
  }
  void TearDown() override {
    host::test::SetFramePacing(false);
    if (device_) {
      EXPECT_EQ(device_->Release(), 0u);
    }
    if (d3d_) {
      EXPECT_EQ(d3d_->Release(), 0u);
    }
    if (context_) {
      wglMakeCurrent(nullptr, nullptr);
      wglDeleteContext(context_);
      ReleaseDC(window_, dc_);
    }
    HostTest::TearDown();
  }

  void OpenDevice(BOOL windowed, D3DSWAPEFFECT swapEffect, UINT interval) {
    d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d_, nullptr);
    D3DPRESENT_PARAMETERS p = {};
    p.BackBufferWidth = kWidth;
    p.BackBufferHeight = kHeight;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.BackBufferCount = 1;
    p.SwapEffect = swapEffect;
    p.hDeviceWindow = window_;
    p.Windowed = windowed;
    p.FullScreen_PresentationInterval = windowed ? 0 : interval;
    ASSERT_EQ(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                 &p, &device_),
              D3D_OK);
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
  void Present(int frames, int64_t drawMilliseconds = 0) {
    for (int i = 0; i < frames; ++i) {
      now_ += drawMilliseconds * kMillisecond;
      ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    }
  }

  HWND window_ = nullptr;
  IDirect3D8* d3d_ = nullptr;
  IDirect3DDevice8* device_ = nullptr;
  HDC dc_ = nullptr;
  HGLRC context_ = nullptr;
  int64_t now_ = 1000 * kMillisecond;
  std::vector<DWORD> sleeps_;
};

TEST_F(FramePacing, VsyncPresentsComeOneRefreshApart) {
  OpenDevice(TRUE, D3DSWAPEFFECT_COPY_VSYNC, 0);
  Present(4);
  // A refresh of 1/60 s, slept to the nearest millisecond.
  EXPECT_EQ(sleeps_, (std::vector<DWORD>{17, 17, 17}));
  // Frames that take a refresh or longer are never held.
  sleeps_.clear();
  Present(3, 17);
  Present(2, 40);
  EXPECT_TRUE(sleeps_.empty());
  // One that leaves part of a refresh is held for that part only.
  Present(1, 10);
  EXPECT_EQ(sleeps_, (std::vector<DWORD>{7}));
}

TEST_F(FramePacing, FullScreenWithIntervalOneIsPacedToo) {
  OpenDevice(FALSE, D3DSWAPEFFECT_DISCARD, D3DPRESENT_INTERVAL_ONE);
  Present(2);
  EXPECT_EQ(sleeps_.size(), 1u);
}

TEST_F(FramePacing, PresentsWithoutVsyncAreNeverHeld) {
  OpenDevice(TRUE, D3DSWAPEFFECT_DISCARD, 0);
  Present(3);
  EXPECT_TRUE(sleeps_.empty());
}

TEST_F(FramePacing, ImmediateFullScreenPresentsAreNeverHeld) {
  OpenDevice(FALSE, D3DSWAPEFFECT_DISCARD, D3DPRESENT_INTERVAL_IMMEDIATE);
  Present(3);
  EXPECT_TRUE(sleeps_.empty());
}

TEST_F(FramePacing, TestsTurnItOff) {
  OpenDevice(TRUE, D3DSWAPEFFECT_COPY_VSYNC, 0);
  host::test::SetFramePacing(false);
  Present(3);
  EXPECT_TRUE(sleeps_.empty());
}

TEST_F(FramePacing, WglSwapsComeOneRefreshApart) {
  OpenContext();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(SwapBuffers(dc_));
  EXPECT_EQ(sleeps_, (std::vector<DWORD>{17, 17}));
}

}  // namespace
