#include "customers/jobs/ServiceScreen.h"

#include "data/DataError.h"
#include "data/Table.h"
#include "platform/Dialogs.h"

#include <algorithm>

namespace brindle::customers::jobs {

using data::Table;
using platform::dialogs;

namespace {

void putService(Table& t, int coyCode, const QString& code, const QString& description)
{
    t.field(QStringLiteral("COYCODE")).setInteger(coyCode);
    t.field(QStringLiteral("SERVCODE")).setString(code.left(jobwidth::kServiceCode));
    t.field(QStringLiteral("SERVDESCR")).setString(description);
    t.field(QStringLiteral("SERVTYPE")).setString(kPosServiceType);
}

// The row is still the company's "POS" service of that code.
bool isServiceRow(const Table& t, int coyCode, const QString& code)
{
    return t.field(QStringLiteral("COYCODE")).asInteger() == coyCode
        && t.field(QStringLiteral("SERVTYPE")).asString() == kPosServiceType
        && t.field(QStringLiteral("SERVCODE")).asString() == code;
}

} // namespace

ServiceScreen::ServiceScreen(QString dataDir, int coyCode) : dataDir_(std::move(dataDir)), coyCode_(coyCode) {}

void ServiceScreen::open()
{
    reread({});
    mode_ = ServiceMode::Browsing;
    show();
}

void ServiceScreen::reread(const QString& onCode)
{
    try {
        rows_ = posServices(dataDir_, coyCode_);
    } catch (const std::exception& e) {
        rows_.clear();
        dialogs().error(QString::fromUtf8(e.what()));
    }
    current_ = rows_.empty() ? -1 : 0;
    for (size_t i = 0; i < rows_.size(); ++i)
        if (!onCode.isEmpty() && rows_[i].servCode == onCode)
            current_ = int(i);
}

void ServiceScreen::setCurrent(int row)
{
    if (!browsing())
        return;
    current_ = row >= 0 && row < int(rows_.size()) ? row : (rows_.empty() ? -1 : current_);
    show();
}

const JobService* ServiceScreen::selected() const
{
    return current_ >= 0 && current_ < int(rows_.size()) ? &rows_[size_t(current_)] : nullptr;
}

void ServiceScreen::show()
{
    const JobService* s = selected();
    code = s ? s->servCode : QString();
    description = s ? s->servDescr : QString();
}

bool ServiceScreen::hasMenuShown() const
{
    return mode_ != ServiceMode::Adding && selected() && selected()->hasMenu == 1;
}

void ServiceScreen::Add()
{
    if (!browsing())
        return;
    mode_ = ServiceMode::Adding;
    code.clear();
    description.clear();
    saveEnabled_ = false;
}

void ServiceScreen::Edit()
{
    if (!browsing() || !selected())
        return;
    mode_ = ServiceMode::Editing;
    show();
    saveEnabled_ = true;
}

void ServiceScreen::Cancel()
{
    mode_ = ServiceMode::Browsing;
    saveEnabled_ = false;
    show();
}

bool ServiceScreen::codeLeft()
{
    if (code.trimmed().isEmpty()) {
        saveEnabled_ = false;
        return true;
    }
    if (mode_ != ServiceMode::Adding)
        return true;
    for (const JobService& s : rows_) {
        if (s.servCode == code.left(jobwidth::kServiceCode)) {
            dialogs().beep();
            dialogs().showMessage(ServiceText::Duplicated);
            saveEnabled_ = false;
            return false;
        }
    }
    saveEnabled_ = true;
    return true;
}

bool ServiceScreen::Save()
{
    if (browsing() || !saveEnabled_)
        return false;
    const QString servCode = code.left(jobwidth::kServiceCode);
    if (servCode.trimmed().isEmpty()) {
        dialogs().beep();
        dialogs().showMessage(ServiceText::NoCode);
        return false;
    }
    if (description.trimmed().isEmpty()) {
        dialogs().beep();
        dialogs().showMessage(ServiceText::NoDescription);
        return false;
    }
    Table t;
    try {
        t.open(dataDir_, kServiceTable);
        if (mode_ == ServiceMode::Adding) {
            t.append();
            putService(t, coyCode_, servCode, description);
            t.field(QStringLiteral("HASMENU")).setInteger(0);
            if (t.postIfAbsent({QStringLiteral("COYCODE"), QStringLiteral("SERVCODE"), QStringLiteral("SERVTYPE")})
                == data::KeyedAppend::Found) {
                // Another lane added the code since the box was left.
                dialogs().beep();
                dialogs().showMessage(ServiceText::Duplicated);
                saveEnabled_ = false;
                return false;
            }
        } else {
            const JobService* s = selected();
            if (!s)
                throw data::DataError("The service is no longer there.");
            t.goTo(s->recNo);
            t.edit();
            if (!isServiceRow(t, coyCode_, s->servCode)) {
                t.cancel();
                throw data::DataError("The service " + s->servCode.toStdString() + " was changed on another lane.");
            }
            putService(t, coyCode_, s->servCode, description);
            t.post();
        }
    } catch (const std::exception&) {
        t.cancel();
        dialogs().beep();
        dialogs().showMessage(ServiceText::NotSaved);
        return false;
    }
    mode_ = ServiceMode::Browsing;
    saveEnabled_ = false;
    reread(servCode);
    show();
    return true;
}

bool ServiceScreen::Delete()
{
    if (!browsing())
        return false;
    const JobService* s = selected();
    if (!s)
        return false;
    if (s->hasMenu == 1) {
        dialogs().beep();
        dialogs().showMessage(ServiceText::HasMenu);
        return false;
    }
    if (dialogs().ask(QStringLiteral("Confirm deletion of service ") + s->servCode, platform::MessageButtons::YesNo)
        != platform::Answer::Yes)
        return false;
    const QString gone = s->servCode;
    try {
        Table t;
        t.open(dataDir_, kServiceTable);
        t.goTo(s->recNo);
        if (!t.isDeleted() && isServiceRow(t, coyCode_, gone))
            t.deleteRecord();
    } catch (const std::exception&) {
        dialogs().beep();
        dialogs().showMessage(ServiceText::NotDeleted);
        return false;
    }
    const int at = current_;
    reread({});
    if (!rows_.empty())
        current_ = std::min(at, int(rows_.size()) - 1);
    show();
    return true;
}

} // namespace brindle::customers::jobs
