/*
 * Shows the price-list loading, update and inventory export screens, with two pickers for a file
 * and a folder. The loading and update screens keep their state in a model: a control's signal
 * changes the model and, where other controls depend on it, redraw paints the model back.
 * ListScreenParts holds the steps those two share. Long work runs on a worker thread while a local
 * event loop keeps the window painting, and progress comes back as queued calls. A running flag
 * keeps each of the three screens from closing meanwhile. The openers at the end connect the
 * screens to the hub.
 */
#include "pricelists/forms/PriceListForms.h"

#include "data/Table.h"
#include "platform/Dialogs.h"
#include "platform/WindowPlacement.h"
#include "pricelists/InventoryExport.h"
#include "pricelists/ListScreens.h"
#include "shell/forms/FormWidgets.h"
#include "stock/StockRecords.h"
#include "stock/StockValues.h"
#include "stock/forms/HubScreens.h"

#include <QApplication>

#include <algorithm>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTreeView>
#include <QVBoxLayout>

namespace brindle::pricelists::forms {

using shell::forms::box;
using shell::forms::button;

namespace {

void paintWheat(QWidget* w)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, stock::kWheat);
    w->setPalette(p);
    // Makes the widget fill itself with the Window colour before it paints, which a child widget
    // does not do by default.
    w->setAutoFillBackground(true);
}

QCheckBox* tick(QWidget* parent, const QString& caption, const char* name)
{
    auto* b = new QCheckBox(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QLabel* namedLabel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setWordWrap(true);
    return l;
}

// Runs work on a worker thread while the calling screen's event loop keeps
// running (so it repaints and shows progress); returns work's result.  The
// work must touch no widget: progress reaches the screen queued.
template <typename Result>
Result runOffTheWindow(const std::function<Result()>& work)
{
    // Result and failure are written by the worker and read here only after wait(), so they need
    // no lock. Result must be default-constructible and assignable.
    Result result{};
    std::exception_ptr failure;
    QEventLoop loop;
    QThread* thread = QThread::create([&] {
        try {
            result = work();
        } catch (...) {
            // An exception that left the thread's function would end the program, so it is carried
            // over and thrown again in the caller's thread once the worker is gone.
            failure = std::current_exception();
        }
    });
    // The signal comes from the worker and the loop lives in the calling thread, so quit arrives
    // as a queued event. A worker that ends before exec() is entered therefore still ends the
    // loop, as the event is waiting there.
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    // Keys and clicks are kept out while this loop runs, so the user cannot start a second run or
    // change the options under the first. Painting, timers and queued progress calls still get
    // through.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // finished is sent shortly before the thread has really ended, and deleting a QThread that is
    // still running crashes, so wait() must stay between the loop and the delete.
    thread->wait();
    delete thread;
    if (failure)
        std::rethrow_exception(failure);
    return result;
}

// The progress of a run as the screens show it.
QString progressText(const RunProgress& p)
{
    if (p.phase == RunProgress::Phase::Reading)
        return QStringLiteral("Reading line %1 of %2.").arg(p.linesRead).arg(p.linesTotal);
    // After the reading phase linesTotal stands for the lines read. With 500 lines and 40 of 120
    // rows written the text is "500 lines read.  Rows written: 40 of 120."
    return QStringLiteral("%1 lines read.  Rows written: %2 of %3.").arg(p.linesTotal).arg(p.rowsWritten).arg(p.rowsTotal);
}

void setProgress(QProgressBar* bar, QLabel* label, const RunProgress& p)
{
    const bool reading = p.phase == RunProgress::Phase::Reading;
    // A maximum of 0 with a minimum of 0 turns a QProgressBar into a busy indicator, so an empty
    // list or a run with no rows to write gets the range 0 to 1 instead.
    bar->setMaximum(std::max(1, reading ? p.linesTotal : p.rowsTotal));
    bar->setValue(reading ? p.linesRead : p.rowsWritten);
    label->setText(progressText(p));
}

// A ProgressSink, called on the worker thread, that updates the screen.
ProgressSink queuedProgress(QObject* screen, std::function<void(const RunProgress&)> show)
{
    QPointer<QObject> guard(screen);
    return [guard, show](const RunProgress& p) {
        // The call is posted to the thread the screen lives in, so show touches its widgets only
        // there. p is copied into the lambda because the reference need not last until the call is
        // delivered.
        QMetaObject::invokeMethod(
            guard.data(), [guard, show, p] {
                // Tested on delivery, not only on posting: the screen may have been destroyed in
                // between.
                if (guard)
                    show(p);
            },
            Qt::QueuedConnection);
    };
}

void showAll(const QStringList& messages)
{
    for (const QString& m : messages)
        platform::dialogs().showMessage(m);
}

} // namespace

// The controls the loading and update screens share, and the steps both
// take with them alike: activation, the redraw of the shared controls, "Get
// List" and the run itself.
struct ListScreenParts {
    // Borrowed pointers: the controls belong to the form as Qt children, and each form builds this
    // struct afresh through its parts() method. Both parts() methods fill it by position, so the
    // order here must match theirs; two buttons swapped would still compile and then act for each
    // other.
    QDialog* screen;
    QComboBox* sources;
    QLabel* fileLabel;
    QPushButton* getList;
    QPushButton* run;
    QPushButton* exit;
    QProgressBar* progress;
    QLabel* progressLabel;

    template <class Model>
    void activate(Model& m) const
    {
        try {
            m.activate();
        } catch (const data::DataError& e) {
            // The error is shown but does not end the activation: the list is still filled from
            // the entries the model has, so the screen comes up usable enough to be closed or
            // tried again.
            platform::dialogs().error(QString::fromUtf8(e.what()));
        }
        sources->clear();
        sources->addItems(m.entries());
        sources->setCurrentIndex(m.entry);
        paintWheat(screen);
    }

