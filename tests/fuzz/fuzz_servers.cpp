// servers.dat (uncompressed NBT) through the servers list.
#include "FuzzSupport.h"
#include "ServersModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::app();
    const QString folder = Fuzz::freshFolder();
    QFile file(folder + QStringLiteral("/servers.dat"));
    if (file.open(QIODevice::WriteOnly))
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    // QFile buffers its writes; closing puts the bytes in the file before the model opens it by
    // path.
    file.close();
    ServersModel model(folder);
    model.load();
    // The row count comes from the parsed input, and a file without servers simply skips the loop.
    for (int row = 0; row < model.rowCount(); ++row)
        (void)model.data(model.index(row, 0), Qt::DisplayRole);
    return 0;
}
