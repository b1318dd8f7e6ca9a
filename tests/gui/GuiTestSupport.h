#pragma once
// Helpers of the dialog tests: answering the modal dialogs a call opens, from a timer.

#include <QApplication>
#include <QTimer>
#include <functional>

namespace lexaport::test {

// Calls `answer` with the modal dialog of type T once one is shown (polling the event loop); the
// call that opens it may follow this at once.
template <typename T>
void WhenModal(std::function<void(T&)> answer) {
  auto* timer = new QTimer(QApplication::instance());
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, answer] {
    if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget()); dialog != nullptr && dialog->isVisible()) {
      timer->stop();
      timer->deleteLater();
      answer(*dialog);
    }
  });
  timer->start();
}

}  // namespace lexaport::test
