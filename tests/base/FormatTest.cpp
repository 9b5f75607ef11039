/*
 * Pins the texts made for dates, sizes, rates, prices and names, and the reading of an amount from
 * text. Most tests walk a table of inputs and expected results and print the failing input. The
 * date tests share a fixture that changes the time zone and default locale of the process, while
 * the region test switches the language and has to switch it back itself. The character counter is
 * also held against ICU's break iterator, so that its shortcut for plain texts cannot drift from
 * the real rules.
 */
#include "base/Format.h"
#include "base/L.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include "Printers.h"

#include <gtest/gtest.h>
#include <unicode/brkiter.h>

#include <memory>

#include <ctime>
#include <limits>

namespace {

QString u(const char* text) {
  return QString::fromUtf8(text);
}

// The 64-bit type matters for the multiples: 1536 * kGiB is far beyond 32 bits.
constexpr qint64 kGiB = qint64(1) << 30;

// Dates are shown in the local time zone: pin it (UTC+8, no daylight saving)
// and a locale with other digits, which must not leak into the texts.
class FormatDates : public ::testing::Test {
 protected:
  void SetUp() override {
    oldTz_ = qgetenv("TZ");
    // qgetenv gives an empty array both for an unset variable and for an empty one, so whether TZ
    // was set is kept separately.
    hadTz_ = qEnvironmentVariableIsSet("TZ");
    // POSIX counts the offset westwards, so the -8 means eight hours ahead of UTC.
    qputenv("TZ", "CST-8");
    // The C library has to read TZ again after the change, here and in TearDown.
    tzset();
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
  }
  void TearDown() override {
    if (hadTz_) {
      qputenv("TZ", oldTz_);
    } else {
      // An empty TZ would not do here, because the C library can read it as UTC instead of the
      // system's zone.
      qunsetenv("TZ");
    }
    tzset();
    QLocale::setDefault(QLocale::c());
  }
  QByteArray oldTz_;
  bool hadTz_ = false;
};

TEST_F(FormatDates, UseFixedPatternsInLocalTime) {
  // 2023-11-14 22:13:20 UTC is 2023-11-15 06:13:20 at UTC+8.
  const qint64 instant = 1700000000;
  EXPECT_EQ(Format::date(instant), u("2023/11/15"));
  EXPECT_EQ(Format::dateTime(instant), u("2023/11/15 06:13"));
  // The milliseconds are cut off, not rounded: 999 of them still leave second 20.
  EXPECT_EQ(Format::time(instant * 1000 + 999), u("06:13:20"));
  // Zero is an ordinary instant for date() and dateTime(), whereas shortDate() gives an empty text
  // for it.
  EXPECT_EQ(Format::dateTime(0), u("1970/01/01 08:00"));
  EXPECT_EQ(Format::date(-86400), u("1969/12/31"));
}

TEST_F(FormatDates, ShortDateDependsOnTheCurrentYear) {
  // The instants are derived from the current year, so the expected short forms do not age. A date
  // in this year shows its time, and one in another year shows the year instead.
  const int year = QDate::currentDate().year();
  const qint64 midYear = QDateTime(QDate(year, 6, 15), QTime(12, 30)).toSecsSinceEpoch();
  const qint64 lastYearEnd = QDateTime(QDate(year - 1, 12, 31), QTime(23, 59)).toSecsSinceEpoch();
  EXPECT_EQ(Format::shortDate(0), QString());
  EXPECT_EQ(Format::shortDate(-5), QString());
  EXPECT_EQ(Format::shortDate(midYear), u("06/15 12:30"));
  EXPECT_EQ(Format::shortDate(lastYearEnd), QStringLiteral("%1/12/31").arg(year - 1));
  EXPECT_EQ(Format::shortDate(std::optional<qint64>()), QString());
  EXPECT_EQ(Format::shortDate(std::optional<qint64>(midYear)), u("06/15 12:30"));
}

TEST(Format, GbShowsOneDecimalBelowHundredGiB) {
  // The number of decimals follows the bytes, not the rounded value: one byte below 100 GiB rounds
  // to 100 but still shows "100.0".
  const struct {
    qint64 bytes;
    const char* expected;
  } cases[] = {{50 * kGiB, "50.0"}, {100 * kGiB - 1, "100.0"}, {100 * kGiB, "100"},
               {0, "0.0"},          {kGiB / 2, "0.5"},         {1536 * kGiB, "1536"}};
  for (const auto& c : cases) EXPECT_EQ(Format::gb(c.bytes), u(c.expected)) << c.bytes;
}

TEST(Format, BytesStepThroughUnitsOf1024) {
  // The unit is chosen before rounding, so 1048575 bytes stay in KB and round up to "1024 KB". TB
  // is the last unit, so larger values only grow in number: 2^63 - 1 bytes come to about 2^23 TB,
  // or 8388608.
  const struct {
    qint64 bytes;
    const char* expected;
  } cases[] = {
      {0, "0 B"},
      {1023, "1023 B"},
      {1024, "1 KB"},
      {1536, "1.5 KB"},
      {1048575, "1024 KB"},
      {1048576, "1 MB"},
      {kGiB, "1 GB"},
      {qint64(1) << 40, "1 TB"},
      {qint64(1) << 50, "1024 TB"},
      {-5, "-5 B"},
      {std::numeric_limits<qint64>::max(), "8388608 TB"},
  };
  for (const auto& c : cases) EXPECT_EQ(Format::bytes(c.bytes), u(c.expected)) << c.bytes;
}

TEST(Format, RateSwitchesToMegabytesAtOneMegabyte) {
  // As with sizes, the unit is settled before rounding. Whole KB/s send a tie to the even number:
  // 512 is 0.5 and shows "0", while 1536 is 1.5 and shows "2".
  const struct {
    double rate;
    const char* value;
    const char* unit;
  } cases[] = {{1048575, "1024", "KB/s"}, {1048576, "1.0", "MB/s"}, {512, "0", "KB/s"},
               {1536, "2", "KB/s"},       {0, "0", "KB/s"},         {5.5 * 1048576, "5.5", "MB/s"}};
  for (const auto& c : cases) {
    const Format::Rate rate = Format::rate(c.rate);
    EXPECT_EQ(rate.value, u(c.value)) << c.rate;
    EXPECT_EQ(rate.unit, u(c.unit)) << c.rate;
  }
}

TEST(Format, TrimmedDropsTrailingZerosOnlyAfterAPoint) {
  EXPECT_EQ(Format::trimmed(2.5, 2), u("2.5"));
  EXPECT_EQ(Format::trimmed(3.0, 2), u("3"));
  EXPECT_EQ(Format::trimmed(10.0, 0), u("10"));
  EXPECT_EQ(Format::trimmed(100.0, 1), u("100"));
  // One decimal turns 0.04 into "0.0", which then loses both the zero and the point.
  EXPECT_EQ(Format::trimmed(0.04, 1), u("0"));
}

TEST(Format, PriceShowsWholeYuanOrTwoDecimals) {
  // The minus sign stands between the currency mark and the digits. The smallest qint64 has no
  // positive counterpart, so making it positive within the type would overflow, and its 19 digits
  // are more than a double can hold exactly.
  const struct {
    qint64 cents;
    const char* expected;
  } cases[] = {{1200, "¥12"},
               {1250, "¥12.50"},
               {5, "¥0.05"},
               {0, "¥0"},
               {-150, "¥-1.50"},
               {-1200, "¥-12"},
               {29, "¥0.29"},
               {100000000, "¥1000000"},
               {std::numeric_limits<qint64>::min(), "¥-92233720368547758.08"}};
  for (const auto& c : cases) EXPECT_EQ(Format::price(c.cents), u(c.expected)) << c.cents;
}

TEST(Format, MoneyAlwaysShowsTwoDecimalsWithItsSign) {
  // For -50 the whole part is 0, so the sign cannot come from -50 / 100; it has to be carried
  // separately to give "-0.50".
  const struct {
    qint64 cents;
    const char* expected;
  } cases[] = {{3000, "¥30.00"},
               {1250, "¥12.50"},
               {5, "¥0.05"},
               {0, "¥0.00"},
               {-50, "¥-0.50"},
               {-1200, "¥-12.00"},
               {std::numeric_limits<qint64>::max(), "¥92233720368547758.07"},
               {std::numeric_limits<qint64>::min(), "¥-92233720368547758.08"}};
  for (const auto& c : cases) EXPECT_EQ(Format::money(c.cents), u(c.expected)) << c.cents;
}

TEST(Format, ParseCentsReadsAmountsExactly) {
  // Amounts run from one cent to 1000000.00, so zero and 1000000.01 are refused. 0.29 and 1.15
  // show why the digits must not pass through a double: 0.29 * 100 falls just under 29 and would
  // be cut to 28. Leading zeros do not count towards the size, so the 25-digit text ending in 1
  // gives 100 cents. A line break is not a blank to trim, and full-width digits do not count as
  // digits.
  const struct {
    const char* text;
    std::optional<qint64> cents;
  } cases[] = {
      {"¥12.5", 1250},
      {" 12.50 ", 1250},
      {"\t12.50\t", 1250},
      {"0.01", 1},
      {"0.29", 29},
      {"1.15", 115},
      {"1000000", 100000000},
      {"1000000.00", 100000000},
      {"00012", 1200},
      {"￥8", 800},
      {"12¥", 1200},
      {"0", std::nullopt},
      {"0.00", std::nullopt},
      {"1000000.01", std::nullopt},
      {"12.345", std::nullopt},
      {".5", std::nullopt},
      {"12.", std::nullopt},
      {"1,000", std::nullopt},
      {"￥ 12", std::nullopt},
      {"", std::nullopt},
      {"¥", std::nullopt},
      {"-5", std::nullopt},
      {"+5", std::nullopt},
      {"1e3", std::nullopt},
      {"12\n", std::nullopt},
      {"１２", std::nullopt},
      {"99999999999999999999999999", std::nullopt},
      {"0000000000000000000000001", 100},
  };
  for (const auto& c : cases) EXPECT_EQ(Format::parseCents(u(c.text)), c.cents) << c.text;
}

TEST(Format, TrimBlanksRemovesSpacesAndTabsButKeepsLineBreaks) {
  // Trimming stops at the first line break from either end. QString::trimmed() would remove line
  // breaks as well and fail the third and fourth rows.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"  a@b.c\t", "a@b.c"},
      {"\xE3\x80\x80x\xC2\xA0", "x"},  // ideographic space, no-break space
      {"\na@b.c\n", "\na@b.c\n"},
      {" \r\n ", "\r\n"},
      {"   ", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Format::trimBlanks(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(Format, DisplayNameDropsFlagEmojiAndOuterBlanks) {
  EXPECT_EQ(Format::displayName(u("🇭🇰 香港 01")), u("香港 01"));
  EXPECT_EQ(Format::displayName(u("  Tokyo\t")), u("Tokyo"));
  // The bytes after the plane are a variation selector, which is invisible; it goes while the sign
  // itself stays.
  EXPECT_EQ(Format::displayName(u("日本 ✈\xEF\xB8\x8F")), u("日本 ✈"));
  EXPECT_EQ(Format::displayName(QString()), QString());
  EXPECT_EQ(Format::displayName(u("a\nb")), u("a\nb"));
}

// A core value keeps to its own span: an override inside it shows as text
// instead of turning "evil2" into "2live", and right-to-left letters stay.
TEST(Format, IsolatedShowsBidiControlsInsteadOfObeyingThem) {
  // The result is wrapped in these two marks even when the text is empty. A U+2069 inside the text
  // has to be spelled out, since it would close the wrapping early.
  const QString fsi(QChar(0x2068)), pdi(QChar(0x2069));
  const struct {
    QString in;
    QString out;
  } cases[] = {
      {u("evil2"), u("evil2")},
      {QString(QChar(0x202E)) + u("evil2"), u("[U+202E]evil2")},
      {u("a") + QChar(0x2066) + u("b") + QChar(0x2069), u("a[U+2066]b[U+2069]")},
      {u("a") + QChar(0x202A) + QChar(0x202C), u("a[U+202A][U+202C]")},
      {u("שלום.example"), u("שלום.example")},
      {QString(), QString()},
  };
  for (const auto& c : cases) EXPECT_EQ(Format::isolated(c.in), fsi + c.out + pdi) << c.in.toStdString();
}

TEST(Format, RegionTranslatesKnownCodes) {
  // The first checks rely on the process being in Simplified Chinese when the test starts.
  EXPECT_EQ(Format::region(u("hk")), u("香港"));
  EXPECT_EQ(Format::region(u("HK")), u("香港"));
  EXPECT_EQ(Format::region(u("XX")), QString());
  EXPECT_EQ(Format::region(std::nullopt), QString());
  L::apply(u("en"));
  EXPECT_EQ(Format::region(u("hk")), u("Hong Kong"));
  EXPECT_EQ(Format::region(u("cn")), u("China"));
  // A failed EXPECT does not leave the test, so the language is put back even then.
  L::apply(u("zh"));
}

TEST(Format, ProtoNamesKnownTypesCaseSensitively) {
  EXPECT_EQ(Format::proto(u("vmess")), u("VMess"));
  EXPECT_EQ(Format::proto(u("socks")), u("SOCKS5"));
  // A name that does not match exactly comes back as it was, wrong case included.
  EXPECT_EQ(Format::proto(u("VMESS")), u("VMESS"));
  EXPECT_EQ(Format::proto(u("wireguard")), u("wireguard"));
  EXPECT_EQ(Format::proto(std::nullopt), QString());
}

TEST(Format, CharacterCountCountsWhatAUserSeesUpToALimit) {
  // The accented text is written as separate literals because a hex escape takes in every hex
  // digit that follows, and the letter e is one.
  struct Case {
    const char* text;
    qsizetype limit;
    qsizetype count;
  } const cases[] = {
      {"", 10, 0},
      {"Yarvo", 100, 5},
      {"e\xCC\x81" "e\xCC\x81" "e\xCC\x81", 100, 3},  // letters with a combining accent
      {"\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5", 100, 1},  // a flag: two regional indicators
      {"\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", 100, 1},  // a family
      {"\xE4\xBA\x91\xE4\xBA\x91", 100, 2},
      {"abcdefgh", 7, 7},
      {"abc", 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Format::characterCount(u(c.text), c.limit), c.count) << c.text;
  EXPECT_EQ(Format::characterCount(u("a\r\nb")), 3);  // CR LF is one
  // A long text is counted only as far as asked.
  const QString huge = QStringLiteral("云").repeated(100000);
  EXPECT_EQ(Format::characterCount(huge, 7), 7);
  EXPECT_EQ(Format::characterCount(huge), 100000);
}

TEST(Format, CharacterCountOfPlainTextsAgreesWithTheBreakRules) {
  // Texts of the first code points are counted without the break rules: the
  // same count, also where a mark or a line break joins in.
  UErrorCode status = U_ZERO_ERROR;
  // The root locale keeps the reference count independent of the machine's language. ICU calls do
  // nothing when the status already holds a failure, so it starts at U_ZERO_ERROR.
  std::unique_ptr<icu::BreakIterator> rules(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  ASSERT_TRUE(U_SUCCESS(status));
  // Each successful next() crosses the end of one visible character. The limit is tested before
  // the step, so the count stops at it exactly.
  const auto byRules = [&](const QString& text, qsizetype limit) {
    // The text has to stay alive until the walk is over, because the iterator reads from it.
    const icu::UnicodeString input(reinterpret_cast<const char16_t*>(text.utf16()),
                                   static_cast<int32_t>(text.size()));
    rules->setText(input);
    qsizetype count = 0;
    rules->first();
    while (count < limit && rules->next() != icu::BreakIterator::DONE) ++count;
    return count;
  };
  // The order of the two line-break characters matters: "\r\n" is one character and "\n\r" is two.
  // The NUL is built from a QChar because a C string would end there.
  QStringList texts = {u("Yarvo VPN"), u("a\r\nb"), u("\r\n\r\n"), u("\n\r"), u("a\r"),
                       u("caf\u00E9 \u00FF\u02FF"), u("a\u0301b"), u("\r\n\u0301"),
                       u("ab\u200Dc"), QString(QChar(0)) + u("\t\x7F")};
  // The range runs past U+0300, where the combining marks begin, so both sides of that border are
  // compared.
  for (char16_t unit = 0; unit < 0x310; ++unit) texts.append(QString(QChar(unit)) + u("x"));
  for (const QString& text : texts) {
    // Limits 1 and 2 also check that both counters stop at the same place when a text is longer.
    for (const qsizetype limit : {qsizetype(1), qsizetype(2), qsizetype(100)}) {
      EXPECT_EQ(Format::characterCount(text, limit), byRules(text, limit))
          << text.toStdString() << " limit " << limit;
    }
  }
}

}  // namespace
