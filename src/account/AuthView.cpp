/*
 * Shows the sign-in, registration and password-reset forms in one scrolling column and runs their
 * requests. Input goes one way: a widget's signal calls edit(), which changes state_ and calls
 * refresh(), and refresh() writes the whole state back into the widgets. Actions validate state_,
 * copy what they need and hand a coroutine to run(), which holds the shared working flag and turns
 * a failure into the error line. The view can be destroyed while a request is pending, so the
 * coroutines keep a QPointer to it and test it after waiting, before they touch a member again.
 */
#include "account/AuthView.h"

#include "account/AuthParts.h"
#include "account/AuthRules.h"
#include "base/Format.h"
#include "base/L.h"
#include "base/Theme.h"
#include "model/AppEvents.h"
#include "model/AppModel.h"
#include "model/Appearance.h"
#include "model/Tasks.h"
#include "ui/access/Accessibility.h"
#include "ui/controls/Busy.h"
#include "ui/controls/FieldBox.h"
#include "ui/controls/IconCircleButton.h"
#include "ui/controls/LogoView.h"
#include "ui/controls/StyledButton.h"
#include "ui/controls/SymbolView.h"
#include "ui/controls/ThinScrollBar.h"
#include "ui/controls/WindowsSwitch.h"
#include "ui/layout/FlowLayout.h"
#include "ui/paint/Card.h"
#include "ui/paint/Icon.h"
#include "ui/rows/LookSelect.h"
#include "ui/text/TextLabel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kColumn = 400;  // header, card and footer width
constexpr int kMinHeight = 560;

// An empty string counts as missing, so a blank link or slogan hides its widget just as an absent
// one does.
bool present(const std::optional<QString>& text) {
  return text && !text->isEmpty();
}

bool isOn(const std::optional<bool>& flag) {
  return flag.value_or(false);
}

// A widget that holds one child with space above it, so that a hidden row
// takes its spacing with it.
QWidget* spaced(QWidget* child, int above) {
  // To hide the child together with its space, hide this box: either the returned pointer or the
  // child's parentWidget(), as refresh() does for the slogan, the subtitle and the error line.
  // Putting another widget between the two would break those parentWidget() calls.
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, above, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(child);
  return box;
}

QWidget* row(std::initializer_list<QWidget*> items, int spacing) {
  auto* box = new QWidget;
  auto* layout = new QHBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  // A null item stands for a stretch. The sign-in form passes {remember, nullptr, forgot} to push
  // the link to the right edge.
  for (QWidget* item : items) {
    if (item) {
      layout->addWidget(item);
    } else {
      layout->addStretch(1);
    }
  }
  return box;
}

// The code button: outlined, 42 high.
ButtonLook codeLook() {
  ButtonLook look = GhostButtonStyle{};
  look.minHeight = 42;
  return look;
}

// Tighter than the style's own inset, so the English footer fits its 400 points.
ButtonLook footerLink() {
  ButtonLook look = TextButtonStyle{Theme::link};
  look.padX = 4;
  return look;
}

// The check box draws its label with the palette, which does not follow Theme.
void tintCheck(QCheckBox* check) {
  QPalette palette = check->palette();
  palette.setColor(QPalette::WindowText, Theme::text());
  palette.setColor(QPalette::ButtonText, Theme::text());
  // refresh() comes here on every keystroke, so the palette is set only when the theme has really
  // changed it.
  if (palette != check->palette()) check->setPalette(palette);
}

ButtonLook agreementLink() {
  ButtonLook look = LinkButtonStyle{Theme::link};
  look.pt = 12;
  return look;
}

// Wrapped labels inside centred, fixed-width columns get their height from
// their known width: box layouts with alignment do not ask for it.
void fitHeight(TextLabel* label, int width) {
  // Empty text gets height 0, so a blank label takes up no line.
  label->setFixedHeight(label->text().isEmpty() ? 0 : label->heightForWidth(width));
}

// The text width inside the card: 400 - 2 * 25 = 350. The 25 repeats the side margins set in
// buildCard(), and the two must change together, or wrapped labels get the height of a different
// width.
constexpr int kCardInner = kColumn - 2 * 25;

}  // namespace

// The order matters here. The remembered address goes into state_ first because the form builders
// read it, and the first refresh() comes last because it writes to every part without testing for
// null.
AuthView::AuthView(AppModel& model, QWidget* parent) : QWidget(parent), m_(model) {
  // The remembered address, and the switch on whether or not one was stored.
  state_.email =
      m_.defaults.string(QString::fromUtf8(Defaults::kRememberEmail)).value_or(QString());
  state_.remember = true;

  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The platform's bar stays light on a dark window; the area itself is no
  // Tab stop.
  ThinScrollBar::install(scroll_);
  scroll_->setFocusPolicy(Qt::NoFocus);
  scroll_->viewport()->setAutoFillBackground(false);

  auto* content = new QWidget;
  content->setAutoFillBackground(false);
  // The content grows with the viewport but never gets lower than this; in a smaller window the
  // area scrolls instead of squeezing the forms.
  content->setMinimumHeight(kMinHeight);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 24, 0, 24);
  column->setSpacing(0);
  // This stretch and the one after the footer share the spare height, which keeps the column
  // centred vertically.
  column->addStretch(1);
  column->addWidget(buildHeader(), 0, Qt::AlignHCenter);
  column->addWidget(buildCard(), 0, Qt::AlignHCenter);
  column->addWidget(buildFooter(), 0, Qt::AlignHCenter);
  column->addStretch(1);
  scroll_->setWidget(content);
  // The scroll area fills its content with the palette; the screen paints Theme.bg itself.
  content->setAutoFillBackground(false);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll_);

  // A child of the view itself and in no layout, so it does not scroll with the forms;
  // placeSupport() gives it its position.
  parts_.support = new IconCircleButton(
      QStringLiteral("headphones"), L::translate("联系客服"), false, [this] { m_.openSupport(); },
      this);

  // Return is the default action of the panel shown, wherever the focus is.
  for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
    auto* shortcut = new QShortcut(QKeySequence(key), this);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    // A further press while a request is running starts no second one, because run() returns at
    // once while working is set.
    connect(shortcut, &QShortcut::activated, this, [this] { submitCurrent(); });
  }

  // Whatever changed, the whole screen is redrawn from the model and state_; no signal needs a
  // handler of its own.
  for (auto signal : {&AppModel::infoChanged, &AppModel::helloChanged, &AppModel::logoChanged,
                      &AppModel::authNoticeChanged}) {
    connect(&m_, signal, this, [this] { refresh(); });
  }
  connect(AppEvents::instance(), &AppEvents::languageChanged, this, [this] { refresh(); });
  connect(Appearance::notifier(), &Appearance::Signals::changed, this, [this] { refresh(); });

  refresh();
}

