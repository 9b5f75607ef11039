#include "ui/access/Accessibility.h"

#include "ui/access/AccessibleSecret.h"
#include "ui/access/AccessibleText.h"
#include "ui/access/ReaderEvents.h"
#include "ui/access/ReaderGate.h"
#include "ui/access/RecordList.h"
#include "ui/access/RecordMenu.h"
#include "ui/access/SharedControls.h"
#include "ui/access/SpokenText.h"
#include "ui/lists/VirtualGrid.h"

#include <QAccessibleInterface>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace Accessibility {
namespace {

// A note reads as its text while it is a stop of its own, and as the plain
// panel it is while a button of its own speaks for it.
class NoteText : public AccessibleText {
 public:
  explicit NoteText(QWidget* widget)
      : AccessibleText(widget, [](const QWidget* w) { return w->accessibleName(); }) {}
  QAccessible::Role role() const override {
    return widget()->focusPolicy() & Qt::TabFocus ? QAccessible::StaticText : QAccessible::Client;
  }
};

// A panel of messages made live (setLive: a result, a preview) reads as one
// notification named by the texts it shows, so that it is read out whole as
// it appears; its lines stay readable one by one inside it.
class LivePanel : public QAccessibleWidget {
 public:
  explicit LivePanel(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Notification) {}
  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
      return shownText(widget());
    return QAccessibleWidget::text(kind);
  }
};

constexpr char kRegion[] = "yarvoRegion";
constexpr char kTitleNotice[] = "yarvoTitleNotice";

bool isTitleNotice(const QWidget* widget) {
  return widget->property(kTitleNotice).toBool();
}

// The message that tells a reader the title of the page now shown: a
// notification, the one role a reader speaks as it appears.
class TitleNotice : public AccessibleText {
 public:
  explicit TitleNotice(QWidget* widget)
      : AccessibleText(
            widget, [](const QWidget* w) { return w->accessibleName(); },
            QAccessible::Notification) {}
};

// Follows a reader that comes or goes while the program runs.
class ReaderWatch : public QAccessible::ActivationObserver {
 public:
  void accessibilityActiveChanged(bool) override { followReader(); }
};

// Filled on the main thread at start, before any interface is asked for.
QHash<QByteArray, Maker>& makers() {
  static QHash<QByteArray, Maker> byClass;
  return byClass;
}

// Qt asks once for every class from the object's own up to QObject, most
// derived first, and keeps the first interface it gets.
QAccessibleInterface* factory(const QString& className, QObject* object) {
  if (!object) return nullptr;
  const auto found = makers().constFind(className.toLatin1());
  return found == makers().constEnd() ? nullptr : (*found)(object);
}

}  // namespace

void add(const char* className, Maker maker) { makers().insert(QByteArray(className), maker); }

void install() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(&factory);
  SharedControls::install();
  add<VirtualGrid>(&RecordList::make);
  // A menu opened for a record of a list is the record's child.
  add<QMenu>(&RecordMenu::make);
  // A plain panel made a note (setNote) reads as its text, one made live
  // (setLive) as a notification of its texts.
  add<QWidget>([](QObject* object) -> QAccessibleInterface* {
    auto* widget = static_cast<QWidget*>(object);
    if (isNote(widget)) return new NoteText(widget);
    if (isLive(widget)) return new LivePanel(widget);
    // A region reads as a named group, which a reader names as the focus
    // enters it; a plain panel is a filler it passes over.
    if (isRegion(widget)) return new QAccessibleWidget(widget, QAccessible::Grouping);
    if (isTitleNotice(widget)) return new TitleNotice(widget);
    return nullptr;
  });
  add<QLineEdit>(&AccessibleSecret::make);
  static ReaderWatch watch;
  QAccessible::installActivationObserver(&watch);
}

void nameChanged(QObject* object) {
  if (!listening() || !object || isQuiet(object)) return;
  QAccessibleEvent event(object, QAccessible::NameChanged);
  send(event);
  // A message in sight that says something new is read out: no view has to
  // ask. One that gets its first words as its page or window appears is met
  // where it stands.
  if (!object->isWidgetType()) return;
  const auto* widget = static_cast<const QWidget*>(object);
  if (isLive(widget) && widget->isVisible()) announce(object);
}

void descriptionChanged(QObject* object) {
  if (!listening() || !object) return;
  QAccessibleEvent event(object, QAccessible::DescriptionChanged);
  send(event);
}

