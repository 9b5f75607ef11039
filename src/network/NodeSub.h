#pragma once

#include <QString>

class AppModel;

// The line under a node's name where exit rules list it: the node's region
// (the translated "其他" without one), " · " and its protocol's display name.
// Empty for a tag that is not in the model's node list.
QString nodeSub(const AppModel& m, const QString& tag);
