// The reader of typed numbers against a model of it that walks the text
// character by character through the locale's separators: random texts of
// digits, points, commas, signs and blanks, read in locales that write
// numbers every way (a decimal comma, a point or a blank between groups,
// other digits, another minus), the locale changing from text to text, on
// the main thread and on another.  Every reading is the model's: accepted
// or refused alike, the value to the bit, the same message.
#include "platform/TypedNumber.h"

#include <QLocale>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using brindle::platform::NumberRange;
using brindle::platform::readTypedNumber;
using brindle::platform::TypedNumber;

namespace typed_number_model_test {

// The text in C notation, or empty when it is no number as a person writes
// one in the locale: a sign, digits grouped by threes with the locale's
// group separator (or not at all), and one decimal separator (the locale's,
// or a point where the locale does not group with one).
QString modelPlain(const QString& t, const QLocale& locale)
{
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    QString out;
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+' || t.mid(i, 1) == locale.negativeSign())) {
        if (t[i] != u'+')
            out += u'-';
        ++i;
    }
    bool seenDecimal = false;
    int digits = 0;
    int sinceGroup = -1;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c >= u'0' && c <= u'9') {
            out += c;
            ++digits;
            if (sinceGroup >= 0 && !seenDecimal)
                ++sinceGroup;
            continue;
        }
        const QString s(c);
        if (!seenDecimal && (s == decimal || (c == u'.' && group != QLatin1String(".")))) {
            if (sinceGroup >= 0 && sinceGroup != 3)
                return {};
            seenDecimal = true;
            out += u'.';
            continue;
        }
        if (!seenDecimal && !group.isEmpty() && s == group && digits > 0) {
            if ((sinceGroup >= 0 && sinceGroup != 3) || (sinceGroup < 0 && digits > 3))
                return {};
            sinceGroup = 0;
            continue;
        }
        return {};
    }
    if ((sinceGroup >= 0 && !seenDecimal && sinceGroup != 3) || digits == 0)
        return {};
    return out;
}

// The model's reading of text with no more than `places` decimals (-1: any).
TypedNumber modelRead(const QString& text, int places, const QLocale& locale)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {std::nullopt, QStringLiteral("Please enter a number.")};
    const QString plain = modelPlain(t, locale);
    bool ok = false;
    double v = plain.isEmpty() ? 0 : QLocale::c().toDouble(plain, &ok);
    if (!ok || !std::isfinite(v))
        return {std::nullopt, QStringLiteral("'%1' is not a valid number.").arg(t)};
    if (places >= 0) {
        const qsizetype dot = plain.indexOf(u'.');
        qsizetype end = plain.size();
        while (dot >= 0 && end > dot + 1 && plain[end - 1] == u'0')
            --end;
        if (dot >= 0 && end - dot - 1 > places)
            return {std::nullopt, QStringLiteral("'%1' has more than %2 decimal places.").arg(t).arg(places)};
    }
    if (v == 0)
        v = 0;
    return {v, {}};
}

std::vector<QLocale> locales()
{
    return {QLocale::c(),
            QLocale(QLocale::English, QLocale::NewZealand),
            QLocale(QLocale::German, QLocale::Germany),     // 1.250,5
            QLocale(QLocale::French, QLocale::France),      // 1 250,5 (a narrow blank)
            QLocale(QLocale::German, QLocale::Switzerland), // 1’250.5
            QLocale(QLocale::Swedish, QLocale::Sweden),     // another minus
            QLocale(QLocale::Arabic, QLocale::Egypt),       // other digits
            QLocale(QLocale::Spanish, QLocale::Spain),
            QLocale(QLocale::Portuguese, QLocale::Brazil),
            QLocale(QLocale::Hindi, QLocale::India)};
}

// A random text of the characters numbers are typed with, and ones they
// are not; most of them short and plain.
QString randomText(std::mt19937& random, const QLocale& locale)
{
    static const QString others = QStringLiteral(".,-+ ") + QChar(0x00a0) + QChar(0x202f) + QChar(0x2019)
                                  + QChar(0x2212) + QChar(0x0663) + QStringLiteral("e'");
    const auto pick = [&](int n) { return int(random() % uint32_t(n)); };
    QString t;
    const int shape = pick(4);
    const int length = 1 + pick(shape == 0 ? 26 : 9);
    if (pick(3) == 0)
        t += pick(2) ? u'-' : u'+';
    for (int i = 0; i < length; ++i) {
        const int r = pick(20);
        if (r < 14 || shape == 1)
            t += QChar(u'0' + pick(10));
        else if (r < 16)
            t += u'.';
        else if (r < 17)
            t += locale.groupSeparator();
        else if (r < 18)
            t += locale.decimalPoint();
        else
            t += others[pick(int(others.size()))];
    }
    if (shape == 2 && pick(2) == 0)
        t = QStringLiteral(" ") + t + QStringLiteral(" ");
    return t;
}

