/*
 * Checks how FrameReader cuts a byte stream into frames, each a four-byte big-endian length
 * followed by its body. Bytes go in through append in pieces of any size, and next is called
 * repeatedly until it asks for more or refuses the length.
 */
#include "net/frame_reader.h"

#include <gtest/gtest.h>

namespace ewt {

TEST(FrameReader, BodyFedOneByteAtATime) {
  std::vector<uint8_t> body = {1, 2, 3, 4, 5, 6, 7};
  std::vector<uint8_t> wire = FrameReader::frame(body);
  FrameReader r(100);
  std::vector<uint8_t> got;
  // Stops one byte short: the wire is 4 + 7 = 11 bytes, so the first ten must all answer
  // NEED_MORE.
  for (size_t i = 0; i + 1 < wire.size(); ++i) {
    r.append(&wire[i], 1);
    ASSERT_EQ(r.next(got), FrameReader::Result::NEED_MORE) << i;
  }
  r.append(&wire.back(), 1);
  ASSERT_EQ(r.next(got), FrameReader::Result::FRAME);
  EXPECT_EQ(got, body);
  EXPECT_EQ(r.buffered(), 0u);
}

TEST(FrameReader, SeveralFramesInOneReadAndAnEmptyBody) {
  std::vector<uint8_t> wire;
  FrameReader::frame(reinterpret_cast<const uint8_t*>("ab"), 2, wire);
  FrameReader::frame(nullptr, 0, wire);
  FrameReader::frame(reinterpret_cast<const uint8_t*>("xyz"), 3, wire);
  wire.push_back(0);  // the start of a fourth length
  FrameReader r(100);
  r.append(wire.data(), wire.size());
  std::vector<uint8_t> got;
  ASSERT_EQ(r.next(got), FrameReader::Result::FRAME);
  EXPECT_EQ(std::string(got.begin(), got.end()), "ab");
  ASSERT_EQ(r.next(got), FrameReader::Result::FRAME);
  // The empty frame must also clear "ab" left in got by the previous call.
  EXPECT_TRUE(got.empty());
  ASSERT_EQ(r.next(got), FrameReader::Result::FRAME);
  EXPECT_EQ(std::string(got.begin(), got.end()), "xyz");
  EXPECT_EQ(r.next(got), FrameReader::Result::NEED_MORE);
  EXPECT_EQ(r.buffered(), 1u);
}

TEST(FrameReader, LengthCapIsCheckedBeforeTheBodyArrives) {
  FrameReader r(1000);
  const uint8_t at_cap[] = {0, 0, 0x03, 0xE8};      // 1000: allowed, waits for the body
  const uint8_t above[] = {0xFF, 0xFF, 0xFF, 0xFF};  // 4 GiB announced
  std::vector<uint8_t> got;
  r.append(at_cap, 4);
  EXPECT_EQ(r.next(got), FrameReader::Result::NEED_MORE);
  // Without this the next four bytes would count as body of the pending 1000-byte frame instead of
  // as a new length.
  r.clear();
  r.append(above, 4);
  EXPECT_EQ(r.next(got), FrameReader::Result::TOO_LONG);
  EXPECT_EQ(r.buffered(), 4u);  // nothing of the body is buffered
}

}  // namespace ewt
