/*
 * Makes rule ids by reducing a random UUID to bare lower-case hex digits.
 */
#include "network/RuleId.h"

#include <QUuid>

QString freshRuleId() {
  return QUuid::createUuid().toString(QUuid::WithoutBraces).remove(QLatin1Char('-')).toLower();
}