    template <class Model>
    void drawHead(const Model& m) const
    {
        screen->setWindowTitle(m.caption);
        if (sources->currentIndex() != m.entry)
            sources->setCurrentIndex(m.entry);
        fileLabel->setText(m.label);
    }

    template <class Model>
    void drawButtons(const Model& m, bool runEnabled) const
    {
        // The run button follows the model's own test, the other controls only bLoading. A redraw
        // with bLoading false therefore also undoes the disabling done by runOnScreen and hides
        // the bar again.
        run->setEnabled(runEnabled);
        getList->setEnabled(!m.bLoading);
        exit->setEnabled(!m.bLoading);
        sources->setEnabled(!m.bLoading);
        progress->setVisible(m.bLoading);
    }

    // "Get List": the picker, then activation again (back from a dialog the
    // screen opened), then the file chosen.
    template <class Model>
    void getFile(Model& m, const std::function<void()>& formActivate) const
    {
        // Forgotten before the picker opens, so that a cancelled picker does not leave the earlier
        // file selected.
        m.sFileName.clear();
        TLoadSupplierListFile picker(screen);
        platform::dialogs().runModal(picker);
        // Activation has to come before fileChosen, so that whatever it sets up in the model is in
        // place when the file arrives. Without a confirmed path fileChosen gets an empty string.
        formActivate();
        m.fileChosen(picker.bFileSel ? picker.sFileLoc : QString());
    }

    // The signals both screens handle alike: a source chosen, a supplier
    // code typed, the GST box, and the three buttons.
    template <class Model>
    void connectShared(Model& m, QLineEdit* suppCode, QCheckBox* addGst, const std::function<void()>& redraw,
                       const std::function<void()>& getListClick, const std::function<void()>& runClick) const
    {
        // activated is sent for the user's choice only, not for setCurrentIndex, so the combo can
        // be set in drawHead without calling chooseEntry again. The model is held by reference: it
        // is the form's own, and the connections end with the screen given as their context.
        QObject::connect(sources, qOverload<int>(&QComboBox::activated), screen, [&m, redraw](int i) {
            m.chooseEntry(i);
            redraw();
        });
        // textEdited, unlike textChanged, is not sent by setText, so a redraw may write the code
        // back into the box without coming round here again.
        QObject::connect(suppCode, &QLineEdit::textEdited, screen, [&m, redraw](const QString& t) {
            m.setSupplierCode(t);
            redraw();
        });
        // Only stores the choice, without a redraw. toggled is also sent by setChecked, which is
        // why both redraw methods block this box's signals while they set it.
        QObject::connect(addGst, &QCheckBox::toggled, screen, [&m](bool on) { m.bAddGST = on; });
        QObject::connect(getList, &QPushButton::clicked, screen, getListClick);
        QObject::connect(run, &QPushButton::clicked, screen, runClick);
        QObject::connect(exit, &QPushButton::clicked, screen, &QDialog::close);
    }

    // "Load" or "Update": the run off the window, then the screen redrawn
    // idle and the run's messages shown.
    template <class Model>
    void runList(Model& m, bool& running, const std::function<ScreenOutcome(const ProgressSink&)>& work,
                 const QString& failed, const std::function<void()>& redraw) const;
};

