// Unpacks arbitrary bytes as a container into a fresh folder, then holds the
// result to what the bytes say: nothing outside the folder, every file with
// exactly its record's data, and one of the engine's own endings. The check
// of the same bytes must never promise an unpack that would not go whole.

#include "container/messages.h"
#include "container/unpack.h"
#include "container/verify.h"
#include "fuzz/container_model.h"
#include "fuzz/sandbox.h"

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

    const Result result = UnpackFile(sandbox.container(), sandbox.dest(), {});
    const int errorCode = result.ioError;

    sandbox.checkSurroundings();
    if (fuzz::readWhole(sandbox.container()) != bytes) fuzz::finding("the container was changed");

    const fuzz::ModelWalk walk = fuzz::walkRecords(bytes);
    const fuzz::ModelUnpack expected = fuzz::unpackInto(walk);
    if (errorCode != expected.errorCode)
        fuzz::finding("error code " + std::to_string(errorCode) + ", expected " + std::to_string(expected.errorCode));
    if (errorCode == 0) {
        Result ending = Result::done(messages::kUnpacked);
        if (walk.end == fuzz::ModelEnd::Damaged) ending = Result::failed(messages::kDamaged);
        if (walk.end == fuzz::ModelEnd::DataShort) ending = Result::failed(messages::kReadError);
        // Where damage is, the result also says where: the ending is what
        // the model speaks of.
        if (result.outcome != ending.outcome || result.message != ending.message)
            fuzz::finding("expected the ending " + ending.message);
    }
    if (sandbox.destFiles() != expected.files) fuzz::finding("the folder does not hold exactly the records' files");

    const VerifySummary checked = verifyContainer(sandbox.container(), {}, [](const VerifyFinding&) {});
    if (checked.wouldUnpack && !fuzz::unpacksWholeIntoEmpty(walk))
        fuzz::finding("verify says the container would unpack, and an unpack into an empty folder would not");
    return 0;
}
