#pragma once
// The checkout scale set-up TWZScalesForm ("Select com port name for
// checkout scales."): the scale model, the serial port of the scale and,
// for the Magellan scanner scale, the port of its scanner cable; "Accept"
// writes Scales.ini in the data folder.  The rules are ScaleSetup's
// (pos/Scales.h); the settings form opens it through its set-up opener.
//
// The driver location, with its "..." picker (TFindScalesActiveXFile),
// shows only while no model of the list is chosen; the location is kept in
// Scales.ini, though no driver file is loaded on this system.
#include "pos/Scales.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace brindle::pos {

class TWZScalesForm : public QDialog {
    Q_OBJECT
public:
    // ports: the serial ports both lists offer (platform::serialPorts()).
    TWZScalesForm(const QString& dataFolder, const QStringList& ports, QWidget* parent = nullptr);

    ScaleSetup rules;
    bool bOk = false;

    QLabel* Label1;
    QComboBox* ComboBox1;       // "Select scale:"
    QLabel* Label2;
    QComboBox* ComboBox2;       // "Select serial port scale is connected to :"
    QLabel* Label3;
    QComboBox* ComboBox3;       // "Select serial port scanner cable is connected to"
    QLabel* Label4;
    QLineEdit* edScaleDriver;   // "Location of scale driver:"
    QPushButton* DriverBtn;     // "...": the driver file picker
    QPushButton* BitBtn1;       // "Accept"
    QPushButton* BitBtn2;       // "Cancel"

public slots:
    void FormActivate();
    void ComboBox1Change(int index);
    void BitBtn1Click();
    void BitBtn2Click();
    void DriverBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showChoice();
    bool activated_ = false;
};

} // namespace brindle::pos
