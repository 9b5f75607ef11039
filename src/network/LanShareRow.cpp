/*
 * Builds the sharing row once and afterwards only shows what it is told. User input leaves through
 * the callbacks in actions_, each tested before the call, so an owner may leave any of them empty;
 * values come in through present() and setPortText(). Nothing here checks the port or changes what
 * is saved. The port field is watched with an event filter, because leaving it depends on the
 * reason for the focus loss, which QLineEdit's own signals do not carry.
 */
#include "network/LanShareRow.h"

#include "base/L.h"
#include "base/Theme.h"
#include "ui/controls/StyledButton.h"
#include "ui/controls/ThemedLineEdit.h"
#include "ui/controls/WindowsSwitch.h"
#include "ui/paint/Paint.h"
#include "ui/paint/RoundedPanel.h"
#include "ui/rows/LookSwitchRow.h"
#include "ui/text/SelectableText.h"
#include "ui/text/TextLabel.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

QLabel* LanShareRow::address() const {
  return address_;
}

LanShareRow::LanShareRow(Actions actions, QWidget* parent) : QWidget(parent), actions_(std::move(actions)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  switch_ = new LookSwitchRow(QStringLiteral("globe"), L::translate("局域网共享"), QString(), false, false,
                              [this](bool on) {
                                if (actions_.flip) actions_.flip(on);
                              });
  column->addWidget(switch_);
  boxHolder_ = new QWidget;
  auto* inset = new QHBoxLayout(boxHolder_);
  inset->setContentsMargins(60, 0, 16, 14);
  box_ = buildBox();
  inset->addWidget(box_);
  column->addWidget(boxHolder_);
  // Starts with the box hidden and the switch disabled, as nothing saved is known yet. Has to come
  // last: present() uses switch_, boxHolder_ and address_, and address_ is made in buildBox().
  present(std::nullopt, QString());
}

QWidget* LanShareRow::buildBox() {
  auto* box = new RoundedPanel(8, Theme::bg);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(12, 10, 12, 10);
  row->setSpacing(0);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(3);
  texts->addWidget(new TextLabel(L::translate("代理地址（HTTP / SOCKS5）"), 12, QFont::Normal, Theme::secondary));
  auto* line = new QHBoxLayout;
  line->setSpacing(8);
  address_ = new SelectableText(QString(), 14, QFont::DemiBold, Theme::text);
  line->addWidget(address_);
  copy_ = new StyledButton(L::translate("复制"), TextButtonStyle{Theme::link}, [this] {
    if (actions_.copy) actions_.copy();
  });
  line->addWidget(copy_);
  line->addStretch(1);
  texts->addLayout(line);
  row->addLayout(texts, 1);
  row->addSpacing(18);
  row->addWidget(new TextLabel(L::translate("端口"), 12, QFont::Normal, Theme::secondary), 0, Qt::AlignVCenter);
  row->addSpacing(8);
  port_ = new ThemedLineEdit;
  // Named by the label beside its box.
  port_->setAccessibleName(L::translate("端口"));
  port_->installEventFilter(this);
  connect(port_, &QLineEdit::returnPressed, this, [this] {
    if (actions_.submit) actions_.submit();
  });
  // textEdited reports the user's typing and not setText(), so a text from setPortText() does not
  // come back as an edit.
  connect(port_, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (actions_.edit) actions_.edit(text);
  });
  auto* portBox = new RoundedPanel(9, Theme::surface, Theme::controlBorder);
  portBox->setFixedSize(80, 32);
  auto* portInset = new QHBoxLayout(portBox);
  portInset->setContentsMargins(10, 0, 10, 0);
  portInset->addWidget(port_);
  // Focus given to the frame goes on to the field inside it.
  portBox->setFocusProxy(port_);
  row->addWidget(portBox, 0, Qt::AlignVCenter);
  return box;
}

// With no address and port 8080 the result is "—:8080".
QString LanShareRow::addressText(const std::optional<QString>& lanAddress, qint64 port) {
  return lanAddress.value_or(QStringLiteral("—")) + QLatin1Char(':') + QString::number(port);
}

void LanShareRow::present(const std::optional<AdvancedSettings>& saved, const QString& address) {
  const bool sharing = saved && saved->lan_share;
  switch_->setOn(sharing);
  switch_->setSwitchEnabled(saved.has_value());
  switch_->subLabel()->setText(sharing ? L::translate("同一网络的设备在代理设置里填下面的地址")
                                       : L::translate("让同一网络的手机、电脑通过本机上网"));
  boxHolder_->setVisible(sharing);
  address_->setText(address);
}

void LanShareRow::setPortText(const QString& text) {
  // QLineEdit::setText() moves the cursor to the end and clears the undo history even for an equal
  // text, so an unchanged text is left alone.
  if (port_->text() != text) port_->setText(text);
}

bool LanShareRow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == port_ && event->type() == QEvent::FocusOut && actions_.leave &&
      leavesTheField(static_cast<QFocusEvent*>(event)->reason())) {
    actions_.leave();
  }
  // The event is only observed: the base class decides the result, and the field still handles its
  // own focus loss.
  return QWidget::eventFilter(watched, event);
}

bool LanShareRow::leavesTheField(Qt::FocusReason reason) {
  // The field's own context menu and a switch to another window take the
  // focus only for a while: the user has not finished typing.
  return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
}
