// The world every game builds on: main font, managers, external packer and params, the window
// layer and the pointer operations the game overrides.
#pragma once

#include "World.h"
#include "load/AutoLoad.h"

class CKestrinFont;
class CScreenshot;
class CBrightnessManager;
class CStringsManager;
class CSoundsManager;
class CMusicManager;
class CCursorOverlay;
class CStream;
struct HostWindowInfo;

// Width and height of a font size, and a third word (the text colour of the game font).
struct FontSizeSettings {
  float fWidth;
  float fHeight;
  DWORD dwExtra;
};

// Resource modes, bits 12 to 15 of m_uIdentityFlags: the one place every resource comes
// from. Each is the AutoLoad road of that place, so the mode is handed to the loaders as the
// road.
#define RESOURCE_MODE_MEMORY eMakeTextureFromAddress
#define RESOURCE_MODE_PACKER eLoadTextureFromPacker
#define RESOURCE_MODE_FILES eLoadTextureFromFile

// The open modes of OpenResource.
#define OPEN_RESOURCE_ANY 0       // the external packer first, then the main one
#define OPEN_RESOURCE_EXTERNAL 2  // in packer mode, the external packer alone when one is open

// The kinds of the main font (m_iFontType, [MAIN_FONT] LOAD_FONT_TYPE).
#define FONT_KIND_TRUETYPE 0
#define FONT_KIND_GLYPH 1  // a baked ".glyph" table and its picture
#define FONT_KIND_CHARSET 2
#define FONT_KIND_NONE 3

typedef HRESULT (*PFN_HOSTEVENT)(int event, int argument);

// The host hook's default: not handled.
HRESULT DefaultHostEvent(int event, int argument);

class CManagedWorld : public CWorld {
 public:
  CManagedWorld();
  ~CManagedWorld() override;

  HRESULT Load(HWND hWnd, WORD width, WORD height, BYTE depth, bool fullscreen, bool resizable, bool vsync,
               int orientation, const WCHAR* dataPath, WORD designWidth, WORD designHeight) override;
  HRESULT Unload() override;
  // The window layer: display, activation, focus, cursor and Alt+Enter, then input recording.
  HRESULT OnMessage(WindowMessage* pMessage) override;
  HRESULT Frame() override;
  void Render() override;

  virtual HRESULT OnEvent(int event) = 0;
  virtual HRESULT LoadOptions(const WCHAR* appName) = 0;
  virtual HRESULT SaveOptions() = 0;
  virtual HRESULT SetOrientation(int orientation);
  virtual HRESULT OnAccelerometer(float x, float y);
  virtual HRESULT Reserved12(int, int);
  virtual HRESULT Reserved13(int);
  virtual HRESULT SetIdentity(DWORD flags, const WCHAR* productName, const WCHAR* appName,
                              const WCHAR* dataPath, int nameCut);
  // The main font into m_pFont: a character-set font when forced, else the kind [MAIN_FONT]
  // LOAD_FONT_TYPE names (0 TrueType, 1 baked glyph table, 2 character set).
  virtual HRESULT LoadFont(bool forceCharset);
  // The screen change cross-fade into m_pScreenshot.
  virtual HRESULT LoadScreenshot();

  // The world's managers. Brightness: saves the display's gamma ramp. The sounds and music
  // managers are made only with an audio engine.
  virtual HRESULT LoadBrightnessManager();
  virtual HRESULT LoadStringsManager();
  virtual HRESULT LoadSoundsManager();
  virtual HRESULT LoadMusicManager();
  // The software cursor overlay into m_pMouseCursor (CURSOR_OVERLAY_* flags); the world then
  // updates and draws it every frame. Nothing in this game asks for it: the system cursor shows.
  virtual HRESULT LoadMouseCursor(DWORD flags);
  virtual HRESULT LoadPointerDevice();
  virtual HRESULT LoadKeyboardDevice();
  virtual HRESULT Reserved24(int);
  // Opens the external packer; a missing one leaves its file null and is not an error.
  virtual HRESULT LoadExternalPacker(const WCHAR* path);
  // The external params text from a packer entry: the external packer when it is open,
  // otherwise the main one.
  virtual HRESULT LoadExternalParam_FromPacker(const WCHAR* name);
  virtual HRESULT LoadExternalParam_FromStatic(const WCHAR* name);
  // Always succeeds: a missing file leaves an empty params object.
  virtual HRESULT LoadExternalParam_FromFile(const WCHAR* path);

  virtual HRESULT OnPointerDown(float x, float y, int id) = 0;
  virtual HRESULT OnPointerMove(float x, float y, int id) = 0;
  virtual HRESULT OnPointerCancel() = 0;
  virtual HRESULT OnPointerUp(float x, float y, int id) = 0;
  virtual HRESULT OnPinch() = 0;
  virtual HRESULT OnZoomStep(float step) = 0;

  // The resource mode (RESOURCE_MODE_*): bits 12 to 15 of the identity flags.
  DWORD ResourceMode() const { return (m_uIdentityFlags >> 12) & 0xF; }
  // A read stream over a resource by the world's resource mode, opened, for an open mode
  // (OPEN_RESOURCE_*); null when absent.
  CStream* OpenResource(const WCHAR* name, int mode);
  // OpenResource, then the check of the ".raw" header; the stream stands at the body.
  CStream* OpenRaw(const WCHAR* name, WORD version, const char* identifier, int mode);

  // Switches between window and full screen by re-creating the window at the design size.
  HRESULT ToggleFullscreen(const WCHAR* className, const WCHAR* appName, bool fullscreen);

  BYTE m_bForceCharsetFont;
  DWORD m_uIdentityFlags;
  int m_iPlatform;
  float m_fSpeedFactor;
  BYTE m_bInputBlocked;
  int m_iFontType;
  CKestrinFont* m_pFont;
  WORD m_wPopupTextBorder;
  FontSizeSettings m_menuFontSize;
  FontSizeSettings m_gameFontSize;
  CScreenshot* m_pScreenshot;
  CBrightnessManager* m_pBrightnessManager;
  CStringsManager* m_pStringsManager;
  CSoundsManager* m_pSoundsManager;
  CMusicManager* m_pMusicManager;
  CCursorOverlay* m_pMouseCursor;
  PackerRecord m_externalPacker;
  CParams* m_pExternalParams;
  void* m_pPointerDevice;
  void* m_pKeyboardDevice;
  WCHAR m_szProductName[32];
  char m_szAppNameA[32];
  WCHAR m_szAppName[32];
  PFN_HOSTEVENT pfHostEvent;
  HostWindowInfo* m_pHostWindow;

 private:
  HRESULT OnActivate(WindowMessage* pMessage);
  HRESULT OnAltEnter(WindowMessage* pMessage);
  HRESULT OnPointerMessage(WindowMessage* pMessage);
};
