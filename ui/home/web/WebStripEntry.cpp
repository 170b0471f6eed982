// The way into the web strip when it is loaded as a plugin on first use: the program looks this
// name up, so that the web engine's libraries load only when a web strip is made.
#include <QQuickWindow>
#include <QSGRendererInterface>

#include "AdWebBanner.h"

extern "C" Q_DECL_EXPORT QFrame* tarvelMakeWebStrip(QWidget* parent)
{
    // The web engine draws through OpenGL; no Quick window exists before the first view.
    const auto api = QQuickWindow::graphicsApi();
    if (api != QSGRendererInterface::OpenGL && api != QSGRendererInterface::Vulkan)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    return new AdWebBanner(parent);
}
