#include "report/ReportPreview.h"

#include "platform/Dialogs.h"
#include "report/ReportExport.h"
#include "report/ReportRender.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QToolBar>

namespace brindle::report {

namespace {


QHash<QString, ReportPreview*>& openPreviews()
{
    static QHash<QString, ReportPreview*> previews;
    return previews;
}

ReportPreview::FileChooser& fileChooser()
{
    static ReportPreview::FileChooser chooser = [](QWidget* parent, const QString& suggested,
                                                   const QString& filters) {
        QString chosenFilter;
        const QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("Save report"),
                                                          suggested, filters, &chosenFilter);
        return ReportPreview::withFilterSuffix(path, chosenFilter);
    };
    return chooser;
}

}  // namespace

// Paints the shown page at the preview's zoom.
class PageView : public QWidget {
public:
    explicit PageView(QWidget* parent) : QWidget(parent) {}
    void setPage(const Page* page, double dotsPerMm)
    {
        page_ = page;
        dotsPerMm_ = dotsPerMm;
        const QSize size = page ? QSize(qRound(page->widthMm * dotsPerMm), qRound(page->heightMm * dotsPerMm))
                                : QSize(1, 1);
        setFixedSize(size);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        if (page_)
            paintPage(painter, *page_, dotsPerMm_);
    }

private:
    const Page* page_ = nullptr;
    double dotsPerMm_ = 1;
};

ReportPreview* ReportPreview::open(PageList pages, PrintTarget target, QWidget* parent)
{
    if (isActive(pages.title))
        return nullptr;
    auto* preview = new ReportPreview(std::move(pages), target, parent);
    preview->showMaximized();
    // The new window takes the focus, so that Escape and the keys a person
    // presses next reach it and not the dialog that opened it.
    preview->raise();
    preview->activateWindow();
    preview->fitToPage();
    return preview;
}

// A preview minimised behind the modal report dialogs could not be reached
// again to close it, and while it is open its dialog refuses another run.
void ReportPreview::removeMinimiseButtons()
{
    constexpr Qt::WindowFlags kKept = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                      | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* preview = qobject_cast<report::ReportPreview*>(w);
        if (!preview)
            continue;
        const Qt::WindowFlags flags = preview->windowFlags();
        if ((flags & Qt::CustomizeWindowHint) && !(flags & Qt::WindowMinimizeButtonHint))
            continue;   // done by an earlier run
        // New flags hide a window that is shown; it comes back as it was.
        const bool shown = preview->isVisible();
        const Qt::WindowStates state = preview->windowState();
        preview->setWindowFlags((preview->windowFlags() | kKept) & ~Qt::WindowMinimizeButtonHint);
        if (shown) {
            preview->setWindowState(state);
            preview->show();
        }
    }
}

bool ReportPreview::isActive(const QString& title)
{
    return openPreviews().contains(title);
}

ReportPreview* ReportPreview::find(const QString& title)
{
    return openPreviews().value(title, nullptr);
}

QString ReportPreview::withFilterSuffix(const QString& path, const QString& filter)
{
    // A name whose suffix names no file type ("Sales 15.03.2024", "Stock
    // v1.2") takes the chosen type's.
    bool known = false;
    formatForSuffix(path, &known);
    if (path.isEmpty() || known)
        return path;
    // "CSV file (*.csv)": the suffix between "*." and ")"
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)\\)"));
    const QRegularExpressionMatch match = pattern.match(filter);
    return match.hasMatch() ? path + u'.' + match.captured(1) : path;
}

void ReportPreview::setFileChooser(FileChooser chooser)
{
    fileChooser() = std::move(chooser);
}

