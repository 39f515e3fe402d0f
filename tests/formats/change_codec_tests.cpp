// The code of a step's changes: it gives back exactly the changes, never outgrows
// its bound, costs little for what a stroke changes, and a bad code changes nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "formats/change_codec.h"

namespace duvo {
namespace {

using bytes = std::vector<std::uint8_t>;

bytes encode(const bytes& changes) {
  bytes code(max_encoded_changes(changes.size()));
  code.resize(encode_changes(changes.data(), changes.size(), code.data(), code.size()));
  return code;
}

// Changes of every shape a step leaves, including the worst for the code.
std::vector<std::pair<std::string, bytes>> shapes() {
  std::mt19937 random(7);
  std::vector<std::pair<std::string, bytes>> out;
  out.push_back({"one byte", bytes{5}});
  out.push_back({"one unchanged byte", bytes{0}});
  out.push_back({"whole page unchanged", bytes(page_size, 0)});
  out.push_back({"whole page cleared to one colour", bytes(page_size, 29)});
  bytes noise(page_size);
  for (auto& b : noise) b = static_cast<std::uint8_t>(random());
  out.push_back({"whole page of noise", noise});
  bytes sparse(page_size, 0);
  for (int i = 0; i < 2000; ++i) sparse[random() % page_size] = 1 + random() % 255;
  out.push_back({"2,000 scattered pixels", sparse});
  // Runs just short of and just at the lengths that become tokens, in turn.
  bytes edges;
  for (int round = 0; round < 3000; ++round) {
    const int length = 1 + round % 8;
    const std::uint8_t value = round % 3 == 0 ? 0 : static_cast<std::uint8_t>(round);
    edges.insert(edges.end(), length, value);
  }
  out.push_back({"runs of every short length", edges});
  bytes alternating(page_size);
  for (int i = 0; i < page_size; ++i) alternating[i] = i % 3 == 2 ? 0 : 1 + i % 2;
  out.push_back({"short runs that never pay", alternating});
  return out;
}

TEST(ChangeCodec, GivesBackExactlyTheChangesWithinItsBound) {
  std::mt19937 random(11);
  for (const auto& [name, changes] : shapes()) {
    SCOPED_TRACE(name);
    const bytes code = encode(changes);
    ASSERT_FALSE(code.empty());
    EXPECT_LE(code.size(), max_encoded_changes(changes.size()));
    // XORed into any picture, the code changes it by exactly the changes, and a
    // second time puts it back: one code undoes and redoes.
    bytes picture(changes.size());
    for (auto& b : picture) b = static_cast<std::uint8_t>(random());
    const bytes original = picture;
    ASSERT_TRUE(
        apply_changes(code.data(), code.size(), picture.data(), picture.size()));
    for (std::size_t i = 0; i < picture.size(); ++i)
      ASSERT_EQ(picture[i], original[i] ^ changes[i]) << "byte " << i;
    ASSERT_TRUE(
        apply_changes(code.data(), code.size(), picture.data(), picture.size()));
    EXPECT_TRUE(picture == original);
  }
}

TEST(ChangeCodec, CostsLittleForWhatAStrokeChanges) {
  for (const auto& [name, changes] : shapes()) {
    const std::size_t size = encode(changes).size();
    if (name == "whole page unchanged" || name == "whole page cleared to one colour") {
      EXPECT_LT(size, 64u) << name;
    }
    if (name == "2,000 scattered pixels") {
      EXPECT_LT(size, 8000u) << name;
    }
  }
}

TEST(ChangeCodec, RefusesWhatItCannotCode) {
  bytes out(16);
  const bytes changes(100, 3);
  EXPECT_EQ(encode_changes(changes.data(), 0, out.data(), out.size()), 0u);
  EXPECT_EQ(encode_changes(changes.data(), max_changes + 1, out.data(), out.size()),
            0u);
  // Noise does not fit a few bytes: nothing is written past them.
  bytes noise(100);
  for (std::size_t i = 0; i < noise.size(); ++i)
    noise[i] = static_cast<std::uint8_t>(i * 7 + 1);
  bytes small(10, 0xee);
  EXPECT_EQ(encode_changes(noise.data(), noise.size(), small.data(), 8), 0u);
  EXPECT_EQ(small[8], 0xee);
  EXPECT_EQ(small[9], 0xee);
}

TEST(ChangeCodec, ABadCodeChangesNothing) {
  bytes changes(300, 0);
  for (int i = 0; i < 300; i += 7) changes[i] = static_cast<std::uint8_t>(i);
  const bytes code = encode(changes);
  struct bad_case {
    const char* name;
    bytes code;
    std::size_t n;
  };
  ASSERT_GT(code.size(), 1u);
  bytes cut = code;
  cut.resize(code.size() - 1);
  bytes unknown_kind = code;
  unknown_kind.insert(unknown_kind.begin(), std::uint8_t{3});
  const bad_case cases[] = {
      {"cut short", cut, 300},
      {"for fewer bytes", code, 299},
      {"for more bytes", code, 301},
      {"an unknown kind of token", unknown_kind, 300},
      {"a length that never ends", bytes(8, 0xff), 300},
      {"empty", bytes{}, 300},
  };
  for (const bad_case& c : cases) {
    SCOPED_TRACE(c.name);
    bytes picture(c.n, 9);
    const bytes before = picture;
    EXPECT_FALSE(apply_changes(c.code.data(), c.code.size(), picture.data(), c.n));
    EXPECT_TRUE(picture == before);
  }
}

}  // namespace
}  // namespace duvo
