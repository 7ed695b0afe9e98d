#include "engine/TextSearch.h"

#include <algorithm>
#include <new>
#include <utility>

#include "engine/Document.h"
#include "engine/PageImage.h"

namespace quillet {
namespace {

constexpr char32_t kSoftHyphen = 0xAD;
constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 character at text[i], advancing i; a malformed byte gives U+FFFD and
// advances by one.
char32_t NextCodePoint(std::string_view text, size_t& i) {
  const unsigned char b0 = static_cast<unsigned char>(text[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int extra = 0;
  char32_t c = 0;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1, c = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, c = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3, c = b0 & 0x07;
  } else {
    ++i;
    return kReplacement;
  }
  if (i + static_cast<size_t>(extra) >= text.size()) {
    ++i;
    return kReplacement;
  }
  for (int k = 1; k <= extra; ++k) {
    const unsigned char b = static_cast<unsigned char>(text[i + k]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return kReplacement;
    }
    c = (c << 6) | (b & 0x3F);
  }
  static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  if (c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++i;
    return kReplacement;
  }
  i += static_cast<size_t>(extra) + 1;
  return c;
}

void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// ASCII in a skeleton: blanks, DEL and '-' dropped (0), capitals folded.
struct AsciiSkeleton {
  char byte[128];
  constexpr AsciiSkeleton() : byte() {
    for (int b = 0x21; b < 0x7F; ++b) {
      byte[b] = static_cast<char>(b >= 'A' && b <= 'Z' ? b + 32 : b);
    }
    byte[static_cast<int>('-')] = 0;
  }
};
constexpr AsciiSkeleton kAsciiSkeleton;

bool IsBlank(char32_t c) {
  return c <= 0x20 || c == 0x7F || c == 0xA0 || c == 0x2028 || c == 0x2029 || c == 0x3000 ||
         (c >= 0x2000 && c <= 0x200A);
}

// Lower case of Latin (Basic, Latin-1, Extended-A), Greek and Cyrillic capitals; hyphen
// variants become '-'.
char32_t FoldCase(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c < 0xC0) return c;
  if (c <= 0xDE) return c == 0xD7 ? c : c + 32;
  if (c >= 0x100 && c <= 0x17F) {
    if (c == 0x130) return 'i';
    if (c == 0x178) return 0xFF;
    const bool even = (c & 1) == 0;
    if (c <= 0x137 || (c >= 0x14A && c <= 0x177)) return even ? c + 1 : c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return even ? c : c + 1;
    return c;
  }
  if (c >= 0x386 && c <= 0x3AB) {
    if (c == 0x386) return 0x3AC;
    if (c >= 0x388 && c <= 0x38A) return c + 37;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 63;
    if (c >= 0x391 && c != 0x3A2) return c + 32;
    return c;
  }
  if (c == 0x3C2) return 0x3C3;  // final sigma
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F)) {
    return (c & 1) == 0 ? c + 1 : c;
  }
  if (c == 0x2010 || c == 0x2011) return '-';
  return c;
}

// Appends the folded form of c (ligatures spelt out).
void AppendFolded(char32_t c, std::u32string& out) {
  switch (c) {
    case 0xFB00:
      out += U"ff";
      return;
    case 0xFB01:
      out += U"fi";
      return;
    case 0xFB02:
      out += U"fl";
      return;
    case 0xFB03:
      out += U"ffi";
      return;
    case 0xFB04:
      out += U"ffl";
      return;
    default:
      out += FoldCase(c);
  }
}

// One word's text folded; blanks inside become single spaces, blanks at the ends and soft
// hyphens inside are dropped, a soft hyphen at the end becomes '-'.
std::u32string FoldWord(std::string_view text) {
  std::u32string out;
  bool pending_space = false;
  size_t i = 0;
  while (i < text.size()) {
    const char32_t c = NextCodePoint(text, i);
    if (IsBlank(c)) {
      pending_space = !out.empty();
      continue;
    }
    if (pending_space) out += U' ';
    pending_space = false;
    if (c == kSoftHyphen) {
      size_t j = i;
      bool last = true;
      while (j < text.size()) {
        if (!IsBlank(NextCodePoint(text, j))) {
          last = false;
          break;
        }
      }
      if (last) out += U'-';
      continue;
    }
    AppendFolded(c, out);
  }
  return out;
}

