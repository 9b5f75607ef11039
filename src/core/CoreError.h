#pragma once

#include <QString>

#include <exception>
#include <string>

// The error of every core call. kind is "unreachable" when no socket took the
// request, "auth" when the sign-in is no longer valid, empty for failures the
// client detects itself, else whatever the core's error object names. message
// is ready to show, already in the interface language where it is ours.
class CoreError : public std::exception {
 public:
  CoreError() = default;
  CoreError(QString kind, QString message);

  QString kind;
  QString message;

  // The localized description is the message and nothing else.
  QString description() const { return message; }
  const char* what() const noexcept override { return utf8_.c_str(); }

  bool operator==(const CoreError& other) const {
    return kind == other.kind && message == other.message;
  }

  static CoreError unreachable();  // "无法连接核心，请重新打开程序"
  static CoreError noAnswer();     // "核心没有响应，请稍后再试"
  // A reply without the end of its header: "无法读取核心的应答".
  static CoreError badResponse();
  // A status other than 200 whose body names no error: "核心返回了错误 %d".
  static CoreError failedWith(qint64 status);

 private:
  std::string utf8_;
};
