#include "toolkit/runtime/DescriptionParser.h"

#include <cstring>

#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/runtime/Heap.h"

namespace quillet {

void DescriptionSyntaxBreak(int) {}

namespace {

bool IsBlank(int c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsWordChar(int c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '-';
}

// The reader works on a virtual character sequence: an optional given-back
// character followed by the unread buffer. A character that ended a word has
// already been overwritten by the word's NUL, so giving it back cannot just
// step the position back; it is held aside instead.
class Reader {
 public:
  // How the character that ended something was obtained, so that it can be
  // given back exactly.
  struct Ending {
    int c = 0;
    bool overwritten = false;  // it ended a bare word and its byte is now NUL
    char* markPosition = nullptr;
    int markPending = -1;
  };
  struct Word {
    char* text;
    Ending end;
  };

  Reader(char* text, size_t length) : begin_(text), p_(text), end_(text + length) {
    *end_ = 0;
    // The text ends at its first NUL: nothing after it is reachable.
    end_ = text + std::strlen(text);
    MarkLineBreaks();
  }
  ~Reader() { HeapRelease(breaks_); }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  uint32_t errors() const { return errors_; }
  uint32_t firstErrorLine() const { return firstErrorLine_; }
  int firstErrorCharacter() const { return firstErrorCharacter_; }

  void ParseBlock(DescriptionNode& node, int depth) {
    node.EnsureChildren();
    for (;;) {
      SkipBlanksAndComments();
      int c = Peek();
      if (c == 0 || c == '}') break;
      size_t before = Logical();
      DescriptionNode scratch;
      DescriptionNode* entry = new DescriptionNode;
      ParseEntry(entry ? *entry : scratch, depth);
      if (Logical() == before) {
        // The entry could not even start (a stray ')' or ','): drop it and the
        // character, or the loop would never move on.
        delete entry;
        Advance();
        continue;
      }
      if (entry) File(node, entry);
    }
    node.Compact();
    if (Peek() == '}') Advance();
  }

 private:
  int Peek() const {
    if (pending_ >= 0) return pending_;
    return p_ < end_ ? static_cast<unsigned char>(*p_) : 0;
  }
  int PeekSecond() const {
    if (pending_ >= 0) return p_ < end_ ? static_cast<unsigned char>(*p_) : 0;
    return p_ + 1 < end_ ? static_cast<unsigned char>(p_[1]) : 0;
  }
  void Advance() {
    if (pending_ >= 0)
      pending_ = -1;
    else if (p_ < end_)
      ++p_;
  }
  size_t Logical() const { return static_cast<size_t>(p_ - begin_) - (pending_ >= 0 ? 1 : 0); }

  Ending Take() {
    Ending e;
    e.c = Peek();
    e.markPosition = p_;
    e.markPending = pending_;
    Advance();
    return e;
  }
  void GiveBack(const Ending& e) {
    if (e.c == 0) return;
    if (e.overwritten) {
      pending_ = e.c;
    } else {
      p_ = e.markPosition;
      pending_ = e.markPending;
    }
  }
  void SyntaxError(int c) {
    if (errors_++ == 0) {
      // The offending character has been read already (unless the text ended).
      size_t at = Logical();
      firstErrorLine_ = LineAt(c != 0 && at > 0 ? at - 1 : at);
      firstErrorCharacter_ = c;
    }
    DescriptionSyntaxBreak(c);
  }

  // The parser overwrites line breaks (word ends become NUL, quoted breaks
  // TAB) before the lines of later entries are asked for, so the breaks are
  // marked, one bit per byte, before parsing starts.
  void MarkLineBreaks() {
    size_t size = static_cast<size_t>(end_ - begin_);
    breaks_ = static_cast<uint8_t*>(HeapAllocate(size / 8 + 1));
    if (!breaks_) return;
    std::memset(breaks_, 0, size / 8 + 1);
    for (size_t i = 0; i < size; ++i)
      if (begin_[i] == '\n') breaks_[i / 8] |= static_cast<uint8_t>(1u << (i % 8));
  }
  // 1-based line of the byte at offset; 0 when the breaks could not be
  // marked. Offsets asked for grow during a parse, so counting goes on from
  // the previous answer.
  uint32_t LineAt(size_t offset) {
    if (!breaks_) return 0;
    if (offset < lineOffset_) {
      lineOffset_ = 0;
      line_ = 1;
    }
    for (; lineOffset_ < offset; ++lineOffset_)
      if (breaks_[lineOffset_ / 8] & (1u << (lineOffset_ % 8))) ++line_;
    return line_;
  }

  void SkipBlanksAndComments() {
    for (;;) {
      int c = Peek();
      if (IsBlank(c)) {
        Advance();
      } else if (c == '/' && PeekSecond() == '/') {
        Advance();
        Advance();
        while ((c = Peek()) != 0 && c != '\r' && c != '\n') Advance();
        if (Peek() == '\r') Advance();
        if (Peek() == '\n') Advance();
      } else if (c == '/' && PeekSecond() == '*') {
        Advance();
        Advance();
        while ((c = Peek()) != 0) {
          if (c == '*' && PeekSecond() == '/') {
            Advance();
            Advance();
            break;
          }
          Advance();
        }
      } else {
        return;
      }
    }
  }

  Word ReadWord() {
    if (pending_ == '"') {
      pending_ = -1;
      return ReadQuoted();
    }
    if (pending_ >= 0) {
      // A given-back character never belongs to a word: the word is empty and
      // its text is the NUL that replaced that character.
      Word w{p_ - 1, {}};
      w.end.c = pending_;
      w.end.overwritten = true;
      pending_ = -1;
      return w;
    }
    if (p_ < end_ && *p_ == '"') {
      ++p_;
      return ReadQuoted();
    }
    Word w{p_, {}};
    while (p_ < end_ && IsWordChar(static_cast<unsigned char>(*p_))) ++p_;
    if (p_ < end_) {
      w.end.c = static_cast<unsigned char>(*p_);
      w.end.overwritten = true;
      *p_++ = 0;
    }
    return w;
  }

  // p_ is at the first character after the opening quote.
  Word ReadQuoted() {
    Word w{p_, {}};
    bool closed = false;
    while (p_ < end_) {
      char c = *p_;
      if (c == '"') {
        *p_++ = 0;
        closed = true;
        break;
      }
      if (c == '\r' || c == '\n') {
        *p_++ = '\t';
        continue;
      }
      if (c == '\\' && p_ + 1 < end_) {
        char next = p_[1];
        if (next == '\r' || next == '\n') {
          p_[0] = p_[1] = '\t';
          p_ += 2;
          continue;
        }
        if (next == '"' || next == '\\') {
          p_[0] = '\t';
          p_ += 2;
          continue;
        }
        if (next == 'n') {
          p_[0] = '\t';
          p_[1] = '\n';
          p_ += 2;
          continue;
        }
      }
      ++p_;
    }
    // The closing quote itself says nothing about what follows; the
    // character after it is the one that decides.
    if (closed) w.end = Take();
    return w;
  }

  void ParseEntry(DescriptionNode& node, int depth) {
    SkipBlanksAndComments();
    node.SetLine(LineAt(Logical()));
    Word name = ReadWord();
    node.SetName(name.text);
    Ending c = name.end;
    if (IsBlank(c.c)) {
      SkipBlanksAndComments();
      c = Take();
    }
    if (c.c == ':') {
      SkipBlanksAndComments();
      Word type = ReadWord();
      node.SetType(type.text);
      c = type.end;
    } else if (c.c == '(' || c.c == ';' || c.c == '{') {
      node.SetType(name.text);
    } else {
      if (c.c != 0) SyntaxError(c.c);
      node.SetType(nullptr);
      GiveBack(c);
      return;
    }
    if (IsBlank(c.c)) {
      SkipBlanksAndComments();
      c = Take();
    }
    if (c.c == '(') {
      const char* values[DescriptionNode::kMaxValues];
      uint8_t count = 0;
      while (count < DescriptionNode::kMaxValues) {
        SkipBlanksAndComments();
        Word value = ReadWord();
        values[count++] = value.text;
        c = value.end;
        if (c.c != ',' && c.c != ')') SyntaxError(c.c);
        if (c.c == ')' || c.c == 0) break;
      }
      node.SetValues(values, count);
      SkipBlanksAndComments();
      c = Take();
    }
    if (c.c == '{') {
      if (depth + 1 > DescriptionParser::kMaxDepth) {
        node.EnsureChildren();
        SkipBlock();
      } else {
        ParseBlock(node, depth + 1);
      }
    } else if (c.c != ';') {
      GiveBack(c);
    }
  }

  // Consumes a block without building it, up to its matching '}'. Iterative,
  // so that the depth of the skipped text does not matter.
  void SkipBlock() {
    SyntaxError('{');
    size_t level = 1;
    for (;;) {
      SkipBlanksAndComments();
      int c = Peek();
      if (c == 0) return;
      Advance();
      if (c == '"') {
        while ((c = Peek()) != 0) {
          Advance();
          if (c == '"') break;
          if (c == '\\' && (Peek() == '"' || Peek() == '\\')) Advance();
        }
      } else if (c == '{') {
        ++level;
      } else if (c == '}' && --level == 0) {
        return;
      }
    }
  }

  static void File(DescriptionNode& parent, DescriptionNode* entry) {
    const char* name = entry->Name();
    if (name && name[0] == '.') {
      if (entry->Type() == name) entry->SetType(name + 1);
      entry->SetName(name + 1);
      parent.AddProperty(entry);
    } else {
      parent.AddChild(entry);
    }
  }

  char* begin_;
  char* p_;
  char* end_;
  int pending_ = -1;
  uint32_t errors_ = 0;
  uint32_t firstErrorLine_ = 0;
  int firstErrorCharacter_ = 0;
  uint8_t* breaks_ = nullptr;
  size_t lineOffset_ = 0;
  uint32_t line_ = 1;
};

}  // namespace

uint32_t DescriptionParser::Parse(char* text, size_t length, DescriptionNode& root,
                                  DescriptionSyntaxReport* report) {
  Reader reader(text, length);
  reader.ParseBlock(root, 0);
  if (report) {
    report->errors = reader.errors();
    report->firstLine = reader.firstErrorLine();
    report->firstCharacter = reader.firstErrorCharacter();
  }
  return reader.errors();
}

}  // namespace quillet
