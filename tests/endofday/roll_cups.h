/*
 * Builds a printer description with three page sizes, A4 and two receipt rolls, and gives it to
 * the BrindleTest queue before each test. The base class sets up its print server first, then the
 * description is composed as text, written to a file and bound to the queue with lpadmin. A test
 * gets all of this by deriving from the fixture.
 */
#pragma once
// The private CUPS of support/PrivateCups.h with a driver that also knows
// the receipt rolls (80 x 297 mm and 57 x 297 mm), so a job keeps the page
// size it asks for and the test can check it on the queue's output.
#include "support/PrivateCups.h"

namespace brindle::testing {

class RollCups : public PrivateCups {
protected:
    void SetUp() override
    {
        PrivateCups::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it has to
        // be asked for here before lpadmin is run.
        if (IsSkipped() || HasFatalFailure())
            return;
        QString sizes, regions, areas, dimensions;
        // Sizes are whole PostScript points, 72 to the inch: 80 mm is 80 / 25.4 * 72 = 226.8, so
        // 227, and 297 mm gives 842.
        const struct {
            const char* key;
            const char* name;
            int w, h;
        } papers[] = {{"A4", "A4", 595, 842}, {"w227h842", "80 x 297 mm", 227, 842}, {"w162h842", "57 x 297 mm", 162, 842}};
        for (const auto& p : papers) {
            const QString box = QStringLiteral("[%1 %2]").arg(p.w).arg(p.h);
            sizes += QStringLiteral("*PageSize %1/%2: \"<</PageSize%3>>setpagedevice\"\n").arg(p.key, p.name, box);
            regions += QStringLiteral("*PageRegion %1/%2: \"<</PageSize%3>>setpagedevice\"\n").arg(p.key, p.name, box);
            areas += QStringLiteral("*ImageableArea %1/%2: \"0 0 %3 %4\"\n").arg(p.key, p.name).arg(p.w).arg(p.h);
            dimensions += QStringLiteral("*PaperDimension %1/%2: \"%3 %4\"\n").arg(p.key, p.name).arg(p.w).arg(p.h);
        }
        // The filter line has "-" for its program, which tells CUPS to hand the PDF on
        // unconverted.
        write("rolls.ppd",
              "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
              "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"ROLLS.PPD\"\n"
              "*Manufacturer: \"Brindle\"\n*Product: \"(Brindle roll test printer)\"\n"
              "*ModelName: \"Brindle roll test printer\"\n*ShortNickName: \"Brindle roll test printer\"\n"
              "*NickName: \"Brindle roll test printer\"\n*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n"
              "*ColorDevice: False\n*DefaultColorSpace: Gray\n*FileSystem: False\n*Throughput: \"1\"\n"
              "*TTRasterizer: Type42\n*cupsFilter2: \"application/vnd.cups-pdf application/pdf 0 -\"\n"
              "*OpenUI *PageSize/Page Size: PickOne\n*DefaultPageSize: A4\n"
              + sizes + "*CloseUI: *PageSize\n*OpenUI *PageRegion: PickOne\n*DefaultPageRegion: A4\n" + regions
              + "*CloseUI: *PageRegion\n*DefaultImageableArea: A4\n" + areas + "*DefaultPaperDimension: A4\n"
              + dimensions);
        run("lpadmin", {"-p", "BrindleTest", "-P", root + "/rolls.ppd"});
    }
};

} // namespace brindle::testing
