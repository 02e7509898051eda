// brindle-report-sample OUTDIR
// Writes the sample reports as PDF and PNG files into OUTDIR, to look at.
#include "SampleReports.h"

#include "report/ReportLayout.h"
#include "report/ReportRender.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "Cannot create %s\n", qPrintable(out));
        return 1;
    }
    using namespace brindle::report;
    struct Sample {
        const char* name;
        Report (*make)();
    };
    const Sample samples[] = {{"sales-listing", samples::salesListing}, {"receipt-80mm", samples::receipt80}};
    int failures = 0;
    for (const Sample& s : samples) {
        Report report = s.make();
        const PageList pages = layoutReport(report);
        const QString base = out + u'/' + QString::fromLatin1(s.name);
        QString error;
        if (!writePdf(pages, base + ".pdf", &error)) {
            std::fprintf(stderr, "%s.pdf: %s\n", s.name, qPrintable(error));
            ++failures;
        }
        const QStringList pngs = writePngs(pages, base + ".png", 150, &error);
        if (pngs.size() != pages.pageCount()) {
            std::fprintf(stderr, "%s.png: %s\n", s.name, qPrintable(error));
            ++failures;
        }
        std::printf("%s: %d page(s), %s.pdf, %s\n", s.name, pages.pageCount(), qPrintable(base),
                    qPrintable(pngs.join(", ")));
    }
    return failures == 0 ? 0 : 1;
}
