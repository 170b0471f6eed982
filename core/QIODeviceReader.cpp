#include "QIODeviceReader.h"

#include <QIODevice>

namespace Hashing {

int QIODeviceReader::read(char* buffer, int length)
{
    return static_cast<int>(m_device->read(buffer, length));
}

bool QIODeviceReader::eof()
{
    return m_device->atEnd();
}

void QIODeviceReader::goToBeginning()
{
    m_device->seek(0);
}

void QIODeviceReader::close()
{
    m_device->close();
}

}  // namespace Hashing
