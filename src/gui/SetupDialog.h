#pragma once
// The destination of the disk export: the removable media mounted now, each shown as its mount
// point with its label, and "Other folder..." to pick any folder. The stored destination is
// selected when it is present; OK stores the selection (empty when nothing is selected), Cancel
// stores nothing.

#include <QDialog>
#include <string>
#include <vector>

#include "platform/DiskService.h"
#include "platform/Profile.h"

class QComboBox;

namespace lexaport::gui {

class SetupDialog : public QDialog {
  Q_OBJECT

 public:
  SetupDialog(platform::IProfile& profile, const std::vector<platform::RemovableMedium>& media, QWidget* parent = nullptr);

  QComboBox* List() const { return list_; }
  // The folder the selected entry stands for, empty when nothing is selected.
  QString SelectedFolder() const;

  static inline const QString kOtherFolder = QStringLiteral("Other folder...");

 public Q_SLOTS:
  void accept() override;

 private:
  void AddFolder(const QString& folder, const QString& label);
  void OnActivated(int index);

  platform::IProfile& profile_;
  QComboBox* list_;
  int lastIndex_ = -1;
};

}  // namespace lexaport::gui
