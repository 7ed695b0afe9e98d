// Builds forms from arbitrary description text: its "Style" entries become
// look sets, each top-level entry a form (a dialog for type "Dialog", else a
// main form), which is opened, painted into its back buffer and closed. The
// toolkit's controls are registered, so the forms may hold any of them.
#include <cstddef>
#include <cstdint>

#include "toolkit/graphics/BitmapKind.h"
#include "toolkit/graphics/GraphicsRegistry.h"
#include "toolkit/runtime/BlockStore.h"
#include "toolkit/runtime/DescriptionFile.h"
#include "toolkit/runtime/DescriptionRegistry.h"
#include "toolkit/runtime/UnionVolume.h"
#include "toolkit/widgets/WidgetClasses.h"
#include "toolkit/windows/ClassFactory.h"
#include "toolkit/windows/Desktop.h"
#include "toolkit/windows/Form.h"
#include "toolkit/windows/LookRegistry.h"
#include "toolkit/windows/SkinReport.h"

using namespace quillet;

namespace {

class MainForm : public Form {
 public:
  explicit MainForm(const DescriptionNode& node) : Form(FormKind::kMain, node) {}
};

// Forms whose description asks for "Modal" would wait for input that never
// comes; they are built modal but opened without the nested loop.
void OpenPaintClose(Form& form) {
  form.SetModal(false);
  form.Open();
  form.Invalidate();
  form.FlushAll();
  form.Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetSkinReportOutput(nullptr);
  ForgetSkinReports();
  BlockStore store;
  GraphicsRegistry graphics;
  BitmapKind::RegisterAll(graphics);
  UnionVolume files;
  Desktop desktop;
  desktop.RegisterFormClass(new FormFactory<MainForm>("Form"));
  RegisterWidgetClasses(desktop);
  LookRegistry& looks = *desktop.Looks();

  DescriptionRegistry* descriptions = desktop.Descriptions();
  DescriptionFile* file =
      DescriptionFile::FromText(reinterpret_cast<const char*>(data), static_cast<int32_t>(size));
  if (!descriptions || !file || !descriptions->AddFile(file)) return 0;
  ReportSyntaxErrors(*file);
  graphics.LoadSets(*descriptions, *files.Root());
  PtrArray<DescriptionNode> styles;
  descriptions->AllOfType("Style", false, styles);
  for (uint16_t i = 0; i < styles.Count(); ++i) looks.AddSet(looks.CreateSet(*styles.Item(i)));

  const DescriptionNode& root = file->Root();
  for (uint16_t i = 0; i < root.ChildCount() && i < 8; ++i) {
    const DescriptionNode& node = *root.Child(i);
    if (node.TypeIs("Style") || node.TypeIs("GraphicsSet")) continue;
    Form* form = desktop.CreateForm(node);
    if (!form) {
      form = new MainForm(node);
      if (!form) continue;
      form->Load(node);
    }
    OpenPaintClose(*form);
    form->Release();
  }
  return 0;
}
