/*
 * Builds a fixed-size dialog of eight path fields laid out in dialog units, fills them from the
 * given selection and reads them back in Selection(). Slot 0 is the personal dictionary; slots 1
 * to 7 are the numbered job rows that the Clear Jobs button empties.
 */
#include "gui/SelectionDialog.h"

#include <QLabel>
#include <QPushButton>

#include "gui/DialogUnits.h"
#include "gui/FileNamePicker.h"

namespace lexaport::gui {

SelectionDialog::SelectionDialog(const platform::DictionarySelection& initial, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setWindowTitle(QStringLiteral("Select Personal and Job Dictionaries"));
  const DialogUnits units(font());
  setFixedSize(units.Size(301, 236));

  auto* personal = new QLabel(QStringLiteral("Personal Dictionary:"), this);
  personal->setGeometry(units.Rect(38, 15, 122, 12));
  auto* jobs = new QLabel(QStringLiteral("Job Dictionaries:"), this);
  jobs->setGeometry(units.Rect(37, 50, 222, 10));

  // The rows on screen from top to bottom: the personal dictionary, then jobs 1 to 7.
  static constexpr int kRowY[platform::kSelectionSlots] = {29, 64, 83, 103, 123, 143, 163, 183};
  // kRowY is indexed by slot, so slot 0 sits apart at the top and jobs 1 to 7 follow 19 to 20
  // units apart.
  for (int slot = 0; slot < platform::kSelectionSlots; ++slot) {
    pickers_[slot] = new FileNamePicker(this, units.Rect(38, kRowY[slot], 225, 15));
    pickers_[slot]->setText(QString::fromStdString(initial[slot]));
  }
  // Starts at 1: the personal field has the text label above it instead of a number.
  for (int job = 1; job < platform::kSelectionSlots; ++job) {
    auto* number = new QLabel(QString::number(job), this);
    // Centred on its row: the edit centres its text, a label at the row's top would sit above it.
    number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    number->setGeometry(units.Rect(16, kRowY[job], 18, 15));
    // Links each number label to its field, as the text label is linked to slot 0 below.
    number->setBuddy(pickers_[job]);
  }
  personal->setBuddy(pickers_[0]);

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setGeometry(units.Rect(65, 208, 50, 14));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setGeometry(units.Rect(126, 208, 50, 14));
  auto* clear = new QPushButton(QStringLiteral("Clear Jobs"), this);
  clear->setGeometry(units.Rect(187, 208, 50, 14));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(clear, &QPushButton::clicked, this, &SelectionDialog::ClearJobs);
  // The personal field gets the first focus.
  pickers_[0]->setFocus();
}

platform::DictionarySelection SelectionDialog::Selection() const {
  platform::DictionarySelection selection;
  // Texts are converted back without trimming or checks, so an empty field yields an empty path.
  for (int slot = 0; slot < platform::kSelectionSlots; ++slot) selection[slot] = pickers_[slot]->text().toStdString();
  return selection;
}

void SelectionDialog::ClearJobs() {
  for (int slot = 1; slot < platform::kSelectionSlots; ++slot) pickers_[slot]->clear();
}

}  // namespace lexaport::gui
