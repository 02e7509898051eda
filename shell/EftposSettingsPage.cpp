#include "shell/EftposSettingsPage.h"

#include "payment/CloudEftpos.h"

#include <QDir>
#include <QFileInfo>

namespace brindle::shell {

const std::array<EftposListEntry, 9>& eftposProviderList()
{
    static const std::array<EftposListEntry, 9> list = {{
        {QStringLiteral("DPS Payment Express"), QStringLiteral("Payment Express")},
        {QStringLiteral("NZEFTPOS - EFI interface"), QStringLiteral("NZEFTPOS")},
        {QStringLiteral("Placeholder for WiFi interface"), QString()},
        {QStringLiteral("SmartPay - SmartConnect"), QStringLiteral("SmartConnect")},
        {QStringLiteral("Skyzer - Nitro"), QStringLiteral("NITRO")},
        {QStringLiteral("Skyzer - Two way - i5100"), QStringLiteral("TWOWAY")},
        {QStringLiteral("Skyzer - Two way - iCT220, 250, iWL252l"), QStringLiteral("TWOWAY1")},
        {QStringLiteral("Verifone - VxLink - serial connection"), QStringLiteral("VXLink")},
        {QStringLiteral("Wolfstrike - Two-way interface"), QStringLiteral("Wolfstrike")},
    }};
    return list;
}

bool isSerialProvider(int position) { return position >= kListTwoWay && position <= kListWolfstrike; }

EftposEnvironment eftposEnvironment(const platform::Paths& paths)
{
    EftposEnvironment env;
    env.baseAddress = payment::CloudEftposConfig::read(paths).baseAddress;
    env.eftposFolderExists = QFileInfo(paths.mapWindowsPath(QStringLiteral("C:\\EFTPOS"))).isDir();
    return env;
}

namespace {

// The id and location captions and boxes, all shown or all hidden.
void showIdAndLocation(EftposPage& page, bool shown)
{
    page.idCaptionShown = shown;
    page.idBoxShown = shown;
    page.locCaptionShown = shown;
    page.locBoxShown = shown;
}

void showFind(EftposPage& page, int position)
{
    page.findShown = true;
    page.findCaption = isSerialProvider(position) ? QStringLiteral("Select serial port") : QStringLiteral("Find");
}

} // namespace

void setEftposOn(EftposPage& page, bool on)
{
    page.eftposOn = on;
    page.listShown = on;
    page.optionCaptionShown = on;
    showIdAndLocation(page, on);
    page.findShown = on;
    page.pairShown = false;
    if (on) {
        page.position = kListDps;
        page.listText = eftposProviderList()[kListDps].caption;
        page.findCaption = QStringLiteral("Find");
        // The boxes shown carry the captions of the provider selected, so
        // none shows without saying what it is for.
        page.idCaption = QStringLiteral("Merchant Id:");
        page.locCaption = QStringLiteral("Location of DPS XML configuration file.");
    }
}

void chooseProvider(EftposPage& page, int position, const EftposEnvironment& env)
{
    if (position < kListDps || position > kListWolfstrike)
        return;
    page.position = position;
    page.listText = eftposProviderList()[size_t(position)].caption;
    showIdAndLocation(page, true);
    page.findShown = false;
    page.pairShown = false;
    switch (position) {
    case kListDps:
        page.idCaption = QStringLiteral("Merchant Id:");
        page.merchId.clear();
        page.locCaption = QStringLiteral("Location of DPS XML configuration file.");
        showFind(page, position);
        break;
    case kListNzEftpos:
        page.idCaption = QStringLiteral("Your merchant id :");
        page.locCaption =
            QStringLiteral("Select the folder the transaction files are kept in (C:\\ProgramData\\EFTPOS\\?).");
        page.ocxLoc = env.eftposFolderExists ? QStringLiteral("C:\\EFTPOS\\") : QStringLiteral("C:\\ProgramData\\EFTPOS\\");
        break;
    case kListPlaceholder:
        page.idCaption = QStringLiteral("Your merchant id :");
        page.locCaption = QStringLiteral("Location of EFTPOS driver/configuration file.");
        showFind(page, position);
        break;
    case kListSmartConnect:
        page.idCaption = QStringLiteral("Pairing code");
        page.merchId.clear();
        page.locCaptionShown = false;
        page.locBoxShown = false;
        page.ocxLoc = env.baseAddress;
        page.pairShown = true;
        break;
    case kListNitro:
        page.idCaption = QStringLiteral("Port address:");
        page.merchId = QStringLiteral("2011");
        page.locCaption = QStringLiteral("Location of EFTPOS driver/configuration file.");
        showFind(page, position);
        break;
    default:   // the serial providers
        page.idCaption.clear();
        page.idBoxShown = false;
        page.merchId.clear();
        page.locCaption = QStringLiteral("Serial port the terminal is connected to :");
        showFind(page, position);
        break;
    }
}

void loadEftposPage(EftposPage& page, const PosSettings& row)
{
    if (row.eftposOn == 0) {
        setEftposOn(page, false);
    } else {
        setEftposOn(page, true);
        page.idCaption = QStringLiteral("Your merchant id.:");
        page.position = kListNone;
        page.listText = row.eftProv;
        const auto& list = eftposProviderList();
        for (size_t i = 0; i < list.size(); ++i)
            if (!list[i].eftProv.isEmpty() && list[i].eftProv == row.eftProv) {
                page.position = int(i);
                page.listText = list[i].caption;
            }
        const bool nzEftpos = page.position == kListNzEftpos;
        const bool smartConnect = page.position == kListSmartConnect;
        page.findShown = !nzEftpos && !smartConnect;
        page.findCaption = QStringLiteral("Find");
        if (smartConnect) {
            page.locCaptionShown = false;
            page.locBoxShown = false;
            page.optionCaptionShown = false;
            page.idCaption = QStringLiteral("Pairing code:");
            page.pairShown = true;
        } else {
            page.optionCaptionShown = true;
            page.locBoxShown = true;
        }
    }
    page.ocxLoc = row.ocxLoc;
    page.merchId = row.merchId;
    page.idCaptionShown = true;
    page.idBoxShown = true;
}

EftposCheck checkEftpos(const EftposPage& page)
{
    if (!page.eftposOn)
        return EftposCheck::Passes;
    if (!page.ocxLoc.isEmpty()) {
        if (page.position == kListDps && page.merchId.isEmpty())
            return EftposCheck::Fails;
        return EftposCheck::Passes;
    }
    if (page.position == kListSmartConnect)
        return page.merchId.isEmpty() ? EftposCheck::AskNoPairingCode : EftposCheck::Passes;
    return EftposCheck::Fails;
}

QString eftposRefusal(const EftposPage& page)
{
    if (checkEftpos(page) != EftposCheck::Fails)
        return {};
    const auto caption = [](const QString& c, const char* fallback) {
        const QString t = c.trimmed();
        return u'"' + (t.isEmpty() ? QString::fromLatin1(fallback) : t) + u'"';
    };
    if (!page.ocxLoc.isEmpty())
        return QStringLiteral("Could not save system settings.  Integrated EFTPOS needs ")
               + caption(page.idCaption, "Merchant Id:") + QStringLiteral(" on the \"EFTPOS integration\" tab.");
    return QStringLiteral("Could not save system settings.  Integrated EFTPOS needs ")
           + caption(page.locCaption, "Location of EFTPOS driver/configuration file.")
           + QStringLiteral(" on the \"EFTPOS integration\" tab.");
}

bool eftposRefusalIsTheId(const EftposPage& page)
{
    return checkEftpos(page) == EftposCheck::Fails && !page.ocxLoc.isEmpty();
}

void writeEftposColumns(const EftposPage& page, const QString& baseAddress, PosSettings& row)
{
    const bool listed = page.position >= kListDps && page.position <= kListWolfstrike;
    const QString prov = listed ? eftposProviderList()[size_t(page.position)].eftProv : QString();
    if (!page.eftposOn || prov.isEmpty()) {
        row.eftposOn = 0;
        row.eftProv.clear();
        if (!page.eftposOn) {
            row.ocxLoc.clear();
            row.merchId.clear();
            return;
        }
    } else {
        row.eftposOn = 1;
        row.eftProv = prov;
    }
    if (page.position == kListSmartConnect) {
        row.ocxLoc = baseAddress;
        row.merchId.clear();
    } else {
        row.ocxLoc = page.ocxLoc;
        row.merchId = page.merchId;
    }
}

QString dpsConfigFileName(const platform::Paths& paths)
{
    if (QFileInfo(paths.mapWindowsPath(QStringLiteral("C:\\Program Files (x86)\\DPS\\Eftpos"))).isDir())
        return QStringLiteral("pxpp_cfg.txt");
    if (QFileInfo(paths.mapWindowsPath(QStringLiteral("C:\\Program Files (x86)\\DPS\\Eftpos_scr"))).isDir())
        return QStringLiteral("pxscrcontroller_cfg.txt");
    return {};
}

QString dpsFilePickerCaption(const platform::Paths& paths)
{
    const QString file = dpsConfigFileName(paths);
    return file.isEmpty() ? QString() : QStringLiteral("You are looking for ") + file;
}

} // namespace brindle::shell
