#pragma once

#include "Murmur2.h"

class QIODevice;

namespace Hashing {

// Feeds the fingerprint from a device it does not own.
class QIODeviceReader : public Murmur2::Reader {
public:
    explicit QIODeviceReader(QIODevice* device) : m_device(device) {}

    int read(char* buffer, int length) override;
    bool eof() override;
    void goToBeginning() override;
    void close() override;

private:
    QIODevice* m_device;
};

}  // namespace Hashing
