/*
 * Draws into one row-major array of RGBA bytes and hands it to the image writers. DrawShape asks
 * Distance about the centre of each pixel: the sign tells inside from outside, and the depth tells
 * outline from fill. Gradient, DrawShape and Frame replace pixels through Put, while Paste and
 * Blend mix with what is already there, so the order of calls decides what stays visible.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>

#include "ImageWriters.h"

namespace {

// ShapeNamed and ShapeNames both read this table. A new Shape needs a row here and a case in
// Canvas::Distance.
const struct {
  const char* name;
  Shape shape;
} kShapes[] = {{"box", Shape::Box},         {"circle", Shape::Circle}, {"triangle", Shape::Triangle},
               {"diamond", Shape::Diamond}, {"star", Shape::Star},     {"ring", Shape::Ring},
               {"cross", Shape::Cross}};

uint32_t Scaled(uint32_t rgb, float f) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    // Clamped before the shift, or a bright channel would spill into its neighbour. The fraction
    // is cut off: 0xC04040 times 1.3 gives 249.6 and 83.2, so 0xF95353.
    const float v = std::min(255.0f, std::max(0.0f, ((rgb >> shift) & 0xFF) * f));
    out |= (uint32_t)v << shift;
  }
  return out;
}

// The signed distance from p to a polygon's edges, below 0 inside (even-odd rule).
float PolygonDistance(const std::vector<std::pair<float, float>>& poly, float x, float y) {
  float best = 1e9f;
  bool inside = false;
  // j trails i by one and starts at the last point, so the closing edge is measured too.
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const float ax = poly[j].first, ay = poly[j].second, bx = poly[i].first, by = poly[i].second;
    const float dx = bx - ax, dy = by - ay;
    // How far along the edge the nearest point lies, held to 0 .. 1 so that it stays between the
    // ends. Two equal neighbouring points would divide by zero.
    const float t = std::max(0.0f, std::min(1.0f, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)));
    best = std::min(best, std::hypot(x - ax - t * dx, y - ay - t * dy));
    // Counts the edges that a ray from the point towards larger x crosses; an odd count means
    // inside. A level edge fails the first test, so dy is not 0 where it divides.
    if ((ay > y) != (by > y) && x < ax + (y - ay) * dx / dy) inside = !inside;
  }
  return inside ? -best : best;
}

}  // namespace

bool ShapeNamed(const std::string& name, Shape* out) {
  for (const auto& s : kShapes)
    if (name == s.name) {
      *out = s.shape;
      return true;
    }
  return false;
}

uint32_t ScaledColour(uint32_t rgb, float f) { return Scaled(rgb, f); }

std::string ShapeNames() {
  std::string names;
  for (const auto& s : kShapes) names += std::string(names.empty() ? "" : ", ") + s.name;
  return names;
}

Canvas::Canvas(int width, int height) : m_width(width), m_height(height), m_rgba((size_t)width * height * 4, 0) {}

void Canvas::Put(int x, int y, uint32_t rgb, uint8_t alpha) {
  // Nothing checks x and y here: callers must keep them inside the canvas.
  uint8_t* p = &m_rgba[((size_t)y * m_width + x) * 4];
  p[0] = (uint8_t)(rgb >> 16);
  p[1] = (uint8_t)(rgb >> 8);
  p[2] = (uint8_t)rgb;
  p[3] = alpha;
}

void Canvas::Gradient(uint32_t top, uint32_t bottom) {
  for (int y = 0; y < m_height; ++y) {
    // Dividing by the height less one gives the last row exactly the bottom colour; a canvas of
    // one row takes the top colour.
    const float t = m_height > 1 ? (float)y / (m_height - 1) : 0.0f;
    uint32_t rgb = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
      const float a = (float)((top >> shift) & 0xFF), b = (float)((bottom >> shift) & 0xFF);
      rgb |= (uint32_t)std::lround(a + (b - a) * t) << shift;
    }
    for (int x = 0; x < m_width; ++x) Put(x, y, rgb, 0xFF);
  }
}

float Canvas::Distance(Shape shape, float x, float y) const {
  const float margin = 2.0f;
  const float cx = m_width / 2.0f, cy = m_height / 2.0f;
  const float rx = cx - margin, ry = cy - margin;
  // In units of the smaller half side, so the shapes keep their proportions on any canvas.
  const float r = std::min(rx, ry);
  const float px = x - cx, py = y - cy;
  switch (shape) {
    case Shape::Box:
      // Beyond a corner this is less than the true distance, which does no harm: DrawShape uses
      // only the sign there.
      return std::max(std::fabs(px) - rx, std::fabs(py) - ry);
    case Shape::Circle:
      return std::hypot(px, py) - r;
    case Shape::Ring:
      // A band 0.3 r to either side of a circle of radius 0.7 r, so it runs from 0.4 r out to r.
      return std::fabs(std::hypot(px, py) - 0.7f * r) - 0.3f * r;
    case Shape::Cross:
      // Two crossed bars joined by taking the smaller distance. Where they overlap the deeper one
      // counts, so no outline is drawn across the middle.
      return std::min(std::max(std::fabs(px) - r, std::fabs(py) - 0.3f * r),
                      std::max(std::fabs(px) - 0.3f * r, std::fabs(py) - r));
    case Shape::Triangle:
      return PolygonDistance({{cx, cy - ry}, {cx + rx, cy + ry}, {cx - rx, cy + ry}}, x, y);
    case Shape::Diamond:
      return PolygonDistance({{cx, cy - ry}, {cx + rx, cy}, {cx, cy + ry}, {cx - rx, cy}}, x, y);
    case Shape::Star: {
      std::vector<std::pair<float, float>> points;
      for (int k = 0; k < 10; ++k) {
        // Starts at -90 degrees, which is up because y grows downwards, and steps by 36. Even
        // points are the tips; odd ones, at 0.45 r, are the notches.
        const float a = -1.5707963f + k * 0.62831853f;
        const float s = k % 2 ? 0.45f : 1.0f;
        points.push_back({cx + s * r * std::cos(a), cy + s * r * std::sin(a)});
      }
      return PolygonDistance(points, x, y);
    }
  }
  // Reached only for a value outside the enum; being positive, it draws nothing.
  return 1.0f;
}

void Canvas::DrawShape(Shape shape, uint32_t colour, int outline) {
  for (int y = 0; y < m_height; ++y)
    for (int x = 0; x < m_width; ++x) {
      const float d = Distance(shape, x + 0.5f, y + 0.5f);
      if (d > 0.0f) continue;
      // Lighter towards the top-left, darker towards the bottom-right.
      const float light = 1.25f - 0.5f * (x + y) / (float)(m_width + m_height);
      // The outline lies within the shape: with a width of 3 it covers depths from 0 to just under
      // 3 pixels.
      Put(x, y, d > -outline ? Scaled(colour, 0.3f) : Scaled(colour, light), 0xFF);
    }
}

void Canvas::Frame(uint32_t colour, int width) {
  for (int y = 0; y < m_height; ++y)
    for (int x = 0; x < m_width; ++x)
      if (x < width || y < width || x >= m_width - width || y >= m_height - width) Put(x, y, colour, 0xFF);
}

void Canvas::Paste(const Canvas& other, int x, int y) {
  for (int oy = 0; oy < other.m_height; ++oy)
    for (int ox = 0; ox < other.m_width; ++ox) {
      const int tx = x + ox, ty = y + oy;
      if (tx < 0 || ty < 0 || tx >= m_width || ty >= m_height) continue;
      const uint8_t* s = &other.m_rgba[((size_t)oy * other.m_width + ox) * 4];
      uint8_t* d = &m_rgba[((size_t)ty * m_width + tx) * 4];
      const int a = s[3];
      // Alpha 255 copies the source and 0 keeps the target. At alpha 128, 200 over 100 gives
      // (25600 + 12700) / 255 = 150.
      for (int k = 0; k < 3; ++k) d[k] = (uint8_t)((s[k] * a + d[k] * (255 - a)) / 255);
      // An opaque target stays opaque: alpha 128 over 255 gives 128 + 127 = 255.
      d[3] = (uint8_t)(a + d[3] * (255 - a) / 255);
    }
}

void Canvas::Blend(int x, int y, uint32_t colour, int opacity) {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height || opacity <= 0) return;
  uint8_t* p = &m_rgba[((size_t)y * m_width + x) * 4];
  for (int k = 0; k < 3; ++k) {
    // Shifts of 16, 8 and 0 match the red, green, blue order of the bytes. Alpha is not touched,
    // so a colour laid on a transparent pixel remains unseen.
    const int value = (int)((colour >> (16 - 8 * k)) & 0xFF);
    p[k] = (uint8_t)((p[k] * (255 - opacity) + value * opacity) / 255);
  }
}

std::string Canvas::Jpeg() const {
  JpegFixture f;
  f.width = m_width;
  f.height = m_height;
  // Takes three bytes of every four. A transparent pixel shows its stored colour, which is black
  // where nothing was drawn.
  for (size_t i = 0; i < m_rgba.size(); i += 4) f.pixels.insert(f.pixels.end(), &m_rgba[i], &m_rgba[i] + 3);
  return WriteJpegBytes(f);
}

std::string Canvas::Png() const {
  PngFixture f;
  f.width = (uint32_t)m_width;
  f.height = (uint32_t)m_height;
  f.colorType = 6;  // RGBA
  f.rows = m_rgba;
  return WritePngBytes(f);
}

std::string ShapePicture(Shape shape, uint32_t colour, int size) {
  Canvas c(size, size);
  c.DrawShape(shape, colour, 3);
  return c.Png();
}
