// fir: packs a folder into a container file, unpacks one into a folder,
// lists what a container holds and checks it. Pack and unpack do exactly what the window's
// start button does, so both write the same bytes.

#include "cli/argument_checks.h"
#include "cli/list_table.h"
#include "cli/options.h"
#include "cli/output.h"
#include "cli/progress.h"
#include "cli/text_format.h"
#include "cli/verify_report.h"
#include "container/file_list.h"
#include "container/listing.h"
#include "container/start_action.h"
#include "container/unpack.h"
#include "container/verify.h"
#include "host/console.h"
#include "host/file_system.h"
#include "host/interrupts.h"
#include "host/io_error.h"
#include "host/name_codec.h"
#include "host/path_safety.h"
#include "host/program_arguments.h"
#include "text/text.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <optional>
#include <set>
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


// "fir: PATH: Text." with the path, when the failure concerns one, as the
// user would write it. Every part is escaped: names come from the file system
// or a container.
void printError(const std::string& path, const std::string& text)
{
    Text line = "fir: ";
    if (!path.empty()) line += name(escapeControls(displayPath(path))) + ": ";
    put(stderr, line + engineMessage(escapeControls(host::withFullStop(text))) + "\n", true);
}

// Tells the first fault of the arguments, if any: true when there was one,
// and the work is not to start.
bool refused(std::initializer_list<std::optional<ArgumentFault>> faults, int& status)
{
    for (const std::optional<ArgumentFault>& fault : faults) {
        if (!fault) continue;
        printError(fault->path, fault->text);
        status = fault->status;
        return true;
    }
    return false;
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

// Prints the verbose and progress lines, hands the engine Ctrl-C, and tells
// how the work ended. The engine's failure messages name `container`, the
// file they are about.
class Reporter {
public:
    Reporter(bool verbose, std::string container)
        : verbose_(verbose), container_(std::move(container)), progress_(host::stderrIsTerminal())
    {
    }

    // What the engine reads between pieces: Ctrl-C, or output that could not
    // be written.
    StopRequest stopRequested()
    {
        return [this] { return interruptRequested() || outputFailure_ != nullptr; };
    }

    // Runs a callback's writing. Output that cannot be written is not thrown
    // through the engine: the work stops at its next look at the stop flag,
    // and afterOutput() reports it.
    template <typename Write>
    void output(Write write)
    {
        if (outputFailure_) return;
        try {
            write();
        } catch (const OutputFailed&) {
            outputFailure_ = std::current_exception();
        }
    }

    // Once the engine has returned: the output that failed during the work,
    // thrown on to be reported as ever.
    void afterOutput() const
    {
        if (outputFailure_) std::rethrow_exception(outputFailure_);
    }

    Feedback feedback()
    {
        Feedback feedback;
        feedback.stopRequested = stopRequested();
        feedback.member = [this](const std::string& name, std::uint64_t size) {
            if (!verbose_) return;
            output([&] {
                progress_.clear();
                put(stdout, Text::name(escapeControls(name)) + " (" + byteCount(size) + ")\n", true);
            });
        };
        feedback.emptyFolder = [this](const std::string& folder) {
            if (!verbose_) return;
            output([&] {
                progress_.clear();
                put(stdout, fill(text::tr("%1 (empty folder, left out)"), {Text::name(escapeControls(folder))}) + "\n",
                    true);
            });
        };
        feedback.total = [this](std::uint64_t bytes) { progress_.total(bytes); };
        feedback.progress = [this](std::uint64_t bytes) { output([&] { progress_.bytes(bytes); }); };
        return feedback;
    }

    // A line of the result on standard output, the progress line out of its way.
    void print(const Text& text)
    {
        progress_.clear();
        put(stdout, text);
    }

    void clearProgress() { progress_.clear(); }

    // Successes go to standard output, failures to standard error: the
    // engine's own failure naming the container, an input/output error the
    // file it concerns. A stop asked for by the user needs no words.
    int finish(const Result& result)
    {
        afterOutput();
        // A pack's problems are about the tree, each naming its path: one
        // line each, then how many.
        if (!result.problems.empty()) {
            progress_.clear();
            for (const PackProblem& problem : result.problems) put(stderr, "fir: " + problemLine(problem) + "\n");
            put(stderr, "fir: " + Text(problemCountText(result.problems.size())) + "\n", true);
            return kExitStopped;
        }
        if (result.isIoError()) {
            reportIfPossible([&] { progress_.clear(); });
            reportIfPossible([] { flush(stdout); });
            reportIfPossible([&] { printError(result.path, resultText(result)); });
            // Found before anything was written: every one of them.
            for (const Result& other : result.others)
                reportIfPossible([&] { printError(other.path, resultText(other)); });
            if (!result.others.empty()) {
                reportIfPossible([&] {
                    put(stderr,
                        "fir: " +
                            fill(text::tr("nothing unpacked: %1 files cannot be written"),
                                 {Text(std::to_string(result.others.size() + 1))}) +
                            "\n",
                        true);
                });
            }
            return kExitError;
        }
        progress_.clear();
        switch (result.outcome) {
        case Outcome::Done:
            if (!result.message.empty()) put(stdout, engineMessage(escapeControls(resultText(result))) + "\n", true);
            return kExitSuccess;
        case Outcome::Failed:
            // A write cut short by a full disk is an input/output error of
            // the file being written; any other finding names the file it is
            // about, the container where no other.
            if (result.cause != 0) {
                printError(result.path, host::ioErrorText(result.cause));
                return kExitError;
            }
            if (result.namesItsSubject) {
                // Its words end in the name they are about: no subject before
                // them, no full stop after the name.
                put(stderr, "fir: " + engineMessage(escapeControls(resultText(result))) + "\n", true);
                return kExitStopped;
            }
            printError(result.path.empty() ? container_ : result.path, resultText(result));
            return kExitStopped;
        case Outcome::Interrupted: return interruptedStatus();
        case Outcome::Blank: break;  // fir refuses blank arguments before any work
        }
        return kExitError;
    }

private:
    bool verbose_;
    std::string container_;
    Progress progress_;
    std::exception_ptr outputFailure_;
};

int pack(const Options& options)
{
    int status = kExitSuccess;
    if (refused({missingFolder(options.words[1]), folderAsContainer(options.words[2]),
                 missingFolderOfNewFile(options.words[2])},
                status))
        return status;
    Reporter reporter(options.verbose, options.words[2]);
    VectorFileList list;
    PackSize size;
    // The arguments are not blank, so the pack runs.
    const Result result =
        packFolder(options.words[2], options.words[1], list, reporter.feedback(), options.dryRun ? &size : nullptr);
    if (options.dryRun && result.outcome == Outcome::Done) {
        reporter.afterOutput();
        const std::string files = std::to_string(size.files);
        put(stdout,
            fill(size.files == 1 ? text::tr("%1 file, %2, as %3") : text::tr("%1 files, %2, as %3"),
                 {Text(files), Text(byteCount(size.bytes)), name(escapeControls(displayPath(options.words[2])))}) +
                "\n",
            true);
        return kExitSuccess;
    }
    return reporter.finish(result);
}

// A member path as NAME gives it or a container stores it, with "/" taken as
// the "\" between its steps, in the form this host compares names in.
std::string memberKey(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    return host::hostLandingKey(path);
}

// With NAMEs, a member is chosen by its stored FileName, or by that name as
// fir shows it, control bytes escaped; either compared as this host compares
// names (on Windows "Caf\xC9.TXT" chooses "caf\xE9.txt", in code page 1252),
// "/" and "\" alike between the steps of a path (sub/c.ini chooses sub\c.ini).
int unpack(const Options& options)
{
    int status = kExitSuccess;
    if (refused({containerFault(options.words[1]), fileAsFolder(options.words[2])}, status)) return status;
    const std::vector<std::string> names(options.words.begin() + 3, options.words.end());
    std::set<std::string> wanted;
    for (const std::string& name : names) wanted.insert(memberKey(name));
    std::set<std::string> found;
    MemberChoice chosen;
    if (!names.empty()) {
        chosen = [&](const std::string& fileName) {
            for (const std::string& shown : {fileName, escapeControls(fileName)}) {
                const std::string key = memberKey(shown);
                if (wanted.count(key) != 0) {
                    found.insert(key);
                    return true;
                }
            }
            return false;
        };
    }
    Reporter reporter(options.verbose, options.words[1]);
    Feedback feedback = reporter.feedback();
    const ExistingFiles existing = options.keepOldFiles     ? ExistingFiles::KeepOld
                                   : options.skipOldFiles   ? ExistingFiles::SkipOld
                                   : options.keepNewerFiles ? ExistingFiles::KeepNewer
                                                            : ExistingFiles::Replace;
    // Each file kept is named: as an error with --keep-old-files, beside the
    // members with -v for --skip-old-files, as a notice for
    // --keep-newer-files.
    bool keptAsError = false;
    feedback.kept = [&](const std::string&, const std::string& path) {
        const Text shown = name(escapeControls(displayPath(path)));
        reporter.output([&] {
            switch (existing) {
            case ExistingFiles::KeepOld:
                keptAsError = true;
                reporter.clearProgress();
                put(stderr, "fir: " + shown + ": " + text::tr("exists, not replaced") + "\n", true);
                break;
            case ExistingFiles::SkipOld:
                if (!options.verbose) break;
                reporter.clearProgress();
                put(stdout, fill(text::tr("%1 (exists, left as it is)"), {shown}) + "\n", true);
                break;
            case ExistingFiles::KeepNewer:
                reporter.clearProgress();
                put(stderr, "fir: " + shown + ": " + text::tr("changed after the container was made, kept") + "\n",
                    true);
                break;
            case ExistingFiles::Replace: break;
            }
        });
    };
    std::vector<std::string> writtenTwice;
    feedback.writtenTwice = [&](const std::string& name) { writtenTwice.push_back(name); };
    const Result result = unpackFolder(options.words[1], options.words[2], feedback, chosen, existing);
    reporter.afterOutput();
    // The files are written by now, however the unpack ended.
    const auto tellWrittenTwice = [&] {
        reporter.clearProgress();
        for (const std::string& name : writtenTwice)
            put(stderr,
                "fir: " + fill(text::tr("written twice, the later kept: %1"), {Text::name(escapeControls(name))}) + "\n",
                true);
    };
    if (result.outcome != Outcome::Done) {
        const int status = reporter.finish(result);
        // An input/output error is the last word.
        if (!result.isIoError()) tellWrittenTwice();
        return status;
    }
    // Only a container read to its end tells that a name is not in it. A
    // member written twice or a name missing means the unpack did not do
    // what was asked: no success line, just what went wrong.
    tellWrittenTwice();
    bool missing = false;
    std::set<std::string> told;
    for (const std::string& name : names) {
        if (found.count(memberKey(name)) != 0 || !told.insert(name).second) continue;
        reporter.clearProgress();
        put(stderr, "fir: " + fill(text::tr("not in container: %1"), {Text::name(escapeControls(name))}) + "\n", true);
        missing = true;
    }
    // A file kept under --keep-old-files is an error, as tar counts it.
    if (keptAsError) return kExitError;
    return missing || !writtenTwice.empty() ? kExitStopped : reporter.finish(result);
}

std::string jsonRecord(const RecordInfo& record)
{
    return "{\"offset\": " + std::to_string(record.offset) + ", \"size\": " + std::to_string(record.size) + ", " +
           jsonMember("kind", record.kindRead()) + ", " + jsonStoredName("ident", record.identRead()) + ", " +
           jsonStoredName("fileName", record.fileName) + "}";
}

// However the work ended, short of output that could not be written, `close`
// writes what closes the output, so that what was printed stays whole (JSON
// parses); after a stop or an input/output error, a failure to write it
// changes nothing about how that is reported.
template <typename Close>
void closeAfter(const Result& result, Close close)
{
    if (result.outcome == Outcome::Interrupted || result.isIoError())
        reportIfPossible(close);
    else
        close();
}

// Each line is written as its record is read; on a terminal the columns take
// their widths from the first rows (ListTable).
int list(const Options& options)
{
    int status = kExitSuccess;
    if (refused({containerFault(options.words[1])}, status)) {
        // What a script reads still parses.
        if (options.json) put(stdout, "[]\n", true);
        return status;
    }
    Reporter reporter(false, options.words[1]);
    const bool table = !options.json && host::stdoutIsTerminal();
    // A terminal's stream writes each line by itself: the rows go out in
    // blocks instead, and at least every tenth of a second while they come.
    if (table) std::setvbuf(stdout, nullptr, _IOFBF, 64 * 1024);
    auto lastFlush = std::chrono::steady_clock::now();
    ListTable rows;
    bool first = true;
    if (options.json) put(stdout, "[");
    // The JSON array is closed, and the table's rows held for their widths
    // are written, however the listing ends.
    const auto close = [&] {
        if (options.json) put(stdout, first ? "]\n" : "\n]\n");
        if (table) put(stdout, rows.finish());
        flush(stdout);
    };
    const Result result = listRecords(
        options.words[1],
        [&](const RecordInfo& record) {
            reporter.output([&] {
                if (table) {
                    put(stdout, rows.add(record));
                    const auto now = std::chrono::steady_clock::now();
                    if (now - lastFlush >= std::chrono::milliseconds(100)) {
                        flush(stdout);
                        lastFlush = now;
                    }
                } else
                    put(stdout, options.json ? Text((first ? "\n  " : ",\n  ") + jsonRecord(record)) : listLine(record));
                first = false;
            });
        },
        reporter.stopRequested());
    reporter.afterOutput();
    // What could be read of a damaged container is shown as well.
    closeAfter(result, close);
    return reporter.finish(result);
}

// Findings as they are found, then the summary: lines, or one JSON object
// whose "findings" array is written as it grows.
int verify(const Options& options)
{
    const std::string& container = options.words[1];
    const std::string folder = options.words.size() == 3 ? options.words[2] : std::string();
    int status = kExitSuccess;
    if (refused({containerFault(container), folder.empty() ? std::nullopt : missingFolder(folder)}, status)) {
        if (options.json) put(stdout, "{\"findings\": []}\n", true);
        return status;
    }
    Reporter reporter(false, container);
    std::uint64_t count = 0;
    if (options.json) put(stdout, "{\"findings\": [");
    const VerifyFindings findings = [&](const VerifyFinding& finding) {
        reporter.output([&] {
            if (options.json)
                reporter.print((count == 0 ? "\n  " : ",\n  ") + findingJson(finding));
            else
                reporter.print(findingText(finding));
            ++count;
        });
    };
    // A stop or a failure closes the JSON object without a summary: there is
    // no answer to give.
    const auto close = [&] {
        if (options.json) put(stdout, std::string(count == 0 ? "" : "\n") + "]}\n");
        flush(stdout);
    };
    const VerifySummary summary = folder.empty()
                                      ? verifyContainer(container, reporter.feedback(), findings)
                                      : verifyAgainstFolder(container, folder, reporter.feedback(), findings);
    reporter.afterOutput();
    // A failure has no answer to give: an input/output error, or what stops
    // the scan of FOLDER with a message of the engine's own (a link looping
    // back up the tree), which the pack would stop on too.
    if (summary.result.outcome == Outcome::Failed) {
        reportIfPossible([&] {
            close();
            reporter.clearProgress();
        });
        return reporter.finish(summary.result);
    }
    reporter.clearProgress();
    if (summary.result.outcome == Outcome::Interrupted) {
        close();
        return interruptedStatus();
    }
    if (options.json)
        put(stdout, std::string(count == 0 ? "" : "\n") + "],\n \"summary\": " +
                        summaryJson(summary, count, !folder.empty()) + "}\n");
    else
        put(stdout, summaryText(summary, count, folder));
    flush(stdout);
    const bool good = folder.empty() ? summary.wouldUnpack : summary.sameAsPack;
    return good ? kExitSuccess : kExitStopped;
}

int run(int argc, char** argv)
{
    switch (requestOf(argc, argv)) {
    case Request::Help: put(stdout, helpText(), true); return kExitSuccess;
    case Request::Version: put(stdout, std::string("fir (Dromlet) ") + DROMLET_VERSION + "\n", true); return kExitSuccess;
    case Request::Command: break;
    }
    const Options options = parseCommandLine(argc, argv);
    if (options.noSync) host::setDurableWrites(false);
    if (!host::chooseNameCodePage(options.codePage))
        throw UsageError{fill(text::tr("code page %1 cannot be used here"), {Text(std::to_string(options.codePage))})};
    switch (options.command) {
    case Command::Pack: return pack(options);
    case Command::Unpack: return unpack(options);
    case Command::List: return list(options);
    case Command::Verify: return verify(options);
    }
    return kExitError;
}

// Output that could not be written: a reader that went away ends the run
// quietly, as it would end other tools; anything else is reported on the
// other stream when that one still works.
int outputFailed(const OutputFailed& failure)
{
    if (failure.closedPipe()) return kExitClosedPipe;
    if (failure.stream != stderr) {
        const std::string reason =
            failure.error != 0 ? std::generic_category().message(failure.error) : text::tr("write error");
        reportIfPossible([&] { printError(failure.streamName(), reason); });
    }
    return kExitError;
}

} // namespace
} // namespace dromlet::cli

