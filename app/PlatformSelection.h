// The choice of modules and display mode, and the select-platform dialog that may edit it.
#pragma once

#include <windows.h>

class CParams;
class CWorld;

struct PlatformSelection {
  BYTE bAsk;
  WORD wRendererId;
  WORD wAudioId;
  WORD wInputId;
  WORD wNetworkId;
  WORD wWidth;
  WORD wHeight;
  BYTE byDepth;
  BYTE bFullscreen;
  BYTE bResizable;
  BYTE bVSync;
  BYTE bForceSettings;
  DWORD dwDisableMask;
  DWORD dwOrientation;
  CWorld* pWorld;
};

// Resource id of the select-platform dialog.
#define IDD_SELECT_PLATFORM 1002

// Shows the dialog over a copy of the record; 0 and the record updated when the user
// launches, 0x80000001 and the record unchanged otherwise.
HRESULT SelectPlatform(PlatformSelection* pSelection, CParams* pEngineParams, CWorld* pWorld);
