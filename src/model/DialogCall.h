#pragma once

#include "core/ListRead.h"
#include "model/AppModel.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

// The one guard of a dialog's request to the core, as AppModel::call is a
// page's. A dialog's request outlives what it was asked for: the user closes
// the dialog, opens another one, or the sign-in ends (a sign-out, an expired
// sign-in, a new sign-in) while the core thinks. The guard awaits the
// request, routes its failure the way the dialog's rules say, and hands back
// only what the dialog may still act on:
//
//   const DialogCall::Reply<NewTicketDialog> reply = co_await DialogCall::run(
//       m_, this, id_, m_.core.createTicket(subject_, level_, message_), kRules);
//   if (AppModel* model = reply.model(); model && reply.succeeded()) {
//     model->show(...);  // what a success means beyond the dialog
//   }
//   if (!reply.view()) co_return;  // the dialog is gone: nothing of it is touched
//   error_ = reply.error;
//   busy_ = false;
//
// What the guard does itself:
// - an answer that comes after its sign-in ended (or the model went away)
//   does nothing at all: no value, no error, no toast, no closing, and a late
//   "auth" does not end the sign-in that began since;
// - a success closes the dialog when the rules say so, only while the slot
//   still holds that dialog (a dialog opened since stays), unless it leads
//   on to a page: then it clears the slot, so that no dialog is left over
//   that page;
// - a failure of kind "auth" ends the sign-in unless the rules make it an
//   ordinary failure; a dialog that shows its failures itself closes first;
// - any other failure becomes the reply's error (the dialog's line) or a
//   toast, by the rules.
// After the request the dialog is reached only through reply.view(), which
// is null once it has been deleted; the coroutine's own members are not
// touched before that check.
namespace DialogCall {

// What a failure of kind "auth" means to the dialog.
enum class Auth {
  // The sign-in is over: it ends (AppModel::endSignInOnAuth).
  endsSignIn,
  // A failure like any other: shown as the rules say, the sign-in goes on.
  ordinary,
};

// Where a failure is shown.
enum class Shown {
  // In the dialog, from Reply::error. A failure that ends the sign-in closes
  // the dialog first.
  inDialog,
  // As a toast, as AppModel::call shows a page's; the dialog stays as it is.
  toast,
};

struct Rules {
  Auth auth = Auth::endsSignIn;
  Shown shown = Shown::inDialog;
  // A success closes the dialog (only that one).
  bool closeOnSuccess = false;
  // A success leads on to a page the caller pushes (the cashier after a
  // top-up): it clears the slot, whichever dialog holds it by then, unless
  // that one is locked. A dialog opened while the request ran (another
  // top-up, ready to make a second order) would otherwise stay over the page.
  bool clearSlotOnSuccess = false;
};

// The answer of a request that carries none.
struct Nothing {};

// What a request came to, once the guard has done its part. T is the answer's
// type; requests without an answer give Nothing.
template <class D, class T = Nothing>
class Reply {
 public:
  // Taken as the request starts: the sign-in it is made in is the model's now.
  Reply(D* view, AppModel& model, QUuid id)
      : view_(view), model_(&model), generation_(model.signInGeneration()), id_(id) {}

  // The dialog (the view that asked) while it exists; null once it has been
  // deleted.
  D* view() const { return view_.data(); }
  // The model while the sign-in the request was made in goes on, asked anew
  // at each call (also after further suspensions); null once that sign-in
  // ended or the model went away. Nothing may be stored, shown or asked on
  // the answer's behalf without it.
  AppModel* model() const {
    return model_ && model_->signInGeneration() == generation_ ? model_.data() : nullptr;
  }
  // Whether the model's dialog slot still holds the dialog.
  bool open() const {
    const AppModel* m = model();
    return m && m->dialog() && m->dialog()->id == id_;
  }
  // Closes the dialog while the slot still holds it and the sign-in goes on.
  void close() const {
    if (AppModel* m = model()) m->closeDialog(id_);
  }
  bool succeeded() const { return value.has_value(); }

  // The answer: set only for a success within the request's sign-in.
  std::optional<T> value;
  // The failure's text for the dialog to show (Shown::inDialog): set only for
  // a failure within the request's sign-in that did not end it.
  std::optional<QString> error;
  // Set with error when the core link refused the answer for its size: a
  // dialog that reads a long record says so in its own words, and does not
  // ask for the same answer again on its own.
  bool tooLarge = false;

 private:
  QPointer<D> view_;
  QPointer<AppModel> model_;
  quint64 generation_ = 0;
  QUuid id_;
};

namespace detail {

// The routing after the answer, within the request's sign-in: closes the
// dialog, ends the sign-in or shows a toast as the rules say. Returns the text
// the dialog shows, if any.
std::optional<QString> settle(AppModel& model, const QUuid& id, quint64 generation,
                              const std::exception_ptr& failure, const Rules& rules);

inline QCoro::Task<Nothing> withoutAnswer(QCoro::Task<> request) {
  co_await std::move(request);
  co_return Nothing{};
}

}  // namespace detail

// Runs request for the dialog (id: its identity in the model's slot; null for
// a view outside the slot, which nothing closes). Never throws.
template <class D, class T>
requires(!std::is_void_v<T>) QCoro::Task<Reply<D, T>> run(AppModel& m, D* dialog, QUuid id,
                                                          QCoro::Task<T> request, Rules rules) {
  Reply<D, T> reply(dialog, m, id);
  std::exception_ptr failure;
  std::optional<T> value;
  try {
    value = co_await std::move(request);
  } catch (...) {
    failure = std::current_exception();
  }
  AppModel* model = reply.model();
  if (!model) co_return reply;
  reply.error = detail::settle(*model, id, model->signInGeneration(), failure, rules);
  reply.tooLarge = reply.error.has_value() && isListTooLarge(failure);
  if (!failure) reply.value = std::move(value);
  co_return reply;
}

template <class D>
QCoro::Task<Reply<D>> run(AppModel& m, D* dialog, QUuid id, QCoro::Task<> request, Rules rules) {
  co_return co_await run(m, dialog, id, detail::withoutAnswer(std::move(request)), rules);
}

}  // namespace DialogCall
