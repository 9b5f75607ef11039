/*
 * Turns exceptions into a log line, a text to show or a yes or no: guarded() awaits a task and
 * ends its failure there, while the other two rethrow a stored exception to sort it by type.
 */
#include "model/Tasks.h"

#include "core/CoreError.h"

#include <QDebug>

namespace Tasks {

QCoro::Task<> guarded(QCoro::Task<> task) {
  try {
    co_await std::move(task);
  } catch (const CoreError& error) {
    // Only the kind: messages may quote what the user typed.
    qWarning("background task failed: core error of kind \"%s\"", qUtf8Printable(error.kind));
  } catch (const std::exception&) {
    qWarning("background task failed with an exception");
  } catch (...) {
    qWarning("background task failed");
  }
}

QString errorText(const std::exception_ptr& error) {
  // Rethrowing a null pointer is undefined, so no error gives an empty text.
  if (!error) return {};
  try {
    std::rethrow_exception(error);
  } catch (const CoreError& e) {
    return e.message;
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
  }
  // Reached only by an exception that is neither a CoreError nor a std::exception.
  return QStringLiteral("unknown error");
}

bool isAuthError(const std::exception_ptr& error) {
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const CoreError& e) {
    return e.kind == QLatin1String("auth");
  } catch (...) {
  }
  return false;
}

}  // namespace Tasks
