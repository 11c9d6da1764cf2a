#include "Pictures.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>
#include <stdexcept>

#include "Canvas.h"
#include "CharsetFixtures.h"
#include "Sources.h"
#include "image/ImageCodecs.h"

namespace {

bool EndsWith(const std::string& s, const std::string& end) {
  // The size test comes first, as the subtraction would wrap for a shorter string.
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// One picture's line: its colours and its label (empty for none).
struct PictureLine {
  // "clear": nothing at all, what lies under it shows through.
  bool clear = false;
  uint32_t top = 0, bottom = 0;
  // Kept apart from an empty label: "-" sets this and clears the label, so nothing is written,
  // while a line without a label falls back to PictureLabel.
  bool named = false;  // the line gives the label (or "-")
  std::string label;
  // A picture cut into a grid of cells by the menus: a label for each cell, row by row.
  int cells = 0;
  // May be shorter than the grid, and an empty entry leaves its cell without text.
  std::vector<std::string> cellLabels;
};

// "cells <n> <label>;<label>;..." of a picture whose n x n cells the game shows one by one.
void ReadCells(const std::string& path, int line, const std::string& rest, PictureLine* p) {
  std::istringstream in(rest);
  std::string word, count;
  in >> word >> count;
  // Only these two single digits pass, which makes the conversion from count[0] below valid.
  if (count != "2" && count != "4") Fail(path, line, "expected \"cells <2 or 4> <label>;<label>...\"");
  p->cells = count[0] - '0';
  std::string labels;
  std::getline(in, labels);
  // With no labels the search returns npos, and the minimum turns that into the string's end, so
  // substr gives an empty string and does not throw.
  std::istringstream each(labels.substr(std::min(labels.size(), labels.find_first_not_of(" \t"))));
  // An empty piece still takes up a cell: "A;;C" labels the first and third and skips the second.
  for (std::string label; std::getline(each, label, ';');) p->cellLabels.push_back(label);
  if (p->cellLabels.size() > (size_t)(p->cells * p->cells)) Fail(path, line, "more labels than cells");
}

PictureLine ReadLine(const std::string& path, const SourceLine& l) {
  std::istringstream in(l.value);
  std::string top, bottom;
  // Handled before the colours, since a single word would fail the test for two.
  if (Trim(l.value) == "clear") {
    PictureLine p;
    p.clear = true;
    return p;
  }
  if (!(in >> top >> bottom)) Fail(path, l.number, "expected \"<picture> = <top RRGGBB> <bottom RRGGBB> [<label>]\"");
  PictureLine p;
  p.top = ReadColour(path, l.number, top);
  p.bottom = ReadColour(path, l.number, bottom);
  std::string rest;
  std::getline(in, rest);
  const size_t first = rest.find_first_not_of(" \t");
  if (first != std::string::npos) {
    p.named = true;
    p.label = rest.substr(first);
    if (p.label == "-") p.label.clear();
    // RenderLabel looks up each byte as one character, so text in a multi-byte encoding would find
    // the wrong glyphs.
    for (char c : p.label)
      if ((unsigned char)c >= 0x80) Fail(path, l.number, "a label is written in ASCII");
    // A grid's labels move to cellLabels and the common label is emptied.
    if (p.label.compare(0, 6, "cells ") == 0) {
      ReadCells(path, l.number, p.label, &p);
      p.label.clear();
    }
  }
  return p;
}

// The line of a picture: its own, else the one of the longest start ("...*") it has.
const PictureLine* LineOf(const std::map<std::string, PictureLine>& lines, const std::string& name) {
  // An exact name wins over a wildcard, however long. The pointer returned leads into the map,
  // which must outlive it.
  const auto own = lines.find(name);
  if (own != lines.end()) return &own->second;
  const PictureLine* best = nullptr;
  size_t longest = 0;
  for (const auto& l : lines) {
    if (!EndsWith(l.first, "*")) continue;
    const std::string start = l.first.substr(0, l.first.size() - 1);
    // The longest matching start wins: for "menu_1.png", "menu*" beats "*", whose empty start fits
    // any name. With no match at all the result is null, and DrawPictures reports it.
    if (name.compare(0, start.size(), start) == 0 && (!best || start.size() >= longest)) {
      best = &l.second;
      longest = start.size();
    }
  }
  return best;
}

// Full-screen pictures are drawn larger, the particle atlases smaller; all are powers of two.
int PictureSize(const std::string& name) {
  // Tested first, so a name with "screenshot" is 64 pixels even when it ends in ".jpg" or also
  // contains "background".
  if (name.find(".4x4.") != std::string::npos || name.find("screenshot") != std::string::npos) return 64;
  if (EndsWith(name, ".jpg") || name.find("1024x768") != std::string::npos ||
      name.find("background") != std::string::npos || name.find("loading") != std::string::npos ||
      name.find("more_") != std::string::npos)
    return 512;
  return 256;
}

// The glyphs of the font's first page as coverage, top row first.
struct LabelFont {
  int width = 0, height = 0;
  std::vector<uint8_t> coverage;
  std::map<char16_t, CharsetRect> rects;
};

LabelFont ReadLabelFont(const GameDataFont& font) {
  // Declared outside the branch because page and png may point into it until the end of the
  // function.
  CharsetBakeResult baked;
  const CharsetPageDesc* page = font.desc.pages.empty() ? nullptr : &font.desc.pages[0];
  const std::string* png = font.pages.empty() ? nullptr : &font.pages[0];
  // Without a page of its own to read, the font falls back to one baked here.
  if (!page || !png) {
    const std::string error = BakeGameFontFirstPage(&baked);
    if (!error.empty()) throw std::runtime_error("the labels' font: " + error);
    page = &baked.desc.pages[0];
    png = &baked.pagePngs[0];
  }
  DecodedImage image;
  DecodeFailure why;
  // Four bytes a pixel are required, since the copy below takes the fourth, alpha, as the
  // coverage.
  if (FAILED(DecodePng(reinterpret_cast<const BYTE*>(png->data()), png->size(), &image, &why)) || image.byBits != 32)
    throw std::runtime_error(std::string("the font's first page does not decode: ") + why.szText);
  LabelFont f;
  f.width = image.wWidth;
  f.height = image.wHeight;
  f.coverage.resize((size_t)f.width * f.height);
  // The decoded rows run from the bottom up, so they are turned over: row 0 of a 256-row page is
  // read from row 255.
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x)
      f.coverage[(size_t)y * f.width + x] = image.pPixels[((size_t)(f.height - 1 - y) * f.width + x) * 4 + 3];
  // The pixels belong to this function after decoding and are released once copied.
  free(image.pPixels);
  // Stops at the shorter of the two lists, so every stored character has a rectangle.
  for (size_t s = 0; s < page->characters.size() && s < page->rects.size(); ++s)
    f.rects[(char16_t)page->characters[s]] = page->rects[s];
  return f;
}

struct Coverage {
  int width = 0, height = 0;
  std::vector<uint8_t> v;
  // Does no range check; callers must keep x and y inside.
  uint8_t at(int x, int y) const { return v[(size_t)y * width + x]; }
};

// The label's lines at the font's own size, each centred on the widest.
Coverage RenderLabel(const LabelFont& font, const std::string& label) {
  std::vector<std::string> lines;
  std::istringstream in(label);
  // A "|" in the label starts a new line.
  for (std::string line; std::getline(in, line, '|');) lines.push_back(line);
  // The tallest glyph of the whole label, used as the height of every line.
  int cell = 0;
  std::vector<int> widths;
  for (const std::string& line : lines) {
    int w = 0;
    for (char c : line) {
      const auto r = font.rects.find((char16_t)(unsigned char)c);
      // A character the font lacks takes no width. The drawing pass below skips it too, which
      // keeps the pen in step with the widths measured here.
      if (r == font.rects.end()) continue;
      // Rectangles are fractions of the page, and the half rounds to whole pixels: 0.125 of 256
      // gives 32.
      w += (int)((r->second[2] - r->second[0]) * font.width + 0.5f);
      cell = std::max(cell, (int)((r->second[3] - r->second[1]) * font.height + 0.5f));
    }
    widths.push_back(w);
  }
  Coverage out;
  out.width = widths.empty() ? 0 : *std::max_element(widths.begin(), widths.end());
  out.height = cell * (int)lines.size();
  out.v.assign((size_t)out.width * out.height, 0);
  for (size_t l = 0; l < lines.size(); ++l) {
    // Half the spare width goes to the left: a line of 60 in a label of 100 starts at 20. The pen
    // moves by the same rounded widths that were summed above, so it stays within the row.
    int pen = (out.width - widths[l]) / 2;
    for (char c : lines[l]) {
      const auto r = font.rects.find((char16_t)(unsigned char)c);
      if (r == font.rects.end()) continue;
      const int x0 = (int)(r->second[0] * font.width + 0.5f), y0 = (int)(r->second[1] * font.height + 0.5f);
      const int w = (int)((r->second[2] - r->second[0]) * font.width + 0.5f);
      for (int y = 0; y < cell && y0 + y < font.height; ++y)
        for (int x = 0; x < w && x0 + x < font.width; ++x) {
          uint8_t& d = out.v[(size_t)(l * cell + y) * out.width + pen + x];
          d = std::max(d, font.coverage[(size_t)(y0 + y) * font.width + x0 + x]);
        }
      pen += w;
    }
  }
  return out;
}

// Coverage between the pixels of a label, for drawing it larger than the font's size.
int Bilinear(const Coverage& c, double x, double y) {
  // Clamped so that positions beyond the rim repeat the edge pixel: x = -0.25 gives pixel 0, and
  // its fraction becomes 0.
  const int x0 = std::max(0, std::min(c.width - 1, (int)x)), y0 = std::max(0, std::min(c.height - 1, (int)y));
  const int x1 = std::min(c.width - 1, x0 + 1), y1 = std::min(c.height - 1, y0 + 1);
  const double fx = std::max(0.0, std::min(1.0, x - x0)), fy = std::max(0.0, std::min(1.0, y - y0));
  const double top = c.at(x0, y0) * (1 - fx) + c.at(x1, y0) * fx, bottom = c.at(x0, y1) * (1 - fx) + c.at(x1, y1) * fx;
  return (int)(top * (1 - fy) + bottom * fy + 0.5);
}

// The average of the label's pixels under one pixel of a smaller copy.
int Box(const Coverage& c, double scale, int x, int y) {
  // At scale 0.5, x = 3 covers source columns 6 and 7. The maximum keeps at least one column when
  // rounding would leave none.
  const int sx0 = (int)(x / scale), sx1 = std::max(sx0 + 1, std::min(c.width, (int)((x + 1) / scale)));
  const int sy0 = (int)(y / scale), sy1 = std::max(sy0 + 1, std::min(c.height, (int)((y + 1) / scale)));
  int sum = 0, n = 0;
  for (int sy = sy0; sy < sy1 && sy < c.height; ++sy)
    for (int sx = sx0; sx < sx1 && sx < c.width; ++sx, ++n) sum += c.at(sx, sy);
  // Guards the division when the box lies wholly outside the label.
  return n ? sum / n : 0;
}

// The label scaled to fill the middle of a picture of the given size.
Coverage FitLabel(const Coverage& label, int size) {
  Coverage out;
  // A label with no drawable glyph gives an empty result, which also avoids dividing by zero
  // below.
  if (label.width == 0 || label.height == 0) return out;
  // The tightest limit decides: at most 4 times the font's size, 86% of the width and 45% of the
  // height. For size 256 and a label of 100 x 20 these are 4, 2.2 and 5.76, so it becomes 220 x
  // 44.
  const double scale = std::min({4.0, 0.86 * size / label.width, 0.45 * size / label.height});
  out.width = std::max(1, (int)(label.width * scale));
  out.height = std::max(1, (int)(label.height * scale));
  out.v.assign((size_t)out.width * out.height, 0);
  // Enlarging samples at pixel centres, hence the halves: at scale 2 output pixel 0 reads position
  // -0.25. A scale of 1 or less takes the average of Box.
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x)
      out.v[(size_t)y * out.width + x] =
          (uint8_t)(scale > 1.0 ? Bilinear(label, (x + 0.5) / scale - 0.5, (y + 0.5) / scale - 0.5) : Box(label, scale, x, y));
  return out;
}

