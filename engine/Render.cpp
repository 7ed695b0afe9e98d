#include "engine/Render.h"

#include <libdjvu/ddjvuapi.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "engine/Document.h"
#include "engine/LibraryDocument.h"

namespace quillet {
namespace {

BufferArena* renderArena = nullptr;  // see SetRenderArena

// The library subsamples a mask exactly (each pixel a count of black pixels) only up to 15.
constexpr int32_t kLibraryMaxSubsample = 15;
// Full-resolution bitmaps are counted in bands of at most this many bytes.
constexpr size_t kBandBytes = size_t{1} << 20;

struct FormatDeleter {
  void operator()(ddjvu_format_t* f) const {
    if (f != nullptr) ddjvu_format_release(f);
  }
};
using Format = std::unique_ptr<ddjvu_format_t, FormatDeleter>;

// Rows bottom first, y growing upwards: the engine's own buffer order.
Format MakeFormat(ddjvu_format_style_t style) {
  Format f(ddjvu_format_create(style, 0, nullptr));
  if (f) {
    ddjvu_format_set_row_order(f.get(), 0);
    ddjvu_format_set_y_direction(f.get(), 0);
  }
  return f;
}

ddjvu_rect_t Rect(int32_t x, int32_t y, int32_t w, int32_t h) {
  return {x, y, static_cast<unsigned>(w), static_cast<unsigned>(h)};
}

// The reduction the library picks for a page of real size w x h rendered into rw x rh:
// the first one from 1 to 15 whose rounding matches, 0 when it would scale instead.
int32_t LibraryReduction(int32_t w, int32_t h, int32_t rw, int32_t rh) {
  for (int32_t red = 1; red <= kLibraryMaxSubsample; ++red) {
    if (rw * red > w - red && rw * red < w + red && rh * red > h - red && rh * red < h + red) {
      return red;
    }
  }
  return 0;
}

// The library subsamples the unturned mask from its bottom-left corner and turns the result,
// so on a turned page the partial blocks sit at the start of an axis that was reversed.
void BlockAlignment(int32_t rotation, int32_t width, int32_t height, int32_t s, int32_t& alignX,
                    int32_t& alignY) {
  const bool flipX = rotation == 1 || rotation == 2;
  const bool flipY = rotation == 2 || rotation == 3;
  alignX = flipX ? (s - width % s) % s : 0;
  alignY = flipY ? (s - height % s) % s : 0;
}

struct InkBox {
  int32_t x0, y0, x1, y1;  // inclusive; x1 < x0 when there is no ink
};

// Bounding box of the bytes for which `inked` holds, in a w x h buffer.
template <typename Inked>
InkBox FindInk(const uint8_t* buf, int32_t w, int32_t h, Inked inked) {
  InkBox box{w, h, -1, -1};
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* row = buf + static_cast<size_t>(y) * w;
    int32_t first = 0;
    while (first < w && !inked(row[first])) ++first;
    if (first == w) continue;
    int32_t last = w - 1;
    while (!inked(row[last])) --last;
    box.x0 = std::min(box.x0, first);
    box.x1 = std::max(box.x1, last);
    box.y0 = std::min(box.y0, y);
    box.y1 = y;
  }
  return box;
}

// Counts black pixels per block from full-resolution renderings, for the reductions the
// library cannot count itself. Writes bw x bh saturated counts into `out`.
bool CountBlocks(ddjvu_page_t* p, int32_t w, int32_t h, int32_t s, int32_t alignX, int32_t alignY,
                 int32_t bw, int32_t bh, uint8_t* out) {
  Format bits = MakeFormat(DDJVU_FORMAT_MSBTOLSB);
  if (!bits) return false;
  const size_t rowBytes = (static_cast<size_t>(w) + 7) / 8;
  // A band holds whole block rows so that every block is finished inside one band.
  int32_t blockRowsPerBand =
      static_cast<int32_t>(std::max<size_t>(1, kBandBytes / (rowBytes * static_cast<size_t>(s))));
  std::unique_ptr<uint8_t[]> band(
      new (std::nothrow) uint8_t[rowBytes * static_cast<size_t>(s) * blockRowsPerBand]);
  std::unique_ptr<uint32_t[]> sums(new (std::nothrow) uint32_t[static_cast<size_t>(bw)]);
  if (!band || !sums) return false;
  const ddjvu_rect_t all = Rect(0, 0, w, h);
  for (int32_t by0 = 0; by0 < bh; by0 += blockRowsPerBand) {
    const int32_t by1 = std::min(bh, by0 + blockRowsPerBand);
    const int32_t y0 = std::max(0, by0 * s - alignY);
    const int32_t y1 = std::min(h, by1 * s - alignY);
    const ddjvu_rect_t part = Rect(0, y0, w, y1 - y0);
    if (!ddjvu_page_render(p, DDJVU_RENDER_MASKONLY, &all, &part, bits.get(), rowBytes,
                           reinterpret_cast<char*>(band.get()))) {
      return false;
    }
    for (int32_t by = by0; by < by1; ++by) {
      std::fill(sums.get(), sums.get() + bw, 0u);
      const int32_t ry0 = std::max(y0, by * s - alignY);
      const int32_t ry1 = std::min(y1, (by + 1) * s - alignY);
      for (int32_t y = ry0; y < ry1; ++y) {
        const uint8_t* row = band.get() + static_cast<size_t>(y - y0) * rowBytes;
        for (size_t byte = 0; byte < rowBytes; ++byte) {
          uint8_t v = row[byte];
          while (v != 0) {
            const int bit = __builtin_clz(static_cast<unsigned>(v)) - 24;
            v = static_cast<uint8_t>(v & ~(0x80u >> bit));
            const int32_t x = static_cast<int32_t>(byte * 8) + bit;
            if (x < w) ++sums[(x + alignX) / s];
          }
        }
      }
      uint8_t* dst = out + static_cast<size_t>(by) * bw;
      for (int32_t bx = 0; bx < bw; ++bx) dst[bx] = static_cast<uint8_t>(std::min(sums[bx], 255u));
    }
  }
  return true;
}

// Contrast stretch of the ink counts: with t the largest count, lo = t / 9 and
// v = t - 5 lo, a count b becomes min(255, x * 255 / v) where x = b - lo above lo,
// 1 for 0 < b <= lo, 0 for 0.
void Stretch(uint8_t* buf, size_t n, int32_t t) {
  const int32_t lo = t / 9;
  const int32_t v = t - 5 * lo;
  if (v <= 0) return;
  std::array<uint8_t, 256> map;
  for (int32_t b = 0; b < 256; ++b) {
    const int32_t x = b == 0 ? 0 : (b > lo ? b - lo : 1);
    map[b] = static_cast<uint8_t>(std::min(255, x * 255 / v));
  }
  for (size_t i = 0; i < n; ++i) buf[i] = map[buf[i]];
}

// True when the page has the layer `mode` renders (mask or background): a one-pixel
// rendering at full size only touches what meets that pixel.
bool HasLayer(ddjvu_page_t* p, ddjvu_render_mode_t mode, int32_t w, int32_t h) {
  Format f = MakeFormat(mode == DDJVU_RENDER_MASKONLY ? DDJVU_FORMAT_GREY8 : DDJVU_FORMAT_BGR24);
  if (!f) return false;
  const ddjvu_rect_t all = Rect(0, 0, w, h);
  const ddjvu_rect_t one = Rect(0, 0, 1, 1);
  unsigned char pixel[4];
  return ddjvu_page_render(p, mode, &all, &one, f.get(), sizeof pixel,
                           reinterpret_cast<char*>(pixel)) != 0;
}

// Luma of an 8-bit colour (ITU-R BT.601 weights), rounded.
uint8_t Luma(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<uint8_t>((299 * r + 587 * g + 114 * b + 500) / 1000);
}

// The background rendered at the ink's grid (bw x bh, rows bottom first) as darkness,
// 255 - luma, one byte per pixel. Rendered in bands so that the colour pixels never need a
// buffer of the whole page.
bool RenderDarkness(ddjvu_page_t* p, int32_t bw, int32_t bh, uint8_t* out) {
  Format bgr = MakeFormat(DDJVU_FORMAT_BGR24);
  if (!bgr) return false;
  const size_t rowBytes = static_cast<size_t>(bw) * 3;
  const int32_t bandRows = static_cast<int32_t>(std::max<size_t>(1, kBandBytes / rowBytes));
  std::unique_ptr<uint8_t[]> band(
      new (std::nothrow) uint8_t[rowBytes * static_cast<size_t>(std::min(bandRows, bh))]);
  if (!band) return false;
  const ddjvu_rect_t all = Rect(0, 0, bw, bh);
  for (int32_t y0 = 0; y0 < bh; y0 += bandRows) {
    const int32_t n = std::min(bandRows, bh - y0);
    const ddjvu_rect_t part = Rect(0, y0, bw, n);
    if (!ddjvu_page_render(p, DDJVU_RENDER_BACKGROUND, &all, &part, bgr.get(), rowBytes,
                           reinterpret_cast<char*>(band.get()))) {
      return false;
    }
    const uint8_t* src = band.get();
    uint8_t* dst = out + static_cast<size_t>(y0) * bw;
    for (size_t i = 0; i < static_cast<size_t>(n) * bw; ++i, src += 3) {
      dst[i] = static_cast<uint8_t>(255 - Luma(src[2], src[1], src[0]));
    }
  }
  return true;
}

}  // namespace

