#include "purchasing/StockTake.h"

#include "data/DataError.h"
#include "data/PlanJournal.h"
#include "data/RowBatch.h"
#include "data/Table.h"
#include "data/sql/Connection.h"
#include "data/sql/Query.h"
#include "platform/Dialogs.h"
#include "platform/FileLock.h"
#include "purchasing/RecordColumns.h"
#include "purchasing/StockControl.h"
#include "purchasing/TypedNumber.h"
#include "shell/CompanyControl.h"
#include "stock/StockControlCounter.h"
#include "stock/StockRecords.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QUuid>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <algorithm>

namespace brindle::purchasing {

using data::Table;

namespace {

// How often long work tells its progress.
constexpr qint64 kProgressStep = 1000;
// How many items a listing in a message shows before "and n more".
constexpr size_t kListedItems = 25;

const QString kCompanyControlTable = QStringLiteral("JXCntrl.DBF");
const QString kCoyColumn = QStringLiteral("COYCODE");
const QString kMatCodeColumn = QStringLiteral("MATCODE");
const QString kNoItemsColumn = QStringLiteral("NOITEMS");
const QString kCountColumn = QStringLiteral("STKAMOUNT");
const QString kCompanyParam = QStringLiteral("iCoyCode");

const auto stockTakeColumns = [](auto& r, auto&& v) {
    v("COYCODE", r.coyCode);
    v("LINKCODE", r.linkCode);
    v("MATCODE", r.matCode);
    v("BARCODE", r.barCode);
    v("MATDESC", r.matDesc);
    v("NOITEMS", r.noItems);
    v("AUTHOR", r.author);
    v("STKAMOUNT", r.stkAmount);
};

void beepAndShow(const QString& text)
{
    platform::dialogs().beep();
    platform::dialogs().showMessage(text);
}

QString quantityText(double v)
{
    return QString::number(v, 'f', 2);
}

// A heading and its lines, at most kListedItems of them.
QString listing(const QString& heading, const QStringList& lines)
{
    QString text = heading;
    for (int i = 0; i < lines.size() && size_t(i) < kListedItems; ++i)
        text += QLatin1Char('\n') + lines[i];
    if (size_t(lines.size()) > kListedItems)
        text += QStringLiteral("\n... and %1 more.").arg(size_t(lines.size()) - kListedItems);
    return text;
}

// "Update stock" writes a batch's counts into their items, then deletes
// the batch's work rows.  A lane stopped between the two would leave work
// rows whose counts are in the items already, and the next run would write
// them again over the sales made since.  So the rows whose counts are in
// are noted, as they get there, in a note of the data folder that the run
// holds locked and removes once the rows are deleted; a note left by a
// stopped lane names the rows to delete without writing their counts.  The
// note is not synced: it is for a stopped lane, whose writes the system
// keeps; after a power cut the run is unfinished anyway and its rows are
// listed again.
const QString kAppliedPrefix = QStringLiteral("StockTakeApplied-");
const QString kAppliedSuffix = QStringLiteral(".jnl");

class AppliedNote {
public:
    AppliedNote(QString folder, int coyCode) : folder_(std::move(folder)), coyCode_(coyCode) {}
    AppliedNote(const AppliedNote&) = delete;
    AppliedNote& operator=(const AppliedNote&) = delete;
    // Closed without removing: a note of rows not yet deleted stays for
    // the next step to complete.
    ~AppliedNote() { platform::closeSharedFile(fd_); }

    // The count of work row recNo (of item code) is in its item.
    void add(uint32_t recNo, const QString& code)
    {
        if (fd_ < 0) {
            path_ = QDir(folder_).filePath(kAppliedPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces)
                                           + kAppliedSuffix);
            fd_ = data::lockedJournal(path_, true);
            if (fd_ < 0)
                throw data::DataError("The note " + path_.toStdString() + " could not be made.");
        }
        const QByteArray line = QByteArray::number(recNo) + '\t' + QByteArray::number(coyCode_) + '\t'
                                + code.toUtf8() + '\n';
        if (::write(fd_, line.constData(), size_t(line.size())) != ssize_t(line.size()))
            throw data::DataError("The note " + path_.toStdString() + " could not be written: "
                                  + std::strerror(errno));
    }
    // The noted rows are deleted: the note goes.
    void done()
    {
        if (fd_ < 0)
            return;
        ::unlink(QFile::encodeName(path_).constData());
        platform::closeSharedFile(fd_);
        fd_ = -1;
    }

private:
    QString folder_;
    int coyCode_;
    QString path_;
    int fd_ = -1;
};

} // namespace

// Deletes the work rows a stopped lane's notes name: their counts are in
// their items.  A note whose lane still runs is left to it.
void completeStockTakeUpdates(const QString& dataFolder)
{
    const QDir dir(dataFolder);
    for (const QString& name : dir.entryList({kAppliedPrefix + QStringLiteral("*") + kAppliedSuffix}, QDir::Files)) {
        const QString path = dir.filePath(name);
        const int fd = data::lockedJournal(path, false);
        if (fd < 0)
            continue;   // its run goes on, or it was completed meanwhile
        QFile note;
        QByteArray bytes;
        if (note.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            bytes = note.readAll();
        note.close();
        try {
            Table work;
            work.open(dataFolder, kStockTakeTable);
            const int coyField = work.fieldIndex(kCoyColumn);
            const int codeField = work.fieldIndex(kMatCodeColumn);
            // Whole lines only: a line cut by the stop names no row.
            for (const QByteArray& line : bytes.left(bytes.lastIndexOf('\n') + 1).split('\n')) {
                const QList<QByteArray> f = line.split('\t');
                if (f.size() < 3)
                    continue;
                bool recOk = false, coyOk = false;
                const uint32_t recNo = f[0].toUInt(&recOk);
                const int coy = f[1].toInt(&coyOk);
                const QString code = QString::fromUtf8(f.mid(2).join('\t'));
                if (!recOk || !coyOk || recNo == 0 || recNo > work.recordCount())
                    continue;
                work.goTo(recNo);
                if (work.isDeleted() || work.field(coyField).asInteger() != coy
                    || work.field(codeField).asString() != code)
                    continue;
                work.deleteRecord();
            }
            work.flush();
        } catch (...) {
            platform::closeSharedFile(fd);
            throw;
        }
        ::unlink(QFile::encodeName(path).constData());
        platform::closeSharedFile(fd);
    }
}

void tellProgress(const ProgressFunction& progress, const QString& what, qint64 done, qint64 total)
{
    if (progress && (done == total || done % kProgressStep == 0))
        progress({what, done, total});
}

StockTakeRow readStockTakeRow(const Table& t)
{
    return detail::readRow<StockTakeRow>(t, stockTakeColumns);
}

// A work row as "Update stock" needs it.
struct StockTake::WorkRow {
    uint32_t recNo = 0;
    QString matCode;
    double noItems = 0;
    double stkAmount = 0;
};

// A company item as read before "Update stock" asks.
struct StockTake::ItemAt {
    uint32_t recNo = 0;
    double noItems = 0;
};

StockTake::StockTake(QString dataFolder, int coyCode)
    : dataFolder_(std::move(dataFolder)), coyCode_(coyCode), work_(std::make_unique<Table>())
{
}

StockTake::~StockTake() = default;

bool StockTake::FormActivate()
{
    editing_ = false;
    for (const QString& name : {kCompanyControlTable, kStockTakeTable, stock::kStockControlTable,
                                stock::kItemTable, stock::kStockLineTable}) {
        try {
            Table t;
            t.open(dataFolder_, name);
        } catch (const data::DataError&) {
            platform::dialogs().error(StockTakeText::UnableToOpen + name);
            return false;
        }
    }
    try {
        completeStockTakeUpdates(dataFolder_);
        busName_ = shell::CompanyControl(dataFolder_).businessName(coyCode_);
        const std::optional<StockControl> control = StockControlRecords(dataFolder_, coyCode_).read();
        bookMode_ = control && control->bookShop();
        if (!work_->isOpen())
            work_->open(dataFolder_, kStockTakeTable);
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
        return false;
    }
    caption_ = StockTakeText::Caption + busName_;
    refreshGrid();
    return true;
}

QString StockTake::descriptionLabel() const
{
    return bookMode_ ? QStringLiteral("Title :") : QStringLiteral("Description :");
}

QString StockTake::searchLabel() const
{
    return bookMode_ ? QStringLiteral("Search by title ;") : QStringLiteral("Search by description :");
}

Table& StockTake::workTable() const
{
    if (!work_->isOpen())
        work_->open(dataFolder_, kStockTakeTable);
    return *work_;
}

StockTakeRow StockTake::row(int index) const
{
    if (index < 0 || index >= rowCount())
        return {};
    try {
        Table& t = workTable();
        const uint32_t recNo = rows_[size_t(index)];
        if (recNo > t.recordCount())
            t.refresh();
        t.goTo(recNo);
        return readStockTakeRow(t);
    } catch (const data::DataError&) {
        // A row the table no longer holds draws empty until the next refresh.
        return {};
    }
}

void StockTake::setCurrentRow(int index)
{
    if (rows_.empty())
        current_ = -1;
    else
        current_ = std::clamp(index, 0, rowCount() - 1);
    if (onCurrentChanged)
        onCurrentChanged();
}

void StockTake::refreshGrid()
{
    const uint32_t was = current_ >= 0 && current_ < rowCount() ? rows_[size_t(current_)] : 0;
    // The company's rows in code order (ORDER BY MATCODE ASC): the code and
    // record number of each, sorted; rows with one code stay in file order.
    std::vector<std::pair<QString, uint32_t>> keyed;
    try {
        Table& t = workTable();
        t.setOrder(QString());
        t.refresh();
        const int coy = t.fieldIndex(kCoyColumn);
        const int code = t.fieldIndex(kMatCodeColumn);
        for (t.first(); !t.eof(); t.next())
            if (t.field(coy).asInteger() == coyCode_)
                keyed.emplace_back(t.field(code).asString(), t.recNo());
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
        return;
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    rows_.clear();
    rows_.reserve(keyed.size());
    int at = 0;
    for (const auto& [code, recNo] : keyed) {
        if (recNo == was)
            at = int(rows_.size());
        rows_.push_back(recNo);
    }
    current_ = rows_.empty() ? -1 : at;
    if (onListChanged)
        onListChanged();
    if (onCurrentChanged)
        onCurrentChanged();
}

bool StockTake::locateCode(const QString& matCode)
{
    return searchBy({QStringLiteral("AND MATCODE =:sMatCode")}, QStringLiteral("sMatCode"), matCode);
}

bool StockTake::Edit()
{
    if (rows_.empty()) {
        platform::dialogs().showMessage(StockTakeText::NoRecordsToEdit);
        return false;
    }
    editing_ = true;
    return true;
}

bool StockTake::Save(const QString& text, bool typed)
{
    if (!editing_ || current_ < 0)
        return false;
    if (!typed) {
        // Nothing was typed: an earlier count stands.
        Cancel();
        return true;
    }
    const std::optional<double> count = typedNumber(text);
    if (!count) {
        platform::dialogs().showMessage(StockTakeText::CountNotANumber.arg(text));
        return false;
    }
    try {
        Table& t = workTable();
        const uint32_t recNo = rows_[size_t(current_)];
        t.refresh();
        t.goTo(recNo);
        if (t.field(kCoyColumn).asInteger() != coyCode_)
            throw data::DataError("The stock take row of this item is gone.");
        detail::editRow(t, [&](Table& r) { r.field(kCountColumn).setFloat(*count); });
        t.flush();
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
        return false;
    }
    editing_ = false;
    // The rows stay the same; only the row counted is drawn anew.
    if (onListChanged)
        onListChanged();
    if (onCurrentChanged)
        onCurrentChanged();
    return true;
}

void StockTake::Cancel()
{
    editing_ = false;
    if (onCurrentChanged)
        onCurrentChanged();
}

data::sql::Query& StockTake::statement(const QStringList& sql)
{
    if (!db_)
        db_ = std::make_unique<data::sql::Connection>(dataFolder_);
    for (size_t i = 0; i < statementTexts_.size(); ++i)
        if (statementTexts_[i] == sql)
            return *statements_[i];
    auto q = std::make_unique<data::sql::Query>(*db_);
    q->setSql(sql);
    statements_.push_back(std::move(q));
    statementTexts_.push_back(sql);
    return *statements_.back();
}

bool StockTake::searchBy(const QStringList& conditions, const QString& param, const QString& value)
{
    if (rows_.empty())
        return false;
    uint32_t found = 0;
    try {
        QStringList sql{QStringLiteral("SELECT * FROM STKTAKE"), QStringLiteral("WHERE COYCODE =:iCoyCode")};
        sql << conditions;
        data::sql::Query& q = statement(sql);
        q.setParam(kCompanyParam, coyCode_);
        q.setParam(param, value);
        q.open(1);
        if (!q.eof())
            found = q.recNo();
        q.close();
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
        return false;
    }
    if (!found)
        return false;
    const auto at = std::find(rows_.begin(), rows_.end(), found);
    if (at == rows_.end())
        return false;
    setCurrentRow(int(at - rows_.begin()));
    return true;
}

bool StockTake::searchCode(const QString& typed)
{
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return false;
    const QString pattern = QLatin1Char('%') + t + QLatin1Char('%');
    const QString param = QStringLiteral("sMatCode");
    return searchBy({QStringLiteral("AND UPPER(BARCODE) LIKE UPPER(:sMatCode)")}, param, pattern)
        || searchBy({QStringLiteral("AND UPPER(MATCODE) LIKE UPPER(:sMatCode)")}, param, pattern);
}

bool StockTake::searchDescription(const QString& typed)
{
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return false;
    return searchBy({QStringLiteral("AND UPPER(MATDESC) LIKE UPPER(:sMatDesc)")}, QStringLiteral("sMatDesc"),
                    QLatin1Char('%') + t + QLatin1Char('%'));
}

bool StockTake::companyHasRows()
{
    Table& t = workTable();
    t.refresh();
    t.setOrder(kCoyColumn);
    const bool found = t.seek({coyCode_});
    t.setOrder(QString());
    return found;
}

bool StockTake::load(StockTakeSelection selection, const QString& lineCode, const ProgressFunction& progress)
{
    const QString line = lineCode.trimmed();
    if (selection == StockTakeSelection::ByLine && line.isEmpty()) {
        beepAndShow(StockTakeText::NotCreated);
        return false;
    }
    Table& work = workTable();
    std::vector<uint32_t> mine;
    uint32_t countBefore = 0;
    try {
        completeStockTakeUpdates(dataFolder_);
        // Rows another lane appends from here on lie beyond countBefore.
        work.refresh();
        countBefore = work.recordCount();
        if (companyHasRows()) {
            if (selection == StockTakeSelection::All) {
                beepAndShow(StockTakeText::CannotLoadAll);
                beepAndShow(StockTakeText::NotCreated);
            } else {
                platform::dialogs().showMessage(StockTakeText::CannotLoadLine);
            }
            return false;
        }

        // The items: the company's stocked items; by line, the line's that
        // are neither package nor combo parents.
        Table items;
        items.open(dataFolder_, stock::kItemTable);
        const int coy = items.fieldIndex(kCoyColumn);
        const int nonStock = items.fieldIndex(QStringLiteral("NONSTOCK"));
        const int stkLine = items.fieldIndex(QStringLiteral("STKLINE"));
        const int subGroup = items.fieldIndex(QStringLiteral("SUBGROUP"));
        std::vector<uint32_t> chosen;
        const qint64 records = items.recordCount();
        const QString reading = QStringLiteral("Reading items");
        tellProgress(progress, reading, 0, records);
        for (items.first(); !items.eof(); items.next()) {
            tellProgress(progress, reading, std::min<qint64>(items.recNo(), records), records);
            if (items.field(coy).asInteger() != coyCode_)
                continue;
            if (nonStock >= 0 && items.field(nonStock).asInteger() != 0)
                continue;
            if (selection == StockTakeSelection::ByLine
                && (items.field(stkLine).asString().trimmed() != line
                    || !items.field(subGroup).asString().trimmed().isEmpty()))
                continue;
            chosen.push_back(items.recNo());
        }
        if (chosen.empty()) {
            if (selection == StockTakeSelection::All) {
                beepAndShow(StockTakeText::SomethingWrong);
                beepAndShow(StockTakeText::NotCreated);
            } else {
                beepAndShow(StockTakeText::NoItemsInLine);
            }
            return false;
        }

        const qint64 total = qint64(chosen.size());
        const QString what = QStringLiteral("Loading");
        tellProgress(progress, what, 0, total);
        mine.reserve(chosen.size());
        const int itemLink = items.fieldIndex(QStringLiteral("LINKCODE"));
        const int itemCode = items.fieldIndex(kMatCodeColumn);
        const int itemBar = items.fieldIndex(QStringLiteral("BARCODE"));
        const int itemDesc = items.fieldIndex(QStringLiteral("MATDESC"));
        const int itemStock = items.fieldIndex(kNoItemsColumn);
        const int itemAuthor = items.fieldIndex(QStringLiteral("AUTHOR"));
        const auto text = [&](int column) { return column >= 0 ? items.field(column).asString() : QString(); };
        const int wCoy = work.fieldIndex(kCoyColumn);
        const int wLink = work.fieldIndex(QStringLiteral("LINKCODE"));
        const int wCode = work.fieldIndex(kMatCodeColumn);
        const int wBar = work.fieldIndex(QStringLiteral("BARCODE"));
        const int wDesc = work.fieldIndex(QStringLiteral("MATDESC"));
        const int wStock = work.fieldIndex(kNoItemsColumn);
        const int wAuthor = work.fieldIndex(QStringLiteral("AUTHOR"));
        const int wCount = work.fieldIndex(kCountColumn);
        // The work rows a batch at a time (a row's number counts as the
        // load's once its batch is written).
        data::AppendBatch batch(work);
        std::vector<uint32_t> batched;
        const auto writeBatch = [&] {
            batch.commit();
            mine.insert(mine.end(), batched.begin(), batched.end());
            batched.clear();
        };
        batch.hold();
        for (size_t i = 0; i < chosen.size(); ++i) {
            if (batch.rows() == data::AppendBatch::kMostRows) {
                writeBatch();
                batch.hold();
            }
            items.goTo(chosen[i]);
            detail::appendRow(work, [&](Table& w) {
                w.field(wCode).setString(text(itemCode));
                w.field(wCoy).setInteger(coyCode_);
                w.field(wLink).setString(text(itemLink));
                w.field(wBar).setString(text(itemBar));
                w.field(wDesc).setString(text(itemDesc));
                w.field(wStock).setFloat(items.field(itemStock).asFloat());
                w.field(wAuthor).setString(text(itemAuthor));
                w.field(wCount).setFloat(0);
            });
            (batch.rows() ? batched : mine).push_back(work.recNo());
            tellProgress(progress, what, qint64(i + 1), total);
        }
        writeBatch();
        work.flush();

        // Another lane loading this company at the same moment: the load
        // whose first row comes first stands.
        work.refresh();
        const uint32_t count = work.recordCount();
        size_t next = 0;
        for (uint32_t r = countBefore + 1; r <= count; ++r) {
            if (next < mine.size() && mine[next] == r) {
                ++next;
                continue;
            }
            work.goTo(r);
            if (!work.isDeleted() && work.field(wCoy).asInteger() == coyCode_ && r < mine.front()) {
                const bool removed = deleteRows(mine, {});
                platform::dialogs().showMessage(StockTakeText::LoadedElsewhere);
                beepAndShow(StockTakeText::NotCreated);
                if (!removed)
                    platform::dialogs().showMessage(StockTakeText::CouldNotClear);
                refreshGrid();
                return false;
            }
        }
    } catch (const data::DataError&) {
        // A write that failed stops the load; its rows are taken out again.
        const bool removed = deleteRows(mine, {});
        beepAndShow(StockTakeText::NotCreated);
        if (!removed)
            platform::dialogs().showMessage(StockTakeText::CouldNotClear);
        refreshGrid();
        return false;
    }
    platform::dialogs().showMessage(StockTakeText::Created);
    refreshGrid();
    return true;
}

std::vector<StockTake::WorkRow> StockTake::workRows()
{
    std::vector<WorkRow> out;
    Table& t = workTable();
    t.setOrder(QString());
    t.refresh();
    const int coy = t.fieldIndex(kCoyColumn);
    const int code = t.fieldIndex(kMatCodeColumn);
    const int stock = t.fieldIndex(kNoItemsColumn);
    const int count = t.fieldIndex(kCountColumn);
    for (t.first(); !t.eof(); t.next())
        if (t.field(coy).asInteger() == coyCode_)
            out.push_back({t.recNo(), t.field(code).asString(), t.field(stock).asFloat(), t.field(count).asFloat()});
    return out;
}

void StockTake::readItems(std::vector<ItemAt>& items, std::vector<int>& byWorkRow, const std::vector<WorkRow>& work,
                          const ProgressFunction& progress)
{
    // The company's first item of each code, as it stands now.
    QHash<QString, int> wanted;
    wanted.reserve(qsizetype(work.size()));
    for (const WorkRow& w : work)
        wanted.insert(w.matCode, -1);
    items.clear();
    Table t;
    t.open(dataFolder_, stock::kItemTable);
    const int coy = t.fieldIndex(kCoyColumn);
    const int code = t.fieldIndex(kMatCodeColumn);
    const int stock = t.fieldIndex(kNoItemsColumn);
    const qint64 records = t.recordCount();
    const QString reading = QStringLiteral("Reading items");
    tellProgress(progress, reading, 0, records);
    for (t.first(); !t.eof(); t.next()) {
        tellProgress(progress, reading, std::min<qint64>(t.recNo(), records), records);
        if (t.field(coy).asInteger() != coyCode_)
            continue;
        const auto at = wanted.find(t.field(code).asString());
        if (at == wanted.end() || at.value() >= 0)
            continue;
        at.value() = int(items.size());
        items.push_back({t.recNo(), t.field(stock).asFloat()});
    }
    byWorkRow.clear();
    byWorkRow.reserve(work.size());
    for (const WorkRow& w : work)
        byWorkRow.push_back(wanted.value(w.matCode, -1));
}

std::vector<MovedItem> StockTake::movedOf(const std::vector<WorkRow>& work, const std::vector<ItemAt>& items,
                                          const std::vector<int>& byWorkRow)
{
    std::vector<MovedItem> moved;
    Table& t = workTable();
    for (size_t i = 0; i < work.size(); ++i) {
        const int at = byWorkRow[i];
        if (at < 0 || items[size_t(at)].noItems == work[i].noItems)
            continue;
        t.goTo(work[i].recNo);
        moved.push_back({work[i].matCode, t.field(QStringLiteral("MATDESC")).asString(), work[i].noItems,
                         items[size_t(at)].noItems, work[i].stkAmount});
    }
    std::stable_sort(moved.begin(), moved.end(),
                     [](const MovedItem& a, const MovedItem& b) { return a.matCode < b.matCode; });
    return moved;
}

std::vector<MovedItem> StockTake::movedItems()
{
    const std::vector<WorkRow> work = workRows();
    std::vector<ItemAt> items;
    std::vector<int> byWorkRow;
    readItems(items, byWorkRow, work, {});
    return movedOf(work, items, byWorkRow);
}

bool StockTake::UpdateStock(const ProgressFunction& progress)
{
    std::vector<WorkRow> work;
    std::vector<ItemAt> items;
    std::vector<int> byWorkRow;
    try {
        completeStockTakeUpdates(dataFolder_);
        work = workRows();
        if (work.empty()) {
            beepAndShow(StockTakeText::NothingToUpdate);
            return false;
        }
        readItems(items, byWorkRow, work, progress);
        const std::vector<MovedItem> moved = movedOf(work, items, byWorkRow);
        if (!moved.empty()) {
            QStringList lines;
            for (const MovedItem& m : moved)
                lines << QStringLiteral("%1  %2: at the load %3, now %4, counted %5")
                             .arg(m.matCode, m.matDesc, quantityText(m.loaded), quantityText(m.now),
                                  quantityText(m.counted));
            platform::dialogs().warning(listing(StockTakeText::MovedHeading, lines));
        }
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
        return false;
    }
    platform::dialogs().beep();
    if (platform::dialogs().ask(StockTakeText::AreYouSure, platform::MessageButtons::YesNo) != platform::Answer::Yes)
        return false;

    QStringList gone;
    try {
        Table t;
        t.open(dataFolder_, stock::kItemTable);
        if (lockWait_ >= 0)
            t.setLockWait(lockWait_);
        const int coy = t.fieldIndex(kCoyColumn);
        const int code = t.fieldIndex(kMatCodeColumn);
        const int stock = t.fieldIndex(kNoItemsColumn);
        const qint64 total = qint64(work.size());
        const QString what = QStringLiteral("Updating stock");
        tellProgress(progress, what, 0, total);
        const auto isTheItem = [&](const WorkRow& w) {
            return !t.isDeleted() && t.field(coy).asInteger() == coyCode_ && t.field(code).asString() == w.matCode;
        };
        Table& workRow = workTable();
        workRow.setOrder(QString());
        // A work row goes as soon as its count is in the item (its batch's
        // work rows are written right after the batch's items), so a run
        // stopped part way and started again writes no count twice (a sale
        // posted between the runs keeps its count).
        const auto applied = [&](const WorkRow& w) {
            workRow.goTo(w.recNo);
            if (!workRow.isDeleted())
                workRow.deleteRecord();
        };
        // A batch of work rows at a time, with the items they count: the
        // batch's item rows and work rows each held and read together, the
        // counts written into the items, then the batch's work rows deleted.
        // Rows outside the batch's spans (an item found elsewhere) take
        // their own locked steps.
        for (size_t from = 0; from < work.size();) {
            size_t to = from;
            uint32_t itemLow = 0, itemHigh = 0;
            for (; to < work.size() && work[to].recNo - work[from].recNo < data::RowBatch::kMostRecords; ++to) {
                const int at = byWorkRow[to];
                if (at < 0)
                    continue;
                const uint32_t r = items[size_t(at)].recNo;
                const uint32_t low = itemLow ? std::min(itemLow, r) : r, high = std::max(itemHigh, r);
                if (high - low >= data::RowBatch::kMostRecords)
                    break;
                itemLow = low;
                itemHigh = high;
            }
            data::RowBatch itemBatch(t), workBatch(workRow);
            bool itemsHeld = false;
            if (itemLow) {
                if (itemHigh > t.recordCount())
                    t.refresh();
                if (itemHigh <= t.recordCount())
                    itemsHeld = itemBatch.hold({itemLow, itemHigh, {}});
            }
            workBatch.hold({work[from].recNo, work[to - 1].recNo, {}});
            // The work rows whose counts are in their items, noted as they
            // get there: a count its item's own step wrote at once, the
            // counts of the items the batch holds once the batch is written.
            AppliedNote note(dataFolder_, coyCode_);
            std::vector<const WorkRow*> heldApplied;
            // A row that fails stops the run: what the batch applied before
            // it still reaches the file, counts first, then the work rows.
            const auto writeApplied = [&] {
                itemBatch.commit();
                for (const WorkRow* w : heldApplied)
                    note.add(w->recNo, w->matCode);
                heldApplied.clear();
                if (afterItemsWritten)
                    afterItemsWritten();
                workBatch.commit();
                note.done();
            };
            try {
                for (size_t i = from; i < to; ++i) {
                    const WorkRow& w = work[i];
                    workRow.goTo(w.recNo);
                    if (workRow.isDeleted() || workRow.field(kCoyColumn).asInteger() != coyCode_) {
                        tellProgress(progress, what, qint64(i + 1), total);
                        continue;   // applied already (by another lane's run)
                    }
                    // The item read before the question; when that row no longer
                    // holds it, the company's item of that code wherever it is now.
                    bool found = false;
                    if (const int at = byWorkRow[i]; at >= 0) {
                        if (items[size_t(at)].recNo > t.recordCount())
                            t.refresh();
                        t.goTo(items[size_t(at)].recNo);
                        found = isTheItem(w);
                    }
                    if (!found) {
                        t.setOrder(kMatCodeColumn);
                        if (t.seek({w.matCode})) {
                            while (!t.eof() && t.field(code).asString() == w.matCode && !(found = isTheItem(w)))
                                t.next();
                        }
                        const uint32_t at = found ? t.recNo() : 0;
                        t.setOrder(QString());
                        if (found)
                            t.goTo(at);
                    }
                    if (!found) {
                        gone << w.matCode;
                        tellProgress(progress, what, qint64(i + 1), total);
                        continue;
                    }
                    // The row as it stands now (read under the batch's lock, or
                    // its own): only the stock on hand changes, and only when it
                    // differs from the count.
                    t.edit();
                    try {
                        if (!isTheItem(w)) {
                            t.cancel();
                            gone << w.matCode;
                        } else {
                            const bool held = itemsHeld && t.recNo() >= itemLow && t.recNo() <= itemHigh;
                            if (t.field(stock).asFloat() != w.stkAmount) {
                                t.field(stock).setFloat(w.stkAmount);
                                t.post();
                            } else {
                                t.cancel();
                            }
                            if (held)
                                heldApplied.push_back(&w);
                            else
                                note.add(w.recNo, w.matCode);
                            applied(w);
                        }
                    } catch (...) {
                        t.cancel();
                        throw;
                    }
                    tellProgress(progress, what, qint64(i + 1), total);
                }
            } catch (...) {
                try {
                    writeApplied();
                } catch (const data::DataError&) {
                    // the first failure is the one reported
                }
                throw;
            }
            writeApplied();
            from = to;
        }
        t.flush();
    } catch (const data::DataError&) {
        beepAndShow(StockTakeText::UpdateIncomplete);
        refreshGrid();
        return false;
    }
    if (!gone.isEmpty())
        platform::dialogs().warning(listing(StockTakeText::GoneHeading, gone));

    std::vector<uint32_t> recNos;
    recNos.reserve(work.size());
    for (const WorkRow& w : work)
        recNos.push_back(w.recNo);
    rows_.clear();
    current_ = -1;
    if (!deleteRows(recNos, progress))
        beepAndShow(StockTakeText::CouldNotClearRecords);
    refreshGrid();
    return true;
}

bool StockTake::deleteRows(const std::vector<uint32_t>& recNos, const ProgressFunction& progress)
{
    const qint64 total = qint64(recNos.size());
    const QString what = QStringLiteral("Clearing");
    try {
        Table& t = workTable();
        t.setOrder(QString());
        t.refresh();
        const int coy = t.fieldIndex(kCoyColumn);
        tellProgress(progress, what, 0, total);
        // Shown deleted rows keep the table where it is after each delete
        // (it does not look for the next visible row).
        t.setShowDeleted(true);
        for (size_t i = 0; i < recNos.size(); ++i) {
            t.goTo(recNos[i]);
            if (!t.isDeleted() && t.field(coy).asInteger() == coyCode_)
                t.deleteRecord();
            tellProgress(progress, what, qint64(i + 1), total);
        }
        t.setShowDeleted(false);
        t.flush();
    } catch (const data::DataError&) {
        workTable().setShowDeleted(false);
        return false;
    }
    return true;
}

bool StockTake::ClearStockTake(const ProgressFunction& progress)
{
    if (platform::dialogs().ask(StockTakeText::ClearQuestion, platform::MessageButtons::YesNo)
        != platform::Answer::Yes)
        return false;
    std::vector<uint32_t> recNos;
    bool cleared = false;
    try {
        completeStockTakeUpdates(dataFolder_);
        for (const WorkRow& w : workRows())
            recNos.push_back(w.recNo);
        cleared = deleteRows(recNos, progress);
    } catch (const data::DataError&) {
        cleared = false;
    }
    if (!cleared)
        beepAndShow(StockTakeText::CouldNotClear);
    refreshGrid();
    return cleared;
}

std::vector<StockLineChoice> companyStockLines(const QString& dataFolder, int coyCode)
{
    std::vector<StockLineChoice> out;
    Table t;
    t.open(dataFolder, stock::kStockLineTable);
    const int coy = t.fieldIndex(kCoyColumn);
    for (t.first(); !t.eof(); t.next())
        if (t.field(coy).asInteger() == coyCode) {
            const stock::StockLine l = stock::readStockLine(t);
            out.push_back({l.cntrlCode, l.stkDesc});
        }
    std::stable_sort(out.begin(), out.end(),
                     [](const StockLineChoice& a, const StockLineChoice& b) { return a.code < b.code; });
    return out;
}

QString stockLineLabel(const std::vector<StockLineChoice>& lines, const QString& typed)
{
    const QString code = typed.trimmed();
    if (code.isEmpty())
        return {};
    for (const StockLineChoice& l : lines)
        if (l.code == code)
            return l.description;
    return StockTakeText::LineNotFound;
}

} // namespace brindle::purchasing
