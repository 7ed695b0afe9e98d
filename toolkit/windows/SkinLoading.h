// Loading the descriptions of a skin from its merged folder tree.
#pragma once

#include <cstdint>

namespace quillet {

class DescriptionRegistry;
class VfsFolder;

// Parses every "*.dat" file of root's tree, in the order of the recursive
// search (a folder's files before its sub-folders, both as sorted in the
// tree), and adds them to descriptions. The syntax errors of each file are
// told to the skin author (SkinReport); a file that cannot be read is told
// too and skipped. Returns the number of files added.
uint16_t LoadDescriptionFiles(DescriptionRegistry& descriptions, VfsFolder& root);

}  // namespace quillet
