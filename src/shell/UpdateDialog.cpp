/*
 * Builds the dialog that offers an update, fetches it and starts its installation. The static
 * functions turn an UpdateInfo and the installing flag into texts, a progress value and
 * visibility, and refresh() puts them on the widgets. primary() runs on the user's click and
 * watchOnce() on a 500 ms timer; both ask the core, store what comes back and refresh. The flags
 * busy_ and watching_ keep each of them from running twice at once, and installing_ stops both.
 */
#include "shell/UpdateDialog.h"

#include "base/L.h"
#include "base/Theme.h"
#include "model/DialogCall.h"
#include "shell/ShellWidgets.h"
#include "ui/access/Accessibility.h"
#include "ui/controls/Busy.h"
#include "ui/controls/IconCircleButton.h"
#include "ui/controls/StyledButton.h"
#include "ui/dialogs/DefaultButton.h"
#include "ui/dialogs/ErrorLine.h"
#include "ui/text/TextLabel.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace {

const QColor kBrandFallback(45, 57, 70);
constexpr double kMiB = 1048576.0;

// A linear progress bar in the brand colour.
class ProgressLine : public QWidget {
 public:
  explicit ProgressLine(QWidget* parent) : QWidget(parent) {
    setFixedHeight(6);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  void setValue(double value) {
    // The clamp keeps the filled part inside the bar: 0.25 on a bar 400 wide paints 100, and 1.3
    // paints the full width.
    value_ = std::clamp(value, 0.0, 1.0);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    Paint::fill(p, rect(), 3, Theme::bg());
    if (value_ > 0) {
      Paint::fill(p, QRectF(0, 0, width() * value_, height()), 3,
                  Theme::brand().value_or(kBrandFallback));
    }
  }

 private:
  double value_ = 0;
};

QString state(const UpdateInfo& info) { return info.state.value_or(QString()); }

}  // namespace

UpdateDialog::Names UpdateDialog::names(const UpdateInfo& info) {
  Names out{info.version_name.value_or(QString()), info.current_name.value_or(QString())};
  // Two builds can carry the same version name, and the dialog would then offer what the user
  // seems to have. The codes tell them apart: "1.4" with codes 12 and 11 becomes "1.4 (12)" and
  // "1.4 (11)". Without a positive new code both names stay as they are.
  if (out.next == out.current && info.version_code && *info.version_code > 0) {
    out.next += QStringLiteral(" (") + QString::number(*info.version_code) + u')';
    out.current += QStringLiteral(" (") + QString::number(info.current_code.value_or(0)) + u')';
  }
  return out;
}

QString UpdateDialog::text(const UpdateInfo& info) {
  QString body = L::format("当前版本 %s", names(info).current);
  const QString note = info.note.value_or(QString()).trimmed();
  if (!note.isEmpty()) body = note + QStringLiteral("\n\n") + body;
  if (info.force.value_or(false)) {
    body += u'\n' + L::translate("这个版本需要更新后才能继续使用。");
  }
  return body;
}

bool UpdateDialog::verified(const UpdateInfo& info) {
  return state(info) == QLatin1String("ready") && info.sha256_checked.value_or(false);
}

double UpdateDialog::progress(const UpdateInfo& info, bool installing) {
  if (installing) return 1;
  if (state(info) == QLatin1String("ready")) return 1;
  // Without a known total there is nothing to divide by, so the bar stays empty. With 5 of 20 done
  // the result is 0.25, and a count past the total is held at 1.
  if (!info.total || *info.total <= 0) return 0;
  return std::min(1.0, double(info.done.value_or(0)) / double(*info.total));
}

QString UpdateDialog::status(const UpdateInfo& info, bool installing) {
  if (installing) return L::translate("正在安装，完成后会自动重新打开（需要几十秒，期间会断开连接）");
  if (verified(info)) return L::translate("下载完成，已校验");
  if (!info.total || *info.total < 1) return L::translate("正在下载…");
  return L::format("正在下载 %s / %s MB",
                   QString::number(double(info.done.value_or(0)) / kMiB, 'f', 1),
                   QString::number(double(*info.total) / kMiB, 'f', 1));
}

