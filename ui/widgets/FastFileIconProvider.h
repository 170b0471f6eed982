#pragma once

#include <QFileIconProvider>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QStyle>

// Icons for file trees from the style's standard icons, without reading file contents or asking
// the platform, so that folders of thousands of files list quickly. Each icon is made once per
// style: making one reads its images anew.
class FastFileIconProvider : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;

private:
    // The file-system model also asks from its gatherer thread.
    mutable QMutex m_mutex;
    mutable QPointer<QStyle> m_style;
    mutable QHash<int, QIcon> m_icons;
};
