// Scenes of the keyboard's focus ring: each control that takes the focus,
// reached from the keyboard, and the home screen at the narrowest window with
// the focus on the power button and on the node list. A ring only shows in an
// active window, so each picture is taken of a window of its own and put on
// the scene as an image.
#include "Scene.h"
#include "SceneSupport.h"
#include "SceneWorld.h"

#include "base/L.h"
#include "base/Theme.h"
#include "shell/ConnectionCard.h"
#include "shell/NodeGrid.h"
#include "shell/RootView.h"
#include "ui/controls/IconCircleButton.h"
#include "ui/controls/Segmented.h"
#include "ui/controls/StyledButton.h"
#include "ui/controls/WindowsSwitch.h"
#include "ui/rows/KeyValueRow.h"
#include "ui/rows/LookSelect.h"
#include "ui/text/TextLabel.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <memory>

namespace {

QString tr(const char* text) {
  return L::translate(QString::fromUtf8(text));
}

// A window in the window colour around one control.
class Stage : public QWidget {
 public:
  explicit Stage(QWidget* control) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(14, 14, 14, 14);
    box->addWidget(control, 0, Qt::AlignLeft);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Theme::bg());
  }
};

// Shows `window`, puts the keyboard in use and the focus on `target`, and
// takes the picture.
QPixmap focused(QWidget* window, QWidget* target) {
  window->show();
  QApplication::setActiveWindow(window);
  QApplication::processEvents();
  QKeyEvent key(QEvent::KeyPress, Qt::Key_F13, Qt::NoModifier);
  QApplication::sendEvent(window, &key);
  target->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  QPixmap picture = window->grab();
  target->clearFocus();
  window->hide();
  return picture;
}

QLabel* picture(const QPixmap& pixmap) {
  auto* label = new QLabel;
  label->setPixmap(pixmap);
  return label;
}

SceneRegistration controls{
    QStringLiteral("focus-ring-controls"), [] {
      const Segmented::Options modes{{QStringLiteral("rule"), tr("规则")},
                                     {QStringLiteral("global"), tr("全局")},
                                     {QStringLiteral("direct"), tr("直连")}};
      const QList<std::function<QWidget*()>> makers = {
          [] {
            return new StyledButton(tr("立即下单"), DialogPrimaryStyle{42, 150, false});
          },
          [] { return new StyledButton(tr("取消"), GhostButtonStyle{}); },
          [] { return new StyledButton(tr("返回订单"), TextButtonStyle{Theme::link}); },
          [] { return new StyledButton(tr("全选可用"), LinkButtonStyle{Theme::link}); },
          [] {
            return new SelectTile(true, 110, {},
                                  new TextLabel(tr("月付"), 13, QFont::Medium, Theme::text));
          },
          [] {
            return new SelectTile(false, 110, {},
                                  new TextLabel(tr("年付"), 13, QFont::Medium, Theme::text));
          },
          [modes] { return new Segmented(modes, QStringLiteral("rule"), std::nullopt, {}); },
          [] { return new WindowsSwitch(true); },
          [] { return new IconCircleButton(QStringLiteral("xmark"), tr("关闭"), false, {}); },
          [] {
            return new LookSelect(
                {{QStringLiteral("a"), tr("跟随系统")}, {QStringLiteral("b"), tr("深色")}},
                QStringLiteral("a"), {});
          },
      };
      auto* scene = new QWidget;
      auto* grid = new QGridLayout(scene);
      grid->setContentsMargins(0, 0, 0, 0);
      grid->setSpacing(8);
      int index = 0;
      for (const auto& make : makers) {
        QWidget* control = make();
        Stage stage(control);
        grid->addWidget(picture(focused(&stage, control)), index / 2, index % 2,
                        Qt::AlignLeft | Qt::AlignTop);
        ++index;
      }
      return SceneSupport::sized(scene, 520);
    }};

// The home screen at the narrowest window, the focus on `pick(root)`.
QWidget* home(const std::function<QWidget*(RootView&)>& pick) {
  auto world = std::make_unique<SceneWorld>();
  world->signIn();
  auto* scene = new QWidget;
  auto* box = new QVBoxLayout(scene);
  box->setContentsMargins(0, 0, 0, 0);
  {
    RootView root(world->model());
    root.setFixedSize(SceneWorldData::kNarrowest);
    root.show();
    SceneWorldData::settle();
    if (QWidget* target = pick(root)) box->addWidget(picture(focused(&root, target)));
  }
  world.release()->setParent(scene);
  return SceneSupport::sized(scene, SceneWorldData::kNarrowest.width());
}

SceneRegistration power{
    QStringLiteral("focus-ring-home-power"),
    [] { return home([](RootView& root) -> QWidget* { return root.findChild<PowerButton*>(); }); }};

SceneRegistration nodes{
    QStringLiteral("focus-ring-home-nodes"),
    [] { return home([](RootView& root) -> QWidget* { return root.findChild<NodeGrid*>(); }); }};

}  // namespace
