#pragma once
// Runs a shell command of the outside checkers (pdfinfo, pdftotext, qpdf,
// pdftoppm) and gives its output, standard error included, and exit code.
#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <utility>

inline std::pair<std::string, int> RunCommand(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return {out, -1};
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        out.append(buffer.data(), n);
    int status = ::pclose(pipe);
    return {out, WEXITSTATUS(status)};
}