// The line a zone belongs to: its nearest line ancestor (or itself), else its parent.
const void* LineOf(const TextZone& z) {
  for (const TextZone* a = &z; a != nullptr; a = a->parent) {
    if (a->kind == kZoneLine) return a;
  }
  return z.parent;
}

bool InsideWord(const TextZone& z) {
  for (const TextZone* a = z.parent; a != nullptr; a = a->parent) {
    if (a->kind == kZoneWord) return true;
  }
  return false;
}

}  // namespace

SearchBox ToRendering(const SearchBox& box, const PageImage& image) {
  SearchBox out = box;
  out.x_min = ScaleToRendering(box.x_min, image.subsample, image.alignX, image.cropX);
  out.y_min = ScaleToRendering(box.y_min, image.subsample, image.alignY, image.cropY);
  out.x_max = ScaleToRendering(box.x_max, image.subsample, image.alignX, image.cropX);
  out.y_max = ScaleToRendering(box.y_max, image.subsample, image.alignY, image.cropY);
  return out;
}

std::u32string FoldSearchText(std::string_view utf8) {
  // Nothing past the bound is looked for; a query this long is already far past it.
  std::u32string out = FoldWord(utf8.substr(0, kMaxQueryInputBytes));
  if (out.size() > kMaxQueryLength) out.resize(kMaxQueryLength);
  while (!out.empty() && out.back() == U' ') out.pop_back();
  return out;
}

void AppendSearchSkeleton(std::string_view utf8, std::string& out) {
  // Written through a pointer into room for the longest result (a stray byte becomes the
  // three bytes of U+FFFD): this runs over every page of a book.
  const size_t start = out.size();
  out.resize(start + 3 * utf8.size());
  char* w = out.data() + start;
  std::u32string folded;
  size_t i = 0;
  while (i < utf8.size()) {
    const unsigned char b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      ++i;
      const char folded_byte = kAsciiSkeleton.byte[b];
      *w = folded_byte;
      w += folded_byte != 0 ? 1 : 0;
      continue;
    }
    const char32_t c = NextCodePoint(utf8, i);
    if (IsBlank(c) || c == kSoftHyphen) continue;
    folded.clear();
    AppendFolded(c, folded);
    std::string bytes;
    for (char32_t f : folded) {
      if (f != U'-') AppendUtf8(f, bytes);
    }
    for (char byte : bytes) *w++ = byte;
  }
  out.resize(static_cast<size_t>(w - out.data()));
}

PageSearchText::PageSearchText(const TextTree& tree) {
  const std::string& text = tree.Text();
  const std::vector<TextZone>& zones = tree.Zones();
  const TextZone* last_char_parent = nullptr;
  for (size_t index = 0; index < zones.size(); ++index) {
    const TextZone& z = zones[index];
    if (z.textStart < 0 || z.textLength <= 0 ||
        static_cast<size_t>(z.textStart) + static_cast<size_t>(z.textLength) > text.size()) {
      continue;
    }
    const std::string_view zone_text(text.data() + z.textStart, static_cast<size_t>(z.textLength));
    const SearchBox box{static_cast<int32_t>(index), z.xMin, z.yMin, z.xMax, z.yMax};
    if (z.kind == kZoneWord) {
      AddWord(FoldWord(zone_text), box, false, LineOf(z));
      last_char_parent = nullptr;
    } else if (z.kind == kZoneCharacter) {
      if (InsideWord(z)) continue;
      // Characters without words: those of one parent make one word.
      const bool glue = last_char_parent != nullptr && last_char_parent == z.parent;
      AddWord(FoldWord(zone_text), box, glue, LineOf(z));
      last_char_parent = z.parent;
    } else if (z.firstChild == nullptr) {
      // A line (or larger zone) that carries its text directly: its words share its box.
      const std::u32string folded = FoldWord(zone_text);
      size_t start = 0;
      while (start < folded.size()) {
        size_t end = folded.find(U' ', start);
        if (end == std::u32string::npos) end = folded.size();
        AddWord(std::u32string_view(folded).substr(start, end - start), box, false, LineOf(z));
        start = end + 1;
      }
      last_char_parent = nullptr;
    }
  }
}

