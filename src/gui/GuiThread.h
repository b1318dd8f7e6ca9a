#pragma once
// Widgets may be touched on the application's main thread only, while the conversion job runs on
// a worker thread. OnGuiThread runs a function on the main thread and returns its result once it
// has run, so that a worker's call into the front end keeps the synchronous contract of the user
// interaction: the box has been answered, the progress change has been applied. Called on the
// main thread itself, the function simply runs. An exception thrown by the function is carried
// back to the caller instead of unwinding through the main thread's event loop.

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace lexaport::gui {

bool OnMainThread();

template <typename F>
auto OnGuiThread(F&& function) -> decltype(function()) {
  using Result = decltype(function());
  if (OnMainThread()) return function();
  std::exception_ptr failure;
  if constexpr (std::is_void_v<Result>) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
          try {
            function();
          } catch (...) {
            failure = std::current_exception();
          }
        },
        Qt::BlockingQueuedConnection);
    if (failure) std::rethrow_exception(failure);
  } else {
    std::optional<Result> result;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
          try {
            result.emplace(function());
          } catch (...) {
            failure = std::current_exception();
          }
        },
        Qt::BlockingQueuedConnection);
    if (failure) std::rethrow_exception(failure);
    return std::move(*result);
  }
}

}  // namespace lexaport::gui
