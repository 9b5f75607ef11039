#include "network/LogsPage.h"

#include "base/L.h"
#include "base/Theme.h"
#include "core/ListRead.h"
#include "core/OffMain.h"
#include "model/AppModel.h"
#include "model/Tasks.h"
#include "network/LiveRefresh.h"
#include "network/LogView.h"
#include "ui/access/Accessibility.h"
#include "ui/controls/StyledButton.h"
#include "ui/controls/WindowsSwitch.h"
#include "ui/page/Headers.h"
#include "ui/paint/FocusRing.h"
#include "ui/paint/RoundedPanel.h"
#include "ui/text/TextLabel.h"
#include "ui/text/ToolTip.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <utility>

LogsPage::LogsPage(AppModel& m, QWidget* parent) : QWidget(parent), m_(m) {
  setObjectName(QStringLiteral("LogsPage"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 16, 24, 20);
  column->setSpacing(0);
  column->addWidget(new SubPageHeader(m_, L::translate("异常日志")));

  auto* switchRow = new QHBoxLayout;
  switchRow->setContentsMargins(2, 0, 0, 12);
  switchRow->setSpacing(8);
  // In a narrow window the note wraps; the switch's title stays whole.
  auto* note = new TextLabel(L::translate("默认只记录错误和警告，不会记录浏览记录。"), 12, QFont::Normal,
                             Theme::secondary);
  note->setMode(TextLabel::Mode::wrap);
  switchRow->addWidget(note, 1, Qt::AlignVCenter);
  auto* title = new TextLabel(L::translate("详细日志"), 12, QFont::Normal, Theme::secondary);
  title->setMinimumWidth(title->sizeHint().width());
  switchRow->addWidget(title, 0, Qt::AlignVCenter);
  switch_ = new WindowsSwitch(false);
  // Named for its row, not for the page's title above it.
  switch_->setAccessibleName(title->text());
  switch_->setToolTip(ToolTip::plain(L::translate("排查问题时打开：记录更详细的内核信息")));
  connect(switch_, &QAbstractButton::toggled, this, [this](bool on) { Tasks::spawn(setVerbose(on)); });
  switchRow->addWidget(switch_);
  column->addLayout(switchRow);

  view_ = new LogView;
  view_->setAccessibleName(L::translate("异常日志"));
  view_->setPlaceholder(L::translate("暂无异常。"));
  auto* box = new RoundedPanel(12, Theme::surface, Theme::border);
  auto* inset = new QVBoxLayout(box);
  const QMargins margins(14, 12, 6, 12);
  inset->setContentsMargins(margins);
  inset->addWidget(view_);
  // The ring goes round the box the log lies in, as round a field.
  FocusRing::attach(view_, 12, -margins);
  column->addWidget(box, 1);

  auto* bottom = new QHBoxLayout;
  bottom->setContentsMargins(0, 14, 0, 0);
  bottom->setSpacing(10);
  copiedLabel_ = new TextLabel(QString(), 12, QFont::Normal, Theme::good);
  // "Copied" is read out as it appears.
  Accessibility::setLive(copiedLabel_);
  bottom->addWidget(copiedLabel_, 1);
  ButtonLook clearLook = LookDialogSecondary{};
  clearLook.minWidth = 72;
  clear_ = new StyledButton(L::translate("清空"), clearLook, [this] { Tasks::spawn(clear()); });
  bottom->addWidget(clear_);
  ButtonLook copyLook = LookDialogPrimary{};
  copyLook.minWidth = 130;
  copy_ = new StyledButton(L::translate("复制错误信息"), copyLook, [this] { Tasks::spawn(copy()); });
  bottom->addWidget(copy_);
  column->addLayout(bottom);
  refresh_ = new LiveRefresh(m_.clock(), kRefreshMs, [this] { return load(); }, this);
}

bool LogsPage::refreshing() const { return refresh_->running(); }

LogsPage::~LogsPage() {
  // Thousands of lines are freed off the main thread.
  releaseOffMain(std::move(lines_));
}

void LogsPage::refresh() {
  const QSignalBlocker quiet(switch_);
  switch_->setChecked(verbose_);
  copiedLabel_->setText(copied_);
}

QCoro::Task<> LogsPage::load() {
  QPointer<LogsPage> self(this);
  std::optional<ListRead<LogList>> read = co_await readList(m_.core.logs());
  if (!read || !self) co_return;
  refresh_->answered(read->tooLarge);
  // A log refused for its size is not an empty log: the view says so, and
  // shows no old lines as the core's.
  view_->setPlaceholder(read->tooLarge ? L::translate("日志过大，无法在这里显示。")
                                       : L::translate("暂无异常。"));
  if (!read->tooLarge) {
    verbose_ = read->answer.verbose == true;
    refresh();
  }
  co_await present(std::move(read->answer.lines).value_or(QList<LogLine>()));
}

QCoro::Task<> LogsPage::present(QList<LogLine> lines) {
  QPointer<LogsPage> self(this);
  // The lines shown before are freed off the main thread, as thousands of them can be.
  releaseOffMain(std::exchange(lines_, std::move(lines)));
  const quint64 round = ++presentRound_;
  // Comparing thousands of lines with the shown ones and building the new
  // lines' texts happens off the main thread; the view then changes a few
  // lines. An answer that arrives while another is being compared takes
  // over; one compared against lines the view no longer shows is compared
  // again.
  for (;;) {
    const quint64 version = view_->version();
    LogPatch patch = co_await offMain([shown = view_->ids(), next = lines_]() mutable {
      const QList<QString> before = std::move(shown);
      const QList<LogLine> after = std::move(next);
      return LogPatch::between(before, after);
    });
    if (!self || round != presentRound_) {
      releaseOffMain(std::move(patch));
      co_return;
    }
    if (view_->version() == version) {
      view_->apply(std::move(patch));
      co_return;
    }
    releaseOffMain(std::move(patch));
  }
}

QCoro::Task<> LogsPage::setVerbose(bool on) {
  // The switch shows the choice at once; the read after it shows the core's.
  verbose_ = on;
  refresh();
  co_await refresh_->afterAction(m_.core.setVerbose(on));
}

QCoro::Task<> LogsPage::clear() {
  co_await refresh_->afterAction(m_.core.clearLogs());
}

QCoro::Task<> LogsPage::copy() {
  QPointer<LogsPage> self(this);
  QString text;
  try {
    text = co_await m_.core.exportLogs();
  } catch (...) {
    // An error answer is no log: nothing is copied and nothing confirmed.
    co_return;
  }
  if (!self) co_return;
  QGuiApplication::clipboard()->clear();
  QGuiApplication::clipboard()->setText(text);
  copied_ = L::translate("已复制，可以粘贴给客服");
  refresh();
  Accessibility::announce(copiedLabel_);
}

void LogsPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Theme::bg());
}
