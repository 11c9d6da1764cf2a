// The hidden-object game's world.
#pragma once

#include "ManagedWorld.h"

class CHiddenObjectsWorld : public CManagedWorld {
 public:
  CHiddenObjectsWorld();
  ~CHiddenObjectsWorld() override;

  HRESULT OnEvent(int event) override;
  HRESULT LoadOptions(const WCHAR* appName) override;
  HRESULT SaveOptions() override;

  HRESULT OnPointerDown(float x, float y, int id) override;
  HRESULT OnPointerMove(float x, float y, int id) override;
  HRESULT OnPointerCancel() override;
  HRESULT OnPointerUp(float x, float y, int id) override;
  HRESULT OnPinch() override;
  HRESULT OnZoomStep(float step) override;

  // A finished game whose time the score service has not had yet: the menu offers the upload.
  virtual bool HasScoresToUpload();
};
