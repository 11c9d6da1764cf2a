// The render settings the world reads from the engine text into the shared record at load.
#include "Params.h"
#include "WideText.h"
#include "World.h"

namespace {

// A colour from four int keys, each masked to its channel so no value spills into another.
DWORD ReadColor(const CParams* p, const WCHAR* section, const WCHAR* prefix, int a, int r, int g, int b) {
  // This order fixes the byte order of the result: the channel read first ends in the top byte, so
  // a colour comes out as 0xAARRGGBB.
  const WCHAR* const channels[4] = {u"A", u"R", u"G", u"B"};
  const int defaults[4] = {a, r, g, b};
  DWORD color = 0;
  for (int i = 0; i < 4; ++i) {
    WCHAR key[64];
    FormatW(key, 64, u"%s_%s", prefix, channels[i]);
    // Each pass pushes the earlier channels up by eight bits. The fog defaults 255, 212, 221, 238
    // give 0xFFD4DDEE. The mask wraps rather than clamps: 256 becomes 0 and -1 becomes 255.
    color = (color << 8) | ((DWORD)p->GetInt(section, key, defaults[i]) & 0xFF);
  }
  return color;
}

// Sets both halves of a switch from one value, so the current state starts equal to the configured
// one.
void ReadSwitch(RenderSwitch* s, bool value) {
  s->byConfigured = value;
  s->byCurrent = s->byConfigured;
}

// The arguments after index are only fallbacks for keys the text lacks. The index goes into the
// key names as given, so it counts from 1 while the arrays in the shared record count from 0.
void ReadLight(const CParams* p, LightSettings* light, int index, bool enable, float x, float y, float z,
               float diffuse, float specular, float ambient, float materialSpecular) {
  WCHAR key[64];
  // "LIGHT_1_POS_X", "MATERIAL_2_DIFFUSE" ...
  auto name = [&](const WCHAR* kind, const WCHAR* what) {
    // Every call overwrites the one key buffer and returns it, so a name holds only until the next
    // call. Two names in a single expression would both show the later text.
    FormatW(key, 64, u"%s_%d_%s", kind, index, what);
    return key;
  };
  light->bConfiguredEnable = p->GetBool(u"LIGHT", name(u"LIGHT", u"ENABLE"), enable);
  light->bEnable = light->bConfiguredEnable;
  light->iType = p->GetInt(u"LIGHT", name(u"LIGHT", u"TYPE"), 1);
  light->fPosX = p->GetFloat(u"LIGHT", name(u"LIGHT", u"POS_X"), x);
  light->fPosY = p->GetFloat(u"LIGHT", name(u"LIGHT", u"POS_Y"), y);
  light->fPosZ = p->GetFloat(u"LIGHT", name(u"LIGHT", u"POS_Z"), z);
  light->fDiffuse = p->GetFloat(u"LIGHT", name(u"LIGHT", u"DIFFUSE"), diffuse);
  light->fSpecular = p->GetFloat(u"LIGHT", name(u"LIGHT", u"SPECULAR"), specular);
  light->fAmbient = p->GetFloat(u"LIGHT", name(u"LIGHT", u"AMBIENT"), ambient);
  // The material keys sit in the LIGHT section too. Diffuse and ambient fall back to a fixed 1.0;
  // only the specular fallback differs by light.
  light->fMaterialDiffuse = p->GetFloat(u"LIGHT", name(u"MATERIAL", u"DIFFUSE"), 1.0f);
  light->fMaterialSpecular = p->GetFloat(u"LIGHT", name(u"MATERIAL", u"SPECULAR"), materialSpecular);
  light->fMaterialAmbient = p->GetFloat(u"LIGHT", name(u"MATERIAL", u"AMBIENT"), 1.0f);
}

}  // namespace

