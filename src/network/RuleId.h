#pragma once

#include <QString>

// The identity of a rule made in this client (a custom rule, an exit rule):
// a fresh random UUID without its hyphens, in lower case (32 hex digits).
QString freshRuleId();
