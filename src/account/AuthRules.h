#pragma once

#include "core/AccountModels.h"

#include <QString>
#include <QStringList>

#include <optional>

// The input rules of the sign-in, registration, reset and change-password
// forms: trimming, counting, the address test, and how the registration form
// composes an address from what was typed and the chosen suffix. Pure
// functions; messages come back as untranslated keys for the caller to
// translate where it stores them.
namespace AuthRules {

// A whole-text test: something without "@" or white space, one "@", and a
// domain with a dot inside.
bool isValidEmail(const QString& address);

// User-perceived characters: a letter with its combining marks, or an emoji
// sequence, counts once.
qsizetype graphemeCount(const QString& text);

// The password-length rule of every form.
constexpr qsizetype kMinPassword = 8;
inline bool tooShort(const QString& password) {
  return graphemeCount(password) < kMinPassword;
}

// The offered suffixes, each as "@domain", in the provider's order. An entry is
// trimmed and stripped of "@" at both ends before one "@" goes in front; none
// is dropped.
QStringList suffixes(const std::optional<GuestConfig>& guest);

// The trimmed name up to its first "@" (all of it without one).
QString regPrefix(const QString& regName);
// The part after the first "@" of the trimmed name, stripped of "@" and
// spaces at both ends, lower-cased; empty without an "@".
QString typedDomain(const QString& regName);
// Whether some suffix, without its "@" and lower-cased, is this domain.
bool allowed(const QStringList& suffixes, const QString& domain);

// The suffix to select after the name changed: the first one whose domain is
// the typed domain; none when nothing matches or nothing is typed.
std::optional<QString> suffixFor(const QStringList& suffixes, const QString& regName);

// The address a registration sends: the trimmed name without a suffix list,
// else prefix + "@" + the typed domain when it is offered, else the chosen
// suffix's domain as given.
QString regAddress(const QStringList& suffixes, const QString& regName, const QString& regSuffix);

// The first problem of the registration address, as a message key.
std::optional<const char*> regEmailProblem(const QStringList& suffixes, const QString& regName,
                                           const QString& regSuffix);

}  // namespace AuthRules
