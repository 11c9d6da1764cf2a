// MessageBoxW: standard error always, an SDL box when a person can see it.
#include <SDL.h>

#include <host_test.h>

#include "common/Utf.h"
#include "sdl/Video.h"
#include "testing/Resets.h"
#include "user32/SignalWatch.h"
#include "user32/WindowRecords.h"

namespace host {

namespace {

bool g_recording = false;
std::vector<test::MessageBoxRecord> g_boxes;

Uint32 SdlFlags(UINT type) {
  switch (type & 0xF0) {
    case MB_ICONHAND:
      return SDL_MESSAGEBOX_ERROR;
    case MB_ICONEXCLAMATION:
      return SDL_MESSAGEBOX_WARNING;
    default:
      return SDL_MESSAGEBOX_INFORMATION;
  }
}

}  // namespace

void ResetMessageBoxes() {
  g_recording = false;
  g_boxes.clear();
}

namespace test {

void RecordMessageBoxes(bool record) { g_recording = record; }
const std::vector<MessageBoxRecord>& RecordedMessageBoxes() { return g_boxes; }

}  // namespace test

}  // namespace host

int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
  std::u16string text = lpText ? lpText : u"";
  // Windows titles a box without a caption "Error".
  std::u16string caption = lpCaption ? lpCaption : u"Error";
  std::string text8 = host::ToUtf8(text.c_str());
  std::string caption8 = host::ToUtf8(caption.c_str());
  fprintf(stderr, "%s: %s\n", caption8.c_str(), text8.c_str());
  fflush(stderr);

  if (host::g_recording) {
    host::g_boxes.push_back({hWnd, text, caption, uType});
    return IDOK;
  }
  if (host::RealDisplay()) {
    host::Window* owner = host::FindWindowRecord(hWnd);
    // The only button is the default of both Return and Escape, as in a Windows box.
    SDL_MessageBoxButtonData ok = {};
    ok.flags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    ok.buttonid = IDOK;
    ok.text = "OK";
    SDL_MessageBoxData box = {};
    box.flags = host::SdlFlags(uType);
    box.window = owner ? owner->sdl : nullptr;
    box.title = caption8.c_str();
    box.message = text8.c_str();
    box.numbuttons = 1;
    box.buttons = &ok;
    int button = IDOK;
    // Ctrl+C or a termination request ends the box, as it ends a program waiting on one.
    host::RunUntilSignalled([&] { SDL_ShowMessageBox(&box, &button); });
  }
  return IDOK;
}
