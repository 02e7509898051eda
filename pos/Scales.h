#pragma once
// The checkout scales without ports or widgets: the six scale models with
// their serial framing and weight rule, the scale files (Scales.ini in the
// data folder, written by the scale set-up, and POSScale.ini in the lane's
// program folder, which wins for that lane and which nothing writes), the
// reading of one reply, and the rules of the set-up dialog TWZScalesForm.
//
//   const ScaleModel* m = scaleModel(QStringLiteral("CAS"));    // 7E1, "W\r"
//   ScaleReading r = readScaleReply(" 1.250kg\r", *m);          // 1.250 kg
//
// Reading a reply.  The reply is one line.  A reply that shows a decimal
// point is the weight it shows ("1.25" is 1.25); one without is the whole
// number its digits make, divided by the model's divisor (1000, or 100 for
// "WEDDER1": "0001250" is 1.250 or 12.50).  A reply without digits or with
// a zero weight gives no weight.  A minus sign before the weight, or the
// unsteady marker "US" with which CAS scales start a reading taken while
// the load still moves, is refused: neither may be sold.
//
// Where the weighing lives: pos/CheckoutScale.h talks to the port,
// pos/TouchButtons.h holds the weigh panel.
#include "platform/SerialPorts.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace brindle::platform {
class Paths;
}

namespace brindle::pos {

namespace ScaleText {
inline const QString CouldNotActivate = QStringLiteral("Could not activate the scale. Please shutdown and open again.!");
inline const QString CouldNotRead = QStringLiteral("Could not read the scale!");
inline const QString PortDisabled = QStringLiteral("The serial port appears to have been disabled.");
inline const QString NoAnswer =
    QStringLiteral("The scale did not answer.  Check that it is switched on, then press 'Get weight' again.");
inline const QString Negative =
    QStringLiteral("The scale shows a weight below zero.  Clear the scale, zero it and weigh again.");
inline const QString Unsteady =
    QStringLiteral("The scale is not steady yet.  Wait for the weight to settle and press 'Get weight' again.");
inline const QString SetupCaption = QStringLiteral("Select com port name for checkout scales.");
inline const QString NotCorrect = QStringLiteral("Not the correct settings.  Please correct or Cancel.");
} // namespace ScaleText

inline const QString kScalesFile = QStringLiteral("Scales.ini");
inline const QString kLaneScaleFile = QStringLiteral("POSScale.ini");

// The ASCII control characters of the AP-1 exchange.
inline constexpr char kEnq = 0x05;
inline constexpr char kAck = 0x06;
inline constexpr char kDc1 = 0x11;

struct ScaleModel {
    QString code;                    // "CAS", "OHAUS", "WEDDER", "WEDDER1", "AP1", "MAG"
    QString listEntry;               // the set-up list's entry; empty: not offered
    platform::SerialFraming framing;
    QByteArray request;              // sent by "Get weight"
    bool handshake = false;          // AP1: ENQ, then DC1 after the scale's ACK
    int divisor = 1000;              // of a reply's digits without a point
};

// All six, the five of the set-up list first, in its order.
const std::vector<ScaleModel>& scaleModels();
const ScaleModel* scaleModel(const QString& code);
// The set-up list's entries, in order (list index 0 to 4).
QStringList scaleListEntries();
// The framing of the Magellan model's scanner port: 8, none, 1 at the
// rate the port already has.
platform::SerialFraming scannerFraming();

// What a scale file holds; every key defaults to empty.
struct ScaleSettings {
    QString scale;        // [ScaleSet] Scale: the model code
    QString name;         // [ScaleSet] Name: the scale's port
    QString activexLoc;   // [ScaleSet] ActivexLoc: a scale driver file
    QString scanCom;      // [ScanCom] Comport: the Magellan scanner's port
    bool laneFile = false;  // read from POSScale.ini

    // A serial scale is configured (bScaleDriver): POSScale.ini with a model
    // code, or Scales.ini without a driver file.
    bool serialScale() const;
};

// POSScale.ini in the program folder when it exists, else Scales.ini in the
// data folder, else nullopt.
std::optional<ScaleSettings> readScaleSettings(const platform::Paths& paths);

// One reply of a scale.
enum class ReadingKind { Weight, NoDigits, Zero, Negative, Unsteady };
struct ScaleReading {
    ReadingKind kind = ReadingKind::NoDigits;
    double weight = 0;
};
// GetNumericValue: the reply's characters 0 to 9, in order.
QString GetNumericValue(const QByteArray& reply);
ScaleReading readScaleReply(const QByteArray& reply, const ScaleModel& model);

// Takes the first whole reply line out of what the port has sent so far:
// the text after any leading line ends and control characters, up to a
// carriage return, line feed, ETX or EOT.  nullopt (buffer kept) while the
// line is not complete.
std::optional<QByteArray> takeScaleLine(QByteArray& buffer);

// The rules of the scale set-up dialog TWZScalesForm.
class ScaleSetup {
public:
    // ports: the serial ports both port lists offer.
    ScaleSetup(QString dataFolder, QStringList ports);

    QStringList ports;
    int model = 0;                 // ComboBox1's index; -1: no model chosen
    int scalePort = 0;             // ComboBox2's index; -1 when the list is empty
    QString scannerPort;           // ComboBox3's text
    QString driver;                // edScaleDriver
    bool bOk = false;

    // Only the Magellan model has a scanner cable.
    bool scannerShown() const { return model == kMagellan; }
    // The driver location shows only while no model is chosen.
    bool driverShown() const { return model < 0; }

    // Activation: the stored model (and the Magellan scanner port) from
    // Scales.ini; no file or no stored model selects the first model.  A
    // model the list does not offer selects none.  The stored scale port is
    // selected when the list has it (a Windows name such as COM1 matches
    // its device), otherwise the first port.
    void FormActivate();
    void chooseModel(int index);
    // "Accept": false with a beep and "Not the correct settings.  Please
    // correct or Cancel." while no model is chosen; otherwise writes
    // Scales.ini and sets bOk.  A file that cannot be written is reported
    // and leaves bOk false.
    bool accept();

    static constexpr int kMagellan = 4;

private:
    QString dataFolder_;
};

} // namespace brindle::pos
