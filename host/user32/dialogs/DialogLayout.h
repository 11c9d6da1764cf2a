// Geometry of the drawn dialogs: dialog units to pixels, the dropped list of a combo box,
// hit-testing and the tab order. Pure functions, so they can be checked without a display.
#pragma once

#include <vector>

namespace host::dialog {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool Contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
  int Right() const { return x + w; }
  int Bottom() const { return y + h; }
};

// Dialog units of an 8-point dialog font: 4 horizontal units to 6 pixels, 8 vertical to 13.
int UnitsToPixelsX(int units);
int UnitsToPixelsY(int units);
Rect UnitsToPixels(int x, int y, int cx, int cy);

// Height of a closed combo box field and of one line of its list, in pixels.
const int kComboFieldHeight = 20;
const int kListItemHeight = 13;
// Width of the drop button at the right of a combo field.
const int kDropButtonWidth = 16;

// Where a dropped list goes: below the field when it fits in the client area, else above when
// it fits there, else on the roomier side with as many lines as fit (the rest scroll).
struct DropList {
  Rect rect;          // includes a one-pixel frame
  int visibleCount = 0;
};
DropList LayOutDropList(const Rect& field, int dropHeight, int itemCount, int clientHeight);
// The item under a point of a dropped list, or -1.
int DropListItemAt(const DropList& list, int firstVisible, int itemCount, int x, int y);
// The first visible line that keeps an item in view, within the list's bounds.
int ScrollToShow(int firstVisible, int visibleCount, int index, int itemCount);

// Hit-testing: the last of the targets containing the point, or -1 (later controls lie on top).
struct HitTarget {
  Rect rect;
  bool takesPointer = false;
};
int TargetAt(const std::vector<HitTarget>& targets, int x, int y);

// The next tab stop after (or before) the current one, wrapping; -1 when there is none.
int NextTabStop(const std::vector<bool>& stops, int current, bool backwards);

// Pixel scale of a dialog on a desktop of this height: 1, or 2 on screens of 2000 lines and more.
int ScaleForDesktop(int desktopHeight);

}  // namespace host::dialog
