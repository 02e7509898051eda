/*
 * Describes serial checkout scales as table rows, loads their settings, parses what they send and
 * applies the rules of the set-up dialog. Incoming bytes collect in a caller's buffer,
 * takeScaleLine cuts one line out of it, and readScaleReply turns such a line into a weight and a
 * kind using the model's divisor. ScaleSetup stores the choice in the data folder's file, which
 * readScaleSettings consults only when the lane has no file of its own. The dialog's model number
 * is a position in the model table, so table order and stored choice are tied together.
 */
#include "pos/Scales.h"

#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"

#include <QFileInfo>

namespace brindle::pos {

namespace {

const QString kScaleSection = QStringLiteral("ScaleSet");
const QString kScanSection = QStringLiteral("ScanCom");

const QByteArray kWeighRequest = QByteArrayLiteral("W\r");

bool isReplyEnd(char c)
{
    return c == '\r' || c == '\n' || c == 0x03 || c == 0x04;
}

} // namespace

const std::vector<ScaleModel>& scaleModels()
{
    // Built once and never changed, so pointers handed out by scaleModel stay valid. Rows with a
    // list entry must come first and MAG must stay at index 4, because accept indexes this table
    // with the list position and kMagellan is that number.
    static const std::vector<ScaleModel> models = {
        {QStringLiteral("CAS"), QStringLiteral("CAS PD-II and SW-1C check out scale"), {9600, 7, 'E', 1},
         kWeighRequest, false, 1000},
        {QStringLiteral("OHAUS"), QStringLiteral("Ohaus Aviator 7000 - NCI Protocol"), {9600, 8, 'N', 1},
         kWeighRequest, false, 1000},
        {QStringLiteral("WEDDER"), QStringLiteral("Wedderburn DS-866 NCI- ECR Protocol"), {9600, 8, 'N', 1},
         kWeighRequest, false, 1000},
        {QStringLiteral("AP1"), QStringLiteral("CAS AP-1 price computing"), {9600, 8, 'N', 1},
         QByteArray(1, kEnq), true, 1000},
        {QStringLiteral("MAG"), QStringLiteral("Magellan 8300, 8400 scanner scale"), {9600, 7, 'E', 1},
         kWeighRequest, false, 1000},
        {QStringLiteral("WEDDER1"), QString(), {9600, 8, 'N', 1}, kWeighRequest, false, 100},
    };
    return models;
}

// The match is exact and case-sensitive; an unknown or empty code gives nullptr, which callers
// must check.
const ScaleModel* scaleModel(const QString& code)
{
    for (const ScaleModel& m : scaleModels())
        if (m.code == code)
            return &m;
    return nullptr;
}

QStringList scaleListEntries()
{
    QStringList entries;
    for (const ScaleModel& m : scaleModels())
        if (!m.listEntry.isEmpty())
            entries << m.listEntry;
    return entries;
}

platform::SerialFraming scannerFraming()
{
    return {0, 8, 'N', 1};
}

bool ScaleSettings::serialScale() const
{
    return laneFile ? !scale.isEmpty() : activexLoc.isEmpty();
}

std::optional<ScaleSettings> readScaleSettings(const platform::Paths& paths)
{
    QString file = paths.programFile(kLaneScaleFile);
    const bool lane = QFileInfo(file).isFile();
    if (!lane) {
        file = paths.dataFile(kScalesFile);
        if (!QFileInfo(file).isFile())
            return std::nullopt;
    }
    const platform::IniFile ini(file);
    ScaleSettings s;
    s.laneFile = lane;
    s.scale = ini.readString(kScaleSection, QStringLiteral("Scale"));
    s.name = ini.readString(kScaleSection, QStringLiteral("Name"));
    s.activexLoc = ini.readString(kScaleSection, QStringLiteral("ActivexLoc"));
    // For other models scanCom stays empty even if the file holds a scanner port.
    if (s.scale == QLatin1String("MAG"))
        s.scanCom = ini.readString(kScanSection, QStringLiteral("Comport"));
    return s;
}

QString GetNumericValue(const QByteArray& reply)
{
    QString digits;
    for (const char c : reply)
        if (c >= '0' && c <= '9')
            digits += QLatin1Char(c);
    return digits;
}

ScaleReading readScaleReply(const QByteArray& reply, const ScaleModel& model)
{
    ScaleReading r;
    const QString digits = GetNumericValue(reply);
    if (digits.isEmpty())
        return r;
    // The first collected digit is also the first digit in the reply, so this finds where the
    // number starts; the check above ensures there is one.
    const qsizetype first = reply.indexOf(digits.at(0).toLatin1());
    // The number the scale shows: its first run of digits with a point
    // inside it, or all its digits read as thousandths (hundredths).
    qsizetype end = first;
    while (end < reply.size() && ((reply[end] >= '0' && reply[end] <= '9') || reply[end] == '.'))
        ++end;
    const QByteArray shown = reply.mid(first, end - first);
    // With divisor 1000, " 1.250kg" yields "1.250" and is taken as 1.25, while "1250." ends in its
    // point and becomes 1250 / 1000 = 1.25.
    if (shown.contains('.') && !shown.endsWith('.'))
        r.weight = shown.toDouble();
    else
        r.weight = digits.toDouble() / model.divisor;
    // Zero is tested before the sign, so "-0.000" is reported as Zero, not Negative. The later
    // refusals keep the unsigned weight in the result, so callers must look at kind before using
    // it.
    if (r.weight == 0) {
        r.kind = ReadingKind::Zero;
        return r;
    }
    if (reply.left(first).contains('-')) {
        r.kind = ReadingKind::Negative;
        return r;
    }
    if (reply.trimmed().startsWith("US")) {
        r.kind = ReadingKind::Unsteady;
        return r;
    }
    r.kind = ReadingKind::Weight;
    return r;
}

std::optional<QByteArray> takeScaleLine(QByteArray& buffer)
{
    qsizetype start = 0;
    // This also drops the line feed left over when a CR LF pair was cut at the CR. The cast keeps
    // bytes from 0x80 up from counting as negative where char is signed.
    while (start < buffer.size() && uchar(buffer[start]) < 0x20)
        ++start;
    for (qsizetype i = start; i < buffer.size(); ++i) {
        if (isReplyEnd(buffer[i])) {
            QByteArray line = buffer.mid(start, i - start);
            // The end character goes too: "\n1.25\rW" returns "1.25" and leaves "W" for the next
            // call.
            buffer.remove(0, i + 1);
            return line;
        }
    }
    return std::nullopt;
}

ScaleSetup::ScaleSetup(QString dataFolder, QStringList ports)
    : ports(std::move(ports)), dataFolder_(std::move(dataFolder))
{
    // The parameter hides the member and has already been moved from, so the list must be read
    // through this.
    scalePort = this->ports.isEmpty() ? -1 : 0;
    scannerPort = this->ports.value(0);
}

void ScaleSetup::FormActivate()
{
    bOk = false;
    model = 0;
    scalePort = ports.isEmpty() ? -1 : 0;
    const QString file = platform::Paths::findFile(dataFolder_, kScalesFile);
    if (!QFileInfo(file).isFile())
        return;
    const platform::IniFile ini(file);
    const QString code = ini.readString(kScaleSection, QStringLiteral("Scale"));
    if (code.isEmpty())
        return;
    // Only the models of the list can be shown; any other selects none.
    const ScaleModel* m = scaleModel(code);
    // MAG gives 4; WEDDER1 is a known model without a list entry and gives -1, as does an unknown
    // code.
    model = m && !m->listEntry.isEmpty() ? int(scaleListEntries().indexOf(m->listEntry)) : -1;
    if (model == kMagellan)
        scannerPort = ini.readString(kScanSection, QStringLiteral("Comport"));
    // The stored scale port is shown back when the list has it, so that a
    // set-up confirmed for another reason leaves the scale on its port.
    const QString stored = ini.readString(kScaleSection, QStringLiteral("Name")).trimmed();
    // The first matching port wins; without a match the default set above stays.
    if (!stored.isEmpty())
        for (int i = 0; i < int(ports.size()); ++i)
            if (ports[i] == stored || ports[i] == platform::serialDeviceFor(stored)) {
                scalePort = i;
                break;
            }
}

void ScaleSetup::chooseModel(int index)
{
    model = index;
}

bool ScaleSetup::accept()
{
    if (model < 0 || model >= int(scaleListEntries().size())) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(ScaleText::NotCorrect);
        return false;
    }
    platform::IniFile ini(platform::Paths::findFile(dataFolder_, kScalesFile));
    const QString code = scaleModels()[size_t(model)].code;
    // The first failed write skips the rest, but keys already written are not rolled back. A
    // scalePort of -1 stores an empty Name, since value() returns an empty string out of range.
    bool written = ini.writeString(kScaleSection, QStringLiteral("Scale"), code)
                   && ini.writeString(kScaleSection, QStringLiteral("Name"), ports.value(scalePort))
                   && ini.writeString(kScaleSection, QStringLiteral("ActivexLoc"), driver);
    if (written && model == kMagellan)
        written = ini.writeString(kScanSection, QStringLiteral("Comport"), scannerPort);
    if (!written) {
        platform::dialogs().beep();
        platform::dialogs().error(QStringLiteral("The scale settings could not be written to ") + ini.path()
                                  + QLatin1Char('.'));
        return false;
    }
    bOk = true;
    return true;
}

} // namespace brindle::pos
