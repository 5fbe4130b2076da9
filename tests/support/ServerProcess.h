#pragma once
// Starting a private server for a test: its output goes nowhere, and it ends
// with the test's process even when that process never runs its destructors
// (a sanitizer stops it at its first report). A server left running would
// keep its fixed name, and the next test to start a server of that name would
// wait on it.

#include <string>
#include <sys/types.h>
#include <vector>

// The server's process id, or -1 when it could not be started. `environment`
// empty: the test's own.
pid_t StartServerProcess(std::vector<std::string> arguments,
                         std::vector<std::string> environment = {});