void SetRenderArena(BufferArena* arena) {
  renderArena = arena;
}

int32_t SubsampleFor(int32_t pageResolution, int32_t requested) {
  if (requested < 1) requested = 1;
  return std::max(1, pageResolution / requested);
}

bool RenderMask(Document& document, int32_t page, int32_t& resolution, PageImage& image) {
  ByteBuffer counts;
  RenderRequest request;
  request.page = page;
  request.resolution = resolution;
  request.mask = true;
  const RenderResult result = document.Render(request, image, counts);
  resolution = result.resolution;
  return result.maskOk;
}

bool RenderMask(Document& document, int32_t page, int32_t& resolution, PageImage& image,
                ByteBuffer& counts) {
  RenderRequest request;
  request.page = page;
  request.resolution = resolution;
  request.mask = true;
  request.counts = true;
  const RenderResult result = document.Render(request, image, counts);
  resolution = result.resolution;
  return result.maskOk;
}

bool RenderColour(Document& document, int32_t page, int32_t resolution, PageImage& image) {
  return RenderColour(document, page, resolution, image, nullptr);
}

bool RenderColour(Document& document, int32_t page, int32_t resolution, PageImage& image,
                  const ByteBuffer*) {
  ByteBuffer counts;
  RenderRequest request;
  request.page = page;
  request.resolution = resolution;
  request.colour = true;
  return document.Render(request, image, counts).colourOk;
}