// White letters over a dark shadow, in the middle of the picture.
// In the middle of the square of the given size at (x, y).
void WriteLabel(const Coverage& label, int x0, int y0, int size, Canvas* canvas) {
  const int left = x0 + (size - label.width) / 2, top = y0 + (size - label.height) / 2;
  // The shadow's shift grows with the picture: 2 pixels at 256, and never less than 1.
  const int offset = std::max(1, size / 128);
  // The whole shadow is laid down before any letter. In a single loop, the shadow of one pixel
  // would darken letter pixels already drawn to its lower right.
  for (int y = 0; y < label.height; ++y)
    for (int x = 0; x < label.width; ++x) canvas->Blend(left + x + offset, top + y + offset, 0, label.at(x, y) * 3 / 4);
  for (int y = 0; y < label.height; ++y)
    for (int x = 0; x < label.width; ++x) canvas->Blend(left + x, top + y, 0xFFFFFF, label.at(x, y));
}

// A colour a third as bright, for the outline.
uint32_t Darker(uint32_t top, uint32_t bottom) {
  uint32_t rgb = 0;
  // Each channel is summed and divided by 6, the mean of two colours and then a third of it: 0xFF
  // and 0x81 give 384 / 6 = 64. The most is 510 / 6 = 85, so no channel spills into the next.
  for (int shift = 0; shift <= 16; shift += 8)
    rgb |= ((((top >> shift) & 0xFF) + ((bottom >> shift) & 0xFF)) / 6) << shift;
  return rgb;
}

