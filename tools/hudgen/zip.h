// A minimal zip writer: local headers, stored or raw-deflated members, a central directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hudgen {

struct ZipMember {
    std::string name;
    std::vector<uint8_t> data;
    bool deflated = false;
};

std::vector<uint8_t> zipArchive(const std::vector<ZipMember> &members);

// Writes the bytes to `path`; false with the reason in `error` when it cannot.
bool writeBytes(const std::string &path, const std::vector<uint8_t> &bytes, std::string &error);

} // namespace hudgen
