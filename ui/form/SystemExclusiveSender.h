#pragma once
// Sends a system exclusive message. The pause that a module needs to carry
// it out before anything else arrives is kept by the port, not here: the
// window never waits.

#include <cstdint>
#include <span>

class CMidiOutDevice;

class SystemExclusiveSender {
  public:
    explicit SystemExclusiveSender(CMidiOutDevice &device) : device_(device) {}

    void Send(std::span<const std::uint8_t> message);

  private:
    CMidiOutDevice &device_;
};
