#pragma once

#include <QFileIconProvider>

// Icons for file trees from the style's standard icons, without reading file contents or asking
// the platform, so that folders of thousands of files list quickly.
class FastFileIconProvider : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
};