AuthView::~AuthView() = default;

// --- Building -----------------------------------------------------------------

QWidget* AuthView::buildHeader() {
  auto* header = new QWidget;
  header->setMaximumWidth(kColumn);
  auto* layout = new QVBoxLayout(header);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  parts_.appName = new TextLabel(QString(), 26, QFont::DemiBold, Theme::text);
  auto* top = row({new LogoView(m_, 44), parts_.appName}, 12);
  top->setMaximumWidth(kColumn);
  layout->addWidget(top, 0, Qt::AlignHCenter);

  parts_.slogan = new TextLabel(QString(), 12, QFont::Normal, Theme::secondary);
  parts_.slogan->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  auto* slogan = spaced(parts_.slogan, 10);
  slogan->setObjectName(QStringLiteral("sloganBox"));
  layout->addWidget(slogan);

  // The notice: why the last sign-in ended.
  auto* box = new NoticeBox;
  box->setFixedWidth(kColumn);
  auto* boxLayout = new QHBoxLayout(box);
  boxLayout->setContentsMargins(14, 10, 14, 10);
  boxLayout->setSpacing(6);
  auto* icon = new SymbolView(QStringLiteral("exclamationmark.circle"), 12, Theme::secondary);
  boxLayout->addWidget(icon, 0, Qt::AlignTop);
  parts_.noticeText = new TextLabel(QString(), 12, QFont::Normal, Theme::secondary);
  parts_.noticeText->setMode(TextLabel::Mode::wrap);
  boxLayout->addWidget(parts_.noticeText, 1);
  // This keeps the outer box, not the label, so refresh() can show or hide the notice and its 18
  // points of space in one call.
  parts_.notice = spaced(box, 18);
  layout->addWidget(parts_.notice);
  return header;
}

QWidget* AuthView::buildCard() {
  auto* card = new Card(16);
  card->setFixedWidth(kColumn);
  QVBoxLayout* body = card->body();
  body->setContentsMargins(25, 22, 25, 22);
  body->setSpacing(0);

  parts_.title = new TextLabel(QString(), 18, QFont::DemiBold, Theme::text);
  Accessibility::setHeading(parts_.title);
  body->addWidget(parts_.title);
  parts_.subtitle =
      new TextLabel(L::translate("验证邮箱后设置新密码。"), 12, QFont::Normal, Theme::secondary);
  parts_.subtitle->setMode(TextLabel::Mode::wrap);
  body->addWidget(spaced(parts_.subtitle, 6));
  body->addSpacing(16);

  // All three forms exist from the start and stay in the card; refresh() shows the one for the
  // current panel. Text typed in a hidden form is therefore kept until an action clears it.
  parts_.loginForm = buildLoginForm();
  parts_.registerForm = buildRegisterForm();
  parts_.forgotForm = buildForgotForm();
  body->addWidget(parts_.loginForm);
  body->addWidget(parts_.registerForm);
  body->addWidget(parts_.forgotForm);

  parts_.error = new TextLabel(QString(), 12, QFont::Normal, Theme::danger);
  parts_.error->setMode(TextLabel::Mode::wrap);
  // A failure is read out as it appears.
  Accessibility::setLive(parts_.error);
  // The error line sits below all the forms and serves whichever is shown. refresh() and
  // revealError() reach its spacing box through parentWidget().
  body->addWidget(spaced(parts_.error, 10));

  return spaced(card, 20);
}

QWidget* AuthView::buildLoginForm() {
  auto* form = new QWidget;
  auto* layout = new QVBoxLayout(form);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  parts_.email = new LookTextField(L::translate("邮箱地址"), state_.email, false);
  // Connected after the constructor has put in the remembered address. An edit() this early would
  // call refresh() while later parts are still unbuilt.
  bindField(parts_.email, &State::email);
  layout->addWidget(parts_.email);

  parts_.password = new LookTextField(L::translate("密码"), QString(), true);
  bindField(parts_.password, &State::password);
  layout->addWidget(spaced(parts_.password, 12));

  parts_.remember = new WindowsCheck(L::translate("记住账号"), state_.remember);
  connect(parts_.remember, &QCheckBox::toggled, this,
          [this](bool on) { edit([on](State& s) { s.remember = on; }); });
  parts_.forgot =
      new StyledButton(L::translate("忘记密码？"), footerLink(), [this] { toForgot(); });
  layout->addWidget(spaced(row({parts_.remember, nullptr, parts_.forgot}, 8), 14));

  // The button, the Return shortcut and Return in a field all lead to login(), so its checks hold
  // for each way of submitting.
  parts_.login = new StyledButton(QString(), LookAuthPrimary{}, [this] { Tasks::spawn(login()); });
  layout->addWidget(spaced(parts_.login, 16));
  return form;
}