// Each cell outlined, with its own label in its middle.
void WriteCells(const PictureLine& line, int size, const LabelFont& font, Canvas* canvas) {
  const int cell = size / line.cells;
  const uint32_t edge = Darker(line.top, line.bottom);
  // Starts at 1 because the outer edge is already framed by Picture. Each line is two pixels wide,
  // on both sides of the border: columns 63 and 64 for cells of 64.
  for (int c = 1; c < line.cells; ++c)
    for (int t = 0; t < size; ++t)
      for (int w = -1; w <= 0; ++w) {
        canvas->Blend(c * cell + w, t, edge, 255);
        canvas->Blend(t, c * cell + w, edge, 255);
      }
  // Labels fill the grid row by row: with 4 cells a side, label 5 goes to column 1, row 1.
  for (size_t i = 0; i < line.cellLabels.size(); ++i)
    if (!line.cellLabels[i].empty())
      WriteLabel(FitLabel(RenderLabel(font, line.cellLabels[i]), cell), (int)(i % line.cells) * cell,
                 (int)(i / line.cells) * cell, cell, canvas);
}

// A vertical gradient inside a darker outline, the label in the middle.
std::string Picture(const std::string& name, const PictureLine& line, const LabelFont& font) {
  const int size = PictureSize(name);
  Canvas canvas(size, size);
  // Nothing has been painted yet, so the canvas goes out as it was created.
  if (line.clear) return canvas.Png();
  canvas.Gradient(line.top, line.bottom);
  canvas.Frame(Darker(line.top, line.bottom), std::max(2, size / 64));
  if (line.cells) {
    WriteCells(line, size, font, &canvas);
  } else {
    // The name supplies the text only when the line is silent about it.
    const std::string label = line.named ? line.label : PictureLabel(name);
    if (!label.empty()) WriteLabel(FitLabel(RenderLabel(font, label), size), 0, 0, size, &canvas);
  }
  return EndsWith(name, ".jpg") ? canvas.Jpeg() : canvas.Png();
}

