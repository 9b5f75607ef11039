#pragma once

#include <QString>

#include <optional>

// The amount of a commission transfer, typed in yuan. The field takes any
// number in the usual floating-point forms (sign, exponent, hexadecimal,
// infinity and not-a-number words), read the same way whatever the user's
// locale: once QApplication exists the C library would read a decimal comma
// in some locales.
namespace TransferAmount {

// The whole text as one floating-point number; none when any character is
// left over, the text is no number at all, or its magnitude lies beyond a
// double's range. Locale-independent.
std::optional<double> readNumber(const QString& text);

// The cents to send, or the message to show (translated).
struct Check {
  std::optional<qint64> cents;
  QString error;
};

// Trims blanks (spaces and tabs), reads the number and rounds it to cents
// (halves away from zero). Refuses with "请输入正确的金额" what is no number,
// not above 0, infinite, too large for 64-bit cents, or rounds to 0 cents;
// with "超过可用佣金" more cents than available.
Check check(const QString& amount, qint64 available);

}  // namespace TransferAmount
