// The score texts of the mini-games that count points: the "score/target" text at the level's
// place through the scene camera, and a floating entry's points rising as its life runs out.
#pragma once

#include <windows.h>

#include "MathTypes.h"

class CHiddenObjectsWorld;
struct SharedInfos;

void RenderScoreText(SharedInfos* pSharedInfos, CHiddenObjectsWorld* pWorld, const Vec3& position, int nScore,
                     int nTarget);
// Nothing for 0 points.
void RenderScoreEntry(SharedInfos* pSharedInfos, CHiddenObjectsWorld* pWorld, const Vec3& position, float fLife,
                      int nPoints);
