/*
 * Runs the rules page, its row menus and the rule edit dialog against scripted replies for the
 * advanced settings and the default listing. A test sets its routes before it shows the page,
 * because showing starts the first loads, then acts through buttons, menu entries, keys or direct
 * calls and checks the widgets, the toast and the recorded POST bodies. Replacing a route midway
 * changes what the next load or save meets. Tests about focus or the dialog's sheet push the page
 * into a RootView; the others show the page alone and build the dialog from the model with
 * openDialog.
 */
#include "NetworkFixture.h"

#include "harness/OverTheCap.h"

#include "model/AdvancedStore.h"
#include "network/NetworkFeature.h"
#include "network/RuleEditDialog.h"
#include "network/RuleLineView.h"
#include "network/RulesPage.h"
#include "harness/ActiveWindow.h"
#include "shell/DialogHost.h"
#include "shell/RootView.h"
#include "shell/ShellAccessibility.h"
#include "ui/access/Accessibility.h"
#include "ui/controls/Busy.h"
#include "ui/controls/ReturnPress.h"
#include "ui/controls/Segmented.h"
#include "ui/controls/StyledButton.h"
#include "ui/controls/ThemedMenu.h"
#include "ui/lists/VirtualGrid.h"
#include "ui/page/TabStops.h"
#include "ui/rows/LookPickerRow.h"
#include "ui/text/TextLabel.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

