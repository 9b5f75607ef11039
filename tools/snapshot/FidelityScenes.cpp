// Scenes of the dialog host and of texts that must fit: a forced update whose
// note is taller than the smallest window (scrolled inside its sheet), the
// sidebar name at the lengths that change its size, and the link back to the
// sign-in form with its chevron.
#include "Scene.h"
#include "SceneSupport.h"

#include "base/Theme.h"
#include "core/UpdateModels.h"
#include "model/AppModel.h"
#include "shell/DialogHost.h"
#include "shell/RootView.h"
#include "shell/Sidebar.h"
#include "shell/UpdateDialog.h"
#include "ui/controls/ButtonStyles.h"
#include "ui/controls/StyledButton.h"
#include "ui/text/FittedText.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using SceneSupport::sized;

namespace {

UpdateInfo forcedWithALongNote() {
  QStringList note;
  for (int i = 1; i <= 40; ++i) note << QStringLiteral("第 %1 项：修复了一些问题。").arg(i);
  UpdateInfo info;
  info.available = true;
  info.force = true;
  info.version_name = QStringLiteral("3.0.0");
  info.current_name = QStringLiteral("2.1.0");
  info.note = note.join(u'\n');
  return info;
}

// The smallest window with the forced update, scrolled to its end or not,
// over a model of its own that never starts (the splash lies behind).
QWidget* tallDialog(bool scrolledToEnd) {
  AppModel::Environment environment;
  environment.socketPaths = QStringList{QStringLiteral("/nonexistent/yarvo-snapshot.sock")};
  auto* m = new AppModel(QStringLiteral("snapshot"), environment);
  UpdateDialog::present(*m, forcedWithALongNote());
  auto* root = new RootView(*m);
  root->setFixedSize(760, 560);
  if (scrolledToEnd) {
    QScrollBar* bar = root->dialogHost()->scrollArea()->verticalScrollBar();
    bar->setValue(bar->maximum());
  }
  // The last child to go: the views that read the model are deleted first.
  m->setParent(root);
  return sized(root, 760);
}

SceneRegistration tallTop{QStringLiteral("dialog-taller-than-the-window"), [] { return tallDialog(false); }};
SceneRegistration tallEnd{QStringLiteral("dialog-taller-than-the-window-scrolled"),
                          [] { return tallDialog(true); }};

SceneRegistration names{QStringLiteral("sidebar-name-fit"), [] {
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setSpacing(14);
  for (const QString& name : {QStringLiteral("Yarv"), QStringLiteral("云帆加速"), QStringLiteral("Yarvo Cloud"),
                              QStringLiteral("一个非常长的服务名字"),
                              QStringLiteral("一个非常非常非常非常非常非常长的服务名字"),
                              QStringLiteral("云").repeated(100000)}) {
    auto* text = new FittedText(Sidebar::nameSize(name), QFont::DemiBold, Theme::text, 2, 0.8);
    text->setText(name);
    text->setFixedWidth(88);
    layout->addWidget(text);
  }
  return sized(column, 120);
}};

SceneRegistration backToLogin{QStringLiteral("auth-back-to-login"), [] {
  ButtonLook look = TextButtonStyle{Theme::link};
  look.padX = 4;
  look.full = true;
  auto* button = new StyledButton(QStringLiteral("返回登录"), look);
  button->setIconSymbol(QStringLiteral("chevron.left"), 11, Icon::Weight::Semibold, 4);
  return sized(button, 400);
}};

}  // namespace
