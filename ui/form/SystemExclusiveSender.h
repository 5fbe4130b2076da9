#pragma once
// Sends a system exclusive message and then waits the pause that a module
// needs to carry it out before anything else arrives.

#include <cstdint>
#include <functional>
#include <span>

class CMidiOutDevice;

class SystemExclusiveSender {
  public:
    SystemExclusiveSender(CMidiOutDevice &device, std::function<void(int milliseconds)> pause)
        : device_(device), pause_(std::move(pause)) {}

    void Send(std::span<const std::uint8_t> message);

  private:
    CMidiOutDevice &device_;
    std::function<void(int)> pause_;
};
