#pragma once

#include <QByteArray>

#include <nlohmann/json.hpp>

#include <string>

// --long-texts: a megabyte where the client expects a line or a paragraph,
// as a very large provider could send it: the account's reason and plan
// content, the plan name of an order (the cashier's title) and of the first
// few in the list, the subject of a ticket and of the first few in the list,
// the invitation link, a gift card's description, the first plan's
// and the first notice's HTML, one multi-line log line, the first and newest
// message of a ticket's conversation (without a single break), and every field
// of the first custom rule and default line.
namespace SampleLongTexts {

// How long each text is, in characters.
inline constexpr std::size_t kLength = 1'000'000;

// Panel HTML of kLength characters or a little more, made once: paragraphs
// with inline styling, a box with chips, a list. The benchmarks measure it too.
const std::string& html();

// The answer for `path` with its long texts put in; other answers as they are.
QByteArray apply(const std::string& path, const QByteArray& body);

// The long log line, logged at `at` (milliseconds).
nlohmann::json logLine(qint64 at);

}  // namespace SampleLongTexts