int main(int argc, char** argv)
{
    using namespace dromlet;
    host::failWritesToClosedPipes();
    host::failWritesPastFileSizeLimit();
    // First: the catcher below takes a first Ctrl-C or SIGTERM, and the work
    // unwinds, dropping its temporary files; a second one reaches this
    // cleanup, which removes them before the process ends.
    host::installInterruptCleanup();
    [[maybe_unused]] const host::InterruptCatcher interrupts{};
    try {
        // The arguments in UTF-8, as every name is held.
        std::vector<std::string> arguments = host::programArguments(argc, argv);
        std::vector<char*> utf8Argv{argc > 0 ? argv[0] : nullptr};
        for (std::string& argument : arguments) utf8Argv.push_back(argument.data());
        utf8Argv.push_back(nullptr);
        const int utf8Argc = static_cast<int>(utf8Argv.size()) - 1;
        // Before anything is shown, a usage error and --help included.
        cli::chooseLanguage(utf8Argc, utf8Argv.data());
        return cli::run(utf8Argc, utf8Argv.data());
    } catch (const cli::UsageError& error) {
        cli::reportIfPossible([&] {
            cli::put(stderr, "fir: " + error.text + "\n" + text::tr("Try 'fir --help' for more information.") + "\n", true);
        });
        return cli::kExitError;
    } catch (const cli::OutputFailed& failure) {
        return cli::outputFailed(failure);
    } catch (const std::exception& error) {
        cli::reportIfPossible([] { cli::flush(stdout); });
        cli::reportIfPossible([&] { cli::printError("", error.what()); });
        return cli::kExitError;
    }
}
