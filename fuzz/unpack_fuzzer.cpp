// Unpacks arbitrary bytes as a container into a fresh folder, then holds the
// result to what the bytes say: nothing outside the folder, every file with
// exactly its record's data, and one of the engine's own endings.

#include "container/messages.h"
#include "container/unpack.h"
#include "fuzz/container_model.h"
#include "fuzz/sandbox.h"
#include "host/io_error.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace dromlet;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::Sandbox sandbox;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    sandbox.reset(bytes);

    std::vector<std::string> shown;
    Feedback feedback;
    feedback.message = [&](const std::string& text) { shown.push_back(text); };
    int errorCode = 0;
    Outcome outcome = Outcome::Stopped;
    try {
        outcome = UnpackFile(sandbox.container(), sandbox.dest(), feedback);
    } catch (const host::IoError& error) {
        errorCode = error.code();
    }

    sandbox.checkSurroundings();
    if (fuzz::readWhole(sandbox.container()) != bytes) fuzz::finding("the container was changed");

    const fuzz::ModelWalk walk = fuzz::walkRecords(bytes);
    const fuzz::ModelUnpack expected = fuzz::unpackInto(walk);
    if (errorCode != expected.errorCode)
        fuzz::finding("error code " + std::to_string(errorCode) + ", expected " + std::to_string(expected.errorCode));
    if (errorCode != 0) {
        if (!shown.empty()) fuzz::finding("a message was shown before an input/output error: " + shown.front());
    } else {
        std::string ending = messages::kUnpacked;
        if (walk.end == fuzz::ModelEnd::Damaged) ending = messages::kDamaged;
        if (walk.end == fuzz::ModelEnd::DataShort) ending = messages::kReadError;
        if (shown != std::vector<std::string>{ending}) fuzz::finding("expected the one message " + ending);
        if ((outcome == Outcome::Done) != (walk.end == fuzz::ModelEnd::Whole)) fuzz::finding("wrong outcome");
    }
    if (sandbox.destFiles() != expected.files) fuzz::finding("the folder does not hold exactly the records' files");
    return 0;
}
