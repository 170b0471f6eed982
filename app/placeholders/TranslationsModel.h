#pragma once

#include <QObject>
#include <QString>

// Placeholder for the translations model: the program stays in its built-in language. The
// real model replaces this file.
class TranslationsModel : public QObject {
    Q_OBJECT
public:
    explicit TranslationsModel(const QString& folder, QObject* parent = nullptr) : QObject(parent), m_folder(folder) {}

    void downloadIndex() {}
    QString selectedLanguage() const { return QStringLiteral("en_US"); }

private:
    QString m_folder;
};
