#pragma once
// Where each form was last left, and how large: one section per form in the
// lane's YWQCash.ini in the program folder, named after the form.
//
// A section holds Left, Top, Width and Height in pixels (Left and Top of the
// window frame, Width and Height of the window), and for the set-up menu
// "JXSetupForm" also State (0 normal, 1 minimised, 2 maximised).  A missing
// value keeps what the window has; Left and Top of the six picker and report
// dialogs ("ListMatCodesForm", "ListDisCodesForm", "SuppRptDiaForm",
// "RequisitionsDiaForm", "POSStockListForm", "POSListCodesForm") default to
// 0, the top-left corner of the screen.  A value that is not a whole number
// counts as missing, and so does a width or height below 1.
//
// A restored placement that would leave the window off every screen (less
// than a 32-pixel square of it on any screen) brings it back onto the
// primary screen, shrunk to that screen when it is larger.
//
// A few forms keep more values in their section (the system save form its
// Drive and Folder, the order e-mail form the Name last typed): readText()
// and writeText() after restore() and save().
#include <QRect>
#include <QString>

class QWidget;

namespace brindle::platform {

class WindowPlacement {
public:
    // The store in YWQCash.ini of the program folder.
    WindowPlacement();
    explicit WindowPlacement(QString iniPath);

    const QString& path() const { return path_; }

    // Reads Left, Top, Width and Height of section in that order, applying
    // each to the window as it is read, then State for the set-up menu, then
    // brings the window back on screen when needed.  Call it when the form
    // is shown.
    void restore(QWidget& window, const QString& section) const;
    // For the main menu: when the file is missing, creates it empty and
    // leaves the window's placement as designed (returns false); otherwise
    // restores like restore() (returns true).
    bool restoreOrCreate(QWidget& window, const QString& section);
    // Writes Left, Top, Width and Height, and State for the set-up menu.
    // Call it when the form closes.  False when the file cannot be written.
    bool save(const QWidget& window, const QString& section);

    QString readText(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    bool writeText(const QString& section, const QString& key, const QString& value);

    // Restores the window's placement each time it is shown and saves it each
    // time the program hides or closes it (a modal form's done() included),
    // through the store in the program folder.
    static void keep(QWidget& window, const QString& section);

    // The frame rectangle moved (and shrunk) onto the primary screen when
    // less than a 32-pixel square of it lies on any screen; else unchanged.
    static QRect onScreen(const QRect& frame);

    static bool defaultsToTopLeft(const QString& section);
    static bool keepsState(const QString& section);

private:
    QString path_;
};

} // namespace brindle::platform