void PageSearchText::AddWord(std::u32string_view folded, const SearchBox& box, bool glue,
                             const void* line) {
  if (folded.empty()) return;
  if (!chars_.empty() && !glue) {
    // A word that ends its line with a hyphen after something else runs on into the first
    // word of the next line; the hyphen may or may not be part of what is looked for.
    const size_t n = chars_.size();
    const bool hyphenated = line != last_line_ && chars_[n - 1] == U'-' && n >= 2 &&
                            word_of_[n - 2] == word_of_[n - 1] && chars_[n - 2] != U'-';
    if (hyphenated) {
      optional_[n - 1] = true;
    } else {
      chars_ += U' ';
      word_of_.push_back(-1);
      optional_.push_back(false);
    }
  }
  const int32_t word = static_cast<int32_t>(words_.size());
  chars_ += folded;
  word_of_.insert(word_of_.end(), folded.size(), word);
  optional_.insert(optional_.end(), folded.size(), false);
  words_.push_back({box});
  last_line_ = line;
}

int32_t PageSearchText::MatchLength(const std::u32string& pattern, size_t i, size_t j) const {
  const size_t i0 = i;
  while (j < pattern.size()) {
    if (i >= chars_.size()) return -1;
    if (optional_[i]) {
      if (pattern[j] == chars_[i]) {
        const int32_t rest = MatchLength(pattern, i + 1, j + 1);
        if (rest >= 0) return static_cast<int32_t>(i + 1 - i0) + rest;
      }
      ++i;
      continue;
    }
    if (chars_[i] != pattern[j]) return -1;
    ++i;
    ++j;
  }
  return static_cast<int32_t>(i - i0);
}

int32_t PageSearchText::Find(const std::u32string& pattern, int32_t from, int32_t to,
                             SearchDirection direction) const {
  if (pattern.empty()) return -1;
  from = std::max(from, 0);
  to = std::min(to, Size());
  if (direction == SearchDirection::kForward) {
    for (int32_t i = from; i < to; ++i) {
      if (chars_[static_cast<size_t>(i)] == pattern[0] &&
          MatchLength(pattern, static_cast<size_t>(i), 0) >= 0) {
        return i;
      }
    }
  } else {
    for (int32_t i = to - 1; i >= from; --i) {
      if (chars_[static_cast<size_t>(i)] == pattern[0] &&
          MatchLength(pattern, static_cast<size_t>(i), 0) >= 0) {
        return i;
      }
    }
  }
  return -1;
}

std::vector<SearchBox> PageSearchText::Boxes(const std::u32string& pattern, int32_t start) const {
  std::vector<SearchBox> boxes;
  if (start < 0 || start >= Size()) return boxes;
  const int32_t length = MatchLength(pattern, static_cast<size_t>(start), 0);
  int32_t previous = -1;
  for (int32_t i = start; i < start + length; ++i) {
    const int32_t word = word_of_[static_cast<size_t>(i)];
    if (word < 0 || word == previous) continue;
    boxes.push_back(words_[static_cast<size_t>(word)].box);
    previous = word;
  }
  return boxes;
}

TextSearch::TextSearch(Document& document, std::string_view query, int32_t page,
                       SearchDirection direction)
    : TextSearch([&document](int32_t p) { return document.ExtractText(p); }, document.PageCount(),
                 query, page, direction,
                 [&document](int32_t p, std::string& text) {
                   return document.ExtractPlainText(p, text);
                 }) {}

TextSearch::TextSearch(TextSource source, int32_t page_count, std::string_view query, int32_t page,
                       SearchDirection direction, PlainTextSource plain)
    : source_(std::move(source)), plain_(std::move(plain)), page_count_(std::max(page_count, 0)) {
  pattern_ = FoldSearchText(query);
  // The pattern is folded already; its skeleton drops only the blanks and hyphens. A
  // pattern with U+FFFD (bytes that are not UTF-8) gets none: words cut inside a character
  // decode to U+FFFD alone but to the character in the whole page text, so such a pattern
  // may match words whose page text lacks its skeleton.
  if (pattern_.find(kReplacement) == std::u32string::npos) {
    for (char32_t c : pattern_) {
      if (c != U' ' && c != U'-') AppendUtf8(c, skeleton_);
    }
  }
  StartRound(std::clamp(page, 0, std::max(page_count_ - 1, 0)), -1, direction);
}

void TextSearch::StartRound(int32_t page, int32_t anchor, SearchDirection direction) {
  origin_page_ = page;
  anchor_ = anchor;
  direction_ = direction;
  visit_ = 0;
  visits_ = page_count_ == 0 ? 0 : page_count_ + (anchor >= 0 ? 1 : 0);
  cursor_ = -1;
  wrapped_ = false;
  state_ = pattern_.empty() ? State::kEmpty : State::kRunning;
}

