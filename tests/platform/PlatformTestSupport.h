// Helpers for platform tests: a scratch directory per test, file helpers, and
// running a piece of a test in a child process (for faults that would spoil the
// test process: dropped privileges, file size limits, being killed).
#pragma once
#include <gtest/gtest.h>

#include <linux/capability.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace platform_test {

namespace fs = std::filesystem;

class ScratchDir : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = ::testing::TempDir() + "sitedrive-platform-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }

 public:
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

 protected:
  fs::path dir_;
};

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline int count_lines(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

// Reads `fd` to its end; gives up after `timeout_ms` without data so a broken
// test fails instead of hanging.
inline std::string read_all(int fd, int timeout_ms = 10000) {
  std::string out;
  char buf[4096];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) break;
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

// Without these capabilities root obeys file permissions like everyone else.
inline bool drop_file_capabilities() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  return syscall(SYS_capset, &header, data) == 0;
}

struct ChildResult {
  int exit_code = -1;     // -1 if it did not exit normally
  std::string failures;   // what the body reported as wrong; empty when all held
  std::string err;        // everything the child wrote to stderr
};

// Runs `body` in a forked child whose stderr is captured. The body returns a
// description of what went wrong, or an empty string.
inline ChildResult run_in_child(const std::function<std::string()>& body, bool without_privileges = false) {
  int result_pipe[2];
  int err_pipe[2];
  ChildResult r;
  if (pipe(result_pipe) != 0 || pipe(err_pipe) != 0) {
    r.failures = "pipe failed";
    return r;
  }
  fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(result_pipe[0]);
    close(err_pipe[0]);
    dup2(err_pipe[1], STDERR_FILENO);
    std::string failures;
    if (without_privileges && !drop_file_capabilities()) {
      failures = "could not drop capabilities";
    } else {
      failures = body();
    }
    if (!failures.empty() && write(result_pipe[1], failures.data(), failures.size()) < 0) _exit(3);
    _exit(0);
  }
  close(result_pipe[1]);
  close(err_pipe[1]);
  r.err = read_all(err_pipe[0]);
  r.failures = read_all(result_pipe[0]);
  close(err_pipe[0]);
  close(result_pipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace platform_test
