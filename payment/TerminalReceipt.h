#pragma once
// Card receipts that a terminal hands over as text (NZ EFTPOS receipt files,
// NITRO print requests), printed on the lane's receipt printer.
//
//   printTerminalReceipt(lane.receiptPrinter, text);
//
// Before printing, the receipt printer's state is checked: a printer that
// is not installed reports "The printer is offline. Please reconnect." in a
// warning (OK/Cancel, the choice not used) and the receipt goes to the
// current printer instead, so the card receipt is never silently lost.
// The text is printed as one plain job, line for line in a fixed-pitch
// font.  Returns false when the print job failed.
#include <QString>

namespace brindle::payment {

// The message of a printer status word (0 and 1024: none).
QString printerStatusMessage(int status);

// The status of the named printer: 0 when it can print, 4096 when it is
// not installed.  An empty name is the current printer.
int receiptPrinterStatus(const QString& printer);

bool printTerminalReceipt(const QString& printer, const QString& text);

} // namespace brindle::payment
