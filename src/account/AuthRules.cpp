/*
 * Checks and composes the e-mail address of the account forms, working on plain strings and
 * keeping nothing between calls except one compiled ICU pattern. The registration rules build on
 * one another: suffixes() normalises the offered list, regPrefix() and typedDomain() split the
 * typed name at its first "@", and regAddress() joins the pieces again. regEmailProblem() goes
 * through the same helpers, so the address it tests is the one regAddress() returns for the same
 * input.
 */
#include "account/AuthRules.h"

#include "base/Format.h"
#include "base/L.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <memory>

namespace AuthRules {
namespace {

icu::UnicodeString toIcu(const QString& text) {
  return icu::UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()),
                            static_cast<int32_t>(text.size()));
}

QString stripEnds(const QString& text, const QString& characters) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && characters.contains(text[begin])) ++begin;
  while (end > begin && characters.contains(text[end - 1])) --end;
  return text.mid(begin, end - begin);
}

}  // namespace

bool isValidEmail(const QString& address) {
  // The pattern is compiled once; a matcher is cheap and not shared.
  static const std::unique_ptr<icu::RegexPattern> pattern = [] {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(
        icu::UnicodeString(u"^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"), 0, parseError, status));
    return U_SUCCESS(status) ? std::move(compiled) : nullptr;
  }();
  if (!pattern) return false;
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString input = toIcu(address);
  std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(input, status));
  if (U_FAILURE(status) || !matcher) return false;
  const bool found = matcher->find(status);
  return U_SUCCESS(status) && found;
}

qsizetype graphemeCount(const QString& text) { return Format::characterCount(text); }

QStringList suffixes(const std::optional<GuestConfig>& guest) {
  QStringList result;
  if (!guest || !guest->email_suffixes) return result;
  for (const QString& entry : *guest->email_suffixes) {
    // " @mail.com@ " becomes "@mail.com"; an entry of nothing but "@" still yields a bare "@".
    result.append(QLatin1Char('@') + stripEnds(Format::trimBlanks(entry), QStringLiteral("@")));
  }
  return result;
}

QString regPrefix(const QString& regName) {
  const QString name = Format::trimBlanks(regName);
  const qsizetype at = name.indexOf(QLatin1Char('@'));
  return at < 0 ? name : name.left(at);
}

QString typedDomain(const QString& regName) {
  const QString name = Format::trimBlanks(regName);
  const qsizetype at = name.indexOf(QLatin1Char('@'));
  if (at < 0) return {};
  return stripEnds(name.mid(at + 1), QStringLiteral("@ ")).toLower();
}

bool allowed(const QStringList& suffixes, const QString& domain) {
  for (const QString& suffix : suffixes) {
    // mid(1) drops the "@". The domain must come in lower-cased, as typedDomain() returns it.
    if (suffix.mid(1).toLower() == domain) return true;
  }
  return false;
}

std::optional<QString> suffixFor(const QStringList& suffixes, const QString& regName) {
  const QString domain = typedDomain(regName);
  if (suffixes.isEmpty() || domain.isEmpty()) return std::nullopt;
  for (const QString& suffix : suffixes) {
    if (suffix.mid(1).toLower() == domain) return suffix;
  }
  return std::nullopt;
}

QString regAddress(const QStringList& suffixes, const QString& regName, const QString& regSuffix) {
  if (suffixes.isEmpty()) return Format::trimBlanks(regName);
  const QString domain = typedDomain(regName);
  const QString chosen = !domain.isEmpty() && allowed(suffixes, domain) ? domain : regSuffix.mid(1);
  return regPrefix(regName) + QLatin1Char('@') + chosen;
}

std::optional<const char*> regEmailProblem(const QStringList& suffixes, const QString& regName,
                                           const QString& regSuffix) {
  if (!suffixes.isEmpty()) {
    if (regPrefix(regName).isEmpty()) return L::key("请输入邮箱前缀");
    const QString domain = typedDomain(regName);
    // Tested before the address itself: regAddress() would swap the unoffered domain for the
    // chosen suffix, and the result could pass isValidEmail().
    if (!domain.isEmpty() && !allowed(suffixes, domain)) {
      return L::key("不支持该邮箱后缀，请在右侧选择邮箱后缀，无需手动填写");
    }
  }
  if (Format::trimBlanks(regName).isEmpty()) return L::key("请输入邮箱地址");
  if (!isValidEmail(regAddress(suffixes, regName, regSuffix)))
    return L::key("请输入正确的邮箱地址");
  return std::nullopt;
}

}  // namespace AuthRules
