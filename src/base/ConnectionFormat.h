#pragma once

#include <QString>

#include <optional>

// Formatters of the live-connections list.
namespace ConnectionFormat {

// Time elapsed since a start in Unix milliseconds: "%02d:%02d" below an hour,
// else "%d:%02d:%02d"; empty when absent or below 1; a start in the future
// gives 00:00.
QString duration(const std::optional<qint64>& startMilliseconds);
// The same against a given present moment, in Unix seconds.
QString duration(const std::optional<qint64>& startMilliseconds, double nowSeconds);

// The same text as Format::bytes.
QString bytes(qint64 bytes);

}  // namespace ConnectionFormat
