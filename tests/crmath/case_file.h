// Reads the argument lists of tests/crmath/cases/*.txt: "= name" starts a
// list, then floats (anything strtof reads: decimal, hex, inf, nan) separated
// by blanks; '#' starts a comment to the end of the line.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// Parses the whole file in the constructor into named lists of floats, which the const accessors
// then serve from memory. Input it rejects throws std::runtime_error, so a half-read object is
// never left behind. Values keep their file order within a list, and pairs() takes what values()
// returns two at a time.
class CaseFile {
public:
    explicit CaseFile(const std::string& path) : path_(path) {
        std::ifstream in(path);
        if (!in) throw std::runtime_error("crmath cases: cannot open " + path);
        std::string line;
        std::vector<float>* list = nullptr;
        for (int number = 1; std::getline(in, line); ++number) {
            // Without a '#', find returns npos and substr keeps the whole line.
            const std::string text = line.substr(0, line.find('#'));
            std::istringstream words(text);
            std::string word;
            if (!(words >> word)) continue;
            if (word == "=") {
                std::string name;
                if (!(words >> name) || lists_.count(name) != 0) fail(number, "a list needs one new name");
                // std::map never moves its elements, so this pointer outlives later insertions.
                // The list exists from here on, even if no value follows.
                list = &lists_[name];
                continue;
            }
            if (list == nullptr) fail(number, "a value before the first \"= name\"");
            do {
                char* end = nullptr;
                errno = 0;
                const float value = std::strtof(word.c_str(), &end);
                // Both tests are needed: "abc" converts nothing, while "1.5x" converts but stops
                // at the x.
                if (end == word.c_str() || *end != '\0') fail(number, "\"" + word + "\" is not a float");
                list->push_back(value);
            } while (words >> word);
        }
    }

    bool has(const std::string& name) const { return lists_.count(name) != 0; }
    // The reference is valid only as long as this CaseFile lives.
    const std::vector<float>& values(const std::string& name) const {
        const auto found = lists_.find(name);
        if (found == lists_.end()) throw std::runtime_error("crmath cases: " + path_ + " has no list " + name);
        return found->second;
    }
    std::vector<std::pair<float, float>> pairs(const std::string& name) const {
        const std::vector<float>& v = values(name);
        if (v.size() % 2 != 0) throw std::runtime_error("crmath cases: list " + name + " of " + path_ + " is not pairs");
        std::vector<std::pair<float, float>> p;
        // Line breaks don't matter: 3 4 5 6 gives (3, 4) and (5, 6) however it is split.
        for (std::size_t i = 0; i < v.size(); i += 2) p.emplace_back(v[i], v[i + 1]);
        return p;
    }

private:
    [[noreturn]] void fail(int line, const std::string& what) const {
        throw std::runtime_error("crmath cases: " + path_ + " line " + std::to_string(line) + ": " + what);
    }
    std::string path_;
    std::map<std::string, std::vector<float>> lists_;
};