bool IsSizePart(const std::string& part) {
  const size_t x = part.find('x');
  if (x == std::string::npos || x == 0 || x + 1 == part.size()) return false;
  // Digits must fill both sides of the first "x": "4x4" and "1024x768" pass, "4xx4" and "x4" do
  // not.
  return part.find_first_not_of("0123456789", 0) == x && part.find_first_not_of("0123456789", x + 1) == std::string::npos;
}

}  // namespace

std::string PictureLabel(const std::string& name) {
  // Without a slash npos + 1 wraps to 0 and the whole name is kept.
  std::string base = name.substr(name.find_last_of('/') + 1);
  const size_t dot = base.find_last_of('.');
  if (dot != std::string::npos) base.erase(dot);
  std::vector<std::string> parts;
  std::istringstream in(base);
  // Size parts are dropped and the others joined again: "textures/menu.4x4.png" becomes "menu.4x4"
  // and then "menu".
  for (std::string part; std::getline(in, part, '.');)
    if (!IsSizePart(part)) parts.push_back(part);
  std::string label;
  for (const std::string& part : parts) label += (label.empty() ? "" : ".") + part;
  return label;
}

void DrawPictures(const std::string& path, const std::vector<std::string>& names, GameDataSources* sources) {
  std::map<std::string, PictureLine> lines;
  // All lines are parsed before anything is drawn, so a mistake is reported even in a line that no
  // picture uses.
  for (const SourceLine& l : ReadKeyedLines(path)) lines[l.key] = ReadLine(path, l);
  // Uses the font already held in sources, so that has to be filled in before this call if the
  // labels are to use it.
  const LabelFont font = ReadLabelFont(sources->font);
  for (const std::string& name : names) {
    const PictureLine* line = LineOf(lines, name);
    if (!line) throw SourceError(path + ": no line names " + name + " (\"*\" names every picture)");
    sources->pictures[name] = Picture(name, *line, font);
  }
}