bool RenderMask(LibraryDocument& document, int32_t page, int32_t& resolution, PageImage& image,
                ByteBuffer& counts, bool keepCounts) {
  counts.Reset();
  image.ink.Reset();
  image.inkSource = InkSource::None;
  image.cropX = image.cropY = 0;
  ddjvu_page_t* p = document.GetPageImage(page);
  if (p == nullptr) {
    image.width = image.height = 0;
    image.displayResolution = image.pageResolution = 0;
    return false;
  }
  const int32_t w = ddjvu_page_get_width(p);
  const int32_t h = ddjvu_page_get_height(p);
  int32_t d = ddjvu_page_get_resolution(p);
  if (d <= 0) d = 300;
  image.width = w;
  image.height = h;
  image.displayResolution = image.pageResolution = d;

  const int32_t s = SubsampleFor(d, resolution);
  const int32_t effective = d / s;
  resolution = effective;
  image.subsample = s;
  const int32_t rotation = static_cast<int32_t>(ddjvu_page_get_rotation(p)) & 3;
  BlockAlignment(rotation, w, h, s, image.alignX, image.alignY);

  // The subsampled bitmap rounds up: a partial block at the far edges still holds ink.
  const int32_t bw = (w + s - 1) / s;
  const int32_t bh = (h + s - 1) / s;
  ByteBuffer buf;
  if (!buf.Allocate(static_cast<size_t>(bw) * bh, renderArena)) return false;

  InkBox box;
  InkSource source = InkSource::Mask;
  std::array<uint8_t, 256> countOf{};  // byte as rendered -> ink byte before the stretch
  for (int32_t c = 0; c < 256; ++c) countOf[c] = static_cast<uint8_t>(c);
  if (!HasLayer(p, DDJVU_RENDER_MASKONLY, w, h)) {
    // Scanned blank pages and photographs have no mask. A photograph is shown by its
    // darkness, so that it fills the view like a page of text; a blank page is white paper.
    if (HasLayer(p, DDJVU_RENDER_BACKGROUND, w, h)) {
      if (!RenderDarkness(p, bw, bh, buf.data())) return false;
      source = InkSource::Background;
    } else {
      std::memset(buf.data(), 0, buf.size());
      source = InkSource::Blank;
    }
    box = FindInk(buf.data(), bw, bh, [](uint8_t c) { return c != 0; });
  } else if (LibraryReduction(w, h, bw, bh) == s) {
    // The library renders the mask already reduced, each gray level standing for a count:
    // level = 255 - round(count * 255 / s^2). Inverting that is exact for s <= 15.
    Format grey = MakeFormat(DDJVU_FORMAT_GREY8);
    const ddjvu_rect_t all = Rect(0, 0, bw, bh);
    if (!grey || !ddjvu_page_render(p, DDJVU_RENDER_MASKONLY, &all, &all, grey.get(), bw,
                                    reinterpret_cast<char*>(buf.data()))) {
      return false;
    }
    const int32_t m = s * s;
    for (int32_t g = 0; g < 256; ++g)
      countOf[g] = static_cast<uint8_t>(((255 - g) * m + 127) / 255);
    for (int32_t c = 0; c <= m; ++c) countOf[255 - (c * 255 + m / 2) / m] = static_cast<uint8_t>(c);
    box = FindInk(buf.data(), bw, bh, [](uint8_t g) { return g != 255; });
  } else {
    if (!CountBlocks(p, w, h, s, image.alignX, image.alignY, bw, bh, buf.data())) return false;
    box = FindInk(buf.data(), bw, bh, [](uint8_t c) { return c != 0; });
  }

  int32_t x0 = 0, y0 = 0, tw = bw, th = bh;
  if (box.x1 >= box.x0) {
    x0 = std::max(0, box.x0 - 1);
    y0 = std::max(0, box.y0 - 1);
    tw = std::min(bw, box.x1 + 2) - x0;
    th = std::min(bh, box.y1 + 2) - y0;
  }
  // Compact the kept rectangle to the front of the buffer, turning levels into counts; the
  // destination never runs ahead of the source, so this works in place.
  int32_t t = 0;
  uint8_t* data = buf.data();
  for (int32_t y = 0; y < th; ++y) {
    const uint8_t* src = data + static_cast<size_t>(y + y0) * bw + x0;
    uint8_t* dst = data + static_cast<size_t>(y) * tw;
    for (int32_t x = 0; x < tw; ++x) {
      const uint8_t c = countOf[src[x]];
      dst[x] = c;
      t = std::max<int32_t>(t, c);
    }
  }
  const size_t size = static_cast<size_t>(tw) * th;
  buf.Shrink(size);
  if (source == InkSource::Mask) {
    if (keepCounts && counts.Allocate(size, renderArena)) {
      std::memcpy(counts.data(), buf.data(), size);
    }
    Stretch(buf.data(), size, t);
  }

  image.ink = std::move(buf);
  image.inkSource = source;
  image.width = tw;
  image.height = th;
  image.cropX = x0;
  image.cropY = y0;
  image.displayResolution = effective;
  return true;
}

