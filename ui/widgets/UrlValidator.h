#pragma once

#include <QValidator>

// For a field that takes a web address or a local path: it marks the text acceptable or not yet,
// and never refuses a keystroke.
class UrlValidator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override;
};
