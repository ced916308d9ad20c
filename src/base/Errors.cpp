#include "base/Errors.h"

#include <cstring>

QString Messages::SystemErrorText(int error) {
    char buffer[256] = {};
    // GNU's strerror_r returns the text, which need not be in the buffer.
    const char* text = ::strerror_r(error, buffer, sizeof buffer);
    return QString::fromLocal8Bit(text ? text : buffer);
}
