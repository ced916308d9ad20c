// Text to 32-bit integer, as every text field and stored setting of the program is read:
// leading blanks, then a signed decimal number or a hexadecimal one ("$", "x", "0x", ...).
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// The integer that the text names, or nothing when it names none.
std::optional<int32_t> TryStrToInt(QStringView text);

// The integer that the text names; raises EConvertError "'%s' is not a valid integer value".
int32_t StrToInt(const QString& text);

// The integer that the text names, or the default when it names none.
int32_t StrToIntDef(const QString& text, int32_t defaultValue);
