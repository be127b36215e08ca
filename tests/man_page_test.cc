// Checks the manual page: groff renders it without a warning, it names every
// message and exit status that cli/messages.h declares, and it quotes the
// whole of --help, so that a new message or option cannot go undocumented.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>

#include "tests/support/process.h"

namespace fdkeeper {
namespace {

using testing_support::Outcome;
using testing_support::readFile;
using testing_support::shell;

// Replaces every run of white space by one space, so that a message matches
// however the page breaks or indents it.
std::string collapse(const std::string& text) {
  return std::regex_replace(text, std::regex("\\s+"), " ");
}

// Returns the value of a C++ string literal body ("a\nb" without quotes).
std::string unescape(const std::string& body) {
  std::string value;
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] != '\\' || i + 1 == body.size()) {
      value += body[i];
      continue;
    }
    const char next = body[++i];
    value += next == 'n' ? '\n' : next == 't' ? '\t' : next;
  }
  return value;
}

// The messages of cli/messages.h by name: every `char kName[]` constant, its
// adjacent literals joined.
std::map<std::string, std::string> messages(const std::string& header) {
  std::map<std::string, std::string> found;
  const std::regex constant(
      R"re(constexpr\s+char\s+(\w+)\[\]\s*=\s*((?:"(?:[^"\\]|\\.)*"\s*)+);)re");
  const std::regex literal(R"re("((?:[^"\\]|\\.)*)")re");
  for (std::sregex_iterator it(header.begin(), header.end(), constant), end;
       it != end; ++it) {
    const std::string literals = (*it)[2];
    std::string value;
    for (std::sregex_iterator part(literals.begin(), literals.end(), literal);
         part != end; ++part) {
      value += unescape((*part)[1]);
    }
    found[(*it)[1]] = value;
  }
  return found;
}

// The exit statuses of cli/messages.h by name: every `int kName = N` constant.
std::map<std::string, std::string> statuses(const std::string& header) {
  std::map<std::string, std::string> found;
  const std::regex constant(R"re(constexpr\s+int\s+(\w+)\s*=\s*(\d+)\s*;)re");
  for (std::sregex_iterator it(header.begin(), header.end(), constant), end;
       it != end; ++it) {
    found[(*it)[1]] = (*it)[2];
  }
  return found;
}

class ManPage : public testing::Test {
 protected:
  void SetUp() override {
    if (std::string(GROFF).find("NOTFOUND") != std::string::npos) {
      // A skip would read as a pass; make test installs groff first.
      FAIL() << "groff is not installed, so the page cannot be rendered: "
                "apt-get install groff-base, or run make test, which does";
    }
  }
  // Renders the page as plain ASCII text: no bold or underline, no
  // hyphenation, lines as long as a paragraph.
  static std::string text() {
    return shell(std::string(GROFF) +
                 " -man -Tascii -P-cbou -rHY=0 -rLL=1000n " + MAN_PAGE +
                 " 2>/dev/null")
        .out;
  }
};

TEST_F(ManPage, RendersWithoutWarnings) {
  // ps is groff's default device; utf8 and ascii are what man uses in a
  // terminal, and they lack letters the verdict has.
  for (const char* device : {"ps", "utf8", "ascii", "latin1"}) {
    const Outcome outcome = shell(std::string(GROFF) + " -ww -z -man -T" +
                                  device + " " + MAN_PAGE + " 2>&1");
    EXPECT_EQ(0, outcome.status) << device;
    EXPECT_EQ("", outcome.out) << device;
  }
}

TEST_F(ManPage, IsAscii) {
  const std::string page = readFile(MAN_PAGE);
  ASSERT_FALSE(page.empty());
  for (std::size_t i = 0; i < page.size(); ++i) {
    ASSERT_LT(static_cast<unsigned char>(page[i]), 0x80)
        << "byte " << i << "; write such a letter as a groff escape";
  }
}

TEST_F(ManPage, NamesEveryMessage) {
  const std::string header = readFile(MESSAGES_HEADER);
  const auto found = messages(header);
  ASSERT_TRUE(found.count("kUsage")) << "messages.h was not parsed";
  const std::string page = collapse(text());
  for (const auto& [name, message] : found) {
    EXPECT_NE(std::string::npos, page.find(collapse(message)))
        << name << " is missing from the manual page: " << message;
  }
  // The version line is made in the run from the project's version.
  EXPECT_NE(std::string::npos, page.find("fdkeeper " FDKEEPER_VERSION));
}

// --help is built from the table of options, so it is read from the tool.
TEST_F(ManPage, QuotesTheHelp) {
  const Outcome help = testing_support::runProgram(FDKEEPER_BINARY, {"--help"});
  ASSERT_EQ(0, help.status);
  EXPECT_NE(std::string::npos, collapse(text()).find(collapse(help.out)))
      << "the manual page does not quote --help:\n"
      << help.out;
}

TEST_F(ManPage, ListsEveryExitStatus) {
  const std::string header = readFile(MESSAGES_HEADER);
  const auto found = statuses(header);
  ASSERT_TRUE(found.count("kExitOk")) << "messages.h was not parsed";
  const std::string page = text();
  const std::size_t start = page.find("\nEXIT STATUS\n");
  ASSERT_NE(std::string::npos, start) << page;
  const std::size_t end = page.find("\nEXAMPLES\n", start);
  const std::string section = page.substr(start, end - start);
  for (const auto& [name, status] : found) {
    // Each status is the tag of a paragraph of its own.
    EXPECT_TRUE(std::regex_search(section, std::regex("\n +" + status + " ")))
        << name << " = " << status << " is missing from EXIT STATUS:\n"
        << section;
  }
}

TEST_F(ManPage, CarriesTheProjectVersion) {
  const std::string page = readFile(MAN_PAGE);
  const std::size_t title = page.find("\n.TH ");
  ASSERT_NE(std::string::npos, title);
  const std::string line =
      page.substr(title + 1, page.find('\n', title + 1) - title - 1);
  EXPECT_NE(std::string::npos, line.find("\"fdkeeper " FDKEEPER_VERSION "\""))
      << line << ": update the .TH line when the version changes";
}

}  // namespace
}  // namespace fdkeeper
