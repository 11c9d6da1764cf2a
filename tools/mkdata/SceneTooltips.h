// The tooltips a hidden-object level brings: each one's ".raw" file (the action kind's zones
// revealed by the level's collection objects, the items kind's zones that take the level's
// objects, with their events), its display and pick models and its pictures.
#pragma once

#include "Levels.h"
#include "SceneSource.h"

void BuildSceneTooltips(const SceneSource& source, LevelBuild* out);
