/*
 * Builds the errors of core calls; of the four made here, only the unreachable one carries a kind.
 */
#include "core/CoreError.h"

#include "base/L.h"

// The parameter is already moved from when utf8_ is built, hence this->message: the member is
// declared before utf8_ and so filled first.
CoreError::CoreError(QString kind, QString message)
    : kind(std::move(kind)), message(std::move(message)), utf8_(this->message.toStdString()) {}

CoreError CoreError::unreachable() {
  return CoreError(QStringLiteral("unreachable"), L::translate("无法连接核心，请重新打开程序"));
}

CoreError CoreError::noAnswer() {
  return CoreError(QString(), L::translate("核心没有响应，请稍后再试"));
}

CoreError CoreError::badResponse() {
  return CoreError(QString(), L::translate("无法读取核心的应答"));
}

CoreError CoreError::failedWith(qint64 status) {
  return CoreError(QString(), L::format("核心返回了错误 %d", status));
}
