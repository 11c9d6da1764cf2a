/*
 * Converts dialog units to pixels, places and hit-tests dropped lists, and searches pointer
 * targets and tab stops, with no state kept between calls. LayOutDropList fixes a list's rectangle
 * and line count; DropListItemAt and ScrollToShow then work from that result, so hits and
 * scrolling agree with the layout.
 */
#include "user32/dialogs/DialogLayout.h"

namespace host::dialog {

namespace {

// Rounded to the nearest pixel, as MulDiv does.
int Scale(int units, int numerator, int denominator) {
  // Widened so the product cannot overflow. Half the divisor is added away from zero: 5 units
  // across give 30 / 4, rounded to 8, and -5 gives -8.
  long long product = (long long)units * numerator;
  long long half = denominator / 2;
  return (int)(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

}  // namespace

int UnitsToPixelsX(int units) { return Scale(units, 6, 4); }
int UnitsToPixelsY(int units) { return Scale(units, 13, 8); }

Rect UnitsToPixels(int x, int y, int cx, int cy) {
  return {UnitsToPixelsX(x), UnitsToPixelsY(y), UnitsToPixelsX(cx), UnitsToPixelsY(cy)};
}

DropList LayOutDropList(const Rect& field, int dropHeight, int itemCount, int clientHeight) {
  DropList list;
  if (itemCount <= 0) itemCount = 1;  // an empty list still opens, one blank line high
  // The field and the 2 frame pixels come off first: a dropHeight of 100 over a 20-pixel field
  // leaves 78, which is 6 lines.
  int wanted = (dropHeight - field.h - 2) / kListItemHeight;
  if (wanted < 1) wanted = 1;
  if (wanted > itemCount) wanted = itemCount;
  const int below = clientHeight - field.Bottom();
  const int above = field.y;
  auto fits = [&](int space) { return wanted * kListItemHeight + 2 <= space; };
  bool down = true;
  if (!fits(below)) down = !fits(above) && below >= above;
  const int space = down ? below : above;
  int count = wanted;
  if (!fits(space)) count = (space - 2) / kListItemHeight;
  if (count < 1) count = 1;
  const int height = count * kListItemHeight + 2;
  list.visibleCount = count;
  list.rect = {field.x, down ? field.Bottom() : field.y - height, field.w, height};
  return list;
}

int DropListItemAt(const DropList& list, int firstVisible, int itemCount, int x, int y) {
  const Rect& r = list.rect;
  if (!r.Contains(x, y)) return -1;
  int line = (y - r.y - 1) / kListItemHeight;
  if (y - r.y - 1 < 0 || line >= list.visibleCount) return -1;
  int index = firstVisible + line;
  return index >= 0 && index < itemCount ? index : -1;
}

int ScrollToShow(int firstVisible, int visibleCount, int index, int itemCount) {
  if (visibleCount < 1) visibleCount = 1;
  if (index >= 0) {
    if (index < firstVisible) firstVisible = index;
    if (index >= firstVisible + visibleCount) firstVisible = index - visibleCount + 1;
  }
  int last = itemCount - visibleCount;
  // A list shorter than its window makes last negative, so the clamp to 0 must follow this one.
  if (firstVisible > last) firstVisible = last;
  if (firstVisible < 0) firstVisible = 0;
  return firstVisible;
}

int TargetAt(const std::vector<HitTarget>& targets, int x, int y) {
  for (int i = (int)targets.size() - 1; i >= 0; --i)
    if (targets[i].takesPointer && targets[i].rect.Contains(x, y)) return i;
  return -1;
}

int NextTabStop(const std::vector<bool>& stops, int current, bool backwards) {
  const int n = (int)stops.size();
  if (n == 0) return -1;
  // Set so that the first step lands on index 0, or on the last one when going backwards.
  if (current < 0 || current >= n) current = backwards ? 0 : n - 1;
  for (int step = 1; step <= n; ++step) {
    int i = backwards ? (current - step + n * 2) % n : (current + step) % n;
    if (stops[i]) return i;
  }
  return -1;
}

int ScaleForDesktop(int desktopHeight) { return desktopHeight >= 2000 ? 2 : 1; }

}  // namespace host::dialog
