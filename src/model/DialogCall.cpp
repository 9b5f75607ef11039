#include "model/DialogCall.h"

#include "model/Tasks.h"

namespace DialogCall::detail {

std::optional<QString> settle(AppModel& model, const QUuid& id, quint64 generation,
                              const std::exception_ptr& failure, const Rules& rules) {
  if (!failure) {
    if (rules.clearSlotOnSuccess) {
      model.clearDialog();
    } else if (rules.closeOnSuccess) {
      model.closeDialog(id);
    }
    return std::nullopt;
  }
  if (rules.auth == Auth::endsSignIn && Tasks::isAuthError(failure)) {
    // The dialog goes first, then the sign-in: nothing of it is left open
    // over the sign-in screen.
    if (rules.shown == Shown::inDialog) model.closeDialog(id);
    model.endSignInOnAuth(failure, generation);
    return std::nullopt;
  }
  if (rules.shown == Shown::toast) {
    model.show(Tasks::errorText(failure));
    return std::nullopt;
  }
  return Tasks::errorText(failure);
}

}  // namespace DialogCall::detail