bool HasBackground(LibraryDocument& document, int32_t page) {
  ddjvu_page_t* p = document.GetPageImage(page);
  return p != nullptr &&
         HasLayer(p, DDJVU_RENDER_BACKGROUND, ddjvu_page_get_width(p), ddjvu_page_get_height(p));
}

bool RenderColour(LibraryDocument& document, int32_t page, int32_t resolution, PageImage& image,
                  const ByteBuffer* counts) {
  image.colour.Reset();
  image.colourWidth = image.colourHeight = 0;
  image.colourX = image.colourY = 0;
  ddjvu_page_t* p = document.GetPageImage(page);
  if (p == nullptr) return false;
  const int32_t w = ddjvu_page_get_width(p);
  const int32_t h = ddjvu_page_get_height(p);
  int32_t d = ddjvu_page_get_resolution(p);
  if (d <= 0) d = 300;
  const int32_t f = SubsampleFor(d, resolution);
  const int32_t cw = w / f;
  const int32_t ch = h / f;
  if (cw <= 0 || ch <= 0) return false;
  // The library subsamples the unturned page from its own corner; a W/f x H/f rendering
  // leaves out the partial blocks, which on a turned page sit at the start of an axis. The
  // colour buffer then starts one block into the ink's grid there.
  int32_t alignX = 0, alignY = 0;
  BlockAlignment(static_cast<int32_t>(ddjvu_page_get_rotation(p)) & 3, w, h, f, alignX, alignY);
  const int32_t originX = alignX > 0 ? 1 : 0;
  const int32_t originY = alignY > 0 ? 1 : 0;

  Format bgr = MakeFormat(DDJVU_FORMAT_BGR24);
  if (!bgr) return false;
  // A one-pixel rendering tells whether there is a background at all before the whole
  // buffer is allocated: bilevel pages are asked this on every fetch in colour mode.
  const ddjvu_rect_t target = Rect(0, 0, cw, ch);
  const ddjvu_rect_t one = Rect(0, 0, 1, 1);
  unsigned char probe[4];
  if (!ddjvu_page_render(p, DDJVU_RENDER_BACKGROUND, &target, &one, bgr.get(), sizeof probe,
                         reinterpret_cast<char*>(probe))) {
    return false;
  }
  ByteBuffer colour;
  if (!colour.Allocate(static_cast<size_t>(cw) * ch * 3, renderArena)) return false;
  if (!ddjvu_page_render(p, DDJVU_RENDER_BACKGROUND, &target, &target, bgr.get(),
                         static_cast<unsigned long>(cw) * 3,
                         reinterpret_cast<char*>(colour.data()))) {
    return false;
  }

  if (image.inkSource == InkSource::Mask && !image.ink.empty() && image.width > 0 &&
      image.height > 0 && image.subsample == f) {
    // The foreground as the library paints it over white at the ink's own grid, with the
    // mask's coverage at the same grid: dividing the one by the other gives the colour of the
    // marks under every inked pixel.
    const int32_t s = f;
    const int32_t iw = image.width, ih = image.height;
    const ddjvu_rect_t all = Rect(0, 0, (w + s - 1) / s, (h + s - 1) / s);
    // Ink pixels (ix0..ix1, iy0..iy1, exclusive ends) that fall inside the colour buffer.
    const int32_t ix0 = std::max(0, originX - image.cropX);
    const int32_t iy0 = std::max(0, originY - image.cropY);
    const int32_t ix1 = std::min(iw, cw + originX - image.cropX);
    const int32_t iy1 = std::min(ih, ch + originY - image.cropY);
    const int32_t cols = ix1 - ix0;
    const bool haveCounts = counts != nullptr && !counts->empty() &&
                            counts->size() == static_cast<size_t>(iw) * ih &&
                            s <= kLibraryMaxSubsample;
    // Bands of rows keep the library's pixmaps and ours small (and out of fresh pages).
    const int32_t bandRows =
        std::max<int32_t>(1, static_cast<int32_t>(kBandBytes / 4 / (cols > 0 ? cols * 3 : 1)));
    ByteBuffer fg, cover;
    if (iy1 > iy0 && cols > 0 &&
        (!fg.Allocate(static_cast<size_t>(bandRows) * cols * 3) ||
         (!haveCounts && !cover.Allocate(static_cast<size_t>(bandRows) * cols)))) {
      return false;
    }
    Format grey = MakeFormat(DDJVU_FORMAT_GREY8);
    if (!grey) return false;
    const int32_t m = s * s;
    const uint8_t* ink = image.ink.data();
    uint8_t* out = colour.data();
    for (int32_t y0 = iy0; cols > 0 && y0 < iy1; y0 += bandRows) {
      const int32_t n = std::min(bandRows, iy1 - y0);
      bool inked = false;
      for (int32_t y = y0; y < y0 + n && !inked; ++y) {
        const uint8_t* row = ink + static_cast<size_t>(y) * iw + ix0;
        inked = std::any_of(row, row + cols, [](uint8_t a) { return a != 0; });
      }
      if (!inked) continue;
      const ddjvu_rect_t part = Rect(image.cropX + ix0, image.cropY + y0, cols, n);
      if (!ddjvu_page_render(p, DDJVU_RENDER_FOREGROUND, &all, &part, bgr.get(),
                             static_cast<unsigned long>(cols) * 3,
                             reinterpret_cast<char*>(fg.data()))) {
        return false;
      }
      if (!haveCounts && !ddjvu_page_render(p, DDJVU_RENDER_MASKONLY, &all, &part, grey.get(),
                                            static_cast<unsigned long>(cols),
                                            reinterpret_cast<char*>(cover.data()))) {
        return false;
      }
      for (int32_t y = y0; y < y0 + n; ++y) {
        const size_t inkRow = static_cast<size_t>(y) * iw + ix0;
        const size_t bandRow = static_cast<size_t>(y - y0) * cols;
        uint8_t* px =
            out +
            (static_cast<size_t>(y + image.cropY - originY) * cw + image.cropX + ix0 - originX) * 3;
        for (int32_t x = 0; x < cols; ++x, px += 3) {
          const int32_t a = ink[inkRow + x];
          if (a == 0) continue;
          // Coverage of the block, 255 = full: from the counts, or the library's mask level.
          const int32_t coverage = haveCounts ? (counts->data()[inkRow + x] * 255 + m / 2) / m
                                              : 255 - cover.data()[bandRow + x];
          const uint8_t* mark = fg.data() + (bandRow + x) * 3;
          for (int k = 0; k < 3; ++k) {
            int32_t fore = mark[k];
            if (coverage > 0) fore = std::clamp(255 - (255 - fore) * 255 / coverage, 0, 255);
            px[k] = static_cast<uint8_t>(fore * a / 255 + px[k] * (255 - a) / 255);
          }
        }
      }
    }
  }
  image.colour = std::move(colour);
  image.colourWidth = cw;
  image.colourHeight = ch;
  image.colourX = originX;
  image.colourY = originY;
  return true;
}

}  // namespace quillet
