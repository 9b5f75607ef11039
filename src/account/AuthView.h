#pragma once

#include "core/AccountModels.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class AppModel;
class Card;
class IconCircleButton;
class LookSelect;
class LookTextField;
class QScrollArea;
class StyledButton;
class SymbolView;
class TextLabel;
class WindowsCheck;

// The sign-in screen: the whole window while the model is in the sign-in
// phase. One card shows one of three panels (sign-in, registration, password
// reset); each panel sends one core request through the run wrapper, whose
// busy flag guards all three. A successful sign-in or registration hands over
// to AppModel::showMain, and the root view replaces this screen. The root
// builds a fresh screen each time the phase becomes sign-in, so every field
// starts at its initial value.
class AuthView : public QWidget {
  Q_OBJECT

 public:
  // "register" is a keyword here, so the registration panel is `registration`.
  enum class Panel { login, registration, forgot };

  struct State {
    Panel panel = Panel::login;
    QString email;  // the sign-in address; the reset panel edits it too
    QString password;
    bool remember = true;
    std::optional<QString> error;  // stored translated
    bool working = false;
    std::optional<GuestConfig> guest;
    QString regName;
    QString regSuffix;  // with its leading "@"
    QString regPassword;
    QString regPassword2;
    QString regCode;
    QString regInvite;
    bool agree = false;
    QString code;
    QString newPassword;
    int countdown = 0;  // seconds until another e-mail code may be asked for
  };

  // The controls, for tests that type and click.
  struct Parts {
    IconCircleButton* support = nullptr;
    TextLabel* appName = nullptr;
    TextLabel* slogan = nullptr;
    QWidget* notice = nullptr;
    TextLabel* noticeText = nullptr;
    TextLabel* title = nullptr;
    TextLabel* subtitle = nullptr;
    TextLabel* error = nullptr;
    // sign-in
    QWidget* loginForm = nullptr;
    LookTextField* email = nullptr;
    LookTextField* password = nullptr;
    WindowsCheck* remember = nullptr;
    StyledButton* forgot = nullptr;
    StyledButton* login = nullptr;
    // registration
    QWidget* registerForm = nullptr;
    LookTextField* regName = nullptr;
    LookSelect* suffix = nullptr;
    QWidget* regCodeRow = nullptr;
    LookTextField* regCode = nullptr;
    StyledButton* regCodeButton = nullptr;
    LookTextField* regPassword = nullptr;
    LookTextField* regPassword2 = nullptr;
    LookTextField* regInvite = nullptr;
    QWidget* agreeRow = nullptr;
    WindowsCheck* agree = nullptr;
    StyledButton* agreeTerms = nullptr;
    TextLabel* agreeAnd = nullptr;
    StyledButton* agreePrivacy = nullptr;
    StyledButton* registerButton = nullptr;
    // reset
    QWidget* forgotForm = nullptr;
    LookTextField* resetEmail = nullptr;
    LookTextField* code = nullptr;
    StyledButton* codeButton = nullptr;
    LookTextField* newPassword = nullptr;
    StyledButton* resetButton = nullptr;
    // footer
    QWidget* loginFooter = nullptr;
    QWidget* accountLinks = nullptr;  // "还没有账号？" and "立即注册"
    QWidget* legalLinks = nullptr;    // privacy, dot, terms
    TextLabel* ask = nullptr;
    StyledButton* toRegister = nullptr;
    StyledButton* privacy = nullptr;
    TextLabel* legalDot = nullptr;
    StyledButton* terms = nullptr;
    StyledButton* backToLogin = nullptr;
  };

  explicit AuthView(AppModel& model, QWidget* parent = nullptr);
  ~AuthView() override;

  const State& state() const { return state_; }
  const Parts& parts() const { return parts_; }
  // Changes the view state as the controls do (a new registration name also
  // moves the suffix choice) and redraws.
  void edit(const std::function<void(State&)>& change);

  // --- Derived values -------------------------------------------------------
  // Info.terms_url, else GuestConfig.tos_url; none when both are absent or empty.
  std::optional<QString> termsURL() const;
  bool hasLegal() const;
  QStringList suffixes() const;
  QString regPrefix() const;
  QString typedDomain() const;
  QString regAddress() const;
  // The first problem of the registration address, translated.
  std::optional<QString> regEmailProblem() const;

  // --- Actions (main thread; buttons start them as tasks) --------------------
  QCoro::Task<> login();
  // Runs one form request: returns at once while another is in flight; clears
  // the error line, awaits the body and shows its failure in the error line
  // (and as a toast while the registration panel shows).
  QCoro::Task<> run(std::function<QCoro::Task<>()> body);
  QCoro::Task<> toRegister();
  QCoro::Task<> registerAccount();
  QCoro::Task<> sendCode(QString address);
  QCoro::Task<> reset();
  void toForgot();
  void backToLogin();

 signals:
  void stateChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* buildHeader();
  QWidget* buildCard();
  QWidget* buildLoginForm();
  QWidget* buildRegisterForm();
  QWidget* buildForgotForm();
  QWidget* buildFooter();
  void bindField(LookTextField* field, QString State::*member);
  void submitCurrent();
  void refresh();
  void retranslate();
  void arrangeFooter();
  void placeSupport();
  void setError(const QString& message);
  void fail(const QString& message);  // error line and toast
  // The first field of the form shown that is still empty takes the focus,
  // so typing goes there.
  void focusFirstField();
  // Scrolls the error line into sight: below the registration form it can
  // lie below the fold.
  void revealError();

  QCoro::Task<> loginBody(QString address, QString password);
  QCoro::Task<> registerBody(QString address, QString password, QString code, QString invite);
  QCoro::Task<> resetBody(QString address, QString code, QString password);

  AppModel& m_;
  State state_;
  Parts parts_;
  QScrollArea* scroll_ = nullptr;
  bool refreshing_ = false;
  std::optional<Panel> focusedPanel_;  // the form whose first field last took the focus
};
