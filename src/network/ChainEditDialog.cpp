#include "network/ChainEditDialog.h"

#include "base/L.h"
#include "base/Theme.h"
#include "model/AdvancedStore.h"
#include "model/AppModel.h"
#include "model/DialogCall.h"
#include "model/Tasks.h"
#include "network/ChainPage.h"
#include "network/NodeRowsView.h"
#include "network/NodeSub.h"
#include "ui/access/Accessibility.h"
#include "ui/controls/Busy.h"
#include "ui/controls/FieldFocus.h"
#include "ui/controls/Segmented.h"
#include "ui/controls/StyledButton.h"
#include "ui/controls/WindowsSwitch.h"
#include "ui/dialogs/DefaultButton.h"
#include "ui/dialogs/DialogParts.h"
#include "ui/dialogs/DialogRoom.h"
#include "ui/dialogs/ErrorLine.h"
#include "ui/dialogs/FormSection.h"
#include "ui/layout/FlowLayout.h"
#include "ui/paint/FocusRing.h"
#include "ui/paint/Paint.h"
#include "ui/rows/Forms.h"
#include "ui/text/TextLabel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The title row of a group of rows that folds open: a chevron that turns
// down while open, and the title.
class Disclosure : public QAbstractButton {
 public:
  explicit Disclosure(const QString& title) {
    setText(title);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(36);
    FocusRing::attach(this, 6);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double side = Paint::iconSide(11);
    const QRectF chevron(0, (height() - side) / 2, side, side);
    p.save();
    p.translate(chevron.center());
    if (isChecked()) p.rotate(90);
    p.translate(-chevron.center());
    Paint::icon(p, chevron, QStringLiteral("chevron.right"), 11, Theme::secondary(), Icon::Weight::Semibold);
    p.restore();
    p.setFont(Paint::font(13));
    p.setPen(Theme::text());
    p.drawText(QRectF(side + 8, 0, width() - side - 8, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
  }
};

// A field that writes every edit into its target.
QLineEdit* boundField(QWidget* owner, const QString& placeholder, QString* target, bool secure = false) {
  QLineEdit* edit = FormSection::textField(placeholder, *target, secure);
  QObject::connect(edit, &QLineEdit::textEdited, owner, [target](const QString& text) { *target = text; });
  return edit;
}

}  // namespace

ChainEditDialog::ChainEditDialog(AppModel& m, std::shared_ptr<AdvancedStore> store, AdvancedState state,
                                 std::optional<ChainRule> rule, QWidget* parent)
    : QWidget(parent), m_(m), adv_(std::move(store)), id_(openDialogId(m)), draft_(state, rule) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  header_ = buildHeader();
  column->addWidget(header_);

  auto* sections = new QWidget;
  auto* stack = new QVBoxLayout(sections);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(18);
  stack->addWidget(buildProxySection());
  stack->addWidget(buildNodeSection());
  parts_.form = Forms::groupedForm(sections, true);
  column->addWidget(parts_.form);
  buttons_ = buildButtons();
  column->addWidget(buttons_);
  fitForm();

  DefaultButton::bind(this, parts_.save);
  refresh();
  Forms::focusWhenShown(this, parts_.name);
}

void ChainEditDialog::open(AppModel& m, std::shared_ptr<AdvancedStore> store, AdvancedState state,
                           std::optional<ChainRule> rule) {
  AppModel* model = &m;
  m.showDialog([model, store, state, rule] { return new ChainEditDialog(*model, store, state, rule); }, 460,
               false);
}

int ChainEditDialog::formHeight(std::optional<int> room, int chrome) {
  if (!room) return 440;
  return std::clamp(*room - chrome, 220, 440);
}

// Worked out again whenever the window changes the dialog's room, from what
// the header and the buttons really take, so that the dialog as a whole does
// not scroll around its scrolling form.
void ChainEditDialog::fitForm() {
  const int chrome = header_->sizeHint().height() + buttons_->sizeHint().height();
  parts_.form->setFixedHeight(formHeight(DialogRoom::of(this), chrome));
}

bool ChainEditDialog::event(QEvent* event) {
  if (DialogRoom::changed(event)) fitForm();
  return QWidget::event(event);
}

void ChainEditDialog::revealError() {
  auto* area = qobject_cast<QScrollArea*>(parts_.form);
  if (!area) return;
  // Once the layout has made room for the text.
  QTimer::singleShot(0, this, [this, area] {
    if (parts_.error->isVisible()) area->ensureWidgetVisible(parts_.error, 0, 12);
  });
}

// The part of the form a failed check names takes the focus, in sight
// below the dialog's title; the error line at the end of the form shows as
// well where the form has the room.
void ChainEditDialog::focusOn(ExitRuleDraft::Failure::Field field) {
  using Field = ExitRuleDraft::Failure::Field;
  switch (field) {
    case Field::host:
      FieldFocus::failed(parts_.host);
      break;
    case Field::port:
      FieldFocus::failed(parts_.port);
      break;
    case Field::nodes:
      // Without a node to pick, the error line alone says it.
      if (parts_.freeRows->focusPolicy() & Qt::TabFocus) FieldFocus::failed(parts_.freeRows);
      break;
  }
}

QWidget* ChainEditDialog::buildHeader() {
  auto* header = new QWidget;
  auto* stack = new QVBoxLayout(header);
  stack->setContentsMargins(24, 22, 24, 0);
  stack->setSpacing(4);
  parts_.title = new TextLabel(draft_.isNew ? L::translate("添加出口规则") : L::translate("编辑出口规则"), 17,
                               QFont::DemiBold, Theme::text);
  Accessibility::setHeading(parts_.title);
  stack->addWidget(parts_.title);
  stack->addWidget(new TextLabel(L::translate("选中的节点通过同一个出口访问网络"), 12, QFont::Normal,
                                 Theme::secondary));
  return header;
}

QWidget* ChainEditDialog::buildProxySection() {
  ExitProxy& exit = draft_.exit;
  proxy_ = new FormSection(FormSection::headerText(L::translate("出口代理")));
  parts_.name = boundField(this, L::translate("例如 家宽出口"), &exit.name);
  proxy_->addRow(L::translate("名称（选填）"), parts_.name, true);
  parts_.type = new Segmented({{QStringLiteral("socks5"), QStringLiteral("SOCKS5")},
                               {QStringLiteral("http"), QStringLiteral("HTTP")}},
                              exit.type, 80, [this](const QString& type) {
                                draft_.exit.type = type;
                                refresh();
                              });
  proxy_->addRow(L::translate("类型"), parts_.type);
  parts_.host = boundField(this, QStringLiteral("1.2.3.4"), &exit.host);
  proxy_->addRow(L::translate("地址"), parts_.host, true);
  parts_.port = boundField(this, QStringLiteral("1080"), &exit.port);
  proxy_->addRow(L::translate("端口"), parts_.port, true);
  parts_.auth = new WindowsSwitch(exit.auth);
  connect(parts_.auth, &QAbstractButton::toggled, this, [this](bool on) {
    draft_.exit.auth = on;
    refresh();
  });
  proxy_->addRow(L::translate("需要用户名和密码"), parts_.auth);
  parts_.username = boundField(this, QString(), &exit.username);
  parts_.usernameRow = proxy_->addRow(L::translate("用户名"), parts_.username, true);
  parts_.password = boundField(this, QString(), &exit.password, true);
  // Without a placeholder the field would be nameless to a reader: it is
  // named by its label.
  parts_.password->setAccessibleName(L::translate("密码"));
  parts_.passwordRow = proxy_->addRow(L::translate("密码"), parts_.password, true);
  parts_.tls = new WindowsSwitch(exit.tls);
  connect(parts_.tls, &QAbstractButton::toggled, this, [this](bool on) { draft_.exit.tls = on; });
  parts_.tlsRow = proxy_->addRow(L::translate("HTTPS 代理（TLS）"), parts_.tls);
  return proxy_;
}

