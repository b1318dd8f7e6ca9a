/*
 * Builds the fixed-size About box. Its size and every control's place are template units converted
 * to pixels once, from the dialog's font at construction. OK is the default button and accepts the
 * dialog.
 */
#include "gui/AboutDialog.h"

#include <QLabel>
#include <QPushButton>

#include "gui/AppIcon.h"
#include "gui/DialogUnits.h"

#ifndef LEXAPORT_VERSION
// Applies when the build defines no version, so the label reads "Lexaport Version unknown".
#define LEXAPORT_VERSION "unknown"
#endif

namespace lexaport::gui {

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setWindowTitle(QStringLiteral("About Lexaport"));
  const DialogUnits units(font());
  // The size is fixed at construction, so a font change made later does not resize the box.
  setFixedSize(units.Size(235, 55));
  auto* icon = new QLabel(this);
  icon->setPixmap(AppIcon().pixmap(32, 32));
  icon->setGeometry(units.Rect(11, 14, 21, 20));
  auto* name = new QLabel(QStringLiteral("Lexaport Version %1").arg(QStringLiteral(LEXAPORT_VERSION)), this);
  name->setGeometry(units.Rect(40, 10, 119, 8));
  auto* purpose = new QLabel(QStringLiteral("Steno dictionaries for Quendrel writers"), this);
  purpose->setGeometry(units.Rect(40, 25, 150, 8));
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setGeometry(units.Rect(178, 7, 50, 14));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace lexaport::gui