QWidget* AuthView::buildRegisterForm() {
  auto* form = new QWidget;
  auto* layout = new QVBoxLayout(form);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  parts_.regName = new LookTextField(L::translate("邮箱地址"), QString(), false);
  bindField(parts_.regName, &State::regName);
  // Starts without options; refresh() fills and shows it once the guest options bring suffixes.
  parts_.suffix = new LookSelect({}, QString(), [this](const QString& value) {
    edit([value](State& s) { s.regSuffix = value; });
  });
  parts_.suffix->setFixedWidth(150);
  layout->addWidget(row({parts_.regName, parts_.suffix}, 8));

  parts_.regCode = new LookTextField(L::translate("邮箱验证码"), QString(), false);
  bindField(parts_.regCode, &State::regCode);
  parts_.regCodeButton =
      new StyledButton(QString(), codeLook(), [this] { Tasks::spawn(sendCode(regAddress())); });
  parts_.regCodeRow = spaced(row({parts_.regCode, parts_.regCodeButton}, 8), 12);
  layout->addWidget(parts_.regCodeRow);

  parts_.regPassword = new LookTextField(L::translate("密码（至少 8 位）"), QString(), true);
  bindField(parts_.regPassword, &State::regPassword);
  layout->addWidget(spaced(parts_.regPassword, 12));

  parts_.regPassword2 = new LookTextField(L::translate("确认密码"), QString(), true);
  bindField(parts_.regPassword2, &State::regPassword2);
  layout->addWidget(spaced(parts_.regPassword2, 12));

  parts_.regInvite = new LookTextField(L::translate("邀请码（选填）"), QString(), false);
  bindField(parts_.regInvite, &State::regInvite);
  layout->addWidget(spaced(parts_.regInvite, 12));

  parts_.agree = new WindowsCheck(L::translate("我已阅读并同意"), false);
  parts_.agree->setFont(Paint::font(12));
  connect(parts_.agree, &QCheckBox::toggled, this,
          [this](bool on) { edit([on](State& s) { s.agree = on; }); });
  parts_.agreeTerms =
      new StyledButton(L::translate("用户条款"), agreementLink(), [this] { m_.open(termsURL()); });
  parts_.agreeAnd = new TextLabel(L::translate("和"), 12, QFont::Normal, Theme::secondary);
  parts_.agreePrivacy = new StyledButton(L::translate("隐私政策"), agreementLink(),
                                         [this] { m_.open(m_.info().privacy_url); });
  // One line height for the check box and the links beside it.
  const int line = parts_.agree->sizeHint().height();
  for (StyledButton* link : {parts_.agreeTerms, parts_.agreePrivacy}) {
    ButtonLook look = link->look();
    look.minHeight = line;
    link->setLook(look);
  }
  parts_.agreeAnd->setFixedHeight(line);
  // A flow: in English the sentence is longer than the card is wide.
  auto* agreement = new QWidget;
  auto* flow = new FlowLayout(4, agreement);
  flow->setContentsMargins(0, 0, 0, 0);
  for (QWidget* item : std::initializer_list<QWidget*>{parts_.agree, parts_.agreeTerms,
                                                       parts_.agreeAnd, parts_.agreePrivacy}) {
    flow->addWidget(item);
  }
  // The whole row hides when there is neither a terms nor a privacy link, and registerAccount()
  // then asks for no consent.
  parts_.agreeRow = spaced(agreement, 16);
  layout->addWidget(parts_.agreeRow);

  parts_.registerButton =
      new StyledButton(QString(), LookAuthPrimary{}, [this] { Tasks::spawn(registerAccount()); });
  layout->addWidget(spaced(parts_.registerButton, 16));
  return form;
}

QWidget* AuthView::buildForgotForm() {
  auto* form = new QWidget;
  auto* layout = new QVBoxLayout(form);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  parts_.resetEmail = new LookTextField(L::translate("邮箱地址"), state_.email, false);
  // Bound to the same State::email as the sign-in field, so an address typed in either form is
  // already there in the other.
  bindField(parts_.resetEmail, &State::email);
  layout->addWidget(parts_.resetEmail);

  parts_.code = new LookTextField(L::translate("邮箱验证码"), QString(), false);
  bindField(parts_.code, &State::code);
  parts_.codeButton = new StyledButton(QString(), codeLook(), [this] {
    Tasks::spawn(sendCode(Format::trimBlanks(state_.email)));
  });
  layout->addWidget(spaced(row({parts_.code, parts_.codeButton}, 8), 12));

  parts_.newPassword = new LookTextField(L::translate("新密码（至少 8 位）"), QString(), true);
  bindField(parts_.newPassword, &State::newPassword);
  layout->addWidget(spaced(parts_.newPassword, 12));

  parts_.resetButton =
      new StyledButton(QString(), LookAuthPrimary{}, [this] { Tasks::spawn(reset()); });
  layout->addWidget(spaced(parts_.resetButton, 16));
  return form;
}