void stateChanged(QObject* object, QAccessible::State changed) {
  if (!listening() || !object) return;
  QAccessibleStateChangeEvent event(object, changed);
  send(event);
}

void valueChanged(QObject* object, const QVariant& value) {
  if (!listening() || !object) return;
  QAccessibleValueChangeEvent event(object, value);
  send(event);
}

void roleChanged(QWidget* widget) {
  QAccessibleInterface* old = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
  if (!old) return;
  if (listening()) {
    QAccessibleEvent gone(old, QAccessible::ObjectDestroyed);
    send(gone);
  }
  QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(old));
  if (!listening()) return;
  QAccessibleEvent made(widget, QAccessible::ObjectCreated);
  send(made);
  if (widget->hasFocus()) {
    QAccessibleEvent focus(widget, QAccessible::Focus);
    send(focus);
  }
}

namespace {

// The objects with an announcement on its way, in the order asked.
QList<QPointer<QObject>>& pendingAnnouncements() {
  static QList<QPointer<QObject>> pending;
  return pending;
}

void sendAnnouncements() {
  const QList<QPointer<QObject>> pending = std::exchange(pendingAnnouncements(), {});
  for (const QPointer<QObject>& object : pending) {
    const auto* widget = qobject_cast<const QWidget*>(object.data());
    // A message that went away before it could be read is not read, nor
    // one that says nothing (a failure line cleared).
    if (!object || (widget && !widget->isVisible())) continue;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object.data());
    if (!iface || iface->text(QAccessible::Name).trimmed().isEmpty()) continue;
    // A newly shown notification is what a reader speaks; the bridge passes
    // the show on as the object's "showing" state.
    QAccessibleEvent event(object.data(), QAccessible::ObjectShow);
    ReaderGate::sendAnnouncement(event);
  }
}

}  // namespace

void announce(QObject* object) {
  if (!listening() || !object) return;
  QList<QPointer<QObject>>& pending = pendingAnnouncements();
  if (pending.contains(object)) return;
  // After the turn that shows the message: its text is set, its window laid out.
  if (pending.isEmpty())
    QMetaObject::invokeMethod(QCoreApplication::instance(), &sendAnnouncements,
                              Qt::QueuedConnection);
  pending.append(object);
}

void choiceChanged(QObject* group, int from, int to) {
  if (!listening() || !group || from == to) return;
  QAccessibleInterface* parent = QAccessible::queryAccessibleInterface(group);
  if (!parent) return;
  QAccessible::State checked;
  checked.checked = true;
  checked.selected = true;
  for (const int index : {from, to}) {
    QAccessibleInterface* child = index >= 0 ? parent->child(index) : nullptr;
    if (!child) continue;
    QAccessibleStateChangeEvent event(child, checked);
    send(event);
  }
  auto* widget = qobject_cast<QWidget*>(group);
  QAccessibleInterface* now = to >= 0 ? parent->child(to) : nullptr;
  if (now && widget && widget->hasFocus()) {
    QAccessibleEvent focus(now, QAccessible::Focus);
    send(focus);
  }
}

namespace {
constexpr char kHeading[] = "yarvoHeading";
constexpr char kAlert[] = "yarvoAlert";
constexpr char kLive[] = "yarvoLive";
constexpr char kQuiet[] = "yarvoQuiet";
constexpr char kNote[] = "yarvoNote";

QString findHeading(const QWidget* widget) {
  for (QObject* object : widget->children()) {
    auto* child = qobject_cast<QWidget*>(object);
    if (!child || child->isHidden()) continue;
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(child);
    if (access && access->role() == QAccessible::Heading) return access->text(QAccessible::Name);
    const QString inner = findHeading(child);
    if (!inner.isEmpty()) return inner;
  }
  return QString();
}

void collectText(const QWidget* widget, QStringList& texts) {
  for (QObject* object : widget->children()) {
    auto* child = qobject_cast<QWidget*>(object);
    if (!child || child->isHidden()) continue;
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(child);
    const QAccessible::Role role = access ? access->role() : QAccessible::NoRole;
    if (role == QAccessible::StaticText || role == QAccessible::Heading) {
      const QString text = access->text(QAccessible::Name).trimmed();
      if (!text.isEmpty()) texts << text;
      continue;
    }
    collectText(child, texts);
  }
}
}  // namespace

void setHeading(QWidget* widget) {
  if (widget) widget->setProperty(kHeading, true);
}

bool isHeading(const QWidget* widget) { return widget && widget->property(kHeading).toBool(); }

