#pragma once
// Dialog units: the dialogs are laid out in units of the dialog font's average character width
// (a quarter of it horizontally) and height (an eighth of it vertically), so that they keep their
// proportions with whatever font the desktop uses. The conversion is the one the dialog templates
// were drawn for: the average width of the 52 Latin letters, rounded, and the font's line height.

#include <QFont>
#include <QRect>
#include <QSize>

namespace lexaport::gui {

class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);
  DialogUnits(int baseWidth, int baseHeight) : baseWidth_(baseWidth), baseHeight_(baseHeight) {}

  int X(int units) const;
  int Y(int units) const;
  QSize Size(int width, int height) const { return {X(width), Y(height)}; }
  // A rectangle of the template: its corners are converted, not its size, so that neighbouring
  // controls keep touching where they touch in units.
  QRect Rect(int x, int y, int width, int height) const;

  int BaseWidth() const { return baseWidth_; }
  int BaseHeight() const { return baseHeight_; }

 private:
  int baseWidth_;
  int baseHeight_;
};

// a * b / c rounded to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c);

}  // namespace lexaport::gui
