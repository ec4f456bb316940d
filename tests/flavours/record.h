// The two modes of the cross-flavour programs (calls.cpp, gateway_calls.cpp):
//   <program> record FILE   writes this build's lines (the Linux flavour's
//                           record)
//   <program> check FILE    compares this build's lines with the record,
//                           each turned into this flavour's expectation
#pragma once

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace lvtest {

// expected(i, recorded): what this flavour must give for the Linux flavour's
// line i. Prints "N passed, N failed" after a check.
inline int record_or_check(int argc, char **argv, const std::vector<std::string> &lines,
                           const std::function<std::string(size_t, const std::string &)> &expected) {
  const bool record = argc == 3 && std::strcmp(argv[1], "record") == 0;
  if (argc != 3 || (!record && std::strcmp(argv[1], "check") != 0)) {
    std::fprintf(stderr, "usage: %s record|check FILE\n", argv[0]);
    return 2;
  }
  if (record) {
    std::ofstream out(argv[2], std::ios::binary);
    for (const std::string &l : lines) out << l << "\n";
    out.close();
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", argv[2]);
      return 1;
    }
    std::printf("%zu calls recorded\n", lines.size());
    return 0;
  }
  std::ifstream in(argv[2], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", argv[2]);
    return 1;
  }
  size_t passed = 0, failed = 0;
  std::string recorded;
  for (size_t i = 0; i < lines.size(); ++i) {
    const bool present = static_cast<bool>(std::getline(in, recorded));
    const std::string want = present ? expected(i, recorded) : "(missing from the record)";
    if (present && want == lines[i]) {
      ++passed;
    } else if (++failed <= 10) {
      std::printf("differs:\n  expected: %.600s\n  got:      %.600s\n", want.c_str(), lines[i].c_str());
    }
  }
  if (std::getline(in, recorded)) {
    std::printf("the record has more calls than this program\n");
    ++failed;
  }
  std::printf("%zu passed, %zu failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}

}  // namespace lvtest
