#pragma once

#include <QByteArray>
#include <QString>

// The error object of an OAuth 2.0 answer ("error", "error_description").
struct OAuthError {
    QString error;
    QString description;

    static OAuthError read(const QByteArray& body);
    // The description, else the error code, else the fallback.
    QString describe(const QString& fallback) const;
};
