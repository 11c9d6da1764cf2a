// A world double for the framework's tests: the game's abstract operations answer as scripted.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "ManagedWorld.h"

class TestWorld : public CManagedWorld {
 public:
  HRESULT OnEvent(int event) override {
    lastEvent = event;
    return 0;
  }
  HRESULT LoadOptions(const WCHAR*) override {
    if (optionsFullscreen >= 0) m_pSharedInfos->m_bFullscreen = (BYTE)optionsFullscreen;
    return optionsResult;
  }
  HRESULT SaveOptions() override { return 0; }
  HRESULT OnPointerDown(float x, float y, int) override { return Record("down", x, y); }
  HRESULT OnPointerMove(float x, float y, int) override { return Record("move", x, y); }
  HRESULT OnPointerCancel() override { return 0x80000001; }
  HRESULT OnPointerUp(float x, float y, int) override { return Record("up", x, y); }
  HRESULT OnPinch() override { return 0x80000001; }
  HRESULT OnZoomStep(float step) override { return Record("zoom", step, 0); }

  // The pointer operations called, as "down 50,25", "zoom 0.05,0".
  std::vector<std::string> pointerCalls;

  HRESULT Record(const char* what, float a, float b) {
    char text[64];
    snprintf(text, sizeof text, "%s %g,%g", what, a, b);
    pointerCalls.push_back(text);
    return 0x80000001;
  }

  int lastEvent = -1;
  HRESULT optionsResult = (HRESULT)0x80000001;
  int optionsFullscreen = -1;  // what the options file leaves in m_bFullscreen, or -1 for nothing
};
