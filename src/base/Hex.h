#pragma once

#include <QChar>

// Hexadecimal digits as the wire, the theme's colours and the panel's
// character references write them: ASCII only, either case.
namespace Hex {

// The value of the digit, or -1 when c is not one.
inline int digit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  return -1;
}

}  // namespace Hex
