/*
 * Keeps the one installed factory in a file-local pointer, null until install() runs.
 */
#include "InstanceFactory.h"

namespace {
InstanceFactory* installedFactory = nullptr;
}

InstanceFactory* InstanceFactory::installed()
{
    return installedFactory;
}

void InstanceFactory::install(InstanceFactory* factory)
{
    installedFactory = factory;
}
