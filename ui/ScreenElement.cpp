#include "ScreenElement.h"

CScreenElement::CScreenElement(SharedInfos* pSharedInfos) : m_pSharedInfos(pSharedInfos) {}

CScreenElement::~CScreenElement() {}

HRESULT CScreenElement::Load() { return 0; }

HRESULT CScreenElement::Unload() { return 0; }

void CScreenElement::Update() {}

void CScreenElement::Render() {}
