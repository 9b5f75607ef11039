#include "wallet/TransferAmount.h"

#include <gtest/gtest.h>
#include <QProcess>
#include <QTemporaryDir>

#include <clocale>
#include <cstdlib>

namespace {

QString u(const char* text) {
  return QString::fromUtf8(text);
}

constexpr qint64 kPlenty = std::numeric_limits<qint64>::max();

struct Case {
  const char* text;
  qint64 available;
  std::optional<qint64> cents;  // none: refused
  const char* error;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << '"' << c.text << '"';
}

class TransferAmountCases : public ::testing::TestWithParam<Case> {};

TEST_P(TransferAmountCases, ReadsCentsOrRefusesWithTheRightMessage) {
  const Case& c = GetParam();
  const TransferAmount::Check check = TransferAmount::check(u(c.text), c.available);
  EXPECT_EQ(check.cents, c.cents);
  EXPECT_EQ(check.error, c.cents ? QString() : u(c.error));
}

const char* const kInvalid = "请输入正确的金额";
const char* const kTooMuch = "超过可用佣金";

INSTANTIATE_TEST_SUITE_P(
    Table, TransferAmountCases,
    ::testing::Values(
        // The usual forms.
        Case{"12.34", 1234, 1234, ""}, Case{"  5 \t", 500, 500, ""}, Case{"\xE3\x80\x80" "5", 500, 500, ""},
        Case{"+5", 500, 500, ""}, Case{"1e2", kPlenty, 10000, ""}, Case{"2.5E-1", kPlenty, 25, ""},
        // Hexadecimal, as the C conversion reads it.
        Case{"0x10", kPlenty, 1600, ""}, Case{"0X1p-2", kPlenty, 25, ""}, Case{"0x", kPlenty, std::nullopt, kInvalid},
        // Rounding to cents, halves away from zero, in double precision.
        Case{"0.125", kPlenty, 13, ""}, Case{"1.005", kPlenty, 100, ""}, Case{"0.005", kPlenty, 1, ""},
        // Rounds to 0 cents: refused, no request.
        Case{"0.004", kPlenty, std::nullopt, kInvalid},
        // Not positive, not numbers, not finite.
        Case{"", kPlenty, std::nullopt, kInvalid}, Case{"-5", kPlenty, std::nullopt, kInvalid},
        Case{"0", kPlenty, std::nullopt, kInvalid}, Case{"abc", kPlenty, std::nullopt, kInvalid},
        Case{"1,000", kPlenty, std::nullopt, kInvalid}, Case{"10\xE5\x85\x83", kPlenty, std::nullopt, kInvalid},
        Case{"\xC2\xA5" "10", kPlenty, std::nullopt, kInvalid}, Case{"--5", kPlenty, std::nullopt, kInvalid},
        Case{"5 5", kPlenty, std::nullopt, kInvalid}, Case{"nan", kPlenty, std::nullopt, kInvalid},
        Case{"inf", kPlenty, std::nullopt, kInvalid}, Case{"Infinity", kPlenty, std::nullopt, kInvalid},
        Case{"1e400", kPlenty, std::nullopt, kInvalid}, Case{"1e-400", kPlenty, std::nullopt, kInvalid},
        // The 64-bit limit of cents: 2^63 cents do not fit, the largest double below does.
        Case{"92233720368547758.08", kPlenty, std::nullopt, kInvalid},
        Case{"92233720368547748", kPlenty, 9223372036854774784, ""},
        // Against the commission available.
        Case{"5", 500, 500, ""}, Case{"5.01", 500, std::nullopt, kTooMuch},
        Case{"0x1p70", kPlenty, std::nullopt, kInvalid}));

// Once QApplication exists the C library follows the user's locale; in one
// with a decimal comma, strtod reads "1,5" as 1.5. The field does not.
TEST(TransferAmount, ReadsTheSameUnderALocaleWithADecimalComma) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QProcess localedef;
  localedef.start(QStringLiteral("localedef"),
                  {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
                   folder.path() + QStringLiteral("/de_DE.UTF-8")});
  if (!localedef.waitForFinished(60000) || localedef.exitCode() != 0) {
    GTEST_SKIP() << "no German locale can be built here";
  }
  const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  const QByteArray oldPath = qgetenv("LOCPATH");
  qputenv("LOCPATH", folder.path().toLocal8Bit());
  const bool switched = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  ASSERT_TRUE(switched);
  // The locale is in force: the C conversion takes the comma.
  EXPECT_EQ(std::strtod("1,5", nullptr), 1.5);
  const TransferAmount::Check comma = TransferAmount::check(QStringLiteral("1,5"), kPlenty);
  const TransferAmount::Check point = TransferAmount::check(QStringLiteral("1.5"), kPlenty);
  std::setlocale(LC_NUMERIC, previous.c_str());
  if (oldPath.isNull()) {
    qunsetenv("LOCPATH");
  } else {
    qputenv("LOCPATH", oldPath);
  }
  EXPECT_FALSE(comma.cents);
  EXPECT_EQ(comma.error, u(kInvalid));
  EXPECT_EQ(point.cents, 150);
}

}  // namespace
