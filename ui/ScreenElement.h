// Base of the world's screen elements: objects the world creates once, loads, updates every
// frame and renders. Derived elements append their own operations after these four.
#pragma once

#include <windows.h>

#include "RootObject.h"

struct SharedInfos;

class CScreenElement : public CRootObject {
 public:
  explicit CScreenElement(SharedInfos* pSharedInfos);
  ~CScreenElement() override;

  // Called once right after construction; a failure fails the world's load. 0 here.
  virtual HRESULT Load();
  // Gives back every engine object, texture and buffer that Load made. 0 here.
  virtual HRESULT Unload();
  // Once per frame; the frame factor of SharedInfos is the time step. Nothing here.
  virtual void Update();
  virtual void Render();

  SharedInfos* m_pSharedInfos;
};

// The resource road of the element's world (AutoLoad's built-in, packer or file road); a world
// without managers reads from the packer.
DWORD WorldResourceRoad(SharedInfos* pSharedInfos);
