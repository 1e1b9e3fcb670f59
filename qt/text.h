#pragma once

// The window's texts and the engine's bytes: the local 8-bit encoding at the
// window's edge.

#include <QString>

#include <string>

namespace dromlet::qt {

inline std::string bytes(const QString& text)
{
    return text.toLocal8Bit().toStdString();
}

inline QString fromBytes(const std::string& text)
{
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace dromlet::qt