QWidget* ChainEditDialog::buildNodeSection() {
  auto* header = new QWidget;
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(0, 0, 0, 0);
  headerRow->setSpacing(8);
  // The title and the figure keep their words whole: in a long translation
  // the figure goes to a second line rather than either being cut.
  auto* titles = new QWidget;
  auto* flow = new FlowLayout(8, titles);
  flow->addWidget(new TextLabel(L::translate("订阅节点"), 12, QFont::Normal, Theme::text));
  parts_.figure = new TextLabel(QString(), 12, QFont::Normal, Theme::secondary);
  flow->addWidget(parts_.figure);
  headerRow->addWidget(titles, 1);
  parts_.selectAll = new StyledButton(QString(), LinkButtonStyle{Theme::link}, [this] {
    draft_.toggleAll();
    refresh();
  });
  headerRow->addWidget(parts_.selectAll, 0, Qt::AlignTop);

  auto* section = new FormSection(header);
  AppModel* model = &m_;
  parts_.freeRows = new NodeRowsView(m_, NodeRowsView::Look::pick, draft_.free,
                                     [model](const QString& tag) { return nodeSub(*model, tag); });
  parts_.freeRows->setAccessibleName(L::translate("订阅节点"));
  connect(parts_.freeRows, &NodeRowsView::toggled, this, [this](const QString& tag) {
    draft_.toggle(tag);
    refresh();
  });
  if (!draft_.free.isEmpty()) {
    section->addWidgetRow(parts_.freeRows);
  } else {
    // Nothing to pick: the list stays out of sight, and goes with the dialog.
    parts_.freeRows->setParent(this);
    parts_.freeRows->hide();
  }
  if (!draft_.bound.isEmpty()) {
    auto* toggle = new Disclosure(L::translate("已绑定其他规则") + QStringLiteral("  ") +
                                  QString::number(draft_.bound.size()));
    parts_.boundToggle = toggle;
    connect(toggle, &QAbstractButton::toggled, this, [this](bool open) {
      showBound_ = open;
      refresh();
    });
    section->addWidgetRow(toggle);
    const QHash<QString, ChainRule> owner = draft_.owner;
    parts_.boundRows = new NodeRowsView(m_, NodeRowsView::Look::held, draft_.bound, [owner](const QString& tag) {
      return L::format(QStringLiteral("已绑定：%s"), ChainPage::ruleName(owner.value(tag)));
    });
    parts_.boundRows->setAccessibleName(L::translate("已绑定其他规则"));
    section->addWidgetRow(parts_.boundRows);
  }
  auto* note = new TextLabel(L::translate("已绑定节点需先从原规则移除，停用规则不会解除绑定。连接顺序：设备 → 订阅节点 → 出口代理 → 网站。"),
                             11, QFont::Normal, Theme::secondary);
  note->setMode(TextLabel::Mode::wrap);
  section->footer()->addSpacing(6);
  section->footer()->addWidget(note);
  parts_.error = ErrorLine::newText();
  section->footer()->addWidget(parts_.error);
  return section;
}

QWidget* ChainEditDialog::buildButtons() {
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(24, 16, 24, 20);
  row->setSpacing(10);
  row->addStretch(1);
  parts_.cancel = new StyledButton(L::translate("取消"), LookDialogSecondary{}, [this] { cancel(); });
  parts_.save = new StyledButton(L::translate("保存设置"), LookDialogPrimary{}, [this] { Tasks::spawn(save()); });
  row->addWidget(parts_.cancel);
  row->addWidget(parts_.save);
  return box;
}

void ChainEditDialog::refresh() {
  const ExitProxy& exit = draft_.exit;
  parts_.type->setSelection(exit.type);
  proxy_->setRowVisible(parts_.usernameRow, exit.auth);
  proxy_->setRowVisible(parts_.passwordRow, exit.auth);
  proxy_->setRowVisible(parts_.tlsRow, exit.type == QLatin1String("http"));
  parts_.figure->setText(draft_.figure());
  parts_.selectAll->setText(draft_.allPicked() ? L::translate("取消全选") : L::translate("全选可用"));
  parts_.freeRows->setPicked(draft_.picked);
  if (parts_.boundRows) parts_.boundRows->setVisible(showBound_);
  const bool newError = error_.has_value() && (parts_.error->isHidden() || parts_.error->text() != *error_);
  parts_.error->setVisible(error_.has_value());
  parts_.error->setText(error_.value_or(QString()));
  Busy::set(parts_.save, working_);
  if (newError) revealError();
}

void ChainEditDialog::cancel() { closeOwnDialog(m_, id_); }

QCoro::Task<> ChainEditDialog::save() {
  // The newest document the page shows, so that edits made behind the dialog
  // since it opened are kept.
  const AdvancedSettings base = adv_->state() ? adv_->state()->settings : draft_.state.settings;
  std::variant<ExitRuleDraft::Failure, AdvancedSettings> made = draft_.document(base);
  // A new try takes the last one's outcome away: the same failure again is
  // news, and is heard again.
  error_.reset();
  refresh();
  if (const ExitRuleDraft::Failure* failed = std::get_if<ExitRuleDraft::Failure>(&made)) {
    error_ = failed->message;
    refresh();
    focusOn(failed->field);
    co_return;
  }
  working_ = true;
  refresh();

  // The dialog may be dismissed while the save runs: the save goes on, and a
  // late success closes this dialog only. A save that fails does not end the
  // sign-in: the dialog shows the failure, whatever its kind.
  static constexpr DialogCall::Rules kRules{.auth = DialogCall::Auth::ordinary,
                                            .closeOnSuccess = true};
  const std::shared_ptr<AdvancedStore> store = adv_;
  const DialogCall::Reply<ChainEditDialog, bool> reply = co_await DialogCall::run(
      m_, this, id_, store->save(m_, std::get<AdvancedSettings>(std::move(made))), kRules);
  if (!reply.view()) co_return;
  if (reply.error) error_ = reply.error;
  working_ = false;
  refresh();
}
