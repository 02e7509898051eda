// The brindle-data command: create, check and reindex, run as a program.
#include "data/Table.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

using namespace brindle::data;

namespace {

struct Result {
    int code = -1;
    QString out;
};

Result tool(const QStringList& args)
{
    QProcess p;
    p.start(BRINDLE_DATA_TOOL, args);
    Result r;
    if (!p.waitForFinished(60000))
        return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
    return r;
}

} // namespace

TEST(DataTool, CreatesChecksAndRefusesToOverwrite)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/shop/data";
    Result r = tool({"create", path});
    ASSERT_EQ(r.code, 0) << r.out.toStdString();
    EXPECT_TRUE(tableExists(path, "JXCntrl"));

    r = tool({"check", path});
    EXPECT_EQ(r.code, 0) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("matches the catalogue"));

    r = tool({"create", path});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.contains("already exists")) << r.out.toStdString();

    r = tool({"create", "--if-missing", path});
    EXPECT_EQ(r.code, 0) << r.out.toStdString();

    ASSERT_TRUE(QDir(path).remove("Materials.DBF"));
    r = tool({"check", path});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.contains("Materials.DBF: table is missing")) << r.out.toStdString();

    r = tool({"reindex", path});
    EXPECT_EQ(r.code, 0) << r.out.toStdString();
}

TEST(DataTool, LeavesOutTablesAndWritesOldStructures)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/data";
    Result r = tool({"create", "--leave-out", "HospBtn.dbf", "--leave-out", "WZBuckPr",
                     "--old-structure", "Seclog.DBF", "--no-company", path});
    ASSERT_EQ(r.code, 0) << r.out.toStdString();
    EXPECT_FALSE(tableExists(path, "HospBtn"));
    EXPECT_FALSE(tableExists(path, "WZBuckPr"));
    Table seclog;
    seclog.open(path, "Seclog", OpenMode::Shared);
    EXPECT_FALSE(seclog.hasField("PURPOSE"));
    Table cntrl;
    cntrl.open(path, "JXCntrl", OpenMode::Shared);
    EXPECT_EQ(cntrl.recordCount(), 0u);

    r = tool({"check", path});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.contains("Seclog.DBF: column PURPOSE is missing")) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains("HospBtn"));
}

TEST(DataTool, UsesTheConfiguredDataFolderWhenNoneIsGiven)
{
    QTemporaryDir dir;
    const QString program = dir.path() + "/program";
    ASSERT_TRUE(QDir().mkpath(program));
    QFile ini(program + "/brindle.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[YWQ]\r\nPath=../shared/data\r\n");
    ini.close();

    Result r = tool({"create", "--if-missing", "--", "--program-dir", program});
    ASSERT_EQ(r.code, 0) << r.out.toStdString();
    EXPECT_TRUE(tableExists(dir.path() + "/shared/data", "WZGlobal"));
    // A second run finds it and leaves it alone.
    r = tool({"create", "--if-missing", "--", "--program-dir", program});
    EXPECT_EQ(r.code, 0) << r.out.toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
}

TEST(DataTool, WrongUsageExitsWithTwo)
{
    for (const QStringList& args : {QStringList{}, QStringList{"frobnicate"},
                                    QStringList{"create", "--leave-out"},
                                    QStringList{"check", "a", "b"},
                                    QStringList{"reindex", "--old-structure", "x"}}) {
        const Result r = tool(args);
        EXPECT_EQ(r.code, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.out.contains("usage:"));
    }
}
