#include "payment/HeldRequest.h"

#include "data/DataError.h"
#include "data/PlanJournal.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

namespace brindle::payment {

namespace {

const QByteArray kHeldMark = QByteArrayLiteral("BRCARDRQ");

QString heldDollars(qint64 cents)
{
    return QString::number(double(cents) / 100.0, 'f', 2);
}

QString heldDocket(double slipNo)
{
    return QString::number(slipNo, 'f', 0);
}

const char* kindName(HeldRequest::Kind k)
{
    switch (k) {
    case HeldRequest::Kind::Refund: return "refund";
    case HeldRequest::Kind::Reversal: return "reversal";
    case HeldRequest::Kind::Purchase: break;
    }
    return "purchase";
}

const char* resultName(HeldRequest::Result r)
{
    switch (r) {
    case HeldRequest::Result::Approved: return "approved";
    case HeldRequest::Result::Declined: return "declined";
    case HeldRequest::Result::None: break;
    }
    return "";
}

} // namespace

QString HeldRequest::describe() const
{
    const QString what = kind == Kind::Reversal ? QStringLiteral("the reversal of $%1 for docket %2")
                         : kind == Kind::Refund ? QStringLiteral("the refund of $%1 for docket %2")
                                                : QStringLiteral("the purchase of $%1 for docket %2");
    return what.arg(heldDollars(chargedCents()), heldDocket(slipNo));
}

HeldRequestFile::HeldRequestFile(const QString& folder, const char* fileName)
    : path_(folder.isEmpty() ? QString() : QDir(folder).filePath(QString::fromLatin1(fileName)))
{
}

std::optional<HeldRequest> HeldRequestFile::read(QString* error) const
{
    if (path_.isEmpty())
        return std::nullopt;
    std::optional<QByteArray> bytes;
    try {
        bytes = data::readJournalFile(path_, {kHeldMark});
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromStdString(e.what());
        return std::nullopt;
    }
    if (!bytes)
        return std::nullopt;
    const QJsonObject o = QJsonDocument::fromJson(*bytes).object();
    HeldRequest r;
    const QString kind = o.value("kind").toString();
    r.kind = kind == QLatin1String("refund")     ? HeldRequest::Kind::Refund
             : kind == QLatin1String("reversal") ? HeldRequest::Kind::Reversal
                                                 : HeldRequest::Kind::Purchase;
    r.slipNo = o.value("slipNo").toDouble();
    r.cardCents = o.value("cardCents").toInteger();
    r.cashOutCents = o.value("cashOutCents").toInteger();
    r.requestId = o.value("requestId").toInt();
    const QString result = o.value("result").toString();
    r.result = result == QLatin1String("approved")   ? HeldRequest::Result::Approved
               : result == QLatin1String("declined") ? HeldRequest::Result::Declined
                                                     : HeldRequest::Result::None;
    return r;
}

bool HeldRequestFile::write(const HeldRequest& r, QString* error) const
{
    if (path_.isEmpty()) {
        if (error)
            *error = QStringLiteral("no program folder");
        return false;
    }
    QJsonObject o;
    o.insert("kind", QString::fromLatin1(kindName(r.kind)));
    o.insert("slipNo", r.slipNo);
    o.insert("cardCents", r.cardCents);
    o.insert("cashOutCents", r.cashOutCents);
    o.insert("requestId", r.requestId);
    o.insert("result", QString::fromLatin1(resultName(r.result)));
    try {
        data::writeJournalFile(path_, kHeldMark, QJsonDocument(o).toJson(QJsonDocument::Compact));
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromStdString(e.what());
        return false;
    }
    return true;
}

void HeldRequestFile::noteResult(HeldRequest::Result result) const
{
    std::optional<HeldRequest> r = read();
    if (!r || r->result == result)
        return;
    r->result = result;
    write(*r);
}

void HeldRequestFile::remove() const
{
    if (path_.isEmpty())
        return;
    data::removeJournalFile(path_, true);
}

namespace HeldText {

QString waitingOn(const HeldRequest& r)
{
    return QStringLiteral("Waiting on docket %1's request.").arg(heldDocket(r.slipNo));
}

QString releaseQuestion(const HeldRequest& r)
{
    return QStringLiteral("The terminal has given no result for %1.\n"
                          "Check the terminal: send this payment only if it shows that request was not approved.\n"
                          "Send this payment?")
        .arg(r.describe());
}

QString approvedLate(const HeldRequest& r)
{
    return QStringLiteral("Docket %1's card payment of $%2 was approved after its tender closed: "
                          "it is reversed.")
        .arg(heldDocket(r.slipNo), heldDollars(r.chargedCents()));
}

QString reversed(const HeldRequest& r)
{
    return QStringLiteral("Docket %1's card payment of $%2 was reversed.")
        .arg(heldDocket(r.slipNo), heldDollars(r.chargedCents()));
}

QString reversalRefused(const HeldRequest& r)
{
    return QStringLiteral("The reversal was not approved: docket %1's card payment of $%2 stays charged. "
                          "Refund it to the customer.")
        .arg(heldDocket(r.slipNo), heldDollars(r.chargedCents()));
}

QString cannotReverse(const HeldRequest& r)
{
    return QStringLiteral("Docket %1's card payment of $%2 could not be reversed: it stays charged. "
                          "Refund it to the customer.")
        .arg(heldDocket(r.slipNo), heldDollars(r.chargedCents()));
}

QString keptCharged(const HeldRequest& r)
{
    return QStringLiteral("Docket %1's card payment of $%2 was approved after its tender closed. "
                          "The terminal has no reversal: it stays charged. Refund it to the customer.")
        .arg(heldDocket(r.slipNo), heldDollars(r.chargedCents()));
}

} // namespace HeldText

} // namespace brindle::payment
