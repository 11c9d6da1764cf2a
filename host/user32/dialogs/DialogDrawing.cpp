/*
 * Paints one dialog afresh on each call, from the control records and what the session reports.
 * DrawDialog fetches the focused, pushed, dropped and default handles, fills the background, draws
 * group boxes, then the other visible controls, and last the open list, so later layers cover
 * earlier ones. The helpers work in unscaled client pixels; Painter multiplies by the scale just
 * before calling SDL. Geometry of the open list comes from DropListOf, which the input code uses
 * too, so an item is drawn where it can be hit.
 */
#include "user32/dialogs/DialogDrawing.h"

#include <SDL.h>

#include <vector>

#include "user32/dialogs/DialogFont.h"
#include "user32/dialogs/DialogInput.h"
#include "user32/dialogs/DialogRecords.h"

namespace host::dialog {

namespace {

struct Colour {
  Uint8 r, g, b;
};

const Colour kFace = {212, 208, 200};
const Colour kLight = {255, 255, 255};
const Colour kShadow = {128, 128, 128};
const Colour kDark = {64, 64, 64};
const Colour kText = {0, 0, 0};
const Colour kGreyText = {128, 128, 128};
const Colour kField = {255, 255, 255};
const Colour kSelection = {10, 36, 106};
const Colour kSelectionText = {255, 255, 255};

class Painter {
 public:
  Painter(SDL_Renderer* renderer, int scale) : m_renderer(renderer), m_scale(scale) {}

  // Shapes other than text end up here, so this is where their scaling happens: at scale 2, {3, 4,
  // 5, 1} becomes {6, 8, 10, 2}. An empty or negative size draws nothing, which lets callers
  // shrink a rectangle without checking it first.
  void Fill(const Rect& r, Colour c) {
    if (r.w <= 0 || r.h <= 0) return;
    SDL_SetRenderDrawColor(m_renderer, c.r, c.g, c.b, 255);
    SDL_Rect s = {r.x * m_scale, r.y * m_scale, r.w * m_scale, r.h * m_scale};
    SDL_RenderFillRect(m_renderer, &s);
  }
  void HLine(int x, int y, int w, Colour c) { Fill({x, y, w, 1}, c); }
  void VLine(int x, int y, int h, Colour c) { Fill({x, y, 1, h}, c); }

  // A two-pixel edge: raised (light above and left) or sunken.
  void Edge(const Rect& r, bool raised) {
    Colour outerTop = raised ? kLight : kShadow, outerBottom = raised ? kDark : kLight;
    Colour innerTop = raised ? kFace : kDark, innerBottom = raised ? kShadow : kFace;
    Frame(r, outerTop, outerBottom);
    Frame({r.x + 1, r.y + 1, r.w - 2, r.h - 2}, innerTop, innerBottom);
  }
  // The bottom and right lines come last, so the top-right and bottom-left corners take
  // bottomRight's colour.
  void Frame(const Rect& r, Colour topLeft, Colour bottomRight) {
    HLine(r.x, r.y, r.w, topLeft);
    VLine(r.x, r.y, r.h, topLeft);
    HLine(r.x, r.Bottom() - 1, r.w, bottomRight);
    VLine(r.Right() - 1, r.y, r.h, bottomRight);
  }
  // Every other pixel, as Windows draws a focus rectangle.
  void Dotted(const Rect& r) {
    for (int x = r.x; x < r.Right(); x += 2) {
      Fill({x, r.y, 1, 1}, kText);
      Fill({x, r.Bottom() - 1, 1, 1}, kText);
    }
    for (int y = r.y; y < r.Bottom(); y += 2) {
      Fill({r.x, y, 1, 1}, kText);
      Fill({r.Right() - 1, y, 1, 1}, kText);
    }
  }

  // Text whose top is at y, cut at maxWidth pixels; greyed text gets a light shadow.
  void Text(int x, int y, const std::u16string& text, int maxWidth, Colour c, bool greyed = false) {
    if (greyed) {
      // The shadow goes first, one pixel down and right, so the grey text covers it where they
      // overlap.
      Glyphs(x + 1, y + 1, text, maxWidth, kLight);
      c = kGreyText;
    }
    Glyphs(x, y, text, maxWidth, c);
  }

