#pragma once

#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <array>

// One language's texts by key. Loaded from a resource text file of "Key=Text" lines, where
// "\r\n" in a text stands for a line break.
class StringTable {
public:
    static StringTable fromText(const QString& fileText);
    // The text of a key, or a null QString when the table does not hold it.
    QString GetString(const QString& key) const;
    QStringList keys() const;

private:
    QHash<QString, QString> texts_;
};

// The two languages of every text; the values are the tables' indexes.
enum class Language { English = 0, German = 1 };

// The two compiled-in tables: English at index 0, German at index 1.
class LangRes {
public:
    LangRes();
    // Other tables in their place (a test's reworded texts).
    LangRes(StringTable english, StringTable german);
    const StringTable& operator[](int language) const;
    const StringTable& operator[](Language language) const { return (*this)[int(language)]; }

private:
    std::array<StringTable, 2> tables_;
};

// The texts of the language the operator chose, shared by the printer session and the window.
class Texts {
public:
    Language language() const { return SelectedLanguage; }
    void setLanguage(Language chosen) { SelectedLanguage = chosen; }
    // Numbers as the operator's language writes them (a decimal comma in German).
    QLocale numberLocale() const {
        return QLocale(language() == Language::German ? QLocale::German : QLocale::English);
    }
    // The text of a key in the chosen language, or an empty text when the table lacks it.
    QString Text(const char* key) const;
    const StringTable& table() const { return langRes[SelectedLanguage]; }
    LangRes langRes;

private:
    Language SelectedLanguage = Language::English;
};
