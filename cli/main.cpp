// fir: packs a folder into a container file, unpacks one into a folder, and
// lists what a container holds. Pack and unpack do exactly what the window's
// start button does, so both write the same bytes.

#include "cli/progress.h"
#include "cli/text_format.h"
#include "container/engine.h"
#include "container/listing.h"
#include "container/start_action.h"
#include "host/console.h"
#include "host/io_error.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#ifndef DROMLET_VERSION
#define DROMLET_VERSION "unknown"
#endif

namespace dromlet::cli {
namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitStopped = 1;  // the engine's own failure message
constexpr int kExitError = 2;    // an input/output error or a usage error

constexpr const char* kUsage =
    "Usage: fir [-v] pack FOLDER CONTAINER\n"
    "       fir [-v] unpack CONTAINER FOLDER\n"
    "       fir list [--json] CONTAINER\n"
    "\n"
    "  pack      write the files of FOLDER into CONTAINER (FOLDER must hold no\n"
    "            subfolders: the pack stops on one with \"File access denied\")\n"
    "  unpack    recreate the files held in CONTAINER inside FOLDER\n"
    "  list      show each record of CONTAINER: size, kind, ident, file name\n"
    "\n"
    "  -v, --verbose  name each file as it is packed or unpacked\n"
    "      --json     print the records as a JSON array\n"
    "  -h, --help     show this help\n"
    "      --version  show the version\n"
    "\n"
    "Exit status: 0 done, 1 stopped with a message of its own (damaged container,\n"
    "short read or write, file too large), 2 input/output or usage error.\n";

struct UsageError {
    std::string text;
};

struct Options {
    bool verbose = false;
    bool json = false;
    std::vector<std::string> words;
};

void printError(const std::string& text)
{
    std::fprintf(stderr, "fir: %s\n", host::withFullStop(text).c_str());
}

Options parse(int argc, char** argv)
{
    Options options;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            options.words.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "-v" || arg == "--verbose") {
            options.verbose = true;
        } else if (arg == "--json") {
            options.json = true;
        } else {
            throw UsageError{"unknown option " + arg};
        }
    }
    return options;
}

// Prints the engine's messages and the verbose and progress lines.
class Reporter {
public:
    explicit Reporter(bool verbose) : verbose_(verbose), progress_(stderrIsTerminal()) {}

    Feedback feedback()
    {
        Feedback feedback;
        feedback.message = [this](const std::string& text) { message(text); };
        feedback.member = [this](const std::string& name, std::uint64_t size) {
            progress_.member(name);
            if (verbose_) {
                progress_.clear();
                std::printf("%s (%llu bytes)\n", escapeControls(name).c_str(), static_cast<unsigned long long>(size));
                std::fflush(stdout);
            }
        };
        feedback.progress = [this](std::uint64_t bytes) { progress_.bytes(bytes); };
        return feedback;
    }

    // Successes go to standard output, failures to standard error. The
    // caller tells which by the outcome, so the text is kept until then.
    void finish(Outcome outcome)
    {
        progress_.clear();
        if (last_.empty()) return;
        if (outcome == Outcome::Done)
            std::printf("%s\n", last_.c_str());
        else
            printError(last_);
    }

private:
    void message(const std::string& text) { last_ = text; }

    bool verbose_;
    Progress progress_;
    std::string last_;
};

int exitStatus(Outcome outcome)
{
    return outcome == Outcome::Done ? kExitSuccess : kExitStopped;
}

void requireWords(const Options& options, std::size_t count)
{
    if (options.words.size() != count + 1) throw UsageError{"wrong number of arguments"};
    for (std::size_t i = 1; i <= count; ++i)
        if (isBlank(options.words[i])) throw UsageError{"a blank argument"};
}

int pack(const Options& options)
{
    requireWords(options, 2);
    Reporter reporter(options.verbose);
    VectorFileList list;
    // The arguments are not blank, so the pack runs.
    const Outcome outcome = *packFolder(options.words[2], options.words[1], list, reporter.feedback());
    reporter.finish(outcome);
    return exitStatus(outcome);
}

int unpack(const Options& options)
{
    requireWords(options, 2);
    Reporter reporter(options.verbose);
    const Outcome outcome = *unpackFolder(options.words[1], options.words[2], reporter.feedback());
    reporter.finish(outcome);
    return exitStatus(outcome);
}

int list(const Options& options)
{
    requireWords(options, 1);
    Reporter reporter(false);
    bool first = true;
    if (options.json) std::printf("[");
    const Outcome outcome = listRecords(
        options.words[1],
        [&](const RecordInfo& record) {
            if (options.json) {
                std::printf("%s\n  {\"offset\": %llu, \"size\": %d, \"kind\": %s, \"ident\": %s, \"fileName\": %s}",
                            first ? "" : ",", static_cast<unsigned long long>(record.offset), record.size,
                            jsonString(record.kind).c_str(), jsonString(record.ident).c_str(),
                            jsonString(record.fileName).c_str());
            } else {
                std::printf("%10d  %-10s  %-32s  %s\n", record.size, escapeControls(record.kind).c_str(),
                            escapeControls(record.ident).c_str(), escapeControls(record.fileName).c_str());
            }
            first = false;
        },
        reporter.feedback());
    if (options.json) std::printf("%s]\n", first ? "" : "\n");
    std::fflush(stdout);
    reporter.finish(outcome);
    return exitStatus(outcome);
}

int run(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") break;
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return kExitSuccess;
        }
        if (arg == "--version") {
            std::printf("fir (Dromlet) %s\n", DROMLET_VERSION);
            return kExitSuccess;
        }
    }
    const Options options = parse(argc, argv);
    if (options.words.empty()) throw UsageError{"no command given"};
    const std::string& command = options.words[0];
    if (options.json && command != "list") throw UsageError{"--json goes with list only"};
    if (command == "pack") return pack(options);
    if (command == "unpack") return unpack(options);
    if (command == "list") return list(options);
    throw UsageError{"unknown command " + command};
}

} // namespace
} // namespace dromlet::cli

int main(int argc, char** argv)
{
    using namespace dromlet;
    [[maybe_unused]] const host::Utf8Console console{};
    try {
        return cli::run(argc, argv);
    } catch (const cli::UsageError& error) {
        std::fprintf(stderr, "fir: %s\nTry 'fir --help' for more information.\n", error.text.c_str());
        return cli::kExitError;
    } catch (const std::exception& error) {
        std::fflush(stdout);
        cli::printError(error.what());
        return cli::kExitError;
    }
}
