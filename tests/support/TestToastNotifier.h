#pragma once

#include <QStringList>

#include "profiles/ToastNotifier.h"

// Keeps the notices it is asked to show.
class TestToastNotifier : public ToastNotifier {
    Q_OBJECT
public:
    using ToastNotifier::ToastNotifier;

    void showToast(const QString& text) override { shown << text; }

    QStringList shown;
};