namespace {

// Runs a load or update off the window: the given controls disabled, the
// progress bar and its label following the run, the wait cursor shown; an
// error the run lets escape ends it with its text and the screen's failure
// message.
ScreenOutcome runOnScreen(QObject* screen, QProgressBar* bar, QLabel* label, std::initializer_list<QWidget*> disable,
                          const std::function<ScreenOutcome(const ProgressSink&)>& run, const QString& failed)
{
    // The controls are still disabled when this function returns; the redraw in runList enables
    // them again according to the model.
    for (QWidget* w : disable)
        w->setEnabled(false);
    bar->setValue(0);
    bar->setVisible(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Bar and label are captured as plain pointers. They are children of the screen, so the guard
    // that queuedProgress keeps on the screen covers them too.
    const ProgressSink sink = queuedProgress(screen, [bar, label](const RunProgress& p) { setProgress(bar, label, p); });
    ScreenOutcome outcome;
    try {
        outcome = runOffTheWindow<ScreenOutcome>([&] { return run(sink); });
    } catch (const std::exception& e) {
        // Caught here so that the cursor is restored below and runList goes on to its redraw. The
        // messages then hold two entries, the error's own text first and the screen's general
        // failure message after it.
        outcome.messages = QStringList{QString::fromUtf8(e.what()), failed};
    }
    QApplication::restoreOverrideCursor();
    // Progress posted by the worker was queued ahead of the signal that ends the event loop, so it
    // has been delivered by now and does not fill the label again.
    label->clear();
    return outcome;
}

// Runs cut short on any lane are completed before a screen works on the
// tables, and the user told.
void completeLeftRuns(const QString& dataFolder)
{
    // An empty message means there is nothing to tell, and the screen opens without a word.
    const QString message = completedRunsMessage(completePriceRuns(dataFolder));
    if (!message.isEmpty())
        platform::dialogs().information(message);
}

} // namespace

// The order of steps matters. The running flag goes up before the worker starts, so that
// closeEvent refuses from the first moment. Afterwards bLoading is cleared before the redraw, as
// drawButtons would otherwise leave the controls locked. The messages come last, over a screen
// that is already idle. running is the form's own flag, passed by reference so that closeEvent
// sees the change.
template <class Model>
void ListScreenParts::runList(Model& m, bool& running, const std::function<ScreenOutcome(const ProgressSink&)>& work,
                              const QString& failed, const std::function<void()>& redraw) const
{
    running = true;
    // work uses the model on the worker thread. Nothing in this thread may touch the model until
    // runOnScreen returns, which it does only after the worker has ended.
    const ScreenOutcome outcome =
        runOnScreen(screen, progress, progressLabel, {run, getList, exit, sources}, work, failed);
    running = false;
    m.bLoading = false;
    redraw();
    showAll(outcome.messages);
}

// ------------------------------------------------------------------ pickers

TLoadSupplierListFile::TLoadSupplierListFile(QWidget* parent) : QDialog(parent)
{
    // A path can be typed, clicked in the tree or found with Browse. All three end up in PathEdit,
    // and ConfirmButtonClick reads nothing else.
    setObjectName(QStringLiteral("LoadSupplierListFile"));
    setWindowTitle(QStringLiteral("Loading supplier's price list"));
    PathEdit = box(this, "PathEdit");
    BrowseButton = button(this, QStringLiteral("&Browse"), "BrowseButton");
    ConfirmButton = button(this, QStringLiteral("Con&firm"), "ConfirmButton");
    CancelButton = button(this, QStringLiteral("&Cancel"), "CancelButton");
    ConfirmButton->setDefault(true);
    files_ = new QFileSystemModel(this);
    // QFileSystemModel reads no folders at all until a root path is set.
    files_->setRootPath(QDir::rootPath());
    files_->setNameFilters({QStringLiteral("*.txt"), QStringLiteral("*.TXT"), QStringLiteral("*.csv"),
                            QStringLiteral("*.CSV")});
    // Files that do not match are left out; by default the model would show them greyed.
    files_->setNameFilterDisables(false);
    FileView = new QTreeView(this);
    FileView->setObjectName(QStringLiteral("FileView"));
    FileView->setModel(files_);
    FileView->setCurrentIndex(files_->index(QDir::homePath()));
    // Column 0 is the name; size, type and date are hidden.
    for (int c = 1; c < files_->columnCount(); ++c)
        FileView->hideColumn(c);
    connect(FileView, &QTreeView::clicked, this, [this](const QModelIndex& i) { PathEdit->setText(files_->filePath(i)); });

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Load prices from :"), this));
    row->addWidget(PathEdit, 1);
    row->addWidget(BrowseButton);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ConfirmButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(FileView, 1);
    layout->addLayout(buttons);
    resize(560, 420);

    connect(BrowseButton, &QPushButton::clicked, this, &TLoadSupplierListFile::BrowseButtonClick);
    connect(ConfirmButton, &QPushButton::clicked, this, &TLoadSupplierListFile::ConfirmButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TLoadSupplierListFile::BrowseButtonClick()
{
    QFileDialog chooser(this);
    // Set before the other properties, as Qt asks for this option in particular.
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setFileMode(QFileDialog::ExistingFile);
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    chooser.setNameFilters({QStringLiteral("Text files (*.txt *.TXT)"), QStringLiteral(" Comma delimited (*.csv *.CSV)")});
    // A cancelled chooser leaves the path box as it was.
    if (platform::dialogs().runModal(chooser) != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return;
    PathEdit->setText(chooser.selectedFiles().constFirst());   // as chosen: case matters on Linux
}

// Closes the dialog with accept() even when the path is empty, so the dialog's result does not
// tell whether a file was chosen. Callers must look at bFileSel, and at sFileLoc only when it is
// true. A path of blanks alone is trimmed to nothing and counts as none.
void TLoadSupplierListFile::ConfirmButtonClick()
{
    const QString path = PathEdit->text().trimmed();
    if (path.isEmpty()) {
        platform::dialogs().warning(QStringLiteral("No file selected."));
        bFileSel = false;
    } else {
        sFileLoc = path;
        bFileSel = true;
    }
    accept();
}

// The folder counterpart of the file picker: the tree lists folders only, without the "." and ".."
// entries, and a click copies the folder's path into the box that ConfirmButtonClick reads.
TSetExportDirectory::TSetExportDirectory(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SetExportDirectory"));
    setWindowTitle(QStringLiteral("Setting export destination"));
    FolderEdit = box(this, "FolderEdit");
    ConfirmButton = button(this, QStringLiteral("Con&firm"), "ConfirmButton");
    CancelButton = button(this, QStringLiteral("&Cancel"), "CancelButton");
    ConfirmButton->setDefault(true);
    folders_ = new QFileSystemModel(this);
    folders_->setRootPath(QDir::rootPath());
    folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    FolderView = new QTreeView(this);
    FolderView->setObjectName(QStringLiteral("FolderView"));
    FolderView->setModel(folders_);
    FolderView->setCurrentIndex(folders_->index(QDir::homePath()));
    for (int c = 1; c < folders_->columnCount(); ++c)
        FolderView->hideColumn(c);
    connect(FolderView, &QTreeView::clicked, this,
            [this](const QModelIndex& i) { FolderEdit->setText(folders_->filePath(i)); });
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Export destination :"), this));
    row->addWidget(FolderEdit, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ConfirmButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(FolderView, 1);
    layout->addLayout(buttons);
    resize(520, 400);
    connect(ConfirmButton, &QPushButton::clicked, this, &TSetExportDirectory::ConfirmButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Answers through bFileSel and sFileLoc just as the file picker does, and likewise closes after
// the warning about an empty box.
void TSetExportDirectory::ConfirmButtonClick()
{
    const QString folder = FolderEdit->text().trimmed();
    if (folder.isEmpty()) {
        platform::dialogs().warning(QStringLiteral("No folder selected."));
        bFileSel = false;
    } else {
        sFileLoc = folder;
        bFileSel = true;
    }
    accept();
}

// ------------------------------------------------------------------ loading

TLoadpricesForm::TLoadpricesForm(const QString& dataFolder, QWidget* parent)
    : QDialog(parent), model_(std::make_unique<PriceLoadModel>(dataFolder))
{
    setObjectName(QStringLiteral("LoadpricesForm"));
    SourceCombo = new QComboBox(this);
    SourceCombo->setObjectName(QStringLiteral("SourceCombo"));
    SourceCombo->setMaxVisibleItems(13);
    FileLabel = namedLabel(this, "FileLabel");
    GetListButton = button(this, QStringLiteral("Get List"), "GetListButton");
    GetListButton->setToolTip(QStringLiteral("Get the price list you want to import from"));
    LoadButton = button(this, QStringLiteral("Load"), "LoadButton");
    LoadButton->setToolTip(QStringLiteral("Load the selected price list file into the inventory"));
    ExitButton = button(this, QStringLiteral("Exit"), "ExitButton");
    AddGSTBox = tick(this, QStringLiteral("Add G.S.T. to prices"), "AddGSTBox");
    SuppCodeEdit = box(this, "SuppCodeEdit", stock::kSupplierTable, QStringLiteral("SUPPCODE"));
    SuppNameLabel = namedLabel(this, "SuppNameLabel");
    ImportGroup = new QGroupBox(QStringLiteral("  Import  "), this);
    ImportGroup->setObjectName(QStringLiteral("ImportGroup"));
    LinesGroupsBox = tick(ImportGroup, QStringLiteral("Includes lines and groups"), "LinesGroupsBox");
    (new QVBoxLayout(ImportGroup))->addWidget(LinesGroupsBox);
    DistributorBox = tick(this, QStringLiteral("Includes distributor price."), "DistributorBox");
    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    ProgressLabel = namedLabel(this, "ProgressLabel");

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Stock list is from  :"), SourceCombo);
    form->addRow(QString(), FileLabel);
    auto* supplier = new QHBoxLayout;
    supplier->addWidget(SuppCodeEdit);
    supplier->addWidget(SuppNameLabel, 1);
    form->addRow(QStringLiteral("Supplier's Code is: "), supplier);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {GetListButton, LoadButton, ExitButton})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(AddGSTBox);
    layout->addWidget(ImportGroup);
    layout->addWidget(DistributorBox);
    layout->addWidget(Progress);
    layout->addWidget(ProgressLabel);
    layout->addLayout(buttons);

    // Must stay below the creation of the controls: parts() copies the pointers as they are at
    // this moment, and connecting an unset one would fail.
    parts().connectShared(
        *model_, SuppCodeEdit, AddGSTBox, [this] { redraw(); }, [this] { GetListButtonClick(); },
        [this] { LoadButtonClick(); });
    // These two boxes only store their state in the model, which load reads later. Nothing else on
    // the screen is redrawn for them.
    connect(LinesGroupsBox, &QCheckBox::toggled, this, [this](bool on) { model_->includesLinesAndGroups = on; });
    connect(DistributorBox, &QCheckBox::toggled, this, [this](bool on) { model_->includesDistributorPrice = on; });
}

// Defined in this file because model_ is a unique_ptr, which needs the complete model type
// wherever the destructor is generated.
TLoadpricesForm::~TLoadpricesForm() = default;

void TLoadpricesForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window gets a show event again when it is restored from being minimised; shown_ keeps the
    // start-up work to the first one. Runs cut short earlier are completed before FormActivate, so
    // the model is activated on finished tables.
    if (!shown_) {
        shown_ = true;
        completeLeftRuns(model_->dataFolder());
        FormActivate();
    }
}

// Called on the first show, and again by getFile when the picker has closed.
void TLoadpricesForm::FormActivate()
{
    parts().activate(*model_);
    redraw();
}

ListScreenParts TLoadpricesForm::parts()
{
    return {this, SourceCombo, FileLabel, GetListButton, LoadButton, ExitButton, Progress, ProgressLabel};
}

// Paints the model onto the controls and changes nothing in the model. Call it after any change to
// the model that shows elsewhere on the screen.
void TLoadpricesForm::redraw()
{
    const PriceLoadModel& m = *model_;
    parts().drawHead(m);
    SuppCodeEdit->setVisible(m.panels.supplierControls);
    SuppNameLabel->setVisible(m.panels.supplierControls);
    SuppNameLabel->setText(m.supplierLabel);
    AddGSTBox->setEnabled(m.panels.addGstEnabled && !m.bLoading);
    // setChecked sends toggled, whose handlers would write into the model while it is being
    // painted. The blockers last to the end of the method, so they cover the boxes set further
    // down as well.
    const QSignalBlocker b1(AddGSTBox), b2(LinesGroupsBox), b3(DistributorBox);
    AddGSTBox->setChecked(m.bAddGST);
    ImportGroup->setVisible(m.panels.import);
    LinesGroupsBox->setChecked(m.includesLinesAndGroups);
    DistributorBox->setVisible(m.panels.distributorPrice);
    DistributorBox->setChecked(m.includesDistributorPrice);
    parts().drawButtons(m, m.loadEnabled());
}

void TLoadpricesForm::GetListButtonClick()
{
    parts().getFile(*model_, [this] { FormActivate(); });
    // FormActivate, called inside getFile, has already redrawn, but that was before fileChosen.
    // This second redraw shows the file and sets the Load button for it.
    redraw();
}

void TLoadpricesForm::LoadButtonClick()
{
    // The button is enabled by the same test in redraw, but not every change to the model is
    // followed by a redraw, so the test is made again on the click.
    if (!model_->loadEnabled())
        return;
    // Written to the label only, not to the model, so the redraw at the end of runList puts the
    // model's own text back.
    FileLabel->setText(QStringLiteral("Loading stock list....please wait."));
    // The first lambda runs on the worker thread, so load must reach the screen through the sink
    // alone. The last one runs in this thread when the worker has ended.
    parts().runList(
        *model_, running_, [this](const ProgressSink& sink) { return model_->load(sink); },
        QStringLiteral("Stock list load did not complete. You may need to run update."), [this] { redraw(); });
}

void TLoadpricesForm::closeEvent(QCloseEvent* event)
{
    // Closing is refused during a run because the worker is still using model_, and the bar and
    // label still follow it. The Exit button is connected to close() and so passes through here
    // too.
    if (running_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// ------------------------------------------------------------------ updating

TMaterialsPriceUpdateForm::TMaterialsPriceUpdateForm(const QString& dataFolder, QWidget* parent)
    : QDialog(parent), model_(std::make_unique<PriceUpdateModel>(dataFolder)), dataFolder_(dataFolder)
{
    setObjectName(QStringLiteral("MaterialsPriceUpdateForm"));
    SourceCombo = new QComboBox(this);
    SourceCombo->setObjectName(QStringLiteral("SourceCombo"));
    SourceCombo->setMaxVisibleItems(12);
    FileLabel = namedLabel(this, "FileLabel");
    GetListButton = button(this, QStringLiteral("Get List"), "GetListButton");
    GetListButton->setToolTip(QStringLiteral("Get the price list you want to import from"));
    UpdateButton = button(this, QStringLiteral("Update"), "UpdateButton");
    UpdateButton->setToolTip(QStringLiteral("Load the price list into the meterials table"));
    ExitButton = button(this, QStringLiteral("Exit"), "ExitButton");
    CreateNewBox = tick(this, QStringLiteral("Create new items"), "CreateNewBox");
    SuppCodeEdit = box(this, "SuppCodeEdit", stock::kSupplierTable, QStringLiteral("SUPPCODE"));
    SuppNameLabel = namedLabel(this, "SuppNameLabel");
    AddGSTBox = tick(this, QStringLiteral("Add G.S.T. to listed prices"), "AddGSTBox");
    DistributorBox = tick(this, QStringLiteral("Includes distributor price"), "DistributorBox");
    StockLevelsBox = tick(this, QStringLiteral("Include stock levels"), "StockLevelsBox");
    SupplierCodesBox = tick(this, QStringLiteral("Update supplier codes"), "SupplierCodesBox");
    ImportGroup = new QGroupBox(QStringLiteral("  Import  "), this);
    ImportGroup->setObjectName(QStringLiteral("ImportGroup"));
    LinesGroupsBox = tick(ImportGroup, QStringLiteral("Includes lines and groups"), "LinesGroupsBox");
    UpdateLinesBox = tick(ImportGroup, QStringLiteral("Update lines and groups"), "UpdateLinesBox");
    auto* importRows = new QVBoxLayout(ImportGroup);
    importRows->addWidget(LinesGroupsBox);
    importRows->addWidget(UpdateLinesBox);
    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    ProgressLabel = namedLabel(this, "ProgressLabel");

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Price list is from  :"), SourceCombo);
    form->addRow(QString(), FileLabel);
    auto* supplier = new QHBoxLayout;
    auto* supplierCaption = new QLabel(QStringLiteral("Supplier Code :"), this);
    // The caption has no member of its own; redraw finds it by this name, so the two strings must
    // agree.
    supplierCaption->setObjectName(QStringLiteral("SupplierCaption"));
    supplier->addWidget(supplierCaption);
    supplier->addWidget(SuppCodeEdit);
    supplier->addWidget(SuppNameLabel, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {GetListButton, UpdateButton, ExitButton})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(CreateNewBox);
    layout->addLayout(supplier);
    // The list's type is written out because its elements are pointers to different widget
    // classes, from which no common type would be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{AddGSTBox, DistributorBox, StockLevelsBox, SupplierCodesBox,
                                                      ImportGroup, Progress, ProgressLabel})
        layout->addWidget(w);
    layout->addLayout(buttons);

    parts().connectShared(
        *model_, SuppCodeEdit, AddGSTBox, [this] { redraw(); }, [this] { GetListButtonClick(); },
        [this] { UpdateButtonClick(); });
    // Goes through a setter and redraws, unlike the boxes below it, so that whatever the model
    // changes along with this choice is shown at once.
    connect(CreateNewBox, &QCheckBox::toggled, this, [this](bool on) {
        model_->setCreateNewItems(on);
        redraw();
    });
    connect(DistributorBox, &QCheckBox::toggled, this, [this](bool on) { model_->includesDistributorPrice = on; });
    connect(StockLevelsBox, &QCheckBox::toggled, this, [this](bool on) { model_->includeStockLevels = on; });
    connect(SupplierCodesBox, &QCheckBox::toggled, this, [this](bool on) { model_->updateSupplierCodes = on; });
    connect(LinesGroupsBox, &QCheckBox::toggled, this, [this](bool on) { model_->includesLinesAndGroups = on; });
    connect(UpdateLinesBox, &QCheckBox::toggled, this, [this](bool on) { model_->updateLinesAndGroups = on; });
}

TMaterialsPriceUpdateForm::~TMaterialsPriceUpdateForm() = default;

void TMaterialsPriceUpdateForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The first show alone restores the window's saved place, completes runs cut short and then
    // activates the model, in that order; later show events leave the screen as the user has it.
    if (!shown_) {
        shown_ = true;
        platform::WindowPlacement().restore(*this, QStringLiteral("MaterialsPriceUpdateForm"));
        completeLeftRuns(dataFolder_);
        FormActivate();
    }
}

void TMaterialsPriceUpdateForm::FormActivate()
{
    parts().activate(*model_);
    redraw();
}

ListScreenParts TMaterialsPriceUpdateForm::parts()
{
    return {this, SourceCombo, FileLabel, GetListButton, UpdateButton, ExitButton, Progress, ProgressLabel};
}

void TMaterialsPriceUpdateForm::redraw()
{
    const PriceUpdateModel& m = *model_;
    parts().drawHead(m);
    // The blocker on CreateNewBox matters most: its handler calls redraw, so setting the box here
    // would enter this method again from within. The other handlers would only write into the
    // model.
    const QSignalBlocker b0(CreateNewBox), b1(AddGSTBox), b2(DistributorBox), b3(StockLevelsBox),
        b4(SupplierCodesBox), b5(LinesGroupsBox), b6(UpdateLinesBox);
    CreateNewBox->setChecked(m.createNewItems);
    // Written only when it differs, because setText moves the cursor to the end, which would
    // disturb a user who is typing in the middle of the code.
    if (SuppCodeEdit->text() != m.suppCode)
        SuppCodeEdit->setText(m.suppCode);
    // findChild gives null when no child has that name, hence the test in the loop. The casts give
    // the list one element type.
    for (QWidget* w : {static_cast<QWidget*>(SuppCodeEdit), static_cast<QWidget*>(SuppNameLabel),
                       findChild<QWidget*>(QStringLiteral("SupplierCaption"))})
        if (w)
            w->setVisible(m.panels.supplierControls);
    SuppNameLabel->setText(m.supplierLabel);
    AddGSTBox->setVisible(m.panels.addGst);
    AddGSTBox->setChecked(m.bAddGST);
    DistributorBox->setVisible(m.panels.distributorPrice);
    DistributorBox->setChecked(m.includesDistributorPrice);
    StockLevelsBox->setVisible(m.panels.stockLevels);
    StockLevelsBox->setChecked(m.includeStockLevels);
    SupplierCodesBox->setVisible(m.panels.updateSupplierCodes);
    SupplierCodesBox->setChecked(m.updateSupplierCodes);
    ImportGroup->setVisible(m.panels.import);
    LinesGroupsBox->setChecked(m.includesLinesAndGroups);
    UpdateLinesBox->setChecked(m.updateLinesAndGroups);
    parts().drawButtons(m, m.updateEnabled());
}

void TMaterialsPriceUpdateForm::GetListButtonClick()
{
    parts().getFile(*model_, [this] { FormActivate(); });
    // Needed after getFile because its own redraw came before the file was known to the model.
    redraw();
}

void TMaterialsPriceUpdateForm::UpdateButtonClick()
{
    // Tested again on the click, for the same reason as on the loading screen.
    if (!model_->updateEnabled())
        return;
    // update runs on the worker thread and touches no widget. running_ is handed over by reference
    // and stays true until the worker has ended.
    parts().runList(
        *model_, running_, [this](const ProgressSink& sink) { return model_->update(sink); },
        QStringLiteral("Price list update failed. Make sure you have the correct list."), [this] { redraw(); });
}

void TMaterialsPriceUpdateForm::closeEvent(QCloseEvent* event)
{
    if (running_) {
        event->ignore();
        return;
    }
    // The place is saved only when the close goes ahead, under the name that showEvent restores it
    // by. Change both strings together.
    platform::WindowPlacement().save(*this, QStringLiteral("MaterialsPriceUpdateForm"));
    QDialog::closeEvent(event);
}

// ------------------------------------------------------------------ export

TInventoryForm::TInventoryForm(const QString& dataFolder, QWidget* parent) : QDialog(parent), dataFolder_(dataFolder)
{
    // This screen has no model: the check boxes themselves hold the options, and ExportButtonClick
    // reads them when the export starts.
    setObjectName(QStringLiteral("InventoryForm"));
    setWindowTitle(QStringLiteral("InventoryForm"));
    LocationButton = button(this, QStringLiteral("Location"), "LocationButton");
    ExportButton = button(this, QStringLiteral("Export"), "ExportButton");
    CloseButton = button(this, QStringLiteral("Close"), "CloseButton");
    LinesGroupsBox = tick(this, QStringLiteral("Include lines and groups"), "LinesGroupsBox");
    DistributorBox = tick(this, QStringLiteral("Include distributor price"), "DistributorBox");
    SelectedLineBox = tick(this, QStringLiteral("Selected stock line"), "SelectedLineBox");
    WebsiteBox = tick(this, QStringLiteral("Export for website"), "WebsiteBox");
    CreatedSinceBox = tick(this, QStringLiteral("Items created since a set date"), "CreatedSinceBox");
    LineGroup = new QGroupBox(QStringLiteral("  Select stock line "), this);
    LineGroup->setObjectName(QStringLiteral("LineGroup"));
    LineCodeEdit = box(LineGroup, "LineCodeEdit");
    LineDescLabel = namedLabel(LineGroup, "LineDescLabel");
    auto* lineRows = new QFormLayout(LineGroup);
    lineRows->addRow(QStringLiteral("Line code :"), LineCodeEdit);
    lineRows->addRow(QString(), LineDescLabel);
    auto* navigator = new QHBoxLayout;
    // The numbers are steps for moveLine: -1 and 1 go to the neighbouring line, while -2 and 2
    // stand for the first and the last.
    const std::pair<const char*, int> moves[] = {{"|<", -2}, {"<", -1}, {">", 1}, {">|", 2}};
    for (const auto& [caption, step] : moves) {
        QPushButton* b = button(LineGroup, QString::fromLatin1(caption), "LineNavButton");
        // step comes from a structured binding, which C++17 does not let a lambda capture by name,
        // so it is copied into a new variable.
        connect(b, &QPushButton::clicked, this, [this, step = step] { moveLine(step); });
        navigator->addWidget(b);
    }
    lineRows->addRow(QString(), navigator);
    CreatedLabel = new QLabel(QStringLiteral("Created since:"), this);
    CreatedLabel->setObjectName(QStringLiteral("CreatedLabel"));
    CreatedDate = new QDateEdit(this);
    CreatedDate->setObjectName(QStringLiteral("CreatedDate"));
    CreatedDate->setCalendarPopup(true);
    DestinationLabel = namedLabel(this, "DestinationLabel");
    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));

    auto* layout = new QVBoxLayout(this);
    for (QWidget* w : std::initializer_list<QWidget*>{LinesGroupsBox, DistributorBox, SelectedLineBox, WebsiteBox,
                                                      CreatedSinceBox, LineGroup})
        layout->addWidget(w);
    auto* created = new QHBoxLayout;
    created->addWidget(CreatedLabel);
    created->addWidget(CreatedDate);
    created->addStretch();
    layout->addLayout(created);
    layout->addWidget(DestinationLabel);
    layout->addWidget(Progress);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {LocationButton, ExportButton, CloseButton})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    // A website export takes neither lines and groups nor the distributor price. The two boxes are
    // unticked as well as hidden, because ExportButtonClick reads them whether they can be seen or
    // not. Unticking this box shows them again, but does not bring their ticks back.
    connect(WebsiteBox, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            LinesGroupsBox->setChecked(false);
            DistributorBox->setChecked(false);
        }
        LinesGroupsBox->setVisible(!on);
        DistributorBox->setVisible(!on);
    });
    connect(SelectedLineBox, &QCheckBox::toggled, this, [this](bool on) {
        LineGroup->setVisible(on);
        // A step of 0 stays on the current line and puts its code into the box, so the group does
        // not appear empty.
        if (on && !lineCodes_.isEmpty())
            moveLine(0);
    });
    connect(CreatedSinceBox, &QCheckBox::toggled, this, [this](bool on) {
        CreatedLabel->setVisible(on);
        CreatedDate->setVisible(on);
        // Each tick starts again from 365 days before today and replaces a date picked earlier. It
        // is a count of days, not a calendar year, so across a leap day it lands one day later.
        if (on)
            CreatedDate->setDate(QDate::currentDate().addDays(-365));
    });
    // textChanged is sent for typing and for setText alike, so the description follows the
    // navigator buttons as well as the keyboard.
    connect(LineCodeEdit, &QLineEdit::textChanged, this, &TInventoryForm::lineCodeChanged);
    connect(LocationButton, &QPushButton::clicked, this, &TInventoryForm::LocationButtonClick);
    connect(ExportButton, &QPushButton::clicked, this, &TInventoryForm::ExportButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);
}

