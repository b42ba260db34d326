// Any bytes as a "firmware.bin": the tool's check never reads past them,
// and it takes or refuses each file as the simulator's generators do (their
// own reading of the same layouts), with the version they would run.
#include "FirmwareFile.h"
#include "FuzzCheck.h"

#include "gensim/FirmwareImage.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const FirmwareFileCheck check = FirmwareFile::Check(bytes);
    const gensim::firmware::Verdict generator = gensim::firmware::check(gensim::firmware::Image(data, data + size));

    FuzzCheck(check.accepted == generator.accepted);
    FuzzCheck(check.accepted == (check.failureId == 0));
    if (!check.accepted) {
        FuzzCheck(check.version == -1.0 && !check.checksumKnown && check.checksum.isEmpty());
        return 0;
    }
    if (generator.version) {
        FuzzCheck(std::fabs(check.version - *generator.version) <= 1e-12 * std::fabs(*generator.version));
    } else {
        FuzzCheck(check.version == -1.0);
    }
    // Only the layout without a version has no sums.
    FuzzCheck(check.checksumKnown == (qint64(size) != FirmwareFile::kNoVersionBytes));
    FuzzCheck(check.checksumKnown == !check.checksum.isEmpty());
    return 0;
}
