// A level of the base's param head alone: what the start tests make of the sample's level,
// which is written in the base level's layout until its scenes come.
#pragma once

#include "Level.h"

class PlainLevel : public CLevel {
 public:
  PlainLevel(SharedInfos* si, WORD index) : CLevel(si, index) {}
  HRESULT AllocParams() override { return MakeParams<LevelParam>(); }
  LevelParam* GetParam(DWORD i) override { return ParamAt<LevelParam>(i); }
  int GetTutorialIndex() override { return 0; }
};
