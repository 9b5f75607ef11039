#include "base/L.h"

// Placeholder until the translation tables land.
namespace L {

Lang current() { return Lang::zh; }
QString translate(const QString& text) { return text; }
void apply(const QString&) {}
QString formatValues(const QString& formatText, const QList<Value>&) { return formatText; }

}  // namespace L
