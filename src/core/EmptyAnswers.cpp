#include "core/EmptyAnswers.h"

#include "core/WireJson.h"

namespace Wire {

// The empty answers read nothing and accept any JSON value.
void read(const Json&, Ignored&) {}
void read(const Json&, ShopOK&) {}
void read(const Json&, Done&) {}
void read(const Json&, AdvancedOK&) {}

}  // namespace Wire
