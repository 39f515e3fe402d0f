// Files that are not sessions, or broken ones: each gives "not a session file" with
// status 2 before anything is shown, and the reader never reads past the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "runs/command_line.h"
#include "sessions/session_format.h"
#include "sessions/session_reader.h"
#include "tests/fixtures/recorded_run.h"

namespace duvo {
namespace {

using namespace duvo::testing;
using bytes = std::vector<std::uint8_t>;

// Writes the low n bytes of v, lowest first: 0x0102 with n = 2 gives 02 01. Higher bytes are
// dropped without a word, and n must not pass 8, since a shift of 64 bits or more is undefined.
void put_le(bytes& out, std::uint64_t v, int n) {
  for (int i = 0; i < n; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The magic, then two bytes of version, two of flags and eight of start time, all lowest byte
// first. The cases find the first block by header().size(), so a field added here moves their
// offsets along with it.
bytes header(std::uint16_t version = session::version, std::uint16_t flags = 0) {
  bytes out(session::magic.begin(), session::magic.end());
  put_le(out, version, 2);
  put_le(out, flags, 2);
  put_le(out, 1767225600, 8);
  return out;
}

// Ten bytes are enough for any 64-bit value at seven bits a byte. Cases that need a longer,
// malformed varint write their bytes by hand instead.
void put_varint(bytes& out, std::uint64_t v) {
  std::uint8_t b[10];
  const std::size_t n = session::put_varint(b, v);
  out.insert(out.end(), b, b + n);
}

// A block of the six streams given (missing ones empty), its sizes and check right;
// tail is bytes after the streams that no stream size counts.
bytes block(std::vector<bytes> streams, std::int64_t size_change = 0,
            const bytes& tail = {}) {
  // Fills the streams left out with empty ones, so block({{1}}) is a block with one byte in its
  // first stream. Streams given beyond stream_count would be cut off here.
  streams.resize(session::stream_count);
  // The payload holds all the stream sizes first, as varints, and then the streams end to end in
  // the same order. A stream has no mark of its own in the file; only these sizes tell where it
  // stops.
  bytes payload;
  for (const bytes& s : streams) put_varint(payload, s.size());
  for (const bytes& s : streams) payload.insert(payload.end(), s.begin(), s.end());
  payload.insert(payload.end(), tail.begin(), tail.end());
  bytes out;
  // size_change falsifies only the noted size, never the bytes: -1 notes one byte fewer than are
  // there, and 1 << 24 notes over sixteen million for a payload of a few. The sum is made signed
  // so that a negative change works before the cast.
  put_le(out,
         static_cast<std::uint64_t>(static_cast<std::int64_t>(payload.size()) +
                                    size_change),
         4);
  // The check is the low 32 bits of the hash over the whole payload, tail included and whatever
  // size was noted. Damage put inside a stream therefore gets past the check and has to be caught
  // by the decoding.
  put_le(out,
         static_cast<std::uint32_t>(
             byte_hash(byte_hash_start, payload.data(), payload.size())),
         4);
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

bytes join(std::initializer_list<bytes> parts) {
  bytes out;
  for (const bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The 10 is the time that the well-made session is expected to give back as its length_us; the
// last byte says why the record ended.
bytes end_event() { return {session::event_end, 10, session::ended_at_way_out}; }
bytes seed_event() { return {session::event_seed, 5}; }

// A small well-made session: a seed, a few polls, the end.
bytes good() {
  // Events go in the last of the seven lists, at index 6; the clock steps come first and the
  // pointer second. The cases below count their empty lists to reach the stream they mean to
  // break.
  return join({header(), block({{1, 2, 3},
                                {session::pointer_jump, 20, 40, 0x05},
                                {},
                                {},
                                {},
                                {},
                                join({seed_event(), end_event()})})});
}

// Takes its own copy, so cutting whole for one case leaves it intact for the next. keep should not
// pass the size, as resize would then add zeros instead of cutting.
bytes cut(bytes b, std::size_t keep) {
  b.resize(keep);
  return b;
}

// The name also becomes part of the file's name and of the test's name, so it must be unique and
// made of letters, digits and underscores.
struct hostile {
  const char* name;
  bytes file;
};

// gtest finds this by the argument's type and prints the case's name when a test fails, instead of
// the raw bytes of the struct.
void PrintTo(const hostile& h, std::ostream* os) { *os << h.name; }

std::vector<hostile> hostiles() {
  const bytes whole = good();
  bytes bad_check = whole;
  // Skips the header and the block's four size bytes, landing on the first byte of the check. The
  // payload stays as it was.
  bad_check[header().size() + 4] ^= 1;
  bytes flipped = whole;
  // The reverse of bad_check: the last payload byte changes, which is the reason byte of the end
  // event, while the check still belongs to the old one.
  flipped.back() ^= 0x40;
  // The cases go roughly from the outside in: header, block size and check, stream sizes, the
  // contents of single streams, then events and what follows the end. From the varint of eleven
  // bytes on, each block has its right size and check, so a reader that tests only those would let
  // it through.
  return {
      {"empty", {}},
      {"wrong_magic", join({bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0}, bytes(12, 0)})},
      {"newer_version", join({header(2), cut(good(), 0)})},
      {"flags_set", join({header(1, 1)})},
      {"cut_in_the_header", cut(whole, 11)},
      {"cut_in_a_block_header", cut(whole, header().size() + 5)},
      {"cut_in_a_payload", cut(whole, whole.size() - 3)},
      {"check_wrong", bad_check},
      {"a_byte_changed", flipped},
      {"block_bigger_than_any", join({header(), block({{1}}, 1 << 24)})},
      // Its bytes really there, its check right: a reader trusting the size overruns.
      {"block_bigger_than_the_buffer",
       join({header(), block({{1}}, 0, bytes(4 * session_block_bytes, 0))})},
      {"empty_block", join({header(), bytes(8, 0)})},
      {"stream_sizes_past_the_block", join({header(), block({{1}}, -1)})},
      {"bytes_past_the_streams", join({header(), block({{1}}, 0, {0})})},
      {"stream_beyond_its_capacity",
       join(
           {header(), block({{}, {}, {}, bytes(session::stream_capacity[3] + 1, 0)})})},
      {"varint_of_eleven_bytes", join({header(), block({bytes(11, 0xff)})})},
      {"clock_step_beyond_any", join({header(), block({[] {
                                        // The value is a well-formed varint, so it is its size
                                        // that must be refused, not its encoding.
                                        bytes b;
                                        put_varint(b, std::uint64_t{1} << 50);
                                        return b;
                                      }()})})},
      {"pointer_off_the_page",
       join({header(), block({{}, {session::pointer_jump, 0x80, 0x05, 0}})})},
      {"pointer_steps_off_the_page", join({header(), block({{}, {0x40, 0x40, 0x40}})})},
      {"unknown_pointer_tag", join({header(), block({{}, {0xff}})})},
      {"repeat_beyond_any",
       join({header(), block({{},
                              [] {
                                // Braces make this a vector holding the one tag byte; parentheses
                                // would make a vector of that many zeros.
                                bytes b{session::pointer_long_repeat};
                                put_varint(b, std::uint64_t{1} << 45);
                                return b;
                              }()})})},
      {"key_misses_beyond_any", join({header(), block({{},
                                                       {},
                                                       [] {
                                                         bytes b;
                                                         put_varint(
                                                             b, std::uint64_t{1} << 42);
                                                         return b;
                                                       }()})})},
      {"key_without_its_byte", join({header(), block({{}, {}, {1}})})},
      {"close_after_close", join({header(), block({{}, {}, {}, {1, 1}})})},
      {"tap_misses_beyond_any", join({header(), block({{},
                                                       {},
                                                       {},
                                                       {},
                                                       {},
                                                       [] {
                                                         bytes b;
                                                         put_varint(
                                                             b, std::uint64_t{1} << 42);
                                                         return b;
                                                       }()})})},
      {"drop_path_too_long", join({header(), block({{},
                                                    {},
                                                    {},
                                                    {},
                                                    [] {
                                                      // One byte, then a path length of 5000 with no path
                                                      // after it, so the length must be refused before any
                                                      // path is read.
                                                      bytes b{1};
                                                      put_varint(b, 5000);
                                                      return b;
                                                    }()})})},
      {"unknown_event", join({header(), block({{}, {}, {}, {}, {}, {}, {9}})})},
      {"load_code_beyond_a_page",
       join({header(), block({{},
                              {},
                              {},
                              {},
                              {},
                              {},
                              [] {
                                // The 200000 stands where the next case has its 2, the count of
                                // code bytes that follow. Here none follow.
                                bytes b{session::event_load, 0, 0};
                                put_varint(b, 200000);
                                return b;
                              }()})})},
      {"load_code_not_a_page",
       join({header(), block({{},
                              {},
                              {},
                              {},
                              {},
                              {},
                              {session::event_load, 0, 0, 2, 0x01, 0x02}})})},
      {"result_beyond_any",
       join({header(), block({{},
                              {},
                              {},
                              {},
                              {},
                              {},
                              {session::event_save, 0, 40, 0, 0, 0, 0, 0, 0, 0, 0}})})},
      {"events_after_the_end",
       join({header(),
             block({{}, {}, {}, {}, {}, {}, join({end_event(), seed_event()})})})},
      {"blocks_after_the_end", join({whole, block({{1}})})},
  };
}

class HostileSessions : public ::testing::TestWithParam<hostile> {};

// Each file is tried three ways: by the reader alone, by --replay and by --timelapse. The last two
// go through run_command_line, so status, message and files left behind are checked as a user
// would meet them.
TEST_P(HostileSessions, AreNotSessionFiles) {
  const hostile& h = GetParam();
  picture_dir dir;
  const std::string path = std::string("hostile-") + h.name + ".duvo";
  // The stream is a temporary, closed at the end of this statement, so the whole file is on disk
  // before the reader opens it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(h.file.data()),
             static_cast<std::streamsize>(h.file.size()));
  // Opening alone must refuse even blocks_after_the_end, whose first block is good. So reader_open
  // has to go through the whole file before it answers, not just the header.
  session::summary s;
  EXPECT_FALSE(session::reader_open(path.c_str(), &s));

  // Listed after the hostile file is written, so that file counts as already there. Anything
  // either command leaves in the directory makes the later comparisons fail.
  const auto before = files_under(std::filesystem::current_path());
  script::reset();
  const char* argv[] = {"duvo", "--replay", path.c_str()};
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(run_command_line(3, argv), 2);
  // The whole of stderr is compared, so a second line or another wording fails too. The path
  // appears just as it was given.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "duvo: not a session file: " + path + "\n");
  EXPECT_EQ(script::frames(), 0) << "nothing is shown";
  EXPECT_EQ(files_under(std::filesystem::current_path()), before);

  // Nor is it made a time-lapse: one line says why, and no GIF is written.
  script::reset();
  const char* timelapse[] = {"duvo", "--timelapse", path.c_str(), "out.gif"};
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(run_command_line(4, timelapse), 2);
  const std::string said = ::testing::internal::GetCapturedStderr();
  // Searching backwards from position 0 can match only at the start, so this asks whether the
  // message begins with the program's name. The rest is left open, as the reason may differ from
  // case to case.
  EXPECT_EQ(said.rfind("duvo: ", 0), 0u) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_EQ(files_under(std::filesystem::current_path()), before);
}

// The last argument names each test after its case instead of its index, so a single file can be
// picked with a gtest filter.
INSTANTIATE_TEST_SUITE_P(Files, HostileSessions, ::testing::ValuesIn(hostiles()),
                         [](const auto& info) { return std::string(info.param.name); });

// The well-made file the table breaks is read, and replays until its end.
TEST(HostileSessions, TheFileTheyBreakIsASession) {
  // This guards the table: if good() itself were refused, the cases built from it would pass
  // without testing the damage they describe.
  picture_dir dir;
  const bytes whole = good();
  std::ofstream("good.duvo", std::ios::binary)
      .write(reinterpret_cast<const char*>(whole.data()),
             static_cast<std::streamsize>(whole.size()));
  session::summary s;
  ASSERT_TRUE(session::reader_open("good.duvo", &s));
  // A successful open leaves the reader holding the file, so it is closed here; the hostile files
  // never get that far.
  session::reader_close();
  // The summary is filled by the open, without a replay: the end event gives ended and the length,
  // the header gives the start.
  EXPECT_TRUE(s.ended);
  EXPECT_EQ(s.length_us, 10u);
  EXPECT_EQ(s.start, 1767225600);
}

// A record that ends before the replayed run does stops the replay where it ends,
// saying why: the run left it, or it reached its size limit.
TEST(HostileSessions, ARecordThatEndsTooSoonSaysWhy) {
  const struct {
    std::uint8_t why;
    const char* message;
  } cases[] = {
      {session::ended_at_way_out, "the replayed run left its record here"},
      {session::ended_at_size_limit,
       "the record stops here, where it reached its size limit"},
  };
  // Each pass has a picture_dir of its own and writes short.duvo afresh, with only the reason byte
  // changed.
  for (const auto& c : cases) {
    picture_dir dir;
    // A valid record with a picture event and an end but no clock steps, pointer or keys, so the
    // run soon wants more than it holds.
    const bytes file =
        join({header(),
              block({{},
                     {},
                     {},
                     {},
                     {},
                     {},
                     {session::event_picture, 0, 0, session::event_end, 10, c.why}})});
    std::ofstream("short.duvo", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
    script::reset();
    const char* argv[] = {"duvo", "--replay", "short.duvo"};
    ::testing::internal::CaptureStderr();
    // The file is a proper session, so the status is exit_quit and not the 2 that a refused file
    // gives.
    EXPECT_EQ(run_command_line(3, argv), exit_quit);
    // The reason byte alone chooses the message, so a record cut by its size limit is not reported
    // as one the run left.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              std::string("duvo: ") + c.message + ": short.duvo\n");
  }
}

}  // namespace
}  // namespace duvo