QWidget* AuthView::buildFooter() {
  auto* footer = new QWidget;
  footer->setFixedWidth(kColumn);
  auto* layout = new QVBoxLayout(footer);
  layout->setContentsMargins(0, 12, 0, 0);
  layout->setSpacing(0);

  parts_.ask = new TextLabel(QString(), 12, QFont::Normal, Theme::text);
  TextLabel* ask = parts_.ask;
  parts_.toRegister = new StyledButton(L::translate("立即注册"), footerLink(),
                                       [this] { Tasks::spawn(toRegister()); });
  parts_.privacy = new StyledButton(L::translate("隐私政策"), footerLink(),
                                    [this] { m_.open(m_.info().privacy_url); });
  parts_.legalDot = new TextLabel(QStringLiteral("·"), 12, QFont::Normal, Theme::secondary);
  // Wrapped in a row of its own so that the dot hides together with the 2 points on each side of
  // it.
  QWidget* dot = row({parts_.legalDot}, 0);
  dot->layout()->setContentsMargins(2, 0, 2, 0);
  parts_.terms =
      new StyledButton(L::translate("用户条款"), footerLink(), [this] { m_.open(termsURL()); });
  parts_.accountLinks = row({ask, parts_.toRegister}, 0);
  parts_.legalLinks = row({parts_.privacy, dot, parts_.terms}, 0);
  // One row while both groups fit the column; otherwise the legal links take
  // a second line rather than run into the invitation to register.
  parts_.loginFooter = new QWidget;
  // A plain QBoxLayout, because arrangeFooter() turns its direction at run time and casts the
  // layout back to this type.
  auto* groups = new QBoxLayout(QBoxLayout::LeftToRight, parts_.loginFooter);
  groups->setContentsMargins(0, 0, 0, 0);
  groups->setSpacing(0);
  groups->addWidget(parts_.accountLinks, 0, Qt::AlignLeft);
  groups->addWidget(parts_.legalLinks, 0, Qt::AlignRight);

  layout->addWidget(parts_.loginFooter);

  ButtonLook back = footerLink();
  back.full = true;
  parts_.backToLogin = new StyledButton(L::translate("返回登录"), back, [this] { backToLogin(); });
  parts_.backToLogin->setIconSymbol(QStringLiteral("chevron.left"), 11, Icon::Weight::Semibold, 4);
  layout->addWidget(parts_.backToLogin);
  return footer;
}

void AuthView::bindField(LookTextField* field, QString State::*member) {
  connect(field, &FieldBox::textChanged, this, [this, member](const QString& text) {
    // refresh() writes texts into the fields, and each write can come back here as textChanged.
    // The flag drops those echoes, and the comparison drops a signal that brings nothing new;
    // without them a redraw would feed back into edit().
    if (refreshing_ || state_.*member == text) return;
    edit([member, text](State& s) { s.*member = text; });
  });
  connect(field->lineEdit(), &QLineEdit::returnPressed, this, [this] { submitCurrent(); });
}

// --- State --------------------------------------------------------------------

void AuthView::edit(const std::function<void(State&)>& change) {
  const QString nameBefore = state_.regName;
  change(state_);
  if (state_.regName != nameBefore) {
    if (std::optional<QString> suffix = AuthRules::suffixFor(suffixes(), state_.regName)) {
      state_.regSuffix = *suffix;
    }
  }
  // Does nothing when the edit comes from a setter inside refresh(), such as setChecked(); the
  // change to state_ stays.
  refresh();
}

std::optional<QString> AuthView::termsURL() const {
  // The model's own link wins over the one in the guest options. Those are loaded by toRegister(),
  // so a link found only there does not show before registration has been opened.
  if (present(m_.info().terms_url)) return m_.info().terms_url;
  if (state_.guest && present(state_.guest->tos_url)) return state_.guest->tos_url;
  return std::nullopt;
}

bool AuthView::hasLegal() const {
  // Both the agreement row in refresh() and the consent check in registerAccount() ask this, so
  // consent is demanded exactly when the check box is on offer.
  return termsURL().has_value() || present(m_.info().privacy_url);
}

QStringList AuthView::suffixes() const {
  return AuthRules::suffixes(state_.guest);
}

QString AuthView::regPrefix() const {
  return AuthRules::regPrefix(state_.regName);
}

QString AuthView::typedDomain() const {
  return AuthRules::typedDomain(state_.regName);
}

QString AuthView::regAddress() const {
  return AuthRules::regAddress(suffixes(), state_.regName, state_.regSuffix);
}

std::optional<QString> AuthView::regEmailProblem() const {
  // The rules return an untranslated key; it is translated here, on each call, so the message is
  // in the language of the moment.
  const auto problem = AuthRules::regEmailProblem(suffixes(), state_.regName, state_.regSuffix);
  if (!problem) return std::nullopt;
  return L::translate(QString::fromUtf8(*problem));
}

void AuthView::setError(const QString& message) {
  // For the sign-in and reset checks: the message appears under the form only. fail() also hands
  // it to the model to show.
  state_.error = message;
  refresh();
}

void AuthView::fail(const QString& message) {
  state_.error = message;
  refresh();
  m_.show(message);
}

