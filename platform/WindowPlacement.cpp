#include "platform/WindowPlacement.h"

#include "platform/IniFile.h"
#include "platform/Paths.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace brindle::platform {

namespace {

const QString kLeft = QStringLiteral("Left");
const QString kTop = QStringLiteral("Top");
const QString kWidth = QStringLiteral("Width");
const QString kHeight = QStringLiteral("Height");
const QString kState = QStringLiteral("State");

constexpr int kVisibleSquare = 32;

int readSize(const IniFile& ini, const QString& section, const QString& key, int current)
{
    const int v = ini.readInteger(section, key, current);
    return v >= 1 ? v : current;
}

class Keeper : public QObject {
public:
    Keeper(QWidget& window, QString section)
        : QObject(&window), section_(std::move(section))
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->spontaneous())  // minimised or restored by the window system
            return false;
        auto* w = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show)
            WindowPlacement().restore(*w, section_);
        else if (event->type() == QEvent::Hide)
            WindowPlacement().save(*w, section_);
        return false;
    }

private:
    QString section_;
};

} // namespace

WindowPlacement::WindowPlacement()
    : path_(paths().programFile(QStringLiteral("YWQCash.ini")))
{
}

WindowPlacement::WindowPlacement(QString iniPath)
    : path_(std::move(iniPath))
{
}

bool WindowPlacement::defaultsToTopLeft(const QString& section)
{
    static const QStringList names = {
        QStringLiteral("ListMatCodesForm"), QStringLiteral("ListDisCodesForm"),
        QStringLiteral("SuppRptDiaForm"),   QStringLiteral("RequisitionsDiaForm"),
        QStringLiteral("POSStockListForm"), QStringLiteral("POSListCodesForm"),
    };
    return names.contains(section, Qt::CaseInsensitive);
}

bool WindowPlacement::keepsState(const QString& section)
{
    return section.compare(QLatin1String("JXSetupForm"), Qt::CaseInsensitive) == 0;
}

void WindowPlacement::restore(QWidget& w, const QString& section) const
{
    const IniFile ini(path_);
    const bool topLeft = defaultsToTopLeft(section);
    w.move(ini.readInteger(section, kLeft, topLeft ? 0 : w.x()), w.y());
    w.move(w.x(), ini.readInteger(section, kTop, topLeft ? 0 : w.y()));
    w.resize(readSize(ini, section, kWidth, w.width()), w.height());
    w.resize(w.width(), readSize(ini, section, kHeight, w.height()));

    const QRect placed = onScreen(QRect(w.pos(), w.size()));
    if (placed != QRect(w.pos(), w.size())) {
        w.move(placed.topLeft());
        w.resize(placed.size());
    }

    if (keepsState(section)) {
        const Qt::WindowStates current = w.windowState();
        const int fallback = current & Qt::WindowMaximized ? 2 : current & Qt::WindowMinimized ? 1 : 0;
        Qt::WindowStates state = current & ~(Qt::WindowMaximized | Qt::WindowMinimized);
        switch (ini.readInteger(section, kState, fallback)) {
        case 1:
            state |= Qt::WindowMinimized;
            break;
        case 2:
            state |= Qt::WindowMaximized;
            break;
        case 0:
            break;
        default:
            state = current;  // not a window state: leave it
            break;
        }
        w.setWindowState(state);
    }
}

bool WindowPlacement::restoreOrCreate(QWidget& w, const QString& section)
{
    if (!QFileInfo::exists(path_)) {
        QDir().mkpath(QFileInfo(path_).absolutePath());
        QFile f(path_);
        (void)f.open(QIODevice::WriteOnly);  // created empty; a failure only loses placements
        return false;
    }
    restore(w, section);
    return true;
}

bool WindowPlacement::save(const QWidget& w, const QString& section)
{
    IniFile ini(path_);
    bool ok = ini.writeInteger(section, kLeft, w.x());
    ok = ini.writeInteger(section, kTop, w.y()) && ok;
    ok = ini.writeInteger(section, kWidth, w.width()) && ok;
    ok = ini.writeInteger(section, kHeight, w.height()) && ok;
    if (keepsState(section)) {
        const Qt::WindowStates s = w.windowState();
        ok = ini.writeInteger(section, kState, s & Qt::WindowMinimized ? 1 : s & Qt::WindowMaximized ? 2 : 0) && ok;
    }
    return ok;
}

QString WindowPlacement::readText(const QString& section, const QString& key, const QString& defaultValue) const
{
    return IniFile(path_).readString(section, key, defaultValue);
}

bool WindowPlacement::writeText(const QString& section, const QString& key, const QString& value)
{
    return IniFile(path_).writeString(section, key, value);
}

void WindowPlacement::keep(QWidget& window, const QString& section)
{
    window.installEventFilter(new Keeper(window, section));
}

QRect WindowPlacement::onScreen(const QRect& frame)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    const int needW = std::min(kVisibleSquare, frame.width());
    const int needH = std::min(kVisibleSquare, frame.height());
    for (const QScreen* s : screens) {
        const QRect seen = s->availableGeometry().intersected(frame);
        if (seen.width() >= needW && seen.height() >= needH && !seen.isEmpty())
            return frame;
    }
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return frame;
    const QRect area = primary->availableGeometry();
    QRect r(frame.topLeft(), frame.size().boundedTo(area.size()));
    r.moveLeft(std::clamp(r.left(), area.left(), area.right() - r.width() + 1));
    r.moveTop(std::clamp(r.top(), area.top(), area.bottom() - r.height() + 1));
    return r;
}

} // namespace brindle::platform
