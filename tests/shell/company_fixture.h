#pragma once
// A data folder and a program folder for the company tests, installed as the
// process-wide folders while the fixture lives, with scripted dialogs.
#include "platform/Paths.h"
#include "support/DataFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <memory>

#include <gtest/gtest.h>

namespace brindle::testing {

class CompanyFolders {
public:
    explicit CompanyFolders(const DataFixture::Options& options = {})
    {
        data.create(options);
        QDir().mkpath(programDir());
        paths_ = std::make_unique<platform::Paths>(programDir(), data.path());
        platform::setPaths(paths_.get());
    }
    ~CompanyFolders() { platform::setPaths(nullptr); }
    CompanyFolders(const CompanyFolders&) = delete;
    CompanyFolders& operator=(const CompanyFolders&) = delete;

    QString programDir() const { return data.root() + QStringLiteral("/program"); }
    QString imagesDir() const { return data.path() + QStringLiteral("/images"); }

    // Writes a small picture file (format by extension) and returns its path.
    QString writePicture(const QString& folder, const QString& name, int width = 8, int height = 6) const
    {
        QDir().mkpath(folder);
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        const QString path = folder + QLatin1Char('/') + name;
        EXPECT_TRUE(image.save(path, QFileInfo(name).suffix().toUpper().toLatin1().constData())) << path.toStdString();
        return path;
    }
    // Companies 1 to 3 ("One", "Two", "Three"): a department uses company 1
    // and an account company 2; nothing uses company 3.
    void addCompaniesInUse()
    {
        data.insertRows("JXCntrl.DBF", {{{"COYCODE", 1}, {"BUSNAME", "One"}},
                                        {{"COYCODE", 2}, {"BUSNAME", "Two"}},
                                        {{"COYCODE", 3}, {"BUSNAME", "Three"}}});
        data.insert("JXCoy.DBF", {{"COYCODE", 1}, {"DEPTCODE", "CAFE"}});
        data.insert("JXAccDet.DBF", {{"COYCODE", "2"}, {"ACCTCODE", "100"}});
    }
    // Writes a file that is not a picture under a picture's name.
    QString writeJunk(const QString& folder, const QString& name) const
    {
        QDir().mkpath(folder);
        const QString path = folder + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture at all");
        return path;
    }

    DataFixture data;

private:
    std::unique_ptr<platform::Paths> paths_;
};

} // namespace brindle::testing