void AuthView::focusFirstField() {
  // A remembered address is there already: the password is what is left to type.
  QWidget* signIn = state_.email.isEmpty() ? static_cast<QWidget*>(parts_.email) : parts_.password;
  QWidget* field = state_.panel == Panel::login          ? signIn
                   : state_.panel == Panel::registration ? static_cast<QWidget*>(parts_.regName)
                                                          : static_cast<QWidget*>(parts_.resetEmail);
  // Once the form is on screen: a hidden field cannot take the focus.
  QTimer::singleShot(0, field, [field] {
    // The panel may have changed again before the timer fires, so visibility is tested then. The
    // field is the timer's context object, so the call is dropped if the field is destroyed first.
    if (field->isVisible()) field->setFocus(Qt::OtherFocusReason);
  });
}

void AuthView::revealError() {
  // Put off to the event loop because the line has only just been shown or resized, and its final
  // position is known after the layout has run. The 24 is the vertical margin kept around it.
  QTimer::singleShot(0, this, [this] {
    QWidget* line = parts_.error->parentWidget();
    if (line->isVisible()) scroll_->ensureWidgetVisible(line, 0, 24);
  });
}

// --- Actions ------------------------------------------------------------------

void AuthView::submitCurrent() {
  // Each case starts the same coroutine as that panel's main button, so the checks are not
  // repeated here.
  switch (state_.panel) {
    case Panel::login:
      Tasks::spawn(login());
      break;
    case Panel::registration:
      Tasks::spawn(registerAccount());
      break;
    case Panel::forgot:
      Tasks::spawn(reset());
      break;
  }
}

QCoro::Task<> AuthView::login() {
  const QString address = Format::trimBlanks(state_.email);
  if (!AuthRules::isValidEmail(address)) {
    setError(L::translate("请输入正确的邮箱地址"));
    co_return;
  }
  // Never trimmed: a password of spaces is a password.
  if (state_.password.isEmpty()) {
    setError(L::translate("请输入密码"));
    co_return;
  }
  const QString password = state_.password;
  // The values are copied before the wait, so later typing cannot alter the request. The lambda is
  // not a coroutine itself: it passes its captures by value to loginBody(), whose frame then owns
  // them.
  co_await run([this, address, password] { return loginBody(address, password); });
}

QCoro::Task<> AuthView::loginBody(QString address, QString password) {
  QPointer<AuthView> self(this);
  // Kept in a local so that code after a wait reaches the model without going through the view.
  AppModel* model = &m_;
  co_await model->core.login(address, password);
  if (!self) co_return;
  const QString key = QString::fromUtf8(Defaults::kRememberEmail);
  // Reached only when the sign-in succeeded, since a failure leaves by exception to run(). A
  // mistyped account therefore never replaces the remembered one, and a switched-off check box
  // deletes the stored address.
  if (state_.remember) {
    model->defaults.set(key, address);
  } else {
    model->defaults.remove(key);
  }
  // Cleared before the main screen is awaited, because the view may not outlast that call and
  // nothing after it touches a member.
  state_.password.clear();
  refresh();
  model->setAuthNotice(std::nullopt);
  co_await model->showMain();
}

QCoro::Task<> AuthView::run(std::function<QCoro::Task<>()> body) {
  // One flag for all three forms: while any of their requests is running, another returns here and
  // its body is never called. It is set before the first wait, so two quick presses cannot both
  // pass.
  if (state_.working) co_return;
  state_.working = true;
  // Clearing the old message also makes a repeated failure count as new: refresh() compares with
  // what the error line shows, and would otherwise neither scroll to it nor announce it.
  state_.error.reset();
  refresh();

  QPointer<AuthView> self(this);
  AppModel* model = &m_;
  std::exception_ptr failure;
  try {
    co_await body();
  } catch (...) {
    // Only stored here. Writing state_ inside the handler would touch the view before the test
    // below has shown that it still exists.
    failure = std::current_exception();
  }
  // The screen is gone once the phase left sign-in (a success), or for good.
  if (!self) co_return;
  if (failure) {
    const QString message = Tasks::errorText(failure);
    state_.error = message;
    // The registration form is the long one, so its failure is shown by the model as well as under
    // the form, as fail() does for its checks.
    if (state_.panel == Panel::registration) model->show(message);
  }
  // Reached after success and failure alike as long as the view exists; skipping it would leave
  // the buttons of all three forms busy.
  state_.working = false;
  refresh();
}

QCoro::Task<> AuthView::toRegister() {
  // The panel switches before the options are requested, so the form appears at once and gains its
  // suffix list, code row and invitation rule when the answer comes.
  state_.error.reset();
  state_.panel = Panel::registration;
  refresh();

  QPointer<AuthView> self(this);
  std::optional<GuestConfig> options;
  try {
    options = co_await m_.core.guestConfig();
  } catch (...) {
    // Without options the form asks for a plain address; nothing to report.
  }
  if (!self) co_return;
  // A failed request stores an empty value here, replacing options from an earlier visit, and the
  // form falls back to a plain address.
  state_.guest = options;
  const QStringList list = suffixes();
  // A suffix chosen earlier is kept while it is still offered. With "@a.com" and "@b.com" in the
  // list, "@b.com" stays, while an empty or withdrawn one becomes "@a.com".
  if (!list.isEmpty() && !list.contains(state_.regSuffix)) state_.regSuffix = list.first();
  refresh();
}

