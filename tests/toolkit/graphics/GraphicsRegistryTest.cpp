/*
 * Exercises the graphics registry: its predefined filters, name lookup across sets, creation of
 * filters and sets from description entries, and the choice of offscreen surface. A registry
 * becomes the current one while it exists, and the static accessors go through it, so a test
 * builds its own registry before using them. Fake kinds and resources stand in for real pictures,
 * which lets lookups be checked by pointer identity and loading by a text log. In the loading
 * test, kinds must be registered before LoadSets runs, because the entries are offered to them at
 * that point.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "toolkit/graphics/AlphaFilter.h"
#include "toolkit/graphics/BlendFilter.h"
#include "toolkit/graphics/BlockSurface.h"
#include "toolkit/graphics/CompositeFilter.h"
#include "toolkit/graphics/GlassFilter.h"
#include "toolkit/graphics/GraphicsRegistry.h"
#include "toolkit/graphics/MemorySurface.h"
#include "toolkit/graphics/OffscreenSurface.h"
#include "toolkit/runtime/BlockStore.h"
#include "toolkit/runtime/DescriptionFile.h"
#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/runtime/DescriptionRegistry.h"
#include "toolkit/runtime/Heap.h"
#include "toolkit/runtime/VfsFolder.h"

namespace quillet {
namespace {

// A resource holding named parts, standing in for an icon family.
class FakeFamily : public GraphicsResource {
 public:
  explicit FakeFamily(const char* name) : GraphicsResource(name) {}
  GraphicsResource left{"Left"};
  GraphicsResource right{"Right"};
};

// Gives the registry a way into a FakeFamily's parts, which are reachable by name only through
// FindImage. Create returns null because the lookup tests add their families by hand rather than
// loading them.
class FakeFamilyKind : public GraphicsKind {
 public:
  FakeFamilyKind() : GraphicsKind("IconFamily", kIconFamilies) {}
  GraphicsResource* Create(const DescriptionNode&, VfsFolder&) override { return nullptr; }
  GraphicsResource* FindImage(GraphicsResource& family, const char* name) override {
    // The cast is unchecked, so this kind may be set only on resources that really are FakeFamily
    // objects.
    auto& f = static_cast<FakeFamily&>(family);
    if (f.left.NameIs(name)) return &f.left;
    if (f.right.NameIs(name)) return &f.right;
    return nullptr;
  }
};

TEST(GraphicsRegistryTest, PredefinedFiltersInOrderNamedByClassWord) {
  GraphicsRegistry registry;
  EXPECT_EQ(GraphicsRegistry::Current(), &registry);
  const char* names[] = {"NullFilter",  "GrayFilter",  "CompositeFilter", "LightFilter",
                         "ShadeFilter", "AddFilter",   "SubFilter",       "GlassFilter",
                         "AlphaFilter", "BlendFilter", "InverseFilter"};
  ASSERT_EQ(registry.PredefinedFilters().Count(), 11);
  for (uint16_t i = 0; i < 11; ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_STREQ(registry.PredefinedFilters().Item(i)->Name(), names[i]);
    EXPECT_EQ(registry.FilterNamed(names[i]), registry.PredefinedFilters().Item(i));
  }
  // Names match case-sensitively, and a null name finds nothing instead of being dereferenced.
  EXPECT_EQ(registry.FilterNamed("grayFilter"), nullptr);
  EXPECT_EQ(registry.FilterNamed(nullptr), nullptr);
  EXPECT_EQ(GraphicsRegistry::PredefinedGrayFilter(), registry.FilterNamed("GrayFilter"));
  EXPECT_EQ(GraphicsRegistry::PredefinedGlassFilter(), registry.FilterNamed("GlassFilter"));
  CompositeFilter* composite = GraphicsRegistry::PredefinedCompositeFilter();
  ASSERT_EQ(composite, registry.FilterNamed("CompositeFilter"));
  // A composite that has not been configured already points at the NullFilter, not at null.
  EXPECT_EQ(composite->First(), registry.FilterNamed("NullFilter"));

  // Painting through the predefined NullFilter leaves the pixel alone.
  Pixel565 p = 0x1234;
  registry.FilterNamed("NullFilter")->PaintColor(&p, Color(255, 255, 255));
  EXPECT_EQ(p, 0x1234);

  // Re-pointing the composite: null stands for the NullFilter.
  composite->SetFilters(GraphicsRegistry::PredefinedGrayFilter(), nullptr);
  EXPECT_EQ(composite->Second(), registry.FilterNamed("NullFilter"));
  Color c(30, 60, 90);
  composite->FilterColor(c);
  // The gray stage puts 60, the mean of 30, 60 and 90, in each channel, and the null second stage
  // changes nothing.
  EXPECT_EQ(c, Color(60, 60, 60));
}

TEST(GraphicsRegistryTest, RegistryGoneMeansNoPredefinedFilters) {
  { GraphicsRegistry registry; }
  // The inner scope has ended, so the registry's destructor has cleared the current pointer. The
  // accessors then return null rather than filters that are gone.
  EXPECT_EQ(GraphicsRegistry::Current(), nullptr);
  EXPECT_EQ(GraphicsRegistry::PredefinedNullFilter(), nullptr);
  EXPECT_EQ(GraphicsRegistry::PredefinedCompositeFilter(), nullptr);
}

// Two sets with deliberately overlapping contents: both hold a bitmap "Logo", while "Back", "Big"
// and "Tools" exist only in Extra. That makes it visible which set answered a lookup.
class RegistryLookupTest : public ::testing::Test {
 protected:
  RegistryLookupTest() {
    kind_ = registry_.AddKind(new FakeFamilyKind());
    // Main is added before Extra, and this order decides which "Logo" an unqualified name finds.
    main_ = Add("Main");
    extra_ = Add("Extra");
    main_->Bitmaps().Add(new GraphicsResource("Logo"));
    extra_->Bitmaps().Add(new GraphicsResource("Logo"));
    extra_->Bitmaps().Add(new GraphicsResource("Back"));
    main_->Fonts().Add(new GraphicsResource("Small"));
    extra_->Fonts().Add(new GraphicsResource("Big"));
    auto* tools = new FakeFamily("Tools");
    // A family needs its kind set before its images can be looked up, since the parts are found
    // through the kind's FindImage.
    tools->SetKind(kind_);
    extra_->IconFamilies().Add(tools);
    auto* arrows = new FakeFamily("Arrows");
    arrows->SetKind(kind_);
    main_->IconFamilies().Add(arrows);
  }
  GraphicsSet* Add(const char* name) { return registry_.AddSet(new GraphicsSet(name)); }

  // Declared ahead of the pointers below, which the constructor body fills from what AddKind and
  // AddSet return.
  GraphicsRegistry registry_;
  GraphicsKind* kind_;
  GraphicsSet* main_;
  GraphicsSet* extra_;
};

TEST_F(RegistryLookupTest, QualifiedAndUnqualifiedNames) {
  // The lookups run while this table is being filled, and the loop only compares the results.
  // Comparing addresses rather than names is what tells the two "Logo" bitmaps apart.
  struct Case {
    const char* what;
    GraphicsResource* found;
    GraphicsResource* expected;
  } cases[] = {
      {"first set wins", registry_.FindPlainBitmap("Logo"), main_->Bitmaps().Item(0)},
      {"set qualifier", registry_.FindPlainBitmap("Extra.Logo"), extra_->Bitmaps().Item(0)},
      {"searched in every set", registry_.FindPlainBitmap("Back"), extra_->Bitmaps().Item(1)},
      {"only the named set is searched", registry_.FindPlainBitmap("Main.Back"), nullptr},
      {"unknown set", registry_.FindPlainBitmap("Nope.Logo"), nullptr},
      {"set name is a prefix only", registry_.FindPlainBitmap("Mai.Logo"), nullptr},
      {"case-sensitive", registry_.FindPlainBitmap("logo"), nullptr},
      {"font", registry_.FindFont("Big"), extra_->Fonts().Item(0)},
      {"qualified font", registry_.FindFont("Main.Big"), nullptr},
      {"icon family", registry_.FindIconFamily("Tools"), extra_->IconFamilies().Item(0)},
      {"qualified icon family", registry_.FindIconFamily("Extra.Tools"),
       extra_->IconFamilies().Item(0)},
      {"null text", registry_.FindBitmap(nullptr), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.found, c.expected);
  }
}

TEST_F(RegistryLookupTest, FindBitmapFallsBackToIconImages) {
  // The fixture's constructor put a FakeFamily in each of these lists, so the casts are valid.
  auto* tools = static_cast<FakeFamily*>(extra_->IconFamilies().Item(0));
  auto* arrows = static_cast<FakeFamily*>(main_->IconFamilies().Item(0));
  EXPECT_EQ(registry_.FindBitmap("Main.Logo"), main_->Bitmaps().Item(0));
  EXPECT_EQ(registry_.FindBitmap("Tools.Left"), &tools->left);
  EXPECT_EQ(registry_.FindBitmap("Arrows.Right"), &arrows->right);
  // A full name has three parts: set, family and image. The set part limits the search, so
  // "Main.Tools.Right" on the next line fails even though Extra has that family.
  EXPECT_EQ(registry_.FindBitmap("Extra.Tools.Right"), &tools->right);
  EXPECT_EQ(registry_.FindBitmap("Main.Tools.Right"), nullptr);
  EXPECT_EQ(registry_.FindBitmap("Tools.Middle"), nullptr);
  // An image is found only through its family; its bare name is not searched for.
  EXPECT_EQ(registry_.FindBitmap("Left"), nullptr);
  // Plain bitmap lookups never reach icon images.
  EXPECT_EQ(registry_.FindPlainBitmap("Tools.Left"), nullptr);
}

// A description file whose top-level entries the tests read.
std::unique_ptr<DescriptionFile> Parse(const char* text) {
  return std::unique_ptr<DescriptionFile>(DescriptionFile::FromText(text));
}

TEST(FilterClassTest, ClassesRegisteredInOrder) {
  GraphicsRegistry registry;
  const char* words[] = {"NullFilter",  "CompositeFilter", "LightFilter", "ShadeFilter",
                         "AddFilter",   "SubFilter",       "GlassFilter", "AlphaFilter",
                         "BlendFilter", "InverseFilter"};
  // One fewer than the eleven predefined filters, as GrayFilter has no class that an entry can
  // name.
  ASSERT_EQ(registry.FilterClasses().Count(), 10);
  for (uint16_t i = 0; i < 10; ++i)
    EXPECT_STREQ(registry.FilterClasses().Item(i)->Word(), words[i]);
}

TEST(FilterClassTest, CreateFilterReadsItsEntry) {
  GraphicsRegistry registry;
  auto file = Parse(
      "Dim : CompositeFilter (GrayFilter, ShadeFilter);"
      "Half : CompositeFilter (ShadeFilter);"
      "Odd : CompositeFilter (NoSuchFilter, LightFilter);"
      "Pane : GlassFilter (clWhite);"
      "Fade : AlphaFilter (64);"
      "Plain : AlphaFilter;"
      "Loud : AlphaFilter (999);"
      "Tint : BlendFilter (200, 100, 0);"
      "Gray : GrayFilter;"
      "Nope : Whatever;");
  ASSERT_NE(file, nullptr);
  const DescriptionNode& root = file->Root();
  // The name must be one of the entries above, because the result of FindChild is dereferenced
  // directly. The smart pointer takes over the new filter and may hold null.
  auto create = [&](const char* name) {
    return std::unique_ptr<Filter>(registry.CreateFilter(*root.FindChild(name)));
  };

  auto dim = create("Dim");
  ASSERT_NE(dim, nullptr);
  EXPECT_STREQ(dim->Name(), "Dim");
  Color c(100, 150, 200);
  dim->FilterColor(c);
  EXPECT_EQ(c, Color(75, 75, 75));  // gray 150, then halved

  auto half = create("Half");
  auto* halfChain = static_cast<CompositeFilter*>(half.get());
  EXPECT_EQ(halfChain->First(), registry.FilterNamed("ShadeFilter"));
  // A composite entry with a single argument gets the NullFilter as its second stage.
  EXPECT_EQ(halfChain->Second(), registry.FilterNamed("NullFilter"));
  auto odd = create("Odd");
  // An unknown filter name does not make the whole entry fail; its slot is filled with the
  // NullFilter.
  EXPECT_EQ(static_cast<CompositeFilter*>(odd.get())->First(), registry.FilterNamed("NullFilter"));

  auto pane = create("Pane");
  ASSERT_NE(dynamic_cast<GlassFilter*>(pane.get()), nullptr);
  EXPECT_EQ(static_cast<GlassFilter*>(pane.get())->GetColor(), Color(255, 255, 255));

  // The temporary smart pointer lives until the end of the full expression, so the raw pointer
  // taken from it is still valid when Amount is called.
  EXPECT_EQ(static_cast<AlphaFilter*>(create("Fade").get())->Amount(), 64);
  EXPECT_EQ(static_cast<AlphaFilter*>(create("Plain").get())->Amount(), 128);
  EXPECT_EQ(static_cast<AlphaFilter*>(create("Loud").get())->Amount(), 255);

  auto tint = create("Tint");
  auto* blend = dynamic_cast<BlendFilter*>(tint.get());
  ASSERT_NE(blend, nullptr);
  EXPECT_EQ(blend->GetColor(), Color(200, 100, 0));
  EXPECT_EQ(blend->Amount(), 200);  // the first value read as a number

  // "GrayFilter" is a predefined instance only, not a class.
  EXPECT_EQ(create("Gray"), nullptr);
  EXPECT_EQ(create("Nope"), nullptr);
}

// Records what LoadSets offered to it.
class RecordingKind : public GraphicsKind {
 public:
  // The log is borrowed and shared by the kinds of one test, so a single string shows the order of
  // calls across them.
  RecordingKind(const char* word, Target target, std::string* log)
      : GraphicsKind(word, target), log_(log) {}
  // Logs before deciding, so a refused entry still leaves a trace. The entry Logo in folder skin
  // becomes "PortableNG:Logo@skin ".
  GraphicsResource* Create(const DescriptionNode& entry, VfsFolder& folder) override {
    *log_ += std::string(ClassWord()) + ":" + entry.Name() + "@" + folder.Name() + " ";
    // Returning null plays a picture that cannot be loaded; the set must then stay without that
    // entry.
    if (entry.NameIs("Broken")) return nullptr;
    return new GraphicsResource(entry.Name());
  }

 private:
  std::string* log_;
};

TEST(LoadSetsTest, OffersChildrenToTheRegisteredKindsInOrder) {
  // Declared before the registry so that it outlives the kinds that write to it.
  std::string log;
  GraphicsRegistry registry;
  // Registered fonts first: offering order is bitmaps, icon families, fonts
  // whatever the registration order.
  registry.AddKind(new RecordingKind("Dual", GraphicsKind::kFonts, &log));
  registry.AddKind(new RecordingKind("CrownFont", GraphicsKind::kFonts, &log));
  registry.AddKind(new RecordingKind("PortableNG", GraphicsKind::kBitmaps, &log));
  // Shares its word with a font kind. Bitmap kinds are asked first and this one accepts, so "Both"
  // ends up as a bitmap and the font kind is never asked.
  registry.AddKind(new RecordingKind("Dual", GraphicsKind::kBitmaps, &log));
  registry.AddKind(new RecordingKind("IconFamily", GraphicsKind::kIconFamilies, &log));

  DescriptionRegistry descriptions;
  // Besides the ordinary entries, Note has a word no kind is registered for, so it is skipped. The
  // set Inner lies inside a Frame instead of at the top level, so it is not loaded.
  ASSERT_TRUE(descriptions.AddFile(
      DescriptionFile::FromText("Main : GraphicsSet (skin) {"
                                "  Logo : PortableNG (logo.png);"
                                "  Tools : IconFamily (tools.png, 16, 16);"
                                "  Small : CrownFont (small.png);"
                                "  Both : Dual;"
                                "  Broken : PortableNG (missing.png);"
                                "  Note : Sound (beep.wav);"
                                "}"
                                "Form : Frame { Inner : GraphicsSet { Hidden : PortableNG; } }")));
  // Extra names no folder, so its entries are offered with the root folder. Lost names a folder
  // that does not exist.
  ASSERT_TRUE(descriptions.AddFile(
      DescriptionFile::FromText("Extra : GraphicsSet { Back : PortableNG (back.png); }"
                                "Lost : GraphicsSet (nowhere) { Gone : PortableNG (gone.png); }")));

  VfsFolder root(nullptr, nullptr, nullptr);
  auto* skin = new VfsFolder(nullptr, &root, "skin");
  // The folder has to hang under root before LoadSets runs, since Main's "skin" argument is
  // resolved there.
  ASSERT_TRUE(skin->IsAttached());

  registry.LoadSets(descriptions, root);

  EXPECT_EQ(log,
            "PortableNG:Logo@skin IconFamily:Tools@skin CrownFont:Small@skin Dual:Both@skin "
            "PortableNG:Broken@skin PortableNG:Back@ ");
  ASSERT_EQ(registry.Sets().Count(), 3);
  GraphicsSet* main = registry.Sets().Item(0);
  EXPECT_STREQ(main->Name(), "Main");
  // Three entries of Main went to bitmap kinds, but Broken came back null and was not stored.
  ASSERT_EQ(main->Bitmaps().Count(), 2);
  EXPECT_STREQ(main->Bitmaps().Item(0)->Name(), "Logo");
  EXPECT_STREQ(main->Bitmaps().Item(1)->Name(), "Both");
  ASSERT_EQ(main->IconFamilies().Count(), 1);
  ASSERT_EQ(main->Fonts().Count(), 1);
  EXPECT_STREQ(registry.Sets().Item(1)->Name(), "Extra");
  EXPECT_STREQ(registry.Sets().Item(2)->Name(), "Lost");
  // The set itself is registered even though its folder is missing; its entry Gone is never
  // offered, so the list stays empty.
  EXPECT_EQ(registry.Sets().Item(2)->Bitmaps().Count(), 0);

  EXPECT_EQ(registry.FindBitmap("Main.Logo"), main->Bitmaps().Item(0));
  // A set qualifier is strict: Extra has no "Logo", and the one in Main is not used instead.
  EXPECT_EQ(registry.FindBitmap("Extra.Logo"), nullptr);
  EXPECT_EQ(registry.FindPlainBitmap("Back"), registry.Sets().Item(1)->Bitmaps().Item(0));
  EXPECT_EQ(registry.FindFont("Main.Small"), main->Fonts().Item(0));
  EXPECT_EQ(registry.FindBitmap("Hidden"), nullptr);
  EXPECT_EQ(main->IconFamilies().Item(0)->Kind(), registry.FindIconFamily("Tools")->Kind());
}

TEST(SurfaceFactoryTest, ChoosesByFreeHeapAgainstTheReserve) {
  // The heap and the block store come first so that they exist before any surface is created and
  // are destroyed after the surfaces.
  SystemHeap heap(0x800000);
  BlockStore store;
  GraphicsRegistry registry;
  std::unique_ptr<OffscreenSurface> roomy(registry.CreateSurface(Size(10, 10)));
  ASSERT_NE(roomy, nullptr);
  EXPECT_NE(dynamic_cast<MemorySurface*>(roomy.get()), nullptr);
  EXPECT_EQ(roomy->GetSize(), Size(10, 10));
  EXPECT_NE(roomy->Pixels(), nullptr);

  // Raising the reserve to the same figure the heap was built with leaves no free memory above it,
  // so the same request now yields a BlockSurface.
  registry.SetSurfaceReserve(0x800000);
  std::unique_ptr<OffscreenSurface> tight(registry.CreateSurface(Size(10, 10)));
  ASSERT_NE(tight, nullptr);
  EXPECT_NE(dynamic_cast<BlockSurface*>(tight.get()), nullptr);
  // The block-backed surface accounts for the one block in the store; the earlier memory surface
  // took none.
  EXPECT_EQ(store.Count(), 1);
  std::unique_ptr<OffscreenSurface> bare(registry.CreateSurface());
  ASSERT_NE(bare, nullptr);
  // A surface created without a size has no pixel memory yet, so callers must allow for a null
  // pointer here.
  EXPECT_EQ(bare->Pixels(), nullptr);
}

}  // namespace
}  // namespace quillet
