/*
 * Builds a node's second line from the model's entry for its tag; an empty region is treated like
 * an absent one.
 */
#include "network/NodeSub.h"

#include "base/Format.h"
#include "base/L.h"
#include "model/AppModel.h"

QString nodeSub(const AppModel& m, const QString& tag) {
  const std::optional<NodeMeta> node = m.nodeMeta(tag);
  if (!node) return QString();
  const QString region = node->region && !node->region->isEmpty() ? Format::region(node->region)
                                                                  : L::translate("其他");
  return region + QStringLiteral(" · ") + Format::proto(node->type);
}
