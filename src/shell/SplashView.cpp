/*
 * Draws the start screen: logo, program name, a spinner beside a note, and optional detail and
 * hint texts, centred in one column. set() stores the three texts and refresh() copies them, with
 * the name from the model, into the child widgets; the model's changed signal runs refresh()
 * again. The logo widget repaints by itself when the logo changes.
 */
#include "shell/SplashView.h"

#include "base/Theme.h"
#include "model/AppModel.h"
#include "shell/LogoArt.h"
#include "shell/ShellWidgets.h"
#include "ui/access/Accessibility.h"
#include "ui/controls/ProgressSpinner.h"
#include "ui/text/TextLabel.h"

#include <QApplication>
#include <QBoxLayout>
#include <QPainter>

#include <cmath>

namespace {

// The rounded icon made from the logo, kept while the same logo is shown.
class SplashLogo : public QWidget {
 public:
  explicit SplashLogo(AppModel& m, QWidget* parent) : QWidget(parent), m_(m) {
    setFixedSize(104, 104);
    connect(&m_, &AppModel::logoChanged, this, qOverload<>(&QWidget::update));
  }

 protected:
  // Takes the first picture there is: the model's logo, then the application's window icon, then a
  // letter tile.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QImage& logo = m_.logo();
    if (!logo.isNull()) {
      // The side in device pixels, rounded up so that the icon is not stretched: 104 at a ratio of
      // 1.25 gives 130.
      const int side = int(std::ceil(width() * devicePixelRatioF()));
      // Rebuilds only for another logo or screen scale. The width test relies on dockIcon()
      // returning an image as wide as asked; otherwise each paint would rebuild it.
      if (logo.cacheKey() != madeFrom_ || icon_.width() != side) {
        madeFrom_ = logo.cacheKey();
        icon_ = LogoArt::dockIcon(logo, side);
      }
      p.drawImage(QRectF(rect()), icon_);
      return;
    }
    const QIcon appIcon = QApplication::windowIcon();
    if (!appIcon.isNull()) {
      appIcon.paint(&p, rect());
      return;
    }
    // No icon of our own either: the letter tile on the white icon tile.
    static const QImage blank = [] {
      QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);
      // Built once at 208 pixels and scaled into the widget's rectangle, whatever the screen's
      // ratio.
      return LogoArt::dockIcon(image, 2 * 104);
    }();
    p.drawImage(QRectF(rect()), blank);
    // The margins leave a 52 by 52 square (104 - 26 - 26 and 104 - 24 - 28), centred 2 pixels
    // above the middle.
    LogoTile::paintLogo(p, QRectF(rect()).adjusted(26, 24, -26, -28), QImage(), m_.appName());
  }

 private:
  AppModel& m_;
  // The starting value needs no special case: the empty icon_ has width 0, so the first paint with
  // a logo builds it.
  qint64 madeFrom_ = 0;
  QImage icon_;
};

}  // namespace

SplashView::SplashView(AppModel& m, QString note, std::optional<QString> detail,
                       std::optional<QString> hint, QWidget* parent)
    : QWidget(parent), m_(m) {
  setObjectName(QStringLiteral("SplashView"));
  auto* column = new QVBoxLayout(this);
  column->setSpacing(0);
  // Shares the spare height with the stretch at the end, which keeps the column vertically
  // centred.
  column->addStretch(1);
  logo_ = new SplashLogo(m_, this);
  column->addWidget(logo_, 0, Qt::AlignHCenter);
  column->addSpacing(6);
  name_ = new TextLine(22, QFont::DemiBold, Theme::text, this);
  name_->setMaxWidth(420);
  name_->setMaximumWidth(420);
  column->addWidget(name_, 0, Qt::AlignHCenter);
  column->addSpacing(18);
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  row->addStretch(1);
  spinner_ = new ProgressSpinner(this);
  row->addWidget(spinner_, 0, Qt::AlignVCenter);
  noteLine_ = new TextLine(13, QFont::Normal, Theme::secondary, this);
  row->addWidget(noteLine_, 0, Qt::AlignVCenter);
  row->addStretch(1);
  column->addLayout(row);
  detailLine_ = new TextLabel(QString(), 12, QFont::Normal, Theme::secondary, this);
  detailLine_->setMode(TextLabel::Mode::wrap);
  detailLine_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  detailLine_->setContentsMargins(0, 10, 0, 0);
  detailLine_->setMaximumWidth(560);
  // Why the core cannot be reached, and what to do: read out as it appears.
  Accessibility::setLive(detailLine_);
  column->addWidget(detailLine_, 0, Qt::AlignHCenter);
  hintLine_ = new TextLabel(QString(), 12, QFont::Normal, Theme::faint, this);
  hintLine_->setMode(TextLabel::Mode::wrap);
  hintLine_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  hintLine_->setContentsMargins(0, 4, 0, 0);
  hintLine_->setMaximumWidth(560);
  column->addWidget(hintLine_, 0, Qt::AlignHCenter);
  column->addStretch(1);

  // Connected and filled last, because refresh() uses the child widgets made above.
  connect(&m_, &AppModel::changed, this, &SplashView::refresh);
  set(std::move(note), std::move(detail), std::move(hint));
}

// Replaces all three texts at once; passing no detail or hint hides that line.
void SplashView::set(QString note, std::optional<QString> detail, std::optional<QString> hint) {
  note_ = std::move(note);
  detail_ = std::move(detail);
  hint_ = std::move(hint);
  refresh();
}

void SplashView::refresh() {
  name_->setText(m_.appName());
  noteLine_->setText(note_);
  detailLine_->setVisible(detailShown());
  const QString detail = detail_.value_or(QString());
  // Compared before setText(), after which the two would always match. The model's changed signal
  // may come without a new detail, and the same text should not be read out again.
  const bool newDetail = detail != detailLine_->text();
  detailLine_->setText(detail);
  // Announced only after the label is visible and holds the new text.
  if (newDetail && detailShown()) Accessibility::announce(detailLine_);
  // An empty hint still takes its place.
  hintLine_->setVisible(hintShown());
  hintLine_->setText(hint_.value_or(QString()));
}

// An empty detail counts as none, whereas an empty hint counts as shown and keeps the layout
// steady.
bool SplashView::detailShown() const { return detail_ && !detail_->isEmpty(); }
bool SplashView::hintShown() const { return hint_.has_value(); }

// The colour is fetched at each paint, so a repaint picks up the theme's current background.
void SplashView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Theme::bg());
}
