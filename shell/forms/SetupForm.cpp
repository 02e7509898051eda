/*
 * Shows the set-up menu and opens one modal screen for each button, passing on the active company
 * where the screen needs it. The company and settings forms are built here directly; the others go
 * through openSetupScreen, and a false result from it leads to the "not built" message.
 * FormActivate decides from the tables in the data folder which optional buttons are offered, and
 * runs on showing and after some of the screens. The caller sets iCoyCode and provider before the
 * menu is used and reads bModified afterwards.
 */
#include "shell/forms/SetupForm.h"

#include "shell/HelpFile.h"

#include "data/Table.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/WindowPlacement.h"
#include "shell/forms/CompanyForm.h"
#include "shell/forms/MainMenu.h"
#include "shell/SetupScreenOpeners.h"
#include "shell/forms/FormWidgets.h"
#include "shell/forms/SettingsForm.h"

#include <QGridLayout>
#include <QPushButton>

namespace brindle::shell {

namespace {

QPushButton* menuButton(QWidget* parent, const QString& caption, const char* name)
{
    QPushButton* b = forms::button(parent, caption, name);
    b->setMinimumHeight(60);
    return b;
}

// Takes the wording from the main menu, so both menus answer alike for a missing screen.
void notBuilt(const QString& screen)
{
    platform::dialogs().information(TWZMainForm::notBuiltMessage(screen));
}

} // namespace

TJXSetupForm::TJXSetupForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("JXSetupForm"));
    // Asking for a title bar without the system menu or close button leaves "Back" as the visible
    // way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(571, 287);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    // A plain child widget does not paint its own background unless told to; without this the
    // yellow palette below would not show.
    panel->setAutoFillBackground(true);
    QPalette yellow = panel->palette();
    yellow.setColor(QPalette::Window, QColor(Qt::yellow));
    panel->setPalette(yellow);

    SmthBtn1 = menuButton(panel, QStringLiteral("Company control"), "SmthBtn1");
    SmthBtn5 = menuButton(panel, QStringLiteral("Stock line buttons"), "SmthBtn5");
    SmthBtn9 = menuButton(panel, QStringLiteral("Multi-item discounts"), "SmthBtn9");
    SmthBtn3 = menuButton(panel, QStringLiteral("POS settings"), "SmthBtn3");
    SmthBtn4 = menuButton(panel, QStringLiteral("Receipt layouts"), "SmthBtn4");
    SmthBtn8 = menuButton(panel, QStringLiteral("Housekeeping"), "SmthBtn8");
    SmthBtn7 = menuButton(panel, QStringLiteral("Back"), "SmthBtn7");
    SmthBtn7->setStyleSheet(QStringLiteral("background-color: rgb(135, 206, 235)"));
    BitBtn11 = menuButton(panel, QStringLiteral("?"), "BitBtn11");
    BitBtn11->setToolTip(QStringLiteral("Help"));

    auto* grid = new QGridLayout(panel);
    grid->addWidget(SmthBtn1, 0, 0);
    grid->addWidget(SmthBtn5, 1, 0);
    grid->addWidget(SmthBtn9, 2, 0);
    grid->addWidget(SmthBtn3, 0, 1);
    grid->addWidget(SmthBtn4, 1, 1);
    grid->addWidget(SmthBtn8, 2, 1);
    grid->addWidget(SmthBtn7, 0, 2);
    grid->addWidget(BitBtn11, 1, 2);
    auto* outer = new QGridLayout(this);
    outer->addWidget(panel, 0, 0);

    connect(SmthBtn1, &QPushButton::clicked, this, &TJXSetupForm::SmthBtn1Click);
    connect(SmthBtn5, &QPushButton::clicked, this, &TJXSetupForm::SmthBtn5Click);
    connect(SmthBtn9, &QPushButton::clicked, this, &TJXSetupForm::SmthBtn9Click);
    connect(SmthBtn3, &QPushButton::clicked, this, &TJXSetupForm::SmthBtn3Click);
    connect(SmthBtn4, &QPushButton::clicked, this, &TJXSetupForm::SmthBtn4Click);
    connect(SmthBtn8, &QPushButton::clicked, this, &TJXSetupForm::SmthBtn8Click);
    connect(SmthBtn7, &QPushButton::clicked, this, &TJXSetupForm::SmthBtn7Click);
    connect(BitBtn11, &QPushButton::clicked, this, &TJXSetupForm::BitBtn11Click);

    platform::WindowPlacement::keep(*this, QStringLiteral("JXSetupForm"));
}

// Checks the tables on each showing, so the optional buttons are right before the user can press
// them.
void TJXSetupForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TJXSetupForm::FormActivate()
{
    const QString dataDir = platform::paths().dataDir();
    // The button is disabled as well as hidden, and both follow the same test, so the two states
    // cannot drift apart.
    const bool buttons = data::tableExists(dataDir, QStringLiteral("HospBtn.dbf"));
    SmthBtn5->setVisible(buttons);
    SmthBtn5->setEnabled(buttons);
    const bool buckets = data::tableExists(dataDir, QStringLiteral("WZBuckPr.dbf"));
    SmthBtn9->setVisible(buckets);
    SmthBtn9->setEnabled(buckets);
}

void TJXSetupForm::SmthBtn1Click()
{
    {
        // The inner block destroys the form before FormActivate looks at the tables again.
        TJXCompanyForm form(this);
        platform::dialogs().runModal(form);
    }
    FormActivate();
}

void TJXSetupForm::SmthBtn5Click()
{
    // False means that no screen was opened for this entry; the user then gets a message and not a
    // button that seems dead.
    if (!openSetupScreen(SetupScreen::StockLineButtons, iCoyCode, this))
        notBuilt(QStringLiteral("Stock line buttons"));
}

void TJXSetupForm::SmthBtn9Click()
{
    if (!openSetupScreen(SetupScreen::DiscountSets, iCoyCode, this))
        notBuilt(QStringLiteral("Multi-item discounts"));
}

void TJXSetupForm::SmthBtn3Click()
{
    {
        TWZGlobalSettings form(this);
        // The fields must be filled before runModal, because the form is shown and used inside
        // that call.
        form.iCoyCode = iCoyCode;
        form.bFrmCR = true;
        form.bIntEFTPOS = true;
        form.provider = provider;
        platform::dialogs().runModal(form);
        // Only ever raised here, never cleared: a save on the first visit still counts when the
        // second visit ends without one. It is read inside the block, while the form still exists.
        if (form.bModified)
            bModified = true;
    }
    FormActivate();
}

void TJXSetupForm::SmthBtn4Click()
{
    if (!openSetupScreen(SetupScreen::ReceiptLayouts, iCoyCode, this))
        notBuilt(QStringLiteral("Receipt layouts"));
    FormActivate();
}

void TJXSetupForm::SmthBtn8Click()
{
    if (!openSetupScreen(SetupScreen::Housekeeping, iCoyCode, this))
        notBuilt(QStringLiteral("Housekeeping"));
}

// Closes with the accepted result, but whether settings changed is told by bModified alone.
void TJXSetupForm::SmthBtn7Click() { accept(); }

void TJXSetupForm::BitBtn11Click() { showHelpFile(); }

} // namespace brindle::shell