 private:
  // Collects one scaled square per set glyph pixel and hands them to SDL in one call. m_rects is a
  // member so its storage is reused from one text to the next.
  void Glyphs(int x, int y, const std::u16string& text, int maxWidth, Colour c) {
    m_rects.clear();
    // Only whole character cells are drawn: 50 pixels hold 8 characters of 6 pixels each, and a
    // zero or negative width holds none.
    int fits = maxWidth / kGlyphAdvance;
    for (int i = 0; i < (int)text.size() && i < fits; ++i) {
      const unsigned char* rows = GlyphRowsOf(text[i]);
      // Bit 0x10 of a row is its leftmost column and 0x01 the fifth.
      for (int row = 0; row < kGlyphRows; ++row)
        for (int col = 0; col < kGlyphColumns; ++col)
          if (rows[row] & (0x10 >> col))
            m_rects.push_back({(x + i * kGlyphAdvance + col) * m_scale, (y + row) * m_scale, m_scale, m_scale});
    }
    if (m_rects.empty()) return;
    SDL_SetRenderDrawColor(m_renderer, c.r, c.g, c.b, 255);
    SDL_RenderFillRects(m_renderer, m_rects.data(), (int)m_rects.size());
  }

  SDL_Renderer* m_renderer;
  int m_scale;
  std::vector<SDL_Rect> m_rects;
};

int CenteredTextTop(const Rect& r) { return r.y + (r.h - kGlyphRows) / 2; }

void DrawGroupBox(Painter& p, const Control& c) {
  const Rect& r = c.rect;
  // The border runs through the middle of the caption's height, 4 pixels below the control's top.
  // A shadow frame and a light one offset by a pixel make it look etched, and the second ends
  // exactly on the control's right and bottom edges.
  const int top = r.y + kGlyphRows / 2;
  p.Frame({r.x, top, r.w - 1, r.h - (top - r.y) - 1}, kShadow, kShadow);
  p.Frame({r.x + 1, top + 1, r.w - 1, r.h - (top - r.y) - 1}, kLight, kLight);
  const std::u16string text = TextOf(c);
  if (text.empty()) return;
  const int width = TextWidth(text) + 4;
  // Wipes the border behind the caption; the limit leaves at least 6 pixels of line at both sides
  // of a long one.
  p.Fill({r.x + 6, r.y, width < r.w - 12 ? width : r.w - 12, kGlyphRows + 1}, kFace);
  p.Text(r.x + 8, r.y, text, r.w - 16, kText, !Enabled(c));
}

void DrawCheckBox(Painter& p, const Control& c, bool focused, bool pushed) {
  const Rect& r = c.rect;
  const bool enabled = Enabled(c);
  Rect box = {r.x, r.y + (r.h - 13) / 2, 13, 13};
  p.Edge(box, false);
  p.Fill({box.x + 2, box.y + 2, 9, 9}, enabled && !pushed ? kField : kFace);
  if (c.check == BST_CHECKED) {
    // The classic tick: seven columns three pixels high, down then up.
    static const int kTickTop[7] = {2, 3, 4, 3, 2, 1, 0};
    for (int i = 0; i < 7; ++i) p.Fill({box.x + 3 + i, box.y + 3 + kTickTop[i], 1, 3}, enabled ? kText : kGreyText);
  }
  const std::u16string text = TextOf(c);
  const int textX = box.Right() + 4;
  const int textY = CenteredTextTop(r);
  p.Text(textX, textY, text, r.Right() - textX, kText, !enabled);
  if (focused) {
    int w = TextWidth(text) + 3;
    // A long caption's focus rectangle stops at the control's right edge: it starts at textX - 2,
    // hence the added 2.
    if (w > r.Right() - textX + 2) w = r.Right() - textX + 2;
    p.Dotted({textX - 2, textY - 2, w, kGlyphRows + 4});
  }
}

void DrawPushButton(Painter& p, const Control& c, bool focused, bool pushed, bool isDefault) {
  Rect r = c.rect;
  const bool enabled = Enabled(c);
  p.Fill(r, kFace);
  if (isDefault) {
    p.Frame(r, kText, kText);
    r = {r.x + 1, r.y + 1, r.w - 2, r.h - 2};
  }
  if (pushed)
    p.Frame(r, kShadow, kShadow);
  else
    p.Edge(r, true);
  const std::u16string text = TextOf(c);
  int width = TextWidth(text);
  // An overlong caption is limited to the room Text will use, so it starts 3 pixels in instead of
  // left of the button.
  if (width > r.w - 6) width = r.w - 6;
  const int shift = pushed ? 1 : 0;
  p.Text(r.x + (r.w - width) / 2 + shift, CenteredTextTop(r) + shift, text, r.w - 6, kText, !enabled);
  if (focused) p.Dotted({r.x + 3, r.y + 3, r.w - 6, r.h - 6});
}

void DrawDownArrow(Painter& p, int cx, int cy, Colour c) {
  // Rows of 7, 5, 3 and 1 pixels, each starting one pixel further right.
  for (int i = 0; i < 4; ++i) p.HLine(cx - 3 + i, cy - 1 + i, 7 - 2 * i, c);
}

void DrawCombo(Painter& p, const Control& c, bool focused, bool dropped) {
  const Rect& r = c.rect;
  const bool enabled = Enabled(c);
  p.Edge(r, false);
  Rect inside = {r.x + 2, r.y + 2, r.w - 4, r.h - 4};
  p.Fill(inside, enabled ? kField : kFace);
  Rect button = {inside.Right() - kDropButtonWidth, inside.y, kDropButtonWidth, inside.h};
  p.Fill(button, kFace);
  if (dropped)
    p.Frame(button, kShadow, kShadow);
  else
    p.Edge(button, true);
  DrawDownArrow(p, button.x + button.w / 2 + (dropped ? 1 : 0), button.y + button.h / 2 - 1 + (dropped ? 1 : 0),
                enabled ? kText : kGreyText);
  Rect text = {inside.x + 1, inside.y + 1, button.x - inside.x - 2, inside.h - 2};
  // While the list is open the selection colour belongs to its highlighted line, so the field goes
  // plain.
  const bool highlighted = focused && !dropped && enabled;
  if (highlighted) p.Fill(text, kSelection);
  // A selection outside the items, such as -1, leaves the field blank.
  if (c.selection >= 0 && c.selection < (int)c.items.size())
    p.Text(text.x + 2, CenteredTextTop(text), c.items[c.selection].text, text.w - 3,
           highlighted ? kSelectionText : kText, !enabled);
  if (highlighted) p.Dotted(text);
}

void DrawDropList(Painter& p, const Control& c, const Dialog& d) {
  DropList list = DropListOf(c, d);
  const Rect& r = list.rect;
  p.Frame(r, kText, kText);
  p.Fill({r.x + 1, r.y + 1, r.w - 2, r.h - 2}, kField);
  const int count = (int)c.items.size();
  const bool scrolls = count > list.visibleCount;
  const int barWidth = scrolls ? 10 : 0;
  for (int line = 0; line < list.visibleCount; ++line) {
    int index = c.firstVisible + line;
    if (index >= count) break;
    Rect item = {r.x + 1, r.y + 1 + line * kListItemHeight, r.w - 2 - barWidth, kListItemHeight};
    const bool hot = index == c.highlight;
    if (hot) p.Fill(item, kSelection);
    p.Text(item.x + 3, CenteredTextTop(item), c.items[index].text, item.w - 4, hot ? kSelectionText : kText);
  }
  if (scrolls) {
    Rect track = {r.Right() - 1 - barWidth, r.y + 1, barWidth, r.h - 2};
    p.Fill(track, kFace);
    // The thumb's share of the track is the visible share of the items. With 5 of 20 lines shown
    // the track is 65 pixels, the thumb 65 * 5 / 20 = 16 and the travel 49, so firstVisible 15
    // puts it right at the bottom.
    int thumbHeight = track.h * list.visibleCount / count;
    if (thumbHeight < 8) thumbHeight = 8;
    int travel = track.h - thumbHeight;
    int thumbTop = track.y + (count > list.visibleCount ? travel * c.firstVisible / (count - list.visibleCount) : 0);
    p.Edge({track.x, thumbTop, track.w, thumbHeight}, true);
  }
}

}  // namespace

void DrawDialog(SDL_Renderer* renderer, HWND hDlg, Session& session, int scale) {
  Dialog* d = FindDialog(hDlg);
  if (!renderer || !d) return;
  Painter p(renderer, scale < 1 ? 1 : scale);
  p.Fill({0, 0, d->clientWidth, d->clientHeight}, kFace);
  // Focus comes first because asking for it may move it, and moving it closes an open list, which
  // changes what Dropped returns.
  const HWND focus = session.Focus();
  const HWND pushed = session.Pushed();
  const HWND dropped = session.Dropped();
  const HWND defaultButton = session.DefaultButton();
  std::vector<Control*> controls = ControlsOf(*d);
  // Group boxes first: the controls they frame lie on them.
  for (Control* c : controls)
    if (c->visible && c->kind == Kind::GroupBox) DrawGroupBox(p, *c);
  for (Control* c : controls) {
    if (!c->visible) continue;
    const bool focused = c->handle == focus;
    switch (c->kind) {
      case Kind::GroupBox:
        break;
      case Kind::Static:
        p.Text(c->rect.x, c->rect.y, TextOf(*c), c->rect.w, kText, !Enabled(*c));
        break;
      case Kind::CheckBox:
      case Kind::AutoCheckBox:
        DrawCheckBox(p, *c, focused, c->handle == pushed);
        break;
      case Kind::PushButton:
      case Kind::DefPushButton:
        DrawPushButton(p, *c, focused, c->handle == pushed, c->handle == defaultButton);
        break;
      case Kind::ComboBox:
        DrawCombo(p, *c, focused, c->handle == dropped);
        break;
    }
  }
  if (Control* open = FindControl(dropped)) DrawDropList(p, *open, *d);
}

}  // namespace host::dialog
