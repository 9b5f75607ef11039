/*
 * Builds the title rows and the button row of dialogs. Their closing buttons share closer(), which
 * captures the open dialog's id at construction and hands it to closeOwnDialog at the click, so a
 * part must be built while its own dialog is the open one. The confirm button runs only the action
 * it was given; closing after it is up to that action's owner.
 */
#include "ui/dialogs/DialogParts.h"

#include "base/L.h"
#include "base/Theme.h"
#include "model/AppModel.h"
#include "ui/access/Accessibility.h"
#include "ui/controls/Busy.h"
#include "ui/controls/StyledButton.h"
#include "ui/dialogs/DefaultButton.h"
#include "ui/page/Headers.h"
#include "ui/text/TextLabel.h"

#include <QHBoxLayout>
#include <QPointer>

QUuid openDialogId(const AppModel& m) { return m.dialog() ? m.dialog()->id : QUuid(); }

void closeOwnDialog(AppModel& m, const QUuid& id) {
  // A part built while no dialog was open holds a null id, and its closing button then does
  // nothing.
  if (!id.isNull()) m.closeDialog(id);
}

namespace {

std::function<void()> closer(AppModel& m) {
  // The guarded pointer turns null when the model is destroyed, so a late click does nothing; the
  // id is copied now, not read at the click.
  QPointer<AppModel> model(&m);
  const QUuid id = openDialogId(m);
  return [model, id] {
    if (model) closeOwnDialog(*model, id);
  };
}

QHBoxLayout* titleRow(QWidget* owner, const QString& text, int spacing) {
  auto* row = new QHBoxLayout(owner);
  row->setContentsMargins(0, 0, 0, 0);
  if (spacing >= 0) row->setSpacing(spacing);
  auto* title = new TextLabel(text, 17, QFont::DemiBold, Theme::text);
  Accessibility::setHeading(title);
  row->addWidget(title, 1);
  return row;
}

}  // namespace

DialogTitle::DialogTitle(AppModel& m, const QString& text, bool closable, QWidget* parent) : QWidget(parent) {
  auto* row = titleRow(this, text, 12);
  if (closable) {
    close_ = HeaderButtons::close(closer(m));
    row->addWidget(close_);
  }
}

ShopDialogHeader::ShopDialogHeader(AppModel& m, const QString& title, bool closable, QWidget* parent)
    : QWidget(parent) {
  auto* row = titleRow(this, title, 8);
  // titleRow has zeroed the margins; this call replaces them to add the space below.
  row->setContentsMargins(0, 0, 0, 12);
  if (closable) {
    close_ = HeaderButtons::close(closer(m));
    row->addWidget(close_);
  }
}

ShopDialogButtons::ShopDialogButtons(AppModel& m, const QString& confirm, bool busy, std::function<void()> action,
                                     QWidget* parent)
    : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  row->addStretch(1);
  ButtonLook cancelLook = GhostButtonStyle{false};
  cancelLook.minWidth = 80;
  cancel_ = new StyledButton(L::translate(QStringLiteral("取消")), cancelLook, closer(m));
  row->addWidget(cancel_);
  confirm_ = new StyledButton(confirm, DialogPrimaryStyle{40, 96, false}, std::move(action));
  // A dialog without a field starts on it (a confirmation): Return confirms.
  DefaultButton::startOn(confirm_);
  row->addWidget(confirm_);
  setBusy(busy);
}

void ShopDialogButtons::setBusy(bool busy) {
  Busy::set(cancel_, busy);
  Busy::set(confirm_, busy);
}
