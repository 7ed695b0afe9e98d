/*
 * Feeds the description files of a folder tree to the registry, carrying on past those that cannot
 * be read.
 */
#include "toolkit/windows/SkinLoading.h"

#include "toolkit/runtime/DescriptionFile.h"
#include "toolkit/runtime/DescriptionRegistry.h"
#include "toolkit/runtime/PtrArray.h"
#include "toolkit/runtime/String.h"
#include "toolkit/runtime/VfsFile.h"
#include "toolkit/runtime/VfsFolder.h"
#include "toolkit/windows/SkinReport.h"

namespace quillet {

uint16_t LoadDescriptionFiles(DescriptionRegistry& descriptions, VfsFolder& root) {
  PtrArray<VfsFile> files;
  root.FindFiles("*.dat", files, true);
  uint16_t added = 0;
  for (uint16_t i = 0; i < files.Count(); ++i) {
    VfsFile& source = *files.Item(i);
    DescriptionFile* file = DescriptionFile::Load(source);
    if (!file) {
      String path;
      if (source.Folder()) source.Folder()->Path(path);
      // A path of one character is left out: "/" would otherwise give "//name" in the message.
      ReportSkinProblemAt(nullptr, 0, "cannot read the description %s/%s",
                          path.Text() && path.Length() > 1 ? path.Text() : "", source.Name());
      continue;
    }
    ReportSyntaxErrors(*file);
    // Syntax errors do not keep a file out; the count covers just the files the registry accepted.
    if (descriptions.AddFile(file)) ++added;
  }
  return added;
}

}  // namespace quillet