// The failures of one run over the locales in random turn; empty when
// every reading was the model's.  `accepted` counts the readings of a
// number, fast or walked, so that a run of refusals alone shows.
std::vector<std::string> runAgainstModel(uint32_t seed, int texts, bool byDefault, int& accepted)
{
    std::vector<std::string> failures;
    accepted = 0;
    std::mt19937 random(seed);
    const std::vector<QLocale> all = locales();
    for (int n = 0; n < texts && failures.size() < 20; ++n) {
        const QLocale& locale = all[size_t(random() % all.size())];
        const QString text = randomText(random, locale);
        for (const int places : {-1, 2}) {
            const NumberRange range = NumberRange{}.places(places);
            const TypedNumber expected = modelRead(text, places, locale);
            TypedNumber got;
            if (byDefault) {
                // The box's own reading: the default locale, set afresh.
                QLocale::setDefault(locale);
                got = readTypedNumber(text, range);
            } else {
                got = readTypedNumber(text, range, locale);
            }
            accepted += got.value.has_value() ? 1 : 0;
            const bool same = got.value.has_value() == expected.value.has_value() && got.message == expected.message
                              && (!got.value || std::bit_cast<uint64_t>(*got.value) == std::bit_cast<uint64_t>(*expected.value));
            if (!same)
                failures.push_back("'" + text.toStdString() + "' in " + locale.name().toStdString() + " places "
                                   + std::to_string(places) + ": read " + (got.value ? std::to_string(*got.value) : "none")
                                   + " '" + got.message.toStdString() + "', model "
                                   + (expected.value ? std::to_string(*expected.value) : "none") + " '"
                                   + expected.message.toStdString() + "'");
        }
    }
    return failures;
}

TEST(TypedNumberModel, EveryTextReadsAsTheModelInEveryLocaleInTurn)
{
    int accepted = 0;
    const std::vector<std::string> failures = runAgainstModel(20261218, 40000, false, accepted);
    EXPECT_GT(accepted, 20000);
    EXPECT_TRUE(failures.empty()) << failures.size() << " readings differ, the first: " << failures.front();
}

TEST(TypedNumberModel, TheDefaultLocaleChangingBetweenBoxesIsFollowed)
{
    const QLocale before;
    int accepted = 0;
    const std::vector<std::string> failures = runAgainstModel(77, 20000, true, accepted);
    EXPECT_GT(accepted, 10000);
    QLocale::setDefault(before);
    EXPECT_TRUE(failures.empty()) << failures.size() << " readings differ, the first: " << failures.front();
}

TEST(TypedNumberModel, AnotherThreadReadsAsTheModelToo)
{
    // Two threads, each its own run of locales, at once: one thread's
    // locale is never taken for the other's.
    std::vector<std::string> first;
    std::vector<std::string> second;
    int acceptedFirst = 0;
    int acceptedSecond = 0;
    std::thread other([&] { second = runAgainstModel(5, 20000, false, acceptedSecond); });
    first = runAgainstModel(6, 20000, false, acceptedFirst);
    other.join();
    EXPECT_GT(acceptedFirst, 10000);
    EXPECT_GT(acceptedSecond, 10000);
    EXPECT_TRUE(first.empty()) << first.size() << " readings differ, the first: " << first.front();
    EXPECT_TRUE(second.empty()) << second.size() << " readings differ, the first: " << second.front();
}

// The model itself reads what it should: a check that the comparison above
// compares something.
TEST(TypedNumberModel, TheModelReadsTheLocalesOwnWriting)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale nz(QLocale::English, QLocale::NewZealand);
    EXPECT_EQ(*modelRead(QStringLiteral("1.250,5"), -1, german).value, 1250.5);
    EXPECT_EQ(*modelRead(QStringLiteral("1,250.5"), -1, nz).value, 1250.5);
    EXPECT_EQ(*modelRead(QStringLiteral("1.5"), -1, nz).value, 1.5);
    EXPECT_FALSE(modelRead(QStringLiteral("1.5"), -1, german).value.has_value());
    EXPECT_FALSE(modelRead(QStringLiteral("1.005"), 2, nz).value.has_value());
    EXPECT_EQ(*modelRead(QStringLiteral("-0.10"), 1, nz).value, -0.1);
}

} // namespace typed_number_model_test
