// The two parameter texts built into the program, embedded byte for byte from app/params/
// (byte-order mark and CR LF line ends included). One 0 byte follows the counted size.
#pragma once

#include <cstdint>

extern const uint8_t g_abyEngineParams[];
extern const uint32_t g_abyEngineParamsSize;
extern const uint8_t g_abyGameParams[];
extern const uint32_t g_abyGameParamsSize;
