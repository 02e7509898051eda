#pragma once
// A code box of the sales report dialogs: the code edit, the text beside it
// (the item's description or "Code not found.", the stock line's
// description or "Could not find this stock line."), the picker button and
// the record navigator (first, prior, next, last).  Rules:
// endofday/ReportLookups.h; pickers: ReportPickers.h.
//
//   auto* line = new CodeLookupBox(CodeLookupBox::Kind::StockLine, dataFolder, iCoyCode, this);
//   layout->addWidget(line);
//   ... line->code() ...
//
// The edit and the text follow each other as the code is typed; for a
// supplier, customer or cashier the navigator moves to the typed code and
// the text is its name (BUSNAME; FULLNAME or "Could not find this client
// code."; FNAME and LNAME).  A search box (addSearch) moves to the first of
// the company's suppliers or customers whose name holds the typed text.  A table
// that cannot be read shows its message in place of the text (typing goes
// on); a navigator that cannot open its table says so in a message box.
#include <QString>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace brindle::endofday {

class RecordNavigator;

class CodeLookupBox : public QWidget {
    Q_OBJECT
public:
    enum class Kind {
        Item,                 // the text is MATDESC
        ItemDiscontinued,     // the same, "Discontinued item." after a discontinued item's text
        StockLine,            // the text is STKDESC
        Supplier,
        Customer,
        Cashier,
    };

    CodeLookupBox(Kind kind, QString dataFolder, int iCoyCode, QWidget* parent = nullptr);
    ~CodeLookupBox() override;

    Kind kind() const { return kind_; }
    QString code() const;
    void setCode(const QString& code);

    QLineEdit* edit() const { return edit_; }
    QLabel* label() const { return label_; }
    QPushButton* pickButton() const { return pick_; }
    // "First", "Prior", "Next", "Last".
    QPushButton* navigatorButton(const QString& step) const;

    // A search edit under the code row, captioned: for a supplier it
    // searches BUSNAME ("Search by coy. name: "), for a customer LNAME
    // ("Search by last name: ").  Returns the edit.
    QLineEdit* addSearch(const QString& caption);
    QLineEdit* searchEdit() const { return search_; }
    // Reads the table again from its first row (the dialog reopening it)
    // and puts that row's code in the edit.
    void reopen();
    // Puts the code of the row the navigator is on in the edit.
    void fillCurrent();

public slots:
    // Opens the kind's picker modally; a chosen code fills the edit.
    void pick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void describe();
    void navigate(int step);
    void search(const QString& text);
    // The navigator, opened on first use; null (the message shown) when its
    // table cannot be read.
    RecordNavigator* navigator();

    Kind kind_;
    QString dataFolder_;
    int iCoyCode_;
    QLineEdit* edit_ = nullptr;
    QLabel* label_ = nullptr;
    QPushButton* pick_ = nullptr;
    QLineEdit* search_ = nullptr;
    QPushButton* steps_[4] = {};
    std::unique_ptr<RecordNavigator> navigator_;
};

} // namespace brindle::endofday
