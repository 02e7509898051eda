#pragma once
// The NITRO terminal interface's frames: "#", the whole frame's length in
// four digits, then the body (its first character the command).  Plain
// functions over bytes; NitroLinks.h drives the TCP link.
//
//   link.write(nitro::transaction('P', 0, 4550, 123));
//   while (auto body = nitro::takeFrame(link.buffer())) handle(*body);
//
// A length that is not four digits, below 5 or above kMaxFrame is not a
// frame: its "#" is dropped and the search goes on, so a garbled stream
// never makes the lane wait for (or hold) a huge read.
#include <QByteArray>
#include <QString>

#include <optional>

namespace brindle::payment::nitro {

inline constexpr int kMaxFrame = 4096;

std::optional<QByteArray> takeFrame(QByteArray& buffer);
QByteArray frame(const QByteArray& body);

// The 161-character transaction record: type 'P', 'R' or 'C'; amounts in
// whole cents (non-negative); the docket number as reference.
QByteArray transaction(char type, qint64 cashOutCents, qint64 purchaseCents, double reference);
QByteArray logon();
QByteArray dialogSettings(bool touch);
QByteArray lastTransaction();
QByteArray reprint();
QByteArray report(bool control);   // settlement ("0") or control ("1")
QByteArray acknowledge(char command);

// The host address from the XML configuration (first HostAddress); empty
// when the file cannot be read, has none or carries a DTD.
QString hostAddress(const QByteArray& xml);

// A received body's field (1-based positions, as 8-bit text); empty past
// the end.
QString field(const QByteArray& body, int from, int length = -1);

} // namespace brindle::payment::nitro
