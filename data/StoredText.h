#pragma once
// A text field compared as the bytes the table stores, for walks over many
// rows that would otherwise turn every row's field into text first.
#include <QByteArray>

#include <cstdint>
#include <optional>

namespace brindle::data {

// True when the n stored bytes of a text field, trimmed as
// asString().trimmed() trims them, are the ASCII text; nullopt when the
// bytes alone cannot tell (a byte beyond ASCII at either end, which some
// code pages read as a blank).
std::optional<bool> storedTextIs(const uint8_t* p, int n, const QByteArray& ascii);

} // namespace brindle::data
