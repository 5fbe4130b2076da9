#pragma once
// Reading a data file that must be an ordinary file. A FIFO, a device or a
// folder under the expected name is refused at once instead of blocking the
// window or reading something endless.

#include <cstddef>
#include <limits>
#include <string>

struct RegularFileRead {
    enum class Status {
        Ok,
        Missing,    // nothing of that name (or a folder on the way is missing)
        NotReadable // there, but no regular file, or it cannot be read
    };
    Status status = Status::NotReadable;
    std::string bytes; // when Ok: the file, or its first `limit` bytes
};

RegularFileRead ReadRegularFile(const std::string &path,
                                std::size_t limit = std::numeric_limits<std::size_t>::max());