// Activates on each show, without the once-only flag of the other two screens, so the options, the
// destination and the list of stock lines all start afresh.
void TInventoryForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TInventoryForm::FormActivate()
{
    Progress->hide();
    // toggled is sent only when a box changes. On the first show the boxes are unticked already
    // and their handlers do not run, so the date and line controls are hidden by hand below. On a
    // later show, unticking WebsiteBox brings back the two boxes it had hidden.
    for (QCheckBox* b : {LinesGroupsBox, DistributorBox, SelectedLineBox, WebsiteBox, CreatedSinceBox})
        b->setChecked(false);
    CreatedLabel->hide();
    CreatedDate->hide();
    LineGroup->hide();
    lineCodes_.clear();
    lineDescs_.clear();
    try {
        data::Table lines;
        lines.open(dataFolder_, stock::kStockLineTable);
        std::vector<std::pair<QString, QString>> found;
        // Reads the whole table and keeps the rows of this company, so iCoyCode must be set before
        // the form is shown.
        for (lines.first(); !lines.eof(); lines.next())
            if (lines.field(QStringLiteral("COYCODE")).asInteger() == iCoyCode)
                found.emplace_back(lines.field(QStringLiteral("CNTRLCODE")).asString(),
                                   lines.field(QStringLiteral("STKDESC")).asString());
        // Pairs sort by code first and description second. The two lists are filled together
        // afterwards, so the same index gives a code and its own description; moveLine and
        // lineCodeChanged rely on that.
        std::sort(found.begin(), found.end());
        for (const auto& [code, desc] : found) {
            lineCodes_ << code;
            lineDescs_ << desc;
        }
    } catch (const data::DataError& e) {
        // The lists are filled only after the whole scan, so an error on the way leaves them
        // empty, and the "Selected stock line" box is then hidden below.
        platform::dialogs().error(QString::fromUtf8(e.what()));
    }
    SelectedLineBox->setVisible(!lineCodes_.isEmpty());
    destination_.clear();
    DestinationLabel->clear();
    // Stays disabled until a destination folder is chosen, since destination_ has just been
    // cleared.
    ExportButton->setEnabled(false);
    running_ = false;
    paintWheat(this);
}

