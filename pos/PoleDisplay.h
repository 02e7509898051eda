#pragma once
// The pole display on a serial port: the line display seam
// (pos/seams/LineDisplay.h) driving a two-line customer display that
// understands the common ESC/POS display commands (initialise ESC @, clear
// 0C, cursor US $ column row).
//
//   SerialLineDisplay display(paths.programDir());   // LineDisplay.ini
//   if (display.driverInstalled() && display.open("LineDisplay") && display.claim(100)) ...
//
// The lane names its display in LineDisplay.ini in its program folder, the
// way an installed display driver names its device:
//
//   [LineDisplay]
//   Port=COM2            ; or a device such as /dev/ttyUSB0
//   Baud=9600            ; optional, 9600
//   Columns=20           ; optional, 20
//
// Without the file (or without a port in it) the lane has no pole display
// and the counter makes no display call at all.  claim() opens the port
// (no other program may hold it meanwhile) and release() closes it, so the
// payment-method screen can take the display between the two.  Text is
// written from the given column, cut at the display's width, in Latin-1 (a
// character the display cannot show is written as "?").  A port that fails
// while claimed makes checkHealth() report a failure; the writes are then
// dropped and the sale goes on.
#include "pos/seams/LineDisplay.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QSerialPort;

namespace brindle::pos {

inline const QString kLineDisplayFile = QStringLiteral("LineDisplay.ini");

class SerialLineDisplay : public LineDisplay {
public:
    // Health codes of the line display standard used here.
    static constexpr int kSuccess = 0;
    static constexpr int kClosed = 101;
    static constexpr int kNoHardware = 107;
    static constexpr int kFailure = 111;

    explicit SerialLineDisplay(const QString& programFolder);
    ~SerialLineDisplay() override;

    bool driverInstalled() const override;
    bool open(const QString& deviceName) override;
    bool claim(int timeoutMs) override;
    void setEnabled(bool enabled) override;
    int checkHealth(int level) override;
    void clearText() override;
    void displayTextAt(int row, int column, const QString& text, int attribute = 0) override;
    void release() override;

    QString port() const { return port_; }
    int columns() const { return columns_; }

    // The bytes of the commands, as the display receives them.
    static QByteArray initialiseCommand();
    static QByteArray clearCommand();
    QByteArray textCommand(int row, int column, const QString& text) const;

private:
    void send(const QByteArray& bytes);

    QString port_;
    int baud_ = 9600;
    int columns_ = 20;
    bool opened_ = false;
    bool failed_ = false;
    std::unique_ptr<QSerialPort> serial_;
};

} // namespace brindle::pos
