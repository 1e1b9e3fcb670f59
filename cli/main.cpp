// fir: packs a folder into a container file, unpacks one into a folder, and
// lists what a container holds. Pack and unpack do exactly what the window's
// start button does, so both write the same bytes.

#include "cli/output.h"
#include "cli/progress.h"
#include "cli/text_format.h"
#include "container/engine.h"
#include "container/listing.h"
#include "container/start_action.h"
#include "host/console.h"
#include "host/file_system.h"
#include "host/io_error.h"
#include "host/path_syntax.h"

#include <cstdio>
#include <exception>
#include <string>
#include <system_error>
#include <vector>

#ifndef DROMLET_VERSION
#define DROMLET_VERSION "unknown"
#endif

namespace dromlet::cli {
namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitStopped = 1;  // the engine's own failure message
constexpr int kExitError = 2;    // an input/output error or a usage error
// The statuses a shell reports for a program ended by SIGINT, SIGPIPE and
// SIGTERM (128 + the signal's number); fir ends tidily instead, but says the
// same to the script that ran it.
constexpr int kExitInterrupted = 130;
constexpr int kExitClosedPipe = 141;
constexpr int kExitTerminated = 143;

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
    "short read or write, file too large), 2 input/output or usage error (also\n"
    "when the output cannot be written), 130 stopped by Ctrl-C, 143 terminated.\n";

struct UsageError {
    Text text;
};

// Ctrl-C or a request to terminate, noticed outside the engine.
struct Interrupted {};

struct Options {
    bool verbose = false;
    bool json = false;
    std::vector<std::string> words;
};

// "fir: PATH: Text." with the path, when the failure concerns one, as the
// user would write it. Every part is escaped: names come from the file system
// or a container.
void printError(const std::string& path, const std::string& text)
{
    Text line = "fir: ";
    if (!path.empty()) line += name(escapeControls(displayPath(path))) + ": ";
    put(stderr, line + engineMessage(escapeControls(host::withFullStop(text))) + "\n", true);
}

// For the last words, when a failure is already being reported: standard
// error failing as well changes nothing about the exit status.
template <typename Report>
void reportIfPossible(Report report)
{
    try {
        report();
    } catch (const OutputFailed&) {
    }
}

bool interruptRequested()
{
    return host::interruption() != host::Interrupt::None;
}

int interruptedStatus()
{
    return host::interruption() == host::Interrupt::Terminate ? kExitTerminated : kExitInterrupted;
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
            throw UsageError{"unknown option " + name(escapeControls(arg))};
        }
    }
    return options;
}

// Prints the engine's messages and the verbose and progress lines, and hands
// the engine Ctrl-C. The engine's failure messages name `container`, the
// file they are about.
class Reporter {
public:
    Reporter(bool verbose, std::string container)
        : verbose_(verbose), container_(std::move(container)), progress_(host::stderrIsTerminal())
    {
    }

    Feedback feedback()
    {
        Feedback feedback;
        feedback.message = [this](const std::string& text) { last_ = text; };
        feedback.stopRequested = interruptRequested;
        feedback.member = [this](const std::string& name, std::uint64_t size) {
            if (!verbose_) return;
            progress_.clear();
            put(stdout, Text::name(escapeControls(name)) + " (" + byteCount(size) + ")\n", true);
        };
        feedback.total = [this](std::uint64_t bytes) { progress_.total(bytes); };
        feedback.progress = [this](std::uint64_t bytes) { progress_.bytes(bytes); };
        return feedback;
    }

    // Successes go to standard output, failures to standard error. The
    // caller tells which by the outcome, so the text is kept until then. A
    // stop asked for by the user needs no words.
    int finish(Outcome outcome)
    {
        progress_.clear();
        switch (outcome) {
        case Outcome::Done:
            if (!last_.empty()) put(stdout, engineMessage(escapeControls(last_)) + "\n", true);
            return kExitSuccess;
        case Outcome::Stopped:
            if (!last_.empty()) printError(container_, last_);
            return kExitStopped;
        case Outcome::Interrupted: break;
        }
        return interruptedStatus();
    }

private:
    bool verbose_;
    std::string container_;
    Progress progress_;
    std::string last_;
};

void requireWords(const Options& options, std::size_t count)
{
    if (options.words.size() != count + 1) throw UsageError{"wrong number of arguments"};
    for (std::size_t i = 1; i <= count; ++i)
        if (isBlank(options.words[i])) throw UsageError{"a blank argument"};
}

