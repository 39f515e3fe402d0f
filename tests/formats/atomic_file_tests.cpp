// The writer behind every save, on real files in a private directory: what each kind
// of name leads to, what is never touched, what a replaced file keeps, and writes
// that fail in a process set up as the program sets itself up.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "formats/atomic_file.h"
#include "formats/byte_hash.h"
#include "kit/kit_input.h"

// Every fsync of this test program passes here (it is linked with --wrap=fsync), so
// a test can see which directory was synced and what its name held by then, or have
// a file's sync fail as a disk that cannot hold the data does.
namespace {
struct directory_sync {
  dev_t device = 0;
  ino_t inode = 0;
  std::string watched;  // the name whose contents are noted at each directory sync
  std::string seen;
  int count = 0;
} last_directory_sync;
bool file_syncs_fail = false;
}  // namespace

extern "C" int __real_fsync(int fd);
extern "C" int __wrap_fsync(int fd) {
  struct stat st;
  if (file_syncs_fail && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    errno = EIO;
    return -1;
  }
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    directory_sync& d = last_directory_sync;
    d.device = st.st_dev;
    d.inode = st.st_ino;
    std::ifstream in(d.watched, std::ios::binary);
    d.seen.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    ++d.count;
  }
  return __real_fsync(fd);
}

namespace duvo {
namespace {

namespace fs = std::filesystem;

const std::string old_text = "the old file\n";
const std::string new_text = "the new file\n";

std::string contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The whole file through the writer, as a save does; true when it was committed.
bool save(const std::string& name, const std::string& text = new_text) {
  if (!atomic_file_begin(name.c_str())) return false;
  if (!atomic_file_write(nullptr, reinterpret_cast<const std::uint8_t*>(text.data()),
                         text.size())) {
    atomic_file_abandon();
    return false;
  }
  return atomic_file_commit();
}

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "duvo-atomic-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::create_directory(dir_ / "other");
    old_cwd_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    atomic_file_protect(0, nullptr);
    atomic_file_protect(1, nullptr);
    fs::current_path(old_cwd_);
    fs::remove_all(dir_);
  }

  // Every name in the directory and in other/, so a temporary left behind shows.
  std::set<std::string> names() const {
    std::set<std::string> all;
    for (const auto& e : fs::recursive_directory_iterator(dir_))
      all.insert(e.path().lexically_relative(dir_).string());
    return all;
  }

  fs::path dir_, old_cwd_;
};

TEST_F(AtomicFileTest, ALinkIsWrittenThroughAndStays) {
  struct link_case {
    const char* what;
    const char* link_to;  // the link "pic" holds
    const char* written;  // the file that must then hold the new picture
    bool file_there;      // the file the link names exists before
  };
  const link_case cases[] = {
      {"relative to the link's directory", "other/real.pcx", "other/real.pcx", true},
      {"absolute", "", "other/real.pcx", true},
      {"dangling: creates the file it names", "other/new.pcx", "other/new.pcx", false},
      {"a link to a link", "chain", "other/real.pcx", true},
  };
  for (const link_case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all("other");
    fs::create_directory("other");
    fs::remove("pic");
    fs::remove("chain");
    if (c.file_there) std::ofstream("other/real.pcx") << old_text;
    fs::create_symlink("other/real.pcx", "chain");
    const std::string target =
        *c.link_to != '\0' ? c.link_to : (dir_ / c.written).string();
    fs::create_symlink(target, "pic");

    ASSERT_TRUE(save("pic"));
    EXPECT_TRUE(fs::is_symlink("pic"));
    EXPECT_EQ(fs::read_symlink("pic").string(), target);
    EXPECT_EQ(contents(c.written), new_text);
    std::set<std::string> expected = {"other", "pic", "chain", c.written};
    if (c.file_there) expected.insert("other/real.pcx");
    EXPECT_EQ(names(), expected);
  }
  // A link inside other/ is relative to other/, not to the current directory.
  fs::create_symlink("real.pcx", "other/inner");
  ASSERT_TRUE(save("other/inner", "inner\n"));
  EXPECT_EQ(contents("other/real.pcx"), "inner\n");
  EXPECT_TRUE(fs::is_symlink("other/inner"));
}

