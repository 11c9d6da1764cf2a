// Pictures drawn at build time: an RGBA canvas filled with gradients and outlined shapes,
// written out as a PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class Shape { Box, Circle, Triangle, Diamond, Star, Ring, Cross };

// The shape named "box", "circle" ... in a source; false for a name of no shape.
bool ShapeNamed(const std::string& name, Shape* out);
// The names, for the message that refuses another.
std::string ShapeNames();
// Each channel of 0xRRGGBB times f, kept within 0 .. 255.
uint32_t ScaledColour(uint32_t rgb, float f);

class Canvas {
 public:
  // A transparent canvas; sides should be powers of two, as every texture must be.
  Canvas(int width, int height);

  // Every pixel, from the top colour down to the bottom one (0xRRGGBB), opaque.
  void Gradient(uint32_t top, uint32_t bottom);
  // The shape filling the canvas less a margin, lit from its top-left, inside a dark outline
  // of the given width; outside stays as it was.
  void DrawShape(Shape shape, uint32_t colour, int outline);
  // A frame of the given width around the canvas.
  void Frame(uint32_t colour, int width);
  // The colour laid over one pixel with the given opacity (0 to 255); outside does nothing.
  void Blend(int x, int y, uint32_t colour, int opacity);

  // The other canvas drawn over this one with its top-left corner at (x, y), blended by its
  // alpha; what falls outside is cut.
  void Paste(const Canvas& other, int x, int y);

  std::string Png() const;
  // Without the alpha channel.
  std::string Jpeg() const;

 private:
  // Where (x, y) lies against the shape: below 0 inside, 0 on its edge, in pixels.
  float Distance(Shape shape, float x, float y) const;
  void Put(int x, int y, uint32_t rgb, uint8_t alpha);

  int m_width, m_height;
  std::vector<uint8_t> m_rgba;
};

// A size x size picture of the shape in the colour, outlined, on a transparent ground.
std::string ShapePicture(Shape shape, uint32_t colour, int size);