namespace network_test {
namespace {

// A listing of n default lines, the last one the catch-all.
QByteArray listing(int n, bool builtin) {
  QJsonArray lines;
  for (int i = 0; i < n; ++i) {
    // With n = 3 this gives two DOMAIN-SUFFIX lines, site0 and site1, and a MATCH line that still
    // carries the value site2.example. With n = 0 the array stays empty.
    lines.append(QJsonObject{{"type", i == n - 1 ? "MATCH" : "DOMAIN-SUFFIX"},
                             {"value", QStringLiteral("site%1.example").arg(i)},
                             {"target", "direct"}});
  }
  return QJsonDocument(QJsonObject{{"default", lines}, {"builtin", builtin}}).toJson(QJsonDocument::Compact);
}

// Makes the reply to GET /v1/advanced with one DOMAIN rule to the proxy for each value, in the
// order given. The id comes from the value, so "a.example" gets "id-a.example"; tests that build a
// rule by hand rely on this to match it, and equal values would share an id.
QByteArray document(const QStringList& values) {
  QJsonArray rules;
  for (const QString& value : values) {
    rules.append(QJsonObject{{"id", QStringLiteral("id-") + value}, {"type", "DOMAIN"}, {"value", value},
                             {"target", "proxy"}});
  }
  return QJsonDocument(QJsonObject{{"settings", QJsonObject{{"custom_rules", rules}}}, {"nodes", QJsonArray()}})
      .toJson(QJsonDocument::Compact);
}

// Lists the rule values of a posted body in their order. A posted body has custom_rules at its top
// level, while the reply made by document() nests it under settings. A missing key reads as an
// empty list.
QStringList sentValues(const QJsonObject& body) {
  QStringList values;
  for (const QJsonValue& rule : body.value("custom_rules").toArray()) values.append(rule["value"].toString());
  return values;
}

// One default line as the core would send it, with the texts its row must show; dimmed marks a row
// drawn as having no effect.
struct DefaultCase {
  const char* name;
  const char* line;
  const char* value;
  const char* type;
  const char* target;
  bool dimmed;
};

// Adds to the signed-out fixture a way to reach the page inside a real main window, which the
// tests about keyboard focus need. The returned page lives in the root's widget tree, so it must
// not be used after the root is gone.
class RulesPageTest : public NetworkTest {
 protected:
  // The rules page pushed in the main window shown and active at `size`;
  // none when the window never became active.
  RulesPage* pageInWindow(RootView& root, QSize size) {
    // Without an active window Qt reports no focus widget, so there is nothing for a focus test to
    // check. Callers assert on the null result before they go on.
    if (!showActive(root, size)) return nullptr;
    model->push([this] { return new RulesPage(*model); });
    settle();
    return root.findChild<RulesPage*>();
  }
};

// Checks how a listing line turns into row texts. MATCH shows a fixed text in place of its value,
// so "x" never appears; an unsupported line shows the skipped notice in place of its target and is
// the one case that is dimmed.
TEST_F(RulesPageTest, DefaultLinesShowTheirTexts) {
  const DefaultCase cases[] = {
      {"catch-all", R"({"type":"MATCH","value":"x","target":"proxy"})", "其他流量", "MATCH", "代理", false},
      {"no type", R"({"value":"lan","target":"direct"})", "lan", "", "直连", false},
      {"nothing", R"({})", "", "", "代理", false},
      {"blocked", R"({"type":"GEOIP","value":"ads","target":"block","supported":true})", "ads", "GEOIP",
       "拒绝访问", false},
      {"skipped", R"({"type":"PROCESS-NAME","value":"Thunder","target":"direct","supported":false})", "Thunder",
       "PROCESS-NAME", "不支持，已跳过", true},
  };
  for (const DefaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    const QJsonObject object = QJsonDocument::fromJson(c.line).object();
    RuleLine line;
    // Only keys that are present are copied, so an absent one leaves the RuleLine default in
    // force. The case {} thus tests those defaults: no type, no value, the proxy as target, and
    // supported.
    if (object.contains("type")) line.type = object["type"].toString();
    if (object.contains("value")) line.value = object["value"].toString();
    if (object.contains("target")) line.target = object["target"].toString();
    if (object.contains("supported")) line.supported = object["supported"].toBool();
    // The number handed in must come back unchanged as the row's index; defaultRow does not count
    // by itself.
    const DefaultRulesCard::Row row = RulesPage::defaultRow(line, 7);
    EXPECT_EQ(row.fields.index, 7);
    EXPECT_EQ(row.fields.value, u(c.value));
    EXPECT_EQ(row.fields.type, u(c.type));
    EXPECT_EQ(row.fields.target, u(c.target));
    EXPECT_EQ(row.dimmed, c.dimmed);
    EXPECT_FALSE(row.fields.chevron);
  }
}

// The card shows at most 300 rows, while the heading gives the full count. Exactly 300 lines are
// not cut; 301 lines give the heading 301, 300 rows and the note that the list is cut. The builtin
// flag changes only the heading's wording.
TEST_F(RulesPageTest, DefaultListShowsThreeHundredRowsAndCountsThemAll) {
  const struct {
    int lines;
    bool builtin;
    const char* heading;
    int shown;
    bool note;
  } cases[] = {
      {300, false, "默认规则  300", 300, false},
      {301, true, "默认规则（国内直连）  301", 300, true},
      {0, false, "默认规则  0", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    routes.json("GET /v1/rules", listing(c.lines, c.builtin));
    // Each case gets a new page, which loads the listing that was just set.
    auto page = showPage<RulesPage>();
    ASSERT_TRUE(page->showsContent());
    EXPECT_EQ(page->defaultHeading(), u(c.heading));
    EXPECT_EQ(page->defaultCard()->rows().size(), c.shown);
    EXPECT_EQ(page->defaultCard()->cut(), c.note);
    // Row numbers start at 1, so the last index equals the number of rows shown. The check is
    // skipped for the empty list, where last() has no element to return.
    if (c.shown > 0) EXPECT_EQ(page->defaultCard()->rows().last().fields.index, c.shown);
  }
}

// The page needs both replies before it shows content. Here the settings arrive and the listing
// fails, so the store has a state, the content stays hidden and the core's message is toasted.
TEST_F(RulesPageTest, SpinnerStaysUntilTheListingArrives) {
  signIn();
  routes.error("GET /v1/rules", u("规则读取失败"), QString(), 500);
  auto page = showPage<RulesPage>();
  EXPECT_TRUE(page->store()->state().has_value());
  EXPECT_FALSE(page->showsContent());
  EXPECT_EQ(model->toast(), u("规则读取失败"));
}

// A default listing past the core link's reply cap is no failure to toast:
// the custom rules show, and in place of the default ones the page says the
// list is too large.
TEST_F(RulesPageTest, ADefaultListingOverTheCapSaysTooLargeAndTheCustomRulesStay) {
  routes.json("GET /v1/advanced", document({u("a.example"), u("b.example")}));
  routes.set("GET /v1/rules", overTheCap());
  auto page = showPage<RulesPage>();
  ASSERT_TRUE(page->showsContent());
  EXPECT_FALSE(model->toast()) << "not a failure";
  EXPECT_TRUE(page->store()->rulesTooLarge());
  EXPECT_EQ(page->customTitle(), u("自定义规则  2"));
  EXPECT_EQ(page->defaultHeading(), u("默认规则过多"));
  EXPECT_FALSE(page->defaultCard()->isVisibleTo(page.get()));
  EXPECT_TRUE(page->defaultCard()->rows().isEmpty());

  routes.json("GET /v1/rules", listing(3, false));
  // Loads again through the same store once the route answers with a listing of normal size. The
  // too-large state must not stick: the heading counts the 3 lines and the card returns.
  Tasks::spawn(page->store()->load(*model, true));
  settle();
  EXPECT_FALSE(page->store()->rulesTooLarge());
  EXPECT_EQ(page->defaultHeading(), u("默认规则  3"));
  EXPECT_TRUE(page->defaultCard()->isVisibleTo(page.get()));
}

// The custom rows of a long list are numbered, keyed and compared with
// those shown off the main thread, and land in their places.
TEST_F(RulesPageTest, CustomRowsOfALongListAreMadeOffTheMainThreadAndTheNewestListShows) {
  QStringList values;
  for (int i = 0; i < 3000; ++i) values << QStringLiteral("site%1.example").arg(i);
  routes.json("GET /v1/advanced", document(values));
  auto page = showPage<RulesPage>();
  ASSERT_TRUE(page->showsContent());
  EXPECT_EQ(page->customGrid()->count(), 3000);

  // Reloads that shorten the list and move it on: every row in its place.
  routes.json("GET /v1/advanced", document(values.mid(0, 1500)));
  // Shortens the list from 3000 to its first 1500 rules, so rows past the new end have to go.
  Tasks::spawn(page->store()->load(*model, true));
  settle();
  EXPECT_EQ(page->customGrid()->count(), 1500);
  // mid(5, 2000) gives site5 to site2004. Five rules leave the front, 505 join the end, and those
  // kept move up five places, so site5 must now be in row 0 where site0 was.
  routes.json("GET /v1/advanced", document(values.mid(5, 2000)));
  Tasks::spawn(page->store()->load(*model, true));
  settle();
  EXPECT_EQ(page->customGrid()->count(), 2000);
  EXPECT_EQ(page->customTitle(), u("自定义规则  2000"));
  // Count and title could be right with rows left in their old places, so the content of the first
  // cell is checked too.
  auto* first = page->customGrid()->cellAt(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->findChild<RuleLineView*>()->fields().value, u("site5.example"));
}

// Return on the focused add button opens the dialog; Esc closes it and the
// button has the focus again, so the keyboard goes on where it was.
TEST_F(RulesPageTest, EscFromTheNewRuleDialogGivesTheFocusBackToTheAddButton) {
  ReturnPress::install();
  signIn();
  RootView root(*model);
  RulesPage* page = pageInWindow(root, {980, 660});
  ASSERT_NE(page, nullptr);
  QAbstractButton* add = page->addButton();
  add->setFocus(Qt::TabFocusReason);
  // The key press below means nothing unless the button really has the focus, so the test stops
  // here if it does not.
  ASSERT_EQ(QApplication::focusWidget(), add);
  QTest::keyClick(add, Qt::Key_Return);
  settle();
  ASSERT_NE(qobject_cast<RuleEditDialog*>(root.dialogHost()->dialogView()), nullptr);
  // Esc is sent to whichever widget has the focus. This shows that the focus has moved off the add
  // button, so the key does not simply go back to the button.
  EXPECT_NE(QApplication::focusWidget(), add);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  settle();
  EXPECT_FALSE(model->dialog().has_value());
  EXPECT_EQ(QApplication::focusWidget(), add);
}

// A rule opened to be edited starts on its content, selected: typing
// replaces it. Emptied and saved, the check that fails gives the focus back
// to the content, wherever it was.
TEST_F(RulesPageTest, AnEditedRuleOpensWithItsContentSelectedAndAFailedCheckReturnsThere) {
  signIn();
  routes.json("GET /v1/advanced", document({u("a.example")}));
  RootView root(*model);
  RulesPage* page = pageInWindow(root, {760, 579});
  ASSERT_NE(page, nullptr);
  // The id follows the "id-" plus value scheme of document(), so this rule stands for the one the
  // page has loaded.
  CustomRule rule;
  rule.id = u("id-a.example");
  rule.type = QStringLiteral("DOMAIN");
  rule.value = u("a.example");
  rule.target = QStringLiteral("proxy");
  page->edit(rule);
  settle();
  auto* dialog = qobject_cast<RuleEditDialog*>(root.dialogHost()->dialogView());
  ASSERT_NE(dialog, nullptr);
  QLineEdit* value = dialog->parts().value;
  ASSERT_EQ(QApplication::focusWidget(), value);
  EXPECT_EQ(value->selectedText(), u("a.example"));
  // One Backspace empties the field only because all nine characters are selected; with a bare
  // cursor it would remove at most one.
  QTest::keyClick(value, Qt::Key_Backspace);
  EXPECT_TRUE(value->text().isEmpty());

  // The focus is moved to the save button first, so finding it on the content field afterwards
  // proves that the failed check put it there.
  dialog->parts().save->setFocus(Qt::TabFocusReason);
  QTest::keyClick(dialog->parts().save, Qt::Key_Space);
  settle();
  EXPECT_EQ(dialog->error(), u("规则内容不能为空"));
  EXPECT_EQ(QApplication::focusWidget(), value);
  // The check runs before anything is sent, so the core sees no request.
  EXPECT_EQ(count("POST /v1/advanced"), 0);
}

// A reader names the dialog by its title: the dialog holds the focus itself
// before the first Tab, and says what it is.
TEST_F(RulesPageTest, TheNewRuleDialogIsNamedByItsTitle) {
  Accessibility::install();
  ShellAccessibility::install();
  signIn();
  RootView root(*model);
  // Only roles and names are read here, not the focus, so the window is shown without waiting for
  // it to become active.
  root.resize(980, 660);
  root.show();
  model->push([this] { return new RulesPage(*model); });
  settle();
  auto* page = root.findChild<RulesPage*>();
  ASSERT_NE(page, nullptr);
  page->addButton()->click();
  settle();
  QWidget* dialog = root.dialogHost()->dialogView();
  ASSERT_NE(qobject_cast<RuleEditDialog*>(dialog), nullptr);
  // The dialog's sheet is what a reader meets, named by the title.
  QAccessibleInterface* sheet = QAccessible::queryAccessibleInterface(root.dialogHost()->sheet());
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->role(), QAccessible::Dialog);
  EXPECT_EQ(sheet->text(QAccessible::Name), u("添加规则"));
}

// The fixture's own reply has an empty custom_rules list, so no route is set here. The title still
// shows a count of 0, and the add button opens an unlocked dialog 480 wide.
TEST_F(RulesPageTest, WithoutCustomRulesTheEmptyPanelStandsAndAddStillWorks) {
  auto page = showPage<RulesPage>();
  ASSERT_TRUE(page->showsContent());
  EXPECT_EQ(page->customTitle(), u("自定义规则  0"));
  EXPECT_NE(page->emptyPanel(), nullptr);
  EXPECT_TRUE(page->customRows().isEmpty());
  page->addButton()->click();
  ASSERT_TRUE(model->dialog().has_value());
  EXPECT_EQ(model->dialogWidth(), 480);
  EXPECT_FALSE(model->dialogLocked());
  // The page stands alone without a dialog host, so the click only leaves a dialog description in
  // the model; openDialog builds the widget from it.
  auto dialog = openDialog<RuleEditDialog>();
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->isNew());
}

// Up is off for the first row and down for the last. A single rule is both at once, so it has
// neither move, while edit and delete stay enabled in every case.
TEST_F(RulesPageTest, RowMenusOfferOnlyTheMovesThatExist) {
  const struct {
    QStringList values;
    int row;
    bool up;
    bool down;
  } cases[] = {
      {{"a.example", "b.example", "c.example"}, 0, false, true},
      {{"a.example", "b.example", "c.example"}, 1, true, true},
      {{"a.example", "b.example", "c.example"}, 2, true, false},
      {{"a.example"}, 0, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    routes.json("GET /v1/advanced", document(c.values));
    auto page = showPage<RulesPage>();
    ASSERT_EQ(page->customRows().size(), c.values.size());
    // rowMenu hands over a menu that the caller has to delete, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(page->rowMenu(c.row));
    EXPECT_TRUE(entry(menu.get(), u("编辑"))->isEnabled());
    EXPECT_EQ(entry(menu.get(), u("上移"))->isEnabled(), c.up);
    EXPECT_EQ(entry(menu.get(), u("下移"))->isEnabled(), c.down);
    EXPECT_TRUE(entry(menu.get(), u("删除"))->isEnabled());
    // Drawn in the danger colour; the others are not.
    EXPECT_TRUE(ThemedMenu::destructive(entry(menu.get(), u("删除"))));
    EXPECT_FALSE(ThemedMenu::destructive(entry(menu.get(), u("编辑"))));
  }
}

// A move changes the shown list at once and saves afterwards, so the row is checked before
// settle() and the request after it.
TEST_F(RulesPageTest, MovingDownSendsTheNewOrderAndRenumbersWithoutAToast) {
  signIn();
  routes.json("GET /v1/advanced", document({"a.example", "b.example", "c.example"}));
  auto page = showPage<RulesPage>();
  std::unique_ptr<QMenu> menu(page->rowMenu(0));
  entry(menu.get(), u("下移"))->trigger();
  // Shown at once, before the core has answered.
  auto* first = page->customRows().first()->findChild<RuleLineView*>();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->fields().value, u("b.example"));
  // The rows are renumbered with the move: b.example was number 2 and becomes number 1.
  EXPECT_EQ(first->fields().index, 1);
  settle();
  // The GET route still answers with the old order, so the new order is checked in what was sent
  // and not in the page after it has read the list back.
  EXPECT_EQ(sentValues(lastBody("POST /v1/advanced")), (QStringList{"b.example", "a.example", "c.example"}));
  EXPECT_FALSE(model->toast().has_value());
}

// A move is dropped when the rule is not in the list or the new place is outside it: the first
// rule by -1, the last by 1, and an id that no rule has.
TEST_F(RulesPageTest, MovesOfMissingRulesOrPastTheEndsSendNothing) {
  routes.json("GET /v1/advanced", document({"a.example", "b.example"}));
  auto page = showPage<RulesPage>();
  // Taken as a copy, so it stays valid whatever the following calls do to the store's list.
  const CustomRule first = page->store()->state()->settings.custom_rules.first();
  CustomRule gone = first;
  gone.id = QStringLiteral("gone");
  run(page->move(first, -1));
  run(page->move(page->store()->state()->settings.custom_rules.last(), 1));
  run(page->move(gone, 1));
  run(page->remove(gone));
  EXPECT_EQ(count("POST /v1/advanced"), 1);  // only the deletion saves: nothing was removed
  EXPECT_EQ(sentValues(lastBody("POST /v1/advanced")), (QStringList{"a.example", "b.example"}));
}

// Pins the order after a deletion: save, read the list back, then toast.
TEST_F(RulesPageTest, DeletionIsToastedAfterTheListIsReadBack) {
  signIn();
  routes.json("GET /v1/advanced", document({"a.example", "b.example"}));
  auto page = showPage<RulesPage>();
  const int listingsBefore = count("GET /v1/rules");
  int listingsWhenToasted = -1;
  // Counts the listing requests at the moment the toast appears. A result of 1 means the list was
  // asked for before the toast, 0 would mean the toast came first, and the initial -1 that there
  // was none. Changes that leave no toast are passed over.
  QObject::connect(model.get(), &AppModel::toastChanged, page.get(), [&] {
    if (model->toast()) listingsWhenToasted = count("GET /v1/rules") - listingsBefore;
  });
  std::unique_ptr<QMenu> menu(page->rowMenu(0));
  entry(menu.get(), u("删除"))->trigger();
  settle();
  EXPECT_EQ(sentValues(lastBody("POST /v1/advanced")), (QStringList{"b.example"}));
  EXPECT_EQ(model->toast(), u("已删除规则"));
  EXPECT_EQ(listingsWhenToasted, 1);
}

TEST_F(RulesPageTest, FailedSaveIsToastedKeepsTheEditAndReadsNothingBack) {
  signIn();
  routes.json("GET /v1/advanced", document({"a.example", "b.example"}));
  auto page = showPage<RulesPage>();
  // Set after the page has loaded, so only the save fails.
  routes.error("POST /v1/advanced", u("登录已过期"), QStringLiteral("auth"), 401);
  const int reads = count("GET /v1/advanced");
  std::unique_ptr<QMenu> menu(page->rowMenu(0));
  entry(menu.get(), u("删除"))->trigger();
  settle();
  EXPECT_EQ(model->toast(), u("登录已过期"));
  EXPECT_EQ(model->phase(), AppModel::Phase::main);  // a save does not end the sign-in
  EXPECT_EQ(count("GET /v1/advanced"), reads);
  // The deleted rule stays out of the list although the save failed: of two rows one is left, as
  // the edit is neither undone nor overwritten by a new read.
  EXPECT_EQ(page->customRows().size(), 1);
}

// Rows exist only for the part of the list in view, so customRows() is far shorter than the list.
// Whatever concerns a rule out of sight goes through the grid by its index in the whole list.
TEST_F(RulesPageTest, ALongListMakesRowsOnlyForTheRulesInSightAndTheKeyboardReachesTheLast) {
  QStringList values;
  for (int i = 0; i < 1000; ++i) values << QStringLiteral("site%1.example").arg(i);
  routes.json("GET /v1/advanced", document(values));
  auto page = showPage<RulesPage>();
  EXPECT_EQ(page->customTitle(), u("自定义规则  1000"));
  EXPECT_LT(page->customRows().size(), 30);

  VirtualGrid* grid = page->customGrid();
  grid->setFocus(Qt::TabFocusReason);
  QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
  // Sent straight to the grid, so the key arrives even if the window is not active.
  QApplication::sendEvent(grid, &end);
  ASSERT_EQ(grid->currentIndex(), 999);
  // The last rule had no cell at first; End scrolls it into view, and its cell must carry index
  // 999 + 1 and the matching value.
  auto* last = grid->cellAt(999)->findChild<RuleLineView*>();
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->fields().index, 1000);
  EXPECT_EQ(last->fields().value, u("site999.example"));
  // rowMenu takes the place in the whole list, not among the rows made. 999 is the last of 1000,
  // so only the move up is on.
  std::unique_ptr<QMenu> menu(page->rowMenu(999));
  EXPECT_TRUE(entry(menu.get(), u("上移"))->isEnabled());
  EXPECT_FALSE(entry(menu.get(), u("下移"))->isEnabled());

