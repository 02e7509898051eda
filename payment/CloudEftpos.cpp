/*
 * Starts from the built-in defaults and lets each non-empty ini value replace its own field.
 */
#include "payment/CloudEftpos.h"

#include "platform/IniFile.h"
#include "platform/Paths.h"

namespace brindle::payment {

CloudEftposConfig CloudEftposConfig::read(const platform::Paths& paths)
{
    const platform::IniFile ini(paths.programFile(QStringLiteral("brindle.ini")));
    const QString section = QStringLiteral("SmartConnect");
    CloudEftposConfig c;
    const QString base = ini.readString(section, QStringLiteral("BaseAddress"));
    // Only a configured address gets the closing slash added here, so the built-in default must
    // already end in one.
    if (!base.isEmpty())
        c.baseAddress = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    const QString id = ini.readString(section, QStringLiteral("RegisterId"));
    if (!id.isEmpty())
        c.registerId = id;
    const QString ca = ini.readString(section, QStringLiteral("CAFile"));
    if (!ca.isEmpty())
        c.caFile = paths.mapWindowsPath(ca);
    return c;
}

} // namespace brindle::payment
