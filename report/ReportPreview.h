// The preview window: a laid-out report on screen, with page navigation,
// fit-to-page and actual-size zoom, print and save (PDF first, then CSV,
// spreadsheet and text).  It is not modal; at most one preview per report
// title is open at a time.
#pragma once

#include "report/PageList.h"
#include "report/ReportPrint.h"

#include <QMainWindow>
#include <functional>

class QLabel;
class QScrollArea;

namespace brindle::report {

class PageView;

class ReportPreview : public QMainWindow {
    Q_OBJECT
public:
    // Opens the preview maximised, active (it has the focus) and zoomed to
    // fit the page.  Returns
    // nullptr, opening nothing, when a preview of the same title is open.
    static ReportPreview* open(PageList pages, PrintTarget target = PrintTarget::current(),
                               QWidget* parent = nullptr);
    static bool isActive(const QString& title);
    static ReportPreview* find(const QString& title);
    // Takes the minimise button off every open preview window (a report
    // dialog does it at each run, before the new preview opens).
    static void removeMinimiseButtons();

    ~ReportPreview() override;

    // Returns when the window has closed; the rest of the application stays
    // usable meanwhile.
    void waitUntilClosed();

    const PageList& pages() const { return pages_; }
    int pageCount() const { return pages_.pageCount(); }
    int currentPage() const { return current_; }  // from 0
    void showPage(int index);
    void firstPage() { showPage(0); }
    void previousPage() { showPage(current_ - 1); }
    void nextPage() { showPage(current_ + 1); }
    void lastPage() { showPage(pageCount() - 1); }

    void fitToPage();
    void setZoom(double zoom);  // 1.0 is actual size
    double zoom() const { return zoom_; }
    bool fitsPage() const { return fit_; }

    bool print(QString* error = nullptr);
    bool saveAs(const QString& path, QString* error = nullptr);
    // Asks for a file and saves to it; false when cancelled or failed.
    bool save();

    // How the save command asks for a file name (a file dialog unless a
    // test replaces it).  Returns an empty string when cancelled.
    using FileChooser = std::function<QString(QWidget* parent, const QString& suggestedName,
                                              const QString& filters)>;
    static void setFileChooser(FileChooser chooser);
    // A file name typed without a suffix gets the one of the file type
    // chosen in the dialog ("CSV file (*.csv)"), so the type decides the format.
    static QString withFilterSuffix(const QString& path, const QString& filter);

signals:
    void closed();

protected:
    // Closing while one of the preview's own dialogs is open (its "Save
    // report" dialog, a warning) closes that dialog first and the preview
    // once the dialog has returned: the dialogs are children of the window,
    // so deleting the window under a running dialog would free it twice.
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Escape closes the preview, as "Close" does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    ReportPreview(PageList pages, PrintTarget target, QWidget* parent);
    void updateView();
    // Runs a step that may show dialogs over the preview; false when the
    // preview was closed meanwhile (it has then been closed).
    bool withDialogs(const std::function<void()>& step);
    void showWarning(const QString& text);

    PageList pages_;
    PrintTarget target_;
    int current_ = 0;
    double zoom_ = 1.0;
    bool fit_ = true;
    PageView* view_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QString title_;
    int dialogsOpen_ = 0;
    bool closeAsked_ = false;
};

}  // namespace brindle::report
