// A world folder whose level.dat is the input (gzip NBT), read as the worlds list reads it.
#include "FuzzSupport.h"
#include "World.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::app();
    const QString folder = Fuzz::freshFolder() + QStringLiteral("/world");
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/level.dat"));
    if (file.open(QIODevice::WriteOnly))
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    World world{QFileInfo(folder)};
    (void)world.isValid();
    return 0;
}
