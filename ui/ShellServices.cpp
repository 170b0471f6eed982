/*
 * Keeps one process-wide services pointer, null until installed and not owned here.
 */
#include "ShellServices.h"

namespace {
Tarvel::ShellServices* g_shellServices = nullptr;
}

Tarvel::ShellServices* Tarvel::shellServices()
{
    return g_shellServices;
}

void Tarvel::setShellServices(ShellServices* services)
{
    g_shellServices = services;
}
