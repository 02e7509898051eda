#pragma once
// Catalogued tables for a test's folder, made once in the test program and
// copied (see DataFixture.cpp).
#include <QString>
#include <QStringList>

namespace brindle::testing {

// Puts the named catalogued tables, empty, with their indexes, into folder
// (which exists and holds none of them): made once in the process for each
// list of names and copied, as DataFixture::create does.
void createCatalogueTables(const QString& folder, const QStringList& tables);

} // namespace brindle::testing
