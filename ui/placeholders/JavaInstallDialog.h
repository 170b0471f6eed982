#pragma once

#include <QDialog>
#include <QString>

#include "BaseInstance.h"

// Stands in for the Java download dialog until it lands: an empty dialog with its title.
namespace Java {
class InstallDialog : public QDialog {
public:
    InstallDialog(const QString& uid, BaseInstance* instance, QWidget* parent = nullptr) : QDialog(parent)
    {
        Q_UNUSED(uid)
        Q_UNUSED(instance)
        setWindowTitle(tr("Install Java"));
    }
};
}  // namespace Java