// A link into another file system (a picture on a stick, say): the new file is made
// beside the file the link names, since a rename cannot cross file systems.
TEST_F(AtomicFileTest, ALinkIntoAnotherFileSystemIsWrittenThere) {
  std::string pattern = "/dev/shm/duvo-atomic-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) GTEST_SKIP() << "no /dev/shm here";
  const fs::path elsewhere = pattern;
  struct stat here, there;
  ASSERT_EQ(stat(".", &here), 0);
  ASSERT_EQ(stat(elsewhere.c_str(), &there), 0);
  if (here.st_dev == there.st_dev) {
    fs::remove_all(elsewhere);
    GTEST_SKIP() << "/dev/shm is on this file system";
  }
  std::ofstream(elsewhere / "real.pcx") << old_text;
  fs::create_symlink(elsewhere / "real.pcx", "pic");
  EXPECT_TRUE(save("pic"));
  EXPECT_EQ(contents(elsewhere / "real.pcx"), new_text);
  EXPECT_TRUE(fs::is_symlink("pic"));
  EXPECT_EQ(names(), (std::set<std::string>{"other", "pic"}));
  EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator{}),
            1);
  fs::remove_all(elsewhere);
}

TEST_F(AtomicFileTest, LinksThatLeadNowhereUsableFailUntouched) {
  fs::create_symlink("loop_b", "loop_a");
  fs::create_symlink("loop_a", "loop_b");
  // A chain one link longer than the writer follows.
  std::ofstream("end") << old_text;
  std::string previous = "end";
  for (int i = 0; i <= atomic_file_link_limit; ++i) {
    const std::string name = "hop" + std::to_string(i);
    fs::create_symlink(previous, name);
    previous = name;
  }
  const std::set<std::string> before = names();
  for (const std::string& name : {std::string("loop_a"), previous}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(save(name));
  }
  EXPECT_EQ(names(), before);
  EXPECT_EQ(contents("end"), old_text);
  // One link fewer is followed.
  EXPECT_TRUE(save("hop" + std::to_string(atomic_file_link_limit - 1)));
  EXPECT_EQ(contents("end"), new_text);
}

// Names that are not regular files, directly or through a link, are left as they
// are; /dev/null is never replaced, even by root.
TEST_F(AtomicFileTest, OnlyARegularFileIsReplaced) {
  fs::create_directory("pics");
  std::ofstream("pics/inside") << old_text;
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, (dir_ / "sock").c_str());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  std::ofstream("plain") << old_text;
  fs::create_symlink("pics", "to_dir");
  fs::create_symlink("fifo", "to_fifo");
  fs::create_symlink("/dev/null", "to_null");
  struct stat null_before;
  ASSERT_EQ(stat("/dev/null", &null_before), 0);
  const std::set<std::string> before = names();

  for (const char* name :
       {"pics", "pics/", "fifo", "sock", "to_dir", "to_fifo", "to_null", "/dev/null",
        "plain/a.pcx", "/proc/a.pcx", "missing/a.pcx", ""}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(save(name));
  }
  close(sock);
  EXPECT_EQ(names(), before);
  EXPECT_EQ(contents("pics/inside"), old_text);
  EXPECT_EQ(contents("plain"), old_text);
  EXPECT_TRUE(fs::is_fifo("fifo"));
  EXPECT_TRUE(fs::is_socket("sock"));
  struct stat null_after;
  ASSERT_EQ(stat("/dev/null", &null_after), 0);
  EXPECT_TRUE(S_ISCHR(null_after.st_mode));
  EXPECT_EQ(null_after.st_ino, null_before.st_ino);
  EXPECT_FALSE(fs::exists("/proc/a.pcx"));
}

