/*
 * Turns a nested bookmarks expression into a flat list of entries with resolved page numbers, and
 * finds the entry that covers a given page. OutlineFromExpression walks the lists with its own
 * stack, passing titles through CleanOutlineTitle and links through ResolveOutlineLink. Running
 * out of memory during the walk gives an empty outline marked truncated.
 */
#include "engine/Outline.h"

#include <libdjvu/miniexp.h>

#include <cstring>
#include <new>

namespace quillet {
namespace {

// List cells the walk may visit, skipped items included: a hostile expression cannot keep
// the walk busy beyond this.
constexpr size_t kMaxCells = 1000000;

std::string_view StringOf(miniexp_t expr) {
  const char* s = nullptr;
  const size_t n = miniexp_to_lstr(expr, &s);
  return s == nullptr ? std::string_view() : std::string_view(s, n);
}

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

int32_t Outline::EntryForPage(int32_t page_number) const {
  int32_t best = -1;
  int32_t best_page = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    const int32_t p = entries[i].page_number;
    // Entries need not be in page order, so the whole list is scanned. The >= lets a later entry
    // on the same page win: with pages 3, 7, 7, 12 and page_number 9 the result is index 2.
    if (p > 0 && p <= page_number && p >= best_page) {
      best = static_cast<int32_t>(i);
      best_page = p;
    }
  }
  return best;
}

int32_t ResolveOutlineLink(std::string_view link, int32_t page_count,
                           const std::vector<OutlinePageName>& names) {
  if (link.size() < 2 || link[0] != '#') return 0;
  const std::string_view target = link.substr(1);
  if (AllDigits(target)) {
    // Leading zeros are common ("#007"); anything longer than the page count's digits
    // after them is out of range anyway.
    size_t first = target.find_first_not_of('0');
    // At most nine significant digits keep n within int32_t. For "#007" first is 2 and n becomes
    // 7. A number that is all zeros or out of range goes on to the name lookup, since a page's
    // name may itself be digits.
    if (first != std::string_view::npos && target.size() - first <= 9) {
      int32_t n = 0;
      for (char c : target.substr(first)) n = n * 10 + (c - '0');
      if (n >= 1 && n <= page_count) return n;
    }
  }
  if (target[0] == '+' || target[0] == '-') return 0;
  // The field is the outer loop, so an identifier match on a late page beats a file name match on
  // an early one.
  for (auto field : {&OutlinePageName::id, &OutlinePageName::name, &OutlinePageName::title}) {
    for (const OutlinePageName& n : names) {
      if (n.*field == target && n.page_number >= 1 && n.page_number <= page_count) {
        return n.page_number;
      }
    }
  }
  return 0;
}

std::string CleanOutlineTitle(std::string_view title) {
  size_t begin = 0, end = title.size();
  auto blank = [](unsigned char c) { return c <= 0x20 || c == 0x7f; };
  while (begin < end && blank(static_cast<unsigned char>(title[begin]))) ++begin;
  while (end > begin && blank(static_cast<unsigned char>(title[end - 1]))) --end;
  if (end - begin > kOutlineMaxTitleBytes) {
    // title[end] is the first byte left out. If a two-byte character sits at offsets 511 and 512
    // of an untrimmed title, end starts on its second byte and drops to 511, leaving out the whole
    // character.
    end = begin + kOutlineMaxTitleBytes;
    // Back off to the first byte of the character that would be cut.
    while (end > begin && (static_cast<unsigned char>(title[end]) & 0xC0) == 0x80) --end;
  }
  std::string out(title.substr(begin, end - begin));
  for (char& c : out) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) c = ' ';
  }
  return out;
}

Outline OutlineFromExpression(miniexp_s* bookmarks, int32_t page_count,
                              const std::vector<OutlinePageName>& names) {
  Outline outline;
  const miniexp_t expr = bookmarks;
  if (!miniexp_consp(expr) || !miniexp_symbolp(miniexp_car(expr))) return outline;
  const char* head = miniexp_to_name(miniexp_car(expr));
  if (head == nullptr || std::strcmp(head, "bookmarks") != 0) return outline;

  // One level per open list of items: the rest of the list and the entry that owns it.
  struct Level {
    miniexp_t rest;
    int32_t parent;
  };
  try {
    std::vector<Level> stack;
    stack.push_back({miniexp_cdr(expr), -1});
    size_t cells = 0;
    while (!stack.empty()) {
      if (!miniexp_consp(stack.back().rest)) {
        stack.pop_back();
        continue;
      }
      if (++cells > kMaxCells) {
        outline.truncated = true;
        break;
      }
      const miniexp_t item = miniexp_car(stack.back().rest);
      // Step past the item before anything else: the skips below would otherwise meet it again,
      // and push_back may move the stack's storage.
      stack.back().rest = miniexp_cdr(stack.back().rest);
      if (!miniexp_consp(item) || !miniexp_stringp(miniexp_car(item))) continue;
      const int32_t depth = static_cast<int32_t>(stack.size()) - 1;
      if (depth >= kOutlineMaxDepth) {
        outline.truncated = true;
        continue;
      }
      if (outline.entries.size() >= static_cast<size_t>(kOutlineMaxEntries)) {
        outline.truncated = true;
        break;
      }
      OutlineEntry entry;
      entry.title = CleanOutlineTitle(StringOf(miniexp_car(item)));
      miniexp_t rest = miniexp_cdr(item);
      if (miniexp_consp(rest)) {
        if (miniexp_stringp(miniexp_car(rest))) {
          const std::string_view link = StringOf(miniexp_car(rest));
          entry.page_number = ResolveOutlineLink(link, page_count, names);
          entry.link = std::string(link.substr(0, kOutlineMaxLinkBytes));
        }
        // The second element is used up even when it is not a string, so children are looked for
        // from the third on.
        rest = miniexp_cdr(rest);
      }
      entry.depth = depth;
      entry.parent = stack.back().parent;
      outline.entries.push_back(std::move(entry));
      // Pushed even without children; an empty rest is popped on the next turn. Children are thus
      // visited before the next sibling, which gives the pre-order.
      stack.push_back({rest, static_cast<int32_t>(outline.entries.size()) - 1});
    }
  } catch (const std::bad_alloc&) {
    outline.entries.clear();
    outline.truncated = true;
  }
  return outline;
}

}  // namespace quillet
