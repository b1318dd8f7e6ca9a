/*
 * Reports whether the current thread is the application's; with no application object, every
 * thread counts as the main one.
 */
#include "gui/GuiThread.h"

namespace lexaport::gui {

bool OnMainThread() {
  const QCoreApplication* application = QCoreApplication::instance();
  return application == nullptr || QThread::currentThread() == application->thread();
}

}  // namespace lexaport::gui