  // Return opens the current rule for editing, so the dialog must not take it for a new one.
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(grid, &enter);
  auto dialog = openDialog<RuleEditDialog>();
  ASSERT_TRUE(dialog);
  EXPECT_FALSE(dialog->isNew());
}

// --- The rule dialog -----------------------------------------------------------------

TEST(RuleEditRules, SavedListFollowsTheRuleAndItsContent) {
  // The id "1" occurs twice, so that the deletion case can show that all rules of an id go, not
  // just the first. The id "9" used below is not in the list and therefore counts as new.
  const QList<CustomRule> rules = {{"1", "DOMAIN", "a.example", "direct"},
                                   {"2", "DOMAIN", "b.example", "block"},
                                   {"1", "DOMAIN", "dup.example", "proxy"}};
  const struct {
    const char* name;
    CustomRule rule;
    bool remove;
    std::optional<QStringList> values;
  } cases[] = {
      {"blank content", {"9", "DOMAIN", " \t ", "direct"}, false, std::nullopt},
      {"empty content", {"9", "DOMAIN", "", "direct"}, false, std::nullopt},
      {"new rule goes last, trimmed", {"9", "DOMAIN", "\t c.example ", "direct"}, false,
       QStringList{"a.example", "b.example", "dup.example", "c.example"}},
      {"line break stays", {"9", "DOMAIN", " c.example\n", "direct"}, false,
       QStringList{"a.example", "b.example", "dup.example", "c.example\n"}},
      {"edit keeps its place", {"2", "DOMAIN", "z.example", "direct"}, false,
       QStringList{"a.example", "z.example", "dup.example"}},
      {"delete removes every rule of the id", {"1", "DOMAIN", "", "direct"}, true, QStringList{"b.example"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // edited() returns the whole list to save, or nothing when the content is blank. Trimming
    // takes spaces and tabs but leaves a line break: " c.example\n" becomes "c.example\n". A
    // deletion skips the blank check, so an empty value with id "1" still leaves just b.example.
    const auto saved = RuleEditDialog::edited(rules, c.rule, c.remove);
    // Asserted before the dereference below; the blank cases then have no list to compare and are
    // skipped.
    ASSERT_EQ(saved.has_value(), c.values.has_value());
    if (!saved) continue;
    QStringList values;
    for (const CustomRule& r : *saved) values.append(r.value);
    EXPECT_EQ(values, *c.values);
  }
}

// A new rule starts as a domain suffix going direct, with empty content. The placeholder gives an
// example for the chosen type and has to change with it.
TEST_F(RulesPageTest, NewRuleDialogStartsWithTheDefaultsAndFollowsTheType) {
  auto page = showPage<RulesPage>();
  page->addButton()->click();
  auto dialog = openDialog<RuleEditDialog>();
  ASSERT_TRUE(dialog);
  const RuleEditDialog::Parts& parts = dialog->parts();
  EXPECT_EQ(parts.title->text(), u("添加规则"));
  EXPECT_EQ(parts.type->shownTitle(), u("域名后缀（含子域名）"));
  EXPECT_EQ(parts.target->selection(), QStringLiteral("direct"));
  EXPECT_EQ(parts.value->text(), QString());
  EXPECT_EQ(parts.value->placeholderText(), QStringLiteral("example.com"));
  // A new rule has nothing to delete, so this part is null; code that uses it must check first.
  EXPECT_EQ(parts.remove, nullptr);
  // The id made for a new rule is 32 characters long, in lower case and without hyphens.
  EXPECT_EQ(dialog->rule().id.size(), 32);
  EXPECT_EQ(dialog->rule().id, dialog->rule().id.toLower());
  EXPECT_FALSE(dialog->rule().id.contains('-'));

  std::unique_ptr<QMenu> types(parts.type->buildMenu());
  entry(types.get(), u("完整域名"))->trigger();
  EXPECT_EQ(parts.value->placeholderText(), QStringLiteral("www.example.com"));
  entry(types.get(), u("IP / 网段"))->trigger();
  EXPECT_EQ(parts.value->placeholderText(), QStringLiteral("192.168.1.0/24"));
  // The menu shows a translated label, but the rule carries the type name that is sent to the
  // core.
  EXPECT_EQ(dialog->rule().type, QStringLiteral("IP-CIDR"));

  // Typing goes to the content field once the dialog is up.
  dialog->show();
  // Here the dialog is a window of its own, so it has to be activated, and the events handled,
  // before Qt reports a focus widget.
  QApplication::setActiveWindow(dialog.get());
  QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), parts.value);
}

