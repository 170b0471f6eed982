#pragma once

#include <QObject>
#include <memory>

#include "pages/BasePageProvider.h"

class BaseInstance;

// The pages of one game instance, in their fixed order; every page is always built, so a
// container finds each id even while the page is not listed.
class InstancePageProvider : public QObject, public BasePageProvider {
    Q_OBJECT
public:
    explicit InstancePageProvider(std::shared_ptr<BaseInstance> instance);

    QList<BasePage*> getPages() override;
    QString dialogTitle() override;

private:
    std::shared_ptr<BaseInstance> m_instance;
};
