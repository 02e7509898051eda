#pragma once
// The pole display: a two-line customer display driven by the line display
// standard's operations.  The counter talks to it only through this seam;
// tests install a recording fake, and a lane without a display driver uses
// NoLineDisplay.  The program's driver is pos/PoleDisplay.h (a serial
// display named in the lane's LineDisplay.ini).
//
// The counter's use: open "LineDisplay", claim it with a 100 ms time-out,
// enable it, check its health at level 1 (0 or 101 is healthy), then clear
// it and write text at row 0 (upper) or 1 (lower) from column 0.  It
// releases the device before opening a form that writes to the display
// itself and claims it back afterwards, and releases it when the sale
// screen closes.
#include <QString>

namespace brindle::pos {

class LineDisplay {
public:
    virtual ~LineDisplay() = default;

    // A driver for the display is installed on this lane (bEpsonDriver).
    virtual bool driverInstalled() const = 0;
    virtual bool open(const QString& deviceName) = 0;
    virtual bool claim(int timeoutMs) = 0;
    virtual void setEnabled(bool enabled) = 0;
    // The health check's result code: 0 or 101 is healthy.
    virtual int checkHealth(int level) = 0;
    virtual void clearText() = 0;
    virtual void displayTextAt(int row, int column, const QString& text, int attribute = 0) = 0;
    virtual void release() = 0;
};

// A lane without a pole display.
class NoLineDisplay : public LineDisplay {
public:
    bool driverInstalled() const override { return false; }
    bool open(const QString&) override { return false; }
    bool claim(int) override { return false; }
    void setEnabled(bool) override {}
    int checkHealth(int) override { return -1; }
    void clearText() override {}
    void displayTextAt(int, int, const QString&, int) override {}
    void release() override {}
};

// Health codes a display reports as usable.
inline bool displayHealthy(int code) { return code == 0 || code == 101; }

} // namespace brindle::pos
