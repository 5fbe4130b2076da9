#pragma once
// An Xvfb server of the benchmark's own, so that no window manager, no
// compositor and no other client's windows take part in what is measured.

#include "ChildProcess.h"

#include <memory>
#include <string>

class PrivateDisplay {
  public:
    // Starts Xvfb on a free display number and waits until it takes clients.
    // Throws std::runtime_error when it does not come up.
    explicit PrivateDisplay(const std::string &logFile);

    const std::string &Name() const { return name_; } // ":<number>"

  private:
    std::unique_ptr<ChildProcess> server_;
    std::string name_;
};