QString UpdateDialog::primaryTitle(const UpdateInfo& info, bool installing) {
  if (installing) return L::translate("正在安装…");
  const QString s = state(info);
  if (s == QLatin1String("downloading")) return L::translate("正在下载…");
  // Must come before the test for "ready" below: a verified download is in that state too and
  // would be offered for fetching again.
  if (verified(info)) return L::translate("安装并重新打开");
  // A ready download that was not verified is never installed: fetch it again.
  if (s == QLatin1String("failed") || s == QLatin1String("ready")) return L::translate("重新下载");
  return L::translate("立即更新");
}

bool UpdateDialog::progressShown(const UpdateInfo& info, bool installing) {
  // A ready download that was not verified shows no bar, although progress() gives 1 for it;
  // errorLine() speaks for it instead.
  return installing || state(info) == QLatin1String("downloading") || verified(info);
}

std::optional<QString> UpdateDialog::errorLine(const std::optional<QString>& error,
                                               const UpdateInfo& info) {
  // The failure of this dialog's own last call goes before what the core reports in info. A failed
  // state without an error text shows no line.
  if (error) return error;
  if (state(info) == QLatin1String("failed") && info.error) return info.error;
  if (state(info) == QLatin1String("ready") && !verified(info)) {
    return L::translate("安装包未通过校验，请重新下载");
  }
  return std::nullopt;
}

void UpdateDialog::install(AppModel& m) {
  m.features.makeUpdateDialog = [&m](const UpdateInfo& info) { return factory(m, info); };
}

ViewFactory UpdateDialog::factory(AppModel& m, const UpdateInfo& info) {
  // The builder may run after the model is gone, so it holds a guarded pointer and then returns an
  // empty widget. It keeps its own copy of info.
  QPointer<AppModel> model(&m);
  return [model, info]() -> QWidget* {
    if (!model) return new QWidget;
    return new UpdateDialog(*model, info);
  };
}

void UpdateDialog::present(AppModel& m, const UpdateInfo& info) {
  m.showDialog(factory(m, info), 460, info.force.value_or(false));
}

UpdateDialog::UpdateDialog(AppModel& m, UpdateInfo info, QWidget* parent)
    : QWidget(parent), m_(m), info_(std::move(info)) {
  setObjectName(QStringLiteral("UpdateDialog"));
  // The id comes from the dialog the model has open at this moment, so the widget has to be built
  // while its own dialog is the current one. close() and the core calls use this id.
  if (m_.dialog()) id_ = m_.dialog()->id;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(12);

  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(12);
  title_ = Accessibility::heading(new TextLine(17, QFont::DemiBold, Theme::text, this));
  titleRow->addWidget(title_, 1, Qt::AlignVCenter);
  close_ = new IconCircleButton(QStringLiteral("xmark"), L::translate("关闭"), false,
                                [this] { close(); }, this);
  titleRow->addWidget(close_, 0, Qt::AlignVCenter);
  column->addLayout(titleRow);

  text_ = new TextLabel(QString(), 13, QFont::Normal, Theme::secondary, this);
  text_->setMode(TextLabel::Mode::wrap);
  column->addWidget(text_);

  progressBox_ = new QWidget(this);
  auto* progress = new QVBoxLayout(progressBox_);
  progress->setContentsMargins(0, 0, 0, 0);
  progress->setSpacing(6);
  bar_ = new ProgressLine(progressBox_);
  progress->addWidget(bar_);
  // Wraps: the installing notice is a long sentence in some languages.
  status_ = new TextLabel(QString(), 12, QFont::Normal, Theme::secondary, progressBox_);
  status_->setMode(TextLabel::Mode::wrap);
  progress->addWidget(status_);
  column->addWidget(progressBox_);

  errorLabel_ = ErrorLine::newText();
  column->addWidget(errorLabel_);

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(0, 6, 0, 0);
  buttons->setSpacing(10);
  buttons->addStretch(1);
  later_ = new StyledButton(QString(), LookDialogSecondary{}, [this] { close(); }, this);
  primary_ = new StyledButton(QString(), LookDialogPrimary{}, [this] { Tasks::spawn(primary()); },
                              this);
  buttons->addWidget(later_);
  buttons->addWidget(primary_);
  column->addLayout(buttons);
  DefaultButton::bind(this, primary_);

  QPointer<UpdateDialog> self(this);
  watch_ = m_.clock().repeat(500, [self] {
    if (self) Tasks::spawn(self->watchOnce());
  });
  refresh();
}

