/*
 * Lets the user pick a scale model, its serial port, a scanner port and a driver location, and
 * hands the answers to a ScaleSetup object, which also decides which fields show. On the first
 * show the rules are activated and showChoice() copies their values to the widgets. A newly picked
 * model goes to the rules first and comes back to the screen the same way. The port lists and the
 * driver box are read into the rules only on Accept, and the dialog closes as accepted only if the
 * rules agree. The caller reads the outcome from bOk.
 */
#include "pos/forms/ScalesForm.h"

#include "platform/Dialogs.h"
#include "platform/FieldNames.h"
#include "platform/TouchLook.h"
#include "pos/forms/FormParts.h"
#include "shell/forms/SettingsPickers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace brindle::pos {

namespace {

QLabel* captionLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QComboBox* portList(QWidget* parent, const char* name, const QStringList& ports)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->addItems(ports);
    return c;
}

} // namespace

TWZScalesForm::TWZScalesForm(const QString& dataFolder, const QStringList& ports, QWidget* parent)
    : QDialog(parent), rules(dataFolder, ports)
{
    setObjectName(QStringLiteral("WZScalesForm"));
    setWindowTitle(ScaleText::SetupCaption);
    auto* grid = new QGridLayout(this);
    Label1 = captionLabel(this, "Label1", QStringLiteral("Select scale:"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems(scaleListEntries());
    Label2 = captionLabel(this, "Label2", QStringLiteral("Select serial port scale is connected to :"));
    ComboBox2 = portList(this, "ComboBox2", ports);
    Label3 = captionLabel(this, "Label3", QStringLiteral("Select serial port scanner cable is connected to"));
    ComboBox3 = portList(this, "ComboBox3", ports);
    // Editable, so a port name outside the list can be shown and typed. The scanner port is kept
    // as text, the scale port as an index into the list.
    ComboBox3->setEditable(true);
    Label4 = captionLabel(this, "Label4", QStringLiteral("Location of scale driver:"));
    edScaleDriver = forms::editField(this, "edScaleDriver");
    DriverBtn = new QPushButton(QStringLiteral("..."), this);
    DriverBtn->setObjectName(QStringLiteral("DriverBtn"));
    DriverBtn->setAccessibleName(QStringLiteral("Find the scale driver"));
    auto* driverRow = new QWidget(this);
    auto* driverLayout = new QHBoxLayout(driverRow);
    driverLayout->setContentsMargins(0, 0, 0, 0);
    driverLayout->addWidget(edScaleDriver, 1);
    driverLayout->addWidget(DriverBtn);
    edScaleDriver->setAccessibleName(platform::captionName(Label4->text()));
    BitBtn1 = forms::touchButton(this, "BitBtn1", QStringLiteral("Accept"));
    BitBtn2 = forms::touchButton(this, "BitBtn2", QStringLiteral("Cancel"));
    // Label and field share a row because the count rises only after the field is placed: four
    // pairs take rows 0 to 3 and leave row 4 for the buttons.
    int row = 0;
    for (auto [label, field] : {std::pair<QWidget*, QWidget*>{Label1, ComboBox1}, {Label2, ComboBox2},
                                {Label3, ComboBox3}, {Label4, driverRow}}) {
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row++, 1);
    }
    grid->addWidget(BitBtn1, row, 0);
    grid->addWidget(BitBtn2, row, 1);
    // activated is sent only for a choice made by the user, so showChoice() setting the index does
    // not come back as a change of model.
    connect(ComboBox1, &QComboBox::activated, this, &TWZScalesForm::ComboBox1Change);
    connect(BitBtn1, &QPushButton::clicked, this, &TWZScalesForm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TWZScalesForm::BitBtn2Click);
    connect(DriverBtn, &QPushButton::clicked, this, &TWZScalesForm::DriverBtnClick);
    platform::touch::highlightFocusedEdits(*this);
}

void TWZScalesForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog shown again gets another show event; the flag keeps that from loading the rules
    // over the entries.
    if (!activated_) {
        activated_ = true;
        FormActivate();
    }
}

void TWZScalesForm::FormActivate()
{
    bOk = false;
    rules.FormActivate();
    showChoice();
}

void TWZScalesForm::showChoice()
{
    const QSignalBlocker quiet(ComboBox1);
    ComboBox1->setCurrentIndex(rules.model);
    ComboBox2->setCurrentIndex(rules.scalePort);
    // findText() gives -1 for a port that is not offered, say "COM9" in a list of "COM1" and
    // "COM2". The name then goes in as typed text, so Accept reads the same name back.
    const int scanner = ComboBox3->findText(rules.scannerPort);
    if (scanner >= 0)
        ComboBox3->setCurrentIndex(scanner);
    else
        ComboBox3->setEditText(rules.scannerPort);
    Label3->setVisible(rules.scannerShown());
    ComboBox3->setVisible(rules.scannerShown());
    Label2->setVisible(true);
    ComboBox2->setVisible(true);
    Label4->setVisible(rules.driverShown());
    edScaleDriver->setVisible(rules.driverShown());
    DriverBtn->setVisible(rules.driverShown());
}

void TWZScalesForm::ComboBox1Change(int index)
{
    // The rules must take the model first, since showChoice() reads the visible fields and the
    // ports from them.
    rules.chooseModel(index);
    showChoice();
}

void TWZScalesForm::BitBtn1Click()
{
    rules.model = ComboBox1->currentIndex();
    rules.scalePort = ComboBox2->currentIndex();
    rules.scannerPort = ComboBox3->currentText();
    // The driver picked while no model was chosen is kept with the model
    // chosen after it, though its box is hidden by then.
    rules.driver = edScaleDriver->text().trimmed();
    // On a refusal the dialog stays open with its entries, and bOk is left alone. The accept()
    // further down is the dialog's own, which closes it.
    if (!rules.accept())
        return;
    bOk = rules.bOk;
    accept();
}

void TWZScalesForm::DriverBtnClick()
{
    shell::TFindScalesActiveXFile picker(this);
    platform::dialogs().runModal(picker);
    // A cancelled picker leaves the location already in the box.
    if (picker.bFileSel)
        edScaleDriver->setText(picker.sFileLoc);
}

void TWZScalesForm::BitBtn2Click()
{
    bOk = false;
    reject();
}

} // namespace brindle::pos