QString headingOf(const QWidget* widget) { return widget ? findHeading(widget) : QString(); }

void announceTitle(QWidget* page, const QString& title) {
  if (!page || !listening()) return;
  const QString said = title.isEmpty() ? headingOf(page) : title;
  if (said.isEmpty()) return;
  // One per page, kept with it: a page shown again is told again.
  auto* notice = page->findChild<QWidget*>(QLatin1String(kTitleNotice), Qt::FindDirectChildrenOnly);
  if (!notice) {
    notice = new QWidget(page);
    notice->setObjectName(QLatin1String(kTitleNotice));
    notice->setProperty(kTitleNotice, true);
    notice->setFocusPolicy(Qt::NoFocus);
    notice->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Nothing a sighted user sees: a point in the page's corner.
    notice->setGeometry(0, 0, 1, 1);
  }
  notice->setAccessibleName(said);
  notice->show();
  announce(notice);
}

void setRegion(QWidget* widget, const QString& title) {
  if (!widget) return;
  widget->setProperty(kRegion, true);
  if (widget->accessibleName() != title) widget->setAccessibleName(title);
}

bool isRegion(const QWidget* widget) {
  return widget && widget->property(kRegion).toBool();
}

void setAlert(QWidget* widget) {
  if (widget) widget->setProperty(kAlert, true);
}

bool isAlert(const QWidget* widget) { return widget && widget->property(kAlert).toBool(); }

namespace {

constexpr char kLiveHidden[] = "yarvoLiveHidden";

// Reads a live message out as it is shown again after it was hidden itself
// (HideToParent, ShowToParent: what the view does to the message), not as it
// first appears with its window, page or dialog, which a reader meets as it
// moves there.
class LiveWatch : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::HideToParent) {
      watched->setProperty(kLiveHidden, true);
    } else if (event->type() == QEvent::ShowToParent && watched->property(kLiveHidden).toBool()) {
      watched->setProperty(kLiveHidden, false);
      announce(watched);
    }
    return false;
  }
};

QObject* liveWatch() {
  static QPointer<LiveWatch> watch;
  if (!watch) watch = new LiveWatch(QCoreApplication::instance());
  return watch;
}

}  // namespace

void setLive(QWidget* widget) {
  if (!widget || isLive(widget)) return;
  widget->setProperty(kLive, true);
  widget->installEventFilter(liveWatch());
}

bool isLive(const QWidget* widget) {
  return widget && widget->property(kLive).toBool();
}

void setQuiet(QWidget* widget) {
  if (widget) widget->setProperty(kQuiet, true);
}

bool isQuiet(const QObject* object) {
  return object && object->property(kQuiet).toBool();
}

QStringList shownTexts(const QWidget* widget) {
  QStringList texts;
  if (widget) collectText(widget, texts);
  return texts;
}

QString shownText(const QWidget* widget) {
  return SpokenText::join(shownTexts(widget));
}

void describe(QWidget* widget, const QString& description) {
  // Stored as it is said, so that every interface reads it so, Qt's own too.
  const QString said = SpokenText::of(description);
  if (!widget || widget->accessibleDescription() == said) return;
  widget->setAccessibleDescription(said);
  descriptionChanged(widget);
}

bool isNote(const QWidget* widget) { return widget && widget->property(kNote).toBool(); }

namespace {

constexpr char kNoteAction[] = "yarvoNoteAction";

// A stop for a reader only: to a sighted user of the keyboard it would be a
// ringed stop that does nothing.
void placeNote(QWidget* panel) {
  const bool stop = listening() && !panel->property(kNoteAction).toBool();
  panel->setFocusPolicy(stop ? Qt::TabFocus : Qt::NoFocus);
}

}  // namespace

void followReader() {
  for (QWidget* widget : QApplication::allWidgets()) {
    if (isNote(widget)) placeNote(widget);
  }
}

void setNote(QWidget* panel, const QString& title, const QString& text, bool hasAction) {
  if (!panel) return;
  // Kept whatever it says next: Qt keeps the first interface it makes.
  panel->setProperty(kNote, true);
  panel->setProperty(kNoteAction, hasAction);
  placeNote(panel);
  // Both lines in the name: a reader (Orca) speaks no description of a
  // focused text.
  const QString name = hasAction ? QString() : SpokenText::join({title, text});
  if (panel->accessibleName() != name) {
    panel->setAccessibleName(name);
    nameChanged(panel);
  }
  describe(panel, QString());
}

}  // namespace Accessibility
