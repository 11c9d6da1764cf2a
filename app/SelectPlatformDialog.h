// The select-platform dialog's controls, its offered resolutions and depths, and their texts.
#pragma once

#include <cstddef>

#include <windows.h>

#define IDC_RENDERER 1000
#define IDC_AUDIO 1001
#define IDC_INPUT 1002
#define IDC_DEPTH 1003
#define IDC_NETWORK 1004
#define IDC_DONT_ASK 1019
#define IDC_RESOLUTION 1027
#define IDC_FULLSCREEN 1028
#define IDC_FORCE_SETTINGS 1029

// Bits of PlatformSelection::dwDisableMask.
#define PLATFORM_DISABLE_DONT_ASK 0x1u
#define PLATFORM_DISABLE_INPUT 0x2u
#define PLATFORM_DISABLE_AUDIO 0x4u
#define PLATFORM_DISABLE_NETWORK 0x8u
#define PLATFORM_DISABLE_RENDERER 0x10u
#define PLATFORM_DISABLE_RESOLUTION 0x20u
#define PLATFORM_DISABLE_DEPTH 0x40u
#define PLATFORM_DISABLE_FULLSCREEN 0x80u
#define PLATFORM_SAVE_AND_EXIT 0x200u

struct DialogResolution {
  WORD wWidth;
  WORD wHeight;
  const WCHAR* szLabel;
};

struct DialogDepth {
  BYTE byBits;
  const WCHAR* szLabel;
};

// Offered in this order; an item's data is its index here.
#define DIALOG_RESOLUTION_COUNT 21
#define DIALOG_DEPTH_COUNT 2
extern const DialogResolution g_aDialogResolutions[DIALOG_RESOLUTION_COUNT];
extern const DialogDepth g_aDialogDepths[DIALOG_DEPTH_COUNT];
// Selected when the record's size or depth is not offered.
#define DIALOG_DEFAULT_RESOLUTION 16
#define DIALOG_DEFAULT_DEPTH 1

// How many times the texture size the width (against 1024) or the height (against 768)
// needs must double to reach the one of the reference size; the larger of the two.
int ResolutionSizeLevel(WORD width, WORD height);
// The item text of a resolution: its 1-based position, label, height / width cut to two
// decimals and size level, as "17- 1024 x 768 - [0,75] 0".
size_t FormatResolutionItem(WCHAR* dst, size_t cap, int index);
