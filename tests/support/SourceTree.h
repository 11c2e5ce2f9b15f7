#pragma once

#include <filesystem>

// A file or folder of the source tree (fixtures, shipped profiles) by its path
// in the tree, whatever folder the test runs in.
inline std::filesystem::path SourceFile(const std::filesystem::path& relative)
{
    return std::filesystem::path(LUMENFOLD_SOURCE_DIR) / relative;
}
