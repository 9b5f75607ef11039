// The yardstick of the memory figures: a bare Qt Widgets window of the
// client's size, with a little text in the fonts the client's first screen
// uses (Chinese and Latin, regular and bold), so that what both processes pay
// for Qt, the display and the fonts cancels out.
//
// With --tick, a short text in it changes once a second, as the client's
// transfer rates do while the tunnel runs: the yardstick of what a window
// that repaints a line every second costs at rest (bench/at-rest).
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("bare-window"));
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(new QLabel(QString::fromUtf8("连接 · 商店 · 我的账户 · Yarvo")));
  auto* title = new QLabel(QString::fromUtf8("标准版 · Connection"));
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  layout->addWidget(title);
  layout->addWidget(new QPushButton(QString::fromUtf8("连接")));
  QTimer tick;
  if (app.arguments().contains(QStringLiteral("--tick"))) {
    auto* rate = new QLabel(QStringLiteral("100 KB/s"));
    layout->addWidget(rate);
    QObject::connect(&tick, &QTimer::timeout, rate, [rate, count = 0]() mutable {
      rate->setText(QString::number(100 + (++count * 37) % 900) + QStringLiteral(" KB/s"));
    });
    tick.start(1000);
  }
  layout->addStretch(1);
  window.resize(980, 660);
  window.show();
  return app.exec();
}
