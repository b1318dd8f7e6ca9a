#pragma once
// The dictionary selection: the personal dictionary and up to seven job dictionaries, each a path
// field. It starts with the selection it is given and hands back the edited one on OK; the job
// stores it. Nothing is checked here: the job decides what an empty or missing path means.

#include <QDialog>
#include <array>

#include "platform/UserInteraction.h"

namespace lexaport::gui {

class FileNamePicker;

class SelectionDialog : public QDialog {
  Q_OBJECT

 public:
  SelectionDialog(const platform::DictionarySelection& initial, QWidget* parent = nullptr);

  // The eight paths as typed, slot 0 the personal dictionary.
  platform::DictionarySelection Selection() const;
  FileNamePicker* Picker(int slot) const { return pickers_[slot]; }

 public Q_SLOTS:
  // Empties the seven job dictionary fields; the personal dictionary stays.
  void ClearJobs();

 private:
  std::array<FileNamePicker*, platform::kSelectionSlots> pickers_{};
};

}  // namespace lexaport::gui