UpdateDialog::~UpdateDialog() = default;

void UpdateDialog::close() { m_.closeDialog(id_); }

void UpdateDialog::refresh() {
  const bool forced = info_.force.value_or(false);
  title_->setText(L::format("发现新版本 %s", names(info_).next));
  close_->setVisible(!forced && !installing_);
  text_->setText(text(info_));
  // A reader told of the dialog hears what it says under its title, in every
  // language (see describe()).
  Accessibility::describe(this, text(info_));
  progressBox_->setVisible(progressShown(info_, installing_));
  // The header declares bar_ as a plain QWidget because ProgressLine is local to this source. The
  // constructor puts no other type there, so the cast holds.
  static_cast<ProgressLine*>(bar_)->setValue(progress(info_, installing_));
  status_->setText(status(info_, installing_));
  const std::optional<QString> error = errorLine(error_, info_);
  errorLabel_->setVisible(error.has_value());
  errorLabel_->setText(error.value_or(QString()));
  later_->setText(L::translate("稍后"));
  later_->setVisible(!forced && !installing_);
  primary_->setText(primaryTitle(info_, installing_));
  Busy::set(primary_, busy_ || installing_ || state(info_) == QLatin1String("downloading"));
}

QString UpdateDialog::shownError() const {
  return errorLabel_->isVisibleTo(this) ? errorLabel_->text() : QString();
}

QString UpdateDialog::shownStatus() const {
  return progressBox_->isVisibleTo(this) ? status_->text() : QString();
}

// The kind is not examined: "auth" is shown like any other failure and the
// sign-in goes on.
static constexpr DialogCall::Rules kRules{.auth = DialogCall::Auth::ordinary};

QCoro::Task<> UpdateDialog::primary() {
  // busy_ goes up before the first wait, so a second click returns here instead of sending the
  // request twice.
  if (busy_ || installing_) co_return;
  busy_ = true;
  error_.reset();
  refresh();
  // Both choices are fixed before the wait, during which watchOnce() may replace info_. A verified
  // download is installed; a failed or unverified one is fetched with again set to true, and other
  // states pass false.
  const bool install = verified(info_);
  const bool again = state(info_) == QLatin1String("failed") || state(info_) == QLatin1String("ready");
  std::optional<QString> failure;
  if (install) {
    const DialogCall::Reply<UpdateDialog> reply =
        co_await DialogCall::run(m_, this, id_, m_.core.installUpdate(), kRules);
    if (!reply.view()) co_return;
    // Nothing in this class lowers installing_ again: from here the two closing buttons are
    // hidden, the primary one stays busy and the watch asks nothing more.
    if (reply.succeeded()) installing_ = true;
    failure = reply.error;
  } else {
    DialogCall::Reply<UpdateDialog, UpdateInfo> reply =
        co_await DialogCall::run(m_, this, id_, m_.core.updateDownload(again), kRules);
    if (!reply.view()) co_return;
    if (reply.value) info_ = std::move(*reply.value);
    failure = reply.error;
  }
  if (failure) error_ = failure;
  busy_ = false;
  refresh();
}

QCoro::Task<> UpdateDialog::watchOnce() {
  // One request runs at a time: if an answer takes 1.2 s, the two ticks in between return here.
  // States other than "downloading" have no progress to follow.
  if (installing_ || watching_ || state(info_) != QLatin1String("downloading")) co_return;
  watching_ = true;
  // A failure is not shown: the next pass asks again.
  DialogCall::Reply<UpdateDialog, UpdateInfo> reply =
      co_await DialogCall::run(m_, this, id_, m_.core.update(false), kRules);
  if (!reply.view()) co_return;
  watching_ = false;
  // Tested again, as an installation may have begun during the wait and a late download state must
  // not replace info_ then.
  if (reply.value && !installing_) {
    info_ = std::move(*reply.value);
    refresh();
  }
}
