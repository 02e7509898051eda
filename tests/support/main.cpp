// Test entry point shared by every test program: widgets run on the
// offscreen platform so no screen is needed, with the program's font
// substitutions and field names; BRINDLE_SOURCE_DIR names the source tree unless set.
#include "platform/FieldNames.h"
#include "report/ReportFonts.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("BRINDLE_SOURCE_DIR"))
        qputenv("BRINDLE_SOURCE_DIR", BRINDLE_SOURCE_DIR_DEFAULT);
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    brindle::report::installFontSubstitutions();
    brindle::platform::installFieldNames();
    return RUN_ALL_TESTS();
}
