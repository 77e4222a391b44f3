/*
 * Picks one of two text tables by language number: 1 gives the second, every other number the
 * first.
 */
#include "ui/LangRes.h"

StringTable StringTable::fromText(const QString& /*fileText*/) { return {}; }
QString StringTable::GetString(const QString& key) const { return texts_.value(key); }
QStringList StringTable::keys() const { return texts_.keys(); }

LangRes::LangRes() = default;
const StringTable& LangRes::operator[](int language) const { return tables_[language == 1 ? 1 : 0]; }