TEST_F(RulesPageTest, BlankContentIsRefusedInTheDialog) {
  auto page = showPage<RulesPage>();
  page->addButton()->click();
  auto dialog = openDialog<RuleEditDialog>();
  ASSERT_TRUE(dialog);
  // Measured before the error appears, to show below that the form is then allowed to grow beyond
  // this height.
  const int formHeight = dialog->parts().form->height();
  dialog->parts().value->setText(QStringLiteral("  \t"));
  // setText() does not emit textEdited, which Qt keeps for input by the user, so the test emits it
  // to act as typing would.
  emit dialog->parts().value->textEdited(QStringLiteral("  \t"));
  run(dialog->save(false));
  EXPECT_EQ(dialog->error(), u("规则内容不能为空"));
  EXPECT_EQ(count("POST /v1/advanced"), 0);
  EXPECT_FALSE(dialog->working());
  EXPECT_GT(dialog->parts().form->maximumHeight(), formHeight);
}

// A save that answers late may close only the dialog it came from. The test swaps dialogs while
// the request is under way and expects the second one to survive.
TEST_F(RulesPageTest, SavedRuleClosesOnlyItsDialogAndTheListIsReadBack) {
  signIn();
  routes.json("GET /v1/advanced", document({"a.example"}));
  auto page = showPage<RulesPage>();
  page->addButton()->click();
  auto dialog = openDialog<RuleEditDialog>();
  ASSERT_TRUE(dialog);
  const QString typed = QStringLiteral("new-") + QString::number(QDateTime::currentMSecsSinceEpoch()) + ".example";
  dialog->parts().value->setText(typed);
  emit dialog->parts().value->textEdited(typed);
  ScriptedReply slow = ScriptedReply::json("null");
  // The delay of 200 ms keeps the save pending while the dialog is closed and another one opened.
  slow.delay = std::chrono::milliseconds(200);
  routes.set("POST /v1/advanced", slow);
  const int listings = count("GET /v1/rules");
  // The core keeps what it is sent; the page reads it back.
  routes.json("GET /v1/advanced", document({"a.example", typed}));
  // Spawned rather than run to its end, so the working state can be checked while the answer is
  // still outstanding.
  Tasks::spawn(dialog->save(false));
  EXPECT_TRUE(dialog->working());
  EXPECT_FALSE(Busy::pressable(dialog->parts().save));
  // The user closes the dialog and opens another before the answer.
  dialog->cancel();
  EXPECT_FALSE(model->dialog().has_value());
  model->showDialog([] { return new QWidget; }, 420, false);
  ASSERT_TRUE(model->dialog().has_value());
  // The id tells the two dialogs apart: after the late answer the model must still hold this one,
  // not merely some dialog.
  const QUuid other = model->dialog()->id;
  settle();
  ASSERT_TRUE(model->dialog().has_value()) << "the late success closed the other dialog";
  EXPECT_EQ(model->dialog()->id, other);
  EXPECT_EQ(sentValues(lastBody("POST /v1/advanced")), (QStringList{"a.example", typed}));
  // Closing the dialog does not stop the save's follow-up: the page reads the lists back once and
  // shows both rules, without a toast.
  EXPECT_EQ(count("GET /v1/rules"), listings + 1);
  EXPECT_EQ(page->customRows().size(), 2);
  EXPECT_FALSE(model->toast().has_value());
}

TEST_F(RulesPageTest, ADeletionTheCoreTookIsReportedAlsoWhenThePageIsGone) {
  signIn();
  routes.json("GET /v1/advanced", document({"a.example", "b.example"}));
  auto page = showPage<RulesPage>();
  ScriptedReply slow = ScriptedReply::json("null");
  slow.delay = std::chrono::milliseconds(200);
  routes.set("POST /v1/advanced", slow);
  const int listings = count("GET /v1/rules");
  Tasks::spawn(page->remove(page->store()->state()->settings.custom_rules.first()));
  // Destroys the page while remove() still waits for its answer. What follows the answer must not
  // touch the page: the toast goes through the model, and the read back is left out.
  page.reset();  // the user leaves before the answer
  settle();
  EXPECT_EQ(sentValues(lastBody("POST /v1/advanced")), QStringList{"b.example"});
  EXPECT_EQ(model->toast(), u("已删除规则"));
  EXPECT_EQ(count("GET /v1/rules"), listings) << "nothing is read back for a page that is gone";
}

// A refused save keeps the dialog open and unlocked, with the input intact and the message inside
// it instead of in a toast. The error code "auth" must not end the sign-in here either.
TEST_F(RulesPageTest, FailedSaveStaysInTheDialogWithTheInput) {
  signIn();
  routes.json("GET /v1/advanced", document({"a.example"}));
  auto page = showPage<RulesPage>();
  page->edit(page->store()->state()->settings.custom_rules.first());
  auto dialog = openDialog<RuleEditDialog>();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->parts().title->text(), u("编辑规则"));
  // Unlike a new rule, an existing one has a delete button in its dialog.
  ASSERT_NE(dialog->parts().remove, nullptr);
  routes.error("POST /v1/advanced", u("规则无效"), QStringLiteral("auth"), 400);
  run(dialog->save(false));
  EXPECT_EQ(dialog->error(), u("规则无效"));
  EXPECT_FALSE(dialog->working());
  EXPECT_TRUE(dialog->parts().save->isEnabled());
  EXPECT_TRUE(model->dialog().has_value());
  EXPECT_EQ(dialog->parts().value->text(), QStringLiteral("a.example"));
  EXPECT_EQ(model->phase(), AppModel::Phase::main);
  EXPECT_FALSE(model->toast().has_value());

  routes.json("POST /v1/advanced", "null");
  dialog->parts().remove->click();
  settle();
  EXPECT_FALSE(model->dialog().has_value());
  // The refused save had posted a.example, so an empty last body can only come from the deletion
  // of the single rule.
  EXPECT_TRUE(sentValues(lastBody("POST /v1/advanced")).isEmpty());
  // Deleting from the dialog closes it without a toast, whereas deleting from the row menu reports
  // it with one.
  EXPECT_FALSE(model->toast().has_value());
}

