#pragma once

#include <QByteArray>
#include <QJsonDocument>

// Two JSON texts hold the same value (key order aside).
inline bool sameJson(const QByteArray& left, const QByteArray& right) {
  QJsonParseError leftError{};
  QJsonParseError rightError{};
  const QJsonDocument a = QJsonDocument::fromJson(left, &leftError);
  const QJsonDocument b = QJsonDocument::fromJson(right, &rightError);
  return leftError.error == QJsonParseError::NoError &&
         rightError.error == QJsonParseError::NoError && a == b;
}
