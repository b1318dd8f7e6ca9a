#pragma once
// The About box: the program's name, version and purpose, and OK.

#include <QDialog>

namespace lexaport::gui {

class AboutDialog : public QDialog {
  Q_OBJECT

 public:
  explicit AboutDialog(QWidget* parent = nullptr);
};

}  // namespace lexaport::gui