// A reader hears each control of the form by its label; a field's example
// is its description, and follows the type.
TEST_F(RulesPageTest, TheRuleFormNamesEachControlByItsLabel) {
  Accessibility::install();
  auto page = showPage<RulesPage>();
  page->addButton()->click();
  auto dialog = openDialog<RuleEditDialog>();
  ASSERT_TRUE(dialog);
  const RuleEditDialog::Parts& parts = dialog->parts();
  QAccessibleInterface* type = QAccessible::queryAccessibleInterface(parts.type);
  EXPECT_EQ(type->role(), QAccessible::ComboBox);
  EXPECT_EQ(type->text(QAccessible::Name), u("匹配方式"));
  EXPECT_EQ(type->text(QAccessible::Value), u("域名后缀（含子域名）"));
  QAccessibleInterface* value = QAccessible::queryAccessibleInterface(parts.value);
  EXPECT_EQ(value->text(QAccessible::Name), u("内容"));
  EXPECT_EQ(value->text(QAccessible::Description), QStringLiteral("example.com"));
  std::unique_ptr<QMenu> types(parts.type->buildMenu());
  entry(types.get(), u("完整域名"))->trigger();
  // The same interface is asked again after the type changed: the name stays the label, and only
  // the description takes the new example.
  EXPECT_EQ(value->text(QAccessible::Name), u("内容"));
  EXPECT_EQ(value->text(QAccessible::Description), QStringLiteral("www.example.com"));
  QAccessibleInterface* target = QAccessible::queryAccessibleInterface(parts.target);
  EXPECT_EQ(target->text(QAccessible::Name), u("动作"));
  EXPECT_EQ(target->childCount(), 3);
}

