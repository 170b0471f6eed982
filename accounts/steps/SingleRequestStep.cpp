#include "SingleRequestStep.h"

SingleRequestStep::SingleRequestStep(AccountData* data) : AuthStep(data)
{
    connect(&m_request, &AuthRequest::finished, this, [this] { onReply(); });
}
