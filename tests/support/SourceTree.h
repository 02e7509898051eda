#pragma once
// Files of the source tree that tests run (the independent table and index
// readers), found through BRINDLE_SOURCE_DIR; the test entry point sets it to
// the tree the tests were built from when the environment does not.
#include <QDir>
#include <QString>

namespace brindle::testing {

inline QString sourceFile(const QString& relative)
{
    return QDir(qEnvironmentVariable("BRINDLE_SOURCE_DIR")).filePath(relative);
}

} // namespace brindle::testing
