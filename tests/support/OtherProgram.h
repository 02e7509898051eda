#pragma once
// Another xBase program writing a table of the data folder, as a process of
// its own: python3-dbf, which writes a row's bytes with no lock and moves no
// change mark of ours.
//
//   ASSERT_EQ(writeItemElsewhere(folder, 1, "CHEESE", 9.5, "Aged cheddar"), "written");
#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace brindle::testing {

// Sets MATPRICE and MATDESC of company coy's Materials row of code
// (compared trimmed); "written", or what went wrong.
inline QString writeItemElsewhere(const QString& folder, int coy, const QString& code, double price,
                                  const QString& description)
{
    const char* script = R"(
import sys, dbf
t = dbf.Table(sys.argv[1])
t.open(dbf.READ_WRITE)
found = 0
for r in t:
    if r.matcode.strip() == sys.argv[3] and int(r.coycode) == int(sys.argv[2]):
        with r:
            r.matprice = float(sys.argv[4])
            r.matdesc = sys.argv[5]
        found += 1
t.close()
print('written' if found == 1 else 'found %d rows' % found)
)";
    QString table;
    for (const QString& f : QDir(folder).entryList(QDir::Files))
        if (f.compare("Materials.dbf", Qt::CaseInsensitive) == 0)
            table = QDir(folder).filePath(f);
    QProcess p;
    p.start("/usr/bin/python3", {"-c", script, table, QString::number(coy), code, QString::number(price, 'f', 2), description});
    if (!p.waitForFinished(30000))
        return "python did not finish";
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed() + QString::fromUtf8(p.readAllStandardError());
}

} // namespace brindle::testing
