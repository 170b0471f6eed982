// instgroups.json as the instance list reads it.
#include "FuzzSupport.h"
#include "InstanceList.h"
#include "MemorySettingsObject.h"
#include "TestServices.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::app();
    // Static, so one services object is built on the first input and shared by the later ones.
    static TestServices services;
    // The list takes a folder, so the path of the written file is cut back to "instances".
    const QString folder = QFileInfo(Fuzz::asFile(data, size, QStringLiteral("instances/instgroups.json"))).absolutePath();
    InstanceList list(std::make_shared<MemorySettingsObject>(), folder);
    list.loadGroupList();
    (void)list.getGroups();
    return 0;
}
