/*
 * Pins down the exact results of the filter kinds for the four ways of applying them: mapping a
 * pixel, mapping a colour, painting a colour onto a pixel, and combining a source pixel with a
 * destination. The fixture holds the simple filters with fixed parameters, and each table runs
 * them through the Filter base pointer on plain values, without a surface. Separate tests cover
 * cloning and the chaining of two filters.
 */
#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

#include "toolkit/graphics/AddFilter.h"
#include "toolkit/graphics/AlphaFilter.h"
#include "toolkit/graphics/BlendFilter.h"
#include "toolkit/graphics/CompositeFilter.h"
#include "toolkit/graphics/GlassFilter.h"
#include "toolkit/graphics/GrayFilter.h"
#include "toolkit/graphics/InverseFilter.h"
#include "toolkit/graphics/LightFilter.h"
#include "toolkit/graphics/NullFilter.h"
#include "toolkit/graphics/ShadeFilter.h"
#include "toolkit/graphics/SubFilter.h"

namespace quillet {
namespace {

const Color kWhite(255, 255, 255);
const Color kBlack(0, 0, 0);

class FilterKinds : public ::testing::Test {
 protected:
  NullFilter null_;
  GrayFilter gray_;
  LightFilter light_;
  ShadeFilter shade_;
  // Packed to 5, 6 and 5 bits, this colour has the fields 2, 8 and 8, which is 0x1108. Adding it
  // to black gives that value, and taking it from 0xFFFF gives 0xEEF7. Changing these parameters
  // means recomputing the tables below.
  AddFilter add_{Color(16, 32, 64)};
  SubFilter sub_{Color(16, 32, 64)};
  GlassFilter glass_{kWhite};
  AlphaFilter alpha_{128};
  BlendFilter blend_{kWhite, 64};
  InverseFilter inverse_;
};

TEST_F(FilterKinds, FilterPixel) {
  // Gray averages the unpacked components: 0xF800 has red 248, 248 / 3 is 82, and 82 in all three
  // packs to 0x528A. Light doubles each field up to its maximum, so 0x8410 becomes white.
  struct Case {
    const char* what;
    Filter* filter;
    Pixel565 in;
    Pixel565 out;
  } cases[] = {
      {"null", &null_, 0x1234, 0x1234},
      {"gray", &gray_, 0xF800, 0x528A},
      {"light gray", &light_, 0x8410, 0xFFFF},
      {"light dark gray", &light_, 0x4208, 0x8410},
      {"light low fields", &light_, 0x0821, 0x1042},
      {"shade", &shade_, 0xFFFF, 0x7BEF},
      {"add", &add_, 0x0000, 0x1108},
      {"add saturates", &add_, 0xFFFF, 0xFFFF},
      {"sub", &sub_, 0xFFFF, 0xEEF7},
      {"sub saturates", &sub_, 0x0000, 0x0000},
      {"glass", &glass_, 0x0000, 0x7BEF},
      {"alpha", &alpha_, 0x1234, 0x1234},
      {"blend: K over P", &blend_, 0x0000, 0x4208},
      {"inverse", &inverse_, 0x0000, 0xFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pixel565 p = c.in;
    c.filter->FilterPixel(&p);
    EXPECT_EQ(p, c.out);
    // MappedPixel returns its result where FilterPixel works in place; both must agree.
    EXPECT_EQ(c.filter->MappedPixel(c.in), c.out);
  }
}

TEST_F(FilterKinds, FilterColor) {
  // Blend moves the input towards white by 64/256: 100 + (155 * 64 >> 8) = 138. Black becomes 63
  // here, which would pack to 0x39E7, while the pixel table expects 0x4208, so the two routes do
  // not round alike.
  struct Case {
    const char* what;
    Filter* filter;
    Color in;
    Color out;
  } cases[] = {
      {"null", &null_, Color(1, 2, 3), Color(1, 2, 3)},
      {"gray", &gray_, Color(30, 60, 91), Color(60, 60, 60)},
      {"light", &light_, Color(100, 128, 200), Color(200, 255, 255)},
      {"shade", &shade_, Color(255, 128, 1), Color(127, 64, 0)},
      {"add", &add_, Color(250, 0, 100), Color(255, 32, 164)},
      {"sub", &sub_, Color(10, 40, 100), Color(0, 8, 36)},
      {"glass", &glass_, Color(100, 50, 0), Color(177, 152, 127)},
      {"alpha", &alpha_, Color(1, 2, 3), Color(1, 2, 3)},
      {"blend", &blend_, Color(0, 255, 100), Color(63, 255, 138)},
      {"inverse", &inverse_, Color(0, 100, 255), Color(255, 155, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Color color = c.in;
    c.filter->FilterColor(color);
    EXPECT_EQ(color, c.out);
    EXPECT_EQ(color.Pixel(), c.out.Pixel());
    Color copy;
    c.filter->FilteredColor(copy, c.in);
    EXPECT_EQ(copy, c.out);
  }
}

TEST_F(FilterKinds, PaintColor) {
  // Add, sub and inverse work on the pixel already there and ignore the painted colour; gray,
  // glass and blend do the opposite and overwrite the pixel. Alpha needs both. For blend, the
  // painted colour now lies over the filter's own at 64, the reverse of FilterColor, so black
  // gives a light gray.
  struct Case {
    const char* what;
    Filter* filter;
    Pixel565 before;
    Color painted;
    Pixel565 after;
  } cases[] = {
      {"null paints nothing", &null_, 0x1234, kWhite, 0x1234},
      {"gray paints the gray colour", &gray_, 0x0000, Color(30, 60, 91), Color(60, 60, 60).Pixel()},
      {"add ignores the colour", &add_, 0x0000, kWhite, 0x1108},
      {"sub ignores the colour", &sub_, 0xFFFF, kBlack, 0xEEF7},
      {"glass mixes colour and K", &glass_, 0x1234, kBlack, 0x7BEF},
      {"alpha blends over the pixel", &alpha_, 0x0000, kWhite, 0x7BEF},
      {"blend paints the colour over K", &blend_, 0x1234, kBlack, 0xBDF7},
      {"inverse inverts the pixel", &inverse_, 0x1234, kWhite, 0xEDCB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pixel565 p = c.before;
    c.filter->PaintColor(&p, c.painted);
    EXPECT_EQ(p, c.after);
  }
}

TEST_F(FilterKinds, CombinePixel) {
  // The source pixel takes the role that the painted colour has in PaintColor, with the same split
  // between filters that use the destination and filters that replace it.
  struct Case {
    const char* what;
    Filter* filter;
    Pixel565 destination;
    Pixel565 source;
    Pixel565 after;
  } cases[] = {
      {"null keeps the destination", &null_, 0x1234, 0xFFFF, 0x1234},
      {"gray stores the filtered source", &gray_, 0x1234, 0xF800, 0x528A},
      {"add filters the destination", &add_, 0x0000, 0xFFFF, 0x1108},
      {"sub filters the destination", &sub_, 0xFFFF, 0x0000, 0xEEF7},
      {"glass stores the filtered source", &glass_, 0x1234, 0x0000, 0x7BEF},
      {"alpha blends source over destination", &alpha_, 0xFFFF, 0x0000, 0x7BEF},
      {"blend puts the source over K", &blend_, 0x1234, 0x0000, 0xBDF7},
      {"inverse inverts the destination", &inverse_, 0x00FF, 0x1234, 0xFF00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pixel565 p = c.destination;
    c.filter->CombinePixel(&p, c.source);
    EXPECT_EQ(p, c.after);
  }
}

TEST_F(FilterKinds, CloneCopiesKindAndParametersButNotTheName) {
  // A null result is normal for these two, so code that clones an arbitrary filter has to check
  // for it.
  EXPECT_EQ(null_.Clone(), nullptr);
  Filter base;
  EXPECT_EQ(base.Clone(), nullptr);

  BlendFilter named(Color(10, 20, 30), 77, "Tint");
  std::unique_ptr<Filter> copy(named.Clone());
  ASSERT_NE(copy, nullptr);
  auto* blend = dynamic_cast<BlendFilter*>(copy.get());
  ASSERT_NE(blend, nullptr);
  EXPECT_EQ(blend->GetColor(), Color(10, 20, 30));
  EXPECT_EQ(blend->Amount(), 77);
  EXPECT_EQ(blend->Name(), nullptr);

  // null_ is left out because it has no clone, and the blend kind is covered above.
  Filter* kinds[] = {&gray_, &light_, &shade_, &add_, &sub_, &glass_, &alpha_, &inverse_};
  for (Filter* filter : kinds) {
    std::unique_ptr<Filter> clone(filter->Clone());
    ASSERT_NE(clone, nullptr);
    // typeid on the dereferenced pointers compares the dynamic types.
    EXPECT_EQ(typeid(*clone), typeid(*filter));
    for (Pixel565 p : {0x0000, 0x1234, 0x8410, 0xFFFF})
      EXPECT_EQ(clone->MappedPixel(p), filter->MappedPixel(p));
  }
}

TEST(CompositeFilterTest, AppliesFirstThenSecond) {
  GrayFilter gray;
  ShadeFilter shade;
  CompositeFilter chain(&gray, &shade);
  Color c(100, 150, 200);
  chain.FilterColor(c);
  // Gray gives (100 + 150 + 200) / 3 = 150 and shade halves it to 75. The pixel route below starts
  // from 96, 148 and 200, since packing drops low bits, so it averages 148 and ends at 74.
  EXPECT_EQ(c, Color(75, 75, 75));
  // Through the base rule on pixels too.
  EXPECT_EQ(chain.MappedPixel(Color(100, 150, 200).Pixel()), Color(74, 74, 74).Pixel());

  std::unique_ptr<Filter> clone(chain.Clone());
  ASSERT_NE(clone, nullptr);
  auto* copy = static_cast<CompositeFilter*>(clone.get());
  // The clone refers to the same two filters instead of copying them, so they must outlive its use
  // as well.
  EXPECT_EQ(copy->First(), &gray);
  EXPECT_EQ(copy->Second(), &shade);
}

TEST(CompositeFilterTest, ChainingItselfDoesNotRecurse) {
  ShadeFilter shade;
  CompositeFilter chain(&shade, nullptr);
  // The chain as its own first filter must be passed over, leaving one shade step: 200 becomes
  // 100.
  chain.SetFilters(&chain, &shade);
  Color c(200, 100, 40);
  chain.FilterColor(c);
  EXPECT_EQ(c, Color(100, 50, 20));
}

}  // namespace
}  // namespace quillet
