#pragma once
// Rows with named fields that a screen navigates and edits: the shape shared
// by a query's result (data/sql/Query.h) and, through TableDataset, a Table.
//
// Navigation and editing behave as Table's (see Table.h): next() on the last
// row sets eof() and stays there, prior() on the first sets bof(), an empty
// result has both set; moving while editing posts the edit.
#include "data/Table.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <vector>

namespace brindle::data {

class Dataset;

// One field of the current row.  Getters convert as Table's Field does:
// null reads as empty text, 0, an invalid date or false.
class DatasetField {
public:
    DatasetField(Dataset* dataset, int index) : dataset_(dataset), index_(index) {}

    QString name() const;
    QString asString() const;
    qint64 asInteger() const;
    double asFloat() const;
    QDate asDate() const;
    QDateTime asDateTime() const;
    bool asBoolean() const;
    QByteArray asBytes() const;
    bool isNull() const;
    QVariant value() const;   // typed as Field::value(); null QVariant when null

    void setString(const QString& text) { setValue(text); }
    void setInteger(qint64 value) { setValue(value); }
    void setFloat(double value) { setValue(value); }
    void setDate(const QDate& date) { setValue(date); }
    void setDateTime(const QDateTime& when) { setValue(when); }
    void setBoolean(bool value) { setValue(value); }
    void clear() { setValue(QVariant()); }
    void setValue(const QVariant& value);

private:
    Dataset* dataset_;
    int index_;
};

class Dataset {
public:
    virtual ~Dataset() = default;

    virtual bool isOpen() const = 0;
    virtual void first() = 0;
    virtual void last() = 0;
    virtual void next() = 0;
    virtual void prior() = 0;
    virtual bool eof() const = 0;
    virtual bool bof() const = 0;
    bool isEmpty() const { return eof() && bof(); }

    virtual int fieldCount() const = 0;
    virtual QString fieldName(int index) const = 0;
    virtual int fieldIndex(const QString& name) const = 0;   // -1 when absent; letter case ignored
    // The typed value of a field of the current row (see Field::value()).
    virtual QVariant fieldValue(int index) const = 0;
    // The field as text, as Field::asString() gives it.
    virtual QString fieldText(int index) const;

    DatasetField field(const QString& name);   // DataError naming the field when absent
    DatasetField field(int index);

    // From the first row: the first row whose fields match the values, as
    // Table::locate compares them.  Stays put and returns false when none does.
    virtual bool locate(const QStringList& fieldNames, const QVariantList& values, LocateOptions options = {}) = 0;

    // Editing; DataError when the rows cannot be changed (canModify false).
    virtual bool canModify() const = 0;
    virtual TableState state() const = 0;
    virtual void append() = 0;
    virtual void edit() = 0;
    virtual void post() = 0;
    virtual void cancel() = 0;
    virtual void deleteRecord() = 0;
    virtual void setFieldValue(int index, const QVariant& value) = 0;

protected:
    [[noreturn]] void noSuchField(const QString& name) const;
    // Whether the current row's fields match the values (for locate).
    bool rowMatches(const std::vector<int>& fields, const QVariantList& values, const LocateOptions& options) const;
};

// A Table seen as a Dataset; the table stays owned by the caller.
class TableDataset : public Dataset {
public:
    explicit TableDataset(Table& table) : table_(table) {}

    bool isOpen() const override { return table_.isOpen(); }
    void first() override { table_.first(); }
    void last() override { table_.last(); }
    void next() override { table_.next(); }
    void prior() override { table_.prior(); }
    bool eof() const override { return table_.eof(); }
    bool bof() const override { return table_.bof(); }
    int fieldCount() const override;
    QString fieldName(int index) const override;
    int fieldIndex(const QString& name) const override;
    QVariant fieldValue(int index) const override;
    QString fieldText(int index) const override;
    bool canModify() const override { return table_.isOpen(); }
    TableState state() const override { return table_.state(); }
    void append() override { table_.append(); }
    void edit() override { table_.edit(); }
    void post() override { table_.post(); }
    void cancel() override { table_.cancel(); }
    void deleteRecord() override { table_.deleteRecord(); }
    void setFieldValue(int index, const QVariant& value) override;
    bool locate(const QStringList& fieldNames, const QVariantList& values, LocateOptions options = {}) override
    {
        return table_.locate(fieldNames, values, options);
    }

private:
    int tableIndex(int index) const;   // dataset field -> table field (skips _NullFlags)
    Table& table_;
};

} // namespace brindle::data
