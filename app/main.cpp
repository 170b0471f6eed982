#include <QApplication>

#include "BuildConfig.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(BuildConfig.name);
    QCoreApplication::setApplicationName(BuildConfig.name);
    QCoreApplication::setApplicationVersion(BuildConfig.printableVersionString());
    return 0;
}
