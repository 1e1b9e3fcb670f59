// fir_docs: writes what an installation of fir carries besides the program
// from fir's own table of commands and options, so that neither can drift
// from what fir takes:
//
//   fir_docs bash-completion OUTPUT
//   fir_docs manual-page TEMPLATE OUTPUT
//
// The manual page is TEMPLATE with its line "@SYNOPSIS@" replaced by the
// synopsis and each "@VERSION@" by the version.

#include "cli/options.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#ifndef DROMLET_VERSION
#define DROMLET_VERSION "unknown"
#endif

namespace {

bool writeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    if (!out) std::cerr << "fir_docs: cannot write " << path << "\n";
    return static_cast<bool>(out);
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "bash-completion" && argc == 3) return writeFile(argv[2], dromlet::cli::bashCompletion()) ? 0 : 1;
    if (what == "manual-page" && argc == 4) {
        std::ifstream in(argv[2], std::ios::binary);
        const std::string page{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (!in || page.find("\n@SYNOPSIS@\n") == std::string::npos) {
            std::cerr << "fir_docs: " << argv[2] << " cannot be read or has no line @SYNOPSIS@\n";
            return 1;
        }
        const std::string synopsis = replaced(page, "\n@SYNOPSIS@\n", "\n" + dromlet::cli::manualPageSynopsis());
        return writeFile(argv[3], replaced(synopsis, "@VERSION@", DROMLET_VERSION)) ? 0 : 1;
    }
    std::cerr << "usage: fir_docs bash-completion OUTPUT | manual-page TEMPLATE OUTPUT\n";
    return 2;
}
