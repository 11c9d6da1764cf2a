// A bare OpenGL context in an offscreen SDL window, with GLEW's entry points loaded and a
// shared record whose device record says what the context offers: enough for the GL texture,
// shader and shadow classes without a whole renderer.
#pragma once

#include <GL/glew.h>
#include <SDL.h>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "SharedInfos.h"
#include "render_gl/DeviceInfosGL.h"

class GLContextTest : public testing::Test {
 protected:
  static constexpr int kWidth = 64;
  static constexpr int kHeight = 32;

  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    m_bVideo = true;
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    m_pWindow =
        SDL_CreateWindow("gl test", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(m_pWindow, nullptr) << SDL_GetError();
    m_context = SDL_GL_CreateContext(m_pWindow);
    ASSERT_NE(m_context, nullptr) << SDL_GetError();
    ASSERT_EQ(SDL_GL_MakeCurrent(m_pWindow, m_context), 0) << SDL_GetError();
    // glewInit loads the context's entry points first and only then asks for a GLX display,
    // which the offscreen driver's EGL context does not have.
    const GLenum glew = glewInit();
    ASSERT_TRUE(glew == GLEW_OK || glew == GLEW_ERROR_NO_GLX_DISPLAY) << glew;
    while (glGetError() != GL_NO_ERROR) {
    }

    m_pSharedInfos.reset(new SharedInfos());
    m_device = DeviceInfosGL();
    m_device.m_bMultitexture = GLEW_ARB_multitexture ? 1 : 0;
    m_pSharedInfos->m_p3DDeviceInfos = &m_device;
    m_pSharedInfos->m_wRealWidth = m_pSharedInfos->m_wVirtualWidth = kWidth;
    m_pSharedInfos->m_wRealHeight = m_pSharedInfos->m_wVirtualHeight = kHeight;
    m_pSharedInfos->m_iOrientation = ORIENTATION_LANDSCAPE;
    m_pSharedInfos->m_alphaSwitch.byCurrent = 1;
    m_pSharedInfos->m_iNameCut = -1;
  }

  void TearDown() override {
    if (m_context) SDL_GL_DeleteContext(m_context);
    if (m_pWindow) SDL_DestroyWindow(m_pWindow);
    if (m_bVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // Clears the back buffer to one colour.
  static void ClearTo(float r, float g, float b) {
    glDisable(GL_SCISSOR_TEST);
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }

  // The back buffer as R, G, B, A bytes, bottom row first (GL's own order).
  static std::vector<unsigned char> ReadBack() {
    std::vector<unsigned char> pixels((size_t)kWidth * kHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  }

  SDL_Window* m_pWindow = nullptr;
  SDL_GLContext m_context = nullptr;
  bool m_bVideo = false;
  DeviceInfosGL m_device = {};
  std::unique_ptr<SharedInfos> m_pSharedInfos;
};
