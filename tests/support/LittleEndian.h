// Building binary fixtures byte by byte: little-endian fields as the BMP tests write them.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <initializer_list>

inline QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}
inline QByteArray Le16(uint32_t v) { return Bytes({int(v & 0xFF), int((v >> 8) & 0xFF)}); }
inline QByteArray Le32(uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }
