/*
 * Shows a column of large buttons, four of which each open one maintenance form and wait for it.
 * Every such click goes through runUtility, so the forms share one way of being created, owned and
 * run. The menu itself stays open behind them until Back closes it.
 */
#include "shell/forms/UtilitiesForm.h"

#include "platform/Dialogs.h"
#include "platform/WindowPlacement.h"
#include "shell/forms/ArchiveForm.h"
#include "shell/forms/FormParts.h"
#include "shell/forms/RepairForms.h"
#include "shell/forms/RestoreArchiveForm.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace brindle::shell {

namespace {

// The form lives on the stack, so it is destroyed as soon as the modal run returns and each click
// starts with a new one. Its modal result is not used.
template <typename Form>
void runUtility(QWidget* owner)
{
    Form form(owner);
    platform::dialogs().runModal(form);
}

} // namespace

TJXToolsForm::TJXToolsForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("JXToolsForm"));
    setWindowTitle(QStringLiteral("Brindle Cash Register - Tools"));
    platform::WindowPlacement::keep(*this, QStringLiteral("JXToolsForm"));
    auto* layout = new QVBoxLayout(this);
    // Buttons are added to the layout as they are created, so the order of the calls below is
    // their order on screen.
    const auto button = [&](const char* name, const QString& caption) {
        QPushButton* b = formparts::button(this, name, caption);
        b->setMinimumHeight(56);
        layout->addWidget(b);
        return b;
    };
    BitBtn1 = button("BitBtn1", QStringLiteral("Backup database"));
    BitBtn2 = button("BitBtn2", QStringLiteral("Recover system"));
    BitBtn3 = button("BitBtn3", QStringLiteral("Repair database"));
    BitBtn4 = button("BitBtn4", QStringLiteral("Optimise system"));
    BitBtn5 = button("BitBtn5", QStringLiteral("Back"));
    resize(360, 380);

    connect(BitBtn1, &QPushButton::clicked, this, &TJXToolsForm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TJXToolsForm::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TJXToolsForm::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TJXToolsForm::BitBtn4Click);
    // Back ends the menu with Accepted, not Rejected.
    connect(BitBtn5, &QPushButton::clicked, this, &QDialog::accept);
}

void TJXToolsForm::BitBtn1Click()
{
    runUtility<TJXArchiveForm>(this);
}

void TJXToolsForm::BitBtn2Click()
{
    runUtility<TRestoreArchiveForm>(this);
}

void TJXToolsForm::BitBtn3Click()
{
    runUtility<TRebuildIndexForm>(this);
}

void TJXToolsForm::BitBtn4Click()
{
    runUtility<TYWQDBRebuildForm>(this);
}

} // namespace brindle::shell
