/*
 * Splits ORVEX_EMULATOR at whitespace and puts its words, if there are any, before the program and
 * its arguments.
 */
#include <sstream>

#include "TestSupport.h"

namespace testsupport {

std::vector<std::string> ProgramCommand(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> words;
    std::istringstream emulator(ORVEX_EMULATOR);
    for (std::string word; emulator >> word;) words.push_back(word);
    words.push_back(program);
    words.insert(words.end(), args.begin(), args.end());
    return words;
}

std::string ShellCommand(const std::string& program) {
    std::string line;
    // The separator precedes each word but the first: emu and prog give "emu prog".
    for (const std::string& word : ProgramCommand(program)) line += (line.empty() ? "" : " ") + word;
    return line;
}

}  // namespace testsupport