// The files the run started from are refused by any name that reaches them.
TEST_F(AtomicFileTest, ProtectedFilesAreNeverSavedOver) {
  std::ofstream("sheet.chk") << old_text;
  std::ofstream("title.chk") << old_text;
  atomic_file_protect(1, "sheet.chk");
  fs::create_symlink("title.chk", "title_link");
  atomic_file_protect(0, "title_link");
  fs::create_hard_link("sheet.chk", "other/hard");
  fs::create_symlink("../sheet.chk", "other/soft");
  const std::set<std::string> before = names();
  for (const char* name : {"sheet.chk", "./sheet.chk", "other/hard", "other/soft",
                           "title.chk", "title_link"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(save(name));
  }
  EXPECT_EQ(names(), before);
  EXPECT_EQ(contents("sheet.chk"), old_text);
  EXPECT_EQ(contents("title.chk"), old_text);
  // An emptied slot protects nothing; the other slot still does.
  atomic_file_protect(1, nullptr);
  EXPECT_TRUE(save("sheet.chk"));
  EXPECT_FALSE(save("title.chk"));
}

// What takes the name while a save is being written (another program's FIFO, a link
// to one of the run's own pictures) is looked at again just before the rename: it
// stays as it is, the save fails, and no temporary is left.
TEST_F(AtomicFileTest, ANameTakenDuringTheSaveIsLeftAsItBecame) {
  struct taken_case {
    const char* what;
    void (*take)();
    bool (*still_there)();
  };
  const taken_case cases[] = {
      {"by a FIFO", [] { ASSERT_EQ(mkfifo("pic", 0600), 0); },
       [] { return fs::is_fifo("pic"); }},
      {"by the menu sheet, through a hard link",
       [] { fs::create_hard_link("sheet.chk", "pic"); },
       [] { return fs::equivalent("pic", "sheet.chk"); }},
  };
  std::ofstream("sheet.chk") << old_text;
  atomic_file_protect(1, "sheet.chk");
  for (const taken_case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all("pic");
    std::ofstream("pic") << old_text;
    ASSERT_TRUE(atomic_file_begin("pic"));
    ASSERT_TRUE(atomic_file_write(
        nullptr, reinterpret_cast<const std::uint8_t*>(new_text.data()),
        new_text.size()));
    fs::remove("pic");
    c.take();
    EXPECT_FALSE(atomic_file_commit());
    EXPECT_TRUE(c.still_there());
    EXPECT_EQ(contents("sheet.chk"), old_text);
    EXPECT_EQ(names(), (std::set<std::string>{"other", "pic", "sheet.chk"}));
  }
}

TEST_F(AtomicFileTest, AReplacedFileKeepsOnlyItsPermissionBits) {
  std::ofstream("pic.pcx") << old_text;
  // The setgid bit needs a group of ours; our own group is one.
  ASSERT_EQ(chmod("pic.pcx", 02000 | 01000 | 0751), 0);
  ASSERT_TRUE(save("pic.pcx"));
  struct stat st;
  ASSERT_EQ(stat("pic.pcx", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0751u);
  EXPECT_EQ(contents("pic.pcx"), new_text);
  // A new file gets what open() would give it.
  const mode_t mask = umask(022);
  ASSERT_TRUE(save("fresh.pcx"));
  umask(mask);
  ASSERT_EQ(stat("fresh.pcx", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(AtomicFileTest, AReplacedFileKeepsItsOwnerWhereAllowed) {
  std::ofstream("pic.pcx") << old_text;
  if (geteuid() != 0) {
    // Giving a file away is not ours to do: the save still succeeds, as ours.
    ASSERT_TRUE(save("pic.pcx"));
    struct stat st;
    ASSERT_EQ(stat("pic.pcx", &st), 0);
    EXPECT_EQ(st.st_uid, geteuid());
    GTEST_SKIP() << "keeping another user's ownership needs root";
  }
  ASSERT_EQ(chown("pic.pcx", 4321, 4322), 0);
  ASSERT_TRUE(save("pic.pcx"));
  struct stat st;
  ASSERT_EQ(stat("pic.pcx", &st), 0);
  EXPECT_EQ(st.st_uid, 4321u);
  EXPECT_EQ(st.st_gid, 4322u);
}

// After the rename, the directory that holds the new name is synced, so a crash
// cannot lose it: through a link, the directory of the file the link names.
TEST_F(AtomicFileTest, TheDirectoryIsSyncedAfterTheRename) {
  std::ofstream("other/real.pcx") << old_text;
  fs::create_symlink("other/real.pcx", "pic");
  struct stat other;
  ASSERT_EQ(stat("other", &other), 0);
  last_directory_sync = {};
  last_directory_sync.watched = "other/real.pcx";
  ASSERT_TRUE(save("pic"));
  EXPECT_EQ(last_directory_sync.count, 1);
  EXPECT_EQ(last_directory_sync.device, other.st_dev);
  EXPECT_EQ(last_directory_sync.inode, other.st_ino);
  EXPECT_EQ(last_directory_sync.seen, new_text);  // synced once renamed, not before
  // A failed save syncs no directory.
  last_directory_sync.count = 0;
  EXPECT_FALSE(save("missing/a.pcx"));
  EXPECT_EQ(last_directory_sync.count, 0);
}

// A file whose data cannot be synced to the disk is not saved: the old file stays
// and no temporary is left.
TEST_F(AtomicFileTest, AFileThatCannotBeSyncedIsNotSaved) {
  std::ofstream("pic.pcx") << old_text;
  file_syncs_fail = true;
  const bool saved = save("pic.pcx");
  file_syncs_fail = false;
  EXPECT_FALSE(saved);
  EXPECT_EQ(contents("pic.pcx"), old_text);
  EXPECT_EQ(names(), (std::set<std::string>{"other", "pic.pcx"}));
}

// The hash a session notes for a save is of that file's bytes alone, whatever was
// written before it, so a time-lapse finds a run by any picture it saved.
TEST_F(AtomicFileTest, TheHashIsOfTheSavedFileAlone) {
  for (const std::string& text : {old_text, new_text, std::string()}) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(save("pic.pcx", text));
    const std::string saved = contents("pic.pcx");
    EXPECT_EQ(
        atomic_file_hash(),
        byte_hash(byte_hash_start, reinterpret_cast<const std::uint8_t*>(saved.data()),
                  saved.size()));
  }
}

// Runs fn in a child process with the default signal dispositions and then the
// kit's own set-up, as the program has them; the child's exit status, or -signal.
int in_child_set_up_as_the_program(int (*fn)()) {
  const pid_t pid = fork();
  if (pid == 0) {
    std::signal(SIGXFSZ, SIG_DFL);
    std::signal(SIGPIPE, SIG_DFL);
    kit::catch_signals();
    _exit(fn());
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1000;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// A save that crosses the file-size limit fails as a write: the old file stays and
// no temporary is left. Without the set-up the limit's signal ends the process.
TEST_F(AtomicFileTest, ASaveOverTheFileSizeLimitFailsAsAWrite) {
  std::ofstream("pic.pcx") << old_text;
  const int status = in_child_set_up_as_the_program([] {
    struct rlimit small = {};
    getrlimit(RLIMIT_FSIZE, &small);
    small.rlim_cur = 2000;
    if (setrlimit(RLIMIT_FSIZE, &small) != 0) return 10;
    return save("pic.pcx", std::string(64 * 1024, 'x')) ? 11 : 0;
  });
  EXPECT_EQ(status, 0) << "negative: ended by that signal";
  EXPECT_EQ(contents("pic.pcx"), old_text);
  EXPECT_EQ(names(), (std::set<std::string>{"other", "pic.pcx"}));
}

TEST_F(AtomicFileTest, AWriteToAClosedPipeFailsAsAWrite) {
  const int status = in_child_set_up_as_the_program([] {
    int ends[2];
    if (pipe(ends) != 0) return 10;
    close(ends[0]);
    const char byte = 1;
    return write(ends[1], &byte, 1) < 0 && errno == EPIPE ? 0 : 11;
  });
  EXPECT_EQ(status, 0) << "negative: ended by that signal";
}

}  // namespace
}  // namespace duvo