void TInventoryForm::moveLine(int step)
{
    if (lineCodes_.isEmpty())
        return;
    const int last = int(lineCodes_.size()) - 1;
    // With five lines last is 4: from 4 a step of 1 gives 5, which is clamped back to 4; from 2 a
    // step of -1 gives 1; -2 gives 0 and 2 gives 4 from anywhere. The clamp also brings back a
    // position kept from a longer list.
    lineAt_ = step == -2 ? 0 : step == 2 ? last : std::clamp(lineAt_ + step, 0, last);
    LineCodeEdit->setText(lineCodes_[lineAt_]);
}

void TInventoryForm::lineCodeChanged()
{
    // The code must match in full and in letter case; indexOf gives -1 for anything else. lineAt_
    // is not moved here, so after a typed code the navigator goes on from the line it showed last.
    const int at = int(lineCodes_.indexOf(LineCodeEdit->text()));
    LineDescLabel->setText(at >= 0 ? lineDescs_[at] : QStringLiteral("Stock line code not found."));
}

void TInventoryForm::setDestinationFolder(const QString& folder)
{
    // inventoryPath makes the full path of the export out of the folder. A destination_ that is
    // not empty is what the other methods take as leave to export.
    destination_ = inventoryPath(folder);
    DestinationLabel->setText(QStringLiteral("Exporting inventory to :  ") + destination_);
    ExportButton->setEnabled(true);
    Progress->show();
}

