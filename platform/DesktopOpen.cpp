#include "platform/DesktopOpen.h"

#include <QDesktopServices>
#include <QUrl>

namespace brindle::platform {

namespace {

DesktopOpener& replacement()
{
    static DesktopOpener opener;
    return opener;
}

} // namespace

bool openWithDesktop(const QString& path)
{
    if (const DesktopOpener& opener = replacement())
        return opener(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void setDesktopOpener(DesktopOpener opener)
{
    replacement() = std::move(opener);
}

} // namespace brindle::platform
