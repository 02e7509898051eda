#include "customers/jobs/JobNumbers.h"

namespace brindle::customers::jobs {

namespace {

// One place of a job number: its character after the count goes up by one,
// and whether one carries into the place before it.
struct JobPlaceStep {
    QChar next;
    bool carry;
};

JobPlaceStep stepJobPlace(QChar c)
{
    const char16_t u = c.unicode();
    if (u == u'9')
        return {QLatin1Char('0'), true};
    if (u == u'Z')
        return {QLatin1Char('A'), true};
    if (u == u'z')
        return {QLatin1Char('a'), true};
    return {QChar(char16_t(u + 1)), false};
}

// The place a carry out of the first character puts in front of it.
QChar leadingJobPlace(QChar first)
{
    if (first.unicode() == u'9')
        return QLatin1Char('1');
    return first.unicode() == u'z' ? QLatin1Char('a') : QLatin1Char('A');
}

} // namespace

QString nextJobNumber(const QString& last)
{
    QString s = last.trimmed();
    if (s.isEmpty())
        return QStringLiteral("1");
    for (qsizetype i = s.size() - 1; i >= 0; --i) {
        const QChar was = s.at(i);
        const JobPlaceStep step = stepJobPlace(was);
        s[i] = step.next;
        if (!step.carry)
            return s;
        if (i == 0)
            return leadingJobPlace(was) + s;
    }
    return s;
}

QString jobCode(const QString& cliCode, const QString& number)
{
    return cliCode.trimmed() + QLatin1Char('-') + number;
}

QString jobLink(const QString& jobNo, int coyCode)
{
    return jobNo + QLatin1Char('-') + QString::number(coyCode) + QStringLiteral("-0");
}

QString jobLinkCode(int coyCode)
{
    return QString::number(coyCode) + QStringLiteral("-0");
}

QString jobInvClient(const QString& jobNo, const QString& openedFor)
{
    return jobNo + QLatin1Char('-') + openedFor;
}

int GetModulo10(const QString& digits)
{
    if (digits.isEmpty())
        return -1;
    int sum = 0;
    bool odd = true;   // the last digit is in place 1
    for (qsizetype i = digits.size() - 1; i >= 0; --i, odd = !odd) {
        const char16_t u = digits.at(i).unicode();
        if (u < u'0' || u > u'9')
            return -1;
        sum += (u - u'0') * (odd ? 3 : 1);
    }
    return (10 - sum % 10) % 10;
}

QString jobBarCodeOf(int32_t n)
{
    // The product wraps round in 32 bits; its negation is taken in 64, so
    // the one product that is -2^31 gives 2^31 and not itself.
    const auto wrapped = int32_t(uint32_t(n) * 1000u);
    const int64_t v = wrapped < 0 ? -int64_t(wrapped) : int64_t(wrapped);
    QString code = QString::number(v);
    if (code.size() < 12)
        code += QString(12 - code.size(), QLatin1Char('0'));
    return code + QString::number(GetModulo10(code));
}

QString drawJobBarCode(std::mt19937& random)
{
    std::uniform_int_distribution<int32_t> draw(kBarCodeDrawLow, kBarCodeDrawHigh - 1);
    return jobBarCodeOf(draw(random));
}

QString jobContactName(const QString& firstName, const QString& lastName)
{
    return firstName + QLatin1Char(' ') + lastName;
}

ShownJobContact shownJobContact(const std::optional<JobContactLinkRow>& link,
                                const std::vector<ContactOfJob>& contacts)
{
    ShownJobContact shown;
    if (!link)
        return shown;
    const QString code = link->conCode.trimmed();
    for (const ContactOfJob& c : contacts) {
        if (c.contCode.trimmed() == code && !code.isEmpty()) {
            shown.name = jobContactName(c.firstName, c.lastName);
            shown.contCode = code;
            return shown;
        }
    }
    shown.dropLink = true;
    return shown;
}

} // namespace brindle::customers::jobs