QCoro::Task<> AuthView::registerAccount() {
  // The checks follow the order of the fields, and the first that fails ends the attempt, so one
  // message shows at a time and no request is sent.
  if (const std::optional<QString> problem = regEmailProblem()) {
    fail(*problem);
    co_return;
  }
  if (AuthRules::tooShort(state_.regPassword)) {
    fail(L::translate("密码至少 8 位"));
    co_return;
  }
  if (state_.regPassword != state_.regPassword2) {
    fail(L::translate("两次输入的密码不一致"));
    co_return;
  }
  // The code and the invitation are trimmed, so blanks alone count as empty. The passwords are
  // compared and sent exactly as typed.
  const QString code = Format::trimBlanks(state_.regCode);
  const QString invite = Format::trimBlanks(state_.regInvite);
  // Asked only when the guest options demand it, which is also when refresh() shows the code row.
  // Missing options or an absent flag mean no.
  if (state_.guest && isOn(state_.guest->email_verify) && code.isEmpty()) {
    fail(L::translate("请输入邮箱验证码"));
    co_return;
  }
  if (state_.guest && isOn(state_.guest->invite_force) && invite.isEmpty()) {
    fail(L::translate("请输入邀请码"));
    co_return;
  }
  if (hasLegal() && !state_.agree) {
    fail(L::translate("请先阅读并同意用户条款和隐私政策"));
    co_return;
  }
  const QString address = regAddress();
  const QString password = state_.regPassword;
  // The invitation goes along even when it is optional, and is then possibly empty; the same holds
  // for the code when no verification is asked for.
  co_await run([this, address, password, code, invite] {
    return registerBody(address, password, code, invite);
  });
}

QCoro::Task<> AuthView::registerBody(QString address, QString password, QString code,
                                     QString invite) {
  QPointer<AuthView> self(this);
  AppModel* model = &m_;
  co_await model->core.registerAccount(address, password, code, invite);
  if (!self) co_return;
  // The new account is remembered whatever the sign-in form's switch says.
  model->defaults.set(QString::fromUtf8(Defaults::kRememberEmail), address);
  // Both copies are cleared only after success, so a failed attempt can be corrected and sent
  // again without retyping them.
  state_.regPassword.clear();
  state_.regPassword2.clear();
  refresh();
  model->setAuthNotice(std::nullopt);
  co_await model->showMain();
}

QCoro::Task<> AuthView::sendCode(QString address) {
  if (state_.panel == Panel::registration) {
    if (const std::optional<QString> problem = regEmailProblem()) {
      fail(*problem);
      co_return;
    }
  }
  if (!AuthRules::isValidEmail(address)) {
    // The two messages tell an untouched field from a wrong address.
    fail(address.isEmpty() ? L::translate("请输入邮箱地址") : L::translate("请输入正确的邮箱地址"));
    co_return;
  }
  state_.error.reset();
  // Set before the request: both code buttons are disabled while it is in flight.
  state_.countdown = 60;
  refresh();

  QPointer<AuthView> self(this);
  AppModel* model = &m_;
  std::exception_ptr failure;
  try {
    co_await model->core.sendEmailCode(address);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    // Back to zero so the code can be requested again at once instead of after the full count. It
    // is set before fail(), whose refresh() then redraws both code buttons as ready.
    state_.countdown = 0;
    fail(Tasks::errorText(failure));
    co_return;
  }
  model->show(L::translate("验证码已发送，请查收邮件"));
  // The count starts at 60 and was held there during the request, so the wait begins when the code
  // has been sent. Each pass sleeps first and then tests that the view still exists, because even
  // the loop condition reads state_.
  while (state_.countdown > 0) {
    co_await model->clock().sleep(1000);
    if (!self) co_return;
    state_.countdown -= 1;
    refresh();
  }
}

QCoro::Task<> AuthView::reset() {
  // The same address as on the sign-in form, checked by the same rule. The problems here go to
  // setError() and so stay under the form.
  const QString address = Format::trimBlanks(state_.email);
  if (!AuthRules::isValidEmail(address)) {
    setError(L::translate("请输入正确的邮箱地址"));
    co_return;
  }
  const QString code = Format::trimBlanks(state_.code);
  if (code.isEmpty()) {
    setError(L::translate("请输入邮箱验证码"));
    co_return;
  }
  // Counts user-perceived characters, not UTF-16 units: eight emoji are long enough, although each
  // may take two units or more.
  if (AuthRules::tooShort(state_.newPassword)) {
    setError(L::translate("新密码至少 8 位"));
    co_return;
  }
  const QString password = state_.newPassword;
  std::function<QCoro::Task<>()> body = [this, address, code, password] {
    return resetBody(address, code, password);
  };
  // The function moves into the parameter of run(), which lives in that coroutine's frame, so it
  // stays valid for the whole wait.
  co_await run(std::move(body));
}

QCoro::Task<> AuthView::resetBody(QString address, QString code, QString password) {
  QPointer<AuthView> self(this);
  AppModel* model = &m_;
  co_await model->core.resetPassword(address, code, password);
  if (!self) co_return;
  // The address stays in state_, so the sign-in form opens with it filled in and focusFirstField()
  // goes to the password.
  state_.newPassword.clear();
  state_.error.reset();
  state_.panel = Panel::login;
  refresh();
  model->show(L::translate("密码已重置，请用新密码登录"));
}

void AuthView::toForgot() {
  // A code or password left from an earlier attempt is dropped, but the address is kept because
  // the sign-in form shares it.
  state_.code.clear();
  state_.newPassword.clear();
  state_.error.reset();
  state_.panel = Panel::forgot;
  refresh();
}

void AuthView::backToLogin() {
  state_.error.reset();
  state_.panel = Panel::login;
  refresh();
}

// --- Drawing ------------------------------------------------------------------

