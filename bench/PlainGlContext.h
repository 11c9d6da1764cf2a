// A GL context of its own on a renderer's window, for the plain GL loops the renderer benches
// compare with: the renderer's context keeps its state, as it would in a program that only
// draws through the renderer.
#pragma once

#include <SDL.h>
#include <GL/gl.h>

class PlainGlContext {
 public:
  PlainGlContext() = default;
  PlainGlContext(const PlainGlContext&) = delete;
  PlainGlContext& operator=(const PlainGlContext&) = delete;
  ~PlainGlContext() { Close(); }

  // Makes the context on the window that is current, then makes the one that was current
  // current again; false when none is or the context cannot be made.
  bool Open() {
    window_ = SDL_GL_GetCurrentWindow();
    SDL_GLContext renderer = SDL_GL_GetCurrentContext();
    if (!window_ || !renderer) return false;
    context_ = SDL_GL_CreateContext(window_);
    SDL_GL_MakeCurrent(window_, renderer);
    return context_ != nullptr;
  }
  void MakeCurrent() { SDL_GL_MakeCurrent(window_, context_); }
  // A square texture of R, G, B, A texels in this context, one level, filtered by `filter`;
  // the context is left current.
  GLuint Texture(int side, const void* rgba, GLint filter) {
    MakeCurrent();
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    return name;
  }
  // Pixel coordinates over the whole window, top left at 0, 0, and no model transform.
  static void ScreenProjection(int width, int height) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
  SDL_Window* Window() const { return window_; }
  void Close() {
    if (context_) SDL_GL_DeleteContext(context_);
    context_ = nullptr;
  }

 private:
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
};
