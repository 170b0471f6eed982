// accounts.json as the account list loads it at start-up.
#include "AccountList.h"
#include "FuzzSupport.h"
#include "TestServices.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::app();
    static TestServices services;
    AccountList list(nullptr);
    list.setListFilePath(Fuzz::asFile(data, size, QStringLiteral("accounts.json")));
    list.loadList();
    return 0;
}
