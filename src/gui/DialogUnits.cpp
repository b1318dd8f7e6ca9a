/*
 * Converts template dialog units to pixels from two bases measured on a font: the rounded average
 * letter width and the line height. X scales by base width over 4 and Y by base height over 8,
 * each rounded through MulDiv.
 */
#include "gui/DialogUnits.h"

#include <QFontMetrics>
#include <cstdint>

namespace lexaport::gui {

// The product is taken in 64 bits so it cannot overflow int. MulDiv(7, 6, 4) = (42 + 2) / 4 = 11,
// and MulDiv(-7, 6, 4) = (-42 - 2) / 4 = -11. c must not be zero.
int MulDiv(int a, int b, int c) {
  const std::int64_t product = static_cast<std::int64_t>(a) * b;
  const std::int64_t half = c / 2;
  return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

DialogUnits::DialogUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  const int letters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // A 52-letter advance of 364 pixels gives 364 / 26 = 14, then (14 + 1) / 2 = 7: half the doubled
  // average, rounded.
  baseWidth_ = (letters / 26 + 1) / 2;
  baseHeight_ = metrics.height();
}

int DialogUnits::X(int units) const { return MulDiv(units, baseWidth_, 4); }
int DialogUnits::Y(int units) const { return MulDiv(units, baseHeight_, 8); }

QRect DialogUnits::Rect(int x, int y, int width, int height) const {
  const int left = X(x), top = Y(y);
  return {left, top, X(x + width) - left, Y(y + height) - top};
}

}  // namespace lexaport::gui
