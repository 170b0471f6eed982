#pragma once

#include "Task.h"

class DataPack;

// Reads one data or resource pack for its folder model, on the thread it belongs to. It cannot
// be aborted.
class LocalDataPackParseTask : public Task {
    Q_OBJECT
public:
    LocalDataPackParseTask(int token, DataPack* pack);

    int token() const { return m_token; }

protected:
    void executeTask() override;

private:
    int m_token;
    DataPack* m_pack;
};