void TextSearch::Continue(SearchDirection direction) {
  if (state_ == State::kEmpty) return;
  if (hit_.page < 0) {
    StartRound(origin_page_, anchor_, direction);
    return;
  }
  // Keep the hit page's text for the visit that ends the round.
  if (text_page_ == hit_.page) {
    origin_text_ = std::move(text_);
    origin_text_page_ = text_page_;
    text_page_ = -1;
  }
  StartRound(hit_.page, hit_.offset, direction);
}

void TextSearch::Cancel() {
  if (state_ != State::kEmpty) state_ = State::kCancelled;
}

int32_t TextSearch::VisitPage(int32_t visit) const {
  const int32_t step = visit % page_count_;
  return direction_ == SearchDirection::kForward
             ? (origin_page_ + step) % page_count_
             : (origin_page_ - step + page_count_) % page_count_;
}

const PageSearchText* TextSearch::TextOf(int32_t page, bool& read_now) {
  read_now = false;
  if (page == text_page_) return text_.get();
  if (page == origin_text_page_) return origin_text_.get();
  read_now = true;
  ++pages_read_;
  std::unique_ptr<PageSearchText> text;
  try {
    // A page that cannot hold a match is kept as a page without text.
    bool possible = true;
    if (plain_ && !skeleton_.empty()) {
      possible = plain_(page, plain_text_);
      if (possible) {
        plain_skeleton_.clear();
        AppendSearchSkeleton(plain_text_, plain_skeleton_);
        possible = plain_skeleton_.find(skeleton_) != std::string::npos;
      }
    }
    if (possible) {
      ++trees_read_;
      if (std::unique_ptr<TextTree> tree = source_(page)) text.reset(new PageSearchText(*tree));
    }
  } catch (const std::bad_alloc&) {
    text.reset();  // searched as a page without text
  }
  if (page == origin_page_) {
    origin_text_ = std::move(text);
    origin_text_page_ = page;
    return origin_text_.get();
  }
  text_ = std::move(text);
  text_page_ = page;
  return text_.get();
}

TextSearch::State TextSearch::Step() {
  if (state_ != State::kRunning && state_ != State::kFound) return state_;
  state_ = State::kRunning;
  bool read = false;
  while (visit_ < visits_) {
    const int32_t page = VisitPage(visit_);
    if (read && page != text_page_ && page != origin_text_page_) return state_;
    bool read_now = false;
    const PageSearchText* text = TextOf(page, read_now);
    read = read || read_now;
    if (text != nullptr) {
      const bool forward = direction_ == SearchDirection::kForward;
      int32_t lo = 0, hi = text->Size();
      if (anchor_ >= 0 && visit_ == 0) {
        (forward ? lo : hi) = forward ? anchor_ + 1 : anchor_;
      } else if (anchor_ >= 0 && visit_ == page_count_) {
        (forward ? hi : lo) = forward ? anchor_ + 1 : anchor_;
      }
      if (cursor_ < 0) cursor_ = forward ? lo : hi;
      // A page of hostile length is scanned over several steps.
      const int32_t from = forward ? cursor_ : std::max(lo, cursor_ - kSearchStartsPerStep);
      const int32_t to = forward ? std::min(hi, cursor_ + kSearchStartsPerStep) : cursor_;
      const int32_t at = text->Find(pattern_, from, to, direction_);
      if (at >= 0) {
        cursor_ = forward ? at + 1 : at;
        hit_.page = page;
        hit_.offset = at;
        try {
          hit_.boxes = text->Boxes(pattern_, at);
        } catch (const std::bad_alloc&) {
          hit_.boxes.clear();  // the page is known; the marks are lost
        }
        state_ = State::kFound;
        return state_;
      }
      if (forward ? to < hi : from > lo) {
        cursor_ = forward ? to : from;
        return state_;
      }
    }
    ++visit_;
    cursor_ = -1;
    if (visit_ < visits_) {
      const int32_t next = VisitPage(visit_);
      if (direction_ == SearchDirection::kForward ? next <= page : next >= page) wrapped_ = true;
    }
  }
  state_ = State::kNotFound;
  return state_;
}

}  // namespace quillet
