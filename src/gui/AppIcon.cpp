#include "gui/AppIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace lexaport::gui {
namespace {

// A dark blue rounded square with a paper tape of steno strokes (white keys, two rows) and an
// arrow into the writer.
QPixmap Draw(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / 64.0, size / 64.0);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x1f, 0x4e, 0x79));
  painter.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
  painter.setBrush(Qt::white);
  for (int column = 0; column < 5; ++column) {
    painter.drawRoundedRect(QRectF(10 + column * 9, 12, 7, 14), 2, 2);
    painter.drawRoundedRect(QRectF(10 + column * 9, 29, 7, 10), 2, 2);
  }
  painter.setBrush(QColor(0xf2, 0xa9, 0x00));
  QPainterPath arrow;
  arrow.moveTo(14, 44);
  arrow.lineTo(40, 44);
  arrow.lineTo(40, 39);
  arrow.lineTo(52, 48);
  arrow.lineTo(40, 57);
  arrow.lineTo(40, 52);
  arrow.lineTo(14, 52);
  arrow.closeSubpath();
  painter.drawPath(arrow);
  return pixmap;
}

}  // namespace

QIcon AppIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128}) icon.addPixmap(Draw(size));
  return icon;
}

}  // namespace lexaport::gui
