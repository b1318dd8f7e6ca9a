#pragma once
// The media export's request for a disk: its text, the folder the disk is expected at, OK and
// Cancel. A card put in often mounts under another name than the one before, so the folder can be
// changed: typed, picked from the removable media mounted now, or browsed to.

#include <QDialog>
#include <string>
#include <vector>

#include "platform/DiskService.h"

class QComboBox;

namespace lexaport::gui {

class DiskPromptDialog : public QDialog {
  Q_OBJECT

 public:
  DiskPromptDialog(const QString& text, const QString& folder, const std::vector<platform::RemovableMedium>& media,
                   QWidget* parent = nullptr);

  QString Folder() const;
  QComboBox* FolderList() const { return folder_; }

 private:
  void Browse();

  QComboBox* folder_;
};

}  // namespace lexaport::gui