ReportPreview::ReportPreview(PageList pages, PrintTarget target, QWidget* parent)
    : QMainWindow(parent,
                  Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                      Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      pages_(std::move(pages)),
      target_(target),
      title_(pages_.title)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title_.isEmpty() ? QStringLiteral("Print preview") : title_);
    openPreviews().insert(title_, this);

    auto* bar = addToolBar(QStringLiteral("Preview"));
    bar->setMovable(false);
    bar->addAction(QStringLiteral("Fit to page"), this, &ReportPreview::fitToPage);
    bar->addAction(QStringLiteral("100%"), this, [this] { setZoom(1.0); });
    bar->addSeparator();
    bar->addAction(QStringLiteral("First"), this, &ReportPreview::firstPage);
    bar->addAction(QStringLiteral("Previous"), this, &ReportPreview::previousPage);
    pageLabel_ = new QLabel(bar);
    bar->addWidget(pageLabel_);
    bar->addAction(QStringLiteral("Next"), this, &ReportPreview::nextPage);
    bar->addAction(QStringLiteral("Last"), this, &ReportPreview::lastPage);
    bar->addSeparator();
    bar->addAction(QStringLiteral("Print"), this, [this] {
        QString error;
        if (!print(&error))
            showWarning(error);
    });
    bar->addAction(QStringLiteral("Save"), this, [this] { save(); });
    bar->addSeparator();
    QAction* closeAction = bar->addAction(QStringLiteral("Close"), this, &QWidget::close);
    closeAction->setObjectName(QStringLiteral("CloseAction"));

    scroll_ = new QScrollArea(this);
    scroll_->setAlignment(Qt::AlignCenter);
    scroll_->setBackgroundRole(QPalette::Dark);
    view_ = new PageView(scroll_);
    scroll_->setWidget(view_);
    setCentralWidget(scroll_);
    updateView();
}

ReportPreview::~ReportPreview()
{
    auto& previews = openPreviews();
    if (previews.value(title_) == this)
        previews.remove(title_);
}

void ReportPreview::closeEvent(QCloseEvent* event)
{
    if (dialogsOpen_ > 0) {
        event->ignore();
        closeAsked_ = true;
        for (QDialog* dialog : findChildren<QDialog*>())
            if (dialog->isVisible())
                dialog->reject();
        return;
    }
    auto& previews = openPreviews();
    if (previews.value(title_) == this)
        previews.remove(title_);
    event->accept();
    emit closed();
}

void ReportPreview::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void ReportPreview::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (fit_)
        updateView();
}

void ReportPreview::waitUntilClosed()
{
    if (!isVisible())
        return;
    QEventLoop loop;
    connect(this, &ReportPreview::closed, &loop, &QEventLoop::quit);
    loop.exec();
}

void ReportPreview::showPage(int index)
{
    if (pageCount() == 0)
        return;
    current_ = std::clamp(index, 0, pageCount() - 1);
    updateView();
}

void ReportPreview::fitToPage()
{
    fit_ = true;
    updateView();
}

void ReportPreview::setZoom(double zoom)
{
    fit_ = false;
    zoom_ = std::clamp(zoom, 0.1, 8.0);
    updateView();
}

void ReportPreview::updateView()
{
    const QScreen* screen = this->screen();
    const double screenDotsPerMm = (screen ? screen->logicalDotsPerInch() : 96.0) / kMmPerInch;
    const Page* page = pageCount() > 0 ? &pages_.pages[size_t(current_)] : nullptr;
    if (fit_ && page) {
        const QSize area = scroll_->viewport()->size() - QSize(8, 8);
        const double zx = area.width() / (page->widthMm * screenDotsPerMm);
        const double zy = area.height() / (page->heightMm * screenDotsPerMm);
        zoom_ = std::clamp(std::min(zx, zy), 0.1, 8.0);
    }
    view_->setPage(page, screenDotsPerMm * zoom_);
    pageLabel_->setText(pageCount() == 0 ? QStringLiteral("No pages")
                                         : QStringLiteral(" Page %1 of %2 ")
                                               .arg(current_ + 1)
                                               .arg(pageCount()));
}

bool ReportPreview::print(QString* error)
{
    return printReport(pages_, target_, 1, error);
}

bool ReportPreview::saveAs(const QString& path, QString* error)
{
    return exportReport(pages_, path, formatForPath(path), error);
}

bool ReportPreview::withDialogs(const std::function<void()>& step)
{
    ++dialogsOpen_;
    step();
    --dialogsOpen_;
    if (!closeAsked_)
        return true;
    closeAsked_ = false;
    close();
    return false;
}

void ReportPreview::showWarning(const QString& text)
{
    withDialogs([&text] { platform::dialogs().warning(text); });
}

bool ReportPreview::save()
{
    const QString filters = QStringLiteral(
        "PDF file (*.pdf);;CSV file (*.csv);;Excel spreadsheet (*.xlsx);;Text file (*.txt)");
    QString suggested = title_.isEmpty() ? QStringLiteral("report") : title_;
    suggested.replace(u'/', u'-');
    QString path;
    if (!withDialogs([&] { path = fileChooser()(this, suggested + QStringLiteral(".pdf"), filters); }))
        return false;
    if (path.isEmpty())
        return false;
    QString error;
    if (!saveAs(path, &error)) {
        showWarning(error);
        return false;
    }
    return true;
}

}  // namespace brindle::report
