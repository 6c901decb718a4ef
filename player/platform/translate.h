// The player's texts go through Qt's translation system: the Japanese texts
// are the source, shown as they are under a Japanese locale; other locales
// get the English translation (translations/vortaq_en.ts).
#pragma once

#include <QCoreApplication>
#include <QString>

namespace vortaq {

inline QString Tr(const char* source) { return QCoreApplication::translate("Vortaq", source); }

}  // namespace vortaq

// Marks a text in a table for translation; Tr() translates it where it is used.
#define VQ_TR_NOOP(text) text
