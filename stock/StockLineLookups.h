#pragma once
// The two small lists that choose a stock line or a group of a line for a
// code box of another screen, without widgets (stock/forms/
// StockLineLookupForms.h shows them): TStockLineForm's list of the
// company's lines with its sort toggle, and TStockGroupListForm's line box,
// line navigator and the groups of the line.
//
//   StockLineList lines(dataFolder, 1);
//   lines.FormActivate();                 // the lines in table order
//   lines.titleClick(0);                  // first click: code descending
//   lines.setCurrentRow(2);  lines.SelectClick();   // sCodeHolder = its CNTRLCODE
//
//   StockGroupList groups(dataFolder, 1);
//   groups.sLineCode = "BAR";
//   groups.FormActivate();                // BAR's groups, or "Line code not found."
//   groups.SelectClick();                 // sCodeHolder = the group's STKGRP
//
// The line list is the statement "SELECT * FROM STKLINE" / "WHERE COYCODE
// =:iCoyCode" with the company bound, plus one order line after a title
// click; it is read again each time the form becomes active.  The groups
// of a line are those whose STKCOY is the line's.  A table failure is shown
// as a message through platform::dialogs() and leaves an empty list.
#include "stock/Navigator.h"
#include "stock/StockRecords.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace brindle::stock {

namespace LookupText {
inline const QString LineCaptionPrefix = QStringLiteral("View/Select Stock Lines for: ");
inline const QString GroupCaptionPrefix = QStringLiteral("Select/View stock groups of :  ");
inline const QString LineNotFound = QStringLiteral("Line code not found.");
inline const QString MaintenanceFailed = QStringLiteral("Could not open stock line maintenance.  There's a problem!");
} // namespace LookupText

// TStockLineForm.
class StockLineList {
public:
    StockLineList(QString dataFolder, int coyCode);
    int coyCode() const { return coyCode_; }

    // Public fields.
    QString sCodeHolder;   // the chosen line's CNTRLCODE
    QString sSortOrder;    // the last title click's direction, empty at first

    // The activation steps: the caption and the list without an order.
    void FormActivate();
    QString caption() const { return caption_; }
    // The statement the list was last read with.
    const QStringList& statement() const { return statement_; }

    const std::vector<StockLine>& rows() const { return rows_; }
    int currentRow() const { return current_; }
    void setCurrentRow(int index);
    void move(NavMove m) { setCurrentRow(movedRow(current_, int(rows_.size()), m)); }

    // A click on the title of column 0 ("Line Code") or 1 ("Description"):
    // the direction flips ("DESC" to "ASC", anything else to "DESC") and the
    // list is read in that order.
    void titleClick(int column);
    // The title drawn bold, -1 for none.
    int boldTitle() const { return boldTitle_; }

    // "Select": sCodeHolder takes the current row's code (empty for an empty
    // list); the form then closes with OK.
    void SelectClick();

private:
    void run(const QString& orderLine);

    QString dataFolder_;
    int coyCode_;
    QString caption_;
    QStringList statement_;
    std::vector<StockLine> rows_;
    int current_ = -1;
    int boldTitle_ = -1;
};

// TStockGroupListForm.
class StockGroupList {
public:
    StockGroupList(QString dataFolder, int coyCode);
    int coyCode() const { return coyCode_; }

    // Public fields.
    QString sLineCode;     // the line shown first; empty: the company's first line
    QString sCodeHolder;   // the chosen group's STKGRP

    // The activation steps: the caption, the lines, and sLineCode (or the
    // current line's code) written into "Line Code : ".
    void FormActivate();
    QString caption() const { return caption_; }

    // "Line Code : " and "Description :".
    const QString& lineCode() const { return lineCode_; }
    const QString& lineDescription() const { return lineDescription_; }
    // Each change of "Line Code : ": the line is located among the company's
    // lines (exact, case kept); found, its description and groups show;
    // not found, "Line code not found." and the grid keeps its groups.
    void setLineCode(const QString& code);
    // The line navigator: writes the line's code into "Line Code : ".
    void moveLine(NavMove move);

    const std::vector<StockLine>& lines() const { return lines_; }
    const std::vector<StockGroup>& groups() const { return groups_; }
    int currentGroup() const { return currentGroup_; }
    void setCurrentGroup(int index);
    void moveGroup(NavMove m) { setCurrentGroup(movedRow(currentGroup_, int(groups_.size()), m)); }

    // After "New": the lines and the groups read again.
    void readAgain();
    // "Select": sCodeHolder takes the current group's code (empty when the
    // line has none); the form then closes with OK.
    void SelectClick();

private:
    QString dataFolder_;
    int coyCode_;
    QString caption_;
    std::vector<StockLine> lines_;
    int currentLine_ = -1;
    QString lineCode_;
    QString lineDescription_;
    std::vector<StockGroup> groups_;
    int currentGroup_ = -1;
};

} // namespace brindle::stock
