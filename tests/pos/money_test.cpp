// Money at the counter: the "0.00" text, GST and cash rounding.
#include "pos/Money.h"

#include "data/TextValues.h"

#include <QLocale>
#include <QString>

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

using namespace brindle::pos;

TEST(Money, TextRoundsTheDecimalTextHalfAwayFromZero)
{
    struct Case { double amount; const char* text; };
    const Case cases[] = {
        {0, "0.00"}, {2.675, "2.68"}, {-2.675, "-2.68"}, {1.005, "1.01"}, {0.125, "0.13"},
        {1234.5, "1234.50"}, {-0.004, "0.00"}, {19.99, "19.99"}, {0.1 + 0.2, "0.30"},
        {1e-7, "0.00"}, {99999999.995, "100000000.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Money::text(c.amount), c.text) << c.amount;
}

// Whole cents take a short way past the decimal text; it must give what
// the text gives, next to whole cents as well as on them.
TEST(Money, WholeCentsGiveWhatTheirDecimalTextGives)
{
    int checked = 0;
    for (qint64 c = -200000; c <= 200000; c += 211) {
        for (const qint64 scale : {qint64(1), qint64(1000), qint64(4999)}) {
            const double base = double(c * scale) / 100.0;
            for (const double d : {base, std::nextafter(base, 1e300), std::nextafter(base, -1e300), base + 1e-9,
                                   base - 1e-9, base + 0.004999, base + 0.005, base - 0.005, base * 1.1}) {
                QString text = brindle::data::doubleText(d);   // the shortest text, as the long way reads it
                if (text.contains('e'))
                    text = QString::number(d, 'f', 15);
                ASSERT_EQ(Money::cents(d), Money::centsFromText(text)) << text.toStdString();
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 40000);
}

// Cents written as text: the sign, the dollars without leading zeros, the
// point and two places, whatever the size.
TEST(Money, TextOfCentsWritesSignDollarsAndTwoPlaces)
{
    struct Case { qint64 cents; const char* text; };
    const Case cases[] = {
        {0, "0.00"}, {5, "0.05"}, {-5, "-0.05"}, {10, "0.10"}, {-10, "-0.10"}, {99, "0.99"}, {100, "1.00"},
        {-100, "-1.00"}, {1001, "10.01"}, {123456789, "1234567.89"}, {-123456789, "-1234567.89"},
        {900719925474099100, "9007199254740991.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Money::textOfCents(c.cents), c.text) << c.cents;
}

// The edges of what a typed amount may be: a sign alone, a point alone,
// either side of the point empty, a second sign or point, the most digits.
TEST(Money, TypedTextEdgesGiveCentsOrNoNumber)
{
    struct Case { const char* text; qint64 cents; bool ok; };
    const Case cases[] = {
        {"", 0, false},        {"  ", 0, false},       {".", 0, false},          {"-", 0, false},
        {"+", 0, false},       {"-.", 0, false},       {".5", 50, true},         {"5.", 500, true},
        {"+1.999", 200, true}, {" -0.005 ", -1, true}, {"-0.004", 0, true},      {"--1", 0, false},
        {"+-1", 0, false},     {"1..2", 0, false},     {"1. 5", 0, false},       {"007.10", 710, true},
        {"123456789012345", 12345678901234500, true},   {"1234567890123456", 0, false},
        {"0.123456789", 12, true},                      {"\t3.456\n", 346, true},
    };
    for (const Case& c : cases) {
        bool ok = !c.ok;
        EXPECT_EQ(Money::centsFromText(QString::fromLatin1(c.text), &ok), c.cents) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

TEST(Money, TypedTextGivesCentsOrSaysItIsNoNumber)
{
    bool ok = false;
    EXPECT_EQ(Money::centsFromText(" 12.5 ", &ok), 1250);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Money::centsFromText("-0.125", &ok), -13);
    EXPECT_EQ(Money::centsFromText("00.00", &ok), 0);
    EXPECT_TRUE(ok);
    for (const char* bad : {"abc", "1.2.3", "1e5", "12,50"}) {
        EXPECT_EQ(Money::centsFromText(bad, &ok), 0) << bad;
        EXPECT_FALSE(ok) << bad;
    }
}

TEST(Gst, InclusiveContentOfTheCompanyRate)
{
    struct Case { bool enabled; double rate; double amount; double gst; };
    const Case cases[] = {
        {true, 15, 115.00, 15.00},   {true, 15, 10.00, 10.0 * 15 / 115}, {true, 15, 0, 0},
        {true, 15, -23.00, -3.00},   {false, 15, 115.00, 0},              {true, 0, 115.00, 0},
        {true, 12.5, 112.50, 12.50},
    };
    for (const Case& c : cases)
        EXPECT_NEAR((GstRule{c.enabled, c.rate}.content(c.amount)), c.gst, 1e-9)
            << c.enabled << " " << c.rate << " " << c.amount;
}

TEST(Gst, VariantsOfOtherScreens)
{
    const GstRule on{true, 15}, off{false, 15};
    EXPECT_NEAR(off.contentByRate(115), 15, 1e-9);
    EXPECT_EQ((GstRule{false, 0}.contentByRate(115)), 0);
    EXPECT_NEAR(on.contentOrAddition(115, true), 15, 1e-9);
    EXPECT_NEAR(on.contentOrAddition(100, false), 15, 1e-9);
    EXPECT_EQ(off.contentOrAddition(100, false), 0);
    EXPECT_NEAR(on.toAdd(100), 15, 1e-9);
    EXPECT_EQ(off.toAdd(100), 0);
    EXPECT_NEAR(off.priceIncluding(100), 115, 1e-9);
    EXPECT_EQ(on.priceIncluding(0), 0);
    EXPECT_NEAR(off.ofExclusive(100), 15, 1e-9);
}

TEST(CashRounding, ChangeToTenCentsInNewZealand)
{
    struct Case { const char* due; const char* tendered; const char* change; };
    const Case cases[] = {
        {"12.34", "20.00", "7.70"}, {"12.35", "20.00", "7.60"}, {"12.25", "20.00", "7.70"},
        {"12.21", "20.00", "7.80"}, {"12.04", "20.00", "8.00"}, {"12.05", "20.00", "7.90"},
        {"19.99", "20.00", "0.00"}, {"19.91", "20.00", "0.10"}, {"13.00", "20.00", "7.00"},
        {"12.34", "12.34", "0.00"}, {"12.34", "10.00", "0.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Money::textOfCents(Money::roundChange(Money::centsFromText(c.due),
                                                        Money::centsFromText(c.tendered),
                                                        CashCountry::NewZealand)),
                  c.change)
            << c.due << " from " << c.tendered;
}

TEST(CashRounding, ChangeToFiveCentsInFiji)
{
    struct Case { const char* raw; const char* change; };
    const Case cases[] = {
        {"7.66", "7.65"}, {"7.65", "7.65"}, {"7.75", "7.75"}, {"7.79", "7.80"}, {"7.96", "7.95"},
        {"7.99", "8.00"}, {"0.01", "0.00"}, {"0.05", "0.05"}, {"7.62", "7.60"}, {"7.63", "7.65"},
    };
    for (const Case& c : cases) {
        const qint64 tendered = 2000;
        const qint64 due = tendered - Money::centsFromText(c.raw);
        EXPECT_EQ(Money::textOfCents(Money::roundChange(due, tendered, CashCountry::Fiji)), c.change) << c.raw;
    }
}

TEST(CashRounding, RefundTotalToTenCents)
{
    struct Case { const char* refund; const char* rounded; };
    const Case cases[] = {
        {"-12.34", "-12.30"}, {"-12.35", "-12.30"}, {"-12.36", "-12.40"}, {"-12.96", "-13.00"},
        {"-12.95", "-12.90"}, {"-12.30", "-12.30"}, {"-12.00", "-12.00"}, {"-0.06", "-0.10"},
        {"-0.04", "0.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Money::textOfCents(Money::refundRounding(Money::centsFromText(c.refund))), c.rounded)
            << c.refund;
}

TEST(CashRounding, CountryTextSelectsFijiOnlyByItsName)
{
    EXPECT_EQ(cashCountryFromText("Fiji"), CashCountry::Fiji);
    for (const char* other : {"", "NZ", "fiji", "Australia"})
        EXPECT_EQ(cashCountryFromText(other), CashCountry::NewZealand) << other;
}

TEST(CashRounding, DueAmountIsTheSumOfTheLinesToTheCent)
{
    EXPECT_EQ(Money::totalsRounding(0.1 + 0.2 + 12.345), 1265);
    EXPECT_EQ(Money::totalsRounding(-3.0), -300);
}

// Cents written as text read back as the same cents, and the text is the
// one a plain formatting of the sign, dollars and two places gives: every
// size of amount, both signs, the ends of the range, in a locale that
// writes its numbers otherwise.
TEST(Money, CentsTextIsPlainAndReadsBackAsTheSameCents)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::vector<qint64> amounts = {0, 1, 9, 10, 99, 100, 101, 999, 1000, 100000000, 99999999999999999};
    for (qint64 c = 7, step = 1; c < 99999999999999999 / 3; step = step * 3 + 1, c += step)
        amounts.push_back(c);
    const size_t positive = amounts.size();
    for (size_t i = 0; i < positive; ++i)
        amounts.push_back(-amounts[i]);
    for (const qint64 c : amounts) {
        const qint64 m = c < 0 ? -c : c;
        const QString plain = QString::asprintf("%s%lld.%02lld", c < 0 ? "-" : "", m / 100, m % 100);
        const QString text = Money::textOfCents(c);
        ASSERT_EQ(text, plain) << c;
        bool ok = false;
        ASSERT_EQ(Money::centsFromText(text, &ok), c) << text.toStdString();
        EXPECT_TRUE(ok) << text.toStdString();
        // With blanks about it and a sign given, as a typed amount is.
        ASSERT_EQ(Money::centsFromText(QStringLiteral(" %1%2 ").arg(QLatin1String(c < 0 ? "" : "+"), text), &ok), c);
    }
    // The ends of the range: no sign lost, no digit wrong.
    EXPECT_EQ(Money::textOfCents(std::numeric_limits<qint64>::max()), "92233720368547758.07");
    EXPECT_EQ(Money::textOfCents(std::numeric_limits<qint64>::min()), "-92233720368547758.08");
    EXPECT_EQ(Money::textOfCents(std::numeric_limits<qint64>::min() + 1), "-92233720368547758.07");
    // Negative zero and amounts that round to no cents are written unsigned.
    for (const double d : {-0.0, -0.004, -0.0049, 0.004})
        EXPECT_EQ(Money::text(d), "0.00") << d;
    EXPECT_EQ(Money::text(-0.005), "-0.01");
    EXPECT_EQ(Money::text(1234567.895), "1234567.90");
    QLocale::setDefault(before);
}