int pack(const Options& options)
{
    requireWords(options, 2);
    Reporter reporter(options.verbose, options.words[2]);
    VectorFileList list;
    // The arguments are not blank, so the pack runs.
    return reporter.finish(*packFolder(options.words[2], options.words[1], list, reporter.feedback()));
}

int unpack(const Options& options)
{
    requireWords(options, 2);
    Reporter reporter(options.verbose, options.words[1]);
    return reporter.finish(*unpackFolder(options.words[1], options.words[2], reporter.feedback()));
}

std::string jsonRecord(const RecordInfo& record)
{
    return "{\"offset\": " + std::to_string(record.offset) + ", \"size\": " + std::to_string(record.size) + ", " +
           jsonMember("kind", record.kind) + ", " + jsonMember("ident", record.ident) + ", " +
           jsonMember("fileName", record.fileName) + "}";
}

Text textRecord(const RecordInfo& record)
{
    char size[16];
    std::snprintf(size, sizeof size, "%10d", record.size);
    // Padded by bytes, as the fields are stored.
    const auto padded = [](std::string field, std::size_t width) {
        if (field.size() < width) field.append(width - field.size(), ' ');
        return field;
    };
    return Text(size) + "  " + name(padded(escapeControls(record.kind), 10)) + "  " +
           name(padded(escapeControls(record.ident), 32)) + "  " + name(escapeControls(record.fileName)) + "\n";
}

int list(const Options& options)
{
    requireWords(options, 1);
    Reporter reporter(false, options.words[1]);
    bool first = true;
    if (options.json) put(stdout, "[");
    const Outcome outcome = listRecords(
        options.words[1],
        [&](const RecordInfo& record) {
            if (interruptRequested()) throw Interrupted{};
            put(stdout, options.json ? Text((first ? "\n  " : ",\n  ") + jsonRecord(record)) : textRecord(record));
            first = false;
        },
        reporter.feedback());
    if (options.json) put(stdout, first ? "]\n" : "\n]\n");
    flush(stdout);
    return reporter.finish(outcome);
}

int run(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") break;
        if (arg == "-h" || arg == "--help") {
            put(stdout, kUsage, true);
            return kExitSuccess;
        }
        if (arg == "--version") {
            put(stdout, std::string("fir (Dromlet) ") + DROMLET_VERSION + "\n", true);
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
    throw UsageError{"unknown command " + name(escapeControls(command))};
}

// Output that could not be written: a reader that went away ends the run
// quietly, as it would end other tools; anything else is reported on the
// other stream when that one still works.
int outputFailed(const OutputFailed& failure)
{
    if (failure.closedPipe()) return kExitClosedPipe;
    if (failure.stream != stderr) {
        const std::string reason =
            failure.error != 0 ? std::generic_category().message(failure.error) : "write error";
        reportIfPossible([&] { printError(failure.streamName(), reason); });
    }
    return kExitError;
}

} // namespace
} // namespace dromlet::cli

int main(int argc, char** argv)
{
    using namespace dromlet;
    // The arguments are the host's own paths: on POSIX a "\" in them is part
    // of a name.
    host::usePathSyntax(host::PathSyntax::Host);
    host::failWritesToClosedPipes();
    // First: the catcher below takes a first Ctrl-C or SIGTERM, and the work
    // unwinds, dropping its temporary files; a second one reaches this
    // cleanup, which removes them before the process ends.
    host::installInterruptCleanup();
    [[maybe_unused]] const host::InterruptCatcher interrupts{};
    try {
        return cli::run(argc, argv);
    } catch (const cli::UsageError& error) {
        cli::reportIfPossible([&] {
            cli::put(stderr, "fir: " + error.text + "\nTry 'fir --help' for more information.\n", true);
        });
        return cli::kExitError;
    } catch (const cli::OutputFailed& failure) {
        return cli::outputFailed(failure);
    } catch (const cli::Interrupted&) {
        return cli::interruptedStatus();
    } catch (const host::IoError& error) {
        cli::reportIfPossible([] { cli::flush(stdout); });
        cli::reportIfPossible([&] { cli::printError(error.path(), error.what()); });
        return cli::kExitError;
    } catch (const std::exception& error) {
        cli::reportIfPossible([] { cli::flush(stdout); });
        cli::reportIfPossible([&] { cli::printError("", error.what()); });
        return cli::kExitError;
    }
}