void CWorld::LoadRenderSettings() {
  SharedInfos* si = m_pSharedInfos;
  const CParams* p = si->m_pEngineParams;
  // Without engine text nothing is written, not even the defaults, since those exist only as
  // arguments of the reads below.
  if (!p) return;

  FogSettings& fog = si->m_fog;
  fog.bConfiguredEnable = p->GetBool(u"FOG", u"FOG_ENABLE", true);
  fog.bEnable = fog.bConfiguredEnable;
  fog.fStart = p->GetFloat(u"FOG", u"FOG_START", 1000.0f);
  fog.fEnd = p->GetFloat(u"FOG", u"FOG_END", 2000.0f);
  fog.fDensity = p->GetFloat(u"FOG", u"FOG_DENSITY", 1.0f);
  fog.dwColor = ReadColor(p, u"FOG", u"FOG_COLOR", 255, 212, 221, 238);
  // The copy is taken once the values from the text are in. The table fog fields and bLast, set
  // further down, reach only the live record.
  si->m_savedFog = fog;

  si->m_fViewNear = p->GetFloat(u"CAMERA", u"VIEW_NEAR_DISTANCE", 1.0f);
  si->m_fViewFar = p->GetFloat(u"CAMERA", u"VIEW_FAR_DISTANCE", 20000.0f);
  si->m_fViewNearScreen = p->GetFloat(u"CAMERA", u"VIEW_NEAR_DISTANCE_SCREEN", -1000.0f);
  si->m_fViewFarScreen = p->GetFloat(u"CAMERA", u"VIEW_FAR_DISTANCE_SCREEN", 1000.0f);
  si->m_fViewFieldDeg = p->GetFloat(u"CAMERA", u"VIEW_DEG_FIELD", 45.0f);

  // Light 1 in the text, with keys such as LIGHT_1_POS_X, fills element 0.
  ReadLight(p, &si->m_light[0], 1, true, -5000.0f, 0.0f, -2000.0f, 1.0f, 0.6f, 0.3f, 12.0f);
  si->m_savedLight[0] = si->m_light[0];
  ReadLight(p, &si->m_light[1], 2, true, -10000.0f, 8000.0f, -10000.0f, 1.0f, 0.6f, 0.3f, 1.0f);
  si->m_savedLight[1] = si->m_light[1];

  ReadSwitch(&si->m_lightingSwitch, p->GetBool(u"LIGHT", u"LIGHTING_ENABLE", true));
  // With no keys present this gives 0x00969696, alpha zero.
  si->m_dwClearColor = ReadColor(p, u"LIGHT", u"COLOR_CLEAR", 0, 150, 150, 150);
  si->m_dwAmbientColor = ReadColor(p, u"LIGHT", u"AMBIENT_COLOR", 0, 127, 127, 127);
  ReadSwitch(&si->m_specularSwitch, p->GetBool(u"LIGHT", u"SPECULAR_ENABLE", true));
  ReadSwitch(&si->m_alphaSwitch, p->GetBool(u"LIGHT", u"ALPHA_ENABLE", true));

  si->m_bWireframe = p->GetBool(u"WIREFRAME", u"RENDER_WIREFRAME_ENABLE", false);
  si->m_dwWireframeColor = ReadColor(p, u"WIREFRAME", u"WIREFRAME_COLOR", 0, 0, 150, 0);
  si->m_bTextEnabled = p->GetBool(u"TEXT", u"TEXT_ENABLE", false);
  si->m_dwTextColor = ReadColor(p, u"TEXT", u"COLOR_TEXT", 0, 0, 255, 255);

  si->m_iGammaInitial = p->GetInt(u"GAMMA_CORRECTION", u"GAMMA_INITIAL", 128);
  si->m_iGammaCorrectRed = p->GetInt(u"GAMMA_CORRECTION", u"GAMMA_CORRECT_RED", 0);
  si->m_iGammaCorrectGreen = p->GetInt(u"GAMMA_CORRECTION", u"GAMMA_CORRECT_GREEN", 0);
  si->m_iGammaCorrectBlue = p->GetInt(u"GAMMA_CORRECTION", u"GAMMA_CORRECT_BLUE", 0);

  si->m_fPointSpriteMinSize = p->GetFloat(u"POINT_SPRITE", u"MIN_SIZE", 0.0f);
  si->m_fPointSpriteMaxSize = p->GetFloat(u"POINT_SPRITE", u"MAX_SIZE", 100.0f);
  si->m_fPointSpriteAttenuation[0] = p->GetFloat(u"POINT_SPRITE", u"ATTENUATION_0", 1.0f);
  si->m_fPointSpriteAttenuation[1] = p->GetFloat(u"POINT_SPRITE", u"ATTENUATION_1", 0.0f);
  si->m_fPointSpriteAttenuation[2] = p->GetFloat(u"POINT_SPRITE", u"ATTENUATION_2", 0.00001f);

  // These three have no keys: they are set the same at every load, whatever the text says.
  fog.bTableFog = 1;
  fog.dwTableMode = 0;
  fog.bLast = 1;

  ReadSwitch(&si->m_stencilShadowSwitch, p->GetBool(u"STENCIL_SHADOW", u"STENCIL_SHADOW", true));
  // Depth writing has no key either and starts on.
  ReadSwitch(&si->m_depthWriteSwitch, true);
}