void AuthView::refresh() {
  // Setters below can emit signals that lead back here through edit(). The flag stops that
  // recursion and also tells bindField() to ignore the echoed texts. The function has no early
  // return after this point, which is what guarantees that the flag is cleared.
  if (refreshing_) return;
  refreshing_ = true;
  const State& s = state_;
  const Info& info = m_.info();
  const bool onLogin = s.panel == Panel::login;
  const bool onRegister = s.panel == Panel::registration;
  const bool onForgot = s.panel == Panel::forgot;

  parts_.support->setVisible(present(info.support_url));
  parts_.support->setHelp(L::translate("联系客服"));
  parts_.appName->setText(m_.appName());
  const std::optional<QString> slogan = m_.hello() ? m_.hello()->slogan : std::nullopt;
  // The slogan comes with the model's hello, which may not be there yet; until then the box is
  // hidden along with its space.
  parts_.slogan->parentWidget()->setVisible(present(slogan));
  parts_.slogan->setText(slogan.value_or(QString()));
  parts_.notice->setVisible(m_.authNotice().has_value());
  parts_.noticeText->setText(m_.authNotice().value_or(QString()));
  // The width left for the text: 400 - 28 for the side margins - 6 for the spacing = 366, less the
  // icon's side. The numbers repeat those in buildHeader() and must follow them.
  fitHeight(parts_.noticeText, kColumn - 2 * 14 - 6 - int(Paint::iconSide(12)));

  parts_.title->setText(onLogin      ? L::translate("登录账户")
                        : onRegister ? L::translate("创建账户")
                                     : L::translate("找回密码"));
  // Each form is named by its title: a reader hears it as the focus enters
  // the form ("立即注册", "忘记密码？", "返回登录").
  Accessibility::setRegion(parts_.loginForm, L::translate("登录账户"));
  Accessibility::setRegion(parts_.registerForm, L::translate("创建账户"));
  Accessibility::setRegion(parts_.forgotForm, L::translate("找回密码"));
  parts_.subtitle->setText(L::translate("验证邮箱后设置新密码。"));
  fitHeight(parts_.subtitle, kCardInner);
  parts_.subtitle->parentWidget()->setVisible(onForgot);
  parts_.loginForm->setVisible(onLogin);
  parts_.registerForm->setVisible(onRegister);
  parts_.forgotForm->setVisible(onForgot);
  // Must be worked out before the two lines below change the label it compares with. An error is
  // new if the line was hidden or showed another text; without this test every keystroke would
  // scroll to the message and announce it again.
  const bool newError = s.error && (parts_.error->parentWidget()->isHidden() || parts_.error->text() != *s.error);
  parts_.error->parentWidget()->setVisible(s.error.has_value());
  parts_.error->setText(s.error.value_or(QString()));
  fitHeight(parts_.error, kCardInner);
  if (newError) {
    revealError();
    Accessibility::announce(parts_.error);
  }
  // The focus moves only when the panel has changed, and on the first redraw if focusedPanel_
  // starts out different. Doing it on every refresh would pull the cursor out of the field being
  // typed in.
  if (focusedPanel_ != s.panel) {
    focusedPanel_ = s.panel;
    focusFirstField();
  }

  // Before the measuring further down, since the height of the agreement and the width of the
  // footer depend on these texts.
  retranslate();

  // Sign-in form.
  parts_.email->setText(s.email);
  parts_.password->setText(s.password);
  // Touched only on a difference; if setChecked() emits toggled all the same, edit() stores the
  // value already held and its refresh() returns at once.
  if (parts_.remember->isChecked() != s.remember) parts_.remember->setChecked(s.remember);
  tintCheck(parts_.remember);
  parts_.login->setText(s.working ? L::translate("正在登录…") : L::translate("登录"));
  Busy::set(parts_.login, s.working);

  // Registration form.
  const QStringList list = suffixes();
  // With suffixes on offer the field needs only the part before the "@", and the label changes
  // accordingly.
  parts_.regName->setPlaceholder(list.isEmpty() ? L::translate("邮箱地址")
                                                                : L::translate("邮箱"));
  parts_.regName->setText(s.regName);
  LookSelect::Options options;
  for (const QString& suffix : list) options.append({suffix, suffix});
  // The options are rebuilt only when the list differs, not on each keystroke in another field.
  if (options != parts_.suffix->options()) parts_.suffix->setOptions(options);
  parts_.suffix->setSelection(s.regSuffix);
  parts_.suffix->setVisible(!list.isEmpty());
  const bool verify = s.guest && isOn(s.guest->email_verify);
  const bool inviteForced = s.guest && isOn(s.guest->invite_force);
  parts_.regCodeRow->setVisible(verify);
  parts_.regCode->setText(s.regCode);
  parts_.regPassword->setText(s.regPassword);
  parts_.regPassword2->setText(s.regPassword2);
  parts_.regInvite->setPlaceholder(inviteForced ? L::translate("邀请码")
                                                                : L::translate("邀请码（选填）"));
  parts_.regInvite->setText(s.regInvite);
  const std::optional<QString> terms = termsURL();
  const bool privacy = present(info.privacy_url);
  parts_.agreeRow->setVisible(hasLegal());
  if (parts_.agree->isChecked() != s.agree) parts_.agree->setChecked(s.agree);
  parts_.agree->setText(L::translate("我已阅读并同意"));
  tintCheck(parts_.agree);
  parts_.agreeTerms->setVisible(terms.has_value());
  // The joining word makes sense only between two links; with one of them missing it is hidden.
  parts_.agreeAnd->setVisible(terms.has_value() && privacy);
  parts_.agreePrivacy->setVisible(privacy);
  // Its height follows the card's fixed width; the column asks only for size hints.
  QWidget* agreement = parts_.agree->parentWidget();
  // The texts and the visibility of the links may just have changed, so the cached sizes are
  // discarded before the flow is asked how high it gets at 350 wide.
  agreement->layout()->invalidate();
  agreement->setFixedHeight(agreement->layout()->heightForWidth(kCardInner));
  parts_.registerButton->setText(s.working ? L::translate("正在创建…") : L::translate("创建账户"));
  Busy::set(parts_.registerButton, s.working);

  // Reset form; the code buttons of both forms share the countdown.
  parts_.resetEmail->setText(s.email);
  parts_.code->setText(s.code);
  parts_.newPassword->setText(s.newPassword);
  parts_.resetButton->setText(s.working ? L::translate("正在提交…") : L::translate("重置密码"));
  Busy::set(parts_.resetButton, s.working);
  const QString codeLabel =
      s.countdown < 1 ? L::translate("发送验证码") : L::format("%ds 后重发", s.countdown);
  for (StyledButton* button : {parts_.codeButton, parts_.regCodeButton}) {
    button->setText(codeLabel);
    // Counting down it keeps the focus a press gave it.
    Busy::set(button, s.countdown > 0);
  }

  // Footer.
  parts_.loginFooter->setVisible(onLogin);
  parts_.privacy->setVisible(privacy);
  // The dot separates two links and shows only when both do, like the joining word in the
  // agreement.
  parts_.legalDot->parentWidget()->setVisible(privacy && terms.has_value());
  parts_.terms->setVisible(terms.has_value());
  parts_.backToLogin->setVisible(!onLogin);
  // After the texts and the visibility of the links are settled, because it measures both groups.
  arrangeFooter();

  // Cleared before the signal goes out, so a listener that changes something can cause a proper
  // redraw instead of being ignored.
  refreshing_ = false;
  placeSupport();
  emit stateChanged();
}

