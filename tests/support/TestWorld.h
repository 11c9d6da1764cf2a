// A world double for the framework's tests: the game's abstract operations answer as scripted.
#pragma once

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
  HRESULT OnPointerDown(float, float, int) override { return 0x80000001; }
  HRESULT OnPointerMove(float, float, int) override { return 0x80000001; }
  HRESULT OnPointerCancel() override { return 0x80000001; }
  HRESULT OnPointerUp(float, float, int) override { return 0x80000001; }
  HRESULT OnPinch() override { return 0x80000001; }
  HRESULT OnZoomStep(float) override { return 0x80000001; }

  int lastEvent = -1;
  HRESULT optionsResult = (HRESULT)0x80000001;
  int optionsFullscreen = -1;  // what the options file leaves in m_bFullscreen, or -1 for nothing
};
