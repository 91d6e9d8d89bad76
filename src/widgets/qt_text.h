#pragma once
// Texts cross between the logic (std::u16string) and Qt (QString) unchanged, code unit for code unit.
#include <QString>
#include <string>
#include <string_view>

namespace qv {

inline QString to_qstring(std::u16string_view text) {
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

inline std::u16string to_u16(const QString& text) { return text.toStdU16String(); }

// The text's own units, without a copy; valid while the text is unchanged. Not utf16(), which
// copies a text over another's units (QString::fromRawData) to end it with a null.
inline std::u16string_view u16_view(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.constData()), static_cast<size_t>(text.size())};
}

}  // namespace qv