void TInventoryForm::LocationButtonClick()
{
    TSetExportDirectory picker(this);
    platform::dialogs().runModal(picker);
    if (picker.bFileSel) {
        setDestinationFolder(picker.sFileLoc);
    } else {
        // Without a new choice an earlier destination stays in force, so the button and the bar
        // follow destination_ and are not simply switched off.
        ExportButton->setEnabled(!destination_.isEmpty());
        Progress->setVisible(!destination_.isEmpty());
    }
}

void TInventoryForm::ExportButtonClick()
{
    if (destination_.isEmpty())
        return;
    // The options are copied out of the widgets here, in the screen's own thread, because the
    // worker may not touch a widget. The line code and date are copied even when their boxes are
    // unticked; selectedLine and createdSince go along to tell.
    ExportOptions o;
    o.linesAndGroups = LinesGroupsBox->isChecked();
    o.distributorPrice = DistributorBox->isChecked();
    o.website = WebsiteBox->isChecked();
    o.selectedLine = SelectedLineBox->isChecked();
    o.lineCode = LineCodeEdit->text();
    o.createdSince = CreatedSinceBox->isChecked();
    o.since = CreatedDate->date();
    for (QPushButton* b : {LocationButton, ExportButton, CloseButton})
        b->setEnabled(false);
    running_ = true;
    Progress->setValue(0);
    // Guards the bar itself, as the queued calls below are delivered later and use nothing else of
    // the form.
    QPointer<QProgressBar> bar(Progress);
    const ExportProgress progress = [bar](int done, int total) {
        QMetaObject::invokeMethod(
            bar.data(), [bar, done, total] {
                // A total of 0 would set the range to 0 to 0 and turn the bar into a busy
                // indicator, so such a report is passed over.
                if (bar && total > 0) {
                    bar->setMaximum(total);
                    bar->setValue(done);
                }
            },
            Qt::QueuedConnection);
    };
    // Local copies, so that the worker reads none of the form's members.
    const QString folder = dataFolder_;
    const int coy = iCoyCode;
    const QString path = destination_;
    const ExportResult r =
        runOffTheWindow<ExportResult>([&] { return exportInventory(folder, coy, o, path, progress); });
    platform::dialogs().beep();
    // There are three outcomes: the export succeeded, it failed with a text in problem, or it did
    // neither, which means that no item matched the options.
    if (r.ok())
        platform::dialogs().showMessage(QStringLiteral("Inventory export completed."));
    else if (!r.problem.isEmpty())
        platform::dialogs().error(QStringLiteral("Something wrong with the export.\n") + r.problem);
    else
        platform::dialogs().information(QStringLiteral("No active items match the options: nothing was exported."));
    for (QPushButton* b : {LocationButton, ExportButton, CloseButton})
        b->setEnabled(true);
    running_ = false;
}

void TInventoryForm::closeEvent(QCloseEvent* event)
{
    if (running_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// ------------------------------------------------------------------ openers

void runLoadPrices(const QString& dataFolder, int iCoyCode, bool bFrmCash, QWidget* owner)
{
    TLoadpricesForm form(dataFolder, owner);
    // Company and cash flag must be set before runModal, since showing the form activates the
    // model. The form lives on the stack and is gone when the dialog has closed.
    form.model().iCoyCode = iCoyCode;
    form.model().bFrmCash = bFrmCash;
    platform::dialogs().runModal(form);
}

void runPriceUpdate(const QString& dataFolder, int iCoyCode, bool bFrmCash, QWidget* owner)
{
    TMaterialsPriceUpdateForm form(dataFolder, owner);
    form.model().iCoyCode = iCoyCode;
    form.model().bFrmCash = bFrmCash;
    platform::dialogs().runModal(form);
}

void runInventoryExport(const QString& dataFolder, int iCoyCode, QWidget* owner)
{
    TInventoryForm form(dataFolder, owner);
    // FormActivate picks the stock lines by this company as soon as the form is shown.
    form.iCoyCode = iCoyCode;
    platform::dialogs().runModal(form);
}

// Each opener keeps its own copy of the data folder, because the hub calls it long after this
// function has returned. Installing again replaces nothing but these three entries.
void installPriceListScreens(const QString& dataFolder)
{
    using stock::forms::HubScreen;
    stock::forms::setHubScreenOpener(HubScreen::LoadFromFile, [dataFolder](int iCoyCode, QWidget* owner) {
        std::optional<QString> refusal;
        try {
            // A value is the reason why loading is refused and is shown instead of the screen;
            // nullopt lets the screen open. If the check itself fails, the error is shown and the
            // screen stays closed too.
            refusal = loadFromFileRefusal(dataFolder, iCoyCode);
        } catch (const data::DataError& e) {
            platform::dialogs().error(QString::fromUtf8(e.what()));
            return;
        }
        if (refusal) {
            platform::dialogs().beep();
            platform::dialogs().showMessage(*refusal);
            return;
        }
        runLoadPrices(dataFolder, iCoyCode, true, owner);
    });
    stock::forms::setHubScreenOpener(HubScreen::UpdateFromFile, [dataFolder](int iCoyCode, QWidget* owner) {
        runPriceUpdate(dataFolder, iCoyCode, true, owner);
    });
    stock::forms::setHubScreenOpener(HubScreen::Export, [dataFolder](int iCoyCode, QWidget* owner) {
        runInventoryExport(dataFolder, iCoyCode, owner);
    });
}

void removePriceListScreens()
{
    using stock::forms::HubScreen;
    // The same three entries that installPriceListScreens sets; a screen added there belongs in
    // this list as well.
    for (HubScreen s : {HubScreen::LoadFromFile, HubScreen::UpdateFromFile, HubScreen::Export})
        stock::forms::setHubScreenOpener(s, nullptr);
}

} // namespace brindle::pricelists::forms
