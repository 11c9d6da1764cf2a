// A dialog whose pages a test writes, over the recording renderer with a uniform font: a
// character is 16 units wide and a line 24 high at the menu font size (10 at the game font
// size, '@' twice that), the virtual screen 1024 x 768.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Dialog.h"
#include "NinePartFrame.h"
#include "PackerWriter.h"
#include "StringsManager.h"
#include "UiFixture.h"
#include "UniformFont.h"
#include "WideText.h"
#include "mesh/3DObject.h"
#include "scene/3DContainer.h"

class TestDialog : public CDialog {
 public:
  using CDialog::CDialog;
  using CDialog::NavButtonOf;

  void OnClose() override {}
  void OnValidate() override {}
  void OnNext() override {}
  void OnPrev() override {}
  MenuItem* BuildItems(int* pnCount) override {
    *pnCount = (int)items.size();
    return items.empty() ? nullptr : items.data();
  }
  void SetNavButtonsForDialog(C3DContainer* pRoot) override {
    HideNavButtons();
    for (int id : nav) pRoot->AttachChild(NavButtonOf(id)->m_pNode, true);
  }
  HRESULT GetItemText(const MenuItem* pItem, WCHAR* szOut, int nMax, bool bMeasuring) override {
    if (pItem->m_nItemId == entryItem) {
      StrCopyW(szOut, (size_t)nMax, (bMeasuring ? entryWidest : entryText).c_str());
      return 0;
    }
    StrCopyW(szOut, (size_t)nMax, texts[pItem->m_nItemId].c_str());
    return (HRESULT)0x80000001;
  }
  WORD GetItemWrapWidth(const MenuItem* pItem) override {
    return wrapWidth ? wrapWidth : CDialog::GetItemWrapWidth(pItem);
  }
  WORD GetItemLineCount(const MenuItem*) override { return lineCount; }
  float GetTextScale() override { return 0.5f; }
  Vec3* GetIconOffset(Vec3* pOut, int nShadow) override {
    *pOut = {nShadow == 2 ? -8.0f : nShadow == 3 ? 8.0f : 0.0f, nShadow ? 8.0f : 0.0f, 0.0f};
    return pOut;
  }
  float GetSliderValue(const MenuItem*) override { return sliderValue; }
  // Icon i shows group i of the icon mesh.
  void SetIconFrame(int nIconBit, const MenuItem* pItem, C3DContainerObject* pNode) override {
    iconFrames.push_back(std::to_string(nIconBit >> 16) + " of " + std::to_string(pItem->m_nItemId));
    pNode->SetGroup(nIconBit == MENU_ICON_1 ? 1 : nIconBit == MENU_ICON_2 ? 2 : nIconBit == MENU_ICON_3 ? 3 : 4);
  }
  void SetNavIconFrame(int nNavId, C3DContainerObject* pNode) override {
    pNode->SetObject(m_pItemQuads);
    pNode->SetGroup(nNavId - 995);
  }

  std::vector<MenuItem> items;
  std::map<int, std::u16string> texts;
  std::vector<int> nav;
  int entryItem = -1;
  std::u16string entryText, entryWidest;
  WORD wrapWidth = 0;
  WORD lineCount = 1;
  float sliderValue = -1.0f;
  std::vector<std::string> iconFrames;
};

// A row of the item table.
inline MenuItem Row(int id, int kind, int state = MENU_STATE_NORMAL, int columns = 0, int icons = 0, int shadow = 0,
                    float offsetY = 0.0f, int buttonId = -1) {
  return MenuItem{id, buttonId, kind, state, shadow, columns, icons, offsetY};
}

class DialogFixture : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    si->m_wVirtualWidth = 1024;
    si->m_wVirtualHeight = 768;
    world.m_menuFontSize = {16.0f, 24.0f, 0};
    world.m_gameFontSize = {10.0f, 20.0f, 0};
    world.m_wPopupTextBorder = 24;
    world.m_pFont = NewUniformFont(si, u"@");
    world.m_pStringsManager->OnRawSymbols(0, u"");
    world.m_pStringsManager->SetLineBreakRules(0);
    PackerWriter packer;
    packer.Add("buttons.slider.png", "png");
    OpenPacker(packer);
    dialog.reset(new TestDialog(si));
    Configure(dialog.get());
  }
  void TearDown() override {
    if (dialog) dialog->Unload();
    dialog.reset();
    world.m_pFont->Release();
    delete world.m_pFont;
    world.m_pFont = nullptr;
    UiFixture::TearDown();
  }

  // The sizes the menu's own configuration gives, frames without textures, the slider quad,
  // an icon mesh of 8 shapes and the navigation row.
  void Configure(TestDialog* d) {
    d->m_fScale = 16.0f;
    d->m_fWidthBorderRatio = 3.0f;
    d->m_fHeightFontRatio = 1.8f;
    d->m_fSliderHalfWidth = 5.0f;
    d->m_fSliderHalfHeight = 13.0f;
    d->m_fNormalHalf = 32.0f;
    d->m_fSmallHalf = 16.0f;
    d->m_fSmallBorderX = 0.15f;
    d->m_fSmallBorderY = 0.15f;
    d->m_fSpacing = 0.04f;
    d->m_aNavButtons[0].m_vPosition = {944, 688, 0};
    d->m_aNavButtons[1].m_vPosition = {838, 688, 0};
    d->m_aNavButtons[2].m_vPosition = {944, 688, 0};
    d->m_aNavButtons[3].m_vPosition = {90, 688, 0};
    d->m_pTextFrame = new CNinePartFrame(si);
    d->m_pButtonFrame = new CNinePartFrame(si);
    ASSERT_EQ(d->m_pTextFrame->Create(nullptr), 0);
    ASSERT_EQ(d->m_pButtonFrame->Create(nullptr), 0);
    ASSERT_EQ(d->Load(), 0);
    ASSERT_EQ(d->CreateItems(8), 0);
  }

  // The page's node of that id, found in the item tree.
  C3DContainer* Node(DWORD id) { return dialog->m_pItems ? dialog->m_pItems->FindByType(id) : nullptr; }
  C3DContainer* Column() {
    return static_cast<C3DContainer*>(dialog->m_pItems->m_listChildren.m_pFirst->pValue);
  }
  static std::vector<C3DContainer*> Children(C3DContainer* node) {
    std::vector<C3DContainer*> out;
    for (const ListNode* n = node->m_listChildren.m_pFirst; n; n = n->pNext)
      out.push_back(static_cast<C3DContainer*>(n->pValue));
    return out;
  }
  // The text node under an item node.
  static C3DContainerText* Label(C3DContainer* item) {
    for (C3DContainer* child : Children(item))
      if (child->GetClassFlags() == CONTAINER_CLASS_TEXT) return static_cast<C3DContainerText*>(child);
    return nullptr;
  }
  static std::u16string Text(C3DContainerText* label) {
    return label && label->GetText() ? std::u16string(label->GetText()) : std::u16string();
  }

  // A completed click (or a drag) from one point to another this frame.
  void Click(float pressX, float pressY, float x, float y) {
    si->m_mouseClicked[0] = 1;
    si->m_fMousePressX = pressX;
    si->m_fMousePressY = pressY;
    si->m_fMouseX = x;
    si->m_fMouseY = y;
  }
  void Click(const Vec3& at) { Click(at.x, at.y, at.x, at.y); }

  std::unique_ptr<TestDialog> dialog;
};
