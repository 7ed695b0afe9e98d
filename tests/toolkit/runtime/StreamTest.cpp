/*
 * Checks typed reads and writes on the stream base class, then two stream kinds: a window onto
 * part of a parent stream, and a reader over a memory block. An in-memory stream serves as source
 * and target, so the exact bytes and the parent's position can be inspected. A window works
 * through the position of its parent, so moving one moves the other. Several case tables run on a
 * single stream, where each row starts from the position the row before it left.
 */
#include "toolkit/runtime/Stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/toolkit/runtime/RuntimeTestHelpers.h"
#include "toolkit/runtime/BlockStore.h"
#include "toolkit/runtime/BlockStream.h"
#include "toolkit/runtime/String.h"
#include "toolkit/runtime/SubStream.h"

namespace quillet {
namespace {

using testing::MemoryStream;

TEST(StreamTest, TypedValuesAreLittleEndian) {
  MemoryStream stream;
  ASSERT_TRUE(stream.Write8(0xA1));
  ASSERT_TRUE(stream.Write16(0xB2C3));
  ASSERT_TRUE(stream.Write32(0xD4E5F607));
  // -2 is 0xFFFE in 16 bits, so FE is stored before FF.
  ASSERT_TRUE(stream.Write16(static_cast<uint16_t>(-2)));
  EXPECT_EQ(stream.bytes,
            (std::vector<uint8_t>{0xA1, 0xC3, 0xB2, 0x07, 0xF6, 0xE5, 0xD4, 0xFE, 0xFF}));

  // The stream holds no type marks, so the values have to be read in the order and widths in which
  // they were written.
  stream.Rewind();
  uint8_t u8 = 0;
  uint16_t u16 = 0;
  uint32_t u32 = 0;
  int16_t s16 = 0;
  ASSERT_TRUE(stream.Read8(u8));
  ASSERT_TRUE(stream.Read16(u16));
  ASSERT_TRUE(stream.Read32(u32));
  ASSERT_TRUE(stream.Read16(s16));
  EXPECT_EQ(u8, 0xA1);
  EXPECT_EQ(u16, 0xB2C3);
  EXPECT_EQ(u32, 0xD4E5F607u);
  EXPECT_EQ(s16, -2);

  MemoryStream signedBytes(std::vector<uint8_t>{0x80, 0xFF, 0xFF, 0xFF, 0x7F});
  int8_t s8 = 0;
  int32_t s32 = 0;
  ASSERT_TRUE(signedBytes.Read8(s8));
  ASSERT_TRUE(signedBytes.Read32(s32));
  EXPECT_EQ(s8, -128);
  EXPECT_EQ(s32, 0x7FFFFFFF);
}

TEST(StreamTest, ShortReadChangesOnlyTheBytesThatArrived) {
  MemoryStream two(std::vector<uint8_t>{0x11, 0x22});
  uint32_t value = 0xAABBCCDD;
  EXPECT_FALSE(two.Read32(value));
  // The two bytes that arrived fill the low half, 0x2211, and the high half keeps 0xAABB. After a
  // failed read the variable can therefore be a mix of old and new.
  EXPECT_EQ(value, 0xAABB2211u);

  MemoryStream none;
  uint16_t kept = 0x1234;
  EXPECT_FALSE(none.Read16(kept));
  EXPECT_EQ(kept, 0x1234);
  int16_t signedKept = -5;
  EXPECT_FALSE(none.Read16(signedKept));
  EXPECT_EQ(signedKept, -5);
}

// A stream with only the required operations: the base answers the rest.
class BareStream : public Stream {
 public:
  uint32_t ReadBytes(void*, uint32_t) override { return 0; }
  uint32_t WriteBytes(const void*, uint32_t) override { return 0; }
};

TEST(StreamTest, BaseKindHasNoPosition) {
  BareStream stream;
  EXPECT_FALSE(stream.Seek(10, SeekFromStart));
  EXPECT_FALSE(stream.Rewind());
  EXPECT_EQ(stream.Length(), 0u);
  EXPECT_EQ(stream.Tell(), 0u);
  EXPECT_TRUE(stream.AtEnd());
  // WriteBytes accepts none of the four bytes, and the typed write reports that as failure.
  EXPECT_FALSE(stream.Write32(1));
}

class SubStreamTest : public ::testing::Test {
 protected:
  // Every byte holds its own index, which fits because 200 is below 256, so a value that was read
  // shows where in the parent it came from.
  SubStreamTest() : parent(std::vector<uint8_t>(200)) {
    for (size_t i = 0; i < parent.bytes.size(); ++i) parent.bytes[i] = static_cast<uint8_t>(i);
  }
  MemoryStream parent;
};

TEST_F(SubStreamTest, PositionsAreRelativeToTheWindow) {
  SubStream window(parent, 100, 20);
  EXPECT_EQ(parent.position, 100u);  // construction seeks the parent
  EXPECT_EQ(window.Tell(), 0u);
  EXPECT_EQ(window.Length(), 20u);

  struct Case {
    int32_t offset;
    int origin;
    uint32_t parentPosition;
    uint32_t tell;
  };
  // Rows run in order on one window that starts at 100 and is 20 long: 120 - 4 = 116, then 105,
  // then 105 + 3 = 108, then 108 - 8 = 100.
  const Case cases[] = {
      {-4, SeekFromEnd, 116, 16},    {5, SeekFromStart, 105, 5}, {3, SeekFromCurrent, 108, 8},
      {-8, SeekFromCurrent, 100, 0}, {0, SeekFromEnd, 120, 20},  {0, SeekFromStart, 100, 0},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(window.Seek(c.offset, c.origin)) << c.offset << "/" << c.origin;
    EXPECT_EQ(parent.position, c.parentPosition) << c.offset << "/" << c.origin;
    EXPECT_EQ(window.Tell(), c.tell);
  }
  // An unknown origin is refused here, whereas a FileStream takes it as from the start.
  EXPECT_FALSE(window.Seek(1, 7));

  window.Seek(0, SeekFromEnd);
  EXPECT_TRUE(window.AtEnd());
  // Another user of the parent can move it away at any time, so a window has to seek before it
  // relies on its position. Rewind brings the parent back to 100.
  parent.Seek(50, SeekFromStart);
  window.Rewind();
  EXPECT_EQ(parent.position, 100u);
  EXPECT_FALSE(window.AtEnd());
}

TEST_F(SubStreamTest, ReadsPassThroughToTheParent) {
  // The window claims 4 bytes at 190, while the parent has 10 left: the reads below get 6, then
  // the remaining 4, then none.
  SubStream window(parent, 190, 4);
  uint8_t bytes[16] = {};
  // Not clipped to the window: readers bound themselves by Length().
  EXPECT_EQ(window.ReadBytes(bytes, 6), 6u);
  EXPECT_EQ(bytes[0], 190);
  EXPECT_EQ(bytes[5], 195);
  // The position may pass Length(), so it has to be compared with care: 6 in a window of 4.
  EXPECT_EQ(window.Tell(), 6u);
  // The parent's end still bounds them.
  EXPECT_EQ(window.ReadBytes(bytes, 16), 4u);
  EXPECT_EQ(window.ReadBytes(bytes, 16), 0u);

  // A window whose end lies past the parent refuses the unreachable seek.
  SubStream beyond(parent, 150, 100);
  // 150 + 100 = 250, while the parent ends at 200 and refuses the seek.
  EXPECT_FALSE(beyond.Seek(0, SeekFromEnd));
  // Offsets whose sum leaves the signed 32-bit range are refused, not wrapped.
  SubStream far(parent, 0xFFFFFF00u, 0x200);
  EXPECT_FALSE(far.Seek(0x7FFFFFFF, SeekFromStart));

  MemoryStream out;
  out.bytes.resize(10);
  SubStream writable(out, 4, 2);
  // Writes are not clipped either: the window covers bytes 4 and 5, and the 'z' lands on 6.
  EXPECT_EQ(writable.WriteBytes("xyz", 3), 3u);
  EXPECT_EQ(out.bytes[4], 'x');
  EXPECT_EQ(out.bytes[6], 'z');
}

class BlockStreamTest : public ::testing::Test {
 protected:
  BlockStreamTest() : block(store.CreateBlock(10)) {
    for (uint8_t i = 0; i < 10; ++i) block->Data()[i] = static_cast<uint8_t>('0' + i);
  }
  // Has to be declared before block, because members are initialized in declaration order and the
  // constructor creates the block from this store.
  BlockStore store;
  MemoryBlock* block;
};

TEST_F(BlockStreamTest, ShortReadAtTheEnd) {
  BlockStream stream(block);
  ASSERT_TRUE(stream.Seek(8, SeekFromStart));
  char bytes[5] = {};
  // Ten bytes less the position 8 leaves two, so the read is shortened and not refused.
  EXPECT_EQ(stream.ReadBytes(bytes, 5), 2u);
  EXPECT_EQ(std::memcmp(bytes, "89", 2), 0);
  EXPECT_EQ(stream.ReadBytes(bytes, 5), 0u);
  EXPECT_TRUE(stream.AtEnd());
  EXPECT_EQ(stream.Tell(), 10u);
}

TEST_F(BlockStreamTest, SeekRulesAndRefusals) {
  BlockStream stream(block);
  struct Case {
    int32_t offset;
    int origin;
    bool accepted;
    uint32_t position;
  };
  // Rows run in order on one stream. A refused seek leaves the position alone, so it stays 9 after
  // 9 - 10 and 10 - 11, which are both below 0. Positions past the end, such as 25, are accepted.
  const Case cases[] = {
      {3, SeekFromStart, true, 3},
      {2, SeekFromCurrent, true, 5},
      {-1, SeekFromEnd, true, 9},
      {-10, SeekFromCurrent, false, 9},
      {-11, SeekFromEnd, false, 9},
      {-1, SeekFromStart, false, 9},
      {0, 3, false, 9},
      {25, SeekFromStart, true, 25},
      {0, SeekFromEnd, true, 10},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stream.Seek(c.offset, c.origin), c.accepted) << c.offset << "/" << c.origin;
    EXPECT_EQ(stream.Tell(), c.position) << c.offset << "/" << c.origin;
  }
  stream.Seek(25, SeekFromStart);
  char byte = 'x';
  EXPECT_EQ(stream.ReadBytes(&byte, 1), 0u);  // past the end: nothing
  EXPECT_EQ(byte, 'x');
  EXPECT_TRUE(stream.AtEnd());
  EXPECT_TRUE(stream.Rewind());
  // The stream only reads: nothing is written, and the block keeps its bytes.
  EXPECT_EQ(stream.WriteBytes("ab", 2), 0u);
  EXPECT_EQ(block->Data()[0], '0');
  EXPECT_EQ(stream.Length(), 10u);
}

TEST_F(BlockStreamTest, TypedReadsAndObjects) {
  String text(6);
  text = "abc";
  MemoryStream out;
  out.WriteObject(text);
  out.Write32(0x01020304);
  // The block is sized from what was written: 2 bytes of capacity, 6 of buffer and 4 for the
  // number make 12.
  MemoryBlock* serialized = store.CreateBlock(static_cast<uint32_t>(out.bytes.size()));
  serialized->WriteAt(0, out.bytes.data(), serialized->Size());

  BlockStream stream(serialized);
  String back;
  uint32_t value = 0;
  ASSERT_TRUE(stream.ReadObject(back));
  ASSERT_TRUE(stream.Read32(value));
  EXPECT_STREQ(back.Text(), "abc");
  // The capacity is stored with the text, so it comes back as 6 and not as the 4 that "abc" needs.
  EXPECT_EQ(back.Capacity(), 6);
  EXPECT_EQ(value, 0x01020304u);
  EXPECT_TRUE(stream.AtEnd());
  EXPECT_FALSE(stream.Read8(*reinterpret_cast<uint8_t*>(&value)));

  // A null block acts as an empty stream.
  BlockStream empty(nullptr);
  EXPECT_EQ(empty.Length(), 0u);
  EXPECT_EQ(empty.ReadBytes(&value, 4), 0u);
}

}  // namespace
}  // namespace quillet