// The list of custom rules is the Tab stop, on a current rule, and a reader
// hears each record and each row by its rule; a row is no stop of its own.
TEST_F(RulesPageTest, ACustomRuleRowIsHeardByItsRule) {
  Accessibility::install();
  NetworkFeature::install(*model);
  routes.json("GET /v1/advanced", document({"a.example", "b.example"}));
  auto page = showPage<RulesPage>();
  const QList<QWidget*> rows = page->customRows();
  ASSERT_EQ(rows.size(), 2);
  EXPECT_TRUE(TabStops::isStop(page->customGrid()));
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(page->customGrid());
  // The list's children stand for the rules, so child(1) is the second rule; its name joins
  // number, value, type and target.
  ASSERT_EQ(list->childCount(), 2);
  EXPECT_EQ(list->child(1)->text(QAccessible::Name), u("2, b.example, DOMAIN, 代理"));
  for (int i = 0; i < 2; ++i) {
    QWidget* row = rows[i];
    EXPECT_EQ(row->focusPolicy(), Qt::NoFocus);
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(row);
    EXPECT_EQ(access->role(), QAccessible::Button);
    const RuleLineView::Fields& fields = row->findChild<RuleLineView*>()->fields();
    // Ties the row's name to the fields it draws.
    EXPECT_EQ(access->text(QAccessible::Name), RuleLineView::spoken(fields));
  }
  // The loop compares with spoken() itself; this fixes the actual wording, so a change inside
  // spoken() is noticed as well.
  EXPECT_EQ(QAccessible::queryAccessibleInterface(rows[0])->text(QAccessible::Name),
            u("1, a.example, DOMAIN, 代理"));
}

}  // namespace
}  // namespace network_test