// The fixed texts, read again on every redraw so that a language change shows.
void AuthView::retranslate() {
  const Parts& p = parts_;
  p.email->setPlaceholder(L::translate("邮箱地址"));
  p.password->setPlaceholder(L::translate("密码"));
  p.remember->setText(L::translate("记住账号"));
  p.forgot->setText(L::translate("忘记密码？"));
  p.suffix->setAccessibleName(L::translate("邮箱后缀"));
  p.regCode->setPlaceholder(L::translate("邮箱验证码"));
  p.regPassword->setPlaceholder(L::translate("密码（至少 8 位）"));
  p.regPassword2->setPlaceholder(L::translate("确认密码"));
  p.agreeTerms->setText(L::translate("用户条款"));
  p.agreeAnd->setText(L::translate("和"));
  p.agreePrivacy->setText(L::translate("隐私政策"));
  // The check box is read with the whole sentence it begins.
  p.agree->setAccessibleName(QStringList{p.agree->text(), p.agreeTerms->text(), p.agreeAnd->text(),
                                         p.agreePrivacy->text()}
                                 .join(QLatin1Char(' ')));
  p.resetEmail->setPlaceholder(L::translate("邮箱地址"));
  p.code->setPlaceholder(L::translate("邮箱验证码"));
  p.newPassword->setPlaceholder(L::translate("新密码（至少 8 位）"));
  p.ask->setText(L::translate("还没有账号？"));
  // Pins the label to the full width of the current text, so the row cannot squeeze the question;
  // it is read after setText() so that it follows the language.
  p.ask->setMinimumWidth(p.ask->sizeHint().width());
  p.toRegister->setText(L::translate("立即注册"));
  p.privacy->setText(L::translate("隐私政策"));
  p.terms->setText(L::translate("用户条款"));
  p.backToLogin->setText(L::translate("返回登录"));
}

void AuthView::arrangeFooter() {
  // Both groups may hold cached size hints from before the texts or the visible links changed.
  for (QWidget* group : {parts_.accountLinks, parts_.legalLinks}) group->layout()->invalidate();
  const int needed =
      parts_.accountLinks->sizeHint().width() + parts_.legalLinks->sizeHint().width();
  // Widths of 220 and 170 make 390 and stay on one row; 240 and 180 make 420, more than 400, and
  // the legal links move below.
  const bool oneRow = needed <= kColumn;
  auto* groups = static_cast<QBoxLayout*>(parts_.loginFooter->layout());
  groups->setDirection(oneRow ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  // At the row's end beside the invitation; under it, from the same edge.
  groups->setAlignment(parts_.legalLinks, oneRow ? Qt::AlignRight : Qt::AlignLeft);
}

void AuthView::placeSupport() {
  // Called after each refresh() as well as on resize, since the button's size hint may change too.
  // It keeps 26 points from the right edge and 20 from the top: in a view 1000 wide, a button 40
  // wide starts at 1000 - 26 - 40 = 934.
  const QSize size = parts_.support->sizeHint();
  parts_.support->setGeometry(width() - 26 - size.width(), 20, size.width(), size.height());
  // Keeps the button above the scroll area, which covers the whole view and would otherwise be
  // able to take its clicks.
  parts_.support->raise();
}

void AuthView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The background of the whole screen: the viewport and the content do not fill their own, so
  // this colour shows through. It is read on each paint and so follows the theme.
  p.fillRect(rect(), Theme::bg());
}

void AuthView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // No layout moves the support button, so without this call it would stay at its old distance
  // from the left edge.
  placeSupport();
}
