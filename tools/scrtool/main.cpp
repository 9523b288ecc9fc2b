// scrtool: builds play files from their sources, dumps them back to source
// and checks them (docs/scrtool.1).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "tools/scrtool/play_file_builder.h"
#include "tools/scrtool/play_file_checker.h"
#include "tools/scrtool/play_file_dumper.h"

namespace {

// Exit codes.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;  // build errors, a damaged file for dump, errors found by check
constexpr int kExitUsage = 2;

constexpr const char* kUsage =
    "usage: scrtool build SOURCE -o FILE.SCR\n"
    "       scrtool dump FILE.SCR [-o SOURCE]\n"
    "       scrtool check FILE.SCR...\n";

int Usage(const char* problem) {
  if (problem) std::fprintf(stderr, "scrtool: %s\n", problem);
  std::fputs(kUsage, stderr);
  return kExitUsage;
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "scrtool: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    std::fprintf(stderr, "scrtool: cannot read %s\n", path.c_str());
    return false;
  }
  return true;
}

std::span<const std::uint8_t> AsBytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Splits "FILE -o OUT" in either order; false on anything else.
bool ParseInOut(const std::vector<std::string>& args, std::string& input, std::string& output) {
  for (std::size_t k = 0; k < args.size(); ++k) {
    if (args[k] == "-o") {
      if (k + 1 == args.size() || !output.empty()) return false;
      output = args[++k];
    } else if (input.empty() && !args[k].empty() && args[k][0] != '-') {
      input = args[k];
    } else {
      return false;
    }
  }
  return !input.empty();
}

int Build(const std::vector<std::string>& args) {
  std::string input, output;
  if (!ParseInOut(args, input, output) || output.empty())
    return Usage("build needs SOURCE and -o FILE.SCR");
  std::string source;
  if (!ReadWholeFile(input, source)) return kExitFailed;
  std::vector<std::uint8_t> file;
  std::vector<std::string> errors;
  if (!scrtool::BuildPlayFile(source, input, file, errors)) {
    for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
    return kExitFailed;
  }
  std::string error;
  if (!scrtool::WriteFileAtomically(output, file, error)) {
    std::fprintf(stderr, "scrtool: %s\n", error.c_str());
    return kExitFailed;
  }
  return kExitOk;
}

int Dump(const std::vector<std::string>& args) {
  std::string input, output;
  if (!ParseInOut(args, input, output)) return Usage("dump needs FILE.SCR");
  std::string file;
  if (!ReadWholeFile(input, file)) return kExitFailed;
  std::string source;
  std::vector<std::string> errors;
  const bool whole = scrtool::DumpPlayFile(AsBytes(file), source, errors);
  for (const std::string& e : errors) std::fprintf(stderr, "%s: %s\n", input.c_str(), e.c_str());
  if (output.empty()) {
    std::fwrite(source.data(), 1, source.size(), stdout);
    if (std::fflush(stdout) != 0) {
      std::fprintf(stderr, "scrtool: cannot write the dump: %s\n", std::strerror(errno));
      return kExitFailed;
    }
  } else {
    std::string error;
    if (!scrtool::WriteFileAtomically(output, AsBytes(source), error)) {
      std::fprintf(stderr, "scrtool: %s\n", error.c_str());
      return kExitFailed;
    }
  }
  return whole ? kExitOk : kExitFailed;
}

int Check(const std::vector<std::string>& args) {
  if (args.empty()) return Usage("check needs FILE.SCR");
  int result = kExitOk;
  for (const std::string& path : args) {
    std::string file;
    if (!ReadWholeFile(path, file)) {
      result = kExitFailed;
      continue;
    }
    scrtool::CheckReport report = scrtool::CheckPlayFile(AsBytes(file));
    for (const scrtool::CheckFinding& f : report.findings)
      std::printf("%s: %s\n", path.c_str(), scrtool::FormatCheckFinding(f).c_str());
    const std::size_t errors = report.ErrorCount();
    const std::size_t warnings = report.findings.size() - errors;
    std::printf("%s: %zu error%s, %zu warning%s\n", path.c_str(), errors, errors == 1 ? "" : "s",
                warnings, warnings == 1 ? "" : "s");
    if (!report.Passed()) result = kExitFailed;
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage(nullptr);
  const std::string_view command = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "build") return Build(args);
  if (command == "dump") return Dump(args);
  if (command == "check") return Check(args);
  if (command == "-h" || command == "--help" || command == "help") {
    std::fputs(kUsage, stdout);
    return kExitOk;
  }
  return Usage(("unknown command '" + std::string(command) + "'").c_str());
}
