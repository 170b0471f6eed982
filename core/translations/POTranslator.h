#pragma once

#include <QTranslator>
#include <memory>

class POTranslatorPrivate;

// A translator over a gettext ".po" text file, read once when it is made, so that users can
// translate the launcher without compiling anything. Plural forms are not supported: a plural
// entry answers with its first form.
class POTranslator : public QTranslator {
public:
    explicit POTranslator(const QString& filename, QObject* parent = nullptr);
    ~POTranslator() override;

    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr, int n = -1) const override;
    // True when the file could not be read or had a fatal error; a well-formed empty file is not.
    bool isEmpty() const override;

private:
    std::unique_ptr<POTranslatorPrivate> d;
};
