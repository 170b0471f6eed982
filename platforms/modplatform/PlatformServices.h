#pragma once

class QNetworkAccessManager;

// The application services the platform tasks read, with the defaults that hold without them.
namespace PlatformServices {

// The application's network access manager; null before start-up installed the services.
QNetworkAccessManager* network();
// How many local jobs (file hashing) run at once: the setting "NumberOfConcurrentTasks", 10 when unset.
int concurrentTasks();

}  // namespace PlatformServices
