#pragma once

#include <QString>

// The page-cache entries that more than one feature reads or marks. Each is
// stored with exactly the type its readers ask for.
namespace PageKeys {

// InviteInfo: loaded by the invitation and balance pages, marked stale by a
// plan change.
inline QString invite() {
  return QStringLiteral("invite");
}

}  // namespace PageKeys
